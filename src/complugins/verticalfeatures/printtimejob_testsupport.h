// The bench of the print-time hooks' tests: a printer of the stand-in core
// driver, a device context of it with a started document (a spooler job and
// the renderer's items of the job), and readers of what reached both.
#pragma once

#include "complugins/jobdata/virtualizedpdevjobdatamgr.h"
#include "platform/gdi/gdi.h"
#include "platform/modules/moduleloader.h"
#include "platform/printsystem/printsystem.h"
#include "qdcoredrv/renderer.h"
#include "support/printsystemseed_testsupport.h"
#include "utilities/utilitiesdll/clientjobdatareaderwriter.h"

#include <gtest/gtest.h>

#include <string>

namespace printtimejobtest
{

inline constexpr const char16_t* kDriver = u"Velkor Print Time Driver";

/// One printer "Office" with a started document on a device context.
class PrintTimeJobTest : public testing::Test
{
protected:
    void SetUp() override
    {
        static HMODULE s_hCoreDriver = platform::LoadLibrary(u"qdcoredrv.dll");
        ASSERT_NE(s_hCoreDriver, nullptr) << platform::GetLastLoadErrorText();
        auto fnInstall = reinterpret_cast<PFN_QdCoreDriverInstallRenderer>(
            platform::GetProcAddress(s_hCoreDriver, kQdCoreDriverInstallRenderer));
        ASSERT_NE(fnInstall, nullptr);
        ASSERT_EQ(fnInstall(kDriver, 0), S_OK);
        ASSERT_NO_FATAL_FAILURE(seedtest::Seed(R"([driver "Velkor Print Time Driver"]
"Driver"="qdrender.dll"
"Configuration File"="qdcoredrv.dll"
[port "Local Port" "FILE:"]
[printer "Office"]
"Driver"="Velkor Print Time Driver"
"Port"="FILE:"
[printerdata "Office" "PrinterDriverData"]
"vPDL"="pclxl"
)"));
        ASSERT_EQ(platform::OpenPrinter(u"Office", &m_hPrinter, nullptr), 0u);
        m_oDevmode.dmSize = sizeof m_oDevmode;
        m_hdc = platform::CreateDCW(nullptr, u"Office", nullptr, &m_oDevmode);
        ASSERT_NE(m_hdc, nullptr);
        const platform::DOCINFOW oInfo{sizeof oInfo, u"doc", nullptr, nullptr, 0};
        const int iJob = platform::StartDocW(m_hdc, &oInfo);
        ASSERT_GT(iJob, 0);
        m_dwJob = static_cast<DWORD>(iJob);
    }
    void TearDown() override
    {
        platform::DeleteDC(m_hdc);
        platform::ClosePrinter(m_hPrinter);
    }

    /// The job's client job data string entry of `iId`, as the device gets it.
    std::u16string ClientString(int iId, bool* pfFound = nullptr) const
    {
        ClientJobDataReaderWriter oReader(m_hPrinter, m_dwJob);
        CVString s;
        const bool fFound = oReader.GetStringFromParameterList(iId, s);
        if (pfFound != nullptr)
            *pfFound = fFound;
        return std::u16string(s.GetView());
    }
    /// The whole client job data record of the job.
    std::u16string ClientRecord() const
    {
        ClientJobDataReaderWriter oReader(m_hPrinter, m_dwJob);
        return std::u16string(oReader.GetRecord().GetView());
    }
    /// The renderer's string item `iId` of the job.
    std::u16string RendererString(int iId) const
    {
        VirtualizedPDevJobDataMgr oItems(m_hdc, m_hPrinter);
        CVString s;
        oItems.GetJobDataString(iId, s);
        return std::u16string(s.GetView());
    }
    /// Marks the context as one the driver made itself (job item 11).
    void MarkDriverMadeContext(DWORD dwMark)
    {
        VirtualizedPDevJobDataMgr(m_hdc, m_hPrinter).SetJobDataDword(11, dwMark);
    }

    HANDLE m_hPrinter = nullptr;
    DEVMODEW m_oDevmode{};
    HDC m_hdc = nullptr;
    DWORD m_dwJob = 0;
};

}  // namespace printtimejobtest
