// The per-user data operations over RegistryKey.
#include "utilities/registry/userregistrydata.h"

#include "utilities/debuggingandexceptions/velkorexception.h"
#include "utilities/registry/registrykey.h"

#include <memory>

namespace
{

// Turns a user, a sub path and a value name into registry calls on that user's hive, and turns
// registry failures into defaults or false. Reading opens an existing key and never makes one;
// storing goes through WithKeyForWriting, which makes the key if needed. Both start from a path
// built by BuildRegistryPath, so a reader finds a stored value only with the same version folder
// choice.
bool OpenForReading(const User& oUser, const CVString& sKeyPath,
                    std::unique_ptr<RegistryKey>& poKey)
{
    RegistryKey oHive(oUser.GetHKEY(), false);
    // The code is dropped, so callers cannot tell a missing key from a denied one.
    int iError = 0;
    return RegistryKey::OpenRegistryKey(poKey, oHive, sKeyPath, platform::KEY_READ, iError);
}

// Creates or opens the key for writing and runs fnWrite on it; false when a
// registry request fails on the way.
template <class Fn>
bool WithKeyForWriting(const User& oUser, const CVString& sKeyPath, Fn&& fnWrite)
{
    // Covers the opening as well as fnWrite. Exceptions of other types pass through to the caller.
    try
    {
        RegistryKey oHive(oUser.GetHKEY(), false);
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

CVString UserRegistryData::BuildRegistryPath(const User& oUser, const CVString& sSubPath,
                                             bool fVersionFolder, bool fSpoolersArea)
{
    // The spoolers' area takes precedence: fVersionFolder then has no effect. The parts are joined
    // as they are, without adding a separator.
    if (fSpoolersArea)
        return User::GetSpoolersLowIntegrityRegKeyName() + sSubPath;
    return oUser.GetCurrentUserBasePath(fVersionFolder) + sSubPath;
}

ByteBuffer UserRegistryData::GetBytes(const User& oUser, const CVString& sSubPath,
                                      const CVString& sName, const ByteBuffer& oDefault,
                                      bool fVersionFolder, bool fSpoolersArea)
{
    try
    {
        std::unique_ptr<RegistryKey> poKey;
        // A key that cannot be opened, a missing value and a failed request all give the default.
        // A stored value without data does not: it comes back empty.
        if (!OpenForReading(
                oUser, BuildRegistryPath(oUser, sSubPath, fVersionFolder, fSpoolersArea), poKey))
            return oDefault;
        return poKey->GetBytesValue(sName, oDefault);
    }
    catch (const ExceptionRegistryRequest&)
    {
        return oDefault;
    }
}

LONG UserRegistryData::GetLong(const User& oUser, const CVString& sSubPath, const CVString& sName,
                               LONG lDefault, bool fVersionFolder)
{
    // The empty default makes a missing value look like one that is too short. Both have fewer
    // than four bytes and give lDefault, where RegistryKey's own GetLongValue would throw for,
    // say, two bytes.
    const ByteBuffer oData = GetBytes(oUser, sSubPath, sName, ByteBuffer(), fVersionFolder, false);
    return oData.size() < 4 ? lDefault : oData.getAsLongValue();
}

bool UserRegistryData::DoesExist(const User& oUser, const CVString& sSubPath, const CVString& sName,
                                 bool fVersionFolder, bool fSpoolersArea)
{
    try
    {
        std::unique_ptr<RegistryKey> poKey;
        // The order matters: poKey may be used only after the open has succeeded.
        return OpenForReading(oUser,
                              BuildRegistryPath(oUser, sSubPath, fVersionFolder, fSpoolersArea),
                              poKey) &&
               poKey->DoesValueExist(sName);
    }
    catch (const ExceptionRegistryRequest&)
    {
        return false;
    }
}

bool UserRegistryData::StoreBytes(const User& oUser, const CVString& sSubPath,
                                  const CVString& sName, const ByteBuffer& oData,
                                  bool fVersionFolder)
{
    // The lambda runs before this call returns, so it can hold the arguments by reference.
    return WithKeyForWriting(oUser, BuildRegistryPath(oUser, sSubPath, fVersionFolder, false),
                             [&](RegistryKey& oKey) { oKey.SetBytesValue(sName, oData); });
}

bool UserRegistryData::StoreString(const User& oUser, const CVString& sSubPath,
                                   const CVString& sName, const CVString& sData,
                                   bool fVersionFolder)
{
    return WithKeyForWriting(oUser, BuildRegistryPath(oUser, sSubPath, fVersionFolder, false),
                             [&](RegistryKey& oKey) { oKey.SetStringValue(sName, sData); });
}

bool UserRegistryData::StoreLong(const User& oUser, const CVString& sSubPath, const CVString& sName,
                                 LONG lData, bool fVersionFolder)
{
    // Stores a four-byte DWORD, just enough for GetLong: -2 is written as FE FF FF FF and read
    // back as -2.
    return WithKeyForWriting(oUser, BuildRegistryPath(oUser, sSubPath, fVersionFolder, false),
                             [&](RegistryKey& oKey) { oKey.SetLongValue(sName, lData); });
}

void UserRegistryData::DeleteValue(const User& oUser, const CVString& sSubPath,
                                   const CVString& sName, bool fVersionFolder)
{
    // Both results are dropped, so a missing value and a failed request pass without notice.
    WithKeyForWriting(oUser, BuildRegistryPath(oUser, sSubPath, fVersionFolder, false),
                      [&](RegistryKey& oKey) { oKey.DeleteValue(sName); });
}

void UserRegistryData::DeleteKey(const User& oUser, const CVString& sSubPath, bool fVersionFolder)
{
    CVString sPath = BuildRegistryPath(oUser, sSubPath, fVersionFolder, false);
    // Takes off trailing backslashes, so "A\B\" names the key "A\B". With an empty sub path the
    // base path itself is the key to delete.
    sPath.TrimRight(u'\\');
    RegistryKey oHive(oUser.GetHKEY(), false);
    // A key that still has subkeys is refused and stays; the returned code is not passed on.
    oHive.DeleteKey(sPath);
}
