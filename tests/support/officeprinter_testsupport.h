// The print system that many tests start from: printer "Office" on driver
// "D" (file "d.dll") at port "FILE:".
#pragma once

#include "platform/testing/printsystemseed.h"

#include <gtest/gtest.h>

#include <string>

namespace officeprinter
{

/// Seeds printer "Office"; the test fails where the print system refuses it.
/// Callers stop there with ASSERT_NO_FATAL_FAILURE(officeprinter::Seed()).
inline void Seed()
{
    std::string sError;
    ASSERT_EQ(platform::SeedPrintSystem(R"([driver "D"]
"Driver"="d.dll"
[printer "Office"]
"Driver"="D"
"Port"="FILE:"
)",
                                        sError),
              0u)
        << sError;
}

}  // namespace officeprinter
