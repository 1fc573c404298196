// The settings API object: its sessions, the loading of their data model,
// the keyword operations, Apply and the version record.
#include "complugins/velkorui/velkorprintdriverapihandler.h"

#include "complugins/devcaps/msdevicecapabilities.h"
#include "complugins/savedsettings/savedsettingsmgr.h"
#include "complugins/vdevmode/oemdevmode.h"
#include "complugins/vdevmode/vdevmode.h"
#include "complugins/velkorui/oemcf.h"
#include "complugins/velkorui/velkorprintdriverapihelpers_internal.h"
#include "datamodel/attributes/attributestringconverter.h"
#include "datamodel/attributes/datamodelids.h"
#include "datamodel/attributes/featureid.h"
#include "datamodel/attributes/featureidwithcontext.h"
#include "datamodel/attributes/valueid.h"
#include "datamodel/featureref/booleanfeatureref.h"
#include "datamodel/featureref/featureref.h"
#include "datamodel/featureref/integerfeatureref.h"
#include "datamodel/featureref/optioncapability.h"
#include "datamodel/featureref/optionfeatureref.h"
#include "datamodel/featureref/optionwithstate.h"
#include "datamodel/featureref/rangecapability.h"
#include "datamodel/featureref/stringcapability.h"
#include "datamodel/featureref/stringfeatureref.h"
#include "datamodel/notifications/eventid.h"
#include "datamodel/notifications/eventnotification.h"
#include "datamodel/settings/featureservices.h"
#include "platform/core/eventcounters.h"
#include "platform/core/lasterror.h"
#include "platform/printsystem/documentproperties.h"
#include "platform/printsystem/printsystem.h"
#include "platform/sync/namedmutex.h"
#include "utilities/debuggingandexceptions/velkorexception.h"
#include "utilities/registry/registrykey.h"
#include "utilities/utilitiesdll/privatedevmodeblock.h"
#include "utilities/utilitiesdll/utilitiesdllperthreadstorage.h"

#include <cstddef>
#include <cstring>
#include <exception>
#include <new>
#include <optional>
#include <string>

namespace
{

using namespace DataModelIds;

/// The value enumerator base of run-time values.
constexpr auto kNewValueBase = VAL_UNSPECIFIED;

// Runs inside catch blocks and in the destructor, so it swallows whatever the reporting itself
// throws; an exception leaving this noexcept function would end the process. `po` is null when the
// caught object was not a std::exception.
void ReportException(const std::exception* po, const char16_t* pszFunction, int iLine) noexcept
{
    try
    {
        CVString sFunction(u"VelkorPrintDriverApiHandler::");
        sFunction += pszFunction;
        VelkorException::DisplayExceptionMessage(
            false, false, po, CVString(u"velkorprintdriverapihandler"), iLine, sFunction,
            &UtilitiesDllPerThreadStorage::GetExecutionContextStack(), nullptr, CVString(),
            CVString());
    }
    catch (...)
    {
    }
}

/// The value among those the capability lists whose display name is `sName`,
/// when one value alone carries it. A user-defined value (a watermark of the
/// user's store) is listed by its name, not by its keyword (the store's id),
/// so a caller that gives back a listed word names the value this way.
std::optional<ValueId> ListedValueNamed(const OptionCapability& rCapability, const CVString& sName)
{
    std::optional<ValueId> oFound;
    for (int i = 0; i < rCapability.GetNumberOfValues(); ++i)
    {
        const OptionWithState& rOption = rCapability.GetOptionWithState(static_cast<unsigned>(i));
        if (rOption.GetOptionDisplayString() != sName)
            continue;
        // A second value with the same name makes the name ambiguous, so the answer is empty, the
        // same as for a name that is not listed. Callers cannot tell the two cases apart and treat
        // both as "no such name".
        if (oFound)
            return std::nullopt;
        oFound = rOption.GetValueId();
    }
    return oFound;
}

/// The word a read answers for a value: the name of a user-defined value
/// where that name, set again, gives back this value (it is no keyword of the
/// feature and no other listed value carries it); else the value's keyword.
CVString WordOfValue(const OptionCapability* poCapability, const FeatureId& rFeature,
                     const ValueId& oValue)
{
    CVString sKeyword = oValue.GetAsCpssString();
    // Only a value generated at run time, in a feature that takes such values, can be answered by
    // its name. Without a capability there is no list to test the name against, so the keyword is
    // the answer.
    if (poCapability == nullptr || !poCapability->SupportsUserDefinedValues() ||
        !oValue.IsDynamicallyGeneratedAttributeId())
        return sKeyword;
    CVString sName = oValue.GetDisplayString();
    // These tests mirror the order in which DoSetString looks a word up: keyword first, listed
    // name second. A value with keyword "w7" and name "Draft" reads as "Draft" while no other
    // listed value has that name; with two such values, or with a keyword "Draft" in the feature,
    // it reads as "w7".
    if (sName.IsEmpty() || sName == sKeyword || ValueId::DoesValueIdExist(rFeature, sName))
        return sKeyword;
    const std::optional<ValueId> oNamed = ListedValueNamed(*poCapability, sName);
    return oNamed && oNamed->IsEqual(oValue) ? sName : sKeyword;
}

/// The three accepted caller constants: the machine's settings, else their
/// defaults.
struct CallerConstants
{
    std::int32_t iNormalA = VelkorPrintDriverApiHandler::kNormalCallerA;
    std::int32_t iNormalB = VelkorPrintDriverApiHandler::kNormalCallerB;
    std::int32_t iReadOnly = VelkorPrintDriverApiHandler::kReadOnlyCaller;
};

// The key is opened anew at each call, so a changed setting counts from the next session on. The
// members already hold the defaults, so a key that cannot be opened needs no handling of its own.
CallerConstants ReadCallerConstants()
{
    CallerConstants o;
    try
    {
        RegistryKey oMachine(HKEY_LOCAL_MACHINE, false);
        std::unique_ptr<RegistryKey> poKey;
        int iError = 0;
        if (RegistryKey::OpenRegistryKey(poKey, oMachine,
                                         CVString(VelkorPrintDriverApiHandler::kCallerSettingsKey),
                                         platform::KEY_READ, iError))
        {
            o.iNormalA = poKey->GetLongValue(CVString(u"NormalCallerA"), o.iNormalA);
            o.iNormalB = poKey->GetLongValue(CVString(u"NormalCallerB"), o.iNormalB);
            o.iReadOnly = poKey->GetLongValue(CVString(u"ReadOnlyCaller"), o.iReadOnly);
        }
    }
    catch (const VelkorException&)
    {
        // An unreadable key leaves the defaults.
    }
    return o;
}

bool IsAccepted(std::int32_t iCaller, bool& rfReadOnly)
{
    // The two normal constants are tested first, so a machine whose read-only constant equals one
    // of them gives that caller a writable session. On a refusal rfReadOnly is left as it was.
    const CallerConstants o = ReadCallerConstants();
    if (iCaller == o.iNormalA || iCaller == o.iNormalB)
    {
        rfReadOnly = false;
        return true;
    }
    if (iCaller == o.iReadOnly)
    {
        rfReadOnly = true;
        return true;
    }
    return false;
}

/// The numbers of the version text: four before the letter, three after the
/// blank.
void ParseVersionText(const char16_t* psz, SettingsApiVersionRecord& ro)
{
    // The table fixes the order of the numbers in the text. The record's fields must be zero on
    // entry, because digits are added to what is already there: "12" makes 0 * 10 + 1 = 1, then 1
    // * 10 + 2 = 12.
    WORD* apwFields[7] = {&ro.awDriverVersion[0],
                          &ro.awDriverVersion[1],
                          &ro.awDriverVersion[2],
                          &ro.awDriverVersion[3],
                          &ro.wYear,
                          &ro.wMonth,
                          &ro.wDay};
    std::size_t uField = 0;
    bool fInNumber = false;
    // Stopping after seven numbers keeps the index inside the table however long the text is.
    for (const char16_t* p = psz; *p != 0 && uField < 7; ++p)
    {
        if (*p >= u'0' && *p <= u'9')
        {
            *apwFields[uField] = static_cast<WORD>(*apwFields[uField] * 10 + (*p - u'0'));
            fInNumber = true;
        }
        else if (fInNumber)
        {
            ++uField;
            fInNumber = false;
        }
    }
}

/// The stored default DEVMODE of the level (8 the printer's, 9 the user's,
/// else the printer's); a printer that has none stored yet gets the driver's
/// default, as the print system makes it. Throws what the stored form threw
/// when neither exists.
ByteBuffer DefaultDevmode(HANDLE hPrinter, const WCHAR* pszPrinter, DWORD dwLevel)
{
    try
    {
        return dwLevel == 8 ? Printer::GetRawSystemDefaultDevmode(hPrinter)
                            : Printer::GetRawUserDefaultDevmode(hPrinter);
    }
    catch (const VelkorException&)
    {
        // Called without buffers and with mode 0, DocumentProperties returns the number of bytes
        // the DEVMODE needs, private part included. A negative result is an error and also fails
        // the size test below.
        const LONG lSize =
            platform::DocumentProperties(hPrinter, pszPrinter, nullptr, 0, nullptr, 0, 0);
        // The bare throw passes on the exception of the stored form, so the caller sees why the
        // first attempt failed and not that the fallback failed too.
        if (lSize < static_cast<LONG>(sizeof(DEVMODEW)))
            throw;
        ByteBuffer oDevmode(static_cast<DWORD>(lSize), 0);
        if (platform::DocumentProperties(hPrinter, pszPrinter,
                                         reinterpret_cast<DEVMODEW*>(oDevmode.data()),
                                         static_cast<DWORD>(oDevmode.size()), nullptr, 0,
                                         platform::DM_OUT_BUFFER) != platform::IDOK)
            throw;
        return oDevmode;
    }
}

// Must be called straight after the failed call, before anything else can set the thread's last
// error. Access denied is kept apart from the other errors so that a caller can tell a missing
// right from a broken write.
HRESULT FromLastError()
{
    return platform::GetLastError() == static_cast<DWORD>(ERROR_ACCESS_DENIED) ? E_ACCESSDENIED
                                                                               : E_FAIL;
}

}  // namespace

