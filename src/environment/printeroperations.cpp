// Printer: the device address behind a port, the model identity kept in
// printer data, republishing, enumeration, adding and sharing printers.
#include "environment/driverloadedcontext.h"
#include "environment/operatingsystem.h"
#include "environment/printdriver.h"
#include "environment/printer.h"
#include "environment/user.h"
#include "platform/core/lasterror.h"
#include "platform/printsystem/documentproperties.h"
#include "platform/printsystem/printsystem.h"
#include "platform/registry/registryapi.h"
#include "utilities/debuggingandexceptions/velkorexceptionclasses.h"
#include "utilities/registry/registrykey.h"

#include <algorithm>
#include <cstring>
#include <set>

using namespace platform;

namespace
{

CVString Lower(CVString s)
{
    s.MakeLower();
    return s;
}

/// A registry text value of a key below HKLM; empty when missing.
CVString MachineText(const CVString& sKey, const char16_t* pszValue)
{
    try
    {
        RegistryKey oRoot(HKEY_LOCAL_MACHINE, false);
        RegistryKey oKey(nullptr, false);
        if (!RegistryKey::OpenRegistryKey(oKey, oRoot, sKey, KEY_READ))
            return CVString();
        return oKey.GetStringValue(pszValue, CVString());
    }
    catch (const ExceptionRegistryRequest&)
    {
        return CVString();
    }
}

}  // namespace

bool Printer::GetPrinterIPOrHostFromPort(HANDLE hPrinter, HINSTANCE hModule, CVString& sAddress,
                                         CVString& sPortKind)
{
    sAddress.Empty();
    auto* p2 = reinterpret_cast<PRINTER_INFO_2W*>(GetPrinterInfo(hPrinter, 2));
    if (!p2)
        return false;
    // Keep what level 2 gave: later fetches reuse the buffer.
    const std::vector<BYTE> vbInfo(m_vbInfo);
    const auto* pInfo = reinterpret_cast<const PRINTER_INFO_2W*>(vbInfo.data());
    const CVString sPort(pInfo->pPortName ? pInfo->pPortName : u"");
    const CVString sServer(pInfo->pServerName ? pInfo->pServerName : u"");

    DWORD cb = 0, cPorts = 0;
    EnumPorts(nullptr, 2, nullptr, 0, &cb, &cPorts);
    std::vector<BYTE> vbPorts(cb);
    if (EnumPorts(nullptr, 2, vbPorts.data(), cb, &cb, &cPorts) == ERROR_SUCCESS)
    {
        const auto* pPorts = reinterpret_cast<const PORT_INFO_2W*>(vbPorts.data());
        for (DWORD i = 0; i < cPorts; ++i)
            if (Lower(CVString(pPorts[i].pPortName)) == Lower(sPort))
            {
                sPortKind = pPorts[i].pMonitorName ? pPorts[i].pMonitorName : u"";
                if (sPortKind.IsBlank())
                    sPortKind = pPorts[i].pDescription ? pPorts[i].pDescription : u"";
            }
    }

    bool fDone = false;
    if (sPortKind.Find(u"Velkor Mobile Port") >= 0)
    {
        sAddress = MachineText(CVString::Format(u"Software\\Velkor\\MobilePort\\Ports\\%s", sPort),
                               u"Address");
        fDone = true;
    }
    else if (sPortKind.Find(u"iPrint Server Port") >= 0 ||
             sPortKind.Find(u"iPrint Direct Port") >= 0)
    {
        const CVString sBoth =
            GetPrinterDataString(s_pszPrinterDriverData, u"NovellSNMPAddressAndPort");
        if (!sBoth.IsBlank())
        {
            const int iColon = sBoth.Find(u':');
            if (iColon >= 0)
                sAddress = sBoth.Left(iColon);
        }
        else
        {
            sAddress = GetPrinterDataString(s_pszPrinterDriverData, u"NovellSNMPAddressV6");
        }
        fDone = true;
    }
    else if (sPortKind.Find(u"Internet Port") >= 0)
    {
        const CVString sLower = Lower(sPort);
        const int iIpp = sLower.Find(u"ipp");
        if (iIpp < 0 || sLower.Find(u".printer") >= 0)
            return false;
        sAddress = sPort.Left(iIpp > 0 ? iIpp - 1 : 0);
        sAddress.Replace(u"http://", u"");
        sAddress.Replace(u"https://", u"");
        fDone = true;
    }
    else
    {
        fDone = GetIPOrHostNameFromTcpMon(hPrinter, sAddress, pInfo);
    }

    if (sAddress.IsEmpty())
    {
        (void)fDone;
        if (sPort.Find(u"\\NDPS") >= 0 && sPort.Find(u"CLIENT:") >= 0 &&
            sPort.Find(u"CLIENT/") >= 0)
            return false;
        // Only the local machine's registry is reachable.
        if (!sServer.IsEmpty() && sServer.Find(u"\\\\CSR|") < 0)
            return false;
        CVString sMonitors;
        if (!GetMonitorsSubKeyPath(HKEY_LOCAL_MACHINE, hModule, sMonitors))
            return false;
        for (const char16_t* pszMonitor :
             {u"Standard TCP/IP Port\\Ports", u"LPR Port\\Ports", u"Velkor TCP/IP Port\\Port Names",
              u"PMC Portmon\\Ports"})
        {
            const CVString sKey = CVString::Format(u"%s\\%s\\%s", sMonitors, pszMonitor, sPort);
            for (const char16_t* pszValue :
                 {u"IPAddress", u"Adress", u"Server Name", u"DeviceIP", u"HostName"})
            {
                sAddress = MachineText(sKey, pszValue);
                if (!sAddress.IsEmpty())
                    break;
            }
            if (!sAddress.IsEmpty())
                break;
        }
    }
    if (sAddress.IsEmpty())
        return false;
    const int iLength = sAddress.GetLength();
    if (sAddress[0] == u'[' && sAddress[iLength - 1] == u']')
    {
        sAddress.Remove(u'[');
        sAddress.Remove(u']');
    }
    return true;
}

