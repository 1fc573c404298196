// The host base: feature states by path, interned constrainable features,
// due states per observer priority and the cycle of constraint runs.
#include "constraintengine/iconstraintenginemkiihost.h"

#include "constraintengine/constraintenginemkii.h"
#include "constraintengine/constraintmkii.h"
#include "constraintengine/contextfeatureinfo.h"
#include "datamodel/attributes/featureid.h"
#include "datamodel/attributes/listofvaluesitemid.h"

using namespace DataModelIds;

// Turns changes of settings into constraint runs by way of feature states kept in a map ordered by
// path. A change notifies its state and puts it in the due set of each priority its constraints
// have; a run at one priority then drains that set, and completing the cycle resets the
// user-change marks. Deleting or reordering list items moves states to new paths, which means
// refiling them in the map and in the path-ordered sets that share them. SetConstraintEngine has
// to come before list changes are handled, since those steps call the engine directly.
IConstraintEngineMkIIHost::~IConstraintEngineMkIIHost() = default;

void IConstraintEngineMkIIHost::SetConstraintEngine(const SharedPtr<ConstraintEngineMkII>& poEngine)
{
    if (poEngine.Get() != m_poEngine.Get())
        m_poEngine = poEngine;
}

// The result is filed even when it is empty, so a path whose value kind has no state class is
// looked up once and then answered from the map. emplace would leave an existing entry alone, so
// callers search the map first.
SharedPtr<FeatureInfo> IConstraintEngineMkIIHost::CreateBare(const FeatureIdWithContext& oPath)
{
    SharedPtr<FeatureInfo> poState = FeatureInfo::CreateFeatureInfo(oPath, m_poEngine.Get());
    m_oStates.emplace(oPath, poState);
    return poState;
}

void IConstraintEngineMkIIHost::GetFeatureInfo(SharedPtr<FeatureInfo>& poState,
                                               const FeatureIdWithContext& oPath, bool fCreate)
{
    const auto it = m_oStates.find(oPath);
    // A path already on file ends here whatever fCreate says, and the pointer handed back may be
    // an empty one. The linking steps below run only for a state made by this call.
    if (it != m_oStates.end())
    {
        poState = it->second;
        return;
    }
    if (!fCreate)
    {
        poState = SharedPtr<FeatureInfo>();
        return;
    }
    poState = CreateBare(oPath);
    if (!poState.Get())
        return;
    // States with item ids of 0 only, or none, are announced through OnFeatureInfoCreated; a path
    // holding, say, item 3 asks for its representative instead. CreateBare has already filed the
    // state, so a lookup of the same path from within these calls finds it and makes no second
    // one.
    const bool fItemZeroLevel =
        oPath.GetNumberOfListOfValuesOfListOfAttributes() == 1 &&
        oPath.GetLeafAttributeId().GetAttributeIdEnum() == AttributeId::ATTRIBUTE_ID_LIST_ITEM;
    if (fItemZeroLevel || !oPath.ContainsNonZeroListOfValuesItemId())
        OnFeatureInfoCreated(*poState);
    else
        poState->GetRepresentativeFeatureInfo();
    if (poState->GetJobLevelFeatureInfo().Get())
        poState->GetJobLevelFeatureInfo()->AddDependant(*poState);
    // Called for its effect of bringing the parent state into being; the result is not needed
    // here.
    poState->GetParentFeatureInfo();
}

void IConstraintEngineMkIIHost::RegisterConstrainableFeature(
    SharedPtr<ConstrainableFeature>& poFeature)
{
    // The set compares the features themselves, not their pointers, so a caller with an equal
    // feature leaves with the kept instance. Initialize runs on every registration, including for
    // an instance that was already kept.
    const auto it = m_oConstrainableFeatures.find(poFeature);
    if (it != m_oConstrainableFeatures.end())
        poFeature = *it;
    else
        m_oConstrainableFeatures.insert(poFeature);
    poFeature->Initialize(m_poEngine.Get());
}

