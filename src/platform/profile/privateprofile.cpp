// The private-profile functions: the whole file is parsed into lines, answers
// come from them, and a write changes the lines and replaces the file whole.
#include "platform/profile/privateprofile.h"

#include "platform/core/hexdigit.h"
#include "platform/core/text.h"
#include "platform/files/file.h"
#include "platform/files/fileoperations.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <mutex>

namespace platform
{

namespace
{

// One line of the file in two forms: the parsed fields answer searches, while sRaw alone is
// written back. Lines that nobody changes therefore keep their spelling and comments, and whoever
// changes a line must set both forms together, as EntryLine and SectionLine do.
struct Line
{
    enum class KindEnum
    {
        Other,    // blank, comment or text without "="
        Section,  // "[name]"
        Entry,    // "key=value", name and value trimmed
    };
    KindEnum eKind = KindEnum::Other;
    std::u16string sName;
    std::u16string sValue;
    std::u16string sRaw;  // the line as read, without its line end
};

using Lines = std::vector<Line>;

// Serialises the read-modify-write cycles of this process.
std::mutex& ProfileMutex()
{
    // Created on first use, which C++ makes thread-safe. The mutex is not recursive, so a function
    // that holds it must not call another that takes it.
    static std::mutex s_oMutex;
    return s_oMutex;
}

bool IsBlank(char16_t ch)
{
    return ch == u' ' || ch == u'\t';
}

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

bool SameName(std::u16string_view sLeft, std::u16string_view sRight)
{
    // The lengths are compared first, as a cheap way to rule out most names before the comparison
    // that ignores case.
    return sLeft.size() == sRight.size() && CompareUpperCase(sLeft, sRight) == 0;
}

// Splits at CR, LF or CR LF and sorts each line into its kind; no input makes it fail. "[A]", CR
// LF, "x = 1" gives a section A and an entry with name x and value 1. A last line without a line
// end counts, and a line end at the very end adds no empty line.
Lines ParseLines(std::string_view sBytes)
{
    // Left in place, the UTF-8 byte order mark would stand before the "[" of a first section and
    // hide it. It is kept in no line, so rewriting the file drops it.
    if (sBytes.size() >= 3 && sBytes.substr(0, 3) == "\xEF\xBB\xBF")
        sBytes.remove_prefix(3);
    const std::u16string sText = Utf8ToUtf16(sBytes);
    Lines vLines;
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
            // In "[ab] x" the bracket closes at index 3, so the name has 3 - 1 = 2 characters and
            // the rest is ignored. Without a closing bracket the whole rest of the line is the
            // name.
            const std::size_t iClose = sTrimmed.find(u']');
            oLine.eKind = Line::KindEnum::Section;
            oLine.sName = Trimmed(std::u16string_view(sTrimmed).substr(
                1, iClose == std::u16string::npos ? std::u16string::npos : iClose - 1));
        }
        else if (!sTrimmed.empty() && sTrimmed.front() != u';')
        {
            // Only the first "=" divides: "a=b=c" has the name a and the value "b=c". Text without
            // "=" keeps the kind Other and survives a rewrite through its raw form.
            const std::size_t iEquals = sTrimmed.find(u'=');
            if (iEquals != std::u16string::npos)
            {
                oLine.eKind = Line::KindEnum::Entry;
                oLine.sName = Trimmed(std::u16string_view(sTrimmed).substr(0, iEquals));
                oLine.sValue = Trimmed(std::u16string_view(sTrimmed).substr(iEquals + 1));
            }
        }
        vLines.push_back(std::move(oLine));
        // CR LF ends one line.
        if (iEnd < sText.size() && sText[iEnd] == u'\r' && iEnd + 1 < sText.size() &&
            sText[iEnd + 1] == u'\n')
            ++iEnd;
        // iEnd is at the last character of the line end, or at the end of the text; in that case
        // the start moves past the size and the loop ends.
        iStart = iEnd + 1;
    }
    return vLines;
}

