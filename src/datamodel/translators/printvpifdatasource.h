// PrintVpifDataSource: keeps "vdrv-print-vpif", whether the job ticket is
// printed with a job, in step with the capabilities that name the features
// for which the ticket is wanted.
#pragma once

#include "datamodel/attributes/datamodelids.h"
#include "platform/exports.h"
#include "utilities/utilitiesdll/idatasource.h"
#include "utilities/utilitiesdll/iobserver.h"
#include "utilities/utilitiesdll/sharedptr.h"

#include <cstdint>
#include <set>

class ConstraintMkIIDefinition;

/// While the printer supports "vdrv-print-vpif" and the features that want
/// the ticket (its supported-feature sets) are not known yet, the ticket is
/// printed by default. Once they are known the default is not to print it,
/// and constraints switch it on as soon as one of the listed features is set
/// ("insert-sheet", "page-overrides" and "hold-for-authentication" through
/// their own switches; the user-name features and lists of collections take
/// no part); one more preference turns it off while every listed feature is
/// unset. A second batch of features before the engine starts adds the new
/// features' constraints and replaces that last preference by one over every
/// feature seen, so that an earlier feature set keeps the ticket on. Without
/// support the default is false and unspecified.
///
/// Observes the capabilities and the default settings during the model's
/// integration only. Owned by the data model, which outlives the interfaces
/// it hands over; one thread.
class QDENGINE_API PrintVpifDataSource final : public DataSource, public IObserver
{
public:
    /// Modes of the default: 1 false and unspecified, 2 true, 3 false.
    enum DefaultModeEnum : std::int32_t
    {
        DEFAULT_MODE_UNSPECIFIED = 1,
        DEFAULT_MODE_TRUE = 2,
        DEFAULT_MODE_FALSE = 3,
    };

    PrintVpifDataSource();
    ~PrintVpifDataSource() override;

    void RegisterForIntegrateSourceDataChanges(DataModelObserverInterfaces& oInterfaces) override;
    void UnregisterForIntegrateSourceDataChanges(DataModelObserverInterfaces& oInterfaces) override;
    void IntegrateSourceData(SourceDataIntegratorInterfaces& oInterfaces) override;
    void UpdateCurrentSettings(FeatureServices& oServices) override;

    void ProcessNotification(const INotification& oNotification, std::uint32_t uiPriority) override;

private:
    void Register(DataModelObserverInterfaces& oInterfaces, bool fRegister, bool fDefaultOnly);
    void ProcessJobCapabilitiesChange();
    void ProcessTicketFeatureSetsChange();
    void ProcessPrintVpifDefaultChange();
    void SetPrintVpifDefault(DefaultModeEnum eMode);
    void AddPrintVpifConstraints(const std::set<DataModelIds::tagFeatureEnum>& oFeatures);

    SourceDataIntegratorInterfaces* m_poIntegrator = nullptr;
    DataModelObserverInterfaces* m_poObservers = nullptr;
    FeatureServices* m_poFeatureServices = nullptr;
    bool m_fCapabilitiesKnown = false;
    bool m_fTicketSupported = false;
    bool m_fFeatureSetsKnown = false;
    bool m_fConstraintsBuilt = false;
    bool m_fRegistered = false;
    std::set<DataModelIds::tagFeatureEnum> m_oTicketFeatures;
    /// The all-unset preference last handed over; replaced by a later batch.
    SharedPtr<ConstraintMkIIDefinition> m_poAllUnset;
};
