// "qdhost print": a GDI print job of a printer as an application makes one,
// through the print system's device context, its document events and the
// printer's core driver with its renderer; then what became of the job.
//
//   print PRINTER [--pages N] [--title T] [--datatype emf|raw] [--devmode FILE]
//                 [--app EXE --app-version V] [--out DIR] [--show-secrets]
//                 [--fax [--fax-sender NAME] [--fax-organisation ORG]]
//
// With --fax the job's DEVMODE (the printer's, or FILE) is made a LAN fax
// job with a cover sheet; its recipients are those of the user's fax data
// file ("qdhost faxdata PRINTER --set FILE").
//
// Shows the job's final state in the print system (printed, deleted, paused,
// renamed), its client job data, the renderer's job items, the escapes the
// driver sent on the context (decoded), the output file and the job
// tracker's arguments, and the pauses and resumptions of jobs while the
// document started. The client job data that carries ids and passcodes
// (13, 14, 25, 26, 27, 30) is shown by its length only unless
// --show-secrets.
#include "complugins/lanfax/lanfaxjobrecords.h"
#include "environment/application.h"
#include "platform/core/text.h"
#include "platform/gdi/gdi.h"
#include "platform/modules/moduleloader.h"
#include "platform/paths/windowspath.h"
#include "platform/printsystem/documentproperties.h"
#include "platform/printsystem/printsystem.h"
#include "qdcoredrv/renderer.h"
#include "qdhost/inputfile.h"
#include "qdhost/json.h"
#include "qdhost/numbers.h"
#include "qdhost/qdhost.h"
#include "utilities/utilitiesdll/clientjobdatareaderwriter.h"
#include "utilities/utilitiesdll/cvstring.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <string>
#include <unistd.h>
#include <utility>
#include <vector>

