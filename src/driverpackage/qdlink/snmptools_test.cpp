// SNMP requests and device identification against a real agent: snmpd,
// started on a free loopback port with a configuration of the test's own, and
// cross-checked with the net-snmp command-line tools.
#include "driverpackage/qdlink/csimpleoidlist.h"
#include "driverpackage/qdlink/csnmptransaction.h"
#include "driverpackage/qdlink/printingdevice.h"
#include "driverpackage/qdlink/simpleoid.h"
#include "platform/events/namedevent.h"
#include "support/loopbackport.h"
#include "support/testfolder.h"
#include "support/toolrunner.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <atomic>
#include <chrono>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <netinet/in.h>
#include <signal.h>
#include <string>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace
{

// Tests the SNMP classes against a real snmpd that SnmpAgent configures, starts on loopback and
// polls until it answers. The fixture keeps that one agent for the whole suite, while each test
// gets a fresh CSNMPTransaction. Tests fill a SimpleOID through SetOid, send it and check the
// record; snmpget and snmpset give a second opinion on values read and written. SilentAgent stands
// in where a request has to wait, and the last test needs no agent at all.
std::u16string Wide(const std::string& s)
{
    // Widens unit by unit, which is right for ASCII, as in addresses.
    return std::u16string(s.begin(), s.end());
}

std::string Narrow(const WCHAR* psz)
{
    std::string s;
    // Keeps the low byte of each unit, enough for the ASCII identifiers and addresses passed here.
    for (; *psz != 0; ++psz)
        s += static_cast<char>(*psz);
    return s;
}

// The agent: read community "rd-test", write community "wr-test"; the
// maker's sysObjectID, a model name, a serial number, a writable integer, a
// string with bytes above 0x7F and a small table of the maker's arc.
class SnmpAgent
{
public:
    static constexpr const char* s_pszRead = "rd-test";
    static constexpr const char* s_pszWrite = "wr-test";

    // Returns void because the ASSERT macros and FAIL leave a function by a plain return.
    void Start()
    {
        ASSERT_TRUE(std::filesystem::exists("/usr/sbin/snmpd")) << "snmpd is missing";
        ASSERT_TRUE(toolrunner::IsToolInstalled("snmpget")) << "snmpget is missing";
        m_oFolder = testfolder::FreshFolder("snmpd");
        m_iPort = loopbackport::FreePort(SOCK_DGRAM);
        {
            // The inner block closes the stream, so the whole configuration is on disk before
            // snmpd reads it.
            std::ofstream oConfig(m_oFolder / "snmpd.conf");
            // The write community is granted for IPv4 only, so sets have to go through Address(),
            // not IPv6Address(). Of the overridden objects only 9.1.0 carries -rw; the others
            // refuse a set even with the write community.
            oConfig << "rocommunity " << s_pszRead << " 127.0.0.1\n"
                    << "rocommunity6 " << s_pszRead << " ::1\n"
                    << "rwcommunity " << s_pszWrite << " 127.0.0.1\n"
                    << "sysObjectID .1.3.6.1.4.1.58812.2.7\n"
                    << "sysDescr Velkor test printer\n"
                    << "sysName prn-lab-1\n"
                    << "override .1.3.6.1.2.1.25.3.2.1.3.1 octet_str \"Model X 500\"\n"
                    << "override .1.3.6.1.2.1.43.5.1.1.17.1 octet_str \"SER-0042\"\n"
                    << "override -rw .1.3.6.1.4.1.58812.9.1.0 integer 5\n"
                    << "override .1.3.6.1.4.1.58812.9.2.0 octet_str \"Caf\xE9\"\n"
                    << "override .1.3.6.1.4.1.58812.9.3.1 octet_str \"EN\"\n"
                    << "override .1.3.6.1.4.1.58812.9.3.2 octet_str \"DE\"\n"
                    << "override .1.3.6.1.4.1.58812.9.3.3 octet_str \"FR\"\n"
                    << "override .1.3.6.1.4.1.58812.9.4.0 integer -7\n";
        }
        m_sAddress = "127.0.0.1:" + std::to_string(m_iPort);
        // With -C and -c snmpd reads this configuration alone, not the machine's, and the
        // persistent directory keeps its state in the test folder. The pid file is what Stop()
        // uses to end the daemon.
        const std::string sCommand =
            "SNMP_PERSISTENT_DIR=" + toolrunner::Quoted(m_oFolder) +
            " MIBS= /usr/sbin/snmpd -C -c " + toolrunner::Quoted(m_oFolder / "snmpd.conf") +
            " -p " + toolrunner::Quoted(m_oFolder / "snmpd.pid") + " -Lf " +
            toolrunner::Quoted(m_oFolder / "snmpd.log") + " udp:" + m_sAddress +
            ",udp6:[::1]:" + std::to_string(m_iPort);
        ASSERT_EQ(toolrunner::RunTool(sCommand).iExitCode, 0) << sCommand;
        // snmpd goes into the background, so exit code 0 does not yet mean that it answers. The
        // loop asks up to 100 times with 50 ms between, about 5 seconds of sleep, before it gives
        // up.
        for (int i = 0; i < 100; ++i)
        {
            if (Get(".1.3.6.1.2.1.1.5.0").find("prn-lab-1") != std::string::npos)
                return;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        FAIL() << "snmpd did not answer";
    }

    void Stop() { toolrunner::StopDaemon(m_oFolder / "snmpd.pid"); }

    // What snmpget prints for one object ("value" only).
    std::string Get(const std::string& sOid) const
    {
        // The output options leave the bare value with numeric identifiers, so callers can compare
        // whole strings such as "42\n".
        return toolrunner::RunTool("MIBS= snmpget -v2c -Oqvn -c " + std::string(s_pszRead) + " " +
                                   m_sAddress + " " + sOid)
            .sOutput;
    }

    int Set(const std::string& sOid, int iValue) const
    {
        // Gives the exit code of the tool, which is 0 when the agent took the value.
        return toolrunner::RunTool("MIBS= snmpset -v2c -c " + std::string(s_pszWrite) + " " +
                                   m_sAddress + " " + sOid + " i " + std::to_string(iValue))
            .iExitCode;
    }

    std::u16string Address() const { return Wide(m_sAddress); }
    std::u16string IPv6Address() const { return Wide("[::1]:" + std::to_string(m_iPort)); }

private:
    std::filesystem::path m_oFolder;
    int m_iPort = 0;
    std::string m_sAddress;
};

/// A bound UDP socket of the loopback that never answers: a silent printer.
class SilentAgent
{
public:
    // The socket is bound but never read. Without a bound socket the system could refuse the
    // datagram at once, and a request would fail early where the test needs it to wait. m_iSocket
    // must stay declared before m_iPort, because the port comes from binding it.
    SilentAgent()
        : m_iSocket(::socket(AF_INET, SOCK_DGRAM, 0)),
          m_iPort(loopbackport::BindToLoopback(m_iSocket))
    {
    }
    ~SilentAgent() { ::close(m_iSocket); }
    // A copy would close the same descriptor twice.
    SilentAgent(const SilentAgent&) = delete;
    SilentAgent& operator=(const SilentAgent&) = delete;

    std::u16string Address() const { return Wide("127.0.0.1:" + std::to_string(m_iPort)); }

private:
    int m_iSocket;
    int m_iPort = 0;
};

// All tests of the suite talk to one agent, so a value set by one test stays for those after it.
// Only 9.1.0 is ever written, and no test relies on its starting value.
class SnmpToolTest : public testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        s_poAgent = new SnmpAgent;
        s_poAgent->Start();
    }
    static void TearDownTestSuite()
    {
        s_poAgent->Stop();
        delete s_poAgent;
        s_poAgent = nullptr;
    }
    void SetUp() override
    {
        if (HasFatalFailure())
            return;
        m_oSnmp.initialize(SnmpAgent::s_pszRead, SnmpAgent::s_pszWrite);
        // Bounds each wait for an answer, so that a request that gets none fails quickly.
        m_oSnmp.SetTimeout(500);
    }

    static SnmpAgent* s_poAgent;
    CSNMPTransaction m_oSnmp;
};

