// The installed device-capability handler of the filters' page helpers, and
// the default one that asks the print system.
#include "filterpipeline/filterutilities/ixpsfilterdevicecapabilities.h"

#include "platform/printsystem/documentproperties.h"

#include <algorithm>
#include <atomic>

namespace
{

std::atomic<IXpsFilterDeviceCapabilities*> g_poHandler{nullptr};

/// The print system's DeviceCapabilities, which reaches the plug-in's
/// handler through the printer's core driver as a filter's would.
class PrintSystemDeviceCapabilities final : public IXpsFilterDeviceCapabilities
{
public:
    int DeviceCapabilities(const char16_t* pszPrinter, WORD wCapability, void* pvOutput,
                           std::size_t cbOutput, const BYTE* pbDevmode,
                           std::size_t cbDevmode) override
    {
        if (pszPrinter == nullptr)
            return -1;
        const LONG l = platform::DeviceCapabilities(
            pszPrinter, wCapability, pvOutput,
            static_cast<DWORD>(std::min<std::size_t>(cbOutput, 0xFFFFFFFFu)),
            reinterpret_cast<const DEVMODEW*>(pbDevmode),
            static_cast<DWORD>(std::min<std::size_t>(cbDevmode, 0xFFFFFFFFu)));
        return l < 0 ? -1 : static_cast<int>(l);
    }
};

}  // namespace

IXpsFilterDeviceCapabilities* IXpsFilterDeviceCapabilities::Get()
{
    static PrintSystemDeviceCapabilities s_oDefault;
    IXpsFilterDeviceCapabilities* po = g_poHandler.load();
    return po != nullptr ? po : &s_oDefault;
}

void IXpsFilterDeviceCapabilities::Set(IXpsFilterDeviceCapabilities* poQueries)
{
    g_poHandler.store(poQueries);
}
