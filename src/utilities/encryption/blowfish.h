// BlowFish: the Blowfish block cipher (64-bit blocks, 16 rounds, tables from
// the digits of pi) over byte buffers, in place, in electronic codebook mode.
#pragma once

#include "platform/exports.h"
#include "utilities/utilitiesdll/bytebuffer.h"

#include <cstdint>
#include <memory>

/// Keys of any length are taken; only the first 72 bytes count. Data is a
/// whole number of 8-byte blocks, each read and written as two big-endian
/// 32-bit halves; no chaining, no IV, no padding. Copies own their tables.
class QDSUPPORT_API BlowFish
{
public:
    BlowFish();
    BlowFish(const BlowFish& oOther);
    BlowFish& operator=(const BlowFish& oOther);
    ~BlowFish();

    /// The initial tables; no key.
    void Reset();
    /// Resets, then runs the key schedule; an empty key leaves the initial tables.
    void SetPassword(const std::uint8_t* pbKey, std::uint32_t cbKey);
    void SetPassword(const ByteBuffer& vbKey);

    /// False, the data unchanged, for a length that is not a multiple of 8.
    bool EncryptData(std::uint8_t* pbData, std::uint32_t cbData);
    bool EncryptData(ByteBuffer& vbData);
    bool DecryptData(std::uint8_t* pbData, std::uint32_t cbData);
    bool DecryptData(ByteBuffer& vbData);

    bool IsKeyed() const { return m_fKeyed; }

private:
    void BlowFish_Encipher(std::uint32_t& uiLeft, std::uint32_t& uiRight) const;
    void BlowFish_Decipher(std::uint32_t& uiLeft, std::uint32_t& uiRight) const;
    std::uint32_t F(std::uint32_t ui) const;

    std::unique_ptr<std::uint32_t[]> m_puiP;       ///< 18 words
    std::unique_ptr<std::uint32_t[]> m_puiSBoxes;  ///< 4 x 256 words, one block
    bool m_fKeyed = false;
};
