// RegistryKey: one open registry key, the only way the libraries read and write
// the registry.
//
// Byte forms of the typed values (little-endian):
//   SetBooleanValue  REG_BINARY  one byte, 1 for true, 0 for false; read back
//                                true when the first byte is not 0
//   SetLongValue     REG_DWORD   i32; read from the first four bytes
//   SetLong64Value   REG_QWORD   i64; read from the first eight bytes
//   SetStringValue   REG_SZ      the UTF-16LE units, then one 0 unit; read as
//                                size / 2 units, one trailing 0 unit dropped
//   SetBytesValue    REG_BINARY  the bytes as given
// Readers do not look at the stored type: they read whatever bytes are there.
#pragma once

#include "platform/exports.h"
#include "platform/registry/registryapi.h"
#include "platform/wintypes.h"
#include "utilities/utilitiesdll/bytebuffer.h"
#include "utilities/utilitiesdll/cvstring.h"

#include <cstdint>
#include <memory>
#include <vector>

/// Wraps one key handle of the platform registry (platform/registry) and
/// behaves like an owning smart pointer: copying or assigning hands the duty
/// to close the handles on to the target, and the source keeps its handle
/// values but closes nothing. Built on HKEY_CURRENT_USER by a thread that
/// impersonates, it works on the impersonated user's hive (chosen once, in the
/// constructor). One object is used by one thread at a time.
///
/// Throws `ExceptionRegistryRequest` (empty message) for a failed write, a
/// failed value-returning `CreateRegistryKey`, a read that fails with a code
/// other than ERROR_FILE_NOT_FOUND, ERROR_ACCESS_DENIED and
/// ERROR_INVALID_HANDLE, and `QueryMultipleValues` when asked to; the typed
/// 32- and 64-bit readers pass on `ExceptionNotEnoughBytesForDesiredDataType`
/// for a value that is too short.
class QDSUPPORT_API RegistryKey
{
public:
    /// Wraps hKey (a predefined root or an open handle); fClose: the object
    /// closes hKey when it is destroyed.
    RegistryKey(HKEY hKey, bool fClose);
    /// Takes the handles of oOther; oOther will close nothing.
    RegistryKey(RegistryKey& oOther);
    RegistryKey(RegistryKey&& oOther) noexcept;
    /// Closes what this object owns, then takes the handles of oOther, which
    /// will close nothing. Assignment to itself does nothing.
    RegistryKey& operator=(RegistryKey& oOther);
    RegistryKey& operator=(RegistryKey&& oOther) noexcept;
    ~RegistryKey();

    // Creating and opening subkeys.

    /// Creates or opens the subkey; the result owns its handle. Throws
    /// `ExceptionRegistryRequest` on failure.
    static RegistryKey CreateRegistryKey(RegistryKey& oParent, const CVString& sPath,
                                         REGSAM samAccess, bool fVolatile);
    /// The same; null on failure, with sError set to "RegCreateKeyEx(<path>)
    /// failed! <text of the code>" (emptied first).
    static std::unique_ptr<RegistryKey> CreateRegistryKey(RegistryKey& oParent,
                                                          const CVString& sPath, REGSAM samAccess,
                                                          CVString& sError, bool fVolatile);
    /// The same; null on failure, with iError the platform's code (0 on success).
    static std::unique_ptr<RegistryKey> CreateRegistryKey(RegistryKey& oParent,
                                                          const CVString& sPath, REGSAM samAccess,
                                                          int& iError, bool fVolatile);
    /// Opens an existing subkey: true and poKey a new owning key, or false and
    /// poKey null; iError gets the platform's code. The last bool has no effect.
    static bool OpenRegistryKey(std::unique_ptr<RegistryKey>& poKey, RegistryKey& oParent,
                                const CVString& sPath, REGSAM samAccess, int& iError,
                                bool fUnused = false);
    /// Opens an existing subkey into oTarget (as by assignment); false leaves
    /// oTarget unchanged.
    static bool OpenRegistryKey(RegistryKey& oTarget, RegistryKey& oParent, const CVString& sPath,
                                REGSAM samAccess);

    // Queries and values.

