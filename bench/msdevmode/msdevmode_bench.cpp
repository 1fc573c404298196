// The settings hash (ComputeDevSettingsHash through the byte positions) of a
// full stand-in DEVMODE (its private block holding an entry 1 of about 5,400
// bytes), with entry 23 present and with it missing (then computed from entry
// 1), against zlib's crc32 over the DEVMODE's bytes; and reading every
// selected core-driver setting through the byte-position strategy against
// reading the same positions with plain memcpy.
#include "complugins/msdevmode/coredriverstandin_testsupport.h"
#include "complugins/msdevmode/msdevmodeusingreverseengineering.h"
#include "complugins/msdevmode/msdevmodevaluemapper.h"
#include "complugins/vdevmode/vdevmode.h"
#include "utilities/attributebytes/attributebytesfeatureid.h"
#include "utilities/attributebytes/attributebytesindexedlist.h"
#include "utilities/attributebytes/attributebytesintegervalue.h"
#include "utilities/attributebytes/attributebytesnamespaces.h"
#include "utilities/attributebytes/attributebytesrawlist.h"
#include "utilities/attributebytes/persistentattributes.h"
#include "utilities/utilitiesdll/bytebuffer.h"

#include <benchmark/benchmark.h>
#include <zlib.h>

#include <cstddef>
#include <cstring>
#include <random>
#include <vector>

