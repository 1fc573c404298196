// A list of registry values bound to members, read in one multiple-value query
// and written back one by one.
#pragma once

#include "platform/exports.h"
#include "platform/registry/registryapi.h"
#include "utilities/registry/registrydatamap.h"
#include "utilities/utilitiesdll/bytebuffer.h"
#include "utilities/utilitiesdll/cvstring.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

class RegistryKey;

/// Holds the registered value names, one query entry per name (pointing at the
/// text of its name) and the bindings, in order of registration, and the data
/// area of the query. The targets must outlive the list. One thread at a time.
class QDSUPPORT_API RegistryMultiValueOperations
{
public:
    /// cReserve: the room for query entries made at once.
    explicit RegistryMultiValueOperations(std::size_t cReserve = 100);
    /// Deletes the bindings in order of registration.
    virtual ~RegistryMultiValueOperations();
    RegistryMultiValueOperations(const RegistryMultiValueOperations&) = delete;
    RegistryMultiValueOperations& operator=(const RegistryMultiValueOperations&) = delete;

    // Registering; a null target registers nothing.
    void AddBooleanValue(const CVString& sName, bool* pfTarget);
    void AddLongValue(const CVString& sName, std::int32_t* plTarget);
    void AddLong64Value(const CVString& sName, std::int64_t* pllTarget);
    void AddStringValue(const CVString& sName, CVString* psTarget);

    /// Writes, in order of registration, every value the key does not hold
    /// yet, with its target's present value. Throws `ExceptionRegistryRequest`
    /// when a write fails.
    void WriteMissingValues(RegistryKey& oKey);
    /// Writes every value in order of registration; throws as above.
    void WriteAllValues(RegistryKey& oKey);
    /// Reads all values in one query; on success every binding, in order,
    /// updates its target. All or nothing: when one value is missing or
    /// unreadable no target changes, and the answer is false or, with fThrow,
    /// `ExceptionRegistryRequest`.
    bool QueryAndUpdate(RegistryKey& oKey, bool fThrow);

    std::size_t GetCount() const { return m_vpoMaps.size(); }
    bool IsEmpty() const { return m_vpoMaps.empty(); }

private:
    void Add(const CVString& sName,
             std::unique_ptr<RegistryDataMap> (*fnMake)(const CVString&, const platform::VALENTW*,
                                                        void*),
             void* pvTarget);

    ByteBuffer m_oDataArea;                                   ///< the query's data
    std::vector<CVString> m_vsNames;                          ///< the registered names
    std::vector<platform::VALENTW> m_voEntries;               ///< one per name
    std::vector<std::unique_ptr<RegistryDataMap>> m_vpoMaps;  ///< one per name
};
