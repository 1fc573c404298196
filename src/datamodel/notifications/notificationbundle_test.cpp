/*
 * Checks how notification bundles merge, order and drop their elements, and how feature and event
 * notifications compare with each other. The helpers build value-change notifications from feature
 * numbers and read a bundle back as numbers in its own order. Expected sequences are taken from
 * the bundle itself, so the tests do not depend on how `LessThan` ranks particular features. The
 * later tests compare notifications directly, because their `IsEqual` and `LessThan` decide what a
 * bundle treats as one element.
 */
#include "datamodel/notifications/notificationbundle.h"

#include "datamodel/attributes/featureid.h"
#include "datamodel/attributes/featureidwithcontext.h"
#include "datamodel/notifications/eventnotification.h"
#include "datamodel/notifications/eventwithfeaturenotification.h"
#include "datamodel/notifications/featurechangenotification.h"
#include "utilities/debuggingandexceptions/velkorexception.h"

#include <gtest/gtest.h>

#include <vector>

using namespace DataModelIds;

namespace
{

constexpr auto F(int i)
{
    return static_cast<tagFeatureEnum>(i);
}

// Each call allocates its own path object, so two results for one feature can be equal only by
// value, not by sharing a pointer.
FeatureChangeNotification Change(int iFeature)
{
    return FeatureChangeNotification(
        SETTINGS_CURRENT,
        SharedSettingIdWithContextPtr(new FeatureIdWithContext(FeatureId(F(iFeature)))),
        FEAT_CHANGE_VALUE_CHANGED);
}

// Works only for bundles whose notifications all have an observer subject with an enum value to
// report; the numbers come out in set order, not in the order of insertion.
std::vector<int> FeaturesOf(const NotificationBundle& oBundle)
{
    std::vector<int> vi;
    NotificationBundleIterator it = oBundle.GetIterator();
    while (it.MoreNotifications())
        vi.push_back(it.GetNext().GetObserverSubject().GetEnumValue());
    return vi;
}

TEST(NotificationBundleTest, EqualNotificationsAreOneElement)
{
    NotificationBundle oBundle;
    oBundle.AddNotification(Change(175));
    oBundle.AddNotification(Change(175));
    EXPECT_EQ(oBundle.GetNumberOfNotifications(), 1u);

    // The two events differ only in their parameter pointer, which takes no part in the ordering.
    // The second is therefore dropped, and the stored clone still carries `&iFirst`.
    int iFirst = 1;
    int iSecond = 2;
    NotificationBundle oEvents;
    oEvents.AddNotification(EventNotification(EVENT_DRIVER_UI_LOAD, &iFirst));
    oEvents.AddNotification(EventNotification(EVENT_DRIVER_UI_LOAD, &iSecond));
    ASSERT_EQ(oEvents.GetNumberOfNotifications(), 1u);
    NotificationBundleIterator it = oEvents.GetIterator();
    EXPECT_EQ(static_cast<const EventNotification&>(it.GetNext()).GetParam(), &iFirst);
}

TEST(NotificationBundleTest, BundleOrderIsPairwiseThenShorterFirst)
{
    NotificationBundle oA;
    oA.AddNotification(Change(46));
    // The copy shares the element but has a set of its own, so the next insertion leaves `oA` with
    // one element.
    NotificationBundle oAB = oA;
    oAB.AddNotification(Change(175));
    ASSERT_EQ(oAB.GetNumberOfNotifications(), 2u);
    // Whichever of the two changes orders first, {first} is a prefix of {first, second}.
    NotificationBundle oFirst;
    oFirst.AddNotification(**oAB.GetNotifications().begin());
    EXPECT_TRUE(oFirst.LessThan(oAB));
    EXPECT_FALSE(oAB.LessThan(oFirst));
    const NotificationBundle oCopy = oAB;
    EXPECT_TRUE(oCopy.IsEqual(oAB));
    EXPECT_FALSE(oCopy.LessThan(oAB));
    EXPECT_FALSE(oAB.LessThan(oCopy));
    // A bundle never equals a single notification, even when its only element does.
    EXPECT_FALSE(oA.IsEqual(Change(46)));
    EXPECT_TRUE(NotificationBundle().LessThan(Change(46)));
}

TEST(NotificationBundleIteratorTest, DiscardThroughACopyRemovesWhatGetNextReturned)
{
    NotificationBundle oBundle;
    for (int i : {46, 175, 199})
        oBundle.AddNotification(Change(i));
    // The order is recorded first, so that the checks below can name the middle and last elements
    // without assuming a ranking.
    const std::vector<int> viBefore = FeaturesOf(oBundle);
    ASSERT_EQ(viBefore.size(), 3u);

    NotificationBundleIterator it = oBundle.GetIterator();
    it.GetNext();
    // The copy is made before the second `GetNext`, so it stays on the middle element while `it`
    // moves to the last one.
    NotificationBundleIterator itCopy = it;
    it.GetNext();  // the middle element
    itCopy.Discard();
    EXPECT_FALSE(itCopy.MoreNotifications());
    ASSERT_TRUE(it.MoreNotifications());
    // The discard removed a different element from the one `it` stands on, so `it` still reads the
    // last element.
    EXPECT_EQ(it.GetNext().GetObserverSubject().GetEnumValue(), viBefore[2]);
    EXPECT_FALSE(it.MoreNotifications());
    EXPECT_EQ(FeaturesOf(oBundle), (std::vector<int>{viBefore[0], viBefore[2]}));

    // At the end both calls throw before they touch the set.
    EXPECT_THROW(it.GetNext(), ExceptionIteratorOutOfBounds);
    EXPECT_THROW(it.Discard(), ExceptionIteratorOutOfBounds);
}

TEST(FeatureChangeNotificationTest, RegisteredPathTakesPartInEqualityAndCopies)
{
    FeatureChangeNotification oPlain = Change(175);
    FeatureChangeNotification oMatched = Change(175);
    // The subject uses wildcards for instance, feature and change, so it matches the notification,
    // which then keeps the path it was registered under.
    oMatched.ProcessMatchingRegisteredObserverSubject(FeatureChangeObserverSubject(
        SETTINGS_ANY, SharedSettingIdWithContextPtr(new FeatureIdWithContext(FeatureId(FEAT_ANY))),
        FEAT_CHANGE_ANY));
    ASSERT_NE(oMatched.GetOriginallyRegisteredSetting(), nullptr);
    EXPECT_EQ(oPlain.GetOriginallyRegisteredSetting(), nullptr);
    EXPECT_FALSE(oPlain.IsEqual(oMatched));
    // With everything else equal, a notification without a registered path orders before one that
    // has it; the wildcard comparison below ignores the difference.
    EXPECT_TRUE(oPlain.LessThan(oMatched));
    EXPECT_TRUE(oPlain.IsEqualWithWildcards(oMatched));
    const FeatureChangeNotification oCopy(oMatched);
    EXPECT_TRUE(oCopy.IsEqual(oMatched));
    EXPECT_TRUE(oCopy.GetOriginallyRegisteredSetting()->IsEqual(
        *oMatched.GetOriginallyRegisteredSetting()));
    // An event subject leaves the registered path as it was.
    oMatched.ProcessMatchingRegisteredObserverSubject(EventObserverSubject(EVENT_ANY));
    EXPECT_NE(oMatched.GetOriginallyRegisteredSetting(), nullptr);
    EXPECT_FALSE(oPlain.IsEqual(EventNotification(EVENT_ANY)));
}

TEST(EventWithFeatureNotificationTest, FeaturePathDecidesAmongEqualEvents)
{
    const EventWithFeatureNotification o175(EVENT_SETTINGS_LIST_ITEMS_DELETED,
                                            FeatureIdWithContext(FeatureId(F(FEAT_MEDIA_TYPE))));
    const EventWithFeatureNotification o46(EVENT_SETTINGS_LIST_ITEMS_DELETED,
                                           FeatureIdWithContext(FeatureId(F(FEAT_SIDES))));
    const EventNotification oPlain(EVENT_SETTINGS_LIST_ITEMS_DELETED);
    EXPECT_EQ(o175.GetFeatureEnum(), F(FEAT_MEDIA_TYPE));
    EXPECT_FALSE(o175.IsEqual(o46));
    // Exactly one of the two must be less. If neither were, a bundle would merge them and lose one
    // feature's event.
    EXPECT_NE(o175.LessThan(o46), o46.LessThan(o175));
    EXPECT_FALSE(o175.IsEqual(oPlain));
    // The plain event names no feature, yet the wildcard comparison accepts the one that does,
    // while `IsEqual` above keeps them apart.
    EXPECT_TRUE(oPlain.IsEqualWithWildcards(o175));
    // Here the events differ too, and the deletion event orders before the reordering one.
    EXPECT_TRUE(o175.LessThan(EventWithFeatureNotification(
        EVENT_SETTINGS_LIST_ITEMS_REORDERED, FeatureIdWithContext(FeatureId(F(FEAT_SIDES))))));
}

}  // namespace
