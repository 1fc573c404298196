// Access control and integrity levels over the platform's security records.
#include "environment/accesscontrol.h"

#include "environment/operatingsystem.h"
#include "platform/core/lasterror.h"
#include "platform/files/fileoperations.h"
#include "platform/identity/identity.h"
#include "platform/identity/securityrecords.h"
#include "platform/registry/registryapi.h"
#include "utilities/debuggingandexceptions/velkorexception.h"
#include "utilities/registry/registrykey.h"

#include <string>
#include <vector>

namespace
{

constexpr DWORD s_dwMediumLevel = platform::SECURITY_MANDATORY_MEDIUM_RID;
constexpr BYTE s_bInheritFlags = platform::OBJECT_INHERIT_ACE | platform::CONTAINER_INHERIT_ACE;
constexpr DWORD s_dwStandardRightsRequired = 0xF0000;
constexpr DWORD s_dwGenericRead = 0x80000000;

// The entries of the new list: the old list without the trustee's explicit
// entries of the kind the mode replaces, then the new entry set in as the
// security service sets one in (deny entries first, then explicit allows,
// then inherited ones).
std::vector<platform::AccessEntry> ReplaceOrAddEntries(
    const platform::AccessEntry& oNew, ResourceAccessControl::AccessModeEnum eMode,
    const std::vector<platform::AccessEntry>& voOld)
{
    std::vector<platform::AccessEntry> voCopy;
    for (const platform::AccessEntry& oEntry : voOld)
    {
        const bool fExplicit = (oEntry.bFlags & platform::INHERITED_ACE) == 0;
        const bool fTrustee = oEntry.sSid == oNew.sSid;
        const bool fAllow = oEntry.bType == platform::ACCESS_ALLOWED_ACE_TYPE;
        bool fDrop = false;
        if (fExplicit && fTrustee)
        {
            if (eMode == ResourceAccessControl::GRANT_ACCESS)
                fDrop = fAllow;
            else if (eMode == ResourceAccessControl::DENY_ACCESS)
                fDrop = !fAllow;
            else  // SET_ACCESS: the trustee keeps no explicit entry of its own
                fDrop = true;
        }
        if (!fDrop)
            voCopy.push_back(oEntry);
    }
    std::size_t uInsert = 0;
    if (oNew.bType == platform::ACCESS_ALLOWED_ACE_TYPE)
        while (uInsert < voCopy.size() && (voCopy[uInsert].bFlags & platform::INHERITED_ACE) == 0 &&
               voCopy[uInsert].bType == platform::ACCESS_DENIED_ACE_TYPE)
            ++uInsert;
    voCopy.insert(voCopy.begin() + static_cast<std::ptrdiff_t>(uInsert), oNew);
    return voCopy;
}

CVString SidText(const ByteBuffer& oSid)
{
    return oSid.getAsStringValue();
}

}  // namespace

// ---- ResourceAccessControl ------------------------------------------------------

ResourceAccessControl::ResourceAccessControl(DWORD dwObjectType, HANDLE hObject)
    : m_dwObjectType(dwObjectType),
      m_hObject(hObject == nullptr ? INVALID_HANDLE_VALUE : hObject),
      m_fHandleGiven(m_hObject != INVALID_HANDLE_VALUE)
{
    if (m_dwObjectType == SE_REGISTRY_KEY && m_hObject != INVALID_HANDLE_VALUE)
        m_sObjectPath = CVString(std::u16string_view(platform::RegistryGetKeyPath(m_hObject)));
}

ResourceAccessControl::~ResourceAccessControl() = default;

HANDLE ResourceAccessControl::GetHandle()
{
    return m_hObject;
}

bool ResourceAccessControl::GrantAccessRights(DWORD dwRights, const CVString& sTrustee)
{
    return ChangeAccessRightsAndIntegrityLevel(dwRights, GRANT_ACCESS, 0, sTrustee);
}

bool ResourceAccessControl::SetAccessRights(DWORD dwRights, const CVString& sTrustee)
{
    return ChangeAccessRightsAndIntegrityLevel(dwRights, SET_ACCESS, 0, sTrustee);
}

bool ResourceAccessControl::DenyAccessRights(DWORD dwRights, const CVString& sTrustee)
{
    return ChangeAccessRightsAndIntegrityLevel(dwRights, DENY_ACCESS, 0, sTrustee);
}

bool ResourceAccessControl::SetIntegrityLevel(DWORD dwLevel)
{
    return ChangeAccessRightsAndIntegrityLevel(0, SET_ACCESS, dwLevel, CVString());
}

