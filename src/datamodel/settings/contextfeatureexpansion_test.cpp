#include "datamodel/settings/contextfeatureexpansion.h"

#include "datamodel/attributes/capabilityidwithcontext.h"
#include "datamodel/settings/settings_testsupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace settingstest;

namespace
{

using DataModelIds::FEAT_COVER_FRONT_CONTEXT;
using DataModelIds::FEAT_INSERT_SHEET_CONTEXT;
using DataModelIds::FEAT_MEDIA_COL;  // context parent
using DataModelIds::FEAT_MEDIA_COL_CONTEXT;

/// "197/510/163": the features and items of a path, for readable failures.
std::string Text(const SettingIdWithContext& oPath)
{
    std::string s;
    for (const SharedAttributeIdPtr& po : oPath.GetPath())
    {
        if (!s.empty())
            s += '/';
        if (po->GetAttributeIdEnum() == AttributeId::ATTRIBUTE_ID_LIST_ITEM)
            s += "#" + std::to_string(static_cast<const ListOfValuesItemId&>(*po).GetItemIndex());
        else if (po->GetAttributeIdEnum() == AttributeId::ATTRIBUTE_ID_CAPABILITY)
            s += "cap" + std::to_string(static_cast<const CapabilityId&>(*po).GetFeatureEnum());
        else
            s += std::to_string(static_cast<const SettingId&>(*po).GetFeatureEnum());
    }
    return s;
}

std::vector<std::string> Walk(ContextFeatureExpansion& oExpansion, bool fPlainOnly = false)
{
    std::vector<std::string> vs;
    for (int iGuard = 0; oExpansion.HasMore() && iGuard < 100; ++iGuard)
    {
        SharedSettingIdWithContextPtr po = oExpansion.GetNext();
        if (!fPlainOnly || oExpansion.WasLastCandidateAPlainPass())
            vs.push_back(Text(*po));
    }
    return vs;
}

}  // namespace

TEST(ContextFeatureExpansionTest, CandidatesComeInTheirOrder)
{
    struct Case
    {
        const char* pszName;
        FeatureIdWithContext oPath;
        bool fIncludeLeafAlone;
        std::vector<std::string> vsExpected;
    };
    const Case aoCases[] = {
        {"two contexts and a scalar leaf",
         Path({Feat(FEAT_COVER_FRONT), Feat(FEAT_MEDIA_COL), Feat(FEAT_MEDIA_KEY)}),
         true,
         {"197/510/163", "497/210/163", "197/163", "497/163", "210/163", "510/163", "163"}},
        // A scalar leaf always ends with the leaf alone.
        {"without the leaf-alone flag, scalar leaf",
         Path({Feat(FEAT_MEDIA_COL), Feat(FEAT_MEDIA_KEY)}),
         false,
         {"510/163", "163"}},
        // A context parent as the leaf: it is the context; with a collection
        // the walk ends on the last component, without the leaf alone.
        {"collection leaf",
         Path({Feat(FEAT_COVER_FRONT), Feat(FEAT_MEDIA_COL)}),
         false,
         {"197/510", "497/210", "197", "497", "210", "510"}},
        {"no context", Path({Feat(FEAT_COPIES)}), true, {}},
        {"the job", Path({}), true, {}},
        // A component named with "-context" is swapped for its parent.
        {"a context feature in the path",
         Path({Feat(FEAT_COVER_FRONT_CONTEXT), Feat(FEAT_MEDIA_COL), Feat(FEAT_MEDIA_KEY)}),
         true,
         {"197/510/163", "197/210/163", "497/163", "197/163", "210/163", "510/163", "163"}},
    };
    for (const Case& oCase : aoCases)
    {
        SCOPED_TRACE(oCase.pszName);
        ContextFeatureExpansion oExpansion(oCase.oPath, oCase.fIncludeLeafAlone);
        const std::vector<std::string> vs = Walk(oExpansion);
        EXPECT_EQ(vs, oCase.vsExpected);
        EXPECT_FALSE(oExpansion.HasMore());
        for (const std::string& s : vs)
            EXPECT_NE(s, Text(oCase.oPath));
    }
}

TEST(ContextFeatureExpansionTest, ThreeComponentsTrySelectionsOfTheFirstBeforeDroppingIt)
{
    // P = insert-sheet item 0, Q = cover-front, R = media-col.
    const FeatureIdWithContext oPath =
        Path({Feat(FEAT_INSERT_SHEET), Item(0), Feat(FEAT_COVER_FRONT), Feat(FEAT_MEDIA_COL),
              Feat(FEAT_COPIES)});
    ContextFeatureExpansion oExpansion(oPath, true);
    EXPECT_EQ(Walk(oExpansion, true),
              (std::vector<std::string>{"200/#0/197/43", "200/#0/210/43", "200/#0/43", "197/210/43",
                                        "197/43", "210/43"}));
    // Every selection of k components: one plain candidate and k variants,
    // except the first, which has no plain candidate; then the leaf alone.
    EXPECT_EQ(oExpansion.GetCandidateCount(), 3u + 3 + 3 + 2 + 3 + 2 + 2 + 1);
}

TEST(ContextFeatureExpansionTest, VariantsSwapOneComponentForItsContextFeature)
{
    const FeatureIdWithContext oPath =
        Path({Feat(FEAT_INSERT_SHEET), Item(2), Feat(FEAT_MEDIA_COL), Feat(FEAT_COPIES)});
    ContextFeatureExpansion oExpansion(oPath, true);
    ASSERT_TRUE(oExpansion.HasMore());
    // The last component first; a replacement carries no list item.
    EXPECT_EQ(Text(*oExpansion.GetNext()), "200/#2/510/43");
    EXPECT_EQ(Text(*oExpansion.GetNext()), std::to_string(FEAT_INSERT_SHEET_CONTEXT) + "/210/43");
    EXPECT_EQ(std::to_string(FEAT_MEDIA_COL_CONTEXT), "510");
}

TEST(ContextFeatureExpansionTest, ACapabilityLeafEndsWithoutContext)
{
    const CapabilityIdWithContext oPath(Path({Feat(FEAT_MEDIA_COL), Feat(FEAT_MEDIA_KEY)}),
                                        DataModelIds::CAPTYPE_SUPPORTED_VALUES);
    ContextFeatureExpansion oExpansion(oPath, true);
    const std::vector<std::string> vs = Walk(oExpansion);
    ASSERT_FALSE(vs.empty());
    EXPECT_EQ(vs.back(), "cap163");
    EXPECT_EQ(vs.front(), "510/cap163");
}
