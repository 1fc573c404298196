// Language libraries per thread: loading the built language library from
// language folders below the machine root, sharing by path, the language
// chosen from the folder, the fall-backs, and the code tables.
#include "utilities/utilitiesdll/textresourceloader.h"

#include "environment/devicesettingsmanager.h"
#include "environment/printer.h"
#include "platform/modules/moduleloader.h"
#include "platform/paths/windowspath.h"
#include "platform/printsystem/printsystem.h"
#include "platform/windows/uilanguage.h"
#include "support/printsystemseed_testsupport.h"
#include "utilities/attributebytes/attributebytesfeatureid.h"
#include "utilities/attributebytes/attributebytesindexedlist.h"
#include "utilities/attributebytes/attributebytesoptionvalue.h"
#include "utilities/attributebytes/attributebytesvalueid.h"
#include "utilities/utilitiesdll/resourceloader.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <thread>

namespace
{

// The built English library, as the build folder holds it.
std::filesystem::path BuiltLanguageLibrary()
{
    // QD_TEST_BINARY_DIR, when set, wins over the platform's library folder; an unset variable
    // comes back as null, which is why it is tested before a path is built from it.
    const char* pszBinary = std::getenv("QD_TEST_BINARY_DIR");
    const std::filesystem::path oFolder = pszBinary != nullptr
                                              ? std::filesystem::path(pszBinary) / "lib"
                                              : platform::GetLibraryFolder();
    return oFolder / "libqdlang.so";
}

// Copies the built library to the Windows-form file `sPath`.
void InstallLibraryAs(const std::u16string& sPath)
{
    std::filesystem::path oReal;
    // A fatal assertion needs a function returning void and leaves only that function: when the
    // mapping fails, nothing is copied, but the calling test still runs on and meets the missing
    // file itself.
    ASSERT_EQ(platform::MapWindowsPath(sPath, oReal), ERROR_SUCCESS);
    std::filesystem::create_directories(oReal.parent_path());
    // The parent folders must exist before this copy, as copy_file does not create them. A missing
    // source throws, so a test run without the built library ends in an exception instead of
    // silently testing nothing.
    std::filesystem::copy_file(
        BuiltLanguageLibrary(), oReal,
        std::filesystem::copy_options::skip_existing);  // a loaded copy is never rewritten
}

// Makes a language folder without a library in it, the case that a listing has to leave out.
void MakeFolder(const std::u16string& sPath)
{
    std::filesystem::path oReal;
    ASSERT_EQ(platform::MapWindowsPath(sPath, oReal), ERROR_SUCCESS);
    std::filesystem::create_directories(oReal);
}

// Runs `fnBody` on a thread of its own: the loader's state is per thread.
void OnFreshThread(const std::function<void()>& fnBody)
{
    // The join keeps the caller's locals alive while the body uses them by reference, and makes
    // values the body stored there readable afterwards. An ASSERT inside the body ends only the
    // body, not the test that called it.
    std::thread(fnBody).join();
}

// Tests that list or fall back between folders each use a sub-folder of their own below this one,
// because a further language folder beside theirs would change the expected counts and order. The
// ResourceLoader tests share "loader", where they only read.
const std::u16string s_sFolder = u"C:\\ProgramData\\Velkor\\LanguageTest";

}  // namespace

// One loader object holds at most one library. The sequence matters: the refused second load is
// checked against the handle of the first, and only then is the library unloaded.
TEST(ResourceLoaderTest, LoadsOnceAndReadsWholeTexts)
{
    const std::u16string sPath = s_sFolder + u"\\loader\\qdlang.dll";
    InstallLibraryAs(sPath);
    ResourceLoader oLoader;
    ASSERT_TRUE(oLoader.LoadDll(CVString(sPath)));
    const HINSTANCE hFirst = oLoader.GetInstance();
    // A second load is refused and keeps the first library.
    EXPECT_FALSE(oLoader.LoadDll(CVString(u"C:\\nowhere\\qdlang.dll")));
    EXPECT_EQ(oLoader.GetInstance(), hFirst);
    EXPECT_EQ(oLoader.LoadStringW(962).ToUtf8(), "Printer Driver");
    EXPECT_GT(oLoader.LoadStringW(4700).GetLength(), 255);  // read whole, not in pieces
    // Id 1 has no text in the library; the answer is an empty string, not an error, and the buffer
    // form below treats it the same way.
    EXPECT_TRUE(oLoader.LoadStringW(1).IsEmpty());
    oLoader.Unload();
    EXPECT_EQ(oLoader.GetInstance(), nullptr);
    // This loader holds nothing, so here the refusal comes from the missing file. The refusal
    // further up came while a library was already held, and that one alone would not show how a
    // bad path is answered.
    EXPECT_FALSE(ResourceLoader().LoadDll(CVString(u"C:\\nowhere\\qdlang.dll")));
}

