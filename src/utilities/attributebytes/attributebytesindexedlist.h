// AttributeBytesIndexedList: attribute-bytes items kept as objects, keyed and
// ordered by their identifiers, with typed getters; and the indexed-list
// ("ABIL") state.
//
// Indexed-list state:
//
//   offset  width  field
//   0       4      mark: 41 42 49 4C ("ABIL"; the little-endian u32 0x4C494241)
//   4       rest   a raw-list state (see AttributeBytesRawList): "ABRL" and the
//                  items, written in ascending key order
//
// A reader accepts the items in any order but refuses two items with equal
// identifiers. An empty list is the eight bytes 41 42 49 4C 41 42 52 4C.
//
// Key order (AttributeBytesId::LessThan): identifier type first, so features
// (2) come before run-time features (3), values (4), run-time values (5), list
// items (6), capabilities (7), run-time capabilities (8) and name spaces (9);
// within a type by number (signed) or name (ordinal); capabilities by feature,
// then capability type.
#pragma once

#include "utilities/attributebytes/attributebytesindexedlistiterator.h"
#include "utilities/attributebytes/attributebyteslist.h"
#include "utilities/attributebytes/attributebytesvalue.h"
#include "utilities/utilitiesdll/bytebuffer.h"
#include "utilities/utilitiesdll/cvstring.h"
#include "utilities/utilitiesdll/dimension.h"
#include "utilities/utilitiesdll/utctime.h"

#include <cstdint>
#include <utility>
#include <vector>

class AttributeBytesFeatureId;
class AttributeBytesRawList;

namespace DataModelIds
{
/// The data model's feature and value numbers (defined with the vocabulary).
enum tagFeatureEnum : std::int32_t;
enum tagValueEnum : std::int32_t;
}  // namespace DataModelIds

/// The form in which persisted settings are read: a map with unique keys from
/// identifiers to shared items. Copies, `ImportFromOtherList` into an indexed
/// list and `ImportFromRawList` share the item objects; no operation changes
/// an item in place (`SetAttributeBytes` replaces the entry), so a list that
/// shares an old item keeps it.
///
/// The typed getters never throw for a missing or mistyped setting: they
/// return their default (5001 for options, 0, false, empty) and report
/// through the optional bool whether the item exists, has the asked value
/// type and is specified. Other failures: a duplicate identifier throws
/// `ExceptionDuplicateAttributeId` (the list keeps what it held before that
/// insertion); an absent identifier for `GetAttributeBytesRef`
/// `ExceptionFeatureNotFound`; reading at an iterator that stands on no entry
/// `ExceptionIndexOutOfBounds`; an iterator of another class
/// `ExceptionAttributeValueTypeMismatch`; states as described at the
/// operations. A list and the items it shares are used by one thread at a
/// time.
class QDSUPPORT_API AttributeBytesIndexedList final : public AttributeBytesList
{
public:
    /// An empty list.
    AttributeBytesIndexedList() = default;
    /// An empty list that imports `oState` (`ImportAttributeBytesIndexedListState`).
    explicit AttributeBytesIndexedList(const ByteBuffer& oState);
    /// Shares every item of the other list.
    AttributeBytesIndexedList(const AttributeBytesIndexedList& oOther);
    AttributeBytesIndexedList& operator=(const AttributeBytesIndexedList& oOther);
    ~AttributeBytesIndexedList() override;

    // AttributeBytesList.
    bool IsEmpty() const override { return m_oMap.empty(); }
    bool LengthIsExactlyOne() const override { return m_oMap.size() == 1; }
    AttributeBytesListIterator* GetIterator() const override;
    bool IsValid(const AttributeBytesListIterator& oIterator) const override;
    AttributeBytes GetNextAttributeBytes(AttributeBytesListIterator& oIterator) const override;
    /// Shares the item under its identifier.
    void AddAttributeBytes(const SharedPtr<AttributeBytes>& poItem) override;
    /// Adds a copy of the item.
    void AddAttributeBytes(const AttributeBytes& oItem) override;
    void DeleteAllAttributeBytes() override { m_oMap.clear(); }
    void Dump(bool bFlag = false) const override;

