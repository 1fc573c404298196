/*
 * Checks which constraint rows a LanFaxVerticalFeature gets for a controller family and what those
 * rows do to the settings. The model tests go through the fixture's Build, which fills in the
 * product facts and lets the FaxModel make the feature; they then either count the rows or change
 * options through the model and read back what became fixed or disabled. The static family tables
 * are read directly, without a model. GoogleTest makes a new fixture for each test, so a setting
 * changed in one test does not reach the next.
 */
#include "complugins/lanfax/lanfaxjob_testsupport.h"
#include "complugins/lanfax/lanfaxverticalfeature.h"

#include <gtest/gtest.h>

namespace
{

using namespace faxtest;

class LanFaxConstraintsTest : public testing::Test
{
protected:
    // The returned feature belongs to m_oModel. The defaults describe a product without a
    // capability version, so a test that names only a family gets no version rows.
    LanFaxVerticalFeature& Build(int iFamily, bool fCapabilityVersion = false,
                                 double dVersion = 0.0)
    {
        LanFaxProductFacts oFacts;
        oFacts.iControllerFamily = iFamily;
        oFacts.fCapabilityVersion = fCapabilityVersion;
        oFacts.dCapabilityVersion = dVersion;
        return m_oModel.Build(true, oFacts);
    }
    FaxModel m_oModel;
};

// The common part is 4 + 18 + 1 = 23 rows, which is all that 8432 gets. The families with 31 rows
// add 8 of their own, and 8433 adds 6.
TEST_F(LanFaxConstraintsTest, EachFamilyAddsItsRows)
{
    // Layout 4 (outlines for a fax job and for a driver other than
    // PostScript), watermark controls 18 (the preview for no watermark and for
    // a closed watermark page) and the grey-line row (57 is supported) always; then the family's
    // media-size pair and its supported option and integer rows.
    struct Row
    {
        int iFamily;
        int iRows;
    };
    // The same model is built again for each family, so an exact count also shows that no rows are
    // left over from the build before.
    for (const Row& r : {Row{8432, 23}, Row{8430, 31}, Row{8431, 31}, Row{8434, 31}, Row{11159, 31},
                         Row{8433, 29}})
    {
        SCOPED_TRACE(r.iFamily);
        EXPECT_EQ(Build(r.iFamily).GetConstraintRowCount(), r.iRows);
    }
}

// Both facts are needed: version 1.0 without the flag stays at 23 rows, and so does the flag with
// 0.8. The bound is inclusive, since 0.9 itself already gives the two extra rows, 25 in all.
TEST_F(LanFaxConstraintsTest, TheCapabilityVersionRowsNeedVersionNinePointNine)
{
    struct Row
    {
        bool fSupported;
        double dVersion;
        int iRows;
    };
    for (const Row& r :
         {Row{false, 1.0, 23}, Row{true, 0.8, 23}, Row{true, 0.9, 25}, Row{true, 2.0, 25}})
    {
        SCOPED_TRACE(r.dVersion);
        EXPECT_EQ(Build(8432, r.fSupported, r.dVersion).GetConstraintRowCount(), r.iRows);
    }
}

TEST_F(LanFaxConstraintsTest, TheFamilyTablesHoldTheirRows)
{
    EXPECT_TRUE(LanFaxVerticalFeature::FamilyMediaSizes(8432, false).empty());
    EXPECT_TRUE(LanFaxVerticalFeature::FamilyOptionRows(8432).empty());
    EXPECT_TRUE(LanFaxVerticalFeature::FamilyMediaSizes(8433, false).empty());
    EXPECT_EQ(LanFaxVerticalFeature::FamilyMediaSizes(8430, false),
              (std::vector<std::uint32_t>{6430, 6432, 6436, 5001}));
    EXPECT_EQ(LanFaxVerticalFeature::FamilyMediaSizes(8431, false).size(), 11u);
    // List B models of the morvane family have nine sizes, oficio among them.
    const std::vector<std::uint32_t> vuiB = LanFaxVerticalFeature::FamilyMediaSizes(8431, true);
    // The flag shortens the list for 8431, from 11 sizes to 10, while 8434 keeps 11 with the flag
    // set.
    EXPECT_EQ(vuiB.size(), 10u);
    EXPECT_EQ(vuiB[6], 6512u);
    EXPECT_EQ(LanFaxVerticalFeature::FamilyMediaSizes(8434, true).size(), 11u);
    // Rows end with feature 4999; clear off and messages as the table says.
    const std::vector<LanFaxConstraintRow> vo = LanFaxVerticalFeature::FamilyOptionRows(8433);
    // An assertion that stops the test, because the lines below index the vector up to element 8
    // and call back().
    ASSERT_EQ(vo.size(), 14u);
    EXPECT_EQ(vo.back().uiFeature, 4999u);
    EXPECT_EQ(vo[1].uiFeature, 6u);
    EXPECT_EQ(vo[1].uiValue, 5410u);
    EXPECT_EQ(vo[1].uiClear, 0u);
    EXPECT_EQ(vo[8].uiFeature, 115u);
    EXPECT_EQ(vo[8].uiMessage, 3393u);
    const std::vector<LanFaxConstraintRow> voInt = LanFaxVerticalFeature::FamilyIntegerRows(8431);
    ASSERT_EQ(voInt.size(), 3u);
    EXPECT_EQ(voInt[1].uiFeature, 152u);
    EXPECT_EQ(voInt[1].uiValue, 0u);
    EXPECT_EQ(voInt[1].uiMessage, 3168u);
}

TEST_F(LanFaxConstraintsTest, AFaxJobFixesTheFamilysSettings)
{
    Build(8430);
    // The values before the switch are checked too, so the changes seen afterwards can only come
    // from the job type.
    EXPECT_EQ(m_oModel.Option(Path({DataModelIds::FEAT_VDRV_PAGE_LAYOUT})), 7241);
    EXPECT_EQ(m_oModel.Option(Path({DataModelIds::FEAT_SIDES})), 5421);
    // Setting the job type is the sole trigger; the settings read below have changed by the time
    // the call returns.
    m_oModel.SetOption(Path({DataModelIds::FEAT_VDRV_JOB_TYPE}), 7894);
    EXPECT_EQ(m_oModel.Option(Path({DataModelIds::FEAT_VDRV_PAGE_LAYOUT})), 7240);    // 1-up
    EXPECT_EQ(m_oModel.Option(Path({DataModelIds::FEAT_SIDES})), 5420);               // one-sided
    EXPECT_EQ(m_oModel.Option(Path({DataModelIds::FEAT_COLOR_EFFECTS_TYPE})), 5971);  // greyscale
    EXPECT_FALSE(m_oModel.Boolean(Path({DataModelIds::FEAT_VDRV_BOOKLET})));          // no booklet
    EXPECT_EQ(m_oModel.Integer(Path({DataModelIds::FEAT_VDRV_MS_COPIES})), 1);        // one copy
}

// The counterpart of the test above: 8432 has no option rows of its own, so the layout still moves
// to 7240 but sides stay at 5421 and the copies at 3.
TEST_F(LanFaxConstraintsTest, PendrixFixesOnlyTheLayout)
{
    Build(8432);
    m_oModel.SetOption(Path({DataModelIds::FEAT_VDRV_JOB_TYPE}), 7894);
    EXPECT_EQ(m_oModel.Option(Path({DataModelIds::FEAT_VDRV_PAGE_LAYOUT})), 7240);
    EXPECT_EQ(m_oModel.Option(Path({DataModelIds::FEAT_SIDES})), 5421);
    EXPECT_EQ(m_oModel.Integer(Path({DataModelIds::FEAT_VDRV_MS_COPIES})), 3);
}

TEST_F(LanFaxConstraintsTest, TheWatermarkChoiceDisablesItsControls)
{
    LanFaxVerticalFeature& o = Build(8432);
    EXPECT_TRUE(m_oModel.IsDisabled(2397));
    EXPECT_TRUE(m_oModel.IsDisabled(2150));
    EXPECT_TRUE(m_oModel.IsDisabled(2246));
    m_oModel.Services()
        .GetOptionFeature(
            Path({DataModelIds::FEAT_FAX_OUT_COL, DataModelIds::FEAT_VDRV_LANFAX_COVERSHEET_COL,
                  DataModelIds::FEAT_VDRV_LANFAX_COVERSHEET_WATERMARK}))
        ->SetValue(o.GetNewWatermarkChoice());
    // Choosing a new watermark frees 2397 but not 2150 or 2151, so these controls depend on more
    // than whether there is a watermark.
    EXPECT_FALSE(m_oModel.IsDisabled(2397));
    EXPECT_TRUE(m_oModel.IsDisabled(2150));
    EXPECT_TRUE(m_oModel.IsDisabled(2151));
    // The preview also follows its own switch.
    m_oModel.Services()
        .GetBooleanFeature(Path({DataModelIds::FEAT_VDRV_PRIV_UI_WM}))
        ->SetValue(false);
    EXPECT_TRUE(m_oModel.IsDisabled(2246));
}

TEST_F(LanFaxConstraintsTest, NoWatermarkDisablesThePreviewWhileTheWatermarkPageIsOpen)
{
    // The preview is off for no watermark and, apart from that, while the
    // watermark page is closed: either alone disables it.
    LanFaxVerticalFeature& o = Build(8432);
    const FeatureIdWithContext oChoice =
        Path({DataModelIds::FEAT_FAX_OUT_COL, DataModelIds::FEAT_VDRV_LANFAX_COVERSHEET_COL,
              DataModelIds::FEAT_VDRV_LANFAX_COVERSHEET_WATERMARK});
    const FeatureIdWithContext oPage = Path({DataModelIds::FEAT_VDRV_PRIV_UI_WM});
    // The page must be open at the start; otherwise the next check would pass because of the
    // closed page and prove nothing about the missing watermark.
    ASSERT_TRUE(m_oModel.Boolean(oPage));
    EXPECT_TRUE(m_oModel.IsDisabled(2246));  // no watermark, the page open
    m_oModel.Services().GetOptionFeature(oChoice)->SetValue(o.GetNewWatermarkChoice());
    EXPECT_FALSE(m_oModel.IsDisabled(2246));
    m_oModel.Services().GetBooleanFeature(oPage)->SetValue(false);
    EXPECT_TRUE(m_oModel.IsDisabled(2246));
    m_oModel.Services().GetBooleanFeature(oPage)->SetValue(true);
    EXPECT_FALSE(m_oModel.IsDisabled(2246));
    m_oModel.Services().GetOptionFeature(oChoice)->SetValue(o.GetNoWatermarkChoice());
    EXPECT_TRUE(m_oModel.IsDisabled(2246));
    EXPECT_TRUE(m_oModel.IsDisabled(2397));
}

}  // namespace
