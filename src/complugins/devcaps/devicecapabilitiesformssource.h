// DeviceCapabilitiesFormsSource: the driver's forms list (the paper entries
// of the private index 0xFFF5) for the watermark capture.
#pragma once

#include "platform/exports.h"
#include "renderingutilities/watermark/watermarkcapture.h"

/// Answers the capture's forms question with the printer's paper entries:
/// from the DEVMODE's group copies inside the spooler, else from the
/// registry caches. A printer that cannot be opened, or has no papers, gives
/// an empty list. Stateless: each question uses a fresh handler.
class QDUI_API DeviceCapabilitiesFormsSource final : public IWatermarkFormsSource
{
public:
    std::vector<WatermarkFormRecord> GetForms(const WCHAR* pszPrinter,
                                              const DEVMODEW* pDevMode) override;

    /// Makes the process's one source the capture's (qdui does it on load).
    static void Install();
};
