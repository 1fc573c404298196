// A slapd of the tests' own, for the tests that speak to a real directory
// server: a plain and a TLS listener on free loopback ports, over a fresh
// database of one suffix, loaded from the test's LDIF text.
#pragma once

#include "support/loopbackport.h"
#include "support/testfolder.h"
#include "support/toolrunner.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <signal.h>
#include <string>
#include <sys/types.h>
#include <thread>

namespace slapdserver
{

/// What the directory holds: its suffix (also the name of the first entry
/// of the data), the schema lines that come after the standard schemas, the
/// lines of the database section after its own, and the entries.
struct DirectorySetup
{
    std::string sSuffix = "o=Example";
    std::string sSchema;
    std::string sDatabase;
    std::string sData;
    /// False: a server that speaks no TLS at all (no certificate, no LDAPS
    /// listener, StartTLS refused).
    bool fTls = true;
};

/// Started once per test suite; its administrator is "cn=admin," + suffix
/// with the password "fixture-only". Fatal test failures when slapd, its
/// tools or openssl are missing.
class DirectoryServer
{
public:
    void Start(const DirectorySetup& oSetup)
    {
        ASSERT_TRUE(toolrunner::IsToolInstalled("slapd") ||
                    std::filesystem::exists("/usr/sbin/slapd"))
            << "slapd is missing";
        ASSERT_TRUE(toolrunner::IsToolInstalled("ldapadd")) << "ldapadd is missing";
        m_oFolder = testfolder::FreshFolder("slapd");
        std::filesystem::create_directories(m_oFolder / "db");
        const std::string sCert = (m_oFolder / "server.crt").string();
        const std::string sKey = (m_oFolder / "server.key").string();
        ASSERT_EQ(
            toolrunner::RunTool("openssl req -x509 -newkey rsa:2048 -nodes -days 1 -subj "
                                "/CN=127.0.0.1 -addext subjectAltName=IP:127.0.0.1 -keyout " +
                                toolrunner::Quoted(sKey) + " -out " + toolrunner::Quoted(sCert))
                .iExitCode,
            0);
        m_sAdmin = "cn=admin," + oSetup.sSuffix;
        std::ofstream(m_oFolder / "slapd.conf")
            << "include /etc/ldap/schema/core.schema\n"
               "include /etc/ldap/schema/cosine.schema\n"
               "include /etc/ldap/schema/inetorgperson.schema\n"
            << oSetup.sSchema << "pidfile " << (m_oFolder / "slapd.pid").string()
            << "\nmodulepath /usr/lib/ldap\nmoduleload back_mdb\n"
            << (oSetup.fTls
                    ? "TLSCertificateFile " + sCert + "\nTLSCertificateKeyFile " + sKey + "\n"
                    : std::string())
            << "sizelimit unlimited\n"
               "database mdb\nsuffix \""
            << oSetup.sSuffix << "\"\nrootdn \"" << m_sAdmin
            << "\"\nrootpw fixture-only\ndirectory " << (m_oFolder / "db").string() << "\n"
            << oSetup.sDatabase;
        m_iPlainPort = loopbackport::FreePort();
        m_iSecurePort = loopbackport::FreePort();
        const std::string sUrls =
            "ldap://127.0.0.1:" + std::to_string(m_iPlainPort) + "/" +
            (oSetup.fTls ? " ldaps://127.0.0.1:" + std::to_string(m_iSecurePort) + "/"
                         : std::string());
        ASSERT_EQ(toolrunner::RunTool("/usr/sbin/slapd -f " +
                                      toolrunner::Quoted(m_oFolder / "slapd.conf") + " -h '" +
                                      sUrls + "'")
                      .iExitCode,
                  0);
        // The client trusts the server's certificate.
        if (oSetup.fTls)
            ::setenv("LDAPTLS_CACERT", sCert.c_str(), 1);
        std::ofstream(m_oFolder / "data.ldif") << oSetup.sData;
        bool fLoaded = false;
        for (int iTry = 0; iTry < 50 && !fLoaded; ++iTry)
        {
            fLoaded = toolrunner::RunTool("ldapadd -x -H " + GetPlainUrl() + " -D " +
                                          toolrunner::Quoted(m_sAdmin) + " -w fixture-only -f " +
                                          toolrunner::Quoted(m_oFolder / "data.ldif"))
                          .iExitCode == 0;
            if (!fLoaded)
                std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        ASSERT_TRUE(fLoaded) << "the directory could not be loaded";
    }

    void Stop() { toolrunner::StopDaemon(m_oFolder / "slapd.pid"); }

    /// "ldap://127.0.0.1:<port>" of the plain listener.
    std::string GetPlainUrl() const { return "ldap://127.0.0.1:" + std::to_string(m_iPlainPort); }

    int m_iPlainPort = 0;
    int m_iSecurePort = 0;
    std::filesystem::path m_oFolder;
    std::string m_sAdmin;
};

}  // namespace slapdserver
