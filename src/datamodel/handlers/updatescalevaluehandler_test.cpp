// The update scale value handler alone on a model: the automatic scale
// against a second computation from the system's paper table, and the
// changes that leave the percentage alone.
#include "datamodel/handlers/updatescalevaluehandler.h"

#include "datamodel/featureref/integerfeatureref.h"
#include "datamodel/handlers/sizechain_testsupport.h"
#include "support/requiredtool.h"
#include "utilities/utilitiesdll/muldiv.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace handlerstest
{
namespace
{

const FeatureIdWithContext kA =
    KwPath({u"vdrv-application-col", u"media-col", u"vdrv-media-size-option"});
const FeatureIdWithContext kE =
    KwPath({u"vdrv-effective-col", u"media-col", u"vdrv-media-size-option"});
const FeatureIdWithContext kJ = KwPath({u"media-col", u"vdrv-media-size-option"});
const FeatureIdWithContext kFit = KwPath({u"vdrv-fit-force-to-page"});
const FeatureIdWithContext kScale = KwPath({u"vdrv-scaling-fit-to"});

class UpdateScaleValueHandlerTest : public SizeChainTest
{
protected:
    UpdateScaleValueHandlerTest()
        : SizeChainTest(SizeChainScript(), false), m_oHandler(m_poApp.get())
    {
        AttachAlone(m_oHandler);
    }
    ~UpdateScaleValueHandlerTest() override { m_poModel.reset(); }

    /// The percentage, -1 when it holds none of its own.
    int Scale()
    {
        int i = 0;
        if (!m_poModel->GetIntegerFeature(kScale)->GetValue(i,
                                                            FeatureRef::UNSUPPORTED_FEATURE_ACCEPT))
            return -1;
        return i;
    }
    void SetScale(int i)
    {
        m_poModel->GetIntegerFeature(kScale)->SetValue(i);
        m_poModel->NotifyObservers();
    }

    UpdateScaleValueHandler m_oHandler;
};

/// The scale as the paper table gives it, in thousandths of a millimetre.
int ExpectedScale(double dAppWidth, double dAppLength, double dWidth, double dLength)
{
    const auto Um = [](double dMm) { return static_cast<std::int32_t>(std::lround(dMm * 1000)); };
    return std::min(MulDiv(Um(dWidth), 100, Um(dAppWidth)),
                    MulDiv(Um(dLength), 100, Um(dAppLength)));
}

TEST_F(UpdateScaleValueHandlerTest, AutoScaleFollowsTheSystemPaperTable)
{
    const struct
    {
        const char* pszApplicationPaper;
        const char16_t* pszApplication;
        const char* pszEffectivePaper;
        const char16_t* pszEffective;
        int iScale;
    } aoCases[] = {
        {"a4", u"iso-a4", "letter", u"na-letter", 94},
        {"letter", u"na-letter", "a4", u"iso-a4", 97},
        {"a4", u"iso-a4", "a3", u"iso-a3", 141},
        {"a4", u"iso-a4", "a4", u"iso-a4", 100},
    };
    for (const auto& o : aoCases)
    {
        SCOPED_TRACE(o.pszEffectivePaper);
        double adApp[2] = {};
        double adEff[2] = {};
        if (!PaperConf(o.pszApplicationPaper, adApp[0], adApp[1]) ||
            !PaperConf(o.pszEffectivePaper, adEff[0], adEff[1]))
        {
            QD_TOOL_MISSING("paperconf is not available");
        }
        SetScale(50);
        SetOptions({{kFit, u"auto-scale"}, {kA, o.pszApplication}, {kE, o.pszEffective}});
        EXPECT_EQ(Scale(), ExpectedScale(adApp[0], adApp[1], adEff[0], adEff[1]));
        EXPECT_EQ(Scale(), o.iScale);
    }
}

TEST_F(UpdateScaleValueHandlerTest, ThePercentageIsLeftAlone)
{
    const struct
    {
        const char* pszName;
        std::initializer_list<std::pair<FeatureIdWithContext, const char16_t*>> aoSet;
    } aoCases[] = {
        {"no scaling", {{kFit, u"no-scale"}, {kA, u"iso-a4"}, {kE, u"na-letter"}}},
        {"manual scaling", {{kFit, u"manual-scale"}, {kA, u"iso-a4"}, {kE, u"na-letter"}}},
        {"mixed effective sizes", {{kFit, u"auto-scale"}, {kA, u"iso-a4"}, {kE, u"Mixed_Sizes"}}},
        {"mixed application sizes",
         {{kFit, u"auto-scale"}, {kA, u"Mixed_Sizes"}, {kE, u"na-letter"}}},
    };
    for (const auto& o : aoCases)
    {
        SCOPED_TRACE(o.pszName);
        SetScale(50);
        SetOptions(o.aoSet);
        EXPECT_EQ(Scale(), 50);
    }
}

TEST_F(UpdateScaleValueHandlerTest, TheJobSizeAloneDoesNotRecompute)
{
    SetOptions({{kFit, u"auto-scale"}, {kA, u"iso-a4"}, {kE, u"na-letter"}});
    ASSERT_EQ(Scale(), 94);
    SetScale(50);
    SetOptions({{kJ, u"iso-a3"}});
    EXPECT_EQ(Scale(), 50);
}

}  // namespace
}  // namespace handlerstest
