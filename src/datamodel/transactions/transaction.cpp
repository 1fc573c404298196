// Transaction: recording backups and putting them back.
#include "datamodel/transactions/transaction.h"

#include "datamodel/attributes/attribute.h"
#include "datamodel/attributes/attributevalue.h"
#include "datamodel/attributes/featureid.h"
#include "datamodel/attributes/listofattributes.h"
#include "datamodel/attributes/listofvalues.h"
#include "datamodel/attributes/listvalueiterator.h"
#include "datamodel/attributes/settingsinstanceid.h"
#include "datamodel/notifications/featurechangeid.h"
#include "datamodel/observermanager/featurechangeobservermanager.h"
#include "datamodel/transactions/transactor.h"

#include <algorithm>
#include <set>

namespace
{

// True for the two collection kinds, whose attributes are recorded afresh at each call; a missing
// value counts as no list.
bool IsListKind(const AttributeValue* poValue)
{
    return poValue != nullptr && (poValue->GetAttributeValueType() == AVTE_LISTOFVALUES ||
                                  poValue->GetAttributeValueType() == AVTE_LISTOFATTRIBUTES);
}

/// Whether the setting at the path holds a list of values; false for a
/// setting whose feature no longer exists.
bool IsListOfValuesSetting(const SettingIdWithContext& oPath)
{
    const SettingId& oSetting = oPath.GetSetting();
    // This check comes first so that the syntax is asked only of a feature that exists.
    if (!FeatureId::DoesFeatureIdExist(oSetting.GetFeatureEnum()))
        return false;
    return oSetting.GetUniqueSyntax() == AVTE_LISTOFVALUES;
}

/// Lowers the hold of the observer manager however the sends end; delivery
/// of what was gathered happens only when they end normally.
class DeliveryHold
{
public:
    explicit DeliveryHold(FeatureChangeObserverManager& oManager) : m_oManager(oManager)
    {
        // The hold raised here is lowered once: by Release on the normal path, or by the
        // destructor when a send throws.
        m_oManager.DisableObserverNotification();
    }
    DeliveryHold(const DeliveryHold&) = delete;
    DeliveryHold& operator=(const DeliveryHold&) = delete;
    ~DeliveryHold()
    {
        if (!m_fReleased)
            m_oManager.ReleaseObserverNotificationHold();
    }
    void Release()
    {
        // The flag is set before the call, because the delivery may throw out of an observer and
        // the destructor would then lower the same hold a second time.
        m_fReleased = true;
        m_oManager.EnableObserverNotification();
    }

private:
    FeatureChangeObserverManager& m_oManager;
    bool m_fReleased = false;
};

}  // namespace

Transaction::Transaction(FeatureChangeObserverManager* poManager) : m_poManager(poManager) {}

Transaction::~Transaction() = default;

bool Transaction::HasRecords() const
{
    // Removed transactors leave null slots behind, so the size of the vector alone would count a
    // transaction that has nothing left to undo.
    return std::any_of(m_vpoRecorded.begin(), m_vpoRecorded.end(),
                       [](const Transactor* po) { return po != nullptr; });
}

void Transaction::RecordTransactor(Transactor& oTransactor)
{
    auto* poAttribute = dynamic_cast<Attribute*>(&oTransactor);
    if (poAttribute == nullptr)
        return;
    // A non-list attribute keeps the first backup of this transaction: if its value goes from 1 to
    // 2 to 3, only 1 is saved and undo returns to it. A list is saved at each call, so it can
    // appear several times in m_vpoRecorded, with one backup in its chain for each appearance.
    if (!IsListKind(poAttribute->GetAttributeValuePtr()) &&
        std::find(m_vpoRecorded.begin(), m_vpoRecorded.end(), &oTransactor) != m_vpoRecorded.end())
        return;
    std::unique_ptr<AttributeValue> poValue;
    if (poAttribute->GetAttributeValuePtr() != nullptr)
        poValue = poAttribute->GetAttributeValuePtr()->ShallowClone();
    SharedPtr<Transactor> poBackup(
        new Attribute(poAttribute->GetAttributeId(), std::move(poValue)));
    // The new backup takes over the existing chain before it becomes the head; in the opposite
    // order the older backups would be lost.
    poBackup->SetBackupCopy(oTransactor.GetBackupCopy());
    oTransactor.SetBackupCopy(poBackup);
    m_vpoRecorded.push_back(&oTransactor);
}

