#include "datamodel/attributes/sharedfeatureidsetmap.h"

#include "datamodel/attributes/featureid.h"
#include "datamodel/attributes/featureidwithcontext.h"
#include "datamodel/attributes/listofvalues.h"
#include "datamodel/attributes/optionvalue.h"

#include <gtest/gtest.h>

namespace
{

FeatureId F(std::int32_t i)
{
    return FeatureId(static_cast<DataModelIds::tagFeatureEnum>(i));
}

FeatureIdWithContext Path(std::int32_t i)
{
    return FeatureIdWithContext(F(i));
}

SharedFeatureIdSet OneFeature(std::int32_t i)
{
    SharedFeatureIdSet oSet;
    oSet.InsertFeatureId(F(i));
    return oSet;
}

TEST(SharedFeatureIdSetMapTest, AMissIsBuiltFromTheListAndKept)
{
    ListOfValues oList;
    oList.AddAttributeValue(
        std::make_unique<OptionValue>(F(DataModelIds::FEAT_VDRV_MS_UNI_PRINT_OPT)));
    oList.AddAttributeValue(std::make_unique<OptionValue>(F(20)));
    SharedFeatureIdSetMap oCache(CVString(u"test"));
    EXPECT_TRUE(oCache.FindFeatureIdSet(Path(7)).IsEmpty());
    const SharedFeatureIdSet oBuilt = oCache.GetFeatureIdSet(Path(7), oList);
    EXPECT_EQ(oBuilt.GetSize(), 2u);
    EXPECT_TRUE(oBuilt.IsFeatureIdInSet(F(20)));
    oList.DeleteAllAttributes();
    // The cached set answers until it is replaced.
    EXPECT_EQ(oCache.GetFeatureIdSet(Path(7), oList).GetSize(), 2u);
    EXPECT_TRUE(oCache.ReplaceFeatureIdSet(Path(7), oList).IsEmpty());
    EXPECT_TRUE(oCache.RemoveFeatureIdSet(Path(7)));
    EXPECT_FALSE(oCache.RemoveFeatureIdSet(Path(7)));
}

TEST(SharedFeatureIdSetMapTest, UnboundedNeverEvicts)
{
    SharedFeatureIdSetMap oCache(CVString(u"test"));
    for (std::int32_t i = 2; i < 500; ++i)
        oCache.GetFeatureIdSetBuiltFromList(Path(i), [i] { return OneFeature(i); });
    EXPECT_EQ(oCache.GetNumberOfEntries(), 498u);
}

TEST(SharedFeatureIdSetMapTest, BoundedEvictsTheLowestRankedEntries)
{
    SharedFeatureIdSetMap oCache(CVString(u"test"));
    oCache.SetBounded(true, 3, 1);
    for (std::int32_t i = 2; i <= 4; ++i)
        oCache.GetFeatureIdSetBuiltFromValues(Path(i), [i] { return OneFeature(i); });
    // Entry 2 is used often: it outranks the idle entry 3, which goes first.
    for (int n = 0; n < 5; ++n)
        oCache.FindFeatureIdSet(Path(2));
    oCache.GetFeatureIdSetBuiltFromList(Path(5), [] { return OneFeature(5); });
    EXPECT_EQ(oCache.GetNumberOfEntries(), 3u);
    EXPECT_FALSE(oCache.FindFeatureIdSet(Path(2)).IsEmpty());
    EXPECT_TRUE(oCache.FindFeatureIdSet(Path(3)).IsEmpty());
    EXPECT_FALSE(oCache.FindFeatureIdSet(Path(5)).IsEmpty());
}

TEST(SharedFeatureIdSetMapTest, EvictingAsManyAsTheCapacityKeepsOnlyTheNewEntry)
{
    SharedFeatureIdSetMap oCache(CVString(u"test"));
    oCache.SetBounded(true, 2, 2);
    for (std::int32_t i = 2; i <= 4; ++i)
        oCache.GetFeatureIdSetBuiltFromList(Path(i), [i] { return OneFeature(i); });
    EXPECT_EQ(oCache.GetNumberOfEntries(), 1u);
    EXPECT_FALSE(oCache.FindFeatureIdSet(Path(4)).IsEmpty());

    SharedFeatureIdSetMap oNone(CVString(u"none"));
    oNone.SetBounded(true, 0, 0);
    EXPECT_EQ(oNone.GetFeatureIdSetBuiltFromList(Path(2), [] { return OneFeature(2); }).GetSize(),
              1u);
    EXPECT_EQ(oNone.GetNumberOfEntries(), 0u);
}

}  // namespace
