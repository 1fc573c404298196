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
#include "qdhost/inputfile.h"
#include "qdhost/json.h"
#include "qdhost/numbers.h"
#include "qdhost/qdhost.h"
#include "qdhost/samplecapabilities.h"
#include "qdhost/terminaltext.h"
#include "utilities/utilitiesdll/bytebuffer.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <fstream>
#include <iostream>
#include <limits>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <tuple>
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

/// Imports the user's constraint file, given by its machine path
/// `sWindowsPath` (the file itself, or its copy when it lies outside the
/// machine root), and repeats the reader's lines with the file named as the
/// user gave it. False when the file is not read.
bool ImportUserConstraintFile(DataModelManager& oModel, const std::u16string& sWindowsPath,
                              const std::string& sUserFile)
{
    const ReaderLinesNamingFile oLines(sWindowsPath, sUserFile);
    return !sWindowsPath.empty() && oModel.ImportXmlConstraints(CVString(sWindowsPath));
}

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
    bool fSpecified = true;
    /// The supported range of a number, or of a length in whole millimetres.
    std::optional<std::pair<long long, long long>> oRange;
    std::optional<std::pair<std::string, std::string>> oMillimetreRange;
};

/// A length in whole millimetres.
std::string Millimetres(const Dimension& o)
{
    return Text(o.GetStringValue(Dimension::UNITS_MILLIMETERS, 0, 0.5, true, false));
}

