// User: registry path builders and the per-user data operations over
// RegistryKey.
#include "environment/user.h"

#include "utilities/debuggingandexceptions/velkorexception.h"
#include "utilities/registry/registrykey.h"
#include "utilities/utilitiesdll/velkorutilities.h"

#include <memory>

namespace
{

constexpr const char16_t* s_pszLowIntegrityBase = u"Software\\Velkor\\PrinterDriver\\V5.0\\Low";
constexpr const char16_t* s_pszSystemAccountsKeyName = u"S-1-5-XX";

bool OpenForReading(HKEY hHive, const CVString& sKeyPath, std::unique_ptr<RegistryKey>& poKey)
{
    RegistryKey oHive(hHive, false);
    int iError = 0;
    return RegistryKey::OpenRegistryKey(poKey, oHive, sKeyPath, platform::KEY_READ, iError);
}

// Creates or opens the key for writing and runs fnWrite on it; false when a
// registry request fails on the way.
template <class Fn>
bool WithKeyForWriting(HKEY hHive, const CVString& sKeyPath, Fn&& fnWrite)
{
    try
    {
        RegistryKey oHive(hHive, false);
        RegistryKey oKey =
            RegistryKey::CreateRegistryKey(oHive, sKeyPath, platform::KEY_WRITE, false);
        fnWrite(oKey);
        return true;
    }
    catch (const ExceptionRegistryRequest&)
    {
        return false;
    }
}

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

CVString User::BuildRegistryPath(const CVString& sSubPath, bool fVersionFolder,
                                 bool fSpoolersArea) const
{
    if (fSpoolersArea)
        return GetSpoolersLowIntegrityRegKeyName() + sSubPath;
    return GetCurrentUserBasePath(fVersionFolder) + sSubPath;
}

ByteBuffer User::GetUserDataBytesFromRegistry(const CVString& sSubPath, const CVString& sName,
                                              const ByteBuffer& oDefault, bool fVersionFolder,
                                              bool fSpoolersArea) const
{
    try
    {
        std::unique_ptr<RegistryKey> poKey;
        if (!OpenForReading(m_hCurrentHive,
                            BuildRegistryPath(sSubPath, fVersionFolder, fSpoolersArea), poKey))
            return oDefault;
        return poKey->GetBytesValue(sName, oDefault);
    }
    catch (const ExceptionRegistryRequest&)
    {
        return oDefault;
    }
}

LONG User::GetUserDataLongFromRegistry(const CVString& sSubPath, const CVString& sName,
                                       LONG lDefault, bool fVersionFolder) const
{
    const ByteBuffer oData =
        GetUserDataBytesFromRegistry(sSubPath, sName, ByteBuffer(), fVersionFolder, false);
    return oData.size() < 4 ? lDefault : oData.getAsLongValue();
}

bool User::DoesUserDataExistInRegistry(const CVString& sSubPath, const CVString& sName,
                                       bool fVersionFolder, bool fSpoolersArea) const
{
    try
    {
        std::unique_ptr<RegistryKey> poKey;
        return OpenForReading(m_hCurrentHive,
                              BuildRegistryPath(sSubPath, fVersionFolder, fSpoolersArea), poKey) &&
               poKey->DoesValueExist(sName);
    }
    catch (const ExceptionRegistryRequest&)
    {
        return false;
    }
}

bool User::StoreUserDataBytesInRegistry(const CVString& sSubPath, const CVString& sName,
                                        bool /*fUnused*/, const ByteBuffer& oData,
                                        bool fVersionFolder) const
{
    return WithKeyForWriting(m_hCurrentHive, BuildRegistryPath(sSubPath, fVersionFolder, false),
                             [&](RegistryKey& oKey) { oKey.SetBytesValue(sName, oData); });
}

bool User::StoreUserDataStringInRegistry(const CVString& sSubPath, const CVString& sName,
                                         bool /*fUnused*/, const CVString& sData,
                                         bool fVersionFolder) const
{
    return WithKeyForWriting(m_hCurrentHive, BuildRegistryPath(sSubPath, fVersionFolder, false),
                             [&](RegistryKey& oKey) { oKey.SetStringValue(sName, sData); });
}

bool User::StoreUserDataLongInRegistry(const CVString& sSubPath, const CVString& sName,
                                       bool /*fUnused*/, LONG lData, bool fVersionFolder) const
{
    return WithKeyForWriting(m_hCurrentHive, BuildRegistryPath(sSubPath, fVersionFolder, false),
                             [&](RegistryKey& oKey) { oKey.SetLongValue(sName, lData); });
}

void User::DeleteUserDataInRegistry(const CVString& sSubPath, const CVString& sName,
                                    bool fVersionFolder) const
{
    WithKeyForWriting(m_hCurrentHive, BuildRegistryPath(sSubPath, fVersionFolder, false),
                      [&](RegistryKey& oKey) { oKey.DeleteValue(sName); });
}

void User::DeleteUserKeyInRegistry(const CVString& sSubPath, bool fVersionFolder) const
{
    CVString sPath = BuildRegistryPath(sSubPath, fVersionFolder, false);
    sPath.TrimRight(u'\\');
    RegistryKey oHive(m_hCurrentHive, false);
    oHive.DeleteKey(sPath);
}
