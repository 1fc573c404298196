// Tests of the driver facade: capability bits and their process-wide cache,
// driver information, driver printer data, installation state and the names
// of the package's files.
#include "environment/printdriver.h"

#include "environment/printer.h"
#include "environment/user.h"
#include "platform/printsystem/printsystem.h"
#include "support/printsystemseed_testsupport.h"
#include "utilities/debuggingandexceptions/velkorexception.h"
#include "utilities/utilitiesdll/velkorutilities.h"

#include <gtest/gtest.h>

#include <atomic>
#include <map>
#include <string>

namespace
{

using PD = PrintDriver;

// Two printers share "Drv Plain" on purpose: "Drv A" and "Drv A2" differ in "vColor" only where
// both set a value, which lets the tests tell an answer cached under the driver name from one read
// for the printer itself. "Drv B" lacks "PrinterDriverData" altogether, so its answers come from
// "DsDriver" or from defaults. The order and letter case of the "Dependent Files" entries matter
// to the file tests below.
constexpr const char* kFixture = R"([driver "Drv Plain"]
"Driver"="qdui.dll"
"Data File"="VABCD123.gpd"
"Configuration File"="qdui.dll"
"Dependent Files"="qdengine.dll;QDStepB.dll;setup.ini;first.cfg;QDCOLORMAP.DLL;last.cfg;qdstepa.dll"
[driver "Drv NoDot"]
"Driver"="qdui.dll"
"Data File"="datafile"
"Configuration File"="qdui.dll"
"Dependent Files"="qdengine.dll"
[driver "Drv Unidrv"]
"Driver"="unidrv.dll"
"Data File"="qd.PPD"
"Configuration File"="unidrvui.dll"
[driver "Drv Xps PDF"]
"Driver"="mxdwdrv.dll"
"Data File"="x.gpd"
"Configuration File"="ps5ui.dll"
[driver "Drv Xps Odd"]
"Driver"="mxdwdrv.dll"
"Data File"="x.gpd"
"Configuration File"="other.dll"
[port "Local Port" "DRVTEST:"]
[printer "Drv A"]
"Driver"="Drv Plain"
"Port"="DRVTEST:"
[printer "Drv A2"]
"Driver"="Drv Plain"
"Port"="DRVTEST:"
[printer "Drv B"]
"Driver"="Drv NoDot"
"Port"="DRVTEST:"
[printer "Drv U"]
"Driver"="Drv Unidrv"
"Port"="DRVTEST:"
[printer "Drv X"]
"Driver"="Drv Xps PDF"
"Port"="DRVTEST:"
[printer "Drv Y"]
"Driver"="Drv Xps Odd"
"Port"="DRVTEST:"
[printer "\\srv\Drv Remote"]
"Driver"="Drv Plain"
"Port"="DRVTEST:"
"ServerName"="\\\\srv"
[printerdata "Drv A" "PrinterDriverData"]
"vPDL"="PostScript and PCLXL"
"vColor"="Color"
"vInbox"="no"
"vPrintProc"="YES"
"vResDll"="tms"
"vFlag"=dword:00000001
"vList"=hex(7):61,00,00,00,00,00,62,00,00,00,00,00
[printerdata "Drv A2" "PrinterDriverData"]
"vPDL"="PostScript and PCLXL"
"vColor"="Monochrome"
"vInbox"="no"
[printerdata "Drv B" "DsDriver"]
"printLanguage"=hex(7):76,00,72,00,61,00,73,00,74,00,65,00,72,00,00,00,00,00
)";

// Counts the printer-data reads of each value name while it is installed.
class ReadCounter
{
public:
    // The hook captures `this`, so a counter has to stay where it was built and be destroyed
    // before the test ends. Use one at a time, since the destructor clears the hook without regard
    // to who set it.
    ReadCounter()
    {
        platform::SetPrintSystemFaultHookForTesting(
            [this](const platform::PrintSystemCall& oCall)
            {
                // Counts go by value name alone, so reads of the same value on different printers
                // or under different keys add up in one number.
                if (oCall.eCall == platform::PrintSystemCallEnum::GetPrinterDataEx)
                    ++m_mapReads[std::u16string(oCall.sName)];
                // Success lets the call go on to the real print system, so the code under test
                // still gets its seeded values while it is being counted.
                return static_cast<DWORD>(ERROR_SUCCESS);
            });
    }
    ~ReadCounter() { platform::SetPrintSystemFaultHookForTesting(nullptr); }
    // A name that was never read answers 0, because the map's subscript inserts a zero count; that
    // is also why this cannot be const.
    int Reads(const char16_t* pszName) { return m_mapReads[pszName]; }
    void Clear() { m_mapReads.clear(); }

private:
    std::map<std::u16string, int> m_mapReads;
};