// False when the file cannot be opened or read, or is larger than a settings
// file ever is.
bool ReadFileBytes(std::u16string_view sFile, std::string& sBytes)
{
    sBytes.clear();
    File oFile;
    if (File::Open(sFile, GENERIC_READ, OPEN_EXISTING, oFile) != ERROR_SUCCESS)
        return false;
    std::uint64_t cbSize = 0;
    // The size is checked before the buffer is allocated, so an oversized file costs no memory.
    if (oFile.GetSize(cbSize) != ERROR_SUCCESS || cbSize > kMaxProfileFile)
        return false;
    sBytes.resize(static_cast<std::size_t>(cbSize));
    DWORD cbRead = 0;
    // An empty file skips the read and counts as read, with cbRead still zero.
    if (!sBytes.empty() &&
        oFile.Read(sBytes.data(), static_cast<DWORD>(sBytes.size()), cbRead) != ERROR_SUCCESS)
        return false;
    sBytes.resize(cbRead);  // a file that shrank meanwhile reads as what is there
    return true;
}

/// The last file parsed, its bytes and its lines; guarded by ProfileMutex.
struct ParsedFile
{
    // Compared exactly as the caller wrote it. Another spelling of the same path only causes a new
    // parse, not a wrong answer.
    std::u16string sFile;
    std::string sBytes;
    // The lines are constant and shared, so a reader can keep using them after another file has
    // taken this place.
    std::shared_ptr<const Lines> poLines;
};

ParsedFile& LastParsedFile()
{
    static ParsedFile s_oFile;
    return s_oFile;
}

// The file's lines. A reader that asks key after key of one file (a fax job
// reads each recipient under its own key) has it parsed once: the file is
// read every time, and its last lines are reused only while its bytes are the
// same, so a change by anyone is seen at once. Called under ProfileMutex.
std::shared_ptr<const Lines> ReadLines(std::u16string_view sFile)
{
    std::string sBytes;
    // A file that cannot be read looks like one without lines, so lookups end in their defaults.
    // The remembered file stays as it was.
    if (!ReadFileBytes(sFile, sBytes))
        return std::make_shared<const Lines>();
    ParsedFile& oLast = LastParsedFile();
    if (oLast.poLines != nullptr && oLast.sFile == sFile && oLast.sBytes == sBytes)
        return oLast.poLines;
    auto poLines = std::make_shared<const Lines>(ParseLines(sBytes));
    oLast.sFile.assign(sFile);
    oLast.sBytes = std::move(sBytes);
    oLast.poLines = poLines;
    return poLines;
}

// The lines for a change: false when the file exists but cannot be read, so
// that it is never overwritten. A copy of the last parsed lines serves while
// the file's bytes are the same. Called under ProfileMutex.
bool ReadLinesForChange(std::u16string_view sFile, Lines& vLines)
{
    // Unlike ReadLines this hands out a copy, because the caller edits the lines and the
    // remembered ones must go on matching their bytes. A write does not update the remembered file
    // either; the next read sees different bytes and parses again.
    std::string sBytes;
    if (ReadFileBytes(sFile, sBytes))
    {
        const ParsedFile& oLast = LastParsedFile();
        if (oLast.poLines != nullptr && oLast.sFile == sFile && oLast.sBytes == sBytes)
            vLines = *oLast.poLines;
        else
            vLines = ParseLines(sBytes);
        return true;
    }
    DWORD dwAttributes = 0;
    // The read failed. If the attributes cannot be had either, the file is taken as not existing:
    // the answer is true with no lines, and the write that follows creates it.
    return GetFileAttributes(sFile, dwAttributes) != ERROR_SUCCESS;
}

