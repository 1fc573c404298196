// Tests of the feature table's selection, the value tables in every direction
// and the public DEVMODE fields.
#include "complugins/msdevmode/msdevmodebase.h"

#include "complugins/msdevmode/msdevmodeusingreverseengineering.h"
#include "utilities/debuggingandexceptions/velkorexception.h"
#include "utilities/debuggingandexceptions/velkorexceptionclasses.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <set>
#include <string>
#include <vector>

namespace
{

using namespace MsFeatureKey;

// The three numbers are the PDL, colour and base-type bits, in the field order of MsDriverBits.
// The colour bits are 0x1000 for monochrome and 0x800 for colour, so the first two constants
// differ in that field alone and show what colour changes on the same PDL.
constexpr MsDriverBits kPcl5Mono{0x80, 0x1000, 1};
constexpr MsDriverBits kPcl5Colour{0x80, 0x800, 1};
constexpr MsDriverBits kPclXlColour{0x40, 0x800, 1};
constexpr MsDriverBits kPostScriptMono{0x200, 0x1000, 2};
constexpr MsDriverBits kPostScriptColour{0x200, 0x800, 2};
// Both XPS constants have the PDL bit 0x400. The base type decides which style of tables they get:
// 4 is expected to give the PostScript-style ones (option "1200x1200dpi"), 8 the Unidrv ones
// ("Res1200x1200").
constexpr MsDriverBits kXpsPostScript{0x400, 0x800, 4};
constexpr MsDriverBits kXpsUnidrv{0x400, 0x1000, 8};
// Base type 1 with a PDL bit that brings no orientation row and no resolution options. It covers
// the paths where a lookup finds nothing.
constexpr MsDriverBits kRasterOnly{0x100, 0x800, 1};

/// A strategy that reaches every setting (the byte positions), without a
/// DEVMODE unless one is given.
struct Rows
{
    // The driver bits are handed in, so no printer is asked and the printer handle can be null.
    // With the defaults the strategy has no DEVMODE, which is enough for the table lookups but not
    // for reading public fields.
    explicit Rows(const MsDriverBits& oBits, DEVMODEW* poDevmode = nullptr, DWORD cb = 0)
        : oStrategy(nullptr, poDevmode, cb, oBits)
    {
    }
    // The strategy keeps the DEVMODE pointer it is given, so a test declares its DEVMODE before
    // its Rows and the structure outlives the object.
    MsDevmodeUsingReverseEngineering oStrategy;
};

// Collects the keys without their order or number of rows. The set matters because a key can have
// several rows: the static table has 37 rows, but only 33 key numbers lie between 3 and 35.
std::set<DWORD> SelectedKeys(const MsDevmodeBase& o)
{
    std::set<DWORD> s;
    for (const MsFeatureDescriptor& oRow : o.GetSelectedFeatures())
        s.insert(oRow.featureKey);
    return s;
}

DEVMODEW MakePublic()
{
    // Zeroing leaves dmDriverExtra and dmFields at 0. The DEVMODE therefore claims exactly
    // sizeof(DEVMODEW) bytes and passes the size check, and any dmFields bit seen later was set by
    // the code under test.
    DEVMODEW o{};
    o.dmSize = sizeof(DEVMODEW);
    return o;
}

TEST(MsDevmodeBaseTest, StaticTableHoldsItsRowsOnce)
{
    const auto voRows = MsDevmodeBase::GetStaticFeatureTable();
    // Must stop the test on failure, because front(), back() and the index 6 below need the rows
    // to be there.
    ASSERT_EQ(voRows.size(), 37u);
    // A key may repeat as long as its driver mask differs. The pair of key and mask identifies a
    // row, and the order check in the next test depends on that.
    std::set<std::pair<DWORD, DWORD>> sKeyMask;
    for (const MsFeatureDescriptor& oRow : voRows)
    {
        SCOPED_TRACE(oRow.debugName);
        EXPECT_TRUE(oRow.featureKey >= 3 && oRow.featureKey <= 35);
        EXPECT_TRUE(sKeyMask.insert({oRow.featureKey, oRow.driverMask}).second);
        // Both may be unset, but a resource id and a text together would leave the item with two
        // names.
        EXPECT_FALSE(oRow.optitemNameId != 0 && oRow.optitemNameText != nullptr);
        EXPECT_EQ(oRow.valueTable, nullptr);  // tables are attached when rows are selected
    }
    // The first row, the last row and the orientation rows in their order.
    EXPECT_EQ(voRows.front().featureKey, kAdvancedPrinting);
    EXPECT_EQ(voRows.back().featureKey, kUniColorPrintingMode);
    EXPECT_STREQ(voRows[6].coreHelperKeyword, "%Orientation");
}

// Which rows and tables a driver gets.
TEST(MsDevmodeBaseTest, DriverBitsSelectRowsAndTables)
{
    static const struct
    {
        const char* pszName;
        MsDriverBits oBits;
        std::vector<DWORD> vdwPresent;
        std::vector<DWORD> vdwAbsent;
        // Null means that no orientation row may be selected at all, in which case
        // cOrientationRows is not looked at.
        const char* pszOrientationKeyword;
        // Rows before the end row: 2 in the Unidrv-style table, 3 in the PostScript-style one.
        std::size_t cOrientationRows;
        const char* psz1200Option;  ///< the resolution table's option for 1200x1200; null: none
        // Used only when psz1200Option is set. The same ValueId 5022 has selection 3 in the
        // Unidrv-style table and 2 in the PostScript-style one, so a wrongly attached table shows
        // up here.
        std::int32_t iSel400x400;
        // 6 where the colour bit is 0x800 and 0 where it is 0x1000: a monochrome printer still has
        // a colour row, but one without a property-sheet item.
        DWORD dwColourDmpub;
    } s_aCases[] = {
        {"PCL 5 monochrome",
         kPcl5Mono,
         {kUniGraphicsMode, kUniHalftone, kUniTrueTypeDownload, kUniEdgeToEdge, kColorMode,
          kUniPrintOptimization, kNup, kBooklet},
         {kIcmMethod, kIcmIntent, kUniColorPrintingMode, kScale, kPsNegativeImage, kDitherType,
          kQualityMacro},
         "Orientation",
         2,
         "Res1200x1200",
         3,
         0},
        {"PCL 5 colour",
         kPcl5Colour,
         {kIcmMethod, kIcmIntent, kUniColorPrintingMode, kUniGraphicsMode, kUniHalftone},
         {kScale},
         "Orientation",
         2,
         "Res1200x1200",
         3,
         6},
        {"PCL XL colour",
         kPclXlColour,
         {kUniColorPrintingMode, kUniTrueTypeDownload},
         {kUniGraphicsMode},
         "Orientation",
         2,
         "Res1200x1200",
         3,
         6},
        {"PostScript monochrome",
         kPostScriptMono,
         {kPsNegativeImage, kScale, kPsOutputFormat, kPsLanguageLevel, kPsTrueTypeDownload},
         {kUniPrintOptimization, kUniGraphicsMode, kIcmMethod},
         "%Orientation",
         3,
         "1200x1200dpi",
         2,
         0},
        {"PostScript colour",
         kPostScriptColour,
         {kIcmMethod, kScale},
         {kPsNegativeImage, kUniColorPrintingMode},
         "%Orientation",
         3,
         "1200x1200dpi",
         2,
         6},
        {"XPS with the PostScript module",
         kXpsPostScript,
         {kResolution, kSides, kIcmMethod},
         {kPsOutputFormat, kNup, kScale, kPsNegativeImage},
         "Orientation",
         3,
         "1200x1200dpi",
         2,
         6},
        {"XPS with the Unidrv module",
         kXpsUnidrv,
         {kResolution, kSides},
         {kIcmMethod, kUniHalftone},
         "Orientation",
         2,
         "Res1200x1200",
         3,
         0},
        {"raster only",
         kRasterOnly,
         {kResolution, kSides},
         {kOrientation},
         nullptr,
         0,
         nullptr,
         0,
         6},
    };
    for (const auto& oCase : s_aCases)
    {
        SCOPED_TRACE(oCase.pszName);
        Rows o(oCase.oBits);
        const std::set<DWORD> sKeys = SelectedKeys(o.oStrategy);
        for (DWORD dwKey : oCase.vdwPresent)
            EXPECT_TRUE(sKeys.count(dwKey)) << dwKey;
        for (DWORD dwKey : oCase.vdwAbsent)
            EXPECT_FALSE(sKeys.count(dwKey)) << dwKey;
        // The lookup gives the first selected row, so the keyword also tells which of the
        // orientation rows came through the mask: "%Orientation" for PostScript, "Orientation" for
        // the others that have one.
        const MsFeatureDescriptor* poOrientation = o.oStrategy.FindSelectedFeature(kOrientation);
        if (oCase.pszOrientationKeyword == nullptr)
            EXPECT_EQ(poOrientation, nullptr);
        else
        {
            // The pointer is dereferenced next. A failed ASSERT leaves the whole test, so the
            // cases after this one would not run.
            ASSERT_NE(poOrientation, nullptr);
            EXPECT_STREQ(poOrientation->coreHelperKeyword, oCase.pszOrientationKeyword);
            EXPECT_EQ(MsDevmodeBase::RowsOf(poOrientation->valueTable).size(),
                      oCase.cOrientationRows);
        }
        // GetDmValueTable_Helper raises when no row has the key, so this also requires a
        // resolution row for every driver. For the raster-only one the row is there but yields no
        // values, and the span is empty.
        const auto voResolution =
            MsDevmodeBase::RowsOf(o.oStrategy.GetDmValueTable_Helper(kResolution));
        if (oCase.psz1200Option == nullptr)
            EXPECT_TRUE(voResolution.empty());
        else
        {
            // ValueId 5026 is 1200x1200. Only the option keyword differs between the two table
            // styles.
            EXPECT_STREQ(o.oStrategy.GetIPrintCoreHelperValueFromFeatureValue_Helper(kResolution,
                                                                                     5026, true),
                         oCase.psz1200Option);
            // ValueId 5022 is 400x400. The expected selection is stored signed, as in
            // MsValueMapping, and is cast because the helper returns a DWORD.
            EXPECT_EQ(
                o.oStrategy.GetOptitemSelValueFromFeatureValue_Helper(kResolution, 5022, true),
                static_cast<DWORD>(oCase.iSel400x400));
        }
        const MsFeatureDescriptor* poColour = o.oStrategy.FindSelectedFeature(kColorMode);
        ASSERT_NE(poColour, nullptr);
        EXPECT_EQ(poColour->dmpubId, oCase.dwColourDmpub);
        // Selected rows keep the table order.
        const auto voStatic = MsDevmodeBase::GetStaticFeatureTable();
        // Position in the static table of the last selected row that was found; it only moves
        // forward.
        std::size_t iLast = 0;
        for (const MsFeatureDescriptor& oRow : o.oStrategy.GetSelectedFeatures())
        {
            // Each search starts at the previous hit instead of the beginning. If row 9 were
            // selected before row 4, the search for row 4 would start at 9, reach the end and fail
            // the assertion below. Comparing the mask as well as the key keeps rows that share a
            // key apart.
            const auto it =
                std::find_if(voStatic.begin() + static_cast<std::ptrdiff_t>(iLast), voStatic.end(),
                             [&](const MsFeatureDescriptor& oStatic) {
                                 return oStatic.featureKey == oRow.featureKey &&
                                        oStatic.driverMask == oRow.driverMask;
                             });
            ASSERT_NE(it, voStatic.end()) << oRow.debugName;
            iLast = static_cast<std::size_t>(it - voStatic.begin());
        }
    }
}

// Every conversion takes the first row that matches.
TEST(MsDevmodeBaseTest, ValueMapsFirstMatchWins)
{
    // Names the conversion a case runs. "Dm" is the value as the DEVMODE stores it, "Sel" the
    // OPTITEM selection index and "Option" the IPrintCoreHelper keyword.
    enum Direction
    {
        DmToValueId,
        ValueIdToDm,
        ValueIdToSel,
        SelToValueId,
        DmToSel,
        OptionToValueId,
        ValueIdToOption,
    };
    static const struct
    {
        const char* pszName;
        MsDriverBits oBits;
        DWORD dwKey;
        Direction eDirection;
        // Input of every direction except OptionToValueId, which takes pszOptionIn instead; the
        // cases put 0 here for it.
        DWORD dwIn;
        const char* pszOptionIn;
        // Expected result of every direction except ValueIdToOption, which compares pszOptionOut.
        DWORD dwOut;
        // Because the first match wins, some cases do not survive a round trip. Colour mode 5972
        // is written as DEVMODE value 1, but 1 reads back as 5971, whose row comes first. A
        // resolution is packed as 600 << 16 | 1200, which is 0x025804B0; the PostScript table has
        // a row for it (5024), while the PCL 5 table has none and answers with its default, 5023.
        const char* pszOptionOut;
    } s_aCases[] = {
        {"orientation 7 is the default", kPcl5Mono, kOrientation, DmToValueId, 7, nullptr, 5010,
         nullptr},
        {"rotated landscape", kPostScriptMono, kOrientation, ValueIdToDm, 5012, nullptr, 3,
         nullptr},
        {"duplex short edge, Unidrv", kPcl5Mono, kSides, ValueIdToOption, 5422, nullptr, 0,
         "HORIZONTAL"},
        {"duplex short edge, PostScript", kPostScriptMono, kSides, ValueIdToSel, 5422, nullptr, 2,
         nullptr},
        {"600x1200 on PostScript", kPostScriptMono, kResolution, DmToValueId, 600 << 16 | 1200,
         nullptr, 5024, nullptr},
        {"600x1200 on PCL 5 is the default", kPcl5Mono, kResolution, DmToValueId, 600 << 16 | 1200,
         nullptr, 5023, nullptr},
        {"option case ignored", kPcl5Mono, kResolution, OptionToValueId, 0, "res300X300", 5021,
         nullptr},
        // The three tables that cannot be read back, kept as they are.
        {"400x200 has selection 2", kPostScriptMono, kResolution, ValueIdToSel, 5029, nullptr, 2,
         nullptr},
        {"400x400 has selection 2 too", kPostScriptMono, kResolution, ValueIdToSel, 5022, nullptr,
         2, nullptr},
        {"selection 2 is 400x200", kPostScriptMono, kResolution, SelToValueId, 2, nullptr, 5029,
         nullptr},
        {"CustomMono is DEVMODE 1", kPcl5Colour, kColorMode, ValueIdToDm, 5972, nullptr, 1,
         nullptr},
        {"DEVMODE 1 is Monochrome", kPcl5Colour, kColorMode, DmToValueId, 1, nullptr, 5971,
         nullptr},
        {"CustomMono has selection 1", kPcl5Colour, kColorMode, ValueIdToSel, 5972, nullptr, 1,
         nullptr},
        {"selection 1 is Color", kPcl5Colour, kColorMode, SelToValueId, 1, nullptr, 5970, nullptr},
        {"printing mode CustomMono is DEVMODE 0", kPcl5Colour, kUniColorPrintingMode, ValueIdToDm,
         5972, nullptr, 0, nullptr},
        {"printing mode 0 is Mono", kPcl5Colour, kUniColorPrintingMode, DmToValueId, 0, nullptr,
         5971, nullptr},
        {"printing mode option CustomMono", kPcl5Colour, kUniColorPrintingMode, OptionToValueId, 0,
         "CustomMono", 5972, nullptr},
        {"printing mode selection 1 is colour", kPcl5Colour, kUniColorPrintingMode, SelToValueId, 1,
         nullptr, 5970, nullptr},
        // Values that occur twice.
        {"N-up 0 is 1-up", kPostScriptMono, kNup, DmToValueId, 0, nullptr, 7240, nullptr},
        {"1-up is selection 0", kPostScriptMono, kNup, ValueIdToSel, 7240, nullptr, 0, nullptr},
        {"1-up is option 1", kPostScriptMono, kNup, ValueIdToOption, 7240, nullptr, 0, "1"},
        {"N-up option Booklet", kPostScriptMono, kNup, OptionToValueId, 0, "Booklet", 7240,
         nullptr},
        {"booklet off is option 1", kPostScriptMono, kBooklet, ValueIdToOption, 5110, nullptr, 0,
         "1"},
        {"booklet option 4", kPostScriptMono, kBooklet, OptionToValueId, 0, "4", 5110, nullptr},
        {"booklet on", kPostScriptMono, kBooklet, ValueIdToOption, 5111, nullptr, 0, "Booklet"},
        {"collation 0", kPcl5Mono, kCollation, DmToValueId, 0, nullptr, 5411, nullptr},
        {"collation sel", kPcl5Mono, kCollation, DmToSel, 0, nullptr, 0, nullptr},
        {"advanced printing off has selection 1", kPcl5Mono, kAdvancedPrinting, ValueIdToSel, 5150,
         nullptr, 1, nullptr},
        {"print optimisation on is option False", kPcl5Mono, kUniPrintOptimization, ValueIdToOption,
         5221, nullptr, 0, "False"},
        {"language level 1", kPostScriptMono, kPsLanguageLevel, SelToValueId, 1, nullptr, 5170,
         nullptr},
        {"ICM by device", kPcl5Colour, kIcmMethod, ValueIdToDm, 5073, nullptr, 4, nullptr},
        {"copies pass as numbers", kPcl5Mono, kCopies, DmToValueId, 42, nullptr, 42, nullptr},
        {"copies pass as numbers back", kPcl5Mono, kCopies, ValueIdToSel, 42, nullptr, 42, nullptr},
    };
    for (const auto& oCase : s_aCases)
    {
        SCOPED_TRACE(oCase.pszName);
        Rows o(oCase.oBits);
        // The conversions are const members of the base class and change nothing in the object, so
        // a const reference to the base is enough.
        const MsDevmodeBase& r = o.oStrategy;
        switch (oCase.eDirection)
        {
            case DmToValueId:
                // The one direction here that falls back to a default: orientation 7 has no row,
                // so the first row's ValueId 5010 comes back and nothing is raised.
                EXPECT_EQ(r.GetValueEnumFromMsDmValue_Helper(oCase.dwKey, oCase.dwIn), oCase.dwOut);
                break;
            case ValueIdToDm:
                EXPECT_EQ(r.GetMsDmValueFromValueEnum_Helper(oCase.dwKey, oCase.dwIn), oCase.dwOut);
                break;
            case ValueIdToSel:
                EXPECT_EQ(
                    r.GetOptitemSelValueFromFeatureValue_Helper(oCase.dwKey, oCase.dwIn, true),
                    oCase.dwOut);
                break;
            case SelToValueId:
                EXPECT_EQ(
                    r.GetFeatureValueFromOptitemSelValue_Helper(oCase.dwKey, oCase.dwIn, true),
                    oCase.dwOut);
                break;
            case DmToSel:
                // Same helper as for ValueIdToSel; the last argument false makes it match the
                // input against the DEVMODE values.
                EXPECT_EQ(
                    r.GetOptitemSelValueFromFeatureValue_Helper(oCase.dwKey, oCase.dwIn, false),
                    oCase.dwOut);
                break;
            case OptionToValueId:
                EXPECT_EQ(r.GetFeatureValueFromIPrintCoreHelperValue_Helper(
                              oCase.dwKey, oCase.pszOptionIn, true),
                          oCase.dwOut);
                break;
            case ValueIdToOption:
                // Compares the text, not the pointer.
                EXPECT_STREQ(r.GetIPrintCoreHelperValueFromFeatureValue_Helper(oCase.dwKey,
                                                                               oCase.dwIn, true),
                             oCase.pszOptionOut);
                break;
        }
    }
}

TEST(MsDevmodeBaseTest, UnmappableValuesAndMissingKeysThrow)
{
    Rows o(kPcl5Mono);
    MsDevmodeBase& r = o.oStrategy;
    // Going from ValueId to DEVMODE value there is no fallback. A default used here would silently
    // store a setting nobody asked for, whereas an unknown value read from a DEVMODE only gives
    // the default.
    EXPECT_THROW(r.GetMsDmValueFromValueEnum_Helper(kOrientation, 9999),
                 ExceptionMicrosoftDevmodeValueMappingFailed);
    EXPECT_THROW(r.GetFeatureValueFromIPrintCoreHelperValue_Helper(kOrientation, "Sideways", true),
                 ExceptionMicrosoftDevmodeValueMappingFailed);
    // A null option is reported as a bad argument, separately from a keyword that no row carries.
    EXPECT_THROW(r.GetFeatureValueFromIPrintCoreHelperValue_Helper(kOrientation, nullptr, true),
                 ExceptionInvalidArgumentNullPointer);
    EXPECT_THROW(r.GetFeatureValueFromOptitemSelValue_Helper(kOrientation, 7, true),
                 ExceptionMicrosoftDevmodeValueMappingFailed);
    // Collation has no core-helper options; copies have no table at all.
    EXPECT_THROW(r.GetIPrintCoreHelperValueFromFeatureValue_Helper(kCollation, 5410, true),
                 ExceptionMicrosoftDevmodeValueMappingFailed);
    // Copies convert as plain numbers in the other directions, but without a table there is no
    // keyword to match, so even "1" fails.
    EXPECT_THROW(r.GetFeatureValueFromIPrintCoreHelperValue_Helper(kCopies, "1", true),
                 ExceptionMicrosoftDevmodeValueMappingFailed);
    // Scale is not selected on PCL 5.
    EXPECT_THROW(r.GetDmValueTable_Helper(kScale), ExceptionMicrosoftFeatureNotFound);
    // Starts as true so that the check for false proves that the call wrote the flag.
    bool fFound = true;
    // A key that is not selected is a normal answer here: 0 and found false, with no exception.
    EXPECT_EQ(r.GetMsOptionFeatureDefaultValueId(kScale, fFound), 0u);
    EXPECT_FALSE(fFound);
    // The found flag does not cover this case. The row for copies is selected, but it has no table
    // to take a default from, so the call raises.
    EXPECT_THROW(r.GetMsOptionFeatureDefaultValueId(kCopies, fFound),
                 ExceptionMicrosoftFeatureNotFound);
    EXPECT_EQ(r.GetMsOptionFeatureDefaultValueId(kResolution, fFound), 5023u);
    EXPECT_TRUE(fFound);
    // The language level belongs to PostScript drivers, so its key is missing from a PCL 5
    // selection.
    EXPECT_EQ(r.GetMsOptionFeatureDefaultDmValue(kPsLanguageLevel, fFound), 0u);
    EXPECT_FALSE(fFound);
}

TEST(MsDevmodeBaseTest, PublicFieldsReadSignExtendedAndWriteLow16Bits)
{
    DEVMODEW oDevmode = MakePublic();
    // PostScript colour, because on this driver the scale can be written; on PCL drivers the same
    // write changes nothing.
    Rows o(kPostScriptColour, &oDevmode, sizeof oDevmode);
    MsDevmodeBase& r = o.oStrategy;
    // The field is a signed 16-bit number, so -1 (0xFFFF) widens to 0xFFFFFFFF.
    oDevmode.dmCopies = -1;
    EXPECT_EQ(r.GetPublicDmFeatureValue_Helper(&oDevmode, kCopies, false), 0xFFFFFFFFu);
    oDevmode.dmPrintQuality = -3;  // read as unsigned 16-bit in key 8
    oDevmode.dmYResolution = 1200;
    // The two halves must not be sign-extended, or a negative one would spill into the other. -3
    // is 0xFFFD, and 1200 is 0x04B0, which gives 0xFFFD04B0.
    EXPECT_EQ(r.GetPublicDmFeatureValue_Helper(&oDevmode, kResolution, false),
              0xFFFDu << 16 | 1200u);
    // This field is 32 bits wide, so the value comes back whole, top bit included.
    oDevmode.dmICMMethod = 0x80000001;
    EXPECT_EQ(r.GetPublicDmFeatureValue_Helper(&oDevmode, kIcmMethod, false), 0x80000001u);

    // Only the low 16 bits of 0x12345 fit the field, which leaves 0x2345.
    r.SetPublicDmFeatureValue_Helper(&oDevmode, kCopies, 0x12345, false);
    EXPECT_EQ(oDevmode.dmCopies, 0x2345);
    // The exact comparison also shows that the reads above set no bits in dmFields; 0x100 is
    // DM_COPIES.
    EXPECT_EQ(oDevmode.dmFields, 0x100u);
    // The ValueId is first mapped to 600 << 16 | 1200 and then split over the two fields.
    r.SetPublicDmFeatureValue_Helper(&oDevmode, kResolution, 5024, true);
    EXPECT_EQ(oDevmode.dmPrintQuality, 600);
    EXPECT_EQ(oDevmode.dmYResolution, 1200);
    // One key sets two bits, DM_PRINTQUALITY (0x400) and DM_YRESOLUTION (0x2000), and the bit of
    // the earlier write stays set.
    EXPECT_EQ(oDevmode.dmFields, 0x100u | 0x2400u);
    r.SetPublicDmFeatureValue_Helper(&oDevmode, kScale, 55, false);
    EXPECT_EQ(oDevmode.dmScale, 55);
    EXPECT_TRUE(oDevmode.dmFields & DM_SCALE);

    static const struct
    {
        DWORD dwKey;
        DWORD dwBit;
    } s_aBits[] = {{kOrientation, 0x1},     {kCollation, 0x8000},    {kInputTray, 0x200},
                   {kColorMode, 0x800},     {kSides, 0x1000},        {kTrueTypeOption, 0x4000},
                   {kIcmMethod, 0x800000},  {kIcmIntent, 0x1000000}, {kMediaType, 0x2000000},
                   {kDitherType, 0x4000000}};
    for (const auto& oCase : s_aBits)
    {
        SCOPED_TRACE(oCase.dwKey);
        // Cleared for each key so that the equality below sees this write alone and would catch an
        // extra bit as well as a missing one.
        oDevmode.dmFields = 0;
        // 2 is passed as a DEVMODE value, so it is stored and read back as it stands, without a
        // ValueId conversion.
        r.SetPublicDmFeatureValue_Helper(&oDevmode, oCase.dwKey, 2, false);
        EXPECT_EQ(oDevmode.dmFields, oCase.dwBit);
        EXPECT_EQ(r.GetPublicDmFeatureValue_Helper(&oDevmode, oCase.dwKey, false), 2u);
    }

    // Paper fields are read here only; keys without a field raise unless asked
    // with a found flag.
    const DEVMODEW oBefore = oDevmode;
    EXPECT_THROW(r.SetPublicDmFeatureValue_Helper(&oDevmode, kPaperSize, 9, false),
                 ExceptionMicrosoftFeatureNotFound);
    // The conversion has to fail before the field or its dmFields bit is touched; the byte
    // comparison below relies on that order.
    EXPECT_THROW(r.SetPublicDmFeatureValue_Helper(&oDevmode, kOrientation, 9999, true),
                 ExceptionMicrosoftDevmodeValueMappingFailed);
    // Compares the whole structure, so a stray dmFields bit would be noticed too.
    EXPECT_EQ(std::memcmp(&oBefore, &oDevmode, sizeof oDevmode), 0);
    EXPECT_THROW(r.GetPublicDmFeatureValue_Helper(&oDevmode, kNup, false),
                 ExceptionMicrosoftFeatureNotFound);
    bool fFound = true;
    EXPECT_EQ(r.GetPublicDmFeatureValue_Helper(&oDevmode, kNup, false, &fFound), 0u);
    EXPECT_FALSE(fFound);
    oDevmode.dmOrientation = 7;
    // The flag tells whether the key has a public field, not whether the value is known.
    // Orientation 7 has no row and is replaced by the default 5010, yet the flag is true.
    EXPECT_EQ(r.GetPublicDmFeatureValue_Helper(&oDevmode, kOrientation, true, &fFound), 5010u);
    EXPECT_TRUE(fFound);
}

TEST(MsDevmodeBaseTest, ScaleIsNotWrittenForPclDrivers)
{
    DEVMODEW oDevmode = MakePublic();
    Rows o(kPclXlColour, &oDevmode, sizeof oDevmode);
    oDevmode.dmScale = 100;
    // The write is ignored without an exception, and DM_SCALE must stay clear as well, or the
    // DEVMODE would announce a scale that was never stored.
    o.oStrategy.SetPublicDmFeatureValue_Helper(&oDevmode, kScale, 50, false);
    EXPECT_EQ(oDevmode.dmScale, 100);
    EXPECT_EQ(oDevmode.dmFields, 0u);
}

TEST(MsDevmodeBaseTest, NamesAreTerminatedOnlyInFullSizeDevmodes)
{
    // The two sides of the size limit. Both claims fit into the 220 bytes handed over, so only the
    // termination differs.
    for (WORD wSize : {WORD{220}, WORD{219}})
    {
        SCOPED_TRACE(wSize);
        DEVMODEW oDevmode = MakePublic();
        oDevmode.dmSize = wSize;
        // Filled without any zero, so a zero in the last element, index 31, can only come from the
        // code under test.
        std::fill(std::begin(oDevmode.dmDeviceName), std::end(oDevmode.dmDeviceName), u'x');
        std::fill(std::begin(oDevmode.dmFormName), std::end(oDevmode.dmFormName), u'y');
        // The constructor already takes over the DEVMODE, so the names are checked without any
        // further call.
        Rows o(kPcl5Mono, &oDevmode, sizeof oDevmode);
        EXPECT_EQ(oDevmode.dmDeviceName[31], wSize == 220 ? 0 : u'x');
        EXPECT_EQ(oDevmode.dmFormName[31], wSize == 220 ? 0 : u'y');
        // The smaller dmSize does not make the DEVMODE unusable: it is kept in both rounds.
        EXPECT_EQ(o.oStrategy.GetPublicDevmode(), &oDevmode);
    }
}

TEST(MsDevmodeBaseTest, DevmodeClaimingMoreThanReceivedIsNotUsed)
{
    DEVMODEW oDevmode = MakePublic();
    oDevmode.dmDriverExtra = 4;  // claims 224 bytes, 220 received
    std::fill(std::begin(oDevmode.dmFormName), std::end(oDevmode.dmFormName), u'y');
    // The constructor does not raise for a DEVMODE it refuses; the object exists and works without
    // one.
    Rows o(kPcl5Mono, &oDevmode, sizeof oDevmode);
    EXPECT_EQ(o.oStrategy.GetPublicDevmode(), nullptr);
    // dmSize is still 220, which would have been enough for termination. The unchanged last
    // character shows that a refused DEVMODE is not written to.
    EXPECT_EQ(oDevmode.dmFormName[31], u'y');
    // The refusal only becomes an exception when a public field is needed.
    EXPECT_THROW(o.oStrategy.GetMsFeatureValue(kCopies, false),
                 ExceptionInvalidArgumentNullPointer);
}

}  // namespace
