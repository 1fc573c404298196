// The INI reader and writer: parse the whole file into lines, answer from
// them, and for a write change the lines and replace the file whole.
#include "renderingutilities/watermark/watermarkinifile.h"

#include "platform/core/text.h"
#include "platform/files/file.h"
#include "platform/files/fileoperations.h"

#include <algorithm>
#include <cstring>

namespace
{

// Turns a null pointer into an empty view, because building a view straight from a null pointer is
// undefined.
std::u16string_view Terminated(const WCHAR* psz)
{
    return psz == nullptr ? std::u16string_view() : std::u16string_view(psz);
}

// Blanks are the space and the tab only. Line ends never reach this test from the parser, which
// cuts them off first.
bool IsBlank(char16_t ch)
{
    return ch == u' ' || ch == u'\t';
}

// Cuts blanks from both ends and leaves inner ones alone. In text made only of blanks the first
// loop runs up to `iEnd`, so the second has nothing to do and the result is empty.
std::u16string Trimmed(std::u16string_view s)
{
    std::size_t iFirst = 0;
    std::size_t iEnd = s.size();
    while (iFirst < iEnd && IsBlank(s[iFirst]))
        ++iFirst;
    while (iEnd > iFirst && IsBlank(s[iEnd - 1]))
        --iEnd;
    return std::u16string(s.substr(iFirst, iEnd - iFirst));
}

// Differing lengths settle the answer before any text is compared. The section search, the key
// search and the writer all match names through here, so they agree on what counts as the same
// name.
bool SameName(std::u16string_view sLeft, std::u16string_view sRight)
{
    return sLeft.size() == sRight.size() && platform::CompareUpperCase(sLeft, sRight) == 0;
}

// Reads the whole file; false when it cannot be opened or read, or is larger
// than the store ever is.
bool ReadFileBytes(std::u16string_view sFile, std::vector<std::uint8_t>& vbFile)
{
    vbFile.clear();
    platform::File oFile;
    if (platform::File::Open(sFile, platform::GENERIC_READ, platform::OPEN_EXISTING, oFile) !=
        ERROR_SUCCESS)
        return false;
    std::uint64_t cbSize = 0;
    // The limit is checked before the buffer is sized, so a huge file costs no memory, and the
    // size is known to fit the DWORD that the read takes.
    if (oFile.GetSize(cbSize) != ERROR_SUCCESS || cbSize > WatermarkIniFile::s_cbMaxFile)
        return false;
    // An empty file skips the read and succeeds with no bytes. The writer relies on this to tell
    // an empty file, which it may fill, from one that could not be read.
    vbFile.resize(static_cast<std::size_t>(cbSize));
    DWORD cbRead = 0;
    if (!vbFile.empty() &&
        oFile.Read(vbFile.data(), static_cast<DWORD>(vbFile.size()), cbRead) != ERROR_SUCCESS)
        return false;
    vbFile.resize(cbRead);  // a file that shrank meanwhile reads as what is there
    return true;
}

// Builds the file from `sRaw` alone, so lines that were not edited keep their indentation,
// comments and spelling. A changed line must therefore have its `sRaw` set, not just its name and
// value. Each line gets CR LF whatever ended it before, and no byte-order mark is written.
std::string Serialize(const std::vector<WatermarkIniFile::Line>& vLines)
{
    std::string sOut;
    for (const WatermarkIniFile::Line& oLine : vLines)
    {
        sOut += platform::Utf16ToUtf8(oLine.sRaw);
        sOut += "\r\n";
    }
    return sOut;
}

// Writes the whole content to a temporary file and then moves it over the target. The target is
// touched only by that last move, so a write that fails halfway leaves the old content in place.
bool WriteFileBytes(std::u16string_view sFile, const std::string& sContent)
{
    platform::File oTemporary;
    std::u16string sTemporary;
    if (platform::File::CreateTemporaryBeside(sFile, oTemporary, sTemporary) != ERROR_SUCCESS)
        return false;
    DWORD cbWritten = 0;
    // A short write counts as a failure too, and the flush comes last, so the move below is
    // reached only when the full content was accepted.
    const bool bWritten = oTemporary.Write(sContent.data(), static_cast<DWORD>(sContent.size()),
                                           cbWritten) == ERROR_SUCCESS &&
                          cbWritten == sContent.size() && oTemporary.Flush() == ERROR_SUCCESS;
    // Closed before the move and the delete, which both address the file by its name.
    oTemporary.Close();
    if (!bWritten || platform::MoveFileReplacing(sTemporary, sFile) != ERROR_SUCCESS)
    {
        // Reached when either the write or the move failed; it keeps a failed attempt from leaving
        // its temporary file beside the target.
        platform::DeleteFile(sTemporary);
        return false;
    }
    return true;
}

// Index of the section header line, or npos.
std::size_t FindSection(const std::vector<WatermarkIniFile::Line>& vLines,
                        std::u16string_view sSection)
{
    // The first matching header wins. When a section name occurs twice, reads, edits and deletions
    // all work on the first block.
    for (std::size_t i = 0; i < vLines.size(); ++i)
    {
        if (vLines[i].eKind == WatermarkIniFile::Line::KindEnum::Section &&
            SameName(vLines[i].sName, sSection))
            return i;
    }
    return std::u16string::npos;
}

// One past the last line of the section that starts at `iHeader`.
std::size_t SectionEnd(const std::vector<WatermarkIniFile::Line>& vLines, std::size_t iHeader)
{
    // The header index must be valid, so callers check for npos first; npos + 1 would wrap to 0
    // and scan from the top of the file. For the last section the result is the number of lines.
    std::size_t i = iHeader + 1;
    while (i < vLines.size() && vLines[i].eKind != WatermarkIniFile::Line::KindEnum::Section)
        ++i;
    return i;
}

}  // namespace

