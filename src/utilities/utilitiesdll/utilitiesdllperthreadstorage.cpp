// The support library's per-thread blocks, their registry and the spare pool.
//
// The exceptions thrown here carry the line of their throw site in this file,
// as every exception of the system does (QD_THROW), rather than fixed line
// numbers of their own: the identifier that users are shown (kind, code,
// line) then leads to the place in this source where the failure was found.
#include "utilities/utilitiesdll/utilitiesdllperthreadstorage.h"

#include "platform/threads/threadexit.h"
#include "utilities/debuggingandexceptions/constraintexecutioncontextstack.h"
#include "utilities/debuggingandexceptions/executioncontextstack.h"
#include "utilities/debuggingandexceptions/velkorexception.h"
#include "utilities/utilitiesdll/globalcaches.h"
#include "utilities/utilitiesdll/ownedcriticalresource.h"
#include "utilities/utilitiesdll/staticlibcriticalresource.h"

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstdlib>
#include <new>
#include <vector>

namespace
{

constexpr char16_t kSharedPtrPoolName[] = u"struct SharedPtrInfoStruct";
constexpr std::uint64_t kSharedPtrBlockSize = 16;
constexpr std::uint64_t kSharedPtrBlocksPerChunk = 4000;

// Globals of the storage. All are constant-initialised and hold plain values
// or pointers, so they are valid before the load-time set-up and after the exit
// clean-up; the set-up and tear-down functions below give them their life.

/// The storage state marker (StorageStateEnum).
std::atomic<std::int32_t> g_iStorageState{UtilitiesDllPerThreadStorage::kStorageNone};
/// m_soAllocatedObjectsVectorResource: guards the registry, the spare pool and
/// the marker changes made while a block is created. Recursive: the block
/// destructor takes it again inside the process clean-up.
StaticLibCriticalResource g_oAllocatedObjectsVectorResource;
/// m_vpoAllocatedObjects: every live block, in creation order.
std::vector<UtilitiesDllPerThreadStorage*>* g_pvpoAllocatedObjects = nullptr;
/// m_soSharedPtrMemoryPoolForNewThreads, built in place at load.
alignas(FixedBlockSizeMemoryPool) unsigned char g_abSparePool[sizeof(FixedBlockSizeMemoryPool)];
bool g_fSparePoolConstructed = false;

FixedBlockSizeMemoryPool& SparePool()
{
    return *std::launder(reinterpret_cast<FixedBlockSizeMemoryPool*>(g_abSparePool));
}

// The fallback stacks of the degraded state: made on first use, destroyed at
// process exit. Shared by every thread that reaches them; they are not guarded
// (the state exists only after an allocation has failed).
template <class Stack>
Stack& FallbackStack()
{
    static Stack* const s_poStack = []
    {
        Stack* poStack = new Stack();
        std::atexit([] { delete s_poStack; });
        return poStack;
    }();
    return *s_poStack;
}

}  // namespace

DWORD UtilitiesDllPerThreadStorage::s_dwTlsIndex = TLS_OUT_OF_INDEXES;

DWORD GetUtilitiesDllTlsData()
{
    return UtilitiesDllPerThreadStorage::s_dwTlsIndex;
}

UtilitiesDllPerThreadStorage::UtilitiesDllPerThreadStorage()
    : m_oSharedPtrMemoryPool(kSharedPtrPoolName, kSharedPtrBlockSize, kSharedPtrBlocksPerChunk,
                             true, false),
      m_poExecutionContextStack(nullptr),
      m_poConstraintExecutionContextStack(nullptr),
      m_poVDevmodePropertyBagCache(nullptr),
      m_poVDevmodeAttributeBytesIndexedListCache(nullptr),
      m_poDeviceSettingsManagerCache(nullptr),
      m_poPCLHalftonesCache(nullptr)
{
}

