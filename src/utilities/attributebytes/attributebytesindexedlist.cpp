// AttributeBytesIndexedList: attribute-bytes items kept as objects, keyed by
// their identifiers.
#include "utilities/attributebytes/attributebytesindexedlist.h"

#include "utilities/attributebytes/attributebytesbooleanvalue.h"
#include "utilities/attributebytes/attributebytesdatablobvalue.h"
#include "utilities/attributebytes/attributebytesdatetimevalue.h"
#include "utilities/attributebytes/attributebytesdimensionvalue.h"
#include "utilities/attributebytes/attributebytesfeatureid.h"
#include "utilities/attributebytes/attributebytesintegervalue.h"
#include "utilities/attributebytes/attributebyteslistofvaluesitemid.h"
#include "utilities/attributebytes/attributebyteslistvalue.h"
#include "utilities/attributebytes/attributebytesnewvalueid.h"
#include "utilities/attributebytes/attributebytesoptionvalue.h"
#include "utilities/attributebytes/attributebytesrangevalue.h"
#include "utilities/attributebytes/attributebytesrawlist.h"
#include "utilities/attributebytes/attributebytesstringvalue.h"
#include "utilities/attributebytes/attributebytesvalueid.h"
#include "utilities/attributebytes/attributebyteswire_internal.h"
#include "utilities/debuggingandexceptions/velkorexception.h"
#include "utilities/utilitiesdll/vocabularyids.h"

#include <algorithm>
#include <iterator>
#include <limits>
#include <memory>
#include <utility>

namespace
{

constexpr DWORD kIndexedListMark = 0x4C494241;  // "ABIL"
constexpr DWORD kRawListMark = 0x4C524241;      // "ABRL"

/// The first value number of the vocabulary, which stands for "no value".
constexpr auto kUnspecifiedValue = DataModelIds::VAL_UNSPECIFIED;
/// The first number of values made at run time.
constexpr auto kFirstDynamicValue = DataModelIds::VAL_FIRST_DYNAMIC;
/// "x-dimension" and "y-dimension", the members of a paper-size collection.
constexpr std::int32_t kXDimensionFeature = DataModelIds::FEAT_X_DIMENSION;
constexpr std::int32_t kYDimensionFeature = DataModelIds::FEAT_Y_DIMENSION;

void SetFlag(bool* pbFlag, bool bValue)
{
    if (pbFlag != nullptr)
        *pbFlag = bValue;
}

}  // namespace

AttributeBytesIndexedListIterator::~AttributeBytesIndexedListIterator() = default;

AttributeBytesIndexedList::AttributeBytesIndexedList(const ByteBuffer& oState)
{
    ImportAttributeBytesIndexedListState(oState);
}

AttributeBytesIndexedList::AttributeBytesIndexedList(const AttributeBytesIndexedList& oOther)
    : AttributeBytesList(oOther), m_oMap(oOther.m_oMap)
{
}

AttributeBytesIndexedList& AttributeBytesIndexedList::operator=(
    const AttributeBytesIndexedList& oOther)
{
    if (&oOther != this)
    {
        m_oMap.clear();
        m_oMap = oOther.m_oMap;
    }
    return *this;
}

AttributeBytesIndexedList::~AttributeBytesIndexedList() = default;

AttributeBytesListIterator* AttributeBytesIndexedList::GetIterator() const
{
    return new AttributeBytesIndexedListIterator(m_oMap.begin());
}

bool AttributeBytesIndexedList::IsValid(const AttributeBytesListIterator& oIterator) const
{
    return IsValidIndexedListIterator(GetIndexedListIteratorFromGenericIterator(oIterator));
}

AttributeBytes AttributeBytesIndexedList::GetNextAttributeBytes(
    AttributeBytesListIterator& oIterator) const
{
    return GetNextAttributeBytesFromIndexedListIterator(
        GetIndexedListIteratorFromGenericIterator(oIterator));
}

SharedPtr<AttributeBytes> AttributeBytesIndexedList::GetNextAttributeBytesSharedPtr(
    AttributeBytesListIterator& oIterator) const
{
    AttributeBytesIndexedListIterator& oIndexed =
        GetIndexedListIteratorFromGenericIterator(oIterator);
    if (!IsValidIndexedListIterator(oIndexed))
        QD_THROW(ExceptionIndexOutOfBounds);
    SharedPtr<AttributeBytes> poItem = oIndexed.m_itPosition->second;
    ++oIndexed.m_itPosition;
    return poItem;
}

