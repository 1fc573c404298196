/*
 * Checks which alternative paths a ContextFeatureExpansion proposes for a settings path, and in
 * which order. The helpers drive a walk with HasMore and GetNext and turn each candidate into text
 * such as "197/510/163", so that whole walks can be compared as lists of strings.
 * WasLastCandidateAPlainPass speaks of the candidate GetNext has just returned, so it is read
 * before the next step. The first three tests pass a KeptWalks store to several expansions by
 * pointer and compare them with walks done without it or check its size. The others fix the order,
 * the count and the shape of the candidates.
 */
#include "datamodel/settings/contextfeatureexpansion.h"

#include "datamodel/attributes/capabilityidwithcontext.h"
#include "datamodel/attributes/featuredictionary.h"
#include "datamodel/settings/settings_testsupport.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <utility>
#include <vector>

using namespace settingstest;

namespace
{

using DataModelIds::FEAT_COVER_FRONT_CONTEXT;
using DataModelIds::FEAT_INSERT_SHEET_CONTEXT;
using DataModelIds::FEAT_MEDIA_COL;  // context parent
using DataModelIds::FEAT_MEDIA_COL_CONTEXT;

/// "197/510/163": the features and items of a path, for readable failures.
std::string Text(const SettingIdWithContext& oPath)
{
    std::string s;
    for (const SharedAttributeIdPtr& po : oPath.GetPath())
    {
        // The separator also goes in front of a list item, so item 2 of insert-sheet prints as
        // "200/#2".
        if (!s.empty())
            s += '/';
        // The kind is tested before each cast because static_cast checks nothing at run time.
        // Whatever is neither a list item nor a capability is read as a SettingId.
        if (po->GetAttributeIdEnum() == AttributeId::ATTRIBUTE_ID_LIST_ITEM)
            s += "#" + std::to_string(static_cast<const ListOfValuesItemId&>(*po).GetItemIndex());
        else if (po->GetAttributeIdEnum() == AttributeId::ATTRIBUTE_ID_CAPABILITY)
            s += "cap" + std::to_string(static_cast<const CapabilityId&>(*po).GetFeatureEnum());
        else
            s += std::to_string(static_cast<const SettingId&>(*po).GetFeatureEnum());
    }
    return s;
}

// Collects the candidates as text, or just those of a plain pass when fPlainOnly is set. Filtered
// candidates still have to be fetched, since GetNext is what moves the walk on.
std::vector<std::string> Walk(ContextFeatureExpansion& oExpansion, bool fPlainOnly = false)
{
    std::vector<std::string> vs;
    // The guard ends a walk whose HasMore stays true after 100 steps, so that a broken expansion
    // fails its comparison instead of hanging the test run.
    for (int iGuard = 0; oExpansion.HasMore() && iGuard < 100; ++iGuard)
    {
        SharedSettingIdWithContextPtr po = oExpansion.GetNext();
        if (!fPlainOnly || oExpansion.WasLastCandidateAPlainPass())
            vs.push_back(Text(*po));
    }
    return vs;
}

/// Every candidate with its plain-pass answer, and the candidate count.
std::pair<std::vector<std::string>, std::uint32_t> FullWalk(ContextFeatureExpansion& oExpansion)
{
    std::vector<std::string> vs;
    for (int iGuard = 0; oExpansion.HasMore() && iGuard < 100; ++iGuard)
    {
        SharedSettingIdWithContextPtr po = oExpansion.GetNext();
        vs.push_back(Text(*po) + (oExpansion.WasLastCandidateAPlainPass() ? " plain" : ""));
    }
    // The count is read after the loop, when the walk has run to its end or hit the guard. Two
    // walks are equal here if texts, plain marks and count all agree.
    return {vs, oExpansion.GetCandidateCount()};
}

/// Paths of every shape the walks know.
std::vector<std::pair<std::unique_ptr<SettingIdWithContext>, bool>> WalkedPaths()
{
    std::vector<std::pair<std::unique_ptr<SettingIdWithContext>, bool>> v;
    // Clone gives the list its own copy of each path, as the arguments are temporaries that end
    // with the call. It also lets feature paths and a capability path sit in one vector.
    const auto fnAdd = [&v](const SettingIdWithContext& o, bool fLeafAlone)
    { v.emplace_back(o.Clone(), fLeafAlone); };
    // Eight paths, each with both values of the flag, give 16 entries. The very first is
    // cover-front, media-col, media-key with the leaf alone, which the end of the first test
    // relies on.
    for (const bool fLeafAlone : {true, false})
    {
        fnAdd(Path({Feat(FEAT_COVER_FRONT), Feat(FEAT_MEDIA_COL), Feat(FEAT_MEDIA_KEY)}),
              fLeafAlone);
        fnAdd(Path({Feat(FEAT_COVER_FRONT), Feat(FEAT_MEDIA_COL)}), fLeafAlone);
        fnAdd(Path({Feat(FEAT_COVER_FRONT_CONTEXT), Feat(FEAT_MEDIA_COL), Feat(FEAT_MEDIA_KEY)}),
              fLeafAlone);
        fnAdd(Path({Feat(FEAT_INSERT_SHEET), Item(0), Feat(FEAT_COVER_FRONT), Feat(FEAT_MEDIA_COL),
                    Feat(FEAT_COPIES)}),
              fLeafAlone);
        fnAdd(Path({Feat(FEAT_INSERT_SHEET), Item(2), Feat(FEAT_MEDIA_COL)}), fLeafAlone);
        fnAdd(CapabilityIdWithContext(Path({Feat(FEAT_MEDIA_COL), Feat(FEAT_MEDIA_KEY)}),
                                      DataModelIds::CAPTYPE_SUPPORTED_VALUES),
              fLeafAlone);
        fnAdd(Path({Feat(FEAT_COPIES)}), fLeafAlone);
        fnAdd(Path({}), fLeafAlone);
    }
    return v;
}

}  // namespace

