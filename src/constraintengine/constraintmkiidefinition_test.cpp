// Tests of constraint definitions: ids, normalisation, expansion over the
// represented contexts, origin strings and the comments of the metadata.
#include "constraintengine/constraintmkiidefinition.h"

#include "constraintengine/disablecondition.h"
#include "constraintengine/simplecondition.h"
#include "constraintengine/stateinfomanagermkii.h"
#include "datamodel/datamodeldll/constraintengine_testsupport.h"

#include <gtest/gtest.h>

namespace
{
using namespace DataModelIds;
using namespace constraintenginetest;

// Checks constraint definitions from construction to their effect in a running engine. The first
// tests need no engine: they cover ids and equality, the origin strings and the splitting of
// comments. The fixture-based tests add definitions, initialise an engine and then inspect the
// resulting constraints, their bound paths, their options or the marks left on feature states.
// Definitions have to be added before the engine is initialised, because the expansion under test
// happens at that point.
TEST(ConstraintMkIIDefinitionTest, IdsGrowWithEveryConstructionAndOrderDefinitions)
{
    const Condition oTrigger(FEAT_SIDES, EQUAL_TO, VAL_ONE_SIDED, ConditionOptions());
    const ConstraintMkIIDefinition oFirst(oTrigger, oTrigger, ConstraintMkIIOptions());
    const ConstraintMkIIDefinition oSecond(oTrigger, oTrigger, ConstraintMkIIOptions());
    // NOLINTNEXTLINE(performance-unnecessary-copy-initialization): the copy is tested
    const ConstraintMkIIDefinition oCopy(oFirst);
    // Only the order is checked, not exact numbers, because the counter is shared by the whole
    // library and other tests draw from it too.
    EXPECT_GT(oSecond.GetConstraintDefinitionId(), oFirst.GetConstraintDefinitionId());
    EXPECT_GT(oCopy.GetConstraintDefinitionId(), oSecond.GetConstraintDefinitionId());
    EXPECT_TRUE(oFirst < oSecond);
    // The copy shares its source's conditions and options, so the contents match, while operator==
    // still tells the two objects apart.
    EXPECT_TRUE(oFirst.Equals(oCopy));
    EXPECT_FALSE(oFirst == oCopy);
}

// Walks one definition through the three wordings in turn, so each step builds on the state left
// by the one before.
TEST(ConstraintMkIIDefinitionTest, OriginStringsByGuid)
{
    const Condition oTrigger(FEAT_SIDES, EQUAL_TO, VAL_ONE_SIDED, ConditionOptions());
    ConstraintMkIIDefinition oDefinition(oTrigger, oTrigger, ConstraintMkIIOptions());
    oDefinition.SetDebugOriginStrings(CVString(u"a.cpp"), 12, CVString(u"T"), CVString(u"U"),
                                      CVString(u"<x/>"));
    EXPECT_EQ(oDefinition.GetDebugOriginLocationString(), CVString(u"Added in a.cpp - Line: 12"));
    EXPECT_EQ(oDefinition.GetDebugOriginMacroString(), CVString(u"ADD_CONSTRAINT( T, U );"));
    // The XML was passed in but is kept only in the Master.vcq case, so it is still empty here.
    EXPECT_EQ(oDefinition.GetXmlDebugOutputString(), CVString());
    // From here on a GUID is set, which adds a third argument to the macro text.
    oDefinition.SetXmlGuidString(CVString(u"G1"));
    oDefinition.SetDebugOriginStrings(CVString(u"a.cpp"), 12, CVString(u"T"), CVString(u"U"),
                                      CVString(u"<x/>"));
    EXPECT_EQ(oDefinition.GetDebugOriginMacroString(),
              CVString(u"ADD_CONSTRAINT( T, U, L\"G1\" );"));
    // The GUID is still G1. The marker text in the target now selects the last wording, which has
    // to clear the macro left by the previous call.
    oDefinition.SetDebugOriginStrings(CVString(u"a.cpp"), 12, CVString(u"T"),
                                      CVString(u"*shpTriggerCondition"), CVString(u"<x/>"));
    EXPECT_EQ(oDefinition.GetDebugOriginLocationString(),
              CVString(u"Added in Master.vcq file - GUID: G1"));
    EXPECT_EQ(oDefinition.GetDebugOriginMacroString(), CVString());
    EXPECT_EQ(oDefinition.GetXmlDebugOutputString(), CVString(u"<x/>"));
}

TEST(ConstraintMetaDataTest, CommentsSplitAtTheMarker)
{
    // The first line is only a context name and turns blank once that is removed. The spaces
    // around the first comment test the trimming, "more" tests the joining, and the empty line
    // must not end or extend a comment.
    const ConstraintMetaData oMeta(CVString(
        u"CECIE_ADD_DI_COMMON_CONSTRAINTS\n  ::COMMENT:: first  \nmore\n\n::COMMENT:: second\n"));
    const std::vector<CVString> vsComments = oMeta.GetConstraintCommentStrings();
    ASSERT_EQ(vsComments.size(), 2u);
    // The line break is appended when the second marker closes this comment; the second comment is
    // closed by the end of the text and gets none.
    EXPECT_EQ(vsComments[0], CVString(u"first more\r\n"));
    EXPECT_EQ(vsComments[1], CVString(u"second"));
}

// Adds a way to name a feature in several contexts, so that the tests can choose how many states
// each side of a definition contributes.
class ConstraintExpansionTest : public ConstraintEngineTest
{
protected:
    // FEAT_JOB stands for the empty path, the others for the path that Top gives. The test below
    // rebuilds its expected paths by the same rule, so the two must change together.
    static ConstrainableFeature In(tagFeatureEnum eFeature,
                                   std::initializer_list<tagFeatureEnum> aeContexts)
    {
        ContextSet oContexts;
        for (const tagFeatureEnum e : aeContexts)
            oContexts.Add(e == FEAT_JOB ? FeatureIdWithContext() : Top(e));
        return ConstrainableFeature(FeatureId(eFeature), oContexts, SET_INCLUDE);
    }
};

// Checks both the number of constraints and which states were paired, since a wrong pairing could
// still give the right count.
TEST_F(ConstraintExpansionTest, OneEngineConstraintPerPassPairingByPosition)
{
    // Keep this a plain aggregate: the arrays behind the initializer_list members then live as
    // long as aoCases. With a constructor taking the lists, they would be gone before the loop
    // reads them.
    struct Case
    {
        const char* pszName;
        std::initializer_list<tagFeatureEnum> aeTrigger, aeTarget;
        std::size_t uConstraints;
    };
    const Case aoCases[] = {
        {"one and one", {FEAT_JOB}, {FEAT_JOB}, 1},
        {"one and three", {FEAT_JOB}, {FEAT_JOB, FEAT_COVER_FRONT, FEAT_COVER_BACK}, 3},
        {"three and three",
         {FEAT_JOB, FEAT_COVER_FRONT, FEAT_COVER_BACK},
         {FEAT_JOB, FEAT_COVER_FRONT, FEAT_COVER_BACK},
         3},
        // Unequal counts: the largest passes, the shorter repeats its last.
        {"two and three",
         {FEAT_JOB, FEAT_COVER_FRONT},
         {FEAT_JOB, FEAT_COVER_FRONT, FEAT_COVER_BACK},
         3},
    };
    for (const Case& o : aoCases)
    {
        SCOPED_TRACE(o.pszName);
        // Each case gets its own engine, so the constraint count is not affected by the cases
        // before it.
        ConstraintEngineMkII oEngine(m_poHost.StaticCast<IConstraintEngineMkIIHost>());
        oEngine.AddConstraintDefinition(
            SharedPtr<ConstraintMkIIDefinition>(new ConstraintMkIIDefinition(
                Condition(In(FEAT_SIDES, o.aeTrigger), EQUAL_TO, VAL_ONE_SIDED, ConditionOptions()),
                Condition(In(FEAT_OUTPUT_BIN, o.aeTarget), NOT_EQUAL_TO, VAL_STACKER,
                          ConditionOptions()),
                ConstraintMkIIOptions())));
        oEngine.Initialize();
        // An assertion rather than an expectation, because the loop below indexes the constraints
        // up to this count.
        ASSERT_EQ(oEngine.GetConstraints().size(), o.uConstraints);
        const std::size_t uLast = o.aeTrigger.size() - 1;
        for (std::size_t u = 0; u < o.uConstraints; ++u)
        {
            // The cast is unchecked and relies on both sides being built from plain feature
            // comparisons above.
            const auto& oTrigger =
                static_cast<const SimpleCondition&>(oEngine.GetConstraints()[u]->GetTrigger());
            const auto& oTarget =
                static_cast<const SimpleCondition&>(oEngine.GetConstraints()[u]->GetTarget());
            // Repeats the expansion's rule: in "two and three", uLast is 1, so pass 2 pairs the
            // trigger's front cover again with the target's back cover.
            const tagFeatureEnum eTriggerContext = *(o.aeTrigger.begin() + std::min(u, uLast));
            // The target is indexed without a limit, so each case needs at least as many target
            // contexts as constraints. A case with the longer list on the trigger side would read
            // past the end.
            const tagFeatureEnum eTargetContext = *(o.aeTarget.begin() + u);
            const FeatureIdWithContext oTriggerPath(
                eTriggerContext == FEAT_JOB ? FeatureIdWithContext() : Top(eTriggerContext),
                FeatureId(FEAT_SIDES));
            const FeatureIdWithContext oTargetPath(
                eTargetContext == FEAT_JOB ? FeatureIdWithContext() : Top(eTargetContext),
                FeatureId(FEAT_OUTPUT_BIN));
            EXPECT_TRUE(oTrigger.GetFeatureInfo()->GetFeatureIdWithContext().IsEqual(oTriggerPath));
            EXPECT_TRUE(oTarget.GetFeatureInfo()->GetFeatureIdWithContext().IsEqual(oTargetPath));
        }
    }
}

// The usable definition is added last, so the test also shows that the two left out before it
// don't stop the expansion.
TEST_F(ConstraintExpansionTest, AFeatureWithoutAStateAddsNoConstraintAndNeverFails)
{
    // Resolutions have no state class: a definition on one is left out
    // whole, on either side, and the engine keeps the others.
    const FeatureId oResolution(CVString(u"printer-resolution"));
    ConstraintEngineMkII oEngine(m_poHost.StaticCast<IConstraintEngineMkIIHost>());
    oEngine.AddConstraintDefinition(
        SharedPtr<ConstraintMkIIDefinition>(new ConstraintMkIIDefinition(
            Condition(FEAT_SIDES, EQUAL_TO, VAL_ONE_SIDED, ConditionOptions()),
            Condition(DisableCondition(ConstrainableFeature(oResolution), SET_INCLUDE, ValSet())),
            ConstraintMkIIOptions())));
    // The same two conditions with the sides swapped, so the feature without a state is now met in
    // the trigger's entries.
    oEngine.AddConstraintDefinition(
        SharedPtr<ConstraintMkIIDefinition>(new ConstraintMkIIDefinition(
            Condition(DisableCondition(ConstrainableFeature(oResolution), SET_INCLUDE, ValSet())),
            Condition(FEAT_SIDES, EQUAL_TO, VAL_ONE_SIDED, ConditionOptions()),
            ConstraintMkIIOptions())));
    oEngine.AddConstraintDefinition(
        SharedPtr<ConstraintMkIIDefinition>(new ConstraintMkIIDefinition(
            Condition(FEAT_SIDES, EQUAL_TO, VAL_ONE_SIDED, ConditionOptions()),
            Condition(FEAT_OUTPUT_BIN, NOT_EQUAL_TO, VAL_STACKER, ConditionOptions()),
            ConstraintMkIIOptions())));
    ASSERT_NO_THROW(oEngine.Initialize());
    // Must hold before the next check, which reads element 0.
    ASSERT_EQ(oEngine.GetConstraints().size(), 1u);
    // The target's feature identifies the survivor: only the third definition has the output bin
    // as its target.
    EXPECT_EQ(static_cast<const SimpleCondition&>(oEngine.GetConstraints()[0]->GetTarget())
                  .GetFeatureInfo()
                  ->GetFeatureIdWithContext()
                  .GetSetting()
                  .GetFeatureEnum(),
              FEAT_OUTPUT_BIN);
}

// Covers both branches of the default: the first definition leaves the behaviour open and receives
// one, the second names its own and keeps it.
TEST_F(ConstraintExpansionTest, ADisableTargetGetsDisableControlsOnTheDefinitionsOwnOptions)
{
    // Passed by reference and checked again after the start, to show that the default went into
    // the definition's copy and not into the caller's object.
    const ConstraintMkIIOptions oCallers;
    const auto poDefinition = SharedPtr<ConstraintMkIIDefinition>(new ConstraintMkIIDefinition(
        Condition(FEAT_SIDES, EQUAL_TO, VAL_ONE_SIDED, ConditionOptions()),
        Condition(DisableCondition(ConstrainableFeature(FEAT_OUTPUT_BIN), SET_INCLUDE,
                                   ValSet(VAL_STACKER))),
        oCallers));
    m_oEngine.AddConstraintDefinition(poDefinition);
    const auto poKept = SharedPtr<ConstraintMkIIDefinition>(new ConstraintMkIIDefinition(
        Condition(FEAT_SIDES, EQUAL_TO, VAL_ONE_SIDED, ConditionOptions()),
        Condition(DisableCondition(ConstrainableFeature(FEAT_OUTPUT_BIN), SET_INCLUDE,
                                   ValSet(VAL_STACKER))),
        ConstraintMkIIOptions(ConstraintMkIIOptions::DBE_DISABLE_CONTROLS_AND_CLEAR)));
    m_oEngine.AddConstraintDefinition(poKept);
    // The default is filled in during initialisation, so reading the options before this call
    // would still show the behaviour as unspecified.
    Start();
    EXPECT_EQ(poDefinition->GetConstraintOptions().GetDisableBehaviorEnum(),
              ConstraintMkIIOptions::DBE_DISABLE_CONTROLS);
    EXPECT_EQ(poKept->GetConstraintOptions().GetDisableBehaviorEnum(),
              ConstraintMkIIOptions::DBE_DISABLE_CONTROLS_AND_CLEAR);
    EXPECT_FALSE(oCallers.IsDisableBehaviorSpecified());
    // A disable target cannot take part in a capability constraint.
    EXPECT_EQ(m_oEngine.GetConstraints()[0]->GetOptions().GetAllowOrPreventCapabilityRemovalEnum(),
              ConstraintMkIIOptions::CRE_PREVENT_CAPABILITY_REMOVAL);
}

// Takes the trigger from off to on and off again, so that both setting and withdrawing the mark
// are seen.
TEST_F(ConstraintExpansionTest, ADisableTargetMarksTheWholeFeatureWhileTheTriggerHolds)
{
    Add(Condition(FEAT_SIDES, EQUAL_TO, VAL_TWO_SIDED_LONG, ConditionOptions()),
        Condition(DisableCondition(ConstrainableFeature(FEAT_OUTPUT_BIN), SET_INCLUDE, ValSet())));
    Start();
    // Starts from a value that doesn't meet the trigger, so the mark checked later can only come
    // from the change to two-sided.
    Ref(FEAT_SIDES).SetValue(ValueId(VAL_ONE_SIDED));
    EXPECT_TRUE(State(FEAT_OUTPUT_BIN)->GetFeatureDisablingConstraints().empty());
    Ref(FEAT_SIDES).SetValue(ValueId(VAL_TWO_SIDED_LONG));
    EXPECT_EQ(State(FEAT_OUTPUT_BIN)->GetFeatureDisablingConstraints().size(), 1u);
    // Asks for the interpreted state as well, so the mark has to reach what the state manager
    // reports and not just the list on the feature state.
    EXPECT_TRUE(m_oEngine.GetStateInfoManager()
                    ->GetFeatureInterpretedState(Top(FEAT_OUTPUT_BIN))
                    ->IsDisabled());
    // The list must be empty again; a mark left behind would keep the feature disabled after its
    // reason is gone.
    Ref(FEAT_SIDES).SetValue(ValueId(VAL_ONE_SIDED));
    EXPECT_TRUE(State(FEAT_OUTPUT_BIN)->GetFeatureDisablingConstraints().empty());
}

}  // namespace
