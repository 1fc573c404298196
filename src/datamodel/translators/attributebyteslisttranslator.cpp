// Export of a settings store to an attribute-bytes list and import back.
#include "datamodel/translators/attributebyteslisttranslator.h"

#include "datamodel/attributes/attribute.h"
#include "datamodel/attributes/booleanvalue.h"
#include "datamodel/attributes/bytesvalue.h"
#include "datamodel/attributes/capabilityid.h"
#include "datamodel/attributes/datetimevalue.h"
#include "datamodel/attributes/dimensionvalue.h"
#include "datamodel/attributes/featuredictionaryentry.h"
#include "datamodel/attributes/featureid.h"
#include "datamodel/attributes/featureidwithcontext.h"
#include "datamodel/attributes/integervalue.h"
#include "datamodel/attributes/listofattributes.h"
#include "datamodel/attributes/listofvalues.h"
#include "datamodel/attributes/listofvaluesitemid.h"
#include "datamodel/attributes/listvalue.h"
#include "datamodel/attributes/listvalueiterator.h"
#include "datamodel/attributes/optionvalue.h"
#include "datamodel/attributes/rangeofdimensionvalue.h"
#include "datamodel/attributes/rangeofintegervalue.h"
#include "datamodel/attributes/resolutionvalue.h"
#include "datamodel/attributes/stringvalue.h"
#include "datamodel/attributes/valuedictionaryentry.h"
#include "datamodel/attributes/valueid.h"
#include "datamodel/datamodeldll/upgradeservices.h"
#include "datamodel/settings/driverversionattributes.h"
#include "datamodel/settings/settings.h"
#include "datamodel/settings/settingscontext.h"
#include "utilities/attributebytes/attributebytes.h"
#include "utilities/attributebytes/attributebytesbooleanvalue.h"
#include "utilities/attributebytes/attributebytescapabilityid.h"
#include "utilities/attributebytes/attributebytesdatablobvalue.h"
#include "utilities/attributebytes/attributebytesdatetimevalue.h"
#include "utilities/attributebytes/attributebytesdimensionvalue.h"
#include "utilities/attributebytes/attributebytesfeatureid.h"
#include "utilities/attributebytes/attributebytesindexedlist.h"
#include "utilities/attributebytes/attributebytesintegervalue.h"
#include "utilities/attributebytes/attributebyteslistiterator.h"
#include "utilities/attributebytes/attributebyteslistofvaluesitemid.h"
#include "utilities/attributebytes/attributebyteslistvalue.h"
#include "utilities/attributebytes/attributebytesnewcapabilityid.h"
#include "utilities/attributebytes/attributebytesnewfeatureid.h"
#include "utilities/attributebytes/attributebytesnewvalueid.h"
#include "utilities/attributebytes/attributebytesoptionvalue.h"
#include "utilities/attributebytes/attributebytesrangeofdimensionvalue.h"
#include "utilities/attributebytes/attributebytesrangevalue.h"
#include "utilities/attributebytes/attributebytesresolutionvalue.h"
#include "utilities/attributebytes/attributebytesstringvalue.h"
#include "utilities/attributebytes/attributebytesvalueid.h"
#include "utilities/debuggingandexceptions/executioncontextlifetime.h"
#include "utilities/debuggingandexceptions/velkorexception.h"

#include <algorithm>
#include <type_traits>
#include <vector>

using namespace DataModelIds;

namespace
{

// Stand for the features that ImportAttributeBytesInstance and ConvertToAttributeId put in the
// place of "job-sheets" and "input-tray" items of older data.
constexpr auto FEAT_EXCEL_FORMID_FALLBACK = FEAT_VDRV_DEVICE_EXCEL_FORMID_FALLBACK;
constexpr auto FEAT_INPUT_TRAY_NO_PARENT = FEAT_VDRV_INPUT_TRAY_NO_PARENT_DEPRECATED;

/// Reads every item of the list and of its nested lists, so that a damaged
/// list throws before anything is imported.
void CheckListItems(const AttributeBytesList& oList)
{
    const std::unique_ptr<AttributeBytesListIterator> poIt(oList.GetIterator());
    while (oList.IsValid(*poIt))
    {
        // Fetching the item is the check itself, as a damaged one throws here. The item is held by
        // name because poList points to its value during the recursion.
        const AttributeBytes oItem = oList.GetNextAttributeBytes(*poIt);
        if (const auto* poList =
                dynamic_cast<const AttributeBytesListValue*>(&oItem.GetAttributeBytesValue()))
            CheckListItems(poList->GetListRef());
    }
}

}  // namespace

// Takes over the filter but keeps only a reference to the settings, which must outlive the
// translator.
AttributeBytesListTranslator::AttributeBytesListTranslator(
    std::unique_ptr<AttributeFilter> poFilter, Settings& oSettings)
    : AttributeTranslator(std::move(poFilter)), m_oSettings(oSettings)
{
}

AttributeBytesListTranslator::~AttributeBytesListTranslator() = default;

// Runs the same reading pass that ImportSettings starts with; ImportCheckedSettings does not
// repeat it.
void AttributeBytesListTranslator::CheckWholeList(const AttributeBytesList& oList)
{
    CheckListItems(oList);
}

// ImportCheckedSettings goes on only with a SingleSettingsImportState. If another kind were made
// here, it would return before an item is imported.
std::unique_ptr<ImportState> AttributeBytesListTranslator::CreateImportState(
    std::unique_ptr<AttributeFilter> poFilter)
{
    ListOfAttributes& oRoot = m_oSettings.GetRootListOfAttributes();
    return std::make_unique<SingleSettingsImportState>(std::move(poFilter), this, m_oSettings,
                                                       oRoot);
}

