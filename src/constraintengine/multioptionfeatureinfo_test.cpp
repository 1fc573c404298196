// Tests of the option-set feature state over the real data model: the set
// comparisons, the candidate test, the rectification table (direct and
// search mode, default restrictions, force), release and roll-back, and the
// multi-value condition that drives it.
#include "constraintengine/multioptionfeatureinfo.h"

#include "constraintengine/simplecondition.h"
#include "datamodel/attributes/listofvalues.h"
#include "datamodel/attributes/optionvalue.h"
#include "datamodel/datamodeldll/constraintengine_testsupport.h"

#include <gtest/gtest.h>

#include <optional>

namespace
{
using namespace DataModelIds;
using namespace constraintenginetest;

// The option sets of the tests are built from these three. A is the option that the target of each
// constraint made in Prepare demands; B and C serve as the options that are already set, preferred
// or defaulted.
constexpr tagValueEnum A = VAL_FINISHINGS_3;
constexpr tagValueEnum B = VAL_FINISHINGS_7;
constexpr tagValueEnum C = VAL_13;

using Set = std::vector<ValueId>;

// Wraps the options in a shared set, which selects the set form of EvaluateComparison and
// AttemptToRectify instead of the single-value form.
SharedPtr<ValSet> Vs(const Set& vo)
{
    return SharedPtr<ValSet>(new ValSet(vo));
}

/// Finishings supported at the job with A, B and C; required unless asked.
class MultiOptionFeatureInfoTest : public ConstraintEngineTest
{
protected:
    // Each test calls this once before it builds a state, because the capabilities and the
    // constraints have to be in place when Start runs. The constraints keep the order of the list
    // below, and Constraint(u) relies on it: 0 and 1 are restrictions, 2 the default restriction,
    // 3 and 5 preferences, 4 the restriction that prevents roll-back. Inserting an entry shifts
    // the indexes used throughout the tests.
    void Prepare(bool fRequired)
    {
        FeatureIdList oList;
        oList.AddFeature(FEAT_FINISHINGS);
        m_oModel.m_oCapabilities.AddListOfFeaturesSupportedCapability(FeatureIdWithContext(), oList,
                                                                      true);
        m_oModel.m_oCapabilities.AddOptionsCapability(Top(FEAT_FINISHINGS),
                                                      {ValueId(A), ValueId(B), ValueId(C)}, false);
        // Without this capability the feature is optional, and the empty set becomes an acceptable
        // result. That is the one difference between the two forms of the fixture.
        if (fRequired)
            m_oModel.m_oCapabilities.AddRequiredFeature(FeatureIdWithContext(),
                                                        FeatureId(FEAT_FINISHINGS), true);
        // Two restrictions, a default restriction, a preference, a
        // restriction that prevents roll-back and a second preference, all
        // on finishings.
        for (const ConstraintMkIIOptions& o :
             {ConstraintMkIIOptions(), ConstraintMkIIOptions(),
              ConstraintMkIIOptions(ConstraintMkIIOptions::CT_INTERATTRIBUTE_DEFAULT_RESTRICTION),
              ConstraintMkIIOptions(ConstraintMkIIOptions::CT_INTERATTRIBUTE_PREFERENCE),
              ConstraintMkIIOptions(ConstraintMkIIOptions::RB_PREVENT_ROLLBACK),
              ConstraintMkIIOptions(ConstraintMkIIOptions::CT_INTERATTRIBUTE_PREFERENCE)})
            Add(Condition(FEAT_SIDES, EQUAL_TO, VAL_ONE_SIDED, ConditionOptions()),
                Condition(FEAT_FINISHINGS, CONTAINS, ValSet(A), ConditionOptions()), o);
        Start();
    }
    const ConstraintMkII* Constraint(std::size_t u) const
    {
        // The index is the position in the list of Prepare. The pointer is borrowed from the
        // engine's own list, so it must not be kept beyond the fixture.
        return m_oEngine.GetConstraints().at(u).Get();
    }
    void SetCurrent(const Set& vo)
    {
        // An empty set is written as the unspecified state and not as a list without elements.
        // This branch writes to the model directly, hence the explicit NotifyObservers.
        if (vo.empty())
        {
            m_oModel.m_oCurrent.SetIsSpecified(Top(FEAT_FINISHINGS), false);
            m_oModel.NotifyObservers();
        }
        else
            m_poHost->SetListOfOptionValues(Top(FEAT_FINISHINGS), vo, true);
    }
    // Builds the attribute form of a set, which RecordPreviousValue takes in place of a ValSet.
    static SharedPtr<AttributeValue> List(const Set& vo)
    {
        SharedPtr<AttributeValue> po(new ListOfValues());
        for (const ValueId& o : vo)
            static_cast<ListOfValues&>(*po).AppendAttributeValue(OptionValue(o));
        return po;
    }
    /// The current set; {} when unspecified.
    ValSet Current()
    {
        SharedPtr<AttributeValue> po;
        m_poHost->GetCurrentValue(po, Top(FEAT_FINISHINGS));
        if (!po.Get() || !po->IsSpecified())
            return ValSet();
        ValSet o(static_cast<const ListOfValues&>(*po));
        // The marker for unspecified is taken out, so that a comparison with an expected set
        // concerns the real options only.
        o.Erase(ValueId(VAL_UNSPECIFIED));
        return o;
    }
};

TEST_F(MultiOptionFeatureInfoTest, SetComparisonsAndCandidates)
{
    Prepare(true);
    MultiOptionFeatureInfo oState(Top(FEAT_FINISHINGS), &m_oEngine);
    // The state is a local object beside the engine, so the test itself has to tell it about later
    // changes of the value.
    SetCurrent({ValueId(A), ValueId(B)});
    const ConditionOptions o;
    EXPECT_EQ(oState.EvaluateComparison(CONTAINS, Vs({ValueId(A)}), o), FeatureInfo::CMP_TRUE);
    EXPECT_EQ(oState.EvaluateComparison(DOES_NOT_CONTAIN, Vs({ValueId(A)}), o),
              FeatureInfo::CMP_FALSE);
    EXPECT_EQ(oState.EvaluateComparison(EQUAL_TO, Vs({ValueId(A), ValueId(B)}), o),
              FeatureInfo::CMP_TRUE);
    SetCurrent({ValueId(B)});
    // The comparisons above made the state read {A, B}, and it keeps the set it has read. Without
    // this call the checks below could still be answered from {A, B} instead of {B}.
    oState.InvalidateCachedValue();
    EXPECT_EQ(oState.EvaluateComparison(CONTAINS, Vs({ValueId(A)}), o), FeatureInfo::CMP_FALSE);
    EXPECT_EQ(oState.EvaluateComparison(DOES_NOT_CONTAIN, Vs({ValueId(A)}), o),
              FeatureInfo::CMP_TRUE);
    // Fixes the answer for a comparison that is neither containment nor equality: LESS_THAN with
    // {B} against {A} yields CMP_TRUE.
    EXPECT_EQ(oState.EvaluateComparison(LESS_THAN, Vs({ValueId(A)}), o), FeatureInfo::CMP_TRUE);
    // A required feature cannot become unspecified.
    const std::int32_t iAnd = ConditionOptions::AND_VALUE_IS_NOT_UNSPECIFIED;
    // The empty candidate equals the empty set, so the comparison itself is not what fails. The
    // same call on the optional feature in the next test answers CAND_FREE, which shows that being
    // required decides.
    EXPECT_EQ(oState.CheckCandidate(ValSet(), ValSet(), EQUAL_TO, iAnd),
              MultiOptionFeatureInfo::CAND_FAILS);
    // The single-value form follows the same rule: a demand to equal the unspecified value cannot
    // be met while the feature is required.
    EXPECT_FALSE(oState.CanComparisonBeSatisfied(
        EQUAL_TO, SharedPtr<AttributeValue>(new OptionValue(ValueId(VAL_UNSPECIFIED))), o));
    EXPECT_TRUE(oState.AreAllValSetValuesSupported(ValSet(A, C)));
    // VAL_ONE_SIDED is not among the options given in Prepare. One unsupported member is enough
    // for a negative answer, although A is supported.
    EXPECT_FALSE(oState.AreAllValSetValuesSupported(ValSet(A, VAL_ONE_SIDED)));
}

TEST_F(MultiOptionFeatureInfoTest, AnOptionalFeatureAcceptsTheEmptySet)
{
    // Only the argument differs from the test above, so the changed answer comes from the missing
    // required capability.
    Prepare(false);
    MultiOptionFeatureInfo oState(Top(FEAT_FINISHINGS), &m_oEngine);
    EXPECT_EQ(oState.CheckCandidate(ValSet(), ValSet(), EQUAL_TO,
                                    ConditionOptions::AND_VALUE_IS_NOT_UNSPECIFIED),
              MultiOptionFeatureInfo::CAND_FREE);
}

// One row of the table: the situation before the call, the request, and what must hold afterwards.
// The rows are aggregates filled by position, so a new field has to be added to each row at the
// same place.
struct RectifyCase
{
    const char* pszName;
    tagComparisonEnum eComparison;
    // The set the comparison is made with, called T in the names of the rows.
    Set voT;
    Set voCurrent;
    // A row that writes {} here has no previous value at all, since {} makes an empty optional. A
    // row that wants a value has to spell it Set{c}. The same holds for the default below.
    std::optional<Set> voPrevious;
    std::optional<Set> voDefault;
    /// Records in force before: (constraint, comparison, set).
    std::vector<std::tuple<std::size_t, tagComparisonEnum, Set>> voRecords;
    // CONDITION_TRUE asks that the comparison hold, CONDITION_FALSE that it not hold. EQUAL_TO {a}
    // with CONDITION_FALSE therefore accepts the default {b}.
    ConditionStateEnum eDesired;
    std::size_t uConstraint;  ///< 0, 1 restriction; 2 default restriction; 3 preference
    // Passed as fMustRectify. With it the set is written even though a restriction in force
    // forbids it.
    bool fForce;
    Set voWritten;  ///< the set after ({} unspecified)
    // The return value of the tested call. It can be false without a reported priority, as the row
    // of the blocked default restriction shows.
    bool fAnswer;
    bool fPriorityReported;
    // These counts include the records that voRecords put in force, not just the one of the tested
    // call.
    std::size_t uRestrictionsAfter, uDefaultRestrictionsAfter, uPreferencesAfter;
};

TEST_F(MultiOptionFeatureInfoTest, RectificationTable)
{
    const ValueId a(A), b(B), c(C);
    // The blocked row traced: the current set is {b} and constraint 1 demands that a is not
    // contained. Adding a would give {a, b}, which violates that record, so {b} stays, the answer
    // is false, the priority of constraint 1 is reported and one restriction remains recorded. The
    // forced row starts from the same situation but ends with {a, b} and both restrictions
    // recorded, hence the count of 2.
    const RectifyCase aoCases[] = {
        {"contains: the current set with T added",
         CONTAINS,
         {a},
         {b},
         {},
         {},
         {},
         CONDITION_TRUE,
         0,
         false,
         {a, b},
         true,
         false,
         1,
         0,
         0},
        {"contains, blocked by another restriction",
         CONTAINS,
         {a},
         {b},
         {},
         {},
         {{1, DOES_NOT_CONTAIN, {a}}},
         CONDITION_TRUE,
         0,
         false,
         {b},
         false,
         true,
         1,
         0,
         0},
        {"contains, blocked but forced",
         CONTAINS,
         {a},
         {b},
         {},
         {},
         {{1, DOES_NOT_CONTAIN, {a}}},
         CONDITION_TRUE,
         0,
         true,
         {a, b},
         true,
         false,
         2,
         0,
         0},
        {"does not contain: the current set without T",
         DOES_NOT_CONTAIN,
         {a},
         {a, b},
         {},
         {},
         {},
         CONDITION_TRUE,
         0,
         false,
         {b},
         true,
         false,
         1,
         0,
         0},
        {"the previous value before the default",
         NOT_EQUAL_TO,
         {a},
         {a},
         Set{c},
         Set{b},
         {},
         CONDITION_TRUE,
         0,
         false,
         {c},
         true,
         false,
         1,
         0,
         0},
        {"the default value",
         NOT_EQUAL_TO,
         {a},
         {a},
         {},
         Set{b},
         {},
         CONDITION_TRUE,
         0,
         false,
         {b},
         true,
         false,
         1,
         0,
         0},
        {"desired false searches the inverse",
         EQUAL_TO,
         {a},
         {a},
         {},
         Set{b},
         {},
         CONDITION_FALSE,
         0,
         false,
         {b},
         true,
         false,
         0,
         0,
         0},
        {"a blocked default restriction is recorded",
         CONTAINS,
         {a},
         {b},
         {},
         {},
         {{1, DOES_NOT_CONTAIN, {a}}},
         CONDITION_TRUE,
         2,
         false,
         {b},
         false,
         false,
         1,
         1,
         0},
        {"a preference is recorded and applied",
         EQUAL_TO,
         {c},
         {a},
         {},
         {},
         {},
         CONDITION_TRUE,
         3,
         false,
         {c},
         true,
         false,
         0,
         0,
         1},
        {"a preference released is dropped",
         EQUAL_TO,
         {c},
         {a},
         {},
         Set{a},
         {{3, EQUAL_TO, {c}}},
         CONDITION_FALSE,
         3,
         false,
         {a},
         true,
         false,
         0,
         0,
         0},
    };
    // The model is prepared once and serves all rows, so each row has to set up again whatever an
    // earlier one may have changed.
    Prepare(true);
    for (const RectifyCase& o : aoCases)
    {
        SCOPED_TRACE(o.pszName);
        // The default is either set or cleared for each row. Otherwise the Set{b} of one row would
        // remain as a candidate in a following row that expects to have no default.
        if (o.voDefault)
            m_oModel.GetStandardDefaults().SetListOfOptionValues(Top(FEAT_FINISHINGS),
                                                                 *o.voDefault);
        else
            m_oModel.GetStandardDefaults().SetIsSpecified(Top(FEAT_FINISHINGS), false);
        SetCurrent(o.voCurrent);
        // A new state for each row starts without records, previous value or cached sets. It is
        // built after SetCurrent, so it cannot have read the set of the preceding row.
        MultiOptionFeatureInfo oState(Top(FEAT_FINISHINGS), &m_oEngine);
        AsInAConstraintRun();
        if (o.voPrevious)
            oState.RecordPreviousValue(List(*o.voPrevious));
        FeaturePriority oPriority;
        // The records are made through the same public call, with fKeepValue true because only the
        // record is wanted and not a new value. ASSERT is used since the rest of the row means
        // nothing without them.
        for (const auto& [u, e, vo] : o.voRecords)
            ASSERT_TRUE(oState.AttemptToRectify(CONDITION_TRUE, e, Vs(vo), ConditionOptions(),
                                                Constraint(u), true, false, false, oPriority));
        const bool fAnswer =
            oState.AttemptToRectify(o.eDesired, o.eComparison, Vs(o.voT), ConditionOptions(),
                                    Constraint(o.uConstraint), false, o.fForce, false, oPriority);
        EXPECT_EQ(fAnswer, o.fAnswer);
        EXPECT_TRUE(Current() == ValSet(o.voWritten));
        // The setup calls above share oPriority, so a row that expects no priority also proves
        // that they reported none.
        EXPECT_EQ(!oPriority.IsEmpty(), o.fPriorityReported);
        if (o.fPriorityReported)
        {
            // In the rows that report a priority the blocking record belongs to constraint 1, and
            // the lowest priority of its trigger is expected. Neither being higher than the other
            // stands for equality.
            const FeaturePriority oExpected = Constraint(1)->GetTrigger().GetLowestPriority();
            EXPECT_FALSE(FeaturePriority::IsHigherThan(oPriority, oExpected));
            EXPECT_FALSE(FeaturePriority::IsHigherThan(oExpected, oPriority));
        }
        EXPECT_EQ(oState.GetRestrictionRecords().size(), o.uRestrictionsAfter);
        EXPECT_EQ(oState.GetDefaultRestrictionRecords().size(), o.uDefaultRestrictionsAfter);
        EXPECT_EQ(oState.GetPreferenceRecords().size(), o.uPreferencesAfter);
    }
}

TEST_F(MultiOptionFeatureInfoTest, OptionalFeatureRows)
{
    // The unspecified row of the table on an optional feature.
    Prepare(false);
    // With neither a previous nor a default value set up by the test, NOT_EQUAL_TO {A} is met by
    // giving up the value altogether. This is possible only because the feature is optional.
    SetCurrent({ValueId(A)});
    MultiOptionFeatureInfo oState(Top(FEAT_FINISHINGS), &m_oEngine);
    FeaturePriority oPriority;
    AsInAConstraintRun();
    EXPECT_TRUE(oState.AttemptToRectify(CONDITION_TRUE, NOT_EQUAL_TO, Vs({ValueId(A)}),
                                        ConditionOptions(), Constraint(0), false, false, false,
                                        oPriority));
    EXPECT_TRUE(Current() == ValSet());
    // The first value replaced is the previous value.
    ASSERT_TRUE(oState.GetPreviousValue().Get());
    EXPECT_TRUE(ValSet(static_cast<const ListOfValues&>(*oState.GetPreviousValue())) == ValSet(A));
}

TEST_F(MultiOptionFeatureInfoTest, PreferencesAreTriedInTheOrderOfTheirConstraints)
{
    // The feature is required, so the unspecified state is no way out and the answer has to come
    // from a preference.
    Prepare(true);
    SetCurrent({ValueId(A)});
    MultiOptionFeatureInfo oState(Top(FEAT_FINISHINGS), &m_oEngine);
    FeaturePriority oPriority;
    // Recorded in the other order: the constraint made first still comes
    // first.
    for (const auto& [u, e] : {std::pair(std::size_t(5), B), std::pair(std::size_t(3), C)})
        ASSERT_TRUE(oState.AttemptToRectify(CONDITION_TRUE, EQUAL_TO, Vs({ValueId(e)}),
                                            ConditionOptions(), Constraint(u), true, false, false,
                                            oPriority));
    ASSERT_TRUE(oState.AttemptToRectify(CONDITION_TRUE, NOT_EQUAL_TO, Vs({ValueId(A)}),
                                        ConditionOptions(), Constraint(0), false, false, false,
                                        oPriority));
    // Constraint 5 prefers {B} and constraint 3 prefers {C}, and both sets satisfy the request.
    // The records are kept in the order of ConstraintNumberLess, so {C} is tried first; the order
    // of recording would have given {B}.
    EXPECT_TRUE(Current() == ValSet(C));
}

TEST_F(MultiOptionFeatureInfoTest, ReleaseRollsBackOnlyWhenAllowed)
{
    Prepare(true);
    // Constraint 0 allows roll-back and constraint 4 was made with RB_PREVENT_ROLLBACK. All else
    // is the same in both rounds.
    for (const std::size_t u : {std::size_t(0), std::size_t(4)})
    {
        SCOPED_TRACE(u);
        SetCurrent({ValueId(B)});
        MultiOptionFeatureInfo oState(Top(FEAT_FINISHINGS), &m_oEngine);
        FeaturePriority oPriority;
        {
            // The write reaches the host as a run's writes do: while the
            // constraints run, before the cycle ends.
            const auto poDefer = m_poHost->GetDeferSettingsNotifications();
            AsInAConstraintRun();
            ASSERT_TRUE(oState.AttemptToRectify(CONDITION_TRUE, CONTAINS, Vs({ValueId(A)}),
                                                ConditionOptions(), Constraint(u), false, false,
                                                false, oPriority));
        }
        // This is read after the inner block, when the deferral has ended with its object. Adding
        // A to {B} gives {A, B}.
        ASSERT_TRUE(Current() == ValSet(A, B));
        EXPECT_EQ(oState.GetRestrictionRecords().size(), 1u);
        // A condition that no longer applies releases the constraint. Comparison, set and
        // constraint are the same as in the call that recorded it.
        ASSERT_TRUE(oState.AttemptToRectify(CONDITION_NOT_APPLICABLE, CONTAINS, Vs({ValueId(A)}),
                                            ConditionOptions(), Constraint(u), false, false, false,
                                            oPriority));
        // Constraint 0 returns to the set from before its write, {B}. Constraint 4 leaves {A, B}
        // standing, yet its record is dropped just the same.
        EXPECT_TRUE(Current() == (u == 0 ? ValSet(B) : ValSet(A, B)));
        EXPECT_TRUE(oState.GetRestrictionRecords().empty());
    }
}

TEST_F(MultiOptionFeatureInfoTest, ResetAnnouncesEachNonEmptyRestrictionMap)
{
    Prepare(true);
    MultiOptionFeatureInfo oState(Top(FEAT_FINISHINGS), &m_oEngine);
    FeaturePriority oPriority;
    // One constraint of each kind, so that each of the three maps holds exactly one record before
    // the reset.
    for (const std::size_t u : {std::size_t(0), std::size_t(2), std::size_t(3)})
        ASSERT_TRUE(oState.AttemptToRectify(CONDITION_TRUE, CONTAINS, Vs({ValueId(A)}),
                                            ConditionOptions(), Constraint(u), true, false, false,
                                            oPriority));
    EXPECT_EQ(oState.GetRestrictionRecords().size(), 1u);
    EXPECT_EQ(oState.GetDefaultRestrictionRecords().size(), 1u);
    EXPECT_EQ(oState.GetPreferenceRecords().size(), 1u);
    // Registered only after the records were made, so that the count covers the reset alone.
    CountingObserver oSeen;
    m_oModel.RegisterObserver(oSeen, SETTINGS_CAPABILITIES, Top(FEAT_FINISHINGS),
                              FeatureChangeId(FEAT_CHANGE_OPTIONS_STATE_CHANGED),
                              OBSERVER_PRIORITY_IMMEDIATE_NOTIFICATION);
    oState.ResetCapabilityCaches();
    m_oModel.NotifyObservers();
    // One announcement per restriction map that held records.
    EXPECT_EQ(oSeen.m_iDeliveries, 2);
    // The observer is a local object and has to be taken off the model before it goes out of
    // scope. The arguments repeat those of the registration.
    m_oModel.UnregisterObserver(oSeen, SETTINGS_CAPABILITIES, Top(FEAT_FINISHINGS),
                                FeatureChangeId(FEAT_CHANGE_OPTIONS_STATE_CHANGED),
                                OBSERVER_PRIORITY_IMMEDIATE_NOTIFICATION);
    EXPECT_TRUE(oState.GetRestrictionRecords().empty());
    EXPECT_TRUE(oState.GetDefaultRestrictionRecords().empty());
    // The preference map is emptied too but adds no announcement: three maps held records and two
    // deliveries were counted.
    EXPECT_TRUE(oState.GetPreferenceRecords().empty());
}

TEST_F(MultiOptionFeatureInfoTest, TheEngineAddsTheDemandedValue)
{
    Prepare(true);
    SetCurrent({ValueId(B)});
    // No local state is used here: changing the sides makes the trigger of the constraints true,
    // and the engine itself has to act on their target.
    Ref(FEAT_SIDES).SetValue(ValueId(VAL_ONE_SIDED));
    EXPECT_TRUE(Current().Contains(ValueId(A)));
    // CONTAINS must add to the set and not replace it, so B has to survive beside A.
    EXPECT_TRUE(Current().Contains(ValueId(B)));
}

}  // namespace
