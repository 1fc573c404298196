// Directory group membership and its per-user cache.
#include "environment/directorygroup.h"

#include "environment/driverloadedcontext.h"
#include "platform/dataprotection/machinecheckvalue.h"
#include "platform/identity/identity.h"
#include "platform/modules/moduleloader.h"
#include "utilities/debuggingandexceptions/velkorexception.h"
#include "utilities/registry/registrykey.h"

#include <atomic>
#include <chrono>
#include <cstdio>
#include <string>

namespace
{

// Finds out whether a user belongs to one of a list of directory groups and keeps the answer per
// user in the registry. CActiveDirectoryServer loads the directory library and opens search
// objects; CActiveDirectoryGroup uses it to compare the user's direct groups by name and, on
// request, the nested ones by SID. SetGroupList has to run first, as it sets the groups, the user
// name and the signature that names the cache value. IsUserMember then queries and updates the
// cache, while CheckCachedMembershipStatusForLoggedInUser answers without a query. In the spooler
// both return at once, without directory or cache.
constexpr const char16_t* s_pszCacheKey = u"Software\\Velkor\\Vpd\\AdsColorAuthorization";
/// The purpose the machine's check values of the cache are made for.
constexpr const char16_t* s_pszCheckPurpose = u"AdsColorAuthorization";
constexpr DWORD s_dwSecureAuthentication = 0x1;  // ADS_SECURE_AUTHENTICATION

// Init reads this while a server object has no open function yet, so it has to be set before the
// first Init of the object meant to use it.
std::atomic<CActiveDirectoryServer::OpenObjectFunction> s_pfnOpenForTesting{nullptr};

bool Failed(HRESULT hr)
{
    return hr < 0;
}

DWORD TickCount()
{
    // The cast keeps the low 32 bits, so the count wraps after about 49.7 days. Differences of two
    // counts stay right across one wrap because the subtraction is unsigned.
    return static_cast<DWORD>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                  std::chrono::steady_clock::now().time_since_epoch())
                                  .count());
}

bool IsSpooler()
{
    return DriverLoadedContext().IsSpoolerContext();
}

// The decimal number behind `pszTag` anywhere in the text; 0 when missing.
std::uint32_t NumberAfter(const CVString& sText, const char16_t* pszTag, bool& fFound)
{
    const int iAt = sText.Find(pszTag);
    fFound = iAt >= 0;
    if (!fFound)
        return 0;
    std::uint64_t uiValue = 0;
    // The digits must follow the tag directly: "TS:42;" gives 42, and a tag without digits gives 0
    // with fFound true. The mask keeps the value modulo 2^32, so 4294967297 reads as 1.
    for (int i = iAt + static_cast<int>(std::char_traits<char16_t>::length(pszTag));
         i < sText.GetLength() && sText[i] >= u'0' && sText[i] <= u'9'; ++i)
        uiValue = (uiValue * 10 + static_cast<std::uint64_t>(sText[i] - u'0')) & 0xFFFFFFFFull;
    return static_cast<std::uint32_t>(uiValue);
}

// The text behind `pszTag` up to the next ";" (or the end), blanks trimmed;
// empty when the tag is missing.
CVString TextAfter(const CVString& sText, const char16_t* pszTag)
{
    const int iAt = sText.Find(pszTag);
    if (iAt < 0)
        return CVString();
    // Starts behind the tag and not at it, so the search for ";" sees only the value: with the tag
    // "Sec:", "Sec: ab ; x" gives "ab".
    CVString sRest = sText.Mid(iAt + static_cast<int>(std::char_traits<char16_t>::length(pszTag)));
    const int iEnd = sRest.Find(u';');
    if (iEnd >= 0)
        sRest = sRest.Left(iEnd);
    sRest.TrimLeft();
    sRest.TrimRight();
    return sRest;
}

}  // namespace

// ---- CActiveDirectoryServer -----------------------------------------------------------

CActiveDirectoryServer::CActiveDirectoryServer() = default;

CActiveDirectoryServer::CActiveDirectoryServer(const CVString& sLdapPath) : m_sLdapPath(sLdapPath)
{
}

CActiveDirectoryServer::CActiveDirectoryServer(const CVString& sLdapPath, const CVString& sUser,
                                               const CVString& sPassword)
    : m_sUser(sUser), m_sPassword(sPassword), m_sLdapPath(sLdapPath)
{
}

