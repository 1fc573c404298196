/*
 * Runs the private-profile functions against real files and checks the values they read as well as
 * the exact bytes they leave behind. The fixture names one settings file in two ways: the
 * Windows-form path that the functions take and the real path it maps to. Most tests put raw bytes
 * in place through the real path, call the functions through the Windows-form path, then compare
 * values, bytes or the inode. Every test gets a folder of its own, so none sees a file that
 * another test of the same run wrote.
 */
#include "platform/profile/privateprofile.h"

#include "platform/core/text.h"
#include "platform/files/fileoperations.h"
#include "platform/paths/windowspath.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace
{

class PrivateProfileTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The counter lasts for the whole process, so the tests of one run use the folders 0, 1, 2
        // and so on.
        static int s_iFolder = 0;
        const std::u16string sFolder =
            u"C:\\ProgramData\\profile\\" + platform::Utf8ToUtf16(std::to_string(s_iFolder++));
        ASSERT_EQ(platform::CreateDirectoryTree(sFolder), ERROR_SUCCESS);
        m_sFile = sFolder + u"\\settings.ini";
        ASSERT_EQ(platform::MapWindowsPath(m_sFile, m_oReal), ERROR_SUCCESS);
    }

    void WriteRaw(const std::string& sBytes) const
    {
        // Opening for output empties the file first, and binary mode keeps the line ends as given.
        // The stream closes when the method returns, so the bytes are in the file before the next
        // profile call reads it.
        std::ofstream oStream(m_oReal, std::ios::binary);
        oStream << sBytes;
    }

    std::string ReadRaw() const
    {
        std::ifstream oStream(m_oReal, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(oStream), {});
    }

    std::u16string Get(const char16_t* pszSection, const char16_t* pszKey) const
    {
        // The default "<absent>" tells a missing key from a key with an empty value, which reads
        // as empty text. Values of more than 255 characters would come back cut.
        WCHAR achBuffer[256];
        platform::GetPrivateProfileStringW(pszSection, pszKey, u"<absent>", achBuffer, 256,
                                           m_sFile.c_str());
        return achBuffer;
    }

    std::u16string m_sFile;
    std::filesystem::path m_oReal;
};

TEST_F(PrivateProfileTest, ReadsTheFileFormsThatHandWrittenFilesUse)
{
    // One text mixes the three line ends: CR LF, a lone LF and, after "Spaced Value  ", a lone CR.
    // If the lone CR did not end its line, Quoted would be read as part of the value of Name.
    WriteRaw(
        "\xEF\xBB\xBF; a comment\r\n"
        "[Main]\n"
        "  Name = Spaced Value  \r"
        "Quoted=\"  kept  \"\n"
        "Single='x'\n"
        "NoEquals\n"
        "[ Other ]\r\n"
        "name=second\r\n"
        "Empty=\r\n");
    const struct
    {
        const char16_t* pszSection;
        const char16_t* pszKey;
        const char16_t* pszValue;
    } s_aCases[] = {
        {u"Main", u"Name", u"Spaced Value"}, {u"MAIN", u"name", u"Spaced Value"},
        {u"Main", u"Quoted", u"  kept  "},   {u"Main", u"Single", u"x"},
        {u"Main", u"NoEquals", u"<absent>"}, {u"Other", u"Name", u"second"},
        {u"Other", u"Empty", u""},           {u"Missing", u"Name", u"<absent>"},
        {u"; a comment", u"x", u"<absent>"},
    };
    for (const auto& oCase : s_aCases)
    {
        SCOPED_TRACE(platform::Utf16ToUtf8(std::u16string(oCase.pszSection) + u"/" + oCase.pszKey));
        EXPECT_EQ(Get(oCase.pszSection, oCase.pszKey), oCase.pszValue);
    }
}

TEST_F(PrivateProfileTest, AFileChangedBehindTheReaderIsReadAgain)
{
    // Reads of one file reuse its parsed lines; a rewrite of the same size,
    // by anyone, must still be seen by the next read, and so must another
    // file read in between.
    WriteRaw("[Fax]\nNumber=1111\n");
    EXPECT_EQ(Get(u"Fax", u"Number"), u"1111");
    EXPECT_EQ(Get(u"Fax", u"Number"), u"1111");
    // Both contents are 18 bytes long, so the size alone cannot tell the reader that the file is
    // another one.
    WriteRaw("[Fax]\nNumber=2222\n");
    EXPECT_EQ(Get(u"Fax", u"Number"), u"2222");
    ASSERT_TRUE(platform::WritePrivateProfileStringW(u"Fax", u"Number", u"3333", m_sFile.c_str()));
    EXPECT_EQ(Get(u"Fax", u"Number"), u"3333");
    // Lines kept from the last read would still answer 3333 here; a file that is gone has to read
    // as absent.
    std::filesystem::remove(m_oReal);
    EXPECT_EQ(Get(u"Fax", u"Number"), u"<absent>");
}

