// The attribute-bytes indexed list against libcups' IPP encoding: export and
// import of the same 300 settings (about 6 KB, the size of the private device
// mode's payload), each side over a memory buffer, and one typed look-up;
// and, on our side alone, the same settings appended to a raw list.
//
// The settings are a device mode's mix: option choices, integers, flags,
// texts, lengths, resolutions, small data blocks and two collections. In IPP
// each becomes an attribute of the equivalent tag (options as enums, lengths
// as integers, blocks as octet strings, collections as collections), named as
// IPP names its attributes.
//
// ippReadIO decodes every member of a collection into an ipp_t of its own,
// while the indexed list keeps a collection's members as their bytes until
// asked: both import benchmarks therefore also decode the two collections
// through the list's own reader of them (`GetCollection`), so that each side
// ends with every setting and member decoded.
#include "../common/ippmemoryio.h"
#include "utilities/attributebytes/attributebytesbooleanvalue.h"
#include "utilities/attributebytes/attributebytesdatablobvalue.h"
#include "utilities/attributebytes/attributebytesdimensionvalue.h"
#include "utilities/attributebytes/attributebytesfeatureid.h"
#include "utilities/attributebytes/attributebytesindexedlist.h"
#include "utilities/attributebytes/attributebytesintegervalue.h"
#include "utilities/attributebytes/attributebyteslistvalue.h"
#include "utilities/attributebytes/attributebytesoptionvalue.h"
#include "utilities/attributebytes/attributebytesrawlist.h"
#include "utilities/attributebytes/attributebytesresolutionvalue.h"
#include "utilities/attributebytes/attributebytesstringvalue.h"
#include "utilities/attributebytes/attributebytesvalueid.h"
#include "utilities/utilitiesdll/utilitiesdllperthreadstorage.h"

#include <benchmark/benchmark.h>
#include <cups/ipp.h>

