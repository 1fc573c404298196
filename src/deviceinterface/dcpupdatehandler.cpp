// Compatibility-pack updates: the repository search, the manifest, the
// downloads, the installation and the printer's version map.
#include "deviceinterface/dcpupdatehandler.h"

#include "deviceinterface/deviceinterface.h"
#include "deviceinterface/devicelink.h"
#include "environment/accesscontrol.h"
#include "environment/impersonationwrappers.h"
#include "environment/operatingsystem.h"
#include "environment/printdriver.h"
#include "environment/printer.h"
#include "environment/productdata.h"
#include "environment/user.h"
#include "platform/files/fileoperations.h"
#include "platform/paths/windowspath.h"
#include "platform/presenter/ipresenter.h"
#include "utilities/compression/cabcompressedbuffer.h"
#include "utilities/debuggingandexceptions/logger.h"
#include "utilities/debuggingandexceptions/velkorexception.h"
#include "utilities/utilitiesdll/activityindicator.h"
#include "utilities/utilitiesdll/productstringloader.h"
#include "utilities/utilitiesdll/textresourceloader.h"
#include "utilities/utilitiesdll/velkorutilities.h"
#include "utilities/xmlparser/microsoftxmlparser.h"
#include "utilities/xmlparser/xmldomdocument.h"
#include "utilities/xmlparser/xmldomelement.h"
#include "utilities/xmlparser/xmldomnode.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace
{

/// Repository subfolders are searched this deep at most.
constexpr int kMaxSearchDepth = 16;
/// The rights the users get on the public DCP folder: read, write, append,
/// extended attributes, attributes, delete child, delete, read control,
/// synchronise.
constexpr DWORD kDcpFolderRights = 0x1301DF;

// Product strings of the messages and the progress window.
constexpr unsigned int kStringTitle = 1177;
constexpr unsigned int kStringStarting = 988;
constexpr unsigned int kStringDownloading = 2064;
constexpr unsigned int kStringInstalling = 2505;
constexpr unsigned int kStringDownloadFailed = 4356;
constexpr unsigned int kStringNothingFound = 1015;
constexpr unsigned int kStringInstallFailed = 2044;
constexpr unsigned int kStringServerFailed = 2872;
constexpr unsigned int kStringOtherPrinters = 3287;

CVString Upper(CVString s)
{
    s.MakeUpper();
    return s;
}

bool EndsInCab(const CVString& sName)
{
    return sName.GetLength() >= 4 && Upper(sName.Right(4)) == u".CAB";
}

UINT MessageFlags()
{
    return MB_ICONEXCLAMATION | (TextResourceLoader::IsRightToLeftLanguage() ? MB_RTLREADING : 0);
}

/// The first element below `oNode` named `pszName` (occurrence `i`), or null.
std::unique_ptr<XmlDomNode> Below(const XmlDomNode& oNode, const char16_t* pszName, int i = 0)
{
    std::unique_ptr<XmlDomNode> po = oNode.FindNamedChildElementNodeRecursive(CVString(pszName), i);
    return po != nullptr && po->isValid() ? std::move(po) : nullptr;
}

CVString Attribute(const XmlDomNode& oNode, const char16_t* pszName)
{
    CVString s;
    oNode.GetAttribute(CVString(pszName), s);
    return s;
}

/// Whether one "SystemObjectId" text of the product occurs in the
/// identification.
bool ProductMatches(const XmlDomNode& oProduct, const CVString& sIdentification)
{
    for (int i = 0;; ++i)
    {
        const std::unique_ptr<XmlDomNode> poOid = Below(oProduct, u"SystemObjectId", i);
        if (poOid == nullptr)
            return false;
        const CVString sOid = poOid->GetTextValue();
        if (!sOid.IsEmpty() && sIdentification.Find(sOid.GetString()) >= 0)
            return true;
    }
}

std::vector<CVString> Parts(const CVString& sFileName)
{
    return sFileName.Tokenize(u'_');
}

/// The first four parts of a version, as rounded numbers (missing parts 0).
void ReadVersion(const CVString& sVersion, long alParts[4])
{
    const std::vector<CVString> vs = sVersion.Tokenize(u'.');
    for (std::size_t i = 0; i < 4; ++i)
    {
        alParts[i] = 0;
        if (i >= vs.size())
            continue;
        std::string s;
        for (char16_t ch : vs[i].GetView())
            s.push_back(ch < 0x80 ? static_cast<char>(ch) : '?');
        alParts[i] = std::lround(std::strtod(s.c_str(), nullptr));
    }
}

void PutU32(ByteBuffer& o, std::uint32_t u)
{
    for (int i = 0; i < 4; ++i)
        o.push_back(static_cast<BYTE>(u >> (8 * i)));
}

void PutText(ByteBuffer& o, const CVString& s)
{
    const std::uint32_t cb = static_cast<std::uint32_t>(s.GetLength()) * 2;
    o.push_back(static_cast<BYTE>(cb));
    o.push_back(static_cast<BYTE>(cb >> 8));
    for (char16_t ch : s.GetView())
    {
        o.push_back(static_cast<BYTE>(ch));
        o.push_back(static_cast<BYTE>(ch >> 8));
    }
}

bool GetU32(const ByteBuffer& o, std::size_t& u, std::uint32_t& uiValue)
{
    if (o.size() < u + 4)
        return false;
    uiValue = 0;
    for (int i = 0; i < 4; ++i)
        uiValue |= static_cast<std::uint32_t>(o[u + static_cast<std::size_t>(i)]) << (8 * i);
    u += 4;
    return true;
}

bool GetText(const ByteBuffer& o, std::size_t& u, CVString& s)
{
    if (o.size() < u + 2)
        return false;
    const std::size_t cb = static_cast<std::size_t>(o[u]) | static_cast<std::size_t>(o[u + 1]) << 8;
    u += 2;
    if (o.size() < u + cb)
        return false;
    std::u16string sText;
    for (std::size_t i = 0; i + 1 < cb; i += 2)
        sText.push_back(static_cast<char16_t>(o[u + i] | o[u + i + 1] << 8));
    u += cb;
    if (!sText.empty() && sText.back() == u'\0')
        sText.pop_back();
    s = CVString(sText);
    return true;
}

CVString Lower(CVString s)
{
    s.MakeLower();
    return s;
}

/// Whether a download address names the https scheme (in any case).
bool IsHttpsAddress(const CVString& sURL)
{
    return sURL.Left(8).CompareNoCase(u"https://") == 0;
}

/// An address as the trace shows it: without user information (it may hold
/// a password), and each control character as "?", so that it stays one line.
CVString AddressForTrace(const CVString& sURL)
{
    std::u16string s(sURL.GetView());
    const std::size_t iScheme = s.find(u"://");
    const std::size_t iHost = iScheme == std::u16string::npos ? 0 : iScheme + 3;
    const std::size_t iEnd = s.find_first_of(u"/?#", iHost);
    const std::size_t iAt = s.rfind(u'@', iEnd == std::u16string::npos ? s.size() : iEnd);
    if (iAt != std::u16string::npos && iAt >= iHost)
        s.erase(iHost, iAt + 1 - iHost);
    for (char16_t& ch : s)
        if (ch < 0x20 || ch == 0x7F)
            ch = u'?';
    return CVString(s);
}

/// Refuses an address that is not https with a line of the product data's
/// trace (the "ProductData" trace switch) that names it: the packs carry no
/// signature, so only a verified server vouches for them.
bool IsDownloadAllowed(const CVString& sURL)
{
    if (IsHttpsAddress(sURL))
        return true;
    if (Logger::IsLoggingEnabledW(CVString(u"ProductData")))
    {
        Logger oLog(CVString(u"ProductData.log"), CVString(u"ProductData"), false);
        oLog.LogMessage(CVString(u"compatibility-pack download refused, not an https address: ") +
                        AddressForTrace(sURL));
    }
    return false;
}

}  // namespace