// The last flag has no influence here. A null result means that the child has no path below this
// parent, and ImportAttributeBytesInstance then skips the item.
std::unique_ptr<SettingIdWithContext> AttributeBytesListTranslator::GetUpdatedContextForAttribute(
    const SettingIdWithContext& oParent, const AttributeId& oChild, bool f1, bool)
{
    return m_oSettings.GetSettingIdWithContextForChild(oParent, oChild, f1);
}

// ---- Export

namespace
{

/// The fields of the attribute-bytes identifier of a data-model id, for the
/// appender to write without an identifier object; a run-time id's name is
/// its dictionary entry's own. `ExceptionInappropriateAttributeId` for a
/// kind that has no stored form.
[[gnu::always_inline]] inline AttributeBytesIdFields GetAttributeBytesIdFields(
    const AttributeId& oId)
{
    switch (oId.GetAttributeIdEnum())
    {
        case AttributeId::ATTRIBUTE_ID_FEATURE:
        {
            const auto& o = static_cast<const FeatureId&>(oId);
            // A run-time feature is stored by name with the number left at 0. The name is handed
            // on by address, so the dictionary entry has to stay alive until the appender has
            // written the item.
            if (o.IsDynamicallyGeneratedAttributeId())
                return {AttributeBytesId::ABIDE_NEWFEATURE, 0, 0,
                        &o.GetFeatureDictionaryEntry().GetUniqueName()};
            return {AttributeBytesId::ABIDE_FEATURE, o.GetFeatureEnum(), 0, nullptr};
        }
        case AttributeId::ATTRIBUTE_ID_CAPABILITY:
        {
            const auto& o = static_cast<const CapabilityId&>(oId);
            // The type is stored in 16 bits; ConvertToAttributeId widens it again through an
            // unsigned type so that the top bit is not taken for a sign.
            const auto sType = static_cast<std::int16_t>(o.GetCapabilityTypeEnum());
            if (o.IsDynamicallyGeneratedAttributeId())
                return {AttributeBytesId::ABIDE_NEWCAPABILITY, 0, sType,
                        &o.GetFeatureId().GetFeatureDictionaryEntry().GetUniqueName()};
            return {AttributeBytesId::ABIDE_CAPABILITY, o.GetFeatureEnum(), sType, nullptr};
        }
        case AttributeId::ATTRIBUTE_ID_LIST_ITEM:
            return {AttributeBytesId::ABIDE_LISTOFVALUESITEM,
                    static_cast<std::int32_t>(
                        static_cast<const ListOfValuesItemId&>(oId).GetItemIndex()),
                    0, nullptr};
        case AttributeId::ATTRIBUTE_ID_VALUE:
        {
            const auto& o = static_cast<const ValueId&>(oId);
            if (o.IsDynamicallyGeneratedAttributeId())
                return {AttributeBytesId::ABIDE_NEWVALUE, 0, 0,
                        &o.GetValueDictionaryEntry().GetKeyword()};
            return {AttributeBytesId::ABIDE_VALUE, o.GetValueEnum(), 0, nullptr};
        }
        default:
            QD_THROW(ExceptionInappropriateAttributeId);
    }
}

/// Whether the value is a list value: only the two list kinds are.
bool IsListKind(const AttributeValue& oValue)
{
    const AttributeValueEnum eKind = oValue.GetAttributeValueType();
    return eKind == AVTE_LISTOFVALUES || eKind == AVTE_LISTOFATTRIBUTES;
}

/// Whether `GetSettingIdWithContextForChild` gives a path for a child of
/// kind `eChild`. Every path the export walks is a feature path or a
/// capability path (a list item keeps its parent's kind), under which
/// features, capabilities and list items all have one.
bool HasPathForChild(AttributeId::AttributeIdEnum eChild)
{
    // Of the kinds that GetAttributeBytesIdFields can write, only a value id fails this test. It
    // names an option, not a setting, so an attribute carrying one is left out of the export.
    return eChild == AttributeId::ATTRIBUTE_ID_FEATURE ||
           eChild == AttributeId::ATTRIBUTE_ID_CAPABILITY ||
           eChild == AttributeId::ATTRIBUTE_ID_LIST_ITEM;
}

}  // namespace