// Handles opened through Open belong to the fixture and are closed in TearDown, so a test must not
// close them itself.
class PrintDriverTest : public testing::Test
{
protected:
    // Each test has a machine root of its own: the print system is seeded for each.
    void SetUp() override { ASSERT_NO_FATAL_FAILURE(seedtest::Seed(kFixture)); }

    // Full access is asked for because some tests write printer data through the handle. A failed
    // open is recorded with EXPECT, as ASSERT cannot be used in a function that returns a value,
    // so the test carries on with a null handle.
    HANDLE Open(const char16_t* pszName)
    {
        HANDLE h = nullptr;
        platform::PRINTER_DEFAULTSW oDefaults{nullptr, nullptr, platform::PRINTER_ALL_ACCESS};
        EXPECT_EQ(platform::OpenPrinter(pszName, &h, &oDefaults), 0u);
        m_vhOpen.push_back(h);
        return h;
    }
    // GoogleTest calls this even after a fatal assertion in the test body, so handles are released
    // on early exits too.
    void TearDown() override
    {
        for (HANDLE h : m_vhOpen)
            platform::ClosePrinter(h);
    }

    std::vector<HANDLE> m_vhOpen;
};

// Copies the characters, so the result stays valid when the argument is a temporary, as it is in
// most of the comparisons below.
std::u16string Text(const CVString& s)
{
    return std::u16string(s.GetView());
}

}  // namespace

TEST_F(PrintDriverTest, BadHandlesThrow)
{
    // The cast gives both list elements the type HANDLE; a bare nullptr beside
    // INVALID_HANDLE_VALUE would leave the list's type impossible to deduce.
    for (HANDLE h : {static_cast<HANDLE>(nullptr), INVALID_HANDLE_VALUE})
    {
        PD oDriver;
        EXPECT_THROW(oDriver.GetDriverCapability(h, PD::s_ullPdlMask), ExceptionPrintDriverFailure);
        EXPECT_THROW(oDriver.GetDriverInfo(h, 3), ExceptionPrintDriverFailure);
        EXPECT_THROW(oDriver.GetDisplayableDriverVersion(h), ExceptionPrintDriverFailure);
        // The same bad handle is no exception here: the name query answers an empty text, and the
        // state query after it answers "not done".
        EXPECT_TRUE(oDriver.GetDriverName(h).IsEmpty());
        EXPECT_EQ(PD::GetInstallationStateFromHandle(h), PD::INSTALLATION_NOT_DONE);
    }
    PD oDriver;
    EXPECT_THROW(oDriver.GetDriverCapability(CVString(u"No Such Printer"), PD::s_ullPdlMask),
                 ExceptionPrintDriverFailure);
    // Unlike the capability query by name just above, the printer-data query by name turns a
    // failed open into an empty text.
    EXPECT_TRUE(PD::GetDeviceFeatureValueString(CVString(u"No Such Printer"), u"vPDL").IsEmpty());
}

