// The directory services library ("ActiveDS.dll"): ADsOpenObject opens a
// directory object by its path as an IDirectorySearch, over the OpenLDAP
// client.
//
// Paths are "LDAP://<server>/<distinguished name>" or "LDAP://<distinguished
// name>" (a path without a server uses the client's configured one: the URI
// of ldap.conf or $LDAPURI); the name "rootDSE" is the server's root entry.
// With a user and password the object binds as that user (a distinguished
// name, or a name the server maps); without, anonymously. Searches start at
// the object. Values of "objectSid" and "tokenGroups" are octets, every other
// value text. A root entry without "defaultNamingContext" answers the
// client's configured base (ldap.conf BASE, $LDAPBASE), else the server's
// first naming context. "tokenGroups", which a directory that does not compute it
// leaves out, is the SIDs of the groups the object belongs to, directly or
// through groups (its "memberOf", followed up to 1024 groups, each once).
#include "environment/directorygroup.h"
#include "platform/core/text.h"

#include <algorithm>
#include <deque>
#include <ldap.h>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace
{

// What the directory services answer for a server that cannot be reached
// (ERROR_DS_SERVER_DOWN) and a refused bind (ERROR_LOGON_FAILURE).
constexpr HRESULT s_hrServerDown = HRESULT_FROM_WIN32(8250);
constexpr HRESULT s_hrLogonFailure = HRESULT_FROM_WIN32(1326);
constexpr std::size_t s_cMaxTokenGroups = 1024;

std::string Narrow(const CVString& s)
{
    return platform::Utf16ToUtf8(std::u16string_view(s.GetString(), s.GetLength()));
}

CVString Wide(const char* psz, std::size_t cch)
{
    return CVString(std::u16string_view(platform::Utf8ToUtf16(std::string_view(psz, cch))));
}

bool IsOctetAttribute(const std::string& sName)
{
    const CVString sWide = Wide(sName.data(), sName.size());
    return sWide.CompareNoCase(u"objectSid") == 0 || sWide.CompareNoCase(u"tokenGroups") == 0;
}

// A connection shared by the objects opened on it.
struct Connection
{
    ~Connection()
    {
        if (pLdap != nullptr)
            ldap_unbind_ext_s(pLdap, nullptr, nullptr);
    }
    LDAP* pLdap = nullptr;
    std::string sServer;  ///< empty: the configured one
};

class LdapSearch final : public IDirectorySearch
{
public:
    // The root entry is searched by itself, every other object with its subtree,
    // until a search preference says otherwise.
    LdapSearch(std::shared_ptr<Connection> poConnection, std::string sBase)
        : m_poConnection(std::move(poConnection)),
          m_sBase(std::move(sBase)),
          m_dwScope(m_sBase.empty() ? ADS_SCOPE_BASE : ADS_SCOPE_SUBTREE)
    {
    }

    HRESULT SetSearchPreference(DWORD dwPageSize, DWORD dwScope) override
    {
        if (dwScope != ADS_SCOPE_BASE && dwScope != ADS_SCOPE_SUBTREE && dwScope != 1)
            return E_INVALIDARG;
        m_dwScope = dwScope;
        m_dwPageSize = dwPageSize;
        return S_OK;
    }

    HRESULT ExecuteSearch(const CVString& sFilter, const std::vector<CVString>& vsAttributes,
                          std::vector<DirectoryRow>& voRows) override
    {
        std::vector<std::string> vsNames;
        vsNames.reserve(vsAttributes.size());
        for (const CVString& s : vsAttributes)
            vsNames.push_back(Narrow(s));
        LDAPMessage* pResult = nullptr;
        const HRESULT hr = Search(m_sBase, Scope(), Narrow(sFilter), vsNames, pResult);
        if (hr != S_OK)
            return hr;
        voRows.clear();
        if (pResult == nullptr)
            return S_OK;  // the base does not exist: no rows
        for (LDAPMessage* pEntry = ldap_first_entry(Ldap(), pResult); pEntry != nullptr;
             pEntry = ldap_next_entry(Ldap(), pEntry))
            voRows.push_back(RowOf(pEntry, vsNames));
        ldap_msgfree(pResult);
        return S_OK;
    }

    std::unique_ptr<IDirectorySearch> OpenObject(const CVString& sPath) override
    {
        // Only objects of the same server.
        const std::string sNarrow = Narrow(sPath);
        if (sNarrow.rfind("LDAP://", 0) != 0)
            return nullptr;
        std::string sRest = sNarrow.substr(7);
        if (!m_poConnection->sServer.empty())
        {
            if (sRest.rfind(m_poConnection->sServer + "/", 0) != 0)
                return nullptr;
            sRest = sRest.substr(m_poConnection->sServer.size() + 1);
        }
        return std::make_unique<LdapSearch>(m_poConnection, sRest);
    }

private:
    LDAP* Ldap() const { return m_poConnection->pLdap; }

    int Scope() const
    {
        return m_dwScope == ADS_SCOPE_BASE ? LDAP_SCOPE_BASE
               : m_dwScope == 1            ? LDAP_SCOPE_ONELEVEL
                                           : LDAP_SCOPE_SUBTREE;
    }

    HRESULT Search(const std::string& sBase, int iScope, const std::string& sFilter,
                   const std::vector<std::string>& vsNames, LDAPMessage*& pResult) const
    {
        std::vector<char*> vpszNames;
        vpszNames.reserve(vsNames.size() + 1);
        for (const std::string& s : vsNames)
            vpszNames.push_back(const_cast<char*>(s.c_str()));
        vpszNames.push_back(nullptr);
        const int iResult =
            ldap_search_ext_s(Ldap(), sBase.c_str(), iScope, sFilter.c_str(), vpszNames.data(), 0,
                              nullptr, nullptr, nullptr, LDAP_NO_LIMIT, &pResult);
        if (iResult == LDAP_SUCCESS)
            return S_OK;
        if (pResult != nullptr)
            ldap_msgfree(pResult);
        pResult = nullptr;
        // A base that does not exist finds nothing; anything else fails.
        if (iResult == LDAP_NO_SUCH_OBJECT)
            return S_OK;
        return iResult == LDAP_SERVER_DOWN ? s_hrServerDown : E_FAIL;
    }

    DirectoryRow RowOf(LDAPMessage* pEntry, const std::vector<std::string>& vsNames) const
    {
        DirectoryRow oRow;
        for (const std::string& sName : vsNames)
        {
            DirectoryColumn oColumn;
            oColumn.sName = Wide(sName.data(), sName.size());
            const bool fOctets = IsOctetAttribute(sName);
            berval** ppValues = ldap_get_values_len(Ldap(), pEntry, sName.c_str());
            for (int i = 0; ppValues != nullptr && ppValues[i] != nullptr; ++i)
                oColumn.voValues.push_back(ValueOf(*ppValues[i], fOctets));
            ldap_value_free_len(ppValues);
            if (oColumn.voValues.empty() && oColumn.sName.CompareNoCase(u"tokenGroups") == 0)
                TokenGroupsOf(pEntry, oColumn.voValues);
            if (oColumn.voValues.empty() && m_sBase.empty() &&
                oColumn.sName.CompareNoCase(u"defaultNamingContext") == 0)
                DefaultNamingContextOf(oColumn.voValues);
            if (!oColumn.voValues.empty())
                oRow.push_back(std::move(oColumn));
        }
        return oRow;
    }

    static DirectoryValue ValueOf(const berval& oValue, bool fOctets)
    {
        DirectoryValue oResult;
        if (fOctets)
        {
            oResult.dwType = ADSTYPE_OCTET_STRING;
            oResult.oOctets = ByteBuffer(reinterpret_cast<const BYTE*>(oValue.bv_val),
                                         static_cast<DWORD>(oValue.bv_len));
        }
        else
            oResult.sText = Wide(oValue.bv_val, oValue.bv_len);
        return oResult;
    }

    // The naming context of a root entry that names no default one: the
    // client's configured base, else the server's first naming context.
    void DefaultNamingContextOf(std::vector<DirectoryValue>& voValues) const
    {
        char* pszBase = nullptr;
        if (ldap_get_option(Ldap(), LDAP_OPT_DEFBASE, &pszBase) == LDAP_OPT_SUCCESS &&
            pszBase != nullptr && *pszBase != '\0')
        {
            DirectoryValue oValue;
            oValue.sText = Wide(pszBase, std::char_traits<char>::length(pszBase));
            voValues.push_back(oValue);
        }
        ldap_memfree(pszBase);
        if (!voValues.empty())
            return;
        LDAPMessage* pRoot = nullptr;
        if (Search("", LDAP_SCOPE_BASE, "(objectClass=*)", {"namingContexts"}, pRoot) != S_OK ||
            pRoot == nullptr)
            return;
        if (LDAPMessage* p = ldap_first_entry(Ldap(), pRoot))
        {
            berval** ppContexts = ldap_get_values_len(Ldap(), p, "namingContexts");
            if (ppContexts != nullptr && ppContexts[0] != nullptr)
                voValues.push_back(ValueOf(*ppContexts[0], false));
            ldap_value_free_len(ppContexts);
        }
        ldap_msgfree(pRoot);
    }

    // The SIDs of every group the entry belongs to, directly or through
    // groups, each group once.
    void TokenGroupsOf(LDAPMessage* pEntry, std::vector<DirectoryValue>& voValues) const
    {
        std::deque<std::string> vsPending;
        std::set<std::string> vsSeen;
        const auto fnQueueMemberships = [&](LDAPMessage* pOf)
        {
            berval** ppGroups = ldap_get_values_len(Ldap(), pOf, "memberOf");
            for (int i = 0; ppGroups != nullptr && ppGroups[i] != nullptr; ++i)
            {
                std::string sGroup(ppGroups[i]->bv_val, ppGroups[i]->bv_len);
                if (vsSeen.size() < s_cMaxTokenGroups && vsSeen.insert(sGroup).second)
                    vsPending.push_back(std::move(sGroup));
            }
            ldap_value_free_len(ppGroups);
        };
        LDAPMessage* pSelf = nullptr;
        char* pszDn = ldap_get_dn(Ldap(), pEntry);
        const std::string sDn = pszDn != nullptr ? pszDn : "";
        ldap_memfree(pszDn);
        if (Search(sDn, LDAP_SCOPE_BASE, "(objectClass=*)", {"memberOf"}, pSelf) != S_OK ||
            pSelf == nullptr)
            return;
        if (LDAPMessage* p = ldap_first_entry(Ldap(), pSelf))
            fnQueueMemberships(p);
        ldap_msgfree(pSelf);
        while (!vsPending.empty())
        {
            const std::string sGroup = vsPending.front();
            vsPending.pop_front();
            LDAPMessage* pGroup = nullptr;
            if (Search(sGroup, LDAP_SCOPE_BASE, "(objectClass=*)", {"objectSid", "memberOf"},
                       pGroup) != S_OK ||
                pGroup == nullptr)
                continue;
            if (LDAPMessage* p = ldap_first_entry(Ldap(), pGroup))
            {
                berval** ppSids = ldap_get_values_len(Ldap(), p, "objectSid");
                for (int i = 0; ppSids != nullptr && ppSids[i] != nullptr; ++i)
                    voValues.push_back(ValueOf(*ppSids[i], true));
                ldap_value_free_len(ppSids);
                fnQueueMemberships(p);
            }
            ldap_msgfree(pGroup);
        }
    }

    std::shared_ptr<Connection> m_poConnection;
    std::string m_sBase;
    DWORD m_dwScope = ADS_SCOPE_SUBTREE;
    DWORD m_dwPageSize = 0;  ///< kept; every row is read at once
};

}  // namespace

