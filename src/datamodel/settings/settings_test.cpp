/*
 * Runs gtest cases against a store of print settings that is addressed by paths of features and
 * list item indexes. The usual course is to write by path, read back through the typed getters,
 * and count the change reports that arrive at a recording observer. The fixture from the support
 * header holds both the store and the observer; its Delivered() sends out the changes staged so
 * far, so reports of a preparing write have to be delivered and cleared before the write under
 * test. Two parallel tables drive every typed getter against every kind of value, and the last
 * case runs random operations. Fixtures built with false serve cases that do not count reports.
 */
#include "datamodel/settings/settings.h"

#include "datamodel/attributes/featurepolicies.h"
#include "datamodel/attributes/integervalue.h"
#include "datamodel/attributes/listoffeaturessettingsreference.h"
#include "datamodel/attributes/optionvalue.h"
#include "datamodel/attributes/setofsettingids.h"
#include "datamodel/settings/idefaultvaluesprovider.h"
#include "datamodel/settings/settings_testsupport.h"
#include "utilities/debuggingandexceptions/velkorexception.h"

#include <gtest/gtest.h>

#include <functional>

using namespace settingstest;

namespace
{

/// Reads one setting with one typed getter; the out-argument's "touched" flag
/// tells whether the getter filled it.
struct Reader
{
    // Used in the trace message only; the written kind is named by the reader of the same index,
    // since the writers carry no name.
    const char* pszName;
    std::function<SettingStateEnum(const Settings&, const SettingIdWithContext&, bool&)> fnRead;
};

// The order has to match s_aoWriters, because the test pairs the rows by index: row 0 reads the
// integer that row 0 there writes. Only the lengths are compared at compile time, so rows in a
// different order build and then fail in the expectations.
const Reader s_aoReaders[] = {
    {"integer",
     [](const Settings& o, const SettingIdWithContext& p, bool& fTouched)
     {
         // 777 marks the untouched state. The integer writer stores 3, so a filled argument
         // differs; a writer storing 777 would look as if nothing had been read.
         std::uint32_t u = 777;
         const SettingStateEnum e = o.GetIntegerValue(p, u);
         fTouched = u != 777;
         return e;
     }},
    {"boolean",
     [](const Settings& o, const SettingIdWithContext& p, bool& fTouched)
     {
         // Starting from false, only a stored true can be noticed, which is why the boolean writer
         // stores true.
         bool f = false;
         const SettingStateEnum e = o.GetBooleanValue(p, f);
         fTouched = f;
         return e;
     }},
    {"string",
     [](const Settings& o, const SettingIdWithContext& p, bool& fTouched)
     {
         CVString s(u"untouched");
         const SettingStateEnum e = o.GetStringValue(p, s);
         fTouched = s != CVString(u"untouched");
         return e;
     }},
    {"option",
     [](const Settings& o, const SettingIdWithContext& p, bool& fTouched)
     {
         // A default ValueId is the wildcard, so reading any concrete option, such as the
         // one-sided value of the writer, counts as touched.
         ValueId oValue;
         const SettingStateEnum e = o.GetOptionValue(p, oValue);
         fTouched = !oValue.IsWildcard();
         return e;
     }},
    {"resolution",
     [](const Settings& o, const SettingIdWithContext& p, bool& fTouched)
     {
         // Differs from the 600 by 600 of the writer in the first two numbers; the third is 3 on
         // both sides and does not help to tell them apart.
         Resolution oValue(1, 1, 3);
         const SettingStateEnum e = o.GetResolutionValue(p, oValue);
         fTouched = !(oValue == Resolution(1, 1, 3));
         return e;
     }},
};

/// Writes the value that the reader of the same index reads back as changed.
struct Writer
{
    // Has to be a feature whose kind fits fnWrite. A value of another kind is ignored without an
    // exception, and the matching read would then find nothing.
    DataModelIds::tagFeatureEnum eFeature;
    std::function<void(Settings&, const SettingIdWithContext&)> fnWrite;
};

const Writer s_aoWriters[] = {
    {FEAT_COPIES, [](Settings& o, const SettingIdWithContext& p) { o.SetIntegerValue(p, 3); }},
    {FEAT_COLOR_SUPPORTED,
     [](Settings& o, const SettingIdWithContext& p) { o.SetBooleanValue(p, true); }},
    {FEAT_JOB_NAME,
     [](Settings& o, const SettingIdWithContext& p) { o.SetStringValue(p, CVString(u"report")); }},
    {FEAT_SIDES, [](Settings& o, const SettingIdWithContext& p)
     { o.SetOptionValue(p, ValueId(VAL_ONE_SIDED)); }},
    {FEAT_RESOLUTION,
     [](Settings& o, const SettingIdWithContext& p) { o.SetResolutionValue(p, 600, 600, 3); }},
};

}  // namespace

// The state of a typed read: 1 specified on a specified path, 2 when the
// value or a collection above it is unspecified (value still returned), 3
// for nothing there or another kind (out-argument untouched).
TEST(SettingsTest, ReadStatesFollowKindValueAndParents)
{
    // Both tables are indexed with w and with r below, so a row added to only one of them would
    // run past the end of the other.
    static_assert(std::size(s_aoReaders) == std::size(s_aoWriters));
    enum Where
    {
        TOP,                // [feature]
        UNDER_COLLECTION,   // [cover-front, feature]
        UNDER_UNSPECIFIED,  // [cover-front (made unspecified), feature]
        VALUE_UNSPECIFIED,  // [feature], the value made unspecified
    };
    // Four places, five writers and five readers make 100 reads on 20 stores.
    for (const Where eWhere : {TOP, UNDER_COLLECTION, UNDER_UNSPECIFIED, VALUE_UNSPECIFIED})
    {
        for (std::size_t w = 0; w < std::size(s_aoWriters); ++w)
        {
            // A new store for each pair of place and writer, so that no value and no unspecified
            // mark of an earlier round can answer a read.
            SettingsFixture oFixture(false);
            Settings& oSettings = oFixture.m_oSettings;
            const FeatureIdWithContext oParent = Path({Feat(FEAT_COVER_FRONT)});
            const FeatureIdWithContext oPath =
                eWhere == TOP || eWhere == VALUE_UNSPECIFIED
                    ? Path({Feat(s_aoWriters[w].eFeature)})
                    : Path({Feat(FEAT_COVER_FRONT), Feat(s_aoWriters[w].eFeature)});
            // The write comes before the marking, because it creates the setting and, for the
            // nested places, the collection that the lines below make unspecified.
            s_aoWriters[w].fnWrite(oSettings, oPath);
            if (eWhere == UNDER_UNSPECIFIED)
                oSettings.SetIsSpecified(oParent, false);
            if (eWhere == VALUE_UNSPECIFIED)
                oSettings.SetIsSpecified(oPath, false);
            for (std::size_t r = 0; r < std::size(s_aoReaders); ++r)
            {
                SCOPED_TRACE(testing::Message()
                             << "where " << eWhere << ", written " << s_aoReaders[w].pszName
                             << ", read " << s_aoReaders[r].pszName);
                bool fTouched = false;
                const SettingStateEnum eState = s_aoReaders[r].fnRead(oSettings, oPath, fTouched);
                // The value does exist at this path, but a getter of another kind has to answer as
                // if nothing were there: reading the stored string as an integer gives
                // SETTING_ABSENT and leaves 777 in place.
                if (r != w)
                {
                    EXPECT_EQ(eState, SETTING_ABSENT);
                    EXPECT_FALSE(fTouched);
                    continue;
                }
                EXPECT_EQ(eState, eWhere == TOP || eWhere == UNDER_COLLECTION
                                      ? SETTING_SPECIFIED
                                      : SETTING_UNSPECIFIED);
                EXPECT_TRUE(fTouched);
                // The untyped question has to agree with the typed one: true for TOP and
                // UNDER_COLLECTION, false when either the value itself or the collection above it
                // is unspecified.
                EXPECT_EQ(oSettings.IsSettingSpecified(oPath), eState == SETTING_SPECIFIED);
            }
        }
    }
}

