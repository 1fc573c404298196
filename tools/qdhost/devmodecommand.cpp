// The "devmode" command: a printer's DEVMODE through the print system's
// DocumentProperties, and the decoding of a DEVMODE file.
//
//   devmode default PRINTER [--out FILE]      the printer's default DEVMODE
//   devmode merge PRINTER [--in FILE] [--out FILE] [--times N]
//                                             FILE (else the default) merged
//                                             N times (1 when not given)
//   devmode convert PRINTER --in FILE [--out FILE]
//                                             FILE brought to the printer's
//                                             DEVMODE (of whatever version)
//   devmode show FILE                         the DEVMODE in FILE decoded
//
// Each call says how the plug-in answered its merge (in memory, level 1,
// level 2, the data model, or none) and how many workflow libraries it
// loaded, as the plug-in library counts them, and, before that, what of the
// input the driver refused and why, in the driver's own words (JSON:
// "refused"); the DEVMODE shown is then the merge without it. The decoding
// shows the public
// fields, the private block's entries and entry 1's settings by keyword; the
// values of passcode features are never shown.
//
// Exit status: 0, 2 usage, 3 the printer or a file, 5 a failed call.
#include "datamodel/attributes/featureid.h"
#include "datamodel/attributes/valueid.h"
#include "platform/core/eventcounters.h"
#include "platform/core/lasterror.h"
#include "platform/core/text.h"
#include "platform/printsystem/documentproperties.h"
#include "platform/printsystem/printsystem.h"
#include "qdhost/inputfile.h"
#include "qdhost/numbers.h"
#include "qdhost/qdhost.h"
#include "qdhost/terminaltext.h"
#include "utilities/attributebytes/attributebytes.h"
#include "utilities/attributebytes/attributebytesfeatureid.h"
#include "utilities/attributebytes/attributebytesoptionvalue.h"
#include "utilities/attributebytes/attributebytesrawlist.h"
#include "utilities/attributebytes/attributebytesvalueid.h"
#include "utilities/attributebytes/persistentattributes.h"
#include "utilities/utilitiesdll/bytebuffer.h"
#include "utilities/utilitiesdll/privatedevmodeblock.h"

#include <cstdio>
#include <exception>
#include <fstream>
#include <string>
#include <vector>

