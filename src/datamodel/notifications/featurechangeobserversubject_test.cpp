/*
 * Exercises the value types behind observer registration, from event and change identifiers up to
 * the two subject classes. The identifier tests fix which side of a comparison may hold a
 * wildcard, and the subject tests then rely on the same rule for whole subjects. Feature-change
 * subjects are built from freshly allocated paths, so their equality is shown to depend on content
 * and not on a shared pointer. Tables drive the cases with many combinations, and a scoped trace
 * names the failing row.
 */
#include "datamodel/notifications/featurechangeobserversubject.h"

#include "datamodel/attributes/capabilityid.h"
#include "datamodel/attributes/capabilityidwithcontext.h"
#include "datamodel/attributes/featureid.h"
#include "datamodel/attributes/featureidwithcontext.h"
#include "datamodel/notifications/eventid.h"
#include "datamodel/notifications/eventobserversubject.h"
#include "datamodel/notifications/observerpriority.h"

#include <gtest/gtest.h>

using namespace DataModelIds;

namespace
{

// Lets the tables give features as plain numbers, which a scoped or unscoped enum would not accept
// without a cast.
constexpr auto F(int i)
{
    return static_cast<tagFeatureEnum>(i);
}

// Each call allocates a new one-feature path owned by the returned pointer, so two calls with the
// same number give equal but separate objects.
SharedSettingIdWithContextPtr PathOf(int iFeature)
{
    return SharedSettingIdWithContextPtr(new FeatureIdWithContext(FeatureId(F(iFeature))));
}

TEST(EventIdTest, WildcardAndParentRules)
{
    const EventId oDefault;
    EXPECT_EQ(oDefault.GetEventEnum(), EVENT_ANY);
    EXPECT_FALSE(oDefault.HasParent());
    EXPECT_TRUE(EventId(EVENT_UPDATE_DEV_CAPS_VBDS_DATA).HasParent());
    EXPECT_EQ(EventId(EVENT_UPDATE_DEV_CAPS_VBDS_DATA).GetParent(), EventId(EVENT_ANY));
    // Here the wildcard is on the left, on the next line on the right; the symmetric test accepts
    // both.
    EXPECT_TRUE(oDefault.IsEqualWithWildcards(EVENT_UPDATE_DEV_CAPS_VBDS_DATA));
    EXPECT_TRUE(EventId(EVENT_UPDATE_DEV_CAPS_VBDS_DATA).IsEqualWithWildcards(oDefault));
    // The one-sided test ignores a wildcard on the left: EVENT_ANY as the sent event does not
    // match a registration for one specific event, while the reverse does.
    EXPECT_FALSE(oDefault.IsEqualWithWildcardsOnlyOnRight(EVENT_UPDATE_DEV_CAPS_VBDS_DATA));
    EXPECT_TRUE(EventId(EVENT_UPDATE_DEV_CAPS_VBDS_DATA).IsEqualWithWildcardsOnlyOnRight(oDefault));
}

TEST(EventIdTest, DisplayNames)
{
    // Besides named events the rows probe numbers inside the range that have no name, such as
    // 21014 and 21034, and the neighbours of both ends, 21000 and 21194.
    static const struct
    {
        int iEvent;
        const char16_t* pszName;
    } s_aCases[] = {
        {21001, u"EVENT_ANY"},
        {21013, u"EVENT_DRIVER_UI_SAVE"},
        {21014, u"UNKNOWN!"},
        {21015, u"EVENT_DRIVER_UI_INITIALIZE"},
        {21034, u"UNKNOWN!"},
        {21056, u"UNKNOWN!"},
        {21065, u"EVENT_SETTINGS_UNDO_STATE_CHANGED"},
        {21193, u"EVENT_NO_MORE_EVENTS"},
        {21000, u"UNKNOWN!"},
        {21194, u"UNKNOWN!"},
    };
    for (const auto& o : s_aCases)
    {
        SCOPED_TRACE(o.iEvent);
        // The cast is needed because some rows hold numbers without a named event; these must
        // yield the fallback text.
        EXPECT_EQ(EventId::GetDebugDisplayString(static_cast<EventEnum>(o.iEvent)),
                  CVString(o.pszName));
    }
    EXPECT_EQ(EventId(EVENT_DRIVER_UI_SAVE).GetDumpDisplayString(),
              CVString(u"EventId: EVENT_DRIVER_UI_SAVE"));
}

TEST(FeatureChangeIdTest, WildcardMatchingTable)
{
    // eLeft is the object and eRight the argument. fEither is the answer when wildcards count on
    // both sides, fRightOnly when they count on the right alone, so the rows with a wildcard on
    // the left differ between the two columns. The narrower wildcard must refuse the
    // parent-specified kind, which FEAT_CHANGE_ANY accepts.
    static const struct
    {
        FeatureChangeEnum eLeft;
        FeatureChangeEnum eRight;
        bool fEither;
        bool fRightOnly;
    } s_aCases[] = {
        {FEAT_CHANGE_VALUE_CHANGED, FEAT_CHANGE_ANY_BUT_PARENT_SPECIFIED_OR_CREATED, true, true},
        {FEAT_CHANGE_PARENT_SPECIFIED_OR_CREATED, FEAT_CHANGE_ANY_BUT_PARENT_SPECIFIED_OR_CREATED,
         false, false},
        {FEAT_CHANGE_PARENT_SPECIFIED_OR_CREATED, FEAT_CHANGE_ANY, true, true},
        {FEAT_CHANGE_VALUE_CHANGED, FEAT_CHANGE_ANY, true, true},
        {FEAT_CHANGE_ANY, FEAT_CHANGE_VALUE_CHANGED, true, false},
        {FEAT_CHANGE_ANY_BUT_PARENT_SPECIFIED_OR_CREATED, FEAT_CHANGE_VALUE_CHANGED, true, false},
        {FEAT_CHANGE_VALUE_CHANGED, FEAT_CHANGE_STATE_CHANGED, false, false},
        {FEAT_CHANGE_VALUE_CHANGED, FEAT_CHANGE_VALUE_CHANGED, true, true},
    };
    for (const auto& o : s_aCases)
    {
        SCOPED_TRACE(testing::Message() << o.eLeft << " vs " << o.eRight);
        EXPECT_EQ(FeatureChangeId(o.eLeft).IsEqualWithWildcards(o.eRight), o.fEither);
        EXPECT_EQ(FeatureChangeId(o.eLeft).IsEqualWithWildcardsOnlyOnRight(o.eRight), o.fRightOnly);
    }
    // The dump shows the number of the kind, not its name.
    EXPECT_EQ(FeatureChangeId(FEAT_CHANGE_VALUE_CHANGED).GetDumpDisplayString(false),
              CVString(u"FeatureChangeId=22003"));
    EXPECT_EQ(FeatureChangeId::GetDebugDisplayString(static_cast<FeatureChangeEnum>(22016)),
              CVString(u"UNKNOWN!"));
}

TEST(ObserverPriorityTest, DisplayNames)
{
    // Priority 0 has a name although the other named ones checked here start at 26001; 1 and 26025
    // fall outside and give the fallback text.
    EXPECT_EQ(GetObserverPriorityDisplayString(0),
              CVString(u"OBSERVER_PRIORITY_IMMEDIATE_NOTIFICATION"));
    EXPECT_EQ(GetObserverPriorityDisplayString(26001),
              CVString(u"OBSERVER_PRIORITY_LISTOFVALUES_FILTERING"));
    EXPECT_EQ(GetObserverPriorityDisplayString(26020),
              CVString(u"OBSERVER_PRIORITY_SEND_DEFERRED_NOTIFICATIONS"));
    EXPECT_EQ(GetObserverPriorityDisplayString(26024),
              CVString(u"OBSERVER_PRIORITY_EVENT_DELAYED"));
    EXPECT_EQ(GetObserverPriorityDisplayString(1), CVString(u"UNKNOWN!"));
    EXPECT_EQ(GetObserverPriorityDisplayString(26025), CVString(u"UNKNOWN!"));
}

TEST(FeatureChangeObserverSubjectTest, HasWildcardsWhenAnyPartIsAWildcard)
{
    // The four middle rows each make a single part a wildcard: the instance, the kind in its two
    // wildcard forms, or the path. The first and last rows have none and must stay exact.
    static const struct
    {
        SettingsEnum eInstance;
        int iFeature;
        FeatureChangeEnum eChange;
        bool fWildcards;
    } s_aCases[] = {
        {SETTINGS_CURRENT, 175, FEAT_CHANGE_VALUE_CHANGED, false},
        {SETTINGS_ANY, 175, FEAT_CHANGE_VALUE_CHANGED, true},
        {SETTINGS_CURRENT, 175, FEAT_CHANGE_ANY, true},
        {SETTINGS_CURRENT, 175, FEAT_CHANGE_ANY_BUT_PARENT_SPECIFIED_OR_CREATED, true},
        {SETTINGS_CURRENT, FEAT_ANY, FEAT_CHANGE_VALUE_CHANGED, true},
        {SETTINGS_TEMP, 46, FEAT_CHANGE_PARENT_SPECIFIED_OR_CREATED, false},
    };
    for (const auto& o : s_aCases)
    {
        SCOPED_TRACE(testing::Message() << o.eInstance << " " << o.iFeature << " " << o.eChange);
        const FeatureChangeObserverSubject oSubject(o.eInstance, PathOf(o.iFeature), o.eChange);
        EXPECT_EQ(oSubject.HasWildcards(), o.fWildcards);
        EXPECT_EQ(oSubject.GetSubjectType(), IObserverSubject::IOSET_FEATURECHANGE);
        // The wildcard feature is reported like any other, as its own number.
        EXPECT_EQ(oSubject.GetEnumValue(), o.iFeature);
    }
}

TEST(FeatureChangeObserverSubjectTest, CapabilityPathsBecomeTheirFeatureAndListKinds)
{
    // The first three rows are the translated list capabilities. The last two show both ways out:
    // a capability that lists values, and a change that is not a value change, keep the kind that
    // was sent.
    static const struct
    {
        CapabilityTypeEnum eType;
        FeatureChangeEnum eSent;
        FeatureChangeEnum eExpected;
    } s_aCases[] = {
        {CAPTYPE_SUPPORTED_FEATURES, FEAT_CHANGE_VALUE_CHANGED,
         FEAT_CHANGE_SUPPORTED_FEATURES_CHANGED},
        {CAPTYPE_REQUIRED_FEATURES, FEAT_CHANGE_VALUE_CHANGED,
         FEAT_CHANGE_REQUIRED_FEATURES_CHANGED},
        {CAPTYPE_USER_DEFINABLE, FEAT_CHANGE_VALUE_CHANGED,
         FEAT_CHANGE_USER_DEFINABLE_FEATURES_CHANGED},
        {CAPTYPE_SUPPORTED_VALUES, FEAT_CHANGE_VALUE_CHANGED, FEAT_CHANGE_VALUE_CHANGED},
        {CAPTYPE_SUPPORTED_FEATURES, FEAT_CHANGE_STATE_CHANGED, FEAT_CHANGE_STATE_CHANGED},
    };
    for (const auto& o : s_aCases)
    {
        SCOPED_TRACE(o.eType);
        // The path expected after the reduction: the collection feature alone, without the
        // capability.
        const FeatureIdWithContext oCollection{FeatureId(FEAT_MEDIA_COL)};
        // The capability of the collection, in the collection's own context (the job).
        const SharedSettingIdWithContextPtr poCapability(new CapabilityIdWithContext(
            FeatureIdWithContext(), CapabilityId(FEAT_MEDIA_COL, o.eType)));
        const FeatureChangeObserverSubject oSubject(SETTINGS_CAPABILITIES, poCapability, o.eSent);
        EXPECT_EQ(oSubject.GetFeatureChangeId().GetFeatureChangeEnum(), o.eExpected);
        EXPECT_EQ(oSubject.GetSettingIdWithContext().GetSettingIdWithContextKind(),
                  AttributeId::ATTRIBUTE_ID_FEATURE);
        // Compared by content, because the subject holds a clone of the feature path.
        EXPECT_TRUE(oSubject.GetSettingIdWithContext().IsEqual(oCollection));
    }
}

TEST(FeatureChangeObserverSubjectTest, ChecksumIsOneMinimalStandardStep)
{
    // Computed by hand: x = 22003*13312 + 23002*7168 + c, then 16807*x mod (2^31-1).
    for (std::uint32_t uiPath : {0u, 1u, 123456789u, 0xFFFFFFFFu})
    {
        SCOPED_TRACE(uiPath);
        // The sum wraps as in the tested function: the fixed part is 457782272, so a path checksum
        // of 0xFFFFFFFF gives 457782271.
        const std::uint32_t uiX = 22003u * 13312u + 23002u * 7168u + uiPath;
        // With 64 bits the full product fits, so the remainder can be taken directly and checks
        // the split into quotient and remainder by a different route.
        std::int64_t iX = static_cast<std::int32_t>(uiX);
        std::int64_t iExpected = (16807 * iX) % 2147483647;
        if (iExpected < 0)
            iExpected += 2147483647;
        EXPECT_EQ(FeatureChangeObserverSubject::ComputeChecksum(FEAT_CHANGE_VALUE_CHANGED,
                                                                SETTINGS_CURRENT, uiPath),
                  static_cast<std::uint32_t>(iExpected));
    }
}

TEST(FeatureChangeObserverSubjectTest, EqualityOrderAndWildcardMatching)
{
    const FeatureChangeObserverSubject oSent(SETTINGS_CURRENT, PathOf(175),
                                             FEAT_CHANGE_VALUE_CHANGED);
    const FeatureChangeObserverSubject oSame(SETTINGS_CURRENT, PathOf(175),
                                             FEAT_CHANGE_VALUE_CHANGED);
    const FeatureChangeObserverSubject oOther(SETTINGS_CURRENT, PathOf(46),
                                              FEAT_CHANGE_VALUE_CHANGED);
    const FeatureChangeObserverSubject oAny(SETTINGS_ANY, PathOf(FEAT_ANY), FEAT_CHANGE_ANY);
    EXPECT_TRUE(oSent.IsEqual(oSame));
    // Neither being less than the other is what makes two subjects one registration key, so this
    // must agree with IsEqual.
    EXPECT_FALSE(oSent.LessThan(oSame));
    EXPECT_FALSE(oSame.LessThan(oSent));
    EXPECT_FALSE(oSent.IsEqual(oOther));
    // Exactly one direction must hold. Which one depends on the checksums, so the test does not
    // fix it.
    EXPECT_NE(oSent.LessThan(oOther), oOther.LessThan(oSent));
    // The sent subject is on the left and the all-wildcard registration on the right; the next
    // line swaps them and must fail.
    EXPECT_TRUE(oSent.IsEqualWithWildcardsOnlyOnRight(oAny));
    EXPECT_FALSE(oAny.IsEqualWithWildcardsOnlyOnRight(oSent));
    EXPECT_TRUE(oAny.IsEqualWithWildcards(oSent));
    // A subject of another kind must give false rather than be cast to the wrong class.
    EXPECT_FALSE(oSent.IsEqual(EventObserverSubject(EVENT_ANY)));

    std::unique_ptr<IObserverSubject> poClone = oSent.Clone();
    EXPECT_TRUE(poClone->IsEqual(oSent));
    // Exact subjects are filed by checksum, so a clone with a different one would not be found.
    EXPECT_EQ(poClone->GetChecksum(), oSent.GetChecksum());
}

TEST(EventObserverSubjectTest, MatchingAndChecksum)
{
    const EventObserverSubject oAny;
    const EventObserverSubject oLoad(EVENT_DRIVER_UI_LOAD);
    EXPECT_TRUE(oAny.HasWildcards());
    EXPECT_FALSE(oLoad.HasWildcards());
    // An event subject uses the event number itself as its checksum, without the mixing step of
    // feature changes.
    EXPECT_EQ(oLoad.GetChecksum(), static_cast<std::uint32_t>(EVENT_DRIVER_UI_LOAD));
    EXPECT_TRUE(oLoad.IsEqualWithWildcardsOnlyOnRight(oAny));
    EXPECT_FALSE(oAny.IsEqualWithWildcardsOnlyOnRight(oLoad));
    EXPECT_TRUE(oLoad.LessThan(EventObserverSubject(EVENT_DRIVER_UI_SAVE)));
    EXPECT_EQ(oLoad.GetDumpDisplayString(false), CVString(u"EventId: EVENT_DRIVER_UI_LOAD"));
    EXPECT_EQ(oLoad.GetTypeDebugDisplayString(), CVString(u"IOSET_EVENT"));
}

}  // namespace
