// The calling thread's effective user, which decides whose hive
// "HKEY_CURRENT_USER" means. Impersonation sets it for one thread; the rest of
// identity (tokens, groups, integrity levels) builds on it.
#pragma once

#include "platform/exports.h"

#include <string>
#include <string_view>

namespace platform
{

/// The login name of the process's user (from the password database; "uid"
/// and the number when the user has no entry). Fixed for the process.
QDPLATFORM_API std::u16string GetProcessUserName();

/// Makes sUser the user of the process's token: the effective user of every
/// thread that does not impersonate, whose hive "HKEY_CURRENT_USER" then
/// means. An empty name gives the process its Linux user again.
QDPLATFORM_API void SetProcessEffectiveUser(std::u16string_view sUser);

/// Makes sUser the calling thread's effective user; an empty name reverts the
/// thread to the process's user. Only the calling thread is affected.
QDPLATFORM_API void SetThreadEffectiveUser(std::u16string_view sUser);

/// The calling thread's effective user: the impersonated one, else the user
/// of the process's token (SetProcessEffectiveUser), else the process's Linux
/// user.
QDPLATFORM_API std::u16string GetThreadEffectiveUser();

/// True while the calling thread impersonates a user.
QDPLATFORM_API bool IsThreadImpersonating();

/// Impersonates a user for the lifetime of the object on the constructing
/// thread, then restores the previous effective user.
class QDPLATFORM_API ScopedThreadUser final
{
public:
    explicit ScopedThreadUser(std::u16string_view sUser);
    ~ScopedThreadUser();
    ScopedThreadUser(const ScopedThreadUser&) = delete;
    ScopedThreadUser& operator=(const ScopedThreadUser&) = delete;

private:
    std::u16string m_sPrevious;  ///< the impersonated user before, empty for none
};

}  // namespace platform
