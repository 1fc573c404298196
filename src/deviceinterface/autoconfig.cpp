// Auto-configuration: the rules file, its queries against the SNMP agent, the
// answer cache and the data-model update.
#include "deviceinterface/autoconfig.h"

#include "datamodel/attributes/featureid.h"
#include "datamodel/attributes/featureidwithcontext.h"
#include "datamodel/featureref/booleanfeatureref.h"
#include "datamodel/featureref/listoffeaturesref.h"
#include "datamodel/featureref/optionfeatureref.h"
#include "datamodel/settings/featureservices.h"
#include "deviceinterface/deviceendpoints.h"
#include "deviceinterface/snmpsession.h"
#include "environment/printer.h"
#include "platform/events/namedevent.h"
#include "utilities/debuggingandexceptions/basicexecutioncontext.h"
#include "utilities/debuggingandexceptions/executioncontextlifetime.h"
#include "utilities/debuggingandexceptions/velkorexception.h"
#include "utilities/debuggingandexceptions/velkorexceptionclasses.h"
#include "utilities/registry/datacache.h"
#include "utilities/utilitiesdll/codepageconversion.h"
#include "utilities/utilitiesdll/ownedcriticalresource.h"
#include "utilities/utilitiesdll/velkorutilities.h"

#include <cstdint>
#include <cstring>
#include <exception>
#include <utility>

namespace
{

// Contains the CR, so trimming the right end of a line also removes the first half of a CR LF
// ending.
constexpr std::string_view s_sWhiteSpace = " \t\r\n\v\f";

std::string_view TrimRight(std::string_view s)
{
    // For "ab" followed by a space and a CR, the last kept character is at 1 and the first 2
    // characters are returned. Blank text has no such character and gives an empty view.
    const std::size_t i = s.find_last_not_of(s_sWhiteSpace);
    return i == std::string_view::npos ? std::string_view() : s.substr(0, i + 1);
}

std::string_view TrimLeft(std::string_view s)
{
    const std::size_t i = s.find_first_not_of(s_sWhiteSpace);
    return i == std::string_view::npos ? std::string_view() : s.substr(i);
}

// Looks at the very start of the text, so an indented comment is recognised only after TrimLeft;
// ParseRules trims that way inside a rule but not where it expects a header.
bool IsSkipped(std::string_view sLine)
{
    return sLine.empty() || sLine.starts_with("comment;");
}

// Empty fields are kept: "a;;b" gives three fields and "a;" gives two. Even empty text gives one
// field, so callers may read index 0 unchecked. The fields are views into the caller's text and
// must not outlive it.
std::vector<std::string_view> Fields(std::string_view sLine)
{
    std::vector<std::string_view> vs;
    std::size_t iStart = 0;
    for (;;)
    {
        const std::size_t i = sLine.find(';', iStart);
        vs.push_back(sLine.substr(iStart, i == std::string_view::npos ? i : i - iStart));
        if (i == std::string_view::npos)
            return vs;
        iStart = i + 1;
    }
}

// The rules file is narrow text while the rules, the model name and the answers are compared as
// UTF-16, so fields are converted as they are stored or compared.
CVString Ansi(std::string_view s)
{
    return CVString(CodePageConversion::AnsiToUtf16(s));
}

// Brings object identifiers to one form, so that ".1.3.6" and "1.3.6" compare equal in the table
// walk. At most one dot is removed.
std::u16string WithoutLeadingDot(std::u16string_view s)
{
    if (!s.empty() && s.front() == u'.')
        s.remove_prefix(1);
    return std::u16string(s);
}

// Both values that Windows functions use for a failed handle are refused.
bool IsValidPrinterHandle(HANDLE h)
{
    return h != nullptr && h != INVALID_HANDLE_VALUE;
}

// The timeout of 0 makes this a poll that does not wait. A null handle counts as not set, so
// queries without a stop event run to their end.
bool IsSet(HANDLE hEvent)
{
    return hEvent != nullptr && platform::WaitForEvents(1, &hEvent, 0) == WAIT_OBJECT_0;
}

}  // namespace

// The cache value name and the seed are the same ones ProvideCacheDataBytes uses to read the
// earlier payload, so the two places have to change together.
AutoConfig::AutoConfig(const CVString& sCommunityName)
    : ThreadedBidi(DataModelIds::EVENT_UPDATE_AUTOCONFIG_DATA, DATA_MODEL_MODE_ATTACHED,
                   CVString(s_pszCacheValueName), s_dwAutoConfigCacheSeed, -1),
      m_sCommunityName(sCommunityName)
{
}

