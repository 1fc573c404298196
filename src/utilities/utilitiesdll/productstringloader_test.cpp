// Display texts of features and values: the value table, feeder texts, the
// empty rows, texts set by the caller, product data not yet initialised, and
// the rules of the printer's family and model for printers whose product
// data the print system holds.
#include "utilities/utilitiesdll/productstringloader.h"

#include "environment/productdata.h"
#include "platform/paths/windowspath.h"
#include "platform/printsystem/printsystem.h"
#include "support/printsystemseed_testsupport.h"
#include "utilities/utilitiesdll/textresourceloader.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace
{

class ProductStringLoaderTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        TextResourceLoader::SetTextSourceForThisThread(
            [](std::uint64_t uiId)
            {
                if (uiId == 4492)
                    return CVString(u"Feeder %u, Tray %u");
                return CVString::Format(u"T%I64u", uiId);
            });
    }
    void TearDown() override { TextResourceLoader::SetTextSourceForThisThread(nullptr); }

    static DataModelIds::tagValueEnum Value(int i)
    {
        return static_cast<DataModelIds::tagValueEnum>(i);
    }

    ProductData m_oProduct;  // not initialised: no product rules apply
};

}  // namespace

TEST_F(ProductStringLoaderTest, ValuesTakeTheirRowsText)
{
    static const struct
    {
        int iValue;
        const char* pszText;
    } s_aCases[] = {
        {6430, "T3803"},              // na-letter, as a media size
        {9189, "T3803"},              // na-letter, as a media name
        {6254, "T3616"},              // "20" of one feature ...
        {7126, "T54"},                // ... and "20" of another
        {5472, "T1749"},              // photographic, no family rule without product
        {10998, "Feeder 3, Tray 2"},  // vdrv-tray2-feed3
        {10650, ""},                  // custom-media-type-1: an empty row
        {1, ""},                      // in no table
        {6010, ""},                   // vcc-mode-rgb: only a product's rows name it
    };
    const ProductStringLoader oLoader(m_oProduct);
    for (const auto& oCase : s_aCases)
    {
        SCOPED_TRACE(oCase.iValue);
        EXPECT_EQ(oLoader.GetStringForValue(Value(oCase.iValue)).ToUtf8(), oCase.pszText);
    }
}

TEST_F(ProductStringLoaderTest, FeaturesTakeTheirText)
{
    static const struct
    {
        int iFeature;
        const char* pszText;
    } s_aCases[] = {
        {36, "T3066"},   {332, "T3066"}, {635, "T3066"}, {46, "T3555"},
        {115, "T4041"},  {143, "T4041"}, {193, "T3521"}, {619, "T3025"},
        {1050, "T4585"}, {263, "T1874"}, {756, "T3133"}, {175, ""},
    };
    const ProductStringLoader oLoader(m_oProduct);
    for (const auto& oCase : s_aCases)
    {
        SCOPED_TRACE(oCase.iFeature);
        EXPECT_EQ(
            oLoader.GetStringForFeature(static_cast<DataModelIds::tagFeatureEnum>(oCase.iFeature))
                .ToUtf8(),
            oCase.pszText);
    }
}

TEST_F(ProductStringLoaderTest, ATextSetByTheCallerWinsAndKeepsTheFirst)
{
    ProductStringLoader oLoader(m_oProduct);
    oLoader.SetStringForValue(Value(6430), CVString(u"My Letter"));
    oLoader.SetStringForValue(Value(6430), CVString(u"Second"));
    oLoader.SetStringForValue(Value(10650), CVString(u"Custom A"));
    EXPECT_EQ(oLoader.GetStringForValue(Value(6430)).ToUtf8(), "My Letter");
    EXPECT_EQ(oLoader.GetStringForValue(Value(10650)).ToUtf8(), "Custom A");
    const ProductStringLoader oCopy(oLoader);
    EXPECT_EQ(oCopy.GetStringForValue(Value(6430)).ToUtf8(), "My Letter");
}

TEST_F(ProductStringLoaderTest, FeederTextsAndTheirFormat)
{
    const ProductStringLoader oLoader(m_oProduct);
    EXPECT_EQ(oLoader.GetFeederTrayString(2, 3).ToUtf8(), "Feeder 2, Tray 3");
    // A language text that does not fit two numbers gives the empty text.
    TextResourceLoader::SetTextSourceForThisThread([](std::uint64_t)
                                                   { return CVString(u"Feeder %s"); });
    EXPECT_TRUE(oLoader.GetFeederTrayString(2, 3).IsEmpty());
    TextResourceLoader::SetTextSourceForThisThread(nullptr);
    EXPECT_TRUE(oLoader.GetFeederTrayString(2, 3).IsEmpty());  // no library
    EXPECT_TRUE(oLoader.GetStringForValue(Value(6430)).IsEmpty());
}

