// The PCL XL streams that the watermark drawing writes, read back token by
// token: every byte must belong to a data value, an attribute after a value,
// embedded data of the stated length, or an operator.
#include "platform/files/file.h"
#include "platform/gdi/filehandles.h"
#include "renderingutilities/watermark/watermark_testsupport.h"
#include "renderingutilities/watermark/watermarkcapture.h"
#include "renderingutilities/watermark/watermarkdrawing.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using watermarktest::FreshStorePath;
using watermarktest::ReadRaw;
using watermarktest::WriteRaw;

namespace
{

struct StreamCounts
{
    int nOperators = 0;
    int nEmbedded = 0;
    std::vector<BYTE> vOperators;
};

// Reads a stream of the binding that ")" announces; false with the offset of
// the first byte that fits no token.
bool ReadStream(const std::string& s, StreamCounts& oCounts, std::size_t& iBad)
{
    static const int s_aiSize[6] = {1, 2, 4, 2, 4, 4};
    std::size_t i = 0;
    bool bValue = false;  // a value waits for its attribute
    const auto Need = [&](std::size_t n) { return i + n <= s.size(); };
    while (i < s.size())
    {
        const auto by = static_cast<BYTE>(s[i]);
        iBad = i;
        ++i;
        if (by >= 0xC0 && by <= 0xC5)
        {
            if (!Need(static_cast<std::size_t>(s_aiSize[by - 0xC0])))
                return false;
            i += static_cast<std::size_t>(s_aiSize[by - 0xC0]);
            bValue = true;
        }
        else if (by >= 0xC8 && by <= 0xCD)
        {
            if (!Need(2))
                return false;
            std::size_t n = 0;
            if (static_cast<BYTE>(s[i]) == 0xC0)
            {
                n = static_cast<BYTE>(s[i + 1]);
                i += 2;
            }
            else if (static_cast<BYTE>(s[i]) == 0xC1 && Need(3))
            {
                n = static_cast<BYTE>(s[i + 1]) | (static_cast<BYTE>(s[i + 2]) << 8);
                i += 3;
            }
            else
            {
                return false;
            }
            const std::size_t cb = n * static_cast<std::size_t>(s_aiSize[by - 0xC8]);
            if (!Need(cb))
                return false;
            i += cb;
            bValue = true;
        }
        else if ((by >= 0xD0 && by <= 0xD5) || (by >= 0xE0 && by <= 0xE5))
        {
            const std::size_t cb =
                static_cast<std::size_t>(s_aiSize[by & 0x0F]) * (by >= 0xE0 ? 4 : 2);
            if (!Need(cb))
                return false;
            i += cb;
            bValue = true;
        }
        else if (by == 0xF8 || by == 0xF9)
        {
            if (!bValue || !Need(by == 0xF8 ? 1 : 2))
                return false;  // an attribute without its value
            i += by == 0xF8 ? 1 : 2;
            bValue = false;
        }
        else if (by == 0xFA || by == 0xFB)
        {
            std::size_t cb = 0;
            if (by == 0xFB && Need(1))
            {
                cb = static_cast<BYTE>(s[i]);
                i += 1;
            }
            else if (by == 0xFA && Need(4))
            {
                for (int k = 0; k < 4; ++k)
                    cb |= static_cast<std::size_t>(
                              static_cast<BYTE>(s[i + static_cast<std::size_t>(k)]))
                          << (8 * k);
                i += 4;
            }
            else
            {
                return false;
            }
            if (!Need(cb))
                return false;
            i += cb;
            ++oCounts.nEmbedded;
        }
        else if (by >= 0x41 && by <= 0xBF && !bValue)
        {
            ++oCounts.nOperators;
            oCounts.vOperators.push_back(by);
        }
        else
        {
            return false;
        }
    }
    return !bValue;
}

class PclXlStreamTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_sPicture = FreshStorePath(u"logo.bmp");
        const int w = 50, h = 40, cbStride = 152;
        std::string sBmp(54 + cbStride * h, '\0');
        const auto Put32 = [&](int i, std::uint32_t v)
        {
            for (int k = 0; k < 4; ++k)
                sBmp[static_cast<std::size_t>(i) + static_cast<std::size_t>(k)] =
                    static_cast<char>(v >> (8 * k));
        };
        sBmp[0] = 'B';
        sBmp[1] = 'M';
        Put32(10, 54);
        Put32(14, 40);
        Put32(18, w);
        Put32(22, h);
        sBmp[26] = 1;
        sBmp[28] = 24;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < 3 * w; ++x)
                sBmp[54 + static_cast<std::size_t>(y) * static_cast<std::size_t>(cbStride) +
                     static_cast<std::size_t>(x)] = static_cast<char>((x * y) % 251);
        WriteRaw(m_sPicture, sBmp);
        WriteRaw(
            m_sStore,
            "[General]\r\nNextID=3\r\nMacroID=7\r\n"
            "[1]\r\nName=T\r\nText=Secret\r\nFontHeight=60\r\nFontEscapement=300\r\nDensity=40\r\n"
            "FontFaceName=DejaVu "
            "Sans\r\nPaperX_in10thMm=2159\r\nPaperY_in10thMm=2794\r\nVersion=4\r\n"
            "[2]\r\nName=B\r\nBmpFile=" +
                m_sPicture.ToUtf8() +
                "\r\nScale=200\r\nDensity=70\r\nPaperX_in10thMm=2159\r\nPaperY_in10thMm="
                "2794\r\nVersion=4\r\n");
    }
    watermarktest::ScopedWatermarkEnvironment m_oEnvironment;
    CVString m_sStore = FreshStorePath();
    CVString m_sPicture;
};

