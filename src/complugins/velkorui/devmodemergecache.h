// The second level of the merged-DEVMODE caches: merged DEVMODEs kept per user
// and printer for every process, keyed by the settings hashes of the incoming
// and the resulting DEVMODE.
//
// Index, under HKEY_LOCAL_MACHINE, in the user's per-printer key + "\MergedDms"
// (the cache key):
//   "DevSettingsHash"      REG_DWORD  Hash32 of the device settings when last seen
//   "DriverInstallTimeLo"  REG_DWORD  printer data "txInstallTimeLo" when last seen
//   subkey "2ndLevel" (the entries key), one subkey per entry named "%X-%X"
//   (incoming settings hash, or the result's when the incoming one is 0; then
//   the result's), upper-case hexadecimal without leading zeros, holding:
//     value of the subkey's own name  REG_SZ  "I%08u_C%08x_T%08x": slot number
//                                     (4294967295: no slot), record checksum,
//                                     record time
//     "Created", "Last"               REG_SZ  "%u" seconds since 1970
//     "Hits"                          REG_DWORD
//     "Copies"                        REG_SZ  "%u-%u": the least and most copy
//                                     counts the data model took when the
//                                     entry was written (empty: not known)
// The user's per-printer key holds "2ndLevelDmCacheDirty" (REG_DWORD, 1:
// stale), deleted when the level has been cleared.
//
// Slot file: User::GetCurrentUsersDevmodeMergeCacheFileName of the printer's
// key name ("...\<key>\2ndLevelDm\l2c_<hash>.tmp"), in folders of mode 0700,
// the file 0600, opened through the platform's files (never through a link,
// under the thread's access check) and read and written at the record's
// offset. With n = dmSize + dmDriverExtra of the DEVMODEs it holds, 30
// records of n + 12 bytes; record k at offset k * (n + 12), little-endian:
//   offset 0   uint32  slot number k
//   offset 4   uint32  checksum: Hash32 over the first min(n + 12, L + 12)
//                      bytes of the record with this field 0, where L is the
//                      DEVMODE's dmSize + dmDriverExtra less the unused tail
//                      (5956 - used size) of its private block
//   offset 8   uint32  time of writing, seconds since 1970
//   offset 12  n       the merged DEVMODE, public part first
// A record is used only when its slot number, time and checksum agree with the
// index entry, so a torn or stolen record is a miss, never another DEVMODE.
#pragma once

#include "platform/exports.h"
#include "platform/wintypes.h"
#include "utilities/utilitiesdll/bytebuffer.h"
#include "utilities/utilitiesdll/cvstring.h"

#include <array>
#include <cstdint>
#include <optional>
#include <random>

class MsFeatureManager;

/// One user's and printer's second level for one request. No operation
/// throws; registry and file failures are reported and become misses or leave
/// the cache as it was.
class QDUI_API DevmodeMergeCache
{
public:
    static constexpr std::int32_t kSlots = 30;
    static constexpr DWORD kNoSlot = 0xFFFFFFFF;
    static constexpr std::size_t kRecordHeader = 12;

    /// The copy counts the data model takes (the range of its copies
    /// feature). The settings hashes leave the copy count out, so an entry
    /// keeps the range it was merged with: a hit takes a count outside it as
    /// the default, as the data model would.
    struct CopiesRange
    {
        std::int32_t iLeast = 1;
        std::int32_t iMost = 9999;
        bool operator==(const CopiesRange&) const = default;
    };

    /// Fills the keys and, unless read-only, runs the validity check.
    explicit DevmodeMergeCache(HANDLE hPrinter);
    virtual ~DevmodeMergeCache() = default;
    DevmodeMergeCache(const DevmodeMergeCache&) = delete;
    DevmodeMergeCache& operator=(const DevmodeMergeCache&) = delete;