void VelkorPrintDriverApiHandler::Report(const std::exception* po, const char16_t* pszFunction,
                                         int iLine) noexcept
{
    ReportException(po, pszFunction, iLine);
}

VelkorPrintDriverApiHandler::VelkorPrintDriverApiHandler()
    : m_poWorkflow(std::make_unique<WorkflowObjectWithReusableDataModel>()),
      m_poCoreHelperManager(std::make_unique<IPrintCoreHelperManager>())
{
    // Paired with ObjectDestroyed at the end of the destructor, so the count covers the object's
    // whole life, including the nested object that ApplyOnTopOfStored makes.
    LibraryCounts::ObjectConstructed();
    ParseVersionText(kVersionText, m_oVersion);
}

VelkorPrintDriverApiHandler::~VelkorPrintDriverApiHandler()
{
    // Changes that were not applied are dropped as after the Cancel button.
    if (m_fSessionOpen && m_poServices != nullptr)
    {
        // Apply does not close the session, so this event is also sent after a successful Apply.
        // It needs the data model, hence it comes before the teardown, and its exceptions are
        // caught here because one leaving a destructor ends the process.
        try
        {
            m_poServices->ProcessEvent(EventNotification(EventId(EVENT_DRIVER_UI_MAIN_CANCEL)));
        }
        catch (const std::exception& e)
        {
            Report(&e, u"~VelkorPrintDriverApiHandler", __LINE__);
        }
        catch (...)
        {
            Report(nullptr, u"~VelkorPrintDriverApiHandler", __LINE__);
        }
    }
    // This pointer leads into the data model that the workflow object holds and owns nothing. It
    // is cleared first so that no dangling pointer is left once the workflow object is gone.
    m_poServices = nullptr;
    m_poWorkflow.reset();
    // The data model that used the helper is gone; the provider goes before
    // the printer handle it was bound to.
    m_poCoreHelperManager.reset();
    // The handle is closed last, since both the workflow object and the core helper were bound to
    // it.
    m_oPrinter.ClosePrinterHandleIfOwned();
    LibraryCounts::ObjectDestroyed();
}

// ---- IUnknown ------------------------------------------------------------------

HRESULT VelkorPrintDriverApiHandler::QueryInterface(const GUID& riid, void** ppvObject) noexcept
{
    if (ppvObject == nullptr)
        return E_POINTER;
    // Both identifiers yield the same pointer, as COM asks of an object's identity. The reference
    // added here belongs to the caller; for other identifiers the output is set to null and the
    // count stays unchanged.
    if (riid == IID_IUnknown || riid == IID_IVelkorDriverSettingsHelper)
    {
        *ppvObject = static_cast<IVelkorDriverSettingsHelper*>(this);
        AddRef();
        return S_OK;
    }
    *ppvObject = nullptr;
    return E_NOINTERFACE;
}

ULONG VelkorPrintDriverApiHandler::AddRef() noexcept
{
    return ++m_uRefCount;
}

ULONG VelkorPrintDriverApiHandler::Release() noexcept
{
    // The count is copied to a local because no member may be read once the object has deleted
    // itself. ApplyOnTopOfStored relies on a new object starting with one reference: its single
    // Release must be the last.
    const ULONG uCount = --m_uRefCount;
    if (uCount == 0)
        delete this;
    return uCount;
}

// ---- sessions ------------------------------------------------------------------

HRESULT VelkorPrintDriverApiHandler::CreatePrintingPreferencesSessionObject(
    std::int32_t iCaller, const WCHAR* pszPrinter) noexcept
{
    return CreateSession(u"CreatePrintingPreferencesSessionObject", SETTINGS_SESSION_PREFERENCES,
                         iCaller, pszPrinter, nullptr);
}

HRESULT VelkorPrintDriverApiHandler::CreatePrintingDefaultsSessionObject(
    std::int32_t iCaller, const WCHAR* pszPrinter) noexcept
{
    return CreateSession(u"CreatePrintingDefaultsSessionObject", SETTINGS_SESSION_DEFAULTS, iCaller,
                         pszPrinter, nullptr);
}

HRESULT VelkorPrintDriverApiHandler::CreatePrinterPropertiesSessionObject(
    std::int32_t iCaller, const WCHAR* pszPrinter) noexcept
{
    return CreateSession(u"CreatePrinterPropertiesSessionObject", SETTINGS_SESSION_PROPERTIES,
                         iCaller, pszPrinter, nullptr);
}

HRESULT VelkorPrintDriverApiHandler::CreateDevmodeSessionObject(std::int32_t iCaller,
                                                                const WCHAR* pszPrinter,
                                                                DEVMODEW* poDevmode) noexcept
{
    // Tested here because CreateSession reads through this pointer for a DEVMODE session without
    // testing it again; the other three session kinds pass null.
    if (poDevmode == nullptr)
        return E_POINTER;
    return CreateSession(u"CreateDevmodeSessionObject", SETTINGS_SESSION_DEVMODE, iCaller,
                         pszPrinter, poDevmode);
}

HRESULT VelkorPrintDriverApiHandler::OpenSessionPrinter(const WCHAR* pszPrinter)
{
    HANDLE h = nullptr;
    // Starts as a failure so that a read-only session, which skips the first attempt, goes
    // straight to the plain open below.
    DWORD dwError = 1;
    if (!IsReadOnly())
    {
        platform::PRINTER_DEFAULTSW oDefaults{nullptr, nullptr, platform::PRINTER_ALL_ACCESS};
        dwError = platform::OpenPrinter(pszPrinter, &h, &oDefaults);
    }
    // Records whether the first attempt worked. A user without the right to administer the printer
    // still gets a session through the second open, and a refused write then shows up only at
    // Apply.
    m_fAllAccess = dwError == 0;
    if (dwError != 0)
        dwError = platform::OpenPrinter(pszPrinter, &h, nullptr);
    if (dwError != 0)
    {
        m_hPrinter = INVALID_HANDLE_VALUE;
        return dwError == static_cast<DWORD>(ERROR_ACCESS_DENIED) ? E_ACCESSDENIED : E_FAIL;
    }
    // The true hands the handle to m_oPrinter, which closes it through ClosePrinterHandleIfOwned.
    // m_hPrinter is a plain copy of the handle and must not be closed separately.
    m_oPrinter.SetPrinterHandle(h, true);
    m_hPrinter = h;
    return S_OK;
}