bool Printer::GetMonitorsSubKeyPath(HKEY hRoot, HINSTANCE hModule, CVString& sPath)
{
    sPath.Empty();
    if (!hRoot)
        return false;
    const CVString sMonitors(u"SYSTEM\\CurrentControlSet\\Control\\Print\\Monitors");
    HKEY hKey = nullptr;
    if (RegistryOpenKey(hRoot, std::u16string_view(sMonitors), READ_CONTROL, &hKey) ==
        ERROR_SUCCESS)
    {
        RegistryCloseKey(hKey);
        sPath = sMonitors;
        return true;
    }
    // A clustered spooler keeps its monitors per resource: the resource is
    // the folder of the module below "\Drivers\".
    if (!hModule)
        return false;
    const CVString sResources(u"Cluster\\Resources\\");
    if (RegistryOpenKey(hRoot, std::u16string_view(sResources), KEY_READ, &hKey) != ERROR_SUCCESS)
        return false;
    RegistryCloseKey(hKey);
    try
    {
        const CVString sModule = OperatingSystem::GetNameOfModule(hModule, true);
        const int iDrivers = sModule.Find(u"\\Drivers\\");
        if (iDrivers < 0)
            return false;
        const int iEnd = sModule.Find(u'\\', iDrivers + 9);
        if (iEnd < 0)
            return false;
        const CVString sCandidate =
            CVString::Format(u"%s%s%s", sResources, sModule.Mid(iDrivers + 9, iEnd - iDrivers - 9),
                             u"\\Parameters\\Monitors\\");
        if (RegistryOpenKey(hRoot, std::u16string_view(sCandidate), KEY_READ, &hKey) !=
            ERROR_SUCCESS)
            return false;
        RegistryCloseKey(hKey);
        sPath = sCandidate;
        return true;
    }
    catch (const ExceptionOperatingSystemFailure&)
    {
        return false;
    }
}