// Writes create the parents they lack, reads must not. The four paths cover a top-level setting, a
// member of a collection, a member of item 2 of a list that does not exist, and an item of a list
// of scalars.
TEST(SettingsTest, ReadingAFreshStoreFindsNothingAndCreatesNothing)
{
    SettingsFixture oFixture;
    Settings& oSettings = oFixture.m_oSettings;
    const FeatureIdWithContext aoPaths[] = {
        Path({Feat(FEAT_COPIES)}),
        Path({Feat(FEAT_COVER_FRONT), Feat(FEAT_COPIES)}),
        Path({Feat(FEAT_INSERT_SHEET), Item(2), Feat(FEAT_COPIES)}),
        Path({Feat(FEAT_FINISHINGS), Item(0)}),
    };
    for (const FeatureIdWithContext& oPath : aoPaths)
    {
        // 9 has to survive the read, which shows that an absent setting leaves the out-argument
        // alone.
        std::uint32_t u = 9;
        EXPECT_EQ(oSettings.GetIntegerValue(oPath, u), SETTING_ABSENT);
        EXPECT_EQ(u, 9u);
        EXPECT_EQ(oSettings.GetNumberOfListItems(oPath), 0u);
        EXPECT_FALSE(oSettings.IsSettingSpecified(oPath));
        // Starts with the opposite of the expected answer, so the check below proves that the call
        // sets the state even when it returns null.
        SettingStateEnum eState = SETTING_SPECIFIED;
        EXPECT_EQ(oSettings.CloneAttributeValue(oPath, eState), nullptr);
        EXPECT_EQ(eState, SETTING_ABSENT);
    }
    // Checked after all the reads, since a single one that created a parent would leave an
    // attribute in the root or a report behind.
    EXPECT_TRUE(oSettings.GetRootListOfAttributes().IsEmpty());
    EXPECT_EQ(oFixture.Delivered().Size(), 0u);
}

// One write to a nested path makes two settings, the collection and its member, and each has to be
// reported once under its own path.
TEST(SettingsTest, WritingUnderMissingParentsCreatesAndReportsThem)
{
    SettingsFixture oFixture;
    Settings& oSettings = oFixture.m_oSettings;
    const FeatureIdWithContext oCollection = Path({Feat(FEAT_COVER_FRONT)});
    const FeatureIdWithContext oLeaf = Path({Feat(FEAT_COVER_FRONT), Feat(FEAT_COPIES)});
    oSettings.SetIntegerValue(oLeaf, 4);

    std::uint32_t u = 0;
    EXPECT_EQ(oSettings.GetIntegerValue(oLeaf, u), SETTING_SPECIFIED);
    EXPECT_EQ(u, 4u);
    RecordingObserver& oObserver = oFixture.Delivered();
    // The first count covers the collection's reports in general, the second only the parent kind.
    // Both being 1 means that the sole report is the one about the created parent.
    EXPECT_EQ(oObserver.Count(oCollection), 1u);
    EXPECT_EQ(oObserver.Count(oCollection, DataModelIds::FEAT_CHANGE_PARENT_SPECIFIED_OR_CREATED),
              1u);
    EXPECT_EQ(oObserver.Count(oLeaf), 1u);
}

// An item index equal to the present length appends: item 0 goes into the empty list, item 1 into
// the list of length 1. A larger index is refused, as the next test expects.
TEST(SettingsTest, WritingIntoAListOfCollectionsAppendsTheNextItem)
{
    SettingsFixture oFixture;
    Settings& oSettings = oFixture.m_oSettings;
    const FeatureIdWithContext oList = Path({Feat(FEAT_INSERT_SHEET)});
    const FeatureIdWithContext oItem0 = Path({Feat(FEAT_INSERT_SHEET), Item(0)});
    oSettings.SetIntegerValue(Path({Feat(FEAT_INSERT_SHEET), Item(0), Feat(FEAT_COPIES)}), 1);
    oSettings.SetIntegerValue(Path({Feat(FEAT_INSERT_SHEET), Item(1), Feat(FEAT_COPIES)}), 2);
    EXPECT_EQ(oSettings.GetNumberOfListItems(oList), 2u);
    RecordingObserver& oObserver = oFixture.Delivered();
    // The list may be reported more than once, as it is created and grows, so only a lower limit
    // is set. Item 0 is created once, and writing item 1 must not report it again.
    EXPECT_GE(oObserver.Count(oList), 1u);
    EXPECT_EQ(oObserver.Count(oItem0), 1u);

    // A path without the item means item 0.
    std::uint32_t u = 0;
    EXPECT_EQ(oSettings.GetIntegerValue(Path({Feat(FEAT_INSERT_SHEET), Feat(FEAT_COPIES)}), u),
              SETTING_SPECIFIED);
    EXPECT_EQ(u, 1u);
}

TEST(SettingsTest, AWriteThatCannotMakeItsPathThrowsAndChangesNothing)
{
    // Path and write are kept apart because the same path is also given to SetIsSpecified below.
    struct Case
    {
        const char* pszName;
        FeatureIdWithContext oPath;
        std::function<void(Settings&, const SettingIdWithContext&)> fnWrite;
    };
    const Case aoCases[] = {
        // Item 3 of an empty list: the list would number it 0.
        {"item past the end", Path({Feat(FEAT_INSERT_SHEET), Item(3), Feat(FEAT_COPIES)}),
         [](Settings& o, const SettingIdWithContext& p) { o.SetIntegerValue(p, 5); }},
        // A string setting cannot hold members.
        {"scalar parent", Path({Feat(FEAT_JOB_NAME), Feat(FEAT_COPIES)}),
         [](Settings& o, const SettingIdWithContext& p) { o.SetIntegerValue(p, 5); }},
        // A list item straight under the job, which is a collection.
        {"item at the top", Path({Item(0), Feat(FEAT_COPIES)}),
         [](Settings& o, const SettingIdWithContext& p) { o.SetIntegerValue(p, 5); }},
        // An item of a setting that is no list.
        {"item of a scalar", Path({Feat(FEAT_COPIES), Item(0)}),
         [](Settings& o, const SettingIdWithContext& p) { o.SetIntegerValue(p, 5); }},
        {"scalar list item past the end", Path({Feat(FEAT_FINISHINGS), Item(1)}),
         [](Settings& o, const SettingIdWithContext& p)
         { o.SetOptionValue(p, ValueId(VAL_FINISHING_3)); }},
        {"list of scalars in an item past the end",
         Path({Feat(FEAT_INSERT_SHEET), Item(3), Feat(FEAT_FINISHINGS)}),
         [](Settings& o, const SettingIdWithContext& p)
         { o.SetListOfOptionValues(p, {ValueId(VAL_FINISHING_3)}); }},
    };
    // The path is made by the one resolution of writes, which names itself.
    const auto fnThrower = [](const std::function<void()>& fnWrite)
    {
        // Gives the name of the function that threw, or a text that matches no function name if
        // the call returned. An exception of another type is not caught here and fails the test.
        try
        {
            fnWrite();
        }
        catch (const ExceptionFeatureNotFound& o)
        {
            // Copied into a string of its own, because the exception object ends with the handler
            // while the name is compared afterwards.
            return std::u16string(o.GetExceptionLocationFunctionName().GetView());
        }
        return std::u16string(u"nothing thrown");
    };
    for (const Case& oCase : aoCases)
    {
        SCOPED_TRACE(oCase.pszName);
        // A store per case, so that the check for an empty root speaks about this case's two
        // refused calls alone.
        SettingsFixture oFixture;
        Settings& oSettings = oFixture.m_oSettings;
        EXPECT_EQ(fnThrower([&] { oCase.fnWrite(oSettings, oCase.oPath); }),
                  u"Settings::CreateParentLists");
        // Marking a setting as specified makes its path in the same way as a write does, so it has
        // to refuse the same six paths in the same function.
        EXPECT_EQ(fnThrower([&] { oSettings.SetIsSpecified(oCase.oPath, true); }),
                  u"Settings::CreateParentLists");
        // The refusal must leave nothing half made. For [insert-sheet, item 3, copies] the list
        // itself must not remain, although only its item could not be created.
        EXPECT_TRUE(oSettings.GetRootListOfAttributes().IsEmpty());
        EXPECT_EQ(oFixture.Delivered().Size(), 0u);
    }
}

