// The tray media type handler over a real data model and the test
// application services with a scripted tray map: the first change of the
// input tray to a tray that stands for a media type sets the effective media
// type, after which the handler is passive; trays that are no media type
// change nothing; equivalent tray conditions share one set, with the
// unspecified value where their comparison asks for it.
#include "datamodel/handlers/traymediatypehandler.h"

#include "constraintengine/conditionoptions.h"
#include "constraintengine/constrainablefeature.h"
#include "constraintengine/mediasizeconditions.h"
#include "constraintengine/valset.h"
#include "datamodel/datamodeldll/applicationfeatureservices_testsupport.h"
#include "datamodel/handlers/handlers_testsupport.h"

#include <gtest/gtest.h>

#include <vector>

namespace handlerstest
{
namespace
{

constexpr auto VAL_TRAY_1 = DataModelIds::VAL_MEDIA_TRAY_1;
constexpr auto VAL_TRAY_2 = DataModelIds::VAL_MEDIA_TRAY_2;
constexpr auto VAL_TRAY_3 = DataModelIds::VAL_MEDIA_TRAY_3;
constexpr auto VAL_LABELS = DataModelIds::VAL_MEDIA_TYPE_LABELS;
constexpr auto VAL_TRANSPARENCY = DataModelIds::VAL_MEDIA_TYPE_TRANSPARENCY;

FeatureIdWithContext P(std::initializer_list<const char16_t*> apsz)
{
    FeatureIdWithContext o;
    for (const char16_t* psz : apsz)
        o.PushSetting(FeatureId(CVString(psz)));
    return o;
}

// The same two paths the handler builds in its constructor; they must match for its watches to see
// what the tests change.
const FeatureIdWithContext kInputTray = P({u"media-col", u"input-tray"});
const FeatureIdWithContext kEffective = P({u"vdrv-effective-col", u"media-col", u"media-type"});

class TrayMediaTypeHandlerTest : public HandlersTest
{
protected:
    // Trays 1 and 2 stand for labels and transparencies, while the unspecified type of tray 3
    // makes it the one that is no media type. The source offers all three as options of the input
    // tray, which is where the handler finds the trays for its sets.
    TrayMediaTypeHandlerTest()
        : m_oApp(&m_oProduct, {{1, VAL_TRAY_1, CVString(u"Labels tray"), VAL_LABELS},
                               {2, VAL_TRAY_2, CVString(u"Film tray"), VAL_TRANSPARENCY},
                               {3, VAL_TRAY_3, CVString(u"Tray 3"), VAL_UNSPECIFIED}}),
          m_oSource({{FeatureIdWithContext(),
                      Capability::SupportedFeatures,
                      {FeatureId(CVString(u"media-col")).GetFeatureEnum(),
                       FeatureId(CVString(u"vdrv-effective-col")).GetFeatureEnum()}},
                     {P({u"media-col"}),
                      Capability::SupportedFeatures,
                      {FeatureId(CVString(u"input-tray")).GetFeatureEnum()}},
                     {kInputTray, Capability::Options, {VAL_TRAY_1, VAL_TRAY_2, VAL_TRAY_3}}}),
          m_poModel(NewModel(&m_oApp))
    {
        std::vector<DataSource*> vpo{&m_oSource};
        m_poModel->PopulateFromSourceData(vpo, true);
    }
    // Setting the value alone is not enough: the handler hears of it through NotifyObservers, so
    // its reaction can be checked once this returns.
    void SetTray(tagValueEnum e)
    {
        m_poModel->GetOptionFeature(kInputTray)->SetValue(ValueId(e), true, false);
        m_poModel->NotifyObservers();
    }
    // Gives VAL_UNSPECIFIED also when the setting is absent, so a test cannot tell the two cases
    // apart by it.
    std::int32_t Effective()
    {
        ValueId o(VAL_UNSPECIFIED);
        if (m_poModel->GetCurrentSettingsRef().GetOptionValue(kEffective, o) != SETTING_SPECIFIED)
            return VAL_UNSPECIFIED;
        return o.GetValueEnum();
    }

