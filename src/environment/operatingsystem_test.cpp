// Tests of the operating-system facade: version and locale rules, sessions,
// modules, and the folder operations with their edge cases, among them a tree
// that holds links pointing out of it.
#include "environment/operatingsystem.h"

#include "platform/core/text.h"
#include "platform/identity/identity.h"
#include "platform/modules/moduleloader.h"
#include "platform/paths/machineroot.h"
#include "platform/paths/windowspath.h"
#include "platform/windows/messagewindow.h"
#include "utilities/debuggingandexceptions/velkorexception.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace
{

using OS = OperatingSystem;

// Copies the characters into an owning string, so a comparison with a literal is by content and
// the result outlives a temporary CVString passed in.
std::u16string Text(const CVString& s)
{
    return std::u16string(s.GetView());
}

// Gives the host path behind a Windows path, so that a test can check with std::filesystem what
// the facade did. A failed mapping is recorded with EXPECT because the ASSERT macros only work in
// functions that return void; the caller goes on with whatever path was left.
std::filesystem::path Real(const CVString& sPath)
{
    std::filesystem::path oPath;
    EXPECT_EQ(platform::MapWindowsPath(sPath.GetView(), oPath), ERROR_SUCCESS);
    return oPath;
}

// Creates missing parent folders first, since ofstream does not. An existing file is truncated, so
// repeated calls always leave one byte; the file size test relies on that.
void Touch(const std::filesystem::path& oPath)
{
    std::filesystem::create_directories(oPath.parent_path());
    std::ofstream(oPath) << "x";
}

// Pairs a folder inside the machine root with a real folder beside that root. The two files
// outside act as sentinels: a folder operation that follows a link out of the tree would remove
// them or leave something next to them.
class FolderTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // The outside folder is a sibling of the root and carries its name: a root /tmp/abc gives
        // /tmp/os-outside-abc. Roots that share a parent therefore do not share an outside folder.
        m_oOutside = platform::GetMachineRoot().parent_path() /
                     ("os-outside-" + platform::GetMachineRoot().filename().string());
        Touch(m_oOutside / "keep.txt");
        Touch(m_oOutside / "sub" / "keep2.txt");
    }
    void TearDown() override
    {
        // The error_code overloads do not throw on a file system error, so a failure on the first
        // tree does not skip the second. remove_all deletes links as links, so links left in the
        // base folder do no harm here.
        std::error_code oError;
        std::filesystem::remove_all(m_oOutside, oError);
        std::filesystem::remove_all(Real(m_sBase), oError);
    }

    // SetUp does not create this folder. A test gets it through Touch, create_directories or the
    // operation under test.
    const CVString m_sBase = u"C:\\ProgramData\\FolderTest";
    std::filesystem::path m_oOutside;
};

}  // namespace

TEST(OperatingSystemTest, EnglishPaperSizesByCountry)
{
    // Near neighbours pin the rule down: 55 is English but 60 is not, and 503 is but 499 and 600
    // are not.
    static const struct
    {
        int iCode;
        bool fEnglish;
    } s_aCases[] = {{1, true},   {2, true},   {52, true},   {55, true},  {503, true}, {0, true},
                    {49, false}, {60, false}, {600, false}, {44, false}, {499, false}};
    for (const auto& oCase : s_aCases)
    {
        SCOPED_TRACE(oCase.iCode);
        EXPECT_EQ(OS::IsEnglishPaperSizeCountry(oCase.iCode), oCase.fEnglish);
    }
    // No locale of the user's own, or one that is not installed, counts as
    // country 1. (Installed locales are read by the environment's tool tests,
    // against locales that localedef builds.)
    const char* pszAll = std::getenv("LC_ALL");
    // Copied because a later setenv may invalidate the buffer that getenv returned. From here on
    // pszAll is only compared with null.
    const std::string sSaved = pszAll == nullptr ? "" : pszAll;
    for (const char* pszLocale : {"C", "POSIX", "xx_NOWHERE.UTF-8"})
    {
        SCOPED_TRACE(pszLocale);
        setenv("LC_ALL", pszLocale, 1);
        EXPECT_EQ(OS::GetUserCountryCode(), 1);
        // Each check uses a new temporary object, so no answer cached under the previous locale
        // can leak into this round.
        EXPECT_TRUE(OS().UseEnglishPaperSizes());
        EXPECT_FALSE(OS().IsMetricCountry());
    }
    // The answers are cached per object.
    OS::OverrideUserCountryCode(49);
    OS oGerman;
    // These first queries run while the override of 49 is in force, and they fill the cache of
    // oGerman.
    EXPECT_FALSE(oGerman.UseEnglishPaperSizes());
    EXPECT_TRUE(oGerman.IsMetricCountry());
    // Passing -1 lifts the override. LC_ALL still names the locale that is not installed, so a new
    // object sees country 1 again, while oGerman keeps the answer it gave under 49.
    OS::OverrideUserCountryCode(-1);
    EXPECT_FALSE(oGerman.UseEnglishPaperSizes());
    EXPECT_TRUE(OS().UseEnglishPaperSizes());
    // An unset variable and an empty one are different states, so the original null decides which
    // of the two is restored.
    if (pszAll == nullptr)
        unsetenv("LC_ALL");
    else
        setenv("LC_ALL", sSaved.c_str(), 1);
}