    // Lookup and change by identifier.
    /// The item with an equal identifier, or null.
    const AttributeBytes* GetAttributeBytesPtr(const AttributeBytesId& oId) const;
    /// The item with an equal identifier; `ExceptionFeatureNotFound` when none.
    const AttributeBytes& GetAttributeBytesRef(const AttributeBytesId& oId) const;
    /// Removes an entry with an equal identifier, then adds a new item made of
    /// clones of the two: the one way to replace a setting.
    void SetAttributeBytes(const AttributeBytesId& oId, const AttributeBytesValue& oValue);
    /// Removes the entry with an equal identifier; nothing when there is none.
    void DeleteAttributesBytes(const AttributeBytesId& oId);
    DWORD GetNumberOfAttributeBytes() const { return static_cast<DWORD>(m_oMap.size()); }

    // Iteration in key order.
    AttributeBytesIndexedListIterator GetIndexedListIterator() const;
    bool IsValidIndexedListIterator(const AttributeBytesIndexedListIterator& oIterator) const;
    /// A copy of the current item; moves the iterator on.
    AttributeBytes GetNextAttributeBytesFromIndexedListIterator(
        AttributeBytesIndexedListIterator& oIterator) const;
    /// Requires: the iterator stands on an entry.
    void IncrementIndexedListIterator(AttributeBytesIndexedListIterator& oIterator) const;
    const AttributeBytes& GetAttributeBytesRefFromIndexedListIterator(
        const AttributeBytesIndexedListIterator& oIterator) const;
    /// Requires: the iterator stands on an entry.
    void Increment(AttributeBytesListIterator& oIterator) const;
    const AttributeBytes& GetAttributeBytesRef(const AttributeBytesListIterator& oIterator) const;

    // States.
    /// Replaces the content of `oOut` with the "ABIL" state.
    void GetAttributeBytesIndexedListState(ByteBuffer& oOut) const;
    /// Appends the "ABIL" state to `oOut`; on failure `oOut` is unchanged.
    void AppendAttributeBytesIndexedListState(ByteBuffer& oOut) const;
    /// Writes the two marks ("ABIL", "ABRL") that begin an indexed-list
    /// state, for a writer of the items that follow them in key order.
    static void WriteIndexedListMarks(AttributeBytesWriter& oWriter);
    /// Reads an "ABIL" state. Fewer than four bytes, or fewer than four after
    /// the mark: `ExceptionNotEnoughBytesForDesiredDataType`; a wrong mark,
    /// or a raw part that does not begin with "ABRL":
    /// `ExceptionMissingOrBadAttributeBytesFormat`; the list is then
    /// unchanged. Otherwise the list is emptied and the items inserted one by
    /// one: an item that cannot be decoded, or a second item with an equal
    /// identifier, stops the import with that exception and leaves the items
    /// inserted before it.
    void ImportAttributeBytesIndexedListState(const ByteBuffer& oState);
    /// Removes every entry, then adds each item of the raw list (decoded at
    /// the raw list's nesting depth); fails as the import of a state does.
    void ImportFromRawList(const AttributeBytesRawList& oList);

    // Typed getters. `pbSpecified`, when not null, receives true only when the
    // item exists, its value has the asked type and is specified; only then
    // is the stored content returned. `...ByIndex` forms use the list-item
    // identifier of that index as the key.
    /// The number of the value identifier that the option holds; 5001 when
    /// absent, unspecified, or holding an identifier of another class.
    DataModelIds::tagValueEnum GetOptionValue(const AttributeBytesId& oId,
                                              bool* pbSpecified = nullptr) const;
    DataModelIds::tagValueEnum GetOptionValueByIndex(std::uint32_t uiIndex,
                                                     bool* pbSpecified = nullptr) const;
    /// As `GetOptionValue`, and 11166 for an option that holds a run-time
    /// value identifier, whose name is then assigned to `sNewValueId`
    /// (otherwise left untouched).
    DataModelIds::tagValueEnum GetOptionValueOrNewId(const AttributeBytesFeatureId& oId,
                                                     CVString& sNewValueId,
                                                     bool* pbSpecified = nullptr) const;
    DataModelIds::tagValueEnum GetOptionValueOrNewIdByAnyId(const AttributeBytesId& oId,
                                                            CVString& sNewValueId,
                                                            bool* pbSpecified = nullptr) const;
    /// The name of the run-time value identifier that the option holds; empty
    /// otherwise.
    CVString GetNewOptionValueId(const AttributeBytesId& oId, bool* pbSpecified = nullptr) const;
    CVString GetStringValue(const AttributeBytesId& oId, bool* pbSpecified = nullptr) const;
    std::int32_t GetIntegerValue(const AttributeBytesId& oId, bool* pbSpecified = nullptr) const;
    /// Both set to 0 before the lookup.
    void GetRangeOfIntegerValue(const AttributeBytesId& oId, std::int32_t& iLow,
                                std::int32_t& iHigh, bool* pbSpecified = nullptr) const;
    void GetRangeOfIntegerValueByIndex(std::uint32_t uiIndex, std::int32_t& iLow,
                                       std::int32_t& iHigh, bool* pbSpecified = nullptr) const;
    /// 0 hundredths of a millimetre when absent.
    Dimension GetDimensionValue(const AttributeBytesId& oId, bool* pbSpecified = nullptr) const;
    /// Replaces the content of `oValue` with the bytes; leaves it as it was
    /// when the block is absent or unspecified.
    void GetDataBlobValue(const AttributeBytesId& oId, ByteBuffer& oValue,
                          bool* pbSpecified = nullptr) const;
    /// A default `UtcTime` (the current time) when absent.
    UtcTime GetDateTimeValue(const AttributeBytesId& oId, bool* pbSpecified = nullptr) const;
    bool GetBooleanValue(const AttributeBytesId& oId, bool* pbSpecified = nullptr) const;

