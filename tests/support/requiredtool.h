// What a test does when an outside tool that it compares against is missing.
// On a developer's machine it is skipped, saying which tool; where
// QD_REQUIRE_TOOLS is set to anything but "0" (continuous integration sets
// it), the test fails instead, so that a check never quietly goes missing.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

namespace requiredtool
{

/// Whether a missing tool fails the test (QD_REQUIRE_TOOLS set, and not "0").
inline bool AreToolsRequired()
{
    const char* pszSwitch = std::getenv("QD_REQUIRE_TOOLS");
    return pszSwitch != nullptr && *pszSwitch != '\0' && std::strcmp(pszSwitch, "0") != 0;
}

}  // namespace requiredtool

/// Ends the test for a missing outside tool: a failure where tools are
/// required, else a skip. `message` says what is missing ("gs is not
/// installed"). Used like GTEST_SKIP, in the test's own body, as a statement
/// of its own (inside braces after an `if`).
#define QD_TOOL_MISSING(message)                                                       \
    if (::requiredtool::AreToolsRequired())                                            \
        GTEST_FAIL() << (message) << " (QD_REQUIRE_TOOLS is set: tools are required)"; \
    else                                                                               \
        GTEST_SKIP() << (message)