TEST(ResourceLoaderTest, CopiesIntoBuffersByTheRulesOfABoundedCopy)
{
    const std::u16string sPath = s_sFolder + u"\\loader\\qdlang.dll";
    InstallLibraryAs(sPath);
    ResourceLoader oLoader;
    ASSERT_TRUE(oLoader.LoadDll(CVString(sPath)));
    static const struct
    {
        unsigned uiId;
        // The size counts bytes, and a character takes two. 10 bytes hold 5 characters, so 4 of
        // the text and the terminator: "Prin". 28 bytes hold 13 and the terminator, one short of
        // the 14 in "Printer Driver"; 30 bytes are the exact fit.
        unsigned long ulBytes;
        HRESULT hrExpected;
        // A null expectation means that the buffer must be left untouched, which differs from the
        // empty text, where a terminator has to be written.
        const char16_t* pszExpected;
    } s_aCases[] = {
        {962, 0, E_INVALIDARG, nullptr},
        {962, 1, E_INVALIDARG, nullptr},  // no room for one character
        {962, 2, kHresultInsufficientBuffer, u""},
        {962, 10, kHresultInsufficientBuffer, u"Prin"},
        {962, 30, S_OK, u"Printer Driver"},  // 14 characters and the terminator
        {962, 28, kHresultInsufficientBuffer, u"Printer Drive"},
        {1, 2, S_OK, u""},  // a missing text is the empty one, which fits
    };
    for (const auto& oCase : s_aCases)
    {
        SCOPED_TRACE(testing::Message() << oCase.uiId << " in " << oCase.ulBytes << " bytes");
        WCHAR aszBuffer[32];
        // No element is zero beforehand, so the conversion to a string below finds its end only
        // through a terminator the loader wrote. The 32 characters are 64 bytes, more than the
        // largest size in the table.
        std::fill(std::begin(aszBuffer), std::end(aszBuffer), u'#');
        EXPECT_EQ(oLoader.LoadStringW(oCase.uiId, aszBuffer, oCase.ulBytes), oCase.hrExpected);
        if (oCase.pszExpected != nullptr)
            EXPECT_EQ(std::u16string(aszBuffer), oCase.pszExpected);
        else
            EXPECT_EQ(aszBuffer[0], u'#');
    }
}

TEST(ResourceLoaderTest, BorrowedHandlesAreNeverFreedAndCopiesHoldTheirOwnReference)
{
    const std::u16string sPath = s_sFolder + u"\\loader\\qdlang.dll";
    InstallLibraryAs(sPath);
    // Held by pointer so that the owner can be destroyed in the middle of the test, while a copy
    // of it lives on.
    auto poOwner = std::make_unique<ResourceLoader>();
    ASSERT_TRUE(poOwner->LoadDll(CVString(sPath)));
    const HINSTANCE hModule = poOwner->GetInstance();
    {
        // Built from a bare handle, this loader does not own the module. It ends with the block,
        // and the owner must still be usable for the copy made next; freeing the handle here would
        // take the library away from both.
        const ResourceLoader oBorrowed(hModule);
        EXPECT_EQ(oBorrowed.LoadStringW(962).ToUtf8(), "Printer Driver");
    }
    const ResourceLoader oCopy(*poOwner);
    poOwner.reset();  // the copy's reference keeps the library
    EXPECT_EQ(oCopy.LoadStringW(962).ToUtf8(), "Printer Driver");
}

