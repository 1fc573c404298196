#include "datamodel/handlers/vpifimportedmediacolhandler.h"

#include "datamodel/attributes/featureid.h"
#include "datamodel/attributes/featureidwithcontext.h"
#include "datamodel/attributes/featurekeyword.h"
#include "datamodel/datamodeldll/sourcedataintegratorinterfaces.h"
#include "datamodel/featureref/booleanfeatureref.h"
#include "datamodel/featureref/featureref.h"
#include "datamodel/featureref/optionfeatureref.h"
#include "datamodel/notifications/eventid.h"
#include "datamodel/notifications/eventnotification.h"
#include "datamodel/notifications/featurechangeid.h"
#include "datamodel/notifications/featurechangenotification.h"
#include "datamodel/notifications/featurechanges.h"
#include "datamodel/notifications/notificationbundle.h"
#include "datamodel/notifications/observerpriority.h"
#include "datamodel/settings/datamodelobserverinterfaces.h"
#include "datamodel/settings/featureservices.h"

#include <memory>

namespace
{

using namespace DataModelIds;

FeatureIdWithContext AnyMedia()
{
    FeatureIdWithContext o{FeatureId(FEAT_ANY)};
    o.PushSetting(FeatureId(DataModelIds::FEAT_MEDIA));
    return o;
}

FeatureIdWithContext Below(const SettingIdWithContext& oContext, FeatureKeyword oKeyword)
{
    FeatureIdWithContext o;
    o.PushSettingIdWithContext(oContext);
    o.PushSetting(FeatureId(oKeyword.eFeature));
    return o;
}

}  // namespace

void VpifImportedMediaColHandler::RegisterForIntegrateSourceDataChanges(
    DataModelObserverInterfaces& oInterfaces)
{
    m_poDataModelObserverInterfaces = &oInterfaces;
}

void VpifImportedMediaColHandler::IntegrateSourceData(SourceDataIntegratorInterfaces& oInterfaces)
{
    m_poSourceDataIntegratorInterfaces = &oInterfaces;
    m_poCapabilitiesIntegrator = &oInterfaces.GetCapabilitiesIntegrator();
}

void VpifImportedMediaColHandler::RegisterForCurrentSettingsChanges(
    DataModelObserverInterfaces& oInterfaces)
{
    for (EventEnum e : {EVENT_PRE_IMPORT_VPIF, EVENT_POST_IMPORT_VPIF})
        oInterfaces.RegisterObserver(*this, EventId(e), OBSERVER_PRIORITY_EVENT_DEFAULT);
}

void VpifImportedMediaColHandler::UpdateCurrentSettings(FeatureServices& oServices)
{
    m_poFeatureServices = &oServices;
}

void VpifImportedMediaColHandler::ProcessNotification(const INotification& oNotification,
                                                      std::uint32_t /*uiPriority*/)
{
    const FeatureChangesOf oFeatureChanges(oNotification);
    if (!oFeatureChanges.IsBundle())
    {
        const auto* poEvent = dynamic_cast<const EventNotification*>(&oNotification);
        if (poEvent == nullptr || m_poDataModelObserverInterfaces == nullptr)
            return;
        const EventEnum e = poEvent->GetEventId().GetEventEnum();
        const FeatureChangeId oChange(FEAT_CHANGE_VALUE_CHANGED);
        if (e == EVENT_PRE_IMPORT_VPIF)
            m_poDataModelObserverInterfaces->RegisterObserver(
                *this, SETTINGS_CURRENT, AnyMedia(), oChange,
                OBSERVER_PRIORITY_REQUIRED_FEATURE_ENFORCEMENT);
        else if (e == EVENT_POST_IMPORT_VPIF)
            m_poDataModelObserverInterfaces->UnregisterObserver(
                *this, SETTINGS_CURRENT, AnyMedia(), oChange,
                OBSERVER_PRIORITY_REQUIRED_FEATURE_ENFORCEMENT);
        return;
    }
    if (m_poFeatureServices == nullptr)
        return;
    for (const FeatureChangeNotification* poChange : oFeatureChanges)
    {
        const auto* poPath =
            dynamic_cast<const FeatureIdWithContext*>(&poChange->GetSettingIdWithContext());
        if (poPath == nullptr || !m_poFeatureServices->GetOptionFeature(*poPath)->IsSpecified())
            continue;
        const std::unique_ptr<SettingIdWithContext> poContext = poPath->GetContext();
        m_poFeatureServices->GetBooleanFeature(Below(*poContext, u"vdrv-use-media-by-name"))
            ->SetValue(true);
        m_poFeatureServices->GetFeature(Below(*poContext, u"media-col"))
            ->SetIsSpecified(false, false);
    }
}