void IConstraintEngineMkIIHost::MarkFeatureChanged(FeatureInfo& oState)
{
    for (const ObserverPriorityEnum ePriority : oState.GetConstraintPriorities())
    {
        // Must be read before the subscript below, which creates the entry. Entries stay in m_oDue
        // after their set has been drained, so fFirst is true once per priority over the life of
        // the host, not once per cycle.
        const bool fFirst = m_oDue.count(ePriority) == 0;
        FeatureInfoSet& oDue = m_oDue[ePriority];
        if (ePriority < OBSERVER_PRIORITY_CONSTRAINTS_USER_INTENDED_CHANGES_COMPLETE)
        {
            // The due sets are ordered by path, so a priority may change while the state sits in
            // one of them. The state is also remembered here so that the first run at or past the
            // user-intended-changes priority can take the mark back.
            oState.GetPriority().SetComponent(FeaturePriority::kEarlyChangeIndex,
                                              FeaturePriority::kEarlyChangePending);
            m_oPreConstraintChanged.insert(&oState);
        }
        oDue.insert(&oState);
        ScheduleConstraintRun(ePriority, fFirst);
    }
}

void IConstraintEngineMkIIHost::ProcessChangedFeatures(
    std::vector<const FeatureIdWithContext*>& vpoPaths)
{
    for (const FeatureIdWithContext* poPath : vpoPaths)
    {
        SharedPtr<FeatureInfo> poState;
        const auto it = m_oStates.find(*poPath);
        poState = it != m_oStates.end() ? it->second : CreateBare(*poPath);
        if (!poState.Get())
            continue;
        // The items a list of collections had before this change.
        const std::uint32_t uiRemembered =
            poState->GetFeatureInfoKindEnum() == FeatureInfo::FIK_CONTEXT
                ? static_cast<ContextFeatureInfo&>(*poState).GetRememberedNumberOfListItems()
                : 0;
        poState->OnValueChanged();
        // Only changes arriving before the constraints run count as the user's. The list lets
        // CompleteConstraintCycle reset exactly these states.
        if (m_fBeforeConstraints)
        {
            poState->GetPriority().SetComponent(FeaturePriority::kUserChangeIndex,
                                                FeaturePriority::kUserChangeSettling);
            m_voUserChanged.push_back(poState);
        }
        MarkFeatureChanged(*poState);
        // The job root is the collection of every setting: a whole-store
        // import reports it alone, and each state below it changed with it.
        const FeatureId oFeature(poPath->GetSetting().GetFeatureEnum());
        if (oFeature.GetParentTypeEnum() == E_NOT_A_PARENT)
            continue;
        const bool fList = oFeature.GetUniqueSyntax() == AVTE_LISTOFVALUES;
        if (!poPath->IsFeatJob() && (poState->IsManagedContextParentOrListItem() || fList))
        {
            SharedPtr<FeatureInfo> poCreated;
            GetFeatureInfo(poCreated, *poPath, true);
            m_poEngine->EnsureListOfCollectionsConstraints(poCreated);
        }
        // The members of a collection change with it; a list that now has
        // no items takes every member of the items it had along.
        std::vector<FeatureIdWithContext> voParents;
        // A collection is its own parent. A list that still has items adds no parent and its
        // members are left alone; one that went from 3 items to 0 adds items 0, 1 and 2, so the
        // states below each of them are notified.
        if (!fList)
            voParents.push_back(*poPath);
        else if (uiRemembered != 0 &&
                 poState->GetFeatureInfoKindEnum() == FeatureInfo::FIK_CONTEXT &&
                 static_cast<ContextFeatureInfo&>(*poState).GetNumberOfListItems() == 0)
            for (std::uint32_t ui = 0; ui < uiRemembered; ++ui)
            {
                FeatureIdWithContext oItem(*poPath);
                oItem.PushListOfValuesItemId(ListOfValuesItemId(ui));
                voParents.push_back(oItem);
            }
        if (voParents.empty())
            continue;
        // Members are gathered first, so the walk over the map is over before OnValueChanged and
        // MarkFeatureChanged run. The walk goes on to the end of the map rather than stopping at
        // the first path outside the parents.
        std::vector<FeatureInfo*> vpoMembers;
        for (auto itMember = m_oStates.upper_bound(*poPath); itMember != m_oStates.end();
             ++itMember)
        {
            if (!itMember->second.Get() || itMember->first.IsEqual(*poPath))
                continue;
            for (const FeatureIdWithContext& oParent : voParents)
                if (itMember->first.StartsWith(oParent))
                {
                    vpoMembers.push_back(itMember->second.Get());
                    break;
                }
        }
        for (FeatureInfo* poMember : vpoMembers)
        {
            // Members are notified and made due like the reported state, but do not get the
            // user-change priority themselves.
            poMember->OnValueChanged();
            MarkFeatureChanged(*poMember);
        }
    }
    vpoPaths.clear();
}