bool Printer::GetIPOrHostNameFromTcpMon(HANDLE hPrinter, CVString& sAddress,
                                        const PRINTER_INFO_2W* pInfo)
{
    std::vector<BYTE> vbInfo;
    if (!pInfo)
    {
        auto* p = reinterpret_cast<PRINTER_INFO_2W*>(GetPrinterInfo(hPrinter, 2));
        if (!p)
            return false;
        vbInfo = m_vbInfo;
        pInfo = reinterpret_cast<const PRINTER_INFO_2W*>(vbInfo.data());
    }
    if (!pInfo->pPortName || !*pInfo->pPortName)
        return false;
    const CVString sPort(pInfo->pPortName);
    if (pInfo->pPrinterName && sPort == pInfo->pPrinterName)
    {
        const std::vector<CVString> vs = sPort.Tokenize(u'\\');
        if (vs.size() > 2)
        {
            sAddress = vs[2];
            return true;
        }
    }
    if (!pInfo->pServerName && sPort.Find(u"WSD-") < 0 && sPort.Find(u"PCOUNT_") < 0)
        return false;
    const CVString sChannel = pInfo->pServerName
                                  ? CVString::Format(u"%s\\,XcvPort %s", pInfo->pServerName, sPort)
                                  : CVString::Format(u",XcvPort %s", sPort);
    HANDLE hXcv = nullptr;
    if (OpenPrinter(sChannel, &hXcv, nullptr) != ERROR_SUCCESS)
        return false;
    WCHAR szAddress[261] = {};
    auto fnAsk = [&](const char16_t* pszName)
    {
        DWORD cbNeeded = 0, dwStatus = 0;
        std::memset(szAddress, 0, sizeof szAddress);
        const DWORD dw = XcvData(hXcv, pszName, nullptr, 0, reinterpret_cast<BYTE*>(szAddress),
                                 sizeof szAddress, &cbNeeded, &dwStatus);
        return dw == ERROR_SUCCESS && dwStatus == ERROR_SUCCESS && szAddress[0] != 0;
    };
    bool fFound = fnAsk(u"HostName") || fnAsk(u"IPAddress");
    std::u16string sHost(szAddress);
    // A device behind a Web Services for Devices port answers only its id:
    // the host is the one the port monitor's discovery recorded for it.
    if (!fFound && sPort.Find(u"WSD-") >= 0 && fnAsk(u"DeviceID"))
        fFound = platform::FindWsdDeviceHost(szAddress, sHost) == ERROR_SUCCESS;
    ClosePrinter(hXcv);
    if (fFound)
        sAddress = CVString(std::u16string_view(sHost));
    return fFound;
}

bool Printer::GetIPOrHostNameFromTcpMon(HANDLE hPrinter, CVString& sAddress)
{
    return GetIPOrHostNameFromTcpMon(hPrinter, sAddress, nullptr);
}

bool Printer::GetIPOrHostNameFromTcpMon(const char16_t* pszName, CVString& sAddress)
{
    try
    {
        Printer oPrinter(pszName, false);
        return oPrinter.GetIPOrHostNameFromTcpMon(oPrinter.m_hPrinter, sAddress, nullptr);
    }
    catch (const ExceptionPrinterFailure&)
    {
        return false;
    }
}

bool Printer::GetIPOrHostNameFromTcpMon(CVString& sAddress)
{
    return GetIPOrHostNameFromTcpMon(m_hPrinter, sAddress, nullptr);
}

CVString Printer::GetPrinterProductUniqueIdFromIniFile()
{
    CVString s = GetPrinterDataString(s_pszPrinterDriverData, u"vProdUID");
    if (s.GetLength() > 50)
        s = s.Left(50);
    // A refused value reads as empty without a diagnostic: nothing in the
    // support library writes debug output (its only text output is the log
    // writer's traces, each switched on by name), and a printer whose product
    // id is not yet set would report it on every call.
    if (s.GetLength() < 3 || s.GetLength() > 4)
        return CVString();
    return s;
}

