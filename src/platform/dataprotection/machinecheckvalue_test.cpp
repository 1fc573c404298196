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
#include <vector>

namespace
{

using Bytes = std::vector<std::uint8_t>;

const Bytes kData = {'S', 'e', 's', ':', '1'};

Bytes Make(std::u16string_view sPurpose, const Bytes& vbData)
{
    Bytes vbValue;
    EXPECT_EQ(platform::MakeMachineCheckValue(sPurpose, vbData, vbValue), TRUE);
    return vbValue;
}

bool Passes(std::u16string_view sPurpose, const Bytes& vbData, const Bytes& vbValue)
{
    return platform::TestMachineCheckValue(sPurpose, vbData, vbValue) == TRUE;
}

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
    platform::ForgetProtectionKeys();
    Bytes vbOut;
    EXPECT_EQ(platform::MakeMachineCheckValue(u"Cache", kData, vbOut), FALSE);
    EXPECT_EQ(platform::GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
    EXPECT_FALSE(Passes(u"Cache", kData, vbValue));
    ::chmod(oSecret.c_str(), 0600);
    EXPECT_TRUE(Passes(u"Cache", kData, vbValue));

    platform::ForgetProtectionKeys();
    const std::filesystem::path oMoved = oSecret.parent_path() / "moved.key";
    std::filesystem::rename(oSecret, oMoved);
    std::filesystem::create_symlink(oMoved, oSecret);
    EXPECT_EQ(platform::MakeMachineCheckValue(u"Cache", kData, vbOut), FALSE);
    EXPECT_FALSE(Passes(u"Cache", kData, vbValue));
    std::filesystem::remove(oSecret);
    std::filesystem::rename(oMoved, oSecret);
    EXPECT_TRUE(Passes(u"Cache", kData, vbValue));
}

}  // namespace
