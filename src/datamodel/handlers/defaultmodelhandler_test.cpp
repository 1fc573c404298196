// The default corvel module handler over a real data model and product data
// of the model line: each model's defaults corrected once, other models
// left alone. The trays are required of the installed options: where the
// handler sets none, the population's validation of the defaults gives them
// the first value offered.
#include "datamodel/handlers/defaultmodelhandler.h"

#include "datamodel/handlers/handlers_testsupport.h"
#include "platform/paths/windowspath.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace handlerstest
{
namespace
{

FeatureIdWithContext Option(const char16_t* psz)
{
    FeatureIdWithContext o;
    o.PushSetting(FeatureId(CVString(u"installable-options-actual-col")));
    o.PushSetting(FeatureId(CVString(psz)));
    return o;
}

/// A printer whose default corvel module is `dn`, set during integration.
class CorvelSource final : public DataSource
{
public:
    void IntegrateSourceData(SourceDataIntegratorInterfaces& oInterfaces) override
    {
        ICapabilitiesIntegrator& oCaps = oInterfaces.GetCapabilitiesIntegrator();
        FeatureIdList oJob;
        oJob.AddFeature(FeatureId(CVString(u"installable-options-actual-col")));
        oCaps.AddListOfFeaturesSupportedCapability(FeatureIdWithContext(), oJob, true);
        FeatureIdList oCol;
        FeatureIdWithContext oOptions;
        oOptions.PushSetting(FeatureId(CVString(u"installable-options-actual-col")));
        for (const char16_t* psz :
             {u"installable-corvel-module-actual", u"installable-input-paper-trays-actual"})
            oCol.AddFeature(FeatureId(CVString(psz)));
        oCaps.AddListOfFeaturesSupportedCapability(oOptions, oCol, true);
        const auto Values =
            [](const char16_t* pszFeature, std::initializer_list<const char16_t*> apsz)
        {
            std::vector<ValueId> vo;
            for (const char16_t* psz : apsz)
                vo.emplace_back(FeatureId(CVString(pszFeature)), CVString(psz));
            return vo;
        };
        oCaps.AddOptionsCapability(
            Option(u"installable-corvel-module-actual"),
            Values(u"installable-corvel-module-actual", {u"dn", u"x", u"xf", u"Q4 Series"}), false);
        oCaps.AddOptionsCapability(
            Option(u"installable-input-paper-trays-actual"),
            Values(u"installable-input-paper-trays-actual", {u"5-trays", u"5-trays-high-capacity"}),
            false);
        oInterfaces.GetDefaultSettings()
            ->GetOptionFeature(Option(u"installable-corvel-module-actual"))
            .SetValue(
                ValueId(FeatureId(CVString(u"installable-corvel-module-actual")), CVString(u"dn")),
                true, false);
    }
    void UpdateCurrentSettings(FeatureServices&) override {}
};

void UseModel(ProductData& oProduct, const std::string& sModel)
{
    const CVString sFolder(u"C:\\CorvelProducts");
    std::filesystem::path oPath;
    ASSERT_EQ(platform::MapWindowsPath(std::u16string_view(sFolder + u"\\corvel.map"), oPath), 0);
    std::filesystem::create_directories(oPath.parent_path());
    std::ofstream(oPath, std::ios::binary) << "Model: " << sModel << "\n";
    ProductData::ResetStaticsForTesting();
    oProduct.Initialize(nullptr, CVString(), ProductData::Unspecified, CVString());
    oProduct.UpdateRegistryMappings(sFolder, false);
    oProduct.ValidateModelInfo(CVString::FromUtf8(sModel), true);
}

class DefaultModelTest : public HandlersTest
{
};

TEST_F(DefaultModelTest, EachModelOfTheLineGetsItsDefaults)
{
    EXPECT_TRUE(LumaraR8DefaultCorvelModelHandler::IsLumaraR8Model(CVString(u"Velkor Lumara R8")));
    EXPECT_FALSE(LumaraR8DefaultCorvelModelHandler::IsLumaraR8Model(CVString(u"Velkor Lum")));
    EXPECT_FALSE(
        LumaraR8DefaultCorvelModelHandler::IsLumaraR8Model(CVString(u"Velkor Quillet R8X")));
    const struct
    {
        const char* pszModel;
        const char* pszModule;
        const char* pszTrays;
    } s_aCases[] = {
        {"Velkor Lumara R8X", "x", "5-trays"},
        {"Velkor Lumara R8XF", "xf", "5-trays-high-capacity"},
        {"QUILLET Q4 series", "Q4 Series", "5-trays-high-capacity"},
        {"Velkor Lumara R8Z", "dn", "5-trays"},
        {"Velkor Other 5", "dn", "5-trays"},
    };
    for (const auto& c : s_aCases)
    {
        SCOPED_TRACE(c.pszModel);
        UseModel(m_oProduct, c.pszModel);
        ASSERT_EQ(m_oProduct.GetModelName().ToUtf8(), c.pszModel);
        CorvelSource oSource;
        std::unique_ptr<DataModelManager> po = NewModel();
        std::vector<DataSource*> vpo{&oSource};
        po->PopulateFromSourceData(vpo, true);
        Settings& oDefaults = po->GetDefaultSettingsRef().GetSettings(DEFAULT_SETTINGS_STANDARD);
        const auto Read = [&](const char16_t* psz)
        {
            ValueId o;
            if (oDefaults.GetOptionValue(Option(psz), o) != SETTING_SPECIFIED)
                return std::string("-");
            return o.GetAsCpssString().ToUtf8();
        };
        EXPECT_EQ(Read(u"installable-corvel-module-actual"), c.pszModule);
        EXPECT_EQ(Read(u"installable-input-paper-trays-actual"), c.pszTrays);
    }
}

}  // namespace
}  // namespace handlerstest
