// The fax service's readiness and passcode demand, asked of a web server of
// the tests' own on loopback: the page's answers, a stalled and an absent
// server, and the page read line by line.
#include "driverpackage/qdlink/vharbek.h"

#include "driverpackage/qdlink/devicequeryapi.h"
#include "support/fixtureprinter/httpserver_testsupport.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>

namespace
{

using fixtureprinter::Route;
using fixtureprinter::TestHttpServer;

// The tests run a loopback web server that serves chosen answers at this path and compare what
// VHarbek makes of them. A table covers page contents and HTTP statuses, further cases cover a
// stalled server, a closed one and an empty host, and the last test goes through the C function.
// Requests are made with the direct flag set, so a proxy configured on the machine does not come
// between.
const std::string kTarget = "/fax/passcode-status";

TEST(VHarbekTest, TheStatusPageDecidesReadyAndPasscode)
{
    // The rows with 404 and 500 carry a body that would mean ready, which proves that the status
    // is checked before the page is read.
    const struct
    {
        const char* pszCase;
        int iStatus;
        const char* pszBody;
        bool fReady;
        bool fRequired;
    } aCases[] = {
        {"ready, passcode required", 200, "service=ready\npasscode=required\n", true, true},
        {"ready, no passcode", 200, "service=ready\npasscode=none\n", true, false},
        {"ready, passcode line missing", 200, "service=ready\n", true, false},
        {"case and blanks", 200, "  Service = READY\r\nPASSCODE= Required \r\n", true, true},
        {"not ready, passcode required", 200, "service=not-ready\npasscode=required\n", false,
         false},
        {"no service line", 200, "passcode=required\n", false, false},
        {"page not offered", 404, "service=ready\npasscode=required\n", false, false},
        {"server error", 500, "service=ready\npasscode=required\n", false, false},
        {"access denied", 401, "", false, false},
    };
    for (const auto& c : aCases)
    {
        SCOPED_TRACE(c.pszCase);
        // A new server for each row starts with no recorded requests, so the count below belongs
        // to this row alone.
        TestHttpServer oServer;
        oServer.SetRoute(kTarget, Route{c.iStatus, c.pszBody});
        VHarbek oFax(CVString(oServer.Address()), true);
        EXPECT_EQ(oFax.IsReady(), c.fReady);
        EXPECT_EQ(oFax.IsPasswordRequired(), c.fRequired);
        // The device is asked once.
        ASSERT_EQ(oServer.Requests().size(), 1u);
        EXPECT_EQ(oServer.Requests()[0].sTarget, kTarget);
    }
}

TEST(VHarbekTest, AStalledOrAbsentServiceIsNotReadyWithinTheBound)
{
    {
        TestHttpServer oServer;
        // The stall of 5000 outlasts the request limit of 500 ms. The 4 second ceiling below lies
        // under the stall, so waiting for the page to arrive would fail the test.
        oServer.SetRoute(kTarget, Route{200, "service=ready\npasscode=required\n", 5000});
        const auto oStart = std::chrono::steady_clock::now();
        VHarbek oFax(CVString(oServer.Address()), true, 500);
        EXPECT_FALSE(oFax.IsReady());
        EXPECT_FALSE(oFax.IsPasswordRequired());
        EXPECT_LT(std::chrono::steady_clock::now() - oStart, std::chrono::seconds(4));
    }
    {
        std::u16string sAddress;
        {
            // The server is destroyed at the end of this block and only its address is kept, so
            // the next request finds nobody listening.
            const TestHttpServer oGone;
            sAddress = oGone.Address();
        }
        VHarbek oFax(CVString(sAddress), true, 500);
        EXPECT_FALSE(oFax.IsReady());
    }
    {
        // With an empty host Ask returns before it makes a request, and both answers keep their
        // initial false.
        VHarbek oFax(CVString(), true);
        EXPECT_FALSE(oFax.IsReady());
        EXPECT_FALSE(oFax.IsPasswordRequired());
    }
}

TEST(VHarbekTest, TheCFunctionAsksThePasscodeOfAReadyServiceOnly)
{
    TestHttpServer oServer;
    oServer.SetRoute(kTarget, Route{200, "service=ready\npasscode=required\n"});
    BOOL bReady = FALSE;
    BOOL bRequired = FALSE;
    QdLinkQueryFaxPasscode(oServer.Address().c_str(), TRUE, 2000, &bReady, &bRequired);
    EXPECT_TRUE(bReady);
    EXPECT_TRUE(bRequired);

    TestHttpServer oNotReady;
    oNotReady.SetRoute(kTarget, Route{200, "service=offline\npasscode=required\n"});
    // Preset to TRUE so that the checks below prove the function writes FALSE itself.
    bReady = TRUE;
    bRequired = TRUE;
    QdLinkQueryFaxPasscode(oNotReady.Address().c_str(), TRUE, 2000, &bReady, &bRequired);
    EXPECT_FALSE(bReady);
    EXPECT_FALSE(bRequired);
}

}  // namespace
