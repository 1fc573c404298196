// Tests of the capabilities manager: the support, required, read-only and
// user-definable answers, context resolution, copy-back, notifications,
// removal and links.
#include "datamodel/capabilities/capabilitiesmanager.h"

#include "datamodel/attributes/capabilityid.h"
#include "datamodel/attributes/capabilityidwithcontext.h"
#include "datamodel/attributes/featureidlist.h"
#include "datamodel/attributes/featureidwithcontext.h"
#include "datamodel/attributes/listoffeaturessettingsreference.h"
#include "datamodel/capabilities/capabilitiesmanager_testsupport.h"
#include "datamodel/capabilities/istatusfeaturemanager.h"
#include "datamodel/notifications/featurechangenotification.h"
#include "datamodel/notifications/notificationbundle.h"
#include "datamodel/settings/settings.h"
#include "datamodel/settings/settingscontext.h"
#include "utilities/utilitiesdll/dimension.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <string>

namespace
{
using namespace DataModelIds;

// Features of the compiled-in vocabulary the tests use.
constexpr tagFeatureEnum FEAT_HOLE_COUNT = FEAT_MEDIA_HOLE_COUNT;    // option, media-col member
constexpr tagFeatureEnum FEAT_ORDER_COUNT = FEAT_MEDIA_ORDER_COUNT;  // integer, media-col member

// Features are pushed from the outermost collection down to the leaf, so Path({FEAT_MEDIA_COL,
// FEAT_MEDIA_TYPE}) is media-type inside media-col. An empty path stands for the job, which the
// tests write as FeatureIdWithContext().
FeatureIdWithContext Path(std::initializer_list<tagFeatureEnum> aeFeatures)
{
    FeatureIdWithContext oPath;
    for (const tagFeatureEnum eFeature : aeFeatures)
        oPath.PushFeature(FeatureId(eFeature));
    return oPath;
}

FeatureIdList List(std::initializer_list<tagFeatureEnum> aeFeatures)
{
    FeatureIdList oList;
    for (const tagFeatureEnum eFeature : aeFeatures)
        oList.AddFeature(eFeature);
    return oList;
}

ValueId Value(const FeatureId& oFeature, const char16_t* pszKeyword)
{
    return ValueId(oFeature, CVString(pszKeyword));
}

// The test framework builds a new fixture for each test, so kept answers, notification counts and
// registrations start afresh. The shared manager works in document mode and is not read-only.
// Tests that need a clean manager per table row build their own on the same observer managers.
class CapabilitiesManagerTest : public ::testing::Test
{
protected:
    CapabilitiesManagerTest()
        : m_oFeatureChanges(CVString(u"test feature changes"), true),
          m_oEvents(CVString(u"test events"), true),
          m_oManager(m_oServices, DM_MODE_DOCUMENT, false, m_oFeatureChanges, m_oEvents)
    {
    }

    /// The job supports copies, sides and media-col; media-col supports
    /// media-type and media-color.
    void FillJob()
    {
        // The last argument chooses between replacing a list (false) and merging into it (true).
        // Calling this helper therefore resets both supported lists. Besides the two members named
        // above, media-col also gets media-order-count, while media-hole-count is left out and
        // serves several tests as the unsupported member.
        m_oManager.AddListOfFeaturesSupportedCapability(
            FeatureIdWithContext(), List({FEAT_COPIES, FEAT_SIDES, FEAT_MEDIA_COL}), false);
        m_oManager.AddListOfFeaturesSupportedCapability(
            Path({FEAT_MEDIA_COL}), List({FEAT_MEDIA_TYPE, FEAT_MEDIA_COLOR, FEAT_ORDER_COUNT}),
            false);
    }

    /// `FillJob`, and cover-front supported with media-col in it, which has
    /// no supported list of its own there; answers media-col's path under
    /// cover-front.
    FeatureIdWithContext FillJobWithMediaColUnderCoverFront()
    {
        // The job's list must exist first: the two additions after it merge, so cover-front joins
        // copies, sides and media-col instead of replacing them.
        FillJob();
        m_oManager.AddListOfFeaturesSupportedCapability(FeatureIdWithContext(),
                                                        FeatureId(FEAT_COVER_FRONT), true);
        m_oManager.AddListOfFeaturesSupportedCapability(Path({FEAT_COVER_FRONT}),
                                                        FeatureId(FEAT_MEDIA_COL), true);
        // Nothing is stated at this path itself. A question about its members has to find the list
        // that FillJob stated for media-col without context.
        return Path({FEAT_COVER_FRONT, FEAT_MEDIA_COL});
    }

