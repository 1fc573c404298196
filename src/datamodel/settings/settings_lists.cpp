// Settings: lists.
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
// Lists

ListOfValues* Settings::ListForReplacement(const SettingId& oSetting, Resolved& oResolved,
                                           AttributeValueEnum eElementKind, const bool* pfSpecified,
                                           bool& fChanged)
{
    // Finds or creates the list that a replacement will fill, before any of its values change. The
    // container must already exist, so callers run CreateParentLists first. The result points into
    // the stored attribute, and null means that what is stored cannot take elements of the wanted
    // kind.
    Attribute* poAttribute = oResolved.poAttribute;
    if (poAttribute == nullptr)
    {
        poAttribute = oResolved.poContainer->AddAttribute(
            std::make_unique<Attribute>(oSetting, std::make_unique<ListOfValues>()));
        // Creating the attribute is a change in itself, so a first write with no values still gets
        // reported.
        fChanged = true;
    }
    AttributeValue* poStored = poAttribute->GetAttributeValuePtr();
    if (poStored == nullptr || poStored->GetAttributeValueType() != AVTE_LISTOFVALUES)
        return nullptr;
    auto& oList = static_cast<ListOfValues&>(*poStored);
    // A list whose element kind is AVTE_UNSPECIFIED takes any kind; otherwise the kinds must match
    // exactly. The test comes before the flag is touched, so a refused list keeps its specified
    // state.
    if (oList.GetElementKind() != AVTE_UNSPECIFIED && oList.GetElementKind() != eElementKind)
        return nullptr;
    // A null pfSpecified leaves the flag as it stands.
    if (pfSpecified != nullptr && oList.IsSpecified() != *pfSpecified)
    {
        oList.SetIsSpecified(*pfSpecified);
        // The flag is stored either way, but flipping it counts as a change only when no list
        // value above the leaf is unspecified. A change already noted is kept.
        fChanged = fChanged || !oResolved.fPathUnspecified;
    }
    return &oList;
}

// Shared path for writing whole lists of plain values: check the input, create the parents, get
// the list, merge or replace, then report. It returns true only when something changed, so false
// covers both refused input and a merge that added nothing.
bool Settings::ReplaceListOfValues(const SettingIdWithContext& oId,
                                   std::vector<std::unique_ptr<AttributeValue>> vpoValues,
                                   bool fMerge, const bool* pfSpecified)
{
    const LeafInfo oLeaf = GetLeafInfo(oId);
    // The path must name the list as a whole: the root has no setting, and a path ending in a list
    // item names one element. GetUniqueSyntax tells that the setting is a list, while GetSyntax
    // gives the kind of its elements.
    if (oLeaf.poSetting == nullptr || oLeaf.poItem != nullptr ||
        oLeaf.poSetting->GetUniqueSyntax() != AVTE_LISTOFVALUES)
        return false;
    const AttributeValueEnum eSyntax = oLeaf.poSetting->GetSyntax();
    for (const auto& poValue : vpoValues)
    {
        // Every value is checked before CreateParentLists runs, so one bad entry refuses the whole
        // call with the store untouched.
        if (poValue == nullptr || poValue->GetAttributeValueType() != eSyntax || poValue->IsList())
            return false;
    }

    Resolved oResolved;
    CreateParentLists(oId, oResolved);
    // When the walk had to complete parent list items, the normalised path is the one that names
    // the list really written. Cache entries and reports must use it rather than the caller's
    // path.
    const SettingIdWithContext& oPath =
        oResolved.poNormalised != nullptr ? *oResolved.poNormalised : oId;
    bool fChanged = false;
    ListOfValues* poList =
        ListForReplacement(*oLeaf.poSetting, oResolved, eSyntax, pfSpecified, fChanged);
    if (poList == nullptr)
        return false;
    ListOfValues& oList = *poList;
    if (fMerge)
    {
        std::vector<SharedPtr<AttributeValue>> vpoShared;
        vpoShared.reserve(vpoValues.size());
        // Ownership passes from each unique pointer to a shared one, since MergeValues takes
        // shared values.
        for (auto& poValue : vpoValues)
            vpoShared.emplace_back(poValue.release());
        // MergeValues stands on the left of the or, because a change already noted would otherwise
        // short-circuit the merge away.
        fChanged = oList.MergeValues(vpoShared) || fChanged;
    }
    else if (oList.GetNumberOfAttributes() != 0 || !vpoValues.empty())
    {
        // Replacing empties the list and appends the new values: a change
        // even when the new values equal the old ones.
        const std::uint32_t uOld = oList.GetNumberOfAttributes();
        const auto uNew = static_cast<std::uint32_t>(vpoValues.size());
        if (uOld != 0)
            oList.DeleteAllAttributes();
        // Only the indexes past the new end count as deleted; the lower ones are refilled. Going
        // from 5 values to 2 reports items 2, 3 and 4, together with the old count of 5.
        if (uNew < uOld)
        {
            std::vector<ListOfValuesItemId> voDeleted;
            for (std::uint32_t u = uNew; u < uOld; ++u)
                voDeleted.emplace_back(u);
            ReportDeletedListItems(oPath, voDeleted, uOld);
        }
        for (auto& poValue : vpoValues)
            oList.AddAttributeValue(std::move(poValue));
        fChanged = true;
    }
    if (fChanged)
    {
        // The cached feature set for this path was built from the old contents, so it is dropped
        // before the report, when listeners may read the list again.
        m_oFeatureListCaches.RemoveFeatureIdSet(oPath);
        ReportValueChanged(oPath);
    }
    return fChanged;
}

