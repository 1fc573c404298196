// ConditionOptions: construction from one choice, joining, comparison, dump.
#include "constraintengine/conditionoptions.h"

#include "constraintengine/valset.h"
#include "datamodel/attributes/booleanvalue.h"
#include "datamodel/attributes/dimensionvalue.h"
#include "datamodel/attributes/integervalue.h"
#include "datamodel/attributes/listofvalues.h"
#include "datamodel/attributes/optionvalue.h"
#include "datamodel/attributes/stringvalue.h"
#include "datamodel/attributes/valueid.h"
#include "utilities/utilitiesdll/cvstring.h"

namespace
{

// Puts a choice on the heap so that a null pointer can mean "not chosen". The number alone could
// not say so, because 0 is a real choice: OR_VALUE_IS_UNSPECIFIED and DISABLE_MIXED_SIZE_ASSERTION
// are both 0.
template <class Enum>
SharedPtr<Enum> Share(Enum eValue)
{
    return SharedPtr<Enum>(new Enum(eValue));
}

// The join of one enumeration field: the left choice, else the right one, in
// a new shared value.
template <class Enum>
SharedPtr<Enum> Join(const SharedPtr<Enum>& poLeft, const SharedPtr<Enum>& poRight)
{
    // Tests the pointer, not the number behind it, so a left choice of 0 still wins over a right
    // choice of 1.
    if (poLeft.Get() != nullptr)
        return Share(*poLeft.Get());
    if (poRight.Get() != nullptr)
        return Share(*poRight.Get());
    // Neither side chose, so the field stays unset: a later join can still fill it, and until then
    // the interpreted getter answers the default.
    return SharedPtr<Enum>();
}

// Compares the numbers behind the pointers. `Share` makes a new object for each choice, so
// comparing pointers would make two equal choices differ.
template <class Enum>
bool SameChoice(const SharedPtr<Enum>& poLeft, const SharedPtr<Enum>& poRight)
{
    // With at least one null, the pointers are equal only if both are null. Unset therefore
    // differs from set, even where the set choice is the default.
    if (poLeft.Get() == nullptr || poRight.Get() == nullptr)
        return poLeft.Get() == poRight.Get();
    return *poLeft.Get() == *poRight.Get();
}

template <class Enum>
Enum Interpreted(const SharedPtr<Enum>& poChoice, Enum eDefault)
{
    return poChoice.Get() != nullptr ? *poChoice.Get() : eDefault;
}

// `release` gives up the unique owner's claim in the same step that the shared pointer takes the
// object, so it is deleted once.
SharedPtr<AttributeValue> ShareValue(std::unique_ptr<AttributeValue> poValue)
{
    return SharedPtr<AttributeValue>(poValue.release());
}

// One overload per enumeration, selected by the type that `AppendChoice` passes. The overloads
// have to stand above that template, since its lookup does not find ones declared after it in this
// unnamed namespace.
const char16_t* ChoiceName(ConditionOptions::TreatmentOfUnspecifiedEnum eChoice)
{
    switch (eChoice)
    {
        case ConditionOptions::OR_VALUE_IS_UNSPECIFIED:
            return u"OR_VALUE_IS_UNSPECIFIED";
        case ConditionOptions::AND_VALUE_IS_NOT_UNSPECIFIED:
            return u"AND_VALUE_IS_NOT_UNSPECIFIED";
    }
    // Reached when a number without an enumerator was cast to the type. The null makes
    // `AppendChoice` leave the choice out.
    return nullptr;
}

const char16_t* ChoiceName(ConditionOptions::TreatmentOfUnspecifiedInSpecialPagesEnum eChoice)
{
    switch (eChoice)
    {
        case ConditionOptions::USE_JOB_LEVEL_VALUE:
            return u"USE_JOB_LEVEL_VALUE";
        case ConditionOptions::USE_UNSPECIFIED:
            return u"USE_UNSPECIFIED";
    }
    return nullptr;
}

const char16_t* ChoiceName(ConditionOptions::TreatmentOfUnsupportedFeatureEnum eChoice)
{
    switch (eChoice)
    {
        case ConditionOptions::CONDITION_INVALID_IF_FEATURE_UNSUPPORTED:
            return u"CONDITION_INVALID_IF_FEATURE_UNSUPPORTED";
        case ConditionOptions::CONDITION_TRUE_IF_FEATURE_UNSUPPORTED:
            return u"CONDITION_TRUE_IF_FEATURE_UNSUPPORTED";
        case ConditionOptions::CONDITION_FALSE_IF_FEATURE_UNSUPPORTED:
            return u"CONDITION_FALSE_IF_FEATURE_UNSUPPORTED";
    }
    return nullptr;
}

const char16_t* ChoiceName(ConditionOptions::TreatmentIfOnlyInvolvesUnsupportedValuesEnum eChoice)
{
    switch (eChoice)
    {
        case ConditionOptions::CONDITION_INVALID_IF_ALL_VALUES_UNSUPPORTED:
            return u"CONDITION_INVALID_IF_ALL_VALUES_UNSUPPORTED";
        case ConditionOptions::CONDITION_TRUE_IF_ALL_VALUES_UNSUPPORTED:
            return u"CONDITION_TRUE_IF_ALL_VALUES_UNSUPPORTED";
        case ConditionOptions::CONDITION_FALSE_IF_ALL_VALUES_UNSUPPORTED:
            return u"CONDITION_FALSE_IF_ALL_VALUES_UNSUPPORTED";
    }
    return nullptr;
}

const char16_t* ChoiceName(ConditionOptions::FeatureRelationBehaviorEnum eChoice)
{
    switch (eChoice)
    {
        case ConditionOptions::FEATURE_RELATION_SET_LOWEST_PRIORITY_FEATURE:
            return u"FEATURE_RELATION_SET_LOWEST_PRIORITY_FEATURE";
        case ConditionOptions::FEATURE_RELATION_PREFER_SET_LEFT_FEATURE:
            return u"FEATURE_RELATION_PREFER_SET_LEFT_FEATURE";
        case ConditionOptions::FEATURE_RELATION_ONLY_SET_LEFT_FEATURE:
            return u"FEATURE_RELATION_ONLY_SET_LEFT_FEATURE";
    }
    return nullptr;
}

// Needs a `ChoiceName` overload for the enumeration. The mixed-size choice has none, so a call for
// that field would not compile until one is added.
template <class Enum>
void AppendChoice(CVString& sDump, const SharedPtr<Enum>& poChoice)
{
    if (poChoice.Get() == nullptr)
        return;
    // Name and separator are added together, so a choice without a name leaves no stray ", " in
    // the dump.
    if (const char16_t* pszName = ChoiceName(*poChoice.Get()))
    {
        sDump += pszName;
        sDump += u", ";
    }
}

}  // namespace

