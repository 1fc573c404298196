// PrintJob over the print system's job information.
#include "environment/printjob.h"

#include "platform/printsystem/printsystem.h"

PrintJob::PrintJob(HANDLE hPrinter, DWORD dwJobId, DWORD dwLevel) : m_dwLevel(s_dwNoLevel)
{
    GetJobInfo(hPrinter, dwJobId, dwLevel);
}

BYTE* PrintJob::GetJobInfo(HANDLE hPrinter, DWORD dwJobId, DWORD dwLevel)
{
    m_vbJobInfo.clear();
    DWORD cbNeeded = 0;
    platform::GetJob(hPrinter, dwJobId, dwLevel, nullptr, 0, &cbNeeded);
    if (cbNeeded == 0)
        return nullptr;
    std::vector<BYTE> vbBuffer(cbNeeded);
    if (platform::GetJob(hPrinter, dwJobId, dwLevel, vbBuffer.data(), cbNeeded, &cbNeeded) !=
        ERROR_SUCCESS)
        return nullptr;
    m_vbJobInfo = std::move(vbBuffer);
    m_dwLevel = dwLevel;
    return m_vbJobInfo.data();
}

CVString PrintJob::GetCorvelPrintJobIDkey(HANDLE hPrinter, DWORD dwJobId, const CVString& sText)
{
    CVString sTimePart;
    PrintJob oJob;
    if (const auto* poInfo =
            reinterpret_cast<const platform::JOB_INFO_1W*>(oJob.GetJobInfo(hPrinter, dwJobId, 1)))
    {
        const SYSTEMTIME& stSubmitted = poInfo->Submitted;
        sTimePart = CVString::Format(u"%02d%02d%02d%02d", static_cast<int>(stSubmitted.wHour),
                                     static_cast<int>(stSubmitted.wMinute),
                                     static_cast<int>(stSubmitted.wSecond),
                                     static_cast<int>(stSubmitted.wMilliseconds / 10));
    }
    const CVString sNamePart = CVString::Format(u"8%-39s", sText.GetString()).Left(40);
    return sNamePart + sTimePart;
}