CActiveDirectoryServer::~CActiveDirectoryServer()
{
    // The search object was opened through the library's function, so it is released before the
    // library is unloaded.
    m_poSearch.reset();
    if (m_hLibrary != nullptr)
        platform::FreeLibrary(m_hLibrary);
}

void CActiveDirectoryServer::SetOpenObjectForTesting(OpenObjectFunction pfnOpen)
{
    s_pfnOpenForTesting.store(pfnOpen);
}

HRESULT CActiveDirectoryServer::Open(const CVString& sPath,
                                     std::unique_ptr<IDirectorySearch>& poSearch)
{
    IDirectorySearch* poOpened = nullptr;
    // Empty credentials are passed as null, which makes ADSI use the security context of the
    // calling thread. An empty string would be taken as a given name or password.
    m_hrLast =
        CallADsOpenObject(sPath.GetString(), m_sUser.IsEmpty() ? nullptr : m_sUser.GetString(),
                          m_sPassword.IsEmpty() ? nullptr : m_sPassword.GetString(),
                          s_dwSecureAuthentication, &poOpened);
    poSearch.reset(Failed(m_hrLast) ? nullptr : poOpened);
    // A call that reports success but hands over no object becomes E_FAIL, so callers may use
    // poSearch whenever the result is not a failure.
    if (poSearch == nullptr && !Failed(m_hrLast))
        m_hrLast = E_FAIL;
    return m_hrLast;
}

HRESULT CActiveDirectoryServer::CallADsOpenObject(const char16_t* pszPath, const char16_t* pszUser,
                                                  const char16_t* pszPassword, DWORD dwFlags,
                                                  IDirectorySearch** ppoSearch) const
{
    if (m_pfnOpenObject == nullptr)
        return E_FAIL;
    return m_pfnOpenObject(pszPath, pszUser, pszPassword, dwFlags, ppoSearch);
}

// Opens the search object once; later calls return S_OK at once. After a failure m_poSearch stays
// empty and the next call tries again, reusing the function pointer and the path if they were
// already found.
HRESULT CActiveDirectoryServer::Init()
{
    if (m_poSearch)
        return S_OK;
    if (m_pfnOpenObject == nullptr)
    {
        // The function set for tests goes first; while one is set, the library is not loaded.
        m_pfnOpenObject = s_pfnOpenForTesting.load();
        if (m_pfnOpenObject == nullptr)
        {
            m_hLibrary = platform::LoadLibrary(u"ActiveDS.dll");
            if (m_hLibrary != nullptr)
                m_pfnOpenObject = reinterpret_cast<OpenObjectFunction>(
                    platform::GetProcAddress(m_hLibrary, "ADsOpenObject"));
        }
        if (m_pfnOpenObject == nullptr)
        {
            m_fLibraryUnavailable = true;
            if (m_hLibrary != nullptr)
                platform::FreeLibrary(m_hLibrary);
            // Cleared after the unload, so the destructor does not free the same handle a second
            // time.
            m_hLibrary = nullptr;
            return E_FAIL;
        }
    }
    if (m_sLdapPath.IsEmpty())
    {
        // The default naming context of the directory the machine belongs to.
        std::unique_ptr<IDirectorySearch> poRoot;
        std::vector<DirectoryRow> voRows;
        // Each condition guards the next: poRoot is set only if Open succeeded, and the first
        // value is read only after the row, the column and the value list are known not to be
        // empty. The path found stays in m_sLdapPath, where OpenDirectorySearchObjForDN needs it.
        if (!Failed(Open(u"LDAP://rootDSE", poRoot)) &&
            !Failed(m_hrLast = poRoot->ExecuteSearch(u"(objectClass=*)", {u"defaultNamingContext"},
                                                     voRows)) &&
            !voRows.empty() && !voRows[0].empty() && !voRows[0][0].voValues.empty())
            m_sLdapPath = CVString(u"LDAP://") + voRows[0][0].voValues[0].sText;
    }
    if (!m_sLdapPath.IsEmpty() && !Failed(Open(m_sLdapPath, m_poSearch)))
        return m_hrLast;
    m_poSearch.reset();
    m_fServerOpenFailed = true;
    // The root search can succeed and still yield no naming context. m_hrLast then holds a success
    // code, which must not be returned for a failed Init.
    if (!Failed(m_hrLast))
        m_hrLast = E_FAIL;
    return m_hrLast;
}

