// Steps run in a process of their own as another token, over a connection of
// its own to the machine's store, and the lists and keys they work on, for
// tests that judge what one user's process may do to another's objects.
#pragma once

#include "platform/identity/identity.h"
#include "platform/identity/securityrecords.h"
#include "platform/registry/iregistrystore.h"
#include "platform/registry/registryapi.h"
#include "platform/registry/sqliteregistrystore.h"

#include <gtest/gtest.h>

#include <functional>
#include <initializer_list>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace twousers
{

/// Runs fn in a child process as the token (its process token); the codes fn
/// answers come back through a pipe.
inline std::vector<LSTATUS> InAnotherProcess(const platform::TokenInfo& oToken,
                                             const std::function<std::vector<LSTATUS>()>& fnSteps)
{
    int aiPipe[2];
    if (::pipe(aiPipe) != 0)
        return {};
    const pid_t pid = ::fork();
    if (pid == 0)
    {
        ::close(aiPipe[0]);
        // The parent's connections are not this process's to use.
        platform::IRegistryStore::SetForTesting(new platform::SqliteRegistryStore(
            {platform::SqliteRegistryStore::GetDefaultFolder(), std::string(), 5000}));
        platform::SetProcessToken(oToken);
        const std::vector<LSTATUS> vlCodes = fnSteps();
        const std::size_t cb = vlCodes.size() * sizeof(LSTATUS);
        ::_exit(::write(aiPipe[1], vlCodes.data(), cb) == static_cast<ssize_t>(cb) ? 0 : 1);
    }
    ::close(aiPipe[1]);
    std::vector<LSTATUS> vlCodes;
    LSTATUS lCode = 0;
    while (::read(aiPipe[0], &lCode, sizeof(lCode)) == sizeof(lCode))
        vlCodes.push_back(lCode);
    ::close(aiPipe[0]);
    int iStatus = 0;
    EXPECT_EQ(::waitpid(pid, &iStatus, 0), pid);
    EXPECT_TRUE(WIFEXITED(iStatus) && WEXITSTATUS(iStatus) == 0);
    return vlCodes;
}

/// The name of a step and the code that it must answer.
struct Step
{
    const char* pszName;
    LSTATUS lExpected;
};

inline void ExpectCodes(const std::vector<Step>& voSteps, const std::vector<LSTATUS>& vlCodes)
{
    ASSERT_EQ(vlCodes.size(), voSteps.size());
    for (std::size_t i = 0; i < voSteps.size(); ++i)
    {
        SCOPED_TRACE(voSteps[i].pszName);
        EXPECT_EQ(vlCodes[i], voSteps[i].lExpected);
    }
}

/// A record of the list alone.
inline platform::SecurityRecord Dacl(std::initializer_list<platform::AccessEntry> aoEntries)
{
    platform::SecurityRecord oRecord;
    oRecord.fHasDacl = true;
    oRecord.voDacl = aoEntries;
    return oRecord;
}

/// The administrators' and the local system's alone, inherited below.
inline platform::SecurityRecord AdministratorsOnly(DWORD dwAll)
{
    constexpr BYTE bInherit = platform::OBJECT_INHERIT_ACE | platform::CONTAINER_INHERIT_ACE;
    return Dacl(
        {{platform::ACCESS_ALLOWED_ACE_TYPE, bInherit, dwAll, platform::SID_BUILTIN_ADMINISTRATORS},
         {platform::ACCESS_ALLOWED_ACE_TYPE, bInherit, dwAll, platform::SID_LOCAL_SYSTEM}});
}

/// Opens a key and closes it again: the code of the open.
inline LSTATUS OpenAndClose(HKEY hRoot, std::u16string_view sKey, REGSAM sam)
{
    HKEY hKey = nullptr;
    const LSTATUS lResult = platform::RegistryOpenKey(hRoot, sKey, sam, &hKey);
    if (lResult == ERROR_SUCCESS)
        platform::RegistryCloseKey(hKey);
    return lResult;
}

/// Creates or opens a key for every right and closes it again.
inline LSTATUS CreateAndClose(HKEY hRoot, std::u16string_view sKey)
{
    HKEY hKey = nullptr;
    const LSTATUS lResult = platform::RegistryCreateKey(
        hRoot, sKey, platform::REG_OPTION_NON_VOLATILE, platform::KEY_ALL_ACCESS, &hKey, nullptr);
    if (lResult == ERROR_SUCCESS)
        platform::RegistryCloseKey(hKey);
    return lResult;
}

}  // namespace twousers