TEST(ResourceLoaderTest, CustomResourcesByIntegerName)
{
    const std::u16string sPath = s_sFolder + u"\\loader\\qdlang.dll";
    InstallLibraryAs(sPath);
    ResourceLoader oLoader;
    ASSERT_TRUE(oLoader.LoadDll(CVString(sPath)));
    // Windows lets a resource type be a small integer carried in a pointer. The value is never an
    // address, so it must only be passed on and not read as a string.
    const auto* pszManifestType = reinterpret_cast<const WCHAR*>(std::uintptr_t{24});
    ByteBuffer oBytes;
    ASSERT_EQ(oLoader.LoadCustomResource(2, pszManifestType, oBytes, false), S_OK);
    EXPECT_EQ(std::string(oBytes.begin(), oBytes.begin() + 5), "<?xml");
    // Only the low 16 bits name the resource.
    ByteBuffer oSame;
    EXPECT_EQ(oLoader.LoadCustomResource(0x10002, pszManifestType, oSame, false), S_OK);
    EXPECT_EQ(oSame, oBytes);
    // Filled with four bytes, without the literal's terminator, to show that a failed call does
    // not clear or resize the caller's buffer. The loader without a library is then given the same
    // buffer.
    ByteBuffer oUnchanged(reinterpret_cast<const BYTE*>("keep"), 4);
    EXPECT_EQ(oLoader.LoadCustomResource(3, pszManifestType, oUnchanged, false), E_FAIL);
    EXPECT_EQ(oUnchanged.size(), 4u);
    EXPECT_EQ(ResourceLoader().LoadCustomResource(2, pszManifestType, oUnchanged, false), E_FAIL);
}

TEST(TextResourceLoaderTest, UserInterfaceLanguageCodes)
{
    static const struct
    {
        // The low 10 bits are the language, the upper 6 the regional variant. All four Chinese
        // rows have language 4, so only the variant can separate "zh-chs" from "zh-cht"; 0x0416
        // and 0x0816 are variants 1 and 2 of Portuguese, and both give "pt-br".
        WORD wLanguage;
        const char* pszCode;
    } s_aCases[] =
        {
            {0x1004, "zh-chs"},  // Chinese (Singapore)
            {0x0804, "zh-chs"},  // Chinese (PRC)
            {0x0C04, "zh-cht"},  // Chinese (Hong Kong)
            {0x0404, "zh-cht"},  // Chinese (Taiwan)
            {0x0407, "de"},     {0x0C0A, "es"}, {0x0416, "pt-br"}, {0x0816, "pt-br"},
            {0x040D, "he"},     {0x0401, "ar"}, {0x0422, "uk"},    {0x0409, "en-us"},
            {0x0436, "en-us"},  // Afrikaans has no library of its own
            {0x0415, "pl"},     {0x041F, "tr"},
        };
    for (const auto& oCase : s_aCases)
    {
        SCOPED_TRACE(oCase.wLanguage);
        platform::SetUserDefaultUILanguageForTesting(oCase.wLanguage);
        EXPECT_EQ(TextResourceLoader::GetCurrentUserUILanguage().ToUtf8(), oCase.pszCode);
    }
    // The chosen language is also seen by threads started later, so it outlives a single check.
    // Each test that sets it passes 0 at its end, to keep its last value out of the tests that
    // follow.
    platform::SetUserDefaultUILanguageForTesting(0);
}

TEST(TextResourceLoaderTest, AThreadTakesTheLanguageOfTheLibraryFolder)
{
    // Every installed file is a copy of the same English library, whatever its folder is called.
    // That is why this thread reports the language "fr" and still reads the text "Printer Driver":
    // the language comes from the path, not from the file's content.
    const std::u16string sPath = s_sFolder + u"\\thread\\fr\\qdlang.dll";
    InstallLibraryAs(sPath);
    OnFreshThread(
        [&]
        {
            // These two checks have to come before the first Initialize, as they describe a thread
            // that has not yet been given a library.
            EXPECT_TRUE(TextResourceLoader::GetCurrentLanguage().IsEmpty());
            EXPECT_EQ(TextResourceLoader::GetInstance(), nullptr);
            ASSERT_TRUE(TextResourceLoader::Initialize(CVString(sPath), false));
            EXPECT_EQ(TextResourceLoader::GetCurrentLanguage().ToUtf8(), "fr");
            EXPECT_EQ(TextResourceLoader::LoadStringW(962).ToUtf8(), "Printer Driver");
            // The id is cut to 32 bits.
            EXPECT_EQ(TextResourceLoader::LoadStringW(0x1'0000'03C2ull).ToUtf8(), "Printer Driver");
            // The conversion skips the leading blank, reads 962 and stops at the next character
            // that is no digit, so the trailing " x" is ignored and not an error.
            EXPECT_EQ(
                TextResourceLoader::LoadStringFromResourceIdString(CVString(u" 962 x")).ToUtf8(),
                "Printer Driver");
            EXPECT_FALSE(TextResourceLoader::IsRightToLeftLanguage());
            // Without reload a thread keeps its library whatever path it names.
            EXPECT_TRUE(
                TextResourceLoader::Initialize(CVString(u"C:\\nowhere\\x\\qdlang.dll"), false));
            EXPECT_EQ(TextResourceLoader::GetCurrentLanguage().ToUtf8(), "fr");
            // A reload that fails leaves the thread without library, not with the old one.
            EXPECT_FALSE(
                TextResourceLoader::Initialize(CVString(u"C:\\nowhere\\x\\qdlang.dll"), true));
            EXPECT_EQ(TextResourceLoader::GetInstance(), nullptr);
            EXPECT_TRUE(TextResourceLoader::LoadStringW(962).IsEmpty());
        });
}

