// Tests of tokens, impersonation, sessions and the execution context.
#include "platform/identity/identity.h"

#include "platform/core/lasterror.h"
#include "platform/identity/scopedprintexecutioncontext.h"
#include "platform/registry/effectiveuser.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <thread>
#include <unistd.h>

namespace
{

using namespace platform;

// Closes a token handle at the end of a test.
struct TokenHandle
{
    // Takes over the handle, so it is not to be passed to a second TokenHandle. Null is allowed
    // and means there is nothing to close.
    explicit TokenHandle(HANDLE h = nullptr) : hToken(h) {}
    ~TokenHandle()
    {
        // A test that closes its handle itself sets hToken to null first, so the destructor does
        // not close the same handle again.
        if (hToken != nullptr)
            CloseTokenHandle(hToken);
    }
    HANDLE hToken;
};

class IdentityTest : public testing::Test
{
protected:
    // Runs after the test body even when an ASSERT ended it early. The body's TokenHandle locals
    // are closed by then, so the thread may still impersonate a token with no open handle; that
    // works because the thread holds its own reference. The execution context and its environment
    // variable are not reset here.
    void TearDown() override
    {
        RevertToSelf();
        ResetProcessToken();
        ResetSessions();
    }
};

}  // namespace

TEST_F(IdentityTest, TheProcessTokenIsTheLinuxUserWithAStableSid)
{
    const TokenInfo oToken = GetProcessTokenInfo();
    EXPECT_EQ(oToken.sUserSid, SidOfUid(static_cast<std::uint32_t>(geteuid())));
    EXPECT_EQ(oToken.sUserName, GetProcessUserName());
    // The relative identifier is 1000 + uid, so uid 1000 gives 1000 + 1000 = 2000 after the
    // machine prefix.
    EXPECT_EQ(SidOfUid(1000), std::u16string(SID_LOCAL_ACCOUNT_PREFIX) + u"2000");
    EXPECT_NE(SidOfUid(1000), SidOfUid(1001));
    EXPECT_EQ(MakeTokenForUid(1000).sUserSid, MakeTokenForUid(1000).sUserSid);
    BOOL fMember = FALSE;
    // The null handle asks about the effective token, which is the process token here because
    // nothing is impersonated yet.
    ASSERT_TRUE(CheckTokenMembership(nullptr, SID_BUILTIN_USERS, &fMember));
    EXPECT_TRUE(fMember);
    EXPECT_FALSE(GetComputerName().empty());
    EXPECT_LE(GetComputerName().size(), 15u);
}

TEST_F(IdentityTest, OpenThreadTokenFailsUntilTheThreadImpersonates)
{
    HANDLE hToken = nullptr;
    // Passing TRUE rules out the anonymous-token refusal, leaving the missing impersonation as the
    // reason for failure.
    EXPECT_FALSE(OpenThreadToken(TOKEN_QUERY, TRUE, &hToken));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NO_TOKEN));

    TokenHandle oAlice(CreateTokenHandle(MakeLocalUserToken(u"alice", 1001)));
    ASSERT_TRUE(ImpersonateLoggedOnUser(oAlice.hToken));
    ASSERT_TRUE(OpenThreadToken(TOKEN_QUERY, FALSE, &hToken));
    // Keeps its own copy of the handle value, so hToken can be passed to later calls without
    // losing the handle to close.
    TokenHandle oOpened(hToken);
    TokenInfo oInfo;
    ASSERT_TRUE(GetTokenInformation(hToken, oInfo));
    EXPECT_EQ(oInfo.sUserName, u"alice");
    EXPECT_EQ(GetThreadEffectiveUser(), u"alice");

    // The anonymous token opens only as self.
    TokenInfo oAnonymous;
    oAnonymous.sUserSid = SID_ANONYMOUS;
    TokenHandle oAnon(CreateTokenHandle(oAnonymous));
    // Replaces alice directly; no RevertToSelf is needed between two impersonations.
    ASSERT_TRUE(SetThreadToken(oAnon.hToken));
    EXPECT_FALSE(OpenThreadToken(TOKEN_QUERY, FALSE, &hToken));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_CANT_OPEN_ANONYMOUS));
    // The anonymous token carries a SID but no user name, so the effective user falls back to the
    // default user's name.
    EXPECT_EQ(GetThreadEffectiveUser(), u".DEFAULT");
    ASSERT_TRUE(RevertToSelf());
    EXPECT_FALSE(IsThreadImpersonatingToken());
    EXPECT_EQ(GetThreadEffectiveUser(), GetProcessUserName());
}