std::unique_ptr<IDirectorySearch> CActiveDirectoryServer::OpenDirectorySearchObjForDN(
    const CVString& sDn)
{
    // The open function is set by Init, so before a successful load this returns null.
    if (sDn.IsEmpty() || m_pfnOpenObject == nullptr)
        return nullptr;
    int iLastSlash = -1;
    for (int i = 0; i < m_sLdapPath.GetLength(); ++i)
        if (m_sLdapPath[i] == u'/')
            iLastSlash = i;
    if (iLastSlash < 0)
        return nullptr;
    std::unique_ptr<IDirectorySearch> poSearch;
    Open(m_sLdapPath.Left(iLastSlash + 1) + sDn, poSearch);
    return poSearch;
}

// ---- CActiveDirectoryGroup ------------------------------------------------------------

CActiveDirectoryGroup::CActiveDirectoryGroup(CActiveDirectoryServer* poServer)
    : m_poServer(poServer)
{
    if (m_poServer == nullptr)
    {
        m_hrLast = E_FAIL;
        LogError("CActiveDirectoryGroup constructor failed - bad server object.");
    }
}

CActiveDirectoryGroup::~CActiveDirectoryGroup() = default;

void CActiveDirectoryGroup::LogError(const char* /*pszMessage*/)
{
    // The trace of this class writes nothing.
}

// Shift-and-fold hash whose result stays below 2^28. It feeds the signature and thus the name of
// the cache value, so changing it would orphan the entries already stored. Null gives 1 and an
// empty text 0.
std::uint32_t CActiveDirectoryGroup::HashString(const char16_t* pszText)
{
    if (pszText == nullptr)
        return 1;
    std::uint32_t h = 0;
    for (; *pszText != u'\0'; ++pszText)
    {
        // For "ab", h is 97 after the first character and 97 * 16 + 98 = 1650 after the second.
        // Once one of the top four bits is set, they are folded back into bits 4 to 7 and cleared.
        h = (h << 4) + *pszText;
        const std::uint32_t g = h & 0xF0000000u;
        if (g != 0)
            h ^= g >> 24;
        h &= ~g;
    }
    return h;
}

std::uint32_t CActiveDirectoryGroup::HashInt(int iValue)
{
    const std::string s = std::to_string(iValue);
    std::u16string sWide(s.begin(), s.end());
    return HashString(sWide.c_str());
}

// Gives a number for the current logon session, by which the cache tells its own session from
// another. The thread's token is tried first, so that an impersonating thread gets the stamp of
// the user it acts for; the process token is the fallback.
std::uint32_t CActiveDirectoryGroup::GetSessionStamp()
{
    HANDLE hToken = nullptr;
    std::uint32_t uiStamp = 0;
    if (platform::OpenThreadToken(platform::TOKEN_QUERY, TRUE, &hToken) ||
        platform::OpenProcessToken(platform::TOKEN_QUERY, &hToken))
    {
        platform::TokenInfo oToken;
        // The two halves of the 64-bit logon id are folded into one: 0x000000010003E7A0 gives
        // 0x0003E7A1.
        if (platform::GetTokenInformation(hToken, oToken))
            uiStamp = static_cast<std::uint32_t>(oToken.uiLogonId >> 32) ^
                      static_cast<std::uint32_t>(oToken.uiLogonId);
        platform::CloseTokenHandle(hToken);
    }
    // Zero means that no usable id was found. The tick count with its low 20 bits cleared then
    // serves instead; it changes every 1,048,576 ms, about 17.5 minutes, and a cache entry made
    // under it counts as another session's after that.
    return uiStamp != 0 ? uiStamp : (TickCount() & 0xFFF00000u);
}

