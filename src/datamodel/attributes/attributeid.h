// AttributeId: the base of every identifier of the data model (features,
// capabilities, list items, values), and the comparators that hold them by pointer.
#pragma once

#include "platform/exports.h"
#include "utilities/utilitiesdll/cvstring.h"
#include "utilities/utilitiesdll/sharedptr.h"

#include <cstdint>
#include <memory>

class ListOfValuesItemId;

/// A small polymorphic identifier. Identifiers are value objects of one thread:
/// copied freely, compared by value, allocated from the per-thread pools of
/// their concrete class. The kind never changes after construction.
///
/// Every comparison looks at the kind first: equality and the wildcard tests
/// against another kind are false, and `LessThan` against another kind orders
/// by kind (feature < capability < list item < value).
class QDENGINE_API AttributeId
{
public:
    /// The kind of an identifier; stored in attribute-bytes lists, never renumber.
    enum AttributeIdEnum : std::int32_t
    {
        ATTRIBUTE_ID_FEATURE = 1,
        ATTRIBUTE_ID_CAPABILITY = 2,
        ATTRIBUTE_ID_LIST_ITEM = 3,
        ATTRIBUTE_ID_VALUE = 4,
    };

    virtual ~AttributeId() = default;

    /// The id was made at run time rather than taken from the compiled-in vocabulary.
    virtual bool IsDynamicallyGeneratedAttributeId() const = 0;
    /// The id is the wildcard id of its kind.
    virtual bool IsWildcard() const = 0;
    virtual bool ContainsWildcard() const = 0;
    /// The number this id contributes to a setting path's checksum.
    virtual std::uint32_t GetValueForChecksum() const = 0;
    /// The id's keyword as the attribute documents write it.
    virtual CVString GetAsCpssString() const = 0;
    /// A copy from the calling thread's pool of the concrete class.
    virtual std::unique_ptr<AttributeId> Clone() const = 0;
    virtual bool IsEqual(const AttributeId& oOther) const = 0;
    /// A wildcard on either side matches.
    virtual bool IsEqualWithWildcards(const AttributeId& oOther) const = 0;
    /// Only a wildcard in the argument matches.
    virtual bool IsEqualWithWildcardsOnlyOnRight(const AttributeId& oOther) const = 0;
    /// The strict order of every ordered container of ids.
    virtual bool LessThan(const AttributeId& oOther) const = 0;
    /// The base gives `GetTypeDebugDisplayString`.
    virtual CVString GetDumpDisplayString(bool fVerbose) const;
    /// Does nothing.
    virtual void Dump() const {}

    AttributeIdEnum GetAttributeIdEnum() const { return m_eKind; }
    /// 1 "Feature", 2 "Capability", 3 "ItemId", 4 "ValueId", else "UNKNOWN!".
    static CVString GetDebugDisplayString(AttributeIdEnum eKind);
    CVString GetTypeDebugDisplayString() const { return GetDebugDisplayString(m_eKind); }

    /// For a list-item id with an item in `poItem`: a new list-item id of that
    /// item's index, and `poItem` is emptied. Otherwise a clone of this id,
    /// `poItem` left alone.
    std::unique_ptr<AttributeId> ResolveToSpecificAttributeId(
        SharedPtr<ListOfValuesItemId, SharedPtrCompare>& poItem) const;

protected:
    explicit AttributeId(AttributeIdEnum eKind) noexcept : m_eKind(eKind) {}
    AttributeId(const AttributeId& oOther) = default;
    /// Keeps this id's kind; the concrete classes assign only ids of their own kind.
    AttributeId& operator=(const AttributeId& /*oOther*/) { return *this; }

    bool operator<(const AttributeId& oOther) const { return m_eKind < oOther.m_eKind; }
    bool operator==(const AttributeId& oOther) const { return m_eKind == oOther.m_eKind; }

private:
    AttributeIdEnum m_eKind;
};

/// a.LessThan(b) of the pointees.
struct AttributeIdPointerLessThanComparator
{
    bool operator()(const AttributeId* poFirst, const AttributeId* poSecond) const
    {
        return poFirst->LessThan(*poSecond);
    }
};

/// a.IsEqual(b) of the pointees.
struct AttributeIdPointerEqualToComparator
{
    bool operator()(const AttributeId* poFirst, const AttributeId* poSecond) const
    {
        return poFirst->IsEqual(*poSecond);
    }
};
