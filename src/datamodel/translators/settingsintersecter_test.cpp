/*
 * Checks the narrowing through the store's IntersectCollectionValue, with cover-front as the
 * source and cover-back as the target. Each test fills the collections, runs the intersection,
 * then reads back the specified flags and, in some tests, the number of change reports. Paths are
 * built relative to a collection by Below, so the same member list can address either side.
 */
#include "datamodel/translators/settingsintersecter.h"

#include "datamodel/settings/settings.h"
#include "datamodel/translators/translators_testsupport.h"

#include <gtest/gtest.h>

using namespace DataModelIds;
using namespace settingstest;

namespace
{

/// A path below a collection: the collection, then `ao`.
FeatureIdWithContext Below(tagFeatureEnum eCollection, std::initializer_list<Element> ao)
{
    // The collection comes first, so an empty `ao` gives the path of the collection itself.
    std::vector<Element> vo{Feat(eCollection)};
    vo.insert(vo.end(), ao.begin(), ao.end());
    FeatureIdWithContext oPath;
    for (const Element& o : vo)
    {
        // An element's number is either an item id or a feature number; fItem tells which, and the
        // two are pushed differently.
        if (o.fItem)
            oPath.PushListOfValuesItemId(ListOfValuesItemId(static_cast<std::uint32_t>(o.iNumber)));
        else
            oPath.PushSetting(FeatureId(static_cast<tagFeatureEnum>(o.iNumber)));
    }
    return oPath;
}

class SettingsIntersecterTest : public ::testing::Test
{
protected:
    /// Intersects cover-back (the target) with cover-front (the source).
    void Intersect()
    {
        // Setting up the values may deliver reports of its own; clearing them here leaves those of
        // the intersection to be counted.
        m_oFixture.Delivered().Clear();
        m_oFixture.m_oSettings.IntersectCollectionValue(Below(FEAT_COVER_FRONT, {}),
                                                        Below(FEAT_COVER_BACK, {}));
    }
    bool Specified(std::initializer_list<Element> ao)
    {
        return m_oFixture.m_oSettings.IsSettingSpecified(Below(FEAT_COVER_BACK, ao));
    }
    // Counts reports for one exact path below the target since the last Intersect.
    std::size_t Reports(std::initializer_list<Element> ao)
    {
        return m_oFixture.Delivered().Count(Below(FEAT_COVER_BACK, ao));
    }

    translatorstest::PoliciesFixture m_oFixture;
};

}  // namespace

TEST_F(SettingsIntersecterTest, EqualCollectionsStayAsTheyAreAndReportNothing)
{
    Settings& o = m_oFixture.m_oSettings;
    // Both sides get the same two values, so each comparison finds them equal and no path enters
    // the change set.
    for (tagFeatureEnum e : {FEAT_COVER_FRONT, FEAT_COVER_BACK})
    {
        o.SetIntegerValue(Below(e, {Feat(FEAT_COPIES)}), 2);
        o.SetStringValue(Below(e, {Feat(FEAT_JOB_NAME)}), CVString(u"same"));
    }
    Intersect();
    EXPECT_TRUE(Specified({Feat(FEAT_COPIES)}));
    EXPECT_TRUE(Specified({Feat(FEAT_JOB_NAME)}));
    EXPECT_EQ(m_oFixture.Delivered().Size(), 0u);
}

TEST_F(SettingsIntersecterTest, DifferingAndMissingValuesEndUnspecified)
{
    Settings& o = m_oFixture.m_oSettings;
    o.SetIntegerValue(Below(FEAT_COVER_FRONT, {Feat(FEAT_COPIES)}), 2);
    o.SetStringValue(Below(FEAT_COVER_FRONT, {Feat(FEAT_JOB_NAME)}), CVString(u"kept"));
    // Copies are 3 here against 2 in the source, the job name is equal, and sides have no
    // counterpart in the source: one case each of differing, shared and missing.
    o.SetIntegerValue(Below(FEAT_COVER_BACK, {Feat(FEAT_COPIES)}), 3);
    o.SetStringValue(Below(FEAT_COVER_BACK, {Feat(FEAT_JOB_NAME)}), CVString(u"kept"));
    o.SetOptionValue(Below(FEAT_COVER_BACK, {Feat(FEAT_SIDES)}), ValueId(VAL_ONE_SIDED));
    Intersect();
    EXPECT_FALSE(Specified({Feat(FEAT_COPIES)}));
    EXPECT_TRUE(Specified({Feat(FEAT_JOB_NAME)}));
    EXPECT_FALSE(Specified({Feat(FEAT_SIDES)}));
    // Clearing members leaves the collection that holds them specified.
    EXPECT_TRUE(Specified({}));
    // Starts at 0, so that reading 3 shows the value came from the store.
    std::uint32_t u = 0;
    o.GetIntegerValue(Below(FEAT_COVER_BACK, {Feat(FEAT_COPIES)}), u);
    EXPECT_EQ(u, 3u) << "an unspecified value keeps what it held";
    EXPECT_EQ(Reports({Feat(FEAT_COPIES)}), 1u);
    // The source is read only.
    EXPECT_TRUE(o.IsSettingSpecified(Below(FEAT_COVER_FRONT, {Feat(FEAT_COPIES)})));
}