TEST(ContextFeatureExpansionTest, AKeptWalkYieldsWhatTheWalkYields)
{
    // Each path walked without keeping, then twice through one set of kept
    // walks: the first keeps the walk, the second is served from it. The
    // candidates, their plain-pass answers and the count agree each time.
    const auto voPaths = WalkedPaths();
    ContextFeatureExpansion::KeptWalks oKept;
    for (int iTime = 0; iTime < 2; ++iTime)
    {
        for (const auto& [poPath, fLeafAlone] : voPaths)
        {
            SCOPED_TRACE(Text(*poPath) + (fLeafAlone ? " with the leaf alone" : ""));
            SCOPED_TRACE(iTime);
            ContextFeatureExpansion oWalked(*poPath, fLeafAlone);
            // The plain walk and the one with the store are built side by side for the same path
            // and flag, so each round compares them afresh.
            ContextFeatureExpansion oServed(*poPath, fLeafAlone, &oKept);
            EXPECT_EQ(FullWalk(oServed), FullWalk(oWalked));
            EXPECT_FALSE(oServed.HasMore());
        }
        // Kept while the compiled-in vocabulary alone is in force; a test
        // before this one may have made features at run time.
        if (FeatureDictionary::NoDictionaryHasOwnEntries())
        {
            // The size must equal the number of path and flag pairs, 16, after the second round as
            // well. So the flag counts as part of what identifies a kept walk, walks without
            // candidates count too, and a repeat adds nothing.
            EXPECT_EQ(oKept.GetNumberOfPaths(), voPaths.size());
        }
    }
    // A walk left part way serves the rest of the path's candidates later.
    ContextFeatureExpansion oPart(*voPaths.front().first, true, &oKept);
    ASSERT_TRUE(oPart.HasMore());
    oPart.GetNext();
    ContextFeatureExpansion oWhole(*voPaths.front().first, true, &oKept);
    // Although oPart has already taken one candidate, oWhole starts at the beginning: two variants
    // of the full path, two candidates for each single context and the leaf alone make 2 + 2 + 2 +
    // 1 = 7.
    EXPECT_EQ(FullWalk(oWhole).first.size(), 7u);
}

