// The data cache: the stored form checked with zlib's CRC-32, the compression
// threshold, check values of other seeds and paths, values too short for a
// trailer, failed writes, removal.
#include "utilities/registry/datacache.h"

#include "platform/printsystem/printsystem.h"
#include "platform/registry/registryapi.h"
#include "platform/testing/faultinjectingregistrystore.h"
#include "platform/testing/memoryregistrystore.h"
#include "platform/testing/scopedregistrystore.h"
#include "support/printsystemseed_testsupport.h"
#include "utilities/compression/cabcompressedbuffer.h"
#include "utilities/debuggingandexceptions/velkorexception.h"
#include "utilities/debuggingandexceptions/velkorexceptionclasses.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <chrono>
#include <random>
#include <string>
#include <vector>

namespace
{

using Bytes = std::vector<std::uint8_t>;
using OperationEnum = platform::FaultInjectingRegistryStore::OperationEnum;

// Runs DataCache against an in-memory registry instead of the real one and checks both what the
// cache answers and the raw bytes it leaves behind. The cache reaches the memory store through a
// fault-injecting wrapper, while the tests read and plant raw values in the memory store directly,
// past any fault. Expected check values and CRCs are computed with zlib, independently of the
// cache's own code. The printer tests build on the same fixture and add a seeded driver and an
// open printer handle. This constant is the base path under which the raw values are looked up.
constexpr const char16_t* s_pszArea = u"HKEY_CURRENT_USER\\Software\\Velkor\\PrinterDriver\\V5.0\\";

// zlib's CRC-32 continued from a start register, as the cache's check values
// are: the result of Crc32::GetCrc(data, n, s) is crc32(s ^ 0xFFFFFFFF, data, n).
std::uint32_t ZlibCrc(std::uint32_t uiStart, const std::uint8_t* pb, std::size_t cb)
{
    static const std::uint8_t s_bNothing = 0;  // zlib answers 0 for a null buffer
    // zlib inverts the start value on entry and the result on exit. The XOR cancels the first
    // inversion, so uiStart becomes the raw register: 0xFFFFFFFF gives crc32(0, ...), the ordinary
    // CRC-32. With cb 0 the answer is simply the complement of uiStart.
    return static_cast<std::uint32_t>(
        crc32(uiStart ^ 0xFFFFFFFFu, pb == nullptr ? &s_bNothing : pb, static_cast<uInt>(cb)));
}

// Computes what a path cache should report as its check value: each UTF-16 unit goes in low byte
// first, followed by a zero unit. "Caches\Device" has 13 units and so feeds 28 bytes to the CRC.
// The path must be given without a trailing backslash, since the cache drops it before computing.
std::uint32_t PathCheckValue(std::u16string_view sPath, std::uint32_t uiSeed)
{
    Bytes vb;
    for (char16_t ch : sPath)
    {
        vb.push_back(static_cast<std::uint8_t>(ch));
        vb.push_back(static_cast<std::uint8_t>(ch >> 8));
    }
    vb.insert(vb.end(), {0, 0});
    return ZlibCrc(uiSeed, vb.data(), vb.size());
}

// Reads four bytes, lowest first, so 01 02 03 04 gives 0x04030201. The top byte is widened to
// unsigned before the shift because a value of 0x80 or more would not fit a signed int. The caller
// must make sure that i + 3 lies inside vb.
std::uint32_t ReadU32(const Bytes& vb, std::size_t i)
{
    return vb[i] | (vb[i + 1] << 8) | (vb[i + 2] << 16) |
           (static_cast<std::uint32_t>(vb[i + 3]) << 24);
}

class DataCacheTest : public testing::Test
{
protected:
    // The value as the registry holds it.
    Bytes Stored(const std::u16string& sPath, const char16_t* pszName)
    {
        // Stored returns a value, so it can use only the EXPECT forms: gtest's ASSERT forms need a
        // void function. A failed lookup is therefore recorded as a test failure, but the caller
        // still goes on with whatever vbData holds.
        DWORD dwType = 0;
        Bytes vbData;
        EXPECT_EQ(m_oStore.QueryValue(s_pszArea + sPath, pszName, dwType, vbData), ERROR_SUCCESS);
        EXPECT_EQ(dwType, REG_BINARY);
        return vbData;
    }

