// Tests of the value feature states over the real data model: numbers and
// lengths (comparisons, the interval and window searches, the range
// capabilities), texts, flags, bytes and times, and the shared
// rectification with its candidate order.
#include "constraintengine/booleanfeatureinfo.h"
#include "constraintengine/bytesfeatureinfo.h"
#include "constraintengine/datetimefeatureinfo.h"
#include "constraintengine/dimensionfeatureinfo.h"
#include "constraintengine/integerfeatureinfo.h"
#include "constraintengine/simplecondition.h"
#include "constraintengine/stringfeatureinfo.h"
#include "datamodel/attributes/booleanvalue.h"
#include "datamodel/attributes/bytesvalue.h"
#include "datamodel/attributes/datetimevalue.h"
#include "datamodel/attributes/dimensionvalue.h"
#include "datamodel/attributes/integervalue.h"
#include "datamodel/attributes/optionvalue.h"
#include "datamodel/attributes/rangeofintegervalue.h"
#include "datamodel/attributes/stringvalue.h"
#include "datamodel/datamodeldll/constraintengine_testsupport.h"

#include <gtest/gtest.h>

#include <limits>

namespace
{
using namespace DataModelIds;
using namespace constraintenginetest;

// Drives the feature states directly instead of waiting for the engine to run its constraints. A
// typical test adds constraints with AddTarget, calls Start, takes a state with StateOf and puts
// demands in force with Record. It then asks the typed search, the candidate test or
// AttemptToRectify and compares the answer with a value worked out from the ranges set in the
// fixture. Constraints serve mainly as keys, as sources of trigger priority and as carriers of
// their kind. Data model and state share the current value and the capabilities, so a change made
// in the model has to be followed by dropping the state's cached copy.
constexpr tagFeatureEnum FEAT_TRIM_WIDTH = FEAT_BOOKLET_TRIM_WIDTH;
constexpr tagFeatureEnum FEAT_BOOKLET = FEAT_VDRV_BOOKLET;
constexpr tagFeatureEnum FEAT_HOLD_UNTIL = FEAT_JOB_HOLD_UNTIL_TIME;
// The ends of the 32-bit range, where moving a bound by one would overflow. The interval cases use
// them to show that "less than kMin" and "greater than kMax" leave an empty list instead of
// wrapping round.
constexpr std::int32_t kMin = std::numeric_limits<std::int32_t>::min();
constexpr std::int32_t kMax = std::numeric_limits<std::int32_t>::max();

using Value = SharedPtr<AttributeValue>;

// Each call makes a new object, so two calls with the same number give equal values at different
// addresses. This matters where a test compares pointers to see which object a map entry holds.
Value Int(std::int32_t i)
{
    return Value(new IntegerValue(i));
}
// Both bounds belong to the range: taking [5, 25] away from [1, 10] and [20, 30] leaves 4 and 26
// as the nearest remaining numbers.
Value IntRange(std::int32_t iA, std::int32_t iB)
{
    return Value(new RangeOfIntegerValue(iA, iB));
}
Dimension Mm(double d)
{
    return Dimension(d, Dimension::UNITS_MILLIMETERS);
}
Value Length(double dMm)
{
    return Value(new DimensionValue(Mm(dMm)));
}
Value Text(const char16_t* psz)
{
    return Value(new StringValue(CVString(psz)));
}
Value Flag(bool f)
{
    return Value(new BooleanValue(f));
}
Value Bytes(const ByteBuffer& o)
{
    return Value(new BytesValue(o));
}
// Names the unspecified state as a condition does, by an option whatever the kind of the feature,
// so the same value goes into the number cases and the text cases.
Value Unspecified()
{
    return Value(new OptionValue(ValueId(VAL_UNSPECIFIED)));
}

/// The engine's data model with a number, a text, a length, a flag, a byte
/// string and a time supported at the job; copies and the trim width are
/// required, the others optional. Each constraint added is "sides =
/// one-sided => <target>", so its trigger has sides' priority.
class ValueFeatureInfoTest : public ConstraintEngineTest
{
protected:
    ValueFeatureInfoTest()
    {
        FeatureIdList oList;
        for (const tagFeatureEnum e : {FEAT_COPIES, FEAT_JOB_NAME, FEAT_TRIM_WIDTH, FEAT_BOOKLET,
                                       FEAT_CHARGE_NUMBER, FEAT_HOLD_UNTIL})
            oList.AddFeature(e);
        m_oModel.m_oCapabilities.AddListOfFeaturesSupportedCapability(FeatureIdWithContext(), oList,
                                                                      true);
        // The expected results of the searches come from these limits: copies 1 to 100, trim width
        // 100 to 200 mm. Changing a limit here changes the expected numbers in tests that don't
        // set a range of their own.
        m_oModel.m_oCapabilities.AddIntegerRangeCapability(Top(FEAT_COPIES), 1, 100);
        m_oModel.m_oCapabilities.AddDimensionRangeCapability(Top(FEAT_TRIM_WIDTH), Mm(100),
                                                             Mm(200));
        // Being required keeps the unspecified state from being the answer for these two features.
        // An optional feature is offered that state first, as the job name shows, and a
        // rectification of copies would then end unset instead of at a number such as 2 or 10.
        for (const tagFeatureEnum e : {FEAT_COPIES, FEAT_TRIM_WIDTH})
            m_oModel.m_oCapabilities.AddRequiredFeature(FeatureIdWithContext(), FeatureId(e), true);
    }

