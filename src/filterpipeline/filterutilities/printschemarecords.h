// The small value records through which the filter print ticket hands out
// Print Schema settings. Lengths are micrometres unless a field says
// otherwise; a value id is a number of the core library's value vocabulary.
#pragma once

#include "datamodel/attributes/datamodelids.h"
#include "platform/gdi/gditypes.h"
#include "platform/wintypes.h"
#include "utilities/utilitiesdll/cvstring.h"

#include <cstdint>
#include <cstring>

namespace PrintSchema
{

namespace PageMediaSize
{
struct PageMediaSizeData
{
    std::int32_t iWidth = 215900;
    std::int32_t iHeight = 279400;
};
}  // namespace PageMediaSize

namespace OutputPaperSize
{
struct OutputPaperSizeData
{
    std::int32_t iWidth = 215900;
    std::int32_t iHeight = 279400;
    std::int32_t iMediaSizeValueId = DataModelIds::VAL_UNSPECIFIED;  ///< "unspecified"
    bool bFromOutputSizeSetting = false;
};
}  // namespace OutputPaperSize

namespace PageImageableSize
{
struct PageImageableData
{
    std::int32_t iImageableSizeWidth = 0;
    std::int32_t iImageableSizeHeight = 0;
    std::int32_t iOriginWidth = 0;
    std::int32_t iOriginHeight = 0;
    std::int32_t iExtentWidth = 0;
    std::int32_t iExtentHeight = 0;
};
}  // namespace PageImageableSize

namespace NUp
{
struct NUpData
{
    std::int32_t iFirst = 0;  ///< set by nothing here; for the consuming filter
    std::int32_t iPagesPerSheet = 1;
    std::int32_t iThird = 0;  ///< set by nothing here
    std::int32_t iOutlinesValueId = DataModelIds::VAL_VDRV_PAGE_LAYOUT_OUTLINES_OFF;  ///< "off"
    std::int32_t iMarginsValueId =
        DataModelIds::VAL_VDRV_MARGINS_STANDARD;  ///< "vdrv-margins-standard"
};
}  // namespace NUp

namespace PageScaling
{
/// Anchor numbers of `PageScalingData::iAnchor`; never renumber.
enum EAnchor : std::int32_t
{
    kAnchorBottom = 0,
    kAnchorBottomLeft = 1,
    kAnchorBottomRight = 2,
    kAnchorCenter = 3,
    kAnchorLeft = 4,
    kAnchorRight = 5,
    kAnchorTop = 6,
    kAnchorTopLeft = 7,
    kAnchorTopRight = 8,
};

struct PageScalingData
{
    std::int32_t iScalingKind = 6;  ///< 6 untouched, 5 read from the driver's settings
    std::int32_t iOffsetWidth = 0;
    std::int32_t iOffsetHeight = 0;
    std::int32_t iScaleWidth = 100;  ///< percent
    std::int32_t iScaleHeight = 100;
    std::int32_t iAnchor = kAnchorCenter;
    bool bFitForced = false;
    std::int32_t iFitForceValueId = DataModelIds::VAL_NO_SCALE;      ///< "no-scale"
    std::int32_t iPageRotationValueId = DataModelIds::VAL_ROTATE_0;  ///< "rotate-0"
    std::int32_t iMirrorValueId = DataModelIds::VAL_VDRV_MS_PS_MIRRORED_IMAGE_MS_OFF;  ///< "ms-off"
};
}  // namespace PageScaling

namespace Binding
{
struct BindingData
{
    std::int32_t iFirst = 0;         ///< set by nothing here
    std::int32_t iBindingKind = 13;  ///< 2 booklet, 3 right-hand-fold booklet
    std::int32_t iGutter = 0;        ///< 1/96 inch
    std::int32_t iCreep = 0;         ///< 1/960 inch
};
}  // namespace Binding

namespace JobDuplexAllDocumentsContiguously
{
enum EDuplexOption : std::int32_t
{
    OneSided = 0,
    TwoSidedLongEdge = 1,
    TwoSidedShortEdge = 2,
};
}  // namespace JobDuplexAllDocumentsContiguously

namespace PageOrientation
{
enum EOrientationOption : std::int32_t
{
    Landscape = 0,
    Portrait = 1,
    ReverseLandscape = 2,
    ReversePortrait = 3,
};
}  // namespace PageOrientation

namespace PrintPreview
{
enum EPrintPreviewOption : std::int32_t
{
    PrintPreviewOn = 0,
    PrintPreviewOff = 1,
};
}  // namespace PrintPreview

namespace Watermark
{
/// The text of a watermark: its font (1/96 inch), size and colour.
struct WatermarkTextData
{
    WatermarkTextData()
    {
        std::memset(&oFont, 0, sizeof oFont);
        oFont.lfWeight = 400;
        oFont.lfOutPrecision = 7;
        oFont.lfQuality = 5;
        const char16_t* pszArial = u"Arial";
        for (int i = 0; pszArial[i] != u'\0'; ++i)
            oFont.lfFaceName[i] = pszArial[i];
    }
    LOGFONTW oFont;
    std::int32_t iFontSizeInPoints = 72;
    CVString sText;
    CVString sColour = u"#000000";
    CVString sSecond;  ///< set by nothing here
};

struct WatermarkImageData
{
    CVString sImageFile;
    std::int32_t iFirst = 0;   ///< set by nothing here
    std::int32_t iSecond = 0;  ///< set by nothing here
    float fDpiX = 96.0f;
    float fDpiY = 96.0f;
};

/// A watermark ready to draw; lengths in 1/96 inch unless said otherwise.
struct WatermarkData
{
    /// Kinds of watermark. Never renumber.
    enum EKind : std::int32_t
    {
        kText = 0,
        kTimeStamp = 1,
        kImage = 2,
        kNone = 4,
    };
    std::int32_t iKind = kNone;
    float fTextX = 0;  ///< left edge of the measured text
    float fTextY = 0;  ///< its baseline
    float fTextWidth = 816.0f;
    float fTextHeight = 1056.0f;
    double dOffsetX = 0;
    double dOffsetY = 0;  ///< y grows upward: stored negated
    double dPageWidth = 816.0;
    double dPageHeight = 1056.0;
    std::int32_t iDensity = 25;  ///< percent
    std::int32_t iRotation = 0;  ///< degrees, negative counter-clockwise
    float fImageScale = 0;
    std::int32_t iDrawMode = 2;  ///< 0 background, 1 blended, 2 foreground
    bool bFirstPageOnly = false;
    WatermarkTextData oText;
    WatermarkImageData oImage;
    HANDLE hUserToken = nullptr;
    PageImageableSize::PageImageableData oImageableArea;  ///< origin in micrometres
};
}  // namespace Watermark

}  // namespace PrintSchema