// ComputeOsType works on the numbers it is given, so the table can cover systems other than the
// one reported as current. The checks after the loop depend on that current system.
TEST(OperatingSystemTest, OsTypesAndTheirNames)
{
    // Version 5.2 shows why all four inputs matter: a 32 bit server is Server 2003, a 64 bit
    // workstation is XP64, and a 32 bit workstation is Other. Versions above 6.3 give Newer, and
    // 4.0, below the known range, gives Other.
    static const struct
    {
        DWORD dwMajor, dwMinor;
        BYTE bProduct;
        bool f64;
        OS::OperatingSystemType eType;
        const char16_t* pszName;
    } s_aCases[] = {
        {5, 0, OS::VER_NT_WORKSTATION, false, OS::OS_WIN2000, u"Win2000"},
        {5, 1, OS::VER_NT_WORKSTATION, true, OS::OS_WINXP64, u"WinXP64"},
        {5, 2, OS::VER_NT_SERVER, false, OS::OS_WINSERVER2003_32, u"WinServer2003_32"},
        {5, 2, OS::VER_NT_WORKSTATION, true, OS::OS_WINXP64, u"WinXP64"},
        {5, 2, OS::VER_NT_WORKSTATION, false, OS::OS_OTHER, u"Other"},
        {6, 0, OS::VER_NT_DOMAIN_CONTROLLER, true, OS::OS_WINSERVER2008_64, u"WinServer2008_64"},
        {6, 1, OS::VER_NT_SERVER, true, OS::OS_WIN7_64, u"Win7_64"},  // Server 2008 R2
        {6, 3, OS::VER_NT_WORKSTATION, false, OS::OS_WIN8_32, u"Win8_32"},
        {6, 2, OS::VER_NT_SERVER, true, OS::OS_WINSERVER2012_64, u"WinServer2012_64"},
        {6, 4, OS::VER_NT_WORKSTATION, true, OS::OS_NEWER, u"Newer"},
        {10, 0, OS::VER_NT_WORKSTATION, true, OS::OS_NEWER, u"Newer"},
        {4, 0, OS::VER_NT_WORKSTATION, false, OS::OS_OTHER, u"Other"},
    };
    for (const auto& oCase : s_aCases)
    {
        SCOPED_TRACE(CVString(oCase.pszName).ToUtf8());
        const OS::OperatingSystemType eType =
            OS::ComputeOsType(oCase.dwMajor, oCase.dwMinor, oCase.bProduct, oCase.f64);
        EXPECT_EQ(eType, oCase.eType);
        EXPECT_EQ(Text(OS::GetOSEnumAsString(eType)), oCase.pszName);
    }
    EXPECT_EQ(OS::GetCurrentOS(), OS::OS_NEWER);
    // OS_UNKNOWN gets the name of the current system, whereas a value without a name of its own,
    // such as 1, becomes Other.
    EXPECT_EQ(Text(OS::GetOSEnumAsString(OS::OS_UNKNOWN)), u"Newer");
    EXPECT_EQ(Text(OS::GetOSEnumAsString(static_cast<OS::OperatingSystemType>(1))), u"Other");
    // The flag decides how the list is read: true makes it the supported systems, false the
    // excluded ones. OS_UNKNOWN asks about the current system, Newer, which is listed, so the
    // answer flips with the flag. Vista32 is absent from an exclusion list and is therefore
    // supported.
    EXPECT_TRUE(OS::IsOSSupported(u"Win7_64,Newer", true, OS::OS_UNKNOWN));
    EXPECT_FALSE(OS::IsOSSupported(u"Win7_64,Newer", false, OS::OS_UNKNOWN));
    EXPECT_TRUE(OS::IsOSSupported(u"Win7_64", false, OS::OS_VISTA32));
    EXPECT_EQ(Text(OS::GetDisplayableOsVersion()), u"Windows 10.0, build 19045 (64 bit)");
    // The first query is a lower bound, which version 10.0 meets; the second asks for one
    // particular system, so a later version does not satisfy it.
    EXPECT_TRUE(OS::IsOsVersionXPSP3OrLater());
    EXPECT_FALSE(OS::IsOsVersionXP64BitSP2());
}

