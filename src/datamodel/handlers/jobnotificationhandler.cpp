/*
 * Offers the job-notification preferences and keeps them in step with the user's registry data.
 * IntegrateSourceData has to run first: it stores the capabilities pointer that
 * IsJobNotificationSupported tests, and the later steps skip the preferences while that pointer is
 * null. RegisterForCurrentSettingsChanges then subscribes to the switch and the preferences, and
 * UpdateCurrentSettings loads the stored values and keeps the FeatureServices pointer.
 * ProcessNotification uses that pointer to read changed values and write them back. The same
 * table, s_aoPreferences, drives these steps.
 */
#include "datamodel/handlers/jobnotificationhandler.h"

#include "datamodel/attributes/featureid.h"
#include "datamodel/attributes/featureidlist.h"
#include "datamodel/attributes/featureidwithcontext.h"
#include "datamodel/attributes/featurekeyword.h"
#include "datamodel/attributes/valueid.h"
#include "datamodel/capabilities/icapabilitiesintegrator.h"
#include "datamodel/datamodeldll/sourcedataintegratorinterfaces.h"
#include "datamodel/featureref/listoffeaturesref.h"
#include "datamodel/featureref/optionfeatureref.h"
#include "datamodel/notifications/featurechangeid.h"
#include "datamodel/notifications/featurechangenotification.h"
#include "datamodel/notifications/featurechanges.h"
#include "datamodel/notifications/notificationbundle.h"
#include "datamodel/notifications/observerpriority.h"
#include "datamodel/settings/datamodelobserverinterfaces.h"
#include "datamodel/settings/featureservices.h"
#include "environment/user.h"

namespace
{

using namespace DataModelIds;
constexpr const char16_t* s_pszStore = u"JobTracker";

FeatureId F(FeatureKeyword oKeyword)
{
    return FeatureId(oKeyword.eFeature);
}

FeatureIdWithContext P(FeatureKeyword oKeyword)
{
    FeatureIdWithContext o;
    o.PushSetting(F(oKeyword));
    return o;
}

/// One preference: its feature, its two values and its registry value.
struct Preference
{
    FeatureKeyword oFeature;
    const char16_t* pszEnabled;
    const char16_t* pszDisabled;
    // Null for the online-help entry, which has no stored value, so code that reads or writes the
    // registry loops over s_aoPreferences and leaves s_oOnlineHelp out.
    const char16_t* pszValueName;

    ValueId Value(bool fEnabled) const
    {
        return ValueId(F(oFeature), CVString(fEnabled ? pszEnabled : pszDisabled));
    }
};

// A row added here is offered, defaulted, observed, loaded and saved without further code, because
// the methods below loop over the table.
constexpr Preference s_aoPreferences[] = {
    {u"vdrv-notify-for-completed-jobs", u"notify-for-completed-jobs-enable",
     u"notify-for-completed-jobs-disable", u"NotifyOnCompletedJobs"},
    {u"vdrv-notify-for-other-jobs", u"notify-for-other-jobs-enable",
     u"notify-for-other-jobs-disable", u"NotifyOnOtherJobs"},
    {u"vdrv-notification-alert-tone", u"notification-alert-tone-enable",
     u"notification-alert-tone-disable", u"PlaySound"},
};
constexpr Preference s_oOnlineHelp = {u"vdrv-display-link-to-online-help",
                                      u"display-link-to-online-help-enable",
                                      u"display-link-to-online-help-disable", nullptr};

// The IsFeatJob test comes before GetSetting, so a path that stands for the job itself is turned
// away first. The pointer form of dynamic_cast yields null for a setting that is not a FeatureId,
// which counts as no match rather than an error.
bool LeafIs(const SettingIdWithContext& oPath, FeatureKeyword oKeyword)
{
    if (oPath.IsFeatJob())
        return false;
    const auto* po = dynamic_cast<const FeatureId*>(&oPath.GetSetting());
    return po != nullptr && po->GetFeatureEnum() == F(oKeyword).GetFeatureEnum();
}

}  // namespace

// The answer is worked out on each call and not cached, so it follows the capabilities as they
// stand.
bool JobNotificationHandler::IsJobNotificationSupported() const
{
    return m_poCapabilitiesIntegrator != nullptr &&
           m_poCapabilitiesIntegrator->IsFeatureSupported(P(u"vdrv-job-notification"), true, true);
}

