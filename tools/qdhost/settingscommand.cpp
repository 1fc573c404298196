// "qdhost settings": reads, sets and applies a printer's settings by keyword
// through the plug-in's settings API object, as the driver package's other
// programs do. Operations come from the command line or from a file, one a
// line. A secret is never taken from the command line: "KEY=@-" reads it
// from standard input, "KEY=@fd:N" from descriptor N; protected values are
// never printed.
#include "complugins/velkorui/oemcf.h"
#include "complugins/velkorui/velkorprintdriverapihandler.h"
#include "datamodel/attributes/datamodelids.h"
#include "datamodel/attributes/featureid.h"
#include "platform/core/text.h"
#include "platform/modules/moduleloader.h"
#include "qdhost/inputfile.h"
#include "qdhost/json.h"
#include "qdhost/numbers.h"
#include "qdhost/qdhost.h"
#include "qdhost/terminaltext.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <limits>
#include <optional>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace qdhost
{
namespace
{

namespace R = SettingsApiResult;

/// The answers of the operation under way, gathered for --json; null when
/// they are printed as they come.
std::vector<std::string>* g_pvsAnswers = nullptr;

std::string Format(const char* pszFormat, ...) __attribute__((format(printf, 1, 2)));
std::string Format(const char* pszFormat, ...)
{
    char ach[1024];
    va_list oArguments;
    va_start(oArguments, pszFormat);
    std::vsnprintf(ach, sizeof ach, pszFormat, oArguments);
    va_end(oArguments);
    return ach;
}

/// One line of an operation's answer: printed, or kept for the document.
void Answer(std::string s)
{
    if (!s.empty() && s.back() == '\n')
        s.pop_back();
    if (g_pvsAnswers != nullptr)
        g_pvsAnswers->push_back(s);
    else
        std::printf("%s\n", TerminalLine(s).c_str());
}

/// The value a "get" read, for the document: its text and its type.
struct GotValue
{
    std::string sType;  ///< "text", "integer" or "boolean"
    std::string sValue;
    bool fSpecified = false;
};
std::optional<GotValue>* g_poGot = nullptr;

std::string Flag(BYTE b);

/// The answer of a "get": printed, or kept with its value for the document.
void AnswerValue(const std::string& sKeyword, const char* pszType, const std::string& sValue,
                 BYTE bSpecified)
{
    Answer(sKeyword + " = " + sValue + " (" + Flag(bSpecified) + ")");
    if (g_poGot != nullptr)
        *g_poGot = GotValue{pszType, sValue, bSpecified != 0};
}

/// The forms of the operations, for the line that says one is wrong.
std::string OperationForm(const std::string& s)
{
    if (s == "set" || s == "set-int" || s == "set-bool")
        return s + " KEY=VALUE";
    if (s == "get" || s == "unspecify" || s == "supported" || s == "values" || s == "range" ||
        s == "chars" || s == "oids" || s == "models")
        return s + " KEY";
    if (s == "model-of" || s == "controller-of" || s == "color-mode-of" || s == "pdls")
        return s + " MODEL|SYSOBJECTID";
    return s;
}

struct SettingsArguments
{
    std::string sPrinter;
    std::string sSession = "prefs";
    std::string sDevmodeFile;
    bool fReadOnly = false;
    bool fKeepGoing = false;
    std::string sBatch;
    std::vector<std::vector<std::string>> vvsOperations;
};

/// The words an operation takes after its name; -1 for an unknown name.
int ArgumentCount(const std::string& s)
{
    if (s == "get" || s == "set" || s == "set-int" || s == "set-bool" || s == "unspecify" ||
        s == "supported" || s == "values" || s == "range" || s == "chars" || s == "model-of" ||
        s == "oids" || s == "controller-of" || s == "color-mode-of" || s == "models" || s == "pdls")
        return 1;
    if (s == "apply" || s == "restore-defaults" || s == "mass-begin" || s == "mass-end" ||
        s == "version" || s == "features" || s == "finishers" || s == "update-dcps")
        return 0;
    return -1;
}

/// False, with the one line that says what is wrong, when the words are not
/// the command's; `riExit` is then the exit status.
bool ParseArguments(const std::vector<std::string>& vs, SettingsArguments& ro, int& riExit)
{
    riExit = kExitUsage;
    if (vs.empty())
    {
        ReportUsageError("settings", "no printer: expected settings PRINTER OP ...");
        return false;
    }
    ro.sPrinter = vs[0];
    std::size_t u = 1;
    for (; u < vs.size(); ++u)
    {
        const std::string& s = vs[u];
        if (s == "--session" && u + 1 < vs.size())
        {
            ro.sSession = vs[++u];
            if (ro.sSession.rfind("devmode=", 0) == 0)
            {
                ro.sDevmodeFile = ro.sSession.substr(8);
                ro.sSession = "devmode";
            }
            if (ro.sSession != "prefs" && ro.sSession != "defaults" && ro.sSession != "props" &&
                (ro.sSession != "devmode" || ro.sDevmodeFile.empty()))
            {
                ReportUsageError(
                    "settings",
                    "--session " + vs[u] + ": expected prefs, defaults, props or devmode=FILE");
                return false;
            }
        }
        else if (s == "--read-only")
            ro.fReadOnly = true;
        else if (s == "--keep-going")
            ro.fKeepGoing = true;
        else if (s == "--batch" && u + 1 < vs.size())
            ro.sBatch = vs[++u];
        else
            break;
    }
    if (!ro.sBatch.empty())
    {
        if (u != vs.size())
        {
            ReportUsageError("settings", "\"" + vs[u] +
                                             "\" after --batch FILE: the operations are "
                                             "in the file");
            return false;
        }
        std::string sText;
        riExit = ReadInputFile("settings", "--batch", ro.sBatch, sText);
        if (riExit != kExitDone)
            return false;
        std::istringstream oFile(sText);
        std::string sLine;
        int iLine = 0;
        while (std::getline(oFile, sLine))
        {
            ++iLine;
            if (const std::size_t uHash = sLine.find('#'); uHash != std::string::npos)
                sLine.erase(uHash);
            std::istringstream oLine(sLine);
            std::vector<std::string> vsLine{std::istream_iterator<std::string>(oLine),
                                            std::istream_iterator<std::string>()};
            if (vsLine.empty())
                continue;
            if (ArgumentCount(vsLine[0]) + 1 != static_cast<int>(vsLine.size()))
            {
                riExit = ReportError(
                    kExitBadInput, "settings",
                    "--batch " + PrintableName(ro.sBatch) + ":" + std::to_string(iLine) +
                        ": not an operation: " + TerminalLine(sLine) +
                        (ArgumentCount(vsLine[0]) < 0 ? std::string()
                                                      : "; expected " + OperationForm(vsLine[0])));
                return false;
            }
            ro.vvsOperations.push_back(vsLine);
        }
        return true;
    }
    if (u == vs.size())
    {
        ReportUsageError("settings", "no operation: expected settings PRINTER OP ...");
        return false;
    }
    for (std::size_t v = u; v < vs.size();)
    {
        const int iCount = ArgumentCount(vs[v]);
        if (iCount < 0)
        {
            ReportUsageError("settings", "\"" + vs[v] + "\" is not an operation");
            return false;
        }
        if (v + static_cast<std::size_t>(iCount) >= vs.size())
        {
            ReportUsageError("settings", "\"" + vs[v] + "\" lacks its operand: expected " +
                                             OperationForm(vs[v]));
            return false;
        }
        // "set copies 2": the value belongs after an equals sign.
        if (vs[v].rfind("set", 0) == 0 && vs[v + 1].find('=') == std::string::npos)
        {
            ReportUsageError("settings", "\"" + vs[v] + " " + vs[v + 1] + "\": expected " +
                                             OperationForm(vs[v]));
            return false;
        }
        ro.vvsOperations.emplace_back(vs.begin() + static_cast<std::ptrdiff_t>(v),
                                      vs.begin() + static_cast<std::ptrdiff_t>(v + 1 + iCount));
        v += 1 + static_cast<std::size_t>(iCount);
    }
    return true;
}

/// Whether the keyword (or a piece of its path) names a protected value.
bool IsProtectedKeyword(const std::string& sKeyword)
{
    for (const char16_t* pszHelper : kSettingsApiSecretHelperKeywords)
        if (platform::Utf16ToUtf8(pszHelper) == sKeyword)
            return true;
    std::istringstream oPieces(sKeyword);
    std::string sPiece;
    while (std::getline(oPieces, sPiece, '/'))
        for (std::int32_t iFeature : kSettingsApiProtectedFeatures)
        {
            const auto eFeature = static_cast<DataModelIds::tagFeatureEnum>(iFeature);
            if (FeatureId::DoesFeatureIdExist(eFeature) &&
                Text(FeatureId(eFeature).GetUniqueName()) == sPiece)
                return true;
        }
    return false;
}

/// The value of "KEY=VALUE": "@-" a line of standard input, "@fd:N" the
/// contents of descriptor N (one trailing line end dropped). False, with a
/// message, when a secret comes from the command line or cannot be read.
bool ResolveValue(const std::string& sKeyword, const std::string& sGiven, std::string& rsValue)
{
    std::string s;
    std::string sProblem;
    if (!ReadSecretArgument(sGiven, s, &sProblem))
    {
        if (!sProblem.empty())
        {
            Answer(sKeyword + "=" + TerminalLine(sProblem));
            return false;
        }
        if (IsProtectedKeyword(sKeyword))
        {
            // Refused as the operation's own answer: the value is never
            // taken, and never shown.
            Answer(sKeyword + " is a secret: give it as " + sKeyword + "=@- or " + sKeyword +
                   "=@fd:N");
            return false;
        }
        s = sGiven;
    }
    rsValue = s;
    return true;
}

std::string Flag(BYTE b)
{
    return b != 0 ? "specified" : "default";
}

/// Prints a list the settings object handed out: "LABEL: a, b, c".
void PrintList(const std::string& sLabel, const WCHAR* const* ppsz, DWORD dwCount)
{
    std::string s = sLabel + ":";
    for (DWORD i = 0; i < dwCount; ++i)
        s += (i == 0 ? " " : ", ") + platform::Utf16ToUtf8(ppsz[i]);
    Answer(Format("%s\n", s.c_str()));
}

/// A system object identifier: digits and at least one dot, nothing else;
/// any other argument names a model.
bool IsSysObjectId(const std::string& s)
{
    return s.find('.') != std::string::npos &&
           s.find_first_not_of("0123456789.") == std::string::npos;
}

/// The settings made in this run by word or by number, with the value each
/// was set to, in the words the session gives it back.
std::vector<std::pair<std::string, std::string>> g_voSetHere;

/// The value of `sKeyword` as a text: an option's keyword, a text, or a
/// number in decimal; none when the session gives neither.
std::optional<std::string> CurrentText(IVelkorDriverSettingsHelper& ro, const std::string& sKeyword)
{
    const std::u16string sKey = platform::Utf8ToUtf16(sKeyword);
    const WCHAR* psz = nullptr;
    BYTE bSpecified = 0;
    const HRESULT hr = ro.GetStringOrKeywordValue(sKey.c_str(), &psz, &bSpecified);
    if (SUCCEEDED(hr))
        return psz != nullptr ? std::optional<std::string>(platform::Utf16ToUtf8(psz))
                              : std::nullopt;
    std::int32_t i = 0;
    if (hr == R::kTypeMismatch && SUCCEEDED(ro.GetIntValue(sKey.c_str(), &i, &bSpecified)))
        return std::to_string(i);
    return std::nullopt;
}

/// Says which settings made earlier in this run the constraints moved off
/// their value when `sKeyword` was set.
void SayWhatGaveWay(IVelkorDriverSettingsHelper& ro, const std::string& sKeyword)
{
    for (auto& [sEarlier, sValue] : g_voSetHere)
    {
        if (sEarlier == sKeyword)
            continue;
        const std::optional<std::string> osNow = CurrentText(ro, sEarlier);
        if (!osNow || *osNow == sValue)
            continue;
        Answer(sEarlier + ": moved from " + sValue + " to " + *osNow + " by the constraints");
        sValue = *osNow;
    }
}

/// The words the session lists for an option feature; nullopt where it
/// lists none.
std::optional<std::vector<std::string>> ListedWords(IVelkorDriverSettingsHelper& ro,
                                                    const std::string& sKeyword)
{
    const std::u16string sKey = platform::Utf8ToUtf16(sKeyword);
    const WCHAR* const* ppsz = nullptr;
    DWORD dwCount = 0;
    if (FAILED(ro.GetSupportedKeywordValues(sKey.c_str(), &ppsz, &dwCount)))
        return std::nullopt;
    std::vector<std::string> vs;
    for (DWORD i = 0; i < dwCount; ++i)
        vs.push_back(platform::Utf16ToUtf8(ppsz[i]));
    return vs;
}

/// Why the driver refused a change of `sKeyword`, in words: the range, the
/// supported values, protection or a read-only session.
void SayWhyRefused(IVelkorDriverSettingsHelper& ro, const std::string& sKeyword, HRESULT hr)
{
    const std::u16string sKey = platform::Utf8ToUtf16(sKeyword);
    if (hr == R::kOutOfRange)
    {
        std::int32_t iMinimum = 0;
        std::int32_t iMaximum = 0;
        // A text's range is its number of characters.
        const WCHAR* pszCharacters = nullptr;
        const bool fText = SUCCEEDED(ro.GetSupportedCharacters(sKey.c_str(), &pszCharacters));
        if (SUCCEEDED(ro.GetSupportedIntValues(sKey.c_str(), &iMinimum, &iMaximum)))
            Answer(Format(fText ? "%s: out of range: a text of %d to %d characters"
                                : "%s: out of range: the range is %d to %d",
                          sKeyword.c_str(), iMinimum, iMaximum));
        return;
    }
    if (hr == R::kValueNotSupported || hr == R::kUnknownValue)
    {
        if (const std::optional<std::vector<std::string>> ovs = ListedWords(ro, sKeyword))
        {
            std::string s;
            for (std::size_t u = 0; u < ovs->size(); ++u)
                s += (u == 0 ? "" : ", ") + (*ovs)[u];
            Answer(sKeyword + ": not supported: the supported values are " + s);
        }
        return;
    }
    if (hr == R::kNotSupported)
        Answer(sKeyword + ": not supported by this printer");
    else if (hr == R::kProtected)
        Answer(sKeyword + ": protected");
    else if (hr == R::kReadOnly)
        Answer(sKeyword + ": the session is read-only");
    else if (hr == R::kUnknownKeyword)
        Answer(sKeyword + ": no such feature or helper keyword");
}

/// True where a value set by a word the feature does not list (a stored
/// watermark by its id) reads back by a name it lists: the session names the
/// value otherwise, so the two words cannot be told apart as a hold.
bool NamedOtherwise(IVelkorDriverSettingsHelper& ro, const std::string& sKeyword,
                    const std::string& sAsked, const std::string& sHeld)
{
    const std::optional<std::vector<std::string>> ovs = ListedWords(ro, sKeyword);
    return ovs && std::find(ovs->begin(), ovs->end(), sAsked) == ovs->end() &&
           std::find(ovs->begin(), ovs->end(), sHeld) != ovs->end();
}

/// The support and product queries; nullopt for another operation.
std::optional<HRESULT> RunQuery(IVelkorDriverSettingsHelper& ro,
                                const std::vector<std::string>& vsOperation,
                                const std::string& sPrinter)
{
    using ListQuery =
        HRESULT (IVelkorDriverSettingsHelper::*)(const WCHAR*, const WCHAR* const**, DWORD*);
    using TextQuery = HRESULT (IVelkorDriverSettingsHelper::*)(const WCHAR*, const WCHAR**);
    const std::string& sName = vsOperation[0];
    const std::string sArgument = vsOperation.size() > 1 ? vsOperation[1] : std::string();
    const std::u16string sKey = platform::Utf8ToUtf16(sArgument);
    const bool fId = IsSysObjectId(sArgument);
    auto fnList = [&](ListQuery pfn, const std::u16string& sWith, const std::string& sLabel)
    {
        const WCHAR* const* ppsz = nullptr;
        DWORD dwCount = 0;
        const HRESULT hr = (ro.*pfn)(sWith.c_str(), &ppsz, &dwCount);
        if (SUCCEEDED(hr))
            PrintList(sLabel, ppsz, dwCount);
        return hr;
    };
    auto fnText = [&](TextQuery pfn, const std::string& sLabel)
    {
        const WCHAR* psz = nullptr;
        const HRESULT hr = (ro.*pfn)(sKey.c_str(), &psz);
        if (SUCCEEDED(hr))
            Answer(Format("%s: %s\n", sLabel.c_str(),
                          platform::Utf16ToUtf8(psz != nullptr ? psz : u"").c_str()));
        return hr;
    };
    using I = IVelkorDriverSettingsHelper;
    if (sName == "supported")
    {
        BYTE b = 0;
        const HRESULT hr = ro.IsFeatureSupported(sKey.c_str(), &b);
        if (SUCCEEDED(hr))
            Answer(Format("%s: supported\n", sArgument.c_str()));
        return hr;
    }
    if (sName == "values")
        return fnList(&I::GetSupportedKeywordValues, sKey, sArgument + " values");
    if (sName == "range")
    {
        std::int32_t iMinimum = 0;
        std::int32_t iMaximum = 0;
        const HRESULT hr = ro.GetSupportedIntValues(sKey.c_str(), &iMinimum, &iMaximum);
        if (SUCCEEDED(hr))
            Answer(Format("%s range: %d to %d\n", sArgument.c_str(), iMinimum, iMaximum));
        return hr;
    }
    if (sName == "chars")
    {
        // The characters a text takes ("any" when the feature names none)
        // and how many of them.
        const WCHAR* psz = nullptr;
        const HRESULT hr = ro.GetSupportedCharacters(sKey.c_str(), &psz);
        if (FAILED(hr))
            return hr;
        const std::string sCharacters = psz != nullptr && *psz != 0
                                            ? TerminalText(std::u16string_view(psz))
                                            : std::string("any");
        std::int32_t iMinimum = 0;
        std::int32_t iMaximum = 0;
        if (SUCCEEDED(ro.GetSupportedIntValues(sKey.c_str(), &iMinimum, &iMaximum)))
            Answer(Format("%s characters: %s, %d to %d of them\n", sArgument.c_str(),
                          sCharacters.c_str(), iMinimum, iMaximum));
        else
            Answer(Format("%s characters: %s\n", sArgument.c_str(), sCharacters.c_str()));
        return hr;
    }
    if (sName == "features")
        return fnList(&I::GetSupportedFeatures, u"qdhost", "features");
    if (sName == "finishers")
        return fnList(&I::GetSupportedStaplingFinishers, u"qdhost", "stapling finishers");
    if (sName == "model-of")
        return fnText(&I::GetPrinterModelFromSysObjectId, sArgument + " model");
    if (sName == "oids")
        return fnList(&I::GetSysObjectIdsFromPrinterModel, sKey, sArgument + " identifiers");
    if (sName == "controller-of")
        return fnText(
            fId ? &I::GetPrinterControllerFromSysObjectId : &I::GetPrinterControllerFromModel,
            sArgument + " controller");
    if (sName == "color-mode-of")
        return fnText(fId ? &I::GetPrinterColorModeSupportedFromSysObjectId
                          : &I::GetPrinterColorModeSupportedFromModel,
                      sArgument + " colour mode");
    if (sName == "models")
        return fnList(&I::GetSupportedModelsFromController, sKey, sArgument + " models");
    if (sName == "pdls")
        return fnList(fId ? &I::GetSupportedPDLsFromSysObjectId : &I::GetSupportedPDLsFromModel,
                      sKey, sArgument + " PDLs");
    if (sName == "update-dcps")
        return ro.UpdateDCPs(platform::Utf8ToUtf16(sPrinter).c_str());
    return std::nullopt;
}

/// One operation; prints its line and answers its result.
HRESULT Run(IVelkorDriverSettingsHelper& ro, const std::vector<std::string>& vsOperation,
            const std::string& sPrinter)
{
    if (const std::optional<HRESULT> ohr = RunQuery(ro, vsOperation, sPrinter))
        return *ohr;
    const std::string& sName = vsOperation[0];
    if (sName == "get")
    {
        const std::u16string sKey = platform::Utf8ToUtf16(vsOperation[1]);
        const WCHAR* psz = nullptr;
        BYTE bSpecified = 0;
        HRESULT hr = ro.GetStringOrKeywordValue(sKey.c_str(), &psz, &bSpecified);
        if (SUCCEEDED(hr))
        {
            AnswerValue(vsOperation[1], "text", platform::Utf16ToUtf8(psz != nullptr ? psz : u""),
                        bSpecified);
            return hr;
        }
        if (hr == R::kTypeMismatch)
        {
            std::int32_t i = 0;
            hr = ro.GetIntValue(sKey.c_str(), &i, &bSpecified);
            if (SUCCEEDED(hr))
            {
                AnswerValue(vsOperation[1], "integer", std::to_string(i), bSpecified);
                return hr;
            }
            BYTE b = 0;
            if (hr == R::kTypeMismatch)
                hr = ro.GetBooleanValue(sKey.c_str(), &b, &bSpecified);
            if (SUCCEEDED(hr))
            {
                AnswerValue(vsOperation[1], "boolean", b != 0 ? "true" : "false", bSpecified);
                return hr;
            }
        }
        if (hr == R::kProtected)
            Answer(Format("%s = (protected)\n", vsOperation[1].c_str()));
        return hr;
    }
    if (sName == "set" || sName == "set-int" || sName == "set-bool")
    {
        const std::string& sPair = vsOperation[1];
        const std::size_t uEquals = sPair.find('=');
        if (uEquals == std::string::npos || uEquals == 0)
            return E_INVALIDARG;
        const std::string sKeyword = sPair.substr(0, uEquals);
        std::string sValue;
        if (!ResolveValue(sKeyword, sPair.substr(uEquals + 1), sValue))
            return E_INVALIDARG;
        const std::u16string sKey = platform::Utf8ToUtf16(sKeyword);
        HRESULT hr = E_FAIL;
        // Numbers are read whole and within the settings API's 32-bit range:
        // "1-2" and "5-" are no numbers, a longer one is out of range.
        const std::optional<long long> oll =
            ReadWholeNumber(sValue, std::numeric_limits<std::int32_t>::min(),
                            std::numeric_limits<std::int32_t>::max());
        const bool fBoolean = sValue == "true" || sValue == "false";
        if (sName == "set-int" || sName == "set")
        {
            if (sName == "set")
                hr =
                    ro.SetStringOrKeywordValue(sKey.c_str(), platform::Utf8ToUtf16(sValue).c_str());
            if ((sName == "set-int" || (hr == R::kTypeMismatch && !fBoolean)) && oll)
                hr = ro.SetIntValue(sKey.c_str(), static_cast<std::int32_t>(*oll));
            else if (sName == "set-int" || (hr == R::kTypeMismatch && !fBoolean))
            {
                std::int32_t iMinimum = 0;
                std::int32_t iMaximum = 0;
                const bool fRange =
                    SUCCEEDED(ro.GetSupportedIntValues(sKey.c_str(), &iMinimum, &iMaximum));
                const std::string sProblem = WholeNumberProblem(
                    sValue, fRange ? iMinimum : INT32_MIN, fRange ? iMaximum : INT32_MAX);
                Answer(sKeyword + ": \"" + sValue + "\" is " + sProblem);
                return sProblem.rfind("out of range", 0) == 0 ? R::kOutOfRange : E_INVALIDARG;
            }
        }
        if (sName == "set-bool" || (hr == R::kTypeMismatch && fBoolean))
            hr = fBoolean ? ro.SetBooleanValue(sKey.c_str(), sValue == "true" ? TRUE : FALSE)
                          : E_INVALIDARG;
        if (FAILED(hr))
            SayWhyRefused(ro, sKeyword, hr);
        else if ((sName == "set" || sName == "set-int") && !fBoolean &&
                 sKeyword.find('.') == std::string::npos)
        {
            // The constraint engine may give the value up for another at once:
            // say so, with the value it holds. A number is watched in the
            // decimal form the session gives back.
            const std::string sAsked = oll ? std::to_string(*oll) : sValue;
            const std::string sHeld = CurrentText(ro, sKeyword).value_or(sAsked);
            if (sHeld != sAsked && !NamedOtherwise(ro, sKeyword, sAsked, sHeld))
                Answer(sKeyword + ": held at " + sHeld + " by the constraints");
            SayWhatGaveWay(ro, sKeyword);
            // A later set of the same feature is the user's own change: only
            // the value the feature holds now is watched for the constraints.
            std::erase_if(g_voSetHere, [&](const auto& o) { return o.first == sKeyword; });
            g_voSetHere.emplace_back(sKeyword, sHeld);
        }
        return hr;
    }
    const std::u16string sKey =
        vsOperation.size() > 1 ? platform::Utf8ToUtf16(vsOperation[1]) : std::u16string();
    if (sName == "unspecify")
        return ro.UnspecifyAttribute(sKey.c_str());
    if (sName == "apply")
        return ro.Apply();
    if (sName == "restore-defaults")
        return ro.RestoreDefaults();
    if (sName == "mass-begin")
        return ro.BeginMassSet();
    if (sName == "mass-end")
        return ro.EndMassSet();
    const SettingsApiVersionRecord* po = nullptr;
    const HRESULT hr = ro.GetVersionInformation(&po);
    if (SUCCEEDED(hr))
        Answer(Format("version: interface %u.%u, driver %u.%u.%u.%u of %04u-%02u-%02u\n",
                      po->wInterfaceMajor, po->wInterfaceMinor, po->awDriverVersion[0],
                      po->awDriverVersion[1], po->awDriverVersion[2], po->awDriverVersion[3],
                      po->wYear, po->wMonth, po->wDay));
    return hr;
}

/// Whether the operation changes something (and so reports "ok"); reads
/// print their answers instead.
bool IsChange(const std::string& s)
{
    return s == "set" || s == "set-int" || s == "set-bool" || s == "unspecify" || s == "apply" ||
           s == "restore-defaults" || s == "mass-begin" || s == "mass-end" || s == "update-dcps";
}

/// The operation as printed: the value of a set never appears.
std::string Describe(const std::vector<std::string>& vs)
{
    std::string s = vs[0];
    if (vs.size() > 1)
        s += " " + vs[1].substr(0, vs[1].find('='));
    return s;
}

HRESULT OpenSession(IVelkorDriverSettingsHelper& ro, const SettingsArguments& oArguments,
                    std::vector<BYTE>& rvbDevmode)
{
    const std::int32_t iCaller = oArguments.fReadOnly ? VelkorPrintDriverApiHandler::kReadOnlyCaller
                                                      : VelkorPrintDriverApiHandler::kNormalCallerA;
    const std::u16string sPrinter = platform::Utf8ToUtf16(oArguments.sPrinter);
    if (oArguments.sSession == "prefs")
        return ro.CreatePrintingPreferencesSessionObject(iCaller, sPrinter.c_str());
    if (oArguments.sSession == "defaults")
        return ro.CreatePrintingDefaultsSessionObject(iCaller, sPrinter.c_str());
    if (oArguments.sSession == "props")
        return ro.CreatePrinterPropertiesSessionObject(iCaller, sPrinter.c_str());
    if (rvbDevmode.size() < sizeof(DEVMODEW))
        return E_INVALIDARG;
    auto* po = reinterpret_cast<DEVMODEW*>(rvbDevmode.data());
    if (static_cast<std::size_t>(po->dmSize) + po->dmDriverExtra > rvbDevmode.size())
        return E_INVALIDARG;
    return ro.CreateDevmodeSessionObject(iCaller, sPrinter.c_str(), po);
}

/// The host's hook for the tests of a printer deleted while a session runs:
/// with QDHOST_PAUSE_SETTINGS set to an operation's name ("apply"), the
/// command says "qdhost: settings: paused before apply" on standard error
/// before each such operation and goes on when standard input ends. With
/// "apply:FILE" it also writes that line into FILE, which a test can wait
/// for where standard error is kept for the --json document.
void PauseBeforeWhereAsked(const std::string& sOperation)
{
    const char* psz = std::getenv("QDHOST_PAUSE_SETTINGS");
    if (psz == nullptr)
        return;
    const std::string sGiven(psz);
    const std::size_t iColon = sGiven.find(':');
    if (sGiven.substr(0, iColon) != sOperation)
        return;
    const std::string sNotice = "qdhost: settings: paused before " + sOperation + "\n";
    std::fputs(sNotice.c_str(), stderr);
    std::fflush(stderr);
    if (iColon != std::string::npos)
        if (FILE* pFile = std::fopen(sGiven.c_str() + iColon + 1, "w"); pFile != nullptr)
        {
            std::fputs(sNotice.c_str(), pFile);
            std::fclose(pFile);
        }
    while (std::fgetc(stdin) != EOF)
    {
    }
}

/// Whether the print system still knows the printer.
bool PrinterStillExists(const std::string& sPrinter)
{
    HANDLE hPrinter = nullptr;
    if (platform::OpenPrinter(platform::Utf8ToUtf16(sPrinter).c_str(), &hPrinter, nullptr) !=
        ERROR_SUCCESS)
        return false;
    platform::ClosePrinter(hPrinter);
    return true;
}

}  // namespace

int CommandSettings(const Options& oOptions, const std::vector<std::string>& vsArguments)
{
    SettingsArguments oArguments;
    int iParseExit = kExitUsage;
    if (!ParseArguments(vsArguments, oArguments, iParseExit))
        return iParseExit;
    if (const int iExit = RequirePrinter("settings", oArguments.sPrinter); iExit != kExitDone)
        return iExit;
    std::vector<BYTE> vbDevmode;
    if (oArguments.sSession == "devmode")
    {
        if (const int iExit = ReadDevmodeFile(
                "settings", "--session devmode=", oArguments.sDevmodeFile, vbDevmode);
            iExit != kExitDone)
            return iExit;
        if (const int iExit =
                CheckDevmodeWithDriver("settings", "--session devmode=", oArguments.sDevmodeFile,
                                       oArguments.sPrinter, vbDevmode);
            iExit != kExitDone)
            return iExit;
    }
    PluginLoadFailure oFailure;
    const std::optional<PluginEntries> oEntries = LoadPlugin(oFailure);
    if (!oEntries)
        return ReportHResultError(
            "settings", std::string(oFailure.pszCall) + " failed (" + oFailure.sDetail + ")",
            oFailure.hr);
    HRESULT hr = S_OK;
    IVelkorDriverSettingsHelper* poApi = CreateSettingsHelper(*oEntries, hr);
    if (FAILED(hr) || poApi == nullptr)
        return ReportHResultError("settings", "no settings object", hr);
    int iExit = kExitSuccess;
    hr = OpenSession(*poApi, oArguments, vbDevmode);
    JsonWriter oJson;
    if (oOptions.fJson)
        oJson.BeginObject()
            .Member("command", "settings")
            .Member("printer", oArguments.sPrinter)
            .Member("session", oArguments.sSession)
            .Member("readOnly", oArguments.fReadOnly)
            .Member("sessionResult", Hex(hr))
            .Member("sessionResultName", DescribeHResult(hr).sName)
            .Key("operations")
            .BeginArray();
    else
        std::printf("session %s on %s%s: %s\n", oArguments.sSession.c_str(),
                    TerminalLine(oArguments.sPrinter).c_str(),
                    oArguments.fReadOnly ? " (read-only)" : "", HResultText(hr).c_str());
    HRESULT hrFirstFailure = hr;
    std::string sFirstFailure = "session " + oArguments.sSession;
    if (FAILED(hr))
        iExit = ExitClassOfHResult(hr);
    // Without a session every operation would fail: none is run.
    for (std::size_t u = 0; SUCCEEDED(hr) && u < oArguments.vvsOperations.size(); ++u)
    {
        if (iExit != kExitSuccess && !oArguments.fKeepGoing)
            break;
        const std::vector<std::string>& vs = oArguments.vvsOperations[u];
        std::vector<std::string> vsAnswers;
        std::optional<GotValue> oGot;
        g_pvsAnswers = oOptions.fJson ? &vsAnswers : nullptr;
        g_poGot = oOptions.fJson ? &oGot : nullptr;
        PauseBeforeWhereAsked(vs[0]);
        const HRESULT hrOperation = Run(*poApi, vs, oArguments.sPrinter);
        g_pvsAnswers = nullptr;
        g_poGot = nullptr;
        // The first failure gives the exit status its class, and the error
        // object of --json its code.
        if (FAILED(hrOperation) && iExit == kExitSuccess)
        {
            iExit = ExitClassOfHResult(hrOperation);
            hrFirstFailure = hrOperation;
            sFirstFailure = Describe(vs);
        }
        if (oOptions.fJson)
        {
            const CodeWords oWords = DescribeHResult(hrOperation);
            oJson.BeginObject()
                .Member("operation", Describe(vs))
                .Member("ok", SUCCEEDED(hrOperation))
                .Member("result", Hex(hrOperation))
                .Member("name", oWords.sName)
                .Member("meaning", oWords.sMeaning);
            if (oGot)
            {
                oJson.Key("value");
                if (oGot->sType == "integer")
                    oJson.Number(std::stoll(oGot->sValue));
                else if (oGot->sType == "boolean")
                    oJson.Boolean(oGot->sValue == "true");
                else
                    oJson.String(oGot->sValue);
                oJson.Member("specified", oGot->fSpecified);
            }
            oJson.Key("answers").BeginArray();
            for (const std::string& s : vsAnswers)
                oJson.String(s);
            oJson.EndArray().EndObject();
        }
        else if (FAILED(hrOperation))
            std::printf("%s: %s\n", Describe(vs).c_str(), HResultText(hrOperation).c_str());
        else if (IsChange(vs[0]))
            std::printf("%s: ok\n", Describe(vs).c_str());
    }
    poApi->Release();
    // A printer deleted while the session ran fails what follows with
    // whatever the data model then answers: the cause is the printer that
    // is gone, and the class is that of a printer not found.
    const bool fPrinterGone = iExit != kExitSuccess && iExit != kExitUsage &&
                              iExit != kExitNotFound && !PrinterStillExists(oArguments.sPrinter);
    if (fPrinterGone)
        iExit = kExitNotFound;
    const std::string sFailure = fPrinterGone
                                     ? "the printer \"" + TerminalLine(oArguments.sPrinter) +
                                           "\" was deleted while the session ran (" +
                                           sFirstFailure + ": " + HResultWords(hrFirstFailure) + ")"
                                     : sFirstFailure + ": " + HResultWords(hrFirstFailure);
    if (oArguments.sSession == "devmode" && iExit == kExitSuccess)
        iExit =
            WriteOutputFile("settings", "--session devmode=", oArguments.sDevmodeFile, vbDevmode);
    if (oOptions.fJson)
    {
        iExit = StorageOutcome("settings", iExit);
        oJson.EndArray().Member("exit", iExit).Member("class", ExitClassName(iExit)).EndObject();
        std::printf("%s\n", oJson.Text().c_str());
        // The text form says the failure in its line of the operation; the
        // document's reader gets the error object as well.
        if (iExit != kExitSuccess && FAILED(hrFirstFailure))
            ReportError(iExit, "settings", sFailure, Hex(hrFirstFailure),
                        DescribeHResult(hrFirstFailure).sName);
    }
    else if (fPrinterGone)
        ReportError(kExitNotFound, "settings", sFailure);
    if (oEntries->fnCanUnloadNow() == S_OK)
        platform::FreeLibrary(oEntries->hModule);
    return iExit;
}

}  // namespace qdhost