TEST_F(PrintDriverTest, CapabilitiesByMaskAndTheFirstMatchingLanguage)
{
    HANDLE hA = Open(u"Drv A");
    PD oDriver;
    // "PostScript and PCLXL": the first test that matches wins.
    EXPECT_EQ(oDriver.GetDriverCapability(hA, PD::s_ullPdlMask), PD::PDL_POSTSCRIPT);
    EXPECT_EQ(oDriver.GetDriverCapability(hA, PD::s_ullColorMask), PD::COLOR_DRIVER);
    EXPECT_EQ(oDriver.GetDriverCapability(hA, PD::s_ullInboxMask), PD::NOT_INBOX_MODE);
    // Bit 32 lies in none of the capability masks, so the answer is 0 and not an exception.
    EXPECT_EQ(PD().GetDriverCapability(hA, 0x100000000ull), 0u);
    EXPECT_EQ(oDriver.GetPrintProcessorInstalledFromHandle(hA), PD::PRINT_PROCESSOR_INSTALLED);
    // The fixture spells the library "QDCOLORMAP.DLL", so this also shows that letter case in the
    // dependent files does not matter. The colour bit is needed as well, which comes from
    // "vColor".
    EXPECT_TRUE(oDriver.IsWcsSupported(hA));

    // The language from the directory's multi-string when "vPDL" is missing.
    HANDLE hB = Open(u"Drv B");
    PD oOther;
    EXPECT_EQ(oOther.GetDriverCapability(hB, PD::s_ullPdlMask), PD::PDL_RASTER);
    // Without "vColor" neither colour bit is set; a missing value is not taken for monochrome. The
    // print processor differs: its missing value gives an explicit "not installed" bit.
    EXPECT_EQ(oOther.GetDriverCapability(hB, PD::s_ullColorMask), 0u);
    EXPECT_EQ(oOther.GetPrintProcessorInstalledFromName(u"Drv B"),
              PD::PRINT_PROCESSOR_NOT_INSTALLED);
    EXPECT_FALSE(oOther.IsWcsSupported(hB));
}

TEST_F(PrintDriverTest, ASecondObjectAnswersFromTheCacheButReadsColourAgain)
{
    HANDLE hA = Open(u"Drv A");
    HANDLE hA2 = Open(u"Drv A2");  // the same driver, other printer data
    {
        // The first object fills the process-wide cache and is gone before counting starts, so
        // whatever the next object answers without a read can only have come from the cache. It
        // also makes the test independent of which tests ran earlier.
        PD oFirst;
        oFirst.GetCapabilities(hA);
    }
    ReadCounter oCounter;
    PD oSecond;
    EXPECT_EQ(oSecond.GetDriverCapability(hA2, PD::s_ullDriverTypeMask), 0u);
    EXPECT_EQ(oSecond.GetDriverCapability(hA2, PD::s_ullPdlMask), PD::PDL_POSTSCRIPT);
    EXPECT_EQ(oSecond.GetDriverCapability(hA2, PD::s_ullInboxMask), PD::NOT_INBOX_MODE);
    EXPECT_EQ(oCounter.Reads(u"vPDL"), 0);
    EXPECT_EQ(oCounter.Reads(u"vInbox"), 0);
    // Colour is never cached: each printer's own answer, read again.
    EXPECT_EQ(oSecond.GetDriverCapability(hA2, PD::s_ullColorMask), PD::MONOCHROME_DRIVER);
    // The number of reads one colour query takes is left open. The test only needs a second query
    // to cost the same again, hence the comparison with twice this count further down.
    const int nColourReads = oCounter.Reads(u"vColor");
    EXPECT_GT(nColourReads, 0);
    // Asks for the other printer after "Drv A2" answered monochrome. Had that answer been stored
    // under the shared driver name, this one would be monochrome too.
    PD oThird;
    EXPECT_EQ(oThird.GetDriverCapability(hA, PD::s_ullColorMask), PD::COLOR_DRIVER);
    EXPECT_EQ(oCounter.Reads(u"vColor"), 2 * nColourReads);
}

