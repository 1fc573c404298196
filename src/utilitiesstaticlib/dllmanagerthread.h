// The owner thread of the plug-in library: it holds a reference on its own
// library while the print system's core driver UI module is loaded, so that the
// library is not unloaded under a still-running print system UI. It waits
// while plug-in objects live, then polls for the core UI modules for a short
// time, and finally drops its reference and ends.
//
// On Linux a thread cannot unmap the library that holds its own code; the
// plug-in library is therefore linked with "-z nodelete", so that the thread's
// last step drops a reference that never unmaps, and the host unloads the
// library only once DllCanUnloadNow answered S_OK.
#pragma once

#include "platform/sync/criticalsection.h"
#include "platform/wintypes.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

/// The owner thread's settings, read once by Initialize.
struct DllManagerThreadSettings
{
    bool fDisabled = false;
    DWORD dwMaxWait = 250;          ///< ms to wait for a new object once none lives
    DWORD dwMaxWaitPrinting = 850;  ///< the same while printing
    bool fPrinting = false;         ///< selects the printing values
    DWORD dwCheckInterval = 180;    ///< ms between checks for the core UI modules; 0: none
    DWORD dwCheckIntervalPrinting = 450;
    DWORD dwSpinMicroseconds = 50;  ///< how long the thread looks before it sleeps; 0: never
    std::vector<std::u16string> vsModuleNames{u"unidrvui.dll", u"ps5ui.dll"};
};

/// The waits and the module probe of the thread: the platform's events and
/// loader, or a test's clock.
class IDllManagerThreadServices
{
public:
    virtual ~IDllManagerThreadServices() = default;
    /// Whether the module of that name is loaded in the process.
    virtual bool IsModuleLoaded(const std::u16string& sName) = 0;
    /// Waits for the auto-reset event up to `dwMilliseconds` (INFINITE never
    /// runs out): WAIT_OBJECT_0, WAIT_TIMEOUT or WAIT_FAILED.
    virtual DWORD WaitForEvent(HANDLE hEvent, DWORD dwMilliseconds) = 0;
};

class DllManagerThread
{
public:
    /// Where the thread stands, as the host's unload check reports it.
    enum class State
    {
        NotStarted,
        Running,
        Ended,
    };

    /// The owner thread's description, by which hosts see whether it runs.
    static constexpr const char16_t* kThreadDescription = u"qdui owner";

    /// The library's one owner thread; never destroyed, so that a thread still
    /// running at process exit finds it.
    static DllManagerThread& Instance();

    /// A free-standing instance over other services (tests); null: the
    /// platform's.
    explicit DllManagerThread(IDllManagerThreadServices* poServices = nullptr);
    DllManagerThread(const DllManagerThread&) = delete;
    DllManagerThread& operator=(const DllManagerThread&) = delete;
    ~DllManagerThread();

    /// Library start-up: the defaults, the registry overrides of HKLM
    /// "Software\Velkor\PrinterDriver\V5.0", the lock and the two events.
    void Initialize();

    /// Starts the thread when it does not run: takes a reference on the own
    /// library and starts the thread; false, with the reference released, when
    /// either fails.
    bool StartThread();

    /// A plug-in object was constructed: counts it and, unless the thread is
    /// switched off, starts the thread or wakes it.
    void OnObjectConstructed();
    /// A plug-in object was destroyed: counts it and signals the last one's
    /// going.
    void OnObjectDestroyed();
    /// The first print job: from now on the printing values apply.
    void SetPrinting();
    /// Process exit: wakes the thread, whose wake-ups then end it without
    /// touching anything more, and waits up to a second for it to finish, so
    /// that it does not run on while the process takes its libraries down.
    void BeginProcessExit();

    /// The thread's loop (see the source); runs on the calling thread.
    void WorkerThread();
    /// The thread's entry: WorkerThread, then ExitThread; 1, or 0 after an
    /// exception was reported.
    static DWORD ThreadFunctionForDllManagerThread(DllManagerThread* poThread);
    /// Clears the running flag and drops the own library's reference.
    void ExitThread();

    const DllManagerThreadSettings& GetSettings() const { return m_oSettings; }
    DllManagerThreadSettings& GetSettingsForTesting() { return m_oSettings; }
    LONG GetLiveObjects() const { return m_iLiveObjects.load(); }
    State GetState() const;
    HANDLE GetObjectAddedEvent() const { return m_hObjectAdded; }
    HANDLE GetLastObjectGoneEvent() const { return m_hLastObjectGone; }

private:
    bool IsAnyModuleLoaded();
    bool SpinWhileObjectsLive();

    std::unique_ptr<IDllManagerThreadServices> m_poOwnedServices;
    IDllManagerThreadServices* m_poServices;
    DllManagerThreadSettings m_oSettings;
    std::atomic<LONG> m_iLiveObjects{0};
    std::atomic<bool> m_fRunning{false};
    std::atomic<bool> m_fEverStarted{false};
    std::atomic<bool> m_fProcessExiting{false};
    std::atomic<bool> m_fThreadNamed{false};  ///< the started thread carries its description
    /// Threads started that have not returned yet: a thread that ends may still
    /// be running its last steps when the next one starts.
    std::atomic<int> m_iActiveThreads{0};
    HMODULE m_hLibraryReference = nullptr;
    HANDLE m_hObjectAdded = nullptr;
    HANDLE m_hLastObjectGone = nullptr;
    platform::CriticalSection m_oLock;
    bool m_fInitialized = false;
};

/// A calendar time (UTC) as 100-ns intervals since 1601-01-01, as the library
/// start-up keeps times: 0 for an all-zero time and for one that names no
/// valid date or time of day.
std::uint64_t SystemTimeToFileTimeValue(const SYSTEMTIME& stTime);
