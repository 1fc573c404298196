// The private block as the DevMode requests see it: finding it, the empty
// block against Python's zlib, convert and merge, and the locale's paper.
#include "complugins/vdevmode/oemdevmode.h"

#include "complugins/vdevmode/vdevmode.h"
#include "complugins/vdevmode/vdevmodetestdevmodes_testsupport.h"
#include "environment/operatingsystem.h"
#include "platform/core/lasterror.h"
#include "utilities/debuggingandexceptions/velkorexception.h"
#include "utilities/utilitiesdll/privatedevmodeblock_testsupport.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

namespace Block = PrivateDevmodeBlock;
using namespace vdevmodetest;

namespace
{

// Runs python3 on a file holding the block and answers what it printed.
std::string PythonOnBlock(const BYTE* pbBlock, const char* pszExpression)
{
    // The process id in the name keeps test processes that run at the same time from overwriting
    // each other's block.
    const std::filesystem::path oFile =
        std::filesystem::temp_directory_path() /
        ("qd-vdevmode-block-" + std::to_string(static_cast<long>(::getpid())) + ".bin");
    {
        // The inner scope closes the stream, which flushes the bytes to the file before Python
        // opens it.
        std::ofstream oOut(oFile, std::ios::binary);
        oOut.write(reinterpret_cast<const char*>(pbBlock), Block::kBlockSize);
    }
    // The shell sees the program between double quotes, so an expression may use single quotes but
    // no double quotes or dollar signs. Within it, d is the whole block and zlib is already
    // imported.
    const std::string sCommand =
        "python3 -c \"import sys, zlib; d = open(sys.argv[1], 'rb').read(); "
        "print(" +
        std::string(pszExpression) + ")\" " + oFile.string();
    // Stays empty when the command cannot be started, and the caller's comparison then fails.
    std::string sOutput;
    if (FILE* pPipe = popen(sCommand.c_str(), "r"))
    {
        std::array<char, 256> acBuffer{};
        while (fgets(acBuffer.data(), static_cast<int>(acBuffer.size()), pPipe) != nullptr)
            sOutput += acBuffer.data();
        // Waits for Python to end, so the file is removed only after it has been read.
        pclose(pPipe);
    }
    std::filesystem::remove(oFile);
    while (!sOutput.empty() && (sOutput.back() == '\n' || sOutput.back() == '\r'))
        sOutput.pop_back();
    return sOutput;
}

// A plain view of the vector's bytes, possible at any address because tagOEMDEV has an alignment
// of 1. The vector must hold at least 5956 bytes and must not be resized while the pointer is in
// use.
tagOEMDEV* AsBlock(std::vector<BYTE>& vBytes)
{
    return reinterpret_cast<tagOEMDEV*>(vBytes.data());
}

}  // namespace

TEST(OemDevmodeTest, FindsTheBlockByTheSharedCases)
{
    for (const auto& oCase : privatedevmodeblocktest::FindBlockCases())
    {
        SCOPED_TRACE(oCase.pszCase);
        // A buffer of at least the public fields so that the struct can be
        // addressed; only the bytes received are given to the finder.
        std::vector<BYTE> vBytes(std::max<std::size_t>(oCase.oDevmode.size(), sizeof(DEVMODEW)));
        std::copy(oCase.oDevmode.begin(), oCase.oDevmode.end(), vBytes.begin());
        const tagOEMDEV* poFound = VDevmode::GetOemDevmodeFromDevmode(
            reinterpret_cast<DEVMODEW*>(vBytes.data()), static_cast<DWORD>(oCase.oDevmode.size()));
        // Compares the block's distance from the start of the buffer, with -1 standing for no
        // block.
        EXPECT_EQ(poFound == nullptr ? -1 : poFound->abBlock - vBytes.data(), oCase.iExpectedAt);
    }
    // A null DEVMODE is an error of the caller and throws, whereas a DEVMODE without a block just
    // gives a null pointer.
    EXPECT_THROW(VDevmode::GetOemDevmodeFromDevmode(nullptr, 0), VelkorException);
    EXPECT_THROW(VDevmode::ClearOemDevmode(nullptr), VelkorException);
}

