// What the media rules of a filter ask of the printer: its list of papers and
// its paper extents. The page media size helper and the device-capability
// handler of the UI plug-in answer these, through the print system's
// DeviceCapabilities unless other queries are installed.
#pragma once

#include "datamodel/attributes/datamodelids.h"
#include "platform/exports.h"
#include "platform/wintypes.h"
#include "utilities/utilitiesdll/cvstring.h"

#include <cstdint>
#include <vector>

/// One paper of the printer's list: size in tenths of a millimetre, the
/// paper's value number and its kind (25002 an envelope).
struct XpsFilterPaperInfo
{
    std::int32_t iWidth = 0;
    std::int32_t iHeight = 0;
    std::int32_t iValue = DataModelIds::VAL_UNSPECIFIED;
    std::int32_t iKind = 0;
};

/// Answers for one printer by name; called under the printing user's token.
class QDTICKET_API IXpsFilterDeviceQueries
{
public:
    virtual ~IXpsFilterDeviceQueries() = default;

    /// The printer's papers, in the order of its forms list.
    virtual std::vector<XpsFilterPaperInfo> GetPaperInfoForAnXpsFilter(
        const CVString& sPrinterName) = 0;
    /// The device capability `wCapability` (4 the minimum extent, 5 the
    /// maximum: x in the low 16 bits, y in the high 16 bits, signed, tenths
    /// of a millimetre), as the print system answers it.
    virtual DWORD DeviceCapabilities(const CVString& sPrinterName, WORD wCapability) = 0;

    /// The installed queries; the print system's when none are.
    static IXpsFilterDeviceQueries* Get();
    /// Installs `poQueries` (not owned; null removes them).
    static void Set(IXpsFilterDeviceQueries* poQueries);
};
