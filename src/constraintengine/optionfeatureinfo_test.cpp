// Tests of the option feature state over the real data model: the
// unspecified comparison, the candidate order of replacements and the
// per-value states the user interface reads.
#include "constraintengine/optionfeatureinfo.h"

#include "constraintengine/contextfeatureinfo.h"
#include "constraintengine/simplecondition.h"
#include "constraintengine/stateinfomanagermkii.h"
#include "datamodel/attributes/integervalue.h"
#include "datamodel/attributes/listofvaluesitemid.h"
#include "datamodel/datamodeldll/constraintengine_testsupport.h"
#include "utilities/utilitiesdll/textresourceloader.h"

#include <gtest/gtest.h>

namespace
{
using namespace DataModelIds;
using namespace constraintenginetest;

using OptionFeatureInfoTest = ConstraintEngineTest;

// Wraps an enum value as the AttributeValue a comparison takes. VAL_UNSPECIFIED gives a real
// object holding "unspecified", not the null pointer that IsValueSupported is given further down.
SharedPtr<AttributeValue> Option(tagValueEnum e)
{
    return SharedPtr<AttributeValue>(new OptionValue(ValueId(e)));
}

// An integer condition on an unspecified feature is decided at this step: true with
// OR_VALUE_IS_UNSPECIFIED, false without it. A real option value on the same unspecified feature
// stays CMP_NOT_DECIDED, so this step gives no verdict on it.
TEST_F(OptionFeatureInfoTest, UnspecifiedComparisonTable)
{
    Start();
    struct Case
    {
        const char* pszName;
        SharedPtr<AttributeValue> poValue;
        tagComparisonEnum eComparison;
        // True puts sides on one-sided before the comparison; false marks it unspecified.
        bool fSpecified;
        ConditionOptions oOptions;
        // One of the CMP_ codes and not a bool, since "not decided" is a third outcome that must
        // not be read as false.
        std::int32_t iResult;
    };
    // The last row pins an ordering comparison: on an unspecified feature `< unspecified` gives
    // CMP_TRUE, while `!= unspecified` gives CMP_FALSE.
    const Case aoCases[] = {
        {"integer, specified", SharedPtr<AttributeValue>(new IntegerValue(3)), EQUAL_TO, true,
         ConditionOptions(), FeatureInfo::CMP_NOT_DECIDED},
        {"integer, unspecified, or", SharedPtr<AttributeValue>(new IntegerValue(3)), EQUAL_TO,
         false, ConditionOptions(ConditionOptions::OR_VALUE_IS_UNSPECIFIED), FeatureInfo::CMP_TRUE},
        {"integer, unspecified, and", SharedPtr<AttributeValue>(new IntegerValue(3)), EQUAL_TO,
         false, ConditionOptions(), FeatureInfo::CMP_FALSE},
        {"a real option", Option(VAL_ONE_SIDED), EQUAL_TO, false, ConditionOptions(),
         FeatureInfo::CMP_NOT_DECIDED},
        {"= unspecified, specified", Option(VAL_UNSPECIFIED), EQUAL_TO, true, ConditionOptions(),
         FeatureInfo::CMP_FALSE},
        {"= unspecified, unspecified", Option(VAL_UNSPECIFIED), EQUAL_TO, false, ConditionOptions(),
         FeatureInfo::CMP_TRUE},
        {"!= unspecified, specified", Option(VAL_UNSPECIFIED), NOT_EQUAL_TO, true,
         ConditionOptions(), FeatureInfo::CMP_TRUE},
        {"!= unspecified, unspecified", Option(VAL_UNSPECIFIED), NOT_EQUAL_TO, false,
         ConditionOptions(), FeatureInfo::CMP_FALSE},
        {"< unspecified", Option(VAL_UNSPECIFIED), LESS_THAN, false, ConditionOptions(),
         FeatureInfo::CMP_TRUE},
    };
    // The rows share one model, so each sets sides itself, in either direction, and does not
    // depend on what the row before left.
    for (const Case& o : aoCases)
    {
        SCOPED_TRACE(o.pszName);
        if (o.fSpecified)
            Ref(FEAT_SIDES).SetValue(ValueId(VAL_ONE_SIDED));
        else
            m_oModel.m_oCurrent.SetIsSpecified(Top(FEAT_SIDES), false);
        SharedPtr<FeatureInfo> poState = State(FEAT_SIDES);
        // The unspecified branch above writes to the model directly and not through the feature
        // reference. Without this call a row could be judged on the value cached for an earlier
        // row.
        poState->InvalidateCachedValue();
        EXPECT_EQ(poState->EvaluateUnspecifiedComparison(o.eComparison, o.poValue, o.oOptions),
                  o.iResult);
    }
}

// The order shown is preferred alternate, then default, then supported values by ascending enum.
// No row expects unspecified; the feature that may be left unset has its own test with
// OptionalOutputBinTest.
TEST_F(OptionFeatureInfoTest, ReplacementCandidatesComeInTheirFixedOrder)
{
    Start();
    // Each row searches with `fWantInSet` false, as `output-bin != stacker-2` would, so stacker-2
    // is the value that must not win.
    const ValSet oNotStacker2(VAL_STACKER2);
    struct Case
    {
        const char* pszName;
        ConditionOptions oOptions;
        tagValueEnum eDefault;  // VAL_UNSPECIFIED: no default
        tagValueEnum eResult;
    };
    // The second and third rows would give another result under another order. In the third,
    // stacker is both the default and the lowest supported value, yet stacker-1 wins as the
    // preferred alternate.
    const Case aoCases[] = {
        // Every supported value ascending: stacker is the lowest enum.
        {"supported values", ConditionOptions(), VAL_UNSPECIFIED, VAL_STACKER},
        // The default comes before the supported values.
        {"default", ConditionOptions(), VAL_STACKER1, VAL_STACKER1},
        // The preferred alternate comes first of all.
        {"preferred alternate", ConditionOptions(ValueId(VAL_STACKER1)), VAL_STACKER, VAL_STACKER1},
        // A candidate that fails the comparison is passed over.
        {"failing preferred alternate", ConditionOptions(ValueId(VAL_STACKER2)), VAL_UNSPECIFIED,
         VAL_STACKER},
    };
    for (const Case& o : aoCases)
    {
        SCOPED_TRACE(o.pszName);
        TestDataModel& oModel = m_oModel;
        // The defaults belong to the shared model, so a row without one must clear what the row
        // before set. Otherwise the last row would still have stacker as its default and get the
        // expected stacker from the default, not from the supported values.
        if (o.eDefault != VAL_UNSPECIFIED)
            oModel.GetStandardDefaults().SetOptionValue(Top(FEAT_OUTPUT_BIN), ValueId(o.eDefault));
        else
            oModel.GetStandardDefaults().SetIsSpecified(Top(FEAT_OUTPUT_BIN), false);
        // A fresh state reads the default again.
        OptionFeatureInfo oFresh(Top(FEAT_OUTPUT_BIN), &m_oEngine);
        SharedPtr<OptionValue> poResult, poRestricted, poDefaultRestricted;
        FeaturePriority oPriority;
        // ASSERT, because the next check dereferences `poResult`, which holds a value only when a
        // free candidate was found.
        ASSERT_TRUE(oFresh.FindReplacementValue(oNotStacker2, o.oOptions, false, poResult,
                                                poRestricted, poDefaultRestricted, oPriority));
        EXPECT_EQ(poResult->GetValueIdValueIncludeUnspecified().GetValueEnum(), o.eResult);
    }
}

/// Output-bin supported but not required.
class OptionalOutputBinTest : public ConstraintEngineTest
{
protected:
    OptionalOutputBinTest() : ConstraintEngineTest(false) {}
};

TEST_F(OptionalOutputBinTest, AFeatureThatIsNotRequiredTriesUnspecifiedFirst)
{
    Start();
    OptionFeatureInfo oState(Top(FEAT_OUTPUT_BIN), &m_oEngine);
    // The order checked below depends on this, so the test stops here if the feature turns out to
    // be required.
    ASSERT_FALSE(oState.IsFeatureRequired());
    // Unspecified has an entry of its own among the value states, beside the real bins.
    EXPECT_TRUE(oState.GetValueStates().count(ValueId(VAL_UNSPECIFIED)));
    // A null value is accepted and counts as supported for a feature that is not required.
    EXPECT_TRUE(oState.IsValueSupported(SharedPtr<AttributeValue>()));
    SharedPtr<OptionValue> poResult, poRestricted, poDefaultRestricted;
    FeaturePriority oPriority;
    // Unspecified lies outside {stacker-1}, which is enough to pass with `fWantInSet` false.
    // Stacker lies outside it as well, so the result shows which candidate is tried first and not
    // merely which one passes.
    ASSERT_TRUE(oState.FindReplacementValue(ValSet(VAL_STACKER1), ConditionOptions(), false,
                                            poResult, poRestricted, poDefaultRestricted,
                                            oPriority));
    EXPECT_EQ(poResult->GetValueIdValueIncludeUnspecified().GetValueEnum(), VAL_UNSPECIFIED);
}

// Checks the search itself: a candidate that meets the comparison but is disabled does not make
// the call succeed; it comes back in `poRestricted` together with a priority.
TEST_F(OptionFeatureInfoTest, ARestrictedCandidateIsHeldAndForcedOnlyWithForce)
{
    Add(Condition(FEAT_SIDES, EQUAL_TO, VAL_TWO_SIDED_LONG, ConditionOptions()),
        Condition(FEAT_OUTPUT_BIN, NOT_EQUAL_TO, VAL_STACKER, ConditionOptions()));
    Start();
    // The bin is moved to stacker-1 before the trigger is set, so the restriction already holds
    // when it comes into force and has nothing to replace.
    Ref(FEAT_OUTPUT_BIN).SetValue(ValueId(VAL_STACKER1));
    Ref(FEAT_SIDES).SetValue(ValueId(VAL_TWO_SIDED_LONG));
    // The cast is unchecked and relies on output-bin being a single-choice option; the search and
    // the classification are members of OptionFeatureInfo itself.
    auto& oState = static_cast<OptionFeatureInfo&>(*State(FEAT_OUTPUT_BIN));
    // Only stacker can satisfy "= stacker", and the restriction disables it.
    SharedPtr<OptionValue> poResult, poRestricted, poDefaultRestricted;
    FeaturePriority oPriority;
    EXPECT_FALSE(oState.FindReplacementValue(ValSet(VAL_STACKER), ConditionOptions(), true,
                                             poResult, poRestricted, poDefaultRestricted,
                                             oPriority));
    // The call returned false, so the held candidate has to be looked for here and not in
    // `poResult`. ASSERT guards the dereference that follows.
    ASSERT_TRUE(poRestricted.Get());
    EXPECT_EQ(poRestricted->GetValueIdValueIncludeUnspecified().GetValueEnum(), VAL_STACKER);
    EXPECT_FALSE(oPriority.IsEmpty());
    // The same candidate classified alone: it is in the set, so the code names the restriction and
    // not a failed comparison.
    EXPECT_EQ(oState.ClassifyCandidate(ValueId(VAL_STACKER), ValSet(VAL_STACKER), true,
                                       ConditionOptions::USE_JOB_LEVEL_VALUE),
              OptionFeatureInfo::CAND_RESTRICTED);
}

// The answers are matched by position: `voStates[i]` belongs to the i-th value asked about,
// whether or not the feature has an entry for it.
TEST_F(OptionFeatureInfoTest, ValueStatesPairWithTheValuesAskedAbout)
{
    Add(Condition(FEAT_SIDES, EQUAL_TO, VAL_TWO_SIDED_LONG, ConditionOptions()),
        Condition(FEAT_OUTPUT_BIN, NOT_EQUAL_TO, VAL_STACKER, ConditionOptions()));
    Start();
    Ref(FEAT_SIDES).SetValue(ValueId(VAL_TWO_SIDED_LONG));
    auto& oState = static_cast<OptionBaseFeatureInfo&>(*State(FEAT_OUTPUT_BIN));
    for (const bool fPlaceholder : {true, false})
    {
        SCOPED_TRACE(fPlaceholder);
        std::vector<InterpretedState> voStates;
        CVString sInfo, sCbr;
        // A value without an entry, a disabled one and a free one.
        oState.GetValueInterpretedStates(
            {ValueId(VAL_ONE_SIDED), ValueId(VAL_STACKER), ValueId(VAL_STACKER1)}, voStates,
            fPlaceholder, sInfo, sCbr);
        // The checks below index three elements, so a wrong count must stop the test first.
        ASSERT_EQ(voStates.size(), 3u);
        // One-sided is a value of sides, not of output-bin. It still gets an enabled state;
        // leaving it out would shift the answers for the two bins after it.
        EXPECT_FALSE(voStates[0].IsDisabled());
        // Disabled either way; without placeholders it carries no marker.
        EXPECT_TRUE(voStates[1].IsDisabled());
        EXPECT_FALSE(voStates[2].IsDisabled());
        // The restriction was added without an info text, so the disabled value has no message in
        // either mode.
        EXPECT_FALSE(voStates[1].HasInfoBtnMsg());
    }
    // After the trigger stops holding the marks go.
    Ref(FEAT_SIDES).SetValue(ValueId(VAL_ONE_SIDED));
    // The same state object is asked again without being fetched anew, so the mark must have gone
    // from the object the caller already holds.
    EXPECT_FALSE(oState.AreValuesDisabled(ValSet(VAL_STACKER), SET_INCLUDE));
}

}  // namespace

