// DataEncrypter over the platform's data protection; the simple obscuring and
// DataObscurer's mapping.
#include "utilities/encryption/dataencrypter.h"

#include "platform/dataprotection/dataprotection.h"
#include "utilities/debuggingandexceptions/velkorexception.h"

#include <vector>

namespace
{

// The entropy of every protect and unprotect call: three words as UTF-16LE
// (10, 10 and 12 bytes) with one separator byte after each of the first two.
const ByteBuffer& Entropy()
{
    static const ByteBuffer s_vbEntropy = []
    {
        ByteBuffer vbEntropy;
        const auto Append = [&vbEntropy](const char16_t* pszWord)
        {
            for (const char16_t* p = pszWord; *p != 0; ++p)
            {
                vbEntropy.push_back(static_cast<BYTE>(*p & 0xFF));
                vbEntropy.push_back(static_cast<BYTE>(*p >> 8));
            }
        };
        Append(u"Queue");
        vbEntropy.push_back(0x7C);
        Append(u"Tray5");
        vbEntropy.push_back(0x7C);
        Append(u"Staple");
        return vbEntropy;
    }();
    return s_vbEntropy;
}

// The key table of the simple obscuring.
constexpr BYTE kSimpleKey[DataEncrypter::kSimpleKeyLength] = {
    0x5B, 0x13, 0xC7, 0x2E, 0x91, 0x4A, 0xF0, 0x3D, 0x68, 0xB5, 0x07, 0xDC, 0x72, 0x1F, 0xA9,
    0x36, 0xE4, 0x8B, 0x50, 0x2C, 0x9D, 0x61, 0xFA, 0x15, 0xC3, 0x4E, 0xB8, 0x27, 0x84, 0xD1};

ByteBuffer SimpleObscuring(const CVString& sText)
{
    ByteBuffer vbOut;
    const std::size_t cUnits = static_cast<std::size_t>(sText.GetLength());
    for (std::size_t i = 0; i < cUnits && i < DataEncrypter::kSimpleKeyLength; ++i)
        vbOut.push_back(static_cast<BYTE>((sText[static_cast<int>(i)] & 0xFF) ^ kSimpleKey[i]));
    return vbOut;
}

// DataObscurer's rearrangement: the two middle nibbles of a unit change
// places, as do the two nibbles of a byte; each is its own inverse.
std::uint16_t SwapMiddleNibbles(std::uint16_t u)
{
    return static_cast<std::uint16_t>((u & 0xF00F) | ((u & 0x0F00) >> 4) | ((u & 0x00F0) << 4));
}

std::uint8_t SwapNibbles(std::uint8_t b)
{
    return static_cast<std::uint8_t>((b >> 4) | (b << 4));
}

constexpr std::int32_t kStringPositionOffset = 7;

}  // namespace

DataEncrypter::DataEncrypter() : m_vbEntropy(Entropy()) {}

ByteBuffer DataEncrypter::EncryptBytes(const ByteBuffer& vbData)
{
    std::vector<std::uint8_t> vbSealed;
    if (!platform::CryptProtectData(vbData, u"JBA", Entropy(), 0, vbSealed))
        QD_THROW(ExceptionDataEncrypterFailure);
    return ByteBuffer(vbSealed.begin(), vbSealed.end());
}

ByteBuffer DataEncrypter::DecryptBytes(const ByteBuffer& vbData)
{
    std::vector<std::uint8_t> vbPlain;
    if (!platform::CryptUnprotectData(vbData, nullptr, Entropy(),
                                      platform::CRYPTPROTECT_UI_FORBIDDEN, vbPlain))
        QD_THROW(ExceptionDataEncrypterFailure);
    return ByteBuffer(vbPlain.begin(), vbPlain.end());
}

ByteBuffer DataEncrypter::EncryptString(const CVString& sText)
{
    ByteBuffer vbUnits;
    for (int i = 0; i < sText.GetLength(); ++i)
    {
        vbUnits.push_back(static_cast<BYTE>(sText[i] & 0xFF));
        vbUnits.push_back(static_cast<BYTE>(sText[i] >> 8));
    }
    return EncryptBytes(vbUnits);
}

CVString DataEncrypter::DecryptString(const ByteBuffer& vbData)
{
    return DecryptBytes(vbData).getAsStringValue();
}

ByteBuffer DataEncrypter::EncryptStringWithVelkorSimple1(const CVString& sText)
{
    return SimpleObscuring(sText);
}

ByteBuffer DataEncrypter::DecryptStringWithVelkorSimple1(const CVString& sText)
{
    return SimpleObscuring(sText);
}

char DataObscurer::ObscureUnobscureChar(char ch, std::int32_t iPosition)
{
    const auto b = static_cast<std::uint8_t>(ch);
    if (b == 0 || b == '"')
        return ch;
    const std::uint8_t bKey = static_cast<std::uint8_t>(iPosition & 0x0F);
    const std::uint8_t bMapped =
        static_cast<std::uint8_t>(SwapNibbles(b) ^ static_cast<std::uint8_t>(bKey | (bKey << 4)));
    return bMapped == 0 || bMapped == '"' ? ch : static_cast<char>(bMapped);
}

char16_t DataObscurer::ObscureUnobscureWchar(char16_t ch, std::int32_t iPosition)
{
    if (ch == 0 || ch == u'"')
        return ch;
    const std::uint16_t uKey = static_cast<std::uint16_t>(iPosition & 0x0F);
    const std::uint16_t uMask =
        static_cast<std::uint16_t>(uKey | (uKey << 4) | (uKey << 8) | (uKey << 12));
    const std::uint16_t uMapped = static_cast<std::uint16_t>(SwapMiddleNibbles(ch) ^ uMask);
    return uMapped == 0 || uMapped == u'"' ? ch : static_cast<char16_t>(uMapped);
}

CVString DataObscurer::ObscureUnobscureCVString(const CVString& sText)
{
    std::u16string sOut;
    for (int i = 0; i < sText.GetLength(); ++i)
        sOut.push_back(ObscureUnobscureWchar(sText[i], i + kStringPositionOffset));
    return CVString(sOut.c_str(), static_cast<int>(sOut.size()));
}
