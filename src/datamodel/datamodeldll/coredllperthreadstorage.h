// CoreDllPerThreadStorage: the core library's block of per-thread data: its
// memory pools, the thread's views of the vocabularies, the caches of constant
// identifiers and of constant context sets.
#pragma once

#include "datamodel/attributes/capabilityid.h"
#include "datamodel/attributes/datamodelids.h"
#include "datamodel/attributes/featureid.h"
#include "datamodel/pools/coredllpoolset.h"
#include "platform/exports.h"
#include "platform/wintypes.h"
#include "utilities/utilitiesdll/sharedptr.h"

#include <cstdint>
#include <map>
#include <memory>
#include <unordered_map>
#include <utility>
#include <vector>

class CapabilityDictionary;
class CapabilityIdWithContext;
class ContextSet;
class FeatureDictionary;
class FeatureIdWithContext;
class ValueDictionary;

/// One block per thread, made on the thread's first request and freed when the
/// thread ends (the platform's thread-exit hook, before the support library's
/// pools) or at process exit, when the blocks of threads still alive pass their
/// pools to the exiting thread's block before they are destroyed. Everything
/// inside a block is used by its own thread only and takes no lock; the list of
/// blocks is guarded by the lock "AllocatedObjectsVectorResource".
///
/// Failure: a block that cannot be allocated raises `ExceptionOutOfMemory`.
class QDENGINE_API CoreDllPerThreadStorage
{
public:
    CoreDllPerThreadStorage(const CoreDllPerThreadStorage&) = delete;
    CoreDllPerThreadStorage& operator=(const CoreDllPerThreadStorage&) = delete;
    /// Clears the context-set cache, releases the constant identifiers, deletes
    /// the capability, value and feature dictionaries, then the pools go.
    ~CoreDllPerThreadStorage();

    // The block of the calling thread.
    /// The calling thread's block; made on first use.
    static CoreDllPerThreadStorage& Get()
    {
        CoreDllPerThreadStorage* poBlock = PeekCallingThreadBlock();
        return poBlock != nullptr ? *poBlock : *GetCoreDllPerThreadStorageObjectWorker();
    }
    /// The calling thread's block, or null when it has none; makes nothing.
    static CoreDllPerThreadStorage* PeekCallingThreadBlock() noexcept;
    /// The slow path of `Get`: under the list lock, the block or a new one.
    static CoreDllPerThreadStorage* GetCoreDllPerThreadStorageObjectWorker();

    // Life of the blocks.
    /// Frees the calling thread's block; its slot reads null afterwards.
    static void CleanUpDueToThreadDetach();
    /// At process exit: every other block's pools pass into the survivor (the
    /// calling thread's block, or the first listed one), the blocks are freed,
    /// the survivor last, and the slot is released. Nothing once released.
    static void CleanUpDueToDllProcessDetach();
    /// Every pool of this block absorbs the pool of the same position in `oOther`.
    void TakeOwnershipOfMemoryPoolsAtDllProcessDetach(CoreDllPerThreadStorage& oOther);

    // The thread's vocabularies, made on first use.
    FeatureDictionary& GetFeatureDictionary();
    ValueDictionary& GetValueDictionary();
    CapabilityDictionary& GetCapabilityDictionary();

    // Constant identifiers; each stays at one address until the thread's block
    // is freed. Every number gets an identifier of that number (see the .cpp).
    static const FeatureId& GetConstantFeatureId(DataModelIds::tagFeatureEnum eFeature);
    static const FeatureIdWithContext& GetConstantFeatureIdWithContext(
        DataModelIds::tagFeatureEnum eFeature);
    static const CapabilityId& GetConstantCapabilityId(DataModelIds::tagFeatureEnum eFeature,
                                                       DataModelIds::CapabilityTypeEnum eType);
    static const CapabilityIdWithContext& GetConstantCapabilityIdWithContext(
        DataModelIds::tagFeatureEnum eFeature, DataModelIds::CapabilityTypeEnum eType);