// SetValue ignores an integer offered to this collection setting, so the odd state is built
// directly in the root list. Reads then have to see no member below the integer, and a write has
// to refuse instead of putting a collection in its place.
TEST(SettingsTest, AParentOfAnotherKindIsNeverEnteredOrReplaced)
{
    SettingsFixture oFixture;
    Settings& oSettings = oFixture.m_oSettings;
    // A collection setting that holds an integer, as a damaged import could leave it.
    oSettings.GetRootListOfAttributes().AddAttribute(std::make_unique<Attribute>(
        FeatureId(FEAT_COVER_FRONT), std::make_unique<IntegerValue>(8)));
    const FeatureIdWithContext oLeaf = Path({Feat(FEAT_COVER_FRONT), Feat(FEAT_COPIES)});

    std::uint32_t u = 0;
    EXPECT_EQ(oSettings.GetIntegerValue(oLeaf, u), SETTING_ABSENT);
    EXPECT_FALSE(oSettings.IsSettingSpecified(oLeaf));
    EXPECT_THROW(oSettings.SetIntegerValue(oLeaf, 1), ExceptionFeatureNotFound);
    // Read after the refused write: the integer is still there with its 8.
    EXPECT_EQ(oSettings.GetIntegerValue(Path({Feat(FEAT_COVER_FRONT)}), u), SETTING_SPECIFIED);
    EXPECT_EQ(u, 8u);
}

// A write is compared with the stored value: 2 over 2 is no change and stays silent, 3 over 2 is
// reported.
TEST(SettingsTest, WritingTheSameValueTwiceReportsOnce)
{
    SettingsFixture oFixture;
    Settings& oSettings = oFixture.m_oSettings;
    const FeatureIdWithContext oPath = Path({Feat(FEAT_COPIES)});
    oSettings.SetIntegerValue(oPath, 2);
    EXPECT_EQ(oFixture.Delivered().Count(oPath), 1u);
    // The observer keeps what it has received, so without clearing, the size checked after the
    // second write would still include the report of the first.
    oFixture.m_oObserver.Clear();
    oSettings.SetIntegerValue(oPath, 2);
    EXPECT_EQ(oFixture.Delivered().Size(), 0u);
    oSettings.SetIntegerValue(oPath, 3);
    EXPECT_EQ(oFixture.Delivered().Count(oPath), 1u);
}

// A path that cannot be made throws, but a value that does not fit its setting is dropped without
// a word. No call here may throw, create the setting or report.
TEST(SettingsTest, ValuesOfAnotherKindOrFeatureAreIgnoredSilently)
{
    SettingsFixture oFixture;
    Settings& oSettings = oFixture.m_oSettings;
    // An option of "finishings" written to "sides", a string to an integer setting.
    oSettings.SetOptionValue(Path({Feat(FEAT_SIDES)}), ValueId(VAL_FINISHING_3));
    // A value number the vocabulary does not know.
    oSettings.SetOptionValue(Path({Feat(FEAT_SIDES)}),
                             ValueId(static_cast<DataModelIds::tagValueEnum>(99999)));
    oSettings.SetStringValue(Path({Feat(FEAT_COPIES)}), CVString(u"three"));
    // The value is handed over by unique_ptr, so it is gone for the caller even though the
    // collection setting does not take it.
    oSettings.SetValue(Path({Feat(FEAT_COVER_FRONT)}), std::make_unique<IntegerValue>(1));
    EXPECT_TRUE(oSettings.GetRootListOfAttributes().IsEmpty());
    EXPECT_EQ(oFixture.Delivered().Size(), 0u);
}

// Only the mark of the collection changes here; the member keeps its own. That is why marking the
// collection again is enough to make the member read as specified, without writing it a second
// time.
TEST(SettingsTest, ReadsInsideAnUnspecifiedCollectionReturnTheValue)
{
    SettingsFixture oFixture(false);
    Settings& oSettings = oFixture.m_oSettings;
    const FeatureIdWithContext oLeaf = Path({Feat(FEAT_COVER_FRONT), Feat(FEAT_JOB_NAME)});
    oSettings.SetStringValue(oLeaf, CVString(u"cover"));
    oSettings.SetIsSpecified(Path({Feat(FEAT_COVER_FRONT)}), false);
    CVString s;
    EXPECT_EQ(oSettings.GetStringValue(oLeaf, s), SETTING_UNSPECIFIED);
    EXPECT_EQ(s, CVString(u"cover"));
    oSettings.SetIsSpecified(Path({Feat(FEAT_COVER_FRONT)}), true);
    EXPECT_EQ(oSettings.GetStringValue(oLeaf, s), SETTING_SPECIFIED);
}

// A media member belongs under media-col, so that level is put in when the parent lacks it:
// media-key under cover-front becomes [cover-front, media-col, media-key]. Under media-col itself
// it is not added twice, and asking for media-col there gives the parent path back. The store is
// empty, so the answer cannot depend on stored values.
TEST(SettingsTest, MediaMembersAreNamedUnderMediaCol)
{
    SettingsFixture oFixture(false);
    const Settings& oSettings = oFixture.m_oSettings;
    struct Case
    {
        const char* pszName;
        FeatureIdWithContext oParent;
        DataModelIds::tagFeatureEnum eChild;
        FeatureIdWithContext oExpected;
    };
    const Case aoCases[] = {
        {"media-key at the top", Path({}), FEAT_MEDIA_KEY,
         Path({Feat(DataModelIds::FEAT_MEDIA_COL), Feat(FEAT_MEDIA_KEY)})},
        {"media-key in a collection", Path({Feat(FEAT_COVER_FRONT)}), FEAT_MEDIA_KEY,
         Path({Feat(FEAT_COVER_FRONT), Feat(DataModelIds::FEAT_MEDIA_COL), Feat(FEAT_MEDIA_KEY)})},
        {"media-key under media-col", Path({Feat(DataModelIds::FEAT_MEDIA_COL)}), FEAT_MEDIA_KEY,
         Path({Feat(DataModelIds::FEAT_MEDIA_COL), Feat(FEAT_MEDIA_KEY)})},
        {"media-col under media-col", Path({Feat(DataModelIds::FEAT_MEDIA_COL)}),
         DataModelIds::FEAT_MEDIA_COL, Path({Feat(DataModelIds::FEAT_MEDIA_COL)})},
        {"another feature", Path({Feat(FEAT_COVER_FRONT)}), FEAT_COPIES,
         Path({Feat(FEAT_COVER_FRONT), Feat(FEAT_COPIES)})},
    };
    for (const Case& oCase : aoCases)
    {
        SCOPED_TRACE(oCase.pszName);
        std::unique_ptr<SettingIdWithContext> poChild = oSettings.GetSettingIdWithContextForChild(
            oCase.oParent, FeatureId(oCase.eChild), false);
        // Has to stop the case on null, because the next line dereferences the pointer.
        ASSERT_NE(poChild, nullptr);
        EXPECT_TRUE(poChild->IsEqual(oCase.oExpected));
    }
}

