/*
 * Stores a boolean setting as one flag beside the type and specified state kept in the base class.
 * Comparison, ordering and assignment test the other operand's type tag first, because the static
 * downcast that follows checks nothing.
 */
#include "datamodel/attributes/booleanvalue.h"

BooleanValue::BooleanValue(const CVString& sText)
    : AttributeValue(AVTE_BOOLEAN, true),
      m_fValue(sText == u"true" || sText == u"TRUE" || sText == u"1" || sText == u"yes")
{
}

CVString BooleanValue::GetAsCpssString() const
{
    return CVString(m_fValue ? u"true" : u"false");
}

std::unique_ptr<AttributeValue> BooleanValue::Clone() const
{
    return std::unique_ptr<AttributeValue>(new BooleanValue(*this));
}

bool BooleanValue::IsEqual(const AttributeValue& oOther) const
{
    // An unspecified false and a specified false are unequal.
    if (oOther.GetAttributeValueType() != AVTE_BOOLEAN || oOther.IsSpecified() != IsSpecified())
        return false;
    return static_cast<const BooleanValue&>(oOther).m_fValue == m_fValue;
}

bool BooleanValue::Assign(const AttributeValue& oOther)
{
    if (oOther.GetAttributeValueType() != AVTE_BOOLEAN)
        return false;
    if (&oOther == this)
        return true;
    // Opened only past the type and self checks, so a rejected or self assignment changes nothing.
    const ChangeScope oChange(*this);
    StoreIsSpecified(oOther.IsSpecified());
    m_fValue = static_cast<const BooleanValue&>(oOther).m_fValue;
    return true;
}

bool BooleanValue::LessThan(const AttributeValue& oOther) const
{
    if (oOther.GetAttributeValueType() != AVTE_BOOLEAN)
        return GetAttributeValueType() < oOther.GetAttributeValueType();
    // True only for false against true; equal flags give false both ways, as a strict ordering
    // needs.
    return !m_fValue && static_cast<const BooleanValue&>(oOther).m_fValue;
}

CVString BooleanValue::GetDumpDisplayString(bool fVerbose) const
{
    return CVString::Format(u"%s: %s", AttributeValue::GetDumpDisplayString(fVerbose),
                            m_fValue ? u"true" : u"false");
}