TEST_F(IdentityTest, BadHandlesAreRefusedAndLeaveTheThreadAlone)
{
    TokenHandle oAlice(CreateTokenHandle(MakeLocalUserToken(u"alice", 1001)));
    ASSERT_TRUE(SetThreadToken(oAlice.hToken));
    // Null is left out of this list because SetThreadToken accepts it as a request to revert,
    // which would end alice's impersonation.
    static HANDLE const s_ahBad[] = {INVALID_HANDLE_VALUE, reinterpret_cast<HANDLE>(0x1234)};
    for (HANDLE hBad : s_ahBad)
    {
        EXPECT_FALSE(SetThreadToken(hBad));
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
        EXPECT_FALSE(ImpersonateLoggedOnUser(hBad));
        EXPECT_FALSE(CloseTokenHandle(hBad));
        EXPECT_EQ(GetEffectiveTokenInfo().sUserName, u"alice");
    }
    // Unlike SetThreadToken, this call refuses null, so the thread must still be alice afterwards.
    EXPECT_FALSE(ImpersonateLoggedOnUser(nullptr));
    EXPECT_EQ(GetEffectiveTokenInfo().sUserName, u"alice");
    // A closed handle is not a token any more; the thread keeps its reference.
    HANDLE hStale = oAlice.hToken;
    ASSERT_TRUE(CloseTokenHandle(hStale));
    oAlice.hToken = nullptr;
    TokenInfo oInfo;
    EXPECT_FALSE(GetTokenInformation(hStale, oInfo));
    EXPECT_EQ(GetEffectiveTokenInfo().sUserName, u"alice");
}

TEST_F(IdentityTest, PrinterSelfAndClientRoundTrip)
{
    EXPECT_EQ(RevertToPrinterSelf(), nullptr);  // nothing to revert
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NO_TOKEN));

    const std::size_t nHandles = GetOpenTokenHandleCount();
    TokenHandle oClient(CreateTokenHandle(MakeLocalUserToken(u"client", 1500)));
    ASSERT_TRUE(SetThreadToken(oClient.hToken));
    // Not wrapped in a TokenHandle, because the successful ImpersonatePrinterClient below closes
    // it.
    HANDLE hSaved = RevertToPrinterSelf();
    ASSERT_NE(hSaved, nullptr);
    EXPECT_FALSE(IsThreadImpersonatingToken());
    EXPECT_EQ(ImpersonatePrinterClient(hSaved), 1);
    EXPECT_EQ(GetEffectiveTokenInfo().sUserName, u"client");
    // The handle was taken over by the call.
    EXPECT_EQ(GetOpenTokenHandleCount(), nHandles + 1);
    EXPECT_EQ(ImpersonatePrinterClient(reinterpret_cast<HANDLE>(0x99)), 0);
}

TEST_F(IdentityTest, LinkedTokensAndMembership)
{
    TokenInfo oElevated = MakeLocalUserToken(u"admin", 1100);
    oElevated.vsGroupSids.push_back(SID_BUILTIN_ADMINISTRATORS);
    oElevated.fElevated = true;
    TokenInfo oFiltered = MakeLocalUserToken(u"admin", 1100);
    // The link goes one way: the copy of oElevated has a null poLinkedToken, so asking the
    // elevated token for its own link fails further down.
    oFiltered.poLinkedToken = std::make_shared<const TokenInfo>(oElevated);
    TokenHandle oToken(CreateTokenHandle(oFiltered));

    // Starts as TRUE so that the FALSE expected below must have been written by the call. The
    // return value only says that the check ran.
    BOOL fMember = TRUE;
    ASSERT_TRUE(CheckTokenMembership(oToken.hToken, SID_BUILTIN_ADMINISTRATORS, &fMember));
    EXPECT_FALSE(fMember);
    HANDLE hLinked = nullptr;
    ASSERT_TRUE(GetLinkedToken(oToken.hToken, &hLinked));
    TokenHandle oLinked(hLinked);
    ASSERT_TRUE(CheckTokenMembership(hLinked, SID_BUILTIN_ADMINISTRATORS, &fMember));
    EXPECT_TRUE(fMember);
    EXPECT_FALSE(GetLinkedToken(hLinked, &hLinked));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NO_SUCH_LOGON_SESSION));
    EXPECT_FALSE(CheckTokenMembership(oToken.hToken, u"", &fMember));
}

