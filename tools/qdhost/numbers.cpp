/*
 * Turns a word into a range-checked integer and, when that fails, into a message that says why.
 * ReadWholeNumber alone decides what is accepted; the other two call it, so a value and its
 * message cannot disagree. No state is kept between calls.
 */
#include "qdhost/numbers.h"

#include "qdhost/hostresult.h"

#include <charconv>
#include <system_error>

namespace qdhost
{

std::optional<long long> ReadWholeNumber(std::string_view s, long long llMinimum,
                                         long long llMaximum)
{
    // With a minimum of 0 or more this also refuses "-0", which the range check alone would let
    // through as 0.
    if (s.empty() || (s[0] == '-' && llMinimum >= 0))
        return std::nullopt;
    long long ll = 0;
    const auto [pEnd, eError] = std::from_chars(s.data(), s.data() + s.size(), ll, 10);
    // Conversion stops at the first character that is no digit, so "12x" gives 12 with pEnd at the
    // "x"; the end check refuses it. A number too large for long long comes back as an error.
    if (eError != std::errc() || pEnd != s.data() + s.size())
        return std::nullopt;
    if (ll < llMinimum || ll > llMaximum)
        return std::nullopt;
    return ll;
}

std::string WholeNumberProblem(std::string_view s, long long llMinimum, long long llMaximum)
{
    if (ReadWholeNumber(s, llMinimum, llMaximum))
        return std::string();
    const std::string sRange = std::to_string(llMinimum) + " to " + std::to_string(llMaximum);
    // A word of digits alone (a '-' first where negatives are read) is a
    // number out of the range; anything else is not a number at all.
    std::string_view sDigits = s;
    // For 1 to 65535, "70000" is out of range, while "-5" keeps its sign and is called not a whole
    // number.
    if (!sDigits.empty() && sDigits[0] == '-' && llMinimum < 0)
        sDigits.remove_prefix(1);
    if (!sDigits.empty() && sDigits.find_first_not_of("0123456789") == std::string_view::npos)
        return "out of range " + sRange;
    return "not a whole number (" + sRange + ")";
}

std::optional<long long> ReadNumberOperand(const std::string& sCommand, const std::string& sOperand,
                                           std::string_view sGiven, long long llMinimum,
                                           long long llMaximum)
{
    std::optional<long long> oll = ReadWholeNumber(sGiven, llMinimum, llMaximum);
    if (!oll)
        ReportUsageError(sCommand, sOperand + " \"" + std::string(sGiven) +
                                       "\": " + WholeNumberProblem(sGiven, llMinimum, llMaximum));
    return oll;
}

}  // namespace qdhost
