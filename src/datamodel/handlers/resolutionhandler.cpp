/*
 * Mirrors two printer features into each other by observing changes to one and writing the other.
 * The registration methods subscribe rows of one table; ProcessNotification sorts a bundle into
 * flags and path lists, then runs the matching sync steps. Around a sync write, the row that
 * watches the written feature is unregistered and then restored, so the handler does not answer
 * its own write. Two maps, filled together, link resolutions to option values and serve both
 * directions. The source-data interfaces must be handed over before any notification has an
 * effect, and the feature services before current settings are synced.
 */
#include "datamodel/handlers/resolutionhandler.h"

#include "datamodel/attributes/featureid.h"
#include "datamodel/attributes/featureidlist.h"
#include "datamodel/attributes/listoffeaturessettingsreference.h"
#include "datamodel/capabilities/icapabilitiesintegrator.h"
#include "datamodel/datamodeldll/sourcedataintegratorinterfaces.h"
#include "datamodel/featureref/listoffeaturesref.h"
#include "datamodel/featureref/optionfeatureref.h"
#include "datamodel/featureref/resolutionfeatureref.h"
#include "datamodel/notifications/featurechangeid.h"
#include "datamodel/notifications/featurechangenotification.h"
#include "datamodel/notifications/featurechanges.h"
#include "datamodel/notifications/notificationbundle.h"
#include "datamodel/notifications/observerpriority.h"
#include "datamodel/settings/datamodelobserverinterfaces.h"
#include "datamodel/settings/featureservices.h"

#include <algorithm>
#include <string>

namespace
{

using namespace DataModelIds;

constexpr auto FEAT_RESOLUTION_OPTION = FEAT_VDRV_PRINTER_RESOLUTION_OPTION;
constexpr auto kAccept = FeatureRef::UNSUPPORTED_FEATURE_ACCEPT;

// A row is known by its index: the registration loops and the sync methods name rows by literal
// numbers, so inserting or reordering rows means adapting those numbers too.
struct Row
{
    SettingsEnum eSettings;
    int iPath;  ///< 0 vdrv-job, 1 the resolution, 2 the option
    FeatureChangeEnum eChange;
    ObserverPriorityEnum ePriority;
};

/// The handler's registrations; rows 0 to 3 serve only the population.
constexpr Row kaoRows[] = {
    {SETTINGS_CAPABILITIES, 0, FEAT_CHANGE_SUPPORTED_FEATURES_CHANGED,
     OBSERVER_PRIORITY_FEATURES_SUPPORTED_SYNC},
    {SETTINGS_CAPABILITIES, 0, FEAT_CHANGE_REQUIRED_FEATURES_CHANGED,
     OBSERVER_PRIORITY_FEATURES_SUPPORTED_SYNC},
    {SETTINGS_CAPABILITIES, 1, FEAT_CHANGE_VALUE_CHANGED, OBSERVER_PRIORITY_VALUES_SUPPORTED_SYNC},
    {SETTINGS_CAPABILITIES, 2, FEAT_CHANGE_VALUE_CHANGED, OBSERVER_PRIORITY_VALUES_SUPPORTED_SYNC},
    {SETTINGS_DEFAULT, 1, FEAT_CHANGE_VALUE_CHANGED, OBSERVER_PRIORITY_FEATURE_SYNC},
    {SETTINGS_DEFAULT, 2, FEAT_CHANGE_VALUE_CHANGED, OBSERVER_PRIORITY_FEATURE_SYNC},
    {SETTINGS_CURRENT, 1, FEAT_CHANGE_VALUE_CHANGED, OBSERVER_PRIORITY_FEATURE_SYNC},
    {SETTINGS_CURRENT, 2, FEAT_CHANGE_VALUE_CHANGED, OBSERVER_PRIORITY_FEATURE_SYNC},
};

// Linear search by IsEqual; an empty list gives false.
bool Holds(const std::vector<FeatureIdWithContext>& vo, const FeatureIdWithContext& oPath)
{
    return std::any_of(vo.begin(), vo.end(),
                       [&oPath](const FeatureIdWithContext& o) { return o.IsEqual(oPath); });
}

}  // namespace

