// DebugConfigUpdater: a thread that keeps a component's debug-message
// configuration current while the component runs.
#pragma once

#include "platform/exports.h"
#include "platform/wintypes.h"

#include <cstdint>

class DebugMessageConfiguration;
class DebugMessageHelperInterface;

/// Waits on a thread of its own for a named change event (re-reads the
/// configuration, and tells the helper when "LogFileName" changed), a named
/// clear-log event (tells the helper to clear the log) and the caller's stop
/// handle (sets the thread-exit event and ends). The events are auto-reset
/// events of platform/events/namedevent.h, so a tool in another process can
/// signal them by name; signals that arrive during a re-read merge into the
/// next one. A re-read that fails leaves every setting as it was and the
/// thread waiting; a wait that fails ends the thread as a stop does.
///
/// The destructor closes the handles but neither stops nor waits for the
/// thread: the user signals the stop handle and waits for the thread-exit
/// event (or the thread handle, which is signalled when the thread has ended)
/// first. The configuration and the helper must outlive the thread. Not copied.
class QDSUPPORT_API DebugConfigUpdater
{
public:
    /// Creates the three events (a null or empty name gives an unnamed one; an
    /// existing event of the name is opened) and starts the thread.
    DebugConfigUpdater(DebugMessageConfiguration& oConfiguration,
                       DebugMessageHelperInterface& oHelper, HANDLE hStop,
                       const char16_t* pszChangeEventName, const char16_t* pszClearLogEventName);
    /// Closes the change event, the clear-log event, the thread-exit event and
    /// the thread handle, in that order.
    ~DebugConfigUpdater();
    DebugConfigUpdater(const DebugConfigUpdater&) = delete;
    DebugConfigUpdater& operator=(const DebugConfigUpdater&) = delete;

    const HANDLE& GetDebugConfigChangeHandle() const { return m_hChangeEvent; }
    const HANDLE& GetDebugConfigClearLogHandle() const { return m_hClearLogEvent; }
    const HANDLE& GetUpdateThreadExitEvent() const { return m_hThreadExitEvent; }
    /// Signalled once the thread has ended (a manual-reset event).
    const HANDLE& GetUpdateThreadHandle() const { return m_hThread; }

    /// The thread's body; pvUpdater is the object. Returns 0.
    static std::uint32_t UpdaterThread(void* pvUpdater);

private:
    HANDLE m_hThreadExitEvent;  ///< unnamed, auto-reset; set when the thread ends
    HANDLE m_hStop;             ///< the caller's, not owned
    HANDLE m_hChangeEvent;      ///< named by the caller, auto-reset
    HANDLE m_hThread;           ///< signalled when the thread has ended
    HANDLE m_hClearLogEvent;    ///< named by the caller, auto-reset
    DebugMessageConfiguration* m_poConfiguration;
    DebugMessageHelperInterface* m_poHelper;
};
