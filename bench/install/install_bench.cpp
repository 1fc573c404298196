// The install's file work, counted: the sample package is seeded into a fresh
// machine root, the host installs the demo printer ("qdhost printer add", as
// the demo's first step does) under "strace -f -c", and the calls are read from
// strace's summary. Reported: the fsync calls and renames (a settings file
// saved once per logical save), the failing path look-ups (opens and stats
// that find nothing) and every stat. The counts do not depend on the load.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace
{

struct SyscallCount
{
    long lCalls = 0;
    long lErrors = 0;
};

// The summary of "strace -c": "% time seconds usecs/call calls [errors] name".
std::map<std::string, SyscallCount> ReadSummary(const std::filesystem::path& oFile)
{
    std::map<std::string, SyscallCount> oCounts;
    std::ifstream oStream(oFile);
    for (std::string sLine; std::getline(oStream, sLine);)
    {
        std::istringstream oLine(sLine);
        std::vector<std::string> vsWords;
        for (std::string sWord; oLine >> sWord;)
            vsWords.push_back(sWord);
        if ((vsWords.size() != 5 && vsWords.size() != 6) || vsWords.back() == "total" ||
            vsWords.front().find_first_not_of("0123456789.") != std::string::npos)
            continue;
        SyscallCount& oCount = oCounts[vsWords.back()];
        oCount.lCalls += std::atol(vsWords[3].c_str());
        if (vsWords.size() == 6)
            oCount.lErrors += std::atol(vsWords[4].c_str());
    }
    return oCounts;
}

std::string Quoted(const std::string& s)
{
    std::string sQuoted = "'";
    for (const char c : s)
        sQuoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return sQuoted + "'";
}

void BM_PrinterAddFileWork(benchmark::State& oState)
{
    if (std::system("strace -V > /dev/null 2>&1") != 0)
    {
        oState.SkipWithError("strace is not installed");
        return;
    }
    std::string sTemplate = (std::filesystem::temp_directory_path() / "qdinstall-XXXXXX").native();
    if (::mkdtemp(sTemplate.data()) == nullptr)
    {
        oState.SkipWithError("no temporary folder");
        return;
    }
    const std::filesystem::path oFolder = sTemplate;
    const std::filesystem::path oRoot = oFolder / "root";
    const std::filesystem::path oSummary = oFolder / "strace.txt";
    std::map<std::string, SyscallCount> oCounts;
    for (auto _ : oState)
    {
        oState.PauseTiming();
        std::filesystem::remove_all(oRoot);
        const std::string sSeed = "QD_MACHINE_ROOT=" + Quoted(oRoot.native()) + " " +
                                  Quoted(QD_SEED_PROGRAM) + " " + Quoted(QD_SAMPLE_SEED) +
                                  " > /dev/null";
        if (std::system(sSeed.c_str()) != 0)
        {
            oState.SkipWithError("seeding the machine root failed");
            break;
        }
        oState.ResumeTiming();
        const std::string sAdd = "strace -f -c -o " + Quoted(oSummary.native()) + " " +
                                 Quoted(QD_HOST_PROGRAM) + " --root " + Quoted(oRoot.native()) +
                                 " printer add 'Velkor Demo Printer' --driver 'Velkor Universal "
                                 "Printer Driver XPS' --port IP_127.0.0.1 > /dev/null";
        if (std::system(sAdd.c_str()) != 0)
        {
            oState.SkipWithError("qdhost printer add failed");
            break;
        }
        oCounts = ReadSummary(oSummary);
    }
    std::filesystem::remove_all(oFolder);

    long lFailedLookups = 0;
    long lStats = 0;
    for (const char* pszCall : {"openat", "open", "newfstatat", "stat", "lstat", "statx", "access",
                                "faccessat", "faccessat2"})
    {
        lFailedLookups += oCounts[pszCall].lErrors;
        if (std::string(pszCall).find("stat") != std::string::npos)
            lStats += oCounts[pszCall].lCalls;
    }
    oState.counters["fsync"] =
        static_cast<double>(oCounts["fsync"].lCalls + oCounts["fdatasync"].lCalls);
    oState.counters["rename"] = static_cast<double>(
        oCounts["rename"].lCalls + oCounts["renameat"].lCalls + oCounts["renameat2"].lCalls);
    oState.counters["failed_lookups"] = static_cast<double>(lFailedLookups);
    oState.counters["stats"] = static_cast<double>(lStats);
}
BENCHMARK(BM_PrinterAddFileWork)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
