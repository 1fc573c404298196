// The file callbacks of the cabinet contexts over the registry.
#include "utilities/compression/cababstractfile.h"
#include "utilities/compression/cabcallbackfiles_internal.h"
#include "utilities/compression/cabfile.h"
#include "utilities/compression/cabfileobjectmanager.h"
#include "utilities/utilitiesdll/codepageconversion.h"

#include <cerrno>
#include <memory>

namespace cabcallbackfiles_internal
{

namespace
{

// The callbacks receive ANSI names while the registry is searched by CVString, so names are
// converted before any lookup.
CVString NameOf(std::string_view sAnsiName)
{
    return CVString(CodePageConversion::AnsiToUtf16(sAnsiName));
}

}  // namespace

platform::CabinetFileHandle OpenByName(std::string_view sName, int iFlags, int iMode, int& iErrno)
{
    CabFileObjectManager& oManager = CabFileObjectManager::GetInstance();
    const CVString sFullName = NameOf(sName);
    CabAbstractFile* poFile = oManager.FindByName(sFullName);
    if (poFile == nullptr)
    {
        // A name that no pseudo-file has is a file on disk; the registry keeps
        // it so that its handle can be found again.
        auto poDiskFile = std::make_unique<CabFile>(sFullName);
        // The raw pointer is taken before the move, which empties poDiskFile. It stays valid
        // because the move hands over ownership without relocating the file object.
        poFile = poDiskFile.get();
        oManager.AddOwnedEntry(std::move(poDiskFile));
    }
    return poFile->OpenCabFile(iFlags, iMode, iErrno);
}

// The handle alone is enough to find the file, as buffers and disk files are reached through the
// same registry and virtual calls. A handle that no file lists is answered with EBADF and -1 here,
// before a file's own lookup could throw for it.
std::int32_t ReadByHandle(platform::CabinetFileHandle hFile, void* pv, std::uint32_t cb,
                          int& iErrno)
{
    CabAbstractFile* poFile = CabFileObjectManager::GetInstance().FindByHandle(hFile);
    if (poFile == nullptr)
    {
        iErrno = EBADF;
        return -1;
    }
    return poFile->ReadCabFile(hFile, pv, cb, iErrno);
}

std::int32_t WriteByHandle(platform::CabinetFileHandle hFile, const void* pv, std::uint32_t cb,
                           int& iErrno)
{
    CabAbstractFile* poFile = CabFileObjectManager::GetInstance().FindByHandle(hFile);
    if (poFile == nullptr)
    {
        iErrno = EBADF;
        return -1;
    }
    return poFile->WriteCabFile(hFile, pv, cb, iErrno);
}

// An offset of 0 from origin 1 reports the current position without moving it, when the file is a
// buffer.
std::int32_t SeekByHandle(platform::CabinetFileHandle hFile, std::int32_t lOffset, int iOrigin,
                          int& iErrno)
{
    CabAbstractFile* poFile = CabFileObjectManager::GetInstance().FindByHandle(hFile);
    if (poFile == nullptr)
    {
        iErrno = EBADF;
        return -1;
    }
    return poFile->SeekCabFile(hFile, lOffset, iOrigin, iErrno);
}

int CloseByHandle(platform::CabinetFileHandle hFile, int& iErrno)
{
    // -1 is the handle of a failed open. It is turned away before the registry is searched, and
    // iErrno keeps its value, unlike for other unknown handles.
    if (hFile == -1)
        return -1;
    CabAbstractFile* poFile = CabFileObjectManager::GetInstance().FindByHandle(hFile);
    if (poFile == nullptr)
    {
        iErrno = EBADF;
        return -1;
    }
    return poFile->CloseCabFile(hFile, iErrno);
}

}  // namespace cabcallbackfiles_internal