    // The declaration order matters: the wrapper refers to the memory store and the scope refers
    // to the wrapper. Members are destroyed in reverse, so the scope ends before the stores it
    // uses go away.
    platform::MemoryRegistryStore m_oStore;
    platform::FaultInjectingRegistryStore m_oFaulty{m_oStore};
    platform::ScopedRegistryStore m_oScope{m_oFaulty};
};

TEST_F(DataCacheTest, TheStoredFormIsThePayloadTheTimeAndTheCrc)
{
    DataCache oCache(HKEY_CURRENT_USER, u"Caches\\Device", 0x1234, true);
    EXPECT_EQ(oCache.GetCurrentCRC(), PathCheckValue(u"Caches\\Device", 0x1234));
    const auto tmBefore = std::chrono::system_clock::now();
    // Three payload bytes make a 15-byte value: payload at 0 to 2, time at 3 to 6 (low) and 7 to
    // 10 (high), CRC at 11 to 14. The offsets 3, 7 and 11 below follow from this.
    ASSERT_TRUE(oCache.SetCachedValue(u"Answer", ByteBuffer{1, 2, 3}, false));
    const Bytes vbStored = Stored(u"Caches\\Device", u"Answer");
    ASSERT_EQ(vbStored.size(), 3u + 12u);
    EXPECT_EQ(Bytes(vbStored.begin(), vbStored.begin() + 3), (Bytes{1, 2, 3}));
    const std::uint64_t uiTicks =
        ReadU32(vbStored, 3) | (std::uint64_t{ReadU32(vbStored, 7)} << 32);
    // Converts the clock reading to FILETIME units: microseconds times 10 are 100-nanosecond
    // ticks, and the added constant is the number of ticks from 1601 to 1970, where the Unix epoch
    // starts.
    const std::uint64_t uiBefore =
        static_cast<std::uint64_t>(
            std::chrono::duration_cast<std::chrono::microseconds>(tmBefore.time_since_epoch())
                .count()) *
            10 +
        116444736000000000ull;
    EXPECT_GE(uiTicks + 10000000, uiBefore);  // within a second
    // The upper bound is 600000000 ticks, or 60 seconds, which leaves room for a slow test run.
    EXPECT_LE(uiTicks, uiBefore + 600000000);
    // The CRC covers only the three payload bytes. The time in the trailer is not part of it, so a
    // changed time would not be noticed by this check.
    EXPECT_EQ(ReadU32(vbStored, 11), ZlibCrc(oCache.GetCurrentCRC(), vbStored.data(), 3));

    FILETIME ftWritten{};
    ByteBuffer oRead;
    oCache.GetCachedBytesValue(u"Answer", oRead, &ftWritten);
    EXPECT_EQ(oRead, (ByteBuffer{1, 2, 3}));
    EXPECT_EQ(ftWritten.dwLowDateTime, ReadU32(vbStored, 3));
    EXPECT_EQ(ftWritten.dwHighDateTime, ReadU32(vbStored, 7));
}

TEST_F(DataCacheTest, OnlyPayloadsAbove256BytesThatShrinkAreCompressed)
{
    // A fixed seed gives the same noise on every run, so whether these 1000 bytes shrink does not
    // vary between runs.
    std::mt19937 oRandom(7);
    Bytes vbNoise(1000);
    for (std::uint8_t& b : vbNoise)
        b = static_cast<std::uint8_t>(oRandom());
    // The 256 and 257 byte cases sit on both sides of s_cbCompressAbove and show that the limit
    // itself still counts as small. The random case is long enough but gains nothing from
    // compression, and the last case would shrink but has compression turned off.
    const struct
    {
        const char* pszName;
        Bytes vbPayload;
        bool fCompress;
        bool fExpectCompressed;
    } s_aCases[] = {
        {"256 repeated bytes", Bytes(256, 'a'), true, false},
        {"257 repeated bytes", Bytes(257, 'a'), true, true},
        {"4000 repeated bytes", Bytes(4000, 'z'), true, true},
        {"1000 random bytes", vbNoise, true, false},
        {"4000 repeated bytes, compression off", Bytes(4000, 'z'), false, false},
    };
    for (const auto& oCase : s_aCases)
    {
        SCOPED_TRACE(oCase.pszName);
        DataCache oCache(HKEY_CURRENT_USER, u"Caches\\Sizes", 99, oCase.fCompress);
        const ByteBuffer oPayload(oCase.vbPayload.begin(), oCase.vbPayload.end());
        ASSERT_TRUE(oCache.SetCachedValue(u"Value", oPayload, false));
        const Bytes vbStored = Stored(u"Caches\\Sizes", u"Value");
        const std::size_t cbStoredPayload = vbStored.size() - 12;
        if (oCase.fExpectCompressed)
        {
            // A compressed payload must be shorter than the original and carry its signature in
            // its last four bytes, directly before the 12-byte trailer.
            EXPECT_LT(cbStoredPayload, oCase.vbPayload.size());
            EXPECT_EQ(std::string(vbStored.begin() + cbStoredPayload - 4,
                                  vbStored.begin() + cbStoredPayload),
                      "COM5");
        }
        else
        {
            EXPECT_EQ(Bytes(vbStored.begin(), vbStored.begin() + cbStoredPayload), oCase.vbPayload);
        }
        // The reader gets the original bytes in each case, whichever form was stored; callers
        // never see the difference.
        ByteBuffer oRead;
        oCache.GetCachedBytesValue(u"Value", oRead, nullptr);
        EXPECT_EQ(oRead, oPayload);
    }
}

// The state of `vb` with an older footer: zlib data, then the parameter and
// the size ("COM4"), or the size alone ("COMP"); big-endian.
Bytes OlderState(const Bytes& vb, bool fWithParameter)
{
    // compressBound gives the worst-case size, which compress needs as room. The call then
    // overwrites cbZlib with the length really used, and the resize cuts the buffer to it so that
    // the footer follows the data directly.
    uLongf cbZlib = compressBound(static_cast<uLong>(vb.size()));
    Bytes vbState(cbZlib);
    EXPECT_EQ(compress(vbState.data(), &cbZlib, vb.data(), static_cast<uLong>(vb.size())), Z_OK);
    vbState.resize(cbZlib);
    // Appends the highest byte first, the reverse of the trailer's byte order: 64 is written as 00
    // 00 00 40.
    const auto fAppend = [&vbState](std::uint32_t ui)
    {
        for (int i = 3; i >= 0; --i)
            vbState.push_back(static_cast<std::uint8_t>(ui >> (8 * i)));
    };
    // The parameter has to come before the size. For 64 bytes the \"COM4\" footer is FF FF FF FF,
    // 00 00 00 40 and the signature, 12 bytes in all; the \"COMP\" footer lacks the parameter and
    // has 8.
    if (fWithParameter)
        fAppend(0xFFFFFFFFu);
    fAppend(static_cast<std::uint32_t>(vb.size()));
    vbState.insert(vbState.end(),
                   {'C', 'O', 'M', fWithParameter ? std::uint8_t{'4'} : std::uint8_t{'P'}});
    return vbState;
}

// A caller may store bytes that are themselves a compressed state. Stored plainly, they would be
// expanded on reading and come back as something else, so the cache must wrap them in one more
// state. The test demands this with compression off, and for values far below 256 bytes, where
// wrapping makes the value longer.
TEST_F(DataCacheTest, ValuesThatLookLikeCompressedStatesReadBackAsWritten)
{
    std::mt19937 oRandom(11);
    Bytes vbNoise(1000);
    for (std::uint8_t& b : vbNoise)
        b = static_cast<std::uint8_t>(oRandom());
    const auto fStateOf = [](const Bytes& vb)
    {
        CabCompressedBuffer oBuffer;
        oBuffer.Store(ByteBuffer(vb.begin(), vb.end()));
        const ByteBuffer oState = oBuffer.GetCompressedBufferState();
        return Bytes(oState.begin(), oState.end());
    };
    // Forty equal bytes produce a 117-byte state, nearly three times the input, so this value lies
    // below the compression threshold and reaches the wrapping only because it looks like a state.
    const Bytes vbStateOf40 = fStateOf(Bytes(40, 'k'));
    EXPECT_EQ(vbStateOf40.size(), 117u);
    // The last two cases end in a signature but cannot be expanded, so they must be stored
    // unchanged. The final one differs from the empty buffer's state only in its size field, 5
    // instead of 0: a matching signature alone is not enough, the data must also expand to the
    // stated size.
    const struct
    {
        const char* pszName;
        Bytes vbValue;
        bool fReadsAsState;
    } s_aCases[] = {
        {"the state of a 40-byte buffer", vbStateOf40, true},
        {"the state of an empty buffer",
         Bytes{0x02, 0xFF, 0xFF, 0xFF, 0xFF, 0x00, 0x00, 0x00, 0x00, 'C', 'O', 'M', '5'}, true},
        {"a state with a \"COM4\" footer", OlderState(Bytes(64, 'm'), true), true},
        {"a state with a \"COMP\" footer", OlderState(Bytes(64, 'n'), false), true},
        {"the state of 1000 random bytes, longer than they are", fStateOf(vbNoise), true},
        {"bytes that end in a signature but hold no state",
         Bytes{'n', 'o', ' ', 's', 't', 'a', 't', 'e', ' ', 'C', 'O', 'M', '5'}, false},
        {"a footer whose size the data does not expand to",
         Bytes{0x02, 0xFF, 0xFF, 0xFF, 0xFF, 0x00, 0x00, 0x00, 0x05, 'C', 'O', 'M', '5'}, false},
    };
    for (const bool fCompress : {false, true})
    {
        for (const auto& oCase : s_aCases)
        {
            SCOPED_TRACE(std::string(oCase.pszName) + (fCompress ? ", compressing" : ""));
            DataCache oCache(HKEY_CURRENT_USER, u"Caches\\Lookalikes", 3, fCompress);
            const ByteBuffer oValue(oCase.vbValue.begin(), oCase.vbValue.end());
            ASSERT_TRUE(oCache.SetCachedValue(u"Value", oValue, false));
            ByteBuffer oRead;
            oCache.GetCachedBytesValue(u"Value", oRead, nullptr);
            EXPECT_EQ(oRead, oValue);

            // Stored as the state of the value when the reader would expand
            // the value itself, as it is otherwise.
            const Bytes vbStored = Stored(u"Caches\\Lookalikes", u"Value");
            ByteBuffer oPayload(vbStored.begin(), vbStored.end() - 12);
            if (oCase.fReadsAsState)
            {
                // This comparison has to come first: TryToUncompressStateData replaces oPayload
                // with the expanded bytes, which the last check then compares with the value.
                // Expanding once must give back the caller's state, not the data inside it.
                EXPECT_NE(oPayload, oValue);
                EXPECT_TRUE(CabCompressedBuffer::TryToUncompressStateData(oPayload));
                EXPECT_EQ(oPayload, oValue);
            }
            else
            {
                EXPECT_EQ(oPayload, oValue);
            }
        }
    }
}

TEST_F(DataCacheTest, AnotherSeedReadsAnEmptyPayloadButTheTime)
{
    DataCache oWriter(HKEY_CURRENT_USER, u"Caches\\Seeded", 1, true);
    ASSERT_TRUE(oWriter.SetCachedValue(u"Value", ByteBuffer(300, 'q'), false));
    DataCache oOtherSeed(HKEY_CURRENT_USER, u"Caches\\Seeded", 2, true);
    EXPECT_NE(oOtherSeed.GetCurrentCRC(), oWriter.GetCurrentCRC());
    // The buffer starts non-empty so that a payload emptied by a CRC mismatch can be told from a
    // buffer that was not touched. The read must clear it and still deliver the time.
    ByteBuffer oRead{9};
    FILETIME ftWritten{};
    oOtherSeed.GetCachedBytesValue(u"Value", oRead, &ftWritten);
    EXPECT_TRUE(oRead.empty());
    EXPECT_NE(ftWritten.dwHighDateTime, 0u);
    EXPECT_EQ(oOtherSeed.GetCachedLongValue(u"Value", -5, nullptr), -5);

    // This reader has compression off, yet reads the 300 bytes written by a compressing cache. The
    // flag governs only how values are written, and it is not part of the check value.
    DataCache oSameSeed(HKEY_CURRENT_USER, u"Caches\\Seeded\\", 1, false);
    EXPECT_EQ(oSameSeed.GetCurrentCRC(), oWriter.GetCurrentCRC());  // trailing backslash dropped
    EXPECT_EQ(oSameSeed.GetCachePath(), CVString(u"Caches\\Seeded"));
    oSameSeed.GetCachedBytesValue(u"Value", oRead, nullptr);
    EXPECT_EQ(oRead, ByteBuffer(300, 'q'));

    DataCache oOtherPath(HKEY_CURRENT_USER, u"Caches\\Elsewhere", 1, false);
    oRead = ByteBuffer{9};
    oOtherPath.GetCachedBytesValue(u"Value", oRead, nullptr);
    EXPECT_EQ(oRead, ByteBuffer{9});  // no such value: left as it was
    EXPECT_FALSE(oOtherPath.DoesCacheExist(u"Value", false));
}

TEST_F(DataCacheTest, DamagedAndTooShortValuesReadAsAbsent)
{
    DataCache oCache(HKEY_CURRENT_USER, u"Caches\\Damaged", 5, false);
    ASSERT_TRUE(oCache.SetCachedValue(u"Flipped", ByteBuffer{1, 2, 3, 4}, false));
    Bytes vbStored = Stored(u"Caches\\Damaged", u"Flipped");
    // Flips one bit, turning the payload byte 2 into 0x42 while the trailer keeps its old CRC. The
    // changed value is written straight to the memory store, since the cache would compute a
    // matching CRC for it.
    vbStored[1] ^= 0x40;
    ASSERT_EQ(m_oStore.SetValue(std::u16string(s_pszArea) + u"Caches\\Damaged", u"Flipped",
                                REG_BINARY, vbStored),
              ERROR_SUCCESS);
    ByteBuffer oRead{9};
    oCache.GetCachedBytesValue(u"Flipped", oRead, nullptr);
    EXPECT_TRUE(oRead.empty());

    // Eleven bytes is the longest value that cannot hold the 12-byte trailer. Such a value exists,
    // so the buffer is emptied rather than left alone, but there is no time to report and
    // ftWritten keeps its starting 1 and 2.
    for (std::size_t cb : {std::size_t{0}, std::size_t{1}, std::size_t{11}})
    {
        SCOPED_TRACE(cb);
        ASSERT_EQ(m_oStore.SetValue(std::u16string(s_pszArea) + u"Caches\\Damaged", u"Short",
                                    REG_BINARY, Bytes(cb, 0x7F)),
                  ERROR_SUCCESS);
        oRead = ByteBuffer{9};
        FILETIME ftWritten{1, 2};
        oCache.GetCachedBytesValue(u"Short", oRead, &ftWritten);
        EXPECT_TRUE(oRead.empty());
        EXPECT_EQ(ftWritten.dwLowDateTime, 1u);
        EXPECT_EQ(oCache.GetCachedLongValue(u"Short", 33, nullptr), 33);
    }
    // Exactly a trailer: an empty payload whose CRC matches.
    DataCache oEmpty(HKEY_CURRENT_USER, u"Caches\\Damaged", 5, false);
    Bytes vbTrailerOnly(8, 0);
    // For zero bytes the CRC is the complement of the check value, not zero. The value built here
    // is 8 bytes of time and these 4 bytes, so it passes the check, and the typed read must still
    // give the default because the payload is empty.
    const std::uint32_t uiCrc = ZlibCrc(oEmpty.GetCurrentCRC(), nullptr, 0);
    for (int i = 0; i < 4; ++i)
        vbTrailerOnly.push_back(static_cast<std::uint8_t>(uiCrc >> (8 * i)));
    ASSERT_EQ(m_oStore.SetValue(std::u16string(s_pszArea) + u"Caches\\Damaged", u"Empty",
                                REG_BINARY, vbTrailerOnly),
              ERROR_SUCCESS);
    EXPECT_EQ(oEmpty.GetCachedStringValue(u"Empty", u"default", nullptr), CVString(u"default"));
}

TEST_F(DataCacheTest, AFailedWriteAnswersFalse)
{
    DataCache oCache(HKEY_CURRENT_USER, u"Caches\\Failing", 5, true);
    m_oFaulty.InjectFault(OperationEnum::SetValue, ERROR_CANTWRITE);
    EXPECT_FALSE(oCache.SetCachedValue(u"Value", ByteBuffer{1}, false));
    // The injected fault is removed before the hive is made read-only, so the second failure can
    // come only from the memory store refusing the write.
    m_oFaulty.ClearFaults();
    m_oStore.SetHiveReadOnly(u"HKEY_CURRENT_USER", true);
    EXPECT_FALSE(oCache.SetCachedValue(u"Value", static_cast<LONG>(7), false));
    m_oStore.SetHiveReadOnly(u"HKEY_CURRENT_USER", false);
    // Neither failed write may leave a value behind, not even a partial one.
    EXPECT_FALSE(oCache.DoesCacheExist(u"Value", false));

    // Reading through a failing store never throws.
    ASSERT_TRUE(oCache.SetCachedValue(u"Value", static_cast<LONG>(7), false));
    // The value 7 is really stored at this point, so the answer 3 shows that a failing read falls
    // back to the default instead of throwing.
    m_oFaulty.InjectReadFaults(ERROR_BADDB);
    EXPECT_EQ(oCache.GetCachedLongValue(u"Value", 3, nullptr), 3);
    EXPECT_FALSE(oCache.DoesCacheExist(u"Value", false));
}

TEST_F(DataCacheTest, TypedValuesAndTheirDefaults)
{
    DataCache oCache(HKEY_CURRENT_USER, u"Caches\\Typed", 11, true);
    EXPECT_EQ(oCache.GetCachedLongValue(u"Long", 42, nullptr), 42);
    ASSERT_TRUE(oCache.SetCachedValue(u"Long", static_cast<LONG>(7), false));
    EXPECT_EQ(oCache.GetCachedLongValue(u"Long", 42, nullptr), 7);
    ASSERT_TRUE(oCache.SetCachedValue(u"Bool", true, false));
    EXPECT_TRUE(oCache.GetCachedBoolValue(u"Bool", false, nullptr));
    ASSERT_TRUE(oCache.SetCachedValue(u"Text", CVString(u"Grüße"), false));
    EXPECT_EQ(oCache.GetCachedStringValue(u"Text", u"", nullptr), CVString(u"Grüße"));
    // The five characters take two bytes each, 10 in all, plus the trailer; a stored terminator
    // would make it 24 bytes instead of 22.
    EXPECT_EQ(Stored(u"Caches\\Typed", u"Text").size(), 10u + 12u);  // no terminator
    EXPECT_FALSE(oCache.SetCachedValue(u"Empty", CVString(), false));
    EXPECT_FALSE(oCache.SetCachedValue(u"Empty", ByteBuffer(), false));
    EXPECT_FALSE(oCache.SetCachedValue(nullptr, ByteBuffer{1}, false));
    // The refused stores above must not create the name with an empty value; otherwise the
    // existence check would succeed.
    EXPECT_FALSE(oCache.DoesCacheExist(u"Empty", false));
    EXPECT_FALSE(oCache.DoesCacheExist(nullptr, false));
}

TEST_F(DataCacheTest, ANumberReadsTheDefaultFromAPayloadTooShortForIt)
{
    DataCache oCache(HKEY_CURRENT_USER, u"Caches\\Narrow", 11, false);
    // Fewer than four bytes cannot form a number and give the default 42. Four bytes 01 02 03 04
    // read as 0x04030201, and a fifth byte is ignored rather than rejected.
    static const struct
    {
        std::size_t cb;
        LONG lExpected;
    } s_aCases[] = {{1, 42}, {2, 42}, {3, 42}, {4, 0x04030201}, {5, 0x04030201}};
    for (const auto& oCase : s_aCases)
    {
        SCOPED_TRACE(oCase.cb);
        ByteBuffer oPayload;
        for (std::size_t i = 0; i < oCase.cb; ++i)
            oPayload.push_back(static_cast<BYTE>(i + 1));
        ASSERT_TRUE(oCache.SetCachedValue(u"Long", oPayload, false));
        // Zero is not among the expected results, so a read that throws before assigning also
        // fails the comparison.
        LONG lRead = 0;
        EXPECT_NO_THROW(lRead = oCache.GetCachedLongValue(u"Long", 42, nullptr));
        EXPECT_EQ(lRead, oCase.lExpected);
    }
}

TEST_F(DataCacheTest, EmptyPathsAreRefused)
{
    EXPECT_THROW(DataCache(u"", 1, true), ExceptionDataCacheFailure);
    // A lone backslash becomes empty once the trailing backslash is dropped, so the check for
    // emptiness must come after that step.
    EXPECT_THROW(DataCache(HKEY_CURRENT_USER, u"\\", 1, true), ExceptionDataCacheFailure);
}

TEST_F(DataCacheTest, TheSpoolersAreaIsReadOnRequest)
{
    DataCache oCache(HKEY_CURRENT_USER, u"Caches\\Shared", 3, false);
    ASSERT_TRUE(oCache.SetCachedValue(u"Value", ByteBuffer{5}, false));
    // The raw bytes can be copied to another area and another value name and still pass the check,
    // because the CRC starts from the cache path and seed alone. This lets the test plant a valid
    // value where only the spooler's area is searched.
    const Bytes vbValue = Stored(u"Caches\\Shared", u"Value");
    ASSERT_EQ(m_oStore.SetValue(std::u16string(s_pszArea) + u"Low\\S-1-5-XX\\Caches\\Shared",
                                u"Spooler", REG_BINARY, vbValue),
              ERROR_SUCCESS);
    EXPECT_FALSE(oCache.DoesCacheExist(u"Spooler", false));
    EXPECT_TRUE(oCache.DoesCacheExist(u"Spooler", true));
    ByteBuffer oRead;
    oCache.GetCachedBytesValue(u"Spooler", oRead, nullptr, true);
    EXPECT_EQ(oRead, ByteBuffer{5});
}

TEST_F(DataCacheTest, DeletingAValueAndItsKey)
{
    DataCache oCache(HKEY_CURRENT_USER, u"Caches\\Doomed", 3, false);
    ASSERT_TRUE(oCache.SetCachedValue(u"One", ByteBuffer{1}, false));
    ASSERT_TRUE(oCache.SetCachedValue(u"Two", ByteBuffer{2}, false));
    oCache.DeleteCache(u"One", false);
    EXPECT_FALSE(oCache.DoesCacheExist(u"One", false));
    EXPECT_TRUE(oCache.DoesCacheExist(u"Two", false));
    ASSERT_EQ(m_oStore.CreateKey(std::u16string(s_pszArea) + u"Caches\\Doomed\\Child", false,
                                 platform::KEY_ALL_ACCESS, nullptr),
              ERROR_SUCCESS);
    oCache.DeleteCache(u"Two", true);  // the key has a subkey: it stays
    EXPECT_EQ(m_oStore.OpenKey(std::u16string(s_pszArea) + u"Caches\\Doomed", platform::KEY_READ),
              ERROR_SUCCESS);
    ASSERT_EQ(m_oStore.DeleteKey(std::u16string(s_pszArea) + u"Caches\\Doomed\\Child"),
              ERROR_SUCCESS);
    // The previous call already removed the value and left only the key in place. Deleting a value
    // that no longer exists must therefore not stop the cache from going on to remove the key.
    oCache.DeleteCache(u"Two", true);
    EXPECT_EQ(m_oStore.OpenKey(std::u16string(s_pszArea) + u"Caches\\Doomed", platform::KEY_READ),
              ERROR_FILE_NOT_FOUND);
}

}  // namespace

