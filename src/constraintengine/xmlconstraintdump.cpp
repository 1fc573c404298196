/*
 * Turns a constraint definition into one line of text by walking its trigger and target
 * conditions. GetCanonicalLine asks GetConditionText for both; that function finds the concrete
 * class by dynamic casts, calls itself for the members of a complex condition, and leaves
 * features, values and options to small text helpers. Items are written in the order the objects
 * hand them out and are not sorted, so definitions that differ in order alone give different
 * lines. No state is kept between calls.
 */
#include "constraintengine/xmlconstraintdump.h"

#include "constraintengine/complexcondition.h"
#include "constraintengine/constraintmkiidefinition.h"
#include "constraintengine/contextsetiterator.h"
#include "constraintengine/disablecondition.h"
#include "constraintengine/featurerelationcondition.h"
#include "constraintengine/mediasizeconditions.h"
#include "constraintengine/simplecondition.h"
#include "datamodel/attributes/dimensionvalue.h"
#include "datamodel/attributes/listofvaluesitemid.h"
#include "datamodel/attributes/optionvalue.h"
#include "datamodel/attributes/rangeofdimensionvalue.h"
#include "datamodel/attributes/valueid.h"

using namespace DataModelIds;

namespace
{

// A list item is named by its index, other elements by their keyword text, so a path may read
// "feature/2/member".
std::string PathText(const SettingIdWithContext& oPath)
{
    std::string sText;
    for (const SharedAttributeIdPtr& poElement : oPath.GetPath())
    {
        if (!sText.empty())
            sText += '/';
        const auto* poItem = dynamic_cast<const ListOfValuesItemId*>(poElement.Get());
        sText += poItem != nullptr ? std::to_string(poItem->GetItemIndex())
                                   : poElement->GetAsCpssString().ToUtf8();
    }
    return sText;
}

std::string FeatureText(const ConstrainableFeature& oFeature)
{
    std::string sText = "feature=" + oFeature.GetFeatureId().GetAsCpssString().ToUtf8();
    sText += " contexts=[";
    ContextSetIterator oContexts = oFeature.GetContextSetIterator();
    bool fFirst = true;
    while (oContexts.HasMoreItems())
    {
        if (!fFirst)
            sText += ',';
        fFirst = false;
        // The call also advances the iterator, so it must run once per round; a second call would
        // skip a context.
        sText += PathText(oContexts.GetItemThenIncrement());
    }
    // The closing bracket belongs to both endings, so a feature without contexts still reads
    // "contexts=[] include" or "contexts=[] exclude".
    sText += oFeature.GetIncludeOrExcludeEnum() == SET_INCLUDE ? "] include" : "] exclude";
    return sText;
}

// The unspecified value gets a fixed word, whatever text the id itself would give.
std::string ValueText(const ValueId& oValue)
{
    return oValue.GetValueEnum() == VAL_UNSPECIFIED ? std::string("unspecified")
                                                    : oValue.GetAsCpssString().ToUtf8();
}

// An empty set gives "{}", two values give "{a,b}".
std::string ValSetText(const ValSet& oValues)
{
    std::string sText = "{";
    bool fFirst = true;
    for (const ValueId& oValue : oValues.GetValues())
    {
        if (!fFirst)
            sText += ',';
        fFirst = false;
        sText += ValueText(oValue);
    }
    return sText + "}";
}

// Converting to one unit first lets lengths that were stated in different units come out as the
// same text.
std::string DimensionText(const Dimension& oDimension)
{
    return Number(oDimension.GetDoubleValue(Dimension::UNITS_HUNDREDTHS_OF_MILLIMETERS))
        .GetStringValue(4, 0.5, false, true, false)
        .ToUtf8();
}

/// A length in hundredths of a millimetre as "dim:", a range of lengths as
/// "dims:", "unspecified" for the unspecified option value.
std::string SingleValueText(const AttributeValue* poValue)
{
    // A condition may hold no value; "none" keeps that apart from a value whose text is empty.
    if (poValue == nullptr)
        return "none";
    if (const auto* poDimension = dynamic_cast<const DimensionValue*>(poValue))
        return "dim:" + DimensionText(poDimension->GetDimensionValue());
    if (const auto* poRange = dynamic_cast<const RangeOfDimensionValue*>(poValue))
        return "dims:" + DimensionText(poRange->GetLowerBound()) + ".." +
               DimensionText(poRange->GetUpperBound());
    std::string sText = poValue->GetAsCpssString().ToUtf8();
    // The empty text alone does not decide: an empty value of another class stays empty in the
    // line.
    if (sText.empty() && dynamic_cast<const OptionValue*>(poValue) != nullptr)
        return "unspecified";
    return sText;
}

// The leading blank lets the caller append the result straight after the values.
std::string OptionsText(const ConditionOptions& oOptions)
{
    return " opts='" + oOptions.GetDumpDisplayString(false).ToUtf8() +
           "' mixed=" + std::to_string(oOptions.GetInterpretedTreatmentOfMixedSizeValueEnum());
}

}  // namespace

