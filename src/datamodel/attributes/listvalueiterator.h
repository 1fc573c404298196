// The iterators of the two list kinds: a position in a list of values or in a
// list of attributes, handed out by the list and advanced by it.
#pragma once

#include "datamodel/attributes/attributevalueenum.h"
#include "platform/exports.h"

#include <cstddef>
#include <cstdint>

/// The base: which kind of list made the iterator. Iterators are heap objects
/// owned by the caller and valid while their list is not changed other than
/// through `DeleteAttribute` with the iterator itself.
class QDENGINE_API ListValueIterator
{
public:
    virtual ~ListValueIterator() = default;
    ListValueIterator(const ListValueIterator&) = default;
    ListValueIterator& operator=(const ListValueIterator&) = default;

    /// 11 (list of values) or 12 (list of attributes).
    AttributeValueEnum GetListKind() const { return m_eListKind; }

protected:
    explicit ListValueIterator(AttributeValueEnum eListKind) : m_eListKind(eListKind) {}

private:
    AttributeValueEnum m_eListKind;
};

/// A position in the element vector of a `ListOfValues`.
class QDENGINE_API ListOfValuesIterator final : public ListValueIterator
{
public:
    explicit ListOfValuesIterator(std::size_t uPosition = 0)
        : ListValueIterator(AVTE_LISTOFVALUES), m_uPosition(uPosition)
    {
    }

    std::size_t GetPosition() const { return m_uPosition; }
    void SetPosition(std::size_t uPosition) { m_uPosition = uPosition; }

private:
    std::size_t m_uPosition;
};

/// A node of the hash set of a `ListOfAttributes`: a bucket and a place in it.
class QDENGINE_API ListOfAttributesIterator final : public ListValueIterator
{
public:
    ListOfAttributesIterator(std::size_t uBucket, std::size_t uPlace)
        : ListValueIterator(AVTE_LISTOFATTRIBUTES), m_uBucket(uBucket), m_uPlace(uPlace)
    {
    }

    std::size_t GetBucket() const { return m_uBucket; }
    std::size_t GetPlace() const { return m_uPlace; }
    void SetNode(std::size_t uBucket, std::size_t uPlace)
    {
        m_uBucket = uBucket;
        m_uPlace = uPlace;
    }

private:
    std::size_t m_uBucket;
    std::size_t m_uPlace;
};
