// The media weight handler over a real data model: the option values made
// from the single weights of the capabilities, a true range that lets the
// option take user-defined values, and a table of weight and option changes,
// each answered by the other feature.
#include "datamodel/handlers/mediaweighthandler.h"

#include "datamodel/attributes/rangeofinteger.h"
#include "datamodel/capabilities/icapabilitiesintegrator.h"
#include "datamodel/featureref/stringfeatureref.h"
#include "datamodel/handlers/handlers_testsupport.h"
#include "datamodel/settings/featureservices.h"
#include "environment/productdata.h"
#include "platform/paths/windowspath.h"
#include "platform/printsystem/printsystem.h"
#include "platform/testing/printsystemseed.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace handlerstest
{
namespace
{

using DataModelIds::FEAT_MEDIA_COL;
constexpr auto FEAT_WEIGHT_OPTION = DataModelIds::FEAT_VDRV_MEDIA_WEIGHT_OPTION;
constexpr auto FEAT_PRODUCT_UID = DataModelIds::FEAT_VDRV_PRINTER_PRODUCT_UID;
constexpr auto FEAT_INSTALLED_ACTUAL = DataModelIds::FEAT_INSTALLABLE_OPTIONS_ACTUAL_COL;
constexpr auto FEAT_PRODUCTIVITY_PACK = DataModelIds::FEAT_INSTALLABLE_PRODUCTIVITY_PACK_ACTUAL;

/// media-col with its weight at the job, the weights as ranges, and a
/// product code written into the current settings.
class WeightSource final : public DataSource
{
public:
    // A null pszPack means that the source declares no installable options at all. The pointer
    // itself is kept, not a copy of the text, so the text must outlive the source; the tests pass
    // string literals.
    explicit WeightSource(std::vector<RangeOfInteger> voWeights, const char* pszPack = nullptr)
        : m_voWeights(std::move(voWeights)), m_pszPack(pszPack)
    {
    }
    // Integration must run before UpdateCurrentSettings, because it makes the pack value that the
    // settings step writes.
    void IntegrateSourceData(SourceDataIntegratorInterfaces& oInterfaces) override
    {
        ICapabilitiesIntegrator& oCaps = oInterfaces.GetCapabilitiesIntegrator();
        FeatureIdList oJob;
        oJob.AddFeature(FEAT_MEDIA_COL);
        oJob.AddFeature(FEAT_PRODUCT_UID);
        // The empty context stands for the job itself. The features named here are the ones whose
        // own members or values are declared next, each under its path.
        oCaps.AddListOfFeaturesSupportedCapability(FeatureIdWithContext(), oJob, true);
        FeatureIdList oCol;
        oCol.AddFeature(FEAT_MEDIA_WEIGHT_METRIC);
        oCaps.AddListOfFeaturesSupportedCapability(Path({FEAT_MEDIA_COL}), oCol, true);
        // A single weight is a range with equal ends, such as 75 to 75. The handler derives the
        // option's values from this list, so the source never declares the weight option itself.
        oCaps.AddListOfRangesCapability(Path({FEAT_MEDIA_COL, FEAT_MEDIA_WEIGHT_METRIC}),
                                        m_voWeights, false);
        if (m_pszPack == nullptr)
            return;
        FeatureIdList oInstalled;
        oInstalled.AddFeature(FEAT_INSTALLED_ACTUAL);
        oCaps.AddListOfFeaturesSupportedCapability(FeatureIdWithContext(), oInstalled, true);
        FeatureIdList oPack;
        oPack.AddFeature(FEAT_PRODUCTIVITY_PACK);
        oCaps.AddListOfFeaturesSupportedCapability(Path({FEAT_INSTALLED_ACTUAL}), oPack, true);
        // The value id comes from the integrator and is kept, so that the value declared as an
        // option and the value set later are the same one.
        m_oPack = oCaps.GetValueIdForStringValue(FeatureId(FEAT_PRODUCTIVITY_PACK),
                                                 CVString::FromUtf8(m_pszPack));
        oCaps.AddOptionsCapability(Path({FEAT_INSTALLED_ACTUAL, FEAT_PRODUCTIVITY_PACK}), {m_oPack},
                                   false);
    }
    void UpdateCurrentSettings(FeatureServices& oServices) override
    {
        // Tests the same pointer as the integration does, so the pack feature is only touched when
        // it was declared there.
        if (m_pszPack != nullptr)
            oServices.GetOptionFeature(Path({FEAT_INSTALLED_ACTUAL, FEAT_PRODUCTIVITY_PACK}))
                ->SetValue(m_oPack, true, false);
        // This code is the second entry of the list that GroupedWeightsTest writes, where a blank
        // precedes it. Grouping there therefore depends on entries being matched without their
        // surrounding blanks.
        oServices.GetStringFeature(Path({FEAT_PRODUCT_UID}))->SetValue(CVString(u"WGT2"));
    }

private:
    std::vector<RangeOfInteger> m_voWeights;
    const char* m_pszPack;
    ValueId m_oPack{VAL_UNSPECIFIED};
};

// No test builds the handler: Populate passes just a data source, and the option feature appears
// while the model is populated. The helpers read and write the media collection of the job, not
// those of inserted sheets.
class MediaWeightHandlerTest : public HandlersTest
{
protected:
    // Without a loader the model comes from NewModel; with one it is built on that loader, which
    // is how the grouped tests bring in their product data. The loader is passed by reference and
    // stays owned by the caller.
    void Populate(std::vector<RangeOfInteger> voWeights, const char* pszPack = nullptr,
                  ProductStringLoader* poStrings = nullptr)
    {
        m_poSource = std::make_unique<WeightSource>(std::move(voWeights), pszPack);
        m_poModel = poStrings == nullptr
                        ? NewModel()
                        : std::make_unique<DataModelManager>(DM_MODE_DOCUMENT, CVString(u"/data"),
                                                             *poStrings, nullptr, false, false);
        // The list holds a plain pointer; the fixture keeps ownership. As m_poSource is declared
        // before m_poModel, it is destroyed after the model.
        std::vector<DataSource*> vpo{m_poSource.get()};
        m_poModel->PopulateFromSourceData(vpo, true);
    }
    // Returns the keywords in the order the capabilities give them, so the comparisons check the
    // order as well as the content.
    std::vector<std::string> Options()
    {
        std::vector<ValueId> vo;
        m_poModel->GetCapabilitiesManagerRef().GetOptions(
            Path({FEAT_MEDIA_COL, FEAT_WEIGHT_OPTION}), vo);
        std::vector<std::string> vs;
        vs.reserve(vo.size());
        for (const ValueId& o : vo)
            vs.push_back(o.GetAsCpssString().ToUtf8());
        return vs;
    }
    // Every state other than SETTING_SPECIFIED becomes the word "unspecified", so a test can
    // compare one string and a failure shows which case it met.
    std::string Option()
    {
        ValueId o(VAL_UNSPECIFIED);
        if (m_poModel->GetCurrentSettingsRef().GetOptionValue(
                Path({FEAT_MEDIA_COL, FEAT_WEIGHT_OPTION}), o) != SETTING_SPECIFIED)
            return "unspecified";
        return o.GetAsCpssString().ToUtf8();
    }
    // Returns 0 when the feature yields no value. The grouped table relies on this: its row for
    // 230 expects 0.
    std::int32_t Weight()
    {
        int i = 0;
        if (!m_poModel->GetIntegerFeature(Path({FEAT_MEDIA_COL, FEAT_MEDIA_WEIGHT_METRIC}))
                 ->GetValue(i, FeatureRef::UNSUPPORTED_FEATURE_ACCEPT))
            return 0;
        return i;
    }
    // Only sets the weight. The tests call NotifyObservers or EndMassSet before they read the
    // option, since that is when the handler gets to answer.
    void SetWeight(std::int32_t i)
    {
        m_poModel->GetIntegerFeature(Path({FEAT_MEDIA_COL, FEAT_MEDIA_WEIGHT_METRIC}))->SetValue(i);
    }
    // The value is built from the keyword alone, without looking it up among the offered options.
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
    // All three ranges have equal ends, so nothing opens the option to values outside the list.
    EXPECT_FALSE(
        oCaps.IsUserDefinableInParent(Path({FEAT_MEDIA_COL}), FeatureId(FEAT_WEIGHT_OPTION), true));
}

TEST_F(MediaWeightHandlerTest, ATrueRangeLetsTheOptionTakeUserDefinedValues)
{
    Populate({RangeOfInteger(75, 75), RangeOfInteger(60, 220)});
    // The range 60 to 220 adds no keyword of its own; only the single weight 75 does. Its effect
    // shows in the next check, where the option accepts user-defined values.
    EXPECT_EQ(Options(), (std::vector<std::string>{"75"}));
    EXPECT_TRUE(m_poModel->GetCapabilitiesManagerRef().IsUserDefinableInParent(
        Path({FEAT_MEDIA_COL}), FeatureId(FEAT_WEIGHT_OPTION), true));
}

TEST_F(MediaWeightHandlerTest, EachChangeSetsTheOtherFeature)
{
    // The rows run in order on one model, so each starts from the settings the row before it left.
    // For example, the third row leaves 100 in both features, and the fourth moves both to 75
    // through the option.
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
        // The bundle delivers the row's changes together. The last row needs this: weight 90 and
        // option "120" must arrive as one change for the weight to win and turn the option into
        // "90".
        m_poModel->BeginMassSet();
        if (o.iSetWeight != 0)
            SetWeight(o.iSetWeight);
        if (o.pszSetOption != nullptr)
            SetOption(o.pszSetOption);
        m_poModel->EndMassSet();
        EXPECT_EQ(Weight(), o.iWeight);
        EXPECT_EQ(Option(), o.pszOption);
    }
    // A weight made unspecified, without a default, leaves the option as it
    // is; only a specified weight without a value unspecifies it.
    m_poModel->GetIntegerFeature(Path({FEAT_MEDIA_COL, FEAT_MEDIA_WEIGHT_METRIC}))
        ->SetIsSpecified(false, false);
    // The last row left the option at "90", so reading "90" after this notification shows that the
    // handler did not clear it.
    m_poModel->NotifyObservers();
    EXPECT_EQ(Option(), "90");
}

/// A printer that names no product code: media-col at the job and in each
/// inserted sheet, the weights 75, 90 and 120, and defaults of three inserted
/// sheets of those weights.
class ListWeightSource final : public DataSource
{
public:
    // The index is also the number of the inserted sheet: sheet 0 gets 75, sheet 1 gets 90 and
    // sheet 2 gets 120. The test takes its expected values from the same table.
    static constexpr std::int32_t kaiWeights[] = {75, 90, 120};

    void IntegrateSourceData(SourceDataIntegratorInterfaces& oInterfaces) override
    {
        ICapabilitiesIntegrator& oCaps = oInterfaces.GetCapabilitiesIntegrator();
        FeatureIdList oJob;
        oJob.AddFeature(FEAT_MEDIA_COL);
        oJob.AddFeature(FEAT_INSERT_SHEET);
        oCaps.AddListOfFeaturesSupportedCapability(FeatureIdWithContext(), oJob, true);
        FeatureIdList oCol;
        oCol.AddFeature(FEAT_MEDIA_WEIGHT_METRIC);
        oCaps.AddListOfFeaturesSupportedCapability(Path({FEAT_MEDIA_COL}), oCol, true);
        FeatureIdList oSheet;
        oSheet.AddFeature(FEAT_MEDIA_COL);
        oCaps.AddListOfFeaturesSupportedCapability(Path({FEAT_INSERT_SHEET}), oSheet, true);
        // The sheets' media collection supports the same weight feature as the job's. The handler
        // must therefore provide the option in this second context too, although the ranges below
        // are given for the job only.
        oCaps.AddListOfFeaturesSupportedCapability(Path({FEAT_INSERT_SHEET, FEAT_MEDIA_COL}), oCol,
                                                   true);
        std::vector<RangeOfInteger> voWeights;
        for (const std::int32_t i : kaiWeights)
            voWeights.emplace_back(i, i);
        oCaps.AddListOfRangesCapability(Path({FEAT_MEDIA_COL, FEAT_MEDIA_WEIGHT_METRIC}), voWeights,
                                        false);
        // The weights enter as default settings, not as changes made through a feature, so the
        // options can only be right if population itself brings them into step.
        Settings& oDefaults = oInterfaces.GetAdvancedDefaultSettingsInterface().GetSettings(
            DEFAULT_SETTINGS_STANDARD);
        for (std::uint32_t u = 0; u < std::size(kaiWeights); ++u)
            oDefaults.SetIntegerValue(ItemWeight(u), static_cast<std::uint32_t>(kaiWeights[u]));
    }
    // Empty on purpose for this case: no product code is written, and the weights come from the
    // defaults alone.
    void UpdateCurrentSettings(FeatureServices&) override {}

    static FeatureIdWithContext ItemWeight(std::uint32_t u)
    {
        return Path({FEAT_INSERT_SHEET, Level::Item(u), FEAT_MEDIA_COL, FEAT_MEDIA_WEIGHT_METRIC});
    }
    static FeatureIdWithContext ItemOption(std::uint32_t u)
    {
        return Path({FEAT_INSERT_SHEET, Level::Item(u), FEAT_MEDIA_COL, FEAT_WEIGHT_OPTION});
    }
};

TEST_F(MediaWeightHandlerTest, WithoutAProductCodeTheOptionOfEveryItemFollowsItsWeight)
{
    ListWeightSource oSource;
    m_poModel = NewModel();
    std::vector<DataSource*> vpo{&oSource};
    m_poModel->PopulateFromSourceData(vpo, true);
    // The counterpart of Option() for one inserted sheet, with the same "unspecified" for a
    // setting that has no specified value.
    const auto ItemOption = [this](std::uint32_t u)
    {
        ValueId o(VAL_UNSPECIFIED);
        if (m_poModel->GetCurrentSettingsRef().GetOptionValue(ListWeightSource::ItemOption(u), o) !=
            SETTING_SPECIFIED)
            return std::string("unspecified");
        return o.GetAsCpssString().ToUtf8();
    };
    // Population synchronised the weights the defaults brought, in every item.
    EXPECT_EQ(Options(), (std::vector<std::string>{"75", "90", "120"}));
    for (std::uint32_t u = 0; u < std::size(ListWeightSource::kaiWeights); ++u)
    {
        SCOPED_TRACE(testing::Message() << "item " << u);
        EXPECT_EQ(ItemOption(u), std::to_string(ListWeightSource::kaiWeights[u]));
    }
    // The job's weight, then another: the option follows each.
    for (const std::int32_t i : {90, 120})
    {
        SCOPED_TRACE(i);
        SetWeight(i);
        // Notifying inside the loop makes the handler answer 90 before 120 is set; the second
        // round shows that it still follows after its first answer.
        m_poModel->NotifyObservers();
        EXPECT_EQ(Option(), std::to_string(i));
    }
    // The option of an item's media collection sets that item's weight.
    m_poModel->GetOptionFeature(ListWeightSource::ItemOption(2))
        ->SetValue(ValueId(FeatureId(FEAT_WEIGHT_OPTION), CVString(u"90")), true, false);
    m_poModel->NotifyObservers();
    int iWeight = 0;
    EXPECT_TRUE(m_poModel->GetIntegerFeature(ListWeightSource::ItemWeight(2))
                    ->GetValue(iWeight, FeatureRef::UNSUPPORTED_FEATURE_ACCEPT));
    // Sheet 2 started with 120, so 90 here comes from the option just set. Sheet 1 held "90" from
    // its default and must still hold it.
    EXPECT_EQ(iWeight, 90);
    EXPECT_EQ(ItemOption(1), "90");
}

/// A printer whose product data names the product codes of grouped weights.
class GroupedWeightsTest : public MediaWeightHandlerTest
{
protected:
    // The order matters: the printer and the map file must exist before the product data is read,
    // and the loader needs a validated product.
    void SetUp() override
    {
        // Static state outlives a single test in the same process, so what an earlier test left is
        // dropped before the new printer is seeded.
        ProductData::ResetStaticsForTesting();
        std::string sError;
        ASSERT_EQ(platform::SeedPrintSystem(R"([driver "Velkor Test Driver"]
"Driver"="qdrender.dll"
"Data File"="qd.gpd"
"Configuration File"="qdui.dll"
[printer "Office"]
"Driver"="Velkor Test Driver"
"Port"="FILE:"
[printerdata "Office" "PrinterDriverData"]
"vProdUID"="WGHT"
"vModelId"="Velkor Weight 10"
)",
                                            sError),
                  0u)
            << sError;
        const std::u16string sFolder =
            u"C:\\Windows\\System32\\spool\\DRIVERS\\x64\\3\\Velkor\\Product "
            u"Data\\Public\\DCPs\\qdWGHTTZ\\V5.0\\WGHT\\models.map";
        std::filesystem::path oPath;
        ASSERT_EQ(platform::MapWindowsPath(sFolder, oPath), 0);
        // Opening a stream for writing does not create folders, so the path has to exist first.
        std::filesystem::create_directories(oPath.parent_path());
        // The stream is a temporary, closed at the end of this statement, so the file is complete
        // before it is read. The product list has a blank after its first comma and none after its
        // second, which covers both spellings.
        std::ofstream(oPath, std::ios::binary) << "Model: Velkor Weight 10\n"
                                                  "FAMPATH: WGHT\n"
                                                  "MEDIAWEIGHTGROUPPRODUCTS: WGT1, WGT2,WGT3\n";
        ASSERT_EQ(platform::OpenPrinter(u"Office", &m_hPrinter, nullptr), 0u);
        {
            // The inner scope ends the writer before the statics are reset again, so the product
            // data built below starts afresh from what the writer stored.
            ProductData oWriter(m_hPrinter, CVString(), ProductData::Unspecified, CVString());
            oWriter.UpdateRegistryMappings(CVString(), true);
        }
        ProductData::ResetStaticsForTesting();
        m_poProduct = std::make_unique<ProductData>(m_hPrinter, CVString(u"Weight 10"),
                                                    ProductData::ModelName, CVString());
        ASSERT_TRUE(m_poProduct->IsValidated());
        m_poStrings = std::make_unique<ProductStringLoader>(*m_poProduct);
    }
    void TearDown() override
    {
        // The model was built on the string loader and the printer's product data, so it goes
        // before the printer handle is closed.
        m_poModel.reset();
        platform::ClosePrinter(m_hPrinter);
    }

    HANDLE m_hPrinter = nullptr;
    std::unique_ptr<ProductData> m_poProduct;
    std::unique_ptr<ProductStringLoader> m_poStrings;
};

