// BytesValue: a setting that holds raw bytes.
#pragma once

#include "datamodel/attributes/attributevalue.h"
#include "utilities/utilitiesdll/bytebuffer.h"

/// Kind 13. CPSS text: two upper-case hexadecimal digits per byte, first byte
/// first (empty for no bytes). Ordered lexicographically by unsigned byte, a
/// proper prefix first. Allocated on the heap.
class QDENGINE_API BytesValue final : public AttributeValue
{
public:
    /// Unspecified and empty.
    BytesValue() : AttributeValue(AVTE_BYTES, false) {}
    /// A specified value holding the argument.
    explicit BytesValue(const ByteBuffer& oValue)
        : AttributeValue(AVTE_BYTES, true), m_oValue(oValue)
    {
    }
    BytesValue(const BytesValue& oOther) = default;
    BytesValue& operator=(const BytesValue&) = delete;
    ~BytesValue() override = default;

    CVString GetAsCpssString() const override;
    std::unique_ptr<AttributeValue> Clone() const override;
    std::unique_ptr<AttributeValue> ShallowClone() const override { return Clone(); }
    bool IsEqual(const AttributeValue& oOther) const override;
    bool Assign(const AttributeValue& oOther) override;
    bool LessThan(const AttributeValue& oOther) const override;
    /// "<base>: '<hexadecimal text>'".
    CVString GetDumpDisplayString(bool fVerbose) const override;

    const ByteBuffer& GetValue() const { return m_oValue; }

private:
    ByteBuffer m_oValue;
};
