// The exported functions of the phonebook library, in a UTF-16 form (WPb...)
// and an ANSI form (Pb...). Both forms read and write both kinds of file; a
// file's own kind is reported through the header's UTF-16 flag.
//
// The library keeps no state of its own between calls beyond a cache of the
// parsed files by file identity (device and file number), which is checked
// against the file's stamp and size before every use, and which forgets what
// a handle stood for whenever a phonebook is opened or created on it or the
// handle is closed: the header that the caller holds is the whole state.
// Every change is written back to the file at once, whole.
#include "driverpackage/qdphonebook/phonebookfile.h"
#include "driverpackage/qdphonebook/phonebookrecords.h"
#include "platform/files/file.h"
#include "platform/gdi/filehandles.h"
#include "platform/wintypes.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <random>

// Runs each exported phonebook call through a template shared by both text forms, with WideForm
// and AnsiForm supplying the record types, the handle storage and the text conversion. Create and
// open make the file handle, start it in the cache and fill the caller's header. Later calls that
// need the file pass that header to WithContent, which takes the cache mutex, gets the parsed
// content from LoadContent and runs the operation's lambda on it. Lookups see the cached content
// itself; changes go to a copy that StoreContent writes to the file and then puts in the cache.
QD_PHONEBOOK_WIDE_FUNCTIONS(QD_PHONEBOOK_PROTOTYPE)
QD_PHONEBOOK_ANSI_FUNCTIONS(QD_PHONEBOOK_PROTOTYPE)

