// Settings: writing.
#include "datamodel/attributes/attributevaluefactory.h"
#include "datamodel/attributes/booleanvalue.h"
#include "datamodel/attributes/capabilityid.h"
#include "datamodel/attributes/capabilityidwithcontext.h"
#include "datamodel/attributes/datetimevalue.h"
#include "datamodel/attributes/dimensionvalue.h"
#include "datamodel/attributes/featurepolicies.h"
#include "datamodel/attributes/integervalue.h"
#include "datamodel/attributes/listoffeaturessettingsreference.h"
#include "datamodel/attributes/optionvalue.h"
#include "datamodel/attributes/rangeofdimensionvalue.h"
#include "datamodel/attributes/rangeofintegervalue.h"
#include "datamodel/attributes/resolutionvalue.h"
#include "datamodel/attributes/setofsettingids.h"
#include "datamodel/attributes/stringvalue.h"
#include "datamodel/notifications/featurechangeid.h"
#include "datamodel/notifications/supportedfeaturenotificationmanager.h"
#include "datamodel/settings/iattributefiltercreator.h"
#include "datamodel/settings/ilistoffeaturesnotifier.h"
#include "datamodel/settings/settings.h"
#include "datamodel/settings/settings_internal.h"
#include "datamodel/translators/attributefilters.h"
#include "datamodel/translators/settingsimporter.h"
#include "datamodel/translators/settingsintersecter.h"
#include "utilities/debuggingandexceptions/executioncontextlifetime.h"
#include "utilities/debuggingandexceptions/velkorexception.h"

#include <algorithm>
#include <limits>
#include <utility>

using namespace settings_internal;

// ----------------------------------------------------------------------------
// Writing

void Settings::SetIsSpecified(const SettingIdWithContext& oId, bool fSpecified)
{
    // A null value together with a flag tells SetValueHelper to change the specified state alone.
    // If the attribute is absent, the helper first creates it with its initial value and then puts
    // the flag on that.
    SetValueHelper(oId, nullptr, &fSpecified, false, false, nullptr);
}

void Settings::SetOptionValue(const SettingIdWithContext& oId, const AttributeId& oValue,
                              bool fSpecified)
{
    // The flag has to be set before the hand-over, because SetValue takes ownership and the value
    // can no longer be reached here afterwards.
    auto poValue = std::make_unique<OptionValue>(oValue);
    if (!fSpecified)
        poValue->SetIsSpecified(false);
    SetValue(oId, std::move(poValue));
}

// The value is held as a signed 32-bit integer, so 4294967295 is stored as -1. A reader that wants
// the unsigned number has to cast it back.
void Settings::SetIntegerValue(const SettingIdWithContext& oId, std::uint32_t uValue)
{
    SetValue(oId, std::make_unique<IntegerValue>(static_cast<std::int32_t>(uValue)));
}

// Like the other typed setters, this gives no sign when the write is refused. A boolean written to
// an integer setting such as FEAT_COPIES passes SetValue and is then dropped by the kind check in
// SetValueHelper, leaving the store as it was.
void Settings::SetBooleanValue(const SettingIdWithContext& oId, bool fValue)
{
    SetValue(oId, std::make_unique<BooleanValue>(fValue));
}

void Settings::SetDimensionValue(const SettingIdWithContext& oId, const Dimension& oValue)
{
    SetValue(oId, std::make_unique<DimensionValue>(oValue));
}

void Settings::SetStringValue(const SettingIdWithContext& oId, const CVString& sValue)
{
    SetValue(oId, std::make_unique<StringValue>(sValue));
}

void Settings::SetDateTimeValue(const SettingIdWithContext& oId, const UtcTime& oValue)
{
    SetValue(oId, std::make_unique<DateTimeValue>(oValue));
}

void Settings::SetRangeValue(const SettingIdWithContext& oId, std::int32_t iLower,
                             std::int32_t iUpper)
{
    SetValue(oId, std::make_unique<RangeOfIntegerValue>(iLower, iUpper));
}

void Settings::SetRangeOfDimensionValue(const SettingIdWithContext& oId, const Dimension& oLower,
                                        const Dimension& oUpper)
{
    SetValue(oId, std::make_unique<RangeOfDimensionValue>(oLower, oUpper));
}

