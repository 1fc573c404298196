// The handle-based registry calls that the libraries' registry classes are
// written against: open keys are handles, values are read with the size-probe
// protocol, every call answers a Windows status code. They work on
// IRegistryStore::Default().
#pragma once

#include "platform/exports.h"
#include "platform/files/file.h"
#include "platform/registry/iregistrystore.h"
#include "platform/wintypes.h"

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace platform
{

// Access rights of a key handle (a REGSAM). Generic rights are mapped to the
// key rights: read to KEY_READ, write to KEY_WRITE, all to KEY_ALL_ACCESS.
inline constexpr REGSAM KEY_QUERY_VALUE = 0x0001;
inline constexpr REGSAM KEY_SET_VALUE = 0x0002;
inline constexpr REGSAM KEY_CREATE_SUB_KEY = 0x0004;
inline constexpr REGSAM KEY_ENUMERATE_SUB_KEYS = 0x0008;
inline constexpr REGSAM KEY_NOTIFY = 0x0010;
inline constexpr REGSAM KEY_CREATE_LINK = 0x0020;
inline constexpr REGSAM KEY_WOW64_64KEY = 0x0100;
inline constexpr REGSAM KEY_WOW64_32KEY = 0x0200;
inline constexpr REGSAM DELETE = 0x00010000;
inline constexpr REGSAM READ_CONTROL = 0x00020000;
inline constexpr REGSAM WRITE_DAC = 0x00040000;
inline constexpr REGSAM WRITE_OWNER = 0x00080000;
inline constexpr REGSAM KEY_READ = 0x00020019;
inline constexpr REGSAM KEY_WRITE = 0x00020006;
inline constexpr REGSAM KEY_EXECUTE = KEY_READ;
inline constexpr REGSAM KEY_ALL_ACCESS = 0x000F003F;
inline constexpr REGSAM MAXIMUM_ALLOWED = 0x02000000;
// GENERIC_READ and GENERIC_WRITE are the file service's (platform/files/file.h).
inline constexpr REGSAM GENERIC_ALL = 0x10000000;
inline constexpr REGSAM GENERIC_EXECUTE = 0x20000000;

/// The rights that change a hive: writing values, creating and deleting keys.
inline constexpr REGSAM KEY_WRITING_RIGHTS =
    KEY_SET_VALUE | KEY_CREATE_SUB_KEY | KEY_CREATE_LINK | DELETE | WRITE_DAC | WRITE_OWNER;

// Options of RegistryCreateKey.
inline constexpr DWORD REG_OPTION_NON_VOLATILE = 0x0000;
inline constexpr DWORD REG_OPTION_VOLATILE = 0x0001;

// Dispositions answered by RegistryCreateKey.
inline constexpr DWORD REG_CREATED_NEW_KEY = 1;
inline constexpr DWORD REG_OPENED_EXISTING_KEY = 2;

/// One entry of a multiple-value query: the caller fills in the name; the
/// query fills in the length, the address of the data inside the caller's
/// buffer and the type.
struct VALENTW
{
    WCHAR* ve_valuename;
    DWORD ve_valuelen;
    DWORD_PTR ve_valueptr;
    DWORD ve_type;
};

/// Expands generic rights and MAXIMUM_ALLOWED into key rights.
QDPLATFORM_API REGSAM RegistryMapAccess(REGSAM samDesired);

/// Creates or opens subkey sSubKey of hParent (an empty sSubKey opens hParent
/// itself again) with the access samDesired; *phResult receives the new
/// handle, *pdwDisposition (when given) REG_CREATED_NEW_KEY or
/// REG_OPENED_EXISTING_KEY. Creating a key needs KEY_CREATE_SUB_KEY on
/// hParent and, by the access check of the thread's effective token
/// (platform/identity/securityrecords.h), on the nearest key above it that
/// exists; an existing key is opened as RegistryOpenKey opens it. The
/// keys made (the missing ones above it too) are their creator's
/// (objectrecords.h). ERROR_INVALID_HANDLE for a handle that is not open.
QDPLATFORM_API LSTATUS RegistryCreateKey(HKEY hParent, std::u16string_view sSubKey, DWORD dwOptions,
                                         REGSAM samDesired, HKEY* phResult, DWORD* pdwDisposition);

/// Opens an existing subkey; ERROR_FILE_NOT_FOUND when it is missing,
/// ERROR_ACCESS_DENIED when the access check of the thread's effective token
/// refuses the rights asked for (MAXIMUM_ALLOWED: every right, else reading).
/// The rights are checked here only: a handle keeps what it was granted, for
/// its own key: once that key is deleted, every call on the handle answers
/// ERROR_KEY_DELETED, also when another key was made at its path since (a
/// handle knows its key by its creation serial). The keys of
/// "HKEY_LOCAL_MACHINE\SYSTEM\Security", which hold the security records,
/// are opened, made, deleted and copied for the local system alone.
QDPLATFORM_API LSTATUS RegistryOpenKey(HKEY hParent, std::u16string_view sSubKey, REGSAM samDesired,
                                       HKEY* phResult);

/// Opens the hive of the calling thread's effective user (the impersonated
/// user while the thread impersonates, else the process's user).
QDPLATFORM_API LSTATUS RegistryOpenCurrentUser(REGSAM samDesired, HKEY* phResult);

/// Closes a handle. Predefined roots are not closed and answer ERROR_SUCCESS;
/// a handle that is not open gives ERROR_INVALID_HANDLE.
QDPLATFORM_API LSTATUS RegistryCloseKey(HKEY hKey);

/// Reads a value with the size-probe protocol: pbData null asks for the type
/// and the size only; a buffer smaller than the value gives ERROR_MORE_DATA
/// with the needed size in *pcbData. pdwType may be null. Needs
/// KEY_QUERY_VALUE. A probe followed at once by the read of the same value on
/// the same thread answers both from one reading of the store, so that the
/// pair sees one state of the value.
QDPLATFORM_API LSTATUS RegistryQueryValue(HKEY hKey, std::u16string_view sName, DWORD* pdwType,
                                          BYTE* pbData, DWORD* pcbData);

/// Writes a value (pbData may be null when cbData is 0). Needs KEY_SET_VALUE;
/// ERROR_KEY_DELETED when the key was deleted since it was opened.
QDPLATFORM_API LSTATUS RegistrySetValue(HKEY hKey, std::u16string_view sName, DWORD dwType,
                                        const BYTE* pbData, DWORD cbData);

/// The names of all subkeys, in the order RegistryEnumKey gives them, read at
/// one moment (one reading of the store, where RegistryEnumKey reads once per
/// index). Needs KEY_ENUMERATE_SUB_KEYS; ERROR_KEY_DELETED when the key was
/// deleted since it was opened.
QDPLATFORM_API LSTATUS RegistryListSubKeys(HKEY hKey, std::vector<std::u16string>& vsNames);

/// Writes several values of one key at one moment, as RegistrySetValue each:
/// all of them or, on failure, none. Needs KEY_SET_VALUE; ERROR_KEY_DELETED
/// when the key was deleted since it was opened.
QDPLATFORM_API LSTATUS RegistrySetValues(HKEY hKey, std::span<const RegistryValue> voValues);

/// Removes a value. Needs KEY_SET_VALUE.
QDPLATFORM_API LSTATUS RegistryDeleteValue(HKEY hKey, std::u16string_view sName);

/// Removes a subkey that has no subkeys (ERROR_ACCESS_DENIED otherwise). The
/// subkey must grant DELETE to the thread's effective token (the local system
/// and the administrators may always); its security records go with it.
QDPLATFORM_API LSTATUS RegistryDeleteKey(HKEY hKey, std::u16string_view sSubKey);

/// Removes a subkey with its whole tree. Every key of the tree must grant
/// DELETE, KEY_ENUMERATE_SUB_KEYS and KEY_QUERY_VALUE to the thread's
/// effective token (the local system and the administrators may always);
/// the security records of the tree go with it.
QDPLATFORM_API LSTATUS RegistryDeleteTree(HKEY hKey, std::u16string_view sSubKey);

/// Copies the values and subkeys of subkey sSubKey of hSource, with their
/// trees, into hDestination, which needs KEY_CREATE_SUB_KEY and KEY_SET_VALUE;
/// every key copied must grant KEY_READ to the thread's effective token, and
/// every key written is judged as the calls that would write it one by one
/// judge it: a key below hDestination that exists and gets values needs
/// KEY_SET_VALUE, a key made KEY_CREATE_SUB_KEY on the nearest key above it
/// that exists (as RegistryCreateKey; the keys made are the copier's), and
/// no key of the security records is written but by the local system
/// (ERROR_ACCESS_DENIED, nothing copied). ERROR_KEY_DELETED when the key of
/// either handle is gone, also when another key was made at its path.
QDPLATFORM_API LSTATUS RegistryCopyTree(HKEY hSource, std::u16string_view sSubKey,
                                        HKEY hDestination);

/// Subkey number dwIndex: *pcchName holds the buffer's size in characters on
/// entry and the name's length without terminator on return; ERROR_MORE_DATA
/// when the name and its terminator do not fit; ERROR_NO_MORE_ITEMS past the
/// last subkey. Needs KEY_ENUMERATE_SUB_KEYS.
QDPLATFORM_API LSTATUS RegistryEnumKey(HKEY hKey, DWORD dwIndex, WCHAR* pszName, DWORD* pcchName);

/// Value number dwIndex: the name as for RegistryEnumKey, the data as for
/// RegistryQueryValue (any of pdwType, pbData and pcbData may be null). Needs
/// KEY_QUERY_VALUE.
QDPLATFORM_API LSTATUS RegistryEnumValue(HKEY hKey, DWORD dwIndex, WCHAR* pszName, DWORD* pcchName,
                                         DWORD* pdwType, BYTE* pbData, DWORD* pcbData);

/// Counts and longest lengths of the key (names in characters without
/// terminator, data in bytes); any pointer may be null. *puiLastWriteTime gets
/// 100-ns ticks since 1601. Needs KEY_QUERY_VALUE.
QDPLATFORM_API LSTATUS RegistryQueryInfoKey(HKEY hKey, DWORD* pcSubKeys, DWORD* pcchMaxSubKeyLen,
                                            DWORD* pcValues, DWORD* pcchMaxValueNameLen,
                                            DWORD* pcbMaxValueLen, std::uint64_t* puiLastWriteTime);

/// Reads the values named in aoValues[0..nValues) at one moment into pBuffer,
/// one after the other; each entry receives its length, the address of its
/// data in the buffer and its type. *pcbTotal holds the buffer's size in bytes
/// on entry and the size used (or, with ERROR_MORE_DATA, needed) on return; a
/// null buffer asks for the size. ERROR_CANTREAD when a value is missing.
/// A size probe followed at once by the read of the same names on the same
/// thread answers both from one reading.
QDPLATFORM_API LSTATUS RegistryQueryMultipleValues(HKEY hKey, VALENTW* aoValues, DWORD nValues,
                                                   WCHAR* pBuffer, DWORD* pcbTotal);

/// The full store path of an open key ("HKEY_USERS\alice\Software"), empty
/// for a handle that is not open.
QDPLATFORM_API std::u16string RegistryGetKeyPath(HKEY hKey);

/// Number of key handles open in this process (predefined roots excluded).
QDPLATFORM_API std::size_t RegistryGetOpenHandleCount();

}  // namespace platform
