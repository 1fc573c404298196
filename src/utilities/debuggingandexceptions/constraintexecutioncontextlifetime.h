// The scope object that keeps a constraint execution context on a thread's
// constraint stack for the length of a scope.
#pragma once

#include "platform/exports.h"
#include "utilities/debuggingandexceptions/basicconstraintexecutioncontext.h"
#include "utilities/debuggingandexceptions/constraintexecutioncontextstack.h"
#include "utilities/debuggingandexceptions/sourcesitetext.h"

#include <memory>

/// Pushes when constructed, pops the top when destroyed; neither copied nor
/// moved. Lifetimes nest as `ExecutionContextLifetime`s do.
class QDSUPPORT_API ConstraintExecutionContextLifetime
{
public:
    /// Pushes on the calling thread's constraint stack; throws what obtaining
    /// it throws, destroying the context. Requires: `pContext` is not null.
    explicit ConstraintExecutionContextLifetime(
        std::unique_ptr<ConstraintExecutionContextBase> pContext);
    ConstraintExecutionContextLifetime(ConstraintExecutionContextStack& oStack,
                                       std::unique_ptr<ConstraintExecutionContextBase> pContext);
    ConstraintExecutionContextLifetime(const ConstraintExecutionContextLifetime&) = delete;
    ConstraintExecutionContextLifetime& operator=(const ConstraintExecutionContextLifetime&) =
        delete;
    ~ConstraintExecutionContextLifetime();

    /// Does nothing.
    void Dump(bool fVerbose) const;

    const ConstraintExecutionContextBase& GetContext() const { return *m_pContext; }

private:
    ConstraintExecutionContextStack* m_poStack;  ///< not owned
    ConstraintExecutionContextPtr m_pContext;
};

/// Opens a `BasicConstraintExecutionContext` for the constraint group
/// `contextId` with the comment `message` (a text) for the rest of the
/// enclosing scope, recording this file, function and line.
#define QD_OPEN_CONSTRAINT_EXECUTION_CONTEXT(contextId, message) \
    QD_OPEN_CONSTRAINT_EXECUTION_CONTEXT_AT_(__LINE__, contextId, message)
#define QD_OPEN_CONSTRAINT_EXECUTION_CONTEXT_AT_(line, contextId, message) \
    QD_OPEN_CONSTRAINT_EXECUTION_CONTEXT_NAMED_(line, contextId, message)
#define QD_OPEN_CONSTRAINT_EXECUTION_CONTEXT_NAMED_(line, contextId, message)                      \
    QD_DECLARE_SOURCE_SITE_STRINGS(s_sQdConstraintFile_##line, s_sQdConstraintFunction_##line);    \
    const ConstraintExecutionContextLifetime oQdConstraintLifetime_##line(                         \
        std::make_unique<BasicConstraintExecutionContext>((contextId), s_sQdConstraintFile_##line, \
                                                          s_sQdConstraintFunction_##line, line,    \
                                                          false, CVString(message)))
