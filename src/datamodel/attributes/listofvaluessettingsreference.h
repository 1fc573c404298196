// ListOfValuesSettingsReference: a view of a list-of-values setting whose
// elements are option values, and its iterator.
#pragma once

#include "datamodel/attributes/listofvalues.h"
#include "datamodel/attributes/valueid.h"
#include "platform/exports.h"
#include "utilities/utilitiesdll/sharedptr.h"

#include <memory>
#include <optional>
#include <set>
#include <vector>

/// Walks the elements of the list that a `ListOfValuesSettingsReference` views.
class QDENGINE_API ListOfValuesSettingsReferenceIterator
{
public:
    explicit ListOfValuesSettingsReferenceIterator(std::unique_ptr<ListValueIterator> poIterator)
        : m_poIterator(std::move(poIterator))
    {
    }
    ListValueIterator& GetListIterator() { return *m_poIterator; }
    const ListValueIterator& GetListIterator() const { return *m_poIterator; }

private:
    std::unique_ptr<ListValueIterator> m_poIterator;  ///< the list's own iterator
};

/// A view of a list of option values: a list in the settings tree (not
/// owned; it must outlive the view), a shared list, or the view's own empty
/// list. Belongs to one thread. `GetValue` raises
/// `ExceptionAttributeValueTypeMismatch` for an element that holds no value id.
///
/// A view made with the list's value ids (at most `MAX_CARRIED_VALUES`)
/// carries a copy of them and answers `IsValueIdInList` from it, without
/// reaching the list's elements: the capabilities manager makes its kept
/// answers so, and drops them whenever the list could change. Such a view
/// answers membership as the list stood when the view was made.
class QDENGINE_API ListOfValuesSettingsReference
{
public:
    /// The most value ids a view carries.
    static constexpr std::uint32_t MAX_CARRIED_VALUES = 12;

    /// The view's own empty list.
    ListOfValuesSettingsReference();
    /// `poList` (null: the own empty list).
    ListOfValuesSettingsReference(const ListOfValues* poList, bool fFlag);
    /// A shared list (empty: the own empty list).
    ListOfValuesSettingsReference(const SharedPtr<ListOfValues>& poList, bool fFlag);
    /// `poList` (null: the own empty list), carrying the `uCount` value ids
    /// of `peValues` (at most `MAX_CARRIED_VALUES`), which are the value ids
    /// of the list's elements.
    ListOfValuesSettingsReference(const ListOfValues* poList, bool fFlag,
                                  const DataModelIds::tagValueEnum* peValues, std::uint32_t uCount);
    ListOfValuesSettingsReference(const ListOfValuesSettingsReference& oOther);
    ListOfValuesSettingsReference& operator=(const ListOfValuesSettingsReference& oOther);
    ~ListOfValuesSettingsReference() = default;

    std::unique_ptr<ListOfValuesSettingsReferenceIterator> GetIterator() const;
    void Increment(ListOfValuesSettingsReferenceIterator& oIterator) const;
    bool IsValid(const ListOfValuesSettingsReferenceIterator& oIterator) const;
    /// The value id of the element at the iterator.
    const ValueId& GetValue(const ListOfValuesSettingsReferenceIterator& oIterator) const;

    std::uint32_t GetSize() const { return m_poList->GetNumberOfAttributes(); }
    bool IsValueIdInList(const ValueId& oValue) const;
    /// Appends the value ids in list order.
    void GetVectorOfValues(std::vector<ValueId>& voValues) const;
    /// A new shared vector of the value ids in list order.
    SharedPtr<std::vector<ValueId>> GetSharedVectorOfValues() const;
    /// Adds the value ids to `oValues`.
    void GetSetOfValues(std::set<ValueId>& oValues) const;
    /// The values' CPSS texts joined by ", ".
    CVString GetCpssDisplayStringForValueList() const;

    const ListOfValues& GetListOfValues() const { return *m_poList; }
    bool GetFlag() const { return m_fFlag; }
    /// The list in the settings tree that the view shows, or null for a
    /// shared list or the view's own empty list.
    const ListOfValues* GetListInTree() const
    {
        return m_poSharedList.has_value() || IsOwnEmptyList() ? nullptr : m_poList;
    }
    /// Whether the view shows a shared list.
    bool HoldsSharedList() const { return m_poSharedList.has_value(); }
    /// Writes the value ids of the list's elements in list order to
    /// `peValues` (room for `uMax`) and their number to `uCount`; false when
    /// the list holds more than `uMax` elements or one without a value id.
    bool GetValueEnums(DataModelIds::tagValueEnum* peValues, std::uint32_t uMax,
                       std::uint32_t& uCount) const;

private:
    /// The value id of an element, or null for one that holds none.
    static const ValueId* GetValueIdOf(const Attribute& oElement);

    /// The view's own empty list, made in place (a view costs no allocation).
    const ListOfValues* OwnEmptyList();
    bool IsOwnEmptyList() const
    {
        return m_oOwnEmptyList.has_value() && m_poList == &*m_oOwnEmptyList;
    }

    /// Made only for a view of no list, inside the view; never filled, and
    /// never copied (a copy makes its own). A view of a list builds none.
    std::optional<ListOfValues> m_oOwnEmptyList;
    /// Set by the constructor that takes a shared list holding one: a view
    /// of any other list takes no count block.
    std::optional<SharedPtr<ListOfValues>> m_poSharedList;
    const ListOfValues* m_poList;  ///< the list in use
    bool m_fFlag = false;
    /// The number of carried value ids, or `NOT_CARRIED`.
    static constexpr std::uint32_t NOT_CARRIED = 0xffffffffu;
    std::uint32_t m_uCarried = NOT_CARRIED;
    DataModelIds::tagValueEnum m_aeCarried[MAX_CARRIED_VALUES] = {};
};
