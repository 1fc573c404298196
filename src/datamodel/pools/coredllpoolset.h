// CoreDllPoolSet: the twenty-one named memory pools of the core library, as a
// thread's block (or the shared compiled-in vocabulary) holds them.
#pragma once

#include "datamodel/pools/coredllmemory.h"
#include "utilities/utilitiesdll/fixedblocksizememorypool.h"

#include <array>

/// Constructs the pools in the order of the pool table and destroys them in
/// the reverse order. Not synchronised: one thread uses a set at a time.
class QDENGINE_API CoreDllPoolSet
{
public:
    CoreDllPoolSet();
    CoreDllPoolSet(const CoreDllPoolSet&) = delete;
    CoreDllPoolSet& operator=(const CoreDllPoolSet&) = delete;
    ~CoreDllPoolSet() = default;

    FixedBlockSizeMemoryPool& Get(CoreDllPoolEnum ePool)
    {
        return *m_apoPools[static_cast<std::size_t>(ePool)];
    }
    /// Every pool absorbs the pool of the same position in `oOther`, in order.
    void TakeOverFreeBlocksOf(CoreDllPoolSet& oOther);
    /// Every pool orders its free list by address (`SortFreeList`).
    void SortFreeLists() noexcept
    {
        for (FixedBlockSizeMemoryPool* po : m_apoPools)
            po->SortFreeList();
    }

private:
#define QD_CORE_DLL_POOL(id, name, blockSize, blocksPerChunk) \
    FixedBlockSizeMemoryPool m_oPool##id{u"" name, blockSize, blocksPerChunk, true, false};
#include "datamodel/pools/coredllpools.def"
#undef QD_CORE_DLL_POOL
    std::array<FixedBlockSizeMemoryPool*, static_cast<std::size_t>(CoreDllPoolEnum::Count)>
        m_apoPools;
};