// Builds the whole file from the raw lines and puts it in place by a move, so a write that fails
// halfway leaves the old file as it was. Each line ends in CR LF whatever it had before, and the
// text is written as UTF-8.
bool WriteLines(std::u16string_view sFile, const Lines& vLines)
{
    std::string sContent;
    for (const Line& oLine : vLines)
    {
        sContent += Utf16ToUtf8(oLine.sRaw);
        sContent += "\r\n";
    }
    File oTemporary;
    std::u16string sTemporary;
    if (File::CreateTemporaryBeside(sFile, oTemporary, sTemporary) != ERROR_SUCCESS)
        return false;
    DWORD cbWritten = 0;
    // A short write counts as a failure too, and the data is flushed before the temporary file may
    // replace the real one.
    const bool fWritten = oTemporary.Write(sContent.data(), static_cast<DWORD>(sContent.size()),
                                           cbWritten) == ERROR_SUCCESS &&
                          cbWritten == sContent.size() && oTemporary.Flush() == ERROR_SUCCESS;
    // Closed on success and failure alike, before the file is moved or deleted.
    oTemporary.Close();
    if (!fWritten || MoveFileReplacing(sTemporary, sFile) != ERROR_SUCCESS)
    {
        DeleteFile(sTemporary);
        return false;
    }
    return true;
}

constexpr std::size_t kNotFound = std::u16string::npos;

// The first section of that name wins; a later one with the same name is not reached. Parsed names
// are trimmed but sSection is compared as given, so the writing functions trim it first.
std::size_t FindSection(const Lines& vLines, std::u16string_view sSection)
{
    for (std::size_t i = 0; i < vLines.size(); ++i)
    {
        if (vLines[i].eKind == Line::KindEnum::Section && SameName(vLines[i].sName, sSection))
            return i;
    }
    return kNotFound;
}

// One past the last line of the section whose header is at `iHeader`.
std::size_t SectionEnd(const Lines& vLines, std::size_t iHeader)
{
    std::size_t i = iHeader + 1;
    // Without a further header this runs to the end of the file, so the result may equal the
    // number of lines.
    while (i < vLines.size() && vLines[i].eKind != Line::KindEnum::Section)
        ++i;
    return i;
}

// The result points into vLines and is valid only as long as those lines live, so the callers copy
// the value. Null means that the section or the key is missing; an empty value is a valid find.
const std::u16string* FindValue(const Lines& vLines, std::u16string_view sSection,
                                std::u16string_view sKey)
{
    const std::size_t iHeader = FindSection(vLines, sSection);
    if (iHeader == kNotFound)
        return nullptr;
    const std::size_t iEnd = SectionEnd(vLines, iHeader);
    for (std::size_t i = iHeader + 1; i < iEnd; ++i)
    {
        if (vLines[i].eKind == Line::KindEnum::Entry && SameName(vLines[i].sName, sKey))
            return &vLines[i].sValue;
    }
    return nullptr;
}

// The value as the string read gives it: matching quotes removed, cut at a NUL.
bool LookUp(const Lines& vLines, std::u16string_view sSection, std::u16string_view sKey,
            std::u16string& sValue)
{
    const std::u16string* psValue = FindValue(vLines, sSection, sKey);
    if (psValue == nullptr)
        return false;
    sValue = *psValue;
    // At least two characters are needed, so a lone quote stays as it is, and so do quotes that
    // differ at the two ends. Blanks were trimmed outside the quotes only, so \" x \" in quotes
    // keeps its inner blanks.
    if (sValue.size() >= 2 && (sValue.front() == u'"' || sValue.front() == u'\'') &&
        sValue.back() == sValue.front())
        sValue = sValue.substr(1, sValue.size() - 2);
    sValue = sValue.substr(0, sValue.find(u'\0'));
    return true;
}

