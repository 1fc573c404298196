// MsCachedDeviceCapabilities and ImageableAreaDeviceCapabilities: the
// short-lived objects that give one list of capability records for a printer
// without touching a long-lived handler's state.
#pragma once

#include "complugins/devcaps/devicecapabilitygroups.h"
#include "platform/exports.h"
#include "platform/wintypes.h"

#include <memory>
#include <vector>

class MSDeviceCapabilities;
class VDevmode;

/// Made on the caller's stack for one list: owns a fresh handler of the
/// caller's kind; kinds 3, 10500 and 10501 delete the printer's capability
/// caches before the first list. The `VDevmode` is the caller's (may be null). One thread.
class QDUI_API MsCachedDeviceCapabilities
{
public:
    MsCachedDeviceCapabilities(VDevmode* poDevmode, DWORD dwKind);
    virtual ~MsCachedDeviceCapabilities();
    MsCachedDeviceCapabilities(const MsCachedDeviceCapabilities&) = delete;
    MsCachedDeviceCapabilities& operator=(const MsCachedDeviceCapabilities&) = delete;

    /// The 152-byte paper records (empty when the handler has none).
    void GetPaperList(std::vector<DevCapsPaperEntry>& voOut, HANDLE hPrinter);
    /// The 76-byte resolution records.
    void GetResolutionList(std::vector<DevCapsResolutionEntry>& voOut, HANDLE hPrinter);
    /// The 56-byte bin records.
    void GetBinList(std::vector<_tag_InputBinRec>& voOut, HANDLE hPrinter);

    MSDeviceCapabilities& GetHandler() { return *m_poHandler; }
    virtual void Dump() const {}

private:
    /// Deletes the printer's caches when the kind asks for it, once.
    void DeleteCachesOnce(HANDLE hPrinter);

    std::unique_ptr<MSDeviceCapabilities> m_poOwned;
    MSDeviceCapabilities* m_poHandler;  ///< the one the lists use
    VDevmode* m_poDevmode;              ///< not owned
    bool m_fDeletePending = false;      ///< kinds 3, 10500, 10501 until the first list
};

/// An empty object that the plug-in's device-capability entry makes for the
/// length of one query.
class QDUI_API ImageableAreaDeviceCapabilities
{
public:
    ImageableAreaDeviceCapabilities() = default;
    virtual ~ImageableAreaDeviceCapabilities() = default;
    virtual void Dump() const {}
};
