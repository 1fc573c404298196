// Whether the logged-on user may print in colour, decided from the directory
// groups an administrator lists, with the answer cached per user.
#pragma once

#include "platform/exports.h"
#include "platform/wintypes.h"

#include <cstdint>

/// Results of IsLoggedInUserAuthorizedToPrintColor; never renumber.
enum VCA_RESULT : std::int32_t
{
    VCA_COLOR_DENIED = 0,
    VCA_COLOR_AUTHORIZED = 1,
    VCA_CHECK_SKIPPED = 2,  ///< called in the spooler
};

/// Colour for the logged-on user: the cached answer of this logon session,
/// else the directory's (when the network is up), else the authorisation of
/// an earlier logon session, else denied. `pszGroupList` names the groups,
/// separated by "," or ";". Throws nothing.
QDSUPPORT_API VCA_RESULT IsLoggedInUserAuthorizedToPrintColor(const char16_t* pszGroupList);

/// Tests and hosts: what the network-status test answers (null: the
/// platform's answer, which is that the network is up).
QDSUPPORT_API void SetNetworkAliveProbeForTesting(bool (*pfnIsNetworkAlive)());
