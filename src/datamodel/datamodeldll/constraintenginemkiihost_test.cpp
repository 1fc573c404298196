// Tests of the constraint engine over a data model of the real settings
// store, capabilities manager and observer managers: definitions expanded,
// cycles run by changes made through feature references, and the states the
// user interface reads.
#include "datamodel/datamodeldll/constraintenginemkiihost.h"

#include "constraintengine/condition.h"
#include "constraintengine/constraintenginemkii.h"
#include "constraintengine/constraintmkii.h"
#include "constraintengine/constraintmkiidefinition.h"
#include "constraintengine/optionfeatureinfo.h"
#include "constraintengine/stateinfomanagermkii.h"
#include "datamodel/attributes/featureidlist.h"
#include "datamodel/featureref/featureref_test_internal.h"
#include "datamodel/featureref/optionfeatureref.h"

#include <gtest/gtest.h>

namespace
{
using namespace DataModelIds;

constexpr tagFeatureEnum FEAT_SIDES = tagFeatureEnum(46);
constexpr tagFeatureEnum FEAT_OUTPUT_BIN = tagFeatureEnum(139);
constexpr tagValueEnum VAL_ONE_SIDED = tagValueEnum(5420);
constexpr tagValueEnum VAL_TWO_SIDED_LONG = tagValueEnum(5421);
constexpr tagValueEnum VAL_TWO_SIDED_SHORT = tagValueEnum(5422);
constexpr tagValueEnum VAL_STACKER = tagValueEnum(6386);
constexpr tagValueEnum VAL_STACKER1 = tagValueEnum(6387);
constexpr tagValueEnum VAL_STACKER2 = tagValueEnum(6388);

FeatureIdWithContext Top(tagFeatureEnum eFeature)
{
    return FeatureIdWithContext(FeatureId(eFeature));
}

/// A data model with sides and output-bin supported at the job, and the
/// engine and its host over it.
class ConstraintEngineTest : public ::testing::Test
{
protected:
    ConstraintEngineTest()
        : m_poHost(new ConstraintEngineMkIIHost(m_oModel, m_oModel.m_oFeatureChanges)),
          m_oEngine(m_poHost.StaticCast<IConstraintEngineMkIIHost>())
    {
        FeatureIdList oList;
        oList.AddFeature(FEAT_SIDES);
        oList.AddFeature(FEAT_OUTPUT_BIN);
        m_oModel.m_oCapabilities.AddListOfFeaturesSupportedCapability(FeatureIdWithContext(), oList,
                                                                      true);
        m_oModel.m_oCapabilities.AddOptionsCapability(
            Top(FEAT_SIDES),
            {ValueId(VAL_ONE_SIDED), ValueId(VAL_TWO_SIDED_LONG), ValueId(VAL_TWO_SIDED_SHORT)},
            false);
        m_oModel.m_oCapabilities.AddOptionsCapability(
            Top(FEAT_OUTPUT_BIN),
            {ValueId(VAL_STACKER), ValueId(VAL_STACKER1), ValueId(VAL_STACKER2)}, false);
        m_oModel.m_oCapabilities.AddRequiredFeature(FeatureIdWithContext(), FeatureId(FEAT_SIDES),
                                                    true);
        m_oModel.m_oCapabilities.AddRequiredFeature(FeatureIdWithContext(),
                                                    FeatureId(FEAT_OUTPUT_BIN), true);
    }

    void Add(const Condition& oTrigger, const Condition& oTarget,
             const ConstraintMkIIOptions& oOptions = ConstraintMkIIOptions())
    {
        m_oEngine.AddConstraintDefinition(SharedPtr<ConstraintMkIIDefinition>(
            new ConstraintMkIIDefinition(oTrigger, oTarget, oOptions)));
    }
    void Start()
    {
        m_poHost->FillFeatureOrder(m_oEngine);
        m_oEngine.Initialize();
    }
    OptionFeatureRef Ref(tagFeatureEnum eFeature)
    {
        return OptionFeatureRef(m_oModel.GetFeatureRefComponents(), Top(eFeature));
    }
    ValueId Current(tagFeatureEnum eFeature)
    {
        ValueId oValue;
        if (m_oModel.m_oCurrent.GetOptionValue(Top(eFeature), oValue) != SETTING_SPECIFIED)
            return ValueId(VAL_UNSPECIFIED);
        return oValue;
    }

    TestDataModel m_oModel;
    SharedPtr<ConstraintEngineMkIIHost> m_poHost;
    ConstraintEngineMkII m_oEngine;
};

TEST_F(ConstraintEngineTest, ARestrictionChangesTheTargetWhenTheTriggerIsSet)
{
    // sides = two-sided-long-edge => output-bin != stacker
    Add(Condition(FEAT_SIDES, EQUAL_TO, VAL_TWO_SIDED_LONG, ConditionOptions()),
        Condition(FEAT_OUTPUT_BIN, NOT_EQUAL_TO, VAL_STACKER, ConditionOptions()));
    Start();
    ASSERT_EQ(m_oEngine.GetConstraints().size(), 1u);
    EXPECT_FALSE(m_oEngine.GetConstraints()[0]->IsRestrictionSuppressed());
    // Row 252 of the order, after one skipped row: 252 + 10 - 1.
    EXPECT_EQ(m_oEngine.GetFeatureOrderIndex(Top(FEAT_SIDES)), 261u);
    Ref(FEAT_OUTPUT_BIN).SetValue(ValueId(VAL_STACKER));
    Ref(FEAT_SIDES).SetValue(ValueId(VAL_ONE_SIDED));
    EXPECT_EQ(Current(FEAT_OUTPUT_BIN).GetValueEnum(), VAL_STACKER);

    Ref(FEAT_SIDES).SetValue(ValueId(VAL_TWO_SIDED_LONG));
    EXPECT_EQ(Current(FEAT_SIDES).GetValueEnum(), VAL_TWO_SIDED_LONG);
    // The first supported value that the restriction leaves free.
    EXPECT_EQ(Current(FEAT_OUTPUT_BIN).GetValueEnum(), VAL_STACKER1);

    // The value is shown disabled while the trigger holds.
    const SharedPtr<StateInfoManagerMkII> poStates = m_oEngine.GetStateInfoManager();
    std::vector<InterpretedState> voStates;
    CVString sInfo, sCbr;
    poStates->GetOptionInterpretedStates(Top(FEAT_OUTPUT_BIN),
                                         {ValueId(VAL_STACKER), ValueId(VAL_STACKER1)}, voStates,
                                         true, sInfo, sCbr);
    ASSERT_EQ(voStates.size(), 2u);
    EXPECT_TRUE(voStates[0].IsDisabled());
    EXPECT_FALSE(voStates[1].IsDisabled());
}

}  // namespace
