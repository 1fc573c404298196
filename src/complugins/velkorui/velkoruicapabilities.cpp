// The plug-in object's device-capability queries, its job-attribute answer
// and the publishing of a printer event's DEVMODE.
#include "complugins/devcaps/mscacheddevicecapabilities.h"
#include "complugins/devcaps/msdevicecapabilities.h"
#include "complugins/layout/layoutfeaturemanager.h"
#include "complugins/msdevmode/msdevmodevaluemapper.h"
#include "complugins/vdevmode/vdevmode.h"
#include "complugins/velkorui/velkorui.h"
#include "datamodel/datamodeldll/applicationfeatureservicesbase.h"
#include "environment/impersonationwrappers.h"
#include "environment/operatingsystem.h"
#include "environment/printdriver.h"
#include "environment/printer.h"
#include "platform/printsystem/printsystem.h"
#include "utilities/debuggingandexceptions/basicexecutioncontext.h"
#include "utilities/debuggingandexceptions/executioncontextlifetime.h"
#include "utilities/debuggingandexceptions/velkorexception.h"
#include "utilities/utilitiesdll/privatedevmodeblock.h"
#include "utilities/utilitiesdll/utilitiesdllperthreadstorage.h"

#include <exception>
#include <memory>

namespace
{

/// The private index of the imageable-area margins of the DEVMODE's paper.
constexpr WORD kMarginsIndex = 65518;
/// The private index of the device's collation answer.
constexpr WORD kCollatesIndex = 0xFFFD;
constexpr DWORD kMarginsBytes = 16;
// With an output buffer, this old result makes DeviceCapabilitiesW look up the count remembered
// from an earlier count query.
constexpr DWORD kNoOldResult = 0xFFFFFFFF;
// A success code other than S_OK: it is positive, so FAILED() does not catch it, and code that
// accepts it has to compare with it by name.
constexpr HRESULT kCachedAnswer = static_cast<HRESULT>(0x4DC01);
/// Counts answered before the driver is ready.
constexpr DWORD kNotReadyPaperCount = 374;
constexpr DWORD kNotReadyBinCount = 64;

// The result must be kept in a named local. As a temporary it would be destroyed at the end of the
// statement and cover none of the work that follows. The line passed on is the one in this helper,
// so the id and the function name are what tell the call sites apart.
ExecutionContextLifetime Context(std::int32_t iId, const char16_t* pszFunction)
{
    return ExecutionContextLifetime(std::make_unique<BasicExecutionContext>(
        iId, CVString(u"velkorui"), CVString(pszFunction), __LINE__, false, CVString()));
}

// Called from the catch blocks of methods whose errors must not travel further, two of them
// noexcept. An exception raised while reporting is therefore swallowed, as it would otherwise end
// the process.
void Report(const char16_t* pszFunction, bool fSuppress, const std::exception* po,
            int iLine) noexcept
{
    try
    {
        VelkorException::DisplayExceptionMessage(
            false, fSuppress, po, CVString(u"velkorui"), iLine, CVString(pszFunction),
            &UtilitiesDllPerThreadStorage::GetExecutionContextStack(), nullptr, CVString(),
            CVString());
    }
    catch (...)
    {
    }
}

/// The indexes the device-capabilities handler answers.
bool IsForwardedIndex(WORD w)
{
    // An index outside these ranges, such as 8, is not an error: the query returns S_OK with the
    // caller's old result. The margins index 65518 is missing on purpose, because
    // DeviceCapabilitiesW answers it before asking here.
    if ((w >= 1 && w <= 7) || (w >= 12 && w <= 14) || w == 16 || w == 18 || w == 22 ||
        (w >= 26 && w <= 32) || w == 34 || w == 35)
        return true;
    return w == 65517 || w == 65520 || w == 65521 || (w >= 65525 && w <= 65533);
}

// Writes a terminator into the last element of both name arrays, in the caller's own structure, so
// that later string reads stop inside them. A structure that declares fewer than 220 bytes is left
// alone, since its fields may not reach that far.
void TerminateNames(DEVMODEW* po)
{
    if (po == nullptr || po->dmSize < 220)
        return;
    po->dmDeviceName[std::size(po->dmDeviceName) - 1] = 0;
    po->dmFormName[std::size(po->dmFormName) - 1] = 0;
}

// The size of the public part plus the driver's private part: dmSize 220 with dmDriverExtra 1000
// gives 1220. A null DEVMODE counts as 0 bytes, so callers can pass the pair on without a check of
// their own.
DWORD DevmodeBytes(const DEVMODEW* po)
{
    return po == nullptr ? 0 : static_cast<DWORD>(po->dmSize) + po->dmDriverExtra;
}

}  // namespace

