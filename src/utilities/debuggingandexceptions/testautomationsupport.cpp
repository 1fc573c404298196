// Test automation records in the user's driver key.
#include "utilities/debuggingandexceptions/testautomationsupport.h"

#include "environment/operatingsystem.h"
#include "environment/printer.h"
#include "environment/user.h"
#include "utilities/utilitiesdll/ownedcriticalresource.h"
#include "utilities/utilitiesdll/velkorutilities.h"

#include <chrono>
#include <mutex>

namespace
{

constexpr const char16_t* s_pszSwitchKey = u"UserPreferenceVerticalFeature";
constexpr const char16_t* s_pszBuildTypesKey = u"UserPreferenceVerticalFeature\\BuildTypes";
constexpr const char16_t* s_pszPerformanceKey = u"UserPreferenceVerticalFeature\\PerformanceData";

User DriverUser()
{
    return User(HKEY_CURRENT_USER, CVString(u"PrinterDriver"));
}

CVString OrNull(const CVString& sText)
{
    return sText.IsEmpty() ? CVString(u"null") : sText;
}

}  // namespace

bool TestAutomationSupport::m_sfIsTestAutomationEnabled = false;
StaticLibCriticalResource TestAutomationSupport::m_soTestAutomationCriticalResource;

StaticLibCriticalResource& TestAutomationSupport::GetCriticalResource()
{
    static std::once_flag s_oInitialized;
    std::call_once(s_oInitialized, [] { m_soTestAutomationCriticalResource.Initialize(); });
    return m_soTestAutomationCriticalResource;
}

DWORD TestAutomationSupport::GetTickCount()
{
    return static_cast<DWORD>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                  std::chrono::steady_clock::now().time_since_epoch())
                                  .count());
}

void TestAutomationSupport::ResetForTesting()
{
    OwnedCriticalResource oLock(GetCriticalResource(), __FILE__, __LINE__, false);
    m_sfIsTestAutomationEnabled = false;
}

bool TestAutomationSupport::IsEnabledWhenInitializingDriver() const
{
    OwnedCriticalResource oLock(GetCriticalResource(), __FILE__, __LINE__, false);
    const bool fOn =
        DriverUser().GetUserDataLongFromRegistry(s_pszSwitchKey, u"Automation", 0, true) != 0;
    if (fOn)
        m_sfIsTestAutomationEnabled = true;
    return fOn;
}

bool TestAutomationSupport::IsEnabledWhenClosingUi() const
{
    OwnedCriticalResource oLock(GetCriticalResource(), __FILE__, __LINE__, false);
    return m_sfIsTestAutomationEnabled;
}

bool TestAutomationSupport::IsTestAutomationEnabledWhenInitializingDriver()
{
    return TestAutomationSupport().IsEnabledWhenInitializingDriver();
}

bool TestAutomationSupport::IsTestAutomationEnabledWhenClosingUi()
{
    return TestAutomationSupport().IsEnabledWhenClosingUi();
}

bool TestAutomationSupport::RecordPrinterBuildTypeIfAutomationEnabledDuringInitialization(
    const CVString& sPrinterName)
{
    OwnedCriticalResource oLock(GetCriticalResource(), __FILE__, __LINE__, false);
    const bool fOn = IsEnabledWhenInitializingDriver();
    if (fOn)
        DriverUser().StoreUserDataStringInRegistry(s_pszBuildTypesKey, sPrinterName, false, u"FREE",
                                                   true);
    return fOn;
}

bool TestAutomationSupport::RecordPrinterBuildTypeIfAutomationEnabledDuringInitialization(
    HANDLE hPrinter)
{
    if (!Printer::IsValidHandle(hPrinter))
        return false;
    Printer oPrinter(hPrinter);
    CVString sName;
    if (!oPrinter.GetPrinterName(sName) || sName.IsEmpty())
        return false;
    return RecordPrinterBuildTypeIfAutomationEnabledDuringInitialization(sName);
}

bool TestAutomationSupport::RecordPerformanceDataWhenDriverUiOpenedIfAutomationEnabled(HWND hWindow)
{
    const DWORD dwTicks = GetTickCount();
    // The calling program's file name without folder and extension.
    const CVString sProgram =
        OrNull(VelkorUtilities::GetNameWithoutExtension(OperatingSystem().GetNameOfModule(false)));
    // The window's caption; a null window has none.
    CVString sCaption;
    if (hWindow != nullptr)
        sCaption.GetWindowTextW(hWindow);
    sCaption = OrNull(sCaption);

    OwnedCriticalResource oLock(GetCriticalResource(), __FILE__, __LINE__, false);
    const bool fOn = IsEnabledWhenInitializingDriver();
    if (fOn)
    {
        const User oUser = DriverUser();
        oUser.StoreUserDataLongInRegistry(s_pszPerformanceKey, u"DriverUIOpenedTickCount", false,
                                          static_cast<LONG>(dwTicks), true);
        oUser.StoreUserDataStringInRegistry(s_pszPerformanceKey, u"DriverUIOwningProcess", false,
                                            sProgram, true);
        oUser.StoreUserDataStringInRegistry(s_pszPerformanceKey, u"DriverUIWindowCaption", false,
                                            sCaption, true);
    }
    return fOn;
}

bool TestAutomationSupport::RecordTickCountForClosedDriverUiIfAutomationEnabled()
{
    const DWORD dwTicks = GetTickCount();
    OwnedCriticalResource oLock(GetCriticalResource(), __FILE__, __LINE__, false);
    const bool fOn = IsEnabledWhenClosingUi();
    if (fOn)
        DriverUser().StoreUserDataLongInRegistry(s_pszPerformanceKey, u"DriverUIClosedTickCount",
                                                 false, static_cast<LONG>(dwTicks), true);
    return fOn;
}
