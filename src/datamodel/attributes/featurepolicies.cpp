#include "datamodel/attributes/featurepolicies.h"

#include "datamodel/attributes/featureid.h"
#include "datamodel/attributes/featureidwithcontext.h"

#include <string_view>

namespace
{

using namespace DataModelIds;

/// The feature a setting path is about: its leaf setting's feature.
FeatureId FeatureOf(const SettingIdWithContext& oSetting)
{
    return FeatureId(oSetting.GetSetting().GetFeatureEnum());
}

/// The feature that encloses the leaf setting in the path (the job-level
/// feature for a top-level setting).
FeatureId ContextFeatureOf(const SettingIdWithContext& oSetting)
{
    const std::unique_ptr<SettingIdWithContext> poParent = oSetting.GetSettingParent();
    if (poParent == nullptr)
        return FeatureId(FEAT_JOB);
    return FeatureId(poParent->GetSetting().GetFeatureEnum());
}

bool IsOneOf(std::int32_t iCode, std::initializer_list<std::int32_t> aiCodes)
{
    for (const std::int32_t i : aiCodes)
    {
        if (i == iCode)
            return true;
    }
    return false;
}

// The driver-version attribute features, with the kinds of driver data (bits
// 2 to 6) whose attributes they are; kind 1 takes every one of them.
struct DriverVersionFeature
{
    std::u16string_view sName;
    unsigned uKinds;
};
constexpr unsigned K(int i)
{
    return 1u << i;
}
constexpr unsigned s_uEveryKind = K(2) | K(3) | K(4) | K(5) | K(6);
constexpr DriverVersionFeature s_aDriverVersionFeatures[] = {
    {u"creator-name-attributes", s_uEveryKind},
    {u"creator-version-attributes", s_uEveryKind},
    {u"vdrv-driver-pdl", K(2) | K(6)},
    {u"vdrv-inbox", K(2) | K(6)},
    {u"vdrv-driver-renderer", K(2) | K(6)},
    {u"vdrv-printer-controller-family", K(2) | K(6)},
    {u"vdrv-printer-company-name", K(2) | K(6)},
    {u"vdrv-printer-product-uid", K(2) | K(6)},
    {u"vdrv-printer-model-id", K(2) | K(6)},
    {u"vdrv-printer-model-version", K(2) | K(6)},
    {u"vdrv-driver-unique-filename-chars", K(2) | K(6)},
    {u"vdrv-device-printrateppm", K(2) | K(6)},
    {u"vdrv-driver-version-high", K(2) | K(6)},
    {u"vdrv-driver-version-low", K(2) | K(6)},
    {u"creator-name-pdl", K(2) | K(3) | K(6)},
    {u"creator-version-pdl", K(2) | K(3) | K(6)},
    {u"host-address-col", K(2) | K(3) | K(6)},
    {u"host-address-col-context", K(2) | K(3) | K(6)},
    {u"host-address-type", K(2) | K(3) | K(6)},
    {u"host-address", K(2) | K(3) | K(6)},
    {u"printer-name", K(2) | K(4) | K(5)},
    {u"printer-uri", K(2) | K(4) | K(5)},
    {u"printer-make-and-model", K(2) | K(4) | K(5)},
    {u"job-originating-user-name", K(2) | K(4) | K(5)},
    {u"job-originating-user-domain", K(2) | K(4) | K(5)},
    {u"context", K(4)},
    {u"user-name", K(4)},
    {u"applications", K(4)},
    {u"applications-all-but", K(4)},
    {u"user-domain", K(4)},
    {u"requesting-user-name", K(4) | K(5)},
    {u"status-code", K(4) | K(5)},
    {u"operation-id", K(4) | K(5)},
    {u"time-zone-offset", K(4) | K(5)},
    {u"vsdf-mime-type", K(4) | K(5)},
    {u"date-time-at-creation", K(4) | K(5)},
    {u"document-format", K(5)},
    {u"save-context", K(5)},
    {u"job-password", K(5)},
    {u"job-password-encryption", K(5)},
    {u"save-location-mailbox-number", K(5)},
    {u"limit", K(5)},
    {u"my-jobs", K(5)},
    {u"requested-attributes", K(5)},
    {u"vdrv-unsupported-requested-attributes", K(5)},
    {u"which-jobs", K(5)},
};

}  // namespace

bool FeaturePolicies::IsExportVpifCapable(const SettingIdWithContext& oSetting) const
{
    return IsOneOf(FeatureOf(oSetting).GetVpifParticipationEnum(), {43, 45, 47, 48});
}

