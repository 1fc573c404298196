// Settings: queries and reports.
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
// Queries

bool Settings::AreValuesEqualExceptFor(const SettingIdWithContext& oFirst,
                                       const SettingIdWithContext& oSecond,
                                       const std::vector<FeatureId>& voExcluded) const
{
    // An absent value and an unspecified one count as the same here, so two settings that hold
    // nothing are equal even when one has no element in the tree. The state compared is that of
    // the value itself.
    bool fFirstPathUnspecified = false;
    bool fSecondPathUnspecified = false;
    const AttributeValue* po1 = FindValue(oFirst, fFirstPathUnspecified);
    const AttributeValue* po2 = FindValue(oSecond, fSecondPathUnspecified);
    const bool f1 = po1 != nullptr && po1->IsSpecified();
    const bool f2 = po2 != nullptr && po2->IsSpecified();
    if (!f1 && !f2)
        return true;
    if (f1 != f2)
        return false;
    // Past the two tests above both pointers are non-null, which this dereference relies on. Equal
    // types also make the cast of po2 below valid, since IsList is asked of po1 alone.
    if (po1->GetAttributeValueType() != po2->GetAttributeValueType())
        return false;
    if (po1->IsList())
    {
        // The excluded features matter for lists only; two plain values are compared without
        // looking at voExcluded. Each feature is cloned and the clone released into the ignore
        // list, so the caller's vector stays as it was.
        AttributeIdIgnoreList voIgnore;
        for (const FeatureId& o : voExcluded)
            voIgnore.emplace_back(o.Clone().release());
        return static_cast<const ListValue&>(*po1).IsEqualIgnoringIds(
            static_cast<const ListValue&>(*po2), voIgnore, true);
    }
    return po1->IsEqual(*po2);
}

// Walks the tree depth first and adds the id of each element below oParent, specified or not.
// oParent itself is not added, and oSet is not cleared, so ids from earlier calls stay.
// CollectSpecifiedChildren makes a similar walk but stops at unspecified values.
void Settings::CollectSettingIdsUnder(const SettingIdWithContext& oParent, const ListValue& oList,
                                      SetOfSettingIds& oSet) const
{
    for (std::unique_ptr<ListValueIterator> poIt = oList.GetIterator(); oList.IsValid(*poIt);
         oList.Increment(*poIt))
    {
        const Attribute* poElement = oList.GetAttribute(*poIt);
        if (poElement == nullptr)
            continue;
        // Passing false keeps a context feature under its own id instead of the feature it
        // corresponds to. The child path can be longer than the parent's by two elements, since a
        // media feature may bring the media-col element with it.
        std::unique_ptr<SettingIdWithContext> poChild =
            GetSettingIdWithContextForChild(oParent, poElement->GetAttributeId(), false);
        // An element without a path of its own is dropped together with everything below it,
        // because the recursion needs poChild as the next parent.
        if (poChild == nullptr)
            continue;
        oSet.InsertSetting(*poChild);
        const AttributeValue* poValue = poElement->GetAttributeValuePtr();
        if (poValue != nullptr && poValue->IsList())
            CollectSettingIdsUnder(*poChild, static_cast<const ListValue&>(*poValue), oSet);
    }
}

namespace
{

// Follows vpoPath from oValue and gathers what it ends at, branching into all items wherever it
// meets a list of values. uIndex is the position of the next path element to match. An unspecified
// value ends its branch, so nothing below an unspecified list is gathered.
void WalkAcrossItems(const AttributeValue& oValue, const SettingIdWithContext::Elements& vpoPath,
                     std::size_t uIndex, SetOfSharedAttributeValues& oValues)
{
    if (!oValue.IsSpecified())
        return;
    // The path is used up, so this value is a result. The set receives a clone and does not depend
    // on the settings tree afterwards.
    if (uIndex == vpoPath.size())
    {
        oValues.insert(SharedPtr<AttributeValue>(oValue.Clone().release()));
        return;
    }
    if (!oValue.IsList())
        return;
    const auto& oList = static_cast<const ListValue&>(oValue);
    const AttributeId& oElement = *vpoPath[uIndex];
    // An item element in the path is used up here, but its number is ignored. For the path F, item
    // 0, G, the list of F is reached with uIndex 1, uNext becomes 2, and G is looked up in each
    // item. For the path F, G, uNext stays 1 and gives the same result.
    if (oValue.GetAttributeValueType() == AVTE_LISTOFVALUES)
    {
        // Every item continues with the rest of the path.
        const std::size_t uNext = IsItem(oElement) ? uIndex + 1 : uIndex;
        for (std::uint32_t u = 0; u < oList.GetNumberOfAttributes(); ++u)
        {
            const Attribute* poItem = oList.FindAttributeByIndex(u);
            if (poItem != nullptr && poItem->GetAttributeValuePtr() != nullptr)
                WalkAcrossItems(*poItem->GetAttributeValuePtr(), vpoPath, uNext, oValues);
        }
        return;
    }
    // An item element can match only in a list of values; in a list of attributes the path leads
    // nowhere.
    if (IsItem(oElement))
        return;
    const Attribute* poChild = oList.GetAttribute(oElement);
    if (poChild != nullptr && poChild->GetAttributeValuePtr() != nullptr)
        WalkAcrossItems(*poChild->GetAttributeValuePtr(), vpoPath, uIndex + 1, oValues);
}

}  // namespace