HRESULT VelkorPrintDriverApiHandler::CreateSession(const char16_t* pszFunction, DWORD dwKind,
                                                   std::int32_t iCaller, const WCHAR* pszPrinter,
                                                   DEVMODEW* poDevmode)
{
    // The cheap refusals come first: a null name, an open session and an unknown caller are
    // answered before a printer is opened, so these returns have nothing to undo.
    if (pszPrinter == nullptr)
        return E_POINTER;
    // One object serves one session: a second create would leave the first
    // printer's data model in use against the second printer.
    if (m_fSessionOpen)
        return E_UNEXPECTED;
    // Starts as read-only, the narrower right; IsAccepted sets it when it accepts the caller.
    bool fReadOnly = true;
    if (!IsAccepted(iCaller, fReadOnly))
        return SettingsApiResult::kUnknownCaller;
    // Has to be stored before OpenSessionPrinter runs, because that method asks IsReadOnly to
    // choose the access it requests.
    m_bReadOnly = fReadOnly ? 1 : 0;

    // Undoes what a partly built session has set: the handle, the DEVMODE copy and the caller's
    // pointer. As m_fSessionOpen is still false on these paths, the same object can be asked for a
    // session again.
    auto fnCloseOnFailure = [this](HRESULT hr)
    {
        m_oPrinter.ClosePrinterHandleIfOwned();
        m_hPrinter = INVALID_HANDLE_VALUE;
        m_oDevmode.clear();
        m_poCallerDevmode = nullptr;
        return hr;
    };
    HRESULT hr = E_FAIL;
    try
    {
        // A failed open returns directly, since no handle was taken over and OpenSessionPrinter
        // has already set m_hPrinter to the invalid value.
        hr = OpenSessionPrinter(pszPrinter);
        if (FAILED(hr))
            return hr;
        if (m_oPrinter.IsVelkorRoamlineDriver())
            return fnCloseOnFailure(SettingsApiResult::kRefusedDriver);
        switch (dwKind)
        {
            case SETTINGS_SESSION_PREFERENCES:
                m_oDevmode = DefaultDevmode(m_hPrinter, pszPrinter, 9);
                // This copy is what ApplyStoredDevmode compares with the settings stored at that
                // time, to learn whether another session has written in between.
                m_oStoredAtStart = m_oDevmode;
                break;
            case SETTINGS_SESSION_DEFAULTS:
            {
                m_oDevmode = DefaultDevmode(m_hPrinter, pszPrinter, 8);
                // Taken before ApplyIcmMethodAttribute works on the session's bytes. A copy taken
                // afterwards could differ from the stored settings through this session's own
                // doing, and Apply would take that for a foreign change.
                m_oStoredAtStart = m_oDevmode;
                VDevmode oView(SessionDevmode(), static_cast<DWORD>(m_oDevmode.size()), true);
                oView.ApplyIcmMethodAttribute();
                break;
            }
            case SETTINGS_SESSION_PROPERTIES:
                // A printer properties session has no DEVMODE: SessionDevmode then answers null,
                // and LoadDataModel takes its device branch.
                m_oDevmode.clear();
                break;
            default:
            {
                // The caller's DEVMODE must hold a valid private block within
                // its own size claim; the session works on a copy of exactly
                // those bytes.
                const DWORD cb = static_cast<DWORD>(poDevmode->dmSize) + poDevmode->dmDriverExtra;
                // The sum above cannot overflow, as both sizes are 16-bit numbers: dmSize 220 with
                // 1000 extra bytes gives 1220. A dmSize that ends before dmFields is refused
                // before a private block is looked for.
                if (poDevmode->dmSize < offsetof(DEVMODEW, dmFields) ||
                    VDevmode::GetOemDevmodeFromDevmode(poDevmode, cb) == nullptr)
                    return fnCloseOnFailure(E_INVALIDARG);
                const auto* pb = reinterpret_cast<const BYTE*>(poDevmode);
                m_oDevmode = ByteBuffer(pb, pb + cb);
                // The caller's buffer must stay alive and keep its size until the last Apply,
                // because Apply copies the result back through this pointer. Nothing is written to
                // the buffer before that.
                m_poCallerDevmode = poDevmode;
                break;
            }
        }
    }
    catch (const VelkorException&)
    {
        // A library exception becomes a plain E_FAIL without a report, while the handlers below
        // report first and then answer kException. All of them close the printer, so a failed
        // create leaves no handle behind.
        return fnCloseOnFailure(E_FAIL);
    }
    catch (const std::bad_alloc& e)
    {
        Report(&e, pszFunction, __LINE__);
        return fnCloseOnFailure(SettingsApiResult::kException);
    }
    catch (const std::exception& e)
    {
        Report(&e, pszFunction, __LINE__);
        return fnCloseOnFailure(SettingsApiResult::kException);
    }
    catch (...)
    {
        Report(nullptr, pszFunction, __LINE__);
        return fnCloseOnFailure(SettingsApiResult::kException);
    }
    // Reached only when every step has succeeded. The data model is not loaded yet; the first call
    // that needs it does so through GetFeatureServices, so a session can open well and still
    // answer kNoDataModel later.
    m_dwKind = dwKind;
    m_iCaller = iCaller;
    m_sPrinter = pszPrinter;
    m_fSessionOpen = true;
    return S_OK;
}

DEVMODEW* VelkorPrintDriverApiHandler::SessionDevmode()
{
    // The pointer leads into m_oDevmode's own storage and is good only until that buffer is
    // assigned again or cleared.
    return m_oDevmode.empty() ? nullptr : reinterpret_cast<DEVMODEW*>(m_oDevmode.data());
}

// ---- the data model ------------------------------------------------------------

HRESULT VelkorPrintDriverApiHandler::GetFeatureServices(FeatureServices*& rpoServices)
{
    rpoServices = nullptr;
    if (!m_fSessionOpen)
        return SettingsApiResult::kNoSession;
    // The model is loaded once and then reused, so changes build up in it until Apply. Only
    // library exceptions are turned into "no model" here; others go on to the caller.
    if (m_poServices == nullptr)
    {
        try
        {
            m_poServices = LoadDataModel();
        }
        catch (const VelkorException&)
        {
            m_poServices = nullptr;
        }
        // A thrown failure and a null answer are handled alike. The session stays open, and since
        // a half-prepared workflow object might hold parts of the failed attempt, it is replaced
        // as a whole.
        if (m_poServices == nullptr)
        {
            // The next call starts again from a fresh workflow object.
            m_poWorkflow = std::make_unique<WorkflowObjectWithReusableDataModel>();
            return SettingsApiResult::kNoDataModel;
        }
        // Done once, right after loading and before a caller can change anything, so that Apply
        // later has the loaded values to measure changes against.
        m_oCompanions.Record(*m_poServices);
    }
    rpoServices = m_poServices;
    return S_OK;
}

