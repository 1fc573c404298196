// PageSizeValue: a setting that holds the two edges of a page.
#pragma once

#include "datamodel/attributes/attributevalue.h"
#include "utilities/utilitiesdll/dimension.h"

/// Kind 9: the two edges in the order in which they are printed, CPSS text
/// "<first>x<second>" in whole hundredths of a millimetre. Ordered by the
/// first edge, then the second. Changed only by `Assign`, which (unlike the
/// other kinds) does not report to the observer. Allocated on the heap.
class QDENGINE_API PageSizeValue final : public AttributeValue
{
public:
    /// A specified value holding the argument.
    PageSizeValue(const Dimension& oFirst, const Dimension& oSecond)
        : AttributeValue(AVTE_PAGESIZE, true), m_oFirst(oFirst), m_oSecond(oSecond)
    {
    }
    PageSizeValue(const PageSizeValue& oOther) = default;
    PageSizeValue& operator=(const PageSizeValue&) = delete;
    ~PageSizeValue() override = default;

    CVString GetAsCpssString() const override;
    std::unique_ptr<AttributeValue> Clone() const override;
    std::unique_ptr<AttributeValue> ShallowClone() const override { return Clone(); }
    bool IsEqual(const AttributeValue& oOther) const override;
    bool Assign(const AttributeValue& oOther) override;
    bool LessThan(const AttributeValue& oOther) const override;
    /// "<base>: (<first>,<second>) in millimeters", two decimals each.
    CVString GetDumpDisplayString(bool fVerbose) const override;

private:
    friend class AttributeValueFactory;
    /// Unspecified, two edges of 0 inches, for the factory.
    PageSizeValue()
        : AttributeValue(AVTE_PAGESIZE, false),
          m_oFirst(0.0, Dimension::UNITS_INCHES),
          m_oSecond(0.0, Dimension::UNITS_INCHES)
    {
    }

    Dimension m_oFirst;
    Dimension m_oSecond;
};
