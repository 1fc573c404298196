// Cabinet files on disk through libmspack. Entries are written to a temporary
// file beside the target and renamed over it once complete, so a failed
// extraction leaves no partial file and an existing target intact.
#include "platform/cabinet/cabinetfilereader.h"

#include "platform/files/file.h"
#include "platform/files/fileoperations.h"
#include "platform/paths/windowspath.h"

#include <mspack.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <new>
#include <string>
#include <system_error>

namespace platform
{

namespace
{

// libmspack's file access over stdio, as its own default does, but silent:
// the library's warnings about odd cabinets go nowhere, since the walk's
// result already tells what failed.
struct StdioFile
{
    std::FILE* pFile;
};

// The library's open hook. It answers null on failure, which the library turns into an open error.
mspack_file* SystemOpen(mspack_system*, const char* pszName, int iMode)
{
    // Indexed by the library's mode constants, which run from read (0) through write and update to
    // append (3), so the order must match them. The range check below has to come before the
    // lookup.
    static const char* const s_apszModes[] = {"rb", "wb", "r+b", "ab"};
    if (iMode < MSPACK_SYS_OPEN_READ || iMode > MSPACK_SYS_OPEN_APPEND)
        return nullptr;
    std::FILE* pFile = std::fopen(pszName, s_apszModes[iMode]);
    if (pFile == nullptr)
        return nullptr;
    // The non-throwing form keeps an exception from travelling through the library's C code. If it
    // fails, the stream just opened is closed again and null is returned.
    auto* poFile = new (std::nothrow) StdioFile{pFile};
    if (poFile == nullptr)
        std::fclose(pFile);
    return reinterpret_cast<mspack_file*>(poFile);
}

void SystemClose(mspack_file* pFile)
{
    auto* poFile = reinterpret_cast<StdioFile*>(pFile);
    if (poFile == nullptr)
        return;
    std::fclose(poFile->pFile);
    delete poFile;
}

// Gives the number of bytes read, which may be less than asked: with 40 bytes left, a request for
// 100 gives 40 and the next one 0. An error is reported only when nothing was read, so bytes
// obtained before a failure still reach the library.
int SystemRead(mspack_file* pFile, void* pvBuffer, int cb)
{
    auto* poFile = reinterpret_cast<StdioFile*>(pFile);
    if (poFile == nullptr || cb < 0)
        return -1;
    const std::size_t cbRead = std::fread(pvBuffer, 1, static_cast<std::size_t>(cb), poFile->pFile);
    return cbRead == 0 && std::ferror(poFile->pFile) != 0 ? -1 : static_cast<int>(cbRead);
}

int SystemWrite(mspack_file* pFile, void* pvBuffer, int cb)
{
    auto* poFile = reinterpret_cast<StdioFile*>(pFile);
    if (poFile == nullptr || cb < 0)
        return -1;
    const std::size_t cbWritten =
        std::fwrite(pvBuffer, 1, static_cast<std::size_t>(cb), poFile->pFile);
    // Unlike a read, a short write is a failure, for example on a full disk.
    return cbWritten != static_cast<std::size_t>(cb) ? -1 : cb;
}

int SystemSeek(mspack_file* pFile, off_t lOffset, int iMode)
{
    auto* poFile = reinterpret_cast<StdioFile*>(pFile);
    // Ordered like the library's seek constants: start, current position, end.
    static const int s_aiWhence[] = {SEEK_SET, SEEK_CUR, SEEK_END};
    if (poFile == nullptr || iMode < MSPACK_SYS_SEEK_START || iMode > MSPACK_SYS_SEEK_END)
        return -1;
    return fseeko(poFile->pFile, lOffset, s_aiWhence[iMode]) == 0 ? 0 : -1;
}

off_t SystemTell(mspack_file* pFile)
{
    auto* poFile = reinterpret_cast<StdioFile*>(pFile);
    return poFile == nullptr ? -1 : ftello(poFile->pFile);
}

void SystemMessage(mspack_file*, const char*, ...) {}

void* SystemAlloc(mspack_system*, size_t cb)
{
    return std::malloc(cb);
}

void SystemFree(void* pv)
{
    std::free(pv);
}

// The library passes the source first, the reverse of memcpy's order.
void SystemCopy(void* pvSource, void* pvDestination, size_t cb)
{
    std::memcpy(pvDestination, pvSource, cb);
}

// The table is static because a decompressor keeps using it for its whole life. The hooks hold no
// state in it, so all decompressors can share it. The closing null is a member that the library
// requires to be null.
mspack_system* SilentSystem()
{
    static mspack_system s_oSystem = {&SystemOpen, &SystemClose, &SystemRead,    &SystemWrite,
                                      &SystemSeek, &SystemTell,  &SystemMessage, &SystemAlloc,
                                      &SystemFree, &SystemCopy,  nullptr};
    return &s_oSystem;
}

struct DecompressorDeleter
{
    void operator()(mscab_decompressor* p) const { mspack_destroy_cab_decompressor(p); }
};
using DecompressorPtr = std::unique_ptr<mscab_decompressor, DecompressorDeleter>;

// An open error can concern the cabinet or the output file, and the library's code does not tell
// which, so the caller passes the status that fits its own call.
LSTATUS StatusOfLibraryError(int iError, LSTATUS lOnOpen)
{
    switch (iError)
    {
        case MSPACK_ERR_OK:
            return ERROR_SUCCESS;
        case MSPACK_ERR_OPEN:
            return lOnOpen;
        case MSPACK_ERR_READ:
        case MSPACK_ERR_SEEK:
            return ERROR_READ_FAULT;
        case MSPACK_ERR_WRITE:
            return ERROR_WRITE_FAULT;
        case MSPACK_ERR_NOMEMORY:
            return ERROR_NOT_ENOUGH_MEMORY;
        default:  // signature, data format, checksum, decompression
            return ERROR_INVALID_DATA;
    }
}

// Packs the date as years since 1980 in the top 7 bits, the month in 4 and the day in 5. For 15
// March 2024 that is (44 << 9) | (3 << 5) | 15 = 0x586F. Years before 1980 are stored as 1980.
std::uint16_t DosDate(const mscabd_file& oFile)
{
    const int iYear = oFile.date_y < 1980 ? 0 : oFile.date_y - 1980;
    return static_cast<std::uint16_t>(((iYear & 0x7F) << 9) | ((oFile.date_m & 0x0F) << 5) |
                                      (oFile.date_d & 0x1F));
}

// Packs hours in 5 bits, minutes in 6 and seconds in 5, in steps of two seconds. 13:45:31 gives
// (13 << 11) | (45 << 5) | 15 = 0x6DAF, which reads back as 13:45:30.
std::uint16_t DosTime(const mscabd_file& oFile)
{
    return static_cast<std::uint16_t>(((oFile.time_h & 0x1F) << 11) | ((oFile.time_m & 0x3F) << 5) |
                                      ((oFile.time_s / 2) & 0x1F));
}

// Extracts `oFile` into a new temporary file in the target's folder and
// renames it over the target.
LSTATUS ExtractOne(mscab_decompressor& oDecompressor, mscabd_file& oFile,
                   std::u16string_view sTarget)
{
    File oTemporary;
    std::u16string sTemporary;
    LSTATUS lStatus = File::CreateTemporaryBeside(sTarget, oTemporary, sTemporary);
    if (lStatus != ERROR_SUCCESS)
        return lStatus;
    // Creating the file served to reserve its name. The library opens it again by path through
    // SystemOpen, so this handle is closed first.
    oTemporary.Close();
    std::filesystem::path oTemporaryPath;
    lStatus = MapWindowsPath(sTemporary, oTemporaryPath);
    if (lStatus == ERROR_SUCCESS)
    {
        const int iError = oDecompressor.extract(&oDecompressor, &oFile, oTemporaryPath.c_str());
        lStatus = StatusOfLibraryError(iError, ERROR_WRITE_FAULT);
    }
    if (lStatus == ERROR_SUCCESS)
        lStatus = MoveFileReplacing(sTemporary, sTarget);
    // Covers a failed path mapping, extraction and rename alike. The result of the deletion is not
    // looked at, so the caller gets the status of the step that failed first.
    if (lStatus != ERROR_SUCCESS)
        DeleteFile(sTemporary);
    return lStatus;
}

LSTATUS Iterate(std::u16string_view sCabinetPath, ICabinetFileVisitor& oVisitor)
{
    std::filesystem::path oCabinet;
    LSTATUS lStatus = MapWindowsPath(sCabinetPath, oCabinet);
    if (lStatus != ERROR_SUCCESS)
        return lStatus;
    // With an error code the check does not throw. A path that cannot be examined counts as not
    // found, just as a folder does.
    std::error_code oError;
    if (!std::filesystem::is_regular_file(oCabinet, oError))
        return ERROR_FILE_NOT_FOUND;

    DecompressorPtr pDecompressor(mspack_create_cab_decompressor(SilentSystem()));
    if (!pDecompressor)
        return ERROR_NOT_ENOUGH_MEMORY;
    mscabd_cabinet* pCabinet = pDecompressor->open(pDecompressor.get(), oCabinet.c_str());
    if (pCabinet == nullptr)
        return StatusOfLibraryError(pDecompressor->last_error(pDecompressor.get()),
                                    ERROR_ACCESS_DENIED);
    // Closes the cabinet on each return below. It is declared after the decompressor and so
    // destroyed before it, which matters because closing needs the decompressor alive.
    struct CabinetCloser
    {
        mscab_decompressor* pDecompressor;
        mscabd_cabinet* pCabinet;
        ~CabinetCloser() { pDecompressor->close(pDecompressor, pCabinet); }
    } oCloser{pDecompressor.get(), pCabinet};

    // Every name is checked before anything is written, so a hostile cabinet
    // leaves nothing behind.
    for (const mscabd_file* pFile = pCabinet->files; pFile != nullptr; pFile = pFile->next)
    {
        if (pFile->filename == nullptr || !IsSafeCabinetEntryName(pFile->filename))
            return ERROR_INVALID_NAME;
    }

    for (mscabd_file* pFile = pCabinet->files; pFile != nullptr; pFile = pFile->next)
    {
        CabinetFileEntry oEntry;
        oEntry.sName = pFile->filename;
        oEntry.fUtf8Name = (pFile->attribs & MSCAB_ATTRIB_UTF_NAME) != 0;
        oEntry.cbFile = pFile->length;
        oEntry.wDate = DosDate(*pFile);
        oEntry.wTime = DosTime(*pFile);
        oEntry.wAttributes = static_cast<std::uint16_t>(pFile->attribs);

        std::u16string sTarget;
        // Starts as success, so a visitor that stops without setting a status ends the walk as a
        // success.
        LSTATUS lStop = ERROR_SUCCESS;
        const CabinetFileActionEnum eAction = oVisitor.OnFile(oEntry, sTarget, lStop);
        if (eAction == kCabinetFileStop)
            return lStop;
        // Any answer other than stop or extract passes over the entry.
        if (eAction != kCabinetFileExtract)
            continue;
        // Checked before a temporary file is created, so an overlong target leaves nothing to
        // remove.
        if (sTarget.size() > kMaxCabinetTargetPath)
            return ERROR_FILENAME_EXCED_RANGE;
        lStatus = ExtractOne(*pDecompressor, *pFile, sTarget);
        if (lStatus != ERROR_SUCCESS)
            return lStatus;
        // Reached only once the finished file has been renamed to its target. Files extracted
        // earlier stay in place if a later one fails.
        oVisitor.OnFileExtracted(oEntry, sTarget);
    }
    return ERROR_SUCCESS;
}

}  // namespace

bool IsSafeCabinetEntryName(std::string_view sName)
{
    // Refuses names that start at a root. A colon is refused anywhere, which covers drive letters
    // such as "C:x" as well as NTFS stream names.
    if (sName.empty() || sName.front() == '\\' || sName.front() == '/' ||
        sName.find(':') != std::string_view::npos)
        return false;
    std::size_t uStart = 0;
    // The bound includes the name's length, so a trailing separator yields one last empty
    // component and is refused: "dir\" gives "dir" and then "". Without one, the start ends up
    // past the length and the loop stops. "a\..\b" fails at its second component.
    while (uStart <= sName.size())
    {
        std::size_t uEnd = sName.find_first_of("\\/", uStart);
        if (uEnd == std::string_view::npos)
            uEnd = sName.size();
        const std::string_view sComponent = sName.substr(uStart, uEnd - uStart);
        // Windows drops trailing dots and spaces, so ".. " and "..." name the
        // parent folder or nothing; only a lone "." is left alone.
        if (sComponent.empty() ||
            (sComponent != "." && sComponent.find_first_not_of(". ") == std::string_view::npos))
            return false;
        uStart = uEnd + 1;
    }
    return true;
}

// Turns running out of memory into a status. Other exceptions, such as those thrown by the
// visitor, pass through, and the cabinet and the decompressor are released as the stack unwinds.
LSTATUS IterateCabinetFile(std::u16string_view sCabinetPath, ICabinetFileVisitor& oVisitor)
{
    try
    {
        return Iterate(sCabinetPath, oVisitor);
    }
    catch (const std::bad_alloc&)
    {
        return ERROR_NOT_ENOUGH_MEMORY;
    }
}

}  // namespace platform
