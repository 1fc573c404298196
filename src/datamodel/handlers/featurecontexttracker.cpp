/*
 * Tracks the contexts in which features can occur, and expands contexts inside lists into one
 * concrete path per list item. m_mapContexts maps a key, with its item indexes zeroed, to its
 * concrete paths; m_mapFeatureContexts remembers for each feature asked about the keys that
 * support it. Changes of supported features add keys and refresh the remembered sets, while
 * changes of a list in the current settings grow or shrink the concrete paths. The queries read
 * both maps, so their answers depend on the notifications processed so far.
 */
#include "datamodel/handlers/featurecontexttracker.h"

#include "datamodel/attributes/featureid.h"
#include "datamodel/attributes/listofvaluesitemid.h"
#include "datamodel/capabilities/icapabilitiesintegrator.h"
#include "datamodel/datamodeldll/sourcedataintegratorinterfaces.h"
#include "datamodel/notifications/featurechangeid.h"
#include "datamodel/notifications/featurechangenotification.h"
#include "datamodel/notifications/featurechanges.h"
#include "datamodel/notifications/notificationbundle.h"
#include "datamodel/notifications/observerpriority.h"
#include "datamodel/settings/datamodelobserverinterfaces.h"
#include "datamodel/settings/featureservices.h"
#include "datamodel/settings/settings.h"

namespace
{

// Makes paths that differ only in their item indexes equal, so that items 0, 1 and 2 of a list
// share one map key.
FeatureIdWithContext Zeroed(const SettingIdWithContext& oPath)
{
    FeatureIdWithContext oCopy(oPath);
    FeatureIdWithContext oZeroed;
    oCopy.GetCopyWithZeroedListOfValueItemIds(oZeroed);
    return oZeroed;
}

// Null for the job and for a path whose last setting is not a feature; the climb in
// SupportedFeaturesChanged ends on either.
const FeatureId* LeafFeature(const SettingIdWithContext& oPath)
{
    if (oPath.IsFeatJob())
        return nullptr;
    return dynamic_cast<const FeatureId*>(&oPath.GetSetting());
}

}  // namespace

FeatureContextTracker::FeatureContextTracker() = default;

void FeatureContextTracker::RegisterForIntegrateSourceDataChanges(
    DataModelObserverInterfaces& oInterfaces)
{
    // Kept beyond this call because observers for lists are registered later, when a list first
    // turns up in the capabilities.
    m_poDataModelObserverInterfaces = &oInterfaces;
    oInterfaces.RegisterObserver(
        *this, DataModelIds::SETTINGS_CAPABILITIES,
        FeatureIdWithContext(FeatureId(DataModelIds::FEAT_ANY)),
        FeatureChangeId(DataModelIds::FEAT_CHANGE_SUPPORTED_FEATURES_CHANGED),
        DataModelIds::OBSERVER_PRIORITY_FEATURES_SUPPORTED_SYNC);
}

void FeatureContextTracker::IntegrateSourceData(SourceDataIntegratorInterfaces& oInterfaces)
{
    m_poCapabilitiesIntegrator = &oInterfaces.GetCapabilitiesIntegrator();
}

void FeatureContextTracker::UpdateCurrentSettings(FeatureServices& oServices)
{
    m_poFeatureServices = &oServices;
}

CVString FeatureContextTracker::GetDumpDisplayString(bool /*bFlag*/) const
{
    return CVString(u"FeatureContextTracker");
}

bool FeatureContextTracker::IsSupportedIn(const FeatureIdWithContext& oContext,
                                          std::int32_t iFeature) const
{
    // Before IntegrateSourceData has run, no context counts as supporting a feature.
    return m_poCapabilitiesIntegrator != nullptr &&
           m_poCapabilitiesIntegrator->IsFeatureSupportedInParent(
               oContext, FeatureId(static_cast<DataModelIds::tagFeatureEnum>(iFeature)), false,
               true);
}