TEST(TextResourceLoaderTest, ThreadsWithTheSamePathShareOneLibrary)
{
    const std::u16string sPath = s_sFolder + u"\\shared\\de\\qdlang.dll";
    InstallLibraryAs(sPath);
    // Declared outside the thread bodies so that each handle can be compared after the thread that
    // fetched it has ended.
    HINSTANCE hFirst = nullptr;
    HINSTANCE hSecond = nullptr;
    OnFreshThread(
        [&]
        {
            ASSERT_TRUE(TextResourceLoader::Initialize(CVString(sPath), false));
            hFirst = TextResourceLoader::GetInstance();
        });
    // The first thread has already ended when this one starts. An equal handle therefore shows
    // that the library is kept for the process by its path, and not borrowed from a thread that is
    // still running.
    OnFreshThread(
        [&]
        {
            ASSERT_TRUE(TextResourceLoader::Initialize(CVString(sPath), false));
            hSecond = TextResourceLoader::GetInstance();
            EXPECT_EQ(TextResourceLoader::GetCurrentLanguage().ToUtf8(), "de");
        });
    // Checked apart from the equality, because two failed loads would leave two null handles,
    // which are equal as well.
    EXPECT_NE(hFirst, nullptr);
    EXPECT_EQ(hFirst, hSecond);
    // The library stays loaded after both threads have ended.
    EXPECT_FALSE(platform::GetModuleFileName(hFirst).empty());
}

TEST(TextResourceLoaderTest, APathOfFewerThanThreePartsGivesNoLanguage)
{
    // This path has only two parts, "C:" and the file name, so no folder is left to name a
    // language. The load itself still succeeds, and the link word, which is looked up by language,
    // is empty too.
    InstallLibraryAs(u"C:\\qdlang.dll");
    OnFreshThread(
        [&]
        {
            ASSERT_TRUE(TextResourceLoader::Initialize(CVString(u"C:\\qdlang.dll"), false));
            EXPECT_NE(TextResourceLoader::GetInstance(), nullptr);
            EXPECT_TRUE(TextResourceLoader::GetCurrentLanguage().IsEmpty());
            EXPECT_TRUE(TextResourceLoader::GetHyperlinkLanguageCodes().IsEmpty());
        });
}

TEST(TextResourceLoaderTest, RightToLeftLanguagesInAnyCase)
{
    // The folder name becomes the thread's language, so the upper-case and mixed spellings here
    // reach the right-to-left test through the path. A comparison with regard to case would accept
    // only the last one.
    for (const char16_t* pszFolder : {u"AR", u"He", u"ar"})
    {
        const std::u16string sPath = s_sFolder + u"\\rtl\\" + pszFolder + u"\\qdlang.dll";
        InstallLibraryAs(sPath);
        OnFreshThread(
            [&]
            {
                ASSERT_TRUE(TextResourceLoader::Initialize(CVString(sPath), false));
                EXPECT_TRUE(TextResourceLoader::IsRightToLeftLanguage());
            });
    }
}

