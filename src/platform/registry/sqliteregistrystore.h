// The registry store of the machine: one SQLite database per hive.
#pragma once

#include "platform/exports.h"
#include "platform/registry/iregistrystore.h"
#include "platform/registry/registrypath.h"

#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <string>

namespace platform
{

/// IRegistryStore over SQLite. The folder holds "machine.db" for
/// HKEY_LOCAL_MACHINE and "users/<name>.db" for each user's hive, created on
/// first use. Each database runs in WAL mode (readers never wait for a
/// writer), every change is one transaction begun as a writer (so two
/// processes never deadlock), and a writer waits for another one up to the busy
/// timeout, after which the call answers ERROR_TIMEOUT.
///
/// Schema (the database encoding is UTF-16le, so names are stored as given):
///   meta(name TEXT PRIMARY KEY, value TEXT)   "schema" = "1", "boot" = boot id
///   keys(id INTEGER PRIMARY KEY AUTOINCREMENT, parent INTEGER (NULL for the
///        hive root), name TEXT (spelling), path BLOB UNIQUE (the upper-cased
///        path below the hive root as UTF-16BE, components joined by '\'),
///        volatile INTEGER, written INTEGER (100-ns ticks since 1601))
///   vals(key INTEGER, fold BLOB (upper-cased name, UTF-16BE), name TEXT
///        (spelling), type INTEGER, data BLOB, UNIQUE(key, fold)); the rowid
///        gives the order of creation.
/// Upper-cased paths as big-endian blobs sort by code unit, so the subkeys of a
/// key are one index range and enumerate in upper-cased order.
///
/// Volatile keys carry the boot id at which the database was last opened:
/// opening it under another boot id removes them. A file that is not such a
/// database, or is damaged, gives ERROR_BADDB and is never replaced; a file
/// that cannot be opened gives ERROR_CANTOPEN; a file that may not be written
/// is opened for reading and writes give ERROR_ACCESS_DENIED.
///
/// Thread-safe: each hive's connection is used under its own lock.
class QDPLATFORM_API SqliteRegistryStore final : public IRegistryStore
{
public:
    struct Options
    {
        std::filesystem::path pathFolder;  ///< the folder of the databases
        std::string sBootId;               ///< empty: GetSystemBootId()
        int iBusyTimeoutMs = 5000;         ///< how long a writer waits for another
    };

    explicit SqliteRegistryStore(Options oOptions);
    ~SqliteRegistryStore() override;
    SqliteRegistryStore(const SqliteRegistryStore&) = delete;
    SqliteRegistryStore& operator=(const SqliteRegistryStore&) = delete;

    LSTATUS CreateKey(std::u16string_view sKeyPath, bool fVolatile, REGSAM samDesired,
                      bool* pfCreated) override;
    LSTATUS OpenKey(std::u16string_view sKeyPath, REGSAM samDesired) const override;
    LSTATUS OpenKeySerial(std::u16string_view sKeyPath, REGSAM samDesired,
                          std::uint64_t& uiSerial) const override;
    LSTATUS QueryKeyInfo(std::u16string_view sKeyPath, RegistryKeyInfo& oInfo) const override;
    LSTATUS EnumKey(std::u16string_view sKeyPath, DWORD dwIndex,
                    std::u16string& sName) const override;
    LSTATUS EnumValue(std::u16string_view sKeyPath, DWORD dwIndex,
                      RegistryValue& oValue) const override;
    LSTATUS ListKey(std::u16string_view sKeyPath, std::vector<std::u16string>& vsSubKeys,
                    std::vector<RegistryValue>& voValues) const override;
    LSTATUS QueryValue(std::u16string_view sKeyPath, std::u16string_view sName, DWORD& dwType,
                       std::vector<std::uint8_t>& vbData) const override;
    LSTATUS QueryMultipleValues(std::u16string_view sKeyPath,
                                std::span<const std::u16string_view> vsNames,
                                std::vector<RegistryValue>& voValues) const override;
    LSTATUS SetValue(std::u16string_view sKeyPath, std::u16string_view sName, DWORD dwType,
                     std::span<const std::uint8_t> vbData) override;
    LSTATUS SetMultipleValues(std::u16string_view sKeyPath,
                              std::span<const RegistryValue> voValues) override;
    LSTATUS SetValuesOfKey(std::u16string_view sKeyPath, std::uint64_t uiSerial,
                           std::span<const RegistryValue> voValues) override;
    LSTATUS DeleteValue(std::u16string_view sKeyPath, std::u16string_view sName) override;
    LSTATUS DeleteKey(std::u16string_view sKeyPath) override;
    LSTATUS DeleteTree(std::u16string_view sKeyPath) override;
    LSTATUS CopyTree(std::u16string_view sSourcePath,
                     std::u16string_view sDestinationPath) override;
    /// From the header of the hive's write-ahead log index, which every commit
    /// of any connection rewrites; 0 for HKEY_USERS itself, for a hive that is
    /// not in WAL mode (one that may not be written) and while a commit is
    /// rewriting the header.
    std::uint64_t GetWriteMark(std::u16string_view sKeyPath) const override;

