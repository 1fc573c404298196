/*
 * Checks that reversed bounds are refused without side effects, then covers text, overlap,
 * combination and ordering, partly through a table of range pairs.
 */
#include "datamodel/specialpages/pagerange.h"

#include "utilities/debuggingandexceptions/velkorexception.h"

#include <gtest/gtest.h>

namespace
{

TEST(PageRangeTest, FromGreaterThanToIsRefusedAndKeepsTheOldBounds)
{
    EXPECT_THROW(PageRange(5, 3), ExceptionFromGreaterThanToRange);
    PageRange oRange(2, 4);
    // Each refused call starts from 2-4, so the comparison after them would show a bound stored
    // before the check.
    EXPECT_THROW(oRange.SetFrom(5), ExceptionFromGreaterThanToRange);
    EXPECT_THROW(oRange.SetTo(1), ExceptionFromGreaterThanToRange);
    EXPECT_THROW(oRange.SetRange(9, 8), ExceptionFromGreaterThanToRange);
    EXPECT_EQ(oRange, PageRange(2, 4));
    // Equal bounds are accepted: the range goes from 2-4 to 2-2 and then to 0-2.
    oRange.SetTo(2);
    oRange.SetFrom(0);
    EXPECT_EQ(oRange, PageRange(0, 2));
    EXPECT_EQ(PageRange(), PageRange(0, 0));
}

TEST(PageRangeTest, TextOverlapsCombineAndOrder)
{
    EXPECT_EQ(PageRange(7, 7).GetRange(), CVString(u"7"));
    EXPECT_EQ(PageRange(3, 9).GetRange(), CVString(u"3-9"));
    // The largest 32-bit value must print as unsigned, not as -1.
    EXPECT_EQ(PageRange(1, 0xFFFFFFFFu).GetRange(), CVString(u"1-4294967295"));

    struct Case
    {
        PageRange oA;
        PageRange oB;
        bool fOverlaps;
        PageRange oCombined;
    };
    // Bounds are inclusive, so 1-3 and 3-5 overlap on page 3, while the adjacent 1-3 and 4-5 do
    // not.
    const Case aCases[] = {
        {PageRange(1, 3), PageRange(3, 5), true, PageRange(1, 5)},
        {PageRange(1, 3), PageRange(4, 5), false, PageRange(1, 5)},
        {PageRange(4, 5), PageRange(1, 2), false, PageRange(1, 5)},
        {PageRange(0, 0), PageRange(0, 9), true, PageRange(0, 9)},
        {PageRange(2, 8), PageRange(4, 5), true, PageRange(2, 8)},
        {PageRange(0, 0), PageRange(1, 1), false, PageRange(0, 1)},
    };
    for (const Case& c : aCases)
    {
        EXPECT_EQ(c.oA.Overlaps(c.oB), c.fOverlaps)
            << c.oA.GetFrom() << "-" << c.oA.GetTo() << " with " << c.oB.GetFrom() << "-"
            << c.oB.GetTo();
        // Swapping the operands must not change either result.
        EXPECT_EQ(c.oB.Overlaps(c.oA), c.fOverlaps);
        EXPECT_EQ(c.oA.Combine(c.oB), c.oCombined);
        EXPECT_EQ(c.oB.Combine(c.oA), c.oCombined);
    }
    const PageRange oKept(4, 5);
    (void)oKept.Combine(PageRange(1, 2));
    EXPECT_EQ(oKept, PageRange(4, 5));

    // The smaller from wins even though 9 is greater than 3.
    EXPECT_TRUE(PageRange(1, 9) < PageRange(2, 3));
    EXPECT_TRUE(PageRange(2, 3) < PageRange(2, 4));
    EXPECT_FALSE(PageRange(2, 4) < PageRange(2, 4));
}

}  // namespace