namespace
{

/// Appends the item of a value that is not a list, its kind dispatched once
/// and the value's fields handed to the appender's writer of that kind.
[[gnu::always_inline]] inline void WriteAttributeBytes(const Attribute& oAttribute,
                                                       const AttributeValue& oValue,
                                                       AttributeBytesRawListAppender& oOut)
{
    // The flag travels with the value in each kind of item, so an unspecified value that is
    // exported comes back as unspecified on import.
    const bool f = oValue.IsSpecified();
    const AttributeBytesIdFields oId = GetAttributeBytesIdFields(oAttribute.GetAttributeId());
    switch (oValue.GetAttributeValueType())
    {
        case AVTE_OPTION:
        {
            // The value of an option is itself an id and goes through the same conversion. Both
            // ids are worked out before the appender is called, so one without a stored form
            // throws before a part of this item is written.
            oOut.AddOption(
                oId, GetAttributeBytesIdFields(static_cast<const OptionValue&>(oValue).GetValue()),
                f);
            break;
        }
        case AVTE_INTEGER:
            oOut.AddInteger(oId, static_cast<const IntegerValue&>(oValue).GetValue(), f);
            break;
        case AVTE_DIMENSION:
            // A kind for which no dedicated writer is called here, such as this one, the ranges,
            // resolution, bytes and date, goes through a temporary attribute-bytes value and the
            // general Add.
            oOut.Add(oId, AttributeBytesDimensionValue(
                              static_cast<const DimensionValue&>(oValue).GetDimensionValue(), f));
            break;
        case AVTE_STRING:
            oOut.AddString(oId, static_cast<const StringValue&>(oValue).GetValue(), f);
            break;
        case AVTE_BOOLEAN:
            oOut.AddBoolean(oId, static_cast<const BooleanValue&>(oValue).GetValue(), f);
            break;
        case AVTE_RANGEOFINTEGER:
        {
            const auto& o = static_cast<const RangeOfIntegerValue&>(oValue);
            oOut.Add(oId, AttributeBytesRangeValue(o.GetLowerBound(), o.GetUpperBound(), f));
            break;
        }
        case AVTE_RANGEOFDIMENSION:
        {
            const auto& o = static_cast<const RangeOfDimensionValue&>(oValue);
            oOut.Add(oId,
                     AttributeBytesRangeOfDimensionValue(o.GetLowerBound(), o.GetUpperBound(), f));
            break;
        }
        case AVTE_RESOLUTION:
        {
            const auto& o = static_cast<const ResolutionValue&>(oValue);
            oOut.Add(oId,
                     AttributeBytesResolutionValue(o.GetCrossFeed(), o.GetFeedDirection(),
                                                   static_cast<std::int16_t>(o.GetUnits()), f));
            break;
        }
        case AVTE_BYTES:
            oOut.Add(oId, AttributeBytesDataBlobValue(
                              static_cast<const BytesValue&>(oValue).GetValue(), f));
            break;
        case AVTE_DATETIME:
            oOut.Add(oId, AttributeBytesDateTimeValue(
                              static_cast<const DateTimeValue&>(oValue).GetDateTimeValue(), f));
            break;
        default:
            // A page size, and any kind without a stored form.
            QD_THROW(ExceptionUnhandledSyntax);
    }
}

}  // namespace

AttributeBytesRawList AttributeBytesListTranslator::ExportSettings() const
{
    AttributeBytesRawList oOut;
    AttributeBytesRawListAppender oAppender(oOut);
    ExportSettings(oAppender);
    // Commit is reached only when the whole export went through, and it has to run before the list
    // is returned. The overload below leaves this step to its caller.
    oAppender.Commit();
    return oOut;
}

// Walks the tree from the root list into a caller's appender, without committing it.
void AttributeBytesListTranslator::ExportSettings(AttributeBytesRawListAppender& oOut) const
{
    QD_OPEN_EXECUTION_CONTEXT(ECIE_ATTRIBUTE_BYTE_LIST_TRANSLATOR);
    // Nothing reads the result at this level. The walk needs the flag because a nested list
    // reports through it whether it held a specified value.
    bool fAnySpecified = false;
    // A filter that passes everything asks about no path: none is built.
    const AttributeFilter& oFilter = *m_poFilter;
    const FeatureIdWithContext oRoot;
    // A null parent path tells the whole walk below that the filter need not be asked. A filter
    // that passes everything but still judges features named in lists needs the paths, as that
    // question is put with two of them.
    const bool fNeedsPaths = !oFilter.IsPassAll() || oFilter.FiltersFeaturesNamedInLists();
    ExportAttributeList(m_oSettings.GetRootListOfAttributes(), fNeedsPaths ? &oRoot : nullptr, oOut,
                        fAnySpecified);
}

// Exports the elements in their order in the list. Simple values of a walk without paths are
// written directly; null values, lists and elements that need the filter go to
// ExportAttributeInstance, which calls back here for nested lists.
void AttributeBytesListTranslator::ExportAttributeList(const ListValue& oList,
                                                       const SettingIdWithContext* poParent,
                                                       AttributeBytesRawListAppender& oOut,
                                                       bool& fAnySpecified) const
{
    // The elements, their values and ids are scattered objects: reaching
    // them one element at a time waits for each load in turn. Short passes
    // over a block of elements first let those loads overlap, so that the
    // writing pass finds them at hand (blocks small enough to stay in the
    // nearest cache).
    constexpr std::size_t kBlock = 32;
    const std::int32_t iMode = m_poFilter->GetSpecifiedValuesMode();
    std::vector<const Attribute*> vpoElements;
    // Only pointers are collected, so the list must not change until the loops are done.
    oList.AppendElements(vpoElements);
    const std::size_t nElements = vpoElements.size();
    // The last block may be short: 70 elements give the blocks 0 to 32, 32 to 64 and 64 to 70,
    // each without its upper end.
    const auto End = [&](std::size_t uStart) { return std::min(nElements, uStart + kBlock); };
    const Attribute* const* ppoElements = vpoElements.data();
    for (std::size_t uStart = 0; uStart < nElements; uStart += kBlock)
    {
        for (std::size_t u = uStart, uEnd = End(u); u < uEnd; ++u)
        {
            // A prefetch is only a hint and does not fault on a null address, so an attribute
            // without a value can pass; the writing pass tests for null.
            __builtin_prefetch(ppoElements[u]->GetAttributeValuePtr());
            __builtin_prefetch(ppoElements[u]->GetAttributeIdPtr());
        }
        for (std::size_t u = uStart, uEnd = End(u); u < uEnd; ++u)
        {
            const Attribute& oAttribute = *ppoElements[u];
            const AttributeValue* poValue = oAttribute.GetAttributeValuePtr();
            // Without a parent path the filter passes everything, so that a
            // value that is not a list needs only its id's kind and the mode
            // (as `ExportAttributeInstance` decides): written here, without a
            // call per element.
            if (poParent == nullptr && poValue != nullptr && !IsListKind(*poValue))
            {
                const bool fSpecified = poValue->IsSpecified();
                // An unspecified value is written only in the mode that asks for both kinds. This
                // must stay in step with the tests in ExportAttributeInstance, or the output would
                // depend on whether paths are in use.
                if (HasPathForChild(oAttribute.GetAttributeId().GetAttributeIdEnum()) &&
                    (fSpecified || iMode == SPECIFIED_AND_UNSPECIFIED_VALUES))
                {
                    WriteAttributeBytes(oAttribute, *poValue, oOut);
                    if (fSpecified)
                        fAnySpecified = true;
                }
                // Reached for skipped values as well as written ones. Falling through to
                // ExportAttributeInstance would write the value a second time.
                continue;
            }
            ExportAttributeInstance(oAttribute, poParent, oOut, fAnySpecified);
        }
    }
}