// A null pvOutput asks for the count or size alone, otherwise the data are written there. The
// index decides the route: fixed answers while the driver is not ready, the margins query, or the
// capabilities handler after its setup. Exceptions end here as E_FAIL.
HRESULT VelkorUI::DeviceCapabilitiesW(OEMUIOBJ* poUiObject, HANDLE hPrinter,
                                      const WCHAR* pszDeviceName, WORD wCapability, void* pvOutput,
                                      DEVMODEW* poPublic, void* pvPrivate, DWORD dwOld,
                                      DWORD* pdwResult) noexcept
{
    try
    {
        const ExecutionContextLifetime oContext = Context(31508, u"VelkorUI::DeviceCapabilitiesW");
        // Held until the method returns, because m_oPerCallWorkflow is a member that the setup
        // below and QueryJobAttributes also work on.
        WorkflowObjectWithReusableDataModelLock oLock(m_oPerCallWorkflow);
        // The query's imageable-area object lives as long as the query.
        const ImageableAreaDeviceCapabilities oImageableArea;
        if (pdwResult == nullptr)
            return E_INVALIDARG;
        // The margins query measures the DEVMODE's paper: without one there
        // is nothing to measure, and the caller's result stays as it was.
        if (wCapability == kMarginsIndex && poPublic == nullptr)
            return E_INVALIDARG;
        TerminateNames(poPublic);
        // The first three tests short-circuit, so for these indexes the installation state is not
        // read and the handle is not tested. Other indexes need both a far enough installation and
        // a usable printer handle.
        const bool fReady = wCapability == DC_FIELDS || wCapability == DC_COLLATE ||
                            wCapability == kMarginsIndex ||
                            (PrintDriver::GetInstallationStateFromHandle(hPrinter) >=
                                 PrintDriver::INSTALLATION_PHASE2B_DONE &&
                             Printer::TestPrinterHandle(hPrinter) != INVALID_HANDLE_VALUE);
        *pdwResult = dwOld;
        if (!fReady)
        {
            // The fixed counts have no data behind them, so a query that wants the data is refused
            // while one that only wants the count can succeed.
            if (pvOutput != nullptr)
                return E_NOTIMPL;
            switch (wCapability)
            {
                case DC_PAPERS:
                case DC_PAPERSIZE:
                case DC_PAPERNAMES:
                    *pdwResult = kNotReadyPaperCount;
                    return S_OK;
                case DC_BINS:
                case DC_BINNAMES:
                case DC_MEDIAREADY:
                case DC_MEDIATYPENAMES:
                case DC_MEDIATYPES:
                    *pdwResult = kNotReadyBinCount;
                    return S_OK;
                default:
                    return E_NOTIMPL;
            }
        }
        // The handler gets the count that the caller was given before. If a count query for index
        // 6 stored 12, a later call with a buffer and 0xFFFFFFFF hands 12 to the handler. Without
        // a stored count 0xFFFFFFFF goes through unchanged.
        DWORD dwOldForHandler = dwOld;
        if (pvOutput != nullptr && dwOld == kNoOldResult)
        {
            // Looked up with find, as operator[] would insert a count of 0 for an index not asked
            // before.
            const auto it = m_mapDeviceCapabilityCounts.find(wCapability);
            dwOldForHandler = it != m_mapDeviceCapabilityCounts.end() ? it->second : kNoOldResult;
        }
        HRESULT hr = S_OK;
        if (wCapability == kMarginsIndex)
        {
            *pdwResult = kMarginsBytes;
            if (pvOutput != nullptr)
            {
                // A workflow object of this query alone, so the margins are measured without
                // binding or rebuilding the shared per-call workflow.
                WorkflowObject oWorkflow(hPrinter);
                DWORD dwNeeded = 0;
                hr = LayoutFeatureManager::AnswerMarginsQuery(
                    oWorkflow.GetProductDataObj(), hPrinter, poPublic, pvOutput, &dwNeeded);
            }
        }
        else if (IsForwardedIndex(wCapability))
        {
            // If the setup fails, the handler does not run and the result stays at the old value
            // set above.
            hr = SetupForDeviceCapabilitiesCollection(hPrinter, pszDeviceName, poPublic,
                                                      wCapability);
            if (hr == S_OK)
                hr = m_oPerCallWorkflow.GetMSDeviceCapabilities()->DeviceCapabilitiesHandler(
                    poUiObject, hPrinter, pszDeviceName, wCapability, pvOutput, poPublic, pvPrivate,
                    dwOldForHandler, pdwResult);
        }
        // Only count queries are remembered. The fixed counts of a driver that is not ready
        // returned earlier and so never get here, which keeps 374 or 64 from being taken later for
        // a real count.
        if ((hr == S_OK || hr == kCachedAnswer) && pvOutput == nullptr)
            m_mapDeviceCapabilityCounts[wCapability] = *pdwResult;
        return hr;
    }
    catch (const std::exception& e)
    {
        // Indexes 1 to 5 and 13 are reported with the suppress flag set, as are errors on a
        // low-permission thread. The caller gets E_FAIL either way.
        const bool fSuppress = OperatingSystem::IsThreadWithLowPermissions() ||
                               (wCapability >= 1 && wCapability <= 5) || wCapability == 13;
        Report(u"VelkorUI::DeviceCapabilitiesW", fSuppress, &e, __LINE__);
    }
    catch (...)
    {
        Report(u"VelkorUI::DeviceCapabilitiesW", true, nullptr, __LINE__);
    }
    return E_FAIL;
}