FeatureServices* VelkorPrintDriverApiHandler::LoadDataModel()
{
    // The order of the steps matters: bind to the printer, attach the DEVMODE, add the saved
    // settings, fill the capabilities, prepare the mode, and only then build the model and load
    // its values from these sources.
    WorkflowObjectWithReusableDataModel& rWorkflow = *m_poWorkflow;
    const bool fProperties = m_dwKind == SETTINGS_SESSION_PROPERTIES;
    if (!rWorkflow.BindToPrinter(m_hPrinter))
        return nullptr;
    const DWORD dwDataModelMode = fProperties ? DM_MODE_DEVICE : DM_MODE_DOCUMENT;
    if (IWorkflowLibraryObject* poLibrary = rWorkflow.GetWorkflowPtr(); poLibrary != nullptr)
        poLibrary->SetSettingsApiMode(static_cast<int>(dwDataModelMode));

    DEVMODEW* poDevmode = fProperties ? nullptr : SessionDevmode();
    const auto cbDevmode = static_cast<DWORD>(m_oDevmode.size());
    VDevmode& rDevmode = rWorkflow.GetVDevmode();
    if (!fProperties)
    {
        // Attached to the session's own bytes, not to a second copy: after the workflow object has
        // updated the DEVMODE, Apply sends or copies out m_oDevmode. The buffer must therefore not
        // be reallocated while the model lives.
        rDevmode.AttachToDevmode(poDevmode, cbDevmode, true);
        CVString sApplication;
        // The name is read from the private block just attached, so this has to follow the attach;
        // the saved settings below are created for that application.
        rDevmode.GetAttributeString(PrivateDevmodeBlock::kApplicationName, sApplication);
        try
        {
            SavedSettingsMgr* poManager = rWorkflow.CreateSavedSettingsMgr(
                sApplication, m_hPrinter, rWorkflow.GetWorkFlowType(), false);
            // Apply saves the defaults the session edits: the printer's
            // (administrator) defaults, or the user's.
            poManager->SetExplorerContext(m_dwKind == SETTINGS_SESSION_DEFAULTS
                                              ? Application::AdminDefaultsContext
                                              : Application::UserDefaultsContext);
            rWorkflow.SetSavedSettingsMgr(poManager);
        }
        catch (const ExceptionUserFailure&)
        {
            // The session goes on without saved settings.
        }
    }
    // The capabilities object also hands out the services returned at the end. If there is none
    // the remaining steps still run, but the result is null and the caller gets kNoDataModel.
    MSDeviceCapabilities* poCaps = rWorkflow.GetMSDeviceCapabilities();
    if (poCaps != nullptr && rWorkflow.GetProductDataObj() != nullptr)
        poCaps->InitializeWithProductData(m_hPrinter, fProperties ? nullptr : &rDevmode, false,
                                          false, 0, static_cast<DWORD>(rWorkflow.GetWorkFlowType()),
                                          fProperties, *rWorkflow.GetProductDataObj());
    if (!fProperties)
        rWorkflow.GetApplicationFeatureServices(m_hPrinter, poDevmode, poCaps);
    // The core driver's helper, in an application only.
    rWorkflow.PrepareForMode(fProperties ? 1 : 2, m_hPrinter, poDevmode, cbDevmode,
                             m_poCoreHelperManager->GetPrintCoreHelper(m_hPrinter));
    rWorkflow.SetDataSourcesReady();
    // The sources have been declared ready just before, so the model can be built from them; the
    // next call then fills it with the settings. Loading before building would have no model to
    // fill.
    rWorkflow.InstantiateDatamodel(dwDataModelMode, 3);
    rWorkflow.LoadSettingsInitializeDataModelAndWriteDevmode(
        rWorkflow.GetMsFeatureManager(), fProperties ? 3 : static_cast<int>(dwDataModelMode), false,
        false);
    // The returned pointer is not owned by this object. It is dropped before the workflow object
    // is destroyed, as the destructor does.
    return poCaps != nullptr ? poCaps->GetFeatureServices() : nullptr;
}

// ---- keywords -------------------------------------------------------------------

bool VelkorPrintDriverApiHandler::ToPath(const CVString& sKeyword,
                                         FeatureIdWithContext& oPath) const
{
    return AttributeStringConverter().CreateFeatureIdWithContextFromAttributeString(sKeyword,
                                                                                    oPath);
}

bool VelkorPrintDriverApiHandler::IsProtected(const FeatureIdWithContext& oPath)
{
    // Tests with Contains, so the path need not be the protected feature itself. The text and
    // number reads ask this; the set methods do not, so such a feature can be given a value that
    // cannot be read back through them.
    for (std::int32_t iFeature : kSettingsApiProtectedFeatures)
        if (oPath.Contains(FeatureId(static_cast<tagFeatureEnum>(iFeature))))
            return true;
    return false;
}

const WCHAR* VelkorPrintDriverApiHandler::KeepOutputString(const CVString& sValue)
{
    // A string handed out before is found without a copy being made.
    const std::u16string_view sv(sValue.GetString(), static_cast<std::size_t>(sValue.GetLength()));
    // Callers get a bare pointer and never free it, so the text has to stay in the object.
    // Elements of a set do not move when others are added, which keeps earlier pointers good, and
    // reading the same word twice gives the same pointer.
    if (const auto it = m_setStrings.find(sv); it != m_setStrings.end())
        return it->c_str();
    return m_setStrings.emplace(sv).first->c_str();
}

namespace
{

int SyntaxOf(const FeatureIdWithContext& oPath)
{
    return static_cast<int>(oPath.GetFeatureId().GetUniqueSyntax());
}

// The data model's own settings that the public DEVMODE carries.
constexpr std::int32_t kFeatureCopies = FEAT_COPIES;                        // dmCopies
constexpr std::int32_t kFeatureSheetCollate = FEAT_SHEET_COLLATE;           // dmCollate
constexpr std::int32_t kFeatureColorEffectsType = FEAT_COLOR_EFFECTS_TYPE;  // dmColor
constexpr std::int32_t kFeatureSides = FEAT_SIDES;                          // dmDuplex
// Their values that the public fields hold: dmCollate 1 and 0; dmColor 2 and
// 1; dmDuplex 1, 2 (long edge) and 3 (short edge).
constexpr int kValueCollated = VAL_COLLATED;
constexpr int kValueUncollated = VAL_UNCOLLATED;
constexpr int kValueColor = VAL_COLOR;
constexpr int kValueMonochromeGrayscale = VAL_VDRV_MS_COLOR_MODE_MONOCHROME_GRAYSCALE;
constexpr int kValueOneSided = VAL_SIDES_ONE_SIDED;
constexpr int kValueTwoSidedShortEdge = VAL_TWO_SIDED_SHORT_EDGE;
constexpr DWORD kDmCollate = 0x8000;

}  // namespace

HRESULT VelkorPrintDriverApiHandler::ResolveSupportedKeyword(const CVString& sKeyword,
                                                             FeatureServices*& rpoServices,
                                                             FeatureIdWithContext& roPath)
{
    // The order decides which error a caller sees: no session or no model first, then an unknown
    // keyword, then a feature this printer does not have. On failure rpoServices may already be
    // set, so callers go by the result alone.
    if (const HRESULT hr = GetFeatureServices(rpoServices); FAILED(hr))
        return hr;
    if (!ToPath(sKeyword, roPath))
        return SettingsApiResult::kUnknownKeyword;
    if (!rpoServices->IsFeatureSupported(roPath, true))
        return SettingsApiResult::kNotSupported;
    return S_OK;
}

