// Tests of the text utilities: formatting, conversions, searching and
// splitting, names of printers, ports and paths, Base64, display texts, the
// message box and the recursive file searches.
#include "utilities/utilitiesdll/velkorutilities.h"

#include "platform/core/lasterror.h"
#include "platform/paths/windowspath.h"
#include "platform/printsystem/printsystem.h"
#include "platform/testing/recordingpresenter.h"
#include "platform/windows/dialogcontrols.h"
#include "platform/windows/messagewindow.h"
#include "support/printsystemseed_testsupport.h"
#include "utilities/debuggingandexceptions/velkorexception.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace VU = VelkorUtilities;

namespace
{

// The stored length is used rather than a terminator, so a 0 unit inside the text would take part
// in the comparison. The result is a standard string, which the test macros can compare by value.
std::u16string Text(const CVString& s)
{
    return std::u16string(s.GetString(), static_cast<std::size_t>(s.GetLength()));
}

// A literal passed here becomes a view that ends at its first 0 byte. Expected data holding a 0
// byte therefore needs a view with an explicit length, as the UTF8_Encode case with "a\0" shows.
ByteBuffer Bytes(std::string_view s)
{
    return ByteBuffer(s.begin(), s.end());
}

}  // namespace

TEST(VelkorUtilitiesFormatTest, GuardedAndPlainFormatting)
{
    // Although the format is narrow, %s takes the wide argument and %S the narrow one, so the
    // conversions have the meaning they have in a wide format.
    EXPECT_EQ(Text(VU::SafeFormatString("%s=%d (%S)", u"wide", 5, "narrow")), u"wide=5 (narrow)");
    EXPECT_EQ(Text(VU::SafeFormatString(u"%ld", -3)), u"-3");
    EXPECT_EQ(Text(VU::formatString("\xE9%s", u"!")), u"\u00E9!");  // ANSI format widened
    // 1 << 40 needs more than 32 bits, so a conversion that dropped the upper half would print 0
    // instead of 1099511627776.
    EXPECT_EQ(Text(VU::formatString(u"%I64u", 1ULL << 40)), u"1099511627776");

    // The argument-list forms empty the caller's list.
    const std::array<CVStringFormatArg, 2> aArgs{CVStringFormatArg(u"x"), CVStringFormatArg(7)};
    CVStringFormatArgs oArgs(aArgs);
    EXPECT_EQ(Text(VU::SafeFormatString(u"%s%d", oArgs)), u"x7");
    EXPECT_TRUE(oArgs.empty());
    // The list has to be built again from the array, because the call before it has used up its
    // entries.
    oArgs = CVStringFormatArgs(aArgs);
    EXPECT_EQ(Text(VU::formatString(u"%s-%d", oArgs)), u"x-7");
    EXPECT_TRUE(oArgs.empty());

    // Output of exactly 2047 and of 2048 units comes back whole.
    for (const int iWidth : {2047, 2048, 5000})
    {
        // The width is taken from the arguments and the text is right-aligned: a width of 2047
        // gives 2044 spaces and then "end". Checking the last three units as well as the length
        // shows that the tail was neither cut nor overwritten.
        SCOPED_TRACE(iWidth);
        const CVString s = VU::formatString(u"%*s", iWidth, u"end");
        EXPECT_EQ(s.GetLength(), iWidth);
        EXPECT_EQ(Text(s.Right(3)), u"end");
    }
    // The format itself comes back and the argument 4 is not put into it. The narrow form also
    // widens its text, so byte 0x80 becomes the euro sign, and a null format yields "!".
    EXPECT_EQ(Text(VU::GetFormatStringSpecificationFromVariableArgList(u"%d items", 4)),
              u"%d items");
    EXPECT_EQ(Text(VU::GetFormatStringSpecificationFromVariableArgList("%s \x80")), u"%s \u20AC");
    EXPECT_EQ(Text(VU::GetFormatStringSpecificationFromVariableArgList(
                  static_cast<const char*>(nullptr))),
              u"!");
}

TEST(VelkorUtilitiesFormatTest, LastErrorAndVersionTexts)
{
    // Code 0 is written without its number, and the flag only decides whether "GetLastError()"
    // leads the text. Known messages keep their closing CR LF, while a code without a message gets
    // "Unknown value" and no line end.
    static const struct
    {
        DWORD dwCode;
        bool bPrefix;
        const char16_t* pszExpected;
    } s_aCases[] = {
        {5, true, u"GetLastError() = 5/0x5: Access is denied.\r\n"},
        {5, false, u"5/0x5: Access is denied.\r\n"},
        {0, true, u"GetLastError(): The operation completed successfully.\r\n"},
        {0, false, u"The operation completed successfully.\r\n"},
        {259, true, u"GetLastError() = 259/0x103: No more data is available.\r\n"},
        {0xDEADBEEF, true, u"GetLastError() = 3735928559/0xdeadbeef: Unknown value"},
    };
    for (const auto& oCase : s_aCases)
    {
        SCOPED_TRACE(oCase.dwCode);
        EXPECT_EQ(Text(VU::FormatLastErrorDisplayString(oCase.dwCode, oCase.bPrefix)),
                  oCase.pszExpected);
    }
    // The last error is cleared first, so the 77777 read afterwards can only have been set by the
    // formatting call.
    platform::SetLastError(0);
    VU::FormatLastErrorDisplayString(77777, false);
    EXPECT_EQ(platform::GetLastError(), 77777u);  // set back to the code without a message
    // The four 16-bit words are printed from the highest to the lowest: 0x0005, 0x0001, 0x0002 and
    // 0x0003 give 5.1.2.3. The next check holds the words to be unsigned, as 0xFFFF must read
    // 65535 and not -1.
    EXPECT_EQ(Text(VU::GetDisplayableFileVersion(0x0005000100020003ULL)), u"5.1.2.3");
    EXPECT_EQ(Text(VU::GetDisplayableFileVersion(0xFFFF000000000000ULL)), u"65535.0.0.0");
}

TEST(VelkorUtilitiesConversionTest, AnsiBuffers)
{
    char aNarrow[8];
    // A null buffer with size 0 asks for the room needed: one byte for the euro sign, two for "ab"
    // and one for the terminator make 4. A real buffer of size 0 is not such a question and
    // returns 0.
    EXPECT_EQ(VU::WideCharStrToMultiByteStr(u"\u20ACab", nullptr, 0), 4);
    EXPECT_EQ(VU::WideCharStrToMultiByteStr(u"\u20ACab", aNarrow, 0), 0);
    // Three bytes would hold the characters but not the terminator, so the conversion reports 0.
    EXPECT_EQ(VU::WideCharStrToMultiByteStr(u"\u20ACab", aNarrow, 3), 0);
    EXPECT_EQ(VU::WideCharStrToMultiByteStr(u"\u20ACab", aNarrow, sizeof aNarrow), 4);
    // The literal is split because a hexadecimal escape takes every hex digit that follows;
    // "\x80ab" in one piece would be read as a single escape. The "\x9C" "e" literals below are
    // split for the same reason.
    EXPECT_STREQ(aNarrow,
                 "\x80"
                 "ab");
    EXPECT_EQ(VU::WideCharStrToMultiByteStr(nullptr, aNarrow, sizeof aNarrow), 0);
    char16_t aWide[8];
    EXPECT_EQ(VU::MultiByteStrToWideCharStr("\x9C"
                                            "e",
                                            nullptr, 0),
              3);
    // Two units have room for both characters but not for the terminator, which is counted in the
    // 3 returned by the size query above.
    EXPECT_EQ(VU::MultiByteStrToWideCharStr("\x9C"
                                            "e",
                                            aWide, 2),
              0);
    EXPECT_EQ(VU::MultiByteStrToWideCharStr("\x9C"
                                            "e",
                                            aWide, 8),
              3);
    EXPECT_EQ(std::u16string(aWide), u"\u0153e");
}

