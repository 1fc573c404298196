// Tests of the media-size and tray conditions: the order that shares handler
// entries, the stored page-size kinds, and identity and cloning.
#include "constraintengine/mediasizeconditions.h"

#include "constraintengine/featureinfo.h"
#include "datamodel/attributes/listofvaluesitemid.h"

#include <gtest/gtest.h>

#include <random>

namespace
{
using namespace DataModelIds;

/// Registers every condition in a shared-set registry.
class RecordingHandler final : public IMediaSizeRangeConditionHandler,
                               public IMediaSizeTypeConditionHandler,
                               public ITrayMediaTypeHandler
{
public:
    void RegisterMediaSizeRangeCondition(MediaSizeRangeCondition& o) override
    {
        m_oRanges.Register(o);
    }
    void RegisterMediaSizeTypeCondition(MediaSizeTypeCondition& o) override
    {
        m_oTypes.Register(o);
    }
    // Tray conditions need a handler to be constructed, but no test here registers one, so there
    // is nothing to record.
    void RegisterTrayTypeCondition(TrayTypeCondition&) override {}

    // Public so that a test can call Register directly, without Specialize, and look at its result
    // and the number of entries.
    ConditionValSetRegistry<MediaSizeRangeCondition> m_oRanges;
    ConditionValSetRegistry<MediaSizeTypeCondition> m_oTypes;
};

// The four numbers are minimum and maximum process, then minimum and maximum cross-process, in
// millimetres. The condition keeps a pointer to the handler, so the handler must outlive it.
MediaSizeRangeCondition Range(RecordingHandler& oHandler, double d1, double d2, double d3,
                              double d4)
{
    const auto eUnits = Dimension::UNITS_MILLIMETERS;
    return MediaSizeRangeCondition(ConstrainableFeature(FEAT_VDRV_MEDIA_SIZE_OPTION), EQUAL_TO,
                                   Dimension(d1, eUnits), Dimension(d2, eUnits),
                                   Dimension(d3, eUnits), Dimension(d4, eUnits), oHandler,
                                   ConditionOptions());
}

TEST(MediaSizeRangeConditionTest, TheOrderIsAStrictWeakOrderNearRoundingEdges)
{
    RecordingHandler oHandler;
    // A fixed seed makes the generator repeat its sequence, so a failure can be reproduced with
    // the same build. The order in which the four draws below are evaluated is unspecified, so
    // another toolchain may assign them to different bounds.
    std::mt19937 oRandom(20261231);
    // Bounds a hair either side of the rounding edges of thousandths and
    // hundredths of a millimetre.
    const double adEdges[] = {0.0, 0.0004999, 0.0005, 0.0005001, 0.004999, 0.005, 0.005001, 1.0};
    // Both ends are inclusive, so 0 to 7 covers the eight edges; the range has to change with the
    // array.
    std::uniform_int_distribution<int> oPick(0, 7);
    // All of these conditions are unbound and have default options, so CompareCommon ties and the
    // bounds alone decide the order.
    std::vector<MediaSizeRangeCondition> voConditions;
    voConditions.reserve(60);
    for (int i = 0; i < 60; ++i)
        voConditions.push_back(Range(oHandler, 100 + adEdges[oPick(oRandom)],
                                     200 + adEdges[oPick(oRandom)], 100 + adEdges[oPick(oRandom)],
                                     300 + adEdges[oPick(oRandom)]));
    // Each condition also meets itself and its duplicates in the inner loops, which exercises the
    // equal case as well as the ordered ones.
    for (const auto& oA : voConditions)
    {
        EXPECT_FALSE(oA < oA);
        for (const auto& oB : voConditions)
        {
            EXPECT_FALSE(oA < oB && oB < oA);
            // Incomparable means equal, and equal agrees with the order.
            EXPECT_EQ(!(oA < oB) && !(oB < oA), oA == oB);
            for (const auto& oC : voConditions)
            {
                // Transitivity written as an implication: it fails only when A < B and B < C hold
                // but A < C does not.
                EXPECT_TRUE(!(oA < oB && oB < oC) || oA < oC);
            }
        }
    }
}

TEST(MediaSizeRangeConditionTest, EqualConditionsShareOneRegisteredSet)
{
    RecordingHandler oHandler;
    // In thousandths, 100.0001 and 100.0004 both round to 100000, while 100.002 gives 100002. A
    // and B must therefore share an entry and C needs its own.
    MediaSizeRangeCondition oA = Range(oHandler, 100.0001, 200, 100, 300);
    MediaSizeRangeCondition oB = Range(oHandler, 100.0004, 200, 100, 300);
    MediaSizeRangeCondition oC = Range(oHandler, 100.002, 200, 100, 300);
    EXPECT_TRUE(oHandler.m_oRanges.Register(oA));
    // False means that an equal condition was already there and no entry was added.
    EXPECT_FALSE(oHandler.m_oRanges.Register(oB));
    EXPECT_TRUE(oHandler.m_oRanges.Register(oC));
    // Compares addresses, not contents: two separate empty sets would have equal contents without
    // being shared.
    EXPECT_EQ(oA.GetValSet().Get(), oB.GetValSet().Get());
    EXPECT_NE(oA.GetValSet().Get(), oC.GetValSet().Get());
    EXPECT_EQ(oHandler.m_oRanges.GetNumberOfEntries(), 2u);
}

TEST(MediaSizeTypeConditionTest, CombinedKindsAreStoredAsTheirMembers)
{
    RecordingHandler oHandler;
    struct Case
    {
        PageSizeTypeEnum eKind;
        std::vector<PageSizeTypeEnum> veStored;
    };
    const Case aoCases[] = {
        {PST_ANY_CUSTOM, {PST_VELKOR_CUSTOM, PST_TRANSIENT, PST_MS_CUSTOM}},
        {PST_ANY_VELKOR_NAMED, {PST_VELKOR_STANDARD, PST_VELKOR_ENVELOPE}},
        {PST_ANY_VELKOR_OR_MS_NAMED, {PST_VELKOR_STANDARD, PST_VELKOR_ENVELOPE, PST_MS_STANDARD}},
        {PST_ANY_STANDARD_SIZE, {PST_VELKOR_STANDARD, PST_MS_STANDARD}},
        {PST_PRIVATE, {PST_PRIVATE}},
    };
    // The last case has no expansion and takes the default branch. Vector equality checks the
    // order of the stored kinds too, and the final check makes the round trip back to the kind
    // passed in.
    for (const Case& o : aoCases)
    {
        SCOPED_TRACE(o.eKind);
        const MediaSizeTypeCondition oCondition(ConstrainableFeature(FEAT_VDRV_MEDIA_SIZE_OPTION),
                                                EQUAL_TO, o.eKind, oHandler, ConditionOptions());
        EXPECT_EQ(oCondition.GetPageSizeTypes(), o.veStored);
        EXPECT_EQ(oCondition.GetPageSizeType(), o.eKind);
    }
}

TEST(TrayTypeConditionTest, UnboundConditionsAnswerTheDefaultPathAndCloneUnbound)
{
    RecordingHandler oHandler;
    // Specialize is never called on this condition, so it has no feature state and must answer
    // with the default path.
    const TrayTypeCondition oTray(ConstrainableFeature(FEAT_VDRV_MEDIA_SIZE_OPTION), EQUAL_TO, 1,
                                  oHandler, ConditionOptions());
    const FeatureIdWithContext oDefault(FeatureId(FEAT_MEDIA_COL), ListOfValuesItemId(193));
    EXPECT_TRUE(oTray.GetTrayOptionFeature()->IsEqual(oDefault));
    // The criterion has to survive the rebuild while the value set starts empty, and the result
    // must still equal its source.
    const SharedPtr<IConditionMkII> poFresh = oTray.CloneToPreSpecializeState();
    EXPECT_EQ(static_cast<TrayTypeCondition&>(*poFresh).GetTrayCriterion(), 1u);
    EXPECT_EQ(static_cast<TrayTypeCondition&>(*poFresh).GetValSet()->GetSize(), 0u);
    EXPECT_TRUE(poFresh->IsEqual(oTray));
    // Different classes on the same feature are never equal.
    const MediaSizeTypeCondition oType(ConstrainableFeature(FEAT_VDRV_MEDIA_SIZE_OPTION), EQUAL_TO,
                                       PST_PRIVATE, oHandler, ConditionOptions());
    // The differing class enums must end the comparison before the static_cast to the wrong type
    // is reached.
    EXPECT_FALSE(oType.IsEqual(oTray));
    EXPECT_FALSE(Range(oHandler, 1, 2, 3, 4).IsEqual(oType));
}

}  // namespace
