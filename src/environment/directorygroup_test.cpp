// Tests of the colour-printing decision: the group list and its signature,
// the per-user cache with its check value, the directory query (direct and
// nested groups) over a small directory of the test's own, and the answers
// when the directory cannot be asked.
#include "environment/directorygroup.h"

#include "environment/colorprinting.h"
#include "platform/identity/identity.h"
#include "platform/identity/scopedprintexecutioncontext.h"
#include "platform/testing/memoryregistrystore.h"
#include "platform/testing/scopedregistrystore.h"
#include "support/loopbackport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <string>

namespace
{

// A directory of users and groups, answering the searches the membership
// query makes.
struct Directory
{
    // The two relations are kept apart on purpose: `vsMemberOf` holds names of direct groups and
    // `voTokenGroups` holds SIDs, so a test can put a user in a group through nesting alone.
    struct User
    {
        CVString sDn;
        std::vector<CVString> vsMemberOf;
        std::vector<ByteBuffer> voTokenGroups;
    };
    // `sDn` may be left empty: the search then leaves the name column out of the row instead of
    // answering an empty name.
    struct Group
    {
        CVString sDn;
        ByteBuffer oSid;
    };
    // Lookup is by exact text, so the key must have the same case as the account name in the
    // filter.
    std::map<std::u16string, User> mapUsers;    // by sAMAccountName
    std::map<std::u16string, Group> mapGroups;  // by sAMAccountName (lower case)
    // Counts failed searches too, so a test can tell "asked and got an error" from "never asked".
    int nSearches = 0;
    bool fFailSearches = false;
};

// `OpenFake` is handed over as a plain function pointer and cannot carry a context, so the fake
// objects reach the running test's directory through this global. It is valid only between SetUp
// and TearDown.
Directory* g_poDirectory = nullptr;

// The value after "name=" up to the next ")".
std::vector<std::u16string> ValuesOf(const CVString& sFilter, const char16_t* pszName)
{
    std::vector<std::u16string> vs;
    const std::u16string_view sText = sFilter.GetView();
    const std::u16string sTag = std::u16string(pszName) + u"=";
    // Collects each occurrence, since one filter can name several groups:
    // "(sAMAccountName=a)(sAMAccountName=b)" gives "a" and "b". The result is empty when the name
    // does not occur.
    for (std::size_t uAt = sText.find(sTag); uAt != std::u16string_view::npos;
         uAt = sText.find(sTag, uAt + 1))
    {
        const std::size_t uStart = uAt + sTag.size();
        // Without a closing ")" `find` gives npos; the length is then larger than what is left,
        // and `substr` cuts it to the end of the text.
        vs.emplace_back(sText.substr(uStart, sText.find(u')', uStart) - uStart));
    }
    return vs;
}

// Holds no state of its own: each instance answers from `g_poDirectory`, so it makes no difference
// which object a search is run on. The kind of search is told from the filter text alone.
class FakeSearch final : public IDirectorySearch
{
public:
    HRESULT SetSearchPreference(DWORD, DWORD) override { return S_OK; }
    HRESULT ExecuteSearch(const CVString& sFilter, const std::vector<CVString>&,
                          std::vector<DirectoryRow>& voRows) override
    {
        // Cleared before the failure check, so that a failing search cannot leave the caller with
        // rows of an earlier one.
        voRows.clear();
        ++g_poDirectory->nSearches;
        if (g_poDirectory->fFailSearches)
            return E_FAIL;
        // The order of the branches matters: the last one takes whatever the first three did not
        // recognise as a search for a user by account name.
        if (sFilter.Find(u"objectClass=*") >= 0)
        {
            voRows.push_back(
                {{u"defaultNamingContext", {{ADSTYPE_DN_STRING, u"DC=corp,DC=example", {}}}}});
        }
        else if (sFilter.Find(u"objectClass=group") >= 0)
        {
            // Unknown names are skipped without an error, so the caller can get fewer rows than it
            // named groups, or none at all, with S_OK.
            for (const std::u16string& sName : ValuesOf(sFilter, u"sAMAccountName"))
            {
                const auto it = g_poDirectory->mapGroups.find(sName);
                if (it == g_poDirectory->mapGroups.end())
                    continue;
                DirectoryRow oRow{{u"objectSID", {{ADSTYPE_OCTET_STRING, u"", it->second.oSid}}}};
                if (!it->second.sDn.IsEmpty())  // a group of no name answers no column of it
                    oRow.insert(oRow.begin(),
                                {u"distinguishedName", {{ADSTYPE_DN_STRING, it->second.sDn, {}}}});
                voRows.push_back(oRow);
            }
        }
        else if (sFilter.Find(u"distinguishedName=") >= 0)
        {
            // `front()` is valid here because the branch was chosen by finding the same
            // "distinguishedName=" tag in the filter.
            const std::u16string sDn = ValuesOf(sFilter, u"distinguishedName").front();
            // Users are keyed by account name, so a distinguished name has to be found by walking
            // them all. A user without token groups still gives a row, whose column has no values.
            for (const auto& oEntry : g_poDirectory->mapUsers)
                if (std::u16string(oEntry.second.sDn.GetView()) == sDn)
                {
                    DirectoryColumn oColumn{u"tokenGroups", {}};
                    for (const ByteBuffer& oSid : oEntry.second.voTokenGroups)
                        oColumn.voValues.push_back({ADSTYPE_OCTET_STRING, u"", oSid});
                    voRows.push_back({oColumn});
                }
        }
        else
        {
            // This branch needs a "sAMAccountName=" term in the filter, as `front()` of an empty
            // vector is undefined.
            const auto it =
                g_poDirectory->mapUsers.find(ValuesOf(sFilter, u"sAMAccountName").front());
            // An unknown account is a successful search without rows; the membership query has to
            // turn that into ADG_QUERY_FAILED itself.
            if (it != g_poDirectory->mapUsers.end())
            {
                DirectoryColumn oMemberOf{u"memberOf", {}};
                for (const CVString& sGroup : it->second.vsMemberOf)
                    oMemberOf.voValues.push_back({ADSTYPE_DN_STRING, sGroup, {}});
                voRows.push_back(
                    {{u"distinguishedName", {{ADSTYPE_DN_STRING, it->second.sDn, {}}}}, oMemberOf});
            }
        }
        return S_OK;
    }
    // The path can be ignored because the token group search names its user in the filter as well.
    std::unique_ptr<IDirectorySearch> OpenObject(const CVString&) override
    {
        return std::make_unique<FakeSearch>();
    }
};

HRESULT OpenFake(const char16_t*, const char16_t*, const char16_t*, DWORD,
                 IDirectorySearch** ppoSearch)
{
    *ppoSearch = new FakeSearch;
    // The object just made belongs to the caller from here on; the server keeps its search object
    // in a `unique_ptr`.
    return S_OK;
}

// A probe that reports no live network. Tests pass null in its place when the directory is to be
// reachable.
bool NetworkDown()
{
    return false;
}

// Takes the name from the process token, not the thread's, so the answer stays the same while a
// test impersonates another user.
std::u16string ProcessUser()
{
    return platform::GetProcessTokenInfo().sUserName;
}

// Each test gets its own directory and an in-memory registry, so neither cached answers nor groups
// carry over from one test to the next.
class ColorPrintingTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // Must be set before the first search, since the fake dereferences the pointer without a
        // check.
        g_poDirectory = &m_oDirectory;
        CActiveDirectoryServer::SetOpenObjectForTesting(&OpenFake);
        // The two SIDs differ only in their last byte, 7 and 8, so a match on a shorter prefix
        // would pick the wrong group.
        m_oDirectory.mapGroups[u"color printers"] = {
            u"CN=Color Printers,OU=Groups,DC=corp,DC=example", ByteBuffer{1, 5, 0, 7}};
        m_oDirectory.mapGroups[u"designers"] = {u"CN=Designers,OU=Groups,DC=corp,DC=example",
                                                ByteBuffer{1, 5, 0, 8}};
    }
    void TearDown() override
    {
        // The hooks are static and outlive the fixture, so they are taken back here;
        // `g_poDirectory` would otherwise point to a destroyed member.
        CActiveDirectoryServer::SetOpenObjectForTesting(nullptr);
        SetNetworkAliveProbeForTesting(nullptr);
        g_poDirectory = nullptr;
    }

    void MakeUser(std::vector<CVString> vsMemberOf, std::vector<ByteBuffer> voTokenGroups = {})
    {
        // Keyed by the process user, whom the logged-in user checks resolve to; a second call
        // replaces the first user.
        m_oDirectory.mapUsers[ProcessUser()] = {u"CN=Me,OU=People,DC=corp,DC=example",
                                                std::move(vsMemberOf), std::move(voTokenGroups)};
    }

    // The cache value of the list, empty when there is none.
    std::u16string CacheText(const char16_t* pszList)
    {
        // No server is needed: the signature comes from the list alone, and it is the name of the
        // list's registry value.
        CActiveDirectoryGroup oGroup(nullptr);
        oGroup.SetGroupList(pszList);
        DWORD dwType = 0;
        std::vector<std::uint8_t> vbData;
        if (m_oStore.QueryValue(u"HKEY_CURRENT_USER\\Software\\Velkor\\Vpd\\AdsColorAuthorization",
                                oGroup.GetGroupListSignature().GetView(), dwType,
                                vbData) != ERROR_SUCCESS)
            return u"";
        return std::u16string(ByteBuffer(vbData.data(), static_cast<DWORD>(vbData.size()))
                                  .getAsStringValue()
                                  .GetView());
    }

    Directory m_oDirectory;
    platform::MemoryRegistryStore m_oStore;
    // Declared after `m_oStore`, from which it is constructed: members are destroyed in reverse
    // order, so the store outlives the scope that refers to it.
    platform::ScopedRegistryStore m_oScope{m_oStore};
};

}  // namespace