void Settings::SetResolutionValue(const SettingIdWithContext& oId, std::int32_t iCrossFeed,
                                  std::int32_t iFeedDirection, std::int32_t iUnits)
{
    SetValue(oId, std::make_unique<ResolutionValue>(iCrossFeed, iFeedDirection, iUnits));
}

// SetValue consumes what it is given, so a clone is passed and the caller keeps its own value. The
// clone goes through the same checks as a value from the typed setters.
void Settings::SetValueFromCopy(const SettingIdWithContext& oId, const AttributeValue& oValue)
{
    SetValue(oId, oValue.Clone());
}

// Entry point for whole values. It drops null values, invalid paths and options foreign to the
// feature, sends lists of plain elements to the Replace methods, and leaves the rest to
// SetValueHelper. The drops are silent, so a caller that must know the outcome has to read the
// setting back.
void Settings::SetValue(const SettingIdWithContext& oId, std::unique_ptr<AttributeValue> poValue)
{
    if (poValue == nullptr)
        return;
    const LeafInfo oLeaf = GetLeafInfo(oId);
    if (!oLeaf.fValid)
        return;
    // A null poSetting with a valid leaf stands for the whole job, which has no feature to check
    // an option against. Such a value goes on and is refused in SetValueHelper, which takes
    // nothing but a collection there.
    if (poValue->GetAttributeValueType() == AVTE_OPTION && oLeaf.poSetting != nullptr)
    {
        const AttributeId& oHeld = static_cast<const OptionValue&>(*poValue).GetValue();
        // Wildcards and ids that are not vocabulary values skip the association check, which can
        // judge nothing but a concrete ValueId. The cast below relies on this test.
        if (oHeld.GetAttributeIdEnum() == AttributeId::ATTRIBUTE_ID_VALUE && !oHeld.IsWildcard())
        {
            // A value the vocabulary does not know belongs to no feature.
            const auto& oValue = static_cast<const ValueId&>(oHeld);
            const FeatureId oFeature(FeatureOf(*oLeaf.poSetting));
            // The value must exist in the vocabulary and must either be accepted for any feature
            // or be tied to this one. VAL_SIDES_ONE_SIDED written to FEAT_FINISHINGS is therefore
            // dropped unless IsAssociatedWithAnyFeature holds for it.
            if (!ValueId::DoesValueIdExist(oValue.GetValueEnum()) ||
                (!oValue.IsAssociatedWithAnyFeature() &&
                 !oValue.IsAssociatedWithThisFeature(oFeature)))
                return;
        }
    }
    if (poValue->GetAttributeValueType() == AVTE_LISTOFVALUES && oLeaf.poSetting != nullptr)
    {
        const AttributeValueEnum eSyntax = oLeaf.poSetting->GetSyntax();
        auto& oList = static_cast<ListOfValues&>(*poValue);
        // An empty list has no first element to look at, so null stands for it. The test below
        // then treats it as a list of plain elements, and writing it replaces the stored list with
        // an empty one.
        const AttributeValue* poFirst =
            oList.IsEmpty() ? nullptr : oList.GetAttributeValueByIndex(0);
        // Both the setting's element kind and the first element given must be plain. Lists whose
        // elements are themselves lists, such as the collections of FEAT_INSERT_SHEET, go on to
        // SetValueHelper, which merges them through an import.
        if (!IsListKind(eSyntax) && (poFirst == nullptr || !poFirst->IsList()))
        {
            // The Replace methods receive the elements without the list object, so the list's own
            // specified flag has to travel beside them or it would be lost.
            const bool fSpecified = oList.IsSpecified();
            if (IsListOfFeaturesCapabilityId(oId))
            {
                SharedFeatureIdSet oFeatures = SharedFeatureIdSetMap::BuildSetFromList(oList);
                ReplaceListOfFeatures(oId, oFeatures, false, &fSpecified);
                return;
            }
            // The elements still belong to oList, which is destroyed with poValue on return, so
            // the replacement gets clones that it can own.
            std::vector<std::unique_ptr<AttributeValue>> vpoValues;
            for (std::uint32_t u = 0; u < oList.GetNumberOfAttributes(); ++u)
                vpoValues.push_back(oList.GetAttributeValueByIndex(u)->Clone());
            ReplaceListOfValues(oId, std::move(vpoValues), false, &fSpecified);
            return;
        }
    }
    const bool fCheckSyntax = poValue->GetAttributeValueType() != AVTE_LISTOFVALUES;
    // No separate flag is passed, since the value carries its own specified state. Without
    // fKeepUnspecified, an unspecified value may overwrite a specified one.
    SetValueHelper(oId, std::move(poValue), nullptr, fCheckSyntax, false, nullptr);
}

