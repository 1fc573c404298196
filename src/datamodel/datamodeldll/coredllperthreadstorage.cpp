#include "datamodel/datamodeldll/coredllperthreadstorage.h"

#include "datamodel/attributes/capabilitydictionary.h"
#include "datamodel/attributes/capabilityidwithcontext.h"
#include "datamodel/attributes/featuredictionary.h"
#include "datamodel/attributes/featureidwithcontext.h"
#include "datamodel/attributes/listofvaluesitemid.h"
#include "datamodel/attributes/valuedictionary.h"
#include "platform/threads/threadexit.h"
#include "utilities/debuggingandexceptions/velkorexception.h"
#include "utilities/utilitiesdll/criticalresource.h"
#include "utilities/utilitiesdll/ownedcriticalresource.h"
#include "utilities/utilitiesdll/utilitiesdllperthreadstorage.h"

#include <algorithm>
#include <atomic>
#include <new>

namespace
{

// What a thread reaches without a lock: its block, and the pools its pooled
// allocations go to while a redirection is in force. Trivially destructible,
// so it stays readable during the thread's exit callbacks.
struct ThreadSlot
{
    CoreDllPerThreadStorage* poBlock;
    CoreDllPoolSet* poRedirectedPools;
};
thread_local ThreadSlot t_oSlot = {nullptr, nullptr};

// 0 while the slot is held, TLS_OUT_OF_INDEXES before the first block and after
// the process clean-up.
std::atomic<DWORD> g_dwTlsIndex{TLS_OUT_OF_INDEXES};
// Whether the process clean-up ran; no slot is taken again afterwards.
std::atomic<bool> g_fReleased{false};

// The lock and the list of blocks are made on first use and never destroyed,
// so that they outlive every exit-time clean-up that needs them.
CriticalResource& AllocatedObjectsVectorResource()
{
    static CriticalResource* s_poResource = new CriticalResource(u"AllocatedObjectsVectorResource");
    return *s_poResource;
}

std::vector<CoreDllPerThreadStorage*>& AllocatedObjects()
{
    static auto* s_pvpoBlocks = new std::vector<CoreDllPerThreadStorage*>();
    return *s_pvpoBlocks;
}

void RemoveFromList(CoreDllPerThreadStorage* poBlock)
{
    std::vector<CoreDllPerThreadStorage*>& vpoBlocks = AllocatedObjects();
    const auto it = std::find(vpoBlocks.begin(), vpoBlocks.end(), poBlock);
    if (it != vpoBlocks.end())
        vpoBlocks.erase(it);
}

// The pools the calling thread's allocations go to, making its block on first
// use. Every pooled new comes here: the slot is read once and no exported
// function is called (each would be a call through the procedure linkage table
// and another `__tls_get_addr`) unless the thread has no block yet.
CoreDllPoolSet& CallingThreadPools()
{
    ThreadSlot& oSlot = t_oSlot;
    if (oSlot.poRedirectedPools != nullptr)
        return *oSlot.poRedirectedPools;
    CoreDllPerThreadStorage* poBlock = oSlot.poBlock;
    if (poBlock == nullptr)
        poBlock = CoreDllPerThreadStorage::GetCoreDllPerThreadStorageObjectWorker();
    return poBlock->GetPools();
}

/// The key of a feature's capability of one type in the constant maps.
std::uint64_t ConstantCapabilityKey(DataModelIds::tagFeatureEnum eFeature,
                                    DataModelIds::CapabilityTypeEnum eType)
{
    return static_cast<std::uint64_t>(static_cast<std::uint32_t>(eFeature)) << 32 |
           static_cast<std::uint32_t>(eType);
}

}  // namespace

// ----------------------------------------------------------------------------
// Pools

void* CoreDllMemory::AllocateFromPool(CoreDllPoolEnum ePool, std::size_t nBytes)
{
    return CallingThreadPools().Get(ePool).AllocateFromPool(nBytes);
}

