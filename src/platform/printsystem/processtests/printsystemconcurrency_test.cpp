// Two processes change one printer at the same moment: every write of both
// survives, and the job numbers they take stay unique.
#include "platform/printsystem/printsystem.h"
#include "support/printsystemseed_testsupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <set>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

// POSIX leaves this declaration to the program; the parent copies the list to build the second
// process's environment.
extern char** environ;

namespace platform
{
namespace
{

// Both processes run with the same count, so the parent can expect exactly 150 job numbers from
// the child and 300 values and 300 jobs in the end.
constexpr int kWrites = 150;

/// Writes kWrites values named "<tag>-<n>" and starts kWrites jobs; returns
/// the job numbers.
std::vector<DWORD> WriteAndStartJobs(const std::u16string& sTag)
{
    std::vector<DWORD> vdw;
    HANDLE h = nullptr;
    PRINTER_DEFAULTSW oAll{nullptr, nullptr, PRINTER_ALL_ACCESS};
    EXPECT_EQ(OpenPrinter(u"Shared", &h, &oAll), ERROR_SUCCESS);
    for (int i = 0; i < kWrites; ++i)
    {
        // The tag keeps the two processes' names apart ("parent-0", "child-0"): neither overwrites
        // the other's value, so a count below 300 can only mean a lost write.
        std::u16string sName = sTag + u"-";
        for (char c : std::to_string(i))
            sName += static_cast<char16_t>(c);
        const DWORD dw = static_cast<DWORD>(i);
        EXPECT_EQ(SetPrinterDataEx(h, u"PrinterDriverData", sName.c_str(), REG_DWORD,
                                   reinterpret_cast<const BYTE*>(&dw), 4),
                  ERROR_SUCCESS);
        DWORD dwJob = 0;
        EXPECT_EQ(StartDocPrinter(h, sName.c_str(), nullptr, &dwJob), ERROR_SUCCESS);
        vdw.push_back(dwJob);
    }
    ClosePrinter(h);
    return vdw;
}

// The second process's half; runs only when the first one starts it.
TEST(PrintSystemConcurrencyTest, ChildHalf)
{
    // The variable doubles as the switch and as the path for the answer, so an ordinary run of the
    // whole test program skips this half.
    const char* pszFile = std::getenv("QD_PRINTSYSTEM_CHILD_OUTPUT");
    if (!pszFile)
        GTEST_SKIP() << "started by TwoProcessesWriteOnePrinterAtOnce";
    // The test program gave this process a fresh machine root; share the first's.
    setenv("QD_MACHINE_ROOT", std::getenv("QD_PRINTSYSTEM_CHILD_ROOT"), 1);
    std::vector<DWORD> vdw = WriteAndStartJobs(u"child");
    FILE* pf = std::fopen(pszFile, "w");
    ASSERT_NE(pf, nullptr);
    for (DWORD dw : vdw)
        std::fprintf(pf, "%u\n", dw);
    std::fclose(pf);
}

TEST(PrintSystemConcurrencyTest, TwoProcessesWriteOnePrinterAtOnce)
{
    if (std::getenv("QD_PRINTSYSTEM_CHILD_OUTPUT"))
        GTEST_SKIP();
    ASSERT_NO_FATAL_FAILURE(seedtest::Seed(R"([driver "D"]
"Driver"="d.dll"
"Data File"="d.gpd"
"Configuration File"="d.dll"
[printer "Shared"]
"Driver"="D"
"Port"="FILE:"
)"));

    const std::string sOutput = std::string(std::getenv("QD_MACHINE_ROOT")) + "/child-jobs.txt";
    std::vector<std::string> vsEnv;
    for (char** pp = environ; *pp; ++pp)
        vsEnv.emplace_back(*pp);
    // The child finds its output file and the shared root through these two entries, added after
    // the copied environment.
    vsEnv.push_back("QD_PRINTSYSTEM_CHILD_OUTPUT=" + sOutput);
    vsEnv.push_back(std::string("QD_PRINTSYSTEM_CHILD_ROOT=") + std::getenv("QD_MACHINE_ROOT"));
    // Pointers are taken only once vsEnv is complete: a further push_back could move its strings
    // and leave these dangling. The list ends with a null, as posix_spawn requires.
    std::vector<char*> vpEnv;
    vpEnv.reserve(vsEnv.size() + 1);
    for (auto& s : vsEnv)
        vpEnv.push_back(s.data());
    vpEnv.push_back(nullptr);
    std::string sSelf = "/proc/self/exe", sFilter = "--gtest_filter=*ChildHalf";
    char* apArgs[] = {sSelf.data(), sFilter.data(), nullptr};
    pid_t pid = 0;
    // Within the child the path still names this same test program; the filter narrows its run to
    // ChildHalf. posix_spawn answers the error number itself, hence the comparison with 0.
    ASSERT_EQ(posix_spawn(&pid, "/proc/self/exe", nullptr, nullptr, apArgs, vpEnv.data()), 0);

    // Runs before the wait, so that both loops work on the printer at the same time.
    std::vector<DWORD> vdwOwn = WriteAndStartJobs(u"parent");
    int iStatus = 0;
    ASSERT_EQ(waitpid(pid, &iStatus, 0), pid);
    ASSERT_TRUE(WIFEXITED(iStatus));
    // A failed expectation in the child makes its test program exit with a nonzero code, which
    // surfaces here.
    ASSERT_EQ(WEXITSTATUS(iStatus), 0);

    std::set<DWORD> setJobs(vdwOwn.begin(), vdwOwn.end());
    FILE* pf = std::fopen(sOutput.c_str(), "r");
    ASSERT_NE(pf, nullptr);
    unsigned uJob = 0;
    int cChild = 0;
    while (std::fscanf(pf, "%u", &uJob) == 1)
    {
        EXPECT_TRUE(setJobs.insert(uJob).second) << "job " << uJob << " was given out twice";
        ++cChild;
    }
    std::fclose(pf);
    EXPECT_EQ(cChild, kWrites);

    HANDLE h = nullptr;
    ASSERT_EQ(OpenPrinter(u"Shared", &h, nullptr), ERROR_SUCCESS);
    DWORD cb = 0, cValues = 0;
    // Called without a buffer just to learn the size in cb; its result is not checked, and the
    // second call must succeed.
    EnumPrinterDataEx(h, u"PrinterDriverData", nullptr, 0, &cb, &cValues);
    std::vector<BYTE> vb(cb);
    ASSERT_EQ(EnumPrinterDataEx(h, u"PrinterDriverData", vb.data(), cb, &cb, &cValues),
              ERROR_SUCCESS);
    EXPECT_EQ(cValues, 2u * kWrites) << "no write of either process is lost";
    EnumJobs(h, 0, 100000, 1, nullptr, 0, &cb, &cValues);
    vb.assign(cb, 0);
    ASSERT_EQ(EnumJobs(h, 0, 100000, 1, vb.data(), cb, &cb, &cValues), ERROR_SUCCESS);
    EXPECT_EQ(cValues, 2u * kWrites);
    ClosePrinter(h);
}

}  // namespace
}  // namespace platform
