// The Blowfish cipher: key schedule, the Feistel rounds and ECB over buffers.
#include "utilities/encryption/blowfish.h"

#include <algorithm>
#include <cstring>

namespace
{

constexpr std::size_t kPWords = 18;
constexpr std::size_t kSWords = std::size_t{4} * 256;
constexpr std::size_t kMaxKeyBytes = 72;

constexpr std::uint32_t s_auiInitial[kPWords + kSWords] = {
#define QD_BLOWFISH_ROW(...) __VA_ARGS__,
#include "utilities/encryption/blowfishtables.def"
#undef QD_BLOWFISH_ROW
};

std::uint32_t ReadBigEndian(const std::uint8_t* pb)
{
    return (static_cast<std::uint32_t>(pb[0]) << 24) | (static_cast<std::uint32_t>(pb[1]) << 16) |
           (static_cast<std::uint32_t>(pb[2]) << 8) | pb[3];
}

void WriteBigEndian(std::uint32_t ui, std::uint8_t* pb)
{
    pb[0] = static_cast<std::uint8_t>(ui >> 24);
    pb[1] = static_cast<std::uint8_t>(ui >> 16);
    pb[2] = static_cast<std::uint8_t>(ui >> 8);
    pb[3] = static_cast<std::uint8_t>(ui);
}

}  // namespace

BlowFish::BlowFish() : m_puiP(new std::uint32_t[kPWords]), m_puiSBoxes(new std::uint32_t[kSWords])
{
    Reset();
}

BlowFish::BlowFish(const BlowFish& oOther)
    : m_puiP(new std::uint32_t[kPWords]),
      m_puiSBoxes(new std::uint32_t[kSWords]),
      m_fKeyed(oOther.m_fKeyed)
{
    std::copy_n(oOther.m_puiP.get(), kPWords, m_puiP.get());
    std::copy_n(oOther.m_puiSBoxes.get(), kSWords, m_puiSBoxes.get());
}

BlowFish& BlowFish::operator=(const BlowFish& oOther)
{
    if (this != &oOther)
    {
        std::copy_n(oOther.m_puiP.get(), kPWords, m_puiP.get());
        std::copy_n(oOther.m_puiSBoxes.get(), kSWords, m_puiSBoxes.get());
        m_fKeyed = oOther.m_fKeyed;
    }
    return *this;
}

BlowFish::~BlowFish()
{
    // The keyed tables say something about the key: clear them.
    std::fill_n(m_puiP.get(), kPWords, 0u);
    std::fill_n(m_puiSBoxes.get(), kSWords, 0u);
}

void BlowFish::Reset()
{
    std::copy_n(s_auiInitial, kPWords, m_puiP.get());
    std::copy_n(s_auiInitial + kPWords, kSWords, m_puiSBoxes.get());
    m_fKeyed = false;
}

void BlowFish::SetPassword(const std::uint8_t* pbKey, std::uint32_t cbKey)
{
    Reset();
    if (pbKey == nullptr || cbKey == 0)
        return;
    const std::size_t cbUsed = std::min<std::size_t>(cbKey, kMaxKeyBytes);
    std::size_t iKey = 0;
    for (std::size_t i = 0; i < kPWords; ++i)
    {
        std::uint32_t uiWord = 0;
        for (int j = 0; j < 4; ++j)
        {
            uiWord = (uiWord << 8) | pbKey[iKey];
            iKey = (iKey + 1) % cbUsed;
        }
        m_puiP[i] ^= uiWord;
    }
    std::uint32_t uiLeft = 0;
    std::uint32_t uiRight = 0;
    for (std::size_t i = 0; i < kPWords; i += 2)
    {
        BlowFish_Encipher(uiLeft, uiRight);
        m_puiP[i] = uiLeft;
        m_puiP[i + 1] = uiRight;
    }
    for (std::size_t i = 0; i < kSWords; i += 2)
    {
        BlowFish_Encipher(uiLeft, uiRight);
        m_puiSBoxes[i] = uiLeft;
        m_puiSBoxes[i + 1] = uiRight;
    }
    m_fKeyed = true;
}

void BlowFish::SetPassword(const ByteBuffer& vbKey)
{
    SetPassword(vbKey.data(), static_cast<std::uint32_t>(vbKey.size()));
}

std::uint32_t BlowFish::F(std::uint32_t ui) const
{
    const std::uint32_t* puiS = m_puiSBoxes.get();
    return ((puiS[ui >> 24] + puiS[256 + ((ui >> 16) & 0xFF)]) ^ puiS[512 + ((ui >> 8) & 0xFF)]) +
           puiS[768 + (ui & 0xFF)];
}

void BlowFish::BlowFish_Encipher(std::uint32_t& uiLeft, std::uint32_t& uiRight) const
{
    std::uint32_t uiL = uiLeft;
    std::uint32_t uiR = uiRight;
    for (std::size_t i = 0; i < 16; ++i)
    {
        uiL ^= m_puiP[i];
        uiR ^= F(uiL);
        std::swap(uiL, uiR);
    }
    std::swap(uiL, uiR);
    uiR ^= m_puiP[16];
    uiL ^= m_puiP[17];
    uiLeft = uiL;
    uiRight = uiR;
}

void BlowFish::BlowFish_Decipher(std::uint32_t& uiLeft, std::uint32_t& uiRight) const
{
    std::uint32_t uiL = uiLeft;
    std::uint32_t uiR = uiRight;
    for (std::size_t i = 17; i > 1; --i)
    {
        uiL ^= m_puiP[i];
        uiR ^= F(uiL);
        std::swap(uiL, uiR);
    }
    std::swap(uiL, uiR);
    uiR ^= m_puiP[1];
    uiL ^= m_puiP[0];
    uiLeft = uiL;
    uiRight = uiR;
}

bool BlowFish::EncryptData(std::uint8_t* pbData, std::uint32_t cbData)
{
    if (cbData % 8 != 0)
        return false;
    for (std::uint32_t i = 0; i < cbData; i += 8)
    {
        std::uint32_t uiLeft = ReadBigEndian(pbData + i);
        std::uint32_t uiRight = ReadBigEndian(pbData + i + 4);
        BlowFish_Encipher(uiLeft, uiRight);
        WriteBigEndian(uiLeft, pbData + i);
        WriteBigEndian(uiRight, pbData + i + 4);
    }
    return true;
}

bool BlowFish::EncryptData(ByteBuffer& vbData)
{
    return EncryptData(vbData.data(), static_cast<std::uint32_t>(vbData.size()));
}

bool BlowFish::DecryptData(std::uint8_t* pbData, std::uint32_t cbData)
{
    if (cbData % 8 != 0)
        return false;
    for (std::uint32_t i = 0; i < cbData; i += 8)
    {
        std::uint32_t uiLeft = ReadBigEndian(pbData + i);
        std::uint32_t uiRight = ReadBigEndian(pbData + i + 4);
        BlowFish_Decipher(uiLeft, uiRight);
        WriteBigEndian(uiLeft, pbData + i);
        WriteBigEndian(uiRight, pbData + i + 4);
    }
    return true;
}

bool BlowFish::DecryptData(ByteBuffer& vbData)
{
    return DecryptData(vbData.data(), static_cast<std::uint32_t>(vbData.size()));
}
