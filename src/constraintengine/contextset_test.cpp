/*
 * Exercises ContextSet, an ordered collection of feature contexts, together with its iterator and
 * the named sets reached through static accessors. Small helpers turn feature numbers into context
 * paths, so expectations can be written as short number lists and compared with IsEqual. The first
 * tests build their own sets and check duplicates, order, list-element levels, the job level and
 * wildcards. The later ones read the named sets, which are held per thread, so a test that wants
 * to change one copies it first and two tests look at them from a second thread.
 */
#include "constraintengine/contextset.h"

#include "constraintengine/contextsetiterator.h"
#include "datamodel/attributes/listofvaluesitemid.h"
#include "utilities/debuggingandexceptions/velkorexception.h"

#include <gtest/gtest.h>

#include <set>
#include <thread>
#include <vector>

namespace
{

FeatureId Feature(std::int32_t iEnum)
{
    return FeatureId(static_cast<DataModelIds::tagFeatureEnum>(iEnum));
}

// A path of features, outermost first.
FeatureIdWithContext Path(std::initializer_list<std::int32_t> aiFeatures)
{
    // An empty list leaves the default context, which is what the tests use for the job level.
    FeatureIdWithContext oPath;
    bool fFirst = true;
    for (std::int32_t iFeature : aiFeatures)
    {
        // The first feature replaces the default context through the constructor and the rest are
        // pushed beneath it, so {199, 210} becomes 199 with 210 below it.
        if (fFirst)
            oPath = FeatureIdWithContext(Feature(iFeature));
        else
            oPath.PushFeature(Feature(iFeature));
        fFirst = false;
    }
    return oPath;
}

// These must agree with the data model's enumerators, because paths built from them are compared
// with contexts that the named sets create themselves.
constexpr std::int32_t kPageOverrides = 199;
constexpr std::int32_t kMediaCol = 210;
constexpr std::int32_t kCoverFront = 197;
constexpr std::int32_t kCoverBack = 198;

// page-overrides, element 2, media-col: a setting's context inside a list element.
FeatureIdWithContext MediaColOfOverrideElement(std::uint32_t uElement)
{
    // The element number belongs to the outer level, so two calls with different numbers give
    // contexts that differ only there.
    FeatureIdWithContext oPath(Feature(kPageOverrides), ListOfValuesItemId(uElement));
    oPath.PushFeature(Feature(kMediaCol));
    return oPath;
}

TEST(ContextSetTest, AnEmptySetHoldsNothingAndItsIteratorThrowsAtOnce)
{
    const ContextSet oEmpty;
    EXPECT_EQ(oEmpty.GetSize(), 0u);
    EXPECT_FALSE(oEmpty.Contains(FeatureIdWithContext()));
    ContextSetIterator oIterator = oEmpty.GetIterator();
    EXPECT_FALSE(oIterator.HasMoreItems());
    try
    {
        oIterator.GetItemThenIncrement();
        // Reached only when the call returns normally; without it a missing exception would let
        // the test pass.
        ADD_FAILURE() << "no exception";
    }
    catch (const ExceptionIteratorOutOfBounds& oException)
    {
        EXPECT_TRUE(oException.GetExceptionMesage().IsEmpty());
        EXPECT_EQ(oException.GetExceptionLocationFunctionName(),
                  CVString(u"ContextSetIterator::GetItemThenIncrement"));
        // The number is fixed by the #line directive just before the throw in
        // contextsetiterator.cpp, so edits above that directive do not move it, while removing the
        // directive would break this check.
        EXPECT_EQ(oException.GetExceptionLocationLineNumber(), 58u);
    }
}

TEST(ContextSetTest, DuplicatesStayAndEraseRemovesOnlyTheFirst)
{
    const FeatureIdWithContext oA = Path({kCoverFront});
    const FeatureIdWithContext oB = Path({kCoverBack});
    ContextSet oSet;
    oSet.Add(oA);
    oSet.Add(oB);
    oSet.Add(oA);
    EXPECT_EQ(oSet.GetSize(), 3u);
    // The stored order is A, B, A; removing the first A leaves B, A, which the two index checks
    // below confirm.
    oSet.Erase(oA);
    ASSERT_EQ(oSet.GetSize(), 2u);
    EXPECT_TRUE(oSet.GetContexts()[0]->IsEqual(oB)) << "the later contexts move up";
    EXPECT_TRUE(oSet.GetContexts()[1]->IsEqual(oA));
    // The union concatenates without dropping duplicates, so 2 + 2 gives 4.
    EXPECT_EQ((oSet | oSet).GetSize(), 4u);
    // Adding a set to itself appends to the very list being read; the result must be exactly
    // double, 2 to 4, and must not keep growing.
    oSet.Add(oSet);
    EXPECT_EQ(oSet.GetSize(), 4u);
}

TEST(ContextSetTest, OrderCountsForEqualityAndOrdering)
{
    const FeatureIdWithContext oA = Path({kCoverFront});
    const FeatureIdWithContext oB = Path({kCoverBack});
    ContextSet oAB, oBA, oJustA, oEmpty, oAB2;
    oAB.Add(oA);
    oAB.Add(oB);
    oBA.Add(oB);
    oBA.Add(oA);
    oJustA.Add(oA);
    oAB2.Add(oA);
    oAB2.Add(oB);
    EXPECT_FALSE(oAB == oBA);
    EXPECT_TRUE(oAB == oAB2);
    // A set that is a prefix of another sorts first, and the empty set therefore sorts before
    // both.
    EXPECT_TRUE(oJustA < oAB);
    EXPECT_FALSE(oAB < oJustA);
    EXPECT_TRUE(oEmpty < oJustA);
    // Equal sets are not less than each other, as a strict ordering requires.
    EXPECT_FALSE(oAB < oAB2);
    // Exactly one direction must hold; which one depends on how contexts order, and the test
    // leaves that open.
    EXPECT_NE(oAB < oBA, oBA < oAB);

    // The union keeps the left set's contexts first.
    const ContextSet oUnion = oJustA | oBA;
    // One context from the left plus two from the right: A is present in both operands and is
    // counted twice.
    ASSERT_EQ(oUnion.GetSize(), 3u);
    EXPECT_TRUE(oUnion.GetContexts()[0]->IsEqual(oA));
    EXPECT_TRUE(oUnion.GetContexts()[1]->IsEqual(oB));
    // Copies and unions share the context objects.
    EXPECT_EQ(oUnion.GetContexts()[1].Get(), oBA.GetContexts()[0].Get());
}

TEST(ContextSetTest, ContainsDropsTheListElementLevelsOfTheAskedContext)
{
    ContextSet oSet;
    oSet.Add(Path({kPageOverrides, kMediaCol}));
    // The asked path 199, element 0, 210 is reduced to 199, 210 before the comparison, so the
    // element number makes no difference.
    EXPECT_TRUE(oSet.Contains(MediaColOfOverrideElement(0)));
    EXPECT_TRUE(oSet.Contains(MediaColOfOverrideElement(7)));
    // The whole path has to match; the parent of a stored context is not contained.
    EXPECT_FALSE(oSet.Contains(Path({kPageOverrides})));
    // Erase compares exactly: a list-element context removes nothing.
    oSet.Erase(MediaColOfOverrideElement(0));
    EXPECT_EQ(oSet.GetSize(), 1u);

    // A stored context with list-element levels is never matched exactly.
    ContextSet oWithElements;
    oWithElements.Add(MediaColOfOverrideElement(2));
    // Only the asked context is reduced. It becomes 199, 210 while the stored one still carries
    // element 2, so even the identical context is not found.
    EXPECT_FALSE(oWithElements.Contains(MediaColOfOverrideElement(2)));
    EXPECT_FALSE(oWithElements.MayHoldWildcards());
}

TEST(ContextSetTest, TheJobLevelContainsOnlyTheJobLevel)
{
    ContextSet oSet;
    oSet.Add(FeatureIdWithContext());
    EXPECT_TRUE(oSet.Contains(FeatureIdWithContext()));
    // The empty path is not treated as a prefix that covers deeper contexts.
    EXPECT_FALSE(oSet.Contains(Path({kCoverFront})));
    EXPECT_FALSE(oSet.Contains(Path({kMediaCol})));
}

TEST(ContextSetTest, AWildcardContextTurnsOnWildcardMatching)
{
    ContextSet oSet;
    oSet.Add(Path({kCoverFront}));
    oSet.Add(Path({DataModelIds::FEAT_ANY, kMediaCol}));  // any feature, then media-col
    EXPECT_TRUE(oSet.MayHoldWildcards());
    // 198, 210 fits the wildcard entry: the first level may be any feature and the second is
    // media-col.
    EXPECT_TRUE(oSet.Contains(Path({kCoverBack, kMediaCol})));
    EXPECT_TRUE(oSet.Contains(Path({kCoverFront})));
    // One level cannot fit the two-level wildcard path, and the only other entry is 197.
    EXPECT_FALSE(oSet.Contains(Path({kCoverBack})));
    // Erasing the wildcard context leaves the flag.
    oSet.Erase(Path({DataModelIds::FEAT_ANY, kMediaCol}));
    // A flag left on does not change the answers: the checks below still find 197 and no longer
    // find 198, 210.
    EXPECT_TRUE(oSet.MayHoldWildcards());
    EXPECT_TRUE(oSet.Contains(Path({kCoverFront})));
    EXPECT_FALSE(oSet.Contains(Path({kCoverBack, kMediaCol})));
}

// Holds the accessor and not a reference to the set, so that a test calling it on another thread
// gets that thread's own object.
struct NamedSet
{
    const char* pszName;
    const ContextSet& (*pfnSet)();
    std::uint32_t uSize;
};

const NamedSet s_aNamedSets[] = {
    {"Job", &ContextSet::Job, 1},
    {"AnyCover", &ContextSet::AnyCover, 2},
    {"AnyJobOrSpecialPage", &ContextSet::AnyJobOrSpecialPage, 7},
    {"AnySpecialPage", &ContextSet::AnySpecialPage, 6},
    {"AnyJobOrUISpecialPage", &ContextSet::AnyJobOrUISpecialPage, 5},
    {"AnyEditableMediaColParent", &ContextSet::AnyEditableMediaColParent, 14},
    {"AnyEditableMediaColParentExceptJob", &ContextSet::AnyEditableMediaColParentExceptJob, 13},
    {"AnyEditableMediaColParentExceptInputTraysCol",
     &ContextSet::AnyEditableMediaColParentExceptInputTraysCol, 13},
    {"AnyJobSpecialPagePadPrinting", &ContextSet::AnyJobSpecialPagePadPrinting, 8},
    {"AnySpecialPagePadPrintingMediaColExceptJob",
     &ContextSet::AnySpecialPagePadPrintingMediaColExceptJob, 7},
    {"AnyJobOrExceptionMediaCol", &ContextSet::AnyJobOrExceptionMediaCol, 3},
    {"AnyHighlightMapHsvCol", &ContextSet::AnyHighlightMapHsvCol, 2},
    {"AnySpecialPageMediaCol", &ContextSet::AnySpecialPageMediaCol, 6},
};

TEST(NamedContextSetTest, SizesAndNoWildcards)
{
    for (const NamedSet& oNamed : s_aNamedSets)
    {
        SCOPED_TRACE(oNamed.pszName);
        EXPECT_EQ(oNamed.pfnSet().GetSize(), oNamed.uSize);
        EXPECT_FALSE(oNamed.pfnSet().MayHoldWildcards());
    }
}

TEST(NamedContextSetTest, ContextsFollowTheParentsAndTheSuffix)
{
    // The order is parent by parent, job, front cover, back cover, with the same two-level suffix
    // added to each.
    const ContextSet& oSet = ContextSet::AnyJobOrCoverEffectiveMediaCol();
    ASSERT_EQ(oSet.GetSize(), 3u);
    EXPECT_TRUE(
        oSet.GetContexts()[0]->IsEqual(Path({DataModelIds::FEAT_VDRV_EFFECTIVE_COL, kMediaCol})));
    EXPECT_TRUE(oSet.GetContexts()[1]->IsEqual(
        Path({kCoverFront, DataModelIds::FEAT_VDRV_EFFECTIVE_COL, kMediaCol})));
    EXPECT_TRUE(oSet.GetContexts()[2]->IsEqual(
        Path({kCoverBack, DataModelIds::FEAT_VDRV_EFFECTIVE_COL, kMediaCol})));

    const ContextSet& oEditable = ContextSet::AnyEditableMediaColParent();
    EXPECT_TRUE(oEditable.GetContexts().front()->IsEqual(FeatureIdWithContext()));
    EXPECT_TRUE(
        oEditable.GetContexts().back()->IsEqual(Path({DataModelIds::FEAT_SEPARATOR_SHEETS})));
    // The pad-printing parent is two levels deep.
    EXPECT_TRUE(ContextSet::AnyJobSpecialPagePadPrinting().GetContexts().back()->IsEqual(
        Path({DataModelIds::FEAT_PAD_PRINTING, DataModelIds::FEAT_COVER_BACK_PAD})));

    EXPECT_TRUE(ContextSet::Job().Contains(FeatureIdWithContext()));
    // Found although element 3 is named, because Contains drops that level.
    EXPECT_TRUE(ContextSet::AnyJobOrExceptionMediaCol().Contains(MediaColOfOverrideElement(3)));
    EXPECT_FALSE(ContextSet::AnyJobOrSpecialPage() == ContextSet::AnySpecialPage());
    // Works on a copy, since the accessor returns a const object shared within the thread. Taking
    // the job context out of the 7 must leave the 6 of AnySpecialPage in the same order, or the
    // equality below fails.
    ContextSet oWithoutJob = ContextSet::AnyJobOrSpecialPage();
    oWithoutJob.Erase(FeatureIdWithContext());
    EXPECT_TRUE(oWithoutJob == ContextSet::AnySpecialPage());
}

TEST(NamedContextSetTest, OneObjectPerThreadAndEqualAcrossThreads)
{
    const ContextSet* poFirst = &ContextSet::AnyCoverMediaCol();
    EXPECT_EQ(&ContextSet::AnyCoverMediaCol(), poFirst);
    EXPECT_NE(static_cast<const void*>(&ContextSet::AnyCoverEffectiveMediaCol()),
              static_cast<const void*>(poFirst));
    bool fEqual = false;
    const ContextSet* poOther = nullptr;
    std::thread oThread(
        [&]
        {
            // Contents are compared inside the thread that owns the set; after the join only the
            // address is used.
            poOther = &ContextSet::AnyCoverMediaCol();
            fEqual = *poOther == ContextSet::AnyCoverMediaCol();
            // Built here, compared here: the other thread's contexts are its own.
            ContextSet oLocal;
            oLocal.Add(Path({kCoverFront, kMediaCol}));
            oLocal.Add(Path({kCoverBack, kMediaCol}));
            fEqual = fEqual && oLocal == *poOther;
        });
    // The join must come before the reads below, as it is the only synchronisation for the two
    // variables the thread writes.
    oThread.join();
    EXPECT_TRUE(fEqual);
    EXPECT_NE(poOther, poFirst);
}

TEST(NamedContextSetTest, EveryNamedSetHasItsOwnNumber)
{
    // Built in one go on a fresh thread, each set must come back as itself.
    std::thread oThread(
        []
        {
            std::set<const ContextSet*> oSeen;
            for (const NamedSet& oNamed : s_aNamedSets)
            {
                SCOPED_TRACE(oNamed.pszName);
                // insert reports false for an address already seen, so two accessors that returned
                // the same object would fail here.
                EXPECT_TRUE(oSeen.insert(&oNamed.pfnSet()).second);
                EXPECT_EQ(oNamed.pfnSet().GetSize(), oNamed.uSize);
            }
        });
    oThread.join();
}

}  // namespace
