/*
 * Gathers the parts of one constraint element and turns them into a Condition or a
 * DisableCondition. The value setters store a value and record its kind in m_iValueKind, which
 * later decides the constructor that is used. They consult the feature's syntax, so the feature
 * must be set before any value. Input that cannot be used does not throw out of the setters: the
 * first problem is kept, and BuildCondition then returns null with the reason in m_sProblem.
 * Contexts are checked before either kind of condition is built from them.
 */
#include "constraintengine/conditionbuilder.h"

#include "constraintengine/constrainablefeature.h"
#include "constraintengine/contextset.h"
#include "constraintengine/featureinfo.h"
#include "constraintengine/mediasizeconditions.h"
#include "constraintengine/valset.h"
#include "constraintengine/xmlconstraintformat.h"
#include "datamodel/attributes/valueid.h"
#include "utilities/debuggingandexceptions/velkorexception.h"

#include <string>
#include <unordered_set>

using namespace DataModelIds;

namespace
{
// Plain numbers meant for dimension features are read in this unit, so 21000 stands for 210 mm.
constexpr auto UNITS = Dimension::UNITS_HUNDREDTHS_OF_MILLIMETERS;

/// Why a context is not a nesting that the vocabulary has; empty when it is
/// one. A context names collections from the outermost down, a list of
/// collections followed by at most one item number. No collection holds
/// itself, so no context is deeper than the vocabulary's collections, each
/// once, with an item after each list: a deeper one repeats a collection and
/// is refused at its first repeat, without walking the rest (the engine
/// would otherwise make a state for every level).
CVString ContextProblem(const FeatureIdWithContext& oContext)
{
    std::unordered_set<std::int32_t> oSeen;
    // Points into oContext's own elements, so it is valid only during this walk.
    const FeatureId* poLast = nullptr;  // the feature just before, if any
    for (std::size_t u = 0; u < oContext.GetNumberOfElements(); ++u)
    {
        const AttributeId& oElement = oContext.GetElement(u);
        if (oElement.GetAttributeIdEnum() == AttributeId::ATTRIBUTE_ID_LIST_ITEM)
        {
            // An item number must come directly after a list of collections. As the first element,
            // or after a plain collection, it has nothing to index.
            if (poLast == nullptr || !poLast->IsListOfValuesOfListOfAttributes())
                return CVString(
                    u"a context with an item number that follows no list of "
                    u"collections");
            // Clearing the pointer makes a second item number in a row fail the check above, since
            // one list takes one item number.
            poLast = nullptr;
            continue;
        }
        if (oElement.GetAttributeIdEnum() != AttributeId::ATTRIBUTE_ID_FEATURE)
            return CVString(u"a context that is not a path of features");
        const FeatureId& oFeature = static_cast<const FeatureId&>(oElement);
        if (oFeature.GetSyntax() != AVTE_LISTOFATTRIBUTES)
            return CVString(u"a context through ") + oFeature.GetAsCpssString() +
                   u", which is no collection";
        // The insert fails when the feature was met before, at any depth and not just in the level
        // above. For the path A, 1, A it fails at the third element and reports 3 levels, because
        // item numbers count as elements too.
        if (!oSeen.insert(static_cast<std::int32_t>(oFeature.GetFeatureEnum())).second)
            return CVString(u"a context with ") + oFeature.GetAsCpssString() + u" inside itself (" +
                   CVString::FromUtf8(std::to_string(oContext.GetNumberOfElements())) + u" levels)";
        poLast = &oFeature;
    }
    return CVString();
}
}  // namespace

ConditionBuilder::ConditionBuilder(const XmlConstraintServices& oServices) : m_oServices(oServices)
{
}

void ConditionBuilder::MergeConditionOptions(const ConditionOptions& oOptions)
{
    m_oOptions = m_oOptions | oOptions;
}

// The wildcard stands for a feature that has not been set. The empty optional compares unequal to
// each syntax, so callers can compare the result directly without testing for the wildcard first.
std::optional<CpssSyntax::CpssSyntaxEnum> ConditionBuilder::FeatureSyntax() const
{
    if (m_oFeature.IsWildcard())
        return std::nullopt;
    return m_oFeature.GetCpssSyntax().GetSyntaxEnum();
}