// Orders by cross-feed, then feed, then units, so 600 x 600 comes before 600 x 1200. The same
// three numbers make up the option keyword, so two resolutions that are equal as map keys also
// share a keyword.
bool ResolutionHandler::ResolutionLess::operator()(const Resolution& a, const Resolution& b) const
{
    if (a.GetCrossFeedValue() != b.GetCrossFeedValue())
        return a.GetCrossFeedValue() < b.GetCrossFeedValue();
    if (a.GetFeedValue() != b.GetFeedValue())
        return a.GetFeedValue() < b.GetFeedValue();
    return a.GetUnits() < b.GetUnits();
}

ResolutionHandler::ResolutionHandler()
    : m_oResolutionPath(FeatureId(FEAT_PRINTER_RESOLUTION)),
      m_oOptionPath(FeatureId(FEAT_RESOLUTION_OPTION)),
      m_oJobPath(FeatureId(FEAT_JOB))
{
}

// Both directions pass the same observer, settings, path, change and priority, so an
// unregistration names exactly what was registered. The row must be below 8, and one of the
// registration methods must have stored the interfaces first.
void ResolutionHandler::Register(std::size_t uRow, bool fRegister)
{
    const Row& o = kaoRows[uRow];
    const FeatureIdWithContext& oPath =
        o.iPath == 0 ? m_oJobPath : (o.iPath == 1 ? m_oResolutionPath : m_oOptionPath);
    if (fRegister)
        m_poDataModelObserverInterfaces->RegisterObserver(*this, o.eSettings, oPath,
                                                          FeatureChangeId(o.eChange), o.ePriority);
    else
        m_poDataModelObserverInterfaces->UnregisterObserver(
            *this, o.eSettings, oPath, FeatureChangeId(o.eChange), o.ePriority);
}

void ResolutionHandler::RegisterForIntegrateSourceDataChanges(
    DataModelObserverInterfaces& oInterfaces)
{
    m_poDataModelObserverInterfaces = &oInterfaces;
    // Rows 0 to 5 cover the capabilities and the default settings; the two rows for the current
    // settings wait for RegisterForCurrentSettingsChanges.
    for (std::size_t u = 0; u < 6; ++u)
        Register(u, true);
    // Tells the default-settings sync that rows 4 and 5 are active and have to be lifted around
    // its writes.
    m_fRegisteredForIntegration = true;
}

void ResolutionHandler::IntegrateSourceData(SourceDataIntegratorInterfaces& oInterfaces)
{
    // The pointer is kept, not owned, and used by later notifications, so the interfaces must
    // outlive them. Until it is set, ProcessNotification returns at once.
    m_poSourceDataIntegratorInterfaces = &oInterfaces;
}

void ResolutionHandler::RegisterForCurrentSettingsChanges(DataModelObserverInterfaces& oInterfaces)
{
    m_poDataModelObserverInterfaces = &oInterfaces;
    Register(6, true);
    Register(7, true);
    // From here on the current-settings sync lifts and restores rows 6 and 7. Without the flag it
    // would register a row that nobody had asked for.
    m_fRegisteredForCurrentSettings = true;
}

void ResolutionHandler::UpdateCurrentSettings(FeatureServices& oServices)
{
    m_poFeatureServices = &oServices;
}

void ResolutionHandler::UnregisterForCurrentSettingsChanges(
    DataModelObserverInterfaces& /*oInterfaces*/)
{
    // Drops the capability rows. Rows 4 to 7 stay registered, so changes of the default and
    // current settings are still followed afterwards.
    for (std::size_t u = 0; u < 4; ++u)
        Register(u, false);
}

// Dereferences the stored pointer unchecked; the sync methods may rely on it because
// ProcessNotification has tested it before calling them.
ICapabilitiesIntegrator& ResolutionHandler::Capabilities()
{
    return m_poSourceDataIntegratorInterfaces->GetCapabilitiesIntegrator();
}

