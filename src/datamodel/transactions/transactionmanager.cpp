// TransactionManager: levels of transactions, closing, merging and undo.
#include "datamodel/transactions/transactionmanager.h"

#include "datamodel/attributes/featureidwithcontext.h"
#include "datamodel/notifications/eventnotification.h"
#include "datamodel/transactions/itransactionowner.h"
#include "datamodel/transactions/transaction.h"
#include "datamodel/transactions/transactor.h"
#include "utilities/debuggingandexceptions/executioncontextlifetime.h"

namespace
{

/// The execution context of an undo.
constexpr std::int32_t s_iContextUndoLastTransaction = 31553;

}  // namespace

TransactionManager::TransactionManager(ITransactionOwner* poOwner,
                                       FeatureChangeObserverManager* poManager,
                                       const FeaturePolicies* poPolicies)
    : m_poOwner(poOwner), m_poFeatureChangeManager(poManager)
{
    const FeatureIdWithContext oEmptyPath;
    m_poRootTransactor = std::make_unique<Transactor>(this, poPolicies, &oEmptyPath);
}

TransactionManager::~TransactionManager()
{
    // The root forgets itself here while the levels still exist.
    m_poRootTransactor.reset();
    m_voLevels.clear();
}

std::size_t TransactionManager::GetNumberOfTransactions(std::size_t uLevel) const
{
    return uLevel < m_voLevels.size() ? m_voLevels[uLevel].first.size() : 0;
}

const TransactionStatus& TransactionManager::GetStatus(std::size_t uLevel) const
{
    // Gives the returned reference something lasting to refer to when the level does not exist.
    static const TransactionStatus s_oNone;
    return uLevel < m_voLevels.size() ? m_voLevels[uLevel].second : s_oNone;
}

Transaction* TransactionManager::GetNewestTransaction() const
{
    // Only the innermost level is looked at. Right after BeginTransactionGroup the answer is null
    // even if an outer level holds transactions, so nothing is recorded until the next
    // BeginTransaction.
    if (m_voLevels.empty() || m_voLevels.back().first.empty())
        return nullptr;
    return m_voLevels.back().first.back().Get();
}

void TransactionManager::RecordTransactions()
{
    // Repeated calls add no further level. The flag has to be set before the group is begun,
    // because BeginTransactionGroup returns at once while not recording.
    if (m_voLevels.empty())
    {
        m_fRecording = true;
        BeginTransactionGroup();
    }
    UpdateUndoState();
}

void TransactionManager::BeginTransaction()
{
    if (!m_fRecording || m_voLevels.empty())
        return;
    Level& oLevel = m_voLevels.back();
    // Nested calls share the transaction that the outermost call created and only open the status
    // once more.
    if (!oLevel.second.IsOpen())
        oLevel.first.push_back(SharedPtr<Transaction>(new Transaction(m_poFeatureChangeManager)));
    oLevel.second.Open();
    UpdateUndoState();
    // Runs once the new transaction is in place, so that whatever the replay records lands in it.
    ProcessPendingTransactors();
}

void TransactionManager::EndTransaction(bool fKeep)
{
    if (!m_fRecording || m_voLevels.empty() || !m_voLevels.back().second.IsOpen())
        return;
    Level& oLevel = m_voLevels.back();
    oLevel.second.Close();
    // A single false is enough: if a nested end passes false and the outer one true, the status
    // stays at false and the whole transaction is undone.
    if (oLevel.second.GetKeep())
        oLevel.second.SetKeep(fKeep);
    if (oLevel.second.IsOpen())
        return;

    // The level's status is reset however the close ends (an observer of an
    // undo may throw), so that no transaction is left open.
    struct StatusReset
    {
        TransactionManager& oManager;
        std::size_t uLevel;
        ~StatusReset()
        {
            if (uLevel < oManager.m_voLevels.size())
                oManager.m_voLevels[uLevel].second.Reset();
        }
    } oReset{*this, m_voLevels.size() - 1};

    if (oLevel.first.empty())
    {
        UpdateUndoState();
        return;
    }
    const bool fKeepChanges = oLevel.second.GetKeep();
    // An inner level may hold one transaction more. With a base of 1, for example, the outermost
    // level is trimmed when it reaches two transactions and an inner level when it reaches three.
    const std::size_t uRetention = m_uiBaseRetention + (m_voLevels.size() > 1 ? 1 : 0);
    Transaction* poNewest = oLevel.first.back().Get();
    if (poNewest->HasRecords() && !fKeepChanges)
    {
        // The status is closed by now, so this call turns m_uiUndoAvailable to 1;
        // UndoLastTransaction would skip the undo while it is 0.
        UpdateUndoState();
        UndoLastTransaction();
    }
    else if (poNewest->HasRecords())
    {
        if (oLevel.first.size() > uRetention)
        {
            if (m_voLevels.size() == 1)
            {
                // The outermost level gives up its oldest step for good. Its backups are cut off
                // first, as the chains would otherwise keep entries that no transaction refers to.
                oLevel.first.front()->DiscardOldestBackups();
                oLevel.first.erase(oLevel.first.begin());
            }
            else
            {
                // An inner level must still be able to hand all its changes to the outer one, so
                // its two oldest steps become one: A, B, C turns into A+B, C.
                oLevel.first[0]->MergeTransaction(*oLevel.first[1]);
                oLevel.first.erase(oLevel.first.begin() + 1);
            }
        }
    }
    else
    {
        // A transaction without records would be an undo step that changes nothing.
        oLevel.first.pop_back();
    }
    // oReset acts only when the function is left, which is after UpdateUndoState may have called
    // the owner; with this reset the owner already meets a cleared status.
    m_voLevels[oReset.uLevel].second.Reset();
    UpdateUndoState();
}

