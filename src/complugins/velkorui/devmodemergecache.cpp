// The second level of the merged-DEVMODE caches.
#include "complugins/velkorui/devmodemergecache.h"

#include "complugins/msdevmode/msfeaturemanager.h"
#include "complugins/velkorui/devmode1stlevelcache.h"
#include "environment/operatingsystem.h"
#include "environment/printer.h"
#include "environment/user.h"
#include "platform/files/file.h"
#include "platform/files/fileoperations.h"
#include "platform/registry/registryapi.h"
#include "utilities/debuggingandexceptions/velkorexception.h"
#include "utilities/registry/registrykey.h"
#include "utilities/utilitiesdll/hash32.h"
#include "utilities/utilitiesdll/privatedevmodeblock.h"
#include "utilities/utilitiesdll/velkorutilities.h"

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>
#include <thread>
#include <vector>

namespace
{

namespace Block = PrivateDevmodeBlock;

// TestDirtyAndClear hands this name to the first level's TestAndClearDirtyFlag, and a set flag
// empties this level. ClearCache takes the flag down again once the entries are gone.
constexpr const char16_t* kDirtyFlag = u"2ndLevelDmCacheDirty";
// This value and the next lie in the cache key itself, beside the entries subkey, so they outlive
// ClearCache and can be compared with the current state when the next object is constructed.
constexpr const char16_t* kStoredDevSettingsHash = u"DevSettingsHash";
constexpr const char16_t* kStoredInstallTime = u"DriverInstallTimeLo";
// For keys that one handle both reads and changes: the hit counters, an entry being rewritten, and
// the entries key when subkeys are listed and then deleted.
constexpr REGSAM kReadWrite = 0x2001F;

constexpr const char16_t* kNoteInstallTime =
    u"Note: Registry APIs may fail due to contention from other processes. This is expected "
    u"occassionally and is NOT an error if you only see it once. The driver will automatically "
    u"recover, but stale device properties could be used for a short time.";
constexpr const char16_t* kNoteRead =
    u"Note: Registry APIs may fail due to contention from other processes. This NOT an error or "
    u"failure. If the read from cache fails, the driver has to instantiate a DataModel, but it "
    u"can always completely recover.";
// The %s is no printf format: WriteDevmodeToCache replaces it as plain text with the message of
// the exception.
constexpr const char16_t* kNoteWrite =
    u"Note: Registry and file APIs may fail due to contention from other processes. This NOT an "
    u"error or failure. The driver will automatically recover. Error: %s";
constexpr const char16_t* kNotePrune =
    u"Note: Registry APIs may fail due to contention from other processes. This NOT an error or "
    u"failure. The driver will automatically recover.";
constexpr const char16_t* kNoteClear =
    u"Note: Registry APIs may fail due to contention from other processes. This NOT an error or "
    u"failure and the driver will automatically recover.";

// -1: as the process is; 0 writable; 1 read-only.
std::atomic<int> g_iReadOnlyOverride{-1};
// Wider than a DWORD so that each DWORD, 0xFFFFFFFF included, can be set as a time and still
// differ from -1, which means the real clock.
std::atomic<std::int64_t> g_llTimeOverride{-1};

// The function name comes from the caller, because a helper may report under another name:
// CheckValidity reports as the constructor.
void Report(const std::exception& e, const char16_t* pszFunction, const CVString& sNote)
{
    VelkorException::DisplayExceptionMessage(false, true, &e, CVString(u"devmodemergecache"), 0,
                                             CVString(pszFunction), nullptr, nullptr, CVString(),
                                             sNote);
}

// Gives one char for each UTF-16 unit, so positions and lengths stay the same for the parsers. A
// unit outside ASCII turns into '?', which no number or separator parsed here contains, so such
// text is refused or ends the number.
std::string Narrow(const CVString& s)
{
    std::string sOut;
    for (char16_t ch : s.GetView())
        sOut.push_back(ch < 0x80 ? static_cast<char>(ch) : '?');
    return sOut;
}

/// Reads "%X-%X"; false for any other text.
bool ParseEntryName(const CVString& sName, DWORD& dwFirst, DWORD& dwSecond)
{
    // For "1F-A0" the dash is at 2 and the results are 0x1F and 0xA0. A text with no dash, or with
    // nothing before or after it, is refused here. The two outputs are written only on success.
    const std::string s = Narrow(sName);
    const std::size_t uDash = s.find('-');
    if (uDash == std::string::npos || uDash == 0 || uDash + 1 >= s.size())
        return false;
    char* pEnd = nullptr;
    const unsigned long ulFirst = std::strtoul(s.c_str(), &pEnd, 16);
    // The first number has to end exactly at the dash, so "1G-A0" is refused: strtoul stops at the
    // G.
    if (pEnd != s.c_str() + uDash)
        return false;
    const unsigned long ulSecond = std::strtoul(s.c_str() + uDash + 1, &pEnd, 16);
    // The second number has to reach the end of the text. The comparisons matter where unsigned
    // long has 64 bits: a nine-digit number would otherwise be cut to 32 bits and match a foreign
    // hash.
    if (*pEnd != '\0' || ulFirst > 0xFFFFFFFFul || ulSecond > 0xFFFFFFFFul)
        return false;
    dwFirst = static_cast<DWORD>(ulFirst);
    dwSecond = static_cast<DWORD>(ulSecond);
    return true;
}

// Text that is empty or does not begin with a number gives 0. PruneCache builds on this: an entry
// without "Created" counts as created at time 0 and so as very old.
DWORD ParseDecimal(const CVString& s)
{
    const std::string sText = Narrow(s);
    return static_cast<DWORD>(std::strtoul(sText.c_str(), nullptr, 10));
}

CVString Decimal(DWORD dw)
{
    return CVString(std::to_string(dw).c_str());
}

/// The folder of a Windows-form path: the text before its last backslash;
/// empty when there is none.
CVString FolderOf(const CVString& sWindowsPath)
{
    // For "C:\a\b" this gives "C:\a". PrepareSlotFolder applies it twice to reach the folder
    // above, and an empty result there means that there is no folder to restrict.
    const std::u16string_view s = sWindowsPath.GetView();
    const std::size_t uSlash = s.rfind(u'\\');
    return uSlash == std::u16string_view::npos || uSlash == 0
               ? CVString()
               : CVString(s.data(), static_cast<int>(uSlash));
}

/// Opens the slot file through the platform's files, never through a link
/// and under the thread's access check: to read an existing one, or to write,
/// made when missing. ERROR_SUCCESS or the platform's code.
LSTATUS OpenSlotFile(const CVString& sWindowsPath, bool fWrite, platform::File& oFile)
{
    // An empty path gets the code of a missing file, so ReadDevmodeFromSlot handles both in the
    // same way.
    if (sWindowsPath.IsEmpty())
        return ERROR_FILE_NOT_FOUND;
    // Writing uses OPEN_ALWAYS, which keeps the content of an existing file: the other slots hold
    // the records of other entries and must survive.
    return platform::File::OpenNoFollow(
        sWindowsPath.GetView(),
        fWrite ? platform::GENERIC_READ | platform::GENERIC_WRITE : platform::GENERIC_READ,
        fWrite ? platform::OPEN_ALWAYS : platform::OPEN_EXISTING, oFile);
}

/// Reads exactly `cb` bytes at `ullOffset`; false at the end of the file.
bool ReadAt(platform::File& oFile, BYTE* pb, DWORD cb, std::uint64_t ullOffset)
{
    // A short read counts as a failure, so a slot that lies partly or wholly past the end of the
    // file is a miss and not a record padded with zeros.
    DWORD cbRead = 0;
    return oFile.Seek(static_cast<std::int64_t>(ullOffset), platform::FILE_BEGIN, nullptr) ==
               ERROR_SUCCESS &&
           oFile.Read(pb, cb, cbRead) == ERROR_SUCCESS && cbRead == cb;
}

bool WriteAt(platform::File& oFile, const BYTE* pb, DWORD cb, std::uint64_t ullOffset)
{
    DWORD cbWritten = 0;
    return oFile.Seek(static_cast<std::int64_t>(ullOffset), platform::FILE_BEGIN, nullptr) ==
               ERROR_SUCCESS &&
           oFile.Write(pb, cb, cbWritten) == ERROR_SUCCESS && cbWritten == cb;
}

}  // namespace

