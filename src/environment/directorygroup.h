// Directory group membership: the directory server binding, the groups an
// administrator allows colour printing to, the membership query (direct and
// through nested groups) and the per-user cache of the last answer.
#pragma once

#include "platform/exports.h"
#include "platform/wintypes.h"
#include "utilities/utilitiesdll/bytebuffer.h"
#include "utilities/utilitiesdll/cvstring.h"

#include <cstdint>
#include <memory>
#include <vector>

/// Results of the membership operations; never renumber.
enum ADG_RESULT : std::int32_t
{
    ADG_MEMBER = 1,
    ADG_NOT_MEMBER = 0,
    ADG_CACHE_OTHER_SESSION_GROUP = -1,     ///< written in another logon session, names a group
    ADG_CACHE_OTHER_SESSION_NO_GROUP = -2,  ///< written in another logon session, no group
    ADG_CACHE_NO_VALID_ENTRY = -3,
    ADG_SKIPPED_IN_SPOOLER = -4,
    ADG_QUERY_FAILED = -5,
    ADG_SERVER_OPEN_FAILED = -6,
    ADG_LIBRARY_UNAVAILABLE = -7,
};

/// Types of a directory value (the directory service's numbers).
inline constexpr DWORD ADSTYPE_DN_STRING = 1;
inline constexpr DWORD ADSTYPE_OCTET_STRING = 8;
/// Search scopes.
inline constexpr DWORD ADS_SCOPE_BASE = 0;
inline constexpr DWORD ADS_SCOPE_SUBTREE = 2;

/// One value of a directory attribute: text for names, octets for SIDs.
struct DirectoryValue
{
    DWORD dwType = ADSTYPE_DN_STRING;
    CVString sText;
    ByteBuffer oOctets;
};

/// One attribute (column) of a search result row.
struct DirectoryColumn
{
    CVString sName;
    std::vector<DirectoryValue> voValues;
};

using DirectoryRow = std::vector<DirectoryColumn>;

/// The search interface of a bound directory object: what the membership
/// query asks of it. The directory client library provides it.
class IDirectorySearch
{
public:
    virtual ~IDirectorySearch() = default;
    /// Page size and scope of the searches that follow.
    virtual HRESULT SetSearchPreference(DWORD dwPageSize, DWORD dwScope) = 0;
    /// The rows matching `sFilter`, with the named attributes.
    virtual HRESULT ExecuteSearch(const CVString& sFilter,
                                  const std::vector<CVString>& vsAttributes,
                                  std::vector<DirectoryRow>& voRows) = 0;
    /// A search object bound to another object of the same directory (by its
    /// path, "LDAP://" + distinguished name); null when it cannot be opened.
    virtual std::unique_ptr<IDirectorySearch> OpenObject(const CVString& sPath) = 0;
};

/// The binding to the directory: the directory services library, loaded at
/// run time ("ActiveDS.dll", whose "ADsOpenObject" opens a path as an
/// `IDirectorySearch`), and the search object of the default naming context
/// or of the given path. Throws nothing.
///
/// The library opens every path as a search object, so `CallADsOpenObject`
/// takes no interface id; and its searches answer rows of values that the
/// caller owns, so nothing of the library's memory is ever handed out and the
/// class has no `CallFreeADsMem` (nor loads "FreeADsMem").
class QDSUPPORT_API CActiveDirectoryServer
{
public:
    /// The signature of the library's "ADsOpenObject" as this system calls it.
    using OpenObjectFunction = HRESULT (*)(const char16_t* pszPath, const char16_t* pszUser,
                                           const char16_t* pszPassword, DWORD dwFlags,
                                           IDirectorySearch** ppoSearch);

    CActiveDirectoryServer();
    explicit CActiveDirectoryServer(const CVString& sLdapPath);
    CActiveDirectoryServer(const CVString& sLdapPath, const CVString& sUser,
                           const CVString& sPassword);
    ~CActiveDirectoryServer();
    CActiveDirectoryServer(const CActiveDirectoryServer&) = delete;
    CActiveDirectoryServer& operator=(const CActiveDirectoryServer&) = delete;

    /// Loads the library once and opens the directory; S_OK when the search
    /// object exists. E_FAIL when the library is missing (IsLibraryUnavailable)
    /// or the directory cannot be opened (IsServerOpenFailedError).
    HRESULT Init();
    /// A search object bound to the object of distinguished name `sDn` on the
    /// same server; null when that fails.
    std::unique_ptr<IDirectorySearch> OpenDirectorySearchObjForDN(const CVString& sDn);

    /// The library's "ADsOpenObject"; E_FAIL when the library is not loaded.
    HRESULT CallADsOpenObject(const char16_t* pszPath, const char16_t* pszUser,
                              const char16_t* pszPassword, DWORD dwFlags,
                              IDirectorySearch** ppoSearch) const;

    bool IsInitialized() const { return m_poSearch != nullptr; }
    bool IsServerOpenFailedError() const { return m_fServerOpenFailed; }
    bool IsLibraryUnavailable() const { return m_fLibraryUnavailable; }
    const CVString& GetPtrToLdapAdsPath() const { return m_sLdapPath; }
    IDirectorySearch* GetPtrToDirectorySearchObj() const { return m_poSearch.get(); }
    HRESULT GetLastHresult() const { return m_hrLast; }

