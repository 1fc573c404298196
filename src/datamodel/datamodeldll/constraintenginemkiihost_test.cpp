// Tests of the constraint engine over a data model of the real settings
// store, capabilities manager and observer managers: definitions expanded,
// cycles run by changes made through feature references, and the states the
// user interface reads.
#include "datamodel/datamodeldll/constraintenginemkiihost.h"

#include "constraintengine/condition.h"
#include "constraintengine/constraintenginemkii.h"
#include "constraintengine/constraintmkii.h"
#include "constraintengine/constraintmkiidefinition.h"
#include "constraintengine/contextfeatureinfo.h"
#include "constraintengine/iconstraintmsggenerator.h"
#include "constraintengine/iconstraintmsgrequest.h"
#include "constraintengine/optionfeatureinfo.h"
#include "constraintengine/stateinfomanagermkii.h"
#include "datamodel/attributes/featureidlist.h"
#include "datamodel/attributes/listofvaluesitemid.h"
#include "datamodel/attributes/rangeofinteger.h"
#include "datamodel/datamodeldll/constraintengine_testsupport.h"
#include "datamodel/featureref/optionfeatureref.h"
#include "datamodel/notifications/featurechangenotification.h"
#include "datamodel/notifications/notificationbundle.h"
#include "datamodel/notifications/observerpriority.h"
#include "datamodel/settings/settingscontext.h"
#include "utilities/debuggingandexceptions/executioncontextstack.h"
#include "utilities/utilitiesdll/utilitiesdllperthreadstorage.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <set>
#include <stdexcept>
#include <string>

namespace
{
using namespace DataModelIds;
using namespace constraintenginetest;

// Base case of a restriction: the trigger is the newer user change, so the engine keeps it and
// moves the target off the forbidden value. The next test reverses the order of the changes and
// expects the opposite feature to yield.
TEST_F(ConstraintEngineTest, ARestrictionChangesTheTargetWhenTheTriggerIsSet)
{
    // sides = two-sided-long-edge => output-bin != stacker
    Add(Condition(FEAT_SIDES, EQUAL_TO, VAL_TWO_SIDED_LONG, ConditionOptions()),
        Condition(FEAT_OUTPUT_BIN, NOT_EQUAL_TO, VAL_STACKER, ConditionOptions()));
    // Definitions must be in place before Start, which expands them into constraints. One
    // definition for two job-level features gives one constraint here.
    Start();
    ASSERT_EQ(m_oEngine.GetConstraints().size(), 1u);
    // Row 252 of the order, after one skipped row: 252 + 10 - 1.
    EXPECT_EQ(m_oEngine.GetFeatureOrderIndex(Top(FEAT_SIDES)), 261u);
    // With sides set to one-sided the trigger does not hold, so stacker is allowed and stays. This
    // shows that the later move to stacker1 comes from the trigger and not from the bin being
    // refused outright.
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
    // The states come back in the order of the values asked for: index 0 is stacker, index 1 is
    // stacker1.
    poStates->GetOptionInterpretedStates(Top(FEAT_OUTPUT_BIN),
                                         {ValueId(VAL_STACKER), ValueId(VAL_STACKER1)}, voStates,
                                         true, sInfo, sCbr);
    ASSERT_EQ(voStates.size(), 2u);
    EXPECT_TRUE(voStates[0].IsDisabled());
    EXPECT_FALSE(voStates[1].IsDisabled());
}

}  // namespace