// Counterpart of ReplaceListOfValues for lists whose options are feature ids. It compares sets
// instead of rewriting blindly, so the same features in another order are no change, and listeners
// learn exactly which features came and went.
bool Settings::ReplaceListOfFeatures(const SettingIdWithContext& oId,
                                     const SharedFeatureIdSet& oFeatures, bool fMerge,
                                     const bool* pfSpecified)
{
    const LeafInfo oLeaf = GetLeafInfo(oId);
    if (oLeaf.poSetting == nullptr || oLeaf.poItem != nullptr ||
        oLeaf.poSetting->GetUniqueSyntax() != AVTE_LISTOFVALUES ||
        oLeaf.poSetting->GetSyntax() != AVTE_OPTION)
        return false;
    Resolved oResolved;
    CreateParentLists(oId, oResolved);
    const SettingIdWithContext& oPath =
        oResolved.poNormalised != nullptr ? *oResolved.poNormalised : oId;
    bool fChanged = false;
    ListOfValues* poList =
        ListForReplacement(*oLeaf.poSetting, oResolved, AVTE_OPTION, pfSpecified, fChanged);
    if (poList == nullptr)
        return false;
    ListOfValues& oList = *poList;

    // The old set has to be taken before the list is emptied further down, as both the merge and
    // the two differences are worked out from it.
    const SharedFeatureIdSet oCached = m_oFeatureListCaches.GetFeatureIdSet(oPath, oList);
    SharedFeatureIdSet oNew(oFeatures.GetSet());
    // With {A, B} stored and {B, C} passed, a merge gives {A, B, C}, adding C and removing
    // nothing. A replacement gives {B, C}, adding C and removing A.
    if (fMerge)
    {
        for (const auto& po : oCached.GetSet())
            oNew.InsertFeatureId(po);
    }
    SharedFeatureIdSet oAdded;
    SharedFeatureIdSet oRemoved;
    for (const auto& po : oNew.GetSet())
        if (!oCached.IsFeatureIdInSet(po))
            oAdded.InsertFeatureId(po);
    for (const auto& po : oCached.GetSet())
        if (!oNew.IsFeatureIdInSet(po))
            oRemoved.InsertFeatureId(po);

    // The list is rewritten only if the sets differ. A new attribute or a flipped flag may have
    // set fChanged already, and then the reports below go out with both difference sets empty.
    if (!oAdded.IsEmpty() || !oRemoved.IsEmpty())
    {
        if (!oList.IsEmpty())
            oList.DeleteAllAttributes();
        std::vector<SharedPtr<AttributeValue>> vpoValues;
        for (const auto& po : oNew.GetSet())
            vpoValues.emplace_back(new OptionValue(*po));
        oList.AddSharedAttributeValues(vpoValues);
        // The cache is refreshed from the rewritten list here, not just dropped, so it matches
        // before any listener is called.
        m_oFeatureListCaches.ReplaceFeatureIdSet(oPath, oList);
        fChanged = true;
    }
    if (!fChanged)
    {
        // Nothing changed now, but a value change staged earlier for this path is still reported
        // once the context is not deferring. The caller is told false all the same.
        if (!m_oContext.IsDeferring() && m_oContext.IsChangeStaged(oPath, s_oValueChanged))
            ReportValueChanged(oPath);
        return false;
    }
    ReportValueChanged(oPath);
    if (IListOfFeaturesNotifier* poNotifier = m_oContext.GetListOfFeaturesNotifier())
        poNotifier->ListOfFeaturesChanged(oPath, oAdded, oRemoved, false);
    return true;
}