// Follows one list through replacing, merging and emptying. The boolean result of the setters
// tells whether the list was changed, and it is checked next to the reports.
TEST(SettingsTest, ListsOfScalarsAreReplacedAndReadInOrder)
{
    SettingsFixture oFixture;
    Settings& oSettings = oFixture.m_oSettings;
    const FeatureIdWithContext oList = Path({Feat(FEAT_FINISHINGS)});
    // Built from five neighbouring enum numbers starting at VAL_FINISHING_3. All five have to be
    // options of this feature, since an option of another feature would be ignored and the count
    // of 5 below would fail.
    std::vector<ValueId> voFive;
    voFive.reserve(5);
    for (int i = 0; i < 5; ++i)
        voFive.emplace_back(static_cast<DataModelIds::tagValueEnum>(VAL_FINISHING_3 + i));
    EXPECT_TRUE(oSettings.SetListOfOptionValues(oList, voFive));
    // Called for its effect only: it sends out the report of the first write, so that Clear can
    // remove it. Left staged, that report would arrive together with the one counted below.
    oFixture.Delivered();
    oFixture.m_oObserver.Clear();
    // Replacing with an equal list empties it and appends again: a change,
    // reported once, with no item deleted.
    EXPECT_TRUE(oSettings.SetListOfOptionValues(oList, voFive));
    EXPECT_EQ(oSettings.GetNumberOfListItems(oList), 5u);
    EXPECT_EQ(oFixture.Delivered().Count(oList), 1u);
    oFixture.m_oObserver.Clear();

    const std::vector<ValueId> voTwo(voFive.begin(), voFive.begin() + 2);
    EXPECT_TRUE(oSettings.SetListOfOptionValues(oList, voTwo));
    // Holds an option that is not in the list, to show that the read replaces the vector's
    // contents instead of appending to them.
    std::vector<ValueId> voRead{ValueId(VAL_ONE_SIDED)};
    EXPECT_EQ(oSettings.GetListOfOptionValues(oList, voRead), SETTING_SPECIFIED);
    EXPECT_EQ(voRead, voTwo);
    EXPECT_EQ(oFixture.Delivered().Count(oList), 1u);

    // Merging adds only what is missing.
    EXPECT_TRUE(oSettings.AddToListOfOptionValues(oList, {voFive[1], voFive[4]}));
    // The list held options 0 and 1 of voFive. Of the merged options 1 and 4 the first is present
    // already, so only 4 is appended: three items, with the new one at index 2.
    EXPECT_EQ(oSettings.GetNumberOfListItems(oList), 3u);
    // An item of the list reads as an option.
    ValueId oItem;
    EXPECT_EQ(oSettings.GetOptionValue(Path({Feat(FEAT_FINISHINGS), Item(2)}), oItem),
              SETTING_SPECIFIED);
    EXPECT_EQ(oItem, voFive[4]);

    // Emptied, the list is no longer changed by an empty replacement.
    EXPECT_TRUE(oSettings.SetListOfOptionValues(oList, {}));
    // Empty over empty is the one replacement that reports no change; an equal list that is not
    // empty did return true above.
    EXPECT_FALSE(oSettings.SetListOfOptionValues(oList, {}));
}

// Both getters read the same stored list, once as pages without sign and once as signed numbers,
// so each stored range is checked in two forms.
TEST(SettingsTest, RangesAreHandedOutSmallerBoundFirst)
{
    SettingsFixture oFixture(false);
    Settings& oSettings = oFixture.m_oSettings;
    const FeatureIdWithContext oList = Path({Feat(FEAT_PAGE_RANGES)});
    // The first pair is given larger bound first and has to come back as 4 to 9. The second is in
    // order already but starts below zero.
    EXPECT_TRUE(oSettings.SetListOfIntegerRangeValues(oList, {{9, 4}, {-3, 2}}));
    std::vector<PageRange> voRead;
    EXPECT_EQ(oSettings.GetListOfRangesValue(oList, voRead), SETTING_SPECIFIED);
    ASSERT_EQ(voRead.size(), 2u);
    EXPECT_EQ(voRead[0], PageRange(4, 9));
    // No page is negative: the bound reads as page 0.
    EXPECT_EQ(voRead[1], PageRange(0, 2));
    // Capability ranges keep their sign.
    std::vector<RangeOfInteger> voSigned;
    EXPECT_EQ(oSettings.GetListOfIntegerRangesValue(oList, voSigned), SETTING_SPECIFIED);
    EXPECT_EQ(voSigned, (std::vector<RangeOfInteger>{{4, 9}, {-3, 2}}));
    // Pages past the signed maximum are stored as the maximum.
    EXPECT_TRUE(oSettings.SetListOfRangeValues(oList, {PageRange(1, 0xFFFFFFFFu)}));
    EXPECT_EQ(oSettings.GetListOfIntegerRangesValue(oList, voSigned), SETTING_SPECIFIED);
    // Converted to 32 bits with a sign, 0xFFFFFFFF would be -1 and sort below 1, giving the range
    // -1 to 1. Held at the maximum, 1 stays the smaller bound.
    EXPECT_EQ(voSigned, (std::vector<RangeOfInteger>{{1, 0x7FFFFFFF}}));
    // A list of another element kind reads as absent and leaves the vector alone.
    std::vector<CVString> vsRead{CVString(u"kept")};
    EXPECT_EQ(oSettings.GetListOfStringValues(oList, vsRead), SETTING_ABSENT);
    EXPECT_EQ(vsRead.size(), 1u);
}

// Item i holds the copies value i, so after the deletion each value tells which original item now
// stands at an index.
TEST(SettingsTest, DeletingItemsKeepsTheOthersInOrderUnderTheirNewIndexes)
{
    struct Case
    {
        const char* pszName;
        std::vector<std::uint32_t> vuDelete;
        std::vector<std::uint32_t> vuLeft;  // the copies values of the items left
    };
    // The indexes mean positions before the call. Deleting item 1 first would move the old item 3
    // to index 2, so taking 1 and 3 one after the other would remove the old item 4. In the last
    // case 5 is the length and has no effect, and the repeated 2 removes one item only, or the old
    // 3 would go too.
    const Case aoCases[] = {
        {"items 1 and 3", {1, 3}, {0, 2, 4}},
        {"items 3 and 1, given the other way", {3, 1}, {0, 2, 4}},
        {"the first", {0}, {1, 2, 3, 4}},
        {"one past the end and a repeat", {5, 2, 2}, {0, 1, 3, 4}},
    };
    for (const Case& oCase : aoCases)
    {
        SCOPED_TRACE(oCase.pszName);
        SettingsFixture oFixture;
        Settings& oSettings = oFixture.m_oSettings;
        for (int i = 0; i < 5; ++i)
            oSettings.SetIntegerValue(Path({Feat(FEAT_INSERT_SHEET), Item(i), Feat(FEAT_COPIES)}),
                                      static_cast<std::uint32_t>(i));
        std::vector<ListOfValuesItemId> voItems;
        for (std::uint32_t u : oCase.vuDelete)
            voItems.emplace_back(u);
        oSettings.DeleteListItems(Path({Feat(FEAT_INSERT_SHEET)}), voItems);
        // Stops the case on a wrong count, since the loop below compares index by index.
        ASSERT_EQ(oSettings.GetNumberOfListItems(Path({Feat(FEAT_INSERT_SHEET)})),
                  oCase.vuLeft.size());
        for (std::size_t i = 0; i < oCase.vuLeft.size(); ++i)
        {
            // No item holds 99, so a read that filled nothing is noticed.
            std::uint32_t u = 99;
            EXPECT_EQ(
                oSettings.GetIntegerValue(
                    Path({Feat(FEAT_INSERT_SHEET), Item(static_cast<int>(i)), Feat(FEAT_COPIES)}),
                    u),
                SETTING_SPECIFIED);
            EXPECT_EQ(u, oCase.vuLeft[i]);
        }
    }
}