TEST_F(GroupedWeightsTest, WeightsFallIntoTheirGroups)
{
    Populate({RangeOfInteger(60, 220)}, "corvel", m_poStrings.get());
    // The one range given holds no single weight, so these three values come from the grouping and
    // not from the capabilities' weights.
    EXPECT_EQ(Options(),
              (std::vector<std::string>{"weight-light", "weight-medium", "weight-heavy"}));
    struct Case
    {
        std::int32_t iSetWeight;
        // The weight after the handler's answer: a group replaces the weight that was set by its
        // own, 75 for light, 100 for medium and 199 for heavy.
        std::int32_t iWeight;
        const char* pszOption;
    };
    // The rows 84 and 85 mark the border between light and medium, and 106 is already heavy. With
    // 52 then 84, and 106 then 200, the group stays the same while the weight must still be set
    // back to 75 or 199. The row for 230 ends without a weight, read as 0, and with the light
    // group.
    for (const Case& o : {Case{90, 100, "weight-medium"}, Case{52, 75, "weight-light"},
                          Case{84, 75, "weight-light"}, Case{85, 100, "weight-medium"},
                          Case{106, 199, "weight-heavy"}, Case{200, 199, "weight-heavy"},
                          Case{230, 0, "weight-light"}})
    {
        SCOPED_TRACE(o.iSetWeight);
        SetWeight(o.iSetWeight);
        m_poModel->NotifyObservers();
        EXPECT_EQ(Weight(), o.iWeight);
        EXPECT_EQ(Option(), o.pszOption);
    }
    // The last row left the light group, so this is a real change of the option, and the weight
    // must take the heavy group's 199.
    SetOption("weight-heavy");
    m_poModel->NotifyObservers();
    EXPECT_EQ(Weight(), 199);
}

TEST_F(GroupedWeightsTest, WithoutTheProductivityPackTheWeightsStayUngrouped)
{
    // The product code is the same as in the grouped test; the pack's value is what differs.
    // Weight 90 therefore keeps its own keyword "90" where the grouped printer answers with
    // "weight-medium".
    Populate({RangeOfInteger(75, 75), RangeOfInteger(90, 90)}, "installed", m_poStrings.get());
    EXPECT_EQ(Options(), (std::vector<std::string>{"75", "90"}));
    SetWeight(90);
    m_poModel->NotifyObservers();
    EXPECT_EQ(Option(), "90");
}

}  // namespace
}  // namespace handlerstest
