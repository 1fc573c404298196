/*
 * Translates the words of constraint files into the engine's enumerations, numbers and options,
 * and words the messages about them. Word lookups compare with fixed lists and answer an empty
 * optional or false for an unknown word, which leaves the reaction to the caller. The two Merge
 * functions apply one named option to the object passed in and tell an unknown name from a bad
 * value; the info-msg option gets its id through UnsignedRoundedNumber. Apart from constant tables
 * built on first use, nothing is kept between calls.
 */
#include "constraintengine/xmlconstraintformat.h"

#include "datamodel/notifications/observerpriority.h"
#include "utilities/utilitiesdll/number.h"

#include <algorithm>
#include <cmath>
#include <iostream>
#include <limits>
#include <string>

using namespace DataModelIds;

namespace xmlconstraintformat
{

// Several words share one result: "equal-to", "absent" and "absent-or-equal-to" all give EQUAL_TO.
// A caller that needs to tell them apart, for instance to know whether a value must follow, has to
// look at the word itself.
std::optional<tagComparisonEnum> LookUpComparison(const CVString& sWord)
{
    static const struct
    {
        const char16_t* pszWord;
        tagComparisonEnum eComparison;
    } s_aRows[] = {
        {u"equal-to", EQUAL_TO},
        {u"not-equal-to", NOT_EQUAL_TO},
        {u"less-than", LESS_THAN},
        {u"greater-than", GREATER_THAN},
        {u"less-than-or-equal-to", LESS_THAN_OR_EQUAL_TO},
        {u"greater-than-or-equal-to", GREATER_THAN_OR_EQUAL_TO},
        {u"equal-to-inverse-of", EQUAL_TO_INVERSE_OF},
        {u"not-equal-to-inverse-of", NOT_EQUAL_TO_INVERSE_OF},
        {u"contains", CONTAINS},
        {u"does-not-contain", DOES_NOT_CONTAIN},
        {u"absent", EQUAL_TO},
        {u"present", NOT_EQUAL_TO},
        {u"absent-or-equal-to", EQUAL_TO},
        {u"present-and-not-equal-to", NOT_EQUAL_TO},
    };
    for (const auto& oRow : s_aRows)
    {
        if (sWord == oRow.pszWord)
            return oRow.eComparison;
    }
    return std::nullopt;
}

// Accepts eight of the fourteen words that LookUpComparison knows; the four ordering comparisons
// and the two "inverse-of" ones are left out. A word added here needs a row there too, or it
// passes this test and then finds no comparison.
bool IsStreamingComparison(const CVString& sWord)
{
    for (const char16_t* psz :
         {u"equal-to", u"not-equal-to", u"present", u"absent", u"absent-or-equal-to",
          u"present-and-not-equal-to", u"contains", u"does-not-contain"})
    {
        if (sWord == psz)
            return true;
    }
    return false;
}

// A keyword stands for one type or for a group. The group rows repeat the codes of the single
// rows, so a changed code must be changed in both places.
std::optional<std::vector<PageSizeTypeEnum>> LookUpPageSizeTypes(const CVString& sKeyword)
{
    static const struct
    {
        const char16_t* pszKeyword;
        std::vector<std::int32_t> viTypes;
    } s_aRows[] = {
        {u"page-size-type-velkor-standard", {25001}},
        {u"page-size-type-velkor-envelope", {25002}},
        {u"page-size-type-velkor-custom", {25003}},
        {u"page-size-type-ms-standard", {25004}},
        {u"page-size-type-ms-custom", {25005}},
        {u"page-size-type-private", {25006}},
        {u"page-size-type-transient", {25007}},
        {u"page-size-type-ms-device-capabilities", {25008}},
        {u"page-size-type-any-custom", {25003, 25007, 25005}},
        {u"page-size-type-any-velkor-named", {25001, 25002}},
        {u"page-size-type-any-velkor-or-ms-named", {25001, 25002, 25004}},
        {u"page-size-type-any-standard-size", {25001, 25004}},
    };
    for (const auto& oRow : s_aRows)
    {
        if (sKeyword == oRow.pszKeyword)
        {
            // The types keep the order of the row: "page-size-type-any-custom" gives 25003, 25007,
            // 25005. That order is visible to whoever compares or prints the list.
            std::vector<PageSizeTypeEnum> veTypes;
            for (const std::int32_t i : oRow.viTypes)
                veTypes.push_back(PageSizeTypeEnum(i));
            return veTypes;
        }
    }
    return std::nullopt;
}

// "disable-nothing" is a behaviour of its own and gives a filled optional; an unknown keyword
// gives an empty one. The two must not be treated alike.
std::optional<ConstraintMkIIOptions::DisableBehaviorEnum> LookUpDisableBehavior(
    const CVString& sKeyword)
{
    if (sKeyword == u"disable-all-values")
        return ConstraintMkIIOptions::DBE_DISABLE_VALUES_ONLY;
    if (sKeyword == u"disable-controls")
        return ConstraintMkIIOptions::DBE_DISABLE_CONTROLS;
    if (sKeyword == u"hide-controls")
        return ConstraintMkIIOptions::DBE_DISABLE_CONTROLS_AND_HIDE;
    if (sKeyword == u"clear-and-disable-controls")
        return ConstraintMkIIOptions::DBE_DISABLE_CONTROLS_AND_CLEAR;
    if (sKeyword == u"disable-nothing")
        return ConstraintMkIIOptions::DBE_DISABLE_NOTHING;
    return std::nullopt;
}

bool IsValueSyntax(const CVString& sWord)
{
    for (const char16_t* psz :
         {u"keyword", u"integer", u"text", u"boolean", u"dimension", u"rangeOfInteger",
          u"page-size-type", u"media-size-range", u"tray-type"})
    {
        if (sWord == psz)
            return true;
    }
    return false;
}

// Zero is a valid answer here, so callers must test whether the optional is filled, not whether
// its number is nonzero.
std::optional<std::uint32_t> LookUpTrayType(const CVString& sWord)
{
    if (sWord == u"tray-type-media-type")
        return 0U;
    if (sWord == u"tray-type-tray")
        return 1U;
    return std::nullopt;
}

// The word "false" gives a filled optional that holds false. Testing the optional as a condition
// tells that the word was known, not that it was "true".
std::optional<bool> LookUpBoolean(const CVString& sWord)
{
    if (sWord == u"true")
        return true;
    if (sWord == u"false")
        return false;
    return std::nullopt;
}

namespace
{

/// The number reader's hexadecimal text read without its 32-bit wrap: an
/// optional leading "-", "0x" and "#", then hexadecimal digits (any other
/// character gives 0, as the number reader has it); null for more than 15
/// significant digits, which the reader's 64 bits may not hold and which lie
/// past the 32-bit range in any case.
std::optional<std::int64_t> WideHexNumber(const CVString& sText)
{
    const std::int64_t llValue = Number::ConvertHexStringToDecimalInt64(sText);
    std::u16string_view sDigits = sText.GetView();
    // The prefixes are taken off in a fixed order: white space, sign, "0x", "#". This stripping
    // serves the digit count; the value itself was already read from the whole text above.
    while (!sDigits.empty() && (sDigits.front() == u' ' || sDigits.front() == u'\t' ||
                                sDigits.front() == u'\r' || sDigits.front() == u'\n'))
        sDigits.remove_prefix(1);
    if (sDigits.starts_with(u"-"))
        sDigits.remove_prefix(1);
    if (sDigits.starts_with(u"0x") || sDigits.starts_with(u"0X"))
        sDigits.remove_prefix(2);
    if (sDigits.starts_with(u"#"))
        sDigits.remove_prefix(1);
    // Leading zeros are dropped so that they do not count as significant: "0x00000000000000000012"
    // has two digits left, not twenty.
    while (!sDigits.empty() && sDigits.front() == u'0')
        sDigits.remove_prefix(1);
    while (!sDigits.empty() && (sDigits.back() == u' ' || sDigits.back() == u'\t' ||
                                sDigits.back() == u'\r' || sDigits.back() == u'\n'))
        sDigits.remove_suffix(1);
    // This check comes before the length check, so a long text with a foreign character gets the
    // number reader's result rather than null.
    for (const char16_t ch : sDigits)
        if (!((ch >= u'0' && ch <= u'9') || (ch >= u'a' && ch <= u'f') ||
              (ch >= u'A' && ch <= u'F')))
            return llValue;  // not hexadecimal: the reader's 0
    // Fifteen hexadecimal digits are 60 bits and fit a signed 64-bit number with room for the
    // sign; a sixteenth could reach the sign bit.
    if (sDigits.size() > 15)
        return std::nullopt;
    return llValue;
}

}  // namespace

// Tries three readings in turn: plain decimal, hexadecimal whole number, then the general number
// reader. Blank text fails the first two and gets whatever the number reader makes of it.
std::optional<std::int32_t> RoundedNumber(const CVString& sText)
{
    // The number reader saturates at the 32-bit limits, also inside the
    // digits of a fraction: a plain decimal (white space, a sign, digits, at
    // most one "." or "," with its digits) is rounded here from its digits,
    // so that one past the range is seen. A whole part past the range is
    // past it whatever follows.
    constexpr std::uint64_t kuiPastRange = 2147483649ULL;
    const std::string sUtf8 = sText.ToUtf8();
    const std::size_t uBegin = sUtf8.find_first_not_of(" \t\r\n");
    if (uBegin != std::string::npos)
    {
        // This end is one past the last character that is not white space, so the loops below
        // compare with "<".
        const std::size_t uEnd = sUtf8.find_last_not_of(" \t\r\n") + 1;
        std::size_t u = uBegin;
        bool fNegative = false;
        // Either sign is stepped over, but only "-" sets the flag.
        if (sUtf8[u] == '+' || sUtf8[u] == '-')
            fNegative = sUtf8[u++] == '-';
        const auto IsDigit = [&](std::size_t i) { return sUtf8[i] >= '0' && sUtf8[i] <= '9'; };
        std::uint64_t uiWhole = 0;
        std::size_t uDigits = 0;
        // Capping at 2147483649, one more than the larger of the two limits, keeps a long run of
        // digits from overflowing. Once reached, the cap holds, since ten times it is again above
        // it.
        for (; u < uEnd && IsDigit(u); ++u, ++uDigits)
            uiWhole =
                std::min(uiWhole * 10 + static_cast<std::uint64_t>(sUtf8[u] - '0'), kuiPastRange);
        // The magnitude is compared, and the negative side reaches one further: "-2147483648"
        // passes, "2147483648" does not.
        const std::int64_t llLimit = fNegative ? 2147483648LL : 2147483647LL;
        if (static_cast<std::int64_t>(uiWhole) > llLimit)
            return std::nullopt;
        // Halves away from zero: the first digit of the fraction decides.
        bool fAway = false;
        if (u < uEnd && (sUtf8[u] == '.' || sUtf8[u] == ','))
        {
            ++u;
            // "2.5" gives 3, "-2.5" gives -3 and "2.49" gives 2, because later digits cannot
            // change which side of the half the number lies on.
            fAway = u < uEnd && IsDigit(u) && sUtf8[u] >= '5';
            for (; u < uEnd && IsDigit(u); ++u, ++uDigits)
            {
            }
        }
        // The text counts as a plain decimal if the scan used all of it and saw a digit on either
        // side of the point. "5." and ".5" qualify; "." alone, "1e3" and "0x10" go on to the
        // readings below.
        if (u == uEnd && uDigits > 0)
        {
            const std::int64_t llRounded = static_cast<std::int64_t>(uiWhole) + (fAway ? 1 : 0);
            // Rounding can itself leave the range: "2147483647.5" becomes 2147483648 and is
            // refused, while "-2147483648.4" stays at the lower limit.
            if (llRounded > llLimit)
                return std::nullopt;
            return static_cast<std::int32_t>(fNegative ? -llRounded : llRounded);
        }
    }
    // A hexadecimal whole number (as the number reader tells one) says its
    // value in full: one past the 32-bit range is past it, as a decimal is,
    // rather than wrapped into it.
    if (uBegin != std::string::npos && sUtf8.find_first_of(".,") == std::string::npos &&
        (sUtf8.find("0x") != std::string::npos || sUtf8.find("0X") != std::string::npos))
    {
        // "0x7FFFFFFF" gives 2147483647, while "0xFFFFFFFF" is 4294967295 and is refused instead
        // of turning into -1.
        const std::optional<std::int64_t> oi = WideHexNumber(sText);
        if (!oi || *oi > std::numeric_limits<std::int32_t>::max() ||
            *oi < std::numeric_limits<std::int32_t>::min())
            return std::nullopt;
        return static_cast<std::int32_t>(*oi);
    }
    // Any other text is read as the number reader reads it.
    const double d = Number(sText, false).GetDoubleValue();
    // A NaN would pass both range comparisons below, since each is false for it, and converting it
    // to an integer is undefined.
    if (!std::isfinite(d))
        return std::nullopt;
    const double dRounded = std::round(d);  // halves away from zero
    // The range is tested before the cast because converting a double outside the 32-bit range is
    // undefined. Both limits are exact as doubles.
    if (dRounded > static_cast<double>(std::numeric_limits<std::int32_t>::max()) ||
        dRounded < static_cast<double>(std::numeric_limits<std::int32_t>::min()))
        return std::nullopt;
    return static_cast<std::int32_t>(dRounded);
}

// Stricter than RoundedNumber: there is no hexadecimal reading and no fallback to the number
// reader, so blank text, "-1", "0x10" and "12abc" all give null.
std::optional<std::uint32_t> UnsignedRoundedNumber(const CVString& sText)
{
    const std::string sUtf8 = sText.ToUtf8();
    std::size_t uBegin = sUtf8.find_first_not_of(" \t\r\n");
    // Unlike in RoundedNumber, this is the index of the last character itself, hence the "<=" in
    // the loops below.
    const std::size_t uEnd = sUtf8.find_last_not_of(" \t\r\n");
    if (uBegin == std::string::npos)
        return std::nullopt;
    // For a lone "+" the start now lies past the end, no digit is counted and the result is null.
    if (sUtf8[uBegin] == '+')
        ++uBegin;
    std::uint64_t uValue = 0;
    std::size_t uDigits = 0;
    std::size_t u = uBegin;
    for (; u <= uEnd && sUtf8[u] >= '0' && sUtf8[u] <= '9'; ++u, ++uDigits)
    {
        uValue = uValue * 10 + static_cast<std::uint64_t>(sUtf8[u] - '0');
        // Stopping at the first value past 32 bits also keeps the 64-bit sum from overflowing,
        // however many digits follow.
        if (uValue > std::numeric_limits<std::uint32_t>::max())
            return std::nullopt;
    }
    // The fraction decides the rounding by its first digit alone.
    bool fRoundUp = false;
    if (u <= uEnd && (sUtf8[u] == '.' || sUtf8[u] == ','))
    {
        ++u;
        if (u <= uEnd && sUtf8[u] >= '0' && sUtf8[u] <= '9')
            fRoundUp = sUtf8[u] >= '5';
        for (; u <= uEnd && sUtf8[u] >= '0' && sUtf8[u] <= '9'; ++u, ++uDigits)
        {
        }
    }
    // Text left over after the number, or no digit at all, means that this is not a number. A "-"
    // ends up here because no loop steps over it.
    if (u <= uEnd || uDigits == 0)
        return std::nullopt;
    if (fRoundUp)
        ++uValue;
    // A second range check is needed after rounding: "4294967295.5" passes the loop above but
    // becomes 4294967296 here.
    if (uValue > std::numeric_limits<std::uint32_t>::max())
        return std::nullopt;
    return static_cast<std::uint32_t>(uValue);
}

bool IsDescriptiveElement(const CVString& sName)
{
    for (const char16_t* psz : {u"source", u"source-macro", u"metadata", u"code-origin", u"product",
                                u"COMMENTS", u"ChangeLog"})
    {
        if (sName == psz)
            return true;
    }
    return false;
}

// The name is matched first, then the value among those this name allows. The builder is touched
// only when both fit; BadValue and UnknownAttribute leave it as it was, so the caller can report
// the problem and go on.
OptionResult MergeConditionOption(const CVString& sName, const CVString& sValue,
                                  ConditionBuilder& oBuilder)
{
    const auto Merge = [&oBuilder](const ConditionOptions& oOptions)
    {
        oBuilder.MergeConditionOptions(oOptions);
        return OptionResult::Merged;
    };
    // Worked out ahead of the names because two of the options share this pair of values.
    const bool fTrue = sValue == u"evaluate-as-true";
    const bool fFalse = sValue == u"evaluate-as-false";
    if (sName == u"absent-page-level-attribute-resolution")
    {
        if (sValue == u"do-not-resolve-to-job-level")
            return Merge(ConditionOptions::USE_UNSPECIFIED);
        return OptionResult::BadValue;
    }
    if (sName == u"condition-evaluation-for-unsupported-attribute")
    {
        if (fTrue || fFalse)
            return Merge(fTrue ? ConditionOptions::CONDITION_TRUE_IF_FEATURE_UNSUPPORTED
                               : ConditionOptions::CONDITION_FALSE_IF_FEATURE_UNSUPPORTED);
        return OptionResult::BadValue;
    }
    if (sName == u"condition-evaluation-for-no-supported-values")
    {
        if (fTrue || fFalse)
            return Merge(fTrue ? ConditionOptions::CONDITION_TRUE_IF_ALL_VALUES_UNSUPPORTED
                               : ConditionOptions::CONDITION_FALSE_IF_ALL_VALUES_UNSUPPORTED);
        return OptionResult::BadValue;
    }
    if (sName == u"inter-attribute-test-resolution")
    {
        if (sValue == u"prefer-resolve-left-attribute")
            return Merge(ConditionOptions::FEATURE_RELATION_PREFER_SET_LEFT_FEATURE);
        if (sValue == u"only-resolve-left-attribute")
            return Merge(ConditionOptions::FEATURE_RELATION_ONLY_SET_LEFT_FEATURE);
        return OptionResult::BadValue;
    }
    if (sName == u"mixed-size-assertion")
    {
        if (sValue == u"disable-assertion-mixed-size")
            return Merge(ConditionOptions::DISABLE_MIXED_SIZE_ASSERTION);
        if (sValue == u"enable-assertion-mixed-size")
            return Merge(ConditionOptions::ENABLE_MIXED_SIZE_ASSERTION);
        return OptionResult::BadValue;
    }
    return OptionResult::UnknownAttribute;
}

// These are the names MergeConditionOption knows; a new option has to be added in both places. The
// list is built on the first call and lives until the program ends, so the reference may be kept.
const std::vector<CVString>& ConditionOptionNames()
{
    static const std::vector<CVString> s_vsNames = {
        u"absent-page-level-attribute-resolution",
        u"condition-evaluation-for-unsupported-attribute",
        u"condition-evaluation-for-no-supported-values", u"inter-attribute-test-resolution",
        u"mixed-size-assertion"};
    return s_vsNames;
}

// Works like MergeConditionOption but combines into the options object with its "|" operator, so
// options merged by earlier calls take part in the result. An unknown name or a bad value leaves
// the object unchanged.
OptionResult MergeRelationshipOption(const CVString& sName, const CVString& sValue,
                                     ConstraintMkIIOptions& oOptions)
{
    const auto Merge = [&oOptions](const ConstraintMkIIOptions& oOption)
    {
        oOptions = oOptions | oOption;
        return OptionResult::Merged;
    };
    if (sName == u"capability-removal")
    {
        if (sValue == u"prevent")
            return Merge(ConstraintMkIIOptions::CRE_PREVENT_CAPABILITY_REMOVAL);
        return OptionResult::BadValue;
    }
    if (sName == u"rollback")
    {
        if (sValue == u"prevent")
            return Merge(ConstraintMkIIOptions::RB_PREVENT_ROLLBACK);
        return OptionResult::BadValue;
    }
    if (sName == u"priority")
    {
        if (sValue == u"feature-sync-high")
            return Merge(OBSERVER_PRIORITY_FEATURE_SYNC_HIGH);
        if (sValue == u"feature-sync")
            return Merge(OBSERVER_PRIORITY_FEATURE_SYNC);
        if (sValue == u"privileged")
            return Merge(OBSERVER_PRIORITY_CONSTRAINTS_PRIVILEGED);
        if (sValue == u"low")
            return Merge(OBSERVER_PRIORITY_CONSTRAINTS_LOW);
        return OptionResult::BadValue;
    }
    if (sName == u"debug")
    {
        if (sValue == u"assert-on-execute")
            return Merge(ConstraintMkIIOptions::CDBG_CONSTRAINT_DEBUG_TEST);
        return OptionResult::BadValue;
    }
    if (sName == u"info-msg")
    {
        // The id is unsigned: a negative number, one past the 32-bit ids and
        // a text that is no number are not ids.
        const std::optional<std::uint32_t> oId = UnsignedRoundedNumber(sValue);
        if (!oId)
            return OptionResult::BadValue;
        // The id is a rounded number, so "12.5" sets message 13.
        return Merge(static_cast<unsigned int>(*oId));
    }
    return OptionResult::UnknownAttribute;
}

// Must name the same five options as MergeRelationshipOption; a name in just one of them would be
// listed but refused, or accepted but not listed.
const std::vector<CVString>& RelationshipOptionNames()
{
    static const std::vector<CVString> s_vsNames = {u"capability-removal", u"rollback", u"priority",
                                                    u"debug", u"info-msg"};
    return s_vsNames;
}

// The text opens with "; " so that it can be appended to a message, and it is empty for zero so
// that the message then stays as it is. Three kept definitions give "; the 3 definitions before it
// are kept".
std::string KeptText(std::size_t uKept)
{
    if (uKept == 0)
        return std::string();
    if (uKept == 1)
        return "; the definition before it is kept";
    return "; the " + std::to_string(uKept) + " definitions before it are kept";
}

void Log(const CVString& sSource, std::int64_t iLine, const CVString& sText)
{
    std::clog << "constraint file " << sSource.ToUtf8();
    if (iLine > 0)
        std::clog << ", line " << iLine;
    std::clog << ": " << sText.ToUtf8() << '\n';
}

}  // namespace xmlconstraintformat
