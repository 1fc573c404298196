/*
 * Defines the empty overrides that let a source or handler be called during population and
 * notification without any effect.
 */
#include "datamodel/handlers/featurehandlers.h"

void InertDataSource::IntegrateSourceData(SourceDataIntegratorInterfaces& /*oInterfaces*/) {}

void InertDataSource::UpdateCurrentSettings(FeatureServices& /*oServices*/) {}

void PlaceholderFeatureHandler::ProcessNotification(const INotification& /*oNotification*/,
                                                    std::uint32_t /*uiPriority*/)
{
}