    /// Tests and hosts: the library's "ADsOpenObject" stand-in (null: load
    /// the library again).
    static void SetOpenObjectForTesting(OpenObjectFunction pfnOpen);

private:
    HRESULT Open(const CVString& sPath, std::unique_ptr<IDirectorySearch>& poSearch);

    CVString m_sUser;
    CVString m_sPassword;
    std::unique_ptr<IDirectorySearch> m_poSearch;
    CVString m_sLdapPath;
    HMODULE m_hLibrary = nullptr;
    OpenObjectFunction m_pfnOpenObject = nullptr;
    bool m_fLibraryUnavailable = false;
    bool m_fServerOpenFailed = false;
    HRESULT m_hrLast = 0;
};

/// The listed groups and the membership of the logged-in user, with its
/// per-user registry cache ("Software\Velkor\Vpd\AdsColorAuthorization"
/// below the current user's hive, one value per group list). The cache is the
/// user's own data: its "Sec" check value is a keyed one that the machine's
/// data protection makes and tests (platform/dataprotection/
/// machinecheckvalue.h), so that the user it limits cannot write a valid
/// entry; one that fails the test counts as absent. Throws nothing.
class QDSUPPORT_API CActiveDirectoryGroup
{
public:
    static constexpr int s_iMaxGroups = 256;

    /// A null server sets the last HRESULT to E_FAIL.
    explicit CActiveDirectoryGroup(CActiveDirectoryServer* poServer);
    ~CActiveDirectoryGroup();
    CActiveDirectoryGroup(const CActiveDirectoryGroup&) = delete;
    CActiveDirectoryGroup& operator=(const CActiveDirectoryGroup&) = delete;

    /// Reads the list (names separated by "," or ";"; a domain before a
    /// backslash dropped; blanks trimmed; lower-cased) and makes its
    /// signature; FALSE for a null list, more than 256 names, or a user name
    /// that cannot be read.
    BOOL SetGroupList(const char16_t* pszList);
    /// The cached answer for the logged-in user (see ADG_RESULT).
    ADG_RESULT CheckCachedMembershipStatusForLoggedInUser();
    /// Asks the directory whether `sAccount` is in a listed group (also
    /// through nested groups) and updates the cache with the answer.
    ADG_RESULT IsUserMember(const CVString& sAccount, bool fCheckNestedGroups);
    ADG_RESULT IsLoggedInUserMember(bool fCheckNestedGroups);

    HRESULT GetLastHresult() const { return m_hrLast; }
    DWORD GetLastQueryTime() const { return m_dwQueryTimeMs; }
    const CVString& GetPtrToUserDistinguishedName() const { return m_sUserDn; }
    const CVString& GetPtrToMatchedGroup() const { return m_sMatchedGroup; }
    const CVString& GetGroupListSignature() const { return m_sSignature; }
    const std::vector<CVString>& GetGroupNames() const { return m_vsGroups; }

    /// The ELF hash of the 16-bit characters; 1 for null.
    static std::uint32_t HashString(const char16_t* pszText);
    /// HashString of the signed decimal text.
    static std::uint32_t HashInt(int iValue);
    /// The stamp of the calling thread's logon session.
    static std::uint32_t GetSessionStamp();

private:
    struct CacheEntry
    {
        std::uint32_t uiSession = 0;
        std::uint32_t uiTime = 0;
        CVString sGroup;
        std::uint32_t uiHresult = 0;
        bool fValid = false;
    };

    ADG_RESULT CheckMembership(const CVString& sAccount, bool fCheckNestedGroups);
    ADG_RESULT CheckMembershipInNestedGroups();
    bool QueryGroupSIDs(bool& fPreferenceFailed);
    int IsGroupNameInList(const CVString& sValue);
    void LogError(const char* pszMessage);
    CacheEntry ReadCacheEntry();
    void UpdateCacheEntry(ADG_RESULT eResult);
    /// The bytes the check value covers: every field of the entry, the value
    /// name and the user name.
    std::vector<std::uint8_t> CheckedBytes(const CacheEntry& oEntry) const;
    /// The entry's check value, made by the machine's data protection for
    /// the calling user (lower-case hex); false when it cannot be made.
    bool MakeCheckValue(const CacheEntry& oEntry, CVString& sValue) const;
    bool TestCheckValue(const CacheEntry& oEntry, const CVString& sValue) const;

    CActiveDirectoryServer* m_poServer;
    std::vector<CVString> m_vsGroups;  ///< lower-case names
    struct FoundGroup
    {
        CVString sDn;
        ByteBuffer oSid;
    };
    std::vector<FoundGroup> m_voFoundGroups;
    HRESULT m_hrLast = 0;
    DWORD m_dwQueryTimeMs = 0;
    CVString m_sUserDn;
    CVString m_sMatchedGroup;
    CVString m_sUserName;   ///< the logged-in user's name
    CVString m_sSignature;  ///< empty when the list is empty
};
