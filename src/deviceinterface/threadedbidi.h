// ThreadedBidi: the base of every device-data object. It decides when an
// answer is fetched from the printer (at once on the caller's thread, in the
// background once or periodically, or never), caches the answer per port in
// the registry, hands background results to the data model on the thread
// that owns the data model, and stops its threads.
//
// Threads: the owning thread constructs the object, owns its message-only
// window (class "bidiMOW") and runs every data-model update; an optional
// controller thread runs the downloads and hands their results over; each
// download runs on a thread of its own (a `BidiDownload`). A background
// result is announced by posting message 0x8000 (WPARAM 0, LPARAM the event
// identifier) to the window, at most one post pending at a time, repeated
// every 500 ms while the data model has not taken it; it is applied when the
// owning thread pumps its messages.
//
// Cache: one registry value, named by the subclass, in the per-printer data
// cache under "PrinterPorts\<port>" (the port name cut at its first comma,
// backslashes as '/'; "PrinterPorts\NO_PORT" for objects that run without a
// port). The payload is the subclass's own.
#pragma once

#include "datamodel/notifications/eventid.h"
#include "deviceinterface/bididownload.h"
#include "environment/impersonationwrappers.h"
#include "environment/productdata.h"
#include "platform/exports.h"
#include "platform/wintypes.h"
#include "utilities/utilitiesdll/bytebuffer.h"
#include "utilities/utilitiesdll/criticalresource.h"
#include "utilities/utilitiesdll/cvstring.h"
#include "utilities/utilitiesdll/iobserver.h"
#include "utilities/utilitiesdll/messageonlywindow.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

class DataModelObserverInterfaces;
class FeatureServices;
class ICapabilitiesIntegrator;
class INotification;

/// When and how an object fetches its answer. Each mode sets the
/// after-download, download and wait policies (see `ThreadedBidi`).
enum _TerminationMode : DWORD
{
    TERMINATION_MODE_DOWNLOAD_AND_CACHE = 0,  ///< 1, 2, 0: download, cache, never hand over
    TERMINATION_MODE_CACHE_ONLY = 1,          ///< 1, 0, 1: never download
    TERMINATION_MODE_ONCE_WHEN_STALE = 2,     ///< 0, 1, 0: one download while no fresh cache
    TERMINATION_MODE_ONCE = 3,                ///< 0, 2, 2: one download, handed over
    TERMINATION_MODE_BACKGROUND_CACHE = 4,    ///< 3, 2, 2: one download, cached only
    TERMINATION_MODE_PERIODIC = 5,            ///< 2, 2, 1: again after every refresh period
};

/// How the object stands to the data model.
enum _DataModelMode : DWORD
{
    /// Apart from it: results are cached, never handed over; a stale cache is
    /// refreshed on the caller's thread.
    DATA_MODEL_MODE_DETACHED = 0,
    /// Attached: results reach the data model on its thread once it is connected.
    DATA_MODEL_MODE_ATTACHED = 1,
    /// Attached and never blocking the data model's thread.
    DATA_MODEL_MODE_NON_BLOCKING = 2,
};

/// Abstract base of the device-data objects. Constructed and destroyed on the
/// thread that owns the data model; every public operation but
/// `SignalStopEvent` runs there. Every subclass destructor calls
/// `ShutDownThreads` first, before its own members go (the controller and the
/// downloads call the subclass). Exceptions of the subclass's operations pass
/// on, except in download threads, where they make a failed download.
///
/// Policies by termination mode (after-download, download, wait):
///   after-download 0: hand the result over once, cache it, end; 1 and 3:
///     cache it and end; 2: hand it over, cache it, pause, download again.
///   download 0: never; 1: in the background while no fresh cache was read;
///     2: always start the controller.
///   wait 0: download on the caller's thread (unless non-blocking) and make
///     `UpdateDataModel` wait for a running download; 1: never wait; 2: wait
///     only while no fresh cache was read.
/// A data-model mode of 0 forces the after-download policy to 1.
class QDENGINE_API ThreadedBidi : public IObserver, public MessageOnlyWindow
{
public:
    /// The seed of every object's cache but auto-configuration's.
    static constexpr DWORD s_dwCommonCacheSeed = 1;
    /// The seed of the auto-configuration cache.
    static constexpr DWORD s_dwAutoConfigCacheSeed = 0x41434647u;
    /// How long the controller waits for the data model after each post.
    static constexpr DWORD s_dwRepostInterval = 500;
    /// The step of every wait that must also see the stop event.
    static constexpr DWORD s_dwPollInterval = 20;
    /// The class of every object's window.
    static constexpr const char16_t* s_pszWindowClass = u"bidiMOW";
    /// The name of each object's lock.
    static constexpr const char16_t* s_pszLockName = u"ThreadedBidi";

