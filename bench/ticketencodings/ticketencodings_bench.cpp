// The ticket readers refuse a document whose namespace declarations their
// count of its text cannot see, before the parser reads them: a delta in
// UTF-7 (each "xmlns" written in base64) or in EBCDIC, merged by the print
// system, and a ticket whose internal subset defaults N namespace
// declarations onto each of its N features, merged (ticketdefaults_bench
// loads it as a Print Schema document). N at 2,000, 20,000 and 200,000 (the last near the largest
// ticket that is read): the time of a refusal grows with the bytes at most,
// never with their square.
#include "platform/printsystem/printoeminterfaces.h"
#include "platform/printsystem/printticketmerge.h"
#include "ticketencodings/ticketdocuments.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <map>
#include <span>
#include <string>

namespace
{

using ticketdocuments::kFramework;
const std::string kBase = "<psf:PrintTicket version=\"1\" xmlns:psf=\"" + kFramework + "\"/>";

std::span<const BYTE> Bytes(const std::string& s)
{
    return {reinterpret_cast<const BYTE*>(s.data()), s.size()};
}

/// "<?xml" and the rest of the ASCII a delta's EBCDIC text needs, as code
/// page 037 writes them.
std::string Ebcdic(const std::string& s)
{
    std::string sOut;
    sOut.reserve(s.size());
    for (const char c : s)
    {
        const auto u = static_cast<unsigned char>(c);
        char cOut = '\x40';  // space
        if (u >= 'a' && u <= 'i')
            cOut = static_cast<char>(0x81 + (u - 'a'));
        else if (u >= 'j' && u <= 'r')
            cOut = static_cast<char>(0x91 + (u - 'j'));
        else if (u >= 's' && u <= 'z')
            cOut = static_cast<char>(0xA2 + (u - 's'));
        else if (u >= 'A' && u <= 'I')
            cOut = static_cast<char>(0xC1 + (u - 'A'));
        else if (u >= 'J' && u <= 'R')
            cOut = static_cast<char>(0xD1 + (u - 'J'));
        else if (u >= 'S' && u <= 'Z')
            cOut = static_cast<char>(0xE2 + (u - 'S'));
        else if (u >= '0' && u <= '9')
            cOut = static_cast<char>(0xF0 + (u - '0'));
        else
            switch (c)
            {
                case '<':
                    cOut = '\x4C';
                    break;
                case '>':
                    cOut = '\x6E';
                    break;
                case '?':
                    cOut = '\x6F';
                    break;
                case '=':
                    cOut = '\x7E';
                    break;
                case '"':
                    cOut = '\x7F';
                    break;
                case ':':
                    cOut = '\x7A';
                    break;
                case '/':
                    cOut = '\x61';
                    break;
                case '.':
                    cOut = '\x4B';
                    break;
                case '-':
                    cOut = '\x60';
                    break;
                default:
                    break;
            }
        sOut += cOut;
    }
    return sOut;
}

enum Shape : int
{
    UTF7 = 0,
    EBCDIC = 1,
    DEFAULTS = 2,
};

const std::string& DocumentOf(Shape eShape, std::int64_t iCount)
{
    static std::map<std::pair<int, std::int64_t>, std::string> s_map;
    auto [it, fNew] = s_map.try_emplace({eShape, iCount});
    if (!fNew)
        return it->second;
    std::string& s = it->second;
    if (eShape == DEFAULTS)
        return ticketdocuments::NamespaceDefaultsOf(iCount);
    const std::string sXmlns = eShape == UTF7 ? "+AHgAbQBsAG4Acw-" : "xmlns";
    std::string sText = std::string("<?xml version=\"1.0\" encoding=\"") +
                        (eShape == UTF7 ? "UTF-7" : "IBM037") +
                        "\"?><psf:PrintTicket version=\"1\" xmlns:psf=\"" + kFramework + "\"";
    for (std::int64_t i = 0; i < iCount; ++i)
        sText += " " + sXmlns + ":a" + std::to_string(i) + "=\"u\"";
    sText += "/>";
    s = eShape == EBCDIC ? Ebcdic(sText) : sText;
    return s;
}

void MergeRefused(benchmark::State& oState, Shape eShape)
{
    const std::string& sDelta = DocumentOf(eShape, oState.range(0));
    for (auto _ : oState)
    {
        platform::PrintTicketMerge oMerge;
        if (oMerge.Merge(Bytes(kBase), Bytes(sDelta), 2) != E_PRINTTICKET_FORMAT)
        {
            oState.SkipWithError("the delta was not refused");
            return;
        }
    }
    oState.SetBytesProcessed(oState.iterations() * static_cast<std::int64_t>(sDelta.size()));
}

void BM_MergeUtf7DeltaRefused(benchmark::State& oState)
{
    MergeRefused(oState, UTF7);
}

void BM_MergeEbcdicDeltaRefused(benchmark::State& oState)
{
    MergeRefused(oState, EBCDIC);
}

void BM_MergeNamespaceDefaultsRefused(benchmark::State& oState)
{
    MergeRefused(oState, DEFAULTS);
}

}  // namespace

BENCHMARK(BM_MergeUtf7DeltaRefused)
    ->Arg(2000)
    ->Arg(20000)
    ->Arg(200000)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MergeEbcdicDeltaRefused)
    ->Arg(2000)
    ->Arg(20000)
    ->Arg(200000)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MergeNamespaceDefaultsRefused)
    ->Arg(2000)
    ->Arg(20000)
    ->Arg(200000)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
