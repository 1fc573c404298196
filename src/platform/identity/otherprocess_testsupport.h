// Test support for the access model: two users, alice and bob, steps run
// in a child process of the test under another token, over a connection of
// its own to the machine's store, as a user's own program would run them,
// and the small steps the tests take.
#pragma once

#include "platform/files/file.h"
#include "platform/identity/identity.h"
#include "platform/identity/securityrecords.h"
#include "platform/registry/iregistrystore.h"
#include "platform/registry/registryapi.h"
#include "platform/registry/sqliteregistrystore.h"
#include "platform/wintypes.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace platform
{

namespace twousers
{

inline constexpr DWORD kFileAll = 0x1F01FF;
inline constexpr DWORD kFileRead = 0x1200A9;
inline constexpr BYTE kInherit = OBJECT_INHERIT_ACE | CONTAINER_INHERIT_ACE;
inline const std::u16string kAliceSid = std::u16string(SID_LOCAL_ACCOUNT_PREFIX) + u"1001";

inline TokenInfo Alice()
{
    return MakeLocalUserToken(u"alice", 1001);
}

inline TokenInfo Bob()
{
    return MakeLocalUserToken(u"bob", 1002);
}

inline SecurityRecord Dacl(std::initializer_list<AccessEntry> aoEntries)
{
    SecurityRecord oRecord;
    oRecord.fHasDacl = true;
    oRecord.voDacl = aoEntries;
    return oRecord;
}

// The administrators' and the local system's alone.
inline SecurityRecord AdministratorsOnly(DWORD dwAll)
{
    return Dacl({{ACCESS_ALLOWED_ACE_TYPE, kInherit, dwAll, SID_BUILTIN_ADMINISTRATORS},
                 {ACCESS_ALLOWED_ACE_TYPE, kInherit, dwAll, SID_LOCAL_SYSTEM}});
}

// Runs fn in a child process as the token, over a connection of its own to
// the machine's store; the codes fn answers come back through a pipe.
inline std::vector<LSTATUS> InAnotherProcess(const TokenInfo& oToken,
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
        IRegistryStore::SetForTesting(new SqliteRegistryStore(
            {SqliteRegistryStore::GetDefaultFolder(), std::string(), 5000}));
        SetProcessToken(oToken);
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

// The names of the steps and the codes that each must answer.
struct Step
{
    std::string sName;
    LSTATUS lExpected;
};

inline void ExpectCodes(const std::vector<Step>& voSteps, const std::vector<LSTATUS>& vlCodes)
{
    ASSERT_EQ(vlCodes.size(), voSteps.size());
    for (std::size_t i = 0; i < voSteps.size(); ++i)
    {
        SCOPED_TRACE(voSteps[i].sName);
        EXPECT_EQ(vlCodes[i], voSteps[i].lExpected);
    }
}

inline LSTATUS OpenAndClose(HKEY hRoot, std::u16string_view sKey, REGSAM sam)
{
    HKEY hKey = nullptr;
    const LSTATUS lResult = RegistryOpenKey(hRoot, sKey, sam, &hKey);
    if (lResult == ERROR_SUCCESS)
        RegistryCloseKey(hKey);
    return lResult;
}

inline LSTATUS CreateAndClose(HKEY hRoot, std::u16string_view sKey)
{
    HKEY hKey = nullptr;
    const LSTATUS lResult =
        RegistryCreateKey(hRoot, sKey, REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS, &hKey, nullptr);
    if (lResult == ERROR_SUCCESS)
        RegistryCloseKey(hKey);
    return lResult;
}

inline LSTATUS OpenFile(std::u16string_view sPath, DWORD dwAccess)
{
    File oFile;
    return File::Open(sPath, dwAccess, OPEN_EXISTING, oFile);
}

inline LSTATUS WriteFile(std::u16string_view sPath, const std::string& sContent)
{
    File oFile;
    LSTATUS lResult = File::Open(sPath, GENERIC_WRITE, CREATE_ALWAYS, oFile);
    DWORD cbWritten = 0;
    if (lResult == ERROR_SUCCESS)
        lResult = oFile.Write(sContent.data(), static_cast<DWORD>(sContent.size()), cbWritten);
    return lResult;
}

}  // namespace twousers

}  // namespace platform