// Splits the list at commas and semicolons into lower-case names without their domain, then builds
// the signature and takes the user name. FALSE means a null list, more than s_iMaxGroups names or
// no usable user name; in the second case the names that fitted are still in use.
BOOL CActiveDirectoryGroup::SetGroupList(const char16_t* pszList)
{
    m_vsGroups.clear();
    m_sSignature.Empty();
    if (pszList == nullptr)
        return FALSE;
    BOOL fResult = TRUE;
    std::uint32_t uiLengthSum = 0;
    std::uint32_t uiHashSum = 0;
    CVString sList(pszList);
    sList.Replace(u';', u',');
    for (CVString sPiece : sList.Tokenize(u','))
    {
        if (sPiece.IsEmpty())
            continue;
        int iStart = 0;
        while (iStart < sPiece.GetLength() && sPiece[iStart] == u' ')
            ++iStart;
        sPiece = sPiece.Mid(iStart);
        int iBackslash = -1;
        for (int i = 0; i < sPiece.GetLength(); ++i)
            if (sPiece[i] == u'\\')
                iBackslash = i;
        // Cuts the domain off: "DOM\Staff" becomes "Staff". Without a backslash the index is -1,
        // so Mid(0) keeps the whole name.
        sPiece = sPiece.Mid(iBackslash + 1);
        sPiece.TrimRight();
        sPiece.MakeLower();
        // Counted before the limit is tested, so names that no longer fit still change the
        // signature, although its group count covers only the stored ones.
        uiLengthSum += static_cast<std::uint32_t>(sPiece.GetLength());
        uiHashSum += HashString(sPiece.GetString());
        if (static_cast<int>(m_vsGroups.size()) < s_iMaxGroups)
            m_vsGroups.push_back(sPiece);
        else
            fResult = FALSE;
    }
    // "DOM\ab; c" gives "{A-2-3-1749}": two names, three characters, and hashes 1650 + 99. As sums
    // they do not depend on the order of the names. Without groups the signature stays empty,
    // which the cache methods take as nothing to store.
    if (!m_vsGroups.empty())
        m_sSignature =
            CVString::Format(u"{%s-%u-%u-%u}", u"A", static_cast<unsigned>(m_vsGroups.size()),
                             uiLengthSum, uiHashSum);
    const std::u16string sUser = platform::GetEffectiveTokenInfo().sUserName;
    if (sUser.empty() || sUser.size() > 256)
    {
        m_hrLast = E_FAIL;
        LogError("GetUserName() Failed.");
        return FALSE;
    }
    m_sUserName = CVString(std::u16string_view(sUser));
    return fResult;
}

std::vector<std::uint8_t> CActiveDirectoryGroup::CheckedBytes(const CacheEntry& oEntry) const
{
    // Each field counted, so that no two entries give the same bytes.
    std::vector<std::uint8_t> vb;
    // The length goes first as four bytes, low byte first, then each character as two bytes, low
    // byte first. The number 42 is written as text and gives 02 00 00 00 34 00 32 00.
    const auto Put = [&vb](const CVString& s)
    {
        const std::uint32_t cch = static_cast<std::uint32_t>(s.GetLength());
        for (int i = 0; i < 4; ++i)
            vb.push_back(static_cast<std::uint8_t>(cch >> (8 * i)));
        for (char16_t ch : s.GetView())
        {
            vb.push_back(static_cast<std::uint8_t>(ch & 0xFF));
            vb.push_back(static_cast<std::uint8_t>(ch >> 8));
        }
    };
    Put(CVString::Format(u"%u", oEntry.uiSession));
    Put(CVString::Format(u"%u", oEntry.uiTime));
    Put(oEntry.sGroup);
    Put(CVString::Format(u"%u", oEntry.uiHresult));
    // Signature and user name are covered as well, though the entry's text does not hold them. An
    // entry copied under another group list's name or to another user therefore fails the check.
    // MakeCheckValue and TestCheckValue share this method, so both see the same order of fields.
    Put(m_sSignature);
    Put(m_sUserName);
    return vb;
}

bool CActiveDirectoryGroup::MakeCheckValue(const CacheEntry& oEntry, CVString& sValue) const
{
    std::vector<std::uint8_t> vbValue;
    // sValue is touched only after this has succeeded, so on failure the caller's text is
    // unchanged.
    if (!platform::MakeMachineCheckValue(s_pszCheckPurpose, CheckedBytes(oEntry), vbValue))
        return false;
    sValue.Empty();
    // Two lower-case digits per byte with a leading zero, the one form TestCheckValue accepts.
    for (std::uint8_t b : vbValue)
        sValue += CVString::Format(u"%02x", static_cast<unsigned>(b));
    return true;
}

bool CActiveDirectoryGroup::TestCheckValue(const CacheEntry& oEntry, const CVString& sValue) const
{
    std::vector<std::uint8_t> vbValue;
    // The length is settled first, so the loop below can read digits in pairs without running past
    // the end. A missing "Sec:" arrives as an empty text and ends here.
    if (sValue.GetLength() != static_cast<int>(2 * platform::MACHINE_CHECK_VALUE_BYTES))
        return false;
    for (int i = 0; i < sValue.GetLength(); i += 2)
    {
        unsigned uiByte = 0;
        for (int j = i; j < i + 2; ++j)
        {
            const char16_t ch = sValue[j];
            // Upper-case digits are refused like any other character: "0f" gives 15, "0F" fails.
            const int iDigit = ch >= u'0' && ch <= u'9'   ? ch - u'0'
                               : ch >= u'a' && ch <= u'f' ? ch - u'a' + 10
                                                          : -1;
            if (iDigit < 0)
                return false;
            uiByte = uiByte * 16 + static_cast<unsigned>(iDigit);
        }
        vbValue.push_back(static_cast<std::uint8_t>(uiByte));
    }
    return platform::TestMachineCheckValue(s_pszCheckPurpose, CheckedBytes(oEntry), vbValue) ==
           TRUE;
}

