// TransactionManager: the undo history of one data model, as a stack of
// levels of transactions.
#pragma once

#include "datamodel/transactions/itransactionrecorder.h"
#include "datamodel/transactions/transactionstatus.h"
#include "platform/exports.h"
#include "utilities/utilitiesdll/sharedptr.h"

#include <cstdint>
#include <memory>
#include <set>
#include <utility>
#include <vector>

class FeatureChangeObserverManager;
class FeaturePolicies;
class ITransactionOwner;
class Transaction;
class Transactor;

/// One per data model, which creates it on first request and owns it. Each
/// level holds its transactions (the one being filled and those retained as
/// undo steps) and a status counting its open `BeginTransaction` calls. The
/// base level, opened by `RecordTransactions`, keeps only the newest step; a
/// group level keeps the newest and one step holding everything before it,
/// and becomes one step of the enclosing level when it closes.
///
/// Recording is off until `RecordTransactions`; while it is off every
/// operation but `UpdateUndoState` and `ProcessPendingTransactors` does
/// nothing. Whenever undo becomes possible or impossible the owner receives
/// `EVENT_SETTINGS_UNDO_STATE_CHANGED`. Nothing throws on its own account;
/// exceptions of the settings and of delivery pass through. An undo ended by
/// an exception still turns recording back on and leaves no level open.
/// Used on the thread that changes the settings.
class QDENGINE_API TransactionManager final : public ITransactionRecorder
{
public:
    /// None of the pointers is owned; any may be null. Makes the root
    /// transactor (this manager, `poPolicies`, an empty feature path), which
    /// the current settings' root attribute takes as its parent.
    TransactionManager(ITransactionOwner* poOwner, FeatureChangeObserverManager* poManager,
                       const FeaturePolicies* poPolicies);
    TransactionManager(const TransactionManager&) = delete;
    TransactionManager& operator=(const TransactionManager&) = delete;
    ~TransactionManager() override;

    /// Does nothing.
    virtual void Dump() const {}

    /// When no level exists yet, turns recording on and opens the base level;
    /// then updates the undo state.
    void RecordTransactions();
    /// The innermost level holds a transaction and none is open.
    bool CanUndo() const { return m_uiUndoAvailable != 0; }

    void BeginTransaction();
    /// Closes one `BeginTransaction`; `fKeep` false makes the whole
    /// transaction undo when its last close arrives.
    void EndTransaction(bool fKeep);
    void BeginTransactionGroup();
    void EndTransactionGroup(bool fKeep);
    /// Restores the newest transaction of the innermost level.
    void UndoLastTransaction();
    void UpdateUndoState();
    void ProcessPendingTransactors();

    // ITransactionRecorder.
    bool IsRecordingTransactions() const override { return m_fRecording; }
    void RecordTransactor(Transactor& oTransactor) override;
    void RecordParentChange(Transactor& oTransactor, Transactor* poNewParent) override;
    void AddPendingTransactor(Transactor& oTransactor) override;
    void ForgetTransactor(Transactor& oTransactor) noexcept override;

    // Accessors.
    /// The transactor the current settings' root attribute hangs below.
    Transactor& GetRootTransactor() const { return *m_poRootTransactor; }
    std::size_t GetNumberOfLevels() const { return m_voLevels.size(); }
    /// The transactions of a level (0 the base), oldest first.
    std::size_t GetNumberOfTransactions(std::size_t uLevel) const;
    const TransactionStatus& GetStatus(std::size_t uLevel) const;

private:
    using Level = std::pair<std::vector<SharedPtr<Transaction>>, TransactionStatus>;

    /// The newest transaction of the innermost level; null when none.
    Transaction* GetNewestTransaction() const;
    /// After an undo: recording on, the step out of the innermost level, the
    /// level closed.
    void FinishUndo(const Transaction& oUndone);

    ITransactionOwner* m_poOwner;
    FeatureChangeObserverManager* m_poFeatureChangeManager;
    std::vector<Level> m_voLevels;
    bool m_fRecording = false;
    std::uint32_t m_uiBaseRetention = 1;
    std::uint32_t m_uiUndoAvailable = 0;
    std::unique_ptr<Transactor> m_poRootTransactor;
    std::set<Transactor*> m_oPendingTransactors;
};
