// JobStatus: the printer's active and completed jobs, fetched in the
// background from the device status service ("get-jobs"), the Quorin
// family's two device pages, or the maker's private job MIB (Morvane and
// Tullis forms), and written into the data model as "job-object-attributes".
// It also cancels an active job and finds a completed job by the identifier
// the driver gave it.
#pragma once

#include "deviceinterface/threadedbidi.h"
#include "platform/exports.h"
#include "utilities/utilitiesdll/bytebuffer.h"
#include "utilities/utilitiesdll/cvstring.h"
#include "utilities/utilitiesdll/idatasource.h"

#include <atomic>
#include <string>
#include <vector>

class SnmpSession;
class SourceDataIntegratorInterfaces;

/// Event 21046, data-model mode 1, cache "VJobStatus" (never written: the job
/// list is not cached), 600 s. The lists are built by the download thread
/// and swapped in under the lock "ThreadedBidi".
class QDENGINE_API JobStatus final : public ThreadedBidi, public DataSource
{
public:
    static constexpr const char16_t* s_pszCacheValueName = u"VJobStatus";

    struct _ActiveJob
    {
        CVString sClientJobId;  ///< empty from SNMP
        CVString sJobName;
        CVString sJobOwner;
        LONG lStateReason = 0;  ///< a "job-state-reasons" value, or from SNMP a "job-state" value
        LONG lCopies = 0;
        CVString sSubmissionTime;  ///< "%Y-%m-%dT%H:%M:%S" local time; empty when not reported
        CVString sDeviceJobKey;    ///< the device's own job identifier, used to cancel
        bool operator==(const _ActiveJob&) const = default;
    };

    struct _CompletedJob
    {
        CVString sClientJobId;
        CVString sJobName;
        CVString sJobOwner;
        LONG lStateReason = 0;
        CVString sCompletionTime;
        bool operator==(const _CompletedJob&) const = default;
    };

    /// The results of `TerminateJob`. Over SNMP a confirmed cancel answers 1;
    /// the device status service answers 0 both for a confirmed cancel and
    /// for one that had no answer (`WasLastCancelConfirmed` tells them
    /// apart).
    static constexpr LONG s_lCancelConfirmed = 1;
    static constexpr LONG s_lCancelFailed = 0;
    static constexpr LONG s_lServiceCancelConfirmed = 0;
    static constexpr LONG s_lCancelRefused = -1;
    static constexpr LONG s_lCancelSetRefused = -100;

    /// The SNMP communities: reads and the read-back (`sReadCommunity`, empty:
    /// "public"), sets (`sWriteCommunity`). Neither is ever logged.
    JobStatus(CVString sReadCommunity, CVString sWriteCommunity);
    ~JobStatus() override;

    // --- services of the device interface ---------------------------------------------
    bool DoesPrinterTrackJobs();
    static bool DoesPrinterTrackJobs(ProductData& oProductData);
    /// Cancels the job shown at `iIndex` of the last list written to the data
    /// model ("job-id" of the active jobs), or with the device status service
    /// the job whose service identifier is `iIndex`. Over SNMP: 1 confirmed,
    /// -1 refused by the device, 0 failed (no job there, no answer), -100 the
    /// set refused. With the service: 0 confirmed or no answer, -1 refused
    /// or the request broke.
    LONG TerminateJob(LONG iIndex);
    /// Whether the device confirmed the last `TerminateJob` of this object.
    bool WasLastCancelConfirmed() const { return m_bLastCancelConfirmed; }
    /// Fills `oJob` from the completed job with its client identifier.
    bool FindQuorinCompletedJob(_CompletedJob& oJob);
    /// Whether the device demands job accounting (its accounting object is 3).
    bool DoesR27DeviceSupportJobAccounting();

    // --- ThreadedBidi ---------------------------------------------------------------
    bool ProceedWithBidi() override;

    // --- DataSource ------------------------------------------------------------------
    void RegisterForIntegrateSourceDataChanges(DataModelObserverInterfaces& oInterfaces) override;
    void IntegrateSourceData(SourceDataIntegratorInterfaces& oInterfaces) override;
    void UpdateCurrentSettings(FeatureServices& oServices) override;

