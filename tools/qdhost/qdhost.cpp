// The host program: plays the print system on a machine root of its own.
//
// Its print-system commands reach the driver only through the libraries'
// exported entries, as the print system does: "load PRINTER" loads the
// printer's core driver (the driver's configuration file), which loads the
// driver's UI plug-in and drives it; "create CLSID IID" asks the plug-in's
// factory for one object; "unload-check" asks whether the plug-in may be
// unloaded and whether its owner thread runs; "libraries" loads the driver's
// libraries by their module names. "demo" (the default) runs the main job as
// far as it exists, each step as a qdhost process of its own, so that each has
// its own execution context. The developer's command "model" links the data
// model directly and lists the sample printer's model, then applies each
// "name=value" given after it through the feature references and prints what
// the constraints changed and which values they disable; "ticket" writes the
// model's job ticket to standard output as a ticket file holds it, "ticket
// --pjl" in the PJL form the print stream carries ("--pretty" indents either),
// and "ticket --import FILE" reads a ticket file into the model and lists the
// settings as "model" does.
//
// Global options, before the command: --root DIR (the machine root), --user
// NAME (the thread runs as that user), --context spooler|application|isolation,
// --json (one JSON document on standard output), --trace FILE (each call with
// its time appended to FILE).
//
// Exit status: 0 success; 2 usage; 3 a print-system call failed (printer,
// driver); 4 a library or one of its entries is missing; 5 a call into the
// driver failed; 6 the plug-in refused to be unloaded or its owner thread did
// not end; 7 a ticket file could not be read, or the job-ticket translator
// refused it or failed to write the ticket.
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
#include "datamodel/datamodeldll/datamodelmanager.h"
#include "datamodel/featureref/integerfeatureref.h"
#include "datamodel/featureref/optionfeatureref.h"
#include "datamodel/settings/defaultsettings.h"
#include "datamodel/settings/settings.h"
#include "datamodel/translators/vpiftranslator.h"
#include "environment/productdata.h"
#include "platform/com/guid.h"
#include "platform/com/unknown.h"
#include "platform/core/text.h"
#include "platform/identity/identity.h"
#include "platform/modules/moduleloader.h"
#include "platform/printsystem/printoeminterfaces.h"
#include "platform/printsystem/printsystem.h"
#include "platform/threads/currentthread.h"
#include "qdcoredrv/coredriver.h"
#include "utilities/debuggingandexceptions/velkorexception.h"
#include "utilities/utilitiesdll/bytebuffer.h"
#include "utilities/utilitiesdll/idatasource.h"
#include "utilities/utilitiesdll/productstringloader.h"

#include <cerrno>
#include <chrono>
#include <climits>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <exception>
#include <optional>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <utility>
#include <vector>

extern char** environ;

namespace
{

using namespace DataModelIds;

constexpr int kExitSuccess = 0;
constexpr int kExitUsage = 2;
constexpr int kExitPrintSystem = 3;
constexpr int kExitModule = 4;
constexpr int kExitCall = 5;
constexpr int kExitUnload = 6;
constexpr int kExitTicket = 7;

std::string Text(const CVString& s)
{
    return platform::Utf16ToUtf8(s.GetView());
}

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

/// The sample printer's data model, populated from the host's data source.
class SampleModel
{
public:
    SampleModel()
        : m_oStrings(m_oProduct),
          m_oModel(DM_MODE_DOCUMENT, CVString(), m_oStrings, nullptr, false, false)
    {
        std::vector<DataSource*> vpoSources{&m_oSource};
        m_oModel.PopulateFromSourceData(vpoSources, false);
    }
    SampleModel(const SampleModel&) = delete;
    SampleModel& operator=(const SampleModel&) = delete;

