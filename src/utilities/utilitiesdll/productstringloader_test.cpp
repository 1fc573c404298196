// Display texts of features and values: the value table, feeder texts, the
// empty rows, texts set by the caller, and product data not yet initialised.
#include "utilities/utilitiesdll/productstringloader.h"

#include "environment/productdata.h"
#include "utilities/utilitiesdll/textresourceloader.h"

#include <gtest/gtest.h>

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