void AttributeBytesIndexedList::AddAttributeBytes(const SharedPtr<AttributeBytes>& poItem)
{
    InsertShared(poItem);
}

void AttributeBytesIndexedList::AddAttributeBytes(const AttributeBytes& oItem)
{
    auto* poCopy = new AttributeBytes(oItem);
    SharedPtr<AttributeBytes> poItem;
    {
        std::unique_ptr<AttributeBytes> poOwned(poCopy);
        poItem.Reset(poCopy);
        static_cast<void>(poOwned.release());
    }
    InsertShared(poItem);
}

void AttributeBytesIndexedList::Dump(bool /*bFlag*/) const {}

void AttributeBytesIndexedList::InsertShared(const SharedPtr<AttributeBytes>& poItem)
{
    const AttributeBytesId& oId = poItem->GetAttributeBytesId();
    // States list their items in key order: each new key then sorts last and
    // goes in at the end without a search.
    if (m_oMap.empty() || m_oMap.back().first->LessThan(oId))
    {
        m_oMap.emplace_back(&oId, poItem);
        return;
    }
    const auto it = std::lower_bound(
        m_oMap.begin(), m_oMap.end(), oId,
        [](const AttributeBytesIndexedListMap::value_type& oEntry, const AttributeBytesId& oKey)
        { return oEntry.first->LessThan(oKey); });
    if (it != m_oMap.end() && !oId.LessThan(*it->first))
        QD_THROW(ExceptionDuplicateAttributeId);
    m_oMap.emplace(it, &oId, poItem);
}

AttributeBytesIndexedListMap::const_iterator AttributeBytesIndexedList::FindAttributeBytes(
    const AttributeBytesId& oId) const
{
    const auto it = std::lower_bound(
        m_oMap.begin(), m_oMap.end(), oId,
        [](const AttributeBytesIndexedListMap::value_type& oEntry, const AttributeBytesId& oKey)
        { return oEntry.first->LessThan(oKey); });
    return it != m_oMap.end() && !oId.LessThan(*it->first) ? it : m_oMap.end();
}

AttributeBytesIndexedListMap::iterator AttributeBytesIndexedList::FindAttributeBytes(
    const AttributeBytesId& oId)
{
    const auto itConst = std::as_const(*this).FindAttributeBytes(oId);
    return m_oMap.begin() + (itConst - m_oMap.cbegin());
}

const AttributeBytes* AttributeBytesIndexedList::GetAttributeBytesPtr(
    const AttributeBytesId& oId) const
{
    const auto it = FindAttributeBytes(oId);
    return it == m_oMap.end() ? nullptr : it->second.Get();
}

const AttributeBytes& AttributeBytesIndexedList::GetAttributeBytesRef(
    const AttributeBytesId& oId) const
{
    const auto it = FindAttributeBytes(oId);
    if (it == m_oMap.end())
        QD_THROW(ExceptionFeatureNotFound);
    return *it->second;
}

void AttributeBytesIndexedList::SetAttributeBytes(const AttributeBytesId& oId,
                                                  const AttributeBytesValue& oValue)
{
    // The new item first, so that a failure leaves the old entry in place.
    SharedPtr<AttributeBytes> poItem;
    {
        std::unique_ptr<AttributeBytes> poNew(new AttributeBytes(oId, oValue));
        poItem.Reset(poNew.get());
        static_cast<void>(poNew.release());
    }
    const auto it = FindAttributeBytes(oId);
    if (it != m_oMap.end())
        m_oMap.erase(it);
    InsertShared(poItem);
}

void AttributeBytesIndexedList::DeleteAttributesBytes(const AttributeBytesId& oId)
{
    const auto it = FindAttributeBytes(oId);
    if (it != m_oMap.end())
        m_oMap.erase(it);
}

AttributeBytesIndexedListIterator AttributeBytesIndexedList::GetIndexedListIterator() const
{
    return AttributeBytesIndexedListIterator(m_oMap.begin());
}

