// Fixed-block pools and the process-wide manager that owns their chunks.
#include "utilities/utilitiesdll/fixedblocksizememorypool.h"

#include "utilities/debuggingandexceptions/testautomationsupport.h"
#include "utilities/utilitiesdll/ownedcriticalresource.h"
#include "utilities/utilitiesdll/staticlibcriticalresource.h"

#include <algorithm>
#include <cstddef>
#include <cstdlib>
#include <functional>
#include <map>
#include <new>
#include <string>
#include <utility>
#include <vector>

/// The one manager of the process: every chunk ever allocated and the spare
/// free lists that destroyed pools left behind, keyed by (block size, blocks
/// per chunk), equal keys in insertion order.
class FixedBlockSizeMemoryPoolManager
{
public:
    using Record = FixedBlockSizeMemoryPool::FreeListRecord;
    using Key = std::pair<std::uint64_t, std::uint64_t>;

    // Chunks stay here until DestroyManager frees them; no pool frees one. Free lists and spare
    // records only point into them.
    std::vector<void*> vpvChunks;
    // The map owns its records: Refill deletes the one it takes, DestroyManager the rest.
    std::multimap<Key, Record*> oSpareLists;
};

namespace
{

// `g_iManagerMark` goes from 0 to this value in InitializeManager and to the destroyed value in
// DestroyManager.
constexpr std::int32_t kManagerAlive = 99;
constexpr std::int32_t kManagerDestroyed = -67;
constexpr char16_t kSpareListName[] = u"Unassigned/Available";

// Zero-filled before load; set up and torn down by the library entry.
StaticLibCriticalResource g_oManagerLock;
// Created, used and deleted under `g_oManagerLock`.
FixedBlockSizeMemoryPoolManager* g_poManager = nullptr;
std::int32_t g_iManagerMark = 0;

// Copies at most kNameUnits - 1 units and fills the rest with zeros, so a longer name is cut but
// still terminated. A null source gives an empty name. The target must have room for kNameUnits
// units.
void CopyName(WCHAR* pszTarget, const WCHAR* pszSource)
{
    std::size_t i = 0;
    if (pszSource != nullptr)
    {
        for (; i + 1 < FixedBlockSizeMemoryPool::kNameUnits && pszSource[i] != 0; ++i)
            pszTarget[i] = pszSource[i];
    }
    for (; i < FixedBlockSizeMemoryPool::kNameUnits; ++i)
        pszTarget[i] = 0;
}

// Only the low 32 bits count, read as signed: 3000000000 comes out as -1294967296. Digits and the
// sign are ASCII, so each char widens directly to a UTF-16 unit.
std::u16string Number(std::uint64_t uiValue)
{
    // Printed as "%ld": a 32-bit signed value.
    const std::string s =
        std::to_string(static_cast<std::int32_t>(static_cast<std::uint32_t>(uiValue)));
    return std::u16string(s.begin(), s.end());
}

// The display convention: the length needed with the terminator; the text is
// copied only into a buffer that is large enough; a text over 0x7FFFFFFE units
// is written as an empty one.
std::uint64_t Deliver(std::u16string sText, WCHAR* pszBuffer, std::uint64_t cchBuffer)
{
    if (sText.size() > 0x7FFFFFFEu)
        sText.clear();
    const std::uint64_t cchNeeded = sText.size() + 1;
    // A null or short buffer is left untouched, so a caller can ask for the length first. For
    // "abc" the result is 4, and a buffer of 3 units receives nothing.
    if (pszBuffer != nullptr && cchBuffer >= cchNeeded)
    {
        sText.copy(pszBuffer, sText.size());
        pszBuffer[sText.size()] = 0;
    }
    return cchNeeded;
}

}  // namespace

// Allocates no blocks; the list stays empty until Refill runs. A free block keeps the link to the
// next one in its own first bytes, hence the minimum of 8 bytes, and a chunk has at least 2
// blocks. Objects of 4 bytes with 1 per chunk give 8-byte blocks, 2 per chunk, while the requested
// 4 is kept for the dump.
FixedBlockSizeMemoryPool::FixedBlockSizeMemoryPool(const WCHAR* pszName, std::uint64_t cbObjectSize,
                                                   std::uint64_t cObjectsPerChunk, bool fFlag1,
                                                   bool /*fFlag2*/)
    : m_uiStateMark(kAliveMark),
      m_oFreeList{nullptr,
                  {},
                  cbObjectSize,
                  cbObjectSize < 8 ? 8 : cbObjectSize,
                  cObjectsPerChunk < 2 ? 2 : cObjectsPerChunk},
      m_fFlag1(fFlag1),
      m_fFlag2(false),
      m_aiStatistics{}
{
    CopyName(m_szName, pszName);
    CopyName(m_oFreeList.szName, pszName);
}