namespace phonebook
{
namespace
{

/// A file's identity: the device that holds it and its number there. The
/// parsed files are kept by identity, never by handle: a handle is an address
/// that the next open may hand out again for another file.
struct FileKey
{
    std::uint64_t uDevice = 0;
    std::uint64_t uFile = 0;
    // Gives the ordering that std::map needs for its keys and also the equality that ForgetHandle
    // and LoadContent use. Device and file number are compared together, since a file number alone
    // can occur on two devices.
    auto operator<=>(const FileKey&) const = default;
};

// A parsed file with the two values that prove it current. LoadContent compares both with the file
// before it hands out oContent, so they must be set together with the content, as LoadContent and
// StoreContent do.
struct CacheEntry
{
    std::uint64_t uStamp = 0;
    std::uint64_t cbSize = 0;
    PhonebookContent oContent;
};

/// The parsed files, and the file that each handle in use was last seen on.
/// A file's entry lives while a handle of it does.
struct Cache
{
    // Guards both maps and is held for a whole operation, file access included, so calls on
    // different phonebooks also wait for each other. It is not recursive: a helper marked as
    // requiring it must not lock it again.
    std::mutex oMutex;
    std::map<FileKey, CacheEntry> mContents;
    // Several handles may map to one key when a file is open more than once. They then share a
    // single entry in mContents, which ForgetHandle removes with the last of them.
    std::map<HANDLE, FileKey> mHandles;
};

// Built on the first call, which the language makes thread-safe for a local static, so no exported
// function depends on the initialisation order of globals.
Cache& TheCache()
{
    static Cache s_oCache;
    return s_oCache;
}

std::mutex& CacheMutex()
{
    return TheCache().oMutex;
}

// Draws a random stamp that marks one written state of a file, so that a later change by another
// writer shows up as a different value. Zero is drawn again because it is what an unset stamp
// holds. The shared generator has no lock of its own; StoreContent calls this with CacheMutex
// held.
std::uint64_t NewStamp()
{
    static std::mt19937_64 s_oGenerator{std::random_device{}()};
    std::uint64_t u = 0;
    while (u == 0)
        u = s_oGenerator();
    return u;
}

bool IdentityOf(HANDLE hFile, FileKey& oKey)
{
    return platform::GetFileHandleIdentity(hFile, oKey.uDevice, oKey.uFile);
}

/// Forgets the handle, and the parsed file it was on when no other handle in
/// use is on that file. Requires: CacheMutex held.
void ForgetHandle(HANDLE hFile)
{
    Cache& oCache = TheCache();
    const auto it = oCache.mHandles.find(hFile);
    if (it == oCache.mHandles.end())
        return;
    // The key is copied because erasing the handle destroys the map element it lives in. The
    // handle must be gone before the loop, or it would find itself and the parsed file would never
    // be dropped. With handles A and B on one file, forgetting A stops at B and keeps the content;
    // forgetting B then erases it.
    const FileKey oKey = it->second;
    oCache.mHandles.erase(it);
    for (const auto& [hOther, oOtherKey] : oCache.mHandles)
        if (oOtherKey == oKey)
            return;
    oCache.mContents.erase(oKey);
}

/// Forgets every handle that was closed. Requires: CacheMutex held.
void DropClosedHandles()
{
    // The closed handles are collected first because ForgetHandle erases from mHandles, which
    // would invalidate the iterator of a loop still running over that map.
    std::vector<HANDLE> vhClosed;
    for (const auto& [hFile, oKey] : TheCache().mHandles)
        if (!platform::IsFileHandle(hFile))
            vhClosed.push_back(hFile);
    for (HANDLE hFile : vhClosed)
        ForgetHandle(hFile);
}

/// A phonebook was just opened or created on `hFile`: whatever the handle
/// stood for before is forgotten, and the file is read afresh at its next
/// use. Requires: CacheMutex held.
void StartHandle(HANDLE hFile)
{
    DropClosedHandles();
    ForgetHandle(hFile);
    // The content is dropped by identity as well, since ForgetHandle keeps it while another handle
    // is on the same file. Such a handle loses nothing by this: its next LoadContent parses the
    // file again.
    FileKey oKey;
    if (IdentityOf(hFile, oKey))
        TheCache().mContents.erase(oKey);
}

// Reads the file from its start into `ab`, and fails on a short read rather than return part of a
// file. An empty file succeeds with an empty buffer, which leaves it to ParsePhonebook to refuse
// it.
bool ReadWhole(HANDLE hFile, std::vector<std::uint8_t>& ab)
{
    std::uint64_t cbSize = 0;
    // The limit of 64 MiB, itself still allowed, bounds the allocation below and keeps the size
    // well within the DWORD that the read call takes.
    if (!platform::GetFileHandleSize(hFile, cbSize) || cbSize > std::size_t{64} * 1024 * 1024)
        return false;
    ab.resize(static_cast<std::size_t>(cbSize));
    DWORD cbRead = 0;
    // The handle's position is wherever the last access left it, for instance after the 32 header
    // bytes that LoadContent reads, so every whole read has to go back to the start.
    if (!platform::SeekFileHandle(hFile, 0, 0, nullptr))
        return false;
    if (!ab.empty() &&
        (!platform::ReadFileHandle(hFile, ab.data(), static_cast<DWORD>(ab.size()), &cbRead) ||
         cbRead != ab.size()))
        return false;
    return true;
}

/// The parsed content of the open file, from the cache when the file's stamp
/// and size still match. Null when the file cannot be read or is damaged.
/// Requires: CacheMutex held.
PhonebookContent* LoadContent(HANDLE hFile, int& iError)
{
    DropClosedHandles();
    FileKey oKey;
    if (!platform::IsFileHandle(hFile) || !IdentityOf(hFile, oKey))
    {
        iError = PB_ERROR_NOT_OPEN;
        return nullptr;
    }
    Cache& oCache = TheCache();
    // A known handle with a different identity has been closed and given out again for another
    // file. Forgetting it first lets the old file's content go if nobody else uses it; simply
    // overwriting the key would leave that content in the cache with no handle to release it.
    const auto itHandle = oCache.mHandles.find(hFile);
    if (itHandle != oCache.mHandles.end() && itHandle->second != oKey)
        ForgetHandle(hFile);
    oCache.mHandles[hFile] = oKey;

    std::uint64_t cbSize = 0;
    std::uint8_t abHeader[32] = {};
    DWORD cbRead = 0;
    std::uint64_t uStamp = 0;
    auto it = oCache.mContents.find(oKey);
    // The quick path: 32 bytes are read and the parse is skipped when stamp and size both match.
    // Any failure here, such as a file that is now shorter than its header, is not reported but
    // falls through to the full read, which then decides on the error.
    if (it != oCache.mContents.end() && platform::GetFileHandleSize(hFile, cbSize) &&
        platform::SeekFileHandle(hFile, 0, 0, nullptr) &&
        platform::ReadFileHandle(hFile, abHeader, sizeof abHeader, &cbRead) &&
        ReadPhonebookStamp(std::span<const std::uint8_t>(abHeader, cbRead), uStamp) &&
        uStamp == it->second.uStamp && cbSize == it->second.cbSize)
        return &it->second.oContent;

    std::vector<std::uint8_t> abFile;
    CacheEntry oEntry;
    if (!ReadWhole(hFile, abFile))
    {
        iError = PB_ERROR_CANNOT_OPEN;
        return nullptr;
    }
    if (!ParsePhonebook(abFile, oEntry.oContent))
    {
        // A parse kept from before the damage must not outlive it, so the entry goes. The handle
        // stays registered, and a later call tries the file again.
        oCache.mContents.erase(oKey);
        iError = PB_ERROR_DAMAGED;
        return nullptr;
    }
    oEntry.uStamp = oEntry.oContent.stamp;
    oEntry.cbSize = abFile.size();
    // The returned pointer aims into a std::map node, which stays in place when other files are
    // added. It is valid until this file's entry is erased or replaced, so callers use it only
    // while they hold CacheMutex.
    CacheEntry& oStored = oCache.mContents[oKey] = std::move(oEntry);
    return &oStored.oContent;
}

/// Writes the content whole with a new stamp. Requires: CacheMutex held.
bool StoreContent(HANDLE hFile, PhonebookContent& oContent)
{
    // The stamp is set in the content before serializing, so that the bytes on disk and the cache
    // entry below carry the same value. Setting it afterwards would make every following
    // LoadContent miss the cache.
    oContent.stamp = NewStamp();
    const std::vector<std::uint8_t> abFile = SerializePhonebook(oContent);
    DWORD cbWritten = 0;
    // The file is emptied first so that a shorter new version leaves no tail of the old one. The
    // && chain stops at the first failure, and a partial write counts as one.
    const bool bWritten =
        platform::EmptyFileHandle(hFile) &&
        platform::WriteFileHandle(hFile, abFile.data(), static_cast<DWORD>(abFile.size()),
                                  &cbWritten) &&
        cbWritten == abFile.size();
    FileKey oKey;
    if (!IdentityOf(hFile, oKey))
        return false;
    Cache& oCache = TheCache();
    if (!bWritten)
    {
        // After a failed write the file may be empty or cut short, so the cached content no longer
        // describes it. Dropping the entry makes the next use read what is really there.
        oCache.mContents.erase(oKey);
        return false;
    }
    oCache.mHandles[hFile] = oKey;
    CacheEntry& oEntry = oCache.mContents[oKey];
    oEntry.uStamp = oContent.stamp;
    oEntry.cbSize = abFile.size();
    // Copies the caller's changed content into the cache, which spares the next call a parse. The
    // address test skips the copy when the caller passed the cached object itself.
    if (&oEntry.oContent != &oContent)
        oEntry.oContent = oContent;
    return true;
}

// ---- the two forms --------------------------------------------------------

/// What differs between the forms: the header's handle fields and the width
/// of the texts in the records.
struct WideForm
{
    using Header = WPBHEADER;
    using Entry = WPBE;
    using Filter = WFILTER;
    using Char = char16_t;
    // Marks which form filled a header, not which kind of file is open. A WPBHEADER keeps this
    // signature even on an ANSI file; the header's `unicode` field tells the file's kind.
    static constexpr std::uint16_t kSignature = kWidePhonebookSignature;

