// The device interface's constraint sets running in the engine: a trigger
// that holds when either of its conditions holds acts as soon as one of them
// holds, whichever it is; conditions that must hold together act only then.
#include "datamodel/attributes/featureid.h"
#include "datamodel/attributes/valueid.h"
#include "datamodel/datamodeldll/datamodelmanager.h"
#include "datamodel/datamodeldll/sourcedataintegratorinterfaces.h"
#include "datamodel/featureref/optionfeatureref.h"
#include "datamodel/handlers/handlers_testsupport.h"
#include "datamodel/settings/settings.h"
#include "deviceinterface/deviceinterface.h"
#include "deviceinterface/deviceinterface_testsupport.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace handlerstest
{
namespace
{

std::int32_t Feat(const char16_t* psz)
{
    return FeatureId(CVString(psz)).GetFeatureEnum();
}

ValueId Val(const char16_t* pszFeature, const char16_t* pszValue)
{
    return ValueId(FeatureId(CVString(pszFeature)), CVString(pszValue));
}

std::vector<std::int32_t> Vals(const char16_t* pszFeature,
                               std::initializer_list<const char16_t*> il)
{
    std::vector<std::int32_t> vi;
    for (const char16_t* psz : il)
        vi.push_back(Val(pszFeature, psz).GetValueEnum());
    return vi;
}

FeatureIdWithContext Named(std::initializer_list<const char16_t*> il)
{
    FeatureIdWithContext oPath;
    for (const char16_t* psz : il)
        oPath.PushSetting(FeatureId(CVString(psz)));
    return oPath;
}

/// The option at the path as its keyword, "unspecified" when it has none.
std::string Option(DataModelManager& oModel, const FeatureIdWithContext& oPath)
{
    ValueId oValue;
    if (oModel.GetCurrentSettingsRef().GetOptionValue(oPath, oValue) != SETTING_SPECIFIED)
        return "unspecified";
    const CVString s = oValue.GetAsCpssString();
    return std::string(s.GetString(), s.GetString() + s.GetLength());
}

/// The integer at the path, "unspecified" when it has none.
std::string Integer(DataModelManager& oModel, const FeatureIdWithContext& oPath)
{
    std::uint32_t u = 0;
    if (oModel.GetCurrentSettingsRef().GetIntegerValue(oPath, u) != SETTING_SPECIFIED)
        return "unspecified";
    return std::to_string(u);
}

/// Hands one of the device interface's sets to the data model's integrator.
class SetSource final : public DataSource
{
public:
    explicit SetSource(std::function<void(SourceDataIntegratorInterfaces&)> fnAdd)
        : m_fnAdd(std::move(fnAdd))
    {
    }
    void IntegrateSourceData(SourceDataIntegratorInterfaces& oInterfaces) override
    {
        m_fnAdd(oInterfaces);
    }
    void UpdateCurrentSettings(FeatureServices&) override {}

private:
    std::function<void(SourceDataIntegratorInterfaces&)> m_fnAdd;
};

/// One change after population and what it must leave in another feature.
struct Change
{
    const char* pszWhat;
    std::vector<std::pair<FeatureIdWithContext, ValueId>> voSet;
    FeatureIdWithContext oTarget;
    std::string sExpected;
    bool fInteger = false;
};

class DeviceInterfaceSetsTest : public HandlersTest
{
protected:
    DeviceInterfaceSetsTest() : m_oSaved(DeviceInterface::GetProductCodes())
    {
        m_oPrinter.Make("", 0, 0, {});
    }
    ~DeviceInterfaceSetsTest() override { DeviceInterface::SetProductCodes(m_oSaved); }

    std::unique_ptr<DeviceInterface> NewInterface()
    {
        ProductData* po = m_oPrinter.Product();
        return std::make_unique<DeviceInterface>(
            CVString(u"Office"), CVString(),
            po != nullptr ? po->GetAssociatedPrinterHandle() : nullptr, DeviceInterface::BIDI_NONE,
            1, po, nullptr, CVString(u"public"), CVString(u"public"), false);
    }

    /// For each change: a model of the script, its defaults and the set,
    /// the change made through the feature references, the target read.
    void Run(const std::vector<CapabilityRow>& voRows,
             const std::function<void(Settings&)>& fnDefaults,
             const std::function<void(SourceDataIntegratorInterfaces&)>& fnAdd,
             const std::vector<Change>& voChanges)
    {
        for (const Change& o : voChanges)
        {
            SCOPED_TRACE(o.pszWhat);
            ScriptedCapabilitiesSource oCapabilities(voRows);
            oCapabilities.m_fnDefaults = fnDefaults;
            SetSource oSet(fnAdd);
            std::unique_ptr<DataModelManager> poModel = NewModel();
            std::vector<DataSource*> vpo{&oCapabilities, &oSet};
            poModel->PopulateFromSourceData(vpo, false);
            for (const auto& [oPath, oValue] : o.voSet)
                poModel->GetOptionFeature(oPath)->SetValue(oValue);
            EXPECT_EQ(o.fInteger ? Integer(*poModel, o.oTarget) : Option(*poModel, o.oTarget),
                      o.sExpected);
        }
    }

    deviceinterfacetest::TestPrinter m_oPrinter;
    DeviceInterface::ProductCodes m_oSaved;
};

TEST_F(DeviceInterfaceSetsTest, TheUniversalSetActsOnEitherPartOfItsTriggers)
{
    DeviceInterface::ProductCodes oCodes;
    oCodes.vsUniversal = {CVString(u"STAT")};
    DeviceInterface::SetProductCodes(oCodes);
    std::unique_ptr<DeviceInterface> poInterface = NewInterface();
    const FeatureIdWithContext oPdl = Named({u"vdrv-driver-pdl"});
    const FeatureIdWithContext oColour = Named({u"vdrv-colorcapability"});
    const FeatureIdWithContext oDarkness = Named({u"adjust-bw-darkness-value"});
    const FeatureIdWithContext oOptions = Named({u"installable-options-actual-col"});
    const FeatureIdWithContext oDelivery =
        Named({u"installable-options-actual-col", u"installable-output-delivery-unit-actual"});
    const FeatureIdWithContext oPunch =
        Named({u"installable-options-actual-col", u"installable-hole-punch-unit-actual"});
    const std::vector<CapabilityRow> voRows = {
        {FeatureIdWithContext(),
         Capability::SupportedFeatures,
         {Feat(u"vdrv-driver-pdl"), Feat(u"vdrv-colorcapability"),
          Feat(u"adjust-bw-darkness-value"), Feat(u"installable-options-actual-col")}},
        {oPdl, Capability::Options, Vals(u"vdrv-driver-pdl", {u"pdl-pcl5", u"pdl-pdf"})},
        {oColour, Capability::Options,
         Vals(u"vdrv-colorcapability", {u"drv-colorcap-mono", u"drv-colorcap-color"})},
        {oDarkness, Capability::IntegerRange, {0, 10}},
        {oOptions,
         Capability::SupportedFeatures,
         {Feat(u"installable-output-delivery-unit-actual"),
          Feat(u"installable-hole-punch-unit-actual")}},
        {oDelivery, Capability::Options,
         Vals(u"installable-output-delivery-unit-actual", {u"not-installed", u"office-finisher"})},
        {oPunch, Capability::Options,
         Vals(u"installable-hole-punch-unit-actual", {u"not-installed", u"punch-2-hole-stack"})},
    };
    const auto fnDefaults = [&](Settings& oDefaults)
    {
        oDefaults.SetIntegerValue(oDarkness, 5);
        oDefaults.SetOptionValue(oPdl, Val(u"vdrv-driver-pdl", u"pdl-pdf"));
        oDefaults.SetOptionValue(oColour, Val(u"vdrv-colorcapability", u"drv-colorcap-mono"));
        oDefaults.SetOptionValue(oDelivery,
                                 Val(u"installable-output-delivery-unit-actual", u"not-installed"));
        oDefaults.SetOptionValue(oPunch,
                                 Val(u"installable-hole-punch-unit-actual", u"punch-2-hole-stack"));
    };
    const auto fnAdd = [&](SourceDataIntegratorInterfaces& o)
    { poInterface->AddUniversalConstraints(o.GetConstraintsIntegrator()); };
    Run(voRows, fnDefaults, fnAdd,
        {
            {"U2: nothing holds", {}, oDarkness, "5", true},
            {"U2: only the PDL holds",
             {{oPdl, Val(u"vdrv-driver-pdl", u"pdl-pcl5")}},
             oDarkness,
             "unspecified",
             true},
            {"U2: only the colour capability holds",
             {{oColour, Val(u"vdrv-colorcapability", u"drv-colorcap-color")}},
             oDarkness,
             "unspecified",
             true},
            {"U3: nothing holds", {}, oPunch, "punch-2-hole-stack"},
            {"U3: only the delivery unit holds",
             {{oDelivery, Val(u"installable-output-delivery-unit-actual", u"office-finisher")}},
             oPunch,
             "not-installed"},
        });
    // The model identifier is a string whose values are generated by name:
    // a small model alone makes the hole punch not installed.
    const FeatureIdWithContext oModel = Named({u"vdrv-printer-model-id"});
    std::vector<CapabilityRow> voWithModel = voRows;
    voWithModel.front().viValues.push_back(Feat(u"vdrv-printer-model-id"));
    for (const auto& [pszModel, pszPunch] : {std::pair{u"vdrv-upd-family_e", "not-installed"},
                                             std::pair{u"vdrv-upd-family_m", "punch-2-hole-stack"}})
    {
        const CVString sModel(pszModel);
        const auto fnModel = [&](Settings& oDefaults)
        {
            fnDefaults(oDefaults);
            oDefaults.SetStringValue(oModel, sModel);
        };
        Run(voWithModel, fnModel, fnAdd, {{"U3: only the model holds", {}, oPunch, pszPunch}});
    }
}

TEST_F(DeviceInterfaceSetsTest, TheColourModeFollowsTheEffectsOnlyWhileSynchronised)
{
    // A product at VCPT level 1 gets the synchronised pair of the colour
    // mode: each of its triggers needs the synchronisation and its effect.
    m_oPrinter.Make("VCPT_SUPPORT: 1.0\n", 0, 0, {});
    std::unique_ptr<DeviceInterface> poInterface = NewInterface();
    const FeatureIdWithContext oEffects = Named({u"color-effects-type"});
    const FeatureIdWithContext oSync = Named({u"vdrv-sync-app-and-driver-black-and-white"});
    const FeatureIdWithContext oMode = Named({u"vdrv-ms-color-mode"});
    const FeatureIdWithContext oColour = Named({u"color-supported"});
    const std::vector<CapabilityRow> voRows = {
        {FeatureIdWithContext(),
         Capability::SupportedFeatures,
         {Feat(u"color-effects-type"), Feat(u"vdrv-sync-app-and-driver-black-and-white"),
          Feat(u"vdrv-ms-color-mode"), Feat(u"color-supported")}},
        {oEffects, Capability::Options,
         Vals(u"color-effects-type", {u"color", u"monochrome-grayscale"})},
        {oSync, Capability::Options,
         Vals(u"vdrv-sync-app-and-driver-black-and-white", {u"sync-bw-off", u"sync-bw-on"})},
        {oMode, Capability::Options,
         Vals(u"vdrv-ms-color-mode", {u"color", u"monochrome-grayscale"})},
    };
    const auto fnDefaults = [&](Settings& oDefaults)
    {
        oDefaults.SetBooleanValue(oColour, true);
        oDefaults.SetOptionValue(oEffects, Val(u"color-effects-type", u"color"));
        oDefaults.SetOptionValue(oSync,
                                 Val(u"vdrv-sync-app-and-driver-black-and-white", u"sync-bw-off"));
        oDefaults.SetOptionValue(oMode, Val(u"vdrv-ms-color-mode", u"color"));
    };
    const auto fnAdd = [&](SourceDataIntegratorInterfaces& o)
    { poInterface->AddCommonGroupConstraints(o); };
    const ValueId oMono = Val(u"color-effects-type", u"monochrome-grayscale");
    const ValueId oOn = Val(u"vdrv-sync-app-and-driver-black-and-white", u"sync-bw-on");
    Run(voRows, fnDefaults, fnAdd,
        {
            {"not synchronised: monochrome effects leave the mode",
             {{oEffects, oMono}},
             oMode,
             "color"},
            {"synchronised: monochrome effects",
             {{oSync, oOn}, {oEffects, oMono}},
             oMode,
             "monochrome-grayscale"},
            {"synchronised: back to colour",
             {{oSync, oOn}, {oEffects, oMono}, {oEffects, Val(u"color-effects-type", u"color")}},
             oMode,
             "color"},
        });
}

}  // namespace
}  // namespace handlerstest