DEVMODEW DevMode(std::int16_t iColor)
{
    DEVMODEW o{};
    o.dmSize = sizeof(DEVMODEW);
    o.dmFields = 0x8 | 0x4;
    o.dmOrientation = 1;
    o.dmPaperWidth = 2159;
    o.dmPaperLength = 2794;
    o.dmPrintQuality = 600;
    o.dmYResolution = 600;
    o.dmColor = iColor;
    return o;
}

}  // namespace

TEST_F(PclXlStreamTest, CapturedMacrosAreWholeStreams)
{
    static const struct
    {
        const char* pszName;
        int iId;
        DWORD dwFlags;
        std::int16_t iColor;
        BYTE byLastOperator;
    } s_aCases[] = {
        {"text, grey", 1, 0x800, 1, 0x86},
        {"text, colour, outlined and filled", 1, 0x800 | 0x10000000 | 0x40000000, 2, 0x86},
        {"text, transparent pattern", 1, 0x800 | 0x20000000 | 0x2, 2, 0x86},
        {"picture, grey run-length", 2, 0x800, 1, 0xB2},
        {"picture, colour JPEG", 2, 0x800 | 0x2, 2, 0xB2},
    };
    for (const auto& oCase : s_aCases)
    {
        SCOPED_TRACE(oCase.pszName);
        DEVMODEW oDevMode = DevMode(oCase.iColor);
        ByteBuffer thresholds, tones;
        static int s_iPrinter;
        (void)s_iPrinter;
        PDLMACRO* p =
            Gen5vGenerateWmPDL(nullptr, &oDevMode, u"Printer", m_sStore, oCase.iId, 100,
                               oCase.dwFlags, 0x40, SIZE{}, thresholds, tones, nullptr, 0);
        ASSERT_NE(p, nullptr);
        const char* pb = reinterpret_cast<const char*>(p);
        StreamCounts oPage;
        std::size_t iBad = 0;
        EXPECT_TRUE(ReadStream(std::string(pb + 32, p->dwPerPageLength), oPage, iBad)) << iBad;
        const std::string sStart(pb + p->dwStartOfJobOffset, p->dwStartOfJobLength);
        StreamCounts oStart;
        EXPECT_TRUE(ReadStream(sStart, oStart, iBad)) << iBad;
        ASSERT_EQ(oStart.vOperators.size(), 3u);  // BeginStream, ReadStream, EndStream
        EXPECT_EQ(oStart.vOperators[0], 0x5B);
        EXPECT_EQ(oStart.vOperators[1], 0x5C);
        EXPECT_EQ(oStart.vOperators[2], 0x5D);
        // The stream itself: the header line, then the drawing.
        const std::size_t iHeader = sStart.find(") HP-PCL XL;");
        ASSERT_NE(iHeader, std::string::npos);
        const std::size_t iBody = sStart.find('\n', iHeader) + 1;
        StreamCounts oBody;
        EXPECT_TRUE(ReadStream(sStart.substr(iBody, sStart.size() - iBody - 1), oBody, iBad))
            << iBad;
        ASSERT_FALSE(oBody.vOperators.empty());
        EXPECT_EQ(oBody.vOperators.back(), oCase.byLastOperator);
        Gen5vGenerateWmPDLCleanup(p);
    }
}