SnmpAgent* SnmpToolTest::s_poAgent = nullptr;

// The text must be shorter than the 512 units of wszOID; its length is not checked.
void SetOid(SimpleOID& oOID, const char16_t* pszOID)
{
    std::u16string_view sOID(pszOID);
    std::copy(sOID.begin(), sOID.end(), oOID.wszOID);
    // Needed when a record is used again: "2.1" written over a longer identifier would otherwise
    // keep the old tail.
    oOID.wszOID[sOID.size()] = 0;
}

TEST_F(SnmpToolTest, SingleObjectsAreReadByType)
{
    // The expected length depends on the type: 4 for an integer, the byte count for a string
    // ("prn-lab-1" gives 9), and for the identifier the count of its numbers, 9 in
    // 1.3.6.1.4.1.58812.2.7, not its 21 characters.
    static const struct
    {
        const char16_t* pszOID;
        DWORD dwType;
        const char16_t* pszValue;
        std::int32_t lInt;
        DWORD dwLength;
    } s_aCases[] = {
        {u"1.3.6.1.2.1.1.2.0", SIMPLEOID_TYPE_OID, u"1.3.6.1.4.1.58812.2.7", 0, 9},
        {u".1.3.6.1.2.1.1.5.0", SIMPLEOID_TYPE_OCTET_STRING, u"prn-lab-1", 0, 9},
        {u"1.3.6.1.4.1.58812.9.4.0", SIMPLEOID_TYPE_INTEGER, u"-7", -7, 4},
        // Bytes above 0x7F are text units through the ANSI code page.
        {u"1.3.6.1.4.1.58812.9.2.0", SIMPLEOID_TYPE_OCTET_STRING, u"Caf\u00e9", 0, 4},
    };
    for (const CSNMPTransaction::SnmpVersionEnum eVersion :
         {CSNMPTransaction::SNMP_V1, CSNMPTransaction::SNMP_V2C})
    {
        m_oSnmp.SetVersion(eVersion);
        for (const auto& oCase : s_aCases)
        {
            SCOPED_TRACE(Narrow(oCase.pszOID) + " v" + std::to_string(eVersion));
            // A new record for each case, so that the 0 expected in lIntValue for texts cannot be
            // hidden by a number from an earlier answer.
            SimpleOID oOID;
            SetOid(oOID, oCase.pszOID);
            ASSERT_TRUE(m_oSnmp.ExecuteOneOID(s_poAgent->Address().c_str(), oOID));
            EXPECT_EQ(oOID.dwValueType, oCase.dwType);
            EXPECT_EQ(std::u16string(oOID.wszValue), oCase.pszValue);
            EXPECT_EQ(oOID.lIntValue, oCase.lInt);
            EXPECT_EQ(oOID.dwValueLength, oCase.dwLength);
        }
    }
}