bool Printer::IsVelkorRoamlineDriver()
{
    return GetPrinterProductUniqueIdFromIniFile() == s_pszRoamlineProductId;
}

CVString Printer::GetPrinterModelIdFromIniFile()
{
    CVString s = GetPrinterDataString(s_pszPrinterDriverData, u"vModelId");
    if (s.GetLength() > 100)
        s = s.Left(100);
    if (s.GetLength() < 2)
        return CVString();  // empty, "0" (not yet set) or too short
    return s;
}

DWORD Printer::GetPrinterModelVersion()
{
    const CVString s = GetPrinterDataString(s_pszPrinterDriverData, u"vModelVersion");
    DWORD dw = 0;
    for (int i = 0; i < s.GetLength() && s[i] >= u'0' && s[i] <= u'9'; ++i)
        dw = dw * 10 + static_cast<DWORD>(s[i] - u'0');
    return dw == 0 ? 1 : dw;
}

bool Printer::RepublishInformation(HANDLE hPrinter)
{
    if (!IsValidHandle(hPrinter))
        return false;
    // Outside the spooler only an administrator republishes the printer.
    if (!DriverLoadedContext().IsSpoolerContext() && !User::IsThreadRunningAsAdmin())
        return false;
    // The level-5 record goes back as it was read; it stays in this object's
    // buffer with the strings it points to (SetPrinterInfo keeps it there).
    BYTE* p5 = GetPrinterInfo(hPrinter, 5);
    if (!p5)
        return false;
    if (!SetPrinterInfo(hPrinter, 5, p5, 0))
        return false;
    auto* p7 = reinterpret_cast<PRINTER_INFO_7W*>(GetPrinterInfo(hPrinter, 7));
    if (!p7)
        return false;
    if (!(p7->dwAction & DSPRINT_PUBLISH))
        return true;
    PRINTER_INFO_7W o7{nullptr, DSPRINT_UPDATE};
    return SetPrinterInfo(hPrinter, 7, reinterpret_cast<BYTE*>(&o7), 0);
}

bool Printer::RepublishInformation(const char16_t* pszName)
{
    try
    {
        Printer oPrinter(pszName, true);
        return oPrinter.RepublishInformation(oPrinter.m_hPrinter);
    }
    catch (const ExceptionPrinterFailure&)
    {
        return false;
    }
}

bool Printer::RepublishInformation()
{
    CVString sName;
    return GetPrinterName(sName) && RepublishInformation(static_cast<const char16_t*>(sName));
}

void Printer::EnsureThatDeviceCapabilitiesAndInfoNuggetCachesAreReady(HANDLE hPrinter,
                                                                      const CVString& sName)
{
    constexpr WORD kDcBins = 6;
    CVString sPrinter = sName;
    if (sPrinter.IsEmpty() && !GetPrinterName(hPrinter, sPrinter))
        return;
    platform::DeviceCapabilities(sPrinter.GetString(), kDcBins, nullptr, 0, nullptr, 0);
}

bool Printer::EnumeratePrinters(DWORD dwFlags, DWORD dwLevel, ByteBuffer& oData, DWORD* pdwReturned)
{
    if (!pdwReturned)
        return false;
    DWORD cb = 0;
    *pdwReturned = 0;
    EnumPrinters(dwFlags, nullptr, dwLevel, nullptr, 0, &cb, pdwReturned);
    oData.assign(cb, 0);
    if (EnumPrinters(dwFlags, nullptr, dwLevel, oData.data(), cb, &cb, pdwReturned) !=
        ERROR_SUCCESS)
    {
        oData.clear();
        *pdwReturned = 0;
        return false;
    }
    return true;
}

