// MediaSizeTypeConditionHandler: the shared value sets of the media-size type conditions.
#pragma once

#include "constraintengine/iconditionvalsethandlers.h"
#include "constraintengine/mediasizeconditions.h"
#include "datamodel/handlers/mediasizeconditionsupport.h"
#include "datamodel/pagesizes/pagesize.h"
#include "platform/exports.h"
#include "utilities/utilitiesdll/idatasource.h"
#include "utilities/utilitiesdll/iobserver.h"

#include <cstdint>
#include <vector>

class ApplicationFeatureServicesBase;
class Dimension;
class FeatureIdWithContext;
class ICapabilitiesIntegrator;

/// Equal conditions share one set: the supported media sizes that meet the
/// condition, computed once the condition's own media-size option feature
/// has a supported list and again whenever that list changes. The engine evaluates the
/// shared set itself. One thread at a time.
class QDENGINE_API MediaSizeTypeConditionHandler final : public IObserver,
                                                         public DataSource,
                                                         public IMediaSizeTypeConditionHandler
{
public:
    /// `poApp` may be null: then no size meets a condition.
    explicit MediaSizeTypeConditionHandler(ApplicationFeatureServicesBase* poApp);

    void RegisterForIntegrateSourceDataChanges(DataModelObserverInterfaces& oInterfaces) override;
    void IntegrateSourceData(SourceDataIntegratorInterfaces& oInterfaces) override;
    void UpdateCurrentSettings(FeatureServices& oServices) override;
    void ProcessNotification(const INotification& oNotification, std::uint32_t uiPriority) override;

    void RegisterMediaSizeTypeCondition(MediaSizeTypeCondition& oCondition) override;
    void UpdateRegisteredMediaSizeTypeConditions(const SettingIdWithContext& oChanged);
    /// The supported sizes of the feature whose page size is of one of the
    /// types.
    void GetSupportedMediaSizesOfTypes(const FeatureIdWithContext& oFeature, ValSet& oSet,
                                       const std::vector<DataModelIds::PageSizeTypeEnum>& veTypes);

    /// The page size of a media-size value, from the application feature
    /// services; a default size without them.
    PageSize GetPageSize(const ValueId& oValue);

private:
    /// Computes the shared set once the option's supported list exists, and
    /// again whenever that list changes.
    void ComputeWhenDue(const MediaSizeTypeCondition& oCondition, ValSet& oSet);

    FeatureServices* m_poFeatureServices = nullptr;
    SourceDataIntegratorInterfaces* m_poSourceDataIntegratorInterfaces = nullptr;
    ICapabilitiesIntegrator* m_poCapabilitiesIntegrator = nullptr;
    ApplicationFeatureServicesBase* m_poApplicationFeatureServices;
    ConditionValSetRegistry<MediaSizeTypeCondition> m_mapRegisteredConditions;
    mediasizeconditions::ComputedSets m_oComputed;
};
