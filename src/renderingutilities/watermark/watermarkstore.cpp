// The watermark store over UTF8Ini: every operation opens, reads or writes and
// closes the file; writes are wrapped in the read-only attribute step.
#include "renderingutilities/watermark/watermarkstore.h"

#include "platform/core/text.h"
#include "platform/files/fileoperations.h"
#include "renderingutilities/watermark/ctxtwatermark.h"
#include "utilities/utilitiesdll/textresourceloader.h"
#include "utilities/utilitiesdll/utf8ini.h"

#include <algorithm>
#include <climits>
#include <string>
#include <vector>

namespace
{

// Keeps watermarks as sections of an INI file and hands them out through static store operations
// and free functions. Reads pass a marker string as the default, so an absent key can be told from
// an empty one, and numbers are parsed from the text read. Each write clears the read-only
// attribute, writes, then sets it again. AllocateId advances NextID before a record is saved under
// the new number, and vWmFindWatermark uses that same NextID as the upper limit of its listing. No
// function here keeps state between calls, so the file alone carries it.
constexpr const char16_t* s_pszGeneral = u"General";

CVString SectionOf(int iId)
{
    return CVString(std::u16string_view(platform::Utf8ToUtf16(std::to_string(iId))));
}

CVString DecimalText(int iValue)
{
    return CVString(std::u16string_view(platform::Utf8ToUtf16(std::to_string(iValue))));
}

// Clears the read-only attribute before a write; nothing when the file does
// not exist yet.
void ClearAttributes(const CVString& sFile)
{
    DWORD dwAttributes = 0;
    // The current bits are read first and written back with one bit changed, so the file's other
    // attributes survive both steps.
    if (platform::GetFileAttributes(sFile.GetView(), dwAttributes) == ERROR_SUCCESS)
        platform::SetFileAttributes(sFile.GetView(), dwAttributes & ~FILE_ATTRIBUTE_READONLY);
}

// Sets the read-only attribute after a write; a file that a write created
// receives it here.
void SetAttributes(const CVString& sFile)
{
    DWORD dwAttributes = 0;
    if (platform::GetFileAttributes(sFile.GetView(), dwAttributes) == ERROR_SUCCESS)
        platform::SetFileAttributes(sFile.GetView(), dwAttributes | FILE_ATTRIBUTE_READONLY);
}

void WriteRaw(const CVString& sFile, const char16_t* pszSection, const char16_t* pszKey,
              const char16_t* pszValue)
{
    ClearAttributes(sFile);
    UTF8Ini().WritePrivateProfileStringW(pszSection, pszKey, pszValue, sFile);
    SetAttributes(sFile);
}

// Reads into a buffer of `nSize` characters with the marker as default.
CVString ReadBuffered(const CVString& sFile, const char16_t* pszSection, const char16_t* pszKey,
                      DWORD nSize)
{
    // The size includes the terminator: at most nSize - 1 characters come back and a longer value
    // is cut. The buffer must hold the 8-character marker whole, or IsMarker could not recognise a
    // missing key.
    std::vector<WCHAR> vchBuffer(nSize);
    UTF8Ini().GetPrivateProfileStringW(pszSection, pszKey, WatermarkStore::s_pszMissing,
                                       vchBuffer.data(), nSize, sFile);
    return CVString(vchBuffer.data());
}

bool IsMarker(const CVString& sText)
{
    // The comparison is exact, so a key whose stored value happens to be the marker text counts as
    // missing too.
    return sText.Compare(WatermarkStore::s_pszMissing) == 0;
}

}  // namespace

int WatermarkStore::TextToInt(const char16_t* pszText)
{
    if (pszText == nullptr)
        return 0;
    const char16_t* p = pszText;
    // The range from tab to carriage return also covers line feed, vertical tab and form feed.
    while (*p == u' ' || (*p >= u'\t' && *p <= u'\r'))
        ++p;
    bool bNegative = false;
    // One sign at most is taken. With "--5" the digit loop meets the second sign at once and the
    // result is 0.
    if (*p == u'-' || *p == u'+')
        bNegative = *p++ == u'-';
    long long llValue = 0;
    for (; *p >= u'0' && *p <= u'9'; ++p)
    {
        llValue = llValue * 10 + (*p - u'0');
        // Clamping inside the loop keeps the next multiplication far from overflow however many
        // digits follow. The limit is one above INT_MAX so that "-2147483648" still negates to
        // INT_MIN, while the same digits without a sign end as INT_MAX below.
        if (llValue > static_cast<long long>(INT_MAX) + 1)
            llValue = static_cast<long long>(INT_MAX) + 1;
    }
    if (bNegative)
        llValue = -llValue;
    if (llValue > INT_MAX)
        return INT_MAX;
    return static_cast<int>(llValue);
}