TEST(SettingsTest, MovingItemsExchangesThemOnlyWithinTheList)
{
    SettingsFixture oFixture(false);
    Settings& oSettings = oFixture.m_oSettings;
    const FeatureIdWithContext oList = Path({Feat(FEAT_FINISHINGS)});
    const std::vector<ValueId> voValues{ValueId(VAL_FINISHING_3),
                                        ValueId(DataModelIds::VAL_FINISHINGS_7)};
    oSettings.SetListOfOptionValues(oList, voValues);
    // Valid positions are 0 and 1. A target equal to the length is not taken as a move to the end;
    // the list has to read back unchanged.
    oSettings.MoveListItem(oList, 0, 2);  // 2 is the length: nothing
    std::vector<ValueId> voRead;
    oSettings.GetListOfOptionValues(oList, voRead);
    EXPECT_EQ(voRead, voValues);
    // With two items, exchanging them and shifting one past the other give the same order, so this
    // check does not tell the two apart.
    oSettings.MoveListItem(oList, 0, 1);
    oSettings.GetListOfOptionValues(oList, voRead);
    EXPECT_EQ(voRead, (std::vector<ValueId>{voValues[1], voValues[0]}));
}

// The two scopes treat a write differently: while disabled, its report is dropped for good; while
// deferred, it is kept and sent when the last open scope ends. The value itself is stored in both
// cases.
TEST(SettingsTest, ScopesHoldBackOrSuppressReports)
{
    const FeatureIdWithContext oPath = Path({Feat(FEAT_COPIES)});
    {
        SCOPED_TRACE("disabled");
        SettingsFixture oFixture;
        {
            // Has to be a named object, so that it lives until the closing brace; a temporary
            // would end at the semicolon and the write below would be reported.
            const DisableSettingsNotifications oDisable(oFixture.m_oSettings.GetSettingsContext());
            oFixture.m_oSettings.SetIntegerValue(oPath, 1);
            EXPECT_EQ(oFixture.Delivered().Size(), 0u);
        }
        EXPECT_EQ(oFixture.Delivered().Size(), 0u);  // lost, not held
        // Writes 2 and not 1, because the disabled write did store 1 and writing an equal value
        // reports nothing.
        oFixture.m_oSettings.SetIntegerValue(oPath, 2);
        EXPECT_EQ(oFixture.Delivered().Count(oPath), 1u);
    }
    {
        SCOPED_TRACE("deferred twice");
        SettingsFixture oFixture;
        {
            const DeferSettingsNotifications oOuter(oFixture.m_oSettings.GetSettingsContext());
            {
                // The scopes nest: the end of the inner one must not release the report while the
                // outer one is still open.
                const DeferSettingsNotifications oInner(oFixture.m_oSettings.GetSettingsContext());
                oFixture.m_oSettings.SetIntegerValue(oPath, 1);
            }
            EXPECT_EQ(oFixture.Delivered().Count(oPath), 0u);
        }
        EXPECT_EQ(oFixture.Delivered().Count(oPath), 1u);
    }
}

// A setting may hold the wildcard as a placeholder while it is unspecified. Marking it as
// specified needs a real option, which the store then gets from the default values provider.
TEST(SettingsTest, MakingThePlaceholderOptionSpecifiedTakesTheInitialValue)
{
    struct SidesDefault final : IDefaultValuesProvider
    {
        // Gives the caller a new value to own, or null for a feature without a default here.
        std::unique_ptr<AttributeValue> GetFeatureDefaultAttributeValue(
            const FeatureIdWithContext& oPath) override
        {
            if (oPath.GetSetting().GetFeatureEnum() != FEAT_SIDES)
                return nullptr;
            return std::make_unique<OptionValue>(ValueId(VAL_ONE_SIDED));
        }
    } oDefaults;
    // The provider is declared before the fixture that receives its address, so it is destroyed
    // after the fixture.
    SettingsFixture oFixture(true, &oDefaults);
    Settings& oSettings = oFixture.m_oSettings;
    const FeatureIdWithContext oPath = Path({Feat(FEAT_SIDES)});
    oSettings.SetOptionValue(oPath, ValueId(), false);  // the placeholder 5001
    // Starts with a concrete option, so that the wildcard found below must come from the read.
    ValueId oValue(VAL_FINISHING_3);
    EXPECT_EQ(oSettings.GetOptionValue(oPath, oValue), SETTING_UNSPECIFIED);
    EXPECT_TRUE(oValue.IsWildcard());
    // The state goes from unspecified to specified and the value from the wildcard to the
    // provider's one-sided option, without any value being passed in.
    oSettings.SetIsSpecified(oPath, true);
    EXPECT_EQ(oSettings.GetOptionValue(oPath, oValue), SETTING_SPECIFIED);
    EXPECT_EQ(oValue, ValueId(VAL_ONE_SIDED));
}

// Needs three separate proofs: a write to the copy leaves the original at 1, assigning the store
// to itself keeps that 1, and assigning the copy brings its 2 over.
TEST(SettingsTest, CopiesAreDeepAndSelfAssignmentChangesNothing)
{
    SettingsFixture oFixture;
    Settings& oSettings = oFixture.m_oSettings;
    const FeatureIdWithContext oPath = Path({Feat(FEAT_COVER_FRONT), Feat(FEAT_COPIES)});
    oSettings.SetIntegerValue(oPath, 1);
    oFixture.Delivered();
    oFixture.m_oObserver.Clear();

    // The copy reports through the same managers as the original.
    Settings oCopy(oSettings);
    oCopy.SetIntegerValue(oPath, 2);
    std::uint32_t u = 0;
    oSettings.GetIntegerValue(oPath, u);
    EXPECT_EQ(u, 1u);
    // The copy's write is staged with the shared managers. It is sent out here, so that the count
    // after the self-assignment cannot pick it up.
    oFixture.Delivered();

    // Both sides of the assignment name the same object. An assignment that emptied its target
    // before reading the source would lose the value here.
    Settings& oSame = oSettings;
    oSettings = oSame;
    oSettings.GetIntegerValue(oPath, u);
    EXPECT_EQ(u, 1u);
    oFixture.m_oObserver.Clear();
    EXPECT_EQ(oFixture.Delivered().Count(oPath), 0u);

    // Assignment imports the other store's values and reports them.
    oSettings = oCopy;
    oSettings.GetIntegerValue(oPath, u);
    EXPECT_EQ(u, 2u);
    // The original held 1 and the copy 2, so this member differs and is reported once; the count
    // was cleared before.
    EXPECT_EQ(oFixture.Delivered().Count(oPath), 1u);
}