    /// The database file of the machine hive, or of the user's hive.
    std::filesystem::path GetMachineHiveFile() const;
    std::filesystem::path GetUserHiveFile(std::u16string_view sUser) const;

    /// The folder of the process's store: "registry" in the machine root
    /// (platform/paths/machineroot.h); empty when there is no machine root, and
    /// a store on an empty folder answers ERROR_CANTOPEN.
    static std::filesystem::path GetDefaultFolder();

    /// What keeps a program from using the store in `pathFolder` as its own,
    /// looked at before the store is opened: ERROR_SUCCESS; ERROR_BADDB when
    /// a hive there was made by another version of the store (`sWhere` its
    /// file, `sVersion` the schema version it holds); ERROR_ACCESS_DENIED
    /// when a hive file (or its folder) may not be written, judged as the
    /// store judges a hive it opens: a file without the owner's write
    /// permission is read-only whoever runs (`sWhere` the file or folder).
    /// Hives that are not there yet are made on first use and pass.
    static LSTATUS CheckBeforeUse(const std::filesystem::path& pathFolder, std::string& sWhere,
                                  std::string& sVersion);

    /// The schema version of the hives this store makes and reads ("1").
    static const char* GetSchemaVersion();

    /// The id of the running boot: environment variable QD_BOOT_ID when set
    /// (for tests), else /proc/sys/kernel/random/boot_id.
    static std::string GetSystemBootId();

    class Hive;  ///< one database; defined in the implementation

private:
    /// The hive of a parsed path (not for HiveEnum::Users).
    LSTATUS FindHive(const RegistryPath& oPath, Hive*& pHive) const;
    /// Names of the user hives that have a database.
    std::vector<std::u16string> ListUserHives() const;

    /// The transaction an operation on one key runs in.
    enum class TransactionEnum
    {
        None,   ///< one statement, or the operation opens its own
        Read,   ///< a read transaction
        Write,  ///< a write transaction; refused on a hive that may not be written
    };
    /// Parses sKeyPath; fnAnswer(path) answers the call without a hive when it
    /// returns a status (HKEY_USERS itself, refused paths); otherwise runs
    /// fn(hive, path, path blob) under the hive's lock in the transaction
    /// given, which commits when fn succeeds.
    template <class Answer, class Fn>
    LSTATUS RunOnKey(std::u16string_view sKeyPath, TransactionEnum eTransaction, Answer&& fnAnswer,
                     Fn&& fn) const;
    /// Writes values into the key, made when missing; with a serial, only into
    /// the key of that serial (0: any), never made (ERROR_KEY_DELETED).
    LSTATUS WriteValues(std::u16string_view sKeyPath, std::span<const RegistryValue> voValues,
                        const std::uint64_t* puiSerial);

    Options m_oOptions;
    mutable std::mutex m_mtxHives;  ///< guards m_mapHives
    mutable std::map<std::u16string, std::unique_ptr<Hive>>
        m_mapHives;                       ///< by upper-cased user, "" machine
    mutable std::mutex m_mtxMarkPath;     ///< guards the two below
    mutable std::u16string m_sMarkPath;   ///< the machine hive's path asked last for a mark
    mutable Hive* m_pMarkHive = nullptr;  ///< its hive
};

}  // namespace platform
