// One download of a device-data object and the age rule of cached answers.
#include "deviceinterface/bididownload.h"

#include <chrono>
#include <system_error>

std::shared_ptr<BidiDownload> BidiDownload::Start(std::function<bool()> fnDownload,
                                                  std::uint64_t ullGeneration)
{
    std::shared_ptr<BidiDownload> poState(new BidiDownload(ullGeneration));
    // The thread keeps the state alive until it has stored its result; it is
    // started under the lock so that it cannot finish before the thread
    // object is stored.
    std::lock_guard<std::mutex> oLock(poState->m_oMutex);
    try
    {
        poState->m_oThread = std::thread(
            [poState, fnDownload = std::move(fnDownload)]() mutable
            {
                bool bResult = false;
                try
                {
                    bResult = fnDownload();
                }
                catch (...)
                {
                    // A download that fails by an exception is a failed download;
                    // it must not end the process.
                    bResult = false;
                }
                {
                    std::lock_guard<std::mutex> oDoneLock(poState->m_oMutex);
                    poState->m_bResult = bResult;
                    poState->m_bDone = true;
                }
                poState->m_oDone.notify_all();
                poState.reset();
            });
    }
    catch (const std::system_error&)
    {
        return nullptr;
    }
    return poState;
}

BidiDownload::~BidiDownload()
{
    if (!m_oThread.joinable())
        return;
    if (m_oThread.get_id() == std::this_thread::get_id())
        m_oThread.detach();  // the thread let go last: it ends right after this
    else
        m_oThread.join();
}

bool BidiDownload::Wait(DWORD dwMilliseconds) const
{
    std::unique_lock<std::mutex> oLock(m_oMutex);
    if (dwMilliseconds == INFINITE)
    {
        m_oDone.wait(oLock, [this] { return m_bDone; });
        return true;
    }
    return m_oDone.wait_for(oLock, std::chrono::milliseconds(dwMilliseconds),
                            [this] { return m_bDone; });
}

bool BidiDownload::IsDone() const
{
    std::lock_guard<std::mutex> oLock(m_oMutex);
    return m_bDone;
}

bool BidiDownload::GetResult() const
{
    std::lock_guard<std::mutex> oLock(m_oMutex);
    return m_bDone && m_bResult;
}

bool IsCachedAnswerFresh(std::int64_t llAgeSeconds, LONG lMaximumAgeSeconds)
{
    if (lMaximumAgeSeconds == -1)
        return true;
    return llAgeSeconds >= 0 && llAgeSeconds < lMaximumAgeSeconds;
}
