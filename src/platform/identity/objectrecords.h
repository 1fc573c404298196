// What the platform's own services do with the security records, beside the
// checked functions of securityrecords.h: the records of the machine secret's
// folder, and the records that follow an object when it is deleted or moved.
#pragma once

#include "platform/identity/securityrecords.h"

#include <span>
#include <string>
#include <string_view>

namespace platform
{
namespace objectrecords
{

/// Whether the registry path ("HKEY_LOCAL_MACHINE\...", any case) is
/// "HKEY_LOCAL_MACHINE\SYSTEM\Security" or below it, where the records live.
bool IsRecordsKeyPath(std::u16string_view sKeyPath);

/// Whether the calling thread's effective token is the local system's.
bool IsLocalSystemCaller();

/// Whether the calling thread's effective token holds the privileges of
/// backup and restore, as the local system and the administrators do: it may
/// delete, move, replace and change the security of any object, whatever
/// their lists say (opening still follows them).
bool HoldsRestorePrivilege();

/// SetSecurityRecord as the platform itself: no check of the caller.
LSTATUS SetRecordAsPlatform(DWORD dwObjectType, std::u16string_view sPath,
                            const SecurityRecord& oRecord, DWORD dwWhich);

/// Removes the records of a deleted object and, with `fBelow`, of every
/// object below it.
LSTATUS DeleteRecordsOfDeletedObject(DWORD dwObjectType, std::u16string_view sPath, bool fBelow);

/// Objects just made by the calling thread's effective token, which owns
/// them from then on: a user other than the local system and the
/// administrators gets for each a record that names her the owner and
/// nothing else (it inherits its list and label); an object that they make
/// is the administrators' and has no record (one found under its canonical
/// name, left by an object deleted around the platform, goes). Called after
/// the making; ERROR_INVALID_PARAMETER when a path names no object.
LSTATUS RecordCreatedObjects(DWORD dwObjectType, std::span<const std::u16string> vsPaths);

/// RecordCreatedObjects for one object.
LSTATUS RecordCreatedObject(DWORD dwObjectType, std::u16string_view sPath);

/// Removes the records of a deleted key tree: its keys as its deletion listed
/// them, the root first. The records are looked for key by key, or, when
/// there are fewer records of keys than keys deleted, read all for those at
/// or below the root; the work grows with the tree alone.
LSTATUS DeleteRecordsOfDeletedKeys(std::span<const std::u16string> vsPaths);

/// A file or folder moved from `sFrom` to `sTo` keeps its security: its own
/// record, holding what it inherited where it was when that differs from what
/// it inherits where it goes, is written for `sTo` (replacing the record of a
/// file replaced there), and the records below a moved folder (`fFolder`)
/// move with it. Called after the move.
LSTATUS MoveRecordsOfMovedFile(std::u16string_view sFrom, std::u16string_view sTo, bool fFolder);

}  // namespace objectrecords
}  // namespace platform