// Prepares the capabilities object in two stages. The cheap one tries to load the index's group as
// things stand. Only if that is not enough is the data model built, in the order below. S_OK means
// that the handler may be asked, not that the group was found.
HRESULT VelkorUI::SetupForDeviceCapabilitiesCollection(HANDLE hPrinter, const WCHAR*,
                                                       DEVMODEW* poDevmode, WORD wCapability)
{
    const ExecutionContextLifetime oContext =
        Context(31597, u"VelkorUI::SetupForDeviceCapabilitiesCollection");
    WorkflowObjectWithReusableDataModel& rWorkflow = m_oPerCallWorkflow;
    MSDeviceCapabilities& rCapabilities = *rWorkflow.GetMSDeviceCapabilities();
    rCapabilities.Initialize(hPrinter, nullptr, false, false, 0, 0, false);
    // DC_FIELDS and DC_COLLATE skip the binding and keep this 1, so they leave at the early return
    // below unless loading their group gives E_FAIL.
    int iState = 1;
    if (wCapability != DC_FIELDS && wCapability != DC_COLLATE)
    {
        // Read before the bind, so that the state describes the workflow as the previous call left
        // it.
        iState = rWorkflow.CheckCachedDataModelState(hPrinter);
        rWorkflow.BindToPrinter(hPrinter);
    }
    const HRESULT hrGroup = rCapabilities.LoadCapabilityGroup(wCapability, true, false);
    // E_NOTIMPL is enough whatever the state is, and E_FAIL leads to the build even with state 1.
    // With S_OK and state -1, for example, the build runs too.
    if (hrGroup == E_NOTIMPL || (hrGroup != E_FAIL && iState == 1))
        return S_OK;

    // The groups are built with the data model; the first phase of the
    // installation is waited out, a bounded time.
    const ExecutionContextLifetime oInner =
        Context(31598, u"VelkorUI::SetupForDeviceCapabilitiesCollection");
    PrintDriver::WaitWhileFirstPhaseRuns(hPrinter, 31, 1000);
    // The result of the earlier bind was not needed, but this one is: the product data are
    // dereferenced below.
    if (!rWorkflow.BindToPrinter(hPrinter))
        return E_FAIL;
    const DWORD cbDevmode = DevmodeBytes(poDevmode);
    VDevmode& rDevmode = rWorkflow.GetVDevmode();
    rDevmode.AttachToDevmode(poDevmode, cbDevmode, true);
    ProductData* poProduct = rWorkflow.GetProductDataObj();
    rCapabilities.InitializeWithProductData(
        hPrinter, &rDevmode, hrGroup == S_OK && iState == -1, false, 0,
        static_cast<DWORD>(rWorkflow.GetWorkFlowType()), false, *poProduct);
    ApplicationFeatureServicesBase* poServices =
        rWorkflow.GetApplicationFeatureServices(hPrinter, poDevmode, &rCapabilities);
    rWorkflow.CreateMsFeatureManagerFromDevmode(hPrinter, poDevmode, cbDevmode, m_poCoreHelper,
                                                poServices);
    // The core driver's answer for DEVMODE feature 23 decides, as for the
    // property sheets, which gates the data sources open.
    bool fFeature23 = false;
    // A feature manager that is null or of another type makes the cast null, and the feature then
    // counts as not available.
    if (auto* poMapper = dynamic_cast<MsDevmodeValueMapper*>(rWorkflow.GetMsFeatureManager()))
        fFeature23 = poMapper->GetStrategy().IsMsFeatureAvailable(23);
    rWorkflow.InitializeDataSources(rWorkflow, hPrinter, poServices, fFeature23, false);
    rWorkflow.InstantiateDatamodel(1, 1);
    // Comes last, once the data model exists, so that the handler does not answer from values
    // cached before the build.
    rCapabilities.InvalidateCaches();
    return S_OK;
}

