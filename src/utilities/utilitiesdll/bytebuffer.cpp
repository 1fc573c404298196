// ByteBuffer: little-endian writers, bounded cursor readers, the stream form
// and hexadecimal text.
#include "utilities/utilitiesdll/bytebuffer.h"

#include "platform/core/hexdigit.h"
#include "utilities/debuggingandexceptions/velkorexception.h"
#include "utilities/utilitiesdll/codepageconversion.h"

#include <algorithm>
#include <climits>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <new>

namespace
{

// Gives the bytes of an integer, least significant first, independent of the byte order of the
// machine. The value is shifted as its unsigned twin, so negative numbers need no special case: -2
// as a 2-byte value is 0xFFFE and gives FE FF. The length comes from `sizeof(T)`, so the argument
// type chosen by a caller decides the stored width.
template <typename T>
ByteBuffer LittleEndian(T tValue)
{
    using U = std::make_unsigned_t<T>;
    U uValue = static_cast<U>(tValue);
    ByteBuffer oBytes(sizeof(T));
    // The two shifts by 4 together drop the byte just written, so each turn finds the next byte in
    // the low 8 bits.
    for (std::size_t i = 0; i < sizeof(T); ++i, uValue = static_cast<U>(uValue >> 4 >> 4))
        oBytes[i] = static_cast<BYTE>(uValue & 0xFF);
    return oBytes;
}

// The inverse of `LittleEndian`. It has no bounds check: the caller must have made sure that
// `sizeof(T)` bytes can be read at `pb`.
template <typename T>
T ReadLittleEndian(const BYTE* pb)
{
    using U = std::make_unsigned_t<T>;
    U uValue = 0;
    // Runs from the last byte to the first, since the most significant one is stored last. 78 56
    // 34 12 grows as 0x12, 0x1234, 0x123456, 0x12345678. The condition tests `i` before lowering
    // it, so the unsigned index ends after 0 without wrapping into the loop body.
    for (std::size_t i = sizeof(T); i-- > 0;)
        uValue = static_cast<U>((uValue << 4 << 4) | pb[i]);
    return static_cast<T>(uValue);
}

}  // namespace

// The cursor readers share one shape: check, read, advance. A macro keeps the
// throw in the reader itself, so the exception names the reader that failed.
#define QD_WALK_FIXED(T, cb)                                 \
    if (pbCursor == nullptr || dwRemaining < (cb))           \
        QD_THROW(ExceptionNotEnoughBytesForDesiredDataType); \
    const T tValue = ReadLittleEndian<T>(pbCursor);          \
    pbCursor += (cb);                                        \
    dwRemaining -= (cb);                                     \
    return tValue

// Starts empty and leaves the checks to `appendLpbyte`, so a null pointer also gives an empty
// buffer, whatever `n` says.
ByteBuffer::ByteBuffer(const BYTE* pbData, DWORD n)
{
    appendLpbyte(pbData, n);
}

ByteBuffer::ByteBuffer(const CVString& sText)
{
    append(sText);
}

// ---------------------------------------------------------------------------
// Writers that build a new buffer

ByteBuffer ByteBuffer::createFromLong64Value(std::int64_t llValue)
{
    return LittleEndian(llValue);
}

ByteBuffer ByteBuffer::createFromLongValue(LONG lValue)
{
    return LittleEndian(lValue);
}

ByteBuffer ByteBuffer::createFromIntValue(int iValue)
{
    // The cast pins the stored width to 4 bytes, and so picks the template instance that
    // `WalkBufferToGetInt` reads back.
    return LittleEndian(static_cast<std::int32_t>(iValue));
}

ByteBuffer ByteBuffer::createFromShortValue(short sValue)
{
    return LittleEndian(static_cast<std::int16_t>(sValue));
}

ByteBuffer ByteBuffer::createFromWordValue(WORD wValue)
{
    return LittleEndian(wValue);
}

ByteBuffer ByteBuffer::createFromByteValue(BYTE byValue)
{
    // The parentheses matter: they select the (count, value) constructor, one element of value
    // `byValue`. Braces would make a list of two bytes.
    return ByteBuffer(1, byValue);
}

