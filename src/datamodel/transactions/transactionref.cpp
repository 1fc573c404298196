// TransactionRef: opening and closing one transaction or group.
#include "datamodel/transactions/transactionref.h"

#include "datamodel/transactions/transactionmanager.h"

TransactionRef::TransactionRef(TransactionManager& oManager, bool fNewLevel)
    : m_oManager(oManager), m_fNewLevel(fNewLevel)
{
    if (m_fNewLevel)
        m_oManager.BeginTransactionGroup();
    else
        m_oManager.BeginTransaction();
}

TransactionRef::~TransactionRef() = default;

void TransactionRef::Close(bool fKeep)
{
    if (m_fClosed)
        return;
    // Closed first: a close that ends in an exception (an observer of the
    // undo failing) is not repeated by a later call.
    m_fClosed = true;
    if (m_fNewLevel)
        m_oManager.EndTransactionGroup(fKeep);
    else
        m_oManager.EndTransaction(fKeep);
}
