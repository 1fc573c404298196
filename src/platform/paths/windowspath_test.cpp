// Windows-form paths against real files below the machine root.
#include "platform/paths/windowspath.h"

#include "platform/files/fileoperations.h"
#include "platform/files/linkoperations.h"
#include "platform/paths/machineroot.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <thread>

namespace platform
{
namespace
{

namespace fs = std::filesystem;

// Sets an environment variable for the scope and puts the old value back.
class ScopedEnvironment
{
public:
    // A null pszValue unsets the variable, while "" sets it to an empty value; the two are
    // different states, and the tests below use both.
    ScopedEnvironment(const char* pszName, const char* pszValue) : m_sName(pszName)
    {
        // The old value is copied before the change, because the pointer from getenv may dangle
        // once setenv or unsetenv has touched the variable.
        if (const char* pszOld = std::getenv(pszName))
            m_osOld = pszOld;
        if (pszValue != nullptr)
            setenv(pszName, pszValue, 1);
        else
            unsetenv(pszName);
    }
    // Puts back either the old value or the absence of one. Guards in one scope are undone in
    // reverse order of their making, so nested guards on the same name would also unwind
    // correctly.
    ~ScopedEnvironment()
    {
        if (m_osOld)
            setenv(m_sName.c_str(), m_osOld->c_str(), 1);
        else
            unsetenv(m_sName.c_str());
    }

private:
    std::string m_sName;
    // Empty means that the variable was not set before, which is kept apart from a variable set to
    // "".
    std::optional<std::string> m_osOld;
};

// Makes a file of one byte, with its missing parent folders, and overwrites one that is there. It
// goes straight to std::filesystem, so the mapping is not told of the new file; the tests on kept
// paths rely on that. ListsInWindowsOrder relies on the size of 1.
void Touch(const fs::path& oFile)
{
    fs::create_directories(oFile.parent_path());
    // The stream is a temporary, so it is flushed and closed at the end of this statement and the
    // file is complete when Touch returns.
    std::ofstream(oFile) << "x";
}

// Gives the tests the real folders against which they check mapped paths. Nothing is torn down
// here and the tests share one machine root, so each test that makes files works in folder names
// of its own; a new test must do the same.
class WindowsPathTest : public testing::Test
{
protected:
    void SetUp() override
    {
        m_oRoot = GetMachineRoot();
        // A fatal failure here keeps the test body from running. With an empty root, m_oDrive
        // would be the relative path "drive-c" and Touch would write below the current directory.
        ASSERT_FALSE(m_oRoot.empty());
        m_oDrive = m_oRoot / "drive-c";
    }

