// "port add MONITOR PORT [NAME=VALUE ...]": adds a port of the print system,
// or replaces every value of an existing port of that monitor, as the port's
// configuration then reads them ("IPAddress", "HostName", "SNMPPortNumber",
// ...). "port show PORT": where the device readers reach the printer on that
// port (its host and its SNMP and HTTP port numbers).
#include "deviceinterface/deviceendpoints.h"
#include "platform/core/text.h"
#include "platform/printsystem/printsystem.h"
#include "qdhost/inputfile.h"
#include "qdhost/json.h"
#include "qdhost/numbers.h"
#include "qdhost/qdhost.h"
#include "qdhost/terminaltext.h"
#include "utilities/utilitiesdll/cvstring.h"

#include <algorithm>
#include <arpa/inet.h>
#include <cstdio>
#include <iterator>
#include <netinet/in.h>
#include <string>
#include <utility>
#include <vector>

namespace qdhost
{
namespace
{

/// The names the print system lists at level 1: its ports (`fMonitors`
/// false) or its port monitors; both records begin with the name.
std::vector<std::string> ListedNames(bool fMonitors)
{
    DWORD cbNeeded = 0;
    DWORD cReturned = 0;
    const auto fnEnum = fMonitors ? &platform::EnumMonitors : &platform::EnumPorts;
    fnEnum(nullptr, 1, nullptr, 0, &cbNeeded, &cReturned);
    std::vector<BYTE> vb(cbNeeded);
    std::vector<std::string> vs;
    if (cbNeeded == 0 ||
        fnEnum(nullptr, 1, vb.data(), cbNeeded, &cbNeeded, &cReturned) != ERROR_SUCCESS)
        return vs;
    const auto* po = reinterpret_cast<const platform::PORT_INFO_1W*>(vb.data());
    for (DWORD i = 0; i < cReturned; ++i)
        if (po[i].pName != nullptr)
            vs.push_back(platform::Utf16ToUtf8(po[i].pName));
    return vs;
}

bool IsListed(const std::vector<std::string>& vs, const std::string& sName)
{
    const std::u16string s = platform::Utf8ToUtf16(sName);
    for (const std::string& sListed : vs)
        if (CVString(platform::Utf8ToUtf16(sListed)).CompareNoCase(s.c_str()) == 0)
            return true;
    return false;
}

/// The values a port of the standard TCP/IP monitor has, as the device
/// readers and the port's configuration read them: its address (a
/// numeric one or a host name) and the SNMP and HTTP port numbers.
constexpr const char* kTcpIpPortValues[] = {"IPAddress", "HostName", "SNMPPortNumber",
                                            "HTTPPortNumber"};

/// Whether `s` is an IPv4 address in dotted decimal or an IPv6 address.
bool IsNumericAddress(const std::string& s)
{
    unsigned char ab[sizeof(in6_addr)];
    return ::inet_pton(AF_INET, s.c_str(), ab) == 1 || ::inet_pton(AF_INET6, s.c_str(), ab) == 1;
}

int AddPort(const Options& oOptions, const std::vector<std::string>& vsArguments)
{
    const bool fTcpIp =
        CVString(platform::Utf8ToUtf16(vsArguments[0])).CompareNoCase(u"Standard TCP/IP Port") == 0;
    std::vector<std::pair<std::u16string, std::u16string>> voValues;
    for (std::size_t u = 2; u < vsArguments.size(); ++u)
    {
        const std::string& s = vsArguments[u];
        const std::size_t iEquals = s.find('=');
        if (iEquals == 0 || iEquals == std::string::npos)
            return ReportUsageError("port", "\"" + TerminalLine(s) + "\": expected NAME=VALUE");
        const std::string sName = s.substr(0, iEquals);
        const std::string sValue = s.substr(iEquals + 1);
        // The port numbers the device readers take: a value they would drop
        // for their default is refused here.
        if ((sName == "SNMPPortNumber" || sName == "HTTPPortNumber") &&
            !ReadNumberOperand("port", sName, sValue, 1, 65535))
            return kExitUsage;
        // A value the monitor's ports do not have would be stored and never
        // read; an address that is none would be tried at every status.
        if (fTcpIp && std::find(std::begin(kTcpIpPortValues), std::end(kTcpIpPortValues), sName) ==
                          std::end(kTcpIpPortValues))
            return ReportUsageError("port", "\"" + TerminalLine(sName) +
                                                "\": not a value of a port of \"" +
                                                TerminalLine(vsArguments[0]) +
                                                "\" (its values: IPAddress, HostName, "
                                                "SNMPPortNumber, HTTPPortNumber)");
        if (sName == "IPAddress" && !IsNumericAddress(sValue))
            return ReportUsageError(
                "port", "IPAddress \"" + TerminalLine(sValue) + "\": not an IPv4 or IPv6 address");
        voValues.emplace_back(platform::Utf8ToUtf16(sName), platform::Utf8ToUtf16(sValue));
    }
    const std::vector<std::string> vsMonitors = ListedNames(true);
    if (!IsListed(vsMonitors, vsArguments[0]))
    {
        std::string sListed;
        for (const std::string& sMonitor : vsMonitors)
            sListed += (sListed.empty() ? "\"" : ", \"") + TerminalLine(sMonitor) + "\"";
        return ReportError(kExitNotFound, "port",
                           "no port monitor \"" + TerminalLine(vsArguments[0]) + "\" (monitors: " +
                               (sListed.empty() ? std::string("none") : sListed) + ")");
    }
    const std::u16string sMonitor = platform::Utf8ToUtf16(vsArguments[0]);
    const std::u16string sPort = platform::Utf8ToUtf16(vsArguments[1]);
    const DWORD dw = platform::AddPortWithValues(sMonitor.c_str(), sPort.c_str(), voValues);
    if (dw != ERROR_SUCCESS)
    {
        ReportWin32Error("port",
                         "port \"" + TerminalLine(vsArguments[1]) + "\" of \"" +
                             TerminalLine(vsArguments[0]) + "\" could not be set",
                         dw);
        return kExitPrintSystem;
    }
    if (StorageWriteFailed())
        return kExitSuccess;  // not stored: the host says why
    if (oOptions.fJson)
    {
        // The names of the values set, never the values: a port's values
        // may hold a community.
        JsonWriter oJson;
        oJson.BeginObject()
            .Member("command", "port")
            .Member("operation", "add")
            .Member("monitor", vsArguments[0])
            .Member("port", vsArguments[1])
            .Key("valuesSet")
            .BeginArray();
        for (std::size_t u = 2; u < vsArguments.size(); ++u)
            oJson.String(vsArguments[u].substr(0, vsArguments[u].find('=')));
        std::printf("%s\n", oJson.EndArray().EndObject().Text().c_str());
    }
    else
        std::printf("port %s: %zu value%s\n", TerminalLine(vsArguments[1]).c_str(), voValues.size(),
                    voValues.size() == 1 ? "" : "s");
    return kExitSuccess;
}

int ShowPort(const Options& oOptions, const std::string& sPort)
{
    // The device readers fall back on the port's name and the default
    // numbers: for a port that does not exist that would be made up.
    if (!IsListed(ListedNames(false), sPort))
        return ReportError(kExitNotFound, "port", "no port \"" + TerminalLine(sPort) + "\"");
    const DeviceEndpoints oEndpoints{CVString(platform::Utf8ToUtf16(sPort))};
    if (oOptions.fJson)
    {
        std::printf("%s\n",
                    JsonWriter()
                        .BeginObject()
                        .Member("command", "port")
                        .Member("operation", "show")
                        .Member("port", sPort)
                        .Member("host", Text(oEndpoints.GetHost()))
                        .Member("snmpPort", static_cast<long long>(oEndpoints.GetSnmpPort()))
                        .Member("httpPort", static_cast<long long>(oEndpoints.GetHttpPort()))
                        .EndObject()
                        .Text()
                        .c_str());
        return kExitSuccess;
    }
    std::printf("port %s: host %s, SNMP port %lu, HTTP port %lu\n", TerminalLine(sPort).c_str(),
                TerminalText(oEndpoints.GetHost().GetView()).c_str(),
                static_cast<unsigned long>(oEndpoints.GetSnmpPort()),
                static_cast<unsigned long>(oEndpoints.GetHttpPort()));
    return kExitSuccess;
}

}  // namespace

int CommandPort(const Options& oOptions, const std::vector<std::string>& vsArguments)
{
    if (vsArguments.size() >= 3 && vsArguments[0] == "add")
        return AddPort(oOptions, {vsArguments.begin() + 1, vsArguments.end()});
    if (vsArguments.size() == 2 && vsArguments[0] == "show")
        return ShowPort(oOptions, vsArguments[1]);
    return kExitUsage;
}

}  // namespace qdhost