namespace
{

// The same restriction as above, broken from the other side. When the pair conflicts, the feature
// changed last by the user wins, so here the target keeps its value and the trigger has to move.
TEST_F(ConstraintEngineTest, AFeatureTheUserJustChangedKeepsItsValue)
{
    Add(Condition(FEAT_SIDES, EQUAL_TO, VAL_TWO_SIDED_LONG, ConditionOptions()),
        Condition(FEAT_OUTPUT_BIN, NOT_EQUAL_TO, VAL_STACKER, ConditionOptions()));
    Start();
    // Starting from stacker1 means that turning on two-sided breaks nothing, so the conflict first
    // arises with the next change of the bin.
    Ref(FEAT_OUTPUT_BIN).SetValue(ValueId(VAL_STACKER1));
    Ref(FEAT_SIDES).SetValue(ValueId(VAL_TWO_SIDED_LONG));
    // Choosing the restricted value now makes the trigger give way.
    Ref(FEAT_OUTPUT_BIN).SetValue(ValueId(VAL_STACKER));
    EXPECT_EQ(Current(FEAT_OUTPUT_BIN).GetValueEnum(), VAL_STACKER);
    // The test asks just that the trigger leaves two-sided-long-edge; which other value the engine
    // picks is left open.
    EXPECT_NE(Current(FEAT_SIDES).GetValueEnum(), VAL_TWO_SIDED_LONG);
}

// A mass set holds back the constraint runs until it is closed, so that two related changes are
// judged together and not in a half-changed state.
TEST_F(ConstraintEngineTest, TwoChangesInOneMassSetRunOneCycle)
{
    Add(Condition(FEAT_SIDES, EQUAL_TO, VAL_TWO_SIDED_LONG, ConditionOptions()),
        Condition(FEAT_OUTPUT_BIN, NOT_EQUAL_TO, VAL_STACKER, ConditionOptions()));
    Start();
    m_oModel.BeginMassSet();
    Ref(FEAT_OUTPUT_BIN).SetValue(ValueId(VAL_STACKER2));
    Ref(FEAT_SIDES).SetValue(ValueId(VAL_TWO_SIDED_LONG));
    // Nothing runs before the bracket closes.
    EXPECT_EQ(m_oEngine.GetConstraints()[0]->GetRunCount(), 0u);
    m_oModel.EndMassSet();
    // The results of the cycle are read straight after this call, so the pending notifications
    // have to be delivered here.
    m_oModel.NotifyObservers();
    // stacker2 is not the forbidden value, so the constraint runs but has nothing to change.
    EXPECT_EQ(Current(FEAT_OUTPUT_BIN).GetValueEnum(), VAL_STACKER2);
    // The run count is 0 before a cycle and again after it, so HasRun is what shows that the
    // constraint ran at all.
    EXPECT_TRUE(m_oEngine.GetConstraints()[0]->HasRun());
    // The cycle completed: the run count is back to 0.
    EXPECT_EQ(m_oEngine.GetConstraints()[0]->GetRunCount(), 0u);
}

// A change reported for the job root stands for a change anywhere below it. The host must
// therefore mark the states of both features, although the bundle names neither of them.
TEST_F(ConstraintEngineTest, TheJobRootChangedMarksEveryStateBelowIt)
{
    // sides = two-sided-short-edge => output-bin != stacker2
    Add(Condition(FEAT_SIDES, EQUAL_TO, VAL_TWO_SIDED_SHORT, ConditionOptions()),
        Condition(FEAT_OUTPUT_BIN, NOT_EQUAL_TO, VAL_STACKER2, ConditionOptions()));
    // Both features get their values through normal changes first, so their states exist and hold
    // an allowed pair before the store is altered behind the engine's back.
    Start();
    Ref(FEAT_OUTPUT_BIN).SetValue(ValueId(VAL_STACKER2));
    Ref(FEAT_SIDES).SetValue(ValueId(VAL_ONE_SIDED));
    ASSERT_EQ(Current(FEAT_OUTPUT_BIN).GetValueEnum(), VAL_STACKER2);

    // The store takes the forbidden pair while it reports nothing; then the
    // host gets the bundle of a whole-store import, which holds the job
    // root's path only.
    m_oModel.BeginMassSet();
    {
        // Silence lasts to the end of this block. The bundle sent afterwards is then the sole news
        // the host gets of the new sides value.
        const DisableSettingsNotifications oQuiet(m_oModel.m_oCurrent.GetSettingsContext());
        m_oModel.m_oCurrent.SetOptionValue(Top(FEAT_SIDES), ValueId(VAL_TWO_SIDED_SHORT));
    }
    NotificationBundle oBundle;
    // A default-constructed path has no levels and is the job root.
    oBundle.AddNotification(FeatureChangeNotification(
        SETTINGS_CURRENT, SharedSettingIdWithContextPtr(new FeatureIdWithContext()),
        FEAT_CHANGE_VALUE_CHANGED));
    // The bundle goes straight to the host at the priority on which it marks states as changed.
    // The open mass set keeps the cycle from completing, which would clear the marks before they
    // are checked.
    m_poHost->ProcessNotification(oBundle, OBSERVER_PRIORITY_MKII_FEATUREINFO_CACHE_DIRTY);
    EXPECT_TRUE(State(FEAT_SIDES)->GetValueChanged());
    EXPECT_TRUE(State(FEAT_OUTPUT_BIN)->GetValueChanged());
    m_oModel.EndMassSet();
    m_oModel.NotifyObservers();
    // Closing the mass set lets the cycle run on the imported pair: sides keeps its new value and
    // the bin leaves stacker2.
    EXPECT_EQ(Current(FEAT_SIDES).GetValueEnum(), VAL_TWO_SIDED_SHORT);
    EXPECT_NE(Current(FEAT_OUTPUT_BIN).GetValueEnum(), VAL_STACKER2);
}

TEST_F(ConstraintEngineTest, EachCycleEndsWithNoChangeMarksLeftOnWhatItTouched)
{
    // The run counts, the "value changed" marks and the user-change priority
    // of one cycle never reach the next: neither on the feature the user
    // changed nor on the one the constraint changed, cycle after cycle.
    Add(Condition(FEAT_SIDES, EQUAL_TO, VAL_TWO_SIDED_LONG, ConditionOptions()),
        Condition(FEAT_OUTPUT_BIN, NOT_EQUAL_TO, VAL_STACKER, ConditionOptions()));
    Start();
    Ref(FEAT_OUTPUT_BIN).SetValue(ValueId(VAL_STACKER));
    // Changes 0 and 3 turn the trigger on while the bin is at stacker, so the constraint moves the
    // bin. Change 1 turns the trigger off, and change 2 puts the bin back to stacker, which is
    // allowed while sides is one-sided. The table thus mixes cycles with and without a repair.
    const struct
    {
        tagFeatureEnum eFeature;
        tagValueEnum eValue;
    } s_aChanges[] = {
        {FEAT_SIDES, VAL_TWO_SIDED_LONG},
        {FEAT_SIDES, VAL_ONE_SIDED},
        {FEAT_OUTPUT_BIN, VAL_STACKER},
        {FEAT_SIDES, VAL_TWO_SIDED_LONG},
    };
    for (std::size_t u = 0; u < std::size(s_aChanges); ++u)
    {
        SCOPED_TRACE("change " + std::to_string(u));
        Ref(s_aChanges[u].eFeature).SetValue(ValueId(s_aChanges[u].eValue));
        EXPECT_EQ(m_oEngine.GetConstraints()[0]->GetRunCount(), 0u);
        // Both ends of the constraint are checked after each change, because the feature the
        // engine wrote could keep a mark just as well as the one the user wrote.
        for (const tagFeatureEnum eFeature : {FEAT_SIDES, FEAT_OUTPUT_BIN})
        {
            const SharedPtr<FeatureInfo> poState = State(eFeature);
            EXPECT_FALSE(poState->GetValueChanged());
            // A user-change priority left over from an earlier cycle would make an old change
            // compete with the newest one when the engine decides which feature gives way.
            EXPECT_EQ(poState->GetPriority().GetComponents()[FeaturePriority::kUserChangeIndex],
                      FeaturePriority::kNoUserChange);
        }
    }
    EXPECT_EQ(Current(FEAT_SIDES).GetValueEnum(), VAL_TWO_SIDED_LONG);
    EXPECT_NE(Current(FEAT_OUTPUT_BIN).GetValueEnum(), VAL_STACKER);
}

// With sides at two-sided-long-edge no bin value satisfies both constraints: stacker breaks the
// second and another bin breaks the first. The engine must give up after a bounded number of runs
// instead of looping.
TEST_F(ConstraintEngineTest, APingPongPairStopsAtTheRunCapAndRunsAgainInTheNextCycle)
{
    // Each constraint undoes what the other does.
    Add(Condition(FEAT_SIDES, EQUAL_TO, VAL_TWO_SIDED_LONG, ConditionOptions()),
        Condition(FEAT_OUTPUT_BIN, EQUAL_TO, VAL_STACKER, ConditionOptions()));
    Add(Condition(FEAT_OUTPUT_BIN, EQUAL_TO, VAL_STACKER, ConditionOptions()),
        Condition(FEAT_SIDES, NOT_EQUAL_TO, VAL_TWO_SIDED_LONG, ConditionOptions()));
    Start();
    // The bin starts away from stacker, so the first constraint has something to change as soon as
    // sides turns two-sided.
    Ref(FEAT_OUTPUT_BIN).SetValue(ValueId(VAL_STACKER1));
    Ref(FEAT_SIDES).SetValue(ValueId(VAL_TWO_SIDED_LONG));  // returns: the cycle is bounded
    for (const auto& poConstraint : m_oEngine.GetConstraints())
        EXPECT_EQ(poConstraint->GetRunCount(), 0u);
    // The cap holds for one cycle. Since the counts are back to 0, this further change can run the
    // constraints again.
    Ref(FEAT_SIDES).SetValue(ValueId(VAL_ONE_SIDED));
    EXPECT_TRUE(m_oEngine.GetConstraints()[0]->HasRun());
}

/// Throws from its delivery once when armed.
class ThrowingObserver final : public IObserver
{
public:
    void ProcessNotification(const INotification&, std::uint32_t) override
    {
        // Disarming comes before the throw, so one arming gives one exception and later deliveries
        // pass through quietly.
        if (m_fArmed)
        {
            m_fArmed = false;
            throw std::runtime_error("observer failure");
        }
    }
    bool m_fArmed = false;
};

// A cycle cut short must not leave run counts or a missing immediate registration behind, or the
// following changes would be handled wrongly. The test breaks one cycle and then checks that an
// ordinary change still works.
TEST_F(ConstraintEngineTest, AnExceptionMidCycleStillCompletesTheCycle)
{
    // The constraint's own write of output-bin reaches an observer that
    // throws, in the middle of the constraint run.
    ThrowingObserver oObserver;
    StartStackerRestrictionHeardAtOnceBy(oObserver);
    // Armed after the start-up, so that no delivery during the set-up can use up the single throw.
    oObserver.m_fArmed = true;
    // Written to the store directly: no feature reference repairs anything.
    m_oModel.m_oCurrent.SetOptionValue(Top(FEAT_SIDES), ValueId(VAL_TWO_SIDED_LONG), true);
    // The exception is not swallowed: the host completes the cycle and then lets it pass to the
    // caller.
    EXPECT_ANY_THROW(m_oModel.NotifyObservers());
    // The counts are read before the next change, so it is the broken cycle itself that must have
    // reset them.
    for (const auto& poConstraint : m_oEngine.GetConstraints())
        EXPECT_EQ(poConstraint->GetRunCount(), 0u);
    // The next change is a user change again: it keeps its value and the
    // trigger gives way.
    Ref(FEAT_SIDES).SetValue(ValueId(VAL_TWO_SIDED_LONG));
    // With the trigger on, the forbidden value is chosen as the newest user change, as in the test
    // of a feature the user just changed.
    Ref(FEAT_OUTPUT_BIN).SetValue(ValueId(VAL_STACKER));
    EXPECT_EQ(Current(FEAT_OUTPUT_BIN).GetValueEnum(), VAL_STACKER);
    EXPECT_NE(Current(FEAT_SIDES).GetValueEnum(), VAL_TWO_SIDED_LONG);
}

// The set of definitions is closed once the engine has started: a later addition is ignored
// without an error, and a removal returns false.
TEST_F(ConstraintEngineTest, DefinitionsAddedAfterInitializeAreDropped)
{
    Add(Condition(FEAT_SIDES, EQUAL_TO, VAL_TWO_SIDED_LONG, ConditionOptions()),
        Condition(FEAT_OUTPUT_BIN, NOT_EQUAL_TO, VAL_STACKER, ConditionOptions()));
    // The late definition differs from the first in its trigger value and its target value. A
    // count of 1 below therefore means it was dropped, not merged with an equal one.
    const auto poLate = SharedPtr<ConstraintMkIIDefinition>(new ConstraintMkIIDefinition(
        Condition(FEAT_SIDES, EQUAL_TO, VAL_ONE_SIDED, ConditionOptions()),
        Condition(FEAT_OUTPUT_BIN, NOT_EQUAL_TO, VAL_STACKER2, ConditionOptions()),
        ConstraintMkIIOptions()));
    Start();
    m_oEngine.AddConstraintDefinition(poLate);
    EXPECT_EQ(m_oEngine.GetDefinitions().size(), 1u);
    EXPECT_EQ(m_oEngine.GetConstraints().size(), 1u);
    // Removal is refused once the definitions are expanded.
    EXPECT_FALSE(m_oEngine.RemoveConstraintDefinition(m_oEngine.GetDefinitions().begin()->second));
}

TEST_F(ConstraintEngineTest, TheCompiledInFeatureOrderSkipsRowsTheVocabularyLacks)
{
    // The order is built by a static method, so it can be read before the engine is started.
    std::vector<FeatureIdWithContext> voOrder;
    ConstraintEngineMkIIHost::BuildFeatureOrder(voOrder);
    // 697 rows, of which four name features the compiled-in vocabulary does
    // not hold (rows 103, 299, 300 and 577).
    ASSERT_EQ(voOrder.size(), 693u);
    Start();
    // An entry's index is its position in the built order plus 11: the first has 0 + 11 = 11, and
    // the last has 692 + 11 = 703.
    EXPECT_EQ(m_oEngine.GetFeatureOrderIndex(voOrder.front()), 11u);
    EXPECT_EQ(m_oEngine.GetFeatureOrderIndex(voOrder.back()), 703u);
    // Row 104 follows the skipped row 103.
    EXPECT_EQ(m_oEngine.GetFeatureOrderIndex(voOrder[102]), 113u);
    // Row 252 lies behind one skipped row, so it is at position 250 of the built order, and 250 +
    // 11 = 261.
    EXPECT_EQ(m_oEngine.GetFeatureOrderIndex(Top(FEAT_SIDES)), 261u);
    // A top-level feature outside the order is indexed after every listed one.
    EXPECT_EQ(m_oEngine.GetFeatureOrderIndex(Top(FEAT_VDRV_PRIV_MKII_NOTIFIER)), 0u);
    // Looking up an unlisted feature gives 0 and adds nothing. Adding it hands out the next free
    // index, one after the last listed 703.
    EXPECT_EQ(m_oEngine.AddToFeatureOrder(Top(FEAT_VDRV_PRIV_MKII_NOTIFIER)), 704u);
}

// Guards the row file against lost, doubled or moved rows by counting it without the feature
// dictionary. Rows that the built order skips are therefore counted here too.
TEST_F(ConstraintEngineTest, TheRowFileHoldsEveryRowOnce)
{
    struct Row
    {
        std::vector<std::u16string> vsKeywords;
    };
    std::vector<Row> voRows;
// The row file is a list of macro calls. This definition turns each row into a push_back of its
// keywords, so it must stand before the include and is removed right after it.
#define QD_FEATURE_ORDER_ROW(...) voRows.push_back(Row{{__VA_ARGS__}});
#include "datamodel/datamodeldll/featureorder.def"
#undef QD_FEATURE_ORDER_ROW
    ASSERT_EQ(voRows.size(), 697u);
    // Indexed by the number of keywords in a row, which runs from 1 to 4, so slot 0 stays unused.
    std::size_t auLevels[5] = {};
    std::set<std::u16string> oKeywords;
    std::set<std::vector<std::u16string>> oPaths;
    for (const Row& oRow : voRows)
    {
        ++auLevels[oRow.vsKeywords.size()];
        oKeywords.insert(oRow.vsKeywords.begin(), oRow.vsKeywords.end());
        // The insert reports false when the same keyword path was there already. Single keywords
        // may repeat between rows, whole paths may not.
        EXPECT_TRUE(oPaths.insert(oRow.vsKeywords).second);
    }
    // The four counts add up to the row total: 513 + 88 + 65 + 31 = 697.
    EXPECT_EQ(auLevels[1], 513u);
    EXPECT_EQ(auLevels[2], 88u);
    EXPECT_EQ(auLevels[3], 65u);
    EXPECT_EQ(auLevels[4], 31u);
    EXPECT_EQ(oKeywords.size(), 604u);
    // Rows are numbered from 1 and the vector from 0, so index 102 is row 103 and index 576 is row
    // 577, two of the rows the built order leaves out.
    EXPECT_EQ(voRows[102].vsKeywords[0], u"vdrv-priv-ui-lanfax-fax-locked");
    EXPECT_EQ(voRows[576].vsKeywords[0], u"vdrv-pdl-encryption");
}

}  // namespace

