// The PDF-reader print warning over a real job of a colour PostScript printer:
// each of the eight conditions failing alone lets the job go without a
// warning; with all of them the dialog decides.
#include "complugins/verticalfeatures/printwarningverticalfeature.h"

#include "complugins/jobdata/virtualizedpdevjobdatamgr.h"
#include "complugins/velkorui/printtimedialogs_testsupport.h"
#include "environment/application.h"
#include "environment/user.h"
#include "platform/gdi/gdi.h"
#include "platform/modules/moduleloader.h"
#include "platform/printsystem/printsystem.h"
#include "platform/registry/registryapi.h"
#include "qdcoredrv/renderer.h"
#include "support/printsystemseed_testsupport.h"
#include "utilities/registry/registrykey.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace
{

using printtimedialogs::testsupport::ObservingPresenter;

constexpr const char16_t* kPsDriver = u"Velkor Print Time PS Driver";
// Has to match the key the check builds from the version set in SetUp: "10.1.4" is cut to "10.1".
const CVString kSettingsPath(u"Software\\Adobe\\Acrobat Reader\\10.1\\Originals");

/// One PostScript printer "Office PS" with a started document.
class ReaderWarningTest : public testing::Test
{
protected:
    // The language module is loaded once for the suite and has to stay loaded while the tests run,
    // because SetUp hands it to the feature.
    static void SetUpTestSuite()
    {
        s_hLanguage = platform::LoadLibrary(u"qdlang.dll");
        ASSERT_NE(s_hLanguage, nullptr) << platform::GetLastLoadErrorText();
    }
    static void TearDownTestSuite() { platform::FreeLibrary(s_hLanguage); }

    void SetUp() override
    {
        // The static keeps one load for all tests, while the renderer is installed again before
        // each of them.
        static HMODULE s_hCoreDriver = platform::LoadLibrary(u"qdcoredrv.dll");
        ASSERT_NE(s_hCoreDriver, nullptr) << platform::GetLastLoadErrorText();
        auto fnInstall = reinterpret_cast<PFN_QdCoreDriverInstallRenderer>(
            platform::GetProcAddress(s_hCoreDriver, kQdCoreDriverInstallRenderer));
        ASSERT_NE(fnInstall, nullptr);
        ASSERT_EQ(fnInstall(kPsDriver, 0), S_OK);
        // Seeding comes before the printer is opened, and the driver name in the text has to equal
        // kPsDriver. The "postscript" entry is there for condition 5.
        ASSERT_NO_FATAL_FAILURE(seedtest::Seed(R"([driver "Velkor Print Time PS Driver"]
"Driver"="qdrender.dll"
"Configuration File"="qdcoredrv.dll"
[port "Local Port" "FILE:"]
[printer "Office PS"]
"Driver"="Velkor Print Time PS Driver"
"Port"="FILE:"
[printerdata "Office PS" "PrinterDriverData"]
"vPDL"="postscript"
)"));
        ASSERT_EQ(platform::OpenPrinter(u"Office PS", &m_hPrinter, nullptr), 0u);
        m_oDevmode.dmSize = sizeof m_oDevmode;
        m_hdc = platform::CreateDCW(nullptr, u"Office PS", nullptr, &m_oDevmode);
        ASSERT_NE(m_hdc, nullptr);
        const platform::DOCINFOW oInfo{sizeof oInfo, u"doc", nullptr, nullptr, 0};
        ASSERT_GT(platform::StartDocW(m_hdc, &oInfo), 0);
        // Written explicitly because a missing item would end the check at condition 2, and no
        // dialog would ever be reached.
        VirtualizedPDevJobDataMgr(m_hdc, m_hPrinter).SetJobDataDword(11, 0);
        m_oFeature.SetPrinter(m_hPrinter);
        m_oFeature.SetDialogModules(printtimedialogs::testsupport::ProgramModule(), s_hLanguage);
        // The check reads the member at each call, so a test changes the colour answer by
        // assigning m_fColor without installing a new function.
        m_oFeature.SetColorProductCheck([this] { return m_fColor; });
        Application::HostContext oContext;
        oContext.sApplication = u"acrord32.exe";
        oContext.sVersion = u"10.1.4";
        Application::SetHostContext(oContext);
        // Also run before the test, so that state left by an earlier run cannot decide the
        // outcome.
        Forget();
    }
    void TearDown() override
    {
        Forget();
        Application::ClearHostContext();
        platform::DeleteDC(m_hdc);
        platform::ClosePrinter(m_hPrinter);
    }
    // Removes both things that can silence the warning: the stored preference and the reader's
    // settings. The whole "Software\Adobe" subtree of the current user goes, not just the one key.
    void Forget()
    {
        User().DeleteUserDataInRegistry(u"AdobeReaderWarning", u"SettingsPreference", true);
        RegistryKey oRoot(HKEY_CURRENT_USER, false);
        oRoot.DeleteKeyAndSubkeys(u"Software\\Adobe");
    }
    // The context is replaced as a whole, so the application name has to be given again with the
    // version.
    void SetVersion(const char16_t* psz)
    {
        Application::HostContext oContext;
        oContext.sApplication = u"acrord32.exe";
        oContext.sVersion = psz;
        Application::SetHostContext(oContext);
    }
    // With false the key is still created, holding a different value, which tests "key present,
    // value missing" rather than "no key". A value written by an earlier call is not removed, so
    // call Forget first when switching from true to false.
    void SetReaderSetting(bool fPrinterSpace)
    {
        RegistryKey oRoot(HKEY_CURRENT_USER, false);
        RegistryKey oKey =
            RegistryKey::CreateRegistryKey(oRoot, kSettingsPath, platform::KEY_ALL_ACCESS, false);
        oKey.SetStringValue(fPrinterSpace ? u"sPrinterSpace" : u"sOtherSetting", u"1");
    }
    // The default of 0 makes "never stored" read the same as "not switched off", as it does in the
    // check itself.
    static long Preference()
    {
        return User().GetUserDataLongFromRegistry(u"AdobeReaderWarning", u"SettingsPreference", 0,
                                                  true);
    }

    static inline HINSTANCE s_hLanguage = nullptr;
    HANDLE m_hPrinter = nullptr;
    DEVMODEW m_oDevmode{};
    HDC m_hdc = nullptr;
    bool m_fColor = true;
    PrintWarningVerticalFeature m_oFeature;
};

// The "fix" case below is "8.1 press" alone, so keeping the job needs the press on 2004 before the
// dialog is confirmed.
const std::string kKeep = "8.2004 press\n8.1 press\n";

}  // namespace

TEST_F(ReaderWarningTest, EachConditionFailingAloneLetsTheJobGoUnwarned)
{
    // The defaults describe a job that meets every condition. Each row lists values up to the one
    // that breaks its condition and leaves the rest at their defaults. Row 4 differs from the
    // expected name only in letter case, and the second row 7 has an accepted major version but
    // just two parts.
    const struct
    {
        const char* pszCase;
        bool fMayPrompt = true;
        DWORD dwContextMark = 0;
        bool fColor = true;
        const char16_t* pszApplication = u"acrord32.exe";
        bool fValidPrinter = true;
        long lPreference = 0;
        const char16_t* pszVersion = u"10.1.4";
        bool fPrinterSpace = false;
    } aCases[] = {
        {"1 prompting not allowed", false},
        {"2 a context the driver made", true, 1},
        {"3 a monochrome printer", true, 0, false},
        {"4 another application", true, 0, true, u"AcroRd32.exe"},
        {"5 no printer handle", true, 0, true, u"acrord32.exe", false},
        {"6 switched off", true, 0, true, u"acrord32.exe", true, 1},
        {"7 version 12", true, 0, true, u"acrord32.exe", true, 0, u"12.0.1"},
        {"7 a version of two parts", true, 0, true, u"acrord32.exe", true, 0, u"10.1"},
        {"8 the reader keeps the printer space", true, 0, true, u"acrord32.exe", true, 0, u"10.1.4",
         true},
    };
    for (const auto& oCase : aCases)
    {
        SCOPED_TRACE(oCase.pszCase);
        Forget();
        // All cases share one device context and one feature object, so each value is written
        // again for every row; otherwise the failure of one row would carry over into the next.
        VirtualizedPDevJobDataMgr(m_hdc, m_hPrinter).SetJobDataDword(11, oCase.dwContextMark);
        m_fColor = oCase.fColor;
        m_oFeature.SetPrinter(oCase.fValidPrinter ? m_hPrinter : nullptr);
        if (oCase.lPreference != 0)
            User().StoreUserDataLongInRegistry(u"AdobeReaderWarning", u"SettingsPreference", false,
                                               oCase.lPreference, true);
        SetVersion(oCase.pszVersion);
        SetReaderSetting(oCase.fPrinterSpace);
        // With this script a dialog that did appear would make the check return false, so both
        // expectations below would catch it.
        ObservingPresenter oPresenter("8.1 press\n");  // "Fix" would stop the job
        EXPECT_TRUE(
            m_oFeature.CheckReaderPrintSettings(m_hdc, oCase.pszApplication, oCase.fMayPrompt));
        EXPECT_EQ(oPresenter.Shown(8, 2000), nullptr);
    }
}

TEST_F(ReaderWarningTest, WithEveryConditionTheDialogDecides)
{
    // Covers both answers with and without "do not show again", plus closing the dialog. Closing
    // stops the job just as "fix" does, yet leaves the preference at 0.
    const struct
    {
        const char* pszCase;
        std::string sScript;
        bool fGoesOn;
        long lPreferenceAfter;
    } aCases[] = {
        {"fix", "8.1 press\n", false, 0},
        {"fix, do not show again", "8.2006 press\n8.1 press\n", false, 1},
        {"keep", kKeep, true, 0},
        {"keep, do not show again", "8.2004 press\n8.2006 press\n8.1 press\n", true, 1},
        {"closed", "8 close\n", false, 0},
    };
    for (const auto& oCase : aCases)
    {
        SCOPED_TRACE(oCase.pszCase);
        // Needed in each round: a preference of 1 stored by the previous case would suppress the
        // dialog of the next one.
        Forget();
        SetReaderSetting(false);
        ObservingPresenter oPresenter(oCase.sScript);
        EXPECT_EQ(m_oFeature.CheckReaderPrintSettings(m_hdc, u"acrord32.exe", true), oCase.fGoesOn);
        EXPECT_NE(oPresenter.Shown(8, 2000), nullptr);
        EXPECT_EQ(Preference(), oCase.lPreferenceAfter);
        // The version is recorded before the dialog runs, so it is the same for every outcome,
        // including the closed dialog.
        EXPECT_EQ(std::u16string(m_oFeature.GetReaderVersion().GetView()), u"10.1");
    }
    // Switched off: the next job is not warned.
    User().StoreUserDataLongInRegistry(u"AdobeReaderWarning", u"SettingsPreference", false, 1,
                                       true);
    // The last case left the preference at 0 and the reader's key without "sPrinterSpace", so the
    // value stored just above is the only thing that keeps the dialog away.
    ObservingPresenter oPresenter("8.1 press\n");
    EXPECT_TRUE(m_oFeature.CheckReaderPrintSettings(m_hdc, u"acrord32.exe", true));
    EXPECT_EQ(oPresenter.Shown(8, 2000), nullptr);
}

// SetUp has deleted the reader's settings and nothing here creates them, so opening the key fails.
// That has to count as "printer space not kept" and lead to the dialog.
TEST_F(ReaderWarningTest, AReaderWithoutItsSettingsKeyIsWarned)
{
    // The third part is needed to pass the version condition; the recorded version then drops it,
    // giving "9.5".
    SetVersion(u"9.5.0");
    ObservingPresenter oPresenter(kKeep);
    EXPECT_TRUE(m_oFeature.CheckReaderPrintSettings(m_hdc, u"acrord32.exe", true));
    EXPECT_NE(oPresenter.Shown(8, 2000), nullptr);
    EXPECT_EQ(std::u16string(m_oFeature.GetReaderVersion().GetView()), u"9.5");
}
