// PrintDriver: capabilities, driver information, installation state and files.
#include "environment/printdriver.h"

#include "environment/impersonationwrappers.h"
#include "environment/operatingsystem.h"
#include "environment/printer.h"
#include "environment/productdata.h"
#include "environment/user.h"
#include "platform/modules/moduleloader.h"
#include "platform/printsystem/printsystem.h"
#include "platform/sync/namedmutex.h"
#include "utilities/debuggingandexceptions/velkorexception.h"
#include "utilities/utilitiesdll/ownedcriticalresource.h"
#include "utilities/utilitiesdll/staticlibcriticalresource.h"
#include "utilities/utilitiesdll/textresourceloader.h"
#include "utilities/utilitiesdll/threadsafegenericcache.h"
#include "utilities/utilitiesdll/velkorutilities.h"

#include <chrono>
#include <cstring>
#include <thread>

namespace
{

constexpr const char16_t* s_pszPrinterDriverData = u"PrinterDriverData";

StaticLibCriticalResource& StaticLibLock()
{
    static StaticLibCriticalResource s_oLock{};
    static const bool s_fInitialized = (s_oLock.Initialize(), true);
    (void)s_fInitialized;
    return s_oLock;
}

// The driver capability cache of the process: unbounded, keyed by driver name.
ThreadSafeGenericCache<CVString, std::uint64_t>& CapabilityCaches()
{
    static ThreadSafeGenericCache<CVString, std::uint64_t> s_oCache(
        &StaticLibLock(), CVString(u"PrinterDriverCapabilityCache"));
    return s_oCache;
}

bool IsBadHandle(HANDLE hPrinter)
{
    return hPrinter == nullptr || hPrinter == INVALID_HANDLE_VALUE;
}

CVString Lower(CVString s)
{
    s.MakeLower();
    return s;
}

CVString Upper(CVString s)
{
    s.MakeUpper();
    return s;
}

bool Contains(const CVString& sText, const char16_t* pszPart)
{
    return sText.Find(pszPart) >= 0;
}

CVString TextOf(const WCHAR* psz)
{
    return psz == nullptr ? CVString() : CVString(psz);
}

// A printer-data value read through the printer facade; false when missing.
bool ReadPrinterData(HANDLE hPrinter, const CVString& sKey, const CVString& sValue, DWORD& dwType,
                     std::vector<BYTE>& vbData)
{
    Printer oPrinter(hPrinter);
    const BYTE* pbData =
        oPrinter
            .Ombrel_cannot_use_GetPrinterDataEx_use_GetPrinterDataExMandatoryWrapper_in_Printer_class_instead(
                hPrinter, sKey.GetString(), sValue.GetString());
    if (pbData == nullptr)
        return false;
    dwType = oPrinter.GetPrinterDataType();
    vbData.assign(pbData, pbData + oPrinter.GetPrinterDataSize());
    return true;
}

CVString StringOfBytes(const std::vector<BYTE>& vbData)
{
    std::u16string s;
    for (std::size_t i = 0; i + 1 < vbData.size(); i += 2)
    {
        const char16_t ch = static_cast<char16_t>(vbData[i] | (vbData[i + 1] << 8));
        if (ch == u'\0')
            break;
        s.push_back(ch);
    }
    return CVString(std::u16string_view(s));
}

// The file name of a path, without its folder.
CVString FileNameOf(const CVString& sPath)
{
    return VelkorUtilities::getFileNameFromFullPath(sPath);
}

// The entries of a multi-string: each zero-terminated, an empty one last.
std::vector<CVString> MultiString(const WCHAR* psz)
{
    std::vector<CVString> vs;
    if (psz == nullptr)
        return vs;
    while (*psz != u'\0')
    {
        const CVString s(psz);
        vs.push_back(s);
        psz += s.GetLength() + 1;
    }
    return vs;
}

// Runs fn with a printer opened by name; the printer is closed again.
template <class Fn>
auto WithPrinter(const CVString& sPrinterName, Fn&& fn)
{
    Printer oPrinter;
    oPrinter.CreateHandle(sPrinterName.GetString(), nullptr);
    return fn(oPrinter.GetPrinterHandle());
}

}  // namespace

PrintDriver::~PrintDriver() = default;

// ---- capabilities -------------------------------------------------------------------

std::uint64_t PrintDriver::GetDriverCapability(HANDLE hPrinter, std::uint64_t ullMask)
{
    if (IsBadHandle(hPrinter))
        QD_THROW(ExceptionPrintDriverFailure);
    if ((m_ullCapabilities & ullMask) != 0)
        return m_ullCapabilities & ullMask;
    const CVString sDriver = GetDriverName(hPrinter);
    std::uint64_t ullCached = 0;
    if (!sDriver.IsEmpty() && CapabilityCaches().CheckCache(sDriver, ullCached))
    {
        m_ullCapabilities = ullCached | (m_ullCapabilities & s_ullColorMask);
        if ((m_ullCapabilities & ullMask) != 0)
            return m_ullCapabilities & ullMask;
    }
    std::uint64_t ullAnswer = 0;
    switch (ullMask)
    {
        case s_ullDriverTypeMask:
            ullAnswer = GetBaseDriverTypeFromDriverInfo2(hPrinter) & s_ullDriverTypeMask;
            break;
        case s_ullColorMask:
            // Colour may change with the printer's options: never cached.
            return GetColorModeFromHandle(hPrinter) & s_ullColorMask;
        case s_ullInboxMask:
            ullAnswer = GetInboxModeFromHandle(hPrinter) & s_ullInboxMask;
            break;
        case s_ullPdlMask:
            ullAnswer = GetPDLTypeFromHandle(hPrinter) & s_ullPdlMask;
            break;
        default:
            return 0;
    }
    // The colour bits are this printer's own and stay out of the shared word.
    if (!sDriver.IsEmpty())
        CapabilityCaches().AddCacheEntry(sDriver, m_ullCapabilities & ~s_ullColorMask);
    return ullAnswer;
}