TEST_F(SettingsIntersecterTest, UnspecifiedTargetValuesAreLeftAlone)
{
    Settings& o = m_oFixture.m_oSettings;
    o.SetIntegerValue(Below(FEAT_COVER_FRONT, {Feat(FEAT_COPIES)}), 2);
    o.SetIntegerValue(Below(FEAT_COVER_BACK, {Feat(FEAT_COPIES)}), 3);
    // The values still differ, 3 against 2, but the target is unspecified before the run, so the
    // walk returns before it compares them.
    o.SetIsSpecified(Below(FEAT_COVER_BACK, {Feat(FEAT_COPIES)}), false);
    Intersect();
    EXPECT_FALSE(Specified({Feat(FEAT_COPIES)}));
    // The flag alone could not tell a value left alone from one cleared again; the zero count
    // does.
    EXPECT_EQ(Reports({Feat(FEAT_COPIES)}), 0u);
}

TEST_F(SettingsIntersecterTest, RequiredFeaturesBelowTheTopLevelAreKept)
{
    // Must be set before Intersect, since the policies are asked during the walk.
    m_oFixture.m_oPolicies.m_veRequired = {FEAT_COPIES};
    Settings& o = m_oFixture.m_oSettings;
    o.SetStringValue(Below(FEAT_COVER_FRONT, {Feat(FEAT_JOB_NAME)}), CVString(u"a"));
    // Copies are missing from the source, which would normally clear them. They are required and
    // their parent is cover-back rather than the job, so they stay, while the job name, which is
    // not required, is cleared.
    o.SetIntegerValue(Below(FEAT_COVER_BACK, {Feat(FEAT_COPIES)}), 3);
    o.SetStringValue(Below(FEAT_COVER_BACK, {Feat(FEAT_JOB_NAME)}), CVString(u"b"));
    Intersect();
    EXPECT_TRUE(Specified({Feat(FEAT_COPIES)}));
    EXPECT_FALSE(Specified({Feat(FEAT_JOB_NAME)}));
}

TEST_F(SettingsIntersecterTest, ItemsOfListsStayAndTheirMembersAreNarrowed)
{
    Settings& o = m_oFixture.m_oSettings;
    // Each side holds a single item, the case in which items are matched with each other.
    o.SetIntegerValue(
        Below(FEAT_COVER_FRONT, {Feat(FEAT_INSERT_SHEET), Item(0), Feat(FEAT_COPIES)}), 2);
    o.SetIntegerValue(Below(FEAT_COVER_BACK, {Feat(FEAT_INSERT_SHEET), Item(0), Feat(FEAT_COPIES)}),
                      3);
    o.SetStringValue(
        Below(FEAT_COVER_BACK, {Feat(FEAT_INSERT_SHEET), Item(0), Feat(FEAT_JOB_NAME)}),
        CVString(u"x"));
    Intersect();
    // The item survives although both of its members are cleared: copies differ, 3 against 2, and
    // the job name is absent from the source.
    EXPECT_TRUE(Specified({Feat(FEAT_INSERT_SHEET), Item(0)}));
    EXPECT_FALSE(Specified({Feat(FEAT_INSERT_SHEET), Item(0), Feat(FEAT_COPIES)}));
    EXPECT_FALSE(Specified({Feat(FEAT_INSERT_SHEET), Item(0), Feat(FEAT_JOB_NAME)}));
}

TEST_F(SettingsIntersecterTest, ACollectionMissingFromTheSourceEndsUnspecified)
{
    Settings& o = m_oFixture.m_oSettings;
    o.SetIntegerValue(Below(FEAT_COVER_FRONT, {Feat(FEAT_COPIES)}), 2);
    o.SetIntegerValue(Below(FEAT_COVER_BACK, {Feat(FEAT_COPIES)}), 2);
    // A collection nested in the target that the source does not have; the equal copies beside it
    // show that only the unmatched part is cleared.
    o.SetIntegerValue(Below(FEAT_COVER_BACK, {Feat(FEAT_COVER_FRONT), Feat(FEAT_COPIES)}), 4);
    Intersect();
    EXPECT_TRUE(Specified({Feat(FEAT_COPIES)}));
    EXPECT_FALSE(Specified({Feat(FEAT_COVER_FRONT)}));
}

TEST_F(SettingsIntersecterTest, AScalarTargetIsUnspecifiedAndAStoreWithoutPoliciesLeavesLists)
{
    Settings& o = m_oFixture.m_oSettings;
    o.SetIntegerValue(Path({Feat(FEAT_COPIES)}), 2);
    // Path names the feature at the top level, so the target is a single value with no members to
    // walk, and the value itself ends unspecified.
    o.IntersectCollectionValue(Below(FEAT_COVER_FRONT, {}), Path({Feat(FEAT_COPIES)}));
    EXPECT_FALSE(o.IsSettingSpecified(Path({Feat(FEAT_COPIES)})));

    // A separate store built without policies. Its source collection was never filled, so a
    // narrowing would have cleared the copies; that they stay specified shows the list was left as
    // it was.
    SettingsFixture oBare(false);
    oBare.m_oSettings.SetIntegerValue(Below(FEAT_COVER_BACK, {Feat(FEAT_COPIES)}), 3);
    oBare.m_oSettings.IntersectCollectionValue(Below(FEAT_COVER_FRONT, {}),
                                               Below(FEAT_COVER_BACK, {}));
    EXPECT_TRUE(oBare.m_oSettings.IsSettingSpecified(Below(FEAT_COVER_BACK, {Feat(FEAT_COPIES)})));
}