CVString DCPUpdateHandler::GetProdIdFromFileName(const CVString& sFileName)
{
    const std::vector<CVString> vs = Parts(sFileName);
    return vs.empty() ? sFileName : vs[0];
}

CVString DCPUpdateHandler::GetPlatformFromFileName(const CVString& sFileName)
{
    const std::vector<CVString> vs = Parts(sFileName);
    return vs.size() >= 2 ? vs[1] : CVString();
}

CVString DCPUpdateHandler::GetDCPVersionFromFileName(const CVString& sFileName)
{
    const std::vector<CVString> vs = Parts(sFileName);
    if (vs.size() < 3)
        return CVString();
    CVString s = vs[2];
    s.Replace(u".cab", u"");
    return s;
}

bool DCPUpdateHandler::IsVersionNewer(const CVString& sFirst, const CVString& sSecond)
{
    if (sFirst.IsEmpty() || sSecond.IsEmpty())
        return false;
    long alFirst[4];
    long alSecond[4];
    ReadVersion(sFirst, alFirst);
    ReadVersion(sSecond, alSecond);
    bool bAllEqual = true;
    for (int i = 0; i < 4; ++i)
    {
        if (alSecond[i] < alFirst[i])
            return false;
        bAllEqual = bAllEqual && alSecond[i] == alFirst[i];
    }
    return !bAllEqual;
}

bool DCPUpdateHandler::ReadVersionMap(const ByteBuffer& oBytes, std::uint32_t& uiFormat,
                                      std::map<CVString, CVString>& mapEntries)
{
    std::size_t u = 0;
    if (!GetU32(oBytes, u, uiFormat))
        return false;
    std::uint32_t uiCount = 0;
    if (uiFormat != s_uiVersionMapFormat || !GetU32(oBytes, u, uiCount))
        return true;
    for (std::uint32_t i = 0; i < uiCount; ++i)
    {
        CVString sKey;
        CVString sValue;
        if (!GetText(oBytes, u, sKey) || !GetText(oBytes, u, sValue))
            break;  // a map cut short: the entries before stay
        mapEntries[sKey] = sValue;
    }
    return true;
}