// Called once per keyword; the values add up, and BuildCondition turns several of them into one
// value set.
void ConditionBuilder::SetKeywordValue(const CVString& sName)
{
    // Set even when the value turns out to be unusable, so that HasContent still sees that the
    // element asked for a test.
    m_iValueKind = CpssSyntax::ECPSS_KEYWORD;
    if (m_oFeature.IsWildcard())
    {
        // No feature to look the name up in: the condition is not built.
        NoteValueBeforeFeature();
        return;
    }
    // Handled before the lookup, so this word gives the unspecified value for any feature that is
    // set, whatever value names the feature has.
    if (sName == u"unspecified")
    {
        m_veKeywords.push_back(VAL_UNSPECIFIED);
        return;
    }

    // A name the feature cannot hold (a number feature's values are not
    // named) leaves the condition unbuilt rather than ending the read.
    try
    {
        m_veKeywords.push_back(ValueId::GetValueIdForStringValue(m_oFeature, sName).GetValueEnum());
    }
    catch (const VelkorException&)
    {
        // Only the first problem is kept; later ones often follow from it and would hide the
        // cause.
        if (m_sValueProblem.IsEmpty())
            m_sValueProblem =
                CVString(u"no value \"") + sName + u"\" of " + m_oFeature.GetAsCpssString();
    }
}

void ConditionBuilder::NoteValueBeforeFeature()
{
    if (m_sValueProblem.IsEmpty())
        m_sValueProblem = CVString(u"a value before the attribute it tests");
}

// Returns 0 when the text gives no 32-bit number. That 0 never reaches a condition, because the
// problem noted here makes BuildCondition return null.
std::int32_t ConditionBuilder::ReadNumber(const CVString& sText)
{
    const std::optional<std::int32_t> oi = xmlconstraintformat::RoundedNumber(sText);
    if (oi)
        return *oi;
    if (m_sValueProblem.IsEmpty())
    {
        // The text as the file gives it, cut short in the log line.
        constexpr int kShown = 32;
        CVString sShown = sText;
        sShown.TrimLeft();
        sShown.TrimRight();
        // A trimmed text of 40 characters is logged as its first 32 followed by three dots.
        if (sShown.GetLength() > kShown)
            sShown = sShown.Left(kShown) + u"...";
        m_sValueProblem = CVString(u"the number \"") + sShown + u"\" lies outside the 32-bit range";
    }
    return 0;
}

// The same number means different things by feature: 21000 becomes a length of 210 mm on a
// dimension feature and stays the integer 21000 on others, including when no feature is set yet.
void ConditionBuilder::SetIntegerValue(std::int32_t iValue)
{
    if (FeatureSyntax() == CpssSyntax::ECPSS_DIMENSION)
    {
        m_oDimension = Dimension(Number(iValue), UNITS);
        m_iValueKind = CpssSyntax::ECPSS_DIMENSION;
        return;
    }
    m_iInteger = iValue;
    m_iValueKind = CpssSyntax::ECPSS_INTEGER;
}

// Both bounds follow the same rule as a single number, so a range is either two lengths or two
// integers, never a mix.
void ConditionBuilder::SetRangeValue(std::int32_t iLower, std::int32_t iUpper)
{
    if (FeatureSyntax() == CpssSyntax::ECPSS_DIMENSION)
    {
        m_oRangeOfDimension =
            RangeOfDimension(Dimension(Number(iLower), UNITS), Dimension(Number(iUpper), UNITS));
        m_iValueKind = CpssSyntax::ECPSS_RANGEOFDIMENSION;
        return;
    }
    m_oRangeOfInteger = RangeOfInteger(iLower, iUpper);
    m_iValueKind = CpssSyntax::ECPSS_RANGE;
}

// Besides looking up the comparison, this may add a keyword or merge options, so BuildCondition
// has to call it before it reads either of them.
tagComparisonEnum ConditionBuilder::GetComparison()
{
    // An element without an operation, or with a word that is not an
    // operation of the format, compares for equality.
    const std::optional<tagComparisonEnum> oComparison =
        xmlconstraintformat::LookUpComparison(m_sOperation);
    if (!oComparison)
        return EQUAL_TO;
    const bool fOrUnspecified = m_sOperation == u"absent-or-equal-to";
    if (fOrUnspecified || m_sOperation == u"present-and-not-equal-to")
    {
        // For keywords the unspecified value joins the set: one keyword with absent-or-equal-to
        // becomes two, which sends BuildCondition to the value-set constructor. A number, text or
        // other value has no such set, so the same meaning travels in the condition options.
        if (m_iValueKind == CpssSyntax::ECPSS_KEYWORD)
            m_veKeywords.push_back(VAL_UNSPECIFIED);
        else
            MergeConditionOptions(fOrUnspecified ? ConditionOptions::OR_VALUE_IS_UNSPECIFIED
                                                 : ConditionOptions::AND_VALUE_IS_NOT_UNSPECIFIED);
    }
    return *oComparison;
}