TEST(ContextFeatureExpansionTest, WalksAreNeitherKeptNorServedOnceTheVocabularyGrows)
{
    // On a thread of its own, whose dictionary gets a feature made at run
    // time after a first walk was kept.
    std::thread oThread(
        []
        {
            ContextFeatureExpansion::KeptWalks oKept;
            const FeatureIdWithContext oPath =
                Path({Feat(FEAT_COVER_FRONT), Feat(FEAT_MEDIA_COL), Feat(FEAT_MEDIA_KEY)});
            // Read before the new feature is made, because an earlier test may already have added
            // features. The expected store size is 1 or 0 accordingly, here and at the end.
            const bool fCompiledOnly = FeatureDictionary::NoDictionaryHasOwnEntries();
            ContextFeatureExpansion oFirst(oPath, true, &oKept);
            const auto oExpected = FullWalk(oFirst);
            EXPECT_EQ(oKept.GetNumberOfPaths(), fCompiledOnly ? 1u : 0u);

            const FeatureId oNew = FeatureId::CreateNewFeature(
                CVString(u"test-expansion-feature-made-at-run-time"), AVTE_INTEGER,
                DataModelIds::DM_MODE_DOC_AND_DEVICE, DataModelIds::E_CAPSOURCE_OTHER,
                DataModelIds::E_NOT_CPSS_DEFINED, DataModelIds::E_REQUIRED_MAYBE,
                DataModelIds::E_IMMUTABLE_NEVER, DataModelIds::E_NOT_STATUS,
                DataModelIds::E_VPIF_NO_PARTICIPATION, DataModelIds::E_NOT_CODE_DRIVEN,
                DataModelIds::E_DEVMODE_SAVE_AND_LOAD, DataModelIds::E_SAVED_SETTINGS_SAVE_AND_LOAD,
                DataModelIds::E_DEFAULT_SETTINGS_NO_PARTICIPATION,
                DataModelIds::E_DRIVER_DEFAULTS_NO_PARTICIPATION,
                DataModelIds::E_STOCK_LIST_NO_PARTICIPATION,
                DataModelIds::E_CAPABILITIES_FULLY_VALIDATED, DataModelIds::E_NOT_STATE_ONLY,
                DataModelIds::E_NOT_A_PARENT, DataModelIds::E_DOES_NOT_HAVE_XXX_DEFAULT,
                FeatureIdList(), CpssSyntax::ECPSS_UNDEFINED, DataModelIds::FEAT_ANY, nullptr);
            // A failed ASSERT returns from the lambda only; the join below still runs.
            ASSERT_FALSE(FeatureDictionary::NoDictionaryHasOwnEntries());
            ContextFeatureExpansion oAgain(oPath, true, &oKept);
            EXPECT_EQ(FullWalk(oAgain), oExpected);
            const FeatureIdWithContext oNewPath =
                Path({Feat(FEAT_MEDIA_COL), Feat(oNew.GetFeatureEnum())});
            // The new feature's path is walked with and without the store. The results must agree
            // and the store must not grow, so its size is still that of the first walk.
            ContextFeatureExpansion oNewWalk(oNewPath, true, &oKept);
            ContextFeatureExpansion oNewWalked(oNewPath, true);
            EXPECT_EQ(FullWalk(oNewWalk), FullWalk(oNewWalked));
            EXPECT_EQ(oKept.GetNumberOfPaths(), fCompiledOnly ? 1u : 0u);
        });
    // The thread has to be joined before oThread goes out of scope, since destroying a joinable
    // std::thread ends the program.
    oThread.join();
}

TEST(ContextFeatureExpansionTest, KeptWalksAreBounded)
{
    ContextFeatureExpansion::KeptWalks oKept;
    // The bound is included in the loop, so kMaxPaths + 1 different paths are offered, told apart
    // by their item index. The last one is what would push an unbounded store over the limit.
    for (std::uint32_t u = 0; u <= ContextFeatureExpansion::KeptWalks::kMaxPaths; ++u)
    {
        ContextFeatureExpansion oExpansion(
            Path({Feat(FEAT_INSERT_SHEET), Item(static_cast<std::int32_t>(u)), Feat(FEAT_MEDIA_COL),
                  Feat(FEAT_MEDIA_KEY)}),
            true, &oKept);
        FullWalk(oExpansion);
        EXPECT_LE(oKept.GetNumberOfPaths(), ContextFeatureExpansion::KeptWalks::kMaxPaths);
    }
}