TEST(OemDevmodeTest, TheBlockAgainstPythonsZlib)
{
    // Filled with a value other than zero, so that any byte the clearing leaves out shows up.
    std::vector<BYTE> vBlock(Block::kBlockSize, 0x5A);
    VDevmode::ClearOemDevmode(AsBlock(vBlock));
    // The empty block: the signature bytes at offset 4, CRC field and count 0.
    EXPECT_EQ(PythonOnBlock(vBlock.data(), "d[0:16].hex(), d[56:62].hex(), len(d), any(d[16:])"),
              "44170000314e4c56010000000c170000 000000000000 5956 False");

    // A block written through VDevmode: its CRC field is zlib's CRC-32 of
    // bytes 60 to 5955.
    ByteBuffer oDevmode = MakeDevmode();
    VDevmode oWriter(AsDevmode(oDevmode), static_cast<DWORD>(oDevmode.size()));
    ASSERT_TRUE(oWriter.SetAttributeString(Block::kApplicationName, u"winword.exe"));
    ASSERT_TRUE(oWriter.SetAttributeDword(Block::kDefaultSource, 15));
    // Python does the comparison itself, so the check does not lean on the code that wrote the
    // CRC. The final 2 is the entry count at offset 60, one for each attribute set above; the CRC
    // covers it too.
    EXPECT_EQ(PythonOnBlock(BlockOf(oDevmode),
                            "zlib.crc32(d[60:5956]) == int.from_bytes(d[56:60], 'little'), "
                            "d[4:8].hex(), int.from_bytes(d[60:62], 'little')"),
              "True 314e4c56 2");
}

TEST(OemDevmodeTest, ConvertCarriesTheBlock)
{
    // A source whose size field says 1000: its first 1000 bytes are taken.
    std::vector<BYTE> vSource(Block::kBlockSize, 0x77);
    Block::WriteU32(vSource.data(), 1000);
    Block::WriteU32(vSource.data() + 4, Block::kSignature);
    // A wrong version on purpose: it must come out as 1, which shows that the header is written
    // anew after the copy.
    Block::WriteU32(vSource.data() + 8, 9);
    std::vector<BYTE> vTarget(Block::kBlockSize, 0x11);
    // The target needs the signature beforehand, since the block is carried only when both
    // signatures are equal.
    Block::WriteU32(vTarget.data() + 4, Block::kSignature);
    OEMDMPARAM oParam{};
    oParam.pOEMDMIn = vSource.data();
    oParam.pOEMDMOut = vTarget.data();
    oParam.cbBufSize = Block::kBlockSize;
    // No input DEVMODE is given, so the block's full 5956 bytes count as readable, and the size
    // field of 1000 is the smallest limit.
    ASSERT_EQ(ProcessOemDevmodeConvertOrMerge(OEMDM_CONVERT, &oParam), S_OK);
    EXPECT_EQ(Block::ReadU32(vTarget.data()), 5956u);
    EXPECT_EQ(Block::ReadU32(vTarget.data() + 4), Block::kSignature);
    EXPECT_EQ(Block::ReadU32(vTarget.data() + 8), 1u);
    EXPECT_EQ(Block::ReadU32(vTarget.data() + 12), 5900u);
    // Starts at 16 because the header before it has been rewritten.
    EXPECT_TRUE(std::all_of(vTarget.begin() + 16, vTarget.begin() + 1000,
                            [](BYTE b) { return b == 0x77; }));
    // Zero and not 0x11: the target is cleared before the shorter source is copied in.
    EXPECT_TRUE(std::all_of(vTarget.begin() + 1000, vTarget.end(), [](BYTE b) { return b == 0; }));

    // A source inside an input DEVMODE that ends before its size field says:
    // nothing beyond the DEVMODE is read.
    ByteBuffer oIn = MakeDevmode();
    BYTE* pbIn = BlockOf(oIn);
    std::fill(pbIn + 16, pbIn + Block::kBlockSize, BYTE{0x33});
    // The readable bytes are dmSize plus dmDriverExtra, less the block's distance from the start
    // of the DEVMODE. With this value 3000 of them are left for the block, and that becomes the
    // limit.
    AsDevmode(oIn)->dmDriverExtra = static_cast<WORD>(kBlockAt + 3000);
    std::vector<BYTE> vOut(Block::kBlockSize, 0);
    Block::WriteU32(vOut.data() + 4, Block::kSignature);
    OEMDMPARAM oInside{};
    oInside.pPublicDMIn = AsDevmode(oIn);
    oInside.pOEMDMIn = pbIn;
    oInside.pOEMDMOut = vOut.data();
    oInside.cbBufSize = Block::kBlockSize;
    ASSERT_EQ(ProcessOemDevmodeConvertOrMerge(OEMDM_CONVERT, &oInside), S_OK);
    // The last byte inside the DEVMODE and the first one behind it.
    EXPECT_EQ(vOut[2999], 0x33);
    EXPECT_EQ(vOut[3000], 0);
}