bool AttributeBytesIndexedList::IsValidIndexedListIterator(
    const AttributeBytesIndexedListIterator& oIterator) const
{
    return oIterator.m_itPosition != m_oMap.end();
}

AttributeBytes AttributeBytesIndexedList::GetNextAttributeBytesFromIndexedListIterator(
    AttributeBytesIndexedListIterator& oIterator) const
{
    if (!IsValidIndexedListIterator(oIterator))
        QD_THROW(ExceptionIndexOutOfBounds);
    AttributeBytes oCopy(*oIterator.m_itPosition->second);
    ++oIterator.m_itPosition;
    return oCopy;
}

void AttributeBytesIndexedList::IncrementIndexedListIterator(
    AttributeBytesIndexedListIterator& oIterator) const
{
    ++oIterator.m_itPosition;
}

const AttributeBytes& AttributeBytesIndexedList::GetAttributeBytesRefFromIndexedListIterator(
    const AttributeBytesIndexedListIterator& oIterator) const
{
    if (!IsValidIndexedListIterator(oIterator))
        QD_THROW(ExceptionIndexOutOfBounds);
    return *oIterator.m_itPosition->second;
}

void AttributeBytesIndexedList::Increment(AttributeBytesListIterator& oIterator) const
{
    IncrementIndexedListIterator(GetIndexedListIteratorFromGenericIterator(oIterator));
}

const AttributeBytes& AttributeBytesIndexedList::GetAttributeBytesRef(
    const AttributeBytesListIterator& oIterator) const
{
    return GetAttributeBytesRefFromIndexedListIterator(
        GetIndexedListIteratorFromGenericIterator(oIterator));
}

void AttributeBytesIndexedList::GetAttributeBytesIndexedListState(ByteBuffer& oOut) const
{
    ByteBuffer oState;
    AppendAttributeBytesIndexedListState(oState);
    oOut.swap(oState);
}

void AttributeBytesIndexedList::AppendAttributeBytesIndexedListState(ByteBuffer& oOut) const
{
    // The bytes of a raw list filled in key order, behind the two marks,
    // written straight into the output.
    AttributeBytesWriter oWriter(oOut);
    oWriter.Expect(8 + 24 * m_oMap.size());  // typical items, grown if need be
    WriteIndexedListMarks(oWriter);
    for (const auto& oEntry : m_oMap)
        oEntry.second->WriteAttributeBytesState(oWriter);
    // What a raw list's u32 length cannot count could not be read back.
    AttributeBytesWire::CheckFitsU32(oWriter.GetWritten() - 8);
    oWriter.Commit();
}

void AttributeBytesIndexedList::WriteIndexedListMarks(AttributeBytesWriter& oWriter)
{
    BYTE* pbMarks = oWriter.Reserve(8);
    pbMarks = AttributeBytesWire::Put(pbMarks, kIndexedListMark);
    AttributeBytesWire::Put(pbMarks, kRawListMark);
}

void AttributeBytesIndexedList::ImportAttributeBytesIndexedListState(const ByteBuffer& oState)
{
    if (oState.size() > std::numeric_limits<DWORD>::max())
        QD_THROW(ExceptionInvalidArgument);
    const BYTE* pbCursor = oState.data();
    auto dwRemaining = static_cast<DWORD>(oState.size());
    if (ByteBuffer::WalkBufferToGetLong(pbCursor, dwRemaining) !=
        static_cast<LONG>(kIndexedListMark))
        QD_THROW(ExceptionMissingOrBadAttributeBytesFormat);
    if (ByteBuffer::WalkBufferToGetLong(pbCursor, dwRemaining) != static_cast<LONG>(kRawListMark))
        QD_THROW(ExceptionMissingOrBadAttributeBytesFormat);
    ImportItems(pbCursor, dwRemaining, 0);
}

void AttributeBytesIndexedList::ImportFromRawList(const AttributeBytesRawList& oList)
{
    ImportItems(oList.GetBytes().data(), oList.GetLength(), oList.GetListNestingDepth());
}

void AttributeBytesIndexedList::ImportItems(const BYTE* pbItems, DWORD dwSize,
                                            std::uint32_t uiListNestingDepth)
{
    m_oMap.clear();
    const BYTE* pbCursor = pbItems;
    DWORD dwRemaining = dwSize;
    while (dwRemaining > 0)
    {
        const SharedPtr<AttributeBytes> poItem = AttributeBytes::WalkBufferToCreateAttributeBytes(
            pbCursor, dwRemaining, uiListNestingDepth);
        InsertShared(poItem);
    }
    // The list is mostly read from now on: no room is kept for growth.
    m_oMap.shrink_to_fit();
}