/// A list's option values as "a,b", in the list's order and each as often
/// as the list holds it.
std::string ListText(const ListOfValues& oList)
{
    if (!oList.IsSpecified())
        return std::string();
    std::string s;
    std::vector<ValueId> voValues;
    Settings::ReadListOfOptionValues(&oList, SETTING_SPECIFIED, voValues);
    for (const ValueId& o : voValues)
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
        oRow.fSpecified = oValue.IsSpecified();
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
        {
            oRow.sSupported = std::to_string(iMin) + ".." + std::to_string(iMax);
            oRow.oRange.emplace(iMin, iMax);
        }
        else if (oRow.eKind == AVTE_DIMENSION &&
                 oCaps.GetDimensionRange(*poFeaturePath, oLower, oUpper))
        {
            oRow.sSupported = Millimetres(oLower) + ".." + Millimetres(oUpper) + " mm";
            oRow.oMillimetreRange.emplace(Millimetres(oLower), Millimetres(oUpper));
        }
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
            // The range the listing gives is the one a change is held to.
            if (oRow.oRange && (*oll < oRow.oRange->first || *oll > oRow.oRange->second))
                return "out of range: the supported values are " + oRow.sSupported;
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

/// What one change did: refused (and why), or the settings it moved and the
/// values it left disabled, with the texts of their states.
struct ChangeReport
{
    struct Moved
    {
        std::string sPath;
        std::string sWas;
        std::string sNow;
        bool fByConstraints = false;
    };
    /// The value asked for did not stay: the constraints hold the setting at
    /// another, and the state of the value asked for says why where the
    /// data model has a text for it (the info-button and restriction texts).
    struct HeldAt
    {
        std::string sValue;
        std::optional<std::string> osInfo;
        std::optional<std::string> osConflict;
    };
    struct Disabled
    {
        std::string sValue;
        std::optional<std::string> osInfo;
        std::optional<std::string> osConflict;
    };
    /// One setting's disabled values and the texts of the setting's state.
    struct Held
    {
        std::string sPath;
        std::vector<Disabled> voDisabled;
        std::optional<std::pair<std::string, std::string>> oTexts;  ///< info, conflict
    };

    std::string sPath;
    std::string sValue;
    std::optional<std::string> osRefused;
    /// The exit class of a refusal: a setting the model does not have is
    /// not found; a value it does not take is refused.
    int iRefusedExit = kExitRefused;
    std::vector<Moved> voMoved;
    std::vector<Held> voHeld;
    std::optional<HeldAt> oHeldAt;
};

/// Makes one change of the setting at `sPath` (a collection member is named
/// by its path, "media-col/media-size-name") through the data model, and
/// records the other settings that the constraints changed and the values
/// that are now disabled, with the texts of their states. Answers false when
/// the change could not be made.
bool ApplyChange(DataModelManager& oModel, const std::string& sPath, const std::string& sValue,
                 ChangeReport& rReport)
{
    rReport.sPath = sPath;
    rReport.sValue = sValue;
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
        rReport.osRefused = "not a setting of the model (name=value)";
        rReport.iRefusedExit = kExitNotFound;
        return false;
    }
    try
    {
        const std::string sRefused = SetByKind(oModel, *poRow, sValue);
        if (!sRefused.empty())
        {
            rReport.osRefused = sRefused;
            return false;
        }
    }
    catch (const std::exception& o)
    {
        rReport.osRefused = o.what();
        return false;
    }

    const std::vector<SettingRow> voAfter = CollectSettings(oModel);
    // A length is held to its range as the model leaves it: the handlers may
    // turn a size whose width is its height's (a width beyond the widths
    // that is a height within the heights), and a length they leave out of
    // range is put back and refused.
    for (const SettingRow& oAfter : voAfter)
        if (oAfter.sPath == poRow->sPath && oAfter.eKind == AVTE_DIMENSION &&
            oAfter.oMillimetreRange && oAfter.fSpecified)
        {
            const double d = std::strtod(oAfter.sValue.c_str(), nullptr);
            if (d < std::strtod(oAfter.oMillimetreRange->first.c_str(), nullptr) ||
                d > std::strtod(oAfter.oMillimetreRange->second.c_str(), nullptr))
            {
                if (poRow->fSpecified)
                    SetByKind(oModel, *poRow, poRow->sValue.substr(0, poRow->sValue.find(' ')));
                rReport.osRefused = "out of range: the supported lengths are " + oAfter.sSupported;
                return false;
            }
        }
    for (const SettingRow& oAfter : voAfter)
    {
        std::string sWas = "(none)";
        for (const SettingRow& oBefore : voBefore)
            if (oBefore.sPath == oAfter.sPath)
                sWas = oBefore.sValue;
        if (oAfter.sPath == poRow->sPath)
            rReport.voMoved.push_back({oAfter.sPath, sWas, oAfter.sValue, false});
        else if (sWas != oAfter.sValue)
            rReport.voMoved.push_back({oAfter.sPath, sWas, oAfter.sValue, true});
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
        ChangeReport::Held oHeld{oRow.sPath, {}, std::nullopt};
        for (std::size_t u = 0; u < voStates.size() && u < oRow.voOptions.size(); ++u)
        {
            const InterpretedState& oState = voStates[u];
            if (!oState.IsDisabled())
                continue;
            ChangeReport::Disabled oDisabled{Text(oRow.voOptions[u].GetAsCpssString()),
                                             std::nullopt, std::nullopt};
            if (oState.HasInfoBtnMsg())
                oDisabled.osInfo = Text(oState.GetInfoBtnMsg());
            if (oState.HasCbrBtnMsg())
                oDisabled.osConflict = Text(oState.GetCbrBtnMsg());
            oHeld.voDisabled.push_back(std::move(oDisabled));
        }
        if (sInfo.GetLength() > 0 || sCbr.GetLength() > 0)
            oHeld.oTexts.emplace(Text(sInfo), Text(sCbr));
        if (!oHeld.voDisabled.empty() || oHeld.oTexts)
            rReport.voHeld.push_back(std::move(oHeld));
    }
    // An option asked for that the constraints did not let stand: the
    // setting is held, with the texts of the value's state.
    for (const SettingRow& oAfter : voAfter)
    {
        if (oAfter.sPath != poRow->sPath || oAfter.eKind != AVTE_OPTION || oAfter.sValue == sValue)
            continue;
        ChangeReport::HeldAt oHeldAt{oAfter.sValue, std::nullopt, std::nullopt};
        for (const ChangeReport::Held& oHeld : rReport.voHeld)
            for (const ChangeReport::Disabled& oDisabled : oHeld.voDisabled)
                if (oHeld.sPath == sPath && oDisabled.sValue == sValue)
                {
                    oHeldAt.osInfo = oDisabled.osInfo;
                    oHeldAt.osConflict = oDisabled.osConflict;
                }
        rReport.oHeldAt = std::move(oHeldAt);
    }
    return true;
}

