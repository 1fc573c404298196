// WatermarkVerticalFeature: the user's watermark store as the data-model
// feature "vdrv-watermark" (155) with its type (158), draw mode (156) and
// first-page (157) companions; data source 0 of the data model and observer
// of its changes and events, which keeps the selection consistent with the
// store and answers the watermark buttons.
#pragma once

#include "constraintengine/valset.h"
#include "datamodel/attributes/valueid.h"
#include "platform/gdi/gdi.h"
#include "platform/wintypes.h"
#include "utilities/utilitiesdll/cvstring.h"
#include "utilities/utilitiesdll/idatasource.h"
#include "utilities/utilitiesdll/iobserver.h"

#include <cstdint>
#include <map>
#include <tuple>
#include <vector>

class EventNotification;
class VDevmode;
class WatermarkTypeCondition;
class FeatureServices;
class ICapabilitiesIntegrator;
class ProductData;

/// Values of vdrv-watermark (155) are made by this feature: id 0 is the
/// none value and 65537 the reserved custom entry; every other store entry
/// is a user-defined value whose keyword is the decimal id and whose display
/// string is the entry's name. Names come from a file the user edits, so
/// they never become keywords. One thread at a time.
class WatermarkVerticalFeature : public IObserver, public DataSource
{
public:
    static constexpr int s_iNoneId = 0;
    static constexpr int s_iCustomId = 65537;

    WatermarkVerticalFeature();
    ~WatermarkVerticalFeature() override;
    WatermarkVerticalFeature(const WatermarkVerticalFeature&) = delete;
    WatermarkVerticalFeature& operator=(const WatermarkVerticalFeature&) = delete;

    /// Clears the kept feature services, then keeps the printer and whether
    /// the PDL constraints apply. A null or -1 handle raises
    /// `ExceptionInvalidPrinterHandle`. The third argument (the callers at
    /// print time and the provider pass one) is not used. `poProduct` is the
    /// printer's product data when the caller has it bound already: whether
    /// the model needs the driver's collation is read from it here, and the
    /// integration binds no workflow library of its own to learn it.
    void Initialize(HANDLE hPrinter, bool fConstraintsEnabled, bool fUnused = false,
                    ProductData* poProduct = nullptr);

    /// The store path: the cached one, else "VlkWmV5.ini" in the folder
    /// "Velkor" of the user's application data, seeding a store that does not exist yet with the
    /// three preset watermarks once its folder could be made. Empty when the user's folder cannot
    /// be found.
    CVString GetWatermarkIniPath();
    /// Sets the cached store path (a host that keeps the store elsewhere).
    void SetWatermarkIniPath(const CVString& sPath) { m_sIniPath = sPath; }

    /// The store id that a DEVMODE's watermark setting names (its user-defined
    /// value's keyword, else its option value); 0 when it names none.
    static int GetWatermarkIdFromDevmode(VDevmode& oDevmode);

    /// Makes the folder "Velkor" of the user's application data for printer events 1, 3, 9, 10500
    /// and 10501.
    static void CreateUserDriverDataFolder(HANDLE hPrinter, int iEventCode);

    // DataSource.
    void IntegrateSourceData(SourceDataIntegratorInterfaces& oInterfaces) override;
    void RegisterForCurrentSettingsChanges(DataModelObserverInterfaces& oInterfaces) override;
    void UpdateCurrentSettings(FeatureServices& oServices) override;
    void UnregisterForCurrentSettingsChanges(DataModelObserverInterfaces& oInterfaces) override;
    bool ExportSettings(AttributeBytesNameSpacesId& oNameSpace,
                        AttributeBytesRawList& oList) override;

    // IObserver.
    void ProcessNotification(const INotification& oNotification, std::uint32_t uiPriority) override;

    /// Lists the store as the options of 155; does nothing without a saved
    /// integrator.
    void UpdateWatermarkList(bool fAppend, bool fEnumerate, bool fAddTypeConstraint);
    /// The value of store entry `iId` named `sName`.
    ValueId GetWatermarkValueId(int iId, const CVString& sName);
    /// 0 OK, 1 Apply, 2 Cancel (forget the interfaces), 5 delete the selected
    /// watermark after asking; others do nothing.
    void OnUiButton(int iButton);
    /// Forgets the data model's interfaces when the dialog that built it
    /// closes.
    void ForgetDataModel()
    {
        m_poIntegrator = nullptr;
        m_poFeatureServices = nullptr;
    }

    /// The selected value of 155 in the current settings (5001 without
    /// feature services).
    ValueId GetSelectedWatermarkValue() const;
    /// The store id of a value of 155: 0 none, 65537 custom, the decimal
    /// keyword of a user-defined value, -1 for 5001.
    int GetWatermarkIdFromValue(const ValueId& oValue) const;
    bool IsSelectedWatermarkValid(int iId);
    void SelectCurrentWatermark();

