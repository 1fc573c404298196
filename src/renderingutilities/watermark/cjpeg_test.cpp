// Tests of the JPEG bridge's temporary file and of the file-backed
// destination's block writes.
#include "renderingutilities/watermark/cjpeg.h"

#include "platform/files/fileoperations.h"
#include "renderingutilities/watermark/cwmutil.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace
{

bool Exists(const WCHAR* pszName)
{
    DWORD dwAttributes = 0;
    return platform::GetFileAttributes(pszName, dwAttributes) == ERROR_SUCCESS;
}

}  // namespace

TEST(CJPEGTest, TheTemporaryFileIsOpenedOnceEmptiedAndDeleted)
{
    CJPEG oJpeg;
    EXPECT_EQ(oJpeg.TempFileStatus(), -1);
    ASSERT_TRUE(oJpeg.TempFileOpen());
    EXPECT_EQ(oJpeg.TempFileStatus(), 1);
    const std::u16string sName = oJpeg.GetState().szName;
    ASSERT_FALSE(sName.empty());
    const BYTE abData[5] = {1, 2, 3, 4, 5};
    ASSERT_TRUE(oJpeg.WriteAt(0, abData, 5));
    ASSERT_TRUE(oJpeg.StartOfFile());
    BYTE abRead[8] = {};
    EXPECT_EQ(oJpeg.ReadFile(abRead, 8), 5);

    ASSERT_TRUE(oJpeg.TempFileOpen());  // the second open keeps the file and empties it
    EXPECT_EQ(std::u16string(oJpeg.GetState().szName), sName);
    ASSERT_TRUE(oJpeg.StartOfFile());
    EXPECT_EQ(oJpeg.ReadFile(abRead, 8), 0);

    oJpeg.TempFileCloseAndDelete();
    EXPECT_EQ(oJpeg.TempFileStatus(), -1);
    EXPECT_FALSE(Exists(sName.c_str()));
    EXPECT_EQ(oJpeg.ReadFile(abRead, 8), -1);
}

TEST(CJPEGTest, CompressedImagesLargerThanABlockAreWrittenWhole)
{
    // Noise compresses badly: well over one 4096-byte block.
    const int iWidth = 96, iHeight = 64;
    std::mt19937 oRandom(11);
    std::vector<BYTE> vRow(static_cast<std::size_t>(iWidth) * 3);
    CWmUtil oUtil(1, 0, 90, 0);
    BYTE* pbOut = nullptr;
    int cbOut = 0;
    int iResult = 0;
    for (int y = 1; y <= iHeight; ++y)
    {
        for (BYTE& by : vRow)
            by = static_cast<BYTE>(oRandom());
        iResult = oUtil.JPEGEncoder(pbOut, vRow.data(), cbOut, iWidth, iHeight, y);
    }
    ASSERT_GT(iResult, 4096);
    EXPECT_EQ(cbOut, iResult);
    EXPECT_EQ(pbOut[0], 0xFF);
    EXPECT_EQ(pbOut[1], 0xD8);
    EXPECT_EQ(pbOut[cbOut - 2], 0xFF);
    EXPECT_EQ(pbOut[cbOut - 1], 0xD9);  // the tail block came after the full ones
    delete[] pbOut;
}

TEST(CJPEGTest, AnImageThatDoesNotShrinkIsRefused)
{
    // One pixel: the headers alone are larger than the three bytes.
    CWmUtil oUtil(1, 0);
    BYTE* pbOut = nullptr;
    int cbOut = 7;
    const BYTE abPixel[3] = {1, 2, 3};
    EXPECT_EQ(oUtil.JPEGEncoder(pbOut, abPixel, cbOut, 1, 1, 1), -1);
    EXPECT_EQ(cbOut, 0);
    EXPECT_EQ(pbOut, nullptr);
    EXPECT_EQ(oUtil.JPEGEncoder(pbOut, abPixel, cbOut, 1, 1, 2), -1);  // a line past the height
}
