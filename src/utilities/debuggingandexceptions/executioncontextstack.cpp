// The stack of execution contexts of one thread.
#include "utilities/debuggingandexceptions/executioncontextstack.h"

#include "utilities/debuggingandexceptions/contexttext_internal.h"

#include <utility>

// Keeps a thread's open contexts in a vector whose back is the top. Pushing moves the shared
// pointer in and popping drops the back entry. The defaulted copy operations copy the pointers, so
// a copy shares the contexts but keeps its own length.
ExecutionContextStack::ExecutionContextStack() = default;
ExecutionContextStack::ExecutionContextStack(const ExecutionContextStack& oOther) = default;
ExecutionContextStack& ExecutionContextStack::operator=(const ExecutionContextStack& oOther) =
    default;
ExecutionContextStack::~ExecutionContextStack() = default;

void ExecutionContextStack::PushContext(ExecutionContextPtr pContext)
{
    m_vpContexts.push_back(std::move(pContext));
}

void ExecutionContextStack::PopContext(const ExecutionContextPtr& /*pContext*/)
{
    // Calling pop_back on an empty vector is undefined, so a surplus pop is ignored.
    if (!m_vpContexts.empty())
        m_vpContexts.pop_back();
}

CVString ExecutionContextStack::GetMultiLineDisplayString(bool fIncludeMessages) const
{
    return contexttext::MultiLine(u"Execution context (Thread=0x%04lx) (%ld levels deep):\r\n",
                                  m_vpContexts, fIncludeMessages);
}

CVString ExecutionContextStack::GetMostRecentContextDisplayString(bool fIncludeMessage) const
{
    // An empty vector has no back element to ask, hence the fixed text.
    if (m_vpContexts.empty())
        return CVString(u"<No Context>");
    // The call is virtual, so the context's concrete class decides the wording.
    return m_vpContexts.back()->GetDumpDisplayString(fIncludeMessage);
}

void ExecutionContextStack::Dump(bool /*fVerbose*/) const {}

void ExecutionContextStack::Dump(CVString& /*sFirst*/, CVString& /*sSecond*/, bool /*fVerbose*/,
                                 std::uint64_t /*uiFlags*/) const
{
}
