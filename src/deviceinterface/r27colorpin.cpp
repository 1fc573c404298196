// The colour access PIN of a Quorin printer.
#include "deviceinterface/r27colorpin.h"

#include "datamodel/attributes/featureid.h"
#include "datamodel/attributes/featureidlist.h"
#include "datamodel/attributes/featureidwithcontext.h"
#include "datamodel/attributes/valueid.h"
#include "datamodel/capabilities/icapabilitiesintegrator.h"
#include "datamodel/featureref/optionfeatureref.h"
#include "datamodel/featureref/stringfeatureref.h"
#include "datamodel/notifications/eventnotification.h"
#include "datamodel/notifications/featurechangeid.h"
#include "datamodel/notifications/featurechangenotification.h"
#include "datamodel/notifications/notificationbundle.h"
#include "datamodel/notifications/observerpriority.h"
#include "datamodel/settings/datamodelobserverinterfaces.h"
#include "datamodel/settings/featureservices.h"
#include "deviceinterface/deviceendpoints.h"
#include "deviceinterface/devicelink.h"
#include "deviceinterface/devicepage.h"
#include "platform/events/namedevent.h"
#include "utilities/debuggingandexceptions/basicexecutioncontext.h"
#include "utilities/debuggingandexceptions/executioncontextlifetime.h"
#include "utilities/utilitiesdll/ownedcriticalresource.h"
#include "utilities/xmlparser/xmldomnode.h"

#include <chrono>
#include <exception>
#include <thread>

namespace
{

using namespace DataModelIds;

constexpr int VAL_QUORIN = VAL_VDRV_QUORIN;
constexpr DWORD s_dwTimeout = 10000;
constexpr LONG s_lRefreshRate = 100000000;

FeatureIdWithContext Path(const char16_t* psz)
{
    FeatureIdWithContext o;
    o.PushSetting(FeatureId(CVString(psz)));
    return o;
}

ValueId Value(const char16_t* pszFeature, const char16_t* pszValue)
{
    return ValueId::GetValueIdForStringValue(FeatureId(CVString(pszFeature)), CVString(pszValue));
}

// Asks the feature services at run time, so the answer can differ between calls and is not kept
// here.
bool Supported(FeatureServices& o, const char16_t* pszFeature)
{
    return o.IsFeatureSupported(Path(pszFeature), true);
}

/// The option's value when it is specified, else "unspecified".
ValueId OptionValue(FeatureServices& o, const char16_t* pszFeature)
{
    // Callers can compare the result directly: a feature without a value gives VAL_UNSPECIFIED,
    // not an error.
    ValueId oValue;
    if (!o.GetOptionFeature(Path(pszFeature))
             ->GetValue(oValue, FeatureRef::UNSUPPORTED_FEATURE_ACCEPT))
        return ValueId(VAL_UNSPECIFIED);
    return oValue;
}

}  // namespace

R27ColorPin::R27ColorPin()
    : ThreadedBidi(EVENT_UPDATE_R27_COLOR_PIN_DATA, DATA_MODEL_MODE_NON_BLOCKING,
                   CVString(s_pszCacheValueName), s_dwCommonCacheSeed, 600)
{
    SetRefreshRate(s_lRefreshRate);
    // The event must stay signalled once set, because IsPinEntered polls it and Download waits on
    // it; one that reset itself after a wait would forget that a PIN had arrived.
    m_hPinEvent = platform::CreateEvent(true, false, u"");
}

R27ColorPin::~R27ColorPin()
{
    // The threads must end before the handle is closed, since Download may still be waiting on it.
    ShutDownThreads();
    if (m_hPinEvent != nullptr)
        platform::CloseEvent(m_hPinEvent);
}

bool R27ColorPin::ProceedWithBidi()
{
    const double dVersion = GetProductData().GetPlatformVersion();
    // Both ends of the version range count, so 3.5 and 3.6 pass and 3.7 does not.
    const bool bProceed = GetProductData().GetControllerFamily(true) == VAL_QUORIN &&
                          dVersion >= 3.5 && dVersion <= 3.6;
    // Remembered for RegisterForCurrentSettingsChanges, which sees a refusal only if this check
    // ran before it.
    m_bProceedRefused = !bProceed;
    return bProceed;
}

// Used by ProcessNotification when the PIN setting is read as empty. A PIN already held in m_sPin
// is not replaced by this call.
void R27ColorPin::SetDefaultPin(const CVString& sPin)
{
    OwnedCriticalResource oLock(GetLock(), __FILE__, __LINE__, false);
    m_sDefaultPin = sPin;
}

bool R27ColorPin::IsPinEntered() const
{
    // A zero timeout makes this a poll that returns at once, whether or not the event is
    // signalled.
    HANDLE h = m_hPinEvent;
    return h != nullptr && platform::WaitForEvents(1, &h, 0) == WAIT_OBJECT_0;
}

