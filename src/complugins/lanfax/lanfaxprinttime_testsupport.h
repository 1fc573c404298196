// A fax job for the print-time tests of the fax feature: a printer with a
// spooled job, the job's DEVMODE with the fax settings, its device context
// marked by the document events, and the user's fax data file.
#pragma once

#include "complugins/jobdata/virtualizedpdevjobdatamgr.h"
#include "complugins/lanfax/lanfaxjobsettings_testsupport.h"
#include "complugins/lanfax/lanfaxverticalfeature.h"
#include "complugins/vdevmode/vdevmode.h"
#include "environment/operatingsystem.h"
#include "lanfax/faxdatafile/faxdatafile.h"
#include "platform/gdi/gdi.h"
#include "platform/modules/moduleloader.h"
#include "platform/printsystem/printsystem.h"
#include "qdcoredrv/renderer.h"
#include "support/printsystemseed_testsupport.h"
#include "utilities/attributebytes/attributebytesdatablobvalue.h"
#include "utilities/attributebytes/attributebytesdatetimevalue.h"
#include "utilities/attributebytes/attributebytesfeatureid.h"
#include "utilities/attributebytes/attributebytesindexedlist.h"
#include "utilities/attributebytes/attributebytesintegervalue.h"
#include "utilities/attributebytes/attributebyteslistvalue.h"
#include "utilities/attributebytes/attributebytesnamespaces.h"
#include "utilities/attributebytes/attributebytesnewvalueid.h"
#include "utilities/attributebytes/attributebytesoptionvalue.h"
#include "utilities/attributebytes/attributebytesrawlist.h"
#include "utilities/attributebytes/attributebytesstringvalue.h"
#include "utilities/attributebytes/attributebytesvalueid.h"
#include "utilities/attributebytes/persistentattributes.h"
#include "utilities/utilitiesdll/privatedevmodeblock.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace faxprinttest
{

inline constexpr DWORD kFaxMarker = 0x474B5321;

inline FAX_RECIPIENT Recipient(const char16_t* pszName, const char16_t* pszNumber, int iMailbox)
{
    FAX_RECIPIENT o{};
    o.id = 1;
    std::u16string_view sName(pszName);
    std::u16string_view sNumber(pszNumber);
    std::copy(sName.begin(), sName.end(), o.name);
    std::copy(sNumber.begin(), sNumber.end(), o.faxNumber);
    o.mailboxNumber = iMailbox;
    o.recipientType = FAX_RECIPIENT_PERSONAL_ENTRY;
    return o;
}

inline HMODULE CoreDriver()
{
    static HMODULE s_h = platform::LoadLibrary(u"qdcoredrv.dll");
    return s_h;
}

/// A printer of the stand-in core driver (whose renderer keeps the job
/// items) with one spooled job and a device context for it.
class FaxJobFixture : public testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_NE(CoreDriver(), nullptr) << platform::GetLastLoadErrorText();
        auto fnInstall = reinterpret_cast<PFN_QdCoreDriverInstallRenderer>(
            platform::GetProcAddress(CoreDriver(), kQdCoreDriverInstallRenderer));
        ASSERT_NE(fnInstall, nullptr);
        ASSERT_EQ(fnInstall(u"Fax Job Driver", 0), S_OK);
        ASSERT_NO_FATAL_FAILURE(seedtest::Seed(R"([driver "Fax Job Driver"]
"Driver"="qdui.dll"
"Data File"="qd.gpd"
"Configuration File"="qdui.dll"
[port "Local Port" "FAXJOB:"]
[printer "Fax Job"]
"Driver"="Fax Job Driver"
"Port"="FAXJOB:"
)"));
        ASSERT_EQ(platform::OpenPrinter(u"Fax Job", &m_hPrinter, nullptr), 0u);
        ASSERT_EQ(platform::StartDocPrinter(m_hPrinter, u"Report", nullptr, &m_dwJobId), 0u);
        DEVMODEW oDevmode{};
        oDevmode.dmSize = sizeof oDevmode;
        m_hdc = platform::CreateDCW(nullptr, u"Fax Job", nullptr, &oDevmode);
        ASSERT_NE(m_hdc, nullptr);
        VirtualizedPDevJobDataMgr oJobData(m_hdc, m_hPrinter);
        oJobData.SetJobDataDword(19, kFaxMarker);
        oJobData.SetJobDataDword(16, m_dwJobId);
    }
    void TearDown() override
    {
        platform::DeleteDC(m_hdc);
        platform::ClosePrinter(m_hPrinter);
    }
    /// Binds the feature to the printer with the product facts and language.
    void Bind(LanFaxVerticalFeature& o, bool fJobTicket, std::uint64_t ullCapability = 0x200)
    {
        o.InitializeForPrinter(m_hPrinter, nullptr, true, true);
        LanFaxProductFacts oFacts;
        oFacts.fCapabilityVersion = fJobTicket;
        oFacts.dCapabilityVersion = fJobTicket ? 1.0 : 0.0;
        o.SetProductFacts(oFacts);
        o.SetDriverCapability(ullCapability);
        o.SetPrinterName(CVString(u"Fax Job"));
        o.BuildFaxDataFilePath(CVString(u"Fax Job"));
    }
    /// The user's fax data file with two recipients and two addresses.
    void WriteFaxData(const LanFaxVerticalFeature& o,
                      const CVString& sEmail = CVString(u"a@b.c;d@e.f"))
    {
        FaxDataFile::Contents oContents;
        oContents.sNote = u"Note";
        oContents.sEmail = sEmail;
        oContents.voRecipients = {Recipient(u"Ada", u"0123,456", 0), Recipient(u"Bob", u"999", 12)};
        oContents.fRecipients = true;
        ASSERT_TRUE(FaxDataFile::Write(o.GetFaxDataFilePath(), oContents));
    }
    /// The fax settings of a job: cover sheet on or off, recipients shown
    /// (8360) or hidden (8361).
    static JobSettings FaxSettings(int iCoverSheet, int iRecipients)
    {
        JobSettings oCover;
        oCover.String(366, u"Sender")
            .String(367, u"Org")
            .Integer(375, 2159)
            .Integer(376, 2794)
            .Option(372, 7170);
        JobSettings oFax;
        oFax.Option(334, iCoverSheet)
            .Option(335, iRecipients)
            .Option(336, 8370)
            .Option(337, 8300)
            .Option(348, 8301)
            .Option(347, 8302)
            .String(345, u"9,")
            .Collection(363, oCover);
        JobSettings oJob;
        oJob.Option(36, 7894).Collection(332, oFax);
        return oJob;
    }
    DWORD JobStatus() const
    {
        DWORD cb = 0;
        platform::GetJob(m_hPrinter, m_dwJobId, 1, nullptr, 0, &cb);
        std::vector<BYTE> vb(cb);
        if (cb == 0 || platform::GetJob(m_hPrinter, m_dwJobId, 1, vb.data(), cb, &cb) != 0)
            return 0xFFFFFFFF;
        return reinterpret_cast<const platform::JOB_INFO_1W*>(vb.data())->Status;
    }
    /// The fax escapes the context received, in order.
    std::vector<DWORD> EscapeCodes() const
    {
        std::vector<DWORD> v;
        for (const platform::EscapeRecord& o : platform::GetEscapes(m_hdc))
            if ((static_cast<DWORD>(o.iCode) & 0xFFFFFF00u) == 0xF4357500u)
                v.push_back(static_cast<DWORD>(o.iCode));
        return v;
    }
    std::vector<BYTE> EscapeData(DWORD dwCode) const
    {
        for (const platform::EscapeRecord& o : platform::GetEscapes(m_hdc))
            if (static_cast<DWORD>(o.iCode) == dwCode)
                return o.vbData;
        return {};
    }

    HANDLE m_hPrinter = nullptr;
    DWORD m_dwJobId = 0;
    HDC m_hdc = nullptr;
};

}  // namespace faxprinttest
