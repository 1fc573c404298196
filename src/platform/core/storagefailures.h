// The first write of the machine's own storage (the registry store's hives,
// the files below the machine root) that failed in this process for want of
// space or of permission. The callers of a store often answer a failed write
// with a default, or not at all (a custom size that is not saved, a cache
// that is not written): the failure is kept here where it happens, so that a
// host program that stores something on the user's behalf never reports as
// done what was not stored.
#pragma once

#include "platform/exports.h"
#include "platform/wintypes.h"

#include <string>
#include <string_view>

namespace platform
{

/// One failed write: its code (ERROR_DISK_FULL, ERROR_ACCESS_DENIED for a
/// store or file that may not be written, ERROR_CANTWRITE, ERROR_WRITE_FAULT)
/// and what was written (a hive's or a file's real path).
struct StorageWriteFailure
{
    DWORD dwError = ERROR_SUCCESS;
    std::string sWhere;
};

/// Keeps the failure when it is the process's first; later ones are counted
/// only. Safe from any thread; never throws.
QDPLATFORM_API void NoteStorageWriteFailure(DWORD dwError, std::string_view sWhere) noexcept;

/// The first failure kept (dwError ERROR_SUCCESS when none), and how many
/// writes failed in all.
QDPLATFORM_API StorageWriteFailure GetFirstStorageWriteFailure(unsigned* pcFailures = nullptr);

/// Whether `dwError`, the answer of a write of the storage, says that the
/// storage itself failed (space, permission, the device) rather than the
/// request (a missing key, a value too large).
QDPLATFORM_API bool IsStorageWriteError(DWORD dwError) noexcept;

}  // namespace platform