AutoConfig::~AutoConfig()
{
    // Called here and not left to the base: the download's callback works on members of this
    // class, and these are destroyed as soon as this destructor's body ends.
    ShutDownThreads();
}

// --- the rules file -------------------------------------------------------------------

LONG AutoConfig::KindOfKeyword(std::string_view sKeyword)
{
    // The position in this list is the rule type. RunRule relies on it, with 0 and 1 as single
    // values, 2 to 5 as table walks and 4 matching on the row's identifier, so entries must not be
    // reordered.
    static constexpr std::string_view s_asKeywords[] = {
        "ACF_VALUE_EQUALS_MAP",      "ACF_VALUE_CONTAINS_MAP",
        "ACF_SEQUENCE_EQUALS",       "ACF_SEQUENCE_CONTAINS",
        "ACF_SEQUENCE_CONTAINS_OID", "ACF_SEQUENCE_CONTAINS_PRIORITY_MATCH"};
    for (std::size_t i = 0; i < std::size(s_asKeywords); ++i)
        if (sKeyword == s_asKeywords[i])
            return static_cast<LONG>(i);
    return -1;
}

// Returns the token with its stars, or an empty string if there is none. In "1.3.*VAR1*.2" the
// token starts at 4 and the last star is at 9, which gives the 6 characters "*VAR1*". The limit of
// iStart + 4 keeps the opening star from being taken as the closing one.
CVString AutoConfig::VariableToken(const CVString& sText)
{
    const std::u16string_view s = sText.GetView();
    const std::size_t iStart = s.find(u"*VAR");
    if (iStart == std::u16string_view::npos)
        return CVString();
    const std::size_t iLast = s.rfind(u'*');
    // "*VAR" without a closing star after it: the token runs to the end.
    if (iLast == std::u16string_view::npos || iLast < iStart + 4)
        return CVString(s.substr(iStart));
    return CVString(s.substr(iStart, iLast - iStart + 1));
}

bool AutoConfig::ParseRules(std::string_view sText, const CVString& sModelName, bool bFirstRun,
                            std::vector<AutoConfigInfo>& voRules, std::string& sProblem)
{
    sProblem.clear();
    if (sText.size() > s_cbMaxRulesFile)
    {
        sProblem = "the rules file is larger than 1 MiB";
        return false;
    }
    // Rules are collected here first and reach voRules only when the complete text was accepted,
    // so a failure on a late line leaves the caller's list as it was.
    std::vector<AutoConfigInfo> voParsed;
    AutoConfigInfo* poRule = nullptr;  // the rule whose entries are read
    std::size_t iLineStart = 0;
    int iLine = 0;
    const auto Fail = [&sProblem, &iLine](const char* pszWhat)
    {
        sProblem = "line " + std::to_string(iLine) + ": " + pszWhat;
        return false;
    };
    while (iLineStart < sText.size())
    {
        std::size_t iEnd = sText.find('\n', iLineStart);
        if (iEnd == std::string_view::npos)
            iEnd = sText.size();
        const std::string_view sRaw = TrimRight(sText.substr(iLineStart, iEnd - iLineStart));
        // After a last line without a line feed this becomes one more than the size, which ends
        // the loop.
        iLineStart = iEnd + 1;
        ++iLine;
        if (IsSkipped(sRaw))
            continue;
        if (poRule == nullptr)
        {
            // A header: keyword;target;query object identifier.
            if (sRaw.find_first_of(s_sWhiteSpace) == 0)
                return Fail("a rule header is indented");
            const std::vector<std::string_view> vsFields = Fields(sRaw);
            // Exactly three fields are accepted: a semicolon at the end of the header adds an
            // empty fourth and the header is refused.
            if (vsFields.size() != 3 || vsFields[1].empty() || vsFields[2].empty())
                return Fail("a rule header needs a keyword, a target and an object identifier");
            const LONG lKind = KindOfKeyword(vsFields[0]);
            if (lKind < 0)
                return Fail("unknown rule keyword");
            // Growing the vector may move its elements, but this runs only while poRule is null,
            // so no pointer to an earlier rule is in use at that moment.
            AutoConfigInfo& oRule = voParsed.emplace_back();
            oRule.dwRuleType = static_cast<DWORD>(lKind);
            oRule.sSecond = Ansi(vsFields[1]);
            oRule.sName = Ansi(vsFields[2]);
            // Marks a rule whose target is a variable, not a feature. Such a rule feeds later
            // queries and is left out of the data model, the value pairs and the cache.
            oRule.bFlag = oRule.sSecond.Find(u"*VAR") >= 0;
            poRule = &oRule;
            continue;
        }
        const std::string_view sLine = TrimLeft(sRaw);
        if (IsSkipped(sLine))
            continue;
        const std::vector<std::string_view> vsFields = Fields(sLine);
        // Field 0 alone decides the kind of line, so these three words cannot be used as the first
        // field of a map entry.
        if (vsFields[0] == "end")
        {
            poRule = nullptr;
            continue;
        }
        if (vsFields[0] == "default")
        {
            if (vsFields.size() < 2)
                return Fail("a default without a value");
            // The default is stored as the result before any query runs, and so it remains if the
            // rule is never queried. A later default or a matching model-default overwrites it,
            // which makes the order of these lines matter.
            poRule->sResult = Ansi(vsFields[1]);
        }
        else if (vsFields[0] == "model-default")
        {
            if (vsFields.size() < 3)
                return Fail("a model default without a model and a value");
            // On later runs the line is still checked for its three fields but has no effect.
            if (bFirstRun && Ansi(vsFields[1]) == sModelName)
                poRule->sResult = Ansi(vsFields[2]);
        }
        else
        {
            if (vsFields.size() < 2)
                return Fail("an entry without a value");
            // Entries keep the order of the file, and a key that occurs twice is stored twice.
            poRule->voEntries.emplace_back(Ansi(vsFields[0]), Ansi(vsFields[1]));
        }
    }
    for (AutoConfigInfo& o : voParsed)
        voRules.push_back(std::move(o));
    return true;
}

