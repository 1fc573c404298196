// Tests of ByteBuffer: golden bytes of every stored form, the cursor readers'
// bounds, the stream form and hexadecimal text.
#include "utilities/utilitiesdll/bytebuffer.h"

#include "utilities/debuggingandexceptions/velkorexception.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>

namespace
{

// Copies by length instead of up to the first 0, so comparisons also see 0 units inside or at the
// end of a text.
std::u16string Text(const CVString& s)
{
    return std::u16string(s.GetString(), static_cast<std::size_t>(s.GetLength()));
}

}  // namespace

// Pins the exact bytes of the stored forms. A round trip alone would not notice a writer and a
// reader that changed their byte order together.
TEST(ByteBufferTest, WritersProduceTheStoredForms)
{
    const struct
    {
        const char* pszForm;
        // Filled in while the table is built, so a writer that throws ends the test before the
        // first comparison.
        ByteBuffer oActual;
        // Braced bytes select the initializer-list constructor, so {0x00, 0x00} means two 0 bytes
        // and not a count with a value.
        ByteBuffer oGolden;
    } s_aCases[] = {
        {"long 1", ByteBuffer::createFromLongValue(1), {0x01, 0x00, 0x00, 0x00}},
        {"long -2", ByteBuffer::createFromLongValue(-2), {0xFE, 0xFF, 0xFF, 0xFF}},
        {"int 0x12345678", ByteBuffer::createFromIntValue(0x12345678), {0x78, 0x56, 0x34, 0x12}},
        {"short -2", ByteBuffer::createFromShortValue(-2), {0xFE, 0xFF}},
        {"word 0xABCD", ByteBuffer::createFromWordValue(0xABCD), {0xCD, 0xAB}},
        {"byte 0x7F", ByteBuffer::createFromByteValue(0x7F), {0x7F}},
        {"bool true", ByteBuffer::createFromBoolValue(true), {0x01}},
        {"bool false", ByteBuffer::createFromBoolValue(false), {0x00}},
        {"long64 0x0102030405060708",
         ByteBuffer::createFromLong64Value(0x0102030405060708LL),
         {0x08, 0x07, 0x06, 0x05, 0x04, 0x03, 0x02, 0x01}},
        {"time64 -1",
         ByteBuffer::createFromTime64Value(-1),
         {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}},
        {"counted string Ab",
         ByteBuffer::createCountedStringFormatFromString(CVString(u"Ab")),
         {
             0x02, 0x00,  // i16 count: 2 units
             0x41, 0x00,  // 'A'
             0x62, 0x00,  // 'b'
         }},
        {"counted string empty",
         ByteBuffer::createCountedStringFormatFromString(CVString()),
         {0x00, 0x00}},
        {"counted bytes",
         ByteBuffer::createCountedBytesFormat(ByteBuffer{0xAA, 0xBB}),
         {
             0x02, 0x00, 0x00, 0x00,  // i32 count: 2 bytes
             0xAA, 0xBB,              // the bytes
         }},
        {"text body", ByteBuffer(CVString(u"\u20ACa")), {0xAC, 0x20, 0x61, 0x00}},
        {"ANSI body", ByteBuffer().appendAscii(CVString(u"\u20ACa\u4E2D")), {0x80, 0x61, '?'}},
        {"hex text", ByteBuffer::createFromHexBinaryString(CVString(u"0aFf")), {0x0A, 0xFF}},
        {"terminators",
         ByteBuffer().appendNullChar().appendNullByte().appendByte(9),
         {0x00, 0x00, 0x00, 0x09}},
    };
    for (const auto& oCase : s_aCases)
    {
        // Adds the name of the form to a failure message, as all rows share the one comparison
        // below.
        SCOPED_TRACE(oCase.pszForm);
        EXPECT_EQ(oCase.oActual, oCase.oGolden);
    }
}