TEST(TextResourceLoaderTest, AStartFolderFallsBackToEnglishThenToTheFirstFolder)
{
    // Neither start folder has a "de", so the first two threads below must both take the
    // fall-back; with an installed user language it would never be reached.
    platform::SetUserDefaultUILanguageForTesting(0x0407);  // German: no folder "de"
    const std::u16string sWithEnglish = s_sFolder + u"\\start1";
    InstallLibraryAs(sWithEnglish + u"\\fr\\qdlang.dll");
    InstallLibraryAs(sWithEnglish + u"\\en-us\\qdlang.dll");
    const std::u16string sWithoutEnglish = s_sFolder + u"\\start2";
    // "it" is installed before "fr", yet "fr" is expected below: the fall-back follows the order
    // of the folder listing, not the order in which the folders were made.
    InstallLibraryAs(sWithoutEnglish + u"\\it\\qdlang.dll");
    InstallLibraryAs(sWithoutEnglish + u"\\fr\\qdlang.dll");
    OnFreshThread(
        [&]
        {
            ASSERT_TRUE(TextResourceLoader::InitializeFromDesignatedStartingPath(
                CVString(sWithEnglish), CVString(u"qdlang.dll"), false));
            EXPECT_EQ(TextResourceLoader::GetCurrentLanguage().ToUtf8(), "en-us");
        });
    OnFreshThread(
        [&]
        {
            ASSERT_TRUE(TextResourceLoader::InitializeFromDesignatedStartingPath(
                CVString(sWithoutEnglish), CVString(u"qdlang.dll"), false));
            EXPECT_EQ(TextResourceLoader::GetCurrentLanguage().ToUtf8(), "fr");  // listing order
        });
    platform::SetUserDefaultUILanguageForTesting(0x040C);  // French: its own folder
    OnFreshThread(
        [&]
        {
            // The same start folder gave "en-us" to the German user above. With French it gives
            // "fr", which shows that the user's language is tried before the preference for
            // English applies.
            ASSERT_TRUE(TextResourceLoader::InitializeFromDesignatedStartingPath(
                CVString(sWithEnglish), CVString(u"qdlang.dll"), false));
            EXPECT_EQ(TextResourceLoader::GetCurrentLanguage().ToUtf8(), "fr");
        });
    // A file name that climbs out of the language folders loads nothing.
    InstallLibraryAs(sWithEnglish + u"\\outside.dll");
    OnFreshThread(
        [&]
        {
            // The file does exist: joined to a language folder, "..\outside.dll" would lead to the
            // copy just installed in the start folder. The refusal therefore comes from the form
            // of the name and not from a missing file.
            EXPECT_FALSE(TextResourceLoader::InitializeFromDesignatedStartingPath(
                CVString(sWithEnglish), CVString(u"..\\outside.dll"), false));
            EXPECT_EQ(TextResourceLoader::GetInstance(), nullptr);
        });
    platform::SetUserDefaultUILanguageForTesting(0);
}

TEST(TextResourceLoaderTest, InstalledLanguagesAreFoldersThatHoldTheLibrary)
{
    const std::u16string sFolder = s_sFolder + u"\\installed";
    InstallLibraryAs(sFolder + u"\\pl\\qdlang.dll");
    InstallLibraryAs(sFolder + u"\\cs\\qdlang.dll");
    MakeFolder(sFolder + u"\\ru");  // no library
    // The entry already present shows that the call appends and does not clear: it stays at index
    // 0, and the languages found start at index 1.
    std::vector<CVString> vsLanguages{CVString(u"kept")};
    TextResourceLoader::DetermineInstalledLanguageList(CVString(sFolder), CVString(u"qdlang.dll"),
                                                       vsLanguages);
    // Fatal on purpose, as the lines below index the vector and would read past its end if it were
    // shorter.
    ASSERT_EQ(vsLanguages.size(), 3u);
    EXPECT_EQ(vsLanguages[1].ToUtf8(), "cs");
    EXPECT_EQ(vsLanguages[2].ToUtf8(), "pl");
    // A file name that climbs out of the language folders is not looked for.
    std::vector<CVString> vsNone;
    // From the folder "cs" this name would lead to the library that really lies in "pl", so a
    // plain existence test would succeed. The empty list proves that the name itself is turned
    // down.
    TextResourceLoader::DetermineInstalledLanguageList(CVString(sFolder),
                                                       CVString(u"..\\pl\\qdlang.dll"), vsNone);
    EXPECT_TRUE(vsNone.empty());
}

