#include "utilities/utilitiesdll/utf8ini.h"

#include "platform/core/text.h"
#include "platform/files/fileoperations.h"
#include "platform/paths/windowspath.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace
{

class UTF8IniTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        static int s_iFolder = 0;
        const std::u16string sFolder =
            u"C:\\ProgramData\\utf8ini\\" + platform::Utf8ToUtf16(std::to_string(s_iFolder++));
        ASSERT_EQ(platform::CreateDirectoryTree(sFolder), ERROR_SUCCESS);
        m_sFile = sFolder + u"\\settings.ini";
    }

    std::string FileBytes() const
    {
        std::filesystem::path oReal;
        EXPECT_EQ(platform::MapWindowsPath(m_sFile, oReal), ERROR_SUCCESS);
        std::ifstream oStream(oReal, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(oStream), {});
    }

    const WCHAR* File() const { return m_sFile.c_str(); }

    UTF8Ini m_oIni;
    std::u16string m_sFile;
};

TEST_F(UTF8IniTest, StringReadsCutToTheBufferAndAnswerWhatWasCopied)
{
    const std::u16string sLong(300, u'x');
    ASSERT_TRUE(m_oIni.WritePrivateProfileStringW(u"S", u"Long", sLong.c_str(), File()));
    std::vector<WCHAR> vchSmall(256, u'?');
    EXPECT_EQ(m_oIni.GetPrivateProfileStringW(u"S", u"Long", u"", vchSmall.data(), 256, File()),
              255);
    EXPECT_EQ(std::u16string(vchSmall.data()), sLong.substr(0, 255));
    std::vector<WCHAR> vchLarge(600, u'?');
    EXPECT_EQ(m_oIni.GetPrivateProfileStringW(u"S", u"Long", u"", vchLarge.data(), 600, File()),
              300);
    EXPECT_EQ(std::u16string(vchLarge.data()), sLong);

    WCHAR achBuffer[16];
    EXPECT_EQ(m_oIni.GetPrivateProfileStringW(u"S", u"Absent", nullptr, achBuffer, 16, File()), 0);
    EXPECT_EQ(achBuffer[0], 0);
    EXPECT_EQ(m_oIni.GetPrivateProfileStringW(u"S", u"Absent", u"dflt", achBuffer, 16, File()), 4);
    EXPECT_EQ(std::u16string(achBuffer), u"dflt");
    EXPECT_EQ(m_oIni.GetPrivateProfileStringW(nullptr, u"Long", u"d", achBuffer, 16, File()), 0);
    EXPECT_EQ(m_oIni.GetPrivateProfileStringW(u"S", u"Long", u"d", achBuffer, 0, File()), 0);
}

TEST_F(UTF8IniTest, IntegersAndTheirDefaults)
{
    ASSERT_TRUE(m_oIni.WritePrivateProfileInt(u"N", u"Negative", -42, File()));
    ASSERT_TRUE(m_oIni.WritePrivateProfileStringW(u"N", u"Word", u"abc", File()));
    EXPECT_EQ(static_cast<int>(m_oIni.GetPrivateProfileIntW(u"N", u"Negative", 7, File())), -42);
    EXPECT_EQ(m_oIni.GetPrivateProfileIntW(u"N", u"Word", 7, File()), 7u);
    EXPECT_EQ(m_oIni.GetPrivateProfileIntW(u"N", u"Absent", 7, File()), 7u);
    // A null section answers the default without reading the file.
    EXPECT_EQ(m_oIni.GetPrivateProfileIntW(nullptr, u"Negative", 9, File()), 9u);
    const WCHAR achLoneSurrogate[] = {0xD800, 0};
    EXPECT_EQ(m_oIni.GetPrivateProfileIntW(achLoneSurrogate, u"Negative", 9, File()), 9u);
}

TEST_F(UTF8IniTest, StructuresRoundTripAndAreCheckedForSizeAndIntegrity)
{
    const struct
    {
        std::uint32_t uiA;
        std::uint16_t usB;
        std::uint8_t abC[2];
    } oStored = {0xDEADBEEF, 0x1234, {7, 9}};
    ASSERT_TRUE(m_oIni.WritePrivateProfileStructW(u"B", u"Blob", &oStored, sizeof oStored, File()));
    auto oRead = oStored;
    std::memset(&oRead, 0xAB, sizeof oRead);
    ASSERT_TRUE(m_oIni.GetPrivateProfileStructW(u"B", u"Blob", &oRead, sizeof oRead, File()));
    EXPECT_EQ(std::memcmp(&oRead, &oStored, sizeof oRead), 0);

    std::uint8_t abWrongSize[4] = {1, 1, 1, 1};
    EXPECT_FALSE(m_oIni.GetPrivateProfileStructW(u"B", u"Blob", abWrongSize, 4, File()));
    EXPECT_EQ(abWrongSize[0], 0) << "the buffer is cleared even when nothing is read";
    std::uint8_t abAbsent[4] = {1, 1, 1, 1};
    EXPECT_FALSE(m_oIni.GetPrivateProfileStructW(u"B", u"Absent", abAbsent, 4, File()));
    EXPECT_EQ(abAbsent[3], 0);

    // A damaged checksum byte.
    WCHAR achText[64];
    ASSERT_GT(m_oIni.GetPrivateProfileStringW(u"B", u"Blob", u"", achText, 64, File()), 0);
    std::u16string sDamaged(achText);
    sDamaged.back() = sDamaged.back() == u'0' ? u'1' : u'0';
    ASSERT_TRUE(m_oIni.WritePrivateProfileStringW(u"B", u"Blob", sDamaged.c_str(), File()));
    EXPECT_FALSE(m_oIni.GetPrivateProfileStructW(u"B", u"Blob", &oRead, sizeof oRead, File()));
}

