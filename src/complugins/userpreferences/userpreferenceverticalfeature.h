// UserPreferenceVerticalFeature: the preferences that belong to the user
// rather than to a document (units, pass-through, refresh rate, the
// named-paper view, the job, sender and recipient name overrides, the
// remembered passcodes), data source 5 of the data model and observer of its
// changes, and the print-time access to the remembered passcode.
//
// Registry values under "UserPreferenceVerticalFeature" of the user's
// per-user driver data (versioned path), with their defaults:
//   "Unit", "PaperUnit"        DWORD 7490 (system default; not applied)
//   "PSPassThrough"            DWORD 8121, "PCLPassThrough" DWORD 11088
//   "RefreshRate"              DWORD 5
//   "JobNameFlag", "SenderNameFlag", "RecipientNameFlag"  DWORD 0 (0 none,
//                              1 the document or login name, 2 the text)
//   "JobName", "SenderName", "RecipientName"              SZ, empty
//   "NamedPaperColumns"        DWORD 0, bits 1 size, 2 colour, 4 type,
//                              8 weight, 16 punch, 32 sides, 64 coating,
//                              128 uncoated, 256 grain, 512 description,
//                              1024 comment
//   "NamedPaperOptions"        DWORD 4, bit 0 attribute, bit 1 value column
//   "NamedPaperList"           DWORD 8710
//
// The remembered passcode never enters a merged DEVMODE, a cache or a saved
// set (see jobpasscodeattributes.h): the merge path writes the user's name
// overrides only, and the passcodes go into a job at print time through
// WriteJobPasscodesToJobDevmode and the accessors below.
#pragma once

#include "complugins/userpreferences/passcodestore.h"
#include "platform/exports.h"
#include "platform/wintypes.h"
#include "utilities/utilitiesdll/cvstring.h"
#include "utilities/utilitiesdll/idatasource.h"
#include "utilities/utilitiesdll/iobserver.h"

#include <cstdint>
#include <memory>

class AttributeBytesIndexedList;
class DataModelObserverInterfaces;
class FeatureServices;
class IWorkflowLibraryObject;
class SourceDataIntegratorInterfaces;
class VDevmode;

class QDUI_API UserPreferenceVerticalFeature : public IObserver, public DataSource
{
public:
    static constexpr std::int32_t kPendrix = 8432;
    static constexpr std::int32_t kUnspecifiedFamily = 5001;

    /// What a constructor reads of the user's data.
    enum ReadEnum
    {
        READ_ALL,        ///< every stored preference and the user's name
        READ_USER_NAME,  ///< the user's name only: the DEVMODE writer of the merge path
    };

    /// Reads the stored preferences (defaults when the user's data cannot be
    /// reached) and the user's name; with READ_USER_NAME the preferences keep
    /// their defaults and WriteUserPreferenceAttributes reads what it needs.
    explicit UserPreferenceVerticalFeature(std::int32_t iControllerFamily,
                                           ReadEnum eRead = READ_ALL);
    ~UserPreferenceVerticalFeature() override;
    UserPreferenceVerticalFeature(const UserPreferenceVerticalFeature&) = delete;
    UserPreferenceVerticalFeature& operator=(const UserPreferenceVerticalFeature&) = delete;

    /// The printer whose per-printer passcode index the store uses.
    void SetPrinter(HANDLE hPrinter) { m_hPrinter = hPrinter; }

    // DataSource.
    void IntegrateSourceData(SourceDataIntegratorInterfaces& oInterfaces) override;
    void RegisterForCurrentSettingsChanges(DataModelObserverInterfaces& oInterfaces) override;
    void UpdateCurrentSettings(FeatureServices& oServices) override;
    void UnregisterForCurrentSettingsChanges(DataModelObserverInterfaces& oInterfaces) override;
    bool ExportSettings(AttributeBytesNameSpacesId&, AttributeBytesRawList&) override
    {
        return false;
    }
    // IObserver.
    void ProcessNotification(const INotification& oNotification, std::uint32_t uiPriority) override;

    // The merge path (the DEVMODE value mapper).
    /// The name overrides, read again from the registry, into the list
    /// (family `vdrv-pendrix` only; only attributes the list holds are
    /// replaced); the passcode features are removed from it. True when an
    /// as-name Boolean was written.
    bool WriteUserPreferenceAttributes(AttributeBytesIndexedList& oList,
                                       IWorkflowLibraryObject* poLibrary, HANDLE hPrinter);

