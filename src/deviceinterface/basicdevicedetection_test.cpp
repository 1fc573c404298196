// The identification of the printer at the port: the fixture printer, one
// that reports another maker's system object, one that changed since the
// last start, and no printer at all.
#include "deviceinterface/basicdevicedetection.h"

#include "deviceinterface/deviceinterface_testsupport.h"
#include "support/fixtureprinter/fixtureprinter_testsupport.h"
#include "support/loopbackport.h"

#include <gtest/gtest.h>

#include <regex>
#include <string>

namespace
{

using deviceinterfacetest::s_pszPort;

// Runs the identification against a simulated SNMP agent and reads the answer as soon as
// `Initialize` returns, with no wait. `TestPrinter::Make` puts the agent's port number into the
// product, which is how a detection finds the agent. To play a different or changed device, a test
// rewrites the agent's profile and starts a new detection. The last test needs no device: it
// checks the static rule that decides about the device status service.
TEST(BasicDeviceDetectionTest, ThePrinterAtThePortTellsWhoItIs)
{
    // Declared first and so destroyed last: the agent and the product outlive the detections that
    // use them.
    fixtureprinter::SnmpFixture oAgent;
    ASSERT_TRUE(oAgent.StartFamily("morvane"));
    deviceinterfacetest::TestPrinter oPrinter;
    oPrinter.Make("CONTROLLERFAMILY: M\n", oAgent.Port(), 0);
    {
        // An empty community name stands for "public"; the second detection below spells it out,
        // so both forms are covered.
        BasicDeviceDetection oDetection{CVString()};
        oDetection.Initialize(TERMINATION_MODE_ONCE, CVString(s_pszPort), oPrinter.Product(),
                              false);
        EXPECT_TRUE(oDetection.IsIdentified()) << "synchronous: answered inside Initialize";
        EXPECT_EQ(oDetection.GetSysObjectID(), CVString(u"1.3.6.1.4.1.58812.2.31"));
        EXPECT_EQ(oDetection.GetModelName(), CVString(u"Morvane 9100"));
    }
    // Another maker's printer is identified too; its object tells it apart.
    std::string sProfile = oAgent.ReadProfile();
    // The profile writes the identifier with a leading dot, the detection reports it without one.
    // Were nothing matched, the text would stay as it is and the last expectation would still see
    // the old identifier.
    sProfile = std::regex_replace(sProfile, std::regex(R"(\.1\.3\.6\.1\.4\.1\.58812\.2\.31)"),
                                  ".1.3.6.1.4.1.9.1.1208");
    oAgent.WriteProfile(sProfile);
    BasicDeviceDetection oForeign{CVString(u"public")};
    oForeign.Initialize(TERMINATION_MODE_ONCE, CVString(s_pszPort), oPrinter.Product(), false);
    EXPECT_TRUE(oForeign.IsIdentified());
    EXPECT_EQ(oForeign.GetSysObjectID(), CVString(u"1.3.6.1.4.1.9.1.1208"));
}

TEST(BasicDeviceDetectionTest, EveryStartAsksTheDeviceAgain)
{
    // The device interface starts the detection in the mode that keeps a
    // cached answer: none is kept, so a printer that changed is seen at once.
    fixtureprinter::SnmpFixture oAgent;
    ASSERT_TRUE(oAgent.StartFamily("morvane"));
    deviceinterfacetest::TestPrinter oPrinter;
    oPrinter.Make("CONTROLLERFAMILY: M\n", oAgent.Port(), 0);
    {
        // The inner scope destroys the first detection before the profile changes, so nothing it
        // holds can reach the second.
        BasicDeviceDetection oFirst{CVString()};
        oFirst.Initialize(TERMINATION_MODE_BACKGROUND_CACHE, CVString(s_pszPort),
                          oPrinter.Product(), false);
        EXPECT_TRUE(oFirst.IsIdentified()) << "synchronous: answered inside Initialize";
        EXPECT_EQ(oFirst.GetSysObjectID(), CVString(u"1.3.6.1.4.1.58812.2.31"));
        // Refused even after a successful identification in the caching mode.
        EXPECT_FALSE(oFirst.RetrieveCachedBidiData());
    }
    std::string sProfile = oAgent.ReadProfile();
    sProfile = std::regex_replace(sProfile, std::regex(R"(\.1\.3\.6\.1\.4\.1\.58812\.2\.31)"),
                                  ".1.3.6.1.4.1.58812.2.44");
    oAgent.WriteProfile(sProfile);
    // Port, product and mode are those of the first run; only the profile differs. A kept answer
    // would show as an identifier ending in 31, not 44.
    BasicDeviceDetection oSecond{CVString()};
    oSecond.Initialize(TERMINATION_MODE_BACKGROUND_CACHE, CVString(s_pszPort), oPrinter.Product(),
                       false);
    EXPECT_TRUE(oSecond.IsIdentified());
    EXPECT_EQ(oSecond.GetSysObjectID(), CVString(u"1.3.6.1.4.1.58812.2.44"));
}

TEST(BasicDeviceDetectionTest, ASystemObjectAnsweredAsTextIdentifiesNothing)
{
    // The agent gives its system object as a text that reads like one, with
    // a leading dot: no object identifier, so no printer is identified.
    fixtureprinter::SnmpFixture oAgent;
    ASSERT_TRUE(oAgent.StartFamily("morvane"));
    deviceinterfacetest::TestPrinter oPrinter;
    oPrinter.Make("CONTROLLERFAMILY: M\n", oAgent.Port(), 0);
    std::string sProfile = oAgent.ReadProfile();
    // `$1` puts the matched identifier back, so only the type word after it changes and the value
    // stays the same.
    sProfile = std::regex_replace(sProfile, std::regex(R"((\.1\.3\.6\.1\.2\.1\.1\.2\.0) objectid)"),
                                  "$1 string");
    oAgent.WriteProfile(sProfile);
    BasicDeviceDetection oDetection{CVString()};
    oDetection.Initialize(TERMINATION_MODE_ONCE, CVString(s_pszPort), oPrinter.Product(), false);
    EXPECT_FALSE(oDetection.IsIdentified());
    // `Detect` stores the identifier only after a success, so a failure leaves the field empty as
    // constructed.
    EXPECT_TRUE(oDetection.GetSysObjectID().IsEmpty());
}

TEST(BasicDeviceDetectionTest, NoPrinterAtThePortLeavesItUnidentified)
{
    deviceinterfacetest::TestPrinter oPrinter;
    // SNMP travels over UDP, hence a free datagram port, on which this test starts no agent.
    oPrinter.Make("CONTROLLERFAMILY: M\n", loopbackport::FreePort(SOCK_DGRAM), 0);
    BasicDeviceDetection oDetection{CVString()};
    oDetection.Initialize(TERMINATION_MODE_ONCE, CVString(s_pszPort), oPrinter.Product(), false);
    EXPECT_FALSE(oDetection.IsIdentified());
    EXPECT_TRUE(oDetection.GetSysObjectID().IsEmpty());
    // Without a port nothing is asked.
    BasicDeviceDetection oNoPort{CVString()};
    // The product still carries a port number; only the port name is empty.
    oNoPort.Initialize(TERMINATION_MODE_ONCE, CVString(), oPrinter.Product(), false);
    EXPECT_FALSE(oNoPort.IsIdentified());
}

TEST(BasicDeviceDetectionTest, AUniversalProductOfTheListMayBeIdentifiedByTheService)
{
    deviceinterfacetest::TestPrinter oPrinter;
    oPrinter.Make("", 0, 0);
    const std::string sCode = oPrinter.Product()->GetPrinterProductUniqueId().ToUtf8();
    // An empty code would leave the list row below without the product's own entry.
    ASSERT_FALSE(sCode.empty());
    // The rows that expect false hold only for a product that is not universal by its own code.
    ASSERT_NE(sCode, "VUPD");
    const struct
    {
        const char* pszCase;
        // Product lines given to `Make`; an empty text adds none.
        std::string sLines;
        bool fMayUseService;
    } s_aCases[] = {
        {"neither universal nor naming the service", "", false},
        {"in the universal list", "UNIVERSALPRODUCTS: XYZ1, " + sCode + "\n", true},
        {"another code in the list", "UNIVERSALPRODUCTS: XYZ1\n", false},
        {"naming the service", "VBDS_SUPPORT: 1\n", true},
    };
    for (const auto& oCase : s_aCases)
    {
        SCOPED_TRACE(oCase.pszCase);
        // Each row makes the product anew, so `Product()` is asked again afterwards and no row
        // inherits the lines of the one before.
        oPrinter.Make(oCase.sLines, 0, 0);
        EXPECT_EQ(BasicDeviceDetection::MayUseDeviceStatusService(*oPrinter.Product()),
                  oCase.fMayUseService);
    }
}

}  // namespace