UtilitiesDllPerThreadStorage::~UtilitiesDllPerThreadStorage()
{
    delete static_cast<GlobalCaches::VDevmodePropertyBagCache*>(m_poVDevmodePropertyBagCache);
    m_poVDevmodePropertyBagCache = nullptr;
    delete static_cast<GlobalCaches::VDevmodeAttributeBytesIndexedListCache*>(
        m_poVDevmodeAttributeBytesIndexedListCache);
    m_poVDevmodeAttributeBytesIndexedListCache = nullptr;
    delete static_cast<GlobalCaches::DeviceSettingsManagerCache*>(m_poDeviceSettingsManagerCache);
    m_poDeviceSettingsManagerCache = nullptr;
    delete static_cast<GlobalCaches::PCLHalftonesCache*>(m_poPCLHalftonesCache);
    m_poPCLHalftonesCache = nullptr;
    delete m_poExecutionContextStack;
    m_poExecutionContextStack = nullptr;
    delete m_poConstraintExecutionContextStack;
    m_poConstraintExecutionContextStack = nullptr;

    {
        OwnedCriticalResource oLock(g_oAllocatedObjectsVectorResource, __FILE__, __LINE__, false);
        if (platform::TlsGetValue(s_dwTlsIndex) == this)
            m_oSharedPtrMemoryPool.RecycleMemoryPoolFreeListWithGlobalMemoryPoolManager();
        if (g_fSparePoolConstructed)
            SparePool().CombineOtherMemoryPoolWithThisOne(m_oSharedPtrMemoryPool);
    }
    // The pool's destructor runs after this body.
}

FixedBlockSizeMemoryPool& UtilitiesDllPerThreadStorage::GetSharedPtrMemoryPool()
{
    return GetUtilitiesDllPerThreadStorageObject().m_oSharedPtrMemoryPool;
}

UtilitiesDllPerThreadStorage& UtilitiesDllPerThreadStorage::GetUtilitiesDllPerThreadStorageObject()
{
    if (void* pvBlock = platform::TlsGetValue(s_dwTlsIndex))
        return *static_cast<UtilitiesDllPerThreadStorage*>(pvBlock);

    OwnedCriticalResource oLock(g_oAllocatedObjectsVectorResource, __FILE__, __LINE__, false);
    const std::int32_t iRememberedState = g_iStorageState.load();
    auto* poBlock = static_cast<UtilitiesDllPerThreadStorage*>(platform::TlsGetValue(s_dwTlsIndex));
    if (poBlock == nullptr)
    {
        // Without a slot (before the set-up or after the exit clean-up) a block
        // could never be found again: refuse instead of leaking one per call.
        if (s_dwTlsIndex == TLS_OUT_OF_INDEXES || g_pvpoAllocatedObjects == nullptr)
            QD_THROW_WITHOUT_STACK(ExceptionAccessPriorToInitialization);
        poBlock = CreateBlockLocked();
    }
    g_iStorageState.store(iRememberedState == kStorageDegraded ? kStorageReady : iRememberedState);
    return *poBlock;
}

UtilitiesDllPerThreadStorage* UtilitiesDllPerThreadStorage::CreateBlockLocked()
{
    // Room in the registry first, so that nothing can fail after the block
    // exists.
    void* pvBlock = nullptr;
    try
    {
        // Grown by doubling, as a push would grow it: one more each time
        // would copy the whole registry for every thread.
        if (g_pvpoAllocatedObjects->size() == g_pvpoAllocatedObjects->capacity())
            g_pvpoAllocatedObjects->reserve(
                std::max<std::size_t>(16, g_pvpoAllocatedObjects->capacity() * 2));
        pvBlock = std::calloc(1, sizeof(UtilitiesDllPerThreadStorage));
    }
    catch (const std::bad_alloc&)
    {
        pvBlock = nullptr;
    }
    if (pvBlock == nullptr)
    {
        g_iStorageState.store(kStorageDegraded);
        QD_THROW_WITHOUT_STACK(ExceptionOutOfMemory);
    }
    auto* poBlock = new (pvBlock) UtilitiesDllPerThreadStorage();
    if (g_fSparePoolConstructed)
        poBlock->m_oSharedPtrMemoryPool.CombineOtherMemoryPoolWithThisOne(SparePool());
    g_pvpoAllocatedObjects->push_back(poBlock);
    platform::TlsSetValue(s_dwTlsIndex, poBlock);
    platform::WatchCurrentThreadExit();
    return poBlock;
}

