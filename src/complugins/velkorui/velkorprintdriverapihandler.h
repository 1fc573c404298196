// The settings API: the private COM object through which other programs of
// the driver package open one session on a printer's settings, read and set
// them by keyword and apply them, without the property sheets.
#pragma once

#include "complugins/velkorui/iprintcorehelpermanager.h"
#include "complugins/velkorui/workflowobjectwithreusabledatamodel.h"
#include "datamodel/featureref/publiccompanions.h"
#include "environment/printer.h"
#include "platform/com/unknown.h"
#include "utilities/utilitiesdll/bytebuffer.h"
#include "utilities/utilitiesdll/cvstring.h"

#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

class FeatureIdWithContext;
class FeatureServices;
class ProductData;

/// The private result codes of the settings API (facility 0x58).
namespace SettingsApiResult
{
inline constexpr HRESULT kUnknownCaller = static_cast<HRESULT>(0x80580003);
inline constexpr HRESULT kException = static_cast<HRESULT>(0x80580004);
inline constexpr HRESULT kNoSession = static_cast<HRESULT>(0x80580005);
inline constexpr HRESULT kReadOnly = static_cast<HRESULT>(0x80580006);
inline constexpr HRESULT kNoDataModel = static_cast<HRESULT>(0x80580007);
inline constexpr HRESULT kUnknownKeyword = static_cast<HRESULT>(0x80580008);
inline constexpr HRESULT kNotSupported = static_cast<HRESULT>(0x80580009);
inline constexpr HRESULT kUnknownValue = static_cast<HRESULT>(0x8058000A);
inline constexpr HRESULT kValueNotSupported = static_cast<HRESULT>(0x8058000B);
inline constexpr HRESULT kOutOfRange = static_cast<HRESULT>(0x8058000C);
inline constexpr HRESULT kCustomColorOutput = static_cast<HRESULT>(0x8058000D);
inline constexpr HRESULT kTypeMismatch = static_cast<HRESULT>(0x8058000E);
inline constexpr HRESULT kProtected = static_cast<HRESULT>(0x80580010);
inline constexpr HRESULT kRefusedDriver = static_cast<HRESULT>(0x80580011);
inline constexpr HRESULT kBadIdentifier = static_cast<HRESULT>(0x80580012);
inline constexpr HRESULT kUnknownModel = static_cast<HRESULT>(0x80580013);
inline constexpr HRESULT kNotPrinterProperties = static_cast<HRESULT>(0x80580016);
inline constexpr HRESULT kUnknownController = static_cast<HRESULT>(0x80580018);
/// Apply found the stored settings changed since the session read them, and
/// the session's own changes could not be put on top of them: nothing was
/// written.
inline constexpr HRESULT kChangedMeanwhile = static_cast<HRESULT>(0x80580019);
}  // namespace SettingsApiResult

/// The features whose values are never read back through the settings API
/// (user, account and billing identifiers, passcodes and passwords, the
/// passcodes of secure print, saved jobs and LAN fax jobs included), in the
/// order they are tested.
inline constexpr std::int32_t kSettingsApiProtectedFeatures[] = {
    244, 604, 245, 606, 605, 638,  960,  640,  485, 847,  80,
    852, 853, 79,  929, 930, 2407, 2055, 2318, 965, 1019, 1068,
};

/// The helper keywords whose values are never read back (identifiers,
/// passcodes and the secure-print PIN): programs that take settings from a
/// user treat their values as secrets.
inline constexpr const char16_t* kSettingsApiSecretHelperKeywords[] = {
    u"accounting-user-id.helper",
    u"accounting-user-id-passcode.helper",
    u"accounting-account-id.helper",
    u"accounting-billing-id.helper",
    u"accounting-billing-id-passcode.helper",
    u"override-secure-print-pin-and-set-job-type.helper",
};