namespace
{

/// Writes "N requests" for the requests of the context-based restrictions.
class CountingGenerator final : public IConstraintMsgGenerator
{
public:
    CountingGenerator() : IConstraintMsgGenerator(CMT_CBR_MESSAGE) {}
    CVString GenerateMessage(const std::vector<SharedPtr<IConstraintMsgRequest>>& vpo) override
    {
        // The cast matches the argument to `%d`, which reads an int from the variable arguments,
        // while `size()` returns a wider unsigned type on 64-bit targets.
        return CVString::Format(u"%d requests", static_cast<int>(vpo.size()));
    }
    // Equality goes by address, so the one registered instance is equal only to itself.
    bool IsEqual(const IConstraintMsgGenerator& o) const override { return this == &o; }
    bool LessThan(const IConstraintMsgGenerator& o) const override { return this < &o; }
};

// Has no content of its own. Its message type is the one CountingGenerator is built with, which is
// how the request comes to be counted in the "1 requests" expected below.
class PlainRequest final : public IConstraintMsgRequest
{
public:
    PlainRequest() : IConstraintMsgRequest(IConstraintMsgGenerator::CMT_CBR_MESSAGE) {}
    bool IsEqual(const IConstraintMsgRequest& o) const override { return this == &o; }
    bool LessThan(const IConstraintMsgRequest& o) const override { return this < &o; }
};

TEST_F(OptionalOutputBinTest, TheUnspecifiedStateTakesNothingFromConstraintsThatDisableNothing)
{
    // Replaces the text resources by a source that writes the id in brackets, so info text 7 reads
    // `[7]` and the test needs no real strings.
    TextResourceLoader::SetTextSourceForThisThread([](std::uint64_t uiId)
                                                   { return CVString::Format(u"[%I64u]", uiId); });
    m_oEngine.RegisterConstraintMsgGenerator(
        SharedPtr<IConstraintMsgGenerator>(new CountingGenerator()));
    // Two-sided long edge needs an output bin; the restriction carries an
    // info text and a message request. Once it holds, its disable behaviour
    // becomes each case's.
    const struct
    {
        ConstraintMkIIOptions::DisableBehaviorEnum eBehavior;
        bool fDisabled;
        const char16_t* pszInfo;
        const char16_t* pszCbr;
    } aoCases[] = {
        {ConstraintMkIIOptions::DBE_DISABLE_CONTROLS, true, u"[7]", u"1 requests"},
        {ConstraintMkIIOptions::DBE_DISABLE_NOTHING, false, u"", u""},
    };
    Add(Condition(FEAT_SIDES, EQUAL_TO, VAL_TWO_SIDED_LONG, ConditionOptions()),
        Condition(FEAT_OUTPUT_BIN, NOT_EQUAL_TO, VAL_UNSPECIFIED, ConditionOptions()),
        ConstraintMkIIOptions(aoCases[0].eBehavior) | ConstraintMkIIOptions(7u) |
            ConstraintMkIIOptions(SharedPtr<IConstraintMsgRequest>(new PlainRequest())));
    Start();
    // The trigger is set once, before the loop, and holds for both rows; from then on `output-bin
    // != unspecified` bears on the unspecified entry.
    Ref(FEAT_SIDES).SetValue(ValueId(VAL_TWO_SIDED_LONG));
    const SharedPtr<StateInfoManagerMkII> poManager = m_oEngine.GetStateInfoManager();
    for (const auto& oCase : aoCases)
    {
        SCOPED_TRACE(oCase.eBehavior);
        // Changes the behaviour in place on constraints that are already in force. The state is
        // asked for after this, so it has to reflect the new option: with DBE_DISABLE_NOTHING the
        // info text and the request are still attached, but neither shows.
        for (ConstraintMkII* poConstraint : State(FEAT_OUTPUT_BIN)->GetConstraints())
            poConstraint->GetOptions().SetDisableBehaviorEnum(oCase.eBehavior);
        const SharedPtr<InterpretedState> poState =
            poManager->GetUnspecifiedInterpretedState(Top(FEAT_OUTPUT_BIN));
        // These are EXPECT checks on purpose of control flow: a failed ASSERT would return from
        // the test and skip the reset of the text source after the loop.
        EXPECT_EQ(poState->IsDisabled(), oCase.fDisabled);
        EXPECT_EQ(poState->GetInfoBtnMsg(), CVString(oCase.pszInfo));
        EXPECT_EQ(poState->GetCbrBtnMsg(), CVString(oCase.pszCbr));
    }
    // The source is set for the thread and not for the test, so later tests on this thread would
    // otherwise read bracketed ids.
    TextResourceLoader::SetTextSourceForThisThread(nullptr);
}

TEST_F(OptionFeatureInfoTest, TheStateInfoManagerAnswersUnknownUnsupportedAndItemZeroPaths)
{
    Start();
    const SharedPtr<StateInfoManagerMkII> poManager = m_oEngine.GetStateInfoManager();
    // No state: enabled, no texts, and one default state per value.
    const FeatureIdWithContext oUnknown = Top(FEAT_MEDIA_COL);
    EXPECT_FALSE(poManager->GetFeatureInterpretedState(oUnknown)->IsDisabled());
    std::vector<InterpretedState> voStates;
    // `sInfo` starts with a text so that the check below can tell "left alone" from "cleared": for
    // a path without a state the call must not touch it.
    CVString sInfo(u"kept"), sCbr;
    poManager->GetOptionInterpretedStates(oUnknown, {ValueId(VAL_STACKER), ValueId(VAL_STACKER1)},
                                          voStates, true, sInfo, sCbr);
    EXPECT_EQ(voStates.size(), 2u);
    EXPECT_EQ(sInfo, CVString(u"kept"));
    // A state for a feature the capabilities do not support: disabled,
    // cleared and hidden.
    SharedPtr<FeatureInfo> poUnsupported;
    // Called for the state it leaves with the host; the returned pointer is not used. Without a
    // state, media-type would be answered as enabled, like media-col above.
    m_poHost->GetFeatureInfo(poUnsupported, Top(FEAT_MEDIA_TYPE), true);
    const SharedPtr<InterpretedState> poState =
        poManager->GetFeatureInterpretedState(Top(FEAT_MEDIA_TYPE));
    EXPECT_TRUE(poState->IsDisabled());
    EXPECT_TRUE(poState->IsCleared());
    EXPECT_TRUE(poState->IsHidden());
    // A path ending in item 0 is the feature itself.
    const FeatureIdWithContext oItemZero(FeatureId(FEAT_MEDIA_TYPE), ListOfValuesItemId(0));
    // Hidden is the mark of the unsupported state just checked, so it shows that the item 0 path
    // reaches that state and is not treated as unknown.
    EXPECT_TRUE(poManager->GetFeatureInterpretedState(oItemZero)->IsHidden());
    // Aliases are recorded, the first per feature kept.
    poManager->AddOptionConstrAlias(Top(FEAT_SIDES), ValueId(VAL_ONE_SIDED), Top(FEAT_OUTPUT_BIN),
                                    ValueId(VAL_STACKER));
    // Same feature and same target as the call before, with only the value of sides changed, so
    // this alias is dropped and one-sided stays.
    poManager->AddOptionConstrAlias(Top(FEAT_SIDES), ValueId(VAL_TWO_SIDED_LONG),
                                    Top(FEAT_OUTPUT_BIN), ValueId(VAL_STACKER));
    // The aliases are keyed by the value given last, here stacker. The size is asserted because
    // the next check dereferences `begin()`.
    ASSERT_EQ(poManager->GetAliases().at(ValueId(VAL_STACKER)).size(), 1u);
    EXPECT_EQ(poManager->GetAliases().at(ValueId(VAL_STACKER)).begin()->oValue.GetValueEnum(),
              VAL_ONE_SIDED);
}

}  // namespace