// Replaces the whole list and leaves its specified flag alone. An empty vector empties the list,
// and values equal to the stored ones still count as a change.
bool Settings::SetListOfOptionValues(const SettingIdWithContext& oId,
                                     const std::vector<ValueId>& voValues)
{
    std::vector<std::unique_ptr<AttributeValue>> vpoValues;
    vpoValues.reserve(voValues.size());
    for (const ValueId& oValue : voValues)
        vpoValues.push_back(std::make_unique<OptionValue>(oValue));
    return ReplaceListOfValues(oId, std::move(vpoValues), false, nullptr);
}

bool Settings::SetListOfResolutionValues(const SettingIdWithContext& oId,
                                         const std::vector<Resolution>& voValues)
{
    std::vector<std::unique_ptr<AttributeValue>> vpoValues;
    vpoValues.reserve(voValues.size());
    for (const Resolution& o : voValues)
        vpoValues.push_back(std::make_unique<ResolutionValue>(o.GetCrossFeedValue(),
                                                              o.GetFeedValue(), o.GetUnits()));
    return ReplaceListOfValues(oId, std::move(vpoValues), false, nullptr);
}

// Each range becomes one element with its bounds passed on unaltered; the replacement rules are
// those of ReplaceListOfValues.
bool Settings::SetListOfIntegerRangeValues(const SettingIdWithContext& oId,
                                           const std::vector<RangeOfInteger>& voValues)
{
    std::vector<std::unique_ptr<AttributeValue>> vpoValues;
    vpoValues.reserve(voValues.size());
    for (const RangeOfInteger& o : voValues)
        vpoValues.push_back(
            std::make_unique<RangeOfIntegerValue>(o.GetLowerBound(), o.GetUpperBound()));
    return ReplaceListOfValues(oId, std::move(vpoValues), false, nullptr);
}

// Page ranges are unsigned but are stored as signed integer ranges, so both bounds are converted
// on the way in.
bool Settings::SetListOfRangeValues(const SettingIdWithContext& oId,
                                    const std::vector<PageRange>& voValues)
{
    const auto ToStored = [](std::uint32_t u)
    {
        // Clamping comes before the cast, so a large bound cannot turn negative: 3000000000 is
        // stored as 2147483647, while 12 stays 12.
        return static_cast<std::int32_t>(
            std::min<std::uint32_t>(u, std::numeric_limits<std::int32_t>::max()));
    };
    std::vector<std::unique_ptr<AttributeValue>> vpoValues;
    vpoValues.reserve(voValues.size());
    for (const PageRange& o : voValues)
        vpoValues.push_back(
            std::make_unique<RangeOfIntegerValue>(ToStored(o.GetFrom()), ToStored(o.GetTo())));
    return ReplaceListOfValues(oId, std::move(vpoValues), false, nullptr);
}

// Merges into the stored list instead of replacing it, so existing values stay, and the result is
// true only if the merge, or creating the list, changed something.
bool Settings::AddToListOfOptionValues(const SettingIdWithContext& oId,
                                       const std::vector<ValueId>& voValues)
{
    std::vector<std::unique_ptr<AttributeValue>> vpoValues;
    vpoValues.reserve(voValues.size());
    for (const ValueId& oValue : voValues)
        vpoValues.push_back(std::make_unique<OptionValue>(oValue));
    return ReplaceListOfValues(oId, std::move(vpoValues), true, nullptr);
}

// Replaces the features held by the list. Going through a set makes repeated ids collapse, and
// passing the features an existing list already holds changes nothing, unlike
// SetListOfOptionValues.
bool Settings::SetListOfFeatures(const SettingIdWithContext& oId,
                                 const std::vector<FeatureId>& voFeatures)
{
    SharedFeatureIdSet oSet;
    for (const FeatureId& o : voFeatures)
        oSet.InsertFeatureId(o);
    return ReplaceListOfFeatures(oId, oSet, false, nullptr);
}

bool Settings::AddToListOfFeatures(const SettingIdWithContext& oId,
                                   const std::vector<FeatureId>& voFeatures)
{
    SharedFeatureIdSet oSet;
    for (const FeatureId& o : voFeatures)
        oSet.InsertFeatureId(o);
    return ReplaceListOfFeatures(oId, oSet, true, nullptr);
}