const AttributeBytesIndexedListIterator&
AttributeBytesIndexedList::GetIndexedListIteratorFromGenericIterator(
    const AttributeBytesListIterator& oIterator)
{
    const auto* poIterator = dynamic_cast<const AttributeBytesIndexedListIterator*>(&oIterator);
    if (poIterator == nullptr)
        QD_THROW(ExceptionAttributeValueTypeMismatch);
    return *poIterator;
}

AttributeBytesIndexedListIterator&
AttributeBytesIndexedList::GetIndexedListIteratorFromGenericIterator(
    AttributeBytesListIterator& oIterator)
{
    auto* poIterator = dynamic_cast<AttributeBytesIndexedListIterator*>(&oIterator);
    if (poIterator == nullptr)
        QD_THROW(ExceptionAttributeValueTypeMismatch);
    return *poIterator;
}

const AttributeBytesValue* AttributeBytesIndexedList::GetAttributeBytesValue(
    const AttributeBytesId& oId, AttributeBytesValue::AttributeBytesValueEnum eType,
    bool* pbSpecified) const
{
    const auto it = FindAttributeBytes(oId);
    if (it == m_oMap.end())
    {
        SetFlag(pbSpecified, false);
        return nullptr;
    }
    const AttributeBytesValue& oValue = it->second->GetAttributeBytesValue();
    if (oValue.GetAttributeBytesValueType() != eType)
        return nullptr;
    SetFlag(pbSpecified, oValue.IsSpecified());
    return &oValue;
}

const AttributeBytesValue* AttributeBytesIndexedList::GetSpecifiedValue(
    const AttributeBytesId& oId, AttributeBytesValue::AttributeBytesValueEnum eType,
    bool* pbSpecified) const
{
    SetFlag(pbSpecified, false);
    const AttributeBytesValue* poValue = GetAttributeBytesValue(oId, eType, pbSpecified);
    return poValue != nullptr && poValue->IsSpecified() ? poValue : nullptr;
}

DataModelIds::tagValueEnum AttributeBytesIndexedList::GetOptionValue(const AttributeBytesId& oId,
                                                                     bool* pbSpecified) const
{
    const AttributeBytesValue* poValue =
        GetSpecifiedValue(oId, AttributeBytesValue::ABVTE_OPTION, pbSpecified);
    if (poValue == nullptr)
        return kUnspecifiedValue;
    const AttributeBytesId& oChoice =
        static_cast<const AttributeBytesOptionValue*>(poValue)->GetValue();
    if (oChoice.GetAttributeBytesIdType() != AttributeBytesId::ABIDE_VALUE)
        return kUnspecifiedValue;
    return static_cast<DataModelIds::tagValueEnum>(
        static_cast<const AttributeBytesValueId&>(oChoice).GetValueId());
}

DataModelIds::tagValueEnum AttributeBytesIndexedList::GetOptionValueByIndex(std::uint32_t uiIndex,
                                                                            bool* pbSpecified) const
{
    return GetOptionValue(AttributeBytesListOfValuesItemId(static_cast<std::int32_t>(uiIndex)),
                          pbSpecified);
}

DataModelIds::tagValueEnum AttributeBytesIndexedList::GetOptionValueOrNewId(
    const AttributeBytesFeatureId& oId, CVString& sNewValueId, bool* pbSpecified) const
{
    return GetOptionValueOrNewIdByAnyId(oId, sNewValueId, pbSpecified);
}