// ---------------------------------------------------------------------------
// Printer caches: the check value comes from the printer's driver.

constexpr const char* kPrinterFixture = R"([driver "Velkor Cache Driver"]
"Driver"="C:\\Drivers\\QDRender.DLL"
"Data File"="qd.gpd"
"Configuration File"="qdui.dll"
"Dependent Files"="QDSupport.dll;qdlang.cab"
"Manufacturer"="Velkor"
"Provider"="Velkor"
"Previous Names"="Old Velkor Name"
"DriverDate"="2015-06-10"
"DriverVersion"="5.433.8.0"
[printer "Cache Printer"]
"Driver"="Velkor Cache Driver"
"Port"="FILE:"
)";

// Adds a seeded printer to the cache fixture. The base members are constructed before SetUp runs,
// so the scoped memory store is in place when the printer is seeded and opened, and TearDown
// closes the handle before that store is taken away.
class PrinterDataCacheTest : public DataCacheTest
{
protected:
    void SetUp() override
    {
        // A fatal failure inside Seed returns only from Seed itself; the macro makes it end SetUp
        // too, so the tests do not run on a half-seeded printer.
        ASSERT_NO_FATAL_FAILURE(seedtest::Seed(kPrinterFixture));
        ASSERT_EQ(platform::OpenPrinter(u"Cache Printer", &m_hPrinter, nullptr), 0u);
    }
    void TearDown() override { platform::ClosePrinter(m_hPrinter); }

