// Little-endian field writers shared by the attribute-bytes classes, and the
// limits that every attribute-bytes reader and writer applies.
#pragma once

#include "utilities/utilitiesdll/bytebuffer.h"
#include "utilities/utilitiesdll/cvstring.h"

#include <bit>
#include <cstdint>
#include <cstring>

namespace AttributeBytesWire
{

/// Deepest nesting of list values that a reader accepts: a list read from
/// outside bytes stands at depth 0, the list of a list value inside it at
/// depth 1, and so on. A list value that would stand deeper is refused, so
/// that code walking nested lists recursively has a bounded stack.
inline constexpr std::uint32_t kMaxListNestingDepth = 32;

/// Longest text that the counted-string form can hold (its count is an i16).
inline constexpr int kMaxCountedStringUnits = 32767;

inline void AppendU8(ByteBuffer& oOut, std::uint8_t byValue)
{
    oOut.push_back(byValue);
}

template <typename T>
inline void AppendLittleEndian(ByteBuffer& oOut, T tValue)
{
    using U = std::make_unsigned_t<T>;
    const U uValue = static_cast<U>(tValue);
    BYTE abBytes[sizeof(T)];
    for (std::size_t i = 0; i < sizeof(T); ++i)
        abBytes[i] = static_cast<BYTE>(uValue >> (8 * i));
    oOut.insert(oOut.end(), abBytes, abBytes + sizeof(T));
}

inline void AppendI16(ByteBuffer& oOut, std::int16_t sValue)
{
    AppendLittleEndian(oOut, sValue);
}
inline void AppendI32(ByteBuffer& oOut, std::int32_t iValue)
{
    AppendLittleEndian(oOut, iValue);
}
inline void AppendU32(ByteBuffer& oOut, std::uint32_t uiValue)
{
    AppendLittleEndian(oOut, uiValue);
}
inline void AppendI64(ByteBuffer& oOut, std::int64_t llValue)
{
    AppendLittleEndian(oOut, llValue);
}

/// Appends the UTF-16LE units of `pchText` (no count, no terminator).
inline void AppendUtf16Units(ByteBuffer& oOut, const char16_t* pchText, std::size_t nUnits)
{
    if constexpr (std::endian::native == std::endian::little)
    {
        const auto* pbText = reinterpret_cast<const BYTE*>(pchText);
        oOut.insert(oOut.end(), pbText, pbText + 2 * nUnits);
    }
    else
    {
        for (std::size_t i = 0; i < nUnits; ++i)
            AppendLittleEndian(oOut, static_cast<std::uint16_t>(pchText[i]));
    }
}

/// Appends the counted string of `sText`: i16 count, then the units. Throws
/// `ExceptionInvalidArgument`, appending nothing, when the text is longer than
/// 32767 units.
void AppendCountedString(ByteBuffer& oOut, const CVString& sText);

/// Cuts a buffer back to its size at construction when the scope is left
/// without `Commit`, so that a writer that throws half-way leaves what it was
/// appending to as it was.
class AppendGuard
{
public:
    explicit AppendGuard(ByteBuffer& oOut) : m_oOut(oOut), m_nSize(oOut.size()) {}
    ~AppendGuard()
    {
        if (!m_fCommitted)
            m_oOut.resize(m_nSize);
    }
    AppendGuard(const AppendGuard&) = delete;
    AppendGuard& operator=(const AppendGuard&) = delete;
    void Commit() { m_fCommitted = true; }

private:
    ByteBuffer& m_oOut;
    std::size_t m_nSize;
    bool m_fCommitted = false;
};

/// Throws `ExceptionInvalidArgument` when `nCount` does not fit a u32 field.
void CheckFitsU32(std::size_t nCount);

}  // namespace AttributeBytesWire

class Dimension;

namespace AttributeBytesWire
{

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

}  // namespace AttributeBytesWire
