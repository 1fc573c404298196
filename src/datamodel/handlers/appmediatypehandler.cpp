/*
 * Restores an envelope media type when a change made on the driver's behalf replaces it although
 * the page size is not an envelope. During integration the handler declares a state and a
 * previous-type feature, sets their defaults and keeps the integrator; the update of the current
 * settings supplies the feature services. Notifications then do the work: a capability change
 * copies the effective type's options to the previous type, and a value change runs the guard.
 * Both stored pointers start the matching branch, so notifications that arrive earlier are
 * ignored.
 */
#include "datamodel/handlers/appmediatypehandler.h"

#include "datamodel/attributes/featureid.h"
#include "datamodel/attributes/featureidlist.h"
#include "datamodel/attributes/featureidwithcontext.h"
#include "datamodel/attributes/featurekeyword.h"
#include "datamodel/attributes/valueid.h"
#include "datamodel/capabilities/icapabilitiesintegrator.h"
#include "datamodel/datamodeldll/applicationfeatureservicesbase.h"
#include "datamodel/datamodeldll/sourcedataintegratorinterfaces.h"
#include "datamodel/featureref/listoffeaturesref.h"
#include "datamodel/featureref/optionfeatureref.h"
#include "datamodel/notifications/featurechangeid.h"
#include "datamodel/notifications/featurechangenotification.h"
#include "datamodel/notifications/featurechanges.h"
#include "datamodel/notifications/notificationbundle.h"
#include "datamodel/notifications/observerpriority.h"
#include "datamodel/pagesizes/pagesize.h"
#include "datamodel/pagesizes/pagesizetype.h"
#include "datamodel/settings/datamodelobserverinterfaces.h"
#include "datamodel/settings/featureservices.h"

#include <initializer_list>

namespace
{

using namespace DataModelIds;

FeatureId F(FeatureKeyword oKeyword)
{
    // The keyword type converts from a text literal, which lets the callers below write feature
    // names directly.
    return FeatureId(oKeyword.eFeature);
}

FeatureIdWithContext P(std::initializer_list<FeatureKeyword> aoKeywords)
{
    // Pushes from the outermost collection inwards, so the order of the list is the order of the
    // path; an empty list gives the root.
    FeatureIdWithContext o;
    for (const FeatureKeyword oKeyword : aoKeywords)
        o.PushSetting(F(oKeyword));
    return o;
}

FeatureIdWithContext EffectiveMediaType()
{
    return P({u"vdrv-effective-col", u"media-col", u"media-type"});
}

ValueId State(const char16_t* psz)
{
    // Ties the keyword to the state feature, so the result can be compared directly with what that
    // feature's GetValue returns.
    return ValueId(F(u"vdrv-media-type-state"), CVString(psz));
}

}  // namespace

void AppMediaTypeHandler::RegisterForIntegrateSourceDataChanges(
    DataModelObserverInterfaces& oInterfaces)
{
    // Watches the capabilities, not a value: the branch in ProcessNotification that copies the
    // options depends on this registration.
    oInterfaces.RegisterObserver(*this, SETTINGS_CAPABILITIES, EffectiveMediaType(),
                                 FeatureChangeId(FEAT_CHANGE_SUPPORTED_CHANGED),
                                 OBSERVER_PRIORITY_FEATURES_SUPPORTED_SYNC);
}

void AppMediaTypeHandler::IntegrateSourceData(SourceDataIntegratorInterfaces& oInterfaces)
{
    // Kept for later notifications, so the interfaces must stay alive as long as these can arrive.
    m_poSourceDataIntegratorInterfaces = &oInterfaces;
    m_poCapabilitiesIntegrator = &oInterfaces.GetCapabilitiesIntegrator();
    ICapabilitiesIntegrator& oCaps = *m_poCapabilitiesIntegrator;
    FeatureIdList oRequired;
    oRequired.AddFeature(F(u"vdrv-media-type-state"));
    // The state is declared as required and as supported, the previous type as supported alone.
    oCaps.AddListOfFeaturesRequiredCapability(FeatureIdWithContext(), oRequired, true);
    FeatureIdList oSupported;
    oSupported.AddFeature(F(u"vdrv-media-type-state"));
    oSupported.AddFeature(F(u"vdrv-prev_media-type"));
    oCaps.AddListOfFeaturesSupportedCapability(FeatureIdWithContext(), oSupported, true);
    // Only the state gets fixed options here; those of the previous type follow the effective type
    // and are copied on notification.
    oCaps.AddOptionsCapability(
        P({u"vdrv-media-type-state"}),
        {State(u"set-by-user"), State(u"set-by-application"), State(u"set-by-driver")}, false);
    const std::unique_ptr<ListOfFeaturesRef> poDefaults = oInterfaces.GetDefaultSettings();
    poDefaults->GetOptionFeature(P({u"vdrv-media-type-state"}))
        .SetValue(State(u"set-by-driver"), true, false);
    // Starts the previous type at the effective type's default, so the two agree until one of them
    // changes.
    poDefaults->GetOptionFeature(P({u"vdrv-prev_media-type"}))
        .SetValue(poDefaults->GetOptionFeature(EffectiveMediaType()).GetDefaultValue(), true,
                  false);
}