HRESULT VelkorPrintDriverApiHandler::DoGetString(const WCHAR* pszKeyword, const WCHAR** ppszValue,
                                                 BYTE* pbSpecified)
{
    using settingsapi::HelperKind;
    // All three outputs are checked before any work. Apart from the null text stored for a
    // protected keyword, the outputs are written only on success, so after other errors a caller's
    // variables keep their old values.
    if (pszKeyword == nullptr || ppszValue == nullptr || pbSpecified == nullptr)
        return E_POINTER;
    CVString sKeyword(pszKeyword);
    bool fNoneRule = false;
    if (AttributeStringConverter().IsHelperAttribute(sKeyword))
    {
        // A helper keyword either has a method of its own that works out the word from several
        // settings, or is just another name for a path. In the second case the path replaces the
        // keyword and the ordinary read below does the rest.
        const HelperKeyword oHelper = LookUpHelperKeyword(sKeyword);
        switch (oHelper.eKind)
        {
            case HelperKind::Unknown:
                return SettingsApiResult::kUnknownKeyword;
            case HelperKind::WriteOnly:
            // The override can be set and unspecified but not read. The refusal comes before the
            // data model is asked for, so it is the same with and without a session.
            case HelperKind::SecurePrintOverride:
                *ppszValue = nullptr;
                return SettingsApiResult::kProtected;
            case HelperKind::Stapling:
            case HelperKind::OutputColor:
            case HelperKind::AccountingSystem:
            case HelperKind::NUp:
            case HelperKind::Banner:
            {
                FeatureServices* poServices = nullptr;
                if (const HRESULT hr = GetFeatureServices(poServices); FAILED(hr))
                    return hr;
                CVString sWord;
                bool fSpecified = false;
                HRESULT hr = E_FAIL;
                if (oHelper.eKind == HelperKind::Stapling)
                    hr = GetStaplingHelper(*poServices, sWord, fSpecified);
                else if (oHelper.eKind == HelperKind::OutputColor)
                    hr = GetOutputColorHelper(*poServices, sWord, fSpecified);
                else if (oHelper.eKind == HelperKind::AccountingSystem)
                    hr = GetAccountingHelper(*poServices, sWord, fSpecified);
                else if (oHelper.eKind == HelperKind::NUp)
                    hr = GetNUpHelper(*poServices, sWord, fSpecified);
                else
                    hr = GetBannerHelper(*poServices, sWord, fSpecified);
                // Returns before the outputs are touched, so a helper that failed halfway cannot
                // leave its partial word with the caller.
                if (FAILED(hr))
                    return hr;
                *ppszValue = KeepOutputString(sWord);
                *pbSpecified = fSpecified ? 1 : 0;
                return S_OK;
            }
            // An alias ends up here, and fNoneRule remembers whether it is one of those that read
            // and write the word "none".
            default:
                fNoneRule = oHelper.eKind == HelperKind::NoneRule;
                sKeyword = oHelper.sPath;
                break;
        }
    }
    FeatureIdWithContext oPath;
    if (!ToPath(sKeyword, oPath))
        return SettingsApiResult::kUnknownKeyword;
    // Comes before the model is loaded, so a protected keyword is refused even where the printer
    // lacks the feature or no session is open.
    if (IsProtected(oPath))
    {
        *ppszValue = nullptr;
        return SettingsApiResult::kProtected;
    }
    FeatureServices* poServices = nullptr;
    if (const HRESULT hr = GetFeatureServices(poServices); FAILED(hr))
        return hr;
    if (!poServices->IsFeatureSupported(oPath, true))
        return SettingsApiResult::kNotSupported;
    CVString sValue;
    bool fSpecified = false;
    switch (SyntaxOf(oPath))
    {
        case AVTE_OPTION:
        {
            ValueId oValue;
            std::unique_ptr<OptionFeatureRef> poFeature = poServices->GetOptionFeature(oPath);
            // The value is fetched even when it is unspecified: the caller then gets the word with
            // the specified flag at 0.
            fSpecified = poFeature->GetValue(oValue, FeatureRef::UNSUPPORTED_FEATURE_ACCEPT);
            sValue = WordOfValue(poFeature->GetOptionCapabilities().get(),
                                 static_cast<const FeatureId&>(oPath.GetFeatureId()), oValue);
            // These two aliases read an unspecified value as the word "none".
            if (fNoneRule && !fSpecified)
            {
                // The flag becomes true as well, because "none" is a full answer here. An
                // unspecified value thus reads as "none" with 1 through such an alias, but as the
                // value's own word with 0 through the plain keyword.
                sValue = CVString(u"none");
                fSpecified = true;
            }
            break;
        }
        case AVTE_STRING:
            fSpecified = poServices->GetStringFeature(oPath)->GetValue(
                sValue, FeatureRef::UNSUPPORTED_FEATURE_ACCEPT);
            break;
        // Numbers and Booleans have their own read methods, and this one does not turn them into
        // text.
        default:
            return SettingsApiResult::kTypeMismatch;
    }
    *ppszValue = KeepOutputString(sValue);
    *pbSpecified = fSpecified ? 1 : 0;
    return S_OK;
}

HRESULT VelkorPrintDriverApiHandler::DoSetString(const WCHAR* pszKeyword, const WCHAR* pszValue)
{
    platform::PassHop("VelkorPrintDriverApiHandler::DoSetString");
    using settingsapi::HelperKind;
    // Asked before the pointers are checked, so a read-only caller gets the same answer whatever
    // it passes.
    if (IsReadOnly())
        return SettingsApiResult::kReadOnly;
    if (pszKeyword == nullptr || pszValue == nullptr)
        return E_POINTER;
    CVString sKeyword(pszKeyword);
    const CVString sValue(pszValue);
    bool fNoneRule = false;
    if (AttributeStringConverter().IsHelperAttribute(sKeyword))
    {
        const HelperKeyword oHelper = LookUpHelperKeyword(sKeyword);
        if (oHelper.eKind == HelperKind::Unknown)
            return SettingsApiResult::kUnknownKeyword;
        FeatureServices* poServices = nullptr;
        if (const HRESULT hr = GetFeatureServices(poServices); FAILED(hr))
            return hr;
        // The helpers with a method of their own return directly and skip the checks further down.
        // A write-only helper has no case here: it takes the default branch and is set through its
        // path like an alias.
        switch (oHelper.eKind)
        {
            case HelperKind::Stapling:
                return SetStaplingHelper(*poServices, sValue);
            case HelperKind::OutputColor:
                return SetOutputColorHelper(*poServices, sValue);
            case HelperKind::AccountingSystem:
                return SetAccountingHelper(*poServices, sValue);
            case HelperKind::SecurePrintOverride:
                return SetSecurePrintOverride(*poServices, sValue);
            case HelperKind::NUp:
                return SetNUpHelper(*poServices, sValue);
            case HelperKind::Banner:
                return SetBannerHelper(*poServices, sValue);
            default:
                fNoneRule = oHelper.eKind == HelperKind::NoneRule;
                sKeyword = oHelper.sPath;
                break;
        }
    }
    FeatureServices* poServices = nullptr;
    FeatureIdWithContext oPath;
    if (const HRESULT hr = ResolveSupportedKeyword(sKeyword, poServices, oPath); FAILED(hr))
        return hr;
    switch (SyntaxOf(oPath))
    {
        case AVTE_OPTION:
        {
            // The reference object is kept in a local because the capability check and the final
            // SetValue both work on it.
            std::unique_ptr<OptionFeatureRef> poFeature = poServices->GetOptionFeature(oPath);
            // These two aliases take the word "none" for an unspecified value.
            if (fNoneRule && sValue == CVString(u"none"))
            {
                poFeature->SetIsSpecified(false, false);
                return S_OK;
            }
            std::unique_ptr<const OptionCapability> poCapability =
                poFeature->GetOptionCapabilities();
            const auto& rFeature = static_cast<const FeatureId&>(oPath.GetFeatureId());
            ValueId oValue;
            // A keyword first, so that a stored id keeps naming its value;
            // then a name the feature lists.
            if (ValueId::DoesValueIdExist(rFeature, sValue))
                oValue = ValueId::GetValueIdForStringValue(rFeature, sValue);
            else if (std::optional<ValueId> oNamed =
                         poCapability ? ListedValueNamed(*poCapability, sValue) : std::nullopt;
                     oNamed)
                oValue = *oNamed;
            else if (poCapability && poCapability->SupportsUserDefinedValues())
                oValue = ValueId::CreateNewValue(rFeature, sValue, kNewValueBase);
            else
                return SettingsApiResult::kUnknownValue;
            // Knowing the value is not enough: a keyword can exist for the feature while this
            // printer or the present settings do not offer it. A feature without capabilities ends
            // here too, since nothing confirms the value.
            if (!poCapability || !poCapability->ValueIsSupported(oValue))
                return SettingsApiResult::kValueNotSupported;
            poFeature->SetValue(oValue, true, false);
            return S_OK;
        }
        case AVTE_STRING:
        {
            // A text is held to its capability's numbers of characters when
            // it is set: one too long for the session's DEVMODE would
            // otherwise be taken here and fail only at Apply.
            std::unique_ptr<StringFeatureRef> poFeature = poServices->GetStringFeature(oPath);
            if (std::unique_ptr<const StringCapability> poCapability =
                    poFeature->GetStringCapabilities())
            {
                // Counts UTF-16 units, so a character outside the basic plane counts as two. Both
                // limits are inclusive: with a maximum of 32, a text of 32 is taken and one of 33
                // is refused. Without a capability no length is checked.
                const auto cch = static_cast<std::int64_t>(sValue.GetView().size());
                if (cch < poCapability->GetMinCharacters() ||
                    cch > poCapability->GetMaxCharacters())
                    return SettingsApiResult::kOutOfRange;
            }
            poFeature->SetValue(sValue);
            return S_OK;
        }
        default:
            return SettingsApiResult::kTypeMismatch;
    }
}