std::uint64_t PrintDriver::GetDriverCapability(const CVString& sPrinterName, std::uint64_t ullMask)
{
    try
    {
        return WithPrinter(sPrinterName, [&](HANDLE h) { return GetDriverCapability(h, ullMask); });
    }
    catch (const ExceptionPrinterFailure&)
    {
        QD_THROW(ExceptionPrintDriverFailure);
    }
}

std::uint64_t PrintDriver::GetCapabilities(HANDLE hPrinter)
{
    GetDriverCapability(hPrinter, s_ullDriverTypeMask);
    GetDriverCapability(hPrinter, s_ullPdlMask);
    GetDriverCapability(hPrinter, s_ullColorMask);
    GetDriverCapability(hPrinter, s_ullInboxMask);
    return m_ullCapabilities;
}

std::uint64_t PrintDriver::GetBaseDriverTypeFromDriverInfo2(HANDLE hPrinter)
{
    std::uint64_t ullAnswer = 0;
    DWORD dwType = 0;
    std::vector<BYTE> vbCaps;
    if (ReadPrinterData(hPrinter, s_pszPrinterDriverData, u"vBaseDriverCaps", dwType, vbCaps) &&
        vbCaps.size() >= 8)
        std::memcpy(&ullAnswer, vbCaps.data(), 8);
    if (ullAnswer == 0)
    {
        const auto* poInfo =
            reinterpret_cast<const platform::DRIVER_INFO_2W*>(GetDriverInfo(hPrinter, 2));
        if (poInfo == nullptr)
            return 0;
        const CVString sDriverFile = Lower(TextOf(poInfo->pDriverPath));
        const CVString sConfigFile = Lower(TextOf(poInfo->pConfigFile));
        const CVString sDriverName = TextOf(poInfo->pName);
        // The build and revision of a core file of version 0.3.
        auto fnLowVersion = [&](std::uint32_t& uiLow) -> bool
        {
            std::uint64_t uiVersion = 0;
            OperatingSystem oSystem;
            if (!oSystem.GetFileVersion(TextOf(poInfo->pDriverPath), uiVersion))
                return false;
            if ((uiVersion >> 48) != 0 || ((uiVersion >> 32) & 0xFFFF) != 3)
                return false;
            uiLow = static_cast<std::uint32_t>(uiVersion);
            return true;
        };
        std::uint32_t uiLow = 0;
        if (Contains(sDriverFile, u"unidrv.dll"))
        {
            ullAnswer = DRIVER_TYPE_UNIDRV;
            if (fnLowVersion(uiLow))
            {
                if (uiLow >= 0x05100004)
                    ullAnswer |= DRIVER_CORE_VERSION_1296;
                if (uiLow > 0x1484FFFF)
                    ullAnswer |= DRIVER_CORE_VERSION_5253;
            }
        }
        else if (Contains(sDriverFile, u"pscript5.dll"))
        {
            ullAnswer = DRIVER_TYPE_PSCRIPT5 | PDL_POSTSCRIPT;
            if (fnLowVersion(uiLow) && uiLow > 0x1484FFFF)
                ullAnswer |= DRIVER_CORE_VERSION_5253;
        }
        else if (Contains(sDriverFile, u"mxdwdrv.dll"))
        {
            ullAnswer = Contains(Upper(sDriverName), u" PDF") ? PDL_PDF : PDL_XPS;
            if (Contains(sConfigFile, u"ps5ui.dll"))
                ullAnswer |= DRIVER_TYPE_XPS_PS5UI;
            else if (Contains(sConfigFile, u"unidrvui.dll"))
                ullAnswer |= DRIVER_TYPE_XPS_UNIDRVUI;
            else
                QD_THROW(ExceptionPrintDriverFailure);
            ullAnswer |= DRIVER_CORE_VERSION_5253;
        }
    }
    m_ullCapabilities |= ullAnswer;
    return ullAnswer;
}

std::uint64_t PrintDriver::GetPDLTypeFromHandle(HANDLE hPrinter)
{
    try
    {
        CVString sText = GetDeviceFeatureValueString(hPrinter, u"vPDL");
        if (sText.IsEmpty())
        {
            const std::vector<CVString> vsLanguages =
                GetDeviceFeatureValueStringsEx(hPrinter, u"DsDriver", u"printLanguage");
            if (!vsLanguages.empty())
                sText = vsLanguages.front();
        }
        if (sText.IsEmpty())
            return 0;
        sText.MakeLower();
        static const struct
        {
            const char16_t* pszName;
            std::uint64_t ullBit;
        } s_aLanguages[] = {
            {u"postscript", PDL_POSTSCRIPT}, {u"hpgl2", PDL_HPGL2}, {u"pclxl", PDL_PCLXL},
            {u"vraster", PDL_RASTER},        {u"xps", PDL_XPS},     {u"pdf", PDL_PDF},
        };
        std::uint64_t ullAnswer = 0;
        for (const auto& oLanguage : s_aLanguages)
            if (Contains(sText, oLanguage.pszName))
            {
                ullAnswer = oLanguage.ullBit;
                break;
            }
        m_ullCapabilities |= ullAnswer;
        return ullAnswer;
    }
    catch (const ExceptionPrinterFailure&)
    {
        return 0;
    }
    catch (const ExceptionPrintDriverFailure&)
    {
        return 0;
    }
}

