/*
 * Checks how the four default sets answer a look-up, which of them can be activated, and how
 * defaults are merged and copied. Each test fills the sets through the fixture, runs one operation
 * on the DefaultSettings object, then reads the sets back or compares the value, source set and
 * path that a look-up reports. The sets are stateful, so the table-driven tests that write to them
 * build a new fixture for every row. Steps inside a test depend on their order, above all around
 * activation and merging.
 */
#include "datamodel/settings/defaultsettings.h"

#include "datamodel/attributes/attribute.h"
#include "datamodel/attributes/integervalue.h"
#include "datamodel/attributes/listofattributes.h"
#include "datamodel/attributes/optionvalue.h"
#include "datamodel/settings/settings_testsupport.h"

#include <gtest/gtest.h>

#include <vector>

using namespace settingstest;

namespace
{

/// Four default sets with no data model behind them.
struct DefaultsFixture
{
    // The constructor allows all six pointers to be null, so the look-ups here rest on the four
    // stores alone.
    DefaultSettings oDefaults{nullptr, nullptr, nullptr, nullptr, nullptr, nullptr};

    // Goes through GetSettings, so DEFAULT_SETTINGS_ACTIVE gives whichever set is active at the
    // time of the call. The reference points into oDefaults and ends with the fixture.
    Settings& Set(DefaultSettingsEnum e) { return oDefaults.GetSettings(e); }

    /// The integer default of `oPath`, its source and whether it is specified;
    /// -1 when there is none.
    std::int32_t Default(const SettingIdWithContext& oPath, DefaultSettingsEnum& eSource,
                         bool& fSpecified)
    {
        // The path that answered is dropped here; tests that care about it call GetDefaultValue
        // themselves.
        std::unique_ptr<SettingIdWithContext> poFound;
        std::unique_ptr<AttributeValue> poValue =
            oDefaults.GetDefaultValue(oPath, eSource, poFound);
        // Leaves eSource and fSpecified as the caller set them, so a caller can tell from its own
        // start values that nothing was found.
        if (poValue == nullptr)
            return -1;
        fSpecified = poValue->IsSpecified();
        // The cast is unchecked: ask only for paths whose values were stored with SetIntegerValue.
        return static_cast<const IntegerValue&>(*poValue).GetValue();
    }
};

}  // namespace