HRESULT VelkorPrintDriverApiHandler::DoGetInt(const WCHAR* pszKeyword, std::int32_t* piValue,
                                              BYTE* pbSpecified)
{
    // The number and Boolean methods and the unspecify method answer E_FAIL for a null pointer,
    // where the text methods answer E_POINTER. Callers may depend on either, so keep them apart.
    if (pszKeyword == nullptr || piValue == nullptr || pbSpecified == nullptr)
        return E_FAIL;
    FeatureServices* poServices = nullptr;
    FeatureIdWithContext oPath;
    if (const HRESULT hr = ResolveSupportedKeyword(CVString(pszKeyword), poServices, oPath);
        FAILED(hr))
        return hr;
    // The kind is tested before the protection, so a protected feature that is no number answers
    // with the mismatch. Helper keywords are not translated here; the keyword goes straight to the
    // path lookup.
    if (SyntaxOf(oPath) != AVTE_INTEGER)
        return SettingsApiResult::kTypeMismatch;
    if (IsProtected(oPath))
        return SettingsApiResult::kProtected;
    int iValue = 0;
    const bool fSpecified = poServices->GetIntegerFeature(oPath)->GetValue(
        iValue, FeatureRef::UNSUPPORTED_FEATURE_ACCEPT);
    *piValue = iValue;
    *pbSpecified = fSpecified ? 1 : 0;
    return S_OK;
}

HRESULT VelkorPrintDriverApiHandler::DoSetInt(const WCHAR* pszKeyword, std::int32_t iValue)
{
    if (IsReadOnly())
        return SettingsApiResult::kReadOnly;
    if (pszKeyword == nullptr)
        return E_FAIL;
    FeatureServices* poServices = nullptr;
    FeatureIdWithContext oPath;
    if (const HRESULT hr = ResolveSupportedKeyword(CVString(pszKeyword), poServices, oPath);
        FAILED(hr))
        return hr;
    if (SyntaxOf(oPath) != AVTE_INTEGER)
        return SettingsApiResult::kTypeMismatch;
    std::unique_ptr<IntegerFeatureRef> poFeature = poServices->GetIntegerFeature(oPath);
    if (std::unique_ptr<const RangeCapability> poRange = poFeature->GetRangeCapabilities())
    {
        int iMinimum = 0;
        int iMaximum = 0;
        poRange->GetRangeValues(iMinimum, iMaximum);
        // Both ends are allowed: a range of 1 to 99 takes 1 and 99 and refuses 0 and 100. The
        // value is refused, not moved to the nearest limit, and a feature without a range takes
        // the number unchecked.
        if (iValue < iMinimum || iValue > iMaximum)
            return SettingsApiResult::kOutOfRange;
    }
    poFeature->SetValue(iValue);
    return S_OK;
}

HRESULT VelkorPrintDriverApiHandler::DoGetBoolean(const WCHAR* pszKeyword, BYTE* pbValue,
                                                  BYTE* pbSpecified)
{
    if (pszKeyword == nullptr || pbValue == nullptr || pbSpecified == nullptr)
        return E_FAIL;
    FeatureServices* poServices = nullptr;
    FeatureIdWithContext oPath;
    if (const HRESULT hr = ResolveSupportedKeyword(CVString(pszKeyword), poServices, oPath);
        FAILED(hr))
        return hr;
    // A feature of another kind is no Boolean: the mismatch is said, as the
    // number and text reads say it.
    if (SyntaxOf(oPath) != AVTE_BOOLEAN)
        return SettingsApiResult::kTypeMismatch;
    // The value goes through a local bool because the interface hands out bytes; both bytes are
    // exactly 0 or 1 and are written only after the read has returned.
    bool fValue = false;
    const bool fSpecified = poServices->GetBooleanFeature(oPath)->GetValue(
        fValue, FeatureRef::UNSUPPORTED_FEATURE_ACCEPT);
    *pbValue = fValue ? 1 : 0;
    *pbSpecified = fSpecified ? 1 : 0;
    return S_OK;
}

HRESULT VelkorPrintDriverApiHandler::DoSetBoolean(const WCHAR* pszKeyword, BOOL fValue)
{
    if (IsReadOnly())
        return SettingsApiResult::kReadOnly;
    if (pszKeyword == nullptr)
        return E_FAIL;
    FeatureServices* poServices = nullptr;
    FeatureIdWithContext oPath;
    if (const HRESULT hr = ResolveSupportedKeyword(CVString(pszKeyword), poServices, oPath);
        FAILED(hr))
        return hr;
    if (SyntaxOf(oPath) != AVTE_BOOLEAN)
        return SettingsApiResult::kTypeMismatch;
    // Any nonzero BOOL counts as true, so 1 and -1 set the same value.
    poServices->GetBooleanFeature(oPath)->SetValue(fValue != 0);
    return S_OK;
}

HRESULT VelkorPrintDriverApiHandler::DoUnspecify(const WCHAR* pszKeyword)
{
    using settingsapi::HelperKind;
    if (IsReadOnly())
        return SettingsApiResult::kReadOnly;
    if (pszKeyword == nullptr)
        return E_FAIL;
    FeatureServices* poServices = nullptr;
    // Asked for before the keyword is looked at, so without a session even an unknown keyword
    // answers kNoSession, unlike in the text read.
    if (const HRESULT hr = GetFeatureServices(poServices); FAILED(hr))
        return hr;
    CVString sKeyword(pszKeyword);
    if (AttributeStringConverter().IsHelperAttribute(sKeyword))
    {
        const HelperKeyword oHelper = LookUpHelperKeyword(sKeyword);
        switch (oHelper.eKind)
        {
            case HelperKind::Unknown:
                return SettingsApiResult::kUnknownKeyword;
            // For these three helpers there is no unspecify operation, so the call fails without
            // changing anything; the settings behind them can still be unspecified by their own
            // keywords.
            case HelperKind::Stapling:
            case HelperKind::OutputColor:
            case HelperKind::NUp:
                return E_FAIL;
            case HelperKind::AccountingSystem:
                return UnspecifyAccountingHelper(*poServices);
            case HelperKind::SecurePrintOverride:
                return UnspecifySecurePrintOverride(*poServices);
            case HelperKind::Banner:
                return UnspecifyBannerHelper(*poServices);
            default:
                sKeyword = oHelper.sPath;
                break;
        }
    }
    FeatureIdWithContext oPath;
    if (!ToPath(sKeyword, oPath))
        return SettingsApiResult::kUnknownKeyword;
    if (!poServices->IsFeatureSupported(oPath, true))
        return SettingsApiResult::kNotSupported;
    // Works on the general feature reference, so no kind is tested: text, number, Boolean and
    // option features are unspecified alike.
    poServices->GetFeature(oPath)->SetIsSpecified(false, false);
    return S_OK;
}

HRESULT VelkorPrintDriverApiHandler::GetStringOrKeywordValue(const WCHAR* pszKeyword,
                                                             const WCHAR** ppszValue,
                                                             BYTE* pbSpecified) noexcept
{
    return QD_GUARDED("GetStringOrKeywordValue",
                      { return DoGetString(pszKeyword, ppszValue, pbSpecified); });
}

HRESULT VelkorPrintDriverApiHandler::SetStringOrKeywordValue(const WCHAR* pszKeyword,
                                                             const WCHAR* pszValue) noexcept
{
    const HRESULT hr =
        QD_GUARDED("SetStringOrKeywordValue", { return DoSetString(pszKeyword, pszValue); });
    // Only accepted changes go into the list, in the order of the calls. The words are kept as the
    // caller gave them, so that ApplyOnTopOfStored can pass them through the same checks against
    // newer settings.
    if (SUCCEEDED(hr))
        RecordChange(SessionChange::Kind::String, pszKeyword, pszValue);
    return hr;
}

HRESULT VelkorPrintDriverApiHandler::GetIntValue(const WCHAR* pszKeyword, std::int32_t* piValue,
                                                 BYTE* pbSpecified) noexcept
{
    return QD_GUARDED("GetIntValue", { return DoGetInt(pszKeyword, piValue, pbSpecified); });
}

HRESULT VelkorPrintDriverApiHandler::SetIntValue(const WCHAR* pszKeyword,
                                                 std::int32_t iValue) noexcept
{
    const HRESULT hr = QD_GUARDED("SetIntValue", { return DoSetInt(pszKeyword, iValue); });
    if (SUCCEEDED(hr))
        RecordChange(SessionChange::Kind::Int, pszKeyword, nullptr, iValue);
    return hr;
}

HRESULT VelkorPrintDriverApiHandler::GetBooleanValue(const WCHAR* pszKeyword, BYTE* pbValue,
                                                     BYTE* pbSpecified) noexcept
{
    return QD_GUARDED("GetBooleanValue",
                      { return DoGetBoolean(pszKeyword, pbValue, pbSpecified); });
}