TEST(VelkorUtilitiesConversionTest, Utf8HonoursTheCount)
{
    // As a count this value means that the text runs to its terminator, which is then converted
    // too. Any other count is taken literally and adds no terminator.
    const DWORD dwTerminated = 0xFFFFFFFF;
    static const struct
    {
        const char* pszText;
        DWORD dwCount;
        // The decoded text is held as bytes, two for each UTF-16 unit with the low byte first.
        // U+20AC is therefore AC 20, and the pair D83D DE00 is 3D D8 00 DE.
        ByteBuffer oExpected;
    } s_aDecode[] = {
        {"A", dwTerminated, {0x41, 0x00, 0x00, 0x00}},  // the terminator comes along
        {"A", 1, {0x41, 0x00}},                         // one byte, converted as it is
        {"AB", 1, {0x41, 0x00}},                        // no byte past the count
        {"", dwTerminated, {0x00, 0x00}},
        {"x", 0, {}},
        {nullptr, 3, {}},
        {"\xC3\xA9\xE2\x82\xAC", 5, {0xE9, 0x00, 0xAC, 0x20}},
        {"\xF0\x9F\x98\x80", 4, {0x3D, 0xD8, 0x00, 0xDE}},          // a surrogate pair
        {"\xC3", 1, {0xFD, 0xFF}},                                  // cut sequence: U+FFFD
        {"\xC0\xAF", 2, {0xFD, 0xFF, 0xFD, 0xFF}},                  // overlong form
        {"\xED\xA0\x80", 3, {0xFD, 0xFF, 0xFD, 0xFF, 0xFD, 0xFF}},  // a surrogate
        {"\xE2\x82"
         "A",
         3,
         {0xFD, 0xFF, 0x41, 0x00}},
    };
    for (std::size_t i = 0; i < std::size(s_aDecode); ++i)
    {
        SCOPED_TRACE(i);
        // Malformed input is replaced, not refused. The overlong form gives one U+FFFD for each of
        // its two bytes and the encoded surrogate one for each of its three, but the cut sequence
        // E2 82 gives a single one, and the "A" after it survives.
        EXPECT_EQ(VU::UTF8_Decode(s_aDecode[i].pszText, s_aDecode[i].dwCount),
                  s_aDecode[i].oExpected);
    }
    EXPECT_EQ(VU::UTF8_Encode(u"\u00E9\u20AC", 2), Bytes("\xC3\xA9\xE2\x82\xAC"));
    // The expected view states its length of 2, since a plain literal would end before the
    // terminator that the encoder is meant to deliver.
    EXPECT_EQ(VU::UTF8_Encode(u"a", dwTerminated), Bytes(std::string_view("a\0", 2)));
    // The lone surrogate becomes EF BF BD, which is U+FFFD in UTF-8, and the conversion goes on
    // with the "x" behind it.
    EXPECT_EQ(VU::UTF8_Encode(u"\xD800x", 2), Bytes("\xEF\xBF\xBDx"));  // unpaired surrogate
    EXPECT_TRUE(VU::UTF8_Encode(nullptr, 4).empty());
    EXPECT_TRUE(VU::UTF8_Encode(u"abc", 0).empty());
}

TEST(VelkorUtilitiesSearchTest, SafeStrStrStaysWithinItsLimit)
{
    // The text has a terminator at offset 6 and more characters from offset 7. That lets the rows
    // tell the two ends of the search apart: "xyz" lies inside a limit of 11 but behind the
    // terminator, so it must not be found.
    const char szText[] = "abcabc\0xyz";
    static const struct
    {
        const char* pszPattern;
        // The whole match has to lie within the limit, not just its first character. "bc" starts
        // at offset 1 and ends before offset 3, so it is found with a limit of 3 but not with 2.
        // An empty pattern matches at once, even with a limit of 0.
        std::size_t nLimit;
        int iExpected;  // offset, -1 for null
    } s_aCases[] = {
        {"bc", 10, 1},
        {"ca", 10, 2},
        {"bc", 2, -1},
        {"bc", 3, 1},
        {"xyz", 11, -1},
        {"", 0, 0},
        {"abcd", 10, -1},
        {"c", 6, 2},
        {"abc", 0, -1},
        // The first character seen again before the whole pattern matches,
        // a match that ends at the limit, and text past the terminator.
        {"cb", 10, -1},
        {"bca", 10, 1},
        {"abc", 6, 0},
        {"bc", 5, 1},
        {"bcab", 4, -1},
        {"c", 2, -1},
        {"y", 10, -1},
        {"abc", 3, 0},
    };
    for (const auto& oCase : s_aCases)
    {
        SCOPED_TRACE(std::string(oCase.pszPattern) + " " + std::to_string(oCase.nLimit));
        const char* p = VU::SafeStrStrA(szText, oCase.pszPattern, oCase.nLimit);
        // The offset is computed only for a non-null result, and -1 stands for null because no
        // match can have that offset.
        EXPECT_EQ(p == nullptr ? -1 : static_cast<int>(p - szText), oCase.iExpected);
    }
    EXPECT_EQ(VU::SafeStrStrA(nullptr, "a", 5), nullptr);
}

TEST(VelkorUtilitiesSearchTest, ReplaceSubStringStartsOverEachTime)
{
    // After each replacement the text is searched from its start, so new matches formed by a
    // replacement count too. With "ab" to "b", "aab" becomes "ab" and then "b"; with "--" to "-",
    // "a--b---c" passes through "a-b---c" and "a-b--c" to "a-b-c".
    static const struct
    {
        const char16_t* pszText;
        const char16_t* pszFind;
        const char16_t* pszReplacement;
        const char16_t* pszExpected;
    } s_aCases[] = {
        {u"aab", u"ab", u"b", u"b"},    // the search starts again at the beginning
        {u"aab", u"a", u"ab", u"aab"},  // the replacement holds the text sought
        {u"abc", u"", u"x", u"abc"},
        {u"a--b---c", u"--", u"-", u"a-b-c"},
        {u"xyz", u"q", u"r", u"xyz"},
        {u"ababab", u"ab", u"", u""},
        {u"aab", u"ab", u"bbaa", u"aab"},                    // grows without end: refused
        {u"aaaab", u"ab", u"bba", u"bbbbbbbbbbbbbbbbaaaa"},  // grows, then ends
    };
    for (const auto& oCase : s_aCases)
    {
        SCOPED_TRACE(CVString(oCase.pszText).ToUtf8());
        // Growth alone is no ground for refusal. With "ab" to "bba", each "a" that moves right
        // past the b's doubles them, so four a's turn one "b" into 16 and the process ends. With
        // "ab" to "bbaa" new matches keep arising, and the text comes back as it was given.
        EXPECT_EQ(Text(VU::replaceSubString(CVString(oCase.pszText), CVString(oCase.pszFind),
                                            CVString(oCase.pszReplacement))),
                  oCase.pszExpected);
    }
}

