// Field writers of the attribute-bytes classes that refuse what their field
// cannot hold, the bounded count reader and the state and ownership helpers.
#include "utilities/attributebytes/attributebyteswire_internal.h"
#include "utilities/debuggingandexceptions/velkorexception.h"
#include "utilities/utilitiesdll/dimension.h"
#include "utilities/utilitiesdll/number.h"

#include <cstring>
#include <limits>

void AttributeBytesWriter::WriteCountedString(const CVString& sText)
{
    AttributeBytesWire::CheckCountedStringLength(sText);
    const auto nUnits = static_cast<std::size_t>(sText.GetLength());
    BYTE* pbOut = Reserve(2 + 2 * nUnits);
    pbOut = AttributeBytesWire::Put(pbOut, static_cast<std::int16_t>(nUnits));
    AttributeBytesWire::PutUtf16Units(pbOut, sText.GetString(), nUnits);
}

namespace AttributeBytesWire
{

void CheckFitsU32(std::size_t nCount)
{
    if (nCount > std::numeric_limits<std::uint32_t>::max())
        QD_THROW(ExceptionInvalidArgument);
}

void CheckCountedStringLength(const CVString& sText)
{
    // A longer text would write a count that reads back as another length.
    if (sText.GetLength() > kMaxCountedStringUnits)
        QD_THROW(ExceptionInvalidArgument);
}

std::int32_t GetStoredThousandthsOfMillimetre(const Dimension& oLength)
{
    const double dThousandths = oLength.GetDoubleValue(Dimension::UNITS_THOUSANDTHS_OF_MILLIMETERS);
    // Checked before rounding too, since the rounding saturates far beyond the
    // range; written so that a value that is not a number fails as well.
    if (!(dThousandths > -2147483649.0 && dThousandths < 2147483648.0))
        QD_THROW(ExceptionInvalidArgument);
    const double dRounded = Number::Round(dThousandths, 0, 0.499999);
    if (!(dRounded > -2147483649.0 && dRounded < 2147483648.0))
        QD_THROW(ExceptionInvalidArgument);
    return static_cast<std::int32_t>(dRounded);
}

Dimension GetDimensionFromStoredForm(std::int32_t iThousandths)
{
    return Dimension(static_cast<double>(iThousandths),
                     Dimension::UNITS_THOUSANDTHS_OF_MILLIMETERS);
}

DWORD WalkBufferToGetBoundedCount(const BYTE*& pbCursor, DWORD& dwRemaining)
{
    const auto dwCount = static_cast<DWORD>(ByteBuffer::WalkBufferToGetInt(pbCursor, dwRemaining));
    if (dwCount > dwRemaining)
        QD_THROW(ExceptionNotEnoughBytesForDesiredDataType);
    return dwCount;
}

DWORD CopyStateToBlock(const ByteBuffer& oState, BYTE* pbOut, DWORD dwCapacity)
{
    if (oState.size() > dwCapacity)
        QD_THROW(ExceptionNotEnoughBytesForDesiredDataType);
    if (!oState.empty())
        std::memcpy(pbOut, oState.data(), oState.size());
    return static_cast<DWORD>(oState.size());
}

void CheckNotNull(const void* pv)
{
    if (pv == nullptr)
        QD_THROW(ExceptionInvalidArgumentNullPointer);
}

}  // namespace AttributeBytesWire
