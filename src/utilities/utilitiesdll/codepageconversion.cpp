// Windows-1252 tables and UTF-8 coding.
#include "utilities/utilitiesdll/codepageconversion.h"

#include <algorithm>
#include <array>

namespace
{

// Units of the bytes 80..9F; the rest of the code page is the identity.
constexpr std::array<char16_t, 32> s_aWindows1252High = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,  // 80..87
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,  // 88..8F
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,  // 90..97
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,  // 98..9F
};

constexpr char16_t s_chReplacement = 0xFFFD;

bool IsHighSurrogate(char16_t ch)
{
    return ch >= 0xD800 && ch <= 0xDBFF;
}
bool IsLowSurrogate(char16_t ch)
{
    return ch >= 0xDC00 && ch <= 0xDFFF;
}

void AppendCodePoint(std::u16string& sOut, char32_t cp)
{
    if (cp < 0x10000)
    {
        sOut.push_back(static_cast<char16_t>(cp));
    }
    else
    {
        cp -= 0x10000;
        sOut.push_back(static_cast<char16_t>(0xD800 + (cp >> 10)));
        sOut.push_back(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
    }
}

void AppendUtf8(std::string& sOut, char32_t cp)
{
    if (cp < 0x80)
    {
        sOut.push_back(static_cast<char>(cp));
    }
    else if (cp < 0x800)
    {
        sOut.push_back(static_cast<char>(0xC0 | (cp >> 6)));
        sOut.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    }
    else if (cp < 0x10000)
    {
        sOut.push_back(static_cast<char>(0xE0 | (cp >> 12)));
        sOut.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        sOut.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    }
    else
    {
        sOut.push_back(static_cast<char>(0xF0 | (cp >> 18)));
        sOut.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
        sOut.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        sOut.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    }
}

}  // namespace

char16_t CodePageConversion::AnsiByteToUnit(std::uint8_t byValue)
{
    if (byValue >= 0x80 && byValue <= 0x9F)
        return s_aWindows1252High[byValue - 0x80];
    return static_cast<char16_t>(byValue);
}

bool CodePageConversion::UnitToAnsiByte(char16_t chUnit, std::uint8_t& byOut)
{
    if (chUnit < 0x80 || (chUnit >= 0xA0 && chUnit <= 0xFF))
    {
        byOut = static_cast<std::uint8_t>(chUnit);
        return true;
    }
    for (std::size_t i = 0; i < s_aWindows1252High.size(); ++i)
    {
        if (s_aWindows1252High[i] == chUnit)
        {
            byOut = static_cast<std::uint8_t>(0x80 + i);
            return true;
        }
    }
    byOut = '?';
    return false;
}

std::u16string CodePageConversion::AnsiToUtf16(std::string_view sAnsi)
{
    std::u16string sOut(sAnsi.size(), u'\0');
    AnsiToUtf16(sAnsi, sOut.data());
    return sOut;
}

void CodePageConversion::AnsiToUtf16(std::string_view sAnsi, char16_t* pchOut)
{
    for (const char ch : sAnsi)
        *pchOut++ = AnsiByteToUnit(static_cast<std::uint8_t>(ch));
}

std::string CodePageConversion::Utf16ToAnsi(std::u16string_view sText)
{
    std::string sOut(sText.size(), '\0');
    Utf16ToAnsi(sText, sOut.data());
    return sOut;
}

void CodePageConversion::Utf16ToAnsi(std::u16string_view sText, char* pchOut)
{
    for (const char16_t ch : sText)
    {
        std::uint8_t by = 0;
        UnitToAnsiByte(ch, by);
        *pchOut++ = static_cast<char>(by);
    }
}