TEST(VelkorUtilitiesSearchTest, AnsiReplacementIntoAByteBuffer)
{
    static const struct
    {
        // The view carries the length handed to the function, so a row can hold a 0 byte. In the
        // six bytes of "x.y\0.z" the dot after the 0 stays as it is, yet the bytes behind the 0
        // are still copied.
        std::string_view sText;
        const char* pszFind;
        const char* pszReplacement;
        std::string_view sExpected;
        // Matches do not overlap and the inserted text is not searched again: "aaaa" with "aa" to
        // "b" gives two replacements. A null or empty search text, or a null replacement, counts 0
        // and still appends the source unchanged.
        int iCount;
    } s_aCases[] = {
        {"a.b.c", ".", "::", "a::b::c", 2},
        {"aaaa", "aa", "b", "bb", 2},
        {{"x.y\0.z", 6}, ".", "-", {"x-y\0.z", 6}, 1},  // nothing is found after a 0 byte
        {"abc", "", "-", "abc", 0},
        {"abc", nullptr, "-", "abc", 0},
        {"abc", "b", nullptr, "abc", 0},
        {"abc", "x", "y", "abc", 0},
        {"abcb", "b", "", "ac", 2},
    };
    for (const auto& oCase : s_aCases)
    {
        SCOPED_TRACE(std::string(oCase.sText));
        // The buffer starts with one byte of its own, which must still be there in front of the
        // result, because the function appends and does not clear.
        ByteBuffer oOut{'>'};
        EXPECT_EQ(VU::ReplaceAllOccurrencesOfAnsiStringAndAppendToByteBuffer(
                      oCase.sText.data(), static_cast<DWORD>(oCase.sText.size()), oCase.pszFind,
                      oCase.pszReplacement, oOut),
                  oCase.iCount);
        EXPECT_EQ(oOut, Bytes(">" + std::string(oCase.sExpected)));
    }
}

TEST(VelkorUtilitiesSearchTest, SplittingAndWalking)
{
    std::vector<CVString> vs;
    // The last two arguments ask for the pieces in text order and for trimming. The middle piece
    // is a single space, which trimming makes empty, so it is left out.
    VU::parseCharacterSeparatedStrings(vs, CVString(u"a; ;b"), u';', true, true);
    ASSERT_EQ(vs.size(), 2u);
    EXPECT_EQ(Text(vs[0]), u"a");
    EXPECT_EQ(Text(vs[1]), u"b");
    vs.clear();
    // Without trimming " a " keeps its spaces. The two empty pieces after "b" are dropped here as
    // well.
    VU::parseCharacterSeparatedStrings(vs, CVString(u" a ;b;;"), u';', false, false);
    ASSERT_EQ(vs.size(), 2u);  // from the end; empty pieces skipped
    EXPECT_EQ(Text(vs[0]), u"b");
    EXPECT_EQ(Text(vs[1]), u" a ");
    vs = {CVString(u"first")};
    // Pieces are collected from the end of the text, giving first, y, x, and text order is then
    // reached by reversing the vector. An entry that was there before the call therefore moves to
    // the back, so callers who need their order kept should pass an empty vector.
    VU::parseCharacterSeparatedStrings(vs, CVString(u"x,y"), u',', true, false);
    ASSERT_EQ(vs.size(), 3u);  // the whole vector is reversed
    EXPECT_EQ(Text(vs[0]), u"x");
    EXPECT_EQ(Text(vs[2]), u"first");

    const char16_t* pch = u"ab";
    // The count is smaller than the text on purpose: after "a" it is used up, and the second call
    // must fail although "b" is still in memory.
    int iRemaining = 1;
    char16_t ch = 0;
    EXPECT_TRUE(VU::WalkBufferToGetNextCharacter(pch, iRemaining, ch));
    EXPECT_EQ(ch, u'a');
    EXPECT_FALSE(VU::WalkBufferToGetNextCharacter(pch, iRemaining, ch));

    // The parser stops at the first character that is not a digit or when the count runs out:
    // "+7x" gives 7 after two characters, and "123" with a count of 2 gives 12. A lone "+" fails
    // but is still consumed, whereas a forbidden "-" is left in place.
    static const struct
    {
        const char16_t* pszText;
        int iRemaining;
        VU::NegativeNumAllowedEnum eRule;
        bool bOk;
        int iValue;
        int iConsumed;
    } s_aNumbers[] = {
        {u"-12", 3, VU::NegativeNumNotAllowed, false, 99, 0},
        {u"-12", 3, VU::NegativeNumAllowed, true, -12, 3},
        {u"+", 1, VU::NegativeNumNotAllowed, false, 99, 1},
        {u"+7x", 3, VU::NegativeNumNotAllowed, true, 7, 2},
        {u"123", 2, VU::NegativeNumAllowed, true, 12, 2},
        {u"x1", 2, VU::NegativeNumAllowed, false, 99, 0},
        {u"5", 0, VU::NegativeNumAllowed, false, 99, 0},
        {u"2147483648", 10, VU::NegativeNumAllowed, true, INT_MIN, 10},  // wraps
    };
    for (const auto& oCase : s_aNumbers)
    {
        SCOPED_TRACE(CVString(oCase.pszText).ToUtf8() + " rule " + std::to_string(oCase.eRule));
        const char16_t* pchCursor = oCase.pszText;
        int iLeft = oCase.iRemaining;
        // 99 is a marker that must survive each failed parse, which shows that the output is
        // written only on success.
        int iValue = 99;
        EXPECT_EQ(VU::WalkBufferToParseWholeDecimalNumber(pchCursor, iLeft, oCase.eRule, iValue),
                  oCase.bOk);
        EXPECT_EQ(iValue, oCase.iValue);
        // The pointer and the remaining count have to move by the same amount. If they drifted
        // apart, the next walk over the buffer would end too early or run past it.
        EXPECT_EQ(pchCursor - oCase.pszText, oCase.iConsumed);
        EXPECT_EQ(oCase.iRemaining - iLeft, oCase.iConsumed);
    }
}

TEST(VelkorUtilitiesPathTest, NamesAndExtensions)
{
    // The functions cut the path in two places without losing anything. Folder plus file name
    // gives the path again, since the folder keeps its closing backslash, and the text without
    // extension plus the extension does so too, since the extension keeps its dot.
    static const struct
    {
        const char16_t* pszPath;
        const char16_t* pszFile;
        const char16_t* pszFolder;
        const char16_t* pszWithoutExtension;
        const char16_t* pszExtension;
    } s_aCases[] = {
        {u"C:\\a\\b.txt", u"b.txt", u"C:\\a\\", u"C:\\a\\b", u".txt"},
        {u"name", u"name", u"", u"name", u""},
        {u"dir\\", u"", u"dir\\", u"dir\\", u""},
        {u"a.b\\c", u"c", u"a.b\\", u"a", u".b\\c"},  // the last '.' of the whole text
        {u"x.tar.gz", u"x.tar.gz", u"", u"x.tar", u".gz"},
    };
    for (const auto& oCase : s_aCases)
    {
        SCOPED_TRACE(CVString(oCase.pszPath).ToUtf8());
        const CVString sPath(oCase.pszPath);
        EXPECT_EQ(Text(VU::getFileNameFromFullPath(sPath)), oCase.pszFile);
        EXPECT_EQ(Text(VU::getPathFromFileName(sPath)), oCase.pszFolder);
        EXPECT_EQ(Text(VU::GetNameWithoutExtension(sPath)), oCase.pszWithoutExtension);
        EXPECT_EQ(Text(VU::GetExtensionFromFileName(sPath)), oCase.pszExtension);
    }
    EXPECT_EQ(Text(VU::GetNameWithoutExtensionOrSpaces(CVString(u"My File 2.pdf"))), u"MyFile2");
}

