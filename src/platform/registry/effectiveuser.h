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

/// Makes sUser the calling thread's effective user; an empty name reverts the
/// thread to the process's user. Only the calling thread is affected.
QDPLATFORM_API void SetThreadEffectiveUser(std::u16string_view sUser);

/// The calling thread's effective user: the impersonated one, else the
/// process's user.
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