TEST_F(SnmpToolTest, BracketedIPv6AddressesReachTheAgent)
{
    SimpleOID oOID;
    SetOid(oOID, u"1.3.6.1.2.1.1.5.0");
    // The brackets keep the colons of the address apart from the one before the port.
    ASSERT_TRUE(m_oSnmp.ExecuteOneOID(s_poAgent->IPv6Address().c_str(), oOID));
    EXPECT_EQ(std::u16string(oOID.wszValue), u"prn-lab-1");
}

TEST_F(SnmpToolTest, MissingObjectsAndBadIdentifiersFail)
{
    // The first two are well formed but have no value at the agent: one lies in an absent branch,
    // the other lacks the final .0 of its instance. The other four are not dotted numbers;
    // "sysName.0" shows that names are not looked up.
    for (const char16_t* pszOID :
         {u"1.3.6.1.4.1.58812.99.0", u"1.3.6.1.2.1.1.2", u"", u"1..3", u"sysName.0", u"1.3.x"})
    {
        SCOPED_TRACE(Narrow(pszOID));
        SimpleOID oOID;
        SetOid(oOID, pszOID);
        EXPECT_FALSE(m_oSnmp.ExecuteOneOID(s_poAgent->Address().c_str(), oOID));
    }
}

TEST_F(SnmpToolTest, SeveralObjectsAreReadInOneRequest)
{
    CSimpleOIDList oList(TRUE);
    oList.AddOID(u"1.3.6.1.2.1.25.3.2.1.3.1");
    oList.AddOID(u"1.3.6.1.4.1.58812.99.0");  // absent
    oList.AddOID(u"1.3.6.1.4.1.58812.9.4.0");
    // Under v2c an absent object does not fail the request: its own record carries a marker, and
    // its neighbours keep their answers in the order they were added.
    ASSERT_TRUE(m_oSnmp.ExecuteMultOID(s_poAgent->Address().c_str(), oList));
    EXPECT_EQ(std::u16string(oList[0]->wszValue), u"Model X 500");
    EXPECT_TRUE(oList[1]->dwValueType == SIMPLEOID_TYPE_NO_SUCH_OBJECT ||
                oList[1]->dwValueType == SIMPLEOID_TYPE_NO_SUCH_INSTANCE);
    EXPECT_EQ(oList[1]->wszValue[0], 0);
    EXPECT_EQ(oList[2]->lIntValue, -7);

    // A v1 agent refuses the whole request for one absent object.
    m_oSnmp.SetVersion(CSNMPTransaction::SNMP_V1);
    EXPECT_FALSE(m_oSnmp.ExecuteMultOID(s_poAgent->Address().c_str(), oList));
    CSimpleOIDList oEmpty;
    // An empty list is a failure, not a success with nothing to read.
    EXPECT_FALSE(m_oSnmp.ExecuteMultOID(s_poAgent->Address().c_str(), oEmpty));
}

