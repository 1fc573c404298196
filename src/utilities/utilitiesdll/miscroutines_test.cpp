// MiscRoutines: version texts, existence tests, folder deletion and copies
// under the overwrite rules (links never followed, the current folder never
// changed), special folders, and the processes the test starts itself
// (copies of /bin/sleep under names of its own) for launching, finding and
// killing; the restart question.
#include "utilities/utilitiesdll/miscroutines.h"

#include "platform/core/text.h"
#include "platform/files/file.h"
#include "platform/files/fileoperations.h"
#include "platform/files/linkoperations.h"
#include "platform/files/pendingfileoperations.h"
#include "platform/gdi/gdi.h"
#include "platform/paths/windowspath.h"
#include "platform/process/process.h"
#include "platform/testing/recordingpresenter.h"
#include "platform/windows/messagewindow.h"
#include "utilities/utilitiesdll/textresourceloader.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace
{

std::filesystem::path Real(const CVString& sPath)
{
    std::filesystem::path oReal;
    EXPECT_EQ(platform::MapWindowsPath(sPath.GetView(), oReal), ERROR_SUCCESS);
    return oReal;
}

void WriteText(const CVString& sPath, const std::string& sText)
{
    platform::File oFile;
    ASSERT_EQ(platform::File::Open(sPath.GetView(), platform::GENERIC_WRITE,
                                   platform::CREATE_ALWAYS, oFile),
              ERROR_SUCCESS);
    DWORD cbWritten = 0;
    ASSERT_EQ(oFile.Write(sText.data(), static_cast<DWORD>(sText.size()), cbWritten),
              ERROR_SUCCESS);
}

std::string ReadText(const CVString& sPath)
{
    platform::File oFile;
    if (platform::File::Open(sPath.GetView(), platform::GENERIC_READ, platform::OPEN_EXISTING,
                             oFile) != ERROR_SUCCESS)
        return "<none>";
    std::string s(4096, '\0');
    DWORD cbRead = 0;
    oFile.Read(s.data(), static_cast<DWORD>(s.size()), cbRead);
    s.resize(cbRead);
    return s;
}

bool Exists(const CVString& sPath)
{
    DWORD dwAttributes = 0;
    return platform::GetFileAttributes(sPath.GetView(), dwAttributes) == ERROR_SUCCESS;
}

// Moves a file's last-write time `iHours` into the past.
void Age(const CVString& sPath, int iHours)
{
    std::filesystem::last_write_time(
        Real(sPath), std::filesystem::file_time_type::clock::now() - std::chrono::hours(iHours));
}

// ---- versions -------------------------------------------------------------------

TEST(MiscRoutinesTest, VersionTextsBecomeFourSixteenBitFields)
{
    static const struct
    {
        const char16_t* pszText;
        bool fOk;
        std::uint64_t uiVersion;
    } s_aCases[] = {
        {u"5.1", true, (5ull << 48) | (1ull << 32)},
        {u"1.2.3.4", true, 0x0001000200030004ull},
        {u"7", true, 7ull << 48},
        {u"1..2", true, (1ull << 48) | (2ull << 16)},   // an empty part reads as 0
        {u" 2. 3", true, (2ull << 48) | (3ull << 32)},  // leading white space skipped
        {u"3x.2y", true, (3ull << 48) | (2ull << 32)},  // digits up to the first other
        {u"abc", true, 0},
        {u"1.65537", true, (1ull << 48) + (65537ull << 32)},  // runs into the next field
        {u"0.0.0.-1", true, ~0ull},                           // computed without masking
        {u"+4.0.0.1", true, (4ull << 48) | 1},
        {u"1.2.3.4.5", false, 0},
        {u"", false, 0},
        {u"   ", false, 0},
    };
    MiscRoutines oRoutines;
    for (const auto& oCase : s_aCases)
    {
        SCOPED_TRACE(platform::Utf16ToUtf8(oCase.pszText));
        std::uint64_t uiVersion = 12345;
        EXPECT_EQ(oRoutines.GetULLVersionFromStringVersion(oCase.pszText, uiVersion), oCase.fOk);
        EXPECT_EQ(uiVersion, oCase.uiVersion);
    }
}

TEST(MiscRoutinesTest, VersionTextsCompareByNumber)
{
    static const struct
    {
        const char16_t* pszFirst;
        const char16_t* pszSecond;
        MiscRoutines::VersionEnum eExpected;
    } s_aCases[] = {
        {u"1.2", u"1.10", MiscRoutines::SecondIsNewer},  // numeric fields, not text
        {u"2.0.0.1", u"1.0.0.5", MiscRoutines::FirstIsNewer},
        {u"1.0", u"1.0.0.0", MiscRoutines::VersionsEqual},
        {u"", u"1.0", MiscRoutines::VersionInvalid},
        {u"1.0", u"  ", MiscRoutines::VersionInvalid},
        {u"1.2.3.4.5", u"1.0", MiscRoutines::VersionInvalid},
    };
    MiscRoutines oRoutines;
    for (const auto& oCase : s_aCases)
    {
        SCOPED_TRACE(platform::Utf16ToUtf8(oCase.pszFirst) + " / " +
                     platform::Utf16ToUtf8(oCase.pszSecond));
        EXPECT_EQ(oRoutines.CompareFileVersionStrings(oCase.pszFirst, oCase.pszSecond),
                  oCase.eExpected);
    }
}

// ---- files and folders ------------------------------------------------------------

class MiscRoutinesFilesTest : public testing::Test
{
protected:
    void SetUp() override
    {
        m_sRoot = CVString(u"C:\\MiscTest\\") +
                  testing::UnitTest::GetInstance()->current_test_info()->name();
        ASSERT_EQ(platform::CreateDirectoryTree(m_sRoot.GetView()), ERROR_SUCCESS);
    }

    CVString Path(const char16_t* pszRelative) const { return m_sRoot + u"\\" + pszRelative; }

    void MakeFolder(const char16_t* pszRelative) const
    {
        ASSERT_EQ(platform::CreateDirectoryTree(Path(pszRelative).GetView()), ERROR_SUCCESS);
    }

    // A folder with files "a.txt", "b.dat" and a subfolder "sub" with "c.txt".
    void MakeTree(const char16_t* pszRelative) const
    {
        MakeFolder(pszRelative);
        const CVString sBase = Path(pszRelative);
        WriteText(sBase + u"\\a.txt", "a");
        WriteText(sBase + u"\\b.dat", "b");
        ASSERT_EQ(platform::CreateDirectoryTree((sBase + u"\\sub").GetView()), ERROR_SUCCESS);
        WriteText(sBase + u"\\sub\\c.txt", "c");
    }

    CVString m_sRoot;
    MiscRoutines m_oRoutines;
};

TEST_F(MiscRoutinesFilesTest, ExistenceTests)
{
    WriteText(Path(u"file.txt"), "x");
    EXPECT_TRUE(m_oRoutines.DoesThisFileExist(Path(u"file.txt")));
    EXPECT_FALSE(m_oRoutines.DoesThisFileExist(m_sRoot));  // a folder counts as absent
    EXPECT_FALSE(m_oRoutines.DoesThisFileExist(Path(u"none.txt")));
    EXPECT_FALSE(m_oRoutines.DoesThisFileExist(u""));
    EXPECT_TRUE(m_oRoutines.DoesThisFileOrFolderExist(m_sRoot));
    EXPECT_TRUE(m_oRoutines.DoesThisFileOrFolderExist(Path(u"file.txt")));
    EXPECT_FALSE(m_oRoutines.DoesThisFileOrFolderExist(Path(u"none.txt")));

    // Only the first 259 characters of the path count.
    CVString sLong = m_sRoot + u"\\";
    sLong += CVString(u'n', 259 - sLong.GetLength());
    ASSERT_EQ(sLong.GetLength(), 259);
    WriteText(sLong, "long");
    EXPECT_TRUE(m_oRoutines.DoesThisFileExist(sLong + u"ignored"));
}

TEST_F(MiscRoutinesFilesTest, ExecutablesAreRecognised)
{
    std::filesystem::copy_file("/bin/sleep", Real(Path(u"sleeper")));
    WriteText(Path(u"notes.exe"), "not a program");
    EXPECT_TRUE(m_oRoutines.IsFileValidExe(Path(u"sleeper")));
    EXPECT_FALSE(m_oRoutines.IsFileValidExe(Path(u"notes.exe")));
    EXPECT_FALSE(m_oRoutines.IsFileValidExe(Path(u"missing.exe")));
}

TEST_F(MiscRoutinesFilesTest, DeleteDirWithATrailingSeparatorActsAsWithout)
{
    for (const char16_t* pszSuffix : {u"", u"\\", u"/"})
    {
        SCOPED_TRACE(platform::Utf16ToUtf8(pszSuffix));
        MakeTree(u"tree");
        EXPECT_TRUE(m_oRoutines.DeleteDir(Path(u"tree") + pszSuffix, true, false, false));
        EXPECT_FALSE(Exists(Path(u"tree")));
    }
    EXPECT_FALSE(m_oRoutines.DeleteDir(Path(u"missing"), true, false, false));
}

TEST_F(MiscRoutinesFilesTest, DeleteDirKeepingTheFolder)
{
    static const struct
    {
        bool fRecurse;
        bool fSubfolderStays;
    } s_aCases[] = {{false, true}, {true, false}};
    for (const auto& oCase : s_aCases)
    {
        SCOPED_TRACE(oCase.fRecurse);
        MakeTree(u"kept");
        EXPECT_TRUE(m_oRoutines.DeleteDir(Path(u"kept"), oCase.fRecurse, false, true));
        EXPECT_TRUE(Exists(Path(u"kept")));
        EXPECT_FALSE(Exists(Path(u"kept\\a.txt")));
        EXPECT_FALSE(Exists(Path(u"kept\\b.dat")));
        EXPECT_EQ(Exists(Path(u"kept\\sub")), oCase.fSubfolderStays);
        EXPECT_EQ(Exists(Path(u"kept\\sub\\c.txt")), oCase.fSubfolderStays);
        ASSERT_TRUE(m_oRoutines.DeleteDir(Path(u"kept"), true, false, false));
    }
}

TEST_F(MiscRoutinesFilesTest, DeleteDirWithoutRecurseLeavesAFolderWithSubfolders)
{
    MakeTree(u"tree");
    EXPECT_FALSE(m_oRoutines.DeleteDir(Path(u"tree"), false, false, false));
    EXPECT_TRUE(Exists(Path(u"tree\\sub\\c.txt")));
    EXPECT_FALSE(Exists(Path(u"tree\\a.txt")));
}

TEST_F(MiscRoutinesFilesTest, DeleteDirRemovesReadOnlyFiles)
{
    MakeTree(u"tree");
    ASSERT_EQ(platform::SetFileAttributes(Path(u"tree\\a.txt").GetView(), FILE_ATTRIBUTE_READONLY),
              ERROR_SUCCESS);
    EXPECT_TRUE(m_oRoutines.DeleteDir(Path(u"tree"), true, true, false));
    EXPECT_FALSE(Exists(Path(u"tree")));
    std::vector<std::pair<std::u16string, std::u16string>> voPending;
    ASSERT_EQ(platform::GetPendingFileOperations(voPending), ERROR_SUCCESS);
    EXPECT_TRUE(voPending.empty());
}

TEST_F(MiscRoutinesFilesTest, FileThatCannotBeDeletedIsScheduledForRestart)
{
    if (::geteuid() == 0)
        GTEST_SKIP() << "the administrator may delete every file";
    MakeTree(u"locked");
    ::chmod(Real(Path(u"locked\\sub")).c_str(), 0500);  // its entries cannot be removed
    EXPECT_FALSE(m_oRoutines.DeleteDir(Path(u"locked\\sub"), false, true, true));
    std::vector<std::pair<std::u16string, std::u16string>> voPending;
    ASSERT_EQ(platform::GetPendingFileOperations(voPending), ERROR_SUCCESS);
    ASSERT_FALSE(voPending.empty());
    EXPECT_EQ(voPending.back().first,
              u"\\??\\" + std::u16string(Path(u"locked\\sub\\c.txt").GetView()));
    ::chmod(Real(Path(u"locked\\sub")).c_str(), 0700);
}

TEST_F(MiscRoutinesFilesTest, DeleteDirNeverFollowsLinks)
{
    // A folder outside the machine root with a file that must survive.
    const std::filesystem::path oOutside =
        std::filesystem::temp_directory_path() / ("qdmiscoutside-" + std::to_string(::getpid()));
    std::filesystem::create_directories(oOutside);
    std::ofstream(oOutside / "precious.txt") << "precious";

    MakeTree(u"tree");
    std::filesystem::create_directory_symlink(oOutside, Real(Path(u"tree\\outlink")));
    std::filesystem::create_symlink(oOutside / "precious.txt", Real(Path(u"tree\\filelink")));
    std::filesystem::create_directory_symlink(oOutside, Real(Path(u"toplink")));

    // Through a link in the path: outside the machine root, nothing is touched.
    EXPECT_FALSE(m_oRoutines.DeleteDir(Path(u"tree\\outlink"), true, false, true));
    // Without recurse a link to a folder stays like a subfolder; the file link goes.
    EXPECT_TRUE(m_oRoutines.DeleteDir(Path(u"tree"), false, false, true));
    EXPECT_TRUE(Exists(Path(u"tree\\outlink")));
    EXPECT_FALSE(Exists(Path(u"tree\\filelink")));
    // With recurse the link itself goes.
    EXPECT_TRUE(m_oRoutines.DeleteDir(Path(u"tree"), true, false, false));
    EXPECT_FALSE(Exists(Path(u"tree")));
    // A link named as the folder: removed as a link, and only without keepFolder.
    EXPECT_FALSE(m_oRoutines.DeleteDir(Path(u"toplink"), true, false, true));
    EXPECT_TRUE(m_oRoutines.DeleteDir(Path(u"toplink"), true, false, false));
    bool fIsLink = false;
    EXPECT_EQ(platform::IsSymbolicLink(Path(u"toplink").GetView(), fIsLink), ERROR_FILE_NOT_FOUND);

    EXPECT_TRUE(std::filesystem::exists(oOutside / "precious.txt"));
    std::filesystem::remove_all(oOutside);
}

TEST_F(MiscRoutinesFilesTest, CopyDirIntoAMissingDestinationWithoutCreating)
{
    MakeTree(u"source");
    std::error_code oError;
    const std::filesystem::path oBefore = std::filesystem::current_path(oError);
    EXPECT_FALSE(m_oRoutines.VCopyFileDir(Path(u"source"), Path(u"missing"), u"*.*", false, false,
                                          MiscRoutines::OverwriteAlways, false));
    EXPECT_EQ(std::filesystem::current_path(oError), oBefore);
    EXPECT_FALSE(Exists(Path(u"missing")));
}

TEST_F(MiscRoutinesFilesTest, CopyDirCopiesWhatMatchesAndNeverMovesTheCurrentFolder)
{
    MakeTree(u"source");
    std::error_code oError;
    const std::filesystem::path oBefore = std::filesystem::current_path(oError);
    static const struct
    {
        const char16_t* pszPattern;
        bool fA, fB, fSub;
    } s_aCases[] = {
        {u"*.*", true, true, true},
        {u"*.TXT", true, false, false},
        {u"?.dat", false, true, false},
        {u"sub.*", false, false, true},  // ".*" also matches a name without extension
        {u"", false, false, false},
    };
    for (const auto& oCase : s_aCases)
    {
        SCOPED_TRACE(platform::Utf16ToUtf8(oCase.pszPattern));
        EXPECT_TRUE(m_oRoutines.VCopyFileDir(Path(u"source\\"), Path(u"target/"), oCase.pszPattern,
                                             true, false, MiscRoutines::OverwriteAlways, false));
        EXPECT_EQ(std::filesystem::current_path(oError), oBefore);
        EXPECT_EQ(Exists(Path(u"target\\a.txt")), oCase.fA);
        EXPECT_EQ(Exists(Path(u"target\\b.dat")), oCase.fB);
        EXPECT_EQ(Exists(Path(u"target\\sub\\c.txt")), oCase.fSub);
        m_oRoutines.DeleteDir(Path(u"target"), true, false, false);
    }
    EXPECT_FALSE(m_oRoutines.VCopyFileDir(u".", Path(u"target"), u"*.*", true, false,
                                          MiscRoutines::OverwriteAlways, false));
    EXPECT_FALSE(m_oRoutines.VCopyFileDir(u"..", Path(u"target"), u"*.*", true, false,
                                          MiscRoutines::OverwriteAlways, false));
    EXPECT_FALSE(m_oRoutines.VCopyFileDir(Path(u"source\\a.txt"), Path(u"target"), u"*.*", true,
                                          false, MiscRoutines::OverwriteAlways, false));
}

TEST_F(MiscRoutinesFilesTest, CopyDirClearsOnlyTheDestinationsFiles)
{
    MakeTree(u"source");
    MakeFolder(u"target\\keep");
    WriteText(Path(u"target\\old.txt"), "old");
    WriteText(Path(u"target\\keep\\inner.txt"), "inner");
    EXPECT_TRUE(m_oRoutines.VCopyFileDir(Path(u"source"), Path(u"target"), u"*.txt", false, true,
                                         MiscRoutines::OverwriteAlways, false));
    EXPECT_FALSE(Exists(Path(u"target\\old.txt")));
    EXPECT_TRUE(Exists(Path(u"target\\keep\\inner.txt")));
    EXPECT_EQ(ReadText(Path(u"target\\a.txt")), "a");
}

TEST_F(MiscRoutinesFilesTest, CopyFileUnderEachOverwriteRule)
{
    // The source is 10 hours old; the destination as old as the case says.
    static const struct
    {
        MiscRoutines::OverwriteFilesEnum eMode;
        int iDestinationAge;  // hours; 0: no destination
        bool fAnswer;
        const char* pszAfter;
    } s_aCases[] = {
        {MiscRoutines::OverwriteAlways, 5, true, "new"},
        {MiscRoutines::OverwriteAlways, 0, true, "new"},
        {MiscRoutines::OverwriteNever, 5, false, "old"},
        {MiscRoutines::OverwriteNever, 0, true, "new"},
        {MiscRoutines::OverwriteIfNewer, 20, true, "new"},   // source later
        {MiscRoutines::OverwriteIfNewer, 5, false, "old"},   // source earlier
        {MiscRoutines::OverwriteIfNewer, 10, false, "old"},  // same time
        {MiscRoutines::OverwriteIfNewerOrSame, 10, true, "new"},
        {MiscRoutines::OverwriteIfNewerOrSame, 5, false, "old"},
        {MiscRoutines::OverwriteIfNewer, 0, true, "new"},
    };
    const CVString sSource = Path(u"source.txt");
    WriteText(sSource, "new");
    Age(sSource, 10);
    for (const auto& oCase : s_aCases)
    {
        SCOPED_TRACE(std::to_string(oCase.eMode) + " " + std::to_string(oCase.iDestinationAge));
        const CVString sDestination = Path(u"destination.txt");
        platform::DeleteFile(sDestination.GetView());
        if (oCase.iDestinationAge != 0)
        {
            WriteText(sDestination, "old");
            Age(sDestination, oCase.iDestinationAge);
            // The source's time is the comparison's, to the second.
            if (oCase.iDestinationAge == 10)
                std::filesystem::last_write_time(Real(sDestination),
                                                 std::filesystem::last_write_time(Real(sSource)));
        }
        EXPECT_EQ(m_oRoutines.VCopyFile(sSource, sDestination, oCase.eMode, false, false),
                  oCase.fAnswer);
        EXPECT_EQ(ReadText(sDestination), oCase.pszAfter);
    }
    EXPECT_FALSE(
        m_oRoutines.VCopyFile(u"", Path(u"x.txt"), MiscRoutines::OverwriteAlways, false, false));
    EXPECT_FALSE(
        m_oRoutines.VCopyFile(sSource, u"  ", MiscRoutines::OverwriteAlways, false, false));
    EXPECT_FALSE(m_oRoutines.VCopyFile(Path(u"none.txt"), Path(u"x.txt"),
                                       MiscRoutines::OverwriteAlways, false, false));
}

TEST_F(MiscRoutinesFilesTest, CopyOverALinkReplacesTheLinkOnly)
{
    const std::filesystem::path oOutside =
        std::filesystem::temp_directory_path() / ("qdmisclinked-" + std::to_string(::getpid()));
    std::ofstream(oOutside) << "precious";
    // Older than the source by more than the file system's clock tick, so
    // that "if newer" copies: two files written one after the other can
    // carry the same time.
    std::filesystem::last_write_time(
        oOutside, std::filesystem::file_time_type::clock::now() - std::chrono::hours(48));
    std::filesystem::permissions(oOutside, std::filesystem::perms::owner_read);
    WriteText(Path(u"source.txt"), "new");
    for (const MiscRoutines::OverwriteFilesEnum eMode :
         {MiscRoutines::OverwriteAlways, MiscRoutines::OverwriteIfNewer})
    {
        SCOPED_TRACE(static_cast<int>(eMode));
        platform::DeleteFile(Path(u"link.txt").GetView());
        std::filesystem::create_symlink(oOutside, Real(Path(u"link.txt")));
        EXPECT_TRUE(
            m_oRoutines.VCopyFile(Path(u"source.txt"), Path(u"link.txt"), eMode, false, false));
        EXPECT_EQ(ReadText(Path(u"link.txt")), "new");
        EXPECT_EQ(std::filesystem::status(oOutside).permissions(),
                  std::filesystem::perms::owner_read);  // never made writable
        std::ifstream oIn(oOutside);
        std::string sText;
        oIn >> sText;
        EXPECT_EQ(sText, "precious");
    }
    std::filesystem::remove(oOutside);
}

TEST_F(MiscRoutinesFilesTest, CopyFolderMergesAndAnswersFalse)
{
    MakeTree(u"source");
    MakeFolder(u"target");
    WriteText(Path(u"target\\extra.txt"), "extra");
    WriteText(Path(u"target\\a.txt"), "stale");
    // Always: the destination is replaced by the source's contents.
    EXPECT_FALSE(m_oRoutines.VCopyFile(Path(u"source"), Path(u"target"),
                                       MiscRoutines::OverwriteAlways, false, true));
    EXPECT_EQ(ReadText(Path(u"target\\a.txt")), "a");
    EXPECT_EQ(ReadText(Path(u"target\\sub\\c.txt")), "c");
    EXPECT_FALSE(Exists(Path(u"target\\extra.txt")));
    // Never: a folder is not copied.
    EXPECT_FALSE(m_oRoutines.VCopyFile(Path(u"source"), Path(u"other"),
                                       MiscRoutines::OverwriteNever, false, true));
    EXPECT_FALSE(Exists(Path(u"other")));
    // If newer, not newer: the contents are merged all the same.
    WriteText(Path(u"target\\extra.txt"), "extra");
    Age(Path(u"source"), 48);
    EXPECT_FALSE(m_oRoutines.VCopyFile(Path(u"source"), Path(u"target"),
                                       MiscRoutines::OverwriteIfNewer, false, true));
    EXPECT_TRUE(Exists(Path(u"target\\extra.txt")));
    EXPECT_TRUE(Exists(Path(u"target\\b.dat")));
}

TEST(MiscRoutinesSpecialFolderTest, CsidlNumbersMapToThePlatformsFolders)
{
    static const struct
    {
        int iFolderId;
        std::u16string sExpected;  // empty: no file-system folder
    } s_aCases[] = {
        {0x001A, platform::GetRoamingAppDataDirectory()},
        {0x001C, platform::GetLocalAppDataDirectory()},
        {0x0023, platform::GetProgramDataDirectory()},
        {0x0024, platform::GetWindowsDirectory()},
        {0x0025, platform::GetSystemDirectory()},
        {0x0028, platform::GetUserProfileDirectory()},
        {0x0005, platform::GetUserProfileDirectory() + u"\\Documents"},
        {0x0014, platform::GetWindowsDirectory() + u"\\Fonts"},
        {0x801A, platform::GetRoamingAppDataDirectory()},  // with "create"
        {0x401C, platform::GetLocalAppDataDirectory()},    // another flag bit
        {0x0004, u""},                                     // printers: a virtual folder
        {0x0003, u""},                                     // control panel
        {0x7FFF, u""},
        {-1, u""},
    };
    MiscRoutines oRoutines;
    for (const auto& oCase : s_aCases)
    {
        SCOPED_TRACE(oCase.iFolderId);
        CVString sPath = u"unchanged";
        EXPECT_EQ(oRoutines.GetCSIDLPath(sPath, oCase.iFolderId), !oCase.sExpected.empty());
        EXPECT_EQ(std::u16string(sPath.GetView()),
                  oCase.sExpected.empty() ? u"unchanged" : oCase.sExpected);
    }
    // "Create" makes a missing folder.
    CVString sFonts;
    const CVString sExpectedFonts(
        std::u16string_view(platform::GetWindowsDirectory() + u"\\Fonts"));
    EXPECT_FALSE(Exists(sExpectedFonts));
    ASSERT_TRUE(oRoutines.GetCSIDLPath(sFonts, 0x8014));
    EXPECT_EQ(sFonts, sExpectedFonts);
    EXPECT_TRUE(Exists(sExpectedFonts));
}

// ---- processes --------------------------------------------------------------------

class MiscRoutinesProcessTest : public testing::Test
{
protected:
    void SetUp() override
    {
        m_sName = CVString(platform::Utf8ToUtf16("qdnap" + std::to_string(::getpid()) + ".exe"));
        ASSERT_EQ(platform::CreateDirectoryTree(u"C:\\Tools"), ERROR_SUCCESS);
        m_sNapper = CVString(u"C:\\Tools\\") + m_sName;
        if (!Exists(m_sNapper))
        {
            std::filesystem::copy_file("/bin/sleep", Real(m_sNapper));
            ::chmod(Real(m_sNapper).c_str(), 0755);
        }
    }

    void TearDown() override
    {
        for (HANDLE hProcess : m_vhProcesses)
        {
            platform::TerminateProcess(hProcess, 0);
            platform::CloseProcessHandle(hProcess);
        }
    }

    // Starts the napper for 30 seconds; its id.
    DWORD StartNapper()
    {
        HANDLE hProcess = nullptr;
        EXPECT_TRUE(m_oRoutines.LaunchBinary(m_sNapper, m_sName + u" 30", MiscRoutines::WaitNone,
                                             &hProcess, nullptr));
        m_vhProcesses.push_back(hProcess);
        return platform::GetProcessId(hProcess);
    }

    int CountRunning() const
    {
        std::vector<platform::ProcessEntry> voProcesses;
        platform::ListProcesses(voProcesses);
        int iCount = 0;
        for (const platform::ProcessEntry& oProcess : voProcesses)
            iCount += CVString(std::u16string_view(oProcess.sExeFile)).CompareNoCase(m_sName) == 0;
        return iCount;
    }

    /// The count once it is `iExpected`, or after five seconds: a process
    /// killed without waiting (time-out 0) is listed until it has gone.
    int CountRunningOnceSettled(int iExpected) const
    {
        int iCount = CountRunning();
        for (int i = 0; i < 500 && iCount != iExpected; ++i)
        {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
            iCount = CountRunning();
        }
        return iCount;
    }

    CVString m_sName;
    CVString m_sNapper;
    MiscRoutines m_oRoutines;
    std::vector<HANDLE> m_vhProcesses;
};

TEST_F(MiscRoutinesProcessTest, FindsByNameWithoutRegardToCase)
{
    unsigned long ulId = 0;
    EXPECT_FALSE(m_oRoutines.VlkFindProcess(m_sName, &ulId));
    const DWORD dwFirst = StartNapper();
    const DWORD dwSecond = StartNapper();
    CVString sUpper = m_sName;
    sUpper.MakeUpper();
    EXPECT_TRUE(m_oRoutines.VlkFindProcess(sUpper, &ulId));
    EXPECT_EQ(ulId, std::min(dwFirst, dwSecond));
    EXPECT_FALSE(m_oRoutines.VlkFindProcess(u"", &ulId));
}

TEST_F(MiscRoutinesProcessTest, KillAnswersHowTheProcessEnded)
{
    EXPECT_EQ(m_oRoutines.VlkKillProcess(m_sName, 1000, true, false), 0);  // none running
    StartNapper();
    EXPECT_EQ(m_oRoutines.VlkKillProcess(m_sName, 1000, true, false), 2);
    EXPECT_EQ(CountRunning(), 0);
    StartNapper();
    EXPECT_EQ(m_oRoutines.VlkKillProcess(m_sName, 5000, false, false), 1);  // closed when asked
    EXPECT_EQ(CountRunning(), 0);

    // One that refuses the close request is terminated after the time-out: a
    // shell ignores it and hands the ignoring on to the napper it becomes.
    const CVString sShell = u"C:\\Tools\\qdshell";
    if (!Exists(sShell))
        std::filesystem::copy_file("/bin/sh", Real(sShell));
    ::chmod(Real(sShell).c_str(), 0755);
    const CVString sLine = CVString(u"qdshell -c \"trap '' TERM; exec ") +
                           CVString(platform::Utf8ToUtf16(Real(m_sNapper).string())) + u" 30\"";
    HANDLE hShell = nullptr;
    ASSERT_TRUE(m_oRoutines.LaunchBinary(sShell, sLine, MiscRoutines::WaitNone, &hShell, nullptr));
    m_vhProcesses.push_back(hShell);
    for (int i = 0; i < 500 && CountRunning() == 0; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    ASSERT_EQ(CountRunning(), 1);
    const auto tStart = std::chrono::steady_clock::now();
    EXPECT_EQ(m_oRoutines.VlkKillProcess(m_sName, 300, false, false), 2);
    EXPECT_GE(std::chrono::steady_clock::now() - tStart, std::chrono::milliseconds(300));
    EXPECT_EQ(CountRunning(), 0);
}

TEST_F(MiscRoutinesProcessTest, AllInstancesStopsAfterFortyNinePasses)
{
    for (int i = 0; i < 52; ++i)
        StartNapper();
    // A napper is listed under its name once it has started its program.
    ASSERT_EQ(CountRunningOnceSettled(52), 52);
    EXPECT_EQ(m_oRoutines.VlkKillProcess(m_sName, 0, true, true), 2);
    EXPECT_EQ(CountRunningOnceSettled(52 - MiscRoutines::s_iMaxKillPasses),
              52 - MiscRoutines::s_iMaxKillPasses);
    EXPECT_EQ(m_oRoutines.VlkKillProcess(m_sName, 0, true, true), 2);
    EXPECT_EQ(CountRunningOnceSettled(0), 0);
}

TEST_F(MiscRoutinesProcessTest, AnotherUsersProcessOfTheNameIsNeverTouched)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs the administrator to start a process as another user";
    // The same executable name, outside the machine root, run as "nobody".
    std::string sTemplate =
        (std::filesystem::temp_directory_path() / "qdmiscother-XXXXXX").string();
    ASSERT_NE(::mkdtemp(sTemplate.data()), nullptr);
    const std::filesystem::path oFolder = sTemplate;
    ::chmod(oFolder.c_str(), 0755);
    const std::filesystem::path oProgram = oFolder / m_sName.ToUtf8();
    std::filesystem::copy_file("/bin/sleep", oProgram);
    ::chmod(oProgram.c_str(), 0755);
    const pid_t iChild = ::fork();
    ASSERT_GE(iChild, 0);
    if (iChild == 0)
    {
        if (::setgid(65534) == 0 && ::setuid(65534) == 0)
            ::execl(oProgram.c_str(), "other", "30", static_cast<char*>(nullptr));
        ::_exit(127);
    }
    for (int i = 0; i < 500 && CountRunning() == 0; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    ASSERT_EQ(CountRunning(), 1);
    EXPECT_EQ(m_oRoutines.VlkKillProcess(m_sName, 0, true, true), 0);
    EXPECT_EQ(CountRunning(), 1);
    unsigned long ulId = 0;
    EXPECT_TRUE(m_oRoutines.VlkFindProcess(m_sName, &ulId));  // finding sees every user's
    EXPECT_EQ(ulId, static_cast<unsigned long>(iChild));
    ::kill(iChild, SIGKILL);
    ::waitpid(iChild, nullptr, 0);
    std::filesystem::remove_all(oFolder);
}

TEST_F(MiscRoutinesProcessTest, LaunchWaitsAsAskedAndCutsLongTexts)
{
    HANDLE hProcess = nullptr;
    ASSERT_TRUE(m_oRoutines.LaunchBinary(
        m_sNapper, m_sName + u" 0.2", MiscRoutines::WaitUntilMainThreadEnds, &hProcess, nullptr));
    DWORD dwCode = platform::STILL_ACTIVE;
    EXPECT_TRUE(platform::GetExitCodeProcess(hProcess, dwCode));
    EXPECT_EQ(dwCode, 0u);
    platform::CloseProcessHandle(hProcess);

    // What lies beyond 259 characters is not passed: "0 ... x" would fail.
    CVString sLong = m_sName + u" 0";
    sLong += CVString(u' ', 259 - sLong.GetLength());
    sLong += u"x";
    ASSERT_TRUE(m_oRoutines.LaunchBinary(m_sNapper, sLong, MiscRoutines::WaitUntilMainThreadEnds,
                                         &hProcess, nullptr));
    EXPECT_TRUE(platform::GetExitCodeProcess(hProcess, dwCode));
    EXPECT_EQ(dwCode, 0u);
    platform::CloseProcessHandle(hProcess);

    // Without an application the command line names the program.
    EXPECT_TRUE(m_oRoutines.LaunchBinary(u" ", m_sNapper + u" 0", MiscRoutines::WaitUntilInputIdle,
                                         nullptr, nullptr));
    EXPECT_FALSE(m_oRoutines.LaunchBinary(u"", u"  ", MiscRoutines::WaitNone, nullptr, nullptr));
    EXPECT_FALSE(m_oRoutines.LaunchBinary(u"C:\\Tools\\none.exe", u"", MiscRoutines::WaitNone,
                                          nullptr, nullptr));
    platform::STARTUPINFOW oStartup{};
    oStartup.cb = sizeof oStartup;
    EXPECT_TRUE(m_oRoutines.LaunchBinary(m_sNapper, m_sName + u" 0", MiscRoutines::WaitNone,
                                         nullptr, &oStartup));
}

LRESULT QuietWindowProc(HWND hWindow, UINT uiMessage, WPARAM wParam, LPARAM lParam)
{
    return platform::DefWindowProc(hWindow, uiMessage, wParam, lParam);
}

TEST(MiscRoutinesWindowTest, CloseRequestGoesToTheProcesssWindowsOnly)
{
    WNDCLASSEXW oClass{};
    oClass.cbSize = sizeof oClass;
    oClass.lpfnWndProc = &QuietWindowProc;
    oClass.lpszClassName = u"MiscRoutinesTestWindow";
    ASSERT_NE(platform::RegisterClassEx(oClass), 0);
    HWND hWindow = platform::CreateWindowEx(0, u"MiscRoutinesTestWindow", u"", 0, 0, 0, 0, 0,
                                            nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(hWindow, nullptr);
    MSG oMessage{};
    EXPECT_TRUE(MiscRoutines::TerminateAppEnum(hWindow, static_cast<LPARAM>(::getpid() + 1)));
    EXPECT_FALSE(platform::PeekMessage(&oMessage, hWindow, WM_CLOSE, WM_CLOSE, PM_REMOVE));
    EXPECT_TRUE(MiscRoutines::TerminateAppEnum(hWindow, static_cast<LPARAM>(::getpid())));
    EXPECT_TRUE(platform::PeekMessage(&oMessage, hWindow, WM_CLOSE, WM_CLOSE, PM_REMOVE));
    platform::DestroyWindow(hWindow);
    platform::UnregisterClass(u"MiscRoutinesTestWindow", nullptr);
}

TEST(MiscRoutinesRestartTest, RestartIsAskedAndRequestedOnYes)
{
    TextResourceLoader::SetTextSourceForThisThread(
        [](std::uint64_t uiId) -> CVString
        {
            if (uiId == 2767)
                return u"Restart now?";
            return uiId == 163 ? CVString(u"Restart") : CVString();
        });
    static const struct
    {
        const char16_t* pszMessage;
        const char16_t* pszCaption;
        int iAnswer;
        const char16_t* pszShownText;
        const char16_t* pszShownCaption;
        bool fRequested;
    } s_aCases[] = {
        {u"", u"", IDYES, u"Restart now?", u"Restart", true},
        {u"Own text", u"Own caption", IDNO, u"Own text", u"Own caption", false},
    };
    for (const auto& oCase : s_aCases)
    {
        SCOPED_TRACE(platform::Utf16ToUtf8(oCase.pszShownText));
        platform::ResetPrivilegesAndRestartRequestsForTesting();
        platform::RecordingPresenter oPresenter;
        oPresenter.SetReply(oCase.iAnswer);
        MiscRoutines().VlkRebootDlg(oCase.pszMessage, oCase.pszCaption);
        const std::vector<platform::RecordingPresenter::Box> voBoxes = oPresenter.GetBoxes();
        ASSERT_EQ(voBoxes.size(), 1u);
        EXPECT_EQ(voBoxes[0].hOwner, nullptr);
        EXPECT_EQ(voBoxes[0].sText, oCase.pszShownText);
        EXPECT_EQ(voBoxes[0].sCaption, oCase.pszShownCaption);
        EXPECT_EQ(voBoxes[0].uiFlags & MB_TYPEMASK, MB_YESNO);
        const std::vector<platform::RestartRequest> voRequests =
            platform::GetRecordedRestartRequests();
        ASSERT_EQ(voRequests.size(), oCase.fRequested ? 1u : 0u);
        if (oCase.fRequested)
        {
            EXPECT_EQ(voRequests[0].uiFlags, platform::EWX_REBOOT);
        }
    }
    TextResourceLoader::SetTextSourceForThisThread(nullptr);
    platform::ResetPrivilegesAndRestartRequestsForTesting();
}

}  // namespace

namespace
{

// The width of a text in a window's context.
LONG TextWidth(HWND hWindow, const CVString& sText)
{
    HDC hdc = platform::GetDC(hWindow);
    SIZE oSize{};
    EXPECT_TRUE(platform::GetTextExtentPoint32W(hdc, sText.GetString(), sText.GetLength(), &oSize));
    platform::ReleaseDC(hWindow, hdc);
    return oSize.cx;
}

}  // namespace

TEST(MiscRoutinesTextTest, TextsAreFittedIntoTheirControlsWithAnEllipsis)
{
    WNDCLASSEXW oClass{};
    oClass.cbSize = sizeof oClass;
    oClass.lpfnWndProc = platform::DefWindowProc;
    oClass.lpszClassName = u"FitTestControl";
    ASSERT_NE(platform::RegisterClassEx(oClass), 0);
    HWND hOwner = platform::CreateWindowEx(0, u"FitTestControl", u"", 0, 0, 0, 400, 300, nullptr,
                                           nullptr, nullptr, nullptr);
    static const struct
    {
        const char* pszName;
        int iWidth;
        const char16_t* pszText;
        bool fStrip;
        bool fCut;
        const char16_t* pszTip;  // null: no tip
    } s_aCases[] = {
        {"a text that fits", 300, u"Paper size", false, false, nullptr},
        {"a text too wide", 60, u"Paper size and orientation", false, true,
         u"Paper size and orientation"},
        {"mnemonics kept", 60, u"&Save && close the document", false, true,
         u"&Save && close the document"},
        {"mnemonics removed", 60, u"&Save && close the document", true, true,
         u"Save & close the document"},
        {"no room at all", 1, u"Colour", false, true, u"Colour"},
    };
    for (const auto& oCase : s_aCases)
    {
        SCOPED_TRACE(oCase.pszName);
        HWND hControl =
            platform::CreateWindowEx(0, u"FitTestControl", u"old", 0, 10, 10, oCase.iWidth, 20,
                                     hOwner, nullptr, nullptr, nullptr);
        RECT oRect{};
        ASSERT_TRUE(platform::GetClientRect(hControl, &oRect));
        EXPECT_EQ(oRect.right, oCase.iWidth);
        CVString sText(oCase.pszText);
        CVString sTip(u"unchanged");
        TOOLINFOW oTool{};
        MiscRoutines oRoutines;
        EXPECT_EQ(oRoutines.FormatStringToFitControlSize(hOwner, hControl, sText, sTip, true, true,
                                                         &oTool, oCase.fStrip),
                  oCase.fCut);
        EXPECT_EQ(platform::GetWindowText(hControl), std::u16string(sText.GetView()));
        if (!oCase.fCut)
        {
            EXPECT_EQ(std::u16string(sText.GetView()), oCase.pszText);
            EXPECT_EQ(std::u16string(sTip.GetView()), u"unchanged");
            EXPECT_EQ(oTool.cbSize, 0u);
        }
        else
        {
            const std::u16string sCut(sText.GetView());
            ASSERT_GE(sCut.size(), 3u);
            EXPECT_EQ(sCut.substr(sCut.size() - 3), u"...");
            EXPECT_EQ(std::u16string(oCase.pszText).rfind(sCut.substr(0, sCut.size() - 3), 0), 0u);
            if (oCase.iWidth > 1)
            {
                EXPECT_LE(TextWidth(hControl, sText), oCase.iWidth);
            }
            EXPECT_EQ(std::u16string(sTip.GetView()), oCase.pszTip);
            EXPECT_EQ(oTool.cbSize, 64u);
            EXPECT_EQ(oTool.uFlags, 19u);
            EXPECT_EQ(oTool.hwnd, hOwner);
            EXPECT_EQ(oTool.uId, reinterpret_cast<UINT_PTR>(hControl));
            EXPECT_EQ(oTool.lpszText, sTip.GetString());
        }
        platform::DestroyWindow(hControl);
    }
    // One character more would not have fitted.
    HWND hControl = platform::CreateWindowEx(0, u"FitTestControl", u"", 0, 0, 0, 80, 20, hOwner,
                                             nullptr, nullptr, nullptr);
    const CVString sLong(u"Watermark text on every page");
    CVString sText = sLong, sTip;
    ASSERT_TRUE(MiscRoutines().FormatStringToFitControlSize(hOwner, hControl, sText, sTip, false,
                                                            false, nullptr, false));
    EXPECT_EQ(platform::GetWindowText(hControl), u"");
    const int cchKept = sText.GetLength() - 3;
    EXPECT_GT(TextWidth(hControl, sLong.Left(cchKept + 1) + u"..."), 80);
    platform::DestroyWindow(hControl);
    platform::DestroyWindow(hOwner);
    platform::UnregisterClass(u"FitTestControl", nullptr);
}