// Works in two passes: first the whole bundle is collected, then the syncs run. Several changes of
// one kind thus cause one sync, and the syncs see which features changed together.
void ResolutionHandler::ProcessNotification(const INotification& oNotification,
                                            std::uint32_t /*uiPriority*/)
{
    const FeatureChangesOf oFeatureChanges(oNotification);
    // Nothing can be kept in step before the import handed over the model.
    if (!oFeatureChanges.IsBundle() || m_poSourceDataIntegratorInterfaces == nullptr)
        return;
    bool fSettingsChanged = false;
    for (const FeatureChangeNotification* poChange : oFeatureChanges)
    {
        const auto* poPath =
            dynamic_cast<const FeatureIdWithContext*>(&poChange->GetSettingIdWithContext());
        // A setting that is not addressed by a feature path cannot be one of the observed
        // features.
        if (poPath == nullptr)
            continue;
        const FeatureChangeEnum eChange = poChange->GetFeatureChangeId().GetFeatureChangeEnum();
        switch (poChange->GetSettingsInstanceId().GetSettingsEnum())
        {
            case SETTINGS_CAPABILITIES:
                // The job path carries two kinds of change, so the kind must be checked as well;
                // for the other two paths the path alone decides.
                if (poPath->IsEqual(m_oJobPath) &&
                    eChange == FEAT_CHANGE_SUPPORTED_FEATURES_CHANGED)
                    m_fSupportedFeaturesChanged = true;
                else if (poPath->IsEqual(m_oJobPath) &&
                         eChange == FEAT_CHANGE_REQUIRED_FEATURES_CHANGED)
                    m_fRequiredFeaturesChanged = true;
                else if (poPath->IsEqual(m_oResolutionPath))
                    m_fResolutionCapabilityChanged = true;
                else if (poPath->IsEqual(m_oOptionPath))
                    m_fOptionCapabilityChanged = true;
                break;
            case SETTINGS_DEFAULT:
                // Paths are stored rather than handled here, because the sync must know whether
                // both features changed before it picks a direction.
                m_voChangedDefaults.push_back(*poPath);
                fSettingsChanged = true;
                break;
            case SETTINGS_CURRENT:
                m_voChangedCurrent.push_back(*poPath);
                fSettingsChanged = true;
                break;
            default:
                break;
        }
    }
    if (m_fSupportedFeaturesChanged)
    {
        SyncSupportedOptionFeature();
        m_fSupportedFeaturesChanged = false;
    }
    if (m_fRequiredFeaturesChanged)
    {
        SyncRequiredOptionFeature();
        m_fRequiredFeaturesChanged = false;
    }
    // Resolutions go before options. This step records an option value for each supported
    // resolution, and the next one can translate back only values that are recorded.
    if (m_fResolutionCapabilityChanged)
    {
        SyncOptionCapabilityFromResolutions();
        m_fResolutionCapabilityChanged = false;
    }
    if (m_fOptionCapabilityChanged)
    {
        SyncResolutionCapabilityFromOptions();
        m_fOptionCapabilityChanged = false;
    }
    if (fSettingsChanged)
        SyncChangedSettings();
}

// Compares the two support states and changes the option feature to match the resolution feature.
// Equal states return early, so a repeated notification writes nothing.
void ResolutionHandler::SyncSupportedOptionFeature()
{
    ICapabilitiesIntegrator& oCaps = Capabilities();
    const bool fResolution = oCaps.IsFeatureSupported(m_oResolutionPath, true, true);
    const bool fOption = oCaps.IsFeatureSupported(m_oOptionPath, true, true);
    if (fResolution == fOption)
        return;
    // Row 0 watches the list of supported features that is about to be changed.
    Register(0, false);
    if (fResolution)
    {
        FeatureIdList oList;
        oList.AddFeature(FEAT_RESOLUTION_OPTION);
        oCaps.AddListOfFeaturesSupportedCapability(FeatureIdWithContext(), oList, true);
    }
    else
        oCaps.RemoveFeatureCapability(m_oOptionPath);
    Register(0, true);
}

