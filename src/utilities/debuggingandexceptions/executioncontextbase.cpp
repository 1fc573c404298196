// Execution contexts: names of the ids.
#include "utilities/debuggingandexceptions/executioncontextbase.h"

#include "utilities/debuggingandexceptions/contextidnamemap_internal.h"

#include <iterator>

namespace
{

// Turns context ids into printable names and checks whether an id is valid. The table is generated
// from the same list as the enum, so numbers and names stay in step. A map built over it serves
// the lookups, and the member function for a context's own id goes through the static one.
constexpr ContextIdName s_aoExecutionContextIds[] = {
#define QD_EXECUTION_CONTEXT_ID(id, name) {id, u"" #name},
#include "utilities/debuggingandexceptions/executioncontextids.def"
#undef QD_EXECUTION_CONTEXT_ID
};
// Ids 31500 to 31652 make 153 entries, the end marker included. Adding an id to the list stops the
// build until this count is adjusted.
static_assert(std::size(s_aoExecutionContextIds) == 153);

/// The length of "ECIE_", which the short names leave out.
constexpr int s_iPrefixLength = 5;

ContextIdNameMap& GetIdNameMap()
{
    // Built on the first lookup and shared by all later ones.
    static ContextIdNameMap s_oMap(u"ExecutionContextIdStringMapResource", s_aoExecutionContextIds);
    return s_oMap;
}

}  // namespace

ExecutionContextBase::ExecutionContextBase(std::int32_t iContextId,
                                           const CVString& sFileWhereConstructed,
                                           const CVString& sFunctionWhereConstructed,
                                           std::int32_t iLineWhereConstructed,
                                           bool fLocationEmbeddedInMsg, const CVString& sMessage)
    : ContextRecord(iContextId, sFileWhereConstructed, sFunctionWhereConstructed,
                    iLineWhereConstructed, fLocationEmbeddedInMsg, sMessage)
{
}

ExecutionContextBase::ExecutionContextBase(const ExecutionContextBase& oOther) = default;
ExecutionContextBase& ExecutionContextBase::operator=(const ExecutionContextBase& oOther) = default;
ExecutionContextBase::~ExecutionContextBase() = default;

CVString ExecutionContextBase::GetContextDebugDisplayString(bool fWithPrefix) const
{
    return GetDebugDisplayString(GetRecordedContextId(), fWithPrefix, true);
}

CVString ExecutionContextBase::GetDebugDisplayString(std::int32_t iContextId, bool fWithPrefix,
                                                     bool /*fUnused*/)
{
    const char16_t* pszName = GetIdNameMap().Find(iContextId);
    if (pszName == nullptr)
        return CVString();
    // Skipping five characters turns "ECIE_OEMDM_MERGE" into "OEMDM_MERGE", so each name in the
    // list must begin with that prefix.
    return CVString(fWithPrefix ? pszName : pszName + s_iPrefixLength);
}

bool ExecutionContextBase::AssertValidContextIdType(std::int32_t iContextId)
{
    // The end marker 31652 has a name but is refused here; 31651 is the last id accepted.
    return iContextId >= ECIE_NOT_SPECIFIED && iContextId < ECIE_NO_MORE_ENUMS;
}
