// ProductData: the removal of per-printer registry keys and cache files that
// printers no longer in the print system left behind.
//
// A printer's data sits in three places, each under the printer's registry
// key name (VelkorUtilities::ConvertPrinterNameToRegistryKey):
//   - HKEY_CURRENT_USER, the user's base key ("Software\Velkor\PrinterDriver\V5.0\")
//     + key name: the user's settings for the printer;
//   - HKEY_LOCAL_MACHINE, the current user's low-integrity key + key name: the
//     DEVMODE and print-ticket caches;
//   - the current user's low-integrity folder + key name: the cache files.
// The user's base key also holds keys of the driver's own components beside
// the printers' keys, and nothing tells the two apart by name. So the sweep
// removes only keys of printers it has itself seen installed: each sweep
// records the key names of the installed printers in the value "GC_Printers"
// of the user's base key (the names joined by backslashes, which no key name
// holds) and removes what the previous record names and the print system no
// longer has.
#include "environment/operatingsystem.h"
#include "environment/printer.h"
#include "environment/productdata.h"
#include "environment/user.h"
#include "platform/core/text.h"
#include "platform/printsystem/printsystem.h"
#include "utilities/debuggingandexceptions/velkorexceptionclasses.h"
#include "utilities/registry/registrykey.h"
#include "utilities/utilitiesdll/velkorutilities.h"
#include "utilities/utilitiesdll/vfolder.h"
#include "utilities/utilitiesdll/vmutex.h"

#include <map>
#include <string>

namespace
{

constexpr const char16_t* s_pszRecordValue = u"GC_Printers";
/// The mutex of the per-printer print-ticket and print-capabilities caches,
/// and how it is waited for.
constexpr const char16_t* s_pszCacheMutexName = u"Velkor_PrintDriver_V5.0_PtPcCache";
constexpr DWORD s_dwCacheMutexWaitMs = 100;
constexpr DWORD s_dwCacheMutexRetries = 100;
/// What removing a subkey needs of its parent; no more, since the
/// low-integrity key grants its users no more than reading, writing and
/// deleting.
constexpr REGSAM kRemoveAccess = platform::KEY_READ | platform::KEY_WRITE | platform::DELETE;

std::u16string Upper(const CVString& s)
{
    return platform::UpperCase(s.GetView());
}

/// The key names of the installed printers (local and this user's
/// connections), upper-cased, each to its own spelling; false when the print
/// system cannot be asked or answers a printer without a name.
bool InstalledPrinterKeys(std::map<std::u16string, CVString>& mapKeys)
{
    ByteBuffer oData;
    DWORD cPrinters = 0;
    if (!Printer::EnumeratePrinters(
            platform::PRINTER_ENUM_LOCAL | platform::PRINTER_ENUM_CONNECTIONS, 4, oData,
            &cPrinters))
        return false;
    const auto* poInfo = reinterpret_cast<const platform::PRINTER_INFO_4W*>(oData.data());
    for (DWORD i = 0; i < cPrinters; ++i)
    {
        if (poInfo[i].pPrinterName == nullptr || *poInfo[i].pPrinterName == u'\0')
            return false;
        const CVString sKey =
            VelkorUtilities::ConvertPrinterNameToRegistryKey(poInfo[i].pPrinterName, nullptr);
        mapKeys.emplace(Upper(sKey), sKey);
    }
    return true;
}

}  // namespace

bool ProductData::IsPrinterKeyName(const CVString& sKeyName)
{
    if (sKeyName.IsEmpty() || sKeyName == CVString(u".") || sKeyName == CVString(u".."))
        return false;
    for (const char16_t ch : sKeyName.GetView())
    {
        if (ch == u'\\' || ch == u'/' || ch == u'\0')
            return false;
    }
    return true;
}

int ProductData::GarbageCollectSharedLowIntegrityKeyRegKeysAndFilesForOnePrinter(
    const CVString& sKeyName)
{
    if (!IsPrinterKeyName(sKeyName))
        return 0;
    int cRemoved = 0;
    // The caches are the thread owner's: the names are made as that user, so
    // the impersonation stays.
    try
    {
        RegistryKey oMachine(HKEY_LOCAL_MACHINE, false);
        RegistryKey oArea(nullptr, false);
        if (RegistryKey::OpenRegistryKey(
                oArea, oMachine, User::GetCurrentUsersLowIntegrityRegKeyName(), kRemoveAccess) &&
            oArea.DeleteKeyAndSubkeys(sKeyName) == ERROR_SUCCESS)
            ++cRemoved;
    }
    catch (const ExceptionRegistryRequest&)
    {
        // Nothing of the printer's in the low-integrity key.
    }
    const CVString sFolder = User::GetCurrentUsersLowIntegrityFolderPath(false) + sKeyName;
    if (VFolder::DoesFolderExist(sFolder.GetString()) != 1)
        return cRemoved;
    // The print-ticket and print-capabilities cache files go only while this
    // process holds the caches' mutex: at most 101 waits of 100 ms, and no
    // deletion when it cannot be had.
    VMutex oCacheMutex{CVString(s_pszCacheMutexName)};
    if (oCacheMutex.WaitWithRetry(s_dwCacheMutexWaitMs, s_dwCacheMutexRetries) &&
        OperatingSystem::DeleteDirectoryUsingShell(sFolder))
        ++cRemoved;
    return cRemoved;
}

int ProductData::GarbageCollectOrphanedPerPrinterRegKeysAndTempFiles(int /*iEvent*/)
{
    // Every printer event sweeps alike: a deletion this user's context never
    // saw is caught by the next event of any printer.
    std::map<std::u16string, CVString> mapInstalled;
    if (!InstalledPrinterKeys(mapInstalled))
        return 0;
    int cRemoved = 0;
    try
    {
        RegistryKey oRoot(HKEY_CURRENT_USER, false);
        RegistryKey oBase = RegistryKey::CreateRegistryKey(
            oRoot, User::GetUserBasePathFromRegistry(true), platform::KEY_ALL_ACCESS, false);
        const CVString sRecord = oBase.GetStringValue(s_pszRecordValue, CVString());
        for (const CVString& sKey : sRecord.Tokenize(u'\\'))
        {
            if (!IsPrinterKeyName(sKey) || mapInstalled.count(Upper(sKey)) != 0)
                continue;
            if (oBase.DeleteKeyAndSubkeys(sKey) == ERROR_SUCCESS)
                ++cRemoved;
            cRemoved += GarbageCollectSharedLowIntegrityKeyRegKeysAndFilesForOnePrinter(sKey);
        }
        CVString sNewRecord;
        for (const auto& oEntry : mapInstalled)
        {
            if (!sNewRecord.IsEmpty())
                sNewRecord += u"\\";
            sNewRecord += oEntry.second;
        }
        oBase.SetStringValue(s_pszRecordValue, sNewRecord);
    }
    catch (const ExceptionRegistryRequest&)
    {
        // The user's key cannot be had: nothing is removed, nothing recorded.
    }
    return cRemoved;
}

int ProductData::GarbageCollectOrphanedPerPrinterRegKeysAndFilesForCitrix()
{
    // The session printers of an earlier session are gone from the print
    // system; the sweep removes what they left.
    return GarbageCollectOrphanedPerPrinterRegKeysAndTempFiles(0);
}
