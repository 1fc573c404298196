// A registry store in memory, for tests that need a registry without files.
#pragma once

#include "platform/exports.h"
#include "platform/registry/iregistrystore.h"
#include "platform/registry/registrypath.h"

#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>

namespace platform
{

/// IRegistryStore in memory, with the real store's answers: the same paths,
/// orders, codes and all-or-nothing steps. Hives can be made read-only (writes
/// answer ERROR_ACCESS_DENIED, as for a calling token that may not write them)
/// and a reboot can be simulated. Safe to call from any thread. Install it with
/// ScopedRegistryStore (platform/testing/scopedregistrystore.h).
class QDPLATFORM_API MemoryRegistryStore final : public IRegistryStore
{
public:
    MemoryRegistryStore();
    ~MemoryRegistryStore() override;
    MemoryRegistryStore(const MemoryRegistryStore&) = delete;
    MemoryRegistryStore& operator=(const MemoryRegistryStore&) = delete;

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

    /// Removes every volatile key, as the next boot does.
    void SimulateReboot();

    /// Makes the hive of sHivePath ("HKEY_LOCAL_MACHINE", "HKEY_USERS\alice",
    /// "HKEY_CURRENT_USER" for the calling thread's effective user) read-only
    /// or writable again.
    void SetHiveReadOnly(std::u16string_view sHivePath, bool fReadOnly);

    struct Node;  ///< one key; defined in the implementation

private:
    /// The hive's root node, created on first use (not for HiveEnum::Users).
    Node& HiveRoot(const RegistryPath& oPath) const;
    bool IsReadOnly(const RegistryPath& oPath) const;
    Node* Find(const RegistryPath& oPath) const;
    /// Writes values into the key, made when missing; with a serial, only into
    /// the key of that serial (0: any), never made (ERROR_KEY_DELETED).
    LSTATUS WriteValues(std::u16string_view sKeyPath, std::span<const RegistryValue> voValues,
                        const std::uint64_t* puiSerial);
    /// Deletes a key: with its subkeys, or only when it has none.
    LSTATUS RemoveKey(std::u16string_view sKeyPath, bool fWithSubKeys);

    mutable std::mutex m_mtx;
    std::unique_ptr<Node> m_poMachine;
    mutable std::map<std::u16string, std::unique_ptr<Node>> m_mapUsers;  ///< by upper-cased name
    std::set<std::u16string> m_setReadOnlyHives;  ///< upper-cased user, "" for the machine
};

}  // namespace platform