ByteBuffer ByteBuffer::createFromBoolValue(bool bValue)
{
    return ByteBuffer(1, static_cast<BYTE>(bValue ? 1 : 0));
}

ByteBuffer ByteBuffer::createFromTime64Value(const time64& tValue)
{
    return LittleEndian(tValue);
}

ByteBuffer ByteBuffer::createCountedStringFormatFromString(const CVString& sText)
{
    // The count is a signed 16-bit number: a longer text would be written with
    // a count that reads back as a different length (or a negative one).
    if (sText.GetLength() > SHRT_MAX)
        QD_THROW(ExceptionInvalidArgument,
                 CVString::Format(u"a counted string holds at most %d units, not %d", SHRT_MAX,
                                  sText.GetLength()));
    // The count is in UTF-16 units, not bytes, so "Ab" becomes 02 00 41 00 62 00. The cast cannot
    // lose anything after the check above.
    ByteBuffer oBytes = createFromShortValue(static_cast<short>(sText.GetLength()));
    oBytes.append(sText);
    return oBytes;
}

ByteBuffer ByteBuffer::createCountedBytesFormat(const ByteBuffer& oBytes)
{
    // The limit is that of the signed 32-bit count, which `WalkBufferToGetCountedBytes` reads back
    // and refuses when negative.
    if (oBytes.size() > static_cast<std::size_t>(INT32_MAX))
        QD_THROW(ExceptionInvalidArgument,
                 CVString::Format(u"counted bytes hold at most %d bytes, not %I64u", INT32_MAX,
                                  oBytes.size()));
    ByteBuffer oResult = createFromIntValue(static_cast<int>(oBytes.size()));
    oResult.append(oBytes);
    return oResult;
}

ByteBuffer ByteBuffer::createFromHexBinaryString(const CVString& sHex)
{
    ByteBuffer oBytes;
    // The result is dropped on purpose of the signature: a failed conversion leaves `oBytes`
    // empty, which looks the same as an empty text. A caller that must tell the two apart has to
    // call the converter itself.
    ConvertHexBinaryStringToByteBuffer(sHex, oBytes);
    return oBytes;
}

// ---------------------------------------------------------------------------
// Writers that change the buffer

ByteBuffer& ByteBuffer::setWithLpbyte(const BYTE* pbData, DWORD n)
{
    // Clearing comes first, so a null pointer or a zero `n` leaves the buffer empty instead of
    // keeping the old bytes.
    clear();
    return appendLpbyte(pbData, n);
}

// The source must lie outside this buffer, as a vector does not accept a range of itself for
// insertion. Null or zero-length input changes nothing.
ByteBuffer& ByteBuffer::appendLpbyte(const BYTE* pbData, DWORD n)
{
    if (n == 0 || pbData == nullptr)
        return *this;
    insert(end(), pbData, pbData + n);
    return *this;
}

ByteBuffer& ByteBuffer::append(const ByteBuffer& oOther)
{
    if (&oOther == this)
    {
        // A range of the vector itself may not be inserted into it: grow
        // first, then copy the first half into the second.
        const std::size_t n = size();
        // The iterators below are taken after this call because growing may move the storage. For
        // {1, 2, 3} the size becomes 6 and the first three bytes are copied to positions 3 to 5.
        resize(2 * n);
        std::copy_n(begin(), n, begin() + static_cast<std::ptrdiff_t>(n));
    }
    else
    {
        insert(end(), oOther.begin(), oOther.end());
    }
    return *this;
}

ByteBuffer& ByteBuffer::append(const CVString& sText)
{
    const int n = sText.GetLength();
    if (n == 0)
        return *this;
    const std::size_t nOld = size();
    // Makes room for the whole text at once, two bytes per unit. The write pointer is fetched only
    // afterwards, since the resize can move the bytes.
    resize(nOld + static_cast<std::size_t>(n) * 2);
    BYTE* pb = data() + nOld;
    const char16_t* pch = sText.GetString();
    // Low byte first, as in `LittleEndian`: the unit 0x20AC is stored as AC 20.
    for (int i = 0; i < n; ++i)
    {
        *pb++ = static_cast<BYTE>(pch[i] & 0xFF);
        *pb++ = static_cast<BYTE>(pch[i] >> 8);
    }
    return *this;
}

