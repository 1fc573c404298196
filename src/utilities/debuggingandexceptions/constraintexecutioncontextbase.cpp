// Constraint execution contexts: names of the group ids and the comment text.
#include "utilities/debuggingandexceptions/constraintexecutioncontextbase.h"

#include "utilities/debuggingandexceptions/contextidnamemap_internal.h"

#include <iterator>

namespace
{

// Gives constraint contexts their names and their comment text. The table of ids and names is
// generated from the .def list and served by one shared map, which both text functions search;
// they can leave out the common prefix, and an id that is not found gives an empty string. The
// constructors only pass the recorded data on to ContextRecord.
constexpr ContextIdName s_aoConstraintContextIds[] = {
#define QD_CONSTRAINT_EXECUTION_CONTEXT_ID(id, name) {id, u"" #name},
#include "utilities/debuggingandexceptions/constraintexecutioncontextids.def"
#undef QD_CONSTRAINT_EXECUTION_CONTEXT_ID
};
// Stops the build when the .def list grows or shrinks, so that this count has to be changed
// deliberately along with it.
static_assert(std::size(s_aoConstraintContextIds) == 15);

/// The length of "CECIE_", which the short names leave out.
constexpr int s_iPrefixLength = 6;

// The map is built on the first call and then shared by all contexts; C++ makes that first
// construction thread-safe.
ContextIdNameMap& GetIdNameMap()
{
    static ContextIdNameMap s_oMap(u"ConstraintExecutionContextIdStringMapResource",
                                   s_aoConstraintContextIds);
    return s_oMap;
}

}  // namespace

ConstraintExecutionContextBase::ConstraintExecutionContextBase(
    std::int32_t iContextId, const CVString& sFileWhereConstructed,
    const CVString& sFunctionWhereConstructed, std::int32_t iLineWhereConstructed,
    bool fLocationEmbeddedInMsg, const CVString& sMessage)
    : ContextRecord(iContextId, sFileWhereConstructed, sFunctionWhereConstructed,
                    iLineWhereConstructed, fLocationEmbeddedInMsg, sMessage)
{
}

ConstraintExecutionContextBase::ConstraintExecutionContextBase(std::int32_t iContextId,
                                                               const CVString& sMessage)
    : ConstraintExecutionContextBase(iContextId, CVString(), CVString(), 0, false, sMessage)
{
}

ConstraintExecutionContextBase::ConstraintExecutionContextBase(
    const ConstraintExecutionContextBase& oOther) = default;
ConstraintExecutionContextBase& ConstraintExecutionContextBase::operator=(
    const ConstraintExecutionContextBase& oOther) = default;
ConstraintExecutionContextBase::~ConstraintExecutionContextBase() = default;

CVString ConstraintExecutionContextBase::GetContextDebugDisplayString(bool fWithPrefix) const
{
    return GetDebugDisplayString(GetRecordedContextId(), fWithPrefix, true);
}

CVString ConstraintExecutionContextBase::GetDebugDisplayString(std::int32_t iContextId,
                                                               bool fWithPrefix, bool /*fUnused*/)
{
    const char16_t* pszName = GetIdNameMap().Find(iContextId);
    if (pszName == nullptr)
        return CVString();
    // Moves the pointer past the first six characters, so CECIE_NOT_SPECIFIED would be shown as
    // NOT_SPECIFIED. Each name in the list must therefore start with the prefix.
    return CVString(fWithPrefix ? pszName : pszName + s_iPrefixLength);
}

// Names the id that is passed in, not the recorded one, but takes the message from this context.
CVString ConstraintExecutionContextBase::GetContextAndMessage(std::int32_t iContextId,
                                                              bool fWithPrefix,
                                                              bool /*fUnused*/) const
{
    const char16_t* pszName = GetIdNameMap().Find(iContextId);
    // An unknown id drops the message as well, not just the name.
    if (pszName == nullptr)
        return CVString();
    // With the prefix a message of blanks counts as none; without it only an
    // empty message does.
    const bool fShowMessage = fWithPrefix ? !GetMessageW().IsBlank() : !GetMessageW().IsEmpty();
    CVString sText(fWithPrefix ? pszName : pszName + s_iPrefixLength);
    // For the name CECIE_NOT_SPECIFIED and the message "x", the text without prefix is
    // "NOT_SPECIFIED::COMMENT:: x". A message of two blanks would be added there too, but left out
    // when the prefix is shown.
    if (fShowMessage)
    {
        sText += u"::COMMENT:: ";
        sText += GetMessageW();
    }
    return sText;
}

bool ConstraintExecutionContextBase::AssertValidContextIdType(std::int32_t iContextId)
{
    // The upper bound is an end marker and is itself refused. This tests the range only and does
    // not search the name table.
    return iContextId >= CECIE_NOT_SPECIFIED && iContextId < CECIE_NO_MORE_ENUMS;
}
