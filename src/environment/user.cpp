// User: registry path builders.
#include "environment/user.h"

#include "utilities/utilitiesdll/velkorutilities.h"

namespace
{

constexpr const char16_t* s_pszLowIntegrityBase = u"Software\\Velkor\\PrinterDriver\\V5.0\\Low";
constexpr const char16_t* s_pszSystemAccountsKeyName = u"S-1-5-XX";

}  // namespace

User::User(const CVString& sComponent)
    : m_sRegComponent(sComponent),
      m_hCurrentHive(VelkorUtilities::GetRegistryHiveByContext()),
      m_hSavedHive(m_hCurrentHive)
{
}

User::User(HKEY hHive, const CVString& sComponent)
    : m_sRegComponent(sComponent), m_hCurrentHive(hHive), m_hSavedHive(hHive)
{
}

void User::SetHKEY(HKEY hHive)
{
    m_hCurrentHive = hHive;
    m_hSavedHive = hHive;
}

void User::SetUseLowIntegrityAccessibleRegistryKey(bool bUse)
{
    m_bUseLowIntegrityKey = bUse;
    m_hCurrentHive = bUse ? HKEY_LOCAL_MACHINE : m_hSavedHive;
}

CVString User::GetUserBasePathFromRegistry(bool bWithVersion)
{
    CVString sPath(u"Software\\Velkor\\PrinterDriver\\");
    if (bWithVersion)
        sPath += u"V5.0\\";
    return sPath;
}

CVString User::GetCurrentUserBasePath(bool bVersionFolder) const
{
    CVString sPath = CVString(u"Software\\Velkor\\") + m_sRegComponent + u"\\";
    if (bVersionFolder)
        sPath += u"V5.0\\";
    return sPath;
}

CVString User::GetSpoolersLowIntegrityRegKeyName()
{
    return CVString::Format(u"%s\\%s\\", s_pszLowIntegrityBase, s_pszSystemAccountsKeyName);
}
