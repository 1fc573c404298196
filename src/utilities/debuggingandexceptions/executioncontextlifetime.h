// The scope object that keeps an execution context on a thread's stack for
// the length of a scope, and the macro through which operations open one.
#pragma once

#include "platform/exports.h"
#include "utilities/debuggingandexceptions/basicexecutioncontext.h"
#include "utilities/debuggingandexceptions/executioncontextstack.h"
#include "utilities/debuggingandexceptions/sourcesitetext.h"
#include "utilities/utilitiesdll/cvstring.h"
#include "utilities/utilitiesdll/velkorutilities.h"

#include <memory>

/// Pushes a context on a stack when constructed and pops the top when
/// destroyed, so the stack lists the operations the thread is inside.
/// Lifetimes nest: one must end before any opened earlier on the same stack.
/// Neither copied nor moved.
class QDSUPPORT_API ExecutionContextLifetime
{
public:
    /// Takes the context over and pushes it on the calling thread's stack.
    /// Throws what obtaining that stack throws (`ExceptionAccessPriorToInitialization`,
    /// `ExceptionAutoPtrNull`); the context is then destroyed.
    /// Requires: `pContext` is not null.
    explicit ExecutionContextLifetime(std::unique_ptr<ExecutionContextBase> pContext);
    /// The same on the given stack.
    ExecutionContextLifetime(ExecutionContextStack& oStack,
                             std::unique_ptr<ExecutionContextBase> pContext);
    ExecutionContextLifetime(const ExecutionContextLifetime&) = delete;
    ExecutionContextLifetime& operator=(const ExecutionContextLifetime&) = delete;
    /// Pops the stack's top and releases this object's reference.
    ~ExecutionContextLifetime();

    /// Does nothing.
    void Dump(bool fVerbose) const;

    const ExecutionContextBase& GetContext() const { return *m_pContext; }

private:
    ExecutionContextStack* m_poStack;  ///< not owned
    ExecutionContextPtr m_pContext;
};

/// Opens a `BasicExecutionContext` with `contextId` for the rest of the
/// enclosing scope, recording this file, function and line. The optional
/// further arguments are the message: one text, or a format and its
/// arguments (formatted with `VelkorUtilities::SafeFormatString`).
///     QD_OPEN_EXECUTION_CONTEXT(ECIE_DM_POPULATE_FROM_SOURCE_DATA);
///     QD_OPEN_EXECUTION_CONTEXT(ECIE_IMPORT_VPIF_FILE, u"file %s", sPath);
#define QD_OPEN_EXECUTION_CONTEXT(contextId, ...) \
    QD_OPEN_EXECUTION_CONTEXT_AT_(__LINE__, contextId, __VA_ARGS__)
#define QD_OPEN_EXECUTION_CONTEXT_AT_(line, contextId, ...) \
    QD_OPEN_EXECUTION_CONTEXT_NAMED_(line, contextId, __VA_ARGS__)
#define QD_OPEN_EXECUTION_CONTEXT_NAMED_(line, contextId, ...)                            \
    QD_DECLARE_SOURCE_SITE_STRINGS(s_sQdContextFile_##line, s_sQdContextFunction_##line); \
    const ExecutionContextLifetime oQdContextLifetime_##line(                             \
        std::make_unique<BasicExecutionContext>((contextId), s_sQdContextFile_##line,     \
                                                s_sQdContextFunction_##line, line, false, \
                                                ::ExecutionContextMessage(__VA_ARGS__)))

/// The message of a context opened by `QD_OPEN_EXECUTION_CONTEXT`: empty, the
/// one text given, or the format filled with the arguments (an empty text
/// when formatting fails).
inline CVString ExecutionContextMessage()
{
    return CVString();
}
inline CVString ExecutionContextMessage(const CVString& sMessage)
{
    return sMessage;
}
template <typename... Args>
CVString ExecutionContextMessage(const char16_t* pszFormat, const Args&... oArgs)
{
    return VelkorUtilities::SafeFormatString(pszFormat, oArgs...);
}
