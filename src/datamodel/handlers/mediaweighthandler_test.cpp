// The media weight handler over a real data model: the option values made
// from the single weights of the capabilities, a true range that lets the
// option take user-defined values, and a table of weight and option changes,
// each answered by the other feature.
#include "datamodel/handlers/mediaweighthandler.h"

#include "datamodel/capabilities/icapabilitiesintegrator.h"
#include "datamodel/featureref/rangeofinteger.h"
#include "datamodel/featureref/stringfeatureref.h"
#include "datamodel/handlers/handlers_testsupport.h"
#include "datamodel/settings/featureservices.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace handlerstest
{
namespace
{

constexpr auto FEAT_MEDIA_COL = static_cast<tagFeatureEnum>(210);
constexpr auto FEAT_WEIGHT_OPTION = static_cast<tagFeatureEnum>(483);
constexpr auto FEAT_PRODUCT_UID = static_cast<tagFeatureEnum>(543);

/// media-col with its weight at the job, the weights as ranges, and a
/// product code written into the current settings.
class WeightSource final : public DataSource
{
public:
    explicit WeightSource(std::vector<RangeOfInteger> voWeights) : m_voWeights(std::move(voWeights))
    {
    }
    void IntegrateSourceData(SourceDataIntegratorInterfaces& oInterfaces) override
    {
        ICapabilitiesIntegrator& oCaps = oInterfaces.GetCapabilitiesIntegrator();
        FeatureIdList oJob;
        oJob.AddFeature(FEAT_MEDIA_COL);
        oJob.AddFeature(FEAT_PRODUCT_UID);
        oCaps.AddListOfFeaturesSupportedCapability(FeatureIdWithContext(), oJob, true);
        FeatureIdList oCol;
        oCol.AddFeature(FEAT_MEDIA_WEIGHT_METRIC);
        oCaps.AddListOfFeaturesSupportedCapability(Path({FEAT_MEDIA_COL}), oCol, true);
        oCaps.AddListOfRangesCapability(Path({FEAT_MEDIA_COL, FEAT_MEDIA_WEIGHT_METRIC}),
                                        m_voWeights, false);
    }
    void UpdateCurrentSettings(FeatureServices& oServices) override
    {
        oServices.GetStringFeature(Path({FEAT_PRODUCT_UID}))->SetValue(CVString(u"ABCD"));
    }

private:
    std::vector<RangeOfInteger> m_voWeights;
};

class MediaWeightHandlerTest : public HandlersTest
{
protected:
    void Populate(std::vector<RangeOfInteger> voWeights)
    {
        m_poSource = std::make_unique<WeightSource>(std::move(voWeights));
        m_poModel = NewModel();
        std::vector<DataSource*> vpo{m_poSource.get()};
        m_poModel->PopulateFromSourceData(vpo, true);
    }
    std::vector<std::string> Options()
    {
        std::vector<ValueId> vo;
        m_poModel->GetCapabilitiesManagerRef().GetOptions(
            Path({FEAT_MEDIA_COL, FEAT_WEIGHT_OPTION}), vo);
        std::vector<std::string> vs;
        for (const ValueId& o : vo)
            vs.push_back(o.GetAsCpssString().ToUtf8());
        return vs;
    }
    std::string Option()
    {
        ValueId o(VAL_UNSPECIFIED);
        if (m_poModel->GetCurrentSettingsRef().GetOptionValue(
                Path({FEAT_MEDIA_COL, FEAT_WEIGHT_OPTION}), o) != SETTING_SPECIFIED)
            return "unspecified";
        return o.GetAsCpssString().ToUtf8();
    }
    std::int32_t Weight()
    {
        int i = 0;
        if (!m_poModel->GetIntegerFeature(Path({FEAT_MEDIA_COL, FEAT_MEDIA_WEIGHT_METRIC}))
                 ->GetValue(i, FeatureRef::UNSUPPORTED_FEATURE_ACCEPT))
            return 0;
        return i;
    }
    void SetWeight(std::int32_t i)
    {
        m_poModel->GetIntegerFeature(Path({FEAT_MEDIA_COL, FEAT_MEDIA_WEIGHT_METRIC}))->SetValue(i);
    }
    void SetOption(const char* psz)
    {
        m_poModel->GetOptionFeature(Path({FEAT_MEDIA_COL, FEAT_WEIGHT_OPTION}))
            ->SetValue(ValueId(FeatureId(FEAT_WEIGHT_OPTION), CVString(psz)), true, false);
    }

    std::unique_ptr<WeightSource> m_poSource;
    std::unique_ptr<DataModelManager> m_poModel;
};

TEST_F(MediaWeightHandlerTest, SingleWeightsBecomeTheOptionValuesInOrder)
{
    Populate({RangeOfInteger(75, 75), RangeOfInteger(90, 90), RangeOfInteger(120, 120)});
    CapabilitiesManager& oCaps = m_poModel->GetCapabilitiesManagerRef();
    EXPECT_TRUE(oCaps.IsFeatureSupported(Path({FEAT_MEDIA_COL, FEAT_WEIGHT_OPTION}), true, true));
    EXPECT_EQ(Options(), (std::vector<std::string>{"75", "90", "120"}));
    EXPECT_FALSE(
        oCaps.IsUserDefinableInParent(Path({FEAT_MEDIA_COL}), FeatureId(FEAT_WEIGHT_OPTION), true));
}

TEST_F(MediaWeightHandlerTest, ATrueRangeLetsTheOptionTakeUserDefinedValues)
{
    Populate({RangeOfInteger(75, 75), RangeOfInteger(60, 220)});
    EXPECT_EQ(Options(), (std::vector<std::string>{"75"}));
    EXPECT_TRUE(m_poModel->GetCapabilitiesManagerRef().IsUserDefinableInParent(
        Path({FEAT_MEDIA_COL}), FeatureId(FEAT_WEIGHT_OPTION), true));
}

TEST_F(MediaWeightHandlerTest, EachChangeSetsTheOtherFeature)
{
    struct Case
    {
        const char* pszCase;
        std::int32_t iSetWeight;   ///< 0: not set
        const char* pszSetOption;  ///< null: not set
        std::int32_t iWeight;
        const char* pszOption;
    };
    const Case aoCases[] = {
        {"a weight of the capabilities", 90, nullptr, 90, "90"},
        {"an option value", 0, "120", 120, "120"},
        {"a weight the capabilities never named", 100, nullptr, 100, "100"},
        {"the option back to a known value", 0, "75", 75, "75"},
        {"both in one bundle: the weight wins", 90, "120", 90, "90"},
    };
    Populate({RangeOfInteger(75, 75), RangeOfInteger(90, 90), RangeOfInteger(120, 120)});
    for (const Case& o : aoCases)
    {
        SCOPED_TRACE(o.pszCase);
        m_poModel->BeginMassSet();
        if (o.iSetWeight != 0)
            SetWeight(o.iSetWeight);
        if (o.pszSetOption != nullptr)
            SetOption(o.pszSetOption);
        m_poModel->EndMassSet();
        EXPECT_EQ(Weight(), o.iWeight);
        EXPECT_EQ(Option(), o.pszOption);
    }
}

}  // namespace
}  // namespace handlerstest