extern "C" __attribute__((visibility("default"))) HRESULT ADsOpenObject(
    const char16_t* pszPath, const char16_t* pszUser, const char16_t* pszPassword,
    DWORD /*dwFlags*/, IDirectorySearch** ppoSearch)
{
    if (pszPath == nullptr || ppoSearch == nullptr)
        return E_POINTER;
    *ppoSearch = nullptr;
    const std::string sPath = platform::Utf16ToUtf8(pszPath);
    if (sPath.size() < 7 ||
        CVString(std::u16string_view(pszPath).substr(0, 7)).CompareNoCase(u"LDAP://") != 0)
        return E_INVALIDARG;
    auto poConnection = std::make_shared<Connection>();
    std::string sBase = sPath.substr(7);
    const std::size_t uSlash = sBase.find('/');
    if (uSlash != std::string::npos)
    {
        poConnection->sServer = sBase.substr(0, uSlash);
        sBase = sBase.substr(uSlash + 1);
    }
    if (CVString(std::u16string_view(platform::Utf8ToUtf16(sBase))).CompareNoCase(u"rootDSE") == 0)
        sBase.clear();
    const std::string sUri =
        poConnection->sServer.empty() ? std::string() : "ldap://" + poConnection->sServer;
    if (ldap_initialize(&poConnection->pLdap, sUri.empty() ? nullptr : sUri.c_str()) !=
        LDAP_SUCCESS)
        return s_hrServerDown;
    int iVersion = LDAP_VERSION3;
    ldap_set_option(poConnection->pLdap, LDAP_OPT_PROTOCOL_VERSION, &iVersion);
    ldap_set_option(poConnection->pLdap, LDAP_OPT_REFERRALS, LDAP_OPT_OFF);
    const std::string sUser = pszUser != nullptr ? platform::Utf16ToUtf8(pszUser) : std::string();
    std::string sPassword =
        pszPassword != nullptr ? platform::Utf16ToUtf8(pszPassword) : std::string();
    // A name without a password would be an unauthenticated bind, which
    // servers may take for an anonymous one: refused, never sent.
    if (!sUser.empty() && sPassword.empty())
        return s_hrLogonFailure;
    // Secure authentication never sends a password in the clear: the simple
    // bind that carries one runs only after TLS is started on the connection
    // (the server's certificate checked as the client library's settings
    // say). A directory that refuses TLS gets no password.
    if (!sPassword.empty() &&
        ldap_start_tls_s(poConnection->pLdap, nullptr, nullptr) != LDAP_SUCCESS)
    {
        std::fill(sPassword.begin(), sPassword.end(), '\0');
        return s_hrLogonFailure;
    }
    berval oCredentials{static_cast<ber_len_t>(sPassword.size()), sPassword.data()};
    const int iBind = ldap_sasl_bind_s(poConnection->pLdap, sUser.c_str(), LDAP_SASL_SIMPLE,
                                       &oCredentials, nullptr, nullptr, nullptr);
    if (iBind == LDAP_SERVER_DOWN || iBind == LDAP_CONNECT_ERROR)
        return s_hrServerDown;
    if (iBind != LDAP_SUCCESS)
        return s_hrLogonFailure;
    *ppoSearch = new LdapSearch(std::move(poConnection), sBase);
    return S_OK;
}