// Gathers the values that oId has in all items of the lists on its path, not just in the item it
// names. The set is cleared first, so an id without a valid leaf gives an empty set rather than
// old contents.
void Settings::GetSetOfValuesAcrossListItems(const SettingIdWithContext& oId,
                                             SetOfSharedAttributeValues& oValues) const
{
    oValues.clear();
    std::unique_ptr<SettingIdWithContext> poPath = oId.Clone();
    const LeafInfo oLeaf = GetLeafInfo(*poPath);
    if (!oLeaf.fValid)
        return;
    // A path that ends at a list setting gets an item element, so that the walk enters the list.
    // Without it the path F would be used up at the list, and the list would be returned as one
    // value. With F, item 0, the list is reached with uIndex 1 and each item with 2, the length of
    // the path, so the items are gathered one by one.
    if (oLeaf.poSetting != nullptr && oLeaf.poItem == nullptr &&
        oLeaf.poSetting->GetUniqueSyntax() == AVTE_LISTOFVALUES)
        poPath->PushListOfValuesItemId(ListOfValuesItemId(0));
    const AttributeValue& oRoot = *m_poRoot->GetAttributeValuePtr();
    WalkAcrossItems(oRoot, poPath->GetPath(), 0, oValues);
}

// Adds the specified features below oId that the policies call status features. The set is not
// cleared, and without policies it is left unchanged.
void Settings::CollectSpecifiedStatusFeatures(const SettingIdWithContext& oId,
                                              SharedFeatureIdSet& oSet) const
{
    const FeaturePolicies* poPolicies = m_oContext.GetFeaturePolicies();
    if (poPolicies == nullptr)
        return;
    std::unique_ptr<SettingIdWithContext> poPath = oId.Clone();
    const LeafInfo oLeaf = GetLeafInfo(*poPath);
    // Unlike in GetSetOfValuesAcrossListItems, the item number counts here: FindValue follows the
    // path as given, so a list setting is examined through this one item and not through all of
    // them.
    if (oLeaf.poSetting != nullptr && oLeaf.poItem == nullptr &&
        oLeaf.poSetting->GetUniqueSyntax() == AVTE_LISTOFVALUES)
        poPath->PushListOfValuesItemId(ListOfValuesItemId(0));
    bool fPathUnspecified = false;
    const AttributeValue* poValue = FindValue(*poPath, fPathUnspecified);
    // The type test must come before the cast to ListValue. A list below an unspecified parent is
    // treated like an unspecified list and adds nothing.
    if (poValue == nullptr || poValue->GetAttributeValueType() != AVTE_LISTOFATTRIBUTES ||
        !poValue->IsSpecified() || fPathUnspecified)
        return;
    const auto& oList = static_cast<const ListValue&>(*poValue);
    for (std::unique_ptr<ListValueIterator> poIt = oList.GetIterator(); oList.IsValid(*poIt);
         oList.Increment(*poIt))
    {
        const Attribute* poElement = oList.GetAttribute(*poIt);
        if (poElement == nullptr || poElement->GetAttributeValuePtr() == nullptr ||
            !poElement->GetAttributeValuePtr()->IsSpecified() ||
            poElement->GetAttributeId().GetAttributeIdEnum() != AttributeId::ATTRIBUTE_ID_FEATURE)
            continue;
        const auto& oFeature = static_cast<const FeatureId&>(poElement->GetAttributeId());
        // The policies are asked about the feature in its context, while the set receives the bare
        // feature. The same feature may therefore be a status feature under one parent and not
        // under another.
        const FeatureIdWithContext oChild(*poPath, oFeature);
        if (poPolicies->IsStatusFeature(oChild))
            oSet.InsertFeatureId(oFeature);
    }
}

