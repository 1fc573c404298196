/*
 * Checks the texts, side ordering, copying and equality of page-size entries, then the display
 * name, margins and ordering of the PageSize objects that refer to them. Most entries come from
 * the Entry helper, which varies only the sides and the Adobe name, so a difference between two of
 * them can be traced to those arguments. Two tests touch surroundings that the formatter reads:
 * one holds a MetricLocale, the other installs a text source for the thread and removes it at the
 * end.
 */
#include "datamodel/pagesizes/pagesizedictionaryentry.h"

#include "datamodel/pagesizes/metriclocale_testsupport.h"
#include "datamodel/pagesizes/pagesize.h"
#include "datamodel/pagesizes/pagesizedictionary.h"
#include "utilities/utilitiesdll/textresourceloader.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace
{

using DataModelIds::tagValueEnum;

// The size-text table keeps references to these constants, so they have to outlive its rows.
const ValueId s_oMillimeters(PageSizeDictionaryEntry::s_eUnitsMillimeters);
const ValueId s_oInches(PageSizeDictionaryEntry::s_eUnitsInches);
const ValueId s_oSystemDefault(PageSizeDictionaryEntry::s_eUnitsSystemDefault);

Dimension Mm(double d)
{
    return Dimension(d, Dimension::UNITS_MILLIMETERS);
}

Dimension In(double d)
{
    return Dimension(d, Dimension::UNITS_INCHES);
}

// The margins are a thousandth of a millimetre, which is 0 in whole millimetres. The last argument
// asks for the unlocalised default text, so the language texts don't influence it.
PageSizeDictionaryEntry Entry(const Dimension& oWidth, const Dimension& oLength,
                              const CVString& sAdobe = CVString(u"A4"))
{
    const Dimension oUnset(1.0, Dimension::UNITS_THOUSANDTHS_OF_MILLIMETERS);
    return PageSizeDictionaryEntry(ValueId(DataModelIds::VAL_VDRV_MEDIA_SIZE_OPTION_ISO_A4), oWidth,
                                   oLength, s_oMillimeters, CVString(), 9, CVString(), oUnset,
                                   oUnset, oUnset, oUnset, DataModelIds::PST_VELKOR_STANDARD,
                                   sAdobe, CVString(u"ISOA4"), true, false);
}

using pagesizetest::MetricLocale;

TEST(PageSizeDictionaryEntryTest, SizeTextsReadShorterSideFirst)
{
    // Only the last row needs this, since its units send the formatter to the locale; the other
    // rows name their units.
    const MetricLocale oMetric;
    // The inch rows probe both edges of the snapping range: 8.481 and 8.519 lie 19 thousandths
    // from 8.5 and snap, while 8.48 lies 20 away and does not. 11.019 likewise becomes 11.
    const struct
    {
        const char* pszCase;
        Dimension oWidth;
        Dimension oLength;
        const ValueId& oUnits;
        const char* pszText;
    } s_aCases[] = {
        {"letter in inches", Mm(215.9), Mm(279.4), s_oInches, "8.5 x 11"},
        {"A4 in millimetres", Mm(210), Mm(297), s_oMillimeters, "210 x 297 mm"},
        {"A4 given landscape", Mm(297), Mm(210), s_oMillimeters, "210 x 297 mm"},
        {"0.024 inch from a tenth is kept", In(3.876), In(7.5), s_oInches, "3.88 x 7.5"},
        {"0.01 inch from a tenth is snapped", In(8.49), In(11), s_oInches, "8.5 x 11"},
        {"0.019 inch from a tenth is snapped", In(8.481), In(11), s_oInches, "8.5 x 11"},
        {"0.02 inch from a tenth is kept", In(8.48), In(11), s_oInches, "8.48 x 11"},
        {"above the tenth too", In(8.519), In(11.019), s_oInches, "8.5 x 11"},
        {"millimetres round to whole ones", Mm(104.775), Mm(241.3), s_oMillimeters, "105 x 241 mm"},
        {"a metric user's system default", Mm(215.9), Mm(279.4), s_oSystemDefault, "216 x 279 mm"},
    };
    for (const auto& oCase : s_aCases)
    {
        // Adds the row's name to a failure message, as the rows share one expectation.
        SCOPED_TRACE(oCase.pszCase);
        EXPECT_EQ(PageSizeDictionaryEntry::GetPageSizeStringFromDimensions(
                      oCase.oWidth, oCase.oLength, oCase.oUnits, false)
                      .ToUtf8(),
                  oCase.pszText);
    }
}

TEST(PageSizeDictionaryEntryTest, LocalisedTextsUseTheLanguageFormatsOrThePlainOnes)
{
    // Runs before this test installs a text source, so the localised request is expected to fall
    // back to the plain millimetre format.
    EXPECT_EQ(PageSizeDictionaryEntry::GetPageSizeStringFromDimensions(Mm(210), Mm(297),
                                                                       s_oMillimeters, true)
                  .ToUtf8(),
              "210 x 297 mm");
    // Serves one usable format and one unusable one, so the next two expectations cover both
    // branches of the format check.
    TextResourceLoader::SetTextSourceForThisThread(
        [](std::uint64_t uiId) -> CVString
        {
            if (uiId == 1859)
                return CVString(u"%s by %s millimetres");
            if (uiId == 1838)
                return CVString(u"%d");  // unusable for two texts
            return CVString();
        });
    EXPECT_EQ(PageSizeDictionaryEntry::GetPageSizeStringFromDimensions(Mm(210), Mm(297),
                                                                       s_oMillimeters, true)
                  .ToUtf8(),
              "210 by 297 millimetres");
    // "%d" holds no "%s" and is rejected, so the result is the plain inch form even though a
    // language text was found.
    EXPECT_EQ(
        PageSizeDictionaryEntry::GetPageSizeStringFromDimensions(In(8.5), In(11), s_oInches, true)
            .ToUtf8(),
        "8.5 x 11");
    // The source belongs to the thread and would otherwise stay in force for later tests on it.
    // The expectations above don't end the test when they fail, so this line is still reached.
    TextResourceLoader::SetTextSourceForThisThread(TextResourceLoader::TextSource());
}

TEST(PageSizeDictionaryEntryTest, TheConstructorOrdersTheSidesAndFixesTheDefaultText)
{
    PageSizeDictionaryEntry oEntry = Entry(Mm(297), Mm(210));
    EXPECT_EQ(oEntry.GetWidth(), Mm(210));
    EXPECT_EQ(oEntry.GetLength(), Mm(297));
    EXPECT_EQ(oEntry.GetDefaultDisplayString().ToUtf8(), "210 x 297 mm");
    EXPECT_FALSE(oEntry.IsFlaggedForDeletion());
    // Passes the longer side first, so the setter has to swap as well; the text checked below
    // still shows the constructor's dimensions.
    oEntry.SetDimensions(Mm(500), Mm(100));
    EXPECT_EQ(oEntry.GetWidth(), Mm(100));
    EXPECT_EQ(oEntry.GetDefaultDisplayString().ToUtf8(), "210 x 297 mm");
}

TEST(PageSizeDictionaryEntryTest, AssignmentKeepsTheNamesOfTheTarget)
{
    // Target and source differ in their sides, in the default text made from them and in the Adobe
    // name.
    PageSizeDictionaryEntry oTarget = Entry(Mm(210), Mm(297), CVString(u"A4"));
    const PageSizeDictionaryEntry oSource = Entry(Mm(100), Mm(200), CVString(u"Other"));
    // NOLINTNEXTLINE(performance-unnecessary-copy-initialization): the copy is tested
    const PageSizeDictionaryEntry oCopy(oSource);
    // Construction takes the Adobe name along, in contrast to the assignment that follows.
    EXPECT_EQ(oCopy.GetAdobeNameString().ToUtf8(), "Other");
    oTarget = oSource;
    EXPECT_EQ(oTarget.GetAdobeNameString().ToUtf8(), "A4");
    EXPECT_EQ(oTarget.GetWidth(), Mm(100));
    EXPECT_TRUE(oTarget == oSource);  // names take no part
}

TEST(PageSizeDictionaryEntryTest, EntriesAreEqualToTheWholeMillimetre)
{
    const PageSizeDictionaryEntry oBase = Entry(Mm(210), Mm(297));
    // 210.3 rounds to 210 both in the dimension check and in the default text, so the entries are
    // equal; 210.6 rounds to 211 in both.
    EXPECT_TRUE(Entry(Mm(210.3), Mm(297)) == oBase);
    EXPECT_FALSE(Entry(Mm(210.6), Mm(297)) == oBase);
    // Starting from a copy leaves the mark as the only difference; the margins below are tested
    // the same way.
    PageSizeDictionaryEntry oMarked = oBase;
    oMarked.SetFlagForDeletion(true);
    EXPECT_FALSE(oMarked == oBase);
    PageSizeDictionaryEntry oOtherMargins = oBase;
    oOtherMargins.SetMargins(Mm(5), Mm(5), Mm(5), Mm(5));
    EXPECT_FALSE(oOtherMargins == oBase);
}

TEST(PageSizeTest, DisplayStringAndMargins)
{
    // Declared before the sizes and so destroyed after them, which matters because they point at
    // its entries.
    PageSizeDictionary oDictionary(nullptr, false);
    const PageSizeDictionaryEntry& oA4 =
        oDictionary.GetPageSizeEntryRef(ValueId(DataModelIds::VAL_VDRV_MEDIA_SIZE_OPTION_ISO_A4));
    PageSize oSize(oDictionary, oA4);
    // The three names are set from the weakest to the strongest: the default text gives way to the
    // form name, and that to the override.
    EXPECT_EQ(oSize.GetDisplayString().ToUtf8(), "210 x 297 mm");
    oSize.SetMsFormName(CVString(u"A4 form"));
    EXPECT_EQ(oSize.GetDisplayString().ToUtf8(), "A4 form");
    oSize.SetOverrideDisplayString(CVString(u"Mine"));
    EXPECT_EQ(oSize.GetDisplayString().ToUtf8(), "Mine");
    // Compares addresses: after both setters, the size still refers to the dictionary's own entry.
    EXPECT_EQ(&oA4, oSize.GetEntryPtr());

    oDictionary.SetDefaultMargins(Mm(4), Mm(5), Mm(6), Mm(7));
    // The first and last margins are given as unset and read back as the dictionary's defaults, 4
    // and 7 mm. The middle two are kept, so even 2 thousandths of a millimetre counts as a set
    // margin.
    oSize.SetMargins(oDictionary.GetInitialMarginValue(),
                     Dimension(2, Dimension::UNITS_THOUSANDTHS_OF_MILLIMETERS), Mm(1),
                     oDictionary.GetInitialMarginValue());
    Dimension a[4];
    oSize.GetMargins(a[0], a[1], a[2], a[3]);
    EXPECT_EQ(a[0], Mm(4));
    EXPECT_EQ(a[1], Dimension(2, Dimension::UNITS_THOUSANDTHS_OF_MILLIMETERS));
    EXPECT_EQ(a[2], Mm(1));
    EXPECT_EQ(a[3], Mm(7));

    const PageSize oLetter(oDictionary, oDictionary.GetPageSizeEntryRef(ValueId(
                                            DataModelIds::VAL_VDRV_MEDIA_SIZE_OPTION_NA_LETTER)));
    EXPECT_TRUE(oLetter < oSize);
    // An empty size sorts before a real one, and two empty sizes are equal with neither less than
    // the other.
    EXPECT_TRUE(PageSize() < oLetter);
    EXPECT_FALSE(PageSize() < PageSize());
    EXPECT_TRUE(PageSize() == PageSize());
    EXPECT_FALSE(PageSize() == oLetter);
    EXPECT_TRUE(PageSize(oDictionary, oA4) == oSize);
}

}  // namespace