// Uses values where sign or width mistakes would show: the smallest 32-bit number, a word and a
// byte with the top bit set, and negative numbers.
TEST(ByteBufferTest, WholeBufferReadersReadBack)
{
    EXPECT_EQ(ByteBuffer::createFromLong64Value(0x0102030405060708LL).getAsLong64Value(),
              0x0102030405060708LL);
    EXPECT_EQ(ByteBuffer::createFromLongValue(INT32_MIN).getAsLongValue(), INT32_MIN);
    EXPECT_EQ(ByteBuffer::createFromIntValue(-7).getAsIntValue(), -7);
    EXPECT_EQ(ByteBuffer::createFromShortValue(-2).getAsShortValue(), -2);
    // Stored as FE FF, the same bytes as the short -2 above; only the unsigned reader turns them
    // into 65534.
    EXPECT_EQ(ByteBuffer::createFromWordValue(0xFFFE).getAsWordValue(), 0xFFFE);
    EXPECT_EQ(ByteBuffer::createFromByteValue(0x80).getAsByteValue(), 0x80);
    // The writer produces only 0 or 1, so the 2 is given by hand to show that any nonzero byte
    // reads as true.
    EXPECT_TRUE(ByteBuffer{0x02}.getAsBoolValue());
    EXPECT_FALSE(ByteBuffer{0x00}.getAsBoolValue());
    EXPECT_EQ(ByteBuffer::createFromTime64Value(1700000000).getAsTime64Value(), 1700000000);
    EXPECT_EQ(Text(ByteBuffer::createCountedStringFormatFromString(CVString(u"xyz"))
                       .getAsStringValueFromCountedStringFormat()),
              u"xyz");
    // A longer buffer reads its first value.
    EXPECT_EQ((ByteBuffer{0x05, 0x00, 0x00, 0x00, 0xEE}).getAsLongValue(), 5);
}

// Covers the edges of the text body reader: no bytes, a terminator alone, two terminators and an
// odd length. The ANSI reader, by contrast, keeps its 0 bytes.
TEST(ByteBufferTest, StringReaders)
{
    static const struct
    {
        ByteBuffer oBytes;
        std::u16string sExpected;
    } s_aCases[] = {
        {{}, u""},
        {{0x41, 0x00, 0x00, 0x00}, u"A"},
        {{0x41, 0x00, 0x00, 0x00, 0x00, 0x00}, std::u16string(u"A\0", 2)},  // one 0 unit dropped
        {{0x41, 0x00, 0x42}, u"A"},                                         // odd byte ignored
        {{0x00, 0x00}, u""},
        {{0xAC, 0x20}, u"\u20AC"},
    };
    for (const auto& oCase : s_aCases)
    {
        // The input bytes in hexadecimal serve as the name of the case.
        SCOPED_TRACE(oCase.oBytes.getAsHexBinaryString().ToUtf8());
        EXPECT_EQ(Text(oCase.oBytes.getAsStringValue()), oCase.sExpected);
    }
    // The expected text is given with its length of 3, as the 0 in the middle would otherwise cut
    // it to one unit.
    EXPECT_EQ(Text((ByteBuffer{0x80, 0x00, 0x61}).getAsStringValueFromAnsiBuffer()),
              std::u16string(u"\u20AC\0a", 3));
    EXPECT_TRUE(ByteBuffer().getAsStringValueFromAnsiBuffer().IsEmpty());
}

