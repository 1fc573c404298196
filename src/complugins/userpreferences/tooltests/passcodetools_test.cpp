// The passcode store's values as outside tools read them: the enciphered
// passcode of "PasscodeDatabase" opened with AES-GCM by Python's cryptography
// package from the user's key file and the sealed-data layout (a flipped byte
// refused), and "PasscodeTime" converted from 100 ns units since 1601.
#include "complugins/userpreferences/passcodestore.h"
#include "complugins/userpreferences/userpreferenceverticalfeature.h"
#include "environment/user.h"
#include "platform/identity/identity.h"
#include "platform/paths/windowspath.h"
#include "support/testfolder.h"
#include "support/toolrunner.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace
{

// Sealed data: "QDP1", nonce (12), description length (u32, UTF-16 units),
// description, cipher text, tag (16); the header and the data encrypter's
// entropy are the authenticated data.
constexpr const char* kOpenScript = R"(import sys
from cryptography.hazmat.primitives.ciphers.aead import AESGCM
key = open(sys.argv[1], 'rb').read()
blob = open(sys.argv[2], 'rb').read()
assert blob[:4] == b'QDP1'
nonce = blob[4:16]
n = int.from_bytes(blob[16:20], 'little')
header = blob[:20 + 2 * n]
entropy = 'Queue'.encode('utf-16-le') + b'|' + 'Tray5'.encode('utf-16-le') + b'|' + 'Staple'.encode('utf-16-le')
try:
    plain = AESGCM(key).decrypt(nonce, blob[20 + 2 * n:], header + entropy)
except Exception:
    print('refused')
    sys.exit(3)
print(plain.decode('utf-16-le'))
)";

// The integer division by 10 turns 100 ns units into microseconds, so 25 becomes 2. The start date
// carries UTC, which keeps timestamp() from applying the local time zone. The output is the
// distance to now without sign or decimals, ready for std::stoi.
constexpr const char* kTimeScript = R"(import sys, time, datetime
v = int.from_bytes(open(sys.argv[1], 'rb').read()[:8], 'little')
saved = datetime.datetime(1601, 1, 1, tzinfo=datetime.timezone.utc) + datetime.timedelta(microseconds=v // 10)
print('%.0f' % abs(saved.timestamp() - time.time()))
)";

// The file name is built from the effective token's user name and SID, so the test finds the key
// of the account it runs under. EXPECT_EQ is used because a gtest ASSERT needs a function that
// returns void.
std::filesystem::path KeyFile()
{
    const platform::TokenInfo oUser = platform::GetEffectiveTokenInfo();
    std::filesystem::path oPath;
    EXPECT_EQ(platform::MapWindowsPath(u"C:\\Users\\" + oUser.sUserName +
                                           u"\\AppData\\Roaming\\Velkor\\Protect\\" +
                                           oUser.sUserSid + u".key",
                                       oPath),
              ERROR_SUCCESS);
    return oPath;
}

// Captures the script's output and checks the exit code without stopping, so a failure report
// shows the command and what it printed. Trailing line ends are cut because print adds one, which
// lets callers compare with the bare text.
std::string RunPython(const std::string& sCommand, int iExpectedExit = 0)
{
    const toolrunner::ToolResult o =
        toolrunner::RunTool(sCommand, toolrunner::ErrorOutputEnum::Capture);
    EXPECT_EQ(o.iExitCode, iExpectedExit) << sCommand << "\n" << o.sOutput;
    std::string s = o.sOutput;
    while (!s.empty() && (s.back() == '\n' || s.back() == '\r'))
        s.pop_back();
    return s;
}

void Write(const std::filesystem::path& oPath, const std::string& s)
{
    std::ofstream(oPath, std::ios::binary) << s;
}

void Write(const std::filesystem::path& oPath, const ByteBuffer& o)
{
    std::ofstream(oPath, std::ios::binary)
        .write(reinterpret_cast<const char*>(o.data()), static_cast<std::streamsize>(o.size()));
}