HRESULT VelkorPrintDriverApiHandler::SetBooleanValue(const WCHAR* pszKeyword, BOOL fValue) noexcept
{
    const HRESULT hr = QD_GUARDED("SetBooleanValue", { return DoSetBoolean(pszKeyword, fValue); });
    // The BOOL is kept as a number in the change's iValue and goes back through SetBooleanValue on
    // a replay.
    if (SUCCEEDED(hr))
        RecordChange(SessionChange::Kind::Boolean, pszKeyword, nullptr, fValue);
    return hr;
}

HRESULT VelkorPrintDriverApiHandler::UnspecifyAttribute(const WCHAR* pszKeyword) noexcept
{
    const HRESULT hr = QD_GUARDED("UnspecifyAttribute", { return DoUnspecify(pszKeyword); });
    if (SUCCEEDED(hr))
        RecordChange(SessionChange::Kind::Unspecify, pszKeyword);
    return hr;
}

// ---- applying ----------------------------------------------------------------------

HRESULT VelkorPrintDriverApiHandler::DoApply()
{
    platform::PassHop("VelkorPrintDriverApiHandler::DoApply");
    if (IsReadOnly())
        return SettingsApiResult::kReadOnly;
    FeatureServices* poServices = nullptr;
    if (const HRESULT hr = GetFeatureServices(poServices); FAILED(hr))
        return hr;
    // The model is told of the OK before anything is written, so that changes it makes in answer
    // to the event are still included in what the cases below store.
    poServices->ProcessEvent(EventNotification(EventId(EVENT_DRIVER_UI_MAIN_OK)));
    WorkflowObjectWithReusableDataModel& rWorkflow = *m_poWorkflow;
    switch (m_dwKind)
    {
        case SETTINGS_SESSION_PREFERENCES:
        case SETTINGS_SESSION_DEFAULTS:
            return ApplyStoredDevmode(*poServices);
        case SETTINGS_SESSION_PROPERTIES:
            // The printer's settings are its driver data: a refused write is
            // the session's failure, as a refused DEVMODE is for the others.
            try
            {
                // This session kind has no DEVMODE and needs neither the comparison nor the lock
                // that the stored DEVMODE kinds go through.
                rWorkflow.UpdateRegistryWithDataModelData();
            }
            catch (const VelkorException&)
            {
                return FromLastError();
            }
            return S_OK;
        case SETTINGS_SESSION_DEVMODE:
            // The companions are brought into step first so that the update writes their final
            // values. The public fields are filled in after the update, which would otherwise have
            // the last word on them. Nothing reaches the caller's buffer until all three steps are
            // done.
            m_oCompanions.KeepInStep(*poServices);
            rWorkflow.UpdatePublicAndPrivateDevmodeWithDataModelData();
            if (DEVMODEW* poDevmode = SessionDevmode(); poDevmode != nullptr)
                WriteChangedPublicFields(*poServices, *poDevmode);
            // The copy has the caller's own dmSize + dmDriverExtra bytes.
            std::memcpy(m_poCallerDevmode, m_oDevmode.data(), m_oDevmode.size());
            return S_OK;
        default:
            return E_FAIL;
    }
}

namespace
{

/// The lock of a printer's stored settings, held while one Apply compares
/// and writes them: one name for every process of this machine.
class StoredSettingsLock final
{
public:
    explicit StoredSettingsLock(const std::u16string& sPrinter)
        : m_hMutex(platform::CreateMutex(u"qdriver-stored-settings-" + sPrinter, false))
    {
        if (m_hMutex != nullptr)
        {
            // Waits without a time limit, so an Apply stands still as long as another one holds
            // the printer's lock. An abandoned mutex also counts as owned: its holder ended
            // without releasing it, and ownership has passed to this thread.
            const DWORD dw = platform::WaitForMutex(m_hMutex, INFINITE);
            m_fOwned = dw == WAIT_OBJECT_0 || dw == WAIT_ABANDONED;
        }
    }
    // A copy would release and close the same mutex a second time, so copying is ruled out.
    StoredSettingsLock(const StoredSettingsLock&) = delete;
    StoredSettingsLock& operator=(const StoredSettingsLock&) = delete;
    ~StoredSettingsLock()
    {
        // Releasing is tied to ownership and closing to the handle, because a failed wait leaves a
        // handle that must be closed but not released.
        if (m_fOwned)
            platform::ReleaseMutex(m_hMutex);
        if (m_hMutex != nullptr)
            platform::CloseMutex(m_hMutex);
    }
    // False both when the mutex could not be created and when the wait failed; the caller has to
    // ask before it relies on the lock.
    bool IsHeld() const { return m_fOwned; }

private:
    HANDLE m_hMutex;
    bool m_fOwned = false;
};

}  // namespace

void VelkorPrintDriverApiHandler::RecordChange(SessionChange::Kind eKind, const WCHAR* pszKeyword,
                                               const WCHAR* pszValue, std::int32_t iValue) noexcept
{
    // Runs after the change is already in the model, so running out of memory must not turn the
    // caller's success into a failure. Null texts are kept as empty strings, since a std string
    // cannot be built from a null pointer.
    try
    {
        m_voChanges.push_back({eKind, pszKeyword != nullptr ? pszKeyword : u"",
                               pszValue != nullptr ? pszValue : u"", iValue});
    }
    catch (const std::bad_alloc&)
    {
        // From now on the list lacks a change and must not be replayed. The session itself still
        // holds the change and can apply it as long as the stored settings have not been altered
        // by others.
        m_fChangesComplete = false;
    }
}

ByteBuffer VelkorPrintDriverApiHandler::StoredDevmode()
{
    // Uses the same choice of level as the write in ApplyStoredDevmode; reading one level and
    // writing the other would make the comparison meaningless.
    return DefaultDevmode(m_hPrinter, m_sPrinter.c_str(),
                          m_dwKind == SETTINGS_SESSION_PREFERENCES ? 9 : 8);
}

HRESULT VelkorPrintDriverApiHandler::ApplyStoredDevmode(FeatureServices& rServices)
{
    // Two sessions of one printer applied at once would each write their
    // whole DEVMODE, and the later would drop the earlier's changes: the
    // compare and the write are one step under the printer's lock.
    std::optional<StoredSettingsLock> ooLock;
    // The nested session of ApplyOnTopOfStored skips this block: the outer Apply still holds the
    // lock in this frame, and a second comparison could only lead into another nesting.
    if (!m_fOnTopOfStored)
    {
        ooLock.emplace(m_sPrinter);
        if (!ooLock->IsHeld())
            return E_FAIL;
        // Compares all bytes. Sessions A and B both start from D0, and A applies D1. B's Apply
        // then reads D1, finds that it is not D0, and sets its own changes on top of D1 instead of
        // writing a DEVMODE built from D0.
        if (StoredDevmode() != m_oStoredAtStart)
            return ApplyOnTopOfStored();
    }
    m_oCompanions.KeepInStep(rServices);
    m_poWorkflow->UpdatePublicAndPrivateDevmodeWithDataModelData();
    if (DEVMODEW* poDevmode = SessionDevmode(); poDevmode != nullptr)
        WriteChangedPublicFields(rServices, *poDevmode);
    platform::PRINTER_INFO_9W oInfo{SessionDevmode()};
    // Level 9 stores the user's default and level 8 the printer's, matching the level the session
    // was loaded from.
    const DWORD dwLevel = m_dwKind == SETTINGS_SESSION_PREFERENCES ? 9 : 8;
    if (!m_oPrinter.SetPrinterInfo(m_hPrinter, dwLevel, reinterpret_cast<BYTE*>(&oInfo), 0))
        return FromLastError();
    // A later Apply of this session compares with what it wrote.
    m_oStoredAtStart = StoredDevmode();
    return S_OK;
}

