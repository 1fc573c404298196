// The binding of one registry value to the member that holds it: how the value
// is written and how a queried value updates the member.
#pragma once

#include "platform/exports.h"
#include "platform/registry/registryapi.h"
#include "utilities/utilitiesdll/cvstring.h"

#include <cstdint>

class RegistryKey;

/// One registered value: its name and its entry of the multiple-value query
/// (owned by RegistryMultiValueOperations). The concrete classes bind a target
/// of their type, which must outlive the binding.
class QDSUPPORT_API RegistryDataMap
{
public:
    RegistryDataMap(const CVString& sValueName, const platform::VALENTW* poEntry);
    virtual ~RegistryDataMap();
    RegistryDataMap(const RegistryDataMap&) = delete;
    RegistryDataMap& operator=(const RegistryDataMap&) = delete;

    /// Writes the target's present value under the value name; throws
    /// `ExceptionRegistryRequest` when the write fails.
    virtual void WriteValue(RegistryKey& oKey) = 0;
    /// Takes the target from the queried entry when the entry's type is the
    /// binding's and its data is long enough for it; otherwise the target is
    /// left unchanged.
    virtual void UpdateFromQueriedValue() = 0;
    /// Does nothing.
    virtual void Reserved() {}

    const CVString& GetValueName() const { return m_sValueName; }
    /// Points the binding at its entry again after the entries moved.
    void SetEntry(const platform::VALENTW* poEntry) { m_poEntry = poEntry; }

protected:
    CVString m_sValueName;
    const platform::VALENTW* m_poEntry;  ///< the query entry of this value
};

/// A bool as a one-byte REG_BINARY.
class QDSUPPORT_API RegistryBoolDataMap final : public RegistryDataMap
{
public:
    RegistryBoolDataMap(const CVString& sValueName, const platform::VALENTW* poEntry,
                        bool* pfTarget);
    void WriteValue(RegistryKey& oKey) override;
    void UpdateFromQueriedValue() override;

private:
    bool* m_pfTarget;
};

/// A 32-bit number as a REG_DWORD.
class QDSUPPORT_API RegistryLongDataMap final : public RegistryDataMap
{
public:
    RegistryLongDataMap(const CVString& sValueName, const platform::VALENTW* poEntry,
                        std::int32_t* plTarget);
    void WriteValue(RegistryKey& oKey) override;
    void UpdateFromQueriedValue() override;

private:
    std::int32_t* m_plTarget;
};

/// A 64-bit number as a REG_QWORD.
class QDSUPPORT_API RegistryLong64DataMap final : public RegistryDataMap
{
public:
    RegistryLong64DataMap(const CVString& sValueName, const platform::VALENTW* poEntry,
                          std::int64_t* pllTarget);
    void WriteValue(RegistryKey& oKey) override;
    void UpdateFromQueriedValue() override;

private:
    std::int64_t* m_pllTarget;
};

/// A text as a REG_SZ: read up to its terminator, empty for no data.
class QDSUPPORT_API RegistryStringDataMap final : public RegistryDataMap
{
public:
    RegistryStringDataMap(const CVString& sValueName, const platform::VALENTW* poEntry,
                          CVString* psTarget);
    void WriteValue(RegistryKey& oKey) override;
    void UpdateFromQueriedValue() override;

private:
    CVString* m_psTarget;
};
