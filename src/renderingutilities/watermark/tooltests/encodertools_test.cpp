// The encoders' output read back by the outside decoders: ASCII85 by
// python3's base64.a85decode (Adobe framing), run-length and LZW by
// ghostscript's RunLengthDecode and LZWDecode filters, JPEG by djpeg.
#include "renderingutilities/watermark/cjpeg.h"
#include "renderingutilities/watermark/cwmutil.h"
#include "support/testfolder.h"
#include "support/toolrunner.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

using toolrunner::IsToolInstalled;
using toolrunner::Quoted;
using toolrunner::RunTool;

namespace
{

using Bytes = std::vector<BYTE>;

// Checks the watermark encoders by decoding their output with separate programs and comparing the
// result with the input. The ASCII85, run-length and LZW tests encode the byte strings of
// SampleInputs and hand them to python3 or ghostscript through files in a fresh folder; the JPEG
// test makes its own gradient and feeds it to the encoder row by row. GhostscriptDecode is the
// path shared by the two PostScript filters. A test stops at once when its tool is not installed.
void WriteFile(const std::filesystem::path& oPath, const void* pv, std::size_t cb)
{
    // Truncating matters because the tests reuse one file name for every sample: a shorter output
    // must not keep the tail of a longer one.
    std::ofstream oOut(oPath, std::ios::binary | std::ios::trunc);
    oOut.write(static_cast<const char*>(pv), static_cast<std::streamsize>(cb));
}

// A file that cannot be opened comes back as an empty vector, so a missing decoder output shows up
// as a failed comparison with the input.
Bytes ReadFile(const std::filesystem::path& oPath)
{
    std::ifstream oIn(oPath, std::ios::binary);
    std::ostringstream oText;
    oText << oIn.rdbuf();
    const std::string s = oText.str();
    return Bytes(s.begin(), s.end());
}

// Inputs of different character: random, runs, a ramp, text.
std::vector<Bytes> SampleInputs()
{
    std::vector<Bytes> v;
    // The fixed seed gives the same noise and the same runs each time, so a failure can be
    // repeated.
    std::mt19937 oRandom(7);
    Bytes oNoise(5000);
    for (BYTE& by : oNoise)
        by = static_cast<BYTE>(oRandom());
    v.push_back(oNoise);
    // 300 runs of 1 to 200 bytes with values 0 to 3; neighbouring runs may share a value and then
    // form one longer run.
    Bytes oRuns;
    for (int i = 0; i < 300; ++i)
        oRuns.insert(oRuns.end(), static_cast<std::size_t>(oRandom() % 200 + 1),
                     static_cast<BYTE>(oRandom() % 4));
    v.push_back(oRuns);
    // Each value stands seven times in a row and the pattern repeats after 7 * 251 = 1757 bytes;
    // the length of 70000 goes past what 16 bits can count.
    Bytes oRamp(70000);
    for (std::size_t i = 0; i < oRamp.size(); ++i)
        oRamp[i] = static_cast<BYTE>((i / 7) % 251);
    v.push_back(oRamp);
    const std::string sText = "watermark watermark text, watermark of the page; ";
    Bytes oText;
    for (int i = 0; i < 400; ++i)
        oText.insert(oText.end(), sText.begin(), sText.end());
    v.push_back(oText);
    // Two bytes do not fill a four-byte ASCII85 group, so this sample reaches the encoding of a
    // partial last group.
    v.push_back(Bytes{1, 2});
    return v;
}

// Runs a PostScript decode of `encoded` through `filter` with ghostscript.
Bytes GhostscriptDecode(const std::filesystem::path& oFolder, const Bytes& encoded,
                        const std::string& sFilter)
{
    const std::filesystem::path oIn = oFolder / "in.bin";
    const std::filesystem::path oOut = oFolder / "out.bin";
    const std::filesystem::path oProgram = oFolder / "decode.ps";
    WriteFile(oIn, encoded.data(), encoded.size());
    // Without this, a ghostscript run that fails early would leave the output of the previous
    // sample to be read as its own.
    std::filesystem::remove(oOut);
    // readstring leaves the piece it read and a flag that turns false at the end of the data. The
    // piece is written before the flag is tested, so the last one, shorter than 4096 bytes, is not
    // lost.
    const std::string sProgram = "/in (" + oIn.string() + ") (r) file /" + sFilter +
                                 " filter def\n/out (" + oOut.string() +
                                 ") (w) file def\n/buf 4096 string def\n"
                                 "{ in buf readstring exch out exch writestring not {exit} if } "
                                 "loop\nout closefile\n";
    WriteFile(oProgram, sProgram.data(), sProgram.size());
    // -dNOSAFER lifts the file access limits that could keep the program from opening in.bin and
    // out.bin by name.
    const auto oResult =
        RunTool("gs -q -dNODISPLAY -dNOSAFER -dBATCH -dNOPAUSE " + Quoted(oProgram),
                toolrunner::ErrorOutputEnum::Capture);
    // A failure is recorded with ghostscript's own message, and the function still returns
    // whatever was written.
    EXPECT_EQ(oResult.iExitCode, 0) << oResult.sOutput;
    return ReadFile(oOut);
}

}  // namespace

