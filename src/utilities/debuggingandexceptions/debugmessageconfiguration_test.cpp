// The debug-message configuration: defaults written back in order, the
// all-or-nothing read, categories, the re-read, the per-level bookkeeping.
#include "utilities/debuggingandexceptions/debugmessageconfiguration.h"

#include "platform/registry/registryapi.h"
#include "platform/testing/faultinjectingregistrystore.h"
#include "platform/testing/memoryregistrystore.h"
#include "platform/testing/scopedregistrystore.h"
#include "utilities/debuggingandexceptions/velkorexception.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

namespace
{

using Bytes = std::vector<std::uint8_t>;
using OperationEnum = platform::FaultInjectingRegistryStore::OperationEnum;

// Key that the configuration derives from the component name "TestComponent", which the tests pass
// to its constructor. The tests seed and inspect this same key directly in the store, so the last
// path element and the constructor argument must change together.
constexpr const char16_t* s_pszKey = u"HKEY_LOCAL_MACHINE\\SOFTWARE\\Velkor\\TestComponent";

// Storage form of a setting in the registry, which decides the type and bytes the defaults test
// expects. kDword serves the DWORD and the LONG settings alike, since both are stored as
// REG_DWORD.
enum KindEnum
{
    kQword,
    kBool,
    kDword,
    kText
};

// The values as an administrator finds them after the first start, in order.
const struct
{
    // Rows are compared with the stored values by index, so their order is part of what is tested:
    // a new setting needs its row at the place where it is registered.
    const char16_t* pszName;
    KindEnum eKind;
    // Read for kBool and kDword rows only. A kQword row expects eight zero bytes and a kText row
    // an empty string, whatever stands here.
    std::uint32_t uiDefault;
} s_aDefaults[] = {
    {u"PerfSessionStartTime64", kQword, 0},
    {u"PerfSessionStartTimeBeforeUtilitiesDll64", kQword, 0},
    {u"PerfSessionStartTimeBeforeUtilitiesDllAsSystemTime64", kQword, 0},
    {u"PerfLastOperationTime64", kQword, 0},
    {u"PerfAccountedForTime64", kQword, 0},
    {u"MessagesEnabled", kBool, 0},
    {u"VMsgMessagesEnabled", kBool, 0},
    {u"PerfMeasureEnabled", kBool, 0},
    {u"PerfShowVTimingOutput", kBool, 1},
    {u"PerfShowReport", kBool, 0},
    {u"PerfWriteReportToFile", kBool, 0},
    {u"PerfReportFileName", kText, 0},
    {u"PerfMaxLevelInOutput", kDword, 255},
    {u"PerfMinMicroSecondsToDisplayInOutput", kDword, 5000},
    {u"PerfMaxMicroSecondsToOmitFromOutput", kDword, 50000},
    {u"PerfMaxLevelInReport", kDword, 255},
    {u"PerfMinMicroSecondsToDisplayInReport", kDword, 5000},
    {u"PerfMaxMicroSecondsToOmitFromReport", kDword, 50000},
    {u"PerfShowDurationOfZero", kBool, 1},
    {u"PerfSessionTimeOut", kDword, 2000},
    {u"PerfGapSinceLastOpWithoutWarning", kDword, 50},
    {u"PerfUnaccountedForTimeInSubLevelWithoutWarning", kDword, 200},
    {u"PerfShowStartScopeMsg", kBool, 0},
    {u"PerfIndentMsgsByLevel", kBool, 1},
    {u"DataModelInitMessagesEnabled", kBool, 1},
    {u"TracingEnabled", kBool, 1},
    {u"ShowMsgBoxOnThrow", kBool, 1},
    {u"MaintainSIDWCDescription", kBool, 1},
    {u"AlwaysReadConfig", kBool, 0},
    {u"SeverityLevelFilter", kDword, 4},
    {u"WhichOutputOrder", kDword, 0},
    {u"MaxMessageWidth", kDword, 0},
    {u"ShowFileName", kBool, 0},
    {u"MinFilenameWidth", kDword, 24},
    {u"MaxFilenameWidth", kDword, 24},
    {u"ShowLineNumber", kBool, 0},
    {u"ShowMethod", kBool, 0},
    {u"MinMethodWidth", kDword, 40},
    {u"MaxMethodWidth", kDword, 40},
    {u"ShowDate", kBool, 0},
    {u"ShowTime", kBool, 0},
    {u"TimeWithHundredthsOfSecond", kBool, 0},
    {u"ShowProcessId", kBool, 0},
    {u"ShowProcessName", kBool, 0},
    {u"ShowModule", kBool, 0},
    {u"ShowCategories", kBool, 0},
    {u"BeepOnError", kBool, 0},
    {u"HighLightErrors", kBool, 0},
    {u"UseOutputDebugString", kBool, 0},
    {u"UseLogFile", kBool, 0},
    {u"LogFileName", kText, 0},
    {u"UseMessageBox", kBool, 0},
    {u"UseVDebugPad", kBool, 0},
    {u"AllCategoriesRequired", kBool, 0},
    {u"IncludedMsgCategories", kText, 0},
    {u"ExcludedMsgCategories", kText, 0},
    {u"ShowContext", kBool, 0},  // registered before ShowComputerName
    {u"ShowComputerName", kBool, 0},
    {u"CapValEnableValidation", kBool, 1},
    {u"CapValShowMessageBox", kBool, 0},
    {u"CapValIncludeReportInMessageBox", kBool, 1},
    {u"CapValPrinterInLogFileName", kBool, 1},
    {u"CapValAllowLogFileOverwrite", kBool, 1},
    {u"CapValWriteReportToLogFile", kBool, 0},
    {u"CapValReportLogFileName", kText, 0},
    {u"CapValDefWriteReportToLogFile", kBool, 0},
    {u"CapValDefReportLogFileName", kText, 0},
    {u"ReportPossibleConstraintProblems", kBool, 0},
};

// Lays a number out as REG_DWORD data, lowest byte first: 5000 is 0x1388 and becomes {0x88, 0x13,
// 0, 0}.
Bytes Dword(std::uint32_t ui)
{
    return Bytes{static_cast<std::uint8_t>(ui), static_cast<std::uint8_t>(ui >> 8),
                 static_cast<std::uint8_t>(ui >> 16), static_cast<std::uint8_t>(ui >> 24)};
}

// Lays a string out as REG_SZ data: two bytes per UTF-16 unit, low byte first, then a two-byte
// terminator. u"x" becomes {0x78, 0, 0, 0}, and an empty string still gives the two terminator
// bytes rather than no data.
Bytes Text(std::u16string_view s)
{
    Bytes vb;
    for (char16_t ch : s)
    {
        vb.push_back(static_cast<std::uint8_t>(ch));
        vb.push_back(static_cast<std::uint8_t>(ch >> 8));
    }
    vb.insert(vb.end(), {0, 0});
    return vb;
}

// Runs the configuration against a registry in memory. Its calls pass through m_oFaulty, where a
// test can make a chosen operation fail, and end in m_oStore, which holds the data. The members
// must stay in this order: they are constructed from top to bottom, each on the one before it, and
// destroyed in reverse, so the scope ends while both stores still exist.
class DebugMessageConfigurationTest : public testing::Test
{
protected:
    DebugMessageConfigurationTest() : m_oFaulty(m_oStore), m_oScope(m_oFaulty) {}