    /// Creates the window (class "bidiMOW") and four unnamed manual-reset
    /// events, not signalled: stop, data consumed, data model connected,
    /// update now. `lMaximumCacheAge` is in seconds; -1: a cached answer never
    /// expires.
    ThreadedBidi(DataModelIds::EventEnum eEvent, _DataModelMode eDataModelMode,
                 const CVString& sCacheValueName, DWORD dwCacheSeed, LONG lMaximumCacheAge);
    /// Stops the threads (when the subclass has not), closes the events,
    /// forgets the printer handle without closing it, destroys the window.
    ~ThreadedBidi() override;
    ThreadedBidi(const ThreadedBidi&) = delete;
    ThreadedBidi& operator=(const ThreadedBidi&) = delete;

    // --- IObserver ------------------------------------------------------------
    /// The object's own event: applies the downloaded result (unless an update
    /// runs already) and tells the controller it was taken. Event 21048
    /// (shut down threads): `ShutDownThreads`. Anything else is ignored.
    void ProcessNotification(const INotification& oNotification, std::uint32_t uiPriority) override;

    // --- starting ---------------------------------------------------------------
    /// Starts the object once: reads the cache and, by the policies, downloads
    /// at once, starts the controller or does nothing more. `poProductData`
    /// (may be null) is copied; without it there is no printer handle and so
    /// no cache. A second call once a download was started does nothing.
    virtual void Initialize(_TerminationMode eMode, const CVString& sPortName,
                            ProductData* poProductData, bool bShortTimeout);
    /// Keeps the capabilities integrator, then `Initialize` (short time-out off).
    virtual void InitializeWithCapabilities(_TerminationMode eMode, const CVString& sPortName,
                                            ProductData* poProductData,
                                            ICapabilitiesIntegrator* poCapabilities);
    /// `Initialize` (short time-out off), then `UpdateDataModel`.
    virtual void InitializeWithDataModel(_TerminationMode eMode, const CVString& sPortName,
                                         ProductData* poProductData,
                                         DataModelObserverInterfaces* poObservers,
                                         FeatureServices* poFeatureServices,
                                         ICapabilitiesIntegrator* poCapabilities);
    /// Asks a running controller for a download now, waits for it (or for the
    /// controller to end, or the stop event) and applies it. Nothing without a
    /// running controller.
    virtual void UpdateImmediately();
    /// Connects the object to the data model (registering it for event 21048
    /// and its own event, priority 26023, on the first call) and applies what
    /// it has, waiting for a running download where the wait policy says so.
    virtual void UpdateDataModel(DataModelObserverInterfaces* poObservers,
                                 FeatureServices* poFeatureServices,
                                 ICapabilitiesIntegrator* poCapabilities);

    // --- cache --------------------------------------------------------------------
    /// Writes `ProvideCacheDataBytes` to the cache after a successful download
    /// when the object has a valid printer handle; a failed cache write is
    /// ignored.
    virtual void CacheBidiData();
    /// Reads and unpacks the cached answer (the current user's hive first, then
    /// the machine's); true when one was read and unpacked. Registry failures
    /// answer false.
    virtual bool RetrieveCachedBidiData();

    // --- subclass hooks with defaults -----------------------------------------------
    /// Nothing here.
    virtual void RegisterForCurrentSettingsChanges(DataModelObserverInterfaces* poObservers);
    /// False here: without a port name the object does nothing.
    virtual bool AllowEmptyPortCaseToExecute();
    /// True here; false keeps the object from any device communication.
    virtual bool ProceedWithBidi();
    /// False here; true opens the object's printer handle with the greatest
    /// access the caller may have.
    virtual bool CreateGreatestAccessHandleIfPossible(ProductData& oProductData);

