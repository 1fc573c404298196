// The device interface's construction, which runs whenever a data model of
// the printer is built:
// - against the fixture printer's morvane agent with warm caches (the
//   printer identified once before, so that every cached answer exists),
//   against the bare identification: the same SNMP gets (system object,
//   description, name, device description) made through net-snmp alone
//   (ratio target: at most 3);
// - the time to give up on an unreachable printer (its port names a loopback
//   port where nothing answers), recorded without a goal.
#include "deviceinterface/deviceinterface.h"
#include "deviceinterface/fixtureprinterbench.h"
#include "support/loopbackport.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <net-snmp/net-snmp-config.h>
#include <net-snmp/net-snmp-includes.h>
#include <string>

namespace
{

constexpr const char16_t* kPort = u"IP_bench";

/// A printer whose product data know the morvane agent's system object, on a
/// port that names `iSnmpPort` of loopback; its product data.
std::unique_ptr<ProductData> BenchPrinter(int iSnmpPort)
{
    static const bool s_fSeeded = []
    {
        bench::SeedFixturePrinter(
            "deviceinterfacestartbench",
            "Model: Velkor Status Net, 1.3.6.1.4.1.58812.2.31\nFAMPATH: STAT\n");
        return true;
    }();
    (void)s_fSeeded;
    bench::PointPort(kPort, iSnmpPort);
    return bench::FixtureProduct();
}

std::unique_ptr<DeviceInterface> NewInterface(ProductData& oProduct)
{
    return std::make_unique<DeviceInterface>(CVString(u"Office"), CVString(kPort),
                                             oProduct.GetAssociatedPrinterHandle(),
                                             DeviceInterface::BIDI_REDUCED, 1, &oProduct, nullptr,
                                             CVString(u"public"), CVString(u"public"), false);
}

void BM_ConstructionWithWarmCaches(benchmark::State& oState)
{
    std::unique_ptr<ProductData> poProduct = BenchPrinter(bench::MorvaneAgent().Port());
    // The first construction identifies the printer and fills the caches.
    if (NewInterface(*poProduct)->GetDetectionState() != DeviceInterface::s_iIdentified)
    {
        oState.SkipWithError("the fixture printer was not identified");
        return;
    }
    for (auto _ : oState)
        benchmark::DoNotOptimize(NewInterface(*poProduct));
}
BENCHMARK(BM_ConstructionWithWarmCaches)->Unit(benchmark::kMillisecond);

/// One GET of `pszOid` in the open session; true when it was answered.
bool Get(netsnmp_session* poSession, const char* pszOid)
{
    oid aoOid[MAX_OID_LEN];
    size_t cOid = MAX_OID_LEN;
    if (read_objid(pszOid, aoOid, &cOid) == 0)
        return false;
    netsnmp_pdu* poRequest = snmp_pdu_create(SNMP_MSG_GET);
    snmp_add_null_var(poRequest, aoOid, cOid);
    netsnmp_pdu* poResponse = nullptr;
    const int iStatus = snmp_synch_response(poSession, poRequest, &poResponse);
    const bool fAnswered =
        iStatus == STAT_SUCCESS && poResponse != nullptr && poResponse->errstat == SNMP_ERR_NOERROR;
    if (poResponse != nullptr)
        snmp_free_pdu(poResponse);
    return fAnswered;
}

void BM_BareIdentificationThroughNetSnmp(benchmark::State& oState)
{
    init_snmp("deviceinterfacestartbench");
    for (auto _ : oState)
    {
        netsnmp_session* poSession = bench::OpenBareMorvaneSession();
        if (poSession == nullptr)
        {
            oState.SkipWithError("no session");
            break;
        }
        bool fAll = true;
        for (const char* pszOid : {".1.3.6.1.2.1.1.2.0", ".1.3.6.1.2.1.1.1.0", ".1.3.6.1.2.1.1.5.0",
                                   ".1.3.6.1.2.1.25.3.2.1.3.1"})
            fAll = Get(poSession, pszOid) && fAll;
        snmp_close(poSession);
        if (!fAll)
        {
            oState.SkipWithError("the fixture printer did not answer");
            break;
        }
    }
}
BENCHMARK(BM_BareIdentificationThroughNetSnmp)->Unit(benchmark::kMillisecond);

void BM_GiveUpOnAnUnreachablePrinter(benchmark::State& oState)
{
    // A loopback port where nothing listens: every request times out.
    std::unique_ptr<ProductData> poProduct = BenchPrinter(loopbackport::FreePort(SOCK_DGRAM));
    for (auto _ : oState)
        benchmark::DoNotOptimize(NewInterface(*poProduct));
}
BENCHMARK(BM_GiveUpOnAnUnreachablePrinter)->Unit(benchmark::kMillisecond)->Iterations(2);

}  // namespace