// Adds the features that the list's options hold as their values, not the ids of the list's
// elements. Options holding another kind of id are skipped, which also keeps the cast to FeatureId
// valid. Existing entries of oSet stay.
void Settings::AddFeatureIdsOfListToSet(const ListValue& oList, SharedFeatureIdSet& oSet)
{
    for (std::unique_ptr<ListValueIterator> poIt = oList.GetIterator(); oList.IsValid(*poIt);
         oList.Increment(*poIt))
    {
        const Attribute* poElement = oList.GetAttribute(*poIt);
        const AttributeValue* poValue =
            poElement != nullptr ? poElement->GetAttributeValuePtr() : nullptr;
        if (poValue == nullptr || poValue->GetAttributeValueType() != AVTE_OPTION)
            continue;
        const AttributeId& oHeld = static_cast<const OptionValue&>(*poValue).GetValue();
        if (oHeld.GetAttributeIdEnum() == AttributeId::ATTRIBUTE_ID_FEATURE)
            oSet.InsertFeatureId(static_cast<const FeatureId&>(oHeld));
    }
}

// Builds the path of a child from its parent's path and the child's own id. The result is null for
// a capability whose parent is neither a feature nor a capability, and for id kinds without a case
// below, so callers must test it before use.
std::unique_ptr<SettingIdWithContext> Settings::GetSettingIdWithContextForChild(
    const SettingIdWithContext& oParent, const AttributeId& oChild, bool fMapContextFeatures) const
{
    switch (oChild.GetAttributeIdEnum())
    {
        case AttributeId::ATTRIBUTE_ID_FEATURE:
        {
            std::unique_ptr<FeatureId> poMapped;
            const FeatureId* poFeature = &static_cast<const FeatureId&>(oChild);
            // A context feature without a corresponding parent feature keeps its own id. poMapped
            // is declared outside this block because poFeature may point into it until the push
            // below.
            if (fMapContextFeatures && poFeature->IsCpssContextFeature())
            {
                poMapped = poFeature->TryToGetParentFeatureCorrespondingToThisContextFeature();
                if (poMapped != nullptr)
                    poFeature = poMapped.get();
            }
            // Keeps one media-col level in front of media features. A media feature under a parent
            // that does not end in media-col gets two elements, media-col and itself; under one
            // that does, just itself. Media-col under a parent already ending in media-col adds
            // nothing, and the result is the parent's path.
            const bool fEndsInMediaCol = EndsInMediaCol(oParent);
            const bool fPushMediaCol =
                IsMediaFeature(poFeature->GetFeatureEnum()) && !fEndsInMediaCol;
            const bool fPushFeature =
                !(poFeature->GetFeatureEnum() == DataModelIds::FEAT_MEDIA_COL && fEndsInMediaCol);
            // The parent's elements, shared, in a path with room for what the
            // child adds.
            auto poPath = std::make_unique<FeatureIdWithContext>();
            poPath->ReserveElements(oParent.GetNumberOfElements() + (fPushMediaCol ? 1 : 0) +
                                    (fPushFeature ? 1 : 0));
            poPath->PushSettingIdWithContext(oParent);
            if (fPushMediaCol)
                poPath->PushSetting(FeatureId(DataModelIds::FEAT_MEDIA_COL));
            if (fPushFeature)
                poPath->PushSetting(*poFeature);
            return poPath;
        }
        case AttributeId::ATTRIBUTE_ID_CAPABILITY:
        {
            if (oParent.GetSettingIdWithContextKind() != AttributeId::ATTRIBUTE_ID_FEATURE &&
                oParent.GetSettingIdWithContextKind() != AttributeId::ATTRIBUTE_ID_CAPABILITY)
                return nullptr;
            const auto& oCapability = static_cast<const CapabilityId&>(oChild);
            // With the CBRS instance, a capability directly below a feature gets its path from the
            // factory for non-zero item ids. A capability below another capability takes the plain
            // constructor in each instance.
            if (m_oContext.GetSettingsInstance() == DataModelIds::SETTINGS_CBRS &&
                oParent.GetSettingIdWithContextKind() == AttributeId::ATTRIBUTE_ID_FEATURE)
                return std::make_unique<CapabilityIdWithContext>(
                    CapabilityIdWithContext::CreateCapabilityIdWithContextWithNonZeroItemIds(
                        oParent, oCapability));
            return std::make_unique<CapabilityIdWithContext>(oParent, oCapability);
        }
        case AttributeId::ATTRIBUTE_ID_LIST_ITEM:
        {
            std::unique_ptr<SettingIdWithContext> poPath = oParent.CloneWithRoom(1);
            poPath->PushListOfValuesItemId(static_cast<const ListOfValuesItemId&>(oChild));
            return poPath;
        }
        default:
            return nullptr;
    }
}