TEST_F(SnmpToolTest, GetNextWalksATableAndStopsAtItsEnd)
{
    // As the table readers do: walk while the returned identifier stays in
    // the column.
    const std::u16string sColumn = u"1.3.6.1.4.1.58812.9.3";
    SimpleOID oOID;
    SetOid(oOID, sColumn.c_str());
    std::u16string sValues;
    // The record is the cursor, as each answer replaces the identifier that the next call starts
    // from: 9.3 leads to 9.3.1, 9.3.2, 9.3.3 and then 9.4.0, which ends the walk. The limit of 10
    // stops a walk that fails to advance.
    for (int i = 0;
         i < 10 && m_oSnmp.ExecuteGetNextOID(s_poAgent->Address().c_str(), nullptr, oOID); ++i)
    {
        // The added dot keeps a neighbour such as 9.30 from passing as part of column 9.3.
        if (std::u16string(oOID.wszOID).rfind(sColumn + u".", 0) != 0)
            break;
        sValues += std::u16string(oOID.wszValue) + u";";
    }
    EXPECT_EQ(sValues, u"EN;DE;FR;");
    EXPECT_EQ(std::u16string(oOID.wszOID), u"1.3.6.1.4.1.58812.9.4.0");

    // Past the agent's last object the record stays as it was.
    for (const CSNMPTransaction::SnmpVersionEnum eVersion :
         {CSNMPTransaction::SNMP_V1, CSNMPTransaction::SNMP_V2C})
    {
        SCOPED_TRACE(eVersion);
        m_oSnmp.SetVersion(eVersion);
        // 2.1 sorts after everything below 1, so the agent has no next object. A v1 agent reports
        // this as an error and a v2c agent with an end marker; both must come out as FALSE.
        SetOid(oOID, u"2.1");
        // A recognisable old value, to show that the failed call did not touch the text.
        oOID.wszValue[0] = u'v';
        oOID.wszValue[1] = 0;
        EXPECT_FALSE(m_oSnmp.ExecuteGetNextOID(s_poAgent->Address().c_str(), nullptr, oOID));
        EXPECT_EQ(std::u16string(oOID.wszOID), u"2.1");
        EXPECT_EQ(std::u16string(oOID.wszValue), u"v");
    }
}