ByteBuffer DCPUpdateHandler::WriteVersionMap(const std::map<CVString, CVString>& mapEntries)
{
    ByteBuffer o;
    PutU32(o, s_uiVersionMapFormat);
    PutU32(o, static_cast<std::uint32_t>(mapEntries.size()));
    for (const auto& [sKey, sValue] : mapEntries)
    {
        PutText(o, sKey);
        PutText(o, sValue);
    }
    return o;
}

ByteBuffer DCPUpdateHandler::MergeVersionMap(const ByteBuffer& oStored,
                                             const std::map<CVString, CVString>& mapPresent)
{
    std::map<CVString, CVString> mapEntries;
    if (!oStored.empty())
    {
        std::uint32_t uiFormat = 0;
        if (ReadVersionMap(oStored, uiFormat, mapEntries) && uiFormat != s_uiVersionMapFormat)
        {
            ByteBuffer o;
            PutU32(o, uiFormat);
            return o;
        }
    }
    for (const auto& [sKey, sValue] : mapPresent)
    {
        // The readers look products up ignoring case: one entry a product.
        for (auto it = mapEntries.begin(); it != mapEntries.end();)
            it = Lower(it->first) == Lower(sKey) ? mapEntries.erase(it) : std::next(it);
        mapEntries[sKey] = sValue;
    }
    return WriteVersionMap(mapEntries);
}

bool DCPUpdateHandler::UpdateVersionMapping(Printer& oPrinter, ProductData& oProductData)
{
    ByteBuffer oStored;
    ByteBuffer oExpanded;
    if (oPrinter
            .Ombrel_cannot_use_GetPrinterData_use_GetPrinterDataMandatoryWrapper_in_Printer_class_instead(
                s_pszVersionMapValue, oStored) &&
        !oStored.empty())
    {
        try
        {
            CabCompressedBuffer::UncompressBuffer(oStored, oExpanded);
        }
        catch (const VelkorException&)
        {
            oExpanded.clear();  // a damaged map is written anew
        }
    }
    const ByteBuffer oNew = MergeVersionMap(oExpanded, oProductData.GetDCPMap());
    ByteBuffer oCompressed;
    CabCompressedBuffer::CompressBuffer(oNew.data(), static_cast<DWORD>(oNew.size()), oCompressed,
                                        -1);
    try
    {
        // The printer data are written through a handle with the greatest
        // access the caller has.
        Printer oWriter;
        CVString sName;
        oPrinter.GetPrinterName(oPrinter.GetPrinterHandle(), sName);
        oWriter.CreateGreatestAccessHandleAllowed(sName);
        return oWriter
            .Ombrel_cannot_use_SetPrinterData_use_SetPrinterDataMandatoryWrapper_in_Printer_class_instead(
                s_pszVersionMapValue, REG_BINARY, oCompressed.data(),
                static_cast<DWORD>(oCompressed.size()));
    }
    catch (const VelkorException&)
    {
        return false;
    }
}

// ---------------------------------------------------------------------------
// Construction and settings
// ---------------------------------------------------------------------------

DCPUpdateHandler::DCPUpdateHandler(const CVString& sIdentification, ProductData& oProductData,
                                   const WCHAR* pszRepositoryPath)
    : m_sIdentification(sIdentification), m_poProductData(&oProductData)
{
    SetPlatform();
    const User oUser;
    CVString sBase =
        oUser.GetDataStringFromHklmRegistry(CVString(s_pszSettingsKey), CVString(s_pszBaseURLValue),
                                            CVString(s_pszDefaultBaseURL), true);
    if (sBase.IsEmpty())
        sBase = s_pszDefaultBaseURL;
    if (sBase.Right(1) != u"/")
        sBase += u"/";
    m_sManifestURL = CVString::Format(u"%s%s_manifest.xml", sBase, m_sPlatform);
    const auto Milliseconds = [&oUser](const char16_t* pszName, DWORD dwDefault)
    {
        const LONG l = oUser.GetDataLongFromHklmRegistry(
            CVString(s_pszSettingsKey), CVString(pszName), static_cast<LONG>(dwDefault), true);
        // Never unbounded: 0 or a negative number is the default.
        return l > 0 ? static_cast<DWORD>(l) : dwDefault;
    };
    m_sCABundle = oUser.GetDataStringFromHklmRegistry(
        CVString(s_pszSettingsKey), CVString(s_pszCABundleValue), CVString(), true);
    m_dwConnectTimeout = Milliseconds(s_pszConnectTimeoutValue, s_dwDefaultConnectTimeout);
    m_dwLowSpeedTime = Milliseconds(s_pszLowSpeedTimeValue, s_dwDefaultLowSpeedTime);
    GetCFSDirectory(pszRepositoryPath);
}

void DCPUpdateHandler::SetPlatform()
{
    m_sPlatform = CVString::Format(u"%.1f", 3.6);
}

CVString DCPUpdateHandler::GenerateRegKeyPath(const CVString& sKeyName)
{
    return CVString::Format(u"Software\\Velkor\\PrinterDriver\\%s\\%s", u"V5.0", sKeyName);
}

