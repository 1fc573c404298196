// The map from context ids to their names that the two execution-context
// families print with: filled from a static table on the first lookup, under
// a named lock of its own.
#pragma once

#include "utilities/utilitiesdll/criticalresource.h"

#include <cstdint>
#include <map>
#include <span>

/// One row of a context-id table.
struct ContextIdName
{
    std::int32_t iId;
    const char16_t* pszName;  ///< a static literal
};

/// Ids to names of one context family. Shared by all threads; every lookup
/// takes the family's lock. The map is filled on the first lookup and kept
/// until the library unloads.
class ContextIdNameMap
{
public:
    ContextIdNameMap(const char16_t* pszLockName, std::span<const ContextIdName> aoTable);
    ContextIdNameMap(const ContextIdNameMap&) = delete;
    ContextIdNameMap& operator=(const ContextIdNameMap&) = delete;

    /// The name of `iId` as listed (a static literal), or null when the table
    /// has no such id.
    const char16_t* Find(std::int32_t iId);

private:
    CriticalResource m_oLock;
    std::span<const ContextIdName> m_aoTable;
    std::map<std::int32_t, const char16_t*> m_oMap;
};
