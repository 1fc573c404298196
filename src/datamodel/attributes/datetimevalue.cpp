#include "datamodel/attributes/datetimevalue.h"

std::unique_ptr<AttributeValue> DateTimeValue::Clone() const
{
    return std::make_unique<DateTimeValue>(*this);
}

bool DateTimeValue::IsEqual(const AttributeValue& oOther) const
{
    if (oOther.GetAttributeValueType() != AVTE_DATETIME || oOther.IsSpecified() != IsSpecified())
        return false;
    return static_cast<const DateTimeValue&>(oOther).m_oValue == m_oValue;
}

bool DateTimeValue::Assign(const AttributeValue& oOther)
{
    if (oOther.GetAttributeValueType() != AVTE_DATETIME)
        return false;
    if (&oOther == this)
        return true;
    const auto& oTime = static_cast<const DateTimeValue&>(oOther);
    const ChangeScope oChange(*this);
    StoreIsSpecified(oTime.IsSpecified());
    m_oValue = oTime.m_oValue;
    return true;
}

bool DateTimeValue::LessThan(const AttributeValue& oOther) const
{
    if (oOther.GetAttributeValueType() != AVTE_DATETIME)
        return GetAttributeValueType() < oOther.GetAttributeValueType();
    return m_oValue < static_cast<const DateTimeValue&>(oOther).m_oValue;
}

CVString DateTimeValue::GetDumpDisplayString(bool fVerbose) const
{
    return CVString::Format(u"%s: '%s'", AttributeValue::GetDumpDisplayString(fVerbose),
                            m_oValue.GetDumpDisplayString(fVerbose));
}
