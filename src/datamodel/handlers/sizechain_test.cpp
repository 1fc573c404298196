// The page-size chain through every handler of a data model with its own
// sources: a change of the job's size, its dimensions, the application's
// size or the units, and what the job, effective and application sizes,
// their dimensions, the scale and the fit size become. Each row starts from
// a fresh model and fresh services with the application size Letter and no
// scaling, in an English locale, and ends without a dropped delivery.
#include "datamodel/featureref/integerfeatureref.h"
#include "datamodel/handlers/sizechain_testsupport.h"
#include "datamodel/observermanager/notificationstagingarea.h"
#include "datamodel/pagesizes/pagesizedictionary.h"
#include "environment/operatingsystem.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

namespace handlerstest
{
namespace
{

const FeatureIdWithContext kJobCol = KwPath({u"media-col"});
const FeatureIdWithContext kEffectiveCol = KwPath({u"vdrv-effective-col", u"media-col"});
const FeatureIdWithContext kApplicationCol = KwPath({u"vdrv-application-col", u"media-col"});
const FeatureIdWithContext kJ = KwBelow(kJobCol, {u"vdrv-media-size-option"});
const FeatureIdWithContext kE = KwBelow(kEffectiveCol, {u"vdrv-media-size-option"});
const FeatureIdWithContext kA = KwBelow(kApplicationCol, {u"vdrv-media-size-option"});
const FeatureIdWithContext kFit = KwPath({u"vdrv-fit-force-to-page"});
const FeatureIdWithContext kHonor = KwPath({u"vdrv-honor-output-size"});
const FeatureIdWithContext kFitSize = KwPath({u"vdrv-fit-to-new-size"});
const FeatureIdWithContext kLast = KwPath({u"vdrv-last-ui-app-media-size-option"});
const FeatureIdWithContext kScale = KwPath({u"vdrv-scaling-fit-to"});

/// The size-chain script with page layout and booklets, so that the fit
/// size is offered.
std::vector<CapabilityRow> ScenarioScript()
{
    std::vector<CapabilityRow> vo = SizeChainScript();
    vo.push_back({FeatureIdWithContext(),
                  Capability::SupportedFeatures,
                  {FeatureNumber(u"vdrv-page-layout"), FeatureNumber(u"vdrv-booklet"),
                   FeatureNumber(u"vdrv-page-layout-outlines")}});
    return vo;
}

/// The user's country is the United States for the test's life.
class EnglishLocale
{
public:
    EnglishLocale() { OperatingSystem::OverrideUserCountryCode(1); }
    EnglishLocale(const EnglishLocale&) = delete;
    EnglishLocale& operator=(const EnglishLocale&) = delete;
    ~EnglishLocale() { OperatingSystem::OverrideUserCountryCode(-1); }
};

class SizeChainScenarioTest : public SizeChainTest
{
protected:
    SizeChainScenarioTest() : SizeChainTest(ScenarioScript()) {}

    /// A fresh model with the application size Letter and the scaling mode.
    void Start(const char16_t* pszFit = u"no-scale")
    {
        Repopulate();
        SetOptions({{kA, u"na-letter"}, {kFit, pszFit}});
    }
    int Scale()
    {
        int i = 0;
        if (!m_poModel->GetIntegerFeature(kScale)->GetValue(i,
                                                            FeatureRef::UNSUPPORTED_FEATURE_ACCEPT))
            return -1;
        return i;
    }
    /// What a row does not expect to change, read before its change.
    struct Unchanged
    {
        std::string sA, sHonor, sFitSize;
        int iScale;
    };
    Unchanged Snapshot() { return {State(kA), State(kHonor), State(kFitSize), Scale()}; }