// The reference does the removal itself, so this method only passes the news on. It must be given
// the path of the list behind that reference, because both reports name oId as it stands.
bool Settings::RemoveFeatureFromListOfFeatures(const SettingIdWithContext& oId,
                                               const FeatureId& oFeature,
                                               ListOfFeaturesSettingsReference& oReference)
{
    // A feature that the reference could not remove causes no report.
    if (!oReference.RemoveFeatureIdFromList(oFeature))
        return false;
    ReportValueChanged(oId);
    if (IListOfFeaturesNotifier* poNotifier = m_oContext.GetListOfFeaturesNotifier())
    {
        SharedFeatureIdSet oRemoved;
        oRemoved.InsertFeatureId(oFeature);
        poNotifier->ListOfFeaturesChanged(oId, SharedFeatureIdSet(), oRemoved, false);
    }
    return true;
}

// Stores a value, or for a null one clears the target in the way its kind allows: lists are
// emptied, collections are replaced by an empty one, and other features become unspecified.
void Settings::SetOrClearValue(std::unique_ptr<AttributeValue> poValue,
                               const SettingIdWithContext& oId)
{
    if (poValue != nullptr)
    {
        SetValue(oId, std::move(poValue));
        return;
    }
    const LeafInfo oLeaf = GetLeafInfo(oId);
    if (!oLeaf.fValid || oLeaf.poSetting == nullptr)
        return;
    const AttributeValueEnum eUnique = oLeaf.poSetting->GetUniqueSyntax();
    // Only a path to the whole list is emptied here; a path to one of its items goes on to the
    // cases below. Feature lists take their own route so that their notifier hears which features
    // were removed.
    if (eUnique == AVTE_LISTOFVALUES && oLeaf.poItem == nullptr)
    {
        if (IsListOfFeaturesCapabilityId(oId))
            ReplaceListOfFeatures(oId, SharedFeatureIdSet(), false, nullptr);
        else
            ReplaceListOfValues(oId, {}, false, nullptr);
        return;
    }
    // A collection is reached either as a setting of that kind or as one item of a list of
    // collections.
    if (eUnique == AVTE_LISTOFATTRIBUTES ||
        (oLeaf.poItem != nullptr && oLeaf.poSetting->GetSyntax() == AVTE_LISTOFATTRIBUTES))
    {
        Resolved oResolved;
        // Clearing a collection that is absent leaves it absent.
        if (!Resolve(oId, false, oResolved) || oResolved.poAttribute == nullptr)
            return;
        AttributeValue* poStored = oResolved.GetValue();
        // An empty, specified collection is already in the cleared state, so it is neither
        // replaced nor reported.
        if (poStored != nullptr && poStored->GetAttributeValueType() == AVTE_LISTOFATTRIBUTES &&
            static_cast<ListValue&>(*poStored).IsEmpty() && poStored->IsSpecified())
            return;
        oResolved.poAttribute->SetAttributeValue(std::make_unique<ListOfAttributes>());
        const SettingIdWithContext& oPath =
            oResolved.poNormalised != nullptr ? *oResolved.poNormalised : oId;
        // The lists of features that the old collection held went with it.
        m_oFeatureListCaches.RemoveFeatureIdSetsUnder(oPath);
        ReportValueChanged(oPath);
        return;
    }
    // A plain capability has no cleared form here and keeps its value.
    if (oId.GetSettingIdWithContextKind() == AttributeId::ATTRIBUTE_ID_CAPABILITY)
        return;
    // The lookup keeps clearing from touching a feature that has no stored value.
    if (FindValue(oId) != nullptr)
        SetIsSpecified(oId, false);
}

// Makes the target mirror the source, absence included: a missing source clears the target. The
// clone is made before anything is written, so the copy does not depend on the source surviving
// the write.
void Settings::CopyValue(const SettingIdWithContext& oFrom, const SettingIdWithContext& oTo)
{
    const AttributeValue* poValue = FindValue(oFrom);
    SetOrClearValue(poValue != nullptr ? poValue->Clone() : nullptr, oTo);
}

