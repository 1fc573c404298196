// The custom size dimensions default handler alone on a model: the units of
// the job's custom sizes decide the default custom size, in the default and
// the current settings.
#include "datamodel/handlers/customsizedimensionsdefaulthandler.h"

#include "datamodel/handlers/sizechain_testsupport.h"

#include <gtest/gtest.h>

namespace handlerstest
{
namespace
{

// The first path is what the handler observes; the other three, directly at the job level, are
// what it writes.
const FeatureIdWithContext kUnits = KwPath({u"media-col", u"vdrv-media-size-units"});
const FeatureIdWithContext kWidth = KwPath({u"vdrv-media-size-custom-width"});
const FeatureIdWithContext kLength = KwPath({u"vdrv-media-size-custom-length"});
const FeatureIdWithContext kCustomUnits = KwPath({u"vdrv-media-size-custom-units"});

class CustomSizeDimensionsDefaultHandlerTest : public SizeChainTest
{
protected:
    // The handler gets the fixture's application services, whose dictionary supplies the sizes,
    // and is attached with no other handler of the size chain.
    CustomSizeDimensionsDefaultHandlerTest()
        : SizeChainTest(SizeChainScript(), false), m_oHandler(m_poApp.get())
    {
        AttachAlone(m_oHandler);
    }
    // The model belongs to the base class and would otherwise outlive m_oHandler, which is
    // attached to it. Resetting it here destroys it first.
    ~CustomSizeDimensionsDefaultHandlerTest() override { m_poModel.reset(); }

    /// Tenths of a millimetre of a default, -1 when none is stored.
    int DefaultTenths(const FeatureIdWithContext& oPath)
    {
        Dimension o;
        if (!m_poModel->GetDefaultSettings()->GetDimensionFeature(oPath).GetDefaultValue(
                o, FeatureRef::UNSUPPORTED_FEATURE_ACCEPT))
            return -1;
        return o.GetValue(Dimension::UNITS_TENTHS_OF_MILLIMETERS).GetIntValue(0.499999);
    }
    std::string DefaultUnits()
    {
        // Starts as unspecified, so a default that was not stored does not pass for one of the
        // units.
        ValueId o(VAL_UNSPECIFIED);
        m_poModel->GetDefaultSettings()
            ->GetOptionFeature(kCustomUnits)
            .GetDefaultValue(o, FeatureRef::UNSUPPORTED_FEATURE_ACCEPT);
        return Keyword(o);
    }

    CustomSizeDimensionsDefaultHandler m_oHandler;
};

TEST_F(CustomSizeDimensionsDefaultHandlerTest, TheUnitsDecideTheDefaultCustomSize)
{
    // Letter is 8.5 by 11 inches, or 215.9 by 279.4 mm, hence 2159 and 2794 tenths; A4 gives 2100
    // and 2970. Inches come twice, so the way back from millimetres is covered too.
    const struct
    {
        const char16_t* pszUnits;
        int iWidth;
        int iLength;
    } aoCases[] = {{u"drv-units-inches", 2159, 2794},
                   {u"drv-units-millimeters", 2100, 2970},
                   {u"drv-units-inches", 2159, 2794}};
    for (const auto& o : aoCases)
    {
        SCOPED_TRACE(CVString(o.pszUnits).ToUtf8());
        SetOptions({{kUnits, o.pszUnits}});
        EXPECT_EQ(TenthMmOf(kWidth), o.iWidth);
        EXPECT_EQ(TenthMmOf(kLength), o.iLength);
        EXPECT_EQ(SizeOf(kCustomUnits), CVString(o.pszUnits).ToUtf8());
        EXPECT_EQ(DefaultTenths(kWidth), o.iWidth);
        EXPECT_EQ(DefaultTenths(kLength), o.iLength);
        EXPECT_EQ(DefaultUnits(), CVString(o.pszUnits).ToUtf8());
    }
}

TEST_F(CustomSizeDimensionsDefaultHandlerTest, UnitsNotSpecifiedOrOfAnotherContextChangeNothing)
{
    // Millimetres first, so that a wrong reaction to the front cover's inches would show as 2159
    // instead of 2100.
    SetOptions({{kUnits, u"drv-units-millimeters"}});
    ASSERT_EQ(TenthMmOf(kWidth), 2100);
    SetOptions({{kUnits, u"-"}});
    SetOptions(
        {{KwPath({u"cover-front", u"media-col", u"vdrv-media-size-units"}), u"drv-units-inches"}});
    EXPECT_EQ(TenthMmOf(kWidth), 2100);
    EXPECT_EQ(SizeOf(kCustomUnits), "drv-units-millimeters");
}

}  // namespace
}  // namespace handlerstest
