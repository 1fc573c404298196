/*
 * Implements a setting value made of two ordered 32-bit bounds: its texts, comparison, copying and
 * replacement. Methods that take another value check its kind before casting it down to this type.
 * Assign and SetValue, which change an existing object, hold a ChangeScope while they write the
 * specified flag and the bounds.
 */
#include "datamodel/attributes/rangeofintegervalue.h"

#include <utility>

RangeOfIntegerValue::RangeOfIntegerValue(std::int32_t iA, std::int32_t iB)
    : AttributeValue(AVTE_RANGEOFINTEGER, true), m_iLower(iA), m_iUpper(iB)
{
    // Arguments of 9 and 2 are stored as 2 to 9.
    if (m_iUpper < m_iLower)
        std::swap(m_iLower, m_iUpper);
}

CVString RangeOfIntegerValue::GetAsCpssString() const
{
    return CVString::Format(u"%ldx%ld", m_iLower, m_iUpper);
}

std::unique_ptr<AttributeValue> RangeOfIntegerValue::Clone() const
{
    return std::unique_ptr<AttributeValue>(new RangeOfIntegerValue(*this));
}

bool RangeOfIntegerValue::IsEqual(const AttributeValue& oOther) const
{
    // The flag counts too: a specified 0 to 0 differs from the factory's unspecified 0 to 0.
    if (oOther.GetAttributeValueType() != AVTE_RANGEOFINTEGER ||
        oOther.IsSpecified() != IsSpecified())
        return false;
    const auto& oRange = static_cast<const RangeOfIntegerValue&>(oOther);
    return oRange.m_iLower == m_iLower && oRange.m_iUpper == m_iUpper;
}

bool RangeOfIntegerValue::Assign(const AttributeValue& oOther)
{
    if (oOther.GetAttributeValueType() != AVTE_RANGEOFINTEGER)
        return false;
    // Self-assignment succeeds without opening a change.
    if (&oOther == this)
        return true;
    const auto& oRange = static_cast<const RangeOfIntegerValue&>(oOther);
    const ChangeScope oChange(*this);
    StoreIsSpecified(oRange.IsSpecified());
    m_iLower = oRange.m_iLower;
    m_iUpper = oRange.m_iUpper;
    return true;
}

bool RangeOfIntegerValue::LessThan(const AttributeValue& oOther) const
{
    // Values of different kinds order by kind, so the cast below only meets ranges.
    if (oOther.GetAttributeValueType() != AVTE_RANGEOFINTEGER)
        return GetAttributeValueType() < oOther.GetAttributeValueType();
    const auto& oRange = static_cast<const RangeOfIntegerValue&>(oOther);
    if (m_iLower != oRange.m_iLower)
        return m_iLower < oRange.m_iLower;
    return m_iUpper < oRange.m_iUpper;
}

CVString RangeOfIntegerValue::GetDumpDisplayString(bool fVerbose) const
{
    return CVString::Format(u"%s: (%ld, %ld)", AttributeValue::GetDumpDisplayString(fVerbose),
                            m_iLower, m_iUpper);
}

void RangeOfIntegerValue::SetValue(std::int32_t iLower, std::int32_t iUpper)
{
    const ChangeScope oChange(*this);
    m_iLower = iLower;
    m_iUpper = iUpper;
    SetIsSpecified(true);
    // Runs while the scope is still open, so the change ends with ordered bounds.
    if (m_iUpper < m_iLower)
        std::swap(m_iLower, m_iUpper);
}
