// The first level of the merged-DEVMODE caches.
#include "complugins/velkorui/devmode1stlevelcache.h"

#include "complugins/vdevmode/vdevmode.h"
#include "datamodel/attributes/datamodelids.h"
#include "environment/colorprinting.h"
#include "environment/devicesettingsmanager.h"
#include "environment/printer.h"
#include "environment/user.h"
#include "platform/registry/registryapi.h"
#include "utilities/attributebytes/attributebytesfeatureid.h"
#include "utilities/debuggingandexceptions/velkorexception.h"
#include "utilities/registry/registrykey.h"
#include "utilities/utilitiesdll/hash32.h"
#include "utilities/utilitiesdll/privatedevmodeblock.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <vector>

namespace
{

constexpr const char16_t* kDirtyCounter = u"1stLevelDmMemCacheDirty";
constexpr const char16_t* kStoredDevSettingsHash = u"L1CacheDevSettingsHash";
constexpr const char16_t* kStoredInstallTime = u"L1CacheDriverInstallTimeLo";
constexpr const char16_t* kLastGroupMembership = u"LastGroupMembership";
constexpr REGSAM kReadWrite = 0x2001F;
constexpr int kColorAccessControlFeature = DataModelIds::FEAT_VDRV_AD_COLOR_ACCESS_CONTROL;
constexpr int kColorGroupListFeature = DataModelIds::FEAT_VDRV_AD_COLOR_GROUP_LIST;
constexpr int kColorAccessControlEnabled = 9466;

constexpr const char16_t* kNoteInstallTime =
    u"Note: Registry APIs may fail due to contention from other processes. This is expected "
    u"occassionally and is NOT an error if you only see it once. The driver will automatically "
    u"recover, but stale device properties could be used for a short time.";
constexpr const char16_t* kNoteRead =
    u"Note: If the read from cache fails, the driver has to instantiate a DataModel, but it can "
    u"always completely recover.";
constexpr const char16_t* kNoteWrite =
    u"Devmode1stLevelCache::WriteDevmodeToCache() failed unexpectedly, but the driver will "
    u"automatically recover gracefully.";

void Report(const std::exception& e, const char16_t* pszFunction, const char16_t* pszNote)
{
    VelkorException::DisplayExceptionMessage(false, true, &e, CVString(u"devmode1stlevelcache"), 0,
                                             CVString(pszFunction), nullptr, nullptr, CVString(),
                                             CVString(pszNote));
}

/// The user's per-printer key (root and name); empty name when unknown.
void PrinterKey(HANDLE hPrinter, HKEY& hRoot, CVString& sKey)
{
    hRoot = nullptr;
    sKey.Empty();
    User::GetCurrentUsersRegKeyNameForPrinter(hPrinter, nullptr, hRoot, sKey);
}

DWORD ReadDword(HKEY hRoot, const CVString& sKey, const char16_t* pszValue, DWORD dwDefault)
{
    if (!hRoot || sKey.IsEmpty())
        return dwDefault;
    RegistryKey oRoot(hRoot, false);
    RegistryKey oKey(nullptr, false);
    if (!RegistryKey::OpenRegistryKey(oKey, oRoot, sKey, platform::KEY_READ))
        return dwDefault;
    return static_cast<DWORD>(oKey.GetLongValue(pszValue, static_cast<LONG>(dwDefault)));
}

void WriteDword(HKEY hRoot, const CVString& sKey, const char16_t* pszValue, DWORD dwValue)
{
    RegistryKey oRoot(hRoot, false);
    RegistryKey oKey = RegistryKey::CreateRegistryKey(oRoot, sKey, platform::KEY_WRITE, false);
    oKey.SetLongValue(pszValue, static_cast<LONG>(dwValue));
}

/// Hash32 of the printer's stored device settings; 0 when there are none.
DWORD DeviceSettingsHash(HANDLE hPrinter)
{
    Printer oPrinter(hPrinter);
    DeviceSettingsManager oSettings(oPrinter);
    ByteBuffer oData;
    unsigned long ulCrc = 0;
    if (!oSettings.GetDeviceSettingsDataFromStorage(oData, ulCrc))
        return 0;
    return Hash32::GetHash32(oData);
}

/// The printer data "txInstallTimeLo"; 0 when missing.
DWORD InstallTime(HANDLE hPrinter)
{
    DWORD dwType = 0;
    BYTE ab[4] = {};
    DWORD cbNeeded = 0;
    if (Printer::GetPrinterDataExMandatoryWrapper(hPrinter, u"PrinterDriverData",
                                                  u"txInstallTimeLo", &dwType, ab, sizeof ab,
                                                  &cbNeeded) != 0 ||
        cbNeeded < sizeof ab)
        return 0;
    return PrivateDevmodeBlock::ReadU32(ab);
}

bool SameBytes(const ByteBuffer& oKept, std::span<const BYTE> oOther)
{
    return oKept.size() == oOther.size() &&
           (oKept.empty() || std::memcmp(oKept.data(), oOther.data(), oKept.size()) == 0);
}

/// The DEVMODE's own bytes (min(received, dmSize + dmDriverExtra)) where
/// they lie; empty when there are none.
std::span<const BYTE> DevmodeBytes(const DEVMODEW* poDevmode, DWORD cbReceived)
{
    const BYTE* pb = reinterpret_cast<const BYTE*>(poDevmode);
    const std::size_t cb = PrivateDevmodeBlock::GetReadableSize(pb, cbReceived);
    return cb == 0 ? std::span<const BYTE>() : std::span<const BYTE>(pb, cb);
}

std::atomic<std::int64_t> g_llGroupCheckInterval{
    std::chrono::duration_cast<std::chrono::steady_clock::duration>(std::chrono::seconds(10))
        .count()};

struct GroupCheck
{
    std::chrono::steady_clock::time_point tLast;
};
std::mutex g_oGroupLock;
std::map<CVString, GroupCheck> g_mGroupChecks;

}  // namespace

