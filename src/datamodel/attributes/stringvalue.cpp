#include "datamodel/attributes/stringvalue.h"

std::unique_ptr<AttributeValue> StringValue::Clone() const
{
    return std::unique_ptr<AttributeValue>(new StringValue(*this));
}

bool StringValue::IsEqual(const AttributeValue& oOther) const
{
    if (oOther.GetAttributeValueType() != AVTE_STRING || oOther.IsSpecified() != IsSpecified())
        return false;
    // Whole lengths, so that texts differing after an embedded NUL differ.
    return m_sValue.GetView() == static_cast<const StringValue&>(oOther).m_sValue.GetView();
}

bool StringValue::Assign(const AttributeValue& oOther)
{
    if (oOther.GetAttributeValueType() != AVTE_STRING)
        return false;
    if (&oOther == this)
        return true;
    const ChangeScope oChange(*this);
    StoreIsSpecified(oOther.IsSpecified());
    m_sValue = static_cast<const StringValue&>(oOther).m_sValue;
    return true;
}

bool StringValue::LessThan(const AttributeValue& oOther) const
{
    if (oOther.GetAttributeValueType() != AVTE_STRING)
        return GetAttributeValueType() < oOther.GetAttributeValueType();
    return m_sValue.GetView() < static_cast<const StringValue&>(oOther).m_sValue.GetView();
}

CVString StringValue::GetDumpDisplayString(bool fVerbose) const
{
    return CVString::Format(u"%s: '%s'", AttributeValue::GetDumpDisplayString(fVerbose), m_sValue);
}