// Gives each cursor reader fewer bytes than its first read needs, then checks the type and origin
// of the exception and that neither cursor nor count moved.
TEST(ByteBufferTest, ShortInputThrowsAndLeavesTheCursor)
{
    // The contents do not matter, as none of the readers gets far enough to use them.
    const BYTE abData[] = {0x01, 0x02, 0x03};
    const struct
    {
        const char* pszReader;
        // The lambdas capture nothing, so they convert to plain function pointers. They also drop
        // the different return types, which lets all readers share one table.
        void (*fnRead)(const BYTE*&, DWORD&);
        // The count told to the reader, which may be less than the size of the array: 1 for the
        // 2-byte readers, 0 for the 1-byte ones.
        DWORD dwAvailable;
    } s_aCases[] = {
        {"Int", [](const BYTE*& p, DWORD& n) { ByteBuffer::WalkBufferToGetInt(p, n); }, 3},
        {"Long", [](const BYTE*& p, DWORD& n) { ByteBuffer::WalkBufferToGetLong(p, n); }, 3},
        {"Long64", [](const BYTE*& p, DWORD& n) { ByteBuffer::WalkBufferToGetLong64(p, n); }, 3},
        {"Time64", [](const BYTE*& p, DWORD& n) { ByteBuffer::WalkBufferToGetTime64(p, n); }, 3},
        {"Short", [](const BYTE*& p, DWORD& n) { ByteBuffer::WalkBufferToGetShort(p, n); }, 1},
        {"Word", [](const BYTE*& p, DWORD& n) { ByteBuffer::WalkBufferToGetWord(p, n); }, 1},
        {"Byte", [](const BYTE*& p, DWORD& n) { ByteBuffer::WalkBufferToGetByte(p, n); }, 0},
        {"Bool", [](const BYTE*& p, DWORD& n) { ByteBuffer::WalkBufferToGetBool(p, n); }, 0},
        {"CountedString",
         [](const BYTE*& p, DWORD& n) { ByteBuffer::WalkBufferToGetCountedString(p, n); }, 1},
        {"CountedBytes",
         [](const BYTE*& p, DWORD& n)
         {
             ByteBuffer oOut;
             ByteBuffer::WalkBufferToGetCountedBytes(p, n, oOut);
         },
         3},
    };
    for (const auto& oCase : s_aCases)
    {
        SCOPED_TRACE(oCase.pszReader);
        const BYTE* pbCursor = abData;
        DWORD dwRemaining = oCase.dwAvailable;
        // A try block instead of `EXPECT_THROW`, because the exception object itself is examined.
        // The `ADD_FAILURE` line is reached only when the reader returns normally.
        try
        {
            oCase.fnRead(pbCursor, dwRemaining);
            ADD_FAILURE() << "no exception";
        }
        catch (const ExceptionNotEnoughBytesForDesiredDataType& oException)
        {
            // The readers throw with the exception type alone and no message argument.
            EXPECT_TRUE(oException.GetExceptionMesage().IsEmpty());
            // The counted readers fail in the reader of their count.
            std::string sReader = oCase.pszReader;
            // Maps a counted reader to the one that reads its count: 1 byte is too few for the
            // 16-bit count, 3 are too few for the 32-bit one.
            if (sReader == "CountedString")
                sReader = "Short";
            else if (sReader == "CountedBytes")
                sReader = "Int";
            // Holds because the macro puts the throw into the body of each reader. Moving it into
            // a shared helper would report the name of the helper and fail here.
            EXPECT_EQ(oException.GetExceptionLocationFunctionName().ToUtf8(),
                      "ByteBuffer::WalkBufferToGet" + sReader);
            EXPECT_NE(oException.GetExceptionLocationFileName().Find(u"bytebuffer"), -1);
        }
        // The bounds check comes before the advance, so a refused read leaves the position where
        // it was and the caller can still use it.
        EXPECT_EQ(pbCursor, abData);
        EXPECT_EQ(dwRemaining, oCase.dwAvailable);
    }
    // The whole-buffer readers pass the same exception on.
    EXPECT_THROW(ByteBuffer{0x01}.getAsWordValue(), ExceptionNotEnoughBytesForDesiredDataType);
    EXPECT_THROW(ByteBuffer().getAsBoolValue(), ExceptionNotEnoughBytesForDesiredDataType);
}