DataModelIds::tagValueEnum AttributeBytesIndexedList::GetOptionValueOrNewIdByAnyId(
    const AttributeBytesId& oId, CVString& sNewValueId, bool* pbSpecified) const
{
    const AttributeBytesValue* poValue =
        GetSpecifiedValue(oId, AttributeBytesValue::ABVTE_OPTION, pbSpecified);
    if (poValue == nullptr)
        return kUnspecifiedValue;
    const AttributeBytesId& oChoice =
        static_cast<const AttributeBytesOptionValue*>(poValue)->GetValue();
    switch (oChoice.GetAttributeBytesIdType())
    {
        case AttributeBytesId::ABIDE_VALUE:
            return static_cast<DataModelIds::tagValueEnum>(
                static_cast<const AttributeBytesValueId&>(oChoice).GetValueId());
        case AttributeBytesId::ABIDE_NEWVALUE:
            sNewValueId = static_cast<const AttributeBytesNewValueId&>(oChoice).GetNewValueId();
            return kFirstDynamicValue;
        default:
            return kUnspecifiedValue;
    }
}

CVString AttributeBytesIndexedList::GetNewOptionValueId(const AttributeBytesId& oId,
                                                        bool* pbSpecified) const
{
    const AttributeBytesValue* poValue =
        GetSpecifiedValue(oId, AttributeBytesValue::ABVTE_OPTION, pbSpecified);
    if (poValue == nullptr)
        return CVString();
    const AttributeBytesId& oChoice =
        static_cast<const AttributeBytesOptionValue*>(poValue)->GetValue();
    if (oChoice.GetAttributeBytesIdType() != AttributeBytesId::ABIDE_NEWVALUE)
        return CVString();
    return static_cast<const AttributeBytesNewValueId&>(oChoice).GetNewValueId();
}

CVString AttributeBytesIndexedList::GetStringValue(const AttributeBytesId& oId,
                                                   bool* pbSpecified) const
{
    const AttributeBytesValue* poValue =
        GetSpecifiedValue(oId, AttributeBytesValue::ABVTE_STRING, pbSpecified);
    return poValue == nullptr ? CVString()
                              : static_cast<const AttributeBytesStringValue*>(poValue)->GetValue();
}

std::int32_t AttributeBytesIndexedList::GetIntegerValue(const AttributeBytesId& oId,
                                                        bool* pbSpecified) const
{
    const AttributeBytesValue* poValue =
        GetSpecifiedValue(oId, AttributeBytesValue::ABVTE_INTEGER, pbSpecified);
    return poValue == nullptr ? 0
                              : static_cast<const AttributeBytesIntegerValue*>(poValue)->GetValue();
}

void AttributeBytesIndexedList::GetRangeOfIntegerValue(const AttributeBytesId& oId,
                                                       std::int32_t& iLow, std::int32_t& iHigh,
                                                       bool* pbSpecified) const
{
    iLow = 0;
    iHigh = 0;
    const AttributeBytesValue* poValue =
        GetSpecifiedValue(oId, AttributeBytesValue::ABVTE_RANGE, pbSpecified);
    if (poValue != nullptr)
        static_cast<const AttributeBytesRangeValue*>(poValue)->GetValue(iLow, iHigh);
}

void AttributeBytesIndexedList::GetRangeOfIntegerValueByIndex(std::uint32_t uiIndex,
                                                              std::int32_t& iLow,
                                                              std::int32_t& iHigh,
                                                              bool* pbSpecified) const
{
    GetRangeOfIntegerValue(AttributeBytesListOfValuesItemId(static_cast<std::int32_t>(uiIndex)),
                           iLow, iHigh, pbSpecified);
}

Dimension AttributeBytesIndexedList::GetDimensionValue(const AttributeBytesId& oId,
                                                       bool* pbSpecified) const
{
    const AttributeBytesValue* poValue =
        GetSpecifiedValue(oId, AttributeBytesValue::ABVTE_DIMENSION, pbSpecified);
    return poValue == nullptr
               ? Dimension(0.0, Dimension::UNITS_HUNDREDTHS_OF_MILLIMETERS)
               : static_cast<const AttributeBytesDimensionValue*>(poValue)->GetValue();
}

void AttributeBytesIndexedList::GetDataBlobValue(const AttributeBytesId& oId, ByteBuffer& oValue,
                                                 bool* pbSpecified) const
{
    const AttributeBytesValue* poValue =
        GetSpecifiedValue(oId, AttributeBytesValue::ABVTE_DATABLOB, pbSpecified);
    if (poValue != nullptr)
        static_cast<const AttributeBytesDataBlobValue*>(poValue)->GetValue(oValue);
}