    // The fold of the driver's description, computed step by step with zlib.
    static std::uint32_t ExpectedCheckValue(std::uint32_t uiSeed)
    {
        // Each step's result is the start value of the next, so the order of the fields matters as
        // much as their contents, and a change in one of them alters the final value.
        std::uint32_t ui = uiSeed;
        // Folds a text with its terminator, which keeps neighbouring fields apart: \"ab\" then
        // \"c\" gives other bytes than \"a\" then \"bc\". An empty text still feeds two zero
        // bytes.
        auto fnText = [&](std::u16string_view s)
        {
            Bytes vb;
            for (char16_t ch : s)
                vb.insert(vb.end(),
                          {static_cast<std::uint8_t>(ch), static_cast<std::uint8_t>(ch >> 8)});
            vb.insert(vb.end(), {0, 0});
            ui = ZlibCrc(ui, vb.data(), vb.size());
        };
        fnText(u"Velkor Cache Driver");  // name
        fnText(u"Windows x64");          // environment
        // Files by their lower-cased names; the empty help file and monitor add nothing.
        fnText(u"qdrender.dll");
        fnText(u"qd.gpd");
        fnText(u"qdui.dll");
        fnText(u"");        // default data type: an empty plain text still counts
        fnText(u"Velkor");  // manufacturer
        fnText(u"");        // OEM URL
        fnText(u"");        // hardware id
        fnText(u"Velkor");  // provider
        const std::uint64_t uiDate = 130783680000000000ull;  // 2015-06-10 as FILETIME
        const std::uint64_t uiVersion = 0x0005'01B1'0008'0000ull;
        Bytes vb;
        for (int i = 0; i < 8; ++i)
            vb.push_back(static_cast<std::uint8_t>(uiDate >> (8 * i)));
        // The date and the version go in as exactly eight bytes each, low byte first and without
        // the terminator that texts have.
        ui = ZlibCrc(ui, vb.data(), 8);
        vb.clear();
        for (int i = 0; i < 8; ++i)
            vb.push_back(static_cast<std::uint8_t>(uiVersion >> (8 * i)));
        ui = ZlibCrc(ui, vb.data(), 8);
        // The semicolon-separated list of dependent files is folded one name at a time. These
        // names and the previous name are lower-cased, while the driver's own name, the
        // manufacturer and the provider keep their case.
        fnText(u"qdsupport.dll");
        fnText(u"qdlang.cab");
        fnText(u"old velkor name");
        return ui;
    }