TEST(EncoderToolTest, Ascii85IsReadByPythonsAdobeDecoder)
{
    ASSERT_TRUE(IsToolInstalled("python3"));
    const std::filesystem::path oFolder = testfolder::FreshFolder("a85");
    for (const Bytes& oIn : SampleInputs())
    {
        // The size tells in a failure message which sample was being encoded.
        SCOPED_TRACE(oIn.size());
        for (const bool bBlock : {false, true})
        {
            ByteBuffer text;
            if (bBlock)
                CWmUtil::ASCII85EncodeBlock(text, oIn.data(), static_cast<int>(oIn.size()));
            else
                CWmUtil::ASCII85Encode(text, oIn.data(), static_cast<int>(oIn.size()), true);
            WriteFile(oFolder / "a85.txt", text.data(), text.size());
            // With adobe=True the decoder insists on the closing ~> at the very end, so rstrip
            // first takes off white space behind it.
            const auto oResult = RunTool(
                "python3 -c \"import base64,sys; sys.stdout.buffer.write(base64.a85decode("
                "open(sys.argv[1],'rb').read().rstrip(), adobe=True))\" " +
                Quoted(oFolder / "a85.txt"));
            ASSERT_EQ(oResult.iExitCode, 0);
            EXPECT_EQ(Bytes(oResult.sOutput.begin(), oResult.sOutput.end()), oIn);
        }
    }
}

TEST(EncoderToolTest, RunLengthIsReadByGhostscript)
{
    ASSERT_TRUE(IsToolInstalled("gs"));
    const std::filesystem::path oFolder = testfolder::FreshFolder("rle");
    for (const Bytes& oIn : SampleInputs())
    {
        SCOPED_TRACE(oIn.size());
        // Twice the input plus 16 leaves room for data that grows when encoded; the two-byte
        // sample gets 20 bytes. The capacity is passed on as the last argument.
        Bytes encoded(oIn.size() * 2 + 16);
        const int cb =
            CWmUtil::PostscriptRLE(encoded.data(), oIn.data(), static_cast<int>(oIn.size()),
                                   static_cast<int>(encoded.size()));
        ASSERT_GT(cb, 0);
        // Cut to the length the encoder reported before the end mark is added, or the filter would
        // read the unused zero bytes as data.
        encoded.resize(static_cast<std::size_t>(cb));
        encoded.push_back(0x80);  // end of data for the filter
        EXPECT_EQ(GhostscriptDecode(oFolder, encoded, "RunLengthDecode"), oIn);
    }
}

