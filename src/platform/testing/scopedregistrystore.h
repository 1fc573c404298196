// Installs a registry store as the process's store for the length of a scope.
#pragma once

#include "platform/registry/iregistrystore.h"

namespace platform
{

/// Makes IRegistryStore::Default() answer the given store until destruction,
/// then restores what it answered before (an outer override, or the process's
/// own store).
class ScopedRegistryStore final
{
public:
    explicit ScopedRegistryStore(IRegistryStore& oStore)
        : m_poPrevious(IRegistryStore::GetForTesting())
    {
        IRegistryStore::SetForTesting(&oStore);
    }
    ~ScopedRegistryStore() { IRegistryStore::SetForTesting(m_poPrevious); }
    ScopedRegistryStore(const ScopedRegistryStore&) = delete;
    ScopedRegistryStore& operator=(const ScopedRegistryStore&) = delete;

private:
    IRegistryStore* m_poPrevious;  ///< the override before this one, or null
};

}  // namespace platform
