// Two processes handing out custom-size form numbers at once get distinct ones.
#include "datamodel/pagesizes/pagesizedictionary.h"
#include "environment/user.h"
#include "platform/registry/registryapi.h"
#include "utilities/registry/registrykey.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <set>
#include <spawn.h>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace
{

/// A running claimer with the read end of its standard output.
struct Claimer
{
    // Stays -1 when the pipe or the spawn fails, which is what the test checks before it reads
    // anything.
    pid_t pid = -1;
    int iOutput = -1;
};

// Returns as soon as the child is spawned, without waiting for it, so that two claimers can run at
// the same time. The caller must hand the result to Finish, which closes the pipe and reaps the
// child.
Claimer Start(const char* pszPrefix, int nNames)
{
    Claimer oClaimer;
    int aiPipe[2];
    if (::pipe(aiPipe) != 0)
        return oClaimer;
    // In the child, the pipe's write end becomes standard output and the unused read end is
    // closed.
    posix_spawn_file_actions_t oActions;
    ::posix_spawn_file_actions_init(&oActions);
    ::posix_spawn_file_actions_adddup2(&oActions, aiPipe[1], STDOUT_FILENO);
    ::posix_spawn_file_actions_addclose(&oActions, aiPipe[0]);
    const std::string sCount = std::to_string(nNames);
    char* apszArgs[] = {const_cast<char*>(QD_FORM_ID_CLAIMER), const_cast<char*>(pszPrefix),
                        const_cast<char*>(sCount.c_str()), nullptr};
    if (::posix_spawn(&oClaimer.pid, QD_FORM_ID_CLAIMER, &oActions, nullptr, apszArgs, environ) !=
        0)
        oClaimer.pid = -1;
    ::posix_spawn_file_actions_destroy(&oActions);
    ::close(aiPipe[1]);
    // Only the read end is kept. The parent's write end had to be closed above, or the read loop
    // in Finish would never see end of file.
    oClaimer.iOutput = aiPipe[0];
    return oClaimer;
}

/// The numbers the claimer printed; false when it did not end well.
bool Finish(const Claimer& oClaimer, std::vector<int>& viNumbers)
{
    std::string sOutput;
    char achBuffer[4096];
    ssize_t n = 0;
    // Reads to end of file before waiting: a child blocked on a full pipe would never exit, and
    // waitpid would hang.
    while ((n = ::read(oClaimer.iOutput, achBuffer, sizeof achBuffer)) > 0)
        sOutput.append(achBuffer, static_cast<std::size_t>(n));
    ::close(oClaimer.iOutput);
    int iStatus = 0;
    // A claimer killed by a signal counts as failed, as does one with a nonzero exit status.
    if (::waitpid(oClaimer.pid, &iStatus, 0) != oClaimer.pid || !WIFEXITED(iStatus) ||
        WEXITSTATUS(iStatus) != 0)
        return false;
    std::istringstream oLines(sOutput);
    // Appends, so two calls with the same vector collect the numbers of both claimers in call
    // order.
    for (int i = 0; oLines >> i;)
        viNumbers.push_back(i);
    return true;
}

TEST(CustomFormIdsTest, TwoProcessesAtOnceGetDistinctNumbers)
{
    constexpr int s_nNames = 150;
    // Both are started before either is read, so their claims can overlap. The different prefixes
    // make 300 different names.
    const Claimer oFirst = Start("first-", s_nNames);
    const Claimer oSecond = Start("second-", s_nNames);
    ASSERT_GT(oFirst.pid, 0);
    ASSERT_GT(oSecond.pid, 0);
    std::vector<int> viNumbers;
    ASSERT_TRUE(Finish(oFirst, viNumbers));
    ASSERT_TRUE(Finish(oSecond, viNumbers));
    ASSERT_EQ(viNumbers.size(), 2u * s_nNames);

    // The set drops duplicates, so equal sizes prove that no number was given twice. With 300
    // distinct numbers, a lowest of first and a highest of first + 299 also leave no gaps. This
    // needs a per-user store in which no number was claimed before.
    const std::set<int> setNumbers(viNumbers.begin(), viNumbers.end());
    EXPECT_EQ(setNumbers.size(), viNumbers.size());
    EXPECT_EQ(*setNumbers.begin(), PageSizeDictionary::s_iFirstCustomFormId);
    EXPECT_EQ(*setNumbers.rbegin(), PageSizeDictionary::s_iFirstCustomFormId + 2 * s_nNames - 1);

    // The counter stands after the last number, and each name kept its own.
    const User oUser;
    RegistryKey oHive(oUser.GetHKEY(), false);
    RegistryKey oKey = RegistryKey::CreateRegistryKey(
        oHive,
        oUser.GetCurrentUserBasePath(false) + PageSizeDictionary::s_pszGeneratedCustomFormIdsKey,
        platform::KEY_READ, false);
    EXPECT_EQ(oKey.GetLongValue(PageSizeDictionary::s_pszNextCustomFormIdValue, 0),
              PageSizeDictionary::s_iFirstCustomFormId + 2 * s_nNames);
    // Index 7 belongs to "first-7" because the first claimer's output was collected first and it
    // prints its names in order from 0.
    EXPECT_EQ(PageSizeDictionary::GetCustomSizeMsId(CVString(u"first-7")), viNumbers[7]);
}

}  // namespace
