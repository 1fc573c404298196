// IPrintCoreHelperManager: binds the core driver's print-ticket provider and
// picks up the helper the plug-in published.
#include "complugins/velkorui/iprintcorehelpermanager.h"

#include "complugins/jobdata/virtualizedpdevjobdatamgr.h"
#include "environment/driverloadedcontext.h"
#include "environment/printdriver.h"
#include "platform/com/commemory.h"
#include "platform/com/unknown.h"
#include "platform/modules/moduleloader.h"
#include "platform/printsystem/printoeminterfaces.h"
#include "platform/printsystem/printticketprovider.h"
#include "platform/process/process.h"
#include "utilities/debuggingandexceptions/velkorexception.h"

#include <bit>
#include <cstdint>
#include <cstring>
#include <exception>

namespace
{

// The published pointer is 8 bytes, as on the 64-bit print system.
static_assert(sizeof(void*) == sizeof(std::uint64_t));

/// The XPS path's capability bit and the namespace of the published helper.
constexpr std::uint64_t kXpsPathBits = 1024;
constexpr DWORD kHelperNameSpace = 1;

bool IsApplicationProcess()
{
    return DriverLoadedContext().IsApplicationOrSplWow64Context();
}

DWORD CurrentProcessId()
{
    return platform::GetCurrentProcessId();
}

}  // namespace

IPrintCoreHelperManager::~IPrintCoreHelperManager()
{
    if (m_poProvider != nullptr)
        m_poProvider->Release();
    m_poProvider = nullptr;
    m_poHelper = nullptr;
    if (m_hModule != nullptr)
        platform::FreeLibrary(m_hModule);
    m_hModule = nullptr;
}

IPrintCoreHelper* IPrintCoreHelperManager::GetPrintCoreHelper(HANDLE hPrinter)
{
    if (!IsApplicationProcess())
        return nullptr;
    if (m_poHelper != nullptr)
        return m_poHelper;
    if (hPrinter == nullptr || hPrinter == INVALID_HANDLE_VALUE)
        return nullptr;
    if (m_poProvider == nullptr && !LoadAndBind(hPrinter))
        return nullptr;

    VirtualizedPDevJobDataMgr oJobData(INVALID_HANDLE_VALUE, hPrinter, kXpsPathBits,
                                       kHelperNameSpace);
    DWORD dwProcess = 0;
    ByteBuffer oPointer;
    if (!oJobData.GetJobDataDword(kHelperProcessItem, dwProcess) ||
        dwProcess != CurrentProcessId() ||
        !oJobData.GetJobDataBlock(kHelperPointerItem, oPointer) ||
        oPointer.size() != sizeof(std::uint64_t))
        return nullptr;
    std::uint64_t ullPointer = 0;
    std::memcpy(&ullPointer, oPointer.data(), sizeof ullPointer);
    m_poHelper = std::bit_cast<IPrintCoreHelper*>(ullPointer);
    return m_poHelper;
}

bool IPrintCoreHelperManager::LoadAndBind(HANDLE hPrinter)
{
    CVString sModule;
    try
    {
        sModule =
            PrintDriver().GetDriverFiles(hPrinter, PrintDriver::FILE_CONFIGURATION, CVString());
    }
    catch (const VelkorException&)
    {
        return false;
    }
    if (sModule.IsEmpty())
        return false;
    // The module is loaded as itself: the platform's loader keeps no
    // activation contexts, so the plug-in's own has nothing to add. A module
    // loaded by an earlier request that failed later is used again.
    if (m_hModule == nullptr)
        m_hModule = platform::LoadLibrary(std::u16string_view(
            sModule.GetString(), static_cast<std::size_t>(sModule.GetLength())));
    if (m_hModule == nullptr)
        return false;
    auto fnGetClassObject = reinterpret_cast<PFN_DllGetClassObject>(
        platform::GetProcAddress(m_hModule, "DllGetClassObject"));
    if (fnGetClassObject == nullptr)
        return false;
    void* pv = nullptr;
    if (FAILED(fnGetClassObject(CLSID_PTPROVIDER, IID_IClassFactory, &pv)) || pv == nullptr)
        return false;
    auto* poFactory = static_cast<IClassFactory*>(pv);
    pv = nullptr;
    const HRESULT hr = poFactory->CreateInstance(nullptr, IID_IPrintTicketProvider, &pv);
    poFactory->Release();
    if (FAILED(hr) || pv == nullptr)
        return false;
    auto* poProvider = static_cast<platform::IPrintTicketProvider*>(pv);
    m_poProvider = poProvider;

    // Binding makes the core driver load its UI plug-in, which publishes the
    // helper; what the bind answers is not needed.
    DWORD dwOptions = 0;
    DWORD dwDevmodeFlags = 0;
    int cNamespaces = 0;
    BSTR* pbstrNamespaces = nullptr;
    (void)poProvider->BindPrinter(hPrinter, 1, &dwOptions, &dwDevmodeFlags, &cNamespaces,
                                  &pbstrNamespaces);
    if (pbstrNamespaces != nullptr)
    {
        for (int i = 0; i < cNamespaces; ++i)
            platform::SysFreeString(pbstrNamespaces[i]);
        platform::CoTaskMemFree(pbstrNamespaces);
    }
    return true;
}

void IPrintCoreHelperManager::PublishPrintCoreHelper(HANDLE hPrinter, IUnknown* poHelper) noexcept
{
    try
    {
        if (hPrinter == nullptr || hPrinter == INVALID_HANDLE_VALUE || !IsApplicationProcess())
            return;
        VirtualizedPDevJobDataMgr oJobData(INVALID_HANDLE_VALUE, hPrinter, kXpsPathBits,
                                           kHelperNameSpace);
        if (poHelper == nullptr)
        {
            oJobData.RemoveJobEntry();
            return;
        }
        void* pv = nullptr;
        if (FAILED(poHelper->QueryInterface(IID_IPrintCoreHelper, &pv)) || pv == nullptr)
            return;
        auto* poCore = static_cast<IPrintCoreHelper*>(pv);
        // The publisher's own reference keeps the helper alive.
        poCore->Release();
        const auto ullPointer = std::bit_cast<std::uint64_t>(poCore);
        const ByteBuffer oPointer(reinterpret_cast<const BYTE*>(&ullPointer),
                                  static_cast<DWORD>(sizeof ullPointer));
        oJobData.SetJobDataBlock(kHelperPointerItem, oPointer);
        oJobData.SetJobDataDword(kHelperProcessItem, CurrentProcessId());
    }
    catch (const std::exception&)
    {
        // Nothing is published; the session works without the helper.
    }
}