bool AutoConfig::GetAutoFile()
{
    OwnedCriticalResource oLock(GetLock(), __FILE__, __LINE__, false);
    // Emptied before loading, so the bytes of an earlier file are not mixed with the new ones.
    m_oRulesFile.clear();
    return GetProductData().LoadFile(ProductData::InfoAutoPath, m_oRulesFile);
}

std::vector<AutoConfigInfo> AutoConfig::ParseAutoConfigMappings()
{
    CVString sModel;
    // The model name is fetched before the lock is taken; the lock covers only the file's bytes
    // and the parse problem.
    GetProductData().GetInfo(ProductData::InfoModel, sModel);
    std::vector<AutoConfigInfo> voRules;
    std::string sProblem;
    OwnedCriticalResource oLock(GetLock(), __FILE__, __LINE__, false);
    // A view into m_oRulesFile, not a copy, so the lock has to be held until parsing is done or
    // GetAutoFile could change the bytes underneath.
    const std::string_view sText(reinterpret_cast<const char*>(m_oRulesFile.data()),
                                 m_oRulesFile.size());
    if (!ParseRules(sText, sModel, m_bFirstRun, voRules, sProblem))
        voRules.clear();
    // Also stored after a success, when it is empty, so that an earlier problem does not linger.
    m_sParseProblem = sProblem;
    return voRules;
}

// --- the queries ------------------------------------------------------------------------

