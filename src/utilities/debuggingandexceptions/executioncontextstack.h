// The stack of execution contexts of one thread: the chain of operations that
// the thread is inside, oldest first, and its printed form.
#pragma once

#include "platform/exports.h"
#include "utilities/debuggingandexceptions/executioncontextbase.h"
#include "utilities/utilitiesdll/cvstring.h"
#include "utilities/utilitiesdll/sharedptr.h"

#include <cstddef>
#include <cstdint>
#include <vector>

/// Shared pointer to an execution context, compared through the contexts.
using ExecutionContextPtr = SharedPtr<ExecutionContextBase, ExecutionContextBaseCompare>;

/// An ordered sequence of shared execution contexts, bottom (oldest) first.
/// Each thread has one, owned by its per-thread storage; `ExecutionContextLifetime`
/// pushes and pops it. A copy shares the context objects (one more reference
/// each, nothing cloned), which is how exceptions keep the chain that led to
/// them. A stack and its copies belong to one thread at a time (the counts of
/// the shared pointers are plain integers).
class QDSUPPORT_API ExecutionContextStack
{
public:
    ExecutionContextStack();
    ExecutionContextStack(const ExecutionContextStack& oOther);
    ExecutionContextStack& operator=(const ExecutionContextStack& oOther);
    ~ExecutionContextStack();

    /// Appends the context as the new top.
    void PushContext(ExecutionContextPtr pContext);
    /// Removes the top entry, whatever the argument is (it is only released);
    /// an empty stack stays empty.
    void PopContext(const ExecutionContextPtr& pContext);

    /// "Execution context (Thread=0x%04lx) (%ld levels deep):\r\n", then one line a
    /// context from the bottom, indented by two spaces more per level, each
    /// the context's `GetDumpDisplayString` and "\r\n".
    CVString GetMultiLineDisplayString(bool fIncludeMessages) const;
    /// The top context's `GetDumpDisplayString`, or "<No Context>".
    CVString GetMostRecentContextDisplayString(bool fIncludeMessage) const;
    /// Do nothing.
    void Dump(bool fVerbose) const;
    void Dump(CVString& sFirst, CVString& sSecond, bool fVerbose, std::uint64_t uiFlags) const;

    // Accessors.
    std::size_t GetSize() const { return m_vpContexts.size(); }
    bool IsEmpty() const { return m_vpContexts.empty(); }
    /// Requires: i < GetSize(); 0 is the bottom.
    const ExecutionContextBase& GetContextAt(std::size_t i) const { return *m_vpContexts[i]; }

private:
    std::vector<ExecutionContextPtr> m_vpContexts;  ///< bottom first
};
