#include "datamodel/handlers/featurehandlers.h"

void InertDataSource::IntegrateSourceData(SourceDataIntegratorInterfaces& /*oInterfaces*/) {}

void InertDataSource::UpdateCurrentSettings(FeatureServices& /*oServices*/) {}

FeatureContextTracker::FeatureContextTracker(FeatureChangeObserverManager& oChanges)
    : m_poChanges(&oChanges)
{
}

void FeatureContextTracker::GetTrackedContextsForFeature(
    const FeatureId& /*oFeature*/, std::vector<FeatureIdWithContext>& /*voContexts*/) const
{
}

MediaHandler::MediaHandler(ProductStringLoader& /*oStrings*/,
                           DataModelFeatureServices& /*oServices*/,
                           FeatureChangeObserverManager& /*oChanges*/,
                           ApplicationFeatureServicesBase* /*poApp*/)
{
}

void MediaHandler::ResetOutputSizeToMatchApplicationSize() {}

MediaWeightHandler::MediaWeightHandler(ProductStringLoader& /*oStrings*/) {}

LumaraR8DefaultCorvelModelHandler::LumaraR8DefaultCorvelModelHandler(ProductData* /*poData*/) {}

LanFaxPasscodeHandler::LanFaxPasscodeHandler(ProductData* /*poProductData*/) {}

HandlerController::HandlerController(ProductStringLoader& /*oStrings*/,
                                     ApplicationFeatureServicesBase* /*poApp*/)
{
}

void HandlerController::ProvideAdditionalDataSourceObjects(
    std::vector<DataSource*>& /*vpoDataSources*/)
{
}

PerfectBindingHandler::PerfectBindingHandler(ApplicationFeatureServicesBase* /*poApp*/) {}

VpifCapabilitiesHandler::VpifCapabilitiesHandler(ProductData* /*poProductData*/) {}
