/*
 * Reads a parent record back by its index; the bounds check comes first, so a refused index leaves
 * the caller's `poElement` as it was.
 */
#include "datamodel/attributes/parentlists.h"

#include "utilities/debuggingandexceptions/velkorexception.h"

std::int64_t ParentLists::GetParentInformationByIndex(std::size_t uIndex,
                                                      SharedAttributeIdPtr& poElement) const
{
    if (uIndex >= m_voParents.size())
        QD_THROW(ExceptionIndexOutOfBounds);
    poElement = m_voParents[uIndex].poElement;
    return m_voParents[uIndex].llParentValue;
}