bool ConditionBuilder::IsListFeature() const
{
    const auto oSyntax = FeatureSyntax();
    return oSyntax == CpssSyntax::ECPSS_1SETOF_KEYWORD || oSyntax == CpssSyntax::ECPSS_1SETOF_ENUM;
}

// Tells an element that was left blank from one that asks for a test but names no feature. Merged
// options and ui-state keywords alone do not count. A media bound of 0 counts as not given.
bool ConditionBuilder::HasContent() const
{
    return !m_sOperation.IsEmpty() || m_iValueKind != VALUE_KIND_NONE ||
           !m_vePageSizeTypes.empty() || m_oTrayType.has_value() || m_aiMediaBounds[0] != 0 ||
           m_aiMediaBounds[1] != 0 || m_aiMediaBounds[2] != 0 || m_aiMediaBounds[3] != 0 ||
           !m_voContexts.empty();
}

ConstrainableFeature ConditionBuilder::MakeConstrainableFeature(
    const FeatureId& oFeature, const std::vector<FeatureIdWithContext>& voContexts) const
{
    // Without contexts the feature is built without a context set, not with an empty one to
    // include.
    if (voContexts.empty())
        return ConstrainableFeature(oFeature);
    ContextSet oSet;
    for (const FeatureIdWithContext& oContext : voContexts)
        oSet.Add(oContext);
    return ConstrainableFeature(oFeature, oSet, SET_INCLUDE);
}

CVString ConditionBuilder::ContextsProblem() const
{
    // The tested feature's contexts are looked at before those of the right-hand feature, and the
    // first problem found is the one reported.
    for (const auto* pvoContexts : {&m_voContexts, &m_voRightContexts})
        for (const FeatureIdWithContext& oContext : *pvoContexts)
        {
            CVString sProblem = ContextProblem(oContext);
            if (!sProblem.IsEmpty())
                return sProblem;
        }
    return CVString();
}

