/*
 * Checks how Covers keeps the option and the two covers in step, and how the covers' summary lines
 * sort and compare. The fixture owns a TestDataModel: Write puts a starting state into its current
 * settings, Deliver passes notifications on to the observers, and Read takes the state back as one
 * value to compare. In the table test the start is written and delivered before a Covers exists,
 * so what it then reacts to is the change under test. The result is read after a second Deliver,
 * because the reactions are driven by notifications.
 */
#include "datamodel/specialpages/covers.h"

#include "datamodel/attributes/valueid.h"
#include "datamodel/featureref/featureref_testsupport.h"
#include "datamodel/settings/settings.h"
#include "datamodel/specialpages/specialpages.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{

using DataModelIds::tagFeatureEnum;
using DataModelIds::tagValueEnum;

using DataModelIds::FEAT_COVER_BACK;
using DataModelIds::FEAT_COVER_FRONT;
using DataModelIds::FEAT_SIDES;
constexpr auto FEAT_COVER_OPTIONS = DataModelIds::FEAT_VDRV_COVER_OPTIONS;
constexpr auto FEAT_IMPORT_ENABLED = DataModelIds::FEAT_VDRV_PRIV_UI_IMPORT_ENABLED;
constexpr auto ONE = DataModelIds::VAL_SIDES_ONE_SIDED;
constexpr auto TWO = DataModelIds::VAL_TWO_SIDED_LONG_EDGE;
// In a state to be written this means the setting is left alone; in a state read back it means the
// setting is not specified. Rows whose change takes no value carry it too.
constexpr auto UNSET = static_cast<tagValueEnum>(0);
constexpr auto NONE = DataModelIds::VAL_COVER_NONE;
constexpr auto FRONT_ONLY = DataModelIds::VAL_COVER_FRONT_ONLY;
constexpr auto BACK_ONLY = DataModelIds::VAL_COVER_BACK_ONLY;
constexpr auto BOTH_SAME = DataModelIds::VAL_COVER_BOTH_SAME;
constexpr auto BOTH_DIFFERENT = DataModelIds::VAL_COVER_BOTH_DIFFERENT;

FeatureIdWithContext P(tagFeatureEnum e)
{
    return FeatureIdWithContext(FeatureId(e));
}

// The sides setting sits under the cover: P gives the cover's own path and the push adds one
// element to this copy.
FeatureIdWithContext SidesOf(tagFeatureEnum eCover)
{
    FeatureIdWithContext oPath = P(eCover);
    oPath.PushSetting(FeatureId(FEAT_SIDES));
    return oPath;
}

/// The covers as the tests see them: the option and each cover's sides
/// (UNSET: the cover is not specified).
struct State
{
    tagValueEnum eOption;
    tagValueEnum eFront;
    tagValueEnum eBack;
    bool operator==(const State&) const = default;
};

// GoogleTest finds this by argument-dependent lookup, so a failed EXPECT_EQ shows three labelled
// values instead of the bytes of the struct.
void PrintTo(const State& o, std::ostream* poStream)
{
    *poStream << "{option " << o.eOption << ", front " << o.eFront << ", back " << o.eBack << "}";
}

enum class Change
{
    Option,       ///< the option is set to the value
    Front,        ///< the front cover's sides is set to the value
    Back,         ///< the back cover's sides is set to the value
    BackOff,      ///< the back cover is made unspecified
    DeleteFront,  ///< the front cover's item is deleted
};

class CoversTest : public ::testing::Test
{
protected:
    CoversTest() { Reset(); }
    /// A new data model in which the covers are supported.
    void Reset()
    {
        // The whole model is replaced, so a reference obtained from Current before this must not
        // be used afterwards.
        m_poModel = std::make_unique<TestDataModel>();
        // Covers holds a support flag for the option and for both covers, and AllSupported asks
        // for the three together, so they are declared supported before a Covers is built. The
        // import flag is declared the same way.
        for (tagFeatureEnum e :
             {FEAT_COVER_FRONT, FEAT_COVER_BACK, FEAT_COVER_OPTIONS, FEAT_IMPORT_ENABLED})
            m_poModel->m_oCapabilities.AddListOfFeaturesSupportedCapability(FeatureIdWithContext(),
                                                                            FeatureId(e), true);
    }
    Settings& Current() { return m_poModel->m_oCurrent; }

