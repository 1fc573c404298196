// VelkorUtilities: paths and modules, and the registry and file names of
// printers and ports.
#include "environment/driverloadedcontext.h"
#include "environment/operatingsystem.h"
#include "environment/printer.h"
#include "platform/core/text.h"
#include "platform/files/fileoperations.h"
#include "platform/modules/moduleloader.h"
#include "platform/modules/ownmodule.h"
#include "platform/paths/windowspath.h"
#include "utilities/utilitiesdll/velkorutilities.h"

#include <string>

namespace VelkorUtilities
{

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
    return getModuleName(platform::OwnModule());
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

CVString ConvertPrinterNameToRegistryKey(const CVString& sPrinterName, HANDLE hPrinter)
{
    CVString sKey = sPrinterName;
    // A hidden printer of a directory connection is keyed by the UNC name its
    // printer data holds, the server without its domain.
    if (Printer::IsHiddenGuidPrinter(sPrinterName.GetString()) &&
        OperatingSystem::s_dwMajorVersion >= 6 && Printer::IsValidHandle(hPrinter))
    {
        const CVString sUnc = Printer(hPrinter).GetPrinterDataString(u"DsSpooler", u"UNCName");
        if (!sUnc.IsEmpty())
        {
            sKey = sUnc;
            const int iLastBackslash = sKey.ReverseFind(u'\\');
            const int iDot = sKey.Find(u'.');
            if (iDot >= 0 && iDot < iLastBackslash)
                sKey = sKey.Left(iDot) + sKey.Mid(iLastBackslash);
        }
    }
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
    CVString sPortKey = ConvertPortNameToRegistryKey(sPortName);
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

}  // namespace VelkorUtilities