UtcTime AttributeBytesIndexedList::GetDateTimeValue(const AttributeBytesId& oId,
                                                    bool* pbSpecified) const
{
    const AttributeBytesValue* poValue =
        GetSpecifiedValue(oId, AttributeBytesValue::ABVTE_DATETIME, pbSpecified);
    return poValue == nullptr
               ? UtcTime()
               : static_cast<const AttributeBytesDateTimeValue*>(poValue)->GetValue();
}

bool AttributeBytesIndexedList::GetBooleanValue(const AttributeBytesId& oId,
                                                bool* pbSpecified) const
{
    const AttributeBytesValue* poValue =
        GetSpecifiedValue(oId, AttributeBytesValue::ABVTE_BOOLEAN, pbSpecified);
    return poValue != nullptr &&
           static_cast<const AttributeBytesBooleanValue*>(poValue)->GetValue();
}

bool AttributeBytesIndexedList::GetCollection(const AttributeBytesId& oId,
                                              AttributeBytesIndexedList& oList) const
{
    const AttributeBytesValue* poValue =
        GetSpecifiedValue(oId, AttributeBytesValue::ABVTE_LIST, nullptr);
    if (poValue == nullptr)
        return false;
    // Through a temporary, so that the target may be this list itself.
    AttributeBytesIndexedList oCollection;
    oCollection.ImportFromRawList(
        static_cast<const AttributeBytesListValue*>(poValue)->GetListRef());
    oList.m_oMap.swap(oCollection.m_oMap);
    return true;
}

bool AttributeBytesIndexedList::GetCollectionByIndex(std::uint32_t uiIndex,
                                                     AttributeBytesIndexedList& oList) const
{
    return GetCollection(AttributeBytesListOfValuesItemId(static_cast<std::int32_t>(uiIndex)),
                         oList);
}

void AttributeBytesIndexedList::GetPaperSizeValues(const AttributeBytesId& oId,
                                                   Dimension& oXDimension, Dimension& oYDimension,
                                                   bool* pbSpecified) const
{
    AttributeBytesIndexedList oCollection;
    if (!GetCollection(oId, oCollection))
    {
        SetFlag(pbSpecified, false);
        return;
    }
    oXDimension = oCollection.GetDimensionValue(AttributeBytesFeatureId(kXDimensionFeature));
    oYDimension =
        oCollection.GetDimensionValue(AttributeBytesFeatureId(kYDimensionFeature), pbSpecified);
}

std::vector<std::pair<DataModelIds::tagValueEnum, CVString>>
AttributeBytesIndexedList::GetListOfValues() const
{
    std::vector<std::pair<DataModelIds::tagValueEnum, CVString>> vValues;
    const DWORD dwCount = GetNumberOfAttributeBytes();
    vValues.reserve(dwCount);
    for (DWORD dwIndex = 0; dwIndex < dwCount; ++dwIndex)
    {
        CVString sNewValueId;
        const DataModelIds::tagValueEnum eValue = GetOptionValueOrNewIdByAnyId(
            AttributeBytesListOfValuesItemId(static_cast<std::int32_t>(dwIndex)), sNewValueId);
        vValues.emplace_back(eValue, eValue == kFirstDynamicValue ? sNewValueId : CVString());
    }
    return vValues;
}

std::vector<DataModelIds::tagFeatureEnum> AttributeBytesIndexedList::GetListOfFeatures() const
{
    std::vector<DataModelIds::tagFeatureEnum> vFeatures;
    const DWORD dwCount = GetNumberOfAttributeBytes();
    for (DWORD dwIndex = 0; dwIndex < dwCount; ++dwIndex)
    {
        const AttributeBytesValue* poValue =
            GetSpecifiedValue(AttributeBytesListOfValuesItemId(static_cast<std::int32_t>(dwIndex)),
                              AttributeBytesValue::ABVTE_OPTION, nullptr);
        if (poValue == nullptr)
            continue;
        const AttributeBytesId& oChoice =
            static_cast<const AttributeBytesOptionValue*>(poValue)->GetValue();
        if (oChoice.GetAttributeBytesIdType() == AttributeBytesId::ABIDE_FEATURE)
            vFeatures.push_back(static_cast<DataModelIds::tagFeatureEnum>(
                static_cast<const AttributeBytesFeatureId&>(oChoice).GetFeatureId()));
    }
    return vFeatures;
}
