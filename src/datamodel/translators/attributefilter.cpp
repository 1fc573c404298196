// The base of the channel filters and the channel table that makes them.
#include "datamodel/translators/attributefilter.h"

#include "datamodel/attributes/featureid.h"
#include "datamodel/attributes/featureidwithcontext.h"
#include "datamodel/attributes/featurepolicies.h"
#include "datamodel/attributes/settingidwithcontext.h"
#include "datamodel/translators/attributefilters.h"

#include <new>

using namespace DataModelIds;

AttributeFilter::AttributeFilter(const FeaturePolicies& oPolicies,
                                 IncludeOrExcludeContextsEnum eContexts,
                                 IncludeOrExcludeFeaturesEnum eFeatures,
                                 std::int32_t iSpecifiedMode)
    : m_poPolicies(&oPolicies),
      m_eContexts(eContexts),
      m_eFeatures(eFeatures),
      m_iSpecifiedValuesMode(iSpecifiedMode)
{
}

bool AttributeFilter::ShouldExportUnspecifiedAttribute(const Settings&, const Attribute&) const
{
    return false;
}

bool AttributeFilter::FiltersFeaturesNamedInLists() const
{
    return false;
}

bool AttributeFilter::DoesNamedFeatureParticipateInExport(const SettingIdWithContext&,
                                                          const SettingIdWithContext&,
                                                          const FeatureId&) const
{
    return true;
}

bool AttributeFilter::DoesNamedFeatureParticipateInImport(const SettingIdWithContext&,
                                                          const SettingIdWithContext&,
                                                          const FeatureId&) const
{
    return true;
}

bool AttributeFilter::IsManagedContextParentSetting(const SettingIdWithContext& oPath) const
{
    return IsFeaturePath(oPath) &&
           FeatureId(oPath.GetSetting().GetFeatureEnum()).GetParentTypeEnum() ==
               E_MANAGED_CONTEXT_PARENT &&
           PassesContextFilter(oPath);
}

bool AttributeFilter::IsParticipatingContextParentSetting(const SettingIdWithContext& oPath) const
{
    return IsManagedContextParentSetting(oPath) && m_poPolicies->IsContextParent(oPath);
}

bool AttributeFilter::IsListedFeature(const SettingIdWithContext&) const
{
    return false;
}

void AttributeFilter::Dump() const {}

bool AttributeFilter::PassesContextFilter(const SettingIdWithContext& oPath) const
{
    if (m_eContexts == IOECONTEXT_INCLUSIVE)
        return true;
    return FeatureId(oPath.GetSetting().GetFeatureEnum()).GetParentTypeEnum() !=
           E_CPSS_XXX_CONTEXT_PARENT;
}

bool AttributeFilter::IsIncluded(const SettingIdWithContext& oPath, bool fImporting) const
{
    return fImporting ? DoesSettingParticipateInImport(oPath, false)
                      : DoesSettingParticipateInExport(oPath, false);
}

std::unique_ptr<SettingIdWithContext> AttributeFilter::ParentOf(const SettingIdWithContext& oPath)
{
    if (oPath.IsFeatJob())
        return nullptr;
    bool fHasSetting = false;
    for (const SharedAttributeIdPtr& po : oPath.GetPath())
        fHasSetting =
            fHasSetting || po->GetAttributeIdEnum() != AttributeId::ATTRIBUTE_ID_LIST_ITEM;
    if (!fHasSetting)
        return nullptr;
    std::unique_ptr<SettingIdWithContext> poParent = oPath.GetSettingParent();
    // The store's parent of a top-level setting is null; here it is the job root.
    if (poParent == nullptr)
        poParent = std::make_unique<FeatureIdWithContext>();
    return poParent;
}

bool AttributeFilter::IsFeaturePath(const SettingIdWithContext& oPath)
{
    return oPath.GetSettingIdWithContextKind() == AttributeId::ATTRIBUTE_ID_FEATURE;
}