int WatermarkStore::AllocateId(const CVString& sFile)
{
    const CVString sNext = ReadBuffered(sFile, s_pszGeneral, u"NextID", 256);
    int iCandidate = 1;
    if (!IsMarker(sNext))
    {
        iCandidate = TextToInt(sNext);
        // A NextID of "0" or without leading digits, such as "abc", starts the numbering at 1 like
        // a new store.
        if (iCandidate == 0)
            iCandidate = 1;
    }
    // The unsigned cast lets one comparison refuse both ends: -3 becomes 4294967293. The last
    // identifier given out is 65535, which stores 65536 and so refuses each later call.
    if (static_cast<std::uint32_t>(iCandidate) >= 65536)
        return s_iInvalidId;
    const CVString sNextId = DecimalText(iCandidate + 1);
    const platform::ProfileKey aoKeys[] = {{u"Version", u"1"}, {u"NextID", sNextId}};
    ClearAttributes(sFile);
    // The number is used up here, before its section exists. Deleting a section does not lower
    // NextID, so gaps in the numbering are normal and the listing has to step over them.
    UTF8Ini().WritePrivateProfileKeysW(s_pszGeneral, aoKeys, sFile);
    SetAttributes(sFile);
    return iCandidate;
}

int WatermarkStore::ReadInt(const CVString& sFile, const CVString& sSection, const char16_t* pszKey)
{
    const CVString sValue = ReadBuffered(sFile, sSection, pszKey, 34);
    // 0 stands alike for a missing key, a stored 0 and text without leading digits. A caller that
    // must tell these apart needs ReadText.
    return IsMarker(sValue) ? 0 : TextToInt(sValue);
}

int WatermarkStore::ReadInt(const CVString& sFile, int iId, const char16_t* pszKey)
{
    return ReadInt(sFile, SectionOf(iId), pszKey);
}

int WatermarkStore::ReadBoundedInt(const CVString& sFile, int iId, const char16_t* pszKey, int iMin,
                                   int iMax)
{
    const int iValue = ReadInt(sFile, iId, pszKey);
    // The 0 is returned even when it lies outside the range: with limits 1 and 100 a stored 250
    // comes back as 0, so callers must be ready for it.
    return iValue < iMin || iValue > iMax ? 0 : iValue;
}

CVString WatermarkStore::ReadText(const CVString& sFile, const CVString& sSection,
                                  const char16_t* pszKey)
{
    // Read with 256 characters and double while the reader filled the buffer.
    constexpr DWORD s_nMax = 8u * 1024 * 1024;  // a store file is never larger
    for (DWORD nSize = 256;; nSize *= 2)
    {
        std::vector<WCHAR> vchBuffer(nSize);
        const DWORD nRead = UTF8Ini().GetPrivateProfileStringW(sSection, pszKey, s_pszMissing,
                                                               vchBuffer.data(), nSize, sFile);
        // A return of nSize - 1 means the value may have been cut. A text of 1000 characters gives
        // 255, then 511, then 1000 in a buffer of 1024, which ends the loop. Doubling from 256
        // reaches s_nMax exactly, and the text read at that size is returned whether or not it was
        // cut.
        if (nRead != nSize - 1 || nSize >= s_nMax)
            return CVString(vchBuffer.data());
    }
}

CVString WatermarkStore::ReadText(const CVString& sFile, int iId, const char16_t* pszKey)
{
    return ReadText(sFile, SectionOf(iId), pszKey);
}

void WatermarkStore::Keys::Int(const char16_t* pszKey, int iValue)
{
    // Only the pointer to the key name is kept, so the name must outlive this object up to
    // WriteKeys; string literals do. The value is held as text of its own.
    m_voKeys.emplace_back(pszKey, DecimalText(iValue));
}

void WatermarkStore::Keys::Text(const char16_t* pszKey, const CVString& sValue)
{
    CVString sLine = sValue;
    sLine.Replace(u'\r', u' ');
    sLine.Replace(u'\n', u' ');
    m_voKeys.emplace_back(pszKey, std::move(sLine));
}