void IConstraintEngineMkIIHost::RunConstraintsAtPriority(ObserverPriorityEnum ePriority)
{
    FeatureInfoSet oLocal;
    const auto itDue = m_oDue.find(ePriority);
    // With nothing ever due at this priority the empty local set stands in: the flags below still
    // switch, and no entry is made in m_oDue that would turn fFirst false for the next mark.
    FeatureInfoSet& oDue = itDue != m_oDue.end() ? itDue->second : oLocal;
    if (ePriority >= OBSERVER_PRIORITY_CONSTRAINTS_USER_INTENDED_CHANGES_COMPLETE)
    {
        m_fBeforeConstraints = false;
        m_fEarlyRun = false;
        for (FeatureInfo* poState : m_oPreConstraintChanged)
            poState->GetPriority().SetComponent(FeaturePriority::kEarlyChangeIndex,
                                                FeaturePriority::kNoEarlyChange);
        m_oPreConstraintChanged.clear();
    }
    else
        m_fEarlyRun = true;
    // oDue refers to the live set, so states that constraints make due at this same priority
    // during the loop are handled in this run too. Map references stay valid when other priorities
    // gain entries.
    while (!oDue.empty())
    {
        auto itLowest = oDue.begin();
        // The set is in path order, not priority order, and priorities can change between rounds,
        // so the lowest is searched anew each time. On a tie the first in path order wins.
        for (auto it = std::next(oDue.begin()); it != oDue.end(); ++it)
            if (FeaturePriority::IsLowerThan((*it)->GetPriority(), (*itLowest)->GetPriority()))
                itLowest = it;
        FeatureInfo* poState = *itLowest;
        // Taken out before its constraints run, so that a change they make to this state can put
        // it back in the set.
        oDue.erase(itLowest);
        poState->ReleasePostRunConstraints();
        // A copy, so the loop is unaffected if a running constraint alters the state's own list.
        const std::vector<ConstraintMkII*> vpoConstraints = poState->GetConstraints();
        for (ConstraintMkII* poConstraint : vpoConstraints)
        {
            if (poConstraint->GetOptions().GetPriority() != ePriority)
                continue;
            poState->ClearCachedFeatureAndValueStates(poConstraint, true);
            poConstraint->Run();
        }
        poState->ReleasePostRunConstraints();
    }
}

void IConstraintEngineMkIIHost::CompleteConstraintCycle()
{
    // The run counts and the "value changed" marks of the cycle lapse with
    // its number; only the states the user changed are visited.
    if (m_poEngine.Get())
        m_poEngine->AdvanceCycle();
    for (const SharedPtr<FeatureInfo>& poState : m_voUserChanged)
        poState->GetPriority().SetComponent(FeaturePriority::kUserChangeIndex,
                                            FeaturePriority::kNoUserChange);
    m_voUserChanged.clear();
    m_fBeforeConstraints = true;
}