// Copies one collection over another, with the features in voExcluded handed on to SetValueHelper.
// Both paths must name collections, or nothing happens.
void Settings::CopyCollectionValue(const SettingIdWithContext& oFrom,
                                   const SettingIdWithContext& oTo,
                                   const std::vector<FeatureId>& voExcluded)
{
    auto fnNamesCollection = [](const SettingIdWithContext& oPath)
    {
        const LeafInfo oLeaf = GetLeafInfo(oPath);
        // The root has no leaf setting yet is a valid path, so it counts as a collection. A
        // malformed path has no setting either, and fValid tells the two apart.
        if (oLeaf.poSetting == nullptr)
            return oLeaf.fValid;
        // With an item after the leaf, the element kind decides; without one, the setting itself
        // must be a collection. A list of collections named as a whole therefore fails the test.
        if (oLeaf.poItem != nullptr)
            return oLeaf.poSetting->GetSyntax() == AVTE_LISTOFATTRIBUTES;
        return oLeaf.poSetting->GetUniqueSyntax() == AVTE_LISTOFATTRIBUTES;
    };
    if (!fnNamesCollection(oFrom) || !fnNamesCollection(oTo))
        return;
    const AttributeValue* poValue = FindValue(oFrom);
    std::unique_ptr<AttributeValue> poCopy;
    // A missing source is treated as an empty collection, so the target is still written.
    if (poValue == nullptr)
        poCopy = std::make_unique<ListOfAttributes>();
    else if (poValue->GetAttributeValueType() == AVTE_LISTOFATTRIBUTES)
        poCopy = poValue->Clone();
    else
        return;
    SetValueHelper(oTo, std::move(poCopy), nullptr, true, false,
                   voExcluded.empty() ? nullptr : &voExcluded);
}

// Copies only what the source really states. Unlike CopyValue, a missing source leaves the target
// as it was, and so does an unspecified plain value. A collection is passed on even when
// unspecified.
void Settings::CopySettingValue(const SettingIdWithContext& oFrom, const SettingIdWithContext& oTo,
                                const std::vector<FeatureId>& voExcluded)
{
    const AttributeValue* poValue = FindValue(oFrom);
    if (poValue == nullptr)
        return;
    if (poValue->GetAttributeValueType() == AVTE_LISTOFATTRIBUTES)
        SetValueHelper(oTo, poValue->Clone(), nullptr, true, true,
                       voExcluded.empty() ? nullptr : &voExcluded);
    else if (poValue->IsSpecified())
        SetValueFromCopy(oTo, *poValue);
}

// Narrows the target by the source through the channel's attribute filter. The target's own list
// is handed to the intersecter, so it must be resolved first, and an absent target ends the call.
void Settings::IntersectCollectionValue(const SettingIdWithContext& oFrom,
                                        const SettingIdWithContext& oTo)
{
    Resolved oResolved;
    AttributeValue* poTarget = Resolve(oTo, false, oResolved) ? oResolved.GetValue() : nullptr;
    if (poTarget == nullptr)
        return;
    // A target holding no list cannot be intersected member by member, so it is only marked
    // unspecified, and only if it was specified.
    if (!poTarget->IsList())
    {
        if (poTarget->IsSpecified())
            SetIsSpecified(oTo, false);
        return;
    }
    const FeaturePolicies* poPolicies = m_oContext.GetFeaturePolicies();
    const AttributeValue* poSource = FindValue(oFrom);
    // Without policies, or without a source that is a list, the target stays as it is.
    if (poPolicies == nullptr || poSource == nullptr || !poSource->IsList())
        return;
    // The source is cloned: both paths may name the same store's lists.
    std::unique_ptr<AttributeValue> poClone = poSource->Clone();
    std::unique_ptr<AttributeFilter> poFilter =
        CreateChannelAttributeFilter(*poPolicies, poPolicies->GetMode(), FPE_ALL_FEATURES,
                                     m_oContext.GetContextFilter(), IOEFE_INCLUSIVE);
    if (poFilter == nullptr)
        return;
    // The mode has to be set before the filter is moved into the intersecter, after which this
    // pointer is empty.
    poFilter->SetSpecifiedValuesMode(SPECIFIED_AND_UNSPECIFIED_VALUES);
    SettingsIntersecter oIntersecter(std::move(poFilter), *poPolicies, *this, oTo, false,
                                     poTarget->GetListValue());
    oIntersecter.IntersectSettings(poClone->GetListValue());
}

// Splits the path into the list and its trailing item and lets DeleteListItems do the work. A path
// that does not end in an item is ignored.
void Settings::DeleteListItem(const SettingIdWithContext& oItemId)
{
    const LeafInfo oLeaf = GetLeafInfo(oItemId);
    if (oLeaf.poItem == nullptr)
        return;
    std::unique_ptr<SettingIdWithContext> poList = WithoutLeafItem(oItemId);
    DeleteListItems(*poList, {*oLeaf.poItem});
}

