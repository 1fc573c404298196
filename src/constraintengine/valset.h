// ValSet: the set of option values that conditions, constraint options and the
// per-feature constraint state compare and combine.
#pragma once

#include "datamodel/attributes/datamodelids.h"
#include "datamodel/attributes/valueid.h"
#include "platform/exports.h"
#include "utilities/utilitiesdll/sharedptr.h"

#include <cstdint>
#include <set>
#include <vector>

class CVString;
class ListOfValues;
class ValSetIterator;

/// A plain value object holding option values, ordered by their value enum
/// as a signed number; two values with one enum are one element. Copies copy
/// the values. Used by one thread at a time (the vector that
/// `GetValuesAsVectorOfValueId` hands out counts through the calling thread's
/// pool).
class QDENGINE_API ValSet final
{
public:
    /// Orders values by enum alone.
    struct ValueEnumLess
    {
        bool operator()(const ValueId& oLeft, const ValueId& oRight) const
        {
            return static_cast<std::int32_t>(oLeft.GetValueEnum()) <
                   static_cast<std::int32_t>(oRight.GetValueEnum());
        }
    };
    using ValueIdSet = std::set<ValueId, ValueEnumLess>;

    /// The end marker of the enum-list constructor.
    static constexpr std::int32_t kEndOfValues = -1;

    ValSet() = default;
    /// Adds the enums in order up to the first -1 (the rest is not looked at);
    /// callers give fewer than 35 by leaving the others at -1.
    explicit ValSet(std::int32_t e1, std::int32_t e2 = -1, std::int32_t e3 = -1,
                    std::int32_t e4 = -1, std::int32_t e5 = -1, std::int32_t e6 = -1,
                    std::int32_t e7 = -1, std::int32_t e8 = -1, std::int32_t e9 = -1,
                    std::int32_t e10 = -1, std::int32_t e11 = -1, std::int32_t e12 = -1,
                    std::int32_t e13 = -1, std::int32_t e14 = -1, std::int32_t e15 = -1,
                    std::int32_t e16 = -1, std::int32_t e17 = -1, std::int32_t e18 = -1,
                    std::int32_t e19 = -1, std::int32_t e20 = -1, std::int32_t e21 = -1,
                    std::int32_t e22 = -1, std::int32_t e23 = -1, std::int32_t e24 = -1,
                    std::int32_t e25 = -1, std::int32_t e26 = -1, std::int32_t e27 = -1,
                    std::int32_t e28 = -1, std::int32_t e29 = -1, std::int32_t e30 = -1,
                    std::int32_t e31 = -1, std::int32_t e32 = -1, std::int32_t e33 = -1,
                    std::int32_t e34 = -1, std::int32_t e35 = -1);
    explicit ValSet(const std::vector<ValueId>& voValues);
    /// An unspecified list gives {5001}; a specified one the values of its
    /// option elements (an element holding a feature raises
    /// ExceptionAttributeValueTypeMismatch).
    explicit ValSet(const ListOfValues& oList);
    ValSet(const ValSet& oOther) = default;
    ValSet& operator=(const ValSet& oOther);
    // Not virtual: ValSet is final, never destroyed through a base.
    ~ValSet() = default;

    void Add(const ValueId& oValue) { m_oValues.insert(oValue); }
    void Add(DataModelIds::tagValueEnum eValue) { m_oValues.insert(ValueId(eValue)); }
    void AddSet(const ValSet& oOther);
    /// Removes the other's values; with itself as the argument, empties the set.
    void RemoveSet(const ValSet& oOther);
    void Erase(const ValueId& oValue) { m_oValues.erase(oValue); }
    void Remove(const ValueId& oValue) { Erase(oValue); }
    void Clear() { m_oValues.clear(); }

    bool Contains(DataModelIds::tagValueEnum eValue) const;
    bool Contains(const ValueId& oValue) const { return m_oValues.count(oValue) != 0; }
    /// Every value of `oOther` is here; true for an empty `oOther`.
    bool Contains(const ValSet& oOther) const;
    /// Some value of `oOther` is here; false for an empty `oOther`.
    bool AreAnyValuesCommon(const ValSet& oOther) const;

    bool operator==(const ValSet& oOther) const;
    /// Lexicographic over the ascending enums; the empty set is the least.
    bool operator<(const ValSet& oOther) const;

    std::uint32_t GetSize() const { return static_cast<std::uint32_t>(m_oValues.size()); }
    ValSetIterator GetIterator() const;
    /// A new vector of the values in ascending enum order.
    SharedPtr<std::vector<ValueId>> GetValuesAsVectorOfValueId() const;
    /// "{name, name}"; run-time values by their dictionary entry (an entry the
    /// calling thread's dictionary lacks raises ExceptionUnknownKeyRequest).
    CVString GetDumpDisplayString(bool fVerbose) const;
    virtual void Dump() const {}

    const ValueIdSet& GetValues() const { return m_oValues; }

private:
    ValueIdSet m_oValues;
};
