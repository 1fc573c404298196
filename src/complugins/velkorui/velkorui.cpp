// The UI plug-in object.
#include "complugins/velkorui/velkorui.h"

#include "complugins/velkorui/oemcf.h"
#include "environment/driverloadedcontext.h"
#include "environment/impersonationwrappers.h"
#include "environment/productdata.h"
#include "platform/core/lasterror.h"
#include "utilities/debuggingandexceptions/velkorexception.h"
#include "utilities/utilitiesdll/utilitiesdllperthreadstorage.h"
#include "utilitiesstaticlib/dllmanagerthread.h"

#include <cstring>
#include <exception>
#include <new>

namespace
{

/// Reports an exception that reached one of the object's entries.
void Report(const char16_t* pszFunction, int iLine, const std::exception* poException) noexcept
{
    // poException is null when the catch (...) clauses call this, since there is then no
    // std::exception to describe. iLine is the line inside the catch block, not where the
    // exception was thrown, so it tells which of an entry's two clauses caught it.
    VelkorException::DisplayExceptionMessage(
        false, false, poException, CVString(u"velkorui"), iLine, CVString(pszFunction),
        &UtilitiesDllPerThreadStorage::GetExecutionContextStack(), nullptr, CVString(), CVString());
}

}  // namespace

VelkorUI::VelkorUI()
{
    // Only ever grows: the destructor has no matching decrement, so this is a total of
    // constructions and not of live objects. The two calls below do have counterparts in the
    // destructor and must stay paired with them.
    ++s_iConstructions;
    LibraryCounts::ObjectConstructed();
    DllManagerThread::Instance().OnObjectConstructed();
    m_oReusableWorkflow.SetUseCount(1);
}

VelkorUI::~VelkorUI()
{
    LibraryCounts::ObjectDestroyed();
    DllManagerThread::Instance().OnObjectDestroyed();
    // Gives back the reference that QueryInterface handed over in PublishDriverInterface. Both
    // helpers are released in the destructor body, while the workflow objects and the
    // driver-loaded context still exist.
    if (m_poDriverUiHelper != nullptr)
    {
        m_poDriverUiHelper->Release();
        m_poDriverUiHelper = nullptr;
    }
    if (m_poCoreHelper != nullptr)
    {
        m_poCoreHelper->Release();
        m_poCoreHelper = nullptr;
    }
    m_mapDeviceCapabilityCounts.clear();
    // The members go in reverse order of declaration: the reusable workflow
    // object, then the per-call one, then the driver-loaded context.
}

HRESULT VelkorUI::QueryInterface(const GUID& riid, void** ppvObject) noexcept
{
    if (ppvObject == nullptr)
        return E_POINTER;
    // One pointer serves all three identifiers because IPrintOemUI2 extends the other two
    // interfaces. IUnknown therefore yields the same address each time, which COM requires for
    // comparing object identity.
    if (riid == IID_IUnknown || riid == IID_IPrintOemUI2 || riid == IID_IPrintOemUI)
    {
        *ppvObject = static_cast<IPrintOemUI2*>(this);
        // The reference belongs to the caller, who must balance it with Release.
        AddRef();
        return S_OK;
    }
    *ppvObject = nullptr;
    return E_NOINTERFACE;
}

ULONG VelkorUI::AddRef() noexcept
{
    return ++m_uRefCount;
}

ULONG VelkorUI::Release() noexcept
{
    // The result of the decrement is kept in a local because the member may be changed by another
    // thread at once, and no longer exists after the delete below.
    const ULONG uCount = --m_uRefCount;
    if (uCount != 0)
        return uCount;
    try
    {
        LiveObjectRegistry& rRegistry = LiveObjectRegistry::Instance();
        // The object leaves the registry before it is destroyed, so that the registry is not left
        // listing a freed address. A closed registry is not touched.
        if (!rRegistry.IsClosed())
            rRegistry.Remove(this);
        delete this;
    }
    catch (const std::exception& e)
    {
        Report(u"VelkorUI::Release", __LINE__, &e);
    }
    catch (...)
    {
        Report(u"VelkorUI::Release", __LINE__, nullptr);
    }
    return 0;
}