    // Constant context sets, cached by the factories of the named sets.
    /// A shared copy of the cached set, or a new empty pointer when `iKey` is
    /// absent (nothing is added).
    template <class T = ContextSet>
    static SharedPtr<T> GetCachedContextSet(std::int32_t iKey)
    {
        const CachedObject* poCached = Get().FindCachedObject(iKey);
        if (poCached == nullptr)
            return SharedPtr<T>();
        return static_cast<const CachedSharedObject<T>*>(poCached)->m_poObject;
    }
    /// Caches `poSet` under `iKey` unless the key is present (the first set stays).
    template <class T = ContextSet>
    static void CacheContextSet(std::int32_t iKey, const SharedPtr<T>& poSet)
    {
        CoreDllPerThreadStorage& oBlock = Get();
        if (oBlock.FindCachedObject(iKey) == nullptr)
            oBlock.AddCachedObject(iKey, std::make_unique<CachedSharedObject<T>>(poSet));
    }

    // Pools.
    /// The pools of this block.
    CoreDllPoolSet& GetPools() { return m_oPools; }
    /// Sends the calling thread's pooled allocations and releases to `oPools`
    /// for the scope of the object (used to build and destroy what the threads
    /// share, so that it depends on no thread's pools).
    class QDENGINE_API PoolRedirection
    {
    public:
        explicit PoolRedirection(CoreDllPoolSet& oPools);
        PoolRedirection(const PoolRedirection&) = delete;
        PoolRedirection& operator=(const PoolRedirection&) = delete;
        ~PoolRedirection();

    private:
        CoreDllPoolSet* m_poPrevious;
    };

    // State of the process, for tests and diagnostics.
    /// The thread-local slot: 0 while it is held, TLS_OUT_OF_INDEXES before the
    /// first block and after the process clean-up.
    static DWORD GetCoreDllTlsIndex();
    static std::size_t GetAllocatedObjectCount();
    static bool IsRegistered(const CoreDllPerThreadStorage* poBlock);

private:
    struct CachedObject
    {
        virtual ~CachedObject() = default;
    };
    template <class T>
    struct CachedSharedObject final : CachedObject
    {
        explicit CachedSharedObject(const SharedPtr<T>& poObject) : m_poObject(poObject) {}
        SharedPtr<T> m_poObject;
    };

    CoreDllPerThreadStorage();
    const CachedObject* FindCachedObject(std::int32_t iKey) const;
    void AddCachedObject(std::int32_t iKey, std::unique_ptr<CachedObject> poObject);
    /// Destroys the block and frees it; the caller holds the list lock.
    static void DestroyBlock(CoreDllPerThreadStorage* poBlock);

    CoreDllPoolSet m_oPools;  ///< first member: destroyed last
    std::unique_ptr<FeatureDictionary> m_poFeatureDictionary;
    std::unique_ptr<ValueDictionary> m_poValueDictionary;
    std::unique_ptr<CapabilityDictionary> m_poCapabilityDictionary;
    /// The job-level feature (2), embedded.
    FeatureId m_oConstantJobFeatureId{DataModelIds::FEAT_JOB};
    std::unordered_map<std::int32_t, std::unique_ptr<FeatureId>> m_oConstantFeatureIds;
    std::unordered_map<std::int32_t, std::unique_ptr<FeatureIdWithContext>>
        m_oConstantFeatureIdsWithContext;
    /// Keyed by the feature (high 32 bits) and the capability type (low 32 bits).
    std::unordered_map<std::uint64_t, std::unique_ptr<CapabilityId>> m_oConstantCapabilityIds;
    std::unordered_map<std::uint64_t, std::unique_ptr<CapabilityIdWithContext>>
        m_oConstantCapabilityIdsWithContext;
    std::map<std::int32_t, std::unique_ptr<CachedObject>> m_oCachedContextSets;
};