/// The change as the text output shows it.
void PrintChange(const ChangeReport& o)
{
    std::printf("set %s=%s\n", o.sPath.c_str(), TerminalLine(o.sValue).c_str());
    if (o.osRefused)
    {
        std::printf("  refused: %s\n", o.osRefused->c_str());
        return;
    }
    for (const ChangeReport::Moved& oMoved : o.voMoved)
        std::printf(
            oMoved.fByConstraints ? "  %-32s %s -> %s (by constraints)\n" : "  %-32s %s -> %s\n",
            oMoved.sPath.c_str(), TerminalLine(oMoved.sWas).c_str(),
            TerminalLine(oMoved.sNow).c_str());
    for (const ChangeReport::Held& oHeld : o.voHeld)
    {
        for (const ChangeReport::Disabled& oDisabled : oHeld.voDisabled)
        {
            std::string sTexts;
            if (oDisabled.osInfo)
                sTexts += " info: \"" + *oDisabled.osInfo + "\"";
            if (oDisabled.osConflict)
                sTexts += " conflict: \"" + *oDisabled.osConflict + "\"";
            std::printf("  disabled %-23s %s%s\n", oHeld.sPath.c_str(),
                        TerminalLine(oDisabled.sValue).c_str(),
                        sTexts.empty() ? " (no text)" : TerminalLine(sTexts).c_str());
        }
        if (oHeld.oTexts)
            std::printf("  %-32s info: \"%s\" conflict: \"%s\"\n", oHeld.sPath.c_str(),
                        oHeld.oTexts->first.c_str(), oHeld.oTexts->second.c_str());
    }
    if (o.oHeldAt)
    {
        std::string sTexts;
        if (o.oHeldAt->osInfo)
            sTexts += " info: \"" + *o.oHeldAt->osInfo + "\"";
        if (o.oHeldAt->osConflict)
            sTexts += " conflict: \"" + *o.oHeldAt->osConflict + "\"";
        std::printf("  held %s at %s by the constraints:%s\n", o.sPath.c_str(),
                    o.oHeldAt->sValue.c_str(),
                    sTexts.empty() ? " (the data model gives no text)" : sTexts.c_str());
    }
}

void OptionalString(JsonWriter& oJson, const char* pszKey, const std::optional<std::string>& os)
{
    oJson.Key(pszKey);
    if (os)
        oJson.String(*os);
    else
        oJson.Null();
}

/// The change as a member of the "changes" array.
void WriteChange(JsonWriter& oJson, const ChangeReport& o)
{
    oJson.BeginObject()
        .Member("setting", o.sPath)
        .Member("value", o.sValue)
        .Member("ok", !o.osRefused);
    if (o.osRefused)
        oJson.Member("refused", *o.osRefused);
    oJson.Key("changed").BeginArray();
    for (const ChangeReport::Moved& oMoved : o.voMoved)
        oJson.BeginObject()
            .Member("setting", oMoved.sPath)
            .Member("from", oMoved.sWas)
            .Member("to", oMoved.sNow)
            .Member("byConstraints", oMoved.fByConstraints)
            .EndObject();
    oJson.EndArray().Key("disabled").BeginArray();
    for (const ChangeReport::Held& oHeld : o.voHeld)
        for (const ChangeReport::Disabled& oDisabled : oHeld.voDisabled)
        {
            oJson.BeginObject().Member("setting", oHeld.sPath).Member("value", oDisabled.sValue);
            OptionalString(oJson, "info", oDisabled.osInfo);
            OptionalString(oJson, "conflict", oDisabled.osConflict);
            oJson.EndObject();
        }
    oJson.EndArray().Key("heldAt");
    if (o.oHeldAt)
    {
        oJson.BeginObject().Member("value", o.oHeldAt->sValue);
        OptionalString(oJson, "info", o.oHeldAt->osInfo);
        OptionalString(oJson, "conflict", o.oHeldAt->osConflict);
        oJson.EndObject();
    }
    else
        oJson.Null();
    oJson.Key("states").BeginArray();
    for (const ChangeReport::Held& oHeld : o.voHeld)
        if (oHeld.oTexts)
            oJson.BeginObject()
                .Member("setting", oHeld.sPath)
                .Member("info", oHeld.oTexts->first)
                .Member("conflict", oHeld.oTexts->second)
                .EndObject();
    oJson.EndArray().EndObject();
}

const char* KindName(AttributeValueEnum e)
{
    switch (e)
    {
        case AVTE_OPTION:
            return "option";
        case AVTE_INTEGER:
            return "integer";
        case AVTE_DIMENSION:
            return "length";
        case AVTE_STRING:
            return "text";
        case AVTE_BOOLEAN:
            return "boolean";
        case AVTE_LISTOFVALUES:
            return "list";
        default:
            return "other";
    }
}

/// A whole number of millimetres as the listing shows it ("210" or "210
/// mm"), as a JSON number; the text when it is none.
void Millimetres(JsonWriter& oJson, std::string s)
{
    if (s.size() > 3 && s.compare(s.size() - 3, 3, " mm") == 0)
        s.resize(s.size() - 3);
    char* pszEnd = nullptr;
    const double d = std::strtod(s.c_str(), &pszEnd);
    if (!s.empty() && pszEnd == s.c_str() + s.size())
        oJson.Number(d);
    else
        oJson.String(s);
}