namespace
{

// Builds a path without list items, outermost feature first. An empty list would give the job's
// path.
FeatureIdWithContext Path(std::initializer_list<tagFeatureEnum> ae)
{
    FeatureIdWithContext oPath;
    for (const tagFeatureEnum e : ae)
        oPath.PushFeature(FeatureId(e));
    return oPath;
}

// Two rules for the bounds: a pair given in the wrong order comes back sorted, and the pair 0 and
// 0 comes back as the whole 32-bit range.
TEST_F(ConstraintEngineTest, IntegerRangesDefaultToTheWholeRange)
{
    struct Case
    {
        int iA, iB;
        std::int32_t iLower, iUpper;
    };
    const Case aoCases[] = {
        {5, 1, 1, 5},
        {0, 0, std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max()},
    };
    m_oModel.m_oCapabilities.AddListOfFeaturesSupportedCapability(FeatureIdWithContext(),
                                                                  FeatureId(FEAT_COPIES), true);
    for (const Case& o : aoCases)
    {
        SCOPED_TRACE(o.iA);
        // Both cases use the same path. One range is expected each time, so the second pair must
        // replace the first and not be added to it.
        m_oModel.m_oCapabilities.AddIntegerRangeCapability(Top(FEAT_COPIES), o.iA, o.iB);
        std::vector<RangeOfInteger> voRanges;
        m_poHost->GetIntegerRanges(Top(FEAT_COPIES), voRanges);
        ASSERT_EQ(voRanges.size(), 1u);
        EXPECT_EQ(voRanges[0].GetLowerBound(), o.iLower);
        EXPECT_EQ(voRanges[0].GetUpperBound(), o.iUpper);
    }
}

// The context of a path is the special page it lies under, or the job. These calls find that
// context and move the levels below it from one context to another.
TEST_F(ConstraintEngineTest, ContextOperationsOfSpecialPages)
{
    // Starts at a value that none of the calls below is expected to give, so the first check shows
    // that the call wrote it.
    int iKind = -1;
    EXPECT_EQ(m_poHost->GetSpecialPageKind(Top(FEAT_SIDES), iKind), FEAT_JOB);
    EXPECT_EQ(iKind, 0);
    EXPECT_EQ(m_poHost->GetSpecialPageKind(
                  Path({FEAT_COVER_FRONT, FEAT_MEDIA_COL, FEAT_MEDIA_TYPE}), iKind),
              FEAT_COVER_FRONT);
    EXPECT_EQ(iKind, 1);

    FeatureIdWithContext oResult;
    // The context root of the path is exchanged for the key and the levels below are kept:
    // cover-front / media-col / media-type becomes insert-sheet / media-col / media-type.
    m_poHost->GetSpecialPageFeature(oResult, Top(FEAT_INSERT_SHEET),
                                    Path({FEAT_COVER_FRONT, FEAT_MEDIA_COL, FEAT_MEDIA_TYPE}));
    EXPECT_TRUE(oResult.IsEqual(Path({FEAT_INSERT_SHEET, FEAT_MEDIA_COL, FEAT_MEDIA_TYPE})));

    // The candidate under cover-front is not supported: empty and skipped,
    // unless unsupported candidates are accepted.
    const FeatureIdWithContext oKey = Path({FEAT_COVER_FRONT, FEAT_MEDIA_COL, FEAT_MEDIA_COLOR});
    const FeatureIdWithContext oP = Path({FEAT_MEDIA_COL, FEAT_MEDIA_TYPE});
    bool fSkipped = false;
    m_poHost->FindSpecialPageContext(oResult, oKey, oP, fSkipped, false);
    EXPECT_TRUE(oResult.IsFeatJob());
    EXPECT_TRUE(fSkipped);
    // The flag is still true from the call before, so the check below also shows that the method
    // resets it when nothing is skipped.
    m_poHost->FindSpecialPageContext(oResult, oKey, oP, fSkipped, true);
    EXPECT_TRUE(oResult.IsEqual(Path({FEAT_COVER_FRONT, FEAT_MEDIA_COL, FEAT_MEDIA_TYPE})));
    EXPECT_FALSE(fSkipped);
}

// The job-level state of a setting on a special page is the state of the same levels directly
// under the job. The number of levels dropped depends on how deep the context root lies.
TEST_F(ConstraintEngineTest, JobLevelStatesOfSpecialPages)
{
    // media-col / media-type is supported at the job.
    m_oModel.m_oCapabilities.AddListOfFeaturesSupportedCapability(FeatureIdWithContext(),
                                                                  FeatureId(FEAT_MEDIA_COL), true);
    // Support is declared level by level: media-col under the job first, then media-type under
    // media-col.
    m_oModel.m_oCapabilities.AddListOfFeaturesSupportedCapability(Top(FEAT_MEDIA_COL),
                                                                  FeatureId(FEAT_MEDIA_TYPE), true);
    Start();
    struct Case
    {
        const char* pszName;
        FeatureIdWithContext oPath;
        bool fJobLevel;
        FeatureIdWithContext oJob;
    };
    const Case aoCases[] = {
        {"pad printing drops two levels",
         Path({FEAT_PAD_PRINTING, FEAT_COVER_BACK_PAD, FEAT_MEDIA_COL, FEAT_MEDIA_TYPE}), true,
         Path({FEAT_MEDIA_COL, FEAT_MEDIA_TYPE})},
        {"a cover drops one", Path({FEAT_COVER_FRONT, FEAT_MEDIA_COL, FEAT_MEDIA_TYPE}), true,
         Path({FEAT_MEDIA_COL, FEAT_MEDIA_TYPE})},
        {"the job has none", Path({FEAT_MEDIA_COL, FEAT_MEDIA_TYPE}), false,
         FeatureIdWithContext()},
        {"one level has none", Top(FEAT_COVER_FRONT), false, FeatureIdWithContext()},
    };
    for (const Case& o : aoCases)
    {
        SCOPED_TRACE(o.pszName);
        // A fresh pointer for each case, so a state found for the case before cannot pass for a
        // result of this one.
        SharedPtr<FeatureInfo> poJob;
        m_poHost->GetJobLevelFeatureInfo(poJob, o.oPath);
        ASSERT_EQ(poJob.Get() != nullptr, o.fJobLevel);
        // The first operand guards the second: for cases without a job-level state the pointer is
        // null and must not be followed.
        EXPECT_TRUE(!o.fJobLevel || poJob->GetFeatureIdWithContext().IsEqual(o.oJob));
    }
}

}  // namespace

