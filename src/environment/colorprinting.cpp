// The colour-printing decision over the directory group membership.
#include "environment/colorprinting.h"

#include "environment/directorygroup.h"

#include <atomic>

namespace
{

std::atomic<bool (*)()> s_pfnNetworkAlive{nullptr};

bool IsNetworkAlive()
{
    bool (*pfnProbe)() = s_pfnNetworkAlive.load();
    return pfnProbe == nullptr || pfnProbe();
}

}  // namespace

void SetNetworkAliveProbeForTesting(bool (*pfnIsNetworkAlive)())
{
    s_pfnNetworkAlive.store(pfnIsNetworkAlive);
}

VCA_RESULT IsLoggedInUserAuthorizedToPrintColor(const char16_t* pszGroupList)
{
    CActiveDirectoryServer oServer;
    CActiveDirectoryGroup oGroup(&oServer);
    oGroup.SetGroupList(pszGroupList);
    const ADG_RESULT eCached = oGroup.CheckCachedMembershipStatusForLoggedInUser();
    switch (eCached)
    {
        case ADG_MEMBER:
            return VCA_COLOR_AUTHORIZED;  // "Color authorized via cache."
        case ADG_NOT_MEMBER:
            return VCA_COLOR_DENIED;  // "Color denied via cache."
        case ADG_SKIPPED_IN_SPOOLER:
            return VCA_CHECK_SKIPPED;
        default:
            break;
    }
    const bool fAuthorizedEarlier = eCached == ADG_CACHE_OTHER_SESSION_GROUP;
    if (IsNetworkAlive())
    {
        const ADG_RESULT eQueried = oGroup.IsLoggedInUserMember(true);
        if (eQueried == ADG_MEMBER)
            return VCA_COLOR_AUTHORIZED;
        if (eQueried == ADG_NOT_MEMBER)
            return VCA_COLOR_DENIED;
    }
    // Grandfathered: authorised in an earlier logon session.
    return fAuthorizedEarlier ? VCA_COLOR_AUTHORIZED : VCA_COLOR_DENIED;
}