    bool IsKeyValid() const { return m_hKey != nullptr; }
    /// The handle the object works on.
    HKEY GetHKEY() const { return m_hKey; }
    /// Whether asking for the value answers anything but ERROR_FILE_NOT_FOUND.
    bool DoesValueExist(const CVString& sName) const;
    /// Reads the value's bytes into oData (emptied first) and its type into
    /// *pdwType: true when read (an empty value gives an empty buffer), false
    /// when the value or key is missing, access is denied or the handle is
    /// not valid (oData then empty).
    bool GetValue(const CVString& sName, ByteBuffer& oData, DWORD* pdwType = nullptr) const;
    /// The typed readers: the default when the value is missing or empty.
    bool GetBooleanValue(const CVString& sName, bool fDefault) const;
    LONG GetLongValue(const CVString& sName, LONG lDefault) const;
    std::int64_t GetLong64Value(const CVString& sName, std::int64_t llDefault) const;
    /// The default only when the value cannot be read: an empty value reads
    /// as the empty string.
    CVString GetStringValue(const CVString& sName, const CVString& sDefault) const;
    ByteBuffer GetBytesValue(const CVString& sName, const ByteBuffer& oDefault) const;

    void SetBooleanValue(const CVString& sName, bool fValue);
    void SetLongValue(const CVString& sName, LONG lValue);
    void SetLong64Value(const CVString& sName, std::int64_t llValue);
    void SetStringValue(const CVString& sName, const CVString& sValue);
    void SetBytesValue(const CVString& sName, const ByteBuffer& oValue);
    /// Writes a string value (as SetStringValue) and a REG_DWORD value (as
    /// SetLongValue) in one write of the store: both or, on failure, neither.
    void SetStringAndLongValues(const CVString& sStringName, const CVString& sString,
                                const CVString& sLongName, LONG lValue);

    /// Reads the values named by the entries at one moment into oData (grown
    /// to the size needed, new bytes 0); every entry then points into oData.
    /// True on success; on failure `ExceptionRegistryRequest` when fThrow,
    /// else false.
    bool QueryMultipleValues(std::vector<platform::VALENTW>& voEntries, ByteBuffer& oData,
                             bool fThrow);

    // Enumeration: each clears the vector first and answers false for a null
    // key; an unexpected error empties the vector and answers false.

    /// False also for a key without subkeys.
    bool EnumKeyNames(std::vector<CVString>& vsNames) const;
    /// The same names read in one listing of the store, at one moment.
    bool ListSubKeyNames(std::vector<CVString>& vsNames) const;
    /// True with an empty vector for a key without values.
    bool EnumValueNames(std::vector<CVString>& vsNames) const;
    int GetCountOfSubKeys() const;
    int GetCountOfValues() const;
    bool AnySubKeysExist() const;

    // Changes; the platform's code is the answer.

    LSTATUS DeleteValue(const CVString& sName);
    /// Only a subkey without subkeys is removed.
    LSTATUS DeleteKey(const CVString& sSubKey);
    LSTATUS DeleteKeyAndSubkeys(const CVString& sSubKey);
    /// Copies subkey sSubKey of hSource with its tree into this key.
    LSTATUS CopyKeyAndSubkeysFrom(HKEY hSource, const CVString& sSubKey);
    /// Moves a value to a new name with its type and data; a change of case
    /// alone respells it. False when the value cannot be read or written; the
    /// old value then remains.
    bool RenameValue(const CVString& sOldName, const CVString& sNewName);

    // Questions about the current user's hive.

    /// False when the calling thread may not create "Software" for writing in
    /// its HKEY_CURRENT_USER (under impersonation, the impersonated user's).
    static bool DoesThreadHavePermissiontoWriteToHkcu();
    /// True when the string value "Hive" of the user's driver key
    /// ("Software\Velkor\PrinterDriver\V5.0\") is exactly ".default".
    static bool IsHkcuRegistryHiveHkuDotDefault();

private:
    /// Writes the bytes with the type; throws `ExceptionRegistryRequest`.
    void SetValue(const CVString& sName, DWORD dwType, const ByteBuffer& oData);
    /// Closes what the object owns and forgets it.
    void Release();
    void TakeFrom(RegistryKey& oOther);

    HKEY m_hKey;       ///< the handle every operation works on
    bool m_fClose;     ///< the object closes m_hKey when destroyed
    HKEY m_hUserHive;  ///< the impersonated user's hive opened in place of HKCU, or null
};