// A null result has two readings: with no feature and no content m_sProblem stays empty, as there
// was nothing to build, while for unusable input it holds the reason.
SharedPtr<Condition> ConditionBuilder::BuildCondition()
{
    // Cleared first so that a reason from an earlier build is not taken for this one's.
    m_sProblem = CVString();
    if (m_oFeature.IsWildcard())
    {
        // Without a feature there is nothing to test; content that asks for
        // a test cannot be built.
        if (HasContent())
            m_sProblem = CVString(u"a condition without attribute-name");
        return SharedPtr<Condition>();
    }
    m_sProblem = m_sValueProblem;
    if (m_sProblem.IsEmpty())
        m_sProblem = ContextsProblem();
    if (!m_sProblem.IsEmpty())
        return SharedPtr<Condition>();
    const ConstrainableFeature oFeature = MakeConstrainableFeature(m_oFeature, m_voContexts);
    const tagComparisonEnum eComparison = GetComparison();
    const ConditionOptions& oOptions = m_oOptions;
    // The new Condition is a copy of the facade only; it shares the held condition with the
    // temporary it is made from.
    const auto Make = [](const Condition& oCondition)
    { return SharedPtr<Condition>(new Condition(oCondition)); };
    // Each kind with a value returns from here. Only VALUE_KIND_NONE goes on to the tests below,
    // so a recorded value takes precedence over media bounds, page size types and tray type.
    switch (m_iValueKind)
    {
        case CpssSyntax::ECPSS_INTEGER:
            return Make(Condition(oFeature, eComparison, static_cast<int>(m_iInteger), oOptions));
        case CpssSyntax::ECPSS_BOOLEAN:
            return Make(Condition(oFeature, eComparison, m_fBoolean, oOptions));
        case CpssSyntax::ECPSS_KEYWORD:
        {
            // A list feature takes a value set even for one keyword, since its own value is a set.
            // Any other feature gets the set only when several keywords were recorded or
            // GetComparison added the unspecified one.
            if (m_veKeywords.size() == 1 && !IsListFeature())
                return Make(Condition(oFeature, eComparison, m_veKeywords.front(), oOptions));
            ValSet oValues;
            for (const tagValueEnum eValue : m_veKeywords)
                oValues.Add(eValue);
            return Make(Condition(oFeature, eComparison, oValues, oOptions));
        }
        case CpssSyntax::ECPSS_TEXT:
            return Make(Condition(oFeature, eComparison, m_sText, oOptions));
        case CpssSyntax::ECPSS_RANGE:
            return Make(Condition(oFeature, eComparison, m_oRangeOfInteger, oOptions));
        case CpssSyntax::ECPSS_DIMENSION:
            return Make(Condition(oFeature, eComparison, m_oDimension, oOptions));
        case CpssSyntax::ECPSS_RANGEOFDIMENSION:
            return Make(Condition(oFeature, eComparison, m_oRangeOfDimension, oOptions));
        case VALUE_KIND_FEATURE:
            return Make(Condition(oFeature, eComparison,
                                  MakeConstrainableFeature(m_oRightFeature, m_voRightContexts),
                                  oOptions));
        case VALUE_KIND_NONE:
            break;
        default:
            return SharedPtr<Condition>();
    }
    // These operations carry no value of their own; they test against the unspecified value,
    // wrapped in a set for list features.
    if (m_sOperation == u"absent" || m_sOperation == u"present")
    {
        if (!IsListFeature())
            return Make(Condition(oFeature, eComparison, VAL_UNSPECIFIED, oOptions));
        return Make(Condition(oFeature, eComparison, ValSet(VAL_UNSPECIFIED), oOptions));
    }
    // One nonzero bound is enough: bounds of 0, 21000, 0 and 0 make a media size condition, with
    // the zeros passed on as lengths of 0.
    const bool fMediaBounds = m_aiMediaBounds[0] != 0 || m_aiMediaBounds[1] != 0 ||
                              m_aiMediaBounds[2] != 0 || m_aiMediaBounds[3] != 0;
    if (fMediaBounds)
    {
        // A handler is required only by an element that needs it, so other conditions can be built
        // without one.
        if (m_oServices.poMediaSizeRange == nullptr)
        {
            m_sProblem = u"no media-size-range handler";
            return SharedPtr<Condition>();
        }
        const MediaSizeRangeCondition oCondition(
            oFeature, eComparison, Dimension(Number(m_aiMediaBounds[0]), UNITS),
            Dimension(Number(m_aiMediaBounds[1]), UNITS),
            Dimension(Number(m_aiMediaBounds[2]), UNITS),
            Dimension(Number(m_aiMediaBounds[3]), UNITS), *m_oServices.poMediaSizeRange, oOptions);
        // The constructor from a condition reference holds a clone, so the local object may end
        // with this block.
        return Make(Condition(oCondition));
    }
    if (!m_vePageSizeTypes.empty())
    {
        if (m_oServices.poMediaSizeType == nullptr)
        {
            m_sProblem = u"no media-size-type handler";
            return SharedPtr<Condition>();
        }
        const MediaSizeTypeCondition oCondition(oFeature, eComparison, m_vePageSizeTypes,
                                                *m_oServices.poMediaSizeType, oOptions);
        return Make(Condition(oCondition));
    }
    if (m_oTrayType)
    {
        if (m_oServices.poTrayMediaType == nullptr)
        {
            m_sProblem = u"no tray-type handler";
            return SharedPtr<Condition>();
        }
        const TrayTypeCondition oCondition(oFeature, eComparison, *m_oTrayType,
                                           *m_oServices.poTrayMediaType, oOptions);
        return Make(Condition(oCondition));
    }
    return SharedPtr<Condition>();
}

// Uses only the feature and its contexts. The value set is passed empty, and any operation or
// value recorded before is not consulted.
SharedPtr<DisableCondition> ConditionBuilder::BuildDisableCondition()
{
    m_sProblem = CVString();
    if (m_oFeature.IsWildcard())
    {
        m_sProblem = CVString(u"a ui-state target without attribute-name");
        return SharedPtr<DisableCondition>();
    }
    m_sProblem = ContextsProblem();
    if (!m_sProblem.IsEmpty())
        return SharedPtr<DisableCondition>();
    return SharedPtr<DisableCondition>(new DisableCondition(
        MakeConstrainableFeature(m_oFeature, m_voContexts), SET_INCLUDE, ValSet()));
}

// Adds to the options the caller passes in and leaves those already there in place. A keyword that
// names no disable behavior is skipped, without a problem being noted.
void ConditionBuilder::ApplyUiStatesToOptions(ConstraintMkIIOptions& oOptions) const
{
    for (const CVString& sKeyword : m_vsUiStates)
    {
        const auto oBehavior = xmlconstraintformat::LookUpDisableBehavior(sKeyword);
        if (oBehavior)
            oOptions = oOptions | ConstraintMkIIOptions(*oBehavior);
    }
}