// Decides on one attribute in order of cost: presence and specified state first, then the path and
// the filter, and only then the writing. fAnySpecified is only ever raised, never reset, so the
// caller can share one flag among all elements of a list.
void AttributeBytesListTranslator::ExportAttributeInstance(const Attribute& oAttribute,
                                                           const SettingIdWithContext* poParent,
                                                           AttributeBytesRawListAppender& oOut,
                                                           bool& fAnySpecified) const
{
    const AttributeValue* poValue = oAttribute.GetAttributeValuePtr();
    if (poValue == nullptr)
        return;
    const AttributeFilter& oFilter = *m_poFilter;
    const std::int32_t iMode = oFilter.GetSpecifiedValuesMode();
    const bool fSpecified = poValue->IsSpecified();
    // Ends early for an unspecified list too, before its path is built or its contents are walked.
    // Under a filter that passes everything the list is walked, and the choice at its end drops
    // it.
    if (!fSpecified && !oFilter.IsPassAll() && iMode == SPECIFIED_VALUES_ONLY)
        return;
    const AttributeId& oId = oAttribute.GetAttributeId();
    const AttributeValueEnum eKind = poValue->GetAttributeValueType();
    const bool fIsList = IsListKind(*poValue);
    // Without a parent path the filter passes everything and asks nothing.
    std::unique_ptr<SettingIdWithContext> poPath;
    if (poParent == nullptr)
    {
        if (!HasPathForChild(oId.GetAttributeIdEnum()))
            return;
    }
    else
    {
        poPath = m_oSettings.GetSettingIdWithContextForChild(*poParent, oId, true);
        if (poPath == nullptr)
            return;
        // The filter is told whether the setting is a list. A refusal of a list takes all of its
        // contents with it.
        if (!oFilter.IsPassAll() && !oFilter.DoesSettingParticipateInExport(*poPath, fIsList))
            return;
    }
    if (!fIsList)
    {
        if (!fSpecified && iMode != SPECIFIED_AND_UNSPECIFIED_VALUES)
            return;
        // An element of a list may be an option that names a feature. The filter is then asked
        // about the named feature, with the paths of both the list and the element; an option
        // holding a value id leaves poNamed null and is written.
        if (poParent != nullptr && oFilter.FiltersFeaturesNamedInLists() &&
            oId.GetAttributeIdEnum() == AttributeId::ATTRIBUTE_ID_LIST_ITEM)
        {
            const auto* poOption = dynamic_cast<const OptionValue*>(poValue);
            const auto* poNamed = poOption != nullptr
                                      ? dynamic_cast<const FeatureId*>(&poOption->GetValue())
                                      : nullptr;
            if (poNamed != nullptr &&
                !oFilter.DoesNamedFeatureParticipateInExport(*poParent, *poPath, *poNamed))
                return;
        }
        WriteAttributeBytes(oAttribute, *poValue, oOut);
        if (fSpecified)
            fAnySpecified = true;
        return;
    }
    const ListValue& oList = poValue->GetListValue();
    // The nested list is written in place and dropped again when it stays
    // empty or is not to be kept.
    const std::uint8_t byKind = eKind == AVTE_LISTOFATTRIBUTES ? 1 : 0;
    const AttributeBytesRawListAppender::NestedListMark oMark =
        oOut.BeginNestedList(GetAttributeBytesIdFields(oId), byKind, fSpecified);
    // A fresh flag counts this list's contents alone. With the caller's flag, a specified sibling
    // that came earlier would keep an unspecified list that holds nothing specified.
    bool fInnerSpecified = false;
    // Without a path the pointer is null, and the nested walk goes on without paths as well.
    ExportAttributeList(oList, poPath.get(), oOut, fInnerSpecified);
    // A list from which nothing was written leaves no trace, even when it is itself specified, and
    // it does not raise the caller's flag either.
    if (oOut.IsNestedListEmpty(oMark))
    {
        oOut.DropNestedList(oMark);
        return;
    }
    // Take an unspecified list holding one specified integer: it is dropped when only specified
    // values are wanted, and kept in the other modes because something inside it is specified. Had
    // that integer been unspecified, only the mode for both kinds would write and keep it.
    if (fSpecified || iMode == SPECIFIED_AND_UNSPECIFIED_VALUES ||
        (fInnerSpecified && iMode != SPECIFIED_VALUES_ONLY))
        oOut.EndNestedList(oMark);
    else
        oOut.DropNestedList(oMark);
    // The caller reads this as its own inner flag, so one specified value deep down counts for
    // each unspecified list around it.
    if (fSpecified || fInnerSpecified)
        fAnySpecified = true;
}

