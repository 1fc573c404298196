/*
 * Fills small source and target stores, copies one into the other through an importer with a
 * filter or by plain store assignment, and checks both what the target holds afterwards and which
 * changes it delivered. The usual path is to write the target's earlier state, clear its record of
 * changes, import, then read values and record; the clear belongs between the writes and the
 * import, so that the record holds the import's reports alone. An importer takes its filter for
 * good, so a new filter is built for each import. The later tests make fresh stores for each case
 * and compare whole stores, change lists and iteration orders.
 */
#include "datamodel/translators/settingsimporter.h"

#include "datamodel/attributes/featureid.h"
#include "datamodel/attributes/listofattributes.h"
#include "datamodel/attributes/valueid.h"
#include "datamodel/notifications/supportedfeaturenotificationmanager.h"
#include "datamodel/settings/settings.h"
#include "datamodel/translators/attributefilters.h"
#include "datamodel/translators/translators_testsupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <utility>
#include <vector>

using namespace DataModelIds;
using namespace settingstest;

namespace
{

// Serves as the second member of a list of values, so all the tests need is that it differs from
// VAL_FINISHING_3.
constexpr auto VAL_FINISHING_4 = VAL_FINISHINGS_7;

// Holds one target and one source store per test. Tests that loop over cases either empty the
// target themselves or make local stores, because nothing here resets the stores between two
// imports of one test.
class SettingsImporterTest : public ::testing::Test
{
protected:
    /// Imports `oSource` into the fixture's store with the filter of all
    /// features asking about each path, in `iMode`.
    void Import(const Settings& oSource, std::int32_t iMode = SPECIFIED_AND_UNSPECIFIED_VALUES)
    {
        // Built on every call because the importer takes ownership: the pointer is null after the
        // move below and can't serve a second import.
        std::unique_ptr<AttributeFilter> po =
            CreateChannelAttributeFilter(m_oTarget.m_oPolicies, DM_MODE_DOC_AND_DEVICE,
                                         FPE_ALL_FEATURES, IOECONTEXT_EXCLUSIVE, IOEFE_INCLUSIVE);
        // Has to come before the move, which leaves no filter here to set the mode on.
        po->SetSpecifiedValuesMode(iMode);
        // Drops the reports of whatever the test wrote into the target beforehand, so a count of 1
        // after this call means one report by the import.
        m_oTarget.Delivered().Clear();
        SettingsImporter(std::move(po), m_oTarget.m_oSettings).ImportSettings(oSource);
    }
    // Reads the items back by index, 0 to n-1, so the result shows order and duplicates as well as
    // membership; an empty list gives an empty vector. The getter's result is not looked at, so an
    // item it can't read would appear as whatever `o` then holds.
    std::vector<ValueId> Finishings(const FeatureIdWithContext& oPath)
    {
        std::vector<ValueId> vo;
        const std::uint32_t n = m_oTarget.m_oSettings.GetNumberOfListItems(oPath);
        for (std::uint32_t u = 0; u < n; ++u)
        {
            // Starts from a fresh copy in each turn, since the push extends the path in place: on
            // a shared path, item 1 would be pushed behind item 0 instead of beside it.
            FeatureIdWithContext oItem = oPath;
            oItem.PushListOfValuesItemId(ListOfValuesItemId(u));
            ValueId o;
            m_oTarget.m_oSettings.GetOptionValue(oItem, o);
            vo.push_back(o);
        }
        return vo;
    }

    translatorstest::PoliciesFixture m_oTarget;
    SettingsFixture m_oSource{false};
};

}  // namespace