// Tells whether the child's path is simply the parent's path plus this feature, with no mapping
// and no inserted media-col. It must agree with GetSettingIdWithContextForChild. The job feature,
// media-col and context features are answered with false whatever the parent, and a media feature
// qualifies only when the parent already ends in media-col.
bool Settings::NamesFeatureChildDirectly(const SettingIdWithContext& oParent,
                                         const AttributeId& oChild)
{
    if (oChild.GetAttributeIdEnum() != AttributeId::ATTRIBUTE_ID_FEATURE)
        return false;
    const auto& oFeature = static_cast<const FeatureId&>(oChild);
    const DataModelIds::tagFeatureEnum eFeature = oFeature.GetFeatureEnum();
    if (eFeature == DataModelIds::FEAT_JOB || eFeature == DataModelIds::FEAT_MEDIA_COL ||
        oFeature.IsCpssContextFeature())
        return false;
    return !IsMediaFeature(eFeature) || EndsInMediaCol(oParent);
}

// ----------------------------------------------------------------------------
// Reports

bool Settings::ReportGateOpen(const SettingIdWithContext& oId) const
{
    // Observers are needed in each case. While notification is disabled, the gate opens just for
    // items of a list of attribute lists, and only if the context reports those.
    if (!m_oContext.HasFeatureChangeObservers())
        return false;
    if (!m_oContext.IsNotificationDisabled())
        return true;
    return m_oContext.ReportsCollectionItemsWhileDisabled() &&
           oId.IsListOfValuesOfListOfAttributes();
}

void Settings::ReportValueChanged(const SettingIdWithContext& oId)
{
    if (ReportGateOpen(oId))
        m_oContext.AddChangedSetting(oId, s_oValueChanged);
}

void Settings::ReportValuesChanged(const SetOfSettingIds& oSet)
{
    // Unlike ReportGateOpen, this looks at no single id: when collection items are reported while
    // notification is disabled, the whole set is passed on.
    if (oSet.IsEmpty() || !m_oContext.HasFeatureChangeObservers())
        return;
    if (m_oContext.IsNotificationDisabled() && !m_oContext.ReportsCollectionItemsWhileDisabled())
        return;
    m_oContext.ReportSettingChange(oSet, s_oValueChanged);
}

void Settings::ReportDeletedListItems(const SettingIdWithContext& oListId,
                                      const std::vector<ListOfValuesItemId>& voItems,
                                      std::uint32_t uOldLength)
{
    // The gate is decided by the id of the list, not by the ids of the deleted items.
    if (ReportGateOpen(oListId))
        m_oContext.HandleDeletedListItems(oListId, voItems, uOldLength);
}

