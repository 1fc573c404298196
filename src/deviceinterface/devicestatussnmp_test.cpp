// The SNMP status reader against the fixture printer (snmpd serving a family
// profile on a free loopback port, reached through the port's configured SNMP
// port number and the network library loaded by name): alerts, toner levels,
// trays (capacities 0, -1, -2, a full 32-bit level, more than nine inputs),
// location, saved-job disk space, the directory servers, and a printer that
// does not answer.
#include "deviceinterface/devicestatussnmp.h"

#include "datamodel/attributes/datamodelids.h"
#include "deviceinterface/deviceinterface_testsupport.h"
#include "driverpackage/qdlink/simpleoid.h"
#include "support/fixtureprinter/fixtureprinter_testsupport.h"
#include "support/fixtureprinter/misbehavingagent_testsupport.h"
#include "support/loopbackport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{

constexpr DWORD VAL_TRAY_1 = DataModelIds::VAL_MEDIA_TRAY_1;
constexpr DWORD VAL_TRAY_2 = DataModelIds::VAL_MEDIA_TRAY_2;
constexpr DWORD VAL_TRAY_3 = DataModelIds::VAL_MEDIA_TRAY_3;
constexpr DWORD VAL_TRAY_4 = DataModelIds::VAL_MEDIA_TRAY_4;
constexpr DWORD VAL_BYPASS = DataModelIds::VAL_MEDIA_BYPASS_TRAY;
constexpr DWORD VAL_STATIONERY = DataModelIds::VAL_MEDIA_TYPE_STATIONERY;
constexpr DWORD VAL_READY = DataModelIds::VAL_TRAY_STATUS_READY;
constexpr DWORD VAL_EMPTY = DataModelIds::VAL_TRAY_STATUS_EMPTY;
using DataModelIds::VAL_LOW;
using DataModelIds::VAL_NOT_READY;

/// The reader with its steps reachable one by one.
class TestReader final : public DeviceStatusSNMP
{
public:
    explicit TestReader(DWORD dwTimeout = 1000)
        : DeviceStatusSNMP(nullptr, CVString(), CVString(), s_ullReadStatus)
    {
        SetProductTexts(CVString(u"ENU"), CVString(u"Ready to print"));
        SetRequestTimeout(dwTimeout);
    }
    ~TestReader() override { ShutDownThreads(); }
    bool Download() { return Update(); }
};

class DeviceStatusSNMPTest : public testing::Test
{
protected:
    /// A printer of controller family `pszFamily` ("Q", "M", "B", "T") whose
    /// product data names the toner order `pszToners`, on a port whose SNMP
    /// port number is `iPort`.
    void MakePrinter(const char* pszFamily, const char* pszToners, int iPort)
    {
        m_oPrinter.Make(
            std::string("CONTROLLERFAMILY: ") + pszFamily + "\nTONERTYPE: " + pszToners + "\n",
            iPort, 0);
        m_poProduct = m_oPrinter.Product();
    }
    void TearDown() override { m_poReader.reset(); }

    /// The agent on a family profile and a printer of that family; the reader
    /// started without a download, so that each step can be run alone.
    void Start(const std::string& sProfile, const char* pszFamily, const char* pszToners)
    {
        ASSERT_TRUE(m_oAgent.StartFamily(sProfile));
        MakePrinter(pszFamily, pszToners, m_oAgent.Port());
        m_poReader = std::make_unique<TestReader>();
        m_poReader->Initialize(TERMINATION_MODE_CACHE_ONLY, CVString(u"127.0.0.1"), m_poProduct,
                               false);
    }

    fixtureprinter::SnmpFixture m_oAgent;
    deviceinterfacetest::TestPrinter m_oPrinter;
    ProductData* m_poProduct = nullptr;
    std::unique_ptr<TestReader> m_poReader;
};

