// MsFeatureManager: the core driver's settings as a data source of the data
// model, and the way back from the data model into the DEVMODE.
#pragma once

#include "complugins/msdevmode/msdevmodevaluemapper.h"
#include "driverpackage/qdstep/workflowcontract.h"
#include "platform/printsystem/printoeminterfaces.h"
#include "utilities/utilitiesdll/idatasource.h"
#include "utilities/utilitiesdll/iobserver.h"

#include <memory>

class ListOfFeaturesRef;

/// Data source 1 of the data model. During population it declares the
/// data-model rows of its strategy (in table order) as the job's supported
/// and required features with their value tables as options, sets their
/// defaults (the tables' first rows, scale 100, other numbers 1, the colour
/// mode by "color-supported"), places the DEVMODE's paper and, when the
/// negative image is offered, adds the constraint of the condition
/// "vdrv-booklet" = true on the condition "vdrv-ms-ps-negative-image" = off.
/// It follows the copies range ("vdrv-ms-copies" gets it, 1 to 9999 when
/// missing or out of that span; "vdrv-ms-scale" always 10 to 400) and, once,
/// the current input tray.
///
/// The workflow library calls SetCurrentMsSettingsFromDataModel (data model
/// into DEVMODE) and SetCurrentMsPublicAndPrivateDmSettingsInDataModel
/// (DEVMODE into data model) through the workflow contract's feature-manager
/// interface. Owns its strategy. One thread at a time.
class QDUI_API MsFeatureManager final : public MsDevmodeValueMapper,
                                        public IWorkflowFeatureManager,
                                        public DataSource,
                                        public IObserver
{
public:
    /// Takes the strategy over.
    MsFeatureManager(HANDLE hPrinter, std::unique_ptr<MsDevmodeBase> poStrategy,
                     VDevmode* poDevmode, MsDevmodeServices* poServices);
    ~MsFeatureManager() override;

    /// The DEVMODE into the current settings: every data-model row (kind 1:
    /// orientation, scale and resolution only), the paper, and unless kind
    /// is 1 the input tray and "sides" (when it is specified and dmDuplex is
    /// not -1), under one mass set.
    void SetCurrentMsPublicAndPrivateDmSettingsInDataModel(FeatureServices& oFeatures,
                                                           int iKind) override;
    /// The value mapper's write of the current settings into the DEVMODE.
    void SetCurrentMsSettingsFromDataModel(FeatureServices& oFeatures, int iKind,
                                           bool fUseDefaults) override
    {
        MsDevmodeValueMapper::SetCurrentMsSettingsFromDataModel(oFeatures, iKind, fUseDefaults);
    }
    DataSource& GetDataSourcePart() override { return *this; }
    void SetResultValue(int iResult) override { m_iResult = iResult; }
    /// -1 from creation; 0 once a property sheet closed with OK and wrote
    /// the settings into the DEVMODE.
    int GetResultValue() const { return m_iResult; }

    // DataSource.
    void RegisterForIntegrateSourceDataChanges(DataModelObserverInterfaces& oInterfaces) override;
    void IntegrateSourceData(SourceDataIntegratorInterfaces& oInterfaces) override;
    void RegisterForCurrentSettingsChanges(DataModelObserverInterfaces& oInterfaces) override;
    void SaveFeatureServicesReferenceForUpgradeHandling(FeatureServices& oServices) override;
    void UpdateCurrentSettings(FeatureServices& oServices) override;
    void UnregisterForCurrentSettingsChanges(DataModelObserverInterfaces& oInterfaces) override;
    /// Exports nothing.
    bool ExportSettings(AttributeBytesNameSpacesId& oNameSpace,
                        AttributeBytesRawList& oList) override;
    void Dump() const override {}

    // IObserver.
    void Dump(bool) const override {}
    void ProcessNotification(const INotification& oNotification, std::uint32_t uiPriority) override;

    /// The least and most copy counts the data model's "vdrv-ms-copies"
    /// takes (1 to 9999, the widest, when the data model has no such
    /// feature or range: then it leaves the count as it is); false before
    /// the data model handed its feature services over.
    bool GetCopiesRange(int& iLeast, int& iMost) const;
    /// The current input tray from the strategy's dmDefaultSource.
    void SetInputTrayInDataModel(FeatureServices& oFeatures);
    /// The DEVMODE's paper into the settings (the defaults when `fDefaults`),
    /// matched among the page sizes by number, form name or size.
    void SetPaperSizeInDataModel(ListOfFeaturesRef& oSettings, bool fDefaults);

private:
    void SetMsDefaultsInDataModel(SourceDataIntegratorInterfaces& oInterfaces);
    void AddNegativeImageBookletConstraint(SourceDataIntegratorInterfaces& oInterfaces);
    void ApplyCopiesRange();

    std::unique_ptr<MsDevmodeBase> m_poOwnedStrategy;
    SourceDataIntegratorInterfaces* m_poIntegrator = nullptr;
    FeatureServices* m_poFeatures = nullptr;
    DataModelObserverInterfaces* m_poObservers = nullptr;
    int m_iResult = -1;  ///< -1 until the library gives its result
    bool m_fTrayPending = false;
};

/// A manager over the core helper (with a helper) or the byte positions of
/// the private DEVMODE (without one) for the public DEVMODE of `poDevmode`.
QDUI_API std::unique_ptr<MsFeatureManager> CreateMsFeatureManager(HANDLE hPrinter,
                                                                  VDevmode* poDevmode,
                                                                  IPrintCoreHelper* poHelper,
                                                                  MsDevmodeServices* poServices);