ConditionOptions::ConditionOptions(DataModelIds::tagValueEnum eValue)
    : ConditionOptions(ValueId(eValue))
{
}

ConditionOptions::ConditionOptions(const ValueId& oValue)
    : m_poPreferredAlternateValue(ShareValue(std::make_unique<OptionValue>(oValue)))
{
}

// An empty set still gives a list object, so the field counts as set: it wins a join and differs
// from options without a value.
ConditionOptions::ConditionOptions(const ValSet& oValues)
{
    auto poList = std::make_unique<ListOfValues>();
    for (const ValueId& oValue : oValues.GetValues())
        poList->AddAttributeValue(std::make_unique<OptionValue>(oValue));
    m_poPreferredAlternateValue = ShareValue(std::move(poList));
}

ConditionOptions::ConditionOptions(std::int32_t iValue)
    : m_poPreferredAlternateValue(ShareValue(std::make_unique<IntegerValue>(iValue)))
{
}

ConditionOptions::ConditionOptions(const Dimension& oValue)
    : m_poPreferredAlternateValue(ShareValue(std::make_unique<DimensionValue>(oValue)))
{
}

ConditionOptions::ConditionOptions(const CVString& sValue)
    : m_poPreferredAlternateValue(ShareValue(std::make_unique<StringValue>(sValue)))
{
}

// A raw string literal would land here, because a pointer converts to bool ahead of any conversion
// through a class. Text has to be passed as a `CVString`.
ConditionOptions::ConditionOptions(bool fValue)
    : m_poPreferredAlternateValue(ShareValue(std::make_unique<BooleanValue>(fValue)))
{
}

// This and the five constructors below are implicit, so a bare enumerator can be the right operand
// of `operator|`. The left operand must already be a ConditionOptions: two bare enumerators are
// joined as plain integers, and USE_UNSPECIFIED | FEATURE_RELATION_PREFER_SET_LEFT_FEATURE is just
// 1.
ConditionOptions::ConditionOptions(TreatmentOfUnspecifiedEnum eTreatment)
    : m_poTreatmentOfUnspecified(Share(eTreatment))
{
}

ConditionOptions::ConditionOptions(TreatmentOfUnspecifiedInSpecialPagesEnum eTreatment)
    : m_poTreatmentOfUnspecifiedInSpecialPages(Share(eTreatment))
{
}

ConditionOptions::ConditionOptions(TreatmentOfUnsupportedFeatureEnum eTreatment)
    : m_poTreatmentOfUnsupportedFeature(Share(eTreatment))
{
}

