/*
 * Passes each list request on to an MsCachedDeviceCapabilities that lives for that one statement,
 * so this class keeps nothing between calls and the result is left in the caller's vector.
 */
#include "complugins/appfeatures/devicecapabilitylists.h"

#include "complugins/devcaps/mscacheddevicecapabilities.h"

void DeviceCapabilityLists::GetPaperList(VDevmode* poDevmode, DWORD dwKind, HANDLE hPrinter,
                                         std::vector<DevCapsPaperEntry>& voOut)
{
    MsCachedDeviceCapabilities(poDevmode, dwKind).GetPaperList(voOut, hPrinter);
}

void DeviceCapabilityLists::GetResolutionList(VDevmode* poDevmode, DWORD dwKind, HANDLE hPrinter,
                                              std::vector<DevCapsResolutionEntry>& voOut)
{
    MsCachedDeviceCapabilities(poDevmode, dwKind).GetResolutionList(voOut, hPrinter);
}

void DeviceCapabilityLists::GetBinList(VDevmode* poDevmode, DWORD dwKind, HANDLE hPrinter,
                                       std::vector<_tag_InputBinRec>& voOut)
{
    MsCachedDeviceCapabilities(poDevmode, dwKind).GetBinList(voOut, hPrinter);
}

DeviceCapabilityLists& DeviceCapabilityLists::Default()
{
    // Built on the first call and then shared, so callers must not delete it.
    static DeviceCapabilityLists s_oDefault;
    return s_oDefault;
}