    /// Whether the last download got a usable answer.
    virtual bool GetBidiSuccessStatus();
    /// Sets the stop event: running waits and transactions end.
    virtual void SignalStopEvent();

    /// The pause between two periodic downloads, in milliseconds, from the
    /// controller's next pause on; 0 or less means the default of 3000 ms.
    void SetRefreshRate(LONG lMilliseconds);

    // --- state, for the subclasses and for tests ----------------------------------------
    DataModelIds::EventEnum GetEventId() const { return m_eEvent; }
    _DataModelMode GetDataModelMode() const { return m_eDataModelMode; }
    DWORD GetAfterDownloadPolicy() const { return m_dwAfterDownloadPolicy; }
    const CVString& GetPortName() const { return m_sPortName; }
    const CVString& GetRegistryKey() const { return m_sRegistryKey; }
    const CVString& GetCacheValueName() const { return m_sCacheValueName; }
    bool IsStale() const { return m_bStale; }
    bool IsCachedDataUnpacked() const { return m_bCachedDataUnpacked; }
    bool IsShortTimeout() const { return m_bShortTimeout; }
    /// Whether a controller thread runs now.
    bool IsControllerRunning() const { return m_bControllerRunning; }
    /// The stop event, for the subclass's transactions: set, they end.
    HANDLE GetStopEvent() const { return m_hStopEvent; }
    /// Downloads `sQuery` from the web server of the device on the printer's
    /// port within `dwTimeout`, ended early by the stop event; the status of
    /// `DeviceLink::DownloadHttpContent`.
    DWORD DownloadFromDevice(DWORD dwTimeout, const CVString& sQuery, ByteBuffer& oAnswer) const;
    /// The number of objects whose windows share the class "bidiMOW".
    static int GetWindowClassUsers();

protected:
    // --- what a subclass provides ------------------------------------------------------
    /// Starts one download, normally through `StartDownload`; null when none
    /// could be started.
    virtual std::shared_ptr<BidiDownload> RunDownloadThread() = 0;
    /// Applies the downloaded results to the data model; true when it did.
    virtual bool UpdateDataModelWithBidiInfo() = 0;
    /// Applies the cached results to the data model; true when it did.
    virtual bool UpdateDataModelWithCachedBidiInfo() = 0;
    /// What is to be cached; true when there is something.
    virtual bool ProvideCacheDataBytes(ByteBuffer& oPayload) = 0;
    /// Restores the results from the cached payload; true on success.
    virtual bool UnpackCachedDataBytes(const ByteBuffer& oPayload) = 0;

    /// Starts `fnDownload` on a download thread of its own, with the thread
    /// token of the thread that constructed the object; its answer becomes the
    /// success flag. Null when no thread could be started.
    std::shared_ptr<BidiDownload> StartDownload(std::function<bool()> fnDownload);
    /// Runs `fnDownload` at once on the calling thread when that is the thread
    /// that constructed the object (it acts as the user the download must act
    /// as), as a download that has ended; elsewhere as `StartDownload`. For a
    /// download the caller waits for anyway.
    std::shared_ptr<BidiDownload> RunDownloadOnConstructingThread(std::function<bool()> fnDownload);

    /// Stops the controller and waits for the download (every wait of the
    /// controller also waits for the stop event; a download ends by itself or
    /// at the stop event that its transactions watch), then resets the four
    /// events. Nothing is ended by force.
    void ShutDownThreads();

    /// The window procedure: message 0x8000 delivers the event in LPARAM to the
    /// data model; the rest goes to the default procedure.
    LRESULT HandleWindowMessage(HWND hWindow, UINT uiMessage, WPARAM wParam,
                                LPARAM lParam) override;

