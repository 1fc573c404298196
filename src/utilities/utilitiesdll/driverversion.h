// DriverVersion: the four-part version of the driver, stamped into stored
// states and byte blocks and compared with the running build's version.
#pragma once

#include "platform/exports.h"
#include "platform/wintypes.h"
#include "utilities/utilitiesdll/cvstring.h"

class ByteBuffer;

/// Four unsigned 16-bit parts, most significant first. The two-long form holds
/// the first and second parts in the high and low halves of the first long and
/// the third and fourth in the second (the layout of a file version's two
/// words). The byte form, stored in states and block headers, is the four parts
/// in order as little-endian 16-bit words:
///
///     offset 0  u16  first part
///     offset 2  u16  second part
///     offset 4  u16  third part
///     offset 6  u16  fourth part
///
/// A plain value.
class QDSUPPORT_API DriverVersion
{
public:
    /// 0.0.0.0.
    constexpr DriverVersion() = default;
    constexpr DriverVersion(WORD wFirst, WORD wSecond, WORD wThird, WORD wFourth)
        : m_wFirst(wFirst), m_wSecond(wSecond), m_wThird(wThird), m_wFourth(wFourth)
    {
    }
    /// From the two-long form.
    constexpr DriverVersion(LONG lHigh, LONG lLow)
        : m_wFirst(static_cast<WORD>(static_cast<DWORD>(lHigh) >> 16)),
          m_wSecond(static_cast<WORD>(static_cast<DWORD>(lHigh) & 0xFFFFu)),
          m_wThird(static_cast<WORD>(static_cast<DWORD>(lLow) >> 16)),
          m_wFourth(static_cast<WORD>(static_cast<DWORD>(lLow) & 0xFFFFu))
    {
    }
    constexpr DriverVersion(const DriverVersion&) = default;
    constexpr DriverVersion& operator=(const DriverVersion&) = default;

    void GetWordComponents(WORD& wFirst, WORD& wSecond, WORD& wThird, WORD& wFourth) const;
    void GetLongComponents(LONG& lHigh, LONG& lLow) const;
    /// The 8-byte form.
    ByteBuffer GetVersionAsByteBuffer() const;

    /// Reads the 8-byte form at `pbCursor` and advances the cursor and the
    /// count of bytes left past it. With fewer than 8 bytes left throws
    /// `ExceptionNotEnoughBytesForDesiredDataType` before reading anything, so
    /// cursor and count are unchanged.
    static DriverVersion WalkBufferToGetDriverVersion(const BYTE*& pbCursor, DWORD& dwRemaining);
    /// The same over a writable cursor.
    static DriverVersion WalkBufferToGetDriverVersion(BYTE*& pbCursor, DWORD& dwRemaining);

    /// All four parts equal.
    constexpr bool operator==(const DriverVersion&) const = default;
    /// First parts compared, then second, third and fourth.
    constexpr bool operator<(const DriverVersion& oOther) const
    {
        if (m_wFirst != oOther.m_wFirst)
            return m_wFirst < oOther.m_wFirst;
        if (m_wSecond != oOther.m_wSecond)
            return m_wSecond < oOther.m_wSecond;
        if (m_wThird != oOther.m_wThird)
            return m_wThird < oOther.m_wThird;
        return m_wFourth < oOther.m_wFourth;
    }

    /// The parts as the product shows them: first / 1000, first mod 1000,
    /// second / 100, second mod 100, third / 100, third mod 100, fourth / 100
    /// joined by "." (the last two digits of the fourth part are not shown).
    /// 5433, 800, 0, 0 shows as "5.433.8.0.0.0.0".
    CVString GetVersionDisplayString() const;
    /// The display string and the four parts in decimal and hexadecimal:
    /// "5.433.8.0.0.0.0 [5433, 800, 0, 0 (0x1539, 0x320, 0x0, 0x0)]".
    CVString GetDumpDisplayString() const;

private:
    WORD m_wFirst = 0;
    WORD m_wSecond = 0;
    WORD m_wThird = 0;
    WORD m_wFourth = 0;
};

/// The version of the running build (the numbers of its file version).
inline constexpr DriverVersion gkoCurrentBuildDriverVersion{5433, 800, 0, 0};
