// The persistent store of typed values that stands in for the system registry.
#pragma once

#include "platform/exports.h"
#include "platform/wintypes.h"

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace platform
{

/// One value as the store holds it: its name as spelt when it was created, its
/// type number (any number, kept as given) and its bytes, unchanged.
struct RegistryValue
{
    std::u16string sName;
    DWORD dwType = REG_NONE;
    std::vector<std::uint8_t> vbData;
};

/// Sizes and counts of one key, as a key-information query answers them.
struct RegistryKeyInfo
{
    DWORD dwSubKeys = 0;
    DWORD dwMaxSubKeyLen = 0;  ///< longest subkey name, in code units, without terminator
    DWORD dwValues = 0;
    DWORD dwMaxValueNameLen = 0;        ///< longest value name, in code units, without terminator
    DWORD dwMaxValueLen = 0;            ///< largest value data, in bytes
    std::uint64_t uiLastWriteTime = 0;  ///< 100-ns ticks since 1601-01-01 UTC
    bool fVolatile = false;             ///< the key disappears at the next boot
};

/// Hierarchical store of typed values under backslash-separated key paths.
///
/// A key path starts with its root: "HKEY_LOCAL_MACHINE" (the machine hive),
/// "HKEY_USERS\<user>" (that user's hive), "HKEY_CURRENT_USER" (the hive of
/// the calling thread's effective user, see platform/registry/effectiveuser.h)
/// or "HKEY_CLASSES_ROOT" (the machine's "SOFTWARE\Classes"); "HKLM", "HKU",
/// "HKCU" and "HKCR" are accepted for them. The rest names the key; an empty
/// component (a doubled or leading backslash) gives ERROR_BAD_PATHNAME, a
/// component over 255 code units ERROR_INVALID_PARAMETER; one trailing
/// backslash is ignored.
///
/// Safe to call from any thread and from several processes on the same files.
/// Never throws: every operation returns a Windows status code, ERROR_SUCCESS on
/// success; on failure the outputs are left unchanged. Key paths and value
/// names compare without regard to case and keep their spelling. A store file
/// that cannot be used gives a code (ERROR_BADDB for a corrupt file,
/// ERROR_CANTOPEN or ERROR_CANTREAD for an unreadable one, ERROR_TIMEOUT for
/// one locked by another writer for too long), never an empty hive; a write
/// that finds no space is ERROR_DISK_FULL, one of a hive that may not be
/// written ERROR_ACCESS_DENIED, and each is kept as the process's failed
/// write of its storage (platform/core/storagefailures.h).
class QDPLATFORM_API IRegistryStore
{
public:
    virtual ~IRegistryStore() = default;

    /// Creates the key and every missing key on the way, or opens it when it
    /// exists (then fVolatile is ignored). A new key is volatile when fVolatile
    /// is set; a non-volatile key under a volatile one gives
    /// ERROR_CHILD_MUST_BE_VOLATILE. ERROR_ACCESS_DENIED when the hive may not
    /// be written and the key is missing or samDesired asks for writing.
    /// *pfCreated (when given) tells whether the key was created.
    virtual LSTATUS CreateKey(std::u16string_view sKeyPath, bool fVolatile, REGSAM samDesired,
                              bool* pfCreated) = 0;

    /// ERROR_SUCCESS when the key exists, ERROR_FILE_NOT_FOUND when it does
    /// not; ERROR_ACCESS_DENIED when samDesired asks for writing a hive that
    /// may not be written.
    virtual LSTATUS OpenKey(std::u16string_view sKeyPath, REGSAM samDesired) const = 0;

    /// As OpenKey, and the key's creation serial: a number that no other key
    /// of its hive had or will have, so that a key deleted and made again at
    /// the same path is told from the one that was there (0 for
    /// "HKEY_USERS" itself, which is no key).
    virtual LSTATUS OpenKeySerial(std::u16string_view sKeyPath, REGSAM samDesired,
                                  std::uint64_t& uiSerial) const = 0;

    /// Counts, longest names and the time of the last change of the key.
    virtual LSTATUS QueryKeyInfo(std::u16string_view sKeyPath, RegistryKeyInfo& oInfo) const = 0;

    /// The name of subkey number dwIndex, subkeys ordered by their upper-cased
    /// names. ERROR_NO_MORE_ITEMS past the last one.
    virtual LSTATUS EnumKey(std::u16string_view sKeyPath, DWORD dwIndex,
                            std::u16string& sName) const = 0;

    /// Value number dwIndex, values in the order of their creation (a value
    /// that is overwritten keeps its place). ERROR_NO_MORE_ITEMS past the last.
    virtual LSTATUS EnumValue(std::u16string_view sKeyPath, DWORD dwIndex,
                              RegistryValue& oValue) const = 0;

    /// All subkey names and all values of the key, in enumeration order, read
    /// at one moment.
    virtual LSTATUS ListKey(std::u16string_view sKeyPath, std::vector<std::u16string>& vsSubKeys,
                            std::vector<RegistryValue>& voValues) const = 0;

    /// Reads value `sName` (empty: the key's default value) of key `sKeyPath`.
    /// Returns ERROR_FILE_NOT_FOUND when the key or the value is absent.
    virtual LSTATUS QueryValue(std::u16string_view sKeyPath, std::u16string_view sName,
                               DWORD& dwType, std::vector<std::uint8_t>& vbData) const = 0;

    /// Reads all the named values at one moment: a concurrent change of several
    /// values (SetMultipleValues, CopyTree) is seen whole or not at all. When
    /// one value is missing the answer is ERROR_CANTREAD and voValues is left
    /// unchanged; ERROR_FILE_NOT_FOUND when the key is missing. voValues gets
    /// one entry per name, in the order of the names.
    virtual LSTATUS QueryMultipleValues(std::u16string_view sKeyPath,
                                        std::span<const std::u16string_view> vsNames,
                                        std::vector<RegistryValue>& voValues) const = 0;

    /// Writes the value, creating missing keys on the way (non-volatile). A
    /// value that exists keeps the spelling of its name and its place.
    /// ERROR_ACCESS_DENIED when the hive may not be written.
    virtual LSTATUS SetValue(std::u16string_view sKeyPath, std::u16string_view sName, DWORD dwType,
                             std::span<const std::uint8_t> vbData) = 0;

    /// Writes all the values at one moment, as SetValue each: all of them or,
    /// on failure, none.
    virtual LSTATUS SetMultipleValues(std::u16string_view sKeyPath,
                                      std::span<const RegistryValue> voValues) = 0;

    /// Writes the values as SetMultipleValues, in one step with the test that
    /// the key exists and is the key of creation serial `uiSerial` (0: any
    /// key of that path). ERROR_KEY_DELETED, nothing written, when it is not:
    /// a missing key is never created.
    virtual LSTATUS SetValuesOfKey(std::u16string_view sKeyPath, std::uint64_t uiSerial,
                                   std::span<const RegistryValue> voValues) = 0;

    /// Removes one value. ERROR_FILE_NOT_FOUND when the key or value is absent.
    virtual LSTATUS DeleteValue(std::u16string_view sKeyPath, std::u16string_view sName) = 0;

    /// Removes a key without subkeys, with its values. ERROR_ACCESS_DENIED for a
    /// key that has subkeys and for the root of a hive.
    virtual LSTATUS DeleteKey(std::u16string_view sKeyPath) = 0;

    /// Removes a key with all its subkeys and values. ERROR_ACCESS_DENIED for
    /// the root of a hive.
    virtual LSTATUS DeleteTree(std::u16string_view sKeyPath) = 0;

    /// Copies the values and subkeys of sSourcePath, with their trees, into
    /// sDestinationPath (created when missing), in one step. Copied keys are
    /// volatile when the destination key is. The source may be in another
    /// hive; a destination inside the source tree copies the tree as it was.
    virtual LSTATUS CopyTree(std::u16string_view sSourcePath,
                             std::u16string_view sDestinationPath) = 0;

    /// A mark of the state of the hive that holds sKeyPath: the same number
    /// while nothing is committed to that hive, by this process or any other,
    /// and a number not given before once something is. 0 when the store cannot
    /// tell: a caller that keeps what it read under a mark reads again then.
    virtual std::uint64_t GetWriteMark(std::u16string_view sKeyPath) const;

    static IRegistryStore& Default();               ///< the store of this process
    static void SetForTesting(IRegistryStore* po);  ///< nullptr restores Default()
    /// The override that `SetForTesting` installed, or null.
    static IRegistryStore* GetForTesting();
    /// Tests only: the process's own store is made anew on its next use, for
    /// the machine root then in force (a test program gives each test a root
    /// of its own). Requires: nothing still uses the store it replaces.
    static void ReopenForTesting();
    /// A number that changes whenever SetForTesting replaces the store, never 0,
    /// so that what was read from one store is never taken for another's.
    static std::uint64_t GetDefaultGeneration();
};

}  // namespace platform