    DataModelManager& Get() { return m_oModel; }

private:
    ProductData m_oProduct;
    ProductStringLoader m_oStrings;
    HostDataSource m_oSource;
    DataModelManager m_oModel;
};

/// Prints the heading, then each current setting with its value and what
/// the capabilities support.
void PrintSettings(DataModelManager& oModel, const std::string& sHeading)
{
    std::printf("%s: current settings\n", sHeading.c_str());
    for (const SettingRow& oRow : CollectSettings(oModel))
        std::printf("  %-32s %-22s supported: %s\n", oRow.sPath.c_str(), oRow.sValue.c_str(),
                    oRow.sSupported.c_str());
}

/// Lists the sample printer's model, then makes the changes in order
/// ("qdhost model name=value ..."; "demo" makes one).
int ListModel(const std::vector<std::string>& vsChanges)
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

/// A ticket file larger than this is refused before it is parsed: a job
/// ticket is a few kilobytes, and a device or a runaway file would otherwise
/// be read whole into memory.
constexpr std::size_t kMaxTicketFileBytes = 16u * 1024u * 1024u;

/// What `ticket` was asked for.
struct TicketRequest
{
    bool fPjl = false;
    bool fPretty = false;
    std::optional<std::string> osImport;
};

/// The arguments after "ticket": "--pjl" (also "pjl") and "--pretty" in any
/// order, or "--import FILE" alone. Empty when they are not such a form.
std::optional<TicketRequest> ParseTicketArguments(const std::vector<std::string>& vsArguments)
{
    TicketRequest oRequest;
    for (std::size_t u = 0; u < vsArguments.size(); ++u)
    {
        const std::string& s = vsArguments[u];
        if (s == "--pjl" || s == "pjl")
            oRequest.fPjl = true;
        else if (s == "--pretty")
            oRequest.fPretty = true;
        else if (s == "--import" && u + 1 < vsArguments.size() && !oRequest.osImport)
            oRequest.osImport = vsArguments[++u];
        else
            return std::nullopt;
    }
    if (oRequest.osImport && (oRequest.fPjl || oRequest.fPretty))
        return std::nullopt;
    return oRequest;
}

/// Writes the sample printer's job ticket to standard output, byte for byte
/// as the translator made it: the document as a ticket file holds it (the
/// file channel, which never carries a job's passwords), or with `fPjl` the
/// PJL comment lines the print stream carries (the print channel).
int WriteTicket(bool fPjl, bool fPretty)
{
    SampleModel oSample;
    const std::unique_ptr<VpifTranslator> poTicket =
        oSample.Get().GetVpifTranslator(fPjl ? FPE_VPIF_PRINT_FEATURES : FPE_VPIF_FILE_FEATURES);
    if (poTicket == nullptr)
    {
        std::fprintf(stderr, "qdhost: ticket: no job-ticket translator\n");
        return kExitCall;
    }
    ByteBuffer oTicket;
    try
    {
        poTicket->ExportToBuffer(
            oTicket,
            fPjl ? AttributeTranslatorForXml::E_EACH_LINE_STARTS_WITH_VCPT_PJL_COMMENT
                 : AttributeTranslatorForXml::E_RAW_XML_OUTPUT,
            fPretty);
    }
    catch (const VpifParseException& o)
    {
        std::fprintf(stderr, "qdhost: ticket: the job-ticket translator failed: code %d %s\n",
                     static_cast<int>(o.GetCode()), Text(o.GetCodeString()).c_str());
        return kExitTicket;
    }
    if (std::fwrite(oTicket.data(), 1, oTicket.size(), stdout) != oTicket.size() ||
        std::fflush(stdout) != 0)
    {
        std::fprintf(stderr, "qdhost: ticket: cannot write to standard output: %s\n",
                     std::strerror(errno));
        return kExitTicket;
    }
    return kExitSuccess;
}

/// The whole file into `rvbContent`; false, with the reason in `rsError`,
/// when it cannot be read or is larger than `kMaxTicketFileBytes`.
bool ReadTicketFile(const std::string& sPath, ByteBuffer& rvbContent, std::string& rsError)
{
    FILE* pFile = std::fopen(sPath.c_str(), "rb");
    if (pFile == nullptr)
    {
        rsError = std::strerror(errno);
        return false;
    }
    std::vector<unsigned char> vb(64 * 1024);
    bool fRead = true;
    while (fRead)
    {
        const std::size_t c = std::fread(vb.data(), 1, vb.size(), pFile);
        rvbContent.insert(rvbContent.end(), vb.begin(),
                          vb.begin() + static_cast<std::ptrdiff_t>(c));
        if (rvbContent.size() > kMaxTicketFileBytes)
        {
            rsError = "larger than " + std::to_string(kMaxTicketFileBytes) + " bytes";
            fRead = false;
        }
        else if (c < vb.size())
        {
            if (std::ferror(pFile) != 0)
                rsError = std::strerror(errno);
            fRead = false;
        }
    }
    std::fclose(pFile);
    return rsError.empty();
}

/// Reads a ticket file into the sample printer's model through the job-ticket
/// translator (the file channel), then lists the settings as "model" does.
int ImportTicket(const std::string& sPath)
{
    ByteBuffer oTicket;
    std::string sError;
    if (!ReadTicketFile(sPath, oTicket, sError))
    {
        std::fprintf(stderr, "qdhost: ticket --import %s: cannot read the file: %s\n",
                     sPath.c_str(), sError.c_str());
        return kExitTicket;
    }
    SampleModel oSample;
    DataModelManager& oModel = oSample.Get();
    const std::unique_ptr<VpifTranslator> poTicket =
        oModel.GetVpifTranslator(FPE_VPIF_FILE_FEATURES);
    if (poTicket == nullptr)
    {
        std::fprintf(stderr, "qdhost: ticket: no job-ticket translator\n");
        return kExitCall;
    }
    try
    {
        poTicket->ImportFromBuffer(oTicket, E_EXTERNAL_DATA_MAY_BE_OLD_VERSION, E_ACTION_REPLACE);
    }
    catch (const VpifParseException& o)
    {
        std::fprintf(stderr,
                     "qdhost: ticket --import %s: the job-ticket translator refused the file: "
                     "code %d %s\n",
                     sPath.c_str(), static_cast<int>(o.GetCode()), Text(o.GetCodeString()).c_str());
        return kExitTicket;
    }
    try
    {
        PrintSettings(oModel, "model of Velkor Sample Printer with the ticket " + sPath);
    }
    catch (const std::exception& o)
    {
        std::fprintf(stderr, "qdhost: ticket --import %s: cannot list the settings: %s\n",
                     sPath.c_str(), o.what());
        return kExitTicket;
    }
    return kExitSuccess;
}

int LoadLibraries()
{
    int iResult = 0;
    for (const char16_t* pszName :
         {u"qdsupport.dll", u"qdengine.dll", u"qdticket.dll", u"qdrender.dll", u"qdui.dll"})
    {
        HMODULE hModule = platform::LoadLibrary(pszName);
        const std::string sName = platform::Utf16ToUtf8(pszName);
        if (hModule == nullptr)
        {
            std::printf("%-14s %s\n", sName.c_str(), platform::GetLastLoadErrorText().c_str());
            iResult = 4;
            continue;
        }
        std::printf("%-14s loaded as %s\n", sName.c_str(),
                    platform::Utf16ToUtf8(platform::GetModuleFileName(hModule)).c_str());
        platform::FreeLibrary(hModule);
    }
    return iResult;
}

// ---- print-system commands --------------------------------------------------

constexpr const char16_t* kPluginModule = u"qdui.dll";
constexpr const char* kSamplePrinter = "Velkor Sample Printer";

struct Options
{
    std::string sRoot;
    std::string sUser;
    std::string sContext;
    bool fJson = false;
    std::string sTrace;
};

std::string Hex(HRESULT hr)
{
    char ach[16];
    std::snprintf(ach, sizeof ach, "0x%08X", static_cast<unsigned>(hr));
    return ach;
}

std::string HResultText(HRESULT hr)
{
    const std::string sName = platform::GetHResultName(hr);
    return sName.empty() ? Hex(hr) : Hex(hr) + " " + sName;
}

std::string JsonString(const std::string& s)
{
    std::string sOut = "\"";
    for (const char c : s)
    {
        if (c == '"' || c == '\\')
        {
            sOut += '\\';
            sOut += c;
        }
        else if (static_cast<unsigned char>(c) < 0x20)
        {
            char ach[8];
            std::snprintf(ach, sizeof ach, "\\u%04x", static_cast<unsigned>(c));
            sOut += ach;
        }
        else
            sOut += c;
    }
    return sOut + "\"";
}

/// The calls of one command: printed as they happen (text) or gathered into
/// one document (--json), and traced.
class Report
{
public:
    Report(const Options& oOptions, std::string sCommand)
        : m_oOptions(oOptions), m_sCommand(std::move(sCommand))
    {
        if (!m_oOptions.fJson)
            std::printf("%s\n", m_sCommand.c_str());
    }