namespace qdhost
{
namespace
{

constexpr int kItemSizeEscape = static_cast<int>(0xF43574ABu);
constexpr int kFetchItemEscape = static_cast<int>(0xF43574ACu);
constexpr int kStoreItemEscape = static_cast<int>(0xF43574AAu);

/// The job items the host shows, with their kind: 'd' a DWORD, 's' a string,
/// 'b' a block (shown by its size).
struct ItemName
{
    std::uint32_t uiId;
    char chKind;
    const char* pszName;
};
constexpr ItemName kaoItems[] = {
    {1, 'b', "job DEVMODE"},       {3, 's', "output file"},      {4, 'd', "deleted EMF job"},
    {5, 'd', "output to port"},    {6, 's', "output port"},      {7, 's', "device job name"},
    {11, 'd', "driver's context"}, {12, 'd', "watermark state"}, {16, 'd', "job id"},
    {19, 'd', "LAN fax state"},    {101, 's', "tracker port"},
};

/// The parameters that carry ids and passcodes.
bool IsSecret(int iId)
{
    return iId == 13 || iId == 14 || iId == 25 || iId == 26 || iId == 27 || iId == 30;
}

std::uint32_t U32(const BYTE* pb)
{
    return static_cast<std::uint32_t>(pb[0]) | static_cast<std::uint32_t>(pb[1]) << 8 |
           static_cast<std::uint32_t>(pb[2]) << 16 | static_cast<std::uint32_t>(pb[3]) << 24;
}

/// The renderer's item of the context; false when it has none.
bool FetchItem(HDC hdc, std::uint32_t uiId, std::vector<BYTE>& rvb)
{
    BYTE abSize[4] = {};
    if (platform::ExtEscape(hdc, kItemSizeEscape, 4, &uiId, 4, abSize) <= 0)
        return false;
    const std::uint32_t cb = U32(abSize);
    if (cb == 0)
        return false;
    rvb.assign(cb, 0);
    return platform::ExtEscape(hdc, kFetchItemEscape, 4, &uiId, static_cast<int>(cb), rvb.data()) >
           0;
}

/// A string item's text: UTF-16 without its terminator.
std::string ItemString(const std::vector<BYTE>& vb)
{
    std::u16string s;
    for (std::size_t i = 0; i + 1 < vb.size(); i += 2)
        if (char16_t c = static_cast<char16_t>(vb[i] | vb[i + 1] << 8))
            s.push_back(c);
    return platform::Utf16ToUtf8(s);
}

std::string ItemText(const ItemName& o, const std::vector<BYTE>& vb)
{
    char ach[32];
    if (o.chKind == 'd' && vb.size() >= 4)
    {
        std::snprintf(ach, sizeof ach, "0x%08X", static_cast<unsigned>(U32(vb.data())));
        return ach;
    }
    if (o.chKind == 's')
        return "\"" + ItemString(vb) + "\"";
    return std::to_string(vb.size()) + " bytes";
}

/// One escape the context received, decoded where it is the driver's: the
/// lines the text output shows, and the same as typed members.
struct EscapeEntry
{
    std::string sKind;  ///< "store item", "pass-through", "fax", "other"
    unsigned uiCode = 0;
    std::size_t cb = 0;
    std::optional<unsigned> ouiItem;  ///< the item a store names
    std::vector<std::string> vsLines;
};

std::string CodeText(unsigned uiCode)
{
    char ach[16];
    std::snprintf(ach, sizeof ach, "0x%08X", uiCode);
    return ach;
}

std::vector<EscapeEntry> DescribeEscapes(HDC hdc)
{
    std::vector<EscapeEntry> vo;
    for (const platform::EscapeRecord& o : platform::GetEscapes(hdc))
    {
        EscapeEntry oEntry;
        oEntry.uiCode = static_cast<unsigned>(o.iCode);
        oEntry.cb = o.vbData.size();
        if (o.iCode == kStoreItemEscape && o.vbData.size() >= 8)
        {
            oEntry.sKind = "store item";
            oEntry.ouiItem = static_cast<unsigned>(U32(o.vbData.data()));
            oEntry.cb = U32(o.vbData.data() + 4);
            oEntry.vsLines.push_back("  store item " + std::to_string(*oEntry.ouiItem) + ", " +
                                     std::to_string(oEntry.cb) + " bytes");
        }
        else if ((o.iCode == kItemSizeEscape || o.iCode == kFetchItemEscape) &&
                 o.vbData.size() >= 4)
            continue;  // the host's own reads below
        else if (DescribeFaxEscape(o.iCode, o.vbData, oEntry.vsLines))
            oEntry.sKind = "fax";
        else if (o.iCode == platform::PASSTHROUGH)
        {
            oEntry.sKind = "pass-through";
            oEntry.cb = o.vbData.size() >= 2 ? o.vbData.size() - 2 : 0;
            oEntry.vsLines.push_back("  pass-through, " + std::to_string(oEntry.cb) + " bytes");
        }
        else
        {
            oEntry.sKind = "other";
            oEntry.vsLines.push_back("  " + CodeText(oEntry.uiCode) + ", " +
                                     std::to_string(oEntry.cb) + " bytes");
        }
        vo.push_back(std::move(oEntry));
    }
    return vo;
}

void WriteEscapes(JsonWriter& oJson, const std::vector<EscapeEntry>& vo)
{
    oJson.BeginArray();
    for (const EscapeEntry& o : vo)
    {
        oJson.BeginObject()
            .Member("kind", o.sKind)
            .Member("code", CodeText(o.uiCode))
            .Member("bytes", static_cast<long long>(o.cb));
        if (o.ouiItem)
            oJson.Member("item", static_cast<long long>(*o.ouiItem));
        if (o.sKind == "fax")
        {
            // The decoding as the text shows it, without its indent.
            oJson.Key("decoded").BeginArray();
            for (const std::string& sLine : o.vsLines)
                oJson.String(sLine.substr(std::min(sLine.find_first_not_of(' '), sLine.size())));
            oJson.EndArray();
        }
        oJson.EndObject();
    }
    oJson.EndArray();
}

/// The paused flag of each job of the printer, sampled before each change of
/// a job, so that the pauses and resumptions between the samples show.
class JobControlWatch
{
public:
    explicit JobControlWatch(HANDLE hPrinter) : m_hPrinter(hPrinter)
    {
        platform::SetPrintSystemFaultHookForTesting(
            [this](const platform::PrintSystemCall& o)
            {
                if (o.eCall == platform::PrintSystemCallEnum::SetJob && o.dwLevel == 0 &&
                    !m_fSampling)
                    Sample();
                return static_cast<DWORD>(ERROR_SUCCESS);
            });
    }
    ~JobControlWatch() { platform::SetPrintSystemFaultHookForTesting({}); }
    JobControlWatch(const JobControlWatch&) = delete;
    JobControlWatch& operator=(const JobControlWatch&) = delete;

