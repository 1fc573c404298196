// ValSetIterator's step. The throw site is numbered as the iterator's
// diagnostics have always reported it.
#include "constraintengine/valsetiterator.h"

#include "utilities/debuggingandexceptions/velkorexception.h"

const ValueId& ValSetIterator::GetItemThenIncrement()
{
    if (m_itPosition == m_poValues->end())
    {
#line 58
        QD_THROW(ExceptionIteratorOutOfBounds);
    }
    return *m_itPosition++;
}