ByteBuffer& ByteBuffer::appendNullChar()
{
    push_back(0);
    push_back(0);
    return *this;
}

ByteBuffer& ByteBuffer::appendNullByte()
{
    push_back(0);
    return *this;
}

ByteBuffer& ByteBuffer::appendByte(BYTE byValue)
{
    push_back(byValue);
    return *this;
}

ByteBuffer& ByteBuffer::appendAscii(const CVString& sText)
{
    const int n = sText.GetLength();
    if (n == 0)
        return *this;
    const std::size_t nOld = size();
    // One byte is reserved per UTF-16 unit, and the conversion writes straight into that new tail;
    // no terminator is added.
    resize(nOld + static_cast<std::size_t>(n));
    CodePageConversion::Utf16ToAnsi(sText.GetView(), reinterpret_cast<char*>(data() + nOld));
    return *this;
}

// ---------------------------------------------------------------------------
// Readers of the whole buffer

namespace
{

/// Reads one value from the start of `oBytes` with a cursor reader.
template <typename R>
R ReadWhole(const ByteBuffer& oBytes, R (*fnRead)(const BYTE*&, DWORD&))
{
    // Pointer and count are local copies, so the advance made by the reader is lost and the buffer
    // stays as it was. Bytes behind the first value are ignored. An empty buffer reports 0 bytes
    // left, which makes the reader throw.
    const BYTE* pb = oBytes.data();
    // A plain cast would wrap: 4294967296 bytes would become 0 and look like an empty buffer. The
    // cap keeps the count truthful as a lower bound.
    DWORD dwRemaining = oBytes.size() > UINT32_MAX ? UINT32_MAX : static_cast<DWORD>(oBytes.size());
    return fnRead(pb, dwRemaining);
}

}  // namespace

LONG ByteBuffer::getAsLongValue() const
{
    // The name stands for two overloads, one per cursor type. The parameter type of `ReadWhole`
    // selects the one with the const cursor.
    return ReadWhole<LONG>(*this, &WalkBufferToGetLong);
}

int ByteBuffer::getAsIntValue() const
{
    return ReadWhole<int>(*this, &WalkBufferToGetInt);
}

std::int64_t ByteBuffer::getAsLong64Value() const
{
    return ReadWhole<std::int64_t>(*this, &WalkBufferToGetLong64);
}

short ByteBuffer::getAsShortValue() const
{
    return ReadWhole<short>(*this, &WalkBufferToGetShort);
}

WORD ByteBuffer::getAsWordValue() const
{
    return ReadWhole<WORD>(*this, &WalkBufferToGetWord);
}

BYTE ByteBuffer::getAsByteValue() const
{
    return ReadWhole<BYTE>(*this, &WalkBufferToGetByte);
}

bool ByteBuffer::getAsBoolValue() const
{
    return ReadWhole<bool>(*this, &WalkBufferToGetBool);
}

time64 ByteBuffer::getAsTime64Value() const
{
    return ReadWhole<time64>(*this, &WalkBufferToGetTime64);
}

CVString ByteBuffer::getAsStringValueFromCountedStringFormat() const
{
    return ReadWhole<CVString>(*this, &WalkBufferToGetCountedString);
}

CVString ByteBuffer::getAsStringValue() const
{
    std::size_t nUnits = size() / 2;
    if (nUnits == 0)
        return CVString();
    const BYTE* pb = data();
    // Looks at the last whole unit, which exists because `nUnits` is at least 1 here. Only one is
    // dropped: 41 00 00 00 00 00 has three units and yields "A" followed by one 0 unit.
    if (pb[nUnits * 2 - 2] == 0 && pb[nUnits * 2 - 1] == 0)
        --nUnits;  // one trailing terminator is not part of the text
    if (nUnits > static_cast<std::size_t>(INT_MAX / 2))
        throw std::bad_alloc();
    CVString sResult;
    char16_t* pch = sResult.GetBufferSetLength(static_cast<int>(nUnits));
    for (std::size_t i = 0; i < nUnits; ++i)
        pch[i] = static_cast<char16_t>(pb[2 * i] | (pb[2 * i + 1] << 8));
    return sResult;
}

