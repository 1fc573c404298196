/*
 * Checks that data sealed by CryptProtectData opens only for the user and the entropy it was
 * sealed with, and that the key behind it lives both in a file and in the process's memory.
 * Protect and Unprotect wrap the two calls with a shared default entropy, and AsOtherUser switches
 * the effective user around a body. The key tests change the file on disk and then call
 * ForgetProtectionKeys, because until that call the kept key answers and the change goes unseen.
 */
#include "platform/dataprotection/dataprotection.h"

#include "platform/core/lasterror.h"
#include "platform/identity/identity.h"
#include "platform/paths/windowspath.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace
{

using Bytes = std::vector<std::uint8_t>;

const Bytes kEntropy = {'e', 'n', 't', 'r', 'o', 'p', 'y'};

Bytes Protect(const Bytes& vbData, const Bytes& vbEntropy = kEntropy)
{
    Bytes vbSealed;
    // ASSERT macros return without a value, which a function returning Bytes cannot do, hence
    // EXPECT: a failed sealing is reported and the caller still goes on.
    EXPECT_EQ(platform::CryptProtectData(vbData, u"JBA", vbEntropy, 0, vbSealed), TRUE);
    return vbSealed;
}

bool Unprotect(const Bytes& vbSealed, Bytes& vbData, const Bytes& vbEntropy = kEntropy)
{
    return platform::CryptUnprotectData(vbSealed, nullptr, vbEntropy,
                                        platform::CRYPTPROTECT_UI_FORBIDDEN, vbData) == TRUE;
}

// Runs the body as another local user of this machine.
template <class Body>
void AsOtherUser(Body&& fnBody)
{
    HANDLE hToken = platform::CreateTokenHandle(platform::MakeLocalUserToken(u"otheruser", 1077));
    // A failure here leaves only this helper: the body is skipped, not run as the wrong user, and
    // the calling test goes on.
    ASSERT_EQ(platform::ImpersonateLoggedOnUser(hToken), TRUE);
    fnBody();
    platform::RevertToSelf();
    platform::CloseTokenHandle(hToken);
}

TEST(DataProtectionTest, SealedDataOpensForTheSameUserWithItsDescription)
{
    for (const Bytes& vbData : {Bytes{}, Bytes{0}, Bytes(1000, 0x5A)})
    {
        SCOPED_TRACE(vbData.size());
        const Bytes vbSealed = Protect(vbData);
        // The 6 is the description, three UTF-16 units of two bytes each, so another description
        // changes the sum. The three inputs give 42, 43 and 1042 bytes.
        EXPECT_EQ(vbSealed.size(), 4 + 12 + 4 + 6 + vbData.size() + 16);
        // Starts filled so that the empty input proves that the output is replaced, not appended
        // to or left as it was.
        Bytes vbOpened = {1, 2, 3};
        std::u16string sDescription;
        ASSERT_EQ(platform::CryptUnprotectData(vbSealed, &sDescription, kEntropy, 0, vbOpened),
                  TRUE);
        EXPECT_EQ(vbOpened, vbData);
        EXPECT_EQ(sDescription, u"JBA");
    }
    EXPECT_NE(Protect({1, 2, 3}), Protect({1, 2, 3})) << "every sealing has its own nonce";
}

TEST(DataProtectionTest, DamageAnotherEntropyOrAnotherUserKeepTheDataClosed)
{
    const Bytes vbSecret = {'p', 'a', 's', 's', '1', '2', '3', '4'};
    const Bytes vbSealed = Protect(vbSecret);
    Bytes vbOpened;
    EXPECT_FALSE(Unprotect(vbSealed, vbOpened, Bytes{'o', 't', 'h', 'e', 'r'}));
    EXPECT_EQ(platform::GetLastError(), static_cast<DWORD>(ERROR_INVALID_DATA));
    EXPECT_FALSE(Unprotect(vbSealed, vbOpened, Bytes{}));
    // The sealed form is 50 bytes here, 42 and the 8 of the secret, and a single flipped bit in
    // any of them must stop the opening.
    for (std::size_t i = 0; i < vbSealed.size(); ++i)
    {
        Bytes vbDamaged = vbSealed;
        vbDamaged[i] ^= 0x01;
        EXPECT_FALSE(Unprotect(vbDamaged, vbOpened)) << "byte " << i;
        EXPECT_TRUE(vbOpened.empty());
    }
    // 4 + 12 + 4 is 20, so the cut falls right where the description would begin.
    EXPECT_FALSE(Unprotect(Bytes(vbSealed.begin(), vbSealed.begin() + 20), vbOpened));
    AsOtherUser([&] { EXPECT_FALSE(Unprotect(vbSealed, vbOpened)); });
    // The other user's own data opens for that user only.
    Bytes vbTheirs;
    AsOtherUser(
        [&]
        {
            vbTheirs = Protect(vbSecret);
            Bytes vbBack;
            EXPECT_TRUE(Unprotect(vbTheirs, vbBack));
        });
    EXPECT_FALSE(Unprotect(vbTheirs, vbOpened));
    EXPECT_TRUE(Unprotect(vbSealed, vbOpened));
}

TEST(DataProtectionTest, AKeyFileOthersMayReadIsRefused)
{
    platform::ForgetProtectionKeys();
    Protect({1});  // makes the key
    const platform::TokenInfo oUser = platform::GetEffectiveTokenInfo();
    std::filesystem::path oKey;
    ASSERT_EQ(platform::MapWindowsPath(u"C:\\Users\\" + oUser.sUserName +
                                           u"\\AppData\\Roaming\\Velkor\\Protect\\" +
                                           oUser.sUserSid + u".key",
                                       oKey),
              ERROR_SUCCESS);
    struct stat oStat = {};
    ASSERT_EQ(::stat(oKey.c_str(), &oStat), 0);
    EXPECT_EQ(oStat.st_mode & 0777, 0600u);
    ::chmod(oKey.c_str(), 0644);
    // The process keeps the key it read: the changed file is seen once the
    // kept key is dropped, as by the next process.
    Bytes vbSealed;
    EXPECT_EQ(platform::CryptProtectData(Bytes{1}, u"", kEntropy, 0, vbSealed), TRUE);
    platform::ForgetProtectionKeys();
    EXPECT_EQ(platform::CryptProtectData(Bytes{1}, u"", kEntropy, 0, vbSealed), FALSE);
    EXPECT_EQ(platform::GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
    ::chmod(oKey.c_str(), 0600);
    // No ForgetProtectionKeys is needed before this call: the refused attempt kept no key, so the
    // file is read again.
    EXPECT_EQ(platform::CryptProtectData(Bytes{1}, u"", kEntropy, 0, vbSealed), TRUE);
}

TEST(DataProtectionTest, TheKeptKeyOutlivesItsFileUntilForgotten)
{
    const Bytes vbSealed = Protect({'k', 'e', 'p', 't'});
    const platform::TokenInfo oUser = platform::GetEffectiveTokenInfo();
    std::filesystem::path oKey;
    ASSERT_EQ(platform::MapWindowsPath(u"C:\\Users\\" + oUser.sUserName +
                                           u"\\AppData\\Roaming\\Velkor\\Protect\\" +
                                           oUser.sUserSid + u".key",
                                       oKey),
              ERROR_SUCCESS);
    ASSERT_TRUE(std::filesystem::remove(oKey));
    Bytes vbOpened;
    EXPECT_TRUE(Unprotect(vbSealed, vbOpened)) << "the key is read once per process";
    platform::ForgetProtectionKeys();
    EXPECT_FALSE(Unprotect(vbSealed, vbOpened)) << "a new key was made for the user";
    // Nothing but the failed Unprotect ran since the keys were forgotten, so opening, too, makes a
    // missing key file.
    EXPECT_TRUE(std::filesystem::exists(oKey));
}

}  // namespace