HRESULT VelkorUI::GetInfo(DWORD dwMode, void* pBuffer, DWORD cbSize, DWORD* pcbNeeded) noexcept
{
    if (pcbNeeded == nullptr)
    {
        platform::SetLastError(ERROR_INVALID_PARAMETER);
        return E_FAIL;
    }
    // An unknown mode is refused before *pcbNeeded is written, so the caller's value stays as it
    // was.
    if (dwMode != OEMGI_GETSIGNATURE && dwMode != OEMGI_GETVERSION &&
        dwMode != OEMGI_GETPUBLISHERINFO && dwMode != OEMGI_GETREQUESTEDHELPERINTERFACES)
    {
        platform::SetLastError(ERROR_INVALID_PARAMETER);
        return E_FAIL;
    }
    *pcbNeeded = sizeof(DWORD);
    // The needed size is already stored here, so a caller can ask with a null buffer: it gets
    // E_FAIL, ERROR_INSUFFICIENT_BUFFER and a size of 4, then calls again with 4 bytes.
    if (pBuffer == nullptr || cbSize < sizeof(DWORD))
    {
        platform::SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return E_FAIL;
    }
    DWORD dwAnswer = 0;
    switch (dwMode)
    {
        case OEMGI_GETSIGNATURE:
            dwAnswer = kVelkorUiSignature;
            break;
        case OEMGI_GETVERSION:
            dwAnswer = kVelkorUiVersion;
            break;
        case OEMGI_GETREQUESTEDHELPERINTERFACES:
            dwAnswer = OEMPUBLISH_IPRINTCOREHELPER;
            break;
        // Reached only for the publisher mode, as the check at the top let no other mode through,
        // and only with a buffer of at least 4 bytes; a smaller one has already been answered with
        // the size error.
        default:  // OEMGI_GETPUBLISHERINFO
            *pcbNeeded = 0;
            platform::SetLastError(ERROR_NOT_SUPPORTED);
            return E_FAIL;
    }
    // Copied bytewise because pBuffer is untyped and need not be aligned for a DWORD.
    std::memcpy(pBuffer, &dwAnswer, sizeof dwAnswer);
    return S_OK;
}

HRESULT VelkorUI::PublishDriverInterface(IUnknown* poUnknown) noexcept
{
    try
    {
        // Moves 0 to 1 only, so a later call cannot lower a 2 already reached. It comes before the
        // null check, so even a call without an interface counts as made.
        if (m_dwPublicationState == 0)
            m_dwPublicationState = 1;
        if (poUnknown == nullptr)
            return E_FAIL;
        HRESULT hrCore = S_OK;
        // A call takes at most one helper, the core helper first. With an object offering both,
        // the first call stores the core helper and returns; the second skips this block and
        // stores the driver UI helper; a third queries nothing and returns S_OK.
        if (m_poCoreHelper == nullptr)
        {
            void* pv = nullptr;
            hrCore = poUnknown->QueryInterface(IID_IPrintCoreHelper, &pv);
            if (SUCCEEDED(hrCore) && pv != nullptr)
            {
                m_poCoreHelper = static_cast<IPrintCoreHelper*>(pv);
                m_dwPublicationState = 2;
                return S_OK;
            }
            if (SUCCEEDED(hrCore))
                hrCore = E_NOINTERFACE;  // success without an object is no helper
        }
        if (m_poDriverUiHelper == nullptr)
        {
            void* pv = nullptr;
            if (SUCCEEDED(poUnknown->QueryInterface(IID_IPrintOemDriverUI, &pv)) && pv != nullptr)
            {
                m_poDriverUiHelper = static_cast<IPrintOemDriverUI*>(pv);
                return S_OK;
            }
            return E_FAIL;
        }
        // Reached when the driver UI helper is already held: S_OK if the core helper is held too,
        // otherwise the failure of the core query just made.
        return hrCore;
    }
    catch (const std::exception& e)
    {
        Report(u"VelkorUI::PublishDriverInterface", __LINE__, &e);
    }
    catch (...)
    {
        Report(u"VelkorUI::PublishDriverInterface", __LINE__, nullptr);
    }
    return E_FAIL;
}

