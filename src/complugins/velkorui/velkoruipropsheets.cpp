// The printing-preferences and printer-properties dialogs: the core driver
// items the plug-in hides, the data model the workflow library's pages work
// on, and the tidying up when a dialog closes.
#include "complugins/devcaps/msdevicecapabilities.h"
#include "complugins/lanfax/lanfaxverticalfeature.h"
#include "complugins/msdevmode/msdevmodebase.h"
#include "complugins/msdevmode/msdevmodevaluemapper.h"
#include "complugins/msdevmode/msfeaturemanager.h"
#include "complugins/vdevmode/vdevmode.h"
#include "complugins/velkorui/devmodemergecache.h"
#include "complugins/velkorui/velkorui.h"
#include "complugins/watermark/watermarkverticalfeature.h"
#include "driverpackage/qdstep/workflowcontract.h"
#include "environment/application.h"
#include "environment/operatingsystem.h"
#include "environment/printdriver.h"
#include "environment/printer.h"
#include "environment/productdata.h"
#include "environment/user.h"
#include "platform/core/lasterror.h"
#include "platform/printsystem/printoeminterfaces.h"
#include "utilities/debuggingandexceptions/basicexecutioncontext.h"
#include "utilities/debuggingandexceptions/executioncontextlifetime.h"
#include "utilities/debuggingandexceptions/testautomationsupport.h"
#include "utilities/debuggingandexceptions/velkorexception.h"
#include "utilities/debuggingandexceptions/velkorexceptionclasses.h"
#include "utilities/utilitiesdll/utilitiesdllperthreadstorage.h"

#include <cstdint>
#include <exception>
#include <memory>

namespace
{

/// The driver items that the document page hides on Windows 2000: string
/// resource identifiers of the core driver UI.
constexpr WORD kaWin2000HiddenNames[] = {419, 454, 459, 471, 450, 423};
/// The installation's first phase is waited for this many times.
constexpr int kInstallationWaits = 31;
// The event number WaitForInstallationOrInstall hands to the installation handler when the sheet
// starts the installation itself.
constexpr int kForceInstallEvent = 10501;
/// The public DEVMODE item that stays on the document page.
constexpr BYTE kFormNameItem = 9;
/// The private entry with the calling application's name.
constexpr WORD kApplicationNameEntry = 2;
/// The private entry that marks the DEVMODE the installation wrote.
constexpr WORD kInstalledDevmodeEntry = 25;

// Makes the execution context of a plug-in call. The caller must keep the result in a named local,
// because the context lasts as long as that object. The line recorded is the one in this helper
// for every caller, so the identifier and the function name are what tell contexts apart.
ExecutionContextLifetime Context(std::int32_t iId, const char16_t* pszFunction)
{
    return ExecutionContextLifetime(std::make_unique<BasicExecutionContext>(
        iId, CVString(u"velkorui"), CVString(pszFunction), __LINE__, false, CVString()));
}

// Reports an exception from one of the entry points' handlers. po is null when the exception
// caught does not derive from std::exception.
void Report(const char16_t* pszFunction, const std::exception* po, int iLine) noexcept
{
    // The function is noexcept, so an exception escaping from the message display would end the
    // process; it is dropped instead.
    try
    {
        VelkorException::DisplayExceptionMessage(
            false, false, po, CVString(u"velkorui"), iLine, CVString(pszFunction),
            &UtilitiesDllPerThreadStorage::GetExecutionContextStack(), nullptr, CVString(),
            CVString());
    }
    catch (...)
    {
    }
}

/// Whether the item's name is a text (not a string resource identifier).
bool IsTextName(const OPTITEM& o)
{
    // A resource identifier is a number of at most 0xFFFF stored in the pointer: 419 leaves
    // nothing above the low 16 bits and gives false, and so does null. A pointer that gives true
    // here may be read as text.
    return (reinterpret_cast<std::uintptr_t>(o.pName) & ~std::uintptr_t{0xFFFF}) != 0;
}

// Compares two terminated strings, folding the letters A to Z only. Neither pointer may be null or
// a resource identifier, since both are read at once.
bool EqualsNoCase(const char16_t* psz, const char16_t* pszOther)
{
    for (;; ++psz, ++pszOther)
    {
        const auto fnLower = [](char16_t c)
        { return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c - u'A' + u'a') : c; };
        // The terminator takes part in the comparison, so a shorter string differs at its end and
        // neither string is read beyond it: "#HIDE" against "#HIDE_" stops at the sixth character.
        if (fnLower(*psz) != fnLower(*pszOther))
            return false;
        // Both characters are equal at this point, so one terminator means both strings have
        // ended.
        if (*psz == 0)
            return true;
    }
}