TEST(PasscodeToolTest, PythonOpensTheStoredPasscodeAndRefusesAFlippedByte)
{
    const PasscodeRules oRules{nullptr, nullptr, nullptr};
    UserPreferenceVerticalFeature(5001).SavePasscode(CVString(u"20261231"), oRules);
    const ByteBuffer oValue = User().GetUserDataBytesFromRegistry(
        PasscodeStore::kKey, u"PasscodeDatabase", ByteBuffer(), true, false);
    const auto ovoEntries = PasscodeStore::DecodeDatabase(oValue);
    // These two checks must stop the test, since front() on an empty list is undefined. oBlob
    // refers into ovoEntries, which therefore has to live as long as oBlob is used.
    ASSERT_TRUE(ovoEntries.has_value());
    ASSERT_EQ(ovoEntries->size(), 1u);
    const ByteBuffer& oBlob = ovoEntries->front().oPasscode;

    const std::filesystem::path oFolder = testfolder::FreshFolder("passcodetools");
    Write(oFolder / "open.py", kOpenScript);
    Write(oFolder / "blob.bin", oBlob);
    EXPECT_EQ(
        RunPython("python3 " + toolrunner::Quoted(oFolder / "open.py") + " " +
                  toolrunner::Quoted(KeyFile()) + " " + toolrunner::Quoted(oFolder / "blob.bin")),
        "20261231");
    // Eight UTF-16 characters give 16 cipher bytes, so with a description of n units the blob has
    // 52 + 2n bytes. Offset 5 lies in the nonce and the last byte in the tag. The middle, 26 + n,
    // lies in the cipher text for n up to 6 and in the authenticated description beyond that.
    for (std::size_t uAt : {std::size_t{5}, oBlob.size() / 2, oBlob.size() - 1})
    {
        SCOPED_TRACE(uAt);
        ByteBuffer oFlipped = oBlob;
        oFlipped[uAt] ^= 0x01;
        Write(oFolder / "flipped.bin", oFlipped);
        EXPECT_EQ(RunPython("python3 " + toolrunner::Quoted(oFolder / "open.py") + " " +
                                toolrunner::Quoted(KeyFile()) + " " +
                                toolrunner::Quoted(oFolder / "flipped.bin"),
                            3),
                  "refused");
        // Only the copy in oFlipped was changed, so a newly built PasscodeStore must still give
        // the saved passcode in each pass.
        EXPECT_TRUE(PasscodeStore(oRules).GetJobPasscode(5001) == CVString(u"20261231"));
    }
}

TEST(PasscodeToolTest, ThePasscodeTimeIsAFileTimeOfTheSave)
{
    const PasscodeRules oRules{nullptr, nullptr, nullptr};
    UserPreferenceVerticalFeature(5001).SavePasscode(CVString(u"1234"), oRules);
    const ByteBuffer oTime = User().GetUserDataBytesFromRegistry(
        PasscodeStore::kKey, u"PasscodeTime", ByteBuffer(), true, false);
    // The length is checked first because the script slices the first eight bytes and would turn a
    // shorter value into a number without complaint.
    ASSERT_EQ(oTime.size(), 8u);
    const std::filesystem::path oFolder = testfolder::FreshFolder("passcodetime");
    Write(oFolder / "time.py", kTimeScript);
    Write(oFolder / "time.bin", oTime);
    const std::string sSeconds = RunPython("python3 " + toolrunner::Quoted(oFolder / "time.py") +
                                           " " + toolrunner::Quoted(oFolder / "time.bin"));
    // std::stoi throws on an empty string, so a run without output ends the test here with a plain
    // failure.
    ASSERT_FALSE(sSeconds.empty());
    EXPECT_LE(std::stoi(sSeconds), 5) << "seconds between the save and now";
}

}  // namespace
