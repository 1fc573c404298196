// FeatureChangeObserverManager: expansion of wildcard registrations and the
// sending helpers.
#include "datamodel/observermanager/featurechangeobservermanager.h"

#include "datamodel/notifications/featurechangenotification.h"
#include "datamodel/notifications/featurechangeobserversubject.h"

using namespace DataModelIds;

namespace
{

/// Applies the operator to the subject for each concrete kind that `oChange`
/// stands for, in increasing kind order.
void ExpandKind(const FeatureChangeObserverSubject& oSubject, const SettingsInstanceId& oInstance,
                const FeatureChangeId& oChange, const SharedObserverRefPtr& poObserver,
                const BaseFeatureChangeRegistrationOperator& oOperator)
{
    const FeatureChangeEnum eChange = oChange.GetFeatureChangeEnum();
    if (eChange != FEAT_CHANGE_ANY && eChange != FEAT_CHANGE_ANY_BUT_PARENT_SPECIFIED_OR_CREATED)
    {
        oOperator.Apply(poObserver,
                        FeatureChangeObserverSubject(oSubject, oInstance, oChange, false));
        return;
    }
    const FeatureChangeEnum eLast = eChange == FEAT_CHANGE_ANY
                                        ? FEAT_CHANGE_PARENT_SPECIFIED_OR_CREATED
                                        : FEAT_CHANGE_USER_DEFINABLE_FEATURES_CHANGED;
    for (std::int32_t i = FEAT_CHANGE_STATE_CHANGED; i <= eLast; ++i)
    {
        if (i == FEAT_CHANGE_ANY_BUT_PARENT_SPECIFIED_OR_CREATED)
            continue;
        oOperator.Apply(poObserver,
                        FeatureChangeObserverSubject(oSubject, oInstance,
                                                     static_cast<FeatureChangeEnum>(i), false));
    }
}

void ApplyExpanded(IObserver& oObserver, const SettingsInstanceId& oInstance,
                   const SharedSettingIdWithContextPtr& poSetting, const FeatureChangeId& oChange,
                   std::uint32_t uiPriority, const BaseFeatureChangeRegistrationOperator& oOperator)
{
    const FeatureChangeObserverSubject oSubject(oInstance, poSetting, oChange);
    const SharedObserverRefPtr poObserver = oObserver.GetObserverRef(uiPriority);
    if (!oSubject.HasWildcards() || oSubject.GetSettingIdWithContext().ContainsWildcards())
    {
        oOperator.Apply(poObserver, oSubject);
        return;
    }
    // The subject's own kind: a capability path may have turned 22003 into
    // the kind of its capability.
    const FeatureChangeId oKind = oSubject.GetFeatureChangeId();
    if (!oInstance.IsWildcard())
    {
        ExpandKind(oSubject, oInstance, oKind, poObserver, oOperator);
        return;
    }
    for (std::int32_t i = SETTINGS_CURRENT; i <= SETTINGS_TEMP; ++i)
        ExpandKind(oSubject, static_cast<SettingsEnum>(i), oKind, poObserver, oOperator);
}

}  // namespace

FeatureChangeObserverManager::FeatureChangeObserverManager(const CVString& sName,
                                                           bool fUseHashLookup)
    : ObserverManagerWithNotificationBundling(sName, fUseHashLookup)
{
}

FeatureChangeObserverManager::~FeatureChangeObserverManager() = default;

void FeatureChangeObserverManager::AddNotification(const Notification& oNotification,
                                                   const IObserverSubject& oSubject)
{
    ObserverManagerWithNotificationBundling::AddNotification(oNotification, oSubject);
}

void FeatureChangeObserverManager::RegisterFeatureChangeObserver(
    IObserver& oObserver, const SettingsInstanceId& oInstance,
    const SharedSettingIdWithContextPtr& poSetting, const FeatureChangeId& oChange,
    std::uint32_t uiPriority)
{
    ApplyExpanded(oObserver, oInstance, poSetting, oChange, uiPriority,
                  FeatureChangeRegisterOperator(*this));
}