void DevmodeMergeCache::SetReadOnlyForTesting(std::optional<bool> ofReadOnly)
{
    // The constructor reads the override once, so a change here reaches only objects made
    // afterwards. An empty optional brings back the checks of the process and thread.
    g_iReadOnlyOverride = ofReadOnly ? (*ofReadOnly ? 1 : 0) : -1;
}

void DevmodeMergeCache::SetTimeForTesting(std::optional<DWORD> odwNow)
{
    g_llTimeOverride = odwNow ? static_cast<std::int64_t>(*odwNow) : -1;
}

DWORD DevmodeMergeCache::Now()
{
    // Read on each call, so a test can move the time forward while an object lives.
    const std::int64_t ll = g_llTimeOverride.load();
    return ll >= 0 ? static_cast<DWORD>(ll) : static_cast<DWORD>(std::time(nullptr));
}

// Works out the access mode and the key names, then, when writing is allowed, brings the cache up
// to date before its first use. An exception while doing so is reported and goes no further; the
// other methods take a null root or an empty key name to mean that there is no cache.
DevmodeMergeCache::DevmodeMergeCache(HANDLE hPrinter)
    : m_hPrinter(hPrinter), m_oRandom(std::random_device{}())
{
    try
    {
        const int iOverride = g_iReadOnlyOverride.load();
        // One true answer is enough to make the object read-only. It can then still return hits,
        // but it changes neither the index nor the slot file.
        m_fReadOnly = iOverride >= 0 ? iOverride == 1
                                     : OperatingSystem::IsIeProtectedModeProcess() ||
                                           OperatingSystem::IsThreadWithLowPermissions() ||
                                           !RegistryKey::DoesThreadHavePermissiontoWriteToHkcu();
        Printer(hPrinter).GetPrinterName(hPrinter, m_sPrinterName);
        User::GetCurrentUsersRegKeyForDevmodeMergeCache(
            hPrinter, m_sPrinterName.IsEmpty() ? nullptr : m_sPrinterName.GetString(), m_hRoot,
            m_sCacheKeyName);
        // The entries lie in a subkey of their own, so ClearCache can drop them with one delete
        // and leave the values of CheckValidity in place.
        if (!m_sCacheKeyName.IsEmpty())
            m_sEntriesKeyName =
                m_sCacheKeyName + u"\\" + User::GetDevmodeMergeCacheEntriesRegSubKeyName();
        if (!m_sPrinterName.IsEmpty())
        {
            m_sPrinterKey =
                VelkorUtilities::ConvertPrinterNameToRegistryKey(m_sPrinterName, hPrinter);
        }
    }
    catch (const std::exception& e)
    {
        Report(e, u"DevmodeMergeCache::DevmodeMergeCache", CVString(kNoteRead));
    }
    if (!m_fReadOnly)
    {
        // The order matters: CheckValidity may empty the index, and only after that can
        // RemoveUnreachableSlotFile see that no entry names a record any more.
        CheckValidity();
        RemoveUnreachableSlotFile();
    }
}

