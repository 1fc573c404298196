// Tokens, impersonation, sessions and the execution context.
#include "platform/identity/identity.h"

#include "platform/core/lasterror.h"
#include "platform/core/neverdestroyed.h"
#include "platform/registry/effectiveuser.h"

#include <cctype>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <optional>
#include <pwd.h>
#include <string>
#include <unistd.h>
#include <unordered_map>
#include <utility>

namespace platform
{

namespace
{

using TokenPtr = std::shared_ptr<const TokenInfo>;

// The open token handles. Handle values are counted up from a base that no
// pointer of the process has, in steps of four, and never reused while the
// process lives, so that a stale handle is never mistaken for a new one.
struct TokenTable
{
    // Guards the map and the next handle value together, so that two threads never get the same
    // value.
    std::mutex oLock;
    // The tokens are const and shared. Several handles may lead to one token, and closing a handle
    // drops only its own reference.
    std::unordered_map<std::uintptr_t, TokenPtr> oTokens;
    std::uintptr_t uNext = 0x7D000;
};

TokenTable& Tokens()
{
    // Leaked on purpose: threads that end after static destruction still close handles.
    static TokenTable* s_poTable = new TokenTable;
    return *s_poTable;
}

// Returns a reference of its own and not a pointer into the map, so the token stays alive when
// another thread closes the handle right after the lock is released. Null, INVALID_HANDLE_VALUE
// and closed handles all give a null pointer.
TokenPtr FindToken(HANDLE hToken)
{
    if (hToken == nullptr || hToken == INVALID_HANDLE_VALUE)
        return nullptr;
    TokenTable& oTable = Tokens();
    std::lock_guard<std::mutex> oGuard(oTable.oLock);
    const auto it = oTable.oTokens.find(reinterpret_cast<std::uintptr_t>(hToken));
    return it == oTable.oTokens.end() ? nullptr : it->second;
}

// The token must not be null: the account lookups read every token of the table without a test.
// The first handle is 0x7D000, the next 0x7D004. The lock is taken here and is not recursive, so a
// caller must not hold it.
HANDLE AddHandle(TokenPtr poToken)
{
    TokenTable& oTable = Tokens();
    std::lock_guard<std::mutex> oGuard(oTable.oLock);
    const std::uintptr_t uHandle = oTable.uNext;
    oTable.uNext += 4;
    oTable.oTokens.emplace(uHandle, std::move(poToken));
    return HandleFromValue(static_cast<std::intptr_t>(uHandle));
}

// Lets a function set the last error and return FALSE in one statement.
BOOL Fail(DWORD dwError)
{
    SetLastError(dwError);
    return FALSE;
}

// Each byte becomes one UTF-16 unit; nothing is decoded. Going through unsigned char keeps bytes
// from 0x80 up from being sign-extended: 0xE9 becomes 0x00E9 and not 0xFFE9.
std::u16string Widen(std::string_view sText)
{
    std::u16string sWide;
    for (unsigned char ch : sText)
        sWide.push_back(static_cast<char16_t>(ch));
    return sWide;
}

// What was set for the whole process in place of the defaults. Each part is absent until it is
// set, and its reader then falls back. One lock guards all three.
struct ProcessState
{
    std::mutex oLock;
    TokenPtr poProcessToken;                              // null: the default one
    std::optional<std::vector<SessionInfo>> ovoSessions;  // empty: the default ones
    // While this is empty, the environment variable is asked instead.
    std::optional<PrintExecutionData> ooExecutionData;
};

ProcessState& Process()
{
    // Allocated once and never freed, so that it can still be used while the process ends.
    static ProcessState* s_poState = new ProcessState;
    return *s_poState;
}

// The effective user id is read on the first call and kept; a later change of it does not show in
// this token.
const TokenPtr& DefaultProcessToken()
{
    // Never destroyed: the support library's tear-down at exit may still
    // write the registry after the statics made later than its own.
    static NeverDestroyed<const TokenPtr> s_oToken(
        std::make_shared<const TokenInfo>(MakeTokenForUid(static_cast<std::uint32_t>(geteuid()))));
    return s_oToken.Get();
}

// Gives out a reference, so the caller keeps a whole token even if SetProcessToken replaces it
// meanwhile.
TokenPtr ProcessToken()
{
    ProcessState& oState = Process();
    std::lock_guard<std::mutex> oGuard(oState.oLock);
    return oState.poProcessToken ? oState.poProcessToken : DefaultProcessToken();
}

// The impersonation token of this thread; null while it acts as the process.
thread_local TokenPtr t_poImpersonation;

// Every change of the thread's token goes through here, so that the token and the current-user
// hive cannot drift apart. A null token ends the impersonation and gives the thread the process's
// hive again.
void Impersonate(TokenPtr poToken)
{
    // The registry's current-user hive follows the token; a token without a
    // user (the anonymous one) sees the default user's hive.
    if (poToken)
        SetThreadEffectiveUser(poToken->sUserName.empty()
                                   ? std::u16string_view(u".DEFAULT")
                                   : std::u16string_view(poToken->sUserName));
    else
        SetThreadEffectiveUser(std::u16string_view());
    // Comes last because the name above is passed as a view into the token, and poToken is null
    // after the move.
    t_poImpersonation = std::move(poToken);
}

// Session 0 has no user, so asking for its token fails with ERROR_NO_TOKEN; session 1 belongs to
// the user of the process.
std::vector<SessionInfo> DefaultSessions()
{
    SessionInfo oServices;
    oServices.dwSessionId = 0;
    oServices.dwState = WTS_DISCONNECTED;
    oServices.sWinStationName = u"Services";
    SessionInfo oConsole;
    oConsole.dwSessionId = 1;
    oConsole.dwState = WTS_ACTIVE;
    oConsole.sWinStationName = u"Console";
    // The default token and not ProcessToken(): Sessions() calls this with the process lock held,
    // and ProcessToken() would take the same lock again and hang. A token set by SetProcessToken
    // therefore does not show in this session.
    oConsole.poUser = DefaultProcessToken();
    // Static, so that every query reports the same logon time, that of the first call.
    // Microseconds times ten are steps of 100 nanoseconds: one second later counts 10,000,000
    // more.
    static const std::uint64_t s_uiLogonTime =
        static_cast<std::uint64_t>(std::chrono::duration_cast<std::chrono::microseconds>(
                                       std::chrono::system_clock::now().time_since_epoch())
                                       .count()) *
            10 +
        116444736000000000ull;
    oConsole.uiLogonTime = s_uiLogonTime;
    return {oServices, oConsole};
}

// Returns a copy, so callers walk the list without the lock. An empty list that was set is not the
// same as none set: the first means no sessions, the second the default ones.
std::vector<SessionInfo> Sessions()
{
    ProcessState& oState = Process();
    std::lock_guard<std::mutex> oGuard(oState.oLock);
    return oState.ovoSessions ? *oState.ovoSessions : DefaultSessions();
}

// Takes a name in any case or a digit: "Spooler" and "1" both give the spooler's context. A
// variable that is unset, empty or unknown gives no context rather than a default one.
std::optional<DWORD> ContextOfVariable()
{
    const char* pszValue = std::getenv(EXECUTION_CONTEXT_VARIABLE);
    if (pszValue == nullptr || *pszValue == '\0')
        return std::nullopt;
    std::string sValue;
    // The cast to unsigned char is needed because tolower is undefined for negative values other
    // than EOF.
    for (const char* p = pszValue; *p != '\0'; ++p)
        sValue.push_back(static_cast<char>(std::tolower(static_cast<unsigned char>(*p))));
    static const struct
    {
        const char* pszName;
        DWORD dwContext;
    } s_aNames[] = {
        {"application", PRINT_EXECUTION_CONTEXT_APPLICATION},
        {"spooler", PRINT_EXECUTION_CONTEXT_SPOOLER_SERVICE},
        {"isolationhost", PRINT_EXECUTION_CONTEXT_SPOOLER_ISOLATION_HOST},
        {"filterpipeline", PRINT_EXECUTION_CONTEXT_FILTER_PIPELINE},
        {"wow64", PRINT_EXECUTION_CONTEXT_WOW64},
        {"0", PRINT_EXECUTION_CONTEXT_APPLICATION},
        {"1", PRINT_EXECUTION_CONTEXT_SPOOLER_SERVICE},
        {"2", PRINT_EXECUTION_CONTEXT_SPOOLER_ISOLATION_HOST},
        {"3", PRINT_EXECUTION_CONTEXT_FILTER_PIPELINE},
        {"4", PRINT_EXECUTION_CONTEXT_WOW64},
    };
    for (const auto& oName : s_aNames)
        if (sValue == oName.pszName)
            return oName.dwContext;
    return std::nullopt;
}

}  // namespace

std::u16string GetComputerName()
{
    // The zeroed buffer and the length reduced by one keep the name terminated even where
    // gethostname cuts a long name without a final null.
    char szHost[256] = {};
    if (gethostname(szHost, sizeof(szHost) - 1) != 0 || szHost[0] == '\0')
        return u"LOCALHOST";
    std::u16string sName;
    // Stops at the first dot or after 15 characters: "printserver-west-02.lan" becomes
    // "PRINTSERVER-WES". A name that begins with a dot leaves nothing and falls back to LOCALHOST
    // below.
    for (const char* p = szHost; *p != '\0' && *p != '.' && sName.size() < 15; ++p)
        sName.push_back(static_cast<char16_t>(std::toupper(static_cast<unsigned char>(*p))));
    return sName.empty() ? std::u16string(u"LOCALHOST") : sName;
}

// Uid 0 gets the RID 1000 and uid 1000 the RID 2000; LookupAccountSid subtracts the 1000 again, so
// the two have to change together. The 64-bit sum keeps a very large uid from wrapping.
std::u16string SidOfUid(std::uint32_t uiUid)
{
    return std::u16string(SID_LOCAL_ACCOUNT_PREFIX) + Widen(std::to_string(1000ull + uiUid));
}

// Never fails: a uid without an account gets a made-up name such as "uid1234". The logon id has
// the uid in its upper half and the Unix session in its lower: uid 1000 in session 4321 gives
// 0x3E8000010E1.
TokenInfo MakeTokenForUid(std::uint32_t uiUid)
{
    TokenInfo oToken;
    std::vector<char> vBuffer(16384);
    passwd oEntry{};
    passwd* pEntry = nullptr;
    // For an unknown uid getpwuid_r returns 0 and a null entry, so both have to be tested. An
    // error, such as a buffer that is too small, leads to the made-up name as well.
    if (getpwuid_r(uiUid, &oEntry, vBuffer.data(), vBuffer.size(), &pEntry) == 0 &&
        pEntry != nullptr && pEntry->pw_name != nullptr && pEntry->pw_name[0] != '\0')
        oToken.sUserName = Widen(pEntry->pw_name);
    else
        oToken.sUserName = Widen("uid" + std::to_string(uiUid));
    oToken.sDomain = GetComputerName();
    oToken.sUserSid = SidOfUid(uiUid);
    oToken.vsGroupSids = {SID_EVERYONE, SID_BUILTIN_USERS};
    if (uiUid == 0)
    {
        // Only uid 0 gets the group, the elevation and the high level; all other users keep the
        // defaults of TokenInfo.
        oToken.vsGroupSids.push_back(SID_BUILTIN_ADMINISTRATORS);
        oToken.fElevated = true;
        oToken.dwIntegrityLevel = SECURITY_MANDATORY_HIGH_RID;
    }
    oToken.dwSessionId = 1;
    // The logon: the user and the Unix session the process belongs to.
    oToken.uiLogonId = (static_cast<std::uint64_t>(uiUid) << 32) |
                       static_cast<std::uint32_t>(getsid(0) > 0 ? getsid(0) : 1);
    return oToken;
}

// The user need not exist on the host. The token has neither the administrators' group nor
// elevation set, and its logon id is built from the RID: 1001 gives 0x1000003E9.
TokenInfo MakeLocalUserToken(std::u16string_view sUserName, DWORD dwRid)
{
    TokenInfo oToken;
    oToken.sUserName.assign(sUserName);
    oToken.sDomain = GetComputerName();
    oToken.sUserSid = std::u16string(SID_LOCAL_ACCOUNT_PREFIX) + Widen(std::to_string(dwRid));
    oToken.vsGroupSids = {SID_EVERYONE, SID_BUILTIN_USERS};
    oToken.uiLogonId = 0x100000000ull + dwRid;
    return oToken;
}

// Belongs to session 0, and its groups do not include the users', so a membership test for that
// group says no.
TokenInfo MakeSystemToken()
{
    TokenInfo oToken;
    oToken.sUserName = u"SYSTEM";
    oToken.sDomain = u"NT AUTHORITY";
    oToken.sUserSid = SID_LOCAL_SYSTEM;
    oToken.vsGroupSids = {SID_BUILTIN_ADMINISTRATORS, SID_EVERYONE};
    oToken.dwSessionId = 0;
    oToken.dwIntegrityLevel = SECURITY_MANDATORY_SYSTEM_RID;
    oToken.fElevated = true;
    oToken.uiLogonId = 0x3E7;  // the system logon
    return oToken;
}

namespace
{

struct WellKnownAccount
{
    const char16_t* pszSid;
    const char16_t* pszName;
    const char16_t* pszDomain;
};

// Both lookups search this table first, so one of these names wins over a host account or a
// token's user of the same name.
constexpr WellKnownAccount s_aWellKnownAccounts[] = {
    {u"S-1-1-0", u"Everyone", u""},
    {u"S-1-5-7", u"ANONYMOUS LOGON", u"NT AUTHORITY"},
    {u"S-1-5-18", u"SYSTEM", u"NT AUTHORITY"},
    {u"S-1-5-19", u"LOCAL SERVICE", u"NT AUTHORITY"},
    {u"S-1-5-20", u"NETWORK SERVICE", u"NT AUTHORITY"},
    {u"S-1-5-32-544", u"Administrators", u"BUILTIN"},
    {u"S-1-5-32-545", u"Users", u"BUILTIN"},
};

// The tokens this process knows: its own, every open handle's, every session's.
std::vector<TokenPtr> KnownTokens()
{
    // Returns references, so the tokens outlive handles that are closed meanwhile. The order
    // counts because the lookups take the first match: the process's own token comes before those
    // of handles and sessions. A token may appear more than once, which does no harm.
    std::vector<TokenPtr> voTokens{ProcessToken(), DefaultProcessToken()};
    if (t_poImpersonation)
        voTokens.push_back(t_poImpersonation);
    {
        // The block ends the table's lock before Sessions() takes the process lock, so the two are
        // never held together here.
        TokenTable& oTable = Tokens();
        std::lock_guard<std::mutex> oGuard(oTable.oLock);
        for (const auto& oEntry : oTable.oTokens)
            voTokens.push_back(oEntry.second);
    }
    for (const SessionInfo& oSession : Sessions())
        if (oSession.poUser)
            voTokens.push_back(oSession.poUser);
    return voTokens;
}

// Folds only a to z, by subtracting 32: "users" equals "Users", but letters outside ASCII must
// match exactly.
bool EqualNoCase(std::u16string_view sLeft, std::u16string_view sRight)
{
    if (sLeft.size() != sRight.size())
        return false;
    for (std::size_t i = 0; i < sLeft.size(); ++i)
    {
        const char16_t a = sLeft[i] >= u'a' && sLeft[i] <= u'z' ? sLeft[i] - 32 : sLeft[i];
        const char16_t b = sRight[i] >= u'a' && sRight[i] <= u'z' ? sRight[i] - 32 : sRight[i];
        if (a != b)
            return false;
    }
    return true;
}

}  // namespace

// Tests the form only: after "S-1-" come groups of digits with single dashes between them.
// "S-1-5-18" passes; "S-1--5" and "S-1-5-" do not. The size of the numbers is not checked.
bool IsValidSidText(std::u16string_view sSid)
{
    if (sSid.size() < 5 || sSid.substr(0, 4) != u"S-1-")
        return false;
    bool fDigit = false;
    for (char16_t ch : sSid.substr(4))
    {
        if (ch == u'-')
        {
            if (!fDigit)
                return false;
            fDigit = false;
        }
        else if (ch >= u'0' && ch <= u'9')
            fDigit = true;
        else
            return false;
    }
    // False after a final dash, which is how an unfinished last group is caught.
    return fDigit;
}

// Asks the fixed table, then the known tokens, then the host's accounts. The two results are
// written only on success.
BOOL LookupAccountSid(std::u16string_view sSid, std::u16string& sName, std::u16string& sDomain)
{
    if (!IsValidSidText(sSid))
        return Fail(ERROR_INVALID_SID);
    for (const WellKnownAccount& oAccount : s_aWellKnownAccounts)
        if (sSid == oAccount.pszSid)
        {
            sName = oAccount.pszName;
            sDomain = oAccount.pszDomain;
            return TRUE;
        }
    // Comes before the host's accounts so that a user who exists only as a token, as
    // MakeLocalUserToken makes them, has a name while the process knows the token.
    for (const TokenPtr& poToken : KnownTokens())
        if (poToken->sUserSid == sSid && !poToken->sUserName.empty())
        {
            sName = poToken->sUserName;
            sDomain = poToken->sDomain;
            return TRUE;
        }
    const std::u16string_view sPrefix(SID_LOCAL_ACCOUNT_PREFIX);
    if (sSid.substr(0, sPrefix.size()) == sPrefix)
    {
        std::uint64_t uiRid = 0;
        for (char16_t ch : sSid.substr(sPrefix.size()))
        {
            if (ch < u'0' || ch > u'9' || uiRid > 0xFFFFFFFFull)
                return Fail(ERROR_NONE_MAPPED);
            uiRid = uiRid * 10 + static_cast<std::uint64_t>(ch - u'0');
        }
        // SidOfUid makes no RID below 1000, and without this test the subtraction would wrap. 1000
        // leads to uid 0 and 2000 to uid 1000.
        if (uiRid >= 1000)
        {
            std::vector<char> vBuffer(16384);
            passwd oEntry{};
            passwd* pEntry = nullptr;
            if (getpwuid_r(static_cast<uid_t>(uiRid - 1000), &oEntry, vBuffer.data(),
                           vBuffer.size(), &pEntry) == 0 &&
                pEntry != nullptr && pEntry->pw_name != nullptr)
            {
                sName = Widen(pEntry->pw_name);
                sDomain = GetComputerName();
                return TRUE;
            }
        }
    }
    return Fail(ERROR_NONE_MAPPED);
}

BOOL LookupAccountName(std::u16string_view sName, std::u16string& sSid)
{
    const std::size_t uBackslash = sName.find(u'\\');
    // The domain is dropped and not compared, so "BUILTIN\Users" and "Users" give the same SID. A
    // name that ends in the backslash leaves nothing and is not mapped.
    if (uBackslash != std::u16string_view::npos)
        sName = sName.substr(uBackslash + 1);
    if (sName.empty())
        return Fail(ERROR_NONE_MAPPED);
    for (const WellKnownAccount& oAccount : s_aWellKnownAccounts)
        if (EqualNoCase(sName, oAccount.pszName))
        {
            sSid = oAccount.pszSid;
            return TRUE;
        }
    for (const TokenPtr& poToken : KnownTokens())
        if (!poToken->sUserName.empty() && EqualNoCase(sName, poToken->sUserName))
        {
            sSid = poToken->sUserSid;
            return TRUE;
        }
    std::string sNarrow;
    // The host's accounts are asked with plain ASCII only; any other character ends the search.
    // The name goes there as it is spelled, while the two searches above ignore case.
    for (char16_t ch : sName)
    {
        if (ch > 0x7F)
            return Fail(ERROR_NONE_MAPPED);
        sNarrow.push_back(static_cast<char>(ch));
    }
    std::vector<char> vBuffer(16384);
    passwd oEntry{};
    passwd* pEntry = nullptr;
    if (getpwnam_r(sNarrow.c_str(), &oEntry, vBuffer.data(), vBuffer.size(), &pEntry) == 0 &&
        pEntry != nullptr)
    {
        sSid = SidOfUid(static_cast<std::uint32_t>(pEntry->pw_uid));
        return TRUE;
    }
    return Fail(ERROR_NONE_MAPPED);
}

// The process's token even while the thread impersonates; GetEffectiveTokenInfo takes the thread's
// token into account.
TokenInfo GetProcessTokenInfo()
{
    return *ProcessToken();
}

// Puts a new token in place and leaves the old one unchanged, so handles opened before keep the
// token they were opened on.
void SetProcessToken(const TokenInfo& oToken)
{
    ProcessState& oState = Process();
    std::lock_guard<std::mutex> oGuard(oState.oLock);
    oState.poProcessToken = std::make_shared<const TokenInfo>(oToken);
    // The current-user hive of the threads that do not impersonate is the
    // token user's, as it is under impersonation.
    SetProcessEffectiveUser(oToken.sUserName.empty() ? std::u16string_view(u".DEFAULT")
                                                     : std::u16string_view(oToken.sUserName));
}

void ResetProcessToken()
{
    ProcessState& oState = Process();
    std::lock_guard<std::mutex> oGuard(oState.oLock);
    // Token and hive go back to the defaults together, under one lock, as SetProcessToken set
    // them.
    oState.poProcessToken.reset();
    SetProcessEffectiveUser(std::u16string_view());
}

// The handle gets a copy, so changes the caller makes to its own TokenInfo afterwards do not reach
// it.
HANDLE CreateTokenHandle(const TokenInfo& oToken)
{
    return AddHandle(std::make_shared<const TokenInfo>(oToken));
}

BOOL OpenProcessToken(DWORD /*dwAccess*/, HANDLE* phToken)
{
    // The access asked for is ignored. Each success adds a handle of its own, which the caller has
    // to close with CloseTokenHandle.
    if (phToken == nullptr)
        return Fail(ERROR_INVALID_PARAMETER);
    *phToken = AddHandle(ProcessToken());
    return TRUE;
}

BOOL OpenThreadToken(DWORD /*dwAccess*/, BOOL fOpenAsSelf, HANDLE* phToken)
{
    if (phToken == nullptr)
        return Fail(ERROR_INVALID_PARAMETER);
    if (!t_poImpersonation)
        return Fail(ERROR_NO_TOKEN);
    // fOpenAsSelf matters only here, for a thread that acts as the anonymous user. A thread
    // without a token has already failed with ERROR_NO_TOKEN.
    if (!fOpenAsSelf && t_poImpersonation->sUserSid == SID_ANONYMOUS)
        return Fail(ERROR_CANT_OPEN_ANONYMOUS);
    *phToken = AddHandle(t_poImpersonation);
    return TRUE;
}

// A new handle value for the same token. Both have to be closed, and either works on after the
// other is closed.
BOOL DuplicateTokenHandle(HANDLE hToken, HANDLE* phDuplicate)
{
    TokenPtr poToken = FindToken(hToken);
    if (!poToken)
        return Fail(ERROR_INVALID_HANDLE);
    if (phDuplicate == nullptr)
        return Fail(ERROR_INVALID_PARAMETER);
    *phDuplicate = AddHandle(std::move(poToken));
    return TRUE;
}

BOOL CloseTokenHandle(HANDLE hToken)
{
    TokenTable& oTable = Tokens();
    std::lock_guard<std::mutex> oGuard(oTable.oLock);
    // The erase is itself the test of the handle: null, an unknown value and a second close remove
    // nothing and fail. A thread that impersonates the token keeps its own reference and is not
    // affected.
    if (oTable.oTokens.erase(reinterpret_cast<std::uintptr_t>(hToken)) == 0)
        return Fail(ERROR_INVALID_HANDLE);
    return TRUE;
}

BOOL GetTokenInformation(HANDLE hToken, TokenInfo& oToken)
{
    const TokenPtr poToken = FindToken(hToken);
    if (!poToken)
        return Fail(ERROR_INVALID_HANDLE);
    oToken = *poToken;
    return TRUE;
}

BOOL GetLinkedToken(HANDLE hToken, HANDLE* phLinked)
{
    const TokenPtr poToken = FindToken(hToken);
    if (!poToken)
        return Fail(ERROR_INVALID_HANDLE);
    // Having no linked token is a failure with its own code, distinct from a bad handle.
    if (!poToken->poLinkedToken)
        return Fail(ERROR_NO_SUCH_LOGON_SESSION);
    if (phLinked == nullptr)
        return Fail(ERROR_INVALID_PARAMETER);
    *phLinked = AddHandle(poToken->poLinkedToken);
    return TRUE;
}

// The return value tells whether the question could be answered; the answer is in *pfIsMember,
// which stays untouched on failure. A null handle means the thread's token, or the process's
// without impersonation. The user's own SID counts as a membership, and SIDs are compared exactly.
BOOL CheckTokenMembership(HANDLE hToken, std::u16string_view sSid, BOOL* pfIsMember)
{
    if (pfIsMember == nullptr)
        return Fail(ERROR_INVALID_PARAMETER);
    TokenPtr poToken;
    if (hToken == nullptr)
        poToken = t_poImpersonation ? t_poImpersonation : ProcessToken();
    else if (!(poToken = FindToken(hToken)))
        return Fail(ERROR_INVALID_HANDLE);
    if (sSid.empty())
        return Fail(ERROR_INVALID_SID);
    bool fMember = poToken->sUserSid == sSid;
    for (const std::u16string& sGroup : poToken->vsGroupSids)
        fMember = fMember || sGroup == sSid;
    *pfIsMember = fMember ? TRUE : FALSE;
    return TRUE;
}

std::size_t GetOpenTokenHandleCount()
{
    TokenTable& oTable = Tokens();
    std::lock_guard<std::mutex> oGuard(oTable.oLock);
    // Counts handles and not tokens, so a duplicated token counts twice.
    return oTable.oTokens.size();
}

BOOL SetThreadToken(HANDLE hToken)
{
    // Null ends the impersonation here, whereas ImpersonateLoggedOnUser refuses it as an invalid
    // handle. In both, a bad handle leaves the thread's present token in place.
    if (hToken == nullptr)
    {
        Impersonate(nullptr);
        return TRUE;
    }
    TokenPtr poToken = FindToken(hToken);
    if (!poToken)
        return Fail(ERROR_INVALID_HANDLE);
    Impersonate(std::move(poToken));
    return TRUE;
}

BOOL ImpersonateLoggedOnUser(HANDLE hToken)
{
    TokenPtr poToken = FindToken(hToken);
    if (!poToken)
        return Fail(ERROR_INVALID_HANDLE);
    Impersonate(std::move(poToken));
    return TRUE;
}

BOOL RevertToSelf()
{
    Impersonate(nullptr);
    return TRUE;
}

bool IsThreadImpersonatingToken()
{
    return static_cast<bool>(t_poImpersonation);
}

TokenInfo GetEffectiveTokenInfo()
{
    return t_poImpersonation ? *t_poImpersonation : *ProcessToken();
}

// The first half of a pair: the handle returned is meant for ImpersonatePrinterClient, which takes
// the client's token up again and closes it. Null means that the thread was not impersonating.
HANDLE RevertToPrinterSelf()
{
    if (!t_poImpersonation)
    {
        SetLastError(ERROR_NO_TOKEN);
        return nullptr;
    }
    // Before the revert, which clears the thread's token and would leave nothing to make a handle
    // from.
    HANDLE hClient = AddHandle(t_poImpersonation);
    Impersonate(nullptr);
    return hClient;
}

BOOL ImpersonatePrinterClient(HANDLE hToken)
{
    TokenPtr poToken = FindToken(hToken);
    if (!poToken)
        return Fail(ERROR_INVALID_HANDLE);
    Impersonate(std::move(poToken));
    // The handle is used up on success, and the thread then holds the token itself. After a
    // failure nothing has been closed.
    CloseTokenHandle(hToken);
    return TRUE;
}

BOOL EnumerateSessions(std::vector<SessionInfo>& voSessions)
{
    voSessions = Sessions();
    return TRUE;
}

BOOL QuerySessionInformation(DWORD dwSessionId, SessionInfo& oSession)
{
    // Walks a copy of the list; if an id occurs twice, the first session wins.
    for (const SessionInfo& oCandidate : Sessions())
        if (oCandidate.dwSessionId == dwSessionId)
        {
            oSession = oCandidate;
            return TRUE;
        }
    return Fail(ERROR_FILE_NOT_FOUND);
}

BOOL QuerySessionUserToken(DWORD dwSessionId, HANDLE* phToken)
{
    if (phToken == nullptr)
        return Fail(ERROR_INVALID_PARAMETER);
    SessionInfo oSession;
    // The last error is already set by the query, so it is passed on unchanged.
    if (!QuerySessionInformation(dwSessionId, oSession))
        return FALSE;
    if (!oSession.poUser)
        return Fail(ERROR_NO_TOKEN);
    *phToken = AddHandle(oSession.poUser);
    return TRUE;
}

void SetSessions(const std::vector<SessionInfo>& voSessions)
{
    ProcessState& oState = Process();
    std::lock_guard<std::mutex> oGuard(oState.oLock);
    // An empty list counts as set and means no sessions; ResetSessions brings the default ones
    // back.
    oState.ovoSessions = voSessions;
}

void ResetSessions()
{
    ProcessState& oState = Process();
    std::lock_guard<std::mutex> oGuard(oState.oLock);
    oState.ovoSessions.reset();
}

// Data that were set win over the environment variable. False means that neither gave a context,
// and oData is then unchanged.
bool GetPrintExecutionData(PrintExecutionData& oData)
{
    {
        ProcessState& oState = Process();
        std::lock_guard<std::mutex> oGuard(oState.oLock);
        if (oState.ooExecutionData)
        {
            oData = *oState.ooExecutionData;
            return true;
        }
    }
    // Read on each call and after the lock is released, so the variable takes effect again as soon
    // as ClearPrintExecutionData has run.
    const std::optional<DWORD> odwContext = ContextOfVariable();
    if (!odwContext)
        return false;
    oData.dwContext = *odwContext;
    // The variable names only a context, so there is no client process to report.
    oData.dwClientProcessId = 0;
    return true;
}

void SetPrintExecutionData(const PrintExecutionData& oData)
{
    ProcessState& oState = Process();
    std::lock_guard<std::mutex> oGuard(oState.oLock);
    oState.ooExecutionData = oData;
}

void ClearPrintExecutionData()
{
    ProcessState& oState = Process();
    std::lock_guard<std::mutex> oGuard(oState.oLock);
    oState.ooExecutionData.reset();
}

}  // namespace platform
