// The job settings that decide how the watermark of a GDI job is drawn, and
// the generator flags they give.
#pragma once

#include "complugins/halftone/pclhalftone.h"
#include "platform/wintypes.h"
#include "utilities/utilitiesdll/cvstring.h"

/// What the watermark generator is told about a job. Option fields hold
/// value ids (5001 when the job has none).
struct WatermarkJobSettings
{
    int iDrawMode = 7172;
    int iFirstPage = 7481;
    std::uint64_t ullCapability = 0;
    int iGraphicsMode = 5001;
    bool fLayoutActive = false;
    bool fRightHandFold = false;
    int iPageLayout = 7240;
    int iMirroredImage = 5001;       ///< vdrv-ms-ps-mirrored-image
    int iSubsequentRotation = 5001;  ///< vdrv-subsequent-rotation
    int iIntelligentRotation = 5001;
    int iOrientation = 5011;
    int iExpectedOrientation = 5011;  ///< of the sheet
    bool fRawDataType = false;
    int iControllerFamily = 5001;
    CVString sApplication;
    int iMargins = 5001;
    int iHonorOutputSize = 5001;
};

/// The flags of `Gen5vGenerateWmPDL` for the job.
DWORD ComputeWatermarkFlags(const WatermarkJobSettings& oJob);

class VDevmode;

/// The core driver's halftone kind and resolution of the job; unspecified
/// (the halftone's defaults) when its part of the DEVMODE cannot be read.
PclHalftoneCoreSettings ReadCoreHalftoneSettings(HANDLE hPrinter, VDevmode& oView);
