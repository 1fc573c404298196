/*
 * Mirrors a list-valued settings feature as items and, for an upgrade, merges elements that differ
 * only in location. Both jobs are fixed sequences here, while derived classes supply the root
 * path, the making of items and the hand-over of locations. A matching change notification leads
 * to a full rebuild instead of a patch of single items. For the merge, the settings are first
 * scanned for equal elements, then walked once in list order, and only then shortened. Item
 * indices refer to the settings as they stood when the items were made, so the items are dropped
 * after a deletion.
 */
#include "datamodel/specialpages/specialpageitemlist.h"

#include "datamodel/attributes/listofvaluesitemid.h"
#include "datamodel/notifications/featurechangeid.h"
#include "datamodel/notifications/featurechangenotification.h"
#include "datamodel/notifications/notificationbundle.h"
#include "datamodel/notifications/observerpriority.h"
#include "datamodel/settings/featureservices.h"
#include "datamodel/settings/settings.h"
#include "utilities/debuggingandexceptions/velkorexception.h"

#include <list>
#include <map>

namespace
{

/// The path of element `uIndex` of the list at `oRoot`.
FeatureIdWithContext ElementPath(const FeatureIdWithContext& oRoot, std::uint32_t uIndex)
{
    FeatureIdWithContext oPath(oRoot);
    oPath.PushListOfValuesItemId(ListOfValuesItemId(uIndex));
    return oPath;
}

}  // namespace

SpecialPageItemList::SpecialPageItemList(FeatureServices& oServices, Settings& oSettings)
    : m_poServices(&oServices),
      m_poSettings(&oSettings),
      m_oInstance(oSettings.GetSettingsInstanceId())
{
}

SpecialPageItemList::~SpecialPageItemList() = default;

void SpecialPageItemList::RegisterForChangeNotifications()
{
    // The root path comes from a pure virtual method, so this cannot run in this class's own
    // constructor; a derived constructor or the owner calls it.
    m_poServices->RegisterObserver(*this, m_oInstance, GetRootFeatureIdWithContext(),
                                   FeatureChangeId(DataModelIds::FEAT_CHANGE_VALUE_CHANGED),
                                   DataModelIds::OBSERVER_PRIORITY_PRIVILEGED);
}

void SpecialPageItemList::UnregisterForChangeNotifications()
{
    // Takes the same path, change and priority as the registration; the two calls have to be
    // changed together.
    m_poServices->UnregisterObserver(*this, m_oInstance, GetRootFeatureIdWithContext(),
                                     FeatureChangeId(DataModelIds::FEAT_CHANGE_VALUE_CHANGED),
                                     DataModelIds::OBSERVER_PRIORITY_PRIVILEGED);
}

void SpecialPageItemList::ProcessNotification(const INotification& oNotification, std::uint32_t)
{
    const auto* poBundle = dynamic_cast<const NotificationBundle*>(&oNotification);
    // Only bundles are looked at; a change delivered outside one does not rebuild the list.
    if (poBundle == nullptr)
        return;
    const FeatureIdWithContext oRoot = GetRootFeatureIdWithContext();
    NotificationBundleIterator it = poBundle->GetIterator();
    while (it.MoreNotifications())
    {
        const auto* poChange = dynamic_cast<const FeatureChangeNotification*>(&it.GetNext());
        if (poChange != nullptr &&
            poChange->GetSettingsInstanceId().GetSettingsEnum() == m_oInstance.GetSettingsEnum() &&
            poChange->GetSettingIdWithContext().IsEqual(oRoot))
        {
            // An element still being written may lack its pages: the list
            // keeps what it read so far rather than fail the writer's change
            // and the observers after this one.
            try
            {
                ReinitializeFromSettings();
            }
            catch (const ExceptionFeatureNotFound&)
            {
            }
        }
    }
}