    static HANDLE GetHandle(const Header& o) { return o.fileHandle; }
    static void SetHandle(Header& o, HANDLE h) { o.fileHandle = h; }
    // Stops at the terminator or after cMax units, whichever comes first, so a record field
    // without a terminator is not read past its end. A null pointer gives an empty text.
    static std::u16string ToWide(const Char* psz, std::size_t cMax)
    {
        std::u16string s;
        for (std::size_t i = 0; psz != nullptr && i < cMax && psz[i] != 0; ++i)
            s.push_back(psz[i]);
        return s;
    }
    // Cuts to cUnits - 1 and fills the rest with zeros, so the field is terminated and holds
    // nothing of its earlier text. With 8 units and a text of 10, 7 are copied and 1 zero follows.
    // Requires: cUnits is at least 1, or the subtraction wraps.
    static void FromWide(Char* pszField, std::size_t cUnits, std::u16string_view s)
    {
        const std::size_t c = s.size() < cUnits - 1 ? s.size() : cUnits - 1;
        std::memcpy(pszField, s.data(), c * sizeof(Char));
        std::memset(pszField + c, 0, (cUnits - c) * sizeof(Char));
    }
};

struct AnsiForm
{
    using Header = PBHEADER;
    using Entry = PBE;
    using Filter = FILTER;
    using Char = char;
    static constexpr std::uint16_t kSignature = kAnsiPhonebookSignature;

