// The built-in page sizes against paperconf (libpaper-utils), and the paper
// preference of locales against the C library's own locale tool.
#include "datamodel/pagesizes/pagesizedictionary.h"
#include "environment/operatingsystem.h"
#include "platform/clock/localeconventions.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <sys/wait.h>
#include <utility>

namespace
{

using DataModelIds::tagValueEnum;

/// Runs a shell command; its standard output and exit status.
std::pair<std::string, int> RunCommand(const std::string& sCommand)
{
    // The status is -1 when the shell cannot be started or does not exit normally, so it can't be
    // mistaken for a real exit status. Callers add 2>&1 to their commands so that error messages
    // land in the returned text and show up in the failed assertion.
    std::string sOutput;
    FILE* pfPipe = ::popen(sCommand.c_str(), "r");
    if (pfPipe == nullptr)
        return {sOutput, -1};
    char achBuffer[512];
    std::size_t n = 0;
    while ((n = std::fread(achBuffer, 1, sizeof achBuffer, pfPipe)) > 0)
        sOutput.append(achBuffer, n);
    // Waits for the shell to end; the output has been read to its end by then, so the command
    // cannot be stuck on a full pipe.
    const int iStatus = ::pclose(pfPipe);
    return {sOutput, WIFEXITED(iStatus) ? WEXITSTATUS(iStatus) : -1};
}

double Millimetres(const Dimension& oLength)
{
    return oLength.GetDoubleValue(Dimension::UNITS_MILLIMETERS);
}

TEST(PageSizeToolTest, TheBuiltInSizesMatchPaperconf)
{
    // paperconf's name of each size both know. Its B sizes are ISO; the
    // table's plain B sizes are JIS (checked below), its ISO B sizes match.
    static const struct
    {
        const char* pszPaper;
        // Not one to one: several names may share an entry (letter and note are both 6430), and
        // one name may check two entries (b5 checks 6446 and 6455).
        std::int32_t iValue;
    } s_aCases[] = {
        {"letter", 6430},    {"note", 6430},      {"a4", 6436},
        {"11x17", 6431},     {"tabloid", 6431},   {"ledger", 6431},
        {"legal", 6432},     {"statement", 6433}, {"halfletter", 6433},
        {"executive", 6434}, {"a3", 6435},        {"a5", 6437},
        {"a6", 6452},        {"folio", 6440},     {"flsa", 6440},
        {"Comm10", 6441},    {"DL", 6442},        {"c5", 6443},
        {"c4", 6444},        {"c6", 6445},        {"b4", 6448},
        {"b5", 6446},        {"b5", 6455},        {"b6", 6460},
        {"b3", 6480},        {"Monarch", 6447},   {"halfexecutive", 6456},
        {"archA", 6497},     {"archB", 6451},
    };
    PageSizeDictionary oDictionary(nullptr, true);
    for (const auto& oCase : s_aCases)
    {
        SCOPED_TRACE(oCase.pszPaper);
        const auto [sOutput, iStatus] =
            RunCommand(std::string("paperconf -m -s -p ") + oCase.pszPaper + " 2>&1");
        ASSERT_EQ(iStatus, 0) << "paperconf (libpaper-utils) must be installed: " << sOutput;
        double dFirst = 0;
        double dSecond = 0;
        // Both numbers must be parsed; otherwise the zeros above would be compared as if they were
        // a paper size.
        ASSERT_EQ(std::sscanf(sOutput.c_str(), "%lf mm %lf mm", &dFirst, &dSecond), 2) << sOutput;
        const PageSizeDictionaryEntry& oEntry =
            oDictionary.GetPageSizeEntryRef(ValueId(static_cast<tagValueEnum>(oCase.iValue)));
        // Makes sure the lookup gave the entry asked for and not some other one, whose lengths
        // would make the comparison below meaningless.
        ASSERT_EQ(oEntry.GetValueId().GetValueEnum(), oCase.iValue);
        // The entry's width is its short side, while a paper name may imply either orientation:
        // 11x17 and ledger both stand for 6431. Sorting paperconf's two numbers makes the
        // comparison independent of their order.
        EXPECT_NEAR(Millimetres(oEntry.GetWidth()), std::min(dFirst, dSecond), 0.001);
        EXPECT_NEAR(Millimetres(oEntry.GetLength()), std::max(dFirst, dSecond), 0.001);
    }
}

// Checks each plain B entry twice: its lengths must equal the JIS millimetres in the table, and
// its width must differ from the ISO paper of the same name.
TEST(PageSizeToolTest, ThePlainBSizesAreJisNotIso)
{
    static const struct
    {
        std::int32_t iValue;
        double dWidth;
        double dLength;
        const char* pszIsoPaper;
    } s_aCases[] = {
        {6438, 257, 364, "b4"},
        {6439, 182, 257, "b5"},
        {6454, 128, 182, "b6"},
    };
    PageSizeDictionary oDictionary(nullptr, true);
    for (const auto& oCase : s_aCases)
    {
        SCOPED_TRACE(oCase.pszIsoPaper);
        const PageSizeDictionaryEntry& oEntry =
            oDictionary.GetPageSizeEntryRef(ValueId(static_cast<tagValueEnum>(oCase.iValue)));
        EXPECT_NEAR(Millimetres(oEntry.GetWidth()), oCase.dWidth, 0.001);
        EXPECT_NEAR(Millimetres(oEntry.GetLength()), oCase.dLength, 0.001);
        const auto [sOutput, iStatus] =
            RunCommand(std::string("paperconf -m -s -p ") + oCase.pszIsoPaper + " 2>&1");
        ASSERT_EQ(iStatus, 0) << sOutput;
        double dFirst = 0;
        double dSecond = 0;
        ASSERT_EQ(std::sscanf(sOutput.c_str(), "%lf mm %lf mm", &dFirst, &dSecond), 2);
        // ISO B4 is 250 mm wide and JIS B4 257 mm, a gap of 7; for B6 it is 125 against 128, still
        // 3. A limit of 1 mm therefore tells them apart without depending on rounding.
        EXPECT_GT(std::fabs(dFirst - oCase.dWidth), 1.0);
    }
}

/// Locales compiled by localedef into a folder of their own, reached through
/// LOCPATH, as the C library finds them.
class LocalePaperTest : public testing::Test
{
protected:
    // Runs once for the whole suite, since compiling locales is slow. Failures are only recorded
    // here and reported by SetUp for each test.
    static void SetUpTestSuite()
    {
        // The process id in the name keeps test runs going on at the same time out of each other's
        // folders.
        s_pathLocales =
            std::filesystem::temp_directory_path() / ("qdlocales-" + std::to_string(::getpid()));
        std::filesystem::create_directories(s_pathLocales);
        for (const char* pszLocale : {"en_US", "en_GB"})
        {
            // A target containing a slash makes localedef write a folder at that path instead of
            // adding to the system's locale archive, so no special rights are needed.
            const std::string sTarget =
                (s_pathLocales / (std::string(pszLocale) + ".UTF-8")).string();
            // Exit status 1 means warnings only; the locale is made.
            const auto [sOutput, iStatus] = RunCommand(std::string("localedef -i ") + pszLocale +
                                                       " -f UTF-8 '" + sTarget + "' 2>&1");
            // Once false it stays false, so a good second locale cannot hide a failed first one.
            // Because status 1 is accepted, the LC_PAPER file itself must also exist.
            s_fMade = s_fMade && (iStatus == 0 || iStatus == 1) &&
                      std::filesystem::exists(std::filesystem::path(sTarget) / "LC_PAPER");
            if (!s_fMade)
                s_sFailure += sOutput;
        }
        ::setenv("LOCPATH", s_pathLocales.c_str(), 1);
    }
    static void TearDownTestSuite()
    {
        ::unsetenv("LOCPATH");
        // With an error code, remove_all reports a failure instead of throwing it, so a folder
        // that cannot be removed does not fail the tests.
        std::error_code oError;
        std::filesystem::remove_all(s_pathLocales, oError);
    }
    // A fatal failure in SetUp keeps the test body from running, so no test compares papers of
    // locales that were not made.
    void SetUp() override { ASSERT_TRUE(s_fMade) << "localedef (libc-bin) failed: " << s_sFailure; }

