// StringValue: a text setting.
#pragma once

#include "datamodel/attributes/attributevalue.h"
#include "datamodel/pools/coredllmemory.h"

/// Kind 5. Its CPSS text is the text itself, unchanged. Compared case-
/// sensitively by UTF-16 code unit. Objects come from the "StringValue" pool.
class QDENGINE_API StringValue final : public AttributeValue
{
    QD_CORE_DLL_POOLED_CLASS(StringValue, StringValue)

public:
    /// A specified value holding the argument.
    explicit StringValue(const CVString& sValue)
        : AttributeValue(AVTE_STRING, true), m_sValue(sValue)
    {
    }
    StringValue(const StringValue& oOther) = default;
    StringValue& operator=(const StringValue&) = delete;
    ~StringValue() override = default;

    CVString GetAsCpssString() const override { return m_sValue; }
    std::unique_ptr<AttributeValue> Clone() const override;
    std::unique_ptr<AttributeValue> ShallowClone() const override { return Clone(); }
    bool IsEqual(const AttributeValue& oOther) const override;
    bool Assign(const AttributeValue& oOther) override;
    bool LessThan(const AttributeValue& oOther) const override;
    /// "<base>: '<text>'".
    CVString GetDumpDisplayString(bool fVerbose) const override;

    const CVString& GetValue() const { return m_sValue; }

private:
    friend class AttributeValueFactory;
    /// Unspecified and empty, for the factory.
    StringValue() : AttributeValue(AVTE_STRING, false) {}

    CVString m_sValue;
};