bool AttributeFilter::ApplyFeaturesFilter(const SettingIdWithContext& oPath, bool fIsList,
                                          bool fParticipates, TestFunction pfnSelf) const
{
    if (m_eFeatures == IOEFE_INCLUSIVE)
        return fParticipates;
    if (!fParticipates)
        return true;
    const std::unique_ptr<SettingIdWithContext> poParent = ParentOf(oPath);
    if (poParent == nullptr)
        return false;
    return (this->*pfnSelf)(*poParent, fIsList);
}

namespace
{

std::unique_ptr<AttributeFilter> Make(const FeaturePolicies& oPolicies,
                                      DataModelModeEnum eModelMode,
                                      FeaturesParticipatingInFormatEnum eChannel,
                                      IncludeOrExcludeContextsEnum eContexts,
                                      IncludeOrExcludeFeaturesEnum eFeatures)
{
    const auto c = eContexts;
    const auto f = eFeatures;
    std::unique_ptr<AttributeFilter> po;
    std::int32_t iMode = SPECIFIED_VALUES_AND_PARENTS;
    bool fPassAll = false;
    switch (eChannel)
    {
        case FPE_ALL_FEATURES:
            po = std::make_unique<AllFeaturesAttributeFilter>(oPolicies, c, IOEFE_INCLUSIVE, 3);
            iMode = SPECIFIED_AND_UNSPECIFIED_VALUES;
            fPassAll = c != IOECONTEXT_EXCLUSIVE;
            break;
        case FPE_ALL_SAVED_SETTINGS_FEATURES:
            po = std::make_unique<SavedSettingsAttributeFilter>(oPolicies, c, f,
                                                                DM_MODE_DOC_AND_DEVICE);
            break;
        case FPE_SAVED_SETTINGS_DOCUMENT_FEATURES:
            po = std::make_unique<SavedSettingsAttributeFilter>(oPolicies, c, f, DM_MODE_DOCUMENT);
            break;
        case FPE_SAVED_SETTINGS_DEVICE_FEATURES:
            po = std::make_unique<SavedSettingsAttributeFilter>(oPolicies, c, f, DM_MODE_DEVICE);
            break;
        case FPE_SAVED_SETTINGS_FEATURES:
            po = std::make_unique<SavedSettingsAttributeFilter>(oPolicies, c, f, eModelMode);
            break;
        case FPE_ALL_DEFAULT_SETTINGS_FEATURES:
        case FPE_DEFAULT_SETTINGS_DOCUMENT_FEATURES:
        case FPE_DEFAULT_SETTINGS_DEVICE_FEATURES:
        case FPE_DEFAULT_SETTINGS_FEATURES:
        {
            const DataModelModeEnum eMode =
                eChannel == FPE_ALL_DEFAULT_SETTINGS_FEATURES        ? DM_MODE_DOC_AND_DEVICE
                : eChannel == FPE_DEFAULT_SETTINGS_DOCUMENT_FEATURES ? DM_MODE_DOCUMENT
                : eChannel == FPE_DEFAULT_SETTINGS_DEVICE_FEATURES   ? DM_MODE_DEVICE
                                                                     : eModelMode;
            po = std::make_unique<DefaultSettingsAttributeFilter>(oPolicies, c, f, eMode);
            iMode = SPECIFIED_AND_UNSPECIFIED_VALUES;
            break;
        }
        case FPE_ALL_DRIVER_DEFAULTS_FEATURES:
        case FPE_DRIVER_DEFAULTS_DOCUMENT_FEATURES:
        case FPE_DRIVER_DEFAULTS_DEVICE_FEATURES:
        case FPE_DRIVER_DEFAULTS_FEATURES:
        {
            const DataModelModeEnum eMode =
                eChannel == FPE_ALL_DRIVER_DEFAULTS_FEATURES        ? DM_MODE_DOC_AND_DEVICE
                : eChannel == FPE_DRIVER_DEFAULTS_DOCUMENT_FEATURES ? DM_MODE_DOCUMENT
                : eChannel == FPE_DRIVER_DEFAULTS_DEVICE_FEATURES   ? DM_MODE_DEVICE
                                                                    : eModelMode;
            po = std::make_unique<DriverDefaultsAttributeFilter>(oPolicies, c, f, eMode);
            break;
        }
        case FPE_DEVCAP_FEATURES:
            po = std::make_unique<DeviceCapabilitiesAttributeFilter>(oPolicies, c, f, 2);
            break;
        case FPE_DEVDEFAULTS_FEATURES:
            po = std::make_unique<DeviceDefaultsAttributeFilter>(oPolicies, c, f, 2);
            break;
        case FPE_DEVMODE_FEATURES:
            po = std::make_unique<DevModeAttributeFilter>(oPolicies, c, f);
            break;
        case FPE_VPIF_FILE_FEATURES:
        case FPE_VPIF_PRINT_FEATURES:
            po = std::make_unique<VpifAttributeFilter>(oPolicies, c, f, eChannel);
            iMode = SPECIFIED_VALUES_ONLY;
            break;
        case FPE_CBR_FEATURES:
            po = std::make_unique<CbrAttributeFilter>(oPolicies, c, f, 1);
            iMode = SPECIFIED_VALUES_ONLY;
            break;
        case FPE_GET_JOBS_FEATURES:
            po = std::make_unique<GetJobsAttributeFilter>(oPolicies, c, f);
            iMode = SPECIFIED_VALUES_ONLY;
            break;
        case FPE_CUSTOM_FEATURES:
            po = std::make_unique<CustomAttributeFilter>(oPolicies, c, f);
            iMode = SPECIFIED_VALUES_ONLY;
            break;
        case FPE_DEVICE_FEATURES:
            po = std::make_unique<DeviceSettingsAttributeFilter>(oPolicies, c, f, 2);
            break;
        case FPE_USER_STOCK_LIST_FEATURES:
            po =
                std::make_unique<StockListAttributeFilter>(oPolicies, c, f, E_STOCK_LIST_USER_ONLY);
            break;
        case FPE_PRINTER_STOCK_LIST_FEATURES:
            po = std::make_unique<StockListAttributeFilter>(oPolicies, c, f,
                                                            E_STOCK_LIST_PRINTER_ONLY);
            break;
        case FPE_SETTINGS_VALIDATION_FEATURES:
            po = std::make_unique<SettingsValidationAttributeFilter>(oPolicies, c, f, 3);
            iMode = SPECIFIED_AND_UNSPECIFIED_VALUES;
            break;
        case FPE_USED_BACKGROUND_FORM_FEATURES:
            po = std::make_unique<UsedBackgroundFormAttributeFilter>(oPolicies, c, f);
            iMode = SPECIFIED_VALUES_ONLY;
            break;
        case FPE_FAX_PRINT_FEATURES:
            po = std::make_unique<FaxPrintAttributeFilter>(oPolicies, c, f);
            iMode = SPECIFIED_VALUES_ONLY;
            break;
        case FPE_DRIVER_VERSION_FEATURES:
            po = std::make_unique<DriverVersionAttributeFilter>(oPolicies, c, f, 2);
            break;
        default:
            // 222 and every code outside the table: everything, whatever was asked.
            po = std::make_unique<AllFeaturesAttributeFilter>(oPolicies, IOECONTEXT_INCLUSIVE,
                                                              IOEFE_INCLUSIVE, 3);
            iMode = SPECIFIED_AND_UNSPECIFIED_VALUES;
            fPassAll = true;
            break;
    }
    po->SetSpecifiedValuesMode(iMode);
    po->SetPassAll(fPassAll);
    return po;
}

}  // namespace

std::unique_ptr<AttributeFilter> CreateChannelAttributeFilter(
    const FeaturePolicies& oPolicies, DataModelModeEnum eModelMode,
    FeaturesParticipatingInFormatEnum eChannel, IncludeOrExcludeContextsEnum eContexts,
    IncludeOrExcludeFeaturesEnum eFeatures)
{
    try
    {
        return Make(oPolicies, eModelMode, eChannel, eContexts, eFeatures);
    }
    catch (const std::bad_alloc&)
    {
        // Creation answers an empty pointer when the memory cannot be had.
        return nullptr;
    }
}
