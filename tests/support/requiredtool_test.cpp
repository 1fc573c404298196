// The switch that turns a missing outside tool from a skip into a failure.
#include "support/requiredtool.h"

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

namespace
{

/// Sets QD_REQUIRE_TOOLS (or removes it) for one scope, and puts it back.
class ScopedSwitch
{
public:
    explicit ScopedSwitch(const char* pszValue)
    {
        // The old value is copied into a string before the variable changes, because the pointer
        // from getenv may not survive setenv or unsetenv.
        if (const char* pszOld = std::getenv("QD_REQUIRE_TOOLS"))
            m_sOld = pszOld;
        if (pszValue == nullptr)
            unsetenv("QD_REQUIRE_TOOLS");
        else
            setenv("QD_REQUIRE_TOOLS", pszValue, 1);
    }
    ~ScopedSwitch()
    {
        // An empty optional means the variable was absent, so it is removed again; a variable that
        // was set to "" comes back as "".
        if (m_sOld)
            setenv("QD_REQUIRE_TOOLS", m_sOld->c_str(), 1);
        else
            unsetenv("QD_REQUIRE_TOOLS");
    }
    ScopedSwitch(const ScopedSwitch&) = delete;
    ScopedSwitch& operator=(const ScopedSwitch&) = delete;

private:
    std::optional<std::string> m_sOld;
};

// At namespace scope because EXPECT_FATAL_FAILURE runs its statement in a static function, which
// cannot use the test's local variables.
bool g_bReachedTheEnd = false;

// Returns void because GTEST_FAIL and GTEST_SKIP both leave the function with a return that
// carries no value.
void ATestWhoseToolIsMissing()
{
    g_bReachedTheEnd = false;
    QD_TOOL_MISSING("frobnicate is not installed");
    g_bReachedTheEnd = true;
}

}  // namespace

TEST(RequiredToolTest, TheSwitchIsOnForAnyValueButEmptyAndZero)
{
    const struct
    {
        const char* pszValue;
        bool bRequired;
    } aoCases[] = {{nullptr, false}, {"", false}, {"0", false}, {"1", true}, {"yes", true}};
    for (const auto& o : aoCases)
    {
        // The null pointer of the first case gets a text of its own, since it cannot be printed as
        // a string.
        SCOPED_TRACE(o.pszValue == nullptr ? "(unset)" : o.pszValue);
        ScopedSwitch oSwitch(o.pszValue);
        EXPECT_EQ(requiredtool::AreToolsRequired(), o.bRequired);
    }
}

TEST(RequiredToolTest, AMissingToolFailsTheTestWhereToolsAreRequired)
{
    ScopedSwitch oSwitch("1");
    EXPECT_FATAL_FAILURE(ATestWhoseToolIsMissing(), "frobnicate is not installed");
    EXPECT_FALSE(g_bReachedTheEnd);
}

TEST(RequiredToolTest, AMissingToolSkipsTheTestElsewhere)
{
    // A skip ends the function without a failure; what follows never runs.
    ScopedSwitch oSwitch(nullptr);
    testing::TestPartResultArray oResults;
    {
        // Catches the skip in oResults; without it the skip would be recorded for this test
        // itself. The inner scope puts the normal reporter back before the checks below.
        testing::ScopedFakeTestPartResultReporter oReporter(
            testing::ScopedFakeTestPartResultReporter::INTERCEPT_ONLY_CURRENT_THREAD, &oResults);
        ATestWhoseToolIsMissing();
    }
    // Fatal, since reading result 0 of an empty array would abort the program.
    ASSERT_EQ(oResults.size(), 1);
    EXPECT_TRUE(oResults.GetTestPartResult(0).skipped());
    EXPECT_FALSE(g_bReachedTheEnd);
}
