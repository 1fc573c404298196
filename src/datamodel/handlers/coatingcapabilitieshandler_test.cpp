// The coating capabilities handler populated alone: which coating members a
// media collection supports decides the sides and coating it offers.
#include "datamodel/handlers/coatingcapabilitieshandler.h"

#include "datamodel/handlers/capabilityhandlers_testsupport.h"

#include <gtest/gtest.h>

namespace handlerstest
{
namespace
{

using CoatingCapabilitiesHandlerTest = CapabilityHandlerBench<CoatingCapabilitiesHandler>;

using Strings = std::vector<std::string>;

const std::vector<std::vector<const char16_t*>> kvvCoating = {
    {u"media-col", u"vdrv-media-sides-coated"},
    {u"media-col", u"vdrv-media-coating"},
};

/// The front cover's media-col with the front coating, the back cover's
/// with both, the inserts' with the back coating alone; the job's and the
/// tray collection's with none.
std::vector<CapabilityRow> Script()
{
    std::vector<CapabilityRow> vo = ContextRows();
    vo.push_back({KwPath({u"media-col"}), Capability::SupportedFeatures, Numbers({u"media-type"})});
    vo.push_back({KwPath({u"cover-front", u"media-col"}), Capability::SupportedFeatures,
                  Numbers({u"media-front-coating"})});
    vo.push_back({KwPath({u"cover-back", u"media-col"}), Capability::SupportedFeatures,
                  Numbers({u"media-front-coating", u"media-back-coating"})});
    vo.push_back({KwPath({u"insert-sheet", u"media-col"}), Capability::SupportedFeatures,
                  Numbers({u"media-back-coating"})});
    vo.push_back({KwPath({u"vdrv-ui-pcl-tray-temp-col", u"media-col"}),
                  Capability::SupportedFeatures, Numbers({u"media-color"})});
    for (const char16_t* psz : {u"cover-front", u"cover-back"})
        vo.push_back({KwPath({psz, u"media-col", u"media-front-coating"}), Capability::Options,
                      ValueNumbers(u"media-front-coating", {u"glossy", u"matte"})});
    return vo;
}

TEST_F(CoatingCapabilitiesHandlerTest, TheCoatingMembersDecideTheSidesAndCoatingOffered)
{
    Populate(Script());
    const std::string sFront = PathText(KwPath({u"cover-front"}));
    const std::string sBack = PathText(KwPath({u"cover-back"}));
    EXPECT_EQ(Dump(kvvCoating),
              sFront + "/media-col/vdrv-media-sides-coated uncoated one-sided\n" + sFront +
                  "/media-col/vdrv-media-coating glossy matte\n" + sBack +
                  "/media-col/vdrv-media-sides-coated uncoated one-sided two-sided\n" + sBack +
                  "/media-col/vdrv-media-coating glossy matte\n");
    // The back coating alone does not make the sides a supported member.
    EXPECT_FALSE(Supported(KwPath({u"insert-sheet", u"media-col", u"vdrv-media-sides-coated"})));
}

TEST_F(CoatingCapabilitiesHandlerTest, TheSameBurstTwiceGivesTheSameCapabilities)
{
    Populate(Script());
    const std::string sFirst = Dump(kvvCoating);
    Repeat();
    EXPECT_EQ(Dump(kvvCoating), sFirst);
}

TEST_F(CoatingCapabilitiesHandlerTest, EffectiveAndApplicationCollectionsAreLeftAlone)
{
    std::vector<CapabilityRow> vo = ContextRows();
    vo.push_back({FeatureIdWithContext(), Capability::SupportedFeatures,
                  Numbers({u"vdrv-effective-col", u"vdrv-application-col"})});
    for (const char16_t* psz : {u"vdrv-effective-col", u"vdrv-application-col"})
    {
        vo.push_back({KwPath({psz}), Capability::SupportedFeatures, Numbers({u"media-col"})});
        vo.push_back({KwPath({psz, u"media-col"}), Capability::SupportedFeatures,
                      Numbers({u"media-front-coating", u"media-back-coating"})});
    }
    Populate(vo);
    for (const char16_t* psz : {u"vdrv-effective-col", u"vdrv-application-col"})
    {
        EXPECT_FALSE(Supported(KwPath({psz, u"media-col", u"vdrv-media-sides-coated"})));
        EXPECT_FALSE(Supported(KwPath({psz, u"media-col", u"vdrv-media-coating"})));
    }
}

}  // namespace
}  // namespace handlerstest