std::uint64_t PrintDriver::GetColorModeFromHandle(HANDLE hPrinter)
{
    std::uint64_t ullAnswer = 0;
    try
    {
        const CVString sText = Lower(GetDeviceFeatureValueString(hPrinter, u"vColor"));
        if (Contains(sText, u"color"))
            ullAnswer = COLOR_DRIVER;
        else if (Contains(sText, u"monochrome"))
            ullAnswer = MONOCHROME_DRIVER;
    }
    catch (const ExceptionPrintDriverFailure&)
    {
        ullAnswer = MONOCHROME_DRIVER;
    }
    m_ullCapabilities |= ullAnswer;
    return ullAnswer;
}

std::uint64_t PrintDriver::GetInboxModeFromHandle(HANDLE hPrinter)
{
    std::uint64_t ullAnswer = NOT_INBOX_MODE;
    try
    {
        if (Contains(Lower(GetDeviceFeatureValueString(hPrinter, u"vInbox")), u"yes"))
            ullAnswer = INBOX_MODE;
    }
    catch (const ExceptionPrintDriverFailure&)
    {
        ullAnswer = NOT_INBOX_MODE;
    }
    m_ullCapabilities |= ullAnswer;
    return ullAnswer;
}

std::uint64_t PrintDriver::GetPrintProcessorInstalledFromHandle(HANDLE hPrinter)
{
    if ((m_ullCapabilities & s_ullPrintProcessorMask) != 0)
        return m_ullCapabilities & s_ullPrintProcessorMask;
    std::uint64_t ullAnswer = PRINT_PROCESSOR_NOT_INSTALLED;
    try
    {
        if (Contains(Lower(GetDeviceFeatureValueString(hPrinter, u"vPrintProc")), u"yes"))
            ullAnswer = PRINT_PROCESSOR_INSTALLED;
    }
    catch (const ExceptionPrintDriverFailure&)
    {
        ullAnswer = PRINT_PROCESSOR_NOT_INSTALLED;
    }
    m_ullCapabilities |= ullAnswer;
    return ullAnswer;
}

std::uint64_t PrintDriver::GetPrintProcessorInstalledFromName(const CVString& sPrinterName)
{
    try
    {
        return WithPrinter(sPrinterName,
                           [&](HANDLE h) { return GetPrintProcessorInstalledFromHandle(h); });
    }
    catch (const ExceptionPrinterFailure&)
    {
        m_ullCapabilities |= PRINT_PROCESSOR_NOT_INSTALLED;
        return PRINT_PROCESSOR_NOT_INSTALLED;
    }
}

bool PrintDriver::IsWcsSupported(HANDLE hPrinter)
{
    if (!OperatingSystem::IsOsVersionGreaterThanOrEqual(6, 0) ||
        GetDriverCapability(hPrinter, s_ullColorMask) != COLOR_DRIVER)
        return false;
    for (const CVString& sFile : DependentFiles(hPrinter))
        if (Lower(sFile).Find(u"qdcolormap.dll") > 0)
            return true;
    return false;
}

// ---- driver information ----------------------------------------------------------------

BYTE* PrintDriver::GetDriverInfo(HANDLE hPrinter, DWORD dwLevel)
{
    m_vbDriverInfo.clear();
    m_dwDriverInfoLevel = 0xFFFFFFFF;
    if (IsBadHandle(hPrinter))
        QD_THROW(ExceptionPrintDriverFailure);
    DWORD cbNeeded = 0;
    if (platform::GetPrinterDriver(hPrinter, nullptr, dwLevel, nullptr, 0, &cbNeeded) !=
            ERROR_SUCCESS &&
        cbNeeded == 0)
        QD_THROW(ExceptionPrintDriverFailure);
    std::vector<BYTE> vbBuffer(cbNeeded);
    const DWORD dwResult = platform::GetPrinterDriver(hPrinter, nullptr, dwLevel, vbBuffer.data(),
                                                      cbNeeded, &cbNeeded);
    if (dwResult != ERROR_SUCCESS)
    {
        // Damaged level-6 data is used after repairing its known faults; the
        // other levels have nothing to repair it with.
        if (dwResult != static_cast<DWORD>(ERROR_INVALID_DATA) || dwLevel != 6)
            QD_THROW(ExceptionPrintDriverFailure);
        auto* poInfo = reinterpret_cast<platform::DRIVER_INFO_6W*>(vbBuffer.data());
        poInfo->pszProvider = nullptr;
        if (poInfo->pName != nullptr && poInfo->pName[0] != u'\0')
        {
            poInfo->pName[0] = u'?';
            if (poInfo->pName[1] != u'\0')
                poInfo->pName[1] = u'?';
        }
        if (poInfo->pDependentFiles != nullptr && poInfo->pDependentFiles[0] != u'\0')
            poInfo
                ->pDependentFiles[std::char_traits<char16_t>::length(poInfo->pDependentFiles) - 1] =
                u'\0';
    }
    m_vbDriverInfo = std::move(vbBuffer);
    m_dwDriverInfoLevel = dwLevel;
    return m_vbDriverInfo.data();
}