DWORD ComputeDevmodeCacheHash(const DEVMODEW* poDevmode, DWORD cbReceived)
{
    namespace Block = PrivateDevmodeBlock;
    if (!poDevmode)
        return 0;
    const BYTE* pb = reinterpret_cast<const BYTE*>(poDevmode);
    const std::size_t cbReadable = Block::GetReadableSize(pb, cbReceived);
    if (cbReadable == 0)
        return 0;
    const std::size_t cbTotal =
        static_cast<std::size_t>(poDevmode->dmSize) + poDevmode->dmDriverExtra;
    const BYTE* pbBlock = Block::FindInDevmode(pb, cbReceived);
    if (!pbBlock || cbTotal <= Block::kPayloadSize)
        return 0;
    const std::size_t cbHashed = std::min(cbReadable, cbTotal - (Block::kBlockSize - 112));
    return Hash32::AddToHash32(Block::ReadU32(pbBlock + Block::kPayloadOffset), pb,
                               static_cast<DWORD>(cbHashed));
}

// ---- DevmodeInMemoryCache -------------------------------------------------------

DevmodeInMemoryCache& DevmodeInMemoryCache::GetInstance()
{
    // Made on first use (the language makes that thread-safe) and never
    // destroyed, so late callers at process exit still find it.
    static DevmodeInMemoryCache* s_poInstance = new DevmodeInMemoryCache();
    return *s_poInstance;
}

void DevmodeInMemoryCache::ApplyStamp(Bucket& oBucket, const Devmode1stLevelStamp& oStamp)
{
    if (oBucket.fStampSeen && !(oBucket.oStamp == oStamp))
    {
        oBucket.mEntries.clear();
        oBucket.voSpare.clear();
    }
    oBucket.oStamp = oStamp;
    oBucket.fStampSeen = true;
}

bool DevmodeInMemoryCache::Lookup(const CVString& sBucket, const Devmode1stLevelStamp& oStamp,
                                  DWORD dwHash, std::span<const BYTE> oKey, ByteBuffer& oOut)
{
    oOut.clear();
    std::lock_guard oGuard(m_oLock);
    auto itBucket = m_mBuckets.find(sBucket);
    if (itBucket == m_mBuckets.end())
        return false;
    Bucket& oBucket = itBucket->second;
    const bool fWasSeen = oBucket.fStampSeen;
    const Devmode1stLevelStamp oSeen = oBucket.oStamp;
    ApplyStamp(oBucket, oStamp);
    if (fWasSeen && !(oSeen == oStamp))
        return false;
    if (dwHash == 0 || (oBucket.fLimited && oBucket.iMaxEntries == 0))
        return false;
    auto it = oBucket.mEntries.find(dwHash);
    if (it == oBucket.mEntries.end() || !SameBytes(it->second.oKey, oKey))
        return false;
    oOut = it->second.oBytes;
    if (oBucket.fLimited || oBucket.iMaxEntries == oBucket.iEvictCount)
    {
        it->second.iLastUsed = oBucket.iClock;
        ++it->second.iHits;
    }
    return true;
}

