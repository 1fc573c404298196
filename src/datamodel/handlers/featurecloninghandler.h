// FeatureCloningHandler: the size capabilities of every context follow those
// of the job's media collection.
#pragma once

#include "datamodel/attributes/featureidwithcontext.h"
#include "platform/exports.h"
#include "utilities/utilitiesdll/idatasource.h"
#include "utilities/utilitiesdll/iobserver.h"

#include <cstdint>
#include <set>

class ICapabilitiesIntegrator;

/// The first time a context's vdrv-media-size-option is reported supported,
/// its capabilities and those of its two dimensions are linked to the job
/// media collection's, which the capabilities then keep equal. Fax contexts
/// and the master itself are left out; a context is linked once for the
/// handler's life. One thread at a time; exceptions pass out.
class QDENGINE_API FeatureCloningHandler final : public IObserver, public DataSource
{
public:
    FeatureCloningHandler() = default;

    void RegisterForIntegrateSourceDataChanges(DataModelObserverInterfaces& oInterfaces) override;
    void IntegrateSourceData(SourceDataIntegratorInterfaces& oInterfaces) override;
    void UpdateCurrentSettings(FeatureServices& oServices) override;
    void ProcessNotification(const INotification& oNotification, std::uint32_t uiPriority) override;

    void BeginCloning(const FeatureIdWithContext& oPath);
    bool IsFaxFeature(const FeatureIdWithContext& oPath) const;
    bool IsMediaSizeSupported(const FeatureIdWithContext& oPath) const;
    bool IsNotifiedFeatureMediaSizeOption(const FeatureIdWithContext& oPath) const;
    bool IsMasterFeature(const FeatureIdWithContext& oPath) const;

private:
    FeatureServices* m_poFeatureServices = nullptr;
    SourceDataIntegratorInterfaces* m_poSourceDataIntegratorInterfaces = nullptr;
    ICapabilitiesIntegrator* m_poCapabilitiesIntegrator = nullptr;
    struct PathLess
    {
        bool operator()(const FeatureIdWithContext& a, const FeatureIdWithContext& b) const
        {
            return a.LessThan(b);
        }
    };
    /// The size options already linked.
    std::set<FeatureIdWithContext, PathLess> m_setClonedFeatures;
};
