// The vocabulary of constraint files, shared by both readers: the words of
// the format and what each of them sets.
#pragma once

#include "constraintengine/conditionbuilder.h"
#include "constraintengine/constraintmkiioptions.h"
#include "platform/exports.h"
#include "utilities/utilitiesdll/cvstring.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace xmlconstraintformat
{

/// The comparison of a "test-value" word; none for a word of no meaning.
QDENGINE_API std::optional<DataModelIds::tagComparisonEnum> LookUpComparison(const CVString& sWord);
/// The eight words that the streaming reader accepts.
QDENGINE_API bool IsStreamingComparison(const CVString& sWord);
/// The page-size types of a "page-size-type" keyword, in their order.
QDENGINE_API std::optional<std::vector<DataModelIds::PageSizeTypeEnum>> LookUpPageSizeTypes(
    const CVString& sKeyword);
/// The disable behaviour of a ui-state keyword; none for one that sets none.
QDENGINE_API std::optional<ConstraintMkIIOptions::DisableBehaviorEnum> LookUpDisableBehavior(
    const CVString& sKeyword);
/// One of the nine "syntax" words of a value.
QDENGINE_API bool IsValueSyntax(const CVString& sWord);
/// 0 "tray-type-media-type", 1 "tray-type-tray".
QDENGINE_API std::optional<std::uint32_t> LookUpTrayType(const CVString& sWord);
/// Boolean text "true" or "false".
QDENGINE_API std::optional<bool> LookUpBoolean(const CVString& sWord);
/// A decimal text rounded to the nearest whole number, halves away from
/// zero; none when that number lies outside the signed 32-bit range.
QDENGINE_API std::optional<std::int32_t> RoundedNumber(const CVString& sText);
/// A decimal text (digits, optionally a fraction after "." or ",", spaces
/// around) rounded to the nearest whole number, halves up, as an unsigned
/// 32-bit number; none for a sign, other text, or a number past the range.
QDENGINE_API std::optional<std::uint32_t> UnsignedRoundedNumber(const CVString& sText);
/// The elements that describe a relationship and set nothing.
QDENGINE_API bool IsDescriptiveElement(const CVString& sName);

/// How an attribute of `condition-options` or `relationship-options` was taken.
enum class OptionResult
{
    Merged,
    UnknownAttribute,
    BadValue,
};
/// The condition option of one attribute, merged into the builder.
QDENGINE_API OptionResult MergeConditionOption(const CVString& sName, const CVString& sValue,
                                               ConditionBuilder& oBuilder);
/// The attributes of `condition-options`, in the order the document reader
/// asks for them.
QDENGINE_API const std::vector<CVString>& ConditionOptionNames();
/// The constraint option of one attribute, merged into the options.
QDENGINE_API OptionResult MergeRelationshipOption(const CVString& sName, const CVString& sValue,
                                                  ConstraintMkIIOptions& oOptions);
/// The attributes of `relationship-options`, in the order the document
/// reader asks for them.
QDENGINE_API const std::vector<CVString>& RelationshipOptionNames();

/// The registry switch HKLM "Software\Velkor"
/// "XmlConstraintDontThrowParseException", read without creating the key:
/// true (contexts that do not convert fail the import) when the key or
/// value is missing, 0 or cannot be read.
QDENGINE_API bool ReadThrowParseExceptionsSwitch();

/// "; the definition before it is kept", or with the number of them, for a
/// read that broke off after `uKept` definitions (empty for none).
QDENGINE_API std::string KeptText(std::size_t uKept);
/// Writes one line about a constraint file to the log.
QDENGINE_API void Log(const CVString& sSource, std::int64_t iLine, const CVString& sText);

}  // namespace xmlconstraintformat
