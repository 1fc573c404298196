// The print system: jobs.
#include "platform/printsystem/printsystem.h"
#include "platform/printsystem/printsystem_internal.h"

namespace platform
{

using namespace printsystem_internal;

// ---------------------------------------------------------------------------
// Jobs
// ---------------------------------------------------------------------------

DWORD StartDocPrinter(HANDLE hPrinter, const WCHAR* pDocName, const WCHAR* pDatatype,
                      DWORD* pdwJobId)
{
    LastProbe().Drop();  // the job count and status of the printer's record
    HandleEntry oEntry;
    if (DWORD dw = PrinterOf(hPrinter, oEntry))
        return Fail(dw);
    if (DWORD dw = Injected(PrintSystemCallEnum::StartDocPrinter, oEntry.sName))
        return Fail(dw);
    if (!pdwJobId)
        return Fail(ERROR_INVALID_PARAMETER);
    if (pDatatype && *pDatatype && !KnownDatatype(pDatatype))
        return Fail(ERROR_INVALID_DATATYPE);
    Values oPrinter;
    if (!oPrinter.Load(PrinterKey(oEntry.sName)))
        return Fail(ERROR_INVALID_PRINTER_NAME);
    auto& oStore = IRegistryStore::Default();
    // The job's key is created atomically by the store: a number that another
    // process took first is skipped, so ids stay unique across processes.
    Values oJobs;
    oJobs.Load(JobsKey());
    DWORD dwId = std::max<DWORD>(1, oJobs.Dword(u"NextJobId", 1));
    for (int iTry = 0;; ++iTry, ++dwId)
    {
        if (iTry > 100000)
            return Fail(ERROR_NOT_ENOUGH_MEMORY);
        bool fCreated = false;
        if (LSTATUS l = oStore.CreateKey(Cat({JobsKey(), u"\\", JobKeyName(dwId)}), false,
                                         KEY_ALL_ACCESS, &fCreated))
            return Fail(static_cast<DWORD>(l));
        if (fCreated)
            break;
    }
    oStore.SetValue(JobsKey(), u"NextJobId", REG_DWORD, DwordBytes(dwId + 1));
    SYSTEMTIME st = NowAsSystemTime();
    std::vector<std::uint8_t> vbTime(sizeof st);
    std::memcpy(vbTime.data(), &st, sizeof st);
    std::vector<RegistryValue> vo = {
        Sz(u"Printer", oEntry.sName),
        Sz(u"Document", View(pDocName)),
        Sz(u"Datatype", pDatatype && *pDatatype ? View(pDatatype) : oPrinter.Text(u"Datatype")),
        Sz(u"UserName", ProcessUser()),
        Sz(u"MachineName", u"\\\\localhost"),
        Sz(u"Print Processor", oPrinter.Text(u"Print Processor")),
        Sz(u"Printer Driver", oPrinter.Text(u"Printer Driver")),
        Sz(u"Parameters", u""),
        Dw(u"Priority", 1),
        Dw(u"Status", 0),
        RegistryValue{u"Submitted", REG_BINARY, vbTime},
    };
    std::u16string sKey = Cat({JobsKey(), u"\\", JobKeyName(dwId)});
    if (LSTATUS l = oStore.SetMultipleValues(sKey, vo))
    {
        oStore.DeleteTree(sKey);
        return Fail(static_cast<DWORD>(l));
    }
    *pdwJobId = dwId;
    return ERROR_SUCCESS;
}

namespace
{

/// The job of the printer, with its position; false when the printer has no
/// such job.
bool FindJob(std::u16string_view sPrinter, DWORD dwJobId, JobRecord& oJob, DWORD& dwPosition)
{
    auto vo = JobsOf(sPrinter);
    for (std::size_t i = 0; i < vo.size(); ++i)
        if (vo[i].dwId == dwJobId)
        {
            oJob = std::move(vo[i]);
            dwPosition = static_cast<DWORD>(i + 1);
            return true;
        }
    return false;
}

}  // namespace

DWORD GetJob(HANDLE hPrinter, DWORD dwJobId, DWORD dwLevel, BYTE* pJob, DWORD cbBuf,
             DWORD* pcbNeeded)
{
    HandleEntry oEntry;
    if (DWORD dw = PrinterOf(hPrinter, oEntry))
        return Fail(dw);
    if (!pcbNeeded)
        return Fail(ERROR_INVALID_PARAMETER);
    JobRecord oJob{0, {}};
    DWORD dwPosition = 0;
    bool fFound = FindJob(oEntry.sName, dwJobId, oJob, dwPosition);
    std::size_t cbRecord = dwLevel == 1 ? sizeof(JOB_INFO_1W) : sizeof(JOB_INFO_2W);
    Layout oLayout(cbRecord);
    if (fFound && (dwLevel == 1 || dwLevel == 2))
        LayoutJob(oLayout, 0, dwLevel, oJob, dwPosition,
                  MayReadClientJobData(oJob, oEntry.dwAccess));
    if (DWORD dw = Injected(PrintSystemCallEnum::GetJob, oEntry.sName, dwLevel))
    {
        if (dw == ERROR_INSUFFICIENT_BUFFER)
            *pcbNeeded = oLayout.Size();
        return Fail(dw);
    }
    if (dwLevel != 1 && dwLevel != 2)
        return Fail(ERROR_INVALID_LEVEL);
    if (!fFound)
        return Fail(ERROR_INVALID_PARAMETER);
    return Fail(oLayout.CopyTo(pJob, cbBuf, pcbNeeded, ERROR_INSUFFICIENT_BUFFER));
}

DWORD SetJob(HANDLE hPrinter, DWORD dwJobId, DWORD dwLevel, const BYTE* pJob, DWORD dwCommand)
{
    LastProbe().Drop();  // the job count and status of the printer's record
    HandleEntry oEntry;
    if (DWORD dw = PrinterOf(hPrinter, oEntry))
        return Fail(dw);
    if (DWORD dw = Injected(PrintSystemCallEnum::SetJob, oEntry.sName, dwLevel))
        return Fail(dw);
    JobRecord oJob{0, {}};
    DWORD dwPosition = 0;
    if (!FindJob(oEntry.sName, dwJobId, oJob, dwPosition))
        return Fail(ERROR_INVALID_PARAMETER);
    // Only the job's owner and the printer's administrators change a job.
    if (!(oEntry.dwAccess & PRINTER_ACCESS_ADMINISTER) &&
        !Same(oJob.oValues.Text(u"UserName"), ProcessUser()))
        return Fail(ERROR_ACCESS_DENIED);
    auto& oStore = IRegistryStore::Default();
    std::u16string sKey = Cat({JobsKey(), u"\\", JobKeyName(dwJobId)});
    std::vector<RegistryValue> vo;
    if (dwLevel == 1 || dwLevel == 2)
    {
        if (!pJob)
            return Fail(ERROR_INVALID_PARAMETER);
        auto fnText = [&](std::u16string_view sName, const WCHAR* psz)
        {
            if (psz)
                vo.push_back(Sz(sName, psz));
        };
        if (dwLevel == 1)
        {
            const auto& r = *reinterpret_cast<const JOB_INFO_1W*>(pJob);
            fnText(u"Document", r.pDocument);
            fnText(u"StatusText", r.pStatus);
            if (r.Priority)
                vo.push_back(Dw(u"Priority", r.Priority));
            vo.push_back(Dw(u"TotalPages", r.TotalPages));
            vo.push_back(Dw(u"PagesPrinted", r.PagesPrinted));
        }
        else
        {
            const auto& r = *reinterpret_cast<const JOB_INFO_2W*>(pJob);
            fnText(u"Document", r.pDocument);
            fnText(u"NotifyName", r.pNotifyName);
            fnText(u"Parameters", r.pParameters);
            fnText(u"StatusText", r.pStatus);
            if (r.Priority)
                vo.push_back(Dw(u"Priority", r.Priority));
            vo.push_back(Dw(u"StartTime", r.StartTime));
            vo.push_back(Dw(u"UntilTime", r.UntilTime));
            vo.push_back(Dw(u"TotalPages", r.TotalPages));
            vo.push_back(Dw(u"PagesPrinted", r.PagesPrinted));
            if (r.pDevMode)
                vo.push_back(RegistryValue{u"DevMode", REG_BINARY, DevModeBytes(r.pDevMode)});
        }
    }
    else if (dwLevel != 0)
    {
        return Fail(ERROR_INVALID_LEVEL);
    }
    DWORD dwStatus = oJob.oValues.Dword(u"Status");
    switch (dwCommand)
    {
        case 0:
            break;
        case JOB_CONTROL_PAUSE:
            vo.push_back(Dw(u"Status", dwStatus | JOB_STATUS_PAUSED));
            break;
        case JOB_CONTROL_RESUME:
            vo.push_back(Dw(u"Status", dwStatus & ~JOB_STATUS_PAUSED));
            break;
        case JOB_CONTROL_CANCEL:
        case JOB_CONTROL_DELETE:
            return Fail(static_cast<DWORD>(oStore.DeleteTree(sKey)));
        default:
            return Fail(ERROR_INVALID_PARAMETER);
    }
    if (vo.empty())
        return ERROR_SUCCESS;
    return Fail(static_cast<DWORD>(oStore.SetMultipleValues(sKey, vo)));
}

DWORD EndDocPrinter(HANDLE hPrinter, DWORD dwJobId, DWORD dwPages)
{
    LastProbe().Drop();  // the job count and status of the printer's record
    HandleEntry oEntry;
    if (DWORD dw = PrinterOf(hPrinter, oEntry))
        return Fail(dw);
    if (DWORD dw = Injected(PrintSystemCallEnum::EndDocPrinter, oEntry.sName))
        return Fail(dw);
    JobRecord oJob{0, {}};
    DWORD dwPosition = 0;
    if (!FindJob(oEntry.sName, dwJobId, oJob, dwPosition))
        return Fail(ERROR_INVALID_PARAMETER);
    const std::vector<RegistryValue> vo = {
        Dw(u"Status", oJob.oValues.Dword(u"Status") | JOB_STATUS_PRINTED),
        Dw(u"TotalPages", dwPages),
        Dw(u"PagesPrinted", dwPages),
    };
    return Fail(static_cast<DWORD>(IRegistryStore::Default().SetMultipleValues(
        Cat({JobsKey(), u"\\", JobKeyName(dwJobId)}), vo)));
}

DWORD EnumJobs(HANDLE hPrinter, DWORD dwFirstJob, DWORD dwNoJobs, DWORD dwLevel, BYTE* pJob,
               DWORD cbBuf, DWORD* pcbNeeded, DWORD* pcReturned)
{
    HandleEntry oEntry;
    if (DWORD dw = PrinterOf(hPrinter, oEntry))
        return Fail(dw);
    if (DWORD dw = Injected(PrintSystemCallEnum::EnumJobs, oEntry.sName, dwLevel))
        return Fail(dw);
    if (dwLevel != 1 && dwLevel != 2)
        return Fail(ERROR_INVALID_LEVEL);
    auto voAll = JobsOf(oEntry.sName);
    std::vector<std::pair<DWORD, JobRecord>> vo;
    for (std::size_t i = dwFirstJob; i < voAll.size() && vo.size() < dwNoJobs; ++i)
        vo.emplace_back(static_cast<DWORD>(i + 1), std::move(voAll[i]));
    return Fail(CopyList(
        vo, dwLevel == 1 ? sizeof(JOB_INFO_1W) : sizeof(JOB_INFO_2W),
        [&](Layout& oLayout, std::size_t i, const auto& oItem)
        {
            LayoutJob(oLayout, i, dwLevel, oItem.second, oItem.first,
                      MayReadClientJobData(oItem.second, oEntry.dwAccess));
        },
        pJob, cbBuf, pcbNeeded, pcReturned));
}

}  // namespace platform
