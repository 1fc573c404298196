// Data protection over AES-256-GCM with a per-user key file.
#include "platform/dataprotection/dataprotection.h"

#include "platform/core/lasterror.h"
#include "platform/core/text.h"
#include "platform/dataprotection/machinecheckvalue.h"
#include "platform/files/fileoperations.h"
#include "platform/identity/identity.h"
#include "platform/paths/machineroot.h"
#include "platform/paths/windowspath.h"

#include <openssl/evp.h>
#include <openssl/rand.h>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <map>
#include <memory>
#include <mutex>
#include <sys/stat.h>
#include <unistd.h>

namespace platform
{

namespace
{

// Seals and opens byte strings with AES-256-GCM under a key that belongs to the effective user.
// Both directions fetch that key through LoadOrMakeKey, which looks in the process's map, then on
// disk, and makes a key file when there is none. Sealing writes a header, authenticates it and the
// entropy, then appends cipher text and tag; opening checks the lengths, repeats the same steps in
// the same order and gives out data only after the tag has matched. The map of keys is the shared
// state, and KeyMutex guards it along with the reading and making of key files.
constexpr std::uint8_t kMagic[4] = {'Q', 'D', 'P', '1'};
constexpr std::size_t kKeyLength = 32;
constexpr std::size_t kNonceLength = 12;
constexpr std::size_t kTagLength = 16;
// 4 + 12 + 4 = 20 bytes up to the description, the last 4 being its length. With the tag, the
// shortest sealed data is 36 bytes.
constexpr std::size_t kFixedHeader = sizeof kMagic + kNonceLength + 4;

struct Key
{
    std::uint8_t ab[kKeyLength] = {};
    // Wipes the key bytes. The volatile pointer keeps the compiler from dropping the stores as
    // dead, since nothing reads them afterwards. It also runs for the kept keys when the map is
    // cleared.
    ~Key()
    {
        volatile std::uint8_t* pb = ab;
        for (std::size_t i = 0; i < kKeyLength; ++i)
            pb[i] = 0;
    }
};

// Serialises the first use, so that two threads never make two keys.
std::mutex& KeyMutex()
{
    static std::mutex s_oMutex;
    return s_oMutex;
}

// A token without a name or a SID still gets a path, through "Public" and "anonymous", so callers
// with neither share one key file.
std::u16string KeyFileOf(const TokenInfo& oUser)
{
    std::u16string sSid = oUser.sUserSid.empty() ? u"anonymous" : oUser.sUserSid;
    return u"C:\\Users\\" +
           (oUser.sUserName.empty() ? std::u16string(u"Public") : oUser.sUserName) +
           u"\\AppData\\Roaming\\Velkor\\Protect\\" + sSid + u".key";
}

// The checks are made on the open descriptor, so the file judged is the file read. It must be a
// regular file of exactly 32 bytes with no permission bits for group or others. On failure oKey
// may be partly filled and must not be used.
bool ReadKey(int iDescriptor, Key& oKey)
{
    struct stat oStat = {};
    if (::fstat(iDescriptor, &oStat) != 0 || !S_ISREG(oStat.st_mode) ||
        (oStat.st_mode & (S_IRWXG | S_IRWXO)) != 0 || oStat.st_size != kKeyLength)
        return false;
    std::size_t cbRead = 0;
    // A read may return fewer bytes than asked for, so it is repeated; end of file or an error
    // before 32 bytes fails.
    while (cbRead < kKeyLength)
    {
        const ssize_t cb = ::read(iDescriptor, oKey.ab + cbRead, kKeyLength - cbRead);
        if (cb <= 0)
            return false;
        cbRead += static_cast<std::size_t>(cb);
    }
    return true;
}

// The keys read or made by this process, by machine root and key file;
// guarded by KeyMutex. A key file is read once per process: the key is on
// the path of every DEVMODE merge that fills in a remembered passcode.
std::map<std::string, Key>& KeptKeys()
{
    static std::map<std::string, Key> s_mKeys;
    return s_mKeys;
}

// The user's key: kept, read, or made on first use. ERROR_ACCESS_DENIED for a
// key file that is not the user's alone.
DWORD LoadOrMakeKey(const TokenInfo& oUser, Key& oKey)
{
    const std::u16string sKeyFile = KeyFileOf(oUser);
    // Kept by the machine root and the Windows path, so that a kept key is
    // found without resolving the path on disk.
    const std::string sKept = GetMachineRoot().native() + '|' + Utf16ToUtf8(sKeyFile);
    {
        std::lock_guard<std::mutex> oLock(KeyMutex());
        if (const auto it = KeptKeys().find(sKept); it != KeptKeys().end())
        {
            std::memcpy(oKey.ab, it->second.ab, kKeyLength);
            return ERROR_SUCCESS;
        }
    }
    std::filesystem::path oReal;
    if (MapWindowsPath(sKeyFile, oReal) != ERROR_SUCCESS)
        return ERROR_INVALID_NAME;
    // The lock was released while the path was resolved, so another thread may have made the key
    // meanwhile. The open below then finds its file, and both threads end with the same key.
    std::lock_guard<std::mutex> oLock(KeyMutex());
    // Writes to the map, so it may run only while KeyMutex is held.
    const auto Keep = [&sKept, &oKey] { std::memcpy(KeptKeys()[sKept].ab, oKey.ab, kKeyLength); };
    int iDescriptor = ::open(oReal.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (iDescriptor >= 0)
    {
        const bool fRead = ReadKey(iDescriptor, oKey);
        ::close(iDescriptor);
        if (fRead)
            Keep();
        return fRead ? ERROR_SUCCESS : ERROR_ACCESS_DENIED;
    }
    // Only a missing file leads to a new key. Other failures, such as a link refused by
    // O_NOFOLLOW, stop here, because a fresh key could not open what was sealed under the old one.
    if (errno != ENOENT)
        return ERROR_ACCESS_DENIED;
    const std::u16string sFolder = sKeyFile.substr(0, sKeyFile.find_last_of(u'\\'));
    if (CreateDirectoryTree(sFolder) != ERROR_SUCCESS)
        return ERROR_PATH_NOT_FOUND;
    if (RAND_bytes(oKey.ab, kKeyLength) != 1)
        return ERROR_INTERNAL_ERROR;
    // O_EXCL makes this fail if the file has appeared since the open above, for instance from
    // another process, so that an existing key is never overwritten.
    iDescriptor = ::open(oReal.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (iDescriptor < 0)
        return ERROR_ACCESS_DENIED;
    // The key is forced to disk before it is first used: data sealed under a key that was then
    // lost could not be opened again.
    const bool fWritten =
        ::write(iDescriptor, oKey.ab, kKeyLength) == static_cast<ssize_t>(kKeyLength) &&
        ::fsync(iDescriptor) == 0;
    ::close(iDescriptor);
    // A partial file is removed, since ReadKey would refuse its size on every later use.
    if (!fWritten)
    {
        ::unlink(oReal.c_str());
        return ERROR_WRITE_FAULT;
    }
    Keep();
    return ERROR_SUCCESS;
}

using CipherContext = std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)>;

// Lowest byte first, whatever the machine's byte order: 0x0102 becomes 02 01 00 00.
void PutU32(std::vector<std::uint8_t>& vb, std::uint32_t ui)
{
    for (int i = 0; i < 4; ++i)
        vb.push_back(static_cast<std::uint8_t>(ui >> (8 * i)));
}

}  // namespace

// The inner block releases KeyMutex before the machine secret is dropped, so the lock is not held
// across that call.
void ForgetProtectionKeys()
{
    {
        std::lock_guard<std::mutex> oLock(KeyMutex());
        KeptKeys().clear();
    }
    ForgetMachineSecret();
}

// The output is built in a local buffer and moved to vbSealed at the end, so a failure leaves
// vbSealed empty. The flags have no effect.
BOOL CryptProtectData(std::span<const std::uint8_t> vbData, std::u16string_view sDescription,
                      std::span<const std::uint8_t> vbEntropy, DWORD /*dwFlags*/,
                      std::vector<std::uint8_t>& vbSealed)
{
    vbSealed.clear();
    Key oKey;
    const DWORD dwKey = LoadOrMakeKey(GetEffectiveTokenInfo(), oKey);
    if (dwKey != ERROR_SUCCESS)
    {
        SetLastError(dwKey);
        return FALSE;
    }
    std::vector<std::uint8_t> vbOut(kMagic, kMagic + sizeof kMagic);
    std::uint8_t abNonce[kNonceLength];
    // Each call draws a new nonce, because GCM loses its protection when a nonce repeats under one
    // key. Sealing the same data twice therefore gives different bytes.
    if (RAND_bytes(abNonce, kNonceLength) != 1)
    {
        SetLastError(ERROR_INTERNAL_ERROR);
        return FALSE;
    }
    vbOut.insert(vbOut.end(), abNonce, abNonce + kNonceLength);
    PutU32(vbOut, static_cast<std::uint32_t>(sDescription.size()));
    for (char16_t ch : sDescription)
    {
        vbOut.push_back(static_cast<std::uint8_t>(ch & 0xFF));
        vbOut.push_back(static_cast<std::uint8_t>(ch >> 8));
    }
    const std::size_t cbHeader = vbOut.size();

    CipherContext poContext(EVP_CIPHER_CTX_new(), &EVP_CIPHER_CTX_free);
    int cbPart = 0;
    // An update without an output buffer feeds data that is authenticated but not encrypted, and
    // GCM takes all of it before the first byte of the message. The header states its own length,
    // so header and entropy cannot run into each other unnoticed.
    bool fDone =
        poContext != nullptr &&
        EVP_EncryptInit_ex(poContext.get(), EVP_aes_256_gcm(), nullptr, oKey.ab, abNonce) == 1 &&
        EVP_EncryptUpdate(poContext.get(), nullptr, &cbPart, vbOut.data(),
                          static_cast<int>(cbHeader)) == 1 &&
        (vbEntropy.empty() || EVP_EncryptUpdate(poContext.get(), nullptr, &cbPart, vbEntropy.data(),
                                                static_cast<int>(vbEntropy.size())) == 1);
    // GCM cipher text is as long as the data, so the full size is known: 5 bytes with a 3-unit
    // description take 20 + 6 + 5 + 16 = 47. Growing may move the buffer, so the pointers below
    // are taken only after it.
    vbOut.resize(cbHeader + vbData.size() + kTagLength);
    int cbCipher = 0;
    if (fDone && !vbData.empty())
        fDone = EVP_EncryptUpdate(poContext.get(), vbOut.data() + cbHeader, &cbCipher,
                                  vbData.data(), static_cast<int>(vbData.size())) == 1;
    int cbFinal = 0;
    // The tag exists only once encryption is finalised, so it is fetched last and put after the
    // cipher text.
    fDone =
        fDone &&
        EVP_EncryptFinal_ex(poContext.get(), vbOut.data() + cbHeader + cbCipher, &cbFinal) == 1 &&
        EVP_CIPHER_CTX_ctrl(poContext.get(), EVP_CTRL_GCM_GET_TAG, kTagLength,
                            vbOut.data() + cbHeader + vbData.size()) == 1;
    if (!fDone)
    {
        SetLastError(ERROR_INTERNAL_ERROR);
        return FALSE;
    }
    vbSealed = std::move(vbOut);
    return TRUE;
}

BOOL CryptUnprotectData(std::span<const std::uint8_t> vbSealed, std::u16string* psDescription,
                        std::span<const std::uint8_t> vbEntropy, DWORD /*dwFlags*/,
                        std::vector<std::uint8_t>& vbData)
{
    vbData.clear();
    if (psDescription != nullptr)
        psDescription->clear();
    // Checked first, so that the fixed fields can be read and the subtractions below cannot go
    // under zero.
    if (vbSealed.size() < kFixedHeader + kTagLength ||
        std::memcmp(vbSealed.data(), kMagic, sizeof kMagic) != 0)
    {
        SetLastError(ERROR_INVALID_DATA);
        return FALSE;
    }
    const std::uint8_t* pbNonce = vbSealed.data() + sizeof kMagic;
    std::uint32_t cchDescription = 0;
    for (int i = 0; i < 4; ++i)
        cchDescription |= static_cast<std::uint32_t>(vbSealed[sizeof kMagic + kNonceLength + i])
                          << (8 * i);
    // The stated length is not yet authenticated and must fit what is there. Dividing the space
    // avoids an overflow from doubling the length: 47 bytes allow (47 - 36) / 2 = 5 units, and 3
    // units leave 5 bytes of cipher text.
    if (cchDescription > (vbSealed.size() - kFixedHeader - kTagLength) / 2)
    {
        SetLastError(ERROR_INVALID_DATA);
        return FALSE;
    }
    const std::size_t cbHeader = kFixedHeader + 2 * static_cast<std::size_t>(cchDescription);
    const std::size_t cbCipher = vbSealed.size() - cbHeader - kTagLength;

    Key oKey;
    // Reached only by data of a plausible shape, so malformed input does not cause a key file to
    // be made.
    const DWORD dwKey = LoadOrMakeKey(GetEffectiveTokenInfo(), oKey);
    if (dwKey != ERROR_SUCCESS)
    {
        SetLastError(dwKey);
        return FALSE;
    }
    CipherContext poContext(EVP_CIPHER_CTX_new(), &EVP_CIPHER_CTX_free);
    // The spare 16 bytes keep the buffer non-empty when there is no cipher text, so the final step
    // has a valid place to point to.
    std::vector<std::uint8_t> vbPlain(cbCipher + 16);
    int cbPart = 0;
    int cbPlain = 0;
    // Header and entropy must be fed exactly as CryptProtectData fed them, or the tag will not
    // match.
    bool fDone =
        poContext != nullptr &&
        EVP_DecryptInit_ex(poContext.get(), EVP_aes_256_gcm(), nullptr, oKey.ab, pbNonce) == 1 &&
        EVP_DecryptUpdate(poContext.get(), nullptr, &cbPart, vbSealed.data(),
                          static_cast<int>(cbHeader)) == 1 &&
        (vbEntropy.empty() || EVP_DecryptUpdate(poContext.get(), nullptr, &cbPart, vbEntropy.data(),
                                                static_cast<int>(vbEntropy.size())) == 1);
    // The plain text produced here is still unverified and stays in the local buffer until the
    // final step succeeds.
    if (fDone && cbCipher > 0)
        fDone = EVP_DecryptUpdate(poContext.get(), vbPlain.data(), &cbPlain,
                                  vbSealed.data() + cbHeader, static_cast<int>(cbCipher)) == 1;
    std::uint8_t abTag[kTagLength];
    std::memcpy(abTag, vbSealed.data() + cbHeader + cbCipher, kTagLength);
    int cbFinal = 0;
    // The expected tag must be set before the final call, which compares it with the computed one
    // and fails on a difference.
    fDone = fDone &&
            EVP_CIPHER_CTX_ctrl(poContext.get(), EVP_CTRL_GCM_SET_TAG, kTagLength, abTag) == 1 &&
            EVP_DecryptFinal_ex(poContext.get(), vbPlain.data() + cbPlain, &cbFinal) == 1;
    if (!fDone)
    {
        // Wrong user, wrong entropy or damaged data: nothing of it is handed out.
        std::fill(vbPlain.begin(), vbPlain.end(), std::uint8_t{0});
        SetLastError(ERROR_INVALID_DATA);
        return FALSE;
    }
    // Cuts off the spare bytes, leaving the exact length of the data.
    vbPlain.resize(static_cast<std::size_t>(cbPlain) + static_cast<std::size_t>(cbFinal));
    vbData = std::move(vbPlain);
    // The description lies unencrypted in the header, but it is handed out only now that the tag
    // has vouched for it.
    if (psDescription != nullptr)
    {
        for (std::size_t i = 0; i < cchDescription; ++i)
            psDescription->push_back(static_cast<char16_t>(
                vbSealed[kFixedHeader + 2 * i] | (vbSealed[kFixedHeader + 2 * i + 1] << 8)));
    }
    return TRUE;
}

}  // namespace platform
