// The effective capabilities handler populated alone: what each context's
// media collection supports gives its effective collection its members;
// nothing is added twice and nothing inside an effective collection.
#include "datamodel/handlers/effectivecapabilitieshandler.h"

#include "datamodel/attributes/sharedfeatureidindexedsets.h"
#include "datamodel/handlers/capabilityhandlers_testsupport.h"

#include <gtest/gtest.h>

namespace handlerstest
{
namespace
{

using EffectiveCapabilitiesHandlerTest = CapabilityHandlerBench<EffectiveCapabilitiesHandler>;

const std::vector<std::vector<const char16_t*>> kvvEffective = {
    {u"vdrv-effective-col"},
    {u"vdrv-effective-col", u"media-col"},
    {u"vdrv-effective-col", u"media-col", u"media-size"},
    {u"vdrv-effective-col", u"media-col", u"vdrv-media-size-option"},
    {u"vdrv-effective-col", u"media-col", u"vdrv-media-size-units"},
    {u"vdrv-effective-col", u"media-col", u"media-type"},
    {u"vdrv-effective-col", u"media-col", u"media-size", u"x-dimension"},
    {u"vdrv-effective-col", u"media-col", u"media-size", u"y-dimension"},
};

/// The front cover's media-col with the size only, the back cover's with the
/// type only, the inserts' with both, the job's and the tray collection's
/// with a colour only (`fJobSizeAndType`: the job's with size and type).
std::vector<CapabilityRow> Script(bool fJobSizeAndType = false)
{
    std::vector<CapabilityRow> vo = ContextRows();
    vo.push_back(
        {KwPath({u"media-col"}), Capability::SupportedFeatures,
         fJobSizeAndType ? Numbers({u"media-size", u"media-type"}) : Numbers({u"media-color"})});
    vo.push_back({KwPath({u"cover-front", u"media-col"}), Capability::SupportedFeatures,
                  Numbers({u"media-size"})});
    vo.push_back({KwPath({u"cover-back", u"media-col"}), Capability::SupportedFeatures,
                  Numbers({u"media-type"})});
    vo.push_back({KwPath({u"insert-sheet", u"media-col"}), Capability::SupportedFeatures,
                  Numbers({u"media-size", u"media-type"})});
    vo.push_back({KwPath({u"vdrv-ui-pcl-tray-temp-col", u"media-col"}),
                  Capability::SupportedFeatures, Numbers({u"media-color"})});
    return vo;
}

/// The dump lines of one context's effective collection.
std::string Lines(const FeatureIdWithContext& oContext,
                  std::initializer_list<const char*> apszRelative)
{
    std::string s;
    for (const char* psz : apszRelative)
        s += (oContext.IsFeatJob() ? std::string("job") : PathText(oContext)) +
             "/vdrv-effective-col" + psz + "\n";
    return s;
}

TEST_F(EffectiveCapabilitiesHandlerTest, EachContextsEffectiveCollectionFollowsItsMediaCollection)
{
    Populate(Script());
    EXPECT_EQ(
        Dump(kvvEffective),
        // The front cover: all size members, though it supports the size alone.
        Lines(KwPath({u"cover-front"}),
              {"", "/media-col", "/media-col/media-size", "/media-col/vdrv-media-size-option",
               "/media-col/vdrv-media-size-units", "/media-col/media-size/x-dimension",
               "/media-col/media-size/y-dimension"}) +
            // The back cover: the type only (its size is no supported member).
            Lines(KwPath({u"cover-back"}), {"", "/media-col", "/media-col/media-type"}) +
            Lines(KwPath({u"insert-sheet"}),
                  {"", "/media-col", "/media-col/media-size", "/media-col/vdrv-media-size-option",
                   "/media-col/vdrv-media-size-units", "/media-col/media-type",
                   "/media-col/media-size/x-dimension", "/media-col/media-size/y-dimension"}));
    // The job and the tray collection support neither size nor type: no
    // effective collection. The back cover's effective size yet lists both
    // dimensions.
    const SharedPtr<SharedFeatureIdIndexedSets> po = Caps().GetSupportedFeatureSets(
        KwPath({u"cover-back", u"vdrv-effective-col", u"media-col", u"media-size"}), false);
    ASSERT_NE(po.Get(), nullptr);
    EXPECT_TRUE(po->IsFeatureIdInAnySet(Kw(u"x-dimension")));
    EXPECT_TRUE(po->IsFeatureIdInAnySet(Kw(u"y-dimension")));
}

TEST_F(EffectiveCapabilitiesHandlerTest, TheJobsEffectiveCollectionTakesItsSizeAndType)
{
    Populate(Script(true));
    EXPECT_TRUE(Supported(KwPath({u"vdrv-effective-col", u"media-col", u"media-type"})));
    EXPECT_TRUE(Supported(KwPath({u"vdrv-effective-col", u"media-col", u"vdrv-media-size-units"})));
    EXPECT_TRUE(
        Supported(KwPath({u"vdrv-effective-col", u"media-col", u"media-size", u"y-dimension"})));
}

TEST_F(EffectiveCapabilitiesHandlerTest, TheSameBurstTwiceGivesTheSameCapabilities)
{
    Populate(Script());
    const std::string sFirst = Dump(kvvEffective);
    Repeat();
    EXPECT_EQ(Dump(kvvEffective), sFirst);
}

TEST_F(EffectiveCapabilitiesHandlerTest, AChangeInsideAnEffectiveCollectionAddsNothing)
{
    std::vector<CapabilityRow> vo = ContextRows();
    vo.push_back(
        {FeatureIdWithContext(), Capability::SupportedFeatures, Numbers({u"vdrv-effective-col"})});
    vo.push_back(
        {KwPath({u"vdrv-effective-col"}), Capability::SupportedFeatures, Numbers({u"media-col"})});
    vo.push_back({KwPath({u"vdrv-effective-col", u"media-col"}), Capability::SupportedFeatures,
                  Numbers({u"media-type"})});
    Populate(vo);
    EXPECT_FALSE(Supported(KwPath({u"vdrv-effective-col", u"vdrv-effective-col"})));
    EXPECT_FALSE(Supported(KwPath({u"vdrv-effective-col", u"media-col", u"media-size"})));
}

}  // namespace
}  // namespace handlerstest
