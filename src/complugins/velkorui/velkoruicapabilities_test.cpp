// Tests of the plug-in's device-capability queries, its job-attribute answer
// and the publishing of a printer event's DEVMODE, on the object and through
// the print system's DeviceCapabilities and the stand-in core driver.
#include "complugins/vdevmode/vdevmode.h"
#include "complugins/velkorui/oemcf.h"
#include "complugins/velkorui/velkorui.h"
#include "complugins/velkorui/velkorui_testsupport.h"
#include "complugins/workflow/workflowmerge_testsupport.h"
#include "complugins/workflow/workflowobject.h"
#include "platform/core/lasterror.h"
#include "platform/modules/moduleloader.h"
#include "platform/printsystem/documentproperties.h"
#include "platform/printsystem/printsystem.h"
#include "platform/testing/printsystemseed.h"
#include "utilities/utilitiesdll/privatedevmodeblock.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace
{

namespace Block = PrivateDevmodeBlock;

constexpr DWORD kOld = 0x5151;

using velkoruitest::CreatePlugin;

/// One printer "Caps" of the stand-in Unidrv core driver, in the
/// installation state given, and a plug-in object made in the test. Each
/// seeding first lets go of the plug-in object and printer handle of the one
/// before, so that no object outlives the test.
class CapabilitiesTest : public testing::Test
{
protected:
    void Seed(const char* pszState)
    {
        ReleasePluginAndPrinter();
        const std::string sFixture = std::string(R"([driver "Caps"]
"Driver"="qdrender.dll"
"Data File"="x.gpd"
"Configuration File"="unidrvui.dll"
"Dependent Files"="qdui.dll;qdstepa.dll"
[port "Local Port" "CAPS:"]
[printer "Caps"]
"Driver"="Caps"
"Port"="CAPS:"
[printerdata "Caps" "PrinterDriverData"]
"VWorkflowDLL"=dword:00000001
"vInstallCompleted"=")") + pszState + "\"\n";
        std::string sError;
        ASSERT_EQ(platform::SeedPrintSystem(sFixture.c_str(), sError), 0u) << sError;
        platform::PRINTER_DEFAULTSW oDefaults{nullptr, nullptr, platform::PRINTER_ALL_ACCESS};
        ASSERT_EQ(platform::OpenPrinter(u"Caps", &m_hPrinter, &oDefaults), 0u);
        WorkflowObject::SetLibraryFolderForTesting(
            CVString(platform::GetLibraryFolder().u16string()));
        m_poPlugin = CreatePlugin();
    }
    void SetUp() override { m_iLiveBefore = LibraryCounts::GetLiveObjectCount(); }
    void TearDown() override
    {
        ReleasePluginAndPrinter();
        WorkflowObject::SetLibraryFolderForTesting(CVString());
        EXPECT_EQ(LibraryCounts::GetLiveObjectCount(), m_iLiveBefore)
            << "a plug-in object made in the test outlives it";
    }
    void ReleasePluginAndPrinter()
    {
        if (m_poPlugin != nullptr)
            m_poPlugin->Release();
        m_poPlugin = nullptr;
        if (m_hPrinter != nullptr)
            platform::ClosePrinter(m_hPrinter);
        m_hPrinter = nullptr;
    }
    VelkorUI& Object() { return *dynamic_cast<VelkorUI*>(m_poPlugin); }

    HANDLE m_hPrinter = nullptr;
    IPrintOemUI2* m_poPlugin = nullptr;
    LONG m_iLiveBefore = 0;
};

struct CapabilityCase
{
    const char* pszState;
    WORD wIndex;
    bool fOutput;
    bool fDevmode;
    HRESULT hr;
    DWORD dwResult;
};

TEST_F(CapabilitiesTest, ReadinessFixedCountsAndThePrivateIndexes)
{
    const CapabilityCase aoCases[] = {
        // Before the second phase's part b the counts are fixed, real
        // queries refused.
        {"phase2adone", 2, false, true, S_OK, 374},
        {"phase2adone", 3, false, true, S_OK, 374},
        {"phase2adone", 16, false, true, S_OK, 374},
        {"phase2adone", 6, false, true, S_OK, 64},
        {"phase1done", 12, false, true, S_OK, 64},
        {"phase1started", 29, false, true, S_OK, 64},
        {"phase2adone", 34, false, true, S_OK, 64},
        {"phase2adone", 35, false, true, S_OK, 64},
        {"phase2adone", 2, true, true, E_NOTIMPL, kOld},
        {"phase2adone", 13, false, true, E_NOTIMPL, kOld},
        {"phase2adone", 8, false, true, E_NOTIMPL, kOld},
        // The margins query counts as ready always: 16 bytes.
        {"phase1started", 65518, false, true, S_OK, 16},
        {"yes", 65518, false, true, S_OK, 16},
        // Without a DEVMODE there is no paper to measure.
        {"yes", 65518, false, false, E_INVALIDARG, 0xEEEE},
        {"yes", 65518, true, false, E_INVALIDARG, 0xEEEE},
        // An index nobody answers keeps the old result.
        {"yes", 8, false, true, S_OK, kOld},
        {"yes", 8, true, true, S_OK, kOld},
    };
    for (const CapabilityCase& o : aoCases)
    {
        SCOPED_TRACE(std::string(o.pszState) + " index " + std::to_string(o.wIndex) +
                     (o.fOutput ? " output" : " count") + (o.fDevmode ? "" : " no DEVMODE"));
        Seed(o.pszState);
        ByteBuffer oDevmode = workflowmergetest::MakeStandInDevmode();
        auto* poDevmode = reinterpret_cast<DEVMODEW*>(oDevmode.data());
        std::vector<BYTE> vbOutput(4096, 0);
        DWORD dwResult = 0xEEEE;
        EXPECT_EQ(m_poPlugin->DeviceCapabilitiesW(
                      nullptr, m_hPrinter, u"Caps", o.wIndex, o.fOutput ? vbOutput.data() : nullptr,
                      o.fDevmode ? poDevmode : nullptr, nullptr, kOld, &dwResult),
                  o.hr);
        EXPECT_EQ(dwResult, o.dwResult);
    }
}

TEST_F(CapabilitiesTest, CountsAreRememberedAndFieldsAnsweredBeforeTheDriverIsReady)
{
    // (In the first phase itself the handler's preparation waits for the
    // phase to end, up to 31 seconds.)
    Seed("phase2adone");
    ByteBuffer oDevmode = workflowmergetest::MakeStandInDevmode();
    auto* poDevmode = reinterpret_cast<DEVMODEW*>(oDevmode.data());
    DWORD dwResult = 0;
    ASSERT_EQ(m_poPlugin->DeviceCapabilitiesW(nullptr, m_hPrinter, u"Caps", 65518, nullptr,
                                              poDevmode, nullptr, 0, &dwResult),
              S_OK);
    DWORD dwRemembered = 0;
    EXPECT_TRUE(Object().GetRememberedCapabilityCount(65518, dwRemembered));
    EXPECT_EQ(dwRemembered, 16u);
    // A fixed count before the driver is ready is not remembered.
    ASSERT_EQ(m_poPlugin->DeviceCapabilitiesW(nullptr, m_hPrinter, u"Caps", 6, nullptr, poDevmode,
                                              nullptr, 0, &dwResult),
              S_OK);
    EXPECT_FALSE(Object().GetRememberedCapabilityCount(6, dwRemembered));
    // DC_FIELDS reaches the handler before the driver is ready.
    const HRESULT hr = m_poPlugin->DeviceCapabilitiesW(nullptr, m_hPrinter, u"Caps", 1, nullptr,
                                                       poDevmode, nullptr, 0, &dwResult);
    EXPECT_NE(hr, E_NOTIMPL);
    // The margins answer: 16 bytes written for the DEVMODE's paper.
    std::vector<BYTE> vbMargins(32, 0xEE);
    EXPECT_EQ(m_poPlugin->DeviceCapabilitiesW(nullptr, m_hPrinter, u"Caps", 65518, vbMargins.data(),
                                              poDevmode, nullptr, 0xFFFFFFFF, &dwResult),
              S_OK);
    EXPECT_EQ(dwResult, 16u);
    EXPECT_EQ(vbMargins[16], 0xEE) << "nothing beyond the 16 bytes";
}

TEST_F(CapabilitiesTest, ThePrintSystemAsksTheCoreDriverAndThenThePlugin)
{
    Seed("phase2adone");
    // Not ready: the fixed count of the plug-in, through the print system.
    EXPECT_EQ(platform::DeviceCapabilities(u"Caps", 2, nullptr, 0, nullptr, 0), 374);
    // A capability the plug-in refuses before the driver is ready and the
    // core driver has no answer of its own for.
    EXPECT_EQ(platform::DeviceCapabilities(u"Caps", 13, nullptr, 0, nullptr, 0), -1);
    EXPECT_EQ(platform::GetLastError(), static_cast<DWORD>(ERROR_NOT_SUPPORTED));
    // The bins: the plug-in's fixed count, a real query it refuses, which the
    // core driver's own bins answer.
    EXPECT_EQ(platform::DeviceCapabilities(u"Caps", 6, nullptr, 0, nullptr, 0), 64);
    std::vector<WORD> vwBins(64, 0);
    EXPECT_EQ(
        platform::DeviceCapabilities(u"Caps", 6, vwBins.data(), 64 * sizeof(WORD), nullptr, 0), 4);
    EXPECT_EQ(vwBins[0], 15);
    // An output too small for the count is refused before anything is written.
    std::vector<WORD> vwShort(3, 0xEEEE);
    EXPECT_EQ(
        platform::DeviceCapabilities(u"Caps", 6, vwShort.data(), 3 * sizeof(WORD), nullptr, 0), -1);
    EXPECT_EQ(platform::GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
    EXPECT_EQ(vwShort, std::vector<WORD>(3, 0xEEEE));
    // The margins of the default DEVMODE's paper.
    std::vector<BYTE> vbMargins(16, 0xEE);
    EXPECT_EQ(platform::DeviceCapabilities(u"Caps", 65518, nullptr, 0, nullptr, 0), 16);
    EXPECT_EQ(platform::DeviceCapabilities(u"Caps", 65518, vbMargins.data(), 16, nullptr, 0), 16);
}

TEST_F(CapabilitiesTest, JobAttributesComeFromTheLayout)
{
    Seed("yes");
    ByteBuffer oDevmode = workflowmergetest::MakeStandInDevmode();
    auto* poDevmode = reinterpret_cast<DEVMODEW*>(oDevmode.data());
    poDevmode->dmCopies = 3;
    // Level 1 fills the record's first seven fields and nothing beyond.
    std::vector<BYTE> vbRecord(64, 0xEE);
    EXPECT_EQ(m_poPlugin->QueryJobAttributes(m_hPrinter, poDevmode, 1, vbRecord.data()), S_OK);
    DWORD dwJobPages = 0;
    std::memcpy(&dwJobPages, vbRecord.data(), sizeof dwJobPages);
    EXPECT_EQ(dwJobPages, 1u);
    EXPECT_EQ(vbRecord[28], 0xEE);
    // Level 0 and a missing record are refused.
    EXPECT_EQ(m_poPlugin->QueryJobAttributes(m_hPrinter, poDevmode, 0, vbRecord.data()), E_FAIL);
    EXPECT_EQ(m_poPlugin->QueryJobAttributes(m_hPrinter, poDevmode, 1, nullptr), E_FAIL);
}

TEST_F(CapabilitiesTest, PublishedDevmodesBecomeTheDefaults)
{
    const struct
    {
        int iEvent;
        bool fIcmAttribute;
        bool fGlobalDefault;
        bool fUserDefault;
    } aoCases[] = {
        {3, true, true, false},      {1, false, false, true},  {9, false, false, true},
        {10500, false, true, false}, {7, false, false, false},
    };
    for (const auto& o : aoCases)
    {
        SCOPED_TRACE(o.iEvent);
        Seed("yes");
        ByteBuffer oDevmode = workflowmergetest::MakeStandInDevmode();
        auto* poDevmode = reinterpret_cast<DEVMODEW*>(oDevmode.data());
        poDevmode->dmICMMethod = 2;
        poDevmode->dmCopies = static_cast<short>(10 + o.iEvent % 50);
        Object().PublishDevmode(CVString(u"Caps"), poDevmode, o.iEvent);
        VDevmode oView(poDevmode, static_cast<DWORD>(oDevmode.size()));
        DWORD dwIcm = 0;
        EXPECT_EQ(oView.GetAttributeDword(Block::kIcmMethod, dwIcm), o.fIcmAttribute);
        if (o.fIcmAttribute)
        {
            EXPECT_EQ(dwIcm, 2u);
        }
        for (DWORD dwLevel : {8u, 9u})
        {
            SCOPED_TRACE(dwLevel);
            std::vector<BYTE> vb(20000, 0);
            DWORD cbNeeded = 0;
            const bool fSet =
                platform::GetPrinter(m_hPrinter, dwLevel, vb.data(), static_cast<DWORD>(vb.size()),
                                     &cbNeeded) == 0 &&
                reinterpret_cast<platform::PRINTER_INFO_8W*>(vb.data())->pDevMode != nullptr &&
                reinterpret_cast<platform::PRINTER_INFO_8W*>(vb.data())->pDevMode->dmCopies ==
                    poDevmode->dmCopies;
            EXPECT_EQ(fSet, dwLevel == 8 ? o.fGlobalDefault : o.fUserDefault);
        }
    }
}

}  // namespace