void FeatureContextTracker::GetSupportedContextsForFeature(
    const FeatureId& oFeature, std::vector<FeatureIdWithContext>& voContexts, bool fConcrete)
{
    const std::int32_t iFeature = oFeature.GetFeatureEnum();
    auto it = m_mapFeatureContexts.find(iFeature);
    // The set is worked out on the first question about a feature and kept;
    // SupportedFeaturesChanged updates it from then on.
    if (it == m_mapFeatureContexts.end())
    {
        PathSet oContexts;
        // A context whose path already holds the feature is passed over, so the feature is not
        // offered inside itself.
        for (const auto& [oContext, voConcrete] : m_mapContexts)
            if (!oContext.Contains(oFeature) && IsSupportedIn(oContext, iFeature))
                oContexts.insert(oContext);
        it = m_mapFeatureContexts.emplace(iFeature, std::move(oContexts)).first;
    }
    // Results are appended and voContexts is not cleared. For a list with three items, the caller
    // gets one zeroed path without fConcrete and three indexed paths with it; an empty list gives
    // one and none.
    for (const FeatureIdWithContext& oContext : it->second)
    {
        if (!fConcrete)
        {
            voContexts.push_back(Zeroed(oContext));
            continue;
        }
        const auto itConcrete = m_mapContexts.find(oContext);
        if (itConcrete != m_mapContexts.end())
            voContexts.insert(voContexts.end(), itConcrete->second.begin(),
                              itConcrete->second.end());
    }
}

void FeatureContextTracker::GetAllConcreteContexts(
    std::vector<FeatureIdWithContext>& voContexts) const
{
    for (const auto& [oContext, voConcrete] : m_mapContexts)
        voContexts.insert(voContexts.end(), voConcrete.begin(), voConcrete.end());
}

void FeatureContextTracker::ProcessNotification(const INotification& oNotification,
                                                std::uint32_t /*uiPriority*/)
{
    const FeatureChangesOf oFeatureChanges(oNotification);
    // Only bundles are handled; a change that arrives outside a bundle is ignored.
    if (!oFeatureChanges.IsBundle())
        return;
    for (const FeatureChangeNotification* poChange : oFeatureChanges)
    {
        const auto* poSetting = FeatureIdWithContext::FromPath(poChange->GetSettingIdWithContext());
        if (poSetting == nullptr)
            continue;
        const DataModelIds::SettingsEnum eSettings =
            poChange->GetSettingsInstanceId().GetSettingsEnum();
        const DataModelIds::FeatureChangeEnum eChange =
            poChange->GetFeatureChangeId().GetFeatureChangeEnum();
        // The second branch also asks for the feature services, because ListChanged uses them
        // unchecked.
        if (eSettings == DataModelIds::SETTINGS_CAPABILITIES &&
            eChange == DataModelIds::FEAT_CHANGE_SUPPORTED_FEATURES_CHANGED)
            SupportedFeaturesChanged(*poSetting);
        else if (eSettings == DataModelIds::SETTINGS_CURRENT && m_poFeatureServices != nullptr)
            ListChanged(*poSetting);
    }
}