void UtilitiesDllPerThreadStorage::DestroyBlock(UtilitiesDllPerThreadStorage* poBlock)
{
    poBlock->~UtilitiesDllPerThreadStorage();
    std::free(poBlock);
}

ExecutionContextStack& UtilitiesDllPerThreadStorage::GetExecutionContextStack()
{
    const std::int32_t iState = g_iStorageState.load();
    if (iState == kStorageNone)
    {
        g_iStorageState.store(kStorageDegraded);
        QD_THROW_WITHOUT_STACK(ExceptionAccessPriorToInitialization);
    }
    if (iState == kStorageDegraded)
        return FallbackStack<ExecutionContextStack>();
    UtilitiesDllPerThreadStorage& oBlock = GetUtilitiesDllPerThreadStorageObject();
    if (oBlock.m_poExecutionContextStack == nullptr)
    {
        oBlock.m_poExecutionContextStack = new (std::nothrow) ExecutionContextStack();
        if (oBlock.m_poExecutionContextStack == nullptr)
        {
            g_iStorageState.store(kStorageDegraded);
            QD_THROW_WITHOUT_STACK(ExceptionAutoPtrNull);
        }
    }
    return *oBlock.m_poExecutionContextStack;
}

ConstraintExecutionContextStack& UtilitiesDllPerThreadStorage::GetConstraintExecutionContextStack()
{
    const std::int32_t iState = g_iStorageState.load();
    if (iState == kStorageNone)
    {
        g_iStorageState.store(kStorageDegraded);
        QD_THROW_WITHOUT_STACK(ExceptionAccessPriorToInitialization);
    }
    if (iState == kStorageDegraded)
        return FallbackStack<ConstraintExecutionContextStack>();
    UtilitiesDllPerThreadStorage& oBlock = GetUtilitiesDllPerThreadStorageObject();
    if (oBlock.m_poConstraintExecutionContextStack == nullptr)
    {
        oBlock.m_poConstraintExecutionContextStack =
            new (std::nothrow) ConstraintExecutionContextStack();
        if (oBlock.m_poConstraintExecutionContextStack == nullptr)
        {
            g_iStorageState.store(kStorageDegraded);
            QD_THROW_WITHOUT_STACK(ExceptionAutoPtrNull);
        }
    }
    return *oBlock.m_poConstraintExecutionContextStack;
}

namespace
{

/// Makes the cache of a slot on first use; null when it cannot be made.
template <class Cache>
void* GetOrCreateCache(void*& pvSlot, const char16_t* pszName)
{
    if (pvSlot == nullptr)
        pvSlot = new (std::nothrow) Cache(CVString(pszName));
    return pvSlot;
}

/// Makes a bounded cache of a slot on first use (GlobalCaches::kVDevmodeCacheLimit
/// entries; new keys beyond it evict the lowest-rated ones); null when it
/// cannot be made.
template <class Cache>
void* GetOrCreateBoundedCache(void*& pvSlot, const char16_t* pszName)
{
    if (pvSlot == nullptr)
    {
        auto* poCache = new (std::nothrow) Cache(CVString(pszName));
        if (poCache != nullptr)
            poCache->SetLimit(true, GlobalCaches::kVDevmodeCacheLimit,
                              GlobalCaches::kVDevmodeCacheTrimCount);
        pvSlot = poCache;
    }
    return pvSlot;
}

}  // namespace