// ---- Import

void AttributeBytesListTranslator::ImportSettings(AttributeBytesIndexedList& oList,
                                                  SourceOfTranslatorDataEnum eSource,
                                                  ImportListOfValuesActionEnum eAction)
{
    // The cast selects the overload for the base list. Without it the call would resolve to this
    // same method and recurse without end.
    ImportSettings(static_cast<const AttributeBytesList&>(oList), eSource, eAction);
}

void AttributeBytesListTranslator::ImportSettings(const AttributeBytesList& oList,
                                                  SourceOfTranslatorDataEnum eSource,
                                                  ImportListOfValuesActionEnum eAction)
{
    // The list is outside input: it is read whole before the store changes.
    CheckListItems(oList);
    // The check proves only that each item can be read. An id or a value that cannot be converted
    // does not end the import; the item is skipped on the way.
    ImportCheckedSettings(oList, eSource, eAction);
}

// Expects a list that has been read through once. The steps are ordered: version information,
// destination, items, parents missing from the source, and at last the finishing and the report of
// changes.
void AttributeBytesListTranslator::ImportCheckedSettings(const AttributeBytesList& oList,
                                                         SourceOfTranslatorDataEnum eSource,
                                                         ImportListOfValuesActionEnum eAction)
{
    QD_OPEN_EXECUTION_CONTEXT(ECIE_ATTRIBUTE_BYTE_LIST_TRANSLATOR);
    // The upgrade handlers judge the imported settings by the version
    // information that came with the list.
    if (auto* poUpgrade = dynamic_cast<TranslatorUpgradeServices*>(
            m_oSettings.GetSettingsContext().GetUpgradeServices()))
    {
        // The version attributes are built from an indexed list while the source may be of another
        // kind, hence the copy. Nothing of this happens when the context has no upgrade services
        // of this type.
        AttributeBytesIndexedList oIndexed;
        oIndexed.ImportFromOtherList(oList);
        poUpgrade->SetImportedDriverVersionAttributes(DriverVersionAttributes(oIndexed));
    }
    std::unique_ptr<ImportState> poState;
    {
        QD_OPEN_EXECUTION_CONTEXT(ECIE_ATTRIBUTE_BYTE_LIST_TRANSLATOR);
        // The state receives a clone, so the translator still has its own filter for later calls.
        // The import asks the filter of the state from here on.
        poState = CreateImportState(m_poFilter->Clone());
        auto* poSingle = dynamic_cast<SingleSettingsImportState*>(poState.get());
        if (poSingle == nullptr)
            return;
        PrepareDestinationForImport(eSource, eAction, *poSingle);
        // Asked after the preparation, because that step works on the same state. The one answer
        // serves as both the earlier and the present condition of the parent, since the root list
        // has none above it.
        const bool fUnspecified = poSingle->DestinationCountsAsUnspecified();
        ImportAttributeBytesList(eSource, eAction, *poSingle, FeatureIdWithContext(), oList, true,
                                 fUnspecified, fUnspecified, poSingle->GetDestinationList());
        // Has to follow the items: ImportAttributeBytesList takes each list found in the source
        // out of the parents to unspecify, and before the walk those would still be among them.
        UnspecifyTheseParents(eSource, eAction, *poSingle);
    }
    // The cast needs no test, as the block above returned for any other type. The state is
    // declared outside that block because the two closing steps still work on it.
    auto& oSingle = static_cast<SingleSettingsImportState&>(*poState);
    FinishImport(oSingle);
    ReportImportChanges(oSingle);
}

// Imports one level of the source into one list of the destination. For a nested list,
// ImportAttributeBytesInstance calls back here with the child's path and list, so the two methods
// descend together.
void AttributeBytesListTranslator::ImportAttributeBytesList(
    SourceOfTranslatorDataEnum eSource, ImportListOfValuesActionEnum eAction,
    SingleSettingsImportState& oState, const SettingIdWithContext& oPath,
    const AttributeBytesList& oItems, bool fImportedSpecified, bool fParentWasUnspecified,
    bool fParentIsUnspecified, ListValue& oDestination)
{
    bool fWasUnspecified = false;
    bool fIsUnspecified = false;
    // Comes before the items because each of them is given the two results as the condition of its
    // parent.
    ProcessListValueSpecifiedState(oState, oPath, oDestination, fImportedSpecified,
                                   fParentWasUnspecified, fParentIsUnspecified, fWasUnspecified,
                                   fIsUnspecified);
    const bool fOneItem = oItems.LengthIsExactlyOne();
    // Counted once, before the items are imported. If the list starts with 3 attributes and the
    // loop adds 2, each item is still told 3.
    const std::uint32_t uElements = oDestination.GetNumberOfAttributes();
    const std::unique_ptr<AttributeBytesListIterator> poIt(oItems.GetIterator());
    while (oItems.IsValid(*poIt))
    {
        const AttributeBytes oItem = oItems.GetNextAttributeBytes(*poIt);
        ImportAttributeBytesInstance(eSource, eAction, oState, oPath, oItem, fWasUnspecified,
                                     fIsUnspecified, fOneItem, uElements, oDestination);
    }
    // The source holds this list: it is not a parent to unspecify.
    for (auto it = oState.m_oParentsToUnspecify.begin(); it != oState.m_oParentsToUnspecify.end();
         ++it)
    {
        if ((*it)->IsEqual(oPath))
        {
            // Erasing invalidates the iterator, so the loop must end here and not advance it. An
            // empty source list also gets this far and counts as present.
            oState.m_oParentsToUnspecify.erase(it);
            break;
        }
    }
}