TEST(DirectoryGroupTest, TheGroupListAndItsSignature)
{
    // Without a server the object reports E_FAIL, yet reading a list and making its signature
    // still work; several tests use such an object as a cache probe.
    CActiveDirectoryGroup oGroup(nullptr);
    EXPECT_EQ(oGroup.GetLastHresult(), E_FAIL);
    EXPECT_FALSE(oGroup.SetGroupList(nullptr));
    EXPECT_TRUE(oGroup.GetGroupListSignature().IsEmpty());
    // An empty list is accepted, unlike a null one, but has no signature either.
    EXPECT_TRUE(oGroup.SetGroupList(u""));
    EXPECT_TRUE(oGroup.GetGroupListSignature().IsEmpty());

    // The doubled ";" and the trailing "," give no empty names, so two names remain of the list.
    ASSERT_TRUE(oGroup.SetGroupList(u"  CORP\\Color Printers  ;;Designers,"));
    ASSERT_EQ(oGroup.GetGroupNames().size(), 2u);
    EXPECT_EQ(oGroup.GetGroupNames()[0].GetView(), u"color printers");
    EXPECT_EQ(oGroup.GetGroupNames()[1].GetView(), u"designers");
    const std::uint32_t uiHashes = CActiveDirectoryGroup::HashString(u"color printers") +
                                   CActiveDirectoryGroup::HashString(u"designers");
    // The signature holds the number of names, their total length and the sum of their hashes:
    // "color printers" has 14 characters and "designers" 9, hence 2 and 23.
    EXPECT_EQ(oGroup.GetGroupListSignature().GetView(),
              CVString::Format(u"{A-2-23-%u}", uiHashes).GetView());

    std::u16string sMany;
    // One name more than the limit. Only 26 different names occur, so the 256 kept below also show
    // that duplicates are not merged.
    for (int i = 0; i < 257; ++i)
        sMany += u"g" + std::u16string(1, static_cast<char16_t>(u'a' + i % 26)) + u",";
    EXPECT_FALSE(oGroup.SetGroupList(sMany.c_str()));
    EXPECT_EQ(oGroup.GetGroupNames().size(), 256u);
}