    /// Marks that the device does not offer the query: the controller ends
    /// after this download.
    void SetStopAfterDownload() { m_bStopAfterDownload = true; }
    /// Marks the object's results as fresh, for a subclass whose results are
    /// never cached (from its `ProceedWithBidi`, before any download runs).
    void ClearStale() { m_bStale = false; }
    ProductData& GetProductData() { return m_oProductData; }
    HANDLE GetPrinterHandle() const { return m_hPrinter; }
    FeatureServices* GetFeatureServices() const { return m_poFeatureServices; }
    ICapabilitiesIntegrator* GetCapabilitiesIntegrator() const { return m_poCapabilities; }
    /// The lock the subclass takes around its own result members.
    CriticalResource& GetLock() { return m_oLock; }

private:
    void ControllerLoop();
    /// The held download, read under the state lock.
    std::shared_ptr<BidiDownload> HeldDownload() const;
    /// Runs one download, an exception counting as a failure, and records
    /// its result as the object's success.
    bool RunAndRecord(const std::function<bool()>& fnDownload);
    void HoldDownload(std::shared_ptr<BidiDownload> poDownload);
    /// Waits for the download to end or the stop event; true when it ended.
    bool WaitForDownloadOrStop(const BidiDownload& oDownload) const;
    /// `UpdateDataModelWithBidiInfo` unless an update runs already.
    void ApplyDownloadedResult();
    /// Copies the caller's product data again with a printer handle of the
    /// object's own.
    void TakeOwnPrinterHandle(ProductData* poProductData);
    bool IsEventSet(HANDLE hEvent) const;
    /// Sets one of the object's four events, noting that they need resetting.
    void SignalOwnEvent(HANDLE hEvent);
    /// Waits for the first of two events, at most `dwMilliseconds`: 0 or 1,
    /// or -1 when the time ran out.
    int WaitForEither(HANDLE hFirst, HANDLE hSecond, DWORD dwMilliseconds) const;
    void PostResultMessage();

    std::shared_ptr<BidiDownload> m_poDownload;  ///< guarded by m_oStateMutex
    std::thread m_oController;
    std::atomic<bool> m_bControllerRunning{false};
    /// Set by the controller once its first download is held (or it ended).
    std::atomic<bool> m_bFirstDownloadHeld{false};
    mutable std::mutex m_oStateMutex;
    std::atomic<std::uint64_t> m_ullLastGeneration{0};  ///< of the last download started
    /// The last generation started before the pending update-now request.
    std::atomic<std::uint64_t> m_ullUpdateNowAfter{0};

    CVString m_sPortName;
    const CVString m_sCacheValueName;
    CVString m_sRegistryKey;
    const DWORD m_dwCacheSeed;
    ProductData m_oProductData;
    std::atomic<ICapabilitiesIntegrator*> m_poCapabilities{nullptr};
    std::atomic<FeatureServices*> m_poFeatureServices{nullptr};
    std::atomic<DataModelObserverInterfaces*> m_poObservers{nullptr};

    HANDLE m_hStopEvent = nullptr;
    HANDLE m_hDataConsumedEvent = nullptr;
    HANDLE m_hDataModelConnectedEvent = nullptr;
    HANDLE m_hUpdateNowEvent = nullptr;

    _TerminationMode m_eTerminationMode = TERMINATION_MODE_ONCE_WHEN_STALE;
    const _DataModelMode m_eDataModelMode;
    DWORD m_dwAfterDownloadPolicy = 0;
    DWORD m_dwDownloadPolicy = 0;
    DWORD m_dwWaitPolicy = 0;
    const DataModelIds::EventEnum m_eEvent;
    std::atomic<LONG> m_lRefreshRate{0};
    HANDLE m_hPrinter = nullptr;  ///< of m_oProductData; not closed here
    FILETIME m_ftCacheTime{};
    bool m_bStale = true;
    const LONG m_lMaximumCacheAge;
    bool m_bProceed = true;
    std::atomic<bool> m_bSuccess{false};
    bool m_bInUpdate = false;  ///< keeps updates on the owning thread from nesting
    bool m_bShortTimeout = false;
    std::atomic<bool> m_bStopAfterDownload{false};
    std::atomic<bool> m_bPostPending{false};  ///< a 0x8000 message waits in the queue
    ThreadTokenManager m_oThreadToken;
    const std::thread::id m_oConstructingThread = std::this_thread::get_id();
    CriticalResource m_oLock;
    bool m_bCachedDataUnpacked = false;
    /// One of the four events may have been set since `ShutDownThreads` last
    /// reset them; until then an object without threads has nothing to stop
    /// or reset.
    std::atomic<bool> m_bEventsMayBeSet{false};
};
