// One SNMP status cycle of the device status object (the poll runs every
// three seconds) against the fixture printer's morvane agent (ten inputs,
// four supplies, the alert table), against a bare net-snmp session sending
// the same requests to the same agent: the requests of one cycle are taken
// from the wire once (through a relay on loopback) and sent again, one
// request PDU of the same command and objects each, through net-snmp alone
// (ratio target: at most 1.3).
#include "deviceinterface/devicestatussnmp.h"
#include "deviceinterface/fixtureprinterbench.h"
#include "support/loopbackport.h"

#include <benchmark/benchmark.h>

#include <arpa/inet.h>
#include <atomic>
#include <cstring>
#include <memory>
#include <net-snmp/net-snmp-config.h>
#include <net-snmp/net-snmp-includes.h>
#include <netinet/in.h>
#include <poll.h>
#include <string>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace
{

constexpr const char16_t* kPort = u"IP_bench";
constexpr const char16_t* kRelayPort = u"IP_relay";

/// The device status object with one cycle reachable.
class BenchReader final : public DeviceStatusSNMP
{
public:
    BenchReader() : DeviceStatusSNMP(nullptr, CVString(), CVString(), s_ullReadStatus)
    {
        SetProductTexts(CVString(u"ENU"), CVString(u"Ready to print"));
    }
    ~BenchReader() override { ShutDownThreads(); }
    bool Cycle() { return Update(); }
};

/// A printer of the morvane family with four supplies; its product data.
ProductData& Product()
{
    static const std::unique_ptr<ProductData> s_poProduct = []
    {
        bench::SeedFixturePrinter("snmpcyclebench",
                                  "CONTROLLERFAMILY: M\nTONERTYPE: ColorKCMY_Order\n");
        bench::PointPort(kPort, bench::MorvaneAgent().Port());
        return bench::FixtureProduct();
    }();
    return *s_poProduct;
}

std::unique_ptr<BenchReader> NewReader(const char16_t* pszPort)
{
    auto po = std::make_unique<BenchReader>();
    po->Initialize(TERMINATION_MODE_CACHE_ONLY, CVString(pszPort), &Product(), false);
    return po;
}

/// One request of a cycle: its command and objects.
struct Request
{
    int iCommand = 0;
    std::vector<std::vector<oid>> vvObjects;
};

/// The requests of one cycle, read off the wire: the reader talks to a relay
/// that hands each datagram on to the agent and its answer back.
std::vector<Request> RecordCycle()
{
    const int iClient = ::socket(AF_INET, SOCK_DGRAM, 0);
    const int iClientPort = loopbackport::BindToLoopback(iClient);
    const int iUpstream = ::socket(AF_INET, SOCK_DGRAM, 0);
    loopbackport::BindToLoopback(iUpstream);
    sockaddr_in oAgent = {};
    oAgent.sin_family = AF_INET;
    oAgent.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    oAgent.sin_port = htons(static_cast<uint16_t>(bench::MorvaneAgent().Port()));
    std::vector<std::vector<u_char>> vvDatagrams;
    std::atomic<bool> fStop{false};
    std::thread oRelay(
        [&]
        {
            std::vector<u_char> vBuffer(65536);
            while (!fStop)
            {
                pollfd oPoll{iClient, POLLIN, 0};
                if (::poll(&oPoll, 1, 50) <= 0)
                    continue;
                sockaddr_in oFrom = {};
                socklen_t cbFrom = sizeof oFrom;
                const ssize_t cb = ::recvfrom(iClient, vBuffer.data(), vBuffer.size(), 0,
                                              reinterpret_cast<sockaddr*>(&oFrom), &cbFrom);
                if (cb <= 0)
                    continue;
                vvDatagrams.emplace_back(vBuffer.begin(), vBuffer.begin() + cb);
                ::sendto(iUpstream, vBuffer.data(), static_cast<size_t>(cb), 0,
                         reinterpret_cast<sockaddr*>(&oAgent), sizeof oAgent);
                pollfd oAnswer{iUpstream, POLLIN, 0};
                if (::poll(&oAnswer, 1, 2000) <= 0)
                    continue;
                const ssize_t cbAnswer = ::recv(iUpstream, vBuffer.data(), vBuffer.size(), 0);
                if (cbAnswer > 0)
                    ::sendto(iClient, vBuffer.data(), static_cast<size_t>(cbAnswer), 0,
                             reinterpret_cast<sockaddr*>(&oFrom), cbFrom);
            }
        });
    bench::PointPort(kRelayPort, iClientPort);
    NewReader(kRelayPort)->Cycle();
    fStop = true;
    oRelay.join();
    ::close(iClient);
    ::close(iUpstream);

    std::vector<Request> voRequests;
    for (std::vector<u_char>& v : vvDatagrams)
    {
        u_char achCommunity[256];
        size_t cbCommunity = sizeof achCommunity;
        long lVersion = 0;
        size_t cb = v.size();
        u_char* pb = snmp_comstr_parse(v.data(), &cb, achCommunity, &cbCommunity, &lVersion);
        if (pb == nullptr)
            continue;
        netsnmp_pdu* poPdu = snmp_pdu_create(0);
        if (snmp_pdu_parse(poPdu, pb, &cb) == 0)
        {
            Request o;
            o.iCommand = poPdu->command;
            for (netsnmp_variable_list* po = poPdu->variables; po != nullptr;
                 po = po->next_variable)
                o.vvObjects.emplace_back(po->name, po->name + po->name_length);
            voRequests.push_back(std::move(o));
        }
        snmp_free_pdu(poPdu);
    }
    return voRequests;
}

void BM_StatusCycle(benchmark::State& oState)
{
    std::unique_ptr<BenchReader> po = NewReader(kPort);
    if (!po->Cycle())
    {
        oState.SkipWithError("the fixture printer did not answer");
        return;
    }
    for (auto _ : oState)
        benchmark::DoNotOptimize(po->Cycle());
}
BENCHMARK(BM_StatusCycle)->Unit(benchmark::kMillisecond);

void BM_SameRequestsThroughNetSnmp(benchmark::State& oState)
{
    Product();
    const std::vector<Request> voRequests = RecordCycle();
    if (voRequests.empty())
    {
        oState.SkipWithError("no request was seen");
        return;
    }
    init_snmp("snmpcyclebench");
    for (auto _ : oState)
    {
        netsnmp_session* poSession = bench::OpenBareMorvaneSession();
        if (poSession == nullptr)
        {
            oState.SkipWithError("no session");
            break;
        }
        std::size_t cAnswered = 0;
        for (const Request& o : voRequests)
        {
            netsnmp_pdu* poRequest = snmp_pdu_create(o.iCommand);
            for (const std::vector<oid>& vObject : o.vvObjects)
                snmp_add_null_var(poRequest, vObject.data(), vObject.size());
            netsnmp_pdu* poResponse = nullptr;
            if (snmp_synch_response(poSession, poRequest, &poResponse) == STAT_SUCCESS)
                ++cAnswered;
            if (poResponse != nullptr)
                snmp_free_pdu(poResponse);
        }
        snmp_close(poSession);
        if (cAnswered != voRequests.size())
        {
            oState.SkipWithError("the fixture printer did not answer every request");
            break;
        }
    }
    oState.counters["requests"] = static_cast<double>(voRequests.size());
}
BENCHMARK(BM_SameRequestsThroughNetSnmp)->Unit(benchmark::kMillisecond);

}  // namespace
