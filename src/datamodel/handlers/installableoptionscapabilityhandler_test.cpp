// The installed options handler populated alone, with the installed options
// set while the model is populated: coatings, named media, the custom width
// and the inserter's media features.
#include "datamodel/handlers/installableoptionscapabilityhandler.h"

#include "datamodel/featureref/optionfeatureref.h"
#include "datamodel/handlers/capabilityhandlers_testsupport.h"
#include "utilities/utilitiesdll/dimension.h"

#include <gtest/gtest.h>

namespace handlerstest
{
namespace
{

using InstallableOptionsTest = CapabilityHandlerBench<InstallableOptionsCapabilityHandler>;

// Root of the installed options; KwBelow(kIo, ...) appends the name of one option to it. Being at
// namespace scope, both paths can be used inside the lambdas below without being captured.
const FeatureIdWithContext kIo = KwPath({u"installable-options-actual-col"});
const FeatureIdWithContext kWidth = KwPath({u"media-col", u"media-size", u"x-dimension"});

// Builds the capability rows that stand in for the printer. The position of the rows matters: the
// root comes first, kIo second and media-col third, and CoatedSidesOnePlaceTest later edits the
// third through index 2, so a new row belongs at the end.
std::vector<CapabilityRow> OptionsScript(bool fProductivityPack, bool fPostFuserInserter = false)
{
    std::vector<std::int32_t> viIo = {FeatureNumber(u"installable-output-delivery-unit-actual"),
                                      FeatureNumber(u"installable-print-engine-actual"),
                                      FeatureNumber(u"installable-inserter-unit-actual")};
    // The pack is listed only on request. That keeps "no pack can be installed" apart from "a pack
    // can be installed but is not", two situations the handler answers differently.
    if (fProductivityPack)
        viIo.push_back(FeatureNumber(u"installable-productivity-pack-actual"));
    std::vector<CapabilityRow> vo = {
        {FeatureIdWithContext(), Capability::SupportedFeatures,
         Numbers({u"installable-options-actual-col", u"media-col", u"media",
                  u"vdrv-use-media-by-name", u"vdrv-media-or-media-key-name",
                  u"vdrv-named-paper-list-origin", u"insert-sheet"})},
        {kIo, Capability::SupportedFeatures, viIo},
        {KwPath({u"media-col"}), Capability::SupportedFeatures,
         Numbers({u"media-size", u"media-key", u"vdrv-media-sides-coated", u"vdrv-media-coating",
                  u"media-front-coating", u"media-back-coating"})},
        {KwPath({u"media-col", u"media-size"}), Capability::SupportedFeatures,
         Numbers({u"x-dimension", u"y-dimension"})},
        {KwPath({u"insert-sheet"}), Capability::SupportedFeatures, Numbers({u"media"})},
    };
    // The insert sheet always has one media option, and only the flag makes it the post-fuser
    // inserter. Tests that leave the flag false therefore never trigger the inserter rule by
    // accident.
    vo.push_back({KwPath({u"insert-sheet", u"media"}), Capability::Options,
                  ValueNumbers(u"media", {fPostFuserInserter ? u"post-fuser-inserter" : u"1"})});
    return vo;
}

class InstallableOptionsCapabilityHandlerTest : public InstallableOptionsTest
{
protected:
    /// Populates with the installed options set while the model is populated.
    void PopulateWith(
        bool fProductivityPack,
        std::initializer_list<std::pair<const char16_t*, const char16_t*>> aoInstalled,
        bool fPostFuserInserter = false)
    {
        // The list is copied into a vector because the array behind an initializer_list ends with
        // the call, while the lambda lives on inside the source. The pointers in the pairs stay
        // valid, as the callers pass string literals.
        std::vector<std::pair<const char16_t*, const char16_t*>> vo(aoInstalled);
        m_poInstalled = std::make_unique<CurrentSettingsSource>(
            [vo](FeatureServices& oServices)
            {
                // Values are set in the order the caller lists them, so a test chooses which
                // installed option the handler hears of first.
                for (const auto& [pszOption, pszValue] : vo)
                    oServices.GetOptionFeature(KwBelow(kIo, {pszOption}))
                        ->SetValue(KwValue(pszOption, pszValue), true, false);
            });
        Populate(OptionsScript(fProductivityPack, fPostFuserInserter), m_poInstalled.get());
    }
    /// The maximum of the custom width in whole millimetres, -1 without a range.
    int MaxWidth()
    {
        Dimension oMin;
        Dimension oMax;
        // A missing range gives -1, which no width in these tests equals, so "no range was made"
        // cannot be mistaken for a very narrow maximum.
        if (!Caps().GetDimensionRange(kWidth, oMin, oMax))
            return -1;
        return oMax.GetValue(Dimension::UNITS_MILLIMETERS).GetIntValue(0.499999);
    }