// The rows fix the order of the look-up: the active set, then the standard, supplemental and
// printer sets. They also fix the specified flag: a value from the supplemental or printer set
// comes back unspecified although it was stored as specified. The same holds when an unspecified
// overridden value gives way to the standard one: with 2 unspecified and 1 specified the answer is
// 1, from the standard set, flagged unspecified.
TEST(DefaultSettingsTest, TheDefaultComesFromTheFirstSetThatAnswers)
{
    const FeatureIdWithContext oCopies = Path({Feat(FEAT_COPIES)});
    struct Case
    {
        const char* pszName;
        bool fOverriddenActive;
        // The copies value of each set, -1 for none, and whether it is unspecified.
        std::int32_t aiValues[4];
        // An empty brace list in a row sets all four to false, which means that every stored value
        // stays specified.
        bool afUnspecified[4];
        std::int32_t iExpected;
        // The row with no values expects DEFAULT_SETTINGS_ACTIVE, the start value given below,
        // because a failed look-up must not touch the source.
        DefaultSettingsEnum eSource;
        bool fSpecified;
    };
    const Case aoCases[] = {
        {"only the printer set", false, {-1, -1, -1, 7}, {}, 7, DEFAULT_SETTINGS_PRINTER, false},
        {"supplemental before printer",
         false,
         {-1, -1, 6, 7},
         {},
         6,
         DEFAULT_SETTINGS_SUPPLEMENTAL,
         false},
        {"standard", false, {1, 2, 6, 7}, {}, 1, DEFAULT_SETTINGS_STANDARD, true},
        {"overridden active and specified",
         true,
         {1, 2, 6, 7},
         {},
         2,
         DEFAULT_SETTINGS_OVERRIDDEN,
         true},
        {"overridden unspecified, standard specified",
         true,
         {1, 2, 6, 7},
         {false, true, false, false},
         1,
         DEFAULT_SETTINGS_STANDARD,
         false},
        {"overridden active, only standard",
         true,
         {1, -1, 6, 7},
         {},
         1,
         DEFAULT_SETTINGS_STANDARD,
         true},
        {"overridden active, only printer",
         true,
         {-1, -1, -1, 7},
         {},
         7,
         DEFAULT_SETTINGS_PRINTER,
         false},
        {"nothing anywhere", false, {-1, -1, -1, -1}, {}, -1, DEFAULT_SETTINGS_ACTIVE, false},
    };
    for (const Case& oCase : aoCases)
    {
        SCOPED_TRACE(oCase.pszName);
        DefaultsFixture oFixture;
        if (oCase.fOverriddenActive)
            oFixture.oDefaults.SetActiveDefaultSettings(DEFAULT_SETTINGS_OVERRIDDEN);
        for (int i = 0; i < 4; ++i)
        {
            if (oCase.aiValues[i] < 0)
                continue;
            // Index 0 is set 1, the standard set, and index 3 is set 4, the printer set. Number 0
            // can't be used for a store, as it means the active set.
            Settings& oSet = oFixture.Set(static_cast<DefaultSettingsEnum>(i + 1));
            oSet.SetIntegerValue(oCopies, static_cast<std::uint32_t>(oCase.aiValues[i]));
            // The flag is cleared after the value is stored, because storing an integer makes the
            // setting specified.
            if (oCase.afUnspecified[i])
                oSet.SetIsSpecified(oCopies, false);
        }
        DefaultSettingsEnum eSource = DEFAULT_SETTINGS_ACTIVE;
        bool fSpecified = false;
        EXPECT_EQ(oFixture.Default(oCopies, eSource, fSpecified), oCase.iExpected);
        EXPECT_EQ(eSource, oCase.eSource);
        EXPECT_EQ(fSpecified, oCase.fSpecified);
    }
}

// The asked path is tried in more general contexts too. Here cover-front/media-col/copies holds an
// unspecified 9 and media-col/copies a specified 5; the answer is 5, and the found path is the
// shorter one, not the one asked for.
TEST(DefaultSettingsTest, AMoreGeneralContextAnswersWhenThePathHasNoDefault)
{
    DefaultsFixture oFixture;
    const FeatureIdWithContext oAsked =
        Path({Feat(FEAT_COVER_FRONT), Feat(DataModelIds::FEAT_MEDIA_COL), Feat(FEAT_COPIES)});
    const FeatureIdWithContext oGeneral =
        Path({Feat(DataModelIds::FEAT_MEDIA_COL), Feat(FEAT_COPIES)});
    oFixture.Set(DEFAULT_SETTINGS_STANDARD).SetIntegerValue(oGeneral, 5);
    // An unspecified default at the asked path loses to a specified one.
    oFixture.Set(DEFAULT_SETTINGS_STANDARD).SetIntegerValue(oAsked, 9);
    oFixture.Set(DEFAULT_SETTINGS_STANDARD).SetIsSpecified(oAsked, false);

    DefaultSettingsEnum eSource = DEFAULT_SETTINGS_ACTIVE;
    std::unique_ptr<SettingIdWithContext> poFound;
    std::unique_ptr<AttributeValue> poValue =
        oFixture.oDefaults.GetDefaultValue(oAsked, eSource, poFound);
    ASSERT_NE(poValue, nullptr);
    EXPECT_EQ(static_cast<const IntegerValue&>(*poValue).GetValue(), 5);
    EXPECT_TRUE(poValue->IsSpecified());
    ASSERT_NE(poFound, nullptr);
    EXPECT_TRUE(poFound->IsEqual(oGeneral));
}

