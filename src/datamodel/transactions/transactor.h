// Transactor: the base of every node of the settings tree that can leave a
// backup of itself for undo before its value changes.
#pragma once

#include "datamodel/attributes/settingidwithcontext.h"
#include "platform/exports.h"
#include "utilities/utilitiesdll/cvstring.h"
#include "utilities/utilitiesdll/sharedptr.h"

#include <atomic>
#include <cstdint>
#include <memory>

class AttributeId;
class FeaturePolicies;
class ITransactionRecorder;

/// One node that changes report to. A value calls `BeginChange` before it
/// changes and `EndChange` after; only the outermost change of a nesting asks
/// the transaction manager to keep a backup, and only when the node is
/// transactable (its feature's policies say so) and the manager records.
///
/// A transactor learns its manager and the feature policies from its parent
/// in the tree (`ProcessParentTransactorChange`); whether it is transactable
/// is decided on first need and cached until the parent changes. The backups
/// form a chain, newest first, through `GetBackupCopy`.
///
/// Used by one thread at a time (the one that changes the settings). Neither
/// the manager, the policies nor the parent are owned. Throws only what the
/// policies and the path operations throw while the state is decided.
class QDENGINE_API Transactor
{
public:
    /// Whether the transactor records backups; kept until the parent changes.
    enum TransactableStateEnum : std::uint32_t
    {
        TRANSACTABLE_UNDECIDED = 1,
        NOT_TRANSACTABLE = 2,
        TRANSACTABLE = 3,
    };

    /// Keeps `poManager` and `poPolicies` (either may be null) and a clone of
    /// `poPath` when one is given; undecided, no parent, depth 0, the next id.
    Transactor(ITransactionRecorder* poManager, const FeaturePolicies* poPolicies,
               const SettingIdWithContext* poPath);
    /// A fresh transactor with the next id: nothing of `oOther` is copied.
    Transactor(const Transactor& oOther);
    /// Becomes undecided and shares the other's backup chain; nothing else.
    Transactor& operator=(const Transactor& oOther);
    /// Leaves the parent and the manager's records, then releases the path
    /// and the backup chain.
    virtual ~Transactor();

    // The operations of the tree.
    /// The identifier of the node; the base has none.
    virtual const AttributeId* GetAttributeIdPtr() const { return nullptr; }
    /// Hangs the transactor below `poParent` (null: below nothing) and takes
    /// over its manager and policies; the state becomes undecided, or not
    /// transactable below a parent that is not. Answers whether the parent or
    /// the state changed; false at once when there was no parent and none is
    /// given.
    virtual bool ProcessParentTransactorChange(Transactor* poParent);
    /// Hangs the transactor below `poParent` for the next transaction: not
    /// transactable until the manager replays the parent change.
    virtual void ProcessParentTransactorChangeOnNewTransaction(Transactor* poParent);
    /// Opens one level of change; the outermost level of a transactable
    /// transactor leaves a backup while the manager records.
    virtual void BeginChange();
    /// Closes one level of change; nothing at depth 0.
    virtual void EndChange();
    virtual CVString GetDumpDisplayString(bool fVerbose) const;
    /// Does nothing.
    virtual void Dump() const {}
    /// Re-decides the state after the node's identifier changed.
    virtual void AttributeIdChanged();

    /// The same object.
    bool operator==(const Transactor& oOther) const { return this == &oOther; }
    /// By address.
    bool operator<(const Transactor& oOther) const { return this < &oOther; }

    // Accessors.
    /// The own path; empty until the state is decided transactable.
    const SettingIdWithContext* GetSettingIdWithContext() const { return m_poPath.get(); }
    Transactor* GetParentTransactorPtr() const { return m_poParent; }
    ITransactionRecorder* GetTransactionManager() const { return m_poManager; }
    const FeaturePolicies* GetFeaturePolicies() const { return m_poPolicies; }
    TransactableStateEnum GetTransactableState() const { return m_eState; }
    std::int32_t GetChangeDepth() const { return m_iChangeDepth; }
    std::uint32_t GetTransactorId() const { return m_uiTransactorId; }
    /// A shared copy of the newest backup (empty when there is none).
    SharedPtr<Transactor> GetBackupCopy() const;
    /// Shares `poBackup` as the newest backup; an empty pointer leaves none.
    void SetBackupCopy(const SharedPtr<Transactor>& poBackup);
    /// The length of the backup chain below this transactor.
    std::uint32_t GetNumberOfPreviousVersionsRecorded() const;

protected:
    /// Decides (once) whether the transactor records: a node without manager,
    /// parent or policies never does; the job feature always does; another
    /// feature asks the policies with its path; a list item follows its parent.
    bool CanBeTransacted();

private:
    /// Drops the path and marks the state not transactable.
    void SetNotTransactable();

    ITransactionRecorder* m_poManager;
    const FeaturePolicies* m_poPolicies;
    TransactableStateEnum m_eState = TRANSACTABLE_UNDECIDED;
    // Both are null for a node that records nothing, as nearly every node of
    // a large imported tree: an empty shared pointer would take a count
    // block of its own.
    /// Newest previous version (its own backup is older); null when none.
    std::unique_ptr<SharedPtr<Transactor>> m_poBackupCopy;
    std::unique_ptr<SettingIdWithContext> m_poPath;
    std::int32_t m_iChangeDepth = 0;
    Transactor* m_poParent = nullptr;
    std::uint32_t m_uiTransactorId;

    /// The last id handed out; the first transactor gets 1.
    static std::atomic<std::uint32_t> s_uiLastTransactorId;
};