    void Step(const char* pszCall, HRESULT hr, const std::string& sAnswer)
    {
        m_vsCalls.emplace_back(pszCall);
        m_vhr.push_back(hr);
        if (m_oOptions.fJson)
            m_vsJsonSteps.push_back("{\"call\":" + JsonString(pszCall) +
                                    ",\"hr\":" + JsonString(Hex(hr)) +
                                    ",\"name\":" + JsonString(platform::GetHResultName(hr)) +
                                    ",\"answer\":" + JsonString(sAnswer) + "}");
        else
            std::printf("  %-46s %-30s %s\n", pszCall, HResultText(hr).c_str(), sAnswer.c_str());
        Trace(pszCall, hr, sAnswer);
    }

    static void Callback(void* pvContext, const char* pszCall, HRESULT hr, const char* pszAnswer)
    {
        static_cast<Report*>(pvContext)->Step(pszCall, hr, pszAnswer);
    }

    /// The call that gave `hr` first, or empty.
    std::string FailingCall(HRESULT hr) const
    {
        for (std::size_t i = 0; i < m_vhr.size(); ++i)
            if (m_vhr[i] == hr)
                return m_vsCalls[i];
        return std::string();
    }

    int Finish(HRESULT hr, int iExit)
    {
        if (m_oOptions.fJson)
        {
            std::string s = "{\"command\":" + JsonString(m_sCommand) + ",\"steps\":[";
            for (std::size_t i = 0; i < m_vsJsonSteps.size(); ++i)
                s += (i == 0 ? "" : ",") + m_vsJsonSteps[i];
            s += "],\"result\":" + JsonString(Hex(hr)) +
                 ",\"resultName\":" + JsonString(platform::GetHResultName(hr)) +
                 ",\"exit\":" + std::to_string(iExit) + "}";
            std::printf("%s\n", s.c_str());
        }
        else if (FAILED(hr))
            std::printf("  failed: %s (exit status %d)\n", HResultText(hr).c_str(), iExit);
        std::fflush(stdout);
        return iExit;
    }

private:
    void Trace(const char* pszCall, HRESULT hr, const std::string& sAnswer)
    {
        if (m_oOptions.sTrace.empty())
            return;
        FILE* pFile = std::fopen(m_oOptions.sTrace.c_str(), "a");
        if (pFile == nullptr)
            return;
        const auto oNow = std::chrono::system_clock::now();
        const long long llMs =
            std::chrono::duration_cast<std::chrono::milliseconds>(oNow.time_since_epoch()).count();
        std::fprintf(pFile, "%lld %d %s: %s %s -> %s\n", llMs, static_cast<int>(getpid()),
                     m_sCommand.c_str(), pszCall, HResultText(hr).c_str(), sAnswer.c_str());
        std::fclose(pFile);
    }