TEST_F(DeviceStatusSNMPTest, AMorvanePrinterGivesItsAlertsTonersTraysAndLocation)
{
    Start("morvane", "M", "ColorKCMY_Order");
    ASSERT_TRUE(m_poReader->Download());
    const DeviceStatusRecord o = m_poReader->GetRecord();
    EXPECT_EQ(o.dwControllerFamily, 8431u);

    // The Printer-MIB alert table: level 4 warns, level 3 is critical.
    ASSERT_EQ(o.voAlerts.size(), 2u);
    EXPECT_EQ(o.voAlerts[0].dwSeverity, DEVICE_STATUS_SEVERITY_WARNING);
    EXPECT_EQ(o.voAlerts[0].sText, CVString(u"Tray 2 is low"));
    EXPECT_EQ(o.voAlerts[1].dwSeverity, DEVICE_STATUS_SEVERITY_CRITICAL);
    EXPECT_EQ(o.voAlerts[1].sText, CVString(u"Paper jam in the fuser"));
    EXPECT_EQ(o.sPrinterLocation, CVString(u"Print room 2"));

    // Supplies K, C, M, Y: 250 of 500; a capacity of 0 keeps the level
    // unknown; a level near 2^31 of a capacity of 2^31 - 1; -2 is empty.
    EXPECT_EQ(o.lBlackLevel, 50);
    EXPECT_EQ(o.lCyanLevel, -1);
    EXPECT_EQ(o.lMagentaLevel, 99);
    EXPECT_EQ(o.lYellowLevel, 0);

    // Ten inputs, of which the first nine are read.
    ASSERT_EQ(o.voTrays.size(), 9u);
    const std::vector<DWORD> vdwFirstTrays = {VAL_TRAY_1, VAL_TRAY_2, VAL_TRAY_3, VAL_TRAY_4,
                                              VAL_BYPASS};
    for (std::size_t i = 0; i < vdwFirstTrays.size(); ++i)
        EXPECT_EQ(o.voTrays[i].dwTray, vdwFirstTrays[i]) << "input " << i + 1;
    struct Level
    {
        LONG lLevel;
        DWORD dwStatus;
    };
    // Capacities 500, 500, 1500, 0, -1, -2, 2000, 2000, 100 with current levels
    // 250, 0, 1500, 40, -3, -3, 1000, 2^31 - 1, 10: with a capacity of 0 the
    // level is unknown (-2), the markers stay, and a level above the capacity
    // is unknown.
    const Level aLevels[] = {{50, VAL_READY}, {0, VAL_EMPTY},  {100, VAL_READY},
                             {-2, VAL_READY}, {-3, VAL_READY}, {-3, VAL_READY},
                             {50, VAL_READY}, {-2, VAL_READY}, {10, VAL_LOW}};
    for (std::size_t i = 0; i < 9; ++i)
    {
        EXPECT_EQ(o.voTrays[i].lLevel, aLevels[i].lLevel) << "input " << i + 1;
        EXPECT_EQ(o.voTrays[i].dwTrayStatus, aLevels[i].dwStatus) << "input " << i + 1;
    }
    EXPECT_EQ(o.voTrays[0].dwMediaType, VAL_STATIONERY);
    EXPECT_EQ(o.voTrays[0].sMediaText, CVString(u"Plain Paper"));
    EXPECT_EQ(o.voTrays[0].dwMediaSize, DEVICE_STATUS_VALUE_UNSPECIFIED)
        << "no dimensions: the size is unknown";
    // A printer of this family without a saved-job disk object.
    EXPECT_EQ(o.dwSavedJobDiskSpace, DEVICE_STATUS_VALUE_UNSPECIFIED);
}

