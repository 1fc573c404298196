// The user's passcodes and preferences on their hot paths, each against its
// peer: MsDevmodeValueMapper::WriteUserAndMachineAttributes on a merged
// stand-in DEVMODE (the user preferences read, the name overrides written,
// entry 1 decoded and written again) against the whole first-level cache hit
// of the same printer; and a passcode store loaded and its remembered
// passcode deciphered with the user's key kept in memory, against the same
// with the key file read every time; and the deciphering alone, both ways.
#include "common/benchprinter.h"
#include "complugins/msdevmode/coredriverstandin_testsupport.h"
#include "complugins/msdevmode/msdevmodeusingreverseengineering.h"
#include "complugins/msdevmode/msdevmodevaluemapper.h"
#include "complugins/userpreferences/passcodestore.h"
#include "complugins/userpreferences/userpreferenceverticalfeature.h"
#include "complugins/vdevmode/vdevmode.h"
#include "complugins/velkorui/devmode1stlevelcache.h"
#include "environment/printer.h"
#include "platform/dataprotection/dataprotection.h"
#include "platform/registry/iregistrystore.h"
#include "platform/testing/printsystemseed.h"
#include "utilities/attributebytes/attributebytesfeatureid.h"
#include "utilities/attributebytes/attributebytesindexedlist.h"
#include "utilities/attributebytes/attributebytesintegervalue.h"
#include "utilities/attributebytes/attributebytesnamespaces.h"
#include "utilities/attributebytes/attributebytesrawlist.h"
#include "utilities/attributebytes/persistentattributes.h"
#include "utilities/encryption/dataencrypter.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace
{

using coredriverstandin::AsDevmode;
using coredriverstandin::CoreDriver;
using coredriverstandin::SizeOf;

constexpr DWORD kPcl5Colour = 0x80 | 0x800;
constexpr MsDriverBits kPcl5ColourBits{0x80, 0x800, 1};

/// The printer "Office" in a machine root of its own, opened once, with a
/// remembered passcode.
HANDLE BenchPrinter()
{
    static HANDLE s_hPrinter = []
    {
        Printer& oPrinter = bench::OfficePrinter("passcodesbench");
        const HANDLE h = oPrinter.GetPrinterHandle();
        UserPreferenceVerticalFeature(5001).SavePasscode(CVString(u"4711"),
                                                         PasscodeRules{nullptr, nullptr, h});
        return h;
    }();
    return s_hPrinter;
}

/// Forty integer document properties.
ByteBuffer MergedState()
{
    AttributeBytesIndexedList oList;
    for (int i = 0; i < 40; ++i)
        oList.SetAttributeBytes(AttributeBytesFeatureId(1000 + i), AttributeBytesIntegerValue(i));
    AttributeBytesRawList oRaw;
    oRaw.ImportFromIndexedList(oList);
    AttributeBytesNameSpaces oNameSpaces;
    oNameSpaces.SetNameSpaceAttributes(PersistentAttributes::GetDataModelDocPropNameSpaceId(),
                                       oRaw);
    return PersistentAttributes(oNameSpaces).GetPersistentAttributesState();
}

std::vector<BYTE> MergedDevmode(const CoreDriver& rDriver)
{
    std::vector<BYTE> vb = rDriver.DefaultDevmode(kPcl5Colour);
    VDevmode oDevmode(AsDevmode(vb), SizeOf(vb), true);
    oDevmode.SetAttributeBytes(1, MergedState());
    oDevmode.EncodePropertyBag();
    return vb;
}

const CoreDriver& Driver()
{
    static const CoreDriver s_oDriver(u"unidrvui.dll");
    return s_oDriver;
}

void BM_WriteUserAndMachineAttributes(benchmark::State& oState)
{
    HANDLE h = BenchPrinter();
    const std::vector<BYTE> vbMerged = MergedDevmode(Driver());
    std::vector<BYTE> vb = vbMerged;
    MsDevmodeUsingReverseEngineering oStrategy(h, AsDevmode(vb), SizeOf(vb), kPcl5ColourBits);
    VDevmode oDevmode(AsDevmode(vb), SizeOf(vb), true);
    MsDevmodeValueMapper oMapper(&oStrategy, &oDevmode, nullptr);
    for (auto _ : oState)
        oMapper.WriteUserAndMachineAttributes(nullptr, nullptr, 0, 0);
}

void BM_FirstLevelHit(benchmark::State& oState)
{
    HANDLE h = BenchPrinter();
    DevmodeInMemoryCache::GetInstance().ResetForTesting();
    const std::vector<BYTE> vbMerged = MergedDevmode(Driver());
    std::vector<BYTE> vbIncoming = Driver().DefaultDevmode(kPcl5Colour);
    const DWORD dwHash = ComputeDevmodeCacheHash(AsDevmode(vbIncoming), SizeOf(vbIncoming));
    {
        Devmode1stLevelCache oCache(h);
        oCache.WriteDevmodeToCache(dwHash, AsDevmode(vbIncoming), SizeOf(vbIncoming),
                                   reinterpret_cast<const DEVMODEW*>(vbMerged.data()),
                                   static_cast<DWORD>(vbMerged.size()));
    }
    ByteBuffer oOut;
    for (auto _ : oState)
    {
        Devmode1stLevelCache oCache(h);
        oCache.TryToGetMergedDevmodeFrom1stLevelCache(dwHash, AsDevmode(vbIncoming),
                                                      SizeOf(vbIncoming), oOut);
        if (oOut.empty())
            oState.SkipWithError("miss");
    }
}

void LoadStore(benchmark::State& oState, bool fForgetKey)
{
    HANDLE h = BenchPrinter();
    const PasscodeRules oRules{nullptr, nullptr, h};
    for (auto _ : oState)
    {
        if (fForgetKey)
            platform::ForgetProtectionKeys();
        PasscodeStore oStore(oRules);
        if (oStore.GetJobPasscode(5001).IsEmpty())
            oState.SkipWithError("no passcode");
    }
}

void Decipher(benchmark::State& oState, bool fForgetKey)
{
    BenchPrinter();
    const ByteBuffer oSealed = DataEncrypter::EncryptString(CVString(u"4711"));
    for (auto _ : oState)
    {
        if (fForgetKey)
            platform::ForgetProtectionKeys();
        benchmark::DoNotOptimize(DataEncrypter::DecryptString(oSealed));
    }
}

void BM_DecipherWithTheKeyKept(benchmark::State& oState)
{
    Decipher(oState, false);
}

void BM_DecipherReadingTheKeyFile(benchmark::State& oState)
{
    Decipher(oState, true);
}

void BM_LoadPasscodeStoreWithTheKeyKept(benchmark::State& oState)
{
    LoadStore(oState, false);
}

void BM_LoadPasscodeStoreReadingTheKeyFile(benchmark::State& oState)
{
    LoadStore(oState, true);
}

}  // namespace

BENCHMARK(BM_WriteUserAndMachineAttributes);
BENCHMARK(BM_FirstLevelHit);
BENCHMARK(BM_LoadPasscodeStoreWithTheKeyKept);
BENCHMARK(BM_LoadPasscodeStoreReadingTheKeyFile);
BENCHMARK(BM_DecipherWithTheKeyKept);
BENCHMARK(BM_DecipherReadingTheKeyFile);
