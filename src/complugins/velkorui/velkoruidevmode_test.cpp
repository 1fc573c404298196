// Tests of the plug-in's DevMode slot: size, defaults and convert on the
// object itself, and the merge end to end through the print system's
// DocumentProperties, the stand-in core driver of both personalities and the
// plug-in library as the core driver loads it.
#include "complugins/vdevmode/vdevmode.h"
#include "complugins/vdevmode/vdevmodetestdevmodes_testsupport.h"
#include "complugins/velkorui/devmodemergecache.h"
#include "complugins/velkorui/oemcf.h"
#include "complugins/velkorui/velkorui.h"
#include "complugins/velkorui/velkorui_testsupport.h"
#include "complugins/workflow/workflowmerge_testsupport.h"
#include "complugins/workflow/workflowobject.h"
#include "datamodel/attributes/datamodelids.h"
#include "environment/application.h"
#include "environment/colorprinting.h"
#include "environment/devicesettingsmanager.h"
#include "environment/directorygroup.h"
#include "environment/printer.h"
#include "environment/user.h"
#include "platform/core/eventcounters.h"
#include "platform/core/lasterror.h"
#include "platform/identity/identity.h"
#include "platform/modules/moduleloader.h"
#include "platform/presenter/ipresenter.h"
#include "platform/printsystem/documentproperties.h"
#include "platform/printsystem/printsystem.h"
#include "platform/registry/iregistrystore.h"
#include "platform/registry/registryapi.h"
#include "platform/testing/faultinjectingregistrystore.h"
#include "platform/testing/printsystemseed.h"
#include "platform/testing/recordingpresenter.h"
#include "utilities/attributebytes/attributebytesfeatureid.h"
#include "utilities/attributebytes/attributebytesindexedlist.h"
#include "utilities/attributebytes/attributebytesoptionvalue.h"
#include "utilities/attributebytes/attributebytesstringvalue.h"
#include "utilities/attributebytes/attributebytesvalueid.h"
#include "utilities/registry/registrykey.h"
#include "utilities/utilitiesdll/privatedevmodeblock.h"
#include "utilities/utilitiesdll/velkorutilities.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace
{

namespace Block = PrivateDevmodeBlock;

constexpr DWORD kQueryMark = 0xBAADF00D;
constexpr DWORD kPreparedMark = 4321;

using velkoruitest::CreatePlugin;

/// The ways a merge is answered, as counted by the plug-in library.
struct Answers
{
    std::uint64_t uInMemory = 0;
    std::uint64_t uLevel1 = 0;
    std::uint64_t uLevel2 = 0;
    std::uint64_t uDataModel = 0;
    std::uint64_t uLoads = 0;

    static Answers Now()
    {
        return {platform::GetEventCount(kMergeAnsweredInMemory),
                platform::GetEventCount(kMergeAnsweredByLevel1),
                platform::GetEventCount(kMergeAnsweredByLevel2),
                platform::GetEventCount(kMergeAnsweredByDataModel),
                platform::GetEventCount(kWorkflowLibraryLoadEvent)};
    }
    Answers Since(const Answers& o) const
    {
        return {uInMemory - o.uInMemory, uLevel1 - o.uLevel1, uLevel2 - o.uLevel2,
                uDataModel - o.uDataModel, uLoads - o.uLoads};
    }
    /// Which way answered: "none", "in-memory", "level 1", "level 2", "data model".
    std::string Path() const
    {
        const int iAnswers = static_cast<int>(uInMemory + uLevel1 + uLevel2 + uDataModel);
        if (iAnswers == 0)
            return "none";
        if (iAnswers > 1)
            return "several";
        return uInMemory ? "in-memory" : uLevel1 ? "level 1" : uLevel2 ? "level 2" : "data model";
    }
};

/// Printers of both personalities, a fresh name for each use, so that the
/// process-wide caches of the plug-in library never answer from an earlier
/// case.
class DevmodeMergeTest : public testing::Test
{
protected:
    void TearDown() override
    {
        platform::ClearPrintExecutionData();
        for (HANDLE h : m_vhOpen)
            platform::ClosePrinter(h);
    }

    /// A new printer of the personality's core driver (unidrvui or ps5ui) in
    /// the installation state given ("phase1started" 2, "phase1done" 4, "yes"
    /// 32), opened.
    HANDLE NewPrinter(const char* pszCoreDriver, const char* pszState)
    {
        const std::string sName = "Merge " + std::to_string(++s_iPrinters);
        const std::string sFixture = std::string("[driver \"Merge ") + pszCoreDriver +
                                     "\"]\n\"Driver\"=\"qdrender.dll\"\n\"Data File\"=\"x.gpd\"\n"
                                     "\"Configuration File\"=\"" +
                                     pszCoreDriver +
                                     ".dll\"\n\"Dependent Files\"=\"qdui.dll;qdstepa.dll\"\n"
                                     "[port \"Local Port\" \"MERGE:\"]\n[printer \"" +
                                     sName + "\"]\n\"Driver\"=\"Merge " + pszCoreDriver +
                                     "\"\n\"Port\"=\"MERGE:\"\n[printerdata \"" + sName +
                                     "\" \"PrinterDriverData\"]\n\"VWorkflowDLL\"=dword:00000001\n"
                                     "\"vInstallCompleted\"=\"" +
                                     pszState + "\"\n";
        std::string sError;
        EXPECT_EQ(platform::SeedPrintSystem(sFixture.c_str(), sError), 0u) << sError;
        HANDLE h = nullptr;
        const std::u16string sWide(sName.begin(), sName.end());
        platform::PRINTER_DEFAULTSW oDefaults{nullptr, nullptr, platform::PRINTER_ALL_ACCESS};
        EXPECT_EQ(platform::OpenPrinter(sWide.c_str(), &h, &oDefaults), 0u);
        m_vhOpen.push_back(h);
        SettleDeviceSettings(h);
        return h;
    }

    /// Brings the printer's device settings to what its first data model
    /// stores (the stapling capability among them), as installation does,
    /// and empties the second level again. A merge that changes the device
    /// settings ends the first level's entries made before it, so without
    /// this a fresh printer's second merge could not come from the first
    /// level. Made in the caller's execution context.
    static void SettleDeviceSettings(HANDLE h)
    {
        std::vector<BYTE> vb = Default(h);
        As(vb)->dmCopies = 9;
        As(vb)->dmFields |= DM_COPIES;
        EXPECT_EQ(MergeInPlace(h, vb), platform::IDOK);
        DevmodeMergeCache(h).ClearCache();
    }

    /// The printer's default DEVMODE through DocumentProperties.
    static std::vector<BYTE> Default(HANDLE h)
    {
        const LONG lSize = platform::DocumentProperties(h, nullptr, nullptr, 0, nullptr, 0, 0);
        EXPECT_GT(lSize, 220);
        std::vector<BYTE> vb(static_cast<std::size_t>(lSize));
        EXPECT_EQ(platform::DocumentProperties(h, nullptr, As(vb), static_cast<DWORD>(vb.size()),
                                               nullptr, 0, platform::DM_OUT_BUFFER),
                  platform::IDOK);
        return vb;
    }

    /// The input merged in place (input and output one buffer).
    static LONG MergeInPlace(HANDLE h, std::vector<BYTE>& vb)
    {
        return platform::DocumentProperties(h, nullptr, As(vb), static_cast<DWORD>(vb.size()),
                                            As(vb), static_cast<DWORD>(vb.size()),
                                            platform::DM_IN_BUFFER | platform::DM_OUT_BUFFER);
    }

    static DEVMODEW* As(std::vector<BYTE>& vb) { return reinterpret_cast<DEVMODEW*>(vb.data()); }

    /// The same DEVMODE with a public part of 156 bytes (an older version),
    /// its private part unchanged behind it.
    static std::vector<BYTE> OlderVersion(const std::vector<BYTE>& vb)
    {
        std::vector<BYTE> vbOld(vb.begin(), vb.begin() + 156);
        vbOld.insert(vbOld.end(), vb.begin() + 220, vb.end());
        reinterpret_cast<DEVMODEW*>(vbOld.data())->dmSize = 156;
        return vbOld;
    }

    static std::int32_t Level2Entries(HANDLE h)
    {
        std::array<std::int32_t, DevmodeMergeCache::kSlots> aiCounts{};
        const std::int32_t i = DevmodeMergeCache(h).GetSlotUsage(aiCounts);
        return i < 0 ? 0 : i;
    }

    std::vector<HANDLE> m_vhOpen;
    static inline int s_iPrinters = 0;
};

struct MergeCase
{
    const char* pszCoreDriver;
    bool fSpooler;
    DWORD dwMarker;  ///< 0, kQueryMark (dmMediaType) or kPreparedMark (dmDisplayFrequency)
    bool fOlderVersion;
    const char* pszState;
    bool fPaperByNumber;  ///< letter by number only; else a custom size with both size flags
    const char* pszPath;  ///< how the first merge was answered
    bool fLevel2Written;
    bool fPreparedMarkInOutput;
    bool fInputPaperTaken;  ///< the output carries the input's width and length
};

TEST_F(DevmodeMergeTest, TheMergeTableThroughDocumentProperties)
{
    const MergeCase aoCases[] = {
        // Outside the spooler: the data model, then both levels.
        {"unidrvui", false, 0, false, "yes", true, "data model", true, false, true},
        {"ps5ui", false, 0, false, "yes", true, "data model", true, false, true},
        {"unidrvui", false, 0, false, "phase1done", false, "data model", true, false, false},
        {"ps5ui", false, 0, true, "yes", true, "data model", true, false, true},
        // The driver's own query DEVMODE is never merged.
        {"unidrvui", false, kQueryMark, false, "yes", true, "none", false, false, false},
        {"ps5ui", true, kQueryMark, false, "yes", true, "none", false, false, false},
        // A prepared DEVMODE keeps its mark and skips the merge; an older
        // version cannot carry the mark and is merged.
        {"unidrvui", false, kPreparedMark, false, "yes", true, "none", false, true, false},
        {"ps5ui", false, kPreparedMark, true, "yes", true, "data model", true, false, true},
        // The first phase of the installation only copies the block.
        {"unidrvui", false, 0, false, "phase1started", true, "none", false, false, false},
        {"ps5ui", true, 0, false, "phase1started", true, "none", false, false, false},
        // The spooler: the light merge, never the second level.
        {"unidrvui", true, 0, false, "yes", true, "data model", false, false, true},
        {"ps5ui", true, kPreparedMark, false, "yes", false, "data model", false, true, false},
    };
    for (const MergeCase& o : aoCases)
    {
        SCOPED_TRACE(std::string(o.pszCoreDriver) + (o.fSpooler ? " spooler" : " application") +
                     " marker " + std::to_string(o.dwMarker) + (o.fOlderVersion ? " 156" : " 220") +
                     " " + o.pszState + (o.fPaperByNumber ? " paper by number" : " custom"));
        platform::PrintExecutionData oContext;
        oContext.dwContext = o.fSpooler ? platform::PRINT_EXECUTION_CONTEXT_SPOOLER_SERVICE
                                        : platform::PRINT_EXECUTION_CONTEXT_APPLICATION;
        HANDLE h = NewPrinter(o.pszCoreDriver, o.pszState);
        platform::SetPrintExecutionData(oContext);
        std::vector<BYTE> vbDefault = Default(h);
        DEVMODEW* po = As(vbDefault);
        po->dmPaperSize = 1;
        po->dmPaperWidth = 2159;
        po->dmPaperLength = 2794;
        po->dmFields |= DM_PAPERSIZE;
        if (!o.fPaperByNumber)
        {
            po->dmPaperSize = 256;
            po->dmPaperWidth = 1500;
            po->dmPaperLength = 2000;
            po->dmFields |= DM_PAPERLENGTH | DM_PAPERWIDTH;
        }
        if (o.dwMarker == kQueryMark)
            po->dmMediaType = kQueryMark;
        if (o.dwMarker == kPreparedMark)
            po->dmDisplayFrequency = kPreparedMark;
        std::vector<BYTE> vbIn = o.fOlderVersion ? OlderVersion(vbDefault) : vbDefault;
        const DWORD dwBlockSignature =
            Block::ReadU32(vbDefault.data() + 220 + (o.pszCoreDriver[0] == 'p' ? 160 : 64) + 4);

        const Answers oBefore = Answers::Now();
        std::vector<BYTE> vbOut(vbDefault.size());
        ASSERT_EQ(
            platform::DocumentProperties(h, nullptr, As(vbOut), static_cast<DWORD>(vbOut.size()),
                                         As(vbIn), static_cast<DWORD>(vbIn.size()),
                                         platform::DM_IN_BUFFER | platform::DM_OUT_BUFFER),
            platform::IDOK);
        const Answers oFirst = Answers::Now().Since(oBefore);
        EXPECT_EQ(oFirst.Path(), o.pszPath);
        EXPECT_EQ(Level2Entries(h) > 0, o.fLevel2Written);
        DEVMODEW* poOut = As(vbOut);
        EXPECT_EQ(poOut->dmDisplayFrequency == kPreparedMark, o.fPreparedMarkInOutput);
        if (o.fInputPaperTaken)
        {
            EXPECT_EQ(poOut->dmPaperWidth, 2159);
            EXPECT_EQ(poOut->dmPaperLength, 2794);
        }
        // The block always travels, its header rewritten.
        const std::size_t cbBlockAt = 220 + (o.pszCoreDriver[0] == 'p' ? 160 : 64);
        EXPECT_EQ(Block::ReadU32(vbOut.data() + cbBlockAt), Block::kBlockSize);
        EXPECT_EQ(Block::ReadU32(vbOut.data() + cbBlockAt + 4), dwBlockSignature);

        // The same request again is answered from the first level (outside
        // the spooler) or the in-memory cache (inside), without a library load.
        if (std::string(o.pszPath) == "data model")
        {
            std::vector<BYTE> vbAgain(vbDefault.size());
            const Answers oBeforeAgain = Answers::Now();
            ASSERT_EQ(platform::DocumentProperties(
                          h, nullptr, As(vbAgain), static_cast<DWORD>(vbAgain.size()), As(vbIn),
                          static_cast<DWORD>(vbIn.size()),
                          platform::DM_IN_BUFFER | platform::DM_OUT_BUFFER),
                      platform::IDOK);
            const Answers oSecond = Answers::Now().Since(oBeforeAgain);
            EXPECT_EQ(oSecond.Path(), o.fSpooler ? "in-memory" : "level 1");
            EXPECT_EQ(oSecond.uLoads, 0u);
            EXPECT_EQ(vbAgain, vbOut);
        }
    }
}

/// The registry store wrapped for a test, every operation counted.
class CountedRegistryStore
{
public:
    CountedRegistryStore() : m_oCounting(platform::IRegistryStore::Default())
    {
        platform::IRegistryStore::SetForTesting(&m_oCounting);
    }
    ~CountedRegistryStore() { platform::IRegistryStore::SetForTesting(nullptr); }
    CountedRegistryStore(const CountedRegistryStore&) = delete;
    CountedRegistryStore& operator=(const CountedRegistryStore&) = delete;

    int Operations() const
    {
        using Op = platform::FaultInjectingRegistryStore::OperationEnum;
        int n = 0;
        for (int i = 0; i < static_cast<int>(Op::Count); ++i)
            n += m_oCounting.GetCallCount(static_cast<Op>(i));
        return n;
    }

private:
    platform::FaultInjectingRegistryStore m_oCounting;
};

// A repeated request answered from the first level (or, in the spooler, the
// in-memory store) reads each value its check needs once: the printer's
// name, its device settings, "txInstallTimeLo" and the invalidation counter,
// each key opened with its access check. The whole request through
// DocumentProperties is counted, the core driver's own reads included.
TEST_F(DevmodeMergeTest, ARepeatedRequestReadsTheRegistryOnlyForWhatItsHitChecks)
{
    struct HitCase
    {
        const char* pszCoreDriver;
        bool fSpooler;
        const char* pszPath;
        int iMaxOperations;
    };
    const HitCase aoCases[] = {
        {"unidrvui", false, "level 1", 23},
        {"ps5ui", false, "level 1", 23},
        {"unidrvui", true, "in-memory", 9},
    };
    for (const HitCase& o : aoCases)
    {
        SCOPED_TRACE(std::string(o.pszCoreDriver) + (o.fSpooler ? " spooler" : " application"));
        platform::PrintExecutionData oContext;
        oContext.dwContext = o.fSpooler ? platform::PRINT_EXECUTION_CONTEXT_SPOOLER_SERVICE
                                        : platform::PRINT_EXECUTION_CONTEXT_APPLICATION;
        HANDLE h = NewPrinter(o.pszCoreDriver, "yes");
        platform::SetPrintExecutionData(oContext);
        const std::vector<BYTE> vbIn = Default(h);
        const CountedRegistryStore oStore;
        auto Request = [&]
        {
            std::vector<BYTE> vbIncoming = vbIn;
            std::vector<BYTE> vbOut(vbIn.size());
            EXPECT_EQ(platform::DocumentProperties(
                          h, nullptr, As(vbOut), static_cast<DWORD>(vbOut.size()), As(vbIncoming),
                          static_cast<DWORD>(vbIncoming.size()),
                          platform::DM_IN_BUFFER | platform::DM_OUT_BUFFER),
                      platform::IDOK);
            return vbOut;
        };
        const std::vector<BYTE> vbMerged = Request();  // the merge that fills the caches
        // One hit before the count: the new store makes the access checks
        // read their records again once.
        EXPECT_EQ(Request(), vbMerged);

        const int iBefore = oStore.Operations();
        const Answers oBefore = Answers::Now();
        EXPECT_EQ(Request(), vbMerged);
        const int iOperations = oStore.Operations() - iBefore;
        EXPECT_EQ(Answers::Now().Since(oBefore).Path(), o.pszPath);
        EXPECT_LE(iOperations, o.iMaxOperations);
    }
}

TEST_F(DevmodeMergeTest, TheSpoolersMergeResolvesThePaperThroughTheFeatureServices)
{
    // A4 by number whose sizes and form name do not fit it: the services
    // know A4 and give its sizes and name; without them the merge could
    // only put width and length upright.
    platform::PrintExecutionData oContext;
    oContext.dwContext = platform::PRINT_EXECUTION_CONTEXT_SPOOLER_SERVICE;
    HANDLE h = NewPrinter("unidrvui", "yes");
    platform::SetPrintExecutionData(oContext);
    std::vector<BYTE> vbIn = Default(h);
    DEVMODEW* po = As(vbIn);
    po->dmPaperSize = 9;
    po->dmPaperWidth = 1000;
    po->dmPaperLength = 1200;
    po->dmFields = (po->dmFields | DM_PAPERSIZE) & ~(DM_PAPERWIDTH | DM_PAPERLENGTH);
    const std::u16string sJunk = u"Not A Form";
    std::fill(std::begin(po->dmFormName), std::end(po->dmFormName), u'\0');
    std::copy(sJunk.begin(), sJunk.end(), po->dmFormName);
    std::vector<BYTE> vbOut(vbIn.size());
    const Answers oBefore = Answers::Now();
    ASSERT_EQ(platform::DocumentProperties(h, nullptr, As(vbOut), static_cast<DWORD>(vbOut.size()),
                                           As(vbIn), static_cast<DWORD>(vbIn.size()),
                                           platform::DM_IN_BUFFER | platform::DM_OUT_BUFFER),
              platform::IDOK);
    EXPECT_EQ(Answers::Now().Since(oBefore).Path(), "data model");
    const DEVMODEW* poOut = As(vbOut);
    EXPECT_EQ(poOut->dmPaperSize, 9);
    EXPECT_EQ(poOut->dmPaperWidth, 2100);
    EXPECT_EQ(poOut->dmPaperLength, 2970);
    // The name is the page size's own (its form name, else its display
    // name), no longer the caller's.
    const std::u16string sForm(poOut->dmFormName);
    EXPECT_FALSE(sForm.empty());
    EXPECT_NE(sForm, sJunk);
}

TEST_F(DevmodeMergeTest, InputAndOutputMayBeOneBuffer)
{
    HANDLE h = NewPrinter("unidrvui", "yes");
    std::vector<BYTE> vb = Default(h);
    As(vb)->dmCopies = 3;
    As(vb)->dmFields |= DM_COPIES;
    std::vector<BYTE> vbSeparate(vb.size());
    {
        std::vector<BYTE> vbIn = vb;
        ASSERT_EQ(platform::DocumentProperties(h, nullptr, As(vbSeparate),
                                               static_cast<DWORD>(vbSeparate.size()), As(vbIn),
                                               static_cast<DWORD>(vbIn.size()),
                                               platform::DM_IN_BUFFER | platform::DM_OUT_BUFFER),
                  platform::IDOK);
    }
    ASSERT_EQ(MergeInPlace(h, vb), platform::IDOK);
    EXPECT_EQ(As(vb)->dmCopies, 3);
    EXPECT_EQ(vb, vbSeparate);
}

TEST_F(DevmodeMergeTest, AHitCountOfAnotherSizeStartsAgainAndKeepsTheSecondLevelAnswering)
{
    HANDLE h = NewPrinter("unidrvui", "yes");
    const std::vector<BYTE> vbIn = Default(h);
    auto Merge = [&]
    {
        std::vector<BYTE> vbOut(vbIn.size());
        std::vector<BYTE> vbCopy = vbIn;
        const Answers oBefore = Answers::Now();
        EXPECT_EQ(
            platform::DocumentProperties(h, nullptr, As(vbOut), static_cast<DWORD>(vbOut.size()),
                                         As(vbCopy), static_cast<DWORD>(vbCopy.size()),
                                         platform::DM_IN_BUFFER | platform::DM_OUT_BUFFER),
            platform::IDOK);
        return Answers::Now().Since(oBefore).Path();
    };
    ASSERT_EQ(Merge(), "data model");
    ASSERT_GT(Level2Entries(h), 0);
    // Another program leaves a one-byte "Hits" on every entry; the first
    // level is made stale so that the second one is asked.
    // The user's cache keys lie below HKEY_LOCAL_MACHINE.
    DevmodeMergeCache oCache(h);
    RegistryKey oRoot(HKEY_LOCAL_MACHINE, false);
    RegistryKey oEntries(nullptr, false);
    ASSERT_TRUE(RegistryKey::OpenRegistryKey(oEntries, oRoot, oCache.GetEntriesKeyName(),
                                             platform::KEY_READ));
    std::vector<CVString> vsNames;
    ASSERT_TRUE(oEntries.EnumKeyNames(vsNames));
    const BYTE bOne = 1;
    for (const CVString& sName : vsNames)
    {
        HKEY hEntry = nullptr;
        ASSERT_EQ(platform::RegistryCreateKey(
                      HKEY_LOCAL_MACHINE, (oCache.GetEntriesKeyName() + u"\\" + sName).GetView(), 0,
                      platform::KEY_ALL_ACCESS, &hEntry, nullptr),
                  ERROR_SUCCESS);
        platform::RegistrySetValue(hEntry, u"Hits", REG_DWORD, &bOne, 1);
        platform::RegistryCloseKey(hEntry);
    }
    Printer::Invalidate1stLevelDevmodeCache(h);
    EXPECT_EQ(Merge(), "level 2");
    // The count started again as a DWORD, and the next hit counts on.
    Printer::Invalidate1stLevelDevmodeCache(h);
    EXPECT_EQ(Merge(), "level 2");
}

TEST_F(DevmodeMergeTest, BufferSizesAreTheCallersOwn)
{
    HANDLE h = NewPrinter("unidrvui", "yes");
    std::vector<BYTE> vbDefault = Default(h);
    EXPECT_EQ(vbDefault.size(), 220u + 64u + Block::kBlockSize);
    // An output one byte short is refused, and nothing is written into it.
    std::vector<BYTE> vbShort(vbDefault.size() - 1, 0xEE);
    EXPECT_LT(
        platform::DocumentProperties(h, nullptr, As(vbShort), static_cast<DWORD>(vbShort.size()),
                                     nullptr, 0, platform::DM_OUT_BUFFER),
        0);
    EXPECT_EQ(platform::GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
    EXPECT_EQ(vbShort, std::vector<BYTE>(vbDefault.size() - 1, 0xEE));
    // An input that claims more bytes than the caller holds is cut short: it
    // is refused whole, and the driver counts why, never read as far as it
    // is held with the rest taken for zeros.
    std::vector<BYTE> vbIn(vbDefault.begin(), vbDefault.begin() + 300);
    std::vector<BYTE> vbOut(vbDefault.size(), 0xEE);
    const std::uint64_t uCutShort = platform::GetEventCount(platform::kDevmodeInputCutShort);
    EXPECT_LT(platform::DocumentProperties(h, nullptr, As(vbOut), static_cast<DWORD>(vbOut.size()),
                                           As(vbIn), static_cast<DWORD>(vbIn.size()),
                                           platform::DM_IN_BUFFER | platform::DM_OUT_BUFFER),
              0);
    EXPECT_EQ(platform::GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
    EXPECT_EQ(platform::GetEventCount(platform::kDevmodeInputCutShort), uCutShort + 1);
    EXPECT_EQ(vbOut, std::vector<BYTE>(vbDefault.size(), 0xEE));
    // The same bytes, held whole, are merged.
    vbIn = vbDefault;
    EXPECT_EQ(platform::DocumentProperties(h, nullptr, As(vbOut), static_cast<DWORD>(vbOut.size()),
                                           As(vbIn), static_cast<DWORD>(vbIn.size()),
                                           platform::DM_IN_BUFFER | platform::DM_OUT_BUFFER),
              platform::IDOK);
    EXPECT_EQ(Block::ReadU32(vbOut.data() + 284), Block::kBlockSize);
    // An input that does not hold its size fields is refused.
    EXPECT_LT(platform::DocumentProperties(h, nullptr, As(vbOut), static_cast<DWORD>(vbOut.size()),
                                           As(vbIn), 40,
                                           platform::DM_IN_BUFFER | platform::DM_OUT_BUFFER),
              0);
    EXPECT_EQ(platform::GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
}

namespace colouraccess
{

// A directory in which every user is a member of "Color Printers" alone.
class MemberDirectory final : public IDirectorySearch
{
public:
    HRESULT SetSearchPreference(DWORD, DWORD) override { return S_OK; }
    HRESULT ExecuteSearch(const CVString& sFilter, const std::vector<CVString>&,
                          std::vector<DirectoryRow>& voRows) override
    {
        voRows.clear();
        if (sFilter.Find(u"objectClass=*") >= 0)
            voRows.push_back({{u"defaultNamingContext", {{ADSTYPE_DN_STRING, u"DC=corp", {}}}}});
        else if (sFilter.Find(u"objectClass=user") >= 0)
            voRows.push_back(
                {{u"distinguishedName", {{ADSTYPE_DN_STRING, u"CN=Me,DC=corp", {}}}},
                 {u"memberOf", {{ADSTYPE_DN_STRING, u"CN=Color Printers,DC=corp", {}}}}});
        return S_OK;
    }
    std::unique_ptr<IDirectorySearch> OpenObject(const CVString&) override
    {
        return std::make_unique<MemberDirectory>();
    }
};

HRESULT OpenMemberDirectory(const char16_t*, const char16_t*, const char16_t*, DWORD,
                            IDirectorySearch** ppoSearch)
{
    *ppoSearch = new MemberDirectory;
    return S_OK;
}

constexpr const char16_t* kCacheKey = u"Software\\Velkor\\Vpd\\AdsColorAuthorization";

}  // namespace colouraccess

TEST_F(DevmodeMergeTest, ColourIsGrantedByTheDirectoryOrItsOwnCacheNeverByAHandWrittenEntry)
{
    using namespace colouraccess;
    // A printer on which the administrator limits colour to the group "Color
    // Printers"; its first merge asks whether the user may print in colour
    // (the plug-in library asks once in its interval per printer and user)
    // and keeps the answer.
    int iPrinter = 0;
    const auto FirstMergeAnswer = [&]
    {
        const std::string sName = "Colour " + std::to_string(++iPrinter);
        std::string sError;
        EXPECT_EQ(platform::SeedPrintSystem(
                      ("[driver \"Colour\"]\n\"Driver\"=\"qdrender.dll\"\n\"Data File\"=\"x.gpd\"\n"
                       "\"Configuration File\"=\"unidrvui.dll\"\n"
                       "\"Dependent Files\"=\"qdui.dll;qdstepa.dll\"\n"
                       "[port \"Local Port\" \"COLOUR:\"]\n[printer \"" +
                       sName + "\"]\n\"Driver\"=\"Colour\"\n\"Port\"=\"COLOUR:\"\n[printerdata \"" +
                       sName +
                       "\" \"PrinterDriverData\"]\n\"VWorkflowDLL\"=dword:00000001\n"
                       "\"vInstallCompleted\"=\"yes\"\n")
                          .c_str(),
                      sError),
                  0u)
            << sError;
        HANDLE h = nullptr;
        const std::u16string sWide(sName.begin(), sName.end());
        platform::PRINTER_DEFAULTSW oDefaults{nullptr, nullptr, platform::PRINTER_ALL_ACCESS};
        EXPECT_EQ(platform::OpenPrinter(sWide.c_str(), &h, &oDefaults), 0u);
        m_vhOpen.push_back(h);
        {
            Printer oPrinter(h);
            DeviceSettingsManager oSettings(oPrinter);
            oSettings.GetAttributeBytesIndexedListRef().SetAttributeBytes(
                AttributeBytesFeatureId(DataModelIds::FEAT_VDRV_AD_COLOR_ACCESS_CONTROL),
                AttributeBytesOptionValue(AttributeBytesValueId(9466)));  // enabled
            oSettings.GetAttributeBytesIndexedListRef().SetAttributeBytes(
                AttributeBytesFeatureId(DataModelIds::FEAT_VDRV_AD_COLOR_GROUP_LIST),
                AttributeBytesStringValue(CVString(u"Color Printers")));
            EXPECT_TRUE(oSettings.SaveUpdatedAttributeBytesIndexedList());
        }
        std::vector<BYTE> vb = Default(h);
        EXPECT_EQ(MergeInPlace(h, vb), platform::IDOK);
        HKEY hRoot = nullptr;
        CVString sKey;
        User::GetCurrentUsersRegKeyForDevmode1stLevelCache(h, nullptr, hRoot, sKey);
        RegistryKey oRoot(hRoot, false);
        RegistryKey oKey(nullptr, false);
        if (!RegistryKey::OpenRegistryKey(oKey, oRoot, sKey, platform::KEY_READ))
            return LONG{-1};
        return oKey.GetLongValue(u"LastGroupMembership", -1);
    };
    CActiveDirectoryGroup oList(nullptr);
    ASSERT_TRUE(oList.SetGroupList(u"Color Printers"));
    const CVString sSignature = oList.GetGroupListSignature();
    const auto CacheText = [&sSignature]
    {
        RegistryKey oRoot(HKEY_CURRENT_USER, false);
        RegistryKey oKey(nullptr, false);
        if (!RegistryKey::OpenRegistryKey(oKey, oRoot, kCacheKey, platform::KEY_READ))
            return CVString();
        return oKey.GetStringValue(sSignature, CVString());
    };

    // The directory cannot be reached; the user writes an entry of this
    // logon session that names the group, with the check value the user can
    // compute from what they know.
    SetNetworkAliveProbeForTesting([] { return false; });
    const std::uint32_t uiSession = CActiveDirectoryGroup::GetSessionStamp();
    const std::u16string sUser = platform::GetEffectiveTokenInfo().sUserName;
    const std::uint32_t uiSum = CActiveDirectoryGroup::HashInt(0) +
                                CActiveDirectoryGroup::HashString(u"color printers") +
                                CActiveDirectoryGroup::HashInt(1000) +
                                CActiveDirectoryGroup::HashInt(static_cast<int>(uiSession)) +
                                CActiveDirectoryGroup::HashString(sSignature.GetString()) +
                                CActiveDirectoryGroup::HashString(sUser.c_str());
    {
        RegistryKey oRoot(HKEY_CURRENT_USER, false);
        RegistryKey::CreateRegistryKey(oRoot, kCacheKey, platform::KEY_WRITE, false)
            .SetStringValue(sSignature,
                            CVString::Format(u"Ses:%u; TS:1000; Group:color printers; HR:0; Sec:%u",
                                             uiSession, uiSum));
    }
    EXPECT_EQ(FirstMergeAnswer(), 0) << "the written entry gave no colour";
    EXPECT_TRUE(CacheText().IsEmpty()) << "and was removed";

    // The directory says the user is a member: colour, and the cache keeps it.
    SetNetworkAliveProbeForTesting(nullptr);
    CActiveDirectoryServer::SetOpenObjectForTesting(&OpenMemberDirectory);
    EXPECT_EQ(FirstMergeAnswer(), 1);
    EXPECT_GE(CacheText().Find(u"Group:color printers;"), 0);

    // Away from the directory again, the entry the driver wrote answers.
    SetNetworkAliveProbeForTesting([] { return false; });
    CActiveDirectoryServer::SetOpenObjectForTesting(nullptr);
    EXPECT_EQ(FirstMergeAnswer(), 1);
    SetNetworkAliveProbeForTesting(nullptr);
}

// ---------------------------------------------------------------------------
// The object's own answers, called as the core driver calls them

class DevmodeSlotTest : public testing::Test
{
protected:
    void SetUp() override
    {
        std::string sError;
        ASSERT_EQ(platform::SeedPrintSystem(R"([driver "Slot"]
"Driver"="qdrender.dll"
"Data File"="x.gpd"
"Configuration File"="unidrvui.dll"
"Dependent Files"="qdui.dll;qdstepa.dll"
[port "Local Port" "SLOT:"]
[printer "Slot"]
"Driver"="Slot"
"Port"="SLOT:"
[printerdata "Slot" "PrinterDriverData"]
"VWorkflowDLL"=dword:00000001
"vInstallCompleted"="yes"
)",
                                            sError),
                  0u)
            << sError;
        platform::PRINTER_DEFAULTSW oDefaults{nullptr, nullptr, platform::PRINTER_ALL_ACCESS};
        ASSERT_EQ(platform::OpenPrinter(u"Slot", &m_hPrinter, &oDefaults), 0u);
        WorkflowObject::SetLibraryFolderForTesting(
            CVString(platform::GetLibraryFolder().u16string()));
        platform::IPresenter::SetForTesting(&m_oPresenter);
        m_poPlugin = CreatePlugin();
    }
    void TearDown() override
    {
        m_poPlugin->Release();
        platform::IPresenter::SetForTesting(nullptr);
        WorkflowObject::SetLibraryFolderForTesting(CVString());
        platform::ClosePrinter(m_hPrinter);
    }
    VelkorUI& Object() { return *dynamic_cast<VelkorUI*>(m_poPlugin); }

    HANDLE m_hPrinter = nullptr;
    IPrintOemUI2* m_poPlugin = nullptr;
    platform::RecordingPresenter m_oPresenter;
};

TEST_F(DevmodeSlotTest, SizeDefaultsAndConvert)
{
    OEMDMPARAM oParam{};
    oParam.cbBufSize = 7;
    EXPECT_EQ(m_poPlugin->DevMode(OEMDM_SIZE, &oParam), S_OK);
    EXPECT_EQ(oParam.cbBufSize, Block::kBlockSize);
    EXPECT_EQ(oParam.pPublicDMIn, nullptr);
    EXPECT_EQ(m_poPlugin->DevMode(OEMDM_SIZE, nullptr), S_OK);

    // Defaults without a public DEVMODE: the block only.
    std::vector<BYTE> vbBlock(Block::kBlockSize, 0xAB);
    OEMDMPARAM oDefault{};
    oDefault.pOEMDMOut = vbBlock.data();
    oDefault.cbBufSize = Block::kBlockSize;
    EXPECT_EQ(m_poPlugin->DevMode(OEMDM_DEFAULT, &oDefault), S_OK);
    EXPECT_EQ(Block::ReadU32(vbBlock.data()), Block::kBlockSize);
    EXPECT_EQ(Block::ReadU32(vbBlock.data() + 4), 0x564C4E31u);
    // A block the caller made too small is left alone.
    std::vector<BYTE> vbSmall(100, 0xAB);
    oDefault.pOEMDMOut = vbSmall.data();
    oDefault.cbBufSize = 100;
    EXPECT_EQ(m_poPlugin->DevMode(OEMDM_DEFAULT, &oDefault), S_OK);
    EXPECT_EQ(vbSmall, std::vector<BYTE>(100, 0xAB));

    // Defaults with a public DEVMODE: the locale's paper and the device's
    // colour matching.
    std::vector<BYTE> vbPublic(220, 0);
    auto* po = reinterpret_cast<DEVMODEW*>(vbPublic.data());
    po->dmSize = 220;
    oDefault.pPublicDMIn = po;
    oDefault.pOEMDMOut = vbBlock.data();
    oDefault.cbBufSize = Block::kBlockSize;
    EXPECT_EQ(m_poPlugin->DevMode(OEMDM_DEFAULT, &oDefault), S_OK);
    EXPECT_EQ(po->dmICMMethod, 4u);
    EXPECT_TRUE(po->dmPaperSize == 1 || po->dmPaperSize == 9);

    // Convert with a null printer handle leaves the output block untouched;
    // with a handle the input block is copied.
    std::vector<BYTE> vbIn(Block::kBlockSize, 0);
    Block::WriteEmptyBlock(vbIn.data());
    std::vector<BYTE> vbOut(Block::kBlockSize, 0xCD);
    OEMDMPARAM oConvert{};
    oConvert.pOEMDMIn = vbIn.data();
    oConvert.pOEMDMOut = vbOut.data();
    oConvert.cbBufSize = Block::kBlockSize;
    EXPECT_EQ(m_poPlugin->DevMode(OEMDM_CONVERT, &oConvert), S_OK);
    EXPECT_EQ(vbOut, std::vector<BYTE>(Block::kBlockSize, 0xCD));
    oConvert.hPrinter = m_hPrinter;
    EXPECT_EQ(m_poPlugin->DevMode(OEMDM_CONVERT, &oConvert), S_OK);
    EXPECT_EQ(std::memcmp(vbOut.data(), vbIn.data(), 16), 0);
    EXPECT_EQ(vbOut[Block::kBlockSize - 1], 0) << "the rest of the output is cleared";
    EXPECT_EQ(m_oPresenter.GetBoxCount(), 0u);
}

/// A DEVMODE feature manager whose reading of the DEVMODE into the data
/// model fails with an exception that the workflow library passes on.
class ThrowingFeatureManager final : public IWorkflowFeatureManager, public DataSource
{
public:
    void SetCurrentMsSettingsFromDataModel(FeatureServices&, int, bool) override {}
    void SetCurrentMsPublicAndPrivateDmSettingsInDataModel(FeatureServices&, int) override
    {
        throw std::runtime_error("the data model cannot be read");
    }
    DataSource& GetDataSourcePart() override { return *this; }
    void IntegrateSourceData(SourceDataIntegratorInterfaces&) override {}
    void UpdateCurrentSettings(FeatureServices&) override {}
};

TEST_F(DevmodeSlotTest, AnExceptionDuringTheMergeShowsNothingAndCachesNothing)
{
    bool fMade = false;
    Object().GetPerCallWorkflowObject().SetFeatureManagerMaker(
        [&fMade](HANDLE, VDevmode&, IPrintCoreHelper*, ApplicationFeatureServicesBase*)
        {
            fMade = true;
            return std::unique_ptr<IWorkflowFeatureManager>(
                std::make_unique<ThrowingFeatureManager>());
        });
    ByteBuffer oIn = workflowmergetest::MakeStandInDevmode();
    ByteBuffer oOut = oIn;
    auto* poIn = reinterpret_cast<DEVMODEW*>(oIn.data());
    auto* poOut = reinterpret_cast<DEVMODEW*>(oOut.data());
    OEMDMPARAM oParam{};
    oParam.hPrinter = m_hPrinter;
    oParam.pPublicDMIn = poIn;
    oParam.pPublicDMOut = poOut;
    oParam.pOEMDMIn = VDevmode::GetOemDevmodeFromDevmode(poIn, static_cast<DWORD>(oIn.size()));
    oParam.pOEMDMOut = VDevmode::GetOemDevmodeFromDevmode(poOut, static_cast<DWORD>(oOut.size()));
    oParam.cbBufSize = Block::kBlockSize;
    const Answers oBefore = Answers::Now();
    EXPECT_EQ(m_poPlugin->DevMode(OEMDM_MERGE, &oParam), S_OK);
    EXPECT_TRUE(fMade);
    EXPECT_EQ(Answers::Now().Since(oBefore).Path(), "none");
    EXPECT_EQ(m_oPresenter.GetBoxCount(), 0u);
    std::array<std::int32_t, DevmodeMergeCache::kSlots> aiCounts{};
    EXPECT_LE(DevmodeMergeCache(m_hPrinter).GetSlotUsage(aiCounts), 0);
    // The lock gave the data model and the library back.
    EXPECT_EQ(Object().GetPerCallWorkflowObject().GetUseCount(), 0);
    EXPECT_FALSE(Object().GetPerCallWorkflowObject().IsBound());
}

TEST_F(DevmodeSlotTest, PrepopulatingGivesTheUserTheSpoolersPortData)
{
    const CVString sKey =
        VelkorUtilities::ConvertPrinterNameToRegistryKey(CVString(u"Slot"), m_hPrinter);
    RegistryKey oMachine(HKEY_LOCAL_MACHINE, false);
    {
        RegistryKey oSpooler = RegistryKey::CreateRegistryKey(
            oMachine, User::GetSpoolersLowIntegrityRegKeyName() + sKey + u"\\PrinterPorts",
            platform::KEY_ALL_ACCESS, false);
        oSpooler.SetStringValue(CVString(u"SLOT:"), CVString(u"winspool,Ne00:"));
    }
    WorkflowObjectWithReusableDataModel& rWorkflow = Object().GetPerCallWorkflowObject();
    WorkflowObjectWithReusableDataModelLock oLock(rWorkflow);
    ASSERT_TRUE(rWorkflow.BindToPrinter(m_hPrinter));
    DevmodeMergeCache oLevel2(m_hPrinter);
    Object().PrepopulateCaches(m_hPrinter, rWorkflow, oLevel2);
    RegistryKey oUser(nullptr, false);
    ASSERT_TRUE(RegistryKey::OpenRegistryKey(
        oUser, oMachine, User::GetCurrentUsersLowIntegrityRegKeyName() + sKey + u"\\PrinterPorts",
        platform::KEY_READ));
    EXPECT_EQ(std::u16string(oUser.GetStringValue(CVString(u"SLOT:"), CVString()).GetView()),
              u"winspool,Ne00:");
}

TEST_F(DevmodeSlotTest, AConnectionsUserDataMovesFromItsShareNameToItsOwnName)
{
    std::string sError;
    ASSERT_EQ(platform::SeedPrintSystem(R"([printer "\\srv\Long Printer"]
"Driver"="Slot"
"Port"="SLOT:"
"ServerName"="\\\\srv"
"Share Name"="lp"
[printerdata "\\srv\Long Printer" "PrinterDriverData"]
"VWorkflowDLL"=dword:00000001
"vInstallCompleted"="yes"
)",
                                        sError),
              0u)
        << sError;
    HANDLE h = nullptr;
    platform::PRINTER_DEFAULTSW oDefaults{nullptr, nullptr, platform::PRINTER_ALL_ACCESS};
    ASSERT_EQ(platform::OpenPrinter(u"\\\\srv\\Long Printer", &h, &oDefaults), 0u);
    HKEY hHive = nullptr;
    CVString sShareKey;
    CVString sPrinterKey;
    User::GetCurrentUsersRegKeyNameForPrinter(h, u"\\\\srv\\lp", hHive, sShareKey);
    User::GetCurrentUsersRegKeyNameForPrinter(h, u"\\\\srv\\Long Printer", hHive, sPrinterKey);
    ASSERT_NE(sShareKey, sPrinterKey);
    RegistryKey oHive(hHive, false);
    {
        RegistryKey oShare = RegistryKey::CreateRegistryKey(oHive, sShareKey + u"\\Prefs",
                                                            platform::KEY_ALL_ACCESS, false);
        oShare.SetStringValue(CVString(u"Kept"), CVString(u"yes"));
    }
    {
        WorkflowObjectWithReusableDataModel& rWorkflow = Object().GetPerCallWorkflowObject();
        WorkflowObjectWithReusableDataModelLock oLock(rWorkflow);
        rWorkflow.BindToPrinter(h);
        DevmodeMergeCache oLevel2(h);
        Object().PrepopulateCaches(h, rWorkflow, oLevel2);
    }
    RegistryKey oMoved(nullptr, false);
    ASSERT_TRUE(
        RegistryKey::OpenRegistryKey(oMoved, oHive, sPrinterKey + u"\\Prefs", platform::KEY_READ));
    EXPECT_EQ(std::u16string(oMoved.GetStringValue(CVString(u"Kept"), CVString()).GetView()),
              u"yes");
    RegistryKey oGone(nullptr, false);
    EXPECT_FALSE(RegistryKey::OpenRegistryKey(oGone, oHive, sShareKey, platform::KEY_READ));
    platform::ClosePrinter(h);
}

}  // namespace

TEST(ApplicationStampTest, TheCallingApplicationsNameAndVersionAreStampedUnlessAnotherMadeIt)
{
    Application::HostContext oHost;
    oHost.sApplication = u"winword.exe";
    oHost.sVersion = u"16.0.4";
    Application::SetHostContext(oHost);
    const struct
    {
        const char16_t* pszStored;  ///< null: no application name yet
        bool fStamped;
    } aoCases[] = {
        {nullptr, true},
        {u"explorer.exe", true},
        {u"PrintUI.exe", true},  // compared without regard to case
        {u"mmc.exe", true},
        {u"excel.exe", false},  // the application that made the DEVMODE keeps it
    };
    for (const auto& o : aoCases)
    {
        SCOPED_TRACE(o.pszStored == nullptr ? "none" : CVString(o.pszStored).ToUtf8());
        ByteBuffer oBytes = vdevmodetest::MakeDevmode();
        VDevmode oDevmode(vdevmodetest::AsDevmode(oBytes), static_cast<DWORD>(oBytes.size()), true);
        if (o.pszStored != nullptr)
        {
            ASSERT_TRUE(oDevmode.SetAttributeString(Block::kApplicationName, o.pszStored));
        }
        EXPECT_EQ(VelkorUI::SetApplicationNameAndVersionAttributes(oDevmode), o.fStamped);
        ASSERT_TRUE(oDevmode.EncodePropertyBag());
        CVString sVersion;
        EXPECT_EQ(oDevmode.GetAttributeString(Block::kApplicationVersion, sVersion), o.fStamped);
        if (o.fStamped)
        {
            EXPECT_EQ(sVersion, CVString(u"16.0.4"));
        }
    }
    Application::ClearHostContext();
}
