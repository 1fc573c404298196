// ListOfValuesSettingsReference: a view of a list-of-values setting whose
// elements are option values, and its iterator.
#pragma once

#include "datamodel/attributes/listofvalues.h"
#include "datamodel/attributes/valueid.h"
#include "platform/exports.h"
#include "utilities/utilitiesdll/sharedptr.h"

#include <memory>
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
class QDENGINE_API ListOfValuesSettingsReference
{
public:
    /// The view's own empty list.
    ListOfValuesSettingsReference();
    /// `poList` (null: the own empty list).
    ListOfValuesSettingsReference(const ListOfValues* poList, bool fFlag);
    /// A shared list (empty: the own empty list).
    ListOfValuesSettingsReference(const SharedPtr<ListOfValues>& poList, bool fFlag);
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

private:
    /// The value id of an element, or null for one that holds none.
    static const ValueId* GetValueIdOf(const Attribute& oElement);

    /// Held in the view itself, so that a view costs no allocation; never
    /// filled, and never copied (a copy shows its own).
    ListOfValues m_oOwnEmptyList;
    SharedPtr<ListOfValues> m_poSharedList;  ///< set by the constructor that takes one
    const ListOfValues* m_poList;            ///< the list in use
    bool m_fFlag = false;
};
