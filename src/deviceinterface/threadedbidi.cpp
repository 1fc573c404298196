// The base of the device-data objects: policies, cache, controller, hand-over
// through the message-only window, and the ordered stop of the threads.
#include "deviceinterface/threadedbidi.h"

#include "datamodel/notifications/eventnotification.h"
#include "datamodel/notifications/observerpriority.h"
#include "datamodel/settings/datamodelobserverinterfaces.h"
#include "datamodel/settings/featureservices.h"
#include "deviceinterface/deviceendpoints.h"
#include "deviceinterface/devicelink.h"
#include "platform/events/namedevent.h"
#include "platform/windows/messagewindow.h"
#include "platform/windows/windowservices.h"
#include "utilities/debuggingandexceptions/velkorexceptionclasses.h"
#include "utilities/registry/datacache.h"
#include "utilities/utilitiesdll/velkorutilities.h"
#include "utilities/utilitiesdll/windowhelpers.h"

#include <chrono>
#include <system_error>

namespace
{

/// The registration of the window class "bidiMOW": the objects of all
/// threads create and destroy their windows one at a time, so that one
/// object's unregistering never meets another's registering.
std::mutex& WindowClassMutex()
{
    static std::mutex s_oMutex;
    return s_oMutex;
}
int g_iWindowClassUsers = 0;  // guarded by WindowClassMutex()

/// The present time as a FILETIME count (100 ns since 1601, UTC), on the
/// clock that the data cache dates its values with.
std::int64_t NowInFileTimeUnits()
{
    const auto iNs = std::chrono::duration_cast<std::chrono::nanoseconds>(
                         std::chrono::system_clock::now().time_since_epoch())
                         .count();
    return iNs / 100 + 116444736000000000ll;
}

bool IsValidPrinterHandle(HANDLE h)
{
    return h != nullptr && h != INVALID_HANDLE_VALUE;
}

}  // namespace

ThreadedBidi::ThreadedBidi(DataModelIds::EventEnum eEvent, _DataModelMode eDataModelMode,
                           const CVString& sCacheValueName, DWORD dwCacheSeed,
                           LONG lMaximumCacheAge)
    : m_sCacheValueName(sCacheValueName),
      m_dwCacheSeed(dwCacheSeed),
      m_eDataModelMode(eDataModelMode),
      m_eEvent(eEvent),
      m_lMaximumCacheAge(lMaximumCacheAge),
      m_oLock(s_pszLockName)
{
    {
        std::lock_guard<std::mutex> oLock(WindowClassMutex());
        CreateMessageWindow(CVString(s_pszWindowClass));
        if (IsMessageWindowActive())
            ++g_iWindowClassUsers;
    }
    m_hStopEvent = platform::CreateEvent(true, false, u"");
    m_hDataConsumedEvent = platform::CreateEvent(true, false, u"");
    m_hDataModelConnectedEvent = platform::CreateEvent(true, false, u"");
    m_hUpdateNowEvent = platform::CreateEvent(true, false, u"");
}

ThreadedBidi::~ThreadedBidi()
{
    // Subclasses stop the threads first; this only catches a subclass that did
    // not, before the events go.
    ShutDownThreads();
    for (HANDLE* ph :
         {&m_hStopEvent, &m_hDataConsumedEvent, &m_hDataModelConnectedEvent, &m_hUpdateNowEvent})
    {
        if (*ph != nullptr)
            platform::CloseEvent(*ph);
        *ph = nullptr;
    }
    m_hPrinter = nullptr;
    std::lock_guard<std::mutex> oLock(WindowClassMutex());
    if (IsMessageWindowActive())
    {
        DestroyMessageWindow();
        --g_iWindowClassUsers;
    }
}

int ThreadedBidi::GetWindowClassUsers()
{
    std::lock_guard<std::mutex> oLock(WindowClassMutex());
    return g_iWindowClassUsers;
}

// --- starting -----------------------------------------------------------------------

