// What the AES wrapper writes, `openssl enc` reads, and the other way round.
#include "support/hextext_testsupport.h"
#include "support/testfolder.h"
#include "support/toolrunner.h"
#include "utilities/encryption/openssl.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace
{

// Binary mode keeps every byte as it is, and opening truncates, so a shorter file can replace a
// longer one of the same name. The stream closes on return, before a tool is started on the file.
void WriteFile(const std::filesystem::path& oPath, const ByteBuffer& vbData)
{
    std::ofstream oStream(oPath, std::ios::binary);
    oStream.write(reinterpret_cast<const char*>(vbData.data()),
                  static_cast<std::streamsize>(vbData.size()));
}

// A file that cannot be opened reads as an empty string, so the tests check the tool's exit code
// before they trust the content.
std::string ReadFile(const std::filesystem::path& oPath)
{
    std::ifstream oStream(oPath, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(oStream), {});
}

TEST(OpenSSLToolTest, TheCommandLineToolReadsWhatWeWriteAndWeReadWhatItWrites)
{
    ASSERT_TRUE(toolrunner::IsToolInstalled("openssl")) << "openssl is missing";
    const std::filesystem::path oFolder = testfolder::FreshFolder("aes");
    const std::string sText = "The quick brown fox, 0123456789, \x01\x02\x03 and more text";

    // The lengths lie around one block: 15 bytes still fit into one with padding, while 16 already
    // need a second block that holds nothing but padding.
    for (int iLength : {0, 1, 15, 16, 17, static_cast<int>(sText.size())})
    {
        SCOPED_TRACE(iLength);
        const std::string sPart = sText.substr(0, static_cast<std::size_t>(iLength));
        OpenSSL oCipher;
        ByteBuffer vbEncrypted;
        ASSERT_TRUE(oCipher.EncryptByteBuffer(ByteBuffer(sPart.begin(), sPart.end()), vbEncrypted,
                                              u"tool pass", true));
        WriteFile(oFolder / "ours.bin", vbEncrypted);
        // The tool takes the salt from the header. The digest is named because its default differs
        // between OpenSSL releases, and a different digest derives a different key. The inner
        // quotes keep the space in the pass phrase.
        const toolrunner::ToolResult oResult = toolrunner::RunTool(
            "openssl enc -d -aes-256-cbc -md sha256 -pass pass:'tool pass' -in " +
            toolrunner::Quoted(oFolder / "ours.bin") + " -out " +
            toolrunner::Quoted(oFolder / "plain.bin"));
        // Stops before reading, since plain.bin may still hold the output of the round before.
        ASSERT_EQ(oResult.iExitCode, 0);
        EXPECT_EQ(ReadFile(oFolder / "plain.bin"), sPart);
    }

    WriteFile(oFolder / "text.bin", ByteBuffer(sText.begin(), sText.end()));
    // The other direction: here the tool draws the salt, and the wrapper has to find it in the
    // header.
    ASSERT_EQ(toolrunner::RunTool("openssl enc -e -aes-256-cbc -md sha256 -pass pass:other -in " +
                                  toolrunner::Quoted(oFolder / "text.bin") + " -out " +
                                  toolrunner::Quoted(oFolder / "theirs.bin"))
                  .iExitCode,
              0);
    const std::string sTheirs = ReadFile(oFolder / "theirs.bin");
    OpenSSL oDecrypt;
    EXPECT_EQ(oDecrypt.DecryptString(u"other", ByteBuffer(sTheirs.begin(), sTheirs.end())),
              ByteBuffer(sText.begin(), sText.end()));
}

TEST(OpenSSLToolTest, WhatTheToolWritesDecryptsInChunksOfEverySize)
{
    ASSERT_TRUE(toolrunner::IsToolInstalled("openssl")) << "openssl is missing";
    const std::filesystem::path oFolder = testfolder::FreshFolder("aes-chunks");
    std::string sText;
    for (int i = 0; i < 150; ++i)
        sText += static_cast<char>('a' + i % 26);
    std::vector<std::size_t> vcbChunks;
    // The tool's files are 32, 32, 48 and 176 bytes long, so these sizes cut through the header,
    // the salt and the blocks, while 1000 takes a whole file at once.
    for (std::size_t cb = 1; cb <= 64; ++cb)
        vcbChunks.push_back(cb);
    for (const std::size_t cb : {100, 128, 150, 1000})
        vcbChunks.push_back(cb);
    // An empty file, less than a block, exactly one, and several.
    for (const std::size_t cbPlain : {0, 5, 16, 150})
    {
        SCOPED_TRACE(cbPlain);
        const std::string sPlain = sText.substr(0, cbPlain);
        WriteFile(oFolder / "plain.bin", ByteBuffer(sPlain.begin(), sPlain.end()));
        ASSERT_EQ(
            toolrunner::RunTool("openssl enc -e -aes-256-cbc -md sha256 -pass pass:chunks -in " +
                                toolrunner::Quoted(oFolder / "plain.bin") + " -out " +
                                toolrunner::Quoted(oFolder / "theirs.bin"))
                .iExitCode,
            0);
        // The tool first decrypts its own file. Once that gives back the plain text, a difference
        // further down can only come from the wrapper.
        ASSERT_EQ(
            toolrunner::RunTool("openssl enc -d -aes-256-cbc -md sha256 -pass pass:chunks -in " +
                                toolrunner::Quoted(oFolder / "theirs.bin") + " -out " +
                                toolrunner::Quoted(oFolder / "back.bin"))
                .iExitCode,
            0);
        const std::string sTheirs = ReadFile(oFolder / "theirs.bin");
        const std::string sToolPlain = ReadFile(oFolder / "back.bin");
        ASSERT_EQ(sToolPlain, sPlain);
        for (const std::size_t cbChunk : vcbChunks)
        {
            SCOPED_TRACE(cbChunk);
            // Stream state lives in the object, so each chunk size starts with a new one.
            OpenSSL oCipher;
            ByteBuffer vbJoined;
            bool fAllDone = true;
            // Even an empty plain text gives 32 bytes here, so the loop runs at least once and a
            // last chunk is always flagged.
            for (std::size_t i = 0; i < sTheirs.size(); i += cbChunk)
            {
                const std::string sChunk = sTheirs.substr(i, cbChunk);
                ByteBuffer vbOut;
                // The call stands left of the && so that it still runs after a failed chunk; the
                // other way round, the remaining chunks would be skipped.
                fAllDone =
                    oCipher.DecryptByteBuffer(ByteBuffer(sChunk.begin(), sChunk.end()), vbOut,
                                              CVString(u"chunks"), i + cbChunk >= sTheirs.size()) &&
                    fAllDone;
                vbJoined.insert(vbJoined.end(), vbOut.begin(), vbOut.end());
            }
            EXPECT_TRUE(fAllDone);
            EXPECT_EQ(std::string(vbJoined.begin(), vbJoined.end()), sToolPlain);
        }
    }
}

}  // namespace

