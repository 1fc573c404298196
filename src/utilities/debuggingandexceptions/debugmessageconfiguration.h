// DebugMessageConfiguration: the debug, tracing and performance settings of one
// component, read from HKLM "SOFTWARE\Velkor\<component>", with every setting
// the registry lacks written back with its default.
#pragma once

#include "platform/exports.h"
#include "platform/wintypes.h"
#include "utilities/debuggingandexceptions/debugmessagecategories.h"
#include "utilities/registry/registrymultivalueoperations.h"
#include "utilities/utilitiesdll/cvstring.h"

#include <cstdint>
#include <deque>
#include <memory>

class RegistryKey;

/// Holds the 68 settings of a component (the registry names, types and
/// defaults are in debugmessageconfigurationsettings.def after the five 64-bit
/// performance values) and the bookkeeping of nested timed operations per
/// nesting level.
///
/// Construction opens the key for reading and for writing (creating it), writes
/// every missing value with its default in the order of registration, then
/// reads all values in one query: all or nothing, so a key that lacks a value
/// and cannot be written leaves every setting at its default. A value stored
/// with another type, or too short for its type, leaves its setting unchanged.
/// Without access to the key the defaults stand; the object is always usable.
///
/// Throws `ExceptionRegistryRequest` out of the constructor and the re-read
/// when the write key is open and the query fails, and when writing a missing
/// value fails. No lock: the per-level operations change state only on the
/// main thread (the constructing one); a re-read on another thread runs beside
/// readers of the plain accessors.
class QDSUPPORT_API DebugMessageConfiguration
{
public:
    explicit DebugMessageConfiguration(const CVString& sComponent);
    ~DebugMessageConfiguration();
    DebugMessageConfiguration(const DebugMessageConfiguration&) = delete;
    DebugMessageConfiguration& operator=(const DebugMessageConfiguration&) = delete;

    /// Re-reads every value in one query; then, in every case, the allowed
    /// categories become the included ones without the excluded ones. False
    /// without a read key; true with a read key and nothing registered. A failed
    /// query changes no setting and answers false, or throws
    /// `ExceptionRegistryRequest` when fThrowOnFailure.
    bool GetLatestConfigurationInformation(bool fThrowOnFailure);
    /// Writes every value, in order of registration, through the write key;
    /// nothing without one.
    void SaveConfigurationInformation();

    /// The name of the program in a command line: from the end back to the
    /// last backslash (or the start), then up to the first '.', blank or
    /// double quote, at most 47 characters.
    static CVString GetProgramNameFromCommandLine(const CVString& sCommandLine);
    /// The process's command line in the Windows form: the arguments joined by
    /// blanks, the program's path with backslashes.
    static CVString GetProcessCommandLine();
    /// A number for the calling thread, unique in the process.
    static DWORD GetCurrentThreadIdentifier();

    // Per-level bookkeeping of timed operations (level 0 the outermost, -1 the
    // deepest recorded).
    std::int64_t GetTimeOfLastOperationAtLevel(bool& fAlreadyWarned, std::int32_t iLevel) const;
    void SetAlreadyWarnedForTickCountOfLastOperationAtLevel(std::int32_t iLevel);
    void SetLastOperationTimeAndAccountedForTime(std::int64_t llTime, std::int64_t llAccounted,
                                                 std::int32_t iLevel);
    bool GetMeasuredTimeAtLowerLevels(std::int32_t iLevel, std::int64_t& llTime) const;

    /// Clears a pending new session when no debugger is attached.
    void DebugDisplayMsgIfNewPerformanceSession() const;
    void ResetPerformanceSessionData(std::int64_t, std::int32_t, bool) {}
    bool ResetPerformanceSessionDataIfTimedOut(std::int64_t, const SYSTEMTIME&, std::int32_t)
    {
        return false;
    }
    void Dump() const {}