TEST_F(ProductStringLoaderTest, ProductDataThatIsNotInitialisedIsNotHandedOut)
{
    const ProductStringLoader oLoader(m_oProduct);
    EXPECT_EQ(oLoader.GetProductDataPointer(), nullptr);
}

namespace
{

/// One printer of the print system whose product data names its model, its
/// model code and its controller family, with the product's texts read
/// through a loader over the printer's product data, as the workflow library
/// makes it.
class ProductRulesTest : public ProductStringLoaderTest
{
protected:
    struct Model
    {
        const char* pszCode;    ///< the model code (the printer's product id)
        const char* pszName;    ///< the model name
        const char* pszFamily;  ///< the letter of the controller family
        const char* pszMore;    ///< further lines of the model's map entry
    };

    void SetUp() override
    {
        ProductStringLoaderTest::SetUp();
        ProductData::ResetStaticsForTesting();
    }
    void TearDown() override
    {
        m_poLoader.reset();
        m_poProduct.reset();
        if (m_hPrinter != nullptr)
            platform::ClosePrinter(m_hPrinter);
        m_hPrinter = nullptr;
        ProductData::ResetStaticsForTesting();
        ProductStringLoaderTest::TearDown();
    }

    /// Installs the model's printer and binds the loader to its product data.
    void Install(const Model& o)
    {
        const std::string sCode = o.pszCode;
        ASSERT_NO_FATAL_FAILURE(
            seedtest::Seed("[driver \"Velkor Test Driver\"]\n"
                           "\"Driver\"=\"qdrender.dll\"\n"
                           "\"Data File\"=\"qd.gpd\"\n"
                           "\"Configuration File\"=\"qdui.dll\"\n"
                           "[printer \"P" +
                           sCode +
                           "\"]\n"
                           "\"Driver\"=\"Velkor Test Driver\"\n"
                           "\"Port\"=\"FILE:\"\n"
                           "[printerdata \"P" +
                           sCode +
                           "\" \"PrinterDriverData\"]\n"
                           "\"vProdUID\"=\"" +
                           sCode +
                           "\"\n"
                           "\"vModelId\"=\"" +
                           o.pszName + "\"\n"));
        const std::string sMap = std::string("Model: ") + o.pszName + "\nFAMPATH: " + sCode +
                                 "\nCONTROLLERFAMILY: " + o.pszFamily + "\n" + o.pszMore;
        std::filesystem::path oPath;
        const std::u16string sFolder =
            u"C:\\Windows\\System32\\spool\\DRIVERS\\x64\\3\\Velkor\\Product "
            u"Data\\Public\\DCPs\\qd" +
            std::u16string(sCode.begin(), sCode.end()) + u"TZ\\V5.0\\" +
            std::u16string(sCode.begin(), sCode.end()) + u"\\models.map";
        ASSERT_EQ(platform::MapWindowsPath(sFolder, oPath), 0);
        std::filesystem::create_directories(oPath.parent_path());
        std::ofstream(oPath, std::ios::binary) << sMap;
        const std::u16string sPrinter = u"P" + std::u16string(sCode.begin(), sCode.end());
        ASSERT_EQ(platform::OpenPrinter(sPrinter.c_str(), &m_hPrinter, nullptr), 0u);
        {
            ProductData oWriter(m_hPrinter, CVString(), ProductData::Unspecified, CVString());
            oWriter.UpdateRegistryMappings(CVString(), true);
        }
        ProductData::ResetStaticsForTesting();
        m_poProduct = std::make_unique<ProductData>();
        ASSERT_TRUE(m_poProduct->Initialize(m_hPrinter, CVString(), ProductData::PrinterModelId,
                                            CVString()));
        m_poLoader = std::make_unique<ProductStringLoader>(*m_poProduct);
    }

    std::string ValueText(int iValue) const
    {
        return m_poLoader->GetStringForValue(Value(iValue)).ToUtf8();
    }
    std::string FeatureText(int iFeature) const
    {
        return m_poLoader->GetStringForFeature(static_cast<DataModelIds::tagFeatureEnum>(iFeature))
            .ToUtf8();
    }

    HANDLE m_hPrinter = nullptr;
    std::unique_ptr<ProductData> m_poProduct;
    std::unique_ptr<ProductStringLoader> m_poLoader;
};

}  // namespace

