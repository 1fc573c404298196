// Tests of the byte-position strategy: its bound, the positions of both
// layouts and the refusals.
#include "complugins/msdevmode/msdevmodeusingreverseengineering.h"

#include "utilities/debuggingandexceptions/velkorexception.h"
#include "utilities/debuggingandexceptions/velkorexceptionclasses.h"
#include "utilities/utilitiesdll/privatedevmodeblock.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace
{

using namespace MsFeatureKey;

constexpr MsDriverBits kPostScriptMono{0x200, 0x1000, 2};
constexpr MsDriverBits kPcl5Colour{0x80, 0x800, 1};
constexpr MsDriverBits kPclXlMono{0x40, 0x1000, 1};

/// A DEVMODE with a core-driver private area of `cbPrivate` bytes whose size
/// word (at `dwSizeAt`) says `wBound`.
std::vector<BYTE> Devmode(WORD cbPrivate, DWORD dwSizeAt, WORD wBound)
{
    std::vector<BYTE> vb(220 + cbPrivate, 0);
    auto* po = reinterpret_cast<DEVMODEW*>(vb.data());
    po->dmSize = 220;
    po->dmDriverExtra = cbPrivate;
    if (dwSizeAt + 2 <= cbPrivate)
        PrivateDevmodeBlock::WriteU16(vb.data() + 220 + dwSizeAt, wBound);
    return vb;
}

DEVMODEW* As(std::vector<BYTE>& vb)
{
    return reinterpret_cast<DEVMODEW*>(vb.data());
}

WORD WordAt(const std::vector<BYTE>& vb, DWORD dwOffset)
{
    return PrivateDevmodeBlock::ReadU16(vb.data() + 220 + dwOffset);
}

TEST(MsDevmodeUsingReverseEngineeringTest, PostScriptBookletSharesTheNupWord)
{
    std::vector<BYTE> vb = Devmode(160, 114, 160);
    MsDevmodeUsingReverseEngineering o(nullptr, As(vb), static_cast<DWORD>(vb.size()),
                                       kPostScriptMono);
    PrivateDevmodeBlock::WriteU16(vb.data() + 220 + 136, 6);
    EXPECT_EQ(o.GetMsFeatureValue(kNup, false), 0u);
    EXPECT_EQ(o.GetMsFeatureValue(kBooklet, false), 1u);
    EXPECT_EQ(o.GetMsFeatureValue(kBooklet, true), 5111u);
    o.SetMsFeatureValue(kNup, 0, false);
    EXPECT_EQ(WordAt(vb, 136), 6);
    o.SetMsFeatureValue(kBooklet, 0, false);
    EXPECT_EQ(WordAt(vb, 136), 0);
    o.SetMsFeatureValue(kNup, 7243, true);
    EXPECT_EQ(WordAt(vb, 136), 3);
    o.SetMsFeatureValue(kBooklet, 0, false);  // not a booklet: no change
    EXPECT_EQ(WordAt(vb, 136), 3);
    o.SetMsFeatureValue(kBooklet, 5111, true);
    EXPECT_EQ(WordAt(vb, 136), 6);
}

TEST(MsDevmodeUsingReverseEngineeringTest, PostScriptBitsAndRotatedLandscape)
{
    std::vector<BYTE> vb = Devmode(160, 114, 160);
    MsDevmodeUsingReverseEngineering o(nullptr, As(vb), static_cast<DWORD>(vb.size()),
                                       kPostScriptMono);
    o.SetMsFeatureValue(kOrientation, 5012, true);
    EXPECT_EQ(As(vb)->dmOrientation, 2);
    EXPECT_EQ(WordAt(vb, 5) & 0x2, 0x2);
    EXPECT_EQ(o.GetMsFeatureValue(kOrientation, false), 3u);
    o.SetMsFeatureValue(kOrientation, 2, false);
    EXPECT_EQ(WordAt(vb, 5) & 0x2, 0);
    EXPECT_EQ(o.GetMsFeatureValue(kOrientation, true), 5011u);
    // Word 4 and word 5 overlap in byte 5: each write keeps the other's bits.
    o.SetMsFeatureValue(kAdvancedPrinting, 1, false);
    o.SetMsFeatureValue(kPsNegativeImage, 1, false);
    o.SetMsFeatureValue(kPsErrorHandler, 1, false);
    EXPECT_EQ(WordAt(vb, 4) & 0x12, 0x12);
    EXPECT_EQ(o.GetMsFeatureValue(kAdvancedPrinting, false), 1u);
    o.SetMsFeatureValue(kPsNegativeImage, 0, false);
    EXPECT_EQ(o.GetMsFeatureValue(kPsErrorHandler, false), 1u);
    EXPECT_EQ(o.GetMsFeatureValue(kPsNegativeImage, false), 0u);
    EXPECT_EQ(o.GetMsFeatureValue(kAdvancedPrinting, false), 1u);
    EXPECT_THROW(o.GetMsFeatureValue(kUniPrintOptimization, false),
                 ExceptionMicrosoftFeatureNotFound);
}

TEST(MsDevmodeUsingReverseEngineeringTest, UnidrvOptionIndexesAndRefusals)
{
    std::vector<BYTE> vb = Devmode(64, 8, 64);
    MsDevmodeUsingReverseEngineering o(nullptr, As(vb), static_cast<DWORD>(vb.size()), kPcl5Colour);
    o.SetMsFeatureValue(kUniGraphicsMode, 5230, true);
    EXPECT_EQ(WordAt(vb, 52), 1);
    o.SetMsFeatureValue(kUniEdgeToEdge, 1, false);
    EXPECT_EQ(WordAt(vb, 56), 1);
    // The colour printing mode takes dmColor along.
    o.SetMsFeatureValue(kUniColorPrintingMode, 5970, true);
    EXPECT_EQ(WordAt(vb, 58), 1);
    EXPECT_EQ(As(vb)->dmColor, 2);
    o.SetMsFeatureValue(kUniColorPrintingMode, 5972, true);
    EXPECT_EQ(WordAt(vb, 58), 0);
    EXPECT_EQ(As(vb)->dmColor, 1);
    // Text as graphics and advanced printing are inverted bits of word 16.
    o.SetMsFeatureValue(kUniPrintOptimization, 0, false);
    EXPECT_EQ(WordAt(vb, 16), 0x2);
    o.SetMsFeatureValue(kAdvancedPrinting, 0, false);
    EXPECT_EQ(WordAt(vb, 16), 0x12);
    EXPECT_EQ(o.GetMsFeatureValue(kAdvancedPrinting, true), 5150u);
    // Halftone has no index on a colour PCL 5 driver and no public field: it
    // reads as its first row and a write changes nothing.
    EXPECT_EQ(o.GetMsFeatureValue(kUniHalftone, true), 5240u);
    const std::vector<BYTE> vbBefore = vb;
    o.SetMsFeatureValue(kUniHalftone, 5242, true);
    EXPECT_EQ(vb, vbBefore);
    EXPECT_THROW(o.GetMsFeatureValue(kPsNegativeImage, false), ExceptionMicrosoftFeatureNotFound);
    EXPECT_THROW(o.GetMsFeatureValue(kPsLanguageLevel, false),
                 ExceptionMicrosoftPrivateDevmodeOffsetOutOfBounds);
    EXPECT_EQ(o.GetMsFeatureValue(kQualityMacro, false), 0u);
    o.SetMsFeatureValue(kQualityMacro, 0xFFFF, false);
    EXPECT_EQ(WordAt(vb, 30), 0xFFFF);
    EXPECT_EQ(o.GetMsFeatureValue(kQualityMacro, false), 0xFFFFFFFFu);

    std::vector<BYTE> vbXl = Devmode(64, 8, 64);
    MsDevmodeUsingReverseEngineering oXl(nullptr, As(vbXl), static_cast<DWORD>(vbXl.size()),
                                         kPclXlMono);
    oXl.SetMsFeatureValue(kUniHalftone, 2, false);
    EXPECT_EQ(WordAt(vbXl, 56), 2);
    oXl.SetMsFeatureValue(kUniTrueTypeDownload, 5252, true);
    EXPECT_EQ(WordAt(vbXl, 52), 2);
}

// Every access lies below the bound and inside dmDriverExtra; a refused
// access writes nothing.
TEST(MsDevmodeUsingReverseEngineeringTest, OutOfBoundsPositionsThrowAndWriteNothing)
{
    static const struct
    {
        const char* pszName;
        WORD cbPrivate;
        DWORD dwSizeAt;
        WORD wBound;
        DWORD cbCut;  ///< bytes received fewer than the DEVMODE claims
        MsDriverBits oBits;
        DWORD dwKey;
        WORD wExpectedBound;
    } s_aCases[] = {
        {"PostScript area too small for the size word", 100, 114, 0, 0, kPostScriptMono,
         kPsOutputFormat, 0},
        {"bound below the word", 160, 114, 125, 0, kPostScriptMono, kPsOutputFormat, 125},
        {"bound beyond the area", 130, 114, 400, 0, kPostScriptMono, kPsLanguageLevel, 400},
        {"Unidrv bound before the option word", 64, 8, 58, 0, kPcl5Colour, kUniColorPrintingMode,
         58},
        {"claims more than received", 64, 8, 64, 1, kPcl5Colour, kPageOrder, 0},
    };
    for (const auto& oCase : s_aCases)
    {
        SCOPED_TRACE(oCase.pszName);
        std::vector<BYTE> vb = Devmode(oCase.cbPrivate, oCase.dwSizeAt, oCase.wBound);
        const std::vector<BYTE> vbBefore = vb;
        MsDevmodeUsingReverseEngineering o(
            nullptr, As(vb), static_cast<DWORD>(vb.size() - oCase.cbCut), oCase.oBits);
        EXPECT_EQ(o.GetBound(), oCase.wExpectedBound);
        EXPECT_THROW(o.GetMsFeatureValue(oCase.dwKey, false),
                     ExceptionMicrosoftPrivateDevmodeOffsetOutOfBounds);
        EXPECT_THROW(o.SetMsFeatureValue(oCase.dwKey, 1, false),
                     ExceptionMicrosoftPrivateDevmodeOffsetOutOfBounds);
        EXPECT_EQ(vb, vbBefore);
    }
    // A word that ends exactly at the bound is inside.
    std::vector<BYTE> vb = Devmode(160, 114, 142);
    MsDevmodeUsingReverseEngineering o(nullptr, As(vb), static_cast<DWORD>(vb.size()),
                                       kPostScriptMono);
    o.SetMsFeatureValue(kPsLanguageLevel, 2, false);
    EXPECT_EQ(WordAt(vb, 140), 2);
}

TEST(MsDevmodeUsingReverseEngineeringTest, PositionsAreReadFromAnyByteAddress)
{
    // Word 5 starts at an odd byte: the layout is read byte by byte.
    std::vector<BYTE> vb = Devmode(160, 114, 160);
    vb[220 + 5] = 0x20;
    vb[220 + 6] = 0x00;
    MsDevmodeUsingReverseEngineering o(nullptr, As(vb), static_cast<DWORD>(vb.size()),
                                       kPostScriptMono);
    EXPECT_EQ(o.GetMsPrivateDmFeatureValue_Helper(5, 0), 0x20u);
    EXPECT_EQ(o.GetMsPrivateDmFeatureValue_Helper(5, 0x20), 1u);
    EXPECT_TRUE(o.IsMsFeatureAvailable(kPsNegativeImage));
}

}  // namespace