HRESULT VelkorUI::HideStandardUI(DWORD dwMode) noexcept
{
    // Depends on PublishDriverInterface having stored the core helper first; until then document
    // properties get E_NOTIMPL like any other mode.
    if (dwMode == OEMCUIP_DOCPROP && m_poCoreHelper != nullptr)
        return S_OK;
    return E_NOTIMPL;
}

HRESULT VelkorUI::DriverEvent(DWORD /*dwDriverEvent*/, DWORD /*dwLevel*/, BYTE* /*pbDriverInfo*/,
                              LONG_PTR /*lParam*/) noexcept
{
    try
    {
        // Declared ahead of the deletion so that it stays in scope until the folders have been
        // dealt with. The event's arguments are ignored: each driver event runs this same
        // clean-up.
        RevertToPrinterSelfWrapper oRevert;
        oRevert.RemoveImpersonationToken();
        ProductData::DeleteOrphanedProductDataFolders();
        return S_OK;
    }
    catch (const std::exception& e)
    {
        Report(u"VelkorUI::DriverEvent", __LINE__, &e);
    }
    catch (...)
    {
        Report(u"VelkorUI::DriverEvent", __LINE__, nullptr);
    }
    return E_FAIL;
}

DriverLoadedContext& VelkorUI::GetDriverLoadedContext()
{
    // If the construction throws, the pointer stays null, the exception goes to the caller and the
    // next call tries again. The object keeps ownership, so the reference must not outlive it.
    if (m_poDriverLoadedContext == nullptr)
        m_poDriverLoadedContext = std::make_unique<DriverLoadedContext>();
    return *m_poDriverLoadedContext;
}

// The slots this driver does not implement.
HRESULT VelkorUI::DevQueryPrintEx(OEMUIOBJ*, DEVQUERYPRINT_INFO*, DEVMODEW*, void*) noexcept
{
    return NotImplemented();
}

HRESULT VelkorUI::QueryColorProfile(HANDLE, OEMUIOBJ*, DEVMODEW*, void*, ULONG, void*, ULONG*,
                                    ULONG*) noexcept
{
    return NotImplemented();
}

HRESULT VelkorUI::FontInstallerDlgProc(HWND, UINT, UINT_PTR, LONG_PTR) noexcept
{
    return NotImplemented();
}

HRESULT VelkorUI::UpdateExternalFonts(HANDLE, HANDLE, const WCHAR*) noexcept
{
    return NotImplemented();
}

const char* GetPrinterEventName(int iEvent)
{
    // Each result is a string literal, so it is never null, needs no freeing and stays valid. The
    // codes are not contiguous: 8, for example, has no case and gives "UNKNOWN".
    switch (iEvent)
    {
        case 0:
            return "PRINTER_EVENT_CONFIGURATION_CHANGE";
        case 1:
            return "PRINTER_EVENT_ADD_CONNECTION";
        case 2:
            return "PRINTER_EVENT_DELETE_CONNECTION";
        case 3:
            return "PRINTER_EVENT_INITIALIZE";
        case 4:
            return "PRINTER_EVENT_DELETE";
        case 5:
            return "PRINTER_EVENT_CACHE_REFRESH";
        case 6:
            return "PRINTER_EVENT_CACHE_DELETE";
        case 7:
            return "PRINTER_EVENT_ATTRIBUTES_CHANGED";
        case 9:
            return "PRINTER_EVENT_ADD_CONNECTION_NO_UI";
        case 10:
            return "PRINTER_EVENT_DELETE_CONNECTION_NO_UI";
        case 10500:
            return "V_UPGRADE_PRINTER_CALLBACK";
        case 10501:
            return "V_FORCEINSTALL_PRINTER_CALLBACK";
        case 10502:
            return "V_NOREGMAPPING_PRINTER_CALLBACK";
        case 10503:
            return "V_REGMAPPING_PRINTER_CALLBACK";
        case 10504:
            return "V_NOVELL_IPRINT_TERMSERV_USERPRINTER_INSTALL_CALLBACK";
        default:
            return "UNKNOWN";
    }
}