TEST_F(PrintDriverTest, DriverTypes)
{
    HANDLE hU = Open(u"Drv U");
    PD oUnidrv;
    EXPECT_EQ(oUnidrv.GetDriverCapability(hU, PD::s_ullDriverTypeMask), PD::DRIVER_TYPE_UNIDRV);

    HANDLE hX = Open(u"Drv X");
    PD oXps;
    EXPECT_EQ(oXps.GetDriverCapability(hX, PD::s_ullDriverTypeMask), PD::DRIVER_TYPE_XPS_PS5UI);
    // Asking for the type also learns bits outside the type mask, so they are looked up among the
    // learnt bits and not in the returned value, which is cut down to the mask.
    EXPECT_EQ(oXps.GetLearntCapabilities() & (PD::PDL_PDF | PD::DRIVER_CORE_VERSION_5253),
              PD::PDL_PDF | PD::DRIVER_CORE_VERSION_5253);

    // The driver file matches the XPS case but the configuration file is neither known UI library,
    // so the query throws. Contrast "Drv Plain" below, whose driver file is not recognised at all
    // and which answers 0.
    HANDLE hY = Open(u"Drv Y");
    PD oOdd;
    EXPECT_THROW(oOdd.GetDriverCapability(hY, PD::s_ullDriverTypeMask),
                 ExceptionPrintDriverFailure);

    // A type of 0 is asked again on every call.
    HANDLE hA = Open(u"Drv A");
    ReadCounter oCounter;
    // One object is asked twice and reads "vBaseDriverCaps" each time: a type of 0 leaves no bit
    // behind, so it cannot be told from a type not yet asked for.
    PD oPlain;
    EXPECT_EQ(oPlain.GetDriverCapability(hA, PD::s_ullDriverTypeMask), 0u);
    EXPECT_EQ(oPlain.GetDriverCapability(hA, PD::s_ullDriverTypeMask), 0u);
    EXPECT_EQ(oCounter.Reads(u"vBaseDriverCaps"), 2);
}

TEST_F(PrintDriverTest, DriverPrinterData)
{
    HANDLE hA = Open(u"Drv A");
    EXPECT_EQ(Text(PD::GetDeviceFeatureValueString(hA, u"vColor")), u"Color");
    EXPECT_TRUE(PD::GetDeviceFeatureValueString(hA, u"vFlag").IsEmpty());  // not a string
    EXPECT_EQ(PD::GetDeviceFeatureValueDWORD(hA, u"vFlag"), 1u);
    EXPECT_EQ(PD::GetDeviceFeatureValueDWORD(hA, u"vColor"), 0u);
    // The sense is inverted: the answer is true when the number is 0. "vFlag" holds 1 and so gives
    // false, while a missing value reads as 0 and gives true.
    EXPECT_FALSE(PD::GetDeviceFeatureValueBOOL(hA, u"vFlag"));
    EXPECT_TRUE(PD::GetDeviceFeatureValueBOOL(hA, u"vMissing"));  // a missing value is true
    const std::vector<CVString> vsList = PD::GetDeviceFeatureValueStrings(hA, u"vList");
    ASSERT_EQ(vsList.size(), 2u);  // the empty string between them is left out
    EXPECT_EQ(Text(vsList[1]), u"b");
    EXPECT_EQ(Text(PD::GetDeviceFeatureValueString(CVString(u"Drv A"), u"vInbox")), u"no");
}

TEST_F(PrintDriverTest, InstallationStates)
{
    // Matching ignores case, as "PHASE1DONE" shows, but "yes" has to be the whole text: "yes, not
    // now" falls back to 1. "Phase2CDone" is never written by SetInstallationState in the table
    // below, yet it reads as completed.
    static const struct
    {
        const char16_t* pszText;
        WORD wState;
    } s_aTexts[] = {
        {u"", 1},
        {u"No", 1},
        {u"Phase1Started", 2},
        {u"PHASE1DONE", 4},
        {u"Phase2ADone", 8},
        {u"Phase2BDone", 16},
        {u"Phase2CDone", 32},
        {u"yes", 32},
        {u"garbage", 1},
        {u"yes, not now", 1},
    };
    for (const auto& oCase : s_aTexts)
    {
        SCOPED_TRACE(CVString(oCase.pszText).ToUtf8());
        EXPECT_EQ(PD::GetInstallationStateFromText(oCase.pszText), oCase.wState);
    }

    HANDLE hA = Open(u"Drv A");
    // Each state is written, checked as stored text, then read back. The value 3 is two state bits
    // combined (1 | 2) and so no member of the enumeration: it is stored as "No" and comes back as
    // 1.
    static const struct
    {
        WORD wState;
        const char16_t* pszWritten;
        WORD wRead;
    } s_aStates[] = {
        {2, u"Phase1Started", 2},
        {4, u"Phase1Done", 4},
        {8, u"Phase2ADone", 8},
        {16, u"Phase2BDone", 16},
        {32, u"yes", 32},
        {3, u"No", 1},
        {1, u"No", 1},
    };
    for (const auto& oCase : s_aStates)
    {
        SCOPED_TRACE(oCase.wState);
        PD::SetInstallationState(hA, oCase.wState);
        EXPECT_EQ(Text(PD::GetDeviceFeatureValueString(hA, u"vInstallCompleted")),
                  oCase.pszWritten);
        EXPECT_EQ(PD::GetInstallationStateFromHandle(hA), oCase.wRead);
    }
}