TEST_F(SnmpToolTest, SetIntegerAgreesWithTheCommandLineTools)
{
    SimpleOID oOID;
    SetOid(oOID, u"1.3.6.1.4.1.58812.9.1.0");
    oOID.dwValueType = SIMPLEOID_TYPE_INTEGER;
    oOID.lIntValue = 42;
    oOID.dwValueLength = 4;
    ASSERT_TRUE(m_oSnmp.ExecuteSetOneOID(s_poAgent->Address().c_str(), oOID));
    // Read back with snmpget, so an error shared by our own set and get cannot hide.
    EXPECT_EQ(s_poAgent->Get(".1.3.6.1.4.1.58812.9.1.0"), "42\n");

    // The other direction: the tool writes and the class reads, with a negative value to check the
    // sign.
    ASSERT_EQ(s_poAgent->Set(".1.3.6.1.4.1.58812.9.1.0", -3), 0);
    SimpleOID oRead;
    SetOid(oRead, u"1.3.6.1.4.1.58812.9.1.0");
    ASSERT_TRUE(m_oSnmp.ExecuteOneOID(s_poAgent->Address().c_str(), oRead));
    EXPECT_EQ(oRead.lIntValue, -3);

    // Only integers are written; a read-only object refuses.
    oOID.dwValueType = SIMPLEOID_TYPE_OCTET_STRING;
    // The identifier and the number are still those of the set that worked, so the type alone
    // causes the refusal.
    EXPECT_FALSE(m_oSnmp.ExecuteSetOneOID(s_poAgent->Address().c_str(), oOID));
    SimpleOID oReadOnly;
    SetOid(oReadOnly, u"1.3.6.1.4.1.58812.9.4.0");
    oReadOnly.dwValueType = SIMPLEOID_TYPE_INTEGER;
    oReadOnly.lIntValue = 1;
    EXPECT_FALSE(m_oSnmp.ExecuteSetOneOID(s_poAgent->Address().c_str(), oReadOnly));
}

TEST_F(SnmpToolTest, WrongCommunitiesGetNoAnswer)
{
    CSNMPTransaction oWrong;
    // The agent drops requests with an unknown community without a reply, so each such failure
    // lasts the whole time-out; a short one keeps the test quick.
    oWrong.SetTimeout(200);
    oWrong.initialize("not-the-community", "not-the-community");
    SimpleOID oOID;
    SetOid(oOID, u"1.3.6.1.2.1.1.5.0");
    EXPECT_FALSE(oWrong.ExecuteOneOID(s_poAgent->Address().c_str(), oOID));
    // A community passed to the call takes the place of the session's for that request, so the
    // same transaction now gets an answer.
    EXPECT_TRUE(oWrong.ExecuteGetNextOID(s_poAgent->Address().c_str(), SnmpAgent::s_pszRead, oOID));

    // The read community does not write.
    CSNMPTransaction oReadOnly;
    oReadOnly.SetTimeout(200);
    oReadOnly.initialize(SnmpAgent::s_pszRead, SnmpAgent::s_pszRead);
    SimpleOID oSet;
    SetOid(oSet, u"1.3.6.1.4.1.58812.9.1.0");
    oSet.dwValueType = SIMPLEOID_TYPE_INTEGER;
    oSet.lIntValue = 8;
    EXPECT_FALSE(oReadOnly.ExecuteSetOneOID(s_poAgent->Address().c_str(), oSet));
    // One byte above the longest community allowed, 255.
    EXPECT_FALSE(oReadOnly.initialize(std::string(256, 'c').c_str(), nullptr));
}

TEST_F(SnmpToolTest, AddressesNamingATransportArePassedOver)
{
    const std::string sAgent = Narrow(s_poAgent->Address().c_str());  // "127.0.0.1:port"
    // The net-snmp library itself understands prefixes such as "udp:", and the first entry would
    // reach the running agent if it were passed on. Its failure therefore shows that the text was
    // refused, not that nobody answered.
    const std::string s_aAddresses[] = {"udp:" + sAgent, "tcp:" + sAgent, "unix:/tmp/snmp",
                                        sAgent + "/x", ""};
    for (const std::string& sAddress : s_aAddresses)
    {
        SCOPED_TRACE(sAddress);
        SimpleOID oOID;
        SetOid(oOID, u"1.3.6.1.2.1.1.5.0");
        EXPECT_FALSE(m_oSnmp.ExecuteOneOID(Wide(sAddress).c_str(), oOID));
    }
}

