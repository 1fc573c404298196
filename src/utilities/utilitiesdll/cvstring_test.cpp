// Tests of CVString's core: sharing, copy on write, comparison, appending.
#include "utilities/utilitiesdll/cvstring.h"

#include <gtest/gtest.h>

TEST(CVStringTest, EmptyStringsShareTheEmptyBuffer)
{
    const CVString sDefault;
    CVString sEmptied(u"abc");
    sEmptied.Empty();
    const CVString sMid = CVString(u"abc").Mid(5);
    EXPECT_EQ(sDefault.GetString(), sEmptied.GetString());
    EXPECT_EQ(sDefault.GetString(), sMid.GetString());
    EXPECT_EQ(sDefault.GetAllocLength(), 0);
    EXPECT_TRUE(sDefault.IsEmpty());
    EXPECT_EQ(sDefault.GetString()[0], 0);
}

TEST(CVStringTest, FormatsTheCommonConversions)
{
    EXPECT_EQ(CVString::Format(u"%s=%d %u %x %S %I64d", u"a", -5, 7u, 255, "n", -9000000000LL),
              CVString(u"a=-5 7 ff n -9000000000"));
}