TEST_F(DeviceStatusSNMPTest, APrinterAnsweringGarbageLeavesOnlyFiguresThatCanBe)
{
    Start("garbage", "M", "ColorKCMY_Order");
    m_poReader->Download();
    const DeviceStatusRecord o = m_poReader->GetRecord();
    // Supplies K, C, M, Y: a level far above its capacity, a negative
    // capacity (the level stays unknown), a capacity as text, a level below
    // the markers.
    EXPECT_EQ(o.lBlackLevel, -1);
    EXPECT_EQ(o.lCyanLevel, -1);
    EXPECT_EQ(o.lMagentaLevel, -1);
    EXPECT_EQ(o.lYellowLevel, -1);
    ASSERT_EQ(o.voTrays.size(), 5u);
    for (const _TrayState& oTray : o.voTrays)
    {
        SCOPED_TRACE(oTray.dwTray);
        EXPECT_EQ(oTray.lLevel, -2) << "no level a tray can hold is unknown";
        EXPECT_EQ(oTray.dwMediaSize, DEVICE_STATUS_VALUE_UNSPECIFIED);
        EXPECT_EQ(oTray.dwMediaWeight, 0u);
        for (int i = 0; i < oTray.sMediaName.GetLength(); ++i)
            EXPECT_FALSE(oTray.sMediaName[i] < 0x20 ||
                         (oTray.sMediaName[i] >= 0x7F && oTray.sMediaName[i] <= 0x9F));
    }
    // Texts stay as the printer gave them, within what an answer can hold.
    EXPECT_EQ(o.sPrinterLocation.Left(4), CVString(u"Hall"));
    for (const _AlertInfo& oAlert : o.voAlerts)
        EXPECT_LT(oAlert.sText.GetLength(), SimpleOID::s_cchValue);
}

TEST_F(DeviceStatusSNMPTest, APendrixPrinterTellsItsStateThroughTheHostResources)
{
    Start("pendrix", "B", "MonoSingleBlack");
    ASSERT_TRUE(m_poReader->Download());
    const DeviceStatusRecord o = m_poReader->GetRecord();
    // No alert table: one alert of hrDeviceStatus 2 (running), no error bits.
    ASSERT_EQ(o.voAlerts.size(), 1u);
    EXPECT_EQ(o.voAlerts[0].dwSeverity, DEVICE_STATUS_SEVERITY_INFO);
    EXPECT_TRUE(o.sPrinterLocation.IsEmpty()) << "this family's location is not read";
    EXPECT_EQ(o.lBlackLevel, 64);
    ASSERT_EQ(o.voTrays.size(), 3u);
    EXPECT_EQ(o.voTrays[0].lLevel, 50);
    EXPECT_EQ(o.voTrays[2].dwTray, VAL_BYPASS);
    EXPECT_EQ(o.voTrays[0].sMediaName, CVString(u"Plain"));
    // Status 3 of the third input is "not ready" for this family.
    EXPECT_EQ(o.voTrays[2].dwTrayStatus, VAL_NOT_READY);
}

TEST_F(DeviceStatusSNMPTest, AQuorinPrinterGivesItsPrivateStatusRows)
{
    Start("quorin", "Q", "StatusButNoToner");
    ASSERT_TRUE(m_poReader->UpdateStatusString());
    const DeviceStatusRecord o = m_poReader->GetRecord();
    EXPECT_EQ(o.lStatusInstance, 1) << "the language row of \"EN\"";
    ASSERT_EQ(o.voAlerts.size(), 3u);
    EXPECT_EQ(o.voAlerts[0].dwSeverity, DEVICE_STATUS_SEVERITY_INFO);
    EXPECT_EQ(o.voAlerts[0].sText, CVString(u"Ready to print")) << "the idle status text";
    EXPECT_EQ(o.voAlerts[1].dwSeverity, DEVICE_STATUS_SEVERITY_WARNING);
    EXPECT_EQ(o.voAlerts[1].sText, CVString(u"Toner low"));
    EXPECT_EQ(o.voAlerts[1].sLocation, CVString(u"http://prn-quorin/toner"));
    EXPECT_EQ(o.voAlerts[2].dwSeverity, DEVICE_STATUS_SEVERITY_CRITICAL);
    EXPECT_EQ(o.voAlerts[2].sText, CVString(u"Stau im Fach 2"));
    EXPECT_EQ(o.dwStatusSeverityClass, 2u);
    EXPECT_EQ(o.sPrinterLocation, CVString(u"Floor 3, east wing"));
    EXPECT_TRUE(m_poReader->UpdateTonerLevels()) << "a printer with status but no toner";
    EXPECT_FALSE(m_poReader->GetLDAPServerData()) << "this family is not asked";
}

