// Scoped objects that change the calling thread's security identity for the
// length of a scope and put the previous one back when they are destroyed:
// as the spooler itself, as a given token, as the identity of the thread that
// started a worker, and as the user of the active console session.
#pragma once

#include "platform/exports.h"
#include "platform/wintypes.h"

/// Drops the printing client's impersonation so that the thread runs as the
/// spooler, and impersonates the client again afterwards. Used as a scoped
/// local around machine-wide work. Not copyable (it owns the saved token).
/// Never throws.
class QDSUPPORT_API RevertToPrinterSelfWrapper
{
public:
    /// Holds nothing; the thread is unchanged.
    RevertToPrinterSelfWrapper() = default;
    /// Restores a saved impersonation (RestoreImpersonationToken).
    virtual ~RevertToPrinterSelfWrapper();
    RevertToPrinterSelfWrapper(const RevertToPrinterSelfWrapper&) = delete;
    RevertToPrinterSelfWrapper& operator=(const RevertToPrinterSelfWrapper&) = delete;

    /// Ends the client's impersonation and keeps its token. False, and
    /// nothing done, when a token is already saved; false when the thread
    /// impersonated no one.
    bool RemoveImpersonationToken();

    /// RemoveImpersonationToken, only in the spooler or the isolation host
    /// acting as the spooler; elsewhere false and nothing changes.
    bool RemoveImpersonationTokenOnlyIfInSpooler();

    /// Impersonates the client again with the saved token. False when no
    /// token is saved or the call fails (the token then stays saved and the
    /// destructor tries once more).
    bool RestoreImpersonationToken();

    /// True while a client's token is saved.
    bool HasSavedImpersonationToken() const { return m_hSavedToken != nullptr; }

    virtual void Dump() const {}

private:
    HANDLE m_hSavedToken = nullptr;  ///< the client's token, null when none is saved
};

/// Makes the calling thread impersonate a given token and reverts it at the
/// end of the scope. Refuses to stack a token on a thread that already
/// impersonates. Callers whose work must run as that token check
/// HaveAppliedImpersonationToken before they start it. Never throws.
class QDSUPPORT_API SetThreadTokenWrapper
{
public:
    SetThreadTokenWrapper() = default;
    /// ApplyImpersonationToken(hToken).
    explicit SetThreadTokenWrapper(HANDLE hToken);
    /// Reverts the thread when this object applied a token.
    virtual ~SetThreadTokenWrapper();
    SetThreadTokenWrapper(const SetThreadTokenWrapper&) = delete;
    SetThreadTokenWrapper& operator=(const SetThreadTokenWrapper&) = delete;

    /// False without any change for a null or invalid token or a thread that
    /// already impersonates; else impersonates it and answers whether that
    /// succeeded.
    bool ApplyImpersonationToken(HANDLE hToken);

    /// Reverts the thread to itself; answers whether that succeeded. The
    /// flag of an applied token is left as it is.
    bool RemoveImpersonationToken();

    bool HaveAppliedImpersonationToken() const { return m_fAppliedToken; }

    /// Whether the calling thread impersonates (ThreadTokenManager's test).
    static bool IsThisThreadImpersonating();

    virtual void Dump() const {}

private:
    bool m_fAppliedToken = false;
};

/// Captures the impersonation token of the thread that creates it so that
/// worker threads can take on the same identity. Created on the borrowing
/// thread; outlives the workers, which call SetThreadToken at the start of
/// their job and never revert (the worker ends with it). Never throws.
class QDSUPPORT_API ThreadTokenManager
{
public:
    /// Keeps a handle to the creating thread's impersonation token; holds the
    /// invalid handle value when that thread does not impersonate.
    ThreadTokenManager();
    virtual ~ThreadTokenManager();
    ThreadTokenManager(const ThreadTokenManager&) = delete;
    ThreadTokenManager& operator=(const ThreadTokenManager&) = delete;

    /// Makes the calling thread impersonate the captured token. True when it
    /// did; false when no token was captured or the call failed.
    bool SetThreadToken() const;

    /// True when the calling thread has a token of its own.
    static bool IsThisThreadImpersonating();

    /// The captured token; INVALID_HANDLE_VALUE when there is none.
    HANDLE GetToken() const { return m_hToken; }

    virtual void Dump() const {}

private:
    HANDLE m_hToken = INVALID_HANDLE_VALUE;
};

/// Makes the thread impersonate the user of the active console session (the
/// first active session, else session 0) and puts the thread's previous
/// identity back at the end of the scope. Never throws.
class QDSUPPORT_API ImpersonateMainSessionUserWrapper
{
public:
    /// With `fOnlyInSpooler` outside the spooler contexts nothing happens.
    explicit ImpersonateMainSessionUserWrapper(bool fOnlyInSpooler);
    /// Reverts the impersonation this object made (back to the identity the
    /// thread had before) and closes the session user's token.
    virtual ~ImpersonateMainSessionUserWrapper();
    ImpersonateMainSessionUserWrapper(const ImpersonateMainSessionUserWrapper&) = delete;
    ImpersonateMainSessionUserWrapper& operator=(const ImpersonateMainSessionUserWrapper&) = delete;

    /// True when the thread impersonates the session's user because of this object.
    bool IsImpersonating() const { return m_fImpersonating; }
    /// The session whose user was asked for; -1 when none was asked.
    long GetSessionId() const { return m_lSessionId; }

private:
    HANDLE m_hUserToken = nullptr;      ///< the session user's token, null when none is held
    HANDLE m_hPreviousToken = nullptr;  ///< the thread's token before, null when it had none
    bool m_fImpersonating = false;
    long m_lSessionId = -1;
};

/// The identity of the user logged on to the machine, for work that a
/// printer answers only that user (an IPP printer).
class QDSUPPORT_API VProcess
{
public:
    /// A new handle to the token of the user of the first active session that
    /// has one (closed with platform::CloseTokenHandle); null when no active
    /// session has a user. Never throws.
    static HANDLE GetTokenForLoggedInUser();

    VProcess() = delete;
};
