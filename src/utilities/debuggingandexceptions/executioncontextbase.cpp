// Execution contexts: fields, comparison, names of the ids and the location text.
#include "utilities/debuggingandexceptions/executioncontextbase.h"

#include "utilities/debuggingandexceptions/contextidnamemap_internal.h"
#include "utilities/debuggingandexceptions/contexttext_internal.h"

#include <iterator>

namespace
{

constexpr ContextIdName s_aoExecutionContextIds[] = {
#define QD_EXECUTION_CONTEXT_ID(id, name) {id, u"" #name},
#include "utilities/debuggingandexceptions/executioncontextids.def"
#undef QD_EXECUTION_CONTEXT_ID
};
static_assert(std::size(s_aoExecutionContextIds) == 153);

/// The length of "ECIE_", which the short names leave out.
constexpr int s_iPrefixLength = 5;

ContextIdNameMap& GetIdNameMap()
{
    static ContextIdNameMap s_oMap(u"ExecutionContextIdStringMapResource", s_aoExecutionContextIds);
    return s_oMap;
}

}  // namespace

ExecutionContextBase::ExecutionContextBase(std::int32_t iContextId,
                                           const CVString& sFileWhereConstructed,
                                           const CVString& sFunctionWhereConstructed,
                                           std::int32_t iLineWhereConstructed,
                                           bool fLocationEmbeddedInMsg, const CVString& sMessage)
    : m_iContextId(iContextId),
      m_sFileWhereConstructed(sFileWhereConstructed),
      m_sFunctionWhereConstructed(sFunctionWhereConstructed),
      m_iLineWhereConstructed(iLineWhereConstructed),
      m_fLocationEmbeddedInMsg(fLocationEmbeddedInMsg),
      m_sMessage(sMessage)
{
}

ExecutionContextBase::ExecutionContextBase(const ExecutionContextBase& oOther) = default;
ExecutionContextBase& ExecutionContextBase::operator=(const ExecutionContextBase& oOther) = default;
ExecutionContextBase::~ExecutionContextBase() = default;

bool ExecutionContextBase::operator==(const ExecutionContextBase& oOther) const
{
    return m_iContextId == oOther.m_iContextId &&
           m_sFileWhereConstructed.GetView() == oOther.m_sFileWhereConstructed.GetView() &&
           m_sFunctionWhereConstructed.GetView() == oOther.m_sFunctionWhereConstructed.GetView() &&
           m_iLineWhereConstructed == oOther.m_iLineWhereConstructed &&
           m_fLocationEmbeddedInMsg == oOther.m_fLocationEmbeddedInMsg &&
           m_sMessage.GetView() == oOther.m_sMessage.GetView();
}

bool ExecutionContextBase::operator<(const ExecutionContextBase& oOther) const
{
    if (m_iContextId != oOther.m_iContextId)
        return m_iContextId < oOther.m_iContextId;
    // char16_t compares as an unsigned 16-bit unit; a prefix sorts first.
    const int iFile =
        m_sFileWhereConstructed.GetView().compare(oOther.m_sFileWhereConstructed.GetView());
    if (iFile != 0)
        return iFile < 0;
    return GetLineNumWhereConstructed() < oOther.GetLineNumWhereConstructed();
}

CVString ExecutionContextBase::GetSingleLineLocationString() const
{
    return contexttext::SingleLineLocation(m_sFileWhereConstructed, m_sFunctionWhereConstructed,
                                           GetLineNumWhereConstructed());
}

CVString ExecutionContextBase::GetContextDebugDisplayString(bool fWithPrefix) const
{
    return GetDebugDisplayString(m_iContextId, fWithPrefix, true);
}

CVString ExecutionContextBase::GetDebugDisplayString(std::int32_t iContextId, bool fWithPrefix,
                                                     bool /*fUnused*/)
{
    const char16_t* pszName = GetIdNameMap().Find(iContextId);
    if (pszName == nullptr)
        return CVString();
    return CVString(fWithPrefix ? pszName : pszName + s_iPrefixLength);
}

bool ExecutionContextBase::AssertValidContextIdType(std::int32_t iContextId)
{
    return iContextId >= ECIE_NOT_SPECIFIED && iContextId < ECIE_NO_MORE_ENUMS;
}
