// The perfect binding handler over a real data model and the test
// application services: the user-interface trim features made supported with
// their defaults, a named size written into the finished-size lengths (only
// the width for a face trim), a custom size without trim control, and the
// lengths reflected back as a named trim size.
#include "datamodel/handlers/perfectbindinghandler.h"

#include "datamodel/datamodeldll/applicationfeatureservices_testsupport.h"
#include "datamodel/featureref/dimensionfeatureref.h"
#include "datamodel/handlers/handlers_testsupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace handlerstest
{
namespace
{

// The finished-size lengths sit one level deeper than the trim control: width and height are
// members of perfect-bind-finished-size-col, while the control is that collection's sibling.
const FeatureIdWithContext kTW =
    KwPath({u"finishings-col", u"perfect-binding", u"perfect-bind-finished-size-col",
            u"perfect-bind-trim-width"});
const FeatureIdWithContext kTH =
    KwPath({u"finishings-col", u"perfect-binding", u"perfect-bind-finished-size-col",
            u"perfect-bind-trim-height"});
const FeatureIdWithContext kTC =
    KwPath({u"finishings-col", u"perfect-binding", u"perfect-bind-trim-control"});
// The user-interface side of the pair. It lies outside finishings-col, so the tests can set one
// side and read the other.
const FeatureIdWithContext kSC = KwPath({u"vdrv-pb-trim-size-col", u"vdrv-pb-trim-size-custom"});

/// A binder whose finished size takes 100 to 320 mm wide, 100 to 450 mm high.
class BinderSource final : public DataSource
{
public:
    // Support is added from the top level downwards, each collection before its members, with the
    // empty path standing for the top level.
    void IntegrateSourceData(SourceDataIntegratorInterfaces& oInterfaces) override
    {
        ICapabilitiesIntegrator& oCaps = oInterfaces.GetCapabilitiesIntegrator();
        const auto List = [](std::initializer_list<const char16_t*> apsz)
        {
            FeatureIdList o;
            for (const char16_t* psz : apsz)
                o.AddFeature(Kw(psz));
            return o;
        };
        oCaps.AddListOfFeaturesSupportedCapability(FeatureIdWithContext(),
                                                   List({u"finishings-col", u"media-col"}), true);
        oCaps.AddListOfFeaturesSupportedCapability(KwPath({u"media-col"}),
                                                   List({u"vdrv-media-size-option"}), true);
        // These two sizes are the first two trim sizes that the defaults test expects, in this
        // order.
        oCaps.AddOptionsCapability(KwPath({u"media-col", u"vdrv-media-size-option"}),
                                   {ValueId(DataModelIds::VAL_VDRV_MEDIA_SIZE_OPTION_NA_LETTER),
                                    ValueId(DataModelIds::VAL_VDRV_MEDIA_SIZE_OPTION_ISO_A4)},
                                   false);
        oCaps.AddListOfFeaturesSupportedCapability(KwPath({u"finishings-col"}),
                                                   List({u"perfect-binding"}), true);
        oCaps.AddListOfFeaturesSupportedCapability(
            KwPath({u"finishings-col", u"perfect-binding"}),
            List({u"perfect-bind-finished-size-col", u"perfect-bind-trim-control"}), true);
        oCaps.AddListOfFeaturesSupportedCapability(
            KwPath({u"finishings-col", u"perfect-binding", u"perfect-bind-finished-size-col"}),
            List({u"perfect-bind-trim-width", u"perfect-bind-trim-height"}), true);
        // The upper bound of 320 mm is also what the first test expects as the default custom
        // width. The expected default height of 279.4 mm lies inside the height range, below its
        // bound of 450 mm.
        oCaps.AddDimensionRangeCapability(kTW, Mm(100), Mm(320));
        oCaps.AddDimensionRangeCapability(kTH, Mm(100), Mm(450));
        // The control gets two values to choose from here but is not set, so a test that needs a
        // trim control sets it itself.
        oCaps.AddOptionsCapability(
            kTC,
            {ValueId(Kw(u"perfect-bind-trim-control"), CVString(u"face")),
             ValueId(Kw(u"perfect-bind-trim-control"), CVString(u"full-bleed"))},
            false);
    }
    void UpdateCurrentSettings(FeatureServices&) override {}
};

class PerfectBindingHandlerTest : public HandlersTest
{
protected:
    PerfectBindingHandlerTest() : m_poModel(NewModel(&m_oApp))
    {
        std::vector<DataSource*> vpo{&m_oSource};
        m_poModel->PopulateFromSourceData(vpo, true);
    }
    // Gives the length in millimetres, or -1 when the setting is not specified. The two cannot be
    // confused, as the ranges above begin at 100 mm.
    double Length(const FeatureIdWithContext& oPath)
    {
        Dimension o;
        if (m_poModel->GetCurrentSettingsRef().GetDimensionValue(oPath, o) != SETTING_SPECIFIED)
            return -1;
        return o.GetDoubleValue(Dimension::UNITS_MILLIMETERS);
    }
    // The observers are notified right after the write, so the lengths a test reads next already
    // reflect the new control. SetSize works the same way.
    void SetControl(const char16_t* psz)
    {
        m_poModel->GetOptionFeature(kTC)->SetValue(
            ValueId(Kw(u"perfect-bind-trim-control"), CVString(psz)), true, false);
        m_poModel->NotifyObservers();
    }
    void SetSize(const ValueId& o)
    {
        m_poModel->GetOptionFeature(kSC)->SetValue(o, true, false);
        m_poModel->NotifyObservers();
    }

    // The order of these members matters. The model takes the address of the application services
    // and is filled from the source, so it is declared last: it is built after the services and
    // destroyed before both.
    TestApplicationFeatureServices m_oApp{&m_oProduct};
    BinderSource m_oSource;
    std::unique_ptr<DataModelManager> m_poModel;
};

TEST_F(PerfectBindingHandlerTest, TheTrimFeaturesAreMadeWithTheirDefaults)
{
    CapabilitiesManager& oCaps = m_poModel->GetCapabilitiesManagerRef();
    std::vector<ValueId> vo;
    oCaps.GetOptions(kSC, vo);
    // Every size the job offers (the media handler adds mixed sizes), then
    // the binder's own custom size.
    ASSERT_EQ(vo.size(), 4u);
    EXPECT_EQ(vo[0].GetValueEnum(), DataModelIds::VAL_VDRV_MEDIA_SIZE_OPTION_NA_LETTER);
    EXPECT_EQ(vo[1].GetValueEnum(), DataModelIds::VAL_VDRV_MEDIA_SIZE_OPTION_ISO_A4);
    EXPECT_EQ(vo[2].GetValueEnum(), DataModelIds::VAL_MIXED_SIZES);
    // The custom size is a value of the trim-size feature itself and is compared by keyword; the
    // three before it are compared by their enum.
    EXPECT_EQ(vo[3].GetAsCpssString().ToUtf8(), "pb-trim-custom");
    vo.clear();
    oCaps.GetOptions(KwPath({u"vdrv-trim-size-custom-units"}), vo);
    // The vectors are compared whole, so the order counts too: inches come before millimetres.
    EXPECT_EQ(vo, (std::vector<ValueId>{ValueId(DataModelIds::VAL_DRV_UNITS_INCHES),
                                        ValueId(DataModelIds::VAL_DRV_UNITS_MILLIMETERS)}));
    // The values are read from the default settings set, not from the current settings, as nothing
    // has been chosen yet.
    Settings& oDefaults =
        m_poModel->GetDefaultSettingsRef().GetSettings(m_poModel->GetDefaultSettingsSet());
    Dimension o;
    oDefaults.GetDimensionValue(KwPath({u"vdrv-ui-pb-trim-height-custom"}), o);
    // 279.4 mm is 11 inches, the length of the letter size.
    EXPECT_NEAR(o.GetDoubleValue(Dimension::UNITS_MILLIMETERS), 279.4, 0.01);
    oDefaults.GetDimensionValue(KwPath({u"vdrv-ui-pb-trim-width-custom"}), o);
    // The width default is the top of the range given by the source, 320 mm.
    EXPECT_NEAR(o.GetDoubleValue(Dimension::UNITS_MILLIMETERS), 320.0, 0.01);
}

TEST_F(PerfectBindingHandlerTest, ANamedSizeWithAFaceTrimSetsOnlyTheWidth)
{
    // Full bleed comes first so that both lengths hold a value, 210 and 297 mm for A4. The -1
    // after the face trim then shows that the height was taken back, and not merely that it had
    // never been set.
    SetControl(u"full-bleed");
    SetSize(ValueId(DataModelIds::VAL_VDRV_MEDIA_SIZE_OPTION_ISO_A4));
    EXPECT_NEAR(Length(kTW), 210.0, 0.01);
    EXPECT_NEAR(Length(kTH), 297.0, 0.01);
    SetControl(u"face");
    SetSize(ValueId(DataModelIds::VAL_VDRV_MEDIA_SIZE_OPTION_NA_LETTER));
    // Letter is 8.5 inches wide, and 8.5 x 25.4 = 215.9 mm.
    EXPECT_NEAR(Length(kTW), 215.9, 0.01);
    EXPECT_EQ(Length(kTH), -1);
}

TEST_F(PerfectBindingHandlerTest, ACustomSizeWithoutTrimControlWritesNoLength)
{
    // The custom value names no page size from which lengths could be taken, and no trim control
    // is set in this test, so both lengths stay not specified.
    SetSize(ValueId(Kw(u"vdrv-pb-trim-size-custom"), CVString(u"pb-trim-custom")));
    EXPECT_EQ(Length(kTW), -1);
    EXPECT_EQ(Length(kTH), -1);
}

TEST_F(PerfectBindingHandlerTest, TheLengthsAreReflectedAsANamedTrimSize)
{
    // The mass set joins the two writes into one change. Reported singly, the first would show a
    // width of 210 mm without its height. No NotifyObservers call is needed after EndMassSet.
    m_poModel->BeginMassSet();
    m_poModel->GetDimensionFeature(kTW)->SetValue(Mm(210));
    m_poModel->GetDimensionFeature(kTH)->SetValue(Mm(297));
    m_poModel->EndMassSet();
    ValueId o;
    // The reflection in this direction depends on the trim control being unset, which is why this
    // test leaves it alone.
    ASSERT_EQ(m_poModel->GetCurrentSettingsRef().GetOptionValue(kSC, o), SETTING_SPECIFIED);
    EXPECT_EQ(o.GetValueEnum(), DataModelIds::VAL_VDRV_MEDIA_SIZE_OPTION_ISO_A4);
    // Lengths of no page size leave the trim size as it was.
    m_poModel->BeginMassSet();
    // Both values lie inside the source's ranges, 100 to 320 and 100 to 450 mm, so it is the
    // missing page size that counts here and not a range limit.
    m_poModel->GetDimensionFeature(kTW)->SetValue(Mm(123));
    m_poModel->GetDimensionFeature(kTH)->SetValue(Mm(234));
    m_poModel->EndMassSet();
    m_poModel->GetCurrentSettingsRef().GetOptionValue(kSC, o);
    EXPECT_EQ(o.GetValueEnum(), DataModelIds::VAL_VDRV_MEDIA_SIZE_OPTION_ISO_A4);
}

}  // namespace
}  // namespace handlerstest
