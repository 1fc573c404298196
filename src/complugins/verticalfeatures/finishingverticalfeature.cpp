// The stapling capability of the configured printer.
#include "complugins/verticalfeatures/finishingverticalfeature.h"

#include "datamodel/attributes/featureid.h"
#include "datamodel/attributes/featureidwithcontext.h"
#include "datamodel/attributes/featurepath.h"
#include "datamodel/attributes/valueid.h"
#include "datamodel/capabilities/capabilitiesmanager.h"
#include "datamodel/capabilities/icapabilitiesintegrator.h"
#include "datamodel/datamodeldll/sourcedataintegratorinterfaces.h"
#include "datamodel/featureref/optionfeatureref.h"
#include "datamodel/notifications/featurechangeid.h"
#include "datamodel/notifications/featurechangenotification.h"
#include "datamodel/notifications/notificationbundle.h"
#include "datamodel/notifications/observerpriority.h"
#include "datamodel/settings/datamodelobserverinterfaces.h"
#include "datamodel/settings/featureservices.h"
#include "datamodel/settings/idefaultsettings.h"
#include "datamodel/settings/settings.h"

#include <algorithm>
#include <vector>

namespace
{

using namespace DataModelIds;

constexpr int kFeatStaple = FEAT_VDRV_DEVICE_STAPLE;
constexpr int kFeatFinishings = FEAT_FINISHINGS;
constexpr int kFeatOutputUnit = FEAT_INSTALLABLE_OUTPUT_DELIVERY_UNIT_ACTUAL;
constexpr int kFeatInstalledOptions = FEAT_INSTALLABLE_OPTIONS_ACTUAL_COL;
constexpr int kFeatModelFamily = FEAT_VDRV_UNIVERSAL_DRIVER_MODELS;
constexpr std::int32_t kFamilyM = 8840;
constexpr std::int32_t kFamilyD = 8843;

struct ValueRange
{
    std::int32_t iFirst;
    std::int32_t iLast;
};

constexpr ValueRange kStaplingFinishings[] = {
#define QD_STAPLING_FINISHINGS(first, last) {first, last},
#include "complugins/verticalfeatures/staplingvaluerows.def"
};
constexpr ValueRange kStaplingUnits[] = {
#define QD_STAPLING_UNIT(first, last) {first, last},
#include "complugins/verticalfeatures/staplingvaluerows.def"
};

template <std::size_t N>
bool InRanges(const ValueRange (&aoRanges)[N], std::int32_t iValue)
{
    return std::any_of(std::begin(aoRanges), std::end(aoRanges),
                       [iValue](const ValueRange& o)
                       { return iValue >= o.iFirst && iValue <= o.iLast; });
}

using featurepath::Feature;
using featurepath::Path;

FeatureIdWithContext UnitPath()
{
    FeatureIdWithContext oPath(Feature(kFeatInstalledOptions));
    oPath.PushSetting(Feature(kFeatOutputUnit));
    return oPath;
}

ValueId Value(std::int32_t iValue)
{
    return ValueId(static_cast<tagValueEnum>(iValue));
}

/// The current option of a path, 0 when the feature is not supported.
std::int32_t CurrentOption(FeatureServices& oServices, const FeatureIdWithContext& oPath)
{
    if (!oServices.IsFeatureSupported(oPath, true))
        return 0;
    return static_cast<std::int32_t>(oServices.GetOptionFeature(oPath)->GetValue().GetValueEnum());
}

}  // namespace

FinishingVerticalFeature::FinishingVerticalFeature() = default;
FinishingVerticalFeature::~FinishingVerticalFeature() = default;

bool FinishingVerticalFeature::IsStaplingFinishing(std::int32_t iValue)
{
    return InRanges(kStaplingFinishings, iValue);
}

bool FinishingVerticalFeature::IsStaplingUnit(std::int32_t iValue)
{
    return InRanges(kStaplingUnits, iValue);
}

void FinishingVerticalFeature::IntegrateSourceData(SourceDataIntegratorInterfaces& oInterfaces)
{
    m_poIntegrator = &oInterfaces;
    ICapabilitiesIntegrator& oCaps = oInterfaces.GetCapabilitiesIntegrator();
    oCaps.AddListOfFeaturesSupportedCapability(FeatureIdWithContext(), Feature(kFeatStaple), true);
    oCaps.AddOptionsCapability(Path(kFeatStaple),
                               {Value(kStaplingCapable), Value(kNotStaplingCapable)}, false);
    if (oCaps.IsFeatureSupported(Path(kFeatStaple), true, true))
        oInterfaces.GetAdvancedDefaultSettingsInterface()
            .GetSettings(DEFAULT_SETTINGS_STANDARD)
            .SetOptionValue(Path(kFeatStaple), Value(kNotStaplingCapable));
}

