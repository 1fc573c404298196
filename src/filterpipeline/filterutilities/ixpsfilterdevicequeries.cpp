// The installed printer queries of the filters' media rules.
#include "filterpipeline/filterutilities/ixpsfilterdevicequeries.h"

#include <atomic>

namespace
{

std::atomic<IXpsFilterDeviceQueries*> g_poQueries{nullptr};

}  // namespace

IXpsFilterDeviceQueries* IXpsFilterDeviceQueries::Get()
{
    return g_poQueries.load();
}

void IXpsFilterDeviceQueries::Set(IXpsFilterDeviceQueries* poQueries)
{
    g_poQueries.store(poQueries);
}
