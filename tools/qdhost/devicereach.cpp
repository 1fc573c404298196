/*
 * Sends a single SNMP Get for the up-time object to the host behind a print-system port. An answer
 * ends the check quietly; silence becomes an exit status and an error text built from the
 * endpoints and the elapsed time.
 */
#include "qdhost/devicereach.h"

#include "deviceinterface/deviceendpoints.h"
#include "deviceinterface/snmpsession.h"
#include "qdhost/qdhost.h"
#include "utilities/utilitiesdll/cvstring.h"

#include <chrono>
#include <cstdio>

namespace qdhost
{

int ReportIfUnreachable(const std::string& sCommand, const CVString& sPort)
{
    const DeviceEndpoints oEndpoints(sPort);
    const auto oStart = std::chrono::steady_clock::now();
    bool fAnswered = false;
    {
        // The session lives only in this block, so its teardown is finished, and counted in the
        // wait, before the time is taken.
        SnmpSession oSession(nullptr, CVString(), oEndpoints.SnmpAddress(oEndpoints.GetHost()));
        SimpleOID oUpTime = SnmpSession::Object(CVString(u"1.3.6.1.2.1.1.3.0"));
        fAnswered = oSession.Get(oUpTime);
    }
    if (fAnswered)
        return kExitDone;
    const double dWaited =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - oStart).count();
    char achWaited[32];
    std::snprintf(achWaited, sizeof achWaited, "%.1f", dWaited);
    return ReportError(kExitUnreachable, sCommand,
                       "no device answered at " + Text(oEndpoints.GetHost()) + " port " +
                           std::to_string(oEndpoints.GetSnmpPort()) + " (SNMP, waited " +
                           achWaited + " s)");
}

}  // namespace qdhost
