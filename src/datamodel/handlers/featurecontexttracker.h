// FeatureContextTracker: in which contexts each feature is supported, and
// which concrete list items exist for those contexts now.
#pragma once

#include "datamodel/attributes/featureidwithcontext.h"
#include "platform/exports.h"
#include "utilities/utilitiesdll/idatasource.h"
#include "utilities/utilitiesdll/iobserver.h"

#include <cstdint>
#include <map>
#include <set>
#include <vector>

class DataModelObserverInterfaces;
class FeatureId;
class FeatureServices;
class ICapabilitiesIntegrator;

/// Learns the contexts (lists of features, by their paths with zeroed list
/// items) from the capabilities' supported-features changes, and the concrete
/// items of the lists from the item counts of the current settings. A
/// feature's entry is made when it is first asked about and then kept up to
/// date. One thread at a time.
class QDENGINE_API FeatureContextTracker final : public IObserver, public DataSource
{
public:
    FeatureContextTracker();

    void RegisterForIntegrateSourceDataChanges(DataModelObserverInterfaces& oInterfaces) override;
    void IntegrateSourceData(SourceDataIntegratorInterfaces& oInterfaces) override;
    void UpdateCurrentSettings(FeatureServices& oServices) override;
    void ProcessNotification(const INotification& oNotification, std::uint32_t uiPriority) override;
    CVString GetDumpDisplayString(bool bFlag = false) const override;

    /// Appends, for each context in which `oFeature` is supported, its
    /// concrete contexts (`fConcrete`) or the context with zeroed list items.
    void GetSupportedContextsForFeature(const FeatureId& oFeature,
                                        std::vector<FeatureIdWithContext>& voContexts,
                                        bool fConcrete);
    /// Appends the concrete contexts of every context known.
    void GetAllConcreteContexts(std::vector<FeatureIdWithContext>& voContexts) const;

private:
    struct PathLess
    {
        bool operator()(const FeatureIdWithContext& a, const FeatureIdWithContext& b) const
        {
            return a.LessThan(b);
        }
    };
    using PathSet = std::set<FeatureIdWithContext, PathLess>;

    void SupportedFeaturesChanged(const FeatureIdWithContext& oSetting);
    void ListChanged(const FeatureIdWithContext& oSetting);
    bool IsSupportedIn(const FeatureIdWithContext& oContext, std::int32_t iFeature) const;

    /// Context (zeroed items) to its concrete contexts, in item order.
    std::map<FeatureIdWithContext, std::vector<FeatureIdWithContext>, PathLess> m_mapContexts;
    /// Feature to the contexts in which the capabilities support it.
    std::map<std::int32_t, PathSet> m_mapFeatureContexts;
    DataModelObserverInterfaces* m_poDataModelObserverInterfaces = nullptr;
    ICapabilitiesIntegrator* m_poCapabilitiesIntegrator = nullptr;
    FeatureServices* m_poFeatureServices = nullptr;
};
