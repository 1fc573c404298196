/*
 * Checks how settings instance ids compare, name themselves and find their parent, and how a
 * parent list hands out its records by index. The id tests put plain enum values through the two
 * wildcard comparisons and the display strings. The parent list test reads from a copy, then
 * empties the source list and expects the index check to throw.
 */
#include "datamodel/attributes/settingsinstanceid.h"

#include "datamodel/attributes/featureid.h"
#include "datamodel/attributes/parentlists.h"
#include "utilities/debuggingandexceptions/velkorexception.h"

#include <gtest/gtest.h>

namespace
{

using namespace DataModelIds;

TEST(SettingsInstanceIdTest, WildcardMatching)
{
    // The second row tells the two comparisons apart: a wildcard on the left matches when both
    // sides may be wildcards, but not when just the right side may.
    const struct
    {
        SettingsEnum eThis;
        SettingsEnum eOther;
        bool fWithWildcards;
        bool fOnlyOnRight;
    } s_aCases[] = {
        {SETTINGS_CURRENT, SETTINGS_ANY, true, true},
        {SETTINGS_ANY, SETTINGS_CURRENT, true, false},
        {SETTINGS_CURRENT, SETTINGS_CURRENT, true, true},
        {SETTINGS_CURRENT, SETTINGS_DEFAULT, false, false},
        {SETTINGS_ANY, SETTINGS_ANY, true, true},
    };
    for (const auto& oCase : s_aCases)
    {
        SCOPED_TRACE(SettingsInstanceId::GetDebugDisplayString(oCase.eThis).ToUtf8() + " / " +
                     SettingsInstanceId::GetDebugDisplayString(oCase.eOther).ToUtf8());
        const SettingsInstanceId oThis(oCase.eThis);
        EXPECT_EQ(oThis.IsEqualWithWildcards(oCase.eOther), oCase.fWithWildcards);
        EXPECT_EQ(oThis.IsEqualWithWildcardsOnlyOnRight(oCase.eOther), oCase.fOnlyOnRight);
    }
    const SettingsInstanceId oDefault;
    EXPECT_TRUE(oDefault.IsWildcard());
    EXPECT_FALSE(oDefault.HasParent());
    EXPECT_TRUE(SettingsInstanceId(SETTINGS_TEMP).HasParent());
    EXPECT_TRUE(SettingsInstanceId(SETTINGS_TEMP).GetParent().IsWildcard());
}

TEST(SettingsInstanceIdTest, Names)
{
    EXPECT_EQ(SettingsInstanceId::GetDebugDisplayString(SETTINGS_ANY).ToUtf8(), "SETTINGS_ANY");
    EXPECT_EQ(SettingsInstanceId::GetDebugDisplayString(SETTINGS_SUPPLEMENTAL_DEFAULT).ToUtf8(),
              "SETTINGS_SUPPLEMENTAL_DEFAULT");
    EXPECT_EQ(SettingsInstanceId(SETTINGS_TEMP).GetEnumDebugDisplayString().ToUtf8(),
              "SETTINGS_TEMP");
    // Casting lets the test pass numbers that have no display name, and the lookup must answer
    // with its fallback text.
    for (const int i : {23000, 23009, 0})
    {
        SCOPED_TRACE(i);
        EXPECT_EQ(SettingsInstanceId::GetDebugDisplayString(static_cast<SettingsEnum>(i)).ToUtf8(),
                  "UNKNOWN!");
    }
}

TEST(ParentListsTest, ReadsTheRecordsAndRefusesAnIndexPastThem)
{
    ParentLists oLists;
    oLists.AddParentInformation(7, SharedAttributeIdPtr(new FeatureId(FEAT_MEDIA_COL)));
    const ParentLists oCopy(oLists);
    SharedAttributeIdPtr poElement;
    // One record was added, so index 0 is the last valid index and index 1 is already one past the
    // end.
    EXPECT_EQ(oCopy.GetParentInformationByIndex(0, poElement), 7);
    EXPECT_TRUE(poElement->IsEqual(FeatureId(FEAT_MEDIA_COL)));
    EXPECT_THROW(oCopy.GetParentInformationByIndex(1, poElement), ExceptionIndexOutOfBounds);
    oLists.Clear();
    EXPECT_THROW(oLists.GetParentInformationByIndex(0, poElement), ExceptionIndexOutOfBounds);
}

}  // namespace