bool FeaturePolicies::IsImportVpifCapable(const SettingIdWithContext& oSetting) const
{
    return IsOneOf(FeatureOf(oSetting).GetVpifParticipationEnum(), {44, 46, 47, 48});
}

bool FeaturePolicies::IsPrintedVpifCapable_ThisDoesNotConsiderCapabilities(
    const SettingIdWithContext& oSetting) const
{
    return IsOneOf(FeatureOf(oSetting).GetVpifParticipationEnum(), {42, 45, 46, 48});
}

bool FeaturePolicies::IsOnlyInMode(const SettingIdWithContext& oSetting,
                                   DataModelModeEnum eMode) const
{
    const DataModelModeEnum eOwn = FeatureOf(oSetting).GetMode();
    if (eOwn == eMode)
        return true;
    if (eOwn != DM_MODE_DOC_AND_DEVICE)
        return false;
    const FeatureId oContext = ContextFeatureOf(oSetting);
    return oContext.GetFeatureEnum() != FEAT_JOB && oContext.GetMode() == eMode;
}

bool FeaturePolicies::IsDeviceOnly(const SettingIdWithContext& oSetting) const
{
    return IsOnlyInMode(oSetting, DM_MODE_DEVICE);
}

bool FeaturePolicies::IsDocumentOnly(const SettingIdWithContext& oSetting) const
{
    return IsOnlyInMode(oSetting, DM_MODE_DOCUMENT);
}

bool FeaturePolicies::IsImmutable(const SettingIdWithContext& oSetting) const
{
    const FeatureId oFeature = FeatureOf(oSetting);
    if (oFeature.GetStatusFlagEnum() == E_IS_STATUS)
        return false;
    switch (oFeature.GetImmutablePolicyEnum())
    {
        case E_IMMUTABLE_NEVER:
            return false;
        case E_IMMUTABLE_ALWAYS:
            return true;
        case E_IMMUTABLE_MAYBE:
            return (IsDeviceOnly(oSetting) && m_eMode == DM_MODE_DOCUMENT) ||
                   (IsDocumentOnly(oSetting) && m_eMode == DM_MODE_DEVICE);
    }
    return false;
}

bool FeaturePolicies::AreConstraintsInvolvingFeatureAllowed(
    const SettingIdWithContext& oSetting) const
{
    return !(IsDocumentOnly(oSetting) && m_eMode == DM_MODE_DEVICE);
}

bool FeaturePolicies::IsStateOnlyFeature(const SettingIdWithContext& oSetting) const
{
    return FeatureOf(oSetting).GetStateOnlyFlagEnum() == E_IS_STATE_ONLY;
}

bool FeaturePolicies::IsSavedInDeviceCapabilties(const FeatureId& oFeature) const
{
    const FeatureId oOwn(oFeature.GetFeatureEnum());
    return oOwn.GetCapabilitySourceEnum() == E_CAPSOURCE_DEVICE &&
           oOwn.GetStatusFlagEnum() != E_IS_STATUS;
}

bool FeaturePolicies::IsSavedInDeviceCapabilties(const SettingIdWithContext& oSetting) const
{
    return IsSavedInDeviceCapabilties(FeatureOf(oSetting));
}

bool FeaturePolicies::IsLoadedFromDeviceCapabilties(const FeatureId& oFeature) const
{
    return IsSavedInDeviceCapabilties(oFeature);
}

bool FeaturePolicies::IsLoadedFromDeviceCapabilties(const SettingIdWithContext& oSetting) const
{
    return IsSavedInDeviceCapabilties(FeatureOf(oSetting));
}

bool FeaturePolicies::IsSavedInDeviceDefaults(const SettingIdWithContext& oSetting) const
{
    return FeatureOf(oSetting).GetCapabilitySourceEnum() == E_CAPSOURCE_DEVICE;
}

bool FeaturePolicies::IsLoadedFromDeviceDefaults(const SettingIdWithContext& oSetting) const
{
    return IsSavedInDeviceDefaults(oSetting);
}

bool FeaturePolicies::IsSavedInDevMode(const SettingIdWithContext& oSetting) const
{
    return IsOneOf(FeatureOf(oSetting).GetDevmodeParticipationEnum(), {61, 63});
}

bool FeaturePolicies::IsLoadedFromDevMode(const SettingIdWithContext& oSetting) const
{
    return IsOneOf(FeatureOf(oSetting).GetDevmodeParticipationEnum(), {61, 64});
}

