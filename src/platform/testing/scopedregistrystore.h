// Installs a registry store as the process's store for the length of a scope.
#pragma once

#include "platform/registry/iregistrystore.h"

namespace platform
{

/// Makes IRegistryStore::Default() answer the given store until destruction,
/// then restores the process's own store. Not nested: the previous override is
/// not remembered.
class ScopedRegistryStore final
{
public:
    explicit ScopedRegistryStore(IRegistryStore& oStore) { IRegistryStore::SetForTesting(&oStore); }
    ~ScopedRegistryStore() { IRegistryStore::SetForTesting(nullptr); }
    ScopedRegistryStore(const ScopedRegistryStore&) = delete;
    ScopedRegistryStore& operator=(const ScopedRegistryStore&) = delete;
};

}  // namespace platform
