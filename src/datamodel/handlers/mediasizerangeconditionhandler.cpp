/*
 * Fills the shared value set of each registered range condition with the supported media sizes
 * whose page size fits the condition's bounds. Registration and capability changes both lead to
 * ComputeWhenDue, which lets m_oComputed decide whether a set must be filled and then runs the
 * size search and the step for negated comparisons. IntegrateSourceData has to supply the
 * capabilities first: until then no set is due, and a condition registered early waits for a later
 * notification.
 */
#include "datamodel/handlers/mediasizerangeconditionhandler.h"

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

MediaSizeRangeConditionHandler::MediaSizeRangeConditionHandler(
    ApplicationFeatureServicesBase* poApp)
    : m_poApplicationFeatureServices(poApp)
{
}

void MediaSizeRangeConditionHandler::RegisterForIntegrateSourceDataChanges(
    DataModelObserverInterfaces& oInterfaces)
{
    // The path takes in the media-size option of a media collection under any feature, because a
    // condition may be bound in a context other than the job's.
    FeatureIdWithContext oPath{FeatureId(DataModelIds::FEAT_ANY)};
    oPath.PushSetting(FeatureId(DataModelIds::FEAT_MEDIA_COL));
    oPath.PushSetting(FeatureId(DataModelIds::FEAT_VDRV_MEDIA_SIZE_OPTION));
    oInterfaces.RegisterObserver(*this, DataModelIds::SETTINGS_CAPABILITIES, oPath,
                                 FeatureChangeId(DataModelIds::FEAT_CHANGE_VALUE_CHANGED),
                                 DataModelIds::OBSERVER_PRIORITY_VALUES_SUPPORTED_SYNC);
}

void MediaSizeRangeConditionHandler::IntegrateSourceData(
    SourceDataIntegratorInterfaces& oInterfaces)
{
    // Both pointers are kept without ownership, so the objects behind them must stay alive as long
    // as conditions are registered or notifications arrive.
    m_poSourceDataIntegratorInterfaces = &oInterfaces;
    m_poCapabilitiesIntegrator = &oInterfaces.GetCapabilitiesIntegrator();
}

void MediaSizeRangeConditionHandler::UpdateCurrentSettings(FeatureServices& oServices)
{
    m_poFeatureServices = &oServices;
}

void MediaSizeRangeConditionHandler::ProcessNotification(const INotification& oNotification,
                                                         std::uint32_t /*uiPriority*/)
{
    // Each change starts a pass over all registered conditions, whatever its path. Repeats within
    // one notification cost little, since a set whose list is unchanged is skipped.
    for (const FeatureChangeNotification* poChange : FeatureChangesOf(oNotification))
        UpdateRegisteredMediaSizeRangeConditions(poChange->GetSettingIdWithContext());
}

void MediaSizeRangeConditionHandler::RegisterMediaSizeRangeCondition(
    MediaSizeRangeCondition& oCondition)
{
    // The set is computed at once if the capabilities already answer for the option; otherwise it
    // stays as it is until a notification finds a list.
    if (m_mapRegisteredConditions.Register(oCondition))
        ComputeWhenDue(oCondition, *oCondition.GetValSet());
}

void MediaSizeRangeConditionHandler::UpdateRegisteredMediaSizeRangeConditions(
    const SettingIdWithContext& /*oChanged*/)
{
    // A condition's option may take its list from the changed one (the
    // effective media collection's from the job's): every set whose list
    // now differs from the one it was computed from is computed again.
    m_mapRegisteredConditions.ForEach([this](MediaSizeRangeCondition& oCondition, ValSet& oSet)
                                      { ComputeWhenDue(oCondition, oSet); });
}

void MediaSizeRangeConditionHandler::ComputeWhenDue(const MediaSizeRangeCondition& oCondition,
                                                    ValSet& oSet)
{
    // A true answer also records the list as used, so the computation must follow at once. A
    // return between the two would leave the set stale until the list changes again.
    if (!m_oComputed.IsDue(m_poCapabilitiesIntegrator, *oCondition.GetMediaSizeOptionFeature(),
                           oSet))
        return;
    GetSupportedMediaSizesInRange(
        *oCondition.GetMediaSizeOptionFeature(), oSet, oCondition.GetMinProcessDimension(),
        oCondition.GetMaxProcessDimension(), oCondition.GetMinCrossProcessDimension(),
        oCondition.GetMaxCrossProcessDimension());
    // This has to come after the search, which clears the set. The search never yields these two
    // values itself, as SupportedSizes removes them.
    mediasizeconditions::AddNegatedValues(oCondition, oSet);
}

namespace
{

/// At least the bound: greater, or equal in whole millimetres.
bool AtLeast(const Dimension& o, const Dimension& oBound)
{
    // The second test admits a size that misses the bound by a fraction of a millimetre, as a
    // conversion between units can leave it.
    return o > oBound ||
           Dimension::IsEquivalent(o, oBound, Dimension::UNITS_MILLIMETERS, 0, 0.499999);
}

bool AtMost(const Dimension& o, const Dimension& oBound)
{
    return o < oBound ||
           Dimension::IsEquivalent(o, oBound, Dimension::UNITS_MILLIMETERS, 0, 0.499999);
}

bool Within(const Dimension& o, const Dimension& oMin, const Dimension& oMax)
{
    // Both ends count as inside, so equal minimum and maximum still match a size of that measure.
    return AtLeast(o, oMin) && AtMost(o, oMax);
}

}  // namespace

void MediaSizeRangeConditionHandler::GetSupportedMediaSizesInRange(
    const FeatureIdWithContext& oFeature, ValSet& oSet, const Dimension& oMinProcess,
    const Dimension& oMaxProcess, const Dimension& oMinCross, const Dimension& oMaxCross)
{
    // Cleared before the null test, so that without the application feature services the set ends
    // up empty and does not keep earlier sizes.
    oSet.Clear();
    if (m_poApplicationFeatureServices == nullptr)
        return;
    for (const ValueId& oValue :
         mediasizeconditions::SupportedSizes(m_poCapabilitiesIntegrator, oFeature))
    {
        // The page size is held in a local for the whole test, since w and l may refer into it.
        const PageSize oSize = GetPageSize(oValue);
        const Dimension& w = oSize.GetWidth();
        const Dimension& l = oSize.GetLength();
        // One orientation must satisfy both pairs of bounds. With process 200 to 220 mm and
        // cross-process 280 to 300 mm, 210 x 297 passes the first line and 297 x 210 the second,
        // while 210 x 210 fails both.
        if ((Within(w, oMinProcess, oMaxProcess) && Within(l, oMinCross, oMaxCross)) ||
            (Within(w, oMinCross, oMaxCross) && Within(l, oMinProcess, oMaxProcess)))
            oSet.Add(oValue);
    }
}

PageSize MediaSizeRangeConditionHandler::GetPageSize(const ValueId& oValue)
{
    return m_poApplicationFeatureServices != nullptr
               ? m_poApplicationFeatureServices->GetPageSize(oValue)
               : PageSize();
}
