// The per-printer caches of data-model information.
#include "complugins/workflow/datasourceprovider.h"

#include "environment/devicesettingsmanager.h"
#include "environment/printer.h"
#include "utilities/debuggingandexceptions/velkorexception.h"
#include "utilities/registry/datacache.h"
#include "utilities/utilitiesdll/bytebuffer.h"
#include "utilities/utilitiesdll/crc32.h"
#include "utilities/utilitiesdll/cvstring.h"
#include "utilities/utilitiesdll/velkorutilities.h"

namespace
{

constexpr const char16_t* kNuggets = u"VDataModelInfoNuggets";
constexpr const char16_t* kState = u"VDataModelState";
constexpr const char16_t* kInstallableOptionsState = u"VInstallableOptionsState";
constexpr const char16_t* kAutoConfig = u"VAutoConfig";
constexpr DWORD kSeed = 0xFFFFFFFF;

}  // namespace

DataSourceProvider::DataSourceProvider() = default;

DataSourceProvider::~DataSourceProvider() = default;

void DataSourceProvider::GetDataSources(WorkflowDataSourceList&) {}

DataCache* DataSourceProvider::GetPortCache(HANDLE hPrinter)
{
    if (m_poCache)
        return m_poCache.get();
    try
    {
        CVString sPort;
        Printer oPrinter;
        if (!oPrinter.GetPrinterPort(hPrinter, sPort))
            return nullptr;
        m_poCache = std::make_unique<DataCache>(
            reinterpret_cast<HKEY>(hPrinter), VelkorUtilities::ConvertPortNameToRegistryKey(sPort),
            kSeed, true);
    }
    catch (const VelkorException&)
    {
        m_poCache.reset();
    }
    return m_poCache.get();
}

DataCache* DataSourceProvider::GetCacheForDelete(HANDLE hPrinter)
{
    if (m_poCache)
        return m_poCache.get();
    try
    {
        m_poCache = std::make_unique<DataCache>(hPrinter, kSeed, true);
    }
    catch (const VelkorException&)
    {
        m_poCache.reset();
    }
    return m_poCache.get();
}

bool DataSourceProvider::GetInstallableOptionsState(HANDLE hPrinter, DWORD& dwState)
{
    DataCache* poCache = GetPortCache(hPrinter);
    if (poCache == nullptr)
        return false;
    ByteBuffer oBytes;
    unsigned long ulCrc = 0;
    try
    {
        Printer oPrinter(hPrinter);
        DeviceSettingsManager oSettings(oPrinter);
        if (!oSettings.GetDeviceSettingsDataFromStorage(oBytes, ulCrc) || oBytes.empty())
            return false;
    }
    catch (const VelkorException&)
    {
        return false;
    }
    // A missing "VAutoConfig" leaves the device settings in the buffer.
    poCache->GetCachedBytesValue(kAutoConfig, oBytes, nullptr);
    dwState =
        Crc32::GetCrc(oBytes.data(), static_cast<DWORD>(oBytes.size()), static_cast<DWORD>(ulCrc));
    return true;
}

void DataSourceProvider::StoreValue(HANDLE hPrinter, const char16_t* pszName,
                                    const ByteBuffer& oValue)
{
    DataCache* poCache = GetPortCache(hPrinter);
    if (poCache == nullptr)
        return;
    poCache->SetCachedValue(pszName, oValue);
    DWORD dwState = 0;
    if (GetInstallableOptionsState(hPrinter, dwState))
        poCache->SetCachedValue(kInstallableOptionsState, static_cast<LONG>(dwState), false);
}

BYTE DataSourceProvider::IsValueCurrent(HANDLE hPrinter, const char16_t* pszName)
{
    DataCache* poCache = GetPortCache(hPrinter);
    if (poCache == nullptr)
        return 0xFF;
    ByteBuffer oValue;
    poCache->GetCachedBytesValue(pszName, oValue, nullptr);
    if (oValue.empty())
        return 0xFF;
    const LONG lStored = poCache->GetCachedLongValue(kInstallableOptionsState, -1, nullptr);
    DWORD dwState = 0;
    if (lStored == -1 || !GetInstallableOptionsState(hPrinter, dwState))
        return 0xFF;
    return static_cast<DWORD>(lStored) == dwState ? 1 : 0;
}

void DataSourceProvider::GetValue(HANDLE hPrinter, const char16_t* pszName, ByteBuffer& oValue)
{
    // A missing value reads as empty, whatever the buffer held before.
    oValue.clear();
    if (DataCache* poCache = GetPortCache(hPrinter))
        poCache->GetCachedBytesValue(pszName, oValue, nullptr);
}

void DataSourceProvider::DeleteValue(HANDLE hPrinter, const char16_t* pszName)
{
    if (DataCache* poCache = GetCacheForDelete(hPrinter))
    {
        poCache->DeleteCache(pszName, false);
        poCache->DeleteCache(kInstallableOptionsState, false);
    }
}

void DataSourceProvider::SetDataModelInfoNuggets(HANDLE hPrinter, const ByteBuffer& oNuggets)
{
    StoreValue(hPrinter, kNuggets, oNuggets);
}

BYTE DataSourceProvider::AreDataModelInfoNuggetsCurrent(HANDLE hPrinter)
{
    return IsValueCurrent(hPrinter, kNuggets);
}

void DataSourceProvider::DeleteDataModelInfoNuggets(HANDLE hPrinter)
{
    DeleteValue(hPrinter, kNuggets);
}

void DataSourceProvider::GetDataModelInfoNuggets(HANDLE hPrinter, ByteBuffer& oNuggets)
{
    GetValue(hPrinter, kNuggets, oNuggets);
}

void DataSourceProvider::CopyDataModelInfoNuggetsToUser(HANDLE hPrinter)
{
    try
    {
        CVString sPort;
        Printer oPrinter;
        if (!oPrinter.GetPrinterPort(hPrinter, sPort))
            return;
        DataCache oCache(hPrinter, HKEY_LOCAL_MACHINE,
                         VelkorUtilities::ConvertPortNameToRegistryKey(sPort), kSeed, true);
        ByteBuffer oNuggets;
        ByteBuffer oState;
        oCache.GetCachedBytesValue(kNuggets, oNuggets, nullptr);
        oCache.GetCachedBytesValue(kInstallableOptionsState, oState, nullptr);
        oCache.SetHKEY(HKEY_CURRENT_USER);
        oCache.SetCachedValue(kNuggets, oNuggets);
        oCache.SetCachedValue(kInstallableOptionsState, oState);
    }
    catch (const VelkorException&)
    {
    }
}

void DataSourceProvider::SetDataModelState(HANDLE hPrinter, const ByteBuffer& oState)
{
    StoreValue(hPrinter, kState, oState);
}

BYTE DataSourceProvider::IsDataModelStateCurrent(HANDLE hPrinter)
{
    return IsValueCurrent(hPrinter, kState);
}

int DataSourceProvider::CheckCachedDataModelState(HANDLE hPrinter)
{
    const BYTE b = IsDataModelStateCurrent(hPrinter);
    return b == 1 ? 1 : b == 0 ? 0 : -1;
}

void DataSourceProvider::DeleteDataModelState(HANDLE hPrinter)
{
    DeleteValue(hPrinter, kState);
}

void DataSourceProvider::GetDataModelState(HANDLE hPrinter, ByteBuffer& oState)
{
    GetValue(hPrinter, kState, oState);
}
