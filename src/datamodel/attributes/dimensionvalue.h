// DimensionValue: a length setting.
#pragma once

#include "datamodel/attributes/attributevalue.h"
#include "datamodel/pools/coredllmemory.h"
#include "utilities/utilitiesdll/dimension.h"

/// Kind 4. Its CPSS text is the length in whole hundredths of a millimetre,
/// the same in every user-interface language. Objects come from the
/// "DimensionValue" pool.
class QDENGINE_API DimensionValue final : public AttributeValue
{
    QD_CORE_DLL_POOLED_CLASS(DimensionValue, DimensionValue)

public:
    /// A specified value holding the argument.
    explicit DimensionValue(const Dimension& oValue)
        : AttributeValue(AVTE_DIMENSION, true), m_oValue(oValue)
    {
    }
    DimensionValue(const DimensionValue& oOther) = default;
    DimensionValue& operator=(const DimensionValue&) = delete;
    ~DimensionValue() override = default;

    CVString GetAsCpssString() const override { return GetCpssStringForDimension(m_oValue); }
    std::unique_ptr<AttributeValue> Clone() const override;
    std::unique_ptr<AttributeValue> ShallowClone() const override { return Clone(); }
    bool IsEqual(const AttributeValue& oOther) const override;
    bool Assign(const AttributeValue& oOther) override;
    bool LessThan(const AttributeValue& oOther) const override;
    /// "<base>: <length dump>".
    CVString GetDumpDisplayString(bool fVerbose) const override;

    Dimension GetDimensionValue() const { return m_oValue; }
    /// Stores the length and makes the value specified, inside one change.
    void SetValue(const Dimension& oValue);

    /// Whole hundredths of a millimetre, as CPSS texts write a length (never
    /// localised).
    static CVString GetCpssStringForDimension(const Dimension& oValue);

private:
    friend class AttributeValueFactory;
    /// Unspecified 0 hundredths of a millimetre, for the factory.
    DimensionValue() : AttributeValue(AVTE_DIMENSION, false) {}

    Dimension m_oValue;
};