TEST(EncoderToolTest, LzwIsReadByGhostscript)
{
    ASSERT_TRUE(IsToolInstalled("gs"));
    const std::filesystem::path oFolder = testfolder::FreshFolder("lzw");
    for (const Bytes& oIn : SampleInputs())
    {
        SCOPED_TRACE(oIn.size());
        ByteBuffer encoded;
        const int cb = CWmUtil::PostscriptLZW(oIn.data(), static_cast<int>(oIn.size()), encoded);
        ASSERT_GT(cb, 0);
        const Bytes oDecoded =
            GhostscriptDecode(oFolder, Bytes(encoded.begin(), encoded.end()), "LZWDecode");
        // Data that does not compress is cut where the output caught up with
        // the input; the decoded part is a prefix of the input.
        ASSERT_LE(oDecoded.size(), oIn.size());
        // std::equal reads as many bytes from the input as were decoded, so the size check above
        // has to stop the test first.
        EXPECT_TRUE(std::equal(oDecoded.begin(), oDecoded.end(), oIn.begin()));
        // 5000 is the size of the noise sample, the one allowed to come back cut; the others must
        // be decoded whole.
        if (oIn.size() != 5000)
        {
            EXPECT_EQ(oDecoded.size(), oIn.size());
        }
    }
}

TEST(EncoderToolTest, JpegIsReadByDjpeg)
{
    ASSERT_TRUE(IsToolInstalled("djpeg"));
    const std::filesystem::path oFolder = testfolder::FreshFolder("jpeg");
    for (const DWORD dwColour : {1u, 0u})
    {
        SCOPED_TRACE(dwColour);
        const int iWidth = 160;
        const int iHeight = 120;
        const int nComponents = dwColour != 0 ? 3 : 1;
        CWmUtil oUtil(dwColour, 0);
        BYTE* pbJpeg = nullptr;
        int cbJpeg = 0;
        int iResult = 0;
        std::vector<BYTE> vRow(static_cast<std::size_t>(iWidth * nComponents));
        // Rows are numbered from 1. The encoder answers 0 for rows 1 to 119 and gives the size of
        // the finished image with row 120.
        for (int y = 1; y <= iHeight; ++y)
        {
            for (int x = 0; x < iWidth * nComponents; ++x)
                vRow[static_cast<std::size_t>(x)] = static_cast<BYTE>((x + 2 * y) & 0xFF);
            iResult = oUtil.JPEGEncoder(pbJpeg, vRow.data(), cbJpeg, iWidth, iHeight, y);
            if (y < iHeight)
            {
                ASSERT_EQ(iResult, 0);
            }
        }
        ASSERT_GT(iResult, 0);
        EXPECT_EQ(cbJpeg, iResult);
        EXPECT_EQ(pbJpeg[0], 0xFF);
        EXPECT_EQ(pbJpeg[1], 0xD8);  // start of image
        WriteFile(oFolder / "image.jpg", pbJpeg, static_cast<std::size_t>(cbJpeg));
        // The encoder's buffer belongs to the caller, who frees it with delete[] once the bytes
        // are in the file.
        delete[] pbJpeg;
        const auto oResult = RunTool("djpeg -pnm " + Quoted(oFolder / "image.jpg"));
        ASSERT_EQ(oResult.iExitCode, 0);
        const std::string sHeader = std::string(dwColour != 0 ? "P6" : "P5") + "\n160 120\n255\n";
        ASSERT_EQ(oResult.sOutput.substr(0, sHeader.size()), sHeader);
        const std::string sPixels = oResult.sOutput.substr(sHeader.size());
        // 160 * 120 pixels make 57600 bytes in colour and 19200 in grey.
        ASSERT_EQ(sPixels.size(), static_cast<std::size_t>(iWidth * iHeight * nComponents));
        // The decoded gradient stays near the original.
        const int iAt = (60 * iWidth + 50) * nComponents;
        // Index row 60 was sent as y = 61, so the grey sample was 50 + 122 = 172 against the
        // expected 170. In colour it was (150 + 122) & 0xFF = 16 against 14. The tolerance of 12
        // covers this offset of 2 as well as the JPEG loss.
        EXPECT_NEAR(static_cast<unsigned char>(sPixels[static_cast<std::size_t>(iAt)]),
                    (50 * nComponents + 120) & 0xFF, 12);
        // The temporary file is emptied for the next image and removed at the end.
        EXPECT_EQ(oUtil.GetJpeg().TempFileStatus(), 1);
    }
}
