// The named mutex shared between processes.
#include "utilities/utilitiesdll/vmutex.h"

#include "platform/sync/namedmutex.h"

#include <string_view>
#include <utility>

VMutex::VMutex(CVString sName) : m_hMutex(nullptr), m_sName(std::move(sName))
{
    m_hMutex = platform::CreateMutex(
        std::u16string_view(m_sName.GetString(), static_cast<std::size_t>(m_sName.GetLength())),
        false);
}

VMutex::~VMutex()
{
    ReleaseAndClose();
}

VMutex::VMutex(VMutex&& oOther) noexcept
    : m_hMutex(std::exchange(oOther.m_hMutex, nullptr)), m_sName(std::move(oOther.m_sName))
{
}

VMutex& VMutex::operator=(VMutex&& oOther) noexcept
{
    if (&oOther != this)
    {
        ReleaseAndClose();
        m_hMutex = std::exchange(oOther.m_hMutex, nullptr);
        m_sName = std::move(oOther.m_sName);
    }
    return *this;
}

void VMutex::ReleaseAndClose()
{
    if (m_hMutex == nullptr)
        return;
    platform::ReleaseMutex(m_hMutex);
    platform::CloseMutex(m_hMutex);
    m_hMutex = nullptr;
}

DWORD VMutex::Wait(DWORD dwMilliseconds)
{
    if (m_hMutex == nullptr)
        return static_cast<DWORD>(ERROR_INVALID_HANDLE);
    return platform::WaitForMutex(m_hMutex, dwMilliseconds);
}

bool VMutex::WaitWithRetry(DWORD dwMilliseconds, DWORD dwRetries)
{
    DWORD dwResult = Wait(dwMilliseconds);
    for (DWORD i = 0; i < dwRetries && dwResult == WAIT_TIMEOUT; ++i)
        dwResult = Wait(dwMilliseconds);
    return dwResult == WAIT_OBJECT_0;
}