// Sorts the specified descendants into two sets. Without a supported-feature manager all of them
// go into oSetA; with one, just the direct children of an unspecified list do. oSetB receives the
// children that are lists themselves, provided the list holding them counts as specified. One id
// can end up in both sets.
void Settings::CollectSpecifiedChildren(const SettingIdWithContext& oParent, const ListValue& oList,
                                        bool fListSpecified, SetOfSettingIds& oSetA,
                                        SetOfSettingIds& oSetB) const
{
    for (std::unique_ptr<ListValueIterator> poIt = oList.GetIterator(); oList.IsValid(*poIt);
         oList.Increment(*poIt))
    {
        const Attribute* poElement = oList.GetAttribute(*poIt);
        const AttributeValue* poValue =
            poElement != nullptr ? poElement->GetAttributeValuePtr() : nullptr;
        // An unspecified child is skipped with its whole subtree, even if values further down are
        // specified.
        if (poValue == nullptr || !poValue->IsSpecified())
            continue;
        std::unique_ptr<SettingIdWithContext> poChild =
            GetSettingIdWithContextForChild(oParent, poElement->GetAttributeId(), false);
        if (poChild == nullptr)
            continue;
        const bool fSupportedFeatures =
            m_oContext.GetSupportedFeatureNotificationManager() != nullptr;
        if (!fSupportedFeatures || !fListSpecified)
            oSetA.InsertSetting(*poChild);
        if (poValue->IsList())
        {
            if (fListSpecified)
                oSetB.InsertSetting(*poChild);
            // The child was found specified above, so the next level is told that its list is
            // specified. With a manager present, nothing below the first level therefore enters
            // oSetA.
            CollectSpecifiedChildren(*poChild, static_cast<const ListValue&>(*poValue), true, oSetA,
                                     oSetB);
        }
    }
}

// Gathers everything first and reports afterwards: oSetA as changed values, oSetB as newly
// specified parents. The parent is reported on its own, joins oSetB, or is left out when it is
// neither newly created nor specified and the first branch below does not apply.
void Settings::ReportNewlySpecifiedParentAndLogicalSpecifiedStateChangesForChildren(
    const SettingIdWithContext& oParent, const ListValue& oList, bool fNewlyCreated,
    bool fReportParent)
{
    // Nothing is gathered for nobody.
    if (!m_oContext.HasFeatureChangeObservers())
        return;
    QD_OPEN_EXECUTION_CONTEXT(ECIE_SETTINGS_REPORT_CHANGES_DUE_TO_NEWLY_SPECIFIED_PARENT);
    SetOfSettingIds oSetA;
    SetOfSettingIds oSetB;
    SupportedFeatureNotificationManager* poSupported =
        m_oContext.GetSupportedFeatureNotificationManager();
    const bool fSupportedFeatures = poSupported != nullptr;
    if (!oList.IsEmpty() || fSupportedFeatures)
        CollectSpecifiedChildren(oParent, oList, oList.IsSpecified(), oSetA, oSetB);
    // The supported features of a newly specified parent that have no setting
    // yet are reported as well, when the channel of all features takes the parent.
    IAttributeFilterCreator* poCreator = m_oContext.GetAttributeFilterCreator();
    if (fSupportedFeatures && oList.IsSpecified() && poCreator != nullptr)
    {
        const std::unique_ptr<AttributeFilter> poFilter = poCreator->CreateAttributeFilter(
            FPE_ALL_FEATURES, m_oContext.GetContextFilter(), IOEFE_INCLUSIVE);
        // The parent is turned away only if the filter's specified-values mode is 0 and the filter
        // does not include it. In any other mode IsIncluded is not asked.
        if (poFilter != nullptr &&
            !(poFilter->GetSpecifiedValuesMode() == 0 && !poFilter->IsIncluded(oParent, false)))
        {
            SetOfSettingIds oSupported;
            bool fParentIsList = false;
            poSupported->ProcessParticipatingParentLists(oParent, oList.IsSpecified(), oList,
                                                         *poFilter, oSupported, fParentIsList);
            oSetA.InsertSettings(oSupported);
        }
    }
    // Declared outside the block so that a deferral started for the parent lasts until the method
    // returns and spans the reports of both sets as well.
    std::unique_ptr<DeferSettingsNotifications> poDefer;
    if (fReportParent && fSupportedFeatures)
    {
        poDefer = std::make_unique<DeferSettingsNotifications>(m_oContext);
        if (ReportGateOpen(oParent))
            m_oContext.AddChangedSetting(oParent, s_oParentSpecified);
    }
    else if (fNewlyCreated || oList.IsSpecified())
    {
        oSetB.InsertSetting(oParent);
    }
    ReportValuesChanged(oSetA);
    // Stricter than ReportValuesChanged: while notification is disabled oSetB is dropped, with no
    // exception for collection items.
    if (!oSetB.IsEmpty() && !m_oContext.IsNotificationDisabled() &&
        m_oContext.HasFeatureChangeObservers())
        m_oContext.ReportSettingChange(oSetB, s_oParentSpecified);
}