/// What `GetVersionInformation` hands out: the record format 1, the interface
/// version 3.4, the driver version and its build date. Field by field, in
/// this order and with no padding: DWORD format, DWORD reserved, WORD major,
/// WORD minor, two WORD reserved, four WORD version parts, three WORD year,
/// month, day, WORD reserved (32 bytes).
struct SettingsApiVersionRecord
{
    DWORD dwFormat = 1;
    DWORD dwReserved = 0;
    WORD wInterfaceMajor = 3;
    WORD wInterfaceMinor = 4;
    WORD awReserved[2] = {0, 0};
    WORD awDriverVersion[4] = {0, 0, 0, 0};
    WORD wYear = 0;
    WORD wMonth = 0;
    WORD wDay = 0;
    WORD wReserved = 0;
};
static_assert(sizeof(SettingsApiVersionRecord) == 32);

/// The session kinds; 0 before a session is opened.
enum SettingsSessionKindEnum : DWORD
{
    SETTINGS_SESSION_NONE = 0,
    SETTINGS_SESSION_PREFERENCES = 1,  ///< the user's default DEVMODE (level 9)
    SETTINGS_SESSION_DEFAULTS = 2,     ///< the printer's default DEVMODE (level 8)
    SETTINGS_SESSION_PROPERTIES = 3,   ///< the printer's registry data
    SETTINGS_SESSION_DEVMODE = 4,      ///< a DEVMODE of the caller
};

/// The settings API's interface, in slot order. Strings are UTF-16 and
/// zero-terminated; out strings stay the object's until it is destroyed.
class IVelkorDriverSettingsHelper : public IUnknown
{
public:
    virtual HRESULT CreatePrintingPreferencesSessionObject(std::int32_t iCaller,
                                                           const WCHAR* pszPrinter) = 0;
    virtual HRESULT CreatePrintingDefaultsSessionObject(std::int32_t iCaller,
                                                        const WCHAR* pszPrinter) = 0;
    virtual HRESULT CreatePrinterPropertiesSessionObject(std::int32_t iCaller,
                                                         const WCHAR* pszPrinter) = 0;
    virtual HRESULT CreateDevmodeSessionObject(std::int32_t iCaller, const WCHAR* pszPrinter,
                                               DEVMODEW* poDevmode) = 0;
    virtual HRESULT GetStringOrKeywordValue(const WCHAR* pszKeyword, const WCHAR** ppszValue,
                                            BYTE* pbSpecified) = 0;
    virtual HRESULT SetStringOrKeywordValue(const WCHAR* pszKeyword, const WCHAR* pszValue) = 0;
    virtual HRESULT GetIntValue(const WCHAR* pszKeyword, std::int32_t* piValue,
                                BYTE* pbSpecified) = 0;
    virtual HRESULT SetIntValue(const WCHAR* pszKeyword, std::int32_t iValue) = 0;
    virtual HRESULT GetBooleanValue(const WCHAR* pszKeyword, BYTE* pbValue, BYTE* pbSpecified) = 0;
    virtual HRESULT SetBooleanValue(const WCHAR* pszKeyword, BOOL fValue) = 0;
    virtual HRESULT UnspecifyAttribute(const WCHAR* pszKeyword) = 0;
    virtual HRESULT Apply() = 0;
    virtual HRESULT BeginMassSet() = 0;
    virtual HRESULT EndMassSet() = 0;
    virtual HRESULT RestoreDefaults() = 0;
    virtual HRESULT GetVersionInformation(const SettingsApiVersionRecord** ppoRecord) = 0;
    // Slots 19 to 57: the supported-value lists, the product queries and
    // the reserved slots.
    virtual HRESULT IsFeatureSupported(const WCHAR* pszKeyword, BYTE* pbSupported) = 0;
    virtual HRESULT GetSupportedKeywordValues(const WCHAR* pszKeyword, const WCHAR* const** pppsz,
                                              DWORD* pdwCount) = 0;
    virtual HRESULT Reserved21() = 0;
    virtual HRESULT GetSupportedIntValues(const WCHAR* pszKeyword, std::int32_t* piMinimum,
                                          std::int32_t* piMaximum) = 0;
    virtual HRESULT GetSupportedFeatures(const WCHAR* pszKey, const WCHAR* const** pppsz,
                                         DWORD* pdwCount) = 0;
    virtual HRESULT GetSupportedStaplingFinishers(const WCHAR* pszKey, const WCHAR* const** pppsz,
                                                  DWORD* pdwCount) = 0;
    virtual HRESULT GetSysObjectIdsFromPrinterModel(const WCHAR* pszModel,
                                                    const WCHAR* const** pppsz,
                                                    DWORD* pdwCount) = 0;
    virtual HRESULT GetPrinterModelFromSysObjectId(const WCHAR* pszId, const WCHAR** ppsz) = 0;
    virtual HRESULT UpdateDCPs(const WCHAR* pszPrinter) = 0;
    virtual HRESULT GetPrinterControllerFromSysObjectId(const WCHAR* pszId, const WCHAR** ppsz) = 0;
    virtual HRESULT GetPrinterControllerFromModel(const WCHAR* pszModel, const WCHAR** ppsz) = 0;
    virtual HRESULT GetPrinterColorModeSupportedFromSysObjectId(const WCHAR* pszId,
                                                                const WCHAR** ppsz) = 0;
    virtual HRESULT GetPrinterColorModeSupportedFromModel(const WCHAR* pszModel,
                                                          const WCHAR** ppsz) = 0;
    virtual HRESULT GetSupportedModelsFromController(const WCHAR* pszController,
                                                     const WCHAR* const** pppsz,
                                                     DWORD* pdwCount) = 0;
    virtual HRESULT GetSupportedPDLsFromSysObjectId(const WCHAR* pszId, const WCHAR* const** pppsz,
                                                    DWORD* pdwCount) = 0;
    virtual HRESULT GetSupportedPDLsFromModel(const WCHAR* pszModel, const WCHAR* const** pppsz,
                                              DWORD* pdwCount) = 0;
    virtual HRESULT GetSupportedCharacters(const WCHAR* pszKeyword, const WCHAR** ppsz) = 0;
    /// Slots 36 to 57, by their place after slot 35 (0 to 21).
    virtual HRESULT ReservedSlot(int iPlace) = 0;

protected:
    ~IVelkorDriverSettingsHelper() override = default;
};