DWORD Printer::EnumLocalPrinters(ByteBuffer& oData)
{
    DWORD c = 0;
    EnumeratePrinters(PRINTER_ENUM_LOCAL, 2, oData, &c);
    return c;
}

DWORD Printer::EnumLocalAndNetworkPrinters(ByteBuffer& oData)
{
    DWORD c = 0;
    EnumeratePrinters(PRINTER_ENUM_LOCAL | PRINTER_ENUM_NETWORK | PRINTER_ENUM_CONNECTIONS, 4,
                      oData, &c);
    return c;
}

bool Printer::IsPrintDriverInstalledMultipleTimes(const CVString& sDriverName)
{
    if (sDriverName.IsEmpty())
        return false;
    ByteBuffer oData;
    const DWORD c = EnumLocalPrinters(oData);
    const auto* p = reinterpret_cast<const PRINTER_INFO_2W*>(oData.data());
    int iUses = 0;
    for (DWORD i = 0; i < c; ++i)
        if (p[i].pDriverName && sDriverName == p[i].pDriverName)
            ++iUses;
    return iUses > 1;
}

namespace
{

/// The requested name, or "<name>-2", "-3", ... until no name in vsTaken.
CVString UniqueName(const CVString& sWanted, const std::set<CVString>& setTakenLower)
{
    CVString s = sWanted;
    for (int i = 2; setTakenLower.count(Lower(s)); ++i)
        s = CVString::Format(u"%s-%d", sWanted, i);
    return s;
}

std::set<CVString> LocalNames(bool fSharedOnly)
{
    ByteBuffer oData;
    const DWORD c = Printer::EnumLocalPrinters(oData);
    const auto* p = reinterpret_cast<const PRINTER_INFO_2W*>(oData.data());
    std::set<CVString> set;
    for (DWORD i = 0; i < c; ++i)
    {
        if (fSharedOnly && !(p[i].Attributes & PRINTER_ATTRIBUTE_SHARED))
            continue;
        if (!fSharedOnly && p[i].pPrinterName)
            set.insert(Lower(CVString(p[i].pPrinterName)));
        if (p[i].pShareName && *p[i].pShareName)
            set.insert(Lower(CVString(p[i].pShareName)));
    }
    return set;
}

}  // namespace

int Printer::AddLocalPrinter(CVString& sName, const CVString& sDriverName, CVString& sPortName,
                             bool fMakeDefault, bool fShared)
{
    sName = UniqueName(sName, LocalNames(false));
    PRINTER_INFO_2W r{};
    CVString sProcessor(u"WinPrint"), sDatatype(u"RAW"), sDriver(sDriverName);
    r.pPrinterName = sName.GetBuffer(sName.GetLength() + 1);
    r.pShareName = r.pPrinterName;
    r.pPortName = sPortName.GetBuffer(sPortName.GetLength() + 1);
    r.pDriverName = sDriver.GetBuffer(sDriver.GetLength() + 1);
    r.pPrintProcessor = sProcessor.GetBuffer(sProcessor.GetLength() + 1);
    r.pDatatype = sDatatype.GetBuffer(sDatatype.GetLength() + 1);
    r.Attributes = PRINTER_ATTRIBUTE_LOCAL | PRINTER_ATTRIBUTE_DO_COMPLETE_FIRST |
                   (fShared ? PRINTER_ATTRIBUTE_SHARED : 0);
    HANDLE h = nullptr;
    const DWORD dw = AddPrinter(nullptr, 2, reinterpret_cast<BYTE*>(&r), &h);
    sName.ReleaseBuffer();
    sPortName.ReleaseBuffer();
    if (dw != ERROR_SUCCESS)
        return 0;
    SetPrinterHandle(h, true);
    if (fMakeDefault)
        SetDefaultPrinter(sName);
    return 2;
}

