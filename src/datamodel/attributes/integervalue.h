// IntegerValue: a 32-bit signed integer setting.
#pragma once

#include "datamodel/attributes/attributevalue.h"
#include "datamodel/pools/coredllmemory.h"

#include <cstdint>

/// Kind 3. Its CPSS text is the plain decimal number, the same in every
/// user-interface language. Objects come from the "IntegerValue" pool.
class QDENGINE_API IntegerValue final : public AttributeValue
{
    QD_CORE_DLL_POOLED_CLASS(IntegerValue, IntegerValue)

public:
    /// A specified value holding the argument.
    explicit IntegerValue(std::int32_t iValue)
        : AttributeValue(AVTE_INTEGER, true), m_iValue(iValue)
    {
    }
    IntegerValue(const IntegerValue& oOther) = default;
    IntegerValue& operator=(const IntegerValue&) = delete;
    ~IntegerValue() override = default;

    CVString GetAsCpssString() const override;
    std::unique_ptr<AttributeValue> Clone() const override;
    std::unique_ptr<AttributeValue> ShallowClone() const override { return Clone(); }
    bool IsEqual(const AttributeValue& oOther) const override;
    bool Assign(const AttributeValue& oOther) override;
    bool LessThan(const AttributeValue& oOther) const override;
    /// "<base>: <value>".
    CVString GetDumpDisplayString(bool fVerbose) const override;

    std::int32_t GetValue() const { return m_iValue; }

    /// The decimal text of `iValue` as CPSS texts write it (never localised).
    static CVString GetCpssStringForInteger(std::int32_t iValue);

private:
    friend class AttributeValueFactory;
    /// Unspecified 0, for the factory.
    IntegerValue() : AttributeValue(AVTE_INTEGER, false) {}

    std::int32_t m_iValue = 0;
};