// ClearCache deletes only the index, so the slot file can be left behind with no entry pointing
// into it. This deletes the file when it can establish that no entry names a written record;
// whenever the index cannot be read in full, the file stays.
void DevmodeMergeCache::RemoveUnreachableSlotFile()
{
    if (!m_hRoot || m_sEntriesKeyName.IsEmpty())
        return;
    try
    {
        RegistryKey oRoot(m_hRoot, false);
        RegistryKey oEntries(nullptr, false);
        // If the entries key does not open, as after ClearCache, no entry is examined and control
        // goes on to the deletion.
        if (RegistryKey::OpenRegistryKey(oEntries, oRoot, m_sEntriesKeyName, platform::KEY_READ))
        {
            std::vector<CVString> vsNames;
            if (!oEntries.EnumKeyNames(vsNames))
                return;
            for (const CVString& sName : vsNames)
            {
                RegistryKey oEntry(nullptr, false);
                // An entry that cannot be read may name a record: keep the file.
                if (!RegistryKey::OpenRegistryKey(oEntry, oEntries, sName, platform::KEY_READ))
                    return;
                // A claim holds time 0 until its record is written.
                DWORD dwSlot = kNoSlot, dwChecksum = 0, dwTime = 0;
                // A valid slot together with a time other than 0 is a written record, and one such
                // entry keeps the whole file. An entry that gave up its slot holds kNoSlot and
                // does not count.
                if (ParseEntryValue(oEntry.GetStringValue(sName, CVString()), dwSlot, dwChecksum,
                                    dwTime) &&
                    dwSlot < kSlots && dwTime != 0)
                    return;
            }
        }
        const CVString& sFile = GetSlotFileName();
        if (!sFile.IsEmpty())
            platform::DeleteFile(sFile.GetView());
    }
    catch (const VelkorException&)
    {
        // The file stays; its records are verified against the index on
        // every read.
    }
}

// Compares two values from the first level, the hash of the device settings and the driver's
// install time, with those stored at an earlier construction. A difference means that the cached
// DEVMODEs were merged under other conditions, so the entries are dropped.
void DevmodeMergeCache::CheckValidity()
{
    if (!m_hRoot || m_sCacheKeyName.IsEmpty())
        return;
    // Returns true when a new value was stored. Stored 0x10 and now 0x20: 0x20 is written, the
    // entries are cleared, the answer is true. Stored 0 and now 0x20: 0x20 is written and the
    // entries stay.
    auto Step = [this](const char16_t* pszValue, DWORD dwNow) -> bool
    {
        RegistryKey oRoot(m_hRoot, false);
        RegistryKey oKey(nullptr, false);
        DWORD dwStored = 0;
        if (RegistryKey::OpenRegistryKey(oKey, oRoot, m_sCacheKeyName, platform::KEY_READ))
            dwStored = static_cast<DWORD>(oKey.GetLongValue(pszValue, 0));
        // A current value of 0 counts as unknown; it neither replaces the stored one nor clears
        // the cache.
        if (dwNow == 0 || dwNow == dwStored)
            return false;
        RegistryKey oWrite =
            RegistryKey::CreateRegistryKey(oRoot, m_sCacheKeyName, platform::KEY_WRITE, false);
        oWrite.SetLongValue(pszValue, static_cast<LONG>(dwNow));
        // A stored 0 means that nothing was recorded yet, so there is no earlier state that the
        // entries could contradict.
        if (dwStored != 0)
            ClearCache();
        return true;
    };
    try
    {
        Step(kStoredDevSettingsHash, Devmode1stLevelCache::ReadDeviceSettingsHash(m_hPrinter));
    }
    catch (const VelkorException&)
    {
    }
    // A separate try block, so that a failure with the settings hash does not keep the install
    // time from being checked.
    try
    {
        // Only the install time sets m_fInstallTimeChanged. It is also set when the time is stored
        // for the first time, as Step returns true then too.
        if (Step(kStoredInstallTime, Devmode1stLevelCache::ReadInstallTime(m_hPrinter)))
            m_fInstallTimeChanged = true;
    }
    catch (const VelkorException& e)
    {
        Report(e, u"DevmodeMergeCache::DevmodeMergeCache", CVString(kNoteInstallTime));
    }
}

const CVString& DevmodeMergeCache::GetSlotFileName()
{
    // Named on first use: a hit in the first level never needs it.
    if (m_sSlotFile.IsEmpty() && !m_sPrinterKey.IsEmpty())
        m_sSlotFile = User::GetCurrentUsersDevmodeMergeCacheFileName(m_sPrinterKey, nullptr,
                                                                     nullptr, nullptr, false);
    return m_sSlotFile;
}

void DevmodeMergeCache::PrepareSlotFolder()
{
    if (m_sPrinterKey.IsEmpty())
        return;
    // The name is asked for again even when GetSlotFileName has already kept one, because that
    // call passes false as the last argument and this one passes true. WriteDevmodeToCache then
    // opens m_sSlotFile directly, so this has to run before it.
    m_sSlotFile = User::GetCurrentUsersDevmodeMergeCacheFileName(m_sPrinterKey, nullptr, nullptr,
                                                                 nullptr, true);
    // The folders of the slot file are the user's alone.
    const CVString sFolder = FolderOf(m_sSlotFile);
    if (!sFolder.IsEmpty())
    {
        platform::MakeOwnerOnly(sFolder.GetView());
        platform::MakeOwnerOnly(FolderOf(sFolder).GetView());
    }
}

bool DevmodeMergeCache::TestDirtyAndClear()
{
    // The read-only test comes first because testing the flag also clears it: an object that
    // cannot empty the cache must leave the flag for one that can.
    if (m_fReadOnly || !Devmode1stLevelCache::TestAndClearDirtyFlag(m_hPrinter, kDirtyFlag))
        return false;
    ClearCache();
    return true;
}

CVString DevmodeMergeCache::FormatEntryValue(DWORD dwSlot, DWORD dwChecksum, DWORD dwTime)
{
    char ach[64];
    // Slot 3, checksum 0xAB and time 0x10 give "I00000003_C000000ab_T00000010". The widths are
    // minimums, so a slot number above eight digits is written in full; at most 31 characters
    // result.
    std::snprintf(ach, sizeof ach, "I%08u_C%08x_T%08x", static_cast<unsigned>(dwSlot),
                  static_cast<unsigned>(dwChecksum), static_cast<unsigned>(dwTime));
    return CVString(ach);
}