// The index of the line after the section's last non-blank line: where a new
// entry goes.
std::size_t InsertionPoint(const Lines& vLines, std::size_t iHeader)
{
    // With a header at 0, an entry at 1, a blank line at 2 and the next header at 3 the answer is
    // 2: the new entry joins the others and the blank line still parts the sections. Comments
    // count as content and are not passed over.
    const std::size_t iEnd = SectionEnd(vLines, iHeader);
    std::size_t iInsert = iHeader + 1;
    for (std::size_t i = iHeader + 1; i < iEnd; ++i)
    {
        if (vLines[i].eKind != Line::KindEnum::Other || !Trimmed(vLines[i].sRaw).empty())
            iInsert = i + 1;
    }
    return iInsert;
}

Line EntryLine(const std::u16string& sKey, std::u16string sValue)
{
    // A line break inside the value would be parsed as the start of another line at the next read,
    // so each such character becomes a blank.
    std::replace_if(
        sValue.begin(), sValue.end(), [](char16_t ch) { return ch == u'\r' || ch == u'\n'; }, u' ');
    Line oEntry;
    oEntry.eKind = Line::KindEnum::Entry;
    oEntry.sName = sKey;
    oEntry.sValue = Trimmed(sValue);
    // The raw text keeps the blanks of the value given, while sValue is trimmed, exactly as
    // parsing this line again would have it.
    oEntry.sRaw = sKey + u"=" + sValue;
    return oEntry;
}

Line SectionLine(const std::u16string& sSection)
{
    Line oHeader;
    oHeader.eKind = Line::KindEnum::Section;
    oHeader.sName = sSection;
    oHeader.sRaw = u"[" + sSection + u"]";
    return oHeader;
}

// Copies a double-NUL list into a caller's buffer of `cchBuffer` bytes; the
// answer follows the Windows rule for a list that does not fit.
DWORD CopyList(const std::vector<std::string>& vsItems, char* pszBuffer, DWORD cchBuffer)
{
    if (pszBuffer == nullptr || cchBuffer == 0)
        return 0;
    // Clearing the whole buffer supplies every NUL the list needs, after each string and at its
    // end, so below only the characters are copied.
    std::memset(pszBuffer, 0, cchBuffer);
    if (cchBuffer < 2)
        return 0;
    const std::size_t cchRoom = cchBuffer - 2;
    std::size_t cchPlaced = 0;
    for (const std::string& sItem : vsItems)
    {
        const std::size_t cchItem = sItem.size() + 1;
        // Strings with their NULs may fill all but the last byte, which holds the closing NUL.
        // "a=1" and "b=2" take 4 + 4 = 8 bytes: a buffer of 9 has room 7 and holds both, and 8 is
        // returned.
        if (cchPlaced + cchItem > cchRoom + 1)
        {
            // Cut: what fits stays, and the list still ends with two NULs.
            const std::size_t cchFit = cchRoom > cchPlaced ? cchRoom - cchPlaced : 0;
            // With a buffer of 8 the room is 6: "a=1" takes 4, "b=2" does not fit whole, "b=" is
            // copied and 6, the size less two, is returned. An earlier string may already have
            // used one byte more than the room, hence the guard against a negative rest.
            std::copy_n(sItem.data(), std::min(cchFit, sItem.size()), pszBuffer + cchPlaced);
            return static_cast<DWORD>(cchRoom);
        }
        std::copy_n(sItem.data(), sItem.size(), pszBuffer + cchPlaced);
        cchPlaced += cchItem;
    }
    return static_cast<DWORD>(cchPlaced);
}

}  // namespace

