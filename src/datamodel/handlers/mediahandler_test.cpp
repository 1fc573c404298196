// The media handler's page-size queries through the application services:
// the built-in sizes against the system's paper table (paperconf), the
// capabilities' page sizes of a page-size option, the reset of the
// application services before the handler is built, and a transient size
// made once for dimensions that match nothing.
#include "datamodel/handlers/mediahandler.h"

#include "datamodel/datamodeldll/applicationfeatureservices_testsupport.h"
#include "datamodel/handlers/handlers_testsupport.h"
#include "utilities/debuggingandexceptions/velkorexception.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <sstream>
#include <string>

namespace handlerstest
{
namespace
{

constexpr auto FEAT_MEDIA_SIZE_OPTION = static_cast<tagFeatureEnum>(168);
constexpr auto VAL_NA_LETTER = static_cast<tagValueEnum>(6430);
constexpr auto VAL_ISO_A3 = static_cast<tagValueEnum>(6435);
constexpr auto VAL_ISO_A4 = static_cast<tagValueEnum>(6436);

class MediaHandlerTest : public HandlersTest
{
protected:
    TestApplicationFeatureServices m_oApp{&m_oProduct};
};

TEST_F(MediaHandlerTest, BuiltInSizesAgreeWithTheSystemPaperTable)
{
    std::unique_ptr<DataModelManager> poModel = NewModel(&m_oApp);
    MediaHandler& oMedia = poModel->GetMediaHandler();
    for (const auto& [pszName, eValue] :
         {std::pair{"a4", VAL_ISO_A4}, std::pair{"letter", VAL_NA_LETTER},
          std::pair{"a3", VAL_ISO_A3}})
    {
        double dWidth = 0;
        double dLength = 0;
        if (!PaperConf(pszName, dWidth, dLength))
            GTEST_SKIP() << "paperconf is not available";
        const PageSize oSize = oMedia.GetPageSize(ValueId(eValue));
        EXPECT_NEAR(oSize.GetWidth().GetDoubleValue(Dimension::UNITS_MILLIMETERS), dWidth, 0.05)
            << pszName;
        EXPECT_NEAR(oSize.GetLength().GetDoubleValue(Dimension::UNITS_MILLIMETERS), dLength, 0.05)
            << pszName;
    }
}

TEST_F(MediaHandlerTest, TheApplicationServicesAreResetOnceBeforeTheHandlerIsBuilt)
{
    std::unique_ptr<DataModelManager> poModel = NewModel(&m_oApp);
    poModel->GetMediaHandler();
    poModel->GetMediaHandler();
    EXPECT_EQ(m_oApp.m_nResets, 1);
}

TEST_F(MediaHandlerTest, ThePageSizesOfAnOptionComeThroughTheMediaHandler)
{
    ScriptedCapabilitiesSource oSource(
        {{FeatureIdWithContext(), Capability::SupportedFeatures, {FEAT_MEDIA_COL}},
         {Path({FEAT_MEDIA_COL}), Capability::SupportedFeatures, {FEAT_MEDIA_SIZE_OPTION}},
         {Path({FEAT_MEDIA_COL, FEAT_MEDIA_SIZE_OPTION}),
          Capability::Options,
          {VAL_NA_LETTER, VAL_ISO_A4}}});
    for (const bool fWithApp : {true, false})
    {
        std::unique_ptr<DataModelManager> poModel = NewModel(fWithApp ? &m_oApp : nullptr);
        std::vector<DataSource*> vpo{&oSource};
        poModel->PopulateFromSourceData(vpo, true);
        std::vector<PageSize> voSizes;
        poModel->GetCapabilitiesManagerRef().GetPageSizes(
            Path({FEAT_MEDIA_COL, FEAT_MEDIA_SIZE_OPTION}), voSizes);
        if (!fWithApp)
        {
            // Without application services there is nothing to answer with.
            EXPECT_TRUE(voSizes.empty());
            EXPECT_THROW(poModel->GetMediaHandler().GetPageSize(ValueId(VAL_ISO_A4)),
                         ExceptionInvalidArgument);
            continue;
        }
        ASSERT_EQ(voSizes.size(), 2u);
        EXPECT_EQ(voSizes[0].GetValueId().GetValueEnum(), VAL_NA_LETTER);
        EXPECT_EQ(voSizes[1].GetValueId().GetValueEnum(), VAL_ISO_A4);
    }
}

TEST_F(MediaHandlerTest, DimensionsThatMatchNothingMakeOneTransientSize)
{
    const Dimension oWidth(123.0, Dimension::UNITS_MILLIMETERS);
    const Dimension oLength(234.0, Dimension::UNITS_MILLIMETERS);
    EXPECT_TRUE(m_oApp.GetPageSizes(oWidth, oLength, true, false).empty());
    const std::vector<PageSize> voMade = m_oApp.GetPageSizes(oWidth, oLength, true, true);
    ASSERT_EQ(voMade.size(), 1u);
    EXPECT_EQ(voMade[0].GetType(), PST_TRANSIENT);
    EXPECT_TRUE(m_oApp.Exists(voMade[0].GetValueId()));
    const std::vector<PageSize> voAgain = m_oApp.GetPageSizes(oWidth, oLength, true, true);
    ASSERT_EQ(voAgain.size(), 1u);
    EXPECT_EQ(voAgain[0].GetValueId(), voMade[0].GetValueId());
    // A size that exists is found, not made.
    const std::vector<PageSize> voA4 =
        m_oApp.GetPageSizes(Dimension(210.0, Dimension::UNITS_MILLIMETERS),
                            Dimension(297.0, Dimension::UNITS_MILLIMETERS), true, true);
    ASSERT_FALSE(voA4.empty());
    EXPECT_EQ(voA4[0].GetValueId().GetValueEnum(), VAL_ISO_A4);
}

}  // namespace
}  // namespace handlerstest