namespace
{

using coredriverstandin::AsDevmode;
using coredriverstandin::CoreDriver;
using coredriverstandin::SizeOf;

// The same two bits, 0xA00 together, are the first two members of kPostScriptColourBits. One
// constant builds the DEVMODE and the other tells the strategy how to read it, so change them
// together.
constexpr DWORD kPostScriptColour = 0x200 | 0x800;
constexpr MsDriverBits kPostScriptColourBits{0x200, 0x800, 2};

/// The persisted-attributes state of the first `c` integer document
/// properties.
ByteBuffer StateOf(int c)
{
    // A new generator with a fixed seed in each call: the same c gives the same values every time,
    // and StateOf(c + 1) has the values of StateOf(c) plus one more. LargeState's search depends
    // on this, and runs stay comparable.
    std::mt19937 oRandom(11);
    AttributeBytesIndexedList oList;
    // The ids run on from 1000 without repeats, so c properties make c separate entries; with c =
    // 0 the list stays empty.
    for (int i = 0; i < c; ++i)
        oList.SetAttributeBytes(AttributeBytesFeatureId(1000 + i),
                                AttributeBytesIntegerValue(static_cast<std::int32_t>(oRandom())));
    AttributeBytesRawList oRaw;
    oRaw.ImportFromIndexedList(oList);
    AttributeBytesNameSpaces oNameSpaces;
    oNameSpaces.SetNameSpaceAttributes(PersistentAttributes::GetDataModelDocPropNameSpaceId(),
                                       oRaw);
    return PersistentAttributes(oNameSpaces).GetPersistentAttributesState();
}

/// The largest such state of at most 5,400 bytes: found in steps of 32
/// properties, then of one; made once.
const ByteBuffer& LargeState()
{
    static const ByteBuffer s_oState = []
    {
        int c = 0;
        // Each loop tests the next size before taking it, so c itself still fits when the loop
        // ends. If 100 properties were the most that fit, this loop would stop at 96, because 128
        // is too many, and the next would go 97, 98, 99, 100. Each test builds a whole state,
        // which is why the coarse steps come first.
        while (StateOf(c + 32).size() <= PrivateDevmodeBlock::kMaxPersistentState)
            c += 32;
        while (StateOf(c + 1).size() <= PrivateDevmodeBlock::kMaxPersistentState)
            ++c;
        return StateOf(c);
    }();
    return s_oState;
}

/// The stand-in's PostScript DEVMODE with a full block, entry 23 kept or
/// removed.
std::vector<BYTE> FullDevmode(const CoreDriver& rDriver, bool fWithEntry23)
{
    std::vector<BYTE> vb = rDriver.DefaultDevmode(kPostScriptColour);
    // The wrapper is given a pointer to vb's bytes, so vb must not be resized while oDevmode is in
    // use.
    VDevmode oDevmode(AsDevmode(vb), SizeOf(vb), true);
    oDevmode.SetAttributeBytes(1, LargeState());
    oDevmode.SetAttributeDword(12, 0x1234);
    oDevmode.SetAttributeDword(24, 2);
    if (!fWithEntry23)
        oDevmode.SetAttributeBytes(23, ByteBuffer());
    // Must follow all the sets above: it encodes the changed entries into the block, and the
    // caller receives only the bytes of vb, not this wrapper.
    oDevmode.EncodePropertyBag();
    return vb;
}

const CoreDriver& Driver()
{
    // Made on first use and then shared by all the cases, so the driver's set-up is not repeated
    // for each of them.
    static const CoreDriver s_oDriver(u"ps5ui.dll");
    return s_oDriver;
}

void HashOfFullDevmode(benchmark::State& oState, bool fWithEntry23)
{
    // The strategy and the wrapper below both point into this vector and the mapper points to both
    // of them. Declaring them in this order destroys the mapper first and the bytes last.
    std::vector<BYTE> vb = FullDevmode(Driver(), fWithEntry23);
    MsDevmodeUsingReverseEngineering oStrategy(nullptr, AsDevmode(vb), SizeOf(vb),
                                               kPostScriptColourBits);
    VDevmode oDevmode(AsDevmode(vb), SizeOf(vb), true);
    MsDevmodeValueMapper oMapper(&oStrategy, &oDevmode, nullptr);
    // Only the hash is timed; the DEVMODE and the objects around it are built once. The same
    // mapper is asked in every iteration.
    for (auto _ : oState)
        benchmark::DoNotOptimize(oMapper.ComputeDevSettingsHash(nullptr));
}

void BM_SettingsHashWithEntry23(benchmark::State& oState)
{
    HashOfFullDevmode(oState, true);
}
BENCHMARK(BM_SettingsHashWithEntry23);

void BM_SettingsHashWithoutEntry23(benchmark::State& oState)
{
    HashOfFullDevmode(oState, false);
}
BENCHMARK(BM_SettingsHashWithoutEntry23);

void BM_ZlibCrc32OfTheDevmode(benchmark::State& oState)
{
    const std::vector<BYTE> vb = FullDevmode(Driver(), true);
    // The checksum starts from 0, zlib's initial value, and takes the whole vector in one call,
    // the public fields as well as the private block.
    for (auto _ : oState)
        benchmark::DoNotOptimize(crc32(0, vb.data(), static_cast<uInt>(vb.size())));
    oState.SetBytesProcessed(static_cast<std::int64_t>(oState.iterations()) *
                             static_cast<std::int64_t>(vb.size()));
}
BENCHMARK(BM_ZlibCrc32OfTheDevmode);

void BM_ReadEveryKeyAtItsPosition(benchmark::State& oState)
{
    // The driver's default DEVMODE is enough here, since the core-driver settings are read and not
    // the large entry 1.
    std::vector<BYTE> vb = Driver().DefaultDevmode(kPostScriptColour);
    MsDevmodeUsingReverseEngineering oStrategy(nullptr, AsDevmode(vb), SizeOf(vb),
                                               kPostScriptColourBits);
    // The keys are collected before timing, so the loop measures the reads by key and not the
    // selection of the features.
    std::vector<DWORD> vdwKeys;
    for (const MsFeatureDescriptor& oRow : oStrategy.GetSelectedFeatures())
        vdwKeys.push_back(oRow.featureKey);
    for (auto _ : oState)
    {
        // The sum only gives the values a use, so that the reads are kept. It is unsigned, so an
        // overflow merely wraps.
        DWORD dwSum = 0;
        for (DWORD dwKey : vdwKeys)
            dwSum += oStrategy.GetMsFeatureValue(dwKey, false);
        benchmark::DoNotOptimize(dwSum);
    }
    // Counts one item per key read: 10 iterations over 20 keys give 200 items. The rate is thus
    // per setting, as in the memcpy case.
    oState.SetItemsProcessed(static_cast<std::int64_t>(oState.iterations()) *
                             static_cast<std::int64_t>(vdwKeys.size()));
}
BENCHMARK(BM_ReadEveryKeyAtItsPosition);

/// The same positions as byte offsets into the DEVMODE (PScript5 layout:
/// the private area starts at 220), each a 16- or 32-bit field.
struct Field
{
    // Counted from the start of the DEVMODE, also for fields in the private area, which have
    // kPrivate added.
    std::size_t cbOffset;
    // In bytes, 2 or 4. It must not exceed 4, because the loop copies the field into a DWORD.
    std::size_t cbSize;
};

void BM_ReadTheSamePositionsWithMemcpy(benchmark::State& oState)
{
    std::vector<BYTE> vb = Driver().DefaultDevmode(kPostScriptColour);
    // Used only to learn which features are selected, so that this case reads positions for the
    // same DEVMODE and driver bits; the timed loop does not touch it.
    MsDevmodeUsingReverseEngineering oStrategy(nullptr, AsDevmode(vb), SizeOf(vb),
                                               kPostScriptColourBits);
    constexpr std::size_t kPrivate = 220;
    std::vector<Field> voFields;
    for (const MsFeatureDescriptor& oRow : oStrategy.GetSelectedFeatures())
    {
        // Turns each selected key into a fixed offset and size before timing. A key without a
        // case, such as 18 or 22, adds no field, so voFields can be shorter than the list of
        // selected features.
        switch (oRow.featureKey)
        {
            case 3:
                voFields.push_back({offsetof(DEVMODEW, dmOrientation), 2});
                break;
            case 4:
                voFields.push_back({offsetof(DEVMODEW, dmScale), 2});
                break;
            case 5:
                voFields.push_back({offsetof(DEVMODEW, dmCopies), 2});
                break;
            case 6:
                voFields.push_back({offsetof(DEVMODEW, dmCollate), 2});
                break;
            case 7:
                voFields.push_back({offsetof(DEVMODEW, dmDefaultSource), 2});
                break;
            case 8:
                voFields.push_back({offsetof(DEVMODEW, dmPrintQuality), 2});
                break;
            case 9:
                voFields.push_back({offsetof(DEVMODEW, dmColor), 2});
                break;
            case 10:
                voFields.push_back({offsetof(DEVMODEW, dmDuplex), 2});
                break;
            case 11:
                voFields.push_back({offsetof(DEVMODEW, dmTTOption), 2});
                break;
            case 12:
                voFields.push_back({offsetof(DEVMODEW, dmPaperSize), 2});
                break;
            case 13:
                voFields.push_back({offsetof(DEVMODEW, dmPaperWidth), 2});
                break;
            case 14:
                voFields.push_back({offsetof(DEVMODEW, dmPaperLength), 2});
                break;
            // This field and the next two are DWORDs in DEVMODEW, hence 4 bytes; the public fields
            // above are 16 bits wide.
            case 15:
                voFields.push_back({offsetof(DEVMODEW, dmICMMethod), 4});
                break;
            case 16:
                voFields.push_back({offsetof(DEVMODEW, dmICMIntent), 4});
                break;
            case 17:
                voFields.push_back({offsetof(DEVMODEW, dmMediaType), 4});
                break;
            // Two keys with one position: if both are selected, the field is added and read twice,
            // as the strategy is asked once for each key.
            case 19:
            case 20:
                voFields.push_back({kPrivate + 136, 2});
                break;
            case 21:
                voFields.push_back({kPrivate + 132, 2});
                break;
            // This is byte 225, an odd offset, and the field overlaps the second byte of the one
            // at kPrivate + 4. memcpy needs no alignment, so it can be read as it is.
            case 23:
                voFields.push_back({kPrivate + 5, 2});
                break;
            case 24:
                voFields.push_back({kPrivate + 124, 2});
                break;
            case 25:
                voFields.push_back({kPrivate + 140, 2});
                break;
            case 26:
            case 27:
            case 28:
                voFields.push_back({kPrivate + 4, 2});
                break;
            case 29:
                voFields.push_back({kPrivate + 128, 2});
                break;
            default:
                break;
        }
    }
    for (auto _ : oState)
    {
        DWORD dwSum = 0;
        for (const Field& oField : voFields)
        {
            // Cleared for every field because a 2-byte copy fills only half of it. On a
            // little-endian machine the bytes 34 12 then give 0x1234. Nothing is sign-extended: a
            // 16-bit -4 is read as 65532.
            DWORD dw = 0;
            std::memcpy(&dw, vb.data() + oField.cbOffset, oField.cbSize);
            dwSum += dw;
        }
        benchmark::DoNotOptimize(dwSum);
    }
    // Uses the number of fields really read, not the number of selected features, so the rate per
    // item stays right when keys were left out.
    oState.SetItemsProcessed(static_cast<std::int64_t>(oState.iterations()) *
                             static_cast<std::int64_t>(voFields.size()));
}
BENCHMARK(BM_ReadTheSamePositionsWithMemcpy);

}  // namespace
