// UTF8Ini over the platform's private-profile functions; the section
// operations carry their names and data as UTF-8.
#include "utilities/utilitiesdll/utf8ini.h"

#include "platform/profile/privateprofile.h"
#include "utilities/utilitiesdll/bytebuffer.h"
#include "utilities/utilitiesdll/cvstring.h"
#include "utilities/utilitiesdll/velkorutilities.h"

#include <cstring>
#include <string>
#include <vector>

namespace
{

// The UTF-8 form of a terminated text, without the terminator; false when the
// text cannot be converted (an unpaired surrogate).
bool ToUtf8(const WCHAR* pszText, std::string& sOut)
{
    sOut.clear();
    for (const WCHAR* p = pszText; *p != 0; ++p)
    {
        if (*p >= 0xD800 && *p <= 0xDFFF)
        {
            const bool fPaired = *p <= 0xDBFF && p[1] >= 0xDC00 && p[1] <= 0xDFFF;
            if (!fPaired)
                return false;
            ++p;
        }
    }
    const ByteBuffer vbUtf8 = VelkorUtilities::UTF8_Encode(pszText, 0xFFFFFFFF);
    sOut.assign(vbUtf8.begin(), vbUtf8.end());
    while (!sOut.empty() && sOut.back() == '\0')
        sOut.pop_back();
    return true;
}

// The UTF-16 units of one UTF-8 entry with its NUL.
std::u16string FromUtf8WithNul(const char* pszEntry)
{
    const ByteBuffer vbUtf16 = VelkorUtilities::UTF8_Decode(pszEntry, 0xFFFFFFFF);
    std::u16string sUnits(vbUtf16.size() / 2, u'\0');
    std::memcpy(sUnits.data(), vbUtf16.data(), sUnits.size() * 2);
    if (sUnits.empty() || sUnits.back() != u'\0')
        sUnits.push_back(u'\0');
    return sUnits;
}

// Places UTF-8 double-NUL list entries as UTF-16 into a buffer of `cbSize`
// bytes, keeping its last two bytes for the list's final NUL; a cut entry
// stays cut. The bytes placed.
unsigned int PlaceEntries(const char* pszList, std::size_t cbList, WCHAR* pszBuffer, DWORD cbSize)
{
    if (cbSize < 2)
        return 0;
    std::size_t cbRoom = cbSize - 2;
    auto* pbOut = reinterpret_cast<std::uint8_t*>(pszBuffer);
    std::size_t cbPlaced = 0;
    std::size_t iOffset = 0;
    while (iOffset < cbList && pszList[iOffset] != '\0' && cbRoom > 0)
    {
        const char* pszEntry = pszList + iOffset;
        const std::u16string sEntry = FromUtf8WithNul(pszEntry);
        const std::size_t cbEntry = sEntry.size() * 2;
        const std::size_t cbCopy = cbEntry < cbRoom ? cbEntry : cbRoom;
        std::memcpy(pbOut + cbPlaced, sEntry.data(), cbCopy);
        cbPlaced += cbCopy;
        cbRoom -= cbCopy;
        iOffset += std::strlen(pszEntry) + 1;
    }
    return static_cast<unsigned int>(cbPlaced);
}

}  // namespace

int UTF8Ini::GetPrivateProfileStringW(const WCHAR* pszSection, const WCHAR* pszKey,
                                      const WCHAR* pszDefault, WCHAR* pszBuffer, DWORD nSize,
                                      const WCHAR* pszFile) const
{
    if (pszSection == nullptr || pszKey == nullptr || pszBuffer == nullptr || pszFile == nullptr ||
        nSize == 0)
        return 0;
    std::memset(pszBuffer, 0, static_cast<std::size_t>(nSize) * sizeof(WCHAR));
    return static_cast<int>(platform::GetPrivateProfileStringW(
        pszSection, pszKey, pszDefault != nullptr ? pszDefault : u"", pszBuffer, nSize, pszFile));
}

unsigned int UTF8Ini::GetPrivateProfileIntW(const WCHAR* pszSection, const WCHAR* pszKey,
                                            int iDefault, const WCHAR* pszFile) const
{
    std::string sUnused;
    if (pszSection == nullptr || pszKey == nullptr || pszFile == nullptr ||
        !ToUtf8(pszSection, sUnused) || !ToUtf8(pszKey, sUnused))
        return static_cast<unsigned int>(iDefault);
    return platform::GetPrivateProfileIntW(pszSection, pszKey, iDefault, pszFile);
}

