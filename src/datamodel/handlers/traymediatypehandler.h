// TrayMediaTypeHandler: the trays that stand for media types, brought into
// the data model for the tray conditions and for the effective media type.
#pragma once

#include "constraintengine/iconditionvalsethandlers.h"
#include "datamodel/attributes/featureidwithcontext.h"
#include "platform/exports.h"
#include "utilities/utilitiesdll/idatasource.h"
#include "utilities/utilitiesdll/iobserver.h"

#include <cstdint>
#include <map>
#include <tuple>

class ApplicationFeatureServicesBase;
class ICapabilitiesIntegrator;
class ValSet;
class ValueId;

/// Computes, for each distinct tray condition, the shared set of the
/// supported trays that are (type 0) or are not (type 1) tray media types,
/// and recomputes the sets when the effective media types of the
/// capabilities change; the first change of the input tray sets the
/// effective media type to the tray's, after which the handler is passive.
/// One thread at a time.
class QDENGINE_API TrayMediaTypeHandler final : public IObserver,
                                                public DataSource,
                                                public ITrayMediaTypeHandler
{
public:
    /// `poApp` may be null: every tray then counts as no media type.
    explicit TrayMediaTypeHandler(ApplicationFeatureServicesBase* poApp);

    void RegisterForIntegrateSourceDataChanges(DataModelObserverInterfaces& oInterfaces) override;
    void IntegrateSourceData(SourceDataIntegratorInterfaces& oInterfaces) override;
    void RegisterForCurrentSettingsChanges(DataModelObserverInterfaces& oInterfaces) override;
    void UpdateCurrentSettings(FeatureServices& oServices) override;
    void ProcessNotification(const INotification& oNotification, std::uint32_t uiPriority) override;

    /// Gives the condition the shared set of its kind, computed when new.
    void RegisterTrayTypeCondition(TrayTypeCondition& oCondition) override;
    void UpdateTraysCapabilitiesWithMediaTypes();
    void UpdateEffectiveMediaTypeToReflectTrayChange();
    DataModelIds::tagValueEnum GetTrayMediaType(const ValueId& oTray) const;

private:
    /// Tray path, tray type, comparison and treatment of unspecified values.
    using Key = std::tuple<FeatureIdWithContext, std::uint32_t, std::int32_t, std::int32_t>;
    struct KeyLess
    {
        bool operator()(const Key& a, const Key& b) const;
    };

    void GetTraysOfTypes(const FeatureIdWithContext& oPath, ValSet& oSet, std::uint32_t uiType);
    void UpdateRegisteredTrayTypeConditions(const FeatureIdWithContext& oPath);

    FeatureServices* m_poFeatureServices = nullptr;
    SourceDataIntegratorInterfaces* m_poSourceDataIntegratorInterfaces = nullptr;
    ICapabilitiesIntegrator* m_poCapabilitiesIntegrator = nullptr;
    ApplicationFeatureServicesBase* m_poApplicationFeatureServices;
    std::map<Key, SharedPtr<ValSet>, KeyLess> m_mapRegisteredConditions;
    FeatureIdWithContext m_oEffectiveMediaType;
    FeatureIdWithContext m_oInputTray;
};