std::u16string CodePageConversion::Utf8ToUtf16(std::string_view sUtf8)
{
    std::u16string sOut;
    sOut.reserve(sUtf8.size());
    const auto* p = reinterpret_cast<const std::uint8_t*>(sUtf8.data());
    const std::size_t n = sUtf8.size();
    std::size_t i = 0;
    while (i < n)
    {
        const std::uint8_t b0 = p[i];
        if (b0 < 0x80)
        {
            // A run of ASCII is widened in one step.
            std::size_t j = i + 1;
            while (j < n && p[j] < 0x80)
                ++j;
            const std::size_t uAt = sOut.size();
            sOut.resize(uAt + (j - i));
            std::copy(p + i, p + j, sOut.begin() + static_cast<std::ptrdiff_t>(uAt));
            i = j;
            continue;
        }
        // Lead byte: number of continuation bytes and the allowed range of the
        // first one (which excludes overlong forms, surrogates and > U+10FFFF).
        int iTrail = 0;
        std::uint8_t byLow = 0x80, byHigh = 0xBF;
        char32_t cp = 0;
        if (b0 >= 0xC2 && b0 <= 0xDF)
        {
            iTrail = 1;
            cp = b0 & 0x1F;
        }
        else if (b0 >= 0xE0 && b0 <= 0xEF)
        {
            iTrail = 2;
            cp = b0 & 0x0F;
            if (b0 == 0xE0)
                byLow = 0xA0;
            else if (b0 == 0xED)
                byHigh = 0x9F;
        }
        else if (b0 >= 0xF0 && b0 <= 0xF4)
        {
            iTrail = 3;
            cp = b0 & 0x07;
            if (b0 == 0xF0)
                byLow = 0x90;
            else if (b0 == 0xF4)
                byHigh = 0x8F;
        }
        else
        {
            sOut.push_back(s_chReplacement);
            ++i;
            continue;
        }
        std::size_t j = i + 1;
        bool bValid = true;
        for (int k = 0; k < iTrail; ++k, ++j)
        {
            const std::uint8_t lo = k == 0 ? byLow : 0x80;
            const std::uint8_t hi = k == 0 ? byHigh : 0xBF;
            if (j >= n || p[j] < lo || p[j] > hi)
            {
                bValid = false;
                break;
            }
            cp = (cp << 6) | (p[j] & 0x3F);
        }
        if (!bValid)
        {
            // The lead byte and the well-formed continuation bytes before the
            // fault form one ill-formed subpart.
            sOut.push_back(s_chReplacement);
            i = j;
            continue;
        }
        AppendCodePoint(sOut, cp);
        i = j;
    }
    return sOut;
}

std::string CodePageConversion::Utf16ToUtf8(std::u16string_view sText)
{
    // The leading run of ASCII (most names and values are nothing else) is
    // copied one unit to one byte; the rest is encoded unit by unit.
    std::size_t uAscii = 0;
    while (uAscii < sText.size() && sText[uAscii] < 0x80)
        ++uAscii;
    std::string sOut(uAscii, '\0');
    for (std::size_t i = 0; i < uAscii; ++i)
        sOut[i] = static_cast<char>(sText[i]);
    if (uAscii == sText.size())
        return sOut;
    sOut.reserve(sText.size() + (sText.size() - uAscii) * 2);
    for (std::size_t i = uAscii; i < sText.size(); ++i)
    {
        const char16_t ch = sText[i];
        if (IsHighSurrogate(ch) && i + 1 < sText.size() && IsLowSurrogate(sText[i + 1]))
        {
            const char32_t cp = 0x10000 + ((static_cast<char32_t>(ch) - 0xD800) << 10) +
                                (static_cast<char32_t>(sText[i + 1]) - 0xDC00);
            AppendUtf8(sOut, cp);
            ++i;
        }
        else if (IsHighSurrogate(ch) || IsLowSurrogate(ch))
        {
            AppendUtf8(sOut, s_chReplacement);
        }
        else
        {
            AppendUtf8(sOut, ch);
        }
    }
    return sOut;
}

bool CodePageConversion::Utf16ToCodePage(std::u16string_view sText, unsigned uiCodePage,
                                         std::string& sOut)
{
    switch (uiCodePage)
    {
        case s_uiAnsi:
        case s_uiWindows1252:
            sOut = Utf16ToAnsi(sText);
            return true;
        case s_uiUsAscii:
            sOut.clear();
            sOut.reserve(sText.size());
            for (const char16_t ch : sText)
                sOut.push_back(ch < 0x80 ? static_cast<char>(ch) : '?');
            return true;
        case s_uiUtf8:
            sOut = Utf16ToUtf8(sText);
            return true;
        default:
            return false;
    }
}
