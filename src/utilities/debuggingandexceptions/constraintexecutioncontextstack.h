// The stack of constraint execution contexts of one thread, separate from its
// execution-context stack, and its printed forms.
#pragma once

#include "platform/exports.h"
#include "utilities/debuggingandexceptions/constraintexecutioncontextbase.h"
#include "utilities/utilitiesdll/cvstring.h"
#include "utilities/utilitiesdll/sharedptr.h"

#include <cstddef>
#include <cstdint>
#include <vector>

/// Shared pointer to a constraint execution context.
using ConstraintExecutionContextPtr =
    SharedPtr<ConstraintExecutionContextBase, ConstraintExecutionContextBaseCompare>;

/// The same stack as `ExecutionContextStack` for constraint contexts, owned by
/// the thread's per-thread storage; adds `GetStackString` and
/// `GetMostRecentContext`.
class QDSUPPORT_API ConstraintExecutionContextStack
{
public:
    ConstraintExecutionContextStack();
    ConstraintExecutionContextStack(const ConstraintExecutionContextStack& oOther);
    ConstraintExecutionContextStack& operator=(const ConstraintExecutionContextStack& oOther);
    ~ConstraintExecutionContextStack();

    void PushContext(ConstraintExecutionContextPtr pContext);
    /// Removes the top entry whatever the argument; an empty stack stays empty.
    void PopContext(const ConstraintExecutionContextPtr& pContext);

    /// "Constraint Execution context (Thread=0x%04lx) (%ld levels deep):\r\n" and
    /// one indented line a context, as `ExecutionContextStack` prints.
    CVString GetMultiLineDisplayString(bool fIncludeMessages) const;
    CVString GetMostRecentContextDisplayString(bool fIncludeMessage) const;
    /// "\r\n", then for each entry from the bottom four tabs, an indent of two
    /// spaces more per level, its name with comment and "\r\n"; then three tabs.
    CVString GetStackString() const;
    /// The top context's id, or `CECIE_NOT_SPECIFIED` for an empty stack.
    std::int32_t GetMostRecentContext() const;
    /// Do nothing.
    void Dump(bool fVerbose) const;
    void Dump(CVString& sFirst, CVString& sSecond, bool fVerbose, std::uint64_t uiFlags) const;

    // Accessors.
    std::size_t GetSize() const { return m_vpContexts.size(); }
    bool IsEmpty() const { return m_vpContexts.empty(); }
    /// Requires: i < GetSize(); 0 is the bottom.
    const ConstraintExecutionContextBase& GetContextAt(std::size_t i) const
    {
        return *m_vpContexts[i];
    }

private:
    std::vector<ConstraintExecutionContextPtr> m_vpContexts;  ///< bottom first
};