void AppMediaTypeHandler::RegisterForCurrentSettingsChanges(
    DataModelObserverInterfaces& oInterfaces)
{
    // Only the media type is observed; a change of size or state alone does not start the guard,
    // which reads both when the type changes.
    oInterfaces.RegisterObserver(*this, SETTINGS_CURRENT, EffectiveMediaType(),
                                 FeatureChangeId(FEAT_CHANGE_VALUE_CHANGED),
                                 OBSERVER_PRIORITY_FEATURE_DEFAULT);
}

void AppMediaTypeHandler::UpdateCurrentSettings(FeatureServices& oServices)
{
    m_poFeatureServices = &oServices;
}

void AppMediaTypeHandler::ProcessNotification(const INotification& oNotification,
                                              std::uint32_t /*uiPriority*/)
{
    const FeatureChangesOf oFeatureChanges(oNotification);
    // The pointer is null until IntegrateSourceData has run, and the copy below dereferences the
    // integrator stored along with it.
    if (!oFeatureChanges.IsBundle() || m_poSourceDataIntegratorInterfaces == nullptr)
        return;
    for (const FeatureChangeNotification* poChange : oFeatureChanges)
    {
        const SettingsEnum eSettings = poChange->GetSettingsInstanceId().GetSettingsEnum();
        const FeatureChangeEnum eChange = poChange->GetFeatureChangeId().GetFeatureChangeEnum();
        if (eSettings == SETTINGS_CAPABILITIES && eChange == FEAT_CHANGE_SUPPORTED_CHANGED)
        {
            // The previous media type offers what the effective one offers.
            const SettingIdWithContext* poRegistered = poChange->GetOriginallyRegisteredSetting();
            const FeatureIdWithContext oEffective = EffectiveMediaType();
            // Prefers the path the observer was registered with and uses the effective media
            // type's path when the notification carries none.
            m_poCapabilitiesIntegrator->CopyOptionCapabilities(
                poRegistered != nullptr ? *poRegistered : oEffective, P({u"vdrv-prev_media-type"}));
            continue;
        }
        // Tested inside the loop, because one bundle can hold capability changes, which need no
        // feature services, next to value changes, which do.
        if (eSettings != SETTINGS_CURRENT || eChange != FEAT_CHANGE_VALUE_CHANGED ||
            m_poFeatureServices == nullptr)
            continue;
        FeatureServices& oServices = *m_poFeatureServices;
        const std::unique_ptr<OptionFeatureRef> poState =
            oServices.GetOptionFeature(P({u"vdrv-media-type-state"}));
        // A type chosen by the user or an application is left alone; set-by-driver is the one
        // state that lets the guard go on.
        if (poState->GetValue() != State(u"set-by-driver"))
            continue;
        const ValueId p = oServices.GetOptionFeature(P({u"vdrv-prev_media-type"}))->GetValue();
        const std::unique_ptr<OptionFeatureRef> poType =
            oServices.GetOptionFeature(EffectiveMediaType());
        // If the type already equals the previous one there is nothing to restore. The services
        // are checked here because the page size lookup below needs them.
        if (p == poType->GetValue() || m_poApplicationFeatureServices == nullptr)
            continue;
        const ValueId oSize = oServices
                                  .GetOptionFeature(P({u"vdrv-effective-col", u"media-col",
                                                       u"vdrv-media-size-option"}))
                                  ->GetValue();
        // Goes on only when the size is not an envelope and the previous type is. With envelope
        // before, stationery now and A4, envelope is restored; with an envelope size, or bond
        // before, the new type stays.
        if (m_poApplicationFeatureServices->GetPageSize(oSize).GetType() == PST_VELKOR_ENVELOPE ||
            p != ValueId(F(u"media-type"), CVString(u"envelope")))
            continue;
        // This write changes the observed setting itself. A later notification for it finds the
        // state at set-by-user and the type equal to the previous one, so the guard does not
        // repeat.
        poType->SetValue(p, true, false);
        poState->SetValue(State(u"set-by-user"), true, false);
    }
}