/// Each current setting as {"setting", "kind", "specified", "value" (of its
/// kind: a number, a Boolean, a list of keywords, millimetres, a text, null
/// when unspecified), "supported" (the keywords, {"min", "max"}, or null)}.
void WriteSettings(JsonWriter& oJson, DataModelManager& oModel)
{
    oJson.BeginArray();
    for (const SettingRow& oRow : CollectSettings(oModel))
    {
        oJson.BeginObject()
            .Member("setting", oRow.sPath)
            .Member("kind", KindName(oRow.eKind))
            .Member("specified", oRow.fSpecified)
            .Key("value");
        const std::optional<long long> oll =
            oRow.eKind == AVTE_INTEGER
                ? ReadWholeNumber(oRow.sValue, std::numeric_limits<long long>::min(),
                                  std::numeric_limits<long long>::max())
                : std::nullopt;
        if (!oRow.fSpecified)
            oJson.Null();
        else if (oll)
            oJson.Number(*oll);
        else if (oRow.eKind == AVTE_BOOLEAN && (oRow.sValue == "true" || oRow.sValue == "false"))
            oJson.Boolean(oRow.sValue == "true");
        else if (oRow.eKind == AVTE_LISTOFVALUES)
        {
            oJson.BeginArray();
            for (std::size_t uStart = 0; uStart < oRow.sValue.size();)
            {
                const std::size_t uComma =
                    std::min(oRow.sValue.find(',', uStart), oRow.sValue.size());
                oJson.String(oRow.sValue.substr(uStart, uComma - uStart));
                uStart = uComma + 1;
            }
            oJson.EndArray();
        }
        else if (oRow.eKind == AVTE_DIMENSION)
            Millimetres(oJson, oRow.sValue);
        else
            oJson.String(oRow.sValue);
        oJson.Key("supported");
        if (!oRow.voOptions.empty())
        {
            oJson.BeginArray();
            for (const ValueId& o : oRow.voOptions)
                oJson.String(Text(o.GetAsCpssString()));
            oJson.EndArray();
        }
        else if (oRow.oRange)
            oJson.BeginObject()
                .Member("min", oRow.oRange->first)
                .Member("max", oRow.oRange->second)
                .EndObject();
        else if (oRow.oMillimetreRange)
        {
            oJson.BeginObject().Key("minMm");
            Millimetres(oJson, oRow.oMillimetreRange->first);
            oJson.Key("maxMm");
            Millimetres(oJson, oRow.oMillimetreRange->second);
            oJson.EndObject();
        }
        else
            oJson.Null();
        oJson.EndObject();
    }
    oJson.EndArray();
}

}  // namespace

SampleModel::SampleModel(const std::string& sConstraintsFile, const std::string& sCbrFile,
                         bool fHandlers)
    : m_oStrings(m_oProduct),
      m_poApp(fHandlers ? std::make_unique<DictionaryApplicationFeatureServices>(&m_oProduct)
                        : nullptr),
      m_poSource(std::make_unique<HostDataSource>()),
      m_poModel(std::make_unique<DataModelManager>(DM_MODE_DOCUMENT, CVString(), m_oStrings,
                                                   m_poApp.get(), false,
                                                   !sConstraintsFile.empty() || !sCbrFile.empty()))
{
    std::vector<DataSource*> vpoSources{m_poSource.get()};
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
    {
        const std::u16string sWindowsPath = WindowsPathForConstraintFile(sConstraintsFile);
        const ConstraintFileCopy oCopy(sWindowsPath);
        m_fConstraintsRead = ImportUserConstraintFile(*m_poModel, sWindowsPath, sConstraintsFile);
    }
    if (!sCbrFile.empty())
        ImportCbrFile(*m_poModel, sCbrFile);
    m_poModel->FinishDeferredPopulation();
}

SampleModel::~SampleModel() = default;

void PrintSettings(DataModelManager& oModel, const std::string& sHeading)
{
    std::printf("%s: current settings\n", sHeading.c_str());
    for (const SettingRow& oRow : CollectSettings(oModel))
        std::printf("  %-32s %-22s supported: %s\n", oRow.sPath.c_str(),
                    TerminalLine(oRow.sValue).c_str(), oRow.sSupported.c_str());
}