    EnglishLocale m_oLocale;
};

TEST_F(SizeChainScenarioTest, TheScenarioTable)
{
    const struct
    {
        const char* pszName;
        std::function<void()> fnRun;
    } aoRows[] = {
        {"job size option A4",
         [this]
         {
             Start();
             const Unchanged oBefore = Snapshot();
             SetSize(kJ, u"iso-a4");
             EXPECT_EQ(DimsOf(kJobCol), std::make_pair(2100, 2970));
             EXPECT_EQ(DimsOf(kEffectiveCol), std::make_pair(2100, 2970));
             EXPECT_EQ(State(kE), "iso-a4");
             EXPECT_EQ(State(kA), oBefore.sA);
             EXPECT_EQ(State(kHonor), oBefore.sHonor);
             EXPECT_EQ(State(kFitSize), oBefore.sFitSize);
             EXPECT_EQ(Scale(), oBefore.iScale);
         }},
        {"job size option A4 with auto-scale",
         [this]
         {
             Start(u"auto-scale");
             SetSize(kJ, u"iso-a4");
             EXPECT_EQ(State(kE), "iso-a4");
             EXPECT_EQ(Scale(), 97);
         }},
        {"job size option A4 with the fit size A3 chosen before",
         [this]
         {
             Start();
             SetOptions({{kFitSize, u"iso-a3"}});
             SetSize(kJ, u"iso-a4");
             EXPECT_EQ(State(kFitSize), "iso-a4");
         }},
        {"297 x 420 mm in one mass set",
         [this]
         {
             Start();
             SetDims(kJobCol, 297, 420);
             EXPECT_EQ(State(kJ), "iso-a3");
         }},
        {"Legal, not offered",
         [this]
         {
             Start();
             SetDims(kJobCol, 215.9, 355.6);
             EXPECT_EQ(State(kJ), "na-legal");
             const PageSizeDictionaryEntry& oEntry =
                 m_poApp->GetPageSizeDictionary(true)->GetPageSizeEntryRef(SizeValue(u"na-legal"));
             EXPECT_EQ(oEntry.GetType(), DataModelIds::PST_TRANSIENT);
             EXPECT_GE(oEntry.GetMsId(), PageSizeDictionary::s_iFirstCustomFormId);
             std::vector<std::string> vs = Offered(kJ);
             EXPECT_EQ(std::count(vs.begin(), vs.end(), "na-legal"), 1);
             SetSize(kJ, u"iso-a4");
             SetDims(kJobCol, 215.9, 355.6);
             EXPECT_EQ(State(kJ), "na-legal");
             vs = Offered(kJ);
             EXPECT_EQ(std::count(vs.begin(), vs.end(), "na-legal"), 1);
         }},
        {"application size A4, not honoured",
         [this]
         {
             Start();
             SetOptions({{kHonor, u"honor-last-output-size-false"}});
             SetSize(kA, u"iso-a4");
             EXPECT_EQ(State(kE), "iso-a4");
             EXPECT_EQ(State(kLast), "iso-a4");
             EXPECT_FALSE(Specified(kJ));
         }},
        {"job option mixed sizes",
         [this]
         {
             Start();
             SetSize(kJ, u"iso-a4");
             SetSize(kJ, u"Mixed_Sizes");
             EXPECT_EQ(State(kA), "Mixed_Sizes");
             for (const FeatureIdWithContext& oCol : {kJobCol, kEffectiveCol, kApplicationCol})
                 EXPECT_FALSE(Specified(KwBelow(oCol, {u"media-size"}))) << PathText(oCol);
         }},
        {"units millimetres",
         [this]
         {
             Start();
             SetOptions({{KwBelow(kJobCol, {u"vdrv-media-size-units"}), u"drv-units-millimeters"}});
             EXPECT_EQ(TenthMmOf(KwPath({u"vdrv-media-size-custom-width"})), 2100);
             EXPECT_EQ(TenthMmOf(KwPath({u"vdrv-media-size-custom-length"})), 2970);
         }},
    };
    for (const auto& oRow : aoRows)
    {
        SCOPED_TRACE(oRow.pszName);
        const std::uint64_t uiDrops = NotificationStagingArea::GetLoopGuardDropCount();
        oRow.fnRun();
        EXPECT_EQ(NotificationStagingArea::GetLoopGuardDropCount(), uiDrops);
    }
}

}  // namespace
}  // namespace handlerstest
