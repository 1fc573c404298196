#include "driverpackage/qdlink/networkinterfaces.h"

#include <arpa/inet.h>
#include <cstdio>
#include <cstring>
#include <ifaddrs.h>
#include <linux/if_packet.h>
#include <net/if.h>
#include <netinet/in.h>
#include <string>
#include <string_view>

namespace
{

CVString Text(std::string_view s)
{
    return CVString(std::u16string(s.begin(), s.end()));
}

/// The address as text, or empty for another family.
std::string AddressText(const sockaddr* po)
{
    char ach[INET6_ADDRSTRLEN] = {};
    if (po == nullptr)
        return {};
    if (po->sa_family == AF_INET)
        inet_ntop(AF_INET, &reinterpret_cast<const sockaddr_in*>(po)->sin_addr, ach, sizeof ach);
    else if (po->sa_family == AF_INET6)
        inet_ntop(AF_INET6, &reinterpret_cast<const sockaddr_in6*>(po)->sin6_addr, ach, sizeof ach);
    return ach;
}

std::string HardwareText(const ifaddrs* poList, const char* pszName)
{
    for (const ifaddrs* po = poList; po != nullptr; po = po->ifa_next)
    {
        if (po->ifa_addr == nullptr || po->ifa_addr->sa_family != AF_PACKET ||
            std::strcmp(po->ifa_name, pszName) != 0)
            continue;
        const auto* poLink = reinterpret_cast<const sockaddr_ll*>(po->ifa_addr);
        std::string s;
        for (int i = 0; i < poLink->sll_halen && i < 8; ++i)
        {
            char ach[4];
            std::snprintf(ach, sizeof ach, i == 0 ? "%02x" : ":%02x", poLink->sll_addr[i]);
            s += ach;
        }
        return s;
    }
    return {};
}

}  // namespace

std::vector<NetworkInterface> NetworkInterfaces::GetInterfaces()
{
    std::vector<NetworkInterface> vo;
    ifaddrs* poList = nullptr;
    if (getifaddrs(&poList) != 0)
        return vo;
    for (const ifaddrs* po = poList; po != nullptr; po = po->ifa_next)
    {
        if (po->ifa_addr == nullptr || (po->ifa_flags & IFF_LOOPBACK) != 0 ||
            (po->ifa_flags & IFF_UP) == 0)
            continue;
        const std::string sAddress = AddressText(po->ifa_addr);
        if (sAddress.empty())
            continue;
        NetworkInterface o;
        o.asText[0] = Text(sAddress);
        o.asText[1] = Text(po->ifa_name);
        o.asText[2] = Text(AddressText(po->ifa_netmask));
        o.asText[3] = Text(HardwareText(poList, po->ifa_name));
        vo.push_back(o);
    }
    freeifaddrs(poList);
    return vo;
}

extern "C" DWORD QdLinkGetFirstInterfaceText(WCHAR* psz, DWORD cch)
{
    const std::vector<NetworkInterface> vo = NetworkInterfaces::GetInterfaces();
    if (psz != nullptr && cch != 0)
        psz[0] = 0;
    if (vo.empty())
        return 0;
    const std::u16string_view s = vo.front().asText[0].GetView();
    if (psz != nullptr && cch != 0)
    {
        const std::size_t c = std::min<std::size_t>(s.size(), cch - 1);
        std::copy_n(s.begin(), c, psz);
        psz[c] = 0;
    }
    return static_cast<DWORD>(s.size());
}
