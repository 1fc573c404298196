// Check values under the machine secret of the data protection service.
#include "platform/dataprotection/machinecheckvalue.h"

#include "platform/core/lasterror.h"
#include "platform/core/text.h"
#include "platform/identity/identity.h"
#include "platform/identity/objectrecords.h"
#include "platform/identity/securityrecords.h"
#include "platform/paths/machineroot.h"
#include "platform/paths/windowspath.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/hmac.h>
#include <openssl/rand.h>

#include <array>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <iterator>
#include <map>
#include <mutex>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace platform
{

namespace
{

constexpr std::size_t kSecretLength = 32;
constexpr char16_t kSecretFolder[] =
    u"C:\\Windows\\System32\\config\\systemprofile\\AppData\\Roaming\\Velkor\\Protect";
constexpr std::uint8_t kKeyTag[] = {'Q', 'D', 'M', 'C', '1', 0};
constexpr DWORD kFileAllAccess = 0x001F01FF;

using Secret = std::array<std::uint8_t, kSecretLength>;

void Wipe(Secret& a)
{
    OPENSSL_cleanse(a.data(), a.size());
}

std::mutex& SecretMutex()
{
    static std::mutex s_oMutex;
    return s_oMutex;
}

// The secrets read or made by this process, by machine root; guarded by
// SecretMutex.
std::map<std::string, Secret>& KeptSecrets()
{
    static std::map<std::string, Secret> s_mSecrets;
    return s_mSecrets;
}

// The folder's own record: owned by the local system, with an access list
// of the local system alone, inherited by what lies in it. No user but the
// local system can make the local system an object's owner, so a list that a
// user set the same way does not pass for it.
SecurityRecord FolderRecord()
{
    SecurityRecord oWanted;
    oWanted.sOwnerSid = SID_LOCAL_SYSTEM;
    oWanted.fHasDacl = true;
    oWanted.voDacl.push_back({ACCESS_ALLOWED_ACE_TYPE,
                              static_cast<BYTE>(OBJECT_INHERIT_ACE | CONTAINER_INHERIT_ACE),
                              kFileAllAccess, SID_LOCAL_SYSTEM});
    return oWanted;
}

// Whether the folder has its record: only then is what lies in it out of
// every user's reach. A folder that carries the list without the local
// system as its owner (as a user may have set it) is not guarded: its record
// is set again and the secret made anew, so that the check values made under
// the old one no longer pass (the colour authorisation cache drops such an
// entry and asks the directory again).
bool IsFolderGuarded()
{
    const SecurityRecord oWanted = FolderRecord();
    SecurityRecord oNow;
    return GetSecurityRecord(SE_FILE_OBJECT, kSecretFolder, oNow) == ERROR_SUCCESS &&
           oNow.sOwnerSid == oWanted.sOwnerSid && oNow.fHasDacl && oNow.voDacl == oWanted.voDacl;
}

// Gives the folder its record, as the local system would, for every caller.
LSTATUS GuardFolder()
{
    return objectrecords::SetRecordAsPlatform(
        SE_FILE_OBJECT, kSecretFolder, FolderRecord(),
        OWNER_SECURITY_INFORMATION | DACL_SECURITY_INFORMATION);
}

enum class SecretStateEnum
{
    Whole,
    Damaged,  ///< a regular file of the owner's alone, but not a whole secret
    Refused,  ///< not a file that may hold the secret
};

SecretStateEnum ReadSecret(int iDescriptor, Secret& aSecret)
{
    struct stat oStat = {};
    if (::fstat(iDescriptor, &oStat) != 0 || !S_ISREG(oStat.st_mode) ||
        (oStat.st_mode & (S_IRWXG | S_IRWXO)) != 0)
        return SecretStateEnum::Refused;
    if (oStat.st_size != kSecretLength)
        return SecretStateEnum::Damaged;
    std::size_t cbRead = 0;
    while (cbRead < kSecretLength)
    {
        const ssize_t cb = ::read(iDescriptor, aSecret.data() + cbRead, kSecretLength - cbRead);
        if (cb <= 0)
            return SecretStateEnum::Damaged;
        cbRead += static_cast<std::size_t>(cb);
    }
    return SecretStateEnum::Whole;
}

// A descriptor closed with its scope.
struct Descriptor
{
    int i = -1;
    ~Descriptor()
    {
        if (i >= 0)
            ::close(i);
    }
};

// Opens the secret's folder from the machine root down, each folder relative
// to the one above and never through a link (a link anywhere on the way is
// refused), making the missing ones: the last its owner's alone.
DWORD OpenSecretFolder(const std::filesystem::path& oFolder, Descriptor& oOpened)
{
    const std::filesystem::path oRoot = GetMachineRoot();
    const std::filesystem::path oRelative = oFolder.lexically_relative(oRoot);
    if (oRoot.empty() || oRelative.empty() || *oRelative.begin() == "..")
        return ERROR_ACCESS_DENIED;
    Descriptor oAt;
    oAt.i = ::open(oRoot.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (oAt.i < 0)
        return ERROR_PATH_NOT_FOUND;
    std::size_t cLeft = static_cast<std::size_t>(std::distance(oRelative.begin(), oRelative.end()));
    for (const std::filesystem::path& oPart : oRelative)
    {
        --cLeft;
        constexpr int kFlags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;
        int iNext = ::openat(oAt.i, oPart.c_str(), kFlags);
        if (iNext < 0 && errno == ENOENT)
        {
            if (::mkdirat(oAt.i, oPart.c_str(), cLeft == 0 ? 0700 : 0755) != 0 && errno != EEXIST)
                return ERROR_PATH_NOT_FOUND;
            iNext = ::openat(oAt.i, oPart.c_str(), kFlags);
        }
        if (iNext < 0)
            return ERROR_ACCESS_DENIED;  // a link, a file, or a folder that may not be entered
        ::close(oAt.i);
        oAt.i = iNext;
    }
    std::swap(oOpened.i, oAt.i);
    return ERROR_SUCCESS;
}

// Reads the secret in its folder: ERROR_SUCCESS, ERROR_FILE_NOT_FOUND (none
// yet, or a damaged one that is to be made anew), ERROR_ACCESS_DENIED.
DWORD ReadSecretAt(int iFolder, const char* pszName, Secret& aSecret)
{
    Descriptor oFile;
    oFile.i = ::openat(iFolder, pszName, O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (oFile.i < 0)
        return errno == ENOENT ? ERROR_FILE_NOT_FOUND : ERROR_ACCESS_DENIED;
    switch (ReadSecret(oFile.i, aSecret))
    {
        case SecretStateEnum::Whole:
            return ERROR_SUCCESS;
        case SecretStateEnum::Damaged:
            return ERROR_FILE_NOT_FOUND;
        case SecretStateEnum::Refused:
            break;
    }
    return ERROR_ACCESS_DENIED;
}

// Makes a new secret whole in a temporary file of the folder and renames it
// into place; the folder's lock is held, so no other process makes one then.
DWORD MakeSecretAt(int iFolder, const char* pszName, Secret& aSecret)
{
    if (RAND_bytes(aSecret.data(), kSecretLength) != 1)
        return ERROR_INTERNAL_ERROR;
    std::uint8_t abSuffix[8];
    if (RAND_bytes(abSuffix, sizeof(abSuffix)) != 1)
        return ERROR_INTERNAL_ERROR;
    char szTemporary[64];
    std::snprintf(szTemporary, sizeof(szTemporary), "%s.%02x%02x%02x%02x%02x%02x%02x%02x.tmp",
                  pszName, abSuffix[0], abSuffix[1], abSuffix[2], abSuffix[3], abSuffix[4],
                  abSuffix[5], abSuffix[6], abSuffix[7]);
    bool fWritten = false;
    {
        Descriptor oFile;
        oFile.i = ::openat(iFolder, szTemporary,
                           O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (oFile.i < 0)
            return ERROR_ACCESS_DENIED;
        fWritten = ::write(oFile.i, aSecret.data(), kSecretLength) ==
                       static_cast<ssize_t>(kSecretLength) &&
                   ::fsync(oFile.i) == 0;
    }
    if (!fWritten || ::renameat(iFolder, szTemporary, iFolder, pszName) != 0)
    {
        ::unlinkat(iFolder, szTemporary, 0);
        return ERROR_WRITE_FAULT;
    }
    ::fsync(iFolder);
    return ERROR_SUCCESS;
}

// The machine secret: kept, read, or made on first use. The file in place is
// always whole: a new secret is written beside it and renamed over it, under
// the folder's lock, and a process that finds none (or a damaged one) takes
// that lock and reads again before it makes one, so every process of the
// machine uses the one that stands. The folder's record is set before
// anything in it is trusted: a file found in a folder that did not have it
// yet may be anyone's, and a new secret replaces it, under the lock, so that
// of two processes that use the secret first only one makes it.
DWORD LoadOrMakeSecret(Secret& aSecret)
{
    const std::string sKept = GetMachineRoot().native();
    std::lock_guard<std::mutex> oLock(SecretMutex());
    if (const auto it = KeptSecrets().find(sKept); it != KeptSecrets().end())
    {
        aSecret = it->second;
        return ERROR_SUCCESS;
    }
    std::filesystem::path oReal;
    if (MapWindowsPath(GetMachineSecretFilePath(), oReal) != ERROR_SUCCESS)
        return ERROR_INVALID_NAME;
    Descriptor oFolder;
    if (const DWORD dw = OpenSecretFolder(oReal.parent_path(), oFolder); dw != ERROR_SUCCESS)
        return dw;
    const std::string sName = oReal.filename().native();
    DWORD dwResult =
        IsFolderGuarded() ? ReadSecretAt(oFolder.i, sName.c_str(), aSecret) : ERROR_FILE_NOT_FOUND;
    if (dwResult == ERROR_FILE_NOT_FOUND)
    {
        if (::flock(oFolder.i, LOCK_EX) != 0)
            return ERROR_ACCESS_DENIED;
        // Under the lock, where another process may have guarded the folder
        // and made the secret meanwhile: a folder guarded only now holds
        // nothing to trust.
        if (IsFolderGuarded())
            dwResult = ReadSecretAt(oFolder.i, sName.c_str(), aSecret);
        else if (const LSTATUS lGuard = GuardFolder(); lGuard != ERROR_SUCCESS)
            dwResult = static_cast<DWORD>(lGuard);
        // The new secret is a new file, the local system's: the records of
        // the file it replaces (its maker's, or a list its maker gave it) go first.
        if (dwResult == ERROR_FILE_NOT_FOUND)
        {
            dwResult = static_cast<DWORD>(objectrecords::DeleteRecordsOfDeletedObject(
                SE_FILE_OBJECT, GetMachineSecretFilePath(), false));
            if (dwResult == ERROR_SUCCESS)
                dwResult = MakeSecretAt(oFolder.i, sName.c_str(), aSecret);
        }
        ::flock(oFolder.i, LOCK_UN);
    }
    if (dwResult != ERROR_SUCCESS)
    {
        Wipe(aSecret);
        return dwResult;
    }
    KeptSecrets()[sKept] = aSecret;
    return ERROR_SUCCESS;
}

void PutText(std::vector<std::uint8_t>& vb, std::u16string_view s)
{
    for (char16_t ch : s)
    {
        vb.push_back(static_cast<std::uint8_t>(ch & 0xFF));
        vb.push_back(static_cast<std::uint8_t>(ch >> 8));
    }
}

// The check value of the data for the purpose and the calling user.
DWORD Compute(std::u16string_view sPurpose, std::span<const std::uint8_t> vbData,
              std::array<std::uint8_t, MACHINE_CHECK_VALUE_BYTES>& aValue)
{
    Secret aSecret{};
    if (const DWORD dw = LoadOrMakeSecret(aSecret); dw != ERROR_SUCCESS)
        return dw;
    std::vector<std::uint8_t> vbLabel(std::begin(kKeyTag), std::end(kKeyTag));
    PutText(vbLabel, sPurpose);
    vbLabel.push_back(0);
    vbLabel.push_back(0);
    PutText(vbLabel, GetEffectiveTokenInfo().sUserSid);
    Secret aKey{};
    unsigned int cbKey = 0;
    unsigned int cbValue = 0;
    const bool fDone = HMAC(EVP_sha256(), aSecret.data(), static_cast<int>(aSecret.size()),
                            vbLabel.data(), vbLabel.size(), aKey.data(), &cbKey) != nullptr &&
                       cbKey == aKey.size() &&
                       HMAC(EVP_sha256(), aKey.data(), static_cast<int>(aKey.size()), vbData.data(),
                            vbData.size(), aValue.data(), &cbValue) != nullptr &&
                       cbValue == aValue.size();
    Wipe(aSecret);
    Wipe(aKey);
    return fDone ? ERROR_SUCCESS : ERROR_INTERNAL_ERROR;
}

}  // namespace

std::u16string GetMachineSecretFilePath()
{
    return std::u16string(kSecretFolder) + u"\\" + SID_LOCAL_SYSTEM + u".key";
}

void ForgetMachineSecret()
{
    std::lock_guard<std::mutex> oLock(SecretMutex());
    for (auto& oEntry : KeptSecrets())
        Wipe(oEntry.second);
    KeptSecrets().clear();
}

BOOL MakeMachineCheckValue(std::u16string_view sPurpose, std::span<const std::uint8_t> vbData,
                           std::vector<std::uint8_t>& vbValue)
{
    vbValue.clear();
    std::array<std::uint8_t, MACHINE_CHECK_VALUE_BYTES> aValue{};
    if (const DWORD dw = Compute(sPurpose, vbData, aValue); dw != ERROR_SUCCESS)
    {
        SetLastError(dw);
        return FALSE;
    }
    vbValue.assign(aValue.begin(), aValue.end());
    return TRUE;
}

BOOL TestMachineCheckValue(std::u16string_view sPurpose, std::span<const std::uint8_t> vbData,
                           std::span<const std::uint8_t> vbValue)
{
    std::array<std::uint8_t, MACHINE_CHECK_VALUE_BYTES> aValue{};
    if (vbValue.size() != aValue.size())
        return FALSE;
    if (const DWORD dw = Compute(sPurpose, vbData, aValue); dw != ERROR_SUCCESS)
    {
        SetLastError(dw);
        return FALSE;
    }
    return CRYPTO_memcmp(aValue.data(), vbValue.data(), aValue.size()) == 0 ? TRUE : FALSE;
}

}  // namespace platform