bool DevmodeMergeCache::ParseEntryValue(const CVString& sValue, DWORD& dwSlot, DWORD& dwChecksum,
                                        DWORD& dwTime)
{
    const std::string s = Narrow(sValue);
    unsigned uSlot = 0, uChecksum = 0, uTime = 0;
    int iEnd = 0;
    // %n is not counted in the result, so three fields are expected. It stores where parsing
    // stopped, and comparing that with the length refuses text after the time. On failure the
    // outputs stay untouched, so callers that start with kNoSlot still hold kNoSlot.
    if (std::sscanf(s.c_str(), "I%10u_C%8x_T%8x%n", &uSlot, &uChecksum, &uTime, &iEnd) != 3 ||
        static_cast<std::size_t>(iEnd) != s.size())
        return false;
    dwSlot = uSlot;
    dwChecksum = uChecksum;
    dwTime = uTime;
    return true;
}

// Writes the hashes without padding, the form that ParseEntryName reads: 0x1F and 0xA0 become
// "1F-A0". The first is the hash of the incoming DEVMODE, the second that of the merged one.
CVString DevmodeMergeCache::FormatEntryName(DWORD dwFirst, DWORD dwSecond)
{
    char ach[32];
    std::snprintf(ach, sizeof ach, "%X-%X", static_cast<unsigned>(dwFirst),
                  static_cast<unsigned>(dwSecond));
    return CVString(ach);
}

// Hashes the header and the meaningful part of the DEVMODE. The header holds the slot at byte 0,
// the checksum at 4 and the time at 8, so a record with another slot or time gets another input.
// Writer and reader both call this, and a change in what it covers turns records already stored
// into misses.
DWORD DevmodeMergeCache::ComputeRecordChecksum(const BYTE* pbRecord, std::size_t cbRecord)
{
    if (!pbRecord || cbRecord < kRecordHeader)
        return 0;
    std::size_t cbCovered = cbRecord;
    const BYTE* pbDevmode = pbRecord + kRecordHeader;
    const std::size_t cbDevmode = cbRecord - kRecordHeader;
    if (cbDevmode >= Block::kPublicFieldsThroughDriverExtra)
    {
        // The DEVMODE's own size is dmSize plus dmDriverExtra; bytes of the record beyond it are
        // not covered.
        std::size_t cbOwn = std::size_t{Block::ReadU16(pbDevmode + Block::kDmSizeOffset)} +
                            Block::ReadU16(pbDevmode + Block::kDmDriverExtraOffset);
        const BYTE* pbBlock = Block::FindInDevmode(pbDevmode, cbDevmode);
        if (pbBlock && Block::HasVerifiedEntries(pbBlock))
        {
            // The unused part of the private block is left out, so its bytes do not affect the
            // result. With dmSize 220, dmDriverExtra 1000 and a block of 1000 bytes of which 400
            // are used, 600 are taken off and 620 remain. This subtraction takes the block to be
            // the last thing in the DEVMODE.
            const std::size_t cbUnused = Block::kBlockSize - Block::GetStoredUsedSize(pbBlock);
            cbOwn = cbOwn > cbUnused ? cbOwn - cbUnused : 0;
        }
        // The sizes come from the record itself, which may have been read from the file; the limit
        // keeps the copy below inside the buffer whatever they say.
        cbCovered = std::min(cbRecord, cbOwn + kRecordHeader);
    }
    ByteBuffer oCopy(pbRecord, pbRecord + cbCovered);
    // The checksum field is zeroed in a copy, so the result is the same before the writer fills
    // the field in and after the reader has loaded it.
    Block::WriteU32(oCopy.data() + 4, 0);
    return Hash32::GetHash32(oCopy);
}

void DevmodeMergeCache::WriteEntryValue(const CVString& sEntryName, DWORD dwSlot, DWORD dwChecksum,
                                        DWORD dwTime)
{
    RegistryKey oRoot(m_hRoot, false);
    // The value bears the same name as its key: key "1F-A0" holds a value "1F-A0", next to "Last",
    // "Created", "Hits" and "Copies". Readers pass the key's name to GetStringValue for this
    // reason.
    RegistryKey oKey = RegistryKey::CreateRegistryKey(oRoot, m_sEntriesKeyName + u"\\" + sEntryName,
                                                      kReadWrite, false);
    oKey.SetStringValue(sEntryName, FormatEntryValue(dwSlot, dwChecksum, dwTime));
}

// Counts how many entries name each slot and returns the number of entries, or -1 when the index
// could not be read completely. An entry with kNoSlot adds to the number but to no slot, so the
// sum of the counts can be smaller than the result.
std::int32_t DevmodeMergeCache::GetSlotUsage(std::array<std::int32_t, kSlots>& aiCounts)
{
    aiCounts.fill(0);
    try
    {
        RegistryKey oRoot(m_hRoot, false);
        RegistryKey oEntries(nullptr, false);
        // No entries key means an empty cache, not a failure: all counts are 0 and all slots are
        // free.
        if (!RegistryKey::OpenRegistryKey(oEntries, oRoot, m_sEntriesKeyName, platform::KEY_READ))
            return 0;
        std::vector<CVString> vsNames;
        if (!oEntries.EnumKeyNames(vsNames) || vsNames.size() > kSlots)
            return -1;
        for (const CVString& sName : vsNames)
        {
            RegistryKey oEntry(nullptr, false);
            if (!RegistryKey::OpenRegistryKey(oEntry, oEntries, sName, platform::KEY_READ))
            {
                // The entry that does not open may hold a slot. Partial counts would show that
                // slot as free, so they are wiped and the whole count fails.
                aiCounts.fill(0);
                return -1;
            }
            DWORD dwSlot = kNoSlot, dwChecksum = 0, dwTime = 0;
            if (ParseEntryValue(oEntry.GetStringValue(sName, CVString()), dwSlot, dwChecksum,
                                dwTime) &&
                dwSlot < kSlots)
                ++aiCounts[dwSlot];
        }
        return static_cast<std::int32_t>(vsNames.size());
    }
    catch (const VelkorException&)
    {
        aiCounts.fill(0);
        return -1;
    }
}

