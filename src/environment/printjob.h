// PrintJob: the print system's information about one job, and the job key
// that the printers of one product line use to name a job.
#pragma once

#include "platform/exports.h"
#include "platform/wintypes.h"
#include "utilities/utilitiesdll/cvstring.h"

#include <vector>

/// Holds the job information record of the level fetched last, in its own
/// buffer (freed by the destructor). Created on the caller's stack; one
/// thread at a time. Throws nothing but `std::bad_alloc`.
class QDSUPPORT_API PrintJob
{
public:
    /// The level before any fetch of the second constructor.
    static constexpr DWORD s_dwNoLevel = 0xFFFFFFFF;

    /// Holds nothing; the level is 0.
    PrintJob() = default;
    /// Fetches the job at once (GetJobInfo); the level stays 0xFFFFFFFF
    /// until a fetch succeeds.
    PrintJob(HANDLE hPrinter, DWORD dwJobId, DWORD dwLevel);
    virtual ~PrintJob() = default;
    PrintJob(const PrintJob&) = delete;
    PrintJob& operator=(const PrintJob&) = delete;

    /// The record of the level (JOB_INFO_1W, JOB_INFO_2W), valid until the
    /// next fetch or the object's end; null when the job cannot be fetched.
    BYTE* GetJobInfo(HANDLE hPrinter, DWORD dwJobId, DWORD dwLevel);
    BYTE* GetJobInfoPtr() { return m_vbJobInfo.empty() ? nullptr : m_vbJobInfo.data(); }
    DWORD GetJobInfoSize() const { return static_cast<DWORD>(m_vbJobInfo.size()); }
    DWORD GetJobInfoLevel() const { return m_dwLevel; }

    /// The job's key: "8", the text left-aligned in 39 characters, cut to 40
    /// characters in all, then the submission time as hours, minutes,
    /// seconds and hundredths of a second, two digits each (no time part when
    /// the job cannot be fetched).
    static CVString GetCorvelPrintJobIDkey(HANDLE hPrinter, DWORD dwJobId, const CVString& sText);

private:
    DWORD m_dwLevel = 0;
    std::vector<BYTE> m_vbJobInfo;
};