bool AutoConfig::RunRule(AutoConfigInfo& oRule, SnmpSession& oSession,
                         std::map<CVString, CVString>& mVariables, HANDLE hStopEvent)
{
    // Works on a copy, so the rule keeps its identifier with the token and a variable's value goes
    // into this query only.
    CVString sOID = oRule.sName;
    const CVString sToken = VariableToken(sOID);
    if (!sToken.IsEmpty())
    {
        const auto it = mVariables.find(sToken);
        if (it != mVariables.end())
        {
            // An earlier rule left its variable without a usable value, so the query is dropped.
            // The rule keeps its default, and the return comes before its own variable would be
            // recorded.
            if (it->second == CVString(u"UNSPECIFIED"))
                return false;
            sOID.Replace(sToken.GetString(), it->second.GetString());
        }
    }
    // Types 0 and 1 read one object; an agent that does not answer leaves the result as it was.
    if (oRule.dwRuleType <= 1)
    {
        SimpleOID o = SnmpSession::Object(sOID);
        if (oSession.Get(o))
            oRule.Apply(o);
    }
    else
    {
        // The first callback fetches the next object and the second handles a row of the table.
        // Both the starting identifier and the row's identifier lose a leading dot so that they
        // have the same form.
        SnmpTableWalk::Walk(
            WithoutLeadingDot(sOID.GetView()), [&](SimpleOID& o) { return oSession.GetNext(o); },
            [&](const SimpleOID& oRow)
            {
                const std::u16string sRowOID = WithoutLeadingDot(oRow.wszOID);
                if (oRule.dwRuleType == 4)
                {
                    // This type maps the identifier of the row and not its value. A row without a
                    // match keeps the result so far, so the last matching row decides.
                    const CVString sMapped = oRule.Match(CVString(sRowOID));
                    if (!sMapped.IsEmpty())
                        oRule.sResult = sMapped;
                }
                else
                    oRule.Apply(oRow);
                // The map may ask for the row's index instead of a fixed text: for row "1.3.6.1.7"
                // the result becomes "7". It is replaced at once, while the row that matched is
                // still at hand.
                if (oRule.sResult == CVString(u"ACF_GET_INDEX"))
                    oRule.sResult = CVString(sRowOID.substr(sRowOID.rfind(u'.') + 1));
                // Polled after each row, so a long table does not hold up a stop request until its
                // end.
                return !IsSet(hStopEvent);
            });
    }
    if (oRule.sSecond.Find(u"*VAR") >= 0)
    {
        mVariables[VariableToken(oRule.sSecond)] = oRule.sResult;
        oRule.bFlag = true;
    }
    return true;
}

bool AutoConfig::ExecuteRules(const CVString& sPortName, const CVString& sCommunity,
                              HANDLE hStopEvent, std::vector<AutoConfigInfo>& voRules,
                              std::map<CVString, CVString>& mVariables)
{
    if (sPortName.IsEmpty())
        return false;
    const DeviceEndpoints oEndpoints(sPortName);
    SnmpSession oSession(hStopEvent, sCommunity, oEndpoints.SnmpAddress(oEndpoints.GetHost()));
    // One object is read as a probe. If the agent does not answer, the run ends here instead of
    // waiting in turn for each rule.
    SimpleOID oProbe = SnmpSession::Object(CVString(s_pszSysObjectID));
    if (!oSession.Get(oProbe))
        return false;
    for (AutoConfigInfo& oRule : voRules)
    {
        if (IsSet(hStopEvent))
            return false;
        // The return value is not used: a rule dropped for an unspecified variable does not stop
        // the others.
        RunRule(oRule, oSession, mVariables, hStopEvent);
    }
    // Asked once more because a stop during the last rule cuts its walk short, and such a run must
    // not count as complete.
    return !IsSet(hStopEvent);
}

bool AutoConfig::ExecuteQueries(std::vector<AutoConfigInfo>& voRules)
{
    // The queries work on a copy, so the lock is not held during network traffic and the getters
    // are not blocked by a slow printer.
    std::map<CVString, CVString> mVariables = GetVariables();
    const bool bComplete =
        ExecuteRules(GetPortName(), m_sCommunityName, GetStopEvent(), voRules, mVariables);
    OwnedCriticalResource oLock(GetLock(), __FILE__, __LINE__, false);
    // Stored for an incomplete run too, so the next run starts with the variables found so far.
    m_mVariables = std::move(mVariables);
    return bComplete;
}

bool AutoConfig::RunAutoConfig()
{
    const ExecutionContextLifetime oContext(std::make_unique<BasicExecutionContext>(
        ECIE_THREAD_RUN_AUTO_CONFIG, CVString(u"src/deviceinterface/autoconfig"),
        CVString(u"RunAutoConfig"), 0, false, CVString()));
    try
    {
        // The order is fixed: the file must be loaded before it is parsed, and parsing fills in
        // the defaults that the queries then refine.
        if (!GetAutoFile())
            return false;
        std::vector<AutoConfigInfo> voRules = ParseAutoConfigMappings();
        const bool bSuccess = ExecuteQueries(voRules);
        // The rules of this run replace those of an earlier one.
        OwnedCriticalResource oLock(GetLock(), __FILE__, __LINE__, false);
        // Done even if the queries failed, so that the defaults from the file are available when
        // the printer did not answer.
        m_voParsedRules = std::move(voRules);
        return bSuccess;
    }
    catch (const std::exception& e)
    {
        // This function is the download's callback, so standard exceptions are reported here and
        // turned into a failed run instead of leaving it.
        VelkorException::DisplayExceptionMessage(false, false, &e, CVString(u"autoconfig"), 0,
                                                 CVString(u"RunAutoConfig"), nullptr, nullptr,
                                                 CVString(), CVString());
        return false;
    }
}

