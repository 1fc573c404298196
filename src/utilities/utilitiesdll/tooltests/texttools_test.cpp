// Base64, UTF-8 and the ANSI code page (Windows-1252) checked against the
// outside tools: coreutils base64 and iconv. A missing tool fails the test.
#include "support/toolrunner.h"
#include "utilities/utilitiesdll/bytebuffer.h"
#include "utilities/utilitiesdll/codepageconversion.h"
#include "utilities/utilitiesdll/cvstring.h"
#include "utilities/utilitiesdll/velkorutilities.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>

namespace
{

using toolrunner::ToolResult;

/// A temporary folder for the tools' input files, removed afterwards.
class TextToolTest : public testing::Test
{
protected:
    void SetUp() override
    {
        std::string sTemplate =
            (std::filesystem::temp_directory_path() / "qdtexttool-XXXXXX").string();
        ASSERT_NE(mkdtemp(sTemplate.data()), nullptr);
        m_oFolder = sTemplate;
        for (const char* pszTool : {"base64", "iconv"})
        {
            ASSERT_TRUE(toolrunner::IsToolInstalled(pszTool))
                << pszTool << " is not installed (scripts/bootstrap installs it)";
        }
    }
    void TearDown() override
    {
        std::error_code oError;
        std::filesystem::remove_all(m_oFolder, oError);
    }

    /// Writes `sBytes` to a file of the folder and runs `sTool` on it.
    ToolResult RunOn(const std::string& sTool, const std::string& sBytes)
    {
        const std::filesystem::path oInput = m_oFolder / "input";
        std::ofstream(oInput, std::ios::binary) << sBytes;
        return toolrunner::RunTool(sTool + " '" + oInput.string() + "'");
    }

    std::filesystem::path m_oFolder;
};

std::string Utf16LeBytes(std::u16string_view s)
{
    std::string sBytes;
    for (const char16_t ch : s)
    {
        sBytes.push_back(static_cast<char>(ch & 0xFF));
        sBytes.push_back(static_cast<char>(ch >> 8));
    }
    return sBytes;
}

std::string Encode(const std::string& sData, DWORD dwFlags)
{
    const int iBytes = static_cast<int>(sData.size());
    int iLength = VelkorUtilities::Base64EncodeGetRequiredLength(iBytes, dwFlags);
    std::u16string sOut(static_cast<std::size_t>(iLength), u'\0');
    // A buffer of its own, so that an empty input still has an address.
    const std::string sCopy = sData + '\0';
    EXPECT_EQ(VelkorUtilities::Base64Encode(reinterpret_cast<const BYTE*>(sCopy.data()), iBytes,
                                            sOut.data(), &iLength, dwFlags),
              TRUE);
    sOut.resize(static_cast<std::size_t>(iLength));
    return std::string(sOut.begin(), sOut.end());
}

}  // namespace

TEST_F(TextToolTest, Base64MatchesCoreutils)
{
    std::mt19937 oRandom(4648);
    std::vector<std::size_t> vnLengths;
    for (std::size_t n = 0; n <= 130; ++n)
        vnLengths.push_back(n);
    for (const std::size_t n : {171, 172, 1000, 4096})
        vnLengths.push_back(n);
    for (const std::size_t nLength : vnLengths)
    {
        SCOPED_TRACE(nLength);
        std::string sData(nLength, '\0');
        for (char& ch : sData)
            ch = static_cast<char>(oRandom() & 0xFF);

        // Lines of 76 characters: the tool ends every line with LF, ours
        // separates them with CR LF (and ends a last full line with one).
        const ToolResult oTool = RunOn("base64 -w 76", sData);
        ASSERT_EQ(oTool.iExitCode, 0);
        std::string sExpected;
        for (const char ch : oTool.sOutput)
            sExpected += ch == '\n' ? std::string("\r\n") : std::string(1, ch);
        std::string sOurs = Encode(sData, 0);
        if (sExpected.ends_with("\r\n"))
            sExpected.resize(sExpected.size() - 2);
        if (sOurs.ends_with("\r\n"))
            sOurs.resize(sOurs.size() - 2);
        EXPECT_EQ(sOurs, sExpected);

        const ToolResult oOneLine = RunOn("base64 -w 0", sData);
        ASSERT_EQ(oOneLine.iExitCode, 0);
        EXPECT_EQ(Encode(sData, VelkorUtilities::BASE64_FLAG_NOCRLF), oOneLine.sOutput);

        // The tool decodes ours (its lines ended the tool's way, by LF alone),
        // and ours decodes the tool's, line feeds included.
        std::string sOursForTool;
        for (const char ch : Encode(sData, 0))
        {
            if (ch != '\r')
                sOursForTool += ch;
        }
        const ToolResult oDecoded = RunOn("base64 -d", sOursForTool);
        ASSERT_EQ(oDecoded.iExitCode, 0);
        EXPECT_EQ(oDecoded.sOutput, sData);
        const CVString sToolText(
            std::u16string_view(std::u16string(oTool.sOutput.begin(), oTool.sOutput.end())));
        const ByteBuffer oBytes = sToolText.Base64DecodeAsBinaryData();
        EXPECT_EQ(std::string(oBytes.begin(), oBytes.end()), sData);
    }
}

