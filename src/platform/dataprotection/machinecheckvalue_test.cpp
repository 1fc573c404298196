/*
 * Checks that a machine check value passes only for its data, purpose and user, and that the
 * secret behind it is read, refused or made anew as the state of its file demands. Make and Passes
 * wrap the two calls, AsUser runs a body under another user's token, and SecretFile gives the real
 * path so that the tests can tamper with the file directly. A process keeps the secret after its
 * first successful use, so a test that changes the file or its folder calls ForgetProtectionKeys
 * before it looks for the effect. A failed load keeps nothing, and the next call goes to the disk
 * again.
 */
#include "platform/dataprotection/machinecheckvalue.h"

#include "platform/core/lasterror.h"
#include "platform/dataprotection/dataprotection.h"
#include "platform/files/file.h"
#include "platform/identity/identity.h"
#include "platform/paths/windowspath.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace
{

using Bytes = std::vector<std::uint8_t>;

const Bytes kData = {'S', 'e', 's', ':', '1'};

// Gives back an empty vector when no value could be made, since MakeMachineCheckValue clears its
// output first; tests that go on to use the bytes assert the size.
Bytes Make(std::u16string_view sPurpose, const Bytes& vbData)
{
    Bytes vbValue;
    EXPECT_EQ(platform::MakeMachineCheckValue(sPurpose, vbData, vbValue), TRUE);
    return vbValue;
}

// False means either a value that does not match or a secret that could not be loaded; only the
// last error tells the two apart.
bool Passes(std::u16string_view sPurpose, const Bytes& vbData, const Bytes& vbValue)
{
    return platform::TestMachineCheckValue(sPurpose, vbData, vbValue) == TRUE;
}

// The impersonation changes the result because the effective user's SID goes into the label from
// which the value's key is derived.
template <class Body>
void AsUser(const char16_t* pszName, DWORD dwUid, Body&& fnBody)
{
    HANDLE hToken = platform::CreateTokenHandle(platform::MakeLocalUserToken(pszName, dwUid));
    ASSERT_EQ(platform::ImpersonateLoggedOnUser(hToken), TRUE);
    fnBody();
    platform::RevertToSelf();
    platform::CloseTokenHandle(hToken);
}

std::filesystem::path SecretFile()
{
    std::filesystem::path o;
    EXPECT_EQ(platform::MapWindowsPath(platform::GetMachineSecretFilePath(), o), ERROR_SUCCESS);
    return o;
}

TEST(MachineCheckValueTest, AValuePassesOnlyForItsDataPurposeAndUser)
{
    const Bytes vbValue = Make(u"Cache", kData);
    ASSERT_EQ(vbValue.size(), platform::MACHINE_CHECK_VALUE_BYTES);
    EXPECT_EQ(Make(u"Cache", kData), vbValue) << "the same data gives the same value";
    EXPECT_TRUE(Passes(u"Cache", kData, vbValue));

    EXPECT_FALSE(Passes(u"Other", kData, vbValue));
    EXPECT_FALSE(Passes(u"Cache", Bytes{'S', 'e', 's', ':', '2'}, vbValue));
    // Values of 31 and 0 bytes fail on their length alone, before the secret is loaded.
    EXPECT_FALSE(Passes(u"Cache", kData, Bytes(vbValue.begin(), vbValue.end() - 1)));
    EXPECT_FALSE(Passes(u"Cache", kData, Bytes{}));
    for (std::size_t i = 0; i < vbValue.size(); ++i)
    {
        Bytes vbDamaged = vbValue;
        vbDamaged[i] ^= 0x80;
        EXPECT_FALSE(Passes(u"Cache", kData, vbDamaged)) << "byte " << i;
    }
    // Another user's value is not this user's, and the other way round.
    Bytes vbTheirs;
    AsUser(u"otheruser", 1077,
           [&]
           {
               vbTheirs = Make(u"Cache", kData);
               EXPECT_FALSE(Passes(u"Cache", kData, vbValue));
               EXPECT_TRUE(Passes(u"Cache", kData, vbTheirs));
           });
    EXPECT_NE(vbTheirs, vbValue);
    EXPECT_FALSE(Passes(u"Cache", kData, vbTheirs));
}

TEST(MachineCheckValueTest, TheSecretIsTheServicesAloneAndNeverReadThroughALink)
{
    // The secret is made on first use, so a value is asked for before the file is examined.
    Make(u"Cache", kData);
    const std::filesystem::path oSecret = SecretFile();
    struct stat oStat = {};
    ASSERT_EQ(::stat(oSecret.c_str(), &oStat), 0);
    EXPECT_EQ(oStat.st_mode & 0777, 0600u);
    EXPECT_EQ(oStat.st_size, 32);

    // No user's token opens it through the file services, nor lists its folder.
    for (const char16_t* pszUser : {u"", u"otheruser"})
    {
        SCOPED_TRACE(pszUser[0] == u'\0' ? "the process's user" : "another user");
        const auto Try = [&]
        {
            platform::File oFile;
            EXPECT_EQ(platform::File::Open(platform::GetMachineSecretFilePath(),
                                           platform::GENERIC_READ, platform::OPEN_EXISTING, oFile),
                      ERROR_ACCESS_DENIED);
            EXPECT_FALSE(oFile.IsOpen());
        };
        if (pszUser[0] == u'\0')
            Try();
        else
            AsUser(pszUser, 1077, Try);
    }

    // A secret file that others may read, or a link in its place, is refused.
    const Bytes vbValue = Make(u"Cache", kData);
    ::chmod(oSecret.c_str(), 0644);
    // Without this the kept secret would answer and the new mode would go unnoticed.
    platform::ForgetProtectionKeys();
    Bytes vbOut;
    // 0644 leaves read bits for group and others, which refuses the file before its size is looked
    // at. A refused file is not replaced, unlike a damaged one, so the old value passes again once
    // the mode is back to 0600.
    EXPECT_EQ(platform::MakeMachineCheckValue(u"Cache", kData, vbOut), FALSE);
    EXPECT_EQ(platform::GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
    EXPECT_FALSE(Passes(u"Cache", kData, vbValue));
    ::chmod(oSecret.c_str(), 0600);
    EXPECT_TRUE(Passes(u"Cache", kData, vbValue));

    platform::ForgetProtectionKeys();
    const std::filesystem::path oMoved = oSecret.parent_path() / "moved.key";
    std::filesystem::rename(oSecret, oMoved);
    std::filesystem::create_symlink(oMoved, oSecret);
    // The link is opened with O_NOFOLLOW and fails with an error other than ENOENT. It therefore
    // counts as refused, not as missing, and no new secret is made over it.
    EXPECT_EQ(platform::MakeMachineCheckValue(u"Cache", kData, vbOut), FALSE);
    EXPECT_FALSE(Passes(u"Cache", kData, vbValue));
    std::filesystem::remove(oSecret);
    std::filesystem::rename(oMoved, oSecret);
    EXPECT_TRUE(Passes(u"Cache", kData, vbValue));
}

TEST(MachineCheckValueTest, AnEmptyOrShortSecretLeftByACrashIsMadeAnew)
{
    const std::filesystem::path oSecret = SecretFile();
    // 31 is one byte short of a whole secret, the nearest miss of the size check.
    for (const std::size_t cb : {std::size_t{0}, std::size_t{31}})
    {
        SCOPED_TRACE(cb);
        platform::ForgetProtectionKeys();
        std::filesystem::create_directories(oSecret.parent_path());
        std::filesystem::remove(oSecret);
        {
            std::ofstream oFile(oSecret, std::ios::binary);
            oFile << std::string(cb, 'x');
        }
        // The mode has to be 0600 here: with any group or other bit the file would be refused, and
        // the short secret would never be made anew.
        std::filesystem::permissions(
            oSecret, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
        Bytes vbAlice;
        AsUser(u"alice", 1001, [&] { vbAlice = Make(u"Cache", kData); });
        ASSERT_EQ(vbAlice.size(), platform::MACHINE_CHECK_VALUE_BYTES);
        EXPECT_EQ(std::filesystem::file_size(oSecret), 32u);
        // The new secret is the one every later reader takes.
        platform::ForgetProtectionKeys();
        AsUser(u"alice", 1001, [&] { EXPECT_TRUE(Passes(u"Cache", kData, vbAlice)); });
        // Bob reads the same secret as alice; only his SID makes the value fail.
        AsUser(u"bob", 1002, [&] { EXPECT_FALSE(Passes(u"Cache", kData, vbAlice)); });
    }
}

TEST(MachineCheckValueTest, ProcessesThatMakeTheSecretTogetherAllUseTheOneThatStands)
{
    // Users of several processes ask at once on a machine without a secret;
    // each value they make passes in this process for its user.
    constexpr int kProcesses = 6;
    // aiStart is a starting gate on which nothing is written, and aiValues carries the results
    // back to the parent.
    int aiStart[2];
    int aiValues[2];
    ASSERT_EQ(::pipe(aiStart), 0);
    ASSERT_EQ(::pipe(aiValues), 0);
    std::vector<pid_t> vPids;
    for (int i = 0; i < kProcesses; ++i)
    {
        const pid_t pid = ::fork();
        if (pid == 0)
        {
            ::close(aiStart[1]);
            char ch = 0;
            // Blocks until every write end of the gate is closed, then returns 0 for end of file.
            // Each child must therefore close its own inherited copy first, or none would ever
            // start.
            if (::read(aiStart[0], &ch, 1) != 0)
                ::_exit(2);
            const std::u16string sName =
                u"user" + std::u16string(1, static_cast<char16_t>(u'a' + i));
            platform::SetProcessToken(platform::MakeLocalUserToken(sName, 1100 + i));
            Bytes vbValue;
            // An EXPECT in a child would be recorded only in the child's copy of the test state,
            // so a child reports by exit code: 2 for the gate, 1 for no value or a short write.
            if (platform::MakeMachineCheckValue(u"Cache", kData, vbValue) != TRUE)
                ::_exit(1);
            // One record is 33 bytes, the child's index and its value. That is small enough for a
            // pipe to take in one piece, so records of different children do not mix.
            std::uint8_t ab[1 + platform::MACHINE_CHECK_VALUE_BYTES];
            ab[0] = static_cast<std::uint8_t>(i);
            std::copy(vbValue.begin(), vbValue.end(), ab + 1);
            ::_exit(::write(aiValues[1], ab, sizeof(ab)) == sizeof(ab) ? 0 : 1);
        }
        vPids.push_back(pid);
    }
    ::close(aiStart[0]);
    ::close(aiValues[1]);
    ::close(aiStart[1]);  // all of them start now
    // Waiting before reading cannot block the children, since their 6 records of 33 bytes, 198 in
    // all, fit in the pipe.
    for (const pid_t pid : vPids)
    {
        int iStatus = 0;
        ASSERT_EQ(::waitpid(pid, &iStatus, 0), pid);
        EXPECT_TRUE(WIFEXITED(iStatus) && WEXITSTATUS(iStatus) == 0) << "a process made no value";
    }
    std::uint8_t ab[1 + platform::MACHINE_CHECK_VALUE_BYTES];
    int cValues = 0;
    // Ends at end of file, which comes only because the parent closed its own write end and the
    // children have exited.
    while (::read(aiValues[0], ab, sizeof(ab)) == static_cast<ssize_t>(sizeof(ab)))
    {
        ++cValues;
        const int i = ab[0];
        const std::u16string sName = u"user" + std::u16string(1, static_cast<char16_t>(u'a' + i));
        // The index in the record picks the user again: 2 gives "userc" with 1102, as in the child
        // that wrote it.
        AsUser(sName.c_str(), 1100 + i,
               [&] { EXPECT_TRUE(Passes(u"Cache", kData, Bytes(ab + 1, ab + sizeof(ab)))) << i; });
    }
    ::close(aiValues[0]);
    EXPECT_EQ(cValues, kProcesses);
}

TEST(MachineCheckValueTest, ALinkOnTheWayToTheSecretIsNeverFollowed)
{
    // The secret's folder is a link to a folder outside the machine root.
    const std::filesystem::path oSecret = SecretFile();
    const std::filesystem::path oOutside =
        std::filesystem::path(std::getenv("QD_MACHINE_ROOT")).parent_path() /
        ("outside-" + std::to_string(::getpid()));
    std::filesystem::remove_all(oOutside);
    std::filesystem::create_directories(oOutside);
    // Makes the folders only down to the parent of the secret's folder, whose own place the link
    // takes.
    std::filesystem::create_directories(oSecret.parent_path().parent_path());
    std::filesystem::remove_all(oSecret.parent_path());
    std::filesystem::create_directory_symlink(oOutside, oSecret.parent_path());
    // A kept secret would be returned before any folder is opened, and the link would not be met.
    platform::ForgetProtectionKeys();
    Bytes vbValue;
    AsUser(u"alice", 1001,
           [&]
           {
               EXPECT_EQ(platform::MakeMachineCheckValue(u"Cache", kData, vbValue), FALSE);
               EXPECT_EQ(platform::GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
           });
    EXPECT_TRUE(std::filesystem::is_empty(oOutside)) << "nothing made outside the root";
    // Nor a link further up.
    std::filesystem::remove(oSecret.parent_path());
    const std::filesystem::path oVelkor = oSecret.parent_path().parent_path();
    std::filesystem::remove_all(oVelkor);
    std::filesystem::create_directory_symlink(oOutside, oVelkor);
    // Had the link been followed, the missing last folder would have been made inside oOutside,
    // which the next check would show.
    AsUser(u"bob", 1002,
           [&] { EXPECT_EQ(platform::MakeMachineCheckValue(u"Cache", kData, vbValue), FALSE); });
    EXPECT_TRUE(std::filesystem::is_empty(oOutside));
    // Removes the link itself, not the folder it points to.
    std::filesystem::remove(oVelkor);
    std::filesystem::remove_all(oOutside);
}

}  // namespace
