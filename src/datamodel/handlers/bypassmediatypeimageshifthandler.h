// BypassMediaTypeImageShiftHandler: the tab media features of the bypass
// tray (the image margin, its units, the tab order count) and the
// user-interface choice of the margin, kept in step with the margin.
#pragma once

#include "platform/exports.h"
#include "utilities/utilitiesdll/idatasource.h"
#include "utilities/utilitiesdll/iobserver.h"

#include <cstdint>

class Dimension;
class ValueId;

/// When the printer supports a bypass tray media type, offers the margin (0
/// to 15 mm, default 0), its units (required), the tab order count (0 to
/// 99, default 3, required) and the margin choice; a margin of 0 chooses
/// none, 0.5 inch (with inch units) the inch preset, 12.7 mm (with
/// millimetre units) the millimetre preset, any other the custom choice.
/// One thread at a time.
class QDENGINE_API BypassMediaTypeImageShiftHandler final : public DataSource, public IObserver
{
public:
    BypassMediaTypeImageShiftHandler() = default;

    void RegisterForIntegrateSourceDataChanges(DataModelObserverInterfaces& oInterfaces) override;
    void IntegrateSourceData(SourceDataIntegratorInterfaces& oInterfaces) override;
    void RegisterForCurrentSettingsChanges(DataModelObserverInterfaces& oInterfaces) override;
    void UpdateCurrentSettings(FeatureServices& oServices) override;
    void ProcessNotification(const INotification& oNotification, std::uint32_t uiPriority) override;

    /// The margin choice's keyword for a margin shown in these units: the
    /// margin in tenths of a millimetre or of an inch against the presets;
    /// with units that are neither, a zero margin is none, any other custom.
    static const char16_t* MarginChoice(const Dimension& oMargin, const ValueId& oUnits);

private:
    void AddTabMarginSupport();
    void UpdateMarginChoice();

    SourceDataIntegratorInterfaces* m_poSourceDataIntegratorInterfaces = nullptr;
    FeatureServices* m_poFeatureServices = nullptr;
};
