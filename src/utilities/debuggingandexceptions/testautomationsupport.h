// TestAutomationSupport: lets an automated test bench observe the driver's
// user interface through a per-user registry switch.
//
// Registry, all in HKCU "Software\Velkor\PrinterDriver\V5.0\":
//   UserPreferenceVerticalFeature            "Automation"  REG_DWORD  the switch (missing = 0)
//   ...\BuildTypes                           <printer>     REG_SZ     "FREE"
//   ...\PerformanceData  "DriverUIOpenedTickCount"         REG_DWORD  tick count at opening
//                        "DriverUIOwningProcess"           REG_SZ     program name, or "null"
//                        "DriverUIWindowCaption"           REG_SZ     window caption, or "null"
//                        "DriverUIClosedTickCount"         REG_DWORD  tick count at closing
#pragma once

#include "platform/exports.h"
#include "platform/wintypes.h"
#include "utilities/utilitiesdll/cvstring.h"
#include "utilities/utilitiesdll/staticlibcriticalresource.h"

/// Records the build type of each printer the UI plug-in initialises and the
/// tick counts at which the driver's property sheets open and close, when the
/// switch is on. Once the switch has been seen on, the process remembers it
/// (the sticky flag), so that the close is recorded even when the switch was
/// turned off while the UI was open. Every read and write of the flag and of
/// the registry happens under one process-wide lock; tick counts are taken
/// before it. Registry failures are swallowed. No members; never throws.
class QDSUPPORT_API TestAutomationSupport
{
public:
    TestAutomationSupport() = default;
    ~TestAutomationSupport() = default;

    /// Whether the switch reads non-zero now (the sticky flag is set then).
    static bool IsTestAutomationEnabledWhenInitializingDriver();
    /// The sticky flag.
    static bool IsTestAutomationEnabledWhenClosingUi();

    /// When the switch is on, writes "FREE" under the printer's name; answers
    /// whether it was on.
    bool RecordPrinterBuildTypeIfAutomationEnabledDuringInitialization(
        const CVString& sPrinterName);
    /// The same for the printer of the handle: false for a null or invalid
    /// handle, or a printer whose name cannot be read, without touching the
    /// registry.
    bool RecordPrinterBuildTypeIfAutomationEnabledDuringInitialization(HANDLE hPrinter);
    /// When the switch is on, writes the opening tick count, the program's
    /// name and the window's caption, in that order; answers whether it was on.
    bool RecordPerformanceDataWhenDriverUiOpenedIfAutomationEnabled(HWND hWindow);
    /// When the sticky flag is set, writes the closing tick count; answers the
    /// flag.
    bool RecordTickCountForClosedDriverUiIfAutomationEnabled();

    /// Milliseconds since the system started, as 32 bits.
    static DWORD GetTickCount();
    /// Tests only: forgets the sticky flag.
    static void ResetForTesting();

private:
    bool IsEnabledWhenInitializingDriver() const;
    bool IsEnabledWhenClosingUi() const;
    static StaticLibCriticalResource& GetCriticalResource();

    static bool m_sfIsTestAutomationEnabled;  ///< set once the switch was seen on
    /// Plain storage, zero before use; readied on first use.
    static StaticLibCriticalResource m_soTestAutomationCriticalResource;
};