// Separates the two stages of a counted read, the count and then its bytes, and shows where the
// cursor stands when the second stage fails.
TEST(ByteBufferTest, CountedReadersThrowPastTheirCount)
{
    // "Ab" as a counted string, cut to 5 bytes: the count is read, the text is not.
    const ByteBuffer oCut{0x02, 0x00, 0x41, 0x00, 0x62};
    const BYTE* pbCursor = oCut.data();
    // The count 2 asks for 4 bytes, but only 5 - 2 = 3 follow it.
    DWORD dwRemaining = 5;
    EXPECT_THROW(ByteBuffer::WalkBufferToGetCountedString(pbCursor, dwRemaining),
                 ExceptionNotEnoughBytesForDesiredDataType);
    // Past the 2 bytes of the count and no further.
    EXPECT_EQ(pbCursor, oCut.data() + 2);
    EXPECT_EQ(dwRemaining, 3u);

    // A negative count can never be satisfied.
    const ByteBuffer oNegative{0xFF, 0xFF, 0x41, 0x00};
    // FF FF is -1 as a signed 16-bit count. Taken as unsigned it would be 65535.
    pbCursor = oNegative.data();
    dwRemaining = 4;
    EXPECT_THROW(ByteBuffer::WalkBufferToGetCountedString(pbCursor, dwRemaining),
                 ExceptionNotEnoughBytesForDesiredDataType);
    const ByteBuffer oNegativeBytes{0xFF, 0xFF, 0xFF, 0xFF, 0x00};
    pbCursor = oNegativeBytes.data();
    dwRemaining = 5;
    // The byte 1 is a marker: it must survive the refused read, as the output is assigned only
    // after the count has been accepted.
    ByteBuffer oOut{0x01};
    EXPECT_THROW(ByteBuffer::WalkBufferToGetCountedBytes(pbCursor, dwRemaining, oOut),
                 ExceptionNotEnoughBytesForDesiredDataType);
    EXPECT_EQ(oOut, ByteBuffer{0x01});

    // Whole reads walk field after field.
    ByteBuffer oRecord = ByteBuffer::createCountedStringFormatFromString(CVString(u"id"));
    // The record takes 6 bytes for "id", 7 for the counted bytes and 2 for the short, 15 in all.
    // There are no separators, so the fields must be read in the order they were written.
    oRecord.append(ByteBuffer::createCountedBytesFormat(ByteBuffer{7, 8, 9}));
    oRecord.append(ByteBuffer::createFromShortValue(-3));
    pbCursor = oRecord.data();
    dwRemaining = static_cast<DWORD>(oRecord.size());
    EXPECT_EQ(Text(ByteBuffer::WalkBufferToGetCountedString(pbCursor, dwRemaining)), u"id");
    // Reuses `oOut`, which still holds its marker, so this also shows that old contents are
    // replaced and not appended to.
    ByteBuffer::WalkBufferToGetCountedBytes(pbCursor, dwRemaining, oOut);
    EXPECT_EQ(oOut, (ByteBuffer{7, 8, 9}));
    EXPECT_EQ(ByteBuffer::WalkBufferToGetShort(pbCursor, dwRemaining), -3);
    // Count and pointer must agree at the end: nothing left, and the pointer one past the last
    // byte.
    EXPECT_EQ(dwRemaining, 0u);
    EXPECT_EQ(pbCursor, oRecord.data() + oRecord.size());

    // A writable cursor advances the same way.
    BYTE abWritable[] = {0x01, 0x00, 0x58, 0x00};
    // The non-const pointer type selects the overloads that go through `Walk`, whose sync object
    // copies the new position back.
    BYTE* pbWritable = abWritable;
    dwRemaining = 4;
    EXPECT_EQ(Text(ByteBuffer::WalkBufferToGetCountedString(pbWritable, dwRemaining)), u"X");
    EXPECT_EQ(pbWritable, abWritable + 4);
}