CVString ByteBuffer::getAsStringValueFromAnsiBuffer() const
{
    if (empty())
        return CVString();
    if (size() > static_cast<std::size_t>(INT_MAX / 2))
        throw std::bad_alloc();
    // Passing the length keeps 0 bytes inside the data from ending the text early.
    return CVString(reinterpret_cast<const char*>(data()), static_cast<int>(size()));
}

CVString ByteBuffer::getAsHexBinaryString() const
{
    return ConvertByteBufferToHexBinaryString(*this);
}

// ---------------------------------------------------------------------------
// Cursor readers

LONG ByteBuffer::WalkBufferToGetLong(const BYTE*& pbCursor, DWORD& dwRemaining)
{
    // The byte count must equal the size of the type: the macro checks and advances by the count,
    // while `ReadLittleEndian` reads by the size of the type.
    QD_WALK_FIXED(LONG, 4);
}

int ByteBuffer::WalkBufferToGetInt(const BYTE*& pbCursor, DWORD& dwRemaining)
{
    QD_WALK_FIXED(std::int32_t, 4);
}

std::int64_t ByteBuffer::WalkBufferToGetLong64(const BYTE*& pbCursor, DWORD& dwRemaining)
{
    QD_WALK_FIXED(std::int64_t, 8);
}

short ByteBuffer::WalkBufferToGetShort(const BYTE*& pbCursor, DWORD& dwRemaining)
{
    QD_WALK_FIXED(std::int16_t, 2);
}

WORD ByteBuffer::WalkBufferToGetWord(const BYTE*& pbCursor, DWORD& dwRemaining)
{
    QD_WALK_FIXED(WORD, 2);
}

BYTE ByteBuffer::WalkBufferToGetByte(const BYTE*& pbCursor, DWORD& dwRemaining)
{
    QD_WALK_FIXED(BYTE, 1);
}

// Written out instead of using the macro, because `std::make_unsigned_t` does not accept `bool`
// and because any nonzero byte has to read as true.
bool ByteBuffer::WalkBufferToGetBool(const BYTE*& pbCursor, DWORD& dwRemaining)
{
    if (pbCursor == nullptr || dwRemaining < 1)
        QD_THROW(ExceptionNotEnoughBytesForDesiredDataType);
    const bool bValue = *pbCursor != 0;
    ++pbCursor;
    --dwRemaining;
    return bValue;
}

time64 ByteBuffer::WalkBufferToGetTime64(const BYTE*& pbCursor, DWORD& dwRemaining)
{
    QD_WALK_FIXED(std::int64_t, 8);
}

CVString ByteBuffer::WalkBufferToGetCountedString(const BYTE*& pbCursor, DWORD& dwRemaining)
{
    // This call already moves the cursor by 2, so the check below compares the count with what
    // follows it. At most 32767 * 2 = 65534 bytes are then asked for.
    const short sCount = WalkBufferToGetShort(pbCursor, dwRemaining);
    // A negative count needs more bytes than any cursor can have left.
    if (sCount < 0 || dwRemaining < static_cast<DWORD>(sCount) * 2)
        QD_THROW(ExceptionNotEnoughBytesForDesiredDataType);
    // The text is built only after the check, so a count that the input cannot back up causes no
    // allocation. A count of 0 skips the copy and returns an empty text.
    CVString sResult;
    if (sCount > 0)
    {
        char16_t* pch = sResult.GetBufferSetLength(sCount);
        for (std::size_t i = 0; i < static_cast<std::size_t>(sCount); ++i)
            pch[i] = static_cast<char16_t>(pbCursor[2 * i] | (pbCursor[2 * i + 1] << 8));
    }
    pbCursor += static_cast<std::size_t>(sCount) * 2;
    dwRemaining -= static_cast<DWORD>(sCount) * 2;
    return sResult;
}

void ByteBuffer::WalkBufferToGetCountedBytes(const BYTE*& pbCursor, DWORD& dwRemaining,
                                             ByteBuffer& oOut)
{
    const int iCount = WalkBufferToGetInt(pbCursor, dwRemaining);
    if (iCount < 0 || dwRemaining < static_cast<DWORD>(iCount))
        QD_THROW(ExceptionNotEnoughBytesForDesiredDataType);
    // Replaces the old contents only once the bytes are known to be there, so `oOut` keeps them
    // when the count is refused. The cursor must not point into `oOut` itself, whose storage is
    // rewritten here.
    oOut.assign(pbCursor, pbCursor + iCount);
    pbCursor += iCount;
    dwRemaining -= static_cast<DWORD>(iCount);
}

