// AttributeBytesRawList: attribute-bytes items kept as their bytes, in the
// order of addition, and the raw-list ("ABRL") state.
//
// Raw-list state:
//
//   offset  width  field
//   0       4      mark: 41 42 52 4C ("ABRL"; the little-endian u32 0x4C524241)
//   4       rest   zero or more items back to back, each in the item layout
//                  of AttributeBytes (identifier part, then value part)
//
// There is no item count, no length, no terminator and no padding: the state
// ends with the last byte of the last item, and a reader finds an item's end
// only by parsing it. Two items with the same identifier may both be present.
//
// Example, the list holding feature 100 with the integer 5, specified:
//   41 42 52 4C   "ABRL"
//   02            identifier type 2, feature
//   64 00 00 00   i32 feature 100
//   03            value type 3, integer
//   00            specified
//   05 00 00 00   i32 5
#pragma once

#include "utilities/attributebytes/attributebytes.h"
#include "utilities/attributebytes/attributebyteslist.h"
#include "utilities/attributebytes/attributebytesrawlistiterator.h"
#include "utilities/utilitiesdll/bytebuffer.h"

#include <cstddef>
#include <cstdint>
#include <memory>

class AttributeBytesIndexedList;

/// The storage form of every attribute list: the items' bytes, without the
/// mark. It keeps no item objects; walking decodes one new item per step,
/// which belongs to the caller. Importing a state checks only the mark: a
/// damaged item is found when the walk reaches it, and the walk then throws
/// the item reader's exception without moving the iterator.
///
/// The list also knows how deep it stands among nested lists: 0 for a list
/// read from outside bytes or built by a caller, one more for the list of a
/// list value read from it. Its items' list values are read one level deeper
/// still, and refused beyond the deepest level (see AttributeBytesValue).
/// The depth is not part of the list's value: equality compares bytes only.
///
/// A value object, used by one thread at a time. The length is a u32: adding
/// an item that would take the bytes beyond 4 GiB throws
/// `ExceptionInvalidArgument` and leaves the list as it was.
class QDSUPPORT_API AttributeBytesRawList final : public AttributeBytesList
{
public:
    /// An empty list.
    AttributeBytesRawList();
    /// An empty list that imports `oState` (`ImportAttributeBytesRawListState`).
    explicit AttributeBytesRawList(const ByteBuffer& oState);
    AttributeBytesRawList(const AttributeBytesRawList& oOther);
    AttributeBytesRawList& operator=(const AttributeBytesRawList& oOther);
    /// Takes the bytes; `oOther` is left empty.
    AttributeBytesRawList(AttributeBytesRawList&& oOther) noexcept;
    AttributeBytesRawList& operator=(AttributeBytesRawList&& oOther) noexcept;
    ~AttributeBytesRawList() override;

    // States.
    /// "ABRL" followed by the items' bytes.
    ByteBuffer GetAttributeBytesRawListState() const;
    /// Appends the state to `oOut`.
    void AppendAttributeBytesRawListState(ByteBuffer& oOut) const;
    /// Writes the state through the writer of a larger state.
    void WriteAttributeBytesRawListState(AttributeBytesWriter& oWriter) const;
    /// Replaces the content with the state in `oState`, as a list at depth 0.
    /// Throws `ExceptionNotEnoughBytesForDesiredDataType` for fewer than four
    /// bytes and `ExceptionMissingOrBadAttributeBytesFormat` when they are not
    /// "ABRL"; the list is then unchanged.
    void ImportAttributeBytesRawListState(const ByteBuffer& oState);
    /// Replaces the content with the indexed list's items, in its key order.
    void ImportFromIndexedList(const AttributeBytesIndexedList& oList);

    // Walking.
    AttributeBytesRawListIterator GetRawListIterator() const;
    bool IsValidRawListIterator(const AttributeBytesRawListIterator& oIterator) const;
    /// A new item decoded at the iterator, which moves past it.
    SharedPtr<AttributeBytes> GetNextAttributeBytesFromRawListIterator(
        AttributeBytesRawListIterator& oIterator) const;

    /// The same bytes in the same order.
    bool operator==(const AttributeBytesRawList& oOther) const
    {
        return m_oBytes == oOther.m_oBytes;
    }

    // AttributeBytesList.
    bool IsEmpty() const override { return m_dwLength == 0; }
    /// Decodes the first item, so a damaged first item throws as a walk does.
    bool LengthIsExactlyOne() const override;
    AttributeBytesListIterator* GetIterator() const override;
    bool IsValid(const AttributeBytesListIterator& oIterator) const override;
    AttributeBytes GetNextAttributeBytes(AttributeBytesListIterator& oIterator) const override;
    /// Both forms append the item's bytes; the list keeps neither the object
    /// nor the pointer.
    void AddAttributeBytes(const SharedPtr<AttributeBytes>& poItem) override;
    void AddAttributeBytes(const AttributeBytes& oItem) override;
    void DeleteAllAttributeBytes() override;
    void Dump(bool bFlag = false) const override;

    // Accessors.
    /// The items' bytes, without the mark.
    const ByteBuffer& GetBytes() const { return m_oBytes; }
    DWORD GetLength() const { return m_dwLength; }
    std::uint32_t GetListNestingDepth() const { return m_uiListNestingDepth; }

protected:
    SharedPtr<AttributeBytes> GetNextAttributeBytesSharedPtr(
        AttributeBytesListIterator& oIterator) const override;

private:
    friend class AttributeBytesListValue;
    friend class AttributeBytesRawListAppender;

