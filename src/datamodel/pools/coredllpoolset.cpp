/*
 * Merges the free blocks of two pool sets position by position, through an array of pool addresses
 * filled in the pool table's order.
 */
#include "datamodel/pools/coredllpoolset.h"

CoreDllPoolSet::CoreDllPoolSet()
    : m_apoPools{
#define QD_CORE_DLL_POOL(id, name, blockSize, blocksPerChunk) &m_oPool##id,
#include "datamodel/pools/coredllpools.def"
#undef QD_CORE_DLL_POOL
      }
{
}

void CoreDllPoolSet::TakeOverFreeBlocksOf(CoreDllPoolSet& oOther)
{
    for (std::size_t i = 0; i < m_apoPools.size(); ++i)
        m_apoPools[i]->CombineOtherMemoryPoolWithThisOne(*oOther.m_apoPools[i]);
}
