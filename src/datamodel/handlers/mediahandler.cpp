#include "datamodel/handlers/mediahandler.h"

#include "datamodel/datamodeldll/applicationfeatureservicesbase.h"
#include "utilities/debuggingandexceptions/velkorexception.h"

MediaHandler::MediaHandler(ProductStringLoader& /*oStrings*/,
                           DataModelFeatureServices& /*oServices*/,
                           FeatureChangeObserverManager& /*oChanges*/,
                           ApplicationFeatureServicesBase* poApp)
    : m_poApplicationFeatureServices(poApp)
{
}

void MediaHandler::IntegrateSourceData(SourceDataIntegratorInterfaces& /*oInterfaces*/) {}

void MediaHandler::UpdateCurrentSettings(FeatureServices& /*oServices*/) {}

void MediaHandler::ProcessNotification(const INotification& /*oNotification*/,
                                       std::uint32_t /*uiPriority*/)
{
}

PageSize MediaHandler::GetPageSize(const ValueId& oValue)
{
    if (m_poApplicationFeatureServices == nullptr)
        QD_THROW(ExceptionInvalidArgument);
    return m_poApplicationFeatureServices->GetPageSize(oValue);
}

void MediaHandler::ResetOutputSizeToMatchApplicationSize() {}
