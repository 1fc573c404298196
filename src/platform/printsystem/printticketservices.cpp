// The print system's ticket services over the core driver's print-ticket
// provider.
#include "platform/printsystem/printticketservices.h"

#include "platform/com/commemory.h"
#include "platform/core/lasterror.h"
#include "platform/core/neverdestroyed.h"
#include "platform/modules/moduleloader.h"
#include "platform/printsystem/documentproperties.h"
#include "platform/printsystem/printoeminterfaces.h"
#include "platform/printsystem/printsystem.h"
#include "platform/printsystem/printticketmerge.h"
#include "platform/printsystem/printticketprovider.h"

#include <cstddef>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <new>
#include <span>
#include <string>
#include <vector>

namespace platform
{

namespace
{

/// The fields of a DEVMODE through dmDriverExtra, and where dmSize and
/// dmDriverExtra lie.
constexpr std::size_t kDevmodeSizeFields = 72;
// Both size fields are two bytes wide, at 68 and 70, so the second ends at byte 72. That is why 72
// bytes are the least a buffer must hold before either field is read.
constexpr std::size_t kDevmodeSizeOffset = 68;
constexpr std::size_t kDevmodeExtraOffset = 70;

/// An open provider: the printer opened for it and the driver's provider
/// bound to that printer.
struct OpenProvider
{
    OpenProvider() = default;
    ~OpenProvider()
    {
        // The provider goes before the printer handle, because it was bound to that handle and the
        // handle must outlive the binding. Either member may still be null when opening failed
        // part way.
        if (poProvider != nullptr)
            poProvider->Release();
        if (hPrinter != nullptr)
            ClosePrinter(hPrinter);
    }
    OpenProvider(const OpenProvider&) = delete;
    OpenProvider& operator=(const OpenProvider&) = delete;