namespace
{

// Two reasons why a trigger cannot be compared normally are crossed with three treatments: none
// set, count as true, count as false. The executable state and the override are separate answers
// and must be read together.
TEST_F(OptionFeatureInfoTest, ExecutableStatesByTreatment)
{
    constexpr tagFeatureEnum eUnsupported = FEAT_MEDIA_TYPE;  // media-type
    using O = ConditionOptions;
    struct Case
    {
        const char* pszName;
        bool fUnsupportedFeature;  // else: only an unsupported value
        ConditionOptions oOptions;
        IConditionMkII::ConditionExecutableStateEnum eState;
        IConditionMkII::ConditionEvaluationOverrideEnum eOverride;
        ConditionStateEnum eEvaluation;  // with an override only
    };
    const Case aoCases[] = {
        {"feature, unset", true, O(), IConditionMkII::CES_INVALID_FEATURE_UNSUPPORTED,
         IConditionMkII::CEO_NO_OVERRIDE, CONDITION_FALSE},
        {"feature, true", true, O(O::CONDITION_TRUE_IF_FEATURE_UNSUPPORTED),
         IConditionMkII::CES_OVERRIDDEN_FEATURE_UNSUPPORTED, IConditionMkII::CEO_EVALUATE_AS_TRUE,
         CONDITION_ALWAYS_TRUE},
        {"feature, false", true, O(O::CONDITION_FALSE_IF_FEATURE_UNSUPPORTED),
         IConditionMkII::CES_OVERRIDDEN_FEATURE_UNSUPPORTED, IConditionMkII::CEO_EVALUATE_AS_FALSE,
         CONDITION_ALWAYS_FALSE},
        {"values, unset", false, O(), IConditionMkII::CES_INVALID_ONLY_UNSUPPORTED_VALUES,
         IConditionMkII::CEO_NO_OVERRIDE, CONDITION_FALSE},
        // The values test applies the treatment itself and answers false, so
        // the state is executable and the override fixes the result.
        {"values, true", false, O(O::CONDITION_TRUE_IF_ALL_VALUES_UNSUPPORTED),
         IConditionMkII::CES_EXECUTABLE, IConditionMkII::CEO_EVALUATE_AS_TRUE,
         CONDITION_ALWAYS_TRUE},
        {"values, false", false, O(O::CONDITION_FALSE_IF_ALL_VALUES_UNSUPPORTED),
         IConditionMkII::CES_EXECUTABLE, IConditionMkII::CEO_EVALUATE_AS_FALSE,
         CONDITION_ALWAYS_FALSE},
    };
    // Adds one constraint per row, in table order, with the row's condition as its trigger. The
    // second form asks output-bin for one-sided, a value of sides, which makes the feature
    // supported but the value not.
    for (const Case& o : aoCases)
        Add(o.fUnsupportedFeature
                ? Condition(eUnsupported, EQUAL_TO, VAL_SIDES_ONE_SIDED, o.oOptions)
                : Condition(FEAT_OUTPUT_BIN, EQUAL_TO, VAL_ONE_SIDED, o.oOptions),
            Condition(FEAT_SIDES, NOT_EQUAL_TO, VAL_ONE_SIDED, ConditionOptions()));
    Start();
    // Pairs row `u` with constraint `u` below. It also shows that constraints whose trigger cannot
    // be executed are kept by the engine and not dropped, which would shift the indexes.
    ASSERT_EQ(m_oEngine.GetConstraints().size(), std::size(aoCases));
    for (std::size_t u = 0; u < std::size(aoCases); ++u)
    {
        const Case& o = aoCases[u];
        SCOPED_TRACE(o.pszName);
        IConditionMkII& oTrigger = m_oEngine.GetConstraints()[u]->GetTrigger();
        EXPECT_EQ(oTrigger.GetConditionExecutableState(), o.eState);
        EXPECT_EQ(oTrigger.GetConditionEvaluationOverrideEnum(), o.eOverride);
        if (o.eOverride != IConditionMkII::CEO_NO_OVERRIDE)
        {
            // The override yields the ALWAYS form of the result, not plain CONDITION_TRUE or
            // CONDITION_FALSE.
            EXPECT_EQ(oTrigger.EvaluateCondition(), o.eEvaluation);
        }
    }
}

// The three constraints have the same trigger and the same restriction and differ only in their
// options, so a difference in the answers comes from the options alone.
TEST_F(OptionFeatureInfoTest, CapabilityConstraintsAreRestrictionsThatMayRemoveCapabilities)
{
    Add(Condition(FEAT_SIDES, EQUAL_TO, VAL_ONE_SIDED, ConditionOptions()),
        Condition(FEAT_OUTPUT_BIN, NOT_EQUAL_TO, VAL_STACKER, ConditionOptions()));
    Add(Condition(FEAT_SIDES, EQUAL_TO, VAL_ONE_SIDED, ConditionOptions()),
        Condition(FEAT_OUTPUT_BIN, NOT_EQUAL_TO, VAL_STACKER, ConditionOptions()),
        ConstraintMkIIOptions(ConstraintMkIIOptions::CRE_PREVENT_CAPABILITY_REMOVAL));
    Add(Condition(FEAT_SIDES, EQUAL_TO, VAL_ONE_SIDED, ConditionOptions()),
        Condition(FEAT_OUTPUT_BIN, NOT_EQUAL_TO, VAL_STACKER, ConditionOptions()),
        ConstraintMkIIOptions(ConstraintMkIIOptions::CT_INTERATTRIBUTE_PREFERENCE));
    Start();
    const auto& vpo = m_oEngine.GetConstraints();
    // Both fixed results qualify, since neither changes with the settings; what decides between
    // the constraints is the options. Only the first, with default options, may remove
    // capabilities.
    for (const ConditionStateEnum e : {CONDITION_ALWAYS_FALSE, CONDITION_ALWAYS_TRUE})
    {
        EXPECT_TRUE(SimpleCondition::IsCapabilityConstraint(e, vpo[0].Get()));
        EXPECT_FALSE(SimpleCondition::IsCapabilityConstraint(e, vpo[1].Get()));
        EXPECT_FALSE(SimpleCondition::IsCapabilityConstraint(e, vpo[2].Get()));
    }
    // A trigger that is merely true at present is not enough, even for the constraint that
    // qualified above: its result can change with the next setting.
    EXPECT_FALSE(SimpleCondition::IsCapabilityConstraint(CONDITION_TRUE, vpo[0].Get()));
}

}  // namespace

