// The user's clock format against the C library's own locale tool, for
// locales made by localedef into a folder of their own (LOCPATH).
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
    explicit ScopedLcAll(const char* pszLocale)
    {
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
    ScopedLcAll(const ScopedLcAll&) = delete;
    ScopedLcAll& operator=(const ScopedLcAll&) = delete;

private:
    std::optional<std::string> m_osSaved;
};

class ClockFormatTest : public testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        s_pathLocales =
            std::filesystem::temp_directory_path() / ("qdclock-" + std::to_string(::getpid()));
        std::filesystem::create_directories(s_pathLocales);
        for (const char* pszLocale : {"en_US", "de_DE", "en_GB"})
        {
            const std::filesystem::path oTarget =
                s_pathLocales / (std::string(pszLocale) + ".UTF-8");
            // Exit status 1 means warnings only; the locale is made.
            const toolrunner::ToolResult oResult =
                toolrunner::RunTool(std::string("localedef -i ") + pszLocale + " -f UTF-8 " +
                                        toolrunner::Quoted(oTarget),
                                    toolrunner::ErrorOutputEnum::Capture);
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
        EXPECT_EQ(!fToolTwelve, c.fTwentyFourHours) << oTool.sOutput;

        const ScopedLcAll oLocale(c.pszLocale);
        EXPECT_EQ(OperatingSystem::UsesTwentyFourHourClock(), c.fTwentyFourHours);
    }
}

TEST_F(ClockFormatTest, AnOverriddenClockWinsOverTheLocale)
{
    const ScopedLcAll oLocale("en_US.UTF-8");
    OperatingSystem::OverrideTwentyFourHourClock(1);
    EXPECT_TRUE(OperatingSystem::UsesTwentyFourHourClock());
    OperatingSystem::OverrideTwentyFourHourClock(0);
    EXPECT_FALSE(OperatingSystem::UsesTwentyFourHourClock());
    OperatingSystem::OverrideTwentyFourHourClock(-1);
    EXPECT_FALSE(OperatingSystem::UsesTwentyFourHourClock());
}

}  // namespace
