// The class factory, the library-wide counts and the registry of living
// plug-in objects.
#include "complugins/velkorui/oemcf.h"

#include "complugins/velkorui/iprintcorehelpermanager.h"
#include "complugins/velkorui/velkorprintdriverapihandler.h"
#include "complugins/velkorui/velkorui.h"
#include "complugins/xpspdevadjustmentinterface.h"
#include "platform/modules/delayload.h"
#include "platform/printsystem/printoeminterfaces.h"
#include "utilities/debuggingandexceptions/basicexecutioncontext.h"
#include "utilities/debuggingandexceptions/executioncontextlifetime.h"
#include "utilities/debuggingandexceptions/velkorexception.h"
#include "utilities/utilitiesdll/utilitiesdllperthreadstorage.h"
#include "utilitiesstaticlib/dlldelayloader.h"
#include "utilitiesstaticlib/dllmanagerthread.h"

#include <exception>
#include <memory>
#include <new>

namespace
{

// The print-ticket provider lives in qdschema, which may be missing: it is
// reached through the delay loader and its one exported creator, which
// answers a new provider with one reference and tells the function it is
// given of the provider's construction and destruction.
platform::DelayImportLibrary g_oSchemaLibrary("qdschema.dll", &g_pfnDelayLoadNotifyHook);
platform::DelayImport<IUnknown*(void (*)(bool))> g_fnCreateVelkorPtProvider(
    g_oSchemaLibrary, "CreateVelkorPtProvider");
// Its providers hand the core driver's helper they are given during a bind
// to the plug-in's publisher, for the settings sessions of this process.
platform::DelayImport<void(void (*)(HANDLE, IUnknown*))> g_fnSetVelkorPtHelperPublisher(
    g_oSchemaLibrary, "SetVelkorPtHelperPublisher");

/// Queries a new object for the caller and drops the creator's reference.
HRESULT HandOut(IUnknown* poObject, const GUID& riid, void** ppvObject)
{
    const HRESULT hr = poObject->QueryInterface(riid, ppvObject);
    poObject->Release();
    return hr;
}

bool IsServedClass(const GUID& rclsid)
{
    return rclsid == CLSID_OEMUI || rclsid == CLSID_OEMPTPROVIDER ||
           rclsid == CLSID_VelkorPrintDriverApi;
}

void ReportCreateInstance(const std::exception* poException, int iLine) noexcept
{
    VelkorException::DisplayExceptionMessage(
        false, false, poException, CVString(u"velkorui"), iLine,
        CVString(u"IOemCF::CreateInstance"),
        &UtilitiesDllPerThreadStorage::GetExecutionContextStack(), nullptr, CVString(), CVString());
}

/// A print-ticket provider handed out counts among the living objects from
/// its construction to its destruction, as the library's own objects do.
void CountProviderLifetime(bool fConstructed)
{
    if (fConstructed)
        LibraryCounts::ObjectConstructed();
    else
        LibraryCounts::ObjectDestroyed();
}

/// Releases the plug-in objects still alive when the process exits.
struct CloseRegistryAtExit
{
    ~CloseRegistryAtExit() { LiveObjectRegistry::Instance().CloseAndReleaseAll(); }
};

}  // namespace

HRESULT IOemCF::QueryInterface(const GUID& riid, void** ppvObject) noexcept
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

ULONG IOemCF::AddRef() noexcept
{
    return ++m_uRefCount;
}

ULONG IOemCF::Release() noexcept
{
    const ULONG uCount = --m_uRefCount;
    if (uCount == 0)
        delete this;
    return uCount;
}