// Does the write behind SetValue and SetIsSpecified, and is called again for each element that
// ImportElements writes. When poValue is null, pfSpecified must point to a flag, because it is
// read without a check. With fKeepUnspecified an unspecified plain value neither replaces a stored
// value nor creates an attribute.
void Settings::SetValueHelper(const SettingIdWithContext& oId,
                              std::unique_ptr<AttributeValue> poValue, const bool* pfSpecified,
                              bool /*fCheckSyntax*/, bool fKeepUnspecified,
                              const std::vector<FeatureId>* pvoExcluded)
{
    const LeafInfo oLeaf = GetLeafInfo(oId);
    if (!oLeaf.fValid)
        return;

    // The whole job: only a collection can be imported into the root.
    if (oLeaf.poSetting == nullptr)
    {
        // The members of the root are named from the empty path.
        const FeatureIdWithContext oRoot;
        // The job path is reported once here, after the import has returned. A null value, as
        // SetIsSpecified sends it, or one that is no collection changes nothing in the root.
        if (poValue != nullptr && poValue->GetAttributeValueType() == AVTE_LISTOFATTRIBUTES &&
            ImportListValue(oRoot, GetRootListOfAttributes(), static_cast<ListValue&>(*poValue),
                            fKeepUnspecified, pvoExcluded, false))
            ReportValueChanged(oId);
        return;
    }

    // A value of another kind than the setting's is dropped silently. A list
    // setting named without an item takes a list; its items take elements.
    const SettingId& oSetting = *oLeaf.poSetting;
    // For FEAT_FINISHINGS, a list of options, the bare path expects AVTE_LISTOFVALUES while the
    // path of one of its items expects AVTE_OPTION. An option written to the bare path is dropped.
    const AttributeValueEnum eExpected =
        oLeaf.poItem != nullptr ? oSetting.GetSyntax() : oSetting.GetUniqueSyntax();
    if (poValue != nullptr && poValue->GetAttributeValueType() != eExpected)
        return;

    Resolved oResolved;
    // This comes after the kind check, so that a value about to be dropped does not cause parent
    // lists to be created for it.
    CreateParentLists(oId, oResolved);
    // From here on oPath has to be used instead of oId: children, cache entries and reports must
    // all name the normalised path where there is one.
    const SettingIdWithContext& oPath =
        oResolved.poNormalised != nullptr ? *oResolved.poNormalised : oId;
    ListValue& oContainer = *oResolved.poContainer;
    Attribute* poAttribute = oResolved.poAttribute;

    bool fChanged = false;
    if (poAttribute != nullptr)
    {
        AttributeValue* poStored = poAttribute->GetAttributeValuePtr();
        if (poValue != nullptr)
        {
            // A stored list is not swapped for the new one but filled in place, which keeps the
            // list object and lets the import honour exclusions and fKeepUnspecified member by
            // member. The casts are covered by the kind check above.
            if (poStored != nullptr && poStored->IsList())
            {
                fChanged = ImportListValue(oPath, static_cast<ListValue&>(*poStored),
                                           static_cast<ListValue&>(*poValue), fKeepUnspecified,
                                           pvoExcluded, oResolved.fPathUnspecified);
            }
            else if (poStored == nullptr || !poStored->IsEqual(*poValue))
            {
                // In a copy that adds to the target, an unspecified value must not displace what
                // is stored, so the write ends without a change.
                if (!(fKeepUnspecified && !poValue->IsSpecified()))
                {
                    poAttribute->SetAttributeValue(std::move(poValue));
                    fChanged = true;
                }
            }
        }
        else if (poStored != nullptr && poStored->IsSpecified() != *pfSpecified)
        {
            // A wildcard names no concrete value, so before such an option becomes specified it
            // takes over the initial value, if there is one. Clearing the flag leaves the wildcard
            // in place.
            if (*pfSpecified && poStored->GetAttributeValueType() == AVTE_OPTION &&
                static_cast<const OptionValue&>(*poStored).GetValue().IsWildcard())
            {
                std::unique_ptr<AttributeValue> poInitial =
                    m_oContext.CreateInitialAttributeValue(oPath, oSetting, oLeaf.poItem, false);
                if (poInitial != nullptr)
                    poStored->Assign(*poInitial);
            }
            poStored->SetIsSpecified(*pfSpecified);
            // The flag is read back instead of being assumed, so a value that did not take the new
            // state is not reported as changed.
            fChanged = poStored->IsSpecified() == *pfSpecified;
            if (fChanged && !oResolved.fPathUnspecified && poStored->IsList())
                ReportNewlySpecifiedParentAndLogicalSpecifiedStateChangesForChildren(
                    oPath, static_cast<const ListValue&>(*poStored), false, false);
        }
    }
    else
    {
        // With the creation switch off, a path without an attribute is an error for the caller:
        // both a value write and SetIsSpecified throw here, whereas a value of the wrong kind is
        // dropped silently before this point.
        if (!m_oContext.GetCreationSwitch())
            QD_THROW(ExceptionFeatureNotFound);
        std::unique_ptr<AttributeValue> poNew;
        if (poValue == nullptr)
        {
            poNew = m_oContext.CreateInitialAttributeValue(oPath, oSetting, oLeaf.poItem, false);
            poNew->SetIsSpecified(*pfSpecified);
        }
        else if (poValue->IsList())
        {
            // A list starts out empty and is filled after it has been attached. ImportElements
            // writes members by path through SetValueHelper, so the new list must already be found
            // in the tree. poValue stays intact as the source of that import.
            poNew = AttributeValueFactory::CreateAttributeValue(poValue->GetAttributeValueType());
        }
        else
        {
            poNew = std::move(poValue);
        }
        if (!(fKeepUnspecified && !poNew->IsSpecified()))
        {
            // Inside a list the attribute is keyed by its item id, and elsewhere by the setting's
            // id. An item stored under the setting's id could not be found by its position.
            std::unique_ptr<AttributeId> poLeafId =
                oLeaf.poItem != nullptr ? oLeaf.poItem->Clone() : oSetting.Clone();
            Attribute* poAdded = oContainer.AddAttribute(
                std::make_unique<Attribute>(std::move(poLeafId), std::move(poNew)));
            AttributeValue* poAddedValue = poAdded->GetAttributeValuePtr();
            // A value moved from above is empty here.
            // NOLINTNEXTLINE(bugprone-use-after-move)
            if (poValue != nullptr && poValue->IsList())
                ImportListValue(oPath, static_cast<ListValue&>(*poAddedValue),
                                static_cast<ListValue&>(*poValue), fKeepUnspecified, pvoExcluded,
                                oResolved.fPathUnspecified);
            if (poAddedValue->IsList())
                ReportNewlySpecifiedParentAndLogicalSpecifiedStateChangesForChildren(
                    oPath, static_cast<const ListValue&>(*poAddedValue), true, true);
            // A new item also makes the list longer, so the list's own path is reported too, for
            // observers that watch the list and not its items.
            if (oContainer.GetAttributeValueType() == AVTE_LISTOFVALUES)
                ReportValueChanged(*WithoutLeafItem(oPath));
            fChanged = true;
        }
    }

    if (fChanged)
    {
        // The cached feature set is dropped before the report, so that whoever reads the list
        // because of the report does not get the old set. For an item the entry belongs to the
        // list, hence the path without the item.
        if (IsListOfFeaturesCapabilityId(oPath) || oLeaf.poItem != nullptr)
            m_oFeatureListCaches.RemoveFeatureIdSet(*WithoutLeafItem(oPath));
        ReportValueChanged(oPath);
    }
    else if (m_oContext.HasFeatureChangeObservers() && !m_oContext.IsDeferring() &&
             m_oContext.IsChangeStaged(oPath, s_oValueChanged))
    {
        // The value is the same as before, but a change of this path is already staged, so the
        // write is reported nevertheless. Without a staged change an equal write stays silent.
        ReportValueChanged(oPath);
    }
    // Writing item 2 of FEAT_FINISHINGS reports the item and then the list as well. Lists whose
    // elements are collections or lists are left out of this second report.
    if (fChanged && oLeaf.poItem != nullptr && oSetting.GetUniqueSyntax() == AVTE_LISTOFVALUES &&
        !IsListKind(oSetting.GetSyntax()))
        ReportValueChanged(*WithoutLeafItem(oPath));
}

