// IConstraintsIntegratorMkII: how every writer of constraints hands its
// definitions and message generators to the data model.
#pragma once

#include "platform/exports.h"
#include "utilities/utilitiesdll/sharedptr.h"

class ConstraintMkIIDefinition;
class IConstraintMsgGenerator;

class QDENGINE_API IConstraintsIntegratorMkII
{
public:
    virtual ~IConstraintsIntegratorMkII() = default;

    /// Ignored when empty or once definitions have been expanded.
    virtual void AddConstraintDefinition(
        const SharedPtr<ConstraintMkIIDefinition>& poDefinition) = 0;
    virtual void AddConstraintRemovalDefinition(
        const SharedPtr<ConstraintMkIIDefinition>& poDefinition) = 0;
    /// The first generator of a message type stays.
    virtual void RegisterConstraintMsgGenerator(
        const SharedPtr<IConstraintMsgGenerator>& poGenerator) = 0;
};
