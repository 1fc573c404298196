// Transaction: the transactors that left a backup while it was the newest
// transaction, and how to put those backups back.
#pragma once

#include "datamodel/attributes/attributeid.h"
#include "platform/exports.h"

#include <map>
#include <memory>
#include <utility>
#include <vector>

class FeatureChangeObserverManager;
class Transactor;

/// Owned by its `TransactionManager`. Neither the transactors nor their
/// backups are owned: a transactor that is destroyed leaves the records
/// (`RemoveTransactor`). Used on the thread that changes the settings.
class QDENGINE_API Transaction
{
public:
    /// `poManager` (not owned, may be null) receives the undo's notifications.
    explicit Transaction(FeatureChangeObserverManager* poManager);
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;
    virtual ~Transaction();

    /// Does nothing.
    virtual void Dump() const {}

    /// Leaves a backup of the attribute (a shallow clone of its value) at the
    /// head of its backup chain; a non-list attribute already listed is not
    /// recorded again. Nothing for a transactor that is not an `Attribute`.
    void RecordTransactor(Transactor& oTransactor);
    /// Its records become empty; the parent changes keyed by it go.
    void RemoveTransactor(const Transactor& oTransactor);
    /// Notes the new parent of an attribute named by a feature or a list item.
    void RecordParentChange(Transactor& oTransactor, Transactor* poNewParent);
    /// Appends the other's records to this one's.
    void MergeTransaction(const Transaction& oOther);
    /// Cuts the oldest backup off the chain of every recorded transactor.
    void DiscardOldestBackups();
    /// Puts the backups back, newest record first, and sends one value change
    /// of the current settings for each restored setting, delivered when no
    /// other hold of the manager remains. A record whose transactor or backup
    /// is not an attribute is skipped.
    void Undo();

    bool HasRecords() const;

private:
    FeatureChangeObserverManager* m_poManager;
    std::vector<Transactor*> m_vpoRecorded;  ///< in recording order; null once removed
    std::multimap<const Transactor*, std::pair<Transactor*, std::unique_ptr<AttributeId>>>
        m_oParentChanges;
};