    fs::path m_oRoot;
    fs::path m_oDrive;
};

// Checks the order in which the root is chosen: QD_MACHINE_ROOT, then XDG_DATA_HOME with "qdriver"
// below it, then ".local/share/qdriver" below HOME. An empty root variable counts as unset, and a
// relative XDG directory is passed over.
TEST_F(WindowsPathTest, MachineRootFollowsTheEnvironment)
{
    // Taken from the root found in SetUp, before any variable changes, so the roots made by the
    // rows stay inside the test's own machine root.
    const fs::path oScratch = m_oRoot / "scratch-env";
    // Values are folders below oScratch; nullptr unsets the variable, "" empties
    // it, and a value starting with "=" is taken literally.
    static const struct
    {
        const char* pszCase;
        const char* pszMachineRoot;
        const char* pszDataHome;
        const char* pszExpected;  // below oScratch
    } s_aCases[] = {
        {"explicit root", "explicit", "data", "explicit"},
        {"empty root variable falls back to XDG", "", "data", "data/qdriver"},
        {"relative XDG directory is ignored", nullptr, "=relative/data",
         "home/.local/share/qdriver"},
        {"home fallback", nullptr, nullptr, "home/.local/share/qdriver"},
    };
    // Turns a table entry into the variable's text: "data" becomes the full path of that folder
    // below oScratch, and "=relative/data" becomes "relative/data", which could not be written
    // otherwise because joining to oScratch makes a path absolute.
    auto Value = [&](const char* pszValue) -> std::string
    {
        if (pszValue == nullptr || *pszValue == '\0')
            return "";
        if (*pszValue == '=')
            return pszValue + 1;
        return (oScratch / pszValue).string();
    };
    for (const auto& oCase : s_aCases)
    {
        SCOPED_TRACE(oCase.pszCase);
        const std::string sRoot = Value(oCase.pszMachineRoot);
        const std::string sData = Value(oCase.pszDataHome);
        const std::string sHome = (oScratch / "home").string();
        // Value returns "" for a null entry as well as for an empty one, so the null test is made
        // again here: the second row sets the variable to "", the third unsets it.
        ScopedEnvironment oRoot("QD_MACHINE_ROOT", oCase.pszMachineRoot ? sRoot.c_str() : nullptr);
        ScopedEnvironment oData("XDG_DATA_HOME", oCase.pszDataHome ? sData.c_str() : nullptr);
        // HOME is replaced in every row, so that a fallback cannot reach the real home folder of
        // whoever runs the test.
        ScopedEnvironment oHome("HOME", sHome.c_str());

        const fs::path oExpected = oScratch / oCase.pszExpected;
        // This call must come before the checks below it: asking for the root is what creates the
        // folder and its standard tree.
        EXPECT_EQ(GetMachineRoot(), oExpected);
        EXPECT_TRUE(fs::is_directory(oExpected));
        // An exact comparison: the root has mode 0700, with no bit for group or others.
        EXPECT_EQ(fs::status(oExpected).permissions(), fs::perms::owner_all);
        EXPECT_TRUE(fs::is_directory(oExpected / "drive-c/Windows/System32/spool/DRIVERS/x64/3"));
    }
    // The guards of the last row are gone by now, so the root is again the one from SetUp. This
    // also shows that the root follows the environment on each call and is not fixed by the first
    // one.
    EXPECT_EQ(GetMachineRoot(), m_oRoot);
}

TEST_F(WindowsPathTest, StandardFoldersExistBelowTheRoot)
{
    // GetTempPath is the one entry that ends in a backslash, so the loop also covers a folder path
    // with a trailing separator.
    for (const std::u16string& sFolder :
         {GetSystemDirectory(), GetPrinterDriverDirectory(), GetProgramDataDirectory(),
          GetRoamingAppDataDirectory(), GetLocalLowAppDataDirectory(), GetTempPath()})
    {
        fs::path oReal;
        ASSERT_EQ(MapWindowsPath(sFolder, oReal), ERROR_SUCCESS);
        EXPECT_TRUE(fs::is_directory(oReal)) << oReal;
    }
    EXPECT_EQ(GetTempPath().back(), u'\\');
    EXPECT_EQ(GetTempPath(), GetLocalAppDataDirectory() + u"\\Temp\\");
}

// Covers the part of the mapping that works on the text alone. For "C:\ProgramData\.\x\..\y" the
// "." is dropped and ".." takes "x" away, which leaves ProgramData/y; for "C:\..\..\etc\passwd"
// there is nothing to take away at the drive, so both ".." vanish. The named files need not exist.
TEST_F(WindowsPathTest, MapsTextToFilesBelowTheDrive)
{
    static const struct
    {
        const char* pszCase;
        std::u16string_view sPath;
        LSTATUS lResult;
        // Null for the rows that are refused; the loop then expects the output to be untouched.
        const char* pszExpected;  // below the root
    } s_aCases[] = {
        {"drive root", u"C:\\", ERROR_SUCCESS, "drive-c"},
        {"bare drive", u"c:", ERROR_SUCCESS, "drive-c"},
        {"other drive", u"D:\\Data\\x.bin", ERROR_SUCCESS, "drive-d/Data/x.bin"},
        {"forward slashes", u"C:/ProgramData/a", ERROR_SUCCESS, "drive-c/ProgramData/a"},
        {"long-path prefix", u"\\\\?\\C:\\ProgramData", ERROR_SUCCESS, "drive-c/ProgramData"},
        {"doubled separators", u"C:\\\\ProgramData\\\\a\\", ERROR_SUCCESS, "drive-c/ProgramData/a"},
        {"dot and dot-dot", u"C:\\ProgramData\\.\\x\\..\\y", ERROR_SUCCESS,
         "drive-c/ProgramData/y"},
        {"dot-dot never climbs above the drive", u"C:\\..\\..\\etc\\passwd", ERROR_SUCCESS,
         "drive-c/etc/passwd"},
        {"trailing dots and blanks dropped", u"C:\\ProgramData\\name. . ", ERROR_SUCCESS,
         "drive-c/ProgramData/name"},
        {"relative", u"ProgramData\\x", ERROR_INVALID_NAME, nullptr},
        {"drive-relative", u"C:ProgramData", ERROR_INVALID_NAME, nullptr},
        {"rooted without drive", u"\\ProgramData", ERROR_INVALID_NAME, nullptr},
        {"empty", u"", ERROR_INVALID_NAME, nullptr},
        {"not a drive letter", u"1:\\x", ERROR_INVALID_NAME, nullptr},
        {"network path", u"\\\\server\\share\\x", ERROR_BAD_NETPATH, nullptr},
        {"stream name", u"C:\\file.txt:stream", ERROR_INVALID_NAME, nullptr},
        {"wildcard", u"C:\\*.txt", ERROR_INVALID_NAME, nullptr},
        {"control character", u"C:\\a\tb", ERROR_INVALID_NAME, nullptr},
        {"component too long",
         u"C:"
         u"\\aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa"
         u"aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa"
         u"aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa",
         ERROR_FILENAME_EXCED_RANGE, nullptr},
    };
    for (const auto& oCase : s_aCases)
    {
        SCOPED_TRACE(oCase.pszCase);
        // A marker that no mapping can produce, so a refused path that still wrote to its output
        // would show.
        fs::path oReal = "unchanged";
        EXPECT_EQ(MapWindowsPath(oCase.sPath, oReal), oCase.lResult);
        if (oCase.pszExpected != nullptr)
            EXPECT_EQ(oReal, m_oRoot / oCase.pszExpected);
        else
            EXPECT_EQ(oReal, fs::path("unchanged"));
    }
}

TEST_F(WindowsPathTest, NetworkPathsNameTheSharesOfThePrintServersBelowTheRoot)
{
    // The mixed case is deliberate input: the rows ask for "printhost" and "PRINTHOST", and the
    // result must carry the spelling on disk.
    const fs::path oServer = m_oRoot / "servers/PrintHost";
    // This folder is what makes PrintHost count as a server; without it the rows would end in
    // ERROR_BAD_NETPATH.
    fs::create_directories(oServer / "registry");
    fs::create_directories(oServer / "shares/Packs");
    fs::create_directories(oServer / "drive-c/Windows/System32/spool/DRIVERS/x64/3");
    // A server that is a link, and one without a store, are no servers.
    fs::create_directories(m_oRoot / "elsewhere/registry");
    // Differs from PrintHost in having no registry folder, just as the target of "Linked" does
    // have one, so each of the two is refused for a single reason.
    fs::create_directories(m_oRoot / "servers/NoStore");
    std::error_code oIgnored;
    // A failure to make the link is ignored, since the row for it expects the same code either
    // way: with no link there is no such server.
    fs::create_directory_symlink(m_oRoot / "elsewhere", m_oRoot / "servers/Linked", oIgnored);
    const fs::path oDrivers = oServer / "drive-c/Windows/System32/spool/DRIVERS";
    // In "packs\x\..\..\..\registry" the first ".." takes "x" away; the other two, if they
    // counted, would climb past Packs and shares to the server's registry store. They are dropped
    // at the share, so the result is shares/Packs/registry. Shares other than print$ are looked up
    // below "shares", which is why "\\printhost\registry" finds none although that folder exists
    // beside it.
    static const struct
    {
        const char* pszCase;
        std::u16string_view sPath;
        LSTATUS lResult;
        const char* pszExpected;  // below the server's root
    } s_aCases[] = {
        {"print$ is the server's driver folder", u"\\\\printhost\\print$\\x64\\3\\A.txt",
         ERROR_SUCCESS, "drive-c/Windows/System32/spool/DRIVERS/x64/3/A.txt"},
        {"the long form, another case", u"\\\\?\\UNC\\PRINTHOST\\PRINT$\\X64", ERROR_SUCCESS,
         "drive-c/Windows/System32/spool/DRIVERS/x64"},
        {"forward slashes", u"//printhost/print$/x64", ERROR_SUCCESS,
         "drive-c/Windows/System32/spool/DRIVERS/x64"},
        {"the share itself", u"\\\\printhost\\print$", ERROR_SUCCESS,
         "drive-c/Windows/System32/spool/DRIVERS"},
        {"another share", u"\\\\printhost\\packs\\a.cab", ERROR_SUCCESS, "shares/Packs/a.cab"},
        {"dot-dot never climbs above print$", u"\\\\printhost\\print$\\..\\..\\..\\..\\registry",
         ERROR_SUCCESS, "drive-c/Windows/System32/spool/DRIVERS/registry"},
        {"dot-dot never climbs above a share", u"\\\\printhost\\packs\\x\\..\\..\\..\\registry",
         ERROR_SUCCESS, "shares/Packs/registry"},
        {"a share the server lacks", u"\\\\printhost\\missing\\x", ERROR_BAD_NET_NAME, nullptr},
        {"the server's store is no share", u"\\\\printhost\\registry", ERROR_BAD_NET_NAME, nullptr},
        {"a server that does not exist", u"\\\\nohost\\print$\\x", ERROR_BAD_NETPATH, nullptr},
        {"a server that is a link", u"\\\\linked\\print$\\x", ERROR_BAD_NETPATH, nullptr},
        {"a server without a store", u"\\\\nostore\\print$\\x", ERROR_BAD_NETPATH, nullptr},
        {"no share", u"\\\\printhost", ERROR_BAD_NETPATH, nullptr},
        {"an empty share", u"\\\\printhost\\", ERROR_BAD_NETPATH, nullptr},
        {"dot-dot as the server", u"\\\\..\\print$\\x", ERROR_INVALID_NAME, nullptr},
        {"dot as the server", u"\\\\.\\print$", ERROR_INVALID_NAME, nullptr},
        {"an empty server", u"\\\\\\\\print$\\x", ERROR_INVALID_NAME, nullptr},
        {"a drive part in the server", u"\\\\C:\\print$", ERROR_INVALID_NAME, nullptr},
        {"dot-dot as the share", u"\\\\printhost\\..\\registry", ERROR_INVALID_NAME, nullptr},
        {"a wildcard below the share", u"\\\\printhost\\print$\\*.cab", ERROR_INVALID_NAME,
         nullptr},
    };
    for (const auto& oCase : s_aCases)
    {
        SCOPED_TRACE(oCase.pszCase);
        fs::path oReal = "unchanged";
        EXPECT_EQ(MapWindowsPath(oCase.sPath, oReal), oCase.lResult);
        if (oCase.pszExpected != nullptr)
            EXPECT_EQ(oReal, oServer / oCase.pszExpected);
        else
            EXPECT_EQ(oReal, fs::path("unchanged"));
    }
    // What the files services do with such a path lands in the server's folder.
    ASSERT_EQ(CreateDirectoryTree(u"\\\\PrintHost\\print$\\x64\\3\\New"), ERROR_SUCCESS);
    // Looked up by its real path, so the check does not depend on the mapping that made the
    // folder.
    EXPECT_TRUE(fs::is_directory(oDrivers / "x64/3/New"));
    std::vector<DirectoryEntry> voEntries;
    ASSERT_EQ(ListDirectory(u"\\\\printhost\\print$\\x64\\3", voEntries), ERROR_SUCCESS);
    // The folder was empty before, so the listing holds ".", ".." and "New", in that order.
    ASSERT_EQ(voEntries.size(), 3u);
    EXPECT_EQ(voEntries[2].sName, u"New");
    // Removes the link "Linked" but not what it points to, so "elsewhere" is removed separately.
    fs::remove_all(m_oRoot / "servers");
    fs::remove_all(m_oRoot / "elsewhere");
}

// Existing components come back in their spelling on disk, beyond ASCII too: "ÜNÏCODE" finds
// "Ünïcode". In the last row "Missing" is not there, so "velkor" below it keeps its lower case,
// even though ProgramData itself holds a "Velkor".
TEST_F(WindowsPathTest, ResolvesEachComponentWithoutRegardToCase)
{
    Touch(m_oDrive / "ProgramData/Velkor/Config.XML");
    Touch(m_oDrive / "ProgramData/Ünïcode/Straße.txt");
    static const struct
    {
        const char* pszCase;
        std::u16string_view sPath;
        const char* pszExpected;
    } s_aCases[] = {
        {"every component in another case", u"c:\\PROGRAMDATA\\velkor\\config.xml",
         "ProgramData/Velkor/Config.XML"},
        {"non-ASCII letters", u"C:\\programdata\\ÜNÏCODE\\STRAßE.TXT",
         "ProgramData/Ünïcode/Straße.txt"},
        {"missing tail keeps its spelling", u"C:\\programdata\\VELKOR\\New\\File.txt",
         "ProgramData/Velkor/New/File.txt"},
        {"missing middle stops the search", u"C:\\ProgramData\\Missing\\velkor",
         "ProgramData/Missing/velkor"},
    };
    for (const auto& oCase : s_aCases)
    {
        SCOPED_TRACE(oCase.pszCase);
        fs::path oReal;
        ASSERT_EQ(MapWindowsPath(oCase.sPath, oReal), ERROR_SUCCESS);
        EXPECT_EQ(oReal, m_oDrive / oCase.pszExpected);
    }
}

// The three files differ in case alone, so this test needs a file system that tells case apart;
// elsewhere they would be a single file.
TEST_F(WindowsPathTest, ExactSpellingWinsOverOtherCaseVariants)
{
    Touch(m_oDrive / "Variants/README");
    Touch(m_oDrive / "Variants/readme");
    Touch(m_oDrive / "Variants/ReadMe");
    fs::path oReal;
    ASSERT_EQ(MapWindowsPath(u"C:\\Variants\\readme", oReal), ERROR_SUCCESS);
    EXPECT_EQ(oReal.filename(), "readme");
    // No exact match: the first variant in listing order ("README" < "ReadMe" < "readme").
    ASSERT_EQ(MapWindowsPath(u"C:\\Variants\\rEADME", oReal), ERROR_SUCCESS);
    EXPECT_EQ(oReal.filename(), "README");
}

TEST_F(WindowsPathTest, WhatThePlatformRemovesOrMovesIsLookedForAgain)
{
    // A walk keeps the paths it found with their exact spelling; a file or
    // folder that the platform removes or moves away, then made again in
    // another case, maps to its new spelling.
    struct Case
    {
        const char* pszCase;
        const char* pszFirst;   // the file made first, below drive C
        const char* pszSecond;  // the same path in another case, made after the change
        // Runs the platform's own operation on the first path. That operation, not the test, has
        // to make the mapping forget what it kept.
        std::function<LSTATUS()> fnChange;
    };
    const Case s_aCases[] = {
        {"a deleted file", "Known/Deleted/file.txt", "Known/Deleted/FILE.txt",
         [] { return DeleteFile(u"C:\\Known\\Deleted\\file.txt"); }},
        {"a file moved away", "Known/Moved/file.txt", "Known/Moved/File.TXT",
         [] {
             return MoveFileReplacing(u"C:\\Known\\Moved\\file.txt",
                                      u"C:\\Known\\Moved\\elsewhere.txt");
         }},
        {"a removed folder and what was below it", "Known/Removed/sub/file.txt",
         "Known/REMOVED/Sub/File.txt",
         [this]
         {
             // The contents are removed behind the mapping's back, since RemoveDirectory takes an
             // empty folder. The mapping hears of "Known/Removed" alone and must drop the kept
             // "sub" and "file.txt" below it as well.
             fs::remove(m_oDrive / "Known/Removed/sub/file.txt");
             fs::remove(m_oDrive / "Known/Removed/sub");
             return RemoveDirectory(u"C:\\Known\\Removed");
         }},
    };
    // Files left by an earlier run would put both spellings side by side, and the last check could
    // then find an old file.
    fs::remove_all(m_oDrive / "Known");
    for (const Case& oCase : s_aCases)
    {
        SCOPED_TRACE(oCase.pszCase);
        // The part after the drive keeps its forward slashes, as in "C:\Known/Deleted/file.txt";
        // the mapping takes both separators.
        const std::u16string sPath = u"C:\\" + fs::path(oCase.pszFirst).u16string();
        Touch(m_oDrive / oCase.pszFirst);
        fs::path oReal;
        ASSERT_EQ(MapWindowsPath(sPath, oReal), ERROR_SUCCESS);
        ASSERT_EQ(oReal, m_oDrive / oCase.pszFirst);
        ASSERT_EQ(MapWindowsPath(sPath, oReal), ERROR_SUCCESS);  // from what the walk kept
        ASSERT_EQ(oReal, m_oDrive / oCase.pszFirst);
        ASSERT_EQ(oCase.fnChange(), ERROR_SUCCESS);
        Touch(m_oDrive / oCase.pszSecond);
        // The old spelling is asked for again. A kept path that was not forgotten would give
        // Known/Deleted/file.txt, which is gone, instead of Known/Deleted/FILE.txt.
        ASSERT_EQ(MapWindowsPath(sPath, oReal), ERROR_SUCCESS);
        EXPECT_EQ(oReal, m_oDrive / oCase.pszSecond);
    }
}

TEST_F(WindowsPathTest, WhatOthersRemoveAndMakeAgainInAnotherCaseIsFound)
{
    // A walk keeps the paths it found; another process (or program) then
    // removes them, without this process's platform knowing, and makes them
    // again in another case. The next walk finds the new spelling, as
    // Windows opens the file whatever the case it is asked in.
    const struct
    {
        const char* pszCase;
        const char* pszFirst;    // below drive C, mapped and kept
        const char* pszRemoved;  // what the other program removes
        const char* pszSecond;   // what it makes instead
        std::u16string_view sPath;
        // Separate from pszSecond for the last row: "other.bin" is made, but "new.bin" is asked
        // for and does not exist. Its folder must still come back as "Sub", so a kept parent has
        // to be checked even when the file itself is missing.
        const char* pszExpected;
    } s_aCases[] = {
        {"a file", "Others/File/settings.ini", "Others/File/settings.ini",
         "Others/File/SETTINGS.INI", u"C:\\Others\\File\\settings.ini", "Others/File/SETTINGS.INI"},
        {"a folder above the file", "Others/Folder/sub/data.bin", "Others/Folder/sub",
         "Others/Folder/SUB/data.bin", u"C:\\Others\\Folder\\sub\\data.bin",
         "Others/Folder/SUB/data.bin"},
        {"a folder above a file yet to be made", "Others/Tail/sub/old.bin", "Others/Tail/sub",
         "Others/Tail/Sub/other.bin", u"C:\\Others\\Tail\\sub\\new.bin", "Others/Tail/Sub/new.bin"},
    };
    fs::remove_all(m_oDrive / "Others");
    for (const auto& oCase : s_aCases)
    {
        SCOPED_TRACE(oCase.pszCase);
        Touch(m_oDrive / oCase.pszFirst);
        const std::u16string sFirst = u"C:\\" + fs::path(oCase.pszFirst).u16string();
        fs::path oReal;
        for (int i = 0; i < 2; ++i)  // the second from what the first walk kept
        {
            ASSERT_EQ(MapWindowsPath(sFirst, oReal), ERROR_SUCCESS);
            ASSERT_EQ(oReal, m_oDrive / oCase.pszFirst);
        }
        // Done through std::filesystem, so ForgetMappedPath is not called, just as when another
        // process removes the files. The mapping has to notice on its own that a kept path no
        // longer holds.
        fs::remove_all(m_oDrive / oCase.pszRemoved);
        Touch(m_oDrive / oCase.pszSecond);
        ASSERT_EQ(MapWindowsPath(oCase.sPath, oReal), ERROR_SUCCESS);
        EXPECT_EQ(oReal, m_oDrive / oCase.pszExpected);
    }
}

TEST_F(WindowsPathTest, AKeptListingSeesWhatOthersMakeAfterIt)
{
    // A folder listed for a name in another case keeps its listing while its
    // change time stays; a file that others make in it afterwards is found.
    fs::remove_all(m_oDrive / "Listed");
    Touch(m_oDrive / "Listed/Present.txt");
    // The pause separates the folder's last change from the first listing. If both fell into the
    // same tick of the file system's clock, an equal change time could not prove that the listing
    // is still current.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));  // older than a racy listing
    // The rows are steps of one sequence and must stay in this order. The third maps "later.txt"
    // while it is missing and gets the given spelling back; the fourth makes "Later.TXT", which
    // changes the folder's time, and the same path must now give the new file's spelling.
    const struct
    {
        const char* pszCase;
        const char* pszMadeBefore;  // by others, below drive C, before the mapping
        std::u16string_view sPath;
        const char* pszExpected;
    } s_aCases[] = {
        {"another case, from the disk", nullptr, u"C:\\Listed\\PRESENT.TXT", "Listed/Present.txt"},
        {"another case, from the kept listing", nullptr, u"C:\\listed\\present.TXT",
         "Listed/Present.txt"},
        {"a missing name", nullptr, u"C:\\Listed\\later.txt", "Listed/later.txt"},
        {"a file made after the listing", "Listed/Later.TXT", u"C:\\Listed\\later.txt",
         "Listed/Later.TXT"},
    };
    for (const auto& oCase : s_aCases)
    {
        SCOPED_TRACE(oCase.pszCase);
        if (oCase.pszMadeBefore != nullptr)
            Touch(m_oDrive / oCase.pszMadeBefore);
        fs::path oReal;
        ASSERT_EQ(MapWindowsPath(oCase.sPath, oReal), ERROR_SUCCESS);
        EXPECT_EQ(oReal, m_oDrive / oCase.pszExpected);
    }
}

// Only what lies below a "drive-x" folder has a Windows form: "registry" is inside the machine
// root but on no drive, so it gives an empty string, as do a path outside the root and a relative
// one. A drive's root keeps its backslash, "C:\".
TEST_F(WindowsPathTest, RealPathsTurnBackIntoWindowsForm)
{
    EXPECT_EQ(ToWindowsPath(m_oDrive / "ProgramData" / "a b"), u"C:\\ProgramData\\a b");
    EXPECT_EQ(ToWindowsPath(m_oDrive), u"C:\\");
    EXPECT_EQ(ToWindowsPath(m_oRoot / "drive-z" / "x"), u"Z:\\x");
    EXPECT_EQ(ToWindowsPath(m_oRoot / "registry"), u"");
    EXPECT_EQ(ToWindowsPath("/etc/passwd"), u"");
    EXPECT_EQ(ToWindowsPath("relative/path"), u"");

    fs::path oReal;
    // The round trip gives the same text because the folders on disk are spelt as GetTempPath
    // spells them; the file itself need not exist.
    ASSERT_EQ(MapWindowsPath(GetTempPath() + u"file.log", oReal), ERROR_SUCCESS);
    EXPECT_EQ(ToWindowsPath(oReal), GetTempPath() + u"file.log");
}

TEST_F(WindowsPathTest, ListsInWindowsOrder)
{
    for (const char* pszName : {"b.txt", "A.txt", "_x", "a1", "Zeta", "~tilde"})
        Touch(m_oDrive / "Listing" / pszName);
    fs::create_directories(m_oDrive / "Listing" / "sub");

    std::vector<DirectoryEntry> voEntries;
    ASSERT_EQ(ListDirectory(u"c:\\LISTING", voEntries), ERROR_SUCCESS);
    std::vector<std::u16string> vsNames;
    vsNames.reserve(voEntries.size());
    for (const DirectoryEntry& oEntry : voEntries)
        vsNames.push_back(oEntry.sName);
    // Names are ordered by their upper-case form, after "." and "..". "A.TXT" comes before "A1"
    // because '.' (0x2E) is below '1' (0x31), and "ZETA" before "_X" because 'Z' (0x5A) is below
    // '_' (0x5F). Lower-casing instead would put "_x" (0x5F) ahead of 'a' (0x61).
    const std::vector<std::u16string> vsExpected = {u".",   u"..",   u"A.txt", u"a1",    u"b.txt",
                                                    u"sub", u"Zeta", u"_x",    u"~tilde"};
    EXPECT_EQ(vsNames, vsExpected);

    EXPECT_EQ(voEntries[0].dwAttributes, FILE_ATTRIBUTE_DIRECTORY);
    // Index 5 is "sub" in the order checked above, and index 2 is "A.txt"; a name added to the
    // listing shifts these.
    EXPECT_EQ(voEntries[5].dwAttributes, FILE_ATTRIBUTE_DIRECTORY);
    EXPECT_EQ(voEntries[2].dwAttributes, FILE_ATTRIBUTE_NORMAL);
    EXPECT_EQ(voEntries[2].uiSize, 1u);
    // Write times count steps of 100 nanoseconds from 1601; the 11644473600 seconds up to 1970
    // give this number. A time left in Unix seconds would be far below it.
    EXPECT_GT(voEntries[2].uiLastWriteTime, 116444736000000000ull);  // after 1970
}

TEST_F(WindowsPathTest, DriveRootListsNoDotEntries)
{
    std::vector<DirectoryEntry> voEntries;
    ASSERT_EQ(ListDirectory(u"C:\\", voEntries), ERROR_SUCCESS);
    // Stops the test here if the list is empty, as front() on an empty vector is undefined.
    ASSERT_FALSE(voEntries.empty());
    EXPECT_NE(voEntries.front().sName, u".");
}

TEST_F(WindowsPathTest, ListingErrorsLeaveTheOutputUnchanged)
{
    // The row "a file" asks for "FILE", so the name is first found in another case and then
    // refused as no folder, which is why it gives ERROR_DIRECTORY and not ERROR_PATH_NOT_FOUND.
    Touch(m_oDrive / "Plain" / "file");
    static const struct
    {
        const char* pszCase;
        std::u16string_view sFolder;
        LSTATUS lResult;
    } s_aCases[] = {
        {"missing folder", u"C:\\No\\Such\\Folder", ERROR_PATH_NOT_FOUND},
        {"a file", u"C:\\Plain\\FILE", ERROR_DIRECTORY},
        {"malformed", u"relative", ERROR_INVALID_NAME},
    };
    for (const auto& oCase : s_aCases)
    {
        SCOPED_TRACE(oCase.pszCase);
        // Starts with one recognisable entry, so that a failed listing that cleared or extended
        // the vector would be seen.
        std::vector<DirectoryEntry> voEntries(1, DirectoryEntry{u"kept", 0, 0, 0});
        EXPECT_EQ(ListDirectory(oCase.sFolder, voEntries), oCase.lResult);
        ASSERT_EQ(voEntries.size(), 1u);
        EXPECT_EQ(voEntries[0].sName, u"kept");
    }
}

}  // namespace
}  // namespace platform
