/*
 * Tests the path set through small feature paths built from numbers. The cases cover equality,
 * removal by reference count, combining sets, operators, wildcards and taking over another set.
 * Several results depend on exactly how many handles exist at a given moment, so an extra local
 * handle in a test can change its outcome.
 */
#include "datamodel/attributes/setofsettingids.h"

#include "datamodel/attributes/featureid.h"
#include "datamodel/attributes/featureidwithcontext.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{

FeatureId F(std::int32_t i)
{
    return FeatureId(static_cast<DataModelIds::tagFeatureEnum>(i));
}

// Each call makes a new object, so two calls with one number give equal but distinct paths, and a
// temporary result leaves the set as sole holder.
SharedSettingIdWithContextPtr Path(std::int32_t i)
{
    return SharedSettingIdWithContextPtr(new FeatureIdWithContext(F(i)));
}

/// Answers true for the paths of one feature.
class FeatureMatcher final : public SettingIdWithContextOperator
{
public:
    explicit FeatureMatcher(std::int32_t iFeature) : m_iFeature(iFeature) {}
    // A true answer makes the set remove the path, or move it when a second set is given.
    bool OperateOnPath(SharedSettingIdWithContextPtr& poPath) override
    {
        return poPath->GetLeafAttributeId().IsEqual(F(m_iFeature));
    }
    void VisitPath(const SharedSettingIdWithContextPtr& /*poPath*/) const override { ++m_nVisits; }
    // Mutable because VisitPath is const yet has to count.
    mutable int m_nVisits = 0;

private:
    std::int32_t m_iFeature;
};

TEST(SetOfSettingIdsTest, EqualPathsAreOneElement)
{
    SetOfSettingIds oSet;
    oSet.InsertSetting(FeatureIdWithContext(F(DataModelIds::FEAT_VDRV_MS_COPIES)));
    oSet.InsertSetting(FeatureIdWithContext(F(DataModelIds::FEAT_VDRV_MS_COPIES)));
    // The expected size of one also requires that number 5 and FEAT_VDRV_MS_COPIES name the same
    // feature.
    oSet.InsertSetting(Path(5));
    EXPECT_EQ(oSet.GetSize(), 1u);
    EXPECT_TRUE(oSet.Contains(FeatureIdWithContext(F(DataModelIds::FEAT_VDRV_MS_COPIES))));
    EXPECT_TRUE(oSet.RemoveSetting(FeatureIdWithContext(F(DataModelIds::FEAT_VDRV_MS_COPIES))));
    EXPECT_TRUE(oSet.IsEmpty());
    EXPECT_FALSE(oSet.RemoveSetting(FeatureIdWithContext(F(DataModelIds::FEAT_VDRV_MS_COPIES))));
}

TEST(SetOfSettingIdsTest, RemoveUnsharedIdsKeepsWhatACallerStillHolds)
{
    SetOfSettingIds oSet;
    const SharedSettingIdWithContextPtr poHeld = Path(5);
    oSet.InsertSetting(poHeld);
    oSet.InsertSetting(Path(6));
    // Path 5 has two holders, the local handle and the set; the temporary for 6 is gone, leaving a
    // count of 1.
    oSet.RemoveUnsharedIds();
    EXPECT_EQ(oSet.GetSize(), 1u);
    EXPECT_TRUE(oSet.Contains(*poHeld));
}

TEST(SetOfSettingIdsTest, CombiningSets)
{
    SetOfSettingIds oFirst;
    oFirst.InsertSetting(Path(1));
    oFirst.InsertSetting(Path(2));
    SetOfSettingIds oSecond;
    const SharedSettingIdWithContextPtr poTheirs = Path(2);
    oSecond.InsertSetting(poTheirs);
    oSecond.InsertSetting(Path(3));

    SetOfSettingIds oCopy;
    oCopy.InsertCopyOfSettings(oSecond);
    EXPECT_EQ(oCopy.GetSize(), 2u);

    // Merging {2, 3} into {1, 2} adds only 3. The second set's 2 gives way to the first set's
    // object, so poTheirs is left as the sole holder of its path.
    oFirst.InsertSettingsAndSyncSource(oSecond);
    EXPECT_EQ(oFirst.GetSize(), 3u);
    // The second set now shares the first set's object for feature 2.
    EXPECT_EQ(poTheirs.GetReferenceCount(), 1u);

    // The copy holds clones, so this shows that removal goes by equality and not by object: 2 and
    // 3 go, 1 stays.
    oFirst.RemoveSettingsIfInThisSet(oCopy);
    EXPECT_EQ(oFirst.GetSize(), 1u);
    EXPECT_TRUE(oFirst.Contains(*Path(1)));
}