TEST(DirectoryGroupTest, TheElfHash)
{
    // Each step shifts the hash by 4 bits and adds the character: "ab" is 0x61 * 16 + 0x62 =
    // 0x672. "abcdefgh" is long enough for the top four bits to fill and be folded back, which
    // happens at its last two characters. Null gives 1 and so differs from the empty text.
    static const struct
    {
        const char16_t* pszText;
        std::uint32_t uiHash;
    } s_aCases[] = {
        {nullptr, 1},     {u"", 0}, {u"a", 0x61}, {u"ab", 0x672}, {u"abcdefgh", 0x89abaa8},
        {u"-17", 0x3047},
    };
    for (const auto& oCase : s_aCases)
    {
        SCOPED_TRACE(oCase.uiHash);
        EXPECT_EQ(CActiveDirectoryGroup::HashString(oCase.pszText), oCase.uiHash);
    }
    // The sign is hashed as a character: "-17" gives the same value as the last case of the table.
    EXPECT_EQ(CActiveDirectoryGroup::HashInt(-17), 0x3047u);
}

TEST_F(ColorPrintingTest, AnEmptyListIsDeniedByTheCache)
{
    // The user is in a real group, so the denial can only come from the empty list; the search
    // count of 0 shows that the directory was not asked.
    MakeUser({u"CN=Color Printers,OU=Groups,DC=corp,DC=example"});
    EXPECT_EQ(IsLoggedInUserAuthorizedToPrintColor(u""), VCA_COLOR_DENIED);
    EXPECT_EQ(IsLoggedInUserAuthorizedToPrintColor(nullptr), VCA_COLOR_DENIED);
    EXPECT_EQ(m_oDirectory.nSearches, 0);
}

