// The fixture printer's SNMP agent: snmpd on a free loopback port, whose
// system group, Host Resources and Printer MIB tables and the maker's private
// arc are served by fixtureagent.py (a pass_persist program) from a profile
// file (sysDescr, sysObjectID, sysName, sysLocation, hrDeviceTable,
// hrPrinterTable, the Printer MIB and the private arc). The profile is copied into a fresh folder;
// rewriting it through `WriteProfile` changes what the printer reports from the next request on.
// Every set the agent receives is logged ("set OID TYPE VALUE").
#pragma once

#include "support/loopbackport.h"
#include "support/testfolder.h"
#include "support/toolrunner.h"

#include <chrono>
#include <filesystem>
#include <fstream>
#include <signal.h>
#include <sstream>
#include <string>
#include <sys/socket.h>
#include <sys/types.h>
#include <thread>

#ifndef QD_FIXTURE_PRINTER_DIR
#error "QD_FIXTURE_PRINTER_DIR names tests/support/fixtureprinter"
#endif

namespace fixtureprinter
{

/// The folder of the agent program and the family profiles.
inline std::filesystem::path SourceFolder()
{
    return QD_FIXTURE_PRINTER_DIR;
}

/// The profile file of a family ("quorin", "morvane", "pendrix", "tullis").
inline std::filesystem::path FamilyProfile(const std::string& sFamily)
{
    return SourceFolder() / "profiles" / (sFamily + ".profile");
}

/// The subtrees that the profile serves: everything else is snmpd's own.
/// snmpd's own modules register the system group and the Host Resources
/// tables object by object and column by column; a registration of the same
/// subtree with a better priority takes it over, a wider one would not.
inline constexpr const char* s_apszServedRoots[] = {
    ".1.3.6.1.2.1.1.1",        ".1.3.6.1.2.1.1.2",        ".1.3.6.1.2.1.1.5",
    ".1.3.6.1.2.1.1.6",        ".1.3.6.1.2.1.25.3.2.1.1", ".1.3.6.1.2.1.25.3.2.1.2",
    ".1.3.6.1.2.1.25.3.2.1.3", ".1.3.6.1.2.1.25.3.2.1.4", ".1.3.6.1.2.1.25.3.2.1.5",
    ".1.3.6.1.2.1.25.3.2.1.6", ".1.3.6.1.2.1.25.3.5.1.1", ".1.3.6.1.2.1.25.3.5.1.2",
    ".1.3.6.1.2.1.43",         ".1.3.6.1.4.1.58812"};

class SnmpFixture
{
public:
    static constexpr const char* s_pszCommunity = "public";

    SnmpFixture() = default;
    ~SnmpFixture() { Stop(); }
    SnmpFixture(const SnmpFixture&) = delete;
    SnmpFixture& operator=(const SnmpFixture&) = delete;

    /// Starts the agent on a profile file; true once it answers sysObjectID.
    bool Start(const std::filesystem::path& oProfile)
    {
        m_oFolder = testfolder::FreshFolder("fixtureprinter");
        // snmpd keeps its own state in a file named like its configuration:
        // a folder apart keeps it from overwriting the fixture's.
        std::filesystem::create_directories(m_oFolder / "persist");
        std::filesystem::copy_file(oProfile, ProfilePath(),
                                   std::filesystem::copy_options::overwrite_existing);
        m_iPort = loopbackport::FreePort(SOCK_DGRAM);
        m_sAddress = "127.0.0.1:" + std::to_string(m_iPort);
        {
            std::ofstream oConfig(m_oFolder / "fixture.conf");
            oConfig << "rocommunity " << s_pszCommunity << " 127.0.0.1\n"
                    << "rwcommunity private 127.0.0.1\n";
            for (const char* pszRoot : s_apszServedRoots)
                oConfig << "pass_persist -p 1 " << pszRoot << " /usr/bin/env python3 "
                        << (SourceFolder() / "fixtureagent.py").string() << " "
                        << ProfilePath().string() << " " << SetLogPath().string() << "\n";
        }
        const std::string sCommand =
            "SNMP_PERSISTENT_DIR=" + toolrunner::Quoted(m_oFolder / "persist") +
            " MIBS= /usr/sbin/snmpd -C -c " + toolrunner::Quoted(m_oFolder / "fixture.conf") +
            " -p " + toolrunner::Quoted(m_oFolder / "snmpd.pid") + " -Lf " +
            toolrunner::Quoted(m_oFolder / "snmpd.log") + " udp:" + m_sAddress;
        if (toolrunner::RunTool(sCommand).iExitCode != 0)
            return false;
        for (int i = 0; i < 100; ++i)
        {
            if (Tool("snmpget -Oqvn", ".1.3.6.1.2.1.1.2.0").find("58812") != std::string::npos)
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return false;
    }

    bool StartFamily(const std::string& sFamily) { return Start(FamilyProfile(sFamily)); }

    void Stop()
    {
        if (m_oFolder.empty())
            return;
        toolrunner::StopDaemon(m_oFolder / "snmpd.pid");
        m_oFolder.clear();
    }

    /// Replaces the profile; the agent reads it again at its next request.
    /// The modification time is moved on so that a rewrite within the same
    /// clock tick is seen too.
    void WriteProfile(const std::string& sProfile)
    {
        const auto oBefore = std::filesystem::last_write_time(ProfilePath());
        {
            std::ofstream oFile(ProfilePath(), std::ios::trunc);
            oFile << sProfile;
        }
        std::filesystem::last_write_time(ProfilePath(), oBefore + std::chrono::seconds(1));
    }

    std::string ReadProfile() const
    {
        std::ifstream oFile(ProfilePath());
        std::stringstream oText;
        oText << oFile.rdbuf();
        return oText.str();
    }

    /// The sets received so far, one line each.
    std::string SetLog() const
    {
        std::ifstream oFile(SetLogPath());
        std::stringstream oText;
        oText << oFile.rdbuf();
        return oText.str();
    }

    /// What a net-snmp tool prints for the agent: `sTool` is the tool with its
    /// options ("snmpwalk -On"), `sArguments` what follows the address.
    std::string Tool(const std::string& sTool, const std::string& sArguments) const
    {
        return toolrunner::RunTool("MIBS= " + sTool + " -v2c -c " + s_pszCommunity + " " +
                                   m_sAddress + " " + sArguments)
            .sOutput;
    }

    const std::string& Address() const { return m_sAddress; }
    std::u16string WideAddress() const
    {
        return std::u16string(m_sAddress.begin(), m_sAddress.end());
    }
    int Port() const { return m_iPort; }
    std::filesystem::path ProfilePath() const { return m_oFolder / "printer.profile"; }
    std::filesystem::path SetLogPath() const { return m_oFolder / "sets.log"; }

private:
    std::filesystem::path m_oFolder;
    int m_iPort = 0;
    std::string m_sAddress;
};

}  // namespace fixtureprinter
