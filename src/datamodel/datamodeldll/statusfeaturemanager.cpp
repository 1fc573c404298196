/*
 * Binds the manager to the policies, capabilities, defaults and current settings it is given, and
 * answers both observation queries with nothing found, whatever the path.
 */
#include "datamodel/datamodeldll/statusfeaturemanager.h"

// Only the addresses are kept and nothing is owned, so all four objects must outlive this manager.
StatusFeatureManager::StatusFeatureManager(const FeaturePolicies& oPolicies,
                                           CapabilitiesManager& oCapabilities,
                                           DefaultSettings& oDefaults, Settings& oCurrent)
    : m_poPolicies(&oPolicies),
      m_poCapabilities(&oCapabilities),
      m_poDefaults(&oDefaults),
      m_poCurrent(&oCurrent)
{
}

bool StatusFeatureManager::GetObservedRange(const SettingIdWithContext& /*oPath*/, int& /*iMin*/,
                                            int& /*iMax*/) const
{
    // iMin and iMax are left as the caller had them, so they mean nothing after this answer.
    return false;
}

ListOfValuesSettingsReference StatusFeatureManager::GetObservedOptions(
    const SettingIdWithContext& /*oPath*/, bool* pfFound) const
{
    // The flag is optional and is written only when the caller passes one.
    if (pfFound != nullptr)
        *pfFound = false;
    return ListOfValuesSettingsReference();
}
