// Compressed-buffer states: the footers of every generation, the conversion
// of zlib states, the trying paths, and the checks of the recorded size.
#include "utilities/compression/compressedbuffer.h"

#include "utilities/compression/cabcompressedbuffer.h"
#include "utilities/debuggingandexceptions/velkorexception.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <atomic>
#include <cstring>
#include <dlfcn.h>
#include <random>
#include <string>
#include <utility>

namespace
{

// The sanitizer's call that installs allocation hooks: looked up at run time,
// since only a program built with AddressSanitizer has it.
using InstallHooksFunction = int (*)(void (*)(const volatile void*, std::size_t),
                                     void (*)(const volatile void*));
// Answers null when no loaded module exports the symbol, and the allocation test then skips
// itself. Naming the function directly would keep a build without the sanitizer from linking.
InstallHooksFunction SanitizerHookInstaller()
{
    return reinterpret_cast<InstallHooksFunction>(
        dlsym(RTLD_DEFAULT, "__sanitizer_install_malloc_and_free_hooks"));
}

// The bytes depend on `cb` alone, so a test can call this again for the expected value instead of
// keeping the input. Steps of 3 through 15 characters visit only five of them ("fteae" over and
// over) until i / 97 shifts the pattern, which gives text that compresses well without being one
// single run.
ByteBuffer Text(std::size_t cb)
{
    ByteBuffer o(cb);
    for (std::size_t i = 0; i < cb; ++i)
        o[i] = static_cast<BYTE>("feature=value; "[(i * 3 + i / 97) % 15]);
    return o;
}

// Takes ints so that characters and values such as 0xFF can stand in one list without casts at the
// call.
ByteBuffer Bytes(std::initializer_list<int> aValues)
{
    ByteBuffer o;
    for (const int i : aValues)
        o.push_back(static_cast<BYTE>(i));
    return o;
}

// Takes the first buffer by value, so the caller's own is not changed and calls can be nested.
ByteBuffer Append(ByteBuffer o, const ByteBuffer& oTail)
{
    o.insert(o.end(), oTail.begin(), oTail.end());
    return o;
}

// Builds the bytes apart from the code under test, so that a wrong byte order there cannot cancel
// itself out: 300 gives 00 00 01 2C.
ByteBuffer BigEndian(std::uint32_t u)
{
    return Bytes({static_cast<int>(u >> 24), static_cast<int>((u >> 16) & 0xFF),
                  static_cast<int>((u >> 8) & 0xFF), static_cast<int>(u & 0xFF)});
}

ByteBuffer Signature(const char* psz)
{
    // Exactly four characters, without the terminating null; a shorter string would be read past
    // its end.
    return ByteBuffer(psz, psz + 4);
}

// The footers, written out field by field.
ByteBuffer Com5(int iFormat, std::int32_t iParameter, std::int32_t iSize)
{
    // Nothing is checked here, so the tests can record formats that do not exist and sizes that
    // are false. The casts turn a parameter of -1 into FF FF FF FF.
    return Append(
        Append(Append(Bytes({iFormat}), BigEndian(static_cast<std::uint32_t>(iParameter))),
               BigEndian(static_cast<std::uint32_t>(iSize))),
        Signature("COM5"));
}

ByteBuffer Com4(std::int32_t iParameter, std::int32_t iSize)
{
    // Twelve bytes: there is no format byte, and a reader takes the data for zlib because of the
    // signature.
    return Append(Append(BigEndian(static_cast<std::uint32_t>(iParameter)),
                         BigEndian(static_cast<std::uint32_t>(iSize))),
                  Signature("COM4"));
}

ByteBuffer Comp(std::int32_t iSize)
{
    // Eight bytes, the size and the signature; a reader has to find out the format from the data.
    return Append(BigEndian(static_cast<std::uint32_t>(iSize)), Signature("COMP"));
}

// A zlib stream made by zlib itself.
ByteBuffer Zlib(const ByteBuffer& oData)
{
    // compressBound gives room for the worst case, and compress2 then sets `cbOut` to the real
    // length. Without the resize, unused bytes would stand between the stream and the footer that
    // a test appends.
    uLongf cbOut = compressBound(static_cast<uLong>(oData.size()));
    ByteBuffer oOut(cbOut);
    EXPECT_EQ(compress2(oOut.data(), &cbOut, oData.data(), static_cast<uLong>(oData.size()), 9),
              Z_OK);
    oOut.resize(cbOut);
    return oOut;
}

// A bare cabinet without a footer, to be combined with any footer, right or wrong. Tests compare
// it byte for byte with what a buffer holds, which relies on equal input giving an equal cabinet.
ByteBuffer Cabinet(const ByteBuffer& oData)
{
    ByteBuffer oCabinet;
    CabCompressedBuffer::CompressBuffer(oData.data(), static_cast<DWORD>(oData.size()), oCabinet,
                                        -1);
    return oCabinet;
}

// The state must be at least 13 bytes long, as every state that a buffer hands out is.
ByteBuffer Footer(const ByteBuffer& oState)
{
    return ByteBuffer(oState.end() - 13, oState.end());
}

ByteBuffer OriginalData(const CompressedBuffer& oBuffer)
{
    ByteBuffer oOut;
    oBuffer.GetOriginalData(oOut);
    return oOut;
}

TEST(CompressedBufferTest, AnEmptyBufferIsItsFooterAlone)
{
    const CabCompressedBuffer oBuffer;
    // Spelled out byte by byte instead of through Com5, so that the layout itself is pinned down.
    EXPECT_EQ(oBuffer.GetCompressedBufferState(),
              Bytes({0x02, 0xFF, 0xFF, 0xFF, 0xFF, 0x00, 0x00, 0x00, 0x00, 'C', 'O', 'M', '5'}));
    EXPECT_EQ(oBuffer.GetOriginalDataSize(), 0u);
    EXPECT_EQ(oBuffer.GetParameter(), -1);
    EXPECT_EQ(oBuffer.GetFormat(), kCompressionFormatCabinet);
    EXPECT_TRUE(OriginalData(oBuffer).empty());

    CabCompressedBuffer oStored;
    // Data goes in first, so that the empty store has something to remove. The null pointer is
    // allowed because a length of 0 never reaches CompressData.
    oStored.Store(Text(10));
    oStored.Store(nullptr, 0);
    EXPECT_EQ(oStored.GetCompressedBufferState(), oBuffer.GetCompressedBufferState());
    EXPECT_TRUE(OriginalData(oStored).empty());
}

TEST(CompressedBufferTest, StoreWritesTheCabinetThenABigEndianFooter)
{
    CabCompressedBuffer oBuffer;
    oBuffer.Store(Text(300));
    const ByteBuffer oState = oBuffer.GetCompressedBufferState();
    // 300 is 0x012C: its two low bytes differ, so a reversed order would show as 2C 01 00 00.
    EXPECT_EQ(Footer(oState),
              Bytes({0x02, 0xFF, 0xFF, 0xFF, 0xFF, 0x00, 0x00, 0x01, 0x2C, 'C', 'O', 'M', '5'}));
    EXPECT_EQ(std::string(oState.begin(), oState.begin() + 4), "MSCF");
    ByteBuffer oCompressed;
    oBuffer.GetCompressedData(oCompressed);
    EXPECT_EQ(oCompressed, Cabinet(Text(300)));
    EXPECT_EQ(OriginalData(oBuffer), Text(300));
    EXPECT_EQ(oBuffer.GetCompressedBufferStateSize(), oState.size());
    EXPECT_EQ(oBuffer.GetCompressedBufferStateLpbyte()[0], 'M');

    // A second, shorter store leaves nothing of the first.
    oBuffer.Store(Text(0x0102));
    // Compares the whole state, so a leftover tail or a second footer would fail too.
    EXPECT_EQ(oBuffer.GetCompressedBufferState(),
              Append(Cabinet(Text(0x0102)), Com5(2, -1, 0x0102)));
}

// Loads each footer form and checks three things: the values read, the current footer written in
// its place and, where the data is real, the expansion. The parameters 77 and -5 cannot be
// confused with the default -1, and -5 also shows that the sign survives.
TEST(CompressedBufferTest, ReadsTheFootersOfEveryGeneration)
{
    const ByteBuffer oData = Text(5000);
    const ByteBuffer oCabinet = Cabinet(oData);
    const ByteBuffer oZlib = Zlib(oData);
    static const int kNoParameter = -1;
    const struct
    {
        const char* pszWhat;
        ByteBuffer oState;
        int iParameter;
        DWORD dwSize;
        // False where the data is no real cabinet. In the twelve-byte case the last 8 bytes are
        // the footer and 01 02 03 04 is left as data, so only the footer values can be checked.
        bool fExpands;
    } aCases[] = {
        {"current footer", Append(oCabinet, Com5(2, 77, 5000)), 77, 5000, true},
        {"COM4 footer over zlib data", Append(oZlib, Com4(-5, 5000)), -5, 5000, true},
        {"COMP footer over a cabinet", Append(oCabinet, Comp(5000)), kNoParameter, 5000, true},
        {"COMP footer over zlib data", Append(oZlib, Comp(5000)), kNoParameter, 5000, true},
        {"COMP alone", Comp(0), kNoParameter, 0, true},
        // 12 bytes ending in "COM5": the 8-byte form, not a 13-byte footer
        // (whose parameter would be 0x01020304).
        {"COM5 in fewer than 13 bytes reads as the oldest form",
         Append(Bytes({1, 2, 3, 4}), Append(BigEndian(9), Signature("COM5"))), kNoParameter, 9,
         false},
    };
    for (const auto& oCase : aCases)
    {
        SCOPED_TRACE(oCase.pszWhat);
        const std::unique_ptr<CabCompressedBuffer> poBuffer =
            CabCompressedBuffer::CreateWithBufferState(oCase.oState);
        EXPECT_EQ(poBuffer->GetParameter(), oCase.iParameter);
        EXPECT_EQ(poBuffer->GetOriginalDataSize(), oCase.dwSize);
        // Whatever it was read from, the state is a current one now.
        const ByteBuffer oState = poBuffer->GetCompressedBufferState();
        EXPECT_EQ(Footer(oState), Com5(2, oCase.iParameter, static_cast<int>(oCase.dwSize)));
        if (oCase.fExpands)
        {
            // "COMP alone" has neither size nor data, the one combination that ExpandState answers
            // with an empty buffer.
            EXPECT_EQ(OriginalData(*poBuffer), oCase.dwSize == 0 ? ByteBuffer() : oData);
        }
    }
}

// Loading does not judge the size; only the expansion does. 0x12345678 is about 305 million, more
// than kMaxUncompressedSize, and there is no data under it, yet the buffer is created and reports
// the size. Four different bytes also make a wrong order visible.
TEST(CompressedBufferTest, AnEightByteComp4StateKeepsItsSize)
{
    // Exactly 8 bytes ending in "COMP": the size from the first four bytes.
    const std::unique_ptr<CabCompressedBuffer> poBuffer =
        CabCompressedBuffer::CreateWithBufferState(Comp(0x12345678));
    EXPECT_EQ(poBuffer->GetOriginalDataSize(), 0x12345678u);
    EXPECT_EQ(poBuffer->GetParameter(), -1);
    ByteBuffer oOut;
    EXPECT_THROW(poBuffer->GetOriginalData(oOut), ExceptionCompression);  // nothing to expand
}

TEST(CompressedBufferTest, AZlibStateMadeWithZlibIsReEmittedAsACabinetState)
{
    // Larger than 32767 bytes too: zlib data is inflated directly.
    for (const std::size_t cb :
         {std::size_t{1}, std::size_t{32767}, std::size_t{32768}, std::size_t{100000}})
    {
        SCOPED_TRACE(cb);
        const ByteBuffer oData = Text(cb);
        // The older footer names no format, so its signature alone sends the data through the zlib
        // conversion.
        const ByteBuffer oCom4State = Append(Zlib(oData), Com4(42, static_cast<int>(cb)));
        const std::unique_ptr<CabCompressedBuffer> poBuffer =
            CabCompressedBuffer::CreateWithBufferState(oCom4State);
        const ByteBuffer oState = poBuffer->GetCompressedBufferState();
        // Parameter and size survive the conversion, while the data, the format byte and the
        // signature are replaced.
        EXPECT_EQ(oState, Append(Cabinet(oData), Com5(2, 42, static_cast<int>(cb))));
        EXPECT_EQ(OriginalData(*poBuffer), oData);
    }
}

// The two kinds fail at different steps. A bad footer is refused by GetFooterInfo before the data
// is looked at. The incompatible ones have a valid footer and fail in the conversion, either for
// an unknown format byte or because the zlib data cannot be inflated.
TEST(CompressedBufferTest, RefusesBadFootersAndForms)
{
    const ByteBuffer oCabinet = Cabinet(Text(100));
    const ByteBuffer oZlib = Zlib(Text(5000));
    // Indexed by a case's `iKind`, so the order of the entries must match the numbers.
    static const struct
    {
        const char* pszWhat;
        int iKind;  // 0 bad footer, 1 incompatible form
    } s_aKinds[] = {{"bad footer", 0}, {"incompatible", 1}};
    // "seven bytes" is one short of the smallest footer. The damaged stream has a good zlib
    // header, 78 9C, but its next byte, FF, asks for a block type that deflate reserves. The cut
    // stream is sound as far as it goes but never reaches its end.
    const struct
    {
        const char* pszWhat;
        ByteBuffer oState;
        int iKind;
    } aCases[] = {
        {"empty", ByteBuffer(), 0},
        {"seven bytes", Bytes({'x', 'C', 'O', 'M', 'P', 'C', 'O'}), 0},
        {"no signature", Append(oCabinet, Bytes({1, 2, 3, 4, 5, 6, 7, 8, 9, 'C', 'O', 'M', '6'})),
         0},
        {"lower-case signature", Append(oCabinet, Signature("com5")), 0},
        {"format 3", Append(oCabinet, Com5(3, -1, 100)), 1},
        {"format 0", Append(oCabinet, Com5(0, -1, 100)), 1},
        {"damaged zlib data", Append(Bytes({0x78, 0x9C, 0xFF, 0xFF, 0xFF}), Com4(-1, 100)), 1},
        {"cut zlib data", Append(ByteBuffer(oZlib.begin(), oZlib.begin() + 40), Com4(-1, 5000)), 1},
    };
    for (const auto& oCase : aCases)
    {
        SCOPED_TRACE(oCase.pszWhat);
        SCOPED_TRACE(s_aKinds[oCase.iKind].pszWhat);
        if (oCase.iKind == 0)
        {
            EXPECT_THROW(CabCompressedBuffer::CreateWithBufferState(oCase.oState),
                         ExceptionMissingOrBadCompressedBufferFooter);
        }
        else
        {
            EXPECT_THROW(CabCompressedBuffer::CreateWithBufferState(oCase.oState),
                         ExceptionIncompatibleCompressionFormat);
        }
        // The trying path must answer false for both kinds instead of throwing, and leave the
        // caller's bytes as they were.
        ByteBuffer oValue = oCase.oState;
        EXPECT_FALSE(CabCompressedBuffer::TryToUncompressStateData(oValue));
        EXPECT_EQ(oValue, oCase.oState);
    }
}

TEST(CompressedBufferTest, TryToUncompressStateDataTellsStatesFromPlainValues)
{
    const ByteBuffer oData = Text(2000);
    ByteBuffer oState =
        CabCompressedBuffer::CreateWithUncompressedData(oData, -1)->GetCompressedBufferState();
    EXPECT_TRUE(CabCompressedBuffer::TryToUncompressStateData(oState));
    EXPECT_EQ(oState, oData);

    // Eleven bytes, long enough for the smallest footer, so it is the missing signature and not
    // the length that marks it as plain.
    ByteBuffer oPlain = Bytes({'p', 'l', 'a', 'i', 'n', ' ', 'v', 'a', 'l', 'u', 'e'});
    const ByteBuffer oCopy = oPlain;
    EXPECT_FALSE(CabCompressedBuffer::TryToUncompressStateData(oPlain));
    EXPECT_EQ(oPlain, oCopy);

    // A good footer over a damaged cabinet: false, the bytes unchanged.
    ByteBuffer oDamaged = Append(Cabinet(oData), Com5(2, -1, 2000));
    // The footer takes the last 13 bytes, so this flips one bit in the seventh byte from the end
    // of the cabinet. The footer stays valid, and the failure comes only with the expansion.
    oDamaged[oDamaged.size() - 20] ^= 0x10;
    const ByteBuffer oDamagedCopy = oDamaged;
    EXPECT_FALSE(CabCompressedBuffer::TryToUncompressStateData(oDamaged));
    EXPECT_EQ(oDamaged, oDamagedCopy);
}

TEST(CompressedBufferTest, CreatorsSetTheParameterAndReadBareCabinets)
{
    const ByteBuffer oData = Text(4000);
    const auto poWithParameter = CabCompressedBuffer::CreateWithUncompressedData(oData, 7);
    EXPECT_EQ(poWithParameter->GetParameter(), 7);
    EXPECT_EQ(Footer(poWithParameter->GetCompressedBufferState()), Com5(2, 7, 4000));

    // No footer here, so the size has to come from the cabinet itself.
    const auto poFromCabinet = CabCompressedBuffer::CreateWithCompressedData(Cabinet(oData));
    EXPECT_EQ(poFromCabinet->GetParameter(), -1);
    EXPECT_EQ(OriginalData(*poFromCabinet), oData);

    const std::unique_ptr<CompressedBuffer> poClone = poWithParameter->Clone();
    EXPECT_EQ(poClone->GetCompressedBufferState(), poWithParameter->GetCompressedBufferState());
    CabCompressedBuffer oAssigned;
    oAssigned = *poFromCabinet;
    // Goes through the branch of the assignment that copies nothing; the contents must still
    // expand afterwards.
    oAssigned = std::as_const(oAssigned);  // assigned to itself
    EXPECT_EQ(OriginalData(oAssigned), oData);
    const CabCompressedBuffer oCopy(oAssigned);
    EXPECT_EQ(oCopy.GetCompressedBufferState(), oAssigned.GetCompressedBufferState());
}

// The recorded size is outside input: it is checked before anything is
// allocated for it, the expansion never passes it, and any difference fails.
TEST(CompressedBufferTest, ARecordedSizeThatIsNotTheDataFails)
{
    const ByteBuffer oData = Text(3000);
    const ByteBuffer oCabinet = Cabinet(oData);
    const ByteBuffer oZlib = Zlib(oData);
    // 3001 and 2999 miss the truth by one byte and are plausible, so only the expansion can expose
    // them. A size of 0 over a cabinet must not be taken for the empty buffer. -1 and 0x7FFFFFFF
    // lie outside the permitted range and are refused before the expansion begins.
    const struct
    {
        const char* pszWhat;
        ByteBuffer oState;
    } aCases[] = {
        {"larger than the data", Append(oCabinet, Com5(2, -1, 3001))},
        {"smaller than the data", Append(oCabinet, Com5(2, -1, 2999))},
        {"zero over data", Append(oCabinet, Com5(2, -1, 0))},
        {"negative", Append(oCabinet, Com5(2, -1, -1))},
        {"0x7FFFFFFF", Append(oCabinet, Com5(2, -1, 0x7FFFFFFF))},
        {"zlib larger than the data", Append(oZlib, Com4(-1, 3001))},
        {"zlib smaller than the data", Append(oZlib, Com4(-1, 2999))},
        {"zlib 0x7FFFFFFF", Append(oZlib, Com4(-1, 0x7FFFFFFF))},
    };
    for (const auto& oCase : aCases)
    {
        SCOPED_TRACE(oCase.pszWhat);
        // Creation and expansion share one block because either may be the call that throws: a
        // cabinet's size is checked on expansion, whereas zlib data is already inflated while the
        // state is loaded.
        EXPECT_THROW(
            {
                const auto poBuffer = CabCompressedBuffer::CreateWithBufferState(oCase.oState);
                ByteBuffer oOut;
                poBuffer->GetOriginalData(oOut);
            },
            ExceptionCompression);
        ByteBuffer oValue = oCase.oState;
        EXPECT_FALSE(CabCompressedBuffer::TryToUncompressStateData(oValue));
        EXPECT_EQ(oValue, oCase.oState);
    }
}

// The hooks see every allocation of the process, on whichever thread it happens. This flag limits
// the record to the call being measured, and both variables are atomic for the same reason.
std::atomic<bool> g_fMeasuring{false};
std::atomic<std::size_t> g_cbLargestAllocation{0};

// Runs inside the allocator, so it must not allocate anything itself.
void RecordAllocation(const volatile void*, std::size_t cb)
{
    if (!g_fMeasuring.load(std::memory_order_relaxed))
        return;
    std::size_t cbLargest = g_cbLargestAllocation.load(std::memory_order_relaxed);
    // Raises the maximum without a lock. When the exchange fails, `cbLargest` receives the value
    // now stored and the comparison is made again, so a larger size recorded by another thread is
    // never overwritten by a smaller one.
    while (cb > cbLargest && !g_cbLargestAllocation.compare_exchange_weak(cbLargest, cb))
    {
    }
}

// Has nothing to record, but the hooks are installed as a pair.
void RecordFree(const volatile void*) {}

TEST(CompressedBufferTest, AFooterClaiming0x7FFFFFFFFailsWithoutALargeAllocation)
{
    const InstallHooksFunction pfnInstallHooks = SanitizerHookInstaller();
    if (pfnInstallHooks == nullptr)
        GTEST_SKIP() << "allocation sizes are seen only under AddressSanitizer";
    // Static, so that repeating the test in one process does not install the hooks again. They
    // stay in place afterwards, and RecordAllocation then returns at once because the flag is off.
    static const bool s_fInstalled = pfnInstallHooks(&RecordAllocation, &RecordFree) != 0;
    ASSERT_TRUE(s_fInstalled);

    const ByteBuffer oCabinet = Cabinet(Text(40000));
    // The first two sizes exceed the absolute bound. The third, 209,715,200, is below its
    // 268,435,456, but four bytes of data allow only 4128, so the ratio has to refuse it.
    const ByteBuffer aStates[] = {
        Append(oCabinet, Com5(2, -1, 0x7FFFFFFF)),
        Append(Zlib(Text(40000)), Com4(-1, 0x7FFFFFFF)),
        // Below the absolute bound, but far beyond what the data can expand to.
        Append(Bytes({'M', 'S', 'C', 'F'}), Com5(2, -1, 200 * 1024 * 1024)),
    };
    for (const ByteBuffer& oState : aStates)
    {
        // Reset before measuring starts, so that each state is judged by its own largest
        // allocation.
        g_cbLargestAllocation = 0;
        g_fMeasuring = true;
        ByteBuffer oValue = oState;
        const bool fExpanded = CabCompressedBuffer::TryToUncompressStateData(oValue);
        // Switched off before the expectations, whose own allocations would otherwise count.
        g_fMeasuring = false;
        EXPECT_FALSE(fExpanded);
        // Leaves ample room for copies of the state and for working buffers, yet lies far below
        // either claimed size, so an allocation made on the footer's word would show.
        EXPECT_LT(g_cbLargestAllocation.load(), 4u * 1024 * 1024);
    }
}

}  // namespace
