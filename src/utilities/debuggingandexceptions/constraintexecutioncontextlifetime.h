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

#define QD_CONSTRAINT_CONTEXT_CONCAT_(a, b) a##b
#define QD_CONSTRAINT_CONTEXT_NAME_(base, n) QD_CONSTRAINT_CONTEXT_CONCAT_(base, n)

/// Opens a `BasicConstraintExecutionContext` for the constraint group
/// `contextId` with the comment `message` (a text) for the rest of the
/// enclosing scope, recording this file, function and line.
#define QD_OPEN_CONSTRAINT_EXECUTION_CONTEXT(contextId, message)                                  \
    QD_DECLARE_SOURCE_SITE_TEXTS(QD_CONSTRAINT_CONTEXT_NAME_(s_qdConstraintFile_, __LINE__),      \
                                 QD_CONSTRAINT_CONTEXT_NAME_(s_qdConstraintFunction_, __LINE__)); \
    const ConstraintExecutionContextLifetime QD_CONSTRAINT_CONTEXT_NAME_(                         \
        oQdConstraintLifetime_, __LINE__)(std::make_unique<BasicConstraintExecutionContext>(      \
        (contextId), QD_CONSTRAINT_CONTEXT_NAME_(s_qdConstraintFile_, __LINE__).a,                \
        QD_CONSTRAINT_CONTEXT_NAME_(s_qdConstraintFunction_, __LINE__).a, __LINE__, false,        \
        CVString(message)))
