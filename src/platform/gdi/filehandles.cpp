// The table of file handles: each handle is a heap entry that holds the open
// file and the name it was opened by; the table knows which entries live.
#include "platform/gdi/filehandles.h"

#include "platform/core/lasterror.h"
#include "platform/files/file.h"

#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>

namespace platform
{
namespace
{

// Keeps open files in one process-wide table and hands out the address of each heap entry as its
// handle. Creating opens the file first and then adds the entry; closing takes the entry out and
// then closes the file. The operations in between go through WithEntry, which finds the entry and
// runs the file call under the table's single mutex. An entry therefore cannot be closed in the
// middle of an operation, but a slow read or write on one handle holds up the others.
struct FileEntry
{
    File oFile;
    std::u16string sPath;
    DWORD dwAccess = 0;
};

struct HandleTable
{
    std::mutex oLock;
    // The table owns the entries. Since the map stores pointers, an entry keeps its address, and
    // so its handle value, when the map grows.
    std::unordered_map<HANDLE, std::unique_ptr<FileEntry>> mEntries;
};

HandleTable& Table()
{
    // Never deleted, so handles still work in code that runs during static destruction.
    static HandleTable* s_poTable = new HandleTable;  // lives to the process end
    return *s_poTable;
}

// Runs `fn` on the entry of `hFile` under the table lock; false when unknown.
template <typename Fn>
bool WithEntry(HANDLE hFile, Fn fn)
{
    HandleTable& oTable = Table();
    // The lock is held while `fn` runs and the mutex is not recursive, so `fn` must not call any
    // handle function of this file.
    std::lock_guard<std::mutex> oGuard(oTable.oLock);
    const auto it = oTable.mEntries.find(hFile);
    if (it == oTable.mEntries.end())
        return false;
    return fn(*it->second);
}

}  // namespace

HANDLE CreateFileHandle(std::u16string_view sWindowsPath, DWORD dwAccess, DWORD dwDisposition)
{
    auto poEntry = std::make_unique<FileEntry>();
    // Opening happens outside the lock. On failure the entry was never in the table and is freed
    // on return.
    const LSTATUS lStatus = File::Open(sWindowsPath, dwAccess, dwDisposition, poEntry->oFile);
    if (lStatus != ERROR_SUCCESS)
    {
        SetLastError(static_cast<DWORD>(lStatus));
        return INVALID_HANDLE_VALUE;
    }
    poEntry->sPath = sWindowsPath;
    poEntry->dwAccess = dwAccess;
    // The address has to be taken before the move below empties poEntry.
    HANDLE hFile = poEntry.get();
    HandleTable& oTable = Table();
    std::lock_guard<std::mutex> oGuard(oTable.oLock);
    oTable.mEntries.emplace(hFile, std::move(poEntry));
    return hFile;
}

bool WriteFileHandle(HANDLE hFile, const void* pv, DWORD cb, DWORD* pcbWritten)
{
    // Cleared up front so that an unknown handle, for which the lambda never runs, reports 0
    // bytes.
    if (pcbWritten != nullptr)
        *pcbWritten = 0;
    return WithEntry(hFile,
                     [&](FileEntry& oEntry)
                     {
                         DWORD cbWritten = 0;
                         const bool bOk = oEntry.oFile.Write(pv, cb, cbWritten) == ERROR_SUCCESS;
                         // The count is passed on even when the write fails, so the caller sees
                         // what File::Write reported.
                         if (pcbWritten != nullptr)
                             *pcbWritten = cbWritten;
                         return bOk;
                     });
}

bool ReadFileHandle(HANDLE hFile, void* pv, DWORD cb, DWORD* pcbRead)
{
    if (pcbRead != nullptr)
        *pcbRead = 0;
    return WithEntry(hFile,
                     [&](FileEntry& oEntry)
                     {
                         DWORD cbRead = 0;
                         const bool bOk = oEntry.oFile.Read(pv, cb, cbRead) == ERROR_SUCCESS;
                         if (pcbRead != nullptr)
                             *pcbRead = cbRead;
                         return bOk;
                     });
}

bool SeekFileHandle(HANDLE hFile, std::int64_t lOffset, int iOrigin, std::uint64_t* puPosition)
{
    return WithEntry(hFile, [&](FileEntry& oEntry)
                     { return oEntry.oFile.Seek(lOffset, iOrigin, puPosition) == ERROR_SUCCESS; });
}

bool GetFileHandleSize(HANDLE hFile, std::uint64_t& cbSize)
{
    return WithEntry(
        hFile, [&](FileEntry& oEntry) { return oEntry.oFile.GetSize(cbSize) == ERROR_SUCCESS; });
}

bool GetFileHandleIdentity(HANDLE hFile, std::uint64_t& uDevice, std::uint64_t& uFile)
{
    return WithEntry(hFile, [&](FileEntry& oEntry)
                     { return oEntry.oFile.GetIdentity(uDevice, uFile) == ERROR_SUCCESS; });
}

bool EmptyFileHandle(HANDLE hFile)
{
    return WithEntry(hFile,
                     [&](FileEntry& oEntry)
                     {
                         // The file is emptied by opening its path again with CREATE_ALWAYS. The
                         // new file replaces the old one only after that succeeds; if it fails,
                         // the entry keeps its open file. GENERIC_WRITE is added even for a handle
                         // opened without it.
                         File oEmptied;
                         if (File::Open(oEntry.sPath, oEntry.dwAccess | GENERIC_WRITE,
                                        CREATE_ALWAYS, oEmptied) != ERROR_SUCCESS)
                             return false;
                         oEntry.oFile = std::move(oEmptied);
                         return true;
                     });
}

bool CloseFileHandle(HANDLE hFile)
{
    // Declared outside the locked block so that the entry outlives its removal and the file is
    // closed without holding up other handles. The handle is gone even if Close fails, in which
    // case the result is false too.
    std::unique_ptr<FileEntry> poEntry;
    {
        HandleTable& oTable = Table();
        std::lock_guard<std::mutex> oGuard(oTable.oLock);
        const auto it = oTable.mEntries.find(hFile);
        if (it == oTable.mEntries.end())
            return false;
        poEntry = std::move(it->second);
        oTable.mEntries.erase(it);
    }
    return poEntry->oFile.Close() == ERROR_SUCCESS;
}

bool IsFileHandle(HANDLE hFile)
{
    return WithEntry(hFile, [](FileEntry&) { return true; });
}

}  // namespace platform
