// "jobs [PRINTER] [cancel N --write-community @-|@fd:N]": the jobs that the
// printer's device reports through the device's job object (its web pages,
// its job-status service or its job tables over SNMP, by controller family),
// active then completed, and the cancel of the active job shown at index N.
// The write community is a secret: it is read from standard input or a
// descriptor, never from the command line, and never printed.
#include "datamodel/datamodeldll/datamodelmanager.h"
#include "deviceinterface/jobstatus.h"
#include "environment/printer.h"
#include "environment/productdata.h"
#include "platform/printsystem/printsystem.h"
#include "qdhost/devicereach.h"
#include "qdhost/json.h"
#include "qdhost/qdhost.h"
#include "qdhost/terminaltext.h"
#include "utilities/debuggingandexceptions/velkorexception.h"
#include "utilities/utilitiesdll/productstringloader.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace qdhost
{
namespace
{

// Words for what TerminateJob answered. The confirmation is looked at before the code, because the
// code alone cannot tell a success. The texts are literals, so the caller has nothing to free.
const char* CancelText(LONG lResult, bool bConfirmed)
{
    // The device status service answers 0 for a confirmed cancel too.
    if (bConfirmed)
        return "confirmed";
    switch (lResult)
    {
        case JobStatus::s_lCancelRefused:
            return "refused by the device";
        case JobStatus::s_lCancelSetRefused:
            return "refused: the device took no change under that community";
        default:
            return "failed: no such job, or no answer";
    }
}

// Takes digits only, so "-1", "+1" and " 1" are refused, while "007" gives 7. Whether a job with
// that index exists is not asked here.
bool ParseIndex(const std::string& s, LONG& rlIndex)
{
    // Nine digits reach 999999999 at most, below the 2147483647 that a 32-bit LONG holds, so atol
    // cannot overflow. On refusal rlIndex is left as it was.
    if (s.empty() || s.size() > 9 || s.find_first_not_of("0123456789") != std::string::npos)
        return false;
    rlIndex = std::atol(s.c_str());
    return true;
}

}  // namespace

namespace
{

/// The active and completed jobs as members of the JSON answer.
void WriteJobsJson(JsonWriter& oJson, const std::vector<JobStatus::_ActiveJob>& voActive,
                   const std::vector<JobStatus::_CompletedJob>& voCompleted)
{
    // The device's texts as they are (the writer escapes them); a
    // time the device did not give is null.
    const auto fnTime = [&oJson](const char* pszKey, const CVString& sTime)
    {
        oJson.Key(pszKey);
        if (sTime.IsEmpty())
            oJson.Null();
        else
            oJson.String(Text(sTime));
    };
    // The caller must have an object open: the members go into it, and it is left open so that the
    // caller can add "cancel" and close it.
    oJson.Member("tracksJobs", true).Key("active").BeginArray();
    for (std::size_t u = 0; u < voActive.size(); ++u)
    {
        const JobStatus::_ActiveJob& o = voActive[u];
        // The index is the job's place in the list, the same number that "cancel N" takes and
        // PrintJobs shows.
        oJson.BeginObject()
            .Member("index", static_cast<long long>(u))
            .Member("name", Text(o.sJobName))
            .Member("owner", Text(o.sJobOwner))
            .Member("state", static_cast<long long>(o.lStateReason))
            .Member("copies", static_cast<long long>(o.lCopies));
        fnTime("submitted", o.sSubmissionTime);
        oJson.EndObject();
    }
    oJson.EndArray().Key("completed").BeginArray();
    // Completed jobs carry no index, since only an active job can be named for a cancel.
    for (const JobStatus::_CompletedJob& o : voCompleted)
    {
        oJson.BeginObject()
            .Member("name", Text(o.sJobName))
            .Member("owner", Text(o.sJobOwner))
            .Member("state", static_cast<long long>(o.lStateReason));
        fnTime("completed", o.sCompletionTime);
        oJson.EndObject();
    }
    oJson.EndArray();
}

/// The active and completed jobs as lines of text.
void PrintJobs(const std::vector<JobStatus::_ActiveJob>& voActive,
               const std::vector<JobStatus::_CompletedJob>& voCompleted)
{
    std::printf("active jobs:\n");
    for (std::size_t u = 0; u < voActive.size(); ++u)
    {
        const JobStatus::_ActiveJob& o = voActive[u];
        // The strings made by TerminalText live until the whole printf call has ended, so their
        // c_str() pointers are valid while it prints.
        std::printf("  %zu  %s  owner %s  state %ld  copies %ld  submitted %s\n", u,
                    TerminalText(o.sJobName).c_str(), TerminalText(o.sJobOwner).c_str(),
                    static_cast<long>(o.lStateReason), static_cast<long>(o.lCopies),
                    o.sSubmissionTime.IsEmpty() ? "-" : TerminalText(o.sSubmissionTime).c_str());
    }
    // An empty list is said in words, so that it is not taken for output that was cut off.
    if (voActive.empty())
        std::printf("  (none)\n");
    std::printf("completed jobs:\n");
    for (const JobStatus::_CompletedJob& o : voCompleted)
        std::printf("  %s  owner %s  state %ld  completed %s\n", TerminalText(o.sJobName).c_str(),
                    TerminalText(o.sJobOwner).c_str(), static_cast<long>(o.lStateReason),
                    o.sCompletionTime.IsEmpty() ? "-" : TerminalText(o.sCompletionTime).c_str());
    if (voCompleted.empty())
        std::printf("  (none)\n");
}

}  // namespace

// Works in a fixed order: the arguments are judged, the printer is opened, the product and its
// data model are built, the jobs are fetched, the cancel is made if asked for, and only then is
// the answer printed. Usage errors return before the printer is opened; after that, the early
// returns close the handle themselves and the other paths shown meet at the close at the end.
int CommandJobs(const Options& oOptions, const std::vector<std::string>& vsArguments)
{
    // Stands unless an operand names a printer.
    std::string sPrinter = kSamplePrinter;
    bool fCancel = false;
    LONG lIndex = 0;
    std::string sWriteCommunity;
    bool fCommunity = false;
    bool fPrinter = false;
    for (std::size_t u = 0; u < vsArguments.size(); ++u)
    {
        const std::string& s = vsArguments[u];
        if (s == "cancel")
        {
            // "cancel" is always the operation, never a printer's name.
            if (u + 1 >= vsArguments.size())
                return RefuseOperand(s, "cancel needs the job's number N");
            // The number is taken together with the word: for "cancel 2", lIndex becomes 2 and the
            // extra step of u keeps "2" from being read as a printer's name.
            if (!ParseIndex(vsArguments[u + 1], lIndex))
                return RefuseOperand(vsArguments[u + 1], "the job's number is a whole number");
            fCancel = true;
            ++u;
        }
        else if (s == "--write-community" && u + 1 < vsArguments.size())
        {
            std::string sProblem;
            // The step of u takes the value along with the option. As the last argument the option
            // has no value; it then fails the test above, is no printer's name because of its "-",
            // and ends at RefuseOperand.
            if (!ReadSecretArgument(vsArguments[++u], sWriteCommunity, &sProblem))
            {
                // An empty sProblem means that no particular reason was given, and the general
                // hint on how to pass the secret is shown; neither message repeats the value.
                return ReportUsageError(
                    "jobs", sProblem.empty()
                                ? "the write community is a secret: give it as @- or @fd:N"
                                : "--write-community " + TerminalLine(sProblem));
            }
            fCommunity = true;
        }
        else if (!s.empty() && s[0] != '-' && !fCancel && !fPrinter)
        {
            // Reached for one name only, and only before "cancel": in "jobs A B" the B is refused,
            // and so is the A in "jobs cancel 1 A".
            sPrinter = s;
            fPrinter = true;
        }
        else
            return RefuseOperand(s);
    }
    // Tested after the loop because the two may come in either order.
    if (fCancel && !fCommunity)
    {
        return ReportUsageError("jobs", "cancel needs --write-community @- or @fd:N");
    }
    HANDLE hPrinter = OpenNamedPrinter(sPrinter, "jobs");
    if (hPrinter == nullptr)
        return kExitPrintSystem;
    int iResult = kExitSuccess;
    try
    {
        CVString sPort;
        Printer().GetPrinterPort(hPrinter, sPort);
        // The product must be initialized before the strings and the model are built on it. As
        // these are locals, they are destroyed in reverse, so the model goes before the strings
        // and the strings before the product.
        ProductData oProduct;
        oProduct.Initialize(hPrinter, CVString(), ProductData::PrinterModelId, CVString());
        ProductStringLoader oStrings(oProduct);
        DataModelManager oModel(DataModelIds::DM_MODE_DOCUMENT, CVString(), oStrings, nullptr,
                                false, false);
        std::vector<DataSource*> vpoNone;
        oModel.PopulateFromSourceData(vpoNone, true);

        // The community is handed over here, before it is known whether the device can be reached;
        // it is an empty string when none was given.
        JobStatus oJobs(CVString(), CVString(sWriteCommunity.c_str()));
        // A document begun with what every answer holds; the jobs follow.
        JsonWriter oJson;
        // Collected in memory and printed in one piece when closed, so an unreachable device or an
        // exception during the fetch leaves no half document on standard output.
        oJson.BeginObject()
            .Member("command", "jobs")
            .Member("printer", sPrinter)
            .Member("port", Text(sPort));
        // Asked of the product, not of the device, and before the reachability test: a printer
        // whose product tracks no jobs gets this answer even when it is switched off.
        if (!JobStatus::DoesPrinterTrackJobs(oProduct))
        {
            if (oOptions.fJson)
                std::printf("%s\n", oJson.Member("tracksJobs", false).EndObject().Text().c_str());
            else
            {
                std::printf("printer: %s, port %s\n", TerminalLine(sPrinter).c_str(),
                            TerminalText(sPort.GetView()).c_str());
                std::printf("the printer's product does not report its jobs\n");
            }
            platform::ClosePrinter(hPrinter);
            return kExitSuccess;
        }
        // Without a device there are no job tables: not an empty list.
        if (const int iUnreachable = ReportIfUnreachable("jobs", sPort); iUnreachable != kExitDone)
        {
            platform::ClosePrinter(hPrinter);
            return iUnreachable;
        }
        oJobs.Initialize(TERMINATION_MODE_DOWNLOAD_AND_CACHE, sPort, &oProduct, false);
        // The list written to the data model is the one an index names.
        oJobs.UpdateDataModel(nullptr, &oModel, &oModel.GetCapabilitiesIntegrator());
        // Taken after UpdateDataModel, which settles the list that is shown, and before the
        // cancel. The answer thus shows the jobs as they stood when the index was applied, the
        // cancelled one included.
        const std::vector<JobStatus::_ActiveJob> voActive = oJobs.GetShownActiveJobs();
        const std::vector<JobStatus::_CompletedJob> voCompleted = oJobs.GetCompletedJobs();
        LONG lCancel = 0;
        if (fCancel)
        {
            lCancel = oJobs.TerminateJob(lIndex);
            // Judged by the confirmation and not by lCancel, whose 0 does not tell success from
            // failure. This sets the status for the text form as well as for JSON.
            if (!oJobs.WasLastCancelConfirmed())
                iResult = kExitCall;
        }
        if (oOptions.fJson)
        {
            WriteJobsJson(oJson, voActive, voCompleted);
            if (fCancel)
                oJson.Key("cancel")
                    .BeginObject()
                    .Member("index", static_cast<long long>(lIndex))
                    .Member("confirmed", oJobs.WasLastCancelConfirmed())
                    .Member("result", CancelText(lCancel, oJobs.WasLastCancelConfirmed()))
                    .EndObject();
            std::printf("%s\n", oJson.EndObject().Text().c_str());
            // The document already holds the result; the failure is reported besides through
            // ReportError, after the document is complete. The text form says it in its own
            // "cancel" line instead.
            if (fCancel && !oJobs.WasLastCancelConfirmed())
                iResult = ReportError(
                    kExitCall, "jobs",
                    "cancel " + std::to_string(lIndex) + ": " + CancelText(lCancel, false));
        }
        else
        {
            std::printf("printer: %s, port %s\n", TerminalLine(sPrinter).c_str(),
                        TerminalText(sPort.GetView()).c_str());
            PrintJobs(voActive, voCompleted);
            if (fCancel)
                std::printf("cancel %ld: %s\n", static_cast<long>(lIndex),
                            CancelText(lCancel, oJobs.WasLastCancelConfirmed()));
        }
    }
    catch (const VelkorException& e)
    {
        // Replaces whatever status was set before and falls through to the close below, so the
        // handle is released after this exception too.
        iResult = ReportError(kExitCall, "jobs", Text(e.GetExceptionMesage()));
    }
    platform::ClosePrinter(hPrinter);
    return iResult;
}

}  // namespace qdhost