void ThreadedBidi::Initialize(_TerminationMode eMode, const CVString& sPortName,
                              ProductData* poProductData, bool bShortTimeout)
{
    m_bShortTimeout = bShortTimeout;
    if (HeldDownload() != nullptr || m_oController.joinable())
        return;

    if (poProductData != nullptr)
        m_oProductData.CopyFromAnother(*poProductData, false,
                                       CreateGreatestAccessHandleIfPossible(*poProductData));
    m_sPortName = sPortName;
    m_eTerminationMode = eMode;
    m_hPrinter = m_oProductData.GetAssociatedPrinterHandle();

    static constexpr DWORD s_adwPolicies[6][3] = {
        {1, 2, 0}, {1, 0, 1}, {0, 1, 0}, {0, 2, 2}, {3, 2, 2}, {2, 2, 1},
    };
    if (static_cast<DWORD>(eMode) <= 5)
    {
        m_dwAfterDownloadPolicy = s_adwPolicies[eMode][0];
        m_dwDownloadPolicy = s_adwPolicies[eMode][1];
        m_dwWaitPolicy = s_adwPolicies[eMode][2];
    }
    if (m_eDataModelMode == DATA_MODEL_MODE_DETACHED)
        m_dwAfterDownloadPolicy = 1;

    if (!ProceedWithBidi())
    {
        m_bProceed = false;
        return;
    }
    if (!m_sPortName.IsEmpty())
        m_sRegistryKey = VelkorUtilities::ConvertPortNameToRegistryKey(m_sPortName);
    else if (!AllowEmptyPortCaseToExecute())
        return;
    else
        m_sRegistryKey = u"PrinterPorts\\NO_PORT";

    const bool bCacheRead = RetrieveCachedBidiData();
    if (bCacheRead && (m_dwAfterDownloadPolicy == 2 || m_dwWaitPolicy != 1))
    {
        const std::int64_t llCacheTime = static_cast<std::int64_t>(
            (static_cast<std::uint64_t>(m_ftCacheTime.dwHighDateTime) << 32) |
            m_ftCacheTime.dwLowDateTime);
        // Whole seconds, rounded down: a cache dated in the future (the clock
        // was set back) has a negative age, even less than a second ahead, and
        // is stale rather than fresh for ever (IsCachedAnswerFresh).
        const std::int64_t llUnits = NowInFileTimeUnits() - llCacheTime;
        const std::int64_t llAgeSeconds =
            llUnits >= 0 ? llUnits / 10000000 : -((-llUnits + 9999999) / 10000000);
        if (IsCachedAnswerFresh(llAgeSeconds, m_lMaximumCacheAge))
            m_bStale = false;
    }

    if (m_dwDownloadPolicy == 0)
        return;

    if ((m_bStale && m_eDataModelMode == DATA_MODEL_MODE_DETACHED) ||
        (m_dwWaitPolicy == 0 && m_eDataModelMode != DATA_MODEL_MODE_NON_BLOCKING))
    {
        TakeOwnPrinterHandle(poProductData);
        std::shared_ptr<BidiDownload> poDownload = RunDownloadThread();
        HoldDownload(poDownload);
        if (poDownload != nullptr && WaitForDownloadOrStop(*poDownload))
            CacheBidiData();
        return;
    }
    if ((m_bStale && m_dwDownloadPolicy == 1) || m_dwDownloadPolicy == 2)
    {
        TakeOwnPrinterHandle(poProductData);
        try
        {
            m_bFirstDownloadHeld = false;
            m_bControllerRunning = true;
            m_oController = std::thread([this] { ControllerLoop(); });
            // A data model that connects right after must find the first
            // download held, to wait for it as the wait policy asks, however
            // late the controller's thread runs: holding it is the loop's
            // first step, and takes no time.
            while (!m_bFirstDownloadHeld.load() && m_bControllerRunning.load())
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        catch (const std::system_error&)
        {
            m_bControllerRunning = false;  // no thread: the cached answer stands
        }
    }
}

void ThreadedBidi::InitializeWithCapabilities(_TerminationMode eMode, const CVString& sPortName,
                                              ProductData* poProductData,
                                              ICapabilitiesIntegrator* poCapabilities)
{
    m_poCapabilities = poCapabilities;
    Initialize(eMode, sPortName, poProductData, false);
}

void ThreadedBidi::InitializeWithDataModel(_TerminationMode eMode, const CVString& sPortName,
                                           ProductData* poProductData,
                                           DataModelObserverInterfaces* poObservers,
                                           FeatureServices* poFeatureServices,
                                           ICapabilitiesIntegrator* poCapabilities)
{
    Initialize(eMode, sPortName, poProductData, false);
    UpdateDataModel(poObservers, poFeatureServices, poCapabilities);
}

void ThreadedBidi::TakeOwnPrinterHandle(ProductData* poProductData)
{
    if (poProductData == nullptr)
        return;
    m_oProductData.CopyFromAnother(*poProductData, true,
                                   CreateGreatestAccessHandleIfPossible(*poProductData));
    m_hPrinter = m_oProductData.GetAssociatedPrinterHandle();
}

// --- downloads ------------------------------------------------------------------------

bool ThreadedBidi::RunAndRecord(const std::function<bool()>& fnDownload)
{
    bool bResult = false;
    try
    {
        bResult = fnDownload();
    }
    catch (...)
    {
        bResult = false;  // a failed download; the result records it below
    }
    m_bSuccess = bResult;
    return bResult;
}

std::shared_ptr<BidiDownload> ThreadedBidi::StartDownload(std::function<bool()> fnDownload)
{
    const std::uint64_t ullGeneration = ++m_ullLastGeneration;
    return BidiDownload::Start(
        [this, fnDownload = std::move(fnDownload)]
        {
            m_oThreadToken.SetThreadToken();
            return RunAndRecord(fnDownload);
        },
        ullGeneration);
}

std::shared_ptr<BidiDownload> ThreadedBidi::RunDownloadOnConstructingThread(
    std::function<bool()> fnDownload)
{
    if (std::this_thread::get_id() != m_oConstructingThread)
        return StartDownload(std::move(fnDownload));
    const std::uint64_t ullGeneration = ++m_ullLastGeneration;
    return BidiDownload::RunHere([this, &fnDownload] { return RunAndRecord(fnDownload); },
                                 ullGeneration);
}

std::shared_ptr<BidiDownload> ThreadedBidi::HeldDownload() const
{
    std::lock_guard<std::mutex> oLock(m_oStateMutex);
    return m_poDownload;
}

void ThreadedBidi::HoldDownload(std::shared_ptr<BidiDownload> poDownload)
{
    std::shared_ptr<BidiDownload> poPrevious;
    {
        std::lock_guard<std::mutex> oLock(m_oStateMutex);
        poPrevious = std::move(m_poDownload);
        m_poDownload = std::move(poDownload);
    }
    // poPrevious is let go outside the lock: the last owner joins its thread.
}

bool ThreadedBidi::WaitForDownloadOrStop(const BidiDownload& oDownload) const
{
    while (!oDownload.Wait(s_dwPollInterval))
    {
        if (IsEventSet(m_hStopEvent))
            return false;
    }
    return true;
}

bool ThreadedBidi::IsEventSet(HANDLE hEvent) const
{
    return hEvent != nullptr && platform::WaitForEvents(1, &hEvent, 0) == WAIT_OBJECT_0;
}

int ThreadedBidi::WaitForEither(HANDLE hFirst, HANDLE hSecond, DWORD dwMilliseconds) const
{
    const HANDLE ah[2] = {hFirst, hSecond};
    const DWORD dwResult = platform::WaitForEvents(2, ah, dwMilliseconds);
    if (dwResult == WAIT_OBJECT_0 || dwResult == WAIT_OBJECT_0 + 1)
        return static_cast<int>(dwResult - WAIT_OBJECT_0);
    if (dwResult == WAIT_TIMEOUT)
        return -1;
    return 1;  // a failed wait reads as the stop event: nothing waits for ever
}

void ThreadedBidi::PostResultMessage()
{
    // At most one message of the object waits in the queue: while the owning
    // thread does not pump, the repeats merge into the one already there.
    if (m_bPostPending.exchange(true))
        return;
    if (!platform::PostMessage(GetWindowHandle(), kMessageOnlyWindowEventMessage, 0,
                               static_cast<LPARAM>(m_eEvent)))
        m_bPostPending = false;
}

void ThreadedBidi::ControllerLoop()
{
    for (;;)
    {
        // 1. A download.
        std::shared_ptr<BidiDownload> poDownload = RunDownloadThread();
        HoldDownload(poDownload);
        m_bFirstDownloadHeld = true;
        if (poDownload == nullptr)
            break;
        // 2. The data model must be connected before it takes a result.
        if (m_eDataModelMode != DATA_MODEL_MODE_DETACHED &&
            WaitForEither(m_hDataModelConnectedEvent, m_hStopEvent, INFINITE) != 0)
            break;
        // 3. The download's end.
        if (!WaitForDownloadOrStop(*poDownload))
            break;
        // 4. The controller forgets the download.
        const std::uint64_t ullGeneration = poDownload->GetGeneration();
        poDownload.reset();
        HoldDownload(nullptr);
        if (m_bStopAfterDownload)
            break;
        // 5. Cached only.
        if (m_dwAfterDownloadPolicy == 1 || m_dwAfterDownloadPolicy == 3)
        {
            CacheBidiData();
            break;
        }
        // 6. The hand-over.
        while (!IsEventSet(m_hDataConsumedEvent))
        {
            if (IsEventSet(m_hUpdateNowEvent))
            {
                // UpdateImmediately waits for a download that started after its
                // request and applies it itself. One that ran before the
                // request is not handed over: the owning thread waits for the
                // next one, which starts at once (the pause sees the request).
                if (ullGeneration > m_ullUpdateNowAfter)
                    WaitForEither(m_hDataConsumedEvent, m_hStopEvent, INFINITE);
                break;
            }
            if (m_poObservers == nullptr || GetWindowHandle() == nullptr)
                break;
            PostResultMessage();
            const HANDLE ah[3] = {m_hDataConsumedEvent, m_hStopEvent, m_hUpdateNowEvent};
            const DWORD dwWait = platform::WaitForEvents(3, ah, s_dwRepostInterval);
            if (dwWait == WAIT_OBJECT_0 || dwWait == WAIT_OBJECT_0 + 1 || dwWait == WAIT_FAILED)
                break;
        }
        // 7. The cache.
        if (IsEventSet(m_hStopEvent))
            break;
        CacheBidiData();
        platform::ResetEvent(m_hDataConsumedEvent);
        // 8. The pause: the refresh rate as the wait's time-out, so a rate of 0
        // starts the next download at once.
        const DWORD dwPause = static_cast<DWORD>(m_lRefreshRate.load());
        if (WaitForEither(m_hUpdateNowEvent, m_hStopEvent, dwPause) == 1)
            break;
        if (m_dwAfterDownloadPolicy != 2)
            break;
    }
    m_bControllerRunning = false;
}

// --- the data model -------------------------------------------------------------------

void ThreadedBidi::ApplyDownloadedResult()
{
    if (m_bInUpdate)
        return;
    m_bInUpdate = true;
    try
    {
        UpdateDataModelWithBidiInfo();
    }
    catch (...)
    {
        m_bInUpdate = false;
        throw;
    }
    m_bInUpdate = false;
}

void ThreadedBidi::UpdateDataModel(DataModelObserverInterfaces* poObservers,
                                   FeatureServices* poFeatureServices,
                                   ICapabilitiesIntegrator* poCapabilities)
{
    if (m_poObservers == nullptr && poObservers != nullptr)
    {
        m_poCapabilities = poCapabilities;
        poObservers->RegisterObserver(*this, EventId(DataModelIds::EVENT_SHUT_DOWN_THREADS),
                                      DataModelIds::OBSERVER_PRIORITY_EVENT_DEFAULT);
        poObservers->RegisterObserver(*this, EventId(m_eEvent),
                                      DataModelIds::OBSERVER_PRIORITY_EVENT_DEFAULT);
        m_poObservers = poObservers;
    }
    if (m_poFeatureServices == nullptr)
        m_poFeatureServices = poFeatureServices;

    std::shared_ptr<BidiDownload> poDownload = HeldDownload();
    if (poDownload == nullptr)
    {
        if (!m_sRegistryKey.IsEmpty() && m_bProceed && !m_bInUpdate)
        {
            m_bInUpdate = true;
            bool bApplied = false;
            try
            {
                bApplied = UpdateDataModelWithBidiInfo();
            }
            catch (...)
            {
                m_bInUpdate = false;
                throw;
            }
            m_bInUpdate = false;
            if (!bApplied && m_bCachedDataUnpacked)
                UpdateDataModelWithCachedBidiInfo();
        }
    }
    else
    {
        bool bFinished = poDownload->IsDone();
        if (!bFinished)
        {
            const bool bWait = (m_bStale && m_dwWaitPolicy == 2) || m_dwWaitPolicy == 0;
            if (bWait && m_eDataModelMode != DATA_MODEL_MODE_NON_BLOCKING)
                bFinished = WaitForDownloadOrStop(*poDownload);
            else if (!bWait)
            {
                if (m_bCachedDataUnpacked)
                    UpdateDataModelWithCachedBidiInfo();
                if (m_dwAfterDownloadPolicy == 1)
                    SignalOwnEvent(m_hDataConsumedEvent);
            }
        }
        if (bFinished)
        {
            ApplyDownloadedResult();
            SignalOwnEvent(m_hDataConsumedEvent);
        }
    }
    SignalOwnEvent(m_hDataModelConnectedEvent);
}

void ThreadedBidi::ProcessNotification(const INotification& oNotification, std::uint32_t)
{
    const auto* poEvent = dynamic_cast<const EventNotification*>(&oNotification);
    if (poEvent == nullptr)
        return;
    const DataModelIds::EventEnum eEvent = poEvent->GetEventId().GetEventEnum();
    if (eEvent == m_eEvent)
    {
        ApplyDownloadedResult();
        SignalOwnEvent(m_hDataConsumedEvent);
    }
    else if (eEvent == DataModelIds::EVENT_SHUT_DOWN_THREADS)
    {
        ShutDownThreads();
    }
}

LRESULT ThreadedBidi::HandleWindowMessage(HWND hWindow, UINT uiMessage, WPARAM wParam,
                                          LPARAM lParam)
{
    if (uiMessage != kMessageOnlyWindowEventMessage)
        return platform::DefWindowProc(hWindow, uiMessage, wParam, lParam);
    m_bPostPending = false;
    const EventNotification oEvent(EventId(static_cast<DataModelIds::EventEnum>(lParam)));
    FeatureServices* poServices = dynamic_cast<FeatureServices*>(m_poObservers.load());
    if (poServices == nullptr)
        poServices = m_poFeatureServices;
    if (poServices != nullptr)
        poServices->ProcessEvent(oEvent);
    else
        ProcessNotification(oEvent, DataModelIds::OBSERVER_PRIORITY_EVENT_DEFAULT);
    return 1;
}

void ThreadedBidi::UpdateImmediately()
{
    if (!m_bControllerRunning)
        return;
    const MouseCursor oCursor(reinterpret_cast<const WCHAR*>(platform::IDC_WAIT), nullptr);
    // The download that counts is one that starts after this request: a
    // download that was running already may have asked the device before the
    // change that the caller wants to see.
    m_ullUpdateNowAfter = m_ullLastGeneration.load();
    SignalOwnEvent(m_hUpdateNowEvent);
    std::shared_ptr<BidiDownload> poDownload;
    for (;;)
    {
        if (IsEventSet(m_hStopEvent))
            break;
        std::shared_ptr<BidiDownload> poHeld = HeldDownload();
        if (poHeld != nullptr && poHeld->GetGeneration() > m_ullUpdateNowAfter)
        {
            if (WaitForDownloadOrStop(*poHeld))
                poDownload = std::move(poHeld);
            break;
        }
        if (!m_bControllerRunning)
            break;
        std::this_thread::sleep_for(std::chrono::milliseconds(s_dwPollInterval));
    }
    if (!IsEventSet(m_hStopEvent) && (poDownload != nullptr || !m_bControllerRunning))
        ApplyDownloadedResult();
    platform::ResetEvent(m_hUpdateNowEvent);
    SignalOwnEvent(m_hDataConsumedEvent);
}

// --- cache ---------------------------------------------------------------------------

void ThreadedBidi::CacheBidiData()
{
    if (!IsValidPrinterHandle(m_hPrinter) || !m_bSuccess)
        return;
    ByteBuffer oPayload;
    if (!ProvideCacheDataBytes(oPayload))
        return;
    try
    {
        DataCache oCache(m_hPrinter, VelkorUtilities::GetRegistryHiveByContext(), m_sRegistryKey,
                         m_dwCacheSeed, true);
        oCache.SetCachedValue(m_sCacheValueName.GetString(), oPayload);
    }
    catch (const ExceptionDataCacheFailure&)
    {
        // The answer stays uncached; the next download tries again.
    }
}

bool ThreadedBidi::RetrieveCachedBidiData()
{
    m_bCachedDataUnpacked = false;
    if (!IsValidPrinterHandle(m_hPrinter))
        return false;
    ByteBuffer oPayload;
    try
    {
        const HKEY hHive = VelkorUtilities::GetRegistryHiveByContext();
        DataCache oCache(m_hPrinter, hHive, m_sRegistryKey, m_dwCacheSeed, true);
        if (!oCache.DoesCacheExist(m_sCacheValueName.GetString(), false))
        {
            if (hHive != HKEY_CURRENT_USER)
                return false;
            oCache.SetHKEY(HKEY_LOCAL_MACHINE);
            if (!oCache.DoesCacheExist(m_sCacheValueName.GetString(), false))
                return false;
        }
        oCache.GetCachedBytesValue(m_sCacheValueName.GetString(), oPayload, &m_ftCacheTime);
    }
    catch (const ExceptionRegistryRequest&)
    {
        return false;
    }
    catch (const ExceptionDataCacheFailure&)
    {
        return false;  // no cache for this printer
    }
    if (oPayload.empty())
        return false;
    m_bCachedDataUnpacked = UnpackCachedDataBytes(oPayload);
    return m_bCachedDataUnpacked;
}

// --- hooks and state --------------------------------------------------------------------

void ThreadedBidi::RegisterForCurrentSettingsChanges(DataModelObserverInterfaces*) {}

bool ThreadedBidi::AllowEmptyPortCaseToExecute()
{
    return false;
}

bool ThreadedBidi::ProceedWithBidi()
{
    return true;
}

bool ThreadedBidi::CreateGreatestAccessHandleIfPossible(ProductData&)
{
    return false;
}

bool ThreadedBidi::GetBidiSuccessStatus()
{
    return m_bSuccess;
}

void ThreadedBidi::SignalStopEvent()
{
    if (m_hStopEvent != nullptr)
        SignalOwnEvent(m_hStopEvent);
}

void ThreadedBidi::SignalOwnEvent(HANDLE hEvent)
{
    m_bEventsMayBeSet = true;
    platform::SetEvent(hEvent);
}

void ThreadedBidi::SetRefreshRate(LONG lMilliseconds)
{
    m_lRefreshRate = lMilliseconds;
}

void ThreadedBidi::ShutDownThreads()
{
    // With no thread that could run or set an event, and none of the four
    // set since the last reset, stopping and resetting would change nothing:
    // an object that was never started, or that was stopped before (every
    // destructor stops it once more).
    if (!m_bEventsMayBeSet && !m_oController.joinable() && HeldDownload() == nullptr)
        return;
    SignalStopEvent();
    if (m_oController.joinable())
    {
        if (m_oController.get_id() == std::this_thread::get_id())
            m_oController.detach();  // cannot happen: the controller never stops itself
        else
            m_oController.join();
    }
    std::shared_ptr<BidiDownload> poDownload = HeldDownload();
    if (poDownload != nullptr)
    {
        // Downloads watch the stop event in their transactions and end soon;
        // none is cut off by force.
        while (!poDownload->Wait(s_dwPollInterval))
        {
        }
        HoldDownload(nullptr);
    }
    m_bEventsMayBeSet = false;
    for (HANDLE h :
         {m_hStopEvent, m_hDataConsumedEvent, m_hDataModelConnectedEvent, m_hUpdateNowEvent})
        if (h != nullptr)
            platform::ResetEvent(h);
}

DWORD ThreadedBidi::DownloadFromDevice(DWORD dwTimeout, const CVString& sQuery,
                                       ByteBuffer& oAnswer) const
{
    const DeviceEndpoints oEndpoints(GetPortName());
    return DeviceLink::DownloadHttpContent(
        GetStopEvent(), dwTimeout, oEndpoints.HttpAuthority(oEndpoints.GetHost()), sQuery, oAnswer);
}
