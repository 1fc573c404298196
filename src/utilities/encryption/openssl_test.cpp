/*
 * Runs the OpenSSL wrapper class through its public calls, checking a format that opens with
 * "Salted__" and eight salt bytes before the 16-byte cipher blocks. Some tests let the object draw
 * its salt, others fix it with kSalt so that two outputs can be compared byte for byte. A cipher
 * object carries its state from chunk to chunk until a call is flagged as the last, so the
 * streaming tests take a new object for a stream and set the flag on the final chunk only.
 * Failures are read from return values, from empty results and from the stored error code.
 */
#include "utilities/encryption/openssl.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace
{

// Eight bytes fill the salt field of the format exactly; a fixed value makes the output
// repeatable.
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
    // 8 bytes of magic, 8 of salt and at least one 16-byte block. Stopping here also keeps the
    // iterator arithmetic below inside the buffer.
    ASSERT_GE(vbEncrypted.size(), 32u);
    EXPECT_EQ(std::string(vbEncrypted.begin(), vbEncrypted.begin() + 8), "Salted__");
    EXPECT_EQ((vbEncrypted.size() - 16) % 16, 0u);
    // Shares no state with the first object, so the salt has to come out of the encrypted data.
    OpenSSL oOther;
    // The expected literal is split after \xDF because a hex escape swallows every hex digit
    // behind it, and the next letter is e.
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
    // Encrypting twice with one object also shows that a finished operation leaves the object
    // ready for the next one.
    EXPECT_EQ(vbThird, oFixed.EncryptString(u"k", u"same text"));
    EXPECT_EQ(ByteBuffer(vbThird.begin() + 8, vbThird.begin() + 16), ByteBuffer(kSalt, kSalt + 8));
    ByteBuffer vbSalt;
    oFixed.GetSaltValueUsedForEncryption(vbSalt);
    EXPECT_EQ(vbSalt, ByteBuffer(kSalt, kSalt + 8));
}