    DWORD GetMainThreadId() const { return m_dwMainThreadId; }
    void SetMainThreadId(DWORD dwId) { m_dwMainThreadId = dwId; }
    bool IsMainThread() const { return GetCurrentThreadIdentifier() == m_dwMainThreadId; }
    DebugMessageCategories GetAllowedMessageCategories() const { return m_oAllowedCategories; }
    /// The failure text of opening the write key, empty after success.
    const CVString& GetWriteKeyErrorText() const { return m_sWriteKeyError; }

    ULARGE_INTEGER GetDriverSessionStartTimeBeforeUtilitiesDllAs64BitSYSTEMTIME() const
    {
        ULARGE_INTEGER oTime;
        oTime.QuadPart = static_cast<ULONGLONG>(m_llSessionStartBeforeUtilitiesDllAsSystemTime);
        return oTime;
    }

    // The settings.
    bool AreMessagesEnabled() const { return m_fMessagesEnabled; }
    void SetMessagesEnabled(bool value) { m_fMessagesEnabled = value; }
    bool AreVMsgMessagesEnabled() const { return m_fVMsgMessagesEnabled; }
    void SetVMsgMessagesEnabled(bool value) { m_fVMsgMessagesEnabled = value; }
    bool IsPerformanceMeasurementEnabled() const { return m_fPerfMeasureEnabled; }
    void SetPerformanceMeasurementEnabled(bool value) { m_fPerfMeasureEnabled = value; }
    bool IsShowPerformanceVTimingOutput() const { return m_fPerfShowVTimingOutput; }
    void SetShowPerformanceVTimingOutput(bool value) { m_fPerfShowVTimingOutput = value; }
    bool IsShowPerformanceReport() const { return m_fPerfShowReport; }
    void SetShowPerformanceReport(bool value) { m_fPerfShowReport = value; }
    bool IsWritePerformanceReportToFile() const { return m_fPerfWriteReportToFile; }
    void SetWritePerformanceReportToFile(bool value) { m_fPerfWriteReportToFile = value; }
    CVString GetPerformanceReportFileName() const { return m_sPerfReportFileName; }
    void SetPerformanceReportFileName(const CVString& sValue) { m_sPerfReportFileName = sValue; }
    DWORD GetMaxLevelInPerformanceOutput() const { return m_dwPerfMaxLevelInOutput; }
    void SetMaxLevelInPerformanceOutput(DWORD value) { m_dwPerfMaxLevelInOutput = value; }
    DWORD GetMinimumTimeToDisplayInPerformanceOutput() const
    {
        return m_dwPerfMinMicroSecondsToDisplayInOutput;
    }
    void SetMinimumTimeToDisplayInPerformanceOutput(DWORD value)
    {
        m_dwPerfMinMicroSecondsToDisplayInOutput = value;
    }
    DWORD GetMaximumTimeToOmitFromPerformanceOutput() const
    {
        return m_dwPerfMaxMicroSecondsToOmitFromOutput;
    }
    void SetMaximumTimeToOmitFromPerformanceOutput(DWORD value)
    {
        m_dwPerfMaxMicroSecondsToOmitFromOutput = value;
    }
    DWORD GetMaxLevelInPerformanceReport() const { return m_dwPerfMaxLevelInReport; }
    void SetMaxLevelInPerformanceReport(DWORD value) { m_dwPerfMaxLevelInReport = value; }
    DWORD GetMinimumTimeToDisplayInPerformanceReport() const
    {
        return m_dwPerfMinMicroSecondsToDisplayInReport;
    }
    void SetMinimumTimeToDisplayInPerformanceReport(DWORD value)
    {
        m_dwPerfMinMicroSecondsToDisplayInReport = value;
    }
    DWORD GetMaximumTimeToOmitFromPerformanceReport() const
    {
        return m_dwPerfMaxMicroSecondsToOmitFromReport;
    }
    void SetMaximumTimeToOmitFromPerformanceReport(DWORD value)
    {
        m_dwPerfMaxMicroSecondsToOmitFromReport = value;
    }
    bool IsShowPerformanceDurationsOfZero() const { return m_fPerfShowDurationOfZero; }
    void SetShowPerformanceDurationsOfZero(bool value) { m_fPerfShowDurationOfZero = value; }
    DWORD GetPerfDriverSessionTimeoutMilliseconds() const { return m_dwPerfSessionTimeOut; }
    void SetPerfDriverSessionTimeout(DWORD value) { m_dwPerfSessionTimeOut = value; }
    DWORD GetPerfGapSinceLastOperationWithoutWarning() const
    {
        return static_cast<DWORD>(m_lPerfGapSinceLastOpWithoutWarning);
    }
    void SetPerfGapSinceLastOperationWithoutWarning(LONG lValue)
    {
        m_lPerfGapSinceLastOpWithoutWarning = lValue;
    }
    DWORD GetPerfUnaccountedForTimeInSubLevelWithoutWarning() const
    {
        return static_cast<DWORD>(m_lPerfUnaccountedForTimeInSubLevelWithoutWarning);
    }
    void SetPerfUnaccountedForTimeInSubLevelWithoutWarning(LONG lValue)
    {
        m_lPerfUnaccountedForTimeInSubLevelWithoutWarning = lValue;
    }
    bool IsShowStartPerformanceScopeMsg() const { return m_fPerfShowStartScopeMsg; }
    void SetShowStartPerformanceScopeMsg(bool value) { m_fPerfShowStartScopeMsg = value; }
    bool IsIndentPerfMsgsByLevel() const { return m_fPerfIndentMsgsByLevel; }
    void SetIndentPerfMsgsByLevel(bool value) { m_fPerfIndentMsgsByLevel = value; }
    bool AreDataModelInitMessagesEnabled() const { return m_fDataModelInitMessagesEnabled; }
    void SetDataModelInitMessagesEnabled(bool value) { m_fDataModelInitMessagesEnabled = value; }
    bool IsTracingEnabled() const { return m_fTracingEnabled; }
    void SetTracingEnabled(bool value) { m_fTracingEnabled = value; }
    bool IsShowMessageBoxOnExceptionThrow() const { return m_fShowMsgBoxOnThrow; }
    void SetShowMessageBoxOnExceptionThrow(bool value) { m_fShowMsgBoxOnThrow = value; }
    bool IsMaintainSettingIdWithContextDisplayString() const { return m_fMaintainSIDWCDescription; }
    void SetMaintainSettingIdWithContextDisplayString(bool value)
    {
        m_fMaintainSIDWCDescription = value;
    }
    bool IsAlwaysReadConfig() const { return m_fAlwaysReadConfig; }
    void SetAlwaysReadConfig(bool value) { m_fAlwaysReadConfig = value; }
    LONG GetSeverityLevelFilter() const { return m_lSeverityLevelFilter; }
    void SetSeverityLevelFilter(LONG value) { m_lSeverityLevelFilter = value; }
    LONG GetWhichOutputOrder() const { return m_lWhichOutputOrder; }
    void SetWhichOutputOrder(LONG value) { m_lWhichOutputOrder = value; }
    LONG GetMaxMessageWidth() const { return m_lMaxMessageWidth; }
    void SetMaxMessageWidth(LONG value) { m_lMaxMessageWidth = value; }
    bool IsShowFileName() const { return m_fShowFileName; }
    void SetShowFileName(bool value) { m_fShowFileName = value; }
    LONG GetMinFilenameWidth() const { return m_lMinFilenameWidth; }
    void SetMinFilenameWidth(LONG value) { m_lMinFilenameWidth = value; }
    LONG GetMaxFilenameWidth() const { return m_lMaxFilenameWidth; }
    void SetMaxFilenameWidth(LONG value) { m_lMaxFilenameWidth = value; }
    bool IsShowLineNumber() const { return m_fShowLineNumber; }
    void SetShowLineNumber(bool value) { m_fShowLineNumber = value; }
    bool IsShowMethod() const { return m_fShowMethod; }
    void SetShowMethod(bool value) { m_fShowMethod = value; }
    LONG GetMinMethodWidth() const { return m_lMinMethodWidth; }
    void SetMinMethodWidth(LONG value) { m_lMinMethodWidth = value; }
    LONG GetMaxMethodWidth() const { return m_lMaxMethodWidth; }
    void SetMaxMethodWidth(LONG value) { m_lMaxMethodWidth = value; }
    bool IsShowDate() const { return m_fShowDate; }
    void SetShowDate(bool value) { m_fShowDate = value; }
    bool IsShowTime() const { return m_fShowTime; }
    void SetShowTime(bool value) { m_fShowTime = value; }
    bool IsShowTimeWithHundredthsOfSecond() const { return m_fTimeWithHundredthsOfSecond; }
    void SetShowTimeWithHuundredthsOfSecond(bool value) { m_fTimeWithHundredthsOfSecond = value; }
    bool IsShowProcessId() const { return m_fShowProcessId; }
    void SetShowProcessId(bool value) { m_fShowProcessId = value; }
    bool IsShowProcessName() const { return m_fShowProcessName; }
    void SetShowProcessName(bool value) { m_fShowProcessName = value; }
    bool IsShowModule() const { return m_fShowModule; }
    void SetShowModule(bool value) { m_fShowModule = value; }
    bool IsShowCategories() const { return m_fShowCategories; }
    void SetShowCategories(bool value) { m_fShowCategories = value; }
    bool IsBeepOnError() const { return m_fBeepOnError; }
    void SetBeepOnError(bool value) { m_fBeepOnError = value; }
    bool IsHighLightErrors() const { return m_fHighLightErrors; }
    void SetHighLightErrors(bool value) { m_fHighLightErrors = value; }
    bool IsUseOutputDebugString() const { return m_fUseOutputDebugString; }
    void SetUseOutputDebugString(bool value) { m_fUseOutputDebugString = value; }
    bool IsUseLogFile() const { return m_fUseLogFile; }
    void SetUseLogFile(bool value) { m_fUseLogFile = value; }
    CVString GetLogFileName() const { return m_sLogFileName; }
    void SetLogFileName(const CVString& sValue) { m_sLogFileName = sValue; }
    bool IsUseMessageBox() const { return m_fUseMessageBox; }
    void SetUseMessageBox(bool value) { m_fUseMessageBox = value; }
    bool IsUseVDebugPad() const { return m_fUseVDebugPad; }
    void SetUseVDebugPad(bool value) { m_fUseVDebugPad = value; }
    bool AllCategoriesRequired() const { return m_fAllCategoriesRequired; }
    void SetAllCategoriesRequired(bool value) { m_fAllCategoriesRequired = value; }
    CVString GetIncludedMsgCategories() const { return m_sIncludedMsgCategories; }
    void SetIncludedMsgCategories(const CVString& sValue) { m_sIncludedMsgCategories = sValue; }
    bool IsShowComputerName() const { return m_fShowComputerName; }
    bool IsShowContext() const { return m_fShowContext; }
    bool IsEnableCapValidation() const { return m_fCapValEnableValidation; }
    void SetEnableCapValidation(bool value) { m_fCapValEnableValidation = value; }
    bool IsShowMessageBoxOnCapValidation() const { return m_fCapValShowMessageBox; }
    void SetShowMessageBoxOnCapValidation(bool value) { m_fCapValShowMessageBox = value; }
    bool IsIncludeCapValidationReportInMessageBox() const
    {
        return m_fCapValIncludeReportInMessageBox;
    }
    void SetIncludeCapValidationReportInMessageBox(bool value)
    {
        m_fCapValIncludeReportInMessageBox = value;
    }
    bool IsIncludePrinterNameInCapValidationReportFile() const
    {
        return m_fCapValPrinterInLogFileName;
    }
    void SetIncludePrinterNameInCapValidationReportFile(bool value)
    {
        m_fCapValPrinterInLogFileName = value;
    }
    bool IsOverwriteOfCapValidationReportFileAllowed() const
    {
        return m_fCapValAllowLogFileOverwrite;
    }
    void SetOverwriteOfCapValidationReportFileAllowed(bool value)
    {
        m_fCapValAllowLogFileOverwrite = value;
    }
    bool IsSendCapValidationReportToFile() const { return m_fCapValWriteReportToLogFile; }
    void SetSendCapValidationReportToFile(bool value) { m_fCapValWriteReportToLogFile = value; }
    CVString GetCapabilitiesValidationReportFileName() const { return m_sCapValReportLogFileName; }
    void SetCapabilitiesValidationReportFileName(const CVString& sValue)
    {
        m_sCapValReportLogFileName = sValue;
    }
    bool IsSendDefaultSettingsCapValidationReportToFile() const
    {
        return m_fCapValDefWriteReportToLogFile;
    }
    void SetSendDefaultSettingsCapValidationReportToFile(bool value)
    {
        m_fCapValDefWriteReportToLogFile = value;
    }
    CVString GetDefaultSettingsCapabilitiesValidationReportFileName() const
    {
        return m_sCapValDefReportLogFileName;
    }
    void SetDefaultSettingsCapabilitiesValidationReportFileName(const CVString& sValue)
    {
        m_sCapValDefReportLogFileName = sValue;
    }
    bool IsConstraintProblemAlertOn() const { return m_fReportPossibleConstraintProblems; }
    void SetConstraintProblemSummaryLogging(bool value)
    {
        m_fReportPossibleConstraintProblems = value;
    }

private:
    /// "a, b" to the OR of the categories named; unknown names count nothing.
    DebugMessageCategories ParseCategoryString(const CVString& sText);
    void UpdateAllowedCategories();
    void RegisterValues();