// Reads the entry stored under the current signature and checks it. The fields may already be
// filled when the check fails, so callers must look at fValid before they use anything else.
// Registry exceptions end here and count as no valid entry.
CActiveDirectoryGroup::CacheEntry CActiveDirectoryGroup::ReadCacheEntry()
{
    CacheEntry oEntry;
    try
    {
        RegistryKey oCurrentUser(HKEY_CURRENT_USER, false);
        std::unique_ptr<RegistryKey> poKey;
        int iError = 0;
        if (!RegistryKey::OpenRegistryKey(poKey, oCurrentUser, s_pszCacheKey, platform::KEY_READ,
                                          iError))
            return oEntry;
        ByteBuffer oData;
        DWORD dwType = 0;
        if (!poKey->GetValue(m_sSignature, oData, &dwType) || dwType != REG_SZ || oData.empty())
            return oEntry;
        const CVString sText = oData.getAsStringValue();
        if (sText.IsEmpty())
            return oEntry;
        bool fSes = false, fTs = false, fHr = false;
        oEntry.uiSession = NumberAfter(sText, u"Ses:", fSes);
        oEntry.uiTime = NumberAfter(sText, u"TS:", fTs);
        oEntry.uiHresult = NumberAfter(sText, u"HR:", fHr);
        const int iGroup = sText.Find(u"Group:");
        if (iGroup >= 0)
        {
            const CVString sRest = sText.Mid(iGroup + 6);
            const int iEnd = sRest.Find(u';');
            oEntry.sGroup = iEnd < 0 ? sRest : sRest.Left(iEnd);
        }
        // The check runs over the values as parsed, so it covers exactly what the caller will be
        // given.
        if (!TestCheckValue(oEntry, TextAfter(sText, u"Sec:")))
        {
            // Edited, damaged or written by someone else: the entry goes.
            RegistryKey oWritable(HKEY_CURRENT_USER, false);
            // The key above was opened for reading only, so the deletion needs a second handle
            // with write access. If that cannot be opened, the entry stays but is still reported
            // as not valid.
            std::unique_ptr<RegistryKey> poWritable;
            if (RegistryKey::OpenRegistryKey(poWritable, oWritable, s_pszCacheKey,
                                             platform::KEY_WRITE, iError))
                poWritable->DeleteValue(m_sSignature);
            return oEntry;
        }
        oEntry.fValid = true;
    }
    catch (const ExceptionRegistryRequest&)
    {
        oEntry.fValid = false;
    }
    return oEntry;
}

// Writes the result of a query under the current signature. MEMBER and NOT_MEMBER replace time,
// group and result code; other results keep those of a valid entry, except that a result code of 0
// becomes E_FAIL. The session stamp is renewed in both cases.
void CActiveDirectoryGroup::UpdateCacheEntry(ADG_RESULT eResult)
{
    if (m_sSignature.IsEmpty())
        return;
    CacheEntry oEntry = ReadCacheEntry();
    if (!oEntry.fValid)
        oEntry = CacheEntry();  // nothing of an entry that failed its check is signed again
    oEntry.uiSession = GetSessionStamp();
    if (eResult == ADG_MEMBER || eResult == ADG_NOT_MEMBER)
    {
        oEntry.uiTime =
            static_cast<std::uint32_t>(std::chrono::duration_cast<std::chrono::seconds>(
                                           std::chrono::system_clock::now().time_since_epoch())
                                           .count());
        // Empty for a user who is no member; CheckCachedMembershipStatusForLoggedInUser tells the
        // two answers apart by this field alone.
        oEntry.sGroup = m_sMatchedGroup;
        oEntry.uiHresult = static_cast<std::uint32_t>(m_hrLast);
    }
    else if (oEntry.uiHresult == 0)
    {
        oEntry.uiHresult = static_cast<std::uint32_t>(E_FAIL);
    }
    // Made last, when all the fields have their final values; a change after this point would make
    // the next read reject the entry.
    CVString sCheckValue;
    if (!MakeCheckValue(oEntry, sCheckValue))
        return;  // no entry that could not be checked; the answer stands
    // The tags must match those ReadCacheEntry looks for, and numbers have to follow them without
    // a blank, since NumberAfter stops at the first character that is not a digit.
    const CVString sText =
        CVString::Format(u"Ses:%u; TS:%u; Group:%s; HR:%u; Sec:%s", oEntry.uiSession, oEntry.uiTime,
                         oEntry.sGroup.GetString(), oEntry.uiHresult, sCheckValue.GetString());
    try
    {
        RegistryKey oCurrentUser(HKEY_CURRENT_USER, false);
        RegistryKey oKey =
            RegistryKey::CreateRegistryKey(oCurrentUser, s_pszCacheKey, platform::KEY_WRITE, false);
        oKey.SetStringValue(m_sSignature, sText);
    }
    catch (const ExceptionRegistryRequest&)
    {
        // The cache is lost; the answer stands.
    }
}

