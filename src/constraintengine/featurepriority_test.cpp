#include "constraintengine/featurepriority.h"

#include <gtest/gtest.h>

namespace
{

FeaturePriority Raw(std::vector<std::int32_t> viComponents)
{
    // [c0, c1, c2, ...] built through the public constructor and marks.
    FeaturePriority oPriority(viComponents.at(0) == 0,
                              {viComponents.begin() + 3, viComponents.end()});
    oPriority.SetComponent(1, viComponents.at(1));
    oPriority.SetComponent(2, viComponents.at(2));
    return oPriority;
}

TEST(FeaturePriorityTest, ConstructorPutsTheMarksInFront)
{
    EXPECT_EQ(FeaturePriority(true, {7, 8}).GetComponents(),
              (std::vector<std::int32_t>{0, 3, 5, 7, 8}));
    EXPECT_EQ(FeaturePriority(false, {}).GetComponents(), (std::vector<std::int32_t>{1, 3, 5}));
}

TEST(FeaturePriorityTest, ComparisonTable)
{
    const struct
    {
        std::vector<std::int32_t> viLeft;
        std::vector<std::int32_t> viRight;
        bool fHigher;
        bool fLower;
    } s_aCases[] = {
        {{1, 3, 5, 40}, {1, 3, 5, 12}, true, false},
        {{1, 3, 5, 12, 7}, {1, 3, 5, 12}, true, false},
        {{0, 3, 5, 900}, {1, 2, 5, 11}, false, true},
        {{1, 3, 5, 12}, {1, 3, 5, 12}, false, false},
        {{1, 2, 5, 12}, {1, 3, 5, 1}, false, true},
        {{1, 3, 4, 99}, {1, 3, 5, 0}, false, true},
    };
    for (const auto& oCase : s_aCases)
    {
        SCOPED_TRACE(&oCase - s_aCases);
        const FeaturePriority oLeft = Raw(oCase.viLeft);
        const FeaturePriority oRight = Raw(oCase.viRight);
        EXPECT_EQ(FeaturePriority::IsHigherThan(oLeft, oRight), oCase.fHigher);
        EXPECT_EQ(FeaturePriority::IsLowerThan(oLeft, oRight), oCase.fLower);
    }
}

TEST(FeaturePriorityTest, AnEmptyPriorityIsNeitherHigherNorLower)
{
    const FeaturePriority oEmpty;
    const FeaturePriority oSome(false, {1});
    EXPECT_FALSE(FeaturePriority::IsHigherThan(oEmpty, oSome));
    EXPECT_FALSE(FeaturePriority::IsLowerThan(oEmpty, oSome));
    EXPECT_FALSE(FeaturePriority::IsHigherThan(oSome, oEmpty));
    EXPECT_FALSE(FeaturePriority::IsLowerThan(oSome, oEmpty));
    EXPECT_FALSE(FeaturePriority::IsHigherThan(oEmpty, oEmpty));
    EXPECT_FALSE(FeaturePriority::IsLowerThan(oEmpty, oEmpty));
}

}  // namespace