namespace qdhost
{

namespace
{

namespace Block = PrivateDevmodeBlock;

// The counters of the plug-in library (velkorui.h, workflowobject.h), by their
// texts: the host reaches the library only through the print system.
constexpr const char* kInMemory = "devmode merge answered in memory";
constexpr const char* kLevel1 = "devmode merge answered by level 1";
constexpr const char* kLevel2 = "devmode merge answered by level 2";
constexpr const char* kDataModel = "devmode merge answered by the data model";
constexpr const char* kLibraryLoads = "workflow library loaded";

/// Features whose values are passcodes, PINs and account secrets.
constexpr int kaiPasscodeFeatures[] = {638, 640, 965, 960, 604, 605, 847, 853, 1068, 2055, 2318};

// A snapshot of the library's event counters. One is taken before a call and one after it, and
// only the differences are read, so what earlier calls in the same process counted does not show.
struct Counts
{
    // Slots 0 to 3 count the ways a merge was answered and slot 4 the workflow library loads.
    // Now() sets this order; AnsweredBy and Request index by it.
    std::uint64_t au[5] = {};
    // Runs parallel to kaszDevmodeInputRefusals: slot i counts the refusal whose text is at index
    // i there, which is how Refused gets back from a count to its words.
    std::uint64_t auRefused[std::size(platform::kaszDevmodeInputRefusals)] = {};
    static Counts Now()
    {
        Counts o;
        // The position here is the slot in `au`. Reordering the list without changing apszNames in
        // AnsweredBy would put the wrong name on an answer.
        const char* apsz[] = {kInMemory, kLevel1, kLevel2, kDataModel, kLibraryLoads};
        for (int i = 0; i < 5; ++i)
            o.au[i] = platform::GetEventCount(apsz[i]);
        for (std::size_t i = 0; i < std::size(o.auRefused); ++i)
            o.auRefused[i] = platform::GetEventCount(platform::kaszDevmodeInputRefusals[i]);
        return o;
    }
};

/// What the driver said it left out of the input between two counts, in its
/// own words.
std::vector<std::string> Refused(const Counts& oBefore, const Counts& oAfter)
{
    std::vector<std::string> vs;
    // A reason is listed once however far its count rose, and in the order of the table, not the
    // order in which the driver met it. So back(), as the callers use it, is the last reason of
    // the table that applied.
    for (std::size_t i = 0; i < std::size(oAfter.auRefused); ++i)
        if (oAfter.auRefused[i] != oBefore.auRefused[i])
            vs.emplace_back(platform::kaszDevmodeInputRefusals[i]);
    return vs;
}

/// How the merge between two counts was answered.
std::string AnsweredBy(const Counts& oBefore, const Counts& oAfter)
{
    const char* apszNames[] = {"in-memory", "level 1", "level 2", "data model"};
    std::string s;
    // More than one counter may have moved between the snapshots, and then the names are joined:
    // if slots 1 and 3 rose, the text is "level 1, data model". Slot 4 is left out because a
    // library load is not an answer.
    for (int i = 0; i < 4; ++i)
        if (oAfter.au[i] != oBefore.au[i])
            s += (s.empty() ? "" : ", ") + std::string(apszNames[i]);
    return s.empty() ? "none" : s;
}

// Converts a fixed-size name field to UTF-8. A name that fills its field has no terminator, so the
// scan stops at cMax as well as at a zero.
std::string Narrow(const WCHAR* psz, std::size_t cMax)
{
    std::u16string s;
    for (std::size_t i = 0; i < cMax && psz[i] != 0; ++i)
        s.push_back(psz[i]);
    return platform::Utf16ToUtf8(s);
}

/// One decoded line: a name and its value.
struct Line
{
    std::string sName;
    std::string sValue;
};

// Goes by the number and not the keyword, so a passcode feature is recognised even when its name
// cannot be looked up.
bool IsPasscodeFeature(int iFeature)
{
    for (int i : kaiPasscodeFeatures)
        if (i == iFeature)
            return true;
    return false;
}

/// Entry 1's document properties by keyword.
void DecodeSettings(const ByteBuffer& oState, std::vector<Line>& voLines)
{
    // Whatever the parsing throws as a std::exception ends here as one "settings" line. Settings
    // decoded before the failure stay in voLines, and the rest of the DEVMODE is still shown.
    try
    {
        const PersistentAttributes oAttributes(oState, false, nullptr);
        AttributeBytesRawList oList;
        oAttributes.GetAttributeBytesListForNameSpace(
            PersistentAttributes::GetDataModelDocPropNameSpaceId(), oList);
        AttributeBytesRawListIterator oIterator = oList.GetRawListIterator();
        while (oList.IsValidRawListIterator(oIterator))
        {
            // The loop relies on this fetch to move the iterator on as well, so the `continue`
            // statements below go to the next attribute.
            SharedPtr<AttributeBytes> po =
                oList.GetNextAttributeBytesFromRawListIterator(oIterator);
            // The list may hold attributes with other kinds of identifier. The cast gives null for
            // those and they are passed over, since they have no feature number to show.
            const auto* poId =
                dynamic_cast<const AttributeBytesFeatureId*>(&po->GetAttributeBytesId());
            if (poId == nullptr)
                continue;
            const int iFeature = poId->GetFeatureId();
            // Set before the lookup: when that throws, the assignment inside the try never takes
            // place and this text remains the name.
            std::string sKeyword = "feature " + std::to_string(iFeature);
            try
            {
                sKeyword = Text(
                    FeatureId(static_cast<DataModelIds::tagFeatureEnum>(iFeature)).GetUniqueName());
            }
            catch (const std::exception&)
            {
                // A feature this build does not know keeps its number.
            }
            // Decided before the value is touched, so a passcode is never turned into text. The
            // line itself stays, to show that the setting is present.
            if (IsPasscodeFeature(iFeature))
            {
                voLines.push_back({"setting " + sKeyword, "(not shown)"});
                continue;
            }
            std::string sValue;
            try
            {
                // The cast gives null for a value that is not an option, and its dump string is
                // shown instead. An option is shown by its value's name, and by its dump string if
                // finding the name throws.
                const auto* poOption =
                    dynamic_cast<const AttributeBytesOptionValue*>(&po->GetAttributeBytesValue());
                sValue = poOption != nullptr
                             ? Text(ValueId(static_cast<DataModelIds::tagValueEnum>(
                                                poOption->GetValueIdValue().GetValueId()))
                                        .GetValueName())
                             : Text(po->GetAttributeBytesValue().GetDumpDisplayString());
            }
            catch (const std::exception&)
            {
                // An option that is no value id: shown as it is stored.
                sValue = Text(po->GetAttributeBytesValue().GetDumpDisplayString());
            }
            voLines.push_back({"setting " + sKeyword, sValue});
        }
    }
    catch (const std::exception& e)
    {
        voLines.push_back({"settings", std::string("(not readable: ") + e.what() + ")"});
    }
}

// Reads UTF-16 text byte by byte, low byte first, so the entry needs neither alignment nor a
// terminator. The bytes 41 00 42 00 give "AB". An odd last byte is ignored, and an entry of fewer
// than two bytes gives an empty string.
std::string EntryText(const BYTE* pb, std::size_t cb)
{
    std::u16string s;
    for (std::size_t i = 0; i + 1 < cb; i += 2)
    {
        const char16_t ch = static_cast<char16_t>(pb[i] | (pb[i + 1] << 8));
        if (ch == 0)
            break;
        s.push_back(ch);
    }
    return platform::Utf16ToUtf8(s);
}

/// The public fields, the block's entries and entry 1's settings.
std::vector<Line> Decode(const std::vector<BYTE>& vb)
{
    std::vector<Line> vo;
    // Everything below depends on this check: a result of 0 means the header must not be read at
    // all, and the single "too short" line is returned.
    const std::size_t cbReadable = Block::GetReadableSize(vb.data(), vb.size());
    if (cbReadable == 0)
        return {{"devmode", "(too short)"}};
    const auto* po = reinterpret_cast<const DEVMODEW*>(vb.data());
    vo.push_back({"dmSize", std::to_string(po->dmSize)});
    vo.push_back({"dmDriverExtra", std::to_string(po->dmDriverExtra)});
    // Both the size the record claims and the bytes really present must reach 220. Otherwise the
    // file shows only its two size fields here, and reading further could run past the end of the
    // buffer.
    if (po->dmSize >= 220 && cbReadable >= 220)
    {
        // "0x" with eight digits and the terminator takes 11 of the 16 characters.
        char ach[16];
        std::snprintf(ach, sizeof ach, "0x%08X", static_cast<unsigned>(po->dmFields));
        vo.push_back({"dmDeviceName", Narrow(po->dmDeviceName, 32)});
        vo.push_back({"dmFields", ach});
        vo.push_back({"dmOrientation", std::to_string(po->dmOrientation)});
        vo.push_back({"dmPaperSize", std::to_string(po->dmPaperSize)});
        vo.push_back({"dmPaperLength", std::to_string(po->dmPaperLength)});
        vo.push_back({"dmPaperWidth", std::to_string(po->dmPaperWidth)});
        vo.push_back({"dmFormName", Narrow(po->dmFormName, 32)});
        vo.push_back({"dmCopies", std::to_string(po->dmCopies)});
        vo.push_back({"dmDuplex", std::to_string(po->dmDuplex)});
        vo.push_back({"dmColor", std::to_string(po->dmColor)});
        vo.push_back({"dmPrintQuality", std::to_string(po->dmPrintQuality)});
        vo.push_back({"dmYResolution", std::to_string(po->dmYResolution)});
        vo.push_back({"dmICMMethod", std::to_string(po->dmICMMethod)});
        vo.push_back({"dmDisplayFrequency", std::to_string(po->dmDisplayFrequency)});
        vo.push_back({"dmMediaType", std::to_string(po->dmMediaType)});
    }
    // The result points into `vb`, so subtracting vb.data() below gives the block's offset in the
    // file, and the pointer is valid only as long as `vb` is.
    const BYTE* pbBlock = Block::FindInDevmode(vb.data(), vb.size());
    if (pbBlock == nullptr)
    {
        vo.push_back({"private block", "none"});
        return vo;
    }
    vo.push_back({"private block", "at " + std::to_string(pbBlock - vb.data()) + ", " +
                                       std::to_string(Block::GetStoredUsedSize(pbBlock)) +
                                       " bytes used"});
    // The entries are walked only after the block has passed verification. One that fails still
    // has its position and used size shown, but nothing inside it is interpreted.
    if (!Block::HasVerifiedEntries(pbBlock))
        return vo;
    // The callback runs once for an entry and appends to `vo` directly, so the lines follow the
    // order of the walk.
    Block::WalkEntries(pbBlock,
                       [&](WORD wId, const BYTE* pbValue, std::size_t cbValue)
                       {
                           // The fallback text. An entry of 12 bytes with no case of its own reads
                           // "12 bytes", while a four-byte one holding 1 is replaced by
                           // "0x00000001".
                           std::string sValue = std::to_string(cbValue) + " bytes";
                           switch (wId)
                           {
                               case Block::kApplicationName:
                               case Block::kUserPreferenceValue:
                               case Block::kDocumentEventText:
                               case Block::kApplicationVersion:
                               case Block::kNetworkInterface:
                                   sValue = "\"" + EntryText(pbValue, cbValue) + "\"";
                                   break;
                               default:
                                   if (cbValue == 4)
                                   {
                                       char ach[16];
                                       std::snprintf(
                                           ach, sizeof ach, "0x%08X",
                                           static_cast<unsigned>(Block::ReadU32(pbValue)));
                                       sValue = ach;
                                   }
                                   break;
                           }
                           vo.push_back({"entry " + std::to_string(wId), sValue});
                           // The persisted attributes first get their ordinary entry line with the
                           // length; the decoded settings follow directly after it.
                           if (wId == Block::kPersistedAttributes)
                               DecodeSettings(ByteBuffer(pbValue, pbValue + cbValue), vo);
                       });
    return vo;
}

/// The results of one command, printed as text or as one JSON document.
class Output
{
public:
    // In text mode the heading is printed at once and later results follow as they come. In JSON
    // mode nothing is printed before Finish, so that standard output gets one whole document.
    Output(const Options& oOptions, std::string sCommand)
        : m_fJson(oOptions.fJson), m_sCommand(std::move(sCommand))
    {
        if (!m_fJson)
            std::printf("%s\n", TerminalLine(m_sCommand).c_str());
    }
    // Records one print-system call. For a negative answer it reads the last error itself, so the
    // caller must not let another call overwrite that error first.
    void Call(const std::string& sCall, LONG lAnswer, const std::string& sAnsweredBy,
              std::uint64_t uLoads, const std::vector<std::string>& vsRefused = {})
    {
        // Zero and positive answers are shown as the plain number; only a negative one is worded
        // as an error.
        const std::string sResult = lAnswer >= 0 ? std::to_string(lAnswer)
                                                 : "error " + Win32Words(platform::GetLastError());
        if (m_fJson)
        {
            std::string sRefused;
            for (const std::string& s : vsRefused)
                sRefused += (sRefused.empty() ? "" : ",") + JsonString(s);
            m_vsCalls.push_back("{\"call\":" + JsonString(sCall) + ",\"result\":" +
                                JsonString(sResult) + ",\"answeredBy\":" + JsonString(sAnsweredBy) +
                                ",\"workflowLibraryLoads\":" + std::to_string(uLoads) +
                                ",\"refused\":[" + sRefused + "]}");
            return;
        }
        // What the driver left out of the input comes first: the DEVMODE
        // shown after it is the merge without it.
        for (const std::string& s : vsRefused)
            std::printf("  refused by the driver: %s\n", s.c_str());
        std::printf("  %-46s %-10s answered by %s, %llu workflow-library loads\n", sCall.c_str(),
                    sResult.c_str(), sAnsweredBy.c_str(), static_cast<unsigned long long>(uLoads));
    }
    // Adds the decoded lines. JSON keeps the values as decoded and leaves escaping to JsonString,
    // while the text form passes them through TerminalLine, because they can come from a file.
    void Devmode(const std::vector<Line>& voLines)
    {
        for (const Line& o : voLines)
        {
            if (m_fJson)
                m_vsLines.push_back("{\"name\":" + JsonString(o.sName) +
                                    ",\"value\":" + JsonString(o.sValue) + "}");
            else
                std::printf("  %-46s %s\n", o.sName.c_str(), TerminalLine(o.sValue).c_str());
        }
    }
    // Must end every path once an Output exists: in JSON mode a path without it would print
    // nothing. The caller has to return this result and not its own status, since the status can
    // change here.
    int Finish(int iExit)
    {
        if (m_fJson)
        {
            // Done before the document is put together, so that its "exit" member and the returned
            // status are the same number.
            iExit = StorageOutcome("devmode", iExit);
            std::string s = "{\"command\":" + JsonString(m_sCommand) + ",\"calls\":[";
            for (std::size_t i = 0; i < m_vsCalls.size(); ++i)
                s += (i == 0 ? "" : ",") + m_vsCalls[i];
            s += "],\"devmode\":[";
            for (std::size_t i = 0; i < m_vsLines.size(); ++i)
                s += (i == 0 ? "" : ",") + m_vsLines[i];
            s += "],\"exit\":" + std::to_string(iExit) + "}";
            std::printf("%s\n", s.c_str());
        }
        std::fflush(stdout);
        return iExit;
    }

private:
    bool m_fJson;
    std::string m_sCommand;
    // Finished JSON objects, which Finish joins with commas. This list and m_vsLines stay empty in
    // text mode.
    std::vector<std::string> m_vsCalls;
    std::vector<std::string> m_vsLines;
};

struct DevmodeArguments
{
    std::string sVerb;
    std::string sPrinter;  ///< the file for "show"
    // Empty means that the option was not given; the same holds for sOut.
    std::string sIn;
    std::string sOut;
    int iTimes = 1;
};

// Fills `o` from the words after "devmode". On false `o` may be half filled, and the caller must
// drop it and report wrong usage.
bool ParseArguments(const std::vector<std::string>& vs, DevmodeArguments& o)
{
    if (vs.size() < 2)
        return false;
    o.sVerb = vs[0];
    o.sPrinter = vs[1];
    // "show" takes the file and nothing else, so any further word is a usage error.
    if (o.sVerb == "show")
        return vs.size() == 2;
    if (o.sVerb != "default" && o.sVerb != "merge" && o.sVerb != "convert")
        return false;
    for (std::size_t i = 2; i < vs.size(); ++i)
    {
        // Options come in pairs of name and value, so a last word standing alone is refused before
        // its value would be read past the end.
        if (i + 1 >= vs.size())
            return false;
        const std::string& s = vs[i];
        // The increment consumes the value and the loop's own one moves to the next option: with
        // "merge P --times 3" the name is read at 2, the value at 3, and the loop ends at 4. An
        // option given twice keeps its last value.
        const std::string& sValue = vs[++i];
        // "--in" with "default" matches no branch and so ends in the final `return false`, as
        // "--times" does for any verb but "merge".
        if (s == "--in" && o.sVerb != "default")
            o.sIn = sValue;
        else if (s == "--out")
            o.sOut = sValue;
        else if (s == "--times" && o.sVerb == "merge")
        {
            const std::optional<long long> oll =
                ReadNumberOperand("devmode", "--times", sValue, 1, 100);
            if (!oll)
                return false;
            o.iTimes = static_cast<int>(*oll);
            if (o.iTimes < 1 || o.iTimes > 100)
                return false;
        }
        else
            return false;
    }
    // "convert" has nothing to convert without an input file, whereas "merge" can fall back on the
    // printer's default.
    return o.sVerb != "convert" || !o.sIn.empty();
}

/// The printer's DEVMODE with `vbIn` merged (none: the default); reported.
LONG Request(Output& oOutput, HANDLE hPrinter, const WCHAR* pszName, const std::string& sCall,
             const std::vector<BYTE>* pvbIn, std::vector<BYTE>& vbOut,
             std::vector<std::string>* pvsRefused = nullptr)
{
    // Without buffers and with mode 0 the call returns the number of bytes the output needs. On
    // zero or a negative answer the function reports that and leaves both vbOut and pvsRefused as
    // they were.
    const LONG lSize = platform::DocumentProperties(hPrinter, pszName, nullptr, 0, nullptr, 0, 0);
    if (lSize <= 0)
    {
        oOutput.Call("DocumentProperties(0)", lSize, "none", 0);
        return lSize;
    }
    vbOut.assign(static_cast<std::size_t>(lSize), 0);
    // Taken after the size query, so that what the library counts during that query is not
    // credited to the merge.
    const Counts oBefore = Counts::Now();
    // The input flag is set exactly when there is an input; otherwise the pointer and size passed
    // below are null and 0. The flag and the arguments have to change together.
    const DWORD dwMode = pvbIn != nullptr ? platform::DM_IN_BUFFER | platform::DM_OUT_BUFFER
                                          : platform::DM_OUT_BUFFER;
    const LONG l = platform::DocumentProperties(
        hPrinter, pszName, reinterpret_cast<DEVMODEW*>(vbOut.data()),
        static_cast<DWORD>(vbOut.size()),
        pvbIn != nullptr ? reinterpret_cast<const DEVMODEW*>(pvbIn->data()) : nullptr,
        pvbIn != nullptr ? static_cast<DWORD>(pvbIn->size()) : 0, dwMode);
    // Saved straight after the call, because the counting and the output that follow may overwrite
    // it.
    const DWORD dwError = platform::GetLastError();
    const Counts oAfter = Counts::Now();
    oOutput.Call(sCall, l, AnsweredBy(oBefore, oAfter), oAfter.au[4] - oBefore.au[4],
                 Refused(oBefore, oAfter));
    if (pvsRefused != nullptr)
        *pvsRefused = Refused(oBefore, oAfter);
    // Restored for CommandDevmode, which reads the last error after this returns to tell a refused
    // input file from another failure.
    platform::SetLastError(dwError);
    return l;
}

}  // namespace

// The decoding for callers outside this file: Line is local to it, so the names and values are
// moved into plain pairs in the same order.
std::vector<std::pair<std::string, std::string>> DecodeDevmode(const std::vector<BYTE>& vb)
{
    std::vector<std::pair<std::string, std::string>> vo;
    for (Line& o : Decode(vb))
        vo.emplace_back(std::move(o.sName), std::move(o.sValue));
    return vo;
}

// Tries a DEVMODE on the driver with one merge whose output is thrown away. A file refused whole
// gives kExitBadInput; if only parts of it are refused, they are named and the result is still
// kExitDone, so the command can go on.
int CheckDevmodeWithDriver(const std::string& sCommand, const std::string& sWhat,
                           const std::string& sFile, const std::string& sPrinterName,
                           const std::vector<BYTE>& vb)
{
    // A null handle: the call opens the printer for itself.
    HANDLE hPrinter = nullptr;
    const std::u16string sPrinter = platform::Utf8ToUtf16(sPrinterName);
    const LONG lSize =
        platform::DocumentProperties(hPrinter, sPrinter.c_str(), nullptr, 0, nullptr, 0, 0);
    if (lSize <= 0)
        return kExitDone;  // the command's own call says what the driver lacks
    std::vector<BYTE> vbOut(static_cast<std::size_t>(lSize), 0);
    const Counts oBefore = Counts::Now();
    const LONG l = platform::DocumentProperties(
        hPrinter, sPrinter.c_str(), reinterpret_cast<DEVMODEW*>(vbOut.data()),
        static_cast<DWORD>(vbOut.size()), reinterpret_cast<const DEVMODEW*>(vb.data()),
        static_cast<DWORD>(vb.size()), platform::DM_IN_BUFFER | platform::DM_OUT_BUFFER);
    // Read before the counters and the texts below, which could change it.
    const DWORD dwError = platform::GetLastError();
    const std::vector<std::string> vsRefused = Refused(oBefore, Counts::Now());
    const std::string sSubject = Subject(sWhat, sFile);
    // Only an invalid parameter is put down to the file. Any other failed merge falls through to
    // kExitDone. The message gives the last listed refusal, or the system's words for the error
    // when the driver named none.
    if (l < 0 && dwError == ERROR_INVALID_PARAMETER)
        return ReportError(kExitBadInput, sCommand,
                           sSubject + ": " +
                               (vsRefused.empty() ? "refused by the driver: " + Win32Words(dwError)
                                                  : "refused by the driver: " + vsRefused.back()));
    // These are notes, not a failure, and go to standard error so that they do not mix with the
    // command's results or its JSON document.
    for (const std::string& s : vsRefused)
        std::fprintf(stderr, "qdhost: %s: %s: refused by the driver: %s\n", sCommand.c_str(),
                     sSubject.c_str(), s.c_str());
    return kExitDone;
}

int CommandDevmode(const Options& oOptions, const std::vector<std::string>& vsArguments)
{
    DevmodeArguments oArguments;
    // Checked before the Output is made, so a usage error prints no heading and no JSON document
    // from here.
    if (!ParseArguments(vsArguments, oArguments))
        return kExitUsage;
    Output oOutput(oOptions, "devmode " + oArguments.sVerb + " " + oArguments.sPrinter);
    if (oArguments.sVerb == "show")
    {
        // "show" works on the file alone and returns before any printer is opened; sPrinter holds
        // the file's name here.
        std::vector<BYTE> vb;
        if (const int iExit = ReadDevmodeFile("devmode", "", oArguments.sPrinter, vb);
            iExit != kExitDone)
            return oOutput.Finish(iExit);
        oOutput.Devmode(Decode(vb));
        return oOutput.Finish(kExitSuccess);
    }

    // Stays empty when no "--in" was given, which is how the code further down knows to ask for
    // the default.
    std::vector<BYTE> vbIn;
    // Read before the printer is opened, so a bad file ends the command with no handle left to
    // close.
    if (!oArguments.sIn.empty())
        if (const int iExit = ReadDevmodeFile("devmode", "--in", oArguments.sIn, vbIn);
            iExit != kExitDone)
            return oOutput.Finish(iExit);
    const std::u16string sPrinter = platform::Utf8ToUtf16(oArguments.sPrinter);
    HANDLE hPrinter = OpenNamedPrinter(oArguments.sPrinter, "devmode");
    if (hPrinter == nullptr)
        return oOutput.Finish(kExitNotFound);
    int iExit = kExitSuccess;
    std::vector<BYTE> vbOut;
    // The default is fetched into vbIn and then serves as input like a file's contents. It is a
    // reported call of its own, so "merge" with "--times 3" and no "--in" lists four calls. If it
    // fails, iExit keeps the loop below from starting.
    if (oArguments.sVerb == "merge" && vbIn.empty())
    {
        // The printer's default DEVMODE is the input.
        if (Request(oOutput, hPrinter, sPrinter.c_str(), "DocumentProperties(DM_OUT_BUFFER)",
                    nullptr, vbIn) != platform::IDOK)
            iExit = kExitCall;
    }
    // Each round sends the same vbIn; the output is not fed back, so "--times" repeats one merge
    // and does not build on the previous result. "default" and "convert" run once, and a failure
    // ends the loop through iExit.
    for (int i = 0; i < (oArguments.sVerb == "merge" ? oArguments.iTimes : 1) && iExit == 0; ++i)
    {
        const bool fDefault = oArguments.sVerb == "default";
        // Fresh for each round, so a refusal reported earlier cannot end up in the message of a
        // later failure.
        std::vector<std::string> vsRefused;
        if (Request(oOutput, hPrinter, sPrinter.c_str(),
                    fDefault ? "DocumentProperties(DM_OUT_BUFFER)"
                             : "DocumentProperties(DM_IN_BUFFER | DM_OUT_BUFFER)",
                    fDefault ? nullptr : &vbIn, vbOut, &vsRefused) == platform::IDOK)
            continue;
        // The general status for a failed call, replaced below when the driver rejected a file the
        // user named. A rejected default DEVMODE keeps this one, as there is no file to blame.
        iExit = kExitCall;
        // An input the driver refuses whole is the file's fault.
        if (!fDefault && !oArguments.sIn.empty() &&
            platform::GetLastError() == ERROR_INVALID_PARAMETER)
            iExit = ReportError(
                kExitBadInput, "devmode",
                Subject("--in", oArguments.sIn) + ": refused by the driver: " +
                    (vsRefused.empty() ? Win32Words(ERROR_INVALID_PARAMETER) : vsRefused.back()));
    }
    // Reached after success and after a failed call alike, since the loop is left only through its
    // condition. Decoding and writing need just the bytes, not the handle.
    platform::ClosePrinter(hPrinter);
    if (iExit == kExitSuccess)
    {
        // Shows the last round's result. After a failure nothing is decoded, even if earlier
        // rounds succeeded, because vbOut then belongs to the failed call.
        oOutput.Devmode(Decode(vbOut));
        // Written after the decoding has been handed to the output, so a file that cannot be
        // written changes the exit status but does not hide the result.
        if (!oArguments.sOut.empty())
            iExit = WriteOutputFile("devmode", "--out", oArguments.sOut, vbOut);
    }
    return oOutput.Finish(iExit);
}

}  // namespace qdhost