    // Owns the source whose raw pointer Populate receives, so it has to be kept here and not in a
    // local of PopulateWith.
    std::unique_ptr<CurrentSettingsSource> m_poInstalled;
};

// The first two cases set the same delivery unit and the same pack value and differ only in
// whether the script offers the pack. With professional-mff the coatings stay in the first and go
// in the second, which pins the condition to the capability and not to the value alone.
TEST_F(InstallableOptionsCapabilityHandlerTest, AProfessionalDeliveryUnitTakesTheCoatingsAway)
{
    const struct
    {
        const char* pszName;
        bool fPack;
        const char16_t* pszUnit;
        bool fCoatingsStay;
    } aoCases[] = {
        {"no productivity pack offered", false, u"professional-mff", true},
        {"mff", true, u"professional-mff", false},
        {"mff plus", true, u"professional-plus-mff", false},
    };
    for (const auto& o : aoCases)
    {
        SCOPED_TRACE(o.pszName);
        PopulateWith(o.fPack, {{u"installable-output-delivery-unit-actual", o.pszUnit},
                               {u"installable-productivity-pack-actual", u"installed"}});
        for (const char16_t* psz : {u"vdrv-media-sides-coated", u"vdrv-media-coating",
                                    u"media-front-coating", u"media-back-coating"})
            EXPECT_EQ(Supported(KwPath({u"media-col", psz})), o.fCoatingsStay)
                << CVString(psz).ToUtf8();
    }
}

TEST_F(InstallableOptionsCapabilityHandlerTest, WithoutTheProductivityPackNamedMediaGoes)
{
    // Control step: with the pack installed the same script keeps `media`, so the removals checked
    // next can only come from the changed pack value.
    PopulateWith(true, {{u"installable-productivity-pack-actual", u"installed"}});
    EXPECT_TRUE(Supported(KwPath({u"media"})));
    PopulateWith(true, {{u"installable-productivity-pack-actual", u"not-installed"}});
    // The removed features sit at two levels: three directly under the job and media-key inside
    // media-col. Checking both catches a removal that handles only the top level.
    for (const FeatureIdWithContext& o :
         {KwPath({u"media"}), KwPath({u"vdrv-use-media-by-name"}),
          KwPath({u"vdrv-media-or-media-key-name"}), KwPath({u"media-col", u"media-key"})})
        EXPECT_FALSE(Supported(o)) << PathText(o);
}

// Cases as maximum before and after, in millimetres: dual leaves 488 alone, single turns 488 into
// 470 and leaves 432, which is already below the cap. A dMax of 0 stands for "add no range", and
// -1 then shows that the cap did not create one.
TEST_F(InstallableOptionsCapabilityHandlerTest, ASingleEngineCapsTheCustomWidth)
{
    const struct
    {
        const char* pszName;
        const char16_t* pszEngine;
        double dMax;
        int iExpected;
    } aoCases[] = {
        {"dual: unchanged", u"dual", 488, 488},
        {"single: capped", u"single", 488, 470},
        {"single: a narrower maximum stays", u"single", 432, 432},
        {"single: no range, none made", u"single", 0, -1},
    };
    for (const auto& o : aoCases)
    {
        SCOPED_TRACE(o.pszName);
        // The range must stand before the engine is seen: add it during population.
        const double dMax = o.dMax;
        // PopulateWith can only set options, so this test builds its own source. Both captures are
        // by value because the lambda is stored in the source and runs later, during Populate.
        m_poInstalled = std::make_unique<CurrentSettingsSource>(
            [dMax, psz = o.pszEngine](FeatureServices& oServices)
            {
                if (dMax > 0)
                    oServices.GetCapabilitiesManagerRef().AddDimensionRangeCapability(
                        kWidth, Mm(100), Mm(dMax));
                oServices.GetOptionFeature(KwBelow(kIo, {u"installable-print-engine-actual"}))
                    ->SetValue(KwValue(u"installable-print-engine-actual", psz), true, false);
            });
        Populate(OptionsScript(true), m_poInstalled.get());
        EXPECT_EQ(MaxWidth(), o.iExpected);
    }
}

// The three populations share one m_oHandler and must stay in this order, because the last one
// tests what the handler remembers from the second. The capabilities themselves start again from
// the script each time: `media`, removed in the first step, is back in the second.
TEST_F(InstallableOptionsCapabilityHandlerTest, APostFuserInserterDecidesTheNameFeatures)
{
    // The pack is installed in every step. Otherwise the rule for a missing pack would remove the
    // name features as well, and the result would say nothing about the inserter.
    const std::pair<const char16_t*, const char16_t*> oPack{u"installable-productivity-pack-actual",
                                                            u"installed"};
    PopulateWith(true, {oPack, {u"installable-inserter-unit-actual", u"not-installed"}}, true);
    EXPECT_FALSE(Supported(KwPath({u"media"})));
    EXPECT_FALSE(Supported(KwPath({u"vdrv-media-or-media-key-name"})));
    EXPECT_FALSE(m_oHandler.IsInserterInstalled());

    // With the inserter installed the two features part: `media` stays, while
    // vdrv-media-or-media-key-name still goes, since its removal depends on the inserter being
    // offered and not on its being installed.
    PopulateWith(true, {oPack, {u"installable-inserter-unit-actual", u"installed"}}, true);
    EXPECT_TRUE(m_oHandler.IsInserterInstalled());
    EXPECT_TRUE(Supported(KwPath({u"media"})));
    EXPECT_FALSE(Supported(KwPath({u"vdrv-media-or-media-key-name"})));

    // Once seen installed, a later report of none keeps media.
    PopulateWith(true, {oPack, {u"installable-inserter-unit-actual", u"not-installed"}}, true);
    // Same input as the first step, opposite result for `media`: the flag set in the second step
    // is still true, so the "not-installed" report no longer removes it.
    EXPECT_TRUE(Supported(KwPath({u"media"})));
}

}  // namespace
}  // namespace handlerstest