    // Collections (list values).
    /// When the item exists and holds a specified list value, `oList` imports
    /// that list (`ImportFromRawList`) and the answer is true; otherwise
    /// `oList` is left as it was and the answer is false.
    bool GetCollection(const AttributeBytesId& oId, AttributeBytesIndexedList& oList) const;
    bool GetCollectionByIndex(std::uint32_t uiIndex, AttributeBytesIndexedList& oList) const;
    /// The x-dimension (feature 172) and y-dimension (feature 173) of the
    /// collection of `oId`; without a collection the bool says false and the
    /// dimensions are left as they were, otherwise it says what the
    /// y-dimension's lookup reported.
    void GetPaperSizeValues(const AttributeBytesId& oId, Dimension& oXDimension,
                            Dimension& oYDimension, bool* pbSpecified = nullptr) const;
    /// For every index from 0 to the number of items − 1, the option of the
    /// list item of that index (`GetOptionValueOrNewIdByAnyId`) with the
    /// run-time value's name for 11166; (5001, empty) for a missing index.
    std::vector<std::pair<DataModelIds::tagValueEnum, CVString>> GetListOfValues() const;
    /// For every index from 0 to the number of items − 1 whose list item holds
    /// a specified option with a feature identifier, that feature's number.
    std::vector<DataModelIds::tagFeatureEnum> GetListOfFeatures() const;

protected:
    SharedPtr<AttributeBytes> GetNextAttributeBytesSharedPtr(
        AttributeBytesListIterator& oIterator) const override;

private:
    /// The entry with an equal key, or the end.
    AttributeBytesIndexedListMap::const_iterator FindAttributeBytes(
        const AttributeBytesId& oId) const;
    AttributeBytesIndexedListMap::iterator FindAttributeBytes(const AttributeBytesId& oId);
    static const AttributeBytesIndexedListIterator& GetIndexedListIteratorFromGenericIterator(
        const AttributeBytesListIterator& oIterator);
    static AttributeBytesIndexedListIterator& GetIndexedListIteratorFromGenericIterator(
        AttributeBytesListIterator& oIterator);
    /// The item's value when it exists and has `eType`, else null. Writes
    /// false to the bool when the item is absent and the value's specified
    /// flag when the type matches; leaves the bool alone for another type.
    const AttributeBytesValue* GetAttributeBytesValue(
        const AttributeBytesId& oId, AttributeBytesValue::AttributeBytesValueEnum eType,
        bool* pbSpecified) const;
    /// The specified value of `eType`, or null; sets the bool as the getters do.
    const AttributeBytesValue* GetSpecifiedValue(const AttributeBytesId& oId,
                                                 AttributeBytesValue::AttributeBytesValueEnum eType,
                                                 bool* pbSpecified) const;
    /// Inserts at the end when the key sorts last (states are written in key
    /// order), elsewhere otherwise; throws on a duplicate.
    void InsertShared(const SharedPtr<AttributeBytes>& poItem);
    /// Empties the list and inserts the items of a raw-list body.
    void ImportItems(const BYTE* pbItems, DWORD dwSize, std::uint32_t uiListNestingDepth);

    AttributeBytesIndexedListMap m_oMap;
};