void CoreDllMemory::ReturnToPool(CoreDllPoolEnum ePool, void* pvBlock) noexcept
{
    if (pvBlock == nullptr)
        return;
    // A release must not fail: without any block (after the process clean-up)
    // the block stays with the chunk it was carved from.
    ThreadSlot& oSlot = t_oSlot;
    CoreDllPoolSet* poPools = oSlot.poRedirectedPools;
    if (poPools == nullptr)
    {
        CoreDllPerThreadStorage* poBlock = oSlot.poBlock;
        if (poBlock == nullptr)
        {
            try
            {
                poBlock = CoreDllPerThreadStorage::GetCoreDllPerThreadStorageObjectWorker();
            }
            catch (...)
            {
                return;
            }
        }
        poPools = &poBlock->GetPools();
    }
    poPools->Get(ePool).ReturnToPool(pvBlock, 0);
}

void CoreDllMemory::SortCallingThreadFreeLists() noexcept
{
    if (CoreDllPerThreadStorage* poBlock = CoreDllPerThreadStorage::PeekCallingThreadBlock())
        poBlock->GetPools().SortFreeLists();
    UtilitiesDllPerThreadStorage::SortCallingThreadPoolFreeList();
}

CoreDllPerThreadStorage::PoolRedirection::PoolRedirection(CoreDllPoolSet& oPools)
    : m_poPrevious(t_oSlot.poRedirectedPools)
{
    t_oSlot.poRedirectedPools = &oPools;
}

CoreDllPerThreadStorage::PoolRedirection::~PoolRedirection()
{
    t_oSlot.poRedirectedPools = m_poPrevious;
}

// ----------------------------------------------------------------------------
// Blocks

CoreDllPerThreadStorage::CoreDllPerThreadStorage() = default;

CoreDllPerThreadStorage::~CoreDllPerThreadStorage()
{
    // Members go in reverse order: context sets, constant identifiers,
    // dictionaries (capability, value, feature), pools last, so that what the
    // members release can still go back to the pools.
}

CoreDllPerThreadStorage* CoreDllPerThreadStorage::PeekCallingThreadBlock() noexcept
{
    return t_oSlot.poBlock;
}

CoreDllPerThreadStorage* CoreDllPerThreadStorage::GetCoreDllPerThreadStorageObjectWorker()
{
    if (t_oSlot.poBlock != nullptr)
        return t_oSlot.poBlock;
    const OwnedCriticalResource oLock(AllocatedObjectsVectorResource(), __FILE__, __LINE__, false);
    if (t_oSlot.poBlock != nullptr)
        return t_oSlot.poBlock;
    if (g_dwTlsIndex.load() == TLS_OUT_OF_INDEXES && !g_fReleased.load())
        g_dwTlsIndex.store(0);

    CoreDllPerThreadStorage* poBlock = new (std::nothrow) CoreDllPerThreadStorage();
    if (poBlock == nullptr)
        QD_THROW(ExceptionOutOfMemory);
    try
    {
        AllocatedObjects().push_back(poBlock);
    }
    catch (...)
    {
        delete poBlock;
        throw;
    }
    t_oSlot.poBlock = poBlock;
    // Have the platform call the thread-detach clean-up when this thread ends.
    platform::WatchCurrentThreadExit();
    return poBlock;
}

void CoreDllPerThreadStorage::DestroyBlock(CoreDllPerThreadStorage* poBlock)
{
    delete poBlock;
}

void CoreDllPerThreadStorage::CleanUpDueToThreadDetach()
{
    if (g_dwTlsIndex.load() == TLS_OUT_OF_INDEXES)
        return;
    const OwnedCriticalResource oLock(AllocatedObjectsVectorResource(), __FILE__, __LINE__, false);
    CoreDllPerThreadStorage* poBlock = t_oSlot.poBlock;
    if (poBlock == nullptr)
        return;
    RemoveFromList(poBlock);
    // The slot keeps the block while it is destroyed: what the block releases
    // goes back to its own pools, which go last.
    DestroyBlock(poBlock);
    t_oSlot.poBlock = nullptr;
}