HRESULT VelkorPrintDriverApiHandler::ApplyOnTopOfStored()
{
    // Replaying an incomplete list would store settings without one of the caller's changes and
    // still report success, so the Apply is refused instead.
    if (!m_fChangesComplete)
        return SettingsApiResult::kChangedMeanwhile;
    // A session of the settings as they are stored now, given this
    // session's changes as the caller gave them: what it writes is what the
    // data model makes of both.
    VelkorPrintDriverApiHandler* po = new VelkorPrintDriverApiHandler();
    // Gives up the only reference on each way out, exceptions included. The nested object's
    // destructor then cancels its session and closes its own printer handle.
    struct Releaser
    {
        VelkorPrintDriverApiHandler* po;
        ~Releaser() { po->Release(); }
    } oReleaser{po};
    po->m_fOnTopOfStored = true;
    // Passed on before a keyword call can load the nested data model, so that both sessions build
    // theirs in the same way.
    po->m_poWorkflow->SetFeatureManagerMaker(m_poWorkflow->GetFeatureManagerMaker());
    // Reached only from the two stored DEVMODE kinds, so the null for the caller's DEVMODE is
    // never read. The nested session loads the settings as they are now, with the outer Apply
    // still holding the lock.
    HRESULT hr = po->CreateSession(u"Apply", m_dwKind, m_iCaller, m_sPrinter.c_str(), nullptr);
    // The first change that is refused ends the loop. As nothing is stored before the Apply at the
    // end, a change that no longer fits the new settings leaves the printer as it was.
    for (std::size_t i = 0; SUCCEEDED(hr) && i < m_voChanges.size(); ++i)
    {
        const SessionChange& o = m_voChanges[i];
        const WCHAR* pszKeyword = o.sKeyword.c_str();
        switch (o.eKind)
        {
            case SessionChange::Kind::String:
                hr = po->SetStringOrKeywordValue(pszKeyword, o.sValue.c_str());
                break;
            case SessionChange::Kind::Int:
                hr = po->SetIntValue(pszKeyword, o.iValue);
                break;
            case SessionChange::Kind::Boolean:
                hr = po->SetBooleanValue(pszKeyword, o.iValue);
                break;
            case SessionChange::Kind::Unspecify:
                hr = po->UnspecifyAttribute(pszKeyword);
                break;
            case SessionChange::Kind::RestoreDefaults:
                hr = po->RestoreDefaults();
                break;
            // The start and end marks are replayed at their places in the list, so the same
            // changes are grouped as in the first session.
            case SessionChange::Kind::BeginMassSet:
                hr = po->BeginMassSet();
                break;
            case SessionChange::Kind::EndMassSet:
                hr = po->EndMassSet();
                break;
        }
    }
    if (FAILED(hr))
        return SettingsApiResult::kChangedMeanwhile;
    // This session's own m_oStoredAtStart is not renewed here. A later Apply that still finds the
    // stored settings different takes this way again and replays the whole list, including the
    // changes made since.
    return po->Apply();
}

void VelkorPrintDriverApiHandler::WriteChangedPublicFields(FeatureServices& rServices,
                                                           DEVMODEW& roDevmode)
{
    // The fields lie before dmFormName in every DEVMODE that has them.
    if (m_oCompanions.CoreSettingsInDataModel() ||
        roDevmode.dmSize < offsetof(DEVMODEW, dmFormName))
        return;
    for (const PublicCompanions::Pair& o : m_oCompanions.GetPairs())
    {
        int iValue = 0;
        // Only a changed setting is written. For the others the DEVMODE keeps its field and its
        // dmFields bit as they were.
        if (!m_oCompanions.ChangedValue(rServices, o, iValue))
            continue;
        // The public fields' own values (a value they cannot hold is left out).
        switch (o.iFeature)
        {
            case kFeatureCopies:
                // dmCopies is a signed 16-bit field: 32767 still fits, while 32768 would turn
                // negative. The value and its dmFields bit are set together, because a reader
                // ignores a field whose bit is missing.
                if (iValue >= 1 && iValue <= 32767)
                {
                    roDevmode.dmCopies = static_cast<short>(iValue);
                    roDevmode.dmFields |= DM_COPIES;
                }
                break;
            case kFeatureSheetCollate:
                // The feature may have other values than these two. They have no counterpart in
                // dmCollate, so the field and its bit then stay untouched.
                if (iValue == kValueCollated || iValue == kValueUncollated)
                {
                    roDevmode.dmCollate = iValue == kValueCollated ? 1 : 0;
                    roDevmode.dmFields |= kDmCollate;
                }
                break;
            case kFeatureColorEffectsType:
                if (iValue == kValueColor || iValue == kValueMonochromeGrayscale)
                {
                    roDevmode.dmColor = iValue == kValueColor ? 2 : 1;
                    roDevmode.dmFields |= DM_COLOR;
                }
                break;
            case kFeatureSides:
                // Relies on the three identifiers being consecutive: one-sided gives 0 + 1 = 1,
                // the next one 1 + 1 = 2 for the long edge, and the last one 2 + 1 = 3 for the
                // short edge. Renumbering them would break both the range test and the sum.
                if (iValue >= kValueOneSided && iValue <= kValueTwoSidedShortEdge)
                {
                    roDevmode.dmDuplex = static_cast<short>(iValue - kValueOneSided + 1);
                    roDevmode.dmFields |= DM_DUPLEX;
                }
                break;
            default:
                break;
        }
    }
}

HRESULT VelkorPrintDriverApiHandler::Apply() noexcept
{
    return QD_GUARDED("Apply", { return DoApply(); });
}

HRESULT VelkorPrintDriverApiHandler::BeginMassSet() noexcept
{
    // Needs an open session and loads the data model if this is the first call. Read-only sessions
    // are not refused, since no setting is changed here.
    const HRESULT hr = QD_GUARDED("BeginMassSet", {
        FeatureServices* poServices = nullptr;
        if (const HRESULT hr = GetFeatureServices(poServices); FAILED(hr))
            return hr;
        poServices->BeginMassSet();
        return S_OK;
    });
    if (SUCCEEDED(hr))
        RecordChange(SessionChange::Kind::BeginMassSet, nullptr);
    return hr;
}

HRESULT VelkorPrintDriverApiHandler::EndMassSet() noexcept
{
    const HRESULT hr = QD_GUARDED("EndMassSet", {
        FeatureServices* poServices = nullptr;
        if (const HRESULT hr = GetFeatureServices(poServices); FAILED(hr))
            return hr;
        poServices->EndMassSet();
        return S_OK;
    });
    // Recorded like the start mark. Whether starts and ends match is not checked at this level;
    // the calls are passed on and replayed just as the caller made them.
    if (SUCCEEDED(hr))
        RecordChange(SessionChange::Kind::EndMassSet, nullptr);
    return hr;
}

HRESULT VelkorPrintDriverApiHandler::DoRestoreDefaults()
{
    if (IsReadOnly())
        return SettingsApiResult::kReadOnly;
    FeatureServices* poServices = nullptr;
    if (const HRESULT hr = GetFeatureServices(poServices); FAILED(hr))
        return hr;
    // The device settings have a reset event of their own, and the paper step below belongs to the
    // DEVMODE sessions alone.
    if (m_dwKind == SETTINGS_SESSION_PROPERTIES)
    {
        poServices->ProcessEvent(EventNotification(EventId(EVENT_DRIVER_DEFAULT_ALL)));
        return S_OK;
    }
    // The paper goes back to the locale's; a printer without the fit-to-size
    // setting keeps its own.
    DoSetString(u"fit-to-new-size.alias", IsLetterPaperLocale() ? u"na-letter" : u"iso-a4");
    // The paper was set through DoSetString and not through the public method, so it leaves no
    // entry of its own in the change list. The single RestoreDefaults entry covers both steps, and
    // a replay runs them again in this order.
    poServices->ProcessEvent(EventNotification(EventId(EVENT_DRIVER_UI_DEFAULT_ALL)));
    return S_OK;
}

HRESULT VelkorPrintDriverApiHandler::RestoreDefaults() noexcept
{
    const HRESULT hr = QD_GUARDED("RestoreDefaults", { return DoRestoreDefaults(); });
    if (SUCCEEDED(hr))
        RecordChange(SessionChange::Kind::RestoreDefaults, nullptr);
    return hr;
}

HRESULT VelkorPrintDriverApiHandler::GetVersionInformation(
    const SettingsApiVersionRecord** ppoRecord) noexcept
{
    // Works without a session, as the record is filled in the constructor. The caller gets a
    // pointer to a member, which is good only while it holds a reference to this object.
    if (ppoRecord == nullptr)
        return E_POINTER;
    *ppoRecord = &m_oVersion;
    return S_OK;
}
