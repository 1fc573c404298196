// The scope object of a constraint execution context.
#include "utilities/debuggingandexceptions/constraintexecutioncontextlifetime.h"

#include "utilities/utilitiesdll/utilitiesdllperthreadstorage.h"

#include <utility>

// Ties one entry of a constraint stack to a C++ scope: construction wraps the context in a shared
// pointer and pushes it, destruction pops the top entry. Lifetimes on one stack must therefore end
// in the reverse of the order they began, and the stack must outlive them.
ConstraintExecutionContextLifetime::ConstraintExecutionContextLifetime(
    std::unique_ptr<ConstraintExecutionContextBase> pContext)
    : ConstraintExecutionContextLifetime(
          UtilitiesDllPerThreadStorage::GetConstraintExecutionContextStack(), std::move(pContext))
{
}

ConstraintExecutionContextLifetime::ConstraintExecutionContextLifetime(
    ConstraintExecutionContextStack& oStack,
    std::unique_ptr<ConstraintExecutionContextBase> pContext)
    : m_poStack(&oStack), m_pContext(pContext.get(), true)
{
    // `m_pContext` already holds the raw pointer, so the unique_ptr has to give it up before its
    // own destructor would delete the context.
    static_cast<void>(pContext.release());
    m_poStack->PushContext(m_pContext);
}

ConstraintExecutionContextLifetime::~ConstraintExecutionContextLifetime()
{
    m_poStack->PopContext(m_pContext);
}

void ConstraintExecutionContextLifetime::Dump(bool /*fVerbose*/) const {}