TEST(VelkorUtilitiesPathTest, ModuleNames)
{
    // This test program's own module holds the library's code.
    const CVString sModule = VU::getModuleName();
    EXPECT_FALSE(sModule.IsEmpty());
    const CVString sFolder = VU::getModulePath();
    // The place of the test program is not known beforehand, so the folder is checked as the
    // leading part of the module's full name instead of against a fixed text.
    EXPECT_EQ(Text(sModule.Left(sFolder.GetLength())), Text(sFolder));
}

TEST(VelkorUtilitiesNameTest, PrinterNamesAsRegistryKeys)
{
    // A backslash separates registry keys, so it becomes a grave accent, while other special
    // characters turn into codes such as &CN& for a colon. The name is cut at a comma of its own,
    // but "/" becomes a comma that stays; the cut must come first, or "a/b:c" would shrink to "a".
    static const struct
    {
        const char16_t* pszPrinter;
        const char16_t* pszKey;
        const char16_t* pszFile;
    } s_aCases[] = {
        {u"Office, Floor 2", u"Office", u"office"},
        {u"a/b:c", u"a,b&CN&c", u"a,b&cn&c"},
        {u"name.", u"name&DT&", u"name&dt&"},
        {u"name ", u"name&SP&", u"name&sp&"},
        {u"\\\\server\\Queue", u"``server`Queue", u"``server`queue"},
        {u"*?\"<>|", u"&AS&&QM&&DQ&&LT&&GT&&PI&", u"&as&&qm&&dq&&lt&&gt&&pi&"},
        {u"http://host/p", u"http&CN&,,host,p", u"http&cn&,,host,p"},
        {u"", u"", u""},
        {u",tail", u"", u""},
    };
    for (const auto& oCase : s_aCases)
    {
        SCOPED_TRACE(CVString(oCase.pszPrinter).ToUtf8());
        const CVString sPrinter(oCase.pszPrinter);
        // No printer handle is given, so the key comes from the name alone. In these rows the form
        // for file names is the same key in lower case, codes included.
        EXPECT_EQ(Text(VU::ConvertPrinterNameToRegistryKey(sPrinter, nullptr)), oCase.pszKey);
        EXPECT_EQ(Text(VU::ConvertPrinterNameToFilenameCompatible(sPrinter, nullptr)),
                  oCase.pszFile);
    }
}

