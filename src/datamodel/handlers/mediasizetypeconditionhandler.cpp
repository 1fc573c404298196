/*
 * Fills the shared value set of each registered type condition with the supported media sizes
 * whose page size has one of the condition's types. A set is filled at registration if the option
 * already has a supported list, and otherwise by the first capability notification that finds one.
 * ComputeWhenDue is the common path: m_oComputed compares the list with the one last used, then
 * the type search and the step for negated comparisons rebuild the set. The capabilities arrive
 * through IntegrateSourceData, and no set is computed before that.
 */
#include "datamodel/handlers/mediasizetypeconditionhandler.h"

#include "datamodel/attributes/featureid.h"
#include "datamodel/attributes/featureidwithcontext.h"
#include "datamodel/datamodeldll/applicationfeatureservicesbase.h"
#include "datamodel/datamodeldll/sourcedataintegratorinterfaces.h"
#include "datamodel/handlers/mediasizeconditionsupport.h"
#include "datamodel/notifications/featurechangeid.h"
#include "datamodel/notifications/featurechangenotification.h"
#include "datamodel/notifications/featurechanges.h"
#include "datamodel/notifications/notificationbundle.h"
#include "datamodel/notifications/observerpriority.h"
#include "datamodel/settings/datamodelobserverinterfaces.h"
#include "utilities/utilitiesdll/dimension.h"

MediaSizeTypeConditionHandler::MediaSizeTypeConditionHandler(ApplicationFeatureServicesBase* poApp)
    : m_poApplicationFeatureServices(poApp)
{
}

void MediaSizeTypeConditionHandler::RegisterForIntegrateSourceDataChanges(
    DataModelObserverInterfaces& oInterfaces)
{
    // FEAT_ANY at the head covers media collections outside the job too, whose size options
    // conditions can be bound to.
    FeatureIdWithContext oPath{FeatureId(DataModelIds::FEAT_ANY)};
    oPath.PushSetting(FeatureId(DataModelIds::FEAT_MEDIA_COL));
    oPath.PushSetting(FeatureId(DataModelIds::FEAT_VDRV_MEDIA_SIZE_OPTION));
    oInterfaces.RegisterObserver(*this, DataModelIds::SETTINGS_CAPABILITIES, oPath,
                                 FeatureChangeId(DataModelIds::FEAT_CHANGE_VALUE_CHANGED),
                                 DataModelIds::OBSERVER_PRIORITY_VALUES_SUPPORTED_SYNC);
}

void MediaSizeTypeConditionHandler::IntegrateSourceData(SourceDataIntegratorInterfaces& oInterfaces)
{
    // Neither object is owned here; both must outlive the last registration or notification that
    // reaches this handler.
    m_poSourceDataIntegratorInterfaces = &oInterfaces;
    m_poCapabilitiesIntegrator = &oInterfaces.GetCapabilitiesIntegrator();
}

void MediaSizeTypeConditionHandler::UpdateCurrentSettings(FeatureServices& oServices)
{
    m_poFeatureServices = &oServices;
}

void MediaSizeTypeConditionHandler::ProcessNotification(const INotification& oNotification,
                                                        std::uint32_t /*uiPriority*/)
{
    // The changed path does not narrow the work: every registered condition is checked for each
    // change, and those with an unchanged list drop out in ComputeWhenDue.
    for (const FeatureChangeNotification* poChange : FeatureChangesOf(oNotification))
        UpdateRegisteredMediaSizeTypeConditions(poChange->GetSettingIdWithContext());
}

void MediaSizeTypeConditionHandler::RegisterMediaSizeTypeCondition(
    MediaSizeTypeCondition& oCondition)
{
    // Without a supported list nothing is computed here and the set keeps its content; a later
    // notification makes up for it.
    if (m_mapRegisteredConditions.Register(oCondition))
        ComputeWhenDue(oCondition, *oCondition.GetValSet());
}

void MediaSizeTypeConditionHandler::UpdateRegisteredMediaSizeTypeConditions(
    const SettingIdWithContext& /*oChanged*/)
{
    // A condition's option may take its list from the changed one (the
    // effective media collection's from the job's): every set whose list
    // now differs from the one it was computed from is computed again.
    m_mapRegisteredConditions.ForEach([this](MediaSizeTypeCondition& oCondition, ValSet& oSet)
                                      { ComputeWhenDue(oCondition, oSet); });
}

void MediaSizeTypeConditionHandler::ComputeWhenDue(const MediaSizeTypeCondition& oCondition,
                                                   ValSet& oSet)
{
    // IsDue remembers the list when it answers true, so a second call with the same list answers
    // false. It must therefore be asked once per computation.
    if (!m_oComputed.IsDue(m_poCapabilitiesIntegrator, *oCondition.GetMediaSizeOptionFeature(),
                           oSet))
        return;
    GetSupportedMediaSizesOfTypes(*oCondition.GetMediaSizeOptionFeature(), oSet,
                                  oCondition.GetPageSizeTypes());
    // Kept after the type search because that search starts by clearing the set and would wipe
    // these values.
    mediasizeconditions::AddNegatedValues(oCondition, oSet);
}

void MediaSizeTypeConditionHandler::GetSupportedMediaSizesOfTypes(
    const FeatureIdWithContext& oFeature, ValSet& oSet,
    const std::vector<DataModelIds::PageSizeTypeEnum>& veTypes)
{
    // Emptied even when the services are missing, so the set cannot keep sizes from an earlier
    // list.
    oSet.Clear();
    if (m_poApplicationFeatureServices == nullptr)
        return;
    for (const ValueId& oValue :
         mediasizeconditions::SupportedSizes(m_poCapabilitiesIntegrator, oFeature))
    {
        // The type is looked up once per size, before the loop over the wanted types. An empty
        // list of types matches no size.
        const DataModelIds::PageSizeTypeEnum eType = GetPageSize(oValue).GetType();
        for (DataModelIds::PageSizeTypeEnum e : veTypes)
            if (e == eType)
            {
                oSet.Add(oValue);
                // One match is enough; a type listed twice does not add the size again.
                break;
            }
    }
}

PageSize MediaSizeTypeConditionHandler::GetPageSize(const ValueId& oValue)
{
    return m_poApplicationFeatureServices != nullptr
               ? m_poApplicationFeatureServices->GetPageSize(oValue)
               : PageSize();
}
