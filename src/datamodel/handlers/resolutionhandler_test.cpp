// The resolution handler over a real data model: the option feature made
// supported, required and valued from the supported resolutions (600 and
// 1200 dpi), each change of one feature setting the other, a resolution the
// capabilities never named, and a bundle that changes both.
#include "datamodel/handlers/resolutionhandler.h"

#include "datamodel/attributes/listoffeaturessettingsreference.h"
#include "datamodel/featureref/resolutionfeatureref.h"
#include "datamodel/handlers/handlers_testsupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace handlerstest
{
namespace
{

using DataModelIds::FEAT_PRINTER_RESOLUTION;
constexpr auto FEAT_RESOLUTION_OPTION = DataModelIds::FEAT_VDRV_PRINTER_RESOLUTION_OPTION;
// The units number of the test resolutions; it returns as the last part of the expected keywords,
// as in "600 x 600 x 3".
constexpr std::int32_t kiDpi = 3;

/// printer-resolution at the job, required, with 600 and 1200 dpi.
class ResolutionSource final : public DataSource
{
public:
    // Names only the resolution feature. Whatever the tests find for the option feature in the
    // capabilities has to come from the handler.
    void IntegrateSourceData(SourceDataIntegratorInterfaces& oInterfaces) override
    {
        ICapabilitiesIntegrator& oCaps = oInterfaces.GetCapabilitiesIntegrator();
        FeatureIdList oList;
        oList.AddFeature(FEAT_PRINTER_RESOLUTION);
        oCaps.AddListOfFeaturesSupportedCapability(FeatureIdWithContext(), oList, true);
        oCaps.AddListOfFeaturesRequiredCapability(FeatureIdWithContext(), oList, true);
        oCaps.AddResolutionsCapability(Path({FEAT_PRINTER_RESOLUTION}),
                                       {Resolution(600, 600, kiDpi), Resolution(1200, 1200, kiDpi)},
                                       false);
    }
    void UpdateCurrentSettings(FeatureServices&) override {}
};

class ResolutionHandlerTest : public HandlersTest
{
protected:
    // The second argument lets the model bring its own sources, the handler among them, beside the
    // one given here.
    ResolutionHandlerTest() : m_poModel(NewModel())
    {
        std::vector<DataSource*> vpo{&m_oSource};
        m_poModel->PopulateFromSourceData(vpo, true);
    }
    // Reads through the current settings and returns the keyword, or "unspecified" unless the
    // lookup reports a specified setting.
    std::string Option()
    {
        ValueId o(VAL_UNSPECIFIED);
        if (m_poModel->GetCurrentSettingsRef().GetOptionValue(Path({FEAT_RESOLUTION_OPTION}), o) !=
            SETTING_SPECIFIED)
            return "unspecified";
        return o.GetAsCpssString().ToUtf8();
    }
    // Returns 0 when the resolution has no value, which no resolution used here has as its
    // cross-feed.
    std::int32_t CrossFeed()
    {
        Resolution o;
        if (!m_poModel->GetResolutionFeature(Path({FEAT_PRINTER_RESOLUTION}))
                 ->GetValue(o, FeatureRef::UNSUPPORTED_FEATURE_ACCEPT))
            return 0;
        return o.GetCrossFeedValue();
    }
    ValueId OptionValue(const char* psz)
    {
        return ValueId(FeatureId(FEAT_RESOLUTION_OPTION), CVString(psz));
    }

    // Declared before the model, so it is built first and destroyed last; the model is given a
    // pointer to it.
    ResolutionSource m_oSource;
    std::unique_ptr<DataModelManager> m_poModel;
};

// Population alone must produce all of this; no setting is changed and no observer is notified by
// the test itself.
TEST_F(ResolutionHandlerTest, TheOptionFeatureFollowsTheResolutionCapabilities)
{
    CapabilitiesManager& oCaps = m_poModel->GetCapabilitiesManagerRef();
    EXPECT_TRUE(oCaps.IsFeatureSupported(Path({FEAT_RESOLUTION_OPTION}), true, true));
    EXPECT_TRUE(oCaps.GetListOfFeaturesRequiredCapability(FeatureIdWithContext())
                    .IsFeatureIdInList(FeatureId(FEAT_RESOLUTION_OPTION)));
    std::vector<ValueId> vo;
    oCaps.GetOptions(Path({FEAT_RESOLUTION_OPTION}), vo);
    ASSERT_EQ(vo.size(), 2u);
    // The option values come in the order in which the source listed the resolutions.
    EXPECT_EQ(vo[0].GetAsCpssString().ToUtf8(), "600 x 600 x 3");
    EXPECT_EQ(vo[1].GetAsCpssString().ToUtf8(), "1200 x 1200 x 3");
    // Both are values of the compiled-in vocabulary, which are reused.
    EXPECT_FALSE(vo[0].IsDynamicallyGeneratedAttributeId());
}

TEST_F(ResolutionHandlerTest, EachFeatureSetsTheOther)
{
    m_poModel->GetResolutionFeature(Path({FEAT_PRINTER_RESOLUTION}))
        ->SetValue(Resolution(1200, 1200, kiDpi));
    // The change reaches the handler through this call, so the option is checked only afterwards.
    m_poModel->NotifyObservers();
    EXPECT_EQ(Option(), "1200 x 1200 x 3");
    m_poModel->GetOptionFeature(Path({FEAT_RESOLUTION_OPTION}))
        ->SetValue(OptionValue("600 x 600 x 3"), true, false);
    m_poModel->NotifyObservers();
    EXPECT_EQ(CrossFeed(), 600);
    // The option still holds what was set: writing the resolution back did not start another round
    // that altered it.
    EXPECT_EQ(Option(), "600 x 600 x 3");
}

TEST_F(ResolutionHandlerTest, AResolutionTheCapabilitiesNeverNamedGetsItsValueOnce)
{
    std::int32_t iMade = 0;
    // Two rounds are needed: the first makes the value, the second must find the same one again.
    for (int i = 0; i < 2; ++i)
    {
        m_poModel->GetResolutionFeature(Path({FEAT_PRINTER_RESOLUTION}))
            ->SetValue(Resolution(720, 360, kiDpi));
        m_poModel->NotifyObservers();
        EXPECT_EQ(Option(), "720 x 360 x 3");
        const std::int32_t iValue = OptionValue("720 x 360 x 3").GetValueEnum();
        // In the first round iMade is still 0 and the check passes; in the second the number must
        // equal the first one.
        EXPECT_TRUE(iMade == 0 || iMade == iValue);
        iMade = iValue;
        // Goes back to 600 so that setting 720 x 360 in the next round is a real change again.
        m_poModel->GetResolutionFeature(Path({FEAT_PRINTER_RESOLUTION}))
            ->SetValue(Resolution(600, 600, kiDpi));
        m_poModel->NotifyObservers();
    }
    const ValueId oValue = OptionValue("720 x 360 x 3");
    // Unlike the 600 and 1200 values, this one was generated at run time, and its display text
    // leaves out the units.
    EXPECT_TRUE(oValue.IsDynamicallyGeneratedAttributeId());
    EXPECT_EQ(oValue.GetDisplayString().ToUtf8(), "720 x 360");
}

TEST_F(ResolutionHandlerTest, WhenBothChangeTheResolutionWins)
{
    // The mass set holds both changes back until EndMassSet, so the handler gets them together and
    // has to choose.
    m_poModel->BeginMassSet();
    m_poModel->GetResolutionFeature(Path({FEAT_PRINTER_RESOLUTION}))
        ->SetValue(Resolution(1200, 1200, kiDpi));
    m_poModel->GetOptionFeature(Path({FEAT_RESOLUTION_OPTION}))
        ->SetValue(OptionValue("600 x 600 x 3"), true, false);
    m_poModel->EndMassSet();
    // The option was set last, yet 1200 stays and the option is overwritten to match: order within
    // the bundle does not count.
    EXPECT_EQ(CrossFeed(), 1200);
    EXPECT_EQ(Option(), "1200 x 1200 x 3");
}

}  // namespace
}  // namespace handlerstest