    int GetWatermarkId() const { return m_iWatermarkId; }
    ValueId GetNoneValue() const { return m_oNoneValue; }
    ValueId GetCustomValue() const { return m_oCustomValue; }
    ValueId GetDraftValue() const { return m_oDraftValue; }
    const std::map<int, int>& GetTypeTable() const { return m_oTypeTable; }
    std::uint64_t GetDriverCapability() const { return m_ullDriverCapability; }
    HANDLE GetPrinter() const { return m_hPrinter; }

    /// At the start of a GDI job: has the watermark library build the job's
    /// watermark fragment and hands it to the core driver (escape
    /// 0xF4357504). Nothing inside the spooler. The DEVMODE argument is not
    /// used: the job's own DEVMODE is job item 1.
    HRESULT ProcessJobWatermark(HANDLE hPrinter, HDC hdc, DEVMODEW* poDevmode);
    /// 0 also when the job prints no watermark; E_FAIL when the fragment
    /// cannot be made. The DEVMODE's paper fields are the same afterwards.
    HRESULT CreateWatermark(HANDLE hPrinter, HDC hdc, DEVMODEW* poDevmode, DWORD cbDevmode);
    /// The watermark a job prints when its DEVMODE has no settings list.
    void SetSelectedWatermarkIdForJob(int iId) { m_iWatermarkId = iId; }

    /// Gives a specialized type condition the shared set of its kind.
    void OnTypeConditionSpecialized(WatermarkTypeCondition& oCondition);
    /// How many constraint rows the last integration added.
    int GetConstraintRowCount() const { return m_iConstraintRows; }

    /// 7201 bitmap, 7202 text, 7200 otherwise (also for ids below 1).
    DataModelIds::tagValueEnum TypeValueOfId(int iId);

protected:
    /// Removes entry `iId` from the store; non-zero on success.
    virtual int DeleteStoreEntry(const CVString& sPath, int iId);
    /// The driver's capability bits that the constraints read (the kept
    /// ones without a valid printer handle).
    virtual std::uint64_t ReadDriverCapability() const;
    /// Adds the constraint rows of the watermark controls and of the job
    /// settings that forbid a watermark.
    void AddWatermarkConstraints();
    /// Adds the constraint that forbids bitmap watermarks.
    void AddTypeConstraint();
    /// Refreshes the value sets of the cached type conditions.
    void RefreshTypeConditionValueSets();

private:
    /// (condition type, comparison, interpreted treatment of unspecified).
    using TypeConditionKey = std::tuple<int, int, int>;
    void FillTypeValueSet(const TypeConditionKey& oKey, ValSet& oSet) const;
    ICapabilitiesIntegrator* Capabilities() const;
    void ReadWatermarkDefaults();
    void OnSelectionChanged();
    void CollateStep();
    void OnEvent(const EventNotification& oEvent);
    void DeleteSelectedWatermark();
    void SetCurrentBoolean(int iFeature, bool fValue);

    HANDLE m_hPrinter = reinterpret_cast<HANDLE>(static_cast<std::intptr_t>(-1));
    bool m_fConstraintsEnabled = true;
    std::uint64_t m_ullDriverCapability = 0;
    DataModelIds::tagValueEnum m_eGraphicsMode;
    DataModelIds::tagValueEnum m_eDrawMode;
    int m_iWatermarkId = 0;
    ValueId m_oSelectedValue;
    ValueId m_oNoneValue;
    ValueId m_oCustomValue;
    ValueId m_oDraftValue;
    DataModelIds::tagValueEnum m_eFirstPage;
    CVString m_sIniPath;
    HWND m_hOwner = nullptr;
    bool m_fDriverCollation = false;
    bool m_fDriverCollationKnown = false;  ///< read from the product data given to Initialize
    SourceDataIntegratorInterfaces* m_poIntegrator = nullptr;  ///< not owned
    FeatureServices* m_poFeatureServices = nullptr;            ///< not owned
    DataModelIds::tagValueEnum m_eControllerFamily;
    DataModelIds::tagValueEnum m_ePageLayout;
    DataModelIds::tagValueEnum m_eOrientation;
    bool m_fLayoutActive = false;
    bool m_fRightHandFold = false;
    CVString m_sApplicationName;
    /// Store type (1 bitmap, 2 text, 0 unknown) of each listed value.
    std::map<int, int> m_oTypeTable;
    /// The value set of each kind of type condition the engine specialized.
    std::map<TypeConditionKey, SharedPtr<ValSet>> m_oTypeConditionSets;
    int m_iConstraintRows = 0;
};