// --- when to run ----------------------------------------------------------------------

bool AutoConfig::ProceedWithBidi()
{
    // Any text other than white space in this product value turns these queries off; a missing or
    // blank value lets them run.
    CVString sSupport = GetProductData().GetInfo(CVString(u"VBDS_SUPPORT"));
    sSupport.TrimRight();
    sSupport.TrimLeft();
    return sSupport.IsEmpty();
}

bool AutoConfig::IsFallbackProduct()
{
    if (!IsValidPrinterHandle(GetPrinterHandle()))
        return false;
    // The product data of the printer's model name the printer's own product
    // id or none: a printer whose id is another product's is no fallback, and
    // needs no look-up of its model to tell.
    try
    {
        Printer oPrinter(GetPrinterHandle());
        if (oPrinter.GetPrinterProductUniqueIdFromIniFile().CompareNoCase(
                ProductData::s_pszUniversalDriverProductCode) != 0)
            return false;
    }
    catch (const ExceptionPrinterFailure&)
    {
        return false;  // as the product data's set-up: no product id
    }
    ProductData oProduct(GetPrinterHandle(), CVString(), ProductData::PrinterModelId, CVString());
    return oProduct.GetPrinterProductUniqueId().CompareNoCase(
               ProductData::s_pszUniversalDriverProductCode) == 0;
}

bool AutoConfig::HasRunValueExists()
{
    // Only the existence of the value counts, not its content. ERROR_MORE_DATA means it is there
    // but larger than a DWORD, so it counts as existing too.
    DWORD dwType = 0;
    DWORD dwValue = 0;
    DWORD cbNeeded = 0;
    const DWORD dwResult = Printer::GetPrinterDataExMandatoryWrapper(
        GetPrinterHandle(), Printer::s_pszPrinterDriverData, s_pszHasRunValue, &dwType,
        reinterpret_cast<BYTE*>(&dwValue), sizeof dwValue, &cbNeeded);
    return dwResult == ERROR_SUCCESS || dwResult == ERROR_MORE_DATA;
}

// Only asks and writes nothing. For a product that is not the fallback the answer turns to false
// once RunDownloadThread has recorded the run value.
bool AutoConfig::AllowEmptyPortCaseToExecute()
{
    if (IsFallbackProduct())
        return true;
    return IsValidPrinterHandle(GetPrinterHandle()) && !HasRunValueExists();
}

std::shared_ptr<BidiDownload> AutoConfig::RunDownloadThread()
{
    // The callback captures this, so the object has to stay alive until the download has ended;
    // the destructor sees to that.
    const auto Start = [this] { return StartDownload([this] { return RunAutoConfig(); }); };
    if (IsFallbackProduct())
    {
        // A fallback product does not record the run value, so each start with an empty port
        // counts as a first run and takes the model defaults.
        CVString sPort = GetPortName();
        sPort.TrimRight();
        sPort.TrimLeft();
        if (sPort.IsEmpty())
            m_bFirstRun = true;
        return Start();
    }
    bool bWritten = false;
    if (IsValidPrinterHandle(GetPrinterHandle()) && !HasRunValueExists())
    {
        // Written before any answer: a printer that never answers is still
        // configured once only from its defaults.
        const DWORD dwOne = 1;
        bWritten =
            Printer::SetPrinterDataExMandatoryWrapper(
                GetPrinterHandle(), Printer::s_pszPrinterDriverData, s_pszHasRunValue, REG_DWORD,
                reinterpret_cast<const BYTE*>(&dwOne), sizeof dwOne) == ERROR_SUCCESS;
        // Set before Start, because the new run reads it while parsing the rules file. It does not
        // depend on whether the write succeeded.
        m_bFirstRun = true;
    }
    // Without a port, a start is allowed only if this call has just recorded the value. If the
    // value existed already or could not be written, there is nothing to query and null is
    // returned.
    if (!bWritten && GetPortName().IsEmpty())
        return nullptr;
    return Start();
}

// --- the data model ---------------------------------------------------------------------