TEST(OperatingSystemTest, SessionQueriesAnswerMinusOneWhenTheyFail)
{
    EXPECT_EQ(OS::GetTerminalServicesClientProtocol(), 0);  // the console
    EXPECT_TRUE(OS::IsRdpTerminalServicesConsoleSession());
    EXPECT_EQ(OS::GetTerminalServicesSessionId(), 1);
    // With an empty session table the lookups fail. The checks are non-fatal EXPECTs, so the reset
    // at the end is reached even when one of them fails.
    platform::SetSessions({});
    EXPECT_EQ(OS::GetTerminalServicesClientProtocol(), -1);
    EXPECT_EQ(OS::GetTerminalServicesSessionId(), -1);
    // The failure value -1 differs from the console's 0, yet it must not be taken for a remote
    // session.
    EXPECT_FALSE(OS::IsTerminalServicesOrCitrixSession());
    platform::SessionInfo oRdp;
    // Id 1 is the one reported for this process above, so the replacement entry describes its own
    // session.
    oRdp.dwSessionId = 1;
    oRdp.dwState = platform::WTS_ACTIVE;
    oRdp.wClientProtocol = 2;
    platform::SetSessions({oRdp});
    EXPECT_TRUE(OS::IsRdpTerminalServicesSession());
    // The session table is shared by the whole process; without the reset, later tests would see
    // the RDP session.
    platform::ResetSessions();
}

// An OS object holds at most one module at a time. With the flag false, LoadModule replaces the
// held module and reports failure as null; with true it throws.
TEST(OperatingSystemTest, ModulesAndTheirUseCount)
{
    OS oSystem;
    HINSTANCE hFirst = oSystem.LoadModule(u"qddelayprobe.dll", false);
    ASSERT_NE(hFirst, nullptr) << platform::GetLastLoadErrorText();
    HINSTANCE hSecond = oSystem.LoadModule(u"qddelayprobe.dll", false);
    ASSERT_NE(hSecond, nullptr);
    // The second load released the first use. The loader may hand the freed
    // handle's address out again for the second use: only a handle that
    // differs from the live one can be freed to show that it was released.
    if (hFirst != hSecond)
    {
        EXPECT_FALSE(platform::FreeLibrary(hFirst));
    }
    EXPECT_EQ(oSystem.GetModuleUseCount(), 1);  // one module loaded, once

    EXPECT_EQ(oSystem.GetCurrentModule(), hSecond);  // a second use is open
    // The same name loaded a moment ago, so the exception comes from the module still being held.
    // After ReleaseModule the identical call succeeds.
    EXPECT_THROW(oSystem.LoadModule(u"qddelayprobe.dll", true), ExceptionOperatingSystemFailure);
    oSystem.ReleaseModule();
    EXPECT_NO_THROW(oSystem.LoadModule(u"qddelayprobe.dll", true));
    EXPECT_THROW(oSystem.LoadModule(u"nosuchmodule.dll", true), ExceptionOperatingSystemFailure);
    EXPECT_EQ(oSystem.LoadModule(u"nosuchmodule.dll", false), nullptr);

    // Modules without version information.
    std::uint64_t uiVersion = 7;
    EXPECT_FALSE(oSystem.GetFileVersion(u"C:\\Windows\\System32\\none.dll", uiVersion));
    // The variable starts at 7 to show that a failed query writes 0 and does not leave the old
    // value behind.
    EXPECT_EQ(uiVersion, 0u);
    // The absence of version data is reported in three ways: false with a zeroed result, a
    // placeholder text, and an exception for the language.
    EXPECT_EQ(Text(oSystem.GetDisplayableFileVersion(u"C:\\none.dll")), u"??.??.??.??");
    EXPECT_THROW(oSystem.GetFileLanguage(u"C:\\none.dll"), ExceptionOperatingSystemFailure);
}

