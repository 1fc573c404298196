// MsDevmodeServices: what the DEVMODE value mapper and the feature manager ask
// of the application feature services of a printer and DEVMODE.
#pragma once

#include "complugins/vdevmode/devmodefeatureservices.h"
#include "platform/wintypes.h"

#include <cstdint>
#include <vector>

class ProductData;

/// The application feature services as the value mapper uses them, beside
/// the page sizes and resolutions of the DEVMODE helpers. Used on one thread.
class MsDevmodeServices : public DevmodeFeatureServices
{
public:
    /// The printer's product data, or null.
    virtual ProductData* GetProductData() = 0;
    /// Whether the printer takes the bin (dmDefaultSource) as a tray.
    virtual bool IsTraySupported(short sDefaultSource) = 0;
    /// Takes the DEVMODE, marks it changed and re-reads what depends on it.
    virtual void SetDevmode(DEVMODEW* poDevmode, DWORD cbReceived) = 0;
    /// The Windows bin of an "input-tray" ValueId; 0 when it has none.
    virtual short GetMsTrayId(std::int32_t iTrayValueId) = 0;
    /// The "input-tray" ValueId of a Windows bin.
    virtual std::int32_t GetTrayValueId(short sBin) = 0;
    /// The page size that suits a width and length best among the
    /// candidates (all page sizes of that size when there are none), for a
    /// "media-type" ValueId; with `fPreferDefault` and two or more candidates
    /// the default paper of the paper units (A4 or Letter).
    virtual DevmodePageSize GetBestMatchPageSize(
        const Dimension& oWidth, const Dimension& oLength, std::int32_t iMediaType,
        bool fPreferDefault, const std::vector<DevmodePageSize>& voCandidates) = 0;
};