void DCPUpdateHandler::GetCFSDirectory(const WCHAR* pszRepositoryPath)
{
    if (pszRepositoryPath != nullptr)
    {
        m_sRepositoryFolder = pszRepositoryPath;
        m_fRepositoryMode = true;
        return;
    }
    const CVString sFolder = User().GetDataStringFromHklmRegistry(
        CVString(s_pszSettingsKey), CVString(s_pszRepositoryValue), CVString(u"NO_DATA"), true);
    m_fRepositoryMode = !(sFolder == u"NO_DATA");
    if (m_fRepositoryMode)
        m_sRepositoryFolder = sFolder;
}

CVString DCPUpdateHandler::GetFileNameFromURL(const CVString& sURL)
{
    const int i = sURL.ReverseFind(u'/');
    return i < 0 ? sURL : sURL.Mid(i + 1);
}

bool DCPUpdateHandler::IsSafePackFileName(const CVString& sName)
{
    if (sName.IsEmpty() || sName[0] == u'.' || sName.GetLength() > 200)
        return false;
    for (char16_t ch : sName.GetView())
    {
        const bool fPlain = (ch >= u'a' && ch <= u'z') || (ch >= u'A' && ch <= u'Z') ||
                            (ch >= u'0' && ch <= u'9') || ch == u'.' || ch == u'_' || ch == u'-';
        if (!fPlain)
            return false;
    }
    return true;
}

// ---------------------------------------------------------------------------
// The update
// ---------------------------------------------------------------------------

bool DCPUpdateHandler::CheckForAndInstallDCPUpdates(bool fForce, HWND hWnd)
{
    try
    {
        bool fShowMessage = false;
        unsigned int uiMessage = 0;
        const bool fResult = RunUpdate(fForce, hWnd, fShowMessage, uiMessage);
        if (hWnd != nullptr && fShowMessage)
        {
            const ProductStringLoader oStrings(*m_poProductData);
            platform::IPresenter::Default().ShowMessageBox(
                hWnd, oStrings.LoadStringW(uiMessage).GetView(),
                oStrings.LoadStringW(kStringTitle).GetView(), MessageFlags());
        }
        return fResult;
    }
    catch (const std::exception&)
    {
        // A printer that cannot be opened or a network library that cannot be
        // loaded ends the update; it never stops the caller.
        return false;
    }
}

bool DCPUpdateHandler::RunUpdate(bool fForce, HWND hWnd, bool& fShowMessage,
                                 unsigned int& uiMessage)
{
    Printer oPrinter(static_cast<HANDLE>(m_poProductData->GetAssociatedPrinterHandle()));
    // One read of the printer's record tells both whether it is a connection
    // and its name.
    const auto* poInfo =
        reinterpret_cast<const platform::PRINTER_INFO_4W*>(oPrinter.GetPrinterInfo(4));
    const bool fConnection = poInfo != nullptr && poInfo->pServerName != nullptr;
    if (!fForce && !fConnection)
    {
        const CVString sPrinterName(
            poInfo != nullptr && poInfo->pPrinterName != nullptr ? poInfo->pPrinterName : u"");
        const CVString sKey = CVString::Format(u"%s\\DCPUpdateCheck%s",
                                               VelkorUtilities::ConvertPrinterNameToRegistryKey(
                                                   sPrinterName, oPrinter.GetPrinterHandle()),
                                               u"QN");
        const User oUser;
        if (oUser.GetUserDataBooleanFromRegistry(sKey, m_sIdentification, false, true))
            return false;
        oUser.StoreUserDataBooleanInRegistry(sKey, m_sIdentification, false, true, true);
    }
    if (!fForce && IsDCPContentCurrent())
        return false;

    const ProductStringLoader oStrings(*m_poProductData);
    const CVString sTitle = oStrings.LoadStringW(kStringTitle);
    CActivityIndicator oProgress(hWnd, 2);
    bool fResult = false;

    if (fConnection)
    {
        CVString sServer;
        oPrinter.GetServerName(sServer);
        const CVString sFolder = m_poProductData->GetPublicDCPFolderPath(true);
        const bool fMissing = !sFolder.IsEmpty() && !OperatingSystem::FolderExists(sFolder);
        bool fDone = false;
        if (!fForce)
        {
            if (!fMissing)
            {
                fResult = CopyMissingOrNewDCPContent(sServer, sFolder);
                fDone = true;
            }
            else if (m_poProductData->CopyDCPContentFromPrintServer(sServer))
            {
                m_poProductData->UpdateRegistryMappings(CVString(), false);
                return false;
            }
        }
        if (!fDone && m_fRepositoryMode)
        {
            bool fFound = false;
            if (RecursiveDCPSearch(fFound, m_sRepositoryFolder, m_sIdentification.IsEmpty()) &&
                HasDCPsToInstall())
                fResult = InstallDCPs(false, nullptr);
            if (!fResult)
                fResult = fFound;
        }
        if (!fResult)
        {
            fShowMessage = true;
            uiMessage = kStringServerFailed;
        }
    }
    else
    {
        if (hWnd != nullptr)
            oProgress.StartActivity(sTitle, oStrings.LoadStringW(kStringStarting), 100, 200);
        const auto Fail = [&](unsigned int uiId)
        {
            fShowMessage = uiId != 0;
            uiMessage = uiId;
            return false;
        };
        const auto Progress = [&](unsigned int uiId)
        {
            if (hWnd != nullptr)
                oProgress.UpdateActivityMessage(oStrings.LoadStringW(uiId));
        };
        if (m_fRepositoryMode)
        {
            bool fFound = false;
            if (!RecursiveDCPSearch(fFound, m_sRepositoryFolder, m_sIdentification.IsEmpty()))
                fResult = Fail(kStringNothingFound);
            else if (HasDCPsToInstall())
            {
                Progress(kStringInstalling);
                fResult = InstallDCPs(hWnd != nullptr, hWnd) || Fail(kStringInstallFailed);
            }
            else
            {
                fResult = fFound;
            }
        }
        else
        {
            bool fFound = false;
            if (!DownloadDCPManifest())
                fResult = Fail(kStringDownloadFailed);
            else if (!ParseDCPManifest(fFound, m_sIdentification))
                fResult = Fail(kStringNothingFound);
            else if (!HasDCPsToInstall())
                fResult = false;
            else
            {
                Progress(kStringDownloading);
                if (!DownloadDCP())
                    fResult = Fail(kStringDownloadFailed);
                else
                {
                    Progress(kStringInstalling);
                    fResult = InstallDCPs(hWnd != nullptr, hWnd) || Fail(kStringInstallFailed);
                }
            }
        }
        if (hWnd != nullptr)
            oProgress.StopActivity();
    }
    if (fResult)
        m_poProductData->UpdateRegistryMappings(CVString(), false);
    return fResult;
}