    /// The changes, each "job N paused" or "job N resumed", in order.
    std::vector<std::string> Changes()
    {
        Sample();
        std::vector<std::string> vs;
        for (std::size_t i = 1; i < m_vSamples.size(); ++i)
            for (const auto& [dwJob, fPaused] : m_vSamples[i])
            {
                const auto it = m_vSamples[i - 1].find(dwJob);
                if (it != m_vSamples[i - 1].end() && it->second != fPaused)
                    vs.push_back("job " + std::to_string(dwJob) +
                                 (fPaused ? " paused" : " resumed"));
            }
        return vs;
    }

private:
    void Sample()
    {
        m_fSampling = true;
        DWORD cbNeeded = 0;
        DWORD cReturned = 0;
        platform::EnumJobs(m_hPrinter, 0, 999, 1, nullptr, 0, &cbNeeded, &cReturned);
        std::vector<BYTE> vb(cbNeeded + 1);
        std::map<DWORD, bool> m;
        if (cbNeeded != 0 && platform::EnumJobs(m_hPrinter, 0, 999, 1, vb.data(), cbNeeded,
                                                &cbNeeded, &cReturned) == ERROR_SUCCESS)
        {
            const auto* po = reinterpret_cast<const platform::JOB_INFO_1W*>(vb.data());
            for (DWORD i = 0; i < cReturned; ++i)
                m[po[i].JobId] = (po[i].Status & platform::JOB_STATUS_PAUSED) != 0;
        }
        m_vSamples.push_back(std::move(m));
        m_fSampling = false;
    }