    /// Replaces the content with the state in the `dwSize` bytes at `pbState`,
    /// as a list at `uiListNestingDepth`; unchanged on failure.
    void ImportState(const BYTE* pbState, std::size_t nSize, std::uint32_t uiListNestingDepth);
    static const AttributeBytesRawListIterator& GetRawListIteratorFromGenericIterator(
        const AttributeBytesListIterator& oIterator);
    static AttributeBytesRawListIterator& GetRawListIteratorFromGenericIterator(
        AttributeBytesListIterator& oIterator);
    /// Throws when the bytes have grown beyond what the u32 length counts,
    /// cutting them back to `nPreviousSize` first.
    void SetLengthAfterAppend(std::size_t nPreviousSize);

    ByteBuffer m_oBytes;                 ///< the items' states, without the mark
    DWORD m_dwLength;                    ///< m_oBytes.size(), set after every change
    std::uint32_t m_uiListNestingDepth;  ///< 0 unless read as a list value's list
};

/// An identifier given by its fields, for a writer that holds the identified
/// thing in its own classes: the appender writes the same identifier part as
/// the identifier class of `eType` with these fields would, without an
/// identifier object or a virtual call. Only the fields of `eType` are read.
struct AttributeBytesIdFields
{
    AttributeBytesId::AttributeBytesIdEnum eType;
    std::int32_t iNumber;          ///< feature, value, index or name-space number
    std::int16_t sCapabilityType;  ///< the capability kinds' type
    const CVString* psName;        ///< the run-time kinds' name; must outlive the write
};

/// Appends many items to a raw list through one cursor, each written straight
/// into the list's bytes: the same bytes as adding `AttributeBytes(oId, <the
/// value>)` item by item, without item, value or nested-list objects and
/// without growing the bytes for each item. The list takes what was written
/// at `Commit`; an appender that ends without it (one that threw half-way)
/// leaves the list as it was before it began. While it lives, the list is
/// used through it alone. Throws what the item writers throw; a list beyond
/// 4 GiB throws `ExceptionInvalidArgument` at `Commit`.
///
/// An appender over a byte buffer writes the items of a raw list behind what
/// the buffer holds, for a writer of a larger state (the name spaces) that
/// carries the list's bytes in place.
class QDSUPPORT_API AttributeBytesRawListAppender final
{
public:
    explicit AttributeBytesRawListAppender(AttributeBytesRawList& oList);
    explicit AttributeBytesRawListAppender(ByteBuffer& oBytes);
    ~AttributeBytesRawListAppender();
    AttributeBytesRawListAppender(const AttributeBytesRawListAppender&) = delete;
    AttributeBytesRawListAppender& operator=(const AttributeBytesRawListAppender&) = delete;

    void Add(const AttributeBytesId& oId, const AttributeBytesValue& oValue);
    /// An option value holding `oOption`.
    void AddOption(const AttributeBytesId& oId, const AttributeBytesId& oOption, bool bSpecified);
    /// A string value of `sValue`.
    void AddString(const AttributeBytesId& oId, const CVString& sValue, bool bSpecified);
    /// An integer value and a Boolean value.
    void AddInteger(const AttributeBytesId& oId, std::int32_t iValue, bool bSpecified);
    void AddBoolean(const AttributeBytesId& oId, bool bValue, bool bSpecified);

    /// The same items with identifiers given by their fields: each item is
    /// written through one reservation of its whole size. A name longer than
    /// 32767 units, or a type that is no identifier type, throws
    /// `ExceptionInvalidArgument`, and a run-time kind without a name
    /// `ExceptionInvalidArgumentNullPointer`, before anything is written.
    void AddOption(const AttributeBytesIdFields& oId, const AttributeBytesIdFields& oOption,
                   bool bSpecified);
    void AddString(const AttributeBytesIdFields& oId, const CVString& sValue, bool bSpecified);
    void AddInteger(const AttributeBytesIdFields& oId, std::int32_t iValue, bool bSpecified);
    void AddBoolean(const AttributeBytesIdFields& oId, bool bValue, bool bSpecified);
    void Add(const AttributeBytesIdFields& oId, const AttributeBytesValue& oValue);

    /// Where an item with a nested list begins (see `BeginNestedList`).
    struct NestedListMark
    {
        std::size_t nItemStart;   ///< the item's first byte, from the appender's start
        std::size_t nItemsStart;  ///< the nested list's first item, likewise
    };
    /// Writes the identifier `oId` and the head of a list value of kind
    /// `byKindOfList`: the items added until `EndNestedList` or
    /// `DropNestedList` of the mark are the nested list's. Marks end in the
    /// reverse order of their beginning.
    NestedListMark BeginNestedList(const AttributeBytesId& oId, std::uint8_t byKindOfList,
                                   bool bSpecified);
    NestedListMark BeginNestedList(const AttributeBytesIdFields& oId, std::uint8_t byKindOfList,
                                   bool bSpecified);
    bool IsNestedListEmpty(const NestedListMark& oMark) const;
    /// Completes the item: the list value's length is what was added since.
    void EndNestedList(const NestedListMark& oMark);
    /// Takes back the item begun at the mark, with everything added since.
    void DropNestedList(const NestedListMark& oMark);

    /// Hands what was written to the list.
    void Commit();

private:
    /// Writes `oId` and then the value through `fnWriteValue`; on a throw
    /// the item's bytes are taken back.
    template <typename WriteValue>
    void AddItem(const AttributeBytesId& oId, WriteValue&& fnWriteValue);

    AttributeBytesRawList* m_poList;                   ///< null for an appender over a byte buffer
    std::size_t m_nStart;                              ///< the list's size when the appender began
    std::unique_ptr<AttributeBytesWriter> m_poWriter;  ///< null once committed
};
