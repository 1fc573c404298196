#include "utilities/encryption/openssl.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace
{

const std::uint8_t kSalt[8] = {1, 2, 3, 4, 5, 6, 7, 8};

ByteBuffer Bytes(const std::string& s)
{
    return ByteBuffer(s.begin(), s.end());
}

TEST(OpenSSLTest, StringsRoundTripInTheSaltedFormat)
{
    OpenSSL oCipher;
    ASSERT_TRUE(oCipher.InitializeLibrary());
    const ByteBuffer vbEncrypted = oCipher.EncryptString(u"pass phrase", u"Grüße, 1234");
    ASSERT_GE(vbEncrypted.size(), 32u);
    EXPECT_EQ(std::string(vbEncrypted.begin(), vbEncrypted.begin() + 8), "Salted__");
    EXPECT_EQ((vbEncrypted.size() - 16) % 16, 0u);
    OpenSSL oOther;
    const ByteBuffer vbPlain = oOther.DecryptString(u"pass phrase", vbEncrypted);
    // The text in the ANSI code page.
    EXPECT_EQ(vbPlain, Bytes("Gr\xFC\xDF"
                             "e, 1234"));
    EXPECT_TRUE(oOther.SelfTest());
}

TEST(OpenSSLTest, EveryEncryptionDrawsANewSaltUnlessOneIsFixed)
{
    OpenSSL oRandom;
    const ByteBuffer vbFirst = oRandom.EncryptString(u"k", u"same text");
    const ByteBuffer vbSecond = oRandom.EncryptString(u"k", u"same text");
    EXPECT_NE(vbFirst, vbSecond);

    OpenSSL oFixed(kSalt, sizeof kSalt, 1);
    const ByteBuffer vbThird = oFixed.EncryptString(u"k", u"same text");
    EXPECT_EQ(vbThird, oFixed.EncryptString(u"k", u"same text"));
    EXPECT_EQ(ByteBuffer(vbThird.begin() + 8, vbThird.begin() + 16), ByteBuffer(kSalt, kSalt + 8));
    ByteBuffer vbSalt;
    oFixed.GetSaltValueUsedForEncryption(vbSalt);
    EXPECT_EQ(vbSalt, ByteBuffer(kSalt, kSalt + 8));
}

TEST(OpenSSLTest, ChunkedStreamsEqualTheWholeOperation)
{
    std::string sData;
    for (int i = 0; i < 1000; ++i)
        sData += static_cast<char>(i * 7);
    OpenSSL oWhole(kSalt, sizeof kSalt, 1);
    ByteBuffer vbWhole;
    ASSERT_TRUE(oWhole.EncryptByteBuffer(Bytes(sData), vbWhole, u"secret", true));

    OpenSSL oChunked(kSalt, sizeof kSalt, 1);
    ByteBuffer vbJoined;
    for (std::size_t i = 0; i < sData.size(); i += 333)
    {
        ByteBuffer vbOut;
        const bool fLast = i + 333 >= sData.size();
        ASSERT_TRUE(
            oChunked.EncryptByteBuffer(Bytes(sData.substr(i, 333)), vbOut, u"secret", fLast));
        vbJoined.insert(vbJoined.end(), vbOut.begin(), vbOut.end());
    }
    EXPECT_EQ(vbJoined, vbWhole);

    // Decrypted in chunks of another size; the header lies whole in the first.
    OpenSSL oDecrypt;
    ByteBuffer vbPlain;
    for (std::size_t i = 0; i < vbWhole.size(); i += 100)
    {
        const ByteBuffer vbChunk(
            vbWhole.begin() + static_cast<std::ptrdiff_t>(i),
            vbWhole.begin() + static_cast<std::ptrdiff_t>(std::min(i + 100, vbWhole.size())));
        ByteBuffer vbOut;
        oDecrypt.DecryptByteBuffer(vbChunk, vbOut, CVString(u"secret"), i + 100 >= vbWhole.size());
        vbPlain.insert(vbPlain.end(), vbOut.begin(), vbOut.end());
    }
    EXPECT_EQ(vbPlain, Bytes(sData));
}

TEST(OpenSSLTest, AWrongPassPhraseOrDamagedDataGivesNothing)
{
    OpenSSL oCipher(kSalt, sizeof kSalt, 1);
    const ByteBuffer vbEncrypted = oCipher.EncryptString(u"right", u"a text of some length");
    OpenSSL oWrong;
    oWrong.GetError(true);
    // The padding check refuses the result of a wrong key (almost always).
    EXPECT_NE(oWrong.DecryptString(u"wrong", vbEncrypted), Bytes("a text of some length"));
    ByteBuffer vbCut(vbEncrypted.begin(), vbEncrypted.end() - 5);
    OpenSSL oCut;
    EXPECT_TRUE(oCut.DecryptString(u"right", vbCut).empty());
    EXPECT_NE(oCut.GetError(false), 0u);
    EXPECT_FALSE(oCut.GetOpenSSLErrorString().IsEmpty());
    EXPECT_NE(oCut.GetError(true), 0u);
    EXPECT_EQ(oCut.GetError(false), 0u) << "the error was cleared";
}

TEST(OpenSSLTest, WithoutTheHeaderTheSameSaltStillDecrypts)
{
    OpenSSL oCipher(kSalt, sizeof kSalt, 1);
    oCipher.SetToDiscardSaltAppendIfOptionalSaltSpecified(true);
    const ByteBuffer vbEncrypted = oCipher.EncryptString(u"k", u"no header here");
    ASSERT_FALSE(vbEncrypted.empty());
    EXPECT_NE(std::string(vbEncrypted.begin(), vbEncrypted.begin() + 8), "Salted__");
    EXPECT_EQ(vbEncrypted.size() % 16, 0u);
    OpenSSL oSameSalt(kSalt, sizeof kSalt, 1);
    EXPECT_EQ(oSameSalt.DecryptString(u"k", vbEncrypted), Bytes("no header here"));
}

TEST(OpenSSLTest, CopiesHoldTheirOwnLibraryReference)
{
    OpenSSL oFirst(kSalt, sizeof kSalt, 1);
    ASSERT_TRUE(oFirst.InitializeLibrary());
    OpenSSL oCopy(oFirst);
    oFirst.UnloadLibrary();
    EXPECT_FALSE(oCopy.EncryptString(u"k", u"x").empty());
    // FIPS mode is switched on only where a FIPS provider is there.
    EXPECT_EQ(oCopy.EnableFIPS(), oCopy.IsFipsCapable());
}

}  // namespace
