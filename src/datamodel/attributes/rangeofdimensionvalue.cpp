/*
 * Stores two lengths as one range setting and gives it texts, copies, equality and order. New
 * bounds pass through `OrderBounds`, both in the constructor and in `SetValue`, while `Assign`
 * takes them over in the order the source has. Both changing methods open a `ChangeScope` before
 * their first write, so flag and bounds change as one. The methods that take another
 * `AttributeValue` check its kind before casting.
 */
#include "datamodel/attributes/rangeofdimensionvalue.h"

#include "datamodel/attributes/dimensionvalue.h"

#include <utility>

RangeOfDimensionValue::RangeOfDimensionValue(const Dimension& oA, const Dimension& oB)
    : AttributeValue(AVTE_RANGEOFDIMENSION, true), m_oLower(oA), m_oUpper(oB)
{
    OrderBounds();
}

void RangeOfDimensionValue::OrderBounds()
{
    if (m_oUpper < m_oLower)
        std::swap(m_oLower, m_oUpper);
}

CVString RangeOfDimensionValue::GetAsCpssString() const
{
    return CVString::Format(u"%sx%s", DimensionValue::GetCpssStringForDimension(m_oLower),
                            DimensionValue::GetCpssStringForDimension(m_oUpper));
}

CVString RangeOfDimensionValue::GetUpperBoundString() const
{
    return DimensionValue::GetCpssStringForDimension(m_oUpper);
}

std::unique_ptr<AttributeValue> RangeOfDimensionValue::Clone() const
{
    return std::unique_ptr<AttributeValue>(new RangeOfDimensionValue(*this));
}

bool RangeOfDimensionValue::IsEqual(const AttributeValue& oOther) const
{
    // An unspecified range differs from a specified one with the same bounds, although `LessThan`
    // ignores the flag and puts neither first.
    if (oOther.GetAttributeValueType() != AVTE_RANGEOFDIMENSION ||
        oOther.IsSpecified() != IsSpecified())
        return false;
    const auto& oRange = static_cast<const RangeOfDimensionValue&>(oOther);
    // The bounds are compared with the `==` of `Dimension`, not with `AreEquivalent` as in
    // `RangeOfDimension`.
    return oRange.m_oLower == m_oLower && oRange.m_oUpper == m_oUpper;
}

bool RangeOfDimensionValue::Assign(const AttributeValue& oOther)
{
    if (oOther.GetAttributeValueType() != AVTE_RANGEOFDIMENSION)
        return false;
    // Returning before the scope is opened means that self-assignment starts no change.
    if (&oOther == this)
        return true;
    const auto& oRange = static_cast<const RangeOfDimensionValue&>(oOther);
    const ChangeScope oChange(*this);
    StoreIsSpecified(oRange.IsSpecified());
    m_oLower = oRange.m_oLower;
    m_oUpper = oRange.m_oUpper;
    return true;
}

bool RangeOfDimensionValue::LessThan(const AttributeValue& oOther) const
{
    // A range and a value of another kind are ordered by kind number, without looking at the
    // bounds.
    if (oOther.GetAttributeValueType() != AVTE_RANGEOFDIMENSION)
        return GetAttributeValueType() < oOther.GetAttributeValueType();
    const auto& oRange = static_cast<const RangeOfDimensionValue&>(oOther);
    if (m_oLower == oRange.m_oLower)
        return m_oUpper < oRange.m_oUpper;
    return m_oLower < oRange.m_oLower;
}

CVString RangeOfDimensionValue::GetDumpDisplayString(bool fVerbose) const
{
    return CVString::Format(u"%s: (%s, %s)", AttributeValue::GetDumpDisplayString(fVerbose),
                            m_oLower.GetDumpDisplayString(fVerbose),
                            m_oUpper.GetDumpDisplayString(fVerbose));
}

void RangeOfDimensionValue::SetValue(const Dimension& oLower, const Dimension& oUpper)
{
    // The scope must span the whole body, because the bounds may be reversed for a while: after
    // 300 and 100 are stored, the lower exceeds the upper until `OrderBounds` swaps them.
    const ChangeScope oChange(*this);
    m_oLower = oLower;
    m_oUpper = oUpper;
    SetIsSpecified(true);
    OrderBounds();
}
