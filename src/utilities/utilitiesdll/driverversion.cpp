// DriverVersion: byte form, display texts and the cursor reader.
#include "utilities/utilitiesdll/driverversion.h"

#include "utilities/debuggingandexceptions/velkorexception.h"
#include "utilities/utilitiesdll/bytebuffer.h"

namespace
{

// Four parts of two bytes each. The length check, the cursor step and the count all use this one
// number, so they stay in agreement.
constexpr unsigned kcbByteForm = 8;

// Assembles the value from single bytes, so neither the alignment of `pb` nor the byte order of
// the machine matters: 0x39, 0x15 gives 0x1539 = 5433. Two readable bytes are required.
WORD ReadLittleEndianWord(const BYTE* pb)
{
    return static_cast<WORD>(pb[0] | (pb[1] << 8));
}

}  // namespace

void DriverVersion::GetWordComponents(WORD& wFirst, WORD& wSecond, WORD& wThird,
                                      WORD& wFourth) const
{
    wFirst = m_wFirst;
    wSecond = m_wSecond;
    wThird = m_wThird;
    wFourth = m_wFourth;
}

void DriverVersion::GetLongComponents(LONG& lHigh, LONG& lLow) const
{
    // Widened to DWORD before the shift, because a WORD promotes to a signed int and a part of
    // 0x8000 or more would run into its sign bit. 5433 and 800 give 0x15390320.
    lHigh = static_cast<LONG>(static_cast<DWORD>(m_wFirst) << 16 | m_wSecond);
    lLow = static_cast<LONG>(static_cast<DWORD>(m_wThird) << 16 | m_wFourth);
}

ByteBuffer DriverVersion::GetVersionAsByteBuffer() const
{
    const BYTE abForm[kcbByteForm] = {
        static_cast<BYTE>(m_wFirst & 0xFF),  static_cast<BYTE>(m_wFirst >> 8),
        static_cast<BYTE>(m_wSecond & 0xFF), static_cast<BYTE>(m_wSecond >> 8),
        static_cast<BYTE>(m_wThird & 0xFF),  static_cast<BYTE>(m_wThird >> 8),
        static_cast<BYTE>(m_wFourth & 0xFF), static_cast<BYTE>(m_wFourth >> 8),
    };
    return ByteBuffer(abForm, kcbByteForm);
}

DriverVersion DriverVersion::WalkBufferToGetDriverVersion(const BYTE*& pbCursor, DWORD& dwRemaining)
{
    // A null cursor counts as too short, whatever the count says.
    if (pbCursor == nullptr || dwRemaining < kcbByteForm)
        QD_THROW(ExceptionNotEnoughBytesForDesiredDataType);
    const DriverVersion oVersion(ReadLittleEndianWord(pbCursor), ReadLittleEndianWord(pbCursor + 2),
                                 ReadLittleEndianWord(pbCursor + 4),
                                 ReadLittleEndianWord(pbCursor + 6));
    pbCursor += kcbByteForm;
    dwRemaining -= kcbByteForm;
    return oVersion;
}

DriverVersion DriverVersion::WalkBufferToGetDriverVersion(BYTE*& pbCursor, DWORD& dwRemaining)
{
    // A BYTE* cannot bind to the const BYTE*& parameter, so a const copy of the cursor does the
    // reading.
    const BYTE* pbRead = pbCursor;
    const DriverVersion oVersion = WalkBufferToGetDriverVersion(pbRead, dwRemaining);
    // Only the pointer is moved here, since the call above has already lowered `dwRemaining`. If
    // that call throws, this line is not reached and the caller's cursor stays put.
    pbCursor += kcbByteForm;
    return oVersion;
}

CVString DriverVersion::GetVersionDisplayString() const
{
    return CVString::Format(u"%ld.%ld.%ld.%ld.%ld.%ld.%ld", m_wFirst / 1000, m_wFirst % 1000,
                            m_wSecond / 100, m_wSecond % 100, m_wThird / 100, m_wThird % 100,
                            m_wFourth / 100);
}

CVString DriverVersion::GetDumpDisplayString() const
{
    return CVString::Format(u"%s [%ld, %ld, %ld, %ld (0x%lx, 0x%lx, 0x%lx, 0x%lx)]",
                            GetVersionDisplayString(), m_wFirst, m_wSecond, m_wThird, m_wFourth,
                            m_wFirst, m_wSecond, m_wThird, m_wFourth);
}
