// The device-capability queries of the UI plug-in that the filters' page
// helpers make: the page margins (65518) and the forms list (65525). The
// plug-in's device-capability handler answers them, reached through the print
// system's DeviceCapabilities unless another handler is installed.
#pragma once

#include "platform/exports.h"
#include "platform/wintypes.h"

#include <cstddef>
#include <cstdint>

/// The private query indexes.
inline constexpr WORD kDeviceCapabilityPageMargins = 65518;
inline constexpr WORD kDeviceCapabilityFormsList = 65525;

/// One query of the print system's device-capability call for a printer by
/// name (no port), under the calling thread's token.
class QDTICKET_API IXpsFilterDeviceCapabilities
{
public:
    virtual ~IXpsFilterDeviceCapabilities() = default;

    /// Answers query `wCapability`: the count of records (65525) or of bytes
    /// written (65518); -1 for a failure. With a null output only the count is
    /// answered. The output holds `cbOutput` bytes and nothing is written
    /// beyond them. The DEVMODE (`cbDevmode` bytes) may be null.
    virtual int DeviceCapabilities(const char16_t* pszPrinter, WORD wCapability, void* pvOutput,
                                   std::size_t cbOutput, const BYTE* pbDevmode,
                                   std::size_t cbDevmode) = 0;

    /// The installed handler; the print system's when none is.
    static IXpsFilterDeviceCapabilities* Get();
    /// Installs `poQueries` (not owned; null removes it).
    static void Set(IXpsFilterDeviceCapabilities* poQueries);
};