    static std::filesystem::path s_pathLocales;
    static bool s_fMade;
    static std::string s_sFailure;
};
std::filesystem::path LocalePaperTest::s_pathLocales;
// Must start as true, because each locale's result is combined into it with &&.
bool LocalePaperTest::s_fMade = true;
std::string LocalePaperTest::s_sFailure;

TEST_F(LocalePaperTest, PaperSizesAgreeWithTheLocaleTool)
{
    for (const char* pszLocale : {"en_US.UTF-8", "en_GB.UTF-8", "C"})
    {
        SCOPED_TRACE(pszLocale);
        // LC_ALL is set for this one command only, while LOCPATH is inherited from the test
        // process, so the tool finds the same compiled locales as the code under test.
        const auto [sOutput, iStatus] =
            RunCommand(std::string("LC_ALL=") + pszLocale + " locale -k LC_PAPER 2>&1");
        ASSERT_EQ(iStatus, 0) << sOutput;
        int iToolHeight = 0;
        int iToolWidth = 0;
        // The tool prints height before width, each on its own line; the space in the format also
        // matches the line break between them.
        ASSERT_EQ(std::sscanf(sOutput.c_str(), "height=%d width=%d", &iToolHeight, &iToolWidth), 2)
            << sOutput;
        const auto oPaper = platform::GetLocalePaper(pszLocale);
        ASSERT_TRUE(oPaper.has_value());
        EXPECT_EQ(oPaper->iWidthMm, iToolWidth);
        EXPECT_EQ(oPaper->iHeightMm, iToolHeight);
    }
    EXPECT_TRUE(platform::GetLocalePaper("en_US.UTF-8")->IsLetter());
    EXPECT_FALSE(platform::GetLocalePaper("en_GB.UTF-8")->IsLetter());
    EXPECT_FALSE(platform::GetLocalePaper("C")->IsLetter());
    // A locale that cannot be loaded gives no paper at all, not a metric default. Code that needs
    // a yes or no has to choose its own fallback.
    EXPECT_FALSE(platform::GetLocalePaper("xx_NOWHERE").has_value());
}

TEST_F(LocalePaperTest, TheUsersLocaleChoosesTheUnitsOfTheSystemDefault)
{
    const ValueId oSystemDefault(PageSizeDictionaryEntry::s_eUnitsSystemDefault);
    // Exactly Letter: 215.9 / 25.4 = 8.5 and 279.4 / 25.4 = 11. The same two lengths are formatted
    // under both locales, so only the locale can change the text.
    const Dimension oWidth(215.9, Dimension::UNITS_MILLIMETERS);
    const Dimension oLength(279.4, Dimension::UNITS_MILLIMETERS);

    ::unsetenv("LC_ALL");
    ::setenv("LC_PAPER", "en_US.UTF-8", 1);
    // LC_ALL had to be unset first, because it outranks LC_PAPER and would hide the value set
    // here.
    EXPECT_TRUE(OperatingSystem::IsEnglishPaperSizeLocale());
    EXPECT_EQ(PageSizeDictionaryEntry::GetPageSizeStringFromDimensions(oWidth, oLength,
                                                                       oSystemDefault, false)
                  .ToUtf8(),
              "8.5 x 11");
    {
        // Built while the Letter locale is in force, because the custom entry's starting size and
        // display units are expected to follow the locale.
        PageSizeDictionary oDictionary(nullptr, false);
        const PageSizeDictionaryEntry& oCustom = oDictionary.GetPageSizeEntryRef(
            ValueId(static_cast<tagValueEnum>(PageSizeDictionary::s_eCustomSizeValue)));
        EXPECT_EQ(oCustom.GetWidth(), oWidth);
        EXPECT_EQ(oCustom.GetDisplayUnits().GetValueEnum(),
                  PageSizeDictionaryEntry::s_eUnitsInches);
    }

    ::setenv("LC_PAPER", "en_GB.UTF-8", 1);
    // The answer must follow a change of LC_PAPER within one process, so a cached answer has to be
    // tied to the locale's name.
    EXPECT_FALSE(OperatingSystem::IsEnglishPaperSizeLocale());
    // Metric text uses whole millimetres: 215.9 becomes 216 and 279.4 becomes 279.
    EXPECT_EQ(PageSizeDictionaryEntry::GetPageSizeStringFromDimensions(oWidth, oLength,
                                                                       oSystemDefault, false)
                  .ToUtf8(),
              "216 x 279 mm");
    ::unsetenv("LC_PAPER");
}

}  // namespace