void TransactionManager::BeginTransactionGroup()
{
    if (!m_fRecording)
        return;
    // From here on transactions and records go to the new level, until EndTransactionGroup removes
    // it.
    m_voLevels.emplace_back();
    UpdateUndoState();
}

void TransactionManager::EndTransactionGroup(bool fKeep)
{
    if (!m_fRecording)
        return;
    // The outermost level cannot be ended as a group, nor can a level whose transaction is still
    // open.
    if (m_voLevels.size() < 2 || m_voLevels.back().second.IsOpen())
    {
        UpdateUndoState();
        return;
    }
    Level& oOuter = m_voLevels[m_voLevels.size() - 2];
    // An open outer transaction takes in the changes of the group; otherwise one is created for
    // them. Either way, two inner steps end up in a single outer one.
    if (!oOuter.second.IsOpen())
        oOuter.first.push_back(SharedPtr<Transaction>(new Transaction(m_poFeatureChangeManager)));
    oOuter.second.Open();
    Transaction& oTarget = *oOuter.first.back();
    for (const SharedPtr<Transaction>& poInner : m_voLevels.back().first)
        oTarget.MergeTransaction(*poInner);
    m_voLevels.pop_back();
    // With the inner level gone, this closes the Open made above on the outer level. If nothing
    // else holds that level open, a false fKeep undoes the merged changes, and a transaction left
    // without records is dropped.
    EndTransaction(fKeep);
    UpdateUndoState();
}

void TransactionManager::UndoLastTransaction()
{
    QD_OPEN_EXECUTION_CONTEXT(s_iContextUndoLastTransaction);
    if (!m_fRecording)
        return;
    if (m_uiUndoAvailable != 0 && GetNewestTransaction() != nullptr)
    {
        // The local reference keeps the transaction alive when FinishUndo erases it from the
        // level.
        const SharedPtr<Transaction> poTransaction = m_voLevels.back().first.back();
        // While the flag is false the calls that begin or end transactions and groups return at
        // once, so an observer of the undo cannot change the levels underneath it.
        m_fRecording = false;
        try
        {
            poTransaction->Undo();
        }
        catch (...)
        {
            // An observer of the undo failed: the step is gone all the same,
            // recording is back and the level is closed, so that the manager
            // stays usable; the failure reaches the caller.
            FinishUndo(*poTransaction);
            try
            {
                UpdateUndoState();
            }
            catch (...)
            {
                // The first failure is the one reported.
            }
            throw;
        }
        FinishUndo(*poTransaction);
    }
    UpdateUndoState();
    ProcessPendingTransactors();
}

void TransactionManager::FinishUndo(const Transaction& oUndone)
{
    m_fRecording = true;
    if (m_voLevels.empty())
        return;
    Level& oLevel = m_voLevels.back();
    for (auto it = oLevel.first.begin(); it != oLevel.first.end(); ++it)
    {
        // The step is found by identity, so no other one is removed if it is not there.
        if (it->Get() == &oUndone)
        {
            oLevel.first.erase(it);
            break;
        }
    }
    oLevel.second.Reset();
}

void TransactionManager::UpdateUndoState()
{
    // An open transaction cannot be undone, so the state is 0 between the first begin and the last
    // end, and 1 afterwards if the innermost level still holds a step.
    const std::uint32_t uiAvailable = !m_voLevels.empty() && !m_voLevels.back().first.empty() &&
                                              !m_voLevels.back().second.IsOpen()
                                          ? 1
                                          : 0;
    if (uiAvailable == m_uiUndoAvailable)
        return;
    // Stored before the event goes out, so that a call coming back here from the owner finds no
    // change and does not send the event again.
    m_uiUndoAvailable = uiAvailable;
    if (m_poOwner != nullptr)
        m_poOwner->ProcessEvent(EventNotification(DataModelIds::EVENT_SETTINGS_UNDO_STATE_CHANGED));
}

void TransactionManager::ProcessPendingTransactors()
{
    // The set is taken first: a replayed parent change may file new pending
    // transactors.
    std::set<Transactor*> oPending;
    oPending.swap(m_oPendingTransactors);
    for (Transactor* po : oPending)
        po->ProcessParentTransactorChange(po->GetParentTransactorPtr());
}

void TransactionManager::RecordTransactor(Transactor& oTransactor)
{
    if (Transaction* poNewest = GetNewestTransaction())
        poNewest->RecordTransactor(oTransactor);
}

void TransactionManager::RecordParentChange(Transactor& oTransactor, Transactor* poNewParent)
{
    if (Transaction* poNewest = GetNewestTransaction())
        poNewest->RecordParentChange(oTransactor, poNewParent);
}

void TransactionManager::AddPendingTransactor(Transactor& oTransactor)
{
    if (m_fRecording)
        m_oPendingTransactors.insert(&oTransactor);
}

void TransactionManager::ForgetTransactor(Transactor& oTransactor) noexcept
{
    // The set holds plain pointers, which ProcessPendingTransactors would otherwise call through
    // after the transactor is gone.
    m_oPendingTransactors.erase(&oTransactor);
    // Every retained step forgets it, not only the newest: an older step of a
    // group level would otherwise restore a destroyed attribute.
    for (Level& oLevel : m_voLevels)
        for (const SharedPtr<Transaction>& poTransaction : oLevel.first)
            poTransaction->RemoveTransactor(oTransactor);
}