TEST_F(ColorPrintingTest, DirectMembershipIsQueriedOnceThenCached)
{
    MakeUser({u"CN=Staff,OU=Groups,DC=corp,DC=example",
              u"CN=Color Printers,OU=Groups,DC=corp,DC=example"});
    EXPECT_EQ(IsLoggedInUserAuthorizedToPrintColor(u"corp\\Color Printers"), VCA_COLOR_AUTHORIZED);
    // Taken after the first answer, so that the second call can be shown to add no search.
    const int nSearches = m_oDirectory.nSearches;
    EXPECT_GT(nSearches, 0);
    // The cache stores the name as it stands in the parsed list: lower-case and without the "corp"
    // domain.
    EXPECT_NE(CacheText(u"corp\\Color Printers").find(u"Group:color printers;"),
              std::u16string::npos);
    EXPECT_EQ(IsLoggedInUserAuthorizedToPrintColor(u"corp\\Color Printers"), VCA_COLOR_AUTHORIZED);
    EXPECT_EQ(m_oDirectory.nSearches, nSearches);  // the cache answered

    // Another list has another signature and therefore its own cache value, so the authorisation
    // above does not reach it.
    EXPECT_EQ(IsLoggedInUserAuthorizedToPrintColor(u"Other Group"), VCA_COLOR_DENIED);
}

