// The scoped impersonation wrappers over the platform's identity service.
#include "environment/impersonationwrappers.h"

#include "environment/driverloadedcontext.h"
#include "platform/identity/identity.h"

#include <vector>

// ---- RevertToPrinterSelfWrapper ----------------------------------------------

RevertToPrinterSelfWrapper::~RevertToPrinterSelfWrapper()
{
    RestoreImpersonationToken();
    // A restore that failed twice leaves the thread as the spooler; the saved
    // handle is not leaked.
    if (m_hSavedToken != nullptr)
        platform::CloseTokenHandle(m_hSavedToken);
}

bool RevertToPrinterSelfWrapper::RemoveImpersonationToken()
{
    if (m_hSavedToken != nullptr)
        return false;
    m_hSavedToken = platform::RevertToPrinterSelf();
    return m_hSavedToken != nullptr;
}

bool RevertToPrinterSelfWrapper::RemoveImpersonationTokenOnlyIfInSpooler()
{
    if (!DriverLoadedContext().IsSpoolerContext())
        return false;
    return RemoveImpersonationToken();
}

bool RevertToPrinterSelfWrapper::RestoreImpersonationToken()
{
    if (m_hSavedToken == nullptr)
        return false;
    if (platform::ImpersonatePrinterClient(m_hSavedToken) != 1)
        return false;
    m_hSavedToken = nullptr;  // the call took the handle over
    return true;
}

// ---- SetThreadTokenWrapper ---------------------------------------------------

SetThreadTokenWrapper::SetThreadTokenWrapper(HANDLE hToken)
{
    ApplyImpersonationToken(hToken);
}

SetThreadTokenWrapper::~SetThreadTokenWrapper()
{
    if (m_fAppliedToken)
        platform::RevertToSelf();
}

bool SetThreadTokenWrapper::ApplyImpersonationToken(HANDLE hToken)
{
    if (hToken == nullptr || hToken == INVALID_HANDLE_VALUE || IsThisThreadImpersonating())
        return false;
    if (!platform::SetThreadToken(hToken))
        return false;
    m_fAppliedToken = true;
    return true;
}

bool SetThreadTokenWrapper::RemoveImpersonationToken()
{
    return platform::RevertToSelf() != FALSE;
}

bool SetThreadTokenWrapper::IsThisThreadImpersonating()
{
    return ThreadTokenManager::IsThisThreadImpersonating();
}

// ---- ThreadTokenManager ------------------------------------------------------

ThreadTokenManager::ThreadTokenManager()
{
    HANDLE hOpened = nullptr;
    if (!platform::OpenThreadToken(
            platform::TOKEN_QUERY | platform::TOKEN_IMPERSONATE | platform::TOKEN_DUPLICATE, TRUE,
            &hOpened))
        return;
    HANDLE hDuplicate = nullptr;
    if (platform::DuplicateTokenHandle(hOpened, &hDuplicate))
    {
        platform::CloseTokenHandle(hOpened);
        m_hToken = hDuplicate;
    }
    else
    {
        m_hToken = hOpened;
    }
}

ThreadTokenManager::~ThreadTokenManager()
{
    if (m_hToken != INVALID_HANDLE_VALUE)
        platform::CloseTokenHandle(m_hToken);
}

bool ThreadTokenManager::SetThreadToken() const
{
    // A failure is ignored, and the answer is false in every case: the
    // workers carry on under their own identity when the token cannot be
    // applied.
    if (m_hToken != INVALID_HANDLE_VALUE)
        static_cast<void>(platform::SetThreadToken(m_hToken));
    return false;
}

bool ThreadTokenManager::IsThisThreadImpersonating()
{
    HANDLE hToken = nullptr;
    if (!platform::OpenThreadToken(platform::TOKEN_QUERY, FALSE, &hToken))
        return false;
    platform::CloseTokenHandle(hToken);
    return true;
}

// ---- ImpersonateMainSessionUserWrapper --------------------------------------

ImpersonateMainSessionUserWrapper::ImpersonateMainSessionUserWrapper(bool fOnlyInSpooler)
{
    if (fOnlyInSpooler && !DriverLoadedContext().IsSpoolerContext())
        return;
    std::vector<platform::SessionInfo> voSessions;
    if (!platform::EnumerateSessions(voSessions))
        return;
    DWORD dwSessionId = 0;
    for (const platform::SessionInfo& oSession : voSessions)
        if (oSession.dwState == platform::WTS_ACTIVE)
        {
            dwSessionId = oSession.dwSessionId;
            break;
        }
    m_lSessionId = static_cast<long>(dwSessionId);
    if (!platform::QuerySessionUserToken(dwSessionId, &m_hUserToken))
    {
        m_hUserToken = nullptr;
        return;
    }
    // Keep what the thread was, so that the end of the scope puts it back
    // rather than dropping an impersonation that was there before.
    if (!platform::OpenThreadToken(platform::TOKEN_IMPERSONATE, TRUE, &m_hPreviousToken))
        m_hPreviousToken = nullptr;
    m_fImpersonating = platform::ImpersonateLoggedOnUser(m_hUserToken) != FALSE;
}

ImpersonateMainSessionUserWrapper::~ImpersonateMainSessionUserWrapper()
{
    if (m_fImpersonating)
    {
        if (m_hPreviousToken != nullptr)
            platform::SetThreadToken(m_hPreviousToken);
        else
            platform::RevertToSelf();
    }
    if (m_hPreviousToken != nullptr)
        platform::CloseTokenHandle(m_hPreviousToken);
    if (m_hUserToken != nullptr)
        platform::CloseTokenHandle(m_hUserToken);
}

HANDLE VProcess::GetTokenForLoggedInUser()
{
    std::vector<platform::SessionInfo> voSessions;
    if (!platform::EnumerateSessions(voSessions))
        return nullptr;
    HANDLE hToken = nullptr;
    for (const platform::SessionInfo& o : voSessions)
        if (o.dwState == platform::WTS_ACTIVE && o.poUser &&
            platform::QuerySessionUserToken(o.dwSessionId, &hToken))
            return hToken;
    return nullptr;
}