namespace xmlconstraintdump
{

std::string GetConditionText(const IConditionMkII& oCondition)
{
    const auto eClass = oCondition.GetDerivedClassEnum();
    std::string sText = "class=" + std::to_string(eClass) + ' ';
    // A complex condition returns from this branch, so it shows no comparison or options of its
    // own; its members bring theirs. Two members read "class=N (class=A ... & class=B ...)".
    if (const auto* poComplex = dynamic_cast<const ComplexCondition*>(&oCondition))
    {
        sText += "(";
        bool fFirst = true;
        for (const SharedPtr<IConditionMkII>& poMember : poComplex->GetConditions())
        {
            if (!fFirst)
                sText += " & ";
            fFirst = false;
            sText += GetConditionText(*poMember);
        }
        return sText + ")";
    }
    // Include or exclude appears twice here: first for the contexts, from FeatureText, then for
    // the value set.
    if (const auto* poDisable = dynamic_cast<const DisableCondition*>(&oCondition))
        return sText + FeatureText(poDisable->GetConstrainableFeature()) + " values=" +
               (poDisable->GetIncludeOrExcludeEnum() == SET_INCLUDE ? "include" : "exclude") +
               ValSetText(poDisable->GetValSet());
    const auto* poSimple = dynamic_cast<const SimpleCondition*>(&oCondition);
    // A class not handled here still yields its number and "?", so a line is made in any case.
    if (poSimple == nullptr)
        return sText + "?";
    sText += FeatureText(poSimple->GetConstrainableFeature());
    sText += " cmp=" + std::to_string(poSimple->GetComparisonEnum());
    sText += " values=";
    // The first cast that succeeds supplies the values. A simple condition that matches none of
    // them leaves nothing after "values=" but still gets its options.
    if (const auto* poRelation = dynamic_cast<const FeatureRelationCondition*>(&oCondition))
        sText += "(" + FeatureText(poRelation->GetRightConstrainableFeature()) + ")";
    else if (const auto* poSingle = dynamic_cast<const SingleValueCondition*>(&oCondition))
        sText += SingleValueText(poSingle->GetValue().Get());
    else if (const auto* poRange = dynamic_cast<const MediaSizeRangeCondition*>(&oCondition))
        sText += "media(" + DimensionText(poRange->GetMinProcessDimension()) + ',' +
                 DimensionText(poRange->GetMaxProcessDimension()) + ',' +
                 DimensionText(poRange->GetMinCrossProcessDimension()) + ',' +
                 DimensionText(poRange->GetMaxCrossProcessDimension()) + ')';
    else if (const auto* poType = dynamic_cast<const MediaSizeTypeCondition*>(&oCondition))
    {
        sText += "types(";
        // Two page size types come out as "types(25001,25002)", in the order the condition holds
        // them.
        for (std::size_t i = 0; i < poType->GetPageSizeTypes().size(); ++i)
            sText += (i == 0 ? "" : ",") + std::to_string(poType->GetPageSizeTypes()[i]);
        sText += ')';
    }
    else if (const auto* poTray = dynamic_cast<const TrayTypeCondition*>(&oCondition))
        sText += "tray(" + std::to_string(poTray->GetTrayCriterion()) + ')';
    else if (const auto* poMulti = dynamic_cast<const MultiValueCondition*>(&oCondition))
        sText += ValSetText(*poMulti->GetValSet());
    return sText + OptionsText(poSimple->GetConditionOptions());
}

std::string GetCanonicalLine(const ConstraintMkIIDefinition& oDefinition, bool fRemoval)
{
    // The parts make a line such as "ADD xml | if class=... | then class=... | options='...'".
    std::string sLine = fRemoval ? "REMOVE" : "ADD";
    sLine += oDefinition.GetIsXmlConstraint() ? " xml" : " code";
    sLine += " | if " + GetConditionText(oDefinition.GetTriggerCondition());
    sLine += " | then " + GetConditionText(oDefinition.GetTargetCondition());
    sLine += " | options='" +
             oDefinition.GetConstraintOptions().GetDumpDisplayString(false).ToUtf8() + "'";
    return sLine;
}

}  // namespace xmlconstraintdump