void* UtilitiesDllPerThreadStorage::GetVDevmodePropertyBagCache()
{
    if (g_iStorageState.load() == kStorageNone)
        QD_THROW_WITHOUT_STACK(ExceptionAccessPriorToInitialization);
    void* pvCache = GetOrCreateBoundedCache<GlobalCaches::VDevmodePropertyBagCache>(
        GetUtilitiesDllPerThreadStorageObject().m_poVDevmodePropertyBagCache,
        u"VDevmodePropertyBagCache");
    if (pvCache == nullptr)
        QD_THROW(ExceptionAutoPtrNull);
    return pvCache;
}

void* UtilitiesDllPerThreadStorage::GetVDevmodeAttributeBytesIndexedListCache()
{
    if (g_iStorageState.load() == kStorageNone)
        QD_THROW_WITHOUT_STACK(ExceptionAccessPriorToInitialization);
    void* pvCache = GetOrCreateBoundedCache<GlobalCaches::VDevmodeAttributeBytesIndexedListCache>(
        GetUtilitiesDllPerThreadStorageObject().m_poVDevmodeAttributeBytesIndexedListCache,
        u"VDevmodeAttributeBytesIndexedListCache");
    if (pvCache == nullptr)
        QD_THROW(ExceptionAutoPtrNull);
    return pvCache;
}

void* UtilitiesDllPerThreadStorage::GetDeviceSettingsManagerCache()
{
    if (g_iStorageState.load() == kStorageNone)
        QD_THROW_WITHOUT_STACK(ExceptionAccessPriorToInitialization);
    void* pvCache = GetOrCreateCache<GlobalCaches::DeviceSettingsManagerCache>(
        GetUtilitiesDllPerThreadStorageObject().m_poDeviceSettingsManagerCache,
        u"DeviceSettingsManager Cache");
    if (pvCache == nullptr)
        QD_THROW(ExceptionAutoPtrNull);
    return pvCache;
}

void* UtilitiesDllPerThreadStorage::GetPCLHalftonesCache()
{
    if (g_iStorageState.load() == kStorageNone)
        QD_THROW_WITHOUT_STACK(ExceptionAccessPriorToInitialization);
    void* pvCache = GetOrCreateBoundedCache<GlobalCaches::PCLHalftonesCache>(
        GetUtilitiesDllPerThreadStorageObject().m_poPCLHalftonesCache, u"PCL Halftones Cache");
    if (pvCache == nullptr)
        QD_THROW(ExceptionAutoPtrNull);
    return pvCache;
}

void UtilitiesDllPerThreadStorage::InitializeDueToProcessAttach()
{
    s_dwTlsIndex = platform::TlsAlloc();
    g_iStorageState.store(kStorageReady);
}

void UtilitiesDllPerThreadStorage::CleanUpDueToThreadDetach(bool /*fFlag*/)
{
    if (s_dwTlsIndex == TLS_OUT_OF_INDEXES)
        return;
    OwnedCriticalResource oLock(g_oAllocatedObjectsVectorResource, __FILE__, __LINE__, false);
    auto* poBlock = static_cast<UtilitiesDllPerThreadStorage*>(platform::TlsGetValue(s_dwTlsIndex));
    if (poBlock == nullptr)
        return;
    if (g_pvpoAllocatedObjects != nullptr)
    {
        auto it =
            std::find(g_pvpoAllocatedObjects->begin(), g_pvpoAllocatedObjects->end(), poBlock);
        if (it != g_pvpoAllocatedObjects->end())
            g_pvpoAllocatedObjects->erase(it);
    }
    // The slot still names the block while it is destroyed, so that the count
    // blocks its stacks release go back to its own pool.
    DestroyBlock(poBlock);
    platform::TlsSetValue(s_dwTlsIndex, nullptr);
}

