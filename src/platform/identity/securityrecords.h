// Access control lists and mandatory labels of files, folders and registry
// keys, kept as logical records beside the objects they guard, and the access
// check that judges a token against them.
//
// The records live in the machine's registry store, below
// "HKEY_LOCAL_MACHINE\SYSTEM\Security\Objects\Files" and "...\Keys", one key
// per object (named by a hash of the object's canonical name, holding the
// name and the descriptor text), so that every process of the machine sees
// what one of them set. An object has one canonical name, whatever spelling
// names it: a file's is the path that the file mapping opens
// (GetCanonicalWindowsPath: "." and "..", trailing dots and spaces, empty
// components and "\\?\" resolved as the mapping resolves them, upper-cased
// as it compares names), a key's its full path as the registry store reads
// it, folded as the store compares names (RegistryPath::Fold; a '/' is a
// character of a key's name). Every function here, the ancestor walk and the
// cache of records know the object by it. An object without a record (nor an ancestor with
// one) has no access list (all access for everyone) and no label (medium
// integrity). The records are the platform's: the registry API refuses
// their keys to everyone but the local system, and they change only through
// the functions here, which judge the caller, and through the deletion and
// moving of the objects they belong to.
#pragma once

#include "platform/exports.h"
#include "platform/identity/identity.h"
#include "platform/wintypes.h"

#include <string>
#include <string_view>
#include <vector>

namespace platform
{

/// The kinds of object that carry records (the numbers of the security service).
inline constexpr DWORD SE_FILE_OBJECT = 1;
inline constexpr DWORD SE_REGISTRY_KEY = 4;

/// Parts of a descriptor, as the security service numbers them.
inline constexpr DWORD OWNER_SECURITY_INFORMATION = 0x00000001;
inline constexpr DWORD DACL_SECURITY_INFORMATION = 0x00000004;
inline constexpr DWORD LABEL_SECURITY_INFORMATION = 0x00000010;

/// Kinds of access entry; stored in the descriptor text; never renumber.
inline constexpr BYTE ACCESS_ALLOWED_ACE_TYPE = 0;
inline constexpr BYTE ACCESS_DENIED_ACE_TYPE = 1;

/// Entry flags.
inline constexpr BYTE OBJECT_INHERIT_ACE = 0x01;
inline constexpr BYTE CONTAINER_INHERIT_ACE = 0x02;
inline constexpr BYTE INHERITED_ACE = 0x10;

/// The policy of a mandatory label that refuses writes from lower levels.
inline constexpr DWORD SYSTEM_MANDATORY_LABEL_NO_WRITE_UP = 0x1;

/// Rights that write an object, judged against its label: generic write and
/// all, delete, write-DAC and write-owner, and the key and file rights that
/// change contents (set value / write data, create subkey / append, create
/// link, delete child, write attributes).
inline constexpr DWORD WRITING_RIGHTS_MASK = 0x500D0166;

/// One access entry.
struct AccessEntry
{
    BYTE bType = ACCESS_ALLOWED_ACE_TYPE;
    BYTE bFlags = 0;
    DWORD dwMask = 0;
    std::u16string sSid;

    friend bool operator==(const AccessEntry&, const AccessEntry&) = default;
};

/// The security of one object. Without an access list every token has every
/// right; an empty list grants nothing. Without a label the object is medium.
/// The owner may always read and change the list and the label, whatever the
/// list says; it is the user who made the object (empty: the administrators,
/// for what they or the local system made, and for what was there before).
struct SecurityRecord
{
    std::u16string sOwnerSid;
    bool fHasDacl = false;
    std::vector<AccessEntry> voDacl;
    bool fHasLabel = false;
    DWORD dwIntegrityLevel = SECURITY_MANDATORY_MEDIUM_RID;
    BYTE bLabelFlags = 0;
    DWORD dwLabelPolicy = SYSTEM_MANDATORY_LABEL_NO_WRITE_UP;