TEST_F(PrintDriverTest, TheLanguageCabinetFollowsTheLanguageLibrarysLetters)
{
    // The cabinet holds the language library that the text resources load
    // for the same "vResDll" value, so the letters the text resources use
    // choose the same cabinet as the older ones.
    HANDLE hA = Open(u"Drv A");
    const std::u16string sIn = Text(PD().GetDriverPathFromHandle(hA)) + u"\\";
    static const struct
    {
        const char16_t* pszValue;
        const char16_t* pszCabinet;  // null: none
    } s_aCases[] = {
        {u"TMS", u"qdlangc.cab"}, {u"tms", u"qdlangc.cab"}, {u"B", u"qdlangb.cab"},
        {u"D", u"qdlangb.cab"},   {u"Q", u"qdlangd.cab"},   {u"s", u"qdlangd.cab"},
        {u"V", u"qdlang.cab"},    {u"X", u"qdlang.cab"},    {u"Z", nullptr},
        {u"", nullptr},
    };
    for (const auto& oCase : s_aCases)
    {
        SCOPED_TRACE(CVString(oCase.pszValue).ToUtf8());
        const std::u16string sValue(oCase.pszValue);
        // The size is in bytes and includes the terminating null: "TMS" is (3 + 1) * 2 = 8 bytes,
        // and the empty text still takes 2.
        ASSERT_EQ(platform::SetPrinterDataEx(hA, u"PrinterDriverData", u"vResDll", REG_SZ,
                                             reinterpret_cast<const BYTE*>(sValue.c_str()),
                                             static_cast<DWORD>((sValue.size() + 1) * 2)),
                  0u);
        // A new object for each case keeps anything learnt from the previous "vResDll" value out
        // of the answer. A letter without a cabinet has to give an empty text, not the bare
        // folder.
        const CVString sCabinet = PD().GetDriverFiles(hA, PD::FILE_LANGUAGE_CABINET, u"");
        if (oCase.pszCabinet == nullptr)
            EXPECT_TRUE(sCabinet.IsEmpty());
        else
            EXPECT_EQ(Text(sCabinet), sIn + oCase.pszCabinet);
    }
}