CVString PrintDriver::GetDriverName(HANDLE hPrinter)
{
    try
    {
        const auto* poInfo =
            reinterpret_cast<const platform::DRIVER_INFO_1W*>(GetDriverInfo(hPrinter, 1));
        return poInfo == nullptr ? CVString() : TextOf(poInfo->pName);
    }
    catch (const ExceptionPrintDriverFailure&)
    {
        return CVString();
    }
}

CVString PrintDriver::GetDriverName(const CVString& sPrinterName)
{
    try
    {
        return WithPrinter(sPrinterName, [&](HANDLE h) { return GetDriverName(h); });
    }
    catch (const ExceptionPrinterFailure&)
    {
        QD_THROW(ExceptionPrintDriverFailure);
    }
}

CVString PrintDriver::GetDriverPathFromHandle(HANDLE hPrinter)
{
    CVString sDriverFile;
    try
    {
        const auto* poInfo =
            reinterpret_cast<const platform::DRIVER_INFO_3W*>(GetDriverInfo(hPrinter, 3));
        sDriverFile = TextOf(poInfo->pDriverPath);
    }
    catch (const ExceptionPrinterFailure&)
    {
        QD_THROW(ExceptionPrintDriverFailure);
    }
    int iLast = -1;
    for (int i = 0; i < sDriverFile.GetLength(); ++i)
        if (sDriverFile[i] == u'\\')
            iLast = i;
    if (iLast < 0)
        QD_THROW(ExceptionPrintDriverFailure);
    return sDriverFile.Left(iLast);
}

CVString PrintDriver::GetDriverPathFromName(const CVString& sPrinterName)
{
    try
    {
        return WithPrinter(sPrinterName, [&](HANDLE h) { return GetDriverPathFromHandle(h); });
    }
    catch (const ExceptionPrinterFailure&)
    {
        QD_THROW(ExceptionPrintDriverFailure);
    }
}

CVString PrintDriver::GetPrinterDriverDirectoryRoot(const CVString& sServerName)
{
    OwnedCriticalResource oGuard(StaticLibLock(), __FILE__, __LINE__, false);
    static CVString s_sLocalRoot;
    const bool fLocal = sServerName.IsEmpty() || sServerName.IsBlank();
    if (fLocal && !s_sLocalRoot.IsEmpty())
        return s_sLocalRoot;
    DWORD cbNeeded = 0;
    const WCHAR* pszServer = fLocal ? nullptr : sServerName.GetString();
    platform::GetPrinterDriverDirectory(pszServer, nullptr, 1, nullptr, 0, &cbNeeded);
    std::vector<BYTE> vbBuffer(cbNeeded + 2);
    if (platform::GetPrinterDriverDirectory(pszServer, nullptr, 1, vbBuffer.data(),
                                            static_cast<DWORD>(vbBuffer.size()),
                                            &cbNeeded) != ERROR_SUCCESS)
        return CVString();
    CVString sRoot = StringOfBytes(vbBuffer) + u"\\3";
    if (fLocal)
        s_sLocalRoot = sRoot;
    return sRoot;
}

CVString PrintDriver::GetVelkorDriverDataFilePath(const CVString& sServerName)
{
    return GetPrinterDriverDirectoryRoot(sServerName) + u"\\Velkor";
}

CVString PrintDriver::GetVelkorDriverDataFilePathFromHandle(HANDLE /*hPrinter*/)
{
    return GetVelkorDriverDataFilePath(CVString());
}

std::uint64_t PrintDriver::GetDriverLanguage(HANDLE hPrinter)
{
    if (m_ullCapabilities & LANGUAGE_KNOWN)
        return m_ullCapabilities >> 48;
    try
    {
        OperatingSystem oSystem;
        const std::uint64_t ullLanguage =
            oSystem.GetFileLanguage(TextResourceLoader::GenerateTextDllFilePath(hPrinter)) & 0xFFFF;
        m_ullCapabilities =
            (m_ullCapabilities & 0x00007FFFFFFFFFFFull) | LANGUAGE_KNOWN | (ullLanguage << 48);
        return ullLanguage;
    }
    catch (const ExceptionOperatingSystemFailure&)
    {
        return 0;  // unknown; nothing is stored
    }
}

CVString PrintDriver::GetEnglishLanguageName(WORD wLanguage)
{
    static const struct
    {
        WORD wPrimary;
        const char16_t* pszName;
    } s_aLanguages[] = {
        {0x01, u"Arabic"},    {0x02, u"Bulgarian"}, {0x04, u"Chinese"},    {0x05, u"Czech"},
        {0x06, u"Danish"},    {0x07, u"German"},    {0x08, u"Greek"},      {0x09, u"English"},
        {0x0A, u"Spanish"},   {0x0B, u"Finnish"},   {0x0C, u"French"},     {0x0D, u"Hebrew"},
        {0x0E, u"Hungarian"}, {0x10, u"Italian"},   {0x11, u"Japanese"},   {0x12, u"Korean"},
        {0x13, u"Dutch"},     {0x14, u"Norwegian"}, {0x15, u"Polish"},     {0x16, u"Portuguese"},
        {0x18, u"Romanian"},  {0x19, u"Russian"},   {0x1A, u"Croatian"},   {0x1B, u"Slovak"},
        {0x1D, u"Swedish"},   {0x1E, u"Thai"},      {0x1F, u"Turkish"},    {0x24, u"Slovenian"},
        {0x25, u"Estonian"},  {0x26, u"Latvian"},   {0x27, u"Lithuanian"}, {0x2A, u"Vietnamese"},
    };
    const WORD wPrimary = wLanguage & 0x3FF;
    for (const auto& oLanguage : s_aLanguages)
        if (oLanguage.wPrimary == wPrimary)
            return oLanguage.pszName;
    return u"Unknown";
}

