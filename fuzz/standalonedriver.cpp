// Driver for fuzz targets built without libFuzzer. It replays every file of the
// corpus folders given on the command line, then feeds mutated inputs (bit
// flips, byte changes, truncation, splices of corpus entries, tokens of the
// -dict= file in libFuzzer's format, and random bytes) until -max_total_time
// seconds have passed; -max_total_time=0 only replays, as the CTest entries
// do, so that a failure there repeats. Run under the sanitizers, a crash
// or a sanitizer report fails the run; the seed is printed so a failure can be
// replayed with -seed=N.
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <random>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* pbData, std::size_t cbData);

namespace
{

using Bytes = std::vector<std::uint8_t>;

Bytes ReadFile(const std::filesystem::path& oPath)
{
    std::ifstream oStream(oPath, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(oStream), std::istreambuf_iterator<char>());
}

void Run(const Bytes& vbInput)
{
    // A copy of exactly the input's size, so that a read past its end is caught.
    std::unique_ptr<std::uint8_t[]> pbCopy(new std::uint8_t[vbInput.empty() ? 1 : vbInput.size()]);
    if (!vbInput.empty())
        std::memcpy(pbCopy.get(), vbInput.data(), vbInput.size());
    LLVMFuzzerTestOneInput(pbCopy.get(), vbInput.size());
}

// The tokens of a dictionary: each line `name="value"` or `"value"`, with the
// escapes \\, \" and \xNN; '#' starts a comment line.
std::vector<Bytes> ReadDictionary(const std::filesystem::path& oPath)
{
    std::vector<Bytes> vTokens;
    std::ifstream oStream(oPath);
    for (std::string sLine; std::getline(oStream, sLine);)
    {
        const std::size_t iOpen = sLine.find('"');
        const std::size_t iClose = sLine.rfind('"');
        if (sLine.empty() || sLine[0] == '#' || iOpen == std::string::npos || iClose <= iOpen)
            continue;
        Bytes vbToken;
        for (std::size_t i = iOpen + 1; i < iClose; ++i)
        {
            if (sLine[i] == '\\' && i + 1 < iClose)
            {
                ++i;
                if (sLine[i] == 'x' && i + 2 < iClose)
                {
                    vbToken.push_back(
                        static_cast<std::uint8_t>(std::stoi(sLine.substr(i + 1, 2), nullptr, 16)));
                    i += 2;
                    continue;
                }
            }
            vbToken.push_back(static_cast<std::uint8_t>(sLine[i]));
        }
        if (!vbToken.empty())
            vTokens.push_back(std::move(vbToken));
    }
    return vTokens;
}

Bytes Mutate(const std::vector<Bytes>& vCorpus, const std::vector<Bytes>& vTokens,
             std::mt19937_64& oRandom)
{
    std::uniform_int_distribution<int> oKind(0, vTokens.empty() ? 6 : 7);
    Bytes vbInput = vCorpus.empty() ? Bytes{} : vCorpus[oRandom() % vCorpus.size()];
    const int iSteps = 1 + static_cast<int>(oRandom() % 8);
    for (int iStep = 0; iStep < iSteps; ++iStep)
    {
        switch (oKind(oRandom))
        {
            case 0:  // flip a bit
                if (!vbInput.empty())
                    vbInput[oRandom() % vbInput.size()] ^=
                        static_cast<std::uint8_t>(1u << (oRandom() % 8));
                break;
            case 1:  // set a byte to an interesting value
                if (!vbInput.empty())
                {
                    static const std::uint8_t s_abInteresting[] = {0,    1,    0x7F, 0x80,
                                                                   0xFF, 0xFE, 0x20};
                    vbInput[oRandom() % vbInput.size()] =
                        s_abInteresting[oRandom() % sizeof(s_abInteresting)];
                }
                break;
            case 2:  // truncate
                if (!vbInput.empty())
                    vbInput.resize(oRandom() % vbInput.size());
                break;
            case 3:  // insert random bytes
            {
                const std::size_t cbInsert = 1 + oRandom() % 16;
                const std::size_t iAt = vbInput.empty() ? 0 : oRandom() % (vbInput.size() + 1);
                Bytes vbNew(cbInsert);
                for (auto& b : vbNew)
                    b = static_cast<std::uint8_t>(oRandom());
                vbInput.insert(vbInput.begin() + static_cast<std::ptrdiff_t>(iAt), vbNew.begin(),
                               vbNew.end());
                break;
            }
            case 4:  // splice with another corpus entry
                if (!vCorpus.empty())
                {
                    const Bytes& vbOther = vCorpus[oRandom() % vCorpus.size()];
                    if (!vbOther.empty())
                    {
                        const std::size_t iFrom = oRandom() % vbOther.size();
                        const std::size_t iAt = vbInput.empty() ? 0 : oRandom() % vbInput.size();
                        vbInput.resize(iAt);
                        vbInput.insert(vbInput.end(),
                                       vbOther.begin() + static_cast<std::ptrdiff_t>(iFrom),
                                       vbOther.end());
                    }
                }
                break;
            case 5:  // overwrite four bytes with a large or small 32-bit number
                if (vbInput.size() >= 4)
                {
                    static const std::uint32_t s_auiValues[] = {
                        0, 1, 0x7FFFFFFF, 0x80000000, 0xFFFFFFFF, 0xFFFF, 0x10000};
                    const std::uint32_t uiValue = s_auiValues[oRandom() % 7];
                    const std::size_t iAt = oRandom() % (vbInput.size() - 3);
                    std::memcpy(&vbInput[iAt], &uiValue, 4);
                }
                break;
            case 7:  // insert a token of the dictionary
            {
                const Bytes& vbToken = vTokens[oRandom() % vTokens.size()];
                const std::size_t iAt = vbInput.empty() ? 0 : oRandom() % (vbInput.size() + 1);
                vbInput.insert(vbInput.begin() + static_cast<std::ptrdiff_t>(iAt), vbToken.begin(),
                               vbToken.end());
                break;
            }
            default:  // fresh random bytes
            {
                Bytes vbNew(oRandom() % 256);
                for (auto& b : vbNew)
                    b = static_cast<std::uint8_t>(oRandom());
                vbInput = std::move(vbNew);
                break;
            }
        }
    }
    if (vbInput.size() > 1 << 20)
        vbInput.resize(1 << 20);
    return vbInput;
}

}  // namespace