// Chooses a slot without reserving it; the caller has to write a claim and count again. Returns -1
// when there is none.
std::int32_t DevmodeMergeCache::FindFreeSlot(const CVString& sEntryName)
{
    try
    {
        RegistryKey oRoot(m_hRoot, false);
        RegistryKey oEntry(nullptr, false);
        // An entry that already names a slot keeps it, so rewriting it overwrites its own record.
        // This also lets a second attempt go on with the claim of the first when only the counting
        // failed.
        if (RegistryKey::OpenRegistryKey(oEntry, oRoot, m_sEntriesKeyName + u"\\" + sEntryName,
                                         platform::KEY_READ))
        {
            DWORD dwSlot = kNoSlot, dwChecksum = 0, dwTime = 0;
            if (ParseEntryValue(oEntry.GetStringValue(sEntryName, CVString()), dwSlot, dwChecksum,
                                dwTime) &&
                dwSlot < kSlots)
                return static_cast<std::int32_t>(dwSlot);
        }
        std::array<std::int32_t, kSlots> aiCounts{};
        std::int32_t iEntries = GetSlotUsage(aiCounts);
        if (iEntries < 0 || iEntries >= kSlots)
        {
            // A full or unreadable index is pruned to two below the maximum, which leaves room for
            // more than this one write. With a maximum of 2 or less PruneCache empties the cache
            // instead.
            PruneCache(m_iMaxEntries - 2);
            iEntries = GetSlotUsage(aiCounts);
            if (iEntries < 0 || iEntries >= kSlots)
                return -1;
        }
        // The object's own generator: the host application's rand() is left
        // alone.
        std::uniform_int_distribution<std::int32_t> oPick(0, kSlots - 2);
        // A random start makes it unlikely that two processes that write at the same moment choose
        // the same free slot.
        const std::int32_t iStart = oPick(m_oRandom);
        for (std::int32_t i = 0; i < kSlots; ++i)
        {
            // Wraps around so that each slot is looked at once: from kSlots - 2 the order is
            // kSlots - 2, kSlots - 1, 0, 1 and so on.
            const std::int32_t iSlot = (iStart + i) % kSlots;
            if (aiCounts[static_cast<std::size_t>(iSlot)] == 0)
                return iSlot;
        }
        return -1;
    }
    catch (const VelkorException&)
    {
        return -1;
    }
}

// Fetches the record that an index value names and accepts it only if file and index agree. Any
// mismatch is a plain miss with oOut empty, since another process may have rewritten the slot in
// the meantime.
bool DevmodeMergeCache::ReadDevmodeFromSlot(DWORD cbExpected, const CVString& sSlotValue,
                                            ByteBuffer& oOut)
{
    oOut.clear();
    DWORD dwSlot = kNoSlot, dwChecksum = 0, dwTime = 0;
    // The lower limit on the size makes sure that the size fields which ComputeRecordChecksum
    // reads are present.
    if (!ParseEntryValue(sSlotValue, dwSlot, dwChecksum, dwTime) || dwSlot >= kSlots ||
        cbExpected < Block::kPublicFieldsThroughDriverExtra)
        return false;
    platform::File oFile;
    const LSTATUS lOpened = OpenSlotFile(GetSlotFileName(), false, oFile);
    if (lOpened != ERROR_SUCCESS)
    {
        // A missing file leaves every entry without its record.
        if (lOpened == ERROR_FILE_NOT_FOUND && !OperatingSystem::IsThreadWithLowPermissions())
            ClearCache();
        return false;
    }
    // Added in 64 bits, because a cbExpected near 0xFFFFFFFF would wrap to a tiny record; the
    // result must still fit the DWORD length that ReadAt takes.
    const std::uint64_t cbRecord = std::uint64_t{cbExpected} + kRecordHeader;
    if (cbRecord > 0xFFFFFFFFu)
        return false;
    ByteBuffer oRecord(static_cast<std::size_t>(cbRecord), 0);
    // The offset is the slot times the size of this record: slot 3 with records of 1000 bytes
    // starts at 3000. A DEVMODE of another size was written at other offsets, and the checks below
    // then refuse what is read here.
    if (!ReadAt(oFile, oRecord.data(), static_cast<DWORD>(cbRecord), dwSlot * cbRecord))
        return false;
    // Slot and time must be those of the index, which refuses a record left in the slot by an
    // earlier write. A claim holds time 0 and does not match a record with a real time.
    if (Block::ReadU32(oRecord.data()) != dwSlot || Block::ReadU32(oRecord.data() + 8) != dwTime)
        return false;
    const DWORD dwComputed = ComputeRecordChecksum(oRecord.data(), cbRecord);
    // The computed sum has to equal both the one in the index and the one in the record: the first
    // ties the record to this entry, the second shows that its header belongs to its content.
    if (dwComputed != dwChecksum || dwComputed != Block::ReadU32(oRecord.data() + 4))
        return false;
    oOut.assign(oRecord.begin() + kRecordHeader, oRecord.end());
    return true;
}

CVString DevmodeMergeCache::FormatCopiesRange(const CopiesRange& oCopies)
{
    return Decimal(static_cast<DWORD>(oCopies.iLeast)) + u"-" +
           Decimal(static_cast<DWORD>(oCopies.iMost));
}

