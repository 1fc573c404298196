// Fuzz target of the identification of the printer at the port over SNMP, as
// the device interface asks for it (BasicDeviceDetection, through the
// network library's PrintingDevice::GetIdentification): the status printer's
// port sends the requests to an agent of this process on a loopback port,
// which answers every request from the input (its form: qdlink/snmpagent.h).
// Whatever the agent answers, a printer identified has a system object
// identifier in dotted form without a leading dot, and its texts fit the
// network library's fields.
#include "deviceinterface/basicdevicedetection.h"
#include "deviceinterface/fuzzstatusprinter.h"
#include "fuzzsupport.h"
#include "qdlink/snmpagent.h"

#include <cstddef>
#include <cstdint>
#include <memory>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* pbData, std::size_t nSize)
{
    qdfuzz::EnsureMachineRoot("deviceidentity");
    static qdfuzz::SnmpAgent s_oAgent;
    static qdfuzz::StatusPrinter s_oPrinter("Q", s_oAgent.Port());
    s_oAgent.SetInput(pbData, nSize);
    BasicDeviceDetection oDetection{CVString()};
    oDetection.Initialize(TERMINATION_MODE_ONCE, CVString(u"127.0.0.1"), s_oPrinter.Product(),
                          false);
    if (!oDetection.IsIdentified())
        return 0;
    const CVString& sOid = oDetection.GetSysObjectID();
    qdfuzz::Check(!sOid.IsEmpty() && sOid[0] != u'.');
    qdfuzz::Check(sOid.GetLength() < 1024 && oDetection.GetModelName().GetLength() < 1024);
    return 0;
}