TEST(OemDevmodeTest, MergeWithAForeignSignatureEmptiesTheOutput)
{
    std::vector<BYTE> vSource(Block::kBlockSize, 0x77);
    // The size field is right, so the signature alone makes the block foreign.
    Block::WriteU32(vSource.data(), 5956);
    Block::WriteU32(vSource.data() + 4, 0x12345678);
    std::vector<BYTE> vTarget(Block::kBlockSize, 0x11);
    Block::WriteU32(vTarget.data() + 4, Block::kSignature);
    OEMDMPARAM oParam{};
    oParam.pOEMDMIn = vSource.data();
    oParam.pOEMDMOut = vTarget.data();
    oParam.cbBufSize = Block::kBlockSize;
    ASSERT_EQ(ProcessOemDevmodeConvertOrMerge(OEMDM_MERGE, &oParam), S_OK);
    std::vector<BYTE> vEmpty(Block::kBlockSize);
    Block::WriteEmptyBlock(vEmpty.data());
    // The request succeeds but takes nothing over, neither the source's 0x77 nor the target's old
    // 0x11. Writing the header once more for the merge leaves an empty block as it is.
    EXPECT_EQ(vTarget, vEmpty);

    // Null blocks are no failure; the merge writes the output header.
    std::vector<BYTE> vOnlyOut(Block::kBlockSize, 0);
    OEMDMPARAM oNoInput{};
    oNoInput.pOEMDMOut = vOnlyOut.data();
    oNoInput.cbBufSize = Block::kBlockSize;
    EXPECT_EQ(ProcessOemDevmodeConvertOrMerge(OEMDM_MERGE, &oNoInput), S_OK);
    // The buffer began as zeros and there was nothing to copy, so this signature can only come
    // from the header the merge writes.
    EXPECT_EQ(Block::ReadU32(vOnlyOut.data() + 4), Block::kSignature);
    OEMDMPARAM oNothing{};
    // cbBufSize is 0 here, which is no failure because the size is checked only when there is an
    // output block.
    EXPECT_EQ(ProcessOemDevmodeConvertOrMerge(OEMDM_CONVERT, &oNothing), S_OK);
}

