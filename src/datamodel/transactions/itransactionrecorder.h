// ITransactionRecorder: what a transactor asks of the transaction manager that
// it reports to.
#pragma once

class Transactor;

/// The side of a transaction manager that transactors see. A transactor holds
/// a pointer to its manager (taken over from its parent in the settings tree)
/// and calls these operations while its value changes; the manager owns the
/// transactions and decides what the calls record. Used on the thread that
/// changes the settings; the manager outlives every transactor that points at
/// it. Implementations never throw from `ForgetTransactor`.
class ITransactionRecorder
{
public:
    virtual ~ITransactionRecorder() = default;

    /// Whether changes are recorded now (off until recording is turned on,
    /// and while an undo restores).
    virtual bool IsRecordingTransactions() const = 0;
    /// Leaves a backup of `oTransactor` in the newest transaction of the
    /// innermost level; nothing when that level holds no transaction.
    virtual void RecordTransactor(Transactor& oTransactor) = 0;
    /// Notes in the newest transaction that `oTransactor` now hangs below
    /// `poNewParent` (null: below nothing); nothing without a transaction.
    virtual void RecordParentChange(Transactor& oTransactor, Transactor* poNewParent) = 0;
    /// Files `oTransactor` for a parent change that is replayed when the next
    /// transaction begins; nothing while not recording.
    virtual void AddPendingTransactor(Transactor& oTransactor) = 0;
    /// Forgets `oTransactor`, which is being destroyed: it leaves the pending
    /// set and the records of the newest transaction.
    virtual void ForgetTransactor(Transactor& oTransactor) noexcept = 0;
};