void DevmodeInMemoryCache::Store(const CVString& sBucket, const Devmode1stLevelStamp& oStamp,
                                 DWORD dwHash, std::span<const BYTE> oKey,
                                 std::span<const BYTE> oBytes)
{
    std::lock_guard oGuard(m_oLock);
    Bucket& oBucket = m_mBuckets[sBucket];
    ApplyStamp(oBucket, oStamp);
    if (dwHash == 0 || (oBucket.fLimited && oBucket.iMaxEntries == 0))
        return;
    auto it = oBucket.mEntries.find(dwHash);
    if (it == oBucket.mEntries.end())
    {
        Entry& oNew = InsertEntry(oBucket, dwHash);
        oNew.oBytes.assign(oBytes.begin(), oBytes.end());
        oNew.oKey.assign(oKey.begin(), oKey.end());
        oNew.iCreated = oNew.iLastUsed = oBucket.iClock;
        if (oBucket.fLimited &&
            oBucket.mEntries.size() > static_cast<std::size_t>(oBucket.iMaxEntries))
            Evict(oBucket, oBucket.iEvictCount, dwHash);
        ++oBucket.iClock;
        return;
    }
    it->second.oBytes.assign(oBytes.begin(), oBytes.end());
    it->second.oKey.assign(oKey.begin(), oKey.end());
    if (oBucket.fLimited || oBucket.iMaxEntries == oBucket.iEvictCount)
    {
        it->second.iLastUsed = oBucket.iClock;
        ++it->second.iHits;
    }
}

DevmodeInMemoryCache::Entry& DevmodeInMemoryCache::InsertEntry(Bucket& oBucket, DWORD dwHash)
{
    if (oBucket.voSpare.empty())
        return oBucket.mEntries[dwHash];
    // A removed entry's node and buffers take the new one: the copies go into
    // memory already held, without a fresh allocation.
    auto oNode = std::move(oBucket.voSpare.back());
    oBucket.voSpare.pop_back();
    oNode.key() = dwHash;
    Entry& oEntry = oNode.mapped();
    oEntry.iCreated = oEntry.iLastUsed = oEntry.iHits = 0;
    return oBucket.mEntries.insert(std::move(oNode)).position->second;
}

void DevmodeInMemoryCache::Evict(Bucket& oBucket, std::int32_t iCount, DWORD dwSpared)
{
    if (iCount <= 0)
        return;
    if (oBucket.iMaxEntries == oBucket.iEvictCount)
    {
        std::erase_if(oBucket.mEntries, [&](const auto& o) { return o.first != dwSpared; });
        return;
    }
    // The rating in 32-bit signed arithmetic, wrapping as the counters do.
    auto Wrap = [](std::int64_t ll)
    { return static_cast<std::int32_t>(static_cast<std::uint32_t>(ll)); };
    std::vector<std::pair<std::int32_t, DWORD>> vRated;
    vRated.reserve(oBucket.mEntries.size());
    for (const auto& [dwHash, oEntry] : oBucket.mEntries)
    {
        const std::int64_t llIdle = Wrap(std::int64_t{oBucket.iClock} - oEntry.iLastUsed);
        const std::int64_t llAge = Wrap(std::int64_t{oBucket.iClock} - oEntry.iCreated);
        const std::int32_t iValue = Wrap(Wrap(llIdle * oBucket.iIdleWeight) +
                                         std::int64_t{Wrap(llAge * oBucket.iAgeWeight)} +
                                         Wrap(std::int64_t{oEntry.iHits} * oBucket.iHitWeight));
        vRated.emplace_back(iValue, dwHash);
    }
    std::sort(vRated.begin(), vRated.end());
    std::int32_t iRemoved = 0;
    for (const auto& [iValue, dwHash] : vRated)
    {
        if (iRemoved == iCount)
            break;
        if (dwHash == dwSpared)
            continue;
        if (oBucket.voSpare.size() < static_cast<std::size_t>(oBucket.iEvictCount))
            oBucket.voSpare.push_back(oBucket.mEntries.extract(dwHash));
        else
            oBucket.mEntries.erase(dwHash);
        ++iRemoved;
    }
}