DWORD GetPrivateProfileStringW(const WCHAR* pszSection, const WCHAR* pszKey,
                               const WCHAR* pszDefault, WCHAR* pszBuffer, DWORD nSize,
                               const WCHAR* pszFile)
{
    if (pszBuffer == nullptr || nSize == 0)
        return 0;
    // Ends the string before the remaining checks, so the early return below also leaves an empty
    // string behind.
    pszBuffer[0] = 0;
    if (pszSection == nullptr || pszKey == nullptr || pszFile == nullptr)
        return 0;
    std::u16string sValue;
    bool fFound = false;
    {
        std::lock_guard<std::mutex> oLock(ProfileMutex());
        // The value is copied out while the lock is held, and the lines live until the end of this
        // statement. The caller's buffer is filled without the lock.
        fFound = LookUp(*ReadLines(pszFile), pszSection, pszKey, sValue);
    }
    if (!fFound)
    {
        sValue = pszDefault != nullptr ? pszDefault : u"";
        // Only the default loses its trailing blanks here; its leading ones stay. A value from the
        // file was trimmed when parsed.
        while (!sValue.empty() && IsBlank(sValue.back()))
            sValue.pop_back();
    }
    // One place is kept for the NUL: with nSize 4 the value "abcdef" gives "abc" and the answer 3.
    // A cut value is not reported in any other way.
    const std::size_t nCopy = std::min<std::size_t>(sValue.size(), nSize - 1);
    std::copy_n(sValue.data(), nCopy, pszBuffer);
    pszBuffer[nCopy] = 0;
    return static_cast<DWORD>(nCopy);
}

UINT GetPrivateProfileIntW(const WCHAR* pszSection, const WCHAR* pszKey, int iDefault,
                           const WCHAR* pszFile)
{
    if (pszSection == nullptr || pszKey == nullptr || pszFile == nullptr)
        return static_cast<UINT>(iDefault);
    // A longer value is cut to 63 characters before the number is read from it.
    WCHAR achBuffer[64];
    // An empty value and a missing key both have length zero and give the default.
    if (GetPrivateProfileStringW(pszSection, pszKey, u"", achBuffer, 64, pszFile) == 0)
        return static_cast<UINT>(iDefault);
    const char16_t* p = achBuffer;
    // Parsing has trimmed the value, but blanks that stood inside quotes can still lead it.
    while (IsBlank(*p))
        ++p;
    bool fNegative = false;
    if (*p == u'-' || *p == u'+')
        fNegative = *p++ == u'-';
    std::uint32_t uiValue = 0;
    bool fDigits = false;
    if (p[0] == u'0' && (p[1] == u'x' || p[1] == u'X'))
    {
        // "0x" counts as a number even with no digit after it and gives 0, not the default.
        fDigits = true;
        for (p += 2;; ++p)
        {
            const int iDigit = platform::HexDigitValue(*p);
            if (iDigit < 0)
                break;
            uiValue = uiValue * 16 + static_cast<unsigned>(iDigit);
        }
    }
    else
    {
        for (; *p >= u'0' && *p <= u'9'; ++p)
        {
            fDigits = true;
            // Stops at the first character that is no digit, so "12abc" gives 12. A number too
            // large for 32 bits wraps around.
            uiValue = uiValue * 10 + static_cast<std::uint32_t>(*p - u'0');
        }
    }
    if (!fDigits)
        return static_cast<UINT>(iDefault);
    // Negation is done unsigned: "-5" gives 4294967291, which is -5 again once the caller casts it
    // to int.
    return fNegative ? 0u - uiValue : uiValue;
}