void WatermarkStore::WriteKeys(const CVString& sFile, int iId, const Keys& oKeys)
{
    std::vector<platform::ProfileKey> voKeys;
    voKeys.reserve(oKeys.m_voKeys.size());
    for (const auto& [pszKey, sValue] : oKeys.m_voKeys)
        voKeys.push_back({pszKey, sValue});
    ClearAttributes(sFile);
    UTF8Ini().WritePrivateProfileKeysW(SectionOf(iId), voKeys, sFile);
    SetAttributes(sFile);
}

void WatermarkStore::WriteGeneralInt(const CVString& sFile, const char16_t* pszKey, int iValue)
{
    WriteRaw(sFile, s_pszGeneral, pszKey, DecimalText(iValue));
}

void WatermarkStore::DeleteSection(const CVString& sFile, int iId)
{
    // A null key asks the profile writer to remove the whole section, not a single entry.
    WriteRaw(sFile, SectionOf(iId), nullptr, nullptr);
}

bool WatermarkStore::IsBitmap(const CVString& sFile, int iId)
{
    // Cutting a long text at 255 characters does no harm, as only its being the marker matters. An
    // empty "Text" is not the marker and so makes a text watermark.
    return IsMarker(ReadBuffered(sFile, SectionOf(iId), u"Text", 256));
}

VWMTYPE_ENUM vWmGetType(const WCHAR* pszFile, int iId)
{
    if (pszFile == nullptr || iId <= 0)
        return VWMTYPE_NONE;
    return WatermarkStore::IsBitmap(pszFile, iId) ? VWMTYPE_BITMAP : VWMTYPE_TEXT;
}

int vWmDelete(const WCHAR* pszFile, int iId)
{
    if (pszFile == nullptr || iId <= 0)
        return 0;
    // The outcome of the write is not looked at, so 1 is returned for an identifier without a
    // section as well.
    WatermarkStore::DeleteSection(pszFile, iId);
    return 1;
}

int vWmFindWatermark(const WCHAR* pszFile, int iId, WCHAR* pszName, DWORD nName, int* piNext)
{
    // Both outputs are reset before the remaining arguments are tested, so a refused call leaves
    // an empty name and -2 instead of old contents.
    if (pszName != nullptr && nName > 0)
        pszName[0] = 0;
    if (piNext == nullptr)
        return 0;
    *piNext = WatermarkStore::s_iInvalidId;
    // The name is read below with a fixed size of 256, which is why a smaller buffer is refused.
    if (nName <= 255 || pszName == nullptr || pszFile == nullptr)
        return 0;

    const CVString sFile(pszFile);
    const UTF8Ini oIni;
    const int iLimit =
        static_cast<int>(oIni.GetPrivateProfileIntW(u"General", u"NextID", 0, sFile));
    // A limit of 1 or less means that no number was ever given out. Only the reserved entry can
    // then have a name to return, and the listing ends with it.
    if (iLimit <= 1)
    {
        const CVString sReserved =
            ReadBuffered(sFile, SectionOf(WatermarkStore::s_iReservedId), u"Name", 34);
        if (IsMarker(sReserved) || iId != WatermarkStore::s_iReservedId)
            return 1;
    }

    const auto wVersion = static_cast<WORD>(WatermarkStore::ReadInt(sFile, iId, u"Version"));
    // A missing Version reads as 0 and passes, so a section without one still shows its name.
    if (wVersion <= 4)
    {
        oIni.GetPrivateProfileStringW(SectionOf(iId), u"Name", WatermarkStore::s_pszMissing,
                                      pszName, 256, sFile);
        if (pszName[0] == 0)
        {
            pszName[0] = u' ';
            pszName[1] = 0;
        }
        else if (IsMarker(CVString(pszName)))
        {
            pszName[0] = 0;
        }
    }
    if (iLimit <= 1)
        return 1;

    // Only identifiers that have a section can have a name: the section list
    // of the file gives them in one read, and each is then looked at as a
    // 32-character read of its "Name" sees it, lowest first.
    std::vector<int> vIds;
    // The size is in bytes, and the two extra zeroed characters guarantee the empty string that
    // ends the walk even if nothing is written. A nearly full buffer may hold a cut list, so the
    // read is repeated with double the size; at 16 MiB the list is taken as it is.
    for (DWORD cbList = 64 * 1024; cbList <= 16u * 1024 * 1024; cbList *= 2)
    {
        std::vector<WCHAR> vchList(cbList / sizeof(WCHAR) + 2, 0);
        const unsigned cbNames = oIni.GetPrivateProfileSectionNamesW(vchList.data(), cbList, sFile);
        if (cbNames + 2 >= cbList && cbList < 16u * 1024 * 1024)
            continue;
        for (const WCHAR* p = vchList.data(); *p != 0;
             p += std::char_traits<char16_t>::length(p) + 1)
        {
            // Names such as "007" or "5x" parse to 7 and 5, but spelling the number out again
            // gives a different text and drops them. "General" parses to 0 and fails the same
            // comparison.
            const int iSection = WatermarkStore::TextToInt(p);
            if (iSection > iId && iSection < iLimit &&
                SectionOf(iSection).Compare(p) == 0)  // only the plain decimal spelling
                vIds.push_back(iSection);
        }
        break;
    }
    // Sections can stand in any order in the file; sorting makes the first one with a name the
    // nearest higher identifier.
    std::sort(vIds.begin(), vIds.end());
    for (const int iNext : vIds)
    {
        if (!IsMarker(ReadBuffered(sFile, SectionOf(iNext), u"Name", 32)))
        {
            *piNext = iNext;
            break;
        }
    }
    return 1;
}