    // --- pure rules, for tests ----------------------------------------------------------
    /// The "job-state" value of a state reason; others pass unchanged.
    static LONG JobStateOfReason(LONG lReason);
    /// The "job-state" value of a device job-MIB state; 5001 for others.
    static LONG JobStateOfSnmpState(LONG lDeviceState);
    /// The value of a reason word of the device pages; 10100 ("job-state" 3)
    /// for a word the vocabulary does not know.
    static LONG ReasonOfWord(const CVString& sWord);
    /// The most copies a job of a device can have.
    static constexpr LONG s_lMostCopies = 9999;
    /// A job's copies as a device gives them: 1 to `s_lMostCopies`, anything
    /// else 0 (not reported).
    static LONG CopiesOf(LONG lCopies);
    /// Decimal seconds since 1970 as local "%Y-%m-%dT%H:%M:%S"; empty for
    /// anything else and for a time after 9999-12-31T00:00:00 UTC.
    static CVString LocalTimeOfSeconds(const CVString& sSeconds);
    /// The Quorin pages read into the lists; false for a page without its
    /// marker element. Throws the XML parser's exception for a malformed page.
    static bool ReadCompletedPage(const ByteBuffer& oPage, std::vector<_CompletedJob>& voJobs);
    static bool ReadActivePage(const ByteBuffer& oPage, std::vector<_ActiveJob>& voJobs);
    /// The suffix of the cancel objects of the job key `sKey`: Tullis
    /// ".101.8.<key>"; the others from the first row of the job table
    /// (`sFirstRowIndex`, its index after the column), empty when it has no
    /// sub-identifier 58 after the job number.
    static CVString CancelSuffix(bool bTullis, const CVString& sKey,
                                 const CVString& sFirstRowIndex);

    std::vector<_ActiveJob> GetActiveJobs();
    std::vector<_CompletedJob> GetCompletedJobs();
    /// The active jobs as last written to the data model.
    std::vector<_ActiveJob> GetShownActiveJobs();
    bool IsChanged() const { return m_bChanged; }
    const CVString& GetPrinterUri() const { return m_sPrinterUri; }

protected:
    std::shared_ptr<BidiDownload> RunDownloadThread() override;
    bool UpdateDataModelWithBidiInfo() override;
    bool UpdateDataModelWithCachedBidiInfo() override { return false; }
    bool ProvideCacheDataBytes(ByteBuffer&) override { return false; }
    bool UnpackCachedDataBytes(const ByteBuffer&) override { return false; }

private:
    bool UsesService();
    bool GetServiceAnswerEmpty();
    int Family();
    CVString CurrentLanguage();
    CVString Authority() const;
    CVString SnmpAddress() const;
    bool DownloadJobs();
    bool GetVBDSJobStatus();
    bool GetQuorinJobStatus(std::vector<_ActiveJob>& voActive,
                            std::vector<_CompletedJob>& voCompleted);
    bool GetJobMibStatus(bool bTullis, std::vector<_ActiveJob>& voActive,
                         std::vector<_CompletedJob>& voCompleted);
    LONG TerminateJob_VBDS(const CVString& sPrinterUri, const CVString& sJobId);
    LONG TerminateJob_SNMP(const CVString& sJobKey);

    CVString m_sLanguage{u"en-us"};
    const CVString m_sReadCommunity;
    const CVString m_sWriteCommunity;
    CVString m_sPrinterUri;
    std::atomic<bool> m_bLastCancelConfirmed{false};
    std::vector<_ActiveJob> m_voActive;        ///< under the lock
    std::vector<_CompletedJob> m_voCompleted;  ///< under the lock
    std::vector<_ActiveJob> m_voShownActive;   ///< under the lock
    std::atomic<bool> m_bChanged{true};
    ByteBuffer m_oServiceAnswer;  ///< under the lock
    DataModelObserverInterfaces* m_poKeptObservers = nullptr;
    SourceDataIntegratorInterfaces* m_poIntegrator = nullptr;
    ICapabilitiesIntegrator* m_poKeptCapabilities = nullptr;
};