// Turns bytes into classified lines for the readers and the writer alike. The name and value come
// from a trimmed copy while `sRaw` keeps the text as decoded, so that a rewrite can give it back.
// An empty file yields no lines, and a line end at the very end of the file adds no empty line
// after it.
std::vector<WatermarkIniFile::Line> WatermarkIniFile::ParseLines(
    std::span<const std::uint8_t> vbFile)
{
    std::string_view sBytes(reinterpret_cast<const char*>(vbFile.data()), vbFile.size());
    // The mark has to go before the lines are split; otherwise it would sit in front of the first
    // character and a "[" there would not be recognised as a header.
    if (sBytes.size() >= 3 && sBytes.substr(0, 3) == "\xEF\xBB\xBF")
        sBytes.remove_prefix(3);
    const std::u16string sText = platform::Utf8ToUtf16(sBytes);

    std::vector<Line> vLines;
    std::size_t iStart = 0;
    while (iStart < sText.size())
    {
        std::size_t iEnd = iStart;
        while (iEnd < sText.size() && sText[iEnd] != u'\r' && sText[iEnd] != u'\n')
            ++iEnd;
        Line oLine;
        oLine.sRaw = sText.substr(iStart, iEnd - iStart);
        const std::u16string sTrimmed = Trimmed(oLine.sRaw);
        if (!sTrimmed.empty() && sTrimmed.front() == u'[')
        {
            // For "[Sec]" the bracket closes at index 4, so 3 characters are taken from index 1.
            // Text after the bracket does not enter the name. A header that is never closed, such
            // as "[S", takes the rest of the line and is named "S".
            const std::size_t iClose = sTrimmed.find(u']');
            oLine.eKind = Line::KindEnum::Section;
            oLine.sName = Trimmed(std::u16string_view(sTrimmed).substr(
                1, iClose == std::u16string::npos ? std::u16string::npos : iClose - 1));
        }
        else if (!sTrimmed.empty() && sTrimmed.front() != u';')
        {
            // The first "=" splits the line, so "a=b=c" has the name "a" and the value "b=c". A
            // line without one stays Other, as does a line starting with ";" even if it contains
            // "=".
            const std::size_t iEquals = sTrimmed.find(u'=');
            if (iEquals != std::u16string::npos)
            {
                oLine.eKind = Line::KindEnum::Entry;
                oLine.sName = Trimmed(std::u16string_view(sTrimmed).substr(0, iEquals));
                oLine.sValue = Trimmed(std::u16string_view(sTrimmed).substr(iEquals + 1));
            }
        }
        vLines.push_back(std::move(oLine));
        // One line end: CR LF counts once.
        if (iEnd < sText.size() && sText[iEnd] == u'\r' && iEnd + 1 < sText.size() &&
            sText[iEnd + 1] == u'\n')
            ++iEnd;
        // Steps over the line end. "\r\r\n\n" gives three empty lines: the lone CR, the CR LF pair
        // and the lone LF. On a last line without an end this moves past the size and stops the
        // loop.
        iStart = iEnd + 1;
    }
    return vLines;
}

