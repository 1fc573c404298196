// The test-automation record of the driver user interface's closing, written
// when the support library leaves a process that saw the automation switch:
// a process of its own, since only its exit runs the library's tear-down.
#include "environment/user.h"
#include "platform/registry/iregistrystore.h"
#include "utilities/debuggingandexceptions/testautomationsupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <vector>

extern char** environ;

namespace
{

constexpr const char16_t* s_pszFeature = u"UserPreferenceVerticalFeature";
constexpr const char16_t* s_pszPerformance = u"UserPreferenceVerticalFeature\\PerformanceData";

User DriverUser()
{
    return User(HKEY_CURRENT_USER, CVString(u"PrinterDriver"));
}

/// Runs this program's child half in a process of its own on this machine
/// root; answers its exit status, or -1.
int RunChild()
{
    std::vector<std::string> vsEnv;
    for (char** pp = environ; *pp; ++pp)
        vsEnv.emplace_back(*pp);
    vsEnv.push_back(std::string("QD_CLOSED_TICKS_CHILD_ROOT=") + std::getenv("QD_MACHINE_ROOT"));
    std::vector<char*> vpEnv;
    for (auto& s : vsEnv)
        vpEnv.push_back(s.data());
    vpEnv.push_back(nullptr);
    std::string sSelf = "/proc/self/exe", sFilter = "--gtest_filter=*ChildHalf";
    char* apArgs[] = {sSelf.data(), sFilter.data(), nullptr};
    pid_t pid = 0;
    if (posix_spawn(&pid, "/proc/self/exe", nullptr, nullptr, apArgs, vpEnv.data()) != 0)
        return -1;
    int iStatus = 0;
    if (waitpid(pid, &iStatus, 0) != pid || !WIFEXITED(iStatus))
        return -1;
    return WEXITSTATUS(iStatus);
}

// The driver's half: it starts with the switch as the parent left it, as a
// driver's initialisation does, opens no dialog and leaves.
TEST(ClosedTickCountAtExitTest, ChildHalf)
{
    const char* pszRoot = std::getenv("QD_CLOSED_TICKS_CHILD_ROOT");
    if (pszRoot == nullptr)
        GTEST_SKIP() << "started by TheLibrarysExitRecordsTheCloseOnlyWithTheSwitch";
    setenv("QD_MACHINE_ROOT", pszRoot, 1);
    platform::IRegistryStore::ReopenForTesting();
    TestAutomationSupport::IsTestAutomationEnabledWhenInitializingDriver();
    // Leaves here, on the parent's machine root, before the test program
    // would switch back to its own.
    std::exit(0);
}

TEST(ClosedTickCountAtExitTest, TheLibrarysExitRecordsTheCloseOnlyWithTheSwitch)
{
    if (std::getenv("QD_CLOSED_TICKS_CHILD_ROOT") != nullptr)
        GTEST_SKIP();
    for (const LONG lSwitch : {0, 1})
    {
        SCOPED_TRACE(lSwitch);
        ASSERT_TRUE(DriverUser().StoreUserDataLongInRegistry(s_pszFeature, u"Automation", false,
                                                             lSwitch, true));
        ASSERT_EQ(RunChild(), 0);
        EXPECT_EQ(DriverUser().DoesUserDataExistInRegistry(s_pszPerformance,
                                                           u"DriverUIClosedTickCount", true, false),
                  lSwitch != 0);
    }
}

}  // namespace