TEST(OperatingSystemTest, PathsAndTemporaryNames)
{
    CVString s = u"C:\\a";
    OS::MakeSurePathEndsWithBackslash(s);
    EXPECT_EQ(Text(s), u"C:\\a\\");
    // A second call must change nothing, so callers may apply it to a path that already ends with
    // a backslash.
    OS::MakeSurePathEndsWithBackslash(s);
    EXPECT_EQ(Text(s), u"C:\\a\\");
    CVString sEmpty;
    // An empty path stays empty. Adding a backslash would turn it into the root of the current
    // drive.
    OS::MakeSurePathEndsWithBackslash(sEmpty);
    EXPECT_TRUE(sEmpty.IsEmpty());

    const CVString sName = OS::GetTempFileNameW(u"C:\\t\\", u"OB", 0);
    EXPECT_EQ(sName.Left(6).GetView(), u"C:\\t\\O");
    // The length is 49: 5 for the folder, 2 for the prefix and 4 for the extension, which leaves
    // 38 characters for the part that differs from call to call.
    EXPECT_EQ(sName.GetLength(), 5 + 2 + 38 + 4);
    EXPECT_EQ(Text(sName.Right(4)), u".tmp");
    EXPECT_NE(Text(sName), Text(OS::GetTempFileNameW(u"C:\\t\\", u"OB", 0)));
    EXPECT_EQ(Text(OS::GetTempPathW().Right(1)), u"\\");
    EXPECT_FALSE(OS::GetComputerNameW().IsEmpty());
}

TEST_F(FolderTest, CreateDirectoryMakesEveryLevel)
{
    // The trailing backslash must not count as a further, empty level.
    EXPECT_TRUE(OS::CreateDirectoryW(m_sBase + u"\\one\\two\\three\\"));
    EXPECT_TRUE(std::filesystem::is_directory(Real(m_sBase + u"\\one\\two\\three")));
    EXPECT_TRUE(OS::CreateDirectoryW(m_sBase + u"\\one"));  // exists: fine
    // A regular file now occupies one level of the path, so nothing can be created below it.
    Touch(Real(m_sBase + u"\\file"));
    EXPECT_FALSE(OS::CreateDirectoryW(m_sBase + u"\\file\\below"));
    EXPECT_FALSE(OS::CreateDirectoryW(u""));
}

TEST_F(FolderTest, DeleteDirectoryRecursivelyEdges)
{
    // A result of 0 means refused. A drive root, with or without its backslash, and an empty path
    // are turned down before anything is deleted, which the Windows folder confirms.
    EXPECT_EQ(OS::DeleteDirectoryRecursively(u"C:\\", true), 0);
    EXPECT_EQ(OS::DeleteDirectoryRecursively(u"C:", true), 0);
    EXPECT_EQ(OS::DeleteDirectoryRecursively(u"", true), 0);
    EXPECT_TRUE(std::filesystem::exists(Real(u"C:\\Windows")));

    Touch(Real(m_sBase + u"\\top.txt"));
    Touch(Real(m_sBase + u"\\sub\\inner.txt"));
    // Without recursion only the files directly in the folder go; subfolders and the folder itself
    // stay, and the result is still 1.
    EXPECT_EQ(OS::DeleteDirectoryRecursively(m_sBase + u"\\", false), 1);
    EXPECT_FALSE(std::filesystem::exists(Real(m_sBase + u"\\top.txt")));
    EXPECT_TRUE(std::filesystem::exists(Real(m_sBase + u"\\sub\\inner.txt")));
    EXPECT_EQ(OS::DeleteDirectoryRecursively(m_sBase, true), 1);
    EXPECT_FALSE(std::filesystem::exists(Real(m_sBase)));
    // A folder that is already gone counts as done (1), not as refused (0).
    EXPECT_EQ(OS::DeleteDirectoryRecursively(m_sBase, true), 1);  // cannot be listed
}