/// The handle with its low 16 bits decreased by `uBy`, the bits above them
/// unchanged.
HANDLE LowWordMinus(HANDLE h, unsigned uBy)
{
    const auto u = reinterpret_cast<std::uintptr_t>(h);
    // The subtraction may borrow from the upper bits, so the low half is cut out and joined to the
    // old upper half. 0x7A0001 less 2 is 0x79FFFF; its low half 0xFFFF gives 0x7AFFFF.
    const std::uintptr_t uLow = (u - uBy) & 0xFFFF;
    return reinterpret_cast<HANDLE>((u & ~std::uintptr_t{0xFFFF}) | uLow);
}

const OEMUIPSPARAM* SheetParam(const PROPSHEETUI_INFO& r)
{
    // The result is null when lParamInit is 0. Both sheet functions test for that before they
    // dereference it.
    return reinterpret_cast<const OEMUIPSPARAM*>(r.lParamInit);
}

// The size of a whole DEVMODE is its public part plus the driver's private part, for example 220 +
// 1000 = 1220 bytes. A null DEVMODE has size 0. Two 16-bit sizes cannot overflow the 32-bit sum.
DWORD DevmodeBytes(const DEVMODEW* po)
{
    return po == nullptr ? 0 : static_cast<DWORD>(po->dmSize) + po->dmDriverExtra;
}

}  // namespace

// The common property sheet calls this twice: first without an item array, to ask for the number
// of plug-in items, then with one, when the core driver's items can be hidden. No exception leaves
// the function; a caught one is reported and turned into E_FAIL.
HRESULT VelkorUI::CommonUIProp(DWORD dwMode, OEMCUIPPARAM* poParam) noexcept
{
    try
    {
        const ExecutionContextLifetime oContext = Context(31503, u"VelkorUI::CommonUIProp");
        if (poParam == nullptr)
            return S_OK;
        // The pointer stored here is used later, when DocumentPropertySheets creates the feature
        // manager at INIT. The caller owns the structure and must keep it alive until then.
        if (poParam->pOEMOptItems == nullptr)
        {
            // The sizing call: the plug-in adds no items of its own.
            m_poLastCommonUiParam = poParam;
            poParam->cOEMOptItems = 0;
            return S_OK;
        }
        OPTITEM* const poItems = poParam->pDrvOptItems;
        // A missing item array counts as empty whatever its count says, so the loops below never
        // index a null pointer.
        const DWORD cItems = poItems == nullptr ? 0 : poParam->cDrvOptItems;
        if (dwMode == OEMCUIP_DOCPROP)
        {
            const bool fWin2000 = OperatingSystem::GetCurrentOS() == OperatingSystem::OS_WIN2000;
            for (DWORD i = 0; i < cItems; ++i)
            {
                OPTITEM& r = poItems[i];
                if (fWin2000)
                {
                    // On this system every item with a public DEVMODE number is hidden, the form
                    // item included; an item without one is hidden by its name's identifier.
                    bool fHide = r.DMPubID != 0;
                    for (WORD wName : kaWin2000HiddenNames)
                        fHide =
                            fHide || (reinterpret_cast<std::uintptr_t>(r.pName) & 0xFFFF) == wName;
                    // The assignment replaces all flags, so a mark such as OPTIF_CHANGED is lost,
                    // whereas the branch for other systems adds the hiding flag to those present.
                    if (fHide)
                        r.Flags = OPTIF_HIDE;
                }
                else if (r.DMPubID != kFormNameItem)
                {
                    // Private items have number 0, which differs from 9, so they are hidden as
                    // well. The item's other flags are kept.
                    r.Flags |= OPTIF_HIDE;
                }
            }
            return S_OK;
        }
        // Printer properties: a driver item named "#HIDE_DEV_SET_TAB#" hides
        // the device settings page, every item of it.
        bool fHideAll = false;
        // The search ends at the first match. IsTextName must come first: a resource identifier
        // such as 419 is no address and must not be read as a string.
        for (DWORD i = 0; i < cItems && !fHideAll; ++i)
            fHideAll =
                IsTextName(poItems[i]) && EqualsNoCase(poItems[i].pName, u"#HIDE_DEV_SET_TAB#");
        if (fHideAll)
            for (DWORD i = 0; i < cItems; ++i)
                poItems[i].Flags = OPTIF_HIDE;
        // Without the special item the printer page's flags stay exactly as they came.
        return S_OK;
    }
    catch (const std::exception& e)
    {
        Report(u"VelkorUI::CommonUIProp", &e, __LINE__);
    }
    catch (...)
    {
        Report(u"VelkorUI::CommonUIProp", nullptr, __LINE__);
    }
    // Reached only after one of the handlers above has reported an exception.
    return E_FAIL;
}