CVString PrintDriver::GetDriverLanguageString(HANDLE hPrinter)
{
    return GetEnglishLanguageName(static_cast<WORD>(GetDriverLanguage(hPrinter)));
}

CVString PrintDriver::GetDisplayableDriverVersion()
{
    return u"5.433.8.0N 2015.06.10";
}

CVString PrintDriver::GetDisplayableDriverVersion(HANDLE hPrinter)
{
    if (IsBadHandle(hPrinter))
        QD_THROW(ExceptionPrintDriverFailure);
    try
    {
        OperatingSystem oSystem;
        return oSystem.GetDisplayableFileVersion(
            GetDriverFiles(hPrinter, FILE_UI_PLUGIN, CVString()));
    }
    catch (const ExceptionOperatingSystemFailure&)
    {
        QD_THROW(ExceptionPrintDriverFailure);
    }
}

// ---- driver printer data -----------------------------------------------------------------

CVString PrintDriver::GetDeviceFeatureValueStringEx(HANDLE hPrinter, const CVString& sKey,
                                                    const CVString& sValue)
{
    DWORD dwType = 0;
    std::vector<BYTE> vbData;
    if (!ReadPrinterData(hPrinter, sKey, sValue, dwType, vbData) || dwType != REG_SZ)
        return CVString();
    return StringOfBytes(vbData);
}

std::vector<CVString> PrintDriver::GetDeviceFeatureValueStringsEx(HANDLE hPrinter,
                                                                  const CVString& sKey,
                                                                  const CVString& sValue)
{
    DWORD dwType = 0;
    std::vector<BYTE> vbData;
    std::vector<CVString> vsStrings;
    if (!ReadPrinterData(hPrinter, sKey, sValue, dwType, vbData) || dwType != REG_MULTI_SZ)
        return vsStrings;
    std::u16string sCurrent;
    for (std::size_t i = 0; i + 1 < vbData.size(); i += 2)
    {
        const char16_t ch = static_cast<char16_t>(vbData[i] | (vbData[i + 1] << 8));
        if (ch != u'\0')
        {
            sCurrent.push_back(ch);
            continue;
        }
        if (!sCurrent.empty())
            vsStrings.emplace_back(std::u16string_view(sCurrent));
        sCurrent.clear();
    }
    if (!sCurrent.empty())
        vsStrings.emplace_back(std::u16string_view(sCurrent));
    return vsStrings;
}

DWORD PrintDriver::GetDeviceFeatureValueDWORDEx(HANDLE hPrinter, const CVString& sKey,
                                                const CVString& sValue)
{
    DWORD dwType = 0;
    std::vector<BYTE> vbData;
    if (!ReadPrinterData(hPrinter, sKey, sValue, dwType, vbData) || dwType != REG_DWORD ||
        vbData.size() < 4)
        return 0;
    DWORD dw = 0;
    std::memcpy(&dw, vbData.data(), 4);
    return dw;
}

bool PrintDriver::GetDeviceFeatureValueBOOLEx(HANDLE hPrinter, const CVString& sKey,
                                              const CVString& sValue)
{
    return GetDeviceFeatureValueDWORDEx(hPrinter, sKey, sValue) == 0;
}

CVString PrintDriver::GetDeviceFeatureValueString(HANDLE hPrinter, const CVString& sValue)
{
    return GetDeviceFeatureValueStringEx(hPrinter, s_pszPrinterDriverData, sValue);
}

CVString PrintDriver::GetDeviceFeatureValueString(const CVString& sPrinterName,
                                                  const CVString& sValue)
{
    try
    {
        return WithPrinter(sPrinterName,
                           [&](HANDLE h) { return GetDeviceFeatureValueString(h, sValue); });
    }
    catch (const ExceptionPrinterFailure&)
    {
        return CVString();
    }
}

std::vector<CVString> PrintDriver::GetDeviceFeatureValueStrings(HANDLE hPrinter,
                                                                const CVString& sValue)
{
    return GetDeviceFeatureValueStringsEx(hPrinter, s_pszPrinterDriverData, sValue);
}

DWORD PrintDriver::GetDeviceFeatureValueDWORD(HANDLE hPrinter, const CVString& sValue)
{
    return GetDeviceFeatureValueDWORDEx(hPrinter, s_pszPrinterDriverData, sValue);
}

bool PrintDriver::GetDeviceFeatureValueBOOL(HANDLE hPrinter, const CVString& sValue)
{
    return GetDeviceFeatureValueBOOLEx(hPrinter, s_pszPrinterDriverData, sValue);
}

// ---- installation state and files ----------------------------------------------------------