TEST_F(TextToolTest, Utf8MatchesIconv)
{
    std::mt19937 oRandom(3629);
    for (int iRound = 0; iRound < 40; ++iRound)
    {
        SCOPED_TRACE(iRound);
        // Code points of every length class, surrogates left out.
        std::u16string sText;
        const int iCount = 1 + static_cast<int>(oRandom() % 200);
        for (int i = 0; i < iCount; ++i)
        {
            static const char32_t s_aLimits[] = {0x80, 0x800, 0x10000, 0x110000};
            const char32_t cpLimit = s_aLimits[oRandom() % 4];
            char32_t cp = 0;
            do
                cp = 1 + oRandom() % (cpLimit - 1);
            while (cp >= 0xD800 && cp <= 0xDFFF);
            if (cp < 0x10000)
            {
                sText.push_back(static_cast<char16_t>(cp));
            }
            else
            {
                sText.push_back(static_cast<char16_t>(0xD800 + ((cp - 0x10000) >> 10)));
                sText.push_back(static_cast<char16_t>(0xDC00 + ((cp - 0x10000) & 0x3FF)));
            }
        }
        const ToolResult oToUtf8 = RunOn("iconv -f UTF-16LE -t UTF-8", Utf16LeBytes(sText));
        ASSERT_EQ(oToUtf8.iExitCode, 0);
        const ByteBuffer oOurs =
            VelkorUtilities::UTF8_Encode(sText.c_str(), static_cast<DWORD>(sText.size()));
        EXPECT_EQ(std::string(oOurs.begin(), oOurs.end()), oToUtf8.sOutput);
        EXPECT_EQ(CVString(std::u16string_view(sText)).ToUtf8(), oToUtf8.sOutput);

        const ToolResult oToUtf16 = RunOn("iconv -f UTF-8 -t UTF-16LE", oToUtf8.sOutput);
        ASSERT_EQ(oToUtf16.iExitCode, 0);
        const ByteBuffer oDecoded = VelkorUtilities::UTF8_Decode(
            oToUtf8.sOutput.data(), static_cast<DWORD>(oToUtf8.sOutput.size()));
        EXPECT_EQ(std::string(oDecoded.begin(), oDecoded.end()), oToUtf16.sOutput);
    }
}

TEST_F(TextToolTest, AnsiCodePageMatchesIconvWindows1252)
{
    // Every byte the code page defines (81 8D 8F 90 9D are undefined; the
    // tool refuses them, the platform maps them to the C1 controls).
    std::string sAnsi;
    for (int i = 1; i < 256; ++i)
    {
        if (i != 0x81 && i != 0x8D && i != 0x8F && i != 0x90 && i != 0x9D)
            sAnsi.push_back(static_cast<char>(i));
    }
    const ToolResult oTool = RunOn("iconv -f WINDOWS-1252 -t UTF-16LE", sAnsi);
    ASSERT_EQ(oTool.iExitCode, 0);
    const CVString sOurs(sAnsi.c_str());
    EXPECT_EQ(Utf16LeBytes(sOurs.GetView()), oTool.sOutput);

    // And back: the tool's text in the code page is the bytes we began with.
    const std::vector<char> vBack = sOurs.GetAsMultiByte(1252);
    EXPECT_EQ(std::string(vBack.begin(), vBack.end() - 1), sAnsi);
    const ToolResult oBack = RunOn("iconv -f UTF-16LE -t WINDOWS-1252", oTool.sOutput);
    ASSERT_EQ(oBack.iExitCode, 0);
    EXPECT_EQ(oBack.sOutput, sAnsi);

    // A character the code page lacks is refused by the tool and becomes '?' here.
    EXPECT_NE(RunOn("iconv -f UTF-16LE -t WINDOWS-1252", Utf16LeBytes(u"\u4E2D")).iExitCode, 0);
    EXPECT_EQ(CodePageConversion::Utf16ToAnsi(u"\u4E2D"), "?");
}
