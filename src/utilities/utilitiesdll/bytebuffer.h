// ByteBuffer: the carrier of every byte form the system writes or reads, with
// little-endian writers and bounded cursor readers.
//
// Stored forms (every number little-endian, least significant byte first):
//   byte, bool        1 byte; a bool reads back true when the byte is not 0
//   short, word       2 bytes (signed, unsigned)
//   int, long         4 bytes, signed
//   long64, time64    8 bytes, signed
//   counted string    i16 count n (0..32767), then n UTF-16LE units, no terminator
//   counted bytes     i32 count n (0..2147483647), then n bytes
//   stream form       u16 count n (0..65535), then n bytes
//   text body         the UTF-16LE units of a text, no terminator
//   ANSI body         the text in the ANSI code page (Windows-1252), no terminator
//   hexadecimal text  two characters per byte, high nibble first, A-F upper case
#pragma once

#include "platform/exports.h"
#include "platform/wintypes.h"
#include "utilities/utilitiesdll/cvstring.h"

#include <cstdint>
#include <vector>

/// A 64-bit time value as stored (seconds since 1970, as the platform's time64).
using time64 = std::int64_t;

/// A growable contiguous array of bytes with value semantics (it is a
/// `std::vector<BYTE>`, with all of its members). One object belongs to one
/// thread at a time.
///
/// The cursor readers (`WalkBufferToGet...`) take a byte pointer and the count
/// of bytes left, both by reference, and advance both past what they read. A
/// reader that needs more bytes than remain throws
/// `ExceptionNotEnoughBytesForDesiredDataType` and reads nothing; the counted
/// readers read their count first, so when the count is there but its bytes
/// are not, the cursor is left past the count. The whole-buffer readers read
/// from the start of the buffer in the same way. Writers of counted forms
/// refuse (with `ExceptionInvalidArgument`, the buffer unchanged) a length
/// that their count cannot hold, instead of writing a count that reads back
/// wrong.
class QDSUPPORT_API ByteBuffer : public std::vector<BYTE>
{
public:
    using std::vector<BYTE>::vector;  // (count), (count, byte), (first, last, allocator), ...

    ByteBuffer() = default;
    /// A copy of `n` bytes at `pbData` (nothing when `n` is 0).
    ByteBuffer(const BYTE* pbData, DWORD n);
    /// The text body of `sText` (nothing for an empty text).
    explicit ByteBuffer(const CVString& sText);

    // Writers that build a new buffer.
    static ByteBuffer createFromLong64Value(std::int64_t llValue);
    static ByteBuffer createFromLongValue(LONG lValue);
    static ByteBuffer createFromIntValue(int iValue);
    static ByteBuffer createFromShortValue(short sValue);
    static ByteBuffer createFromWordValue(WORD wValue);
    static ByteBuffer createFromByteValue(BYTE byValue);
    static ByteBuffer createFromBoolValue(bool bValue);
    static ByteBuffer createFromTime64Value(const time64& tValue);
    /// Counted string of `sText`; throws `ExceptionInvalidArgument` when the
    /// text is longer than 32767 units.
    static ByteBuffer createCountedStringFormatFromString(const CVString& sText);
    /// Counted bytes of `oBytes`; throws `ExceptionInvalidArgument` when there
    /// are more than 2147483647 bytes.
    static ByteBuffer createCountedBytesFormat(const ByteBuffer& oBytes);
    /// The bytes of a hexadecimal text; empty when the text is not hexadecimal.
    static ByteBuffer createFromHexBinaryString(const CVString& sHex);

    // Writers that change the buffer; each returns the buffer.
    ByteBuffer& setWithLpbyte(const BYTE* pbData, DWORD n);
    ByteBuffer& appendLpbyte(const BYTE* pbData, DWORD n);
    ByteBuffer& append(const ByteBuffer& oOther);
    /// Appends the text body of `sText`.
    ByteBuffer& append(const CVString& sText);
    /// Appends two 0 bytes (a UTF-16 terminator).
    ByteBuffer& appendNullChar();
    ByteBuffer& appendNullByte();
    ByteBuffer& appendByte(BYTE byValue);
    /// Appends the ANSI body of `sText`.
    ByteBuffer& appendAscii(const CVString& sText);

    // Readers of the whole buffer, from its start.
    LONG getAsLongValue() const;
    int getAsIntValue() const;
    std::int64_t getAsLong64Value() const;
    short getAsShortValue() const;
    WORD getAsWordValue() const;
    BYTE getAsByteValue() const;
    bool getAsBoolValue() const;
    time64 getAsTime64Value() const;
    CVString getAsStringValueFromCountedStringFormat() const;
    /// The bytes as UTF-16LE units (an odd last byte is ignored), one trailing
    /// 0 unit dropped. Never throws.
    CVString getAsStringValue() const;
    /// Every byte converted from the ANSI code page (0 bytes give 0 units).
    CVString getAsStringValueFromAnsiBuffer() const;
    CVString getAsHexBinaryString() const;
    CVString GetDumpDisplayString() const { return getAsHexBinaryString(); }

