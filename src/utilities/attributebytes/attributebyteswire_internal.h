// The writer and field helpers shared by the attribute-bytes classes, and the
// limits that every attribute-bytes reader and writer applies.
#pragma once

#include "utilities/utilitiesdll/bytebuffer.h"
#include "utilities/utilitiesdll/cvstring.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>
#include <type_traits>

class Dimension;

namespace AttributeBytesWire
{

/// Deepest nesting of list values that a reader accepts: a list read from
/// outside bytes stands at depth 0, the list of a list value inside it at
/// depth 1, and so on. A list value that would stand deeper is refused, so
/// that code walking nested lists recursively has a bounded stack.
inline constexpr std::uint32_t kMaxListNestingDepth = 32;

/// Longest text that the counted-string form can hold (its count is an i16).
inline constexpr int kMaxCountedStringUnits = 32767;

/// Stores `tValue` little-endian at `pbOut` and returns the byte after it.
template <typename T>
inline BYTE* Put(BYTE* pbOut, T tValue)
{
    using U = std::make_unsigned_t<T>;
    const U uValue = static_cast<U>(tValue);
    if constexpr (std::endian::native == std::endian::little)
    {
        std::memcpy(pbOut, &uValue, sizeof(T));
    }
    else
    {
        for (std::size_t i = 0; i < sizeof(T); ++i)
            pbOut[i] = static_cast<BYTE>(uValue >> (8 * i));
    }
    return pbOut + sizeof(T);
}

/// Stores the UTF-16LE units of `pchText` at `pbOut` and returns the byte
/// after them.
inline BYTE* PutUtf16Units(BYTE* pbOut, const char16_t* pchText, std::size_t nUnits)
{
    if constexpr (std::endian::native == std::endian::little)
    {
        if (nUnits != 0)
            std::memcpy(pbOut, pchText, 2 * nUnits);
        return pbOut + 2 * nUnits;
    }
    else
    {
        for (std::size_t i = 0; i < nUnits; ++i)
            pbOut = Put(pbOut, static_cast<std::uint16_t>(pchText[i]));
        return pbOut;
    }
}

}  // namespace AttributeBytesWire

/// Appends to a buffer through a cursor: each part reserves its bytes at once
/// and stores them directly, where appending byte by byte would update the
/// buffer's size for every byte. The buffer grows ahead of the cursor and is
/// cut back to what was written when the writer ends; when it ends without
/// `Commit` (a writer that threw half-way), to what it held before, so that a
/// refused write leaves the buffer as it was. One writer per buffer at a time.
class AttributeBytesWriter final
{
public:
    explicit AttributeBytesWriter(ByteBuffer& oOut)
        : m_oOut(oOut), m_nStart(oOut.size()), m_nPosition(oOut.size())
    {
    }
    ~AttributeBytesWriter() { m_oOut.resize(m_bCommitted ? m_nPosition : m_nStart); }
    AttributeBytesWriter(const AttributeBytesWriter&) = delete;
    AttributeBytesWriter& operator=(const AttributeBytesWriter&) = delete;

    /// Keeps what was written.
    void Commit() { m_bCommitted = true; }
    /// Room for about `nBytes` more, to spare growing step by step.
    void Expect(std::size_t nBytes)
    {
        if (nBytes > m_oOut.size() - m_nPosition)
            m_oOut.resize(m_nPosition + nBytes);
    }
    /// `nBytes` bytes at the cursor for the caller to fill; the cursor moves
    /// past them.
    BYTE* Reserve(std::size_t nBytes)
    {
        if (nBytes > m_oOut.size() - m_nPosition)
            Grow(nBytes);
        BYTE* pbOut = m_oOut.data() + m_nPosition;
        m_nPosition += nBytes;
        return pbOut;
    }
    /// Bytes written so far.
    std::size_t GetWritten() const { return m_nPosition - m_nStart; }
    /// Takes back what was written after the first `nWritten` bytes.
    void Rewind(std::size_t nWritten) { m_nPosition = m_nStart + nWritten; }
    /// The byte `nWritten` bytes after the start, for filling in afterwards
    /// a field written ahead of its value; valid until the next write.
    BYTE* WrittenAt(std::size_t nWritten) { return m_oOut.data() + m_nStart + nWritten; }

