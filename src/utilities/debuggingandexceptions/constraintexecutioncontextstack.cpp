// The stack of constraint execution contexts of one thread.
#include "utilities/debuggingandexceptions/constraintexecutioncontextstack.h"

#include "utilities/debuggingandexceptions/contexttext_internal.h"
#include "utilities/utilitiesdll/velkorutilities.h"

#include <utility>

// Keeps the open constraint contexts in a vector, bottom first, and turns them into text. Push,
// pop and the two "most recent" queries work at the back, while the whole-stack printers walk from
// the front so that the indent grows with depth. Nothing here takes a lock, so a stack is to be
// used by one thread at a time.
ConstraintExecutionContextStack::ConstraintExecutionContextStack() = default;
ConstraintExecutionContextStack::ConstraintExecutionContextStack(
    const ConstraintExecutionContextStack& oOther) = default;
ConstraintExecutionContextStack& ConstraintExecutionContextStack::operator=(
    const ConstraintExecutionContextStack& oOther) = default;
ConstraintExecutionContextStack::~ConstraintExecutionContextStack() = default;

void ConstraintExecutionContextStack::PushContext(ConstraintExecutionContextPtr pContext)
{
    m_vpContexts.push_back(std::move(pContext));
}

// A pop out of order removes whichever entry is on top, not the one passed in. The test for
// emptiness is needed because `pop_back` on an empty vector is undefined.
void ConstraintExecutionContextStack::PopContext(const ConstraintExecutionContextPtr& /*pContext*/)
{
    if (!m_vpContexts.empty())
        m_vpContexts.pop_back();
}

// The thread id in the header is that of the thread that calls this, since the stack stores none.
CVString ConstraintExecutionContextStack::GetMultiLineDisplayString(bool fIncludeMessages) const
{
    return contexttext::MultiLine(
        u"Constraint Execution context (Thread=0x%04lx) (%ld levels deep):\r\n", m_vpContexts,
        fIncludeMessages);
}

CVString ConstraintExecutionContextStack::GetMostRecentContextDisplayString(
    bool fIncludeMessage) const
{
    if (m_vpContexts.empty())
        return CVString(u"<No Context>");
    return m_vpContexts.back()->GetDumpDisplayString(fIncludeMessage);
}

CVString ConstraintExecutionContextStack::GetStackString() const
{
    CVString sText(u"\r\n");
    for (std::size_t i = 0; i < m_vpContexts.size(); ++i)
    {
        const ConstraintExecutionContextBase& oContext = *m_vpContexts[i];
        // An entry whose id is outside the name table yields empty text here, so its line holds
        // only tabs and indent.
        sText += VelkorUtilities::SafeFormatString(
            u"\t\t\t\t%s%s\r\n", contexttext::Indent(i),
            oContext.GetContextAndMessage(oContext.GetConstraintExecutionContextIdType(), true,
                                          true));
    }
    sText += u"\t\t\t";
    return sText;
}

std::int32_t ConstraintExecutionContextStack::GetMostRecentContext() const
{
    // A top context opened with `CECIE_NOT_SPECIFIED` gives the same answer as an empty stack;
    // `IsEmpty` tells the two apart.
    if (m_vpContexts.empty())
        return CECIE_NOT_SPECIFIED;
    return m_vpContexts.back()->GetConstraintExecutionContextIdType();
}

void ConstraintExecutionContextStack::Dump(bool /*fVerbose*/) const {}

void ConstraintExecutionContextStack::Dump(CVString& /*sFirst*/, CVString& /*sSecond*/,
                                           bool /*fVerbose*/, std::uint64_t /*uiFlags*/) const
{
}