TEST_F(FolderTest, RemoversNeverFollowLinksOutOfTheTree)
{
    // The tree holds a folder link below its top level and a file link at the top, so a remover
    // meets both kinds while walking. A third link, outside the tree, serves as a starting folder.
    const CVString sTree = m_sBase + u"\\tree";
    Touch(Real(sTree + u"\\a.txt"));
    Touch(Real(sTree + u"\\nested\\b.txt"));
    std::filesystem::create_directory_symlink(m_oOutside, Real(sTree + u"\\nested\\out"));
    std::filesystem::create_symlink(m_oOutside / "keep.txt", Real(sTree + u"\\file-out"));
    std::filesystem::create_directory_symlink(m_oOutside, Real(m_sBase + u"\\linked-root"));

    // A folder that is itself a link out of the machine root is refused.
    EXPECT_EQ(OS::DeleteDirectoryRecursively(m_sBase + u"\\linked-root", true), 0);
    EXPECT_FALSE(OS::DeleteDirectory(m_sBase + u"\\linked-root", u"*.*"));
    EXPECT_FALSE(OS::DeleteDirUsingSelfDeletingDll(m_sBase + u"\\linked-root"));
    // Here the last component is an ordinary folder and the link sits in the middle of the path,
    // so checking only the last component would not be enough.
    EXPECT_EQ(OS::DeleteDirectoryRecursively(m_sBase + u"\\linked-root\\sub", true), 0);

    // The lambdas capture nothing and so convert to plain function pointers, which brings three
    // different signatures and result types down to one bool.
    static const struct
    {
        const char* pszName;
        bool (*pfnRemove)(const CVString&);
    } s_aRemovers[] = {
        {"recursively",
         [](const CVString& s) { return OS::DeleteDirectoryRecursively(s, true) == 1; }},
        {"by pattern", [](const CVString& s) { return OS::DeleteDirectory(s, u"*.*"); }},
        {"as the shell", [](const CVString& s) { return OS::DeleteDirectoryUsingShell(s); }},
    };
    for (const auto& oRemover : s_aRemovers)
    {
        SCOPED_TRACE(oRemover.pszName);
        // Each remover takes the whole tree away, so every round builds it again.
        Touch(Real(sTree + u"\\a.txt"));
        Touch(Real(sTree + u"\\nested\\b.txt"));
        // In the first round the links from above still exist and creating them fails; the
        // error_code overloads let that pass without an exception.
        std::error_code oError;
        std::filesystem::create_directory_symlink(m_oOutside, Real(sTree + u"\\nested\\out"),
                                                  oError);
        std::filesystem::create_symlink(m_oOutside / "keep.txt", Real(sTree + u"\\file-out"),
                                        oError);
        EXPECT_TRUE(oRemover.pfnRemove(sTree));
        // symlink_status looks at the entry itself. A plain exists(path) follows links and would
        // report a dangling link as gone.
        EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status(Real(sTree))));
        // Both links lead to keep.txt, directly or through its folder, while keep2.txt is reached
        // only by descending through the folder link.
        EXPECT_TRUE(std::filesystem::exists(m_oOutside / "keep.txt"));
        EXPECT_TRUE(std::filesystem::exists(m_oOutside / "sub" / "keep2.txt"));
    }
}

