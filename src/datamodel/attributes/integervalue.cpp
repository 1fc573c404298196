/*
 * Holds one 32-bit integer setting, writes it as CPSS text and compares or copies it. The methods
 * that take another AttributeValue check its kind first, because only then may the cast read
 * m_iValue.
 */
#include "datamodel/attributes/integervalue.h"

#include "utilities/utilitiesdll/number.h"

CVString IntegerValue::GetCpssStringForInteger(std::int32_t iValue)
{
    // Job tickets go to printers: the digits must not follow the user's
    // language, so the text is never localised.
    return Number(static_cast<int>(iValue)).GetStringValue(0, 0.499999, false, false, false);
}

CVString IntegerValue::GetAsCpssString() const
{
    return GetCpssStringForInteger(m_iValue);
}

std::unique_ptr<AttributeValue> IntegerValue::Clone() const
{
    return std::unique_ptr<AttributeValue>(new IntegerValue(*this));
}

bool IntegerValue::IsEqual(const AttributeValue& oOther) const
{
    // The flag counts as well as the number, so a specified 0 and an unspecified 0 are unequal.
    if (oOther.GetAttributeValueType() != AVTE_INTEGER || oOther.IsSpecified() != IsSpecified())
        return false;
    return static_cast<const IntegerValue&>(oOther).m_iValue == m_iValue;
}

bool IntegerValue::Assign(const AttributeValue& oOther)
{
    if (oOther.GetAttributeValueType() != AVTE_INTEGER)
        return false;
    if (&oOther == this)
        return true;
    // Flag and number change inside one scope; self-assignment has already returned true without
    // opening it.
    const ChangeScope oChange(*this);
    StoreIsSpecified(oOther.IsSpecified());
    m_iValue = static_cast<const IntegerValue&>(oOther).m_iValue;
    return true;
}

bool IntegerValue::LessThan(const AttributeValue& oOther) const
{
    // Values of different kinds sort by their kind numbers, without looking at the integer.
    if (oOther.GetAttributeValueType() != AVTE_INTEGER)
        return GetAttributeValueType() < oOther.GetAttributeValueType();
    return m_iValue < static_cast<const IntegerValue&>(oOther).m_iValue;
}

CVString IntegerValue::GetDumpDisplayString(bool fVerbose) const
{
    return CVString::Format(u"%s: %ld", AttributeValue::GetDumpDisplayString(fVerbose), m_iValue);
}
