// CbrConstraintServices: what the restriction instances add their constraint
// definitions through.
#pragma once

#include "constraintengine/conditionoptions.h"
#include "constraintengine/constraintmkiidefinition.h"
#include "constraintengine/contextset.h"
#include "constraintengine/iconstraintsintegratormkii.h"
#include "datamodel/attributes/featureidwithcontext.h"
#include "platform/exports.h"
#include "utilities/utilitiesdll/sharedptr.h"

#include <optional>
#include <vector>

/// Holds the engine's registration interface, which outlives it, and the
/// definitions added through it, so that a later import can withdraw them.
class QDENGINE_API CbrConstraintServices final
{
public:
    explicit CbrConstraintServices(IConstraintsIntegratorMkII& oIntegrator)
        : m_oIntegrator(oIntegrator)
    {
    }

    IConstraintsIntegratorMkII& GetConstraintsIntegrator() const { return m_oIntegrator; }
    /// Hands the definition to the engine and keeps a share of it.
    void AddConstraintDefinition(const SharedPtr<ConstraintMkIIDefinition>& poDefinition)
    {
        m_oIntegrator.AddConstraintDefinition(poDefinition);
        m_vpoAdded.push_back(poDefinition);
    }
    /// The definitions added since the last `TakeAddedDefinitions`, which
    /// ends a batch: the context sets the batch's conditions share are let go
    /// (the conditions keep their shares and pass to the engine with them).
    std::vector<SharedPtr<ConstraintMkIIDefinition>> TakeAddedDefinitions()
    {
        std::vector<SharedPtr<ConstraintMkIIDefinition>> vpo;
        vpo.swap(m_vpoAdded);
        m_oopoJobContexts.reset();
        m_oopoJobOrSpecialPageContexts.reset();
        m_ooNoOptions.reset();
        m_ooUnspecifiedInSpecialPages.reset();
        return vpo;
    }
    /// The job context alone, one set shared by the conditions of a batch
    /// (every restriction's context conditions test job features).
    const SharedPtr<ContextSet>& GetJobContexts()
    {
        if (!m_oopoJobContexts)
        {
            auto* poSet = new ContextSet();
            m_oopoJobContexts.emplace(poSet);
            poSet->Add(FeatureIdWithContext());
        }
        return *m_oopoJobContexts;
    }
    /// `ContextSet::AnyJobOrSpecialPage`, one copy shared by the conditions of
    /// a batch.
    const SharedPtr<ContextSet>& GetJobOrSpecialPageContexts()
    {
        if (!m_oopoJobOrSpecialPageContexts)
            m_oopoJobOrSpecialPageContexts.emplace(
                new ContextSet(ContextSet::AnyJobOrSpecialPage()));
        return *m_oopoJobOrSpecialPageContexts;
    }
    /// Options that choose nothing, one object for the conditions of a batch
    /// (each condition keeps a copy that shares its fields).
    const ConditionOptions& GetNoConditionOptions()
    {
        if (!m_ooNoOptions)
            m_ooNoOptions.emplace();
        return *m_ooNoOptions;
    }
    /// Options that read special pages as unspecified, one object for the
    /// conditions of a batch.
    const ConditionOptions& GetUnspecifiedInSpecialPagesOptions()
    {
        if (!m_ooUnspecifiedInSpecialPages)
            m_ooUnspecifiedInSpecialPages.emplace(ConditionOptions::USE_UNSPECIFIED);
        return *m_ooUnspecifiedInSpecialPages;
    }
    const std::vector<SharedPtr<ConstraintMkIIDefinition>>& GetAddedDefinitions() const
    {
        return m_vpoAdded;
    }

private:
    IConstraintsIntegratorMkII& m_oIntegrator;
    std::vector<SharedPtr<ConstraintMkIIDefinition>> m_vpoAdded;
    std::optional<SharedPtr<ContextSet>> m_oopoJobContexts;
    std::optional<SharedPtr<ContextSet>> m_oopoJobOrSpecialPageContexts;
    std::optional<ConditionOptions> m_ooNoOptions;
    std::optional<ConditionOptions> m_ooUnspecifiedInSpecialPages;
};