    // Meant for a fresh model: an UNSET member is skipped, not cleared, so a value from an earlier
    // state would stay. The tests also rely on a written sides value making its cover specified,
    // since nothing here specifies the cover itself.
    void Write(const State& o)
    {
        if (o.eFront != UNSET)
            Current().SetOptionValue(SidesOf(FEAT_COVER_FRONT), ValueId(o.eFront));
        if (o.eBack != UNSET)
            Current().SetOptionValue(SidesOf(FEAT_COVER_BACK), ValueId(o.eBack));
        if (o.eOption != UNSET)
            Current().SetOptionValue(P(FEAT_COVER_OPTIONS), ValueId(o.eOption));
    }

    // The cover is asked for before its sides, so a deleted cover reads as UNSET whatever its
    // sides may still hold.
    tagValueEnum Sides(tagFeatureEnum eCover)
    {
        if (!Current().IsSettingSpecified(P(eCover)))
            return UNSET;
        ValueId o;
        Current().GetOptionValue(SidesOf(eCover), o);
        return o.GetValueEnum();
    }

    State Read()
    {
        ValueId oOption;
        const bool fOption =
            Current().GetOptionValue(P(FEAT_COVER_OPTIONS), oOption) == SETTING_SPECIFIED;
        return {fOption ? oOption.GetValueEnum() : UNSET, Sides(FEAT_COVER_FRONT),
                Sides(FEAT_COVER_BACK)};
    }

    // The number of rounds is fixed and does not depend on what is still waiting, so a chain of
    // reactions has to settle within four of them before Read is called.
    void Deliver()
    {
        // Each reaction raises its own notifications, delivered in turn.
        for (int i = 0; i < 4; ++i)
            m_poModel->NotifyObservers();
    }

    std::unique_ptr<TestDataModel> m_poModel;
};