TEST(VelkorUtilitiesNameTest, AHiddenPrinterIsKeyedByItsUncNameWithoutTheDomain)
{
    // A hidden printer of a directory connection, with the UNC name its
    // printer data holds; a plain printer with the same data keeps its name.
    ASSERT_NO_FATAL_FAILURE(seedtest::Seed(R"([driver "D"]
"Driver"="d.dll"
[printer "\\CSR|{5e1b}\Office"]
"Driver"="D"
"Port"="FILE:"
[printerdata "\\CSR|{5e1b}\Office" "DsSpooler"]
"UNCName"="\\\\srv.corp.example\\Office"
[printer "Plain"]
"Driver"="D"
"Port"="FILE:"
[printerdata "Plain" "DsSpooler"]
"UNCName"="\\\\srv.corp.example\\Plain"
)"));
    // With a handle, the hidden printer takes the stored UNC name: "\\srv.corp.example\Office"
    // loses its domain and becomes "``srv`Office". Without one there is no printer data to read,
    // so the connection name itself is converted and its "|" becomes &PI&. In the seed text the
    // section headers hold plain backslashes, but the values double them.
    static const struct
    {
        const char16_t* pszPrinter;
        bool fHandle;
        const char16_t* pszKey;
    } s_aCases[] = {
        {u"\\\\CSR|{5e1b}\\Office", true, u"``srv`Office"},
        {u"\\\\CSR|{5e1b}\\Office", false, u"``CSR&PI&{5e1b}`Office"},
        {u"Plain", true, u"Plain"},
    };
    for (const auto& oCase : s_aCases)
    {
        SCOPED_TRACE(CVString(oCase.pszPrinter).ToUtf8());
        HANDLE h = nullptr;
        if (oCase.fHandle)
        {
            // An assertion that fails here leaves the test at once, and no handle from an earlier
            // row is then still open, because each row closes its own.
            ASSERT_EQ(platform::OpenPrinter(oCase.pszPrinter, &h, nullptr), ERROR_SUCCESS);
        }
        EXPECT_EQ(Text(VU::ConvertPrinterNameToRegistryKey(CVString(oCase.pszPrinter), h)),
                  oCase.pszKey);
        if (h != nullptr)
            platform::ClosePrinter(h);
    }
}

TEST(VelkorUtilitiesNameTest, PortNamesAsRegistryKeys)
{
    // Ports follow other rules than printer names: a backslash becomes "/" and a colon stays as it
    // is. The cut at the comma is shared, and a port with nothing in front of the comma gives the
    // bare "PrinterPorts" without a closing backslash.
    static const struct
    {
        const char16_t* pszPort;
        const char16_t* pszKey;
    } s_aCases[] = {
        {u"", u"PrinterPorts"},
        {u"IP_10.0.0.5", u"PrinterPorts\\IP_10.0.0.5"},
        {u"\\\\srv\\port,extra", u"PrinterPorts\\//srv/port"},
        {u",x", u"PrinterPorts"},
        {u"LPT1:", u"PrinterPorts\\LPT1:"},
    };
    for (const auto& oCase : s_aCases)
    {
        SCOPED_TRACE(CVString(oCase.pszPort).ToUtf8());
        EXPECT_EQ(Text(VU::ConvertPortNameToRegistryKey(CVString(oCase.pszPort))), oCase.pszKey);
    }
    // The printer part and the port part are converted separately and joined with a backslash, so
    // the colon in "P:1" is coded. When the printer name is empty the separator is left out too,
    // and the key does not begin with a backslash.
    EXPECT_EQ(Text(VU::CombinePrinterNameAndPortIntoRegistryKey(CVString(u"P:1"),
                                                                CVString(u"USB001"), nullptr)),
              u"P&CN&1\\PrinterPorts\\USB001");
    EXPECT_EQ(Text(VU::CombinePrinterNameAndPortIntoRegistryKey(CVString(), CVString(u"USB001"),
                                                                nullptr)),
              u"PrinterPorts\\USB001");
    EXPECT_EQ(VU::GetRegistryHiveByContext(), HKEY_CURRENT_USER);  // a test is an application
    EXPECT_TRUE(VU::HkeyString(HKEY_LOCAL_MACHINE).IsEmpty());
    EXPECT_TRUE(VU::DevmodeModeString(2).IsEmpty());
}

TEST(VelkorUtilitiesDisplayTest, CodesAsTexts)
{
    // Named codes stand beside neighbours that have no text: 7 and 8, 35 and 36, 65517 and 65518.
    // This catches a table that has slipped by one entry or a range check that reaches too far.
    static const struct
    {
        DWORD dwCapability;
        const char16_t* pszText;
    } s_aCapabilities[] = {
        {1, u"DC_FIELDS"},
        {7, u"DC_DUPLEX"},
        {8, u"Unknown capability"},
        {10, u"DC_VERSION"},
        {19, u"DC_BINADJUST (Win9x only.)"},
        {35, u"DC_MEDIATYPES"},
        {36, u"Unknown capability"},
        {65517, u"VLK_DC_BINS_MAPPING_STATUS"},
        {65518, u"Unknown capability"},
        {65535, u"VLK_DC_GETOPTION"},
    };
    for (const auto& oCase : s_aCapabilities)
    {
        SCOPED_TRACE(oCase.dwCapability);
        EXPECT_EQ(std::u16string(VU::DeviceCapabilitiesString(oCase.dwCapability)), oCase.pszText);
    }
    EXPECT_EQ(std::u16string(VU::DocumentEventString(5)), u"DOCUMENTEVENT_STARTDOCPRE");
    EXPECT_EQ(std::u16string(VU::DocumentEventString(8)), u"DOCUMENTEVENT_ENDDOCPRE");
    EXPECT_EQ(std::u16string(VU::DocumentEventString(14)), u"DOCUMENTEVENT_QUERYFILTER");
    // Code 0 and, for XPS, code 15 have no text and get the fallback, which differs between the
    // two functions.
    EXPECT_EQ(std::u16string(VU::DocumentEventString(0)), u"Unknown Document Event");
    EXPECT_EQ(std::u16string(VU::XpsDocumentEventString(3)), u"DOCUMENTEVENT_XPS_ADDFIXEDPAGEEPRE");
    EXPECT_EQ(std::u16string(VU::XpsDocumentEventString(15)), u"Unknown XPS Document Event");

    // A null structure is told apart from one whose field mask is empty: the first gives
    // "Undefined", the second an empty text.
    EXPECT_EQ(Text(VU::DevmodeDmFieldString(nullptr)), u"Undefined");
    DEVMODEW oDevmode{};
    EXPECT_EQ(Text(VU::DevmodeDmFieldString(&oDevmode)), u"");
    // The mask sets bits 0 to 8 and bit 29, ten fields in all. That is enough to pass the line
    // break that follows the eighth name, and the gap before bit 29 shows that unset bits leave no
    // stray separator.
    oDevmode.dmFields = 0x1FF | (1u << 29);
    EXPECT_EQ(Text(VU::DevmodeDmFieldString(&oDevmode)),
              u"DM_ORIENTATION|DM_PAPERSIZE|DM_PAPERLENGTH|DM_PAPERWIDTH|DM_SCALE|DM_POSITION|"
              u"DM_NUP|DM_DISPLAYORIENTATION\n|DM_COPIES|DM_DISPLAYFIXEDOUTPUT");
}

TEST(VelkorUtilitiesBase64Test, RequiredLengths)
{
    // The length is four units for each started group of three bytes, plus two for each full 76
    // units and two more. For 58 bytes that is 80 + 2 + 2 = 84. Flag 2 drops the room for line
    // breaks, giving 80; flag 1 does not lower the result, so two bytes still count as a full
    // group.
    static const struct
    {
        int iBytes;
        DWORD dwFlags;
        int iLength;
    } s_aCases[] = {
        {0, 0, 2}, {3, 0, 6}, {3, 2, 4},   {2, 1, 6},   {57, 0, 80},   {1, 0, 6},
        {1, 3, 4}, {2, 3, 4}, {58, 0, 84}, {58, 2, 80}, {114, 0, 158}, {0, 3, 0},
    };
    for (const auto& oCase : s_aCases)
    {
        SCOPED_TRACE(std::to_string(oCase.iBytes) + " flags " + std::to_string(oCase.dwFlags));
        EXPECT_EQ(VU::Base64EncodeGetRequiredLength(oCase.iBytes, oCase.dwFlags), oCase.iLength);
    }
    // 536870911 is the largest count whose fourfold fits in an int: 4 * 536870911 = 2147483644.
    // One more is refused with an exception, as is a negative count, before the length can
    // overflow.
    EXPECT_EQ(VU::Base64EncodeGetRequiredLength(536870911, 2), 715827884);
    EXPECT_THROW(VU::Base64EncodeGetRequiredLength(536870912, 0), ExceptionInvalidArgument);
    EXPECT_THROW(VU::Base64EncodeGetRequiredLength(-1, 0), ExceptionInvalidArgument);
    // One byte per character is an upper bound, not the decoded size, which is at most three bytes
    // for four characters.
    EXPECT_EQ(VU::Base64DecodeGetRequiredLength(17), 17);
}

TEST(VelkorUtilitiesBase64Test, EncodesThePublishedVectorsAndBreaksLines)
{
    static const struct
    {
        std::string_view sData;
        DWORD dwFlags;
        const char16_t* pszEncoded;
    } s_aCases[] = {
        {"", 0, u""},
        {"f", 0, u"Zg=="},
        {"fo", 0, u"Zm8="},
        {"foo", 0, u"Zm9v"},
        {"foob", 0, u"Zm9vYg=="},
        {"fooba", 0, u"Zm9vYmE="},
        {"foobar", 0, u"Zm9vYmFy"},
        {"f", VU::BASE64_FLAG_NOPAD, u"Zg"},
        {"fo", VU::BASE64_FLAG_NOPAD, u"Zm8"},
    };
    for (const auto& oCase : s_aCases)
    {
        SCOPED_TRACE(std::string(oCase.sData));
        char16_t aOut[32];
        // The length goes in as the room in the buffer and comes back as the number of units
        // written. The result is built from that number and does not rely on a terminator.
        int iLength = static_cast<int>(std::size(aOut));
        const auto* pb = reinterpret_cast<const BYTE*>(oCase.sData.data());
        ASSERT_EQ(VU::Base64Encode(pb, static_cast<int>(oCase.sData.size()), aOut, &iLength,
                                   oCase.dwFlags),
                  TRUE);
        EXPECT_EQ(std::u16string(aOut, static_cast<std::size_t>(iLength)), oCase.pszEncoded);
    }

    // 57 bytes: one full line and its CR LF; 58: the line, CR LF, one more group.
    std::u16string sFull;
    // Three bytes "AAA" encode to "QUFB", so 19 groups stand for 57 bytes and fill a line of 76
    // units.
    for (int i = 0; i < 19; ++i)
        sFull += u"QUFB";
    static const struct
    {
        std::size_t nBytes;
        DWORD dwFlags;
        std::u16string sSuffix;
        bool bLineBreak;
    } s_aLines[] = {
        {57, 0, u"", true},
        {58, 0, u"QQ==", true},
        {58, VU::BASE64_FLAG_NOCRLF, u"QQ==", false},
        {57, VU::BASE64_FLAG_NOCRLF, u"", false},
    };
    for (const auto& oCase : s_aLines)
    {
        SCOPED_TRACE(std::to_string(oCase.nBytes) + " flags " + std::to_string(oCase.dwFlags));
        // The data is nothing but "A", so the full line is known beforehand. A 58th byte stands
        // alone in its group and is padded to "QQ==".
        const std::string sData(oCase.nBytes, 'A');
        std::u16string sOut(200, u'\0');
        int iLength = static_cast<int>(sOut.size());
        ASSERT_EQ(
            VU::Base64Encode(reinterpret_cast<const BYTE*>(sData.data()),
                             static_cast<int>(sData.size()), sOut.data(), &iLength, oCase.dwFlags),
            TRUE);
        sOut.resize(static_cast<std::size_t>(iLength));
        // A full line gets its CR LF even when no data follows it, as the 57-byte row shows. A
        // shorter last line gets none.
        EXPECT_EQ(sOut, sFull + (oCase.bLineBreak ? u"\r\n" : u"") + oCase.sSuffix);
    }

    // Refusals: null pointers or too little room.
    char16_t aSmall[8];
    // "AQID" would take only four units, but the room is measured against the required length,
    // which includes two units for a line break. Five units are therefore refused.
    int iLength = 5;
    const BYTE abThree[] = {1, 2, 3};
    EXPECT_EQ(VU::Base64Encode(abThree, 3, aSmall, &iLength, 0), FALSE);  // needs 6
    EXPECT_EQ(VU::Base64Encode(nullptr, 3, aSmall, &iLength, 0), FALSE);
    EXPECT_EQ(VU::Base64Encode(abThree, 3, nullptr, &iLength, 0), FALSE);
    EXPECT_EQ(VU::Base64Encode(abThree, 3, aSmall, nullptr, 0), FALSE);
}

TEST(VelkorUtilitiesBase64Test, DecodingSkipsWhatIsNotOfTheAlphabet)
{
    // Line breaks, blanks and "=" are passed over without an error, and the length follows from
    // the bits gathered. "Zm9" carries 18 bits, which is two whole bytes with two bits left over;
    // "Z" has six bits and gives none.
    static const struct
    {
        const char16_t* pszText;
        int iCharacters;
        std::string_view sExpected;
    } s_aCases[] = {
        {u"Zm9vYmFy", 8, "foobar"},
        {u"Zm9v\r\nYmFy", 10, "foobar"},
        {u"Zm9vYg==", 8, "foob"},
        {u"Zm9vYg", 6, "foob"},
        {u"Z\r\nm 9\tv=", 9, "foo"},
        {u"Zm9vYmFy", 4, "foo"},    // the count ends the walk
        {u"Zm9v\0YmFy", 9, "foo"},  // so does a 0 unit
        {u"Z", 1, ""},              // one character carries no whole byte
        {u"Zm9", 3, "fo"},
        {u"", 0, ""},
    };
    for (const auto& oCase : s_aCases)
    {
        SCOPED_TRACE(CVString(oCase.pszText).ToUtf8());
        BYTE abOut[16] = {};
        // The length is set again for each row, since the call replaces the room with the number
        // of bytes decoded.
        int iLength = static_cast<int>(sizeof abOut);
        EXPECT_EQ(VU::Base64Decode(oCase.pszText, oCase.iCharacters, abOut, &iLength), TRUE);
        EXPECT_EQ(
            std::string(reinterpret_cast<const char*>(abOut), static_cast<std::size_t>(iLength)),
            oCase.sExpected);
    }
    // Too little room: FALSE, the full count, and only the groups that fitted.
    BYTE abOut[4] = {0xEE, 0xEE, 0xEE, 0xEE};
    int iLength = 4;
    EXPECT_EQ(VU::Base64Decode(u"Zm9vYmFy", 8, abOut, &iLength), FALSE);
    EXPECT_EQ(iLength, 6);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(abOut), 4), "foo\xEE");
    iLength = 100;
    // A null buffer returns FALSE even though the length says there is room, but it still yields
    // the exact size. A caller can measure this way and must look at the length, not at the
    // result.
    EXPECT_EQ(VU::Base64Decode(u"Zm9v", 4, nullptr, &iLength), FALSE);
    EXPECT_EQ(iLength, 3);
    EXPECT_EQ(VU::Base64Decode(nullptr, 4, abOut, &iLength), FALSE);
    EXPECT_EQ(VU::Base64Decode(u"Zm9v", 4, abOut, nullptr), FALSE);
}