// A list value written whole: the settings importer puts the value's
// elements in place of the stored ones, as any import does. Its preparation
// first unspecifies the stored collection's plain members and empties its
// lists, so that afterwards the setting holds what the new value holds and
// nothing else; with `fKeepUnspecified` (a copy that adds to the target) the
// preparation is left out and the stored members the value lacks stay. The
// write counts as a change even when the new value equals the stored one.
// A store with neither filter creator nor policies (one built outside a data
// model) has nothing to filter the import by and merges the elements itself.
bool Settings::ImportListValue(const SettingIdWithContext& oId, ListValue& oTarget,
                               const ListValue& oSource, bool fKeepUnspecified,
                               const std::vector<FeatureId>* pvoExcluded, bool fPathUnspecified)
{
    const bool fExclusions = pvoExcluded != nullptr && !pvoExcluded->empty();
    std::unique_ptr<AttributeFilter> poFilter;
    // While an import filter is already in force, no new one is made. poFilter then stays null and
    // the call goes to ImportElements, which uses the filter in force.
    if (m_poImportFilter == nullptr)
    {
        if (IAttributeFilterCreator* poCreator = m_oContext.GetAttributeFilterCreator())
        {
            // Without exclusions the filter includes all features. With them it is a custom filter
            // that works the other way round and leaves out the features named to it.
            poFilter = poCreator->CreateAttributeFilter(
                fExclusions ? FPE_CUSTOM_FEATURES : FPE_ALL_FEATURES, m_oContext.GetContextFilter(),
                fExclusions ? IOEFE_EXCLUSIVE : IOEFE_INCLUSIVE);
            auto* poCustom = dynamic_cast<CustomAttributeFilter*>(poFilter.get());
            // A filter that is not a custom one cannot be told the excluded features. It is
            // discarded, and ImportElements takes over, which compares each member with the
            // exclusions itself.
            if (fExclusions && poCustom == nullptr)
                poFilter.reset();
            else if (fExclusions)
            {
                // The excluded features are matched as leaves; the filter is
                // exclusive, so what matches is left out both ways.
                std::vector<const SettingId*> vpoExcluded;
                vpoExcluded.reserve(pvoExcluded->size());
                for (const FeatureId& oFeature : *pvoExcluded)
                    vpoExcluded.push_back(&oFeature);
                poCustom->SetImportSettings(vpoExcluded, CUSTOM_MATCH_LEAF, false, false);
                poCustom->SetExportSettings(vpoExcluded, CUSTOM_MATCH_LEAF, false, false);
            }
        }
        else if (const FeaturePolicies* poPolicies = m_oContext.GetFeaturePolicies();
                 poPolicies != nullptr && !fExclusions)
        {
            // The policies serve where there is no filter creator. They are passed over when
            // features are excluded, since this filter is given no exclusions; that case also ends
            // in ImportElements.
            poFilter =
                CreateChannelAttributeFilter(*poPolicies, poPolicies->GetMode(), FPE_ALL_FEATURES,
                                             m_oContext.GetContextFilter(), IOEFE_INCLUSIVE);
        }
    }
    if (poFilter == nullptr)
        return ImportElements(oId, oTarget, oSource, fKeepUnspecified, pvoExcluded);
    // The mode is set here for filters from either source. It must happen before the next step,
    // which moves the filter into the importer.
    poFilter->SetSpecifiedValuesMode(fKeepUnspecified ? SPECIFIED_VALUES_ONLY
                                                      : SPECIFIED_AND_UNSPECIFIED_VALUES);
    SettingsImporter oImporter(std::move(poFilter), *this, oId, fPathUnspecified, oTarget);
    oImporter.ImportSettings(oSource, fKeepUnspecified);
    // The importer works on the list directly, so the feature set cached for this path may no
    // longer match the items.
    if (oTarget.GetAttributeValueType() == AVTE_LISTOFVALUES)
        m_oFeatureListCaches.RemoveFeatureIdSet(oId);
    return true;
}