// ---------------------------------------------------------------------------
// Stream form

bool ByteBuffer::persistToByteStream(ByteBuffer& oOut) const
{
    // Checked before `oOut` is resized, which is what keeps it unchanged on the throw.
    if (size() > 0xFFFF)
        QD_THROW(ExceptionInvalidArgument,
                 CVString::Format(u"the stream form holds at most 65535 bytes, not %I64u", size()));
    // Appending a buffer's stream form to itself reads the bytes it had.
    const ByteBuffer oCopy = &oOut == this ? *this : ByteBuffer();
    // When source and target are one object, the snapshot is written, since the resize below would
    // otherwise change the size being counted. {1, 2} persisted into itself becomes {1, 2, 2, 0,
    // 1, 2}.
    const ByteBuffer& oSource = &oOut == this ? oCopy : *this;
    const std::size_t nOld = oOut.size();
    oOut.resize(nOld + 2 + oSource.size());
    // Taken after the resize, which may move the storage. `pb` is a local cursor, so its advance
    // has no effect on the caller.
    BYTE* pb = oOut.data() + nOld;
    persistToByteStreamAt(oSource, pb);
    return true;
}

bool ByteBuffer::persistToByteStream(BYTE*& pbCursor) const
{
    if (size() > 0xFFFF)
        QD_THROW(ExceptionInvalidArgument,
                 CVString::Format(u"the stream form holds at most 65535 bytes, not %I64u", size()));
    persistToByteStreamAt(*this, pbCursor);
    return true;
}

// Writes count and bytes with no checks. Both callers have to make sure that the size fits in 16
// bits, or the high part of the count would be cut off, and that there is room for 2 + n bytes. A
// size of 300 (0x012C) is written as 2C 01.
void ByteBuffer::persistToByteStreamAt(const ByteBuffer& oSource, BYTE*& pbCursor)
{
    const std::size_t n = oSource.size();
    *pbCursor++ = static_cast<BYTE>(n & 0xFF);
    *pbCursor++ = static_cast<BYTE>(n >> 8);
    // An empty vector may have a null data pointer, which `memcpy` must not be given even for 0
    // bytes.
    if (n > 0)
        std::memcpy(pbCursor, oSource.data(), n);
    pbCursor += n;
}

void ByteBuffer::initializeFromByteStream(const BYTE*& pbCursor, DWORD& dwRemaining)
{
    const WORD wCount = WalkBufferToGetWord(pbCursor, dwRemaining);
    if (dwRemaining < wCount)
        QD_THROW(ExceptionNotEnoughBytesForDesiredDataType);
    // Reached only when all `wCount` bytes are available, so a cut form leaves the old contents in
    // place. The cursor must not point into this buffer.
    assign(pbCursor, pbCursor + wCount);
    pbCursor += wCount;
    dwRemaining -= wCount;
}

void ByteBuffer::initializeFromByteStream(BYTE*& pbCursor, DWORD& dwRemaining)
{
    // A reference to a const-byte pointer cannot bind to the caller's writable pointer, hence this
    // local one. It is declared before `oSync` so that it still exists when the destructor of
    // `oSync` copies it back, on return and on a throw alike.
    const BYTE* pbConst = pbCursor;
    const CursorSync oSync{pbCursor, pbConst};
    initializeFromByteStream(pbConst, dwRemaining);
}

// ---------------------------------------------------------------------------
// Hexadecimal text

CVString ByteBuffer::ConvertByteBufferToHexBinaryString(const ByteBuffer& oBytes)
{
    if (oBytes.empty())
        return CVString();
    // Keeps the doubled length below within the range of `int`.
    if (oBytes.size() > static_cast<std::size_t>(INT_MAX / 4))
        throw std::bad_alloc();
    CVString sHex;
    char16_t* pch = sHex.GetBufferSetLength(static_cast<int>(oBytes.size() * 2));
    // The high nibble goes first, so 0xAB becomes "AB". A nibble is at most 15, so the results of
    // the calls need no check.
    for (const BYTE by : oBytes)
    {
        ConvertValueToSingleHexChar(static_cast<BYTE>(by >> 4), *pch++, false);
        ConvertValueToSingleHexChar(static_cast<BYTE>(by & 0x0F), *pch++, false);
    }
    return sHex;
}