TEST(VelkorUtilitiesWindowTest, EmailAddresses)
{
    // Dots may neither begin or end a part nor follow one another, and the domain needs at least
    // one. Quoting relaxes the rules for the local part only through escapes: a space or a quote
    // inside the run has to come after a backslash.
    static const struct
    {
        const char16_t* pszAddress;
        bool bValid;
    } s_aCases[] = {
        {u"a@b.c", true},
        {u"first.last@example.com", true},
        {u"a@bc", false},    // no '.' in the domain
        {u"a.@b.c", false},  // the local part ends with '.'
        {u"a@b..c", false},  // two '.' in a row
        {u"a@.b.c", false},  // the domain starts with '.'
        {u"@b.c", false},
        {u"a@", false},
        {u"abc", false},
        {u"a b@c.d", false},
        {u"a(b)@c.d", false},
        {u"\"a\\ b\"@c.d", true},   // a quoted run may hold an escaped space
        {u"\"a b\"@c.d", false},    // but not a bare one
        {u"\"a\\\"b\"@c.d", true},  // an escaped quote
        {u"\"unterminated@c.d", false},
        {u"\"q\"x@c.d", false},  // after the run only '@' or '.'
        {u"x.\"q\"@c.d", true},
        {u"a@b@c.d", false},
        {u"a@b.c\u00E9", false},
    };
    for (const auto& oCase : s_aCases)
    {
        SCOPED_TRACE(CVString(oCase.pszAddress).ToUtf8());
        EXPECT_EQ(VU::IsEmailAddressValid(CVString(oCase.pszAddress)), oCase.bValid);
    }
    // The cast picks the form that takes a pointer; a null address is simply not valid.
    EXPECT_FALSE(VU::IsEmailAddressValid(static_cast<const char16_t*>(nullptr)));
}

TEST(VelkorUtilitiesWindowTest, MessageBoxGoesToThePresenterWithTheProcessNamed)
{
    // While it lives, this object takes the place of the headless presenter. The reply has to be
    // set before the box is shown, because the call returns it at once.
    platform::RecordingPresenter oPresenter;
    oPresenter.SetReply(IDYES);
    EXPECT_EQ(VU::NoHangDebugMessageBox(nullptr, u"text", u"Caption", MB_YESNO), IDYES);
    const std::vector<platform::RecordingPresenter::Box> voBoxes = oPresenter.GetBoxes();
    ASSERT_EQ(voBoxes.size(), 1u);
    EXPECT_EQ(voBoxes[0].sText, u"text");
    const std::u16string sCaption = voBoxes[0].sCaption;
    // The process name in the middle depends on the program that runs the test, so only the text
    // before and after it is compared.
    EXPECT_TRUE(sCaption.starts_with(u"Caption (Process: ")) << CVString(sCaption).ToUtf8();
    EXPECT_TRUE(sCaption.ends_with(u") (MB_SERVICE_NOTIFICATION)"));
    EXPECT_EQ(voBoxes[0].uiFlags, MB_YESNO);  // an application's box keeps its type
    EXPECT_FALSE(VU::MayBeANonInteractiveProcess());
    // The clipboard starts with a known text, so that the copy is seen to replace it. A null text
    // returns 0 and must leave the earlier copy where it is.
    platform::SetClipboardText(u"before");
    EXPECT_EQ(VU::PutStringOnClipboard(u"copied text", nullptr), 1);
    EXPECT_EQ(platform::GetClipboardText(), u"copied text");
    EXPECT_EQ(VU::PutStringOnClipboard(nullptr, nullptr), 0);
    EXPECT_EQ(platform::GetClipboardText(), u"copied text");
}

TEST(VelkorUtilitiesWindowTest, WithoutAPresenterThatCanAskTheProcessIsNonInteractive)
{
    // The headless presenter: no terminal, no answers file.
    EXPECT_TRUE(VU::MayBeANonInteractiveProcess());
    // The object is never used by name; its existence alone turns the answer around, so it has to
    // stay in scope until the check below.
    const platform::RecordingPresenter oPerson;
    EXPECT_FALSE(VU::MayBeANonInteractiveProcess());
}