HRESULT VelkorUI::QueryJobAttributes(HANDLE hPrinter, DEVMODEW* poDevmode, DWORD dwLevel,
                                     BYTE* pbAttributeInfo) noexcept
{
    try
    {
        const ExecutionContextLifetime oContext = Context(31512, u"VelkorUI::QueryJobAttributes");
        WorkflowObjectWithReusableDataModelLock oLock(m_oPerCallWorkflow);
        WorkflowObjectWithReusableDataModel& rWorkflow = m_oPerCallWorkflow;
        VDevmode& rDevmode = rWorkflow.GetVDevmode();
        rDevmode.AttachToDevmode(poDevmode, DevmodeBytes(poDevmode), true);
        MSDeviceCapabilities& rCapabilities = *rWorkflow.GetMSDeviceCapabilities();
        LayoutFeatureManager* poLayout = rWorkflow.GetLayoutFeatureManager();
        if (poLayout == nullptr)
            return E_FAIL;
        // The device's collation answer decides whether the driver collates.
        DWORD dwCollates = 0;
        // This must precede the query below, which relies on the capabilities object being set up
        // for this printer and DEVMODE.
        rCapabilities.Initialize(hPrinter, &rDevmode, false, false, 0, 0, false);
        // A failed query counts as no collation by the device and does not fail the job
        // attributes.
        if (FAILED(rCapabilities.DeviceCapabilitiesHandlerForVDevmode(
                hPrinter, nullptr, kCollatesIndex, nullptr, &rDevmode, 0, &dwCollates)))
            dwCollates = 0;
        // A printer that cannot be bound still gets an answer, with a null product.
        ProductData* poProduct =
            rWorkflow.BindToPrinter(hPrinter) ? rWorkflow.GetProductDataObj() : nullptr;
        LayoutFeatureManager::LayoutInfo oInfo;
        // The level and the record pointer are not checked here. Level 0 and a null record come
        // back from this call as E_FAIL.
        return LayoutFeatureManager::GetLayoutJobAttributeValue(
            oInfo, hPrinter, dwLevel, reinterpret_cast<JobAttributeRecord*>(pbAttributeInfo),
            rDevmode, dwCollates, poDevmode, poProduct);
    }
    catch (const std::exception& e)
    {
        Report(u"VelkorUI::QueryJobAttributes", false, &e, __LINE__);
    }
    catch (...)
    {
        Report(u"VelkorUI::QueryJobAttributes", false, nullptr, __LINE__);
    }
    return E_FAIL;
}

// The event number selects the steps: 3 stores the ICM method and sets the global default, 10500
// sets the global default only, 1 and 9 set the user's default, and others such as 7 change
// nothing. Failures do not reach the caller.
void VelkorUI::PublishDevmode(const CVString& sPrinterName, DEVMODEW* poDevmode, int iEvent)
{
    try
    {
        const ExecutionContextLifetime oContext = Context(31513, u"VelkorUI::PublishDevmode");
        if (poDevmode == nullptr)
            return;
        // Writes into the caller's DEVMODE, and before the level 8 step, so that the published
        // default already carries the attribute.
        if (iEvent == 3)
        {
            VDevmode oDevmode(poDevmode, DevmodeBytes(poDevmode), true);
            oDevmode.SetAttributeDword(PrivateDevmodeBlock::kIcmMethod, poDevmode->dmICMMethod);
        }
        // Level 9 is the default of the current user, so it is set without lifting the
        // impersonation as level 8 does below.
        if (iEvent == 1 || iEvent == 9)
        {
            Printer oPrinter;
            oPrinter.CreateHandle(sPrinterName.GetView().data());
            platform::PRINTER_INFO_9W oInfo{poDevmode};
            oPrinter.SetPrinterInfo(oPrinter.GetPrinterHandle(), 9, reinterpret_cast<BYTE*>(&oInfo),
                                    0);
        }
        if (iEvent == 10500 || iEvent == 3)
        {
            // Declared outside the inner try so that it stays in force while the printer is opened
            // and set. Level 8 changes the default for all users, which takes administrative
            // access to the printer.
            RevertToPrinterSelfWrapper oRevert;
            oRevert.RemoveImpersonationTokenOnlyIfInSpooler();
            try
            {
                Printer oPrinter;
                oPrinter.CreateAllAccessHandle(sPrinterName.GetView().data());
                platform::PRINTER_INFO_8W oInfo{poDevmode};
                oPrinter.SetPrinterInfo(oPrinter.GetPrinterHandle(), 8,
                                        reinterpret_cast<BYTE*>(&oInfo), 0);
            }
            catch (const VelkorException&)
            {
                // The global default stays as it was.
            }
        }
    }
    catch (const std::exception& e)
    {
        Report(u"VelkorUI::PublishDevmode", false, &e, __LINE__);
    }
    catch (...)
    {
        Report(u"VelkorUI::PublishDevmode", false, nullptr, __LINE__);
    }
}
