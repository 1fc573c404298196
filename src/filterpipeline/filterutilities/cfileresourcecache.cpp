// The page resource cache.
#include "filterpipeline/filterutilities/cfileresourcecache.h"

#include "filterpipeline/filterutilities/ireswriter.h"
#include "filterpipeline/filterutilities/packagepartname_internal.h"

#include <exception>

CFileResourceCache::CFileResourceCache(const CFileResourceCache& oOther) : m_oCache(oOther.m_oCache)
{
    for (auto& oEntry : m_oCache)
        if (oEntry.second.poPart != nullptr)
            oEntry.second.poPart->AddRef();
}

CFileResourceCache& CFileResourceCache::operator=(const CFileResourceCache& oOther)
{
    if (this != &oOther)
    {
        CFileResourceCache oCopy(oOther);
        Clear();
        m_oCache.swap(oCopy.m_oCache);
    }
    return *this;
}

CFileResourceCache::~CFileResourceCache()
{
    Clear();
}

void CFileResourceCache::Clear()
{
    for (auto& oEntry : m_oCache)
        if (oEntry.second.poPart != nullptr)
            oEntry.second.poPart->Release();
    m_oCache.clear();
}

HRESULT CFileResourceCache::WriteResource(IXpsDocumentConsumer* poWriter, IFixedPage* poPage,
                                          IResWriter* poResWriter)
{
    if (poWriter == nullptr || poPage == nullptr || poResWriter == nullptr)
        return E_POINTER;
    try
    {
        CVString sKey;
        CVString sUri;
        HRESULT hr = poResWriter->GetResourceKey(&sKey);
        if (SUCCEEDED(hr))
            hr = poResWriter->GetResourceUri(&sUri);
        if (FAILED(hr))
            return hr;
        const std::u16string sCacheKey(sKey.GetView());
        if (!Cached(sKey))
        {
            if (!IsPackagePartName(sUri))
                return E_INVALIDARG;
            void* pvPart = nullptr;
            IPrintWriteStream* poStream = nullptr;
            hr = poWriter->GetNewEmptyPart(std::u16string(sUri.GetView()),
                                           poResWriter->GetResourcePartIid(), &pvPart, &poStream);
            if (FAILED(hr))
                return hr;
            auto* poNewPart = static_cast<IPartBase*>(pvPart);
            hr = poResWriter->WriteResourceData(poNewPart, poStream);
            poStream->Close();
            poStream->Release();
            if (FAILED(hr))
            {
                poNewPart->Release();
                return hr;
            }
            Entry& oEntry = m_oCache[sCacheKey];
            if (oEntry.poPart != nullptr)
                oEntry.poPart->Release();
            oEntry.sUri = sUri;
            oEntry.poPart = poNewPart;  // the reference from GetNewEmptyPart
        }
        IPartBase* poPart = m_oCache[sCacheKey].poPart;
        if (poPart == nullptr)
            return E_FAIL;
        return poPage->SetPagePart(poPart);
    }
    catch (const std::exception&)
    {
        return E_FAIL;
    }
}

HRESULT CFileResourceCache::GetURI(const CVString& sKey, CVString* psUri)
{
    if (psUri == nullptr)
        return E_POINTER;
    if (sKey.IsEmpty())
        return E_INVALIDARG;
    const auto it = m_oCache.find(std::u16string(sKey.GetView()));
    if (it == m_oCache.end() || it->second.sUri.IsEmpty())
    {
        psUri->Empty();
        return E_FAIL;
    }
    *psUri = it->second.sUri;
    return S_OK;
}

bool CFileResourceCache::Cached(const CVString& sKey) const
{
    try
    {
        return m_oCache.find(std::u16string(sKey.GetView())) != m_oCache.end();
    }
    catch (...)
    {
        return false;
    }
}