ConditionOptions::ConditionOptions(TreatmentIfOnlyInvolvesUnsupportedValuesEnum eTreatment)
    : m_poTreatmentIfOnlyInvolvesUnsupportedValues(Share(eTreatment))
{
}

ConditionOptions::ConditionOptions(FeatureRelationBehaviorEnum eBehavior)
    : m_poFeatureRelationBehavior(Share(eBehavior))
{
}

ConditionOptions::ConditionOptions(TreatmentOfMixedSizeValueEnum eTreatment)
    : m_poTreatmentOfMixedSizeValue(Share(eTreatment))
{
}

// Copies pointers, so both objects share their values afterwards. The setter puts in a new pointer
// instead of writing through the old one, so a later change to one object does not reach the
// other.
ConditionOptions& ConditionOptions::operator=(const ConditionOptions& oOther)
{
    if (this != &oOther)
    {
        m_poPreferredAlternateValue = oOther.m_poPreferredAlternateValue;
        m_poTreatmentOfUnspecified = oOther.m_poTreatmentOfUnspecified;
        m_poTreatmentOfUnspecifiedInSpecialPages = oOther.m_poTreatmentOfUnspecifiedInSpecialPages;
        m_poTreatmentOfUnsupportedFeature = oOther.m_poTreatmentOfUnsupportedFeature;
        m_poTreatmentIfOnlyInvolvesUnsupportedValues =
            oOther.m_poTreatmentIfOnlyInvolvesUnsupportedValues;
        m_poFeatureRelationBehavior = oOther.m_poFeatureRelationBehavior;
        m_poTreatmentOfMixedSizeValue = oOther.m_poTreatmentOfMixedSizeValue;
    }
    return *this;
}

// The object is new, but its fields are shared with this one through the copy constructor. A
// derived class with state of its own has to override this, or its clone is a plain
// ConditionOptions.
std::unique_ptr<ConditionOptions> ConditionOptions::Clone() const
{
    return std::make_unique<ConditionOptions>(*this);
}

ConditionOptions::TreatmentOfUnspecifiedEnum
ConditionOptions::GetInterpretedTreatmentOfUnspecified() const
{
    // An unset field and an explicitly chosen default give the same answer here; only the getter
    // that returns the pointer tells them apart. The default is 1, not 0, so a zero-initialised
    // choice is no substitute for an unset one.
    return Interpreted(m_poTreatmentOfUnspecified, AND_VALUE_IS_NOT_UNSPECIFIED);
}

ConditionOptions::TreatmentOfUnspecifiedInSpecialPagesEnum
ConditionOptions::GetInterpretedTreatmentOfUnspecifiedInSpecialPages() const
{
    return Interpreted(m_poTreatmentOfUnspecifiedInSpecialPages, USE_JOB_LEVEL_VALUE);
}

ConditionOptions::TreatmentOfUnsupportedFeatureEnum
ConditionOptions::GetInterpretedTreatmentOfUnsupportedFeature() const
{
    return Interpreted(m_poTreatmentOfUnsupportedFeature, CONDITION_INVALID_IF_FEATURE_UNSUPPORTED);
}

ConditionOptions::TreatmentIfOnlyInvolvesUnsupportedValuesEnum
ConditionOptions::GetInterpretedTreatmentIfOnlyInvolvesUnsupportedValues() const
{
    return Interpreted(m_poTreatmentIfOnlyInvolvesUnsupportedValues,
                       CONDITION_INVALID_IF_ALL_VALUES_UNSUPPORTED);
}

ConditionOptions::FeatureRelationBehaviorEnum
ConditionOptions::GetInterpretedFeatureRelationBehavior() const
{
    return Interpreted(m_poFeatureRelationBehavior, FEATURE_RELATION_SET_LOWEST_PRIORITY_FEATURE);
}

ConditionOptions::TreatmentOfMixedSizeValueEnum
ConditionOptions::GetInterpretedTreatmentOfMixedSizeValueEnum() const
{
    return Interpreted(m_poTreatmentOfMixedSizeValue, ENABLE_MIXED_SIZE_ASSERTION);
}

void ConditionOptions::SetTreatmentOfUnspecifiedEnum(TreatmentOfUnspecifiedEnum eTreatment)
{
    // Replaces the pointer and leaves the old number untouched. Copies that still point to it keep
    // their choice: a copy taken at OR_VALUE_IS_UNSPECIFIED still reads that after the original
    // moves to AND_VALUE_IS_NOT_UNSPECIFIED.
    m_poTreatmentOfUnspecified = Share(eTreatment);
}