// Tests both sides of each limit, the largest length accepted and a length beyond it, for the
// counted string and the stream form.
TEST(ByteBufferTest, CountedWritersRefuseLengthsTheirCountCannotHold)
{
    // 32767 is the largest signed 16-bit count; its text takes 65534 bytes after the 2 of the
    // count.
    const CVString sLongest(u'x', 32767);
    EXPECT_EQ(ByteBuffer::createCountedStringFormatFromString(sLongest).size(), 2u + 65534u);
    EXPECT_THROW(ByteBuffer::createCountedStringFormatFromString(CVString(u'x', 32768)),
                 ExceptionInvalidArgument);

    // Starts with one byte, so that an append can be told from a replacement and a refused append
    // from a partial one.
    ByteBuffer oOut{0xAA};
    EXPECT_THROW(ByteBuffer(65536, 0).persistToByteStream(oOut), ExceptionInvalidArgument);
    EXPECT_EQ(oOut, ByteBuffer{0xAA});  // nothing appended
    // Four bytes are enough for a 70000-byte buffer only because the size is checked before the
    // first write.
    BYTE abRoom[4] = {};
    BYTE* pbCursor = abRoom;
    EXPECT_THROW(ByteBuffer(70000, 0).persistToByteStream(pbCursor), ExceptionInvalidArgument);
    EXPECT_EQ(pbCursor, abRoom);
    EXPECT_TRUE(ByteBuffer(65535, 1).persistToByteStream(oOut));
    // The old byte, the 2-byte count and the payload.
    EXPECT_EQ(oOut.size(), 1u + 2u + 65535u);
    // Index 0 is the old 0xAA, so the count 65535 stands at 1 and 2 as FF FF.
    EXPECT_EQ(oOut[1], 0xFF);
    EXPECT_EQ(oOut[2], 0xFF);
}

// Writes two forms one after the other and reads them back with one cursor, then tries a form cut
// in its bytes and one cut in its count.
TEST(ByteBufferTest, StreamFormRoundTripsWithinItsBound)
{
    ByteBuffer oStream;
    EXPECT_TRUE(ByteBuffer().persistToByteStream(oStream));
    EXPECT_EQ(oStream, (ByteBuffer{0x00, 0x00}));  // u16 count 0, no bytes
    const ByteBuffer oPayload{0x10, 0x20, 0x30};
    // Appends behind the empty form already there, so the stream now holds two forms back to back.
    oPayload.persistToByteStream(oStream);
    EXPECT_EQ(oStream, (ByteBuffer{
                           0x00, 0x00,        // first form: count 0
                           0x03, 0x00,        // second form: u16 count 3
                           0x10, 0x20, 0x30,  // its bytes
                       }));
    // Exactly the room needed: 2 bytes of count and 3 of payload. The raw-pointer form does no
    // bounds check of its own.
    BYTE abRaw[5] = {};
    BYTE* pbWrite = abRaw;
    oPayload.persistToByteStream(pbWrite);
    EXPECT_EQ(pbWrite, abRaw + 5);

    const BYTE* pbCursor = oStream.data();
    DWORD dwRemaining = static_cast<DWORD>(oStream.size());
    // Starts out filled, so reading the empty form has to remove the old byte for the check below
    // to pass.
    ByteBuffer oRead{0x99};
    oRead.initializeFromByteStream(pbCursor, dwRemaining);
    EXPECT_TRUE(oRead.empty());
    // Continues where the first read stopped; the 2 + 5 bytes of the stream are then used up.
    oRead.initializeFromByteStream(pbCursor, dwRemaining);
    EXPECT_EQ(oRead, oPayload);
    EXPECT_EQ(dwRemaining, 0u);

    // A count larger than what remains is refused, the buffer unchanged.
    const ByteBuffer oCut{0x05, 0x00, 0x01, 0x02};
    pbCursor = oCut.data();
    dwRemaining = 4;
    // The count 5 is read, but only 2 bytes follow, so the cursor ends at offset 2 and the earlier
    // payload stays.
    EXPECT_THROW(oRead.initializeFromByteStream(pbCursor, dwRemaining),
                 ExceptionNotEnoughBytesForDesiredDataType);
    EXPECT_EQ(oRead, oPayload);
    EXPECT_EQ(pbCursor, oCut.data() + 2);
    // One byte cannot even hold the count, so here the cursor must not move. This goes through the
    // writable overload.
    BYTE abOne[] = {0x01};
    BYTE* pbOne = abOne;
    dwRemaining = 1;
    EXPECT_THROW(oRead.initializeFromByteStream(pbOne, dwRemaining),
                 ExceptionNotEnoughBytesForDesiredDataType);
    EXPECT_EQ(pbOne, abOne);
}

