// The installed device-capability handler of the filters' page helpers.
#include "filterpipeline/filterutilities/ixpsfilterdevicecapabilities.h"

#include <atomic>

namespace
{

std::atomic<IXpsFilterDeviceCapabilities*> g_poHandler{nullptr};

}  // namespace

IXpsFilterDeviceCapabilities* IXpsFilterDeviceCapabilities::Get()
{
    return g_poHandler.load();
}

void IXpsFilterDeviceCapabilities::Set(IXpsFilterDeviceCapabilities* poQueries)
{
    g_poHandler.store(poQueries);
}
