// The fixture printer itself: its agent serves the family profiles as the
// net-snmp tools see them (the device readers' table walk reaches what
// snmpwalk reaches), follows a rewritten profile, logs sets, and its
// web server answers by its route table.
#include "deviceinterface/snmproutines.h"
#include "driverpackage/qdlink/csnmptransaction.h"
#include "driverpackage/qdlink/simpleoid.h"
#include "support/fixtureprinter/fixtureprinter_testsupport.h"
#include "support/fixtureprinter/httpserver_testsupport.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <fstream>
#include <netinet/in.h>
#include <sstream>
#include <string>
#include <sys/socket.h>
#include <unistd.h>
#include <vector>

namespace
{

// Cuts each 16-bit unit to its low byte, which loses nothing for identifiers and ASCII values.
// Text beyond ASCII is compared as UTF-16 instead, as the sysLocation check below does.
std::string Narrow(const WCHAR* psz)
{
    std::string s;
    for (; *psz != 0; ++psz)
        s += static_cast<char>(*psz);
    return s;
}

// Writes the identifier and its terminator and leaves the other fields as they were, so an object
// can be aimed at another identifier with its type and value kept. The identifier must fit wszOID
// with its terminator, since no length is checked here.
void SetOid(SimpleOID& oOID, const std::string& sOID)
{
    std::copy(sOID.begin(), sOID.end(), oOID.wszOID);
    oOID.wszOID[sOID.size()] = 0;
}

// The identifiers the device readers' table walk reaches, dotted with a
// leading '.' as snmpwalk -On prints them.
std::vector<std::string> WalkedIdentifiers(CSNMPTransaction& oSnmp,
                                           const fixtureprinter::SnmpFixture& oPrinter,
                                           const std::string& sRoot)
{
    std::vector<std::string> vs;
    // The readers' identifiers have no leading dot: ".1.3.6" becomes "1.3.6" here, and the
    // collecting callback puts the dot back so that the result compares with the tool's.
    const std::u16string sWideRoot(sRoot.begin() + 1, sRoot.end());
    SnmpTableWalk::Walk(
        sWideRoot,
        [&](SimpleOID& oOID)
        { return oSnmp.ExecuteGetNextOID(oPrinter.WideAddress().c_str(), nullptr, oOID) != 0; },
        [&](const SimpleOID& oOID)
        {
            vs.push_back("." + Narrow(oOID.wszOID));
            return true;
        });
    return vs;
}

// Keeps the text before the first space of each line that begins with a dot: ".1.3.6.1 = INTEGER:
// 4" gives ".1.3.6.1". Other lines are the rest of a value with line breaks. The "No Such" lines
// are dropped because they report an absent object, which a table walk doesn't reach.
std::vector<std::string> ToolIdentifiers(const std::string& sOutput)
{
    std::vector<std::string> vs;
    std::istringstream oLines(sOutput);
    std::string sLine;
    while (std::getline(oLines, sLine))
        if (!sLine.empty() && sLine[0] == '.' && sLine.find(" = No Such ") == std::string::npos)
            vs.push_back(sLine.substr(0, sLine.find(' ')));
    return vs;
}

class FixturePrinterTest : public testing::TestWithParam<const char*>
{
};

// One request on a connection of its own, the answer read to its end (the
// server's answers to "/ok.xml" and the routes are small).
std::string FetchOnce(int iPort, const std::string& sTarget)
{
    const int iSocket = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in oAddress{};
    oAddress.sin_family = AF_INET;
    oAddress.sin_port = htons(static_cast<std::uint16_t>(iPort));
    oAddress.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    std::string sAnswer;
    if (::connect(iSocket, reinterpret_cast<sockaddr*>(&oAddress), sizeof oAddress) == 0)
    {
        // Closing the sending side after the request is what ends the exchange. The server keeps a
        // connection open for further requests, so without it both ends would wait in recv; with
        // it the server reads 0 after its answer and closes, which ends the loop below.
        const std::string sRequest = "GET " + sTarget + " HTTP/1.1\r\nHost: x\r\n\r\n";
        ::send(iSocket, sRequest.data(), sRequest.size(), MSG_NOSIGNAL);
        ::shutdown(iSocket, SHUT_WR);
        char ach[4096];
        for (ssize_t n; (n = ::recv(iSocket, ach, sizeof ach, 0)) > 0;)
            sAnswer.append(ach, static_cast<std::size_t>(n));
    }
    ::close(iSocket);
    // Empty when the connection failed, so a caller's check of the ending fails too.
    return sAnswer;
}

// One line of the maps file is one memory mapping of this process.
std::size_t MappingCount()
{
    std::ifstream oMaps("/proc/self/maps");
    std::size_t c = 0;
    for (std::string sLine; std::getline(oMaps, sLine);)
        ++c;
    return c;
}

TEST_P(FixturePrinterTest, ProfilesAreServedAsTheToolsSeeThem)
{
    fixtureprinter::SnmpFixture oPrinter;
    ASSERT_TRUE(oPrinter.StartFamily(GetParam()));
    CSNMPTransaction oSnmp;
    oSnmp.SetTimeout(1000);
    // The roots are passed with their leading dot for both sides. The third spans six columns that
    // the fixture registers one by one, so its walk also crosses from one registration to the
    // next.
    for (const char* pszRoot : {".1.3.6.1.2.1.43.8.2.1", ".1.3.6.1.2.1.43.11.1.1",
                                ".1.3.6.1.2.1.25.3.2.1", ".1.3.6.1.4.1.58812.8"})
    {
        SCOPED_TRACE(pszRoot);
        // Comparing whole vectors makes a missed, repeated or reordered identifier fail, not just
        // a wrong count.
        EXPECT_EQ(WalkedIdentifiers(oSnmp, oPrinter, pszRoot),
                  ToolIdentifiers(oPrinter.Tool("snmpwalk -On", pszRoot)));
    }
    SimpleOID oOID;
    SetOid(oOID, "1.3.6.1.2.1.1.2.0");
    ASSERT_TRUE(oSnmp.ExecuteOneOID(oPrinter.WideAddress().c_str(), oOID));
    // A search from position 0 is a prefix test. The final dot matters: without it a value under
    // 58812.20 would pass too.
    EXPECT_EQ(Narrow(oOID.wszValue).rfind("1.3.6.1.4.1.58812.2.", 0), 0u);
}

// Each name is the stem of a file in the profiles folder, and each runs the test against an agent
// of its own.
INSTANTIATE_TEST_SUITE_P(Families, FixturePrinterTest,
                         testing::Values("quorin", "morvane", "pendrix", "tullis"));

TEST(FixturePrinter, RewrittenProfilesAndSetsAreSeen)
{
    fixtureprinter::SnmpFixture oPrinter;
    ASSERT_TRUE(oPrinter.StartFamily("pendrix"));
    CSNMPTransaction oSnmp;
    SimpleOID oOID;
    SetOid(oOID, "1.3.6.1.2.1.1.6.0");
    ASSERT_TRUE(oSnmp.ExecuteOneOID(oPrinter.WideAddress().c_str(), oOID));
    EXPECT_EQ(Narrow(oOID.wszValue), "Reception");

    std::string sProfile = oPrinter.ReadProfile();
    // 16 is the length of "string Reception", which the profile must hold, or replace throws. The
    // doubled backslash puts the four characters \xE9 into the file, an escape that is served as
    // one byte.
    sProfile.replace(sProfile.find("string Reception"), 16, "string Caf\\xE9 corner");
    sProfile += ".1.3.6.1.4.1.58812.9.1.0 integer 5 -rw\n";
    oPrinter.WriteProfile(sProfile);
    ASSERT_TRUE(oSnmp.ExecuteOneOID(oPrinter.WideAddress().c_str(), oOID));
    EXPECT_EQ(std::u16string(oOID.wszValue), u"Caf\u00e9 corner");
    // The hex form shows the bytes on the wire: é is the single byte E9, not the UTF-8 pair C3 A9.
    EXPECT_NE(oPrinter.Tool("snmpget -Ox -Oqv", ".1.3.6.1.2.1.1.6.0").find("43 61 66 E9"),
              std::string::npos);

    // A writable integer takes a set; any other object refuses it. Both are logged.
    oSnmp.initialize("public", "private");
    SimpleOID oSet;
    SetOid(oSet, "1.3.6.1.4.1.58812.9.1.0");
    oSet.dwValueType = SIMPLEOID_TYPE_INTEGER;
    oSet.lIntValue = 9;
    EXPECT_TRUE(oSnmp.ExecuteSetOneOID(oPrinter.WideAddress().c_str(), oSet));
    // Read into a fresh object, so that the 9 can come only from the agent, whose profile said 5.
    SimpleOID oRead;
    SetOid(oRead, "1.3.6.1.4.1.58812.9.1.0");
    ASSERT_TRUE(oSnmp.ExecuteOneOID(oPrinter.WideAddress().c_str(), oRead));
    EXPECT_EQ(oRead.lIntValue, 9);
    // Only the identifier changes; type and value stay, hence "integer 9" in the second log line
    // too.
    SetOid(oSet, "1.3.6.1.2.1.43.8.2.1.9.1.1");
    EXPECT_FALSE(oSnmp.ExecuteSetOneOID(oPrinter.WideAddress().c_str(), oSet));
    const std::string sLog = oPrinter.SetLog();
    EXPECT_NE(sLog.find("set .1.3.6.1.4.1.58812.9.1.0 integer 9"), std::string::npos) << sLog;
    EXPECT_NE(sLog.find("set .1.3.6.1.2.1.43.8.2.1.9.1.1 integer 9"), std::string::npos) << sLog;
}

TEST(FixturePrinter, WebServerAnswersByItsRoutes)
{
    fixtureprinter::TestHttpServer oServer;
    fixtureprinter::Route oStatus;
    oStatus.sBody = "<status/>";
    // Routes match the raw target, so the query and its %20 belong to the key, undecoded.
    oServer.SetRoute("/status.xml?a=1&b=%20", oStatus);
    fixtureprinter::Route oLocked;
    oLocked.sBody = "inside";
    oLocked.sAuthorization = "Basic dXNlcjpwdw==";
    oServer.SetRoute("/locked", oLocked);
    fixtureprinter::Route oMissing;
    oMissing.iStatus = 404;
    oServer.SetRoute("/gone", oMissing);

    const std::string sBase = "http://127.0.0.1:" + std::to_string(oServer.Port());
    struct
    {
        std::string sCurl;
        std::string sOutput;
    } aCases[] = {
        {"curl -s '" + sBase + "/status.xml?a=1&b=%20'", "<status/>"},
        {"curl -s -u user:pw " + sBase + "/locked", "inside"},
        {"curl -s -o /dev/null -w '%{http_code}' " + sBase + "/locked", "401"},
        {"curl -s -o /dev/null -w '%{http_code}' " + sBase + "/gone", "404"},
    };
    for (const auto& oCase : aCases)
        EXPECT_EQ(toolrunner::RunTool(oCase.sCurl).sOutput, oCase.sOutput) << oCase.sCurl;
    const auto voRequests = oServer.Requests();
    // One request per case: curl sends the -u credentials at once, without waiting for a 401
    // first.
    ASSERT_EQ(voRequests.size(), 4u);
    EXPECT_EQ(voRequests[0].sTarget, "/status.xml?a=1&b=%20");
}

TEST(FixturePrinter, WebServerOfAWholeFuzzRunKeepsNothingOfEndedConnections)
{
    fixtureprinter::TestHttpServer oServer;
    // A route set again answers with its new body.
    for (const char* pszBody : {"first", "second"})
    {
        fixtureprinter::Route oRoute;
        oRoute.sBody = pszBody;
        oServer.SetRoute("/manifest.xml", oRoute);
    }
    // Including the blank line that ends the headers proves the body is "second" and nothing more.
    EXPECT_TRUE(FetchOnce(oServer.Port(), "/manifest.xml").ends_with("\r\n\r\nsecond"));
    // Connection after connection, as a fuzz target's inputs make them: the
    // threads that served them are joined, so their stacks are not kept
    // (each kept one is a mapping and its guard).
    const std::size_t cBefore = MappingCount();
    for (int i = 0; i < 300; ++i)
        ASSERT_TRUE(FetchOnce(oServer.Port(), "/ok.xml").ends_with("<ok/>")) << i;
    // If all 300 stacks were kept, the count would grow by at least 300; half of that leaves room
    // for unrelated mappings.
    EXPECT_LT(MappingCount(), cBefore + 150);
    // The 300 fetches and the one of the manifest. A request is recorded before it is answered, so
    // none is still on its way here.
    EXPECT_EQ(oServer.Requests().size(), 301u);
    // A client can see its connection close just before the server's thread marks it ended, hence
    // a wait.
    EXPECT_TRUE(oServer.WaitForIdle(2000)) << "every connection has ended";
    // Nor does it keep the requests once told not to.
    oServer.KeepNoRequests();
    EXPECT_TRUE(FetchOnce(oServer.Port(), "/ok.xml").ends_with("<ok/>"));
    // The last request was answered but not recorded, and the earlier ones stay.
    EXPECT_EQ(oServer.Requests().size(), 301u);
}

}  // namespace