    const Options& m_oOptions;
    std::string m_sCommand;
    std::vector<std::string> m_vsCalls;
    std::vector<HRESULT> m_vhr;
    std::vector<std::string> m_vsJsonSteps;
};

/// The exit status for the call that failed first.
int ExitForCall(const std::string& sCall)
{
    if (sCall.rfind("OpenPrinter", 0) == 0 || sCall.rfind("GetPrinterDriver", 0) == 0)
        return kExitPrintSystem;
    if (sCall.rfind("LoadLibrary", 0) == 0 || sCall.rfind("GetProcAddress", 0) == 0 ||
        sCall.rfind("FreeLibrary", 0) == 0)
        return kExitModule;
    if (sCall.rfind("DllCanUnloadNow", 0) == 0 || sCall.rfind("owner thread", 0) == 0)
        return kExitUnload;
    return kExitCall;
}

/// The configuration file of the printer's driver, the core driver.
bool GetConfigFile(Report& rReport, const std::u16string& sPrinter, std::u16string& rsConfigFile,
                   int& riExit)
{
    HANDLE hPrinter = nullptr;
    DWORD dwError = platform::OpenPrinter(sPrinter.c_str(), &hPrinter, nullptr);
    if (dwError != ERROR_SUCCESS)
    {
        const HRESULT hr = HRESULT_FROM_WIN32(static_cast<LSTATUS>(dwError));
        rReport.Step("OpenPrinter", hr, platform::Utf16ToUtf8(sPrinter));
        riExit = rReport.Finish(hr, kExitPrintSystem);
        return false;
    }
    DWORD cbNeeded = 0;
    platform::GetPrinterDriver(hPrinter, nullptr, 2, nullptr, 0, &cbNeeded);
    std::vector<BYTE> vb(cbNeeded == 0 ? 1 : cbNeeded);
    dwError = platform::GetPrinterDriver(hPrinter, nullptr, 2, vb.data(), cbNeeded, &cbNeeded);
    platform::ClosePrinter(hPrinter);
    const auto* poInfo = reinterpret_cast<const platform::DRIVER_INFO_2W*>(vb.data());
    if (dwError != ERROR_SUCCESS || poInfo->pConfigFile == nullptr)
    {
        const HRESULT hr = HRESULT_FROM_WIN32(
            static_cast<LSTATUS>(dwError == ERROR_SUCCESS ? ERROR_FILE_NOT_FOUND : dwError));
        rReport.Step("GetPrinterDriver(2)", hr, "no configuration file");
        riExit = rReport.Finish(hr, kExitPrintSystem);
        return false;
    }
    rsConfigFile = poInfo->pConfigFile;
    return true;
}

int CommandLoad(const Options& oOptions, const std::string& sPrinter)
{
    Report oReport(oOptions, "load " + sPrinter);
    const std::u16string sPrinter16 = platform::Utf8ToUtf16(sPrinter);
    std::u16string sConfigFile;
    int iExit = kExitSuccess;
    if (!GetConfigFile(oReport, sPrinter16, sConfigFile, iExit))
        return iExit;
    // The print system loads the driver's configuration file, the core
    // driver, which loads the plug-in.
    HMODULE hCore = platform::LoadLibrary(sConfigFile);
    oReport.Step(
        "LoadLibrary(core driver)",
        hCore != nullptr ? S_OK : HRESULT_FROM_WIN32(ERROR_MOD_NOT_FOUND),
        hCore != nullptr ? platform::Utf16ToUtf8(sConfigFile) : platform::GetLastLoadErrorText());
    if (hCore == nullptr)
        return oReport.Finish(HRESULT_FROM_WIN32(ERROR_MOD_NOT_FOUND), kExitModule);
    auto fnLoad = reinterpret_cast<PFN_QdCoreDriverLoadPlugin>(
        platform::GetProcAddress(hCore, kQdCoreDriverLoadPlugin));
    if (fnLoad == nullptr)
    {
        oReport.Step("GetProcAddress(core driver)", HRESULT_FROM_WIN32(ERROR_PROC_NOT_FOUND),
                     kQdCoreDriverLoadPlugin);
        platform::FreeLibrary(hCore);
        return oReport.Finish(HRESULT_FROM_WIN32(ERROR_PROC_NOT_FOUND), kExitModule);
    }
    const HRESULT hr = fnLoad(sPrinter16.c_str(), &Report::Callback, &oReport);
    platform::FreeLibrary(hCore);
    return oReport.Finish(hr, FAILED(hr) ? ExitForCall(oReport.FailingCall(hr)) : kExitSuccess);
}

/// Loads the plug-in and its two entries; false (and the exit status) when
/// either is missing.
bool LoadPluginEntries(Report& rReport, HMODULE& rhPlugin, PFN_DllGetClassObject& rfnGet,
                       PFN_DllCanUnloadNow& rfnCanUnload, int& riExit)
{
    rhPlugin = platform::LoadLibrary(kPluginModule);
    if (rhPlugin == nullptr)
    {
        rReport.Step("LoadLibrary(qdui.dll)", HRESULT_FROM_WIN32(ERROR_MOD_NOT_FOUND),
                     platform::GetLastLoadErrorText());
        riExit = rReport.Finish(HRESULT_FROM_WIN32(ERROR_MOD_NOT_FOUND), kExitModule);
        return false;
    }
    rReport.Step("LoadLibrary(qdui.dll)", S_OK,
                 platform::Utf16ToUtf8(platform::GetModuleFileName(rhPlugin)));
    rfnGet = reinterpret_cast<PFN_DllGetClassObject>(
        platform::GetProcAddress(rhPlugin, "DllGetClassObject"));
    rfnCanUnload = reinterpret_cast<PFN_DllCanUnloadNow>(
        platform::GetProcAddress(rhPlugin, "DllCanUnloadNow"));
    if (rfnGet == nullptr || rfnCanUnload == nullptr)
    {
        rReport.Step("GetProcAddress(COM entries)", HRESULT_FROM_WIN32(ERROR_PROC_NOT_FOUND),
                     rfnGet == nullptr ? "DllGetClassObject" : "DllCanUnloadNow");
        platform::FreeLibrary(rhPlugin);
        riExit = rReport.Finish(HRESULT_FROM_WIN32(ERROR_PROC_NOT_FOUND), kExitModule);
        return false;
    }
    return true;
}

/// A class or interface identifier: the "{...}" text or a name the print
/// system knows.
std::optional<GUID> ParseIdentifier(const std::string& s)
{
    static const struct
    {
        const char* pszName;
        GUID oGuid;
    } aoNames[] = {
        {"CLSID_OEMUI", CLSID_OEMUI},
        {"CLSID_OEMPTPROVIDER", CLSID_OEMPTPROVIDER},
        {"IUnknown", IID_IUnknown},
        {"IClassFactory", IID_IClassFactory},
        {"IPrintOemUI", IID_IPrintOemUI},
        {"IPrintOemUI2", IID_IPrintOemUI2},
        {"IPrintOemCommon", IID_IPrintOemCommon},
        {"IPrintOemUIMXDC", IID_IPrintOemUIMXDC},
        {"IPrintOemPrintTicketProvider", IID_IPrintOemPrintTicketProvider},
    };
    for (const auto& o : aoNames)
        if (s == o.pszName)
            return o.oGuid;
    return platform::TryParseGuid(s);
}

const char* CanUnloadText(HRESULT hr)
{
    return hr == S_OK ? "no objects live" : "objects live";
}

int CommandCreate(const Options& oOptions, const std::string& sClass, const std::string& sIid)
{
    Report oReport(oOptions, "create " + sClass + " " + sIid);
    const std::optional<GUID> oClsid = ParseIdentifier(sClass);
    const std::optional<GUID> oIid = ParseIdentifier(sIid);
    if (!oClsid || !oIid)
    {
        std::fprintf(stderr, "qdhost: create: not an identifier: %s\n",
                     (!oClsid ? sClass : sIid).c_str());
        return kExitUsage;
    }
    HMODULE hPlugin = nullptr;
    PFN_DllGetClassObject fnGet = nullptr;
    PFN_DllCanUnloadNow fnCanUnload = nullptr;
    int iExit = kExitSuccess;
    if (!LoadPluginEntries(oReport, hPlugin, fnGet, fnCanUnload, iExit))
        return iExit;
    void* pvFactory = nullptr;
    HRESULT hr = fnGet(*oClsid, IID_IClassFactory, &pvFactory);
    oReport.Step("DllGetClassObject", hr, platform::GuidToString(*oClsid));
    HRESULT hrResult = hr;
    if (SUCCEEDED(hr))
    {
        auto* poFactory = static_cast<IClassFactory*>(pvFactory);
        void* pv = nullptr;
        hr = poFactory->CreateInstance(nullptr, *oIid, &pv);
        hrResult = hr;
        oReport.Step("CreateInstance", hr,
                     platform::GuidToString(*oIid) + (pv != nullptr ? ": object" : ": none"));
        poFactory->Release();
        const HRESULT hrLive = fnCanUnload();
        oReport.Step("DllCanUnloadNow", hrLive, CanUnloadText(hrLive));
        if (SUCCEEDED(hr) && pv != nullptr)
        {
            const ULONG uLeft = static_cast<IUnknown*>(pv)->Release();
            oReport.Step("Release(object)", S_OK, std::to_string(uLeft) + " references left");
        }
    }
    const HRESULT hrUnload = fnCanUnload();
    oReport.Step("DllCanUnloadNow", hrUnload, CanUnloadText(hrUnload));
    if (hrUnload == S_OK)
        platform::FreeLibrary(hPlugin);
    if (FAILED(hrResult))
        return oReport.Finish(hrResult, kExitCall);
    return oReport.Finish(hrUnload == S_OK ? S_OK : QD_E_UNLOAD_REFUSED,
                          hrUnload == S_OK ? kExitSuccess : kExitUnload);
}

int CommandUnloadCheck(const Options& oOptions)
{
    Report oReport(oOptions, "unload-check");
    HMODULE hPlugin = nullptr;
    PFN_DllGetClassObject fnGet = nullptr;
    PFN_DllCanUnloadNow fnCanUnload = nullptr;
    int iExit = kExitSuccess;
    if (!LoadPluginEntries(oReport, hPlugin, fnGet, fnCanUnload, iExit))
        return iExit;
    const HRESULT hr = fnCanUnload();
    oReport.Step("DllCanUnloadNow", hr, CanUnloadText(hr));
    const DWORD cOwner = platform::CountThreadsWithDescription(u"qdui owner");
    oReport.Step("owner thread", cOwner == 0 ? S_OK : QD_E_UNLOAD_REFUSED,
                 cOwner == 0 ? "not running" : "running");
    if (hr == S_OK && cOwner == 0)
    {
        platform::FreeLibrary(hPlugin);
        oReport.Step("FreeLibrary(qdui.dll)", S_OK, "unloaded");
        return oReport.Finish(S_OK, kExitSuccess);
    }
    return oReport.Finish(QD_E_UNLOAD_REFUSED, kExitUnload);
}

// ---- the demo ---------------------------------------------------------------

/// Runs qdhost again with the same global options and `vsCommand`; its exit
/// status.
int RunStep(const Options& oOptions, const std::vector<std::string>& vsCommand)
{
    std::vector<std::string> vsArguments{"qdhost"};
    if (!oOptions.sRoot.empty())
        vsArguments.insert(vsArguments.end(), {"--root", oOptions.sRoot});
    if (!oOptions.sUser.empty())
        vsArguments.insert(vsArguments.end(), {"--user", oOptions.sUser});
    if (!oOptions.sContext.empty())
        vsArguments.insert(vsArguments.end(), {"--context", oOptions.sContext});
    if (oOptions.fJson)
        vsArguments.emplace_back("--json");
    if (!oOptions.sTrace.empty())
        vsArguments.insert(vsArguments.end(), {"--trace", oOptions.sTrace});
    vsArguments.insert(vsArguments.end(), vsCommand.begin(), vsCommand.end());
    std::vector<char*> vpsz;
    for (std::string& s : vsArguments)
        vpsz.push_back(s.data());
    vpsz.push_back(nullptr);
    std::fflush(stdout);
    pid_t pid = 0;
    if (posix_spawn(&pid, "/proc/self/exe", nullptr, nullptr, vpsz.data(), environ) != 0)
        return kExitModule;
    int iStatus = 0;
    if (waitpid(pid, &iStatus, 0) != pid || !WIFEXITED(iStatus))
        return kExitCall;
    return WEXITSTATUS(iStatus);
}

int CommandDemo(const Options& oOptions)
{
    // Each step with the heading printed before it, where the step prints
    // none of its own.
    const std::vector<std::pair<const char*, std::vector<std::string>>> voSteps = {
        {nullptr, {"load", kSamplePrinter}},
        {nullptr, {"unload-check"}},
        {nullptr, {"model", "sides=two-sided-long-edge"}},
        {"job ticket of Velkor Sample Printer in the print stream:",
         {"ticket", "--pjl", "--pretty"}},
    };
    int iResult = kExitSuccess;
    for (const auto& [pszHeading, vsStep] : voSteps)
    {
        if (pszHeading != nullptr && !oOptions.fJson)
            std::printf("%s\n", pszHeading);
        const int iStep = RunStep(oOptions, vsStep);
        if (iStep != kExitSuccess && iResult == kExitSuccess)
            iResult = iStep;
    }
    return iResult;
}

// ---- options ----------------------------------------------------------------

int Usage()
{
    std::fprintf(stderr,
                 "usage: qdhost [--root DIR] [--user NAME] "
                 "[--context spooler|application|isolation] [--json] [--trace FILE]\n"
                 "              [demo | load PRINTER | create CLSID IID | unload-check |\n"
                 "               libraries | model [name=value ...] |\n"
                 "               ticket [--pjl] [--pretty] | ticket --import FILE]\n");
    return kExitUsage;
}

/// Applies the options that change the process: the machine root, the
/// execution context and the user.
bool ApplyOptions(const Options& oOptions)
{
    if (!oOptions.sRoot.empty())
        setenv("QD_MACHINE_ROOT", oOptions.sRoot.c_str(), 1);
    if (!oOptions.sContext.empty())
    {
        platform::PrintExecutionData oData;
        if (oOptions.sContext == "spooler")
            oData.dwContext = platform::PRINT_EXECUTION_CONTEXT_SPOOLER_SERVICE;
        else if (oOptions.sContext == "application")
            oData.dwContext = platform::PRINT_EXECUTION_CONTEXT_APPLICATION;
        else if (oOptions.sContext == "isolation")
            oData.dwContext = platform::PRINT_EXECUTION_CONTEXT_SPOOLER_ISOLATION_HOST;
        else
            return false;
        platform::SetPrintExecutionData(oData);
    }
    if (!oOptions.sUser.empty())
    {
        HANDLE hToken = platform::CreateTokenHandle(
            platform::MakeLocalUserToken(platform::Utf8ToUtf16(oOptions.sUser), 1001));
        if (hToken == nullptr || !platform::ImpersonateLoggedOnUser(hToken))
            return false;
    }
    return true;
}

}  // namespace

