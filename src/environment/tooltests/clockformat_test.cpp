// The user's clock format, paper, units and country against the C library's
// own locale tool, for locales made by localedef into a folder of their own
// (LOCPATH).
#include "environment/operatingsystem.h"
#include "support/toolrunner.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <unistd.h>

namespace
{

/// LC_ALL set for a scope, the process's own setting restored afterwards.
class ScopedLcAll
{
public:
    // An LC_ALL that was not set leaves m_osSaved empty, which the destructor tells apart from one
    // set to an empty text.
    explicit ScopedLcAll(const char* pszLocale)
    {
        // The text is copied because setenv may invalidate the pointer that getenv returned.
        if (const char* psz = std::getenv("LC_ALL"))
            m_osSaved = psz;
        ::setenv("LC_ALL", pszLocale, 1);
    }
    ~ScopedLcAll()
    {
        if (m_osSaved)
            ::setenv("LC_ALL", m_osSaved->c_str(), 1);
        else
            ::unsetenv("LC_ALL");
    }
    // A copy would restore the saved setting a second time, perhaps in the middle of another
    // scope.
    ScopedLcAll(const ScopedLcAll&) = delete;
    ScopedLcAll& operator=(const ScopedLcAll&) = delete;

private:
    std::optional<std::string> m_osSaved;
};

// Shares one set of compiled locales among the tests: SetUpTestSuite builds them and points
// LOCPATH at them, SetUp stops each test if a build failed, and TearDownTestSuite removes both.
class ClockFormatTest : public testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        // The process id keeps test processes that run at the same time out of each other's
        // folders.
        s_pathLocales =
            std::filesystem::temp_directory_path() / ("qdclock-" + std::to_string(::getpid()));
        std::filesystem::create_directories(s_pathLocales);
        for (const char* pszLocale :
             {"en_US", "de_DE", "en_GB", "hu_HU", "cs_CZ", "he_IL", "pt_BR"})
        {
            const std::filesystem::path oTarget =
                s_pathLocales / (std::string(pszLocale) + ".UTF-8");
            // Exit status 1 means warnings only; the locale is made.
            const toolrunner::ToolResult oResult =
                toolrunner::RunTool(std::string("localedef -i ") + pszLocale + " -f UTF-8 " +
                                        toolrunner::Quoted(oTarget),
                                    toolrunner::ErrorOutputEnum::Capture);
            // The exit status alone isn't enough, so the compiled LC_TIME must exist too. The
            // tool's output is only gathered here; SetUp reports it.
            if (!((oResult.iExitCode == 0 || oResult.iExitCode == 1) &&
                  std::filesystem::exists(oTarget / "LC_TIME")))
                s_sFailure += oResult.sOutput;
        }
        ::setenv("LOCPATH", s_pathLocales.c_str(), 1);
    }
    static void TearDownTestSuite()
    {
        ::unsetenv("LOCPATH");
        std::error_code oError;
        std::filesystem::remove_all(s_pathLocales, oError);
    }
    void SetUp() override
    {
        ASSERT_TRUE(s_sFailure.empty()) << "localedef (libc-bin) failed: " << s_sFailure;
    }

    static std::filesystem::path s_pathLocales;
    static std::string s_sFailure;
};
std::filesystem::path ClockFormatTest::s_pathLocales;
std::string ClockFormatTest::s_sFailure;

TEST_F(ClockFormatTest, TheHourFollowsTheLocalesTimeFormat)
{
    const struct
    {
        const char* pszLocale;
        bool fTwentyFourHours;
    } s_aCases[] = {
        {"en_US.UTF-8", false},
        {"de_DE.UTF-8", true},
        {"en_GB.UTF-8", true},
        {"C", true},
    };
    for (const auto& c : s_aCases)
    {
        SCOPED_TRACE(c.pszLocale);
        // The tool's time format: a 12-hour clock shows "%I" or "%r".
        const toolrunner::ToolResult oTool =
            toolrunner::RunTool(std::string("LC_ALL=") + c.pszLocale +
                                " LOCPATH=" + toolrunner::Quoted(s_pathLocales) + " locale t_fmt");
        ASSERT_EQ(oTool.iExitCode, 0);
        const bool fToolTwelve = oTool.sOutput.find("%I") != std::string::npos ||
                                 oTool.sOutput.find("%r") != std::string::npos;
        // Checks the table against the tool first, so that a wrong expectation shows apart from a
        // wrong answer of OperatingSystem. For en_US a "%r" or "%I" makes fToolTwelve true, and
        // its negation matches the row's false.
        EXPECT_EQ(!fToolTwelve, c.fTwentyFourHours) << oTool.sOutput;

        // Set only now, since the tool got its locale on its own command line; leaving the loop
        // body restores LC_ALL before the next row.
        const ScopedLcAll oLocale(c.pszLocale);
        EXPECT_EQ(OperatingSystem::UsesTwentyFourHourClock(), c.fTwentyFourHours);
    }
}