TEST(OpenSSLTest, ChunkedStreamsEqualTheWholeOperation)
{
    std::string sData;
    // The cast keeps the low 8 bits and 7 is odd, so the data runs through all 256 byte values,
    // zero included. 1000 bytes are 62 blocks and 8 bytes, so the last block needs padding.
    for (int i = 0; i < 1000; ++i)
        sData += static_cast<char>(i * 7);
    OpenSSL oWhole(kSalt, sizeof kSalt, 1);
    ByteBuffer vbWhole;
    ASSERT_TRUE(oWhole.EncryptByteBuffer(Bytes(sData), vbWhole, u"secret", true));

    OpenSSL oChunked(kSalt, sizeof kSalt, 1);
    ByteBuffer vbJoined;
    // Chunks start at 0, 333, 666 and 999. None of the first three ends on a block boundary, and
    // the last holds a single byte.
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
    // The 1024 encrypted bytes make ten chunks of 100 and a last one of 24.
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

// Decrypts `vbData` in chunks of `cbChunk` bytes (one empty last chunk for no
// data); false at the first chunk that fails, with the bytes joined so far.
bool DecryptInChunks(const ByteBuffer& vbData, std::size_t cbChunk, const char16_t* pszPassPhrase,
                     ByteBuffer& vbJoined)
{
    // Callers reuse one buffer for several runs, so bytes of an earlier run must go first.
    vbJoined.clear();
    OpenSSL oCipher;
    std::size_t i = 0;
    do
    {
        // Cuts the final chunk to what is left: 32 bytes in chunks of 7 give 7, 7, 7, 7 and 4.
        // `cbChunk` must not be 0, or `i` would never advance.
        const std::size_t cb = std::min(cbChunk, vbData.size() - i);
        const ByteBuffer vbChunk(vbData.begin() + static_cast<std::ptrdiff_t>(i),
                                 vbData.begin() + static_cast<std::ptrdiff_t>(i + cb));
        // Advanced before the call, so that comparing `i` with the size tells whether this chunk
        // is the last.
        i += cb;
        ByteBuffer vbOut;
        if (!oCipher.DecryptByteBuffer(vbChunk, vbOut, CVString(pszPassPhrase), i == vbData.size()))
            return false;
        vbJoined.insert(vbJoined.end(), vbOut.begin(), vbOut.end());
    } while (i < vbData.size());
    return true;
}

TEST(OpenSSLTest, EveryChunkSizeDecryptsAsTheWholeBuffer)
{
    std::string sData;
    for (int i = 0; i < 200; ++i)
        sData += static_cast<char>(i * 13 + 5);
    std::vector<std::size_t> vcbChunks;
    // Small sizes cut the header, the salt and the blocks at every possible place. Sizes such as
    // 16 end exactly on a block, which cannot be released until it is known whether padding has to
    // be stripped from it.
    for (std::size_t cb = 1; cb <= 64; ++cb)
        vcbChunks.push_back(cb);
    for (const std::size_t cb : {100, 127, 128, 129, 200, 4096})
        vcbChunks.push_back(cb);
    // Plain texts of no bytes, less than a block, one block, and several.
    for (const std::size_t cbPlain : {0, 1, 15, 16, 17, 200})
    {
        SCOPED_TRACE(cbPlain);
        const ByteBuffer vbPlain = Bytes(sData.substr(0, cbPlain));
        OpenSSL oEncrypt;
        ByteBuffer vbEncrypted;
        ASSERT_TRUE(oEncrypt.EncryptByteBuffer(vbPlain, vbEncrypted, u"chunks", true));
        OpenSSL oWhole;
        ByteBuffer vbWhole;
        ASSERT_TRUE(oWhole.DecryptByteBuffer(vbEncrypted, vbWhole, CVString(u"chunks"), true));
        EXPECT_EQ(vbWhole, vbPlain);
        // The encrypted sizes are 32, 32, 32, 48, 48 and 224 bytes, so 4096 always takes
        // everything in one call.
        for (const std::size_t cbChunk : vcbChunks)
        {
            SCOPED_TRACE(cbChunk);
            ByteBuffer vbJoined;
            EXPECT_TRUE(DecryptInChunks(vbEncrypted, cbChunk, u"chunks", vbJoined));
            EXPECT_EQ(vbJoined, vbWhole);
        }
    }
}

TEST(OpenSSLTest, AWrongKeyOrADamagedLastBlockFailsInEveryChunkSize)
{
    // A fixed salt: whether a wrong key happens to give a sound padding is
    // then fixed too (it does not, for this key and salt).
    OpenSSL oEncrypt(kSalt, sizeof kSalt, 1);
    ByteBuffer vbEncrypted;
    // 100 bytes are padded to 112, which makes 128 with header and salt.
    ASSERT_TRUE(
        oEncrypt.EncryptByteBuffer(Bytes(std::string(100, 'p')), vbEncrypted, u"right", true));
    ByteBuffer vbDamaged = vbEncrypted;
    vbDamaged.back() ^= 0x5A;  // the padding of the last block no longer checks
    // Leaves 111 cipher bytes, which is no whole number of blocks.
    ByteBuffer vbCut(vbEncrypted.begin(), vbEncrypted.end() - 1);
    for (const std::size_t cbChunk : {1, 7, 16, 17, 33, 1000})
    {
        SCOPED_TRACE(cbChunk);
        ByteBuffer vbOut;
        EXPECT_FALSE(DecryptInChunks(vbEncrypted, cbChunk, u"wrong", vbOut));
        EXPECT_FALSE(DecryptInChunks(vbDamaged, cbChunk, u"right", vbOut));
        EXPECT_FALSE(DecryptInChunks(vbCut, cbChunk, u"right", vbOut));
        // The control case: undamaged data and the right key succeed at the same chunk size, so
        // the failures above do not come from the chunking.
        EXPECT_TRUE(DecryptInChunks(vbEncrypted, cbChunk, u"right", vbOut));
    }
}

TEST(OpenSSLTest, AnEmptyPlainTextIsASuccessBothWays)
{
    OpenSSL oCipher;
    ByteBuffer vbEncrypted;
    ASSERT_TRUE(oCipher.EncryptByteBuffer(ByteBuffer(), vbEncrypted, u"k", true));
    EXPECT_EQ(vbEncrypted.size(), 32u);  // header, salt and one block of padding
    // Filled beforehand to show that the output is replaced and not appended to.
    ByteBuffer vbPlain(3, 'x');
    EXPECT_TRUE(oCipher.DecryptByteBuffer(vbEncrypted, vbPlain, CVString(u"k"), true));
    EXPECT_TRUE(vbPlain.empty());
}

TEST(OpenSSLTest, AWrongPassPhraseOrDamagedDataGivesNothing)
{
    OpenSSL oCipher(kSalt, sizeof kSalt, 1);
    const ByteBuffer vbEncrypted = oCipher.EncryptString(u"right", u"a text of some length");
    OpenSSL oWrong;
    // Passing true clears the stored error, as the last checks of this test show.
    oWrong.GetError(true);
    // The padding check refuses the result of a wrong key (almost always).
    EXPECT_NE(oWrong.DecryptString(u"wrong", vbEncrypted), Bytes("a text of some length"));
    // The 21-byte text encrypts to 48 bytes; 43 remain, with one whole cipher block and 11 loose
    // bytes.
    ByteBuffer vbCut(vbEncrypted.begin(), vbEncrypted.end() - 5);
    OpenSSL oCut;
    EXPECT_TRUE(oCut.DecryptString(u"right", vbCut).empty());
    // Passing false only looks at the error, so the text and the clearing call after it still find
    // it.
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
    // Without a header the data does not carry its salt, so the reader must be given the same one.
    OpenSSL oSameSalt(kSalt, sizeof kSalt, 1);
    EXPECT_EQ(oSameSalt.DecryptString(u"k", vbEncrypted), Bytes("no header here"));
}

TEST(OpenSSLTest, CopiesHoldTheirOwnLibraryReference)
{
    OpenSSL oFirst(kSalt, sizeof kSalt, 1);
    ASSERT_TRUE(oFirst.InitializeLibrary());
    OpenSSL oCopy(oFirst);
    // The copy has to go on working after the object it was made from has let go of the library.
    oFirst.UnloadLibrary();
    EXPECT_FALSE(oCopy.EncryptString(u"k", u"x").empty());
    // FIPS mode is switched on only where a FIPS provider is there.
    EXPECT_EQ(oCopy.EnableFIPS(), oCopy.IsFipsCapable());
}

}  // namespace