/// The settings API object. Made with one reference by the class factory;
/// the last Release destroys it. One caller thread at a time (the data model
/// is single-threaded); the reference count is interlocked. Exceptions never
/// leave an interface operation: they are reported and give 0x80580004.
class VelkorPrintDriverApiHandler : public IVelkorDriverSettingsHelper
{
public:
    /// The caller constants accepted by the create calls: two open a normal
    /// session, the third a read-only one. They are machine settings, the
    /// DWORD values "NormalCallerA", "NormalCallerB" and "ReadOnlyCaller" of
    /// the key kCallerSettingsKey below HKEY_LOCAL_MACHINE, with these
    /// defaults where a value is absent. They prove where a call comes from
    /// and give no access right: the printer's own rights decide what may be
    /// written.
    static constexpr std::int32_t kNormalCallerA = 0x51D0C0DE;
    static constexpr std::int32_t kNormalCallerB = 0x51D0C0DF;
    static constexpr std::int32_t kReadOnlyCaller = 0x51D0C0E0;
    static constexpr const char16_t* kCallerSettingsKey = u"SOFTWARE\\Velkor\\SettingsApi";

    /// The driver version text the version record is read from.
    static constexpr const char16_t* kVersionText = u"5.433.8.0N 2015.06.10";

    VelkorPrintDriverApiHandler();
    VelkorPrintDriverApiHandler(const VelkorPrintDriverApiHandler&) = delete;
    VelkorPrintDriverApiHandler& operator=(const VelkorPrintDriverApiHandler&) = delete;

    // IUnknown.
    HRESULT QueryInterface(const GUID& riid, void** ppvObject) noexcept override;
    ULONG AddRef() noexcept override;
    ULONG Release() noexcept override;