TEST_F(UTF8IniTest, SectionsWithNonAsciiTextRoundTripAsUtf8)
{
    const std::u16string sList = std::u16string(u"Name=Grüße") + u'\0' + u"Ключ=значение" + u'\0' +
                                 u"Emoji=\U0001F5A8" + u'\0' + u'\0';
    ASSERT_TRUE(m_oIni.WritePrivateProfileSectionW(u"Wasserzeichen", sList.c_str(), File()));
    EXPECT_NE(FileBytes().find("Name=Gr\xC3\xBC\xC3\x9F"
                               "e"),
              std::string::npos)
        << "the file holds UTF-8 bytes";
    EXPECT_EQ(FileBytes().rfind("\xEF\xBB\xBF", 0), std::string::npos) << "no byte-order mark";

    std::vector<WCHAR> vchBuffer(256, u'?');
    const unsigned int cbRead = m_oIni.GetPrivateProfileSectionW(
        u"wasserzeichen", vchBuffer.data(), static_cast<DWORD>(vchBuffer.size() * 2), File());
    EXPECT_EQ(cbRead, (sList.size() - 1) * 2);
    EXPECT_EQ(std::u16string(vchBuffer.data(), sList.size()), sList);

    WCHAR achValue[32];
    m_oIni.GetPrivateProfileStringW(u"Wasserzeichen", u"Ключ", u"", achValue, 32, File());
    EXPECT_EQ(std::u16string(achValue), u"значение");

    ASSERT_TRUE(m_oIni.WritePrivateProfileSectionW(u"Wasserzeichen", nullptr, File()));
    EXPECT_EQ(m_oIni.GetPrivateProfileSectionW(u"Wasserzeichen", vchBuffer.data(), 512, File()),
              0u);
}

TEST_F(UTF8IniTest, SectionReadIntoATooSmallBufferKeepsTheFinalNul)
{
    const std::u16string sList =
        std::u16string(u"alpha=1") + u'\0' + u"beta=2" + u'\0' + u"gamma=3" + u'\0' + u'\0';
    ASSERT_TRUE(m_oIni.WritePrivateProfileSectionW(u"S", sList.c_str(), File()));
    std::vector<WCHAR> vchBuffer(12, u'?');
    const unsigned int cbRead =
        m_oIni.GetPrivateProfileSectionW(u"S", vchBuffer.data(), 24, File());
    EXPECT_LE(cbRead, 22u);
    EXPECT_EQ(vchBuffer[11], 0);
    EXPECT_EQ(std::u16string(vchBuffer.data()), u"alpha=1");
}

TEST_F(UTF8IniTest, SectionNamesInATooSmallBufferAnswerTheWholeUtf8Count)
{
    for (const char16_t* pszSection : {u"First", u"Second", u"Third"})
        ASSERT_TRUE(m_oIni.WritePrivateProfileStringW(pszSection, u"k", u"v", File()));
    // "First\0Second\0Third\0" is 19 UTF-8 bytes; 24 bytes hold 11 UTF-16 units.
    std::vector<WCHAR> vchBuffer(12, u'?');
    EXPECT_EQ(m_oIni.GetPrivateProfileSectionNamesW(vchBuffer.data(), 24, File()), 19u);
    EXPECT_EQ(std::u16string(vchBuffer.data()), u"First");
    EXPECT_EQ(vchBuffer[11], 0);
    std::vector<WCHAR> vchLarge(64, u'?');
    EXPECT_EQ(m_oIni.GetPrivateProfileSectionNamesW(vchLarge.data(), 128, File()), 19u);
    EXPECT_EQ(std::u16string(vchLarge.data(), 20),
              std::u16string(u"First") + u'\0' + u"Second" + u'\0' + u"Third" + u'\0' + u'\0');
}

TEST_F(UTF8IniTest, NullKeysAndValuesRemoveSectionsAndKeys)
{
    ASSERT_TRUE(m_oIni.WritePrivateProfileStringW(u"A", u"one", u"1", File()));
    ASSERT_TRUE(m_oIni.WritePrivateProfileStringW(u"A", u"two", u"2", File()));
    ASSERT_TRUE(m_oIni.WritePrivateProfileStringW(u"B", u"three", u"3", File()));
    ASSERT_TRUE(m_oIni.WritePrivateProfileStringW(u"A", u"one", nullptr, File()));
    EXPECT_EQ(m_oIni.GetPrivateProfileIntW(u"A", u"one", -1, File()), static_cast<unsigned>(-1));
    EXPECT_EQ(m_oIni.GetPrivateProfileIntW(u"A", u"two", -1, File()), 2u);
    ASSERT_TRUE(m_oIni.WritePrivateProfileStringW(u"a", nullptr, nullptr, File()));
    EXPECT_EQ(m_oIni.GetPrivateProfileIntW(u"A", u"two", -1, File()), static_cast<unsigned>(-1));
    EXPECT_EQ(m_oIni.GetPrivateProfileIntW(u"B", u"three", -1, File()), 3u);
    EXPECT_FALSE(m_oIni.WritePrivateProfileStringW(nullptr, u"k", u"v", File()));
    EXPECT_FALSE(m_oIni.WritePrivateProfileStringW(u"A", u"k", u"v", nullptr));
}

}  // namespace
