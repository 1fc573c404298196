// Tests of the INI reader and writer: the private-profile answers, the file
// edits, and files that are short, odd or not there.
#include "renderingutilities/watermark/watermarkinifile.h"

#include "renderingutilities/watermark/watermarktestsupport_internal.h"

#include <gtest/gtest.h>

#include <string>

using watermarktest::FreshStorePath;
using watermarktest::ReadRaw;
using watermarktest::WriteRaw;

// Runs the string reader over one file that mixes line ends, letter case, quotes and blanks, then
// checks refused calls.
TEST(WatermarkIniFileTest, StringReaderAnswersAsThePrivateProfileFunction)
{
    const CVString sFile = FreshStorePath(u"a.ini");
    // Starts with a byte-order mark and a comment, and uses all three line ends: CR LF for most
    // lines, a bare LF before "[other]" and a bare CR after it. The section is found only if each
    // of them ends a line.
    WriteRaw(sFile,
             "\xEF\xBB\xBF; comment\r\n[Sec]\r\n  Key = spaced value  \r\nQ=\"quoted\"\r\n"
             "E=\r\nLong=abcdefghij\n[other]\rKey=second\r\n");
    // "Long" has ten characters. Size 5 cuts it to four plus the terminator, while 11 is the
    // smallest size that holds it whole. The empty "E" returns an empty text and not the default,
    // because the key is present.
    static const struct
    {
        const char16_t* pszSection;
        const char16_t* pszKey;
        DWORD nSize;
        const char16_t* pszExpected;
        DWORD nExpected;
    } s_aCases[] = {
        {u"sec", u"KEY", 64, u"spaced value", 12},
        {u"Sec", u"Q", 64, u"quoted", 6},
        {u"Sec", u"E", 64, u"", 0},
        {u"Sec", u"Long", 5, u"abcd", 4},
        {u"Sec", u"Long", 11, u"abcdefghij", 10},
        {u"Sec", u"Missing", 64, u"def", 3},
        {u"Other", u"key", 64, u"second", 6},
        {u"None", u"Key", 64, u"def", 3},
    };
    for (const auto& oCase : s_aCases)
    {
        SCOPED_TRACE(std::string(CVString(oCase.pszKey).ToUtf8()));
        WCHAR achBuffer[64];
        // The default carries two trailing blanks, so the expected "def" with length 3 also proves
        // that they are removed.
        EXPECT_EQ(WatermarkIniFile().GetPrivateProfileStringW(
                      oCase.pszSection, oCase.pszKey, u"def  ", achBuffer, oCase.nSize, sFile),
                  oCase.nExpected);
        EXPECT_EQ(std::u16string(achBuffer), oCase.pszExpected);
    }
    // Filled beforehand, so that the check of the first character shows that the refused call
    // cleared the buffer.
    WCHAR achBuffer[8] = u"junk";
    EXPECT_EQ(
        WatermarkIniFile().GetPrivateProfileStringW(u"Sec", nullptr, u"d", achBuffer, 8, sFile),
        0u);
    EXPECT_EQ(achBuffer[0], 0);
    EXPECT_EQ(
        WatermarkIniFile().GetPrivateProfileStringW(u"Sec", u"Key", u"d", achBuffer, 0, sFile), 0u);
}

TEST(WatermarkIniFileTest, IntegerReader)
{
    // One key for each outcome: "D" stops at its first letter, "E" is empty and "G" is absent, so
    // both give the default 77, while "F" has text without digits and gives 0.
    const CVString sFile = FreshStorePath(u"b.ini");
    WriteRaw(sFile, "[S]\r\nA=42\r\nB=-3\r\nC=0x1F\r\nD=12abc\r\nE=\r\nF=abc\r\n");
    static const struct
    {
        const char16_t* pszKey;
        UINT uiExpected;
    } s_aCases[] = {{u"A", 42}, {u"B", 0xFFFFFFFDu}, {u"C", 31}, {u"D", 12},
                    {u"E", 77}, {u"F", 0},           {u"G", 77}};
    for (const auto& oCase : s_aCases)
    {
        SCOPED_TRACE(std::string(CVString(oCase.pszKey).ToUtf8()));
        EXPECT_EQ(WatermarkIniFile().GetPrivateProfileIntW(u"S", oCase.pszKey, 77, sFile),
                  oCase.uiExpected);
    }
    // "A" exists in the file, but an empty section name gives the default without a search.
    EXPECT_EQ(WatermarkIniFile().GetPrivateProfileIntW(u"", u"A", 5, sFile), 5u);
}