bool AutoConfig::UpdateDataModel_Internal(FeatureServices* poServices,
                                          const std::vector<AutoConfigInfo>& voRules)
{
    if (poServices == nullptr)
        return false;
    OwnedCriticalResource oLock(GetLock(), __FILE__, __LINE__, false);
    // Opens one group of changes that has to be closed on both ways out, which is why the loop
    // stands in a try block whose handler closes it and throws again.
    poServices->BeginMassSet();
    try
    {
        for (const AutoConfigInfo& oRule : voRules)
        {
            // An empty result means that neither a default nor an answer was found, so the feature
            // keeps its present value.
            if (oRule.sResult.IsEmpty() || oRule.bFlag)
                continue;
            const FeatureId oTarget{oRule.sSecond};
            // These two words select a Boolean feature directly by its target. Any other result is
            // set as an option below the options collection.
            if (oRule.sResult == CVString(u"BOOLEAN_TRUE") ||
                oRule.sResult == CVString(u"BOOLEAN_FALSE"))
            {
                poServices->GetFeatures()->GetBooleanFeature(oTarget).SetValue(
                    oRule.sResult == CVString(u"BOOLEAN_TRUE"));
                continue;
            }
            // The path runs from the outside in, so the collection has to be pushed before the
            // target.
            FeatureIdWithContext oPath;
            oPath.PushSetting(FeatureId(CVString(s_pszOptionsCollection)));
            oPath.PushSetting(oTarget);
            poServices->GetOptionFeature(oPath)->SetValue(oRule.sResult, true);
        }
    }
    catch (...)
    {
        poServices->EndMassSet();
        throw;
    }
    poServices->EndMassSet();
    return true;
}

bool AutoConfig::UpdateDataModelWithBidiInfo()
{
    // A copy taken under the lock, so the list cannot change during the update even if a new run
    // replaces the parsed rules. An empty list is reported as no update.
    const std::vector<AutoConfigInfo> voRules = GetParsedRules();
    return !voRules.empty() && UpdateDataModel_Internal(GetFeatureServices(), voRules);
}

bool AutoConfig::UpdateDataModelWithCachedBidiInfo()
{
    const std::vector<AutoConfigInfo> voRules = GetCachedRules();
    return !voRules.empty() && UpdateDataModel_Internal(GetFeatureServices(), voRules);
}

void AutoConfig::SetDefaults(ProductData* poProductData, FeatureServices* poFeatureServices)
{
    // Copied before the file is loaded, because both the path of the rules file and the model name
    // come from this product data.
    if (poProductData != nullptr)
        GetProductData().CopyFromAnother(*poProductData, false, true);
    if (!GetAutoFile())
        return;
    // No query runs here, so the results are the defaults of the rules file alone.
    std::vector<AutoConfigInfo> voRules = ParseAutoConfigMappings();
    {
        OwnedCriticalResource oLock(GetLock(), __FILE__, __LINE__, false);
        m_voParsedRules = voRules;
    }
    UpdateDataModel_Internal(poFeatureServices, voRules);
}

// Adds to both lists in step, so that the same index holds a target and its result; entries
// already in them stay. The rules left out are the same as in the data-model update.
void AutoConfig::GetFeatureValuePairs(std::vector<CVString>& vsTargets,
                                      std::vector<CVString>& vsResults)
{
    OwnedCriticalResource oLock(GetLock(), __FILE__, __LINE__, false);
    for (const AutoConfigInfo& oRule : m_voParsedRules)
    {
        if (oRule.bFlag || oRule.sResult.IsEmpty())
            continue;
        vsTargets.push_back(oRule.sSecond);
        vsResults.push_back(oRule.sResult);
    }
}

// --- the cache ----------------------------------------------------------------------------

ByteBuffer AutoConfig::BuildCachePayload(const std::vector<AutoConfigInfo>& voRules)
{
    ByteBuffer oPayload;
    // The count has to use the same condition as the loop below, since the reader trusts it: three
    // rules with one variable among them are stored as a count of 2 and two pairs.
    std::uint32_t uiCount = 0;
    for (const AutoConfigInfo& o : voRules)
        uiCount += o.bFlag ? 0 : 1;
    // Lowest byte first, whatever the machine's byte order: a count of 258 becomes 2, 1, 0, 0.
    for (int i = 0; i < 4; ++i)
        oPayload.push_back(static_cast<BYTE>(uiCount >> (8 * i)));
    for (const AutoConfigInfo& o : voRules)
    {
        if (o.bFlag)
            continue;
        ByteBuffer(o.sSecond).persistToByteStream(oPayload);
        ByteBuffer(o.sResult).persistToByteStream(oPayload);
    }
    return oPayload;
}

