// The media-size range and type condition handlers over a real data model
// and the test application services: the supported sizes within a range,
// upright and turned, with bounds in whole millimetres; the sizes of a type;
// equal conditions sharing one set, empty while their option has no list.
#include "constraintengine/conditionoptions.h"
#include "constraintengine/constrainablefeature.h"
#include "constraintengine/valset.h"
#include "datamodel/datamodeldll/applicationfeatureservices_testsupport.h"
#include "datamodel/handlers/handlers_testsupport.h"
#include "datamodel/handlers/mediasizerangeconditionhandler.h"
#include "datamodel/handlers/mediasizetypeconditionhandler.h"

#include <gtest/gtest.h>

#include <vector>

namespace handlerstest
{
namespace
{

constexpr auto FEAT_MEDIA_SIZE_OPTION = DataModelIds::FEAT_VDRV_MEDIA_SIZE_OPTION;
constexpr auto VAL_NA_LETTER = DataModelIds::VAL_VDRV_MEDIA_SIZE_OPTION_NA_LETTER;
constexpr auto VAL_ISO_A3 = DataModelIds::VAL_VDRV_MEDIA_SIZE_OPTION_ISO_A3;
constexpr auto VAL_ISO_A4 = DataModelIds::VAL_VDRV_MEDIA_SIZE_OPTION_ISO_A4;
using DataModelIds::VAL_MIXED_SIZES;

std::vector<std::int32_t> Members(const ValSet& o)
{
    std::vector<std::int32_t> vi;
    for (tagValueEnum e : {VAL_UNSPECIFIED, VAL_NA_LETTER, VAL_ISO_A3, VAL_ISO_A4, VAL_MIXED_SIZES})
        if (o.Contains(e))
            vi.push_back(e);
    return vi;
}

class MediaSizeConditionHandlersTest : public HandlersTest
{
protected:
    MediaSizeConditionHandlersTest()
        : m_oSource(
              {{FeatureIdWithContext(), Capability::SupportedFeatures, {FEAT_MEDIA_COL}},
               {Path({FEAT_MEDIA_COL}), Capability::SupportedFeatures, {FEAT_MEDIA_SIZE_OPTION}},
               {Path({FEAT_MEDIA_COL, FEAT_MEDIA_SIZE_OPTION}),
                Capability::Options,
                {VAL_NA_LETTER, VAL_ISO_A4, VAL_ISO_A3, VAL_MIXED_SIZES}}}),
          m_poModel(NewModel(&m_oApp))
    {
        std::vector<DataSource*> vpo{&m_oSource};
        m_poModel->PopulateFromSourceData(vpo, true);
    }
    std::vector<std::int32_t> InRange(double dMinP, double dMaxP, double dMinC, double dMaxC)
    {
        ValSet o;
        m_poModel->GetMediaSizeRangeConditionHandler()->GetSupportedMediaSizesInRange(
            m_oSizes, o, Mm(dMinP), Mm(dMaxP), Mm(dMinC), Mm(dMaxC));
        return Members(o);
    }

