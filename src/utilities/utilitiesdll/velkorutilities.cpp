// VelkorUtilities: formatting, code-page conversion, and searching, replacing
// and splitting text.
#include "utilities/utilitiesdll/velkorutilities.h"

#include "platform/core/lasterror.h"
#include "platform/core/systemmessage.h"
#include "platform/paths/windowspath.h"
#include "utilities/utilitiesdll/codepageconversion.h"
#include "utilities/utilitiesdll/cvstringformatter_internal.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <new>
#include <string>

namespace VelkorUtilities
{

// ---------------------------------------------------------------------------
// Formatting

namespace
{

CVString FormatToString(const char16_t* pszFormat, CVStringFormatArgs oArgs)
{
    CVStringFormatBuffer oOut;
    FormatWithArgs(oOut, pszFormat, oArgs);
    // Checked before the size is narrowed to int for the CVString constructor. The exception
    // passes through formatStringV, while SafeFormatStringV turns it into an empty string.
    if (oOut.GetSize() > static_cast<std::size_t>(INT_MAX / 2))
        throw std::bad_alloc();
    return CVString(oOut.GetData(), static_cast<int>(oOut.GetSize()));
}

}  // namespace

CVString SafeFormatStringV(const char16_t* pszFormat, CVStringFormatArgs oArgs) noexcept
{
    try
    {
        return FormatToString(pszFormat, oArgs);
    }
    catch (...)
    {
    }
    return CVString();
}

CVString SafeFormatStringV(const char* pszFormat, CVStringFormatArgs oArgs) noexcept
{
    try
    {
        // Widening happens inside the try because it can throw too, and the local keeps the
        // widened text alive while the formatter reads it.
        const CVString sFormat(pszFormat);
        return FormatToString(sFormat, oArgs);
    }
    catch (...)
    {
    }
    return CVString();
}

CVString SafeFormatString(const char16_t* pszFormat, CVStringFormatArgs& oArgs) noexcept
{
    CVString sResult = SafeFormatStringV(pszFormat, oArgs);
    // The caller's list is emptied even when formatting failed, since SafeFormatStringV reports
    // failure only as an empty string.
    oArgs = CVStringFormatArgs();
    return sResult;
}

CVString formatStringV(const char16_t* pszFormat, CVStringFormatArgs oArgs)
{
    return FormatToString(pszFormat, oArgs);
}

CVString formatStringV(const char* pszFormat, CVStringFormatArgs oArgs)
{
    const CVString sFormat(pszFormat);
    return FormatToString(sFormat, oArgs);
}

CVString formatString(const char16_t* pszFormat, CVStringFormatArgs& oArgs)
{
    CVString sResult = FormatToString(pszFormat, oArgs);
    // Reached only on success: when formatting throws, the caller's list keeps its arguments.
    oArgs = CVStringFormatArgs();
    return sResult;
}

CVString FormatLastErrorDisplayString(DWORD dwCode, bool bPrefix)
{
    std::u16string sMessage;
    const bool fFound = platform::GetSystemMessageText(dwCode, sMessage);
    if (!fFound)
        platform::SetLastError(dwCode);
    CVString sResult = bPrefix ? CVString(u"GetLastError()") : CVString();
    const char16_t* pszShown = fFound ? sMessage.c_str() : u"Unknown value";
    // Code 5 gives "GetLastError() = 5/0x5: " and the message with the prefix, or "5/0x5: " and
    // the message without it. Code 0 shows no number.
    if (dwCode != 0)
        sResult +=
            CVString::Format(u"%s%lu/0x%lx: %s", bPrefix ? u" = " : u"", dwCode, dwCode, pszShown);
    else
        sResult += CVString::Format(u"%s%s", bPrefix ? u": " : u"", pszShown);
    return sResult;
}

CVString GetDisplayableFileVersion(std::uint64_t uiVersion)
{
    // Each shift brings one part to the low 16 bits and the WORD cast drops what lies above it, so
    // 0x0001000200030004 shows as 1.2.3.4.
    return CVString::Format(u"%ld.%ld.%ld.%ld", static_cast<WORD>(uiVersion >> 48),
                            static_cast<WORD>(uiVersion >> 32), static_cast<WORD>(uiVersion >> 16),
                            static_cast<WORD>(uiVersion));
}

// ---------------------------------------------------------------------------
// Code-page conversion

int WideCharStrToMultiByteStr(const char16_t* pszText, char* pszOut, std::size_t nSize)
{
    if (pszText == nullptr)
        return 0;
    std::size_t nUnits = 0;
    while (pszText[nUnits] != 0)
        ++nUnits;
    // Sizes are counted as one output byte per UTF-16 unit plus the terminator, so "abc" needs 4.
    // The buffer check and the returned count both rest on that ratio.
    const std::size_t nNeeded = nUnits + 1;
    if (nNeeded > static_cast<std::size_t>(INT_MAX))
        return 0;
    // A null output is a size query, answered only when nSize is 0 as well; a null output with a
    // size is refused.
    if (pszOut == nullptr)
        return nSize == 0 ? static_cast<int>(nNeeded) : 0;
    if (nSize < nNeeded)
        return 0;
    CodePageConversion::Utf16ToAnsi(std::u16string_view(pszText, nNeeded), pszOut);
    pszOut[nNeeded - 1] = 0;
    return static_cast<int>(nNeeded);
}

int MultiByteStrToWideCharStr(const char* pszText, char16_t* pszOut, std::size_t nCount)
{
    if (pszText == nullptr)
        return 0;
    // The mirror of the function above, with one UTF-16 unit per input byte plus the terminator;
    // nCount is in units, not bytes.
    const std::size_t nNeeded = std::strlen(pszText) + 1;
    if (nNeeded > static_cast<std::size_t>(INT_MAX))
        return 0;
    if (pszOut == nullptr)
        return nCount == 0 ? static_cast<int>(nNeeded) : 0;
    if (nCount < nNeeded)
        return 0;
    CodePageConversion::AnsiToUtf16(std::string_view(pszText, nNeeded), pszOut);
    pszOut[nNeeded - 1] = 0;
    return static_cast<int>(nNeeded);
}

namespace
{

// A count with this value means "measure up to the terminator", so it can never stand for a real
// length.
constexpr DWORD s_dwTerminated = 0xFFFFFFFF;

}  // namespace

ByteBuffer UTF8_Encode(const char16_t* pszText, DWORD dwCount)
{
    if (pszText == nullptr || dwCount == 0)
        return ByteBuffer();
    // An explicit count is taken as it is: zero units inside it are converted like others, and the
    // caller must own that many readable units.
    std::size_t nUnits = dwCount;
    if (dwCount == s_dwTerminated)
    {
        nUnits = 0;
        while (pszText[nUnits] != 0)
            ++nUnits;
        ++nUnits;  // the terminator is converted too
    }
    const std::string sUtf8 = CodePageConversion::Utf16ToUtf8(std::u16string_view(pszText, nUnits));
    return ByteBuffer(sUtf8.begin(), sUtf8.end());
}

ByteBuffer UTF8_Decode(const char* pszText, DWORD dwCount)
{
    // Exactly the bytes the count names are converted, also for a text of one
    // byte; a terminated text (count 0xFFFFFFFF) brings its terminator along.
    if (pszText == nullptr || dwCount == 0)
        return ByteBuffer();
    std::size_t nBytes = dwCount;
    if (dwCount == s_dwTerminated)
        nBytes = std::strlen(pszText) + 1;
    const std::u16string sUnits =
        CodePageConversion::Utf8ToUtf16(std::string_view(pszText, nBytes));
    // Each unit is written as two bytes, low byte first, whatever the byte order of the machine:
    // U+20AC becomes AC 20. The buffer size is therefore always even.
    ByteBuffer oBytes(sUnits.size() * 2);
    for (std::size_t i = 0; i < sUnits.size(); ++i)
    {
        oBytes[2 * i] = static_cast<BYTE>(sUnits[i] & 0xFF);
        oBytes[2 * i + 1] = static_cast<BYTE>(sUnits[i] >> 8);
    }
    return oBytes;
}

// ---------------------------------------------------------------------------
// Searching, replacing and splitting

const char* SafeStrStrA(const char* pszText, const char* pszPattern, std::size_t nLimit)
{
    if (pszText == nullptr)
        return nullptr;
    if (pszPattern == nullptr || *pszPattern == 0)
        return pszText;
    const std::size_t nPattern = std::strlen(pszPattern);
    // The text ends at its terminator or at the limit; candidates are the
    // places of the pattern's first character, found a block at a time.
    const std::size_t nText = strnlen(pszText, nLimit);
    for (std::size_t i = 0; i < nText; ++i)
    {
        const void* pFirst = std::memchr(pszText + i, pszPattern[0], nText - i);
        if (pFirst == nullptr)
            return nullptr;
        // Jumps straight to the candidate; when the comparison below fails, the loop's own
        // increment moves on to the byte after it.
        i = static_cast<std::size_t>(static_cast<const char*>(pFirst) - pszText);
        // Keeps the comparison inside the limit. Later candidates have even less room, so the
        // search can end here. A terminator that comes before the limit needs no check, because
        // the pattern holds no 0 byte and the comparison stops there.
        if (nLimit - i < nPattern)
            return nullptr;
        // Starts at 1 because memchr has already matched the first character.
        std::size_t j = 1;
        while (j < nPattern && pszText[i + j] == pszPattern[j])
            ++j;
        if (j == nPattern)
            return pszText + i;
    }
    return nullptr;
}

CVString replaceSubString(const CVString& sText, const CVString& sFind,
                          const CVString& sReplacement)
{
    // An empty text to find has no meaningful occurrence, and a replacement that holds the sought
    // text would bring it back in every round.
    if (sFind.IsEmpty() || sReplacement.Find(sFind) >= 0)
        return sText;
    CVString sResult = sText;
    const int iFind = sFind.GetLength();
    // Replacing again and again need not end: "ab" by "baaa" in "aab" grows
    // for ever. Past a bound of rounds or of length the replacement is refused
    // and the text comes back unchanged, as for the other refused cases.
    const long long llMaxLength =
        4LL * sText.GetLength() * std::max(1, sReplacement.GetLength()) + 4096;
    constexpr int s_iMaxRounds = 1 << 20;
    // Each round replaces the leftmost occurrence. Since the replacement does
    // not hold the text sought, no occurrence can start more than the length of
    // that text before the place just replaced, so the search picks up there:
    // the result is that of searching from the start every time.
    int iFrom = 0;
    for (int iRound = 0;; ++iRound)
    {
        const int iAt = sResult.Find(sFind, iFrom);
        if (iAt < 0)
            break;
        // Both bounds are tested before the new string is built, using the length it would have. A
        // text of 3 units with a replacement of 4 may grow to 4 x 3 x 4 + 4096 = 4144 units. Going
        // past a bound drops the rounds already done and returns the original.
        if (iRound == s_iMaxRounds ||
            sResult.GetLength() - iFind + sReplacement.GetLength() > llMaxLength)
            return sText;
        sResult = sResult.Left(iAt) + sReplacement + sResult.Mid(iAt + iFind);
        // A new match may begin up to iFind - 1 units before the replaced place, by joining old
        // text with the replacement. With a sought text of 3 units replaced at 10, the search
        // resumes at 8; the maximum keeps it from going below 0.
        iFrom = std::max(0, iAt - iFind + 1);
    }
    return sResult;
}

int ReplaceAllOccurrencesOfAnsiStringAndAppendToByteBuffer(const char* pszText, DWORD dwLength,
                                                           const char* pszFind,
                                                           const char* pszReplacement,
                                                           ByteBuffer& oOut)
{
    if (pszText == nullptr || dwLength == 0)
        return 0;
    const auto* pbText = reinterpret_cast<const BYTE*>(pszText);
    // Without something to find, or with a null replacement, the text is appended as it is. An
    // empty but non-null replacement goes on and deletes the occurrences.
    if (pszFind == nullptr || *pszFind == 0 || pszReplacement == nullptr)
    {
        oOut.appendLpbyte(pbText, dwLength);
        return 0;
    }
    const std::size_t nFind = std::strlen(pszFind);
    const std::size_t nReplacement = std::strlen(pszReplacement);
    // The positions are gathered first, so that the final size is known before the output grows.
    std::vector<std::size_t> vnAt;
    std::size_t nPos = 0;
    while (nPos < dwLength)
    {
        // The limit shrinks with the position, so no match runs past dwLength. A 0 byte ends the
        // search, but the bytes behind it are still copied at the end.
        const char* pFound = SafeStrStrA(pszText + nPos, pszFind, dwLength - nPos);
        if (pFound == nullptr)
            break;
        const auto nAt = static_cast<std::size_t>(pFound - pszText);
        vnAt.push_back(nAt);
        nPos = nAt + nFind;
    }
    // One growth, by exactly the final size.
    const std::size_t nFinal = dwLength + vnAt.size() * nReplacement - vnAt.size() * nFind;
    const std::size_t nOld = oOut.size();
    // Replacing "," by "--" in "a,b,c" adds 5 + 2 x 2 - 2 x 1 = 7 bytes after the existing
    // content. Growing can move the storage, so the write pointer is taken only afterwards, and
    // the input texts must not lie inside oOut.
    oOut.resize(nOld + nFinal);
    BYTE* pbOut = oOut.data() + nOld;
    std::size_t nFrom = 0;
    for (const std::size_t nAt : vnAt)
    {
        std::memcpy(pbOut, pbText + nFrom, nAt - nFrom);
        pbOut += nAt - nFrom;
        std::copy_n(pszReplacement, nReplacement, pbOut);
        pbOut += nReplacement;
        nFrom = nAt + nFind;
    }
    // Copies what follows the last match, or the whole text when there was none.
    std::memcpy(pbOut, pbText + nFrom, dwLength - nFrom);
    return static_cast<int>(vnAt.size());
}

char16_t* getCharPtr(CVString& sText)
{
    return sText.GetBuffer(-1);
}

void parseCharacterSeparatedStrings(std::vector<CVString>& voOut, const CVString& sText,
                                    char16_t chSeparator, bool bReverse, bool bTrim)
{
    const std::u16string_view sAll(sText.GetString());
    std::size_t nEnd = sAll.size();
    for (;;)
    {
        // nEnd is 0 for an empty text or one that begins with a separator. Without the test, nEnd
        // - 1 would wrap to the largest value and the search would start again from the end of the
        // text.
        const std::size_t nSep =
            nEnd == 0 ? std::u16string_view::npos : sAll.find_last_of(chSeparator, nEnd - 1);
        const std::size_t nBegin = nSep == std::u16string_view::npos ? 0 : nSep + 1;
        CVString sPiece(sAll.substr(nBegin, nEnd - nBegin));
        if (bTrim)
        {
            sPiece.TrimLeft();
            sPiece.TrimRight();
        }
        if (!sPiece.IsEmpty())
            voOut.push_back(sPiece);
        if (nSep == std::u16string_view::npos)
            break;
        nEnd = nSep;
    }
    // "a;b;;c" is collected as c, b, a, and turned round to a, b, c. Entries already in the list
    // take part: with "x" there beforehand the result is a, b, c, x.
    if (bReverse)
        std::reverse(voOut.begin(), voOut.end());
}

bool WalkBufferToGetNextCharacter(const char16_t*& pchCursor, int& iRemaining, char16_t& chOut)
{
    if (iRemaining <= 0)
        return false;
    chOut = *pchCursor++;
    --iRemaining;
    return true;
}

bool WalkBufferToParseWholeDecimalNumber(const char16_t*& pchCursor, int& iRemaining,
                                         NegativeNumAllowedEnum eRule, int& iValue)
{
    if (iRemaining <= 0)
        return false;
    bool bNegative = false;
    // A minus that the rule forbids is not consumed; it then fails as a non-digit and the cursor
    // stays where it was.
    if (*pchCursor == u'+' || (*pchCursor == u'-' && eRule == NegativeNumAllowed))
    {
        bNegative = *pchCursor == u'-';
        ++pchCursor;
        --iRemaining;
    }
    // Unsigned arithmetic: an overlong number wraps instead of overflowing.
    std::uint32_t uiValue = 0;
    bool bDigit = false;
    // Stops at the first non-digit and leaves the cursor on it, so the caller can go on parsing
    // from there.
    while (iRemaining > 0 && *pchCursor >= u'0' && *pchCursor <= u'9')
    {
        uiValue = uiValue * 10 + static_cast<std::uint32_t>(*pchCursor - u'0');
        bDigit = true;
        ++pchCursor;
        --iRemaining;
    }
    if (!bDigit)
        return false;
    // The sign is applied in unsigned arithmetic as well: for "-42", 0 - 42 wraps modulo 2^32 and
    // the cast gives -42. This way -2147483648 is read without signed overflow.
    iValue = static_cast<int>(bNegative ? 0u - uiValue : uiValue);
    return true;
}

}  // namespace VelkorUtilities
