// AttributeBytes: one attribute-bytes item, a stored setting: an identifier
// that says what the setting is about and its typed value.
//
// Item layout, with no length prefix, no alignment and no terminator:
//
//   field              width    meaning
//   identifier type    u8       AttributeBytesIdEnum, 2 to 9
//   identifier body    by type  see AttributeBytesId
//   value type         u8       AttributeBytesValueEnum, 2 to 12
//   unspecified flag   u8       written 0 (specified) or 1; read: non-zero is
//                               not specified
//   value body         by type  see AttributeBytesValue
//
// An item's extent follows only from its type bytes and bodies. Examples:
//
//   feature 100, integer 5, specified (11 bytes)
//     02 | 64 00 00 00 | 03 | 00 | 05 00 00 00
//   capability type 2 of feature 300, Boolean true, not specified (10 bytes)
//     07 | 02 00 | 2C 01 00 00 | 05 | 01 | 01
//   run-time feature "Ab", string "xy", specified (15 bytes)
//     03 | 02 00 41 00 62 00 | 04 | 00 | 02 00 78 00 79 00
#pragma once

#include "platform/exports.h"
#include "platform/wintypes.h"
#include "utilities/attributebytes/attributebytesid.h"
#include "utilities/attributebytes/attributebytesvalue.h"
#include "utilities/utilitiesdll/bytebuffer.h"
#include "utilities/utilitiesdll/cvstring.h"
#include "utilities/utilitiesdll/sharedptr.h"
#include "utilities/utilitiesdll/smallblockpool.h"

#include <cstdint>

/// One item. It always holds an identifier and a value, owns both and deletes
/// both with itself (value first). Lists share items through
/// `SharedPtr<AttributeBytes>`. A plain object, used by one thread at a time.
/// Readers and writers throw what AttributeBytesId and AttributeBytesValue
/// throw; an owning pointer that is null throws
/// `ExceptionInvalidArgumentNullPointer` and nothing is taken.
class QDSUPPORT_API AttributeBytes final
{
    QD_SMALL_BLOCK_POOLED_CLASS
public:
    /// Reads one item from the start of `oState` (`ImportAttributeBytesState`).
    explicit AttributeBytes(const ByteBuffer& oState);
    /// Takes ownership of both.
    AttributeBytes(AttributeBytesId* poId, AttributeBytesValue* poValue);
    /// Takes ownership of the identifier and holds a clone of the value.
    AttributeBytes(AttributeBytesId* poId, const AttributeBytesValue& oValue);
    /// Holds clones of both; the caller keeps its own objects.
    AttributeBytes(const AttributeBytesId& oId, const AttributeBytesValue& oValue);
    AttributeBytes(const AttributeBytes& oOther);
    AttributeBytes& operator=(const AttributeBytes& oOther);
    ~AttributeBytes();

    // Accessors.
    AttributeBytesId& GetAttributeBytesId() { return *m_poId; }
    const AttributeBytesId& GetAttributeBytesId() const { return *m_poId; }
    AttributeBytesValue& GetAttributeBytesValue() { return *m_poValue; }
    const AttributeBytesValue& GetAttributeBytesValue() const { return *m_poValue; }
    /// Takes ownership and deletes the object replaced (unless it is the same).
    void SetAttributeBytesId(AttributeBytesId* poId);
    void SetAttributeBytesValue(AttributeBytesValue* poValue);
    /// Holds a clone.
    void SetAttributeBytesId(const AttributeBytesId& oId);
    void SetAttributeBytesValue(const AttributeBytesValue& oValue);

    // States.
    /// The identifier part followed by the value part.
    ByteBuffer GetAttributeBytesState() const;
    /// Replaces the content of `oOut` with the item's bytes; on failure
    /// `oOut` is unchanged.
    void GetAttributeBytesState(ByteBuffer& oOut) const;
    /// Writes the item's bytes through the writer of a larger state.
    void WriteAttributeBytesState(AttributeBytesWriter& oWriter) const
    {
        m_poId->WriteTypeAndIdentifierState(oWriter);
        m_poValue->WriteTypeAndValueState(oWriter);
    }
    /// Reads an identifier part and then a value part from the start of
    /// `oState`; bytes after the value are ignored. The new identifier
    /// replaces the old one as soon as it is read, so a failure in the value
    /// leaves the new identifier with the old value.
    void ImportAttributeBytesState(const ByteBuffer& oState);

    /// Reads one item at the cursor, advancing the cursor and the count of
    /// bytes left; a new item in a new shared pointer (count block from the
    /// calling thread's pool). The item stands in a list read from outside
    /// bytes (depth 0). Nothing is kept when reading fails.
    static SharedPtr<AttributeBytes> WalkBufferToCreateAttributeBytes(const BYTE*& pbCursor,
                                                                      DWORD& dwRemaining);
    static SharedPtr<AttributeBytes> WalkBufferToCreateAttributeBytes(BYTE*& pbCursor,
                                                                      DWORD& dwRemaining);
    /// The same for an item of a list that stands at `uiListNestingDepth`
    /// among nested lists.
    static SharedPtr<AttributeBytes> WalkBufferToCreateAttributeBytes(
        const BYTE*& pbCursor, DWORD& dwRemaining, std::uint32_t uiListNestingDepth);

    /// Equal identifiers (`IsEqual`) and equal values (`IsEqual`, which
    /// includes the specified flag).
    bool operator==(const AttributeBytes& oOther) const;
    /// The identifiers' `LessThan` alone.
    bool operator<(const AttributeBytes& oOther) const;

    /// "ID=<identifier> value=<value>"; the flag goes to the value.
    CVString GetDumpDisplayString(bool bFlag = false) const;
    /// Does nothing.
    void Dump(bool bFlag = false) const;

private:
    AttributeBytesId* m_poId;        ///< owned; never null
    AttributeBytesValue* m_poValue;  ///< owned; never null
};
