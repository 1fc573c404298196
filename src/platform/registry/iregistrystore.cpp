// The process's registry store and its replacement in tests.
#include "platform/registry/iregistrystore.h"

#include "platform/registry/sqliteregistrystore.h"

#include <atomic>
#include <mutex>

namespace platform
{

namespace
{

std::atomic<IRegistryStore*> s_poTestingStore{nullptr};
std::atomic<SqliteRegistryStore*> s_poProcessStore{nullptr};
std::mutex s_mtxProcessStore;  ///< guards the making and replacing of the process's store
std::atomic<std::uint64_t> s_uiGeneration{1};

}  // namespace

IRegistryStore& IRegistryStore::Default()
{
    if (IRegistryStore* poTesting = s_poTestingStore.load(std::memory_order_acquire))
        return *poTesting;
    if (SqliteRegistryStore* poStore = s_poProcessStore.load(std::memory_order_acquire))
        return *poStore;
    // Made on first use, so that the machine root is read after the process
    // (or the test program) has chosen it; never destroyed, so that code that
    // runs during exit still finds it.
    std::lock_guard<std::mutex> oLock(s_mtxProcessStore);
    SqliteRegistryStore* poStore = s_poProcessStore.load(std::memory_order_acquire);
    if (poStore == nullptr)
    {
        poStore = new SqliteRegistryStore(SqliteRegistryStore::Options{
            SqliteRegistryStore::GetDefaultFolder(), std::string(), 5000});
        s_poProcessStore.store(poStore, std::memory_order_release);
    }
    return *poStore;
}

void IRegistryStore::SetForTesting(IRegistryStore* po)
{
    s_poTestingStore.store(po, std::memory_order_release);
    s_uiGeneration.fetch_add(1, std::memory_order_acq_rel);
}

std::uint64_t IRegistryStore::GetWriteMark(std::u16string_view) const
{
    return 0;
}

std::uint64_t IRegistryStore::GetDefaultGeneration()
{
    return s_uiGeneration.load(std::memory_order_acquire);
}

IRegistryStore* IRegistryStore::GetForTesting()
{
    return s_poTestingStore.load(std::memory_order_acquire);
}

void IRegistryStore::ReopenForTesting()
{
    std::lock_guard<std::mutex> oLock(s_mtxProcessStore);
    delete s_poProcessStore.exchange(nullptr, std::memory_order_acq_rel);
    s_uiGeneration.fetch_add(1, std::memory_order_acq_rel);
}

}  // namespace platform