bool DCPUpdateHandler::IsDCPContentCurrent()
{
    if (!m_poProductData->IsValidated())
        return false;
    const CVString sProduct = m_poProductData->GetPrinterProductUniqueId();
    const CVString sMapVersion = m_poProductData->GetInfo(CVString(u"DCPVERSION"));
    if (sProduct.IsEmpty() || sMapVersion.IsEmpty())
        return false;
    CVString sContent;
    {
        RevertToPrinterSelfWrapper oRevert;
        oRevert.RemoveImpersonationTokenOnlyIfInSpooler();
        sContent = m_poProductData->GetDCPContentVersion(sProduct);
    }
    if (sContent.IsEmpty())
        return false;
    return !IsVersionNewer(sContent, sMapVersion);
}

bool DCPUpdateHandler::IsDCPNew(const CVString& sProductId, const CVString& sVersion)
{
    if (m_poProductData->GetDCPContentVersion(sProductId).IsEmpty())
        return true;
    ByteBuffer oStored;
    try
    {
        Printer oPrinter;
        oPrinter.CreateAllAccessHandle(m_poProductData->GetPrinterName().GetString());
        if (!oPrinter
                 .Ombrel_cannot_use_GetPrinterData_use_GetPrinterDataMandatoryWrapper_in_Printer_class_instead(
                     s_pszVersionMapValue, oStored) ||
            oStored.empty())
            return true;
        ByteBuffer oExpanded;
        CabCompressedBuffer::UncompressBuffer(oStored, oExpanded);
        std::uint32_t uiFormat = 0;
        std::map<CVString, CVString> mapEntries;
        if (!ReadVersionMap(oExpanded, uiFormat, mapEntries) || uiFormat != s_uiVersionMapFormat)
            return true;
        for (const auto& [sKey, sRecorded] : mapEntries)
            if (Lower(sKey) == Lower(sProductId))
                return IsVersionNewer(sRecorded, sVersion);
        return true;
    }
    catch (const VelkorException&)
    {
        return true;
    }
}

bool DCPUpdateHandler::DownloadDCPManifest()
{
    if (!IsDownloadAllowed(m_sManifestURL))
        return false;
    ImpersonateMainSessionUserWrapper oUser(true);
    ByteBuffer oBody;
    if (!DeviceLink::DownloadFullURL(nullptr, m_dwConnectTimeout, m_dwLowSpeedTime, m_sCABundle,
                                     m_sManifestURL, CVString(), oBody) ||
        oBody.empty())
        return false;
    m_oManifest.swap(oBody);
    return true;
}

