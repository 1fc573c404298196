// VelkorUtilities: formatting, conversions, Base64, names and display texts.
#include "utilities/utilitiesdll/velkorutilities.h"

#include "environment/driverloadedcontext.h"
#include "environment/operatingsystem.h"
#include "platform/core/lasterror.h"
#include "platform/core/systemmessage.h"
#include "platform/core/text.h"
#include "platform/modules/moduleloader.h"
#include "platform/paths/windowspath.h"
#include "platform/presenter/ipresenter.h"
#include "utilities/debuggingandexceptions/velkorexception.h"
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
    const CVString sResult = SafeFormatStringV(pszFormat, oArgs);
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
    const CVString sResult = FormatToString(pszFormat, oArgs);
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
    if (dwCode != 0)
        sResult +=
            CVString::Format(u"%s%lu/0x%lx: %s", bPrefix ? u" = " : u"", dwCode, dwCode, pszShown);
    else
        sResult += CVString::Format(u"%s%s", bPrefix ? u": " : u"", pszShown);
    return sResult;
}

CVString GetDisplayableFileVersion(std::uint64_t uiVersion)
{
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
    const std::size_t nNeeded = nUnits + 1;
    if (nNeeded > static_cast<std::size_t>(INT_MAX))
        return 0;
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

constexpr DWORD s_dwTerminated = 0xFFFFFFFF;

}  // namespace

