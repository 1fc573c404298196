// ConditionBuilder: turns what a constraint-file reader read from an `if` or
// `then` element into a condition, choosing the condition class from what
// was read.
#pragma once

#include "constraintengine/condition.h"
#include "constraintengine/conditionoptions.h"
#include "constraintengine/constraintmkiioptions.h"
#include "constraintengine/disablecondition.h"
#include "constraintengine/featureinfo.h"
#include "constraintengine/xmlconstraintservices.h"
#include "datamodel/attributes/cpsssyntax.h"
#include "datamodel/attributes/featureid.h"
#include "datamodel/attributes/featureidwithcontext.h"
#include "datamodel/attributes/rangeofdimension.h"
#include "datamodel/attributes/rangeofinteger.h"
#include "datamodel/pagesizes/pagesizetype.h"
#include "platform/exports.h"
#include "utilities/utilitiesdll/cvstring.h"
#include "utilities/utilitiesdll/dimension.h"

#include <cstdint>
#include <optional>
#include <vector>

/// One builder per `if` or `then` element. The readers write the fields
/// directly while they read, then ask once for the condition. The builder
/// raises no errors of its own: content without a feature to test, a value
/// that the tested feature cannot hold, a context that is not a nesting of
/// the vocabulary's collections, or a media or tray condition without its
/// handler gives an empty condition, and `GetProblem` says why. An
/// operation word it does not know compares for equality. One thread at a
/// time.
class QDENGINE_API ConditionBuilder
{
public:
    /// The value kind before any value was read (no CPSS syntax has it).
    static constexpr std::int32_t VALUE_KIND_NONE = 433;
    /// The value kind of a comparison with a second feature.
    static constexpr std::int32_t VALUE_KIND_FEATURE = 416;
    /// The feature of a side whose `attribute-name` the feature dictionary
    /// does not know.
    static constexpr DataModelIds::tagFeatureEnum UNKNOWN_FEATURE =
        DataModelIds::FEAT_VDRV_PERSONAL_SAVED_AND_PRINT;

    explicit ConditionBuilder(const XmlConstraintServices& oServices);

    void AddUiState(const CVString& sKeyword) { m_vsUiStates.push_back(sKeyword); }
    /// A field set before keeps its value.
    void MergeConditionOptions(const ConditionOptions& oOptions);
    /// "unspecified" is 5001, any other name the feature's value of that name.
    /// Before a feature was named, the condition is not built.
    void SetKeywordValue(const CVString& sName);
    /// A value was read before the feature it tests, so it could not be
    /// looked up or typed with it: the condition is not built.
    void NoteValueBeforeFeature();
    /// The number of a value's or a bound's text, rounded (halves away from
    /// zero). A number outside the signed 32-bit range is not read: the
    /// condition is not built, and 0 stands in for it.
    std::int32_t ReadNumber(const CVString& sText);
    /// A length in hundredths of a millimetre on a dimension feature.
    void SetIntegerValue(std::int32_t iValue);
    /// Requires: iLower <= iUpper.
    void SetRangeValue(std::int32_t iLower, std::int32_t iUpper);

    /// The comparison of the operation text; a text that is not an
    /// operation of the format compares for equality. "absent-or-equal-to"
    /// and "present-and-not-equal-to" add "unspecified" to keyword values,
    /// or merge the matching treatment of unspecified.
    DataModelIds::tagComparisonEnum GetComparison();
    /// Null when nothing testable was read, or when what was read cannot be
    /// built (see `GetProblem`).
    SharedPtr<Condition> BuildCondition();
    /// Null when no feature was named (see `GetProblem`).
    SharedPtr<DisableCondition> BuildDisableCondition();
    /// Merges the disable behaviour of each collected keyword, in order.
    void ApplyUiStatesToOptions(ConstraintMkIIOptions& oOptions) const;
    /// Why the last `BuildCondition` gave nothing; empty when it built one or
    /// when there was simply nothing to build.
    const CVString& GetProblem() const { return m_sProblem; }

    XmlConstraintServices m_oServices;
    FeatureId m_oFeature{DataModelIds::FEAT_ANY};
    std::vector<FeatureIdWithContext> m_voContexts;
    CVString m_sOperation;
    std::vector<CVString> m_vsUiStates;
    std::int32_t m_iValueKind = VALUE_KIND_NONE;
    std::vector<DataModelIds::tagValueEnum> m_veKeywords;
    std::int32_t m_iInteger = 0;
    bool m_fBoolean = true;
    Dimension m_oDimension;
    RangeOfInteger m_oRangeOfInteger;
    RangeOfDimension m_oRangeOfDimension;
    CVString m_sText;
    FeatureId m_oRightFeature{DataModelIds::FEAT_ANY};
    std::vector<FeatureIdWithContext> m_voRightContexts;
    std::vector<DataModelIds::PageSizeTypeEnum> m_vePageSizeTypes;
    /// Process-direction smallest and largest, cross-process smallest and
    /// largest, in hundredths of a millimetre.
    std::int32_t m_aiMediaBounds[4] = {0, 0, 0, 0};
    /// 0 by media type, 1 by tray.
    std::optional<std::uint32_t> m_oTrayType;
    ConditionOptions m_oOptions;

private:
    ConstrainableFeature MakeConstrainableFeature(
        const FeatureId& oFeature, const std::vector<FeatureIdWithContext>& voContexts) const;
    bool IsListFeature() const;
    /// The CPSS syntax of the tested feature; none before a feature was named.
    std::optional<CpssSyntax::CpssSyntaxEnum> FeatureSyntax() const;
    /// Whether anything but the feature was read.
    bool HasContent() const;
    /// Why a context of either side is not a nesting of collections that the
    /// vocabulary has; empty when every one is.
    CVString ContextsProblem() const;

    CVString m_sProblem;
    /// Set by a value that could not be read; kept for `BuildCondition`.
    CVString m_sValueProblem;
};
