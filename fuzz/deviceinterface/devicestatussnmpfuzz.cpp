// Fuzz target of the SNMP status reader's handling of a printer's answers:
// the reader of a printer of each controller family (the first byte chooses
// it) walks the alert, supply, input and location tables and the directory
// servers of an agent of this process on a loopback port, which answers
// every request from the rest of the input (its form: qdlink/snmpagent.h).
// Whatever it answers, the record's lists stay within their bounds and every
// level is a percentage or one of the unknown marks.
#include "deviceinterface/devicestatussnmp.h"
#include "deviceinterface/fuzzstatusprinter.h"
#include "fuzzmachineroot.h"
#include "qdlink/snmpagent.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

namespace
{

void Check(bool bCondition)
{
    if (!bCondition)
        std::abort();
}

/// The reader with its download reachable.
class Reader final : public DeviceStatusSNMP
{
public:
    Reader() : DeviceStatusSNMP(nullptr, CVString(), CVString(), s_ullReadStatus)
    {
        SetProductTexts(CVString(u"ENU"), CVString(u"Ready to print"));
        SetRequestTimeout(20);
    }
    ~Reader() override { ShutDownThreads(); }
    bool Download() { return Update(); }
};

bool IsLevel(LONG l)
{
    return (l >= 0 && l <= 100) || (l >= -3 && l < 0);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* pbData, std::size_t nSize)
{
    qdfuzz::EnsureMachineRoot("devicestatussnmp");
    static qdfuzz::SnmpAgent s_oAgent;
    static const char* const s_apszFamilies[] = {"Q", "M", "B", "T"};
    if (nSize == 0)
        return 0;
    const std::size_t iFamily = pbData[0] % 4;
    qdfuzz::StatusPrinter& oPrinter =
        qdfuzz::PrinterOfFamily(s_apszFamilies[iFamily], s_oAgent.Port());
    s_oAgent.SetInput(pbData + 1, nSize - 1);

    Reader oReader;
    oReader.Initialize(TERMINATION_MODE_CACHE_ONLY, CVString(u"127.0.0.1"), oPrinter.Product(),
                       false);
    oReader.Download();
    oReader.GetLDAPServerData();
    const DeviceStatusRecord o = oReader.GetRecord();
    Check(o.voTrays.size() <= 9);
    for (const LONG l : {o.lBlackLevel, o.lCyanLevel, o.lMagentaLevel, o.lYellowLevel})
        Check(IsLevel(l));
    return 0;
}