// The object is chosen by the interface: the settings API's own; otherwise a
// plug-in object, which is built first and thrown away again when it does not
// answer the interface; then the print-ticket provider; then the XPS
// imageable-area object.
HRESULT IOemCF::CreateInstance(IUnknown* poOuter, const GUID& riid, void** ppvObject) noexcept
{
    if (poOuter != nullptr)
        return CLASS_E_NOAGGREGATION;
    if (ppvObject == nullptr)
        return E_POINTER;
    try
    {
        if (riid == IID_IVelkorDriverSettingsHelper)
        {
            auto* poApi = new (std::nothrow) VelkorPrintDriverApiHandler();
            if (poApi == nullptr)
                return E_OUTOFMEMORY;
            return HandOut(poApi, riid, ppvObject);
        }
        auto* poPlugin = new (std::nothrow) VelkorUI();
        if (poPlugin == nullptr)
            return E_OUTOFMEMORY;
        LiveObjectRegistry::Instance().Register(poPlugin);
        HRESULT hr = HandOut(poPlugin, riid, ppvObject);
        if (SUCCEEDED(hr))
            return hr;
        if (riid == IID_IPrintOemPrintTicketProvider)
        {
            const ExecutionContextLifetime oContext(std::make_unique<BasicExecutionContext>(
                31514, CVString(u"velkorui"), CVString(u"IOemCF::CreateInstance"), __LINE__, false,
                CVString()));
            g_fnSetVelkorPtHelperPublisher(&IPrintCoreHelperManager::PublishPrintCoreHelper);
            IUnknown* poProvider = g_fnCreateVelkorPtProvider(&CountProviderLifetime);
            if (poProvider == nullptr)
                return E_OUTOFMEMORY;
            hr = HandOut(poProvider, riid, ppvObject);
        }
        else if (riid == IID_IPrintOemUIMXDC)
        {
            auto* poArea = new (std::nothrow) XpsPdevAdjustmentInterface();
            if (poArea == nullptr)
                return E_OUTOFMEMORY;
            hr = HandOut(poArea, riid, ppvObject);
        }
        return hr;
    }
    catch (const std::bad_alloc& e)
    {
        ReportCreateInstance(&e, __LINE__);
    }
    catch (const std::exception& e)
    {
        ReportCreateInstance(&e, __LINE__);
    }
    catch (...)
    {
        ReportCreateInstance(nullptr, __LINE__);
    }
    return E_FAIL;
}

HRESULT IOemCF::LockServer(BOOL fLock) noexcept
{
    LibraryCounts::LockServer(fLock != 0);
    return S_OK;
}

LiveObjectRegistry& LiveObjectRegistry::Instance()
{
    static LiveObjectRegistry s_oRegistry;
    static CloseRegistryAtExit s_oCloseAtExit;
    return s_oRegistry;
}

LiveObjectRegistry::LiveObjectRegistry()
{
    platform::InitializeCriticalSection(m_oSection);
}

LiveObjectRegistry::~LiveObjectRegistry()
{
    platform::DeleteCriticalSection(m_oSection);
}

void LiveObjectRegistry::Register(VelkorUI* poObject)
{
    if (m_fClosed.load())
        return;
    platform::EnterCriticalSection(m_oSection);
    try
    {
        m_setObjects.insert(poObject);
    }
    catch (...)
    {
        platform::LeaveCriticalSection(m_oSection);
        throw;
    }
    platform::LeaveCriticalSection(m_oSection);
}

void LiveObjectRegistry::Remove(VelkorUI* poObject)
{
    if (m_fClosed.load())
        return;
    platform::EnterCriticalSection(m_oSection);
    m_setObjects.erase(poObject);
    platform::LeaveCriticalSection(m_oSection);
}

std::size_t LiveObjectRegistry::GetCount()
{
    platform::EnterCriticalSection(m_oSection);
    const std::size_t c = m_setObjects.size();
    platform::LeaveCriticalSection(m_oSection);
    return c;
}

void LiveObjectRegistry::CloseAndReleaseAll()
{
    if (m_fClosed.exchange(true))
        return;
    platform::EnterCriticalSection(m_oSection);
    std::set<VelkorUI*> setObjects;
    setObjects.swap(m_setObjects);
    platform::LeaveCriticalSection(m_oSection);
    for (VelkorUI* poObject : setObjects)
        poObject->Release();
    // The owner thread ends before the process takes the libraries down.
    DllManagerThread::Instance().BeginProcessExit();
}

HRESULT OemDllGetClassObject(const GUID& rclsid, const GUID& riid, void** ppv) noexcept
{
    if (!IsServedClass(rclsid))
        return CLASS_E_CLASSNOTAVAILABLE;
    if (ppv == nullptr)
        return E_POINTER;
    auto* poFactory = new (std::nothrow) IOemCF();
    if (poFactory == nullptr)
        return E_OUTOFMEMORY;
    const HRESULT hr = poFactory->QueryInterface(riid, ppv);
    poFactory->Release();
    return hr;
}

HRESULT OemDllCanUnloadNow() noexcept
{
    return LibraryCounts::GetLiveObjectCount() != 0 || LibraryCounts::GetServerLockCount() != 0
               ? S_FALSE
               : S_OK;
}