    // Sessions.
    HRESULT CreatePrintingPreferencesSessionObject(std::int32_t iCaller,
                                                   const WCHAR* pszPrinter) noexcept override;
    HRESULT CreatePrintingDefaultsSessionObject(std::int32_t iCaller,
                                                const WCHAR* pszPrinter) noexcept override;
    HRESULT CreatePrinterPropertiesSessionObject(std::int32_t iCaller,
                                                 const WCHAR* pszPrinter) noexcept override;
    /// The caller's DEVMODE must carry a valid private block within its
    /// dmSize + dmDriverExtra (else E_INVALIDARG). The session works on a copy;
    /// `Apply` writes the copy back over exactly those bytes.
    HRESULT CreateDevmodeSessionObject(std::int32_t iCaller, const WCHAR* pszPrinter,
                                       DEVMODEW* poDevmode) noexcept override;

    // Keyword get and set.
    HRESULT GetStringOrKeywordValue(const WCHAR* pszKeyword, const WCHAR** ppszValue,
                                    BYTE* pbSpecified) noexcept override;
    HRESULT SetStringOrKeywordValue(const WCHAR* pszKeyword,
                                    const WCHAR* pszValue) noexcept override;
    HRESULT GetIntValue(const WCHAR* pszKeyword, std::int32_t* piValue,
                        BYTE* pbSpecified) noexcept override;
    HRESULT SetIntValue(const WCHAR* pszKeyword, std::int32_t iValue) noexcept override;
    HRESULT GetBooleanValue(const WCHAR* pszKeyword, BYTE* pbValue,
                            BYTE* pbSpecified) noexcept override;
    HRESULT SetBooleanValue(const WCHAR* pszKeyword, BOOL fValue) noexcept override;
    HRESULT UnspecifyAttribute(const WCHAR* pszKeyword) noexcept override;

    // Applying and batches.
    HRESULT Apply() noexcept override;
    HRESULT BeginMassSet() noexcept override;
    HRESULT EndMassSet() noexcept override;
    HRESULT RestoreDefaults() noexcept override;
    HRESULT GetVersionInformation(const SettingsApiVersionRecord** ppoRecord) noexcept override;

    // What the printer supports.
    HRESULT IsFeatureSupported(const WCHAR* pszKeyword, BYTE* pbSupported) noexcept override;
    HRESULT GetSupportedKeywordValues(const WCHAR* pszKeyword, const WCHAR* const** pppsz,
                                      DWORD* pdwCount) noexcept override;
    HRESULT Reserved21() noexcept override { return E_NOTIMPL; }
    HRESULT GetSupportedIntValues(const WCHAR* pszKeyword, std::int32_t* piMinimum,
                                  std::int32_t* piMaximum) noexcept override;
    HRESULT GetSupportedFeatures(const WCHAR* pszKey, const WCHAR* const** pppsz,
                                 DWORD* pdwCount) noexcept override;
    HRESULT GetSupportedStaplingFinishers(const WCHAR* pszKey, const WCHAR* const** pppsz,
                                          DWORD* pdwCount) noexcept override;
    HRESULT GetSupportedCharacters(const WCHAR* pszKeyword, const WCHAR** ppsz) noexcept override;

