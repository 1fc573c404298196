// Fuzz target of the per-user cache of the directory group membership (the
// colour-printing group check), which any program of the user may write:
// the input is the cached value of the group list's signature. The first
// byte chooses whether the rest is the value's text as it stands (UTF-16LE
// units, REG_SZ) or is written over the entry the check itself stores (bit 0:
// at the offset of the second byte, so that entries whose check value holds
// are reached), and whether the value is of another type (bit 1). The cached
// answer is one of the check's results; a query that fails (no directory
// server) stores a new entry, and that entry names a group only when the one
// before was valid and named it: a damaged or edited entry never comes back
// signed.
#include "environment/directorygroup.h"
#include "fuzzsupport.h"
#include "platform/registry/registryapi.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

namespace
{

using qdfuzz::Check;

constexpr std::u16string_view kCacheKey = u"Software\\Velkor\\Vpd\\AdsColorAuthorization";

/// The cache key of the current user, made when missing.
HKEY OpenCacheKey()
{
    HKEY hUser = nullptr;
    Check(platform::RegistryOpenCurrentUser(platform::KEY_ALL_ACCESS, &hUser) == ERROR_SUCCESS);
    HKEY hKey = nullptr;
    Check(platform::RegistryCreateKey(hUser, kCacheKey, 0, platform::KEY_ALL_ACCESS, &hKey,
                                      nullptr) == ERROR_SUCCESS);
    platform::RegistryCloseKey(hUser);
    return hKey;
}

std::vector<BYTE> ReadValue(HKEY hKey, std::u16string_view sName)
{
    DWORD cb = 0;
    DWORD dwType = 0;
    if (platform::RegistryQueryValue(hKey, sName, &dwType, nullptr, &cb) != ERROR_SUCCESS)
        return {};
    std::vector<BYTE> vb(cb);
    if (platform::RegistryQueryValue(hKey, sName, &dwType, vb.data(), &cb) != ERROR_SUCCESS)
        return {};
    vb.resize(cb);
    return vb;
}

bool NamesGroup(ADG_RESULT e)
{
    return e == ADG_MEMBER || e == ADG_CACHE_OTHER_SESSION_GROUP;
}

bool IsCacheAnswer(ADG_RESULT e)
{
    return e == ADG_MEMBER || e == ADG_NOT_MEMBER || e == ADG_CACHE_OTHER_SESSION_GROUP ||
           e == ADG_CACHE_OTHER_SESSION_NO_GROUP || e == ADG_CACHE_NO_VALID_ENTRY;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* pbData, std::size_t nSize)
{
    qdfuzz::EnsureMachineRoot("directorygroupcache");
    if (nSize < 2)
        return 0;
    const std::uint8_t bFlags = pbData[0];
    CActiveDirectoryGroup oGroup(nullptr);
    Check(oGroup.SetGroupList(u"Colour Printing;DOMAIN\\Graphics") != FALSE);
    const CVString& sSignature = oGroup.GetGroupListSignature();
    Check(!sSignature.IsEmpty());

    HKEY hKey = OpenCacheKey();
    platform::RegistryDeleteValue(hKey, sSignature.GetView());
    std::vector<BYTE> vbValue;
    if ((bFlags & 1) != 0)
    {
        // The check's own entry, with the input over it.
        oGroup.IsLoggedInUserMember(false);
        vbValue = ReadValue(hKey, sSignature.GetView());
        const std::size_t iAt = vbValue.empty() ? 0 : pbData[1] % vbValue.size();
        const std::size_t cbOver = nSize - 2;
        if (vbValue.size() < iAt + cbOver)
            vbValue.resize(iAt + cbOver);
        std::copy(pbData + 2, pbData + nSize, vbValue.begin() + static_cast<std::ptrdiff_t>(iAt));
    }
    else
    {
        vbValue.assign(pbData + 1, pbData + nSize);
    }
    const DWORD dwType = (bFlags & 2) != 0 ? REG_BINARY : REG_SZ;
    Check(platform::RegistrySetValue(hKey, sSignature.GetView(), dwType, vbValue.data(),
                                     static_cast<DWORD>(vbValue.size())) == ERROR_SUCCESS);

    const ADG_RESULT eBefore = oGroup.CheckCachedMembershipStatusForLoggedInUser();
    Check(IsCacheAnswer(eBefore));
    // No directory server: the query fails and stores its entry.
    const ADG_RESULT eQuery = oGroup.IsLoggedInUserMember(false);
    Check(eQuery != ADG_MEMBER);
    const ADG_RESULT eAfter = oGroup.CheckCachedMembershipStatusForLoggedInUser();
    Check(IsCacheAnswer(eAfter));
    Check(!NamesGroup(eAfter) || NamesGroup(eBefore));
    platform::RegistryCloseKey(hKey);
    return 0;
}
