// ListOfValuesItemId: the identifier of one element of a list-valued setting.
#pragma once

#include "datamodel/attributes/attributeid.h"
#include "datamodel/pools/coredllmemory.h"

#include <cstdint>
#include <memory>

/// An element index. Never a wildcard and never made at run time; it matches
/// only a list item of the same index. Objects come from the per-thread
/// "ListOfValuesItemId" pool.
class QDENGINE_API ListOfValuesItemId final : public AttributeId
{
    QD_CORE_DLL_POOLED_CLASS(ListOfValuesItemId, ListOfValuesItemId)

public:
    explicit ListOfValuesItemId(std::uint32_t uIndex = 0) noexcept
        : AttributeId(ATTRIBUTE_ID_LIST_ITEM), m_uIndex(uIndex)
    {
    }
    ListOfValuesItemId(const ListOfValuesItemId& oOther) noexcept = default;
    ListOfValuesItemId& operator=(const ListOfValuesItemId& oOther) noexcept
    {
        m_uIndex = oOther.m_uIndex;
        return *this;
    }
    ~ListOfValuesItemId() override = default;

    bool IsDynamicallyGeneratedAttributeId() const override { return false; }
    bool IsWildcard() const override { return false; }
    bool ContainsWildcard() const override { return false; }
    /// The index shifted left by 12 bits.
    std::uint32_t GetValueForChecksum() const override { return m_uIndex << 12; }
    /// "value".
    CVString GetAsCpssString() const override;
    std::unique_ptr<AttributeId> Clone() const override;
    bool IsEqual(const AttributeId& oOther) const override;
    bool IsEqualWithWildcards(const AttributeId& oOther) const override { return IsEqual(oOther); }
    bool IsEqualWithWildcardsOnlyOnRight(const AttributeId& oOther) const override
    {
        return IsEqual(oOther);
    }
    bool LessThan(const AttributeId& oOther) const override;
    /// "ListOfValuesItemId 3".
    CVString GetDumpDisplayString(bool fVerbose) const override;

    bool operator==(const ListOfValuesItemId& oOther) const { return m_uIndex == oOther.m_uIndex; }
    bool operator<(const ListOfValuesItemId& oOther) const { return m_uIndex < oOther.m_uIndex; }

    std::uint32_t GetItemIndex() const { return m_uIndex; }
    void SetItemIndex(std::uint32_t uIndex) { m_uIndex = uIndex; }

private:
    std::uint32_t m_uIndex;
};
