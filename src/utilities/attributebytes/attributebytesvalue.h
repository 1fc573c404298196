// AttributeBytesValue: the typed value that ends every attribute-bytes item,
// with its specified flag, and the byte form of every value.
//
// Value part of an item (every integer little-endian, two's complement):
//
//   offset  width  field
//   0       u8     value type (AttributeBytesValueEnum, 2 to 12)
//   1       u8     unspecified flag: written 0 when specified, 1 when not;
//                  read as specified exactly when it is 0
//   2       ...    value body, by type:
//
//   type  class                                 body, in wire order
//   2     AttributeBytesOptionValue             a whole identifier part (AttributeBytesId)
//   3     AttributeBytesIntegerValue            i32 value
//   4     AttributeBytesStringValue             i16 count n (0..32767), n UTF-16LE units
//   5     AttributeBytesBooleanValue            u8: 0 false, 1 true (read: non-zero is true)
//   6     AttributeBytesRangeValue              i32 low, i32 high
//   7     AttributeBytesRangeOfDimensionValue   i32 low, i32 high, thousandths of a mm
//   8     AttributeBytesDimensionValue          i32 length, thousandths of a mm
//   9     AttributeBytesResolutionValue         i32 feed, i32 cross-feed, i16 units
//   10    AttributeBytesDataBlobValue           u32 count n, n bytes
//   11    AttributeBytesListValue               u8 kind of list, u32 length L, L bytes of
//                                               a raw-list state ("ABRL" and whole items)
//   12    AttributeBytesDateTimeValue           i64 seconds since 1970-01-01 00:00 UTC
//
// A dimension is written rounded to the nearest whole thousandth of a
// millimetre, halves away from zero, and read back in that unit. The
// resolution body puts the feed before the cross-feed, while the constructor
// and the accessors take the cross-feed first. Counts and lengths never exceed
// the bytes that follow them. Type 1 is never written and, with 0 and 13 to
// 255, is refused when read. Lists nest to at most
// AttributeBytesWire::kMaxListNestingDepth (32) levels below the list that was
// read from outside bytes.
//
// Example, the value part of the integer 5, not specified:
//   03            type 3, integer
//   01            unspecified
//   05 00 00 00   i32 5
#pragma once

#include "platform/exports.h"
#include "platform/wintypes.h"
#include "utilities/utilitiesdll/bytebuffer.h"
#include "utilities/utilitiesdll/cvstring.h"
#include "utilities/utilitiesdll/smallblockpool.h"

#include <cstdint>

class AttributeBytesListValue;
class AttributeBytesWriter;

/// Abstract base of the eleven value classes: the specified flag and the
/// value part's writers and readers. Values are plain objects without shared
/// state, used by one thread at a time. An unspecified value still carries a
/// full body.
///
/// Readers throw `ExceptionNotEnoughBytesForDesiredDataType` for a field, a
/// string, a data block or a list that needs more bytes than remain,
/// `ExceptionUnhandledSyntax` for an unknown type byte and
/// `ExceptionMissingOrBadAttributeBytesFormat` for a list whose bytes do not
/// begin with "ABRL" or that nests too deep. Writers throw
/// `ExceptionInvalidArgument` for a text, a block, a list or a length that its
/// field cannot hold. All with an empty message.
class QDSUPPORT_API AttributeBytesValue
{
    QD_SMALL_BLOCK_POOLED_CLASS
public:
    /// Value types, one byte on the wire. Stored in every attribute-bytes
    /// state; never renumber.
    enum AttributeBytesValueEnum : std::int32_t
    {
        ABVTE_UNSPECIFIED = 1,  ///< never written; refused when read
        ABVTE_OPTION = 2,
        ABVTE_INTEGER = 3,
        ABVTE_STRING = 4,
        ABVTE_BOOLEAN = 5,
        ABVTE_RANGE = 6,
        ABVTE_RANGEOFDIMENSION = 7,
        ABVTE_DIMENSION = 8,
        ABVTE_RESOLUTION = 9,
        ABVTE_DATABLOB = 10,
        ABVTE_LIST = 11,
        ABVTE_DATETIME = 12,
    };

    virtual ~AttributeBytesValue();

