// Tests of the impersonation wrappers: nesting, restoring on every exit,
// refusals that change nothing, and the registry hive that follows the
// thread's effective token.
#include "environment/impersonationwrappers.h"

#include "platform/identity/identity.h"
#include "platform/identity/scopedprintexecutioncontext.h"
#include "platform/registry/registryapi.h"
#include "platform/testing/memoryregistrystore.h"
#include "platform/testing/scopedregistrystore.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <thread>

namespace
{

using namespace platform;

// A token handle closed at the end of the test.
struct Token
{
    explicit Token(const TokenInfo& oInfo) : hToken(CreateTokenHandle(oInfo)) {}
    ~Token() { CloseTokenHandle(hToken); }
    HANDLE hToken;
};

std::u16string EffectiveUser()
{
    return GetEffectiveTokenInfo().sUserName;
}

class ImpersonationTest : public testing::Test
{
protected:
    void TearDown() override
    {
        RevertToSelf();
        ResetSessions();
    }

    Token m_oClient{MakeLocalUserToken(u"client", 1501)};
    Token m_oOther{MakeLocalUserToken(u"other", 1502)};
};

}  // namespace

TEST_F(ImpersonationTest, RevertToPrinterSelfOnlyInTheSpoolerContexts)
{
    ASSERT_TRUE(SetThreadToken(m_oClient.hToken));
    static const struct
    {
        DWORD dwContext;
        bool fReverts;
    } s_aCases[] = {
        {PRINT_EXECUTION_CONTEXT_APPLICATION, false},
        {PRINT_EXECUTION_CONTEXT_SPOOLER_SERVICE, true},
        {PRINT_EXECUTION_CONTEXT_SPOOLER_ISOLATION_HOST, true},
        {PRINT_EXECUTION_CONTEXT_FILTER_PIPELINE, false},
        {PRINT_EXECUTION_CONTEXT_WOW64, false},
    };
    for (const auto& oCase : s_aCases)
    {
        SCOPED_TRACE(oCase.dwContext);
        const ScopedPrintExecutionContext oContext(oCase.dwContext);
        {
            RevertToPrinterSelfWrapper oWrapper;
            EXPECT_EQ(oWrapper.RemoveImpersonationTokenOnlyIfInSpooler(), oCase.fReverts);
            EXPECT_EQ(IsThreadImpersonatingToken(), !oCase.fReverts);
            EXPECT_EQ(EffectiveUser(),
                      oCase.fReverts ? GetProcessTokenInfo().sUserName : u"client");
        }
        EXPECT_EQ(EffectiveUser(), u"client");  // the destructor restored the client
    }
}

TEST_F(ImpersonationTest, ASecondRemoveKeepsTheFirstTokenAndRestoreIsOnce)
{
    ASSERT_TRUE(SetThreadToken(m_oClient.hToken));
    RevertToPrinterSelfWrapper oWrapper;
    ASSERT_TRUE(oWrapper.RemoveImpersonationToken());
    // Meanwhile the thread impersonates someone else: the saved client stays.
    ASSERT_TRUE(SetThreadToken(m_oOther.hToken));
    EXPECT_FALSE(oWrapper.RemoveImpersonationToken());
    EXPECT_EQ(EffectiveUser(), u"other");
    EXPECT_TRUE(oWrapper.RestoreImpersonationToken());
    EXPECT_EQ(EffectiveUser(), u"client");
    EXPECT_FALSE(oWrapper.RestoreImpersonationToken());
    EXPECT_FALSE(oWrapper.HasSavedImpersonationToken());
    // Without a client to drop there is nothing to save.
    RevertToSelf();
    EXPECT_FALSE(oWrapper.RemoveImpersonationToken());
}

TEST_F(ImpersonationTest, WrappersNestAndRestoreOnAThrow)
{
    const std::size_t nHandles = GetOpenTokenHandleCount();
    ASSERT_TRUE(SetThreadToken(m_oClient.hToken));
    const ScopedPrintExecutionContext oContext(PRINT_EXECUTION_CONTEXT_SPOOLER_SERVICE);
    try
    {
        RevertToPrinterSelfWrapper oOuter;
        ASSERT_TRUE(oOuter.RemoveImpersonationTokenOnlyIfInSpooler());
        {
            SetThreadTokenWrapper oInner(m_oOther.hToken);
            ASSERT_TRUE(oInner.HaveAppliedImpersonationToken());
            EXPECT_EQ(EffectiveUser(), u"other");
            RevertToPrinterSelfWrapper oInnermost;
            ASSERT_TRUE(oInnermost.RemoveImpersonationTokenOnlyIfInSpooler());
            EXPECT_FALSE(IsThreadImpersonatingToken());
            throw std::runtime_error("work failed");
        }
    }
    catch (const std::runtime_error&)
    {
    }
    EXPECT_EQ(EffectiveUser(), u"client");
    EXPECT_EQ(GetOpenTokenHandleCount(), nHandles);
}

TEST_F(ImpersonationTest, ApplyRefusesWithoutChangingAnything)
{
    {
        SetThreadTokenWrapper oNull(nullptr);
        EXPECT_FALSE(oNull.HaveAppliedImpersonationToken());
        SetThreadTokenWrapper oInvalid(INVALID_HANDLE_VALUE);
        EXPECT_FALSE(oInvalid.HaveAppliedImpersonationToken());
        SetThreadTokenWrapper oStale(reinterpret_cast<HANDLE>(0x4444));
        EXPECT_FALSE(oStale.HaveAppliedImpersonationToken());  // a failure, not a success
        EXPECT_FALSE(IsThreadImpersonatingToken());
    }
    ASSERT_TRUE(SetThreadToken(m_oClient.hToken));
    {
        SetThreadTokenWrapper oStacked(m_oOther.hToken);
        EXPECT_FALSE(oStacked.HaveAppliedImpersonationToken());
        EXPECT_EQ(EffectiveUser(), u"client");
    }
    EXPECT_EQ(EffectiveUser(), u"client");  // the destructor did not revert
}