int PrintDriver::SetInstallationState(HANDLE hPrinter, WORD wState)
{
    const char16_t* pszText = u"No";
    switch (wState)
    {
        case INSTALLATION_PHASE1_STARTED:
            pszText = u"Phase1Started";
            break;
        case INSTALLATION_PHASE1_DONE:
            pszText = u"Phase1Done";
            break;
        case INSTALLATION_PHASE2A_DONE:
            pszText = u"Phase2ADone";
            break;
        case INSTALLATION_PHASE2B_DONE:
            pszText = u"Phase2BDone";
            break;
        case INSTALLATION_COMPLETED:
            pszText = u"yes";
            break;
        default:
            break;
    }
    const CVString sText(pszText);
    Printer oPrinter(hPrinter);
    if (oPrinter.IsRemotePrinterConnection(hPrinter))
    {
        CVString sName;
        oPrinter.GetPrinterName(hPrinter, sName);
        const User oUser(CVString(u"PrinterDriver"));
        oUser.StoreDataStringInHklmRegistry(
            VelkorUtilities::ConvertPrinterNameToRegistryKey(sName, hPrinter), u"vInstallCompleted",
            false, sText, true);
        return 0;
    }
    // Printer data is written as the spooler itself.
    RevertToPrinterSelfWrapper oAsSpooler;
    oAsSpooler.RemoveImpersonationTokenOnlyIfInSpooler();
    const std::u16string_view sView = sText.GetView();
    const DWORD cbData = static_cast<DWORD>((sView.size() + 1) * 2);
    oPrinter
        .Ombrel_cannot_use_SetPrinterDataEx_use_SetPrinterDataExMandatoryWrapper_in_Printer_class_instead(
            hPrinter, s_pszPrinterDriverData, u"vInstallCompleted", REG_SZ,
            reinterpret_cast<const BYTE*>(sText.GetString()), cbData);
    return 0;
}

WORD PrintDriver::GetInstallationStateFromText(const CVString& sText)
{
    const CVString sLower = Lower(sText);
    if (sLower.IsEmpty() || Contains(sLower, u"no"))
        return INSTALLATION_NOT_DONE;
    static const struct
    {
        const char16_t* pszText;
        WORD wState;
    } s_aStates[] = {
        {u"phase1started", INSTALLATION_PHASE1_STARTED},
        {u"phase1done", INSTALLATION_PHASE1_DONE},
        {u"phase2adone", INSTALLATION_PHASE2A_DONE},
        {u"phase2bdone", INSTALLATION_PHASE2B_DONE},
        {u"phase2cdone", INSTALLATION_COMPLETED},
        {u"yes", INSTALLATION_COMPLETED},
    };
    for (const auto& oState : s_aStates)
        if (Contains(sLower, oState.pszText))
            return oState.wState;
    return INSTALLATION_NOT_DONE;
}

namespace
{

std::u16string InstallationLockName(std::u16string_view sPrinterName)
{
    return u"qdriver-installation-" + std::u16string(sPrinterName);
}

}  // namespace

PrintDriver::InstallationLock::InstallationLock(std::u16string_view sPrinterName,
                                                DWORD dwMilliseconds)
    : m_hMutex(platform::CreateMutex(InstallationLockName(sPrinterName), false))
{
    if (m_hMutex != nullptr)
    {
        // An abandoned lock is one whose installation ended part way: it is
        // taken, and the state that installation left tells where it stopped.
        const DWORD dw = platform::WaitForMutex(m_hMutex, dwMilliseconds);
        m_fOwned = dw == WAIT_OBJECT_0 || dw == WAIT_ABANDONED;
    }
}

PrintDriver::InstallationLock::~InstallationLock()
{
    if (m_fOwned)
        platform::ReleaseMutex(m_hMutex);
    if (m_hMutex != nullptr)
        platform::CloseMutex(m_hMutex);
}

bool PrintDriver::IsInstallationRunning(std::u16string_view sPrinterName)
{
    if (sPrinterName.empty())
        return false;
    // The holding thread takes it again, so only another holder answers no.
    const InstallationLock oProbe(sPrinterName, 0);
    return oProbe.IsMade() && !oProbe.IsHeld();
}

bool PrintDriver::IsInstallationRunning(HANDLE hPrinter)
{
    CVString sName;
    try
    {
        if (!Printer().GetPrinterName(hPrinter, sName))
            return false;
    }
    catch (const ExceptionPrinterFailure&)
    {
        return false;
    }
    return IsInstallationRunning(sName.GetView());
}

WORD PrintDriver::WaitWhileFirstPhaseRuns(HANDLE hPrinter, int cWaits, int iMilliseconds)
{
    WORD wState = GetInstallationStateFromHandle(hPrinter);
    for (int i = 0;
         i < cWaits && wState == INSTALLATION_PHASE1_STARTED && IsInstallationRunning(hPrinter);
         ++i)
    {
        std::this_thread::sleep_for(std::chrono::milliseconds(iMilliseconds));
        wState = GetInstallationStateFromHandle(hPrinter);
    }
    return wState;
}

WORD PrintDriver::GetInstallationStateFromHandle(HANDLE hPrinter)
{
    try
    {
        CVString sText;
        if (Printer(hPrinter).IsRemotePrinterConnection(hPrinter))
            sText = HasProductCabBeenExtracted(hPrinter) ? CVString(u"yes") : CVString();
        else
            sText = GetDeviceFeatureValueString(hPrinter, u"vInstallCompleted");
        return GetInstallationStateFromText(sText);
    }
    catch (const ExceptionPrintDriverFailure&)
    {
        return INSTALLATION_NOT_DONE;
    }
    catch (const ExceptionPrinterFailure&)
    {
        return INSTALLATION_NOT_DONE;
    }
}

bool PrintDriver::HasProductCabBeenExtracted(HANDLE hPrinter)
{
    try
    {
        return ProductData::HasProductCabBeenExtracted(hPrinter);
    }
    catch (const std::exception& oException)
    {
        VelkorException::DisplayExceptionMessage(false, false, &oException, CVString(), 0,
                                                 CVString(u"HasProductCabBeenExtracted"), nullptr,
                                                 nullptr, CVString(), CVString());
        return false;
    }
}