namespace
{

TEST_F(OptionFeatureInfoTest, ACollectionIsMadeUnspecifiedAndRolledBack)
{
    constexpr tagFeatureEnum eMediaCol = FEAT_MEDIA_COL;
    constexpr tagFeatureEnum eMediaType = FEAT_MEDIA_TYPE;
    // The collection and, under its path, its member are both added to the capabilities before the
    // engine is started.
    m_oModel.m_oCapabilities.AddListOfFeaturesSupportedCapability(FeatureIdWithContext(),
                                                                  FeatureId(eMediaCol), true);
    m_oModel.m_oCapabilities.AddListOfFeaturesSupportedCapability(Top(eMediaCol),
                                                                  FeatureId(eMediaType), true);
    // Builds the path media-col / media-type by pushing the member onto the path of the
    // collection.
    FeatureIdWithContext oMediaType = Top(eMediaCol);
    oMediaType.PushFeature(FeatureId(eMediaType));
    // The member itself is unspecified, yet with the last argument false this write makes the
    // collection count as specified, as the next check confirms. The test needs that starting
    // point, or there would be nothing to unset.
    m_oModel.m_oCurrent.SetOptionValue(oMediaType, ValueId(VAL_UNSPECIFIED), false);
    ASSERT_TRUE(m_oModel.m_oCurrent.IsSettingSpecified(Top(eMediaCol)));
    // sides = two-sided-long-edge => media-col = unspecified
    Add(Condition(FEAT_SIDES, EQUAL_TO, VAL_TWO_SIDED_LONG, ConditionOptions()),
        Condition(eMediaCol, EQUAL_TO, VAL_UNSPECIFIED, ConditionOptions()));
    Start();
    Ref(FEAT_SIDES).SetValue(ValueId(VAL_TWO_SIDED_LONG));
    EXPECT_FALSE(m_oModel.m_oCurrent.IsSettingSpecified(Top(eMediaCol)));
    auto& oState = static_cast<ContextFeatureInfo&>(*State(eMediaCol));
    ASSERT_TRUE(oState.GetPreviousValue().Get());
    // The previous value kept for a collection is a boolean and not an option value, so code that
    // reads it must not assume the type of the feature's members.
    EXPECT_EQ(oState.GetPreviousValue()->GetAttributeValueType(), AVTE_BOOLEAN);
    // The trigger lets go: the collection is specified again.
    Ref(FEAT_SIDES).SetValue(ValueId(VAL_ONE_SIDED));
    EXPECT_TRUE(m_oModel.m_oCurrent.IsSettingSpecified(Top(eMediaCol)));
}

/// A fresh model per case: output-bin stacker, then the trigger set and
/// let go through the feature references.
class PreviousValueModel final : public ConstraintEngineTest
{
public:
    // The test base class declares TestBody pure virtual, so an empty override is needed to create
    // the fixture as an ordinary object. GoogleTest does not run it, so its SetUp and TearDown are
    // not called either.
    void TestBody() override {}
    struct Outcome
    {
        bool fReplaced = false;
        SharedPtr<AttributeValue> poPrevious;
        bool fRolledBack = false;
    };
    // Meant for one call per object: each call adds its constraint and starts the engine, so a
    // second would run with both constraints.
    Outcome Run(const ConstraintMkIIOptions& oOptions)
    {
        // sides = two-sided-long-edge => output-bin != stacker
        Add(Condition(FEAT_SIDES, EQUAL_TO, VAL_TWO_SIDED_LONG, ConditionOptions()),
            Condition(FEAT_OUTPUT_BIN, NOT_EQUAL_TO, VAL_STACKER, ConditionOptions()), oOptions);
        Start();
        Outcome o;
        // Stacker is set while the trigger is still off; the restriction then finds a value it has
        // to replace.
        Ref(FEAT_OUTPUT_BIN).SetValue(ValueId(VAL_STACKER));
        Ref(FEAT_SIDES).SetValue(ValueId(VAL_TWO_SIDED_LONG));
        o.fReplaced = Current(FEAT_OUTPUT_BIN) != ValueId(VAL_STACKER);
        // Read while the trigger still holds, before the next change lets the rollback happen.
        o.poPrevious = State(FEAT_OUTPUT_BIN)->GetPreviousValue();
        Ref(FEAT_SIDES).SetValue(ValueId(VAL_ONE_SIDED));
        // Nothing here writes stacker again after the trigger was set, so finding it back can only
        // come from the rollback.
        o.fRolledBack = Current(FEAT_OUTPUT_BIN) == ValueId(VAL_STACKER);
        return o;
    }
};

TEST(PreviousValueTest, APreviousValueIsRecordedOnlyByARunAfterTheUserChanges)
{
    // A constraint run after the user's changes records the bin it replaced
    // and rolls back to it when the trigger lets go; one at an early
    // feature-sync priority runs before the user's changes are complete and
    // records nothing, so nothing rolls back.
    const struct
    {
        const char* pszName;
        ConstraintMkIIOptions oOptions;
        bool fRecorded;
    } aoCases[] = {
        {"an ordinary restriction", ConstraintMkIIOptions(), true},
        {"a feature-sync restriction", ConstraintMkIIOptions(OBSERVER_PRIORITY_FEATURE_SYNC),
         false},
    };
    for (const auto& oCase : aoCases)
    {
        SCOPED_TRACE(oCase.pszName);
        PreviousValueModel oModel;
        const PreviousValueModel::Outcome o = oModel.Run(oCase.oOptions);
        // The restriction is enforced at either priority; the cases differ only in whether the
        // replaced value is remembered.
        EXPECT_TRUE(o.fReplaced);
        ASSERT_EQ(o.poPrevious.Get() != nullptr, oCase.fRecorded);
        if (o.poPrevious.Get())
        {
            EXPECT_TRUE(o.poPrevious->IsEqual(*Option(VAL_STACKER)));
        }
        // Rollback follows the record exactly: without a previous value the bin keeps its
        // replacement after the trigger lets go.
        EXPECT_EQ(o.fRolledBack, oCase.fRecorded);
    }
}

}  // namespace