TEST_F(FolderTest, NoFolderOperationReachesOutThroughALink)
{
    // The base folder must exist before a link can be created in it.
    std::filesystem::create_directories(Real(m_sBase));
    std::filesystem::create_directory_symlink(m_oOutside, Real(m_sBase + u"\\out"));
    Touch(Real(m_sBase + u"\\src\\a.txt"));
    // In these calls the link is a middle component or the destination, so the work would take
    // place outside the root. Each must return false.
    EXPECT_FALSE(OS::DeleteDirectoryUsingShell(m_sBase + u"\\out\\keep.txt"));
    EXPECT_FALSE(OS::DeleteDirectoryUsingShell(m_sBase + u"\\out\\sub"));
    EXPECT_FALSE(OS::CreateDirectoryW(m_sBase + u"\\out\\made"));
    EXPECT_FALSE(OS::CopyDirectoryUsingShell(m_sBase + u"\\src", m_sBase + u"\\out\\copy"));
    EXPECT_FALSE(OS::CopyFileOrDirectoryUsingShell(m_sBase + u"\\src\\a.txt", m_sBase + u"\\out"));
    EXPECT_TRUE(std::filesystem::exists(m_oOutside / "keep.txt"));
    EXPECT_TRUE(std::filesystem::exists(m_oOutside / "sub" / "keep2.txt"));
    // The three names are where the refused calls would have written: the new folder, the copied
    // tree and the single file. Checking the disk catches a call that returns false after doing
    // part of the work.
    EXPECT_FALSE(std::filesystem::exists(m_oOutside / "made"));
    EXPECT_FALSE(std::filesystem::exists(m_oOutside / "copy"));
    EXPECT_FALSE(std::filesystem::exists(m_oOutside / "a.txt"));
    // The link itself goes, as a link.
    EXPECT_TRUE(OS::DeleteDirectoryUsingShell(m_sBase + u"\\out"));
    EXPECT_TRUE(std::filesystem::exists(m_oOutside / "keep.txt"));

    // Links inside what is copied are left behind: neither the link nor what
    // it leads to reaches the copy, and a link given as the source copies
    // nothing.
    std::filesystem::create_directory_symlink(m_oOutside, Real(m_sBase + u"\\src\\dir-out"));
    std::filesystem::create_symlink(m_oOutside / "keep.txt", Real(m_sBase + u"\\src\\file-out"));
    // Skipped links do not make the copy fail; the result is still true.
    EXPECT_TRUE(OS::CopyDirectoryUsingShell(m_sBase + u"\\src", m_sBase + u"\\copy"));
    EXPECT_TRUE(std::filesystem::exists(Real(m_sBase + u"\\copy\\a.txt")));
    // symlink_status is needed here because a copied link must be noticed even if its target were
    // missing.
    for (const char16_t* psz : {u"\\copy\\dir-out", u"\\copy\\file-out"})
        EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status(Real(m_sBase + psz))))
            << platform::Utf16ToUtf8(psz);
    EXPECT_FALSE(
        OS::CopyFileOrDirectoryUsingShell(m_sBase + u"\\src\\file-out", m_sBase + u"\\copy"));
}

TEST_F(FolderTest, DeleteDirectoryByPatternAndCopies)
{
    // The relative names for the current and the parent folder are refused whatever the pattern.
    EXPECT_FALSE(OS::DeleteDirectory(u".", u"*.*"));
    EXPECT_FALSE(OS::DeleteDirectory(u"..", u"*.*"));
    Touch(Real(m_sBase + u"\\src\\a.tmp"));
    Touch(Real(m_sBase + u"\\src\\b.txt"));
    Touch(Real(m_sBase + u"\\src\\deep\\c.txt"));
    EXPECT_TRUE(OS::CopyDirectoryUsingShell(m_sBase + u"\\src", m_sBase + u"\\copy"));
    EXPECT_TRUE(std::filesystem::exists(Real(m_sBase + u"\\copy\\deep\\c.txt")));
    // The tree copy above already put b.txt there, so this also shows that an existing file does
    // not stop the copy.
    EXPECT_TRUE(OS::CopyFileOrDirectoryUsingShell(m_sBase + u"\\src\\b.txt", m_sBase + u"\\copy"));
    EXPECT_FALSE(OS::CopyDirectoryUsingShell(m_sBase + u"\\missing", m_sBase + u"\\copy"));

    // Only *.tmp files go; the folder then stays because b.txt is left.
    EXPECT_FALSE(OS::DeleteDirectory(m_sBase + u"\\src", u"*.TMP"));
    // The pattern was given in upper case and the file name is in lower case, so matching ignores
    // case.
    EXPECT_FALSE(std::filesystem::exists(Real(m_sBase + u"\\src\\a.tmp")));
    EXPECT_TRUE(std::filesystem::exists(Real(m_sBase + u"\\src\\b.txt")));
    // This pattern also takes the subfolder deep with its contents; otherwise the folder could not
    // be removed.
    EXPECT_TRUE(OS::DeleteDirectory(m_sBase + u"\\src", u"*.*"));
    EXPECT_FALSE(std::filesystem::exists(Real(m_sBase + u"\\src")));
}