bool ByteBuffer::ConvertHexBinaryStringToByteBuffer(const CVString& sHex, ByteBuffer& oOut,
                                                    bool /*bUnused*/)
{
    oOut.clear();
    const int n = sHex.GetLength();
    if (n == 0)
        return true;
    // Rounds up, so that an odd-length text has room for its extra first byte: 3 characters need 2
    // bytes.
    oOut.reserve(static_cast<std::size_t>(n + 1) / 2);
    // An odd-length text reads as if a '0' stood before it.
    int i = 0;
    BYTE byHigh = 0;
    BYTE byLow = 0;
    if (n % 2 != 0)
    {
        // The lone first digit forms a byte by itself, and the rest then has even length. "abc"
        // gives 0A here and BC in the loop.
        if (!ConvertSingleHexCharToValue(sHex[0], byLow))
        {
            oOut.clear();
            return false;
        }
        oOut.push_back(byLow);
        i = 1;
    }
    // An even number of characters is left from `i` on, so `sHex[i + 1]` stays within the text.
    for (; i < n; i += 2)
    {
        if (!ConvertSingleHexCharToValue(sHex[i], byHigh) ||
            !ConvertSingleHexCharToValue(sHex[i + 1], byLow))
        {
            // Drops the bytes decoded so far, so a failure leaves no partial result behind.
            oOut.clear();
            return false;
        }
        oOut.push_back(static_cast<BYTE>(byHigh * 16 + byLow));
    }
    return true;
}

// `chOut` is set on both outcomes: a value above 15 writes '0' and returns false. The case flag
// matters only for 10 to 15, where 11 gives 'b' or 'B'.
bool ByteBuffer::ConvertValueToSingleHexChar(BYTE byValue, char16_t& chOut, bool bLowerCase)
{
    if (byValue <= 9)
    {
        chOut = static_cast<char16_t>(u'0' + byValue);
        return true;
    }
    if (byValue <= 15)
    {
        chOut = static_cast<char16_t>((bLowerCase ? u'a' : u'A') + byValue - 10);
        return true;
    }
    chOut = u'0';
    return false;
}

bool ByteBuffer::ConvertSingleHexCharToValue(char16_t ch, BYTE& byOut, bool /*bUnused*/)
{
    const int iDigit = platform::HexDigitValue(ch);
    // A negative digit value marks a character that is not hexadecimal. `byOut` then becomes 0, so
    // only the return value tells a bad character from a real '0'.
    byOut = static_cast<BYTE>(iDigit < 0 ? 0 : iDigit);
    return iDigit >= 0;
}

// ---------------------------------------------------------------------------
// Other members

BYTE* ByteBuffer::copyAsLpbyte(DWORD& dwSize) const
{
    if (size() > UINT32_MAX)
        throw std::bad_alloc();
    const std::size_t n = size();
    // `malloc(0)` may return null, which would be taken for a lack of memory below, so an empty
    // buffer asks for 1 byte.
    auto* pbBlock = static_cast<BYTE*>(std::malloc(n == 0 ? 1 : n));
    if (pbBlock == nullptr)
        throw std::bad_alloc();
    if (n == 0)
        pbBlock[0] = 0;
    else
        std::memcpy(pbBlock, data(), n);
    // Set last, so a throw leaves the caller's `dwSize` as it was.
    dwSize = static_cast<DWORD>(n);
    return pbBlock;
}

void ByteBuffer::releaseLpbyte(BYTE* pbBlock)
{
    // Pairs with the `malloc` in `copyAsLpbyte`; a block from `new` must not be passed here.
    std::free(pbBlock);
}

void ByteBuffer::dumpAsCharacters() const
{
    // Bytes are widened to the unit of the same number without a code page: 0x80 becomes U+0080,
    // not the euro sign that `getAsStringValueFromAnsiBuffer` gives.
    CVString sDump;
    for (const BYTE by : *this)
        sDump += static_cast<char16_t>(by);
}