// Covers both directions of the hexadecimal conversion and its single-character helpers, including
// the values set on failure.
TEST(ByteBufferTest, HexadecimalText)
{
    static const struct
    {
        // The bad characters sit right behind the valid ranges, ':' after '9' and 'g' after 'f'.
        // In "1:" the first digit is valid, so the failure comes from the second half of a pair.
        const char16_t* pszHex;
        bool bOk;
        ByteBuffer oBytes;
    } s_aCases[] = {
        {u"", true, {}},
        {u"abc", true, {0x0A, 0xBC}},  // odd length: a '0' in front
        {u"00FF7f", true, {0x00, 0xFF, 0x7F}},
        {u"1:", false, {}},
        {u"g0", false, {}},
        {u"0", true, {0x00}},
    };
    for (const auto& oCase : s_aCases)
    {
        SCOPED_TRACE(CVString(oCase.pszHex).ToUtf8());
        // The marker byte has to be gone in every case, also for the empty text and for the
        // failures.
        ByteBuffer oOut{0x55};
        EXPECT_EQ(ByteBuffer::ConvertHexBinaryStringToByteBuffer(CVString(oCase.pszHex), oOut),
                  oCase.bOk);
        EXPECT_EQ(oOut, oCase.oBytes);
    }
    // Digits A to F come out in upper case and a small byte keeps its leading 0.
    EXPECT_EQ(Text((ByteBuffer{0x00, 0xAB, 0x9F}).getAsHexBinaryString()), u"00AB9F");
    EXPECT_EQ(Text((ByteBuffer{0x01}).GetDumpDisplayString()), u"01");
    EXPECT_TRUE(ByteBuffer::ConvertByteBufferToHexBinaryString(ByteBuffer()).IsEmpty());
    char16_t ch = 0;
    EXPECT_TRUE(ByteBuffer::ConvertValueToSingleHexChar(11, ch, true));
    EXPECT_EQ(ch, u'b');
    // 16 is the first value that is not a single digit. `ch` holds 'b' from the call above, so the
    // '0' shows that the failure writes too.
    EXPECT_FALSE(ByteBuffer::ConvertValueToSingleHexChar(16, ch, false));
    EXPECT_EQ(ch, u'0');
    // Starts at 9, so the 0 below must come from the failed call.
    BYTE by = 9;
    EXPECT_FALSE(ByteBuffer::ConvertSingleHexCharToValue(u'G', by));
    EXPECT_EQ(by, 0);
}

// Covers raw memory going in and out, and the append of a buffer to itself, where a simple insert
// would read from storage it is changing.
TEST(ByteBufferTest, RawCopiesAndAppends)
{
    const BYTE abData[] = {1, 2, 3};
    ByteBuffer oBuffer(abData, 3);
    // A length of 0 adds nothing, even with a valid pointer.
    oBuffer.appendLpbyte(abData, 0);
    oBuffer.append(oBuffer);  // a buffer appended to itself
    EXPECT_EQ(oBuffer, (ByteBuffer{1, 2, 3, 1, 2, 3}));
    // Replaces all six bytes with the second and third of the array.
    oBuffer.setWithLpbyte(abData + 1, 2);
    EXPECT_EQ(oBuffer, (ByteBuffer{2, 3}));
    // Two iterators select the range constructor inherited from the vector, here for the last byte
    // alone.
    const ByteBuffer oRange(oBuffer.begin() + 1, oBuffer.end());
    EXPECT_EQ(oRange, ByteBuffer{3});

    // A value that neither call reports, so both checks of `dwSize` prove that it was written.
    DWORD dwSize = 99;
    BYTE* pbBlock = oBuffer.copyAsLpbyte(dwSize);
    EXPECT_EQ(dwSize, 2u);
    EXPECT_EQ(pbBlock[0], 2);
    // The block belongs to the caller and is independent of `oBuffer`, so each copy needs its own
    // release.
    ByteBuffer::releaseLpbyte(pbBlock);
    pbBlock = ByteBuffer().copyAsLpbyte(dwSize);
    EXPECT_EQ(dwSize, 0u);
    // Even for size 0 the block has one byte that may be read.
    EXPECT_EQ(pbBlock[0], 0);
    ByteBuffer::releaseLpbyte(pbBlock);
    // Has no result to compare; the test only shows that the call returns.
    oBuffer.dumpAsCharacters();
}