TEST(ContextFeatureExpansionTest, CandidatesComeInTheirOrder)
{
    struct Case
    {
        const char* pszName;
        FeatureIdWithContext oPath;
        bool fIncludeLeafAlone;
        std::vector<std::string> vsExpected;
    };
    // In the first row the path is 197/210/163. Its own text is not expected; the walk starts with
    // its variants, 210 swapped for 510 and then 197 for 497. Next comes each context by itself,
    // plain and then swapped: 197, 497, 210, 510. The leaf 163 closes the walk.
    const Case aoCases[] = {
        {"two contexts and a scalar leaf",
         Path({Feat(FEAT_COVER_FRONT), Feat(FEAT_MEDIA_COL), Feat(FEAT_MEDIA_KEY)}),
         true,
         {"197/510/163", "497/210/163", "197/163", "497/163", "210/163", "510/163", "163"}},
        // A scalar leaf always ends with the leaf alone.
        {"without the leaf-alone flag, scalar leaf",
         Path({Feat(FEAT_MEDIA_COL), Feat(FEAT_MEDIA_KEY)}),
         false,
         {"510/163", "163"}},
        // A context parent as the leaf: it is the context; with a collection
        // the walk ends on the last component, without the leaf alone.
        {"collection leaf",
         Path({Feat(FEAT_COVER_FRONT), Feat(FEAT_MEDIA_COL)}),
         false,
         {"197/510", "497/210", "197", "497", "210", "510"}},
        {"no context", Path({Feat(FEAT_COPIES)}), true, {}},
        {"the job", Path({}), true, {}},
        // A component named with "-context" is swapped for its parent.
        {"a context feature in the path",
         Path({Feat(FEAT_COVER_FRONT_CONTEXT), Feat(FEAT_MEDIA_COL), Feat(FEAT_MEDIA_KEY)}),
         true,
         {"197/510/163", "197/210/163", "497/163", "197/163", "210/163", "510/163", "163"}},
    };
    for (const Case& oCase : aoCases)
    {
        SCOPED_TRACE(oCase.pszName);
        ContextFeatureExpansion oExpansion(oCase.oPath, oCase.fIncludeLeafAlone);
        const std::vector<std::string> vs = Walk(oExpansion);
        EXPECT_EQ(vs, oCase.vsExpected);
        EXPECT_FALSE(oExpansion.HasMore());
        // The path as given must not come back as a candidate of its own walk.
        for (const std::string& s : vs)
            EXPECT_NE(s, Text(oCase.oPath));
    }
}

TEST(ContextFeatureExpansionTest, ThreeComponentsTrySelectionsOfTheFirstBeforeDroppingIt)
{
    // P = insert-sheet item 0, Q = cover-front, R = media-col.
    const FeatureIdWithContext oPath =
        Path({Feat(FEAT_INSERT_SHEET), Item(0), Feat(FEAT_COVER_FRONT), Feat(FEAT_MEDIA_COL),
              Feat(FEAT_COPIES)});
    ContextFeatureExpansion oExpansion(oPath, true);
    // These are the plain passes alone. P keeps its item in "200/#0", and the final "43" is absent
    // because the leaf alone does not count as a plain pass.
    EXPECT_EQ(Walk(oExpansion, true),
              (std::vector<std::string>{"200/#0/197/43", "200/#0/210/43", "200/#0/43", "197/210/43",
                                        "197/43", "210/43"}));
    // Every selection of k components: one plain candidate and k variants,
    // except the first, which has no plain candidate; then the leaf alone.
    EXPECT_EQ(oExpansion.GetCandidateCount(), 3u + 3 + 3 + 2 + 3 + 2 + 2 + 1);
}

TEST(ContextFeatureExpansionTest, VariantsSwapOneComponentForItsContextFeature)
{
    const FeatureIdWithContext oPath =
        Path({Feat(FEAT_INSERT_SHEET), Item(2), Feat(FEAT_MEDIA_COL), Feat(FEAT_COPIES)});
    ContextFeatureExpansion oExpansion(oPath, true);
    ASSERT_TRUE(oExpansion.HasMore());
    // The last component first; a replacement carries no list item.
    EXPECT_EQ(Text(*oExpansion.GetNext()), "200/#2/510/43");
    EXPECT_EQ(Text(*oExpansion.GetNext()), std::to_string(FEAT_INSERT_SHEET_CONTEXT) + "/210/43");
    // Ties the literal 510 used in the expected texts to the constant, so a renumbered feature
    // shows up here by name.
    EXPECT_EQ(std::to_string(FEAT_MEDIA_COL_CONTEXT), "510");
}

TEST(ContextFeatureExpansionTest, ACapabilityLeafEndsWithoutContext)
{
    const CapabilityIdWithContext oPath(Path({Feat(FEAT_MEDIA_COL), Feat(FEAT_MEDIA_KEY)}),
                                        DataModelIds::CAPTYPE_SUPPORTED_VALUES);
    ContextFeatureExpansion oExpansion(oPath, true);
    const std::vector<std::string> vs = Walk(oExpansion);
    // This has to be an ASSERT, because front and back on an empty vector are undefined.
    ASSERT_FALSE(vs.empty());
    EXPECT_EQ(vs.back(), "cap163");
    EXPECT_EQ(vs.front(), "510/cap163");
}