TEST_F(FolderTest, FilesTheirTimesAndAttributes)
{
    const CVString sFile = m_sBase + u"\\f.txt";
    Touch(Real(sFile));
    EXPECT_TRUE(OS::FileExists(sFile));
    EXPECT_FALSE(OS::FileExists(m_sBase + u"\\none"));
    FILETIME ftTime{};
    EXPECT_TRUE(OS::GetFileModifiedTime(sFile, &ftTime));
    // FILETIME counts 100 ns steps from 1601 and its low half wraps about every 429 seconds, so
    // any present-day time has a nonzero high half.
    EXPECT_NE(ftTime.dwHighDateTime, 0u);
    // A null result pointer gives false even though the file exists.
    EXPECT_FALSE(OS::GetFileModifiedTime(sFile, nullptr));
    EXPECT_FALSE(OS::GetFileCreationTime(m_sBase + u"\\none", &ftTime));
    ULARGE_INTEGER uiSize{};
    EXPECT_TRUE(OS::GetFileSize(sFile, &uiSize));
    EXPECT_EQ(uiSize.QuadPart, 1u);
    // The read-only mark makes DeleteFileW fail, so it has to be cleared before the deletion below
    // can succeed.
    EXPECT_TRUE(OS::SetFileReadonlyHidden(sFile, true));
    EXPECT_TRUE(OS::FileIsReadOnly(sFile));
    EXPECT_FALSE(OS::DeleteFileW(sFile));
    EXPECT_TRUE(OS::SetFileReadonlyHidden(sFile, false));
    EXPECT_FALSE(OS::IsFileInUse(sFile));
    EXPECT_TRUE(OS::DeleteFileW(sFile));
    // The answer is drawn from whether the file can be opened, so a missing file also counts as in
    // use. Callers that need to tell the two apart must ask FileExists as well.
    EXPECT_TRUE(OS::IsFileInUse(sFile));  // cannot be opened
}

TEST_F(FolderTest, TheSelfDeletingRemoverTakesTheFolderLater)
{
    const CVString sTree = m_sBase + u"\\later";
    Touch(Real(sTree + u"\\a\\b.txt"));
    std::filesystem::create_directory_symlink(m_oOutside, Real(sTree + u"\\a\\out"));
    // ASSERT ends the test here on failure, since waiting for a removal that was never started
    // would only cost time.
    ASSERT_TRUE(OS::DeleteDirUsingSelfDeletingDll(sTree + u"\\"));
    EXPECT_TRUE(std::filesystem::exists(Real(sTree)));  // the caller still has it
    // The removal runs after the call has returned, so the test polls: at most 100 rounds of 100
    // ms, about 10 seconds, ending early once the folder is gone.
    bool fGone = false;
    for (int i = 0; i < 100 && !fGone; ++i)
    {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        fGone = !std::filesystem::exists(std::filesystem::symlink_status(Real(sTree)));
    }
    EXPECT_TRUE(fGone);
    EXPECT_TRUE(std::filesystem::exists(m_oOutside / "sub" / "keep2.txt"));
    EXPECT_FALSE(OS::DeleteDirUsingSelfDeletingDll(u"C:\\"));
}

TEST_F(FolderTest, TheSelfDeletingRemoverOutlivesItsCaller)
{
    const CVString sTree = m_sBase + u"\\orphaned";
    Touch(Real(sTree + u"\\a\\b.txt"));
    // The folder name is full of characters that mean something to a command shell: a quote, a
    // semicolon, a command substitution and an ampersand. They must be taken literally, or this
    // folder would survive and keep the tree from disappearing.
    Touch(Real(sTree + u"\\it's; $(true) & x\\c.txt"));
    // The caller starts the remover and ends at once.
    const pid_t iCaller = ::fork();
    ASSERT_GE(iCaller, 0);
    // The child reports through its exit code, 0 for success. _exit skips exit handlers and the
    // flushing of inherited stdio buffers, so the copied test program neither cleans up nor prints
    // twice.
    if (iCaller == 0)
        ::_exit(OS::DeleteDirUsingSelfDeletingDll(sTree) ? 0 : 1);
    int iStatus = -1;
    // Once waitpid returns, the caller has ended, so a removal seen after this point cannot be its
    // own work.
    ASSERT_EQ(::waitpid(iCaller, &iStatus, 0), iCaller);
    ASSERT_TRUE(WIFEXITED(iStatus));
    EXPECT_EQ(WEXITSTATUS(iStatus), 0);
    EXPECT_TRUE(std::filesystem::exists(Real(sTree)));
    bool fGone = false;
    for (int i = 0; i < 100 && !fGone; ++i)
    {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        fGone = !std::filesystem::exists(std::filesystem::symlink_status(Real(sTree)));
    }
    EXPECT_TRUE(fGone);
}

