// Fuzz target of decryption and data unprotection: every protected secret the
// driver keeps (passcodes, account identifiers) comes back from the registry
// or a file, where it may have been damaged or replaced. The first byte
// chooses the reader:
//   0  the rest as protected data, opened by the data encrypter (bytes and text)
//   1  the rest as the payload, description and entropy of data that is
//      sealed here and then changed at the positions the input names: it
//      opens only when unchanged, and then to the payload
//   2  the rest as a pass-phrase length byte, the pass phrase and data in the
//      salted AES format, decrypted whole and in chunks of the input's sizes
//      (both agree when both succeed)
//   3  the rest as a key length byte, the key and Blowfish blocks
//   4  the rest as text of the simple obscuring, which is its own inverse
#include "fuzzmachineroot.h"
#include "platform/dataprotection/dataprotection.h"
#include "utilities/debuggingandexceptions/velkorexception.h"
#include "utilities/encryption/blowfish.h"
#include "utilities/encryption/dataencrypter.h"
#include "utilities/encryption/openssl.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <string>
#include <vector>

namespace
{

void Check(bool bCondition)
{
    if (!bCondition)
        std::abort();
}

void OpenProtected(const ByteBuffer& oData)
{
    const DataEncrypter oEncrypter;
    try
    {
        DataEncrypter::DecryptBytes(oData);
    }
    catch (const VelkorException&)
    {
        // Damaged data, or data of another user or entropy.
    }
    try
    {
        DataEncrypter::DecryptString(oData);
    }
    catch (const VelkorException&)
    {
        // As above.
    }
}

// Payload length byte, payload, description length byte, description
// (UTF-16LE), entropy length byte, entropy, then pairs (position, XOR) that
// change the sealed bytes.
void SealAndChange(std::span<const std::uint8_t> vbInput)
{
    std::size_t i = 0;
    const auto Take = [&](std::size_t cbWanted)
    {
        const std::size_t cb = std::min(cbWanted, vbInput.size() - i);
        const std::span<const std::uint8_t> v = vbInput.subspan(i, cb);
        i += cb;
        return v;
    };
    const auto TakeCounted = [&]() { return Take(i < vbInput.size() ? vbInput[i++] : 0); };
    const std::span<const std::uint8_t> vbPayload = TakeCounted();
    const std::span<const std::uint8_t> vbDescription = TakeCounted();
    const std::span<const std::uint8_t> vbEntropy = TakeCounted();
    std::u16string sDescription;
    for (std::size_t k = 0; k + 1 < vbDescription.size(); k += 2)
        sDescription.push_back(
            static_cast<char16_t>(vbDescription[k] | (vbDescription[k + 1] << 8)));
    std::vector<std::uint8_t> vbSealed;
    Check(platform::CryptProtectData(vbPayload, sDescription, vbEntropy, 0, vbSealed) != FALSE);
    bool fChanged = false;
    while (i + 1 < vbInput.size())
    {
        const std::size_t iAt = vbInput[i] % (vbSealed.size() + 1);
        const std::uint8_t bXor = vbInput[i + 1];
        i += 2;
        if (iAt == vbSealed.size())
            vbSealed.push_back(bXor);  // a byte more
        else if (bXor == 0)
            vbSealed.resize(iAt);  // cut short
        else
            vbSealed[iAt] ^= bXor;
        fChanged = true;
    }
    std::u16string sBack;
    std::vector<std::uint8_t> vbBack;
    const BOOL fOpened = platform::CryptUnprotectData(vbSealed, &sBack, vbEntropy,
                                                      platform::CRYPTPROTECT_UI_FORBIDDEN, vbBack);
    if (!fChanged)
        Check(fOpened != FALSE && sBack == sDescription &&
              std::equal(vbBack.begin(), vbBack.end(), vbPayload.begin(), vbPayload.end()));
    if (fOpened == FALSE)
        Check(vbBack.empty() && sBack.empty());
}

void DecryptSalted(std::span<const std::uint8_t> vbInput)
{
    if (vbInput.empty())
        return;
    const std::size_t cbPass = std::min<std::size_t>(vbInput[0], vbInput.size() - 1);
    CVString sPass;
    for (std::size_t k = 0; k < cbPass; ++k)
        sPass += static_cast<char16_t>(vbInput[1 + k]);
    const ByteBuffer oData(vbInput.begin() + 1 + static_cast<std::ptrdiff_t>(cbPass),
                           vbInput.end());
    OpenSSL oWhole(false, 1);
    const ByteBuffer oPlain = oWhole.DecryptString(sPass, oData);
    const bool fWhole = oWhole.GetError(true) == 0;

    // The same data in chunks whose sizes come from the data's own bytes.
    OpenSSL oChunks(false, 1);
    ByteBuffer oJoined;
    bool fChunks = true;
    std::size_t iAt = 0;
    do
    {
        const std::size_t cbChunk =
            std::min<std::size_t>(iAt < oData.size() ? 1 + oData[iAt] % 37 : 0, oData.size() - iAt);
        const bool fLast = iAt + cbChunk >= oData.size();
        ByteBuffer oOut;
        if (!oChunks.DecryptByteBuffer(oData.data() + iAt, static_cast<int>(cbChunk), oOut, sPass,
                                       fLast))
        {
            fChunks = false;
            break;
        }
        oJoined.insert(oJoined.end(), oOut.begin(), oOut.end());
        iAt += cbChunk;
    } while (iAt < oData.size());
    if (fWhole && fChunks && !oPlain.empty())
        Check(oJoined == oPlain);
}

void DecryptBlowfish(std::span<const std::uint8_t> vbInput)
{
    if (vbInput.empty())
        return;
    const std::size_t cbKey = std::min<std::size_t>(vbInput[0], vbInput.size() - 1);
    BlowFish oCipher;
    oCipher.SetPassword(vbInput.data() + 1, static_cast<std::uint32_t>(cbKey));
    ByteBuffer oData(vbInput.begin() + 1 + static_cast<std::ptrdiff_t>(cbKey), vbInput.end());
    const ByteBuffer oOriginal = oData;
    if (oCipher.DecryptData(oData))
    {
        Check(oCipher.EncryptData(oData));
        Check(oData == oOriginal);
    }
    else
    {
        Check(oData == oOriginal && oData.size() % 8 != 0);
    }
}

void Unobscure(std::span<const std::uint8_t> vbInput)
{
    CVString sText;
    for (std::size_t k = 0; k + 1 < vbInput.size(); k += 2)
        sText += static_cast<char16_t>(vbInput[k] | (vbInput[k + 1] << 8));
    const CVString sTwice =
        DataObscurer::ObscureUnobscureCVString(DataObscurer::ObscureUnobscureCVString(sText));
    Check(sTwice == sText);
    DataEncrypter::DecryptStringWithVelkorSimple1(sText);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* pbData, std::size_t nSize)
{
    qdfuzz::EnsureMachineRoot("decryption");
    if (nSize == 0)
        return 0;
    const std::span<const std::uint8_t> vbRest(pbData + 1, nSize - 1);
    switch (pbData[0] % 5)
    {
        case 0:
            OpenProtected(ByteBuffer(vbRest.begin(), vbRest.end()));
            break;
        case 1:
            SealAndChange(vbRest);
            break;
        case 2:
            DecryptSalted(vbRest);
            break;
        case 3:
            DecryptBlowfish(vbRest);
            break;
        default:
            Unobscure(vbRest);
            break;
    }
    return 0;
}