namespace handlerstest
{
namespace
{

using WholeModelBench = CapabilityHandlerBench<InertDataSource>;

/// The coated sides are one setting in one place, K / media-col /
/// vdrv-media-sides-coated: the coating capabilities add it there, the
/// coating synchronisation keeps it there, and the installed options remove
/// it from there.
class CoatedSidesOnePlaceTest : public WholeModelBench
{
protected:
    // Starts from the script with the pack offered, then adds a glossy media type and a front
    // coating with the choices none and glossy, which gives the coating handlers something to work
    // from.
    std::vector<CapabilityRow> Script()
    {
        std::vector<CapabilityRow> vo = OptionsScript(true);
        vo.push_back(
            {KwPath({u"media-col"}), Capability::SupportedFeatures, Numbers({u"media-type"})});
        vo.push_back({KwPath({u"media-col", u"media-type"}),
                      Capability::Options,
                      {KwValue(u"media-type", u"cardstock-glossy").GetValueEnum()}});
        vo.push_back({KwPath({u"media-col", u"media-front-coating"}), Capability::Options,
                      ValueNumbers(u"media-front-coating", {u"none", u"glossy"})});
        // The script's own sides entry is taken away: the handlers make it.
        std::erase_if(vo[2].viValues,
                      [](std::int32_t i)
                      {
                          // Both numbers are taken out of the media-col row, found by its index 2
                          // in OptionsScript. If they stayed, the support asserted in the test
                          // would come from the script and would prove nothing about the handlers.
                          return i == FeatureNumber(u"vdrv-media-sides-coated") ||
                                 i == FeatureNumber(u"vdrv-media-coating");
                      });
        return vo;
    }
    std::unique_ptr<CurrentSettingsSource> m_poInstalled;
};

// Runs in two halves over the same script: first without installed options, where the sides appear
// and are synchronised, then with a pack and a professional unit, where they must be gone.
TEST_F(CoatedSidesOnePlaceTest, AddedSynchronisedAndRemovedInTheMediaCollection)
{
    const FeatureIdWithContext oSides = KwPath({u"media-col", u"vdrv-media-sides-coated"});
    Populate(Script(), nullptr, true);
    ASSERT_TRUE(Supported(oSides));
    // The same name directly under the job must stay unsupported; otherwise the setting would
    // exist in two places and the handlers could work on different ones.
    EXPECT_FALSE(Supported(KwPath({u"vdrv-media-sides-coated"})));
    m_poModel->GetOptionFeature(KwPath({u"media-col", u"vdrv-media-coating"}))
        ->SetValue(KwValue(u"media-front-coating", u"glossy"), true, false);
    // Coating and sides are both set before the single NotifyObservers, so the synchronisation
    // sees them together. The test never writes media-back-coating, so "glossy" read there has to
    // come from the synchronisation.
    m_poModel->GetOptionFeature(oSides)->SetValue(KwValue(u"vdrv-media-sides-coated", u"two-sided"),
                                                  true, false);
    m_poModel->NotifyObservers();
    EXPECT_EQ(
        Keyword(
            m_poModel->GetOptionFeature(KwPath({u"media-col", u"media-back-coating"}))->GetValue()),
        "glossy");

    // Here the pack is set before the delivery unit, while the coating test above sets the unit
    // first. Between them the tests cover both orders in which the handler can learn of the pair.
    m_poInstalled = std::make_unique<CurrentSettingsSource>(
        [](FeatureServices& oServices)
        {
            oServices.GetOptionFeature(KwBelow(kIo, {u"installable-productivity-pack-actual"}))
                ->SetValue(KwValue(u"installable-productivity-pack-actual", u"installed"), true,
                           false);
            oServices.GetOptionFeature(KwBelow(kIo, {u"installable-output-delivery-unit-actual"}))
                ->SetValue(KwValue(u"installable-output-delivery-unit-actual", u"professional-mff"),
                           true, false);
        });
    // The first half showed that this script makes the handlers add the sides, so their absence
    // now means that the installed options removed them.
    Populate(Script(), m_poInstalled.get(), true);
    EXPECT_FALSE(Supported(oSides));
}

}  // namespace
}  // namespace handlerstest
