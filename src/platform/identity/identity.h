// Security identity: tokens, the calling thread's effective token,
// impersonation and its reversal, logon sessions, and the process-wide
// execution context that the print system would report.
//
// A token is a logical object (user, groups, session, integrity level,
// elevation) reached through a handle. Every process has a process token,
// by default the Linux user it runs as; a thread may impersonate another
// token and revert. The thread's effective token (its impersonation token,
// else the process token) decides whose hive "HKEY_CURRENT_USER" means and
// whom access checks judge.
#pragma once

#include "platform/exports.h"
#include "platform/wintypes.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace platform
{

// Integrity levels: the relative identifier of the mandatory label "S-1-16-<rid>".
inline constexpr DWORD SECURITY_MANDATORY_UNTRUSTED_RID = 0x0000;
inline constexpr DWORD SECURITY_MANDATORY_LOW_RID = 0x1000;
inline constexpr DWORD SECURITY_MANDATORY_MEDIUM_RID = 0x2000;
inline constexpr DWORD SECURITY_MANDATORY_HIGH_RID = 0x3000;
inline constexpr DWORD SECURITY_MANDATORY_SYSTEM_RID = 0x4000;

// Well-known security identifiers as text.
inline constexpr char16_t SID_EVERYONE[] = u"S-1-1-0";
inline constexpr char16_t SID_ANONYMOUS[] = u"S-1-5-7";
inline constexpr char16_t SID_LOCAL_SYSTEM[] = u"S-1-5-18";
inline constexpr char16_t SID_LOCAL_SERVICE[] = u"S-1-5-19";
inline constexpr char16_t SID_NETWORK_SERVICE[] = u"S-1-5-20";
inline constexpr char16_t SID_BUILTIN_ADMINISTRATORS[] = u"S-1-5-32-544";
inline constexpr char16_t SID_BUILTIN_USERS[] = u"S-1-5-32-545";
/// The machine part of the SIDs of local accounts: "S-1-5-21-<a>-<b>-<c>-<rid>".
inline constexpr char16_t SID_LOCAL_ACCOUNT_PREFIX[] = u"S-1-5-21-1874203651-2219815102-905326641-";

// Access rights of a token handle (accepted and kept; every handle may query).
inline constexpr DWORD TOKEN_DUPLICATE = 0x0002;
inline constexpr DWORD TOKEN_IMPERSONATE = 0x0004;
inline constexpr DWORD TOKEN_QUERY = 0x0008;

/// What a token says about its holder.
struct TokenInfo
{
    std::u16string sUserName;  ///< account name; empty for the anonymous token
    std::u16string sDomain;    ///< the account's domain ("NT AUTHORITY", the computer name)
    std::u16string sUserSid;   ///< the user's SID as text
    std::vector<std::u16string> vsGroupSids;  ///< the groups' SIDs as text
    DWORD dwSessionId = 1;                    ///< the logon session's terminal session
    DWORD dwIntegrityLevel = SECURITY_MANDATORY_MEDIUM_RID;
    bool fElevated = false;
    std::uint64_t uiLogonId = 0;  ///< the logon session's identifier (a LUID)
    /// The other half of a split administrator logon (the elevated token of a
    /// filtered one, or the reverse); null when the logon is not split.
    std::shared_ptr<const TokenInfo> poLinkedToken;
};

/// The computer's name as the network knows it: the host name up to its
/// first dot, upper-cased, at most 15 characters; "LOCALHOST" when it has none.
QDPLATFORM_API std::u16string GetComputerName();

/// The SID text of a Linux user id: a local account whose relative
/// identifier is 1000 + uid, stable across processes of the same machine.
QDPLATFORM_API std::u16string SidOfUid(std::uint32_t uiUid);

/// The token a process of Linux user `uiUid` gets by default: its login name
/// (else "uid<n>"), the computer name as domain, SidOfUid, the groups Everyone
/// and Users (and Administrators, elevated, high integrity, for uid 0),
/// session 1, medium integrity.
QDPLATFORM_API TokenInfo MakeTokenForUid(std::uint32_t uiUid);

/// A token of a named local user with relative identifier `dwRid`, groups
/// Everyone and Users, session 1, medium integrity; for hosts and tests.
QDPLATFORM_API TokenInfo MakeLocalUserToken(std::u16string_view sUserName, DWORD dwRid);

/// The token of the local system account ("SYSTEM", "NT AUTHORITY",
/// "S-1-5-18", Administrators, session 0, system integrity, elevated).
QDPLATFORM_API TokenInfo MakeSystemToken();

// ---- accounts ---------------------------------------------------------------

/// The account of a SID: the well-known ones ("SYSTEM", "LOCAL SERVICE",
/// "NETWORK SERVICE" of "NT AUTHORITY"; "Administrators", "Users" of
/// "BUILTIN"; "Everyone"; "ANONYMOUS LOGON"), the users of the tokens this
/// process holds, and the Linux users (by SidOfUid). ERROR_NONE_MAPPED when
/// the SID names no account, ERROR_INVALID_SID for a text that is no SID.
QDPLATFORM_API BOOL LookupAccountSid(std::u16string_view sSid, std::u16string& sName,
                                     std::u16string& sDomain);

/// The SID of an account name (with or without "domain\" before it), by the
/// same accounts; ERROR_NONE_MAPPED when there is none.
QDPLATFORM_API BOOL LookupAccountName(std::u16string_view sName, std::u16string& sSid);

/// Whether the text has the form of a SID ("S-1-" and decimal parts).
QDPLATFORM_API bool IsValidSidText(std::u16string_view sSid);

// ---- the process token ------------------------------------------------------

/// The token of the process. Default: MakeTokenForUid(geteuid()).
QDPLATFORM_API TokenInfo GetProcessTokenInfo();

/// Replaces the process token (a host that plays a service account, tests).
/// Threads that impersonate keep their tokens; the others now act as its
/// user, whose hive "HKEY_CURRENT_USER" means (the default user's for a token
/// without a user).
QDPLATFORM_API void SetProcessToken(const TokenInfo& oToken);

/// Gives the process its default token again.
QDPLATFORM_API void ResetProcessToken();

// ---- token handles ----------------------------------------------------------
// Functions that answer BOOL set the thread's last error (platform/core/
// lasterror.h) on failure. A token handle is never null and never
// INVALID_HANDLE_VALUE; each one is closed by CloseTokenHandle.

/// A new handle to a token with the given contents.
QDPLATFORM_API HANDLE CreateTokenHandle(const TokenInfo& oToken);

/// A new handle to the process token.
QDPLATFORM_API BOOL OpenProcessToken(DWORD dwAccess, HANDLE* phToken);

/// A new handle to the calling thread's impersonation token. ERROR_NO_TOKEN
/// when the thread does not impersonate; ERROR_CANT_OPEN_ANONYMOUS when it
/// impersonates the anonymous token and `fOpenAsSelf` is FALSE.
QDPLATFORM_API BOOL OpenThreadToken(DWORD dwAccess, BOOL fOpenAsSelf, HANDLE* phToken);

/// A second handle to the same token.
QDPLATFORM_API BOOL DuplicateTokenHandle(HANDLE hToken, HANDLE* phDuplicate);

/// ERROR_INVALID_HANDLE for a handle that is not an open token handle.
QDPLATFORM_API BOOL CloseTokenHandle(HANDLE hToken);

/// The contents of the token. ERROR_INVALID_HANDLE for a bad handle.
QDPLATFORM_API BOOL GetTokenInformation(HANDLE hToken, TokenInfo& oToken);

/// A new handle to the token linked to `hToken`; ERROR_NO_SUCH_LOGON_SESSION
/// when its logon is not split.
QDPLATFORM_API BOOL GetLinkedToken(HANDLE hToken, HANDLE* phLinked);

/// Whether `sSid` is the user or one of the groups of the token; a null
/// token asks for the calling thread's effective token.
QDPLATFORM_API BOOL CheckTokenMembership(HANDLE hToken, std::u16string_view sSid, BOOL* pfIsMember);

/// Number of token handles open in this process.
QDPLATFORM_API std::size_t GetOpenTokenHandleCount();

// ---- impersonation ----------------------------------------------------------

/// Makes the calling thread impersonate the token (it keeps its own
/// reference: the handle may be closed afterwards); a null token reverts the
/// thread. ERROR_INVALID_HANDLE for a bad handle, the thread unchanged.
QDPLATFORM_API BOOL SetThreadToken(HANDLE hToken);

/// Impersonates the token; a null or bad handle fails, the thread unchanged.
QDPLATFORM_API BOOL ImpersonateLoggedOnUser(HANDLE hToken);

/// Ends the calling thread's impersonation; TRUE also when there was none.
QDPLATFORM_API BOOL RevertToSelf();

/// True while the calling thread impersonates.
QDPLATFORM_API bool IsThreadImpersonatingToken();

/// The calling thread's effective token: its impersonation token, else the
/// process token.
QDPLATFORM_API TokenInfo GetEffectiveTokenInfo();

/// The spooler's call: ends the thread's impersonation of the printing
/// client and answers a new handle to the client's token, which the caller
/// hands back to ImpersonatePrinterClient. Null, with ERROR_NO_TOKEN, when the
/// thread does not impersonate (nothing changes then).
QDPLATFORM_API HANDLE RevertToPrinterSelf();

/// Impersonates the client's token again and closes the handle; answers 1
/// on success, 0 (the handle still open) when the handle is not a token.
QDPLATFORM_API BOOL ImpersonatePrinterClient(HANDLE hToken);

// ---- logon sessions ---------------------------------------------------------

/// States of a terminal session (the numbers of the session service).
inline constexpr DWORD WTS_ACTIVE = 0;
inline constexpr DWORD WTS_CONNECTED = 1;
inline constexpr DWORD WTS_DISCONNECTED = 4;

/// One terminal session.
struct SessionInfo
{
    DWORD dwSessionId = 0;
    DWORD dwState = WTS_DISCONNECTED;
    std::u16string sWinStationName;  ///< "Services", "Console", "RDP-Tcp#1"
    WORD wClientProtocol = 0;        ///< 0 console, 1 ICA, 2 RDP
    /// The user logged on to the session; null for a session without one.
    std::shared_ptr<const TokenInfo> poUser;
    /// When the user logged on, in 100-ns intervals since 1601-01-01 UTC.
    std::uint64_t uiLogonTime = 0;
};

/// The sessions of the machine, in their order. Default: session 0
/// ("Services", disconnected, no user) and session 1 ("Console", active, the
/// process's default token, logged on when the process first asked).
QDPLATFORM_API BOOL EnumerateSessions(std::vector<SessionInfo>& voSessions);

/// One session; ERROR_FILE_NOT_FOUND when there is none of that id.
QDPLATFORM_API BOOL QuerySessionInformation(DWORD dwSessionId, SessionInfo& oSession);

/// A new handle to the token of the session's user; ERROR_NO_TOKEN when the
/// session has no user, ERROR_FILE_NOT_FOUND when there is no such session.
QDPLATFORM_API BOOL QuerySessionUserToken(DWORD dwSessionId, HANDLE* phToken);

/// Replaces the machine's sessions (hosts and tests); an empty list leaves
/// none. ResetSessions gives the default ones again.
QDPLATFORM_API void SetSessions(const std::vector<SessionInfo>& voSessions);
QDPLATFORM_API void ResetSessions();

// ---- the execution context --------------------------------------------------

/// The kinds of process the print system reports (its numbers; never renumber).
inline constexpr DWORD PRINT_EXECUTION_CONTEXT_APPLICATION = 0;
inline constexpr DWORD PRINT_EXECUTION_CONTEXT_SPOOLER_SERVICE = 1;
inline constexpr DWORD PRINT_EXECUTION_CONTEXT_SPOOLER_ISOLATION_HOST = 2;
inline constexpr DWORD PRINT_EXECUTION_CONTEXT_FILTER_PIPELINE = 3;
inline constexpr DWORD PRINT_EXECUTION_CONTEXT_WOW64 = 4;

/// What the print system tells a library about the process it is loaded in.
struct PrintExecutionData
{
    DWORD dwContext = PRINT_EXECUTION_CONTEXT_APPLICATION;
    DWORD dwClientProcessId = 0;  ///< the printing application's process, 0 when unknown
};

/// The environment variable that sets the context of a process whose host
/// does not: "application", "spooler", "isolationhost", "filterpipeline",
/// "wow64", or the number.
inline constexpr char EXECUTION_CONTEXT_VARIABLE[] = "QD_EXECUTION_CONTEXT";

/// The context the host set; else the one the environment variable names.
/// False when neither says anything (or the variable names no context): the
/// caller then decides by the name of the process.
QDPLATFORM_API bool GetPrintExecutionData(PrintExecutionData& oData);

/// Sets the process-wide context (the host, tests); ClearPrintExecutionData
/// forgets it, so that the environment variable applies again.
QDPLATFORM_API void SetPrintExecutionData(const PrintExecutionData& oData);
QDPLATFORM_API void ClearPrintExecutionData();

}  // namespace platform