// A collection's default is put together from its stored members, so the rows store only copies
// values and ask for the collection above them. Context may be dropped from the front of the path,
// but the last feature must stay: media-col/media-size may take the members of media-size (7), yet
// not those of media-col (5), which is another collection.
TEST(DefaultSettingsTest, ACollectionNeverTakesTheDefaultOfTheCollectionAroundIt)
{
    // media-col holds media-size; both are collections that carry context.
    using DataModelIds::FEAT_MEDIA_COL;
    using DataModelIds::FEAT_MEDIA_SIZE;
    const FeatureIdWithContext oJobSize = Path({Feat(FEAT_MEDIA_COL), Feat(FEAT_MEDIA_SIZE)});
    const FeatureIdWithContext oCoverCol = Path({Feat(FEAT_COVER_FRONT), Feat(FEAT_MEDIA_COL)});
    struct Member
    {
        FeatureIdWithContext oPath;
        std::int32_t iValue;
    };
    struct Case
    {
        const char* pszName;
        std::vector<Member> voDefaults;
        FeatureIdWithContext oAsked;
        bool fFound;
        // Left empty in the rows that find nothing, where it is not compared.
        FeatureIdWithContext oFoundAt;  // where the default comes from
        std::int32_t iCopies;           // its copies member
    };
    const Case aoCases[] = {
        {"only the enclosing collection has members",
         {{Path({Feat(FEAT_MEDIA_COL), Feat(FEAT_COPIES)}), 5}},
         oJobSize,
         false,
         {},
         0},
        {"only the job has members", {{Path({Feat(FEAT_COPIES)}), 5}}, oJobSize, false, {}, 0},
        {"the collection's own default",
         {{Path({Feat(FEAT_MEDIA_COL), Feat(FEAT_COPIES)}), 5},
          {Path({Feat(FEAT_MEDIA_COL), Feat(FEAT_MEDIA_SIZE), Feat(FEAT_COPIES)}), 7}},
         oJobSize,
         true,
         oJobSize,
         7},
        {"the same collection in a more general context",
         {{Path({Feat(FEAT_MEDIA_COL), Feat(FEAT_COPIES)}), 5},
          {Path({Feat(FEAT_MEDIA_SIZE), Feat(FEAT_COPIES)}), 7}},
         oJobSize,
         true,
         Path({Feat(FEAT_MEDIA_SIZE)}),
         7},
        {"a cover's collection with only the cover's members",
         {{Path({Feat(FEAT_COVER_FRONT), Feat(FEAT_COPIES)}), 5}},
         oCoverCol,
         false,
         {},
         0},
        {"a cover's collection takes the job's",
         {{Path({Feat(FEAT_COVER_FRONT), Feat(FEAT_COPIES)}), 5},
          {Path({Feat(FEAT_MEDIA_COL), Feat(FEAT_COPIES)}), 7}},
         oCoverCol,
         true,
         Path({Feat(FEAT_MEDIA_COL)}),
         7},
    };
    for (const Case& oCase : aoCases)
    {
        SCOPED_TRACE(oCase.pszName);
        DefaultsFixture oFixture;
        for (const Member& oMember : oCase.voDefaults)
            oFixture.Set(DEFAULT_SETTINGS_STANDARD).SetIntegerValue(oMember.oPath, oMember.iValue);
        DefaultSettingsEnum eSource = DEFAULT_SETTINGS_ACTIVE;
        std::unique_ptr<SettingIdWithContext> poFound;
        std::unique_ptr<AttributeValue> poValue =
            oFixture.oDefaults.GetDefaultValue(oCase.oAsked, eSource, poFound);
        // A failed look-up must leave the found path null as well. The rest of the loop body
        // dereferences both pointers, so these rows stop here.
        if (!oCase.fFound)
        {
            EXPECT_EQ(poValue, nullptr);
            EXPECT_EQ(poFound, nullptr);
            continue;
        }
        ASSERT_NE(poValue, nullptr);
        ASSERT_NE(poFound, nullptr);
        EXPECT_TRUE(poFound->IsEqual(oCase.oFoundAt));
        // The dynamic cast proves that the answer is a collection and not a bare integer taken
        // from a member.
        const auto* poCollection = dynamic_cast<const ListOfAttributes*>(poValue.get());
        ASSERT_NE(poCollection, nullptr);
        const Attribute* poCopies = poCollection->GetAttribute(FeatureId(FEAT_COPIES));
        ASSERT_NE(poCopies, nullptr);
        EXPECT_EQ(static_cast<const IntegerValue&>(*poCopies->GetAttributeValuePtr()).GetValue(),
                  oCase.iCopies);
    }
}