int main(int argc, char** argv)
{
    double dSeconds = 10;
    std::uint64_t uiSeed = std::random_device{}();
    std::vector<Bytes> vCorpus;
    std::vector<Bytes> vTokens;
    for (int i = 1; i < argc; ++i)
    {
        const std::string sArg = argv[i];
        if (sArg.rfind("-dict=", 0) == 0)
            vTokens = ReadDictionary(sArg.substr(6));
        else if (sArg.rfind("-max_total_time=", 0) == 0)
            dSeconds = std::atof(sArg.c_str() + 16);
        else if (sArg.rfind("-seed=", 0) == 0)
            uiSeed = std::strtoull(sArg.c_str() + 6, nullptr, 10);
        else if (std::filesystem::is_directory(sArg))
        {
            // In name order, so that a replay runs the same inputs in the same
            // order on every machine.
            std::vector<std::filesystem::path> voFiles;
            for (const auto& oEntry : std::filesystem::directory_iterator(sArg))
                if (oEntry.is_regular_file())
                    voFiles.push_back(oEntry.path());
            std::sort(voFiles.begin(), voFiles.end());
            for (const auto& oFile : voFiles)
                vCorpus.push_back(ReadFile(oFile));
        }
        else if (std::filesystem::is_regular_file(sArg))
            vCorpus.push_back(ReadFile(sArg));
    }
    std::printf("standalone fuzz driver: %zu corpus entries, %zu tokens, %.0f s, -seed=%llu\n",
                vCorpus.size(), vTokens.size(), dSeconds, static_cast<unsigned long long>(uiSeed));
    std::fflush(stdout);

    for (const Bytes& vbEntry : vCorpus)
        Run(vbEntry);
    Run(Bytes{});

    std::mt19937_64 oRandom(uiSeed);
    const auto oEnd = std::chrono::steady_clock::now() + std::chrono::duration<double>(dSeconds);
    std::uint64_t uiRuns = 0;
    while (std::chrono::steady_clock::now() < oEnd)
    {
        Run(Mutate(vCorpus, vTokens, oRandom));
        ++uiRuns;
    }
    std::printf("standalone fuzz driver: %llu runs, no failure\n",
                static_cast<unsigned long long>(uiRuns));
    return 0;
}