void FinishingVerticalFeature::RegisterForCurrentSettingsChanges(
    DataModelObserverInterfaces& oInterfaces)
{
    const SettingsInstanceId oCurrent(SETTINGS_CURRENT);
    const FeatureChangeId oChanged(FEAT_CHANGE_VALUE_CHANGED);
    const std::uint32_t u = OBSERVER_PRIORITY_FEATURE_SYNC;
    oInterfaces.RegisterObserver(*this, oCurrent, UnitPath(), oChanged, u);
    oInterfaces.RegisterObserver(*this, oCurrent, Path(kFeatFinishings), oChanged, u);
    oInterfaces.RegisterObserver(*this, oCurrent, Path(kFeatModelFamily), oChanged, u);
}

void FinishingVerticalFeature::UpdateCurrentSettings(FeatureServices& oServices)
{
    m_poFeatureServices = &oServices;
}

void FinishingVerticalFeature::ProcessNotification(const INotification& oNotification,
                                                   std::uint32_t)
{
    const auto* poBundle = dynamic_cast<const NotificationBundle*>(&oNotification);
    if (poBundle == nullptr)
        return;
    bool fRelevant = false;
    for (NotificationBundleIterator it = poBundle->GetIterator(); it.MoreNotifications();)
    {
        const auto* poChange = dynamic_cast<const FeatureChangeNotification*>(&it.GetNext());
        if (poChange == nullptr ||
            poChange->GetSettingsInstanceId().GetSettingsEnum() != SETTINGS_CURRENT)
            continue;
        const int iFeature =
            static_cast<int>(poChange->GetSettingIdWithContext().GetSetting().GetFeatureEnum());
        if (iFeature == kFeatFinishings || iFeature == kFeatOutputUnit ||
            iFeature == kFeatModelFamily)
            fRelevant = true;
    }
    if (fRelevant)
        UpdateStapleCapability();
}

void FinishingVerticalFeature::UpdateStapleCapability()
{
    if (m_poFeatureServices == nullptr ||
        !m_poFeatureServices->IsFeatureSupported(Path(kFeatStaple), true))
        return;
    std::vector<ValueId> voValues;
    m_poFeatureServices->GetCapabilitiesManagerRef().GetOptions(Path(kFeatStaple), voValues);
    bool fStaples = false;
    if (std::any_of(voValues.begin(), voValues.end(),
                    [](const ValueId& o)
                    { return static_cast<std::int32_t>(o.GetValueEnum()) == kStaplingCapable; }))
    {
        const std::int32_t iUnit = CurrentOption(*m_poFeatureServices, UnitPath());
        const std::int32_t iFamily = CurrentOption(*m_poFeatureServices, Path(kFeatModelFamily));
        fStaples = iFamily != kFamilyM && iFamily != kFamilyD && IsFinishingKindAvailable(iUnit);
    }
    m_poFeatureServices->GetOptionFeature(Path(kFeatStaple))
        ->SetValue(Value(fStaples ? kStaplingCapable : kNotStaplingCapable), true, false);
}

bool FinishingVerticalFeature::IsFinishingKindAvailable(std::int32_t iUnit,
                                                        const CapabilitiesManager* poCaps)
{
    if (iUnit == kUnitInstalled)
    {
        if (poCaps == nullptr)
            return false;
        std::vector<ValueId> voValues;
        poCaps->GetOptions(Path(kFeatFinishings), voValues);
        return std::any_of(
            voValues.begin(), voValues.end(),
            [](const ValueId& o)
            { return IsStaplingFinishing(static_cast<std::int32_t>(o.GetValueEnum())); });
    }
    return IsStaplingUnit(iUnit);
}

bool FinishingVerticalFeature::IsFinishingKindAvailable(std::int32_t iUnit) const
{
    return IsFinishingKindAvailable(iUnit, m_poFeatureServices != nullptr
                                               ? &m_poFeatureServices->GetCapabilitiesManagerRef()
                                               : nullptr);
}