void SpecialPageItemList::ReinitializeFromSettings()
{
    // Clearing first makes an unspecified feature end as an empty list. If making an item throws,
    // the items before it stay and the hook at the end is not reached.
    RemoveAllListItems();
    const FeatureIdWithContext oRoot = GetRootFeatureIdWithContext();
    if (m_poSettings->IsSettingSpecified(oRoot))
    {
        const std::uint32_t uCount = m_poSettings->GetNumberOfListItems(oRoot);
        for (std::uint32_t u = 0; u < uCount; ++u)
            CreateAndAddSpecialPageItemFromSettings(u);
    }
    OnReinitializedFromSettings();
}

void SpecialPageItemList::IdentifyDuplicateItems(std::vector<std::int32_t>& viDuplicates) const
{
    // Cleared before the early return, so old contents of the caller's vector do not survive when
    // there is no list.
    viDuplicates.clear();
    const FeatureIdWithContext oRoot = GetRootFeatureIdWithContext();
    if (!m_poSettings->IsSettingSpecified(oRoot))
        return;
    const std::uint32_t uCount = m_poSettings->GetNumberOfListItems(oRoot);
    viDuplicates.assign(uCount, -1);
    if (uCount < 2)
        return;
    const std::vector<FeatureId> voIgnored = GetFeaturesToIgnoreWhenComparing();
    std::list<std::uint32_t> luPending;
    for (std::uint32_t u = 0; u < uCount; ++u)
        luPending.push_back(u);
    while (!luPending.empty())
    {
        const std::uint32_t uFirst = luPending.front();
        luPending.pop_front();
        const FeatureIdWithContext oFirst = ElementPath(oRoot, uFirst);
        for (auto it = luPending.begin(); it != luPending.end();)
        {
            if (m_poSettings->AreValuesEqualExceptFor(oFirst, ElementPath(oRoot, *it), voIgnored))
            {
                // A match leaves the pending list and is never compared again. With elements A, B,
                // A, B, the pass for 0 marks 2, the pass for 1 marks 3, and the result is -1, -1,
                // 0, 1.
                viDuplicates[*it] = static_cast<std::int32_t>(uFirst);
                it = luPending.erase(it);
            }
            else
                ++it;
        }
    }
}

void SpecialPageItemList::UpgradeListDataInSettings()
{
    RemoveAllListItems();
    const FeatureIdWithContext oRoot = GetRootFeatureIdWithContext();
    if (!m_poSettings->IsSettingSpecified(oRoot) || m_poSettings->GetNumberOfListItems(oRoot) == 0)
        return;
    std::vector<std::int32_t> viDuplicates;
    IdentifyDuplicateItems(viDuplicates);
    // The item that heads each group of equal elements, by the group's first
    // element. An element that makes no item (no pages) heads nothing: the
    // next equal element that makes one heads the group, so that no
    // element's locations are handed to an item of another group.
    std::map<std::int32_t, std::uint32_t> oGroupItem;
    std::vector<ListOfValuesItemId> voDelete;
    for (std::uint32_t u = 0; u < viDuplicates.size(); ++u)
    {
        // The first element of a group carries -1 and stands for itself: -1, -1, 0, 1 gives the
        // groups 0, 1, 0, 1.
        const std::int32_t iGroup =
            viDuplicates[u] < 0 ? static_cast<std::int32_t>(u) : viDuplicates[u];
        const auto itHead = oGroupItem.find(iGroup);
        if (itHead == oGroupItem.end())
        {
            const std::uint32_t uBefore = GetSize();
            CreateAndAddSpecialPageItemFromSettings(u);
            // The size tells whether an item was made; a new one is the last in the list.
            if (GetSize() > uBefore)
                oGroupItem.emplace(iGroup, GetSize() - 1);
            continue;
        }
        try
        {
            AddLocationFeaturesForItemInSettingsToThisSpecialPageItem(u, itHead->second);
        }
        catch (const ExceptionIndexOutOfBounds&)
        {
            // Its locations stayed where they are: the element is kept.
            continue;
        }
        // Only noted here: a deletion inside the loop would renumber the later elements, and the
        // indices in viDuplicates would no longer fit.
        voDelete.emplace_back(u);
    }
    if (!voDelete.empty())
        m_poSettings->DeleteListItems(oRoot, voDelete);
    RemoveAllListItems();
}
