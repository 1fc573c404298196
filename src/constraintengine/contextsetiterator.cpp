// ContextSetIterator's step. The throw site is numbered as the iterator's
// diagnostics have always reported it.
#include "constraintengine/contextsetiterator.h"

#include "utilities/debuggingandexceptions/velkorexception.h"

const FeatureIdWithContext& ContextSetIterator::GetItemThenIncrement()
{
    if (!HasMoreItems())
    {
#line 58
        QD_THROW(ExceptionIteratorOutOfBounds);
    }
    return *m_poSet->GetContexts()[m_uPosition++];
}
