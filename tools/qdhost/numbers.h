// Numbers read from the command line: the whole word, checked against the
// range the reader can take. "1-2", "5-", "", "-", "+3", " 7" and numbers
// beyond the range are refused, never cut short or clamped.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace qdhost
{

/// `s` as a whole decimal integer between `llMinimum` and `llMaximum`
/// (inclusive); nullopt for anything else. A leading '-' is read only where
/// the range holds negative numbers.
std::optional<long long> ReadWholeNumber(std::string_view s, long long llMinimum,
                                         long long llMaximum);

/// Why `s` is not a whole number of that range, in words ("not a whole
/// number", "out of range 1 to 9999"); empty when it is one.
std::string WholeNumberProblem(std::string_view s, long long llMinimum, long long llMaximum);

/// `ReadWholeNumber` for an operand of a command: on failure one line on
/// standard error names the operand, what was given and the form expected.
std::optional<long long> ReadNumberOperand(const std::string& sCommand, const std::string& sOperand,
                                           std::string_view sGiven, long long llMinimum,
                                           long long llMaximum);

}  // namespace qdhost