TEST_F(SnmpToolTest, TheStopEventEndsAWaitingRequest)
{
    const SilentAgent oSilent;
    const std::u16string sSilent = oSilent.Address();

    HANDLE hStop = platform::CreateEvent(false, false, u"");
    CSNMPTransaction oSnmp(hStop);
    oSnmp.SetTimeout(600000);  // only the stop event ends the wait
    // The delay gives the request time to start waiting, so that the event ends a wait under way.
    std::thread oStopper(
        [hStop]
        {
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
            platform::SetEvent(hStop);
        });
    SimpleOID oOID;
    SetOid(oOID, u"1.3.6.1.2.1.1.5.0");
    EXPECT_FALSE(oSnmp.ExecuteOneOID(sSilent.c_str(), oOID));
    // The stopper uses the event handle, so it has to finish before CloseEvent below.
    oStopper.join();
    // A time-out of 0 only looks at the event: ending the request must not have used up the
    // signal.
    EXPECT_EQ(platform::WaitForEvents(1, &hStop, 0), WAIT_OBJECT_0);

    // Still set: the next request does not even wait.
    platform::SetEvent(hStop);
    // Sent to the agent that does answer, so only the event can make it fail.
    EXPECT_FALSE(oSnmp.ExecuteOneOID(s_poAgent->Address().c_str(), oOID));
    platform::CloseEvent(hStop);
}

TEST_F(SnmpToolTest, AWaitingRequestSleepsUntilItsRetryIsDue)
{
    const SilentAgent oSilent;
    const std::u16string sSilent = oSilent.Address();

    // The request waits out its half-second time-out on a silent agent: the
    // thread sleeps until net-snmp's next retry is due rather than asking
    // again and again whether an answer came (which kept the processor busy
    // for the whole wait).
    CSNMPTransaction oSnmp;
    oSnmp.SetTimeout(500);
    SimpleOID oOID;
    SetOid(oOID, u"1.3.6.1.2.1.1.5.0");
    // This clock counts the processor time of the calling thread alone, so time spent asleep adds
    // nothing to it.
    timespec oBefore = {};
    ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &oBefore);
    EXPECT_FALSE(oSnmp.ExecuteOneOID(sSilent.c_str(), oOID));
    timespec oAfter = {};
    ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &oAfter);
    // The nanosecond part may be negative and then corrects the seconds: 1 s and -600000000 ns
    // give 1000 - 600 = 400 ms.
    const long long llCpuMs =
        (oAfter.tv_sec - oBefore.tv_sec) * 1000LL + (oAfter.tv_nsec - oBefore.tv_nsec) / 1000000LL;
    // A loop that kept asking would use most of the 500 ms wait; the limit of 200 leaves room for
    // a slow machine.
    EXPECT_LT(llCpuMs, 200);
}

TEST_F(SnmpToolTest, TransactionsOnSeveralThreadsGetTheirOwnAnswers)
{
    // Each thread reads another object, over and over; a crossed answer or a
    // lost one shows as a wrong value.
    static const struct
    {
        const char16_t* pszOID;
        const char16_t* pszValue;
    } s_aObjects[] = {
        {u"1.3.6.1.2.1.1.5.0", u"prn-lab-1"},
        {u"1.3.6.1.4.1.58812.9.3.1", u"EN"},
        {u"1.3.6.1.4.1.58812.9.3.2", u"DE"},
        {u"1.3.6.1.4.1.58812.9.4.0", u"-7"},
    };
    std::atomic<int> nWrong{0};
    std::vector<std::thread> voThreads;
    for (const auto& oObject : s_aObjects)
    {
        // Capturing by reference works because s_aObjects is static and nWrong outlives the
        // threads, which are joined before the test ends.
        voThreads.emplace_back(
            [&oObject, &nWrong]
            {
                // Each thread has its own transaction; what is tested is several of them side by
                // side, not one shared by threads.
                CSNMPTransaction oSnmp;
                oSnmp.initialize(SnmpAgent::s_pszRead, SnmpAgent::s_pszRead);
                for (int i = 0; i < 25; ++i)
                {
                    SimpleOID oOID;
                    SetOid(oOID, oObject.pszOID);
                    if (!oSnmp.ExecuteOneOID(s_poAgent->Address().c_str(), oOID) ||
                        std::u16string(oOID.wszValue) != oObject.pszValue)
                        ++nWrong;
                }
            });
    }
    for (std::thread& oThread : voThreads)
        oThread.join();
    // Zero means that all 100 requests, 25 on each of four threads, were answered with the right
    // text.
    EXPECT_EQ(nWrong.load(), 0);
}