    /// The type of the concrete class.
    virtual AttributeBytesValueEnum GetAttributeBytesValueType() const = 0;
    /// False; true for the list value.
    virtual bool IsList() const;
    /// A deep copy of the same class; the caller owns it.
    virtual AttributeBytesValue* Clone() const = 0;
    /// False when the other's type differs; otherwise equal specified flags
    /// and equal content.
    virtual bool IsEqual(const AttributeBytesValue& oOther) const = 0;
    /// By type number first, then by content; the flag takes no part.
    virtual bool LessThan(const AttributeBytesValue& oOther) const = 0;
    /// "<type name> value <specified>" and the class's content.
    virtual CVString GetDumpDisplayString(bool bFlag = false) const;
    /// Does nothing.
    virtual void Dump(bool bFlag = false) const;

    bool IsSpecified() const { return m_bSpecified; }
    void SetIsSpecified(bool bSpecified) { m_bSpecified = bSpecified; }

    /// The value part: type byte, unspecified flag byte, body.
    ByteBuffer GetTypeAndValueState() const;
    /// Replaces the content of `oOut` with the value part.
    void GetTypeAndValueState(ByteBuffer& oOut) const;
    /// Copies the value part to `pbOut` and returns its size. Throws
    /// `ExceptionNotEnoughBytesForDesiredDataType`, writing nothing, when
    /// `dwCapacity` is smaller.
    DWORD GetTypeAndValueState(BYTE* pbOut, DWORD dwCapacity) const;
    /// Appends the value part to `oOut`; on failure `oOut` is unchanged.
    void AppendTypeAndValueState(ByteBuffer& oOut) const;
    /// Writes the value part through the writer of a larger state.
    void WriteTypeAndValueState(AttributeBytesWriter& oWriter) const { WriteValuePart(oWriter); }

    /// Reads one value part at the cursor, advancing the cursor and the count
    /// of bytes left past what was read; the caller owns the result. What was
    /// read before a failure stays consumed and the value being read is
    /// deleted. The value stands in a list read from outside bytes (depth 0).
    static AttributeBytesValue* WalkBufferToGetTypeAndCreateValue(const BYTE*& pbCursor,
                                                                  DWORD& dwRemaining);
    static AttributeBytesValue* WalkBufferToGetTypeAndCreateValue(BYTE*& pbCursor,
                                                                  DWORD& dwRemaining);
    /// The same for a value that stands in a list at `uiListNestingDepth`: a
    /// list value read here stands one level deeper, and is refused with
    /// `ExceptionMissingOrBadAttributeBytesFormat` beyond the deepest level.
    static AttributeBytesValue* WalkBufferToGetTypeAndCreateValue(const BYTE*& pbCursor,
                                                                  DWORD& dwRemaining,
                                                                  std::uint32_t uiListNestingDepth);

    /// This value as a list value; any other class throws
    /// `ExceptionAttributeValueTypeMismatch`.
    AttributeBytesListValue& GetListValue();
    const AttributeBytesListValue& GetListValue() const;

    /// The enumerator's name ("ABVTE_DATETIME"); "UNKNOWN!" for other numbers.
    static CVString GetDebugDisplayString(AttributeBytesValueEnum eType);
    CVString GetTypeDebugDisplayString() const;

protected:
    explicit AttributeBytesValue(bool bSpecified = true) : m_bSpecified(bSpecified) {}
    AttributeBytesValue(const AttributeBytesValue&) = default;
    AttributeBytesValue& operator=(const AttributeBytesValue& oOther)
    {
        if (&oOther != this)
            m_bSpecified = oOther.m_bSpecified;
        return *this;
    }

    /// The body alone.
    virtual ByteBuffer GetValueState() const;
    /// Writes the value part: type byte, unspecified flag byte, body.
    virtual void WriteValuePart(AttributeBytesWriter& oWriter) const = 0;
    /// Reads the body at the cursor into this object.
    virtual void WalkBufferToSetValue(const BYTE*& pbCursor, DWORD& dwRemaining) = 0;

    /// The same type and the same specified flag.
    bool operator==(const AttributeBytesValue& oOther) const;
    /// This type's number is smaller than the other's.
    bool operator<(const AttributeBytesValue& oOther) const;
    /// "%s value %s": the type's name and "<specified>" or "<unspecified>".
    CVString GetBaseDumpDisplayString() const;

private:
    bool m_bSpecified;
};
