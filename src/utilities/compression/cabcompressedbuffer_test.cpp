// CompressBuffer and UncompressBuffer: in-memory cabinets of every length,
// their layout, the lock, the registry and the refusals of the reader.
#include "utilities/compression/cabcompressedbuffer.h"

#include "utilities/compression/cabfileobjectmanager.h"
#include "utilities/debuggingandexceptions/velkorexception.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>
#include <thread>

namespace
{

// Checks in-memory cabinets by sending generated bytes through CompressBuffer and
// UncompressBuffer, and by reading or patching the cabinet's own fields between the two. Compress
// and Expand wrap the calls, while GetU32 and GetU16 decode little-endian header fields at fixed
// offsets. The generators use fixed seeds, so the same length gives the same bytes on each call
// and two separately made buffers can be compared. Several tests end by looking at the
// process-wide CabFileObjectManager, which has to be empty once a run is over, even when the run
// threw.
ByteBuffer TextLike(std::size_t cb)
{
    static const char s_szWords[] = "media-type=plain sides=two-sided-long-edge copies=1 vdrv-";
    ByteBuffer o;
    o.reserve(cb);
    std::mt19937 oRandom(17);
    // Single characters are drawn, not words, so the small alphabet is what makes the result
    // compressible. The `- 1` keeps the array's terminating zero out of the draw.
    while (o.size() < cb)
        o.push_back(static_cast<BYTE>(s_szWords[oRandom() % (sizeof(s_szWords) - 1)]));
    return o;
}

ByteBuffer Random(std::size_t cb, unsigned uSeed)
{
    std::mt19937 oRandom(uSeed);
    ByteBuffer o(cb);
    for (BYTE& b : o)
        b = static_cast<BYTE>(oRandom());
    return o;
}

ByteBuffer Compress(const ByteBuffer& oData)
{
    ByteBuffer oCabinet;
    CabCompressedBuffer::CompressBuffer(oData.data(), static_cast<DWORD>(oData.size()), oCabinet,
                                        -1);
    return oCabinet;
}

ByteBuffer Expand(const ByteBuffer& oCabinet)
{
    // Starts empty because UncompressBuffer keeps bytes beyond the file's length; only then is the
    // result exactly the file.
    ByteBuffer oOut;
    CabCompressedBuffer::UncompressBuffer(oCabinet, oOut);
    return oOut;
}

DWORD GetU32(const ByteBuffer& o, std::size_t i)
{
    // The top byte is widened to DWORD before its shift, since a byte of 0x80 or more shifted by
    // 24 would overflow a signed int. The bytes 50 C3 00 00 (hex) give 0xC350, which is 50000.
    return o[i] | (o[i + 1] << 8) | (o[i + 2] << 16) | (static_cast<DWORD>(o[i + 3]) << 24);
}

WORD GetU16(const ByteBuffer& o, std::size_t i)
{
    return static_cast<WORD>(o[i] | (o[i + 1] << 8));
}

// Replaces the name of the cabinet's one file by another of the same length.
void RenameTheFile(ByteBuffer& oCabinet, const char* pszName)
{
    const DWORD coffFiles = GetU32(oCabinet, 16);
    // The terminating zero is not copied; the old one stays in place, so a name of another length
    // would leave a wrong string or overrun the field. The name follows the 16 fixed bytes of the
    // file entry.
    std::memcpy(oCabinet.data() + coffFiles + 16, pszName, std::strlen(pszName));
}

TEST(CabCompressedBufferTest, RoundTripsEveryLength)
{
    static const struct
    {
        std::size_t cb;
        // MSZIP works in blocks of 32768 bytes, so the lengths sit just below, at and just above
        // one block. 100000 bytes take four blocks: three full ones (98304) and one of 1696.
        // Random bytes hardly compress, which covers blocks that do not shrink.
        bool fRandom;
    } s_aCases[] = {{0, false},      {1, false}, {32767, false}, {32768, false}, {32769, false},
                    {100000, false}, {1, true},  {32769, true},  {100000, true}};
    for (const auto& oCase : s_aCases)
    {
        SCOPED_TRACE(std::to_string(oCase.cb) + (oCase.fRandom ? " random" : " text"));
        const ByteBuffer oData = oCase.fRandom ? Random(oCase.cb, 5) : TextLike(oCase.cb);
        const ByteBuffer oCabinet = Compress(oData);
        EXPECT_EQ(Expand(oCabinet), oData);
    }
}

TEST(CabCompressedBufferTest, MakesOneMszipFolderOfOneFileNamedUncompressedData)
{
    const ByteBuffer oCabinet = Compress(TextLike(50000));
    // 60 is the 36-byte header, one 8-byte folder entry and the 16 fixed bytes of one file entry;
    // it keeps the fixed header and folder offsets below inside the buffer.
    ASSERT_GE(oCabinet.size(), 60u);
    EXPECT_EQ(std::string(oCabinet.begin(), oCabinet.begin() + 4), "MSCF");
    // The length recorded in the header must match the buffer, so no stray bytes follow the
    // cabinet.
    EXPECT_EQ(GetU32(oCabinet, 8), oCabinet.size());
    EXPECT_EQ(GetU16(oCabinet, 26), 1);      // folders
    EXPECT_EQ(GetU16(oCabinet, 28), 1);      // files
    EXPECT_EQ(GetU16(oCabinet, 32), 12345);  // set identifier
    EXPECT_EQ(GetU16(oCabinet, 42), 1);      // MSZIP
    const DWORD coffFiles = GetU32(oCabinet, 16);
    EXPECT_EQ(GetU32(oCabinet, coffFiles), 50000u);
    EXPECT_STREQ(reinterpret_cast<const char*>(oCabinet.data() + coffFiles + 16),
                 "//Uncompressed-Data//");
}

TEST(CabCompressedBufferTest, CompressingReplacesTheOutput)
{
    const ByteBuffer oData = TextLike(1000);
    // Longer than the cabinet of 1000 bytes, so any 0xAA left at the end would make the comparison
    // fail. The comparison also needs two runs over equal data to give identical cabinets.
    ByteBuffer oOut(5000, 0xAA);
    CabCompressedBuffer::CompressBuffer(oData.data(), static_cast<DWORD>(oData.size()), oOut, -1);
    EXPECT_EQ(oOut, Compress(oData));
}

TEST(CabCompressedBufferTest, ExpandingWritesFromTheFirstByteAndKeepsWhatLiesBeyond)
{
    const ByteBuffer oCabinet = Compress({'a', 'b', 'c'});
    ByteBuffer oOut(6, 'x');
    CabCompressedBuffer::UncompressBuffer(oCabinet, oOut);
    EXPECT_EQ(oOut, ByteBuffer({'a', 'b', 'c', 'x', 'x', 'x'}));
}

TEST(CabCompressedBufferTest, RefusesWhatIsNotOneFileNamedUncompressedData)
{
    static const struct
    {
        const char* pszWhat;
        // A plain function pointer is enough because the lambdas capture nothing. Each one
        // receives a freshly made valid cabinet and damages it in place.
        void (*fnDamage)(ByteBuffer&);
    } s_aCases[] = {
        {"not a cabinet", [](ByteBuffer& o) { o = ByteBuffer(100, 'n'); }},
        {"empty", [](ByteBuffer& o) { o.clear(); }},
        {"another name", [](ByteBuffer& o) { RenameTheFile(o, "//Uncompressed-Date//"); }},
        {"a name differing in case",
         [](ByteBuffer& o) { RenameTheFile(o, "//uncompressed-data//"); }},
        {"truncated", [](ByteBuffer& o) { o.resize(o.size() / 2); }},
        {"damaged block", [](ByteBuffer& o) { o[o.size() - 30] ^= 0x08; }},
    };
    for (const auto& oCase : s_aCases)
    {
        SCOPED_TRACE(oCase.pszWhat);
        // 40000 bytes make two blocks (32768 and 7232), so the byte flipped 30 from the end lies
        // in the second block, after the first has been read intact.
        ByteBuffer oCabinet = Compress(TextLike(40000));
        oCase.fnDamage(oCabinet);
        ByteBuffer oOut;
        try
        {
            CabCompressedBuffer::UncompressBuffer(oCabinet, oOut);
            ADD_FAILURE() << "no exception";
        }
        catch (const ExceptionCompression& oException)
        {
            EXPECT_TRUE(oException.GetExceptionMesage().IsEmpty());
        }
        // The lock is free again and the registry empty: another thread can
        // compress at once.
        std::thread oOther([] { EXPECT_EQ(Expand(Compress(TextLike(10))), TextLike(10)); });
        // Joined before the counts are read, as the other thread registers files of its own while
        // it runs.
        oOther.join();
        EXPECT_EQ(CabFileObjectManager::GetInstance().GetUserCount(), 0);
        EXPECT_EQ(CabFileObjectManager::GetInstance().GetEntryCount(), 0u);
    }
}

TEST(CabCompressedBufferTest, RefusesACabinetWithASecondFile)
{
    // Two files of the same name: the second is not expanded over the first.
    ByteBuffer oCabinet = Compress(TextLike(100));
    const DWORD coffFiles = GetU32(oCabinet, 16);
    // One entry is 16 fixed bytes plus the 21 characters of the name and its zero, 38 in all. It
    // is copied out first because a vector must not be given its own range to insert.
    const ByteBuffer oEntry(oCabinet.begin() + coffFiles, oCabinet.begin() + coffFiles + 16 + 22);
    oCabinet.insert(oCabinet.begin() + coffFiles + 16 + 22, oEntry.begin(), oEntry.end());
    oCabinet[28] = 2;  // two files
    // The inserted entry pushes the compressed data back by 38 bytes, so the folder's data offset
    // has to grow by the same amount. With the file count and total length updated as well, the
    // header agrees with the bytes and the extra file is what remains to be refused.
    const DWORD coffData = GetU32(oCabinet, 36) + static_cast<DWORD>(oEntry.size());
    for (int i = 0; i < 4; ++i)
        oCabinet[36 + i] = static_cast<BYTE>(coffData >> (8 * i));  // the folder's data moved
    const DWORD cbCabinet = static_cast<DWORD>(oCabinet.size());
    for (int i = 0; i < 4; ++i)
        oCabinet[8 + i] = static_cast<BYTE>(cbCabinet >> (8 * i));
    ByteBuffer oOut;
    EXPECT_THROW(CabCompressedBuffer::UncompressBuffer(oCabinet, oOut), ExceptionCompression);
}

TEST(CabCompressedBufferTest, TwoThreadsCompressingAtOnceBothGetTheirCabinets)
{
    const ByteBuffer oFirst = TextLike(70000);
    const ByteBuffer oSecond = Random(70000, 9);
    // Each thread writes only its own cabinet, and the main thread reads both after the joins.
    // What the runs do share is the registry, where files are found by name, so overlapping runs
    // could reach each other's files.
    ByteBuffer oFirstCabinet;
    ByteBuffer oSecondCabinet;
    std::thread oThread1(
        [&]
        {
            for (int i = 0; i < 5; ++i)
                oFirstCabinet = Compress(oFirst);
        });
    std::thread oThread2(
        [&]
        {
            for (int i = 0; i < 5; ++i)
                oSecondCabinet = Compress(oSecond);
        });
    oThread1.join();
    oThread2.join();
    EXPECT_EQ(Expand(oFirstCabinet), oFirst);
    EXPECT_EQ(Expand(oSecondCabinet), oSecond);
}

TEST(CabCompressedBufferTest, NothingIsLeftInTheRegistryAfterARun)
{
    Expand(Compress(TextLike(100000)));
    EXPECT_EQ(CabFileObjectManager::GetInstance().GetUserCount(), 0);
    EXPECT_EQ(CabFileObjectManager::GetInstance().GetEntryCount(), 0u);
}

}  // namespace