namespace
{

// Path of media-type inside one numbered item of the insert-sheet list. The item number sits on
// the outermost level, so renumbering an item changes the path of each state below it.
FeatureIdWithContext Item(std::uint32_t uiItem)
{
    FeatureIdWithContext oPath{FeatureId(FEAT_INSERT_SHEET), ListOfValuesItemId(uiItem)};
    oPath.PushFeature(FeatureId(FEAT_MEDIA_COL));
    oPath.PushFeature(FeatureId(FEAT_MEDIA_TYPE));
    return oPath;
}

// Keeps pointers to the states of list items as they were at the start, so that tests can follow
// the same objects while their item numbers change.
class ListItemsTest : public ConstraintEngineTest
{
protected:
    /// States for media-type in items 0 .. n-1 of page-overrides, the list
    /// state remembering n items.
    void MakeItems(std::uint32_t uiCount)
    {
        Start();
        // Writing one value into an item brings it into being in the store, so the list has
        // uiCount items before its state is asked for.
        for (std::uint32_t ui = 0; ui < uiCount; ++ui)
            m_oModel.m_oCurrent.SetOptionValue(Item(ui), ValueId(VAL_UNSPECIFIED), false);
        SharedPtr<FeatureInfo> poList;
        m_poHost->GetFeatureInfo(poList, Top(FEAT_INSERT_SHEET), true);
        // The cast is unchecked and relies on a list's path having a context state.
        ASSERT_EQ(static_cast<ContextFeatureInfo&>(*poList).GetNumberOfListItems(), uiCount);
        for (std::uint32_t ui = 0; ui < uiCount; ++ui)
        {
            SharedPtr<FeatureInfo> poState;
            m_poHost->GetFeatureInfo(poState, Item(ui), true);
            // The shared pointer ends with this pass. The raw pointer stays usable because the
            // engine side keeps the state alive.
            m_vpoItems.push_back(poState.Get());
        }
    }
    /// The item id each original state now has.
    std::vector<std::int64_t> Ids() const
    {
        // Position u of the result belongs to the state that was made for item u, whatever its
        // number is now.
        std::vector<std::int64_t> vi;
        for (FeatureInfo* po : m_vpoItems)
            vi.push_back(po->GetListItemIndex(Top(FEAT_INSERT_SHEET)));
        return vi;
    }
    // Both arguments go by the original item numbers: vuDeleted names the deleted items, and viIds
    // gives the new number of each original item.
    void CheckAfterDeletion(const std::vector<std::size_t>& vuDeleted,
                            const std::vector<std::int64_t>& viIds)
    {
        EXPECT_EQ(Ids(), viIds);
        // Every state is found again under its new path, and only the states
        // of deleted items are told their value changed.
        for (std::size_t u = 0; u < m_vpoItems.size(); ++u)
        {
            SharedPtr<FeatureInfo> poFound;
            m_poHost->GetFeatureInfo(poFound, m_vpoItems[u]->GetFeatureIdWithContext(), false);
            // Compares the objects, so a newly made state under the same path would not pass.
            EXPECT_EQ(poFound.Get(), m_vpoItems[u]);
            const bool fDeleted = std::count(vuDeleted.begin(), vuDeleted.end(), u) != 0;
            EXPECT_EQ(m_vpoItems[u]->GetValueChanged(), fDeleted);
        }
    }