std::optional<DevmodeMergeCache::CopiesRange> DevmodeMergeCache::DataModelCopiesRange(
    const MsFeatureManager& oManager)
{
    int iLeast = 0;
    int iMost = 0;
    // Without a range the entry gets an empty "Copies" value, which ParseCopiesRange reads back as
    // no range.
    if (!oManager.GetCopiesRange(iLeast, iMost))
        return std::nullopt;
    return CopiesRange{iLeast, iMost};
}

std::optional<DevmodeMergeCache::CopiesRange> DevmodeMergeCache::ParseCopiesRange(
    const CVString& sValue)
{
    // Only the form written here: the numbers read back must write the
    // same text.
    const std::string sText = Narrow(sValue);
    unsigned uLeast = 0;
    unsigned uMost = 0;
    // Nine characters are the longest valid form, "9999-9999". The order and the limits are
    // checked here, so a returned range satisfies 1 <= iLeast <= iMost <= 9999.
    if (sText.size() > 9 || std::sscanf(sText.c_str(), "%4u-%4u", &uLeast, &uMost) != 2 ||
        uLeast < 1 || uLeast > uMost || uMost > 9999)
        return std::nullopt;
    const CopiesRange oCopies{static_cast<std::int32_t>(uLeast), static_cast<std::int32_t>(uMost)};
    // sscanf is lenient: "01-5" is read as 1 and 5, but formats to "1-5" and is refused. Text
    // after the second number is caught in the same way.
    if (FormatCopiesRange(oCopies) != sValue)
        return std::nullopt;
    return oCopies;
}

bool DevmodeMergeCache::TryToGetAppIndependentMergedDevmodeFromCache(DWORD cbExpected,
                                                                     DWORD dwSettingsHash,
                                                                     ByteBuffer& oOut)
{
    std::optional<CopiesRange> ooCopies;
    return TryToGetAppIndependentMergedDevmodeFromCache(cbExpected, dwSettingsHash, oOut, ooCopies);
}

// Looks for an entry that names the hash and whose record passes all checks, and returns its
// DEVMODE with the stored range of copies. A miss, a cleared cache and an exception all give false
// with both outputs empty.
bool DevmodeMergeCache::TryToGetAppIndependentMergedDevmodeFromCache(
    DWORD cbExpected, DWORD dwSettingsHash, ByteBuffer& oOut, std::optional<CopiesRange>& ooCopies)
{
    oOut.clear();
    ooCopies.reset();
    try
    {
        // The dirty flag is tested first, so it takes effect even in a call that has no hash to
        // look for. After clearing, nothing is left to search.
        if (TestDirtyAndClear() || dwSettingsHash == 0 || !m_hRoot || m_sEntriesKeyName.IsEmpty())
            return false;
        RegistryKey oRoot(m_hRoot, false);
        RegistryKey oEntries(nullptr, false);
        if (!RegistryKey::OpenRegistryKey(oEntries, oRoot, m_sEntriesKeyName, platform::KEY_READ))
            return false;
        // The index in one listing: one reading of the store for all entries.
        std::vector<CVString> vsNames;
        oEntries.ListSubKeyNames(vsNames);
        for (const CVString& sName : vsNames)
        {
            DWORD dwFirst = 0, dwSecond = 0;
            // Either half may match: entry "1F-A0" answers for the incoming hash 0x1F and also for
            // 0xA0, a DEVMODE that is already the merged result.
            if (!ParseEntryName(sName, dwFirst, dwSecond) ||
                (dwSettingsHash != dwFirst && dwSettingsHash != dwSecond))
                continue;
            RegistryKey oEntry(nullptr, false);
            if (!RegistryKey::OpenRegistryKey(oEntry, oEntries, sName, platform::KEY_READ))
                continue;
            // An entry whose record is refused does not end the search, as another name may
            // contain the same hash. If the slot file was missing and the index was cleared, the
            // remaining names no longer open and are skipped.
            if (!ReadDevmodeFromSlot(cbExpected, oEntry.GetStringValue(sName, CVString()), oOut))
                continue;
            ooCopies = ParseCopiesRange(oEntry.GetStringValue(u"Copies", CVString()));
            // The use is recorded because PruneCache chooses by "Last". When the key does not open
            // for writing, the hit is returned without the record.
            if (!m_fReadOnly)
            {
                RegistryKey oWrite(nullptr, false);
                if (RegistryKey::OpenRegistryKey(oWrite, oEntries, sName, kReadWrite))
                {
                    // The count goes on from a stored DWORD; a value of
                    // another size (written by another program) starts it
                    // again, where reading it would refuse the hit. "Last"
                    // and "Hits" go to the store in one write.
                    ByteBuffer oHits;
                    const DWORD dwHits = oWrite.GetValue(u"Hits", oHits) && oHits.size() == 4
                                             ? Block::ReadU32(oHits.data())
                                             : 0;
                    oWrite.SetStringAndLongValues(u"Last", Decimal(Now()), u"Hits",
                                                  static_cast<LONG>(dwHits + 1));
                }
            }
            return true;
        }
    }
    catch (const VelkorException& e)
    {
        Report(e, u"DevmodeMergeCache::TryToGetAppIndependentMergedDevmodeFromCache",
               CVString(kNoteRead));
    }
    // Also reached after an exception, which can come from updating the counters when oOut is
    // already filled; the outputs must agree with the answer false.
    oOut.clear();
    ooCopies.reset();
    return false;
}