    static HANDLE GetHandle(const Header& o)
    {
        // Only the value -1 in the 32-bit field means closed; the handle itself is taken from
        // platformHandle, which has room for a full 64-bit address.
        return o.fileHandle == -1 ? INVALID_HANDLE_VALUE
                                  : reinterpret_cast<HANDLE>(o.platformHandle);
    }
    static void SetHandle(Header& o, HANDLE h)
    {
        if (h == INVALID_HANDLE_VALUE)
        {
            o.fileHandle = -1;
            o.platformHandle = 0;
            return;
        }
        // For a handle of 0x123456789ABCDEF0, platformHandle keeps all of it and fileHandle
        // becomes 0x1ABCDEF0. The mask also clears the sign bit, so the 32-bit value of an open
        // handle is not negative and cannot equal -1.
        o.platformHandle = reinterpret_cast<std::uint64_t>(h);
        // The 32-bit field only tells open from closed; the low bits of an
        // aligned address are never all ones.
        o.fileHandle = static_cast<std::int32_t>(o.platformHandle & 0x7FFFFFF0u);
    }
    static std::u16string ToWide(const Char* psz, std::size_t cMax)
    {
        std::string s;
        for (std::size_t i = 0; psz != nullptr && i < cMax && psz[i] != 0; ++i)
            s.push_back(psz[i]);
        return AnsiToWide(s);
    }
    static void FromWide(Char* pszField, std::size_t cUnits, std::u16string_view s)
    {
        // Converted before it is measured, because the field's capacity counts ANSI bytes and the
        // cut has to apply to the converted text.
        const std::string sAnsi = WideToAnsi(s);
        const std::size_t c = sAnsi.size() < cUnits - 1 ? sAnsi.size() : cUnits - 1;
        std::copy_n(sAnsi.data(), c, pszField);
        std::fill_n(pszField + c, cUnits - c, Char{});
    }
};

// Copies what the caller needs to know of the file into its header. The entry count is a snapshot:
// WithContent refreshes it after a change made through this same header, while another header on
// the file keeps the count it had.
template <typename Form>
void FillHeader(typename Form::Header& oHeader, const PhonebookContent& oContent, HANDLE hFile,
                bool bReadOnly)
{
    oHeader.signature = Form::kSignature;
    oHeader.versionMajor = oContent.versionMajor;
    oHeader.versionMinor = oContent.versionMinor;
    oHeader.entryCount = static_cast<std::uint16_t>(oContent.entries.size());
    oHeader.extraFieldCount = oContent.extraFieldCount;
    oHeader.readOnly = bReadOnly ? 1 : 0;
    oHeader.unicode = oContent.bWide ? 1 : 0;
    Form::SetHandle(oHeader, hFile);
}

/// The entry record's values as a file entry; only the five extra fields that
/// every record carries are taken, a stored entry's further fields are kept.
template <typename Form>
void RecordToEntry(const typename Form::Entry& oRecord, PhonebookEntry& oEntry,
                   std::size_t cExtraFields)
{
    // Any type other than group is stored as an individual, so a record with an unset type cannot
    // put an unknown kind into the file.
    oEntry.type = oRecord.type == kEntryTypeGroup ? kEntryTypeGroup : kEntryTypeIndividual;
    oEntry.name = Form::ToWide(oRecord.name, kNameUnits - 1);
    oEntry.faxNumber = oEntry.type == kEntryTypeGroup
                           ? std::u16string()
                           : Form::ToWide(oRecord.faxNumber, kFaxNumberUnits - 1);
    // Brings the entry to the file's own number of extra fields. In a file with 7, a new entry
    // gets fields 0 to 4 from the record, while 5 and 6 stay empty.
    oEntry.extraFields.resize(cExtraFields);
    for (int i = 0; i < kMinExtraFields; ++i)
        oEntry.extraFields[i] = oRecord.extraFields != nullptr && oRecord.extraFields[i] != nullptr
                                    ? Form::ToWide(oRecord.extraFields[i], kExtraFieldUnits - 1)
                                    : std::u16string();
}

// Fills the caller's record in place and allocates nothing. Each extra-field pointer that is not
// null must lead to kExtraFieldUnits units, because FromWide writes the whole field, padding
// included; null pointers are skipped. A field the entry lacks comes out as an empty text.
template <typename Form>
void EntryToRecord(const PhonebookEntry& oEntry, typename Form::Entry& oRecord)
{
    oRecord.id = oEntry.id;
    oRecord.type = oEntry.type;
    Form::FromWide(oRecord.name, kNameUnits, oEntry.name);
    Form::FromWide(oRecord.faxNumber, kFaxNumberUnits, oEntry.faxNumber);
    if (oRecord.extraFields != nullptr)
        for (int i = 0; i < kMinExtraFields; ++i)
            if (oRecord.extraFields[i] != nullptr)
                Form::FromWide(oRecord.extraFields[i], kExtraFieldUnits,
                               i < static_cast<int>(oEntry.extraFields.size())
                                   ? std::u16string_view(oEntry.extraFields[i])
                                   : std::u16string_view());
    // Counts the ids copied, so it stays 0 when the caller gave no memberIds buffer, even for a
    // group that has members. A caller who does give one must have room for all the group's
    // members.
    oRecord.memberCount = 0;
    if (oRecord.memberIds != nullptr)
    {
        for (std::uint16_t uMember : oEntry.memberIds)
            oRecord.memberIds[oRecord.memberCount++] = uMember;
    }
}

// The rule for duplicates. Two individuals may both be called "Anna" if their fax numbers differ,
// but two groups may not share a name. A group and an individual never clash, whatever their
// names.
bool IsSameName(const PhonebookEntry& oEntry, const PhonebookEntry& oOther)
{
    if (oEntry.type != oOther.type || !EqualNoCase(oEntry.name, oOther.name))
        return false;
    return oEntry.type == kEntryTypeGroup || EqualNoCase(oEntry.faxNumber, oOther.faxNumber);
}

// Searches from the front and returns a pointer into the vector of entries, which adding or
// removing an entry invalidates.
PhonebookEntry* FindById(PhonebookContent& oContent, std::uint16_t uId)
{
    for (PhonebookEntry& oEntry : oContent.entries)
        if (oEntry.id == uId)
            return &oEntry;
    return nullptr;
}

/// Whether every piece of the filter list starts a word of the name.
template <typename Form>
bool PassesFilter(const PhonebookEntry& oEntry, typename Form::Filter* const* ppFilters)
{
    if (ppFilters == nullptr)
        return true;
    for (std::size_t iFilter = 0; iFilter < 256 && ppFilters[iFilter] != nullptr; ++iFilter)
    {
        // Trailing asterisks are dropped because a piece matches the start of a word anyway:
        // "mar*" and "mar" find the same names. A piece that is empty or only asterisks sets no
        // condition.
        std::u16string sPiece = Form::ToWide(ppFilters[iFilter]->text, 31);
        while (!sPiece.empty() && sPiece.back() == u'*')
            sPiece.pop_back();
        if (sPiece.empty())
            continue;
        bool bFound = false;
        // A word starts at the beginning of the name or after a space. For "Anna Maria" the piece
        // "mar" fails at 0 and matches at 5, while "nna" fails because position 1 follows a
        // letter. The bound on i + size keeps out pieces longer than what is left of the name. Two
        // pieces may match the same word.
        for (std::size_t i = 0; !bFound && i + sPiece.size() <= oEntry.name.size(); ++i)
            if ((i == 0 || oEntry.name[i - 1] == u' ') &&
                EqualNoCase(std::u16string_view(oEntry.name).substr(i, sPiece.size()), sPiece))
                bFound = true;
        if (!bFound)
            return false;
    }
    return true;
}

// ---- operations -----------------------------------------------------------

template <typename Form>
void CreatePhonebook(typename Form::Header* poHeader, std::u16string_view sPath, int* piError)
{
    // Without a place for the error nothing is done at all, so no file is created or emptied that
    // the caller could not learn about.
    if (piError == nullptr)
        return;
    if (poHeader == nullptr || sPath.empty())
    {
        *piError = PB_ERROR_BAD_ARGUMENT;
        return;
    }
    HANDLE hFile = platform::CreateFileHandle(
        sPath, platform::GENERIC_READ | platform::GENERIC_WRITE, platform::CREATE_ALWAYS);
    if (hFile == INVALID_HANDLE_VALUE)
    {
        *piError = PB_ERROR_CANNOT_OPEN;
        return;
    }
    PhonebookContent oContent;
    // A new file takes the kind of the form that creates it. The UTF-16 form keeps the default
    // version 2.2 and so may hold 2500 entries; the ANSI form writes version 1.0, whose limit is
    // 1000.
    oContent.bWide = std::is_same_v<Form, WideForm>;
    if (!oContent.bWide)
    {
        oContent.versionMajor = 1;
        oContent.versionMinor = 0;
    }
    std::lock_guard<std::mutex> oLock(CacheMutex());
    StartHandle(hFile);
    if (!StoreContent(hFile, oContent))
    {
        // The header has not been filled yet, so the caller has no handle to close; it is
        // forgotten and closed here.
        ForgetHandle(hFile);
        platform::CloseFileHandle(hFile);
        *piError = PB_ERROR_WRITE_FAILED;
        return;
    }
    FillHeader<Form>(*poHeader, oContent, hFile, false);
    *piError = PB_ERROR_NONE;
}

template <typename Form>
void OpenPhonebook(typename Form::Header* poHeader, std::u16string_view sPath, int iReadOnly,
                   int* piError)
{
    if (piError == nullptr)
        return;
    if (poHeader == nullptr || sPath.empty())
    {
        *piError = PB_ERROR_BAD_ARGUMENT;
        return;
    }
    // A read-only open asks only for read access, so it also works on a file that the caller may
    // not write. The same choice goes into the header, where WithContent checks it before any
    // change.
    const DWORD dwAccess =
        iReadOnly != 0 ? platform::GENERIC_READ : platform::GENERIC_READ | platform::GENERIC_WRITE;
    HANDLE hFile = platform::CreateFileHandle(sPath, dwAccess, platform::OPEN_EXISTING);
    if (hFile == INVALID_HANDLE_VALUE)
    {
        *piError = PB_ERROR_CANNOT_OPEN;
        return;
    }
    std::lock_guard<std::mutex> oLock(CacheMutex());
    StartHandle(hFile);
    int iError = PB_ERROR_NONE;
    // Parsing now makes a damaged file fail at open instead of at first use, and leaves the
    // content in the cache for the calls that follow.
    const PhonebookContent* poContent = LoadContent(hFile, iError);
    if (poContent == nullptr)
    {
        ForgetHandle(hFile);
        platform::CloseFileHandle(hFile);
        *piError = iError;
        return;
    }
    FillHeader<Form>(*poHeader, *poContent, hFile, iReadOnly != 0);
    *piError = PB_ERROR_NONE;
}

/// Runs `fn` (content, error) on the open file under the cache lock; a change
/// that `fn` reports by returning true is written back.
template <typename Form, typename Fn>
void WithContent(typename Form::Header* poHeader, int* piError, bool bWrites, Fn fn)
{
    if (piError == nullptr)
        return;
    if (poHeader == nullptr || poHeader->signature != Form::kSignature)
    {
        *piError = PB_ERROR_NOT_OPEN;
        return;
    }
    // Refused before the file is touched. The test relies on the header's readOnly field as set by
    // OpenPhonebook.
    if (bWrites && poHeader->readOnly != 0)
    {
        *piError = PB_ERROR_ACCESS_DENIED;
        return;
    }
    const HANDLE hFile = Form::GetHandle(*poHeader);
    std::lock_guard<std::mutex> oLock(CacheMutex());
    int iError = PB_ERROR_NONE;
    PhonebookContent* poContent = LoadContent(hFile, iError);
    if (poContent == nullptr)
    {
        *piError = iError;
        return;
    }
    if (!bWrites)
    {
        // Reads work on the cached content itself: a walk over every entry
        // costs one parse, not one copy per step.
        *piError = fn(*poContent);
        return;
    }
    // A change is made on a copy, so that a refused or unwritten change
    // leaves the cached content as the file holds it.
    PhonebookContent oWorking = *poContent;
    // `fn` returns an error code, and only PB_ERROR_NONE leads to a write. A refusal such as
    // PB_ERROR_NAME_USED just drops the copy, leaving the file and its stamp as they were.
    iError = fn(oWorking);
    if (iError == PB_ERROR_NONE && !StoreContent(hFile, oWorking))
        iError = PB_ERROR_WRITE_FAILED;
    if (iError == PB_ERROR_NONE)
        poHeader->entryCount = static_cast<std::uint16_t>(oWorking.entries.size());
    *piError = iError;
}

// Makes one step of a walk over the entries. Start with *puPosition at kNoEntryId and pass the
// same variable again until *piDone is 1. An error such as a bad header is not told apart from the
// end: both return 0 with *piDone set to 1.
template <typename Form>
int FindFirstOrNext(typename Form::Header* poHeader, typename Form::Entry* poRecord,
                    typename Form::Filter* const* ppFilters, std::uint16_t* puPosition, int* piDone)
{
    if (poRecord == nullptr || puPosition == nullptr || piDone == nullptr)
        return 0;
    int iFound = 0;
    int iError = PB_ERROR_NONE;
    WithContent<Form>(poHeader, &iError, false,
                      [&](PhonebookContent& oContent)
                      {
                          // The position is the index of the entry last returned, not its id, so a
                          // value of 3 continues at index 4. Removing an entry at or before it
                          // moves the later ones down by one, so a walk should start again after a
                          // removal.
                          std::size_t i = *puPosition == kNoEntryId ? 0 : *puPosition + 1u;
                          for (; i < oContent.entries.size(); ++i)
                              if (PassesFilter<Form>(oContent.entries[i], ppFilters))
                              {
                                  EntryToRecord<Form>(oContent.entries[i], *poRecord);
                                  *puPosition = static_cast<std::uint16_t>(i);
                                  iFound = 1;
                                  break;
                              }
                          return PB_ERROR_NONE;
                      });
    *piDone = iFound == 0 ? 1 : 0;
    return iFound;
}

template <typename Form>
void AddEntry(typename Form::Header* poHeader, typename Form::Entry* poRecord, int* piError)
{
    if (poRecord == nullptr)
    {
        if (piError != nullptr)
            *piError = PB_ERROR_BAD_ARGUMENT;
        return;
    }
    WithContent<Form>(poHeader, piError, true,
                      [&](PhonebookContent& oContent)
                      {
                          // The limit depends on the file's version, not on the form of the call:
                          // an ANSI caller may fill a version 2.2 file up to 2500 entries.
                          if (static_cast<int>(oContent.entries.size()) >= oContent.EntryLimit())
                              return static_cast<int>(PB_ERROR_PHONEBOOK_FULL);
                          PhonebookEntry oEntry;
                          RecordToEntry<Form>(*poRecord, oEntry, oContent.extraFieldCount);
                          if (oEntry.name.empty())
                              return static_cast<int>(PB_ERROR_BAD_ARGUMENT);
                          for (const PhonebookEntry& oOther : oContent.entries)
                              if (IsSameName(oEntry, oOther))
                                  return static_cast<int>(PB_ERROR_NAME_USED);
                          // The next free id at or after the stored one, wrapping within 1..0xFFFE.
                          std::uint16_t uId = oContent.nextId;
                          for (int iTry = 0; iTry < 0xFFFE; ++iTry)
                          {
                              if (uId == 0 || uId == kNoEntryId)
                                  uId = 1;
                              if (FindById(oContent, uId) == nullptr)
                                  break;
                              ++uId;
                          }
                          oEntry.id = uId;
                          oContent.nextId = static_cast<std::uint16_t>(uId + 1);
                          oContent.entries.push_back(oEntry);
                          // Set before WithContent writes the file, so the id in the record counts
                          // only when *piError ends as PB_ERROR_NONE. A new group starts without
                          // members; AddToGroup fills it.
                          poRecord->id = uId;
                          poRecord->memberCount = 0;
                          return static_cast<int>(PB_ERROR_NONE);
                      });
}

template <typename Form>
void GetEntry(typename Form::Header* poHeader, typename Form::Entry* poRecord,
              const typename Form::Char* pszName, const typename Form::Char* pszFaxNumber,
              std::uint16_t uId, int* piError)
{
    if (poRecord == nullptr)
    {
        if (piError != nullptr)
            *piError = PB_ERROR_BAD_ARGUMENT;
        return;
    }
    WithContent<Form>(
        poHeader, piError, false,
        [&](PhonebookContent& oContent)
        {
            const PhonebookEntry* poFound = nullptr;
            // A real id decides alone, and name and fax number are then ignored. With kNoEntryId
            // both texts have to match, and a null one counts as empty: a group, which has no fax
            // number, is found by its name and a null number.
            if (uId != kNoEntryId)
                poFound = FindById(oContent, uId);
            else
            {
                const std::u16string sName = Form::ToWide(pszName, 4096);
                const std::u16string sFax = Form::ToWide(pszFaxNumber, 4096);
                for (const PhonebookEntry& oEntry : oContent.entries)
                    if (EqualNoCase(oEntry.name, sName) && EqualNoCase(oEntry.faxNumber, sFax))
                    {
                        poFound = &oEntry;
                        break;
                    }
            }
            if (poFound == nullptr)
                return static_cast<int>(PB_ERROR_NOT_FOUND);
            EntryToRecord<Form>(*poFound, *poRecord);
            return static_cast<int>(PB_ERROR_NONE);
        });
}

template <typename Form>
void AddToGroup(typename Form::Header* poHeader, std::uint16_t uGroup, std::uint16_t uEntry,
                int* piError)
{
    WithContent<Form>(
        poHeader, piError, true,
        [&](PhonebookContent& oContent)
        {
            PhonebookEntry* poGroup = FindById(oContent, uGroup);
            const PhonebookEntry* poMember = FindById(oContent, uEntry);
            // Both ids must exist before the types are compared. Since only an individual may be a
            // member, groups cannot contain groups, nor a group itself.
            if (poGroup == nullptr || poMember == nullptr)
                return static_cast<int>(PB_ERROR_NOT_FOUND);
            if (poGroup->type != kEntryTypeGroup || poMember->type != kEntryTypeIndividual)
                return static_cast<int>(PB_ERROR_NOT_A_GROUP);
            // Adding a member twice succeeds without a second id in the list. PB_ERROR_NONE still
            // makes WithContent write the file, with a new stamp.
            for (std::uint16_t uMember : poGroup->memberIds)
                if (uMember == uEntry)
                    return static_cast<int>(PB_ERROR_NONE);
            if (static_cast<int>(poGroup->memberIds.size()) >= oContent.EntryLimit())
                return static_cast<int>(PB_ERROR_PHONEBOOK_FULL);
            poGroup->memberIds.push_back(uEntry);
            return static_cast<int>(PB_ERROR_NONE);
        });
}

template <typename Form>
void ModifyEntry(typename Form::Header* poHeader, std::uint16_t uId, typename Form::Entry* poRecord,
                 int* piError)
{
    if (poRecord == nullptr)
    {
        if (piError != nullptr)
            *piError = PB_ERROR_BAD_ARGUMENT;
        return;
    }
    WithContent<Form>(
        poHeader, piError, true,
        [&](PhonebookContent& oContent)
        {
            PhonebookEntry* poStored = FindById(oContent, uId);
            if (poStored == nullptr)
                return static_cast<int>(PB_ERROR_NOT_FOUND);
            // Starts from the stored entry so that its id and its members survive, which
            // RecordToEntry does not touch. Working on a copy also leaves poStored unchanged for
            // the checks below.
            PhonebookEntry oChanged = *poStored;
            const std::uint8_t uType = oChanged.type;
            RecordToEntry<Form>(*poRecord, oChanged, oContent.extraFieldCount);
            for (std::size_t i = kMinExtraFields; i < poStored->extraFields.size(); ++i)
                oChanged.extraFields[i] = poStored->extraFields[i];
            // An entry keeps its kind; only an individual has a fax number.
            oChanged.type = uType;
            // Read again from the record because RecordToEntry went by the record's own type: for
            // an individual whose record says group it has just blanked the number.
            oChanged.faxNumber = uType == kEntryTypeGroup
                                     ? std::u16string()
                                     : Form::ToWide(poRecord->faxNumber, kFaxNumberUnits - 1);
            if (oChanged.name.empty())
                return static_cast<int>(PB_ERROR_BAD_ARGUMENT);
            // The entry itself is left out by id, or saving it under its present name would be
            // refused as a duplicate.
            for (const PhonebookEntry& oOther : oContent.entries)
                if (oOther.id != uId && IsSameName(oChanged, oOther))
                    return static_cast<int>(PB_ERROR_NAME_USED);
            *poStored = std::move(oChanged);
            return static_cast<int>(PB_ERROR_NONE);
        });
}

template <typename Form>
void RemoveEntry(typename Form::Header* poHeader, std::uint16_t uId, int* piError)
{
    WithContent<Form>(poHeader, piError, true,
                      [&](PhonebookContent& oContent)
                      {
                          auto& voEntries = oContent.entries;
                          for (auto it = voEntries.begin(); it != voEntries.end(); ++it)
                              if (it->id == uId)
                              {
                                  // Erasing invalidates the iterators into the vector, the loop's
                                  // own included, so the function must return from here without
                                  // another step. The loop over the rest keeps any group from
                                  // naming an id that could later go to a different entry.
                                  voEntries.erase(it);
                                  // A deleted entry leaves every group it was in.
                                  for (PhonebookEntry& oGroup : voEntries)
                                      std::erase(oGroup.memberIds, uId);
                                  return static_cast<int>(PB_ERROR_NONE);
                              }
                          return static_cast<int>(PB_ERROR_NOT_FOUND);
                      });
}

template <typename Form>
void RemoveFromGroup(typename Form::Header* poHeader, std::uint16_t uGroup, std::uint16_t uEntry,
                     int* piError)
{
    WithContent<Form>(poHeader, piError, true,
                      [&](PhonebookContent& oContent)
                      {
                          PhonebookEntry* poGroup = FindById(oContent, uGroup);
                          if (poGroup == nullptr)
                              return static_cast<int>(PB_ERROR_NOT_FOUND);
                          if (poGroup->type != kEntryTypeGroup)
                              return static_cast<int>(PB_ERROR_NOT_A_GROUP);
                          // std::erase returns how many ids it removed. An entry that was not in
                          // the group gives PB_ERROR_NOT_FOUND, and nothing is written.
                          return std::erase(poGroup->memberIds, uEntry) != 0
                                     ? static_cast<int>(PB_ERROR_NONE)
                                     : static_cast<int>(PB_ERROR_NOT_FOUND);
                      });
}

// Needs no open phonebook, as the header is not looked at, and reports success even for a null
// record. The record's id, type and extra-field texts are left as they are.
template <typename Form>
void FreePBE(typename Form::Header*, typename Form::Entry* poRecord, int* piError)
{
    // The caller owns the record's buffers; only its contents are cleared.
    if (poRecord != nullptr)
    {
        std::memset(poRecord->name, 0, sizeof poRecord->name);
        std::memset(poRecord->faxNumber, 0, sizeof poRecord->faxNumber);
        poRecord->memberCount = 0;
    }
    if (piError != nullptr)
        *piError = PB_ERROR_NONE;
}

// A null path becomes an empty one, which CreatePhonebook and OpenPhonebook answer with
// PB_ERROR_BAD_ARGUMENT. A path that is not null must be terminated, since no length limit applies
// here.
std::u16string WidePath(const char16_t* psz)
{
    return psz == nullptr ? std::u16string() : std::u16string(psz);
}

std::u16string AnsiPath(const char* psz)
{
    return psz == nullptr ? std::u16string() : AnsiToWide(psz);
}

}  // namespace
}  // namespace phonebook

