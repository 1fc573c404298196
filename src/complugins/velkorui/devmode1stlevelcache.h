// The first level of the merged-DEVMODE caches: a process-wide store of merged
// DEVMODEs in memory, keyed by a hash of the incoming DEVMODE, with a front
// object made for each merge request.
//
// Registry values (REG_DWORD, little-endian), under HKEY_LOCAL_MACHINE:
//   user's per-printer key        "1stLevelDmMemCacheDirty"  invalidation counter:
//                                 writers raise it (Printer::Invalidate1stLevel-
//                                 DevmodeCache), readers never delete it
//   that key + "\MergedDms"       "L1CacheDevSettingsHash"   Hash32 of the device
//                                 settings when last seen
//                                 "L1CacheDriverInstallTimeLo" "txInstallTimeLo"
//                                 when last seen
//                                 "LastGroupMembership"      1 authorised for
//                                 colour when last checked, 0 not
//
// Each bucket (one user and printer) remembers the counter, the device-settings
// hash and the install time it last saw, and empties itself when any of them
// moved, so every process of the user drops its stale merges, not only the
// first one that looks.
#pragma once

#include "platform/exports.h"
#include "platform/wintypes.h"
#include "utilities/utilitiesdll/bytebuffer.h"
#include "utilities/utilitiesdll/cvstring.h"

#include <chrono>
#include <cstdint>
#include <map>
#include <mutex>
#include <span>
#include <vector>

/// The key of a DEVMODE in the first level: 0 (no key) without a DEVMODE, a
/// valid private block, or more than 5900 bytes in all; else Hash32::AddToHash32
/// seeded with the block's payload CRC over the first dmSize + dmDriverExtra -
/// 5844 bytes (never more than the `cbReceived` bytes held).
QDUI_API DWORD ComputeDevmodeCacheHash(const DEVMODEW* poDevmode, DWORD cbReceived);

/// What a bucket compares with what it saw last; a change of any member
/// empties the bucket.
struct Devmode1stLevelStamp
{
    DWORD dwCounter = 0;          ///< "1stLevelDmMemCacheDirty"
    DWORD dwDevSettingsHash = 0;  ///< Hash32 of the device settings, 0 when none
    DWORD dwInstallTime = 0;      ///< "txInstallTimeLo", 0 when none
    bool operator==(const Devmode1stLevelStamp&) const = default;
};

/// The process-wide store. Every lookup, store and clearing holds one lock,
/// copying included. Buckets stay for the life of the process; entries are
/// bounded per bucket (100, cut by 20 with the rating below).
class QDUI_API DevmodeInMemoryCache
{
public:
    struct Entry
    {
        ByteBuffer oBytes;  ///< the merged DEVMODE, dmSize + dmDriverExtra bytes
        ByteBuffer oKey;    ///< the DEVMODE the hash was taken of
        std::int32_t iCreated = 0;
        std::int32_t iLastUsed = 0;
        std::int32_t iHits = 0;
    };
    struct Bucket
    {
        bool fLimited = true;
        std::int32_t iMaxEntries = 100;
        std::int32_t iEvictCount = 20;
        std::int32_t iHitWeight = 4;
        std::int32_t iAgeWeight = -1;
        std::int32_t iIdleWeight = -3;
        std::int32_t iClock = 0;
        bool fStampSeen = false;
        Devmode1stLevelStamp oStamp;
        std::map<DWORD, Entry> mEntries;
        /// Entries the rating removed, kept (at most the eviction count) so
        /// that the stores that follow reuse their memory; never looked up.
        std::vector<std::map<DWORD, Entry>::node_type> voSpare;
    };

    static DevmodeInMemoryCache& GetInstance();

    /// A hit copies the entry's bytes out: the hash is not 0, an entry has
    /// it and its key bytes equal `oKey`. A changed stamp first empties the
    /// bucket, and then misses.
    bool Lookup(const CVString& sBucket, const Devmode1stLevelStamp& oStamp, DWORD dwHash,
                std::span<const BYTE> oKey, ByteBuffer& oOut);
    /// Stores a copy of the bytes and of the key under the hash (nothing
    /// under 0); a changed stamp first empties the bucket.
    void Store(const CVString& sBucket, const Devmode1stLevelStamp& oStamp, DWORD dwHash,
               std::span<const BYTE> oKey, std::span<const BYTE> oBytes);
    /// Removes every entry of the bucket; the bucket and its policy stay.
    void ClearBucket(const CVString& sBucket);