    HANDLE m_hPrinter;
    bool m_fSampling = false;
    std::vector<std::map<DWORD, bool>> m_vSamples;
};

}  // namespace

namespace
{

/// The job in the print system: its state, pages and data type, or that it
/// is gone.
struct JobState
{
    DWORD dwId = 0;
    bool fDeleted = false;
    std::string sState;
    std::optional<std::string> osRenamed;
    unsigned cPages = 0;
    std::string sDatatype;
};

JobState ReadJobState(HANDLE hPrinter, DWORD dwJobId, const std::u16string& sTitle)
{
    JobState o;
    o.dwId = dwJobId;
    DWORD cbNeeded = 0;
    platform::GetJob(hPrinter, dwJobId, 1, nullptr, 0, &cbNeeded);
    std::vector<BYTE> vb(cbNeeded + 1);
    if (cbNeeded == 0 ||
        platform::GetJob(hPrinter, dwJobId, 1, vb.data(), cbNeeded, &cbNeeded) != ERROR_SUCCESS)
    {
        o.fDeleted = true;
        return o;
    }
    const auto* po = reinterpret_cast<const platform::JOB_INFO_1W*>(vb.data());
    o.sState = (po->Status & platform::JOB_STATUS_PRINTED) != 0  ? "printed"
               : (po->Status & platform::JOB_STATUS_PAUSED) != 0 ? "paused"
                                                                 : "not completed";
    const std::u16string sDocument = po->pDocument != nullptr ? po->pDocument : u"";
    if (sDocument != sTitle)
        o.osRenamed = platform::Utf16ToUtf8(sDocument);
    o.cPages = static_cast<unsigned>(po->TotalPages);
    o.sDatatype = po->pDatatype != nullptr ? platform::Utf16ToUtf8(po->pDatatype) : "";
    return o;
}

/// One entry of the job's client job data: a text or a number, a secret by
/// its length only unless shown.
struct JobDataEntry
{
    int iId = 0;
    bool fHidden = false;
    std::optional<std::string> osText;
    std::optional<long> olNumber;
    int cch = 0;
};

std::vector<JobDataEntry> ReadClientJobData(HANDLE hPrinter, DWORD dwJobId, bool fShowSecrets)
{
    std::vector<JobDataEntry> vo;
    ClientJobDataReaderWriter oReader(hPrinter, dwJobId);
    for (int iId = 1; iId <= 64; ++iId)
    {
        CVString s;
        LONG l = 0;
        JobDataEntry o;
        o.iId = iId;
        o.fHidden = IsSecret(iId) && !fShowSecrets;
        if (oReader.GetStringFromParameterList(iId, s))
        {
            o.cch = s.GetLength();
            if (!o.fHidden)
                o.osText = s.ToUtf8();
        }
        else if (oReader.GetLongFromParameterList(iId, l))
        {
            if (!o.fHidden)
                o.olNumber = static_cast<long>(l);
            else
                o.cch = -1;
        }
        else
            continue;
        vo.push_back(std::move(o));
    }
    return vo;
}

void PrintClientJobData(const std::vector<JobDataEntry>& vo)
{
    std::printf("client job data:\n");
    for (const JobDataEntry& o : vo)
    {
        if (o.osText)
            std::printf("  %d = \"%s\"\n", o.iId, o.osText->c_str());
        else if (o.olNumber)
            std::printf("  %d = %ld\n", o.iId, *o.olNumber);
        else if (o.cch >= 0)
            std::printf("  %d = <%d characters>\n", o.iId, o.cch);
        else
            std::printf("  %d = <number>\n", o.iId);
    }
}

void WriteClientJobData(JsonWriter& oJson, const std::vector<JobDataEntry>& vo)
{
    oJson.BeginArray();
    for (const JobDataEntry& o : vo)
    {
        oJson.BeginObject().Member("id", o.iId);
        if (o.osText)
            oJson.Member("text", *o.osText);
        else if (o.olNumber)
            oJson.Member("number", static_cast<long long>(*o.olNumber));
        else
        {
            oJson.Member("secret", true);
            if (o.cch >= 0)
                oJson.Member("length", o.cch);
        }
        oJson.EndObject();
    }
    oJson.EndArray();
}

void PrintJobState(const JobState& o)
{
    if (o.fDeleted)
    {
        std::printf("job %u: deleted\n", static_cast<unsigned>(o.dwId));
        return;
    }
    const std::string sState =
        o.sState + (o.osRenamed ? ", renamed \"" + *o.osRenamed + "\"" : std::string());
    std::printf("job %u: %s, %u pages, data type %s\n", static_cast<unsigned>(o.dwId),
                sState.c_str(), o.cPages, o.sDatatype.c_str());
}

void WriteJobState(JsonWriter& oJson, const JobState& o)
{
    oJson.BeginObject().Member("id", static_cast<long long>(o.dwId)).Member("deleted", o.fDeleted);
    if (!o.fDeleted)
    {
        oJson.Member("state", o.sState).Key("renamed");
        if (o.osRenamed)
            oJson.String(*o.osRenamed);
        else
            oJson.Null();
        oJson.Member("pages", static_cast<long long>(o.cPages)).Member("datatype", o.sDatatype);
    }
    oJson.EndObject();
}

}  // namespace

/// The job in the print system: its state and name, or "deleted".
void PrintJobState(HANDLE hPrinter, DWORD dwJobId, const std::u16string& sTitle)
{
    PrintJobState(ReadJobState(hPrinter, dwJobId, sTitle));
}

/// The job's client job data entries, secrets by their length unless shown.
void PrintClientJobData(HANDLE hPrinter, DWORD dwJobId, bool fShowSecrets)
{
    PrintClientJobData(ReadClientJobData(hPrinter, dwJobId, fShowSecrets));
}

namespace
{

/// The printer's driver name; empty when it cannot be read.
std::u16string DriverOf(HANDLE hPrinter)
{
    DWORD cbNeeded = 0;
    platform::GetPrinter(hPrinter, 2, nullptr, 0, &cbNeeded);
    std::vector<BYTE> vb(cbNeeded + 1);
    if (cbNeeded == 0 || platform::GetPrinter(hPrinter, 2, vb.data(), cbNeeded, &cbNeeded) != 0)
        return {};
    const auto* po = reinterpret_cast<const platform::PRINTER_INFO_2W*>(vb.data());
    return po->pDriverName != nullptr ? po->pDriverName : u"";
}

}  // namespace

namespace
{

/// The print command's options.
struct PrintArguments
{
    int cPages = 1;
    std::string sTitle = "Velkor sample document";
    std::u16string sDatatype = u"RAW";
    std::string sDevmodeFile;
    std::string sOutFolder;
    std::string sApplication;
    std::string sVersion;
    bool fShowSecrets = false;
    bool fFax = false;
    std::string sFaxSender = "Velkor Sample Sender";
    std::string sFaxOrganisation = "Velkor";
};

/// The options after the printer's name; false on a usage error.
bool ReadPrintArguments(const std::vector<std::string>& vsArguments, PrintArguments& o)
{
    for (std::size_t i = 1; i < vsArguments.size(); ++i)
    {
        const std::string& s = vsArguments[i];
        const bool fValue = i + 1 < vsArguments.size();
        if (s == "--show-secrets")
            o.fShowSecrets = true;
        else if (s == "--fax")
            o.fFax = true;
        else if (!fValue)
            // A missing value is a usage error, as an unknown option is.
            // NOLINTNEXTLINE(bugprone-branch-clone)
            return false;
        else if (s == "--pages")
        {
            const std::optional<long long> oll =
                ReadNumberOperand("print", "--pages", vsArguments[++i], 1, 999);
            if (!oll)
                return false;
            o.cPages = static_cast<int>(*oll);
        }
        else if (s == "--title")
            o.sTitle = vsArguments[++i];
        else if (s == "--datatype")
        {
            const std::string& sKind = vsArguments[++i];
            if (sKind == "emf")
                o.sDatatype = u"NT EMF 1.008";
            else if (sKind != "raw")
            {
                RefuseOperand("--datatype " + sKind, "the data type is emf or raw");
                return false;
            }
        }
        else if (s == "--devmode")
            o.sDevmodeFile = vsArguments[++i];
        else if (s == "--out")
            o.sOutFolder = vsArguments[++i];
        else if (s == "--app")
            o.sApplication = vsArguments[++i];
        else if (s == "--app-version")
            o.sVersion = vsArguments[++i];
        else if (s == "--fax-sender")
            o.sFaxSender = vsArguments[++i];
        else if (s == "--fax-organisation")
            o.sFaxOrganisation = vsArguments[++i];
        else
        {
            RefuseOperand(s);
            return false;
        }
    }
    return true;
}

/// What a printed job left: its state, client job data, items, escapes, the
/// job controls at its start, its output and the fax cover sheet.
struct PrintReport
{
    JobState oState;
    std::vector<JobDataEntry> voJobData;
    std::vector<std::pair<const ItemName*, std::vector<BYTE>>> voItems;
    std::vector<EscapeEntry> voEscapes;
    std::vector<std::string> vsJobControls;
    std::vector<BYTE> vbCoverSheet;
    std::optional<std::pair<std::string, unsigned long long>> oOutput;
    std::optional<std::pair<std::string, bool>> oCoverSheetFile;
};

/// The renderer's spool file of the job, copied into the output folder, and
/// the fax cover sheet written beside it.
int KeepOutput(DWORD dwJob, const std::string& sOutFolder, PrintReport& r)
{
    int iExit = kExitSuccess;
    char achFile[32];
    std::snprintf(achFile, sizeof achFile, "%05u.ps", static_cast<unsigned>(dwJob));
    const std::u16string sFile =
        platform::GetSystemDirectory() + u"\\spool\\PRINTERS\\" + platform::Utf8ToUtf16(achFile);
    std::filesystem::path oReal;
    std::error_code oError;
    if (platform::MapWindowsPath(sFile, oReal) == ERROR_SUCCESS &&
        std::filesystem::exists(oReal, oError))
    {
        if (!sOutFolder.empty())
        {
            const std::filesystem::path oCopy = std::filesystem::path(sOutFolder) / achFile;
            std::filesystem::copy_file(oReal, oCopy,
                                       std::filesystem::copy_options::overwrite_existing, oError);
            if (oError)
                return ReportError(
                    kExitBadInput, "print",
                    "--out " + PrintableName(sOutFolder) +
                        ": the job's output cannot be written there: " + oError.message());
            oReal = oCopy;
        }
        const std::uintmax_t cbOutput = std::filesystem::file_size(oReal, oError);
        if (oError)
            return ReportError(kExitInternal, "print",
                               "the job's output " + PrintableName(oReal.string()) +
                                   " cannot be read: " + oError.message());
        r.oOutput.emplace(oReal.string(), static_cast<unsigned long long>(cbOutput));
    }
    if (!r.vbCoverSheet.empty() && !sOutFolder.empty())
    {
        std::snprintf(achFile, sizeof achFile, "%05u-coversheet.prn", static_cast<unsigned>(dwJob));
        const std::filesystem::path oCoverSheet = std::filesystem::path(sOutFolder) / achFile;
        // Never through a link, and the user's own.
        const int iFile = ::open(oCoverSheet.c_str(),
                                 O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0600);
        const bool fWritten =
            iFile >= 0 && ::write(iFile, r.vbCoverSheet.data(), r.vbCoverSheet.size()) ==
                              static_cast<ssize_t>(r.vbCoverSheet.size());
        if (iFile >= 0)
            ::close(iFile);
        r.oCoverSheetFile.emplace(oCoverSheet.string(), fWritten);
        if (!fWritten)
            iExit = ReportError(kExitBadInput, "print",
                                "--out " + PrintableName(sOutFolder) +
                                    ": the fax cover sheet cannot be written there");
    }
    return iExit;
}

void WritePrintReport(const std::string& sPrinter, const std::string& sTitle, const PrintReport& r)
{
    JsonWriter oJson;
    oJson.BeginObject()
        .Member("command", "print")
        .Member("printer", sPrinter)
        .Member("title", sTitle)
        .Key("job");
    WriteJobState(oJson, r.oState);
    oJson.Key("clientJobData");
    WriteClientJobData(oJson, r.voJobData);
    oJson.Key("items").BeginArray();
    for (const auto& [poName, vb] : r.voItems)
    {
        oJson.BeginObject()
            .Member("id", static_cast<long long>(poName->uiId))
            .Member("name", poName->pszName);
        if (poName->chKind == 'd' && vb.size() >= 4)
            oJson.Member("value", static_cast<long long>(U32(vb.data())));
        else if (poName->chKind == 's')
            oJson.Member("value", ItemString(vb));
        else
            oJson.Member("bytes", static_cast<long long>(vb.size()));
        oJson.EndObject();
    }
    oJson.EndArray().Key("escapes");
    WriteEscapes(oJson, r.voEscapes);
    oJson.Key("jobControls").BeginArray();
    for (const std::string& sControl : r.vsJobControls)
        oJson.String(sControl);
    oJson.EndArray().Key("output");
    if (r.oOutput)
        oJson.BeginObject()
            .Member("path", r.oOutput->first)
            .Member("bytes", static_cast<long long>(r.oOutput->second))
            .EndObject();
    else
        oJson.Null();
    if (!r.vbCoverSheet.empty())
    {
        oJson.Key("coverSheet")
            .BeginObject()
            .Member("bytes", static_cast<long long>(r.vbCoverSheet.size()));
        if (r.oCoverSheetFile)
            oJson.Member("path", r.oCoverSheetFile->first)
                .Member("written", r.oCoverSheetFile->second);
        oJson.EndObject();
    }
    std::printf("%s\n", oJson.EndObject().Text().c_str());
}

void PrintPrintReport(const PrintReport& r)
{
    PrintClientJobData(r.voJobData);
    PrintJobState(r.oState);
    std::printf("job items:\n");
    for (const auto& [poName, vb] : r.voItems)
        std::printf("  %u %s = %s\n", static_cast<unsigned>(poName->uiId), poName->pszName,
                    ItemText(*poName, vb).c_str());
    std::printf("escapes:\n");
    for (const EscapeEntry& o : r.voEscapes)
        for (const std::string& sLine : o.vsLines)
            std::printf("%s\n", sLine.c_str());
    if (!r.vsJobControls.empty())
    {
        std::printf("job controls at the document's start:\n");
        for (const std::string& sControl : r.vsJobControls)
            std::printf("  %s\n", sControl.c_str());
    }
    if (r.oOutput)
        std::printf("output: %s, %llu bytes\n", r.oOutput->first.c_str(), r.oOutput->second);
    else
        std::printf("output: none\n");
    if (r.oCoverSheetFile && r.oCoverSheetFile->second)
        std::printf("cover sheet: %s, %zu bytes\n", r.oCoverSheetFile->first.c_str(),
                    r.vbCoverSheet.size());
    else if (r.oCoverSheetFile)
        std::printf("cover sheet: not written to %s\n", r.oCoverSheetFile->first.c_str());
}

}  // namespace

int CommandPrint(const Options& oOptions, const std::vector<std::string>& vsArguments)
{
    if (std::find(vsArguments.begin(), vsArguments.end(), "--xps") != vsArguments.end())
        return CommandPrintXps(oOptions, vsArguments);
    if (vsArguments.empty())
        return kExitUsage;
    const std::string& sPrinter = vsArguments[0];
    PrintArguments oArguments;
    if (!ReadPrintArguments(vsArguments, oArguments))
        return kExitUsage;
    const auto& [cPages, sTitle, sDatatype, sDevmodeFile, sOutFolder, sApplication, sVersion,
                 fShowSecrets, fFax, sFaxSender, sFaxOrganisation] = oArguments;
    if (!sApplication.empty() || !sVersion.empty())
    {
        Application::HostContext oHost;
        oHost.sApplication = CVString::FromUtf8(sApplication);
        oHost.sVersion = CVString::FromUtf8(sVersion);
        Application::SetHostContext(oHost);
    }
    std::vector<BYTE> vbDevmode;
    if (!sDevmodeFile.empty())
        if (const int iExit = ReadDevmodeFile("print", "--devmode", sDevmodeFile, vbDevmode);
            iExit != kExitDone)
            return iExit;
    // The output folder is made ready before the job: a job printed is
    // never one whose output had nowhere to go.
    if (!sOutFolder.empty())
        if (const int iExit = PrepareOutputFolder("print", "--out", sOutFolder); iExit != kExitDone)
            return iExit;

    const std::u16string sPrinter16 = platform::Utf8ToUtf16(sPrinter);
    HANDLE hPrinter = OpenNamedPrinter(sPrinter, "print");
    if (hPrinter == nullptr)
        return kExitPrintSystem;
    if (!vbDevmode.empty())
        if (const int iExit =
                CheckDevmodeWithDriver("print", "--devmode", sDevmodeFile, sPrinter, vbDevmode);
            iExit != kExitDone)
        {
            platform::ClosePrinter(hPrinter);
            return iExit;
        }
    // The renderer of the printer's driver is the core driver's.
    HMODULE hCoreDriver = platform::LoadLibrary(u"qdcoredrv.dll");
    auto fnInstall = hCoreDriver != nullptr
                         ? reinterpret_cast<PFN_QdCoreDriverInstallRenderer>(
                               platform::GetProcAddress(hCoreDriver, kQdCoreDriverInstallRenderer))
                         : nullptr;
    if (fnInstall == nullptr)
    {
        std::fprintf(stderr, "qdhost: the core driver's renderer is missing\n");
        platform::ClosePrinter(hPrinter);
        return kExitModule;
    }
    fnInstall(DriverOf(hPrinter).c_str(), 0);

    if (fFax)
    {
        if (vbDevmode.empty())
        {
            const LONG lSize = platform::DocumentProperties(hPrinter, sPrinter16.c_str(), nullptr,
                                                            0, nullptr, 0, 0);
            if (lSize > 0)
            {
                vbDevmode.assign(static_cast<std::size_t>(lSize), 0);
                if (platform::DocumentProperties(hPrinter, sPrinter16.c_str(),
                                                 reinterpret_cast<DEVMODEW*>(vbDevmode.data()),
                                                 static_cast<DWORD>(vbDevmode.size()), nullptr, 0,
                                                 platform::DM_OUT_BUFFER) < 0)
                    vbDevmode.clear();
            }
        }
        const HRESULT hrFax = vbDevmode.empty() ? E_FAIL
                                                : MakeFaxJobDevmode(vbDevmode, sPrinter, sFaxSender,
                                                                    sFaxOrganisation);
        if (FAILED(hrFax))
        {
            platform::ClosePrinter(hPrinter);
            return ReportHResultError("print", "the printer's DEVMODE cannot carry a fax job",
                                      hrFax);
        }
    }

    // The driver is told how many bytes of the DEVMODE there are: a DEVMODE
    // file's size fields are whatever the file holds.
    HDC hdc = platform::CreateDCW(
        nullptr, sPrinter16.c_str(), nullptr,
        vbDevmode.empty() ? nullptr : reinterpret_cast<const DEVMODEW*>(vbDevmode.data()),
        static_cast<DWORD>(vbDevmode.size()));
    if (hdc == nullptr)
    {
        std::fprintf(stderr, "qdhost: the driver refused the device context\n");
        platform::ClosePrinter(hPrinter);
        return kExitCall;
    }
    const std::u16string sTitle16 = platform::Utf8ToUtf16(sTitle);
    const platform::DOCINFOW oInfo{sizeof oInfo, sTitle16.c_str(), nullptr, sDatatype.c_str(), 0};
    // The document's start pauses and resumes jobs (the fax job around its
    // cover sheet); the print system is watched for it meanwhile.
    JobControlWatch oWatch(hPrinter);
    const int iJob = platform::StartDocW(hdc, &oInfo);
    if (iJob <= 0)
    {
        std::fprintf(stderr, "qdhost: the document could not be started\n");
        platform::DeleteDC(hdc);
        platform::ClosePrinter(hPrinter);
        return kExitCall;
    }
    const auto dwJob = static_cast<DWORD>(iJob);
    PrintReport r;
    r.vsJobControls = oWatch.Changes();
    for (int i = 1; i <= cPages; ++i)
    {
        platform::StartPage(hdc);
        const std::string sMark = "% page " + std::to_string(i) + " of " + sTitle + "\n";
        std::vector<BYTE> vbPass(2 + sMark.size());
        vbPass[0] = static_cast<BYTE>(sMark.size());
        vbPass[1] = static_cast<BYTE>(sMark.size() >> 8);
        std::memcpy(vbPass.data() + 2, sMark.data(), sMark.size());
        platform::ExtEscape(hdc, platform::PASSTHROUGH, static_cast<int>(vbPass.size()),
                            vbPass.data(), 0, nullptr);
        platform::EndPage(hdc);
    }
    // The client job data is the job's while its document is open.
    r.voJobData = ReadClientJobData(hPrinter, dwJob, fShowSecrets);
    platform::EndDoc(hdc);

    r.oState = ReadJobState(hPrinter, dwJob, sTitle16);
    for (const ItemName& o : kaoItems)
    {
        std::vector<BYTE> vb;
        if (FetchItem(hdc, o.uiId, vb))
            r.voItems.emplace_back(&o, std::move(vb));
    }
    r.voEscapes = DescribeEscapes(hdc);
    // The fax job's cover sheet, as the renderer got it, beside the output.
    for (const platform::EscapeRecord& o : platform::GetEscapes(hdc))
        if (o.iCode == lanfax::kEscapeCoverSheet)
            r.vbCoverSheet = o.vbData;
    platform::DeleteDC(hdc);

    const int iExit = KeepOutput(dwJob, sOutFolder, r);

    if (oOptions.fJson)
        WritePrintReport(sPrinter, sTitle, r);
    else
        PrintPrintReport(r);
    platform::ClosePrinter(hPrinter);
    return iExit;
}

}  // namespace qdhost