std::vector<CVString> PrintDriver::DependentFiles(HANDLE hPrinter)
{
    const auto* poInfo =
        reinterpret_cast<const platform::DRIVER_INFO_3W*>(GetDriverInfo(hPrinter, 3));
    return MultiString(poInfo->pDependentFiles);
}

CVString PrintDriver::DataFile(HANDLE hPrinter)
{
    const auto* poInfo =
        reinterpret_cast<const platform::DRIVER_INFO_3W*>(GetDriverInfo(hPrinter, 3));
    return TextOf(poInfo->pDataFile);
}

CVString PrintDriver::GetProductUniqueIdUsedInTheDriverFilenames(HANDLE hPrinter)
{
    const CVString sName = FileNameOf(DataFile(hPrinter));
    const int iDot = sName.Find(u'.');
    if (iDot < 0)
        return CVString();
    return sName.Mid(1, iDot - 4);
}

CVString PrintDriver::GetDriverFiles(HANDLE hPrinter, FileType eType, const CVString& sText)
{
    try
    {
        static const char16_t* const s_apszFixed[] = {
            nullptr,
            u"qdcmdlang.dll",
            u"qdpagescript.dll",
            u"qdcmdlang.dll",
            u"qdbitmapout.dll",
            u"qdui.dll",
            u"qdengine.dll",
            u"qdscreens.dll",
            nullptr,
            u"qdstepa.dll",
            u"qdstepb.dll",
            u"qdoverlay.dll",
            u"qdlink.dll",
            u"qdtwoway.dll",
            u"qdspooler.exe",
            u"qdtracker.exe",
            u"qdprintproc.dll",
            u"qdoutcore.dll",
            u"qdfaxsetup2.exe",
            u"qdbookedit.exe",
            u"qdphonebook.dll",
            u"qdfaxsetup1.exe",
            u"qdbookedit1.exe",
        };
        auto fnInFolder = [&](const CVString& sFile)
        { return GetDriverPathFromHandle(hPrinter) + u"\\" + sFile; };
        const int iType = static_cast<int>(eType);
        if (iType >= 0 && iType < static_cast<int>(std::size(s_apszFixed)) &&
            s_apszFixed[iType] != nullptr)
            return fnInFolder(s_apszFixed[iType]);
        switch (eType)
        {
            case FILE_DATA:
                return DataFile(hPrinter);
            case FILE_WORKFLOW:
                for (const CVString& sFile : DependentFiles(hPrinter))
                    for (const char16_t* pszLibrary :
                         {u"qdstepa.dll", u"qdstepb.dll", u"qdstepc.dll"})
                        if (Contains(sFile, pszLibrary))
                            return sFile;
                return CVString();
            case FILE_INI:
            case FILE_CFG:
            {
                CVString sFound;
                for (const CVString& sFile : DependentFiles(hPrinter))
                    if (Contains(sFile, eType == FILE_INI ? u".ini" : u".cfg"))
                        sFound = sFile;
                return sFound;
            }
            case FILE_BINARY_DATA:
            {
                CVString sFile = Lower(DataFile(hPrinter));
                if (sFile.Replace(u".gpd", u".bud") == 0 && sFile.Replace(u".ppd", u".bpd") == 0)
                    sFile.Replace(u".p3p", u".bpd");
                return sFile;
            }
            case FILE_PRODUCT_LIBRARY:
            case FILE_PRODUCT_CABINET:
            {
                const CVString sId =
                    sText.IsEmpty() ? GetProductUniqueIdUsedInTheDriverFilenames(hPrinter) : sText;
                return fnInFolder(eType == FILE_PRODUCT_LIBRARY ? CVString(u"qd_") + sId + u".dll"
                                                                : CVString(u"qd") + sId + u".cab");
            }
            case FILE_LANGUAGE_CABINET:
            {
                const CVString sResource = GetDeviceFeatureValueString(hPrinter, u"vResDll");
                // The cabinet holds the language library the text resources
                // load for the same value: their letters (B, Q, V) choose the
                // same cabinets as the older ones (D, S, X).
                static const struct
                {
                    const char16_t* pszResource;
                    const char16_t* pszCabinet;
                } s_aCabinets[] = {{u"TMS", u"qdlangc.cab"}, {u"B", u"qdlangb.cab"},
                                   {u"D", u"qdlangb.cab"},   {u"Q", u"qdlangd.cab"},
                                   {u"S", u"qdlangd.cab"},   {u"V", u"qdlang.cab"},
                                   {u"X", u"qdlang.cab"}};
                for (const auto& oCabinet : s_aCabinets)
                    if (sResource.CompareNoCase(oCabinet.pszResource) == 0)
                        return fnInFolder(oCabinet.pszCabinet);
                return CVString();
            }
            case FILE_DTD_CABINET:
                return fnInFolder(u"qdDTD.cab");
            case FILE_JAR_CABINET:
                return fnInFolder(u"qdJAR.cab");
            case FILE_DEVICE_QUERY_CLASS_PATH:
            {
                CVString sPath(u".");
                for (const char16_t* pszJar : {u"qdjstock.jar", u"qdjquery.jar", u"qdjoper.jar",
                                               u"qdjrecords.jar", u"qdjtool.jar"})
                    sPath += CVString(u";") + fnInFolder(pszJar);
                return sPath + u" " + s_pszDeviceQueryMainClass;
            }
            case FILE_CONFIGURATION:
            {
                const auto* poInfo =
                    reinterpret_cast<const platform::DRIVER_INFO_2W*>(GetDriverInfo(hPrinter, 2));
                return TextOf(poInfo->pConfigFile);
            }
            case FILE_FIXED_PAGE:
                return fnInFolder(u"qdfixedpage.exe");
            default:
                return CVString();
        }
    }
    catch (const ExceptionPrinterFailure&)
    {
        QD_THROW(ExceptionPrintDriverFailure);
    }
}

