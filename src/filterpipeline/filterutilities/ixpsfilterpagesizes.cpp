// The installed page-size dictionary of the filters' page helpers.
#include "filterpipeline/filterutilities/ixpsfilterpagesizes.h"

#include <atomic>

namespace
{

std::atomic<IXpsFilterPageSizes*> g_poHandler{nullptr};

}  // namespace

IXpsFilterPageSizes* IXpsFilterPageSizes::Get()
{
    return g_poHandler.load();
}

void IXpsFilterPageSizes::Set(IXpsFilterPageSizes* poSizes)
{
    g_poHandler.store(poSizes);
}