bool GetPrivateProfileStructW(const WCHAR* pszSection, const WCHAR* pszKey, void* pvStruct,
                              UINT cbStruct, const WCHAR* pszFile)
{
    if (pszSection == nullptr || pszKey == nullptr || pszFile == nullptr || pvStruct == nullptr)
        return false;
    std::u16string sValue;
    {
        std::lock_guard<std::mutex> oLock(ProfileMutex());
        const std::shared_ptr<const Lines> poLines = ReadLines(pszFile);
        const Lines& vLines = *poLines;
        // Takes the value as it stands in the file, without the quote removal of LookUp; a value
        // in quotes fails the length check below.
        const std::u16string* psValue = FindValue(vLines, pszSection, pszKey);
        if (psValue == nullptr)
            return false;
        sValue = *psValue;
    }
    // Two digits for each byte and two for the checksum: a structure of 4 bytes needs exactly 10
    // characters. The cast keeps the addition from wrapping for the largest cbStruct.
    if (sValue.size() != (static_cast<std::size_t>(cbStruct) + 1) * 2)
        return false;
    std::vector<std::uint8_t> vbBytes;
    vbBytes.reserve(cbStruct + 1u);
    for (std::size_t i = 0; i < sValue.size(); i += 2)
    {
        int aiNibble[2] = {0, 0};
        for (int j = 0; j < 2; ++j)
        {
            aiNibble[j] = platform::HexDigitValue(sValue[i + static_cast<std::size_t>(j)]);
            if (aiNibble[j] < 0)
                return false;
        }
        vbBytes.push_back(static_cast<std::uint8_t>(aiNibble[0] * 16 + aiNibble[1]));
    }
    // The checksum is the sum of the bytes modulo 256: FF and 02 add up to 0x101, so the text must
    // be "FF0201".
    std::uint8_t bySum = 0;
    for (UINT i = 0; i < cbStruct; ++i)
        bySum = static_cast<std::uint8_t>(bySum + vbBytes[i]);
    if (bySum != vbBytes[cbStruct])
        return false;
    // Copied only after length, digits and checksum have passed, so a failure leaves the caller's
    // structure untouched.
    std::memcpy(pvStruct, vbBytes.data(), cbStruct);
    return true;
}

namespace
{

// Sets (or with a null value removes) one key of the section in `vLines`, as
// one write of a key does; false when nothing changed (a key to remove that
// is not there).
bool SetKey(Lines& vLines, const std::u16string& sSection, const WCHAR* pszKey,
            const WCHAR* pszValue)
{
    const std::size_t iHeader = FindSection(vLines, sSection);
    const std::u16string sKey = Trimmed(pszKey);
    std::size_t iEntry = kNotFound;
    if (iHeader != kNotFound)
    {
        const std::size_t iEnd = SectionEnd(vLines, iHeader);
        // Stops at the first entry of that name, the same one that FindValue reads.
        for (std::size_t i = iHeader + 1; i < iEnd && iEntry == kNotFound; ++i)
        {
            if (vLines[i].eKind == Line::KindEnum::Entry && SameName(vLines[i].sName, sKey))
                iEntry = i;
        }
    }
    if (pszValue == nullptr)
    {
        if (iEntry == kNotFound)
            return false;
        vLines.erase(vLines.begin() + static_cast<std::ptrdiff_t>(iEntry));
        return true;
    }
    // Replacing the line in place keeps its position among the others and any comments around it.
    if (iEntry != kNotFound)
    {
        // The key keeps the spelling it has in the file.
        vLines[iEntry] = EntryLine(vLines[iEntry].sName, pszValue);
    }
    else if (iHeader != kNotFound)
    {
        vLines.insert(vLines.begin() + static_cast<std::ptrdiff_t>(InsertionPoint(vLines, iHeader)),
                      EntryLine(sKey, pszValue));
    }
    else
    {
        // A missing section is added at the end of the file, its header first, since entries
        // belong to the header above them.
        vLines.push_back(SectionLine(sSection));
        vLines.push_back(EntryLine(sKey, pszValue));
    }
    // True even if the new value equals the old one, so setting a key always leads to a write.
    return true;
}

}  // namespace

