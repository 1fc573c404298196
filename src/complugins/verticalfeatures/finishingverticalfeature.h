// FinishingVerticalFeature: the driver's feature `vdrv-device-staple` (252),
// which tells the user interface whether the printer as configured can
// staple, kept in step with the installed output delivery unit, the finishing
// values and the driver's model family; data source 9 of the data model.
#pragma once

#include "platform/exports.h"
#include "platform/wintypes.h"
#include "utilities/utilitiesdll/idatasource.h"
#include "utilities/utilitiesdll/iobserver.h"

#include <cstdint>

class CapabilitiesManager;
class FeatureServices;

/// Made by the data-source provider; lives as long as the data sources of
/// its workflow object. The kept integrator interfaces and feature services
/// are the data model's. One thread at a time; nothing here throws on its
/// own account.
class QDUI_API FinishingVerticalFeature final : public IObserver, public DataSource
{
public:
    /// The values of 252 (sent in settings; never renumber).
    static constexpr std::int32_t kStaplingCapable = 7720;
    static constexpr std::int32_t kNotStaplingCapable = 7721;
    /// The unit value of 263 whose stapling depends on the finishing values.
    static constexpr std::int32_t kUnitInstalled = 7787;

    FinishingVerticalFeature();
    ~FinishingVerticalFeature() override;
    FinishingVerticalFeature(const FinishingVerticalFeature&) = delete;
    FinishingVerticalFeature& operator=(const FinishingVerticalFeature&) = delete;

    // DataSource.
    /// Adds 252 under `vdrv-job` with its two values; its default is 7721.
    void IntegrateSourceData(SourceDataIntegratorInterfaces& oInterfaces) override;
    /// Value changes of 926/263, 144 and 574 in the current settings.
    void RegisterForCurrentSettingsChanges(DataModelObserverInterfaces& oInterfaces) override;
    void UpdateCurrentSettings(FeatureServices& oServices) override;
    void UnregisterForCurrentSettingsChanges(DataModelObserverInterfaces&) override {}
    bool ExportSettings(AttributeBytesNameSpacesId&, AttributeBytesRawList&) override
    {
        return false;
    }

    // IObserver.
    /// Runs `UpdateStapleCapability` once for a bundle that holds a change of
    /// 144, 263 or 574.
    void ProcessNotification(const INotification& oNotification, std::uint32_t uiPriority) override;

    /// Sets 252 in the current settings: 7720 when 7720 is supported, the
    /// unit staples and the model family is neither 8840 nor 8843, else
    /// 7721. Nothing when 252 is unsupported or no services are kept.
    void UpdateStapleCapability();

    /// Whether an output delivery unit (a value id of 263) staples: 7787
    /// when the supported values of `finishings` (144) hold a stapling value
    /// (false without capabilities), a unit of the stapling list, no other.
    static bool IsFinishingKindAvailable(std::int32_t iUnit, const CapabilitiesManager* poCaps);
    /// The same over the kept feature services.
    bool IsFinishingKindAvailable(std::int32_t iUnit) const;

    /// The bound printer, as the data-source provider hands it.
    void SetPrinter(HANDLE hPrinter) { m_hPrinter = hPrinter; }
    HANDLE GetPrinter() const { return m_hPrinter; }

    /// Whether a value of 144, or of 263, is in the stapling lists.
    static bool IsStaplingFinishing(std::int32_t iValue);
    static bool IsStaplingUnit(std::int32_t iValue);

private:
    HANDLE m_hPrinter = nullptr;                               ///< not owned
    SourceDataIntegratorInterfaces* m_poIntegrator = nullptr;  ///< not owned
    FeatureServices* m_poFeatureServices = nullptr;            ///< not owned
};
