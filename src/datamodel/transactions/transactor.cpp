/*
 * Connects a node of the settings tree with the recorder of undo history. The outermost
 * `BeginChange` asks `CanBeTransacted` and, if the answer is yes, hands the node to the manager;
 * `EndChange` balances it. The answer is cached in `m_eState` together with the node's path, and a
 * new parent, a new id or an assignment reopens it. Manager and policies come down from the
 * parent. Earlier versions form a chain of backup copies.
 */
#include "datamodel/transactions/transactor.h"

#include "datamodel/attributes/attributeid.h"
#include "datamodel/attributes/featureid.h"
#include "datamodel/attributes/featureidwithcontext.h"
#include "datamodel/attributes/featurepolicies.h"
#include "datamodel/attributes/listofvaluesitemid.h"
#include "datamodel/transactions/itransactionrecorder.h"

#include <memory>
#include <utility>

// Incremented before use, so ids start at 1 and the dump can print 0 for a missing parent.
std::atomic<std::uint32_t> Transactor::s_uiLastTransactorId{0};

Transactor::Transactor(ITransactionRecorder* poManager, const FeaturePolicies* poPolicies,
                       const SettingIdWithContext* poPath)
    : m_poManager(poManager), m_poPolicies(poPolicies), m_uiTransactorId(++s_uiLastTransactorId)
{
    // Cloned, so the caller keeps its own path.
    if (poPath != nullptr)
        m_poPath = poPath->Clone();
}

// A copy gets its own id but no manager, so it records nothing until a parent supplies one, and
// its destructor has no manager to notify.
Transactor::Transactor(const Transactor& /*oOther*/)
    : m_poManager(nullptr), m_poPolicies(nullptr), m_uiTransactorId(++s_uiLastTransactorId)
{
}

// Member by member: assigning to itself copies each member onto itself.
// NOLINTNEXTLINE(bugprone-unhandled-self-assignment)
Transactor& Transactor::operator=(const Transactor& oOther)
{
    // Id, manager, policies and parent stay this object's own; whether it may record is decided
    // afresh.
    m_eState = TRANSACTABLE_UNDECIDED;
    // The copy first: `oOther` may be this one.
    m_poBackupCopy = oOther.m_poBackupCopy != nullptr
                         ? std::make_unique<SharedPtr<Transactor>>(*oOther.m_poBackupCopy)
                         : nullptr;
    return *this;
}

Transactor::~Transactor()
{
    if (m_poParent != nullptr)
    {
        m_poParent = nullptr;
        SetNotTransactable();
    }
    // The manager keeps plain pointers to transactors, so it must drop this one before the memory
    // goes.
    if (m_poManager != nullptr)
        m_poManager->ForgetTransactor(*this);
}

std::uint32_t Transactor::GetNumberOfPreviousVersionsRecorded() const
{
    const auto Older = [](const Transactor& o)
    { return o.m_poBackupCopy != nullptr ? o.m_poBackupCopy->Get() : nullptr; };
    std::uint32_t uiCount = 0;
    // Follows the chain from the newest backup to the oldest, so the cost grows with its length.
    for (const Transactor* po = Older(*this); po != nullptr; po = Older(*po))
        ++uiCount;
    return uiCount;
}

SharedPtr<Transactor> Transactor::GetBackupCopy() const
{
    return m_poBackupCopy != nullptr ? *m_poBackupCopy : SharedPtr<Transactor>();
}

void Transactor::SetBackupCopy(const SharedPtr<Transactor>& poBackup)
{
    // An empty pointer removes the holder instead of being stored in it, so an existing holder
    // means there is a backup.
    if (poBackup.Get() == nullptr)
        m_poBackupCopy.reset();
    else if (m_poBackupCopy != nullptr)
        *m_poBackupCopy = poBackup;
    else
        m_poBackupCopy = std::make_unique<SharedPtr<Transactor>>(poBackup);
}

void Transactor::SetNotTransactable()
{
    m_eState = NOT_TRANSACTABLE;
    m_poPath.reset();
}

