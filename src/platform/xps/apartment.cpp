// The per-thread apartment state behind CoInitializeEx and CoUninitialize:
// the number of initialisations not yet ended and the model of the first.
#include "platform/xps/xpsinterfaces.h"

namespace platform
{

namespace
{

thread_local int t_iApartmentDepth = 0;
thread_local bool t_fSingleThreaded = false;  ///< the model, while the depth is above 0

bool AsksSingleThreaded(DWORD dwCoInit)
{
    return (dwCoInit & COINIT_APARTMENTTHREADED) != 0;
}

}  // namespace

HRESULT CoInitializeEx(void* /*pvReserved*/, DWORD dwCoInit)
{
    if (t_iApartmentDepth == 0)
    {
        t_fSingleThreaded = AsksSingleThreaded(dwCoInit);
        t_iApartmentDepth = 1;
        return S_OK;
    }
    if (AsksSingleThreaded(dwCoInit) != t_fSingleThreaded)
        return RPC_E_CHANGED_MODE;
    ++t_iApartmentDepth;
    return S_FALSE;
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

HRESULT CoGetApartmentType(int* piType, int* piQualifier)
{
    if (piType == nullptr || piQualifier == nullptr)
        return E_INVALIDARG;
    if (t_iApartmentDepth == 0)
        return CO_E_NOTINITIALIZED;
    *piType = t_fSingleThreaded ? APTTYPE_STA : APTTYPE_MTA;
    *piQualifier = APTTYPEQUALIFIER_NONE;
    return S_OK;
}

}  // namespace platform
