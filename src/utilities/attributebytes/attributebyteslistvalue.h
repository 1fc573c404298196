// AttributeBytesListValue: a whole list of items nested inside one item.
#pragma once

#include "utilities/attributebytes/attributebytesrawlist.h"
#include "utilities/attributebytes/attributebytesvalue.h"

#include <cstdint>

/// A nested list (value type ABVTE_LIST): a kind of list byte, not
/// interpreted here (1 for a list of attributes, 0 for a list of values and
/// for name spaces), and its own copy of a raw list. Body on the wire: u8
/// kind, u32 length L, then L bytes of the raw-list state ("ABRL" and the
/// items). A length larger than the bytes that remain, or a nested state
/// without the mark, is refused when read; the nested items are decoded only
/// when the list is walked. Equal when kind and bytes are; no list value is
/// less than another.
class QDSUPPORT_API AttributeBytesListValue final : public AttributeBytesValue
{
public:
    /// Kind 0, an empty list, specified.
    AttributeBytesListValue() = default;
    /// Always specified; `SetIsSpecified` changes that.
    AttributeBytesListValue(const std::uint8_t& byKindOfList, const AttributeBytesRawList& oList)
        : AttributeBytesValue(true), m_byKindOfList(byKindOfList), m_oList(oList)
    {
    }
    AttributeBytesListValue(const AttributeBytesListValue&) = default;
    AttributeBytesListValue& operator=(const AttributeBytesListValue& oOther)
    {
        if (&oOther != this)
        {
            AttributeBytesValue::operator=(oOther);
            m_byKindOfList = oOther.m_byKindOfList;
            m_oList = oOther.m_oList;
        }
        return *this;
    }
    ~AttributeBytesListValue() override;

    AttributeBytesValueEnum GetAttributeBytesValueType() const override { return ABVTE_LIST; }
    bool IsList() const override { return true; }
    AttributeBytesValue* Clone() const override;
    bool IsEqual(const AttributeBytesValue& oOther) const override;
    bool LessThan(const AttributeBytesValue& oOther) const override;
    CVString GetDumpDisplayString(bool bFlag = false) const override;

    std::uint8_t GetKindOfList() const { return m_byKindOfList; }
    void SetKindOfList(const std::uint8_t& byKindOfList) { m_byKindOfList = byKindOfList; }
    /// Copies the list into `oList`.
    void GetValue(AttributeBytesRawList& oList) const { oList = m_oList; }
    /// Copies `oList` in.
    void SetValue(const AttributeBytesRawList& oList) { m_oList = oList; }
    /// The held list, without copying it.
    const AttributeBytesRawList& GetListRef() const { return m_oList; }

    bool operator==(const AttributeBytesListValue& oOther) const
    {
        return AttributeBytesValue::operator==(oOther) && m_byKindOfList == oOther.m_byKindOfList &&
               m_oList == oOther.m_oList;
    }
    bool operator<(const AttributeBytesListValue& /*oOther*/) const { return false; }

    /// Writes the value part of a list value up to its list's state: type,
    /// flag, kind and the u32 length `nStateSize` of the state that follows.
    /// `ExceptionInvalidArgument`, writing nothing, when the length does not fit.
    static void WriteListValueHead(AttributeBytesWriter& oWriter, std::uint8_t byKindOfList,
                                   std::size_t nStateSize, bool bSpecified);

protected:
    /// Throws `ExceptionInvalidArgument` for a list whose state a u32 length
    /// cannot count.
    void WriteValuePart(AttributeBytesWriter& oWriter) const override;
    void WalkBufferToSetValue(const BYTE*& pbCursor, DWORD& dwRemaining) override;

private:
    friend class AttributeBytesValue;

    /// Makes the held list stand at `uiDepth` among nested lists (the value
    /// reader does this before it reads the body).
    void SetNestedListDepth(std::uint32_t uiDepth) { m_oList.m_uiListNestingDepth = uiDepth; }

    std::uint8_t m_byKindOfList = 0;
    AttributeBytesRawList m_oList;
};