void CoreDllPerThreadStorage::CleanUpDueToDllProcessDetach()
{
    if (g_dwTlsIndex.load() == TLS_OUT_OF_INDEXES)
        return;
    const OwnedCriticalResource oLock(AllocatedObjectsVectorResource(), __FILE__, __LINE__, false);
    std::vector<CoreDllPerThreadStorage*>& vpoBlocks = AllocatedObjects();
    CoreDllPerThreadStorage* poSurvivor = t_oSlot.poBlock;
    if (poSurvivor == nullptr && !vpoBlocks.empty())
    {
        poSurvivor = vpoBlocks.front();
        t_oSlot.poBlock = poSurvivor;
    }
    // Merge first: what destroying another block releases goes to the calling
    // thread's pools, which must own the chunks those blocks came from.
    for (std::size_t i = 0; i < vpoBlocks.size();)
    {
        CoreDllPerThreadStorage* poOther = vpoBlocks[i];
        if (poOther == poSurvivor)
        {
            ++i;
            continue;
        }
        vpoBlocks.erase(vpoBlocks.begin() + static_cast<std::ptrdiff_t>(i));
        poSurvivor->TakeOwnershipOfMemoryPoolsAtDllProcessDetach(*poOther);
        DestroyBlock(poOther);
    }
    if (poSurvivor != nullptr)
    {
        RemoveFromList(poSurvivor);
        DestroyBlock(poSurvivor);
        t_oSlot.poBlock = nullptr;
    }
    vpoBlocks.clear();
    g_dwTlsIndex.store(TLS_OUT_OF_INDEXES);
    g_fReleased.store(true);
}

void CoreDllPerThreadStorage::TakeOwnershipOfMemoryPoolsAtDllProcessDetach(
    CoreDllPerThreadStorage& oOther)
{
    m_oPools.TakeOverFreeBlocksOf(oOther.m_oPools);
}

DWORD CoreDllPerThreadStorage::GetCoreDllTlsIndex()
{
    return g_dwTlsIndex.load();
}

std::size_t CoreDllPerThreadStorage::GetAllocatedObjectCount()
{
    const OwnedCriticalResource oLock(AllocatedObjectsVectorResource(), __FILE__, __LINE__, false);
    return AllocatedObjects().size();
}

bool CoreDllPerThreadStorage::IsRegistered(const CoreDllPerThreadStorage* poBlock)
{
    const OwnedCriticalResource oLock(AllocatedObjectsVectorResource(), __FILE__, __LINE__, false);
    const std::vector<CoreDllPerThreadStorage*>& vpoBlocks = AllocatedObjects();
    return std::find(vpoBlocks.begin(), vpoBlocks.end(), poBlock) != vpoBlocks.end();
}

// ----------------------------------------------------------------------------
// Dictionaries

FeatureDictionary& CoreDllPerThreadStorage::GetFeatureDictionary()
{
    if (m_poFeatureDictionary == nullptr)
        m_poFeatureDictionary = std::make_unique<FeatureDictionary>();
    return *m_poFeatureDictionary;
}

ValueDictionary& CoreDllPerThreadStorage::GetValueDictionary()
{
    if (m_poValueDictionary == nullptr)
        m_poValueDictionary = std::make_unique<ValueDictionary>();
    return *m_poValueDictionary;
}

CapabilityDictionary& CoreDllPerThreadStorage::GetCapabilityDictionary()
{
    if (m_poCapabilityDictionary == nullptr)
        m_poCapabilityDictionary = std::make_unique<CapabilityDictionary>();
    return *m_poCapabilityDictionary;
}

// ----------------------------------------------------------------------------
// Constant identifiers
//
// The caches were specified with a short list of numbers each (features 1, 210,
// 567, 197, 198, 199, 188, 200, 189, 642, 332, 638, 636 and 827; contexts of 2,
// 286, 197, 198, 199, 188 with item 0, 200 and 189; capabilities (2, 24004),
// (162, 24005), (153, 24005), (635, 24005), (63, 24005); one capability context
// (2, 24004)), answering the job-level identifier for every other number. That
// answer names another setting than the one asked for, so every number gets an
// identifier of its own here, made on the first request of the thread and kept
// at one address until the thread's block is freed.

