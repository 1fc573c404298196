// The device benchmarks' printer: "Office" of a seeded print system, whose
// product folder "STAT" holds a models.map of the benchmark's lines and whose
// driver has its product texts installed; its port names an SNMP port of the
// fixture printer's agent on loopback.
#pragma once

#include "common/benchprinter.h"
#include "deviceinterface/statusprinter_testsupport.h"
#include "environment/productdata.h"
#include "platform/modules/moduleloader.h"
#include "platform/paths/windowspath.h"
#include "platform/printsystem/printsystem.h"
#include "support/fixtureprinter/fixtureprinter_testsupport.h"
#include "utilities/utilitiesdll/textresourceloader.h"

#include <filesystem>
#include <fstream>
#include <memory>
#include <net-snmp/net-snmp-config.h>
#include <net-snmp/net-snmp-includes.h>
#include <string>

namespace bench
{

/// The fixture's agent on the morvane profile, started once for the program.
inline fixtureprinter::SnmpFixture& MorvaneAgent()
{
    static fixtureprinter::SnmpFixture s_oAgent;
    static const bool s_fStarted = s_oAgent.StartFamily("morvane");
    (void)s_fStarted;
    return s_oAgent;
}

/// A bare net-snmp session (version 2c, community "public") to the morvane
/// agent, the peer the device readers are measured against; null when it
/// does not open. The caller closes it (`snmp_close`).
inline netsnmp_session* OpenBareMorvaneSession()
{
    static const std::string s_sPeer = "udp:127.0.0.1:" + std::to_string(MorvaneAgent().Port());
    netsnmp_session oSettings;
    snmp_sess_init(&oSettings);
    oSettings.version = SNMP_VERSION_2c;
    oSettings.peername = const_cast<char*>(s_sPeer.c_str());
    static char s_achCommunity[] = "public";
    oSettings.community = reinterpret_cast<u_char*>(s_achCommunity);
    oSettings.community_len = sizeof s_achCommunity - 1;
    return snmp_open(&oSettings);
}

/// Seeds the printer once for the program, in a machine root named after
/// `pszRoot`: "Velkor Status 1" of the product "STAT" with `sMapLines` after
/// its own lines.
inline void SeedFixturePrinter(const char* pszRoot, const std::string& sMapLines)
{
    // The tests' printer, with the language library its product texts name.
    SeedBenchRoot(pszRoot, std::string(deviceinterfacetest::s_pszStatusPrinterSeed) +
                               "[printerdata \"Office\" \"PrinterDriverData\"]\n"
                               "\"vResDll\"=\"V\"\n");
    std::filesystem::path oMap;
    platform::MapWindowsPath(deviceinterfacetest::s_pszStatusProductMap, oMap);
    std::filesystem::create_directories(oMap.parent_path());
    std::ofstream(oMap, std::ios::binary)
        << deviceinterfacetest::s_pszStatusProductLines << sMapLines;
    HANDLE h = nullptr;
    platform::OpenPrinter(u"Office", &h, nullptr);
    ProductData(h, CVString(), ProductData::Unspecified, CVString())
        .UpdateRegistryMappings(CVString(), true);
    // The driver's product texts where the installation puts them: the
    // thread that builds data models loads them once and keeps them.
    std::filesystem::path oTexts;
    platform::MapWindowsPath(TextResourceLoader::GenerateTextDllFilePath(h).GetView(), oTexts);
    std::filesystem::create_directories(oTexts.parent_path());
    std::filesystem::copy_file(platform::GetLibraryFolder() / "libqdlang.so", oTexts,
                               std::filesystem::copy_options::overwrite_existing);
    platform::ClosePrinter(h);
    ProductData::ResetStaticsForTesting();
}

/// Points the port `pszPort` at `iSnmpPort` of loopback.
inline void PointPort(const char16_t* pszPort, int iSnmpPort)
{
    const std::string sPort = std::to_string(iSnmpPort);
    platform::AddPortWithValues(u"Standard TCP/IP Port", pszPort,
                                {{u"IPAddress", u"127.0.0.1"},
                                 {u"SNMPPortNumber", std::u16string(sPort.begin(), sPort.end())}});
}

/// The product data of "Velkor Status 1" for a printer handle of its own.
inline std::unique_ptr<ProductData> FixtureProduct()
{
    HANDLE h = nullptr;
    platform::OpenPrinter(u"Office", &h, nullptr);
    return std::make_unique<ProductData>(h, CVString(u"Status 1"), ProductData::ModelName,
                                         CVString());
}

}  // namespace bench
