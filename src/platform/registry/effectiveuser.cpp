// The calling thread's effective user.
#include "platform/registry/effectiveuser.h"

#include <mutex>
#include <pwd.h>
#include <string>
#include <unistd.h>
#include <vector>

namespace platform
{

namespace
{

// The impersonated user of this thread; empty while it acts as the process.
thread_local std::u16string t_sImpersonatedUser;

// The user of the process's token when a host or a test gave the process
// another token; empty for its Linux user.
struct ProcessUser
{
    std::mutex mtx;
    std::u16string sUser;
};

ProcessUser& TheProcessUser()
{
    static ProcessUser* const s_poUser = new ProcessUser();  // lives through exit
    return *s_poUser;
}

std::u16string FromNarrow(const std::string& sText)
{
    // Login names are ASCII on every system we run on; other bytes are kept as
    // code units of the same number so that the name stays unique.
    std::u16string sWide;
    sWide.reserve(sText.size());
    for (unsigned char ch : sText)
        sWide.push_back(static_cast<char16_t>(ch));
    return sWide;
}

std::u16string LookUpProcessUser()
{
    const uid_t uid = geteuid();
    std::vector<char> vBuffer(16384);
    passwd oEntry{};
    passwd* pEntry = nullptr;
    if (getpwuid_r(uid, &oEntry, vBuffer.data(), vBuffer.size(), &pEntry) == 0 &&
        pEntry != nullptr && pEntry->pw_name != nullptr && pEntry->pw_name[0] != '\0')
        return FromNarrow(pEntry->pw_name);
    return FromNarrow("uid" + std::to_string(uid));
}

}  // namespace

std::u16string GetProcessUserName()
{
    static const std::u16string s_sUser = LookUpProcessUser();
    return s_sUser;
}

void SetProcessEffectiveUser(std::u16string_view sUser)
{
    ProcessUser& oUser = TheProcessUser();
    std::lock_guard<std::mutex> oLock(oUser.mtx);
    oUser.sUser.assign(sUser);
}

void SetThreadEffectiveUser(std::u16string_view sUser)
{
    t_sImpersonatedUser.assign(sUser);
}

std::u16string GetThreadEffectiveUser()
{
    if (!t_sImpersonatedUser.empty())
        return t_sImpersonatedUser;
    ProcessUser& oUser = TheProcessUser();
    {
        std::lock_guard<std::mutex> oLock(oUser.mtx);
        if (!oUser.sUser.empty())
            return oUser.sUser;
    }
    return GetProcessUserName();
}

bool IsThreadImpersonating()
{
    return !t_sImpersonatedUser.empty();
}

ScopedThreadUser::ScopedThreadUser(std::u16string_view sUser) : m_sPrevious(t_sImpersonatedUser)
{
    SetThreadEffectiveUser(sUser);
}

ScopedThreadUser::~ScopedThreadUser()
{
    SetThreadEffectiveUser(m_sPrevious);
}

}  // namespace platform