    HANDLE m_hPrinter = nullptr;
};

TEST_F(PrinterDataCacheTest, TheCheckValueFoldsTheDriversDescription)
{
    DataCache oCache(m_hPrinter, 0x1234u, false);
    EXPECT_EQ(oCache.GetCurrentCRC(), ExpectedCheckValue(0x1234u));
    // Deriving the value again for the same driver and seed must give the same result, or a cache
    // object created later could not read what an earlier one wrote.
    EXPECT_EQ(oCache.GetCurrentCRC(), oCache.GenerateNewCRC(m_hPrinter, 0x1234u));
    EXPECT_NE(DataCache(m_hPrinter, 0x1235u, false).GetCurrentCRC(), oCache.GetCurrentCRC());
}

TEST_F(PrinterDataCacheTest, CachePathsAreThePrinterKeyAndTheCacheName)
{
    const struct
    {
        const char* pszCase;
        DataCache oCache;
        const char16_t* pszPath;
    } aCases[] = {
        {"handle", DataCache(m_hPrinter, 1u, false), u"Cache Printer"},
        {"handle and name", DataCache(m_hPrinter, CVString(u"Bidi\\"), 1u, false),
         u"Cache Printer\\Bidi"},
        {"handle, hive and name",
         DataCache(m_hPrinter, HKEY_CURRENT_USER, CVString(u"Bidi"), 1u, false),
         u"Cache Printer\\Bidi"},
        {"name and cache name", DataCache(CVString(u"Cache Printer"), CVString(u"Bidi"), 1u, false),
         u"Cache Printer\\Bidi"},
        {"name and hive", DataCache(CVString(u"Cache Printer"), HKEY_CURRENT_USER, 1u, false),
         u"Cache Printer"},
    };
    for (const auto& oCase : aCases)
    {
        SCOPED_TRACE(oCase.pszCase);
        EXPECT_EQ(std::u16string(oCase.oCache.GetCachePath()), oCase.pszPath);
        // The check value depends on the driver and the seed only. Unlike a path cache, a printer
        // cache gets the same one with or without a cache name, and whichever constructor or hive
        // was used.
        EXPECT_EQ(oCase.oCache.GetCurrentCRC(), ExpectedCheckValue(1u));
    }
}