void JobNotificationHandler::IntegrateSourceData(SourceDataIntegratorInterfaces& oInterfaces)
{
    // These are plain pointers to objects the handler does not own, so both objects must outlive
    // its later calls.
    m_poSourceDataIntegratorInterfaces = &oInterfaces;
    m_poCapabilitiesIntegrator = &oInterfaces.GetCapabilitiesIntegrator();
    ICapabilitiesIntegrator& oCaps = *m_poCapabilitiesIntegrator;
    if (IsJobNotificationSupported())
    {
        FeatureIdList oList;
        for (const Preference& o : s_aoPreferences)
            oList.AddFeature(F(o.oFeature));
        oList.AddFeature(F(s_oOnlineHelp.oFeature));
        oCaps.AddListOfFeaturesSupportedCapability(FeatureIdWithContext(), oList, true);
        for (const Preference& o : s_aoPreferences)
            oCaps.AddOptionsCapability(P(o.oFeature), {o.Value(true), o.Value(false)}, true);
        // The list is owned here and has to live through the loop, because the feature references
        // are taken from it.
        const std::unique_ptr<ListOfFeaturesRef> poDefaults = oInterfaces.GetDefaultSettings();
        for (const Preference& o : s_aoPreferences)
            poDefaults->GetOptionFeature(P(o.oFeature)).SetValue(o.Value(true), true, false);
    }
    oCaps.AddOptionsCapability(P(s_oOnlineHelp.oFeature),
                               {s_oOnlineHelp.Value(true), s_oOnlineHelp.Value(false)}, true);
}

void JobNotificationHandler::RegisterForCurrentSettingsChanges(
    DataModelObserverInterfaces& oInterfaces)
{
    if (!IsJobNotificationSupported())
        return;
    // The switch is observed as well, because ProcessNotification learns its state from a change
    // to it.
    oInterfaces.RegisterObserver(*this, SETTINGS_CURRENT, P(u"vdrv-job-notification"),
                                 FeatureChangeId(FEAT_CHANGE_VALUE_CHANGED),
                                 OBSERVER_PRIORITY_FEATURES_SUPPORTED_SYNC);
    for (const Preference& o : s_aoPreferences)
        oInterfaces.RegisterObserver(*this, SETTINGS_CURRENT, P(o.oFeature),
                                     FeatureChangeId(FEAT_CHANGE_VALUE_CHANGED),
                                     OBSERVER_PRIORITY_FEATURES_SUPPORTED_SYNC);
}

void JobNotificationHandler::UpdateCurrentSettings(FeatureServices& oServices)
{
    m_poFeatureServices = &oServices;
    if (IsJobNotificationSupported())
    {
        const User oUser(CVString(u"PrinterDriver"));
        // The stored Boolean picks the value id: false under PlaySound selects
        // notification-alert-tone-disable.
        for (const Preference& o : s_aoPreferences)
            oServices.GetOptionFeature(P(o.oFeature))
                ->SetValue(o.Value(oUser.GetUserDataBooleanFromRegistry(
                               CVString(s_pszStore), CVString(o.pszValueName), true, true)),
                           true, false);
    }
    oServices.GetOptionFeature(P(s_oOnlineHelp.oFeature))
        ->SetValue(s_oOnlineHelp.Value(true), true, false);
}

void JobNotificationHandler::ProcessNotification(const INotification& oNotification,
                                                 std::uint32_t /*uiPriority*/)
{
    const FeatureChangesOf oFeatureChanges(oNotification);
    // A bundle that arrives before UpdateCurrentSettings is dropped, not queued, as there is
    // nothing to read the new values from.
    if (!oFeatureChanges.IsBundle() || m_poFeatureServices == nullptr)
        return;
    for (const FeatureChangeNotification* poChange : oFeatureChanges)
    {
        const SettingIdWithContext& oPath = poChange->GetSettingIdWithContext();
        if (LeafIs(oPath, u"vdrv-job-notification"))
        {
            // The notification tells which feature changed; the value itself is read from the
            // current settings. Anything other than vdrv-notification-on counts as off.
            m_fJobNotificationOn =
                m_poFeatureServices->GetOptionFeature(P(u"vdrv-job-notification"))->GetValue() ==
                ValueId(F(u"vdrv-job-notification"), CVString(u"vdrv-notification-on"));
            continue;
        }
        // The flag starts false and follows the order of the bundle: preference changes listed
        // ahead of the one that turns the switch on are not written, while those after it are.
        if (!m_fJobNotificationOn)
            continue;
        // What gets stored is the result of a comparison with the enabled value, so any other
        // value is saved as false.
        for (const Preference& o : s_aoPreferences)
            if (LeafIs(oPath, o.oFeature))
                User(CVString(u"PrinterDriver"))
                    .StoreUserDataBooleanInRegistry(
                        CVString(s_pszStore), CVString(o.pszValueName), false,
                        m_poFeatureServices->GetOptionFeature(P(o.oFeature))->GetValue() ==
                            o.Value(true),
                        true);
    }
}
