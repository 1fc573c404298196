// MediaSizeRangeConditionHandler: the shared value sets of the media-size range conditions.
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
class QDENGINE_API MediaSizeRangeConditionHandler final : public IObserver,
                                                          public DataSource,
                                                          public IMediaSizeRangeConditionHandler
{
public:
    /// `poApp` may be null: then no size meets a condition.
    explicit MediaSizeRangeConditionHandler(ApplicationFeatureServicesBase* poApp);

    void RegisterForIntegrateSourceDataChanges(DataModelObserverInterfaces& oInterfaces) override;
    void IntegrateSourceData(SourceDataIntegratorInterfaces& oInterfaces) override;
    void UpdateCurrentSettings(FeatureServices& oServices) override;
    void ProcessNotification(const INotification& oNotification, std::uint32_t uiPriority) override;

    void RegisterMediaSizeRangeCondition(MediaSizeRangeCondition& oCondition) override;
    void UpdateRegisteredMediaSizeRangeConditions(const SettingIdWithContext& oChanged);
    /// The supported sizes of the feature whose width and length lie within
    /// the process and cross-process bounds, upright or turned (bounds count
    /// in whole millimetres).
    void GetSupportedMediaSizesInRange(const FeatureIdWithContext& oFeature, ValSet& oSet,
                                       const Dimension& oMinProcess, const Dimension& oMaxProcess,
                                       const Dimension& oMinCross, const Dimension& oMaxCross);

    /// The page size of a media-size value, from the application feature
    /// services; a default size without them.
    PageSize GetPageSize(const ValueId& oValue);

private:
    /// Computes the shared set once the option's supported list exists, and
    /// again whenever that list changes.
    void ComputeWhenDue(const MediaSizeRangeCondition& oCondition, ValSet& oSet);

    FeatureServices* m_poFeatureServices = nullptr;
    SourceDataIntegratorInterfaces* m_poSourceDataIntegratorInterfaces = nullptr;
    ICapabilitiesIntegrator* m_poCapabilitiesIntegrator = nullptr;
    ApplicationFeatureServicesBase* m_poApplicationFeatureServices;
    ConditionValSetRegistry<MediaSizeRangeCondition> m_mapRegisteredConditions;
    mediasizeconditions::ComputedSets m_oComputed;
};