std::int32_t DevmodeMergeCache::DeleteConflictingEntries(DWORD dwFirst, DWORD dwSecond)
{
    std::int32_t iDeleted = 0;
    try
    {
        RegistryKey oRoot(m_hRoot, false);
        RegistryKey oEntries(nullptr, false);
        if (!RegistryKey::OpenRegistryKey(oEntries, oRoot, m_sEntriesKeyName, kReadWrite))
            return 0;
        std::vector<CVString> vsNames;
        oEntries.EnumKeyNames(vsNames);
        for (const CVString& sName : vsNames)
        {
            DWORD dwX = 0, dwY = 0;
            // One incoming hash should lead to one result. Writing "1F-A0" deletes "1F-B7", but
            // keeps "1F-A0", whose slot can be used again, and "2C-A0", which belongs to another
            // incoming DEVMODE.
            if (ParseEntryName(sName, dwX, dwY) && dwX == dwFirst && dwY != dwSecond &&
                oEntries.DeleteKeyAndSubkeys(sName) == ERROR_SUCCESS)
                ++iDeleted;
        }
    }
    catch (const VelkorException& e)
    {
        Report(e, u"DevmodeMergeCache::DeleteConflictingEntries", CVString(kNoteRead));
    }
    return iDeleted;
}

// Removes entries that are too old, then the least recently used until iKeepAtMost are left.
// Returns the number left, or -1 after an exception. The records stay in the slot file, where
// their slots count as free.
std::int32_t DevmodeMergeCache::PruneCache(std::int32_t iKeepAtMost)
{
    if (m_fReadOnly)
        return 0;
    if (iKeepAtMost <= 0)
    {
        ClearCache();
        return 0;
    }
    try
    {
        RegistryKey oRoot(m_hRoot, false);
        RegistryKey oEntries(nullptr, false);
        if (!RegistryKey::OpenRegistryKey(oEntries, oRoot, m_sEntriesKeyName, kReadWrite))
            return 0;
        std::vector<CVString> vsNames;
        oEntries.EnumKeyNames(vsNames);
        struct Seen
        {
            CVString sName;
            DWORD dwLast;
        };
        std::vector<Seen> voLeft;
        // Taken once, so that all entries are measured against the same moment.
        const DWORD dwNow = Now();
        for (const CVString& sName : vsNames)
        {
            DWORD dwLast = 0, dwCreated = 0;
            RegistryKey oEntry(nullptr, false);
            if (RegistryKey::OpenRegistryKey(oEntry, oEntries, sName, platform::KEY_READ))
            {
                dwLast = ParseDecimal(oEntry.GetStringValue(u"Last", CVString()));
                dwCreated = ParseDecimal(oEntry.GetStringValue(u"Created", CVString()));
            }
            // A creation time in the future, as after the clock was set back, is tested first; the
            // unsigned subtraction would wrap for it. An entry that does not open has 0 here and
            // its age is the whole of dwNow.
            if (dwCreated > dwNow || dwNow - dwCreated > static_cast<DWORD>(m_iMaxAge))
                oEntries.DeleteKeyAndSubkeys(sName);
            else
                voLeft.push_back({sName, dwLast});
        }
        while (voLeft.size() > static_cast<std::size_t>(iKeepAtMost))
        {
            auto itOldest = voLeft.begin();
            // With dwNow 1000, "Last" values of 400 and 900 give ages of 600 and 100, so the first
            // goes. A "Last" of 1010 wraps to a huge age and goes before both. Among equal ages
            // the first listed is removed.
            for (auto it = voLeft.begin(); it != voLeft.end(); ++it)
                if (dwNow - it->dwLast > dwNow - itOldest->dwLast)
                    itOldest = it;
            oEntries.DeleteKeyAndSubkeys(itOldest->sName);
            voLeft.erase(itOldest);
        }
        return static_cast<std::int32_t>(voLeft.size());
    }
    catch (const VelkorException& e)
    {
        Report(e, u"DevmodeMergeCache::PruneCache", CVString(kNotePrune));
        return -1;
    }
}

