/*
 * Checks the fax records byte by byte against expected bytes written out in the tests. Utf16
 * produces the expected bytes of a text and Slice cuts a field out of a buffer, so PutText is not
 * verified through its own counterpart GetText. The two layout tests read at literal offsets,
 * which makes a shifted layout constant fail them. Each test builds its own input and shares no
 * state with the others.
 */
#include "complugins/lanfax/lanfaxjobrecords.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{

using namespace lanfax;

std::vector<BYTE> Utf16(std::u16string_view s)
{
    std::vector<BYTE> vb;
    for (char16_t c : s)
    {
        vb.push_back(static_cast<BYTE>(c & 0xFF));
        vb.push_back(static_cast<BYTE>(c >> 8));
    }
    return vb;
}

// Needs iOffset + cb to lie within vb; the layout tests assert the buffer size before slicing.
std::vector<BYTE> Slice(const std::vector<BYTE>& vb, std::size_t iOffset, std::size_t cb)
{
    return {vb.begin() + static_cast<std::ptrdiff_t>(iOffset),
            vb.begin() + static_cast<std::ptrdiff_t>(iOffset + cb)};
}

TEST(FaxJobRecords, RecipientNumbersAtTheirOffsets)
{
    // Longer than the 47-character field, just as mailbox 12345 is longer than its four
    // characters, so the third recipient covers both cuts.
    const std::u16string sLong(60, u'7');
    const std::vector<BYTE> vb = BuildRecipientNumbersEscape(
        {{CVString(u"0123,456"), 0}, {CVString(u"999"), 12}, {CVString(sLong), 12345}});
    ASSERT_EQ(vb.size(), 3u * 102 + 108);
    EXPECT_EQ(Slice(vb, 0, 4), (std::vector<BYTE>{3, 0, 0, 0}));
    // First recipient: its number, the rest of the field zero, mailbox "0".
    std::vector<BYTE> vbNumber = Utf16(u"0123,456");
    vbNumber.resize(94, 0);
    EXPECT_EQ(Slice(vb, 4, 94), vbNumber);
    // The mailbox follows the number: 4 + 94 = 98.
    EXPECT_EQ(Slice(vb, 98, 8), (std::vector<BYTE>{'0', 0, 0, 0, 0, 0, 0, 0}));
    // Second recipient at 4 + 102.
    vbNumber = Utf16(u"999");
    vbNumber.resize(94, 0);
    EXPECT_EQ(Slice(vb, 106, 94), vbNumber);
    EXPECT_EQ(Slice(vb, 200, 8), (std::vector<BYTE>{'1', 0, '2', 0, 0, 0, 0, 0}));
    // A number longer than its field keeps its terminator; the mailbox fills
    // its four characters.
    vbNumber = Utf16(std::u16string(46, u'7'));
    vbNumber.resize(94, 0);
    // The third entry starts at 4 + 2 x 102 = 208, its mailbox at 208 + 94 = 302, and it ends at
    // 310.
    EXPECT_EQ(Slice(vb, 208, 94), vbNumber);
    EXPECT_EQ(Slice(vb, 302, 8), (std::vector<BYTE>{'1', 0, '2', 0, '3', 0, '4', 0}));
    // The rest is zero.
    for (std::size_t i = 310; i < vb.size(); ++i)
        ASSERT_EQ(vb[i], 0) << i;
    // No recipients: the count and the zero tail.
    EXPECT_EQ(BuildRecipientNumbersEscape({}), std::vector<BYTE>(108, 0));
}

