// The sample printer as the host describes it, and the developer's command
// "model": the model's settings listed, then each change ("name=value" or
// "set name value") applied.
#include "constraintengine/condition.h"
#include "constraintengine/conditionoptions.h"
#include "constraintengine/constrainablefeature.h"
#include "constraintengine/constraintmkiidefinition.h"
#include "constraintengine/constraintmkiioptions.h"
#include "constraintengine/iconstraintsintegratormkii.h"
#include "constraintengine/interpretedstate.h"
#include "constraintengine/istateinfomanager.h"
#include "constraintengine/valset.h"
#include "datamodel/attributes/attribute.h"
#include "datamodel/attributes/attributestringconverter.h"
#include "datamodel/attributes/dimensionvalue.h"
#include "datamodel/attributes/featureid.h"
#include "datamodel/attributes/featureidlist.h"
#include "datamodel/attributes/featureidwithcontext.h"
#include "datamodel/attributes/listofvalues.h"
#include "datamodel/attributes/listvalue.h"
#include "datamodel/attributes/valueid.h"
#include "datamodel/capabilities/capabilitiesmanager.h"
#include "datamodel/datamodeldll/dictionaryapplicationfeatureservices.h"
#include "datamodel/featureref/booleanfeatureref.h"
#include "datamodel/featureref/dimensionfeatureref.h"
#include "datamodel/featureref/integerfeatureref.h"
#include "datamodel/featureref/optionfeatureref.h"
#include "datamodel/featureref/stringfeatureref.h"
#include "datamodel/settings/defaultsettings.h"
#include "datamodel/settings/settings.h"
#include "datamodel/translators/vcaptranslator.h"
#include "platform/core/text.h"
#include "qdhost/numbers.h"
#include "qdhost/qdhost.h"
#include "qdhost/samplecapabilities.h"
#include "utilities/utilitiesdll/bytebuffer.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <exception>
#include <limits>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace qdhost
{
namespace
{

using namespace DataModelIds;

/// The sample printer as it is seeded: its capabilities document
/// (tools/qdseed/sampleprinter.vcap: its job and media features with their
/// supported values, and its printer defaults, which are also its standard
/// defaults) and its constraints (tools/qdseed/sampleprinter-constraints.xml).
class HostDataSource final : public DataSource
{
public:
    void IntegrateSourceData(SourceDataIntegratorInterfaces& oInterfaces) override
    {
        ByteBuffer oDocument;
        oDocument.setWithLpbyte(reinterpret_cast<const BYTE*>(kSampleCapabilities),
                                static_cast<DWORD>(sizeof(kSampleCapabilities) - 1));
        oInterfaces.GetVcapTranslator(EVCAP_PRINTER)
            ->ImportFromBuffer(oDocument, E_INTERNAL_DATA_CURRENT_VERSION, E_ACTION_REPLACE);
        IDefaultSettings& oSets = oInterfaces.GetAdvancedDefaultSettingsInterface();
        oSets.GetSettings(DEFAULT_SETTINGS_STANDARD) = oSets.GetSettings(DEFAULT_SETTINGS_PRINTER);

        // Its constraints, as the printer is seeded with them.
        ByteBuffer oConstraints;
        oConstraints.setWithLpbyte(reinterpret_cast<const BYTE*>(kSampleConstraints),
                                   static_cast<DWORD>(sizeof(kSampleConstraints) - 1));
        oInterfaces.ImportXmlConstraints(oConstraints);
    }
    void UpdateCurrentSettings(FeatureServices&) override {}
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
    AttributeValueEnum eKind = AVTE_UNSPECIFIED;
};

/// A length in whole millimetres.
std::string Millimetres(const Dimension& o)
{
    return Text(o.GetStringValue(Dimension::UNITS_MILLIMETERS, 0, 0.5, true, false));
}

/// A list's option values as "a,b".
std::string ListText(const ListOfValues& oList)
{
    if (!oList.IsSpecified())
        return std::string();
    std::string s;
    const ValSet oValues(oList);
    for (const ValueId& o : oValues.GetValues())
        if (o.GetValueEnum() != VAL_UNSPECIFIED)
            s += (s.empty() ? "" : ",") + Text(o.GetAsCpssString());
    return s;
}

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
        SettingRow oRow{*poFeaturePath,
                        sPath,
                        Text(oValue.GetAsCpssString()),
                        {},
                        {},
                        oValue.GetAttributeValueType()};
        if (!oValue.IsSpecified())
            oRow.sValue = "(unspecified)";
        else if (oRow.eKind == AVTE_LISTOFVALUES)
            oRow.sValue = ListText(static_cast<const ListOfValues&>(oValue));
        else if (oRow.eKind == AVTE_DIMENSION)
            oRow.sValue =
                Millimetres(static_cast<const DimensionValue&>(oValue).GetDimensionValue()) + " mm";
        int iMin = 0;
        int iMax = 0;
        Dimension oLower;
        Dimension oUpper;
        if (oCaps.GetOptions(*poFeaturePath, oRow.voOptions))
        {
            for (const ValueId& o : oRow.voOptions)
                oRow.sSupported += (oRow.sSupported.empty() ? "" : " ") + Text(o.GetAsCpssString());
        }
        else if (oCaps.GetIntegerRange(*poFeaturePath, iMin, iMax))
            oRow.sSupported = std::to_string(iMin) + ".." + std::to_string(iMax);
        else if (oRow.eKind == AVTE_DIMENSION &&
                 oCaps.GetDimensionRange(*poFeaturePath, oLower, oUpper))
            oRow.sSupported = Millimetres(oLower) + ".." + Millimetres(oUpper) + " mm";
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

/// Stores the text `sValue` in the setting of `oRow` by the setting's kind:
/// an option or a list "a,b" of supported options, a number, a length in
/// millimetres, a text or a flag. Answers the reason when it cannot.
std::string SetByKind(DataModelManager& oModel, const SettingRow& oRow, const std::string& sValue)
{
    const CVString sText(platform::Utf8ToUtf16(sValue).c_str());
    const auto fnSupported = [&](const std::string& sOption, ValueId& oFound)
    {
        for (const ValueId& o : oRow.voOptions)
            if (Text(o.GetAsCpssString()) == sOption)
            {
                oFound = o;
                return true;
            }
        return false;
    };
    // Only whole texts are numbers and lengths: "5x" is refused, not read
    // as 5.
    const auto fnNumber = [&](double& d)
    {
        std::size_t uUsed = 0;
        try
        {
            d = std::stod(sValue, &uUsed);
        }
        catch (const std::exception&)
        {
            return false;
        }
        return uUsed == sValue.size();
    };
    if (oRow.eKind == AVTE_LISTOFVALUES)
    {
        // Only the supported values: a feature that takes values made at
        // run time would otherwise store a mistyped one.
        std::vector<ValueId> voValues;
        for (std::size_t uStart = 0; uStart <= sValue.size();)
        {
            const std::size_t uComma = std::min(sValue.find(',', uStart), sValue.size());
            ValueId oFound;
            if (!fnSupported(sValue.substr(uStart, uComma - uStart), oFound))
                return "not a supported value of " + oRow.sPath;
            voValues.push_back(oFound);
            uStart = uComma + 1;
        }
        oModel.GetCurrentSettingsRef().SetListOfOptionValues(oRow.oPath, voValues);
        oModel.NotifyObservers();
        return std::string();
    }
    if (!oRow.voOptions.empty())
    {
        ValueId oFound;
        if (!fnSupported(sValue, oFound))
            return "not a supported value of " + oRow.sPath;
        oModel.GetOptionFeature(oRow.oPath)->SetValue(sText, true);
        return std::string();
    }
    double d = 0;
    switch (oRow.eKind)
    {
        case AVTE_INTEGER:
        {
            // Read whole and within 32 bits: "1-2", "5-" and 20 digits are
            // refused, never cut short.
            const std::optional<long long> oll =
                ReadWholeNumber(sValue, std::numeric_limits<std::int32_t>::min(),
                                std::numeric_limits<std::int32_t>::max());
            if (!oll)
                return WholeNumberProblem(sValue, std::numeric_limits<std::int32_t>::min(),
                                          std::numeric_limits<std::int32_t>::max());
            oModel.GetIntegerFeature(oRow.oPath)->SetValue(static_cast<std::int32_t>(*oll));
            return std::string();
        }
        case AVTE_DIMENSION:
            if (!fnNumber(d))
                return "not a length in millimetres";
            oModel.GetDimensionFeature(oRow.oPath)
                ->SetValue(Dimension(d, Dimension::UNITS_MILLIMETERS));
            return std::string();
        case AVTE_STRING:
            oModel.GetStringFeature(oRow.oPath)->SetValue(sText);
            return std::string();
        case AVTE_BOOLEAN:
            if (sValue != "true" && sValue != "false")
                return "not true or false";
            oModel.GetBooleanFeature(oRow.oPath)->SetValue(sValue == "true");
            return std::string();
        default:
            return "a setting of a kind the command does not change";
    }
}

/// Makes one change of the setting at `sPath` (a collection member is named
/// by its path, "media-col/media-size-name") through the data model, then
/// prints the other settings that the constraints changed and the values
/// that are now disabled, with the texts of their states. Answers false when
/// the change could not be made.
bool ApplyChange(DataModelManager& oModel, const std::string& sPath, const std::string& sValue)
{
    std::printf("set %s=%s\n", sPath.c_str(), sValue.c_str());
    const std::vector<SettingRow> voBefore = CollectSettings(oModel);
    const SettingRow* poRow = nullptr;
    for (const SettingRow& o : voBefore)
        if (o.sPath == sPath)
            poRow = &o;
    // An option that holds no value yet (the job's size option of a printer
    // whose defaults name the size otherwise) is a setting too when the
    // capabilities offer values for it.
    SettingRow oUnset;
    if (poRow == nullptr)
    {
        FeatureIdWithContext oPath;
        if (AttributeStringConverter().CreateFeatureIdWithContextFromAttributeString(
                CVString(platform::Utf8ToUtf16(sPath).c_str()), oPath) &&
            oModel.GetCapabilitiesManagerRef().IsFeatureSupported(oPath, true, true) &&
            oModel.GetCapabilitiesManagerRef().GetOptions(oPath, oUnset.voOptions) &&
            !oUnset.voOptions.empty())
        {
            oUnset.oPath = oPath;
            oUnset.sPath = sPath;
            oUnset.sValue = "(none)";
            oUnset.eKind = AVTE_OPTION;
            poRow = &oUnset;
        }
    }
    if (poRow == nullptr)
    {
        std::printf("  refused: not a setting of the model (name=value)\n");
        return false;
    }
    try
    {
        const std::string sRefused = SetByKind(oModel, *poRow, sValue);
        if (!sRefused.empty())
        {
            std::printf("  refused: %s\n", sRefused.c_str());
            return false;
        }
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

SampleModel::SampleModel(const std::string& sConstraintsFile, const std::string& sCbrFile,
                         bool fHandlers)
    : m_oStrings(m_oProduct),
      m_poApp(fHandlers ? std::make_unique<DictionaryApplicationFeatureServices>(&m_oProduct)
                        : nullptr),
      m_poSource(std::make_unique<HostDataSource>()),
      m_poMediaSource(MakeSampleMediaDataSource()),
      m_poModel(std::make_unique<DataModelManager>(DM_MODE_DOCUMENT, CVString(), m_oStrings,
                                                   m_poApp.get(), false,
                                                   !sConstraintsFile.empty() || !sCbrFile.empty()))
{
    m_poKinds = MakeSampleKindsDataSource();
    std::vector<DataSource*> vpoSources{m_poSource.get(), m_poKinds.get(), m_poMediaSource.get()};
    if (fHandlers)
        // The model's own sources (the media handler and the restriction
        // source among them) and its handlers.
        m_poModel->PopulateFromSourceData(vpoSources, true);
    else
    {
        // The media handler keeps the effective media type in step with the
        // media attributes.
        vpoSources.push_back(&m_poModel->GetMediaHandler());
        if (!sCbrFile.empty())
            vpoSources.push_back(&m_poModel->GetCbrDataSource());
        m_poModel->PopulateFromSourceData(vpoSources, false);
    }
    if (sConstraintsFile.empty() && sCbrFile.empty())
        return;
    if (!sConstraintsFile.empty())
        m_poModel->ImportXmlConstraints(CVString(WindowsPathForConstraintFile(sConstraintsFile)));
    if (!sCbrFile.empty())
        ImportCbrFile(*m_poModel, sCbrFile);
    m_poModel->FinishDeferredPopulation();
}

SampleModel::~SampleModel() = default;

void PrintSettings(DataModelManager& oModel, const std::string& sHeading)
{
    std::printf("%s: current settings\n", sHeading.c_str());
    for (const SettingRow& oRow : CollectSettings(oModel))
        std::printf("  %-32s %-22s supported: %s\n", oRow.sPath.c_str(), oRow.sValue.c_str(),
                    oRow.sSupported.c_str());
}

/// Lists the sample printer's model, then makes the changes in order, each
/// "name=value" or "set name value" ("qdhost model set copies 3
/// finishings=3,13 ..."; "demo" makes one). "--constraints FILE" before the
/// changes imports a constraint file before the engine starts.
int CommandModel(const Options&, const std::vector<std::string>& vsArguments)
{
    // "--constraints FILE", "--cbr FILE", "--app NAME", "--at TIME" first:
    // the files join the model's constraints before the engine starts.
    std::string sConstraints, sCbr, sApplication, sAt;
    std::size_t uFirst = 0;
    for (; uFirst < vsArguments.size(); uFirst += 2)
    {
        const std::string& s = vsArguments[uFirst];
        std::string* psValue = s == "--constraints" ? &sConstraints
                               : s == "--cbr"       ? &sCbr
                               : s == "--app"       ? &sApplication
                               : s == "--at"        ? &sAt
                                                    : nullptr;
        if (psValue == nullptr)
            break;
        if (uFirst + 1 >= vsArguments.size())
            return kExitUsage;
        *psValue = vsArguments[uFirst + 1];
    }
    // "--at" given, even empty, names the moment; without it the clock runs.
    std::optional<std::string> osAt;
    for (std::size_t u = 0; u < uFirst; u += 2)
        if (vsArguments[u] == "--at")
            osAt = vsArguments[u + 1];
    if (!SetCbrContext(sApplication, osAt))
        return kExitUsage;
    const std::vector<std::string> vsChanges(
        vsArguments.begin() + static_cast<std::ptrdiff_t>(uFirst), vsArguments.end());
    // Changes run through the model's handlers as in a printer's model: a
    // size change shows the sizes and dimensions that follow it. Without
    // changes the listing is the sample's own, as a ticket reads it back.
    SampleModel oSample(sConstraints, sCbr, !vsChanges.empty());
    DataModelManager& oModel = oSample.Get();
    PrintSettings(oModel, "model of Velkor Sample Printer");
    if (!sCbr.empty())
        PrintCbrs(oModel);
    int iResult = 0;
    for (std::size_t u = 0; u < vsChanges.size(); ++u)
    {
        const std::string& sChange = vsChanges[u];
        const std::size_t uEquals = sChange.find('=');
        bool fApplied = false;
        if (sChange == "set" && u + 2 < vsChanges.size())
        {
            fApplied = ApplyChange(oModel, vsChanges[u + 1], vsChanges[u + 2]);
            u += 2;
        }
        else if (uEquals != std::string::npos)
            fApplied = ApplyChange(oModel, sChange.substr(0, uEquals), sChange.substr(uEquals + 1));
        else
            std::printf("set %s\n  refused: not a change (name=value or set name value)\n",
                        sChange.c_str());
        if (!fApplied)
            iResult = kExitRefused;
    }
    return iResult;
}

}  // namespace qdhost