// Works in one direction: it adds the option to the required list when the resolution is there and
// the option is not. It does not take the option out again.
void ResolutionHandler::SyncRequiredOptionFeature()
{
    ICapabilitiesIntegrator& oCaps = Capabilities();
    const ListOfFeaturesSettingsReference oRequired =
        oCaps.GetListOfFeaturesRequiredCapability(FeatureIdWithContext());
    if (!oRequired.IsFeatureIdInList(FeatureId(FEAT_PRINTER_RESOLUTION)) ||
        oRequired.IsFeatureIdInList(FeatureId(FEAT_RESOLUTION_OPTION)))
        return;
    Register(1, false);
    FeatureIdList oList;
    oList.AddFeature(FEAT_RESOLUTION_OPTION);
    oCaps.AddListOfFeaturesRequiredCapability(FeatureIdWithContext(), oList, true);
    Register(1, true);
}

// Translates the supported resolutions into option values. With 600 x 600 and 1200 x 1200 in units
// 3, the option gets "600 x 600 x 3" and "1200 x 1200 x 3". New values enter both maps on the way.
void ResolutionHandler::SyncOptionCapabilityFromResolutions()
{
    ICapabilitiesIntegrator& oCaps = Capabilities();
    std::vector<Resolution> voResolutions;
    oCaps.GetResolutions(m_oResolutionPath, voResolutions);
    std::vector<ValueId> voValues;
    voValues.reserve(voResolutions.size());
    for (const Resolution& o : voResolutions)
        voValues.push_back(GetOptionValueForResolution(o));
    Register(3, false);
    if (!voValues.empty())
        oCaps.AddOptionsCapability(m_oOptionPath, voValues, false);
    else
    {
        // With no resolution left, the removal call needs the values to remove, so the current
        // ones are read first; if there are none, nothing is written.
        std::vector<ValueId> voAllowed;
        oCaps.GetOptions(m_oOptionPath, voAllowed);
        if (!voAllowed.empty())
            oCaps.RemoveOptionsCapability(m_oOptionPath, voAllowed);
    }
    Register(3, true);
}

// The reverse translation, through the map from value number to resolution. An option value that
// was not made from a resolution by this handler has no entry and contributes nothing.
void ResolutionHandler::SyncResolutionCapabilityFromOptions()
{
    ICapabilitiesIntegrator& oCaps = Capabilities();
    std::vector<ValueId> voValues;
    oCaps.GetOptions(m_oOptionPath, voValues);
    std::vector<Resolution> voResolutions;
    for (const ValueId& o : voValues)
    {
        const auto it = m_mapOptionToResolution.find(o.GetValueEnum());
        if (it != m_mapOptionToResolution.end())
            voResolutions.push_back(it->second);
    }
    // Row 2 watches the resolution capability written here; left active, the write would lead back
    // to the option capability.
    Register(2, false);
    if (!voResolutions.empty())
        oCaps.AddResolutionsCapability(m_oResolutionPath, voResolutions, false);
    else
    {
        std::vector<Resolution> voSupported;
        oCaps.GetResolutions(m_oResolutionPath, voSupported);
        if (!voSupported.empty())
            oCaps.RemoveResolutionsCapability(m_oResolutionPath, voSupported);
    }
    Register(2, true);
}

void ResolutionHandler::SyncChangedSettings()
{
    if (!m_voChangedDefaults.empty())
    {
        std::unique_ptr<ListOfFeaturesRef> poDefaults =
            m_poSourceDataIntegratorInterfaces->GetDefaultSettings();
        SyncResolutionAndOption(SETTINGS_DEFAULT, *poDefaults, m_voChangedDefaults,
                                m_fRegisteredForIntegration);
    }
    // Current settings that change before the model handed over its feature
    // services are left to the update that follows.
    if (!m_voChangedCurrent.empty() && m_poFeatureServices != nullptr)
    {
        std::unique_ptr<ListOfFeaturesRef> poCurrent = m_poFeatureServices->GetFeatures();
        SyncResolutionAndOption(SETTINGS_CURRENT, *poCurrent, m_voChangedCurrent,
                                m_fRegisteredForCurrentSettings);
    }
    // Also empties the list when the feature services were missing, so those paths are not synced
    // later from here.
    m_voChangedCurrent.clear();
}