void DevmodeInMemoryCache::ClearBucket(const CVString& sBucket)
{
    std::lock_guard oGuard(m_oLock);
    auto it = m_mBuckets.find(sBucket);
    if (it != m_mBuckets.end())
    {
        it->second.mEntries.clear();
        it->second.voSpare.clear();
    }
}

std::map<DWORD, DevmodeInMemoryCache::Entry> DevmodeInMemoryCache::GetEntriesForTesting(
    const CVString& sBucket)
{
    std::lock_guard oGuard(m_oLock);
    auto it = m_mBuckets.find(sBucket);
    return it == m_mBuckets.end() ? std::map<DWORD, Entry>() : it->second.mEntries;
}

void DevmodeInMemoryCache::ResetForTesting()
{
    std::lock_guard oGuard(m_oLock);
    m_mBuckets.clear();
}

// ---- Devmode1stLevelCache -------------------------------------------------------

Devmode1stLevelCache::Devmode1stLevelCache(HANDLE hPrinter) : m_hPrinter(hPrinter)
{
    // The keys and both printer-data reads ask for the printer's name: it is
    // read once for the whole check.
    const PrinterFactsScope oFacts;
    try
    {
        Printer(hPrinter).GetPrinterName(hPrinter, m_sPrinterName);
        const char16_t* pszName = m_sPrinterName.IsEmpty() ? nullptr : m_sPrinterName.GetString();
        User::GetCurrentUsersRegKeyForDevmode1stLevelCache(hPrinter, pszName, m_hRoot,
                                                           m_sCacheKeyName);
        User::GetCurrentUsersRegKeyNameForPrinter(hPrinter, pszName, m_hRoot, m_sPrinterKeyName);
        m_sBucketKey =
            m_sCacheKeyName + u"\\" + User::GetDevmode1stLevelCacheEntriesRegSubKeyName();
    }
    catch (const std::exception& e)
    {
        Report(e, u"Devmode1stLevelCache::Devmode1stLevelCache", kNoteRead);
    }
    // Each value is read once: the validity check and the bucket's stamp
    // share them.
    try
    {
        m_oStamp.dwDevSettingsHash = DeviceSettingsHash(hPrinter);
    }
    catch (const VelkorException&)
    {
    }
    try
    {
        m_oStamp.dwInstallTime = InstallTime(hPrinter);
    }
    catch (const VelkorException&)
    {
    }
    CheckValidity();
    try
    {
        m_oStamp.dwCounter = ReadDword(m_hRoot, m_sPrinterKeyName, kDirtyCounter, 0);
    }
    catch (const VelkorException&)
    {
    }
}

void Devmode1stLevelCache::CheckValidity()
{
    // A stored value is only compared with a printer's value that is not 0:
    // with neither, there is nothing to read.
    if (!m_hRoot || m_sCacheKeyName.IsEmpty() ||
        (m_oStamp.dwDevSettingsHash == 0 && m_oStamp.dwInstallTime == 0))
        return;
    RegistryKey oRoot(m_hRoot, false);
    RegistryKey oStored(nullptr, false);
    bool fOpen = false;
    try
    {
        fOpen = RegistryKey::OpenRegistryKey(oStored, oRoot, m_sCacheKeyName, platform::KEY_READ);
    }
    catch (const VelkorException&)
    {
    }
    // Step one: the device settings. A failure here is quiet.
    try
    {
        const DWORD dwNow = m_oStamp.dwDevSettingsHash;
        const DWORD dwStored =
            fOpen && dwNow != 0
                ? static_cast<DWORD>(oStored.GetLongValue(kStoredDevSettingsHash, 0))
                : 0;
        if (dwNow != 0 && dwNow != dwStored)
        {
            WriteDword(m_hRoot, m_sCacheKeyName, kStoredDevSettingsHash, dwNow);
            if (dwStored != 0)
                Printer::Invalidate1stLevelDevmodeCache(m_hPrinter);
        }
    }
    catch (const VelkorException&)
    {
    }
    // Step two: the driver's install time.
    try
    {
        const DWORD dwNow = m_oStamp.dwInstallTime;
        const DWORD dwStored = fOpen && dwNow != 0
                                   ? static_cast<DWORD>(oStored.GetLongValue(kStoredInstallTime, 0))
                                   : 0;
        if (dwNow != 0 && dwNow != dwStored)
        {
            WriteDword(m_hRoot, m_sCacheKeyName, kStoredInstallTime, dwNow);
            if (dwStored != 0)
                Printer::Invalidate1stLevelDevmodeCache(m_hPrinter);
        }
    }
    catch (const VelkorException& e)
    {
        Report(e, u"Devmode1stLevelCache::Devmode1stLevelCache", kNoteInstallTime);
    }
}

