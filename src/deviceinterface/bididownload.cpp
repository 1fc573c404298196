// One download of a device-data object and the age rule of cached answers.
#include "deviceinterface/bididownload.h"

#include <chrono>
#include <system_error>

std::shared_ptr<BidiDownload> BidiDownload::Start(std::function<bool()> fnDownload,
                                                  std::uint64_t ullGeneration)
{
    std::shared_ptr<BidiDownload> poDownload(new BidiDownload(ullGeneration));
    try
    {
        poDownload->m_oThread = std::thread(
            [poState = poDownload->m_poState, fnDownload = std::move(fnDownload)]() mutable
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
                // What the download captured goes before its end is told: an
                // owner that joins after the end waits for nothing else.
                fnDownload = nullptr;
                {
                    std::lock_guard<std::mutex> oLock(poState->m_oMutex);
                    poState->m_bResult = bResult;
                    poState->m_bDone = true;
                }
                poState->m_oDone.notify_all();
            });
    }
    catch (const std::system_error&)
    {
        return nullptr;
    }
    return poDownload;
}

std::shared_ptr<BidiDownload> BidiDownload::RunHere(const std::function<bool()>& fnDownload,
                                                    std::uint64_t ullGeneration)
{
    std::shared_ptr<BidiDownload> poDownload(new BidiDownload(ullGeneration));
    bool bResult = false;
    try
    {
        bResult = fnDownload();
    }
    catch (...)
    {
        bResult = false;  // a failed download, as on a thread of its own
    }
    std::lock_guard<std::mutex> oLock(poDownload->m_poState->m_oMutex);
    poDownload->m_poState->m_bResult = bResult;
    poDownload->m_poState->m_bDone = true;
    return poDownload;
}

BidiDownload::~BidiDownload()
{
    if (!m_oThread.joinable())
        return;
    if (IsDone())
        m_oThread.join();  // only the thread's own exit is left
    else
        m_oThread.detach();  // the thread ends on its own and frees the state
}

bool BidiDownload::Wait(DWORD dwMilliseconds) const
{
    std::unique_lock<std::mutex> oLock(m_poState->m_oMutex);
    if (dwMilliseconds == INFINITE)
    {
        m_poState->m_oDone.wait(oLock, [this] { return m_poState->m_bDone; });
        return true;
    }
    return m_poState->m_oDone.wait_for(oLock, std::chrono::milliseconds(dwMilliseconds),
                                       [this] { return m_poState->m_bDone; });
}

bool BidiDownload::IsDone() const
{
    std::lock_guard<std::mutex> oLock(m_poState->m_oMutex);
    return m_poState->m_bDone;
}

bool BidiDownload::GetResult() const
{
    std::lock_guard<std::mutex> oLock(m_poState->m_oMutex);
    return m_poState->m_bDone && m_poState->m_bResult;
}

bool IsCachedAnswerFresh(std::int64_t llAgeSeconds, LONG lMaximumAgeSeconds)
{
    if (lMaximumAgeSeconds == -1)
        return true;
    return llAgeSeconds >= 0 && llAgeSeconds < lMaximumAgeSeconds;
}