TEST(SettingsTest, ReadsAmongManyTopLevelFeaturesFollowEveryChange)
{
    // Every top-level integer of the vocabulary (the root's buckets split as they come),
    // each read after every kind of change: a replaced value, a cleared one,
    // and the stores that a copy, an assignment and an import make.
    SettingsFixture oFixture(false);
    Settings& oSettings = oFixture.m_oSettings;
    std::vector<FeatureIdWithContext> voPaths;
    for (std::int32_t i = 3; i < 1096; ++i)
    {
        const auto e = static_cast<DataModelIds::tagFeatureEnum>(i);
        // The existence check comes first, so that no FeatureId is built here from a number that
        // names no feature. What passes are the features whose syntax is integer.
        if (FeatureId::DoesFeatureIdExist(e) && FeatureId(e).GetUniqueSyntax() == AVTE_INTEGER)
            voPaths.push_back(Path({Feat(e)}));
    }
    // With an empty list the loops below would check nothing and still pass.
    ASSERT_GT(voPaths.size(), 50u);
    // Works out the expected result from the index. With offset 1000, index 7 reads 1007
    // specified, 9 reads 9 specified, 10 reads 1010 unspecified and 15 reads 15 unspecified.
    // Offset 0 stands for the first round, in which nothing has been replaced or cleared.
    auto fnCheck = [&voPaths](const Settings& o, const char* pszStore, std::uint32_t uOffset)
    {
        SCOPED_TRACE(pszStore);
        for (std::uint32_t u = 0; u < voPaths.size(); ++u)
        {
            SCOPED_TRACE(u);
            std::uint32_t uValue = 0;
            const SettingStateEnum eState = o.GetIntegerValue(voPaths[u], uValue);
            EXPECT_EQ(uValue, u % 3 == 0 ? u : u + uOffset);
            EXPECT_EQ(eState, u % 5 == 0 && uOffset != 0 ? SETTING_UNSPECIFIED : SETTING_SPECIFIED);
        }
    };
    for (std::uint32_t u = 0; u < voPaths.size(); ++u)
        oSettings.SetIntegerValue(voPaths[u], u);
    fnCheck(oSettings, "written", 0);
    for (std::uint32_t u = 0; u < voPaths.size(); ++u)
        if (u % 3 != 0)
            oSettings.SetIntegerValue(voPaths[u], u + 1000);
    // Clearing a scalar keeps its value and only makes it unspecified, so index 5 still has to
    // read 1005. Every fifth index is taken, independently of the replaced ones, which gives all
    // four mixtures of the two changes.
    for (std::uint32_t u = 0; u < voPaths.size(); u += 5)
        oSettings.SetOrClearValue(nullptr, voPaths[u]);
    fnCheck(oSettings, "replaced and cleared", 1000);
    // From here on the same expectations are applied to stores filled in three other ways, so
    // unspecified marks have to travel along with the values.
    const Settings oCopy(oSettings);
    fnCheck(oCopy, "a copy", 1000);
    SettingsFixture oOther(false);
    oOther.m_oSettings = oSettings;
    fnCheck(oOther.m_oSettings, "assigned", 1000);
    SettingsFixture oImported(false);
    oImported.m_oSettings.ImportSettings(oSettings, nullptr);
    fnCheck(oImported.m_oSettings, "imported", 1000);

    // A path read at the top level and then made longer names the nested
    // setting: what the path kept for its first read does not answer the next.
    const FeatureIdWithContext oNested = Path({Feat(FEAT_COVER_FRONT), Feat(FEAT_COPIES)});
    oSettings.SetIntegerValue(Path({Feat(FEAT_COPIES)}), 3);
    oSettings.SetIntegerValue(oNested, 4);
    FeatureIdWithContext oPath = Path({Feat(FEAT_COVER_FRONT)});
    std::uint32_t uValue = 0;
    // The path names a collection at this point, so an integer read finds nothing. The top-level
    // copies hold 3 and the nested ones 4, which lets the read after the push show which setting
    // was found.
    EXPECT_EQ(oSettings.GetIntegerValue(oPath, uValue), SETTING_ABSENT);
    oPath.PushFeature(FeatureId(FEAT_COPIES));
    EXPECT_EQ(oSettings.GetIntegerValue(oPath, uValue), SETTING_SPECIFIED);
    EXPECT_EQ(uValue, 4u);
}

// Clearing depends on the kind: a list loses its items, a scalar keeps its last value and becomes
// unspecified.
TEST(SettingsTest, ClearingEmptiesListsAndUnspecifiesScalars)
{
    SettingsFixture oFixture(false);
    Settings& oSettings = oFixture.m_oSettings;
    const FeatureIdWithContext oList = Path({Feat(FEAT_FINISHINGS)});
    const FeatureIdWithContext oScalar = Path({Feat(FEAT_COPIES)});
    oSettings.SetListOfOptionValues(oList, {ValueId(VAL_FINISHING_3)});
    oSettings.SetIntegerValue(oScalar, 5);
    oSettings.SetOrClearValue(nullptr, oList);
    oSettings.SetOrClearValue(nullptr, oScalar);
    EXPECT_EQ(oSettings.GetNumberOfListItems(oList), 0u);
    std::uint32_t u = 0;
    EXPECT_EQ(oSettings.GetIntegerValue(oScalar, u), SETTING_UNSPECIFIED);
    EXPECT_EQ(u, 5u);

    // Copying from a missing setting clears the target.
    oSettings.SetIntegerValue(oScalar, 6);
    // Cover-front was never written, so there is no source. The write of 6 made the target
    // specified again, and the copy has to take that away.
    oSettings.CopyValue(Path({Feat(FEAT_COVER_FRONT), Feat(FEAT_COPIES)}), oScalar);
    EXPECT_EQ(oSettings.GetIntegerValue(oScalar, u), SETTING_UNSPECIFIED);
}

TEST(SettingsTest, CollectionCopiesCarryTheirMembers)
{
    SettingsFixture oFixture(false);
    Settings& oSettings = oFixture.m_oSettings;
    oSettings.SetIntegerValue(Path({Feat(FEAT_COVER_FRONT), Feat(FEAT_COPIES)}), 3);
    oSettings.SetStringValue(Path({Feat(FEAT_COVER_FRONT), Feat(FEAT_JOB_NAME)}), CVString(u"x"));
    const FeatureIdWithContext oTarget = Path({Feat(FEAT_INSERT_SHEET), Item(0)});
    // The last argument lists the members to leave out. The target item does not exist yet and is
    // appended by the copy, item 0 being the next index of an empty list.
    oSettings.CopyCollectionValue(Path({Feat(FEAT_COVER_FRONT)}), oTarget,
                                  {FeatureId(FEAT_JOB_NAME)});
    std::uint32_t u = 0;
    EXPECT_EQ(
        oSettings.GetIntegerValue(Path({Feat(FEAT_INSERT_SHEET), Item(0), Feat(FEAT_COPIES)}), u),
        SETTING_SPECIFIED);
    EXPECT_EQ(u, 3u);
    CVString s;
    EXPECT_EQ(
        oSettings.GetStringValue(Path({Feat(FEAT_INSERT_SHEET), Item(0), Feat(FEAT_JOB_NAME)}), s),
        SETTING_ABSENT);
    // Source and target differ in job-name alone: they are equal while it is left out of the
    // comparison and different once nothing is left out.
    EXPECT_TRUE(oSettings.AreValuesEqualExceptFor(Path({Feat(FEAT_COVER_FRONT)}), oTarget,
                                                  {FeatureId(FEAT_JOB_NAME)}));
    EXPECT_FALSE(oSettings.AreValuesEqualExceptFor(Path({Feat(FEAT_COVER_FRONT)}), oTarget, {}));
}

TEST(SettingsTest, ValuesAcrossListItemsAreDistinct)
{
    SettingsFixture oFixture(false);
    Settings& oSettings = oFixture.m_oSettings;
    const std::uint32_t auValues[] = {2, 5, 2};
    for (int i = 0; i < 3; ++i)
        oSettings.SetIntegerValue(Path({Feat(FEAT_INSERT_SHEET), Item(i), Feat(FEAT_COPIES)}),
                                  auValues[i]);
    SetOfSharedAttributeValues oValues;
    // The path names item 0, but the member is looked up in every item of that list. The values 2,
    // 5 and 2 have to give two entries, so equal values of different items count as one.
    oSettings.GetSetOfValuesAcrossListItems(
        Path({Feat(FEAT_INSERT_SHEET), Item(0), Feat(FEAT_COPIES)}), oValues);
    ASSERT_EQ(oValues.size(), 2u);
    // The set holds pointers to the values, hence the double dereference. The cast to IntegerValue
    // holds because copies is an integer setting.
    EXPECT_EQ(static_cast<const IntegerValue&>(**oValues.begin()).GetValue(), 2);
}