namespace
{

LRESULT PlainWindowProc(HWND hWindow, UINT uiMessage, WPARAM wParam, LPARAM lParam)
{
    return platform::DefWindowProc(hWindow, uiMessage, wParam, lParam);
}

/// A window at (100, 50), 400 by 300, a target at (130, 90), 48 by 24, in the
/// same coordinates, and a 24-bit bitmap of 6 by 4 read from its file.
class TransparentBitmapTest : public testing::Test
{
protected:
    // The class must be registered before the windows that use it. Both windows are created
    // without a parent, so their positions share one coordinate system and the target's place
    // inside the first window has to be worked out by the code under test.
    void SetUp() override
    {
        WNDCLASSEXW oClass{};
        oClass.cbSize = sizeof oClass;
        oClass.lpfnWndProc = &PlainWindowProc;
        oClass.lpszClassName = u"TransparentBitmapTestWindow";
        ASSERT_NE(platform::RegisterClassEx(oClass), 0);
        m_hWindow = platform::CreateWindowEx(0, u"TransparentBitmapTestWindow", u"", 0, 100, 50,
                                             400, 300, nullptr, nullptr, nullptr, nullptr);
        m_hTarget = platform::CreateWindowEx(0, u"TransparentBitmapTestWindow", u"", 0, 130, 90, 48,
                                             24, nullptr, nullptr, nullptr, nullptr);
        ASSERT_NE(m_hWindow, nullptr);
        ASSERT_NE(m_hTarget, nullptr);
        // "BM", file size, reserved, pixel offset; the 40-byte header; four
        // rows of six pixels (18 bytes, padded to 20).
        std::vector<std::uint8_t> vb = {'B', 'M', 134, 0, 0, 0, 0, 0, 0,  0, 54, 0, 0,
                                        0,   40,  0,   0, 0, 6, 0, 0, 0,  4, 0,  0, 0,
                                        1,   0,   24,  0, 0, 0, 0, 0, 80, 0, 0,  0};
        // The bytes listed above end after the image size of 80. This step fills the rest of the
        // 54-byte header with zeros, and the next appends the pixels: 54 + 4 * 20 = 134, the file
        // size given at the start.
        vb.resize(54, 0);
        vb.resize(134, 0x7F);
        std::filesystem::path oReal;
        ASSERT_EQ(platform::MapWindowsPath(m_sFile, oReal), ERROR_SUCCESS);
        std::filesystem::create_directories(oReal.parent_path());
        // The stream is a temporary that is destroyed at the end of this statement, so the file is
        // written out and closed before LoadImageW opens it.
        std::ofstream(oReal, std::ios::binary)
            .write(reinterpret_cast<const char*>(vb.data()),
                   static_cast<std::streamsize>(vb.size()));
        m_hBitmap = platform::LoadImageW(nullptr, m_sFile.c_str(), platform::IMAGE_BITMAP, 0, 0,
                                         platform::LR_LOADFROMFILE);
        ASSERT_NE(m_hBitmap, nullptr);
    }
    // The windows go before their class, because a class cannot be unregistered while a window of
    // it exists. This also runs when an assertion has stopped SetUp halfway, so members may still
    // be null.
    void TearDown() override
    {
        platform::DeleteObject(m_hBitmap);
        platform::DestroyWindow(m_hTarget);
        platform::DestroyWindow(m_hWindow);
        platform::UnregisterClass(u"TransparentBitmapTestWindow", nullptr);
    }

    // This is the Windows form of the path. SetUp maps it to the real file for writing, while
    // LoadImageW is given this form and does its own mapping.
    const std::u16string m_sFile = u"C:\\Pictures\\logo.bmp";
    HWND m_hWindow = nullptr;
    HWND m_hTarget = nullptr;
    HBITMAP m_hBitmap = nullptr;
};

TEST_F(TransparentBitmapTest, TheWholeBitmapGoesToTheTargetsPlaceWithoutItsTransparentColour)
{
    BITMAP oBitmap{};
    ASSERT_EQ(platform::GetObjectW(m_hBitmap, sizeof oBitmap, &oBitmap),
              static_cast<int>(sizeof oBitmap));
    EXPECT_EQ(oBitmap.bmWidth, 6);
    EXPECT_EQ(oBitmap.bmHeight, 4);
    HDC hDead = platform::CreateContextWithFacts(platform::DeviceFacts{});
    // The handle belongs to a drawing context. It is not null, so the "no target" row reaches the
    // case of a handle that is set but is not a window.
    const HWND hGone = hDead;  // a handle that names no window
    const struct
    {
        const char* pszName;
        bool fStretch;
        // The two switches decide whether the real bitmap and target are passed. With either one
        // off nothing may be drawn, so the expected log is empty.
        bool fBitmap;
        bool fTarget;
        std::vector<std::string> vsDrawn;
    } aCases[] = {
        // x = 130 - 100; y = 90 - (350 - 300).
        {"own size",
         false,
         true,
         true,
         {"transparent bitmap 30 40 6 4 from 0 0 6 4 of 6x4 colour FF00FF"}},
        {"stretched to the target",
         true,
         true,
         true,
         {"transparent bitmap 30 40 48 24 from 0 0 6 4 of 6x4 colour FF00FF"}},
        {"no bitmap", false, false, true, {}},
        {"no target", true, true, false, {}},
    };
    for (const auto& o : aCases)
    {
        SCOPED_TRACE(o.pszName);
        // Each row draws on a new context, so its log starts empty and holds that row's drawing
        // alone. The expected position is 30 across and 40 down: the window's bottom edge is 50 +
        // 300 = 350, and 90 - (350 - 300) = 40.
        HDC hdc = platform::CreateContextWithFacts(platform::DeviceFacts{});
        VU::DrawTransparentBmp(hdc, m_hWindow, o.fBitmap ? m_hBitmap : nullptr,
                               o.fTarget ? m_hTarget : hGone, RGB(0xFF, 0, 0xFF), o.fStretch);
        EXPECT_EQ(platform::GetDrawingLog(hdc), o.vsDrawn);
        platform::DeleteDC(hdc);
    }
    platform::DeleteDC(hDead);
    // On the window's own context: taken and given back, nothing else drawn on.
    HDC hOther = platform::CreateContextWithFacts(platform::DeviceFacts{});
    // This form is given no context and takes the window's own. The other context exists only to
    // show that the drawing does not end up there.
    VU::DrawTransparentBmp(m_hWindow, m_hBitmap, m_hTarget, RGB(0, 0, 0), false);
    EXPECT_TRUE(platform::GetDrawingLog(hOther).empty());
    platform::DeleteDC(hOther);
}

TEST_F(TransparentBitmapTest, BitmapObjectsAreDrawnOnlyFromAMemoryContextAndWithinThemselves)
{
    HDC hdc = platform::CreateContextWithFacts(platform::DeviceFacts{});
    HDC hMemory = platform::CreateCompatibleDC(hdc);
    ASSERT_NE(hMemory, nullptr);
    EXPECT_EQ(platform::SelectObject(hdc, m_hBitmap), nullptr) << "only a memory context";
    EXPECT_FALSE(platform::TransparentBlt(hdc, 0, 0, 6, 4, hMemory, 0, 0, 6, 4, 0))
        << "nothing selected yet";
    // Null has another meaning here than two checks above. The selection succeeds, and null says
    // that no bitmap was selected before; the drawing rows below confirm it.
    EXPECT_EQ(platform::SelectObject(hMemory, m_hBitmap), nullptr);
    // The source rectangle has to lie inside the bitmap of 6 by 4. Starting at (2, 1), 4 by 3 just
    // fits, since 2 + 4 = 6 and 1 + 3 = 4; starting at (1, 0), a width of 6 would reach 7 and is
    // refused. Negative values and a huge width are refused too.
    const struct
    {
        int x, y, cx, cy;
        bool fDrawn;
    } aCases[] = {
        {0, 0, 6, 4, true},           {2, 1, 4, 3, true},   {1, 0, 6, 4, false},
        {0, 0, 6, 5, false},          {-1, 0, 2, 2, false}, {0, 0, -1, 2, false},
        {0, 0, 0x7FFFFFFF, 1, false},
    };
    for (const auto& o : aCases)
    {
        SCOPED_TRACE(testing::Message() << o.x << " " << o.y << " " << o.cx << " " << o.cy);
        EXPECT_EQ(platform::TransparentBlt(hdc, 5, 5, 10, 10, hMemory, o.x, o.y, o.cx, o.cy, 0),
                  o.fDrawn);
    }
    // Two rows are expected to draw, so two entries also prove that the refused calls left nothing
    // in the log.
    EXPECT_EQ(platform::GetDrawingLog(hdc).size(), 2u);
    // Without a buffer the size needed is returned and the count passed is not held against it.
    // With a buffer that same count, one byte short, gives 0.
    EXPECT_EQ(platform::GetObjectW(m_hBitmap, sizeof(BITMAP) - 1, nullptr),
              static_cast<int>(sizeof(BITMAP)));
    BITMAP oSmall{};
    EXPECT_EQ(platform::GetObjectW(m_hBitmap, sizeof(BITMAP) - 1, &oSmall), 0);
    EXPECT_EQ(platform::GetObjectW(hdc, sizeof oSmall, &oSmall), 0) << "a context is no bitmap";
    // A deleted bitmap leaves the memory context: nothing is drawn from it.
    HBITMAP hSecond = platform::LoadImageW(nullptr, m_sFile.c_str(), platform::IMAGE_BITMAP, 0, 0,
                                           platform::LR_LOADFROMFILE);
    // Selecting returns the bitmap that was selected before, which is how the first selection
    // becomes visible.
    EXPECT_EQ(platform::SelectObject(hMemory, hSecond), m_hBitmap);
    // The bitmap can be deleted while it is still selected. The context then has no source left,
    // and deleting the same handle a second time fails.
    EXPECT_TRUE(platform::DeleteObject(hSecond));
    EXPECT_FALSE(platform::TransparentBlt(hdc, 0, 0, 6, 4, hMemory, 0, 0, 6, 4, 0));
    EXPECT_FALSE(platform::DeleteObject(hSecond));
    EXPECT_EQ(platform::LoadImageW(nullptr, u"C:\\Pictures\\none.bmp", platform::IMAGE_BITMAP, 0, 0,
                                   platform::LR_LOADFROMFILE),
              nullptr);
    // The file exists, so it is the missing LR_LOADFROMFILE flag that makes this call fail, unlike
    // the call above, where the file is missing.
    EXPECT_EQ(platform::LoadImageW(nullptr, m_sFile.c_str(), platform::IMAGE_BITMAP, 0, 0, 0),
              nullptr)
        << "bitmaps come from files alone";
    platform::DeleteDC(hMemory);
    platform::DeleteDC(hdc);
}

/// A folder tree below the machine root, built from Windows-form paths.
class FileSearchTest : public testing::Test
{
protected:
    // The folder "Dir.txt" has a name that fits "*.txt", so a file search must enter it but not
    // report it. "c.TXT" tests matching without regard to case, and "Empty" gives a folder without
    // matches. Folders are created before the files that go into them.
    void SetUp() override
    {
        for (const char16_t* pszFolder :
             {u"C:\\Search", u"C:\\Search\\Sub", u"C:\\Search\\Sub\\Deep", u"C:\\Search\\Dir.txt",
              u"C:\\Search\\Empty"})
        {
            std::filesystem::path oReal;
            ASSERT_EQ(platform::MapWindowsPath(pszFolder, oReal), ERROR_SUCCESS);
            std::filesystem::create_directories(oReal);
        }
        for (const char16_t* pszFile :
             {u"C:\\Search\\a.txt", u"C:\\Search\\b.log", u"C:\\Search\\Sub\\c.TXT",
              u"C:\\Search\\Sub\\Deep\\d.txt", u"C:\\Search\\Dir.txt\\e.txt"})
        {
            std::filesystem::path oReal;
            ASSERT_EQ(platform::MapWindowsPath(pszFile, oReal), ERROR_SUCCESS);
            // The temporary stream creates the file, writes one byte and closes it within this
            // statement.
            std::ofstream(oReal) << "x";
        }
    }