// Answers from the cache alone, without asking the directory. An entry from another session gets
// its own results, so the caller can decide whether to trust it or to query again.
ADG_RESULT CActiveDirectoryGroup::CheckCachedMembershipStatusForLoggedInUser()
{
    if (IsSpooler())
        return ADG_SKIPPED_IN_SPOOLER;
    // An empty signature means an empty group list, which nobody can be a member of; there is no
    // entry name to look up either.
    if (m_sSignature.IsEmpty())
        return ADG_NOT_MEMBER;
    const CacheEntry oEntry = ReadCacheEntry();
    if (!oEntry.fValid)
        return ADG_CACHE_NO_VALID_ENTRY;
    if (oEntry.uiSession == GetSessionStamp())
        return oEntry.sGroup.IsEmpty() ? ADG_NOT_MEMBER : ADG_MEMBER;
    return oEntry.sGroup.IsEmpty() ? ADG_CACHE_OTHER_SESSION_NO_GROUP
                                   : ADG_CACHE_OTHER_SESSION_GROUP;
}

// Queries the directory, stores the outcome and measures the time for both. Failed queries are
// passed to UpdateCacheEntry too; only the spooler leaves the cache alone.
ADG_RESULT CActiveDirectoryGroup::IsUserMember(const CVString& sAccount, bool fCheckNestedGroups)
{
    m_dwQueryTimeMs = 0;
    const DWORD dwStart = TickCount();
    const ADG_RESULT eResult = CheckMembership(sAccount, fCheckNestedGroups);
    if (eResult != ADG_SKIPPED_IN_SPOOLER)
        UpdateCacheEntry(eResult);
    m_dwQueryTimeMs = TickCount() - dwStart;
    return eResult;
}

ADG_RESULT CActiveDirectoryGroup::IsLoggedInUserMember(bool fCheckNestedGroups)
{
    // m_sUserName comes from SetGroupList, so before that call there is no account to ask for.
    return IsUserMember(m_sUserName, fCheckNestedGroups);
}

namespace
{

// A value as a search filter takes it: the characters that would change the
// filter ("*", "(", ")", "\\", NUL) written as their escapes.
CVString FilterValue(const CVString& sValue)
{
    CVString sEscaped;
    for (int i = 0; i < sValue.GetLength(); ++i)
    {
        const char16_t ch = sValue[i];
        // Each becomes a backslash and two hex digits, as LDAP filters require: "a*b" gives
        // "a\2ab". The backslash must be among them, because distinguished names use it for their
        // own escapes: "CN=A\, B" gives "CN=A\5c, B".
        if (ch == u'*' || ch == u'(' || ch == u')' || ch == u'\\' || ch == u'\0')
            sEscaped += CVString::Format(u"\\%02x", static_cast<unsigned>(ch));
        else
            sEscaped += CVString(std::u16string_view(&ch, 1));
    }
    return sEscaped;
}

}  // namespace

