// The media name capabilities handler over a real data model: a collection
// that comes to support media gets the three name features, the two origins
// and the use-by-name default; the effective collection is left alone.
#include "datamodel/handlers/medianamecapabilitieshandler.h"

#include "datamodel/attributes/listoffeaturessettingsreference.h"
#include "datamodel/handlers/handlers_testsupport.h"

#include <gtest/gtest.h>

#include <vector>

namespace handlerstest
{
namespace
{

std::int32_t Id(const char16_t* psz)
{
    return FeatureId(CVString(psz)).GetFeatureEnum();
}

FeatureIdWithContext P(std::initializer_list<const char16_t*> apsz)
{
    FeatureIdWithContext o;
    for (const char16_t* psz : apsz)
        o.PushSetting(FeatureId(CVString(psz)));
    return o;
}

class MediaNameCapabilitiesHandlerTest : public HandlersTest
{
protected:
    MediaNameCapabilitiesHandlerTest()
        : m_oSource({{FeatureIdWithContext(),
                      Capability::SupportedFeatures,
                      {Id(u"media-col"), Id(u"vdrv-effective-col")}},
                     {P({u"media-col"}),
                      Capability::SupportedFeatures,
                      {Id(u"media"), Id(u"media-type")}},
                     {P({u"vdrv-effective-col"}), Capability::SupportedFeatures, {Id(u"media")}}}),
          m_poModel(PopulatedModel(m_oSource, true))
    {
    }
    bool Supports(const FeatureIdWithContext& oContext, const char16_t* psz)
    {
        return m_poModel->GetCapabilitiesManagerRef()
            .GetSupportedFeaturesReference(oContext, nullptr, false, true, false)
            .IsFeatureIdInList(FeatureId(CVString(psz)));
    }

    ScriptedCapabilitiesSource m_oSource;
    std::unique_ptr<DataModelManager> m_poModel;
};

const std::initializer_list<const char16_t*> kapszNameFeatures = {
    u"vdrv-use-media-by-name", u"vdrv-media-or-media-key-name", u"vdrv-named-paper-list-origin"};

TEST_F(MediaNameCapabilitiesHandlerTest, ACollectionWithMediaGetsTheNameFeatures)
{
    for (const char16_t* psz : kapszNameFeatures)
        EXPECT_TRUE(Supports(P({u"media-col"}), psz)) << CVString(psz).ToUtf8();
    std::vector<ValueId> vo;
    m_poModel->GetCapabilitiesManagerRef().GetOptions(
        P({u"media-col", u"vdrv-named-paper-list-origin"}), vo);
    ASSERT_EQ(vo.size(), 2u);
    EXPECT_EQ(vo[0].GetAsCpssString().ToUtf8(), "named-paper-printer");
    EXPECT_EQ(vo[1].GetAsCpssString().ToUtf8(), "named-paper-user");
    bool f = true;
    EXPECT_EQ(m_poModel->GetDefaultSettingsRef()
                  .GetSettings(DEFAULT_SETTINGS_SUPPLEMENTAL)
                  .GetBooleanValue(P({u"media-col", u"vdrv-use-media-by-name"}), f),
              SETTING_SPECIFIED);
    EXPECT_FALSE(f);
}

TEST_F(MediaNameCapabilitiesHandlerTest, TheEffectiveCollectionIsLeftAlone)
{
    for (const char16_t* psz : kapszNameFeatures)
        EXPECT_FALSE(Supports(P({u"vdrv-effective-col"}), psz)) << CVString(psz).ToUtf8();
}

}  // namespace
}  // namespace handlerstest
