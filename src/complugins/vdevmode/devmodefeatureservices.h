// DevmodeFeatureServices: what the DEVMODE paper and resolution helpers ask of
// the application feature services (page sizes, paper units, resolutions).
#pragma once

#include "platform/wintypes.h"
#include "utilities/utilitiesdll/cvstring.h"
#include "utilities/utilitiesdll/dimension.h"

#include <cstdint>
#include <vector>

/// One page size of the data model as the public DEVMODE needs it.
struct DevmodePageSize
{
    WORD wMsPaperNumber = 0;         ///< the Windows paper number; 0: none
    Dimension oWidth;                ///< cross-feed size
    Dimension oLength;               ///< feed size
    std::int32_t iPageSizeType = 0;  ///< PageSizeTypeEnum (25003 named custom, 25007 transient)
    CVString sMsFormName;            ///< the Windows form name; may be empty
    CVString sDisplayString;         ///< the name shown to the user
    std::int32_t iValueId = 0;       ///< its "vdrv-media-size-option" ValueId; 0: unknown
};

/// A resolution: cross-feed and feed values in a resolution unit (3: dots per
/// inch).
struct DevmodeResolution
{
    LONG lCrossFeed = 0;
    LONG lFeed = 0;
    std::int32_t iUnits = 3;
};

/// The application feature services as the DEVMODE helpers use them. The
/// services of a printer and DEVMODE implement it; the helpers take a null
/// pointer where none are at hand. Used on one thread.
class DevmodeFeatureServices
{
public:
    virtual ~DevmodeFeatureServices() = default;

    /// The page sizes of a Windows paper number, best first.
    virtual std::vector<DevmodePageSize> GetPageSizesByPaperNumber(short sPaperNumber) = 0;
    /// The page sizes of a form name, best first.
    virtual std::vector<DevmodePageSize> GetPageSizesByFormName(const CVString& sFormName) = 0;
    /// The page sizes of a width and length in tenths of a millimetre.
    virtual std::vector<DevmodePageSize> GetPageSizesByDimensions(LONG lWidth, LONG lLength,
                                                                  bool fMatchWidth,
                                                                  bool fMatchLength) = 0;
    /// The paper units value ("drv-units-inches" is 7492).
    virtual std::int32_t GetPaperUnits() = 0;
    /// The page size of a media-size value ("na-letter" 6430, "iso-a4" 6436).
    virtual bool GetPageSizeOfValue(std::int32_t iValue, DevmodePageSize& oPageSize) = 0;
    virtual bool IsResolutionSupported(const DevmodeResolution& oResolution) = 0;
    virtual DevmodeResolution GetNearestSupportedResolution(
        const DevmodeResolution& oResolution) = 0;
};