TEST_F(SettingsImporterTest, AnEmptySourceUnspecifiesWhatItLetsInAndReportsIt)
{
    // The source has no copies at all, so the value 3 has no partner in the import. Its flag can
    // be cleared only by the preparation of the target, which is what the single report below
    // stands for.
    m_oTarget.m_oSettings.SetIntegerValue(Path({Feat(FEAT_COPIES)}), 3);
    Import(m_oSource.m_oSettings);
    EXPECT_FALSE(m_oTarget.m_oSettings.IsSettingSpecified(Path({Feat(FEAT_COPIES)})));
    EXPECT_EQ(m_oTarget.Delivered().Count(Path({Feat(FEAT_COPIES)})), 1u)
        << "what preparation unspecified is a change";

    // An empty store into an empty store changes nothing.
    SettingsFixture oEmpty(false);
    translatorstest::PoliciesFixture oTarget;
    // Uses assignment, and without clearing the record first: the count of 0 therefore covers the
    // making of the fixture too.
    oTarget.m_oSettings = oEmpty.m_oSettings;
    EXPECT_EQ(oTarget.Delivered().Size(), 0u);
}

// Sets up three unspecified things in the source: a plain value, a list with a specified member,
// and a list whose one member is unspecified as well. Each mode is run on fresh stores, so nothing
// a more generous mode let in can be mistaken for the work of another.
TEST_F(SettingsImporterTest, UnspecifiedSourceValuesFollowTheFilterMode)
{
    const FeatureIdWithContext oValue = Path({Feat(FEAT_COVER_FRONT), Feat(FEAT_COPIES)});
    const FeatureIdWithContext oInList =
        Path({Feat(FEAT_COVER_FRONT), Feat(FEAT_COVER_BACK), Feat(FEAT_JOB_NAME)});
    // This back cover sits at the root and is a different list from the one inside the front cover
    // above, so the two can be given different contents and flags.
    const FeatureIdWithContext oInEmpty = Path({Feat(FEAT_COVER_BACK), Feat(FEAT_COPIES)});
    struct Case
    {
        std::int32_t iMode;
        bool fValueImported;  ///< the unspecified value reaches the store
        bool fListImported;   ///< an unspecified list with a specified member
        bool fEmptyImported;  ///< an unspecified list with no specified member
    };
    // Each mode lets in what the one before it does and more. Mode 2 brings in the value 4 and the
    // string "member" but not the 6, whose list has nothing specified in it; mode 3 brings in the
    // 6 too.
    const Case aCases[] = {{1, false, false, false}, {2, true, true, false}, {3, true, true, true}};
    for (const Case& o : aCases)
    {
        SCOPED_TRACE(o.iMode);
        translatorstest::PoliciesFixture oTarget;
        SettingsFixture oSource(false);
        oSource.m_oSettings.SetIntegerValue(oValue, 4);
        // The flag is cleared after the write, so the source keeps the 4 and merely counts it as
        // unspecified. Without the stored number there would be nothing for modes 2 and 3 to bring
        // across.
        oSource.m_oSettings.SetIsSpecified(oValue, false);
        oSource.m_oSettings.SetStringValue(oInList, CVString(u"member"));
        // Only the list is marked; its member stays specified. In mode 1 the member is still
        // expected to stay out, so the flag of the list decides for what lies below it.
        oSource.m_oSettings.SetIsSpecified(Path({Feat(FEAT_COVER_FRONT), Feat(FEAT_COVER_BACK)}),
                                           false);
        std::unique_ptr<AttributeFilter> po =
            CreateChannelAttributeFilter(oTarget.m_oPolicies, DM_MODE_DOC_AND_DEVICE,
                                         FPE_ALL_FEATURES, IOECONTEXT_EXCLUSIVE, IOEFE_INCLUSIVE);
        po->SetSpecifiedValuesMode(o.iMode);
        oSource.m_oSettings.SetIntegerValue(oInEmpty, 6);
        // Member and list are both marked, which sets this list apart from the one in the front
        // cover: there, a specified member is enough for mode 2 to let the list in.
        oSource.m_oSettings.SetIsSpecified(oInEmpty, false);
        oSource.m_oSettings.SetIsSpecified(Path({Feat(FEAT_COVER_BACK)}), false);
        SettingsImporter(std::move(po), oTarget.m_oSettings).ImportSettings(oSource.m_oSettings);
        // The numbers are compared instead of the getters' results, because the source values 6
        // and 4 are unspecified even when they are imported. One variable can serve both reads:
        // neither the starting 0 nor a 6 left from the first read can pass for the 4 of the
        // second.
        std::uint32_t u = 0;
        oTarget.m_oSettings.GetIntegerValue(oInEmpty, u);
        EXPECT_EQ(u == 6, o.fEmptyImported);
        oTarget.m_oSettings.GetIntegerValue(oValue, u);
        EXPECT_EQ(u == 4, o.fValueImported);
        CVString s;
        oTarget.m_oSettings.GetStringValue(oInList, s);
        EXPECT_EQ(s == CVString(u"member"), o.fListImported);
    }
}