bool AutoConfig::ReadCachePayload(const ByteBuffer& oPayload, std::vector<AutoConfigInfo>& voRules)
{
    // Fewer than 4 bytes cannot hold the count, and the test also keeps the subtraction further
    // down from wrapping.
    if (oPayload.size() < 4)
        return false;
    std::uint32_t uiCount = 0;
    for (int i = 0; i < 4; ++i)
        uiCount |= static_cast<std::uint32_t>(oPayload[static_cast<std::size_t>(i)]) << (8 * i);
    const BYTE* pbCursor = oPayload.data() + 4;
    DWORD dwRemaining = static_cast<DWORD>(oPayload.size() - 4);
    // Pairs are gathered separately, so a payload that breaks off halfway adds nothing to voRules.
    std::vector<AutoConfigInfo> voRead;
    try
    {
        for (std::uint32_t u = 0; u < uiCount; ++u)
        {
            ByteBuffer oTarget;
            ByteBuffer oResult;
            // Target first and result second, as BuildCachePayload writes them. Both calls share
            // the cursor and the remaining length, so swapping them would exchange the two texts.
            oTarget.initializeFromByteStream(pbCursor, dwRemaining);
            oResult.initializeFromByteStream(pbCursor, dwRemaining);
            AutoConfigInfo& o = voRead.emplace_back();
            o.sSecond = oTarget.getAsStringValue();
            o.sResult = oResult.getAsStringValue();
        }
    }
    catch (const VelkorException&)
    {
        return false;
    }
    for (AutoConfigInfo& o : voRead)
        voRules.push_back(std::move(o));
    return true;
}

bool AutoConfig::ProvideCacheDataBytes(ByteBuffer& oPayload)
{
    // The payload is built from the parsed rules, not from the cached ones, so it holds the
    // outcome of the latest run.
    oPayload = BuildCachePayload(GetParsedRules());
    ByteBuffer oCached;
    try
    {
        DataCache oCache(GetPrinterHandle(), VelkorUtilities::GetRegistryHiveByContext(),
                         GetRegistryKey(), s_dwAutoConfigCacheSeed, true);
        oCache.GetCachedBytesValue(s_pszCacheValueName, oCached, nullptr);
    }
    catch (const VelkorException&)
    {
        oCached.clear();  // no cache to compare with: the payload is new
    }
    // The caches of the printer are dropped only if the answers differ from those stored, so an
    // unchanged configuration does not force them to be rebuilt.
    if (oCached != oPayload)
        Printer::InvalidateAllDevmodeAndPrintTicketProviderCaches(GetPrinterHandle());
    return true;
}

bool AutoConfig::UnpackCachedDataBytes(const ByteBuffer& oPayload)
{
    // Read into a local list first: an unreadable payload leaves the cached rules untouched, and
    // the lock is needed only for the append.
    std::vector<AutoConfigInfo> voRules;
    if (!ReadCachePayload(oPayload, voRules))
        return false;
    OwnedCriticalResource oLock(GetLock(), __FILE__, __LINE__, false);
    for (AutoConfigInfo& o : voRules)
        m_voCachedRules.push_back(std::move(o));
    return true;
}

// --- state ----------------------------------------------------------------------------------

std::vector<AutoConfigInfo> AutoConfig::GetParsedRules()
{
    // The returned copy is made before the local lock object is destroyed, so the caller gets a
    // consistent list that it can use without the lock. The getters below work the same way.
    OwnedCriticalResource oLock(GetLock(), __FILE__, __LINE__, false);
    return m_voParsedRules;
}

std::vector<AutoConfigInfo> AutoConfig::GetCachedRules()
{
    OwnedCriticalResource oLock(GetLock(), __FILE__, __LINE__, false);
    return m_voCachedRules;
}

std::map<CVString, CVString> AutoConfig::GetVariables()
{
    OwnedCriticalResource oLock(GetLock(), __FILE__, __LINE__, false);
    return m_mVariables;
}

std::string AutoConfig::GetParseProblem()
{
    OwnedCriticalResource oLock(GetLock(), __FILE__, __LINE__, false);
    return m_sParseProblem;
}
