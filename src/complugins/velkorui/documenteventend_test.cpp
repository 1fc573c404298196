// Tests of the end of a document: the sheets an eco job saves.
#include "complugins/velkorui/velkorui.h"

#include <gtest/gtest.h>

TEST(DocumentEndTest, SheetsSavedByPagesToASideAndTwoSidedPrinting)
{
    static const struct
    {
        int cPages;
        int iPagesPerSide;
        bool fTwoSided;
        int cSaved;
    } s_aCases[] = {
        {0, 2, true, 0},                        // no pages, nothing saved
        {1, 1, false, 0},                       // a page to a sheet
        {10, 1, false, 0},                      //
        {10, 1, true, 5},                       // 5 sheets of two sides
        {11, 1, true, 5},                       // the odd side takes a sheet of its own
        {10, 2, false, 5},                      // 5 sides
        {10, 4, false, 7},                      // 3 sides, the last part-filled
        {10, 4, true, 8},                       // 3 sides on 2 sheets
        {1, 16, true, 0},                       // one page still takes a sheet
        {17, 16, false, 15}, {5, 0, false, 0},  // no layout reads as a page to a side
    };
    for (const auto& o : s_aCases)
    {
        SCOPED_TRACE(testing::Message() << o.cPages << " pages, " << o.iPagesPerSide
                                        << " to a side, two-sided " << o.fTwoSided);
        EXPECT_EQ(VelkorUI::SheetsSaved(o.cPages, o.iPagesPerSide, o.fTwoSided), o.cSaved);
    }
}
