// The sample printer as the host describes it, and the developer's command
// "model": the model's settings listed, then each "name=value" applied.
#include "constraintengine/condition.h"
#include "constraintengine/conditionoptions.h"
#include "constraintengine/constrainablefeature.h"
#include "constraintengine/constraintmkiidefinition.h"
#include "constraintengine/constraintmkiioptions.h"
#include "constraintengine/iconstraintsintegratormkii.h"
#include "constraintengine/interpretedstate.h"
#include "constraintengine/istateinfomanager.h"
#include "datamodel/attributes/attribute.h"
#include "datamodel/attributes/featureid.h"
#include "datamodel/attributes/featureidlist.h"
#include "datamodel/attributes/featureidwithcontext.h"
#include "datamodel/attributes/listvalue.h"
#include "datamodel/attributes/valueid.h"
#include "datamodel/capabilities/capabilitiesmanager.h"
#include "datamodel/featureref/integerfeatureref.h"
#include "datamodel/featureref/optionfeatureref.h"
#include "datamodel/settings/defaultsettings.h"
#include "datamodel/settings/settings.h"
#include "platform/core/text.h"
#include "qdhost/qdhost.h"

#include <cstdint>
#include <cstdio>
#include <exception>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace qdhost
{
namespace
{

using namespace DataModelIds;

FeatureIdWithContext PathOf(std::initializer_list<const char16_t*> apszFeatures)
{
    FeatureIdWithContext oPath;
    for (const char16_t* psz : apszFeatures)
        oPath.PushSetting(FeatureId(CVString(psz)));
    return oPath;
}

std::vector<ValueId> Values(const FeatureIdWithContext& oPath,
                            std::initializer_list<const char16_t*> apszValues)
{
    std::vector<ValueId> vo;
    for (const char16_t* psz : apszValues)
        vo.emplace_back(FeatureId(oPath.GetSetting().GetFeatureEnum()), CVString(psz));
    return vo;
}

/// The sample printer as the host describes it: its job and media features
/// with their supported values, its standard defaults and its constraints.
class HostDataSource final : public DataSource
{
public:
    void IntegrateSourceData(SourceDataIntegratorInterfaces& oInterfaces) override
    {
        ICapabilitiesIntegrator& oCaps = oInterfaces.GetCapabilitiesIntegrator();
        Settings& oDefaults = oInterfaces.GetAdvancedDefaultSettingsInterface().GetSettings(
            DEFAULT_SETTINGS_STANDARD);
        FeatureIdList oRoot;
        for (const char16_t* psz : {u"copies", u"sides", u"output-bin", u"media-col"})
            oRoot.AddFeature(FeatureId(CVString(psz)));
        oCaps.AddListOfFeaturesSupportedCapability(FeatureIdWithContext(), oRoot, false);
        // A constraint can only choose another value for a feature that
        // must have one.
        FeatureIdList oRequired;
        for (const char16_t* psz : {u"sides", u"output-bin"})
            oRequired.AddFeature(FeatureId(CVString(psz)));
        oCaps.AddListOfFeaturesRequiredCapability(FeatureIdWithContext(), oRequired, false);
        oCaps.AddListOfFeaturesSupportedCapability(PathOf({u"media-col"}),
                                                   FeatureId(CVString(u"media-size-name")), false);

        const FeatureIdWithContext oCopies = PathOf({u"copies"});
        oCaps.AddIntegerRangeCapability(oCopies, 1, 999);
        oDefaults.SetIntegerValue(oCopies, 1);
        Option(oCaps, oDefaults, PathOf({u"sides"}),
               {u"one-sided", u"two-sided-long-edge", u"two-sided-short-edge"});
        Option(oCaps, oDefaults, PathOf({u"output-bin"}), {u"stacker", u"stacker1", u"stacker2"});
        Option(oCaps, oDefaults, PathOf({u"media-col", u"media-size-name"}),
               {u"iso-a4", u"na-letter"});

        // Long-edge binding cannot go to the stacker, short-edge binding not
        // to the second stacker. Sides comes before output-bin in the
        // feature order, so the constraints change output-bin.
        IConstraintsIntegratorMkII& oConstraints = oInterfaces.GetConstraintsIntegrator();
        Restrict(oConstraints, u"sides", u"two-sided-long-edge", u"output-bin", u"stacker");
        Restrict(oConstraints, u"sides", u"two-sided-short-edge", u"output-bin", u"stacker2");
    }
    void UpdateCurrentSettings(FeatureServices&) override {}

private:
    static void Option(ICapabilitiesIntegrator& oCaps, Settings& oDefaults,
                       const FeatureIdWithContext& oPath,
                       std::initializer_list<const char16_t*> apszValues)
    {
        const std::vector<ValueId> vo = Values(oPath, apszValues);
        oCaps.AddOptionsCapability(oPath, vo, false);
        oDefaults.SetOptionValue(oPath, vo.front());
    }
    /// trigger = value => target != value, on top-level option features.
    static void Restrict(IConstraintsIntegratorMkII& oConstraints, const char16_t* pszTrigger,
                         const char16_t* pszTriggerValue, const char16_t* pszTarget,
                         const char16_t* pszTargetValue)
    {
        const FeatureId oTrigger{CVString(pszTrigger)};
        const FeatureId oTarget{CVString(pszTarget)};
        oConstraints.AddConstraintDefinition(
            SharedPtr<ConstraintMkIIDefinition>(new ConstraintMkIIDefinition(
                Condition(oTrigger, EQUAL_TO, ValueId(oTrigger, CVString(pszTriggerValue)),
                          ConditionOptions()),
                Condition(oTarget, NOT_EQUAL_TO, ValueId(oTarget, CVString(pszTargetValue)),
                          ConditionOptions()),
                ConstraintMkIIOptions())));
    }
};

/// One current setting: its path, its value and what the capabilities
/// support.
struct SettingRow
{
    FeatureIdWithContext oPath;
    std::string sPath;
    std::string sValue;
    std::string sSupported;
    std::vector<ValueId> voOptions;
};

/// The current settings below `oList`, depth first in settings order.
void CollectSettings(DataModelManager& oModel, const ListValue& oList,
                     const FeatureIdWithContext& oParent, const std::string& sParent,
                     std::vector<SettingRow>& voRows)
{
    const Settings& oCurrent = oModel.GetCurrentSettingsRef();
    CapabilitiesManager& oCaps = oModel.GetCapabilitiesManagerRef();
    for (std::uint32_t u = 0; u < oList.GetNumberOfAttributes(); ++u)
    {
        const Attribute* poAttribute = oList.FindAttributeByIndex(u);
        if (poAttribute == nullptr || poAttribute->GetAttributeIdPtr() == nullptr ||
            poAttribute->GetAttributeValuePtr() == nullptr)
            continue;
        const std::unique_ptr<SettingIdWithContext> poPath =
            oCurrent.GetSettingIdWithContextForChild(oParent, *poAttribute->GetAttributeIdPtr(),
                                                     true);
        const auto* poFeaturePath = dynamic_cast<const FeatureIdWithContext*>(poPath.get());
        if (poFeaturePath == nullptr)
            continue;
        const AttributeValue& oValue = *poAttribute->GetAttributeValuePtr();
        const std::string sPath =
            (sParent.empty() ? "" : sParent + "/") +
            Text(FeatureId(poFeaturePath->GetSetting().GetFeatureEnum()).GetUniqueName());
        if (oValue.GetAttributeValueType() == AVTE_LISTOFATTRIBUTES)
        {
            CollectSettings(oModel, static_cast<const ListValue&>(oValue), *poFeaturePath, sPath,
                            voRows);
            continue;
        }
        SettingRow oRow{*poFeaturePath, sPath, Text(oValue.GetAsCpssString()), {}, {}};
        int iMin = 0;
        int iMax = 0;
        if (oCaps.GetOptions(*poFeaturePath, oRow.voOptions))
        {
            for (const ValueId& o : oRow.voOptions)
                oRow.sSupported += (oRow.sSupported.empty() ? "" : " ") + Text(o.GetAsCpssString());
        }
        else if (oCaps.GetIntegerRange(*poFeaturePath, iMin, iMax))
            oRow.sSupported = std::to_string(iMin) + ".." + std::to_string(iMax);
        voRows.push_back(std::move(oRow));
    }
}

std::vector<SettingRow> CollectSettings(DataModelManager& oModel)
{
    std::vector<SettingRow> voRows;
    CollectSettings(oModel, oModel.GetCurrentSettingsRef().GetRootListOfAttributes(),
                    FeatureIdWithContext(), std::string(), voRows);
    return voRows;
}

/// Makes one "name=value" change through a feature reference (a collection
/// member is named by its path, "media-col/media-size-name"), then prints
/// the other settings that the constraints changed and the values that are
/// now disabled, with the texts of their states. Answers false when the
/// change could not be made.
bool ApplyChange(DataModelManager& oModel, const std::string& sChange)
{
    std::printf("set %s\n", sChange.c_str());
    const std::size_t uEquals = sChange.find('=');
    const std::vector<SettingRow> voBefore = CollectSettings(oModel);
    const SettingRow* poRow = nullptr;
    if (uEquals != std::string::npos)
        for (const SettingRow& o : voBefore)
            if (o.sPath == sChange.substr(0, uEquals))
                poRow = &o;
    if (poRow == nullptr)
    {
        std::printf("  refused: not a setting of the model (name=value)\n");
        return false;
    }
    const CVString sValue(platform::Utf8ToUtf16(sChange.substr(uEquals + 1)).c_str());
    // Only the supported values: a feature that takes values made at run
    // time would otherwise store a mistyped one.
    bool fSupported = poRow->voOptions.empty();
    for (const ValueId& o : poRow->voOptions)
        fSupported |= Text(o.GetAsCpssString()) == Text(sValue);
    if (!fSupported)
    {
        std::printf("  refused: not a supported value of %s\n", poRow->sPath.c_str());
        return false;
    }
    try
    {
        if (!poRow->voOptions.empty())
            oModel.GetOptionFeature(poRow->oPath)->SetValue(sValue, true);
        else
            oModel.GetIntegerFeature(poRow->oPath)->SetValue(std::stoi(Text(sValue)));
    }
    catch (const std::exception& o)
    {
        std::printf("  refused: %s\n", o.what());
        return false;
    }

    const std::vector<SettingRow> voAfter = CollectSettings(oModel);
    for (const SettingRow& oAfter : voAfter)
    {
        std::string sWas = "(none)";
        for (const SettingRow& oBefore : voBefore)
            if (oBefore.sPath == oAfter.sPath)
                sWas = oBefore.sValue;
        if (oAfter.sPath == poRow->sPath)
            std::printf("  %-32s %s -> %s\n", oAfter.sPath.c_str(), sWas.c_str(),
                        oAfter.sValue.c_str());
        else if (sWas != oAfter.sValue)
            std::printf("  %-32s %s -> %s (by constraints)\n", oAfter.sPath.c_str(), sWas.c_str(),
                        oAfter.sValue.c_str());
    }
    const IStateInfoManager* poStates = oModel.GetStateInfoManagerPtr();
    if (poStates == nullptr)
        return true;
    for (const SettingRow& oRow : voAfter)
    {
        if (oRow.voOptions.empty())
            continue;
        std::vector<InterpretedState> voStates;
        CVString sInfo;
        CVString sCbr;
        poStates->GetOptionInterpretedStates(oRow.oPath, oRow.voOptions, voStates, false, sInfo,
                                             sCbr);
        for (std::size_t u = 0; u < voStates.size() && u < oRow.voOptions.size(); ++u)
        {
            const InterpretedState& oState = voStates[u];
            if (!oState.IsDisabled())
                continue;
            std::string sTexts;
            if (oState.HasInfoBtnMsg())
                sTexts += " info: \"" + Text(oState.GetInfoBtnMsg()) + "\"";
            if (oState.HasCbrBtnMsg())
                sTexts += " conflict: \"" + Text(oState.GetCbrBtnMsg()) + "\"";
            std::printf("  disabled %-23s %s%s\n", oRow.sPath.c_str(),
                        Text(oRow.voOptions[u].GetAsCpssString()).c_str(),
                        sTexts.empty() ? " (no text)" : sTexts.c_str());
        }
        if (sInfo.GetLength() > 0 || sCbr.GetLength() > 0)
            std::printf("  %-32s info: \"%s\" conflict: \"%s\"\n", oRow.sPath.c_str(),
                        Text(sInfo).c_str(), Text(sCbr).c_str());
    }
    return true;
}

}  // namespace

SampleModel::SampleModel()
    : m_oStrings(m_oProduct),
      m_poSource(std::make_unique<HostDataSource>()),
      m_poMediaSource(MakeSampleMediaDataSource()),
      m_poModel(std::make_unique<DataModelManager>(DM_MODE_DOCUMENT, CVString(), m_oStrings,
                                                   nullptr, false, false))
{
    // The media handler keeps the effective media type in step with the
    // media attributes.
    std::vector<DataSource*> vpoSources{m_poSource.get(), m_poMediaSource.get(),
                                        &m_poModel->GetMediaHandler()};
    m_poModel->PopulateFromSourceData(vpoSources, false);
}

SampleModel::~SampleModel() = default;

void PrintSettings(DataModelManager& oModel, const std::string& sHeading)
{
    std::printf("%s: current settings\n", sHeading.c_str());
    for (const SettingRow& oRow : CollectSettings(oModel))
        std::printf("  %-32s %-22s supported: %s\n", oRow.sPath.c_str(), oRow.sValue.c_str(),
                    oRow.sSupported.c_str());
}

/// Lists the sample printer's model, then makes the changes in order
/// ("qdhost model name=value ..."; "demo" makes one).
int CommandModel(const Options&, const std::vector<std::string>& vsChanges)
{
    SampleModel oSample;
    DataModelManager& oModel = oSample.Get();
    PrintSettings(oModel, "model of Velkor Sample Printer");
    int iResult = 0;
    for (const std::string& sChange : vsChanges)
        if (!ApplyChange(oModel, sChange))
            iResult = 1;
    return iResult;
}

}  // namespace qdhost
