// Check values under the machine secret of the data protection service.
#include "platform/dataprotection/machinecheckvalue.h"

#include "platform/core/lasterror.h"
#include "platform/core/text.h"
#include "platform/files/fileoperations.h"
#include "platform/identity/identity.h"
#include "platform/identity/securityrecords.h"
#include "platform/paths/machineroot.h"
#include "platform/paths/windowspath.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/hmac.h>
#include <openssl/rand.h>

#include <array>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <map>
#include <mutex>
#include <sys/stat.h>
#include <unistd.h>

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

// The folder's own access list: the local system alone, inherited by what
// lies in it.
LSTATUS GuardFolder()
{
    SecurityRecord oWanted;
    oWanted.fHasDacl = true;
    oWanted.voDacl.push_back({ACCESS_ALLOWED_ACE_TYPE,
                              static_cast<BYTE>(OBJECT_INHERIT_ACE | CONTAINER_INHERIT_ACE),
                              kFileAllAccess, SID_LOCAL_SYSTEM});
    SecurityRecord oNow;
    if (GetSecurityRecord(SE_FILE_OBJECT, kSecretFolder, oNow) == ERROR_SUCCESS && oNow.fHasDacl &&
        oNow.voDacl == oWanted.voDacl)
        return ERROR_SUCCESS;
    return SetSecurityRecord(SE_FILE_OBJECT, kSecretFolder, oWanted, DACL_SECURITY_INFORMATION);
}

bool ReadSecret(int iDescriptor, Secret& aSecret)
{
    struct stat oStat = {};
    if (::fstat(iDescriptor, &oStat) != 0 || !S_ISREG(oStat.st_mode) ||
        (oStat.st_mode & (S_IRWXG | S_IRWXO)) != 0 || oStat.st_size != kSecretLength)
        return false;
    std::size_t cbRead = 0;
    while (cbRead < kSecretLength)
    {
        const ssize_t cb = ::read(iDescriptor, aSecret.data() + cbRead, kSecretLength - cbRead);
        if (cb <= 0)
            return false;
        cbRead += static_cast<std::size_t>(cb);
    }
    return true;
}

// The machine secret: kept, read, or made on first use.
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
    if (CreateDirectoryTree(kSecretFolder) != ERROR_SUCCESS)
        return ERROR_PATH_NOT_FOUND;
    if (const LSTATUS lGuard = GuardFolder(); lGuard != ERROR_SUCCESS)
        return static_cast<DWORD>(lGuard);
    int iDescriptor = ::open(oReal.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (iDescriptor >= 0)
    {
        const bool fRead = ReadSecret(iDescriptor, aSecret);
        ::close(iDescriptor);
        if (!fRead)
            return ERROR_ACCESS_DENIED;
        KeptSecrets()[sKept] = aSecret;
        return ERROR_SUCCESS;
    }
    if (errno != ENOENT)
        return ERROR_ACCESS_DENIED;
    if (RAND_bytes(aSecret.data(), kSecretLength) != 1)
        return ERROR_INTERNAL_ERROR;
    iDescriptor = ::open(oReal.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (iDescriptor < 0)
        return ERROR_ACCESS_DENIED;
    const bool fWritten = ::write(iDescriptor, aSecret.data(), kSecretLength) ==
                              static_cast<ssize_t>(kSecretLength) &&
                          ::fsync(iDescriptor) == 0;
    ::close(iDescriptor);
    if (!fWritten)
    {
        ::unlink(oReal.c_str());
        return ERROR_WRITE_FAULT;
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