int Printer::AddUSBPrinter(CVString& sName, const CVString& sDriverFragment,
                           const CVString& sInfPath, const CVString& sDriverName,
                           const CVString& sHardwareId, bool fMakeDefault, bool fShared)
{
    sName = UniqueName(sName, LocalNames(false));
    ByteBuffer oData;
    const DWORD c = EnumLocalPrinters(oData);
    const auto* p = reinterpret_cast<const PRINTER_INFO_2W*>(oData.data());
    CVString sPort;
    bool fExact = false;
    for (DWORD i = 0; i < c && !fExact; ++i)
    {
        const CVString sDriver(p[i].pDriverName ? p[i].pDriverName : u"");
        const CVString sPortName(p[i].pPortName ? p[i].pPortName : u"");
        if (sDriver.Find(static_cast<const char16_t*>(sDriverFragment)) < 0 ||
            sPortName.Find(u"USB") < 0)
            continue;
        sPort = sPortName;  // the last matching one, unless one has the exact driver
        fExact = sDriver == sDriverName;
    }
    if (sPort.IsEmpty())
        return AddPlugAndPlayPrinter(sInfPath, sHardwareId, fMakeDefault, fShared);
    CVString sFolder = sInfPath, sFile;
    const int iSlash = sFolder.ReverseFind(u'\\');
    if (iSlash >= 0)
    {
        sFile = sFolder.Mid(iSlash + 1);
        sFolder = sFolder.Left(iSlash);
    }
    sFolder.TrimRight(u'\\');
    PrintDriver::AddPrintDriver(sDriverName, sFolder, sFile);
    return AddLocalPrinter(sName, sDriverName, sPort, fMakeDefault, fShared);
}

int Printer::AddPlugAndPlayPrinter(const CVString& sInfPath, const CVString& sHardwareId,
                                   bool fMakeDefault, bool fShared)
{
    const std::set<CVString> setBefore = LocalNames(false);
    ByteBuffer oBefore;
    const DWORD cBefore = EnumLocalPrinters(oBefore);
    const CVString sDevice = CVString(u"USBPRINT\\") + sHardwareId;
    BOOL fReboot = FALSE;
    BOOL fUpdated = platform::UpdateDriverForPlugAndPlayDevices(
        nullptr, sDevice, sInfPath, platform::INSTALLFLAG_FORCE, &fReboot);
    if (!fUpdated && platform::GetLastError() == platform::ERROR_NO_SUCH_DEVINST)
    {
        // A device plugged in since the tree was last enumerated: once more
        // after enumerating it again.
        platform::ReenumeratePnpDevices();
        fUpdated = platform::UpdateDriverForPlugAndPlayDevices(
            nullptr, sDevice, sInfPath, platform::INSTALLFLAG_FORCE, &fReboot);
    }
    if (!fUpdated)
        return 0;
    ByteBuffer oAfter;
    const DWORD cAfter = EnumLocalPrinters(oAfter);
    if (cAfter <= cBefore)
        return 1;
    const auto* p = reinterpret_cast<const PRINTER_INFO_2W*>(oAfter.data());
    for (DWORD i = 0; i < cAfter; ++i)
    {
        if (!p[i].pPrinterName || setBefore.count(Lower(CVString(p[i].pPrinterName))))
            continue;
        const CVString sNew(p[i].pPrinterName);
        try
        {
            CreateGreatestAccessHandleAllowed(sNew);
        }
        catch (const ExceptionPrinterFailure&)
        {
            return 0;
        }
        if (fShared)
        {
            CVString sShare;
            SharePrinter(sShare);
        }
        if (fMakeDefault)
            SetDefaultPrinter(sNew);
        return m_hPrinter ? 2 : 0;
    }
    return 1;
}

