// The stand-in core driver's print-ticket provider, which the print system's
// ticket services create through the module's DllGetClassObject
// (CLSID_PTPROVIDER, IID_IPrintTicketProvider). Binding a printer loads the
// driver's UI plug-in, creates its provider through the plug-in's class
// factory (CLSID_OEMPTPROVIDER, IID_IPrintOemPrintTicketProvider), binds it
// and publishes the core driver's helper to it; it also creates the UI
// plug-in object for the binding and publishes the driver UI helper and the
// core helper to it, as the core driver does whenever it loads its
// plug-ins. The conversions and the validation are the plug-in's provider's;
// the core driver adds no settings of its own to a ticket.
#include "platform/com/commemory.h"
#include "platform/com/unknown.h"
#include "platform/exports.h"
#include "platform/modules/moduleloader.h"
#include "platform/printsystem/printoeminterfaces.h"
#include "platform/printsystem/printticketprovider.h"
#include "qdcoredrv/coredriver_internal.h"
#include "qdcoredrv/countedobject.h"

#include <cstring>
#include <new>
#include <string>

namespace
{

using namespace qdcoredrv;

/// The model the core driver's helper answers for: PCL XL, colour.
constexpr DWORD kModel = 0x40 | 0x800;

/// The capabilities the core driver answers before the plug-in completes
/// them: the Print Schema root alone.
constexpr char kEmptyCapabilities[] =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
    "<psf:PrintCapabilities"
    " xmlns:psf=\"http://schemas.microsoft.com/windows/2003/08/printing/printschemaframework\""
    " xmlns:psk=\"http://schemas.microsoft.com/windows/2003/08/printing/printschemakeywords\""
    " xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\""
    " xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\" version=\"1\"/>\n";

class CoreDriverTicketProvider final
    : public qdcoredrv::CountedObject<platform::IPrintTicketProvider>
{
public:
    CoreDriverTicketProvider()
        : qdcoredrv::CountedObject<platform::IPrintTicketProvider>(IID_IPrintTicketProvider)
    {
    }

    HRESULT GetSupportedVersions(HANDLE hPrinter, int** ppVersions, int* pcVersions) override
    {
        if (ppVersions == nullptr || pcVersions == nullptr)
            return E_POINTER;
        *ppVersions = nullptr;
        *pcVersions = 0;
        if (hPrinter == nullptr)
            return E_INVALIDARG;
        auto* pi = static_cast<int*>(platform::CoTaskMemAlloc(sizeof(int)));
        if (pi == nullptr)
            return E_OUTOFMEMORY;
        pi[0] = 1;
        *ppVersions = pi;
        *pcVersions = 1;
        return S_OK;
    }

    HRESULT BindPrinter(HANDLE hPrinter, int iVersion, DWORD* pdwOptions, DWORD* pdwDevmodeFlags,
                        int* pcNamespaces, BSTR** ppNamespaces) override
    {
        if (pcNamespaces == nullptr || ppNamespaces == nullptr)
            return E_POINTER;
        *pcNamespaces = 0;
        *ppNamespaces = nullptr;
        if (hPrinter == nullptr)
            return E_INVALIDARG;
        if (iVersion != 1)
            return E_NOTIMPL;
        Unbind();
        DriverFiles oFiles;
        const DWORD dwError = ReadDriverFiles(hPrinter, oFiles);
        if (dwError != ERROR_SUCCESS)
            return HRESULT_FROM_WIN32(static_cast<LSTATUS>(dwError));
        std::u16string sPlugin;
        m_hPlugin = LoadPlugin(oFiles, sPlugin);
        if (m_hPlugin == nullptr)
            return HRESULT_FROM_WIN32(ERROR_MOD_NOT_FOUND);
        auto fnGetClassObject = reinterpret_cast<PFN_DllGetClassObject>(
            platform::GetProcAddress(m_hPlugin, "DllGetClassObject"));
        void* pv = nullptr;
        HRESULT hr = fnGetClassObject(CLSID_OEMPTPROVIDER, IID_IClassFactory, &pv);
        if (FAILED(hr) || pv == nullptr)
        {
            Unbind();
            return FAILED(hr) ? hr : E_POINTER;
        }
        auto* poFactory = static_cast<IClassFactory*>(pv);
        pv = nullptr;
        hr = poFactory->CreateInstance(nullptr, IID_IPrintOemPrintTicketProvider, &pv);
        poFactory->Release();
        if (FAILED(hr) || pv == nullptr)
        {
            Unbind();
            return FAILED(hr) ? hr : E_POINTER;
        }
        m_poPlugin = static_cast<IPrintOemPrintTicketProvider*>(pv);
        hr = m_poPlugin->BindPrinter(hPrinter, iVersion, pdwOptions, pcNamespaces, ppNamespaces);
        if (FAILED(hr))
        {
            Unbind();
            return hr;
        }
        if (pdwDevmodeFlags != nullptr)
            *pdwDevmodeFlags = 0;
        // The plug-in's provider keeps the core driver's helper for the
        // settings it reads through the core driver; so does the UI plug-in
        // object, which the core driver loads for the binding as it does for
        // its other requests.
        m_poCoreHelper = QdCoreDriverCreateCoreHelper(kModel);
        if (m_poCoreHelper != nullptr)
            m_poPlugin->PublishPrintTicketHelperInterface(m_poCoreHelper);
        LoadUiPlugin(fnGetClassObject);
        return S_OK;
    }

    HRESULT QueryDeviceNamespace(BSTR* pbstrNamespace) override
    {
        if (pbstrNamespace == nullptr)
            return E_POINTER;
        *pbstrNamespace = nullptr;
        return m_poPlugin != nullptr ? m_poPlugin->QueryDeviceDefaultNamespace(pbstrNamespace)
                                     : E_PENDING;
    }

    HRESULT ConvertPrintTicketToDevMode(const BYTE* pbTicket, DWORD cbTicket, ULONG cbDevmodeIn,
                                        const DEVMODEW* poDevmodeIn, ULONG* pcbDevmodeOut,
                                        DEVMODEW** ppDevmodeOut) override
    {
        if (m_poPlugin == nullptr)
            return E_PENDING;
        return m_poPlugin->ConvertPrintTicketToDevMode(pbTicket, cbTicket, cbDevmodeIn, poDevmodeIn,
                                                       pcbDevmodeOut, ppDevmodeOut);
    }

    HRESULT ConvertDevModeToPrintTicket(ULONG cbDevmode, const DEVMODEW* poDevmode,
                                        const BYTE* pbTicket, DWORD cbTicket, BYTE** ppbTicketOut,
                                        DWORD* pcbTicketOut) override
    {
        if (m_poPlugin == nullptr)
            return E_PENDING;
        return m_poPlugin->ConvertDevModeToPrintTicket(cbDevmode, poDevmode, pbTicket, cbTicket,
                                                       ppbTicketOut, pcbTicketOut);
    }

    HRESULT GetPrintCapabilities(const BYTE* pbTicket, DWORD cbTicket, BYTE** ppbCapabilities,
                                 DWORD* pcbCapabilities) override
    {
        if (ppbCapabilities == nullptr || pcbCapabilities == nullptr)
            return E_POINTER;
        *ppbCapabilities = nullptr;
        *pcbCapabilities = 0;
        if (m_poPlugin == nullptr)
            return E_PENDING;
        const auto* pbBase = reinterpret_cast<const BYTE*>(kEmptyCapabilities);
        const DWORD cbBase = sizeof kEmptyCapabilities - 1;
        const HRESULT hr = m_poPlugin->CompletePrintCapabilities(pbTicket, cbTicket, pbBase, cbBase,
                                                                 ppbCapabilities, pcbCapabilities);
        if (hr != E_NOTIMPL)
            return hr;
        // A plug-in that adds nothing leaves the core driver's own.
        auto* pb = static_cast<BYTE*>(platform::CoTaskMemAlloc(cbBase));
        if (pb == nullptr)
            return E_OUTOFMEMORY;
        std::memcpy(pb, pbBase, cbBase);
        *ppbCapabilities = pb;
        *pcbCapabilities = cbBase;
        return S_OK;
    }

    HRESULT ValidatePrintTicket(const BYTE* pbTicket, DWORD cbTicket, BYTE** ppbTicketOut,
                                DWORD* pcbTicketOut) override
    {
        if (m_poPlugin == nullptr)
            return E_PENDING;
        return m_poPlugin->ValidatePrintTicket(pbTicket, cbTicket, ppbTicketOut, pcbTicketOut);
    }

private:
    ~CoreDriverTicketProvider() override { Unbind(); }

    /// The UI plug-in object for the binding, given the driver UI helper and
    /// the core helper; a plug-in without one binds all the same.
    void LoadUiPlugin(PFN_DllGetClassObject fnGetClassObject)
    {
        void* pv = nullptr;
        if (FAILED(fnGetClassObject(CLSID_OEMUI, IID_IClassFactory, &pv)) || pv == nullptr)
            return;
        auto* poFactory = static_cast<IClassFactory*>(pv);
        void* pvPlugin = nullptr;
        if (SUCCEEDED(poFactory->CreateInstance(nullptr, IID_IPrintOemUI2, &pvPlugin)))
            m_poUiPlugin = static_cast<IPrintOemUI2*>(pvPlugin);
        else if (SUCCEEDED(poFactory->CreateInstance(nullptr, IID_IPrintOemUI, &pvPlugin)))
            m_poUiPlugin = static_cast<IPrintOemUI*>(pvPlugin);
        poFactory->Release();
        if (m_poUiPlugin == nullptr)
            return;
        m_poUiPlugin->PublishDriverInterface(static_cast<IPrintOemDriverUI*>(&m_oDriverUi));
        if (m_poCoreHelper != nullptr)
            m_poUiPlugin->PublishDriverInterface(m_poCoreHelper);
    }

    /// Releases the plug-in's objects, then the helpers they held; the
    /// plug-in is unloaded only when it says that no object of it lives.
    void Unbind()
    {
        if (m_poPlugin != nullptr)
            m_poPlugin->Release();
        m_poPlugin = nullptr;
        if (m_poUiPlugin != nullptr)
            m_poUiPlugin->Release();
        m_poUiPlugin = nullptr;
        if (m_poCoreHelper != nullptr)
            m_poCoreHelper->Release();
        m_poCoreHelper = nullptr;
        if (m_hPlugin == nullptr)
            return;
        auto fnCanUnloadNow = reinterpret_cast<PFN_DllCanUnloadNow>(
            platform::GetProcAddress(m_hPlugin, "DllCanUnloadNow"));
        if (fnCanUnloadNow != nullptr && fnCanUnloadNow() == S_OK)
            platform::FreeLibrary(m_hPlugin);
        m_hPlugin = nullptr;
    }

    HMODULE m_hPlugin = nullptr;
    IPrintOemPrintTicketProvider* m_poPlugin = nullptr;
    IPrintOemUI* m_poUiPlugin = nullptr;
    IPrintCoreHelper* m_poCoreHelper = nullptr;
    DriverUiHelper m_oDriverUi;
};

/// Makes the core driver's print-ticket providers.
class TicketProviderFactory final : public qdcoredrv::CountedObject<IClassFactory>
{
public:
    TicketProviderFactory() : qdcoredrv::CountedObject<IClassFactory>(IID_IClassFactory) {}
    HRESULT CreateInstance(IUnknown* poOuter, const GUID& riid, void** ppv) override
    {
        if (ppv == nullptr)
            return E_POINTER;
        *ppv = nullptr;
        if (poOuter != nullptr)
            return CLASS_E_NOAGGREGATION;
        auto* po = new (std::nothrow) CoreDriverTicketProvider();
        if (po == nullptr)
            return E_OUTOFMEMORY;
        const HRESULT hr = po->QueryInterface(riid, ppv);
        po->Release();
        return hr;
    }
    HRESULT LockServer(BOOL) override { return S_OK; }

private:
    ~TicketProviderFactory() override = default;
};

}  // namespace

/// The module's class factory: the print-ticket provider class only.
extern "C" QD_EXPORT HRESULT DllGetClassObject(const GUID& rclsid, const GUID& riid, void** ppv)
{
    if (ppv == nullptr)
        return E_POINTER;
    *ppv = nullptr;
    if (rclsid != CLSID_PTPROVIDER)
        return CLASS_E_CLASSNOTAVAILABLE;
    auto* po = new (std::nothrow) TicketProviderFactory();
    if (po == nullptr)
        return E_OUTOFMEMORY;
    const HRESULT hr = po->QueryInterface(riid, ppv);
    po->Release();
    return hr;
}