TEST_F(ColorPrintingTest, NestedGroupsMatchByTheirSid)
{
    // "Staff" is not a listed group and the SID {9} belongs to none; only {1, 5, 0, 8}, the SID of
    // "Designers", can match.
    MakeUser({u"CN=Staff,OU=Groups,DC=corp,DC=example"}, {ByteBuffer{9}, ByteBuffer{1, 5, 0, 8}});
    CActiveDirectoryServer oServer;
    CActiveDirectoryGroup oGroup(&oServer);
    ASSERT_TRUE(oGroup.SetGroupList(u"Color Printers;Designers"));
    // The direct check runs first on the same object, which shows that the later match comes from
    // the nested groups.
    EXPECT_EQ(oGroup.IsLoggedInUserMember(false), ADG_NOT_MEMBER);
    EXPECT_EQ(oGroup.IsLoggedInUserMember(true), ADG_MEMBER);
    // After a nested match this is the group's distinguished name, not the short name from the
    // list.
    EXPECT_EQ(oGroup.GetPtrToMatchedGroup().GetView(),
              u"CN=Designers,OU=Groups,DC=corp,DC=example");
    EXPECT_EQ(oGroup.GetPtrToUserDistinguishedName().GetView(),
              u"CN=Me,OU=People,DC=corp,DC=example");
    EXPECT_EQ(oServer.GetPtrToLdapAdsPath().GetView(), u"LDAP://DC=corp,DC=example");

    // A user the directory does not know has no distinguished name.
    EXPECT_EQ(oGroup.IsUserMember(u"stranger", true), ADG_QUERY_FAILED);
}

TEST_F(ColorPrintingTest, AGroupRowWithoutItsNameGivesOneAnswerForOneUser)
{
    // The directory answers the group of the user's token without its
    // distinguished name: no group the check can name matched.
    m_oDirectory.mapGroups[u"designers"].sDn = CVString();
    MakeUser({u"CN=Staff,OU=Groups,DC=corp,DC=example"}, {ByteBuffer{1, 5, 0, 8}});
    CActiveDirectoryServer oServer;
    CActiveDirectoryGroup oGroup(&oServer);
    ASSERT_TRUE(oGroup.SetGroupList(u"Color Printers;Designers"));
    EXPECT_EQ(oGroup.IsLoggedInUserMember(true), ADG_NOT_MEMBER);
    EXPECT_TRUE(oGroup.GetPtrToMatchedGroup().IsEmpty());
    // The query and the cache have to agree. An entry without a group reads back as "not a
    // member", so a membership reported without a group name would change its answer on the next
    // call.
    EXPECT_EQ(oGroup.CheckCachedMembershipStatusForLoggedInUser(), ADG_NOT_MEMBER);
}

TEST_F(ColorPrintingTest, AnEditedCacheValueIsDroppedAndAskedAgain)
{
    MakeUser({});  // a member of nothing
    EXPECT_EQ(IsLoggedInUserAuthorizedToPrintColor(u"Designers"), VCA_COLOR_DENIED);
    std::u16string sText = CacheText(u"Designers");
    // An entry with an empty group records a denial; its presence shows there is something to
    // edit.
    ASSERT_NE(sText.find(u"Group:;"), std::u16string::npos);
    // Someone writes a group into the entry by hand.
    sText.replace(sText.find(u"Group:;"), 7, u"Group:designers;");
    CActiveDirectoryGroup oProbe(nullptr);
    oProbe.SetGroupList(u"Designers");
    ByteBuffer oBytes{CVString(std::u16string_view(sText))};
    // The registry value is stored as REG_SZ, so its bytes include the terminating null character.
    oBytes.appendNullChar();
    ASSERT_EQ(m_oStore.SetValue(u"HKEY_CURRENT_USER\\Software\\Velkor\\Vpd\\AdsColorAuthorization",
                                oProbe.GetGroupListSignature().GetView(), REG_SZ,
                                std::vector<std::uint8_t>(oBytes.begin(), oBytes.end())),
              ERROR_SUCCESS);
    // The group is among the fields the check value covers, so the old "Sec" no longer fits the
    // edited text.
    EXPECT_EQ(oProbe.CheckCachedMembershipStatusForLoggedInUser(), ADG_CACHE_NO_VALID_ENTRY);
    EXPECT_EQ(CacheText(u"Designers"), u"");  // deleted
    const int nSearches = m_oDirectory.nSearches;
    EXPECT_EQ(IsLoggedInUserAuthorizedToPrintColor(u"Designers"), VCA_COLOR_DENIED);
    // With the entry gone the answer must come from the directory again, which a higher search
    // count proves.
    EXPECT_GT(m_oDirectory.nSearches, nSearches);
}

