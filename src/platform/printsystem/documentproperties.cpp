// The print system's DocumentProperties through the driver's configuration
// module.
#include "platform/printsystem/documentproperties.h"

#include "platform/core/lasterror.h"
#include "platform/modules/moduleloader.h"
#include "platform/printsystem/printsystem.h"

#include <string>
#include <vector>

namespace platform
{

namespace
{

/// The configuration module of the printer's driver, loaded (free it), or
/// null with the last error set.
HMODULE LoadConfigurationModule(HANDLE hPrinter)
{
    DWORD cbNeeded = 0;
    DWORD dwError = GetPrinterDriver(hPrinter, nullptr, 3, nullptr, 0, &cbNeeded);
    if (dwError != ERROR_INSUFFICIENT_BUFFER)
    {
        SetLastError(dwError == ERROR_SUCCESS ? ERROR_INVALID_DATA : dwError);
        return nullptr;
    }
    std::vector<BYTE> vb(cbNeeded);
    dwError = GetPrinterDriver(hPrinter, nullptr, 3, vb.data(), cbNeeded, &cbNeeded);
    if (dwError != ERROR_SUCCESS)
    {
        SetLastError(dwError);
        return nullptr;
    }
    const auto* poInfo = reinterpret_cast<const DRIVER_INFO_3W*>(vb.data());
    if (poInfo->pConfigFile == nullptr || *poInfo->pConfigFile == 0)
    {
        SetLastError(ERROR_MOD_NOT_FOUND);
        return nullptr;
    }
    HMODULE hModule = LoadLibrary(std::u16string_view(poInfo->pConfigFile));
    if (hModule == nullptr)
        SetLastError(ERROR_MOD_NOT_FOUND);
    return hModule;
}

/// The printer's handle for one call: the caller's, else one opened by name
/// and closed again.
class CallHandle
{
public:
    CallHandle(HANDLE hPrinter, const WCHAR* pszName) : m_h(hPrinter)
    {
        if (m_h == nullptr && pszName != nullptr && OpenPrinter(pszName, &m_h, nullptr) == 0)
            m_fOwned = true;
    }
    ~CallHandle()
    {
        if (m_fOwned)
            ClosePrinter(m_h);
    }
    CallHandle(const CallHandle&) = delete;
    CallHandle& operator=(const CallHandle&) = delete;
    HANDLE Get() const { return m_h; }

private:
    HANDLE m_h = nullptr;
    bool m_fOwned = false;
};

}  // namespace

LONG DocumentProperties(HANDLE hPrinter, const WCHAR* pszDeviceName, DEVMODEW* poOutput,
                        DWORD cbOutput, const DEVMODEW* poInput, DWORD cbInput, DWORD dwMode)
{
    const CallHandle oHandle(hPrinter, pszDeviceName);
    if (oHandle.Get() == nullptr)
    {
        SetLastError(ERROR_INVALID_HANDLE);
        return -1;
    }
    HMODULE hModule = LoadConfigurationModule(oHandle.Get());
    if (hModule == nullptr)
        return -1;
    auto fnAnswer = reinterpret_cast<PFN_QdDrvDocumentProperties>(
        GetProcAddress(hModule, kQdDrvDocumentProperties));
    LONG lAnswer = -1;
    if (fnAnswer == nullptr)
        SetLastError(ERROR_NOT_SUPPORTED);
    else
        lAnswer =
            fnAnswer(oHandle.Get(), pszDeviceName, poOutput, cbOutput, poInput, cbInput, dwMode);
    const DWORD dwError = GetLastError();
    FreeLibrary(hModule);
    SetLastError(dwError);
    return lAnswer;
}

LONG DeviceCapabilities(const WCHAR* pszDeviceName, WORD wCapability, void* pvOutput,
                        DWORD cbOutput, const DEVMODEW* poDevmode, DWORD cbDevmode)
{
    const CallHandle oHandle(nullptr, pszDeviceName);
    if (oHandle.Get() == nullptr)
    {
        SetLastError(ERROR_INVALID_HANDLE);
        return -1;
    }
    HMODULE hModule = LoadConfigurationModule(oHandle.Get());
    if (hModule == nullptr)
        return -1;
    auto fnAnswer = reinterpret_cast<PFN_QdDrvDeviceCapabilities>(
        GetProcAddress(hModule, kQdDrvDeviceCapabilities));
    LONG lAnswer = -1;
    if (fnAnswer == nullptr)
        SetLastError(ERROR_NOT_SUPPORTED);
    else
        lAnswer = fnAnswer(oHandle.Get(), pszDeviceName, wCapability, pvOutput, cbOutput, poDevmode,
                           cbDevmode);
    const DWORD dwError = GetLastError();
    FreeLibrary(hModule);
    SetLastError(dwError);
    return lAnswer;
}

HRESULT QueryJobAttributes(HANDLE hPrinter, const DEVMODEW* poDevmode, DWORD cbDevmode,
                           DWORD dwLevel, BYTE* pbInfo, DWORD cbInfo)
{
    if (hPrinter == nullptr)
        return HRESULT_FROM_WIN32(ERROR_INVALID_HANDLE);
    HMODULE hModule = LoadConfigurationModule(hPrinter);
    if (hModule == nullptr)
        return HRESULT_FROM_WIN32(static_cast<LSTATUS>(GetLastError()));
    auto fnAnswer = reinterpret_cast<PFN_QdDrvQueryJobAttributes>(
        GetProcAddress(hModule, kQdDrvQueryJobAttributes));
    const HRESULT hr = fnAnswer == nullptr
                           ? HRESULT_FROM_WIN32(ERROR_NOT_SUPPORTED)
                           : fnAnswer(hPrinter, poDevmode, cbDevmode, dwLevel, pbInfo, cbInfo);
    FreeLibrary(hModule);
    return hr;
}

}  // namespace platform