TEST_F(CoversTest, OptionAndCoversFollowEachOther)
{
    struct Case
    {
        const char* pszName;
        State oBefore;
        bool fImport;
        Change eChange;
        // Read for Option, Front and Back; BackOff and DeleteFront ignore it.
        tagValueEnum eValue;
        State oAfter;
    };
    // The import rows reverse the direction of control. From {BOTH_DIFFERENT, ONE, TWO}, setting
    // the back to ONE leaves the option alone in normal use, but with the import flag on the
    // option follows the covers and becomes BOTH_SAME. Likewise, from {BOTH_SAME, ONE, ONE}, a
    // back set to TWO normally pulls the front to TWO, while an import keeps ONE and TWO and turns
    // the option to BOTH_DIFFERENT.
    const Case aCases[] = {
        {"front only",
         {UNSET, ONE, ONE},
         false,
         Change::Option,
         FRONT_ONLY,
         {FRONT_ONLY, ONE, UNSET}},
        {"none", {UNSET, ONE, ONE}, false, Change::Option, NONE, {NONE, UNSET, UNSET}},
        {"both same copies the front",
         {UNSET, ONE, TWO},
         false,
         Change::Option,
         BOTH_SAME,
         {BOTH_SAME, ONE, ONE}},
        {"both same with only a back copies the back",
         {UNSET, UNSET, TWO},
         false,
         Change::Option,
         BOTH_SAME,
         {BOTH_SAME, TWO, TWO}},
        {"both same: an edited back goes to the front",
         {BOTH_SAME, ONE, ONE},
         false,
         Change::Back,
         TWO,
         {BOTH_SAME, TWO, TWO}},
        {"both same: an edited front goes to the back",
         {BOTH_SAME, ONE, ONE},
         false,
         Change::Front,
         TWO,
         {BOTH_SAME, TWO, TWO}},
        {"both different stays when the covers become equal",
         {BOTH_DIFFERENT, ONE, TWO},
         false,
         Change::Back,
         ONE,
         {BOTH_DIFFERENT, ONE, ONE}},
        {"import: equal covers are the same",
         {BOTH_DIFFERENT, ONE, TWO},
         true,
         Change::Back,
         ONE,
         {BOTH_SAME, ONE, ONE}},
        {"import: different covers are different",
         {BOTH_SAME, ONE, ONE},
         true,
         Change::Back,
         TWO,
         {BOTH_DIFFERENT, ONE, TWO}},
        {"a back made unspecified leaves the front only",
         {BOTH_DIFFERENT, ONE, TWO},
         false,
         Change::BackOff,
         UNSET,
         {FRONT_ONLY, ONE, UNSET}},
        {"deleting the front keeps the back",
         {BOTH_DIFFERENT, ONE, TWO},
         false,
         Change::DeleteFront,
         UNSET,
         {BACK_ONLY, UNSET, TWO}},
        {"deleting the only cover",
         {FRONT_ONLY, ONE, UNSET},
         false,
         Change::DeleteFront,
         UNSET,
         {NONE, UNSET, UNSET}},
    };
    for (const Case& c : aCases)
    {
        SCOPED_TRACE(c.pszName);
        // Rows must not see each other's settings. The Covers of the row before is already
        // destroyed here, as it is local to the loop body, so it does not outlive the model it
        // points to.
        Reset();
        Write(c.oBefore);
        Deliver();
        Covers oCovers(*m_poModel, Current());
        // Set after the Covers exists and before the change, so the same Deliver carries both.
        if (c.fImport)
            Current().SetBooleanValue(P(FEAT_IMPORT_ENABLED), true);
        switch (c.eChange)
        {
            case Change::Option:
                Current().SetOptionValue(P(FEAT_COVER_OPTIONS), ValueId(c.eValue));
                break;
            case Change::Front:
                Current().SetOptionValue(SidesOf(FEAT_COVER_FRONT), ValueId(c.eValue));
                break;
            case Change::Back:
                Current().SetOptionValue(SidesOf(FEAT_COVER_BACK), ValueId(c.eValue));
                break;
            case Change::BackOff:
                Current().SetIsSpecified(P(FEAT_COVER_BACK), false);
                break;
            case Change::DeleteFront:
                oCovers.DeleteItem(oCovers.GetFrontCover());
                break;
        }
        Deliver();
        EXPECT_EQ(Read(), c.oAfter);
        // Starts as true so that a read which stores nothing fails the check. In the import rows
        // the flag was switched on above, so false here means it was switched off again during
        // delivery.
        bool fImport = true;
        Current().GetBooleanValue(P(FEAT_IMPORT_ENABLED), fImport);
        EXPECT_FALSE(fImport);
    }
}

TEST_F(CoversTest, ADeletedCoverComesBackWithItsDefaultsOnly)
{
    // The default front cover is one that prints nothing; the user's cover
    // prints its front and is two-sided.
    FeatureIdWithContext oType = P(FEAT_COVER_FRONT);
    oType.PushSetting(FeatureId(DataModelIds::FEAT_COVER_TYPE));
    // The default differs from the PRINT_FRONT written for the user below, so the value found
    // after the cover returns tells which of the two it came from.
    m_poModel->GetStandardDefaults().SetOptionValue(oType, ValueId(DataModelIds::VAL_PRINT_NONE));
    Write({FRONT_ONLY, TWO, UNSET});
    Current().SetOptionValue(oType, ValueId(DataModelIds::VAL_PRINT_FRONT));
    Deliver();
    Covers oCovers(*m_poModel, Current());
    oCovers.DeleteItem(oCovers.GetFrontCover());
    Deliver();
    // An assertion that ends the test, as the checks below mean nothing unless the cover is gone.
    // The parentheses keep the commas inside the braces from splitting the macro's arguments.
    ASSERT_EQ(Read(), (State{NONE, UNSET, UNSET}));

    // Set again, the cover holds its default and nothing of the one deleted.
    Current().SetIsSpecified(P(FEAT_COVER_FRONT), true);
    ValueId oValue;
    EXPECT_EQ(Current().GetOptionValue(oType, oValue), SETTING_SPECIFIED);
    EXPECT_EQ(oValue.GetValueEnum(), DataModelIds::VAL_PRINT_NONE);
    // No default was set for the sides here, so a specified value would be the TWO left over from
    // the deleted cover.
    EXPECT_NE(Current().GetOptionValue(SidesOf(FEAT_COVER_FRONT), oValue), SETTING_SPECIFIED);
}