void Transaction::RemoveTransactor(const Transactor& oTransactor)
{
    // The loop runs to the end because a list can be recorded more than once. Slots are set to
    // null and not erased, which leaves the order of the other records as it was.
    for (Transactor*& po : m_vpoRecorded)
        if (po == &oTransactor)
            po = nullptr;
    m_oParentChanges.erase(&oTransactor);
}

void Transaction::RecordParentChange(Transactor& oTransactor, Transactor* poNewParent)
{
    auto* poAttribute = dynamic_cast<Attribute*>(&oTransactor);
    if (poAttribute == nullptr)
        return;
    const AttributeId::AttributeIdEnum eKind = poAttribute->GetAttributeId().GetAttributeIdEnum();
    if (eKind != AttributeId::ATTRIBUTE_ID_FEATURE && eKind != AttributeId::ATTRIBUTE_ID_LIST_ITEM)
        return;
    // The new parent is both the key and the first half of the pair, so when that parent is
    // destroyed RemoveTransactor drops the entry by key and no pointer to it remains.
    m_oParentChanges.emplace(poNewParent,
                             std::make_pair(poNewParent, poAttribute->GetAttributeId().Clone()));
}

void Transaction::MergeTransaction(const Transaction& oOther)
{
    // The other's records go behind this one's, so Undo, which runs from the back, takes the later
    // changes first. Repeats are kept, since an attribute has one backup for each transaction that
    // recorded it.
    m_vpoRecorded.insert(m_vpoRecorded.end(), oOther.m_vpoRecorded.begin(),
                         oOther.m_vpoRecorded.end());
    for (const auto& oEntry : oOther.m_oParentChanges)
        m_oParentChanges.emplace(
            oEntry.first,
            std::make_pair(oEntry.second.first,
                           oEntry.second.second ? oEntry.second.second->Clone() : nullptr));
}

void Transaction::DiscardOldestBackups()
{
    for (Transactor* po : m_vpoRecorded)
    {
        if (po == nullptr || po->GetBackupCopy().Get() == nullptr)
            continue;
        Transactor* poHolder = po;
        // Ends at the holder of the last backup. For an attribute with the chain B2, B1, where B1
        // is the oldest, the holder is B2 and B1 is cut off; with a single backup the holder is
        // the attribute itself. A list recorded twice here loses two backups, one for each record.
        while (poHolder->GetBackupCopy()->GetBackupCopy().Get() != nullptr)
            poHolder = poHolder->GetBackupCopy().Get();
        poHolder->SetBackupCopy(SharedPtr<Transactor>());
    }
}