TEST_F(ColorPrintingTest, AnEntryTheUserWritesNeverAuthorisesColour)
{
    // A member of "Designers" only, whose own entry for that list is real.
    MakeUser({u"CN=Designers,OU=Groups,DC=corp,DC=example"});
    ASSERT_EQ(IsLoggedInUserAuthorizedToPrintColor(u"Designers"), VCA_COLOR_AUTHORIZED);
    const std::u16string sReal = CacheText(u"Designers");
    const std::size_t uSec = sReal.find(u"Sec:");
    ASSERT_NE(uSec, std::u16string::npos);
    // "Sec:" is 4 characters long and its value runs to the end of the entry; 64 hex digits make
    // 32 bytes.
    EXPECT_EQ(sReal.size() - uSec - 4, 64u) << "a check value of 32 bytes in hex";

    // What the user can write for a list of groups they are not in.
    const std::uint32_t uiSession = CActiveDirectoryGroup::GetSessionStamp();
    const std::u16string sUser = platform::GetEffectiveTokenInfo().sUserName;
    CActiveDirectoryGroup oList(nullptr);
    oList.SetGroupList(u"Color Printers");
    const CVString sSignature = oList.GetGroupListSignature();
    // Adds up the hashes of the values used in `sEntry` (result 0, group, time 1000, session), the
    // value name and the user name. All of them can be computed without a key.
    const std::uint32_t uiSum = CActiveDirectoryGroup::HashInt(0) +
                                CActiveDirectoryGroup::HashString(u"color printers") +
                                CActiveDirectoryGroup::HashInt(1000) +
                                CActiveDirectoryGroup::HashInt(static_cast<int>(uiSession)) +
                                CActiveDirectoryGroup::HashString(sSignature.GetString()) +
                                CActiveDirectoryGroup::HashString(sUser.c_str());
    // Names the current session and a listed group, so apart from the check value it reads like a
    // fresh authorisation.
    const CVString sEntry =
        CVString::Format(u"Ses:%u; TS:1000; Group:color printers; HR:0; ", uiSession);
    CVString sRealCheck(std::u16string_view(sReal).substr(uSec + 4));
    static const struct
    {
        const char* pszCase;
        int iForm;
    } s_aCases[] = {
        {"the sum of public hashes", 0},
        {"no check value", 1},
        {"another list's real check value", 2},
        {"another list's whole entry", 3},
    };
    enum class Way
    {
        NetworkDown,
        NetworkUp,
        SearchFails
    };
    // Four texts in three conditions make 12 runs; each writes its entry anew, because the run
    // before has dropped or replaced it.
    for (const auto& oCase : s_aCases)
        for (const Way eWay : {Way::NetworkDown, Way::NetworkUp, Way::SearchFails})
        {
            const bool fNetwork = eWay != Way::NetworkDown;
            SCOPED_TRACE(std::string(oCase.pszCase) + (eWay == Way::NetworkDown ? ", network down"
                                                       : eWay == Way::NetworkUp
                                                           ? ", network up"
                                                           : ", the search fails"));
            CVString sForged;
            switch (oCase.iForm)
            {
                case 0:
                    sForged = sEntry + CVString::Format(u"Sec:%u", uiSum);
                    break;
                case 1:
                    sForged = sEntry;
                    break;
                case 2:
                    sForged = sEntry + u"Sec:" + sRealCheck;
                    break;
                default:
                    // A genuine entry, but made for "Designers" and stored under the value name of
                    // "Color Printers". The check value covers the value name, so it does not fit
                    // here.
                    sForged = CVString(std::u16string_view(sReal));
                    break;
            }
            ByteBuffer oBytes{sForged};
            oBytes.appendNullChar();
            ASSERT_EQ(m_oStore.SetValue(
                          u"HKEY_CURRENT_USER\\Software\\Velkor\\Vpd\\AdsColorAuthorization",
                          sSignature.GetView(), REG_SZ,
                          std::vector<std::uint8_t>(oBytes.begin(), oBytes.end())),
                      ERROR_SUCCESS);
            SetNetworkAliveProbeForTesting(fNetwork ? nullptr : &NetworkDown);
            m_oDirectory.fFailSearches = eWay == Way::SearchFails;
            const int nSearches = m_oDirectory.nSearches;
            EXPECT_EQ(IsLoggedInUserAuthorizedToPrintColor(u"Color Printers"), VCA_COLOR_DENIED);
            // A failing search counts as asking, so the count must rise in both cases with a
            // network and stay as it was without one.
            EXPECT_EQ(m_oDirectory.nSearches > nSearches, fNetwork) << "asked the directory";
            const std::u16string sNow = CacheText(u"Color Printers");
            // Dropped; with the directory answering, its answer written in its
            // place; a failed search keeps nothing of the dropped entry.
            EXPECT_EQ(sNow.empty(), eWay == Way::NetworkDown);
            // With a network an entry is written even when the search fails, but with an empty
            // group, so it can only deny.
            EXPECT_TRUE(sNow.empty() || sNow.find(u"Group:;") != std::u16string::npos) << "dropped";
            // Nor does the entry now written authorise colour afterwards.
            EXPECT_EQ(IsLoggedInUserAuthorizedToPrintColor(u"Color Printers"), VCA_COLOR_DENIED);
        }
    m_oDirectory.fFailSearches = false;
    SetNetworkAliveProbeForTesting(nullptr);

    // The user's real entry is no other user's.
    HANDLE hOther = platform::CreateTokenHandle(platform::MakeLocalUserToken(u"otheruser", 1077));
    // Has to come before `oDesigners` is given its list, since SetGroupList reads the name of the
    // user the thread is acting as.
    ASSERT_TRUE(platform::ImpersonateLoggedOnUser(hOther));
    ByteBuffer oReal{CVString(std::u16string_view(sReal))};
    oReal.appendNullChar();
    CActiveDirectoryGroup oDesigners(nullptr);
    oDesigners.SetGroupList(u"Designers");
    EXPECT_EQ(m_oStore.SetValue(u"HKEY_CURRENT_USER\\Software\\Velkor\\Vpd\\AdsColorAuthorization",
                                oDesigners.GetGroupListSignature().GetView(), REG_SZ,
                                std::vector<std::uint8_t>(oReal.begin(), oReal.end())),
              ERROR_SUCCESS);
    EXPECT_EQ(oDesigners.CheckCachedMembershipStatusForLoggedInUser(), ADG_CACHE_NO_VALID_ENTRY);
    // Back to the own user before the token is closed and before `oMine` reads its user name.
    platform::RevertToSelf();
    platform::CloseTokenHandle(hOther);
    // While this user's stays.
    CActiveDirectoryGroup oMine(nullptr);
    oMine.SetGroupList(u"Designers");
    // Dropping the entry under the other user has not touched this user's own value.
    EXPECT_EQ(oMine.CheckCachedMembershipStatusForLoggedInUser(), ADG_MEMBER);
}