bool WritePrivateProfileStringW(const WCHAR* pszSection, const WCHAR* pszKey, const WCHAR* pszValue,
                                const WCHAR* pszFile)
{
    if (pszSection == nullptr || pszFile == nullptr)
        return false;
    if (pszKey != nullptr)
    {
        // A single key is a batch of one. This has to happen before the lock is taken, because the
        // function called takes the same mutex itself.
        const ProfileKey aoKey[] = {{pszKey, pszValue}};
        return WritePrivateProfileKeysW(pszSection, aoKey, pszFile);
    }
    const std::u16string_view sFile(pszFile);
    std::lock_guard<std::mutex> oLock(ProfileMutex());
    Lines vLines;
    if (!ReadLinesForChange(sFile, vLines))
        return false;
    const std::size_t iHeader = FindSection(vLines, Trimmed(pszSection));
    // The section is already absent, which counts as success, and the file is not touched.
    if (iHeader == kNotFound)
        return true;
    // With no key given the whole section goes: the header and everything up to the next one,
    // including comments and blank lines.
    vLines.erase(vLines.begin() + static_cast<std::ptrdiff_t>(iHeader),
                 vLines.begin() + static_cast<std::ptrdiff_t>(SectionEnd(vLines, iHeader)));
    return WriteLines(sFile, vLines);
}

bool WritePrivateProfileKeysW(const WCHAR* pszSection, std::span<const ProfileKey> aoKeys,
                              const WCHAR* pszFile)
{
    // All keys are checked before the file is read, so one null key refuses the whole batch and
    // nothing is half written.
    if (pszSection == nullptr || pszFile == nullptr ||
        std::any_of(aoKeys.begin(), aoKeys.end(),
                    [](const ProfileKey& oKey) { return oKey.pszKey == nullptr; }))
        return false;
    const std::u16string_view sFile(pszFile);
    std::lock_guard<std::mutex> oLock(ProfileMutex());
    Lines vLines;
    if (!ReadLinesForChange(sFile, vLines))
        return false;
    const std::u16string sSection = Trimmed(pszSection);
    bool fChanged = false;
    // SetKey stands to the left of the "or" so that it runs for every key; on the right it would
    // be skipped after the first change.
    for (const ProfileKey& oKey : aoKeys)
        fChanged = SetKey(vLines, sSection, oKey.pszKey, oKey.pszValue) || fChanged;
    // However many keys there are, the file is written once. An empty batch, or one that only
    // removes absent keys, succeeds without a write.
    return !fChanged || WriteLines(sFile, vLines);
}

bool WritePrivateProfileStructW(const WCHAR* pszSection, const WCHAR* pszKey, const void* pvStruct,
                                UINT cbStruct, const WCHAR* pszFile)
{
    if (pszSection == nullptr || pszKey == nullptr || pszFile == nullptr || pvStruct == nullptr)
        return false;
    static constexpr char16_t s_achDigits[] = u"0123456789ABCDEF";
    const auto* pbStruct = static_cast<const std::uint8_t*>(pvStruct);
    std::u16string sValue;
    std::uint8_t bySum = 0;
    // Runs once more than there are bytes: the extra pass writes the sum so far as the checksum.
    // For 01 02 the text is "010203", and an empty structure gives "00".
    for (UINT i = 0; i <= cbStruct; ++i)
    {
        const std::uint8_t byValue = i < cbStruct ? pbStruct[i] : bySum;
        bySum = static_cast<std::uint8_t>(bySum + byValue);
        sValue += s_achDigits[byValue >> 4];
        sValue += s_achDigits[byValue & 0x0F];
    }
    return WritePrivateProfileStringW(pszSection, pszKey, sValue.c_str(), pszFile);
}

DWORD GetPrivateProfileSectionA(const char* pszSection, char* pszBuffer, DWORD cchBuffer,
                                std::u16string_view sFile)
{
    if (pszBuffer != nullptr && cchBuffer != 0)
        pszBuffer[0] = 0;
    if (pszSection == nullptr || pszBuffer == nullptr || cchBuffer == 0)
        return 0;
    std::vector<std::string> vsEntries;
    {
        std::lock_guard<std::mutex> oLock(ProfileMutex());
        const std::shared_ptr<const Lines> poLines = ReadLines(sFile);
        const Lines& vLines = *poLines;
        const std::size_t iHeader = FindSection(vLines, Utf8ToUtf16(pszSection));
        // Even without entries the list goes through CopyList, which clears the buffer and so
        // leaves a proper empty list.
        if (iHeader == kNotFound)
            return CopyList({}, pszBuffer, cchBuffer);
        const std::size_t iEnd = SectionEnd(vLines, iHeader);
        for (std::size_t i = iHeader + 1; i < iEnd; ++i)
        {
            // Built from the trimmed parts, so "a = 1" in the file is given as "a=1". Quotes
            // around the value stay, and comments are left out.
            if (vLines[i].eKind == Line::KindEnum::Entry)
                vsEntries.push_back(Utf16ToUtf8(vLines[i].sName + u"=" + vLines[i].sValue));
        }
    }
    return CopyList(vsEntries, pszBuffer, cchBuffer);
}