// Copies the changed feature's value to the other one, for either settings instance. If both
// changed, the resolution wins, because the option is looked at only in the else branch. The list
// is emptied at the end in every case.
void ResolutionHandler::SyncResolutionAndOption(SettingsEnum eSettings,
                                                ListOfFeaturesRef& oFeatures,
                                                std::vector<FeatureIdWithContext>& voChanged,
                                                bool fRegistered)
{
    const bool fDefaults = eSettings == SETTINGS_DEFAULT;
    // The resolution row comes directly before its option row: 4 and 5 for the defaults, 6 and 7
    // for the current settings.
    const std::size_t uResolutionRow = fDefaults ? 4 : 6;
    const std::size_t uOptionRow = uResolutionRow + 1;
    ResolutionFeatureRef oResolution = oFeatures.GetResolutionFeature(m_oResolutionPath);
    OptionFeatureRef oOption = oFeatures.GetOptionFeature(m_oOptionPath);
    if (Holds(voChanged, m_oResolutionPath))
    {
        Resolution oValue;
        const bool fRead = fDefaults ? oResolution.GetDefaultValue(oValue, kAccept)
                                     : oResolution.GetValue(oValue, kAccept);
        // The row of the feature being written is lifted, not that of the feature that changed.
        if (fRegistered)
            Register(uOptionRow, false);
        // A resolution without a readable value makes the option unspecified instead of leaving an
        // outdated value.
        if (fRead)
            oOption.SetValue(GetOptionValueForResolution(oValue), true, false);
        else
            oOption.SetIsSpecified(false, false);
        if (fRegistered)
            Register(uOptionRow, true);
    }
    else if (Holds(voChanged, m_oOptionPath))
    {
        ValueId oValue;
        const bool fRead = fDefaults ? oOption.GetDefaultValue(oValue, kAccept)
                                     : oOption.GetValue(oValue, kAccept);
        if (fRegistered)
            Register(uResolutionRow, false);
        if (fRead)
        {
            const auto it = m_mapOptionToResolution.find(oValue.GetValueEnum());
            // For a value without a recorded resolution, the resolution keeps what it had.
            if (it != m_mapOptionToResolution.end())
                oResolution.SetValue(it->second);
        }
        else if (oResolution.IsSpecified())
            oResolution.SetIsSpecified(false, false);
        if (fRegistered)
            Register(uResolutionRow, true);
    }
    voChanged.clear();
}

// Looks in the map first and creates a value only on a miss. Both maps are then filled together,
// so whatever is handed out here can also be translated back.
ValueId ResolutionHandler::GetOptionValueForResolution(const Resolution& oResolution)
{
    const auto it = m_mapResolutionToOption.find(oResolution);
    if (it != m_mapResolutionToOption.end())
        return it->second;
    const ValueId oValue = CreateOptionValueForResolution(oResolution);
    m_mapResolutionToOption.emplace(oResolution, oValue);
    m_mapOptionToResolution.emplace(oValue.GetValueEnum(), oResolution);
    return oValue;
}

// The keyword includes the units, the display text does not: 720 by 360 in units 3 gives "720 x
// 360 x 3", shown as "720 x 360".
ValueId ResolutionHandler::CreateOptionValueForResolution(const Resolution& oResolution)
{
    const std::string sCross = std::to_string(oResolution.GetCrossFeedValue());
    const std::string sFeed = std::to_string(oResolution.GetFeedValue());
    const CVString sKeyword =
        CVString::FromUtf8(sCross + " x " + sFeed + " x " + std::to_string(oResolution.GetUnits()));
    const FeatureId oFeature(FEAT_RESOLUTION_OPTION);
    // A value already known under this keyword is reused; otherwise the integrator supplies one
    // with the display text.
    if (ValueId::DoesValueIdExist(oFeature, sKeyword))
        return ValueId(oFeature, sKeyword);
    return Capabilities().GetValueIdForStringValue(oFeature, sKeyword,
                                                   CVString::FromUtf8(sCross + " x " + sFeed));
}