void R27ColorPin::RegisterForCurrentSettingsChanges(DataModelObserverInterfaces* poObservers)
{
    if (poObservers == nullptr || m_bProceedRefused)
        return;
    // These are the three settings that ProcessNotification copies into members; another one needs
    // a branch there as well as an entry here.
    for (const char16_t* psz :
         {u"vdrv-login-name", u"vdrv-device-bidi-ip-address", u"vdrv-color-access"})
        poObservers->RegisterObserver(*this, SETTINGS_CURRENT, Path(psz),
                                      FeatureChangeId(FEAT_CHANGE_VALUE_CHANGED),
                                      OBSERVER_PRIORITY_FEATURE_SYNC);
}

// Keeps login, address and PIN up to date and decides what a change sets off: with communication
// on, the first complete PIN releases the waiting Download and later changes ask for a fresh
// answer; with it off, only the PIN display option is set.
void R27ColorPin::ProcessNotification(const INotification& oNotification, std::uint32_t uiPriority)
{
    FeatureServices* poServices = GetFeatureServices();
    const auto* poBundle = dynamic_cast<const NotificationBundle*>(&oNotification);
    if (poBundle != nullptr && poServices != nullptr)
    {
        for (NotificationBundleIterator it = poBundle->GetIterator(); it.MoreNotifications();)
        {
            const auto* poChange = dynamic_cast<const FeatureChangeNotification*>(&it.GetNext());
            if (poChange == nullptr ||
                poChange->GetSettingsInstanceId().GetSettingsEnum() != SETTINGS_CURRENT)
                continue;
            const SettingIdWithContext& oPath = poChange->GetSettingIdWithContext();
            // Changes at job level, and settings that are not plain features, yield null here and
            // are skipped.
            const auto* poFeature =
                oPath.IsFeatJob() ? nullptr : dynamic_cast<const FeatureId*>(&oPath.GetSetting());
            if (poFeature == nullptr)
                continue;
            const FeatureId oLogin{CVString(u"vdrv-login-name")};
            const FeatureId oAddress{CVString(u"vdrv-device-bidi-ip-address")};
            const FeatureId oPin{CVString(u"vdrv-color-access")};
            const auto Read = [poServices](const char16_t* psz)
            {
                CVString sValue;
                poServices->GetStringFeature(Path(psz))->GetValue(
                    sValue, FeatureRef::UNSUPPORTED_FEATURE_ACCEPT);
                return sValue;
            };
            CVString sLogin;
            CVString sAddress;
            CVString sPin;
            {
                // Download reads these members from its own thread. The copies taken at the end
                // let the rest of the loop run without the lock; ShutDownThreads, for one, could
                // otherwise wait for a Download that itself waits for this lock.
                OwnedCriticalResource oLock(GetLock(), __FILE__, __LINE__, false);
                if (*poFeature == oLogin)
                    m_sLoginName = Read(u"vdrv-login-name");
                else if (*poFeature == oAddress)
                    m_sAddress = Read(u"vdrv-device-bidi-ip-address");
                else if (*poFeature == oPin)
                {
                    m_sPin = Read(u"vdrv-color-access");
                    if (m_sPin.IsEmpty())
                        m_sPin = m_sDefaultPin;
                }
                sLogin = m_sLoginName;
                sAddress = m_sAddress;
                sPin = m_sPin;
            }
            // The printer cannot be asked without both, so a PIN that arrives first is just
            // stored, and the later login or address change carries on from here.
            if (sLogin.IsEmpty() || sAddress.IsEmpty())
                continue;
            const ValueId oBidi = OptionValue(*poServices, u"vdrv-device-bidi-communication");
            // An unspecified communication setting is handled like one that is off.
            if (oBidi.GetValueEnum() != VAL_UNSPECIFIED &&
                oBidi != Value(u"vdrv-device-bidi-communication", u"bidi-communication-off"))
            {
                if (!Supported(*poServices, u"vdrv-color-access"))
                {
                    ShutDownThreads();
                    continue;
                }
                // Only a PIN of exactly four characters goes on, so neither an empty nor a
                // half-typed one leads to a request.
                if (sPin.GetLength() != 4)
                    continue;
                // The first time, setting the event is enough, because Download is held up by it.
                // Afterwards the event is already set and a new answer has to be requested.
                if (!IsPinEntered())
                    platform::SetEvent(m_hPinEvent);
                else if (GetAfterDownloadPolicy() == 2)
                {
                    // Set before the update, because UpdateDataModelWithBidiInfo reads it to
                    // decide whether to switch to colour. A changed login or address gets here
                    // too, not just a new PIN.
                    m_bPinJustEntered = true;
                    UpdateImmediately();
                    if (!m_bAllowed)
                        poServices->ProcessEvent(
                            EventNotification(EventId(EVENT_DRIVER_INVALID_COLOR_PIN)));
                }
            }
            else
                poServices->GetOptionFeature(Path(u"vdrv-ui-display-color-access-pin"))
                    ->SetValue(IsBlackAndWhiteOnly() ? Value(u"vdrv-ui-display-color-access-pin",
                                                             u"color-access-no-permission")
                                                     : Value(u"vdrv-ui-display-color-access-pin",
                                                             u"color-access-show_ui"),
                               true, false);
        }
    }
    // The base class receives every notification, including those that are not bundles and those
    // the loop skipped.
    ThreadedBidi::ProcessNotification(oNotification, uiPriority);
}

