// InstallableOptionsCapabilityHandler: the printer's installed options take
// away or narrow the capabilities that depend on them.
#pragma once

#include "platform/exports.h"
#include "utilities/utilitiesdll/idatasource.h"
#include "utilities/utilitiesdll/iobserver.h"

#include <cstdint>

class FeatureIdWithContext;
class ICapabilitiesIntegrator;

/// While the model is populated it watches four installed options: an
/// output delivery unit professional-mff or professional-plus-mff (where a
/// productivity pack can be installed) removes the coating features; a
/// productivity pack that is not installed removes the features that choose
/// a paper by name; a single print engine caps the custom width at 470 mm
/// (a narrower maximum stays, and no width range means no change); a
/// post-fuser inserter offered for inserts removes the name features and,
/// until an inserter has been seen installed, `media` as well. One thread at
/// a time; exceptions pass out.
class QDENGINE_API InstallableOptionsCapabilityHandler final : public IObserver, public DataSource
{
public:
    InstallableOptionsCapabilityHandler() = default;

    void IntegrateSourceData(SourceDataIntegratorInterfaces& oInterfaces) override;
    void RegisterForCurrentSettingsChanges(DataModelObserverInterfaces& oInterfaces) override;
    void UnregisterForCurrentSettingsChanges(DataModelObserverInterfaces& oInterfaces) override;
    void UpdateCurrentSettings(FeatureServices& oServices) override;
    void ProcessNotification(const INotification& oNotification, std::uint32_t uiPriority) override;

    bool IsInserterInstalled() const { return m_fInserterInstalled; }

private:
    void RemoveCoatingFeatures();
    void RemoveNamedMediaFeatures();
    void LimitCustomWidth();
    void UpdateInserterMediaFeatures();
    void Remove(const FeatureIdWithContext& oPath);

    FeatureServices* m_poFeatureServices = nullptr;
    SourceDataIntegratorInterfaces* m_poSourceDataIntegratorInterfaces = nullptr;
    ICapabilitiesIntegrator* m_poCapabilitiesIntegrator = nullptr;
    /// Set when the inserter unit was seen installed; never cleared.
    bool m_fInserterInstalled = false;
};
