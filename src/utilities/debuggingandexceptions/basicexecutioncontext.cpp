// The concrete execution context.
#include "utilities/debuggingandexceptions/basicexecutioncontext.h"

#include "utilities/debuggingandexceptions/contexttext_internal.h"

// Completes the execution context base with the operations that depend on the concrete type.
// Construction, copying and field comparison stay in the base; this class clones itself, makes
// equality depend on the type as well, and hands its short name, message and location to the
// shared contexttext helper for printing.
BasicExecutionContext::BasicExecutionContext(std::int32_t iContextId,
                                             const CVString& sFileWhereConstructed,
                                             const CVString& sFunctionWhereConstructed,
                                             std::int32_t iLineWhereConstructed,
                                             bool fLocationEmbeddedInMsg, const CVString& sMessage)
    : ExecutionContextBase(iContextId, sFileWhereConstructed, sFunctionWhereConstructed,
                           iLineWhereConstructed, fLocationEmbeddedInMsg, sMessage)
{
}

BasicExecutionContext::BasicExecutionContext(const BasicExecutionContext& oOther) = default;
BasicExecutionContext& BasicExecutionContext::operator=(const BasicExecutionContext& oOther) =
    default;
BasicExecutionContext::~BasicExecutionContext() = default;

// The copy is made as the concrete type, so code that holds only a base reference gets a complete
// object, which it then owns.
std::unique_ptr<ExecutionContextBase> BasicExecutionContext::Clone() const
{
    return std::make_unique<BasicExecutionContext>(*this);
}

bool BasicExecutionContext::IsEqual(const ExecutionContextBase& oOther) const
{
    // A pointer cast gives null on a mismatch where a reference cast would throw, so comparing
    // with another kind of context simply yields false.
    const auto* poOther = dynamic_cast<const BasicExecutionContext*>(&oOther);
    return poOther != nullptr && ExecutionContextBase::operator==(*poOther);
}

bool BasicExecutionContext::LessThan(const ExecutionContextBase& oOther) const
{
    // The order looks only at the base's fields, so it applies to any context.
    return ExecutionContextBase::operator<(oOther);
}

CVString BasicExecutionContext::GetDumpDisplayString(bool fIncludeMessage) const
{
    return contexttext::DumpDisplayString(GetContextDebugDisplayString(false), GetMessageW(),
                                          fIncludeMessage, IsLocationEmbeddedInMsg(),
                                          GetSingleLineLocationString());
}

// Does nothing, with or without the verbose flag.
void BasicExecutionContext::Dump(bool /*fVerbose*/) const {}
