// Storing and expanding a settings state of 20, 40 and 60 KB as a
// compressed-buffer state (CabCompressedBuffer: MSZIP blocks in a cabinet
// behind a footer, through the pseudo-files and contexts) against zlib's raw
// deflate and inflate of the same bytes at the same level. The ratio of the
// two is the cost of the cabinet framing; the interleaved benchmarks measure
// both sides in turn and report it directly.
#include "utilities/attributebytes/attributebytesindexedlist.h"
#include "utilities/attributebytes/attributebytesnamespaces.h"
#include "utilities/attributebytes/attributebytesrawlist.h"
#include "utilities/attributebytes/persistentattributes.h"
#include "utilities/compression/cabcompressedbuffer.h"

#include <benchmark/benchmark.h>
#include <zlib.h>

#include <chrono>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

namespace
{

// A state shaped like the attribute lists the system stores: items of a
// two-byte identifier, a type byte and a value, every few items a counted
// UTF-16 keyword made of the vocabulary's words.
ByteBuffer MakeState(std::size_t cb)
{
    static const char* const s_apszWords[] = {"media", "type",   "tray",  "sides",   "duplex",
                                              "color", "mode",   "vdrv",  "staple",  "finishing",
                                              "paper", "weight", "input", "output",  "bin",
                                              "long",  "edge",   "print", "quality", "resolution"};
    // The fixed seed gives the same bytes on every run, so stored sizes and times can be compared
    // between runs.
    std::mt19937 oRandom(20240517);
    ByteBuffer o;
    // The loop can overshoot `cb` by part of one item. The longest is 91 bytes (5 of header and
    // count, then four ten-letter words and three hyphens at two bytes a character), so the slack
    // avoids a reallocation.
    o.reserve(cb + 256);
    std::uint16_t wId = 1000;
    while (o.size() < cb)
    {
        // Identifiers rise by 1 to 5 and do not wrap in 16 bits: 60 KB holds at most 8778 items of
        // 7 bytes or more, which ends below 45000.
        wId = static_cast<std::uint16_t>(wId + 1 + oRandom() % 5);
        o.push_back(static_cast<BYTE>(wId));
        o.push_back(static_cast<BYTE>(wId >> 8));
        const BYTE byType = static_cast<BYTE>(1 + oRandom() % 6);
        o.push_back(byType);
        if (byType == 6)
        {
            std::string sKeyword;
            // The word count `n` is drawn once, in the initialiser, giving one to four words
            // joined by hyphens.
            for (unsigned i = 0, n = 1 + oRandom() % 4; i < n; ++i)
                sKeyword += std::string(i == 0 ? "" : "-") + s_apszWords[oRandom() % 20];
            // The count is in characters, not bytes, low byte first. At most 43 characters fit one
            // byte, so the high byte is a constant 0.
            o.push_back(static_cast<BYTE>(sKeyword.size()));
            o.push_back(0);
            for (const char c : sKeyword)
            {
                o.push_back(static_cast<BYTE>(c));
                o.push_back(0);
            }
        }
        else
        {
            // Type 1 draws from the narrow range 5001 to 5040 and the other numeric types from 0
            // to 999, so the upper two bytes of each value are zero and compress well.
            const std::uint32_t uValue = byType == 1 ? 5001 + oRandom() % 40 : oRandom() % 1000;
            for (int i = 0; i < 4; ++i)
                o.push_back(static_cast<BYTE>(uValue >> (8 * i)));
        }
    }
    // Cuts the last item wherever `cb` falls. The result is therefore good as bytes to compress,
    // but its tail need not be a whole item.
    o.resize(cb);
    return o;
}

// Accepts just the three sizes built here, since the index is computed without a check: 40960 /
// 20480 - 1 = 1 picks the second. The first call builds all three, so callers fetch the state
// before their timed loop.
const ByteBuffer& State(std::size_t cb)
{
    static const ByteBuffer s_a[] = {MakeState(20 * 1024), MakeState(40 * 1024),
                                     MakeState(60 * 1024)};
    return s_a[cb / (20 * 1024) - 1];
}

ByteBuffer RawDeflate(const ByteBuffer& oData)
{
    // Zeroed allocator fields make zlib use its own default allocation functions.
    z_stream oStream{};
    // Negative window bits select raw deflate with a 32 KB window and no zlib header or checksum;
    // RawInflate has to pass the same -15.
    deflateInit2(&oStream, Z_DEFAULT_COMPRESSION, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY);
    // The bound depends on the stream's parameters, so it is asked after the initialisation. With
    // that much room a single call with Z_FINISH completes the stream.
    ByteBuffer oOut(deflateBound(&oStream, static_cast<uLong>(oData.size())));
    oStream.next_in = const_cast<Bytef*>(oData.data());
    oStream.avail_in = static_cast<uInt>(oData.size());
    oStream.next_out = oOut.data();
    oStream.avail_out = static_cast<uInt>(oOut.size());
    deflate(&oStream, Z_FINISH);
    oOut.resize(oStream.total_out);
    deflateEnd(&oStream);
    return oOut;
}

// Raw deflate data does not record its expanded length, so the caller supplies it. The output is
// sized exactly to that, which lets one Z_FINISH call expand everything.
ByteBuffer RawInflate(const ByteBuffer& oCompressed, std::size_t cbOriginal)
{
    z_stream oStream{};
    inflateInit2(&oStream, -15);
    ByteBuffer oOut(cbOriginal);
    oStream.next_in = const_cast<Bytef*>(oCompressed.data());
    oStream.avail_in = static_cast<uInt>(oCompressed.size());
    oStream.next_out = oOut.data();
    oStream.avail_out = static_cast<uInt>(oOut.size());
    inflate(&oStream, Z_FINISH);
    inflateEnd(&oStream);
    return oOut;
}

void BM_StateStore(benchmark::State& oState)
{
    const ByteBuffer& oData = State(static_cast<std::size_t>(oState.range(0)));
    std::size_t cbStored = 0;
    for (auto _ : oState)
    {
        // A new object per iteration keeps its construction and destruction in the measured time,
        // as RawDeflate sets up and ends its stream on each call.
        CabCompressedBuffer oBuffer;
        oBuffer.Store(oData);
        cbStored = oBuffer.GetCompressedBufferStateSize();
        benchmark::DoNotOptimize(cbStored);
    }
    oState.counters["stored_bytes"] = static_cast<double>(cbStored);
    // Throughput counts uncompressed bytes in the store and the expand benchmarks alike, so their
    // rates compare directly whatever the compressed size.
    oState.SetBytesProcessed(static_cast<std::int64_t>(oState.iterations() * oData.size()));
}

void BM_ZlibRawDeflate(benchmark::State& oState)
{
    const ByteBuffer& oData = State(static_cast<std::size_t>(oState.range(0)));
    std::size_t cbStored = 0;
    for (auto _ : oState)
    {
        const ByteBuffer oOut = RawDeflate(oData);
        cbStored = oOut.size();
        benchmark::DoNotOptimize(cbStored);
    }
    oState.counters["stored_bytes"] = static_cast<double>(cbStored);
    oState.SetBytesProcessed(static_cast<std::int64_t>(oState.iterations() * oData.size()));
}

void BM_StateExpand(benchmark::State& oState)
{
    const ByteBuffer& oData = State(static_cast<std::size_t>(oState.range(0)));
    // Compression happens once, outside the timed loop; only the expansion is measured.
    const ByteBuffer oStored =
        CabCompressedBuffer::CreateWithUncompressedData(oData, -1)->GetCompressedBufferState();
    for (auto _ : oState)
    {
        // The expansion replaces the buffer's contents in place, so each iteration needs its own
        // compressed copy, and the copying is part of the time.
        ByteBuffer oValue = oStored;
        const bool fOk = CabCompressedBuffer::TryToUncompressStateData(oValue);
        benchmark::DoNotOptimize(fOk);
        benchmark::DoNotOptimize(oValue.data());
    }
    oState.SetBytesProcessed(static_cast<std::int64_t>(oState.iterations() * oData.size()));
}

void BM_ZlibRawInflate(benchmark::State& oState)
{
    const ByteBuffer& oData = State(static_cast<std::size_t>(oState.range(0)));
    const ByteBuffer oCompressed = RawDeflate(oData);
    for (auto _ : oState)
    {
        ByteBuffer oCopy = oCompressed;  // as the state is copied on our side
        const ByteBuffer oOut = RawInflate(oCopy, oData.size());
        benchmark::DoNotOptimize(oOut.data());
    }
    oState.SetBytesProcessed(static_cast<std::int64_t>(oState.iterations() * oData.size()));
}

// Ours and the peer's, alternating within each iteration, so that both see
// the same load of the machine; the counters give the mean times and their
// ratio (ours / zlib's).
template <typename Ours, typename Peer>
void MeasureInterleaved(benchmark::State& oState, Ours fnOurs, Peer fnPeer)
{
    using Clock = std::chrono::steady_clock;
    // The braces matter: a default-initialised duration would hold an indeterminate tick count.
    Clock::duration oOurs{};
    Clock::duration oPeer{};
    for (auto _ : oState)
    {
        const auto oStart = Clock::now();
        fnOurs();
        // One reading both ends our side and starts the peer's, so no time falls between the two.
        // The time the framework itself reports for the benchmark is the sum of both sides.
        const auto oMiddle = Clock::now();
        fnPeer();
        const auto oEnd = Clock::now();
        oOurs += oMiddle - oStart;
        oPeer += oEnd - oMiddle;
    }
    const double dIterations = static_cast<double>(oState.iterations());
    oState.counters["ours_us"] =
        std::chrono::duration<double, std::micro>(oOurs).count() / dIterations;
    oState.counters["zlib_us"] =
        std::chrono::duration<double, std::micro>(oPeer).count() / dIterations;
    // Both totals are in the same clock ticks and cover the same iterations, so no scaling is
    // needed. This is the ratio of the totals, not a mean of per-iteration ratios: 300 against 200
    // ticks gives 1.5.
    oState.counters["ratio"] =
        static_cast<double>(oOurs.count()) / static_cast<double>(oPeer.count());
}

void BM_StoreAgainstDeflate(benchmark::State& oState)
{
    const ByteBuffer& oData = State(static_cast<std::size_t>(oState.range(0)));
    MeasureInterleaved(
        oState,
        [&]
        {
            // The buffer lives inside the lambda, so its destruction is also charged to our side.
            CabCompressedBuffer oBuffer;
            oBuffer.Store(oData);
            benchmark::DoNotOptimize(oBuffer.GetCompressedBufferStateSize());
        },
        [&] { benchmark::DoNotOptimize(RawDeflate(oData).size()); });
}

void BM_ExpandAgainstInflate(benchmark::State& oState)
{
    const ByteBuffer& oData = State(static_cast<std::size_t>(oState.range(0)));
    const ByteBuffer oStored =
        CabCompressedBuffer::CreateWithUncompressedData(oData, -1)->GetCompressedBufferState();
    const ByteBuffer oCompressed = RawDeflate(oData);
    MeasureInterleaved(
        oState,
        [&]
        {
            ByteBuffer oValue = oStored;
            benchmark::DoNotOptimize(CabCompressedBuffer::TryToUncompressStateData(oValue));
        },
        [&]
        {
            ByteBuffer oCopy = oCompressed;
            // The temporary result lives until the end of the full expression, so the pointer is
            // still valid when DoNotOptimize receives it.
            benchmark::DoNotOptimize(RawInflate(oCopy, oData.size()).data());
        });
}

// A persistent-attributes state of the size of a typical private DEVMODE
// payload: name space 1 with `cItems` settings (feature, integer value), name
// space 3 with a few.
ByteBuffer MakePersistentState(int cItems)
{
    std::mt19937 oRandom(7);
    // Four tag bytes open the list, and each setting adds 11: a marker and four identifier bytes,
    // then a marker, a zero byte and four value bytes. 300 settings make 4 + 3300 = 3304 bytes.
    ByteBuffer oList = {'A', 'B', 'R', 'L'};
    for (int i = 0; i < cItems; ++i)
    {
        // Steps of 3 keep the identifiers distinct and ascending: 1000, 1003, 1006 and so on, up
        // to 9997 for 3000 settings.
        const std::uint32_t uFeature = 1000 + static_cast<std::uint32_t>(i) * 3;
        const std::uint32_t uValue = 5001 + oRandom() % 60;
        oList.push_back(0x02);  // feature identifier
        for (int j = 0; j < 4; ++j)
            oList.push_back(static_cast<BYTE>(uFeature >> (8 * j)));
        oList.push_back(0x03);  // integer value, specified
        oList.push_back(0x00);
        for (int j = 0; j < 4; ++j)
            oList.push_back(static_cast<BYTE>(uValue >> (8 * j)));
    }
    AttributeBytesNameSpaces oNameSpaces;
    oNameSpaces.SetNameSpaceAttributes(PersistentAttributes::GetDataModelDocPropNameSpaceId(),
                                       AttributeBytesRawList(oList));
    // The same layout written out by hand for a single setting: feature 7 with the value 9, both
    // low byte first.
    ByteBuffer oSmall = {'A', 'B', 'R', 'L', 0x02, 7, 0, 0, 0, 0x03, 0x00, 9, 0, 0, 0};
    oNameSpaces.SetNameSpaceAttributes(PersistentAttributes::GetMsDeviceCapabilitiesNameSpaceId(),
                                       AttributeBytesRawList(oSmall));
    return PersistentAttributes(oNameSpaces).GetPersistentAttributesState();
}

// The private DEVMODE's road in: the stored block read into a
// PersistentAttributes, name space 1 taken out and imported into an indexed
// list.
void BM_PersistentAttributesDecode(benchmark::State& oState)
{
    // The state is built and serialised once before the loop, so the time covers reading it back
    // only.
    const ByteBuffer oStored = MakePersistentState(static_cast<int>(oState.range(0)));
    for (auto _ : oState)
    {
        const PersistentAttributes oAttributes(oStored, false, nullptr);
        AttributeBytesRawList oList;
        // Fills `oList` with the large list alone; the small one still had to be carried in the
        // block that the constructor read.
        oAttributes.GetAttributeBytesListForNameSpace(
            PersistentAttributes::GetDataModelDocPropNameSpaceId(), oList);
        AttributeBytesIndexedList oIndexed;
        oIndexed.ImportFromRawList(oList);
        // Reading the count gives the import a visible result, so the optimiser cannot treat the
        // work as unused.
        benchmark::DoNotOptimize(oIndexed.GetNumberOfAttributeBytes());
    }
    oState.counters["stored_bytes"] = static_cast<double>(oStored.size());
    oState.counters["settings"] = static_cast<double>(oState.range(0));
}

}  // namespace

// These arguments are numbers of settings, whereas the benchmarks below take sizes in bytes, which
// must be ones that State holds.
BENCHMARK(BM_PersistentAttributesDecode)->Arg(300)->Arg(3000);
BENCHMARK(BM_StoreAgainstDeflate)->Arg(20 * 1024)->Arg(40 * 1024)->Arg(60 * 1024);
BENCHMARK(BM_ExpandAgainstInflate)->Arg(20 * 1024)->Arg(40 * 1024)->Arg(60 * 1024);
BENCHMARK(BM_StateStore)->Arg(20 * 1024)->Arg(40 * 1024)->Arg(60 * 1024);
BENCHMARK(BM_ZlibRawDeflate)->Arg(20 * 1024)->Arg(40 * 1024)->Arg(60 * 1024);
BENCHMARK(BM_StateExpand)->Arg(20 * 1024)->Arg(40 * 1024)->Arg(60 * 1024);
BENCHMARK(BM_ZlibRawInflate)->Arg(20 * 1024)->Arg(40 * 1024)->Arg(60 * 1024);
