// PrintWith: the job type "print-with" and the jobs stored on the printer.
// "print-with" is offered while the printer is connected and has its hard
// drive; on the user interface's request (event 21114) the printer's page
// "storedJobs.xml" is read with the user's login name and print-with
// passcode, and its personal and shared jobs become the values of
// "vdrv-saved-job-key" in "vdrv-personal-saved-jobs" and
// "vdrv-shared-saved-jobs". Runs on the thread that delivers the data
// model's notifications; no threads of its own.
#pragma once

#include "platform/exports.h"
#include "utilities/utilitiesdll/bytebuffer.h"
#include "utilities/utilitiesdll/cvstring.h"
#include "utilities/utilitiesdll/idatasource.h"
#include "utilities/utilitiesdll/iobserver.h"

#include <vector>

class FeatureServices;
class ICapabilitiesIntegrator;

class QDENGINE_API PrintWith final : public IObserver, public DataSource
{
public:
    /// The password sent while the passcode is empty, unless set otherwise.
    static constexpr const char16_t* s_pszDefaultPassword = u"FIRM_SHADE_ACORN";
    static constexpr const char16_t* s_pszPage = u"storedJobs.xml";

    struct StoredJob
    {
        CVString sName;
        CVString sId;
        bool operator==(const StoredJob&) const = default;
    };

    PrintWith() = default;
    ~PrintWith() override = default;
    PrintWith(const PrintWith&) = delete;
    PrintWith& operator=(const PrintWith&) = delete;

    // --- IObserver ---------------------------------------------------------------
    void ProcessNotification(const INotification& oNotification, std::uint32_t uiPriority) override;

    // --- DataSource ----------------------------------------------------------------
    void IntegrateSourceData(SourceDataIntegratorInterfaces& oInterfaces) override;
    void RegisterForCurrentSettingsChanges(DataModelObserverInterfaces& oInterfaces) override;
    void UpdateCurrentSettings(FeatureServices& oServices) override;

    /// The jobs of a page: false (lists untouched) without "<storedJobs>";
    /// true and the lists untouched for a version other than "0.1". Throws
    /// the XML parser's exception for a malformed page.
    static bool ReadPage(const ByteBuffer& oPage, std::vector<StoredJob>& voPersonal,
                         std::vector<StoredJob>& voShared);

    const std::vector<StoredJob>& GetSharedJobs() const { return m_voShared; }
    bool IsPrintWithSupported() const { return m_bPrintWithSupported; }

private:
    void UpdateAvailability();
    void UpdateStoredJobs();
    bool DownloadStoredJobs(const CVString& sAddress, const CVString& sUser,
                            const CVString& sPassword);

    std::vector<StoredJob> m_voShared;
    std::vector<StoredJob> m_voPersonal;
    ICapabilitiesIntegrator* m_poCapabilities = nullptr;
    FeatureServices* m_poServices = nullptr;
    bool m_bPrintWithSupported = false;
    CVString m_sDefaultPassword{s_pszDefaultPassword};
};
