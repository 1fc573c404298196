// AttributeBytesId: the identifier half of an attribute-bytes item, which says
// what a stored setting is about, and the byte form of every identifier.
//
// Identifier part of an item (every integer little-endian, two's complement):
//
//   offset  width  field
//   0       u8     identifier type (AttributeBytesIdEnum, 2 to 9)
//   1       ...    identifier body, by type:
//
//   type  class                              body, in wire order
//   2     AttributeBytesFeatureId            i32 feature id
//   3     AttributeBytesNewFeatureId         counted string: the run-time feature's name
//   4     AttributeBytesValueId              i32 value id
//   5     AttributeBytesNewValueId           counted string: the run-time value's name
//   6     AttributeBytesListOfValuesItemId   i32 index
//   7     AttributeBytesCapabilityId         i16 capability type, then i32 feature id
//   8     AttributeBytesNewCapabilityId      i16 capability type, then counted string
//   9     AttributeBytesNameSpacesId         i32 name-space id
//
// A counted string is an i16 count n (0 to 32767) of UTF-16 code units
// followed by n units in UTF-16LE, with no terminator. Type 1 is never written
// and, with 0 and 10 to 255, is refused when read.
//
// Example, the capability identifier (feature 300, type 2):
//   07            type 7, capability
//   02 00         i16 capability type 2 (the type comes first on the wire)
//   2C 01 00 00   i32 feature 300
#pragma once

#include "platform/exports.h"
#include "platform/wintypes.h"
#include "utilities/utilitiesdll/bytebuffer.h"
#include "utilities/utilitiesdll/cvstring.h"
#include "utilities/utilitiesdll/smallblockpool.h"

#include <cstdint>

class AttributeBytesWriter;

/// Abstract base of the eight identifier classes. Identifiers are plain value
/// objects without shared state, used by one thread at a time. Readers throw
/// `ExceptionNotEnoughBytesForDesiredDataType` for a field that needs more
/// bytes than remain and `ExceptionUnhandledSyntax` for an unknown type byte;
/// writers throw `ExceptionInvalidArgument` for a name longer than 32767
/// units, which the counted string cannot hold. All with an empty message.
class QDSUPPORT_API AttributeBytesId
{
    QD_SMALL_BLOCK_POOLED_CLASS
public:
    /// Identifier types, one byte on the wire. Stored in every attribute-bytes
    /// state; never renumber.
    enum AttributeBytesIdEnum : std::int32_t
    {
        ABIDE_UNSPECIFIED = 1,  ///< never written; refused when read
        ABIDE_FEATURE = 2,
        ABIDE_NEWFEATURE = 3,
        ABIDE_VALUE = 4,
        ABIDE_NEWVALUE = 5,
        ABIDE_LISTOFVALUESITEM = 6,
        ABIDE_CAPABILITY = 7,
        ABIDE_NEWCAPABILITY = 8,
        ABIDE_NAMESPACE = 9,
    };

    virtual ~AttributeBytesId();

    /// The type of the concrete class.
    virtual AttributeBytesIdEnum GetAttributeBytesIdType() const = 0;
    /// A new copy of the same class; the caller owns it.
    virtual AttributeBytesId* Clone() const = 0;
    /// False when the other's type differs, else the class's own equality
    /// (numbers equal; names equal as zero-terminated UTF-16).
    virtual bool IsEqual(const AttributeBytesId& oOther) const = 0;
    /// The key order of indexed lists, a strict weak order: by type number
    /// first (every feature identifier before every value identifier), then
    /// by the class's own order (numbers signed; names ordinal by unsigned
    /// code unit, a prefix first; capabilities by feature, then type).
    virtual bool LessThan(const AttributeBytesId& oOther) const = 0;
    /// "<type name> AttributeBytes Id" and the class's fields; the flag has
    /// no effect.
    virtual CVString GetDumpDisplayString(bool bFlag = false) const;
    /// Does nothing.
    virtual void Dump(bool bFlag = false) const;

    /// The identifier part: the type byte and the body.
    ByteBuffer GetTypeAndIdentifierState() const;
    /// Replaces the content of `oOut` with the identifier part.
    void GetTypeAndIdentifierState(ByteBuffer& oOut) const;
    /// Copies the identifier part to `pbOut` and returns its size. Throws
    /// `ExceptionNotEnoughBytesForDesiredDataType`, writing nothing, when
    /// `dwCapacity` is smaller.
    DWORD GetTypeAndIdentifierState(BYTE* pbOut, DWORD dwCapacity) const;
    /// Appends the identifier part to `oOut`; on failure `oOut` is unchanged.
    void AppendTypeAndIdentifierState(ByteBuffer& oOut) const;
    /// Writes the identifier part through the writer of a larger state.
    void WriteTypeAndIdentifierState(AttributeBytesWriter& oWriter) const
    {
        WriteIdentifierPart(oWriter);
    }

    /// Reads one identifier part at the cursor, advancing the cursor and the
    /// count of bytes left past what was read; the caller owns the result.
    /// What was read before a failure stays consumed.
    static AttributeBytesId* WalkBufferToGetTypeAndCreateIdentifier(const BYTE*& pbCursor,
                                                                    DWORD& dwRemaining);
    static AttributeBytesId* WalkBufferToGetTypeAndCreateIdentifier(BYTE*& pbCursor,
                                                                    DWORD& dwRemaining);

    /// The enumerator's name ("ABIDE_FEATURE"); "UNKNOWN!" for other numbers.
    static CVString GetDebugDisplayString(AttributeBytesIdEnum eType);
    CVString GetTypeDebugDisplayString() const;

protected:
    AttributeBytesId() = default;
    AttributeBytesId(const AttributeBytesId&) = default;
    AttributeBytesId& operator=(const AttributeBytesId&) = default;

    /// The body alone.
    virtual ByteBuffer GetIdentifierState() const;
    /// Writes the identifier part: the type byte, then the body.
    virtual void WriteIdentifierPart(AttributeBytesWriter& oWriter) const = 0;
    /// Reads the body at the cursor into this object.
    virtual void WalkBufferToSetIdentifier(const BYTE*& pbCursor, DWORD& dwRemaining) = 0;

    /// The types are equal.
    bool operator==(const AttributeBytesId& oOther) const;
    /// This type's number is smaller than the other's.
    bool operator<(const AttributeBytesId& oOther) const;
    /// "%s AttributeBytes Id" with the type's name.
    CVString GetBaseDumpDisplayString() const;
};

/// The compare type of `SharedPtr`s of identifiers: `IsEqual` and `LessThan`.
struct AttributeBytesIdCompare
{
    static bool IsEqual(const AttributeBytesId& o1, const AttributeBytesId& o2)
    {
        return o1.IsEqual(o2);
    }
    static bool IsLess(const AttributeBytesId& o1, const AttributeBytesId& o2)
    {
        return o1.LessThan(o2);
    }
};
