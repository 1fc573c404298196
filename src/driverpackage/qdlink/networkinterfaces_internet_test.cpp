// Whether a default route exists, over route tables in the kernel's text form.
#include "driverpackage/qdlink/networkinterfaces.h"
#include "support/testfolder.h"

#include <gtest/gtest.h>

#include <fstream>

namespace
{

// Runs HasDefaultRoute over small route tables written to disk, one pair of paths for each case.
// The case table gives the text of the IPv4 and the IPv6 file; the loop clears both paths, writes
// the files that the case has and compares the answer with the expected one.
constexpr const char* kIpv4Header =
    "Iface\tDestination\tGateway \tFlags\tRefCnt\tUse\tMetric\tMask\t\tMTU\tWindow\tIRTT\n";

TEST(NetworkInterfacesTest, ADefaultRouteThatIsUpMeansTheInternetIsReachable)
{
    // The third case differs from the first in one field, flags 0002 against 0003: without bit 0,
    // which marks a route as up, a default route must not count.
    static const struct
    {
        const char* pszCase;
        const char* pszIpv4;
        const char* pszIpv6;
        bool bExpected;
    } s_aCases[] = {
        {"IPv4 default route", "eth0\t00000000\t0100A8C0\t0003\t0\t0\t100\t00000000\t0\t0\t0\n", "",
         true},
        {"only the local network", "eth0\t0000A8C0\t00000000\t0001\t0\t0\t100\t00FFFFFF\t0\t0\t0\n",
         "", false},
        {"default route that is down",
         "eth0\t00000000\t0100A8C0\t0002\t0\t0\t100\t00000000\t0\t0\t0\n", "", false},
        {"IPv6 default route", "",
         "00000000000000000000000000000000 00 00000000000000000000000000000000 00 "
         "fe800000000000000000000000000001 00000400 00000001 00000000 00450003     eth0\n",
         true},
        {"IPv6 only through the loopback", "",
         "00000000000000000000000000000000 00 00000000000000000000000000000000 00 "
         "00000000000000000000000000000000 ffffffff 00000001 00000000 00200201       lo\n",
         false},
        {"no tables", nullptr, nullptr, false},
    };
    const auto oFolder = testfolder::FreshFolder("routes");
    for (const auto& oCase : s_aCases)
    {
        SCOPED_TRACE(oCase.pszCase);
        const std::string sIpv4 = (oFolder / "route").string();
        const std::string sIpv6 = (oFolder / "ipv6_route").string();
        // The cases share one folder, so a file left by the case before would answer for this one.
        std::filesystem::remove(sIpv4);
        std::filesystem::remove(sIpv6);
        // Null leaves the file out, while an empty text still makes one: for IPv4, the header with
        // no route under it.
        if (oCase.pszIpv4 != nullptr)
            std::ofstream(sIpv4) << kIpv4Header << oCase.pszIpv4;
        if (oCase.pszIpv6 != nullptr)
            std::ofstream(sIpv6) << oCase.pszIpv6;
        EXPECT_EQ(NetworkInterfaces::HasDefaultRoute(sIpv4, sIpv6), oCase.bExpected);
    }
}

}  // namespace
