#include "datamodel/attributes/dimensionvalue.h"

CVString DimensionValue::GetCpssStringForDimension(const Dimension& oValue)
{
    // Job tickets go to printers: never in the user's language.
    return oValue.GetStringValue(Dimension::UNITS_HUNDREDTHS_OF_MILLIMETERS, 0, 0.499999, false,
                                 false);
}

std::unique_ptr<AttributeValue> DimensionValue::Clone() const
{
    return std::unique_ptr<AttributeValue>(new DimensionValue(*this));
}

bool DimensionValue::IsEqual(const AttributeValue& oOther) const
{
    if (oOther.GetAttributeValueType() != AVTE_DIMENSION || oOther.IsSpecified() != IsSpecified())
        return false;
    return static_cast<const DimensionValue&>(oOther).m_oValue == m_oValue;
}

bool DimensionValue::Assign(const AttributeValue& oOther)
{
    if (oOther.GetAttributeValueType() != AVTE_DIMENSION)
        return false;
    if (&oOther == this)
        return true;
    const ChangeScope oChange(*this);
    StoreIsSpecified(oOther.IsSpecified());
    m_oValue = static_cast<const DimensionValue&>(oOther).m_oValue;
    return true;
}

bool DimensionValue::LessThan(const AttributeValue& oOther) const
{
    if (oOther.GetAttributeValueType() != AVTE_DIMENSION)
        return GetAttributeValueType() < oOther.GetAttributeValueType();
    return m_oValue < static_cast<const DimensionValue&>(oOther).m_oValue;
}

CVString DimensionValue::GetDumpDisplayString(bool fVerbose) const
{
    return CVString::Format(u"%s: %s", AttributeValue::GetDumpDisplayString(fVerbose),
                            m_oValue.GetDumpDisplayString(fVerbose));
}

void DimensionValue::SetValue(const Dimension& oValue)
{
    const ChangeScope oChange(*this);
    m_oValue = oValue;
    SetIsSpecified(true);
}
