// The debug configuration updater's thread.
#include "utilities/debuggingandexceptions/debugconfigupdater.h"

#include "platform/events/namedevent.h"
#include "utilities/debuggingandexceptions/debugmessageconfiguration.h"
#include "utilities/debuggingandexceptions/debugmessagehelperinterface.h"
#include "utilities/debuggingandexceptions/velkorexception.h"

#include <string_view>
#include <thread>

namespace
{

// Runs a background thread that reloads the debug configuration or clears the log whenever the
// matching event is set, until the stop handle ends it. The constructor creates the events and
// starts the thread detached; the thread reports its end through two of them. It reaches the
// updater, the configuration and the helper through raw pointers, so all three must outlive its
// loop. The empty name returned here for null is the one the unnamed events use, and it avoids
// building a view from a null pointer, which is undefined.
std::u16string_view NameOrNone(const char16_t* pszName)
{
    return pszName == nullptr ? std::u16string_view() : std::u16string_view(pszName);
}

}  // namespace

DebugConfigUpdater::DebugConfigUpdater(DebugMessageConfiguration& oConfiguration,
                                       DebugMessageHelperInterface& oHelper, HANDLE hStop,
                                       const char16_t* pszChangeEventName,
                                       const char16_t* pszClearLogEventName)
    : m_hThreadExitEvent(platform::CreateEvent(false, false, u"")),
      m_hStop(hStop),
      m_hChangeEvent(platform::CreateEvent(false, false, NameOrNone(pszChangeEventName))),
      m_hThread(platform::CreateEvent(true, false, u"")),
      m_hClearLogEvent(platform::CreateEvent(false, false, NameOrNone(pszClearLogEventName))),
      m_poConfiguration(&oConfiguration),
      m_poHelper(&oHelper)
{
    // Started in the body, once all the members above are set, because the thread reads the
    // handles and pointers at once. It is detached, so there is nothing to join, and `m_hThread`
    // is an event that the thread sets as its last step.
    std::thread(&DebugConfigUpdater::UpdaterThread, this).detach();
}

// Neither signals the stop handle nor waits for the thread, so the thread must have been stopped
// beforehand. `m_hStop` is left open because it came from the caller.
DebugConfigUpdater::~DebugConfigUpdater()
{
    platform::CloseEvent(m_hChangeEvent);
    platform::CloseEvent(m_hClearLogEvent);
    platform::CloseEvent(m_hThreadExitEvent);
    platform::CloseEvent(m_hThread);
}

// Entry point of the thread; the argument is the updater itself. For null it returns at once and
// sets no event.
std::uint32_t DebugConfigUpdater::UpdaterThread(void* pvUpdater)
{
    auto* poUpdater = static_cast<DebugConfigUpdater*>(pvUpdater);
    if (poUpdater == nullptr)
        return 0;
    DebugMessageConfiguration& oConfiguration = *poUpdater->m_poConfiguration;
    DebugMessageHelperInterface& oHelper = *poUpdater->m_poHelper;
    // The position in this array is the wait result: 0 is a configuration change, 1 clears the
    // log, 2 stops. A new handle needs a new case below and a higher count in the wait call.
    const HANDLE ahWait[3] = {poUpdater->m_hChangeEvent, poUpdater->m_hClearLogEvent,
                              poUpdater->m_hStop};
    // Kept here: once the exit event is set the object may be gone.
    const HANDLE hThreadExitEvent = poUpdater->m_hThreadExitEvent;
    const HANDLE hThread = poUpdater->m_hThread;

    // Read before the first wait, so the helper hears only of names that differ from the one in
    // force when the thread started.
    CVString sLogFileName = oConfiguration.GetLogFileName();
    bool fRunning = true;
    while (fRunning)
    {
        switch (platform::WaitForEvents(3, ahWait, INFINITE))
        {
            case WAIT_OBJECT_0:
            {
                // An exception leaving a thread's function ends the process through
                // `std::terminate`, so a failed reload is caught here and the loop goes on.
                try
                {
                    oConfiguration.GetLatestConfigurationInformation(true);
                }
                catch (const VelkorException&)
                {
                    // The query is all or nothing: the settings are as they
                    // were; the next change event tries again.
                }
                const CVString sNew = oConfiguration.GetLogFileName();
                // Also reached after a failed reload; the name is then unchanged and the helper is
                // not called. The same holds for a reload that alters other settings only.
                if (sNew.Compare(sLogFileName) != 0)
                {
                    oHelper.LogFileNameChanged();
                    sLogFileName = sNew;
                }
                break;
            }
            case WAIT_OBJECT_0 + 1:
                oHelper.ClearLog();
                break;
            default:
                // The stop handle, or a wait that failed: end rather than spin.
                fRunning = false;
                break;
        }
    }
    // Set only after the loop has ended, when the configuration and the helper are no longer used.
    // The local copies of the handles are used because the members may not be there to read.
    platform::SetEvent(hThreadExitEvent);
    platform::SetEvent(hThread);
    return 0;
}