// An unreadable file gives the same result as an empty one, so the readers need no error path of
// their own: the section is simply not found.
std::vector<WatermarkIniFile::Line> WatermarkIniFile::ReadLines(std::u16string_view sFile)
{
    std::vector<std::uint8_t> vbFile;
    if (!ReadFileBytes(sFile, vbFile))
        return {};
    return ParseLines(vbFile);
}

// Adds the string reader's clean-up to the plain search of FindValue. `sValue` is left untouched
// when the key is absent.
bool WatermarkIniFile::LookUp(const std::vector<Line>& vLines, std::u16string_view sSection,
                              std::u16string_view sKey, std::u16string& sValue)
{
    const std::u16string* psValue = FindValue(vLines, sSection, sKey);
    if (psValue == nullptr)
        return false;
    sValue = *psValue;
    // Quotes come off after the parser has trimmed the value, so blanks inside them survive. Two
    // characters are required because a lone quote is both front and back of its value; it is kept
    // as it is.
    if (sValue.size() >= 2 && (sValue.front() == u'"' || sValue.front() == u'\'') &&
        sValue.back() == sValue.front())
        sValue = sValue.substr(1, sValue.size() - 2);
    // A NUL inside the file ends the value, as it would end the copied text.
    sValue = sValue.substr(0, sValue.find(u'\0'));
    return true;
}

// Returns a pointer into `vLines`, valid only while that vector lives and is not changed. The
// value is trimmed but otherwise as stored, with its quotes still on. Within the section the first
// entry of that name is returned.
const std::u16string* WatermarkIniFile::FindValue(const std::vector<Line>& vLines,
                                                  std::u16string_view sSection,
                                                  std::u16string_view sKey)
{
    const std::size_t iHeader = FindSection(vLines, sSection);
    if (iHeader == std::u16string::npos)
        return nullptr;
    const std::size_t iEnd = SectionEnd(vLines, iHeader);
    for (std::size_t i = iHeader + 1; i < iEnd; ++i)
    {
        if (vLines[i].eKind == Line::KindEnum::Entry && SameName(vLines[i].sName, sKey))
            return &vLines[i].sValue;
    }
    return nullptr;
}

DWORD WatermarkIniFile::GetPrivateProfileStringW(const WCHAR* pszSection, const WCHAR* pszKey,
                                                 const WCHAR* pszDefault, WCHAR* pszBuffer,
                                                 DWORD nSize, const WCHAR* pszFile) const
{
    // The buffer is checked on its own first, because the next step writes its first character.
    // The other pointers follow, so a call refused for a null name still leaves an empty string
    // behind.
    if (pszBuffer == nullptr || nSize == 0)
        return 0;
    pszBuffer[0] = 0;
    if (pszSection == nullptr || pszKey == nullptr || pszDefault == nullptr || pszFile == nullptr)
        return 0;

    std::u16string sValue;
    if (!LookUp(ReadLines(Terminated(pszFile)), pszSection, pszKey, sValue))
    {
        // The default loses only its trailing blanks. Leading blanks and quotes stay, as it does
        // not pass through LookUp.
        sValue = pszDefault;
        while (!sValue.empty() && IsBlank(sValue.back()))
            sValue.pop_back();
    }
    // One place is held back for the terminator; `nSize` is at least 1 here, so the subtraction
    // cannot wrap. With ten characters and `nSize` 5, four are copied, the terminator goes to
    // index 4 and 4 is returned.
    const std::size_t nCopy = std::min<std::size_t>(sValue.size(), nSize - 1);
    std::copy_n(sValue.data(), nCopy, pszBuffer);
    pszBuffer[nCopy] = 0;
    return static_cast<DWORD>(nCopy);
}

