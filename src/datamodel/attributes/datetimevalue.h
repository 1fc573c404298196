// DateTimeValue: a setting that holds a point in time.
#pragma once

#include "datamodel/attributes/attributevalue.h"
#include "utilities/utilitiesdll/utctime.h"

/// Kind 14. CPSS text: ISO 8601 in the current time zone. Allocated on the heap.
class QDENGINE_API DateTimeValue final : public AttributeValue
{
public:
    /// A specified value holding the argument.
    explicit DateTimeValue(const UtcTime& oValue)
        : AttributeValue(AVTE_DATETIME, true), m_oValue(oValue)
    {
    }
    DateTimeValue(const DateTimeValue& oOther) = default;
    DateTimeValue& operator=(const DateTimeValue&) = delete;
    ~DateTimeValue() override = default;

    CVString GetAsCpssString() const override { return m_oValue.GetAsIso8601String(); }
    std::unique_ptr<AttributeValue> Clone() const override;
    std::unique_ptr<AttributeValue> ShallowClone() const override { return Clone(); }
    bool IsEqual(const AttributeValue& oOther) const override;
    bool Assign(const AttributeValue& oOther) override;
    bool LessThan(const AttributeValue& oOther) const override;
    /// "<base>: '<time dump>'".
    CVString GetDumpDisplayString(bool fVerbose) const override;

    UtcTime GetDateTimeValue() const { return m_oValue; }

private:
    friend class AttributeValueFactory;
    /// Unspecified, the current time, for the factory.
    DateTimeValue() : AttributeValue(AVTE_DATETIME, false) {}

    UtcTime m_oValue;
};
