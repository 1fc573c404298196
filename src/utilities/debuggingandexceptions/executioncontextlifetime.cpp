// The scope object of an execution context.
#include "utilities/debuggingandexceptions/executioncontextlifetime.h"

#include "utilities/utilitiesdll/utilitiesdllperthreadstorage.h"

#include <utility>

// Ties a stack entry to a scope: construction moves the context into a shared pointer and pushes
// it, destruction pops. The one-argument constructor only finds the calling thread's stack and
// delegates.
ExecutionContextLifetime::ExecutionContextLifetime(std::unique_ptr<ExecutionContextBase> pContext)
    : ExecutionContextLifetime(UtilitiesDllPerThreadStorage::GetExecutionContextStack(),
                               std::move(pContext))
{
}

ExecutionContextLifetime::ExecutionContextLifetime(ExecutionContextStack& oStack,
                                                   std::unique_ptr<ExecutionContextBase> pContext)
    : m_poStack(&oStack), m_pContext(pContext.get(), true)
{
    // The shared pointer owns the context from here on.
    static_cast<void>(pContext.release());
    m_poStack->PushContext(m_pContext);
}

ExecutionContextLifetime::~ExecutionContextLifetime()
{
    // Removes whatever is on top, so lifetimes must end in reverse order. The context lives on if
    // a copied stack still shares it.
    m_poStack->PopContext(m_pContext);
}

void ExecutionContextLifetime::Dump(bool /*fVerbose*/) const {}