TEST_F(IdentityTest, EachThreadHasItsOwnEffectiveToken)
{
    TokenHandle oAlice(CreateTokenHandle(MakeLocalUserToken(u"alice", 1001)));
    TokenHandle oBob(CreateTokenHandle(MakeLocalUserToken(u"bob", 1002)));
    ASSERT_TRUE(SetThreadToken(oAlice.hToken));
    std::u16string sSeenByWorker;
    std::u16string sWorkerAfterImpersonating;
    std::thread oWorker(
        [&]
        {
            sSeenByWorker = GetEffectiveTokenInfo().sUserName;
            // Uses a handle created on the main thread: handles are valid across the process,
            // while impersonation belongs to the calling thread.
            SetThreadToken(oBob.hToken);
            sWorkerAfterImpersonating = GetThreadEffectiveUser();
        });
    // The join must come before the strings are read, since the worker writes them by reference,
    // and before oBob is closed.
    oWorker.join();
    EXPECT_EQ(sSeenByWorker, GetProcessTokenInfo().sUserName);
    EXPECT_EQ(sWorkerAfterImpersonating, u"bob");
    EXPECT_EQ(GetThreadEffectiveUser(), u"alice");
}

TEST_F(IdentityTest, SessionsAndTheirUsers)
{
    std::vector<SessionInfo> voSessions;
    ASSERT_TRUE(EnumerateSessions(voSessions));
    // An ASSERT, since the next line indexes element 1.
    ASSERT_EQ(voSessions.size(), 2u);
    EXPECT_EQ(voSessions[1].dwState, WTS_ACTIVE);
    HANDLE hToken = nullptr;
    EXPECT_FALSE(QuerySessionUserToken(0, &hToken));  // the services' session has no user
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NO_TOKEN));
    ASSERT_TRUE(QuerySessionUserToken(1, &hToken));
    TokenHandle oToken(hToken);
    EXPECT_FALSE(QuerySessionUserToken(7, &hToken));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));

    // An empty list means no sessions, not the defaults. voSessions still holds two entries here,
    // so EnumerateSessions has to replace its contents.
    SetSessions({});
    ASSERT_TRUE(EnumerateSessions(voSessions));
    EXPECT_TRUE(voSessions.empty());
}

TEST_F(IdentityTest, ExecutionContextFromTheHostOrTheEnvironment)
{
    PrintExecutionData oData;
    // Clears a value inherited from the environment the tests were started in, so that neither
    // source names a context.
    unsetenv(EXECUTION_CONTEXT_VARIABLE);
    EXPECT_FALSE(GetPrintExecutionData(oData));

    // The rows show that case is ignored ("IsolationHost"), that a number works ("3"), and that
    // the whole word must match ("spoolerx" fails). dwContext is not compared when fKnown is
    // false.
    static const struct
    {
        const char* pszValue;
        bool fKnown;
        DWORD dwContext;
    } s_aCases[] = {
        {"spooler", true, PRINT_EXECUTION_CONTEXT_SPOOLER_SERVICE},
        {"IsolationHost", true, PRINT_EXECUTION_CONTEXT_SPOOLER_ISOLATION_HOST},
        {"filterpipeline", true, PRINT_EXECUTION_CONTEXT_FILTER_PIPELINE},
        {"wow64", true, PRINT_EXECUTION_CONTEXT_WOW64},
        {"application", true, PRINT_EXECUTION_CONTEXT_APPLICATION},
        {"3", true, PRINT_EXECUTION_CONTEXT_FILTER_PIPELINE},
        {"spoolerx", false, 0},
        {"", false, 0},
    };
    for (const auto& oCase : s_aCases)
    {
        SCOPED_TRACE(oCase.pszValue);
        setenv(EXECUTION_CONTEXT_VARIABLE, oCase.pszValue, 1);
        // Drops the previous row's result, so that a stale context cannot satisfy this row.
        oData = PrintExecutionData{};
        EXPECT_EQ(GetPrintExecutionData(oData), oCase.fKnown);
        if (oCase.fKnown)
        {
            EXPECT_EQ(oData.dwContext, oCase.dwContext);
        }
    }

    // The host's setting comes before the variable.
    setenv(EXECUTION_CONTEXT_VARIABLE, "spooler", 1);
    {
        // Overrides the variable until the end of the block; after it, "spooler" applies again.
        const ScopedPrintExecutionContext oScope(PRINT_EXECUTION_CONTEXT_WOW64, 4242);
        ASSERT_TRUE(GetPrintExecutionData(oData));
        EXPECT_EQ(oData.dwContext, PRINT_EXECUTION_CONTEXT_WOW64);
        EXPECT_EQ(oData.dwClientProcessId, 4242u);
    }
    ASSERT_TRUE(GetPrintExecutionData(oData));
    EXPECT_EQ(oData.dwContext, PRINT_EXECUTION_CONTEXT_SPOOLER_SERVICE);
    // The variable belongs to the whole process and TearDown leaves it alone, so it is removed
    // here.
    unsetenv(EXECUTION_CONTEXT_VARIABLE);
}