bool ResourceAccessControl::ChangeAccessRightsAndIntegrityLevel(DWORD dwRights,
                                                                AccessModeEnum eMode, DWORD dwLevel,
                                                                const CVString& sTrustee)
{
    const bool fChangeLabel = dwLevel != 0 && OperatingSystem::IsOsVersionGreaterThanOrEqual(6, 0);
    if (dwRights == 0 && !fChangeLabel)
        return true;
    if (GetHandle() == INVALID_HANDLE_VALUE || m_sObjectPath.IsEmpty())
        return false;
    // An object opened only for reading has no right to change its security.
    if (!m_fHandleGiven && !m_fOpenedForChanging)
    {
        platform::SetLastError(ERROR_ACCESS_DENIED);
        return false;
    }

    DWORD dwWhich = 0;
    if (dwRights != 0)
        dwWhich |= platform::DACL_SECURITY_INFORMATION;
    if (fChangeLabel)
        dwWhich |= platform::LABEL_SECURITY_INFORMATION;
    platform::SecurityRecord oRecord;
    if (platform::GetSecurityRecord(m_dwObjectType, m_sObjectPath.GetView(), oRecord) !=
        ERROR_SUCCESS)
        return false;

    if (dwRights != 0)
    {
        const ByteBuffer oSid = GetSidFromTrustee(sTrustee);
        if (oSid.empty())
            return false;  // the trustee names no account
        platform::AccessEntry oEntry;
        oEntry.bType = eMode == DENY_ACCESS ? platform::ACCESS_DENIED_ACE_TYPE
                                            : platform::ACCESS_ALLOWED_ACE_TYPE;
        oEntry.bFlags = s_bInheritFlags;
        oEntry.dwMask = dwRights;
        oEntry.sSid.assign(SidText(oSid).GetView());
        // Over no list at all the new list holds the one entry.
        oRecord.voDacl = ReplaceOrAddEntries(
            oEntry, eMode,
            oRecord.fHasDacl ? oRecord.voDacl : std::vector<platform::AccessEntry>{});
        oRecord.fHasDacl = true;
    }
    if (fChangeLabel)
    {
        // The medium level is what an object without a label has: the label goes.
        oRecord.fHasLabel = dwLevel != s_dwMediumLevel;
        oRecord.dwIntegrityLevel = dwLevel;
        oRecord.bLabelFlags = s_bInheritFlags;
        oRecord.dwLabelPolicy = platform::SYSTEM_MANDATORY_LABEL_NO_WRITE_UP;
    }
    return platform::SetSecurityRecord(m_dwObjectType, m_sObjectPath.GetView(), oRecord, dwWhich) ==
           ERROR_SUCCESS;
}

DWORD ResourceAccessControl::GetIntegrityLevel(DWORD& dwError)
{
    if (GetHandle() == INVALID_HANDLE_VALUE || m_sObjectPath.IsEmpty())
    {
        dwError = ERROR_INVALID_HANDLE;
        return s_dwMediumLevel;
    }
    platform::SecurityRecord oRecord;
    dwError = static_cast<DWORD>(
        platform::GetSecurityRecord(m_dwObjectType, m_sObjectPath.GetView(), oRecord));
    return oRecord.fHasLabel ? oRecord.dwIntegrityLevel : s_dwMediumLevel;
}

bool ResourceAccessControl::GetTrusteeNameFromStringSid(const CVString& sSid, CVString& sName)
{
    sName.Empty();
    if (!platform::IsValidSidText(sSid.GetView()))
        return false;
    return GetTrusteeNameFromSid(ByteBuffer(sSid), sName);
}

bool ResourceAccessControl::GetTrusteeNameFromSid(const ByteBuffer& oSid, CVString& sName)
{
    std::u16string sAccount;
    std::u16string sDomain;
    if (!platform::LookupAccountSid(SidText(oSid).GetView(), sAccount, sDomain))
        return false;
    sName = CVString(std::u16string_view(sAccount));
    return true;
}

ByteBuffer ResourceAccessControl::GetSidFromTrustee(const CVString& sTrustee)
{
    std::u16string sSid;
    if (platform::IsValidSidText(sTrustee.GetView()))
        sSid.assign(sTrustee.GetView());
    else if (!platform::LookupAccountName(sTrustee.GetView(), sSid))
        return ByteBuffer();
    return ByteBuffer(CVString(std::u16string_view(sSid)));
}