void UtilitiesDllPerThreadStorage::CleanUpDueToProcessDetach()
{
    if (s_dwTlsIndex == TLS_OUT_OF_INDEXES)
        return;
    OwnedCriticalResource oLock(g_oAllocatedObjectsVectorResource, __FILE__, __LINE__, false);
    auto* poCurrent =
        static_cast<UtilitiesDllPerThreadStorage*>(platform::TlsGetValue(s_dwTlsIndex));
    if (g_pvpoAllocatedObjects != nullptr)
    {
        if (poCurrent == nullptr && !g_pvpoAllocatedObjects->empty())
        {
            poCurrent = g_pvpoAllocatedObjects->front();
            platform::TlsSetValue(s_dwTlsIndex, poCurrent);
        }
        const std::vector<UtilitiesDllPerThreadStorage*> vpoBlocks = *g_pvpoAllocatedObjects;
        for (UtilitiesDllPerThreadStorage* poBlock : vpoBlocks)
        {
            if (poBlock == poCurrent)
                continue;
            g_pvpoAllocatedObjects->erase(
                std::find(g_pvpoAllocatedObjects->begin(), g_pvpoAllocatedObjects->end(), poBlock));
            poCurrent->TakeOwnershipOfMemoryPoolsAtDllProcessDetach(*poBlock);
            DestroyBlock(poBlock);
        }
    }
    CleanUpDueToThreadDetach(true);
    g_iStorageState.store(kStorageNone);
    if (g_pvpoAllocatedObjects != nullptr)
        g_pvpoAllocatedObjects->clear();
    platform::TlsFree(s_dwTlsIndex);
    s_dwTlsIndex = TLS_OUT_OF_INDEXES;
}

void UtilitiesDllPerThreadStorage::TakeOwnershipOfMemoryPoolsAtDllProcessDetach(
    UtilitiesDllPerThreadStorage& oOther)
{
    m_oSharedPtrMemoryPool.CombineOtherMemoryPoolWithThisOne(oOther.m_oSharedPtrMemoryPool);
}

void UtilitiesDllPerThreadStorage::InitializeRegistryLock()
{
    g_oAllocatedObjectsVectorResource.Initialize();
}

void UtilitiesDllPerThreadStorage::InitializeRegistry()
{
    g_pvpoAllocatedObjects = new std::vector<UtilitiesDllPerThreadStorage*>;
}

void UtilitiesDllPerThreadStorage::InitializeSparePool()
{
    new (g_abSparePool) FixedBlockSizeMemoryPool(kSharedPtrPoolName, kSharedPtrBlockSize,
                                                 kSharedPtrBlocksPerChunk, true, false);
    g_fSparePoolConstructed = true;
}

void UtilitiesDllPerThreadStorage::DestroySparePool()
{
    if (!g_fSparePoolConstructed)
        return;
    g_fSparePoolConstructed = false;
    SparePool().~FixedBlockSizeMemoryPool();  // hands its free list to the manager
}

void UtilitiesDllPerThreadStorage::ReleaseRegistry()
{
    OwnedCriticalResource oLock(g_oAllocatedObjectsVectorResource, __FILE__, __LINE__, false);
    delete g_pvpoAllocatedObjects;
    g_pvpoAllocatedObjects = nullptr;
}

void UtilitiesDllPerThreadStorage::DeleteRegistryLock()
{
    g_oAllocatedObjectsVectorResource.Delete();
}

std::int32_t UtilitiesDllPerThreadStorage::GetStorageState()
{
    return g_iStorageState.load();
}

std::size_t UtilitiesDllPerThreadStorage::GetAllocatedObjectCount()
{
    OwnedCriticalResource oLock(g_oAllocatedObjectsVectorResource, __FILE__, __LINE__, false);
    return g_pvpoAllocatedObjects != nullptr ? g_pvpoAllocatedObjects->size() : 0;
}

bool UtilitiesDllPerThreadStorage::IsRegistered(const UtilitiesDllPerThreadStorage* poBlock)
{
    OwnedCriticalResource oLock(g_oAllocatedObjectsVectorResource, __FILE__, __LINE__, false);
    return g_pvpoAllocatedObjects != nullptr &&
           std::find(g_pvpoAllocatedObjects->begin(), g_pvpoAllocatedObjects->end(), poBlock) !=
               g_pvpoAllocatedObjects->end();
}

FixedBlockSizeMemoryPool& UtilitiesDllPerThreadStorage::GetSparePool()
{
    return SparePool();
}