    /// Tests: the bucket's entries by hash, and a fresh store.
    std::map<DWORD, Entry> GetEntriesForTesting(const CVString& sBucket);
    void ResetForTesting();

private:
    DevmodeInMemoryCache() = default;
    /// Under the lock: empties the bucket when its stamp moved; remembers it.
    static void ApplyStamp(Bucket& oBucket, const Devmode1stLevelStamp& oStamp);
    /// Under the lock: a new entry under the hash (its counters 0), made in
    /// a spare node when the bucket holds one.
    static Entry& InsertEntry(Bucket& oBucket, DWORD dwHash);
    static void Evict(Bucket& oBucket, std::int32_t iCount, DWORD dwSpared);

    std::mutex m_oLock;
    std::map<CVString, Bucket> m_mBuckets;
};

/// The front of the first level for one request of one printer and user.
/// Never throws: failures are reported and become misses.
class QDUI_API Devmode1stLevelCache
{
public:
    /// Fills the keys and runs the validity check (stored device-settings
    /// hash and install time against the printer's).
    explicit Devmode1stLevelCache(HANDLE hPrinter);
    virtual ~Devmode1stLevelCache() = default;
    Devmode1stLevelCache(const Devmode1stLevelCache&) = delete;
    Devmode1stLevelCache& operator=(const Devmode1stLevelCache&) = delete;

    /// The merged DEVMODE stored for the incoming one, or an empty `oOut`.
    void TryToGetMergedDevmodeFrom1stLevelCache(DWORD dwHash, const DEVMODEW* poIncoming,
                                                DWORD cbIncoming, ByteBuffer& oOut);
    /// Stores `poMerged` (with a valid private block) for the incoming DEVMODE
    /// `poKey` under `dwHash`.
    void WriteDevmodeToCache(DWORD dwHash, const DEVMODEW* poKey, DWORD cbKey,
                             const DEVMODEW* poMerged, DWORD cbMerged);

    const CVString& GetBucketKey() const { return m_sBucketKey; }

    /// The bucket key the spooler uses: the printer's name, "\" and the client
    /// user's name, since the light merge there reads per-user custom sizes.
    static CVString GetSpoolerBucketKey(HANDLE hPrinter);
    /// What the printer's bucket compares now: the counter and the printer's
    /// device-settings hash and install time.
    static Devmode1stLevelStamp ReadStamp(HANDLE hPrinter);
    /// Hash32 of the printer's stored device settings (0 when none) and the
    /// printer data "txInstallTimeLo" (0 when missing); failures throw.
    static DWORD ReadDeviceSettingsHash(HANDLE hPrinter);
    static DWORD ReadInstallTime(HANDLE hPrinter);
    /// Copies a cached DEVMODE over the caller's only when its length equals
    /// the caller's dmSize + dmDriverExtra and fits the `cbOut` bytes held;
    /// false, nothing written, otherwise.
    static bool CopyCachedDevmode(const ByteBuffer& oCached, DEVMODEW* poOut, DWORD cbOut);
    /// The flag's value in the user's per-printer key is deleted; true when it
    /// was not 0. False when the key does not open or on any failure.
    static bool TestAndClearDirtyFlag(HANDLE hPrinter, const char16_t* pszValue);
    /// Whether the DEVMODE's document properties hold a job passcode
    /// (features 638, 640 or 965): such a DEVMODE is kept in neither level.
    static bool HoldsPasscode(const DEVMODEW* poDevmode, DWORD cbReceived);
    /// The DEVMODE's own bytes (min(received, dmSize + dmDriverExtra)).
    static ByteBuffer CopyDevmodeBytes(const DEVMODEW* poDevmode, DWORD cbReceived);

private:
    void CheckValidity();

    HANDLE m_hPrinter;
    CVString m_sPrinterName;
    CVString m_sCacheKeyName;
    CVString m_sPrinterKeyName;  ///< the user's per-printer key (the counter's)
    HKEY m_hRoot = nullptr;
    CVString m_sBucketKey;
    bool m_fDisabled = false;
    Devmode1stLevelStamp m_oStamp;
};

/// Compares the user's colour authorisation with the one seen last, when the
/// printer's device settings turn the directory-group colour control on; a
/// lost authorisation invalidates both DEVMODE levels and the print-ticket
/// caches. The answer of one user and printer is kept for
/// `GetGroupMembershipCheckInterval` within a process (every merge runs this),
/// so a change is noticed at most that late.
QDUI_API void CheckGroupMembershipChange(HANDLE hPrinter);
/// 10 seconds unless a test set another.
QDUI_API std::chrono::steady_clock::duration GetGroupMembershipCheckInterval();
QDUI_API void SetGroupMembershipCheckIntervalForTesting(std::chrono::steady_clock::duration d);
