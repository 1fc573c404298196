// The media coating handler alone on a model: which coating feature changed,
// the sides and the coating decide the others; a product without glossy
// media types does not watch the front coating.
#include "datamodel/handlers/mediacoatingchangedsettingshandler.h"

#include "datamodel/handlers/sizechain_testsupport.h"
#include "datamodel/notifications/observerpriority.h"

#include <gtest/gtest.h>

namespace handlerstest
{
namespace
{

const FeatureIdWithContext kSides = KwPath({u"media-col", u"vdrv-media-sides-coated"});
const FeatureIdWithContext kCoat = KwPath({u"media-col", u"vdrv-media-coating"});
const FeatureIdWithContext kFront = KwPath({u"media-col", u"media-front-coating"});
const FeatureIdWithContext kBack = KwPath({u"media-col", u"media-back-coating"});

/// The job's media-col with the four coating features; `fGlossy`: its media
/// types include a glossy cardstock.
std::vector<CapabilityRow> CoatingScript(bool fGlossy)
{
    std::vector<CapabilityRow> vo = {
        {FeatureIdWithContext(), Capability::SupportedFeatures, {FeatureNumber(u"media-col")}},
        {KwPath({u"media-col"}),
         Capability::SupportedFeatures,
         {FeatureNumber(u"media-type"), FeatureNumber(u"vdrv-media-sides-coated"),
          FeatureNumber(u"vdrv-media-coating"), FeatureNumber(u"media-front-coating"),
          FeatureNumber(u"media-back-coating")}},
        {KwPath({u"media-col", u"media-type"}),
         Capability::Options,
         {KwValue(u"media-type", u"stationery").GetValueEnum(),
          KwValue(u"media-type", fGlossy ? u"cardstock-glossy" : u"cardstock").GetValueEnum()}},
    };
    std::vector<std::int32_t> viCoatings;
    for (const char16_t* psz : {u"none", u"glossy", u"matte"})
        viCoatings.push_back(KwValue(u"media-front-coating", psz).GetValueEnum());
    for (const FeatureIdWithContext& o : {kCoat, kFront, kBack})
        vo.push_back({o, Capability::Options, viCoatings});
    std::vector<std::int32_t> viSides;
    for (const char16_t* psz : {u"uncoated", u"one-sided", u"two-sided"})
        viSides.push_back(KwValue(u"vdrv-media-sides-coated", psz).GetValueEnum());
    vo.push_back({kSides, Capability::Options, viSides});
    return vo;
}

/// The handler served by the test (`Deliver`), or registered alone.
class MediaCoatingChangedSettingsHandlerTest : public SizeChainTest
{
protected:
    explicit MediaCoatingChangedSettingsHandlerTest(bool fGlossy = true)
        : SizeChainTest(CoatingScript(fGlossy), false)
    {
        m_oHandler.IntegrateSourceData(*m_poModel);
        m_oHandler.UpdateCurrentSettings(*m_poModel);
    }
    ~MediaCoatingChangedSettingsHandlerTest() override { m_poModel.reset(); }

