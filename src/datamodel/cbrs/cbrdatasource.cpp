/*
 * Declares three job features to the data model, gives them their default and current values, and
 * keeps a web link that it copies into the current settings. The interfaces handed in are kept as
 * pointers that double as state: without the integrator the calling application is reported as
 * unknown, and without the feature services the web link is only remembered. Once the services are
 * there, the link is written by `SetWebLink` and again whenever a notification reports a change of
 * the user-restricted feature in the current settings.
 */
#include "datamodel/cbrs/cbrdatasource.h"

#include "datamodel/attributes/featureid.h"
#include "datamodel/attributes/featureidlist.h"
#include "datamodel/attributes/featureidwithcontext.h"
#include "datamodel/capabilities/icapabilitiesintegrator.h"
#include "datamodel/datamodeldll/sourcedataintegratorinterfaces.h"
#include "datamodel/featureref/booleanfeatureref.h"
#include "datamodel/featureref/listoffeaturesref.h"
#include "datamodel/featureref/optionfeatureref.h"
#include "datamodel/featureref/stringfeatureref.h"
#include "datamodel/notifications/featurechangeid.h"
#include "datamodel/notifications/featurechangenotification.h"
#include "datamodel/notifications/notificationbundle.h"
#include "datamodel/notifications/observerpriority.h"
#include "datamodel/settings/datamodelobserverinterfaces.h"
#include "datamodel/settings/featureservices.h"
#include "environment/application.h"

namespace
{

using namespace DataModelIds;

constexpr auto kFeatOperations = FEAT_OPERATIONS;
constexpr auto kFeatUserRestricted = FEAT_VDRV_CBR_USER_RESTRICTED;
constexpr auto kFeatTimeRestricted = FEAT_VDRV_CBR_TIME_RESTRICTED;
constexpr auto kFeatCreatorName = FEAT_CREATOR_NAME_PDL;
constexpr auto kFeatWebLink = FEAT_WEB_LINK_USER_RESTRICTIONS;
constexpr auto kValOperations2 = VAL_OPERATIONS_2;
constexpr auto kValUnknownApplication = VAL_UNKNOWN_APPLICATION;

FeatureIdWithContext Top(tagFeatureEnum e)
{
    return FeatureIdWithContext(FeatureId(e));
}

}  // namespace

void CbrDataSource::IntegrateSourceData(SourceDataIntegratorInterfaces& oInterfaces)
{
    // Also the mark that `GetCallingApplication` tests to tell whether the source data has been
    // integrated.
    m_poIntegrator = &oInterfaces;
    ICapabilitiesIntegrator& oCapabilities = oInterfaces.GetCapabilitiesIntegrator();
    // The empty path is the job ("vdrv-job").
    const FeatureIdWithContext oJob;
    FeatureIdList oSupported;
    oSupported.AddFeature(kFeatOperations);
    oSupported.AddFeature(kFeatUserRestricted);
    oSupported.AddFeature(kFeatTimeRestricted);
    oCapabilities.AddListOfFeaturesSupportedCapability(oJob, oSupported, true);
    // Of the three supported features only the two restriction flags are required as well; the
    // operations option gets its single permitted value instead.
    FeatureIdList oRequired;
    oRequired.AddFeature(kFeatUserRestricted);
    oRequired.AddFeature(kFeatTimeRestricted);
    oCapabilities.AddListOfFeaturesRequiredCapability(oJob, oRequired, true);
    oCapabilities.AddOptionsCapability(Top(kFeatOperations), {ValueId(kValOperations2)}, true);

    // The same values as `UpdateCurrentSettings` writes. Both flags have to be true for the
    // conditions of `CbrContext` to hold, since those test them for equality with true.
    std::unique_ptr<ListOfFeaturesRef> poDefaults = oInterfaces.GetDefaultSettings();
    poDefaults->GetOptionFeature(FeatureId(kFeatOperations)).SetValue(ValueId(kValOperations2));
    poDefaults->GetBooleanFeature(FeatureId(kFeatUserRestricted)).SetValue(true);
    poDefaults->GetBooleanFeature(FeatureId(kFeatTimeRestricted)).SetValue(true);
}