    /// Adds "sides = one-sided => target" and returns its engine constraint
    /// once started.
    void AddTarget(const Condition& oTarget,
                   const ConstraintMkIIOptions& oOptions = ConstraintMkIIOptions())
    {
        Add(Condition(FEAT_SIDES, EQUAL_TO, VAL_ONE_SIDED, ConditionOptions()), oTarget, oOptions);
    }
    const ConstraintMkII* Constraint(std::size_t u) const
    {
        // The index follows the order of the AddTarget calls, starting at 0. The pointer is
        // borrowed from the engine's list, and the states use it as the key of their maps.
        return m_oEngine.GetConstraints().at(u).Get();
    }
    template <typename T>
    T& StateOf(tagFeatureEnum e)
    {
        // The cast is unchecked, so T has to be the class that the factory makes for the feature's
        // kind; a wrong pair is undefined behaviour. The pairs used here match the kinds checked
        // in the last test.
        return static_cast<T&>(*State(e));
    }
    /// Records the constraint's demand (comparison and value) as in force.
    static void Record(ValueBaseFeatureInfo& oState, const ConstraintMkII* poConstraint,
                       tagComparisonEnum eComparison, const Value& poValue,
                       const ConditionOptions& oOptions = ConditionOptions())
    {
        FeaturePriority oPriority;
        // The first of the three flags is fRecordOnly; fForce and fNoteChange stay false. The kind
        // given to the constraint in AddTarget decides whether the demand counts as a restriction,
        // a default restriction or a preference. A failed ASSERT_TRUE leaves this helper but not
        // the test that called it.
        ASSERT_TRUE(oState.AttemptToRectify(CONDITION_TRUE, eComparison, poValue, oOptions,
                                            poConstraint, true, false, false, oPriority));
    }
    Value CurrentOf(tagFeatureEnum e)
    {
        Value po;
        // Reads from the host and not from the state's cache, so it shows what was really written.
        // The pointer may stay empty for a feature without a value, so callers check it before
        // use.
        m_poHost->GetCurrentValue(po, Top(e));
        return po;
    }
    void Set(tagFeatureEnum e, const AttributeValue& oValue)
    {
        // The write goes to the host behind the state's back. A state obtained before it may still
        // hold the old value, which is why the tests call InvalidateCachedValue between Set and
        // the next question to the state.
        m_poHost->SetCurrentValue(Top(e), oValue, 0);
    }
};

// Numbers.

TEST_F(ValueFeatureInfoTest, IntervalNarrowingAndPicks)
{
    using I = IntegerFeatureInfo::Interval;
    // Each case applies its entries one after the other to the same list and compares the outcome
    // position by position. The order of the intervals is part of the expectation because the pick
    // depends on it.
    struct Case
    {
        const char* pszName;
        std::vector<I> voStart;
        std::vector<ValueBaseFeatureInfo::ConstrainedValue> voEntries;
        std::vector<I> voAfter;
        // Where the first interval starts above kMin, the pick is its lower bound: 6 for [6, 10]
        // and [1, 4], although 1 is smaller. For [kMin, kMax - 1] it is 0, and for the lone [kMin,
        // kMin] it is kMin, the one number there is.
        std::int32_t iPick;  // when the list is not empty
    };
    // Cutting at an end keeps an interval in place: without [5, 25], [1, 10] becomes [1, 4] and
    // [20, 30] becomes [26, 30]. Cutting inside splits it, with the upper part in front. An entry
    // "not unspecified" changes nothing, since every number meets it, while "equal to unspecified"
    // leaves no number at all.
    const Case aoCases[] = {
        {"[1, 10] and [20, 30] without [5, 25]",
         {{1, 10}, {20, 30}},
         {{NOT_EQUAL_TO, IntRange(5, 25)}, {NOT_EQUAL_TO, Unspecified()}},
         {{1, 4}, {26, 30}},
         1},
        {"[1, 10] without 5: the upper part first",
         {{1, 10}},
         {{NOT_EQUAL_TO, Int(5)}},
         {{6, 10}, {1, 4}},
         6},
        {"no limit, greater than 5", {{kMin, kMax}}, {{GREATER_THAN, Int(5)}}, {{6, kMax}}, 6},
        {"no limit, less than the least number", {{kMin, kMax}}, {{LESS_THAN, Int(kMin)}}, {}, 0},
        {"no limit, greater than the greatest number",
         {{kMin, kMax}},
         {{GREATER_THAN, Int(kMax)}},
         {},
         0},
        {"the least number is picked only as the upper bound",
         {{kMin, -5}},
         {{NOT_EQUAL_TO, Int(-6)}},
         {{-5, -5}, {kMin, -7}},
         -5},
        {"a lone least number",
         {{kMin, kMin}},
         {{LESS_THAN_OR_EQUAL_TO, Int(kMin)}},
         {{kMin, kMin}},
         kMin},
        {"equal to a range clamps",
         {{1, 10}, {20, 30}},
         {{EQUAL_TO, IntRange(8, 22)}},
         {{8, 10}, {20, 22}},
         8},
        {"equal to the unspecified state empties", {{1, 10}}, {{EQUAL_TO, Unspecified()}}, {}, 0},
        {"removing the greatest number",
         {{kMin, kMax}},
         {{NOT_EQUAL_TO, Int(kMax)}},
         {{kMin, kMax - 1}},
         0},
    };
    for (const Case& o : aoCases)
    {
        SCOPED_TRACE(o.pszName);
        // NarrowIntervals edits the list in place, so it works on a copy and the const case stays
        // as written.
        std::vector<I> vo = o.voStart;
        for (const auto& oEntry : o.voEntries)
            IntegerFeatureInfo::NarrowIntervals(vo, oEntry);
        // Has to be an ASSERT: the loop below indexes both lists with the same counter and would
        // read past the end of a shorter voAfter.
        ASSERT_EQ(vo.size(), o.voAfter.size());
        for (std::size_t u = 0; u < vo.size(); ++u)
        {
            EXPECT_EQ(vo[u].iLower, o.voAfter[u].iLower);
            EXPECT_EQ(vo[u].iUpper, o.voAfter[u].iUpper);
        }
        if (!vo.empty())
        {
            EXPECT_EQ(IntegerFeatureInfo::PickInteger(vo), o.iPick);
        }
    }
}

TEST_F(ValueFeatureInfoTest, IntegerComparisonsIncludingTheEndsOfTheRange)
{
    Start();
    auto& oState = StateOf<IntegerFeatureInfo>(FEAT_COPIES);
    struct Case
    {
        const char* pszName;
        std::int32_t iCurrent;
        tagComparisonEnum eComparison;
        Value poValue;
        std::int32_t iResult;
    };
    // A range on the right side turns equality into membership. For the inverse of kMin the
    // current value is kMax because it is the nearest number to 2147483648, so a clamped negation
    // would wrongly match. The negation of kMax is -2147483647, which fits. CONTAINS is answered
    // as holding although 5 and 9 differ: a comparison that numbers don't know does not count as
    // violated.
    const Case aoCases[] = {
        {"in [3, 7]", 5, EQUAL_TO, IntRange(3, 7), FeatureInfo::CMP_TRUE},
        {"outside [3, 7]", 8, EQUAL_TO, IntRange(3, 7), FeatureInfo::CMP_FALSE},
        {"not in [3, 7]", 8, NOT_EQUAL_TO, IntRange(3, 7), FeatureInfo::CMP_TRUE},
        {"less than", 4, LESS_THAN, Int(5), FeatureInfo::CMP_TRUE},
        {"greater or equal", 4, GREATER_THAN_OR_EQUAL_TO, Int(5), FeatureInfo::CMP_FALSE},
        // The negation of the least number has no 32-bit form.
        {"inverse of the least number", kMax, EQUAL_TO_INVERSE_OF, Int(kMin),
         FeatureInfo::CMP_FALSE},
        {"not inverse of the least number", kMax, NOT_EQUAL_TO_INVERSE_OF, Int(kMin),
         FeatureInfo::CMP_TRUE},
        {"inverse of the greatest number", -kMax, EQUAL_TO_INVERSE_OF, Int(kMax),
         FeatureInfo::CMP_TRUE},
        {"least below the greatest", kMin, LESS_THAN, Int(kMax), FeatureInfo::CMP_TRUE},
        {"contains is not a number comparison", 5, CONTAINS, Int(9), FeatureInfo::CMP_TRUE},
    };
    for (const Case& o : aoCases)
    {
        SCOPED_TRACE(o.pszName);
        // Values such as kMax and kMin lie outside the supported 1 to 100. The comparison is
        // expected to judge the current value alone, without asking whether it is supported.
        Set(FEAT_COPIES, IntegerValue(o.iCurrent));
        // One state serves all cases, so without this a case could be judged on the number of the
        // case before it.
        oState.InvalidateCachedValue();
        EXPECT_EQ(oState.EvaluateComparison(o.eComparison, o.poValue, ConditionOptions()),
                  o.iResult);
    }
}

TEST_F(ValueFeatureInfoTest, IntegerSearchMeetsRestrictionsOrOnlyTheCondition)
{
    AddTarget(Condition(FEAT_COPIES, NOT_EQUAL_TO, RangeOfInteger(1, 40), ConditionOptions()));
    Start();
    auto& oState = StateOf<IntegerFeatureInfo>(FEAT_COPIES);
    Record(oState, Constraint(0), NOT_EQUAL_TO, IntRange(1, 40));
    Value poFound;
    // Supported [1, 100]: the restriction leaves [41, 100].
    EXPECT_EQ(oState.TryFallbackValues(Int(10), GREATER_THAN, ConditionOptions(), poFound, true),
              ValueBaseFeatureInfo::SEARCH_FOUND);
    // 11 would already meet "greater than 10", but the record rules out 1 to 40, so the lowest
    // number that meets both is 41.
    EXPECT_EQ(static_cast<const IntegerValue&>(*poFound).GetValue(), 41);
    // Only the condition can be met.
    EXPECT_EQ(oState.TryFallbackValues(Int(30), LESS_THAN, ConditionOptions(), poFound, true),
              ValueBaseFeatureInfo::SEARCH_MEETS_CONDITION_ONLY);
    // "Less than 30" leaves 1 to 29 of the supported numbers, and the restriction covers all of
    // them. The search then gives up the restriction, keeps the condition and the supported range,
    // and returns the lowest number, 1. The separate answer code tells the caller that this number
    // is blocked.
    EXPECT_EQ(static_cast<const IntegerValue&>(*poFound).GetValue(), 1);
    // Nothing supported meets it.
    EXPECT_EQ(oState.TryFallbackValues(Int(500), GREATER_THAN, ConditionOptions(), poFound, true),
              ValueBaseFeatureInfo::SEARCH_NONE);
}

TEST_F(ValueFeatureInfoTest, RangeCapabilitiesMoveATouchedEnd)
{
    // The constraint's own demand plays no part in the cases; it is there because the capability
    // step takes a constraint, and each case passes its own comparison and value.
    AddTarget(Condition(FEAT_COPIES, NOT_EQUAL_TO, 1, ConditionOptions()));
    Start();
    auto& oState = StateOf<IntegerFeatureInfo>(FEAT_COPIES);
    struct Case
    {
        const char* pszName;
        tagComparisonEnum eComparison;
        Value poValue;
        std::int32_t iLower, iUpper;  // after, from [1, 100]
    };
    // Excluding [90, 200] takes 90 to 100 off the upper end and leaves [1, 89]. Excluding 50 would
    // need two ranges, so the range stays whole. "Equal to [50, 500]" is clipped to [50, 100], but
    // "equal to 500" has nothing in common with the range and leaves it alone instead of emptying
    // it.
    const Case aoCases[] = {
        {"excluding the lower end", NOT_EQUAL_TO, Int(1), 2, 100},
        {"excluding a range over the upper end", NOT_EQUAL_TO, IntRange(90, 200), 1, 89},
        {"excluding inside changes nothing", NOT_EQUAL_TO, Int(50), 1, 100},
        {"equal to a number", EQUAL_TO, Int(7), 7, 7},
        {"equal to a range", EQUAL_TO, IntRange(50, 500), 50, 100},
        {"a number outside changes nothing", EQUAL_TO, Int(500), 1, 100},
    };
    for (const Case& o : aoCases)
    {
        SCOPED_TRACE(o.pszName);
        // Puts the full range back, because the case before has narrowed it in the data model. The
        // reset that follows makes the state read it again.
        m_oModel.m_oCapabilities.AddIntegerRangeCapability(Top(FEAT_COPIES), 1, 100);
        oState.ResetCapabilityCaches();
        oState.ApplyCapabilityConstraint(o.eComparison, o.poValue, ConditionOptions(),
                                         Constraint(0));
        // This second reset makes the check stricter: the moved end must be found again after the
        // caches are dropped, so it has to be in the capability data and not merely in the state.
        oState.ResetCapabilityCaches();
        ASSERT_EQ(oState.GetSupportedRanges().size(), 1u);
        EXPECT_EQ(oState.GetSupportedRanges()[0].GetLowerBound(), o.iLower);
        EXPECT_EQ(oState.GetSupportedRanges()[0].GetUpperBound(), o.iUpper);
    }
}

// Lengths.

TEST_F(ValueFeatureInfoTest, LengthComparisonsRoundInTheUnitComparedAgainst)
{
    // In whole millimetres 210.4 rounds to 210 and counts as equal, while 210.6 rounds to 211 and
    // does not. In hundredths the same 210.4 mm is 21040 against 21000, so the unit passed last
    // decides the answer.
    EXPECT_TRUE(DimensionFeatureInfo::CompareDimensions(Mm(210.4), EQUAL_TO, Mm(210),
                                                        Dimension::UNITS_MILLIMETERS));
    EXPECT_FALSE(DimensionFeatureInfo::CompareDimensions(Mm(210.4), LESS_THAN, Mm(210),
                                                         Dimension::UNITS_MILLIMETERS));
    EXPECT_FALSE(DimensionFeatureInfo::CompareDimensions(Mm(210.6), EQUAL_TO, Mm(210),
                                                         Dimension::UNITS_MILLIMETERS));
    // In hundredths of a millimetre 210.4 mm is not 210 mm.
    EXPECT_FALSE(DimensionFeatureInfo::CompareDimensions(
        Mm(210.4), EQUAL_TO, Dimension(21000, Dimension::UNITS_HUNDREDTHS_OF_MILLIMETERS),
        Dimension::UNITS_HUNDREDTHS_OF_MILLIMETERS));
    // A window of one length meets "at most" that length and stays.
    RangeOfDimension oWindow(Mm(150), Mm(150));
    // The window starts with equal bounds, the smallest that still holds a length. "At most 150
    // mm" touches that length without removing it, so the window must not be taken for an empty
    // one.
    std::vector<RangeOfDimension> voExcluded;
    EXPECT_TRUE(DimensionFeatureInfo::NarrowWindow(oWindow, voExcluded,
                                                   {LESS_THAN_OR_EQUAL_TO, Length(150)}));
    EXPECT_TRUE(RangeOfDimension::AreEquivalent(oWindow.GetUpperBound(), Mm(150)));
    EXPECT_TRUE(RangeOfDimension::AreEquivalent(oWindow.GetLowerBound(), Mm(150)));
}

TEST_F(ValueFeatureInfoTest, LengthSearches)
{
    // The two demands are put in force one after the other, not together: constraint 0 for the
    // first search, constraint 1 for the second.
    AddTarget(Condition(FEAT_TRIM_WIDTH, EQUAL_TO, Mm(210), ConditionOptions()));
    AddTarget(Condition(FEAT_TRIM_WIDTH, NOT_EQUAL_TO, Mm(100), ConditionOptions()));
    // The fixture stops at 200 mm, which would leave "= 210 mm" without a supported length. It is
    // widened before Start, so no cache has to be dropped for it.
    m_oModel.m_oCapabilities.AddDimensionRangeCapability(Top(FEAT_TRIM_WIDTH), Mm(100), Mm(300));
    Start();
    auto& oState = StateOf<DimensionFeatureInfo>(FEAT_TRIM_WIDTH);
    Value poFound;
    // "= 210 mm" in force and a condition "< 300 mm": 210 mm.
    Record(oState, Constraint(0), EQUAL_TO, Length(210));
    ASSERT_EQ(oState.TryFallbackValues(Length(300), LESS_THAN, ConditionOptions(), poFound, true),
              ValueBaseFeatureInfo::SEARCH_FOUND);
    EXPECT_TRUE(RangeOfDimension::AreEquivalent(
        static_cast<const DimensionValue&>(*poFound).GetDimensionValue(), Mm(210)));
    // 100 to 200 mm without 100 mm and a condition ">= 100 mm": 101 mm.
    oState.ClearCachedFeatureAndValueStates(Constraint(0), false);
    // Goes back to the upper limit of 200 mm. The record "= 210 mm" had to be cleared first, since
    // no length in this range could meet it and the next search would have found nothing free.
    m_oModel.m_oCapabilities.AddDimensionRangeCapability(Top(FEAT_TRIM_WIDTH), Mm(100), Mm(200));
    oState.ResetCapabilityCaches();
    Record(oState, Constraint(1), NOT_EQUAL_TO, Length(100));
    ASSERT_EQ(oState.TryFallbackValues(Length(100), GREATER_THAN_OR_EQUAL_TO, ConditionOptions(),
                                       poFound, true),
              ValueBaseFeatureInfo::SEARCH_FOUND);
    EXPECT_TRUE(RangeOfDimension::AreEquivalent(
        static_cast<const DimensionValue&>(*poFound).GetDimensionValue(), Mm(101)));
    // The capability step moves the touched lower end by one millimetre.
    oState.ApplyCapabilityConstraint(NOT_EQUAL_TO, Length(100), ConditionOptions(), Constraint(1));
    // As with the number ranges, the moved end is read again from the capability data after the
    // caches are dropped.
    oState.ResetCapabilityCaches();
    EXPECT_TRUE(
        RangeOfDimension::AreEquivalent(oState.GetSupportedRange().GetLowerBound(), Mm(101)));
    EXPECT_TRUE(
        RangeOfDimension::AreEquivalent(oState.GetSupportedRange().GetUpperBound(), Mm(200)));
}

// The shared rectification.

TEST_F(ValueFeatureInfoTest, UnspecifiedIsTriedBeforeTheTypedSearch)
{
    // The job name is optional in the fixture, which makes the unspecified state a possible
    // answer. The empty text would also differ from "draft", so ending up unset shows which of the
    // two is tried first.
    AddTarget(Condition(FEAT_JOB_NAME, NOT_EQUAL_TO, CVString(u"draft"), ConditionOptions()));
    Start();
    Set(FEAT_JOB_NAME, StringValue(CVString(u"draft")));
    auto& oState = StateOf<StringFeatureInfo>(FEAT_JOB_NAME);
    oState.InvalidateCachedValue();
    FeaturePriority oPriority;
    // Precedes the rectification in the two tests that depend on the previous value being noted,
    // this one and the one for releases.
    AsInAConstraintRun();
    ASSERT_TRUE(oState.AttemptToRectify(CONDITION_TRUE, NOT_EQUAL_TO, Text(u"draft"),
                                        ConditionOptions(), Constraint(0), false, false, false,
                                        oPriority));
    const Value poNow = CurrentOf(FEAT_JOB_NAME);
    // An unset feature may show itself as an empty pointer or as a value marked unspecified; both
    // count here.
    EXPECT_TRUE(!poNow.Get() || !poNow->IsSpecified());
    // The value replaced is the previous value, and the restriction is
    // recorded.
    ASSERT_TRUE(oState.GetPreviousValue().Get());
    EXPECT_TRUE(oState.GetPreviousValue()->IsEqual(StringValue(CVString(u"draft"))));
    EXPECT_EQ(oState.GetRestrictedValues().count(Constraint(0)), 1u);
}

TEST_F(ValueFeatureInfoTest, ModeZeroSearchesTheNegatedComparison)
{
    AddTarget(Condition(FEAT_COPIES, LESS_THAN, 10, ConditionOptions()));
    Start();
    // 3 meets "copies < 10", so there is something to undo. With CONDITION_FALSE the search looks
    // for a number of at least 10 within 1 to 100, which leaves 10 to 100 and gives 10.
    Set(FEAT_COPIES, IntegerValue(3));
    auto& oState = StateOf<IntegerFeatureInfo>(FEAT_COPIES);
    oState.InvalidateCachedValue();
    FeaturePriority oPriority;
    // "copies < 10" must stop holding: a value >= 10, the least of them.
    ASSERT_TRUE(oState.AttemptToRectify(CONDITION_FALSE, LESS_THAN, Int(10), ConditionOptions(),
                                        Constraint(0), false, false, false, oPriority));
    EXPECT_EQ(oState.GetCurrentInteger(), 10);
    EXPECT_EQ(oState.EvaluateComparison(LESS_THAN, Int(10), ConditionOptions()),
              FeatureInfo::CMP_FALSE);
}

// The map is keyed by constraint, so a constraint holds one entry at most. Recording the same
// constraint again with 6 must leave the entry with 5 and must not tell observers of a change that
// did not take place.
TEST_F(ValueFeatureInfoTest, ASecondRecordKeepsTheFirstEntryAndAnnouncesNothing)
{
    AddTarget(Condition(FEAT_COPIES, NOT_EQUAL_TO, 5, ConditionOptions()));
    Start();
    auto& oState = StateOf<IntegerFeatureInfo>(FEAT_COPIES);
    CountingObserver oSeen;
    m_oModel.RegisterObserver(oSeen, SETTINGS_CAPABILITIES, Top(FEAT_COPIES),
                              FeatureChangeId(FEAT_CHANGE_OPTIONS_STATE_CHANGED),
                              OBSERVER_PRIORITY_IMMEDIATE_NOTIFICATION);
    const Value poFirst = Int(5);
    Record(oState, Constraint(0), NOT_EQUAL_TO, poFirst);
    m_oModel.NotifyObservers();
    const int iAfterFirst = oSeen.m_iDeliveries;
    // How many deliveries the first record causes is left open. The count is remembered instead,
    // and the second record has to leave it as it is.
    EXPECT_GE(iAfterFirst, 1);
    Record(oState, Constraint(0), NOT_EQUAL_TO, Int(6));
    m_oModel.NotifyObservers();
    EXPECT_EQ(oSeen.m_iDeliveries, iAfterFirst);
    ASSERT_EQ(oState.GetRestrictedValues().count(Constraint(0)), 1u);
    // Compares addresses, not numbers: the entry shares the very value object of the first record.
    EXPECT_EQ(oState.GetRestrictedValues().at(Constraint(0)).poValue.Get(), poFirst.Get());
    // The observer is a local of this test while the model belongs to the fixture and outlives it,
    // so the registration has to end here, with the same arguments that made it.
    m_oModel.UnregisterObserver(oSeen, SETTINGS_CAPABILITIES, Top(FEAT_COPIES),
                                FeatureChangeId(FEAT_CHANGE_OPTIONS_STATE_CHANGED),
                                OBSERVER_PRIORITY_IMMEDIATE_NOTIFICATION);
}

TEST_F(ValueFeatureInfoTest, AResultOwnsTheCandidateMadeOnTheSpot)
{
    // The value the search makes lives only in the rectification; the
    // write must not reach freed memory.
    AddTarget(Condition(FEAT_COPIES, NOT_EQUAL_TO, 1, ConditionOptions()));
    Start();
    // 1 breaks the condition "not equal to 1", and the feature is required, so the search has to
    // make a number: 1 to 100 without 1 starts at 2.
    Set(FEAT_COPIES, IntegerValue(1));
    auto& oState = StateOf<IntegerFeatureInfo>(FEAT_COPIES);
    oState.InvalidateCachedValue();
    FeaturePriority oPriority;
    ASSERT_TRUE(oState.AttemptToRectify(CONDITION_TRUE, NOT_EQUAL_TO, Int(1), ConditionOptions(),
                                        Constraint(0), false, false, false, oPriority));
    EXPECT_EQ(oState.GetCurrentInteger(), 2);
    Value poMade = Int(7);
    const Value poAdopted = oState.AdoptCandidate(poMade);
    // Drops the first handle. The number can be read afterwards because AdoptCandidate returned a
    // second handle that shares ownership.
    poMade = Value();
    EXPECT_EQ(static_cast<const IntegerValue&>(*poAdopted).GetValue(), 7);
}

TEST_F(ValueFeatureInfoTest, ARestrictionBlocksTheDirectValueUnlessForced)
{
    AddTarget(Condition(FEAT_COPIES, NOT_EQUAL_TO, 5, ConditionOptions()));
    AddTarget(Condition(FEAT_COPIES, EQUAL_TO, 5, ConditionOptions()));
    Start();
    Set(FEAT_COPIES, IntegerValue(3));
    auto& oState = StateOf<IntegerFeatureInfo>(FEAT_COPIES);
    oState.InvalidateCachedValue();
    // Constraint 0 rules out the very number that constraint 1 asks for below, so the direct value
    // is blocked when the rectification begins.
    Record(oState, Constraint(0), NOT_EQUAL_TO, Int(5));
    // The unforced pass has to come first: it expects 3 to be left untouched, and the forced pass
    // then writes 5 over the restriction. The return value equals the flag in both passes.
    for (const bool fForce : {false, true})
    {
        SCOPED_TRACE(fForce);
        FeaturePriority oPriority;
        EXPECT_EQ(oState.AttemptToRectify(CONDITION_TRUE, EQUAL_TO, Int(5), ConditionOptions(),
                                          Constraint(1), false, fForce, false, oPriority),
                  fForce);
        EXPECT_EQ(oState.GetCurrentInteger(), fForce ? 5 : 3);
        if (!fForce)
        {
            // The blocking restriction's trigger priority is reported.
            const FeaturePriority oExpected = Constraint(0)->GetTrigger().GetLowestPriority();
            // The priority starts out empty, so it is first checked that one was reported.
            // Equality is then shown by neither priority being higher than the other.
            EXPECT_FALSE(oPriority.IsEmpty());
            EXPECT_FALSE(FeaturePriority::IsHigherThan(oPriority, oExpected));
            EXPECT_FALSE(FeaturePriority::IsHigherThan(oExpected, oPriority));
        }
    }
}

TEST_F(ValueFeatureInfoTest, AnOptionNamedForANumberIsNeverWritten)
{
    AddTarget(Condition(FEAT_COPIES, EQUAL_TO, 4, ConditionOptions()));
    Start();
    Set(FEAT_COPIES, IntegerValue(3));
    auto& oState = StateOf<IntegerFeatureInfo>(FEAT_COPIES);
    oState.InvalidateCachedValue();
    FeaturePriority oPriority;
    // An option is no value for a number feature, and fForce is set, so not even a forced write
    // may store it. The return value is ignored; what counts is that copies still holds the
    // integer 3.
    oState.AttemptToRectify(CONDITION_TRUE, EQUAL_TO,
                            Value(new OptionValue(ValueId(VAL_ONE_SIDED))), ConditionOptions(),
                            Constraint(0), false, true, false, oPriority);
    const Value poNow = CurrentOf(FEAT_COPIES);
    ASSERT_TRUE(poNow.Get());
    EXPECT_EQ(poNow->GetAttributeValueType(), AVTE_INTEGER);
    EXPECT_EQ(oState.GetCurrentInteger(), 3);
}

TEST_F(ValueFeatureInfoTest, ReleaseRollsBackOnlyWhenAllowed)
{
    AddTarget(Condition(FEAT_COPIES, NOT_EQUAL_TO, 1, ConditionOptions()));
    // Makes the same demand as constraint 0 and differs in the rollback option alone, so a
    // different outcome after the release can come from nothing else.
    AddTarget(Condition(FEAT_COPIES, NOT_EQUAL_TO, 1, ConditionOptions()),
              ConstraintMkIIOptions(ConstraintMkIIOptions::RB_PREVENT_ROLLBACK));
    Start();
    for (std::size_t u : {0u, 1u})
    {
        SCOPED_TRACE(u);
        Set(FEAT_COPIES, IntegerValue(1));
        auto& oState = StateOf<IntegerFeatureInfo>(FEAT_COPIES);
        oState.InvalidateCachedValue();
        // Both passes share one state. Without this the previous value noted in the first pass
        // could still be there in the second.
        oState.ClearPreviousValue();
        FeaturePriority oPriority;
        {
            // The write reaches the host as a run's writes do: while the
            // constraints run, before the cycle ends.
            const auto poDefer = m_poHost->GetDeferSettingsNotifications();
            AsInAConstraintRun();
            ASSERT_TRUE(oState.AttemptToRectify(CONDITION_TRUE, NOT_EQUAL_TO, Int(1),
                                                ConditionOptions(), Constraint(u), false, false,
                                                false, oPriority));
        }
        ASSERT_EQ(oState.GetCurrentInteger(), 2);
        // CONDITION_NOT_APPLICABLE releases the constraint. The rectification above moved copies
        // from 1 to 2, so constraint 0 brings back 1, while constraint 1 leaves 2. The restriction
        // entry is gone in both cases. The deferral ended with the block above, so the release
        // runs outside it.
        ASSERT_TRUE(oState.AttemptToRectify(CONDITION_NOT_APPLICABLE, NOT_EQUAL_TO, Int(1),
                                            ConditionOptions(), Constraint(u), false, false, false,
                                            oPriority));
        EXPECT_EQ(oState.GetCurrentInteger(), u == 0 ? 1 : 2);
        EXPECT_EQ(oState.GetRestrictedValues().count(Constraint(u)), 0u);
    }
}

// Texts.

TEST_F(ValueFeatureInfoTest, TextComparisonsAndCandidates)
{
    AddTarget(Condition(FEAT_JOB_NAME, EQUAL_TO, CVString(u"ABC"), ConditionOptions()),
              ConstraintMkIIOptions(ConstraintMkIIOptions::CT_INTERATTRIBUTE_PREFERENCE));
    Start();
    Set(FEAT_JOB_NAME, StringValue(CVString(u"abc")));
    auto& oState = StateOf<StringFeatureInfo>(FEAT_JOB_NAME);
    oState.InvalidateCachedValue();
    // Case-sensitive comparison.
    EXPECT_EQ(oState.EvaluateComparison(EQUAL_TO, Text(u"ABC"), ConditionOptions()),
              FeatureInfo::CMP_FALSE);
    EXPECT_EQ(oState.EvaluateComparison(NOT_EQUAL_TO, Text(u"ABC"), ConditionOptions()),
              FeatureInfo::CMP_TRUE);
    EXPECT_EQ(oState.EvaluateComparison(EQUAL_TO, Text(u"abc"), ConditionOptions()),
              FeatureInfo::CMP_TRUE);
    // A preference for ABC is met by abc.
    FeaturePriority oPriority;
    ASSERT_TRUE(oState.AttemptToRectify(CONDITION_TRUE, EQUAL_TO, Text(u"ABC"), ConditionOptions(),
                                        Constraint(0), true, false, false, oPriority));
    // The argument names the constraint whose own preference is left out. With nullptr the
    // preference for ABC counts and is met by abc, since preferences ignore case. With constraint
    // 0 left out no other preference remains, so the answer is false.
    EXPECT_TRUE(oState.IsCurrentValueOtherwisePreferred(nullptr));
    EXPECT_FALSE(oState.IsCurrentValueOtherwisePreferred(Constraint(0)));
    struct Case
    {
        const char* pszName;
        Value poCandidate;
        Value poValue;
        tagComparisonEnum eComparison;
        std::int32_t iTreatment;
        std::int32_t iClass;
    };
    const std::int32_t iAnd = ConditionOptions::AND_VALUE_IS_NOT_UNSPECIFIED;
    const std::int32_t iOr = ConditionOptions::OR_VALUE_IS_UNSPECIFIED;
    // The empty text is a value and not the unspecified state, so it is compared like any text.
    // The unspecified candidate fails "= x" when the condition insists on a specified value and is
    // free when the options accept an unset feature. It can be free because the job name is
    // optional, and the recorded preference blocks nothing.
    const Case aoCases[] = {
        {"empty text against x", Text(u""), Text(u"x"), EQUAL_TO, iAnd,
         ValueBaseFeatureInfo::CAND_FAILS},
        {"x against x", Text(u"x"), Text(u"x"), EQUAL_TO, iAnd, ValueBaseFeatureInfo::CAND_FREE},
        {"a text against = unspecified", Text(u"x"), Unspecified(), EQUAL_TO, iAnd,
         ValueBaseFeatureInfo::CAND_FAILS},
        {"a text against != unspecified", Text(u"x"), Unspecified(), NOT_EQUAL_TO, iAnd,
         ValueBaseFeatureInfo::CAND_FREE},
        {"unspecified against = unspecified", Unspecified(), Unspecified(), EQUAL_TO, iAnd,
         ValueBaseFeatureInfo::CAND_FREE},
        {"unspecified against = x", Unspecified(), Text(u"x"), EQUAL_TO, iAnd,
         ValueBaseFeatureInfo::CAND_FAILS},
        {"unspecified against = x, or", Unspecified(), Text(u"x"), EQUAL_TO, iOr,
         ValueBaseFeatureInfo::CAND_FREE},
    };
    for (const Case& o : aoCases)
    {
        SCOPED_TRACE(o.pszName);
        EXPECT_EQ(oState.CheckCandidate(o.poCandidate, o.poValue, o.eComparison, o.iTreatment),
                  o.iClass);
    }
}

TEST_F(ValueFeatureInfoTest, TextFallbackOrder)
{
    AddTarget(Condition(FEAT_JOB_NAME, EQUAL_TO, CVString(u"dflt"), ConditionOptions()),
              ConstraintMkIIOptions(ConstraintMkIIOptions::CT_INTERATTRIBUTE_DEFAULT_RESTRICTION));
    Start();
    auto& oState = StateOf<StringFeatureInfo>(FEAT_JOB_NAME);
    Value poFound;
    // An optional feature: the unspecified state first.
    ASSERT_EQ(
        oState.TryFallbackValues(Text(u"abc"), NOT_EQUAL_TO, ConditionOptions(), poFound, true),
        ValueBaseFeatureInfo::SEARCH_FOUND);
    EXPECT_TRUE(ValueBaseFeatureInfo::IsUnspecifiedValue(poFound.Get()));
    // Required: the empty text next.
    m_oModel.m_oCapabilities.AddRequiredFeature(FeatureIdWithContext(), FeatureId(FEAT_JOB_NAME),
                                                true);
    // The state may have cached that the feature is optional, so the new requirement counts only
    // after this reset. From here on the unspecified state is no longer an answer.
    oState.ResetCapabilityCaches();
    ASSERT_EQ(
        oState.TryFallbackValues(Text(u"abc"), NOT_EQUAL_TO, ConditionOptions(), poFound, true),
        ValueBaseFeatureInfo::SEARCH_FOUND);
    EXPECT_TRUE(poFound->IsEqual(StringValue(CVString())));
    // The default restriction's text last: the empty text is excluded by
    // the condition and, with the record in force, by the restriction.
    Record(oState, Constraint(0), EQUAL_TO, Text(u"dflt"));
    ASSERT_EQ(oState.TryFallbackValues(Text(u""), NOT_EQUAL_TO, ConditionOptions(), poFound, true),
              ValueBaseFeatureInfo::SEARCH_FOUND);
    // The text comes from the default restriction's own entry: values named there are offered as
    // candidates. "dflt" differs from the empty text, as the condition asks, and equals what the
    // restriction demands, so it is free.
    EXPECT_TRUE(poFound->IsEqual(StringValue(CVString(u"dflt"))));
}

// Flags, bytes and times.

TEST_F(ValueFeatureInfoTest, FlagsAfterRestrictionsAndCapabilityRemoval)
{
    AddTarget(Condition(FEAT_BOOKLET, EQUAL_TO, true, ConditionOptions()));
    AddTarget(Condition(FEAT_BOOKLET, NOT_EQUAL_TO, false, ConditionOptions()));
    Start();
    Set(FEAT_BOOKLET, BooleanValue(false));
    auto& oState = StateOf<BooleanFeatureInfo>(FEAT_BOOKLET);
    oState.InvalidateCachedValue();
    Record(oState, Constraint(0), EQUAL_TO, Flag(true));
    const std::int32_t iAnd = ConditionOptions::AND_VALUE_IS_NOT_UNSPECIFIED;
    // False fails "not equal to false" and is also ruled out by the record "= true". The answer is
    // CAND_FAILS, so a failed condition outweighs a restriction. The next check has the condition
    // met, and there the restriction shows.
    EXPECT_EQ(oState.CheckCandidate(Flag(false), Flag(false), NOT_EQUAL_TO, iAnd),
              ValueBaseFeatureInfo::CAND_FAILS);
    EXPECT_EQ(oState.CheckCandidate(Flag(false), Flag(true), NOT_EQUAL_TO, iAnd),
              ValueBaseFeatureInfo::CAND_RESTRICTED);
    EXPECT_EQ(oState.CheckCandidate(Flag(true), Flag(false), NOT_EQUAL_TO, iAnd),
              ValueBaseFeatureInfo::CAND_FREE);
    FeaturePriority oPriority;
    ASSERT_TRUE(oState.AttemptToRectify(CONDITION_TRUE, NOT_EQUAL_TO, Flag(false),
                                        ConditionOptions(), Constraint(1), false, false, false,
                                        oPriority));
    EXPECT_EQ(oState.EvaluateComparison(EQUAL_TO, Flag(true), ConditionOptions()),
              FeatureInfo::CMP_TRUE);
    // Capability removal of true ("= false" must hold).
    EXPECT_TRUE(oState.IsValueSupported(Flag(true)));
    // "= false" must hold from now on, so the flag true is withdrawn and false stays as the one
    // supported value.
    oState.ApplyCapabilityConstraint(EQUAL_TO, Flag(false), ConditionOptions(), Constraint(0));
    EXPECT_FALSE(oState.IsValueSupported(Flag(true)));
    EXPECT_TRUE(oState.IsValueSupported(Flag(false)));
    // Whether a comparison can hold with true excluded: "or unspecified"
    // asks no value to be free for EQUAL_TO; for NOT_EQUAL_TO it would let
    // an unset feature satisfy it, but the removal made the flag required.
    struct Case
    {
        tagComparisonEnum eComparison;
        bool fValue;
        ConditionOptions::TreatmentOfUnspecifiedEnum eTreatment;
        bool fSatisfiable;
    };
    const ConditionOptions::TreatmentOfUnspecifiedEnum eOr =
        ConditionOptions::OR_VALUE_IS_UNSPECIFIED;
    const ConditionOptions::TreatmentOfUnspecifiedEnum eAnd =
        ConditionOptions::AND_VALUE_IS_NOT_UNSPECIFIED;
    // With true withdrawn, "= true" cannot be met by a specified flag, while "not equal to true"
    // is met by false. "Not equal to false" would need the withdrawn true, and the unset state is
    // no way out, because the flag has become required.
    for (const Case& o :
         {Case{EQUAL_TO, true, eAnd, false}, Case{EQUAL_TO, true, eOr, true},
          Case{EQUAL_TO, false, eAnd, true}, Case{NOT_EQUAL_TO, true, eAnd, true},
          Case{NOT_EQUAL_TO, false, eAnd, false}, Case{NOT_EQUAL_TO, false, eOr, false}})
    {
        SCOPED_TRACE(testing::Message() << o.eComparison << " " << o.fValue << " " << o.eTreatment);
        EXPECT_EQ(oState.CanComparisonBeSatisfied(o.eComparison, Flag(o.fValue),
                                                  ConditionOptions(o.eTreatment)),
                  o.fSatisfiable);
    }
    // Options made without arguments give the same answer as the case that insists on a specified
    // value.
    EXPECT_FALSE(oState.CanComparisonBeSatisfied(EQUAL_TO, Flag(true), ConditionOptions()));
    // Dropping the caches brings true back, so the removal of a flag value is kept by the state. A
    // moved range end, in contrast, survives the same reset in the number and length tests.
    oState.ResetCapabilityCaches();
    EXPECT_TRUE(oState.IsValueSupported(Flag(true)));
}

TEST_F(ValueFeatureInfoTest, BytesSearchKeepsOnlyADefaultRestrictedAlternative)
{
    AddTarget(Condition(SingleValueCondition(FEAT_CHARGE_NUMBER, NOT_EQUAL_TO, Bytes(ByteBuffer()),
                                             ConditionOptions())),
              ConstraintMkIIOptions(ConstraintMkIIOptions::CT_INTERATTRIBUTE_DEFAULT_RESTRICTION));
    // Rules out the unspecified state as an answer, which leaves the empty buffer as the candidate
    // to be judged.
    m_oModel.m_oCapabilities.AddRequiredFeature(FeatureIdWithContext(),
                                                FeatureId(FEAT_CHARGE_NUMBER), true);
    Start();
    SharedPtr<FeatureInfo> poState;
    m_poHost->GetFeatureInfo(poState, Top(FEAT_CHARGE_NUMBER), true);
    auto& oState = static_cast<BytesFeatureInfo&>(*poState);
    // The empty buffer is ruled out by a default restriction only.
    Record(oState, Constraint(0), NOT_EQUAL_TO, Bytes(ByteBuffer()));
    Value poFound;
    // The empty buffer differs from the bytes 1, 2 and so meets the condition, but the default
    // restriction blocks it. The answer is carried by the code alone: poFound stays empty, so a
    // caller must not read a value after SEARCH_DEFAULT_RESTRICTED.
    EXPECT_EQ(oState.TryFallbackValues(Bytes(ByteBuffer{1, 2}), NOT_EQUAL_TO, ConditionOptions(),
                                       poFound, true),
              ValueBaseFeatureInfo::SEARCH_DEFAULT_RESTRICTED);
    EXPECT_FALSE(poFound.Get());
    EXPECT_EQ(oState.EvaluateComparison(EQUAL_TO, Bytes(ByteBuffer{1, 2}), ConditionOptions()),
              FeatureInfo::CMP_FALSE);
}

TEST_F(ValueFeatureInfoTest, TimesCompareOnlyByEquality)
{
    Start();
    // The value is written before the state is fetched and nothing is evaluated in between, so
    // this test does without InvalidateCachedValue.
    Set(FEAT_HOLD_UNTIL, DateTimeValue(UtcTime()));
    SharedPtr<FeatureInfo> poState;
    m_poHost->GetFeatureInfo(poState, Top(FEAT_HOLD_UNTIL), true);
    ASSERT_EQ(poState->GetFeatureInfoKindEnum(), FeatureInfo::FIK_DATETIME);
    const Value poTime(new DateTimeValue(UtcTime()));
    // Times have no order here, so "less than" is answered as holding even for two equal times.
    // The check below shows that equality is really judged: "not equal" fails for the same pair.
    EXPECT_EQ(poState->EvaluateComparison(LESS_THAN, poTime, ConditionOptions()),
              FeatureInfo::CMP_TRUE);
    EXPECT_EQ(poState->EvaluateComparison(NOT_EQUAL_TO, poTime, ConditionOptions()),
              FeatureInfo::CMP_FALSE);
}

TEST_F(ValueFeatureInfoTest, TheFactoryMakesTheStateOfEachKind)
{
    Start();
    // Other tests cast a state to its class without a check, and these pairs are what makes their
    // casts valid. Finishings is not among the features the fixture lists as supported, yet a
    // state of its kind is expected as well.
    const std::pair<tagFeatureEnum, FeatureInfo::FeatureInfoKindEnum> aoKinds[] = {
        {FEAT_COPIES, FeatureInfo::FIK_INTEGER},
        {FEAT_JOB_NAME, FeatureInfo::FIK_STRING},
        {FEAT_TRIM_WIDTH, FeatureInfo::FIK_DIMENSION},
        {FEAT_BOOKLET, FeatureInfo::FIK_BOOLEAN},
        {FEAT_CHARGE_NUMBER, FeatureInfo::FIK_BYTES},
        {FEAT_HOLD_UNTIL, FeatureInfo::FIK_DATETIME},
        {FEAT_FINISHINGS, FeatureInfo::FIK_MULTI_OPTION},
    };
    for (const auto& o : aoKinds)
    {
        SCOPED_TRACE(o.first);
        SharedPtr<FeatureInfo> poState;
        m_poHost->GetFeatureInfo(poState, Top(o.first), true);
        // Stops the test before an empty pointer would be used in the next line.
        ASSERT_TRUE(poState.Get());
        EXPECT_EQ(poState->GetFeatureInfoKindEnum(), o.second);
    }
}

}  // namespace