TEST_F(PrinterDataCacheTest, AValueWrittenUnderAnotherDriverReadsAsAbsent)
{
    DataCache oWriter(m_hPrinter, CVString(u"Bidi"), 7u, true);
    ASSERT_TRUE(oWriter.SetCachedValue(u"Answer", LONG(42), false));
    // A fresh object under the unchanged driver reads 42, which shows that the later default comes
    // from the new driver version and not from using a second object.
    EXPECT_EQ(DataCache(m_hPrinter, CVString(u"Bidi"), 7u, true)
                  .GetCachedLongValue(u"Answer", -1, nullptr),
              42);

    // A new build of the driver: same name, another version.
    ASSERT_NO_FATAL_FAILURE(seedtest::Seed(R"([driver "Velkor Cache Driver"]
"Driver"="qdrender.dll"
"Data File"="qd.gpd"
"Configuration File"="qdui.dll"
"DriverVersion"="5.433.9.0"
)"));
    FILETIME ft{};
    // The reader must be created after the driver has changed, because the check value is derived
    // in the constructor; oWriter still carries the old one.
    DataCache oReader(m_hPrinter, CVString(u"Bidi"), 7u, true);
    EXPECT_EQ(oReader.GetCachedLongValue(u"Answer", -1, &ft), -1);
    EXPECT_NE(ft.dwHighDateTime, 0u) << "the time of the write still comes back";
}

TEST_F(PrinterDataCacheTest, ACacheWithoutNameLivesInThePrinterKeyAndDeletesIt)
{
    DataCache oCache(m_hPrinter, 3u, false);
    ASSERT_TRUE(oCache.SetCachedValue(u"Flag", true, false));
    EXPECT_TRUE(oCache.DoesCacheExist(u"Flag", false));
    // The default is the opposite of the stored value, so true can come only from the cache. After
    // the deletion the same call gives false again.
    EXPECT_TRUE(oCache.GetCachedBoolValue(u"Flag", false, nullptr));
    oCache.DeleteCache(u"Flag", true);
    EXPECT_FALSE(oCache.DoesCacheExist(u"Flag", false));
    EXPECT_FALSE(oCache.GetCachedBoolValue(u"Flag", false, nullptr));
}

TEST_F(PrinterDataCacheTest, InvalidPrintersAndNamesAreRefused)
{
    for (HANDLE h : {static_cast<HANDLE>(nullptr), INVALID_HANDLE_VALUE})
    {
        SCOPED_TRACE(h == nullptr ? "null" : "invalid");
        EXPECT_THROW(DataCache(h, 1u, false), ExceptionDataCacheFailure);
        EXPECT_THROW(DataCache(h, CVString(u"Bidi"), 1u, false), ExceptionDataCacheFailure);
        EXPECT_THROW(DataCache(h, HKEY_LOCAL_MACHINE, 1u, false), ExceptionDataCacheFailure);
        EXPECT_THROW(DataCache(h, HKEY_LOCAL_MACHINE, CVString(u"Bidi"), 1u, false),
                     ExceptionDataCacheFailure);
    }
    EXPECT_THROW(DataCache(m_hPrinter, CVString(u""), 1u, false), ExceptionDataCacheFailure);
    // An empty printer name is refused by the cache itself, whereas the unknown name below gets as
    // far as opening the printer and passes on that failure's own exception type.
    EXPECT_THROW(DataCache(CVString(u""), CVString(u"Bidi"), 1u, false), ExceptionDataCacheFailure);
    EXPECT_THROW(DataCache(CVString(u"No Such Printer"), HKEY_LOCAL_MACHINE, 1u, false),
                 ExceptionPrinterFailure);
}
