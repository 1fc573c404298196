/*
 * Feeds attribute strings to the converter and compares the outcome with paths built by hand
 * through the push methods of FeatureIdWithContext. Accepted strings must give the expected path,
 * and refused ones must leave an empty path behind. A second table covers the helper suffixes.
 */
#include "datamodel/attributes/attributestringconverter.h"

#include "datamodel/attributes/featureidwithcontext.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{

using namespace DataModelIds;

// Builds an expected path from feature numbers, with at most one item, placed after the first
// feature. Path({199, 210}, 2) gives feature 199, item 2, feature 210. A negative item means none,
// as 0 is a valid index.
FeatureIdWithContext Path(std::vector<std::int32_t> viFeatures, std::int32_t iItemAfterFirst = -1)
{
    FeatureIdWithContext oPath;
    for (std::size_t i = 0; i < viFeatures.size(); ++i)
    {
        oPath.PushSetting(FeatureId(static_cast<tagFeatureEnum>(viFeatures[i])));
        if (i == 0 && iItemAfterFirst >= 0)
            oPath.PushListOfValuesItemId(
                ListOfValuesItemId(static_cast<std::uint32_t>(iItemAfterFirst)));
    }
    return oPath;
}

TEST(AttributeStringConverterTest, AttributeStrings)
{
    // A path may begin with an item, so this one has no feature before it.
    FeatureIdWithContext oOnlyItem;
    oOnlyItem.PushListOfValuesItemId(ListOfValuesItemId(0));
    FeatureIdWithContext oLargest;
    oLargest.PushSetting(FeatureId(FEAT_MEDIA_COL));
    oLargest.PushListOfValuesItemId(ListOfValuesItemId(4294967295u));
    // 4294967295 is the largest accepted index and 4294967296 the first refused. The 23-digit
    // piece is given up at its tenth digit, before the 64-bit sum could wrap.
    const struct
    {
        const char16_t* pszText;
        bool fAccepted;
        FeatureIdWithContext oExpected;
    } aCases[] = {
        {u"media-col", true, Path({FEAT_MEDIA_COL})},
        {u"page-overrides/2/media-col", true, Path({199, 210}, 2)},
        {u"media-col-default", true, Path({FEAT_MEDIA_COL})},
        {u"0", true, oOnlyItem},
        {u"media-col/4294967295", true, oLargest},
        // Refused: unknown keywords and anything that is neither keyword nor index.
        {u"no-such-feature", false, FeatureIdWithContext()},
        {u"media-col/no-such-feature", false, FeatureIdWithContext()},
        {u"Media-col", false, FeatureIdWithContext()},
        {u"media-col/+1", false, FeatureIdWithContext()},
        {u"media-col/-1", false, FeatureIdWithContext()},
        {u"media-col/1 ", false, FeatureIdWithContext()},
        {u"media-col/\xff11", false, FeatureIdWithContext()},  // a fullwidth digit
        // Refused: digit pieces that do not fit 32 bits, and empty pieces.
        {u"media-col/4294967296", false, FeatureIdWithContext()},
        {u"media-col/99999999999999999999999", false, FeatureIdWithContext()},
        {u"", false, FeatureIdWithContext()},
        {u"/media-col", false, FeatureIdWithContext()},
        {u"media-col/", false, FeatureIdWithContext()},
        {u"page-overrides//media-col", false, FeatureIdWithContext()},
    };
    const AttributeStringConverter oConverter;
    for (const auto& oCase : aCases)
    {
        SCOPED_TRACE(CVString(oCase.pszText).ToUtf8());
        // Starts with a setting in the path, so a call that failed to clear it would miss the
        // expected path for accepted and refused strings alike.
        FeatureIdWithContext oPath{FeatureId(FEAT_SIDES)};
        EXPECT_EQ(oConverter.CreateFeatureIdWithContextFromAttributeString(CVString(oCase.pszText),
                                                                           oPath),
                  oCase.fAccepted);
        EXPECT_TRUE(oPath.IsEqual(oCase.oExpected));
        if (!oCase.fAccepted)
        {
            // An empty path is one that IsFeatJob answers with true.
            EXPECT_TRUE(oPath.IsFeatJob());
        }
    }
}

TEST(AttributeStringConverterTest, HelperAttributes)
{
    // Only the text after the last dot counts, compared with case: "a.b.helper" passes, while
    // "sides.helper.x" ends in "x" and "sides.Helper" differs in one letter.
    static const struct
    {
        const char16_t* pszText;
        bool fHelper;
    } s_aCases[] = {
        {u"sides.helper", true}, {u"sides.alias", true},     {u"a.b.helper", true},
        {u".helper", false},     {u"sides.Helper", false},   {u"sides.helpers", false},
        {u"sides", false},       {u"sides.helper.x", false}, {u"", false},
    };
    const AttributeStringConverter oConverter;
    for (const auto& oCase : s_aCases)
    {
        SCOPED_TRACE(CVString(oCase.pszText).ToUtf8());
        EXPECT_EQ(oConverter.IsHelperAttribute(CVString(oCase.pszText)), oCase.fHelper);
    }
    EXPECT_EQ(oConverter.ExpandAliases(CVString(u"anything")).GetView(), u"sides");
}

}  // namespace