TEST_F(PrintDriverTest, TheFilesOfThePackage)
{
    HANDLE hA = Open(u"Drv A");
    PD oDriver;
    const CVString sFolder = oDriver.GetDriverPathFromHandle(hA);
    EXPECT_EQ(Text(sFolder), Text(PD::GetPrinterDriverDirectoryRoot(CVString())));
    EXPECT_EQ(Text(PD::GetVelkorDriverDataFilePathFromHandle(hA)), Text(sFolder + u"\\Velkor"));
    const std::u16string sIn = Text(sFolder) + u"\\";

    // The product id comes from the data file's name, "VABCD123.gpd" giving "ABCD", unless the
    // caller passes a text, which then replaces it ("XYZ"). For the workflow library "QDStepB.dll"
    // comes earlier in the list but is passed over for its capitals, leaving "qdstepa.dll".
    static const struct
    {
        PD::FileType eType;
        const char16_t* pszText;
        std::u16string sExpected;  // relative to the driver folder unless absolute
    } s_aCases[] = {
        {PD::FILE_COMMAND_LANGUAGE_2, u"", u"qdcmdlang.dll"},
        {PD::FILE_UI_PLUGIN, u"", u"qdui.dll"},
        {PD::FILE_FIXED_PAGE, u"", u"qdfixedpage.exe"},
        // The first dependent file that names one, compared case-sensitively.
        {PD::FILE_WORKFLOW, u"", u"qdstepa.dll"},
        {PD::FILE_INI, u"", u"setup.ini"},
        {PD::FILE_CFG, u"", u"last.cfg"},  // the last one
        {PD::FILE_PRODUCT_LIBRARY, u"", u"qd_ABCD.dll"},
        {PD::FILE_PRODUCT_LIBRARY, u"XYZ", u"qd_XYZ.dll"},
        {PD::FILE_PRODUCT_CABINET, u"", u"qdABCD.cab"},
        {PD::FILE_LANGUAGE_CABINET, u"", u"qdlangc.cab"},
        {PD::FILE_DATA, u"", u"VABCD123.gpd"},
        {PD::FILE_CONFIGURATION, u"", u"qdui.dll"},
    };
    for (const auto& oCase : s_aCases)
    {
        SCOPED_TRACE(oCase.eType);
        EXPECT_EQ(Text(oDriver.GetDriverFiles(hA, oCase.eType, oCase.pszText)),
                  sIn + oCase.sExpected);
    }
    // The binary data file keeps the data file's base name and changes its extension, ".gpd" to
    // ".bud", and the whole path comes back in lower case. The "qd.PPD" driver further down shows
    // the other pair, ".ppd" to ".bpd".
    EXPECT_EQ(Text(oDriver.GetDriverFiles(hA, PD::FILE_BINARY_DATA, u"")),
              Text(CVString(std::u16string_view(sIn + u"VABCD123.bud")).MakeLower()));
    const CVString sClassPath = oDriver.GetDriverFiles(hA, PD::FILE_DEVICE_QUERY_CLASS_PATH, u"");
    EXPECT_EQ(Text(sClassPath.Left(2)), u".;");
    // Sixteen characters are the separating space plus the 15 letters of the main class name.
    EXPECT_EQ(Text(sClassPath.Right(16)), u" DeviceQueryTool");

    const std::vector<CVString> vsFiles = oDriver.GetDriverDependentFiles(hA);
    // The list keeps the order of the fixture and lower-cases the names, so index 1 is
    // "QDStepB.dll" and index 4 is "QDCOLORMAP.DLL".
    ASSERT_EQ(vsFiles.size(), 7u);
    EXPECT_EQ(Text(vsFiles[1]), u"qdstepb.dll");
    EXPECT_EQ(Text(vsFiles[4]), u"qdcolormap.dll");

    // A data file without a dot gives an empty product id; no workflow library.
    HANDLE hB = Open(u"Drv B");
    PD oNoDot;
    EXPECT_EQ(Text(oNoDot.GetDriverFiles(hB, PD::FILE_PRODUCT_LIBRARY, u"")), sIn + u"qd_.dll");
    EXPECT_TRUE(oNoDot.GetDriverFiles(hB, PD::FILE_WORKFLOW, u"").IsEmpty());
    EXPECT_TRUE(oNoDot.GetDriverFiles(hB, PD::FILE_LANGUAGE_CABINET, u"").IsEmpty());
    HANDLE hU = Open(u"Drv U");
    EXPECT_EQ(Text(oNoDot.GetDriverFiles(hU, PD::FILE_BINARY_DATA, u"").Right(6)), u"qd.bpd");

    CVString sName;
    // Starts with non-zero parts so that the clearing done by the failing call below can be seen;
    // the seeded package has no cabinet whose time could be read.
    FILETIME ftTime{7, 7};
    EXPECT_FALSE(oDriver.GetProductDataCabFileNameAndFileTime(hA, sName, nullptr));
    EXPECT_FALSE(oDriver.GetProductDataCabFileNameAndFileTime(hA, sName, &ftTime));
    EXPECT_EQ(ftTime.dwHighDateTime, 0u);  // cleared
    EXPECT_THROW(oDriver.BackupDriverStore(hA), ExceptionPrintDriverFailure);
    EXPECT_THROW(oDriver.RestoreDriverStore(CVString(u"Drv A")), ExceptionPrintDriverFailure);
}