// Decides once and then answers from `m_eState`. A path is kept only with a positive answer.
bool Transactor::CanBeTransacted()
{
    if (m_eState == TRANSACTABLE)
        return true;
    if (m_eState == NOT_TRANSACTABLE)
    {
        m_poPath.reset();
        return false;
    }
    // Refusal is set first, so each early return below leaves a settled state; the successful
    // branches overwrite it.
    m_eState = NOT_TRANSACTABLE;
    if (m_poManager == nullptr || m_poParent == nullptr || m_poPolicies == nullptr)
    {
        m_poPath.reset();
        return false;
    }

    // The path continues the parent's, so an inner parent decides first (the
    // root of the tree keeps the path it was made with and is never decided).
    if (m_poParent->m_eState == TRANSACTABLE_UNDECIDED && m_poParent->m_poParent != nullptr)
        m_poParent->CanBeTransacted();
    const AttributeId* poId = GetAttributeIdPtr();
    if (poId == nullptr)
    {
        m_poPath.reset();
        return false;
    }

    if (poId->GetAttributeIdEnum() == AttributeId::ATTRIBUTE_ID_LIST_ITEM)
    {
        // An element of a list records when the list does.
        if (m_poParent->m_eState != TRANSACTABLE || m_poParent->m_poPath.get() == nullptr)
        {
            m_poPath.reset();
            return false;
        }
        // The element's path is the list's path plus its item id; the policies are not asked
        // again.
        std::unique_ptr<SettingIdWithContext> poPath = m_poParent->m_poPath->Clone();
        poPath->PushListOfValuesItemId(static_cast<const ListOfValuesItemId&>(*poId));
        m_poPath = std::move(poPath);
        m_eState = TRANSACTABLE;
        return true;
    }
    if (poId->GetAttributeIdEnum() != AttributeId::ATTRIBUTE_ID_FEATURE)
    {
        m_poPath.reset();
        return false;
    }

    // A refused parent refuses its features as well. A parent without a parent of its own, the
    // root, is exempt.
    if (m_poParent->m_eState == NOT_TRANSACTABLE && m_poParent->m_poParent != nullptr)
    {
        m_poPath.reset();
        return false;
    }
    std::unique_ptr<SettingIdWithContext> poPath;
    if (m_poParent->m_poPath.get() != nullptr)
        poPath = m_poParent->m_poPath->Clone();
    else
        poPath = std::make_unique<FeatureIdWithContext>();
    const auto& oFeature = static_cast<const FeatureId&>(*poId);
    // The job adds nothing to the path and needs no policy. With an empty root path, feature 724
    // directly inside the job gets a path holding just 724.
    if (oFeature.GetFeatureEnum() == DataModelIds::FEAT_JOB)
    {
        m_poPath = std::move(poPath);
        m_eState = TRANSACTABLE;
        return true;
    }
    poPath->PushSetting(oFeature);
    if (m_poPolicies->IsTransactable(*poPath))
    {
        m_poPath = std::move(poPath);
        m_eState = TRANSACTABLE;
        return true;
    }
    m_poPath.reset();
    return false;
}

// Returns whether the parent or the state differs afterwards. While recording, passing a
// transactable node its present parent reopens the decision, and reaching the same answer gives
// false.
bool Transactor::ProcessParentTransactorChange(Transactor* poParent)
{
    if (m_poParent == nullptr && poParent == nullptr)
        return false;
    const TransactableStateEnum eOldState = m_eState;
    const bool fChanged = m_poParent != poParent;
    m_poParent = poParent;
    if (poParent != nullptr)
    {
        // A parent without a manager or policies does not erase those the node already has.
        if (poParent->m_poManager != nullptr)
            m_poManager = poParent->m_poManager;
        if (poParent->m_poPolicies != nullptr)
            m_poPolicies = poParent->m_poPolicies;
        if (poParent->m_eState == NOT_TRANSACTABLE)
            SetNotTransactable();
        else
            m_eState = TRANSACTABLE_UNDECIDED;
    }
    else
    {
        // A detached node keeps its manager, so its destructor can still call `ForgetTransactor`.
        SetNotTransactable();
    }
    // The decision is made here only while recording; otherwise it stays open until a later
    // `BeginChange`.
    if (m_poManager != nullptr && m_poManager->IsRecordingTransactions() && CanBeTransacted())
        m_poManager->RecordParentChange(*this, poParent);
    return fChanged || m_eState != eOldState;
}

// Decides nothing yet: the node is barred from recording and handed to the manager as pending.
// Without a parent it simply stays barred.
void Transactor::ProcessParentTransactorChangeOnNewTransaction(Transactor* poParent)
{
    SetNotTransactable();
    m_poParent = poParent;
    if (poParent == nullptr)
        return;
    if (poParent->m_poManager != nullptr)
        m_poManager = poParent->m_poManager;
    if (m_poManager != nullptr)
        m_poManager->AddPendingTransactor(*this);
}

void Transactor::BeginChange()
{
    // Only the outermost call records, so nested changes count as one. It must come before the
    // value is modified, or the old state would be lost.
    if (m_iChangeDepth == 0 && m_poManager != nullptr && m_poManager->IsRecordingTransactions() &&
        CanBeTransacted())
        m_poManager->RecordTransactor(*this);
    ++m_iChangeDepth;
}

void Transactor::EndChange()
{
    // A surplus call at depth 0 is ignored, which keeps the next `BeginChange` the outermost.
    if (m_iChangeDepth >= 1)
        --m_iChangeDepth;
}

void Transactor::AttributeIdChanged()
{
    // The path contains the node's own id, so a new id needs a new decision under the same parent.
    ProcessParentTransactorChange(m_poParent);
}

CVString Transactor::GetDumpDisplayString(bool fVerbose) const
{
    static const CVString s_sNull(u"NULL");
    const AttributeId* poId = GetAttributeIdPtr();
    const AttributeId* poParentId =
        m_poParent != nullptr ? m_poParent->GetAttributeIdPtr() : nullptr;
    const SettingIdWithContext* poParentPath =
        m_poParent != nullptr ? m_poParent->m_poPath.get() : nullptr;
    return CVString::Format(
        u"Transactor(0x%lx) (%s) - Parent Transactor: 0x%lx (%s), Transactable enum: %ld, # of "
        u"previous versions stored: %ld, SettingIdWithContext: %s, Parent's "
        u"SettingIdWithContext: %s ",
        m_uiTransactorId, poId != nullptr ? poId->GetDumpDisplayString(fVerbose) : s_sNull,
        m_poParent != nullptr ? m_poParent->m_uiTransactorId : 0u,
        poParentId != nullptr ? poParentId->GetDumpDisplayString(fVerbose) : s_sNull,
        static_cast<std::uint32_t>(m_eState), GetNumberOfPreviousVersionsRecorded(),
        m_poPath.get() != nullptr ? m_poPath->GetDumpDisplayString(fVerbose) : s_sNull,
        poParentPath != nullptr ? poParentPath->GetDumpDisplayString(fVerbose) : s_sNull);
}