    void WriteU8(std::uint8_t byValue) { *Reserve(1) = byValue; }
    void WriteU32(std::uint32_t uiValue) { AttributeBytesWire::Put(Reserve(4), uiValue); }
    void WriteBytes(const BYTE* pbData, std::size_t nBytes)
    {
        if (nBytes != 0)
            std::memcpy(Reserve(nBytes), pbData, nBytes);
    }
    /// Writes the counted string of `sText`: i16 count, then the units.
    /// Throws `ExceptionInvalidArgument`, writing nothing, when the text is
    /// longer than 32767 units.
    void WriteCountedString(const CVString& sText);

private:
    // Ahead of the cursor by as much as this writer has written so far (64
    // bytes at least), so that one long write grows geometrically. Growing by
    // the whole buffer instead zero-filled everything written before the
    // writer again, for each of the many short writers that append to one
    // long buffer. The vector's capacity grows geometrically on its own.
    void Grow(std::size_t nBytes)
    {
        m_oOut.resize(m_nPosition + std::max(nBytes, m_nPosition - m_nStart + 64));
    }

    ByteBuffer& m_oOut;
    std::size_t m_nStart;     ///< the buffer's size when the writer began
    std::size_t m_nPosition;  ///< where the next byte goes
    bool m_bCommitted = false;
};

namespace AttributeBytesWire
{

/// Writes a value part's type byte `byType` and flag byte (0 when
/// `bSpecified`, else 1) and returns room for `nBody` bytes of body.
inline BYTE* ReserveValuePart(AttributeBytesWriter& oWriter, BYTE byType, bool bSpecified,
                              std::size_t nBody)
{
    BYTE* pbOut = oWriter.Reserve(2 + nBody);
    pbOut[0] = byType;
    pbOut[1] = bSpecified ? 0 : 1;
    return pbOut + 2;
}

/// Throws `ExceptionInvalidArgument` when `nCount` does not fit a u32 field.
void CheckFitsU32(std::size_t nCount);

/// Throws `ExceptionInvalidArgument` for a text longer than 32767 units.
void CheckCountedStringLength(const CVString& sText);

/// The stored form of a length: whole thousandths of a millimetre, to the
/// nearest, halves away from zero (`Number::Round` with the threshold
/// 0.499999). Throws `ExceptionInvalidArgument` for a length that an i32
/// cannot hold (beyond about 2147 metres, or not a number), which would
/// otherwise be stored as another length.
std::int32_t GetStoredThousandthsOfMillimetre(const Dimension& oLength);

/// The length read back from its stored form, in thousandths of a millimetre.
Dimension GetDimensionFromStoredForm(std::int32_t iThousandths);

/// Reads a u32 count or length and checks that as many bytes remain after it;
/// `ExceptionNotEnoughBytesForDesiredDataType` otherwise (the count stays
/// consumed).
DWORD WalkBufferToGetBoundedCount(const BYTE*& pbCursor, DWORD& dwRemaining);

/// Copies a state to the caller's block of `dwCapacity` bytes and answers its
/// size; throws `ExceptionNotEnoughBytesForDesiredDataType`, copying nothing,
/// when it does not fit.
DWORD CopyStateToBlock(const ByteBuffer& oState, BYTE* pbOut, DWORD dwCapacity);

/// Advances the caller's cursor by what a reader of the const cursor
/// consumed, also when the reader throws part-way.
struct CursorSync
{
    BYTE*& pbOut;
    const BYTE*& pbIn;
    ~CursorSync() { pbOut = const_cast<BYTE*>(pbIn); }
};

/// Throws `ExceptionInvalidArgumentNullPointer` for null.
void CheckNotNull(const void* pv);

/// Makes `poOwned` hold `poNew`, deleting what it held; nothing happens when
/// it holds `poNew` already. Throws `ExceptionInvalidArgumentNullPointer`,
/// taking nothing, for null.
template <typename T>
void ReplaceOwned(T*& poOwned, T* poNew)
{
    CheckNotNull(poNew);
    if (poNew == poOwned)
        return;
    delete poOwned;
    poOwned = poNew;
}

/// Makes `poOwned` hold a copy of `oNew`, which may be what it holds; what it
/// held stays when the copy throws.
template <typename T>
void ReplaceOwnedWithClone(T*& poOwned, const T& oNew)
{
    T* const poNew = oNew.Clone();
    delete poOwned;
    poOwned = poNew;
}

}  // namespace AttributeBytesWire
