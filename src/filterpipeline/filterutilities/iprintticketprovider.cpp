// The installed print ticket API, and the default one over the print
// system's ticket services.
#include "filterpipeline/filterutilities/iprintticketprovider.h"

#include "platform/com/commemory.h"
#include "platform/printsystem/printticketservices.h"

#include <atomic>
#include <limits>

namespace
{

// Holds the process-wide choice of ticket API and supplies the fallback that forwards to the
// platform's PT functions. Get returns the installed provider or, while none is set, a single
// shared default object. The default turns strings into byte pointers with DWORD lengths, then
// copies the returned buffers into the caller's strings and releases them. The provider slot is
// atomic, so Set and Get may run on different threads.
std::atomic<IPrintTicketProvider*> g_poProvider{nullptr};

/// The print system's ticket services, which bind the printer's driver and
/// through it the plug-in's print-ticket provider.
class PrintSystemTicketProvider final : public IPrintTicketProvider
{
public:
    HRESULT OpenProvider(const CVString& sPrinterName, DWORD dwVersion, HANDLE* phProvider) override
    {
        if (phProvider == nullptr)
            return E_POINTER;
        return platform::PTOpenProvider(sPrinterName.GetString(), dwVersion, phProvider);
    }

    HRESULT MergeAndValidate(HANDLE hProvider, const std::string& sBase, const std::string& sDelta,
                             EPrintTicketScope eScope, std::string& sResult,
                             CVString& sErrorMessage) override
    {
        // Both outputs are emptied first, so a failed call cannot leave text from an earlier
        // merge.
        sResult.clear();
        sErrorMessage.Empty();
        constexpr std::size_t cbMost = std::numeric_limits<DWORD>::max();
        // The lengths are cast to DWORD below; a longer ticket would be silently passed on with a
        // truncated length.
        if (sBase.size() > cbMost || sDelta.size() > cbMost)
            return E_INVALIDARG;
        BYTE* pbResult = nullptr;
        DWORD cbResult = 0;
        BSTR bstrError = nullptr;
        const HRESULT hr = platform::PTMergeAndValidatePrintTicket(
            hProvider, reinterpret_cast<const BYTE*>(sBase.data()),
            static_cast<DWORD>(sBase.size()), reinterpret_cast<const BYTE*>(sDelta.data()),
            static_cast<DWORD>(sDelta.size()), static_cast<DWORD>(eScope), &pbResult, &cbResult,
            &bstrError);
        // The error text is taken whatever the result code, and copied before its BSTR is freed.
        if (bstrError != nullptr)
        {
            sErrorMessage = CVString(bstrError);
            platform::SysFreeString(bstrError);
        }
        if (pbResult != nullptr)
        {
            // The ticket is copied only on success, but the buffer is released either way.
            if (SUCCEEDED(hr))
                sResult.assign(reinterpret_cast<const char*>(pbResult), cbResult);
            platform::PTReleaseMemory(pbResult);
        }
        return hr;
    }

    HRESULT CloseProvider(HANDLE hProvider) override
    {
        return platform::PTCloseProvider(hProvider);
    }
};

}  // namespace

IPrintTicketProvider* IPrintTicketProvider::Get()
{
    static PrintSystemTicketProvider s_oDefault;
    // Loaded once into a local, so a concurrent Set(nullptr) between the test and the return
    // cannot make the result null.
    IPrintTicketProvider* po = g_poProvider.load();
    return po != nullptr ? po : &s_oDefault;
}

void IPrintTicketProvider::Set(IPrintTicketProvider* poProvider)
{
    g_poProvider.store(poProvider);
}