DWORD Devmode1stLevelCache::ReadDeviceSettingsHash(HANDLE hPrinter)
{
    return DeviceSettingsHash(hPrinter);
}

DWORD Devmode1stLevelCache::ReadInstallTime(HANDLE hPrinter)
{
    return InstallTime(hPrinter);
}

Devmode1stLevelStamp Devmode1stLevelCache::ReadStamp(HANDLE hPrinter)
{
    Devmode1stLevelStamp oStamp;
    try
    {
        HKEY hRoot = nullptr;
        CVString sKey;
        PrinterKey(hPrinter, hRoot, sKey);
        oStamp.dwCounter = ReadDword(hRoot, sKey, kDirtyCounter, 0);
    }
    catch (const VelkorException&)
    {
    }
    try
    {
        oStamp.dwDevSettingsHash = DeviceSettingsHash(hPrinter);
    }
    catch (const VelkorException&)
    {
    }
    try
    {
        oStamp.dwInstallTime = InstallTime(hPrinter);
    }
    catch (const VelkorException&)
    {
    }
    return oStamp;
}

ByteBuffer Devmode1stLevelCache::CopyDevmodeBytes(const DEVMODEW* poDevmode, DWORD cbReceived)
{
    const std::span<const BYTE> o = DevmodeBytes(poDevmode, cbReceived);
    return ByteBuffer(o.begin(), o.end());
}

void Devmode1stLevelCache::TryToGetMergedDevmodeFrom1stLevelCache(DWORD dwHash,
                                                                  const DEVMODEW* poIncoming,
                                                                  DWORD cbIncoming,
                                                                  ByteBuffer& oOut)
{
    oOut.clear();
    try
    {
        if (m_sBucketKey.IsEmpty())
            return;
        // The incoming DEVMODE is compared where it lies.
        DevmodeInMemoryCache::GetInstance().Lookup(m_sBucketKey, m_oStamp, dwHash,
                                                   DevmodeBytes(poIncoming, cbIncoming), oOut);
    }
    catch (const std::exception& e)
    {
        oOut.clear();
        Report(e, u"Devmode1stLevelCache::TryToGetMergedDevmodeFrom1stLevelCache", kNoteRead);
    }
}

void Devmode1stLevelCache::WriteDevmodeToCache(DWORD dwHash, const DEVMODEW* poKey, DWORD cbKey,
                                               const DEVMODEW* poMerged, DWORD cbMerged)
{
    try
    {
        if (!poMerged || m_fDisabled || m_sBucketKey.IsEmpty())
            return;
        const BYTE* pbBlock =
            PrivateDevmodeBlock::FindInDevmode(reinterpret_cast<const BYTE*>(poMerged), cbMerged);
        if (!pbBlock || !PrivateDevmodeBlock::HasVerifiedEntries(pbBlock))
            return;
        // Both DEVMODEs are read where they lie: the store makes the only copies.
        const std::span<const BYTE> oBytes = DevmodeBytes(poMerged, cbMerged);
        if (oBytes.size() != static_cast<std::size_t>(poMerged->dmSize) + poMerged->dmDriverExtra ||
            HoldsPasscode(poMerged, cbMerged))
            return;
        DevmodeInMemoryCache::GetInstance().Store(m_sBucketKey, m_oStamp, dwHash,
                                                  DevmodeBytes(poKey, cbKey), oBytes);
    }
    catch (const std::exception& e)
    {
        Report(e, u"Devmode1stLevelCache::WriteDevmodeToCache", kNoteWrite);
    }
}

CVString Devmode1stLevelCache::GetSpoolerBucketKey(HANDLE hPrinter)
{
    CVString sName;
    Printer(hPrinter).GetPrinterName(hPrinter, sName);
    return sName + u"\\" + User::GetUserNameW();
}

bool Devmode1stLevelCache::HoldsPasscode(const DEVMODEW* poDevmode, DWORD cbReceived)
{
    ByteBuffer oCopy = CopyDevmodeBytes(poDevmode, cbReceived);
    if (oCopy.empty())
        return false;
    VDevmode oDevmode;
    if (!oDevmode.AttachToDevmode(reinterpret_cast<DEVMODEW*>(oCopy.data()),
                                  static_cast<DWORD>(oCopy.size())))
        return false;
    for (int iFeature : {638, 640, 965})
        if (oDevmode.IsSpecifiedInAttributeBytes(AttributeBytesFeatureId(iFeature)))
            return true;
    return false;
}