TEST(TextResourceLoaderTest, AWorkerSharesTheFirstThreadsLibrary)
{
    const std::u16string sPath = s_sFolder + u"\\worker\\nl\\qdlang.dll";
    InstallLibraryAs(sPath);
    OnFreshThread(
        [&]
        {
            // This thread waits in the join of the inner one and so keeps its library for the
            // whole of the inner body. That guarantees at least one thread to share from,
            // whichever other threads exist.
            ASSERT_TRUE(TextResourceLoader::Initialize(CVString(sPath), false));
            OnFreshThread(
                []
                {
                    // The result is true even when no thread has a library, so it proves little
                    // alone; the module and the language checked below show that something was
                    // really shared.
                    EXPECT_TRUE(TextResourceLoader::InitializeByUsingFirstAvailableThreadData());
                    // Some thread's library (the lowest id among those that have one).
                    EXPECT_NE(TextResourceLoader::GetInstance(), nullptr);
                    EXPECT_FALSE(TextResourceLoader::GetCurrentLanguage().IsEmpty());
                });
        });
}

TEST(TextResourceLoaderTest, WithoutALibraryEverythingIsEmpty)
{
    OnFreshThread(
        []
        {
            EXPECT_TRUE(TextResourceLoader::LoadStringW(962).IsEmpty());
            // The buffer starts with text so that the terminator written on failure can be seen.
            // The size passed is in bytes, 8 for these four characters, and a null buffer must
            // give the same result without being written to.
            WCHAR aszBuffer[4] = {u'x', u'y', 0, 0};
            EXPECT_EQ(TextResourceLoader::LoadStringW(962, aszBuffer, sizeof aszBuffer), E_FAIL);
            EXPECT_EQ(aszBuffer[0], 0);
            EXPECT_EQ(TextResourceLoader::LoadStringW(962, nullptr, 0), E_FAIL);
            EXPECT_EQ(TextResourceLoader::GetInstance(), nullptr);
            EXPECT_TRUE(TextResourceLoader::GetCurrentLanguage().IsEmpty());
            EXPECT_FALSE(TextResourceLoader::IsRightToLeftLanguage());
            EXPECT_TRUE(TextResourceLoader::GetHyperlinkLanguageCodes().IsEmpty());
        });
}

TEST(TextResourceLoaderTest, LanguageCodeTables)
{
    const auto& oRegistration = TextResourceLoader::GetRegistrationLanguageAbbreviations();
    EXPECT_EQ(oRegistration.size(), 27u);
    // Looking up with at() throws for an absent key, so a code dropped from a table fails the test
    // and is not quietly inserted with an empty value.
    EXPECT_EQ(oRegistration.at(CVString(u"ja")).ToUtf8(), "JP");
    EXPECT_EQ(oRegistration.at(CVString(u"zh-cht")).ToUtf8(), "CH");
    const auto& o128 = TextResourceLoader::GetLanguage128Codes();
    EXPECT_EQ(o128.at(CVString(u"ar")).ToUtf8(), "arabic");  // lower-case, unlike the others
    EXPECT_EQ(o128.at(CVString(u"de")).ToUtf8(), "Deutsch");
    EXPECT_EQ(TextResourceLoader::GetHyperlinkLangCodes().at(CVString(u"zh-chs")).ToUtf8(),
              "simple-chinese");

    const std::u16string sPath = s_sFolder + u"\\tables\\es\\qdlang.dll";
    InstallLibraryAs(sPath);
    OnFreshThread(
        [&]
        {
            ASSERT_TRUE(TextResourceLoader::Initialize(CVString(sPath), false));
            EXPECT_EQ(TextResourceLoader::GetHyperlinkLanguageCodes().ToUtf8(), "spanish");
            // The two answers have different sources. "spanish" follows from the folder name "es",
            // while "French" is a text read from the library, which is the English copy here as
            // well.
            EXPECT_EQ(TextResourceLoader::GetTranslatedStringForLanguage(CVString(u"fr")).ToUtf8(),
                      "French");
            // Codes are compared exactly here, so "EN-US" is as unknown as "xx", unlike in the
            // right-to-left test, which accepts either case.
            EXPECT_TRUE(
                TextResourceLoader::GetTranslatedStringForLanguage(CVString(u"EN-US")).IsEmpty());
            EXPECT_TRUE(
                TextResourceLoader::GetTranslatedStringForLanguage(CVString(u"xx")).IsEmpty());
        });
}

