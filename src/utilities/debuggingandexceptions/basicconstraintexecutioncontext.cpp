// The concrete constraint execution context.
#include "utilities/debuggingandexceptions/basicconstraintexecutioncontext.h"

#include "utilities/debuggingandexceptions/contexttext_internal.h"

// Passes construction, copying and comparison on to the constraint context base, and adds what
// needs the concrete type: cloning, a type check in the polymorphic equality, and the printed
// text. That text is put together by the shared contexttext helper from the recorded id's short
// name, the message and the location.
BasicConstraintExecutionContext::BasicConstraintExecutionContext(
    std::int32_t iContextId, const CVString& sFileWhereConstructed,
    const CVString& sFunctionWhereConstructed, std::int32_t iLineWhereConstructed,
    bool fLocationEmbeddedInMsg, const CVString& sMessage)
    : ConstraintExecutionContextBase(iContextId, sFileWhereConstructed, sFunctionWhereConstructed,
                                     iLineWhereConstructed, fLocationEmbeddedInMsg, sMessage)
{
}

BasicConstraintExecutionContext::BasicConstraintExecutionContext(std::int32_t iContextId,
                                                                 const CVString& sMessage)
    : ConstraintExecutionContextBase(iContextId, sMessage)
{
}

BasicConstraintExecutionContext::BasicConstraintExecutionContext(
    const BasicConstraintExecutionContext& oOther) = default;
BasicConstraintExecutionContext& BasicConstraintExecutionContext::operator=(
    const BasicConstraintExecutionContext& oOther) = default;
BasicConstraintExecutionContext::~BasicConstraintExecutionContext() = default;

// Copies through the concrete type, so nothing is sliced off; the caller owns the copy.
std::unique_ptr<ConstraintExecutionContextBase> BasicConstraintExecutionContext::Clone() const
{
    return std::make_unique<BasicConstraintExecutionContext>(*this);
}

bool BasicConstraintExecutionContext::IsEqual(const ConstraintExecutionContextBase& oOther) const
{
    // The cast gives null for another concrete type, so such contexts are unequal even when their
    // base fields match.
    const auto* poOther = dynamic_cast<const BasicConstraintExecutionContext*>(&oOther);
    return poOther != nullptr && ConstraintExecutionContextBase::operator==(*poOther);
}

bool BasicConstraintExecutionContext::LessThan(const ConstraintExecutionContextBase& oOther) const
{
    // No cast is needed here, because the order uses the base's comparison alone.
    return ConstraintExecutionContextBase::operator<(oOther);
}

CVString BasicConstraintExecutionContext::GetDumpDisplayString(bool fIncludeMessage) const
{
    // False asks for the id's name without its "CECIE_" prefix.
    return contexttext::DumpDisplayString(GetContextDebugDisplayString(false), GetMessageW(),
                                          fIncludeMessage, IsLocationEmbeddedInMsg(),
                                          GetSingleLineLocationString());
}

// Writes nothing, whatever the flag.
void BasicConstraintExecutionContext::Dump(bool /*fVerbose*/) const {}