// The target starts with two items and the source has one, equal to the target's first. The result
// must be exactly that one item: an import that merged would keep the second, and one that
// appended would hold the first twice.
TEST_F(SettingsImporterTest, ListsOfValuesAreReplacedWithoutDuplicates)
{
    const FeatureIdWithContext oList = Path({Feat(FEAT_FINISHINGS)});
    for (tagValueEnum e : {VAL_FINISHING_3, VAL_FINISHING_4})
    {
        FeatureIdWithContext oItem = oList;
        // Gives the two values the consecutive indexes 0 and 1, so that the target holds a list of
        // two items and not one item written twice.
        oItem.PushListOfValuesItemId(ListOfValuesItemId(e == VAL_FINISHING_3 ? 0u : 1u));
        m_oTarget.m_oSettings.SetOptionValue(oItem, ValueId(e));
    }
    FeatureIdWithContext oItem = oList;
    oItem.PushListOfValuesItemId(ListOfValuesItemId(0));
    m_oSource.m_oSettings.SetOptionValue(oItem, ValueId(VAL_FINISHING_3));
    // Round 0 shortens a list of two; round 1 meets a list that already equals the source's, where
    // an append without a search would show as a second item.
    for (int i = 0; i < 2; ++i)
    {
        SCOPED_TRACE(i);
        Import(m_oSource.m_oSettings);
        EXPECT_EQ(Finishings(oList), (std::vector<ValueId>{ValueId(VAL_FINISHING_3)}));
    }
}

// Covers three kinds of root or nested value in one assignment: copies, equal on both sides, is
// not reported; the front cover's name, held by the source only, is reported once; the root's
// name, held by the target only, loses its specified flag and is reported once.
TEST_F(SettingsImporterTest, AssignmentCopiesTheStoreAndReportsOnlyChanges)
{
    const FeatureIdWithContext oCopies = Path({Feat(FEAT_COPIES)});
    const FeatureIdWithContext oName = Path({Feat(FEAT_COVER_FRONT), Feat(FEAT_JOB_NAME)});
    m_oSource.m_oSettings.SetIntegerValue(oCopies, 2);
    m_oSource.m_oSettings.SetStringValue(oName, CVString(u"front"));
    m_oTarget.m_oSettings.SetIntegerValue(oCopies, 2);
    m_oTarget.m_oSettings.SetStringValue(Path({Feat(FEAT_JOB_NAME)}), CVString(u"old"));
    m_oTarget.Delivered().Clear();
    m_oTarget.m_oSettings = m_oSource.m_oSettings;
    RecordingObserver& oSeen = m_oTarget.Delivered();
    EXPECT_EQ(oSeen.Count(oCopies), 0u) << "an equal value is no change";
    EXPECT_EQ(oSeen.Count(oName), 1u);
    EXPECT_EQ(oSeen.Count(Path({Feat(FEAT_JOB_NAME)})), 1u);
    EXPECT_FALSE(m_oTarget.m_oSettings.IsSettingSpecified(Path({Feat(FEAT_JOB_NAME)})));
    CVString s;
    EXPECT_EQ(m_oTarget.m_oSettings.GetStringValue(oName, s), SETTING_SPECIFIED);
    EXPECT_EQ(s, CVString(u"front"));

    // Assigning to itself changes nothing.
    m_oTarget.Delivered().Clear();
    // Some compilers warn about an object assigned to itself by name; the reference puts the same
    // store on both sides without that.
    Settings& oSelf = m_oTarget.m_oSettings;
    oSelf = m_oTarget.m_oSettings;
    EXPECT_EQ(m_oTarget.Delivered().Size(), 0u);
}