TEST(FaxJobRecords, TheSettingsEscapeIsTheRecordFromOffsetSixteen)
{
    JobSettingsRecord ab{};
    PutUint32(ab, settings::kCoverSheet, 8211);
    // Four different bytes, so a wrong byte order would show.
    PutUint32(ab, settings::kConfirmationSheet, 0x01020304);
    PutUint32(ab, settings::kSendSpeed, 0x0A0B0C0D);
    ab[settings::kHasSendTime] = 1;
    PutText(ab, settings::kPrefix, settings::kPrefixChars, u"9,1,2,3");
    PutText(ab, settings::kChargeNumber, settings::kChargeNumberChars, u"ACC");
    PutText(ab, settings::kSendTime, settings::kSendTimeChars, u"20270101093000");
    const std::vector<BYTE> vb = BuildJobSettingsEscape(ab);
    ASSERT_EQ(vb.size(), 88u);
    // Offsets in the escape are record offsets less 16: the confirmation sheet moves from 16 to 0,
    // the send speed from 24 to 8 and the send time flag from 28 to 12.
    EXPECT_EQ(Slice(vb, 0, 4), (std::vector<BYTE>{4, 3, 2, 1}));
    EXPECT_EQ(Slice(vb, 8, 4), (std::vector<BYTE>{0x0D, 0x0C, 0x0B, 0x0A}));
    EXPECT_EQ(vb[12], 1);
    EXPECT_EQ(vb[13], 0);
    // The prefix: four characters and the terminator.
    std::vector<BYTE> vbPrefix = Utf16(u"9,1,");
    vbPrefix.resize(10, 0);
    EXPECT_EQ(Slice(vb, 14, 10), vbPrefix);
    std::vector<BYTE> vbCharge = Utf16(u"ACC");
    vbCharge.resize(34, 0);
    EXPECT_EQ(Slice(vb, 24, 34), vbCharge);
    std::vector<BYTE> vbTime = Utf16(u"20270101093000");
    vbTime.resize(30, 0);
    // 74 - 16 = 58, and the 30 bytes of the field end at 88, the end of the escape.
    EXPECT_EQ(Slice(vb, 58, 30), vbTime);
}

TEST(FaxJobRecords, AddressesInTheAnsiCodePageWithoutTerminator)
{
    // The single byte 0xE9 for the accented letter presumes an ANSI code page that maps it so, as
    // Windows-1252 does.
    EXPECT_EQ(BuildConfirmationEmailEscape(CVString(u"a@b.c;d@\u00e9.f")),
              (std::vector<BYTE>{'a', '@', 'b', '.', 'c', ';', 'd', '@', 0xE9, '.', 'f'}));
    EXPECT_TRUE(BuildConfirmationEmailEscape(CVString()).empty());
}

TEST(FaxJobRecords, PrefixAndSendTimeByFamily)
{
    const struct
    {
        int iFamily;
        const char16_t* pszPrefix;
        const char16_t* pszTime;
    } aCases[] = {
        {8433, u"9-1-", u"09:05"},
        {8430, u"9,1,", u"20270102090500"},
        {5001, u"9,1,", u"20270102090500"},
    };
    SYSTEMTIME st{};
    st.wYear = 2027;
    st.wMonth = 1;
    st.wDay = 2;
    st.wHour = 9;
    st.wMinute = 5;
    // Not zero on purpose of the check: the expected long form still ends in 00.
    st.wSecond = 41;
    for (const auto& r : aCases)
    {
        EXPECT_EQ(FaxPrefixForFamily(CVString(u"9,1,"), r.iFamily), CVString(r.pszPrefix))
            << r.iFamily;
        EXPECT_EQ(FormatSendTime(st, r.iFamily), CVString(r.pszTime)) << r.iFamily;
    }
}

TEST(FaxJobRecords, FieldsOutsideTheRecordAreLeftAlone)
{
    CoverSheetRecord ab{};
    // Two bytes are left where four are needed, so nothing may be written, not even the part that
    // fits.
    PutUint32(ab, kCoverSheetSize - 2, 0xFFFFFFFF);
    // Five characters need ten bytes and only four are left.
    PutText(ab, kCoverSheetSize - 4, 5, u"abcd");
    for (BYTE b : ab)
        ASSERT_EQ(b, 0);
    EXPECT_EQ(GetUint32(ab, kCoverSheetSize - 2), 0u);
}

}  // namespace