void FeatureChangeObserverManager::UnregisterFeatureChangeObserver(
    IObserver& oObserver, const SettingsInstanceId& oInstance,
    const SharedSettingIdWithContextPtr& poSetting, const FeatureChangeId& oChange,
    std::uint32_t uiPriority)
{
    ApplyExpanded(oObserver, oInstance, poSetting, oChange, uiPriority,
                  FeatureChangeUnregisterOperator(*this));
}

bool FeatureChangeObserverManager::CouldAnyRegistrationMatch(const SettingsInstanceId& oInstance,
                                                             const FeatureChangeId& oChange) const
{
    if (m_uOtherSubjects > 0)
        return true;
    // The same tests of instance and kind as a send's comparison with a
    // filed subject; the path is left out, so the answer can only be wider.
    for (const auto& oEntry : m_oFiledKinds)
        if (oInstance.IsEqualWithWildcardsOnlyOnRight(SettingsInstanceId(oEntry.first.first)) &&
            oChange.IsEqualWithWildcardsOnlyOnRight(FeatureChangeId(oEntry.first.second)))
            return true;
    return false;
}

void FeatureChangeObserverManager::OnSubjectFiled(const IObserverSubject& oSubject)
{
    if (oSubject.GetSubjectType() != IObserverSubject::IOSET_FEATURECHANGE)
    {
        ++m_uOtherSubjects;
        return;
    }
    const auto& oChange = static_cast<const FeatureChangeObserverSubject&>(oSubject);
    ++m_oFiledKinds[{oChange.GetSettingsInstanceId().GetSettingsEnum(),
                     oChange.GetFeatureChangeId().GetFeatureChangeEnum()}];
}

void FeatureChangeObserverManager::OnSubjectErased(const IObserverSubject& oSubject)
{
    if (oSubject.GetSubjectType() != IObserverSubject::IOSET_FEATURECHANGE)
    {
        --m_uOtherSubjects;
        return;
    }
    const auto& oChange = static_cast<const FeatureChangeObserverSubject&>(oSubject);
    const auto it = m_oFiledKinds.find({oChange.GetSettingsInstanceId().GetSettingsEnum(),
                                        oChange.GetFeatureChangeId().GetFeatureChangeEnum()});
    if (it != m_oFiledKinds.end() && --it->second == 0)
        m_oFiledKinds.erase(it);
}

void FeatureChangeObserverManager::SendFeatureChangeNotification(
    FeatureChangeObserverManager& oManager, const SettingsInstanceId& oInstance,
    const SharedSettingIdWithContextPtr& poSetting, const FeatureChangeId& oChange)
{
    const FeatureChangeNotification oNotification(oInstance, poSetting, oChange);
    oManager.SendNotification(oNotification, oNotification.GetObserverSubject());
}

void FeatureChangeObserverManager::SendFeatureChangeNotifications(
    FeatureChangeObserverManager& oManager, const SettingsInstanceId& oInstance,
    const std::vector<SharedSettingIdWithContextPtr>& vpoSettings, const FeatureChangeId& oChange)
{
    for (const SharedSettingIdWithContextPtr& poSetting : vpoSettings)
        SendFeatureChangeNotification(oManager, oInstance, poSetting, oChange);
}

void FeatureChangeRegisterOperator::Apply(const SharedObserverRefPtr& poObserver,
                                          const FeatureChangeObserverSubject& oSubject) const
{
    m_poManager->RegisterObserver(poObserver, oSubject);
}

void FeatureChangeUnregisterOperator::Apply(const SharedObserverRefPtr& poObserver,
                                            const FeatureChangeObserverSubject& oSubject) const
{
    m_poManager->UnregisterObserver(poObserver, oSubject);
}
