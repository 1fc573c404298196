// The class factory of the filter module: the pipeline asks it, through the
// module's one export, for the filter class its configuration names.
#include "driverpackage/qdxpsfilter/velkorxpsfilter.h"
#include "platform/exports.h"

#include <atomic>
#include <new>

namespace
{

std::atomic<long> g_iServerLocks{0};

class VelkorXpsFilterFactory final : public IClassFactory
{
public:
    HRESULT QueryInterface(const GUID& riid, void** ppvObject) override
    {
        if (ppvObject == nullptr)
            return E_POINTER;
        if (riid == IID_IUnknown || riid == IID_IClassFactory)
        {
            *ppvObject = static_cast<IClassFactory*>(this);
            AddRef();
            return S_OK;
        }
        *ppvObject = nullptr;
        return E_NOINTERFACE;
    }
    ULONG AddRef() override { return static_cast<ULONG>(++m_iReferences); }
    ULONG Release() override
    {
        const long iCount = --m_iReferences;
        if (iCount == 0)
            delete this;
        return static_cast<ULONG>(iCount);
    }
    HRESULT CreateInstance(IUnknown* poOuter, const GUID& riid, void** ppvObject) override
    {
        if (ppvObject == nullptr)
            return E_POINTER;
        *ppvObject = nullptr;
        if (poOuter != nullptr)
            return CLASS_E_NOAGGREGATION;
        auto* poFilter = new (std::nothrow) VelkorXpsFilter();
        if (poFilter == nullptr)
            return E_OUTOFMEMORY;
        HRESULT hr = E_NOINTERFACE;
        if (riid == IID_IUnknown || riid == IID_IPrintPipelineFilter)
        {
            *ppvObject = static_cast<IPrintPipelineFilter*>(poFilter);
            poFilter->AddRef();
            hr = S_OK;
        }
        poFilter->Release();
        return hr;
    }
    HRESULT LockServer(BOOL fLock) override
    {
        if (fLock != FALSE)
            ++g_iServerLocks;
        else
            --g_iServerLocks;
        return S_OK;
    }

private:
    ~VelkorXpsFilterFactory() override = default;

    std::atomic<long> m_iReferences{1};
};

}  // namespace

extern "C" QD_EXPORT HRESULT DllGetClassObject(const GUID& rclsid, const GUID& riid, void** ppv)
{
    if (ppv == nullptr)
        return E_POINTER;
    *ppv = nullptr;
    if (!(rclsid == CLSID_VelkorXpsFilter))
        return CLASS_E_CLASSNOTAVAILABLE;
    auto* poFactory = new (std::nothrow) VelkorXpsFilterFactory();
    if (poFactory == nullptr)
        return E_OUTOFMEMORY;
    const HRESULT hr = poFactory->QueryInterface(riid, ppv);
    poFactory->Release();
    return hr;
}

extern "C" QD_EXPORT HRESULT DllCanUnloadNow()
{
    return g_iServerLocks.load() == 0 ? S_OK : S_FALSE;
}