TEST_F(PrivateProfileTest, WritesKeepTheFileAndTheSpellingOfNames)
{
    WriteRaw("; keep me\r\n[Main]\r\nName=old\r\n\r\n[Tail]\r\nx=1\r\n");
    ASSERT_TRUE(
        platform::WritePrivateProfileStringW(u"MAIN", u"NAME", u"new\r\nline", m_sFile.c_str()));
    ASSERT_TRUE(platform::WritePrivateProfileStringW(u"main", u"Added", u"2", m_sFile.c_str()));
    ASSERT_TRUE(platform::WritePrivateProfileStringW(u"Fresh", u"k", u"v", m_sFile.c_str()));
    // CR and LF each become one blank, so "new\r\nline" is stored with two. The added key goes
    // below the last key of its section and above the blank line, while a new section is put at
    // the end of the file.
    EXPECT_EQ(ReadRaw(),
              "; keep me\r\n[Main]\r\nName=new  line\r\nAdded=2\r\n\r\n[Tail]\r\nx=1\r\n"
              "[Fresh]\r\nk=v\r\n");
}

TEST_F(PrivateProfileTest, AKeysWriteGivesTheFileOfKeyByKeyWritesInOneReplacement)
{
    const std::string sStart = "; keep me\r\n[Main]\r\nName=old\r\nGone=x\r\n\r\n[Tail]\r\nx=1\r\n";
    // The order matters: Added is set twice and 3 has to win. The list also removes a key that is
    // there, removes one that is not, and sets an empty value, which is not a removal.
    const platform::ProfileKey s_aoKeys[] = {
        {u"NAME", u"new\r\nline"}, {u"Added", u"2"}, {u"gone", nullptr},
        {u"Missing", nullptr},     {u"Added", u"3"}, {u"Last", u""},
    };
    const struct
    {
        const char* pszName;
        const char16_t* pszSection;
    } s_aCases[] = {{"an existing section", u" main "}, {"a new section", u"Fresh"}};
    for (const auto& oCase : s_aCases)
    {
        SCOPED_TRACE(oCase.pszName);
        WriteRaw(sStart);
        for (const platform::ProfileKey& oKey : s_aoKeys)
            ASSERT_TRUE(platform::WritePrivateProfileStringW(oCase.pszSection, oKey.pszKey,
                                                             oKey.pszValue, m_sFile.c_str()));
        const std::string sKeyByKey = ReadRaw();
        WriteRaw(sStart);
        ASSERT_TRUE(
            platform::WritePrivateProfileKeysW(oCase.pszSection, s_aoKeys, m_sFile.c_str()));
        // The expected bytes come from the key-by-key run on the same start text, so the two ways
        // of writing are held to each other and not to a fixed text.
        EXPECT_EQ(ReadRaw(), sKeyByKey);
    }

    // A save that changes nothing leaves the file in place; a null key or
    // section writes nothing.
    struct stat oBefore
    {
    };
    ASSERT_EQ(::stat(m_oReal.c_str(), &oBefore), 0);
    const platform::ProfileKey s_aoNothing[] = {{u"Missing", nullptr}};
    EXPECT_TRUE(platform::WritePrivateProfileKeysW(u"Main", s_aoNothing, m_sFile.c_str()));
    EXPECT_TRUE(platform::WritePrivateProfileKeysW(u"Main", {}, m_sFile.c_str()));
    // The valid key comes before the null one on purpose: the read of "k" at the end shows that it
    // was not written either.
    const platform::ProfileKey s_aoNullKey[] = {{u"k", u"v"}, {nullptr, u"v"}};
    EXPECT_FALSE(platform::WritePrivateProfileKeysW(u"Main", s_aoNullKey, m_sFile.c_str()));
    EXPECT_FALSE(platform::WritePrivateProfileKeysW(nullptr, s_aoNothing, m_sFile.c_str()));
    struct stat oAfter
    {
    };
    ASSERT_EQ(::stat(m_oReal.c_str(), &oAfter), 0);
    // A replacement renames a new file into place, which would change the inode; the same number
    // shows that the file was left alone.
    EXPECT_EQ(oAfter.st_ino, oBefore.st_ino);
    EXPECT_EQ(Get(u"Main", u"k"), u"<absent>");
}