// Imports one item: finds its id, its path and the filter's answer, then stores a simple value or
// descends into a list. A step that yields null skips the item, and for a list also its contents,
// without ending the import.
void AttributeBytesListTranslator::ImportAttributeBytesInstance(
    SourceOfTranslatorDataEnum eSource, ImportListOfValuesActionEnum eAction,
    SingleSettingsImportState& oState, const SettingIdWithContext& oParentPath,
    const AttributeBytes& oItem, bool fParentWasUnspecified, bool fParentIsUnspecified,
    bool fSourceHasOneItem, std::uint32_t uElements, ListValue& oParent)
{
    AttributeFilter& oFilter = oState.GetFilter();
    const AttributeBytesId& oBytesId = oItem.GetAttributeBytesId();
    const AttributeBytesValue& oBytesValue = oItem.GetAttributeBytesValue();

    // The replacement below needs a Boolean value, an existing fallback feature and a filter that
    // admits it. If one of these is lacking, "job-sheets" is converted like any other id.
    std::unique_ptr<AttributeId> poId;
    // Older data kept "vdrv-device-excel-formid-fallback" as a Boolean "job-sheets".
    if (const auto* poFeature = dynamic_cast<const AttributeBytesFeatureId*>(&oBytesId);
        poFeature != nullptr && poFeature->GetFeatureId() == FEAT_JOB_SHEETS &&
        oBytesValue.GetAttributeBytesValueType() == AttributeBytesValue::ABVTE_BOOLEAN &&
        FeatureId::DoesFeatureIdExist(FEAT_EXCEL_FORMID_FALLBACK) &&
        oFilter.DoesSettingParticipateInImport(
            FeatureIdWithContext(FeatureId(FEAT_EXCEL_FORMID_FALLBACK)), false))
        poId = std::make_unique<FeatureId>(FEAT_EXCEL_FORMID_FALLBACK);
    else
        poId = ConvertToAttributeId(oBytesId, &oParentPath);
    if (poId == nullptr)
        return;
    const std::unique_ptr<SettingIdWithContext> poPath =
        GetUpdatedContextForAttribute(oParentPath, *poId, true, false);
    if (poPath == nullptr)
        return;
    if (!oFilter.IsPassAll() &&
        !oFilter.DoesSettingParticipateInImport(*poPath, oBytesValue.IsList()))
        return;
    // Noted before the value is converted, so a setting whose value turns out to be unusable still
    // counts as imported.
    if (eSource == E_EXTERNAL_DATA_MAY_BE_OLD_VERSION)
        oState.RecordImported(*poPath);

    const auto* poListBytes = dynamic_cast<const AttributeBytesListValue*>(&oBytesValue);
    if (poListBytes == nullptr)
    {
        std::unique_ptr<AttributeValue> poValue = ConvertToAttributeValue(*poPath, oBytesValue);
        // An option or a kind that cannot be converted leaves the destination as it is.
        if (poValue == nullptr)
            return;
        // ConvertToAttributeValue does not carry the flag over, so it is set here, before the
        // value is given away.
        poValue->SetIsSpecified(oBytesValue.IsSpecified());
        ImportNewAttribute(eAction, oState, oParentPath, oParent, *poPath, fParentWasUnspecified,
                           fParentIsUnspecified, std::move(poId), std::move(poValue));
        return;
    }

    const AttributeValueEnum eKind =
        poListBytes->GetKindOfList() == 1 ? AVTE_LISTOFATTRIBUTES : AVTE_LISTOFVALUES;
    bool fFound = false;
    std::unique_ptr<ListValue> poCreated;
    // When a list is found, poChild points into the destination. Otherwise poCreated owns the new
    // list until it is added to the parent further down, and an early exit releases it.
    ListValue* poChild = GetOrCreateChildAttributeList(oParent, uElements, *poId, eKind, eAction,
                                                       fSourceHasOneItem, fFound, poCreated, true);
    if (poChild == nullptr)
        return;
    // The answer is kept for the end of the method, where a list of features gets its closing step
    // after its contents are in.
    const bool fListOfFeatures = PrepareToImportListOfFeatures(oState, *poPath, *poChild);
    if (fFound)
    {
        // Only a list that was already there can hold old elements. The replacing step is taken
        // for lists of values alone, and only when the caller asked to replace.
        if (poChild->GetAttributeValueType() == AVTE_LISTOFVALUES && eAction == E_ACTION_REPLACE)
            PrepareToReplaceListOfValues(oState, *poPath, *poChild);
        if (oFilter.IsParticipatingContextParentSetting(*poPath))
            PrepareAttributeListForImport(oFilter, eSource, eAction, oState, *poPath, *poChild,
                                          false, true);
    }
    const bool fItemSpecified = oBytesValue.IsSpecified();
    // Passes on the condition of the enclosing list. The called method derives from it the
    // condition of this list and gives that to the items.
    ImportAttributeBytesList(eSource, eAction, oState, *poPath, poListBytes->GetListRef(),
                             fItemSpecified, fParentWasUnspecified, fParentIsUnspecified, *poChild);
    // The flag of the source has the last word, so it is applied after the contents. A change is
    // noted only when the flag really differs, and only for a setting that the context records.
    if (poChild->IsSpecified() != fItemSpecified)
    {
        poChild->SetIsSpecified(fItemSpecified);
        if (ContextRecords(m_oSettings, *poPath))
        {
            oState.m_oValueChanged.InsertSetting(*poPath);
            if (fItemSpecified && !fParentIsUnspecified)
                oState.m_oParentSpecified.InsertSetting(*poPath);
        }
    }
    if (!fFound)
    {
        const bool fParentIsValues = oParent.GetAttributeValueType() == AVTE_LISTOFVALUES;
        if (!fParentIsUnspecified && poChild->IsSpecified() && ContextRecords(m_oSettings, *poPath))
        {
            // An element of a list of values is not noted as a changed setting of its own; the
            // list that holds it is noted instead, once the element has been added.
            if (!fParentIsValues)
                oState.m_oValueChanged.InsertSetting(*poPath);
            oState.m_oParentSpecified.InsertSetting(*poPath);
        }
        // The list is attached when it is already filled. Moving the pointer does not move the
        // object, which the closing step below relies on when it uses poChild; poId is empty from
        // here on.
        oParent.AddAttribute(std::make_unique<Attribute>(std::move(poId), std::move(poCreated)));
        if (fParentIsValues && ContextRecords(m_oSettings, oParentPath))
            oState.m_oValueChanged.InsertSetting(oParentPath);
    }
    if (fListOfFeatures)
        DoPostProcessingForImportOfListOfFeatures(oState, *poPath, *poChild);
}