#include "utilities/encryption/blowfish.h"

#include <random>

namespace
{

TEST(BlowFishToolTest, TheCommandLineToolAgreesOnEveryBlock)
{
    ASSERT_TRUE(toolrunner::IsToolInstalled("openssl")) << "openssl is missing";
    const std::filesystem::path oFolder = testfolder::FreshFolder("blowfish");
    // The fixed seed repeats the same keys and data in every run, so a failing round can be
    // reproduced.
    std::mt19937 oRandom(4711);
    for (int iRound = 0; iRound < 4; ++iRound)
    {
        SCOPED_TRACE(iRound);
        // The tool takes 16-byte keys.
        ByteBuffer vbKey(16);
        // 8, 48, 88 and 128 bytes: always whole 8-byte blocks, which -nopad requires.
        ByteBuffer vbData(8 * (1 + static_cast<std::size_t>(iRound) * 5));
        for (BYTE& b : vbKey)
            b = static_cast<BYTE>(oRandom());
        for (BYTE& b : vbData)
            b = static_cast<BYTE>(oRandom());
        WriteFile(oFolder / "plain.bin", vbData);
        // In OpenSSL 3 Blowfish sits in the legacy provider, and naming one provider stops the
        // default one from loading by itself, hence both. -K passes the key bytes directly,
        // without deriving them from a pass phrase. ECB needs no start vector and does not chain
        // blocks.
        const toolrunner::ToolResult oResult = toolrunner::RunTool(
            "openssl enc -e -bf-ecb -provider legacy -provider default -nopad -K " +
            hextext::HexText(vbKey) + " -in " + toolrunner::Quoted(oFolder / "plain.bin") +
            " -out " + toolrunner::Quoted(oFolder / "cipher.bin"));
        ASSERT_EQ(oResult.iExitCode, 0);
        BlowFish oCipher;
        oCipher.SetPassword(vbKey);
        // EncryptData works in place, so it gets a copy.
        ByteBuffer vbOurs = vbData;
        ASSERT_TRUE(oCipher.EncryptData(vbOurs));
        const std::string sTheirs = ReadFile(oFolder / "cipher.bin");
        // The lengths are compared too, so any padding added by the class would show.
        EXPECT_EQ(vbOurs, ByteBuffer(sTheirs.begin(), sTheirs.end()));
    }
}

}  // namespace
