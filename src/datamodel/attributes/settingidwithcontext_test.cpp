/*
 * Exercises the paths that address a setting inside the data model, built from features, list
 * items and capabilities. The helpers at the top turn a short list of steps into a path and read
 * back its level values, one 32-bit number per element, so the tests can state expected paths as
 * plain numbers. The tests then cover checksums, ordering, wildcard and prefix matching, edits,
 * sharing of elements, and the conversions between feature and capability paths. They keep no
 * state between them; within a test, though, later checks often depend on the edits made by
 * earlier lines.
 */
#include "datamodel/attributes/settingidwithcontext.h"

#include "datamodel/attributes/capabilityidwithcontext.h"
#include "datamodel/attributes/featureidwithcontext.h"
#include "utilities/debuggingandexceptions/velkorexception.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <random>
#include <vector>

namespace
{

using namespace DataModelIds;

// Lets a test name a feature by its bare number, so F(210) stands for the media collection without
// needing the enumerator.
tagFeatureEnum F(std::int32_t i)
{
    return static_cast<tagFeatureEnum>(i);
}

// An element of a path as a test writes it: a feature, a list item, or a
// capability (feature, type).
struct Step
{
    char cKind;  ///< 'f', 'i' or 'c'
    // The feature number for 'f' and 'c', the item index for 'i'.
    std::int32_t iNumber;
    // Read for 'c' steps alone; the default lets the other kinds be written with two values, as in
    // {'f', 5}.
    std::int32_t iType = 0;
};

/// The level values of a path as a vector, to compare with expected ones.
std::vector<std::uint32_t> Levels(const SettingIdWithContext& oPath)
{
    const SettingIdWithContext::LevelValues& vui = oPath.GetSettingIdWithContextVectorChecksum();
    // The braces select the iterator-range constructor, which copies the values out, so the result
    // stays valid after the path is gone.
    return {vui.begin(), vui.end()};
}

// Builds the path by pushing the steps in order, front to back. An empty list gives the empty
// path. The result is a feature path even when it holds capability elements, which several tests
// use to write down what a capability path should contain.
FeatureIdWithContext FeaturePath(std::initializer_list<Step> aoSteps)
{
    FeatureIdWithContext oPath;
    for (const Step& o : aoSteps)
    {
        // Any kind other than 'f' and 'i' falls through to the capability branch, so a mistyped
        // letter is not reported.
        if (o.cKind == 'f')
            oPath.PushSetting(FeatureId(F(o.iNumber)));
        else if (o.cKind == 'i')
            oPath.PushListOfValuesItemId(ListOfValuesItemId(static_cast<std::uint32_t>(o.iNumber)));
        else
            oPath.PushSetting(CapabilityId(F(o.iNumber), static_cast<CapabilityTypeEnum>(o.iType)));
    }
    return oPath;
}

// The checksum computed another way: the sum of the levels as a 32-bit word,
// times 16807 modulo 2^31 - 1 in 64-bit arithmetic.
std::uint32_t IndependentChecksum(const std::vector<std::uint32_t>& vuiLevels)
{
    // Unsigned arithmetic wraps modulo 2^32. Each further level multiplies the earlier ones by 32,
    // so a level with seven or more levels after it is multiplied by at least 2^35 and drops out
    // of the sum. Long paths can therefore differ at the front and still share a checksum.
    std::uint32_t uiSum = 0;
    for (const std::uint32_t ui : vuiLevels)
        uiSum = uiSum * 32u + ui;
    // The sum is reinterpreted as signed before it is widened, so a sum with its top bit set gives
    // a negative product. The 64-bit type holds the product without overflow.
    const std::int64_t iProduct = std::int64_t{16807} * static_cast<std::int32_t>(uiSum);
    const std::int64_t iModulus = 2147483647;
    // The remainder takes the sign of the product in C++, so the modulus is added and the
    // remainder taken again to land in 0 to 2^31 - 2. A sum of 0xFFFFFFFF is -1, its product
    // -16807, and the result 2147466840.
    return static_cast<std::uint32_t>(((iProduct % iModulus) + iModulus) % iModulus);
}

// Pins the formula with values worked out by hand. One feature 5 gives 5 * 16807 = 84035. For
// [199, item 3, 210] the item's level is 3 * 4096 = 12288, and the sum is (199 * 32 + 12288) * 32
// + 210 = 597202.
TEST(SettingIdWithContextTest, ChecksumOfKnownPaths)
{
    const FeatureIdWithContext oEmpty;
    EXPECT_EQ(oEmpty.GetSettingIdWithContextChecksum(), 0u);
    EXPECT_TRUE(oEmpty.GetSettingIdWithContextVectorChecksum().empty());
    const FeatureIdWithContext oFive = FeaturePath({{'f', 5}});
    EXPECT_EQ(Levels(oFive), std::vector<std::uint32_t>{5});
    EXPECT_EQ(oFive.GetSettingIdWithContextChecksum(), 84035u);
    const FeatureIdWithContext oDeep = FeaturePath({{'f', 199}, {'i', 3}, {'f', 210}});
    EXPECT_EQ(Levels(oDeep), (std::vector<std::uint32_t>{199, 3u << 12, 210}));
    EXPECT_EQ(oDeep.GetSettingIdWithContextChecksum(), IndependentChecksum({199, 3u << 12, 210}));
}

TEST(SettingIdWithContextTest, ChecksumMatchesAnIndependentComputation)
{
    // The seed is fixed so that a failing path number, shown by the trace below, can be reproduced
    // with the same standard library.
    std::mt19937 oRandom(20240611);
    std::uniform_int_distribution<int> oLength(0, 9);
    std::uniform_int_distribution<int> oKind(0, 2);
    std::uniform_int_distribution<int> oNumber(1, 2434);
    std::uniform_int_distribution<int> oType(24001, 24013);
    // Both bounds are inclusive. The top index, 2^20, shifted left by 12 leaves 32 bits entirely,
    // so its expected level is 0.
    std::uniform_int_distribution<int> oIndex(0, 1 << 20);
    for (int iPath = 0; iPath < 2000; ++iPath)
    {
        // A capability path accepts all three kinds of element, so the kinds can be mixed freely
        // here.
        CapabilityIdWithContext oPath;
        std::vector<std::uint32_t> vuiLevels;
        const int nLength = oLength(oRandom);
        for (int i = 0; i < nLength; ++i)
        {
            switch (oKind(oRandom))
            {
                case 0:
                {
                    const int iFeature = oNumber(oRandom);
                    // Pushing the job feature leaves a path unchanged, so no level may be recorded
                    // for it either. The continue belongs to the inner for loop, and the path
                    // simply ends up one element shorter than nLength.
                    if (iFeature == FEAT_JOB)
                        continue;
                    oPath.PushSetting(FeatureId(F(iFeature)));
                    vuiLevels.push_back(static_cast<std::uint32_t>(iFeature));
                    break;
                }
                case 1:
                {
                    const auto uIndex = static_cast<std::uint32_t>(oIndex(oRandom));
                    oPath.PushListOfValuesItemId(ListOfValuesItemId(uIndex));
                    vuiLevels.push_back(uIndex << 12);
                    break;
                }
                default:
                {
                    const int iFeature = oNumber(oRandom);
                    const int iType = oType(oRandom);
                    // The type fills the upper 16 bits and the feature the lower 16. Features stop
                    // at 2434 here, so they never carry into the type: type 24005 with feature 3
                    // gives 24005 * 65536 + 3 = 1573191683.
                    oPath.PushSetting(
                        CapabilityId(F(iFeature), static_cast<CapabilityTypeEnum>(iType)));
                    vuiLevels.push_back((static_cast<std::uint32_t>(iType) << 16) +
                                        static_cast<std::uint32_t>(iFeature));
                    break;
                }
            }
        }
        SCOPED_TRACE(iPath);
        // Levels are compared before the checksum, because the checksum alone could hide a wrong
        // level near the front of a long path.
        ASSERT_EQ(Levels(oPath), vuiLevels);
        ASSERT_EQ(oPath.GetSettingIdWithContextChecksum(), IndependentChecksum(vuiLevels));
    }
}

TEST(SettingIdWithContextTest, EqualityAndOrderFollowTheLevels)
{
    // Paths of different kinds with equal levels are equal.
    FeatureIdWithContext oFeaturePath = FeaturePath({{'f', 210}, {'f', 175}});
    CapabilityIdWithContext oCapabilityPath;
    oCapabilityPath.PushSettingIdWithContext(oFeaturePath);
    EXPECT_TRUE(oFeaturePath.IsEqual(oCapabilityPath));
    // The same pair of paths is unequal here although no list item is involved: this comparison
    // also tells a feature path from a capability path, where IsEqual does not.
    EXPECT_FALSE(oFeaturePath.IsEqualIgnoringListOfValuesItemIds(oCapabilityPath));

    const struct
    {
        const char* pszCase;
        FeatureIdWithContext oLeft;
        FeatureIdWithContext oRight;
        // Expected from LessThan, which compares level values.
        bool fLess;
        // Expected from ConceptuallyLessThan, which also looks at the kind of element. The two
        // answers part in the row with item 0: its level is 0, below feature 3, so it is less by
        // value but not by kind.
        bool fConceptuallyLess;
    } s_aCases[] = {
        {"empty before anything", FeaturePath({}), FeaturePath({{'f', 1}}), true, true},
        {"prefix before longer", FeaturePath({{'f', 9}}), FeaturePath({{'f', 9}, {'f', 3}}), true,
         true},
        {"by level value", FeaturePath({{'f', 9}}), FeaturePath({{'f', 10}}), true, true},
        // A list item's level (index << 12) sorts after features by value and
        // by kind alike; a capability's level is far above both.
        {"item after feature", FeaturePath({{'f', 9}, {'i', 0}}), FeaturePath({{'f', 9}, {'f', 3}}),
         true, false},
        {"capability after feature", FeaturePath({{'c', 3, 24005}}), FeaturePath({{'f', 2000}}),
         false, false},
    };
    for (const auto& oCase : s_aCases)
    {
        SCOPED_TRACE(oCase.pszCase);
        EXPECT_EQ(oCase.oLeft.LessThan(oCase.oRight), oCase.fLess);
        EXPECT_EQ(oCase.oLeft.ConceptuallyLessThan(oCase.oRight), oCase.fConceptuallyLess);
        // No row holds two equal paths, so a false answer from the comparisons above means
        // "greater", not "equal".
        EXPECT_FALSE(oCase.oLeft.IsEqual(oCase.oRight));
    }
    // Dropping item 0 from the left path leaves [9, 3], the same elements as on the right.
    EXPECT_TRUE(FeaturePath({{'f', 9}, {'i', 0}, {'f', 3}})
                    .IsEqualIgnoringListOfValuesItemIds(FeaturePath({{'f', 9}, {'f', 3}})));
}

// Feature 1 acts as the wildcard. As a path element it can stand for no elements, one or several,
// which the first three rows check with "[9]", "[3, 9]" and "[3, item 0, 9]" against [any, 9]. In
// "[9, 3]" the 3 has nothing to match after the 9, so the row fails.
TEST(SettingIdWithContextTest, WildcardMatching)
{
    const FeatureIdWithContext oAnyThen9 = FeaturePath({{'f', 1}, {'f', 9}});
    const struct
    {
        const char* pszCase;
        FeatureIdWithContext oLeft;
        bool fMatches;
    } s_aCases[] = {
        {"[9]", FeaturePath({{'f', 9}}), true},
        {"[3, 9]", FeaturePath({{'f', 3}, {'f', 9}}), true},
        {"[3, item 0, 9]", FeaturePath({{'f', 3}, {'i', 0}, {'f', 9}}), true},
        {"[9, 3]", FeaturePath({{'f', 9}, {'f', 3}}), false},
        {"[]", FeaturePath({}), false},
        {"[3]", FeaturePath({{'f', 3}}), false},
    };
    for (const auto& oCase : s_aCases)
    {
        SCOPED_TRACE(oCase.pszCase);
        EXPECT_EQ(oCase.oLeft.IsEqualWithWildcardsOnlyOnRight(oAnyThen9), oCase.fMatches);
        EXPECT_EQ(oCase.oLeft.IsEqualFeatureWithWildcardsOnlyOnRight(oAnyThen9), oCase.fMatches);
        EXPECT_EQ(oCase.oLeft.IsEqualWithWildcards(oAnyThen9), oCase.fMatches);
        // With wildcards allowed on both sides the order of the operands must not matter, so the
        // same row is tried the other way round.
        EXPECT_EQ(oAnyThen9.IsEqualWithWildcards(oCase.oLeft), oCase.fMatches);
    }
    // A wildcard on the left does not match with the wildcard only on the right.
    EXPECT_FALSE(oAnyThen9.IsEqualWithWildcardsOnlyOnRight(FeaturePath({{'f', 3}, {'f', 9}})));
    // A trailing wildcard matches the rest; right elements left over must be wildcards.
    EXPECT_TRUE(FeaturePath({{'f', 9}, {'f', 3}, {'f', 4}})
                    .IsEqualWithWildcardsOnlyOnRight(FeaturePath({{'f', 9}, {'f', 1}})));
    // The left path is used up after 9, and the remaining wildcard on the right can stand for
    // nothing.
    EXPECT_TRUE(
        FeaturePath({{'f', 9}}).IsEqualWithWildcardsOnlyOnRight(FeaturePath({{'f', 9}, {'f', 1}})));
    // Here the element left over on the right is a plain feature 3, which needs a counterpart on
    // the left.
    EXPECT_FALSE(
        FeaturePath({{'f', 9}}).IsEqualWithWildcardsOnlyOnRight(FeaturePath({{'f', 9}, {'f', 3}})));
    // Element wildcards: a capability of any feature matches one of feature 7.
    EXPECT_TRUE(FeaturePath({{'c', 7, 24005}})
                    .IsEqualWithWildcardsOnlyOnRight(FeaturePath({{'c', 1, 24005}})));
    // The general capability is now on the left, where this comparison takes it literally, so it
    // does not match feature 7.
    EXPECT_FALSE(FeaturePath({{'c', 1, 24005}})
                     .IsEqualWithWildcardsOnlyOnRight(FeaturePath({{'c', 7, 24005}})));
    // The same two elements match once wildcards count on either side.
    EXPECT_TRUE(
        FeaturePath({{'c', 1, 24005}}).IsEqualWithWildcards(FeaturePath({{'c', 7, 24005}})));
    EXPECT_TRUE(FeaturePath({{'f', 9}}).ContainsWildcards() == false);
    EXPECT_TRUE(oAnyThen9.ContainsWildcards());
}

TEST(SettingIdWithContextTest, StartsWith)
{
    const FeatureIdWithContext oPath = FeaturePath({{'f', 199}, {'i', 2}, {'f', 210}});
    // Receives the element that follows the prefix. It is read after the temporary prefix path has
    // been destroyed, so it must not refer to anything the prefix owns.
    const AttributeId* poNext = nullptr;
    EXPECT_TRUE(oPath.StartsWith(FeaturePath({{'f', 199}}), poNext));
    ASSERT_NE(poNext, nullptr);
    EXPECT_TRUE(poNext->IsEqual(ListOfValuesItemId(2)));
    // A path starts with itself and nothing follows. The pointer still holds the item from the
    // call before, so the null check proves that the call resets it.
    EXPECT_TRUE(oPath.StartsWith(oPath, poNext));
    EXPECT_EQ(poNext, nullptr);
    // Without the "ignoring" variant the item index counts: item 2 is not item 3.
    EXPECT_FALSE(oPath.StartsWith(FeaturePath({{'f', 199}, {'i', 3}})));
    EXPECT_FALSE(FeaturePath({{'f', 199}}).StartsWith(oPath));
    EXPECT_TRUE(oPath.StartsWithIgnoringListOfValuesItemIds(FeaturePath({{'f', 199}, {'f', 210}})));
    // Only list items are skipped, not features, so 210 cannot match while 199 comes first.
    EXPECT_FALSE(oPath.StartsWithIgnoringListOfValuesItemIds(FeaturePath({{'f', 210}})));
}

TEST(SettingIdWithContextTest, EditsAndQueries)
{
    // The job-level feature is never pushed.
    FeatureIdWithContext oJob;
    oJob.PushSetting(FeatureId(FEAT_JOB));
    EXPECT_TRUE(oJob.IsFeatJob());
    // An empty path answers with the job feature rather than failing, and has no parent to return.
    EXPECT_EQ(oJob.GetSetting().GetFeatureEnum(), FEAT_JOB);
    EXPECT_EQ(oJob.GetSettingParent(), nullptr);

    FeatureIdWithContext oPath = FeaturePath({{'f', 199}, {'i', 2}, {'f', 210}, {'i', 5}});
    SharedListOfValuesItemIdPtr poItem;
    // The setting is the last feature, 210, even though an item comes after it; that trailing item
    // 5 is handed back through poItem.
    EXPECT_EQ(oPath.GetSetting(poItem).GetFeatureEnum(), 210);
    ASSERT_NE(poItem.Get(), nullptr);
    EXPECT_EQ(poItem->GetItemIndex(), 5u);
    // The parent drops the setting together with its trailing item, so both 210 and item 5 go and
    // the inner item 2 stays.
    const std::unique_ptr<SettingIdWithContext> poParent = oPath.GetSettingParent();
    ASSERT_NE(poParent, nullptr);
    EXPECT_TRUE(poParent->IsEqual(FeaturePath({{'f', 199}, {'i', 2}})));

    const std::unique_ptr<SettingIdWithContext> poWithout =
        oPath.GetWithoutLeafListOfValuesItemId(poItem);
    EXPECT_TRUE(poWithout->IsEqual(FeaturePath({{'f', 199}, {'i', 2}, {'f', 210}})));
    EXPECT_EQ(poItem->GetItemIndex(), 5u);
    // Just the first element is removed, which leaves item 2 at the front without its list.
    EXPECT_TRUE(oPath.GetCopyWithoutFirstParentSettingId()->IsEqual(
        FeaturePath({{'i', 2}, {'f', 210}, {'i', 5}})));

    // Replacing the setting also discards its trailing item: [210, item 5] becomes 175 alone.
    oPath.SetSettingId(FeatureId(F(FEAT_MEDIA_TYPE)));
    EXPECT_TRUE(oPath.IsEqual(FeaturePath({{'f', 199}, {'i', 2}, {'f', 175}})));
    // The last item need not be the last element. Here it is item 2, in the middle of the path.
    EXPECT_TRUE(oPath.ChangeLastListOfValuesItemId(ListOfValuesItemId(7)));
    EXPECT_TRUE(oPath.IsEqual(FeaturePath({{'f', 199}, {'i', 7}, {'f', 175}})));
    // False reports that there was no item to change.
    EXPECT_FALSE(FeaturePath({{'f', 175}}).ChangeLastListOfValuesItemId(ListOfValuesItemId(1)));

    // The job feature counts as contained in the path, although it is never stored as an element.
    EXPECT_TRUE(oPath.Contains(FeatureId(FEAT_JOB)));
    EXPECT_TRUE(oPath.Contains(FeatureId(F(FEAT_PAGE_OVERRIDES))));
    EXPECT_FALSE(oPath.Contains(FeatureId(F(FEAT_INSERT_SHEET))));
    EXPECT_TRUE(oPath.Contains(AttributeId::ATTRIBUTE_ID_FEATURE));
    EXPECT_FALSE(oPath.Contains(AttributeId::ATTRIBUTE_ID_CAPABILITY));
    EXPECT_TRUE(oPath.ContainsNonZeroListOfValuesItemId());
    EXPECT_FALSE(FeaturePath({{'f', 199}, {'i', 0}}).ContainsNonZeroListOfValuesItemId());
    EXPECT_TRUE(oPath.GetDumpDisplayString(true).IsEmpty());
    EXPECT_EQ(oPath.GetDumpDisplayStringMultiLine(true).GetView(), u"Feature= FEAT_JOB");
}

// A path appended to another shares its elements, as a copy does; the
// edits of the longer path (and the item 0 of a capability path made from
// it) replace elements and leave the source as it was.
TEST(SettingIdWithContextTest, AnAppendedPathSharesItsElementsAndItsEditsLeaveTheSource)
{
    // The array behind an initializer_list lives as long as the variable it initialises, so the
    // same steps can be used again at the end of the test.
    const std::initializer_list<Step> aoSource = {{'f', 199}, {'i', 2}, {'f', 210}, {'i', 5}};
    const FeatureIdWithContext oSource = FeaturePath(aoSource);
    // Taken before the edits, to show later that none of them reached the source.
    const std::uint32_t uiChecksum = oSource.GetSettingIdWithContextChecksum();
    FeatureIdWithContext oPath = FeaturePath({{'f', 203}});
    oPath.PushSettingIdWithContext(oSource);
    ASSERT_EQ(oPath.GetNumberOfElements(), 5u);
    // The offset of one skips the 203 in front. Addresses are compared, not values: appending must
    // share the elements instead of duplicating them, and that is why an edit has to replace an
    // element rather than modify it.
    for (std::size_t i = 0; i < oSource.GetNumberOfElements(); ++i)
        EXPECT_EQ(oPath.GetPath()[i + 1].Get(), oSource.GetPath()[i].Get());
    EXPECT_TRUE(
        oPath.IsEqual(FeaturePath({{'f', 203}, {'f', 199}, {'i', 2}, {'f', 210}, {'i', 5}})));

    EXPECT_TRUE(oPath.ChangeLastListOfValuesItemId(ListOfValuesItemId(7)));
    // Positions count elements from 0, so in [203, 199, item 2, 210, item 7] position 2 is the
    // item 2.
    EXPECT_TRUE(oPath.ChangeListOfValuesItemIdAt(2, ListOfValuesItemId(8)));
    // This removes 210 along with the item 7 set two lines earlier, leaving [203, 199, item 8,
    // 175].
    oPath.SetSettingId(FeatureId(F(FEAT_MEDIA_TYPE)));
    EXPECT_TRUE(oPath.IsEqual(FeaturePath({{'f', 203}, {'f', 199}, {'i', 8}, {'f', 175}})));
    // Building a capability path sets the parent's items to 0: both item 2 and item 5 become item
    // 0, while the source keeps its own.
    const CapabilityIdWithContext oCapability(oSource,
                                              CapabilityId(F(175), CAPTYPE_SUPPORTED_VALUES));
    EXPECT_TRUE(oCapability.IsEqual(
        FeaturePath({{'f', 199}, {'i', 0}, {'f', 210}, {'i', 0}, {'c', 175, 24005}})));

    EXPECT_TRUE(oSource.IsEqual(FeaturePath(aoSource)));
    EXPECT_EQ(oSource.GetSettingIdWithContextChecksum(), uiChecksum);
    EXPECT_EQ(Levels(oSource), Levels(FeaturePath(aoSource)));

    // A copy with room keeps the kind and the elements, and takes the
    // further element in the block it has.
    for (const SettingIdWithContext* po : {static_cast<const SettingIdWithContext*>(&oSource),
                                           static_cast<const SettingIdWithContext*>(&oCapability)})
    {
        // Room for one more element is requested, and exactly one is pushed below.
        const std::unique_ptr<SettingIdWithContext> poCopy = po->CloneWithRoom(1);
        EXPECT_EQ(poCopy->GetSettingIdWithContextKind(), po->GetSettingIdWithContextKind());
        EXPECT_TRUE(poCopy->IsEqual(*po));
        EXPECT_EQ(poCopy->GetSettingIdWithContextChecksum(), po->GetSettingIdWithContextChecksum());
        // The clone has its own block of pointers, but they refer to the same elements.
        EXPECT_EQ(poCopy->GetPath().front().Get(), po->GetPath().front().Get());
        // Remembered before the push. If the push had to reallocate, the address would change and
        // the check below would fail.
        const SharedAttributeIdPtr* poBlock = poCopy->GetPath().data();
        poCopy->PushListOfValuesItemId(ListOfValuesItemId(3));
        EXPECT_EQ(poCopy->GetPath().data(), poBlock);
        EXPECT_EQ(poCopy->GetNumberOfElements(), po->GetNumberOfElements() + 1);
    }
}

TEST(SettingIdWithContextTest, ListsGetItemZero)
{
    // "page-overrides" (199) is a list of collections; "media-col" (210) is not a list.
    FeatureIdWithContext oPath = FeaturePath({{'f', 199}, {'f', 210}, {'f', 175}});
    // False means an item was missing and has been added; the same call two lines on returns true
    // because nothing is left to do. Item 0 goes after 199 but not after 210, which is no list, so
    // the path grows from three elements to four.
    EXPECT_FALSE(oPath.EnsureParentListOfValuesHaveItemIds());
    EXPECT_TRUE(oPath.IsEqual(FeaturePath({{'f', 199}, {'i', 0}, {'f', 210}, {'f', 175}})));
    EXPECT_TRUE(oPath.EnsureParentListOfValuesHaveItemIds());
    EXPECT_TRUE(oPath.ContainsListOfValuesOfListOfAttributes());
    EXPECT_EQ(oPath.GetNumberOfListOfValuesOfListOfAttributes(), 1u);
    EXPECT_TRUE(FeaturePath({{'f', 199}}).IsListOfValuesOfListOfAttributes());

    std::unique_ptr<SettingIdWithContext> poHead;
    std::unique_ptr<SettingIdWithContext> poTail;
    SharedListOfValuesItemIdPtr poItem;
    // Splitting at list number 0 gives the head up to and including the list, the item by itself,
    // and the tail after it. The item belongs to neither half.
    ASSERT_TRUE(oPath.SplitAtListOfValuesOfListOfAttributes(0, poHead, poTail, poItem));
    EXPECT_TRUE(poHead->IsEqual(FeaturePath({{'f', 199}})));
    EXPECT_EQ(poItem->GetItemIndex(), 0u);
    EXPECT_TRUE(poTail->IsEqual(FeaturePath({{'f', 210}, {'f', 175}})));
    // The lists are numbered from 0 and this path has one, so number 1 is refused.
    EXPECT_FALSE(oPath.SplitAtListOfValuesOfListOfAttributes(1, poHead, poTail, poItem));

    // A capability path of a list member: item 0 under the list.
    const CapabilityIdWithContext oCapability(FeaturePath({{'f', 199}, {'f', 210}, {'f', 175}}),
                                              CAPTYPE_SUPPORTED_VALUES);
    // The last feature of the given path, 175, becomes the capability itself instead of staying in
    // front of it.
    EXPECT_TRUE(
        oCapability.IsEqual(FeaturePath({{'f', 199}, {'i', 0}, {'f', 210}, {'c', 175, 24005}})));
}

TEST(SettingIdWithContextTest, TheFeaturePathOfACapability)
{
    // A media member without its collection gets "media-col" (210) in front.
    const CapabilityIdWithContext oTop(FeatureIdWithContext(),
                                       CapabilityId(F(FEAT_MEDIA_TYPE), CAPTYPE_SUPPORTED_VALUES));
    EXPECT_TRUE(oTop.GetFeatureIdWithContext()->IsEqual(FeaturePath({{'f', 210}, {'f', 175}})));
    const CapabilityIdWithContext oInside(
        FeaturePath({{'f', 210}}), CapabilityId(F(FEAT_MEDIA_TYPE), CAPTYPE_SUPPORTED_VALUES));
    // The collection is already there, so it is not added a second time.
    EXPECT_TRUE(oInside.GetFeatureIdWithContext()->IsEqual(FeaturePath({{'f', 210}, {'f', 175}})));
    const CapabilityIdWithContext oOther(FeatureIdWithContext(),
                                         CapabilityId(F(FEAT_SIDES), CAPTYPE_SUPPORTED_VALUES));
    // Feature 46 is not a media member, so its path gets nothing in front.
    EXPECT_TRUE(oOther.GetFeatureIdWithContext()->IsEqual(FeaturePath({{'f', 46}})));
}

// GetFeaturePathEnds must give the same first and last elements as the path built by
// GetFeatureIdWithContext. Each row compares the two, so a change to how either one adds the media
// collection shows up here.
TEST(SettingIdWithContextTest, TheEndsOfACapabilitysFeaturePathAreThoseOfThePathMade)
{
    struct Case
    {
        const char* pszName;
        // The path in front of the capability; empty for a capability at the top.
        FeatureIdWithContext oParent;
        tagFeatureEnum eFeature;
    };
    const Case aoCases[] = {
        {"a media member at the top", FeatureIdWithContext(), F(FEAT_MEDIA_TYPE)},
        {"a media member inside media-col", FeaturePath({{'f', 210}}), F(FEAT_MEDIA_TYPE)},
        {"another feature at the top", FeatureIdWithContext(), F(FEAT_SIDES)},
        {"a member of a list of collections", FeaturePath({{'f', 199}, {'i', 0}, {'f', 210}}),
         F(FEAT_MEDIA_TYPE)},
        {"a feature inside a list item", FeaturePath({{'f', 199}, {'i', 2}}), F(FEAT_SIDES)},
        {"a feature below a capability", FeaturePath({{'c', 46, 24005}}), F(FEAT_SIDES)},
    };
    for (const Case& o : aoCases)
    {
        SCOPED_TRACE(o.pszName);
        const CapabilityIdWithContext oCapability(
            o.oParent, CapabilityId(o.eFeature, CAPTYPE_SUPPORTED_VALUES));
        const auto poMade = oCapability.GetFeatureIdWithContext();
        // Without this stop an empty path would make the index below, size minus one, wrap around
        // to a huge value.
        ASSERT_GT(poMade->GetNumberOfElements(), 0u);
        const AttributeId* poFirst = nullptr;
        // Kept alive next to poFirst until the comparisons are done. In the first row the path
        // must begin with 210, which is not an element of the capability's own path.
        FeatureId oMediaCol;
        FeatureId oLast;
        ASSERT_TRUE(oCapability.GetFeaturePathEnds(poFirst, oMediaCol, oLast));
        EXPECT_TRUE(poFirst->IsEqual(poMade->GetElement(0)));
        EXPECT_TRUE(oLast.IsEqual(poMade->GetElement(poMade->GetNumberOfElements() - 1)));
    }
    // The job's own capability is not answered: its path ends elsewhere.
    const CapabilityIdWithContext oJob(FeaturePath({{'f', 210}}),
                                       CapabilityId(F(FEAT_JOB), CAPTYPE_SUPPORTED_FEATURES));
    // Starts as null and must still be null after the refusal, so a caller can rely on the pointer
    // as well as on the returned flag.
    const AttributeId* poFirst = nullptr;
    FeatureId oMediaCol;
    FeatureId oLast;
    EXPECT_FALSE(oJob.GetFeaturePathEnds(poFirst, oMediaCol, oLast));
    EXPECT_EQ(poFirst, nullptr);
}

TEST(SettingIdWithContextTest, ContextFeaturesGiveWayToTheirParents)
{
    const FeatureId oContext(CVString(u"media-col-context"));
    // The feature number is looked up from the name, so the test does not depend on its value.
    const FeatureIdWithContext oPath = FeaturePath({{'f', oContext.GetFeatureEnum()}, {'f', 175}});
    EXPECT_TRUE(oPath.ContainsCpssContextSettings());
    // The context feature is replaced by its parent, 210, rather than removed, so the path keeps
    // its length.
    EXPECT_TRUE(
        oPath.GetWithoutCpssContextSettings()->IsEqual(FeaturePath({{'f', 210}, {'f', 175}})));
    EXPECT_FALSE(FeaturePath({{'f', 210}}).ContainsCpssContextSettings());
}

TEST(SettingIdWithContextTest, IteratorStopsAtTheEnd)
{
    const FeatureIdWithContext oPath = FeaturePath({{'f', 210}, {'f', 175}});
    SettingIdWithContextIterator oIterator = oPath.GetIterator();
    ASSERT_TRUE(oIterator.MoreAttributeIds());
    EXPECT_TRUE(oIterator.GetNext()->IsEqual(FeatureId(F(FEAT_MEDIA_COL))));
    EXPECT_TRUE(oIterator.GetNext()->IsEqual(FeatureId(F(FEAT_MEDIA_TYPE))));
    EXPECT_FALSE(oIterator.MoreAttributeIds());
    // Reading past the end throws instead of returning null, so callers have to ask
    // MoreAttributeIds first.
    EXPECT_THROW(oIterator.GetNext(), ExceptionIteratorOutOfBounds);
}

TEST(SettingIdWithContextTest, IndexChanger)
{
    // Not const, unlike the prefixes: OperateOnPath changes what this pointer leads to, and each
    // later step starts from the result of the one before.
    SharedSettingIdWithContextPtr poPath(
        new FeatureIdWithContext(FeaturePath({{'f', 199}, {'i', 0}, {'f', 210}, {'i', 4}})));
    const SharedSettingIdWithContextPtr poPrefix(
        new FeatureIdWithContext(FeaturePath({{'f', 199}})));
    // With a prefix, the item directly after it is changed: item 0 behind 199 becomes 3, and the
    // later item 4 is left alone.
    SettingIdWithContextIndexChanger oAfterPrefix(poPrefix, 3);
    EXPECT_TRUE(oAfterPrefix.OperateOnPath(poPath));
    EXPECT_TRUE(poPath->IsEqual(FeaturePath({{'f', 199}, {'i', 3}, {'f', 210}, {'i', 4}})));
    // A null prefix selects the last item of the path instead, so 4 becomes 9.
    SettingIdWithContextIndexChanger oLast(SharedSettingIdWithContextPtr(), 9);
    EXPECT_TRUE(oLast.OperateOnPath(poPath));
    EXPECT_TRUE(poPath->IsEqual(FeaturePath({{'f', 199}, {'i', 3}, {'f', 210}, {'i', 9}})));
    const SharedSettingIdWithContextPtr poOtherPrefix(
        new FeatureIdWithContext(FeaturePath({{'f', 200}})));
    // The path starts with 199, not 200, so there is nothing to change and the call returns false.
    SettingIdWithContextIndexChanger oNoMatch(poOtherPrefix, 1);
    EXPECT_FALSE(oNoMatch.OperateOnPath(poPath));
}

TEST(SettingIdWithContextTest, AFeaturePathIsToldFromACapabilityPathByItsKind)
{
    // Copies and paths made from another kind's elements keep their class's
    // kind, so the kind answers what a dynamic cast would.
    const FeatureIdWithContext oFeature = FeaturePath({{'f', 199}, {'f', 210}});
    const CapabilityIdWithContext oCapability(FeaturePath({{'f', 199}, {'f', 210}, {'f', 175}}),
                                              CAPTYPE_SUPPORTED_VALUES);
    // The elements come from a capability path, including the capability at the end, yet the
    // object is a feature path. The kind has to follow the class, not the last element.
    const FeatureIdWithContext oFromCapability(oCapability);
    const std::unique_ptr<SettingIdWithContext> poClone = oCapability.Clone();
    // Plain pointers that own nothing; the paths and the clone above outlive them.
    const std::vector<const SettingIdWithContext*> vpoPaths = {&oFeature, &oCapability,
                                                               &oFromCapability, poClone.get()};
    for (const SettingIdWithContext* po : vpoPaths)
        EXPECT_EQ(FeatureIdWithContext::FromPath(*po),
                  dynamic_cast<const FeatureIdWithContext*>(po));
    // The loop would also pass if both answers were null for every path, so this fixes one answer
    // that is not null.
    EXPECT_EQ(FeatureIdWithContext::FromPath(oFeature), &oFeature);
}

}  // namespace