TEST_F(ImpersonationTest, WorkersBorrowTheCreatorsToken)
{
    {
        ThreadTokenManager oNone;
        EXPECT_EQ(oNone.GetToken(), INVALID_HANDLE_VALUE);
        EXPECT_FALSE(oNone.SetThreadToken());
        EXPECT_FALSE(IsThreadImpersonatingToken());
    }
    ASSERT_TRUE(SetThreadToken(m_oClient.hToken));
    const ThreadTokenManager oManager;
    RevertToSelf();  // the creator may change; the captured token stays
    std::u16string sBefore;
    std::u16string sAfter;
    bool fApplied = false;
    std::thread oWorker(
        [&]
        {
            sBefore = EffectiveUser();
            fApplied = oManager.SetThreadToken();
            sAfter = EffectiveUser();
        });
    oWorker.join();
    EXPECT_EQ(sBefore, GetProcessTokenInfo().sUserName);
    EXPECT_FALSE(fApplied);  // the answer is false whatever happened
    EXPECT_EQ(sAfter, u"client");
}

TEST_F(ImpersonationTest, TheMainSessionUser)
{
    auto poConsoleUser = std::make_shared<const TokenInfo>(MakeLocalUserToken(u"console", 1600));
    auto poZeroUser = std::make_shared<const TokenInfo>(MakeLocalUserToken(u"services", 1601));
    static const struct
    {
        const char* pszName;
        bool fActiveConsole;
        bool fSessionZeroUser;
        long lSession;
        const char16_t* pszUser;  // null: the thread unchanged
    } s_aCases[] = {
        {"active session", true, true, 2, u"console"},
        {"no active session: session 0", false, true, 0, u"services"},
        {"no active session, no user in 0", false, false, 0, nullptr},
    };
    for (const auto& oCase : s_aCases)
    {
        SCOPED_TRACE(oCase.pszName);
        SessionInfo oZero{0, WTS_DISCONNECTED, u"Services", 0,
                          oCase.fSessionZeroUser ? poZeroUser : nullptr};
        SessionInfo oConsole{2, oCase.fActiveConsole ? WTS_ACTIVE : WTS_DISCONNECTED, u"Console", 0,
                             poConsoleUser};
        SetSessions({oZero, oConsole});
        ASSERT_TRUE(SetThreadToken(m_oClient.hToken));
        {
            const ImpersonateMainSessionUserWrapper oWrapper(false);
            EXPECT_EQ(oWrapper.GetSessionId(), oCase.lSession);
            EXPECT_EQ(oWrapper.IsImpersonating(), oCase.pszUser != nullptr);
            EXPECT_EQ(EffectiveUser(), oCase.pszUser != nullptr ? oCase.pszUser : u"client");
        }
        EXPECT_EQ(EffectiveUser(), u"client");  // what the thread was before
    }
    // Only in the spooler: an application does nothing.
    const ImpersonateMainSessionUserWrapper oApplication(true);
    EXPECT_EQ(oApplication.GetSessionId(), -1);
    EXPECT_FALSE(oApplication.IsImpersonating());
}

TEST_F(ImpersonationTest, CurrentUserHiveFollowsTheEffectiveTokenAcrossThreads)
{
    MemoryRegistryStore oStore;
    ScopedRegistryStore oScope(oStore);
    const BYTE abOne[] = {1, 0, 0, 0};
    auto fnWrite = [&]
    {
        HKEY hKey = nullptr;
        ASSERT_EQ(RegistryCreateKey(HKEY_CURRENT_USER, u"Software\\Probe", REG_OPTION_NON_VOLATILE,
                                    KEY_WRITE, &hKey, nullptr),
                  ERROR_SUCCESS);
        EXPECT_EQ(RegistrySetValue(hKey, u"Mine", REG_DWORD, abOne, sizeof(abOne)), ERROR_SUCCESS);
        RegistryCloseKey(hKey);
    };
    auto fnHas = [&](const std::u16string& sUser)
    {
        DWORD dwType = 0;
        std::vector<std::uint8_t> vbData;
        return oStore.QueryValue(u"HKEY_USERS\\" + sUser + u"\\Software\\Probe", u"Mine", dwType,
                                 vbData) == ERROR_SUCCESS;
    };
    std::thread oClientThread(
        [&]
        {
            SetThreadTokenWrapper oWrapper(m_oClient.hToken);
            ASSERT_TRUE(oWrapper.HaveAppliedImpersonationToken());
            fnWrite();
        });
    oClientThread.join();
    EXPECT_TRUE(fnHas(u"client"));
    EXPECT_FALSE(fnHas(u"other"));
    EXPECT_FALSE(fnHas(GetProcessTokenInfo().sUserName));

    // A spooler thread that impersonates its client writes the client's hive,
    // and as itself the process's.
    ASSERT_TRUE(SetThreadToken(m_oOther.hToken));
    {
        const ScopedPrintExecutionContext oContext(PRINT_EXECUTION_CONTEXT_SPOOLER_SERVICE);
        RevertToPrinterSelfWrapper oWrapper;
        ASSERT_TRUE(oWrapper.RemoveImpersonationTokenOnlyIfInSpooler());
        fnWrite();
    }
    EXPECT_TRUE(fnHas(GetProcessTokenInfo().sUserName));
    EXPECT_FALSE(fnHas(u"other"));
    fnWrite();
    EXPECT_TRUE(fnHas(u"other"));
}
