// AttributeBytesListOfValuesItemId: an element of a list of values by its index.
#pragma once

#include "utilities/attributebytes/attributebytesid.h"

#include <cstdint>

/// An element of a list of values by its index (identifier type ABIDE_LISTOFVALUESITEM). Body on
/// the wire: the i32 number. Ordered by the number, signed.
class QDSUPPORT_API AttributeBytesListOfValuesItemId final : public AttributeBytesId
{
public:
    /// Number 0.
    AttributeBytesListOfValuesItemId() = default;
    explicit AttributeBytesListOfValuesItemId(std::int32_t iIndexValue) : m_iIndexValue(iIndexValue)
    {
    }
    AttributeBytesListOfValuesItemId(const AttributeBytesListOfValuesItemId&) = default;
    AttributeBytesListOfValuesItemId& operator=(const AttributeBytesListOfValuesItemId& oOther)
    {
        if (&oOther != this)
            m_iIndexValue = oOther.m_iIndexValue;
        return *this;
    }
    ~AttributeBytesListOfValuesItemId() override;

    AttributeBytesIdEnum GetAttributeBytesIdType() const override { return ABIDE_LISTOFVALUESITEM; }
    AttributeBytesId* Clone() const override;
    bool IsEqual(const AttributeBytesId& oOther) const override;
    bool LessThan(const AttributeBytesId& oOther) const override;
    CVString GetDumpDisplayString(bool bFlag = false) const override;

    std::int32_t GetIndexValue() const { return m_iIndexValue; }
    void SetIndexValue(const std::int32_t& iIndexValue) { m_iIndexValue = iIndexValue; }

    bool operator==(const AttributeBytesListOfValuesItemId& oOther) const
    {
        return m_iIndexValue == oOther.m_iIndexValue;
    }
    bool operator<(const AttributeBytesListOfValuesItemId& oOther) const
    {
        return m_iIndexValue < oOther.m_iIndexValue;
    }

protected:
    void WriteIdentifierPart(AttributeBytesWriter& oWriter) const override;
    void WalkBufferToSetIdentifier(const BYTE*& pbCursor, DWORD& dwRemaining) override;

private:
    std::int32_t m_iIndexValue = 0;
};