TEST_F(ClockFormatTest, AnOverriddenClockWinsOverTheLocale)
{
    const ScopedLcAll oLocale("en_US.UTF-8");
    // en_US alone answers 12 hours, so a true here can only come from the override.
    OperatingSystem::OverrideTwentyFourHourClock(1);
    EXPECT_TRUE(OperatingSystem::UsesTwentyFourHourClock());
    OperatingSystem::OverrideTwentyFourHourClock(0);
    EXPECT_FALSE(OperatingSystem::UsesTwentyFourHourClock());
    // -1 hands the choice back to the locale. The override is set through a static method and
    // would otherwise reach later tests in this process.
    OperatingSystem::OverrideTwentyFourHourClock(-1);
    EXPECT_FALSE(OperatingSystem::UsesTwentyFourHourClock());
}

TEST_F(ClockFormatTest, PaperUnitsAndCountryFollowTheLocalesOwnData)
{
    const struct
    {
        const char* pszLocale;
        int iCountry;
        bool fLetter;
        bool fMetric;
    } s_aCases[] = {
        {"en_US.UTF-8", 1, true, false},
        {"de_DE.UTF-8", 49, false, true},
        {"en_GB.UTF-8", 44, false, true},
        {"hu_HU.UTF-8", 36, false, true},
        {"cs_CZ.UTF-8", 420, false, true},
        {"he_IL.UTF-8", 972, false, true},
        // The locale's paper decides the paper, not the country's code.
        {"pt_BR.UTF-8", 55, false, true},
        // No locale of the user's own, or one not installed: the United
        // States, as a failing query of the locale counts.
        {"C", 1, true, false},
        {"C.UTF-8", 1, true, false},
        {"xx_NOWHERE.UTF-8", 1, true, false},
    };
    for (const auto& c : s_aCases)
    {
        SCOPED_TRACE(c.pszLocale);
        const ScopedLcAll oLocale(c.pszLocale);
        EXPECT_EQ(OperatingSystem::GetUserCountryCode(), c.iCountry);
        EXPECT_EQ(OperatingSystem().UseEnglishPaperSizes(), c.fLetter);
        EXPECT_EQ(OperatingSystem().IsMetricCountry(), c.fMetric);
    }
    // Each category its own locale, as the C library chooses them.
    ::unsetenv("LC_ALL");
    // LC_ALL outranks the single categories and these outrank LANG, so LC_ALL had to go first.
    // With Hungarian categories over an American LANG the answers must be 36, not Letter, and
    // metric.
    for (const char* pszVariable : {"LC_PAPER", "LC_MEASUREMENT", "LC_TELEPHONE"})
        ::setenv(pszVariable, "hu_HU.UTF-8", 1);
    const char* pszLang = std::getenv("LANG");
    // Copied before setenv replaces the value; nullopt records that LANG was not set, so that the
    // end can unset it again.
    const std::optional<std::string> osLang =
        pszLang != nullptr ? std::optional<std::string>(pszLang) : std::nullopt;
    ::setenv("LANG", "en_US.UTF-8", 1);
    EXPECT_EQ(OperatingSystem::GetUserCountryCode(), 36);
    EXPECT_FALSE(OperatingSystem().UseEnglishPaperSizes());
    EXPECT_TRUE(OperatingSystem().IsMetricCountry());
    // With the categories gone LANG decides, and the same queries swing to 1 and Letter.
    for (const char* pszVariable : {"LC_PAPER", "LC_MEASUREMENT", "LC_TELEPHONE"})
        ::unsetenv(pszVariable);
    EXPECT_EQ(OperatingSystem::GetUserCountryCode(), 1);
    EXPECT_TRUE(OperatingSystem().UseEnglishPaperSizes());
    if (osLang)
        ::setenv("LANG", osLang->c_str(), 1);
    else
        ::unsetenv("LANG");
}

TEST_F(ClockFormatTest, AnOverriddenCountryStandsForTheWholeLocale)
{
    const ScopedLcAll oLocale("hu_HU.UTF-8");
    // The locale alone gives 36, no Letter and metric, so each of the three answers has to flip
    // under country 1.
    OperatingSystem::OverrideUserCountryCode(1);
    EXPECT_EQ(OperatingSystem::GetUserCountryCode(), 1);
    EXPECT_TRUE(OperatingSystem().UseEnglishPaperSizes());
    EXPECT_FALSE(OperatingSystem().IsMetricCountry());
    OperatingSystem::OverrideUserCountryCode(-1);
    EXPECT_EQ(OperatingSystem::GetUserCountryCode(), 36);
    EXPECT_FALSE(OperatingSystem().UseEnglishPaperSizes());
}

}  // namespace