TEST(OemDevmodeTest, BadRequestsFail)
{
    static const struct
    {
        DWORD dwRequest;
        bool fParam;
        DWORD dwError;
    } s_aCases[] = {{OEMDM_DEFAULT, true, ERROR_INVALID_PARAMETER},
                    {5, true, ERROR_INVALID_PARAMETER},
                    {OEMDM_CONVERT, false, ERROR_INVALID_PARAMETER}};
    for (const auto& oCase : s_aCases)
    {
        SCOPED_TRACE(oCase.dwRequest);
        OEMDMPARAM oParam{};
        // Reset for each case, so that an error left by the case before cannot pass for this
        // one's.
        platform::SetLastError(0);
        EXPECT_EQ(
            ProcessOemDevmodeConvertOrMerge(oCase.dwRequest, oCase.fParam ? &oParam : nullptr),
            E_FAIL);
        EXPECT_EQ(platform::GetLastError(), oCase.dwError);
    }
    // An output buffer smaller than the block is not written.
    std::vector<BYTE> vSource(Block::kBlockSize, 0);
    // A proper source block, which leaves the small output as the only reason to refuse.
    Block::WriteEmptyBlock(vSource.data());
    std::vector<BYTE> vSmall(100, 0xEE);
    OEMDMPARAM oSmall{};
    oSmall.pOEMDMIn = vSource.data();
    oSmall.pOEMDMOut = vSmall.data();
    oSmall.cbBufSize = 100;
    // The size is checked before both the copy and the merge's header, so not even the first 16
    // bytes, which would fit, are written.
    EXPECT_EQ(ProcessOemDevmodeConvertOrMerge(OEMDM_MERGE, &oSmall), E_FAIL);
    EXPECT_EQ(platform::GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
    EXPECT_TRUE(std::all_of(vSmall.begin(), vSmall.end(), [](BYTE b) { return b == 0xEE; }));
    EXPECT_FALSE(CopyOemDevmodeBlock(nullptr, 0, AsBlock(vSource), Block::kBlockSize));
}

TEST(OemDevmodeTest, TheLocalesDefaultPaper)
{
    static const struct
    {
        // 52 falls under the rule for codes 50 to 59 and 49 lies just below that range.
        int iCountry;
        bool fLetter;
    } s_aCases[] = {{52, true}, {49, false}, {1, true} /* an unreadable locale counts as 1 */};
    for (const auto& oCase : s_aCases)
    {
        SCOPED_TRACE(oCase.iCountry);
        OperatingSystem::OverrideUserCountryCode(oCase.iCountry);
        EXPECT_EQ(IsLetterPaperLocale(), oCase.fLetter);
        DEVMODEW oDevmode{};
        oDevmode.dmSize = sizeof(DEVMODEW);
        // The first three flags must be cleared and DM_ORIENTATION must survive. DM_PAPERSIZE is
        // missing so that its being set can be seen.
        oDevmode.dmFields = DM_PAPERLENGTH | DM_PAPERWIDTH | DM_FORMNAME | DM_ORIENTATION;
        // Leaves no terminator anywhere in the field, so the name reads correctly only if the rest
        // has been zeroed.
        std::fill(std::begin(oDevmode.dmFormName), std::end(oDevmode.dmFormName), u'x');
        ASSERT_TRUE(SetDefaultPaperForLocale(&oDevmode, sizeof oDevmode));
        EXPECT_EQ(oDevmode.dmPaperSize, oCase.fLetter ? 1 : 9);
        EXPECT_EQ(oDevmode.dmPaperWidth, oCase.fLetter ? 2159 : 2100);
        EXPECT_EQ(oDevmode.dmPaperLength, oCase.fLetter ? 2794 : 2970);
        EXPECT_EQ(std::u16string(oDevmode.dmFormName), oCase.fLetter ? u"Letter" : u"A4");
        // "Letter" takes six characters, so from index 6 on the field must be zero for both
        // papers.
        EXPECT_TRUE(std::all_of(std::begin(oDevmode.dmFormName) + 6, std::end(oDevmode.dmFormName),
                                [](char16_t ch) { return ch == 0; }));
        EXPECT_EQ(oDevmode.dmFields, DM_PAPERSIZE | DM_ORIENTATION);
    }
    OperatingSystem::OverrideUserCountryCode(-1);

    // A DEVMODE too short for the form name is left alone.
    DEVMODEW oShort{};
    // The paper number itself would fit into 100 bytes, yet it is not written either: the room for
    // all the fields is checked before the first write.
    oShort.dmSize = 100;
    EXPECT_FALSE(SetDefaultPaperForLocale(&oShort, sizeof oShort));
    EXPECT_EQ(oShort.dmPaperSize, 0);
    EXPECT_FALSE(SetDefaultPaperForLocale(nullptr, 0));
}