bool DCPUpdateHandler::ParseDCPManifest(bool& fFound, const CVString& sIdentification)
{
    if (m_oManifest.empty())
        return false;
    m_vsPacks.clear();
    try
    {
        MicrosoftXmlParser oParser(CVString(u"Don't Know"), false);
        ByteBuffer oBytes = m_oManifest;
        oParser.parse(oBytes.data(), static_cast<ULONG>(oBytes.size()));
        const std::unique_ptr<XmlDomDocument> poDocument = oParser.getDocument();
        const std::unique_ptr<XmlDomElement> poElement =
            poDocument != nullptr ? poDocument->getDocumentElement() : nullptr;
        const std::unique_ptr<XmlDomNode> poRoot =
            poElement != nullptr && poElement->isValid() ? poElement->getAsNode() : nullptr;
        if (poRoot != nullptr && poRoot->isValid())
        {
            // A listed pack's URL must end in a name that can be a file of the
            // temporary folder.
            const auto Append = [this](const XmlDomNode& oProduct, const XmlDomNode& oContent)
            {
                const std::unique_ptr<XmlDomNode> poUrl = Below(oContent, u"FileURL");
                if (poUrl == nullptr ||
                    !IsDCPNew(Attribute(oProduct, u"productId"), Attribute(oContent, u"version")))
                    return false;
                const CVString sUrl = poUrl->GetTextValue();
                if (!IsSafePackFileName(GetFileNameFromURL(sUrl)))
                    return false;
                m_vsPacks.push_back(sUrl);
                return true;
            };
            const LONG lProducts = poRoot->GetNumberOfElementNodes(nullptr);
            for (LONG i = 0; i < lProducts; ++i)
            {
                const std::unique_ptr<XmlDomNode> poProduct =
                    Below(*poRoot, u"Product", static_cast<int>(i));
                if (poProduct == nullptr)
                    break;
                const std::unique_ptr<XmlDomNode> poContent = Below(*poProduct, u"Content");
                if (sIdentification.IsEmpty())
                {
                    if (poContent != nullptr)
                        Append(*poProduct, *poContent);
                    continue;
                }
                if (!ProductMatches(*poProduct, sIdentification))
                    continue;
                if (poContent != nullptr && Append(*poProduct, *poContent))
                    return true;
                break;
            }
        }
    }
    catch (const std::exception&)
    {
        // A manifest that cannot be read offers no update.
        m_vsPacks.clear();
        return false;
    }
    return !m_vsPacks.empty() || fFound;
}

bool DCPUpdateHandler::DownloadDCP()
{
    ImpersonateMainSessionUserWrapper oUser(true);
    const CVString sTemp = User::GetTempFolderPath();
    platform::CreateDirectoryTree(std::u16string_view(sTemp));
    bool fAny = false;
    for (const CVString& sUrl : m_vsPacks)
    {
        const CVString sName = GetFileNameFromURL(sUrl);
        if (!IsSafePackFileName(sName) || !IsDownloadAllowed(sUrl))
            continue;
        ByteBuffer oUnused;
        if (DeviceLink::DownloadFullURL(nullptr, m_dwConnectTimeout, m_dwLowSpeedTime, m_sCABundle,
                                        sUrl, sTemp + sName, oUnused))
            fAny = true;
    }
    return fAny;
}

CVString DCPUpdateHandler::GetPackCabinetPath(const CVString& sPack) const
{
    if (m_fRepositoryMode)
        return m_sRepositoryFolder + u"\\" + sPack;
    return User::GetTempFolderPath() + GetFileNameFromURL(sPack);
}

bool DCPUpdateHandler::InstallDCPs(bool fAsk, HWND hWnd)
{
    if (!OperatingSystem::FolderExists(m_poProductData->GetPublicDCPFolderPath(false)))
        CreateLowPermissionsDCPFolder();
    Printer oPrinter;
    CVString sServer;
    try
    {
        oPrinter.CreateGreatestAccessHandleAllowed(m_poProductData->GetPrinterName().GetString());
        oPrinter.GetServerName(sServer);
    }
    catch (const VelkorException&)
    {
        return false;
    }
    const bool fConnection = oPrinter.IsRemotePrinterConnection();
    const CVString sDestination = m_poProductData->GetPublicDCPFolderPath(false);
    for (const CVString& sPack : m_vsPacks)
    {
        // A repository pack is a file the folder listed; a downloaded one is
        // named by its URL, which must give a plain file name.
        const CVString sName = m_fRepositoryMode ? sPack : GetFileNameFromURL(sPack);
        if (!m_fRepositoryMode && !IsSafePackFileName(sName))
            continue;
        const CVString sCabinet = GetPackCabinetPath(sPack);
        const CVString sProduct = GetProdIdFromFileName(sName);
        // The cabinet reader refuses entries that would leave the folder.
        m_poProductData->UnpackProductCabFile(0, sCabinet, sDestination);
        if (fConnection &&
            oPrinter.TestWritePermissionToPrinterDataFolder(oPrinter.GetPrinterHandle()) &&
            !m_poProductData->PushDCPContentToPrintServer(sServer, sProduct))
            return false;
        if (!m_fRepositoryMode)
            platform::DeleteFile(std::u16string_view(sCabinet));
    }
    UpdateVersionMapping(oPrinter, *m_poProductData);

    CVString sDriver;
    oPrinter.GetPrintDriverName(sDriver);
    bool fYes = false;
    if (fAsk && Printer::IsPrintDriverInstalledMultipleTimes(sDriver))
    {
        const ProductStringLoader oStrings(*m_poProductData);
        ProductData oModel(oPrinter.GetPrinterHandle(), m_sIdentification, ProductData::SysObjectId,
                           CVString());
        CVString sText;
        try
        {
            sText = CVString::Format(oStrings.LoadStringW(kStringOtherPrinters).GetString(),
                                     oModel.GetModelName(), sDriver);
        }
        catch (const std::exception&)
        {
            sText = oStrings.LoadStringW(kStringOtherPrinters);
        }
        fYes = platform::IPresenter::Default().ShowMessageBox(
                   hWnd, sText.GetView(), oStrings.LoadStringW(kStringTitle).GetView(),
                   MB_YESNO | MB_TOPMOST |
                       (TextResourceLoader::IsRightToLeftLanguage() ? MB_RTLREADING : 0)) == IDYES;
    }
    // The printers whose product code the product data list under
    // "NOUPDATEFLAGPRODUCTS" (exact codes) are never flagged.
    const std::vector<CVString> vsUnflagged =
        DeviceInterface::GetProductCodes(m_poProductData).vsWithoutUpdateFlag;
    const bool fFlagged =
        std::find(vsUnflagged.begin(), vsUnflagged.end(),
                  m_poProductData->GetPrinterProductUniqueId()) == vsUnflagged.end();
    if (fFlagged && PrintDriver::GetInstallationStateFromHandle(oPrinter.GetPrinterHandle()) >= 32)
    {
        const DWORD dwFlag = hWnd == nullptr ? 3 : fYes ? 2 : 1;
        oPrinter
            .Ombrel_cannot_use_SetPrinterData_use_SetPrinterDataMandatoryWrapper_in_Printer_class_instead(
                s_pszUpdatesPresentValue, REG_DWORD, reinterpret_cast<const BYTE*>(&dwFlag),
                sizeof dwFlag);
    }
    return true;
}

