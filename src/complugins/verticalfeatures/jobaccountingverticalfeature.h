// JobAccountingVerticalFeature: the accounting settings of printers with an
// accounting system (which system, when to prompt, whether the ids are saved
// and masked, the suspend window) added to the data model, and the print-time
// hook that decides whether to show the accounting dialog, remembers the last
// ids per user and printer and hands them to the printer in the client job
// data. Data source 3 of the data model.
#pragma once

#include "complugins/velkorui/printtimedialogs.h"
#include "platform/exports.h"
#include "platform/gdi/gdi.h"
#include "platform/wintypes.h"
#include "utilities/utilitiesdll/cvstring.h"
#include "utilities/utilitiesdll/idatasource.h"
#include "utilities/utilitiesdll/iobserver.h"

#include <cstdint>
#include <functional>
#include <memory>

class AttributeBytesReader;
class IWorkflowLibraryObject;
class FeatureServices;
class ProductData;

/// Made by the data-source provider, and again by the document events, which
/// set the printer, product data and dialog modules before the hook runs. The
/// kept integrator interfaces and feature services are the data model's. One
/// thread at a time. The ids and passcodes are secrets: nothing here traces or
/// logs them; the per-user printer cache keeps them enciphered.
class QDUI_API JobAccountingVerticalFeature final : public DataSource, public IObserver
{
public:
    /// The present time in seconds since 1970 (as `time` gives it).
    using Clock = std::function<std::int64_t()>;

    /// The names of the remembered values in the per-user printer cache.
    static constexpr const char16_t* kLastUserId = u"LastUserId";
    static constexpr const char16_t* kLastAccountId = u"LastAcctId";
    static constexpr const char16_t* kLastBillingId = u"LastBillId";
    static constexpr const char16_t* kLastUserPasscode = u"LastUserPass";
    static constexpr const char16_t* kLastBillingPasscode = u"LastBillPass";
    static constexpr const char16_t* kLastAccountType = u"LastTallyraType";
    static constexpr const char16_t* kEnterAtDevice = u"AcctEnterAtDevice";
    static constexpr const char16_t* kTimeStamp = u"AcctTimeStamp";

    JobAccountingVerticalFeature();
    ~JobAccountingVerticalFeature() override;
    JobAccountingVerticalFeature(const JobAccountingVerticalFeature&) = delete;
    JobAccountingVerticalFeature& operator=(const JobAccountingVerticalFeature&) = delete;

    /// The product-data entry listing (comma-separated) the product codes
    /// whose fax jobs go without accounting when the installed product family
    /// is `ostrel-mfp`.
    static constexpr const char16_t* s_pszFaxWithoutAccountingProductsKey =
        u"ACCOUNTINGFAXEXEMPTPRODUCTS";
    /// The product-data entry listing the product codes of the `vdrv-morvane`
    /// family whose accounting dialog takes only short ids.
    static constexpr const char16_t* s_pszShortAccountingIdProductsKey =
        u"ACCOUNTINGSHORTIDPRODUCTS";
    /// The text a user id holds when the user may not edit it.
    static constexpr std::uint64_t s_uiFixedUserIdTextId = 632;

    // DataSource.
    /// Adds the accounting features, their values, defaults and the two
    /// constraints of each passcode-encryption feature, when the printer's
    /// installable options carry an accounting system (926/239).
    void IntegrateSourceData(SourceDataIntegratorInterfaces& oInterfaces) override;
    /// Watches the model family, the custom prompts and the installable
    /// accounting system and fax-out options of the current settings.
    void RegisterForCurrentSettingsChanges(DataModelObserverInterfaces& oInterfaces) override;
    /// Keeps the services and sets whether the user id may be edited.
    void UpdateCurrentSettings(FeatureServices& oServices) override;
    bool ExportSettings(AttributeBytesNameSpacesId&, AttributeBytesRawList&) override
    {
        return false;
    }

    // IObserver.
    /// Keeps the custom prompt values of the prompt option in step with the
    /// custom prompts, the accounting system and fax out; copies the actual
    /// accounting system of a directly connected printer into the selection.
    void ProcessNotification(const INotification& oNotification, std::uint32_t) override;

    /// Offers or withdraws the prompt option's value of one custom prompt
    /// (778 `for-color`, 779 `for-fax`, 780 `for-color-and-fax`): offered
    /// when the product lets the accounting system prompt by code and the
    /// custom prompt is on, or else lets that kind of prompt at all, and the
    /// printer can print colour or fax as the value needs. A withdrawn value
    /// that the prompt option holds sends it back to its default.
    void UpdateCustomPromptOption(int iFeature);
    /// Turns the three custom prompts off.
    void ClearCustomPrompts();

    // What the document events give before the hook runs.
    void SetPrinter(HANDLE hPrinter) { m_hPrinter = hPrinter; }
    /// Not owned; the controller family and colour capability come from it.
    void SetProductData(ProductData* poProductData) { m_poProductData = poProductData; }
    /// Not owned; the workflow library's object of the bound printer.
    void SetWorkflowLibrary(IWorkflowLibraryObject* poLibrary) { m_poLibrary = poLibrary; }
    IWorkflowLibraryObject* GetWorkflowLibrary() const { return m_poLibrary; }
    /// The module of the dialog templates and the language library; by
    /// default the plug-in library and the calling thread's texts.
    void SetDialogModules(HINSTANCE hModule, HINSTANCE hLanguage);
    /// Replaces the clock (the process clock by default).
    void SetClock(Clock fnClock) { m_fnClock = std::move(fnClock); }

    /// At the start of a document: decides from the printer's accounting
    /// settings whether the job needs the accounting dialog (asked only with
    /// `fMayPrompt`, and not again inside the suspend window), remembers the
    /// ids and writes them as client job data parameters 13, 14, 15, 25, 26,
    /// 27 and 29. True lets the job go on; false (dialog cancelled) stops it.
    /// A device context the driver made itself (job item 11 not 0, or
    /// unreadable) passes untouched.
    bool ProcessJobAccounting(HDC hdc, const AttributeBytesReader& oJob, DWORD dwJobId,
                              bool fMayPrompt);

    /// Whether the prompt option asks for this job: 7641 always; 7644 and
    /// 7647 for a job that is not monochrome; 7645 and 7647 for a fax job.
    static bool ShouldPromptForAccounting(std::int32_t iPromptOption,
                                          const AttributeBytesReader& oJob);

    /// Replaces each id of the record with the remembered one when that one
    /// deciphers to a non-empty text, and takes the remembered account type.
    void RecallAccountingIds(printtimedialogs::AccountingDialogData& oRecord) const;
    /// Stores the five ids enciphered and the account type index.
    void RememberAccountingIds(const printtimedialogs::AccountingDialogData& oRecord) const;
    /// "AcctTimeStamp": seconds since 1970; 0 when absent.
    std::int64_t GetAccountingTimeStamp() const;
    void SetAccountingTimeStamp(std::int64_t iSeconds) const;

private:
    void AddAccountingCapabilities(SourceDataIntegratorInterfaces& oInterfaces);
    void CopyActualAccountingSystem();
    ProductData& Product();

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
    std::unique_ptr<ProductData> m_poOwnProductData;  ///< when none is set
};