FixedBlockSizeMemoryPool::~FixedBlockSizeMemoryPool()
{
    // From here on the dump reports an uninitialized object and combining is refused. The
    // recycling below does not look at this mark, so the free blocks still reach the manager.
    m_uiStateMark = kDestroyedMark;
    RecycleMemoryPoolFreeListWithGlobalMemoryPoolManager();
}

// Fills the empty free list, first from a spare list of the same block size and blocks per chunk,
// otherwise from a new chunk. Must be called with an empty list, because taking a spare list
// overwrites the head. On return there is at least one free block; otherwise std::bad_alloc is
// thrown.
void FixedBlockSizeMemoryPool::Refill()
{
    {
        OwnedCriticalResource oLock(g_oManagerLock, __FILE__, __LINE__, false);
        if (g_iManagerMark == kManagerAlive && g_poManager != nullptr)
        {
            auto& oSpareLists = g_poManager->oSpareLists;
            const FixedBlockSizeMemoryPoolManager::Key oKey(m_oFreeList.cbBlockSize,
                                                            m_oFreeList.cBlocksPerChunk);
            // Finds the first of several equal keys, so the spare list left behind earliest is
            // used first.
            auto it = oSpareLists.lower_bound(oKey);
            if (it != oSpareLists.end() && it->first == oKey)
            {
                // The pool's list is empty here: it takes the whole spare list.
                FreeListRecord* poRecord = it->second;
                // Only the chain changes hands: the sizes are equal by the key, and the pool keeps
                // its own name. These blocks may still hold old contents, unlike those of a new
                // chunk.
                m_oFreeList.poHead = poRecord->poHead;
                oSpareLists.erase(it);
                delete poRecord;
            }
            else
            {
                const std::uint64_t cbBlock = m_oFreeList.cbBlockSize;
                const std::uint64_t cBlocks = m_oFreeList.cBlocksPerChunk;
                // Tests the product by division, so the test itself cannot overflow. `cBlocks` is
                // at least 2, which rules out a division by zero.
                if (cbBlock > SIZE_MAX / cBlocks)
                    throw std::bad_alloc();
                // Room first, so that the push cannot fail once the chunk
                // exists; grown by doubling, as a push would grow it.
                std::vector<void*>& rvChunks = g_poManager->vpvChunks;
                if (rvChunks.size() == rvChunks.capacity())
                    rvChunks.reserve(std::max<std::size_t>(16, rvChunks.capacity() * 2));
                // calloc zeroes the chunk, so a new block is zero apart from the link written
                // below.
                auto* pbChunk = static_cast<unsigned char*>(std::calloc(cBlocks, cbBlock));
                if (pbChunk == nullptr)
                    throw std::bad_alloc();
                rvChunks.push_back(pbChunk);
                // Blocks in address order; the last one points to the old head.
                FreeBlock* poNext = m_oFreeList.poHead;
                // Runs from the last block to the first, so each one can point to its successor.
                // With 3 blocks of 16 bytes the offsets are 32, 16, 0, and the head ends at the
                // start of the chunk.
                for (std::uint64_t i = cBlocks; i-- > 0;)
                {
                    auto* poBlock = reinterpret_cast<FreeBlock*>(pbChunk + i * cbBlock);
                    poBlock->poNext = poNext;
                    poNext = poBlock;
                }
                m_oFreeList.poHead = poNext;
            }
        }
    }
    // After the manager is gone nothing refills: an allocation then fails.
    if (m_oFreeList.poHead == nullptr)
        throw std::bad_alloc();
}

// Puts the free list into address order once enough blocks have been released. Links are rewritten
// only after all the pointers have been collected, so running out of memory leaves a complete
// list.
void FixedBlockSizeMemoryPool::SortFreeList() noexcept
{
    if (m_uReleasedSinceSort < kReleasesBeforeSort)
        return;
    // Reset before the work, so an attempt that fails for lack of memory is not repeated on the
    // very next release.
    m_uReleasedSinceSort = 0;
    std::vector<FreeBlock*> vpoBlocks;
    try
    {
        for (FreeBlock* po = m_oFreeList.poHead; po != nullptr; po = po->poNext)
            vpoBlocks.push_back(po);
    }
    catch (const std::bad_alloc&)
    {
        return;  // the list stays as it was
    }
    if (vpoBlocks.size() < 2)
        return;
    // std::less orders pointers into different chunks, for which the built-in < gives no
    // guaranteed order.
    std::sort(vpoBlocks.begin(), vpoBlocks.end(), std::less<FreeBlock*>());
    for (std::size_t i = 0; i + 1 < vpoBlocks.size(); ++i)
        vpoBlocks[i]->poNext = vpoBlocks[i + 1];
    // The block with the highest address may still link to another block of the list; without this
    // the chain would run in a circle.
    vpoBlocks.back()->poNext = nullptr;
    m_oFreeList.poHead = vpoBlocks.front();
}

