// Tests of the byte-position strategy: its bound, the positions of both
// layouts (checked against the published table of the core drivers' private
// DEVMODE positions, written out below as that table gives them) and the
// refusals.
#include "complugins/msdevmode/msdevmodeusingreverseengineering.h"

#include "utilities/debuggingandexceptions/velkorexception.h"
#include "utilities/debuggingandexceptions/velkorexceptionclasses.h"
#include "utilities/utilitiesdll/privatedevmodeblock.h"

#include <gtest/gtest.h>

#include <cstring>
#include <utility>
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

/// One row of the core drivers' table of private DEVMODE positions: a key
/// held in a whole word, or in one bit of a word (inverted: set means 0).
struct Position
{
    const char* pszName;
    DWORD dwKey;
    DWORD dwWord;
    WORD wMask;  ///< 0 for a whole word
    bool fInverted;
};

// The PScript5 layout: the size word at 114, then these positions.
constexpr Position kPostScriptPositions[] = {
    {"N-up", kNup, 136, 0, false},
    {"page order", kPageOrder, 132, 0, false},
    {"output format", kPsOutputFormat, 124, 0, false},
    {"TrueType download", kPsTrueTypeDownload, 128, 0, false},
    {"language level", kPsLanguageLevel, 140, 0, false},
    {"advanced printing", kAdvancedPrinting, 5, 0x20, false},
    {"error handler", kPsErrorHandler, 4, 0x2, false},
    {"mirrored image", kPsMirroredImage, 4, 0x4, false},
    {"negative image", kPsNegativeImage, 4, 0x10, false},
};

// The Unidrv layout: the size word at 8, then these positions; the options
// of keys 31 to 35 at word 48 plus their index of the driver's table.
constexpr Position kUnidrvPositions[] = {
    {"N-up", kNup, 24, 0, false},
    {"page order", kPageOrder, 20, 0, false},
    {"advanced printing", kAdvancedPrinting, 16, 0x10, true},
    {"text as graphics", kUniPrintOptimization, 16, 0x2, true},
};

struct OptionIndexes
{
    const char* pszDriver;
    MsDriverBits oBits;
    std::vector<std::pair<DWORD, DWORD>> vKeyAndIndex;
};

const OptionIndexes kOptionIndexes[] = {
    {"PCL 5 colour",
     kPcl5Colour,
     {{kUniGraphicsMode, 4},
      {kUniTrueTypeDownload, 6},
      {kUniEdgeToEdge, 8},
      {kUniColorPrintingMode, 10}}},
    {"PCL 5 monochrome",
     {0x80, 0x1000, 1},
     {{kUniGraphicsMode, 4}, {kUniTrueTypeDownload, 6}, {kUniEdgeToEdge, 8}, {kUniHalftone, 10}}},
    {"PCL XL colour",
     {0x40, 0x800, 1},
     {{kUniTrueTypeDownload, 4}, {kUniEdgeToEdge, 6}, {kUniColorPrintingMode, 8}}},
    {"PCL XL monochrome",
     kPclXlMono,
     {{kUniTrueTypeDownload, 4}, {kUniEdgeToEdge, 6}, {kUniHalftone, 8}}},
};

/// Writes and reads `oRow` on a fresh DEVMODE of the layout: a whole word
/// takes the value and reads it back; a bit is set and cleared with the rest
/// of its word (and of the bytes around it) left as they were.
void CheckPosition(const Position& oRow, const MsDriverBits& oBits, WORD cbPrivate, DWORD dwSizeAt)
{
    SCOPED_TRACE(oRow.pszName);
    std::vector<BYTE> vb = Devmode(cbPrivate, dwSizeAt, cbPrivate);
    // Every byte but the size word carries a pattern that must survive.
    for (DWORD i = 0; i < cbPrivate; ++i)
        if (i != dwSizeAt && i != dwSizeAt + 1)
            vb[220 + i] = static_cast<BYTE>(0xA5 ^ i);
    MsDevmodeUsingReverseEngineering o(nullptr, As(vb), static_cast<DWORD>(vb.size()), oBits);
    ASSERT_EQ(o.GetBound(), cbPrivate);
    std::vector<BYTE> vbExpected = vb;
    if (oRow.wMask == 0)
    {
        o.SetMsFeatureValue(oRow.dwKey, 0x0203, false);
        PrivateDevmodeBlock::WriteU16(vbExpected.data() + 220 + oRow.dwWord, 0x0203);
        EXPECT_EQ(vb, vbExpected);
        PrivateDevmodeBlock::WriteU16(vb.data() + 220 + oRow.dwWord, 0x0102);
        EXPECT_EQ(o.GetMsFeatureValue(oRow.dwKey, false), 0x0102u);
        return;
    }
    for (const DWORD dwValue : {1u, 0u, 1u})
    {
        SCOPED_TRACE(dwValue);
        o.SetMsFeatureValue(oRow.dwKey, dwValue, false);
        const WORD wWord = PrivateDevmodeBlock::ReadU16(vbExpected.data() + 220 + oRow.dwWord);
        const bool fSet = (dwValue != 0) != oRow.fInverted;
        PrivateDevmodeBlock::WriteU16(vbExpected.data() + 220 + oRow.dwWord,
                                      fSet ? wWord | oRow.wMask : wWord & ~oRow.wMask);
        EXPECT_EQ(vb, vbExpected);
        EXPECT_EQ(o.GetMsFeatureValue(oRow.dwKey, false), dwValue);
    }
}

TEST(MsDevmodeUsingReverseEngineeringTest, EveryKeyOfTheTableIsAtItsPositionInEachLayout)
{
    for (const Position& oRow : kPostScriptPositions)
        CheckPosition(oRow, kPostScriptMono, 160, 114);
    for (const Position& oRow : kUnidrvPositions)
        CheckPosition(oRow, kPcl5Colour, 64, 8);
    for (const OptionIndexes& oDriver : kOptionIndexes)
    {
        SCOPED_TRACE(oDriver.pszDriver);
        for (const auto& [dwKey, dwIndex] : oDriver.vKeyAndIndex)
        {
            if (dwKey == kUniColorPrintingMode)
                continue;  // takes dmColor along: its own test below
            CheckPosition({"option", dwKey, 48 + dwIndex, 0, false}, oDriver.oBits, 64, 8);
        }
    }
}

TEST(MsDevmodeUsingReverseEngineeringTest, TheQualityMacroMarksItsAllValueInTheNextWord)
{
    std::vector<BYTE> vb = Devmode(64, 8, 64);
    MsDevmodeUsingReverseEngineering o(nullptr, As(vb), static_cast<DWORD>(vb.size()), kPcl5Colour);
    o.SetMsFeatureValue(kQualityMacro, 0x0102, false);
    EXPECT_EQ(WordAt(vb, 28), 0x0102);
    EXPECT_EQ(WordAt(vb, 30), 0);
    o.SetMsFeatureValue(kQualityMacro, 0xFFFF, false);
    EXPECT_EQ(WordAt(vb, 28), 0xFFFF);
    EXPECT_EQ(WordAt(vb, 30), 0xFFFF);
    EXPECT_EQ(o.GetMsFeatureValue(kQualityMacro, false), 0xFFFFFFFFu) << "a signed word";
    o.SetMsFeatureValue(kQualityMacro, 3, false);
    EXPECT_EQ(WordAt(vb, 30), 0);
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