bool Devmode1stLevelCache::CopyCachedDevmode(const ByteBuffer& oCached, DEVMODEW* poOut,
                                             DWORD cbOut)
{
    if (!poOut || oCached.empty() || cbOut < PrivateDevmodeBlock::kPublicFieldsThroughDriverExtra)
        return false;
    const std::size_t cbOwn = static_cast<std::size_t>(poOut->dmSize) + poOut->dmDriverExtra;
    if (oCached.size() != cbOwn || cbOwn > cbOut)
        return false;
    std::memcpy(poOut, oCached.data(), cbOwn);
    return true;
}

bool Devmode1stLevelCache::TestAndClearDirtyFlag(HANDLE hPrinter, const char16_t* pszValue)
{
    try
    {
        HKEY hRoot = nullptr;
        CVString sKey;
        PrinterKey(hPrinter, hRoot, sKey);
        if (!hRoot || sKey.IsEmpty())
            return false;
        RegistryKey oRoot(hRoot, false);
        RegistryKey oKey(nullptr, false);
        if (!RegistryKey::OpenRegistryKey(oKey, oRoot, sKey, kReadWrite))
            return false;
        ByteBuffer oValue;
        if (!oKey.GetValue(pszValue, oValue))
            return false;  // nothing to delete
        oKey.DeleteValue(pszValue);
        return oValue.size() >= 4 && PrivateDevmodeBlock::ReadU32(oValue.data()) != 0;
    }
    catch (const VelkorException&)
    {
        return false;
    }
}

// ---- group membership -----------------------------------------------------------

std::chrono::steady_clock::duration GetGroupMembershipCheckInterval()
{
    return std::chrono::steady_clock::duration(g_llGroupCheckInterval.load());
}

void SetGroupMembershipCheckIntervalForTesting(std::chrono::steady_clock::duration d)
{
    g_llGroupCheckInterval = d.count();
    std::lock_guard oGuard(g_oGroupLock);
    g_mGroupChecks.clear();
}

void CheckGroupMembershipChange(HANDLE hPrinter)
{
    try
    {
        HKEY hRoot = nullptr;
        CVString sCacheKey;
        User::GetCurrentUsersRegKeyForDevmode1stLevelCache(hPrinter, nullptr, hRoot, sCacheKey);
        if (!hRoot || sCacheKey.IsEmpty())
            return;
        const auto tNow = std::chrono::steady_clock::now();
        {
            std::lock_guard oGuard(g_oGroupLock);
            auto it = g_mGroupChecks.find(sCacheKey);
            if (it != g_mGroupChecks.end() &&
                tNow - it->second.tLast < GetGroupMembershipCheckInterval())
                return;
        }

        Printer oPrinter(hPrinter);
        DeviceSettingsManager oSettings(oPrinter);
        const bool fControlled =
            static_cast<int>(oSettings.GetOptionValueFromAttributeBytes(
                AttributeBytesFeatureId(kColorAccessControlFeature))) == kColorAccessControlEnabled;
        if (fControlled)
        {
            RegistryKey oRoot(hRoot, false);
            RegistryKey oKey = RegistryKey::CreateRegistryKey(oRoot, sCacheKey, kReadWrite, false);
            const LONG lLast = oKey.GetLongValue(kLastGroupMembership, 0);
            const CVString sGroups = oSettings.GetStringValueFromAttributeBytes(
                AttributeBytesFeatureId(kColorGroupListFeature));
            const bool fAuthorised =
                !sGroups.IsEmpty() &&
                IsLoggedInUserAuthorizedToPrintColor(sGroups.GetString()) != VCA_COLOR_DENIED;
            if (lLast == 1 && !fAuthorised)
            {
                Printer::InvalidateAllDevmodeAndPrintTicketProviderCaches(hPrinter);
                Printer::InvalidatePrintTicketProviderCaches(hPrinter);
            }
            oKey.SetLongValue(kLastGroupMembership, fAuthorised ? 1 : 0);
        }
        std::lock_guard oGuard(g_oGroupLock);
        g_mGroupChecks[sCacheKey].tLast = tNow;
    }
    catch (const VelkorException&)
    {
        // The check is retried on the next merge.
    }
}