TEST(OperatingSystemTest, ForegroundWindows)
{
    // The address of this variable serves as the module handle. It is not null and is unique in
    // the process, and the same pointer must be used to register the class, create the windows and
    // unregister it.
    static int s_iModule = 0;
    WNDCLASSEXW oClass{};
    oClass.cbSize = sizeof oClass;
    oClass.lpfnWndProc = platform::DefWindowProc;
    oClass.hInstance = &s_iModule;
    oClass.lpszClassName = u"ForegroundProbe";
    ASSERT_NE(platform::RegisterClassEx(oClass), 0);
    HWND hFirst = platform::CreateWindowEx(0, u"ForegroundProbe", u"", 0, 0, 0, 1, 1, nullptr,
                                           nullptr, &s_iModule, nullptr);
    HWND hSecond = platform::CreateWindowEx(0, u"ForegroundProbe", u"", 0, 0, 0, 1, 1, nullptr,
                                            nullptr, &s_iModule, nullptr);
    ASSERT_NE(hFirst, nullptr);
    // The second argument selects topmost: 1 sets the extended style bit, 0 leaves it clear. In
    // both cases the window becomes the foreground window.
    EXPECT_TRUE(OS::SetForegroundWindowAcrossProcesses(hFirst, 1));
    EXPECT_EQ(platform::GetForegroundWindow(), hFirst);
    EXPECT_NE(platform::GetWindowLongPtr(hFirst, GWL_EXSTYLE) & platform::WS_EX_TOPMOST, 0);
    EXPECT_TRUE(OS::SetForegroundWindowAcrossProcesses(hSecond, 0));
    EXPECT_EQ(platform::GetForegroundWindow(), hSecond);
    EXPECT_EQ(platform::GetWindowLongPtr(hSecond, GWL_EXSTYLE) & platform::WS_EX_TOPMOST, 0);
    platform::DestroyWindow(hFirst);
    platform::DestroyWindow(hSecond);
    // The handle now names a destroyed window, and the call must report failure for it.
    EXPECT_FALSE(OS::SetForegroundWindowAcrossProcesses(hFirst, 0));
    // This comes after both windows are destroyed, because Win32 does not unregister a class that
    // still has windows.
    platform::UnregisterClass(u"ForegroundProbe", &s_iModule);
}

TEST(OperatingSystemTest, ALowIntegrityThreadHasLowPermissions)
{
    EXPECT_FALSE(OS::IsThreadWithLowPermissions());
    EXPECT_TRUE(OS::IsOkToWriteToHkcu());
    // Starting from the process token and changing only the integrity level ensures that the
    // changed answers come from that level alone.
    platform::TokenInfo oLow = platform::GetProcessTokenInfo();
    oLow.dwIntegrityLevel = platform::SECURITY_MANDATORY_LOW_RID;
    HANDLE hLow = platform::CreateTokenHandle(oLow);
    ASSERT_TRUE(platform::SetThreadToken(hLow));
    EXPECT_TRUE(OS::IsThreadWithLowPermissions());
    EXPECT_FALSE(OS::IsOkToWriteToHkcu());
    // The token belongs to the thread and would affect later tests on it. It is taken off the
    // thread before its handle is closed.
    platform::RevertToSelf();
    platform::CloseTokenHandle(hLow);
    EXPECT_FALSE(OS::IsThreadWithLowPermissions());
}

TEST(OperatingSystemTest, AnOverriddenCountryCodeWinsOverTheLocale)
{
    // The override is static and applies to objects created afterwards. Both 52 and 49 are tried
    // because 52 gives the same paper size answer as the fallback country 1, while 49 gives the
    // opposite one.
    OS::OverrideUserCountryCode(52);
    EXPECT_EQ(OS::GetUserCountryCode(), 52);
    EXPECT_TRUE(OS().UseEnglishPaperSizes());
    OS::OverrideUserCountryCode(49);
    EXPECT_FALSE(OS().UseEnglishPaperSizes());
    EXPECT_TRUE(OS().IsMetricCountry());
    // Lifts the override again; otherwise later tests in this process would still run as country
    // 49.
    OS::OverrideUserCountryCode(-1);
}
