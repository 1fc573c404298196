// ConstraintEngineMkII: collecting, initialising and expanding definitions,
// the feature order and the list-of-collections growth.
#include "constraintengine/constraintenginemkii.h"

#include "constraintengine/constraintmkii.h"
#include "constraintengine/constraintmkiidefinition.h"
#include "constraintengine/contextfeatureinfo.h"
#include "constraintengine/iconstraintenginemkiihost.h"
#include "constraintengine/stateinfomanagermkii.h"
#include "utilities/debuggingandexceptions/velkorexception.h"

#include <iostream>

// Collects constraint definitions by id and expands them into engine constraints in one Initialize
// call. Removal definitions are matched between initialising and expanding, so a definition they
// remove is never asked for constraints. After that the engine serves the feature order and asks
// definitions for more constraints when a list of collections grows. The recorded item counts link
// the two phases: Initialize stores what the expansion covered, and
// EnsureListOfCollectionsConstraints compares against it and moves it forward.
ConstraintEngineMkII::ConstraintEngineMkII(const SharedPtr<IConstraintEngineMkIIHost>& poHost)
    : m_poHost(poHost)
{
}

ConstraintEngineMkII::~ConstraintEngineMkII() = default;

// A null definition, or one that comes after the first engine constraint exists, is ignored
// without a log entry. When two definitions share an id, emplace keeps the first and drops the
// second.
void ConstraintEngineMkII::AddConstraintDefinition(
    const SharedPtr<ConstraintMkIIDefinition>& poDefinition)
{
    if (!poDefinition.Get() || !m_vpoConstraints.empty())
        return;
    m_oDefinitions.emplace(poDefinition->GetConstraintDefinitionId(), poDefinition);
}

// The id is only the key in this map. Which definition gets removed is decided in Initialize by
// comparing contents with Equals.
void ConstraintEngineMkII::AddConstraintRemovalDefinition(
    const SharedPtr<ConstraintMkIIDefinition>& poDefinition)
{
    if (poDefinition.Get())
        m_oRemovalDefinitions.emplace(poDefinition->GetConstraintDefinitionId(), poDefinition);
}

// The first generator registered for a message type stays; a later one for the same type is
// ignored.
void ConstraintEngineMkII::RegisterConstraintMsgGenerator(
    const SharedPtr<IConstraintMsgGenerator>& poGenerator)
{
    if (poGenerator.Get())
        m_oGenerators.emplace(poGenerator->GetConstraintMsgTypeEnum(), poGenerator);
}

SharedPtr<IConstraintMsgGenerator> ConstraintEngineMkII::GetConstraintMsgGenerator(
    IConstraintMsgGenerator::ConstraintMsgTypeEnum eType) const
{
    const auto it = m_oGenerators.find(eType);
    return it != m_oGenerators.end() ? it->second : SharedPtr<IConstraintMsgGenerator>();
}

// Matching is by id alone, so the stored definition with this id is erased even if it is another
// object. A null argument or an unknown id answers false.
bool ConstraintEngineMkII::RemoveConstraintDefinition(
    const SharedPtr<ConstraintMkIIDefinition>& poDefinition)
{
    if (!poDefinition.Get())
        return false;
    if (m_fInitialized || !m_vpoConstraints.empty())
    {
        std::clog << "ConstraintEngineMkII: definition "
                  << poDefinition->GetConstraintDefinitionId()
                  << " not removed: the definitions are already expanded\n";
        return false;
    }
    return m_oDefinitions.erase(poDefinition->GetConstraintDefinitionId()) != 0;
}

void ConstraintEngineMkII::Initialize()
{
    // The pointer does not own the engine. The engine owns the host, so an owning pointer back
    // would make each keep the other alive.
    m_poHost->SetConstraintEngine(SharedPtr<ConstraintEngineMkII>(this, false));
    // A definition whose features the data model cannot hold (a feature the
    // dictionary does not know) is dropped alone; the others go on.
    for (auto it = m_oDefinitions.begin(); it != m_oDefinitions.end();)
    {
        try
        {
            it->second->Initialize(this);
            ++it;
        }
        catch (const VelkorException&)
        {
            // DropDefinition already moves the iterator on, so only the success path increments
            // it. Exceptions of other types leave Initialize with m_fInitialized still false.
            DropDefinition(it);
        }
    }
    for (auto& oRemoval : m_oRemovalDefinitions)
    {
        oRemoval.second->OutputXmlDebugString();
        // Each removal definition takes out at most one definition, the first equal one by id that
        // came from XML. The erase invalidates the iterator, so the loop has to stop there.
        for (auto it = m_oDefinitions.begin(); it != m_oDefinitions.end(); ++it)
            if (it->second->GetIsXmlConstraint() && it->second->Equals(*oRemoval.second))
            {
                m_oDefinitions.erase(it);
                break;
            }
    }
    for (auto it = m_oDefinitions.begin(); it != m_oDefinitions.end();)
    {
        try
        {
            it->second->AddConstraints();
            ++it;
        }
        catch (const VelkorException&)
        {
            DropDefinition(it);
        }
    }
    // The lists of collections that exist now are covered by the expansion;
    // only items added later need further constraints.
    for (const auto& oEntry : m_poHost->GetFeatureInfos())
    {
        FeatureInfo* poState = oEntry.second.Get();
        if (poState && poState->GetFeatureInfoKindEnum() == FeatureInfo::FIK_CONTEXT)
        {
            const std::uint32_t ui =
                static_cast<ContextFeatureInfo*>(poState)->GetNumberOfListItems();
            // Lists with fewer than two items get no record and later read as 0, matching the
            // threshold in EnsureListOfCollectionsConstraints.
            if (ui >= 2)
                m_oListItemCounts[oEntry.first] = ui;
        }
    }
    m_fInitialized = true;
}