bool FeaturePolicies::IsSavedInSavedSettings(const SettingIdWithContext& oSetting,
                                             DataModelModeEnum eMode) const
{
    const FeatureId oFeature = FeatureOf(oSetting);
    const bool fDriverVersion = IsDriverVersionAttributeFeature(oFeature, 6);
    if (!IsOneOf(oFeature.GetSavedSettingsParticipationEnum(), {81, 83}))
        return fDriverVersion;
    const DataModelModeEnum eOwn = oFeature.GetMode();
    return eMode == DM_MODE_DOC_AND_DEVICE || fDriverVersion || eOwn == DM_MODE_DOC_AND_DEVICE ||
           eOwn == eMode;
}

bool FeaturePolicies::IsLoadedFromSavedSettings(const SettingIdWithContext& oSetting,
                                                DataModelModeEnum eMode) const
{
    const FeatureId oFeature = FeatureOf(oSetting);
    const DataModelModeEnum eOwn = oFeature.GetMode();
    return IsOneOf(oFeature.GetSavedSettingsParticipationEnum(), {81, 84}) &&
           (eMode == DM_MODE_DOC_AND_DEVICE || eOwn == DM_MODE_DOC_AND_DEVICE || eOwn == eMode);
}

bool FeaturePolicies::IsSavedInDefaultSettings(const SettingIdWithContext& oSetting,
                                               DataModelModeEnum eMode) const
{
    const FeatureId oFeature = FeatureOf(oSetting);
    const bool fDriverVersion = IsDriverVersionAttributeFeature(oFeature, 6);
    if (!IsOneOf(oFeature.GetDefaultSettingsParticipationEnum(), {91, 93}))
        return fDriverVersion;
    const DataModelModeEnum eOwn = oFeature.GetMode();
    return eMode == DM_MODE_DOC_AND_DEVICE || fDriverVersion || eOwn == DM_MODE_DOC_AND_DEVICE ||
           eOwn == eMode;
}

bool FeaturePolicies::IsLoadedFromDefaultSettings(const SettingIdWithContext& oSetting,
                                                  DataModelModeEnum eMode) const
{
    const FeatureId oFeature = FeatureOf(oSetting);
    const DataModelModeEnum eOwn = oFeature.GetMode();
    return IsOneOf(oFeature.GetDefaultSettingsParticipationEnum(), {91, 94}) &&
           (eMode == DM_MODE_DOC_AND_DEVICE || eOwn == DM_MODE_DOC_AND_DEVICE || eOwn == eMode);
}

bool FeaturePolicies::IsSavedInDeviceSettings(const SettingIdWithContext& oSetting) const
{
    const FeatureId oFeature = FeatureOf(oSetting);
    if (oFeature.GetFeatureEnum() >= 2000)
        return false;
    const DataModelModeEnum eOwn = oFeature.GetMode();
    return eOwn == DM_MODE_DEVICE ||
           (eOwn == DM_MODE_DOC_AND_DEVICE &&
            ContextFeatureOf(oSetting).GetMode() == DM_MODE_DEVICE) ||
           IsDriverVersionAttributeFeature(oFeature, 6);
}

bool FeaturePolicies::IsLoadedFromDeviceSettings(const SettingIdWithContext& oSetting) const
{
    const FeatureId oFeature = FeatureOf(oSetting);
    if (oFeature.GetFeatureEnum() >= 2000)
        return false;
    const DataModelModeEnum eOwn = oFeature.GetMode();
    return eOwn == DM_MODE_DEVICE ||
           (eOwn != DM_MODE_DOCUMENT && ContextFeatureOf(oSetting).GetMode() == DM_MODE_DEVICE);
}

bool FeaturePolicies::IsAffectedByDriverDefaults(const SettingIdWithContext& oSetting,
                                                 DataModelModeEnum eMode) const
{
    const FeatureId oFeature = FeatureOf(oSetting);
    const DataModelModeEnum eOwn = oFeature.GetMode();
    return oFeature.GetDriverDefaultsParticipationEnum() == E_DRIVER_DEFAULTS_FULL_PARTICIPATION &&
           (eMode == DM_MODE_DOC_AND_DEVICE || (eOwn != DM_MODE_DOC_AND_DEVICE && eOwn == eMode));
}

