// The owner thread of the plug-in library.
#include "utilitiesstaticlib/dllmanagerthread.h"

#include "platform/events/namedevent.h"
#include "platform/modules/moduleloader.h"
#include "platform/registry/registryapi.h"
#include "platform/threads/currentthread.h"
#include "utilities/debuggingandexceptions/velkorexception.h"
#include "utilities/utilitiesdll/utilitiesdllperthreadstorage.h"

#include <chrono>
#include <exception>
#include <new>
#include <thread>

namespace
{

constexpr const char16_t* kSettingsKey = u"Software\\Velkor\\PrinterDriver\\V5.0";

// The module that holds this code: the library it is compiled into.
HMODULE OwnModule()
{
    return platform::GetModuleHandleFromAddress(reinterpret_cast<const void*>(&OwnModule));
}

/// The platform's events and loader.
class PlatformServices final : public IDllManagerThreadServices
{
public:
    bool IsModuleLoaded(const std::u16string& sName) override
    {
        return platform::GetModuleHandle(sName) != nullptr;
    }
    DWORD WaitForEvent(HANDLE hEvent, DWORD dwMilliseconds) override
    {
        return platform::WaitForEvents(1, &hEvent, dwMilliseconds);
    }
};

/// A REG_DWORD value of the open key, or false when it is missing or of
/// another type.
bool ReadDword(HKEY hKey, const char16_t* pszName, DWORD& rdwValue)
{
    DWORD dwType = 0;
    DWORD dwValue = 0;
    DWORD cb = sizeof dwValue;
    if (platform::RegistryQueryValue(hKey, pszName, &dwType, reinterpret_cast<BYTE*>(&dwValue),
                                     &cb) != ERROR_SUCCESS ||
        dwType != REG_DWORD || cb != sizeof dwValue)
        return false;
    rdwValue = dwValue;
    return true;
}

/// Polls the condition every millisecond for up to `iMilliseconds`.
template <typename Condition>
void WaitUntil(Condition fnCondition, int iMilliseconds = 1000)
{
    for (int i = 0; i < iMilliseconds && !fnCondition(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

/// Ends the owner thread when the process exits. A process may exit with
/// the thread still running whatever created the plug-in's objects (an
/// object made outside the class factory never reaches the registry of
/// living objects, whose release at exit also ends the thread): exit handlers
/// run in the reverse order of their registration, and this one is
/// registered when the thread first starts, so it runs before the objects the
/// thread's checks use, made before it, are destroyed.
struct EndOwnerThreadAtExit
{
    DllManagerThread* poThread = nullptr;
    ~EndOwnerThreadAtExit()
    {
        if (poThread != nullptr)
            poThread->BeginProcessExit();
    }
};

void ReportException(const std::exception* poException, int iLine)
{
    VelkorException::DisplayExceptionMessage(
        false, false, poException, CVString(u"dllmanagerthread"), iLine,
        CVString(u"DllManagerThread::WorkerThread"),
        &UtilitiesDllPerThreadStorage::GetExecutionContextStack(), nullptr, CVString(), CVString());
}

}  // namespace

DllManagerThread& DllManagerThread::Instance()
{
    static DllManagerThread* s_poInstance = new DllManagerThread();
    return *s_poInstance;
}

DllManagerThread::DllManagerThread(IDllManagerThreadServices* poServices) : m_poServices(poServices)
{
    if (m_poServices == nullptr)
    {
        m_poOwnedServices = std::make_unique<PlatformServices>();
        m_poServices = m_poOwnedServices.get();
    }
    platform::InitializeCriticalSection(m_oLock);
}

DllManagerThread::~DllManagerThread()
{
    if (m_hObjectAdded != nullptr)
        platform::CloseEvent(m_hObjectAdded);
    if (m_hLastObjectGone != nullptr)
        platform::CloseEvent(m_hLastObjectGone);
    platform::DeleteCriticalSection(m_oLock);
}

void DllManagerThread::Initialize()
{
    platform::EnterCriticalSection(m_oLock);
    m_oSettings = DllManagerThreadSettings();
    HKEY hKey = nullptr;
    if (platform::RegistryOpenKey(HKEY_LOCAL_MACHINE, kSettingsKey, platform::KEY_READ, &hKey) ==
        ERROR_SUCCESS)
    {
        DWORD dwDisabled = 0;
        if (ReadDword(hKey, u"DisableUiPluginOwnerThread", dwDisabled))
        {
            m_oSettings.fDisabled = dwDisabled != 0;
            // The timings count only where the switch exists and says "on".
            if (!m_oSettings.fDisabled)
            {
                DWORD dw = 0;
                if (ReadDword(hKey, u"UiMaxMillisecondsForPluginOwnerThread", dw) && dw != 0)
                    m_oSettings.dwMaxWait = dw;
                if (ReadDword(hKey, u"UiMaxMillisecondsForPluginOwnerThreadDuringPrinting", dw) &&
                    dw != 0)
                    m_oSettings.dwMaxWaitPrinting = dw;
                if (ReadDword(hKey, u"UiCheckBaseDriverIntervalForPluginOwnerThread", dw))
                    m_oSettings.dwCheckInterval = dw;
                if (ReadDword(hKey, u"UiCheckBaseDriverIntervalForPluginOwnerThreadDuringPrinting",
                              dw))
                    m_oSettings.dwCheckIntervalPrinting = dw;
            }
        }
        platform::RegistryCloseKey(hKey);
    }
    // The module names are kept in buffers of 260 characters.
    for (std::u16string& s : m_oSettings.vsModuleNames)
        if (s.size() > 259)
            s.resize(259);
    if (m_hObjectAdded == nullptr)
        m_hObjectAdded = platform::CreateEvent(false, false, u"");
    if (m_hLastObjectGone == nullptr)
        m_hLastObjectGone = platform::CreateEvent(false, false, u"");
    m_fInitialized = true;
    platform::LeaveCriticalSection(m_oLock);
}

bool DllManagerThread::StartThread()
{
    platform::EnterCriticalSection(m_oLock);
    bool fStarted = m_fRunning.load();
    // No thread starts once the process exits: its exit hook has run.
    if (!fStarted && !m_fProcessExiting.load())
    {
        // A reference on the own library by its full path keeps it loaded for
        // the thread's life.
        HMODULE hOwn = OwnModule();
        HMODULE hReference = nullptr;
        if (hOwn != platform::GetModuleHandle(u""))
            hReference = platform::LoadLibrary(platform::GetModuleFileName(hOwn));
        if (hReference != nullptr)
        {
            bool fCounted = false;
            try
            {
                // The library's own thread ends at exit; what its checks use
                // exists before the hook (each module is looked for, so that
                // every look-up has made what it keeps).
                if (this == &Instance())
                {
                    for (const std::u16string& sName : m_oSettings.vsModuleNames)
                        (void)m_poServices->IsModuleLoaded(sName);
                    static EndOwnerThreadAtExit s_oEndAtExit;
                    s_oEndAtExit.poThread = this;
                }
                m_hLibraryReference = hReference;
                m_fRunning = true;
                m_fEverStarted = true;
                m_fThreadNamed = false;
                ++m_iActiveThreads;
                fCounted = true;
                std::thread(&DllManagerThread::ThreadFunctionForDllManagerThread, this).detach();
                fStarted = true;
                // Once started, the thread is visible by its description.
                WaitUntil([this] { return m_fThreadNamed.load(); });
            }
            catch (const std::exception&)
            {
                if (fCounted)
                    --m_iActiveThreads;
                m_fRunning = false;
                m_hLibraryReference = nullptr;
                platform::FreeLibrary(hReference);
            }
        }
    }
    platform::LeaveCriticalSection(m_oLock);
    return fStarted;
}

void DllManagerThread::OnObjectConstructed()
{
    ++m_iLiveObjects;
    if (m_oSettings.fDisabled)
        return;
    if (m_fRunning.load() || !StartThread())
        platform::SetEvent(m_hObjectAdded);
}

void DllManagerThread::OnObjectDestroyed()
{
    if (--m_iLiveObjects == 0 && !m_oSettings.fDisabled)
        platform::SetEvent(m_hLastObjectGone);
}

void DllManagerThread::SetPrinting()
{
    if (!m_oSettings.fDisabled)
        m_oSettings.fPrinting = true;
}

void DllManagerThread::BeginProcessExit()
{
    m_fProcessExiting = true;
    if (m_iActiveThreads.load() == 0)
        return;
    platform::SetEvent(m_hObjectAdded);
    platform::SetEvent(m_hLastObjectGone);
    // The process's objects are destroyed once this returns, and the thread
    // uses some of them: on a loaded machine a second was seen to pass before
    // the woken thread ran again. Nothing it waits on is held at exit.
    WaitUntil([this] { return m_iActiveThreads.load() == 0; }, 10000);
}

bool DllManagerThread::IsAnyModuleLoaded()
{
    for (const std::u16string& s : m_oSettings.vsModuleNames)
        if (m_poServices->IsModuleLoaded(s))
            return true;
    return false;
}

// Looks at the count of living objects for a short time before the thread
// sleeps on the last one's going: a short-lived object (a capability count,
// a merge answered by a cache) is gone within it, and the going's signal then
// finds no sleeping thread to wake on another processor, which costs the
// destroying thread several microseconds. True when no object lives any more.
bool DllManagerThread::SpinWhileObjectsLive()
{
    if (m_oSettings.dwSpinMicroseconds == 0)
        return false;
    const auto tmEnd = std::chrono::steady_clock::now() +
                       std::chrono::microseconds(m_oSettings.dwSpinMicroseconds);
    while (m_iLiveObjects.load() > 0)
    {
        if (m_fProcessExiting.load() || std::chrono::steady_clock::now() >= tmEnd)
            return false;
        __builtin_ia32_pause();
    }
    return true;
}

// The loop: once no object lives, wait up to the maximum time for a new one,
// checking at every interval whether a core UI module is still loaded (none:
// stop); while objects live, wait for the last one to go (after a short look
// at their count). A signal of a going that the look saw first stays on its
// event and is drained before the event is waited on again.
void DllManagerThread::WorkerThread()
{
    HMODULE hSupport = nullptr;
    if (m_hLibraryReference != nullptr)
        hSupport = platform::LoadLibraryFromSearchPath(OwnModule(), u"qdsupport.dll");
    bool fStop = false;
    bool fDone = false;
    while (!fStop && !fDone)
    {
        platform::ResetEvent(m_hObjectAdded);
        if (m_iLiveObjects.load() == 0)
        {
            DWORD dwRemaining =
                m_oSettings.fPrinting ? m_oSettings.dwMaxWaitPrinting : m_oSettings.dwMaxWait;
            for (;;)
            {
                const DWORD dwInterval = m_oSettings.fPrinting ? m_oSettings.dwCheckIntervalPrinting
                                                               : m_oSettings.dwCheckInterval;
                if (dwInterval > 0 && !IsAnyModuleLoaded())
                {
                    fStop = true;
                    break;
                }
                const DWORD dwWait =
                    dwInterval == 0 || dwRemaining < dwInterval ? dwRemaining : dwInterval;
                const DWORD dwResult = m_poServices->WaitForEvent(m_hObjectAdded, dwWait);
                if (m_fProcessExiting.load())
                    return;
                if (dwResult == WAIT_OBJECT_0)
                    break;
                if (dwResult != WAIT_TIMEOUT)
                {
                    fStop = true;
                    break;
                }
                if (dwRemaining <= dwWait)
                {
                    fDone = true;
                    break;
                }
                dwRemaining -= dwWait;
            }
        }
        if (fStop)
            break;
        platform::ResetEvent(m_hLastObjectGone);
        if (m_iLiveObjects.load() > 0 && !SpinWhileObjectsLive())
        {
            const DWORD dwResult = m_poServices->WaitForEvent(m_hLastObjectGone, INFINITE);
            if (m_fProcessExiting.load())
                return;
            if (dwResult != WAIT_OBJECT_0)
                break;
            fDone = false;
        }
    }
    if (hSupport != nullptr)
        platform::FreeLibrary(hSupport);
}

DWORD DllManagerThread::ThreadFunctionForDllManagerThread(DllManagerThread* poThread)
{
    DWORD dwResult = 1;
    platform::SetCurrentThreadDescription(kThreadDescription);
    poThread->m_fThreadNamed = true;
    try
    {
        poThread->WorkerThread();
    }
    catch (const std::exception& e)
    {
        ReportException(&e, __LINE__);
        dwResult = 0;
    }
    catch (...)
    {
        ReportException(nullptr, __LINE__);
        dwResult = 0;
    }
    if (!poThread->m_fProcessExiting.load())
        poThread->ExitThread();
    --poThread->m_iActiveThreads;
    return dwResult;
}

void DllManagerThread::ExitThread()
{
    platform::EnterCriticalSection(m_oLock);
    if (!m_fRunning.load())
    {
        platform::LeaveCriticalSection(m_oLock);
        return;
    }
    m_fRunning = false;
    HMODULE hReference = m_hLibraryReference;
    m_hLibraryReference = nullptr;
    platform::LeaveCriticalSection(m_oLock);
    // The library stays mapped (it is linked "-z nodelete"), so this thread
    // may go on running its code after the reference is gone.
    if (hReference != nullptr)
        platform::FreeLibrary(hReference);
}

DllManagerThread::State DllManagerThread::GetState() const
{
    if (m_fRunning.load())
        return State::Running;
    return m_fEverStarted.load() ? State::Ended : State::NotStarted;
}

std::uint64_t SystemTimeToFileTimeValue(const SYSTEMTIME& stTime)
{
    const std::chrono::year_month_day oDate{std::chrono::year(stTime.wYear),
                                            std::chrono::month(stTime.wMonth),
                                            std::chrono::day(stTime.wDay)};
    if (!oDate.ok() || stTime.wYear < 1601 || stTime.wHour > 23 || stTime.wMinute > 59 ||
        stTime.wSecond > 59 || stTime.wMilliseconds > 999)
        return 0;
    constexpr std::chrono::sys_days kEpoch = std::chrono::year_month_day{
        std::chrono::year(1601), std::chrono::January, std::chrono::day(1)};
    const auto iDays = static_cast<std::uint64_t>((std::chrono::sys_days(oDate) - kEpoch).count());
    const std::uint64_t uiSeconds = iDays * 86400u + std::uint64_t{stTime.wHour} * 3600u +
                                    std::uint64_t{stTime.wMinute} * 60u + stTime.wSecond;
    return uiSeconds * 10000000u + std::uint64_t{stTime.wMilliseconds} * 10000u;
}
