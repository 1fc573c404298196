// The status printer of the device readers' fuzz targets: "Office" of the
// product "STAT" ("Velkor Status 1"), seeded in the print system of the fuzz
// process's machine root with its product data, on a port whose SNMP port
// number may be given; and the settings that send the compatibility packs'
// updates to an HTTPS download server of the target's own.
#pragma once

#include "deviceinterface/dcpupdatehandler.h"
#include "deviceinterface/deviceendpoints.h"
#include "deviceinterface/statusprinter_testsupport.h"
#include "environment/productdata.h"
#include "environment/user.h"
#include "platform/paths/windowspath.h"
#include "platform/printsystem/printsystem.h"
#include "platform/testing/printsystemseed.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

namespace qdfuzz
{

/// The printer of the controller family ("Q", "M", "B", "T") and further lines
/// of its product data; with port numbers, its port's SNMP and HTTP port
/// numbers are those.
class StatusPrinter
{
public:
    explicit StatusPrinter(const char* pszFamily, int iPort = 0, const char* pszMoreLines = "",
                           int iHttpPort = 0)
    {
        ProductData::ResetStaticsForTesting();
        std::string sError;
        Require(platform::SeedPrintSystem(deviceinterfacetest::s_pszStatusPrinterSeed, sError) ==
                0);
        std::filesystem::path oPath;
        Require(platform::MapWindowsPath(deviceinterfacetest::s_pszStatusProductMap, oPath) == 0);
        std::filesystem::create_directories(oPath.parent_path());
        std::ofstream(oPath, std::ios::binary)
            << deviceinterfacetest::s_pszStatusProductLines << "CONTROLLERFAMILY: " << pszFamily
            << "\nTONERTYPE: ColorKCMY_Order\n"
            << pszMoreLines;
        Require(platform::OpenPrinter(u"Office", &m_hPrinter, nullptr) == 0);
        {
            ProductData oWriter(m_hPrinter, CVString(), ProductData::Unspecified, CVString());
            oWriter.UpdateRegistryMappings(CVString(), true);
        }
        ProductData::ResetStaticsForTesting();
        m_poProduct = std::make_unique<ProductData>(m_hPrinter, CVString(u"Status 1"),
                                                    ProductData::ModelName, CVString());
        Require(m_poProduct->IsValidated());
        if (iPort == 0 && iHttpPort == 0)
            return;
        const std::string sPort = std::to_string(iPort);
        const std::string sHttpPort = std::to_string(iHttpPort);
        platform::AddPortWithValues(
            u"Standard TCP/IP Port", u"127.0.0.1",
            {{DeviceEndpoints::s_pszSnmpPortValue, std::u16string(sPort.begin(), sPort.end())},
             {DeviceEndpoints::s_pszHttpPortValue,
              std::u16string(sHttpPort.begin(), sHttpPort.end())}});
    }
    ~StatusPrinter()
    {
        m_poProduct.reset();
        platform::ClosePrinter(m_hPrinter);
    }
    StatusPrinter(const StatusPrinter&) = delete;
    StatusPrinter& operator=(const StatusPrinter&) = delete;

    ProductData* Product() { return m_poProduct.get(); }

private:
    static void Require(bool bCondition)
    {
        if (!bCondition)
            std::abort();
    }

    HANDLE m_hPrinter = nullptr;
    std::unique_ptr<ProductData> m_poProduct;
};

/// The printer of family `sFamily` (one of a target's families) whose SNMP
/// port is `iPort`: one printer at a time, since the product data of the one
/// made last is the machine's; made again only when the family changes.
inline StatusPrinter& PrinterOfFamily(const std::string& sFamily, int iPort)
{
    static std::unique_ptr<StatusPrinter> s_poPrinter;
    static std::string s_sMade;
    if (!s_poPrinter || s_sMade != sFamily)
    {
        s_poPrinter.reset();
        s_poPrinter = std::make_unique<StatusPrinter>(sFamily.c_str(), iPort);
        s_sMade = sFamily;
    }
    return *s_poPrinter;
}

/// Points the compatibility packs' updates at the HTTPS download server of
/// `sAddress` ("host:port"; the manifest and packs below "/dcp/"), trusting
/// the certificate authority `sAuthorityPem` (PEM text) alone, with timeouts
/// that a server of this process meets at once.
inline void PointDcpUpdatesAt(const std::u16string& sAddress, const std::string& sAuthorityPem)
{
    const char16_t* const pszBundle = u"C:\\ProgramData\\DCPFuzz\\authorities.pem";
    std::filesystem::path oBundle;
    if (platform::MapWindowsPath(pszBundle, oBundle) != 0)
        std::abort();
    std::filesystem::create_directories(oBundle.parent_path());
    std::ofstream(oBundle, std::ios::binary) << sAuthorityPem;
    const User oUser;
    const CVString sKey(DCPUpdateHandler::s_pszSettingsKey);
    oUser.StoreDataStringInHklmRegistry(sKey, CVString(DCPUpdateHandler::s_pszBaseURLValue), false,
                                        CVString(u"https://" + sAddress + u"/dcp/"), true);
    oUser.StoreDataStringInHklmRegistry(sKey, CVString(DCPUpdateHandler::s_pszCABundleValue), false,
                                        CVString(pszBundle), true);
    oUser.StoreDataLongInHklmRegistry(sKey, CVString(DCPUpdateHandler::s_pszConnectTimeoutValue),
                                      false, 2000, true);
    oUser.StoreDataLongInHklmRegistry(sKey, CVString(DCPUpdateHandler::s_pszLowSpeedTimeValue),
                                      false, 1000, true);
}

}  // namespace qdfuzz
