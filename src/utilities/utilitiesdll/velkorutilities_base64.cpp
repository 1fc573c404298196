// VelkorUtilities: Base64.
#include "utilities/debuggingandexceptions/velkorexception.h"
#include "utilities/utilitiesdll/velkorutilities.h"

#include <algorithm>
#include <climits>

namespace VelkorUtilities
{

// ---------------------------------------------------------------------------
// Base64

namespace
{

constexpr char16_t s_aAlphabet[] =
    u"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

int Base64Value(char16_t ch)
{
    if (ch >= u'A' && ch <= u'Z')
        return ch - u'A';
    if (ch >= u'a' && ch <= u'z')
        return ch - u'a' + 26;
    if (ch >= u'0' && ch <= u'9')
        return ch - u'0' + 52;
    if (ch == u'+')
        return 62;
    if (ch == u'/')
        return 63;
    return -1;
}

}  // namespace

int Base64EncodeGetRequiredLength(int iBytes, DWORD dwFlags)
{
    if (iBytes < 0 || static_cast<long long>(iBytes) * 4 > INT_MAX)
        QD_THROW(ExceptionInvalidArgument);
    int iLength = iBytes * 4 / 3;
    if ((dwFlags & BASE64_FLAG_NOPAD) == 0)
        iLength += iBytes % 3;
    const int iLines = iLength / 76;
    const int iOnLine = iLength % 76;
    if (iOnLine % 4 != 0)
        iLength += 4 - iOnLine % 4;
    if ((dwFlags & BASE64_FLAG_NOCRLF) == 0)
        iLength += 2 * (iLines + 1);
    return iLength;
}

int Base64DecodeGetRequiredLength(int iCharacters)
{
    return iCharacters;
}

BOOL Base64Encode(const BYTE* pbData, int iBytes, char16_t* pchOut, int* pnOutLength, DWORD dwFlags)
{
    if (pbData == nullptr || pchOut == nullptr || pnOutLength == nullptr || iBytes < 0)
        return FALSE;
    if (*pnOutLength < Base64EncodeGetRequiredLength(iBytes, dwFlags))
        return FALSE;
    const bool bLineBreaks = (dwFlags & BASE64_FLAG_NOCRLF) == 0;
    char16_t* pch = pchOut;
    const int iGroups = iBytes / 3;
    const BYTE* pb = pbData;
    // Whole groups, 19 (76 characters) a line; a line break after every line,
    // the last (possibly empty) one included, and the very last one taken back.
    int iWritten = 0;
    bool bAnyBreak = false;
    for (int iLine = 0; iLine <= iGroups / 19; ++iLine)
    {
        const int iOnLine = std::min(19, iGroups - iWritten);
        for (int g = 0; g < iOnLine; ++g, pb += 3)
        {
            const std::uint32_t ui = (pb[0] << 16) | (pb[1] << 8) | pb[2];
            *pch++ = s_aAlphabet[(ui >> 18) & 0x3F];
            *pch++ = s_aAlphabet[(ui >> 12) & 0x3F];
            *pch++ = s_aAlphabet[(ui >> 6) & 0x3F];
            *pch++ = s_aAlphabet[ui & 0x3F];
        }
        iWritten += iOnLine;
        if (bLineBreaks)
        {
            *pch++ = u'\r';
            *pch++ = u'\n';
            bAnyBreak = true;
        }
    }
    if (bAnyBreak)
        pch -= 2;
    const int iRest = iBytes % 3;
    if (iRest > 0)
    {
        const std::uint32_t ui = (pb[0] << 16) | (iRest == 2 ? pb[1] << 8 : 0);
        *pch++ = s_aAlphabet[(ui >> 18) & 0x3F];
        *pch++ = s_aAlphabet[(ui >> 12) & 0x3F];
        if (iRest == 2)
            *pch++ = s_aAlphabet[(ui >> 6) & 0x3F];
        if ((dwFlags & BASE64_FLAG_NOPAD) == 0)
        {
            *pch++ = u'=';
            if (iRest == 1)
                *pch++ = u'=';
        }
    }
    *pnOutLength = static_cast<int>(pch - pchOut);
    return TRUE;
}

BOOL Base64Decode(const char16_t* pchText, int iCharacters, BYTE* pbOut, int* pnOutLength)
{
    if (pchText == nullptr || pnOutLength == nullptr)
        return FALSE;
    const int iAvailable = pbOut == nullptr ? 0 : *pnOutLength;
    bool bFits = pbOut != nullptr;
    long long llTotal = 0;
    std::uint32_t uiBits = 0;
    int iInGroup = 0;
    auto fnFlush = [&]()
    {
        // A group of n characters carries n * 6 / 8 whole bytes.
        const int iBytes = iInGroup * 6 / 8;
        if (bFits && llTotal + iBytes <= iAvailable)
        {
            const std::uint32_t ui = uiBits << (6 * (4 - iInGroup));
            for (int i = 0; i < iBytes; ++i)
                pbOut[llTotal + i] = static_cast<BYTE>(ui >> (16 - 8 * i));
        }
        else
        {
            bFits = false;
        }
        llTotal += iBytes;
        uiBits = 0;
        iInGroup = 0;
    };
    for (int i = 0; i < iCharacters && pchText[i] != 0; ++i)
    {
        const int iValue = Base64Value(pchText[i]);
        if (iValue < 0)
            continue;  // line breaks, padding and anything else outside the alphabet
        uiBits = (uiBits << 6) | static_cast<std::uint32_t>(iValue);
        if (++iInGroup == 4)
            fnFlush();
    }
    if (iInGroup > 0)
        fnFlush();
    *pnOutLength = static_cast<int>(std::min<long long>(llTotal, INT_MAX));
    return bFits ? TRUE : FALSE;
}

}  // namespace VelkorUtilities