    static std::vector<std::u16string> Texts(const std::vector<CVString>& vs)
    {
        std::vector<std::u16string> vsTexts;
        vsTexts.reserve(vs.size());
        for (const CVString& s : vs)
            vsTexts.push_back(Text(s));
        return vsTexts;
    }
};

}  // namespace

TEST_F(FileSearchTest, FindsFilesInEveryFolderWithoutChangingTheCurrentDirectory)
{
    // The search walks several folders, and changing the process's current directory on the way
    // would affect every relative path used elsewhere in the process. The value is kept so that it
    // can be compared afterwards.
    const std::filesystem::path oBefore = std::filesystem::current_path();
    std::vector<CVString> vs;
    ASSERT_TRUE(
        VU::FindFilesInSubdirectories(CVString(u"C:\\Search"), CVString(u"*.txt"), true, vs));
    // Each folder's matches, then its folders in listing order.
    EXPECT_EQ(Texts(vs), (std::vector<std::u16string>{
                             u"C:\\Search\\a.txt",
                             u"C:\\Search\\Dir.txt\\e.txt",
                             u"C:\\Search\\Sub\\c.TXT",
                             u"C:\\Search\\Sub\\Deep\\d.txt",
                         }));
    EXPECT_EQ(std::filesystem::current_path(), oBefore);

    vs.clear();
    // With the flag off the bare names are returned, without their folders. "?.*" asks for a
    // single character before the dot, which fits the files on both levels.
    ASSERT_TRUE(
        VU::FindFilesInSubdirectories(CVString(u"C:\\Search\\Sub"), CVString(u"?.*"), false, vs));
    EXPECT_EQ(Texts(vs), (std::vector<std::u16string>{u"c.TXT", u"d.txt"}));
}

TEST_F(FileSearchTest, FindsFolders)
{
    std::vector<CVString> vs;
    // A closing backslash on the start folder is accepted. The order shows that the matches of one
    // level come before those further down: "Deep" follows "Sub" although it lies inside it.
    ASSERT_TRUE(VU::FindDirsInSubdirectories(CVString(u"C:\\Search\\"), CVString(u"*"), false, vs));
    EXPECT_EQ(Texts(vs), (std::vector<std::u16string>{u"Dir.txt", u"Empty", u"Sub", u"Deep"}));
    vs.clear();
    // "Sub" does not fit "D*" and is not reported, yet it is still searched, or "Deep" would be
    // missed. The pattern selects results, not the folders to enter.
    ASSERT_TRUE(VU::FindDirsInSubdirectories(CVString(u"C:\\Search"), CVString(u"D*"), true, vs));
    EXPECT_EQ(Texts(vs),
              (std::vector<std::u16string>{u"C:\\Search\\Dir.txt", u"C:\\Search\\Sub\\Deep"}));
}

TEST_F(FileSearchTest, RefusesFoldersItCannotList)
{
    std::vector<CVString> vs;
    // A folder that does not exist and a relative name both make the search fail.
    EXPECT_FALSE(VU::FindFilesInSubdirectories(CVString(u"C:\\Missing"), CVString(u"*"), true, vs));
    EXPECT_FALSE(VU::FindFilesInSubdirectories(CVString(u"Search"), CVString(u"*"), true, vs));
    // ".." differs from the two calls above: the search reports success but adds nothing. The last
    // check covers all three calls, since they share one vector.
    EXPECT_TRUE(VU::FindFilesInSubdirectories(CVString(u".."), CVString(u"*"), true, vs));
    EXPECT_TRUE(vs.empty());
}
