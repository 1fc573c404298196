// AttributeBytesResolutionValue: a resolution in two directions with its units.
#pragma once

#include "utilities/attributebytes/attributebytesvalue.h"

#include <cstdint>

/// A resolution (value type ABVTE_RESOLUTION): cross-feed and feed values and
/// a units number. Body on the wire: i32 feed, i32 cross-feed, i16 units: the
/// feed first, while the constructor and the accessors take the cross-feed
/// first. Equal when all three are; ordered by feed, then cross-feed (units
/// take no part).
class QDSUPPORT_API AttributeBytesResolutionValue final : public AttributeBytesValue
{
public:
    /// 0, 0, units 0, specified.
    AttributeBytesResolutionValue() = default;
    AttributeBytesResolutionValue(std::int32_t iCrossFeedValue, std::int32_t iFeedValue,
                                  std::int16_t sUnitsValue, bool bSpecified = true)
        : AttributeBytesValue(bSpecified),
          m_iCrossFeedValue(iCrossFeedValue),
          m_iFeedValue(iFeedValue),
          m_sUnitsValue(sUnitsValue)
    {
    }
    AttributeBytesResolutionValue(const AttributeBytesResolutionValue&) = default;
    AttributeBytesResolutionValue& operator=(const AttributeBytesResolutionValue& oOther)
    {
        if (&oOther != this)
        {
            AttributeBytesValue::operator=(oOther);
            m_iCrossFeedValue = oOther.m_iCrossFeedValue;
            m_iFeedValue = oOther.m_iFeedValue;
            m_sUnitsValue = oOther.m_sUnitsValue;
        }
        return *this;
    }
    ~AttributeBytesResolutionValue() override;

    AttributeBytesValueEnum GetAttributeBytesValueType() const override { return ABVTE_RESOLUTION; }
    AttributeBytesValue* Clone() const override;
    bool IsEqual(const AttributeBytesValue& oOther) const override;
    bool LessThan(const AttributeBytesValue& oOther) const override;
    CVString GetDumpDisplayString(bool bFlag = false) const override;

    void GetValue(std::int32_t& iCrossFeedValue, std::int32_t& iFeedValue,
                  std::int16_t& sUnitsValue) const
    {
        iCrossFeedValue = m_iCrossFeedValue;
        iFeedValue = m_iFeedValue;
        sUnitsValue = m_sUnitsValue;
    }
    void SetValue(const std::int32_t& iCrossFeedValue, const std::int32_t& iFeedValue,
                  const std::int16_t& sUnitsValue)
    {
        m_iCrossFeedValue = iCrossFeedValue;
        m_iFeedValue = iFeedValue;
        m_sUnitsValue = sUnitsValue;
    }

    bool operator==(const AttributeBytesResolutionValue& oOther) const
    {
        return AttributeBytesValue::operator==(oOther) &&
               m_iCrossFeedValue == oOther.m_iCrossFeedValue &&
               m_iFeedValue == oOther.m_iFeedValue && m_sUnitsValue == oOther.m_sUnitsValue;
    }
    bool operator<(const AttributeBytesResolutionValue& oOther) const
    {
        if (m_iFeedValue != oOther.m_iFeedValue)
            return m_iFeedValue < oOther.m_iFeedValue;
        return m_iCrossFeedValue < oOther.m_iCrossFeedValue;
    }

protected:
    void WriteValuePart(AttributeBytesWriter& oWriter) const override;
    void WalkBufferToSetValue(const BYTE*& pbCursor, DWORD& dwRemaining) override;

private:
    std::int32_t m_iCrossFeedValue = 0;
    std::int32_t m_iFeedValue = 0;
    std::int16_t m_sUnitsValue = 0;
};