    HANDLE hPrinter = nullptr;
    // Kept because DocumentProperties wants the printer's name as well as its handle when
    // BaseDevmode asks the driver for a DEVMODE.
    std::u16string sPrinter;
    IPrintTicketProvider* poProvider = nullptr;
};

/// The providers open in the process by handle (the address of each); a
/// call holds its provider, so that a close on another thread cannot free
/// it underneath.
struct OpenProviders
{
    std::mutex oLock;
    // The key is the address of the object its own entry keeps alive, so no two open providers can
    // share a handle. An entry is added only after BindPrinter succeeded, so whatever Find answers
    // has a non-null poProvider.
    std::map<HPTPROVIDER, std::shared_ptr<OpenProvider>> mOpen;
};

OpenProviders& TheOpenProviders()
{
    // A function-local static is built on first use, and only once even when several threads
    // arrive together.
    static NeverDestroyed<OpenProviders> s_o;
    return s_o.Get();
}

/// The provider of an open handle, or null.
std::shared_ptr<OpenProvider> Find(HPTPROVIDER h)
{
    OpenProviders& r = TheOpenProviders();
    const std::lock_guard<std::mutex> oGuard(r.oLock);
    const auto it = r.mOpen.find(h);
    // The shared_ptr is copied while the lock is still held. After that the caller needs no lock:
    // its copy keeps the provider alive even if the handle is closed meanwhile.
    return it != r.mOpen.end() ? it->second : nullptr;
}

// Turns a Win32 error into a failing HRESULT. ERROR_SUCCESS would map to S_OK and make a failed
// step look like a success, so it is replaced by ERROR_INVALID_DATA.
HRESULT FromWin32(DWORD dw)
{
    return HRESULT_FROM_WIN32(static_cast<LSTATUS>(dw == ERROR_SUCCESS ? ERROR_INVALID_DATA : dw));
}

/// The whole size the DEVMODE's own fields state, when `cb` bytes hold it.
std::size_t WholeSize(const BYTE* pb, std::size_t cb)
{
    if (pb == nullptr || cb < kDevmodeSizeFields)
        return 0;
    WORD wSize = 0;
    WORD wExtra = 0;
    // Copied bytewise because the buffer is plain bytes with no promise of alignment.
    std::memcpy(&wSize, pb + kDevmodeSizeOffset, sizeof wSize);
    std::memcpy(&wExtra, pb + kDevmodeExtraOffset, sizeof wExtra);
    const std::size_t cbWhole = std::size_t{wSize} + wExtra;
    // With dmSize 220 and dmDriverExtra 100, a buffer of 400 bytes gives 320, while one of 300
    // gives 0 because the stated size runs past its end. A stated size below 72 also gives 0, so
    // zero means the DEVMODE is unusable.
    return cbWhole >= kDevmodeSizeFields && cbWhole <= cb ? cbWhole : 0;
}

/// The DEVMODE a ticket is converted over: the user's default or the
/// printer's, else the one the driver builds.
std::vector<BYTE> BaseDevmode(const OpenProvider& ro, DWORD dwBaseType)
{
    std::vector<BYTE> vb;
    // The user's default is looked up only when asked for. If there is none, the search goes on as
    // it does for the printer's default, so a missing user default is no error.
    if (dwBaseType == kUserDefaultDevmode)
        vb = GetStoredDevmode(ro.hPrinter, 9);
    if (vb.empty())
        vb = GetStoredDevmode(ro.hPrinter, 8);
    if (!vb.empty())
        return vb;
    // With no output buffer and no mode flags the call answers the number of bytes the driver
    // needs.
    const LONG lSize =
        DocumentProperties(ro.hPrinter, ro.sPrinter.c_str(), nullptr, 0, nullptr, 0, 0);
    // The comparison is signed so that a negative answer, which reports failure, is caught
    // together with sizes too small to hold the size fields.
    if (lSize < static_cast<LONG>(kDevmodeSizeFields))
        return {};
    vb.assign(static_cast<std::size_t>(lSize), 0);
    if (DocumentProperties(ro.hPrinter, ro.sPrinter.c_str(), reinterpret_cast<DEVMODEW*>(vb.data()),
                           static_cast<DWORD>(vb.size()), nullptr, 0, DM_OUT_BUFFER) != IDOK)
        return {};
    // The driver may fill less than it asked for, so the buffer is cut to the size the DEVMODE
    // states. If its fields are inconsistent WholeSize gives 0 and the vector becomes empty, which
    // callers take as having no base.
    vb.resize(WholeSize(vb.data(), vb.size()));
    return vb;
}

/// What the driver answers in task memory (bytes or a DEVMODE) with its
/// count, taken over and freed unless handed on to the caller.
template <typename T, typename TCount>
class TaskMemory
{
public:
    TaskMemory() = default;
    // Runs on every early return, so memory a driver handed out before failing is freed too.
    // CoTaskMemFree ignores null.
    ~TaskMemory() { CoTaskMemFree(m_p); }
    TaskMemory(const TaskMemory&) = delete;
    TaskMemory& operator=(const TaskMemory&) = delete;
    // The callee writes straight into the member, and whatever was there is not freed first. Use
    // one object for one call only; this is why the merge below has separate objects for its
    // results.
    T** Out() { return &m_p; }
    TCount* Count() { return &m_c; }
    const T* Get() const { return m_p; }
    TCount Size() const { return m_c; }
    /// Hands the memory to the caller.
    void Release(T** pp, TCount* pc)
    {
        *pp = m_p;
        *pc = m_c;
        // Forgetting the pointer leaves the destructor nothing to free, so the caller becomes the
        // only owner.
        m_p = nullptr;
        m_c = 0;
    }

private:
    T* m_p = nullptr;
    TCount m_c = 0;
};
using TaskBytes = TaskMemory<BYTE, DWORD>;
using TaskDevmode = TaskMemory<DEVMODEW, ULONG>;

void SetMessage(BSTR* pbstr, HRESULT hr, const char16_t* pszWhat)
{
    // Only a format error gets a text. For other failures the caller's string stays null, as the
    // entry points set it at their start.
    if (pbstr == nullptr || hr != E_PRINTTICKET_FORMAT)
        return;
    *pbstr = SysAllocString(pszWhat);
}

bool IsScope(DWORD dwScope)
{
    // The parameter is unsigned, so the upper bound alone limits it to 0 through kTicketScopeJob.
    return dwScope <= kTicketScopeJob;
}

}  // namespace

HRESULT PTOpenProvider(const WCHAR* pszPrinterName, DWORD dwVersion, HPTPROVIDER* phProvider)
{
    if (phProvider == nullptr || pszPrinterName == nullptr)
        return E_POINTER;
    *phProvider = nullptr;
    std::shared_ptr<OpenProvider> po(new (std::nothrow) OpenProvider());
    if (po == nullptr)
        return E_OUTOFMEMORY;
    po->sPrinter = pszPrinterName;
    HANDLE hPrinter = nullptr;
    const DWORD dwError = OpenPrinter(pszPrinterName, &hPrinter, nullptr);
    if (dwError != ERROR_SUCCESS)
        return FromWin32(dwError);
    // From here on the object owns the handle, and every failing return below closes it through
    // the destructor.
    po->hPrinter = hPrinter;
    HMODULE hModule = LoadDriverConfigurationModule(hPrinter);
    if (hModule == nullptr)
        return FromWin32(GetLastError());
    auto fnGetClassObject =
        reinterpret_cast<PFN_DllGetClassObject>(GetProcAddress(hModule, "DllGetClassObject"));
    if (fnGetClassObject == nullptr)
        return E_NOTIMPL;
    void* pv = nullptr;
    HRESULT hr = fnGetClassObject(CLSID_PTPROVIDER, IID_IClassFactory, &pv);
    // A success code that comes with a null pointer is treated as a failure as well, since the
    // pointer is used right after.
    if (FAILED(hr) || pv == nullptr)
        return FAILED(hr) ? hr : E_POINTER;
    auto* poFactory = static_cast<IClassFactory*>(pv);
    // Cleared so that the null check after CreateInstance judges the new answer and not the
    // factory's old pointer.
    pv = nullptr;
    hr = poFactory->CreateInstance(nullptr, IID_IPrintTicketProvider, &pv);
    poFactory->Release();
    if (FAILED(hr) || pv == nullptr)
        return FAILED(hr) ? hr : E_POINTER;
    po->poProvider = static_cast<IPrintTicketProvider*>(pv);
    int cNamespaces = 0;
    BSTR* pbstrNamespaces = nullptr;
    DWORD dwOptions = 0;
    DWORD dwDevmodeFlags = 0;
    hr = po->poProvider->BindPrinter(hPrinter, static_cast<int>(dwVersion), &dwOptions,
                                     &dwDevmodeFlags, &cNamespaces, &pbstrNamespaces);
    // The namespace list is not needed here, but it belongs to this caller. It is freed before the
    // result is checked, so a failing bind that still answered a list does not leak it: first each
    // string, then the array.
    if (pbstrNamespaces != nullptr)
    {
        for (int i = 0; i < cNamespaces; ++i)
            SysFreeString(pbstrNamespaces[i]);
        CoTaskMemFree(pbstrNamespaces);
    }
    if (FAILED(hr))
        return hr;
    // Published last, once the provider is fully bound. The map takes its own reference, which
    // keeps the object alive after the local one ends.
    OpenProviders& r = TheOpenProviders();
    const std::lock_guard<std::mutex> oGuard(r.oLock);
    r.mOpen.emplace(po.get(), po);
    *phProvider = po.get();
    return S_OK;
}

HRESULT PTCloseProvider(HPTPROVIDER hProvider)
{
    // Declared outside the locked block on purpose. If this is the last reference, the destructor
    // calls into the driver and closes the printer after the lock is gone, so other handles are
    // not held up meanwhile. Closing the same handle twice finds no entry and answers
    // ERROR_INVALID_HANDLE.
    std::shared_ptr<OpenProvider> po;
    {
        OpenProviders& r = TheOpenProviders();
        const std::lock_guard<std::mutex> oGuard(r.oLock);
        const auto it = r.mOpen.find(hProvider);
        if (it == r.mOpen.end())
            return HRESULT_FROM_WIN32(ERROR_INVALID_HANDLE);
        po = std::move(it->second);
        r.mOpen.erase(it);
    }
    // Released here, or by the last call still using it.
    return S_OK;
}

HRESULT PTMergeAndValidatePrintTicket(HPTPROVIDER hProvider, const BYTE* pbBase, DWORD cbBase,
                                      const BYTE* pbDelta, DWORD cbDelta, DWORD dwScope,
                                      BYTE** ppbResult, DWORD* pcbResult, BSTR* pbstrErrorMessage)
{
    // Set before any check, so the caller finds either null or a real string whichever way the
    // call returns.
    if (pbstrErrorMessage != nullptr)
        *pbstrErrorMessage = nullptr;
    if (ppbResult == nullptr || pcbResult == nullptr || pbBase == nullptr)
        return E_POINTER;
    *ppbResult = nullptr;
    *pcbResult = 0;
    if (!IsScope(dwScope))
        return E_INVALIDARG;
    const std::shared_ptr<OpenProvider> po = Find(hProvider);
    if (po == nullptr)
        return HRESULT_FROM_WIN32(ERROR_INVALID_HANDLE);
    IPrintTicketProvider& rProvider = *po->poProvider;

    PrintTicketMerge oMerge;
    // A null delta becomes an empty span whatever its count says, so a stray cbDelta is never used
    // as a length.
    const std::span<const BYTE> vbDelta =
        pbDelta == nullptr ? std::span<const BYTE>() : std::span<const BYTE>(pbDelta, cbDelta);
    HRESULT hr = oMerge.Merge(std::span<const BYTE>(pbBase, cbBase), vbDelta, dwScope);
    if (FAILED(hr))
    {
        // The merge object remembers which ticket it refused and whether the namespace bound was
        // the cause; together these choose one of four messages.
        const bool fDelta = oMerge.IsDeltaRefused();
        SetMessage(pbstrErrorMessage, hr,
                   oMerge.IsTooManyNamespaces()
                       ? (fDelta ? u"The delta ticket declares more namespaces than a print "
                                   u"ticket may."
                                 : u"The base ticket, or the delta merged over it, declares more "
                                   u"namespaces than a print ticket may.")
                   : fDelta ? u"The delta ticket is not a print ticket."
                            : u"The base ticket is not a print ticket.");
        return hr;
    }
    const std::string sMerged = oMerge.GetMergedXml();
    if (sMerged.empty())
        return E_OUTOFMEMORY;
    TaskBytes oResult;
    hr = rProvider.ValidatePrintTicket(reinterpret_cast<const BYTE*>(sMerged.data()),
                                       static_cast<DWORD>(sMerged.size()), oResult.Out(),
                                       oResult.Count());
    if (FAILED(hr))
    {
        SetMessage(pbstrErrorMessage, hr, u"The merged ticket is not a print ticket.");
        return hr;
    }
    // Remembered now because hr is reused by the calls below. The answer at the end depends on
    // this first validation alone: if it resolved a conflict and the second finds none, the caller
    // is still told of a resolved conflict.
    const bool fResolved = hr == S_PT_CONFLICT_RESOLVED;
    // A setting of the delta that the driver dropped gives way to the base's
    // own, which is validated in its turn.
    std::string sPutBack;
    TaskBytes oAgain;
    // The put-back is tried only after a resolved conflict, and the second validation runs only
    // when PutBackGivenWay reports that it produced a ticket in sPutBack.
    if (fResolved &&
        oMerge.PutBackGivenWay(std::span<const BYTE>(oResult.Get(), oResult.Size()), sPutBack))
    {
        hr = rProvider.ValidatePrintTicket(reinterpret_cast<const BYTE*>(sPutBack.data()),
                                           static_cast<DWORD>(sPutBack.size()), oAgain.Out(),
                                           oAgain.Count());
        if (FAILED(hr))
            return hr;
    }
    // The later validation wins when it answered a ticket. This is a reference to one of the two
    // owners, so neither may be released before the conversions below are done with it.
    const TaskBytes& rValidated = oAgain.Get() != nullptr ? oAgain : oResult;

    // A ticket whose DEVMODE snapshot stands for the job (one made from a
    // DEVMODE) gets the snapshot of its merged settings: whoever takes the
    // DEVMODE from the snapshot alone sees what the ticket says.
    TaskBytes oRefreshed;
    // Having no default DEVMODE is no error here: the refresh is skipped and the validated ticket
    // is returned as it stands.
    const std::vector<BYTE> vbDefault = BaseDevmode(*po, kUserDefaultDevmode);
    if (!vbDefault.empty())
    {
        TaskDevmode oDevmode;
        hr = rProvider.ConvertPrintTicketToDevMode(
            rValidated.Get(), rValidated.Size(), static_cast<ULONG>(vbDefault.size()),
            reinterpret_cast<const DEVMODEW*>(vbDefault.data()), oDevmode.Count(), oDevmode.Out());
        if (FAILED(hr))
            return hr;
        // Exactly S_OK is required. With another success code the ticket is not rewritten, and the
        // validated one is returned.
        if (hr == S_OK)
        {
            hr = rProvider.ConvertDevModeToPrintTicket(oDevmode.Size(), oDevmode.Get(),
                                                       rValidated.Get(), rValidated.Size(),
                                                       oRefreshed.Out(), oRefreshed.Count());
            if (FAILED(hr))
                return hr;
        }
    }
    // The latest ticket that exists is handed on: refreshed, else revalidated, else first
    // validated. The destructors free the ones left over.
    if (oRefreshed.Get() != nullptr)
        oRefreshed.Release(ppbResult, pcbResult);
    else if (oAgain.Get() != nullptr)
        oAgain.Release(ppbResult, pcbResult);
    else
        oResult.Release(ppbResult, pcbResult);
    return fResolved ? S_PT_CONFLICT_RESOLVED : S_PT_NO_CONFLICT;
}

HRESULT PTConvertPrintTicketToDevMode(HPTPROVIDER hProvider, const BYTE* pbTicket, DWORD cbTicket,
                                      DWORD dwBaseType, DWORD dwScope, ULONG* pcbDevmode,
                                      DEVMODEW** ppDevmode, BSTR* pbstrErrorMessage)
{
    if (pbstrErrorMessage != nullptr)
        *pbstrErrorMessage = nullptr;
    if (pcbDevmode == nullptr || ppDevmode == nullptr || pbTicket == nullptr)
        return E_POINTER;
    *pcbDevmode = 0;
    *ppDevmode = nullptr;
    // Both numbers are checked before the handle is looked up, so a bad argument is reported as
    // such even for a closed handle.
    if (!IsScope(dwScope) || dwBaseType > kPrinterDefaultDevmode)
        return E_INVALIDARG;
    const std::shared_ptr<OpenProvider> po = Find(hProvider);
    if (po == nullptr)
        return HRESULT_FROM_WIN32(ERROR_INVALID_HANDLE);
    const std::vector<BYTE> vbBase = BaseDevmode(*po, dwBaseType);
    // Unlike the merge, this conversion cannot go on without a base, because the ticket is applied
    // over it.
    if (vbBase.empty())
        return HRESULT_FROM_WIN32(ERROR_INVALID_DATA);
    TaskDevmode oDevmode;
    const HRESULT hr = po->poProvider->ConvertPrintTicketToDevMode(
        pbTicket, cbTicket, static_cast<ULONG>(vbBase.size()),
        reinterpret_cast<const DEVMODEW*>(vbBase.data()), oDevmode.Count(), oDevmode.Out());
    if (FAILED(hr))
    {
        SetMessage(pbstrErrorMessage, hr, u"The ticket is not a print ticket.");
        return hr;
    }
    oDevmode.Release(ppDevmode, pcbDevmode);
    // The driver's own success code is passed on, not flattened to S_OK.
    return hr;
}

HRESULT PTConvertDevModeToPrintTicket(HPTPROVIDER hProvider, ULONG cbDevmode,
                                      const DEVMODEW* poDevmode, DWORD dwScope, BYTE** ppbTicket,
                                      DWORD* pcbTicket)
{
    if (ppbTicket == nullptr || pcbTicket == nullptr || poDevmode == nullptr)
        return E_POINTER;
    *ppbTicket = nullptr;
    *pcbTicket = 0;
    if (!IsScope(dwScope))
        return E_INVALIDARG;
    const std::shared_ptr<OpenProvider> po = Find(hProvider);
    if (po == nullptr)
        return HRESULT_FROM_WIN32(ERROR_INVALID_HANDLE);
    // The DEVMODE comes from the caller, so its stated size is held against the bytes received
    // before the driver reads it. A dmSize of 220 with 1000 extra bytes needs 1220; given a
    // cbDevmode of 1000 it is refused.
    if (WholeSize(reinterpret_cast<const BYTE*>(poDevmode), cbDevmode) == 0)
        return E_INVALIDARG;
    TaskBytes oTicket;
    // No ticket is passed, so the driver writes the settings into an empty one.
    const HRESULT hr = po->poProvider->ConvertDevModeToPrintTicket(cbDevmode, poDevmode, nullptr, 0,
                                                                   oTicket.Out(), oTicket.Count());
    if (FAILED(hr))
        return hr;
    oTicket.Release(ppbTicket, pcbTicket);
    return hr;
}

HRESULT PTGetPrintCapabilities(HPTPROVIDER hProvider, const BYTE* pbTicket, DWORD cbTicket,
                               BYTE** ppbCapabilities, DWORD* pcbCapabilities,
                               BSTR* pbstrErrorMessage)
{
    if (pbstrErrorMessage != nullptr)
        *pbstrErrorMessage = nullptr;
    // The ticket is left out of this check because null is allowed and asks for the capabilities
    // of the defaults.
    if (ppbCapabilities == nullptr || pcbCapabilities == nullptr)
        return E_POINTER;
    *ppbCapabilities = nullptr;
    *pcbCapabilities = 0;
    const std::shared_ptr<OpenProvider> po = Find(hProvider);
    if (po == nullptr)
        return HRESULT_FROM_WIN32(ERROR_INVALID_HANDLE);
    TaskBytes oCapabilities;
    // The count is forced to 0 for a null ticket, so the driver never sees a length without bytes.
    const HRESULT hr = po->poProvider->GetPrintCapabilities(
        pbTicket, pbTicket == nullptr ? 0 : cbTicket, oCapabilities.Out(), oCapabilities.Count());
    if (FAILED(hr))
    {
        SetMessage(pbstrErrorMessage, hr, u"The ticket is not a print ticket.");
        return hr;
    }
    oCapabilities.Release(ppbCapabilities, pcbCapabilities);
    return hr;
}

HRESULT PTReleaseMemory(void* pv)
{
    // Fits the tickets, capabilities and DEVMODEs answered above, which are all task memory. Error
    // messages are BSTRs and need SysFreeString instead. Null is accepted.
    CoTaskMemFree(pv);
    return S_OK;
}

}  // namespace platform