    // Writes to m_oStore directly, past m_oFaulty, so an injected failure does not hit the test's
    // own preparation. A failed ASSERT_EQ leaves only this helper: the failure is recorded, but
    // the calling test goes on.
    void Set(const char16_t* pszName, DWORD dwType, const Bytes& vbData)
    {
        ASSERT_EQ(m_oStore.SetValue(s_pszKey, pszName, dwType, vbData), ERROR_SUCCESS);
    }

    platform::MemoryRegistryStore m_oStore;
    platform::FaultInjectingRegistryStore m_oFaulty;
    platform::ScopedRegistryStore m_oScope;
};

TEST_F(DebugMessageConfigurationTest, AnEmptyKeyGetsEveryValueWithItsDefaultInOrder)
{
    // The array takes its size from its rows, so adding or losing one stops the build here instead
    // of showing up as a shifted comparison at run time.
    static_assert(std::size(s_aDefaults) == 68);
    DebugMessageConfiguration oConfiguration(u"TestComponent");
    // The text starts as "Not initialized", so finding it empty shows that the write key was
    // really opened, not merely that no error was noted.
    EXPECT_TRUE(oConfiguration.GetWriteKeyErrorText().IsEmpty());

    std::vector<std::u16string> vsSubKeys;
    std::vector<platform::RegistryValue> voValues;
    ASSERT_EQ(m_oStore.ListKey(s_pszKey, vsSubKeys, voValues), ERROR_SUCCESS);
    // Must be an ASSERT: the loop below uses the same index for both lists, and surplus stored
    // values would read past the end of s_aDefaults.
    ASSERT_EQ(voValues.size(), std::size(s_aDefaults));
    for (std::size_t i = 0; i < voValues.size(); ++i)
    {
        const auto& oExpected = s_aDefaults[i];
        SCOPED_TRACE(CVString(oExpected.pszName).ToUtf8());
        EXPECT_EQ(voValues[i].sName, oExpected.pszName);
        switch (oExpected.eKind)
        {
            case kQword:
                EXPECT_EQ(voValues[i].dwType, REG_QWORD);
                EXPECT_EQ(voValues[i].vbData, Bytes(8, 0));
                break;
            case kBool:
                // A bool is a single byte of REG_BINARY, not a REG_DWORD; the test with values of
                // another type relies on that difference.
                EXPECT_EQ(voValues[i].dwType, REG_BINARY);
                EXPECT_EQ(voValues[i].vbData,
                          Bytes{static_cast<std::uint8_t>(oExpected.uiDefault)});
                break;
            case kDword:
                EXPECT_EQ(voValues[i].dwType, REG_DWORD);
                EXPECT_EQ(voValues[i].vbData, Dword(oExpected.uiDefault));
                break;
            case kText:
                EXPECT_EQ(voValues[i].dwType, REG_SZ);
                EXPECT_EQ(voValues[i].vbData, Text(u""));
                break;
        }
    }
    EXPECT_FALSE(oConfiguration.AreMessagesEnabled());
    EXPECT_TRUE(oConfiguration.IsShowPerformanceVTimingOutput());
    EXPECT_EQ(oConfiguration.GetMaxLevelInPerformanceOutput(), 255u);
    EXPECT_EQ(oConfiguration.GetPerfGapSinceLastOperationWithoutWarning(), 50u);
    EXPECT_EQ(oConfiguration.GetSeverityLevelFilter(), 4);
    EXPECT_EQ(oConfiguration.GetMinMethodWidth(), 40);
    EXPECT_TRUE(oConfiguration.IsEnableCapValidation());
    EXPECT_TRUE(oConfiguration.GetLogFileName().IsEmpty());
    // The member starts with all categories allowed. The empty included list read from the key
    // turns that into none, so this also shows that the categories were worked out during
    // construction.
    EXPECT_TRUE(oConfiguration.GetAllowedMessageCategories().IsEmpty());
}

TEST_F(DebugMessageConfigurationTest, PresentValuesAreReadAndOnlyMissingOnesWritten)
{
    Set(u"UseLogFile", REG_BINARY, {1});
    Set(u"LogFileName", REG_SZ, Text(u"driver.log"));
    Set(u"SeverityLevelFilter", REG_DWORD, Dword(9));
    // The setting is held as a signed LONG, where these bytes mean -1. The getter casts back to
    // DWORD, so 0xFFFFFFFF comes out unchanged.
    Set(u"PerfGapSinceLastOpWithoutWarning", REG_DWORD, Dword(0xFFFFFFFF));
    Set(u"PerfSessionTimeOut", REG_DWORD, Dword(123456));
    DebugMessageConfiguration oConfiguration(u"TestComponent");
    EXPECT_TRUE(oConfiguration.IsUseLogFile());
    EXPECT_EQ(oConfiguration.GetLogFileName(), CVString(u"driver.log"));
    EXPECT_EQ(oConfiguration.GetSeverityLevelFilter(), 9);
    EXPECT_EQ(oConfiguration.GetPerfGapSinceLastOperationWithoutWarning(), 0xFFFFFFFFu);
    EXPECT_EQ(oConfiguration.GetPerfDriverSessionTimeoutMilliseconds(), 123456u);

    // The values that were there keep their places; the others follow.
    std::vector<std::u16string> vsSubKeys;
    std::vector<platform::RegistryValue> voValues;
    ASSERT_EQ(m_oStore.ListKey(s_pszKey, vsSubKeys, voValues), ERROR_SUCCESS);
    ASSERT_EQ(voValues.size(), 68u);
    EXPECT_EQ(voValues[0].sName, u"UseLogFile");
    EXPECT_EQ(voValues[0].vbData, Bytes{1});
    // The five values set above take places 0 to 4 in the order they were set. The first one that
    // was missing, which is also the first registered, therefore lands at 5.
    EXPECT_EQ(voValues[5].sName, u"PerfSessionStartTime64");
}

TEST_F(DebugMessageConfigurationTest, AKeyLackingAValueThatCannotBeWrittenLeavesEveryDefault)
{
    {
        // Built and destroyed just to fill the key with all its values, so that deleting one below
        // leaves exactly one missing.
        DebugMessageConfiguration oFirst(u"TestComponent");
    }
    Set(u"UseLogFile", REG_BINARY, {1});
    Set(u"SeverityLevelFilter", REG_DWORD, Dword(9));
    Set(u"IncludedMsgCategories", REG_SZ, Text(u"errors"));
    ASSERT_EQ(m_oStore.DeleteValue(s_pszKey, u"ShowDate"), ERROR_SUCCESS);
    // From here on the second configuration gets no write key and cannot put ShowDate back. Its
    // query for all values then fails because of that one name, and the three settings changed
    // above are not taken over either.
    m_oStore.SetHiveReadOnly(u"HKEY_LOCAL_MACHINE", true);

    DebugMessageConfiguration oConfiguration(u"TestComponent");
    EXPECT_FALSE(oConfiguration.GetWriteKeyErrorText().IsEmpty());
    EXPECT_FALSE(oConfiguration.IsUseLogFile());
    EXPECT_EQ(oConfiguration.GetSeverityLevelFilter(), 4);
    EXPECT_TRUE(oConfiguration.GetIncludedMsgCategories().IsEmpty());
    EXPECT_FALSE(oConfiguration.IsShowDate());
    EXPECT_FALSE(oConfiguration.GetLatestConfigurationInformation(false));
    // The constructor let the same failure pass because no write key was open; an explicit re-read
    // throws on request even without one.
    EXPECT_THROW(oConfiguration.GetLatestConfigurationInformation(true), ExceptionRegistryRequest);
    oConfiguration.SaveConfigurationInformation();  // no write key: nothing
    DWORD dwType = 0;
    Bytes vbData;
    EXPECT_EQ(m_oStore.QueryValue(s_pszKey, u"ShowDate", dwType, vbData), ERROR_FILE_NOT_FOUND);
}

TEST_F(DebugMessageConfigurationTest, NoAccessToTheKeyLeavesTheDefaults)
{
    // CreateKey fails the opening for writing and OpenKey the one for reading. With neither key
    // there is nothing to query, so the re-read below answers false although it was asked to
    // throw.
    m_oFaulty.InjectFault(OperationEnum::CreateKey, ERROR_ACCESS_DENIED);
    m_oFaulty.InjectFault(OperationEnum::OpenKey, ERROR_ACCESS_DENIED);
    DebugMessageConfiguration oConfiguration(u"TestComponent");
    // The defaults checked here are not zero, so members that were merely zeroed would not pass.
    EXPECT_TRUE(oConfiguration.IsTracingEnabled());
    EXPECT_EQ(oConfiguration.GetMaxFilenameWidth(), 24);
    EXPECT_FALSE(oConfiguration.GetLatestConfigurationInformation(true));
}

TEST_F(DebugMessageConfigurationTest, AValueOfAnotherTypeOrTooShortLeavesTheDefault)
{
    // Each row breaks one condition: either the type is wrong although the data would fit, as with
    // four bytes of REG_BINARY for SeverityLevelFilter, or the type is right and the data too
    // short, as with two of four bytes for MinMethodWidth. Since every name exists, the query
    // itself succeeds and just the unsuitable values are passed over, unlike a missing value,
    // which makes the whole read fail.
    const struct
    {
        const char16_t* pszName;
        DWORD dwType;
        Bytes vbData;
    } s_aCases[] = {
        {u"UseLogFile", REG_DWORD, Dword(1)},
        {u"ShowMsgBoxOnThrow", REG_BINARY, {}},
        {u"SeverityLevelFilter", REG_BINARY, Dword(9)},
        {u"MinMethodWidth", REG_DWORD, {7, 0}},
        {u"LogFileName", REG_BINARY, Text(u"x")},
        {u"PerfSessionStartTime64", REG_QWORD, {1, 2, 3}},
    };
    for (const auto& oCase : s_aCases)
        Set(oCase.pszName, oCase.dwType, oCase.vbData);
    DebugMessageConfiguration oConfiguration(u"TestComponent");
    EXPECT_FALSE(oConfiguration.IsUseLogFile());
    EXPECT_TRUE(oConfiguration.IsShowMessageBoxOnExceptionThrow());
    EXPECT_EQ(oConfiguration.GetSeverityLevelFilter(), 4);
    EXPECT_EQ(oConfiguration.GetMinMethodWidth(), 40);
    EXPECT_TRUE(oConfiguration.GetLogFileName().IsEmpty());
}

TEST_F(DebugMessageConfigurationTest, AllowedCategoriesAreTheIncludedWithoutTheExcluded)
{
    // With errors as 0x1, tracemsg as 0x4 and perf as 0x10, the first row gives 0x11 without 0x10,
    // that is 0x1. Blanks around a name and empty entries are ignored, so the third row gives 0x1
    // + 0x4 = 0x5. Names are case-sensitive: PERF counts as unknown and adds nothing. "all" sets
    // all 64 bits, of which excluding errors clears the lowest.
    const struct
    {
        const char16_t* pszIncluded;
        const char16_t* pszExcluded;
        std::uint64_t uiExpected;
    } s_aCases[] = {
        {u"errors, perf", u"perf", 0x1},
        {u"", u"", 0},
        {u" errors ,, tracemsg ", u"", 0x5},
        {u"errors,Unknown,PERF", u"", 0x1},
        {u"all", u"errors", ~std::uint64_t{1}},
        {u"constraintexecutioncontext", u"nothing", std::uint64_t{1} << 61},
    };
    for (const auto& oCase : s_aCases)
    {
        SCOPED_TRACE(CVString(oCase.pszIncluded).ToUtf8());
        Set(u"IncludedMsgCategories", REG_SZ, Text(oCase.pszIncluded));
        Set(u"ExcludedMsgCategories", REG_SZ, Text(oCase.pszExcluded));
        // A new object per row, because the lists are turned into a mask when the values are read.
        // From the second row on, the key is already complete and Set replaces the two texts.
        DebugMessageConfiguration oConfiguration(u"TestComponent");
        EXPECT_EQ(oConfiguration.GetAllowedMessageCategories().GetMask(), oCase.uiExpected);
    }
}

TEST_F(DebugMessageConfigurationTest, TheReReadTakesChangesWholeOrNotAtAll)
{
    DebugMessageConfiguration oConfiguration(u"TestComponent");
    Set(u"LogFileName", REG_SZ, Text(u"second.log"));
    Set(u"IncludedMsgCategories", REG_SZ, Text(u"perf"));
    ASSERT_TRUE(oConfiguration.GetLatestConfigurationInformation(true));
    EXPECT_EQ(oConfiguration.GetLogFileName(), CVString(u"second.log"));
    EXPECT_EQ(oConfiguration.GetAllowedMessageCategories().GetMask(), 0x10u);

    Set(u"LogFileName", REG_SZ, Text(u"third.log"));
    // One missing name is enough to fail the whole query, so the new "third.log" is not picked up
    // and the object keeps "second.log".
    ASSERT_EQ(m_oStore.DeleteValue(s_pszKey, u"BeepOnError"), ERROR_SUCCESS);
    EXPECT_THROW(oConfiguration.GetLatestConfigurationInformation(true), ExceptionRegistryRequest);
    EXPECT_FALSE(oConfiguration.GetLatestConfigurationInformation(false));
    EXPECT_EQ(oConfiguration.GetLogFileName(), CVString(u"second.log"));

    // A full write puts every value back, the changed ones as set.
    oConfiguration.SetUseLogFile(true);
    oConfiguration.SetPerfGapSinceLastOperationWithoutWarning(-1);
    // Writes what the object holds, without regard to what the key contains: the deleted
    // BeepOnError returns, and "third.log" in the key gives way to the object's "second.log".
    oConfiguration.SaveConfigurationInformation();
    DWORD dwType = 0;
    Bytes vbData;
    EXPECT_EQ(m_oStore.QueryValue(s_pszKey, u"BeepOnError", dwType, vbData), ERROR_SUCCESS);
    EXPECT_EQ(m_oStore.QueryValue(s_pszKey, u"UseLogFile", dwType, vbData), ERROR_SUCCESS);
    EXPECT_EQ(vbData, Bytes{1});
    EXPECT_EQ(m_oStore.QueryValue(s_pszKey, u"PerfGapSinceLastOpWithoutWarning", dwType, vbData),
              ERROR_SUCCESS);
    EXPECT_EQ(vbData, Dword(0xFFFFFFFF));
}

TEST_F(DebugMessageConfigurationTest, FailuresWithTheWriteKeyOpenThrow)
{
    // The key is empty, so construction has to write the defaults, and the first such write
    // throws.
    m_oFaulty.InjectFault(OperationEnum::SetValue, ERROR_CANTWRITE);
    EXPECT_THROW(DebugMessageConfiguration(u"TestComponent"), ExceptionRegistryRequest);
    // Without the write failure, construction gets past the missing values and reaches the query,
    // so the second exception comes from there. It leaves the constructor because the write key is
    // open, in contrast to the read-only case above.
    m_oFaulty.ClearFaults();
    m_oFaulty.InjectFault(OperationEnum::QueryMultipleValues, ERROR_BADDB);
    EXPECT_THROW(DebugMessageConfiguration(u"TestComponent"), ExceptionRegistryRequest);
}

TEST_F(DebugMessageConfigurationTest, AMeasuringSessionStartsWithTheStoredStartTimesCleared)
{
    Set(u"PerfMeasureEnabled", REG_BINARY, {1});
    Set(u"PerfSessionStartTimeBeforeUtilitiesDllAsSystemTime64", REG_QWORD,
        {7, 0, 0, 0, 0, 0, 0, 0});
    DebugMessageConfiguration oConfiguration(u"TestComponent");
    // The object still reports the stored 7 while the key already holds zeros, which means that
    // the value is read before it is cleared.
    EXPECT_EQ(
        oConfiguration.GetDriverSessionStartTimeBeforeUtilitiesDllAs64BitSYSTEMTIME().QuadPart, 7u);
    DWORD dwType = 0;
    Bytes vbData;
    for (const char16_t* pszName : {u"PerfSessionStartTimeBeforeUtilitiesDll64",
                                    u"PerfSessionStartTimeBeforeUtilitiesDllAsSystemTime64"})
    {
        ASSERT_EQ(m_oStore.QueryValue(s_pszKey, pszName, dwType, vbData), ERROR_SUCCESS);
        EXPECT_EQ(vbData, Bytes(8, 0));
    }
}

TEST_F(DebugMessageConfigurationTest, TheProgramNameIsCutFromTheCommandLine)
{
    // The search for the backslash starts at the end, so the folders and an opening quote before
    // it drop out. The name then stops at the first '.', blank or quote, which is why "name with
    // blanks" yields "name". The last row has 52 letters and is cut to 47: one alphabet of 26 and
    // 21 more, up to 'u'.
    const struct
    {
        const char16_t* pszLine;
        const char16_t* pszName;
    } s_aCases[] = {
        {u"C:\\Windows\\System32\\wbem\\wmiprvse.exe -Embedding", u"wmiprvse"},
        {u"\"C:\\Program Files\\Tool\\app.exe\" /x", u"app"},
        {u"prog", u"prog"},
        {u"C:\\dir\\name with blanks.exe", u"name"},
        {u"C:\\dir\\", u""},
        {u"C:\\dir\\WMIPRVSE.EXE", u"WMIPRVSE"},
        {u"C:\\x\\"
         u"abcdefghijklmnopqrstuvwxyzabcdefghijklmnopqrstuvwxyz.exe",
         u"abcdefghijklmnopqrstuvwxyzabcdefghijklmnopqrstu"},
    };
    for (const auto& oCase : s_aCases)
    {
        SCOPED_TRACE(CVString(oCase.pszLine).ToUtf8());
        EXPECT_EQ(DebugMessageConfiguration::GetProgramNameFromCommandLine(oCase.pszLine),
                  CVString(oCase.pszName));
    }
    // This test program's own line, in the Windows form.
    const CVString sLine = DebugMessageConfiguration::GetProcessCommandLine();
    // Depends on the test program's name containing "qdsupport_tests". The next check covers the
    // whole line, and only the program's path gets its slashes converted, so it holds as long as
    // no argument passed to the test run contains a '/'.
    EXPECT_GE(sLine.Find(u"qdsupport_tests"), 0);
    EXPECT_EQ(sLine.Find(u'/'), -1);
}

TEST_F(DebugMessageConfigurationTest, LevelsAreKeptByTheMainThreadOnly)
{
    DebugMessageConfiguration oConfiguration(u"TestComponent");
    EXPECT_TRUE(oConfiguration.IsMainThread());
    // Recording level 2 on a new object also creates levels 0 and 1 with time 0. Level -1 then
    // means level 2, the deepest.
    oConfiguration.SetLastOperationTimeAndAccountedForTime(1000, 10, 2);
    bool fWarned = true;
    EXPECT_EQ(oConfiguration.GetTimeOfLastOperationAtLevel(fWarned, -1), 1000);
    EXPECT_FALSE(fWarned);
    oConfiguration.SetAlreadyWarnedForTickCountOfLastOperationAtLevel(2);
    EXPECT_EQ(oConfiguration.GetTimeOfLastOperationAtLevel(fWarned, 2), 1000);
    EXPECT_TRUE(fWarned);
    fWarned = false;
    EXPECT_EQ(oConfiguration.GetTimeOfLastOperationAtLevel(fWarned, 3), 0);
    EXPECT_FALSE(fWarned);  // unchanged beyond the recorded levels

    // Both calls come from a thread other than the constructing one and must change nothing: no
    // level 4 appears, so -1 still finds 1000, and level 0 is not marked as warned. The immediate
    // join keeps the two threads from touching the object at once and the captured reference
    // valid.
    std::thread(
        [&]
        {
            EXPECT_FALSE(oConfiguration.IsMainThread());
            oConfiguration.SetLastOperationTimeAndAccountedForTime(5, 5, 4);
            oConfiguration.SetAlreadyWarnedForTickCountOfLastOperationAtLevel(0);
        })
        .join();
    EXPECT_EQ(oConfiguration.GetTimeOfLastOperationAtLevel(fWarned, -1), 1000);
    EXPECT_EQ(oConfiguration.GetTimeOfLastOperationAtLevel(fWarned, 0), 0);
    EXPECT_FALSE(fWarned);

    // Accounted time adds up; deeper levels are dropped when a level is set.
    oConfiguration.SetLastOperationTimeAndAccountedForTime(1100, 5, 2);
    std::int64_t llTime = 0;
    EXPECT_TRUE(oConfiguration.GetMeasuredTimeAtLowerLevels(1, llTime));
    // Level 2 was given 10 and then 5 accounted units, and the second call added to the first: 10
    // + 5 = 15. Seen from level 2 nothing lies deeper, hence false; here -1 does not stand for the
    // deepest level either.
    EXPECT_EQ(llTime, 15);
    EXPECT_FALSE(oConfiguration.GetMeasuredTimeAtLowerLevels(2, llTime));
    EXPECT_FALSE(oConfiguration.GetMeasuredTimeAtLowerLevels(-1, llTime));
    oConfiguration.SetLastOperationTimeAndAccountedForTime(50, 1, 0);
    // Setting level 0 removed levels 1 and 2, so the deepest level is now 0 and its own time of 50
    // is returned.
    EXPECT_EQ(oConfiguration.GetTimeOfLastOperationAtLevel(fWarned, -1), 50);
    EXPECT_FALSE(oConfiguration.GetMeasuredTimeAtLowerLevels(0, llTime));

    // Level 0 stays bound to its registry values as the levels grow.
    oConfiguration.SetLastOperationTimeAndAccountedForTime(77, 0, 0);
    // Each step adds one level below the last. Growing a deque at its end leaves existing elements
    // where they are, while a vector would move them and leave the registry binding of level 0
    // pointing at freed memory.
    for (int iLevel = 1; iLevel < 200; ++iLevel)
        oConfiguration.SetLastOperationTimeAndAccountedForTime(iLevel, 0, iLevel);
    oConfiguration.SaveConfigurationInformation();
    DWORD dwType = 0;
    Bytes vbData;
    ASSERT_EQ(m_oStore.QueryValue(s_pszKey, u"PerfLastOperationTime64", dwType, vbData),
              ERROR_SUCCESS);
    // The value written through the binding is still the 77 set before the growth, lowest byte
    // first. The extra parentheses are needed because the macro would otherwise split the braced
    // list at its commas.
    EXPECT_EQ(vbData, (Bytes{77, 0, 0, 0, 0, 0, 0, 0}));
}

}  // namespace
