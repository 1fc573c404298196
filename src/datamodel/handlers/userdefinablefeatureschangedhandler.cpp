/*
 * Extends user-defined media values to the media name at the time the capabilities report a change
 * of user-definable features. The handler subscribes while it is registered, gets the capabilities
 * integrator when source data is integrated, and from then on answers each notification by asking
 * that integrator about the changed path and adding to the same path.
 */
#include "datamodel/handlers/userdefinablefeatureschangedhandler.h"

#include "datamodel/capabilities/icapabilitiesintegrator.h"
#include "datamodel/datamodeldll/sourcedataintegratorinterfaces.h"
#include "datamodel/handlers/handlerpaths_internal.h"
#include "datamodel/notifications/observerpriority.h"

using namespace handlerpaths;
using namespace DataModelIds;

void UserDefinableFeaturesChangedHandler::RegisterForIntegrateSourceDataChanges(
    DataModelObserverInterfaces& oInterfaces)
{
    // `FEAT_ANY` as the path subscribes to the change wherever it happens, so the collections to
    // be left out are filtered in `ProcessNotification`.
    oInterfaces.RegisterObserver(*this, SETTINGS_CAPABILITIES,
                                 FeatureIdWithContext(FeatureId(FEAT_ANY)),
                                 FeatureChangeId(FEAT_CHANGE_USER_DEFINABLE_FEATURES_CHANGED),
                                 OBSERVER_PRIORITY_FEATURES_SUPPORTED_SYNC);
}

void UserDefinableFeaturesChangedHandler::IntegrateSourceData(
    SourceDataIntegratorInterfaces& oInterfaces)
{
    m_poSourceDataIntegratorInterfaces = &oInterfaces;
    m_poCapabilitiesIntegrator = &oInterfaces.GetCapabilitiesIntegrator();
}

void UserDefinableFeaturesChangedHandler::UpdateCurrentSettings(FeatureServices& oServices)
{
    m_poFeatureServices = &oServices;
}

void UserDefinableFeaturesChangedHandler::ProcessNotification(const INotification& oNotification,
                                                              std::uint32_t /*uiPriority*/)
{
    // The integrator is null until `IntegrateSourceData` has run; a notification that comes
    // earlier is dropped and not kept for later.
    if (m_poCapabilitiesIntegrator == nullptr)
        return;
    ForEachFeatureChange(
        oNotification,
        [this](const FeatureChangeNotification&, const FeatureIdWithContext& oPath)
        {
            // Only the last feature of the path is compared, so a `media-col` inside `cover-front`
            // is skipped just like the job's own.
            if (LeafIsOneOf(oPath, {u"vdrv-effective-col", u"vdrv-application-col", u"media-size",
                                    u"media-col"}))
                return;
            if (m_poCapabilitiesIntegrator->IsUserDefinableInParent(oPath, Feature(u"media"), true))
                m_poCapabilitiesIntegrator->AddListOfFeaturesSupportingUserDefinedValuesCapability(
                    oPath, Feature(u"vdrv-media-or-media-key-name"), true);
        });
}