    MediaCoatingChangedSettingsHandler m_oHandler;
};

class NoGlossyMediaCoatingTest : public MediaCoatingChangedSettingsHandlerTest
{
protected:
    NoGlossyMediaCoatingTest() : MediaCoatingChangedSettingsHandlerTest(false) {}
};

struct CoatingCase
{
    const char* pszName;
    // Before ("": leave alone, "-": not specified; every feature starts
    // without a value).
    const char16_t* pszSides;
    const char16_t* pszCoat;
    const char16_t* pszFront;
    const char16_t* pszBack;
    // The change, set apart from the state before.
    FeatureIdWithContext oChanged;
    const char16_t* pszChangedTo;
    // After.
    const char* pszAfterSides;
    const char* pszAfterCoat;
    const char* pszAfterFront;
    const char* pszAfterBack;
};

TEST_F(MediaCoatingChangedSettingsHandlerTest, TheSidesTheCoatingAndWhichChanged)
{
    const CoatingCase aoCases[] = {
        {"two sides, no coating yet: glossy both", u"-", u"-", u"-", u"-", kSides, u"two-sided",
         "two-sided", "glossy", "glossy", "glossy"},
        {"uncoated: both none", u"-", u"matte", u"matte", u"matte", kSides, u"uncoated", "uncoated",
         "matte", "none", "none"},
        {"one side: front coated, back none", u"-", u"matte", u"-", u"-", kSides, u"one-sided",
         "one-sided", "matte", "matte", "none"},
        {"sides not specified: both not specified", u"two-sided", u"matte", u"matte", u"matte",
         kSides, u"unspecified", "-", "matte", "-", "-"},
        {"coating changed on two sides", u"two-sided", u"glossy", u"glossy", u"glossy", kCoat,
         u"matte", "two-sided", "matte", "matte", "matte"},
        {"coating changed on one side", u"one-sided", u"glossy", u"glossy", u"none", kCoat,
         u"matte", "one-sided", "matte", "matte", "none"},
        {"coating changed, uncoated: nothing follows", u"uncoated", u"glossy", u"none", u"none",
         kCoat, u"matte", "uncoated", "matte", "none", "none"},
        {"front none: uncoated", u"one-sided", u"glossy", u"glossy", u"none", kFront, u"none",
         "uncoated", "glossy", "none", "none"},
        {"back coated while the front is: two sides", u"one-sided", u"matte", u"matte", u"none",
         kBack, u"glossy", "two-sided", "matte", "matte", "glossy"},
        {"back none while the front is coated: one side", u"two-sided", u"glossy", u"matte",
         u"matte", kBack, u"none", "one-sided", "matte", "matte", "none"},
    };
    for (const CoatingCase& o : aoCases)
    {
        SCOPED_TRACE(o.pszName);
        SetOptions({{kSides, u"unspecified"},
                    {kCoat, u"unspecified"},
                    {kFront, u"unspecified"},
                    {kBack, u"unspecified"}});
        SetOptions(
            {{kSides, o.pszSides}, {kCoat, o.pszCoat}, {kFront, o.pszFront}, {kBack, o.pszBack}});
        SetOptions({{o.oChanged, o.pszChangedTo}});
        Deliver(m_oHandler, {o.oChanged}, OBSERVER_PRIORITY_FEATURE_SYNC);
        EXPECT_EQ(State(kSides), o.pszAfterSides);
        EXPECT_EQ(State(kCoat), o.pszAfterCoat);
        EXPECT_EQ(State(kFront), o.pszAfterFront);
        EXPECT_EQ(State(kBack), o.pszAfterBack);
    }
}

TEST_F(MediaCoatingChangedSettingsHandlerTest, CoatingFeaturesNeverSetAreUnspecified)
{
    // A fresh model holds none of the four coating features. Chosen through
    // the model, coated sides take the glossy coating (an absent coating is
    // unspecified, not the first supported "none"), and the handler's own
    // changes coming back leave the choice standing; a back coating chosen
    // while the front holds nothing makes the sides not specified (not
    // "uncoated").
    struct Case
    {
        const char* pszName;
        FeatureIdWithContext oChanged;
        const char16_t* pszChangedTo;
        const char* pszAfterSides;
        const char* pszAfterCoat;
        const char* pszAfterFront;
        const char* pszAfterBack;
    };
    const Case aoCases[] = {
        {"one side", kSides, u"one-sided", "one-sided", "glossy", "glossy", "none"},
        {"two sides", kSides, u"two-sided", "two-sided", "glossy", "glossy", "glossy"},
        {"uncoated", kSides, u"uncoated", "uncoated", "glossy", "none", "none"},
        // The sides made not specified come back and take both sides along.
        {"back coated, front never set", kBack, u"matte", "-", "glossy", "-", "-"},
    };
    for (const Case& o : aoCases)
    {
        SCOPED_TRACE(o.pszName);
        Repopulate();
        MediaCoatingChangedSettingsHandler oHandler;
        AttachAlone(oHandler);
        for (const FeatureIdWithContext& oPath : {kSides, kCoat, kFront, kBack})
            ASSERT_EQ(m_poModel->GetCurrentSettingsRef().FindValue(oPath), nullptr);
        SetOptions({{o.oChanged, o.pszChangedTo}});
        EXPECT_EQ(State(kSides), o.pszAfterSides);
        EXPECT_EQ(State(kCoat), o.pszAfterCoat);
        EXPECT_EQ(State(kFront), o.pszAfterFront);
        EXPECT_EQ(State(kBack), o.pszAfterBack);
        m_poModel.reset();
    }
}

TEST_F(NoGlossyMediaCoatingTest, TheFrontCoatingAloneIsNotWatched)
{
    Repopulate();
    AttachAlone(m_oHandler);
    SetOptions({{kSides, u"one-sided"}, {kCoat, u"glossy"}});
    ASSERT_EQ(State(kFront), "glossy");
    SetOptions({{kFront, u"none"}});
    EXPECT_EQ(State(kSides), "one-sided");
}

}  // namespace
}  // namespace handlerstest