// bAllowed is both input and output: a page that is readable but does not settle the question
// returns true and leaves it alone, so the caller must initialise it.
bool R27ColorPin::ReadPage(const ByteBuffer& oPage, bool& bAllowed)
{
    if (oPage.empty() || !DevicePage::Holds(oPage, "<permissionSupport>"))
        return false;
    const DevicePage oDocument(oPage);
    if (oDocument.Root() == nullptr)
        return false;
    const std::unique_ptr<XmlDomNode> poVersion = oDocument.Below(u"version");
    const std::unique_ptr<XmlDomNode> poPrinter = oDocument.Below(u"printer");
    // Another version, or no printer element, counts as a page that was read but gave no decision.
    if (poVersion == nullptr || poVersion->GetTextValue() != CVString(u"0.1") ||
        poPrinter == nullptr)
        return true;
    const std::unique_ptr<XmlDomNode> poPinSet =
        DevicePage::Child(*poPrinter, u"colorAccessPinSet");
    if (poPinSet == nullptr)
        return true;
    if (poPinSet->GetTextValue() != CVString(u"Yes"))
    {
        bAllowed = true;  // no PIN set up: colour is free
        return true;
    }
    // Reached only when a PIN is set up. "Yes" grants colour, any other text denies it, and a
    // missing element keeps the earlier permission.
    if (const std::unique_ptr<XmlDomNode> poUser =
            DevicePage::Child(*poPrinter, u"userColorPermissions"))
        bAllowed = poUser->GetTextValue() == CVString(u"Yes");
    return true;
}

