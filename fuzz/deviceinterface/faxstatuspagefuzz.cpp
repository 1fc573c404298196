// Fuzz target of the fax service's status page as the LAN fax passcode check
// asks for it (DeviceLink::QueryFaxPasscode, the network library's VHarbek):
// the input is the page, served by an HTTP server of this process on a
// loopback port; the first byte chooses the answer's status (200 unless it
// is 0xFF, then 503). Whatever the page holds, the service is ready only on
// a 200 answer whose text names the state "ready", and a passcode is
// demanded only of a ready service.
#include "deviceinterface/devicelink.h"
#include "fuzzsupport.h"
#include "support/fixtureprinter/httpserver_testsupport.h"

#include <algorithm>
#include <cctype>
#include <cstddef>
#include <cstdint>
#include <string>

namespace
{

bool NamesReady(const std::string& sPage)
{
    std::string sLower(sPage);
    std::transform(sLower.begin(), sLower.end(), sLower.begin(),
                   [](unsigned char ch) { return static_cast<char>(std::tolower(ch)); });
    return sLower.find("ready") != std::string::npos;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* pbData, std::size_t nSize)
{
    qdfuzz::EnsureMachineRoot("faxstatuspage");
    static fixtureprinter::TestHttpServer s_oServer;
    static const bool s_fQuiet = []
    {
        s_oServer.KeepNoRequests();
        return true;
    }();
    (void)s_fQuiet;
    if (nSize == 0)
        return 0;
    const int iStatus = pbData[0] == 0xFF ? 503 : 200;
    const std::string sPage(pbData + 1, pbData + nSize);
    s_oServer.SetRoute("/fax/passcode-status", fixtureprinter::Route{iStatus, sPage});
    bool fReady = false;
    bool fPasswordRequired = false;
    DeviceLink::QueryFaxPasscode(CVString(s_oServer.Address()), true, 2000, fReady,
                                 fPasswordRequired);
    qdfuzz::Check(!fReady || (iStatus == 200 && NamesReady(sPage)));
    qdfuzz::Check(fReady || !fPasswordRequired);
    // The request's connection ends before the fuzzer checks the input for
    // leaks.
    s_oServer.WaitForIdle(2000);
    return 0;
}