#include <cstdio>
#include <cstring>
#include <iterator>
#include <malloc.h>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace
{

constexpr int kSettings = 300;
/// The feature looked up by the typed-getter benchmark: an option in the middle.
constexpr int kLookedUpFeature = 1000 + 150;
/// The settings that hold collections (see KindOf).
constexpr int kCollections[] = {10, 200};

/// What kind of setting the i-th one is.
enum class KindEnum
{
    Option,
    Integer,
    Flag,
    Text,
    Length,
    Resolution,
    Block,
    Collection,
};

KindEnum KindOf(int i)
{
    if (i == 10 || i == 200)
        return KindEnum::Collection;
    switch (i % 20)
    {
        case 0:
        case 1:
        case 2:
        case 3:
        case 4:
        case 5:
        case 6:
        case 7:
        case 8:
        case 9:
            return KindEnum::Option;
        case 10:
        case 11:
        case 12:
            return KindEnum::Integer;
        case 13:
        case 14:
            return KindEnum::Flag;
        case 15:
        case 16:
            return KindEnum::Text;
        case 17:
            return KindEnum::Length;
        case 18:
            return KindEnum::Resolution;
        default:
            return KindEnum::Block;
    }
}

std::string TextOf(int i)
{
    return "Setting text number " + std::to_string(i) + " of the job";
}

ByteBuffer BlockOf(int i)
{
    ByteBuffer oBlock(48);
    for (std::size_t n = 0; n < oBlock.size(); ++n)
        oBlock[n] = static_cast<BYTE>(i + n);
    return oBlock;
}

/// A collection of five lengths and options, as a media collection is.
AttributeBytesRawList CollectionOf(int i)
{
    AttributeBytesRawList oMembers;
    for (int m = 0; m < 5; ++m)
    {
        if (m % 2 == 0)
            oMembers.AddAttributeBytes(
                AttributeBytes(AttributeBytesFeatureId(170 + m),
                               AttributeBytesDimensionValue(
                                   Dimension(210.0 + i + m, Dimension::UNITS_MILLIMETERS))));
        else
            oMembers.AddAttributeBytes(
                AttributeBytes(AttributeBytesFeatureId(170 + m),
                               AttributeBytesOptionValue(AttributeBytesValueId(6000 + m))));
    }
    return oMembers;
}

AttributeBytesIndexedList MakeList()
{
    AttributeBytesIndexedList oList;
    for (int i = 0; i < kSettings; ++i)
    {
        const AttributeBytesFeatureId oId(1000 + i);
        switch (KindOf(i))
        {
            case KindEnum::Option:
                oList.SetAttributeBytes(oId,
                                        AttributeBytesOptionValue(AttributeBytesValueId(5001 + i)));
                break;
            case KindEnum::Integer:
                oList.SetAttributeBytes(oId, AttributeBytesIntegerValue(i * 7));
                break;
            case KindEnum::Flag:
                oList.SetAttributeBytes(oId, AttributeBytesBooleanValue(i % 2 == 0));
                break;
            case KindEnum::Text:
                oList.SetAttributeBytes(oId,
                                        AttributeBytesStringValue(CVString::FromUtf8(TextOf(i))));
                break;
            case KindEnum::Length:
                oList.SetAttributeBytes(oId, AttributeBytesDimensionValue(
                                                 Dimension(5.0 + i, Dimension::UNITS_MILLIMETERS)));
                break;
            case KindEnum::Resolution:
                oList.SetAttributeBytes(oId, AttributeBytesResolutionValue(600, 600, 1));
                break;
            case KindEnum::Block:
                oList.SetAttributeBytes(oId, AttributeBytesDataBlobValue(BlockOf(i)));
                break;
            case KindEnum::Collection:
                oList.SetAttributeBytes(oId, AttributeBytesListValue(1, CollectionOf(i)));
                break;
        }
    }
    return oList;
}

std::string NameOf(int i)
{
    return "vdrv-setting-" + std::to_string(1000 + i);
}

ipp_t* MakeIpp()
{
    ipp_t* poIpp = ippNew();
    for (int i = 0; i < kSettings; ++i)
    {
        const std::string sName = NameOf(i);
        switch (KindOf(i))
        {
            case KindEnum::Option:
                ippAddInteger(poIpp, IPP_TAG_JOB, IPP_TAG_ENUM, sName.c_str(), 5001 + i);
                break;
            case KindEnum::Integer:
                ippAddInteger(poIpp, IPP_TAG_JOB, IPP_TAG_INTEGER, sName.c_str(), i * 7);
                break;
            case KindEnum::Flag:
                ippAddBoolean(poIpp, IPP_TAG_JOB, sName.c_str(), i % 2 == 0);
                break;
            case KindEnum::Text:
                ippAddString(poIpp, IPP_TAG_JOB, IPP_TAG_TEXT, sName.c_str(), nullptr,
                             TextOf(i).c_str());
                break;
            case KindEnum::Length:
                ippAddInteger(poIpp, IPP_TAG_JOB, IPP_TAG_INTEGER, sName.c_str(), (5 + i) * 1000);
                break;
            case KindEnum::Resolution:
                ippAddResolution(poIpp, IPP_TAG_JOB, sName.c_str(), IPP_RES_PER_INCH, 600, 600);
                break;
            case KindEnum::Block:
            {
                const ByteBuffer oBlock = BlockOf(i);
                ippAddOctetString(poIpp, IPP_TAG_JOB, sName.c_str(), oBlock.data(),
                                  static_cast<int>(oBlock.size()));
                break;
            }
            case KindEnum::Collection:
            {
                ipp_t* poMembers = ippNew();
                for (int m = 0; m < 5; ++m)
                {
                    const std::string sMember = "vdrv-member-" + std::to_string(170 + m);
                    if (m % 2 == 0)
                        ippAddInteger(poMembers, IPP_TAG_ZERO, IPP_TAG_INTEGER, sMember.c_str(),
                                      (210 + i + m) * 1000);
                    else
                        ippAddInteger(poMembers, IPP_TAG_ZERO, IPP_TAG_ENUM, sMember.c_str(),
                                      6000 + m);
                }
                ippAddCollection(poIpp, IPP_TAG_JOB, sName.c_str(), poMembers);
                ippDelete(poMembers);
                break;
            }
        }
    }
    return poIpp;
}

/// A memory buffer that ippWriteIO appends to and ippReadIO reads from.
using ippbench::MemoryBuffer;
using ippbench::ReadIpp;
using ippbench::WriteIpp;

void BM_AttributeBytesExport(benchmark::State& oState)
{
    const AttributeBytesIndexedList oList = MakeList();
    ByteBuffer oBytes;
    for (auto _ : oState)
    {
        oList.GetAttributeBytesIndexedListState(oBytes);
        benchmark::DoNotOptimize(oBytes.data());
    }
    oState.counters["bytes"] = static_cast<double>(oBytes.size());
    oState.SetBytesProcessed(static_cast<std::int64_t>(oState.iterations() * oBytes.size()));
}
BENCHMARK(BM_AttributeBytesExport);

/// The same 300 settings appended one by one to a raw list, as the device
/// mode's writers build their lists.
void BM_RawListAdd(benchmark::State& oState)
{
    const AttributeBytesIndexedList oList = MakeList();
    AttributeBytesRawList oRaw;
    for (auto _ : oState)
        oRaw.ImportFromIndexedList(oList);
    oState.counters["bytes"] = static_cast<double>(oRaw.GetLength());
}
BENCHMARK(BM_RawListAdd);

void BM_IppWrite(benchmark::State& oState)
{
    ipp_t* poIpp = MakeIpp();
    MemoryBuffer oBuffer;
    oBuffer.vBytes.reserve(16384);
    for (auto _ : oState)
    {
        WriteIpp(poIpp, oBuffer);
        benchmark::DoNotOptimize(oBuffer.vBytes.data());
    }
    oState.counters["bytes"] = static_cast<double>(oBuffer.vBytes.size());
    oState.SetBytesProcessed(
        static_cast<std::int64_t>(oState.iterations() * oBuffer.vBytes.size()));
    ippDelete(poIpp);
}
BENCHMARK(BM_IppWrite);

/// A list decoded from its state with its collections' members decoded too,
/// as ippReadIO leaves an IPP message.
struct DecodedList
{
    explicit DecodedList(const ByteBuffer& oBytes) : oList(oBytes)
    {
        for (std::size_t n = 0; n < std::size(kCollections); ++n)
            if (!oList.GetCollection(AttributeBytesFeatureId(1000 + kCollections[n]),
                                     aoCollections[n]))
                throw std::runtime_error("collection missing");
    }

    AttributeBytesIndexedList oList;
    AttributeBytesIndexedList aoCollections[std::size(kCollections)];
};

void BM_AttributeBytesImport(benchmark::State& oState)
{
    ByteBuffer oBytes;
    MakeList().GetAttributeBytesIndexedListState(oBytes);
    for (auto _ : oState)
    {
        const DecodedList oDecoded(oBytes);
        benchmark::DoNotOptimize(oDecoded.oList.GetNumberOfAttributeBytes());
        benchmark::DoNotOptimize(oDecoded.aoCollections[1].GetNumberOfAttributeBytes());
    }
    oState.counters["bytes"] = static_cast<double>(oBytes.size());
    oState.SetBytesProcessed(static_cast<std::int64_t>(oState.iterations() * oBytes.size()));
}
BENCHMARK(BM_AttributeBytesImport);

void BM_IppRead(benchmark::State& oState)
{
    ipp_t* poSource = MakeIpp();
    MemoryBuffer oBuffer;
    WriteIpp(poSource, oBuffer);
    ippDelete(poSource);
    for (auto _ : oState)
    {
        ipp_t* poIpp = ReadIpp(oBuffer);
        benchmark::DoNotOptimize(poIpp);
        ippDelete(poIpp);
    }
    oState.counters["bytes"] = static_cast<double>(oBuffer.vBytes.size());
    oState.SetBytesProcessed(
        static_cast<std::int64_t>(oState.iterations() * oBuffer.vBytes.size()));
}
BENCHMARK(BM_IppRead);

void BM_AttributeBytesTypedGetter(benchmark::State& oState)
{
    const AttributeBytesIndexedList oList = MakeList();
    const AttributeBytesFeatureId oId(kLookedUpFeature);
    for (auto _ : oState)
    {
        bool bSpecified = false;
        benchmark::DoNotOptimize(oList.GetOptionValue(oId, &bSpecified));
        benchmark::DoNotOptimize(bSpecified);
    }
}
BENCHMARK(BM_AttributeBytesTypedGetter);

void BM_IppFindAttribute(benchmark::State& oState)
{
    ipp_t* poIpp = MakeIpp();
    const std::string sName = NameOf(kLookedUpFeature - 1000);
    for (auto _ : oState)
    {
        ipp_attribute_t* poAttribute = ippFindAttribute(poIpp, sName.c_str(), IPP_TAG_ENUM);
        benchmark::DoNotOptimize(ippGetInteger(poAttribute, 0));
    }
    ippDelete(poIpp);
}
BENCHMARK(BM_IppFindAttribute);

// ---------------------------------------------------------------------------
// Heap per decoded setting: the bytes in use while the 300 decoded settings of
// 20 decodings are held, the members of their two collections decoded on both
// sides, divided by the 300 settings. The heap's bytes in use (mallinfo2, so that the
// pools' chunks and libcups' own allocations count alike), less the blocks
// that lie free in the calling thread's pool of 16-byte blocks: the pool keeps
// its chunks, so blocks released by an earlier run serve the next one, as
// malloc's free chunks (which mallinfo2 does not count as in use) serve
// libcups. Fixed iterations: each one is a measurement, not a loop to be
// timed.

std::size_t HeapInUse()
{
    const std::size_t nFreeInPool =
        UtilitiesDllPerThreadStorage::GetCallingThreadPool().CountFreeBlocks() *
        UtilitiesDllPerThreadStorage::GetCallingThreadPool().GetBlockSize();
    return mallinfo2().uordblks - nFreeInPool;
}

void BM_HeapPerSetting_AttributeBytesImport(benchmark::State& oState)
{
    ByteBuffer oBytes;
    MakeList().GetAttributeBytesIndexedListState(oBytes);
    // Every list decoded stays until the end, so that blocks the pools took
    // back earlier serve at most the first one.
    std::vector<std::unique_ptr<DecodedList>> vpoLists;
    const std::size_t nBefore = HeapInUse();
    for (auto _ : oState)
        vpoLists.push_back(std::make_unique<DecodedList>(oBytes));
    const std::size_t nHeap = HeapInUse() - nBefore;
    oState.counters["heap_per_setting"] =
        static_cast<double>(nHeap) / static_cast<double>(kSettings * vpoLists.size());
}
BENCHMARK(BM_HeapPerSetting_AttributeBytesImport)->Iterations(20);

void BM_HeapPerSetting_IppRead(benchmark::State& oState)
{
    ipp_t* poSource = MakeIpp();
    MemoryBuffer oBuffer;
    WriteIpp(poSource, oBuffer);
    ippDelete(poSource);
    std::vector<ipp_t*> vpoIpps;
    const std::size_t nBefore = HeapInUse();
    for (auto _ : oState)
        vpoIpps.push_back(ReadIpp(oBuffer));
    const std::size_t nHeap = HeapInUse() - nBefore;
    oState.counters["heap_per_setting"] =
        static_cast<double>(nHeap) / static_cast<double>(kSettings * vpoIpps.size());
    for (ipp_t* po : vpoIpps)
        ippDelete(po);
}
BENCHMARK(BM_HeapPerSetting_IppRead)->Iterations(20);

}  // namespace