TEST_F(SnmpToolTest, IdentificationReadsTheMakersDevice)
{
    PrintingDevice oDevice;
    ASSERT_TRUE(oDevice.GetIdentification(s_poAgent->Address().c_str(), true, true, false,
                                          SnmpAgent::s_pszRead));
    EXPECT_EQ(oDevice.GetSysObjectID(), CVString(u"1.3.6.1.4.1.58812.2.7"));
    // The agent's sysDescr differs from this text, so a wrong fall-back to the description would
    // show.
    EXPECT_EQ(oDevice.GetModelName(), CVString(u"Model X 500"));
    EXPECT_EQ(oDevice.GetSerialNumber(), CVString(u"SER-0042"));
    EXPECT_EQ(oDevice.GetSysName(), CVString(u"prn-lab-1"));
    EXPECT_EQ(oDevice.GetSysDescription(), CVString(u"Velkor test printer"));
    EXPECT_EQ(oDevice.GetDeviceAddress(), CVString(s_poAgent->Address().c_str()));
    EXPECT_TRUE(PrintingDevice::IsVelkorDevice(oDevice.GetSysObjectID()));
    // The tool sees the same identifier.
    EXPECT_EQ(s_poAgent->Get(".1.3.6.1.2.1.1.2.0"), ".1.3.6.1.4.1.58812.2.7\n");

    PrintingDevice oCopy = oDevice;
    EXPECT_TRUE(oCopy == oDevice);
    PrintingDevice oWithoutSerial;
    // Without the serial number the record differs from oDevice although the model is the same.
    // The fourth argument is true here and false above, and has no effect.
    ASSERT_TRUE(oWithoutSerial.GetIdentification(s_poAgent->Address().c_str(), true, false, true,
                                                 SnmpAgent::s_pszRead));
    EXPECT_TRUE(oWithoutSerial.GetSerialNumber().IsEmpty());
    EXPECT_FALSE(oWithoutSerial == oDevice);
}

TEST_F(SnmpToolTest, AnUnansweredIdentificationLeavesTheRecord)
{
    PrintingDevice oDevice;
    ASSERT_TRUE(oDevice.GetIdentification(s_poAgent->Address().c_str(), true, true, false,
                                          SnmpAgent::s_pszRead));
    const PrintingDevice oBefore = oDevice;
    // The first failure is a device that does not answer, the second an address that cannot be
    // used; both must leave the filled record alone.
    EXPECT_FALSE(oDevice.GetIdentification(s_poAgent->Address().c_str(), true, true, false,
                                           "not-the-community"));
    EXPECT_FALSE(oDevice.GetIdentification(u"no host!", true, true, false, nullptr));
    EXPECT_TRUE(oDevice == oBefore);
    // Equality looks only at model and serial number, so the identifier is compared separately.
    EXPECT_EQ(oDevice.GetSysObjectID(), oBefore.GetSysObjectID());
}

TEST(PrintingDeviceTest, MakersDevicesLieBelowItsArc)
{
    // The refused cases probe the edges of the prefix test: a longer last number (588120), a
    // shorter one (5881), another maker's arc, an empty text, and the arc not at the start.
    static const struct
    {
        const char16_t* pszOID;
        bool bMakers;
    } s_aCases[] = {
        {u"1.3.6.1.4.1.58812.2.7", true},
        {u".1.3.6.1.4.1.58812.2.7", true},
        {u"1.3.6.1.4.1.58812", true},
        {u"1.3.6.1.4.1.588120.1", false},
        {u"1.3.6.1.4.1.5881", false},
        {u"1.3.6.1.4.1.11.2.3", false},
        {u"", false},
        {u"x1.3.6.1.4.1.58812.1", false},
    };
    for (const auto& oCase : s_aCases)
    {
        SCOPED_TRACE(Narrow(oCase.pszOID));
        EXPECT_EQ(PrintingDevice::IsVelkorDevice(oCase.pszOID), oCase.bMakers);
    }
    EXPECT_FALSE(PrintingDevice::IsVelkorDevice(nullptr));
}

}  // namespace