ByteBuffer UTF8_Encode(const char16_t* pszText, DWORD dwCount)
{
    if (pszText == nullptr || dwCount == 0)
        return ByteBuffer();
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
    for (std::size_t i = 0; i < nLimit && pszText[i] != 0; ++i)
    {
        if (nLimit - i < nPattern)
            return nullptr;
        std::size_t j = 0;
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
        if (iRound == s_iMaxRounds ||
            sResult.GetLength() - iFind + sReplacement.GetLength() > llMaxLength)
            return sText;
        sResult = sResult.Left(iAt) + sReplacement + sResult.Mid(iAt + iFind);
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
    if (pszFind == nullptr || *pszFind == 0 || pszReplacement == nullptr)
    {
        oOut.appendLpbyte(pbText, dwLength);
        return 0;
    }
    const std::size_t nFind = std::strlen(pszFind);
    const std::size_t nReplacement = std::strlen(pszReplacement);
    std::vector<std::size_t> vnAt;
    std::size_t nPos = 0;
    while (nPos < dwLength)
    {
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
    oOut.resize(nOld + nFinal);
    BYTE* pbOut = oOut.data() + nOld;
    std::size_t nFrom = 0;
    for (const std::size_t nAt : vnAt)
    {
        std::memcpy(pbOut, pbText + nFrom, nAt - nFrom);
        pbOut += nAt - nFrom;
        std::memcpy(pbOut, pszReplacement, nReplacement);
        pbOut += nReplacement;
        nFrom = nAt + nFind;
    }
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
    if (*pchCursor == u'+' || (*pchCursor == u'-' && eRule == NegativeNumAllowed))
    {
        bNegative = *pchCursor == u'-';
        ++pchCursor;
        --iRemaining;
    }
    // Unsigned arithmetic: an overlong number wraps instead of overflowing.
    std::uint32_t uiValue = 0;
    bool bDigit = false;
    while (iRemaining > 0 && *pchCursor >= u'0' && *pchCursor <= u'9')
    {
        uiValue = uiValue * 10 + static_cast<std::uint32_t>(*pchCursor - u'0');
        bDigit = true;
        ++pchCursor;
        --iRemaining;
    }
    if (!bDigit)
        return false;
    iValue = static_cast<int>(bNegative ? 0u - uiValue : uiValue);
    return true;
}

// ---------------------------------------------------------------------------
// Paths and modules

CVString getFileNameFromFullPath(const CVString& sPath)
{
    const int i = sPath.ReverseFind(u'\\');
    return i < 0 ? sPath : sPath.Mid(i + 1);
}

CVString getPathFromFileName(const CVString& sPath)
{
    const int i = sPath.ReverseFind(u'\\');
    return i < 0 ? CVString() : sPath.Left(i + 1);
}

CVString GetNameWithoutExtension(const CVString& sName)
{
    const int i = sName.ReverseFind(u'.');
    return i < 0 ? sName : sName.Left(i);
}

CVString GetExtensionFromFileName(const CVString& sName)
{
    const int i = sName.ReverseFind(u'.');
    return i < 0 ? CVString() : sName.Mid(i);
}

CVString GetNameWithoutExtensionOrSpaces(const CVString& sName)
{
    CVString sResult = GetNameWithoutExtension(sName);
    sResult.Remove(u' ');
    return sResult;
}

CVString getModuleName(HINSTANCE hModule)
{
    return CVString(std::u16string_view(platform::GetModuleFileName(hModule)));
}

CVString getModuleName()
{
    return getModuleName(platform::GetModuleHandleFromAddress(
        reinterpret_cast<const void*>(static_cast<CVString (*)()>(&getModuleName))));
}

CVString getModulePath(HINSTANCE hModule)
{
    return getPathFromFileName(getModuleName(hModule));
}

CVString getModulePath()
{
    return getPathFromFileName(getModuleName());
}

namespace
{

/// Whether `sName` matches the wildcard pattern (* any run, ? any one unit),
/// without regard to case; "*.*" matches every name, as on the platform.
bool MatchesPattern(std::u16string_view sName, std::u16string_view sPattern)
{
    if (sPattern == u"*.*" || sPattern == u"*")
        return true;
    std::size_t n = 0, p = 0;
    std::size_t nStar = std::u16string_view::npos, nMark = 0;
    while (n < sName.size())
    {
        if (p < sPattern.size() && (sPattern[p] == u'?' || platform::UpperCaseUnit(sPattern[p]) ==
                                                               platform::UpperCaseUnit(sName[n])))
        {
            ++n;
            ++p;
        }
        else if (p < sPattern.size() && sPattern[p] == u'*')
        {
            nStar = p++;
            nMark = n;
        }
        else if (nStar != std::u16string_view::npos)
        {
            p = nStar + 1;
            n = ++nMark;
        }
        else
        {
            return false;
        }
    }
    while (p < sPattern.size() && sPattern[p] == u'*')
        ++p;
    return p == sPattern.size();
}

bool IsAbsoluteWindowsPath(std::u16string_view sPath)
{
    return (sPath.size() >= 2 && sPath[1] == u':') || sPath.starts_with(u"\\\\");
}

std::u16string WithoutTrailingBackslash(std::u16string sPath)
{
    // A drive root keeps its backslash ("C:\").
    while (sPath.size() > 3 && sPath.back() == u'\\')
        sPath.pop_back();
    return sPath;
}

// Longest path the platform handles; also ends the descent through a loop of
// folder links, as the path grows with every level.
constexpr std::size_t s_nMaxPath = 32767;

bool FindInSubdirectories(const std::u16string& sFolder, const CVString& sPattern, bool bWithPath,
                          bool bDirectories, std::vector<CVString>& voOut)
{
    if (sFolder == u"." || sFolder == u"..")
        return true;
    if (sFolder.size() > s_nMaxPath)
        return false;
    std::vector<platform::DirectoryEntry> voAll;
    if (platform::ListDirectory(sFolder, voAll) != ERROR_SUCCESS)
        return false;

    // The pattern may name a subfolder of its own; its folder part, ending in
    // a backslash, is the prefix of the results.
    const std::u16string_view sPatternText(sPattern.GetString());
    std::u16string sFullPattern;
    if (IsAbsoluteWindowsPath(sPatternText))
    {
        sFullPattern = sPatternText;
    }
    else
    {
        sFullPattern = sFolder;
        if (sFullPattern.back() != u'\\')
            sFullPattern += u'\\';
        sFullPattern += sPatternText;
    }
    const std::size_t nSlash = sFullPattern.rfind(u'\\');
    const std::u16string sPrefix = sFullPattern.substr(0, nSlash + 1);
    const std::u16string sNamePattern = sFullPattern.substr(nSlash + 1);

    // First pass: the entries that match the pattern.
    std::vector<platform::DirectoryEntry> voMatching;
    const std::u16string sPrefixFolder = WithoutTrailingBackslash(sPrefix);
    if (sPrefixFolder == WithoutTrailingBackslash(sFolder))
        voMatching = voAll;
    else if (platform::ListDirectory(sPrefixFolder, voMatching) != ERROR_SUCCESS)
        voMatching.clear();
    for (const platform::DirectoryEntry& oEntry : voMatching)
    {
        if (oEntry.sName == u"." || oEntry.sName == u"..")
            continue;
        const bool bIsDirectory = (oEntry.dwAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
        if (bIsDirectory != bDirectories || !MatchesPattern(oEntry.sName, sNamePattern))
            continue;
        voOut.emplace_back(std::u16string_view(bWithPath ? sPrefix + oEntry.sName : oEntry.sName));
    }

    // Second pass: every folder is searched in turn.
    for (const platform::DirectoryEntry& oEntry : voAll)
    {
        if ((oEntry.dwAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0 || oEntry.sName == u"." ||
            oEntry.sName == u"..")
            continue;
        std::u16string sSub = sFolder;
        if (sSub.back() != u'\\')
            sSub += u'\\';
        sSub += oEntry.sName;
        FindInSubdirectories(sSub, sPattern, bWithPath, bDirectories, voOut);
    }
    return true;
}

}  // namespace

bool FindFilesInSubdirectories(const CVString& sFolder, const CVString& sPattern, bool bWithPath,
                               std::vector<CVString>& voOut)
{
    return FindInSubdirectories(std::u16string(sFolder.GetString()), sPattern, bWithPath, false,
                                voOut);
}

bool FindDirsInSubdirectories(const CVString& sFolder, const CVString& sPattern, bool bWithPath,
                              std::vector<CVString>& voOut)
{
    return FindInSubdirectories(std::u16string(sFolder.GetString()), sPattern, bWithPath, true,
                                voOut);
}

// ---------------------------------------------------------------------------
// Registry and file names of printers and ports

CVString ConvertPrinterNameToRegistryKey(const CVString& sPrinterName, HANDLE /*hPrinter*/)
{
    // A hidden printer of a directory connection would be stored under its UNC
    // name from the printer data ("DsSpooler", "UNCName"); until the print
    // system keeps printer data, such a name is converted as it stands.
    CVString sKey = sPrinterName;
    if (sKey.IsEmpty())
        return sKey;
    const int iComma = sKey.Find(u',');
    if (iComma >= 0)
        sKey = sKey.Left(iComma);
    sKey.Replace(u'\\', u'`');
    sKey.Replace(u'/', u',');
    sKey.Replace(u":", u"&CN&");
    sKey.Replace(u"*", u"&AS&");
    sKey.Replace(u"?", u"&QM&");
    sKey.Replace(u"\"", u"&DQ&");
    sKey.Replace(u"<", u"&LT&");
    sKey.Replace(u">", u"&GT&");
    sKey.Replace(u"|", u"&PI&");
    const int iLength = sKey.GetLength();
    if (iLength > 0 && sKey[iLength - 1] == u' ')
        sKey = sKey.Left(iLength - 1) + u"&SP&";
    else if (iLength > 0 && sKey[iLength - 1] == u'.')
        sKey = sKey.Left(iLength - 1) + u"&DT&";
    return sKey;
}

CVString ConvertPortNameToRegistryKey(const CVString& sPortName)
{
    CVString sKey(u"PrinterPorts");
    if (sPortName.IsEmpty())
        return sKey;
    CVString sPort = sPortName;
    const int iComma = sPort.Find(u',');
    if (iComma >= 0)
        sPort = sPort.Left(iComma);
    sPort.Replace(u'\\', u'/');
    if (!sPort.IsEmpty())
        sKey += u"\\" + sPort;
    return sKey;
}

CVString CombinePrinterNameAndPortIntoRegistryKey(const CVString& sPrinterName,
                                                  const CVString& sPortName, HANDLE hPrinter)
{
    const CVString sPrinterKey = ConvertPrinterNameToRegistryKey(sPrinterName, hPrinter);
    const CVString sPortKey = ConvertPortNameToRegistryKey(sPortName);
    if (sPrinterKey.IsEmpty())
        return sPortKey;
    return sPrinterKey + u"\\" + sPortKey;
}

CVString ConvertPrinterNameToFilenameCompatible(const CVString& sPrinterName, HANDLE hPrinter)
{
    CVString sName = ConvertPrinterNameToRegistryKey(sPrinterName, hPrinter);
    if (sName.IsEmpty())
        return sName;
    sName.MakeLower();
    sName.Replace(u"http://", u"http_");
    for (const char16_t ch : std::u16string_view(u"\\/:?\"<>|"))
        sName.Replace(ch, u'_');
    return sName;
}

HKEY GetRegistryHiveByContext()
{
    return DriverLoadedContext().IsSpoolerContext() ? HKEY_LOCAL_MACHINE : HKEY_CURRENT_USER;
}

CVString HkeyString(HKEY /*hKey*/)
{
    return CVString();
}

CVString DevmodeModeString(DWORD /*dwMode*/)
{
    return CVString();
}

// ---------------------------------------------------------------------------
// Display texts for logs

const char16_t* DeviceCapabilitiesString(DWORD dwCapability)
{
    // The standard indices 1..35; the ones without a text here are not named.
    static const char16_t* const s_apszStandard[] = {
        nullptr,
        u"DC_FIELDS",
        u"DC_PAPERS",
        u"DC_PAPERSIZE",
        u"DC_MINEXTENT",
        u"DC_MAXEXTENT",
        u"DC_BINS",
        u"DC_DUPLEX",
        nullptr,  // 8
        nullptr,  // 9
        u"DC_VERSION",
        nullptr,  // 11
        u"DC_BINNAMES",
        u"DC_ENUMRESOLUTIONS",
        u"DC_FILEDEPENDENCIES",
        nullptr,  // 15
        u"DC_PAPERNAMES",
        u"DC_ORIENTATION",
        u"DC_COPIES",
        u"DC_BINADJUST (Win9x only.)",
        u"DC_EMF_COMPLIANT",
        u"DC_DATATYPE_PRODUCED",
        u"DC_COLLATE",
        u"DC_MANUFACTURER",
        u"DC_MODEL",
        u"DC_PERSONALITY",
        u"DC_PRINTRATE",
        u"DC_PRINTRATEUNIT",
        u"DC_PRINTERMEM",
        u"DC_MEDIAREADY",
        u"DC_STAPLE",
        u"DC_PRINTRATEPPM",
        u"DC_COLORDEVICE",
        u"DC_NUP",
        u"DC_MEDIATYPENAMES",
        u"DC_MEDIATYPES",
    };
    static const struct
    {
        DWORD dwIndex;
        const char16_t* pszText;
    } s_aPrivate[] = {
        {65517, u"VLK_DC_BINS_MAPPING_STATUS"}, {65520, u"VLK_DC_BINNAMES_INTERNAL"},
        {65521, u"VLK_DC_BINS_INTERNAL"},       {65524, u"VLK_DC_FORMSDATABASE"},
        {65525, u"VLK_DC_PAPER_DATABASE"},      {65526, u"VLK_DC_BINNAMES_MULTI_SZ"},
        {65527, u"VLK_DC_ENUMRESOLUTIONS"},     {65528, u"VLK_DC_MEDIAREADY_MULTI_SZ"},
        {65529, u"VLK_DC_PAPERNAMES_MULTI_SZ"}, {65530, u"VLK_DC_COLORDEVICE"},
        {65531, u"VLK_DC_BINVALUEENUMPAIRS"},   {65532, u"VLK_DC_BINVALUEENUMS"},
        {65533, u"VLK_DC_DEVICECOLLATE"},       {65534, u"VLK_DC_OPTIONS"},
        {65535, u"VLK_DC_GETOPTION"},
    };
    if (dwCapability < std::size(s_apszStandard) && s_apszStandard[dwCapability] != nullptr)
        return s_apszStandard[dwCapability];
    for (const auto& oEntry : s_aPrivate)
    {
        if (oEntry.dwIndex == dwCapability)
            return oEntry.pszText;
    }
    return u"Unknown capability";
}

const char16_t* DocumentEventString(int iEvent)
{
    static const char16_t* const s_apszEvents[] = {
        u"DOCUMENTEVENT_CREATEDCPRE",  u"DOCUMENTEVENT_CREATEDCPOST", u"DOCUMENTEVENT_RESETDCPRE",
        u"DOCUMENTEVENT_RESETDCPOST",  u"DOCUMENTEVENT_STARTDOCPRE",  u"DOCUMENTEVENT_STARTPAGE",
        u"DOCUMENTEVENT_ENDPAGE",      u"DOCUMENTEVENT_ENDDOCPRE",    u"DOCUMENTEVENT_ABORTDOC",
        u"DOCUMENTEVENT_DELETEDC",     u"DOCUMENTEVENT_ESCAPE",       u"DOCUMENTEVENT_ENDDOCPOST",
        u"DOCUMENTEVENT_STARTDOCPOST", u"DOCUMENTEVENT_QUERYFILTER",
    };
    if (iEvent >= 1 && iEvent <= static_cast<int>(std::size(s_apszEvents)))
        return s_apszEvents[iEvent - 1];
    return u"Unknown Document Event";
}

const char16_t* XpsDocumentEventString(int iEvent)
{
    static const char16_t* const s_apszEvents[] = {
        u"DOCUMENTEVENT_XPS_ADDFIXEDDOCUMENTSEQUENCEPRE",
        u"DOCUMENTEVENT_XPS_ADDFIXEDDOCUMENTPRE",
        u"DOCUMENTEVENT_XPS_ADDFIXEDPAGEEPRE",
        u"DOCUMENTEVENT_XPS_ADDFIXEDPAGEPOST",
        u"DOCUMENTEVENT_XPS_ADDFIXEDDOCUMENTPOST",
        u"DOCUMENTEVENT_XPS_CANCELJOB",
        u"DOCUMENTEVENT_XPS_ADDFIXEDDOCUMENTSEQUENCEPRINTTICKETPRE",
        u"DOCUMENTEVENT_XPS_ADDFIXEDDOCUMENTPRINTTICKETPRE",
        u"DOCUMENTEVENT_XPS_ADDFIXEDPAGEPRINTTICKETPRE",
        u"DOCUMENTEVENT_XPS_ADDFIXEDPAGEPRINTTICKETPOST",
        u"DOCUMENTEVENT_XPS_ADDFIXEDDOCUMENTPRINTTICKETPOST",
        u"DOCUMENTEVENT_XPS_ADDFIXEDDOCUMENTSEQUENCEPRINTTICKETPOST",
        u"DOCUMENTEVENT_XPS_ADDFIXEDDOCUMENTSEQUENCEPOST",
        u"DOCUMENTEVENT_QUERYFILTER",
    };
    if (iEvent >= 1 && iEvent <= static_cast<int>(std::size(s_apszEvents)))
        return s_apszEvents[iEvent - 1];
    return u"Unknown XPS Document Event";
}

CVString DevmodeDmFieldString(const DEVMODEW* poDevmode)
{
    if (poDevmode == nullptr)
        return CVString(u"Undefined");
    static const char16_t* const s_apszFields[] = {
        u"DM_ORIENTATION",
        u"DM_PAPERSIZE",
        u"DM_PAPERLENGTH",
        u"DM_PAPERWIDTH",
        u"DM_SCALE",
        u"DM_POSITION",
        u"DM_NUP",
        u"DM_DISPLAYORIENTATION",
        u"DM_COPIES",
        u"DM_DEFAULTSOURCE",
        u"DM_PRINTQUALITY",
        u"DM_COLOR",
        u"DM_DUPLEX",
        u"DM_YRESOLUTION",
        u"DM_TTOPTION",
        u"DM_COLLATE",
        u"DM_FORMNAME",
        u"DM_LOGPIXELS",
        u"DM_BITSPERPEL",
        u"DM_PELSWIDTH",
        u"DM_PELSHEIGHT",
        u"DM_DISPLAYFLAGS",
        u"DM_DISPLAYFREQUENCY",
        u"DM_ICMMETHOD",
        u"DM_ICMINTENT",
        u"DM_MEDIATYPE",
        u"DM_DITHERTYPE",
        u"DM_PANNINGWIDTH",
        u"DM_PANNINGHEIGHT",
        u"DM_DISPLAYFIXEDOUTPUT",
    };
    CVString sResult;
    int iNames = 0;
    for (std::size_t uiBit = 0; uiBit < std::size(s_apszFields); ++uiBit)
    {
        if ((poDevmode->dmFields & (1u << uiBit)) == 0)
            continue;
        if (iNames > 0)
            sResult += u'|';
        sResult += s_apszFields[uiBit];
        if (++iNames % 8 == 0)
            sResult += u'\n';
    }
    return sResult;
}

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

// ---------------------------------------------------------------------------
// Process and window functions

bool MayBeANonInteractiveProcess()
{
    // The spooler, its isolation host and the filter pipeline run as services,
    // with nobody at a screen; a printing application has its user.
    return DriverLoadedContext().IsSpoolerOrFilterPipelineExeContext();
}

int NoHangDebugMessageBox(HWND hOwner, const char16_t* pszText, const char16_t* pszCaption,
                          UINT uiType)
{
    const CVString sProcess = OperatingSystem().GetNameOfModule(false);
    const char16_t* pszCaptionText = pszCaption == nullptr ? u"" : pszCaption;
    CVString sCaption;
    if (MayBeANonInteractiveProcess())
    {
        sCaption = CVString::Format(u"%s (Non-Interactive Process: %s)", pszCaptionText, sProcess);
        uiType |= MB_SERVICE_NOTIFICATION | MB_SETFOREGROUND;
    }
    else if (platform::GetModuleHandle(u"mscoree.dll") != nullptr)
    {
        sCaption =
            CVString::Format(u"%s (Process with managed code: %s)", pszCaptionText, sProcess);
        uiType |= MB_SERVICE_NOTIFICATION | MB_SETFOREGROUND;
    }
    else
    {
        sCaption = CVString::Format(u"%s (Process: %s)", pszCaptionText, sProcess);
    }
    // There are no terminal sessions to send the message to: the box goes to
    // the presenter with the owner, as when no session is active.
    sCaption += u" (MB_SERVICE_NOTIFICATION)";
    const std::u16string_view sText(pszText == nullptr ? u"" : pszText);
    return platform::IPresenter::Default().ShowMessageBox(hOwner, sText, sCaption.GetView(),
                                                          uiType);
}

int PutStringOnClipboard(const char16_t* /*pszText*/, HWND /*hOwner*/)
{
    return 0;
}

namespace
{

bool IsEmailSpecial(char16_t ch)
{
    return std::u16string_view(u"()<>,;:\\\"[]@").find(ch) != std::u16string_view::npos;
}

bool IsPrintable(char16_t ch)
{
    return ch >= 33 && ch <= 126;
}

}  // namespace

bool IsEmailAddressValid(const char16_t* pszAddress)
{
    if (pszAddress == nullptr)
        return false;
    const std::u16string_view s(pszAddress);
    const std::size_t n = s.size();
    std::size_t i = 0;
    bool bAt = false;
    while (i < n)
    {
        const char16_t ch = s[i];
        if (ch == u'@')
        {
            bAt = true;
            break;
        }
        if (ch == u'"' && (i == 0 || s[i - 1] == u'.' || s[i - 1] == u'"'))
        {
            // A quoted run.
            ++i;
            bool bClosed = false;
            while (i < n)
            {
                if (s[i] == u'\\')
                {
                    if (i + 1 >= n || (s[i + 1] != u' ' && !IsPrintable(s[i + 1])))
                        return false;
                    i += 2;
                    continue;
                }
                if (s[i] == u'"')
                {
                    bClosed = true;
                    break;
                }
                if (!IsPrintable(s[i]))
                    return false;
                ++i;
            }
            if (!bClosed)
                return false;
            ++i;
            if (i < n && s[i] != u'@' && s[i] != u'.' && s[i] != u'"')
                return false;
            continue;
        }
        if (!IsPrintable(ch) || IsEmailSpecial(ch))
            return false;
        ++i;
    }
    if (!bAt || i == 0 || s[i - 1] == u'.')
        return false;
    const std::u16string_view sDomain = s.substr(i + 1);
    if (sDomain.empty())
        return false;
    bool bDot = false;
    for (std::size_t j = 0; j < sDomain.size(); ++j)
    {
        const char16_t ch = sDomain[j];
        if (!IsPrintable(ch) || IsEmailSpecial(ch))
            return false;
        if (ch == u'.')
        {
            if (j == 0 || sDomain[j - 1] == u'.')
                return false;
            bDot = true;
        }
    }
    return bDot;
}

bool IsEmailAddressValid(const CVString& sAddress)
{
    return IsEmailAddressValid(sAddress.GetString());
}

}  // namespace VelkorUtilities