namespace
{

/// A printer whose printer data names its language library.
class PrinterLanguageTest : public ::testing::Test
{
protected:
    void Seed(const char* pszResource)
    {
        std::string sSeed =
            "[driver \"Velkor Universal\"]\n\"Driver\"=\"qdui.dll\"\n"
            "[port \"Local Port\" \"FILE:\"]\n"
            "[printer \"Office\"]\n\"Driver\"=\"Velkor Universal\"\n\"Port\"=\"FILE:\"\n";
        // Null leaves the printer data out altogether, whereas an empty string writes the value
        // with no content. The two are different states of a printer, and the product line test
        // covers both.
        if (pszResource != nullptr)
            sSeed += std::string("[printerdata \"Office\" \"PrinterDriverData\"]\n\"vResDll\"=\"") +
                     pszResource + "\"\n";
        // Assertions inside the seeding helper end only that helper. This wrapper stops here too,
        // so no printer is opened on a half-written seed.
        ASSERT_NO_FATAL_FAILURE(seedtest::Seed(sSeed));
        ASSERT_EQ(platform::OpenPrinter(u"Office", &m_hPrinter, nullptr), ERROR_SUCCESS);
    }
    void TearDown() override
    {
        // The handle is still null when a test stopped before the printer was opened, and then
        // there is nothing to close.
        if (m_hPrinter != nullptr)
            platform::ClosePrinter(m_hPrinter);
    }

    HANDLE m_hPrinter = nullptr;
};

}  // namespace

TEST_F(PrinterLanguageTest, TheProductLineNamesTheLibrary)
{
    static const struct
    {
        const char* pszResource;  ///< nullptr: no value
        const char* pszLibrary;
    } s_aCases[] = {
        {"TMS", "qdlangc.dll"},
        {"B", "qdlangb.dll"},
        {"Q", "qdlangd.dll"},
        {"V", "qdlang.dll"},
        {"tms", ""},  // compared exactly
        {"X", ""},
        {"", ""},
        {nullptr, ""},
    };
    for (const auto& oCase : s_aCases)
    {
        SCOPED_TRACE(oCase.pszResource == nullptr ? "(none)" : oCase.pszResource);
        // Closes the previous row's printer before Seed overwrites the handle, which would
        // otherwise be lost. On the first row the handle is null and nothing happens; the last
        // row's handle is closed by the framework's own call.
        TearDown();
        Seed(oCase.pszResource);
        EXPECT_EQ(TextResourceLoader::GetCompanySpecificLanguageDllFileName(m_hPrinter).ToUtf8(),
                  oCase.pszLibrary);
    }
}

TEST_F(PrinterLanguageTest, APrinterThreadLoadsItsLanguageOrTheFallBack)
{
    Seed("V");
    // The folder depends on the driver's data folder, so it is asked for and not spelled out. Its
    // ending is checked before any library is installed there, to keep files from landing in the
    // wrong place.
    const CVString sFolder = TextResourceLoader::GetLanguageDataFolder(m_hPrinter);
    ASSERT_NE(sFolder.Find(u"\\Language Data\\V5.0"), -1);
    InstallLibraryAs((sFolder + u"\\fr\\qdlang.dll").GetString());
    InstallLibraryAs((sFolder + u"\\en-us\\qdlang.dll").GetString());
    std::vector<CVString> vsInstalled;
    // This form takes the file name from the printer data: "V" stands for qdlang.dll, so the
    // copies above are found only because they bear that name.
    TextResourceLoader::DetermineInstalledLanguageList(m_hPrinter, vsInstalled);
    ASSERT_EQ(vsInstalled.size(), 2u);
    EXPECT_EQ(vsInstalled[0].ToUtf8(), "en-us");
    EXPECT_EQ(vsInstalled[1].ToUtf8(), "fr");

    platform::SetUserDefaultUILanguageForTesting(0x040C);  // French: its folder
    OnFreshThread(
        [&]
        {
            ASSERT_TRUE(TextResourceLoader::Initialize(m_hPrinter, false));
            EXPECT_EQ(TextResourceLoader::GetCurrentLanguage().ToUtf8(), "fr");
            // With a library, the printer is not read at all.
            EXPECT_TRUE(TextResourceLoader::Initialize(INVALID_HANDLE_VALUE, false));
        });
    platform::SetUserDefaultUILanguageForTesting(0x0407);  // German: no folder, "en-us" first
    OnFreshThread(
        [&]
        {
            // Only the end of the path is compared, as its beginning depends on where the driver
            // data folder lies. No "de" folder was installed, so this path can only come from the
            // fall-back.
            EXPECT_TRUE(TextResourceLoader::GenerateTextDllFilePath(m_hPrinter)
                            .GetView()
                            .ends_with(u"\\en-us\\qdlang.dll"));
            ASSERT_TRUE(TextResourceLoader::Initialize(m_hPrinter, false));
            EXPECT_EQ(TextResourceLoader::GetCurrentLanguage().ToUtf8(), "en-us");
        });
    platform::SetUserDefaultUILanguageForTesting(0);
}