TEST_F(SettingsImporterTest, ASettingTheFilterRefusesIsLeftUntouched)
{
    const FeatureIdWithContext oCopies = Path({Feat(FEAT_COPIES)});
    const FeatureIdWithContext oName = Path({Feat(FEAT_JOB_NAME)});
    m_oTarget.m_oSettings.SetIntegerValue(oCopies, 3);
    m_oSource.m_oSettings.SetIntegerValue(oCopies, 5);
    m_oSource.m_oSettings.SetStringValue(oName, CVString(u"in"));
    auto po = std::make_unique<CustomAttributeFilter>(m_oTarget.m_oPolicies, IOECONTEXT_INCLUSIVE,
                                                      IOEFE_EXCLUSIVE);
    // The filter is given a pointer, so this is a named object that lives past the import below
    // and not a temporary.
    const FeatureId oRefused(FEAT_COPIES);
    po->SetImportSettings({&oRefused}, CUSTOM_MATCH_LEAF, false, false);
    po->SetSpecifiedValuesMode(SPECIFIED_AND_UNSPECIFIED_VALUES);
    SettingsImporter(std::move(po), m_oTarget.m_oSettings).ImportSettings(m_oSource.m_oSettings);
    std::uint32_t u = 0;
    // Flag and number are checked together because two steps could touch the setting: the
    // preparation would clear the flag, and the import would turn the 3 into 5. The name, which
    // the filter does not refuse, shows that the import ran.
    EXPECT_EQ(m_oTarget.m_oSettings.GetIntegerValue(oCopies, u), SETTING_SPECIFIED);
    EXPECT_EQ(u, 3u);
    CVString s;
    EXPECT_EQ(m_oTarget.m_oSettings.GetStringValue(oName, s), SETTING_SPECIFIED);
    EXPECT_EQ(s, CVString(u"in"));
}