    std::vector<FeatureInfo*> m_vpoItems;
};

// Deleted states are not destroyed but moved behind the survivors. Item 0 stays, item 2 moves up
// to 1, and the deleted item 1 gets the free number 2.
TEST_F(ListItemsTest, DeletingOneOfThreeMovesItToTheEnd)
{
    MakeItems(3);
    m_poHost->ProcessListItemsDeleted(Top(FEAT_INSERT_SHEET), {ListOfValuesItemId(1)});
    CheckAfterDeletion({1}, {0, 2, 1});
}

// The numbers given all refer to the list before the deletion. The survivors 1 and 3 become 0 and
// 1. The deleted ones are placed as if the highest went first: item 2 ends at 2 and item 0 at 3.
TEST_F(ListItemsTest, DeletingTheFirstAndThirdOfFour)
{
    MakeItems(4);
    m_poHost->ProcessListItemsDeleted(Top(FEAT_INSERT_SHEET),
                                      {ListOfValuesItemId(0), ListOfValuesItemId(2)});
    CheckAfterDeletion({0, 2}, {3, 0, 2, 1});
}

TEST_F(ListItemsTest, AListReplacedByAnEmptyOneMarksEveryFormerItem)
{
    MakeItems(3);
    // The list is emptied while the store reports nothing, so no
    // list-items-deleted event reaches the host; then the host gets the
    // changed-features bundle of a wholesale replacement, which holds the
    // list's own path only. Inside a mass set the cycle does not complete,
    // which would clear the marks.
    m_oModel.BeginMassSet();
    {
        const DisableSettingsNotifications oQuiet(m_oModel.m_oCurrent.GetSettingsContext());
        auto poEmpty = std::make_unique<ListOfValues>();
        poEmpty->SetIsSpecified(true);
        m_oModel.m_oCurrent.SetValue(Top(FEAT_INSERT_SHEET), std::move(poEmpty));
    }
    // The store no longer holds the three items, so the marks checked below must come from what
    // the engine's states remember.
    ASSERT_EQ(m_oModel.m_oCurrent.GetNumberOfListItems(Top(FEAT_INSERT_SHEET)), 0u);
    // The states must be unmarked here, or the marks found after the bundle would prove nothing.
    for (FeatureInfo* po : m_vpoItems)
        ASSERT_FALSE(po->GetValueChanged());
    NotificationBundle oBundle;
    oBundle.AddNotification(FeatureChangeNotification(
        SETTINGS_CURRENT,
        SharedSettingIdWithContextPtr(new FeatureIdWithContext(Top(FEAT_INSERT_SHEET))),
        FEAT_CHANGE_VALUE_CHANGED));
    m_poHost->ProcessNotification(oBundle, OBSERVER_PRIORITY_MKII_FEATUREINFO_CACHE_DIRTY);
    // Every former item is told its value changed, and stays findable.
    for (FeatureInfo* po : m_vpoItems)
    {
        EXPECT_TRUE(po->GetValueChanged());
        SharedPtr<FeatureInfo> poFound;
        m_poHost->GetFeatureInfo(poFound, po->GetFeatureIdWithContext(), false);
        EXPECT_EQ(poFound.Get(), po);
    }
    // Closes the bracket and lets the held-back cycle finish before the test ends.
    m_oModel.EndMassSet();
    m_oModel.NotifyObservers();
}

// Each pair holds the old and the new number, so exchanging two items takes both pairs. Item 2 is
// in no pair and keeps its number. The values move along with their items, hence no change marks.
TEST_F(ListItemsTest, ReorderingExchangesStatesWithoutMarkingThem)
{
    MakeItems(3);
    m_poHost->ProcessListItemsReordered(Top(FEAT_INSERT_SHEET),
                                        {{ListOfValuesItemId(0), ListOfValuesItemId(1)},
                                         {ListOfValuesItemId(1), ListOfValuesItemId(0)}});
    // The outer parentheses keep the commas of the braced list from being read as separate macro
    // arguments.
    EXPECT_EQ(Ids(), (std::vector<std::int64_t>{1, 0, 2}));
    for (FeatureInfo* po : m_vpoItems)
        EXPECT_FALSE(po->GetValueChanged());
}

}  // namespace