TEST(SettingsTest, TheItemsOfAListAreItsContextSet)
{
    SettingsFixture oFixture(false);
    Settings& oSettings = oFixture.m_oSettings;
    const FeatureIdWithContext oList = Path({Feat(FEAT_INSERT_SHEET)});
    // A list that does not exist yet gives an empty set.
    EXPECT_EQ(oSettings.GetContextSetOfListItems(oList).GetSize(), 0u);
    for (int i = 0; i < 3; ++i)
        oSettings.SetIntegerValue(Path({Feat(FEAT_INSERT_SHEET), Item(i), Feat(FEAT_COPIES)}), 1);
    // The entries are paths of the items themselves, [insert-sheet, item i] without the copies
    // member, and they stand in the order of the items.
    const ContextSet oSet = oSettings.GetContextSetOfListItems(oList);
    EXPECT_EQ(oSet.GetSize(), 3u);
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(oSet.GetContexts()[static_cast<std::size_t>(i)]->IsEqual(
            Path({Feat(FEAT_INSERT_SHEET), Item(i)})));
}

// Changes are staged under paths that contain item indexes, so deleting an item has to rename or
// drop what is still waiting, or reports would name the wrong item.
TEST(SettingsTest, StagedChangesFollowTheItemsThatMoveUp)
{
    SettingsFixture oFixture;
    Settings& oSettings = oFixture.m_oSettings;
    for (int i = 0; i < 3; ++i)
        oSettings.SetIntegerValue(Path({Feat(FEAT_INSERT_SHEET), Item(i), Feat(FEAT_COPIES)}),
                                  static_cast<std::uint32_t>(i));
    // Nothing delivered yet: the three changes are staged.
    oSettings.DeleteListItem(Path({Feat(FEAT_INSERT_SHEET), Item(1)}));
    // Nothing is sent out before this call, after the deletion. The change of the deleted item
    // must be gone and that of the old item 2 renamed, leaving exactly one report under item 1.
    RecordingObserver& oObserver = oFixture.Delivered();
    EXPECT_EQ(oObserver.Count(Path({Feat(FEAT_INSERT_SHEET), Item(0), Feat(FEAT_COPIES)})), 1u);
    // The old item 2 is item 1 now; nothing is left under item 2.
    EXPECT_EQ(oObserver.Count(Path({Feat(FEAT_INSERT_SHEET), Item(1), Feat(FEAT_COPIES)})), 1u);
    EXPECT_EQ(oObserver.Count(Path({Feat(FEAT_INSERT_SHEET), Item(2), Feat(FEAT_COPIES)})), 0u);
    std::uint32_t u = 0;
    EXPECT_EQ(
        oSettings.GetIntegerValue(Path({Feat(FEAT_INSERT_SHEET), Item(1), Feat(FEAT_COPIES)}), u),
        SETTING_SPECIFIED);
    // Item i was written with the value i, so 2 shows that the old item 2 now stands at index 1.
    EXPECT_EQ(u, 2u);
}

// Renumbering the items forces held-back changes out early, as their old paths stop being right.
// Both cases start with a change under item 2: deleting item 0 makes it item 1, moving it to the
// front makes it item 0.
TEST(SettingsTest, DeferredChangesUnderMovedItemsAreSentUnderTheirNewIndexAtOnce)
{
    const auto fnCopies = [](int i) {
        return Path({Feat(FEAT_INSERT_SHEET), Item(i), Feat(FEAT_COPIES)});
    };
    const struct
    {
        const char* pszName;
        std::function<void(Settings&)> fnMove;
        int iNewIndex;  ///< of the change made under item 2
    } aCases[] = {
        {"item 0 deleted",
         [](Settings& o) {
             o.DeleteListItem(Path({Feat(FEAT_INSERT_SHEET), Item(0)}));
         },
         1},
        {"item 2 moved to the front",
         [](Settings& o) { o.MoveListItem(Path({Feat(FEAT_INSERT_SHEET)}), 2, 0); }, 0},
    };
    for (const auto& oCase : aCases)
    {
        SCOPED_TRACE(oCase.pszName);
        SettingsFixture oFixture;
        Settings& oSettings = oFixture.m_oSettings;
        // All items hold 1, so the later write of 5 is a real change under item 2 and neither of
        // the other items has one waiting.
        for (int i = 0; i < 3; ++i)
            oSettings.SetIntegerValue(fnCopies(i), 1);
        oFixture.Delivered().Clear();
        {
            const DeferSettingsNotifications oDefer(oSettings.GetSettingsContext());
            oSettings.SetIntegerValue(fnCopies(2), 5);
            EXPECT_EQ(oFixture.Delivered().Count(fnCopies(2)), 0u);  // held back
            EXPECT_TRUE(oSettings.GetSettingsContext().IsSettingChangeDeferred(
                fnCopies(2), DataModelIds::FEAT_CHANGE_VALUE_CHANGED));
            oCase.fnMove(oSettings);
            // The held-back change went out under the item's new index while
            // the deferral is still open.
            EXPECT_EQ(oFixture.Delivered().Count(fnCopies(oCase.iNewIndex)), 1u);
            // Sending the change early does not end the deferral: under the new index the setting
            // still counts as deferred.
            EXPECT_TRUE(oSettings.GetSettingsContext().IsSettingChangeDeferred(
                fnCopies(oCase.iNewIndex), DataModelIds::FEAT_CHANGE_VALUE_CHANGED));
        }
    }
}

TEST(SettingsTest, StatusFeaturesOfASpecifiedCollectionAreCollected)
{
    // Answers no to all five questions, so nothing can be collected on account of a flag set by
    // these policies.
    struct Policies final : FeaturePolicies
    {
        Policies() : FeaturePolicies(DataModelIds::DM_MODE_DOCUMENT) {}
        bool IsRequired(const SettingIdWithContext&, bool) const override { return false; }
        bool IsReadOnly(const SettingIdWithContext&, bool) const override { return false; }
        bool IsExportVpifCapable(const SettingIdWithContext&) const override { return false; }
        bool IsImportVpifCapable(const SettingIdWithContext&) const override { return false; }
        bool IsPrintedVpifCapable(const SettingIdWithContext&) const override { return false; }
    } oPolicies;
    // Built without the fixture in order to pass the policies in. They are declared first and so
    // outlive the store that is given their address.
    Settings oSettings(SettingsContext(DataModelIds::SETTINGS_CURRENT, nullptr, nullptr, nullptr,
                                       nullptr, nullptr, &oPolicies, nullptr, true,
                                       IOECONTEXT_EXCLUSIVE, DEFAULT_SETTINGS_ACTIVE));
    const FeatureIdWithContext oCollection = Path({Feat(FEAT_COVER_FRONT)});
    // The creation time is a status feature, the copies are not.
    oSettings.SetDateTimeValue(Path({Feat(FEAT_COVER_FRONT), Feat(FEAT_CREATION_TIME)}), UtcTime());
    oSettings.SetIntegerValue(Path({Feat(FEAT_COVER_FRONT), Feat(FEAT_COPIES)}), 1);
    SharedFeatureIdSet oSet;
    oSettings.CollectSpecifiedStatusFeatures(oCollection, oSet);
    EXPECT_EQ(oSet.GetSize(), 1u);
    EXPECT_TRUE(oSet.IsFeatureIdInSet(FEAT_CREATION_TIME));

    // Nothing from a collection that is not specified.
    oSettings.SetIsSpecified(oCollection, false);
    // A second set, because oSet already holds the creation time and could not show that nothing
    // was added.
    SharedFeatureIdSet oNone;
    oSettings.CollectSpecifiedStatusFeatures(oCollection, oNone);
    EXPECT_TRUE(oNone.IsEmpty());
}