const FeatureId& CoreDllPerThreadStorage::GetConstantFeatureId(
    DataModelIds::tagFeatureEnum eFeature)
{
    CoreDllPerThreadStorage& oBlock = Get();
    if (eFeature == DataModelIds::FEAT_JOB)
        return oBlock.m_oConstantJobFeatureId;
    std::unique_ptr<FeatureId>& poCached = oBlock.m_oConstantFeatureIds[eFeature];
    if (poCached == nullptr)
    {
        // The block comes from this thread's own pool, whatever redirection is
        // in force: the object lives as long as this thread's block.
        void* pvBlock = oBlock.m_oPools.Get(CoreDllPoolEnum::FeatureId).AllocateFromPool(0);
        poCached.reset(new (pvBlock) FeatureId(eFeature));
    }
    return *poCached;
}

const FeatureIdWithContext& CoreDllPerThreadStorage::GetConstantFeatureIdWithContext(
    DataModelIds::tagFeatureEnum eFeature)
{
    CoreDllPerThreadStorage& oBlock = Get();
    std::unique_ptr<FeatureIdWithContext>& poCached =
        oBlock.m_oConstantFeatureIdsWithContext[eFeature];
    if (poCached == nullptr)
    {
        void* pvBlock =
            oBlock.m_oPools.Get(CoreDllPoolEnum::FeatureIdWithContext).AllocateFromPool(0);
        FeatureIdWithContext* poPath = nullptr;
        try
        {
            // Member 188 is a list feature: its constant path names item 0.
            if (eFeature == 188)
                poPath =
                    new (pvBlock) FeatureIdWithContext(FeatureId(eFeature), ListOfValuesItemId(0));
            else
                poPath = new (pvBlock) FeatureIdWithContext(FeatureId(eFeature));
        }
        catch (...)
        {
            oBlock.m_oPools.Get(CoreDllPoolEnum::FeatureIdWithContext).ReturnToPool(pvBlock, 0);
            throw;
        }
        poCached.reset(poPath);
    }
    return *poCached;
}

const CapabilityId& CoreDllPerThreadStorage::GetConstantCapabilityId(
    DataModelIds::tagFeatureEnum eFeature, DataModelIds::CapabilityTypeEnum eType)
{
    CoreDllPerThreadStorage& oBlock = Get();
    std::unique_ptr<CapabilityId>& poCached =
        oBlock.m_oConstantCapabilityIds[ConstantCapabilityKey(eFeature, eType)];
    if (poCached == nullptr)
    {
        void* pvBlock = oBlock.m_oPools.Get(CoreDllPoolEnum::CapabilityId).AllocateFromPool(0);
        poCached.reset(new (pvBlock) CapabilityId(eFeature, eType));
    }
    return *poCached;
}

const CapabilityIdWithContext& CoreDllPerThreadStorage::GetConstantCapabilityIdWithContext(
    DataModelIds::tagFeatureEnum eFeature, DataModelIds::CapabilityTypeEnum eType)
{
    CoreDllPerThreadStorage& oBlock = Get();
    std::unique_ptr<CapabilityIdWithContext>& poCached =
        oBlock.m_oConstantCapabilityIdsWithContext[ConstantCapabilityKey(eFeature, eType)];
    if (poCached == nullptr)
    {
        void* pvBlock =
            oBlock.m_oPools.Get(CoreDllPoolEnum::CapabilityIdWithContext).AllocateFromPool(0);
        CapabilityIdWithContext* poPath = nullptr;
        try
        {
            poPath = new (pvBlock)
                CapabilityIdWithContext(FeatureIdWithContext(), CapabilityId(eFeature, eType));
        }
        catch (...)
        {
            oBlock.m_oPools.Get(CoreDllPoolEnum::CapabilityIdWithContext).ReturnToPool(pvBlock, 0);
            throw;
        }
        poCached.reset(poPath);
    }
    return *poCached;
}

// ----------------------------------------------------------------------------
// Context sets

const CoreDllPerThreadStorage::CachedObject* CoreDllPerThreadStorage::FindCachedObject(
    std::int32_t iKey) const
{
    const auto it = m_oCachedContextSets.find(iKey);
    return it == m_oCachedContextSets.end() ? nullptr : it->second.get();
}

void CoreDllPerThreadStorage::AddCachedObject(std::int32_t iKey,
                                              std::unique_ptr<CachedObject> poObject)
{
    m_oCachedContextSets.emplace(iKey, std::move(poObject));
}