// Operand order matters only for fields set on both sides: TRUE | FALSE for an unsupported feature
// gives TRUE, FALSE | TRUE gives FALSE. A new field has to be joined here as well as in the
// assignment and the comparison, or it is silently dropped.
ConditionOptions ConditionOptions::operator|(const ConditionOptions& oOther) const
{
    ConditionOptions oJoined;
    // The value is taken whole from one side, so a list on the left is not merged with a list on
    // the right. It is cloned, unlike in a copy of the options, which shares it.
    if (m_poPreferredAlternateValue.Get() != nullptr)
        oJoined.m_poPreferredAlternateValue = ShareValue(m_poPreferredAlternateValue->Clone());
    else if (oOther.m_poPreferredAlternateValue.Get() != nullptr)
        oJoined.m_poPreferredAlternateValue =
            ShareValue(oOther.m_poPreferredAlternateValue->Clone());
    oJoined.m_poTreatmentOfUnspecified =
        Join(m_poTreatmentOfUnspecified, oOther.m_poTreatmentOfUnspecified);
    oJoined.m_poTreatmentOfUnspecifiedInSpecialPages = Join(
        m_poTreatmentOfUnspecifiedInSpecialPages, oOther.m_poTreatmentOfUnspecifiedInSpecialPages);
    oJoined.m_poTreatmentOfUnsupportedFeature =
        Join(m_poTreatmentOfUnsupportedFeature, oOther.m_poTreatmentOfUnsupportedFeature);
    oJoined.m_poTreatmentIfOnlyInvolvesUnsupportedValues =
        Join(m_poTreatmentIfOnlyInvolvesUnsupportedValues,
             oOther.m_poTreatmentIfOnlyInvolvesUnsupportedValues);
    oJoined.m_poFeatureRelationBehavior =
        Join(m_poFeatureRelationBehavior, oOther.m_poFeatureRelationBehavior);
    oJoined.m_poTreatmentOfMixedSizeValue =
        Join(m_poTreatmentOfMixedSizeValue, oOther.m_poTreatmentOfMixedSizeValue);
    return oJoined;
}

bool ConditionOptions::operator==(const ConditionOptions& oOther) const
{
    if (this == &oOther)
        return true;
    const AttributeValue* poLeftValue = m_poPreferredAlternateValue.Get();
    const AttributeValue* poRightValue = oOther.m_poPreferredAlternateValue.Get();
    // `IsEqual` needs an object on both sides. If one is missing, the values are the same only
    // when both are.
    const bool fSameValue = (poLeftValue == nullptr || poRightValue == nullptr)
                                ? poLeftValue == poRightValue
                                : poLeftValue->IsEqual(*poRightValue);
    // The mixed-size choice counts here although the dump omits it, so two options with the same
    // dump can still be unequal.
    return fSameValue &&
           SameChoice(m_poTreatmentOfUnspecified, oOther.m_poTreatmentOfUnspecified) &&
           SameChoice(m_poTreatmentOfUnspecifiedInSpecialPages,
                      oOther.m_poTreatmentOfUnspecifiedInSpecialPages) &&
           SameChoice(m_poTreatmentOfUnsupportedFeature,
                      oOther.m_poTreatmentOfUnsupportedFeature) &&
           SameChoice(m_poTreatmentIfOnlyInvolvesUnsupportedValues,
                      oOther.m_poTreatmentIfOnlyInvolvesUnsupportedValues) &&
           SameChoice(m_poFeatureRelationBehavior, oOther.m_poFeatureRelationBehavior) &&
           SameChoice(m_poTreatmentOfMixedSizeValue, oOther.m_poTreatmentOfMixedSizeValue);
}

CVString ConditionOptions::GetDumpDisplayString(bool /*fVerbose*/) const
{
    CVString sChoices;
    if (m_poPreferredAlternateValue.Get() != nullptr)
    {
        // The value is dumped with false whatever the caller passed, so the text does not depend
        // on the verbose flag.
        sChoices += m_poPreferredAlternateValue->GetDumpDisplayString(false);
        sChoices += u", ";
    }
    AppendChoice(sChoices, m_poTreatmentOfUnspecified);
    AppendChoice(sChoices, m_poTreatmentOfUnspecifiedInSpecialPages);
    AppendChoice(sChoices, m_poTreatmentOfUnsupportedFeature);
    AppendChoice(sChoices, m_poTreatmentIfOnlyInvolvesUnsupportedValues);
    AppendChoice(sChoices, m_poFeatureRelationBehavior);
    // Tests the collected text, not the fields: options whose only choice is the mixed-size one,
    // or a number without a name, also give the empty string.
    if (sChoices.IsEmpty())
        return CVString();
    return CVString(u"Condition Options: ") + sChoices;
}
