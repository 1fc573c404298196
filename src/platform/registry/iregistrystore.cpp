// The process's registry store and its replacement in tests.
#include "platform/registry/iregistrystore.h"

#include "platform/registry/sqliteregistrystore.h"

#include <atomic>

namespace platform
{

namespace
{

std::atomic<IRegistryStore*> s_poTestingStore{nullptr};
std::atomic<std::uint64_t> s_uiGeneration{1};

}  // namespace

IRegistryStore& IRegistryStore::Default()
{
    if (IRegistryStore* poTesting = s_poTestingStore.load(std::memory_order_acquire))
        return *poTesting;
    // Made on first use, so that the machine root is read after the process
    // (or the test program) has chosen it; never destroyed, so that code that
    // runs during exit still finds it.
    static SqliteRegistryStore* const s_poStore = new SqliteRegistryStore(
        SqliteRegistryStore::Options{SqliteRegistryStore::GetDefaultFolder(), std::string(), 5000});
    return *s_poStore;
}

void IRegistryStore::SetForTesting(IRegistryStore* po)
{
    s_poTestingStore.store(po, std::memory_order_release);
    s_uiGeneration.fetch_add(1, std::memory_order_acq_rel);
}

std::uint64_t IRegistryStore::GetDefaultGeneration()
{
    return s_uiGeneration.load(std::memory_order_acquire);
}

}  // namespace platform