TEST_F(DeviceStatusSNMPTest, TheDirectoryServersComeFromThePrivateArc)
{
    // The directory objects of the quorin profile, read by a family that asks.
    Start("quorin", "M", "ColorKCMY_Order");
    ASSERT_TRUE(m_poReader->GetLDAPServerData());
    const DeviceStatusRecord o = m_poReader->GetRecord();
    const _LDAPServerData& d = o.oLDAPServerData;
    EXPECT_EQ(o.dwLDAPDataFlag, 1u);
    EXPECT_EQ(d.sPrimaryAddress, CVString(u"10.0.0.5"));
    EXPECT_EQ(d.dwPrimaryPort, 389u);
    EXPECT_EQ(d.sBackupAddress, CVString(u"0.0.0.0"));
    EXPECT_EQ(d.dwBackupPort, 636u);
    // Both host names (4, 8) and the primary address (1); "0.0.0.0" is no server.
    EXPECT_EQ(d.dwServerFlag, 13u);
    EXPECT_EQ(d.dwServerType, 3u) << "NDS";
    EXPECT_EQ(d.sNameAttribute, CVString(u"fullName")) << "index 60 for this type";
    EXPECT_EQ(d.sFaxAttribute, CVString(u"faxNumber")) << "index 71";
    EXPECT_EQ(d.sEmailAttribute, CVString(u"mail")) << "unanswered: the default";
    EXPECT_EQ(d.sPrimaryHostName, CVString(u"ldap1.example.test"));
    EXPECT_EQ(d.sSearchRoot, CVString(u"dc=example,dc=test"));
    EXPECT_EQ(d.dwFaxMemory, 64u) << "the memory of the fax device, row 2 of the device table";
}

TEST_F(DeviceStatusSNMPTest, APrinterThatDoesNotAnswerFailsTheDownloadAndGivesTheDirectoryDefaults)
{
    // A free port where nothing listens.
    MakePrinter("M", "ColorKCMY_Order", loopbackport::FreePort(SOCK_DGRAM));
    // A silent printer costs each request twice the time-out.
    m_poReader = std::make_unique<TestReader>(100);
    m_poReader->Initialize(TERMINATION_MODE_CACHE_ONLY, CVString(u"127.0.0.1"), m_poProduct, false);
    EXPECT_FALSE(m_poReader->Download());
    // The directory reading answers with what it has: the defaults.
    EXPECT_TRUE(m_poReader->GetLDAPServerData());
    const DeviceStatusRecord o = m_poReader->GetRecord();
    EXPECT_EQ(o.dwLDAPDataFlag, 1u);
    const _LDAPServerData& d = o.oLDAPServerData;
    EXPECT_EQ(d.dwFaxMemory, 0u);
    EXPECT_EQ(d.dwPrimaryPort, 0u);
    EXPECT_EQ(d.dwBackupPort, 0u);
    EXPECT_EQ(d.dwServerFlag, 0u);
    EXPECT_EQ(d.dwServerType, 5u);
    EXPECT_EQ(d.sNameAttribute, CVString(u"cn"));
    EXPECT_EQ(d.sEmailAttribute, CVString(u"mail"));
    EXPECT_EQ(d.sFaxAttribute, CVString(u"facsimileTelephoneNumber"));
    EXPECT_TRUE(d.sLoginNameAttribute.IsEmpty());
    EXPECT_TRUE(d.sPrimaryHostName.IsEmpty());
    EXPECT_TRUE(d.sPrimaryAddress.IsEmpty());
    EXPECT_TRUE(d.sSearchRoot.IsEmpty());
}