void FixedBlockSizeMemoryPool::CombineOtherMemoryPoolWithThisOne(FixedBlockSizeMemoryPool& oOther)
{
    if (m_uiStateMark != kAliveMark || oOther.m_uiStateMark != kAliveMark)
        return;
    // Blocks may be mixed only between pools of the same block size and chunk layout; otherwise
    // nothing is changed.
    if (m_oFreeList.cbBlockSize != oOther.m_oFreeList.cbBlockSize ||
        m_oFreeList.cBlocksPerChunk != oOther.m_oFreeList.cBlocksPerChunk)
        return;
    // Appending a pool's list to itself would link the tail to its own head and make an endless
    // chain.
    if (&oOther != this && oOther.m_oFreeList.poHead != nullptr)
    {
        if (m_oFreeList.poHead == nullptr)
        {
            m_oFreeList.poHead = oOther.m_oFreeList.poHead;
        }
        else
        {
            // Walks to the end of this pool's list, so its own blocks stay in front and the cost
            // grows with their number.
            FreeBlock* poTail = m_oFreeList.poHead;
            while (poTail->poNext != nullptr)
                poTail = poTail->poNext;
            poTail->poNext = oOther.m_oFreeList.poHead;
        }
        // The blocks now belong to this pool alone; if the other kept its head, both could hand
        // out the same block.
        oOther.m_oFreeList.poHead = nullptr;
    }
    m_fFlag2 = oOther.m_fFlag2;
    for (int i = 0; i < 6; ++i)
    {
        m_aiStatistics[i] += oOther.m_aiStatistics[i];
        oOther.m_aiStatistics[i] = 0;  // for the pool itself this zeroes its own
    }
}

void FixedBlockSizeMemoryPool::RecycleMemoryPoolFreeListWithGlobalMemoryPoolManager()
{
    // Tested before the lock is touched, so a pool destroyed after the manager does not use a lock
    // that may already be deleted.
    if (g_iManagerMark != kManagerAlive)
        return;
    OwnedCriticalResource oLock(g_oManagerLock, __FILE__, __LINE__, false);
    if (g_poManager == nullptr || m_oFreeList.poHead == nullptr)
        return;
    // The record carries the whole chain together with the sizes that form its key. The blocks
    // stay where they are in their chunks.
    auto* poRecord = new FreeListRecord{m_oFreeList.poHead,
                                        {},
                                        m_oFreeList.cbRequestedSize,
                                        m_oFreeList.cbBlockSize,
                                        m_oFreeList.cBlocksPerChunk};
    CopyName(poRecord->szName, kSpareListName);
    g_poManager->oSpareLists.emplace(
        FixedBlockSizeMemoryPoolManager::Key(poRecord->cbBlockSize, poRecord->cBlocksPerChunk),
        poRecord);
    // The spare list owns the chain now, so a second call finds an empty list and adds no record.
    m_oFreeList.poHead = nullptr;
}

std::uint64_t FixedBlockSizeMemoryPool::GetStatisticsDisplayString(WCHAR* pszBuffer,
                                                                   std::uint64_t cchBuffer) const
{
    return Deliver(u"No statistics collected for " + std::u16string(m_szName), pszBuffer,
                   cchBuffer);
}

std::uint64_t FixedBlockSizeMemoryPool::GetDumpDisplayString(WCHAR* pszBuffer,
                                                             std::uint64_t cchBuffer,
                                                             bool fVerbose) const
{
    if (m_uiStateMark != kAliveMark)
        return Deliver(u"Object is not initialized!", pszBuffer, cchBuffer);
    return FormatDump(pszBuffer, cchBuffer, fVerbose);
}

