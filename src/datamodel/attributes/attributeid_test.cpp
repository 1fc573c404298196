/*
 * Checks how ids compare, name their kind, give checksum numbers and resolve to a concrete item,
 * and how a NestedAttributeId finds or builds the attribute it leads to. One table runs the four
 * comparisons of AttributeId over pairs of concrete ids. The nested tests work on ListOfAttributes
 * objects: they search, let the call create what is absent, then repeat the call to see that it
 * finds the same object. The order of steps in those tests matters, because the lists, flags and
 * pointers carry over from one call to the next.
 */
#include "datamodel/attributes/attributeid.h"

#include "datamodel/attributes/attribute.h"
#include "datamodel/attributes/capabilityid.h"
#include "datamodel/attributes/featureid.h"
#include "datamodel/attributes/listofattributes.h"
#include "datamodel/attributes/listofvaluesitemid.h"
#include "datamodel/attributes/nestedattributeid.h"
#include "datamodel/attributes/settingidwithcontext.h"
#include "datamodel/attributes/valueid.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace
{

using namespace DataModelIds;

// The casts let the tests write feature, value and capability type numbers directly, beside the
// named enumerators.
tagFeatureEnum F(std::int32_t i)
{
    return static_cast<tagFeatureEnum>(i);
}
tagValueEnum V(std::int32_t i)
{
    return static_cast<tagValueEnum>(i);
}
CapabilityTypeEnum T(std::int32_t i)
{
    return static_cast<CapabilityTypeEnum>(i);
}

// One ordered pair, with the expected answer of each comparison called on poLeft with poRight as
// its argument. The sides are not interchangeable: feature 7 against wildcard 1 passes both
// wildcard tests, while 1 against 7 passes only the one that accepts a wildcard on either side.
struct ComparisonCase
{
    const char* pszCase;
    std::shared_ptr<AttributeId> poLeft;
    std::shared_ptr<AttributeId> poRight;
    bool fEqual;
    bool fWithWildcards;
    bool fWildcardsOnlyOnRight;
    bool fLess;
};

// Uses new on the concrete class, which honours an allocation function that class may declare;
// make_shared would instead place the object in its own control block. The result is held as the
// base, so the table can mix kinds.
template <typename Id, typename... Args>
std::shared_ptr<AttributeId> Make(Args... args)
{
    return std::shared_ptr<AttributeId>(new Id(args...));
}

// A wildcard widens matching, but not equality or order: feature 1 is not equal to 7, and it sorts
// before 7 by its number. An ordered container can therefore hold a wildcard beside the ids it
// matches.
TEST(AttributeIdTest, ComparisonTable)
{
    // For capabilities the feature decides the order before the type: (6, 24005) is less than (7,
    // 24002) although its type is larger, and with equal features 24002 comes before 24005. Across
    // kinds even a wildcard matches nothing: value 5002 against feature 1 gives false four times,
    // as kind 4 differs from kind 1 and comes after it.
    const ComparisonCase aCases[] = {
        // Features: 1 is the wildcard.
        {"feature 7 = 7", Make<FeatureId>(F(7)), Make<FeatureId>(F(7)), true, true, true, false},
        {"feature 7 vs wildcard", Make<FeatureId>(F(7)), Make<FeatureId>(F(FEAT_ANY)), false, true,
         true, false},
        {"wildcard vs feature 7", Make<FeatureId>(F(FEAT_ANY)), Make<FeatureId>(F(7)), false, true,
         false, true},
        {"feature 7 < 8", Make<FeatureId>(F(7)), Make<FeatureId>(F(FEAT_VDRV_MS_RESOLUTION)), false,
         false, false, true},
        // Values: 5001 is the wildcard.
        {"value 5001 vs 7000", Make<ValueId>(V(VAL_UNSPECIFIED)), Make<ValueId>(V(7000)), false,
         true, false, true},
        {"value 7000 vs 5001", Make<ValueId>(V(7000)), Make<ValueId>(V(VAL_UNSPECIFIED)), false,
         true, true, false},
        {"value 7000 = 7000", Make<ValueId>(V(7000)), Make<ValueId>(V(7000)), true, true, true,
         false},
        // Capabilities: feature 1 and type 24001 are wildcards, each on its own.
        {"capability (7, values) vs (1, values)", Make<CapabilityId>(F(7), T(24005)),
         Make<CapabilityId>(F(FEAT_ANY), T(24005)), false, true, true, false},
        {"capability (7, values) vs (1, any)", Make<CapabilityId>(F(7), T(24005)),
         Make<CapabilityId>(F(FEAT_ANY), T(24001)), false, true, true, false},
        {"capability (1, values) vs (7, values)", Make<CapabilityId>(F(FEAT_ANY), T(24005)),
         Make<CapabilityId>(F(7), T(24005)), false, true, false, true},
        {"capability (7, values) vs (7, range)", Make<CapabilityId>(F(7), T(24005)),
         Make<CapabilityId>(F(7), T(24002)), false, false, false, false},
        {"capability (7, range) < (7, values)", Make<CapabilityId>(F(7), T(24002)),
         Make<CapabilityId>(F(7), T(24005)), false, false, false, true},
        {"capability (6, values) < (7, range)",
         Make<CapabilityId>(F(FEAT_VDRV_MS_COLLATION), T(24005)),
         Make<CapabilityId>(F(7), T(24002)), false, false, false, true},
        // List items never match a wildcard.
        {"items 0 and 1", Make<ListOfValuesItemId>(0u), Make<ListOfValuesItemId>(1u), false, false,
         false, true},
        {"items 3 and 3", Make<ListOfValuesItemId>(3u), Make<ListOfValuesItemId>(3u), true, true,
         true, false},
        // Across kinds: never equal, ordered by kind.
        {"feature vs capability", Make<FeatureId>(F(FEAT_LDAP_BACKUP_IPV4)),
         Make<CapabilityId>(F(FEAT_VDRV_JOB), T(24004)), false, false, false, true},
        {"capability vs feature", Make<CapabilityId>(F(FEAT_VDRV_JOB), T(24004)),
         Make<FeatureId>(F(FEAT_LDAP_BACKUP_IPV4)), false, false, false, false},
        {"capability vs list item", Make<CapabilityId>(F(FEAT_LDAP_BACKUP_IPV4), T(24013)),
         Make<ListOfValuesItemId>(0u), false, false, false, true},
        {"list item vs value", Make<ListOfValuesItemId>(99u), Make<ValueId>(V(5002)), false, false,
         false, true},
        {"wildcard feature vs wildcard value", Make<FeatureId>(F(FEAT_ANY)),
         Make<ValueId>(V(VAL_UNSPECIFIED)), false, false, false, true},
        {"value vs feature", Make<ValueId>(V(5002)), Make<FeatureId>(F(FEAT_ANY)), false, false,
         false, false},
    };
    for (const ComparisonCase& oCase : aCases)
    {
        // Puts the row's name into a failure message, since all rows share the same expectations
        // below.
        SCOPED_TRACE(oCase.pszCase);
        // EXPECT rather than ASSERT, so that one wrong answer does not hide the other three of the
        // row.
        EXPECT_EQ(oCase.poLeft->IsEqual(*oCase.poRight), oCase.fEqual);
        EXPECT_EQ(oCase.poLeft->IsEqualWithWildcards(*oCase.poRight), oCase.fWithWildcards);
        EXPECT_EQ(oCase.poLeft->IsEqualWithWildcardsOnlyOnRight(*oCase.poRight),
                  oCase.fWildcardsOnlyOnRight);
        EXPECT_EQ(oCase.poLeft->LessThan(*oCase.poRight), oCase.fLess);
    }
}

TEST(AttributeIdTest, KindNames)
{
    // 0 and 5 lie just outside the enumerators 1 to 4 and must reach the fallback name.
    static const struct
    {
        std::int32_t iKind;
        const char16_t* pszName;
    } s_aCases[] = {{0, u"UNKNOWN!"}, {1, u"Feature"}, {2, u"Capability"},
                    {3, u"ItemId"},   {4, u"ValueId"}, {5, u"UNKNOWN!"}};
    for (const auto& oCase : s_aCases)
    {
        SCOPED_TRACE(oCase.iKind);
        // The enum has a fixed 32-bit underlying type, so casting 0 or 5 to it is well defined
        // although no enumerator has that value.
        EXPECT_EQ(AttributeId::GetDebugDisplayString(
                      static_cast<AttributeId::AttributeIdEnum>(oCase.iKind))
                      .GetView(),
                  oCase.pszName);
    }
}

TEST(AttributeIdTest, ChecksumValues)
{
    EXPECT_EQ(FeatureId(F(FEAT_VDRV_MS_COPIES)).GetValueForChecksum(), 5u);
    // The type fills the upper 16 bits and the feature the lower ones: 24002 * 65536 + 5 =
    // 1572995077, which still fits the unsigned 32-bit result.
    EXPECT_EQ(CapabilityId(F(FEAT_VDRV_MS_COPIES), T(24002)).GetValueForChecksum(),
              (24002u << 16) + 5u);
    // A list item does not give its bare index: 3 becomes 3 * 4096 = 12288.
    EXPECT_EQ(ListOfValuesItemId(3).GetValueForChecksum(), 12288u);
    EXPECT_EQ(ValueId(V(VAL_ADJUST_BW_DARKNESS_MODE_NORMAL)).GetValueForChecksum(), 7070u);
}

TEST(AttributeIdTest, ResolvingAListItemTakesTheCallersItem)
{
    SharedListOfValuesItemIdPtr poItem(new ListOfValuesItemId(4));
    // Index 0 differs from the caller's 4, so the result tells which of the two was used.
    const ListOfValuesItemId oItem(0);
    std::unique_ptr<AttributeId> poResolved = oItem.ResolveToSpecificAttributeId(poItem);
    // The cast is valid because the resolving branch builds a ListOfValuesItemId. The 4 shows that
    // the index comes from the caller's item and not from oItem.
    EXPECT_EQ(static_cast<const ListOfValuesItemId&>(*poResolved).GetItemIndex(), 4u);
    EXPECT_EQ(poItem.Get(), nullptr);  // consumed

    // Without an item, and for other kinds, a clone; the item is left alone.
    std::unique_ptr<AttributeId> poClone = oItem.ResolveToSpecificAttributeId(poItem);
    // poItem was emptied by the first call, so this one takes the cloning branch and the copy
    // keeps index 0.
    EXPECT_TRUE(poClone->IsEqual(oItem));
    SharedListOfValuesItemIdPtr poKept(new ListOfValuesItemId(2));
    std::unique_ptr<AttributeId> poFeature =
        FeatureId(F(FEAT_VDRV_MS_COLOR_MODE)).ResolveToSpecificAttributeId(poKept);
    // The temporary that was cloned is already destroyed here; the clone is an object of its own.
    EXPECT_TRUE(poFeature->IsEqual(FeatureId(F(FEAT_VDRV_MS_COLOR_MODE))));
    EXPECT_NE(poKept.Get(), nullptr);
}

TEST(NestedAttributeIdTest, SettingIdAndNestedMember)
{
    // A path of a value or list item answers the wildcard feature as its setting id.
    const NestedAttributeId oValuePath(ValueId(V(VAL_ADJUST_BW_DARKNESS_MODE_NORMAL)));
    EXPECT_TRUE(oValuePath.GetSettingId().IsEqual(FeatureId(F(FEAT_ANY))));
    const NestedAttributeId oFeaturePath(F(FEAT_PAGE_RANGES));
    EXPECT_TRUE(oFeaturePath.GetSettingId().IsEqual(FeatureId(F(FEAT_PAGE_RANGES))));

    NestedAttributeId oList(ListOfValuesItemId(0));
    oList.SetNestedFeature(F(FEAT_PAGE_RANGES), CVString(u"page-ranges"));
    // Once a nested feature is set, the setting id comes from it and no longer falls back to the
    // wildcard.
    EXPECT_TRUE(oList.GetSettingId().IsEqual(FeatureId(F(FEAT_PAGE_RANGES))));
    EXPECT_EQ(oList.GetName().GetView(), u"page-ranges");
    // A second nested member changes nothing.
    oList.SetNestedSettingId(CapabilityId(F(FEAT_PAGE_RANGES), T(24005)), CVString(u"other"));
    // The first nested member wins as a whole: neither the name "other" nor the capability id
    // replaces what was set.
    EXPECT_EQ(oList.GetName().GetView(), u"page-ranges");
    EXPECT_TRUE(oList.GetNestedId().IsEqual(FeatureId(F(FEAT_PAGE_RANGES))));
}

TEST(NestedAttributeIdTest, EqualityLooksAtEveryPart)
{
    NestedAttributeId oFirst(ListOfValuesItemId(0));
    oFirst.SetNestedFeature(F(FEAT_PAGE_RANGES), CVString(u"page-ranges"));
    NestedAttributeId oSecond(ListOfValuesItemId(0));
    oSecond.SetNestedFeature(F(FEAT_PAGE_RANGES), CVString(u"page-ranges"));
    EXPECT_TRUE(oFirst.IsEqual(oSecond));

    NestedAttributeId oOtherName(ListOfValuesItemId(0));
    oOtherName.SetNestedFeature(F(FEAT_PAGE_RANGES), CVString(u"Page-ranges"));
    // The names differ only in the case of their first letter, and that is enough to make the
    // paths unequal.
    EXPECT_FALSE(oFirst.IsEqual(oOtherName));
    const NestedAttributeId oWithout(ListOfValuesItemId(0));
    // Tested in both directions, because only one side has a nested member and its absence must
    // not count as a match from either side.
    EXPECT_FALSE(oFirst.IsEqual(oWithout));
    EXPECT_FALSE(oWithout.IsEqual(oFirst));

    // Copies are deep and equal.
    const NestedAttributeId oCopy(oFirst);
    EXPECT_TRUE(oCopy.IsEqual(oFirst));
    EXPECT_NE(&oCopy.GetNestedId(), &oFirst.GetNestedId());
    // The copy's setting id must be the copy's own nested id. If it still referred to the one in
    // oFirst, it would depend on the lifetime of oFirst.
    EXPECT_EQ(&oCopy.GetSettingId(), &oCopy.GetNestedId());
}

TEST(NestedAttributeIdTest, TheNestedListIsTheListItselfOrTheContainersList)
{
    ListOfAttributes oList;
    SharedPtr<ListOfValuesItemId, SharedPtrCompare> poNoItem;
    SharedAttributeIdPtr poContainer;
    bool fUnspecified = false;

    // Without a nested member, or without an item when not always: the list itself.
    const NestedAttributeId oPlain(F(FEAT_PAGE_RANGES));
    // There is no nested member to descend into, so the list itself comes back even though the
    // flag is true.
    EXPECT_EQ(oPlain.GetNestedList(oList, poNoItem, true, fUnspecified, poContainer), &oList);
    NestedAttributeId oPath(ListOfValuesItemId(0));
    oPath.SetNestedFeature(F(FEAT_PAGE_RANGES), CVString(u"page-ranges"));
    EXPECT_EQ(oPath.GetNestedList(oList, poNoItem, false, fUnspecified, poContainer), &oList);

    // No container: none found; created on request, then found.
    EXPECT_EQ(oPath.GetNestedList(oList, poNoItem, true, fUnspecified, poContainer), nullptr);
    // A search that fails leaves the caller's container pointer empty.
    EXPECT_EQ(poContainer.Get(), nullptr);
    EXPECT_EQ(oPath.GetNestedList(oList, poNoItem, true, fUnspecified), nullptr);
    bool fCreated = false;
    // The first call here that may create. It has to make the container attribute in oList as well
    // as the list inside it, and it reports the container's id through poContainer.
    ListValue* poNested = oPath.FindOrCreateNestedList(oList, poNoItem, true, true, fCreated,
                                                       poContainer, fUnspecified);
    ASSERT_NE(poNested, nullptr);
    EXPECT_TRUE(fCreated);
    EXPECT_EQ(poNested->GetAttributeValueType(), AttributeValue::AVTE_LISTOFVALUES);
    EXPECT_TRUE(poNested->IsEmpty());
    ASSERT_NE(poContainer.Get(), nullptr);
    EXPECT_TRUE(poContainer->IsEqual(FeatureId(F(FEAT_PAGE_RANGES))));
    // Just the container: the searches before it added nothing to the list.
    EXPECT_EQ(oList.GetNumberOfAttributes(), 1u);
    // The same call again must return the same address. fCreated is still true on entry, so the
    // call has to set it back to false itself.
    EXPECT_EQ(oPath.FindOrCreateNestedList(oList, poNoItem, true, true, fCreated, poContainer,
                                           fUnspecified),
              poNested);
    EXPECT_FALSE(fCreated);  // found, not made
    // Still false at this point, so the true expected further down can only come from walking
    // oUnspecified.
    EXPECT_FALSE(fUnspecified);
    EXPECT_EQ(oPath.GetNestedList(oList, poNoItem, true, fUnspecified), poNested);

    // An unspecified list marks the walk unspecified, and what is made then
    // does not count as created.
    ListOfAttributes oUnspecified;
    oUnspecified.SetIsSpecified(false);
    // The non-null result shows that a list was supplied although fCreated ends up false, so a
    // caller must not read false as proof that nothing was made.
    EXPECT_NE(oPath.FindOrCreateNestedList(oUnspecified, poNoItem, true, true, fCreated,
                                           poContainer, fUnspecified),
              nullptr);
    EXPECT_TRUE(fUnspecified);
    EXPECT_FALSE(fCreated);
}

TEST(NestedAttributeIdTest, ResolvingANestedAttributeMakesWhatIsMissingOnce)
{
    // A container that holds a list of attributes: the attribute keeps its id.
    ListOfAttributes oList;
    // The container's value is a ListOfAttributes, not a list of values, so what goes into it is
    // identified by the path's own id, here 61.
    oList.AddAttribute(std::make_unique<Attribute>(FeatureId(F(FEAT_PAGE_RANGES)),
                                                   std::make_unique<ListOfAttributes>()));
    NestedAttributeId oPath(F(61));
    oPath.SetNestedFeature(F(FEAT_PAGE_RANGES), CVString(u"container"));
    SharedPtr<ListOfValuesItemId, SharedPtrCompare> poItem;
    std::vector<SharedAttributeIdPtr> vpoPath;
    bool fCreated = false;
    bool fUnspecified = false;
    Attribute* poAttribute = oPath.ResolveNestedAttribute(
        oList, poItem, AttributeValue::AVTE_RANGEOFINTEGER, vpoPath, fCreated, fUnspecified);
    // ASSERT, because the pointer is dereferenced next.
    ASSERT_NE(poAttribute, nullptr);
    EXPECT_TRUE(fCreated);
    EXPECT_TRUE(poAttribute->GetAttributeId().IsEqual(FeatureId(F(61))));
    // The requested value type is given to the attribute that was made, not to the container
    // around it.
    EXPECT_EQ(poAttribute->GetAttributeValuePtr()->GetAttributeValueType(),
              AttributeValue::AVTE_RANGEOFINTEGER);
    ASSERT_EQ(vpoPath.size(), 2u);  // the container, then the new attribute
    EXPECT_TRUE(vpoPath[0]->IsEqual(FeatureId(F(FEAT_PAGE_RANGES))));
    EXPECT_TRUE(vpoPath[1]->IsEqual(FeatureId(F(61))));
    // Again: found, nothing made, only the container on the path.
    std::vector<SharedAttributeIdPtr> vpoAgain;
    // Comparing addresses proves that the attribute was found; a second one with the same id would
    // lie elsewhere.
    EXPECT_EQ(oPath.ResolveNestedAttribute(oList, poItem, AttributeValue::AVTE_RANGEOFINTEGER,
                                           vpoAgain, fCreated, fUnspecified),
              poAttribute);
    EXPECT_FALSE(fCreated);
    // The path has one element here and two after a creation, so its last element is not
    // necessarily the id of the returned attribute.
    EXPECT_EQ(vpoAgain.size(), 1u);
    // The outer list still holds one attribute, since 61 was placed inside the container.
    EXPECT_EQ(oList.GetNumberOfAttributes(), 1u);

    // No container yet: it is made as a list of values, the item in it, and
    // the caller's item is consumed by the list-item id.
    ListOfAttributes oEmpty;
    NestedAttributeId oItemPath(ListOfValuesItemId(0));
    oItemPath.SetNestedFeature(F(FEAT_PAGE_RANGES), CVString(u"page-ranges"));
    // The item must be the caller's own shared pointer, as the call empties it. A caller that
    // needs the item afterwards has to keep another reference.
    SharedPtr<ListOfValuesItemId, SharedPtrCompare> poCallersItem(new ListOfValuesItemId(0));
    std::vector<SharedAttributeIdPtr> vpoNew;
    ASSERT_NE(
        oItemPath.ResolveNestedAttribute(oEmpty, poCallersItem, AttributeValue::AVTE_RANGEOFINTEGER,
                                         vpoNew, fCreated, fUnspecified),
        nullptr);
    EXPECT_TRUE(fCreated);
    EXPECT_EQ(poCallersItem.Get(), nullptr);
    // The container and the item made in it, the same two steps as for the feature path above.
    EXPECT_EQ(vpoNew.size(), 2u);
    // The item sits in the container's list, so the outer list gains only the container.
    EXPECT_EQ(oEmpty.GetNumberOfAttributes(), 1u);
}

}  // namespace
