// The per-thread apartment count behind CoInitializeEx and CoUninitialize.
#include "platform/xps/xpsinterfaces.h"

namespace platform
{

namespace
{

thread_local int t_iApartmentDepth = 0;

}  // namespace

HRESULT CoInitializeEx(void* /*pvReserved*/, DWORD /*dwCoInit*/)
{
    return t_iApartmentDepth++ == 0 ? S_OK : S_FALSE;
}

void CoUninitialize()
{
    if (t_iApartmentDepth > 0)
        --t_iApartmentDepth;
}

int GetApartmentDepth()
{
    return t_iApartmentDepth;
}

}  // namespace platform