    DWORD m_dwMainThreadId;
    std::int64_t m_llSessionStartTime = 0;                            ///< "PerfSessionStartTime64"
    std::int64_t m_llSessionStartBeforeUtilitiesDll = 0;              ///< "...BeforeUtilitiesDll64"
    std::int64_t m_llSessionStartBeforeUtilitiesDllAsSystemTime = 0;  ///< the same as a FILETIME
    // Per nesting level; a deque keeps level 0 where it is as the levels grow,
    // so the registry binding of level 0 stays valid.
    std::deque<std::int64_t> m_dllLastOperationTime{0};  ///< level 0: "PerfLastOperationTime64"
    std::deque<std::int64_t> m_dllAccountedForTime{0};   ///< level 0: "PerfAccountedForTime64"
    std::deque<bool> m_dfAlreadyWarned{false};
    DebugMessageCategories m_oAllowedCategories{DebugMessageCategories::s_uiAll};
    std::unique_ptr<RegistryKey> m_poReadKey;   ///< KEY_READ, may be null
    std::unique_ptr<RegistryKey> m_poWriteKey;  ///< KEY_ALL_ACCESS, may be null
    CVString m_sWriteKeyError{u"Not initialized"};
    RegistryMultiValueOperations m_oValueList{100};

#define QD_DEBUG_SETTING_Bool bool
#define QD_DEBUG_SETTING_Dword DWORD
#define QD_DEBUG_SETTING_Long LONG
#define QD_DEBUG_SETTING_Text CVString
#define QD_DEBUG_SETTING(kind, member, name, value) QD_DEBUG_SETTING_##kind member{value};
#include "utilities/debuggingandexceptions/debugmessageconfigurationsettings.def"
#undef QD_DEBUG_SETTING
#undef QD_DEBUG_SETTING_Bool
#undef QD_DEBUG_SETTING_Dword
#undef QD_DEBUG_SETTING_Long
#undef QD_DEBUG_SETTING_Text

    mutable bool m_fNewSessionPending = false;
    mutable std::int64_t m_llNewSessionTime = 0;
};