/// Lists the sample printer's model, then makes the changes in order, each
/// "name=value" or "set name value" ("qdhost model set copies 3
/// finishings=3,13 ..."; "demo" makes one). "--constraints FILE" before the
/// changes imports a constraint file before the engine starts.
int CommandModel(const Options& oOptions, const std::vector<std::string>& vsArguments)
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
    // A constraint or restrictions file that cannot be read is said once,
    // and no model is shown. One that is no document of its kind is left
    // out: the model is shown without it, and the exit status says so.
    // A constraint file that is empty or no XML at all is said so, and not
    // handed to the readers, whose words would be of their parse.
    std::string sConstraintsProblem;
    if (!sConstraints.empty())
    {
        std::string sText;
        if (const int iExit = ReadInputFile("model", "--constraints", sConstraints, sText);
            iExit != kExitDone)
            return iExit;
        sConstraintsProblem = ConstraintFileProblem(sText);
    }
    std::string sCbrProblem;
    if (!sCbr.empty())
    {
        std::string sText;
        if (const int iExit = ReadInputFile("model", "--cbr", sCbr, sText); iExit != kExitDone)
            return iExit;
        sCbrProblem = XmlDocumentProblem(sText, "GetPrintContextBasedRestrictionsResponse");
        if (!sCbrProblem.empty())
            sCbrProblem = "--cbr " + PrintableName(sCbr) + ": " + sCbrProblem;
    }
    const std::string sCbrRead = sCbrProblem.empty() ? sCbr : std::string();
    const std::vector<std::string> vsChanges(
        vsArguments.begin() + static_cast<std::ptrdiff_t>(uFirst), vsArguments.end());
    // Changes run through the model's handlers as in a printer's model: a
    // size change shows the sizes and dimensions that follow it. Without
    // changes the listing is the sample's own, as a ticket reads it back.
    SampleModel oSample(sConstraintsProblem.empty() ? sConstraints : std::string(), sCbrRead,
                        !vsChanges.empty());
    DataModelManager& oModel = oSample.Get();
    JsonWriter oJson;
    if (oOptions.fJson)
    {
        oJson.BeginObject()
            .Member("command", "model")
            .Member("printer", kSamplePrinter)
            .Key("settings");
        WriteSettings(oJson, oModel);
        if (!sCbrRead.empty())
        {
            oJson.Key("restrictions");
            WriteCbrs(oJson, oModel);
        }
        oJson.Key("changes").BeginArray();
    }
    else
    {
        PrintSettings(oModel, "model of Velkor Sample Printer");
        if (!sCbrRead.empty())
            PrintCbrs(oModel);
    }
    int iResult = 0;
    std::string sFirstRefusal;
    for (std::size_t u = 0; u < vsChanges.size(); ++u)
    {
        const std::string& sChange = vsChanges[u];
        const std::size_t uEquals = sChange.find('=');
        ChangeReport oReport;
        bool fApplied = false;
        bool fNotAChange = false;
        if (sChange == "set" && u + 2 < vsChanges.size())
        {
            fApplied = ApplyChange(oModel, vsChanges[u + 1], vsChanges[u + 2], oReport);
            u += 2;
        }
        else if (uEquals != std::string::npos)
            fApplied = ApplyChange(oModel, sChange.substr(0, uEquals), sChange.substr(uEquals + 1),
                                   oReport);
        else
        {
            oReport.sPath = sChange;
            oReport.osRefused = "not a change (name=value or set name value)";
            oReport.iRefusedExit = kExitUsage;
            fNotAChange = true;
        }
        if (oOptions.fJson)
            WriteChange(oJson, oReport);
        else if (fNotAChange)
            std::printf("set %s\n  refused: %s\n", sChange.c_str(), oReport.osRefused->c_str());
        else
            PrintChange(oReport);
        if (!fApplied)
        {
            // The first refusal's class is the command's.
            if (sFirstRefusal.empty())
                iResult = oReport.iRefusedExit;
            if (sFirstRefusal.empty())
                sFirstRefusal =
                    "set " + oReport.sPath + ": refused: " + oReport.osRefused.value_or("");
        }
    }
    if (!oSample.ConstraintsRead() || !sConstraintsProblem.empty())
    {
        // The model was shown without the file's constraints.
        iResult = kExitBadInput;
        sFirstRefusal = "the constraint file \"" + PrintableName(sConstraints) + "\" was not read" +
                        (sConstraintsProblem.empty() ? std::string() : ": " + sConstraintsProblem);
        if (!oOptions.fJson)
            ReportError(iResult, "model", sFirstRefusal + "; the model is shown without it");
    }
    if (!sCbrProblem.empty())
    {
        // The model was shown without the file's restrictions.
        iResult = kExitBadInput;
        sFirstRefusal = sCbrProblem + "; the model is shown without it";
        if (!oOptions.fJson)
            ReportError(iResult, "model", sFirstRefusal);
    }
    if (oOptions.fJson)
    {
        std::printf("%s\n", oJson.EndArray().EndObject().Text().c_str());
        if (iResult != kExitDone)
            return ReportError(iResult, "model", sFirstRefusal);
    }
    return iResult;
}

}  // namespace qdhost
