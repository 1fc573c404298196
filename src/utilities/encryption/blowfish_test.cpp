#include "utilities/encryption/blowfish.h"

#include <gtest/gtest.h>

#include <string>

namespace
{

ByteBuffer FromHex(const std::string& sHex)
{
    ByteBuffer vb;
    for (std::size_t i = 0; i + 1 < sHex.size(); i += 2)
        vb.push_back(static_cast<BYTE>(std::stoi(sHex.substr(i, 2), nullptr, 16)));
    return vb;
}

TEST(BlowFishTest, PublishedElectronicCodebookVectors)
{
    const struct
    {
        const char* pszKey;
        const char* pszPlain;
        const char* pszCipher;
    } s_aVectors[] = {
        {"0000000000000000", "0000000000000000", "4EF997456198DD78"},
        {"FFFFFFFFFFFFFFFF", "FFFFFFFFFFFFFFFF", "51866FD5B85ECB8A"},
        {"3000000000000000", "1000000000000001", "7D856F9A613063F2"},
        {"1111111111111111", "1111111111111111", "2466DD878B963C9D"},
        {"0123456789ABCDEF", "1111111111111111", "61F9C3802281B096"},
        {"FEDCBA9876543210", "0123456789ABCDEF", "0ACEAB0FC6A0A28D"},
    };
    for (const auto& oVector : s_aVectors)
    {
        SCOPED_TRACE(oVector.pszKey);
        BlowFish oCipher;
        oCipher.SetPassword(FromHex(oVector.pszKey));
        EXPECT_TRUE(oCipher.IsKeyed());
        ByteBuffer vbData = FromHex(oVector.pszPlain);
        ASSERT_TRUE(oCipher.EncryptData(vbData));
        EXPECT_EQ(vbData, FromHex(oVector.pszCipher));
        ASSERT_TRUE(oCipher.DecryptData(vbData));
        EXPECT_EQ(vbData, FromHex(oVector.pszPlain));
    }
}

TEST(BlowFishTest, OnlyWholeBlocksAreTouched)
{
    BlowFish oCipher;
    oCipher.SetPassword(FromHex("0123456789ABCDEF"));
    ByteBuffer vbTwelve(12, 0x33);
    EXPECT_FALSE(oCipher.EncryptData(vbTwelve));
    EXPECT_EQ(vbTwelve, ByteBuffer(12, 0x33));
    ByteBuffer vbEmpty;
    EXPECT_TRUE(oCipher.EncryptData(vbEmpty));
    // Blocks are independent: equal blocks give equal cipher blocks.
    ByteBuffer vbTwoBlocks(16, 0x42);
    ASSERT_TRUE(oCipher.EncryptData(vbTwoBlocks));
    EXPECT_EQ(ByteBuffer(vbTwoBlocks.begin(), vbTwoBlocks.begin() + 8),
              ByteBuffer(vbTwoBlocks.begin() + 8, vbTwoBlocks.end()));
}

TEST(BlowFishTest, KeysPastSeventyTwoBytesAndCopiesAndResets)
{
    ByteBuffer vbLongKey(72, 0x5A);
    BlowFish oSeventyTwo;
    oSeventyTwo.SetPassword(vbLongKey);
    vbLongKey.push_back(0x01);
    vbLongKey.push_back(0x02);
    BlowFish oLonger;
    oLonger.SetPassword(vbLongKey);
    ByteBuffer vbA(8, 7);
    ByteBuffer vbB(8, 7);
    oSeventyTwo.EncryptData(vbA);
    oLonger.EncryptData(vbB);
    EXPECT_EQ(vbA, vbB) << "bytes past the 72nd take no effect";

    BlowFish oCopy(oSeventyTwo);
    oSeventyTwo.Reset();
    EXPECT_FALSE(oSeventyTwo.IsKeyed());
    ByteBuffer vbC(8, 7);
    oCopy.EncryptData(vbC);
    EXPECT_EQ(vbC, vbA) << "the copy owns its tables";

    BlowFish oEmptyKey;
    oEmptyKey.SetPassword(ByteBuffer());
    EXPECT_FALSE(oEmptyKey.IsKeyed());
    ByteBuffer vbD(8, 7);
    ByteBuffer vbE(8, 7);
    oEmptyKey.EncryptData(vbD);
    BlowFish().EncryptData(vbE);
    EXPECT_EQ(vbD, vbE);
}

}  // namespace