bool R27ColorPin::Download()
{
    const ExecutionContextLifetime oContext(std::make_unique<BasicExecutionContext>(
        ECIE_THREAD_R27_COLOR_PIN_DOWNLOAD, CVString(u"r27colorpin"),
        CVString(u"RunR27ColorPinDownload"), 402, false, CVString()));
    // Waits without a time limit for a PIN or for the stop event. Only the first handle gives
    // WAIT_OBJECT_0, so a stop ends the thread here without contacting the printer.
    const HANDLE ah[2] = {m_hPinEvent, GetStopEvent()};
    if (platform::WaitForEvents(2, ah, INFINITE) != WAIT_OBJECT_0)
        return false;
    try
    {
        CVString sAddress;
        CVString sLogin;
        CVString sPin;
        {
            // Takes one consistent set of the three under the lock, which is released before the
            // slow request so that ProcessNotification is not blocked by it.
            OwnedCriticalResource oLock(GetLock(), __FILE__, __LINE__, false);
            sAddress = m_sAddress;
            sLogin = m_sLoginName;
            sPin = m_sPin;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        const DeviceEndpoints oEndpoints(GetPortName());
        ByteBuffer oPage;
        const DWORD dwStatus = DeviceLink::DownloadHttpContent(
            GetStopEvent(), s_dwTimeout, oEndpoints.HttpAuthority(sAddress), CVString(s_pszPage),
            sLogin, sPin, oPage);
        if (dwStatus == 2)
            SetStopAfterDownload();
        // Starts from the current permission, so a page without a decision keeps it.
        bool bAllowed = m_bAllowed;
        if (dwStatus != 0 || !ReadPage(oPage, bAllowed))
            return false;
        // Stored before the flag below, because that flag tells UpdateDataModelWithBidiInfo to use
        // m_bAllowed in place of the cached value.
        m_bAllowed = bAllowed;
        m_bAnswerReceived = true;
        return true;
    }
    catch (const std::exception&)
    {
        return false;  // a page that cannot be read is a failed download
    }
}

std::shared_ptr<BidiDownload> R27ColorPin::RunDownloadThread()
{
    return StartDownload([this] { return Download(); });
}

void R27ColorPin::CreatePinOptions()
{
    FeatureServices* poServices = GetFeatureServices();
    ICapabilitiesIntegrator* poCaps = GetCapabilitiesIntegrator();
    // Runs its body once. The flag is set only at the end, so a call that comes before the
    // services or the capabilities are there is simply repeated at the next update.
    if (m_bOptionsCreated || poServices == nullptr || poCaps == nullptr ||
        !Supported(*poServices, u"vdrv-color-access"))
        return;
    const FeatureId oPinUi{CVString(u"vdrv-ui-display-color-access-pin")};
    FeatureIdList oList;
    oList.AddFeature(oPinUi.GetFeatureEnum());
    poCaps->AddListOfFeaturesSupportedCapability(FeatureIdWithContext(), oList, true);
    poCaps->AddListOfFeaturesRequiredCapability(FeatureIdWithContext(), oList, true);
    const char16_t* pszFeature = u"vdrv-ui-display-color-access-pin";
    // The option needs its three values before one can be selected, which is why both update
    // methods call this ahead of ShowPermission.
    poCaps->AddOptionsCapability(Path(pszFeature),
                                 {Value(pszFeature, u"color-access-no-permission"),
                                  Value(pszFeature, u"color-access-has-permission"),
                                  Value(pszFeature, u"color-access-show_ui")},
                                 false);
    m_bOptionsCreated = true;
}

// Without feature services, or with the setting unspecified, the answer is false and the
// permission is left as it was.
bool R27ColorPin::IsBlackAndWhiteOnly()
{
    FeatureServices* poServices = GetFeatureServices();
    return poServices != nullptr &&
           OptionValue(*poServices, u"vdrv-device-black-and-white-only") ==
               Value(u"vdrv-device-black-and-white-only", u"black-and-white-only-enabled");
}

// Chooses between two of the three values; the one that shows the PIN prompt is set only by
// ProcessNotification.
void R27ColorPin::ShowPermission(bool bAllowed)
{
    FeatureServices* poServices = GetFeatureServices();
    if (poServices == nullptr)
        return;
    const char16_t* pszFeature = u"vdrv-ui-display-color-access-pin";
    poServices->GetOptionFeature(Path(pszFeature))
        ->SetValue(Value(pszFeature,
                         bAllowed ? u"color-access-has-permission" : u"color-access-no-permission"),
                   true, false);
}

bool R27ColorPin::UpdateDataModelWithCachedBidiInfo()
{
    CreatePinOptions();
    // A black-and-white-only device overrides whatever permission the cache holds.
    if (IsBlackAndWhiteOnly())
        m_bCachedAllowed = false;
    ShowPermission(m_bCachedAllowed);
    return true;
}

bool R27ColorPin::UpdateDataModelWithBidiInfo()
{
    // Until a page has been read, m_bAllowed is no answer from the printer, so the cached
    // permission is shown.
    if (!m_bAnswerReceived)
        return UpdateDataModelWithCachedBidiInfo();
    CreatePinOptions();
    if (IsBlackAndWhiteOnly())
        m_bAllowed = false;
    ShowPermission(m_bAllowed);
    FeatureServices* poServices = GetFeatureServices();
    // Colour is switched on only right after new access data was accepted; doing so at every
    // refresh would overwrite the user's own choice.
    if (m_bAllowed && m_bPinJustEntered && poServices != nullptr)
    {
        // Output correction comes first, and the colour effect is touched only where that feature
        // is not supported.
        if (Supported(*poServices, u"vdrv-color-output-correction"))
            poServices->GetOptionFeature(Path(u"vdrv-color-output-correction"))
                ->SetValue(Value(u"vdrv-color-output-correction", u"automatic"), true, false);
        else if (Supported(*poServices, u"color-effects-type"))
            poServices->GetOptionFeature(Path(u"color-effects-type"))
                ->SetValue(Value(u"color-effects-type", u"color"), true, false);
    }
    // Cleared after a refusal too, so a permission granted by some later refresh does not change
    // the colour settings.
    m_bPinJustEntered = false;
    return true;
}

bool R27ColorPin::ProvideCacheDataBytes(ByteBuffer& oPayload)
{
    // Returning false here keeps a permission that the printer never confirmed out of the cache.
    if (!m_bAnswerReceived)
        return false;
    // A 32-bit 1 or 0, low byte first, in the order UnpackCachedDataBytes puts it together.
    oPayload = ByteBuffer{static_cast<BYTE>(m_bAllowed ? 1 : 0), 0, 0, 0};
    return true;
}

bool R27ColorPin::UnpackCachedDataBytes(const ByteBuffer& oPayload)
{
    if (oPayload.empty())
        return false;
    std::uint32_t u = 0;
    // Accepts fewer than four bytes by taking the missing ones as zero, so a lone 1 still reads as
    // 1.
    for (std::size_t i = 0; i < 4 && i < oPayload.size(); ++i)
        u |= static_cast<std::uint32_t>(oPayload[i]) << (8 * i);
    // Only exactly 1 grants colour: the bytes 1, 1, 0, 0 give 257 and count as not allowed.
    m_bCachedAllowed = u == 1;
    return true;
}
