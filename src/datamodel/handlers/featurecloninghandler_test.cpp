// The feature cloning handler populated alone: a context's size capabilities
// are linked to the job media collection's once, never for the master or a
// fax context, and not before the context's size option is supported.
#include "datamodel/handlers/featurecloninghandler.h"

#include "datamodel/handlers/capabilityhandlers_testsupport.h"

#include <gtest/gtest.h>

namespace handlerstest
{
namespace
{

using FeatureCloningHandlerTest = CapabilityHandlerBench<FeatureCloningHandler>;

using Strings = std::vector<std::string>;

// The master offers na-letter and iso-a4, while the cover and the fax context each start with
// iso-a3 alone. The differing lists show whether a context follows the master or keeps its own
// values.
std::vector<CapabilityRow> Script()
{
    std::vector<CapabilityRow> vo = ContextRows();
    vo.push_back(
        {FeatureIdWithContext(), Capability::SupportedFeatures, Numbers({u"fax-out-col"})});
    vo.push_back(
        {KwPath({u"fax-out-col"}), Capability::SupportedFeatures, Numbers({u"media-col"})});
    for (const FeatureIdWithContext& o :
         {KwPath({u"media-col"}), KwPath({u"cover-front", u"media-col"}),
          KwPath({u"fax-out-col", u"media-col"})})
        vo.push_back({o, Capability::SupportedFeatures,
                      Numbers({u"vdrv-media-size-option", u"media-size"})});
    vo.push_back({KwPath({u"media-col", u"vdrv-media-size-option"}), Capability::Options,
                  ValueNumbers(u"vdrv-media-size-option", {u"na-letter", u"iso-a4"})});
    vo.push_back({KwPath({u"cover-front", u"media-col", u"vdrv-media-size-option"}),
                  Capability::Options, ValueNumbers(u"vdrv-media-size-option", {u"iso-a3"})});
    vo.push_back({KwPath({u"fax-out-col", u"media-col", u"vdrv-media-size-option"}),
                  Capability::Options, ValueNumbers(u"vdrv-media-size-option", {u"iso-a3"})});
    return vo;
}

TEST_F(FeatureCloningHandlerTest, ACoverFollowsTheMasterAndAFaxContextDoesNot)
{
    Populate(Script());
    const FeatureIdWithContext oCover =
        KwPath({u"cover-front", u"media-col", u"vdrv-media-size-option"});
    // The link replaces the cover's own list instead of merging with it: the scripted iso-a3 is
    // gone.
    EXPECT_EQ(Offered(oCover), (Strings{"na-letter", "iso-a4"}));
    FeatureIdWithContext oSource;
    // The dimensions have links of their own, apart from the size option's. No values are scripted
    // for them, so the link source is checked instead.
    EXPECT_TRUE(Caps().GetLinkSource(
        KwPath({u"cover-front", u"media-col", u"media-size", u"y-dimension"}), oSource));
    EXPECT_TRUE(oSource.IsEqual(KwPath({u"media-col", u"media-size", u"y-dimension"})));
    // The fax context has the same members as the cover, so only the fax-out-col in its path can
    // account for the kept iso-a3.
    EXPECT_EQ(Offered(KwPath({u"fax-out-col", u"media-col", u"vdrv-media-size-option"})),
              (Strings{"iso-a3"}));
    // The master must stay without a source, as a link to itself would have nothing to follow.
    EXPECT_FALSE(Caps().GetLinkSource(KwPath({u"media-col", u"vdrv-media-size-option"}), oSource));

    // The master's later change reaches the cover through the link.
    Caps().AddOptionsCapability(KwPath({u"media-col", u"vdrv-media-size-option"}),
                                {SizeValue(u"iso-a3")}, true);
    m_poModel->NotifyObservers();
    // iso-a3 is back, this time from the master, and therefore stands last.
    EXPECT_EQ(Offered(oCover), (Strings{"na-letter", "iso-a4", "iso-a3"}));
}

}  // namespace
}  // namespace handlerstest
