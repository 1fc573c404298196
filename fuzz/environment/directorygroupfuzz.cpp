// Fuzz target of the directory server's answers to the colour-printing group
// check: the directory services library (loaded by name, as the check loads
// it) talks to a directory server of this process on a loopback port, which
// answers every search from the input (its form: lanfax/fuzzdirectoryserver.h;
// the attribute bytes 0 to 3 name "distinguishedName", "memberOf",
// "objectSid" and "defaultNamingContext"). Whatever it answers, the check's
// result is one of its results, and a member is only reported with the
// group that matched.
#include "environment/directorygroup.h"
#include "fuzzsupport.h"
#include "lanfax/fuzzdirectoryserver.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace
{

using qdfuzz::Check;

bool IsResult(ADG_RESULT e)
{
    return e >= ADG_LIBRARY_UNAVAILABLE && e <= ADG_MEMBER;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* pbData, std::size_t nSize)
{
    qdfuzz::EnsureMachineRoot("directorygroup");
    static qdfuzz::DirectoryServer s_oServer(
        {"distinguishedName", "memberOf", "objectSid", "defaultNamingContext"});
    static const std::u16string s_sPath = []
    {
        const std::string s = "LDAP://127.0.0.1:" + std::to_string(s_oServer.Port()) + "/rootDSE";
        return std::u16string(s.begin(), s.end());
    }();
    s_oServer.SetInput(pbData, nSize);

    CActiveDirectoryServer oServer{CVString(s_sPath.c_str())};
    oServer.Init();
    CActiveDirectoryGroup oGroup(&oServer);
    Check(oGroup.SetGroupList(u"Colour Printing; EXAMPLE\\Designers") != FALSE);
    for (const bool bNested : {false, true})
    {
        const ADG_RESULT e = oGroup.IsUserMember(CVString(u"eve"), bNested);
        Check(IsResult(e));
        if (e == ADG_MEMBER)
            Check(!oGroup.GetPtrToMatchedGroup().IsEmpty());
    }
    Check(IsResult(oGroup.CheckCachedMembershipStatusForLoggedInUser()));
    return 0;
}