// Deletes a batch of items by the indexes they had before the call. Missing lists and lists that
// are not of values are ignored.
void Settings::DeleteListItems(const SettingIdWithContext& oListId,
                               const std::vector<ListOfValuesItemId>& voItems)
{
    Resolved oResolved;
    AttributeValue* poValue = Resolve(oListId, false, oResolved) ? oResolved.GetValue() : nullptr;
    if (poValue == nullptr || poValue->GetAttributeValueType() != AVTE_LISTOFVALUES)
        return;
    auto& oList = static_cast<ListOfValues&>(*poValue);
    const std::uint32_t uOld = oList.GetNumberOfAttributes();
    std::vector<std::uint32_t> vuIndexes;
    // Out-of-range indexes are dropped here and repeats just below, since deleting index 1 twice
    // would also take the item that moved into its place. For a list of 5, the request 4, 1, 1, 9
    // becomes 1, 4.
    for (const ListOfValuesItemId& o : voItems)
        if (o.GetItemIndex() < uOld)
            vuIndexes.push_back(o.GetItemIndex());
    std::sort(vuIndexes.begin(), vuIndexes.end());
    vuIndexes.erase(std::unique(vuIndexes.begin(), vuIndexes.end()), vuIndexes.end());
    if (vuIndexes.empty())
        return;
    // The highest first, so that the indexes still to go keep their places.
    for (auto it = vuIndexes.rbegin(); it != vuIndexes.rend(); ++it)
        oList.DeleteAttributeByIndex(*it);
    // The report lists the old indexes in ascending order along with the count before deletion,
    // which lets listeners work out where the surviving items now stand.
    std::vector<ListOfValuesItemId> voDeleted;
    voDeleted.reserve(vuIndexes.size());
    for (std::uint32_t u : vuIndexes)
        voDeleted.emplace_back(u);
    const SettingIdWithContext& oPath =
        oResolved.poNormalised != nullptr ? *oResolved.poNormalised : oListId;
    m_oFeatureListCaches.RemoveFeatureIdSet(oPath);
    ReportDeletedListItems(oPath, voDeleted, uOld);
    ReportValueChanged(oPath);
}

// Names every index from 0 up to the current count and deletes them in one batch, so there is a
// single value-changed report. An empty or absent list yields no items and hence no report.
void Settings::DeleteAllListItems(const SettingIdWithContext& oListId)
{
    const std::uint32_t uCount = GetNumberOfListItems(oListId);
    std::vector<ListOfValuesItemId> voItems;
    for (std::uint32_t u = 0; u < uCount; ++u)
        voItems.emplace_back(u);
    DeleteListItems(oListId, voItems);
}

// Exchanges two items rather than shifting those between them: moving 0 to 2 in a, b, c, d gives
// c, b, a, d. Equal or out-of-range indexes do nothing.
void Settings::MoveListItem(const SettingIdWithContext& oListId, std::uint32_t uFrom,
                            std::uint32_t uTo)
{
    Resolved oResolved;
    AttributeValue* poValue = Resolve(oListId, false, oResolved) ? oResolved.GetValue() : nullptr;
    if (poValue == nullptr || poValue->GetAttributeValueType() != AVTE_LISTOFVALUES)
        return;
    auto& oList = static_cast<ListOfValues&>(*poValue);
    const std::uint32_t uCount = oList.GetNumberOfAttributes();
    if (uFrom >= uCount || uTo >= uCount || uFrom == uTo)
        return;
    oList.SwapAttributesByIndex(uFrom, uTo);
    const SettingIdWithContext& oPath =
        oResolved.poNormalised != nullptr ? *oResolved.poNormalised : oListId;
    // The order of the list has changed, so a feature set cached from it is dropped before anyone
    // is told.
    m_oFeatureListCaches.RemoveFeatureIdSet(oPath);
    if (ReportGateOpen(oPath))
    {
        // Both directions are reported, because each of the two items now answers to the other's
        // index. The gate holds back only this move report; the value change below is passed on
        // regardless.
        m_oContext.HandleMovedListItems(oPath,
                                        {{ListOfValuesItemId(uFrom), ListOfValuesItemId(uTo)},
                                         {ListOfValuesItemId(uTo), ListOfValuesItemId(uFrom)}});
    }
    ReportValueChanged(oPath);
}