bool DCPUpdateHandler::RecursiveDCPSearch(bool& fFound, bool fAnyProduct)
{
    return RecursiveDCPSearch(fFound, m_sRepositoryFolder,
                              fAnyProduct || m_sIdentification.IsEmpty());
}

bool DCPUpdateHandler::RecursiveDCPSearch(bool& fFound, const CVString& sFolder, bool fAnyProduct)
{
    ImpersonateMainSessionUserWrapper oUser(true);
    CVString sProduct;
    if (!fAnyProduct)
    {
        sProduct = GetProdIdFromMapFile();
        if (sProduct.IsEmpty())
            return false;
    }
    return SearchFolder(fFound, sFolder, fAnyProduct, sProduct, 0);
}

bool DCPUpdateHandler::SearchFolder(bool& fFound, const CVString& sFolder, bool fAnyProduct,
                                    const CVString& sProduct, int iDepth)
{
    std::vector<platform::DirectoryEntry> voEntries;
    if (iDepth > kMaxSearchDepth ||
        platform::ListDirectory(std::u16string_view(sFolder), voEntries) != ERROR_SUCCESS)
        return false;
    bool fListed = false;
    for (const platform::DirectoryEntry& oEntry : voEntries)
    {
        const CVString sName(oEntry.sName);
        if (ProductData::NamesTheFolderOrItsParent(sName))
            continue;
        // The disk allows a backslash in a name, which the print system's
        // paths read as a separator: such an entry is no pack and no folder
        // of the repository.
        if (sName.Find(u'\\') >= 0)
            continue;
        const CVString sPath = CVString::Format(u"%s\\%s", sFolder, sName);
        // A link could lead anywhere: the search never follows one.
        if (!ProductData::HasNoLinkBelow(sFolder, sPath))
            continue;
        if (oEntry.dwAttributes & FILE_ATTRIBUTE_DIRECTORY)
        {
            // What a subfolder lists is installed from the repository folder
            // itself; it does not count toward this folder's result.
            SearchFolder(fFound, sPath, false, sProduct, iDepth + 1);
            continue;
        }
        if (!EndsInCab(sName) || !(GetPlatformFromFileName(sName) == m_sPlatform))
            continue;
        const CVString sPackProduct = GetProdIdFromFileName(sName);
        if (!fAnyProduct && !(sPackProduct == sProduct))
            continue;
        const CVString sVersion = GetDCPVersionFromFileName(sName);
        if (!IsDCPNew(sPackProduct, sVersion))
        {
            ProductData oCurrent(m_poProductData->GetAssociatedPrinterHandle(), sProduct,
                                 ProductData::ProductIdGiven, CVString());
            if (!(oCurrent.GetInfo(CVString(u"DCPVERSION")) == sVersion))
            {
                oCurrent.UpdateRegistryMappings(oCurrent.GetPublicDCPFolderPath(true), true);
                fFound = true;
            }
            continue;
        }
        // An older listed pack of the product gives way; otherwise the pack
        // joins the list (with any product the mapped id is empty, so every
        // new pack does).
        bool fReplaced = false;
        for (CVString& sListed : m_vsPacks)
        {
            if (GetProdIdFromFileName(sListed) == sProduct &&
                IsVersionNewer(GetDCPVersionFromFileName(sListed), sVersion))
            {
                sListed = sName;
                fReplaced = true;
                break;
            }
        }
        if (!fReplaced)
            m_vsPacks.push_back(sName);
        fListed = true;
    }
    return fListed;
}

