// The media name capabilities handler over a real data model: a collection
// that comes to support media gets the three name features, the two origins
// and the use-by-name default; the effective collection is left alone.
#include "datamodel/handlers/medianamecapabilitieshandler.h"

#include "datamodel/attributes/listoffeaturessettingsreference.h"
#include "datamodel/attributes/sharedfeatureidindexedsets.h"
#include "datamodel/capabilities/icapabilitiesintegrator.h"
#include "datamodel/handlers/handlers_testsupport.h"

#include <gtest/gtest.h>

#include <vector>

namespace handlerstest
{
namespace
{

// Goes from the keyword through FeatureId to its number, because the capability rows below list
// their members as plain integers while the paths in the same rows are built from FeatureId
// objects.
std::int32_t Id(const char16_t* psz)
{
    return FeatureId(CVString(psz)).GetFeatureEnum();
}

// Pushes the keywords from the outermost feature inwards, so their order is the nesting:
// "media-col" followed by "vdrv-named-paper-list-origin" gives the origin feature inside the media
// collection. An empty FeatureIdWithContext stands for the job itself in the rows below.
FeatureIdWithContext P(std::initializer_list<const char16_t*> apsz)
{
    FeatureIdWithContext o;
    for (const char16_t* psz : apsz)
        o.PushSetting(FeatureId(CVString(psz)));
    return o;
}

// Both collections of the scripted job support `media`, so the path is what sets them apart for
// the tests. The source has to be declared before the model, since members are initialised in that
// order and the model is populated from the source in the same initialiser list.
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
    // Asks the capabilities manager afresh on each call and keeps nothing, so the answer holds for
    // that moment only. The last test relies on this when it calls it both before and after taking
    // `media` away.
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
    // Starts as true so that the final check for false proves that the default was really read
    // from the supplemental settings and not left over from this line.
    bool f = true;
    EXPECT_EQ(m_poModel->GetDefaultSettingsRef()
                  .GetSettings(DEFAULT_SETTINGS_SUPPLEMENTAL)
                  .GetBooleanValue(P({u"media-col", u"vdrv-use-media-by-name"}), f),
              SETTING_SPECIFIED);
    EXPECT_FALSE(f);
}

// The scripted row gives this collection `media` just as it does media-col, so the missing name
// features can only come from its being passed over, not from a lack of `media`.
TEST_F(MediaNameCapabilitiesHandlerTest, TheEffectiveCollectionIsLeftAlone)
{
    for (const char16_t* psz : kapszNameFeatures)
        EXPECT_FALSE(Supports(P({u"vdrv-effective-col"}), psz)) << CVString(psz).ToUtf8();
}

// A collection that loses media loses the three name features only when it
// is a context parent (cover-front); the job, which is none, keeps them. The
// tests of the supported sets answer as the capabilities stand.
TEST_F(MediaNameCapabilitiesHandlerTest, ACollectionThatLosesMediaLosesTheNamesOnlyAsAContext)
{
    // Here the job itself holds `media` next to cover-front, which gives one collection of each
    // kind: a context parent and one that is not. The model built in the fixture is replaced.
    ScriptedCapabilitiesSource oSource(
        {{FeatureIdWithContext(),
          Capability::SupportedFeatures,
          {Id(u"media"), Id(u"cover-front")}},
         {P({u"cover-front"}), Capability::SupportedFeatures, {Id(u"media"), Id(u"media-col")}}});
    m_poModel = PopulatedModel(oSource, true);
    ICapabilitiesIntegrator& oCaps = m_poModel->GetCapabilitiesIntegrator();
    // The tests of a collection's sets depend on no state of the handler.
    const MediaNameCapabilitiesHandler oTests;
    const MediaNameCapabilitiesHandler* poHandler = &oTests;
    static const struct
    {
        const char* pszCollection;
        FeatureIdWithContext oCollection;
        const char16_t* pszKept;  ///< the member left once media goes
        bool fContextParent;
    } s_aCases[] = {{"cover-front", P({u"cover-front"}), u"media-col", true},
                    {"the job", FeatureIdWithContext(), u"cover-front", false}};
    for (const auto& o : s_aCases)
    {
        SCOPED_TRACE(o.pszCollection);
        const FeatureIdWithContext& oCollection = o.oCollection;
        EXPECT_EQ(poHandler->IsFeatureIdAContextParent(oCollection), o.fContextParent);
        const SharedFeatureIdIndexedSets oBefore =
            *oCaps.GetSupportedFeatureSets(oCollection, false);
        EXPECT_TRUE(poHandler->IsMediaNameSupported(oBefore));
        EXPECT_TRUE(poHandler->IsMediaOrMediaKeyNameSupported(oBefore));
        EXPECT_TRUE(poHandler->IsMediaOrMediaKeyNameOriginSupported(oBefore));
        EXPECT_TRUE(poHandler->IsUseMediaByNameSupported(oBefore));

        // The new list is the old one without `media`, as far as the checks need it. For
        // cover-front that is media-col plus the three name features. Carrying the name features
        // over matters: if they were left out here, their absence afterwards would say nothing
        // about the handler.
        FeatureIdList oKept;
        oKept.AddFeature(FeatureId(CVString(o.pszKept)));
        for (const char16_t* psz : kapszNameFeatures)
            if (Supports(oCollection, psz))
                oKept.AddFeature(FeatureId(CVString(psz)));
        oCaps.AddListOfFeaturesSupportedCapability(oCollection, oKept, false);
        // The handler reacts to the change only when it is notified, so this has to come before
        // the checks.
        m_poModel->NotifyObservers();

        EXPECT_FALSE(Supports(oCollection, u"media"));
        // For cover-front all three must be gone, although the list set above still named them;
        // for the job all three must still be there.
        for (const char16_t* psz : kapszNameFeatures)
            EXPECT_EQ(Supports(oCollection, psz), !o.fContextParent) << CVString(psz).ToUtf8();
        const SharedFeatureIdIndexedSets oAfter =
            *oCaps.GetSupportedFeatureSets(oCollection, false);
        EXPECT_FALSE(poHandler->IsMediaNameSupported(oAfter));
        // In the job the name features outlive `media`, so this test still answers true while
        // IsMediaNameSupported has turned false: that one depends on `media` itself, not on the
        // features derived from it.
        EXPECT_EQ(poHandler->IsUseMediaByNameSupported(oAfter), !o.fContextParent);
    }
}

}  // namespace
}  // namespace handlerstest
