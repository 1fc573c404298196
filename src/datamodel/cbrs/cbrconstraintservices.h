// CbrConstraintServices: what the restriction instances add their constraint
// definitions through.
#pragma once

#include "constraintengine/constraintmkiidefinition.h"
#include "constraintengine/iconstraintsintegratormkii.h"
#include "platform/exports.h"
#include "utilities/utilitiesdll/sharedptr.h"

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
    /// The definitions added since the last `TakeAddedDefinitions`.
    std::vector<SharedPtr<ConstraintMkIIDefinition>> TakeAddedDefinitions()
    {
        std::vector<SharedPtr<ConstraintMkIIDefinition>> vpo;
        vpo.swap(m_vpoAdded);
        return vpo;
    }
    const std::vector<SharedPtr<ConstraintMkIIDefinition>>& GetAddedDefinitions() const
    {
        return m_vpoAdded;
    }

private:
    IConstraintsIntegratorMkII& m_oIntegrator;
    std::vector<SharedPtr<ConstraintMkIIDefinition>> m_vpoAdded;
};