bool UTF8Ini::GetPrivateProfileStructW(const WCHAR* pszSection, const WCHAR* pszKey, void* pvBuffer,
                                       UINT cbSize, const WCHAR* pszFile) const
{
    if (pszSection == nullptr || pszKey == nullptr || pvBuffer == nullptr || pszFile == nullptr ||
        cbSize == 0)
        return false;
    std::memset(pvBuffer, 0, cbSize);
    return platform::GetPrivateProfileStructW(pszSection, pszKey, pvBuffer, cbSize, pszFile);
}

unsigned int UTF8Ini::GetPrivateProfileSectionW(const WCHAR* pszSection, WCHAR* pszBuffer,
                                                DWORD cbSize, const WCHAR* pszFile) const
{
    if (pszSection == nullptr || pszBuffer == nullptr || pszFile == nullptr || cbSize == 0)
        return 0;
    std::memset(pszBuffer, 0, cbSize);
    std::string sSection;
    if (!ToUtf8(pszSection, sSection))
        return 0;
    std::vector<char> vchScratch(cbSize, '\0');
    const DWORD cbRead =
        platform::GetPrivateProfileSectionA(sSection.c_str(), vchScratch.data(), cbSize, pszFile);
    if (cbRead == 0)
        return 0;
    return PlaceEntries(vchScratch.data(), cbRead, pszBuffer, cbSize);
}

unsigned int UTF8Ini::GetPrivateProfileSectionNamesW(WCHAR* pszBuffer, DWORD cbSize,
                                                     const WCHAR* pszFile) const
{
    if (pszBuffer == nullptr || pszFile == nullptr || cbSize == 0)
        return 0;
    std::memset(pszBuffer, 0, cbSize);
    std::vector<char> vchScratch(cbSize, '\0');
    const DWORD cbNames =
        platform::GetPrivateProfileSectionNamesA(vchScratch.data(), cbSize, pszFile);
    if (cbNames == 0 || vchScratch[0] == '\0')
        return cbNames;
    PlaceEntries(vchScratch.data(), cbNames, pszBuffer, cbSize);
    return cbNames;
}

bool UTF8Ini::WritePrivateProfileStringW(const WCHAR* pszSection, const WCHAR* pszKey,
                                         const WCHAR* pszValue, const WCHAR* pszFile) const
{
    if (pszSection == nullptr || pszFile == nullptr)
        return false;
    return platform::WritePrivateProfileStringW(pszSection, pszKey, pszValue, pszFile);
}

bool UTF8Ini::WritePrivateProfileKeysW(const WCHAR* pszSection,
                                       std::span<const platform::ProfileKey> aoKeys,
                                       const WCHAR* pszFile) const
{
    return platform::WritePrivateProfileKeysW(pszSection, aoKeys, pszFile);
}

bool UTF8Ini::WritePrivateProfileInt(const WCHAR* pszSection, const WCHAR* pszKey, int iValue,
                                     const WCHAR* pszFile) const
{
    const CVString sValue = CVString::Format(u"%d", iValue);
    return WritePrivateProfileStringW(pszSection, pszKey, sValue, pszFile);
}

bool UTF8Ini::WritePrivateProfileStructW(const WCHAR* pszSection, const WCHAR* pszKey,
                                         const void* pvBuffer, UINT cbSize,
                                         const WCHAR* pszFile) const
{
    if (pszSection == nullptr || pszKey == nullptr || pvBuffer == nullptr || pszFile == nullptr ||
        cbSize == 0)
        return false;
    return platform::WritePrivateProfileStructW(pszSection, pszKey, pvBuffer, cbSize, pszFile);
}

bool UTF8Ini::WritePrivateProfileSectionW(const WCHAR* pszSection, const WCHAR* pszData,
                                          const WCHAR* pszFile) const
{
    if (pszSection == nullptr || pszFile == nullptr)
        return false;
    std::string sSection;
    if (!ToUtf8(pszSection, sSection))
        return false;
    if (pszData == nullptr)
        return platform::WritePrivateProfileSectionA(sSection.c_str(), nullptr, pszFile);
    std::string sList;
    for (const WCHAR* p = pszData; *p != 0; p += std::char_traits<char16_t>::length(p) + 1)
    {
        std::string sEntry;
        if (!ToUtf8(p, sEntry))
            return false;
        sList += sEntry;
        sList += '\0';
    }
    sList += '\0';
    return platform::WritePrivateProfileSectionA(sSection.c_str(), sList.data(), pszFile);
}