// A collection that an import fills from empty gets each of the source's
// members once; one that already holds members is searched for each, so that
// an equal member is no change. Whatever the store held before, the first
// import leaves the same store, and importing the source again reports the
// same changes (none of the equal values at the root).
TEST_F(SettingsImporterTest, EachCollectionEndsWithOneOfEachMemberWhateverItHeldBefore)
{
    const FeatureIdWithContext oCopies = Path({Feat(FEAT_COPIES)});
    const FeatureIdWithContext oName = Path({Feat(FEAT_JOB_NAME)});
    const FeatureIdWithContext oCoverCopies = Path({Feat(FEAT_COVER_FRONT), Feat(FEAT_COPIES)});
    const FeatureIdWithContext oCoverName = Path({Feat(FEAT_COVER_FRONT), Feat(FEAT_JOB_NAME)});
    // Two plain values at the root and two in one collection: this is where the 3 root attributes
    // (copies, name, cover) and the 2 cover members expected below come from.
    m_oSource.m_oSettings.SetIntegerValue(oCopies, 2);
    m_oSource.m_oSettings.SetStringValue(oName, CVString(u"job"));
    m_oSource.m_oSettings.SetIntegerValue(oCoverCopies, 4);
    m_oSource.m_oSettings.SetStringValue(oCoverName, CVString(u"front"));
    struct Case
    {
        const char* pszName;
        std::function<void(Settings&)> fnBefore;
    };
    const Case aoCases[] = {
        {"empty store", [](Settings&) {}},
        {"root holds an equal and an other value",
         [&](Settings& o)
         {
             o.SetIntegerValue(oCopies, 2);
             o.SetStringValue(oName, CVString(u"old"));
         }},
        {"new collection below a root that holds members",
         [&](Settings& o) { o.SetIntegerValue(oCopies, 9); }},
        {"collection holds a member below an empty root otherwise",
         [&](Settings& o) { o.SetIntegerValue(oCoverCopies, 4); }},
    };
    // Taken from the second round of the first case; the second rounds of the later cases are
    // compared with it, so their order in the table matters only for which one sets the standard.
    std::vector<std::pair<std::vector<std::uint32_t>, FeatureChangeEnum>> voSecondReport;
    for (const Case& o : aoCases)
    {
        SCOPED_TRACE(o.pszName);
        // The target belongs to the fixture and is shared by all cases, so what the previous case
        // left has to go before `fnBefore` writes its own start.
        m_oTarget.m_oSettings.GetRootListOfAttributes().DeleteAllAttributes();
        o.fnBefore(m_oTarget.m_oSettings);
        for (int iRound = 0; iRound < 2; ++iRound)
        {
            SCOPED_TRACE(iRound);
            Import(m_oSource.m_oSettings);
            const ListOfAttributes& oRoot = m_oTarget.m_oSettings.GetRootListOfAttributes();
            EXPECT_EQ(oRoot.GetNumberOfAttributes(), 3u);
            const Attribute* poCover = oRoot.GetAttribute(FeatureId(FEAT_COVER_FRONT));
            // An assertion and not an expectation, since the next check dereferences the pointer.
            ASSERT_NE(poCover, nullptr);
            EXPECT_EQ(poCover->GetAttributeValuePtr()->GetListValue().GetNumberOfAttributes(), 2u);
            std::uint32_t u = 0;
            EXPECT_EQ(m_oTarget.m_oSettings.GetIntegerValue(oCopies, u), SETTING_SPECIFIED);
            EXPECT_EQ(u, 2u);
            EXPECT_EQ(m_oTarget.m_oSettings.GetIntegerValue(oCoverCopies, u), SETTING_SPECIFIED);
            EXPECT_EQ(u, 4u);
            CVString sName;
            EXPECT_EQ(m_oTarget.m_oSettings.GetStringValue(oCoverName, sName), SETTING_SPECIFIED);
            EXPECT_EQ(sName, CVString(u"front"));
            // Reports are compared in round 1 only. Those of round 0 depend on the earlier state:
            // a store that began with copies at 9 has a change to report where one that began with
            // 2 has none.
            if (iRound == 1)
            {
                // The first import left every case in the same state.
                EXPECT_EQ(m_oTarget.Delivered().Count(oCopies), 0u) << "an equal value";
                EXPECT_EQ(m_oTarget.Delivered().Count(oName), 0u) << "an equal value";
                // Copied out of the recorder, because the next import clears it while the
                // comparison reaches across cases.
                std::vector<std::pair<std::vector<std::uint32_t>, FeatureChangeEnum>> voSeen;
                for (const Change& oChange : m_oTarget.Delivered().Changes())
                    voSeen.emplace_back(oChange.vuiLevels, oChange.eChange);
                if (voSecondReport.empty())
                    voSecondReport = voSeen;
                EXPECT_EQ(voSeen, voSecondReport);
            }
        }
    }
}