// Merges the source into the target element by element, going back through SetValueHelper for each
// one, so that nested lists recurse and every element reports its own change. The exclusions are
// passed down and so hold at each depth. Unlike the importer route, it returns false when it found
// nothing to write.
bool Settings::ImportElements(const SettingIdWithContext& oId, ListValue& oTarget,
                              const ListValue& oSource, bool fKeepUnspecified,
                              const std::vector<FeatureId>* pvoExcluded)
{
    // Two pointers are needed because the filter may be borrowed from m_poImportFilter or made
    // here. This one keeps a filter made here alive until the method returns.
    std::unique_ptr<AttributeFilter> poOwnFilter;
    const AttributeFilter* poFilter = m_poImportFilter;
    IAttributeFilterCreator* poCreator = m_oContext.GetAttributeFilterCreator();
    if (poFilter == nullptr && poCreator != nullptr)
    {
        // Inside this block the name poFilter means the owning pointer and hides the borrowed one
        // outside, which stays null until it is set from poOwnFilter below.
        std::unique_ptr<AttributeFilter>& poFilter = poOwnFilter;
        const bool fExclusions = pvoExcluded != nullptr && !pvoExcluded->empty();
        poFilter = poCreator->CreateAttributeFilter(
            fExclusions ? FPE_CUSTOM_FEATURES : FPE_ALL_FEATURES, m_oContext.GetContextFilter(),
            fExclusions ? IOEFE_EXCLUSIVE : IOEFE_INCLUSIVE);
        if (fExclusions)
        {
            if (auto* poCustom = dynamic_cast<CustomAttributeFilter*>(poFilter.get()))
            {
                // The excluded features are matched as leaves; the filter is
                // exclusive, so what matches is left out both ways.
                std::vector<const SettingId*> vpoExcluded;
                vpoExcluded.reserve(pvoExcluded->size());
                for (const FeatureId& oFeature : *pvoExcluded)
                    vpoExcluded.push_back(&oFeature);
                poCustom->SetImportSettings(vpoExcluded, CUSTOM_MATCH_LEAF, false, false);
                poCustom->SetExportSettings(vpoExcluded, CUSTOM_MATCH_LEAF, false, false);
            }
        }
        if (poFilter != nullptr)
            poFilter->SetSpecifiedValuesMode(fKeepUnspecified ? 1 : 3);
    }
    if (poFilter == nullptr)
        poFilter = poOwnFilter.get();
    // A filter that passes every feature is not asked.
    if (poFilter != nullptr && poFilter->IsPassAll())
        poFilter = nullptr;
    // Compares by feature number and looks at feature ids alone, so a capability is never excluded
    // here. It works without a filter too, which is what keeps exclusions effective in a store
    // that has no filter creator.
    auto fnExcluded = [&](const AttributeId& oElement)
    {
        if (pvoExcluded == nullptr ||
            oElement.GetAttributeIdEnum() != AttributeId::ATTRIBUTE_ID_FEATURE)
            return false;
        const DataModelIds::tagFeatureEnum e =
            static_cast<const FeatureId&>(oElement).GetFeatureEnum();
        return std::any_of(pvoExcluded->begin(), pvoExcluded->end(),
                           [e](const FeatureId& o) { return o.GetFeatureEnum() == e; });
    };

    bool fChanged = false;
    // The target takes over the source's flag, except that an adding copy does not turn a
    // specified list unspecified because its source is.
    if (oTarget.IsSpecified() != oSource.IsSpecified() &&
        !(fKeepUnspecified && !oSource.IsSpecified()))
    {
        oTarget.SetIsSpecified(oSource.IsSpecified());
        fChanged = true;
    }

    if (oTarget.GetAttributeValueType() == AVTE_LISTOFVALUES)
    {
        // The items take the source's items, position by position; items
        // past the source's length go.
        const std::uint32_t uOld = oTarget.GetNumberOfAttributes();
        const std::uint32_t uNew = oSource.GetNumberOfAttributes();
        for (std::uint32_t u = 0; u < uNew; ++u)
        {
            const Attribute* poElement = oSource.FindAttributeByIndex(u);
            // Elements without a value are passed over, and the target's element at that position
            // stays as it is.
            if (poElement == nullptr || poElement->GetAttributeValuePtr() == nullptr)
                continue;
            std::unique_ptr<SettingIdWithContext> poChild = oId.Clone();
            poChild->PushListOfValuesItemId(ListOfValuesItemId(u));
            if (poFilter != nullptr && !poFilter->IsIncluded(*poChild, true))
                continue;
            // The length is read anew in each round because the writes below can append. A
            // position past the end has nothing to compare with and counts as different.
            const AttributeValue* poBefore =
                u < oTarget.GetNumberOfAttributes()
                    ? oTarget.FindAttributeByIndex(u)->GetAttributeValuePtr()
                    : nullptr;
            // Nested lists are never treated as equal here. They go down to SetValueHelper, where
            // their members are merged.
            const bool fWasEqual = poBefore != nullptr && !poBefore->IsList() &&
                                   poBefore->IsEqual(*poElement->GetAttributeValuePtr());
            if (fWasEqual)
                continue;
            // An item may be replaced or appended, but no gap may arise. With one item in the
            // target and three in the source, a filter that refuses item 1 leaves the length at 1;
            // item 2 is then past the end and the loop stops.
            if (u > oTarget.GetNumberOfAttributes())
                break;
            SetValueHelper(*poChild, poElement->GetAttributeValuePtr()->Clone(), nullptr, true,
                           fKeepUnspecified, pvoExcluded);
            fChanged = true;
        }
        if (uNew < uOld && !fKeepUnspecified)
        {
            auto& oList = static_cast<ListOfValues&>(oTarget);
            std::vector<ListOfValuesItemId> voDeleted;
            // Deleting from the back keeps the remaining indexes valid. With uOld 5 and uNew 2,
            // items 4, 3 and 2 go in that order.
            for (std::uint32_t u = uOld; u-- > uNew;)
            {
                oList.DeleteAttributeByIndex(u);
                voDeleted.emplace_back(u);
            }
            // The report gets the items in ascending order, here 2, 3, 4, along with the old
            // length, which the shortened list can no longer supply.
            std::reverse(voDeleted.begin(), voDeleted.end());
            ReportDeletedListItems(oId, voDeleted, uOld);
            fChanged = true;
        }
        m_oFeatureListCaches.RemoveFeatureIdSet(oId);
        return fChanged;
    }

    // A collection is walked by the source's members, so members that only the target holds are
    // not visited and keep their values, even without fKeepUnspecified.
    for (std::unique_ptr<ListValueIterator> poIt = oSource.GetIterator(); oSource.IsValid(*poIt);
         oSource.Increment(*poIt))
    {
        const Attribute* poElement = oSource.GetAttribute(*poIt);
        if (poElement == nullptr || poElement->GetAttributeValuePtr() == nullptr)
            continue;
        const AttributeId& oElementId = poElement->GetAttributeId();
        if (!IsSetting(oElementId) || fnExcluded(oElementId))
            continue;
        std::unique_ptr<SettingIdWithContext> poChild = oId.Clone();
        // Members cannot be placed under a path that ends in a capability. The job path is tested
        // first, so its leaf id is not asked for.
        if (!oId.IsFeatJob() &&
            oId.GetLeafAttributeId().GetAttributeIdEnum() == AttributeId::ATTRIBUTE_ID_CAPABILITY)
            continue;
        poChild->PushSetting(static_cast<const SettingId&>(oElementId));
        if (poFilter != nullptr && !poFilter->IsIncluded(*poChild, true))
            continue;
        const AttributeValue& oValue = *poElement->GetAttributeValuePtr();
        // An unspecified plain member adds nothing in an adding copy. An unspecified list is still
        // entered, because each of its members is judged by its own flag.
        if (fKeepUnspecified && !oValue.IsSpecified() && !oValue.IsList())
            continue;
        const Attribute* poBefore = oTarget.GetAttribute(oElementId);
        // Equal plain values are skipped before the write, so they neither cause a report nor make
        // the result true. Lists always go on, as their members have to be compared one by one.
        if (poBefore != nullptr && poBefore->GetAttributeValuePtr() != nullptr &&
            !oValue.IsList() && poBefore->GetAttributeValuePtr()->IsEqual(oValue))
            continue;
        // The source is const and SetValueHelper takes ownership, so the member is cloned. The
        // helper finds the target by poChild's path and not through oTarget.
        SetValueHelper(*poChild, oValue.Clone(), nullptr, true, fKeepUnspecified, pvoExcluded);
        fChanged = true;
    }
    return fChanged;
}
