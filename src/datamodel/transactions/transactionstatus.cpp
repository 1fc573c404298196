// TransactionStatus: its diagnostic text.
#include "datamodel/transactions/transactionstatus.h"

// The casts fit each integer to its `%lx` or `%ld`. A status opened twice and closed once reads
// OPEN with 1 call.
CVString TransactionStatus::GetDumpDisplayString() const
{
    return CVString::Format(
        u"TransactionStatus(0x%lx): Transaction is %s with %ld BeginTransaction calls still in "
        u"play. Expecting to %s changes",
        static_cast<unsigned long>(reinterpret_cast<std::uintptr_t>(this)),
        CVString(IsOpen() ? u"OPEN" : u"CLOSED"), static_cast<long>(m_uiOpenCount),
        CVString(m_fKeep ? u"KEEP" : u"UNDO"));
}
