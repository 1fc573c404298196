/*
 * Checks the context's initial values, its behaviour under deferral and disabling scopes, and what
 * a copy takes over. Most cases run on a context without collaborators, which shows the fallback
 * paths; the empty-deferral case uses the fixture, since it has to count deliveries.
 */
#include "datamodel/settings/settingscontext.h"

#include "datamodel/attributes/integervalue.h"
#include "datamodel/attributes/listofvalues.h"
#include "datamodel/settings/settings_testsupport.h"

#include <gtest/gtest.h>

using namespace settingstest;

namespace
{

// Leaves every collaborator null except, on request, the feature-change manager. Without a
// defaults provider, CreateInitialAttributeValue has to take its factory path.
SettingsContext BareContext(FeatureChangeObserverManager* poManager = nullptr)
{
    return SettingsContext(DataModelIds::SETTINGS_CURRENT, poManager, nullptr, nullptr, nullptr,
                           nullptr, nullptr, nullptr, true, IOECONTEXT_EXCLUSIVE,
                           DEFAULT_SETTINGS_ACTIVE);
}

}  // namespace

TEST(SettingsContextTest, InitialValuesWithoutAProviderAreEmptyOfTheSettingsKind)
{
    const SettingsContext oContext = BareContext();
    const FeatureIdWithContext oCopies = Path({Feat(FEAT_COPIES)});
    std::unique_ptr<AttributeValue> poValue =
        oContext.CreateInitialAttributeValue(oCopies, oCopies.GetSetting(), nullptr, false);
    ASSERT_NE(poValue, nullptr);
    EXPECT_EQ(poValue->GetAttributeValueType(), AVTE_INTEGER);
    EXPECT_FALSE(poValue->IsSpecified());

    // A list-valued setting named without an item: an empty list; with one: an element.
    const FeatureIdWithContext oList = Path({Feat(FEAT_FINISHINGS)});
    poValue = oContext.CreateInitialAttributeValue(oList, oList.GetSetting(), nullptr, false);
    ASSERT_NE(poValue, nullptr);
    EXPECT_EQ(poValue->GetAttributeValueType(), AVTE_LISTOFVALUES);
    EXPECT_TRUE(static_cast<const ListOfValues&>(*poValue).IsEmpty());
    const ListOfValuesItemId oItem(0);
    // The item's presence alone switches from the list's syntax to the element's.
    poValue = oContext.CreateInitialAttributeValue(oList, oList.GetSetting(), &oItem, false);
    EXPECT_EQ(poValue->GetAttributeValueType(), AVTE_OPTION);
}

// The scope still raises the deferral depth, but with no feature-change manager the write
// registers nothing to deliver later.
TEST(SettingsContextTest, ADeferralWithoutAManagerHoldsNothingBack)
{
    Settings oSettings(BareContext());
    const FeatureIdWithContext oCopies = Path({Feat(FEAT_COPIES)});
    {
        const DeferSettingsNotifications oDefer(oSettings.GetSettingsContext());
        EXPECT_TRUE(oSettings.GetSettingsContext().IsDeferring());
        oSettings.SetIntegerValue(oCopies, 2);
        EXPECT_FALSE(oSettings.GetSettingsContext().HasDeferredChanges());
    }
    EXPECT_FALSE(oSettings.GetSettingsContext().IsDeferring());
    std::uint32_t u = 0;
    // The status shows that the write made inside the scope reached the store: deferral holds back
    // reports, not values.
    EXPECT_EQ(oSettings.GetIntegerValue(oCopies, u), SETTING_SPECIFIED);
}

TEST(SettingsContextTest, AnEmptyDeferralSendsNoTrigger)
{
    SettingsFixture oFixture;
    {
        const DeferSettingsNotifications oDefer(oFixture.m_oSettings.GetSettingsContext());
    }
    // The scope opened and closed without a write, so ending the outermost deferral must not
    // produce the trigger notification.
    EXPECT_EQ(oFixture.Delivered().Size(), 0u);
}

TEST(SettingsContextTest, DisablingNestsAndRestoresTheCollectionFlag)
{
    SettingsContext oContext = BareContext();
    {
        const DisableSettingsNotifications oOuter(oContext);
        {
            const DisableSettingsNotifications oInner(oContext);
            // Both scopes are open here, and the flag, which is true for a context with no scope,
            // reads false.
            EXPECT_FALSE(oContext.ReportsCollectionItemsWhileDisabled());
        }
        // The inner scope has ended but the outer one still holds a level, so the depth has gone
        // from 2 to 1.
        EXPECT_TRUE(oContext.IsNotificationDisabled());
    }
    EXPECT_FALSE(oContext.IsNotificationDisabled());
    // Only after the outermost scope has ended is the flag back at its value from before.
    EXPECT_TRUE(oContext.ReportsCollectionItemsWhileDisabled());
}

TEST(SettingsContextTest, ACopyStartsWithoutOpenScopes)
{
    SettingsContext oContext = BareContext();
    oContext.SetInactive(true);
    const DisableSettingsNotifications oDisable(oContext);
    // Copied while the source is disabled, to separate what travels (the inactive flag, the
    // context filter) from what does not (the open scope).
    const SettingsContext oCopy(oContext);
    EXPECT_FALSE(oCopy.IsNotificationDisabled());
    EXPECT_TRUE(oCopy.IsInactive());
    EXPECT_EQ(oCopy.GetContextFilter(), IOECONTEXT_EXCLUSIVE);
}