// Brings the printer's installation as far as possible before a sheet opens. An administrator's
// thread runs an installation that has not been done; in any other case the function may wait for
// a first phase in progress. It returns nothing, so the callers check afterwards whether the
// printer can be used.
void VelkorUI::WaitForInstallationOrInstall(HANDLE hPrinter)
{
    const WORD wState = PrintDriver::GetInstallationStateFromHandle(hPrinter);
    // A thread without administrator rights does not try to install and takes the waiting path at
    // the end, even when nothing has been installed.
    if (wState == PrintDriver::INSTALLATION_NOT_DONE && User::IsThreadRunningAsAdmin())
    {
        CVString sName;
        Printer().GetPrinterName(hPrinter, sName);
        // An installation that another process runs is not run again beside
        // it: the sheet goes on with what that one has written.
        const PrintDriver::InstallationLock oInstalling(sName.GetView(), 0);
        // The lock object lives to the end of this block, so the lock is held for the whole of the
        // handler's run.
        if (oInstalling.IsHeld())
            PrinterEventInitalizeDeleteAndPrinterUpgradeHandler(sName.GetString(),
                                                                kForceInstallEvent);
        return;
    }
    // The number of waits times the wait's length bounds the delay: with 1 millisecond set by a
    // test, 31 waits take at least 31 milliseconds.
    PrintDriver::WaitWhileFirstPhaseRuns(hPrinter, kInstallationWaits,
                                         GetInstallationWaitMilliseconds());
}

void VelkorUI::StoreClosedSheetInLevel2(HANDLE hPrinter)
{
    // A sheet closed with OK wrote its settings into the dialog's DEVMODE:
    // with the user's and machine's attributes it answers the next merge of
    // those settings in any application.
    auto* poManager = dynamic_cast<MsFeatureManager*>(m_oReusableWorkflow.GetMsFeatureManager());
    // Cancel leaves a nonzero result, and a sheet that was never run has no zero result either, so
    // neither reaches the cache.
    if (poManager == nullptr || poManager->GetResultValue() != 0)
        return;
    VDevmode& rDevmode = m_oReusableWorkflow.GetVDevmode();
    // Without a DEVMODE there is nothing to hash or store.
    if (rDevmode.GetPublicDevmode() == nullptr)
        return;
    DevmodeMergeCache oLevel2(hPrinter);
    ProductData* poProduct =
        m_oReusableWorkflow.IsBound() ? m_oReusableWorkflow.GetProductDataObj() : nullptr;
    // The attributes are written into the DEVMODE before the hash is taken and the bytes are
    // stored, so the cached copy carries them. A null product is passed when the workflow object
    // is not bound.
    poManager->WriteUserAndMachineAttributes(nullptr, poProduct, 0, 0);
    const DWORD dwHash = poManager->ComputeDevSettingsHash(poProduct);
    // The entry is filed under the hash just computed, with the size taken from the same DEVMODE
    // whose bytes are stored.
    oLevel2.WriteDevmodeToCache(0, dwHash, rDevmode.GetPublicDevmode(),
                                rDevmode.GetPublicDevmodeSize(),
                                DevmodeMergeCache::DataModelCopiesRange(*poManager));
}

// Shared ending of both sheets. A feature that is absent or of another type makes the cast yield
// null and is simply passed over.
void VelkorUI::TidyUpAfterSheet(HANDLE hPrinter)
{
    // The features outlive the dialog's data model: they forget it.
    if (auto* poWatermark = dynamic_cast<WatermarkVerticalFeature*>(
            m_oPerCallWorkflow.GetDataSource(DataSourceProviderWithDataSources::DS_WATERMARK)))
        poWatermark->ForgetDataModel();
    if (auto* poLanFax = dynamic_cast<LanFaxVerticalFeature*>(
            m_oPerCallWorkflow.GetDataSource(DataSourceProviderWithDataSources::DS_LAN_FAX)))
        poLanFax->ForgetDataModel();
    // The features have dropped their data model before the updates are processed.
    ProcessDcpUpdates(nullptr, hPrinter);
    // After the packs: the sheet is closed once their installation ended.
    TestAutomationSupport().RecordTickCountForClosedDriverUiIfAutomationEnabled();
}

