/*
 * Gives a page size its texts, copies, equality and order. The methods that take another
 * `AttributeValue` look at its kind before they cast it, since the cast itself checks nothing. A
 * value of another kind is unequal and cannot be assigned, but it can still be ordered.
 */
#include "datamodel/attributes/pagesizevalue.h"

#include "datamodel/attributes/dimensionvalue.h"

CVString PageSizeValue::GetAsCpssString() const
{
    return CVString::Format(u"%sx%s", DimensionValue::GetCpssStringForDimension(m_oFirst),
                            DimensionValue::GetCpssStringForDimension(m_oSecond));
}

std::unique_ptr<AttributeValue> PageSizeValue::Clone() const
{
    return std::make_unique<PageSizeValue>(*this);
}

bool PageSizeValue::IsEqual(const AttributeValue& oOther) const
{
    // The flag counts here but not in `LessThan`: two sizes with the same edges, one of them
    // unspecified, are unequal while neither is less.
    if (oOther.GetAttributeValueType() != AVTE_PAGESIZE || oOther.IsSpecified() != IsSpecified())
        return false;
    const auto& oSize = static_cast<const PageSizeValue&>(oOther);
    return oSize.m_oFirst == m_oFirst && oSize.m_oSecond == m_oSecond;
}

bool PageSizeValue::Assign(const AttributeValue& oOther)
{
    if (oOther.GetAttributeValueType() != AVTE_PAGESIZE)
        return false;
    // Assigning a value to itself succeeds without writing anything.
    if (&oOther == this)
        return true;
    const auto& oSize = static_cast<const PageSizeValue&>(oOther);
    StoreIsSpecified(oSize.IsSpecified());
    m_oFirst = oSize.m_oFirst;
    m_oSecond = oSize.m_oSecond;
    return true;
}

bool PageSizeValue::LessThan(const AttributeValue& oOther) const
{
    // Values of different kinds are ordered by their kind numbers, so a mixed set of values can be
    // sorted.
    if (oOther.GetAttributeValueType() != AVTE_PAGESIZE)
        return GetAttributeValueType() < oOther.GetAttributeValueType();
    const auto& oSize = static_cast<const PageSizeValue&>(oOther);
    if (m_oFirst == oSize.m_oFirst)
        return m_oSecond < oSize.m_oSecond;
    return m_oFirst < oSize.m_oFirst;
}

CVString PageSizeValue::GetDumpDisplayString(bool fVerbose) const
{
    return CVString::Format(
        u"%s: (%s,%s) in millimeters", AttributeValue::GetDumpDisplayString(fVerbose),
        m_oFirst.GetStringValue(Dimension::UNITS_MILLIMETERS, 2, 0.499999, false, false),
        m_oSecond.GetStringValue(Dimension::UNITS_MILLIMETERS, 2, 0.499999, false, false));
}
