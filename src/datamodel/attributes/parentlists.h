// ParentLists: the parents that the context-based restrictions record for a
// setting, each a number and the parent's path element.
#pragma once

#include "datamodel/attributes/settingidwithcontext.h"
#include "platform/exports.h"

#include <cstdint>
#include <vector>

/// A vector of parent records, filled and read by the context-based
/// restriction code. Belongs to one thread.
class QDENGINE_API ParentLists
{
public:
    /// One parent: its value and its path element.
    struct ParentInformation
    {
        std::int64_t llParentValue;
        SharedAttributeIdPtr poElement;
    };

    ParentLists() = default;
    ParentLists(const ParentLists& oOther) = default;
    ParentLists& operator=(const ParentLists& oOther) = default;
    ~ParentLists() = default;

    void AddParentInformation(std::int64_t llParentValue, const SharedAttributeIdPtr& poElement)
    {
        m_voParents.push_back({llParentValue, poElement});
    }
    /// The record's value; `poElement` shares its element.
    /// `ExceptionIndexOutOfBounds` for an index at or past the count.
    std::int64_t GetParentInformationByIndex(std::size_t uIndex,
                                             SharedAttributeIdPtr& poElement) const;
    void Clear() { m_voParents.clear(); }

private:
    std::vector<ParentInformation> m_voParents;
};
