/*
 * Reads one kind of capability from the settings store into output variables that the caller
 * supplied by pointer, and returns the state the store reported. When a value was found under
 * another id than the one asked for, CopyCapability stores it under the asked id and then reads it
 * back from there, so store and output agree. GetCopyWithoutFirstParent shortens an id by one
 * parent. Feature lists have their own versions of both steps, because their ids end differently
 * and some lists must be narrowed to supported features.
 */
#include "datamodel/settings/capabilitieshelper.h"

#include "datamodel/attributes/capabilityid.h"
#include "datamodel/attributes/capabilityidwithcontext.h"
#include "datamodel/attributes/listoffeaturessettingsreference.h"
#include "datamodel/attributes/sharedfeatureidindexedsets.h"

std::unique_ptr<SettingIdWithContext> CapabilitiesHelper::GetCopyWithoutFirstParent(
    const SettingIdWithContext& oId) const
{
    return oId.GetCopyWithoutFirstParentSettingId();
}

// The asked setting id is unused here; the feature-list override needs it to look up what is
// supported.
void CapabilitiesHelper::CopyCapability(Settings& oSettings, const SettingIdWithContext& oFoundId,
                                        const SettingIdWithContext& oAskedCapabilityId,
                                        const SettingIdWithContext& /*oAskedSettingId*/)
{
    oSettings.CopyValue(oFoundId, oAskedCapabilityId);
    ReadCapability(oSettings, oAskedCapabilityId);
}

SettingStateEnum ListOfValuesCapabilitiesHelper::ReadCapability(
    const Settings& oSettings, const SettingIdWithContext& oCapabilityId)
{
    SettingStateEnum eState = SETTING_ABSENT;
    ListOfValuesSettingsReference oReference =
        oSettings.GetListOfValuesReference(oCapabilityId, eState);
    // An absent capability leaves the caller's output as it was, so the returned state must be
    // checked before the output is used.
    if (eState != SETTING_ABSENT)
        *m_poOutput = oReference;
    return eState;
}

SettingStateEnum ResolutionValuesCapabilitiesHelper::ReadCapability(
    const Settings& oSettings, const SettingIdWithContext& oCapabilityId)
{
    // The getter fills the output directly, so what the output holds for an absent value is up to
    // the store.
    return oSettings.GetListOfResolutionValues(oCapabilityId, *m_pvoOutput);
}

SettingStateEnum RangeValuesCapabilitiesHelper::ReadCapability(
    const Settings& oSettings, const SettingIdWithContext& oCapabilityId)
{
    return oSettings.GetRangeValue(oCapabilityId, *m_piMinimum, *m_piMaximum);
}

SettingStateEnum RangeOfDimensionValuesCapabilitiesHelper::ReadCapability(
    const Settings& oSettings, const SettingIdWithContext& oCapabilityId)
{
    return oSettings.GetRangeOfDimensionValue(oCapabilityId, *m_poMinimum, *m_poMaximum);
}

SettingStateEnum RangeOfIntegerValuesCapabilitiesHelper::ReadCapability(
    const Settings& oSettings, const SettingIdWithContext& oCapabilityId)
{
    return oSettings.GetListOfIntegerRangesValue(oCapabilityId, *m_pvoOutput);
}

SettingStateEnum CharactersCapabilitiesHelper::ReadCapability(
    const Settings& oSettings, const SettingIdWithContext& oCapabilityId)
{
    return oSettings.GetStringValue(oCapabilityId, *m_psOutput);
}

SettingStateEnum IsSupportedCapabilitiesHelper::ReadCapability(
    const Settings& oSettings, const SettingIdWithContext& oCapabilityId)
{
    return oSettings.GetBooleanValue(oCapabilityId, *m_pfOutput);
}

SettingStateEnum ListOfFeaturesCapabilitiesHelper::ReadCapability(
    const Settings& oSettings, const SettingIdWithContext& oCapabilityId)
{
    // The view reads the store's feature-list cache, which it may fill.
    SettingStateEnum eState = SETTING_ABSENT;
    ListOfFeaturesSettingsReference oReference =
        const_cast<Settings&>(oSettings).GetListOfFeaturesReference(oCapabilityId, eState);
    if (eState != SETTING_ABSENT)
        *m_poOutput = oReference;
    return eState;
}

std::unique_ptr<SettingIdWithContext> ListOfFeaturesCapabilitiesHelper::GetCopyWithoutFirstParent(
    const SettingIdWithContext& oId) const
{
    const SettingId& oLeaf = oId.GetSetting();
    // The job has nothing above it; null tells the caller that there is no shorter id.
    if (oLeaf.GetFeatureEnum() == DataModelIds::FEAT_JOB)
        return nullptr;
    std::unique_ptr<SettingIdWithContext> poCopy = oId.GetCopyWithoutFirstParentSettingId();
    // When no elements remain, the result is an id of this helper's kind with an empty feature
    // context, not null, so the list kept there can still be asked for.
    if (poCopy == nullptr || poCopy->GetNumberOfElements() == 0)
        return std::make_unique<CapabilityIdWithContext>(FeatureIdWithContext(), m_eKind);
    return poCopy;
}

void ListOfFeaturesCapabilitiesHelper::CopyCapability(
    Settings& oSettings, const SettingIdWithContext& oFoundId,
    const SettingIdWithContext& oAskedCapabilityId, const SettingIdWithContext& oAskedSettingId)
{
    // The supported list is itself the measure for the other kinds, so it is copied whole; so is
    // any list when there is no helper to ask for support.
    if (m_eKind == DataModelIds::CAPTYPE_SUPPORTED_FEATURES || m_poSupported == nullptr)
    {
        CapabilitiesHelper::CopyCapability(oSettings, oFoundId, oAskedCapabilityId,
                                           oAskedSettingId);
        return;
    }
    // Required and user-definable features count only where they are supported.
    const SharedFeatureIdIndexedSets oSupported =
        m_poSupported->GetSupportedFeatureSets(oAskedSettingId);
    // With nothing supported, neither the store nor the output is changed.
    if (oSupported.AreAllEmpty())
        return;
    SettingStateEnum eState = SETTING_ABSENT;
    const ListOfFeaturesSettingsReference oFound =
        oSettings.GetListOfFeaturesReference(oFoundId, eState);
    // For example, a found list of A, B, C with B, C, D supported keeps B and C.
    const SharedFeatureIdSet oKept =
        oFound.GetAsSharedFeatureIdIndexedSets().GetIntersection(oSupported);
    std::vector<FeatureId> voKept;
    oKept.GetVectorOfFeatures(voKept);
    // Written under the asked id, not the found one, so the found list stays whole for other
    // settings that fall back on it.
    oSettings.SetListOfFeatures(oAskedCapabilityId, voKept);
    ReadCapability(oSettings, oAskedCapabilityId);
}