TEST_F(PrinterLanguageTest, TheDeviceSettingWinsOverTheUserInterfaceLanguage)
{
    Seed("V");
    const CVString sFolder = TextResourceLoader::GetLanguageDataFolder(m_hPrinter);
    // Both languages are installed, so neither result could be a fall-back: "fr" below can only
    // come from the device setting, and "de" would mean that the user's language had won.
    InstallLibraryAs((sFolder + u"\\fr\\qdlang.dll").GetString());
    InstallLibraryAs((sFolder + u"\\de\\qdlang.dll").GetString());
    {
        // The block ends the writing printer object and its settings before the loader reads them.
        // The value 9870 stands for "fr", as the table of the last test shows, and it must be
        // saved before Initialize, which reads the setting through another handle.
        Printer oPrinter(u"Office", true);  // with the right to write printer data
        DeviceSettingsManager oSettings(oPrinter);
        oSettings.GetAttributeBytesIndexedListRef().SetAttributeBytes(
            AttributeBytesFeatureId(860), AttributeBytesOptionValue(AttributeBytesValueId(9870)));
        ASSERT_TRUE(oSettings.SaveUpdatedAttributeBytesIndexedList());
    }
    platform::SetUserDefaultUILanguageForTesting(0x0407);  // German
    OnFreshThread(
        [&]
        {
            ASSERT_TRUE(TextResourceLoader::Initialize(m_hPrinter, false));
            EXPECT_EQ(TextResourceLoader::GetCurrentLanguage().ToUtf8(), "fr");
        });
    platform::SetUserDefaultUILanguageForTesting(0);
}

TEST_F(PrinterLanguageTest, AnUnknownProductLineLoadsNothing)
{
    Seed("X");
    OnFreshThread(
        [&]
        {
            // "X" belongs to no product line, so the library's file name is empty and no path can
            // be formed; the thread must then stay without a module.
            EXPECT_FALSE(TextResourceLoader::Initialize(m_hPrinter, false));
            EXPECT_EQ(TextResourceLoader::GetInstance(), nullptr);
        });
}

TEST(TextResourceLoaderTest, TheDeviceSettingChoosesTheLanguageFolder)
{
    // Set before the table runs, because 5001 and 9860 stand for the user's own language and give
    // "de" only through this line.
    platform::SetUserDefaultUILanguageForTesting(0x0407);
    static const struct
    {
        // The rows take the edges of the ranges: 9861 and 9886 are the first and last of the block
        // of languages, 9887 gives a folder name that is no language code, 9888 lies just beyond,
        // and 11045 is a single value far from the block. Values outside give an empty name, not
        // the user's language.
        std::int32_t iValue;
        const char* pszFolder;
    } s_aCases[] = {
        {5001, "de"}, {9860, "de"},     {9861, "bg"},  {9867, "en-us"},
        {9870, "fr"}, {9886, "zh-cht"}, {11045, "ar"}, {9887, "vdrv-language-resource-ids"},
        {9888, ""},   {0, ""},
    };
    for (const auto& oCase : s_aCases)
    {
        SCOPED_TRACE(oCase.iValue);
        EXPECT_EQ(TextResourceLoader::GetLanguageOfDeviceSetting(oCase.iValue).ToUtf8(),
                  oCase.pszFolder);
    }
    platform::SetUserDefaultUILanguageForTesting(0);
}