int main(int argc, char** argv)
{
    Options oOptions;
    int i = 1;
    for (; i < argc && std::strncmp(argv[i], "--", 2) == 0; ++i)
    {
        const std::string sOption = argv[i];
        if (sOption == "--json")
        {
            oOptions.fJson = true;
            continue;
        }
        if (i + 1 >= argc)
            return Usage();
        std::string* ps = sOption == "--root"      ? &oOptions.sRoot
                          : sOption == "--user"    ? &oOptions.sUser
                          : sOption == "--context" ? &oOptions.sContext
                          : sOption == "--trace"   ? &oOptions.sTrace
                                                   : nullptr;
        if (ps == nullptr)
            return Usage();
        *ps = argv[++i];
    }
    if (!ApplyOptions(oOptions))
        return Usage();
    const std::string sCommand = i < argc ? argv[i] : "demo";
    const int cArguments = argc - i - 1;
    if (sCommand == "demo" && cArguments <= 0)
        return CommandDemo(oOptions);
    if (sCommand == "load" && cArguments == 1)
        return CommandLoad(oOptions, argv[i + 1]);
    if (sCommand == "create" && cArguments == 2)
        return CommandCreate(oOptions, argv[i + 1], argv[i + 2]);
    if (sCommand == "unload-check" && cArguments == 0)
        return CommandUnloadCheck(oOptions);
    if (sCommand == "libraries" && cArguments == 0)
        return LoadLibraries();
    if (sCommand == "model")
        return ListModel(std::vector<std::string>(argv + i + 1, argv + argc));
    if (sCommand == "ticket")
    {
        const std::optional<TicketRequest> oRequest =
            ParseTicketArguments(std::vector<std::string>(argv + i + 1, argv + argc));
        if (!oRequest)
            return Usage();
        return oRequest->osImport ? ImportTicket(*oRequest->osImport)
                                  : WriteTicket(oRequest->fPjl, oRequest->fPretty);
    }
    return Usage();
}
