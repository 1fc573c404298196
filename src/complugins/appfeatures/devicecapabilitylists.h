// DeviceCapabilityLists: where the application feature services and the tray
// handler read the printer's device-capability lists (papers, resolutions,
// input bins), so that those reads happen in one place and can be counted.
#pragma once

#include "complugins/devcaps/devicecapabilitygroups.h"
#include "platform/wintypes.h"

#include <vector>

class VDevmode;

/// The default reads each list through a short-lived
/// `MsCachedDeviceCapabilities` made over the `VDevmode` with the kind of the
/// caller's handler. One thread at a time; nothing throws.
class DeviceCapabilityLists
{
public:
    DeviceCapabilityLists() = default;
    virtual ~DeviceCapabilityLists() = default;
    DeviceCapabilityLists(const DeviceCapabilityLists&) = delete;
    DeviceCapabilityLists& operator=(const DeviceCapabilityLists&) = delete;

    /// The 152-byte paper records (the paper database).
    virtual void GetPaperList(VDevmode* poDevmode, DWORD dwKind, HANDLE hPrinter,
                              std::vector<DevCapsPaperEntry>& voOut);
    /// The 76-byte resolution records.
    virtual void GetResolutionList(VDevmode* poDevmode, DWORD dwKind, HANDLE hPrinter,
                                   std::vector<DevCapsResolutionEntry>& voOut);
    /// The 56-byte input-bin records.
    virtual void GetBinList(VDevmode* poDevmode, DWORD dwKind, HANDLE hPrinter,
                            std::vector<_tag_InputBinRec>& voOut);

    /// The reader of the process.
    static DeviceCapabilityLists& Default();
};
