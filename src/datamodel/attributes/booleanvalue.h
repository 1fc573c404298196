// BooleanValue: a yes/no setting.
#pragma once

#include "datamodel/attributes/attributevalue.h"
#include "datamodel/pools/coredllmemory.h"

/// Kind 6. Its CPSS text is "true" or "false"; false orders before true.
/// Objects come from the "BooleanValue" pool.
class QDENGINE_API BooleanValue final : public AttributeValue
{
    QD_CORE_DLL_POOLED_CLASS(BooleanValue, BooleanValue)

public:
    /// A specified value holding the argument.
    explicit BooleanValue(bool fValue) : AttributeValue(AVTE_BOOLEAN, true), m_fValue(fValue) {}
    /// A specified value: true exactly for "true", "TRUE", "1" and "yes" (case matters),
    /// false for every other text, the empty one included.
    explicit BooleanValue(const CVString& sText);
    BooleanValue(const BooleanValue& oOther) = default;
    BooleanValue& operator=(const BooleanValue&) = delete;
    ~BooleanValue() override = default;

    CVString GetAsCpssString() const override;
    std::unique_ptr<AttributeValue> Clone() const override;
    std::unique_ptr<AttributeValue> ShallowClone() const override { return Clone(); }
    bool IsEqual(const AttributeValue& oOther) const override;
    bool Assign(const AttributeValue& oOther) override;
    bool LessThan(const AttributeValue& oOther) const override;
    /// "<base>: true" or "<base>: false".
    CVString GetDumpDisplayString(bool fVerbose) const override;

    bool GetValue() const { return m_fValue; }

private:
    friend class AttributeValueFactory;
    /// Unspecified false, for the factory.
    BooleanValue() : AttributeValue(AVTE_BOOLEAN, false) {}

    bool m_fValue = false;
};