using namespace phonebook;

// ---- UTF-16 form ------------------------------------------------------------

extern "C" void WPbCreatePhonebook(WPBHEADER* poHeader, const char16_t* pszPath, int* piError)
{
    CreatePhonebook<WideForm>(poHeader, WidePath(pszPath), piError);
}
extern "C" void WPbOpenPhonebook(WPBHEADER* poHeader, const char16_t* pszPath, int iReadOnly,
                                 int* piError)
{
    OpenPhonebook<WideForm>(poHeader, WidePath(pszPath), iReadOnly, piError);
}
extern "C" void WPbFreePBE(WPBHEADER* poHeader, WPBE* poRecord, int* piError)
{
    FreePBE<WideForm>(poHeader, poRecord, piError);
}
// The walk without a filter: the null list lets PassesFilter accept every entry.
extern "C" int WPbFindFirstOrNext(WPBHEADER* poHeader, WPBE* poRecord, std::uint16_t* puPosition,
                                  int* piDone)
{
    return FindFirstOrNext<WideForm>(poHeader, poRecord, nullptr, puPosition, piDone);
}
// `ppFilters` is a list of pointers that ends with a null one, and a name must match all its
// pieces. At most 256 are looked at.
extern "C" int WPbFindFirstOrNext2(WPBHEADER* poHeader, WPBE* poRecord, WFILTER* const* ppFilters,
                                   std::uint16_t* puPosition, int* piDone)
{
    return FindFirstOrNext<WideForm>(poHeader, poRecord, ppFilters, puPosition, piDone);
}
extern "C" void WPbAddEntry(WPBHEADER* poHeader, WPBE* poRecord, int* piError)
{
    AddEntry<WideForm>(poHeader, poRecord, piError);
}
extern "C" void WPbGetEntry(WPBHEADER* poHeader, WPBE* poRecord, const char16_t* pszName,
                            const char16_t* pszFaxNumber, std::uint16_t uId, int* piError)
{
    GetEntry<WideForm>(poHeader, poRecord, pszName, pszFaxNumber, uId, piError);
}
extern "C" void WPbAddToGroup(WPBHEADER* poHeader, std::uint16_t uGroup, std::uint16_t uEntry,
                              int* piError)
{
    AddToGroup<WideForm>(poHeader, uGroup, uEntry, piError);
}
// The id argument picks the entry; the id inside the record is ignored.
extern "C" void WPbModifyEntry(WPBHEADER* poHeader, std::uint16_t uId, WPBE* poRecord, int* piError)
{
    ModifyEntry<WideForm>(poHeader, uId, poRecord, piError);
}
extern "C" void WPbRemoveEntry(WPBHEADER* poHeader, std::uint16_t uId, int* piError)
{
    RemoveEntry<WideForm>(poHeader, uId, piError);
}
extern "C" void WPbRemoveFromGroup(WPBHEADER* poHeader, std::uint16_t uGroup, std::uint16_t uEntry,
                                   int* piError)
{
    RemoveFromGroup<WideForm>(poHeader, uGroup, uEntry, piError);
}