void FeatureContextTracker::SupportedFeaturesChanged(const FeatureIdWithContext& oSetting)
{
    FeatureIdWithContext oPath(oSetting);
    // Climbs from the notified path to the nearest feature that can be a context parent, or to the
    // job if there is none.
    for (const FeatureId* po = LeafFeature(oPath); po != nullptr && !po->IsContextParentFeature();
         po = LeafFeature(oPath))
        oPath = FeatureIdWithContext(*oPath.GetContext());
    // The capabilities of the collection as notified; the key of a list of
    // collections is the list feature itself.
    const FeatureIdWithContext oCollection = Zeroed(oPath);
    FeatureIdWithContext oKey = oCollection;
    const FeatureId* poLeaf = LeafFeature(oKey);
    const bool fList = poLeaf != nullptr && poLeaf->GetUniqueSyntax() == AVTE_LISTOFVALUES;
    // A path that ends in an item index is cut back to the list feature, so that a list has the
    // same key with or without the index.
    if (fList && dynamic_cast<const ListOfValuesItemId*>(&oKey.GetLeafAttributeId()) != nullptr)
    {
        SharedListOfValuesItemIdPtr poItem;
        oKey = FeatureIdWithContext(*oKey.GetWithoutLeafListOfValuesItemId(poItem));
    }
    // A known key is left alone. This keeps its concrete paths and avoids a second observer for
    // the same list.
    if (m_mapContexts.find(oKey) == m_mapContexts.end())
    {
        if (fList)
        {
            if (m_poDataModelObserverInterfaces != nullptr)
                m_poDataModelObserverInterfaces->RegisterObserver(
                    *this, DataModelIds::SETTINGS_CURRENT, oKey,
                    FeatureChangeId(DataModelIds::FEAT_CHANGE_VALUE_CHANGED),
                    DataModelIds::OBSERVER_PRIORITY_VALUES_SUPPORTED_SYNC);
            // A list starts without concrete paths, which ListChanged adds once items are
            // reported. Any other collection starts with its own key as the single concrete path.
            m_mapContexts.emplace(oKey, std::vector<FeatureIdWithContext>());
        }
        else
            m_mapContexts.emplace(oKey, std::vector<FeatureIdWithContext>{oKey});
    }
    // Only features already asked about have a set to refresh. Support is asked of the collection,
    // but the key is what is stored, since the queries look keys up in m_mapContexts.
    for (auto& [iFeature, oContexts] : m_mapFeatureContexts)
    {
        if (IsSupportedIn(oCollection, iFeature))
            oContexts.insert(oKey);
        else
            oContexts.erase(oKey);
    }
}

void FeatureContextTracker::ListChanged(const FeatureIdWithContext& oSetting)
{
    const FeatureIdWithContext oZeroed = Zeroed(oSetting);
    const auto itFound = m_mapContexts.find(oZeroed);
    if (itFound == m_mapContexts.end())
        return;
    // The walk starts at the list and stops at the first key that does not begin with it, so it
    // relies on the map's order keeping the contexts below a list right behind it.
    const FeatureIdWithContext oPrefix = itFound->first;
    Settings& oCurrent = m_poFeatureServices->GetCurrentSettingsRef();
    for (auto it = itFound; it != m_mapContexts.end() && it->first.StartsWith(oPrefix); ++it)
    {
        const FeatureIdWithContext& oContext = it->first;
        std::vector<FeatureIdWithContext>& voConcrete = it->second;
        // The code below fills in one item index, so contexts within more than one list keep the
        // paths they have.
        if (oContext.GetNumberOfListOfValuesOfListOfAttributes() > 1)
            continue;
        std::unique_ptr<SettingIdWithContext> poHead;
        std::unique_ptr<SettingIdWithContext> poTail;
        SharedListOfValuesItemIdPtr poItem;
        std::uint32_t uCount = 0;
        // Splits the path around its list: the head is the list whose items are counted, the tail
        // is what follows the item.
        if (oContext.SplitAtListOfValuesOfListOfAttributes(0, poHead, poTail, poItem))
            uCount = oCurrent.GetNumberOfListItems(*poHead);
        else
        {
            // The list itself (a list of values whose items are not collections).
            poHead = oContext.Clone();
            uCount = oCurrent.GetNumberOfListItems(oContext);
        }
        // Concrete paths stand in index order without gaps, so the size of the vector is also the
        // next index to add. With four paths and a count of two, items 0 and 1 stay.
        const std::size_t uHave = voConcrete.size();
        if (uHave > uCount)
        {
            voConcrete.resize(uCount);
            continue;
        }
        // A collection below a list already has its zeroed key, which serves as item 0. If the
        // list then reports three items, only 1 and 2 are added.
        for (std::uint32_t u = static_cast<std::uint32_t>(uHave); u < uCount; ++u)
        {
            FeatureIdWithContext oConcrete(*poHead);
            oConcrete.PushListOfValuesItemId(ListOfValuesItemId(u));
            // There is no tail when the context is the list itself; the path then ends with the
            // item index.
            if (poTail != nullptr)
                oConcrete.PushSettingIdWithContext(*poTail);
            voConcrete.push_back(oConcrete);
        }
    }
}