// Compares one group name or distinguished name with the list, ignoring case, and returns 1 for a
// hit. It clears m_sMatchedGroup first, so calling it again after a hit would lose the group that
// was found.
int CActiveDirectoryGroup::IsGroupNameInList(const CVString& sValue)
{
    m_sMatchedGroup.Empty();
    CVString sName = sValue;
    sName.MakeUpper();
    // Upper case lets "cn=" be found as well. "CN=Staff,OU=x" is reduced to "STAFF", which matches
    // the stored "staff"; a value without "CN=" is compared as a whole.
    const int iCn = sName.Find(u"CN=");
    if (iCn >= 0)
    {
        sName = sName.Mid(iCn + 3);
        const int iComma = sName.Find(u',');
        if (iComma >= 0)
            sName = sName.Left(iComma);
    }
    for (const CVString& sGroup : m_vsGroups)
        if (sName.CompareNoCase(sGroup.GetString()) == 0)
        {
            m_sMatchedGroup = sGroup;
            return 1;
        }
    return 0;
}

// Runs the query itself: first the groups that list the user directly, then the nested ones if
// asked for. The cheap exits come first, so neither the spooler nor an empty group list causes the
// directory library to be loaded.
ADG_RESULT CActiveDirectoryGroup::CheckMembership(const CVString& sAccount, bool fCheckNestedGroups)
{
    if (IsSpooler())
        return ADG_SKIPPED_IN_SPOOLER;
    if (m_vsGroups.empty())
        return ADG_NOT_MEMBER;
    if (m_poServer == nullptr)
    {
        LogError("Group Object Error: Server Object is NULL.");
        return ADG_QUERY_FAILED;
    }
    // The result is not used here, because the two questions below separate a missing library from
    // a server that did not open. When Init has run before, the call costs nothing.
    m_poServer->Init();
    if (m_poServer->IsLibraryUnavailable())
        return ADG_LIBRARY_UNAVAILABLE;
    if (m_poServer->IsServerOpenFailedError())
        return ADG_SERVER_OPEN_FAILED;
    IDirectorySearch* poSearch = m_poServer->GetPtrToDirectorySearchObj();
    if (poSearch == nullptr)
        return ADG_QUERY_FAILED;

    // Both are left from an earlier query otherwise, and a user not found now would be checked
    // under the previous one's name.
    m_sUserDn.Empty();
    m_sMatchedGroup.Empty();
    m_hrLast = poSearch->SetSearchPreference(1, ADS_SCOPE_SUBTREE);
    if (Failed(m_hrLast))
        return ADG_QUERY_FAILED;
    std::vector<DirectoryRow> voRows;
    m_hrLast = poSearch->ExecuteSearch(CVString::Format(u"(&(objectClass=user)(sAMAccountName=%s))",
                                                        FilterValue(sAccount).GetString())
                                           .Left(259),
                                       {u"distinguishedName", u"memberOf"}, voRows);
    bool fHit = false;
    if (!Failed(m_hrLast) && !voRows.empty())
        for (const DirectoryColumn& oColumn : voRows[0])
        {
            // The user's own distinguished name is kept for the nested check, which opens that
            // object directly.
            if (oColumn.sName.CompareNoCase(u"distinguishedName") == 0 &&
                !oColumn.voValues.empty() && oColumn.voValues[0].dwType == ADSTYPE_DN_STRING)
                m_sUserDn = oColumn.voValues[0].sText;
            else if (oColumn.sName.CompareNoCase(u"memberOf") == 0)
                for (const DirectoryValue& oValue : oColumn.voValues)
                    if (!fHit && IsGroupNameInList(oValue.sText) == 1)
                        fHit = true;
        }
    // Without a nested check a user the directory does not know counts as no member. With it, the
    // same user has no distinguished name and the result is ADG_QUERY_FAILED.
    ADG_RESULT eNested = ADG_NOT_MEMBER;
    if (!Failed(m_hrLast) && !fHit && fCheckNestedGroups)
        eNested = CheckMembershipInNestedGroups();
    // Tested after the nested check as well, since that one sets m_hrLast too. A failed group
    // search comes back from it as "not a member" and is turned into a failure here.
    if (Failed(m_hrLast))
        return ADG_QUERY_FAILED;
    if (fHit)
        return ADG_MEMBER;
    return eNested;
}