    FakeFeatureServices m_oServices;
    FeatureChangeObserverManager m_oFeatureChanges;
    EventObserverManager m_oEvents;
    // Declared last because its constructor takes the services and both observer managers, and
    // members are built in the order of declaration. They are destroyed in reverse order, so the
    // manager goes before the objects it refers to.
    CapabilitiesManager m_oManager;
};

TEST_F(CapabilitiesManagerTest, AnswersSupportRequiredReadOnlyAndUserDefinablePerFeature)
{
    FillJob();
    // sides is required through the job's list and offers one value only.
    m_oManager.AddListOfFeaturesRequiredCapability(FeatureIdWithContext(), FeatureId(FEAT_SIDES),
                                                   false);
    // A single option leaves no choice, and together with the required entry above this is what
    // makes sides read-only in the table below.
    m_oManager.AddOptionsCapability(Path({FEAT_SIDES}),
                                    {Value(FeatureId(FEAT_SIDES), u"one-sided")}, false);
    // media-type is required and user-definable in media-col, with one value.
    m_oManager.AddListOfFeaturesRequiredCapability(Path({FEAT_MEDIA_COL}),
                                                   FeatureId(FEAT_MEDIA_TYPE), false);
    m_oManager.AddListOfFeaturesSupportingUserDefinedValuesCapability(
        Path({FEAT_MEDIA_COL}), FeatureId(FEAT_MEDIA_TYPE), false);
    // media-type has the same required entry and single value as sides, but it also accepts
    // user-defined values. That keeps it writable, so the table expects fReadOnly false for it.
    m_oManager.AddOptionsCapability(Path({FEAT_MEDIA_COL, FEAT_MEDIA_TYPE}),
                                    {Value(FeatureId(FEAT_MEDIA_TYPE), u"stationery")}, false);
    // media-color is required with one value and not user-definable.
    m_oManager.AddListOfFeaturesRequiredCapability(Path({FEAT_MEDIA_COL}),
                                                   FeatureId(FEAT_MEDIA_COLOR), true);
    m_oManager.AddOptionsCapability(Path({FEAT_MEDIA_COL, FEAT_MEDIA_COLOR}),
                                    {Value(FeatureId(FEAT_MEDIA_COLOR), u"white")}, false);
    // copies is required with a range of one value.
    m_oManager.AddListOfFeaturesRequiredCapability(FeatureIdWithContext(), FeatureId(FEAT_COPIES),
                                                   true);
    // Lowest and highest are both 3, so the range leaves one value and counts like a single
    // option. The required entry for copies is merged into the job's list; replacing the list
    // would have dropped sides, which was required earlier.
    m_oManager.AddIntegerRangeCapability(Path({FEAT_COPIES}), 3, 3);

    static const struct
    {
        const char* pszName;
        FeatureIdWithContext oPath;
        // The rows follow from one rule for a writable document model: read-only means required,
        // with one value left, and not user-definable. media-order-count is merely listed, so it
        // is supported and nothing else, and media-hole-count fails the first question and the
        // rest with it.
        bool fSupported, fRequired, fReadOnly, fUserDefinable;
    } s_aCases[] = {
        {"the job", FeatureIdWithContext(), true, true, false, false},
        {"copies, required with one integer", Path({FEAT_COPIES}), true, true, true, false},
        {"sides, required with one value", Path({FEAT_SIDES}), true, true, true, false},
        {"media-col", Path({FEAT_MEDIA_COL}), true, false, false, false},
        {"media-type, one value, user-definable", Path({FEAT_MEDIA_COL, FEAT_MEDIA_TYPE}), true,
         true, false, true},
        {"media-color, one value", Path({FEAT_MEDIA_COL, FEAT_MEDIA_COLOR}), true, true, true,
         false},
        {"media-order-count, listed only", Path({FEAT_MEDIA_COL, FEAT_ORDER_COUNT}), true, false,
         false, false},
        {"media-hole-count, not listed", Path({FEAT_MEDIA_COL, FEAT_HOLE_COUNT}), false, false,
         false, false},
    };
    for (const auto& oCase : s_aCases)
    {
        SCOPED_TRACE(oCase.pszName);
        EXPECT_EQ(m_oManager.IsFeatureSupported(oCase.oPath, true, true), oCase.fSupported);
        EXPECT_EQ(m_oManager.IsRequired(oCase.oPath, true), oCase.fRequired);
        EXPECT_EQ(m_oManager.IsUserDefinable(oCase.oPath, true), oCase.fUserDefinable);
        // The job is not asked whether it is read-only in this loop. Its answer depends on the
        // mode of the data model, which the test of the job and the wildcard covers.
        if (!oCase.oPath.IsFeatJob())
        {
            EXPECT_EQ(m_oManager.IsReadOnly(oCase.oPath, true), oCase.fReadOnly);
        }
    }
}

TEST_F(CapabilitiesManagerTest, RequiredOptionWithOneValueIsReadOnlyUntilASecondValueIsAdded)
{
    FillJob();
    // The path is asked before and after the second value is added. With stationery alone the
    // required feature has no choice left; with transparency merged in it has two values and
    // becomes writable.
    const FeatureIdWithContext oMediaType = Path({FEAT_MEDIA_COL, FEAT_MEDIA_TYPE});
    m_oManager.AddListOfFeaturesRequiredCapability(Path({FEAT_MEDIA_COL}),
                                                   FeatureId(FEAT_MEDIA_TYPE), false);
    m_oManager.AddOptionsCapability(oMediaType, {Value(FeatureId(FEAT_MEDIA_TYPE), u"stationery")},
                                    false);
    EXPECT_TRUE(m_oManager.IsReadOnly(oMediaType, true));
    // Merging matters here: replacing the list would leave transparency as the single value, and
    // the feature would still be read-only.
    m_oManager.AddOptionsCapability(oMediaType,
                                    {Value(FeatureId(FEAT_MEDIA_TYPE), u"transparency")}, true);
    EXPECT_FALSE(m_oManager.IsReadOnly(oMediaType, true));
}

TEST_F(CapabilitiesManagerTest, CapabilityTypesAFeatureDoesNotHaveAreNeitherWrittenNorRead)
{
    FillJob();
    // media-order-count has a list of ranges but no integer range.
    const FeatureIdWithContext oPath = Path({FEAT_MEDIA_COL, FEAT_ORDER_COUNT});
    // The count is taken after FillJob, whose own additions notify. An unchanged count shows that
    // the range was dropped before the store or the observers were touched.
    const int iBefore = m_oServices.m_iNotifyObserversCalls;
    m_oManager.AddIntegerRangeCapability(oPath, 1, 2);
    EXPECT_EQ(m_oServices.m_iNotifyObserversCalls, iBefore);
    // Two different start values are used, so that an output which was overwritten, or swapped
    // with the other, would be noticed.
    int iMin = 7;
    int iMax = 8;
    EXPECT_FALSE(m_oManager.GetIntegerRange(oPath, iMin, iMax));
    EXPECT_EQ(iMin, 7);
    EXPECT_EQ(iMax, 8);
}

// This separates two questions that are easily mixed up. IsReadOnly also wants the feature to be
// required, while IsFeatureValueFixed looks at the number of choices alone, so one value and no
// required entry gives false and then true.
TEST_F(CapabilitiesManagerTest, AValueIsFixedByOneChoiceEvenWhenTheFeatureIsNotRequired)
{
    FillJob();
    const FeatureIdWithContext oMediaType = Path({FEAT_MEDIA_COL, FEAT_MEDIA_TYPE});
    m_oManager.AddOptionsCapability(oMediaType, {Value(FeatureId(FEAT_MEDIA_TYPE), u"stationery")},
                                    false);
    EXPECT_FALSE(m_oManager.IsReadOnly(oMediaType, true));
    EXPECT_TRUE(m_oManager.IsFeatureValueFixed(oMediaType, true));
    m_oManager.AddOptionsCapability(oMediaType,
                                    {Value(FeatureId(FEAT_MEDIA_TYPE), u"transparency")}, true);
    EXPECT_FALSE(m_oManager.IsFeatureValueFixed(oMediaType, true));
}

TEST_F(CapabilitiesManagerTest, ReadOnlyModelMakesEveryFeatureReadOnly)
{
    // Neither manager has any supported list, and both work in document mode with the same
    // services. The third argument is what differs, so it alone explains why copies is read-only
    // in one and writable in the other.
    CapabilitiesManager oReadOnly(m_oServices, DM_MODE_DOCUMENT, true, m_oFeatureChanges,
                                  m_oEvents);
    EXPECT_TRUE(oReadOnly.IsReadOnly(Path({FEAT_COPIES}), true));
    EXPECT_FALSE(m_oManager.IsReadOnly(Path({FEAT_COPIES}), true));
}

TEST_F(CapabilitiesManagerTest, TypedCapabilitiesReadBackAsWritten)
{
    FillJob();
    const FeatureIdWithContext oCopies = Path({FEAT_COPIES});
    // The range is written at the top level where copies is supported; without FillJob the read
    // below would find the feature unsupported and answer false.
    m_oManager.AddIntegerRangeCapability(oCopies, 1, 999);
    int iMin = 0;
    int iMax = 0;
    ASSERT_TRUE(m_oManager.GetIntegerRange(oCopies, iMin, iMax));
    EXPECT_EQ(iMin, 1);
    EXPECT_EQ(iMax, 999);

    // media-order-count takes a list of ranges, unlike copies, which takes one integer range. The
    // gap between 5 and 10 has to survive the round trip, so the two ranges must not be joined.
    m_oManager.AddListOfRangesCapability(Path({FEAT_MEDIA_COL, FEAT_ORDER_COUNT}),
                                         {RangeOfInteger(1, 5), RangeOfInteger(10, 20)}, false);
    std::vector<RangeOfInteger> voRanges;
    ASSERT_TRUE(m_oManager.GetListOfRanges(Path({FEAT_MEDIA_COL, FEAT_ORDER_COUNT}), voRanges));
    EXPECT_EQ(voRanges,
              (std::vector<RangeOfInteger>{RangeOfInteger(1, 5), RangeOfInteger(10, 20)}));

    const FeatureIdWithContext oMediaType = Path({FEAT_MEDIA_COL, FEAT_MEDIA_TYPE});
    m_oManager.AddSupportedCharactersCapability(oMediaType, CVString(u"abc"));
    bool fFound = false;
    EXPECT_EQ(m_oManager.GetSupportedCharacters(oMediaType, &fFound), CVString(u"abc"));
    EXPECT_TRUE(fFound);

    // A feature without the capability type answers absent at once.
    EXPECT_FALSE(m_oManager.GetIntegerRange(Path({FEAT_SIDES}), iMin, iMax));
    // fFound is still true from the media-type question, so the false expected next shows that an
    // absent answer writes the flag and does not leave it alone. The text returned is then an
    // empty string.
    EXPECT_EQ(m_oManager.GetSupportedCharacters(Path({FEAT_COPIES}), &fFound), CVString());
    EXPECT_FALSE(fFound);
}

TEST_F(CapabilitiesManagerTest, RangesAreFoundAtTheAskedPathOrAMoreGeneralOneOnlyWhenSupported)
{
    // Where the range is stated, and whether the asked feature is supported,
    // decide the answer; an absent answer leaves the outputs as they were.
    struct Case
    {
        const char* pszCase;
        // An empty path is the job itself, which is what the loop tests to find out whether a
        // range was stated.
        FeatureIdWithContext oStated;  ///< empty: no range stated
        FeatureIdWithContext oAsked;
        bool fFound;
    };
    // Both have a range capability: media-color its length, insert-count its count.
    const FeatureIdWithContext oNone;
    // The rows cross three conditions: where the range is stated, where it is asked, and whether
    // the asked feature is supported. A range stated for media-color without context serves
    // media-color in media-col. A range stated at an unsupported path is held but not answered.
    const Case aCases[] = {
        {"top level, stated", Path({FEAT_COPIES}), Path({FEAT_COPIES}), true},
        {"top level, not stated", oNone, Path({FEAT_COPIES}), false},
        {"top level, stated but unsupported", Path({FEAT_INSERT_COUNT}), Path({FEAT_INSERT_COUNT}),
         false},
        {"in a collection, stated there", Path({FEAT_MEDIA_COL, FEAT_MEDIA_COLOR}),
         Path({FEAT_MEDIA_COL, FEAT_MEDIA_COLOR}), true},
        {"in a collection, stated without context", Path({FEAT_MEDIA_COLOR}),
         Path({FEAT_MEDIA_COL, FEAT_MEDIA_COLOR}), true},
        {"in a collection, stated but unsupported", Path({FEAT_MEDIA_COL, FEAT_MEDIA_TYPE}),
         Path({FEAT_MEDIA_COL, FEAT_MEDIA_TYPE}), false},
        {"in a collection, not stated", oNone, Path({FEAT_MEDIA_COL, FEAT_MEDIA_COLOR}), false},
    };
    for (const Case& o : aCases)
    {
        SCOPED_TRACE(o.pszCase);
        // Each row gets its own services and manager, so a range stated by one row cannot answer
        // the next one.
        FakeFeatureServices oServices;
        CapabilitiesManager oManager(oServices, DM_MODE_DOCUMENT, false, m_oFeatureChanges,
                                     m_oEvents);
        // insert-count is missing from the job's list and media-type from media-col's list below,
        // which gives the two rows for stated but unsupported features. x-dimension is listed so
        // that the length check at the end works in each row.
        oManager.AddListOfFeaturesSupportedCapability(
            FeatureIdWithContext(), List({FEAT_COPIES, FEAT_MEDIA_COL, FEAT_X_DIMENSION}), false);
        oManager.AddListOfFeaturesSupportedCapability(Path({FEAT_MEDIA_COL}),
                                                      List({FEAT_MEDIA_COLOR}), false);
        const bool fStated = !o.oStated.IsFeatJob();
        if (fStated)
        {
            // The pair 2 and 9 differs from the start value -7 in both outputs, so the later
            // checks can tell a found range from untouched outputs.
            oManager.AddIntegerRangeCapability(o.oStated, 2, 9);
            oManager.AddDimensionRangeCapability(Path({FEAT_X_DIMENSION}),
                                                 Dimension(1.0, Dimension::UNITS_MILLIMETERS),
                                                 Dimension(5.0, Dimension::UNITS_MILLIMETERS));
        }
        int iMin = -7;
        int iMax = -7;
        EXPECT_EQ(oManager.GetIntegerRange(o.oAsked, iMin, iMax), o.fFound);
        EXPECT_EQ(iMin, o.fFound ? 2 : -7);
        EXPECT_EQ(iMax, o.fFound ? 9 : -7);
        // A supported top-level length: found exactly when stated.
        Dimension oMin(-7.0, Dimension::UNITS_MILLIMETERS);
        Dimension oMax(-7.0, Dimension::UNITS_MILLIMETERS);
        // This answer depends on fStated alone, as x-dimension is supported throughout. In the
        // insert-count row the integer range is therefore absent while the dimension range is
        // found, with 1 millimetre as its minimum. In the rows without a range the minimum stays
        // at -7.
        EXPECT_EQ(oManager.GetDimensionRange(Path({FEAT_X_DIMENSION}), oMin, oMax), fStated);
        EXPECT_EQ(oMin, Dimension(fStated ? 1.0 : -7.0, Dimension::UNITS_MILLIMETERS));
    }
}

TEST_F(CapabilitiesManagerTest, OptionsMergeAndRemove)
{
    FillJob();
    const FeatureId oMediaType(FEAT_MEDIA_TYPE);
    const FeatureIdWithContext oPath = Path({FEAT_MEDIA_COL, FEAT_MEDIA_TYPE});
    m_oManager.AddOptionsCapability(oPath, {Value(oMediaType, u"stationery")}, false);
    // The second value is merged behind the first, and the comparison with a vector makes that
    // order part of what is checked.
    m_oManager.AddOptionsCapability(oPath, {Value(oMediaType, u"transparency")}, true);
    std::vector<ValueId> voValues;
    ASSERT_TRUE(m_oManager.GetOptions(oPath, voValues));
    EXPECT_EQ(voValues, (std::vector<ValueId>{Value(oMediaType, u"stationery"),
                                              Value(oMediaType, u"transparency")}));

    // Removal takes out the named value and leaves the others: from stationery and transparency,
    // transparency remains.
    m_oManager.RemoveOptionsCapability(oPath, {Value(oMediaType, u"stationery")});
    ASSERT_TRUE(m_oManager.GetOptions(oPath, voValues));
    EXPECT_EQ(voValues, (std::vector<ValueId>{Value(oMediaType, u"transparency")}));
}

TEST_F(CapabilitiesManagerTest, RemovingOptionsThatAreNotListedChangesNothing)
{
    FillJob();
    const FeatureId oMediaType(FEAT_MEDIA_TYPE);
    const FeatureIdWithContext oPath = Path({FEAT_MEDIA_COL, FEAT_MEDIA_TYPE});
    m_oManager.AddOptionsCapability(oPath, {Value(oMediaType, u"stationery")}, false);
    // The count is read after the options were stated, because that addition notifies too. Asking
    // to remove transparency from a list of stationery must then cause no notification, since
    // nothing changed for an observer to read again.
    const int iNotificationsBefore = m_oServices.m_iNotifyObserversCalls;
    m_oManager.RemoveOptionsCapability(oPath, {Value(oMediaType, u"transparency")});
    EXPECT_EQ(m_oServices.m_iNotifyObserversCalls, iNotificationsBefore);
    std::vector<ValueId> voValues;
    m_oManager.GetOptions(oPath, voValues);
    EXPECT_EQ(voValues, (std::vector<ValueId>{Value(oMediaType, u"stationery")}));
}

TEST_F(CapabilitiesManagerTest, CapabilityOfAGeneralContextServesTheSpecificContext)
{
    FillJob();
    const FeatureId oMediaType(FEAT_MEDIA_TYPE);
    // Stated once for media-type without context.
    m_oManager.AddOptionsCapability(Path({FEAT_MEDIA_TYPE}), {Value(oMediaType, u"stationery")},
                                    false);
    // The options are stated for media-type alone, so the look-up for media-type in media-col
    // finds nothing at its own path and falls back to the more general one.
    const FeatureIdWithContext oSpecific = Path({FEAT_MEDIA_COL, FEAT_MEDIA_TYPE});
    std::vector<ValueId> voValues;
    ASSERT_TRUE(m_oManager.GetOptions(oSpecific, voValues));
    EXPECT_EQ(voValues, (std::vector<ValueId>{Value(oMediaType, u"stationery")}));

    // Nothing is stored under the specific path until copy-back is asked for.
    const CapabilityIdWithContext oSpecificCapability(oSpecific, CAPTYPE_SUPPORTED_VALUES);
    std::vector<ValueId> voStored;
    // The store is asked directly here, without the fallback to other contexts, so absent means
    // that the earlier GetOptions wrote nothing at the specific path.
    EXPECT_EQ(
        m_oManager.GetCapabilitiesStore().GetListOfOptionValues(oSpecificCapability, voStored),
        SETTING_ABSENT);
    // From here on a look-up that finds its answer in another context also writes it at the path
    // asked. The store then holds stationery in both places, and a later change of the general
    // list would no longer show through at the specific path.
    m_oManager.SetCopyBack(true);
    ASSERT_TRUE(m_oManager.GetOptions(oSpecific, voValues));
    EXPECT_NE(
        m_oManager.GetCapabilitiesStore().GetListOfOptionValues(oSpecificCapability, voStored),
        SETTING_ABSENT);
    EXPECT_EQ(voStored, voValues);
}

TEST_F(CapabilitiesManagerTest, KeptOptionAnswersFollowEveryChangeOfTheCapabilities)
{
    FillJob();
    const FeatureId oMediaType(FEAT_MEDIA_TYPE);
    const FeatureIdWithContext oGeneral = Path({FEAT_MEDIA_TYPE});
    const FeatureIdWithContext oSpecific = Path({FEAT_MEDIA_COL, FEAT_MEDIA_TYPE});
    m_oManager.AddOptionsCapability(oGeneral, {Value(oMediaType, u"stationery")}, false);
    std::vector<ValueId> voValues;
    ASSERT_TRUE(m_oManager.GetOptions(oSpecific, voValues));
    // One question was asked, so one answer is kept, filed for the specific path although its
    // values came from the general one. The changes below must reach it from either path.
    EXPECT_EQ(m_oManager.GetOptionsCacheSize(), 1u);

    // Each change, then the specific path's answer, asked twice (the second
    // time from what was kept).
    static const struct
    {
        const char* pszChange;
        // The rows run in order on one manager and build on each other: a row's expected values
        // depend on what the rows before it left in the store. Moving or dropping a row changes
        // the later expectations.
        void (*pfnChange)(CapabilitiesManager&, const FeatureIdWithContext&,
                          const FeatureIdWithContext&);
        bool fFound;
        std::vector<const char16_t*> vpszValues;
    } s_aCases[] = {
        {"a value merged into the general context",
         [](CapabilitiesManager& o, const FeatureIdWithContext& oGeneralPath,
            const FeatureIdWithContext&)
         {
             // The change is made at the general path while the kept answer belongs to the
             // specific one. Dropping just the entry of the changed path would leave stationery
             // alone as the answer.
             o.AddOptionsCapability(oGeneralPath,
                                    {Value(FeatureId(FEAT_MEDIA_TYPE), u"transparency")}, true);
         },
         true,
         {u"stationery", u"transparency"}},
        {"values stated for the specific path",
         [](CapabilitiesManager& o, const FeatureIdWithContext&,
            const FeatureIdWithContext& oSpecificPath) {
             // From here the specific path has a list of its own, which takes over from the
             // general one entirely. The answer is labels and not a union with stationery and
             // transparency.
             o.AddOptionsCapability(oSpecificPath, {Value(FeatureId(FEAT_MEDIA_TYPE), u"labels")},
                                    false);
         },
         true,
         {u"labels"}},
        {"the specific path's value removed",
         [](CapabilitiesManager& o, const FeatureIdWithContext&,
            const FeatureIdWithContext& oSpecificPath) {
             // Removing the last value leaves an empty list at the specific path, and an empty
             // list is still a stated one. The feature is therefore found with no values, and the
             // general list does not come back into view.
             o.RemoveOptionsCapability(oSpecificPath,
                                       {Value(FeatureId(FEAT_MEDIA_TYPE), u"labels")});
         },
         true,
         {}},
        {"the store written directly",
         [](CapabilitiesManager& o, const FeatureIdWithContext&,
            const FeatureIdWithContext& oSpecificPath)
         {
             // This goes past the adders of the manager, so no adder can drop the kept answer.
             // Handing out the store does that instead, which is why the reference is fetched for
             // the write and not held from earlier.
             o.GetCapabilitiesStore().SetListOfOptionValues(
                 CapabilityIdWithContext(oSpecificPath, CAPTYPE_SUPPORTED_VALUES),
                 {Value(FeatureId(FEAT_MEDIA_TYPE), u"envelope")});
         },
         true,
         {u"envelope"}},
        {"media-type no longer supported in media-col",
         [](CapabilitiesManager& o, const FeatureIdWithContext&,
            const FeatureIdWithContext& oSpecificPath)
         { o.RemoveFeatureCapability(oSpecificPath); },
         false,
         {}},
        {"media-type supported again",
         [](CapabilitiesManager& o, const FeatureIdWithContext&, const FeatureIdWithContext&)
         {
             // Removing media-type took it off the supported list of media-col but left its
             // options in the store. Once it is listed again, envelope is answered without being
             // stated anew.
             o.AddListOfFeaturesSupportedCapability(Path({FEAT_MEDIA_COL}),
                                                    FeatureId(FEAT_MEDIA_TYPE), true);
         },
         true,
         {u"envelope"}},
    };
    for (const auto& oCase : s_aCases)
    {
        SCOPED_TRACE(oCase.pszChange);
        oCase.pfnChange(m_oManager, oGeneral, oSpecific);
        std::vector<ValueId> voExpected;
        for (const char16_t* psz : oCase.vpszValues)
            voExpected.push_back(Value(oMediaType, psz));
        for (int iTime = 0; iTime < 2; ++iTime)
        {
            // The flag starts as the opposite of what is expected, so a call that failed to set it
            // would be noticed.
            bool fFound = !oCase.fFound;
            std::vector<ValueId> voSeen;
            m_oManager.GetOptionsReference(oSpecific, &fFound).GetVectorOfValues(voSeen);
            EXPECT_EQ(fFound, oCase.fFound);
            EXPECT_EQ(voSeen, voExpected);
        }
    }
}

TEST_F(CapabilitiesManagerTest, KeptTopLevelOptionAnswersFollowEveryChangeOfTheCapabilities)
{
    // Forty run-time option features at the top level (more than the first
    // table of kept answers holds, so that it grows while answers are kept),
    // the i-th with 2 + i % 4 values, and one with twenty values (more than
    // a kept answer carries). Every answer asked twice (the second time from
    // what was kept): the values in order and each value's membership.
    std::vector<FeatureIdWithContext> voPaths;
    std::vector<std::vector<ValueId>> vvoValues;
    FeatureIdList oAll;
    for (int i = 0; i < 41; ++i)
    {
        // The names differ by index, so each pass creates a feature of its own. Feature 7, for
        // example, has 2 + 7 % 4 = 5 values, v0 to v4, and feature 40 has v0 to v19.
        const FeatureId oFeature = m_oManager.CreateDeviceFeature(
            CVString(("test-kept-option-" + std::to_string(i)).c_str()), AVTE_OPTION,
            CpssSyntax(CpssSyntax::ECPSS_KEYWORD), DM_MODE_DOCUMENT, false);
        oAll.AddFeature(oFeature);
        voPaths.emplace_back(oFeature);
        vvoValues.emplace_back();
        for (int c = 0; c < (i == 40 ? 20 : 2 + i % 4); ++c)
            vvoValues.back().push_back(m_oManager.GetOrCreateValue(
                oFeature, CVString(("v" + std::to_string(c)).c_str()), VAL_UNSPECIFIED, nullptr));
    }
    // One list states all 41 features as supported; without it their options would be held but
    // answered as absent.
    m_oManager.AddListOfFeaturesSupportedCapability(FeatureIdWithContext(), oAll, false);
    // This is the test's own record of what each feature should answer. Each change below updates
    // the manager and this record together, and the check compares the two.
    std::vector<std::vector<ValueId>> vvoSupported(voPaths.size());
    auto fnCheckAll = [&](const char* pszAfter)
    {
        SCOPED_TRACE(pszAfter);
        // Features that were not changed are asked too, so a change that damaged a neighbour's
        // kept answer would show up as well as one that left its own answer stale.
        for (int iTime = 0; iTime < 2; ++iTime)
            for (std::size_t i = 0; i < voPaths.size(); ++i)
            {
                SCOPED_TRACE(i);
                bool fFound = false;
                const ListOfValuesSettingsReference oView =
                    m_oManager.GetOptionsReference(voPaths[i], &fFound);
                EXPECT_TRUE(fFound);
                std::vector<ValueId> voSeen;
                oView.GetVectorOfValues(voSeen);
                EXPECT_EQ(voSeen, vvoSupported[i]);
                // Membership is asked of the returned view and of a copy of it. A view that relies
                // on something kept inside itself has to answer alike after being copied.
                const ListOfValuesSettingsReference oCopy(oView);
                // This runs over the values created for the feature, not just the supported ones,
                // so values that must be refused are asked about too.
                for (const ValueId& oValue : vvoValues[i])
                {
                    const bool fListed = std::find(vvoSupported[i].begin(), vvoSupported[i].end(),
                                                   oValue) != vvoSupported[i].end();
                    EXPECT_EQ(oView.IsValueIdInList(oValue), fListed);
                    EXPECT_EQ(oCopy.IsValueIdInList(oValue), fListed);
                }
            }
        // The count equals the number of features after each round, so a feature whose list has
        // become empty still has its answer kept.
        EXPECT_EQ(m_oManager.GetOptionsCacheSize(), voPaths.size());
    };
    for (std::size_t i = 0; i < voPaths.size(); ++i)
    {
        // Leaving out the last value gives each feature one value that exists but is not
        // supported. Feature 0 starts with v0 alone and feature 40 with nineteen values, v0 to
        // v18.
        vvoSupported[i].assign(vvoValues[i].begin(), vvoValues[i].end() - 1);
        m_oManager.AddOptionsCapability(voPaths[i], vvoSupported[i], false);
    }
    fnCheckAll("every feature's values but its last");

    // Each change of one feature's values after its answer was kept.
    static const struct
    {
        const char* pszChange;
        std::size_t uFeature;
        void (*pfnChange)(CapabilitiesManager&, const FeatureIdWithContext&,
                          const std::vector<ValueId>&, std::vector<ValueId>&);
    } s_aCases[] = {
        {"the last value merged", 7,
         [](CapabilitiesManager& o, const FeatureIdWithContext& oPath,
            const std::vector<ValueId>& voAll, std::vector<ValueId>& voSupported)
         {
             // Feature 7 had v0 to v3, and v4 is now merged behind them, which completes its five
             // values.
             o.AddOptionsCapability(oPath, {voAll.back()}, true);
             voSupported.push_back(voAll.back());
         }},
        {"the first value removed", 7,
         [](CapabilitiesManager& o, const FeatureIdWithContext& oPath, const std::vector<ValueId>&,
            std::vector<ValueId>& voSupported)
         {
             // The manager is told before the record is shortened, because front() must still name
             // the value to remove. Feature 7 goes from v0 to v4 down to v1 to v4, so the
             // positions of the remaining values shift.
             o.RemoveOptionsCapability(oPath, {voSupported.front()});
             voSupported.erase(voSupported.begin());
         }},
        {"the store written directly", 3,
         [](CapabilitiesManager& o, const FeatureIdWithContext& oPath,
            const std::vector<ValueId>& voAll, std::vector<ValueId>& voSupported)
         {
             // Feature 3 has five values, of which v0 to v3 were supported. Writing v4 alone to
             // the store makes each earlier membership answer for this feature the opposite of
             // what it was.
             voSupported = {voAll.back()};
             o.GetCapabilitiesStore().SetListOfOptionValues(
                 CapabilityIdWithContext(oPath, CAPTYPE_SUPPORTED_VALUES), voSupported);
         }},
        {"every value of the long list stated", 40,
         [](CapabilitiesManager& o, const FeatureIdWithContext& oPath,
            const std::vector<ValueId>& voAll, std::vector<ValueId>& voSupported)
         {
             // The long list grows from nineteen values to twenty, both above the number a kept
             // answer carries, so this goes through the path for lists that do not fit.
             o.AddOptionsCapability(oPath, voAll, false);
             voSupported = voAll;
         }},
        {"no value left", 0,
         [](CapabilitiesManager& o, const FeatureIdWithContext& oPath, const std::vector<ValueId>&,
            std::vector<ValueId>& voSupported)
         {
             // The record is cleared after the call because its contents say what to remove.
             // Feature 0 loses its one value v0, and the check then expects it to be found with an
             // empty list.
             o.RemoveOptionsCapability(oPath, voSupported);
             voSupported.clear();
         }},
    };
    for (const auto& oCase : s_aCases)
    {
        oCase.pfnChange(m_oManager, voPaths[oCase.uFeature], vvoValues[oCase.uFeature],
                        vvoSupported[oCase.uFeature]);
        fnCheckAll(oCase.pszChange);
    }
}

TEST_F(CapabilitiesManagerTest, KeptIntegerRangesFollowEveryChangeOfTheCapabilities)
{
    FillJob();
    const FeatureIdWithContext oCopies = Path({FEAT_COPIES});
    // Each change, then the top-level answer, asked twice (the second time
    // from what was kept); an absent answer leaves the outputs as they were.
    static const struct
    {
        const char* pszChange;
        // The rows share one manager and run in order. The store keeps its range through the
        // support changes: 3 to 30, written directly, disappears while copies is unsupported and
        // comes back unchanged once copies is listed again.
        void (*pfnChange)(CapabilitiesManager&, const FeatureIdWithContext&);
        bool fFound;
        int iMin, iMax;
    } s_aCases[] = {
        {"nothing stated", [](CapabilitiesManager&, const FeatureIdWithContext&) {}, false, -7, -7},
        {"a range stated",
         [](CapabilitiesManager& o, const FeatureIdWithContext& oPath)
         { o.AddIntegerRangeCapability(oPath, 1, 10); },
         true, 1, 10},
        {"the range stated again",
         [](CapabilitiesManager& o, const FeatureIdWithContext& oPath)
         { o.AddIntegerRangeCapability(oPath, 2, 20); },
         true, 2, 20},
        {"the store written directly",
         [](CapabilitiesManager& o, const FeatureIdWithContext& oPath)
         {
             // SetRangeValue is called on the store itself, so the manager learns of the change
             // only by having handed the store out.
             o.GetCapabilitiesStore().SetRangeValue(
                 CapabilityIdWithContext(oPath, CAPTYPE_INT_RANGE), 3, 30);
         },
         true, 3, 30},
        {"copies no longer supported",
         [](CapabilitiesManager& o, const FeatureIdWithContext& oPath)
         { o.RemoveFeatureCapability(oPath); },
         false, -7, -7},
        {"copies supported again",
         [](CapabilitiesManager& o, const FeatureIdWithContext&) {
             // Merging adds copies to the job's list beside sides and media-col. No range is
             // stated here; the one answered afterwards was left in the store when copies was
             // removed.
             o.AddListOfFeaturesSupportedCapability(FeatureIdWithContext(), FeatureId(FEAT_COPIES),
                                                    true);
         },
         true, 3, 30},
    };
    for (const auto& oCase : s_aCases)
    {
        SCOPED_TRACE(oCase.pszChange);
        oCase.pfnChange(m_oManager, oCopies);
        for (int iTime = 0; iTime < 2; ++iTime)
        {
            // Both outputs are reset before each question. Otherwise values left by the first time
            // round could pass for an answer of the second.
            int iMin = -7;
            int iMax = -7;
            EXPECT_EQ(m_oManager.GetIntegerRange(oCopies, iMin, iMax), oCase.fFound);
            EXPECT_EQ(iMin, oCase.iMin);
            EXPECT_EQ(iMax, oCase.iMax);
            // The count is 1 in the rows without a range too, so the answer that nothing was found
            // is kept like a found one and has to be dropped when a range is stated.
            EXPECT_EQ(m_oManager.GetIntegerRangeCacheSize(), 1u);
        }
    }
    // Deeper paths are asked of the store each time.
    int iMin = -7;
    int iMax = -7;
    EXPECT_FALSE(m_oManager.GetIntegerRange(Path({FEAT_MEDIA_COL, FEAT_ORDER_COUNT}), iMin, iMax));
    EXPECT_EQ(m_oManager.GetIntegerRangeCacheSize(), 1u);
}

TEST_F(CapabilitiesManagerTest, LookUpsThatCopyBackAreNotKept)
{
    FillJob();
    const FeatureId oMediaType(FEAT_MEDIA_TYPE);
    m_oManager.AddOptionsCapability(Path({FEAT_MEDIA_TYPE}), {Value(oMediaType, u"stationery")},
                                    false);
    m_oManager.AddIntegerRangeCapability(Path({FEAT_COPIES}), 1, 10);
    // Copy-back is switched on after the capabilities are stated and before anything is asked, so
    // no kept answer exists yet and the counts below speak for the look-ups alone.
    m_oManager.SetCopyBack(true);
    std::vector<ValueId> voValues;
    ASSERT_TRUE(m_oManager.GetOptions(Path({FEAT_MEDIA_COL, FEAT_MEDIA_TYPE}), voValues));
    // media-type is stated without context, so this look-up writes a copy at the specific path.
    // Keeping its answer would let a later question skip that write.
    EXPECT_EQ(m_oManager.GetOptionsCacheSize(), 0u);
    int iMin = 0;
    int iMax = 0;
    // copies is stated at the path asked, so there is nothing to copy from another context, yet
    // the answer is still not kept. Copy-back switches the keeping off as a whole and not per
    // look-up.
    ASSERT_TRUE(m_oManager.GetIntegerRange(Path({FEAT_COPIES}), iMin, iMax));
    EXPECT_EQ(iMax, 10);
    EXPECT_EQ(m_oManager.GetIntegerRangeCacheSize(), 0u);
}

TEST_F(CapabilitiesManagerTest, KeptRequiredFeatureListsFollowEveryChangeOfTheCapabilities)
{
    FillJob();
    const FeatureIdWithContext oCollection = Path({FEAT_MEDIA_COL});
    const FeatureIdWithContext oType = Path({FEAT_MEDIA_COL, FEAT_MEDIA_TYPE});
    const FeatureIdWithContext oColor = Path({FEAT_MEDIA_COL, FEAT_MEDIA_COLOR});
    m_oManager.AddListOfFeaturesRequiredCapability(oCollection, FeatureId(FEAT_MEDIA_TYPE), false);
    EXPECT_TRUE(m_oManager.IsRequired(oType, true));
    EXPECT_FALSE(m_oManager.IsRequired(oColor, true));
    // The two questions must have left a list behind, or the rows below would not test whether a
    // kept list follows its changes.
    EXPECT_NE(m_oManager.GetListsOfFeaturesCacheSize(), 0u);

    // Each change, then both members' answers, asked twice (the second time
    // from what was kept).
    static const struct
    {
        const char* pszChange;
        // The list held for media-col goes from media-type to both members, then to media-color,
        // then to media-type. While media-col is unsupported both answers are false, but the list
        // stays in the store, so media-type is required again when media-col returns.
        void (*pfnChange)(CapabilitiesManager&, const FeatureIdWithContext&);
        bool fTypeRequired, fColorRequired;
    } s_aCases[] = {
        {"media-color merged into the list",
         [](CapabilitiesManager& o, const FeatureIdWithContext& oCol)
         { o.AddListOfFeaturesRequiredCapability(oCol, FeatureId(FEAT_MEDIA_COLOR), true); },
         true, true},
        {"the list replaced",
         [](CapabilitiesManager& o, const FeatureIdWithContext& oCol)
         { o.AddListOfFeaturesRequiredCapability(oCol, FeatureId(FEAT_MEDIA_COLOR), false); },
         false, true},
        {"the store written directly",
         [](CapabilitiesManager& o, const FeatureIdWithContext& oCol)
         {
             // A required list is addressed by a CapabilityId made with FEAT_JOB and the list
             // type, together with the path of the collection. The supported lists are addressed
             // with the type alone.
             o.GetCapabilitiesStore().SetListOfFeatures(
                 CapabilityIdWithContext(oCol, CapabilityId(FEAT_JOB, CAPTYPE_REQUIRED_FEATURES)),
                 {FeatureId(FEAT_MEDIA_TYPE)});
         },
         true, false},
        {"media-col no longer supported",
         [](CapabilitiesManager& o, const FeatureIdWithContext& oCol)
         { o.RemoveFeatureCapability(oCol); },
         false, false},
        {"media-col supported again",
         [](CapabilitiesManager& o, const FeatureIdWithContext&)
         {
             // media-col is merged back into the job's list, and the members need no new
             // statement, since the lists stated under media-col were left alone by the removal.
             o.AddListOfFeaturesSupportedCapability(FeatureIdWithContext(),
                                                    FeatureId(FEAT_MEDIA_COL), true);
         },
         true, false},
    };
    for (const auto& oCase : s_aCases)
    {
        SCOPED_TRACE(oCase.pszChange);
        oCase.pfnChange(m_oManager, oCollection);
        for (int iTime = 0; iTime < 2; ++iTime)
        {
            EXPECT_EQ(m_oManager.IsRequired(oType, true), oCase.fTypeRequired);
            EXPECT_EQ(m_oManager.IsRequired(oColor, true), oCase.fColorRequired);
        }
    }
}

TEST_F(CapabilitiesManagerTest, KeptCollectionAnswersFollowEveryChangeOfTheCapabilities)
{
    // A collection's required members and sorted supported numbers, asked
    // after each change, then again (from what was kept), then once more
    // after the store's hand-out has dropped every kept answer.
    FillJob();
    const FeatureIdWithContext oCollection = Path({FEAT_MEDIA_COL});
    m_oManager.AddListOfFeaturesRequiredCapability(oCollection, FeatureId(FEAT_MEDIA_TYPE), false);
    const auto fnRequired = [&]
    {
        // The numbers are copied out and sorted, so the comparisons do not depend on the order of
        // the kept answer, and the copy outlives the moment when that answer is dropped.
        std::vector<tagFeatureEnum> ve;
        for (const auto& poFeature : *m_oManager.GetRequiredFeaturesOfCollection(oCollection))
            ve.push_back(poFeature->GetFeatureEnum());
        std::sort(ve.begin(), ve.end());
        return ve;
    };
    const auto fnSupported = [&]
    { return *m_oManager.GetSortedSupportedFeatureEnums(oCollection); };
    const auto fnHas = [](const std::vector<tagFeatureEnum>& ve, tagFeatureEnum e)
    { return std::find(ve.begin(), ve.end(), e) != ve.end(); };
    fnRequired();
    fnSupported();
    // One collection was asked for two kinds of answer, and each takes an entry of its own in this
    // count.
    EXPECT_EQ(m_oManager.GetCollectionAnswersCacheSize(), 2u);

    static const struct
    {
        const char* pszChange;
        void (*pfnChange)(CapabilitiesManager&, const FeatureIdWithContext&);
        // fHoleCountSupported concerns the supported list and the other two the required list. A
        // row changes one of them, and the columns of the other must stay as the row before left
        // them.
        bool fTypeRequired, fColorRequired, fHoleCountSupported;
    } s_aCases[] = {
        {"media-color merged into the required list",
         [](CapabilitiesManager& o, const FeatureIdWithContext& oCol)
         { o.AddListOfFeaturesRequiredCapability(oCol, FeatureId(FEAT_MEDIA_COLOR), true); },
         true, true, false},
        {"the required list replaced",
         [](CapabilitiesManager& o, const FeatureIdWithContext& oCol)
         { o.AddListOfFeaturesRequiredCapability(oCol, FeatureId(FEAT_MEDIA_COLOR), false); },
         false, true, false},
        {"hole-count merged into the supported list",
         [](CapabilitiesManager& o, const FeatureIdWithContext& oCol)
         { o.AddListOfFeaturesSupportedCapability(oCol, FeatureId(FEAT_HOLE_COUNT), true); },
         false, true, true},
        {"the supported list written directly",
         [](CapabilitiesManager& o, const FeatureIdWithContext& oCol)
         {
             // This replaces the supported list by two members, so hole-count, merged in the row
             // before, must vanish from the sorted numbers and from the kept sets alike.
             o.GetCapabilitiesStore().SetListOfFeatures(
                 CapabilityIdWithContext(oCol, CAPTYPE_SUPPORTED_FEATURES),
                 {FeatureId(FEAT_MEDIA_TYPE), FeatureId(FEAT_MEDIA_COLOR)});
         },
         false, true, false},
        {"the required list written directly",
         [](CapabilitiesManager& o, const FeatureIdWithContext& oCol)
         {
             // The required list becomes media-type alone, so media-color stops being required
             // although media-col still supports it.
             o.GetCapabilitiesStore().SetListOfFeatures(
                 CapabilityIdWithContext(oCol, CapabilityId(FEAT_JOB, CAPTYPE_REQUIRED_FEATURES)),
                 {FeatureId(FEAT_MEDIA_TYPE)});
         },
         true, false, false},
        {"media-col taken from the job's supported list (its own lists stay)",
         [](CapabilitiesManager& o, const FeatureIdWithContext& oCol)
         { o.RemoveFeatureCapability(oCol); },
         true, false, false},
        {"hole-count merged into the required list",
         [](CapabilitiesManager& o, const FeatureIdWithContext& oCol)
         { o.AddListOfFeaturesRequiredCapability(oCol, FeatureId(FEAT_HOLE_COUNT), true); },
         true, false, false},
    };
    for (const auto& oCase : s_aCases)
    {
        SCOPED_TRACE(oCase.pszChange);
        oCase.pfnChange(m_oManager, oCollection);
        const std::vector<tagFeatureEnum> veRequired = fnRequired();
        const std::vector<tagFeatureEnum> veSupported = fnSupported();
        EXPECT_EQ(fnHas(veRequired, FEAT_MEDIA_TYPE), oCase.fTypeRequired);
        EXPECT_EQ(fnHas(veRequired, FEAT_MEDIA_COLOR), oCase.fColorRequired);
        EXPECT_EQ(fnHas(veSupported, FEAT_HOLE_COUNT), oCase.fHoleCountSupported);
        // The kept supported sets follow the same changes.
        EXPECT_EQ(m_oManager.GetSupportedFeatureSets(oCollection, false)
                      ->IsFeatureIdInAnySet(FeatureId(FEAT_HOLE_COUNT)),
                  oCase.fHoleCountSupported);
        EXPECT_TRUE(std::is_sorted(veSupported.begin(), veSupported.end()));
        // Asked without a change in between, so these come from what was kept and must equal the
        // first answers.
        EXPECT_EQ(fnRequired(), veRequired);
        EXPECT_EQ(fnSupported(), veSupported);
        // The returned store is not needed; fetching it is what empties the caches, so the
        // questions after it are answered from the lists again.
        m_oManager.GetCapabilitiesStore();
        EXPECT_EQ(m_oManager.GetCollectionAnswersCacheSize(), 0u);
        EXPECT_EQ(fnRequired(), veRequired);
        EXPECT_EQ(fnSupported(), veSupported);
    }
}

TEST_F(CapabilitiesManagerTest, RequiredMembersAndRequiredQuestionsAgreeWhicheverComesFirst)
{
    // The required members of a collection and the question whether one of
    // its members is required read the same kept list: asked in either
    // order, before and after a change of the list, they agree.
    FillJob();
    const FeatureIdWithContext oCollection = Path({FEAT_MEDIA_COL});
    const FeatureIdWithContext oType = Path({FEAT_MEDIA_COL, FEAT_MEDIA_TYPE});
    const FeatureIdWithContext oColor = Path({FEAT_MEDIA_COL, FEAT_MEDIA_COLOR});
    m_oManager.AddListOfFeaturesRequiredCapability(oCollection, FeatureId(FEAT_MEDIA_TYPE), false);
    const auto fnMembers = [&]
    {
        std::vector<tagFeatureEnum> ve;
        for (const auto& poFeature : *m_oManager.GetRequiredFeaturesOfCollection(oCollection))
            ve.push_back(poFeature->GetFeatureEnum());
        return ve;
    };
    const auto fnHas = [](const std::vector<tagFeatureEnum>& ve, tagFeatureEnum e)
    { return std::find(ve.begin(), ve.end(), e) != ve.end(); };
    // The loops give four runs, both orders with media-type alone and with media-color added.
    // Whichever question comes first has to read the list, and the other then finds it kept.
    for (const bool fMembersFirst : {true, false})
    {
        SCOPED_TRACE(fMembersFirst ? "members first" : "questions first");
        for (const bool fColorAdded : {false, true})
        {
            SCOPED_TRACE(fColorAdded ? "media-color added" : "media-type only");
            m_oManager.GetCapabilitiesStore();  // drops every kept answer
            // This follows the emptying of the caches, so the merged list is what the first
            // question of the run reads.
            if (fColorAdded)
                m_oManager.AddListOfFeaturesRequiredCapability(oCollection,
                                                               FeatureId(FEAT_MEDIA_COLOR), true);
            std::vector<tagFeatureEnum> veMembers;
            if (fMembersFirst)
                veMembers = fnMembers();
            const bool fTypeRequired = m_oManager.IsRequired(oType, true);
            const bool fColorRequired = m_oManager.IsRequired(oColor, true);
            if (!fMembersFirst)
                veMembers = fnMembers();
            EXPECT_TRUE(fTypeRequired);
            EXPECT_EQ(fColorRequired, fColorAdded);
            EXPECT_TRUE(fnHas(veMembers, FEAT_MEDIA_TYPE));
            EXPECT_EQ(fnHas(veMembers, FEAT_MEDIA_COLOR), fColorAdded);
            // Both kinds are asked again once the other has run, to show that neither question
            // alters the kept list the other relies on.
            EXPECT_EQ(fnMembers(), veMembers);
            EXPECT_EQ(m_oManager.IsRequired(oColor, true), fColorRequired);
        }
        // The second pass of the inner loop left media-color in the list. Replacing the list by
        // media-type alone restores the start for the other order; otherwise its first run would
        // expect media-color not to be required and find it listed.
        m_oManager.AddListOfFeaturesRequiredCapability(oCollection, FeatureId(FEAT_MEDIA_TYPE),
                                                       false);
    }
}

TEST_F(CapabilitiesManagerTest, InheritedRequiredMembersAreKeptAndCopyBacksKeepNoAnswer)
{
    // media-col under cover-front has no supported list of its own: its
    // answers come from media-col's in a more general context. Its sorted
    // supported numbers are not kept; its required members are, and each use
    // counts as a read of the inherited list: it empties the is-supported
    // cache when the capabilities changed since the cache was last emptied.
    const FeatureIdWithContext oInherited = FillJobWithMediaColUnderCoverFront();
    // The answer is not empty, so the inherited list was found. The count of zero afterwards shows
    // the numbers were not kept: a hit on them would skip the step that lets an inherited read
    // empty the is-supported cache.
    EXPECT_FALSE(m_oManager.GetSortedSupportedFeatureEnums(oInherited)->empty());
    EXPECT_EQ(m_oManager.GetCollectionAnswersCacheSize(), 0u);
    const SharedPtr<RequiredMembersOfCollection> poFirst =
        m_oManager.GetRequiredMembersOfCollection(oInherited);
    EXPECT_EQ(m_oManager.GetCollectionAnswersCacheSize(), 1u);
    // This fills the is-supported cache, so that the next use of the kept members has something it
    // could wrongly empty.
    EXPECT_TRUE(m_oManager.IsFeatureSupported(Path({FEAT_MEDIA_COL, FEAT_MEDIA_TYPE}), true, true));
    const std::size_t uAnswers = m_oManager.GetIsSupportedCacheSize();
    EXPECT_NE(uAnswers, 0u);
    // The same object is returned, so the answer came from what was kept. Nothing changed since
    // the cache was last emptied, so this use must leave the is-supported answers alone.
    EXPECT_EQ(m_oManager.GetRequiredMembersOfCollection(oInherited).Get(), poFirst.Get());
    EXPECT_EQ(m_oManager.GetIsSupportedCacheSize(), uAnswers);
    m_oManager.GetCapabilitiesStore();
    EXPECT_EQ(m_oManager.GetCollectionAnswersCacheSize(), 0u);

    m_oManager.SetCopyBack(true);
    // media-col has its own supported list here, so nothing is inherited. Copy-back alone is the
    // reason why neither this answer nor the required features are kept.
    EXPECT_FALSE(m_oManager.GetSortedSupportedFeatureEnums(Path({FEAT_MEDIA_COL}))->empty());
    m_oManager.GetRequiredFeaturesOfCollection(Path({FEAT_MEDIA_COL}));
    EXPECT_EQ(m_oManager.GetCollectionAnswersCacheSize(), 0u);
}

TEST_F(CapabilitiesManagerTest, KeptSupportedFeatureListsFollowChangesOfTheCapabilities)
{
    // Asked without the per-member support answers, so that each answer
    // comes from the collection's list.
    FillJob();
    const FeatureIdWithContext oCollection = Path({FEAT_MEDIA_COL});
    const auto fnSupported = [this](tagFeatureEnum eMember) {
        // Both flags are false. The second one is passed down as the cache switch for the parent's
        // look-up, so leaving it true would bring the kept per-member answers back in.
        return m_oManager.IsFeatureSupported(Path({FEAT_MEDIA_COL, eMember}), false, false);
    };
    EXPECT_TRUE(fnSupported(FEAT_MEDIA_TYPE));
    EXPECT_FALSE(fnSupported(FEAT_HOLE_COUNT));
    EXPECT_NE(m_oManager.GetListsOfFeaturesCacheSize(), 0u);

    // Merging keeps the members already listed, so media-type is still supported beside
    // hole-count. Both answers must come from a list read after the change, since the kept one
    // lacks hole-count.
    m_oManager.AddListOfFeaturesSupportedCapability(oCollection, FeatureId(FEAT_HOLE_COUNT), true);
    EXPECT_TRUE(fnSupported(FEAT_HOLE_COUNT));
    EXPECT_TRUE(fnSupported(FEAT_MEDIA_TYPE));

    // The direct write replaces the whole list by media-color. hole-count and media-type, both
    // supported a moment before, go at once, and media-color shows that the new list is read and
    // not merely dropped.
    m_oManager.GetCapabilitiesStore().SetListOfFeatures(
        CapabilityIdWithContext(oCollection, CAPTYPE_SUPPORTED_FEATURES),
        {FeatureId(FEAT_MEDIA_COLOR)});
    EXPECT_FALSE(fnSupported(FEAT_HOLE_COUNT));
    EXPECT_FALSE(fnSupported(FEAT_MEDIA_TYPE));
    EXPECT_TRUE(fnSupported(FEAT_MEDIA_COLOR));
}

TEST_F(CapabilitiesManagerTest, RequiredFeatureListsAreNotKeptWhenLookUpsCopyBack)
{
    FillJob();
    m_oManager.AddListOfFeaturesRequiredCapability(Path({FEAT_MEDIA_COL}),
                                                   FeatureId(FEAT_MEDIA_TYPE), false);
    // Switched on before the first question. The answer is the same as without copy-back; what
    // differs is that no list is kept, so the next question reads the store again.
    m_oManager.SetCopyBack(true);
    EXPECT_TRUE(m_oManager.IsRequired(Path({FEAT_MEDIA_COL, FEAT_MEDIA_TYPE}), true));
    EXPECT_EQ(m_oManager.GetListsOfFeaturesCacheSize(), 0u);
}

TEST_F(CapabilitiesManagerTest, OptionAnswersUnderACollectionWithAnInheritedListAreAllKept)
{
    // media-col under cover-front has no supported list of its own: each
    // support question finds media-col's in a more general context. Reading
    // it changes no capability, so the kept answers of both members stay.
    FillJobWithMediaColUnderCoverFront();
    // Both option lists are stated without context, so each question below has to fall back from
    // cover-front and media-col to the bare feature, besides finding an inherited supported list.
    m_oManager.AddOptionsCapability(Path({FEAT_MEDIA_TYPE}),
                                    {Value(FeatureId(FEAT_MEDIA_TYPE), u"stationery")}, false);
    m_oManager.AddOptionsCapability(Path({FEAT_MEDIA_COLOR}),
                                    {Value(FeatureId(FEAT_MEDIA_COLOR), u"white")}, false);
    const FeatureIdWithContext oType = Path({FEAT_COVER_FRONT, FEAT_MEDIA_COL, FEAT_MEDIA_TYPE});
    const FeatureIdWithContext oColor = Path({FEAT_COVER_FRONT, FEAT_MEDIA_COL, FEAT_MEDIA_COLOR});
    std::vector<ValueId> voValues;
    // The first round makes the answers and the second uses them. Asking for media-color in
    // between must not cost media-type its kept answer.
    for (int iRound = 0; iRound < 2; ++iRound)
    {
        SCOPED_TRACE(iRound);
        ASSERT_TRUE(m_oManager.GetOptions(oType, voValues));
        EXPECT_EQ(voValues, std::vector<ValueId>{Value(FeatureId(FEAT_MEDIA_TYPE), u"stationery")});
        ASSERT_TRUE(m_oManager.GetOptions(oColor, voValues));
        EXPECT_EQ(voValues, std::vector<ValueId>{Value(FeatureId(FEAT_MEDIA_COLOR), u"white")});
    }
    // Two features were asked twice and two answers remain. If reading the inherited supported
    // list dropped the option answers, the question for media-color would have removed the one for
    // media-type.
    EXPECT_EQ(m_oManager.GetOptionsCacheSize(), 2u);
}

TEST_F(CapabilitiesManagerTest, CapabilitiesOfAnUnsupportedFeatureAreAbsent)
{
    FillJob();
    const FeatureIdWithContext oHoles = Path({FEAT_MEDIA_COL, FEAT_HOLE_COUNT});
    // Stating options for a member that media-col does not support is accepted. The look-up is
    // where support is checked, so the value is held but not given out.
    m_oManager.AddOptionsCapability(oHoles, {Value(FeatureId(FEAT_HOLE_COUNT), u"3")}, false);
    std::vector<ValueId> voValues;
    EXPECT_FALSE(m_oManager.GetOptions(oHoles, voValues));
    EXPECT_TRUE(voValues.empty());
}

TEST_F(CapabilitiesManagerTest, JobIsAlwaysSupportedAndRequiredAndItsListIsNotInherited)
{
    // media-col is listed in the job but gets no supported list itself, the one gap this test
    // depends on; FillJob would have filled it.
    m_oManager.AddListOfFeaturesSupportedCapability(FeatureIdWithContext(),
                                                    List({FEAT_COPIES, FEAT_MEDIA_COL}), false);
    EXPECT_TRUE(m_oManager.IsFeatureSupported(FeatureIdWithContext(), true, true));
    EXPECT_TRUE(m_oManager.IsRequired(FeatureIdWithContext(), true));
    // media-col has no list of its own: it does not take the job's.
    EXPECT_TRUE(m_oManager.GetSupportedFeatureSets(Path({FEAT_MEDIA_COL}), false)->AreAllEmpty());
    // copies is supported in the job but not inside media-col. A supported list of the job is not
    // a more general context for a collection, otherwise each collection would accept the job's
    // features.
    EXPECT_FALSE(m_oManager.IsFeatureSupported(Path({FEAT_MEDIA_COL, FEAT_COPIES}), true, true));
}

TEST_F(CapabilitiesManagerTest, RequiredPolicyAlwaysNeedsNoList)
{
    // FillJob does not list x-dimension in media-col and states no required list, so the answer
    // rests on the policy and on neither list.
    FillJob();
    // x-dimension has the required policy "always".
    EXPECT_TRUE(m_oManager.IsRequired(Path({FEAT_MEDIA_COL, FEAT_X_DIMENSION}), true));
}

TEST_F(CapabilitiesManagerTest, AddingOneSupportedFeatureNotifiesTwiceAndAListOnce)
{
    int iBefore = m_oServices.m_iNotifyObserversCalls;
    // This overload takes one feature and the one below takes a list, and they differ in how often
    // they notify: two calls for one feature, one call for two. Code that counts or collects
    // notifications has to allow for that.
    m_oManager.AddListOfFeaturesSupportedCapability(FeatureIdWithContext(), FeatureId(FEAT_COPIES),
                                                    true);
    EXPECT_EQ(m_oServices.m_iNotifyObserversCalls - iBefore, 2);
    iBefore = m_oServices.m_iNotifyObserversCalls;
    m_oManager.AddListOfFeaturesSupportedCapability(FeatureIdWithContext(),
                                                    List({FEAT_SIDES, FEAT_MEDIA_COL}), true);
    EXPECT_EQ(m_oServices.m_iNotifyObserversCalls - iBefore, 1);
}

TEST_F(CapabilitiesManagerTest, AddingSupportedFeaturesAnswersWhetherTheListChanged)
{
    // The result tells whether the merged list differs from the one held. Adding nothing gives
    // false, adding copies to an empty list gives true, and adding copies again gives false, as a
    // feature is not listed twice.
    EXPECT_FALSE(m_oManager.AddListOfFeaturesSupportedCapability(FeatureIdWithContext(),
                                                                 FeatureIdList(), true));
    EXPECT_TRUE(m_oManager.AddListOfFeaturesSupportedCapability(FeatureIdWithContext(),
                                                                List({FEAT_COPIES}), true));
    EXPECT_FALSE(m_oManager.AddListOfFeaturesSupportedCapability(FeatureIdWithContext(),
                                                                 List({FEAT_COPIES}), true));
}

TEST_F(CapabilitiesManagerTest, RemovingAFeatureMakesItUnsupported)
{
    FillJob();
    const FeatureIdWithContext oMediaType = Path({FEAT_MEDIA_COL, FEAT_MEDIA_TYPE});
    // This question also leaves a true answer in the is-supported cache, which the removal has to
    // get rid of.
    ASSERT_TRUE(m_oManager.IsFeatureSupported(oMediaType, true, true));
    m_oManager.RemoveFeatureCapability(oMediaType);
    EXPECT_FALSE(m_oManager.IsFeatureSupported(oMediaType, true, true));
    // fUseCache is false here, which skips the look-up of the first method but not the one below
    // it, since fFlag is true. Neither way may return the answer from before the removal.
    EXPECT_FALSE(m_oManager.IsFeatureSupported(oMediaType, false, true));
    // Removing media-type must leave the other members of media-col listed, so the list is edited
    // and not dropped.
    EXPECT_TRUE(
        m_oManager.IsFeatureSupported(Path({FEAT_MEDIA_COL, FEAT_MEDIA_COLOR}), false, true));
}

TEST_F(CapabilitiesManagerTest, RemovingAFeatureKnownToBeUnsupportedChangesNothing)
{
    FillJob();
    const FeatureIdWithContext oHoles = Path({FEAT_MEDIA_COL, FEAT_HOLE_COUNT});
    // The question puts a false answer for hole-count in the cache, so the removal can tell
    // beforehand that there is nothing to remove. The notification count must then stay where it
    // was.
    ASSERT_FALSE(m_oManager.IsFeatureSupported(oHoles, true, true));
    const int iBefore = m_oServices.m_iNotifyObserversCalls;
    m_oManager.RemoveFeatureCapability(oHoles);
    EXPECT_EQ(m_oServices.m_iNotifyObserversCalls, iBefore);
}

TEST_F(CapabilitiesManagerTest, SupportedListChangesReachTheCacheAtOnce)
{
    FillJob();
    const FeatureIdWithContext oHoles = Path({FEAT_MEDIA_COL, FEAT_HOLE_COUNT});
    // This leaves a false answer in the cache. The question after the merge uses the cache as
    // well, so it returns the old answer unless the addition drops or replaces that entry.
    ASSERT_FALSE(m_oManager.IsFeatureSupported(oHoles, true, true));
    m_oManager.AddListOfFeaturesSupportedCapability(Path({FEAT_MEDIA_COL}),
                                                    FeatureId(FEAT_HOLE_COUNT), true);
    EXPECT_TRUE(m_oManager.IsFeatureSupported(oHoles, true, true));
}

TEST_F(CapabilitiesManagerTest, LinkedTargetFollowsItsSourceUntilUnlinked)
{
    FillJob();
    const FeatureId oMediaType(FEAT_MEDIA_TYPE);
    const FeatureIdWithContext oSource = Path({FEAT_MEDIA_COL, FEAT_MEDIA_TYPE});
    const FeatureIdWithContext oTarget = Path({FEAT_MEDIA_COL, FEAT_MEDIA_COLOR});
    m_oManager.AddOptionsCapability(oSource, {Value(oMediaType, u"stationery")}, false);
    // Linking copies the capabilities at once: the options of media-type are found stored under
    // media-color before any notification is processed. The first argument is the target and the
    // second the source.
    m_oManager.LinkCapabilities(oTarget, oSource);
    FeatureIdWithContext oLinkSource;
    ASSERT_TRUE(m_oManager.GetLinkSource(oTarget, oLinkSource));
    EXPECT_TRUE(oLinkSource.IsEqual(oSource));
    // One registration is made for this source, an option feature. A source that is a context
    // parent needs three, as the next test shows.
    EXPECT_EQ(m_oServices.m_iRegistrations, 1);

    const CapabilityIdWithContext oTargetValues(oTarget, CAPTYPE_SUPPORTED_VALUES);
    std::vector<ValueId> voStored;
    m_oManager.GetCapabilitiesStore().GetListOfOptionValues(oTargetValues, voStored);
    EXPECT_EQ(voStored, (std::vector<ValueId>{Value(oMediaType, u"stationery")}));

    // An edit of the target goes to the source.
    m_oManager.AddOptionsCapability(oTarget, {Value(oMediaType, u"transparency")}, true);
    std::vector<ValueId> voSource;
    m_oManager.GetOptions(oSource, voSource);
    EXPECT_EQ(voSource.size(), 2u);

    // A change of the source is copied while the link lasts.
    auto fnSourceChanged = [&]()
    {
        NotificationBundle oBundle;
        oBundle.AddNotification(
            FeatureChangeNotification(SettingsInstanceId(SETTINGS_CAPABILITIES),
                                      SharedSettingIdWithContextPtr(oSource.Clone().release()),
                                      FeatureChangeId(FEAT_CHANGE_VALUE_CHANGED)));
        m_oManager.ProcessNotification(oBundle, 0);
    };
    fnSourceChanged();
    // The stored list is read at the target path directly, which shows that the second value was
    // copied there and not merely answered through the link.
    m_oManager.GetCapabilitiesStore().GetListOfOptionValues(oTargetValues, voStored);
    EXPECT_EQ(voStored.size(), 2u);

    m_oManager.UnlinkCapabilities(oTarget);
    // Unlinking the only target of this source takes the registration back, and the target keeps
    // the two values it had.
    EXPECT_EQ(m_oServices.m_iRegistrations, 0);
    EXPECT_FALSE(m_oManager.GetLinkSource(oTarget, oLinkSource));
    // The source now has one value and the target two. If the link were still followed, the change
    // reported next would bring the target down to one.
    m_oManager.GetCapabilitiesStore().SetListOfOptionValues(
        CapabilityIdWithContext(oSource, CAPTYPE_SUPPORTED_VALUES),
        {Value(oMediaType, u"stationery")});
    fnSourceChanged();
    m_oManager.GetCapabilitiesStore().GetListOfOptionValues(oTargetValues, voStored);
    EXPECT_EQ(voStored.size(), 2u);
}

TEST_F(CapabilitiesManagerTest, UnlinkingTheLastTargetOfAContextParentStopsItsObservation)
{
    FillJob();
    m_oManager.LinkCapabilities(Path({FEAT_MEDIA_TYPE}), Path({FEAT_MEDIA_COL}));
    // A context-parent source is observed for its three list kinds.
    EXPECT_EQ(m_oServices.m_iRegistrations, 3);
    // The link is removed by its target alone, and the three registrations go together since no
    // other target uses this source.
    m_oManager.UnlinkCapabilities(Path({FEAT_MEDIA_TYPE}));
    EXPECT_EQ(m_oServices.m_iRegistrations, 0);
}

TEST_F(CapabilitiesManagerTest, GetSupportedRootFeaturesIsAlwaysEmpty)
{
    FillJob();
    // The vector starts with copies in it and the job supports three features, so an empty result
    // shows that the old contents are cleared and nothing is added.
    std::vector<FeatureId> voFeatures{FeatureId(FEAT_COPIES)};
    m_oManager.GetSupportedRootFeatures(voFeatures);
    EXPECT_TRUE(voFeatures.empty());
}

TEST_F(CapabilitiesManagerTest, RequiredFeaturesOfACollectionFollowTheirPolicies)
{
    FillJob();
    // x-dimension is merged into the supported list but not put on the required list below. It
    // becomes required through its policy, while media-color is required through the list.
    m_oManager.AddListOfFeaturesSupportedCapability(Path({FEAT_MEDIA_COL}),
                                                    FeatureId(FEAT_X_DIMENSION), true);
    m_oManager.AddListOfFeaturesRequiredCapability(Path({FEAT_MEDIA_COL}),
                                                   FeatureId(FEAT_MEDIA_COLOR), false);
    const auto poRequired = m_oManager.GetRequiredFeaturesOfCollection(Path({FEAT_MEDIA_COL}));
    std::vector<tagFeatureEnum> veRequired;
    for (const auto& poFeature : *poRequired)
        veRequired.push_back(poFeature->GetFeatureEnum());
    // The answer's own order is not checked. After sorting, the literal below has to list the
    // features by their enum numbers.
    std::sort(veRequired.begin(), veRequired.end());
    EXPECT_EQ(veRequired, (std::vector<tagFeatureEnum>{FEAT_X_DIMENSION, FEAT_MEDIA_COLOR}));
}

TEST_F(CapabilitiesManagerTest, RequiredMembersCarryTheMarkingFactsOfTheRequiredFeatures)
{
    // The job requires copies, finishings (a plain list), media-col (a
    // collection) and administrator-name (a status feature, required by its
    // policy); sides is supported only.
    m_oManager.AddListOfFeaturesSupportedCapability(
        FeatureIdWithContext(),
        List({FEAT_COPIES, FEAT_SIDES, FEAT_FINISHINGS, FEAT_MEDIA_COL, FEAT_ADMINISTRATOR_NAME}),
        false);
    // sides is supported but left off this list, and administrator-name is left off as well. The
    // one must be missing from the answer and the other must be there through its policy.
    m_oManager.AddListOfFeaturesRequiredCapability(
        FeatureIdWithContext(), List({FEAT_COPIES, FEAT_FINISHINGS, FEAT_MEDIA_COL}), false);
    static const struct
    {
        // sides and administrator-name have no row, so if either turned up among the members the
        // search in the table would fail.
        tagFeatureEnum eFeature;
        bool fPlainList;
        bool fCollection;
    } s_aExpected[] = {
        {FEAT_COPIES, false, false},
        {FEAT_FINISHINGS, true, false},
        {FEAT_MEDIA_COL, false, true},
    };
    const auto fnCheck = [&](const RequiredMembersOfCollection& oMembers)
    {
        // The members are the answer's features in its order, the status
        // feature left out.
        std::vector<tagFeatureEnum> veAnswer;
        for (const auto& poFeature : *oMembers.poFeatures)
            if (poFeature->GetFeatureEnum() != FEAT_ADMINISTRATOR_NAME)
                veAnswer.push_back(poFeature->GetFeatureEnum());
        // Four features are required: the three on the list and administrator-name. The members
        // number three, because the status feature appears among the features but not among the
        // members.
        EXPECT_EQ(oMembers.poFeatures->size(), 4u);
        ASSERT_EQ(oMembers.voMembers.size(), veAnswer.size());
        // Both sequences are walked in step, so a member in the wrong place fails here even if the
        // same features are present.
        for (std::size_t u = 0; u < veAnswer.size(); ++u)
        {
            const RequiredMembersOfCollection::Member& oMember = oMembers.voMembers[u];
            SCOPED_TRACE(static_cast<int>(veAnswer[u]));
            EXPECT_EQ(oMember.poFeature->GetFeatureEnum(), veAnswer[u]);
            const auto* poExpected =
                std::find_if(std::begin(s_aExpected), std::end(s_aExpected),
                             [&](const auto& o) { return o.eFeature == veAnswer[u]; });
            // This stops the check before the entry is read, since the end of the table must not
            // be dereferenced.
            ASSERT_NE(poExpected, std::end(s_aExpected));
            EXPECT_EQ(oMember.fPlainList, poExpected->fPlainList);
            EXPECT_EQ(oMember.fCollection, poExpected->fCollection);
        }
    };
    const SharedPtr<RequiredMembersOfCollection> poMembers =
        m_oManager.GetRequiredMembersOfCollection(FeatureIdWithContext());
    fnCheck(*poMembers);
    // Kept: both answers are those made first.
    EXPECT_EQ(m_oManager.GetRequiredMembersOfCollection(FeatureIdWithContext()).Get(),
              poMembers.Get());
    // The plain list of required features is the same object the members carry, so the two
    // questions share one kept answer and cannot drift apart.
    EXPECT_EQ(m_oManager.GetRequiredFeaturesOfCollection(FeatureIdWithContext()).Get(),
              poMembers->poFeatures.Get());
    // Made again once the capabilities may have changed, and again without
    // being kept while look-ups copy back.
    m_oManager.GetCapabilitiesStore();
    const SharedPtr<RequiredMembersOfCollection> poRemade =
        m_oManager.GetRequiredMembersOfCollection(FeatureIdWithContext());
    // The first answer is still held by poMembers, so its address cannot have been used again and
    // a different address does mean a new object.
    EXPECT_NE(poRemade.Get(), poMembers.Get());
    fnCheck(*poRemade);
    // With copy-back on, the answer is made for the question and has the same contents, but the
    // count after it stays at zero.
    m_oManager.SetCopyBack(true);
    fnCheck(*m_oManager.GetRequiredMembersOfCollection(FeatureIdWithContext()));
    EXPECT_EQ(m_oManager.GetCollectionAnswersCacheSize(), 0u);
}

TEST_F(CapabilitiesManagerTest, SupportedListChangesAreReportedAsMemberChanges)
{
    SharedFeatureIdSet oAdded;
    oAdded.InsertFeatureId(FeatureId(FEAT_MEDIA_TYPE));
    CapabilitiesManager::ChangeMap oChanges;
    // The method is called directly with media-type as the added set and an empty second set, so
    // no list has to change. It sorts the effects by kind of change into the map, with the
    // member's path and not the collection's.
    m_oManager.OnListOfFeaturesChanged(
        CapabilityIdWithContext(Path({FEAT_MEDIA_COL}), CAPTYPE_SUPPORTED_FEATURES), oAdded,
        SharedFeatureIdSet(), oChanges, true);
    const FeatureIdWithContext oMember = Path({FEAT_MEDIA_COL, FEAT_MEDIA_TYPE});
    for (const FeatureChangeEnum eChange :
         {FEAT_CHANGE_SUPPORTED_CHANGED, FEAT_CHANGE_REQUIRED_CHANGED,
          FEAT_CHANGE_USER_DEFINABLE_CHANGED})
    {
        SCOPED_TRACE(eChange);
        // The entry must be known to exist before the next statement, because operator[] would
        // otherwise insert an empty pointer and then follow it.
        ASSERT_NE(oChanges.find(eChange), oChanges.end());
        EXPECT_TRUE(oChanges[eChange]->Contains(oMember));
    }
    // No value of a feature changed when media-type became a member, so the set for value changes
    // is there but holds nothing.
    EXPECT_TRUE(oChanges[FEAT_CHANGE_VALUE_CHANGED]->IsEmpty());
}

TEST_F(CapabilitiesManagerTest, CreatedDeviceFeatureJoinsTheJob)
{
    // The last argument is true in this call and false in the repeated one. With true the feature
    // is supported in the job without a separate addition to the job's list.
    const FeatureId oFeature = m_oManager.CreateDeviceFeature(
        CVString(u"test-device-feature-made-at-run-time"), AVTE_INTEGER,
        CpssSyntax(CpssSyntax::ECPSS_INTEGER), DM_MODE_DOCUMENT, true);
    EXPECT_TRUE(oFeature.IsDynamicallyGeneratedAttributeId());
    EXPECT_TRUE(
        m_oManager.IsFeatureSupportedInParent(FeatureIdWithContext(), oFeature, true, true));
    // Asking again finds the same feature.
    EXPECT_EQ(m_oManager.CreateDeviceFeature(CVString(u"test-device-feature-made-at-run-time"),
                                             AVTE_INTEGER, CpssSyntax(CpssSyntax::ECPSS_INTEGER),
                                             DM_MODE_DOCUMENT, false),
              oFeature);
}

/// Status features seen in a store of their own; the observed range is 0 to
/// `m_iObservedMax`.
class FakeStatusFeatureManager final : public IStatusFeatureManager
{
public:
    // The status store gets the feature policies it is given, and the test passes the capabilities
    // manager for them. The manager must therefore exist before this object is built.
    explicit FakeStatusFeatureManager(const FeaturePolicies* poPolicies)
        : m_oStatus(SettingsContext(SETTINGS_TEMP, nullptr, nullptr, nullptr, nullptr, nullptr,
                                    poPolicies, nullptr, true, IOECONTEXT_INCLUSIVE,
                                    DEFAULT_SETTINGS_ACTIVE))
    {
    }
    const Settings& GetStatusSettings() const override { return m_oStatus; }
    // The path is ignored and the range is found for any feature, so support has to be decided
    // elsewhere, by whether the status store holds a value.
    bool GetObservedRange(const SettingIdWithContext&, int& iMin, int& iMax) const override
    {
        iMin = 0;
        iMax = m_iObservedMax;
        return true;
    }
    ListOfValuesSettingsReference GetObservedOptions(const SettingIdWithContext&,
                                                     bool* pfFound) const override
    {
        // The flag is optional, hence the test for null. No options are reported for any path.
        if (pfFound != nullptr)
            *pfFound = false;
        return ListOfValuesSettingsReference();
    }