UINT WatermarkIniFile::GetPrivateProfileIntW(const WCHAR* pszSection, const WCHAR* pszKey,
                                             int iDefault, const WCHAR* pszFile) const
{
    if (pszSection == nullptr || pszKey == nullptr || pszFile == nullptr || *pszSection == 0 ||
        *pszKey == 0)
        return static_cast<UINT>(iDefault);
    // Only the first 63 characters of a value take part in the conversion.
    WCHAR achBuffer[64];
    // With an empty default, a length of 0 stands for both an absent key and an empty value, and
    // both give `iDefault`. A value with text but no leading digits, such as "abc", gets past this
    // and yields 0.
    if (GetPrivateProfileStringW(pszSection, pszKey, u"", achBuffer, 64, pszFile) == 0)
        return static_cast<UINT>(iDefault);
    const char16_t* p = achBuffer;
    while (IsBlank(*p))
        ++p;
    bool bNegative = false;
    if (*p == u'-' || *p == u'+')
        bNegative = *p++ == u'-';
    // Unsigned, so that a number too large wraps modulo 2^32 instead of overflowing a signed type.
    // Both loops below stop at the first character that is no digit, which includes the
    // terminator: "12abc" gives 12.
    std::uint32_t uiValue = 0;
    if (p[0] == u'0' && (p[1] == u'x' || p[1] == u'X'))
    {
        for (p += 2;; ++p)
        {
            unsigned uiDigit;
            if (*p >= u'0' && *p <= u'9')
                uiDigit = *p - u'0';
            else if (*p >= u'a' && *p <= u'f')
                uiDigit = *p - u'a' + 10;
            else if (*p >= u'A' && *p <= u'F')
                uiDigit = *p - u'A' + 10;
            else
                break;
            uiValue = uiValue * 16 + uiDigit;
        }
    }
    else
    {
        for (; *p >= u'0' && *p <= u'9'; ++p)
            uiValue = uiValue * 10 + static_cast<std::uint32_t>(*p - u'0');
    }
    // Negation is done unsigned as well: "-3" becomes 0 - 3 = 0xFFFFFFFD, the bit pattern of the
    // int -3.
    return bNegative ? 0u - uiValue : uiValue;
}

// Decodes into a local buffer and copies to `pvStruct` only after the checksum has matched, so
// every failure leaves the caller's structure unchanged. It uses FindValue rather than LookUp, so
// a quoted value is not unwrapped and fails.
bool WatermarkIniFile::GetPrivateProfileStructW(const WCHAR* pszSection, const WCHAR* pszKey,
                                                void* pvStruct, UINT cbStruct,
                                                const WCHAR* pszFile) const
{
    if (pszSection == nullptr || pszKey == nullptr || pszFile == nullptr || pvStruct == nullptr)
        return false;
    // Kept in a named variable because `psValue` points into it; a temporary would be gone before
    // the digits are read.
    const std::vector<Line> vLines = ReadLines(Terminated(pszFile));
    const std::u16string* psValue = FindValue(vLines, pszSection, pszKey);
    // Two digits for each byte plus two for the checksum: a structure of 3 bytes needs exactly 8
    // characters. This also makes the length even, so the pairs below never run past the end.
    if (psValue == nullptr || psValue->size() != (static_cast<std::size_t>(cbStruct) + 1) * 2)
        return false;
    std::vector<std::uint8_t> vbBytes;
    for (std::size_t i = 0; i < psValue->size(); i += 2)
    {
        int aiNibble[2];
        for (int j = 0; j < 2; ++j)
        {
            const char16_t ch = (*psValue)[i + j];
            if (ch >= u'0' && ch <= u'9')
                aiNibble[j] = ch - u'0';
            else if (ch >= u'A' && ch <= u'F')
                aiNibble[j] = ch - u'A' + 10;
            else if (ch >= u'a' && ch <= u'f')
                aiNibble[j] = ch - u'a' + 10;
            else
                return false;
        }
        vbBytes.push_back(static_cast<std::uint8_t>(aiNibble[0] * 16 + aiNibble[1]));
    }
    // The sum wraps at 256 like the stored one: 01 + 02 + FF is 258, kept as 02.
    std::uint8_t bySum = 0;
    for (UINT i = 0; i < cbStruct; ++i)
        bySum = static_cast<std::uint8_t>(bySum + vbBytes[i]);
    if (bySum != vbBytes[cbStruct])
        return false;
    std::memcpy(pvStruct, vbBytes.data(), cbStruct);
    return true;
}

