/*
 * Checks sharing, comparison and intersection for single feature sets and for indexed collections
 * of them. Small helpers turn plain integers into features and sets, so that expectations can be
 * read as number lists. The tests change one handle and then look through a shared copy and a deep
 * copy to see which of them follows.
 */
#include "datamodel/attributes/sharedfeatureidset.h"

#include "datamodel/attributes/featureid.h"
#include "datamodel/attributes/sharedfeatureidindexedsets.h"

#include <gtest/gtest.h>

namespace
{

FeatureId F(std::int32_t i)
{
    return FeatureId(static_cast<DataModelIds::tagFeatureEnum>(i));
}

SharedFeatureIdSet Set(std::initializer_list<std::int32_t> ai)
{
    SharedFeatureIdSet oSet;
    for (const std::int32_t i : ai)
        oSet.InsertFeatureId(F(i));
    return oSet;
}

TEST(SharedFeatureIdSetTest, CopiesShareAndDeepCopiesDoNot)
{
    SharedFeatureIdSet oSet = Set({5, 3});
    const SharedFeatureIdSet oShared = oSet;
    const SharedFeatureIdSet oDeep = oSet.CreateDeepCopy();
    // The insertion must come after both copies: the shared one then grows from 2 to 3 features,
    // while the deep one stays at 2.
    oSet.InsertFeatureId(F(DataModelIds::FEAT_VDRV_MS_COLOR_MODE));
    EXPECT_EQ(oShared.GetSize(), 3u);
    EXPECT_EQ(oDeep.GetSize(), 2u);
    EXPECT_TRUE(oShared.IsFeatureIdInSet(F(DataModelIds::FEAT_VDRV_MS_COLOR_MODE)));
    EXPECT_FALSE(oDeep.IsFeatureIdInSet(F(DataModelIds::FEAT_VDRV_MS_COLOR_MODE)));
    EXPECT_TRUE(SharedFeatureIdSet().IsEmpty());
}

TEST(SharedFeatureIdSetTest, IntersectionEqualityAndOrder)
{
    EXPECT_TRUE(Set({1, 4, 6, 9}).GetIntersection(Set({4, 5, 9})) == Set({4, 9}));
    EXPECT_TRUE(Set({1}).GetIntersection(Set({2})).IsEmpty());
    const struct
    {
        SharedFeatureIdSet oFirst;
        SharedFeatureIdSet oSecond;
        bool fEqual;
        bool fLess;
    } s_aCases[] = {
        {Set({3, 5}), Set({5, 3}), true, false},
        {Set({3}), Set({3, 5}), false, true},  // a proper prefix is less
        {Set({3, 6}), Set({3, 5}), false, false},
        {Set({}), Set({2}), false, true},
    };
    for (const auto& oCase : s_aCases)
    {
        EXPECT_EQ(oCase.oFirst == oCase.oSecond, oCase.fEqual);
        EXPECT_EQ(oCase.oFirst < oCase.oSecond, oCase.fLess);
    }
}

TEST(SharedFeatureIdIndexedSetsTest, TheVectorComesWithTheFirstWrite)
{
    SharedFeatureIdIndexedSets oSets;
    EXPECT_TRUE(oSets.AreAllEmpty());
    EXPECT_EQ(oSets.GetNumSharedFeatureIdSets(), 0u);
    // Writing at index 3 of an object without a vector must yield four sets, with empty ones at 0
    // to 2.
    oSets.SetSharedFeatureIdSet(Set({7, 8}), 3);
    // This has to be an ASSERT, since the loop below takes references by index and needs those
    // slots to exist.
    ASSERT_EQ(oSets.GetNumSharedFeatureIdSets(), 4u);
    for (std::size_t i = 0; i < 3; ++i)
        EXPECT_TRUE(oSets.GetSharedFeatureIdSetRef(i).IsEmpty()) << i;
    EXPECT_EQ(oSets.GetTotalSize(), 2u);
    EXPECT_FALSE(oSets.AreAllEmpty());
    EXPECT_TRUE(oSets.IsFeatureIdInAnySet(F(DataModelIds::FEAT_VDRV_MS_RESOLUTION)));

    // Features in any set of each side.
    SharedFeatureIdIndexedSets oOther(Set({8, 9}));
    oOther.SetSharedFeatureIdSet(Set({7}), 1);
    // The other side holds 8 at index 0 and 7 at index 1, so {7, 8} comes out only if its sets are
    // merged before they are compared.
    EXPECT_TRUE(oSets.GetIntersection(oOther) == Set({7, 8}));
    // A side without a vector gives an empty result, whichever side it is.
    EXPECT_TRUE(oSets.GetIntersection(SharedFeatureIdIndexedSets()).IsEmpty());
    EXPECT_TRUE(SharedFeatureIdIndexedSets().GetIntersection(oSets).IsEmpty());
    // Intersects answers what a non-empty intersection would, in any set.
    EXPECT_TRUE(oSets.Intersects(oOther));
    EXPECT_TRUE(oOther.Intersects(oSets));
    EXPECT_TRUE(SharedFeatureIdIndexedSets(Set({9})).Intersects(oOther));
    // Both sides have a vector here, so the answer comes from comparing the features and not from
    // the early return.
    EXPECT_FALSE(SharedFeatureIdIndexedSets(Set({1, 2})).Intersects(oSets));
    EXPECT_FALSE(oSets.Intersects(SharedFeatureIdIndexedSets()));
    EXPECT_FALSE(SharedFeatureIdIndexedSets().Intersects(oSets));

    const SharedFeatureIdIndexedSets oShared = oSets;
    const SharedFeatureIdIndexedSets oDeep = oSets.CreateDeepCopy();
    // The change is made inside a set, not in the vector, so this also shows that the deep copy
    // cloned the sets themselves.
    oSets.GetSharedFeatureIdSetRef(0).InsertFeatureId(F(DataModelIds::FEAT_ANY));
    EXPECT_TRUE(oShared.IsFeatureIdInAnySet(F(DataModelIds::FEAT_ANY)));
    EXPECT_FALSE(oDeep.IsFeatureIdInAnySet(F(DataModelIds::FEAT_ANY)));
}

}  // namespace
