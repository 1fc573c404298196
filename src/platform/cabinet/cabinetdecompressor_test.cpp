// The cabinet decompressor on sound, damaged and hostile cabinets.
#include "platform/cabinet/cabinetdecompressor.h"

#include "platform/cabinet/cabinetformat_internal.h"
#include "platform/cabinet/cabinetmemoryfiles_internal.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <cstring>
#include <functional>
#include <string>

namespace platform
{
namespace
{

using cabinet_internal::ComputeBlockChecksum;
using cabinet_internal::GetU16;
using cabinet_internal::GetU32;
using cabinet_internal::PutU16;
using cabinet_internal::PutU32;
using cabinet_testing::Bytes;
using cabinet_testing::ExtractCabinet;
using cabinet_testing::ExtractingHandler;
using cabinet_testing::MakeCabinet;
using cabinet_testing::MemoryCabinetFiles;

// The value depends on the index alone, so a test can rebuild a file's expected content by calling
// this again with the same length. The multiplication repeats every 256 bytes, and the shifted
// index changes the pattern every 512: index 0 gives 0, while index 512 gives (3584 ^ 1) cut to 8
// bits, which is 1.
Bytes Pattern(std::size_t cb)
{
    Bytes vb(cb);
    for (std::size_t i = 0; i < cb; ++i)
        vb[i] = static_cast<std::uint8_t>((i * 7) ^ (i >> 9));
    return vb;
}

// A cabinet of two files in one MSZIP folder: "a" (40000 bytes), "b" (3000).
Bytes TwoFileCabinet()
{
    CabinetError oError;
    return MakeCabinet({{"a", Pattern(40000)}, {"b", Pattern(3000)}}, oError);
}

// Gives the offset of the first folder's first data block, read from the folder record directly
// behind the 36-byte header. At that offset lie the checksum (4 bytes), the stored size (2), the
// expanded size (2) and then the data, so callers add 4, 6 or 8 to reach the later parts. It holds
// only for a header without optional fields, and the buffer needs at least 40 bytes.
std::uint32_t FirstBlock(const Bytes& vb)
{
    return GetU32(vb.data() + 36);
}

// Gives the offset of the first file entry from the header field at 16. Within the entry, the
// file's size is at 0, its offset in the folder at 4, the folder index at 8 and the name at 16.
std::uint32_t FirstFileEntry(const Bytes& vb)
{
    return GetU32(vb.data() + 16);
}

// Each case changes one aspect of a sound cabinet and names the exact error it must give. The kind
// of cut matters: 30 bytes do not hold the 36-byte header, so that is no cabinet at all, while a
// cut further on leaves a readable header whose recorded length promises more bytes than there
// are, which is an end-of-file error.
TEST(CabinetDecompressorTest, RefusesDamagedAndHostileCabinets)
{
    static const struct
    {
        const char* pszWhat;
        // Changes the cabinet in place and may resize it. Offsets are looked up before the bytes
        // holding them are altered.
        std::function<void(Bytes&)> fnDamage;
        int iExpected;
    } s_aCases[] = {
        {"not a cabinet",
         [](Bytes& vb) {
             vb = {'h', 'e', 'l', 'l', 'o'};
         },
         kDecompressorErrorNotACabinet},
        {"wrong signature", [](Bytes& vb) { vb[0] = 'X'; }, kDecompressorErrorNotACabinet},
        {"major version 2", [](Bytes& vb) { vb[25] = 2; }, kDecompressorErrorUnknownVersion},
        {"cut in the header", [](Bytes& vb) { vb.resize(30); }, kDecompressorErrorNotACabinet},
        {"cut in the file entries", [](Bytes& vb) { vb.resize(FirstFileEntry(vb) + 10); },
         kDecompressorErrorEndOfFile},
        {"cut in the data", [](Bytes& vb) { vb.resize(vb.size() - 100); },
         kDecompressorErrorEndOfFile},
        {"recorded length short of the data",
         [](Bytes& vb) { PutU32(vb.data() + 8, static_cast<std::uint32_t>(vb.size() - 50)); },
         kDecompressorErrorCorruptCabinet},
        {"file entries beyond the cabinet",
         [](Bytes& vb) { PutU32(vb.data() + 16, static_cast<std::uint32_t>(vb.size() + 4)); },
         kDecompressorErrorCorruptCabinet},
        {"block data changed", [](Bytes& vb) { vb[FirstBlock(vb) + 20] ^= 0x40; },
         kDecompressorErrorCorruptCabinet},
        {"block checksum changed", [](Bytes& vb) { vb[FirstBlock(vb)] ^= 0x01; },
         kDecompressorErrorCorruptCabinet},
        {"block claims more than 32768 bytes",
         [](Bytes& vb) { PutU16(vb.data() + FirstBlock(vb) + 6, 40000); },
         kDecompressorErrorCorruptCabinet},
        {"first block not CK",
         [](Bytes& vb)
         {
             const std::uint32_t u = FirstBlock(vb);
             vb[u + 8] = 'Z';
             PutU32(vb.data() + u, 0);  // no checksum, so the data itself is tested
         },
         kDecompressorErrorCorruptCabinet},
        {"file longer than its folder",
         [](Bytes& vb) { PutU32(vb.data() + FirstFileEntry(vb), 0x7FFFFFFF); },
         kDecompressorErrorCorruptCabinet},
        {"file beyond the folder's end",
         [](Bytes& vb) { PutU32(vb.data() + FirstFileEntry(vb) + 4, 0xFFFFFFF0u); },
         kDecompressorErrorCorruptCabinet},
        {"folder index out of range",
         [](Bytes& vb) { PutU16(vb.data() + FirstFileEntry(vb) + 8, 7); },
         kDecompressorErrorCorruptCabinet},
        {"folder offset beyond the cabinet",
         [](Bytes& vb) { PutU32(vb.data() + 36, static_cast<std::uint32_t>(vb.size())); },
         kDecompressorErrorCorruptCabinet},
        {"name without its terminating zero",
         [](Bytes& vb)
         {
             // The name starts 16 bytes into the entry. Keeping one byte of it leaves the "a" and
             // drops its terminating zero, and the 300 letters that follow contain no zero either.
             const std::uint32_t u = FirstFileEntry(vb) + 16;
             vb.resize(u + 1);
             vb.insert(vb.end(), 300, 'n');
             // The recorded length is brought in line with the new size, so the missing terminator
             // is what fails and not a length mismatch.
             PutU32(vb.data() + 8, static_cast<std::uint32_t>(vb.size()));
         },
         kDecompressorErrorCorruptCabinet},
        {"LZX folder", [](Bytes& vb) { PutU16(vb.data() + 42, 0x1503); },
         kDecompressorErrorBadCompressionType},
        {"Quantum folder", [](Bytes& vb) { PutU16(vb.data() + 42, 0x0702); },
         kDecompressorErrorBadCompressionType},
    };
    for (const auto& oCase : s_aCases)
    {
        SCOPED_TRACE(oCase.pszWhat);
        // A new cabinet for each case, since the damage is done in place and would otherwise add
        // up from case to case.
        Bytes vbCabinet = TwoFileCabinet();
        oCase.fnDamage(vbCabinet);
        // The same damaged bytes go through both output paths, which must report the same error.
        // The file map and the error record are new in each pass, so nothing left from the first
        // can satisfy the checks of the second.
        for (const bool fInPlace : {false, true})
        {
            SCOPED_TRACE(fInPlace ? "expanded in place" : "written");
            std::map<std::string, Bytes> mFiles;
            CabinetError oError;
            EXPECT_FALSE(ExtractCabinet(vbCabinet, mFiles, oError, fInPlace));
            EXPECT_TRUE(oError.fError);
            EXPECT_EQ(oError.iOperation, oCase.iExpected);
        }
    }
}

// Tries the lengths 0, 97, 194 and so on, stopping short of the whole cabinet. Only the failure
// itself is checked, because the error code depends on the part in which the cut falls.
TEST(CabinetDecompressorTest, EveryTruncationFailsCleanly)
{
    const Bytes vbWhole = TwoFileCabinet();
    for (std::size_t cb = 0; cb < vbWhole.size(); cb += 97)
    {
        SCOPED_TRACE(cb);
        const Bytes vbCut(vbWhole.begin(), vbWhole.begin() + static_cast<std::ptrdiff_t>(cb));
        std::map<std::string, Bytes> mFiles;
        CabinetError oError;
        EXPECT_FALSE(ExtractCabinet(vbCut, mFiles, oError));
        EXPECT_TRUE(oError.fError);
    }
}

TEST(CabinetDecompressorTest, ReadsNothingAfterTheCabinetsOwnLength)
{
    Bytes vbCabinet = TwoFileCabinet();
    const Bytes vbTail = {0x02, 0xFF, 0xFF, 0xFF, 0xFF, 0x00, 0x00, 0x01, 0x2C, 'C', 'O', 'M', '5'};
    // The length recorded at offset 8 stays as it was, so these 13 bytes lie outside the cabinet
    // although they are in the same file.
    vbCabinet.insert(vbCabinet.end(), vbTail.begin(), vbTail.end());
    std::map<std::string, Bytes> mFiles;
    CabinetError oError;
    ASSERT_TRUE(ExtractCabinet(vbCabinet, mFiles, oError)) << oError.iOperation;
    EXPECT_EQ(mFiles["a"], Pattern(40000));
    EXPECT_EQ(mFiles["b"], Pattern(3000));
}

TEST(CabinetDecompressorTest, AcceptsBlocksWithoutAChecksum)
{
    Bytes vbCabinet = TwoFileCabinet();
    // Zero in the checksum field means that the block carries none, whereas any other wrong value
    // is refused. Only the first block is changed. "a" runs on into the second block, which keeps
    // its checksum, so both kinds are read in one folder.
    PutU32(vbCabinet.data() + FirstBlock(vbCabinet), 0);
    std::map<std::string, Bytes> mFiles;
    CabinetError oError;
    ASSERT_TRUE(ExtractCabinet(vbCabinet, mFiles, oError));
    EXPECT_EQ(mFiles["a"], Pattern(40000));
}

TEST(CabinetDecompressorTest, ReadsBlocksThatAreSeparateDeflateStreams)
{
    // Another writer's form: each block one deflate stream of its own, ended
    // by Z_FINISH, made with the previous block as its dictionary.
    const Bytes vbData = Pattern(70000);
    Bytes vbBlocks;
    std::uint16_t cBlocks = 0;
    // 70000 bytes make three blocks of 32768, 32768 and 4464 bytes. The counter advances with the
    // offset and later becomes the folder's block count.
    for (std::size_t uoff = 0; uoff < vbData.size(); uoff += 32768, ++cBlocks)
    {
        const std::size_t cb = std::min<std::size_t>(32768, vbData.size() - uoff);
        // Negative window bits ask zlib for raw deflate without its own header and trailer, with
        // the full 32 KB window that lets a block refer back to the whole one before it.
        z_stream oStream{};
        ASSERT_EQ(deflateInit2(&oStream, 9, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY), Z_OK);
        // The dictionary has to be set before the first deflate call. The block at 32768 gets
        // bytes 0 to 32767; the first block has nothing before it and gets none.
        if (uoff > 0)
            deflateSetDictionary(&oStream, vbData.data() + uoff - 32768, 32768);
        // The extra room lets a single Z_FINISH call complete even if the data grows a little.
        // With too small a buffer deflate would return Z_OK instead of Z_STREAM_END.
        Bytes vbOut(cb + 1024);
        oStream.next_in = const_cast<Bytef*>(vbData.data() + uoff);
        oStream.avail_in = static_cast<uInt>(cb);
        oStream.next_out = vbOut.data();
        oStream.avail_out = static_cast<uInt>(vbOut.size());
        ASSERT_EQ(deflate(&oStream, Z_FINISH), Z_STREAM_END);
        vbOut.resize(oStream.total_out);
        deflateEnd(&oStream);
        // The two signature bytes belong to the block's stored data, so they go in before the size
        // and the checksum are taken.
        vbOut.insert(vbOut.begin(), {'C', 'K'});
        std::uint8_t abHeader[8];
        // The checksum covers both sizes as well as the data, so all three must be final here.
        PutU32(abHeader,
               ComputeBlockChecksum(vbOut.data(), static_cast<std::uint16_t>(vbOut.size()),
                                    static_cast<std::uint16_t>(cb)));
        PutU16(abHeader + 4, static_cast<std::uint16_t>(vbOut.size()));
        PutU16(abHeader + 6, static_cast<std::uint16_t>(cb));
        vbBlocks.insert(vbBlocks.end(), abHeader, abHeader + 8);
        vbBlocks.insert(vbBlocks.end(), vbOut.begin(), vbOut.end());
    }
    // Header, one folder, one file "data".
    Bytes vbCabinet(36 + 8 + 16 + 5, 0);
    std::memcpy(vbCabinet.data(), "MSCF", 4);
    // The total is the 65 bytes of header, folder, file entry and name plus all blocks. Fields not
    // set below stay zero from the buffer's construction, among them the file's offset in the
    // folder and its folder index, which are both rightly 0 here.
    PutU32(vbCabinet.data() + 8, static_cast<std::uint32_t>(vbCabinet.size() + vbBlocks.size()));
    // The file entries start at 44, behind the 36-byte header and the one 8-byte folder record.
    PutU32(vbCabinet.data() + 16, 44);
    vbCabinet[24] = 3;
    vbCabinet[25] = 1;
    PutU16(vbCabinet.data() + 26, 1);
    PutU16(vbCabinet.data() + 28, 1);
    // Must come before the blocks are appended: at this point the buffer's size, 65, is exactly
    // where the first block will start.
    PutU32(vbCabinet.data() + 36, static_cast<std::uint32_t>(vbCabinet.size()));
    PutU16(vbCabinet.data() + 40, cBlocks);
    // Compression type 1 is MSZIP.
    PutU16(vbCabinet.data() + 42, 1);
    PutU32(vbCabinet.data() + 44, static_cast<std::uint32_t>(vbData.size()));
    // Offset 60 is the entry at 44 plus its 16 fixed bytes. Copying 5 bytes takes the terminating
    // zero along.
    std::memcpy(vbCabinet.data() + 60, "data", 5);
    vbCabinet.insert(vbCabinet.end(), vbBlocks.begin(), vbBlocks.end());

    std::map<std::string, Bytes> mFiles;
    CabinetError oError;
    ASSERT_TRUE(ExtractCabinet(vbCabinet, mFiles, oError)) << oError.iOperation;
    EXPECT_EQ(mFiles["data"], vbData);
}

// Answering 0 skips both files and the copy still succeeds, while -1 ends it as a user abort.
TEST(CabinetDecompressorTest, SkipsAndStopsAsTheHandlerAnswers)
{
    const Bytes vbCabinet = TwoFileCabinet();
    static const struct
    {
        CabinetFileHandle hAnswer;
        bool fResult;
        int iError;
        std::size_t cFilesWritten;
    } s_aCases[] = {
        {0, true, kDecompressorErrorNone, 0},
        {-1, false, kDecompressorErrorUserAbort, 0},
    };
    for (const auto& oCase : s_aCases)
    {
        SCOPED_TRACE(oCase.hAnswer);
        MemoryCabinetFiles oFiles;
        oFiles.m_mFiles["c"] = vbCabinet;
        ExtractingHandler oHandler(oFiles);
        oHandler.m_hAnswerForCopy = oCase.hAnswer;
        CabinetError oError;
        auto pDecompressor = CabinetDecompressor::Create(oError, oFiles);
        EXPECT_EQ(pDecompressor->Copy("c", "", oHandler), oCase.fResult);
        EXPECT_EQ(oError.iOperation, oCase.iError);
        // The cabinet "c" lives in the same map as the extracted files, hence the 1 that is added.
        EXPECT_EQ(oFiles.m_mFiles.size(), 1u + oCase.cFilesWritten);
        EXPECT_EQ(oFiles.m_cOpen, 0);  // the cabinet is closed either way
    }
}

TEST(CabinetDecompressorTest, ExtractsALaterFileAfterSkippingAnEarlierOne)
{
    // "b" lies after "a" in the same folder: its bytes are reached by expanding
    // "a" and passing over it.
    class OnlyB final : public ICabinetNotificationHandler
    {
    public:
        explicit OnlyB(MemoryCabinetFiles& oFiles) : m_roFiles(oFiles) {}
        CabinetFileHandle Notify(CabinetNotificationEnum eType,
                                 const CabinetNotification& o) override
        {
            int iErrno = 0;
            // Answering 0 for "a" skips it without an error, so no target is created and no close
            // notification is due for it.
            if (eType == kCabinetNotifyCopyFile)
                return o.sName == "b" ? m_roFiles.Open("b", kCabinetOpenCreate, 0, iErrno) : 0;
            // The handler owns the handle it returned for the copy, so it closes it here and
            // answers 1 when that worked.
            if (eType == kCabinetNotifyCloseFile)
                return m_roFiles.Close(o.hFile, iErrno) == 0 ? 1 : 0;
            return 0;
        }

    private:
        // Held by reference, so the file store must outlive the handler.
        MemoryCabinetFiles& m_roFiles;
    };
    MemoryCabinetFiles oFiles;
    oFiles.m_mFiles["c"] = TwoFileCabinet();
    OnlyB oHandler(oFiles);
    CabinetError oError;
    auto pDecompressor = CabinetDecompressor::Create(oError, oFiles);
    ASSERT_TRUE(pDecompressor->Copy("c", "", oHandler));
    EXPECT_EQ(oFiles.m_mFiles["b"], Pattern(3000));
    // Uses count because the index operator would itself insert an empty "a".
    EXPECT_EQ(oFiles.m_mFiles.count("a"), 0u);
}

TEST(CabinetDecompressorTest, TargetFailuresStopTheCopyAndStillCloseTheTarget)
{
    MemoryCabinetFiles oFiles;
    oFiles.m_mFiles["c"] = TwoFileCabinet();
    // "a" is 40000 bytes long, so this limit is passed while the first file is being written.
    oFiles.m_cbWriteLimit = 1000;
    ExtractingHandler oHandler(oFiles);
    CabinetError oError;
    auto pDecompressor = CabinetDecompressor::Create(oError, oFiles);
    EXPECT_FALSE(pDecompressor->Copy("c", "", oHandler));
    EXPECT_EQ(oError.iOperation, kDecompressorErrorTargetFile);
    EXPECT_EQ(oError.iErrorType, ENOSPC);
    EXPECT_EQ(oFiles.m_cOpen, 0);
    // The three are the cabinet information, the copy of "a" and its close. The close being last
    // also shows that "b" was not offered after the failure.
    ASSERT_GE(oHandler.m_vSeen.size(), 3u);
    EXPECT_EQ(oHandler.m_vSeen.back().first, kCabinetNotifyCloseFile);
}

TEST(CabinetDecompressorTest, ExpandsInPlaceOnlyWhatLiesWhollyInTheFile)
{
    // "a" (40000 bytes) takes the first block whole, then 7232 bytes of the
    // second, which it shares with "b": only the first block goes in place.
    MemoryCabinetFiles oFiles;
    oFiles.m_mFiles["c"] = TwoFileCabinet();
    oFiles.m_fOfferWriteBuffer = true;
    ExtractingHandler oHandler(oFiles);
    CabinetError oError;
    auto pDecompressor = CabinetDecompressor::Create(oError, oFiles);
    ASSERT_TRUE(pDecompressor->Copy("c", "", oHandler));
    // The second block expands to 7232 bytes of "a" and 3000 of "b". It lies wholly in neither
    // file, so no write buffer is asked for it.
    EXPECT_EQ(oFiles.m_cWriteBuffers, 1);
    EXPECT_EQ(oFiles.m_cReadBuffers, 2);  // both blocks read where they lie
    EXPECT_EQ(oFiles.m_mFiles["out/a"], Pattern(40000));
    EXPECT_EQ(oFiles.m_mFiles["out/b"], Pattern(3000));

    // A damaged block expanded in place leaves none of its bytes.
    Bytes vbDamaged = TwoFileCabinet();
    // Byte 40 of the block is past the 8-byte block header and the two signature bytes, so the
    // flipped bit lies in the deflate data itself.
    vbDamaged[FirstBlock(vbDamaged) + 40] ^= 0x20;
    PutU32(vbDamaged.data() + FirstBlock(vbDamaged), 0);  // no checksum: the data is tested
    MemoryCabinetFiles oDamaged;
    oDamaged.m_mFiles["c"] = vbDamaged;
    oDamaged.m_fOfferWriteBuffer = true;
    ExtractingHandler oDamagedHandler(oDamaged);
    auto pAgain = CabinetDecompressor::Create(oError, oDamaged);
    EXPECT_FALSE(pAgain->Copy("c", "", oDamagedHandler));
    EXPECT_TRUE(oDamaged.m_mFiles["out/a"].empty());
}

TEST(CabinetDecompressorTest, TellsCabinetsFromOtherBytes)
{
    MemoryCabinetFiles oFiles;
    oFiles.m_mFiles["c"] = TwoFileCabinet();
    // At 100 bytes it is long enough to hold a header, so it is refused for its signature and not
    // for its length.
    oFiles.m_mFiles["x"] = Bytes(100, 'x');
    CabinetError oError;
    auto pDecompressor = CabinetDecompressor::Create(oError, oFiles);
    int iErrno = 0;
    CabinetInfo oInfo;
    // The header is read at the handle's current position, which is the start right after opening.
    const CabinetFileHandle hCabinet = oFiles.Open("c", 0, 0, iErrno);
    EXPECT_TRUE(pDecompressor->IsCabinet(hCabinet, &oInfo));
    EXPECT_EQ(oInfo.cFolders, 1);
    EXPECT_EQ(oInfo.cFiles, 2);
    EXPECT_EQ(oInfo.cbCabinet, oFiles.m_mFiles["c"].size());
    const CabinetFileHandle hOther = oFiles.Open("x", 0, 0, iErrno);
    // The information pointer is optional, so null is valid here.
    EXPECT_FALSE(pDecompressor->IsCabinet(hOther, nullptr));
    EXPECT_EQ(oError.iOperation, kDecompressorErrorNotACabinet);
}

TEST(CabinetDecompressorTest, AMissingCabinetIsNotFound)
{
    MemoryCabinetFiles oFiles;
    ExtractingHandler oHandler(oFiles);
    CabinetError oError;
    auto pDecompressor = CabinetDecompressor::Create(oError, oFiles);
    // Path and name are joined as they are, so the path has to bring its own trailing separator.
    EXPECT_FALSE(pDecompressor->Copy("absent.cab", "some\\path\\", oHandler));
    EXPECT_EQ(oError.iOperation, kDecompressorErrorCabinetNotFound);
    EXPECT_EQ(oError.iErrorType, ENOENT);
}

}  // namespace
}  // namespace platform