TEST_F(PrivateProfileTest, AFileThatCannotBeReadIsNeverOverwritten)
{
    // Larger than any settings file: read as empty, never rewritten.
    WriteRaw("[A]\r\nk=v\r\n" + std::string(platform::kMaxProfileFile, ';'));
    EXPECT_EQ(Get(u"A", u"k"), u"<absent>");
    EXPECT_FALSE(platform::WritePrivateProfileStringW(u"A", u"k", u"w", m_sFile.c_str()));
    // "[A]\r\n" and "k=v\r\n" are 5 bytes each, which gives the 10 bytes in front of the filler.
    EXPECT_EQ(std::filesystem::file_size(m_oReal), 10 + platform::kMaxProfileFile);

    // Root reads a file whatever its mode, so this part can only be checked as another user.
    if (::geteuid() != 0)
    {
        WriteRaw("[A]\r\nk=v\r\n");
        ::chmod(m_oReal.c_str(), 0);
        // The folder still allows a rename, so a writer that took the unreadable file for an empty
        // one would succeed and lose its content.
        EXPECT_FALSE(platform::WritePrivateProfileSectionA("A", nullptr, m_sFile));
        ::chmod(m_oReal.c_str(), 0600);
        EXPECT_EQ(ReadRaw(), "[A]\r\nk=v\r\n");
    }
}

TEST_F(PrivateProfileTest, ConcurrentWritersOfOneProcessLoseNothing)
{
    std::vector<std::thread> voThreads;
    voThreads.reserve(8);
    for (int iThread = 0; iThread < 8; ++iThread)
    {
        voThreads.emplace_back(
            [this, iThread]
            {
                for (int i = 0; i < 20; ++i)
                {
                    // Thread and number make 160 different keys, so a write that replaced the file
                    // from stale content would show up as a missing entry.
                    const std::u16string sKey = platform::Utf8ToUtf16(
                        "t" + std::to_string(iThread) + "k" + std::to_string(i));
                    platform::WritePrivateProfileStringW(u"Shared", sKey.c_str(), u"1",
                                                         m_sFile.c_str());
                }
            });
    }
    for (std::thread& oThread : voThreads)
        oThread.join();
    char achList[8192];
    platform::GetPrivateProfileSectionA("Shared", achList, sizeof achList, m_sFile);
    int iEntries = 0;
    // Each step skips one entry and its NUL; the empty string that closes the list ends the loop.
    for (const char* p = achList; *p != '\0'; p += std::strlen(p) + 1)
        ++iEntries;
    EXPECT_EQ(iEntries, 8 * 20);
}

TEST_F(PrivateProfileTest, SectionListsAreCutTheWindowsWay)
{
    // The literal's own closing NUL follows the last "\0" and so ends the double-NUL list.
    ASSERT_TRUE(platform::WritePrivateProfileSectionA("S", "a=1\0bb=22\0ccc=333\0", m_sFile));
    char achExact[19];
    // "a=1\0bb=22\0ccc=333\0" is 18 bytes, and the final NUL makes 19.
    EXPECT_EQ(platform::GetPrivateProfileSectionA("S", achExact, sizeof achExact, m_sFile), 18u);
    EXPECT_EQ(std::string(achExact, 19), std::string("a=1\0bb=22\0ccc=333\0\0", 19));
    char achShort[12];
    // Of 12 bytes two are kept for the closing NULs, so 10 are placed: "a=1" and "bb=22" with
    // their NULs, 4 + 6.
    EXPECT_EQ(platform::GetPrivateProfileSectionA("S", achShort, sizeof achShort, m_sFile), 10u);
    EXPECT_EQ(achShort[10], '\0');
    EXPECT_EQ(achShort[11], '\0');
    EXPECT_EQ(std::string(achShort), "a=1");
    // The 'x' shows that the call itself writes the NUL, even though it answers 0.
    char achTiny[1] = {'x'};
    EXPECT_EQ(platform::GetPrivateProfileSectionA("S", achTiny, 1, m_sFile), 0u);
    EXPECT_EQ(achTiny[0], '\0');
}

}  // namespace