// ---- ANSI form --------------------------------------------------------------

extern "C" void PbCreatePhonebook(PBHEADER* poHeader, const char* pszPath, int* piError)
{
    CreatePhonebook<AnsiForm>(poHeader, AnsiPath(pszPath), piError);
}
// Opens either kind of file. Texts of a UTF-16 file reach the caller converted to Windows-1252,
// with "?" for what it cannot hold.
extern "C" void PbOpenPhonebook(PBHEADER* poHeader, const char* pszPath, int iReadOnly,
                                int* piError)
{
    OpenPhonebook<AnsiForm>(poHeader, AnsiPath(pszPath), iReadOnly, piError);
}
extern "C" void PbFreePBE(PBHEADER* poHeader, PBE* poRecord, int* piError)
{
    FreePBE<AnsiForm>(poHeader, poRecord, piError);
}
extern "C" int PbFindFirstOrNext(PBHEADER* poHeader, PBE* poRecord, std::uint16_t* puPosition,
                                 int* piDone)
{
    return FindFirstOrNext<AnsiForm>(poHeader, poRecord, nullptr, puPosition, piDone);
}
extern "C" int PbFindFirstOrNext2(PBHEADER* poHeader, PBE* poRecord, FILTER* const* ppFilters,
                                  std::uint16_t* puPosition, int* piDone)
{
    return FindFirstOrNext<AnsiForm>(poHeader, poRecord, ppFilters, puPosition, piDone);
}
// The file keeps its own kind: an entry added here to a UTF-16 file is widened by RecordToEntry
// and stored as UTF-16.
extern "C" void PbAddEntry(PBHEADER* poHeader, PBE* poRecord, int* piError)
{
    AddEntry<AnsiForm>(poHeader, poRecord, piError);
}
// Name and number are widened before the search, so the comparison is made on UTF-16 text for both
// forms.
extern "C" void PbGetEntry(PBHEADER* poHeader, PBE* poRecord, const char* pszName,
                           const char* pszFaxNumber, std::uint16_t uId, int* piError)
{
    GetEntry<AnsiForm>(poHeader, poRecord, pszName, pszFaxNumber, uId, piError);
}
extern "C" void PbAddToGroup(PBHEADER* poHeader, std::uint16_t uGroup, std::uint16_t uEntry,
                             int* piError)
{
    AddToGroup<AnsiForm>(poHeader, uGroup, uEntry, piError);
}
extern "C" void PbModifyEntry(PBHEADER* poHeader, std::uint16_t uId, PBE* poRecord, int* piError)
{
    ModifyEntry<AnsiForm>(poHeader, uId, poRecord, piError);
}
extern "C" void PbRemoveEntry(PBHEADER* poHeader, std::uint16_t uId, int* piError)
{
    RemoveEntry<AnsiForm>(poHeader, uId, piError);
}
// Takes the entry out of one group only; PbRemoveEntry deletes it from the phonebook and from all
// groups.
extern "C" void PbRemoveFromGroup(PBHEADER* poHeader, std::uint16_t uGroup, std::uint16_t uEntry,
                                  int* piError)
{
    RemoveFromGroup<AnsiForm>(poHeader, uGroup, uEntry, piError);
}