    // Product questions.
    HRESULT GetSysObjectIdsFromPrinterModel(const WCHAR* pszModel, const WCHAR* const** pppsz,
                                            DWORD* pdwCount) noexcept override;
    HRESULT GetPrinterModelFromSysObjectId(const WCHAR* pszId,
                                           const WCHAR** ppsz) noexcept override;
    /// Only in a printer-properties session (else 0x80580016) that may write
    /// (0x80580006) through a printer handle with all access (E_ACCESSDENIED).
    HRESULT UpdateDCPs(const WCHAR* pszPrinter) noexcept override;
    HRESULT GetPrinterControllerFromSysObjectId(const WCHAR* pszId,
                                                const WCHAR** ppsz) noexcept override;
    HRESULT GetPrinterControllerFromModel(const WCHAR* pszModel,
                                          const WCHAR** ppsz) noexcept override;
    HRESULT GetPrinterColorModeSupportedFromSysObjectId(const WCHAR* pszId,
                                                        const WCHAR** ppsz) noexcept override;
    HRESULT GetPrinterColorModeSupportedFromModel(const WCHAR* pszModel,
                                                  const WCHAR** ppsz) noexcept override;
    HRESULT GetSupportedModelsFromController(const WCHAR* pszController, const WCHAR* const** pppsz,
                                             DWORD* pdwCount) noexcept override;
    HRESULT GetSupportedPDLsFromSysObjectId(const WCHAR* pszId, const WCHAR* const** pppsz,
                                            DWORD* pdwCount) noexcept override;
    HRESULT GetSupportedPDLsFromModel(const WCHAR* pszModel, const WCHAR* const** pppsz,
                                      DWORD* pdwCount) noexcept override;
    HRESULT ReservedSlot(int) noexcept override { return E_NOTIMPL; }

    /// The feature services of the session's data model, loaded on first
    /// use: S_OK, 0x80580005 without a session, 0x80580007 when the data
    /// model cannot be loaded (the next call tries again).
    HRESULT GetFeatureServices(FeatureServices*& rpoServices);

    /// The session's workflow object (the data-source provider of its data
    /// model).
    WorkflowObjectWithReusableDataModel& GetWorkflowObject() { return *m_poWorkflow; }
    DWORD GetSessionKind() const { return m_dwKind; }
    bool IsReadOnly() const { return m_bReadOnly != 0; }

protected:
    ~VelkorPrintDriverApiHandler() override;
    /// Has no effect.
    virtual void Reserved() {}

private:
    /// The common steps of the create calls; `poDevmode` only for kind 4.
    HRESULT CreateSession(const char16_t* pszFunction, DWORD dwKind, std::int32_t iCaller,
                          const WCHAR* pszPrinter, DEVMODEW* poDevmode);
    HRESULT OpenSessionPrinter(const WCHAR* pszPrinter);
    /// Throws what loading throws.
    FeatureServices* LoadDataModel();
    /// A keyword's feature path through the converter; false for an unknown one.
    bool ToPath(const CVString& sKeyword, FeatureIdWithContext& oPath) const;
    /// The session's feature services and the keyword's path, checked in the
    /// order the keyword operations share: the data model, a keyword the
    /// converter knows, a feature the printer supports.
    HRESULT ResolveSupportedKeyword(const CVString& sKeyword, FeatureServices*& rpoServices,
                                    FeatureIdWithContext& roPath);
    /// Whether the path names a value that is never read back.
    static bool IsProtected(const FeatureIdWithContext& oPath);
    /// A copy kept until the object is destroyed.
    const WCHAR* KeepOutputString(const CVString& sValue);
    /// The session DEVMODE (null for printer properties and before a session).
    DEVMODEW* SessionDevmode();
    /// Reports an exception that reached an operation.
    static void Report(const std::exception* poException, const char16_t* pszFunction,
                       int iLine) noexcept;