// Looks up the listed groups and collects name and SID of those that exist. False means that the
// search failed or found none; fPreferenceFailed marks the case where it could not even be
// started. CheckMembership has already made sure of a server, an open search object and at least
// one group.
bool CActiveDirectoryGroup::QueryGroupSIDs(bool& fPreferenceFailed)
{
    m_voFoundGroups.clear();
    fPreferenceFailed = false;
    IDirectorySearch* poSearch = m_poServer->GetPtrToDirectorySearchObj();
    // One search covers the whole list. For the groups a and b the filter is
    // "(&(objectClass=group)(|(sAMAccountName=a)(sAMAccountName=b)))".
    CVString sFilter(u"(&(objectClass=group)(|");
    for (const CVString& sGroup : m_vsGroups)
        sFilter += CVString::Format(u"(sAMAccountName=%s)", FilterValue(sGroup).GetString());
    sFilter += u"))";
    m_hrLast = poSearch->SetSearchPreference(256, ADS_SCOPE_SUBTREE);
    if (Failed(m_hrLast))
    {
        fPreferenceFailed = true;
        return false;
    }
    std::vector<DirectoryRow> voRows;
    m_hrLast = poSearch->ExecuteSearch(sFilter, {u"distinguishedName", u"objectSID"}, voRows);
    if (Failed(m_hrLast))
        return false;
    for (const DirectoryRow& oRow : voRows)
    {
        FoundGroup oGroup;
        for (const DirectoryColumn& oColumn : oRow)
            for (const DirectoryValue& oValue : oColumn.voValues)
            {
                // The two attributes asked for are told apart by the type of their values, not by
                // the column name.
                if (oValue.dwType == ADSTYPE_DN_STRING)
                    oGroup.sDn = oValue.sText;
                else if (oValue.dwType == ADSTYPE_OCTET_STRING)
                    oGroup.oSid = oValue.oOctets;
            }
        // A row without the group's distinguished name or its SID is no group
        // the check can match: a hit on it would make the user a member of no
        // named group, and the cache, which keeps a member by the group that
        // matched, would then answer "not a member" for the same user.
        if (oGroup.sDn.IsEmpty() || oGroup.oSid.empty())
            continue;
        if (static_cast<int>(m_voFoundGroups.size()) < s_iMaxGroups)
            m_voFoundGroups.push_back(oGroup);
    }
    if (!m_voFoundGroups.empty() && m_voFoundGroups.size() < m_vsGroups.size())
        LogError("One or more groups specified could not be found in the Active Directory");
    return !m_voFoundGroups.empty();
}

// Compares the SIDs in the user's tokenGroups with those of the listed groups. The directory works
// that attribute out with nested memberships included, so the group tree need not be walked here.
ADG_RESULT CActiveDirectoryGroup::CheckMembershipInNestedGroups()
{
    if (m_sUserDn.IsEmpty())
    {
        LogError("Distinguished name not found for specified user.");
        return ADG_QUERY_FAILED;
    }
    bool fPreferenceFailed = false;
    if (!QueryGroupSIDs(fPreferenceFailed))
    {
        if (fPreferenceFailed)
            return ADG_QUERY_FAILED;
        LogError(
            "Warning:  None of the specified group names were found in the Active "
            "Directory.  Please check the spelling.");
        return ADG_NOT_MEMBER;
    }
    // A second search object, bound to the user's own entry; the server's shared one starts at the
    // directory path.
    std::unique_ptr<IDirectorySearch> poUser = m_poServer->OpenDirectorySearchObjForDN(m_sUserDn);
    if (!poUser)
        return ADG_QUERY_FAILED;
    // tokenGroups is computed for a single object and can be read only by a search with base
    // scope.
    m_hrLast = poUser->SetSearchPreference(1, ADS_SCOPE_BASE);
    if (Failed(m_hrLast))
        return ADG_QUERY_FAILED;
    std::vector<DirectoryRow> voRows;
    m_hrLast =
        poUser->ExecuteSearch(CVString::Format(u"(&(objectClass=user)(distinguishedName=%s))",
                                               FilterValue(m_sUserDn).GetString()),
                              {u"tokenGroups"}, voRows);
    if (Failed(m_hrLast))
        return ADG_QUERY_FAILED;
    ADG_RESULT eResult = ADG_NOT_MEMBER;
    if (!voRows.empty())
        for (const DirectoryColumn& oColumn : voRows[0])
            for (const DirectoryValue& oValue : oColumn.voValues)
            {
                if (oValue.dwType != ADSTYPE_OCTET_STRING)
                    continue;
                // SIDs are compared byte for byte, so a listed group also matches if its common
                // name differs from its account name.
                for (const FoundGroup& oGroup : m_voFoundGroups)
                    if (oGroup.oSid == oValue.oOctets)
                    {
                        eResult = ADG_MEMBER;
                        // This is the full distinguished name, whereas a direct hit stores the
                        // short name from the list. The cache takes either, as it only asks
                        // whether the text is empty.
                        m_sMatchedGroup = oGroup.sDn;  // the last hit wins
                    }
            }
    return eResult;
}