    Settings m_oStatus;
    // The test writes this directly, which changes the observed range without a notification or a
    // call to the manager.
    int m_iObservedMax = 100;
};

TEST_F(CapabilitiesManagerTest, StatusFeaturesAnswerFromTheStatusManager)
{
    const FeatureIdWithContext oLevel = Path({FEAT_COLORANT_LEVEL});
    int iMin = -1;
    int iMax = -1;
    // Without a status manager a status feature is unsupported and has no values.
    EXPECT_FALSE(m_oManager.IsFeatureSupported(oLevel, false, true));
    EXPECT_FALSE(m_oManager.GetIntegerRange(oLevel, iMin, iMax));

    FakeStatusFeatureManager oStatus(&m_oManager);
    m_oManager.SetStatusFeatureManager(&oStatus);
    // A status manager alone is not enough: no value has been seen for colorant-level yet, so the
    // feature is still unsupported.
    EXPECT_FALSE(m_oManager.IsFeatureSupported(oLevel, false, true));
    // The value 40 makes the feature supported simply by being there. The range answered below is
    // 0 to 100 from the status manager and has nothing to do with it.
    oStatus.m_oStatus.SetIntegerValue(oLevel, 40);
    EXPECT_TRUE(m_oManager.IsFeatureSupported(oLevel, false, true));
    ASSERT_TRUE(m_oManager.GetIntegerRange(oLevel, iMin, iMax));
    EXPECT_EQ(iMax, 100);
    // The observed range changes without the capabilities knowing: a status
    // feature's range is asked of the status manager each time.
    oStatus.m_iObservedMax = 60;
    ASSERT_TRUE(m_oManager.GetIntegerRange(oLevel, iMin, iMax));
    EXPECT_EQ(iMax, 60);
    // Both ranges were asked at the top level, where the range of an ordinary feature such as
    // copies would be kept. A kept 100 would have hidden the change to 60.
    EXPECT_EQ(m_oManager.GetIntegerRangeCacheSize(), 0u);
    EXPECT_TRUE(m_oManager.IsReadOnly(oLevel, true));
    // Adders do nothing for a status feature.
    m_oManager.AddIntegerRangeCapability(oLevel, 1, 2);
    // The range 1 to 2 was not written, so the store holds no items for this path, and the status
    // manager remains the one source of the range.
    EXPECT_EQ(m_oManager.GetCapabilitiesStore().GetNumberOfListItems(oLevel), 0u);
    // The job's supported sets carry the status features seen as set 1.
    const auto poSets = m_oManager.GetSupportedFeatureSets(FeatureIdWithContext(), true);
    EXPECT_TRUE(poSets->IsFeatureIdInAnySet(FeatureId(FEAT_COLORANT_LEVEL)));
    // The fake is a local object and the fixture's manager outlives it, so the pointer is taken
    // back before the fake is destroyed.
    m_oManager.SetStatusFeatureManager(nullptr);
}

TEST_F(CapabilitiesManagerTest, RequiredListOfAnotherContextNeedsASharedSupportedFeature)
{
    static const struct
    {
        const char* pszName;
        // The general list decides between the rows. In cover-back, media-col supports media-type.
        // If media-col without context supports media-type too, its required list applies; if it
        // supports media-color alone, the two have nothing in common and the list is passed over.
        tagFeatureEnum eGeneralMember;  ///< what media-col supports without context
        bool fRequired;
    } s_aCases[] = {
        {"shared member", FEAT_MEDIA_TYPE, true},
        {"no shared member", FEAT_MEDIA_COLOR, false},
    };
    for (const auto& oCase : s_aCases)
    {
        SCOPED_TRACE(oCase.pszName);
        CapabilitiesManager oManager(m_oServices, DM_MODE_DOCUMENT, false, m_oFeatureChanges,
                                     m_oEvents);
        oManager.AddListOfFeaturesSupportedCapability(
            FeatureIdWithContext(), List({FEAT_COVER_BACK, FEAT_MEDIA_COL}), false);
        oManager.AddListOfFeaturesSupportedCapability(Path({FEAT_COVER_BACK}),
                                                      FeatureId(FEAT_MEDIA_COL), false);
        // This gives the specific media-col a supported list of its own, so its members are not
        // inherited and can differ from those of the general media-col.
        oManager.AddListOfFeaturesSupportedCapability(Path({FEAT_COVER_BACK, FEAT_MEDIA_COL}),
                                                      FeatureId(FEAT_MEDIA_TYPE), false);
        oManager.AddListOfFeaturesSupportedCapability(Path({FEAT_MEDIA_COL}),
                                                      FeatureId(oCase.eGeneralMember), false);
        // media-type is required in media-col without context only.
        oManager.AddListOfFeaturesRequiredCapability(Path({FEAT_MEDIA_COL}),
                                                     FeatureId(FEAT_MEDIA_TYPE), false);
        // No required list is held under cover-back, so the answer depends entirely on whether the
        // one stated for the general media-col may be used.
        EXPECT_EQ(
            oManager.IsRequired(Path({FEAT_COVER_BACK, FEAT_MEDIA_COL, FEAT_MEDIA_TYPE}), true),
            oCase.fRequired);
    }
}

TEST_F(CapabilitiesManagerTest, CopiersCopyOneKindOfCapability)
{
    FillJob();
    const FeatureId oMediaType(FEAT_MEDIA_TYPE);
    const FeatureIdWithContext oFrom = Path({FEAT_MEDIA_COL, FEAT_MEDIA_TYPE});
    const FeatureIdWithContext oTo = Path({FEAT_MEDIA_TYPE});
    // The target is media-type at the top level, so the job has to support it. Otherwise the
    // copied options would be in the store but answered as absent.
    m_oManager.AddListOfFeaturesSupportedCapability(FeatureIdWithContext(), oMediaType, true);
    m_oManager.AddOptionsCapability(oFrom, {Value(oMediaType, u"stationery")}, false);
    m_oManager.AddSupportedCharactersCapability(oFrom, CVString(u"xyz"));
    // Both an option list and supported characters are stated at the source. This copies the
    // options alone, so the characters must still be missing at the target afterwards.
    m_oManager.CopyOptionCapabilities(oFrom, oTo);
    std::vector<ValueId> voValues;
    ASSERT_TRUE(m_oManager.GetOptions(oTo, voValues));
    EXPECT_EQ(voValues, (std::vector<ValueId>{Value(oMediaType, u"stationery")}));
    // The flag starts true, so the false expected below must have been written by the call.
    bool fFound = true;
    m_oManager.GetSupportedCharacters(oTo, &fFound);
    EXPECT_FALSE(fFound);
    m_oManager.CopySupportedCharactersCapabilities(oFrom, oTo);
    EXPECT_EQ(m_oManager.GetSupportedCharacters(oTo, &fFound), CVString(u"xyz"));
}

TEST_F(CapabilitiesManagerTest, CopyingACollectionCopiesItsMembersAndTheirCapabilities)
{
    FillJob();
    const FeatureId oMediaType(FEAT_MEDIA_TYPE);
    // cover-back has to be supported in the job, or the questions about its members would fail on
    // the collection itself.
    m_oManager.AddListOfFeaturesSupportedCapability(FeatureIdWithContext(),
                                                    FeatureId(FEAT_COVER_BACK), true);
    m_oManager.AddOptionsCapability(Path({FEAT_MEDIA_COL, FEAT_MEDIA_TYPE}),
                                    {Value(oMediaType, u"transparency")}, false);
    // The supported list of media-col is copied to cover-back, and with it what is stated for the
    // members, so both the support of media-type and its option are found there.
    m_oManager.CopyListOfAttributesCapabilities(Path({FEAT_MEDIA_COL}), Path({FEAT_COVER_BACK}));
    EXPECT_TRUE(
        m_oManager.IsFeatureSupported(Path({FEAT_COVER_BACK, FEAT_MEDIA_TYPE}), true, true));
    std::vector<ValueId> voValues;
    ASSERT_TRUE(m_oManager.GetOptions(Path({FEAT_COVER_BACK, FEAT_MEDIA_TYPE}), voValues));
    EXPECT_EQ(voValues, (std::vector<ValueId>{Value(oMediaType, u"transparency")}));
    // A path that names no collection copies nothing.
    m_oManager.CopyListOfAttributesCapabilities(Path({FEAT_SIDES}), Path({FEAT_COVER_BACK}));
    EXPECT_TRUE(
        m_oManager.IsFeatureSupported(Path({FEAT_COVER_BACK, FEAT_MEDIA_TYPE}), true, true));
}

TEST_F(CapabilitiesManagerTest, SupportAnswersMadeBeforeAChangeGoAtTheNextReadOfAnInheritedList)
{
    // media-col under cover-front inherits media-col's supported list. The
    // store is then written directly, which the support answers do not
    // follow until a list found in another context is read again.
    const FeatureIdWithContext oInherited = FillJobWithMediaColUnderCoverFront();
    // Builds the path of a member below cover-front and media-col, so that its support question
    // has to use the inherited list.
    const auto fnPath = [&oInherited](tagFeatureEnum eMember)
    { return FeatureIdWithContext(oInherited, FeatureId(eMember)); };
    // One true and one false answer are made and kept here. Both become wrong after the direct
    // write below, which swaps the two members in the list.
    EXPECT_TRUE(m_oManager.IsFeatureSupported(fnPath(FEAT_MEDIA_TYPE), true, true));
    EXPECT_FALSE(m_oManager.IsFeatureSupported(fnPath(FEAT_HOLE_COUNT), true, true));
    const std::size_t uAnswers = m_oManager.GetIsSupportedCacheSize();
    ASSERT_NE(uAnswers, 0u);
    // Reading the inherited list again without a change keeps the answers.
    EXPECT_TRUE(m_oManager.IsFeatureSupported(fnPath(FEAT_MEDIA_COLOR), true, true));
    // The new answer adds to the cache and the older ones stay. Had this read emptied the cache,
    // the count could not have grown beyond the earlier one.
    EXPECT_GT(m_oManager.GetIsSupportedCacheSize(), uAnswers);

    // The list is written where media-col has it without context, not at the path the questions
    // use. Its members are now hole-count alone.
    m_oManager.GetCapabilitiesStore().SetListOfFeatures(
        CapabilityIdWithContext(Path({FEAT_MEDIA_COL}), CAPTYPE_SUPPORTED_FEATURES),
        {FeatureId(FEAT_HOLE_COUNT)});
    // The first read of the inherited list after the change (a question of
    // another member) empties the answers made before it.
    EXPECT_FALSE(m_oManager.IsFeatureSupported(fnPath(FEAT_ORDER_COUNT), true, true));
    EXPECT_FALSE(m_oManager.IsFeatureSupported(fnPath(FEAT_MEDIA_TYPE), true, true));
    EXPECT_TRUE(m_oManager.IsFeatureSupported(fnPath(FEAT_HOLE_COUNT), true, true));
}

TEST_F(CapabilitiesManagerTest, TheJobsRequiredListReachesAContextParentThroughASharedMember)
{
    // Only the job holds a required list (copies). media-col, a context
    // parent, has none of its own: its look-up walks its contexts, the job
    // last, and takes the job's list only when the job supports one of
    // media-col's supported members.
    static const struct
    {
        const char* pszName;
        bool fShared;  ///< media-col supports copies, which the job supports
    } s_aCases[] = {{"shared member", true}, {"no shared member", false}};
    for (const auto& oCase : s_aCases)
    {
        SCOPED_TRACE(oCase.pszName);
        CapabilitiesManager oManager(m_oServices, DM_MODE_DOCUMENT, false, m_oFeatureChanges,
                                     m_oEvents);
        oManager.AddListOfFeaturesSupportedCapability(FeatureIdWithContext(),
                                                      List({FEAT_COPIES, FEAT_MEDIA_COL}), false);
        // media-col supports copies in the first row and not in the second. The job supports
        // copies in both, so this list decides whether the two have a member in common.
        oManager.AddListOfFeaturesSupportedCapability(
            Path({FEAT_MEDIA_COL}),
            oCase.fShared ? List({FEAT_MEDIA_TYPE, FEAT_COPIES}) : List({FEAT_MEDIA_TYPE}), false);
        oManager.AddListOfFeaturesRequiredCapability(FeatureIdWithContext(), FeatureId(FEAT_COPIES),
                                                     false);
        for (int iTime = 0; iTime < 2; ++iTime)
        {
            EXPECT_TRUE(oManager.IsRequired(Path({FEAT_COPIES}), true));
            // In the shared row copies is found on the job's required list and counts as required
            // in media-col too. In the other row that list is not taken and nothing is required.
            EXPECT_EQ(oManager.IsRequired(Path({FEAT_MEDIA_COL, FEAT_COPIES}), true),
                      oCase.fShared);
            // Taking over the job's list does not make the whole collection required: media-type
            // is supported in media-col but is not on the list, so it stays optional in both rows.
            EXPECT_FALSE(oManager.IsRequired(Path({FEAT_MEDIA_COL, FEAT_MEDIA_TYPE}), true));
            const SharedPtr<std::vector<SharedPtr<FeatureId>>> poMembers =
                oManager.GetRequiredFeaturesOfCollection(Path({FEAT_MEDIA_COL}));
            EXPECT_EQ(poMembers->size(), oCase.fShared ? 1u : 0u);
        }
    }
}

TEST_F(CapabilitiesManagerTest, ListsOfFeaturesAddedWhereNoneWasHeldAreFound)
{
    // No required or user-definable list is held anywhere, and the answers
    // say so; each way of adding one is then seen at once, by the required
    // members and the required and user-definable questions.
    static const struct
    {
        const char* pszChange;
        void (*pfnChange)(CapabilitiesManager&);
    } s_aCases[] = {
        {"added through the capabilities",
         [](CapabilitiesManager& o)
         {
             o.AddListOfFeaturesRequiredCapability(Path({FEAT_MEDIA_COL}),
                                                   FeatureId(FEAT_MEDIA_TYPE), false);
             o.AddListOfFeaturesSupportingUserDefinedValuesCapability(
                 Path({FEAT_MEDIA_COL}), FeatureId(FEAT_MEDIA_TYPE), false);
         }},
        {"the store written directly",
         [](CapabilitiesManager& o)
         {
             // Both lists are written through one reference with no question asked in between. The
             // caches were emptied when the store was handed out, and nothing has refilled them
             // before the second write.
             Settings& oStore = o.GetCapabilitiesStore();
             for (const CapabilityTypeEnum eType :
                  {CAPTYPE_REQUIRED_FEATURES, CAPTYPE_USER_DEFINABLE})
                 oStore.SetListOfFeatures(
                     CapabilityIdWithContext(Path({FEAT_MEDIA_COL}), CapabilityId(FEAT_JOB, eType)),
                     {FeatureId(FEAT_MEDIA_TYPE)});
         }},
        {"copied with a collection's capabilities",
         [](CapabilitiesManager& o)
         {
             // These additions build a second media-col under cover-front with a required and a
             // user-definable list. The copy then carries them to media-col, so the lists arrive
             // there without an adder being called for that path.
             o.AddListOfFeaturesSupportedCapability(FeatureIdWithContext(),
                                                    FeatureId(FEAT_COVER_FRONT), true);
             o.AddListOfFeaturesSupportedCapability(Path({FEAT_COVER_FRONT}),
                                                    FeatureId(FEAT_MEDIA_COL), true);
             o.AddListOfFeaturesSupportedCapability(Path({FEAT_COVER_FRONT, FEAT_MEDIA_COL}),
                                                    FeatureId(FEAT_MEDIA_TYPE), true);
             o.AddListOfFeaturesRequiredCapability(Path({FEAT_COVER_FRONT, FEAT_MEDIA_COL}),
                                                   FeatureId(FEAT_MEDIA_TYPE), false);
             o.AddListOfFeaturesSupportingUserDefinedValuesCapability(
                 Path({FEAT_COVER_FRONT, FEAT_MEDIA_COL}), FeatureId(FEAT_MEDIA_TYPE), false);
             o.CopyListOfAttributesCapabilities(Path({FEAT_COVER_FRONT, FEAT_MEDIA_COL}),
                                                Path({FEAT_MEDIA_COL}));
         }},
    };
    const FeatureIdWithContext oType = Path({FEAT_MEDIA_COL, FEAT_MEDIA_TYPE});
    for (const auto& oCase : s_aCases)
    {
        SCOPED_TRACE(oCase.pszChange);
        CapabilitiesManager oManager(m_oServices, DM_MODE_DOCUMENT, false, m_oFeatureChanges,
                                     m_oEvents);
        oManager.AddListOfFeaturesSupportedCapability(FeatureIdWithContext(),
                                                      List({FEAT_COPIES, FEAT_MEDIA_COL}), false);
        oManager.AddListOfFeaturesSupportedCapability(
            Path({FEAT_MEDIA_COL}), List({FEAT_MEDIA_TYPE, FEAT_MEDIA_COLOR}), false);
        // These questions come before the change so that the finding that no such list is held has
        // already been made. If that finding were kept too long, the answers after the change
        // would still be false.
        EXPECT_FALSE(oManager.IsRequired(oType, true));
        EXPECT_FALSE(oManager.IsUserDefinable(oType, true));
        EXPECT_TRUE(oManager.GetRequiredFeaturesOfCollection(Path({FEAT_MEDIA_COL}))->empty());

        oCase.pfnChange(oManager);
        EXPECT_TRUE(oManager.IsRequired(oType, true));
        EXPECT_TRUE(oManager.IsUserDefinable(oType, true));
        // media-color is supported but was not put on either list, so it shows that one member was
        // added and not the whole collection.
        EXPECT_FALSE(oManager.IsRequired(Path({FEAT_MEDIA_COL, FEAT_MEDIA_COLOR}), true));
        EXPECT_EQ(oManager.GetRequiredFeaturesOfCollection(Path({FEAT_MEDIA_COL}))->size(), 1u);
    }
}

TEST_F(CapabilitiesManagerTest, TheWildcardFeatureHasNoCapabilitiesAndRaisesNothing)
{
    FillJob();
    // The wildcard is placed in a supported collection, so the false answers come from the
    // wildcard itself. In the support question, IsFeatureSupportedInParent accepts media-col first
    // and then refuses the wildcard before reading the list.
    const FeatureIdWithContext oAny = Path({FEAT_MEDIA_COL, FEAT_ANY});
    EXPECT_FALSE(m_oManager.IsFeatureSupported(oAny, true, true));
    EXPECT_FALSE(m_oManager.IsRequired(oAny, true));
    // Not document-only, so read-only in the document mode of the fixture.
    EXPECT_TRUE(m_oManager.IsReadOnly(oAny, true));
    std::vector<ValueId> voValues;
    EXPECT_FALSE(m_oManager.GetOptions(oAny, voValues));
}
TEST_F(CapabilitiesManagerTest, TheJobAndTheWildcardAreReadOnlyByTheModeRules)
{
    // The job is a document-only feature and the wildcard one of no mode:
    // each is read-only in a mode it does not belong to, as any feature is.
    const struct
    {
        // The job belongs to document mode, so of the three modes it is read-only in device mode
        // alone. The wildcard belongs to neither, so it is read-only in both single modes and
        // writable in the combined one.
        DataModelModeEnum eMode;
        bool fWildcard;
        bool fReadOnly;
    } aoCases[] = {
        {DM_MODE_DOCUMENT, false, false},       {DM_MODE_DEVICE, false, true},
        {DM_MODE_DOC_AND_DEVICE, false, false}, {DM_MODE_DOCUMENT, true, true},
        {DM_MODE_DEVICE, true, true},           {DM_MODE_DOC_AND_DEVICE, true, false},
    };
    for (const auto& oCase : aoCases)
    {
        SCOPED_TRACE(static_cast<int>(oCase.eMode));
        SCOPED_TRACE(oCase.fWildcard ? "wildcard" : "job");
        // The mode is fixed when the manager is built, so each row needs its own. The third
        // argument is false, which keeps the read-only switch of the model out of the result.
        CapabilitiesManager oManager(m_oServices, oCase.eMode, false, m_oFeatureChanges, m_oEvents);
        const FeatureIdWithContext oPath =
            oCase.fWildcard ? Path({FEAT_MEDIA_COL, FEAT_ANY}) : FeatureIdWithContext();
        // Confirms that the row built the path it names, since an empty path means the job and a
        // path ending in the wildcard must not count as the job.
        ASSERT_EQ(oPath.IsFeatJob(), !oCase.fWildcard);
        EXPECT_EQ(oManager.IsReadOnly(oPath, true), oCase.fReadOnly);
    }
}

TEST_F(CapabilitiesManagerTest, ACollectionClearedByACopyForgetsTheListsOfFeaturesItHeld)
{
    // finishings-col requires sides; an absent collection copied over it
    // takes its lists of features away, so a later addition to its required
    // list starts from nothing. Once by the capability-only copy, once after
    // the supported list was read, which caches it as well.
    const FeatureIdWithContext oFinishings = Path({FEAT_FINISHINGS_COL});
    for (const bool fReadFirst : {false, true})
    {
        SCOPED_TRACE(fReadFirst);
        CapabilitiesManager oManager(m_oServices, DM_MODE_DOCUMENT, false, m_oFeatureChanges,
                                     m_oEvents);
        oManager.AddListOfFeaturesSupportedCapability(
            FeatureIdWithContext(), List({FEAT_COPIES, FEAT_FINISHINGS_COL}), false);
        // sides must be supported in finishings-col, or the required entry below would not be
        // answered and the start condition would fail.
        oManager.AddListOfFeaturesSupportedCapability(oFinishings, List({FEAT_SIDES}), false);
        oManager.AddListOfFeaturesRequiredCapability(oFinishings, FeatureId(FEAT_SIDES), true);
        ASSERT_TRUE(oManager.IsRequired(Path({FEAT_FINISHINGS_COL, FEAT_SIDES}), true));
        // In the second pass the support question is asked first, so that answers about the old
        // lists are already kept when the copy clears them.
        if (fReadFirst)
        {
            EXPECT_TRUE(
                oManager.IsFeatureSupported(Path({FEAT_FINISHINGS_COL, FEAT_SIDES}), true, true));
        }

        // cover-front has no lists in this manager, so copying it clears the target.
        // finishings-col loses its supported and required lists, though the job still lists it.
        oManager.CopyListOfAttributesCapabilities(Path({FEAT_COVER_FRONT}), oFinishings);
        EXPECT_FALSE(oManager.IsRequired(Path({FEAT_FINISHINGS_COL, FEAT_SIDES}), true));
        // This reads the required members of the collection itself, which shows that the list is
        // gone and not just that sides is no longer supported.
        EXPECT_TRUE(oManager.GetRequiredFeaturesOfCollection(oFinishings)->empty());

        // Both supported again; only the one added since is required.
        oManager.AddListOfFeaturesSupportedCapability(oFinishings, List({FEAT_COPIES, FEAT_SIDES}),
                                                      false);
        // The addition merges into what is held. If sides had survived the copy anywhere, it would
        // come back here and the answer would have two features; with the list forgotten, copies
        // is the single one.
        oManager.AddListOfFeaturesRequiredCapability(oFinishings, FeatureId(FEAT_COPIES), true);
        const auto poRequired = oManager.GetRequiredFeaturesOfCollection(oFinishings);
        ASSERT_EQ(poRequired->size(), 1u);
        EXPECT_EQ((*poRequired)[0]->GetFeatureEnum(), FEAT_COPIES);
        // sides is supported again by now, so this false answer cannot come from missing support.
        // It shows that the old required entry did not return with it.
        EXPECT_FALSE(oManager.IsRequired(Path({FEAT_FINISHINGS_COL, FEAT_SIDES}), true));
    }
}
}  // namespace