// Handles the common property sheet's requests for the document sheet. INIT builds the data model
// and lets the workflow library add its pages, DESTROY stores the settings and tidies up, and
// SET_RESULT adjusts one private entry. Other reasons succeed without work. The reusable workflow
// object carries the state from INIT to DESTROY.
HRESULT VelkorUI::DocumentPropertySheets(PROPSHEETUI_INFO* poInfo, LONG_PTR lParam) noexcept
{
    try
    {
        const ExecutionContextLifetime oContext =
            Context(31504, u"VelkorUI::DocumentPropertySheets");
        // The order of the tests matters: the structure must exist before its version is read, and
        // its parameter is looked at only in the supported version. On this path Result keeps the
        // caller's value.
        if (poInfo == nullptr || poInfo->Version != PROPSHEETUI_INFO_VERSION ||
            SheetParam(*poInfo) == nullptr)
        {
            platform::SetLastError(ERROR_INVALID_PARAMETER);
            return E_FAIL;
        }
        const OEMUIPSPARAM& rParam = *SheetParam(*poInfo);
        const HANDLE hPrinter = rParam.hPrinter;
        WorkflowObjectWithReusableDataModel& rWorkflow = m_oReusableWorkflow;
        HRESULT hr = S_OK;
        if (poInfo->Reason == PROPSHEETUI_REASON_INIT)
        {
            WaitForInstallationOrInstall(hPrinter);
            // An object still bound from an earlier call is used again. The second test asks the
            // object itself whether binding worked.
            if (!rWorkflow.IsBound())
                rWorkflow.BindToPrinter(hPrinter);
            if (!rWorkflow.IsBound())
                hr = E_FAIL;
            else
            {
                // Stays false when the feature manager is missing or is no MsDevmodeValueMapper;
                // the data sources receive it below.
                bool fFeature23 = false;
                {
                    // The inner block ends this set-up context before the library is called, so
                    // failures inside the library are not attributed to the set-up.
                    const ExecutionContextLifetime oSetUp =
                        Context(31505, u"VelkorUI::DocumentPropertySheets");
                    MSDeviceCapabilities* poCapabilities = rWorkflow.GetMSDeviceCapabilities();
                    ApplicationFeatureServicesBase* poServices =
                        rWorkflow.GetApplicationFeatureServices(hPrinter, rParam.pPublicDM,
                                                                poCapabilities);
                    // The manager gets the item structure that CommonUIProp remembered from its
                    // sizing call. Without a core helper those items are how the core driver's
                    // features are read. The DEVMODE's length covers the private part too.
                    rWorkflow.CreateMsFeatureManagerFromDevmodeForGui(
                        hPrinter, rParam.pPublicDM, DevmodeBytes(rParam.pPublicDM), m_poCoreHelper,
                        m_poDriverUiHelper, m_poLastCommonUiParam, poServices);
                    // The no-permission flag becomes 1 and its absence 0, set before the data
                    // sources are initialised.
                    rWorkflow.SetUserPrivileges((rParam.dwFlags & DM_NOPERMISSION) != 0 ? 1 : 0);
                    if (auto* poMapper =
                            dynamic_cast<MsDevmodeValueMapper*>(rWorkflow.GetMsFeatureManager()))
                        fFeature23 = poMapper->GetStrategy().IsMsFeatureAvailable(23);
                    // The saved-settings manager is made once and kept with the workflow object,
                    // so opening the sheet again does not replace it.
                    if (rWorkflow.GetSavedSettingsMgr() == nullptr)
                    {
                        // A user failure here costs only the saved settings: the sheet opens
                        // without a manager for them. Any other exception goes to the outer
                        // handlers and makes the call fail.
                        try
                        {
                            const ByteBuffer* poName =
                                rWorkflow.GetVDevmode().GetAttributeBytes(kApplicationNameEntry);
                            // A DEVMODE without the application's name is treated as having an
                            // empty one.
                            const CVString sApplication =
                                poName == nullptr ? CVString() : poName->getAsStringValue();
                            rWorkflow.SetSavedSettingsMgr(rWorkflow.CreateSavedSettingsMgr(
                                sApplication, hPrinter, rWorkflow.GetWorkFlowType(), true));
                        }
                        catch (const ExceptionUserFailure&)
                        {
                        }
                    }
                    if (ProductData* poProduct = rWorkflow.GetProductDataObj();
                        poProduct != nullptr && poCapabilities != nullptr)
                        poCapabilities->InitializeWithProductData(
                            hPrinter, &rWorkflow.GetVDevmode(), false, false, m_dwPublicationState,
                            static_cast<DWORD>(rWorkflow.GetWorkFlowType()), false, *poProduct);
                    // The data sources come last because they take the services and the feature
                    // flag worked out above, and find the capabilities already filled from the
                    // product data.
                    rWorkflow.InitializeDataSources(rWorkflow, hPrinter, poServices, fFeature23,
                                                    false);
                }
                IWorkflowLibraryObject* poLibrary = rWorkflow.GetWorkflowPtr();
                // A failure of the library is noted in hr but does not return at once: the core
                // driver's page is still removed below and Result is still set.
                if (poLibrary == nullptr || poLibrary->DocumentPropertySheets(poInfo, lParam) < 0)
                    hr = E_FAIL;
                // Without the core helper the core driver's own document page
                // cannot be hidden: the page just before the plug-in's goes.
                if (m_poCoreHelper == nullptr && poInfo->pfnComPropSheet != nullptr)
                    poInfo->pfnComPropSheet(
                        LowWordMinus(poInfo->hComPropSheet, 2), CPSFUNC_DELETE_HCOMPROPSHEET,
                        reinterpret_cast<LONG_PTR>(LowWordMinus(poInfo->hComPropSheet, 1)), 0);
            }
        }
        else if (poInfo->Reason == PROPSHEETUI_REASON_DESTROY)
        {
            // Both steps run after OK and after Cancel alike; StoreClosedSheetInLevel2 looks at
            // the result itself and leaves a cancelled sheet out.
            StoreClosedSheetInLevel2(hPrinter);
            TidyUpAfterSheet(hPrinter);
        }
        else if (poInfo->Reason == PROPSHEETUI_REASON_SET_RESULT)
        {
            // The photo printing wizard keeps no installation mark.
            VDevmode& rDevmode = m_oPerCallWorkflow.GetVDevmode();
            // The entry is read into this variable inside the condition, before its comparison
            // with 1, so the order of those terms must stay. An entry that is absent or has
            // another value is not touched.
            DWORD dwInstalled = 0;
            if (Application::IsCallingApplicationUsingPhotoWizDll() &&
                rDevmode.GetAttributeDword(kInstalledDevmodeEntry, dwInstalled) && dwInstalled == 1)
                rDevmode.SetAttributeDword(kInstalledDevmodeEntry, 0);
        }
        // Every request that passed the first check gets Result 0, including one that returns
        // E_FAIL.
        poInfo->Result = 0;
        return hr;
    }
    catch (const std::exception& e)
    {
        Report(u"VelkorUI::DocumentPropertySheets", &e, __LINE__);
    }
    catch (...)
    {
        Report(u"VelkorUI::DocumentPropertySheets", nullptr, __LINE__);
    }
    // After an exception Result is left as the caller set it.
    return E_FAIL;
}