TEST(WatermarkIniFileTest, WriterEditsKeysAndSectionsInPlace)
{
    const CVString sFile = FreshStorePath(u"c.ini");
    const WatermarkIniFile oIni;
    // The file does not exist yet; the first call creates it together with the section and the
    // key.
    EXPECT_TRUE(oIni.WritePrivateProfileStringW(u"One", u"A", u"1", sFile));
    EXPECT_TRUE(oIni.WritePrivateProfileStringW(u"Two", u"B", u"2", sFile));
    // Arrives after section "Two" was added, so the key must be inserted in the middle of the file
    // rather than appended.
    EXPECT_TRUE(oIni.WritePrivateProfileStringW(u"one", u"C", u"3", sFile));
    // Changes the value under another spelling. The file must still say "A", since a replaced
    // entry keeps its name.
    EXPECT_TRUE(oIni.WritePrivateProfileStringW(u"One", u"a", u"10", sFile));
    EXPECT_EQ(ReadRaw(sFile), "[One]\r\nA=10\r\nC=3\r\n[Two]\r\nB=2\r\n");
    EXPECT_TRUE(oIni.WritePrivateProfileStringW(u"One", u"A", nullptr, sFile));
    EXPECT_EQ(ReadRaw(sFile), "[One]\r\nC=3\r\n[Two]\r\nB=2\r\n");
    EXPECT_TRUE(oIni.WritePrivateProfileStringW(u"One", nullptr, nullptr, sFile));
    EXPECT_EQ(ReadRaw(sFile), "[Two]\r\nB=2\r\n");
    EXPECT_FALSE(oIni.WritePrivateProfileStringW(nullptr, u"B", u"x", sFile));
    EXPECT_FALSE(oIni.WritePrivateProfileStringW(u"Two", u"B", u"x", nullptr));
    // Names and values outside ASCII are stored as UTF-8: U+00FC takes two bytes and U+20AC three.
    EXPECT_TRUE(oIni.WritePrivateProfileStringW(u"Two", u"\u00FC", u"\u20AC", sFile));
    EXPECT_EQ(ReadRaw(sFile), "[Two]\r\nB=2\r\n\xC3\xBC=\xE2\x82\xAC\r\n");
}

// The write must report failure, and the value read at the end must still be the first one, which
// shows that the failed attempt did not damage the file.
TEST(WatermarkIniFileTest, AReadOnlyFileIsNotWritten)
{
    const CVString sFile = FreshStorePath(u"d.ini");
    const WatermarkIniFile oIni;
    EXPECT_TRUE(oIni.WritePrivateProfileStringW(u"S", u"K", u"1", sFile));
    platform::SetFileAttributes(sFile.GetView(), FILE_ATTRIBUTE_READONLY);
    EXPECT_FALSE(oIni.WritePrivateProfileStringW(u"S", u"K", u"2", sFile));
    platform::SetFileAttributes(sFile.GetView(), FILE_ATTRIBUTE_NORMAL);
    EXPECT_EQ(oIni.GetPrivateProfileIntW(u"S", u"K", 0, sFile), 1u);
}

TEST(WatermarkIniFileTest, OddFilesReadWithoutHarm)
{
    // The entry with the NUL is given its length of 10, because a string built from the bare
    // literal would end at the NUL and lose the "b".
    static const std::string s_asFiles[] = {
        std::string("[S"),                     // header never closed
        std::string("[S]\r\nK"),               // key without "="
        std::string("[S]\r\nK=\xFF\xFE\x80"),  // not UTF-8
        std::string("[S]\r\nK=a\0b", 10),      // a NUL inside the value
        std::string("\r\r\n\n=\r\n[]\r\n=x"),  // empty names
    };
    for (const std::string& sContent : s_asFiles)
    {
        SCOPED_TRACE(sContent.size());
        const CVString sFile = FreshStorePath(u"e.ini");
        WriteRaw(sFile, sContent);
        WCHAR achBuffer[16];
        const DWORD n =
            WatermarkIniFile().GetPrivateProfileStringW(u"S", u"K", u"d", achBuffer, 16, sFile);
        // Which text comes back differs between the files; what holds for all of them is that the
        // length leaves room for the terminator.
        EXPECT_LT(n, 16u);
        // Whatever the content was, a write must go through and the one-character value must be
        // found again. For "[S" this means that the unclosed header is kept and still recognised
        // as section "S".
        EXPECT_TRUE(WatermarkIniFile().WritePrivateProfileStringW(u"S", u"K", u"v", sFile));
        EXPECT_EQ(
            WatermarkIniFile().GetPrivateProfileStringW(u"S", u"K", u"d", achBuffer, 16, sFile),
            1u);
    }
}

TEST(WatermarkIniFileTest, StructuresCarryAChecksum)
{
    const CVString sFile = FreshStorePath(u"f.ini");
    // The bytes 01, 02 and FF add up to 258, which is 02 modulo 256, so "Good" ends in 02 and
    // "Bad" is off by one. "Short" has 4 digits where three bytes and a checksum need 8.
    WriteRaw(sFile, "[S]\r\nGood=0102FF02\r\nBad=0102FF03\r\nShort=0102\r\n");
    std::uint8_t ab[3] = {};
    EXPECT_TRUE(WatermarkIniFile().GetPrivateProfileStructW(u"S", u"Good", ab, 3, sFile));
    EXPECT_EQ(ab[2], 0xFF);
    EXPECT_FALSE(WatermarkIniFile().GetPrivateProfileStructW(u"S", u"Bad", ab, 3, sFile));
    EXPECT_FALSE(WatermarkIniFile().GetPrivateProfileStructW(u"S", u"Short", ab, 3, sFile));
}