// Reads the file into lines, changes as few of them as the request needs and writes all of them
// back. Deleting something that is not there succeeds without writing, so it does not create a
// missing file either.
bool WatermarkIniFile::WritePrivateProfileStringW(const WCHAR* pszSection, const WCHAR* pszKey,
                                                  const WCHAR* pszValue, const WCHAR* pszFile) const
{
    if (pszSection == nullptr || pszFile == nullptr)
        return false;
    const std::u16string_view sFile(pszFile);
    std::vector<std::uint8_t> vbFile;
    std::vector<Line> vLines;
    if (ReadFileBytes(sFile, vbFile))
    {
        vLines = ParseLines(vbFile);
    }
    else
    {
        DWORD dwAttributes = 0;
        // A failed read is only acceptable when the file does not exist. If its attributes can be
        // read it is there, and going on with no lines would replace its content with the new
        // entry alone.
        if (platform::GetFileAttributes(sFile, dwAttributes) == ERROR_SUCCESS)
            return false;  // there, but unreadable or too large: never overwrite it
    }

    const std::u16string sSection = Trimmed(pszSection);
    const std::size_t iHeader = FindSection(vLines, sSection);
    if (pszKey == nullptr)
    {
        if (iHeader == std::u16string::npos)
            return true;
        // Removes the header and everything up to the next header, comments and blank lines
        // included.
        vLines.erase(vLines.begin() + static_cast<std::ptrdiff_t>(iHeader),
                     vLines.begin() + static_cast<std::ptrdiff_t>(SectionEnd(vLines, iHeader)));
        return WriteFileBytes(sFile, Serialize(vLines));
    }

    const std::u16string sKey = Trimmed(pszKey);
    std::size_t iEntry = std::u16string::npos;
    // Place for a new entry. The end of the file is the starting value and is used when the
    // section has to be created; an existing section moves it below.
    std::size_t iInsert = vLines.size();
    if (iHeader != std::u16string::npos)
    {
        const std::size_t iEnd = SectionEnd(vLines, iHeader);
        iInsert = iHeader + 1;
        for (std::size_t i = iHeader + 1; i < iEnd; ++i)
        {
            if (vLines[i].eKind == Line::KindEnum::Entry && SameName(vLines[i].sName, sKey))
                iEntry = i;
            // Moves the place past every line that is not blank, so a new key goes before the
            // blank lines that separate sections. In "[One]", "A=1", "", "[Two]" it ends at 2,
            // directly after "A=1". Comments count as content.
            if (vLines[i].eKind != Line::KindEnum::Other || !Trimmed(vLines[i].sRaw).empty())
                iInsert = i + 1;
        }
    }

    if (pszValue == nullptr)
    {
        if (iEntry == std::u16string::npos)
            return true;
        vLines.erase(vLines.begin() + static_cast<std::ptrdiff_t>(iEntry));
        return WriteFileBytes(sFile, Serialize(vLines));
    }

    Line oEntry;
    oEntry.eKind = Line::KindEnum::Entry;
    oEntry.sName = sKey;
    oEntry.sValue = pszValue;
    // Must run before `sRaw` is built from the value, since `sRaw` is what reaches the file.
    std::replace_if(
        oEntry.sValue.begin(), oEntry.sValue.end(),
        [](char16_t ch) { return ch == u'\r' || ch == u'\n'; }, u' ');
    oEntry.sRaw = sKey + u"=" + oEntry.sValue;
    if (iEntry != std::u16string::npos)
    {
        // The key keeps the spelling it has in the file.
        oEntry.sName = vLines[iEntry].sName;
        oEntry.sRaw = oEntry.sName + u"=" + oEntry.sValue;
        vLines[iEntry] = std::move(oEntry);
    }
    else
    {
        if (iHeader == std::u16string::npos)
        {
            Line oHeader;
            oHeader.eKind = Line::KindEnum::Section;
            oHeader.sName = sSection;
            oHeader.sRaw = u"[" + sSection + u"]";
            vLines.push_back(std::move(oHeader));
            // Taken again after the header was added, so that the entry lands below its header and
            // not above it.
            iInsert = vLines.size();
        }
        vLines.insert(vLines.begin() + static_cast<std::ptrdiff_t>(iInsert), std::move(oEntry));
    }
    return WriteFileBytes(sFile, Serialize(vLines));
}