bool Printer::PrintTestPage()
{
    if (!m_hPrinter)
        return false;
    DWORD dwJobId = 0;
    if (platform::StartDocPrinter(m_hPrinter, u"Test Page", u"RAW", &dwJobId) != ERROR_SUCCESS)
        return false;
    // The job's page count: read the job's record whole, then set it back with
    // its one page.
    DWORD cbNeeded = 0;
    platform::GetJob(m_hPrinter, dwJobId, 1, nullptr, 0, &cbNeeded);
    std::vector<BYTE> vbJob(cbNeeded);
    if (cbNeeded < sizeof(platform::JOB_INFO_1W) ||
        platform::GetJob(m_hPrinter, dwJobId, 1, vbJob.data(), cbNeeded, &cbNeeded) !=
            ERROR_SUCCESS)
        return false;
    auto* poJob = reinterpret_cast<platform::JOB_INFO_1W*>(vbJob.data());
    poJob->TotalPages = 1;
    poJob->Position = platform::JOB_POSITION_UNSPECIFIED;
    return platform::SetJob(m_hPrinter, dwJobId, 1, vbJob.data(), 0) == ERROR_SUCCESS;
}

bool Printer::SharePrinter(CVString& sShareName)
{
    CVString sName;
    if (!GetPrinterName(sName))
        return false;
    sShareName = UniqueName(sName, LocalNames(true));
    try
    {
        Printer oPrinter;
        oPrinter.CreateGreatestAccessHandleAllowed(sName);
        auto* p = reinterpret_cast<PRINTER_INFO_2W*>(oPrinter.GetPrinterInfo(2));
        if (!p)
            return false;
        CVString sShare = sShareName;
        p->pSecurityDescriptor = nullptr;
        p->Attributes |= PRINTER_ATTRIBUTE_SHARED;
        p->pShareName = sShare.GetBuffer(sShare.GetLength() + 1);
        return oPrinter.SetPrinterInfo(oPrinter.m_hPrinter, 2, reinterpret_cast<BYTE*>(p), 0);
    }
    catch (const ExceptionPrinterFailure&)
    {
        return false;
    }
}

bool Printer::UnSharePrinter()
{
    auto* p = reinterpret_cast<PRINTER_INFO_2W*>(GetPrinterInfo(2));
    if (!p)
        return false;
    p->Attributes &= ~PRINTER_ATTRIBUTE_SHARED;
    return SetPrinterInfo(m_hPrinter, 2, reinterpret_cast<BYTE*>(p), 0);
}

bool Printer::IsPrinterShared()
{
    auto* p = reinterpret_cast<PRINTER_INFO_2W*>(GetPrinterInfo(2));
    return p && (p->Attributes & PRINTER_ATTRIBUTE_SHARED);
}

bool Printer::IsMSSeparatorPageSelected()
{
    auto* p = reinterpret_cast<PRINTER_INFO_2W*>(GetPrinterInfo(2));
    return p != nullptr && p->pSepFile != nullptr && p->pSepFile[0] != 0;
}

bool Printer::GetSupportedTrays(std::vector<CVString>& vsTrays)
{
    constexpr WORD kwBinNames = 12;  // DC_BINNAMES
    constexpr std::size_t kcchBinName = 24;
    vsTrays.clear();
    CVString sName;
    if (!GetPrinterName(sName) || sName.IsEmpty())
        return false;
    const LONG lCount =
        platform::DeviceCapabilities(sName.GetString(), kwBinNames, nullptr, 0, nullptr, 0);
    if (lCount <= 0)
        return false;
    std::vector<WCHAR> vchNames(static_cast<std::size_t>(lCount) * kcchBinName, 0);
    const LONG lWritten = platform::DeviceCapabilities(
        sName.GetString(), kwBinNames, vchNames.data(),
        static_cast<DWORD>(vchNames.size() * sizeof(WCHAR)), nullptr, 0);
    if (lWritten <= 0)
        return false;
    for (std::size_t u = 0; u < static_cast<std::size_t>(std::min(lWritten, lCount)); ++u)
    {
        const WCHAR* pch = vchNames.data() + u * kcchBinName;
        std::size_t n = 0;
        while (n < kcchBinName && pch[n] != 0)
            ++n;
        vsTrays.emplace_back(std::u16string_view(pch, n));
    }
    return true;
}
