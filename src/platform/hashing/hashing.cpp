// Message digests over OpenSSL's libcrypto.
#include "platform/hashing/hashing.h"

#include "platform/core/lasterror.h"

#include <openssl/evp.h>

namespace platform
{

BOOL HashData(HashAlgorithmEnum eAlgorithm, std::span<const std::uint8_t> vbData,
              std::vector<std::uint8_t>& vbDigest)
{
    // Cleared before any check, so both failure paths leave the caller with an empty digest.
    vbDigest.clear();
    const EVP_MD* poDigest = nullptr;
    // There is no default case: a value cast from outside the enum leaves poDigest null and is
    // refused below.
    switch (eAlgorithm)
    {
        case CALG_MD5:
            poDigest = EVP_md5();
            break;
        case CALG_SHA1:
            poDigest = EVP_sha1();
            break;
        case CALG_SHA_256:
            poDigest = EVP_sha256();
            break;
    }
    if (poDigest == nullptr)
    {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    unsigned char abDigest[EVP_MAX_MD_SIZE];
    unsigned int cbDigest = 0;
    // An empty span may have a null data pointer; this byte gives EVP_Digest a valid address, and
    // with length 0 it is not read.
    static const unsigned char s_bEmpty = 0;
    if (EVP_Digest(vbData.empty() ? &s_bEmpty : vbData.data(), vbData.size(), abDigest, &cbDigest,
                   poDigest, nullptr) != 1)
    {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    vbDigest.assign(abDigest, abDigest + cbDigest);
    return TRUE;
}

}  // namespace platform