// Handles the same requests for the printer's own sheet. Unlike the document sheet it tests the
// printer handle first, publishes capabilities when it opens and republishes the printer's
// information when it closes. It creates no feature manager and stores no settings in the merge
// cache.
HRESULT VelkorUI::DevicePropertySheets(PROPSHEETUI_INFO* poInfo, LONG_PTR lParam) noexcept
{
    try
    {
        const ExecutionContextLifetime oContext = Context(31506, u"VelkorUI::DevicePropertySheets");
        if (poInfo == nullptr || poInfo->Version != PROPSHEETUI_INFO_VERSION ||
            SheetParam(*poInfo) == nullptr)
        {
            platform::SetLastError(ERROR_INVALID_PARAMETER);
            return E_FAIL;
        }
        const OEMUIPSPARAM& rParam = *SheetParam(*poInfo);
        const HANDLE hPrinter = rParam.hPrinter;
        WorkflowObjectWithReusableDataModel& rWorkflow = m_oReusableWorkflow;
        // A function rather than a stored result, because the handle is tested again after the
        // installation step in INIT.
        const auto fnUsable = [hPrinter]
        { return Printer::TestPrinterHandle(hPrinter) != INVALID_HANDLE_VALUE; };
        HRESULT hr = S_OK;
        if (poInfo->Reason == PROPSHEETUI_REASON_INIT)
        {
            if (!fnUsable())
                hr = E_FAIL;
            else
            {
                WaitForInstallationOrInstall(hPrinter);
                // The handle may have become unusable while the installation ran, so it is tested
                // again before the driver is asked for the capability. A capability of 0 means
                // that no pages are shown. Binding comes last and only for an object not yet
                // bound.
                if (!fnUsable() || PrintDriver().GetDriverCapability(hPrinter, 0x807C0) == 0 ||
                    (!rWorkflow.IsBound() && !rWorkflow.BindToPrinter(hPrinter)))
                    hr = E_FAIL;
                else
                {
                    const ExecutionContextLifetime oSetUp =
                        Context(31507, u"VelkorUI::DevicePropertySheets");
                    rWorkflow.SetUserPrivileges((rParam.dwFlags & DPS_NOPERMISSION) != 0 ? 1 : 0);
                    MSDeviceCapabilities* poCapabilities = rWorkflow.GetMSDeviceCapabilities();
                    if (ProductData* poProduct = rWorkflow.GetProductDataObj();
                        poProduct != nullptr && poCapabilities != nullptr)
                    {
                        poCapabilities->InitializeWithProductData(
                            hPrinter, &rWorkflow.GetVDevmode(), false, false, m_dwPublicationState,
                            static_cast<DWORD>(rWorkflow.GetWorkFlowType()), true, *poProduct);
                        // Publishing follows the initialisation from product data; without product
                        // data or capabilities neither happens.
                        poCapabilities->PublishCapabilities();
                    }
                    ApplicationFeatureServicesBase* poServices =
                        rWorkflow.GetApplicationFeatureServices(hPrinter, rParam.pPublicDM,
                                                                poCapabilities);
                    // The document sheet passes its feature flag as the fourth argument; here
                    // there is no feature manager to ask, so it is false.
                    rWorkflow.InitializeDataSources(rWorkflow, hPrinter, poServices, false, false);
                    IWorkflowLibraryObject* poLibrary = rWorkflow.GetWorkflowPtr();
                    // The opening is recorded for test automation only if the library accepted the
                    // request.
                    if (poLibrary == nullptr || poLibrary->DevicePropertySheets(poInfo, lParam) < 0)
                        hr = E_FAIL;
                    else
                        TestAutomationSupport()
                            .RecordPerformanceDataWhenDriverUiOpenedIfAutomationEnabled(nullptr);
                }
            }
        }
        else if (poInfo->Reason == PROPSHEETUI_REASON_DESTROY)
        {
            // With an unusable handle none of the closing work is attempted.
            if (!fnUsable())
                hr = E_FAIL;
            else
            {
                // DESTROY can arrive without an earlier successful INIT, for instance on a fresh
                // plug-in object, so the object is bound here if need be.
                if (!rWorkflow.IsBound())
                    rWorkflow.BindToPrinter(hPrinter);
                MSDeviceCapabilities* poCapabilities = rWorkflow.GetMSDeviceCapabilities();
                if (ProductData* poProduct = rWorkflow.GetProductDataObj();
                    poProduct != nullptr && poCapabilities != nullptr)
                {
                    poCapabilities->InitializeWithProductData(
                        hPrinter, &rWorkflow.GetVDevmode(), false, true, m_dwPublicationState,
                        static_cast<DWORD>(rWorkflow.GetWorkFlowType()), false, *poProduct);
                    // The caches are invalidated before the printer's information is republished
                    // in the next step.
                    poCapabilities->InvalidateCaches();
                }
                Printer(hPrinter).RepublishInformation(hPrinter);
                // Last, since the tidying up ends by recording the time at which the sheet was
                // closed.
                TidyUpAfterSheet(hPrinter);
            }
        }
        else if (poInfo->Reason == PROPSHEETUI_REASON_SET_RESULT && !fnUsable())
        {
            // The handle is the one thing tested for this reason; with a usable one the request
            // succeeds and nothing else is done.
            hr = E_FAIL;
        }
        poInfo->Result = 0;
        return hr;
    }
    catch (const std::exception& e)
    {
        Report(u"VelkorUI::DevicePropertySheets", &e, __LINE__);
    }
    catch (...)
    {
        Report(u"VelkorUI::DevicePropertySheets", nullptr, __LINE__);
    }
    // As in the document sheet, this follows a reported exception and leaves Result unchanged.
    return E_FAIL;
}
