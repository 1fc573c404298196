// Tests of the interface list against the system's own names and addresses.
#include "driverpackage/qdlink/networkinterfaces.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <net/if.h>
#include <string>

namespace
{

// Compares the interface list with what the system itself says: names through if_nametoindex,
// addresses through inet_pton. The first address is also compared with the text that the C
// function cuts to fit a caller's buffer.
std::string Narrow(const CVString& s)
{
    return std::string(s.GetView().begin(), s.GetView().end());
}

TEST(NetworkInterfacesTest, InterfacesAreNamedAndAddressedAsTheSystemKnowsThem)
{
    for (const NetworkInterface& o : NetworkInterfaces::GetInterfaces())
    {
        const std::string sName = Narrow(o.asText[1]);
        SCOPED_TRACE(sName);
        EXPECT_NE(if_nametoindex(sName.c_str()), 0u);
        EXPECT_NE(sName, "lo");
        unsigned char ab[16];
        const std::string sAddress = Narrow(o.asText[0]);
        EXPECT_TRUE(inet_pton(AF_INET, sAddress.c_str(), ab) == 1 ||
                    inet_pton(AF_INET6, sAddress.c_str(), ab) == 1)
            << sAddress;
    }
}

TEST(NetworkInterfacesTest, FirstTextIsCutAndTerminated)
{
    const auto vo = NetworkInterfaces::GetInterfaces();
    // The filler shows that the closing 0 comes from the call.
    WCHAR aw[4] = {u'x', u'x', u'x', u'x'};
    const DWORD c = QdLinkGetFirstInterfaceText(aw, 4);
    if (vo.empty())
    {
        EXPECT_EQ(c, 0u);
        EXPECT_EQ(aw[0], 0);
        return;
    }
    EXPECT_EQ(c, static_cast<DWORD>(vo.front().asText[0].GetLength()));
    EXPECT_EQ(aw[3], 0);
    EXPECT_EQ(std::u16string_view(aw), vo.front().asText[0].GetView().substr(0, 3));
    EXPECT_EQ(QdLinkGetFirstInterfaceText(nullptr, 0), c);
}

}  // namespace
