// UTF conversion and upper-casing for the platform services.
#include "platform/core/text.h"

#include <cstdint>
#include <cstdio>

namespace platform
{

namespace
{

// Converts between UTF-16 and UTF-8 and builds case-insensitive names on top of that. Both
// converters decode one code point at a time, put U+FFFD in place of what is malformed, and hand
// the result to an append helper that relies on a valid code point. Upper-casing works on single
// UTF-16 units, so a text never changes its length by it. Comparison and file-name escaping both
// go through that same unit mapping and therefore agree on which names are equal. No state is
// shared.
constexpr char32_t kReplacement = 0xFFFD;

// The lead byte carries the top bits and each following byte six more: U+4E2D gives E4 B8 AD.
// Surrogates and values above 0x10FFFF are not checked here; the caller must have replaced them.
void AppendUtf8(std::string& sOut, char32_t cCode)
{
    if (cCode < 0x80)
    {
        sOut.push_back(static_cast<char>(cCode));
    }
    else if (cCode < 0x800)
    {
        sOut.push_back(static_cast<char>(0xC0 | (cCode >> 6)));
        sOut.push_back(static_cast<char>(0x80 | (cCode & 0x3F)));
    }
    else if (cCode < 0x10000)
    {
        sOut.push_back(static_cast<char>(0xE0 | (cCode >> 12)));
        sOut.push_back(static_cast<char>(0x80 | ((cCode >> 6) & 0x3F)));
        sOut.push_back(static_cast<char>(0x80 | (cCode & 0x3F)));
    }
    else
    {
        sOut.push_back(static_cast<char>(0xF0 | (cCode >> 18)));
        sOut.push_back(static_cast<char>(0x80 | ((cCode >> 12) & 0x3F)));
        sOut.push_back(static_cast<char>(0x80 | ((cCode >> 6) & 0x3F)));
        sOut.push_back(static_cast<char>(0x80 | (cCode & 0x3F)));
    }
}

void AppendUtf16(std::u16string& sOut, char32_t cCode)
{
    if (cCode < 0x10000)
    {
        sOut.push_back(static_cast<char16_t>(cCode));
    }
    else
    {
        // The 20 bits left after the subtraction are split in two halves: U+1F600 leaves 0xF600,
        // which gives D83D and DE00.
        cCode -= 0x10000;
        sOut.push_back(static_cast<char16_t>(0xD800 + (cCode >> 10)));
        sOut.push_back(static_cast<char16_t>(0xDC00 + (cCode & 0x3FF)));
    }
}

}  // namespace

std::string Utf16ToUtf8(std::u16string_view sText)
{
    std::string sOut;
    sOut.reserve(sText.size());
    for (std::size_t i = 0; i < sText.size(); ++i)
    {
        char32_t cCode = sText[i];
        // The bounds test comes before the look at the next unit, so a high surrogate at the end
        // of the text falls through to the replacement below.
        if (cCode >= 0xD800 && cCode <= 0xDBFF && i + 1 < sText.size() && sText[i + 1] >= 0xDC00 &&
            sText[i + 1] <= 0xDFFF)
        {
            cCode = 0x10000 + ((cCode - 0xD800) << 10) + (sText[i + 1] - 0xDC00);
            ++i;
        }
        else if (cCode >= 0xD800 && cCode <= 0xDFFF)
        {
            cCode = kReplacement;
        }
        AppendUtf8(sOut, cCode);
    }
    return sOut;
}

std::u16string Utf8ToUtf16(std::string_view sText)
{
    std::u16string sOut;
    sOut.reserve(sText.size());
    std::size_t i = 0;
    while (i < sText.size())
    {
        const auto b0 = static_cast<std::uint8_t>(sText[i]);
        std::size_t cbSequence = 0;
        char32_t cCode = 0;
        // The smallest code point that needs a sequence of this length. It exposes overlong forms:
        // C0 80 decodes to 0, below 0x80.
        char32_t cMinimum = 0;
        if (b0 < 0x80)
        {
            cbSequence = 1;
            cCode = b0;
        }
        else if ((b0 & 0xE0) == 0xC0)
        {
            cbSequence = 2;
            cCode = b0 & 0x1F;
            cMinimum = 0x80;
        }
        else if ((b0 & 0xF0) == 0xE0)
        {
            cbSequence = 3;
            cCode = b0 & 0x0F;
            cMinimum = 0x800;
        }
        else if ((b0 & 0xF8) == 0xF0)
        {
            cbSequence = 4;
            cCode = b0 & 0x07;
            cMinimum = 0x10000;
        }
        // A length of 0 means that b0 cannot start a sequence: a stray continuation byte, or F8
        // and above. A sequence cut off by the end of the text is refused before its bytes are
        // read.
        bool bValid = cbSequence != 0 && i + cbSequence <= sText.size();
        for (std::size_t j = 1; bValid && j < cbSequence; ++j)
        {
            const auto b = static_cast<std::uint8_t>(sText[i + j]);
            if ((b & 0xC0) != 0x80)
                bValid = false;
            cCode = (cCode << 6) | (b & 0x3F);
        }
        // Encoded surrogates are refused too: ED A0 80 decodes to 0xD800 and ends as three U+FFFD.
        if (bValid &&
            (cCode < cMinimum || cCode > 0x10FFFF || (cCode >= 0xD800 && cCode <= 0xDFFF)))
            bValid = false;
        if (!bValid)
        {
            AppendUtf16(sOut, kReplacement);
            // Only one byte is skipped, so decoding resumes at the next one and a good character
            // after a broken sequence survives: E4 B8 41 gives U+FFFD, U+FFFD, "A".
            ++i;
            continue;
        }
        AppendUtf16(sOut, cCode);
        i += cbSequence;
    }
    return sOut;
}

char16_t UpperCaseUnit(char16_t c)
{
    if (c < 0x80)
        return (c >= u'a' && c <= u'z') ? static_cast<char16_t>(c - 0x20) : c;
    if (c >= 0xE0 && c <= 0xFE && c != 0xF7)  // Latin-1 small letters
        return static_cast<char16_t>(c - 0x20);
    if (c == 0xFF)
        return 0x178;
    if (c >= 0x100 && c <= 0x17F)  // Latin Extended-A: pairs of capital and small
    {
        // In these two runs the capitals are odd and the small letters even (0x13A becomes 0x139);
        // in the rest of the block it is the other way round (0x101 becomes 0x100).
        if ((c >= 0x139 && c <= 0x148) || (c >= 0x179 && c <= 0x17E))
            return (c % 2 == 0) ? static_cast<char16_t>(c - 1) : c;
        if (c == 0x131 || c == 0x138 || c == 0x149 || c == 0x17F)
            return c;  // dotless i, kra, apostrophe n and long s keep their form
        return (c % 2 == 1) ? static_cast<char16_t>(c - 1) : c;
    }
    if (c >= 0x3B1 && c <= 0x3C9 && c != 0x3C2)  // Greek small letters (not final sigma)
        return static_cast<char16_t>(c - 0x20);
    if (c >= 0x430 && c <= 0x44F)  // Cyrillic small letters
        return static_cast<char16_t>(c - 0x20);
    if (c >= 0x450 && c <= 0x45F)
        return static_cast<char16_t>(c - 0x50);
    return c;
}

std::u16string UpperCase(std::u16string_view sText)
{
    std::u16string sOut(sText);
    for (char16_t& c : sOut)
        c = UpperCaseUnit(c);
    return sOut;
}

int CompareUpperCase(std::u16string_view sLeft, std::u16string_view sRight)
{
    const std::size_t cUnits = sLeft.size() < sRight.size() ? sLeft.size() : sRight.size();
    for (std::size_t i = 0; i < cUnits; ++i)
    {
        const char16_t cLeft = UpperCaseUnit(sLeft[i]);
        const char16_t cRight = UpperCaseUnit(sRight[i]);
        if (cLeft != cRight)
            return cLeft < cRight ? -1 : 1;
    }
    // With a common beginning, the shorter text sorts first.
    if (sLeft.size() == sRight.size())
        return 0;
    return sLeft.size() < sRight.size() ? -1 : 1;
}

std::string EscapeForFileName(std::u16string_view sName)
{
    std::string sEscaped;
    // Upper-casing first gives names that differ only in case the same file name. The bytes are
    // taken as unsigned so that those from 0x80 up print as two hex digits.
    for (unsigned char c : Utf16ToUtf8(UpperCase(sName)))
    {
        if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
            c == '.' || c == '_' || c == '-')
        {
            sEscaped.push_back(static_cast<char>(c));
        }
        else
        {
            // Room for "%", two digits and the terminating null.
            char szCode[4];
            std::snprintf(szCode, sizeof szCode, "%%%02X", c);
            sEscaped += szCode;
        }
    }
    return sEscaped;
}

}  // namespace platform