TEST_F(PrintDriverTest, DriverInformationAndEnumeration)
{
    HANDLE hA = Open(u"Drv A");
    PD oDriver;
    EXPECT_EQ(Text(oDriver.GetDriverName(hA)), u"Drv Plain");
    // Fetching the name replaces the object's held record with a level-1 one, so a pointer from an
    // earlier GetDriverInfo must not be used after such a call.
    EXPECT_EQ(oDriver.GetDriverInfoLevel(), 1u);
    ASSERT_NE(oDriver.GetDriverInfo(hA, 6), nullptr);
    EXPECT_EQ(oDriver.GetDriverInfoLevel(), 6u);
    // The record's strings are stored in the same buffer behind the structure, so the size is at
    // least that of the structure and usually more.
    EXPECT_GE(oDriver.GetDriverInfoSize(), sizeof(platform::DRIVER_INFO_6W));
    // A failing query also drops the level-6 record held until now, which is why the pointer is
    // null afterwards.
    EXPECT_THROW(oDriver.GetDriverInfo(hA, 5), ExceptionPrintDriverFailure);
    EXPECT_EQ(oDriver.GetDriverInfoPtr(), nullptr);

    ByteBuffer oBuffer;
    DWORD dwCount = 0;
    EXPECT_FALSE(PD::EnumeratePrinterDrivers(2, oBuffer, nullptr, nullptr));
    ASSERT_TRUE(PD::EnumeratePrinterDrivers(2, oBuffer, &dwCount, nullptr));
    // The fixture seeds five drivers; a lower bound leaves room for others the print system may
    // list.
    EXPECT_GE(dwCount, 5u);
    // The count and buffer still hold the results of the successful call, so this checks that a
    // failure resets both.
    EXPECT_FALSE(PD::EnumeratePrinterDrivers(9, oBuffer, &dwCount, nullptr));
    EXPECT_EQ(dwCount, 0u);
    EXPECT_TRUE(oBuffer.empty());

    EXPECT_EQ(Text(PD::GetDisplayableDriverVersion()), u"5.433.8.0N 2015.06.10");
    // A text library without version information: the language stays unknown.
    EXPECT_EQ(oDriver.GetDriverLanguage(hA), 0u);
    EXPECT_EQ(Text(oDriver.GetDriverLanguageString(hA)), u"Unknown");
    EXPECT_EQ(oDriver.GetLearntCapabilities() & PD::LANGUAGE_KNOWN, 0u);
    EXPECT_EQ(Text(PD::GetEnglishLanguageName(0x0407)), u"German");
    // The low ten bits of a language identifier are the primary language: 0x0C0A & 0x3FF is 0x0A,
    // Spanish. The name returned leaves out the regional part held in the upper bits.
    EXPECT_EQ(Text(PD::GetEnglishLanguageName(0x0C0A)), u"Spanish");
    EXPECT_EQ(Text(PD::GetEnglishLanguageName(0)), u"Unknown");
    EXPECT_FALSE(PD::AddPrintDriver(u"Model", u"C:\\inf", u"x.inf"));
}

TEST_F(PrintDriverTest, ARemoteConnectionKeepsItsStateInTheMachineHive)
{
    HANDLE hRemote = Open(u"\\\\srv\\Drv Remote");
    // A fatal check, since everything below relies on the printer being taken for a remote
    // connection; for a local printer the state would go to printer data instead.
    ASSERT_TRUE(Printer(hRemote).IsRemotePrinterConnection(hRemote));
    PD::SetInstallationState(hRemote, PD::INSTALLATION_PHASE2A_DONE);
    // The connection's name contains backslashes, which separate levels in a registry path, so it
    // has to be converted before it can serve as a single key name.
    const CVString sKey =
        VelkorUtilities::ConvertPrinterNameToRegistryKey(u"\\\\srv\\Drv Remote", hRemote);
    const User oUser(CVString(u"PrinterDriver"));
    EXPECT_EQ(Text(oUser.GetDataStringFromHklmRegistry(sKey, u"vInstallCompleted", u"", true)),
              u"Phase2ADone");
    // Printer data of the connection is not written, and its state is read
    // from the product cabinet, which was never unpacked.
    EXPECT_TRUE(PD::GetDeviceFeatureValueString(hRemote, u"vInstallCompleted").IsEmpty());
    EXPECT_EQ(PD::GetInstallationStateFromHandle(hRemote), PD::INSTALLATION_NOT_DONE);
}
