// BidiDownload: one download of a device-data object, run on a thread of its
// own (or, for a download its caller waits for, on the caller's thread). The thread shares only the
// download's state (its end and its answer) with the object, never the object itself, so the
// object's last owner is always another thread: it joins a thread whose download has ended (the
// thread then only has its own exit left, so no thread outlives its owners to
// race the process's exit), and lets a thread whose download still runs end
// on its own, with the state it keeps alive.
#pragma once

#include "platform/exports.h"
#include "platform/wintypes.h"

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

class QDENGINE_API BidiDownload final
{
public:
    /// Starts `fnDownload` on a new thread; its answer becomes the result.
    /// `ullGeneration` tells downloads apart (the one after an update-now
    /// request has a higher number than the one running before it). Null when
    /// no thread could be started.
    static std::shared_ptr<BidiDownload> Start(std::function<bool()> fnDownload,
                                               std::uint64_t ullGeneration);
    /// Runs `fnDownload` on the calling thread and answers it as a download
    /// that has ended, with its answer as the result (false when it throws).
    static std::shared_ptr<BidiDownload> RunHere(const std::function<bool()>& fnDownload,
                                                 std::uint64_t ullGeneration);

    ~BidiDownload();
    BidiDownload(const BidiDownload&) = delete;
    BidiDownload& operator=(const BidiDownload&) = delete;

    /// Waits at most `dwMilliseconds` (INFINITE: without a limit) for the
    /// download to end; true when it has ended.
    bool Wait(DWORD dwMilliseconds) const;
    bool IsDone() const;
    /// The download's answer; false while it runs.
    bool GetResult() const;
    std::uint64_t GetGeneration() const { return m_ullGeneration; }

private:
    struct State
    {
        std::mutex m_oMutex;
        std::condition_variable m_oDone;
        bool m_bDone = false;
        bool m_bResult = false;
    };

    explicit BidiDownload(std::uint64_t ullGeneration)
        : m_ullGeneration(ullGeneration), m_poState(std::make_shared<State>())
    {
    }

    const std::uint64_t m_ullGeneration;
    const std::shared_ptr<State> m_poState;
    std::thread m_oThread;
};

/// The age rule of cached device answers: a maximum age of -1 never expires;
/// otherwise an answer is young enough while its age in whole seconds is at
/// least 0 and below the maximum. A negative age (written "in the future",
/// after the clock was set back) is stale rather than fresh for ever.
QDENGINE_API bool IsCachedAnswerFresh(std::int64_t llAgeSeconds, LONG lMaximumAgeSeconds);