void IConstraintEngineMkIIHost::Rekey(const FeatureIdWithContext& oList,
                                      const std::map<std::uint32_t, std::uint32_t>& oNewIds,
                                      const std::set<std::uint32_t>& oMarked)
{
    // The states under the list's items, with their old ids.
    std::vector<std::pair<SharedPtr<FeatureInfo>, std::uint32_t>> voMoved;
    for (auto it = m_oStates.upper_bound(oList); it != m_oStates.end();)
    {
        if (!it->first.StartsWith(oList))
        {
            ++it;
            continue;
        }
        // -1 stands for an empty entry or a state that is under no item of this list. It is tested
        // before the cast to unsigned, which would turn it into a large id.
        const std::int64_t iItem =
            it->second.Get() ? it->second->GetListItemIndex(oList) : std::int64_t{-1};
        const auto itNew =
            iItem < 0 ? oNewIds.end() : oNewIds.find(static_cast<std::uint32_t>(iItem));
        // A marked state goes through even when its id stays the same, because it still has to be
        // notified at the end. Deleting the last of 3 items gives such a case: 2 maps to 2.
        if (itNew == oNewIds.end() ||
            (itNew->second == iItem && !oMarked.count(static_cast<std::uint32_t>(iItem))))
        {
            ++it;
            continue;
        }
        voMoved.emplace_back(it->second, static_cast<std::uint32_t>(iItem));
        it = m_oStates.erase(it);
    }
    // Sets ordered by path must not see a key change in place: take the
    // moved states out of them and file them again afterwards.
    std::map<ObserverPriorityEnum, std::vector<FeatureInfo*>> oDueTaken;
    std::vector<FeatureInfo*> vpoPreTaken;
    for (const auto& oMoved : voMoved)
    {
        // Erasing searches by path, so it has to happen while the states still carry their old
        // ids.
        for (auto& oDue : m_oDue)
            if (oDue.second.erase(oMoved.first.Get()))
                oDueTaken[oDue.first].push_back(oMoved.first.Get());
        if (m_oPreConstraintChanged.erase(oMoved.first.Get()))
            vpoPreTaken.push_back(oMoved.first.Get());
    }
    // Refiling starts only after all moved states have left the map. When items 0 and 1 swap,
    // filing one of them earlier would overwrite the other's entry.
    for (const auto& oMoved : voMoved)
    {
        oMoved.first->SetListItemId(oList, oNewIds.at(oMoved.second));
        m_oStates[oMoved.first->GetFeatureIdWithContext()] = oMoved.first;
    }
    for (auto& oTaken : oDueTaken)
        for (FeatureInfo* po : oTaken.second)
            m_oDue[oTaken.first].insert(po);
    for (FeatureInfo* po : vpoPreTaken)
        m_oPreConstraintChanged.insert(po);
    // Notification waits until the map and sets are consistent again, since MarkFeatureChanged
    // inserts into those same path-ordered sets.
    for (const auto& oMoved : voMoved)
        if (oMarked.count(oMoved.second))
        {
            oMoved.first->OnValueChanged();
            MarkFeatureChanged(*oMoved.first);
        }
}

void IConstraintEngineMkIIHost::ProcessListItemsDeleted(
    const FeatureIdWithContext& oList, const std::vector<ListOfValuesItemId>& voDeleted)
{
    const auto it = m_oStates.find(oList);
    if (it == m_oStates.end() || !it->second.Get() ||
        it->second->GetFeatureInfoKindEnum() != FeatureInfo::FIK_CONTEXT)
        return;
    auto& oListState = static_cast<ContextFeatureInfo&>(*it->second);
    const std::uint32_t uiCount = oListState.GetRememberedNumberOfListItems();
    if (uiCount == 0)
        return;
    m_poEngine->EnsureListOfCollectionsConstraints(it->second);
    std::set<std::uint32_t> oDeleted;
    // Ids at or past the remembered count are ignored, and duplicates collapse in the set.
    for (const ListOfValuesItemId& oItem : voDeleted)
        if (oItem.GetItemIndex() < uiCount)
            oDeleted.insert(oItem.GetItemIndex());
    // Deleted items move to the ids at the end, the first deleted to the
    // last id; the surviving ones close up. Ids beyond the count stay.
    std::map<std::uint32_t, std::uint32_t> oNewIds;
    // With 5 items and 1 and 3 deleted, the result is 0 to 0, 1 to 4, 2 to 1, 3 to 3 and 4 to 2.
    // Each id gets a different new one, so no two states end up on the same path.
    std::uint32_t uiPassed = 0, uiDeletedSoFar = 0;
    for (std::uint32_t ui = 0; ui < uiCount; ++ui)
    {
        if (oDeleted.count(ui))
            oNewIds[ui] = uiCount - 1 - uiDeletedSoFar++;
        else
            oNewIds[ui] = ui - uiPassed;
        uiPassed = uiDeletedSoFar;
    }
    Rekey(oList, oNewIds, oDeleted);
}

void IConstraintEngineMkIIHost::ProcessListItemsReordered(
    const FeatureIdWithContext& oList,
    const std::vector<std::pair<ListOfValuesItemId, ListOfValuesItemId>>& voMoves)
{
    const auto it = m_oStates.find(oList);
    if (it == m_oStates.end() || !it->second.Get())
        return;
    m_poEngine->EnsureListOfCollectionsConstraints(it->second);
    // Ids not named in the moves keep their place, so the targets must be a permutation of the
    // sources, as in 0 to 2, 1 to 0, 2 to 1. For a source named twice the later move counts.
    std::map<std::uint32_t, std::uint32_t> oNewIds;
    for (const auto& oMove : voMoves)
        oNewIds[oMove.first.GetItemIndex()] = oMove.second.GetItemIndex();
    // With no marked ids the states only change their paths; none is notified or made due by the
    // reordering.
    Rekey(oList, oNewIds, {});
}