TEST(DefaultSettingsTest, OnlyTheStandardAndOverriddenSetsCanBeActivated)
{
    DefaultsFixture oFixture;
    // With post-processing on, an activation that was wrongly accepted would leave its mark on the
    // contexts of the sets, which the loop checks.
    oFixture.oDefaults.SetPostProcessingEnabled(true);
    // The supplemental and printer sets are refused outright. The other two name the set that is
    // active already, so nothing changes for them either.
    for (DefaultSettingsEnum e : {DEFAULT_SETTINGS_SUPPLEMENTAL, DEFAULT_SETTINGS_PRINTER,
                                  DEFAULT_SETTINGS_STANDARD, DEFAULT_SETTINGS_ACTIVE})
    {
        SCOPED_TRACE(e);
        oFixture.oDefaults.SetActiveDefaultSettings(e);
        EXPECT_EQ(oFixture.oDefaults.GetActiveDefaultSettings(), DEFAULT_SETTINGS_STANDARD);
        // Addresses are compared, not contents: the active set must be the very same store, so
        // that a write through one name is seen through the other.
        EXPECT_EQ(&oFixture.oDefaults.GetSettings(DEFAULT_SETTINGS_ACTIVE),
                  &oFixture.Set(DEFAULT_SETTINGS_STANDARD));
        // Nothing was post-processed: the overridden set was never made inactive.
        EXPECT_FALSE(oFixture.Set(DEFAULT_SETTINGS_OVERRIDDEN).GetSettingsContext().IsInactive());
        EXPECT_TRUE(
            oFixture.Set(DEFAULT_SETTINGS_OVERRIDDEN).GetSettingsContext().IsNeverActivated());
    }
    // This is the first real switch in the test: it ends the never-activated state of the
    // overridden set and makes the standard set inactive.
    oFixture.oDefaults.SetActiveDefaultSettings(DEFAULT_SETTINGS_OVERRIDDEN);
    EXPECT_EQ(&oFixture.oDefaults.GetSettings(DEFAULT_SETTINGS_ACTIVE),
              &oFixture.Set(DEFAULT_SETTINGS_OVERRIDDEN));
    EXPECT_FALSE(oFixture.Set(DEFAULT_SETTINGS_OVERRIDDEN).GetSettingsContext().IsNeverActivated());
    EXPECT_TRUE(oFixture.Set(DEFAULT_SETTINGS_STANDARD).GetSettingsContext().IsInactive());
    // Tested while the overridden set is active, so that the fallback for an unknown number can be
    // told from the active set.
    EXPECT_EQ(&oFixture.oDefaults.GetSettings(static_cast<DefaultSettingsEnum>(9)),
              &oFixture.Set(DEFAULT_SETTINGS_STANDARD));
}