CVString DCPUpdateHandler::GetProdIdFromMapFile()
{
    try
    {
        MicrosoftXmlParser oParser(CVString(u"Don't Know"), false);
        if (!oParser.parse(m_sRepositoryFolder + u"\\" + s_pszMappingFile))
            return CVString();
        const std::unique_ptr<XmlDomDocument> poDocument = oParser.getDocument();
        const std::unique_ptr<XmlDomElement> poElement =
            poDocument != nullptr ? poDocument->getDocumentElement() : nullptr;
        const std::unique_ptr<XmlDomNode> poRoot =
            poElement != nullptr && poElement->isValid() ? poElement->getAsNode() : nullptr;
        if (poRoot == nullptr || !poRoot->isValid())
            return CVString();
        for (int i = 0;; ++i)
        {
            const std::unique_ptr<XmlDomNode> poProduct = Below(*poRoot, u"Product", i);
            if (poProduct == nullptr)
                return CVString();
            if (ProductMatches(*poProduct, m_sIdentification))
                return Attribute(*poProduct, u"productId");
        }
    }
    catch (const std::exception&)
    {
        return CVString();
    }
}

// ---------------------------------------------------------------------------
// The public DCP folder and the print server's content
// ---------------------------------------------------------------------------

bool DCPUpdateHandler::CreateLowPermissionsDCPFolder()
{
    const CVString sFolder = m_poProductData->GetPublicDCPFolderPath(true);
    if (OperatingSystem::FolderExists(sFolder))
        return true;
    RevertToPrinterSelfWrapper oRevert;
    oRevert.RemoveImpersonationTokenOnlyIfInSpooler();
    if (platform::CreateDirectoryTree(std::u16string_view(sFolder)) != ERROR_SUCCESS)
        return true;
    CVString sUsers;
    if (!ResourceAccessControl::GetTrusteeNameFromStringSid(CVString(u"S-1-5-32-545"), sUsers) ||
        sUsers.IsEmpty())
        sUsers = u"Users";
    FileAccessControl(sFolder, true)
        .ChangeAccessRightsAndIntegrityLevel(kDcpFolderRights, ResourceAccessControl::GRANT_ACCESS,
                                             0, sUsers);
    // On disk the users are the configured group: the folders may be written
    // by it, never by everybody.
    const CVString sGroup = User().GetDataStringFromHklmRegistry(
        CVString(s_pszSettingsKey), CVString(s_pszFolderGroupValue), CVString(), true);
    for (const CVString& sPath : {m_poProductData->GetPublicDCPFolderPath(false), sFolder})
        platform::ShareFolderWithGroup(std::u16string_view(sPath), std::u16string_view(sGroup));
    return true;
}

bool DCPUpdateHandler::CopyMissingOrNewDCPContent(const CVString& sServer,
                                                  const CVString& sLocalFolder)
{
    return CopyMissingOrNewDCPContentFromRoot(m_poProductData->GetDCPServerRootPath(sServer),
                                              sLocalFolder);
}

bool DCPUpdateHandler::CopyMissingOrNewDCPContentFromRoot(const CVString& sServerRoot,
                                                          const CVString& sLocalFolder)
{
    std::vector<platform::DirectoryEntry> voEntries;
    if (sServerRoot.IsEmpty() ||
        platform::ListDirectory(std::u16string_view(sServerRoot), voEntries) != ERROR_SUCCESS ||
        voEntries.empty())
        return false;
    RevertToPrinterSelfWrapper oRevert;
    oRevert.RemoveImpersonationTokenOnlyIfInSpooler();
    bool fCopied = false;
    try
    {
        for (const platform::DirectoryEntry& oEntry : voEntries)
        {
            const CVString sName(oEntry.sName);
            if (!(oEntry.dwAttributes & FILE_ATTRIBUTE_DIRECTORY) || sName == u"..")
                continue;
            if (sName == u".")
            {
                if (IsVersionNewer(ProductData::GetDCPContentVersionFromPath(sLocalFolder),
                                   ProductData::GetDCPContentVersionFromPath(sServerRoot)) &&
                    OperatingSystem::CopyFileOrDirectoryUsingShell(
                        sServerRoot + u"\\DCPVersion.txt", sLocalFolder + u"\\DCPVersion.txt"))
                    fCopied = true;
                continue;
            }
            const CVString sSource = sServerRoot + u"\\" + sName;
            const CVString sTarget = sLocalFolder + u"\\" + sName;
            // A server's folder name stays a folder of the local content.
            if (!ProductData::IsContainedRelativePath(sName) ||
                !ProductData::HasNoLinkBelow(sServerRoot, sSource))
                continue;
            if ((!OperatingSystem::FolderExists(sTarget) ||
                 IsVersionNewer(ProductData::GetDCPContentVersionFromPath(sTarget),
                                ProductData::GetDCPContentVersionFromPath(sSource))) &&
                ProductData::CopyDCPContentFromServerPath(sSource, sTarget))
                fCopied = true;
        }
    }
    catch (const VelkorException&)
    {
    }
    return fCopied;
}
