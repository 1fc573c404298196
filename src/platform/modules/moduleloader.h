// Loading the system's libraries by their Windows module names. A name such as
// "qdengine.dll" is the built file "libqdengine.so" in the folder of the built
// libraries, which plays the printer-driver directory's "3" folder: loaded
// libraries there report Windows-form file names in that folder.
#pragma once

#include "platform/exports.h"
#include "platform/wintypes.h"

#include <filesystem>
#include <string>
#include <string_view>

namespace platform
{

// Module handles are the dynamic loader's handles, as LoadLibrary and the
// GetModuleHandle functions give them; the address that a module is loaded at
// (the Windows meaning of a module handle, what dladdr calls the base) is
// taken for the same module. Any other value is refused.

/// The folder of the built libraries: the folder of libqdplatform.so, or, when
/// the platform is linked into the program itself, the "lib" folder beside the
/// program's folder (the program's own folder when there is none).
QDPLATFORM_API std::filesystem::path GetLibraryFolder();

/// The file that a module name stands for. A name without an extension gets
/// ".dll". For a bare name ("qdengine.dll", any case): "lib<stem>.so" or the
/// name itself in the library folder, else in the driver directory's "3" folder
/// below the machine root. For a Windows-form path: in the driver "3" folder the
/// library folder is looked in first; otherwise, as for a real absolute path,
/// "lib<stem>.so" or the name itself in the path's folder. The first file that
/// exists wins; when none does, the first candidate is returned. Empty for a
/// relative path or one that cannot be mapped.
QDPLATFORM_API std::filesystem::path MapModuleName(std::u16string_view sName);

/// Loads a module (and what it needs) and takes a reference on it. Null on
/// failure, with last error ERROR_MOD_NOT_FOUND; GetLastLoadErrorText says why.
QDPLATFORM_API HMODULE LoadLibrary(std::u16string_view sName);
/// Drops a reference. False (ERROR_INVALID_HANDLE) for a handle that names no
/// loaded module.
QDPLATFORM_API bool FreeLibrary(HMODULE hModule);
/// The address of an exported symbol; null with ERROR_PROC_NOT_FOUND when the
/// module has none, ERROR_INVALID_HANDLE for a handle that names no module.
QDPLATFORM_API void* GetProcAddress(HMODULE hModule, const char* pszSymbol);
/// The loader's message for the calling thread's last failed load or lookup.
QDPLATFORM_API std::string GetLastLoadErrorText();

/// The module of that name if it is loaded, without taking a reference; an
/// empty name is the program. Null with ERROR_MOD_NOT_FOUND otherwise.
QDPLATFORM_API HMODULE GetModuleHandle(std::u16string_view sName);
/// As GetModuleHandle, but takes a reference (free it with FreeLibrary).
QDPLATFORM_API HMODULE GetModuleHandleEx(std::u16string_view sName);
/// The module that holds `pvAddress` (code or data), without a reference;
/// the program for an address outside every library.
QDPLATFORM_API HMODULE GetModuleHandleFromAddress(const void* pvAddress);

/// The file name of a loaded module; null is the program. A built library in
/// the library folder answers "<driver directory>\3\<stem>.dll"; a file below
/// the machine root its Windows form; any other its real path. Empty (with
/// ERROR_INVALID_HANDLE) for a handle that names no module.
QDPLATFORM_API std::u16string GetModuleFileName(HMODULE hModule);

/// The delay loader's order: a module already loaded gets a reference;
/// otherwise `sName` is loaded from the folder of `hCaller` (the program when
/// null), then from the printer-driver directory's "3" folder. Null with
/// ERROR_MOD_NOT_FOUND when neither holds it.
QDPLATFORM_API HMODULE LoadLibraryFromSearchPath(HMODULE hCaller, std::u16string_view sName);

}  // namespace platform