namespace
{

/// Writes the fixed message of its type for every run of requests.
class FixedGenerator final : public IConstraintMsgGenerator
{
public:
    // All instances register under the same message type, which makes two of them compete for one
    // place in the engine.
    explicit FixedGenerator(const char16_t* psz)
        : IConstraintMsgGenerator(CMT_CBR_MESSAGE), m_s(psz)
    {
    }
    CVString GenerateMessage(const std::vector<SharedPtr<IConstraintMsgRequest>>&) override
    {
        return m_s;
    }
    // Equality is identity, so the two generators of the test differ even though their type is the
    // same.
    bool IsEqual(const IConstraintMsgGenerator& o) const override { return this == &o; }
    bool LessThan(const IConstraintMsgGenerator& o) const override { return this < &o; }

private:
    CVString m_s;
};

// One generator is kept per message type: a later one of the same type is ignored, and a null
// pointer is accepted without effect.
TEST_F(ConstraintEngineTest, TheFirstGeneratorOfATypeStays)
{
    m_oEngine.RegisterConstraintMsgGenerator(
        SharedPtr<IConstraintMsgGenerator>(new FixedGenerator(u"first")));
    m_oEngine.RegisterConstraintMsgGenerator(
        SharedPtr<IConstraintMsgGenerator>(new FixedGenerator(u"second")));
    m_oEngine.RegisterConstraintMsgGenerator(SharedPtr<IConstraintMsgGenerator>());
    const auto poGenerator =
        m_oEngine.GetConstraintMsgGenerator(IConstraintMsgGenerator::CMT_CBR_MESSAGE);
    ASSERT_TRUE(poGenerator.Get());
    EXPECT_EQ(poGenerator->GenerateMessage({}), CVString(u"first"));
    // A type without a registered generator gives a null pointer, so callers have to check the
    // result before using it.
    EXPECT_FALSE(m_oEngine
                     .GetConstraintMsgGenerator(
                         static_cast<IConstraintMsgGenerator::ConstraintMsgTypeEnum>(7))
                     .Get());
}

// A removal needs two things: an equal definition and the mark that it was read from a file. The
// definition made in code meets just the first and therefore stays.
TEST_F(ConstraintEngineTest, ARemovalDefinitionRemovesOnlyAnEqualDefinitionReadFromAFile)
{
    // Gives a new object on each call. Two calls with the same value are equal in content but not
    // the same pointer, so a removal has to match by content.
    auto fnMake = [](tagValueEnum eValue)
    {
        return SharedPtr<ConstraintMkIIDefinition>(new ConstraintMkIIDefinition(
            Condition(FEAT_SIDES, EQUAL_TO, eValue, ConditionOptions()),
            Condition(FEAT_OUTPUT_BIN, NOT_EQUAL_TO, VAL_STACKER, ConditionOptions()),
            ConstraintMkIIOptions()));
    };
    const auto poFromFile = fnMake(VAL_TWO_SIDED_LONG);
    poFromFile->SetIsXmlConstraint();
    const auto poInCode = fnMake(VAL_ONE_SIDED);
    m_oEngine.AddConstraintDefinition(poFromFile);
    m_oEngine.AddConstraintDefinition(poInCode);
    m_oEngine.AddConstraintRemovalDefinition(fnMake(VAL_TWO_SIDED_LONG));
    // This removal equals poInCode, which lacks the file mark, so it must have no effect.
    m_oEngine.AddConstraintRemovalDefinition(fnMake(VAL_ONE_SIDED));
    Start();
    ASSERT_EQ(m_oEngine.GetDefinitions().size(), 1u);
    // A count of 1 would also fit the wrong one being removed, so the survivor is identified by
    // its pointer.
    EXPECT_EQ(m_oEngine.GetDefinitions().begin()->second.Get(), poInCode.Get());
    EXPECT_EQ(m_oEngine.GetConstraints().size(), 1u);
}

}  // namespace