DWORD GetPrivateProfileSectionNamesA(char* pszBuffer, DWORD cchBuffer, std::u16string_view sFile)
{
    if (pszBuffer == nullptr || cchBuffer == 0)
        return 0;
    std::vector<std::string> vsNames;
    {
        std::lock_guard<std::mutex> oLock(ProfileMutex());
        const std::shared_ptr<const Lines> poLines = ReadLines(sFile);
        // Names come in file order, and a name that heads two sections appears twice.
        for (const Line& oLine : *poLines)
        {
            if (oLine.eKind == Line::KindEnum::Section)
                vsNames.push_back(Utf16ToUtf8(oLine.sName));
        }
    }
    return CopyList(vsNames, pszBuffer, cchBuffer);
}

bool WritePrivateProfileSectionA(const char* pszSection, const char* pszData,
                                 std::u16string_view sFile)
{
    if (pszSection == nullptr)
        return false;
    std::lock_guard<std::mutex> oLock(ProfileMutex());
    Lines vLines;
    if (!ReadLinesForChange(sFile, vLines))
        return false;
    const std::u16string sSection = Trimmed(Utf8ToUtf16(pszSection));
    std::size_t iHeader = FindSection(vLines, sSection);
    // Null removes the section, whereas an empty list goes on below and leaves its header without
    // entries.
    if (pszData == nullptr)
    {
        if (iHeader == kNotFound)
            return true;
        vLines.erase(vLines.begin() + static_cast<std::ptrdiff_t>(iHeader),
                     vLines.begin() + static_cast<std::ptrdiff_t>(SectionEnd(vLines, iHeader)));
        return WriteLines(sFile, vLines);
    }
    Lines vEntries;
    // Steps from string to string: for "a=1" and "b=2" p is at 0, then 4, then at the NUL at 8
    // that ends the list. The caller must supply that second NUL, or the loop runs on past the
    // data.
    for (const char* p = pszData; *p != '\0'; p += std::strlen(p) + 1)
    {
        const std::u16string sEntry = Utf8ToUtf16(p);
        const std::size_t iEquals = sEntry.find(u'=');
        // A string without "=" cannot become an entry and is passed over; the others are still
        // written.
        if (iEquals == std::u16string::npos)
            continue;
        vEntries.push_back(EntryLine(Trimmed(std::u16string_view(sEntry).substr(0, iEquals)),
                                     sEntry.substr(iEquals + 1)));
    }
    if (iHeader == kNotFound)
    {
        vLines.push_back(SectionLine(sSection));
        // Points at the header just added, which is the last line, so the erase below has an empty
        // range and the entries are put at the end.
        iHeader = vLines.size() - 1;
    }
    const std::size_t iEnd = SectionEnd(vLines, iHeader);
    // The old content goes completely, comments and blank lines included; only the header line
    // keeps its place and spelling.
    vLines.erase(vLines.begin() + static_cast<std::ptrdiff_t>(iHeader + 1),
                 vLines.begin() + static_cast<std::ptrdiff_t>(iEnd));
    vLines.insert(vLines.begin() + static_cast<std::ptrdiff_t>(iHeader + 1), vEntries.begin(),
                  vEntries.end());
    return WriteLines(sFile, vLines);
}

}  // namespace platform