    TestApplicationFeatureServices m_oApp{&m_oProduct};
    ScriptedCapabilitiesSource m_oSource;
    std::unique_ptr<DataModelManager> m_poModel;
    const FeatureIdWithContext m_oSizes = Path({FEAT_MEDIA_COL, FEAT_MEDIA_SIZE_OPTION});
};

TEST_F(MediaSizeConditionHandlersTest, SizesWithinARangeUprightOrTurned)
{
    using V = std::vector<std::int32_t>;
    EXPECT_EQ(InRange(200, 216, 270, 300), (V{VAL_NA_LETTER, VAL_ISO_A4}));
    EXPECT_EQ(InRange(270, 300, 200, 216), (V{VAL_NA_LETTER, VAL_ISO_A4}));
    EXPECT_EQ(InRange(290, 300, 410, 430), (V{VAL_ISO_A3}));
    // Bounds count in whole millimetres: 210.4 is 210, 211 is not.
    EXPECT_EQ(InRange(210.4, 212, 290, 300), (V{VAL_ISO_A4}));
    EXPECT_EQ(InRange(211, 212, 290, 300), V{});
}

TEST_F(MediaSizeConditionHandlersTest, SizesOfAType)
{
    ValSet o;
    m_poModel->GetMediaSizeTypeConditionHandler()->GetSupportedMediaSizesOfTypes(
        m_oSizes, o, {PST_VELKOR_STANDARD});
    EXPECT_EQ(Members(o), (std::vector<std::int32_t>{VAL_NA_LETTER, VAL_ISO_A3, VAL_ISO_A4}));
    m_poModel->GetMediaSizeTypeConditionHandler()->GetSupportedMediaSizesOfTypes(
        m_oSizes, o, {PST_VELKOR_ENVELOPE});
    EXPECT_EQ(o.GetSize(), 0u);
}

TEST_F(MediaSizeConditionHandlersTest, BothHandlersGiveTheApplicationsPageSizes)
{
    MediaSizeRangeConditionHandler& oRange = *m_poModel->GetMediaSizeRangeConditionHandler();
    MediaSizeTypeConditionHandler& oType = *m_poModel->GetMediaSizeTypeConditionHandler();
    for (const auto eValue : {VAL_NA_LETTER, VAL_ISO_A4, VAL_ISO_A3})
    {
        SCOPED_TRACE(static_cast<int>(eValue));
        const ValueId oValue(eValue);
        const PageSize oExpected = m_oApp.GetPageSize(oValue);
        EXPECT_TRUE(oRange.GetPageSize(oValue) == oExpected);
        EXPECT_TRUE(oType.GetPageSize(oValue) == oExpected);
    }
    EXPECT_EQ(MediaSizeRangeConditionHandler(nullptr).GetPageSize(ValueId(VAL_ISO_A4)), PageSize());
    EXPECT_EQ(MediaSizeTypeConditionHandler(nullptr).GetPageSize(ValueId(VAL_ISO_A4)), PageSize());
}

// Conditions not bound to a feature state name the default option path,
// which has no supported list: their sets are shared by equal conditions and
// stay empty (negation adds nothing either) until the option has a list.
// Bound conditions are tested through a constraint file
// (constraintfileconditions_test.cpp) and the host's model.
TEST_F(MediaSizeConditionHandlersTest, EqualConditionsShareASetThatWaitsForTheOptionsList)
{
    MediaSizeRangeConditionHandler& oRange = *m_poModel->GetMediaSizeRangeConditionHandler();
    const ConstrainableFeature oFeature(m_oSizes);
    MediaSizeRangeCondition oFirst(oFeature, NOT_EQUAL_TO, Mm(200), Mm(216), Mm(270), Mm(300),
                                   oRange, ConditionOptions());
    MediaSizeRangeCondition oSecond(oFeature, NOT_EQUAL_TO, Mm(200), Mm(216), Mm(270), Mm(300),
                                    oRange, ConditionOptions());
    // Another range: the conditions' order does not tell the comparisons apart.
    MediaSizeRangeCondition oEqual(oFeature, EQUAL_TO, Mm(200), Mm(216), Mm(270), Mm(310), oRange,
                                   ConditionOptions());
    oRange.RegisterMediaSizeRangeCondition(oFirst);
    oRange.RegisterMediaSizeRangeCondition(oSecond);
    oRange.RegisterMediaSizeRangeCondition(oEqual);
    EXPECT_EQ(oFirst.GetValSet().Get(), oSecond.GetValSet().Get());
    EXPECT_NE(oFirst.GetValSet().Get(), oEqual.GetValSet().Get());
    EXPECT_EQ(oFirst.GetValSet()->GetSize(), 0u);
    EXPECT_EQ(oEqual.GetValSet()->GetSize(), 0u);
    // A change of the supported sizes elsewhere computes nothing for them.
    oRange.UpdateRegisteredMediaSizeRangeConditions(m_oSizes);
    EXPECT_EQ(oFirst.GetValSet()->GetSize(), 0u);

    MediaSizeTypeConditionHandler& oType = *m_poModel->GetMediaSizeTypeConditionHandler();
    MediaSizeTypeCondition oTyped(oFeature, EQUAL_TO, PST_VELKOR_STANDARD, oType,
                                  ConditionOptions(ConditionOptions::OR_VALUE_IS_UNSPECIFIED));
    MediaSizeTypeCondition oSame(oFeature, EQUAL_TO, PST_VELKOR_STANDARD, oType,
                                 ConditionOptions(ConditionOptions::OR_VALUE_IS_UNSPECIFIED));
    oType.RegisterMediaSizeTypeCondition(oTyped);
    oType.RegisterMediaSizeTypeCondition(oSame);
    EXPECT_EQ(oTyped.GetValSet().Get(), oSame.GetValSet().Get());
    EXPECT_EQ(oTyped.GetValSet()->GetSize(), 0u);
}

}  // namespace
}  // namespace handlerstest