TEST_F(CoversTest, SummaryLinesSortAroundThePages)
{
    Write({BOTH_DIFFERENT, ONE, TWO});
    Covers oCovers(*m_poModel, Current());
    SpecialPagesSummaryItemList oLines;
    oCovers.AddSummaryItemsToSummaryItemList(oLines);
    const SpecialPagesSummaryItemList::ItemVector& vpoLines = oLines.GetItemList();
    // Ends the test on a wrong count, since the lines are indexed below.
    ASSERT_EQ(vpoLines.size(), 2u);
    EXPECT_EQ(vpoLines[0]->GetStartingPage(), 0u);
    // The largest 32-bit value, which puts the back cover after any real page number, as 0 puts
    // the front before page 1.
    EXPECT_EQ(vpoLines[1]->GetStartingPage(), 4294967295u);
    EXPECT_EQ(vpoLines[1]->GetSamePageOrderEnum(), SpecialPageSummaryItem::ORDER_BACK_COVER);
    EXPECT_TRUE(vpoLines[0]->LessThan(*vpoLines[1]));
    // The clone is a different object for the same cover, so this shows that equality does not
    // depend on the line's address. The temporary lives until the whole expression has been
    // evaluated.
    EXPECT_TRUE(vpoLines[0]->IsEqual(*vpoLines[0]->CloneItem()));
    EXPECT_FALSE(vpoLines[0]->IsEqual(*vpoLines[1]));
    // Write gave the cover its sides but no cover type, and a cover without a specified type
    // counts as blank.
    EXPECT_TRUE(oCovers.GetFrontCover().IsCoverBlank());
}

TEST_F(CoversTest, CoverSummariesCompareByTheirCover)
{
    Write({BOTH_DIFFERENT, ONE, TWO});
    Covers oCovers(*m_poModel, Current());
    // The lines point to the items inside oCovers, which therefore has to be declared first and
    // outlive them.
    const CoverSummaryItem oFront(oCovers.GetFrontCover());
    const CoverSummaryItem oBack(oCovers.GetBackCover());
    static const struct
    {
        const CoverSummaryItem* po1;
        const CoverSummaryItem* po2;
        bool fEqual;
        bool fLess;
    } s_aCases[] = {{&oFront, &oFront, true, false},
                    {&oFront, &oBack, false, true},
                    {&oBack, &oFront, false, false},
                    {&oBack, &oBack, true, false}};
    for (const auto& o : s_aCases)
    {
        // The operators are called on the concrete type and the virtual IsEqual and LessThan take
        // the other line as its base type; both routes must agree. A cover compared with itself is
        // equal and not less, as a strict order for sorting requires.
        EXPECT_EQ(*o.po1 == *o.po2, o.fEqual);
        EXPECT_EQ(*o.po1 < *o.po2, o.fLess);
        EXPECT_EQ(o.po1->IsEqual(*o.po2), o.fEqual);
        EXPECT_EQ(o.po1->LessThan(*o.po2), o.fLess);
    }
}

}  // namespace
