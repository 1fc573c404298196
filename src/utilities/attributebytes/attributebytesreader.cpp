// AttributeBytesReader: typed settings read out of one indexed list.
#include "utilities/attributebytes/attributebytesreader.h"

#include "utilities/attributebytes/attributebytesfeatureid.h"
#include "utilities/utilitiesdll/vocabularyids.h"

namespace
{

// Stands for "no option" in the getter that takes a default; a stored option equal to it cannot be
// told apart from a missing one there.
constexpr auto kUnspecifiedValue = DataModelIds::VAL_UNSPECIFIED;

}  // namespace

AttributeBytesReader::~AttributeBytesReader() = default;

bool AttributeBytesReader::IsAttributeBytesListEmpty() const
{
    // This method is const, so the const overload of the accessor is chosen; the derived class
    // decides on each call which list is read.
    return GetAttributeBytesIndexedListRef().IsEmpty();
}

bool AttributeBytesReader::IsSpecifiedInAttributeBytes(const AttributeBytesFeatureId& oId) const
{
    // The lookup yields null for a missing item, so the null test must come before the value is
    // touched. An item that exists but whose value is flagged unspecified gives false, just like a
    // missing one.
    const AttributeBytes* poItem = GetAttributeBytesIndexedListRef().GetAttributeBytesPtr(oId);
    return poItem != nullptr && poItem->GetAttributeBytesValue().IsSpecified();
}

AttributeBytesValue::AttributeBytesValueEnum AttributeBytesReader::GetValueTypeFromAttributeBytes(
    const AttributeBytesFeatureId& oId) const
{
    const AttributeBytes* poItem = GetAttributeBytesIndexedListRef().GetAttributeBytesPtr(oId);
    // The answer is the kind of value, not its specified flag: a string value flagged unspecified
    // still answers ABVTE_STRING.
    return poItem == nullptr ? AttributeBytesValue::ABVTE_UNSPECIFIED
                             : poItem->GetAttributeBytesValue().GetAttributeBytesValueType();
}

DataModelIds::tagValueEnum AttributeBytesReader::GetOptionValueFromAttributeBytes(
    const AttributeBytesFeatureId& oId, bool* pbSpecified) const
{
    return GetAttributeBytesIndexedListRef().GetOptionValue(oId, pbSpecified);
}

DataModelIds::tagValueEnum AttributeBytesReader::GetOptionValueFromAttributeBytes(
    const AttributeBytesFeatureId& oId, DataModelIds::tagValueEnum eDefault,
    bool* pbSpecified) const
{
    const DataModelIds::tagValueEnum eValue =
        GetAttributeBytesIndexedListRef().GetOptionValue(oId, pbSpecified);
    // The choice rests on the value alone, not on `*pbSpecified`, which keeps whatever the list
    // reported. With a default of 7, a list answer of 12 is returned as 12, and an answer of
    // `kUnspecifiedValue` becomes 7.
    return eValue == kUnspecifiedValue ? eDefault : eValue;
}

CVString AttributeBytesReader::GetNewValueIdFromAttributeBytes(const AttributeBytesFeatureId& oId,
                                                               bool* pbSpecified) const
{
    return GetAttributeBytesIndexedListRef().GetNewOptionValueId(oId, pbSpecified);
}

bool AttributeBytesReader::GetBooleanValueFromAttributeBytes(const AttributeBytesFeatureId& oId,
                                                             bool* pbSpecified) const
{
    return GetAttributeBytesIndexedListRef().GetBooleanValue(oId, pbSpecified);
}

std::int32_t AttributeBytesReader::GetIntegerValueFromAttributeBytes(
    const AttributeBytesFeatureId& oId, bool* pbSpecified) const
{
    return GetAttributeBytesIndexedListRef().GetIntegerValue(oId, pbSpecified);
}

CVString AttributeBytesReader::GetStringValueFromAttributeBytes(const AttributeBytesFeatureId& oId,
                                                                bool* pbSpecified) const
{
    return GetAttributeBytesIndexedListRef().GetStringValue(oId, pbSpecified);
}

UtcTime AttributeBytesReader::GetDateTimeValueFromAttributeBytes(const AttributeBytesFeatureId& oId,
                                                                 bool* pbSpecified) const
{
    return GetAttributeBytesIndexedListRef().GetDateTimeValue(oId, pbSpecified);
}

ByteBuffer AttributeBytesReader::GetDataBlobValueFromAttributeBytes(
    const AttributeBytesFeatureId& oId, bool* pbSpecified) const
{
    // The list fills a buffer it is handed instead of returning one; starting from an empty buffer
    // means a lookup that writes nothing gives an empty block.
    ByteBuffer oValue;
    GetAttributeBytesIndexedListRef().GetDataBlobValue(oId, oValue, pbSpecified);
    return oValue;
}

Dimension AttributeBytesReader::GetDimensionValueFromAttributeBytes(
    const AttributeBytesFeatureId& oId, bool* pbSpecified) const
{
    return GetAttributeBytesIndexedListRef().GetDimensionValue(oId, pbSpecified);
}

void AttributeBytesReader::GetPaperSizesFromAttributeBytes(const AttributeBytesFeatureId& oId,
                                                           Dimension& oXDimension,
                                                           Dimension& oYDimension,
                                                           bool* pbSpecified) const
{
    // Both dimensions are the caller's own variables and may come back untouched, so a caller must
    // give them a value first or test `pbSpecified` before using them.
    GetAttributeBytesIndexedListRef().GetPaperSizeValues(oId, oXDimension, oYDimension,
                                                         pbSpecified);
}

bool AttributeBytesReader::GetCollectionFromAttributeBytes(const AttributeBytesId& oId,
                                                           AttributeBytesIndexedList& oList) const
{
    // Takes the base identifier type, so collections can be looked up by other kinds of identifier
    // than a feature. The result says whether `oList` may be relied on.
    return GetAttributeBytesIndexedListRef().GetCollection(oId, oList);
}

bool AttributeBytesReader::GetCollectionFromAttributeBytesByIndex(
    std::uint32_t uiIndex, AttributeBytesIndexedList& oList) const
{
    // `uiIndex` goes to the list unchecked, so the range check and the meaning of the position are
    // the list's own.
    return GetAttributeBytesIndexedListRef().GetCollectionByIndex(uiIndex, oList);
}