// Gives the id of a setting, or null for one that is deprecated, unknown or of a kind that cannot
// name a setting. The parent path matters only for "input-tray" and may be null.
std::unique_ptr<AttributeId> AttributeBytesListTranslator::ConvertToAttributeId(
    const AttributeBytesId& oId, const SettingIdWithContext* poParent)
{
    switch (oId.GetAttributeBytesIdType())
    {
        case AttributeBytesId::ABIDE_FEATURE:
        {
            auto eFeature = static_cast<tagFeatureEnum>(
                static_cast<const AttributeBytesFeatureId&>(oId).GetFeatureId());
            // Judges the number as stored. The feature that "input-tray" may be turned into below
            // does not pass through this test.
            if (FeatureId::IsDeprecatedFeature(eFeature))
                return nullptr;
            if (eFeature == FEAT_INPUT_TRAY)
            {
                // "input-tray" belongs in "media-col"; elsewhere it is the old setting.
                const bool fInMediaCol = poParent != nullptr && !poParent->IsFeatJob() &&
                                         poParent->GetSetting().GetFeatureEnum() == FEAT_MEDIA_COL;
                // A null parent counts as being outside "media-col", so an "input-tray" named as
                // the value of an option also becomes the feature without a parent.
                if (!fInMediaCol)
                    eFeature = FEAT_INPUT_TRAY_NO_PARENT;
            }
            // Comes after the replacement, so it is the final number that has to exist.
            if (!FeatureId::DoesFeatureIdExist(eFeature))
                return nullptr;
            return std::make_unique<FeatureId>(eFeature);
        }
        case AttributeBytesId::ABIDE_NEWFEATURE:
        {
            const CVString sName =
                static_cast<const AttributeBytesNewFeatureId&>(oId).GetNewFeatureId();
            // A feature name is only looked up: an unknown one drops the item. For option
            // keywords, ConvertToOptionAttributeId makes a new value instead.
            if (!FeatureId::DoesFeatureIdExist(sName))
                return nullptr;
            return std::make_unique<FeatureId>(sName);
        }
        case AttributeBytesId::ABIDE_LISTOFVALUESITEM:
            return std::make_unique<ListOfValuesItemId>(
                static_cast<const AttributeBytesListOfValuesItemId&>(oId).GetIndexValue());
        case AttributeBytesId::ABIDE_CAPABILITY:
        {
            const auto& o = static_cast<const AttributeBytesCapabilityId&>(oId);
            const auto eFeature = static_cast<tagFeatureEnum>(o.GetFeatureId());
            // The stored type is signed with 16 bits. Going through the unsigned type first turns
            // a stored -32767 back into 0x8001; a direct cast would extend the sign to 0xFFFF8001.
            const auto eType = static_cast<CapabilityTypeEnum>(
                static_cast<std::uint16_t>(o.GetCapabilityTypeEnum()));
            // The order counts: a FeatureId is built for the last test only after the number is
            // known to exist.
            if (FeatureId::IsDeprecatedFeature(eFeature) ||
                !FeatureId::DoesFeatureIdExist(eFeature) ||
                !CapabilityId::DoesCapabilityIdExist(FeatureId(eFeature), eType))
                return nullptr;
            return std::make_unique<CapabilityId>(eFeature, eType);
        }
        case AttributeBytesId::ABIDE_NEWCAPABILITY:
        {
            const auto& o = static_cast<const AttributeBytesNewCapabilityId&>(oId);
            const CVString sName = o.GetNewFeatureId();
            if (!FeatureId::DoesFeatureIdExist(sName))
                return nullptr;
            // The name is what was stored, so the feature's number is looked up in the dictionary
            // of this run.
            return std::make_unique<CapabilityId>(
                FeatureId(sName).GetFeatureEnum(),
                static_cast<CapabilityTypeEnum>(
                    static_cast<std::uint16_t>(o.GetCapabilityTypeEnum())));
        }
        default:
            return nullptr;
    }
}

