// The trace file writer: banners against a fixed clock, line ends, appending,
// names that would leave the temporary folder, and the per-user switch.
#include "utilities/debuggingandexceptions/logger.h"

#include "platform/paths/windowspath.h"
#include "platform/testing/faultinjectingregistrystore.h"
#include "platform/testing/memoryregistrystore.h"
#include "platform/testing/scopedregistrystore.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace
{

// Tests the logger by writing through it and comparing the exact bytes read back from the real
// file. The fixture replaces the clock with this fixed time, 5 March 2026 9:07, so that expected
// banners can be literal strings, and puts an in-memory registry in place for the switch. Many
// cases depend on when a logger is destroyed, because its destructor appends the closing banner;
// inner blocks set that moment. Files are named relative to the temporary folder and mapped to
// real paths for checking.
SYSTEMTIME FixedLocalTime()
{
    SYSTEMTIME st{};
    st.wYear = 2026;
    st.wMonth = 3;
    st.wDay = 5;
    st.wHour = 9;
    st.wMinute = 7;
    return st;
}

const std::string s_sHyphens(63, '-');

// Builds the expected banner independently of FormatEventBanner, with the date text passed in
// ready-made, so a formatting mistake cannot cancel itself out.
std::string Banner(const std::string& sEvent, const std::string& sWhen)
{
    return s_sHyphens + "\r\n" + sEvent + " logged at " + sWhen + "\r\n" + s_sHyphens + "\r\n\r\n";
}

class LoggerTest : public testing::Test
{
protected:
    LoggerTest() { Logger::SetLocalTimeSourceForTesting(&FixedLocalTime); }
    // The time source is process-wide, so it has to be reset or it would leak into later tests.
    ~LoggerTest() override { Logger::SetLocalTimeSourceForTesting(nullptr); }

    static std::filesystem::path RealTempPath(const std::u16string& sName)
    {
        std::filesystem::path oPath;
        EXPECT_EQ(platform::MapWindowsPath(platform::GetTempPath() + sName, oPath), ERROR_SUCCESS);
        return oPath;
    }

    // Reads in binary mode so that CR LF is compared as written. A file that cannot be opened also
    // yields an empty string, so an empty result alone does not prove that the file exists.
    static std::string Contents(const std::u16string& sName)
    {
        std::ifstream oFile(RealTempPath(sName), std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(oFile), std::istreambuf_iterator<char>());
    }

    // Declaration order matters: the fault injector refers to the store and the scope refers to
    // the injector. Destruction runs in reverse, so the scope ends before the objects it uses.
    platform::MemoryRegistryStore m_oStore;
    platform::FaultInjectingRegistryStore m_oFaulty{m_oStore};
    platform::ScopedRegistryStore m_oScope{m_oFaulty};
};

TEST_F(LoggerTest, BannersShowTheLocalTimeInTheirFixedForm)
{
    // Covers a blank-padded month, two-digit fields throughout, and a year below 1000, which is
    // printed without padding.
    const struct
    {
        WORD wYear, wMonth, wDay, wHour, wMinute;
        const char* pszWhen;
    } s_aCases[] = {
        {2026, 3, 5, 9, 7, " 3/05/2026  09:07"},
        {2026, 12, 31, 23, 59, "12/31/2026  23:59"},
        {987, 1, 1, 0, 0, " 1/01/987  00:00"},
    };
    for (const auto& oCase : s_aCases)
    {
        SCOPED_TRACE(oCase.pszWhen);
        SYSTEMTIME st{};
        st.wYear = oCase.wYear;
        st.wMonth = oCase.wMonth;
        st.wDay = oCase.wDay;
        st.wHour = oCase.wHour;
        st.wMinute = oCase.wMinute;
        EXPECT_EQ(Logger::FormatEventBanner(u"LDAP Check", st).ToUtf8(),
                  Banner("LDAP Check", oCase.pszWhen));
    }
}

TEST_F(LoggerTest, ANewFileGetsNoBannerAndAReopenedOneDoes)
{
    {
        Logger oLogger(u"LDAPTraceLog.txt", u"LDAP Check", false);
        ASSERT_TRUE(oLogger.IsOpen());
        // Checked separately because Contents returns "" for a missing file too.
        EXPECT_TRUE(std::filesystem::exists(RealTempPath(u"LDAPTraceLog.txt")));
        EXPECT_EQ(Contents(u"LDAPTraceLog.txt"), "");
        oLogger.LogMessage(u"first step");
    }
    // Each logger below ends with this banner, written by its destructor or by CloseLogFile.
    const std::string sClosing = Banner("Closing file...", " 3/05/2026  09:07");
    EXPECT_EQ(Contents(u"LDAPTraceLog.txt"), "first step\r\n" + sClosing);
    {
        // The different letter case must reach the same file, as Windows names ignore case; a
        // second file would leave the first one's contents unchanged. The file already holds data,
        // so this time the opening banner appears.
        Logger oLogger(u"ldaptracelog.TXT", u"LDAPAuthentication", false);
        oLogger.LogMessage(u"second step");
    }
    EXPECT_EQ(Contents(u"LDAPTraceLog.txt"), "first step\r\n" + sClosing +
                                                 Banner("LDAPAuthentication", " 3/05/2026  09:07") +
                                                 "second step\r\n" + sClosing);
    {
        Logger oLogger(u"LDAPTraceLog.txt", u"Fresh", true);  // emptied: no banner
        oLogger.LogMessage(u"only");
        // The destructor runs after this explicit close; the expected text has one closing banner,
        // which shows that the second close writes nothing.
        oLogger.CloseLogFile();
        EXPECT_FALSE(oLogger.IsOpen());
        oLogger.LogMessage(u"after closing");
    }
    EXPECT_EQ(Contents(u"LDAPTraceLog.txt"), "only\r\n" + sClosing);
}

TEST_F(LoggerTest, EveryMessageEndsALine)
{
    const struct
    {
        const char16_t* pszText;
        const char* pszWritten;
    } s_aCases[] = {
        {u"plain", "plain\r\n"},
        {u"ended\r\n", "ended\r\n"},
        {u"feed only\n", "feed only\n"},
        {u"   ", ""},
        {u"", ""},
        {u"Grüße €",
         "Gr\xFC\xDF"
         "e \x80\r\n"},  // the ANSI code page
    };
    // Text that ends in a line feed stays as it is, even without a carriage return, and blank or
    // empty text writes nothing. In the last case the euro sign becomes the single byte 0x80.
    for (const auto& oCase : s_aCases)
    {
        SCOPED_TRACE(oCase.pszWritten);
        {
            Logger oLogger(u"lines.txt", u"Lines", true);
            oLogger.LogMessage(oCase.pszText);
            // Read while the logger is still open, so the closing banner is not in the file yet.
            EXPECT_EQ(Contents(u"lines.txt"), oCase.pszWritten);
        }
    }
    // Overwriting discards the closing banner left by the last loop pass, so only the CR LF of
    // NewLine remains; the blank event adds nothing.
    Logger oLogger(u"lines.txt", u"Lines", true);
    oLogger.NewLine();
    oLogger.LogNewEvent(u"  ");
    EXPECT_EQ(Contents(u"lines.txt"), "\r\n");
}

TEST_F(LoggerTest, TwoWritersAppendToOneFile)
{
    Logger oFirst(u"shared.txt", u"Shared", true);
    // Opens without overwriting while the file is still empty, so it writes no opening banner
    // either.
    Logger oSecond(u"shared.txt", u"Shared", false);
    oFirst.LogMessage(u"one");
    oSecond.LogMessage(u"two");
    // The first writer's own position is still behind "one"; without the seek to the end this
    // would overwrite "two".
    oFirst.LogMessage(u"three");
    EXPECT_EQ(Contents(u"shared.txt"), "one\r\ntwo\r\nthree\r\n");
}

TEST_F(LoggerTest, NamesThatWouldLeaveTheTemporaryFolderAreRefused)
{
    // Created first so that the accepted nested name has a folder to go into.
    std::filesystem::create_directories(RealTempPath(u"sub"));
    {
        Logger oLogger(u"sub\\inner.txt", u"Inner", false);
        EXPECT_TRUE(oLogger.IsOpen());
    }
    // The names with a colon fail on that character, whether it marks a drive or a stream. A
    // leading or doubled separator gives an empty component, and "." and ".." are refused wherever
    // they stand, so "sub\..\..\x.txt" stops at its second component. The blank name is turned
    // away before it is split.
    for (const char16_t* pszName :
         {u"..\\escape.txt", u"C:\\Windows\\escape.txt", u"\\escape.txt", u"sub\\..\\..\\x.txt",
          u"file.txt:stream", u"sub\\\\double.txt", u"./dot.txt", u"  "})
    {
        SCOPED_TRACE(CVString(pszName).ToUtf8());
        Logger oLogger(pszName, u"Refused", false);
        EXPECT_FALSE(oLogger.IsOpen());
    }
    // A closed logger could still have left a file behind, so the place where the first name
    // points is checked as well.
    std::filesystem::path oEscape;
    ASSERT_EQ(platform::MapWindowsPath(platform::GetTempPath() + u"..\\escape.txt", oEscape),
              ERROR_SUCCESS);
    EXPECT_FALSE(std::filesystem::exists(oEscape));
}

TEST_F(LoggerTest, LinksAreNotFollowed)
{
    // Lies above the temporary folder, so a followed link would change a file outside it.
    const std::filesystem::path oOutside = RealTempPath(u"").parent_path().parent_path() / "victim";
    {
        std::ofstream oVictim(oOutside, std::ios::binary);
        oVictim << "keep me";
    }
    std::filesystem::create_symlink(oOutside, RealTempPath(u"link.txt"));
    std::filesystem::create_directories(RealTempPath(u"").parent_path().parent_path() /
                                        "elsewhere");
    std::filesystem::create_directory_symlink(
        RealTempPath(u"").parent_path().parent_path() / "elsewhere", RealTempPath(u"linkdir"));
    // In the first name the file itself is the link, in the second a folder on the way to it.
    for (const char16_t* pszName : {u"link.txt", u"linkdir\\trace.txt"})
    {
        SCOPED_TRACE(CVString(pszName).ToUtf8());
        // Overwriting matters here because a followed link would empty the target at opening,
        // before any message is written.
        for (bool fOverwrite : {false, true})
        {
            Logger oLogger(pszName, u"Linked", fOverwrite);
            EXPECT_FALSE(oLogger.IsOpen());
            oLogger.LogMessage(u"written through a link");
        }
    }
    std::ifstream oVictim(oOutside, std::ios::binary);
    EXPECT_EQ(
        std::string(std::istreambuf_iterator<char>(oVictim), std::istreambuf_iterator<char>()),
        "keep me");
    // The folder behind the link must not have gained a file, which an open that followed the link
    // would have created.
    EXPECT_FALSE(std::filesystem::exists(RealTempPath(u"").parent_path().parent_path() /
                                         "elsewhere" / "trace.txt"));
}

TEST_F(LoggerTest, TheSwitchIsABooleanOfTheUsersLoggingKey)
{
    EXPECT_FALSE(Logger::IsLoggingEnabledW(u"LDAP"));  // no "Logging" key
    const std::u16string sKey = u"HKCU\\Software\\Velkor\\PrinterDriver\\V5.0\\Logging";
    ASSERT_EQ(m_oStore.SetValue(sKey, u"LDAP", REG_BINARY, std::vector<std::uint8_t>{1}),
              ERROR_SUCCESS);
    EXPECT_TRUE(Logger::IsLoggingEnabledW(u"LDAP"));
    // Value names are matched without regard to case.
    EXPECT_TRUE(Logger::IsLoggingEnabledW(u"ldap"));
    EXPECT_FALSE(Logger::IsLoggingEnabledW(u"Other"));
    EXPECT_FALSE(Logger::IsLoggingEnabledW(u"  "));
    EXPECT_FALSE(Logger::IsLoggingEnabledW(u""));
    // Two bytes starting with 0 read as false, so a non-zero byte further on does not switch
    // tracing on.
    ASSERT_EQ(m_oStore.SetValue(sKey, u"LDAP", REG_BINARY, std::vector<std::uint8_t>{0, 1}),
              ERROR_SUCCESS);
    EXPECT_FALSE(Logger::IsLoggingEnabledW(u"LDAP"));
    // Set back to true before the fault is injected, so that the false below can only come from
    // the failing query and not from the stored value.
    ASSERT_EQ(m_oStore.SetValue(sKey, u"LDAP", REG_BINARY, std::vector<std::uint8_t>{1}),
              ERROR_SUCCESS);
    m_oFaulty.InjectFault(platform::FaultInjectingRegistryStore::OperationEnum::QueryValue,
                          ERROR_BADDB);
    EXPECT_FALSE(Logger::IsLoggingEnabledW(u"LDAP"));
}

}  // namespace