    friend bool operator==(const SecurityRecord&, const SecurityRecord&) = default;
};

/// The record's text: "O:" and the owner's SID when it has one, "D:" and the
/// entries "(A|D;flags;0xmask;sid)", then "S:" and the label
/// "(ML;flags;0xpolicy;S-1-16-level)" when there is one; flags are "OI", "CI"
/// and "ID" run together. "D:" alone is an empty list; no "D:" no list.
QDPLATFORM_API std::u16string FormatSecurityRecord(const SecurityRecord& oRecord);

/// Reads the text FormatSecurityRecord writes; false (the record unchanged)
/// for a text that is not of that form.
QDPLATFORM_API bool ParseSecurityRecord(std::u16string_view sText, SecurityRecord& oRecord);

/// The object's record (an empty record when it has none). `sPath` is a
/// Windows-form file path or a full registry key path ("HKEY_LOCAL_MACHINE\...",
/// any root that the registry store reads), any spelling of either.
/// ERROR_INVALID_PARAMETER for another object type or a path that names no
/// object; the registry store's codes otherwise.
QDPLATFORM_API LSTATUS GetSecurityRecord(DWORD dwObjectType, std::u16string_view sPath,
                                         SecurityRecord& oRecord);

/// Replaces the parts of the object's record that `dwWhich` names
/// (OWNER_SECURITY_INFORMATION, DACL_SECURITY_INFORMATION,
/// LABEL_SECURITY_INFORMATION) by those of `oRecord`; the other parts stay.
/// The calling thread's effective token is judged as the security service
/// judges it: the list needs WRITE_DAC on the object, the label and the owner
/// WRITE_OWNER (the owner may change its object's list and label without
/// them), a new owner is the caller or one of its groups, and a label is
/// never above the caller's own level. The local
/// system and the administrators may always (they hold the privileges that
/// take ownership and restore). Writing a record makes nobody its owner: the
/// owner is the object's creator (objectrecords.h). A label taken away is
/// judged as setting the level the object then inherits (medium when none).
/// ERROR_FILE_NOT_FOUND for an object that does not exist (a record is only
/// ever an object's), ERROR_INVALID_PARAMETER for a path that names no
/// object; ERROR_ACCESS_DENIED when the check refuses; the
/// records of "HKEY_LOCAL_MACHINE\SYSTEM\Security", where the records live,
/// are the local system's alone.
QDPLATFORM_API LSTATUS SetSecurityRecord(DWORD dwObjectType, std::u16string_view sPath,
                                         const SecurityRecord& oRecord, DWORD dwWhich);

/// Removes the object's record, so that it inherits again (its owner stays):
/// a change of its list, judged as SetSecurityRecord judges one (WRITE_DAC,
/// and, when the record has a label, WRITE_OWNER and the label's removal).
/// Deleting a key or a file through the platform removes its records and
/// those of everything below it by itself.
QDPLATFORM_API LSTATUS DeleteSecurityRecord(DWORD dwObjectType, std::u16string_view sPath);

/// Whether `oToken` may use an object of record `oRecord` with the rights
/// `dwDesired`: a token below the label's level is refused every writing
/// right when the label forbids writing up; the owner holds READ_CONTROL and
/// WRITE_DAC before any entry is read; then the list is read in order,
/// a deny entry for the token's user or groups refusing its rights, allow
/// entries granting theirs, until every wanted right is granted.
QDPLATFORM_API bool IsAccessAllowed(const SecurityRecord& oRecord, const TokenInfo& oToken,
                                    DWORD dwDesired);

/// The access check of the calling thread's effective token on the object
/// (generic rights, wanted or granted, count as the object kind's own):
/// ERROR_SUCCESS or ERROR_ACCESS_DENIED. The access list and the label are
/// each the object's own, else the inheritable part of its nearest ancestor's
/// that has one. A user's hive ("HKEY_USERS\<name>") without a list is its
/// user's (the token's user, or the thread's effective user), the local
/// system's and the administrators': another token is refused it; the default
/// user's hive (".DEFAULT") is read by all. A check that cannot be made (a
/// store that cannot be read, a record without its path or descriptor, a
/// descriptor that cannot be read, a path that names no object) denies. Opening and creating keys
/// (registryapi.h) and opening files (file.h) make this check.
///
/// The records read are kept in the process, for the store and the value of
/// "Stamp" of "...\Security\Objects", which every change of a record
/// replaces by a new random number: a check reads the stamp alone while it is
/// unchanged, and sees another process's change at its next check.
QDPLATFORM_API LSTATUS CheckAccess(DWORD dwObjectType, std::u16string_view sPath, DWORD dwDesired);

}  // namespace platform