// Asking for sending while disabled lets through the changes of a list of collections alone. The
// first write makes the list, its item 0 and the member; the member stays silent, and so does the
// top-level integer.
TEST(SettingsTest, WhileDisabledOnlyListsOfCollectionsReportWhenAskedTo)
{
    SettingsFixture oFixture;
    Settings& oSettings = oFixture.m_oSettings;
    const FeatureIdWithContext oList = Path({Feat(FEAT_INSERT_SHEET)});
    const FeatureIdWithContext oLeaf = Path({Feat(FEAT_INSERT_SHEET), Item(0), Feat(FEAT_COPIES)});
    {
        const DisableSettingsNotifications oDisable(oSettings.GetSettingsContext());
        // Set while the disabling scope is open and before the writes, since it has to be in force
        // when they happen.
        oSettings.GetSettingsContext().SetSendWhileDisabled(true);
        oSettings.SetIntegerValue(oLeaf, 1);
        oSettings.SetIntegerValue(Path({Feat(FEAT_COPIES)}), 1);
    }
    RecordingObserver& oObserver = oFixture.Delivered();
    EXPECT_GE(oObserver.Count(oList), 1u);
    EXPECT_EQ(oObserver.Count(oLeaf), 0u);
    EXPECT_EQ(oObserver.Count(Path({Feat(FEAT_COPIES)})), 0u);
}

// The job feature alone and the empty path have to mean the same thing, the root collection, for
// writing as well as for counting and asking.
TEST(SettingsTest, TheJobLevelFeatureAloneNamesTheRoot)
{
    SettingsFixture oFixture(false);
    Settings& oSettings = oFixture.m_oSettings;
    FeatureIdWithContext oJob;
    oJob.SetFeatureId(FeatureId(DataModelIds::FEAT_JOB));
    auto poCollection = std::make_unique<ListOfAttributes>();
    poCollection->AddAttribute(
        std::make_unique<Attribute>(FeatureId(FEAT_COPIES), std::make_unique<IntegerValue>(4)));
    // The same collection is written through both paths; it is passed by reference, so it is still
    // there for the second round. One member after each round shows that the root's contents are
    // replaced and not added to.
    for (const FeatureIdWithContext& oPath : {oJob, Path({})})
    {
        oSettings.SetValueFromCopy(oPath, *poCollection);
        EXPECT_EQ(oSettings.GetNumberOfListItems(oPath), 1u);
        EXPECT_TRUE(oSettings.IsSettingSpecified(oPath));
    }
    std::uint32_t u = 0;
    EXPECT_EQ(oSettings.GetIntegerValue(Path({Feat(FEAT_COPIES)}), u), SETTING_SPECIFIED);
    EXPECT_EQ(u, 4u);
}

// Random writes, deletions, moves and copies over paths of every shape, well
// formed or not: every operation either works or refuses with
// ExceptionFeatureNotFound, and every read afterwards answers.
TEST(SettingsTest, ArbitraryOperationsOnArbitraryPathsStaySafe)
{
    // Mixes integer, option and string settings with a list of scalars, a collection and a list of
    // collections, so that many random paths put a member or an item where the parent cannot hold
    // it.
    const DataModelIds::tagFeatureEnum aeFeatures[] = {FEAT_COPIES,
                                                       FEAT_SIDES,
                                                       FEAT_JOB_NAME,
                                                       FEAT_FINISHINGS,
                                                       FEAT_COVER_FRONT,
                                                       FEAT_INSERT_SHEET,
                                                       DataModelIds::FEAT_MEDIA_COL,
                                                       FEAT_MEDIA_KEY};
    SettingsFixture oFixture;
    Settings& oSettings = oFixture.m_oSettings;
    // A fixed seed lets one build go through the same steps on each run, so a failing step can be
    // reached again.
    std::uint32_t uiSeed = 12345;
    auto fnNext = [&uiSeed](std::uint32_t uModulus)
    {
        // The multiplication is meant to overflow; unsigned arithmetic wraps at 32 bits by
        // definition.
        uiSeed = uiSeed * 1103515245u + 12345u;
        // Takes the upper half, because the low bits of such a generator repeat quickly: the
        // lowest one merely alternates between 0 and 1.
        return (uiSeed >> 16) % uModulus;
    };
    auto fnPath = [&]()
    {
        FeatureIdWithContext oPath;
        // One to four steps. About one step in three is an item index from 0 to 2, the others are
        // features, so paths that start with an item or hold two items in a row occur too.
        const std::uint32_t uLength = 1 + fnNext(4);
        for (std::uint32_t u = 0; u < uLength; ++u)
        {
            if (fnNext(3) == 0)
                oPath.PushListOfValuesItemId(ListOfValuesItemId(fnNext(3)));
            else
                oPath.PushSetting(FeatureId(aeFeatures[fnNext(std::size(aeFeatures))]));
        }
        return oPath;
    };
    // Keeps the refused paths as well, so that the reads at the end also cover settings that were
    // never made.
    std::vector<FeatureIdWithContext> voSeen;
    for (int iStep = 0; iStep < 3000; ++iStep)
    {
        const FeatureIdWithContext oPath = fnPath();
        voSeen.push_back(oPath);
        try
        {
            switch (fnNext(9))
            {
                case 0:
                    // Draws from five values only, so equal values are written again now and then,
                    // as well as different ones.
                    oSettings.SetIntegerValue(oPath, fnNext(5));
                    break;
                case 1:
                    oSettings.SetStringValue(oPath, CVString(u"s"));
                    break;
                case 2:
                    oSettings.SetIsSpecified(oPath, fnNext(2) == 0);
                    break;
                case 3:
                    oSettings.SetListOfOptionValues(oPath, {ValueId(VAL_FINISHING_3)});
                    break;
                case 4:
                    oSettings.DeleteListItem(oPath);
                    break;
                case 5:
                    oSettings.MoveListItem(oPath, fnNext(3), fnNext(3));
                    break;
                case 6:
                    oSettings.CopyValue(fnPath(), oPath);
                    break;
                case 7:
                    oSettings.SetOrClearValue(nullptr, oPath);
                    break;
                default:
                    oSettings.CopyCollectionValue(fnPath(), oPath, {FeatureId(FEAT_COPIES)});
                    break;
            }
        }
        catch (const ExceptionFeatureNotFound&)
        {
            // A path that cannot be made is refused; nothing else may throw.
        }
        // Delivers only at every hundredth step, so that in between many staged changes meet
        // deletions and moves that renumber their items.
        if (iStep % 100 == 0)
            oFixture.Delivered();
    }
    // These reads stand outside the try block: on any path, possible or not, they have to return.
    // The results are not compared, since the random run has no expected values.
    for (const FeatureIdWithContext& oPath : voSeen)
    {
        std::uint32_t u = 0;
        CVString s;
        std::vector<ValueId> vo;
        SettingStateEnum eState = SETTING_ABSENT;
        oSettings.GetIntegerValue(oPath, u);
        oSettings.GetStringValue(oPath, s);
        oSettings.GetListOfOptionValues(oPath, vo);
        oSettings.CloneAttributeValue(oPath, eState);
        oSettings.GetNumberOfListItems(oPath);
        oSettings.IsSettingSpecified(oPath);
    }
    // Shows that the run did real work; if every operation had been refused, the checks above
    // would pass without testing much.
    EXPECT_FALSE(oSettings.GetRootListOfAttributes().IsEmpty());
    EXPECT_GT(oFixture.Delivered().Size(), 0u);
}
