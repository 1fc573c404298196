// A driver configuration module that answers DeviceCapabilities for the
// paper list alone: A4, Letter, A4 again and a size of the driver's own
// (256), so that a reader sees each standard size once and the driver's own
// left out.
#include "platform/core/lasterror.h"
#include "platform/exports.h"
#include "platform/printsystem/documentproperties.h"
#include "platform/wintypes.h"

#include <algorithm>
#include <cstring>
#include <iterator>

namespace
{

constexpr WORD kDeviceCapabilityPapers = 2;
constexpr WORD kawPapers[] = {9, 1, 9, 256};

}  // namespace

extern "C" QD_EXPORT LONG QdDrvDeviceCapabilities(HANDLE /*hPrinter*/,
                                                  const WCHAR* /*pszDeviceName*/, WORD wCapability,
                                                  void* pvOutput, DWORD cbOutput,
                                                  const DEVMODEW* /*poDevmode*/,
                                                  DWORD /*cbDevmode*/)
{
    if (wCapability != kDeviceCapabilityPapers)
    {
        platform::SetLastError(ERROR_NOT_SUPPORTED);
        return -1;
    }
    constexpr LONG lCount = static_cast<LONG>(std::size(kawPapers));
    if (pvOutput == nullptr)
        return lCount;
    if (cbOutput < sizeof kawPapers)
    {
        platform::SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return -1;
    }
    std::memcpy(pvOutput, kawPapers, sizeof kawPapers);
    return lCount;
}