CVString PrintDriver::GetDriverFiles(const CVString& sPrinterName, FileType eType)
{
    try
    {
        return WithPrinter(sPrinterName,
                           [&](HANDLE h) { return GetDriverFiles(h, eType, CVString()); });
    }
    catch (const ExceptionPrinterFailure&)
    {
        QD_THROW(ExceptionPrintDriverFailure);
    }
}

bool PrintDriver::GetProductDataCabFileNameAndFileTime(HANDLE hPrinter, CVString& sName,
                                                       FILETIME* pftTime)
{
    if (IsBadHandle(hPrinter) || pftTime == nullptr)
        return false;
    *pftTime = FILETIME{0, 0};
    const CVString sCabinet = GetDriverFiles(hPrinter, FILE_PRODUCT_CABINET, CVString());
    if (!OperatingSystem::GetFileModifiedTime(sCabinet, pftTime))
        return false;
    if (pftTime->dwHighDateTime != 0 && pftTime->dwLowDateTime == 0)
        pftTime->dwLowDateTime = 1;
    sName = FileNameOf(sCabinet);
    return true;
}

std::vector<CVString> PrintDriver::GetDriverDependentFiles(HANDLE hPrinter)
{
    std::vector<CVString> vsFiles;
    try
    {
        for (const CVString& sFile : DependentFiles(hPrinter))
            if (!sFile.IsEmpty())
                vsFiles.push_back(Lower(FileNameOf(sFile)));
    }
    catch (const ExceptionPrintDriverFailure&)
    {
        QD_THROW(ExceptionPrintDriverFailure);
    }
    return vsFiles;
}

void PrintDriver::BackupDriverStore(HANDLE /*hPrinter*/)
{
    QD_THROW(ExceptionPrintDriverFailure);
}

void PrintDriver::BackupDriverStore(const CVString& /*sPrinterName*/)
{
    QD_THROW(ExceptionPrintDriverFailure);
}

void PrintDriver::RestoreDriverStore(HANDLE /*hPrinter*/)
{
    QD_THROW(ExceptionPrintDriverFailure);
}

void PrintDriver::RestoreDriverStore(const CVString& /*sPrinterName*/)
{
    QD_THROW(ExceptionPrintDriverFailure);
}

bool PrintDriver::EnumeratePrinterDrivers(DWORD dwLevel, ByteBuffer& oBuffer, DWORD* pdwCount,
                                          const char16_t* pszEnvironment)
{
    if (pdwCount == nullptr)
        return false;
    DWORD cbNeeded = 0;
    DWORD dwCount = 0;
    DWORD dwResult = platform::EnumPrinterDrivers(nullptr, pszEnvironment, dwLevel, nullptr, 0,
                                                  &cbNeeded, &dwCount);
    if (dwResult == static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER))
    {
        std::vector<BYTE> vbBuffer(cbNeeded);
        dwResult = platform::EnumPrinterDrivers(nullptr, pszEnvironment, dwLevel, vbBuffer.data(),
                                                cbNeeded, &cbNeeded, &dwCount);
        if (dwResult == ERROR_SUCCESS)
        {
            oBuffer.setWithLpbyte(vbBuffer.data(), static_cast<DWORD>(vbBuffer.size()));
            *pdwCount = dwCount;
            return true;
        }
    }
    else if (dwResult == ERROR_SUCCESS)
    {
        oBuffer.clear();
        *pdwCount = dwCount;
        return true;
    }
    oBuffer.clear();
    *pdwCount = 0;
    return false;
}

bool PrintDriver::AddPrintDriver(const CVString& sModel, const CVString& sInfFolder,
                                 const CVString& sInfFileName)
{
    const CVString sInf = sInfFolder + u"\\" + sInfFileName;
    CVString sCommand;
    switch (OperatingSystem::GetCurrentOS())
    {
        case OperatingSystem::OS_WIN2000:
            sCommand = CVString::Format(u"/ia /m \"%s\" /h \"Intel\" /v \"Windows 2000\" /f \"%s\"",
                                        sModel.GetString(), sInf.GetString());
            break;
        case OperatingSystem::OS_WINSERVER2012_32:
            sCommand =
                CVString::Format(u"/ia /K /m \"%s\" /h \"Windows NT x86\" /v \"3\" /f \"%s\"",
                                 sModel.GetString(), sInf.GetString());
            break;
        case OperatingSystem::OS_WINSERVER2012_64:
            sCommand = CVString::Format(u"/ia /m \"%s\" /h \"x64\" /f \"%s\"", sModel.GetString(),
                                        sInf.GetString());
            break;
        default:
            return false;
    }
    HMODULE hLibrary = platform::LoadLibrary(u"printui.dll");
    if (hLibrary == nullptr)
        return false;
    using PrintUiEntryFunction = DWORD (*)(HWND, HINSTANCE, const WCHAR*, int);
    auto pfnEntry =
        reinterpret_cast<PrintUiEntryFunction>(platform::GetProcAddress(hLibrary, "PrintUIEntryW"));
    const bool fDone =
        pfnEntry != nullptr && pfnEntry(nullptr, nullptr, sCommand.GetString(), 5) == 0;
    platform::FreeLibrary(hLibrary);
    return fDone;
}