int vWmGetMacroId(const WCHAR* pszFile)
{
    if (pszFile == nullptr)
        return WatermarkStore::s_iDefaultMacroId;
    const int iMacroId = WatermarkStore::ReadInt(pszFile, CVString(u"General"), u"MacroID");
    // Only 0 is replaced. A negative number in the file is returned as it stands, since the range
    // test belongs to vWmSetMacroId.
    return iMacroId == 0 ? WatermarkStore::s_iDefaultMacroId : iMacroId;
}

void vWmSetMacroId(const WCHAR* pszFile, int iMacroId)
{
    if (pszFile == nullptr)
        return;
    if (iMacroId <= 0 || iMacroId > 32767)
        iMacroId = WatermarkStore::s_iDefaultMacroId;
    WatermarkStore::WriteGeneralInt(pszFile, u"MacroID", iMacroId);
}

int vWmGetIntFromIni(const CVString& sKey, int iId, const CVString& sFile)
{
    if (iId < 1)
        return -1;
    return WatermarkStore::ReadInt(sFile, iId, sKey);
}

CVString vWmGetStrFromIni(const CVString& sKey, int iId, const CVString& sFile)
{
    if (iId <= 0)
        return CVString();
    return WatermarkStore::ReadText(sFile, iId, sKey);
}

int Add3PreExistingWm(const CVString& sFile)
{
    if (sFile.IsEmpty())
        return 0;
    // One record serves all three defaults: font, density, offsets and path are set once, and the
    // loop changes only identifier, text and name.
    CTxtWaterMark oRecord;
    LOGFONTW oFont{};
    oFont.lfHeight = 72;
    // Escapement counts tenths of a degree, so 450 slants the text at 45 degrees.
    oFont.lfEscapement = 450;
    const std::u16string_view sFace = u"Arial";
    // The copy brings no terminator; the zero-initialised structure supplies it.
    std::copy(sFace.begin(), sFace.end(), oFont.lfFaceName);
    oRecord.SetFont(oFont);
    oRecord.SetDensity(25);
    oRecord.SetXOffset(0);
    oRecord.SetYOffset(0);
    oRecord.SetStorePath(sFile);

    // The texts come from the product's language library; a build without one
    // seeds the store with these English texts.
    static constexpr struct
    {
        std::uint64_t uiTextId;
        const char16_t* pszFallback;
    } s_aDefaults[] = {{58, u"CONFIDENTIAL"}, {3053, u"DRAFT"}, {2304, u"COPY"}};
    for (const auto& oDefault : s_aDefaults)
    {
        oRecord.SetId(WatermarkStore::AllocateId(sFile));
        // 255 characters and a terminator just fill the 256-character name read of
        // vWmFindWatermark.
        CVString sText = TextResourceLoader::LoadStringW(oDefault.uiTextId).Left(255);
        if (sText.IsEmpty())
            sText = oDefault.pszFallback;
        oRecord.SetText(sText);
        oRecord.SetName(sText);
        oRecord.Save();
    }
    // The result is fixed and does not count what was stored: with a full store AllocateId gives
    // -2 each time and 3 is still returned.
    return 3;
}