void ConstraintEngineMkII::DropDefinition(DefinitionMap::iterator& it)
{
    // Log before erasing: the id is read through the iterator, which the erase invalidates.
    std::clog << "ConstraintEngineMkII: definition " << it->first
              << " dropped: its features cannot be constrained\n";
    it = m_oDefinitions.erase(it);
}

// A constraint may remove capabilities only if both its trigger and its target allow it; one
// refusal switches it to prevention. RestrictionPass reads this option when the trigger is always
// true.
void ConstraintEngineMkII::AddConstraint(const SharedPtr<ConstraintMkII>& poConstraint)
{
    ConstraintMkIIOptions& oOptions = poConstraint->GetOptions();
    if (oOptions.GetAllowOrPreventCapabilityRemovalEnum() !=
        ConstraintMkIIOptions::CRE_PREVENT_CAPABILITY_REMOVAL)
    {
        if (!poConstraint->GetTrigger().CanCapabilityConstraintIncludeThisCondition(*this) ||
            !poConstraint->GetTarget().CanCapabilityConstraintIncludeThisCondition(*this))
            oOptions.SetAllowOrPreventCapabilityRemovalEnum(
                ConstraintMkIIOptions::CRE_PREVENT_CAPABILITY_REMOVAL);
    }
    m_vpoConstraints.push_back(poConstraint);
}

// Acts only on growth past the recorded count. With 3 recorded and 5 items now, the involved
// definitions get 3 as the old count and 5 is recorded. If the list shrinks to 2, the record stays
// at 5, so growing back to 5 adds nothing.
void ConstraintEngineMkII::EnsureListOfCollectionsConstraints(const SharedPtr<FeatureInfo>& poState)
{
    if (!poState.Get() || poState->GetFeatureInfoKindEnum() != FeatureInfo::FIK_CONTEXT)
        return;
    const std::uint32_t uiItems = static_cast<ContextFeatureInfo&>(*poState).GetNumberOfListItems();
    if (uiItems < 2)
        return;
    const std::uint32_t uiOld = GetRecordedListItemCount(poState->GetFeatureIdWithContext());
    if (uiItems <= uiOld)
        return;
    for (auto& oEntry : m_oDefinitions)
        if (oEntry.second->IsListOfCollectionsFeatureInvolved(poState))
            oEntry.second->AddMissingListOfCollectionsConstraints(poState, uiOld);
    m_oListItemCounts[poState->GetFeatureIdWithContext()] = uiItems;
}

std::uint32_t ConstraintEngineMkII::GetRecordedListItemCount(
    const FeatureIdWithContext& oPath) const
{
    const auto it = m_oListItemCounts.find(oPath);
    return it != m_oListItemCounts.end() ? it->second : 0;
}

// Created on the first request and then shared by later callers.
SharedPtr<StateInfoManagerMkII> ConstraintEngineMkII::GetStateInfoManager()
{
    if (!m_poStateInfoManager.Get())
        m_poStateInfoManager = SharedPtr<StateInfoManagerMkII>(new StateInfoManagerMkII(*m_poHost));
    return m_poStateInfoManager;
}

// Keeps two numberings in step: positions from 2 and order indexes from 11. For a fresh engine
// given two distinct paths, the first gets 2 and 11, the second 3 and 12.
void ConstraintEngineMkII::SetFeatureOrder(const std::vector<FeatureIdWithContext>& voPaths)
{
    for (const FeatureIdWithContext& oPath : voPaths)
    {
        m_oDefinitionOrder.emplace(oPath, m_uiNextPosition);
        AddToFeatureOrder(oPath);
        ++m_uiNextPosition;
    }
}

std::uint32_t ConstraintEngineMkII::AddToFeatureOrder(const FeatureIdWithContext& oPath)
{
    const std::uint32_t ui = m_uiNextOrderIndex++;
    m_oOrder.emplace(oPath, ui);
    return ui;
}

// An answer of 0 means the path has no index, since assigned indexes start at 11.
std::uint32_t ConstraintEngineMkII::GetFeatureOrderIndex(const FeatureIdWithContext& oPath) const
{
    const auto it = m_oOrder.find(oPath);
    return it != m_oOrder.end() ? it->second : 0;
}