// A store with a supported-feature notification manager passes equal plain
// values at its root by; what it delivers and holds afterwards must be what
// the full walk of a store without that manager gives. (The two differ on
// values that only the destination holds, which the shortcut never meets.)
TEST(SettingsImporterShortcut, EqualRootValuesChangeAndReportWhatTheFullWalkDoes)
{
    const FeatureIdWithContext oCopies = Path({Feat(FEAT_COPIES)});
    const FeatureIdWithContext oName = Path({Feat(FEAT_JOB_NAME)});
    const FeatureIdWithContext oInCover = Path({Feat(FEAT_COVER_FRONT), Feat(FEAT_COPIES)});
    struct Case
    {
        const char* pszName;
        std::function<void(Settings&)> fnTarget;
        std::function<void(Settings&)> fnSource;
        std::size_t uChanges;  ///< value changes delivered
    };
    // Writers of the root's copies, alone or with the job's name.
    const auto fnCopies = [&](int iCopies)
    { return [&, iCopies](Settings& o) { o.SetIntegerValue(oCopies, iCopies); }; };
    const auto fnCopiesAndName = [&](int iCopies)
    {
        // `iCopies` is captured by value because it is a parameter of the outer lambda and is gone
        // once that returns; the paths are locals of the test and outlive every call, so
        // references do for them.
        return [&, iCopies](Settings& o)
        {
            o.SetIntegerValue(oCopies, iCopies);
            o.SetStringValue(oName, CVString(u"a"));
        };
    };
    const Case aoCases[] = {
        {"equal values", fnCopiesAndName(2), fnCopiesAndName(2), 0},
        {"one value differs", fnCopiesAndName(2), fnCopiesAndName(3), 1},
        {"only the flag differs", fnCopies(2),
         [&](Settings& o)
         {
             o.SetIntegerValue(oCopies, 2);
             o.SetIsSpecified(oCopies, false);
         },
         1},
        {"a value only the source holds", fnCopies(2), fnCopiesAndName(2), 1},
        {"equal values beside a collection",
         [&](Settings& o)
         {
             o.SetIntegerValue(oCopies, 2);
             o.SetIntegerValue(oInCover, 4);
         },
         [&](Settings& o)
         {
             o.SetIntegerValue(oCopies, 2);
             o.SetIntegerValue(oInCover, 5);
         },
         2},  // the collection's member and the collection, which starts again
    };
    for (const Case& o : aoCases)
    {
        SCOPED_TRACE(o.pszName);
        SettingsFixture oSource(false);
        o.fnSource(oSource.m_oSettings);
        translatorstest::PoliciesFixture oFull;
        translatorstest::PoliciesFixture oShort;
        SupportedFeatureNotificationManager oManager(nullptr, &oShort.m_oPolicies);
        // This is the only difference between the two targets. Both get the same earlier values
        // and the same source, so a difference in reports or contents comes from the manager's
        // presence.
        oShort.m_oSettings.GetSettingsContext().SetSupportedFeatureNotificationManager(&oManager);
        o.fnTarget(oFull.m_oSettings);
        o.fnTarget(oShort.m_oSettings);
        // The lookup needs no null check, as every case writes copies into both roots. Only the
        // address is of use after the assignment: the value may have been replaced by then, so the
        // pointer is compared and not followed.
        const AttributeValue* poKept = oShort.m_oSettings.GetRootListOfAttributes()
                                           .GetAttribute(FeatureId(FEAT_COPIES))
                                           ->GetAttributeValuePtr();
        // Has to be worked out before the assignment, while the old value is sure to exist and
        // still has its old contents.
        const bool fKept = poKept->IsEqual(*oSource.m_oSettings.GetRootListOfAttributes()
                                                .GetAttribute(FeatureId(FEAT_COPIES))
                                                ->GetAttributeValuePtr());
        oFull.Delivered().Clear();
        oShort.Delivered().Clear();

        oFull.m_oSettings = oSource.m_oSettings;
        oShort.m_oSettings = oSource.m_oSettings;

        const std::vector<Change>& voFull = oFull.Delivered().Changes();
        const std::vector<Change>& voShort = oShort.Delivered().Changes();
        // Counts the full walk only, and only value changes. The short one needs no count of its
        // own, as its whole list is matched with this one entry by entry.
        EXPECT_EQ(oFull.Delivered().CountOfKind(FEAT_CHANGE_VALUE_CHANGED), o.uChanges);
        // Stops the test on unequal lengths, because the loop indexes both lists by the length of
        // one.
        ASSERT_EQ(voShort.size(), voFull.size());
        for (std::size_t u = 0; u < voFull.size(); ++u)
        {
            EXPECT_EQ(voShort[u].vuiLevels, voFull[u].vuiLevels) << "change " << u;
            EXPECT_EQ(voShort[u].eChange, voFull[u].eChange) << "change " << u;
        }
        EXPECT_TRUE(oShort.m_oSettings.GetRootListOfAttributes().IsEqual(
            oFull.m_oSettings.GetRootListOfAttributes()));
        // Equality with the source can be asked for because no case gives the target a root
        // attribute that the source lacks.
        EXPECT_TRUE(oShort.m_oSettings.GetRootListOfAttributes().IsEqual(
            oSource.m_oSettings.GetRootListOfAttributes()));
        const AttributeValue* poNow = oShort.m_oSettings.GetRootListOfAttributes()
                                          .GetAttribute(FeatureId(FEAT_COPIES))
                                          ->GetAttributeValuePtr();
        // The copy is made before the old value goes: a new object has a new address.
        EXPECT_EQ(poNow == poKept, fKept)
            << "an equal value keeps its object; any other takes a copy";
    }
}

