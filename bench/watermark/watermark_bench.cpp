// Benchmarks of the watermark image encoders against their peers on the
// same picture rows (a smooth gradient with flat areas, as logos are).
#include "renderingutilities/watermark/cwmutil.h"

#include <benchmark/benchmark.h>
#include <zlib.h>

// clang-format off
#include <cstdio>
#include <jpeglib.h>
// clang-format on

#include <vector>

namespace
{

// 600 x 400 pixels of 3 bytes make 720,000 bytes in rows of 1,800. The colour arithmetic in
// Picture fits a BYTE at this size: its largest values are 599 / 3, 399 / 2 and 998 / 5, all 199.
// A width above 768 would wrap the first of them.
constexpr int s_iWidth = 600;
constexpr int s_iHeight = 400;

const std::vector<BYTE>& Picture()
{
    static const std::vector<BYTE> s_v = []
    {
        std::vector<BYTE> v(static_cast<std::size_t>(s_iWidth) * s_iHeight * 3);
        for (int y = 0; y < s_iHeight; ++y)
            for (int x = 0; x < s_iWidth; ++x)
            {
                BYTE* p = &v[(static_cast<std::size_t>(y) * s_iWidth + x) * 3];
                // Squares of 50 pixels, white along every third diagonal: x = 120, y = 60 gives 2
                // + 1 = 3 and is flat; x = 70, y = 10 gives 1 and gets the gradient 23, 5, 16. A
                // row crosses 12 squares, 4 of them white, so each row has both kinds of data.
                const bool bFlat = (x / 50 + y / 50) % 3 == 0;
                p[0] = bFlat ? 255 : static_cast<BYTE>(x / 3);
                p[1] = bFlat ? 255 : static_cast<BYTE>(y / 2);
                p[2] = bFlat ? 255 : static_cast<BYTE>((x + y) / 5);
            }
        return v;
    }();
    return s_v;
}

void BM_PostscriptRleRows(benchmark::State& oState)
{
    const std::vector<BYTE>& v = Picture();
    const int cbRow = s_iWidth * 3;
    std::vector<BYTE> vOut(static_cast<std::size_t>(cbRow) * 2);
    std::size_t cbTotal = 0;
    for (auto _ : oState)
    {
        // Starts again for each picture, so the ratio after the loop is that of one picture, not
        // of the whole run. The rows overwrite one another at the start of vOut; just their
        // lengths are kept.
        cbTotal = 0;
        for (int y = 0; y < s_iHeight; ++y)
            cbTotal += static_cast<std::size_t>(
                CWmUtil::PostscriptRLE(vOut.data(), v.data() + static_cast<std::size_t>(y) * cbRow,
                                       cbRow, static_cast<int>(vOut.size())));
        benchmark::DoNotOptimize(cbTotal);
    }
    oState.SetBytesProcessed(static_cast<std::int64_t>(oState.iterations()) *
                             static_cast<std::int64_t>(v.size()));
    oState.counters["ratio"] = static_cast<double>(cbTotal) / static_cast<double>(v.size());
}

void BM_ZlibDeflateLevel1Rows(benchmark::State& oState)
{
    const std::vector<BYTE>& v = Picture();
    std::vector<Bytef> vOut(compressBound(static_cast<uLong>(v.size())));
    uLongf cbOut = 0;
    for (auto _ : oState)
    {
        // compress2 reads the capacity from cbOut and writes the compressed length back. Without
        // this reset the second iteration would offer the first one's length as the room.
        cbOut = static_cast<uLongf>(vOut.size());
        compress2(vOut.data(), &cbOut, v.data(), static_cast<uLong>(v.size()), 1);
        benchmark::DoNotOptimize(cbOut);
    }
    oState.SetBytesProcessed(static_cast<std::int64_t>(oState.iterations()) *
                             static_cast<std::int64_t>(v.size()));
    oState.counters["ratio"] = static_cast<double>(cbOut) / static_cast<double>(v.size());
}

void BM_DeltaRowRows(benchmark::State& oState)
{
    const std::vector<BYTE>& v = Picture();
    const int cbRow = s_iWidth * 3;
    std::vector<BYTE> vOut(static_cast<std::size_t>(cbRow) * 2);
    for (auto _ : oState)
    {
        std::size_t cbTotal = 0;
        // Row 0 has no row before it, so coding starts at row 1 and covers 399 rows. A negative
        // result counts as 0; cast to size_t it would become a huge length.
        for (int y = 1; y < s_iHeight; ++y)
            cbTotal += static_cast<std::size_t>(std::max(
                0, CWmUtil::DeltaRowEncoder(vOut.data(),
                                            v.data() + static_cast<std::size_t>(y) * cbRow,
                                            v.data() + static_cast<std::size_t>(y - 1) * cbRow,
                                            cbRow, static_cast<int>(vOut.size()))));
        benchmark::DoNotOptimize(cbTotal);
    }
    oState.SetBytesProcessed(static_cast<std::int64_t>(oState.iterations()) *
                             static_cast<std::int64_t>(v.size()));
}

void BM_PostscriptLzw(benchmark::State& oState)
{
    const std::vector<BYTE>& v = Picture();
    ByteBuffer out;
    for (auto _ : oState)
    {
        CWmUtil::PostscriptLZW(v.data(), static_cast<int>(v.size()), out);
        benchmark::DoNotOptimize(out.data());
    }
    oState.SetBytesProcessed(static_cast<std::int64_t>(oState.iterations()) *
                             static_cast<std::int64_t>(v.size()));
    oState.counters["ratio"] = static_cast<double>(out.size()) / static_cast<double>(v.size());
}

void BM_Ascii85(benchmark::State& oState)
{
    const std::vector<BYTE>& v = Picture();
    ByteBuffer out;
    for (auto _ : oState)
    {
        // Emptied before each pass, so that the text of one pass does not stay in front of the
        // next.
        out.clear();
        CWmUtil::ASCII85Encode(out, v.data(), static_cast<int>(v.size()), true);
        benchmark::DoNotOptimize(out.data());
    }
    oState.SetBytesProcessed(static_cast<std::int64_t>(oState.iterations()) *
                             static_cast<std::int64_t>(v.size()));
}

void BM_JpegBridge(benchmark::State& oState)
{
    const std::vector<BYTE>& v = Picture();
    CWmUtil oUtil(1, 0, 75, 0);
    BYTE* pbJpeg = nullptr;
    int cbJpeg = 0;
    for (auto _ : oState)
    {
        // The encoder takes one row per call, numbered from 1 to 400. oUtil, pbJpeg and cbJpeg
        // stay the same for all rows of a picture, and the ratio reads cbJpeg after the loop.
        for (int y = 0; y < s_iHeight; ++y)
            oUtil.JPEGEncoder(pbJpeg, v.data() + static_cast<std::size_t>(y) * s_iWidth * 3, cbJpeg,
                              s_iWidth, s_iHeight, y + 1);
        benchmark::DoNotOptimize(pbJpeg);
    }
    delete[] pbJpeg;
    oState.SetBytesProcessed(static_cast<std::int64_t>(oState.iterations()) *
                             static_cast<std::int64_t>(v.size()));
    oState.counters["ratio"] = static_cast<double>(cbJpeg) / static_cast<double>(v.size());
}

void BM_LibjpegToMemory(benchmark::State& oState)
{
    const std::vector<BYTE>& v = Picture();
    unsigned long cbOut = 0;
    for (auto _ : oState)
    {
        jpeg_compress_struct oInfo{};
        jpeg_error_mgr oError{};
        // The error manager must be in place before jpeg_create_compress, which already reports
        // its errors through it.
        oInfo.err = jpeg_std_error(&oError);
        jpeg_create_compress(&oInfo);
        unsigned char* pbOut = nullptr;
        cbOut = 0;
        // With a null pointer and length 0 the library allocates the buffer itself and enlarges it
        // as needed. Both are therefore reset in each iteration, and the buffer is the caller's to
        // free.
        jpeg_mem_dest(&oInfo, &pbOut, &cbOut);
        oInfo.image_width = s_iWidth;
        oInfo.image_height = s_iHeight;
        oInfo.input_components = 3;
        oInfo.in_color_space = JCS_RGB;
        // Needs in_color_space set first and overwrites other settings, so the DCT method and the
        // quality come after it.
        jpeg_set_defaults(&oInfo);
        oInfo.dct_method = JDCT_FLOAT;
        jpeg_set_quality(&oInfo, 75, FALSE);
        jpeg_start_compress(&oInfo, TRUE);
        for (int y = 0; y < s_iHeight; ++y)
        {
            JSAMPROW pRow =
                const_cast<JSAMPROW>(v.data() + static_cast<std::size_t>(y) * s_iWidth * 3);
            jpeg_write_scanlines(&oInfo, &pRow, 1);
        }
        jpeg_finish_compress(&oInfo);
        jpeg_destroy_compress(&oInfo);
        // jpeg_destroy_compress does not release the output buffer, which the library took from
        // malloc. pbOut and cbOut are final once jpeg_finish_compress has returned.
        std::free(pbOut);
    }
    oState.SetBytesProcessed(static_cast<std::int64_t>(oState.iterations()) *
                             static_cast<std::int64_t>(v.size()));
    oState.counters["ratio"] = static_cast<double>(cbOut) / static_cast<double>(v.size());
}

}  // namespace

BENCHMARK(BM_PostscriptRleRows);
BENCHMARK(BM_ZlibDeflateLevel1Rows);
BENCHMARK(BM_DeltaRowRows);
BENCHMARK(BM_PostscriptLzw);
BENCHMARK(BM_Ascii85);
BENCHMARK(BM_JpegBridge);
BENCHMARK(BM_LibjpegToMemory);