    /// The merged DEVMODE of an entry whose source or result hash is
    /// `dwSettingsHash`, `cbExpected` bytes long; false, `oOut` empty, on a miss.
    bool TryToGetAppIndependentMergedDevmodeFromCache(DWORD cbExpected, DWORD dwSettingsHash,
                                                      ByteBuffer& oOut);
    /// The same, with the copies range stored with the entry (no value for
    /// an entry that holds none or an unsound one).
    bool TryToGetAppIndependentMergedDevmodeFromCache(DWORD cbExpected, DWORD dwSettingsHash,
                                                      ByteBuffer& oOut,
                                                      std::optional<CopiesRange>& ooCopies);
    /// Stores the merged DEVMODE; the number of entries after the write, 0
    /// when read-only or the maximum is 0, -1 for no DEVMODE, no valid private
    /// block, a DEVMODE that holds a job passcode, or a failed count.
    std::int32_t WriteDevmodeToCache(DWORD dwIncomingHash, DWORD dwResultHash,
                                     const DEVMODEW* poDevmode, DWORD cbDevmode);
    /// The same, storing the copies range the DEVMODE was merged with (no
    /// value: none is stored).
    std::int32_t WriteDevmodeToCache(DWORD dwIncomingHash, DWORD dwResultHash,
                                     const DEVMODEW* poDevmode, DWORD cbDevmode,
                                     const std::optional<CopiesRange>& ooCopies);
    /// The range the data model of `oManager` takes; no value before the
    /// data model handed its feature services over.
    static std::optional<CopiesRange> DataModelCopiesRange(const MsFeatureManager& oManager);
    /// "%u-%u" of the range; its reading, no value for any other text or a
    /// range outside 1 to 9999.
    static CVString FormatCopiesRange(const CopiesRange& oCopies);
    static std::optional<CopiesRange> ParseCopiesRange(const CVString& sValue);
    /// Deletes the entries of source `dwFirst` whose result is not `dwSecond`.
    std::int32_t DeleteConflictingEntries(DWORD dwFirst, DWORD dwSecond);
    /// Deletes expired entries (created in the future or more than the
    /// maximum age ago), then the least recently used ones down to
    /// `iKeepAtMost`; the number left.
    std::int32_t PruneCache(std::int32_t iKeepAtMost);
    /// Deletes the entries key; true when it is gone.
    bool ClearCache();

    std::int32_t FindFreeSlot(const CVString& sEntryName);
    /// The entries naming each slot; the number of entries, or -1.
    std::int32_t GetSlotUsage(std::array<std::int32_t, kSlots>& aiCounts);
    bool ReadDevmodeFromSlot(DWORD cbExpected, const CVString& sSlotValue, ByteBuffer& oOut);
    void WriteEntryValue(const CVString& sEntryName, DWORD dwSlot, DWORD dwChecksum, DWORD dwTime);
    static CVString FormatEntryValue(DWORD dwSlot, DWORD dwChecksum, DWORD dwTime);
    /// Reads "I%u_C%x_T%x"; false for any other text.
    static bool ParseEntryValue(const CVString& sValue, DWORD& dwSlot, DWORD& dwChecksum,
                                DWORD& dwTime);
    static CVString FormatEntryName(DWORD dwFirst, DWORD dwSecond);
    /// The checksum of a record (header and DEVMODE), its checksum field
    /// counted as 0.
    static DWORD ComputeRecordChecksum(const BYTE* pbRecord, std::size_t cbRecord);

    bool WasInstallTimeChanged() const { return m_fInstallTimeChanged; }
    bool IsReadOnly() const { return m_fReadOnly; }
    const CVString& GetEntriesKeyName() const { return m_sEntriesKeyName; }
    /// The slot file in Windows form.
    const CVString& GetSlotFileName();

    /// Tests: objects made from now on are read-only (true), writable
    /// (false) or decide as the process is (no value); the clock in seconds
    /// since 1970 (no value: the system's).
    static void SetReadOnlyForTesting(std::optional<bool> ofReadOnly);
    static void SetTimeForTesting(std::optional<DWORD> odwNow);

private:
    void CheckValidity();
    /// The dirty flag, unless read-only: true when it was set and the level
    /// has been cleared.
    bool TestDirtyAndClear();
    /// Deletes the slot file when no entry of the index names a record
    /// written in it: what a process ended in the middle of a write, or a
    /// cleared level, leaves there can never be read.
    void RemoveUnreachableSlotFile();
    /// Makes the slot file's folders (mode 0700) before a write.
    void PrepareSlotFolder();
    static DWORD Now();

    HANDLE m_hPrinter;
    CVString m_sPrinterName;
    CVString m_sCacheKeyName;
    HKEY m_hRoot = nullptr;
    CVString m_sEntriesKeyName;
    bool m_fInstallTimeChanged = false;
    bool m_fReadOnly = false;
    std::int32_t m_iMaxEntries = kSlots;
    std::int32_t m_iMaxAge = 604800;
    CVString m_sPrinterKey;  ///< the printer's name as a key name, for the slot file
    CVString m_sSlotFile;
    std::minstd_rand m_oRandom;
};