TEST(SetOfSettingIdsTest, OperatorsVisitRemoveAndMove)
{
    SetOfSettingIds oSet;
    for (std::int32_t i = 1; i <= 4; ++i)
        oSet.InsertSetting(Path(i));
    FeatureMatcher oTwo(2);
    oSet.ForEach(static_cast<const SettingIdWithContextOperator&>(oTwo));
    // Visiting ignores the matcher's feature, so all four paths are counted.
    EXPECT_EQ(oTwo.m_nVisits, 4);
    oSet.ForEachConditionallyRemove(oTwo);
    EXPECT_EQ(oSet.GetSize(), 3u);
    FeatureMatcher oThree(3);
    SetOfSettingIds oOther;
    oSet.ForEach(oThree, oOther);
    EXPECT_EQ(oSet.GetSize(), 2u);
    EXPECT_TRUE(oOther.Contains(*Path(3)));
    // With the set as its own destination the call returns at once, and paths 1 and 4 remain.
    oSet.ForEach(oThree, oSet);
    std::vector<SharedSettingIdWithContextPtr> vpoPaths;
    oSet.PopulateVector(vpoPaths);
    EXPECT_EQ(vpoPaths.size(), 2u);
}

TEST(SetOfSettingIdsTest, WildcardPathsCanBeDropped)
{
    SetOfSettingIds oSet;
    oSet.InsertSetting(Path(DataModelIds::FEAT_ANY));
    oSet.InsertSetting(Path(7));
    oSet.RemoveEachThatContainsWildcards();
    EXPECT_EQ(oSet.GetSize(), 1u);
    EXPECT_TRUE(oSet.Contains(*Path(7)));
}

}  // namespace

TEST(SetOfSettingIdsTest, TakingASetMovesWhatOnlyItHoldsAndKeepsTheOrderOfACopy)
{
    const SharedSettingIdWithContextPtr poHeld = Path(7);
    SetOfSettingIds oGiven;
    for (std::int32_t i = 1; i <= 40; ++i)
        oGiven.InsertSetting(Path(i));
    oGiven.InsertSetting(poHeld);  // already present: the set keeps its own 7
    const SharedSettingIdWithContextPtr poShared = Path(41);
    // The local handle makes the count 2, so this path, the 41st, must be cloned when the set is
    // taken.
    oGiven.InsertSetting(poShared);

    SetOfSettingIds oCopied;
    oCopied.InsertCopyOfSettings(oGiven);
    std::vector<const SettingIdWithContext*> vpoGiven;
    {
        // The inner block releases these handles before TakeSettings runs. Were they still alive,
        // every count would be at least 2 and all paths would be cloned; only the raw addresses
        // are kept.
        std::vector<SharedSettingIdWithContextPtr> vpo;
        oGiven.PopulateVector(vpo);
        for (const SharedSettingIdWithContextPtr& po : vpo)
            vpoGiven.push_back(po.Get());
    }

    SetOfSettingIds oTaken;
    oTaken.TakeSettings(oGiven);
    EXPECT_TRUE(oGiven.IsEmpty());
    std::vector<SharedSettingIdWithContextPtr> vpoCopied;
    std::vector<SharedSettingIdWithContextPtr> vpoTaken;
    oCopied.PopulateVector(vpoCopied);
    oTaken.PopulateVector(vpoTaken);
    ASSERT_EQ(vpoTaken.size(), vpoCopied.size());
    // Compares position by position, so a different iteration order fails even when the contents
    // agree.
    for (std::size_t u = 0; u < vpoTaken.size(); ++u)
        EXPECT_TRUE(vpoTaken[u]->IsEqual(*vpoCopied[u])) << "element " << u;

    // A path someone else holds is cloned, so that changing the set's
    // element cannot change theirs; the others are the given objects.
    const SharedSettingIdWithContextPtr* poMine = oTaken.Find(*poShared);
    ASSERT_NE(poMine, nullptr);
    EXPECT_NE(poMine->Get(), poShared.Get());
    std::size_t nMoved = 0;
    // Of the 41 recorded addresses, 40 should reappear in the taken set; path 41 is found by
    // equality but at another address.
    for (const SettingIdWithContext* po : vpoGiven)
        if (const SharedSettingIdWithContextPtr* poIn = oTaken.Find(*po))
            nMoved += poIn->Get() == po ? 1 : 0;
    EXPECT_EQ(nMoved, 40u);
}