namespace
{

/// Keeps the ids of the execution contexts open on its thread when a change
/// reaches it, oldest first.
class ContextRecorder final : public IObserver
{
public:
    void ProcessNotification(const INotification&, std::uint32_t) override
    {
        const ExecutionContextStack& oStack =
            UtilitiesDllPerThreadStorage::GetExecutionContextStack();
        // Clearing first means that the ids left after a test are those of the last delivery
        // alone.
        m_viIds.clear();
        for (std::size_t u = 0; u < oStack.GetSize(); ++u)
            m_viIds.push_back(oStack.GetContextAt(u).GetExecutionContextIdType());
    }
    std::vector<std::int32_t> m_viIds;
};

// The recorder hears the constraint's write of the bin while the constraint is still running, so
// the contexts it copies are those open around the run.
TEST_F(ConstraintEngineTest, AConstraintRunsInsideTheHostsContextAndItsOwn)
{
    ContextRecorder oRecorder;
    StartStackerRestrictionHeardAtOnceBy(oRecorder);
    Ref(FEAT_SIDES).SetValue(ValueId(VAL_TWO_SIDED_LONG));
    ASSERT_EQ(Current(FEAT_OUTPUT_BIN).GetValueEnum(), VAL_STACKER1);
    const std::vector<std::int32_t>& viIds = oRecorder.m_viIds;
    const auto itHost = std::find(viIds.begin(), viIds.end(), ECIE_PROCESS_CONSTRAINTS);
    ASSERT_NE(itHost, viIds.end());
    // The search begins at the host's context. Since the ids are stored oldest first, a hit shows
    // that the constraint's context was opened inside it.
    EXPECT_NE(std::find(itHost, viIds.end(), ECIE_EXECUTE_CONSTRAINT), viIds.end());
    // The recorder is a local object and the model outlives it, so the registration has to go
    // before the test body ends.
    m_oModel.UnregisterObserver(oRecorder, SETTINGS_CURRENT, Top(FEAT_OUTPUT_BIN),
                                FeatureChangeId(FEAT_CHANGE_VALUE_CHANGED),
                                OBSERVER_PRIORITY_IMMEDIATE_NOTIFICATION);
}

TEST_F(ConstraintEngineTest, AStateInAListOfCollectionsHearsItsOwnItemAndEveryItemAbove)
{
    Start();
    // The item number on the path makes the registration exact; the path below leaves it out and
    // so stands for all items of the list.
    FeatureIdWithContext oItem{FeatureId(FEAT_INSERT_SHEET), ListOfValuesItemId(0)};
    FeatureIdWithContext oMember{FeatureId(FEAT_INSERT_SHEET)};
    oMember.PushFeature(FeatureId(FEAT_MEDIA_COL));
    const struct
    {
        const char* pszName;
        FeatureIdWithContext oPath;
        std::size_t uWildcards;  ///< registrations made on paths with wildcards
    } aCases[] = {
        {"a list's item 0 hears that item alone", oItem, 0},
        {"a member of a list named without its item hears every item", oMember, 1},
    };
    for (const auto& oCase : aCases)
    {
        SCOPED_TRACE(oCase.pszName);
        // Making a state registers it for changes of its path. The difference to the count before
        // leaves out registrations made earlier, by the start or by the previous case.
        const std::size_t uBefore = m_oModel.m_oFeatureChanges.GetWildcardSubjectCount();
        SharedPtr<FeatureInfo> poState;
        m_poHost->GetFeatureInfo(poState, oCase.oPath, true);
        ASSERT_NE(poState.Get(), nullptr);
        EXPECT_EQ(m_oModel.m_oFeatureChanges.GetWildcardSubjectCount() - uBefore, oCase.uWildcards);
    }
}

}  // namespace
