// The lowest trigger priority of a set of constraints is the smallest of the
// triggers' priorities: a value that several restrictions disable is held by
// the strongest of them (the one whose trigger gives way least), and
// rectification falls back on the blocked candidate whose strongest
// restriction is the weakest.
#include "constraintengine/optionfeatureinfo.h"
#include "datamodel/datamodeldll/constraintengine_testsupport.h"

#include <gtest/gtest.h>

namespace
{
using namespace DataModelIds;
using namespace constraintenginetest;

/// The engine fixture with media-type and feed-orientation supported as
/// well. In the feature order sides comes first, then output-bin, then
/// feed-orientation, then media-type.
class TriggerPriorityTest : public ConstraintEngineTest
{
protected:
    TriggerPriorityTest()
    {
        FeatureIdList oList;
        oList.AddFeature(FEAT_MEDIA_TYPE);
        oList.AddFeature(FEAT_FEED_ORIENTATION);
        m_oModel.m_oCapabilities.AddListOfFeaturesSupportedCapability(FeatureIdWithContext(), oList,
                                                                      true);
        m_oModel.m_oCapabilities.AddOptionsCapability(
            Top(FEAT_MEDIA_TYPE),
            {ValueId(VAL_MEDIA_TYPE_STATIONERY), ValueId(VAL_MEDIA_TYPE_TRANSPARENCY)}, false);
        m_oModel.m_oCapabilities.AddOptionsCapability(
            Top(FEAT_FEED_ORIENTATION),
            {ValueId(VAL_LONG_EDGE_FIRST), ValueId(VAL_SHORT_EDGE_FIRST)}, false);
    }
    /// trigger => output-bin != eBin
    void Disable(tagFeatureEnum eFeature, tagValueEnum eValue, tagValueEnum eBin)
    {
        Add(Condition(eFeature, EQUAL_TO, eValue, ConditionOptions()),
            Condition(FEAT_OUTPUT_BIN, NOT_EQUAL_TO, eBin, ConditionOptions()));
    }
    FeaturePriority PriorityOf(tagFeatureEnum eFeature) { return State(eFeature)->GetPriority(); }
    OptionFeatureInfo& Bin() { return static_cast<OptionFeatureInfo&>(*State(FEAT_OUTPUT_BIN)); }
    /// Sides two-sided-long, media-type transparency and feed-orientation
    /// long-edge-first, with output-bin on stacker2.
    void TriggerAll()
    {
        Start();
        Ref(FEAT_OUTPUT_BIN).SetValue(ValueId(VAL_STACKER2));
        Ref(FEAT_SIDES).SetValue(ValueId(VAL_TWO_SIDED_LONG));
        Ref(FEAT_MEDIA_TYPE).SetValue(ValueId(VAL_MEDIA_TYPE_TRANSPARENCY));
        Ref(FEAT_FEED_ORIENTATION).SetValue(ValueId(VAL_LONG_EDGE_FIRST));
    }
};

bool Same(const FeaturePriority& oLeft, const FeaturePriority& oRight)
{
    return oLeft.GetComponents() == oRight.GetComponents();
}

TEST_F(TriggerPriorityTest, AValueDisabledTwiceIsHeldByTheLowerTrigger)
{
    Disable(FEAT_SIDES, VAL_TWO_SIDED_LONG, VAL_STACKER);
    Disable(FEAT_MEDIA_TYPE, VAL_MEDIA_TYPE_TRANSPARENCY, VAL_STACKER);
    TriggerAll();
    ASSERT_TRUE(FeaturePriority::IsLowerThan(PriorityOf(FEAT_SIDES), PriorityOf(FEAT_MEDIA_TYPE)));
    EXPECT_TRUE(Same(Bin().GetDisablingPriority(ValueId(VAL_STACKER)), PriorityOf(FEAT_SIDES)));
    EXPECT_TRUE(Bin().GetDisablingPriority(ValueId(VAL_STACKER1)).IsEmpty());
}

TEST_F(TriggerPriorityTest, TheRetainedFallbackIsTheCandidateHeldByTheWeakestRestriction)
{
    // stacker is held by sides (and media-type), stacker1 by feed-orientation
    // alone: feed-orientation gives way more readily than sides, so stacker1
    // is the candidate to fall back on.
    Disable(FEAT_SIDES, VAL_TWO_SIDED_LONG, VAL_STACKER);
    Disable(FEAT_MEDIA_TYPE, VAL_MEDIA_TYPE_TRANSPARENCY, VAL_STACKER);
    Disable(FEAT_FEED_ORIENTATION, VAL_LONG_EDGE_FIRST, VAL_STACKER1);
    TriggerAll();
    ASSERT_TRUE(
        FeaturePriority::IsLowerThan(PriorityOf(FEAT_SIDES), PriorityOf(FEAT_FEED_ORIENTATION)));
    ASSERT_TRUE(FeaturePriority::IsLowerThan(PriorityOf(FEAT_FEED_ORIENTATION),
                                             PriorityOf(FEAT_MEDIA_TYPE)));
    SharedPtr<OptionValue> poResult, poRestricted, poDefaultRestricted;
    FeaturePriority oHeld;
    EXPECT_FALSE(Bin().FindReplacementValue(ValSet(VAL_STACKER2), ConditionOptions(), false,
                                            poResult, poRestricted, poDefaultRestricted, oHeld));
    ASSERT_TRUE(poRestricted.Get());
    EXPECT_EQ(poRestricted->GetValueIdValueIncludeUnspecified().GetValueEnum(), VAL_STACKER1);
    EXPECT_TRUE(Same(oHeld, PriorityOf(FEAT_FEED_ORIENTATION)));
}

}  // namespace
