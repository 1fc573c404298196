// VDevmode on a full private block (an entry 1 of about 5,400 bytes and the
// usual small entries): attach and decode cold against a per-thread cache
// hit; the indexed list of entry 1 cold against cached; and the cold decode
// of the bag against filling a std::map<uint16_t, std::vector<uint8_t>> by
// walking the same entries. Every attach verifies the payload CRC before any
// cache is asked, so a hit still costs one pass over the 5,896 bytes.
#include "complugins/vdevmode/vdevmode.h"
#include "complugins/vdevmode/vdevmodetestdevmodes_testsupport.h"
#include "utilities/attributebytes/attributebytesdatablobvalue.h"
#include "utilities/attributebytes/attributebytesfeatureid.h"
#include "utilities/attributebytes/attributebytesindexedlist.h"
#include "utilities/attributebytes/attributebytesintegervalue.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <map>
#include <random>
#include <vector>

namespace
{

namespace Block = PrivateDevmodeBlock;
using namespace vdevmodetest;

// A persisted-attributes state of at most 5,400 bytes: document properties
// of integers and small random data blocks (which do not compress), grown
// until the next one would pass the limit.
ByteBuffer LargeState()
{
    std::mt19937 oRandom(7);
    AttributeBytesIndexedList oList;
    ByteBuffer oState;
    for (int i = 0;; ++i)
    {
        ByteBuffer oBlob(16);
        for (BYTE& b : oBlob)
            b = static_cast<BYTE>(oRandom());
        AttributeBytesIndexedList oNext = oList;
        oNext.SetAttributeBytes(AttributeBytesFeatureId(1000 + 2 * i),
                                AttributeBytesIntegerValue(static_cast<std::int32_t>(oRandom())));
        oNext.SetAttributeBytes(AttributeBytesFeatureId(1001 + 2 * i),
                                AttributeBytesDataBlobValue(oBlob, true));
        AttributeBytesRawList oRaw;
        oRaw.ImportFromIndexedList(oNext);
        AttributeBytesNameSpaces oNameSpaces;
        oNameSpaces.SetNameSpaceAttributes(PersistentAttributes::GetDataModelDocPropNameSpaceId(),
                                           oRaw);
        const ByteBuffer oNextState =
            PersistentAttributes(oNameSpaces).GetPersistentAttributesState();
        if (oNextState.size() > Block::kMaxPersistentState)
            return oState;
        oList = oNext;
        oState = oNextState;
    }
}

ByteBuffer& FullDevmode()
{
    static ByteBuffer s_oDevmode = []
    {
        ByteBuffer oDevmode = MakeDevmode();
        WriteEntries(oDevmode, {{1, LargeState()},
                                {2, ByteBuffer(CVString(u"winword.exe"))},
                                {11, ByteBuffer::createFromLongValue(15)},
                                {12, ByteBuffer::createFromLongValue(0x1234)},
                                {23, ByteBuffer::createFromLongValue(0x5678)},
                                {24, ByteBuffer::createFromLongValue(0x9ABC)}});
        return oDevmode;
    }();
    return s_oDevmode;
}

void AttachAndDecode(benchmark::State& oState, bool fCached)
{
    ByteBuffer& oDevmode = FullDevmode();
    const auto cb = static_cast<DWORD>(oDevmode.size());
    if (fCached)
        VDevmode(AsDevmode(oDevmode), cb).HasAttributes();  // fills the cache
    for (auto _ : oState)
    {
        VDevmode oPrivate;
        oPrivate.SetUsePerThreadCaches(fCached);
        oPrivate.AttachToDevmode(AsDevmode(oDevmode), cb);
        benchmark::DoNotOptimize(oPrivate.GetAttributeBytes(Block::kPersistedAttributes));
    }
    oState.counters["entry1"] = static_cast<double>(
        VDevmode(AsDevmode(oDevmode), cb).GetAttributeBytes(Block::kPersistedAttributes)->size());
}

void BM_AttachAndDecodeCold(benchmark::State& oState)
{
    AttachAndDecode(oState, false);
}
void BM_AttachAndDecodeCacheHit(benchmark::State& oState)
{
    AttachAndDecode(oState, true);
}

void IndexedList(benchmark::State& oState, bool fCached)
{
    ByteBuffer& oDevmode = FullDevmode();
    const auto cb = static_cast<DWORD>(oDevmode.size());
    if (fCached)
        VDevmode(AsDevmode(oDevmode), cb).GetAttributeBytesIndexedListRef();
    for (auto _ : oState)
    {
        VDevmode oPrivate;
        oPrivate.SetUsePerThreadCaches(fCached);
        oPrivate.AttachToDevmode(AsDevmode(oDevmode), cb);
        benchmark::DoNotOptimize(
            oPrivate.GetAttributeBytesIndexedListRef().GetNumberOfAttributeBytes());
    }
}

void BM_IndexedListCold(benchmark::State& oState)
{
    IndexedList(oState, false);
}
void BM_IndexedListCached(benchmark::State& oState)
{
    IndexedList(oState, true);
}

// The peer of the cold decode: the same CRC test and walk into a plain map.
void BM_DecodeIntoPlainMap(benchmark::State& oState)
{
    ByteBuffer& oDevmode = FullDevmode();
    const BYTE* pbBlock = BlockOf(oDevmode);
    for (auto _ : oState)
    {
        std::map<std::uint16_t, std::vector<std::uint8_t>> oMap;
        if (Block::HasVerifiedEntries(pbBlock))
        {
            const std::size_t iCount = Block::ReadU16(pbBlock + Block::kEntryCountOffset);
            std::size_t iPos = Block::kFirstEntryOffset;
            for (std::size_t i = 0; i < iCount && iPos + 4 <= Block::kBlockSize; ++i)
            {
                const std::uint16_t wId = Block::ReadU16(pbBlock + iPos);
                const std::size_t cbValue = Block::ReadU16(pbBlock + iPos + 2);
                if (iPos + 4 + cbValue > Block::kBlockSize)
                    break;
                oMap.emplace(wId, std::vector<std::uint8_t>(pbBlock + iPos + 4,
                                                            pbBlock + iPos + 4 + cbValue));
                iPos += 4 + cbValue;
            }
        }
        benchmark::DoNotOptimize(oMap.size());
    }
}

// What every attach pays before any cache is asked: the payload CRC.
void BM_PayloadCrc(benchmark::State& oState)
{
    const BYTE* pbBlock = BlockOf(FullDevmode());
    for (auto _ : oState)
        benchmark::DoNotOptimize(Block::HasVerifiedEntries(pbBlock));
}

}  // namespace

BENCHMARK(BM_PayloadCrc);
BENCHMARK(BM_AttachAndDecodeCold);
BENCHMARK(BM_AttachAndDecodeCacheHit);
BENCHMARK(BM_IndexedListCold);
BENCHMARK(BM_IndexedListCached);
BENCHMARK(BM_DecodeIntoPlainMap);