    // Helper and alias keywords (velkorprintdriverapihelpers.cpp).
    /// What a helper or alias keyword stands for: a helper operation, or a
    /// feature path that the keyword operations go on with.
    struct HelperKeyword;
    HelperKeyword LookUpHelperKeyword(const CVString& sKeyword) const;
    /// The option-set step: the value must be offered (else 0x8058000B); the
    /// unspecified value 5001 marks the setting unspecified.
    static HRESULT SetOptionValueChecked(FeatureServices& rServices,
                                         const FeatureIdWithContext& oPath, int iValue);
    /// The option-get step: the value and whether it is specified.
    static bool GetOptionValueChecked(FeatureServices& rServices, const FeatureIdWithContext& oPath,
                                      int& riValue);
    HRESULT GetStaplingHelper(FeatureServices& rServices, CVString& rsWord, bool& rfSpecified);
    HRESULT SetStaplingHelper(FeatureServices& rServices, const CVString& sWord);
    HRESULT GetOutputColorHelper(FeatureServices& rServices, CVString& rsWord, bool& rfSpecified);
    HRESULT SetOutputColorHelper(FeatureServices& rServices, const CVString& sWord);
    HRESULT GetAccountingHelper(FeatureServices& rServices, CVString& rsWord, bool& rfSpecified);
    HRESULT SetAccountingHelper(FeatureServices& rServices, const CVString& sWord);
    HRESULT UnspecifyAccountingHelper(FeatureServices& rServices);
    static bool IsSecurePrintOverrideAllowed(FeatureServices& rServices);
    /// For the range and character queries: a helper keyword stands for
    /// "job-password" when it is the secure-print override and the override
    /// is supported and allowed (`sKeyword` becomes it); other helpers are a
    /// type mismatch. S_OK leaves any other keyword as it is.
    HRESULT ResolveSecurePrintOverrideQuery(CVString& sKeyword, FeatureServices& rServices) const;
    HRESULT SetSecurePrintOverride(FeatureServices& rServices, const CVString& sPin);
    HRESULT UnspecifySecurePrintOverride(FeatureServices& rServices);
    HRESULT GetNUpHelper(FeatureServices& rServices, CVString& rsWord, bool& rfSpecified);
    HRESULT SetNUpHelper(FeatureServices& rServices, const CVString& sWord);
    HRESULT GetBannerHelper(FeatureServices& rServices, CVString& rsWord, bool& rfSpecified);
    HRESULT SetBannerHelper(FeatureServices& rServices, const CVString& sWord);
    HRESULT UnspecifyBannerHelper(FeatureServices& rServices);

    // Support queries (velkorprintdriverapisupport.cpp).
    HRESULT DoIsFeatureSupported(const WCHAR* pszKeyword, BYTE* pbSupported);
    HRESULT FeatureSupport(const CVString& sKeyword);
    HRESULT InstallableOptionSupport(const CVString& sName);
    HRESULT DoGetSupportedKeywordValues(const WCHAR* pszKeyword, std::vector<CVString>& rvsWords);
    HRESULT DoGetSupportedIntValues(const WCHAR* pszKeyword, std::int32_t* piMinimum,
                                    std::int32_t* piMaximum);
    HRESULT DoGetSupportedCharacters(const WCHAR* pszKeyword, const WCHAR** ppsz);
    HRESULT DoGetSupportedStaplingFinishers(std::vector<CVString>& rvsUnits);
    /// The offered values of an option feature, as display strings.
    static void OptionWords(FeatureServices& rServices, const FeatureIdWithContext& oPath,
                            std::vector<CVString>& rvsWords);
    /// Keeps a list in the block store under the key (freeing the array kept
    /// there before) and hands it out: 64-bit string pointers ended by null.
    void KeepOutputList(const std::u16string& sKey, const std::vector<CVString>& vsItems,
                        const WCHAR* const** pppsz, DWORD* pdwCount);
    /// A product question answered by a value of the controller-family or
    /// colour-mode feature, its keyword kept in the string store.
    HRESULT ValueQuery(const WCHAR* psz, const WCHAR** ppsz,
                       int (ProductData::*pfnQuery)(const CVString&), bool fIdentifier,
                       HRESULT hrUnknown);
    /// The product data of the session, initialised (else 0x80580007).
    HRESULT SessionProductData(ProductData*& rpoData);

    HRESULT DoGetString(const WCHAR* pszKeyword, const WCHAR** ppszValue, BYTE* pbSpecified);
    HRESULT DoSetString(const WCHAR* pszKeyword, const WCHAR* pszValue);
    HRESULT DoGetInt(const WCHAR* pszKeyword, std::int32_t* piValue, BYTE* pbSpecified);
    HRESULT DoSetInt(const WCHAR* pszKeyword, std::int32_t iValue);
    HRESULT DoGetBoolean(const WCHAR* pszKeyword, BYTE* pbValue, BYTE* pbSpecified);
    HRESULT DoSetBoolean(const WCHAR* pszKeyword, BOOL fValue);
    HRESULT DoUnspecify(const WCHAR* pszKeyword);
    HRESULT DoApply();
    HRESULT DoRestoreDefaults();