std::uint64_t FixedBlockSizeMemoryPool::FormatDump(WCHAR* pszBuffer, std::uint64_t cchBuffer,
                                                   bool fVerbose) const
{
    std::u16string sText = u"MemoryPool-" + std::u16string(m_oFreeList.szName) + u": ";
    if (fVerbose)
        sText += m_oFreeList.poHead != nullptr ? u"Has free blocks. " : u"Needs memory! ";
    // The chunk size is the product of block size and block count. For 4-byte objects at 100 per
    // chunk this reads "New 800-byte chunks of 100 blocks of 8 bytes for 4-byte objects."
    sText += u"New " + Number(m_oFreeList.cbBlockSize * m_oFreeList.cBlocksPerChunk) +
             u"-byte chunks of " + Number(m_oFreeList.cBlocksPerChunk) + u" blocks of " +
             Number(m_oFreeList.cbBlockSize) + u" bytes for " +
             Number(m_oFreeList.cbRequestedSize) + u"-byte objects.";
    sText += u" No statistics collected for " + std::u16string(m_szName);
    return Deliver(std::move(sText), pszBuffer, cchBuffer);
}

std::size_t FixedBlockSizeMemoryPool::CountFreeBlocks() const
{
    std::size_t cBlocks = 0;
    for (const FreeBlock* po = m_oFreeList.poHead; po != nullptr; po = po->poNext)
        ++cBlocks;
    return cBlocks;
}

// Compares addresses only and does not read through `pvBlock`, so null or a foreign pointer simply
// gives false. The time grows with the length of the list.
bool FixedBlockSizeMemoryPool::IsOnFreeList(const void* pvBlock) const
{
    for (const FreeBlock* po = m_oFreeList.poHead; po != nullptr; po = po->poNext)
    {
        if (po == pvBlock)
            return true;
    }
    return false;
}

// Must run before InitializeManager, which already takes the lock.
void FixedBlockSizeMemoryPool::InitializeManagerLock()
{
    g_oManagerLock.Initialize();
}

void FixedBlockSizeMemoryPool::InitializeManager()
{
    OwnedCriticalResource oLock(g_oManagerLock, __FILE__, __LINE__, false);
    g_poManager = new FixedBlockSizeMemoryPoolManager;
    // Set after the allocation, so a failing new does not leave the manager marked as alive.
    g_iManagerMark = kManagerAlive;
}

void FixedBlockSizeMemoryPool::DestroyManager()
{
    OwnedCriticalResource oLock(g_oManagerLock, __FILE__, __LINE__, false);
    // Without a manager, or on a second call, there is nothing to do.
    if (g_poManager == nullptr)
        return;
    // Frees the memory of all blocks, including those still in use or on the free list of a living
    // pool. No block may be touched after this.
    for (void* pvChunk : g_poManager->vpvChunks)
        std::free(pvChunk);
    // Deletes only the records; the blocks they point to went with the chunks above.
    for (auto& oEntry : g_poManager->oSpareLists)
        delete oEntry.second;
    // From now on recycling returns at once and Refill adds nothing.
    g_iManagerMark = kManagerDestroyed;
    // The library is leaving: test automation takes this as the closing of
    // the driver's user interface when it asked for that record.
    TestAutomationSupport().RecordTickCountForClosedDriverUiIfAutomationEnabled();
    delete g_poManager;
    g_poManager = nullptr;
}

// Belongs after DestroyManager, which still takes the lock.
void FixedBlockSizeMemoryPool::DeleteManagerLock()
{
    g_oManagerLock.Delete();
}

std::size_t FixedBlockSizeMemoryPool::GetManagerChunkCount()
{
    OwnedCriticalResource oLock(g_oManagerLock, __FILE__, __LINE__, false);
    return g_poManager != nullptr ? g_poManager->vpvChunks.size() : 0;
}

std::size_t FixedBlockSizeMemoryPool::GetManagerSpareListCount()
{
    OwnedCriticalResource oLock(g_oManagerLock, __FILE__, __LINE__, false);
    return g_poManager != nullptr ? g_poManager->oSpareLists.size() : 0;
}

// Counts the blocks on the spare lists only, walking each chain under the lock; free blocks held
// by living pools are not included. Without a manager the result is 0.
std::size_t FixedBlockSizeMemoryPool::GetManagerSpareBlockCount()
{
    OwnedCriticalResource oLock(g_oManagerLock, __FILE__, __LINE__, false);
    std::size_t cBlocks = 0;
    if (g_poManager != nullptr)
    {
        for (const auto& oEntry : g_poManager->oSpareLists)
        {
            for (const FreeBlock* po = oEntry.second->poHead; po != nullptr; po = po->poNext)
                ++cBlocks;
        }
    }
    return cBlocks;
}