void CbrDataSource::RegisterForCurrentSettingsChanges(DataModelObserverInterfaces& oInterfaces)
{
    m_poObservers = &oInterfaces;
    // Only the user-restricted flag is observed. The web link is not, so writing it does not lead
    // back into `ProcessNotification`.
    oInterfaces.RegisterObserver(
        *this, SettingsInstanceId(SETTINGS_CURRENT), Top(kFeatUserRestricted),
        FeatureChangeId(FEAT_CHANGE_VALUE_CHANGED), OBSERVER_PRIORITY_FEATURE_DEFAULT);
}

void CbrDataSource::UpdateCurrentSettings(FeatureServices& oServices)
{
    // From here on `WriteWebLink` can write. A link set earlier is not written by this method
    // itself; it goes out with the next `SetWebLink` or notified change of the flag.
    m_poServices = &oServices;
    std::unique_ptr<ListOfFeaturesRef> poFeatures = oServices.GetFeatures();
    poFeatures->GetOptionFeature(FeatureId(kFeatOperations)).SetValue(ValueId(kValOperations2));
    poFeatures->GetBooleanFeature(FeatureId(kFeatUserRestricted)).SetValue(true);
    poFeatures->GetBooleanFeature(FeatureId(kFeatTimeRestricted)).SetValue(true);
}

void CbrDataSource::ProcessNotification(const INotification& oNotification, std::uint32_t)
{
    const auto Handle = [this](const INotification& o)
    {
        const auto* po = dynamic_cast<const FeatureChangeNotification*>(&o);
        if (po == nullptr || po->GetSettingsInstanceId().GetSettingsEnum() != SETTINGS_CURRENT)
            return;
        const SettingIdWithContext& oPath = po->GetSettingIdWithContext();
        // A single element means the job's own feature, not one nested below another. The kind is
        // checked before the feature number is read from the setting.
        if (oPath.GetNumberOfElements() == 1 &&
            oPath.GetSettingIdWithContextKind() == AttributeId::ATTRIBUTE_ID_FEATURE &&
            oPath.GetSetting().GetFeatureEnum() == kFeatUserRestricted)
            WriteWebLink();
    };
    if (const auto* poBundle = dynamic_cast<const NotificationBundle*>(&oNotification))
    {
        NotificationBundleIterator it = poBundle->GetIterator();
        // Each matching notification writes the link, so two matches in a bundle write the same
        // kept value twice.
        while (it.MoreNotifications())
            Handle(it.GetNext());
        return;
    }
    Handle(oNotification);
}

ValueId CbrDataSource::GetCallingApplication() const
{
    if (m_poIntegrator == nullptr)
        return ValueId(kValUnknownApplication);
    // The file name becomes a value of the creator-name feature, the one `CbrContext` tests
    // against its application lists, so that it can be looked up in them.
    return ValueId::GetValueIdForStringValue(
        FeatureId(kFeatCreatorName),
        Application::GetCallingApplicationFilenameWithoutExtensionOrSpaces());
}

void CbrDataSource::SetWebLink(const CVString& sLink, bool fSpecified)
{
    // Kept first, because `WriteWebLink` takes the link from the members, also when a notification
    // calls it later.
    m_sWebLink = sLink;
    m_fWebLinkSpecified = fSpecified;
    WriteWebLink();
}

void CbrDataSource::WriteWebLink()
{
    // Leaving before `BeginMassSet` keeps the begin and end calls paired.
    if (m_poServices == nullptr)
        return;
    m_poServices->BeginMassSet();
    std::unique_ptr<StringFeatureRef> poLink = m_poServices->GetStringFeature(Top(kFeatWebLink));
    poLink->SetValue(m_sWebLink);
    // Set after the value, so that the kept flag decides in the end: a link can be stored and
    // still be unspecified.
    poLink->SetIsSpecified(m_fWebLinkSpecified);
    m_poServices->EndMassSet();
}