void Transaction::Undo()
{
    std::set<SharedSettingIdWithContextPtr> oChanged;
    std::vector<SharedPtr<Transactor>> vpoRemovedBackups;  // alive until the end

    // Going backwards restores the newest of several backups first and the oldest last, which
    // leaves the value from before the transaction.
    for (auto it = m_vpoRecorded.rbegin(); it != m_vpoRecorded.rend(); ++it)
    {
        auto* poAttribute = dynamic_cast<Attribute*>(*it);
        if (poAttribute == nullptr)
            continue;
        const SharedPtr<Transactor> poBackupHolder = poAttribute->GetBackupCopy();
        auto* poBackup = dynamic_cast<Attribute*>(poBackupHolder.Get());
        if (poBackup == nullptr)
            continue;

        // Elements a collection gained since the backup go away: their
        // settings change too.
        const AttributeValue* poCurrent = poAttribute->GetAttributeValuePtr();
        const AttributeValue* poOld = poBackup->GetAttributeValuePtr();
        if (poCurrent != nullptr && poOld != nullptr &&
            poCurrent->GetAttributeValueType() == AVTE_LISTOFATTRIBUTES &&
            poOld->GetAttributeValueType() == AVTE_LISTOFATTRIBUTES)
        {
            const auto& oCurrent = static_cast<const ListOfAttributes&>(*poCurrent);
            const auto& oOld = static_cast<const ListOfAttributes&>(*poOld);
            // With two elements in the backup and three now, the loop finds the one whose id the
            // backup lacks. Its path has to be noted here, before SetAttributeValue below replaces
            // the list.
            if (oOld.GetNumberOfAttributes() < oCurrent.GetNumberOfAttributes())
            {
                for (std::unique_ptr<ListValueIterator> poIt = oCurrent.GetIterator();
                     oCurrent.IsValid(*poIt); oCurrent.Increment(*poIt))
                {
                    const Attribute* poElement = oCurrent.GetAttribute(*poIt);
                    if (poElement != nullptr &&
                        oOld.GetAttribute(poElement->GetAttributeId()) == nullptr &&
                        poElement->GetSettingIdWithContext() != nullptr)
                        oChanged.insert(SharedSettingIdWithContextPtr(
                            poElement->GetSettingIdWithContext()->Clone().release()));
                }
            }
        }

        poAttribute->BeginChange();
        poAttribute->SetAttributeId(poBackup->GetAttributeId().Clone());
        if (poAttribute->GetAttributeValuePtr() != nullptr)
            poAttribute->GetAttributeValuePtr()->ProcessTransactorChange(poAttribute);
        poAttribute->EndChange();

        // A clone is put in, so the backup keeps its own value; a backup without a value leaves
        // the attribute without one too.
        poAttribute->SetAttributeValue(poOld != nullptr ? poOld->ShallowClone() : nullptr);
        // The next older backup becomes the head, so a further record of the same attribute
        // restores that one.
        poAttribute->SetBackupCopy(poBackup->GetBackupCopy());
        vpoRemovedBackups.push_back(poBackupHolder);
        if (auto* poList = dynamic_cast<ListOfValues*>(poAttribute->GetAttributeValuePtr()))
            poList->RenumberItemIds();
        if (poAttribute->GetSettingIdWithContext() != nullptr)
            oChanged.insert(SharedSettingIdWithContextPtr(
                poAttribute->GetSettingIdWithContext()->Clone().release()));
    }

    // A restored list of values stands for everything below it.
    std::vector<SharedSettingIdWithContextPtr> vpoPaths(oChanged.begin(), oChanged.end());
    std::vector<SharedSettingIdWithContextPtr> vpoSend;
    for (const SharedSettingIdWithContextPtr& poPath : vpoPaths)
    {
        // If a list of values and a setting below it both changed, only the list is sent. The
        // comparisons by pointer and by IsEqual keep a list from covering itself, which would drop
        // its own notification.
        const bool fCovered =
            std::any_of(vpoPaths.begin(), vpoPaths.end(),
                        [&](const SharedSettingIdWithContextPtr& poList)
                        {
                            return poList.Get() != poPath.Get() && !poList->IsEqual(*poPath) &&
                                   IsListOfValuesSetting(*poList) && poPath->StartsWith(*poList);
                        });
        if (!fCovered)
            vpoSend.push_back(poPath);
    }

    // The values are already back at this point; without a manager only the notifications are left
    // out.
    if (m_poManager == nullptr)
        return;
    DeliveryHold oHold(*m_poManager);
    for (const SharedSettingIdWithContextPtr& poPath : vpoSend)
        FeatureChangeObserverManager::SendFeatureChangeNotification(
            *m_poManager, DataModelIds::SETTINGS_CURRENT, poPath,
            DataModelIds::FEAT_CHANGE_VALUE_CHANGED);
    // Reached only when all sends returned normally, so what they gathered goes out after the last
    // of them.
    oHold.Release();
}