bool FeaturePolicies::IsParticipatingInStockList(const SettingIdWithContext& oSetting,
                                                 StockListParticipateEnum eKind) const
{
    if (oSetting.IsEqual(FeatureIdWithContext::GetConstantFeatureIdWithContext(FEAT_JOB)))
        return true;
    const StockListParticipateEnum ePolicy = FeatureOf(oSetting).GetStockListParticipateEnum();
    if (ePolicy == E_STOCK_LIST_NO_PARTICIPATION)
        return false;
    if (ePolicy == E_STOCK_LIST_ANY || ePolicy == eKind)
        return true;
    if (eKind == E_STOCK_LIST_PRINTER_ONLY && ePolicy == E_STOCK_LIST_ANY_IF_PARENT_OR_PRINTER)
        return true;
    if (ePolicy != E_STOCK_LIST_ANY_IF_PARENT && ePolicy != E_STOCK_LIST_ANY_IF_PARENT_OR_PRINTER)
        return false;
    // A feature that takes part only through its parents: the first enclosing
    // feature that takes part decides. Each step shortens the path, so the
    // walk ends.
    std::unique_ptr<SettingIdWithContext> poParent = oSetting.GetSettingParent();
    while (poParent != nullptr &&
           poParent->GetSettingIdWithContextKind() == AttributeId::ATTRIBUTE_ID_FEATURE)
    {
        const StockListParticipateEnum eParent = FeatureOf(*poParent).GetStockListParticipateEnum();
        if (eParent == E_STOCK_LIST_ANY || eParent == eKind ||
            (eParent == E_STOCK_LIST_ANY_IF_PARENT_OR_PRINTER &&
             eKind == E_STOCK_LIST_PRINTER_ONLY))
            return true;
        poParent = poParent->GetSettingParent();
    }
    return false;
}

bool FeaturePolicies::IsTransactable(const SettingIdWithContext& oSetting) const
{
    if (oSetting.GetSettingIdWithContextKind() != AttributeId::ATTRIBUTE_ID_FEATURE)
        return false;
    const FeatureId oFeature = FeatureOf(oSetting);
    if (oFeature.GetFeatureEnum() == FEAT_JOB)
        return true;
    if (oFeature.GetStatusFlagEnum() == E_IS_STATUS ||
        oFeature.GetStateOnlyFlagEnum() == E_IS_STATE_ONLY)
        return false;
    return oFeature.GetCodeDrivenFlagEnum() != E_IS_CODE_DRIVEN;
}

bool FeaturePolicies::IsStatusFeature(const SettingIdWithContext& oSetting) const
{
    return FeatureOf(oSetting).GetStatusFlagEnum() == E_IS_STATUS;
}

bool FeaturePolicies::IsCpssSetting(const SettingId& oSetting) const
{
    return oSetting.GetCpssDefinedFlagEnum() == E_IS_CPSS_DEFINED;
}

bool FeaturePolicies::IsAllValidationDenied(const SettingIdWithContext& oSetting) const
{
    return FeatureOf(oSetting).GetCapabilitiesValidationPolicyEnum() !=
           E_CAPABILITIES_NOT_VALIDATED;
}

namespace
{

/// Whether a setting of `ePolicy` at `oSetting` has its support checked
/// (`fValues` false) or its values (`fValues` true).
bool IsValidatedUnder(CapabilitiesValidationPolicyEnum ePolicy,
                      const SettingIdWithContext& oSetting, bool fValues)
{
    switch (ePolicy)
    {
        case E_CAPABILITIES_FULLY_VALIDATED:
            return true;
        case E_CAPABILITIES_ALL_BUT_VALUE_VALIDATED:
            return !fValues;
        case E_CAPABILITIES_ONLY_CHILDREN_VALIDATED:
            return fValues;
        case E_CAPABILITIES_FULLY_VALIDATED_IF_IN_EFFECTIVE_COL:
            return oSetting.Contains(FeatureId(FEAT_VDRV_EFFECTIVE_COL));
        default:
            return false;
    }
}

}  // namespace

bool FeaturePolicies::IsSupportForFeatureValidated(const SettingIdWithContext& oSetting) const
{
    return IsValidatedUnder(FeatureOf(oSetting).GetCapabilitiesValidationPolicyEnum(), oSetting,
                            false);
}

bool FeaturePolicies::AreValuesForFeatureValidated(const SettingIdWithContext& oSetting) const
{
    return IsValidatedUnder(FeatureOf(oSetting).GetCapabilitiesValidationPolicyEnum(), oSetting,
                            true);
}

void FeaturePolicies::GetFeatureValidation(const SettingIdWithContext& oSetting, bool& fSupport,
                                           bool& fValues) const
{
    GetFeatureValidation(oSetting, FeatureOf(oSetting), fSupport, fValues);
}