// In the saved-settings row the first activation takes the standard 3 into the overridden set. The
// standard value then becomes 4, and after leaving and re-entering the overridden set it must
// still hold 3. In the all-features row nothing is merged at any point, so the setting stays
// absent.
TEST(DefaultSettingsTest, StandardDefaultsMergeIntoTheOverriddenSetOnceAndNotForAllFeatures)
{
    const FeatureIdWithContext oCopies = Path({Feat(FEAT_COPIES)});
    struct Case
    {
        const char* pszName;
        FeaturesParticipatingInFormatEnum eChannel;
        bool fMerged;
    };
    const Case aoCases[] = {
        {"all features", FPE_ALL_FEATURES, false},
        {"saved settings", FPE_SAVED_SETTINGS_FEATURES, true},
    };
    for (const Case& oCase : aoCases)
    {
        SCOPED_TRACE(oCase.pszName);
        DefaultsFixture oFixture;
        oFixture.oDefaults.SetPostProcessingEnabled(true);
        oFixture.Set(DEFAULT_SETTINGS_STANDARD).SetIntegerValue(oCopies, 3);
        oFixture.oDefaults.MakeCurrentSettingsTheActiveDefaults(oCase.eChannel);
        EXPECT_EQ(oFixture.oDefaults.GetActiveDefaultSettings(), DEFAULT_SETTINGS_OVERRIDDEN);
        EXPECT_EQ(oFixture.oDefaults.AreStandardDefaultsMerged(), oCase.fMerged);
        std::uint32_t u = 0;
        EXPECT_EQ(oFixture.Set(DEFAULT_SETTINGS_OVERRIDDEN).GetIntegerValue(oCopies, u),
                  oCase.fMerged ? SETTING_SPECIFIED : SETTING_ABSENT);

        // A second activation of the overridden set merges nothing again.
        oFixture.Set(DEFAULT_SETTINGS_STANDARD).SetIntegerValue(oCopies, 4);
        // The overridden set is active already, so this call must leave the channel of the first
        // call in place.
        oFixture.oDefaults.MakeCurrentSettingsTheActiveDefaults(FPE_DEVMODE_FEATURES);
        EXPECT_EQ(oFixture.oDefaults.GetParticipatingFeatures(), oCase.eChannel);
        oFixture.oDefaults.SetActiveDefaultSettings(DEFAULT_SETTINGS_STANDARD);
        oFixture.oDefaults.SetActiveDefaultSettings(DEFAULT_SETTINGS_OVERRIDDEN);
        // Reset so that an absent setting reads as 0 below, whatever the earlier read left behind.
        u = 0;
        oFixture.Set(DEFAULT_SETTINGS_OVERRIDDEN).GetIntegerValue(oCopies, u);
        EXPECT_EQ(u, oCase.fMerged ? 3u : 0u);
    }
}

// The sets are judged one by one: the specified 2 reaches the target path in the standard set,
// while the unspecified 5 of the supplemental set does not. The printer set's 8 is specified and
// still not copied, so that set is no target of a copy.
TEST(DefaultSettingsTest, CopyingADefaultCopiesSpecifiedValuesOnly)
{
    DefaultsFixture oFixture;
    const FeatureIdWithContext oFrom = Path({Feat(FEAT_COVER_FRONT), Feat(FEAT_COPIES)});
    const FeatureIdWithContext oTo = Path({Feat(FEAT_INSERT_SHEET), Item(0), Feat(FEAT_COPIES)});
    oFixture.Set(DEFAULT_SETTINGS_STANDARD).SetIntegerValue(oFrom, 2);
    oFixture.Set(DEFAULT_SETTINGS_SUPPLEMENTAL).SetIntegerValue(oFrom, 5);
    oFixture.Set(DEFAULT_SETTINGS_SUPPLEMENTAL).SetIsSpecified(oFrom, false);
    oFixture.Set(DEFAULT_SETTINGS_PRINTER).SetIntegerValue(oFrom, 8);
    oFixture.oDefaults.CopyDefaultValue(oFrom, oTo);
    std::uint32_t u = 0;
    EXPECT_EQ(oFixture.Set(DEFAULT_SETTINGS_STANDARD).GetIntegerValue(oTo, u), SETTING_SPECIFIED);
    EXPECT_EQ(u, 2u);
    EXPECT_EQ(oFixture.Set(DEFAULT_SETTINGS_SUPPLEMENTAL).GetIntegerValue(oTo, u), SETTING_ABSENT);
    EXPECT_EQ(oFixture.Set(DEFAULT_SETTINGS_PRINTER).GetIntegerValue(oTo, u), SETTING_ABSENT);
}

TEST(DefaultSettingsTest, SetNamesAreTheirEnumerators)
{
    EXPECT_EQ(IDefaultSettings::GetDebugDisplayString(DEFAULT_SETTINGS_OVERRIDDEN),
              CVString(u"DEFAULT_SETTINGS_OVERRIDDEN"));
    // Number 5 is one past the printer set, the last set with a name of its own.
    EXPECT_EQ(IDefaultSettings::GetDebugDisplayString(static_cast<DefaultSettingsEnum>(5)),
              CVString(u"UNKNOWN!"));
}