namespace
{

/// The root's ids in the order of iteration, as (kind, checksum value).
std::vector<std::pair<int, std::uint32_t>> RootOrder(const ListOfAttributes& oRoot)
{
    // The pairs are copies, so two orders can be compared as plain vectors; they are equal only if
    // the same ids come in the same sequence, which a comparison of the lists' contents need not
    // show.
    std::vector<std::pair<int, std::uint32_t>> v;
    for (auto poIt = oRoot.GetIterator(); oRoot.IsValid(*poIt); oRoot.Increment(*poIt))
    {
        const AttributeId& oId = oRoot.GetAttribute(*poIt)->GetAttributeId();
        v.emplace_back(oId.GetAttributeIdEnum(), oId.GetValueForChecksum());
    }
    return v;
}

}  // namespace

// An import into an empty root lays out the root's buckets for the source's
// attributes at once; whatever the filter leaves out, the store ends with the
// layout (hence the iteration order, which exports show) that adding the
// imported attributes one at a time gives, and with the values and reports
// of the source.
TEST(SettingsImporterEmptyRoot, EndsInTheOrderOfSingleAdditionsWhateverTheFilterRefuses)
{
    // Top-level integer features that a store holds and that the filter lets
    // in when it refuses nothing.
    std::vector<FeatureId> voFeatures;
    {
        SettingsFixture oHolder(false);
        translatorstest::PoliciesFixture oPolicies;
        CustomAttributeFilter oAll(oPolicies.m_oPolicies, IOECONTEXT_INCLUSIVE, IOEFE_EXCLUSIVE);
        oAll.SetImportSettings({}, CUSTOM_MATCH_LEAF, false, false);
        // Tries feature numbers from 1 upwards until 60 fit, so the test needs no fixed list of
        // features; the upper bound ends the search if too few do.
        for (int i = 1; i < 4000 && voFeatures.size() < 60; ++i)
        {
            const auto e = static_cast<tagFeatureEnum>(i);
            if (!FeatureId::DoesFeatureIdExist(e))
                continue;
            const FeatureId oFeature(e);
            if (oFeature.GetSyntax() == AVTE_INTEGER &&
                oFeature.GetParentTypeEnum() == E_NOT_A_PARENT &&
                Settings::NamesFeatureChildDirectly(FeatureIdWithContext(), oFeature) &&
                oAll.DoesSettingParticipateInImport(FeatureIdWithContext(oFeature), false))
            {
                // Writing and reading back is the last test: a feature passes only if the store
                // then reports it as specified, so the later checks can count on each one being
                // storable.
                oHolder.m_oSettings.SetIntegerValue(FeatureIdWithContext(oFeature), 1);
                if (oHolder.m_oSettings.IsSettingSpecified(FeatureIdWithContext(oFeature)))
                    voFeatures.push_back(oFeature);
            }
        }
    }
    // The cases below depend on this number, and an empty vector would make the remainder in the
    // choice of refused features a division by zero.
    ASSERT_EQ(voFeatures.size(), 60u);
    const FeatureIdWithContext oInCover = Path({Feat(FEAT_COVER_FRONT), Feat(FEAT_JOB_NAME)});
    for (const std::size_t uRefused : {0, 1, 9, 31, 60})
    {
        SCOPED_TRACE(::testing::Message() << uRefused << " refused");
        SettingsFixture oSource(false);
        // Feature u gets the value u + 1, so the values 1 to 60 are all different and none is 0: a
        // value under the wrong feature shows, and so does a read that leaves `uValue` at its
        // initial 0.
        for (std::size_t u = 0; u < voFeatures.size(); ++u)
            oSource.m_oSettings.SetIntegerValue(FeatureIdWithContext(voFeatures[u]),
                                                static_cast<std::uint32_t>(u + 1));
        oSource.m_oSettings.SetStringValue(oInCover, CVString(u"front"));
        translatorstest::PoliciesFixture oTarget;
        auto po = std::make_unique<CustomAttributeFilter>(oTarget.m_oPolicies, IOECONTEXT_INCLUSIVE,
                                                          IOEFE_EXCLUSIVE);
        std::vector<const SettingId*> vpoRefused;
        // Takes every other feature and wraps round: 9 entries give the indexes 0, 2, up to 16.
        // From the 31st entry on, indexes repeat (30 * 2 % 60 is 0), so 31 and 60 entries both
        // name the same 30 features, and `uRefused` counts entries, not distinct features. The
        // pointers stay good because the vector no longer grows.
        for (std::size_t u = 0; u < uRefused; ++u)
            vpoRefused.push_back(&voFeatures[u * 2 % voFeatures.size()]);
        po->SetImportSettings(vpoRefused, CUSTOM_MATCH_LEAF, false, false);
        po->SetSpecifiedValuesMode(SPECIFIED_AND_UNSPECIFIED_VALUES);
        oTarget.Delivered().Clear();
        SettingsImporter(std::move(po), oTarget.m_oSettings).ImportSettings(oSource.m_oSettings);

        const ListOfAttributes& oRoot = oTarget.m_oSettings.GetRootListOfAttributes();
        // Rebuilds the root by adding the imported attributes singly, in the order the root gives
        // them. A root still laid out for attributes that the filter then refused could iterate
        // differently from this one.
        ListOfAttributes oSingle;
        for (auto poIt = oRoot.GetIterator(); oRoot.IsValid(*poIt); oRoot.Increment(*poIt))
            oSingle.AddAttribute(*oRoot.GetAttribute(*poIt));
        EXPECT_EQ(RootOrder(oRoot), RootOrder(oSingle));
        std::size_t uIn = 0;
        for (std::size_t u = 0; u < voFeatures.size(); ++u)
        {
            // Looks the feature up by address in the list given to the filter, so repeated entries
            // do no harm and the expectation follows the list rather than a second formula.
            const bool fRefused =
                std::find(vpoRefused.begin(), vpoRefused.end(), &voFeatures[u]) != vpoRefused.end();
            const FeatureIdWithContext oPath(voFeatures[u]);
            std::uint32_t uValue = 0;
            EXPECT_EQ(oTarget.m_oSettings.GetIntegerValue(oPath, uValue) == SETTING_SPECIFIED,
                      !fRefused)
                << u;
            // A refused feature must not be reported at all, neither by the preparation nor by the
            // import; an accepted one is new to the empty root and is reported exactly once.
            EXPECT_EQ(oTarget.Delivered().Count(oPath), fRefused ? 0u : 1u) << u;
            if (!fRefused)
            {
                EXPECT_EQ(uValue, u + 1);
                ++uIn;
            }
        }
        // The extra one is the front cover, which is not among the refused features and so is in
        // the root in every case.
        EXPECT_EQ(oRoot.GetNumberOfAttributes(), uIn + 1);
        CVString sCover;
        EXPECT_EQ(oTarget.m_oSettings.GetStringValue(oInCover, sCover), SETTING_SPECIFIED);
        EXPECT_EQ(sCover, CVString(u"front"));
    }
}
