// The print systems that tests start from, seeded from a fixture text (see
// platform::SeedPrintSystem), and the one that many of them share.
#pragma once

#include "platform/testing/printsystemseed.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

namespace seedtest
{

/// Printer "Office" on driver "D" (file "d.dll") at port "FILE:".
inline constexpr const char* s_pszOfficePrinter = R"([driver "D"]
"Driver"="d.dll"
[printer "Office"]
"Driver"="D"
"Port"="FILE:"
)";

/// Seeds the print system from `sText`; the test fails with the seed's
/// message where it is refused. Callers stop there with
/// ASSERT_NO_FATAL_FAILURE(seedtest::Seed(...)).
inline void Seed(std::string_view sText)
{
    std::string sError;
    ASSERT_EQ(platform::SeedPrintSystem(sText, sError), 0u) << sError;
}

}  // namespace seedtest