    // The order matters: the model is built with a pointer to the application services, so it is
    // declared after them and destroyed before them.
    TestApplicationFeatureServices m_oApp;
    ScriptedCapabilitiesSource m_oSource;
    std::unique_ptr<DataModelManager> m_poModel;
};

TEST_F(TrayMediaTypeHandlerTest, TheFirstTrayChangeSetsTheEffectiveMediaTypeThenItIsPassive)
{
    TrayMediaTypeHandler* po = m_poModel->GetTrayMediaTypeHandler();
    ASSERT_NE(po, nullptr);
    // Asks the services directly, so it works before any tray change and does not use up the
    // single reaction to one.
    EXPECT_EQ(po->GetTrayMediaType(ValueId(VAL_TRAY_2)), VAL_TRANSPARENCY);
    SetTray(VAL_TRAY_1);
    EXPECT_EQ(Effective(), VAL_LABELS);
    ValueId oState;
    EXPECT_EQ(
        m_poModel->GetCurrentSettingsRef().GetOptionValue(P({u"vdrv-media-type-state"}), oState),
        SETTING_SPECIFIED);
    EXPECT_EQ(oState.GetAsCpssString().ToUtf8(), "set-by-application");
    // Tray 2 would give transparency if the handler were still watching; labels must stay.
    SetTray(VAL_TRAY_2);
    EXPECT_EQ(Effective(), VAL_LABELS);
}

// The tray change ends the watch, but the rest of its bundle is still
// handled: a change of the effective media type's capabilities staged after
// it brings the trays' capabilities in line.
TEST_F(TrayMediaTypeHandlerTest, TheRestOfTheBundleOfTheFirstTrayChangeIsHandled)
{
    // Taken as a baseline, since filling the model may already have counted updates.
    const int nUpdatesBefore = m_oApp.m_nTrayCapabilityUpdates;
    // The mass set keeps both changes together until a single NotifyObservers, with the tray's
    // staged first. The handler thus unregisters while the capabilities change is still ahead of
    // it in the bundle.
    m_poModel->BeginMassSet();
    m_poModel->GetOptionFeature(kInputTray)->SetValue(ValueId(VAL_TRAY_1), true, false);
    m_poModel->GetCapabilitiesIntegrator().AddOptionsCapability(
        kEffective,
        {ValueId(VAL_LABELS), ValueId(VAL_TRANSPARENCY),
         ValueId(DataModelIds::VAL_MEDIA_TYPE_STATIONERY)},
        false);
    m_poModel->EndMassSet();
    m_poModel->NotifyObservers();
    EXPECT_EQ(Effective(), VAL_LABELS);
    // Exactly one more update: the second change was handled although its watch had just ended.
    EXPECT_EQ(m_oApp.m_nTrayCapabilityUpdates, nUpdatesBefore + 1);
}

TEST_F(TrayMediaTypeHandlerTest, ATrayThatIsNoMediaTypeChangesNothingButEndsTheWatch)
{
    SetTray(VAL_TRAY_3);
    EXPECT_EQ(Effective(), VAL_UNSPECIFIED);
    // Tray 1 would give labels on a fresh handler. That the type stays unspecified shows that tray
    // 3 ended the watch without setting anything.
    SetTray(VAL_TRAY_1);
    EXPECT_EQ(Effective(), VAL_UNSPECIFIED);
}

TEST_F(TrayMediaTypeHandlerTest, EquivalentConditionsShareOneSetWithUnspecifiedWhereAsked)
{
    TrayMediaTypeHandler& o = *m_poModel->GetTrayMediaTypeHandler();
    const ConstrainableFeature oFeature(kInputTray);
    TrayTypeCondition oFirst(oFeature, EQUAL_TO, 0, o,
                             ConditionOptions(ConditionOptions::OR_VALUE_IS_UNSPECIFIED));
    TrayTypeCondition oSecond(oFeature, EQUAL_TO, 0, o,
                              ConditionOptions(ConditionOptions::OR_VALUE_IS_UNSPECIFIED));
    // Differs from the first two only in its treatment: default options count as
    // AND_VALUE_IS_NOT_UNSPECIFIED, which makes another key.
    TrayTypeCondition oOther(oFeature, EQUAL_TO, 0, o, ConditionOptions());
    o.RegisterTrayTypeCondition(oFirst);
    o.RegisterTrayTypeCondition(oSecond);
    o.RegisterTrayTypeCondition(oOther);
    // Compares the pointers, not the contents, because one shared object is what the handler
    // promises for equal keys.
    EXPECT_EQ(oFirst.GetValSet().Get(), oSecond.GetValSet().Get());
    EXPECT_NE(oFirst.GetValSet().Get(), oOther.GetValSet().Get());
    EXPECT_TRUE(oFirst.GetValSet()->Contains(VAL_UNSPECIFIED));
    EXPECT_FALSE(oOther.GetValSet()->Contains(VAL_UNSPECIFIED));
    // The same default options as before now bring the unspecified value in, because the
    // comparison is NOT_EQUAL_TO. Type 1 selects tray 3, the one that is no media type.
    TrayTypeCondition oNotEqual(oFeature, NOT_EQUAL_TO, 1, o, ConditionOptions());
    o.RegisterTrayTypeCondition(oNotEqual);
    EXPECT_TRUE(oNotEqual.GetValSet()->Contains(VAL_UNSPECIFIED));
}

}  // namespace
}  // namespace handlerstest