TEST_F(DeviceStatusSNMPTest, AProductWithoutDeviceStatusIsNotAsked)
{
    ASSERT_TRUE(m_oAgent.StartFamily("morvane"));
    m_oPrinter.Make(
        "CONTROLLERFAMILY: M\nTONERTYPE: ColorKCMY_Order\n"
        "NODEVICESTATUSPRODUCTS: ABCD, STAT\n",
        m_oAgent.Port(), 0);
    m_poReader = std::make_unique<TestReader>();
    m_poReader->Initialize(TERMINATION_MODE_CACHE_ONLY, CVString(u"127.0.0.1"),
                           m_oPrinter.Product(), false);
    EXPECT_FALSE(m_poReader->Download());
    const DeviceStatusRecord o = m_poReader->GetRecord();
    EXPECT_TRUE(o.voAlerts.empty());
    EXPECT_TRUE(o.voTrays.empty());
    EXPECT_TRUE(o.sPrinterLocation.IsEmpty());
    EXPECT_EQ(o.dwSavedJobDiskSpace, DEVICE_STATUS_VALUE_UNSPECIFIED);
}

TEST_F(DeviceStatusSNMPTest, APrinterWithoutDirectoryObjectsGivesTheDefaults)
{
    // The pendrix profile answers, but publishes no directory objects.
    Start("pendrix", "M", "ColorKCMY_Order");
    ASSERT_TRUE(m_poReader->GetLDAPServerData());
    const _LDAPServerData d = m_poReader->GetRecord().oLDAPServerData;
    EXPECT_EQ(d.dwServerFlag, 0u);
    EXPECT_EQ(d.dwServerType, 5u);
    EXPECT_EQ(d.sNameAttribute, CVString(u"cn"));
    EXPECT_EQ(d.sEmailAttribute, CVString(u"mail"));
    EXPECT_EQ(d.sFaxAttribute, CVString(u"facsimileTelephoneNumber"));
    EXPECT_TRUE(d.sPrimaryAddress.IsEmpty());
    EXPECT_EQ(d.dwFaxMemory, 0u);
}

}  // namespace

namespace
{

/// Agents that answer get-next with the object asked for, with a sibling
/// outside the table, or not at all: every reader ends, and a walk reads no
/// row that lies outside its table.
TEST(DeviceStatusSNMPWalkTest, MisbehavingAgentsEndEveryWalk)
{
    for (const char* pszMode : {"same", "sibling", "silent"})
    {
        SCOPED_TRACE(pszMode);
        fixtureprinter::MisbehavingAgent oAgent(pszMode);
        ASSERT_TRUE(oAgent.IsReady());
        for (const char* pszFamily : {"M", "Q"})
        {
            SCOPED_TRACE(pszFamily);
            deviceinterfacetest::TestPrinter oPrinter;
            oPrinter.Make(
                std::string("CONTROLLERFAMILY: ") + pszFamily + "\nTONERTYPE: ColorKCMY_Order\n",
                oAgent.Port(), 0);
            TestReader oReader(std::string(pszMode) == "silent" ? 100 : 1000);
            oReader.Initialize(TERMINATION_MODE_CACHE_ONLY,
                               CVString(deviceinterfacetest::s_pszPort), oPrinter.Product(), false);
            oReader.Download();
            oReader.GetLDAPServerData();
            const DeviceStatusRecord o = oReader.GetRecord();
            // The Quorin reader adds one alert of its own when its table gave none; the
            // others add the Host Resources alerts: never a row per request.
            EXPECT_LE(o.voAlerts.size(), 8u);
            EXPECT_LE(o.voTrays.size(), 9u);
        }
    }
}

/// A controller polling a printer that never answers stops when the object goes.
TEST(DeviceStatusSNMPWalkTest, ShutdownReturnsWhileThePrinterIsSilent)
{
    fixtureprinter::MisbehavingAgent oAgent("silent");
    ASSERT_TRUE(oAgent.IsReady());
    deviceinterfacetest::TestPrinter oPrinter;
    oPrinter.Make("CONTROLLERFAMILY: M\nTONERTYPE: ColorKCMY_Order\n", oAgent.Port(), 0);
    TestReader oReader;
    oReader.SetRefreshRate(50);
    oReader.Initialize(TERMINATION_MODE_PERIODIC, CVString(deviceinterfacetest::s_pszPort),
                       oPrinter.Product(), false);
    ASSERT_TRUE(oReader.IsControllerRunning());
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    // The destructor stops the controller in the middle of a request.
}

}  // namespace