TEST_F(ProductRulesTest, ModelRulesChooseTheTextOfEachFamilyAndModel)
{
    static const struct
    {
        Model oModel;
        std::vector<std::pair<int, const char*>> vChecks;  // value number, text
    } s_aCases[] = {
        // The sample printer's family: the 175-dpi and 200-dpi rule of every
        // product, the wide product table with the family's own rows.
        {{"VKSP", "Velkor Sample 4500", "K", ""},
         {{5686, "T1502"},
          {5688, "T2992"},
          {6800, "T4760"},
          {6820, "T4739"},
          {6803, "T4730"},
          {8411, "T2264"},
          {6382, "T3733"},
          {6512, "T4359"},
          // The value table's rows of the product: the family's own, the
          // general ones, the family's custom media types (not 103, which no
          // row names).
          {6010, "T4800"},
          {7835, "T4821"},
          {10675, "T4900"},
          {10950, "T5024"},
          {10752, ""},
          {10650, ""}}},
        // A product outside the wide table: its own media-type rows, the
        // value table otherwise, its size rows.
        {{"VK25", "Velkor Kestane 2500", "K", ""},
         {{5686, "T1502"}, {10151, "T4775"}, {6800, "T1500"}, {6512, "T3855"}}},
        // A product with job-ticket-comment support ("VBDS_SUPPORT" set) is
        // outside the wide table too.
        {{"VKVB", "Velkor Kestane 3000", "K", "VBDS_SUPPORT: yes\n"},
         {{6800, "T1500"}, {10151, "T597"}}},
        // vdrv-pendrix: two models with their own dpi texts, the family's
        // output bins without job-ticket comments.
        {{"VB60", "Velkor Pendrix 60", "B", ""},
         {{5686, "T396"}, {5688, "T2991"}, {6391, "T4788"}, {6389, "T4785"}, {7899, "T4831"}}},
        {{"VB62", "Velkor Pendrix 62", "B", ""},
         {{5686, "T1502"}, {5688, "T2992"}, {6391, "T4787"}, {7899, "T4830"}, {7153, "T546"}}},
        // vdrv-quorin: the family table, one row by model code, three by
        // model number; the print-quality rows of the model number.
        {{"VQ90", "Velkor Quorin 7000", "Q", ""},
         {{6381, "T4710"},
          {6405, "T4729"},
          {6386, "T4726"},
          {6807, "T4715"},
          {5470, "T789"},
          {5471, "T1320"},
          {5686, "T1502"},
          {8411, "T4045"},
          {7151, "T4813"},
          {7153, "T4814"},
          {6010, "T4801"},
          {10675, ""}}},
        {{"VQ10", "Velkor Quorin 1000", "Q", ""},
         {{6405, "T4714"}, {6386, "T4711"}, {5470, "T369"}}},
        // vdrv-tullis with a model code that always takes the wide table.
        {{"VT95", "Velkor Tullis 95", "T", ""},
         {{6803, "T4766"}, {6800, "T4732"}, {5474, "T4022"}, {5688, "T2992"}}},
        // vdrv-morvane: bins of its model code before the family's rows.
        {{"VM85", "Velkor Morvane 85", "M", ""},
         {{6381, "T4780"}, {6384, "T1981"}, {9440, "T4784"}, {5686, "T1502"}}},
    };
    for (const auto& oCase : s_aCases)
    {
        SCOPED_TRACE(oCase.oModel.pszCode);
        ASSERT_NO_FATAL_FAILURE(Install(oCase.oModel));
        for (const auto& [iValue, pszText] : oCase.vChecks)
        {
            SCOPED_TRACE(iValue);
            EXPECT_EQ(ValueText(iValue), pszText);
        }
        TearDown();
        SetUp();
    }
}

TEST_F(ProductRulesTest, FeatureTextsOfModelCodes)
{
    ASSERT_NO_FATAL_FAILURE(Install({"VQ70", "Velkor Quorin 70", "Q", ""}));
    EXPECT_EQ(FeatureText(263), "T1188");
    EXPECT_EQ(FeatureText(756), "T1402");
    EXPECT_EQ(FeatureText(46), "T3555");
}

TEST_F(ProductRulesTest, FeatureTextsOfOtherModels)
{
    ASSERT_NO_FATAL_FAILURE(Install({"VKSP", "Velkor Sample 4500", "K", ""}));
    EXPECT_EQ(FeatureText(263), "T1874");
    EXPECT_EQ(FeatureText(756), "T3133");
}