// Deletes the index and leaves the slot file alone. Other processes may hold the registry, so it
// tries ten times with 100 ms between tries: a caller can be held up for about 0.9 seconds of
// waiting before it gets false.
bool DevmodeMergeCache::ClearCache()
{
    if (m_fReadOnly || !m_hRoot || m_sCacheKeyName.IsEmpty())
        return false;
    for (int iAttempt = 0; iAttempt < 10; ++iAttempt)
    {
        if (iAttempt > 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        try
        {
            RegistryKey oRoot(m_hRoot, false);
            RegistryKey oKey =
                RegistryKey::CreateRegistryKey(oRoot, m_sCacheKeyName, platform::KEY_WRITE, false);
            const LSTATUS l =
                oKey.DeleteKeyAndSubkeys(User::GetDevmodeMergeCacheEntriesRegSubKeyName());
            // A missing subkey is a success as well: the cache was already empty.
            if (l == ERROR_SUCCESS || l == ERROR_FILE_NOT_FOUND)
            {
                // The flag asked for just this clearing; left set, it would make the next lookup
                // or write empty the cache again. The first level is called directly because
                // TestDirtyAndClear would lead back here.
                Devmode1stLevelCache::TestAndClearDirtyFlag(m_hPrinter, kDirtyFlag);
                return true;
            }
        }
        catch (const VelkorException& e)
        {
            Report(e, u"DevmodeMergeCache::ClearCache", CVString(kNoteClear));
        }
    }
    return false;
}

std::int32_t DevmodeMergeCache::WriteDevmodeToCache(DWORD dwIncomingHash, DWORD dwResultHash,
                                                    const DEVMODEW* poDevmode, DWORD cbDevmode)
{
    return WriteDevmodeToCache(dwIncomingHash, dwResultHash, poDevmode, cbDevmode, std::nullopt);
}

// Stores a merged DEVMODE in three stages: claim a slot in the index, write the record, then
// publish its checksum and time in the index. Returns 0 when read-only or when no entries are
// allowed, -1 when the DEVMODE is refused or an exception ends the write, and otherwise the last
// count of entries, which can itself be -1.
std::int32_t DevmodeMergeCache::WriteDevmodeToCache(DWORD dwIncomingHash, DWORD dwResultHash,
                                                    const DEVMODEW* poDevmode, DWORD cbDevmode,
                                                    const std::optional<CopiesRange>& ooCopies)
{
    if (m_fReadOnly)
        return 0;
    try
    {
        // Done before anything is written; a flag still set would make the next lookup throw the
        // new entry away.
        TestDirtyAndClear();
        if (!poDevmode)
            return -1;
        if (m_iMaxEntries == 0)
        {
            ClearCache();
            return 0;
        }
        const BYTE* pbBlock =
            Block::FindInDevmode(reinterpret_cast<const BYTE*>(poDevmode), cbDevmode);
        // Only a DEVMODE whose private block has verified entries is cached. A result hash of 0 is
        // refused because lookups treat 0 as no hash.
        if (!pbBlock || !Block::HasVerifiedEntries(pbBlock) || dwResultHash == 0 || !m_hRoot ||
            m_sEntriesKeyName.IsEmpty())
            return -1;
        const ByteBuffer oDevmode = Devmode1stLevelCache::CopyDevmodeBytes(poDevmode, cbDevmode);
        // A copy shorter or longer than the DEVMODE's own sizes is refused, and so is one for
        // which HoldsPasscode answers true, so that it does not reach the slot file.
        if (oDevmode.size() != std::size_t{poDevmode->dmSize} + poDevmode->dmDriverExtra ||
            Devmode1stLevelCache::HoldsPasscode(poDevmode, cbDevmode))
            return -1;

        // Without an incoming hash the result stands for both: a result of 0xA0 is stored as
        // "A0-A0" and found under 0xA0.
        const DWORD dwFirst = dwIncomingHash != 0 ? dwIncomingHash : dwResultHash;
        const CVString sName = FormatEntryName(dwFirst, dwResultHash);
        DeleteConflictingEntries(dwFirst, dwResultHash);

        // Claim a slot: write the claim, count the claims, and back off when
        // another writer named the same slot at the same moment.
        std::int32_t iClaimed = -1;
        std::int32_t iCount = -1;
        for (int iAttempt = 0; iAttempt < 2 && iClaimed < 0; ++iAttempt)
        {
            try
            {
                const std::int32_t iSlot = FindFreeSlot(sName);
                if (iSlot < 0)
                    continue;
                // Checksum and time are 0 until the record is complete. When an existing entry is
                // rewritten, this also takes its old checksum away, so a reader does not accept a
                // half-written record.
                WriteEntryValue(sName, static_cast<DWORD>(iSlot), 0, 0);
                std::array<std::int32_t, kSlots> aiCounts{};
                // Counted only after the claim is written, so of two writers in slot 5 at least
                // the later one sees a count of 2. It then gives the slot up with kNoSlot, and its
                // second attempt searches from a new random start.
                iCount = GetSlotUsage(aiCounts);
                if (iCount < 0)
                    iCount = GetSlotUsage(aiCounts);
                if (iCount < 0)
                    continue;
                if (aiCounts[static_cast<std::size_t>(iSlot)] == 1)
                    iClaimed = iSlot;
                else
                    WriteEntryValue(sName, kNoSlot, 0, 0);
            }
            catch (const VelkorException&)
            {
            }
        }

        const DWORD dwTime = Now();
        bool fStored = false;
        if (iClaimed >= 0)
        {
            // Filled with zeros, so header bytes that are not set below have a fixed value and the
            // checksum over them can be repeated.
            ByteBuffer oRecord(kRecordHeader + oDevmode.size(), 0);
            Block::WriteU32(oRecord.data(), static_cast<DWORD>(iClaimed));
            Block::WriteU32(oRecord.data() + 8, dwTime);
            std::copy(oDevmode.begin(), oDevmode.end(), oRecord.begin() + kRecordHeader);
            const DWORD dwChecksum = ComputeRecordChecksum(oRecord.data(), oRecord.size());
            Block::WriteU32(oRecord.data() + 4, dwChecksum);
            PrepareSlotFolder();
            platform::File oFile;
            if (OpenSlotFile(m_sSlotFile, true, oFile) == ERROR_SUCCESS)
            {
                // Made with the file's default mode: the slots are the user's alone.
                platform::MakeOwnerOnly(m_sSlotFile.GetView());
                // Uses the same offset rule as ReadDevmodeFromSlot, slot times record size; the
                // two have to change together.
                fStored = WriteAt(oFile, oRecord.data(), static_cast<DWORD>(oRecord.size()),
                                  std::uint64_t(static_cast<DWORD>(iClaimed)) * oRecord.size());
            }
            // Published after the write has ended, so an entry with a checksum and time has its
            // record in place. After a failed write the entry names no slot and frees the one it
            // had claimed.
            WriteEntryValue(sName, fStored ? static_cast<DWORD>(iClaimed) : kNoSlot,
                            fStored ? dwChecksum : 0, fStored ? dwTime : 0);
        }
        RegistryKey oRoot(m_hRoot, false);
        RegistryKey oEntry = RegistryKey::CreateRegistryKey(
            oRoot, m_sEntriesKeyName + u"\\" + sName, kReadWrite, false);
        // When no record was stored, kNoSlot stands here in place of a time. The entry itself is
        // still made, even if no slot could be claimed.
        const CVString sTime = Decimal(fStored ? dwTime : kNoSlot);
        oEntry.SetStringValue(u"Last", sTime);
        oEntry.SetStringValue(u"Created", sTime);
        // Written every time: an entry rewritten under its name never keeps
        // the range of the DEVMODE it held before.
        oEntry.SetStringValue(u"Copies", ooCopies ? FormatCopiesRange(*ooCopies) : CVString());
        return iCount;
    }
    catch (const VelkorException& e)
    {
        CVString sNote(kNoteWrite);
        sNote.Replace(u"%s", e.GetExceptionMesage().GetString());
        Report(e, u"DevmodeMergeCache::WriteDevmodeToCache", sNote);
        return -1;
    }
}
