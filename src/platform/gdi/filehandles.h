// File handles: the platform's files reached through a handle, as the
// drawing code and its callers pass an open output file from one to another
// (the capture opens a temporary file, the drawing writes into it and closes
// it). Handles are entries of one process-wide table; INVALID_HANDLE_VALUE
// and null are never valid handles.
#pragma once

#include "platform/exports.h"
#include "platform/wintypes.h"

#include <cstdint>
#include <string_view>

namespace platform
{

/// Opens `sWindowsPath` as File::Open does and returns a new handle;
/// INVALID_HANDLE_VALUE on failure, with the code in the thread's last error.
QDPLATFORM_API HANDLE CreateFileHandle(std::u16string_view sWindowsPath, DWORD dwAccess,
                                       DWORD dwDisposition);

/// Writes `cb` bytes at the position; false (nothing more written) when the
/// handle is not an open file or the write fails.
QDPLATFORM_API bool WriteFileHandle(HANDLE hFile, const void* pv, DWORD cb, DWORD* pcbWritten);

/// Reads up to `cb` bytes; false when the handle is unknown or reading fails.
QDPLATFORM_API bool ReadFileHandle(HANDLE hFile, void* pv, DWORD cb, DWORD* pcbRead);

/// Moves the position (FILE_BEGIN, FILE_CURRENT, FILE_END); false on failure.
QDPLATFORM_API bool SeekFileHandle(HANDLE hFile, std::int64_t lOffset, int iOrigin,
                                   std::uint64_t* puPosition);

/// The file's size; false when the handle is unknown.
QDPLATFORM_API bool GetFileHandleSize(HANDLE hFile, std::uint64_t& cbSize);

/// The open file's identity (File::GetIdentity); false when the handle is unknown.
QDPLATFORM_API bool GetFileHandleIdentity(HANDLE hFile, std::uint64_t& uDevice,
                                          std::uint64_t& uFile);

/// Empties the file; the position goes to 0. False when the handle is
/// unknown or the file cannot be emptied.
QDPLATFORM_API bool EmptyFileHandle(HANDLE hFile);

/// Closes the file and frees the handle; false when it was not a handle.
QDPLATFORM_API bool CloseFileHandle(HANDLE hFile);

/// True while `hFile` is an open handle of the table.
QDPLATFORM_API bool IsFileHandle(HANDLE hFile);

}  // namespace platform