void FeaturePolicies::GetFeatureValidation(const SettingIdWithContext& oSetting,
                                           const FeatureId& oLeaf, bool& fSupport,
                                           bool& fValues) const
{
    const CapabilitiesValidationPolicyEnum ePolicy = oLeaf.GetCapabilitiesValidationPolicyEnum();
    fSupport = IsValidatedUnder(ePolicy, oSetting, false);
    fValues = IsValidatedUnder(ePolicy, oSetting, true);
}

bool FeaturePolicies::IsSavedInCbrs(const SettingIdWithContext& oSetting) const
{
    // Asked for every path an import or export passes: the first element is
    // compared as `StartsWith` and `IsEqual` would compare it with the
    // one-element paths, without building them.
    const std::size_t uElements = oSetting.GetNumberOfElements();
    if (uElements > 0 && FeatureId(FEAT_CONTEXT_BASED_RESTRICTIONS).IsEqual(oSetting.GetElement(0)))
        return true;
    if (uElements == 1 && oSetting.GetElement(0).GetValueForChecksum() ==
                              FeatureId(FEAT_WEB_LINK_USER_RESTRICTIONS).GetValueForChecksum())
        return true;
    return IsSpecialCbrRootFeature(oSetting);
}

bool FeaturePolicies::IsLoadedFromCbrs(const SettingIdWithContext& oSetting) const
{
    return IsSavedInCbrs(oSetting);
}

bool FeaturePolicies::IsSpecialCbrRootFeature(const SettingIdWithContext& oSetting) const
{
    return oSetting.GetSettingIdWithContextKind() == AttributeId::ATTRIBUTE_ID_FEATURE &&
           IsDriverVersionAttributeFeature(oSetting.GetSetting(), 4);
}

bool FeaturePolicies::IsManagedParent(const SettingIdWithContext& oSetting) const
{
    return FeatureOf(oSetting).GetParentTypeEnum() == E_MANAGED_CONTEXT_PARENT;
}

bool FeaturePolicies::IsContextParent(const SettingIdWithContext& oSetting) const
{
    const ParentTypeEnum e = FeatureOf(oSetting).GetParentTypeEnum();
    return e == E_UNMANAGED_CONTEXT_PARENT || e == E_MANAGED_CONTEXT_PARENT;
}

bool FeaturePolicies::IsCodeDriven(const FeatureId& oFeature) const
{
    return FeatureId(oFeature.GetFeatureEnum()).GetCodeDrivenFlagEnum() == E_IS_CODE_DRIVEN;
}

bool FeaturePolicies::IsNonDocumentFeatureInDocumentMode(const SettingIdWithContext& oSetting) const
{
    return !IsDocumentOnly(oSetting) && m_eMode == DM_MODE_DOCUMENT;
}

bool FeaturePolicies::IsDeviceOnlyFeatureInDocumentMode(const SettingIdWithContext& oSetting) const
{
    return IsDeviceOnly(oSetting) && m_eMode == DM_MODE_DOCUMENT;
}

bool FeaturePolicies::IsNonDeviceFeatureInDeviceMode(const SettingIdWithContext& oSetting) const
{
    return !IsDeviceOnly(oSetting) && m_eMode == DM_MODE_DEVICE;
}

bool FeaturePolicies::IsDocumentOnlyFeatureInDeviceMode(const SettingIdWithContext& oSetting) const
{
    return IsDocumentOnly(oSetting) && m_eMode == DM_MODE_DEVICE;
}

RequiredPolicyEnum FeaturePolicies::GetRequiredPolicyEnum(const FeatureId& oFeature) const
{
    return FeatureId(oFeature.GetFeatureEnum()).GetRequiredPolicyEnum();
}

bool FeaturePolicies::IsDriverVersionAttributeFeature(const SettingId& oSetting, int iKind)
{
    if (oSetting.GetAttributeIdEnum() != AttributeId::ATTRIBUTE_ID_FEATURE || iKind < 1 ||
        iKind > 6)
        return false;
    const auto& oFeature = static_cast<const FeatureId&>(oSetting);
    if (!FeatureId::DoesFeatureIdExist(oFeature.GetFeatureEnum()))
        return false;
    const CVString sName = oFeature.GetUniqueName();
    for (const DriverVersionFeature& oMember : s_aDriverVersionFeatures)
    {
        if (oMember.sName == sName.GetView())
            return iKind == 1 || (oMember.uKinds & K(iKind)) != 0;
    }
    return false;
}
