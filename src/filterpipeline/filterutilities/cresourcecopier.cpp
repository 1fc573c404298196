// The page resource copier.
#include "filterpipeline/filterutilities/cresourcecopier.h"

#include <string>

HRESULT CResourceCopier::CopyPageResources(IFixedPage* poSource, IFixedPage* poTarget)
{
    if (poSource == nullptr || poTarget == nullptr)
        return E_POINTER;
    IXpsPartIterator* poIterator = nullptr;
    HRESULT hr = poSource->GetXpsPartIterator(&poIterator);
    if (FAILED(hr))
        return hr;
    if (poIterator == nullptr)
        return E_POINTER;
    poIterator->Reset();
    while (SUCCEEDED(hr) && !poIterator->IsDone())
    {
        std::u16string sUri;  // not needed: the part carries its own name
        IPartBase* poPart = nullptr;
        hr = poIterator->Current(&sUri, &poPart);
        if (SUCCEEDED(hr) && poPart != nullptr)
        {
            hr = poTarget->SetPagePart(poPart);
            poPart->Release();
        }
        if (SUCCEEDED(hr))
            poIterator->Next();
    }
    poIterator->Release();
    return SUCCEEDED(hr) ? S_OK : hr;
}
