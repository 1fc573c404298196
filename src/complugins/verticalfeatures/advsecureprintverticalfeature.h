// AdvSecurePrintVerticalFeature: the advanced secure-print settings (remember
// the passcode, how long it stays valid, when to ask again) added to the data
// model whenever the printer offers a job password, and the print-time hook
// that makes every secure-print job carry a passcode: the remembered one, or
// the one typed in the Secure Print dialog. Data source 10 of the data model.
#pragma once

#include "platform/exports.h"
#include "platform/gdi/gdi.h"
#include "platform/wintypes.h"
#include "utilities/utilitiesdll/cvstring.h"
#include "utilities/utilitiesdll/idatasource.h"
#include "utilities/utilitiesdll/iobserver.h"

#include <cstdint>
#include <functional>

class FeatureServices;
class IWorkflowLibraryObject;
class ProductData;

/// Made by the data-source provider, and again by the document events, which
/// set the printer, product data, workflow library and dialog modules before
/// the hook runs. The kept integrator interfaces and feature services are the
/// data model's. One thread at a time. Exceptions of the services used pass
/// to the caller. The passcode is a secret: nothing here traces, logs or
/// stores it but the user preferences, which keep it enciphered.
class QDUI_API AdvSecurePrintVerticalFeature final : public DataSource, public IObserver
{
public:
    /// The present instant as a FILETIME (100 ns units since 1601).
    using Clock = std::function<std::uint64_t()>;

    /// The validity of a passcode saved under an expiry value of 646, in
    /// FILETIME units; 0 for 8800 (never), 8801 (every job) and any other.
    static std::uint64_t ValidityPeriod(std::int32_t iExpiry);

    AdvSecurePrintVerticalFeature();
    ~AdvSecurePrintVerticalFeature() override;
    AdvSecurePrintVerticalFeature(const AdvSecurePrintVerticalFeature&) = delete;
    AdvSecurePrintVerticalFeature& operator=(const AdvSecurePrintVerticalFeature&) = delete;

    // DataSource.
    /// Supported-changes of `job-password` (638) in the capabilities.
    void RegisterForIntegrateSourceDataChanges(DataModelObserverInterfaces& oInterfaces) override;
    void IntegrateSourceData(SourceDataIntegratorInterfaces& oInterfaces) override;
    /// Keeps the services; `vdrv-device-advanced-secure-print` (645) is false
    /// in the current settings.
    void UpdateCurrentSettings(FeatureServices& oServices) override;
    bool ExportSettings(AttributeBytesNameSpacesId&, AttributeBytesRawList&) override
    {
        return false;
    }

    // IObserver.
    /// Adds the advanced settings once 638 is supported.
    void ProcessNotification(const INotification& oNotification, std::uint32_t uiPriority) override;

    // What the document events give before the hook runs.
    void SetPrinter(HANDLE hPrinter) { m_hPrinter = hPrinter; }
    /// Not owned; its controller family chooses the user preferences.
    void SetProductData(ProductData* poProductData) { m_poProductData = poProductData; }
    /// Not owned; the passcode rules come from it when set.
    void SetWorkflowLibrary(IWorkflowLibraryObject* poLibrary) { m_poLibrary = poLibrary; }
    /// The module of the dialog templates and the language library; by
    /// default the plug-in library and the calling thread's texts.
    void SetDialogModules(HINSTANCE hModule, HINSTANCE hLanguage);
    /// Replaces the clock (the process clock by default).
    void SetClock(Clock fnClock) { m_fnClock = std::move(fnClock); }

    /// At the start of a document: makes the job carry a passcode (client job
    /// data parameter 30), asking in the Secure Print dialog when the rules
    /// say so and `fMayPrompt`. True lets the job go on; false (dialog
    /// cancelled, or needed and not allowed) stops it. A device context the
    /// driver made itself (job item 11 not 0, or unreadable) passes untouched.
    bool ProcessSecurePrintJob(HDC hdc, DWORD dwJobId, bool fMayPrompt);

private:
    void AddAdvancedSecurePrintCapabilities();

    HANDLE m_hPrinter = nullptr;                               ///< not owned
    ProductData* m_poProductData = nullptr;                    ///< not owned
    IWorkflowLibraryObject* m_poLibrary = nullptr;             ///< not owned
    SourceDataIntegratorInterfaces* m_poIntegrator = nullptr;  ///< not owned
    FeatureServices* m_poFeatureServices = nullptr;            ///< not owned
    HINSTANCE m_hDialogModule = nullptr;
    HINSTANCE m_hLanguage = nullptr;
    bool m_fDialogModulesSet = false;
    CVString m_sHelpReference;
    Clock m_fnClock;
};
