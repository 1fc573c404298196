// The checks and answers that every registry store gives before it reaches its
// data, so that the SQLite store and the in-memory store agree on them.
#pragma once

#include "platform/exports.h"
#include "platform/registry/iregistrystore.h"
#include "platform/registry/registrypath.h"
#include "platform/wintypes.h"

#include <optional>
#include <span>
#include <string_view>

namespace platform::registrystorechecks
{

/// Whether an access mask asks for a right that writes.
QDPLATFORM_API bool AsksForWriting(REGSAM samDesired);

/// CreateKey at HKEY_USERS itself: ERROR_ACCESS_DENIED for a writing access,
/// otherwise success with *pfCreated (when given) false.
QDPLATFORM_API LSTATUS CreateKeyAtUsers(REGSAM samDesired, bool* pfCreated);

/// OpenKey at HKEY_USERS itself: ERROR_ACCESS_DENIED for a writing access.
QDPLATFORM_API LSTATUS OpenKeyAtUsers(REGSAM samDesired);

/// QueryMultipleValues at HKEY_USERS itself, which holds no values:
/// success for no names, ERROR_CANTREAD otherwise.
QDPLATFORM_API LSTATUS QueryMultipleValuesAtUsers(std::span<const std::u16string_view> vsNames);

/// The refusal of a value write before the store is reached: ERROR_INVALID_PARAMETER
/// for a name longer than a value name may be, ERROR_ACCESS_DENIED at HKEY_USERS.
QDPLATFORM_API std::optional<LSTATUS> RefuseSetValues(const RegistryPath& oPath,
                                                      std::span<const RegistryValue> voValues);

/// HKEY_USERS and the hive roots are never deleted: ERROR_ACCESS_DENIED.
QDPLATFORM_API std::optional<LSTATUS> RefuseHiveRoots(const RegistryPath& oPath);

/// Parses the two paths of CopyTree; neither may be below HKEY_USERS itself
/// (ERROR_ACCESS_DENIED). The outputs are meaningful only on success.
QDPLATFORM_API LSTATUS ParseCopyPaths(std::u16string_view sSourcePath,
                                      std::u16string_view sDestinationPath, RegistryPath& oSource,
                                      RegistryPath& oDestination);

}  // namespace platform::registrystorechecks