TEST_F(ColorPrintingTest, AnEarlierSessionsAuthorisationIsKeptWhenTheDirectoryIsAway)
{
    MakeUser({u"CN=Designers,OU=Groups,DC=corp,DC=example"});
    // Authorised in another logon session of the same user.
    platform::TokenInfo oEarlier = platform::GetProcessTokenInfo();
    // XOR with a non-zero number always gives a different id, so the user stays the same and only
    // the logon session changes.
    oEarlier.uiLogonId ^= 0x5A5A0000;
    HANDLE hEarlier = platform::CreateTokenHandle(oEarlier);
    // The session stamp is that of the calling thread, so setting the token on the thread is
    // enough to write the entry as the earlier session.
    ASSERT_TRUE(platform::SetThreadToken(hEarlier));
    EXPECT_EQ(IsLoggedInUserAuthorizedToPrintColor(u"Designers"), VCA_COLOR_AUTHORIZED);
    platform::RevertToSelf();
    platform::CloseTokenHandle(hEarlier);

    CActiveDirectoryGroup oProbe(nullptr);
    oProbe.SetGroupList(u"Designers");
    // The entry is valid but from another session: it is reported apart from ADG_MEMBER so that
    // the directory is asked first and the entry serves as the fallback.
    EXPECT_EQ(oProbe.CheckCachedMembershipStatusForLoggedInUser(), ADG_CACHE_OTHER_SESSION_GROUP);

    // Three ways for the directory to be out of reach, at the network probe, at the search and at
    // opening the server. All run against the one entry written above, so none may overwrite it on
    // failure.
    static const struct
    {
        const char* pszName;
        bool fNetworkDown;
        bool fSearchesFail;
        bool fLibraryMissing;
    } s_aCases[] = {
        {"network down", true, false, false},
        {"query fails", false, true, false},
        {"the directory library, no server to reach", false, false, true},
    };
    // The library's client finds no server where it is configured to look.
    const std::string sNoServer = "ldap://127.0.0.1:" + std::to_string(loopbackport::FreePort());
    ::setenv("LDAPURI", sNoServer.c_str(), 1);
    for (const auto& oCase : s_aCases)
    {
        SCOPED_TRACE(oCase.pszName);
        SetNetworkAliveProbeForTesting(oCase.fNetworkDown ? &NetworkDown : nullptr);
        m_oDirectory.fFailSearches = oCase.fSearchesFail;
        // Null takes the fake away and makes the server load the real library, which then follows
        // LDAPURI to a port where nothing listens.
        CActiveDirectoryServer::SetOpenObjectForTesting(oCase.fLibraryMissing ? nullptr
                                                                              : &OpenFake);
        EXPECT_EQ(IsLoggedInUserAuthorizedToPrintColor(u"Designers"), VCA_COLOR_AUTHORIZED);
        // A list never authorised before is denied.
        EXPECT_EQ(IsLoggedInUserAuthorizedToPrintColor(u"Designers;Color Printers"),
                  VCA_COLOR_DENIED);
    }
    // Relies on the state the last case leaves behind: no fake and LDAPURI still set, so opening
    // the server itself fails.
    CActiveDirectoryServer oServer;
    CActiveDirectoryGroup oGroup(&oServer);
    oGroup.SetGroupList(u"Designers");
    EXPECT_EQ(oGroup.IsLoggedInUserMember(true), ADG_SERVER_OPEN_FAILED);
    ::unsetenv("LDAPURI");
}

TEST_F(ColorPrintingTest, TheSpoolerSkipsTheCheck)
{
    MakeUser({u"CN=Designers,OU=Groups,DC=corp,DC=example"});
    // Stays in force until the end of the test, so the direct IsLoggedInUserMember call below runs
    // in the spooler context too.
    const platform::ScopedPrintExecutionContext oSpooler(
        platform::PRINT_EXECUTION_CONTEXT_SPOOLER_SERVICE);
    // The user is a member, so a check that did run would answer "authorised"; skipping has its
    // own result and is neither that nor a denial.
    EXPECT_EQ(IsLoggedInUserAuthorizedToPrintColor(u"Designers"), VCA_CHECK_SKIPPED);
    CActiveDirectoryServer oServer;
    CActiveDirectoryGroup oGroup(&oServer);
    oGroup.SetGroupList(u"Designers");
    EXPECT_EQ(oGroup.IsLoggedInUserMember(true), ADG_SKIPPED_IN_SPOOLER);
    EXPECT_EQ(m_oDirectory.nSearches, 0);
    // A skipped check leaves no cache entry, so it cannot be taken for an answer later.
    EXPECT_EQ(CacheText(u"Designers"), u"");
}
