// A registry store that fails on request, for tests of the code above it.
#pragma once

#include "platform/exports.h"
#include "platform/registry/iregistrystore.h"

#include <array>
#include <mutex>
#include <string>
#include <vector>

namespace platform
{

/// Passes every call to an inner store, except those that match an injected
/// fault: those answer the fault's code and leave the inner store and the
/// outputs unchanged. Counts the calls of each operation. Safe to call from any
/// thread; the inner store must outlive it.
class QDPLATFORM_API FaultInjectingRegistryStore final : public IRegistryStore
{
public:
    /// The operations of IRegistryStore. OpenKeySerial counts as OpenKey,
    /// SetValuesOfKey as SetValue (one value) or SetMultipleValues.
    enum class OperationEnum
    {
        CreateKey,
        OpenKey,
        QueryKeyInfo,
        EnumKey,
        EnumValue,
        ListKey,
        QueryValue,
        QueryMultipleValues,
        SetValue,
        SetMultipleValues,
        DeleteValue,
        DeleteKey,
        DeleteTree,
        CopyTree,
        Count
    };

    explicit FaultInjectingRegistryStore(IRegistryStore& oInner);
    ~FaultInjectingRegistryStore() override;
    FaultInjectingRegistryStore(const FaultInjectingRegistryStore&) = delete;
    FaultInjectingRegistryStore& operator=(const FaultInjectingRegistryStore&) = delete;

    /// Calls of eOperation on keys at or below sPathPrefix (compared without
    /// case after resolving the root; empty: every key) answer lCode, after
    /// iSkip matching calls that pass, iTimes times (-1: for good). A copy
    /// matches by its destination.
    void InjectFault(OperationEnum eOperation, LSTATUS lCode, std::u16string_view sPathPrefix = {},
                     int iSkip = 0, int iTimes = -1);
    /// The same for every operation that only reads, or every one that writes.
    void InjectReadFaults(LSTATUS lCode, std::u16string_view sPathPrefix = {});
    void InjectWriteFaults(LSTATUS lCode, std::u16string_view sPathPrefix = {});
    /// Removes every fault.
    void ClearFaults();

    /// Calls of the operation so far, failed ones included.
    int GetCallCount(OperationEnum eOperation) const;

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
    /// The inner store's mark while no fault is injected; 0 otherwise, so that
    /// callers read again and meet the faults.
    std::uint64_t GetWriteMark(std::u16string_view sKeyPath) const override;

private:
    struct Fault
    {
        OperationEnum eOperation;
        LSTATUS lCode;
        std::u16string sPrefix;  ///< canonical, empty for every key
        int iSkip;
        int iTimes;
    };

    /// Counts the call and answers the code of the first matching fault, or
    /// ERROR_SUCCESS to pass the call on.
    LSTATUS Check(OperationEnum eOperation, std::u16string_view sKeyPath) const;

    IRegistryStore& m_oInner;
    mutable std::mutex m_mtx;
    mutable std::vector<Fault> m_voFaults;
    mutable std::array<int, static_cast<std::size_t>(OperationEnum::Count)> m_aiCalls{};
};

}  // namespace platform