    // Cursor readers.
    static LONG WalkBufferToGetLong(const BYTE*& pbCursor, DWORD& dwRemaining);
    static int WalkBufferToGetInt(const BYTE*& pbCursor, DWORD& dwRemaining);
    static std::int64_t WalkBufferToGetLong64(const BYTE*& pbCursor, DWORD& dwRemaining);
    static short WalkBufferToGetShort(const BYTE*& pbCursor, DWORD& dwRemaining);
    static WORD WalkBufferToGetWord(const BYTE*& pbCursor, DWORD& dwRemaining);
    static BYTE WalkBufferToGetByte(const BYTE*& pbCursor, DWORD& dwRemaining);
    static bool WalkBufferToGetBool(const BYTE*& pbCursor, DWORD& dwRemaining);
    static time64 WalkBufferToGetTime64(const BYTE*& pbCursor, DWORD& dwRemaining);
    static CVString WalkBufferToGetCountedString(const BYTE*& pbCursor, DWORD& dwRemaining);
    static void WalkBufferToGetCountedBytes(const BYTE*& pbCursor, DWORD& dwRemaining,
                                            ByteBuffer& oOut);

    // The same over a writable cursor.
    static LONG WalkBufferToGetLong(BYTE*& pbCursor, DWORD& dwRemaining)
    {
        return Walk(&WalkBufferToGetLong, pbCursor, dwRemaining);
    }
    static int WalkBufferToGetInt(BYTE*& pbCursor, DWORD& dwRemaining)
    {
        return Walk(&WalkBufferToGetInt, pbCursor, dwRemaining);
    }
    static std::int64_t WalkBufferToGetLong64(BYTE*& pbCursor, DWORD& dwRemaining)
    {
        return Walk(&WalkBufferToGetLong64, pbCursor, dwRemaining);
    }
    static short WalkBufferToGetShort(BYTE*& pbCursor, DWORD& dwRemaining)
    {
        return Walk(&WalkBufferToGetShort, pbCursor, dwRemaining);
    }
    static WORD WalkBufferToGetWord(BYTE*& pbCursor, DWORD& dwRemaining)
    {
        return Walk(&WalkBufferToGetWord, pbCursor, dwRemaining);
    }
    static BYTE WalkBufferToGetByte(BYTE*& pbCursor, DWORD& dwRemaining)
    {
        return Walk(&WalkBufferToGetByte, pbCursor, dwRemaining);
    }
    static bool WalkBufferToGetBool(BYTE*& pbCursor, DWORD& dwRemaining)
    {
        return Walk(&WalkBufferToGetBool, pbCursor, dwRemaining);
    }
    static time64 WalkBufferToGetTime64(BYTE*& pbCursor, DWORD& dwRemaining)
    {
        return Walk(&WalkBufferToGetTime64, pbCursor, dwRemaining);
    }
    static CVString WalkBufferToGetCountedString(BYTE*& pbCursor, DWORD& dwRemaining)
    {
        return Walk(&WalkBufferToGetCountedString, pbCursor, dwRemaining);
    }

    // Stream form.
    /// Appends the stream form of this buffer to `oOut`; true. Throws
    /// `ExceptionInvalidArgument` (nothing appended) when the buffer holds
    /// more than 65535 bytes.
    bool persistToByteStream(ByteBuffer& oOut) const;
    /// Writes the stream form at `pbCursor` and advances it; the caller
    /// provides room for 2 + size() bytes. Throws as the other form does.
    bool persistToByteStream(BYTE*& pbCursor) const;
    /// Replaces the bytes with the stream form at `pbCursor`, of which
    /// `dwRemaining` bytes may be read, and advances both past it. Throws
    /// `ExceptionNotEnoughBytesForDesiredDataType` when the form is cut short
    /// (the buffer unchanged; the cursor past the count when only the bytes
    /// are missing).
    void initializeFromByteStream(const BYTE*& pbCursor, DWORD& dwRemaining);
    void initializeFromByteStream(BYTE*& pbCursor, DWORD& dwRemaining);

    // Hexadecimal text.
    static CVString ConvertByteBufferToHexBinaryString(const ByteBuffer& oBytes);
    /// Empties `oOut`; an odd-length text reads as if a '0' stood before it;
    /// false (and `oOut` empty) at the first character that is not a
    /// hexadecimal digit. The bool has no effect.
    static bool ConvertHexBinaryStringToByteBuffer(const CVString& sHex, ByteBuffer& oOut,
                                                   bool bUnused = false);
    static bool ConvertValueToSingleHexChar(BYTE byValue, char16_t& chOut, bool bLowerCase);
    /// The bool has no effect.
    static bool ConvertSingleHexCharToValue(char16_t ch, BYTE& byOut, bool bUnused = false);

    // Other members.
    /// A copy of the bytes in a block of the general heap (free it with
    /// `releaseLpbyte`); `dwSize` becomes the byte count. An empty buffer gives
    /// a block of one 0 byte and size 0.
    BYTE* copyAsLpbyte(DWORD& dwSize) const;
    /// Frees a block made by `copyAsLpbyte`; null is allowed.
    static void releaseLpbyte(BYTE* pbBlock);
    /// Builds a text of the bytes, one character each, and discards it.
    void dumpAsCharacters() const;

private:
    static void persistToByteStreamAt(const ByteBuffer& oSource, BYTE*& pbCursor);

    /// Advances the caller's cursor by what a reader of the const cursor
    /// consumed, also when the reader throws after its count.
    struct CursorSync
    {
        BYTE*& pbOut;
        const BYTE*& pbIn;
        ~CursorSync() { pbOut = const_cast<BYTE*>(pbIn); }
    };

    template <typename R>
    static R Walk(R (*fnRead)(const BYTE*&, DWORD&), BYTE*& pbCursor, DWORD& dwRemaining)
    {
        const BYTE* pbConst = pbCursor;
        const CursorSync oSync{pbCursor, pbConst};
        return fnRead(pbConst, dwRemaining);
    }
};