CVString ResourceAccessControl::GetRegKeyNameForSystemAccounts()
{
    return u"S-1-5-XX";
}

CVString ResourceAccessControl::GetRegKeyNameForSid(const CVString& sSid)
{
    const std::vector<CVString> vsParts = sSid.Tokenize(u'-');
    if (vsParts.size() == 4 && vsParts[1].Compare(u"1") == 0 && vsParts[2].Compare(u"5") == 0 &&
        vsParts[3].GetLength() == 2 && vsParts[3].IsContainNumericCharsOnly())
        return GetRegKeyNameForSystemAccounts();
    return sSid;
}

CVString ResourceAccessControl::CreateRegKeyNameBasedOnThreadOwner()
{
    HANDLE hToken = nullptr;
    if (!platform::OpenThreadToken(platform::TOKEN_QUERY, TRUE, &hToken) &&
        !platform::OpenProcessToken(platform::TOKEN_QUERY, &hToken))
    {
        switch (platform::GetLastError())
        {
            case ERROR_CANT_OPEN_ANONYMOUS:
                return u"S-ANONYMOUS";
            case ERROR_ACCESS_DENIED:
                return u"S-LOW";
            default:
                return u"S-UNKNOWN";
        }
    }
    platform::TokenInfo oToken;
    const bool fRead = platform::GetTokenInformation(hToken, oToken) != FALSE;
    platform::CloseTokenHandle(hToken);
    if (!fRead || oToken.sUserSid.empty())
        return u"S-UNKNOWN";
    return GetRegKeyNameForSid(CVString(std::u16string_view(oToken.sUserSid)));
}

// ---- FileAccessControl -------------------------------------------------------

FileAccessControl::FileAccessControl(const CVString& sPath, bool fOpenForChanging)
    : ResourceAccessControl(SE_FILE_OBJECT, INVALID_HANDLE_VALUE)
{
    m_fOpenedForChanging = fOpenForChanging;
    m_sObjectPath = sPath;
    OperatingSystem::RemoveTrailingBackslashIfPresent(m_sObjectPath);
}

FileAccessControl::~FileAccessControl() = default;

HANDLE FileAccessControl::GetHandle()
{
    if (m_hObject != INVALID_HANDLE_VALUE)
        return m_hObject;
    // Files and folders alike. The records are read and written by path; the
    // open is the access check of the thread's effective token that the
    // system's open makes: changing the object's security needs the standard
    // rights (write-DAC among them), reading it generic read (read-control
    // among them), as the registry form's open of its key asks.
    DWORD dwAttributes = 0;
    if (platform::GetFileAttributes(m_sObjectPath.GetView(), dwAttributes) != ERROR_SUCCESS)
        return INVALID_HANDLE_VALUE;
    const DWORD dwDesired = m_fOpenedForChanging ? s_dwStandardRightsRequired : s_dwGenericRead;
    if (const LSTATUS l =
            platform::CheckAccess(platform::SE_FILE_OBJECT, m_sObjectPath.GetView(), dwDesired);
        l != ERROR_SUCCESS)
    {
        platform::SetLastError(static_cast<DWORD>(l));
        return INVALID_HANDLE_VALUE;
    }
    m_hObject = this;
    return m_hObject;
}

// ---- RegistryAccessControl ---------------------------------------------------

RegistryAccessControl::RegistryAccessControl(HKEY hRoot, const CVString& sSubKey,
                                             bool fOpenForChanging)
    : ResourceAccessControl(SE_REGISTRY_KEY, INVALID_HANDLE_VALUE),
      m_hRoot(hRoot),
      m_sSubKey(sSubKey)
{
    m_fOpenedForChanging = fOpenForChanging;
}

RegistryAccessControl::~RegistryAccessControl() = default;

HANDLE RegistryAccessControl::GetHandle()
{
    if (m_poKey)
        return m_poKey->GetHKEY();
    RegistryKey oRoot(m_hRoot, false);
    int iError = 0;
    m_poKey = RegistryKey::CreateRegistryKey(
        oRoot, m_sSubKey, m_fOpenedForChanging ? s_dwStandardRightsRequired : s_dwGenericRead,
        iError, false);
    if (!m_poKey)
        return INVALID_HANDLE_VALUE;
    m_hObject = m_poKey->GetHKEY();
    m_sObjectPath = CVString(std::u16string_view(platform::RegistryGetKeyPath(m_hObject)));
    return m_hObject;
}