    // The print-time path.
    /// The remembered passcodes into a job's attribute list: a job that
    /// secure print applies to (`fSecurePrint`: by its job type or by the
    /// printer's secure-print-only setting, as the start of the document
    /// decides) gets `job-password` and `vdrv-job-password-backup`; the
    /// saved-job types (`vdrv-job-type` in the list) get `save-password` in
    /// item 0 of `job-save-disposition`/`save-info` when the list holds those
    /// collections. The features are set, not only replaced, since every
    /// merged DEVMODE has them removed; only a passcode that the rules accept
    /// is written. True when a passcode was written.
    bool WriteJobPasscodeAttributes(AttributeBytesIndexedList& oList, const PasscodeRules& oRules,
                                    bool fSecurePrint);
    /// The job's own copy of its DEVMODE, as the renderer receives it (job
    /// data item 1): entry 1's document properties get the remembered
    /// passcodes as WriteJobPasscodeAttributes writes them. The start of a
    /// document calls this on the renderer's copy only, never on a DEVMODE
    /// that is returned, cached or saved, and the end of the job takes them
    /// out again. True when the copy changed.
    static bool WriteJobPasscodesToJobDevmode(VDevmode& oJobDevmode, std::int32_t iControllerFamily,
                                              const PasscodeRules& oRules, bool fSecurePrint);

    // Passcode access and the user name.
    const CVString& GetUserName() const { return m_sUserName; }
    /// The remembered secure-print passcode; `fReload` reads the store anew.
    CVString GetSavedPasscode(const PasscodeRules& oRules, bool fReload);
    std::uint64_t GetPasscodeTime(const PasscodeRules& oRules);
    /// Stores a passcode the user typed, enciphered, with the time; an empty
    /// one is ignored.
    void SavePasscode(const CVString& sPasscode, const PasscodeRules& oRules);

    // What was read.
    std::int32_t GetControllerFamily() const { return m_iFamily; }
    DWORD GetUnit() const { return m_dwUnit; }
    DWORD GetPaperUnit() const { return m_dwPaperUnit; }
    DWORD GetPsPassThrough() const { return m_dwPsPassThrough; }
    DWORD GetPclPassThrough() const { return m_dwPclPassThrough; }
    DWORD GetRefreshRate() const { return m_dwRefreshRate; }
    DWORD GetNamedPaperColumns() const { return m_dwNamedPaperColumns; }
    DWORD GetNamedPaperOptions() const { return m_dwNamedPaperOptions; }
    DWORD GetNamedPaperList() const { return m_dwNamedPaperList; }
    std::int32_t GetNameFlag(int iWhich) const { return m_aiNameFlags[iWhich]; }
    const CVString& GetNameText(int iWhich) const { return m_asNameTexts[iWhich]; }
    std::uint32_t GetPasscodeMode() const { return m_uiPasscodeMode; }

private:
    void ReadNameOverrides();
    PasscodeStore& Store(const PasscodeRules& oRules);
    void FillJobPassword(FeatureServices& oServices, const CVString& sPasscode, bool fKeepState);
    void FillSavePassword(FeatureServices& oServices, const CVString& sPasscode);
    void StoreWhenChanged(int iFeatureKind, DWORD& dwHeld, const char16_t* pszName);
    void WriteBackNamedPaper();
    void WriteBackNameOverrides();
    /// At OK and Apply: a passcode typed into `job-password` or
    /// `save-password`, or a secure-print PIN set in
    /// `vdrv-job-password-override`, that the rules accept and that differs
    /// from the one held goes into the passcode store, enciphered.
    void StoreTypedPasscodes();
    void ApplyNameOverrides(FeatureServices& oServices);

    std::int32_t m_iFamily;
    bool m_fPendrix;
    bool m_fMayWrite;
    HANDLE m_hPrinter = nullptr;
    DWORD m_dwUnit = 7490;
    DWORD m_dwPaperUnit = 7490;
    DWORD m_dwPsPassThrough = 8121;
    DWORD m_dwPclPassThrough = 11088;
    DWORD m_dwRefreshRate = 5;
    DWORD m_dwNamedPaperColumns = 0;
    DWORD m_dwNamedPaperOptions = 4;
    DWORD m_dwNamedPaperList = 8710;
    std::int32_t m_aiNameFlags[3] = {0, 0, 0};  ///< job, sender, recipient
    CVString m_asNameTexts[3];
    BYTE m_abEffectivePreferences[3] = {0, 0, 0};
    CVString m_sSecurePrintPasscode;  ///< in memory only
    CVString m_sSavedJobPasscode;     ///< in memory only
    std::uint32_t m_uiPasscodeMode = 1;
    CVString m_sUserName;
    FeatureServices* m_poFeatures = nullptr;                   ///< not owned
    SourceDataIntegratorInterfaces* m_poIntegrator = nullptr;  ///< not owned
    std::unique_ptr<PasscodeStore> m_poStore;
    bool m_fSecurePrintFilled = false;
    bool m_fSavedJobFilled = false;
    bool m_fNameRegistrations = false;
};