    /// One change a caller made in the session, kept so that Apply can put
    /// the session's own changes on top of settings stored meanwhile.
    struct SessionChange
    {
        enum class Kind
        {
            String,
            Int,
            Boolean,
            Unspecify,
            RestoreDefaults,
            BeginMassSet,
            EndMassSet
        };
        Kind eKind;
        std::u16string sKeyword;
        std::u16string sValue;
        std::int32_t iValue = 0;
    };
    /// Keeps a change that succeeded; a change that cannot be kept makes the
    /// next Apply of a session whose stored settings changed refuse.
    void RecordChange(SessionChange::Kind eKind, const WCHAR* pszKeyword,
                      const WCHAR* pszValue = nullptr, std::int32_t iValue = 0) noexcept;
    /// The stored DEVMODE of the session's kind (1: the user's, 2: the
    /// printer's), as the create call read it.
    ByteBuffer StoredDevmode();
    /// Apply of a preferences or defaults session, under the printer's lock:
    /// the DEVMODE written when the stored one is still the one the session
    /// read; else the session's changes made again, in order, in a session
    /// of the stored settings, and that session applied, so that what
    /// another caller applied meanwhile stays.
    HRESULT ApplyStoredDevmode(FeatureServices& rServices);
    HRESULT ApplyOnTopOfStored();

    /// After the DEVMODE is written, where the data model has none of the
    /// core driver's settings (the printer's language is not known, so the
    /// bridge writes no public field): each own setting of a pair of
    /// `PublicCompanions` that changed during the session is written into its
    /// public field directly.
    void WriteChangedPublicFields(FeatureServices& rServices, DEVMODEW& roDevmode);

    SettingsApiVersionRecord m_oVersion;
    std::atomic<ULONG> m_uRefCount{1};
    DWORD m_dwKind = SETTINGS_SESSION_NONE;
    Printer m_oPrinter;
    HANDLE m_hPrinter = INVALID_HANDLE_VALUE;  ///< owned by m_oPrinter
    bool m_fAllAccess = false;                 ///< m_hPrinter was opened with all access
    BYTE m_bReadOnly = 1;
    ByteBuffer m_oDevmode;                  ///< the session's DEVMODE (a copy for kind 4)
    DEVMODEW* m_poCallerDevmode = nullptr;  ///< kind 4: where Apply writes the copy
    std::set<std::u16string, std::less<>> m_setStrings;  ///< every string handed out
    std::map<std::u16string, ByteBuffer> m_mapBlocks;    ///< every array handed out, by key
    std::unique_ptr<WorkflowObjectWithReusableDataModel> m_poWorkflow;
    /// The core driver's helper for the session's data model; released
    /// before the printer handle is closed.
    std::unique_ptr<IPrintCoreHelperManager> m_poCoreHelperManager;
    FeatureServices* m_poServices = nullptr;  ///< the data model's; null until loaded
    /// The settings the public DEVMODE carries, as recorded when it was loaded.
    PublicCompanions m_oCompanions;
    bool m_fSessionOpen = false;
    /// The caller's constant and the printer's name of the create call.
    std::int32_t m_iCaller = 0;
    std::u16string m_sPrinter;
    /// The stored DEVMODE the session's settings start from (kinds 1 and 2),
    /// and the session's changes since.
    ByteBuffer m_oStoredAtStart;
    std::vector<SessionChange> m_voChanges;
    bool m_fChangesComplete = true;
    /// Set in the session that makes another's changes again: its Apply
    /// writes under the lock its maker holds.
    bool m_fOnTopOfStored = false;
};