// Converts the id held by an option, which may name a feature or a value. oSetting is the setting
// that the option belongs to; it is needed because a keyword is looked up for one feature.
std::unique_ptr<AttributeId> AttributeBytesListTranslator::ConvertToOptionAttributeId(
    const SettingId& oSetting, const AttributeBytesId& oId)
{
    switch (oId.GetAttributeBytesIdType())
    {
        case AttributeBytesId::ABIDE_FEATURE:
        case AttributeBytesId::ABIDE_NEWFEATURE:
            return ConvertToAttributeId(oId, nullptr);
        case AttributeBytesId::ABIDE_VALUE:
        {
            const auto eValue = static_cast<tagValueEnum>(
                static_cast<const AttributeBytesValueId&>(oId).GetValueId());
            // A number that is not known gives null, which makes the caller skip the item.
            if (!ValueId::DoesValueIdExist(eValue))
                return nullptr;
            return std::make_unique<ValueId>(eValue);
        }
        case AttributeBytesId::ABIDE_NEWVALUE:
        {
            const CVString sKeyword =
                static_cast<const AttributeBytesNewValueId&>(oId).GetNewValueId();
            const FeatureId oFeature(oSetting.GetFeatureEnum());
            if (ValueId::DoesValueIdExist(oFeature, sKeyword))
                return std::make_unique<ValueId>(oFeature, sKeyword);
            // An unknown keyword, unlike an unknown number, does not drop the item: the stored
            // text is enough to make a new value for the feature.
            return std::make_unique<ValueId>(
                ValueId::CreateNewValue(oFeature, sKeyword, VAL_UNSPECIFIED));
        }
        default:
            return nullptr;
    }
}

// Builds the value object for one simple item. The path is used only for options, to tell which
// feature the option's keyword belongs to. The result does not yet have the specified flag of the
// source.
std::unique_ptr<AttributeValue> AttributeBytesListTranslator::ConvertToAttributeValue(
    const SettingIdWithContext& oChildPath, const AttributeBytesValue& oValue)
{
    switch (oValue.GetAttributeBytesValueType())
    {
        case AttributeBytesValue::ABVTE_OPTION:
        {
            std::unique_ptr<AttributeId> poId = ConvertToOptionAttributeId(
                oChildPath.GetSetting(),
                static_cast<const AttributeBytesOptionValue&>(oValue).GetValue());
            if (poId == nullptr)
                return nullptr;
            return std::make_unique<OptionValue>(std::move(poId));
        }
        case AttributeBytesValue::ABVTE_INTEGER:
            return std::make_unique<IntegerValue>(
                static_cast<const AttributeBytesIntegerValue&>(oValue).GetValue());
        case AttributeBytesValue::ABVTE_STRING:
            return std::make_unique<StringValue>(
                static_cast<const AttributeBytesStringValue&>(oValue).GetValue());
        case AttributeBytesValue::ABVTE_BOOLEAN:
            return std::make_unique<BooleanValue>(
                static_cast<const AttributeBytesBooleanValue&>(oValue).GetValue());
        case AttributeBytesValue::ABVTE_RANGE:
        {
            std::int32_t iLow = 0;
            std::int32_t iHigh = 0;
            // Both bounds are handed over in stored order, the lower first, matching the order in
            // which WriteAttributeBytes passes them.
            static_cast<const AttributeBytesRangeValue&>(oValue).GetValue(iLow, iHigh);
            return std::make_unique<RangeOfIntegerValue>(iLow, iHigh);
        }
        case AttributeBytesValue::ABVTE_RANGEOFDIMENSION:
        {
            Dimension oLow;
            Dimension oHigh;
            static_cast<const AttributeBytesRangeOfDimensionValue&>(oValue).GetValue(oLow, oHigh);
            return std::make_unique<RangeOfDimensionValue>(oLow, oHigh);
        }
        case AttributeBytesValue::ABVTE_DIMENSION:
            return std::make_unique<DimensionValue>(
                static_cast<const AttributeBytesDimensionValue&>(oValue).GetValue());
        case AttributeBytesValue::ABVTE_RESOLUTION:
        {
            std::int32_t iCrossFeed = 0;
            std::int32_t iFeed = 0;
            // Sixteen bits wide like the units that the export writes, since GetValue fills it by
            // reference.
            std::int16_t sUnits = 0;
            static_cast<const AttributeBytesResolutionValue&>(oValue).GetValue(iCrossFeed, iFeed,
                                                                               sUnits);
            return std::make_unique<ResolutionValue>(iCrossFeed, iFeed, sUnits);
        }
        case AttributeBytesValue::ABVTE_DATABLOB:
        {
            ByteBuffer oBytes;
            static_cast<const AttributeBytesDataBlobValue&>(oValue).GetValue(oBytes);
            return std::make_unique<BytesValue>(oBytes);
        }
        case AttributeBytesValue::ABVTE_DATETIME:
            return std::make_unique<DateTimeValue>(
                static_cast<const AttributeBytesDateTimeValue&>(oValue).GetValue());
        // A list would end here as well, but ImportAttributeBytesInstance takes lists aside before
        // it calls this method.
        default:
            return nullptr;
    }
}
