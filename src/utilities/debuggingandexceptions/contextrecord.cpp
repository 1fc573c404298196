// The fields of a context: comparison and the location text.
#include "utilities/debuggingandexceptions/contextrecord.h"

#include "utilities/debuggingandexceptions/contexttext_internal.h"

// Holds what a context knows about the place that opened it, and compares and prints that.
// Equality covers all six fields, while the order uses id, file and line, so "neither is less"
// does not mean "equal". The location text is put together by `contexttext`, which both context
// families share.
ContextRecord::ContextRecord(std::int32_t iContextId, const CVString& sFileWhereConstructed,
                             const CVString& sFunctionWhereConstructed,
                             std::int32_t iLineWhereConstructed, bool fLocationEmbeddedInMsg,
                             const CVString& sMessage)
    : m_iContextId(iContextId),
      m_sFileWhereConstructed(sFileWhereConstructed),
      m_sFunctionWhereConstructed(sFunctionWhereConstructed),
      m_iLineWhereConstructed(iLineWhereConstructed),
      m_fLocationEmbeddedInMsg(fLocationEmbeddedInMsg),
      m_sMessage(sMessage)
{
}

ContextRecord::ContextRecord(const ContextRecord& oOther) = default;
ContextRecord& ContextRecord::operator=(const ContextRecord& oOther) = default;
ContextRecord::~ContextRecord() = default;

// Strings are compared by content and exactly, so file names that differ only in case make two
// records unequal.
bool ContextRecord::operator==(const ContextRecord& oOther) const
{
    return m_iContextId == oOther.m_iContextId &&
           m_sFileWhereConstructed.GetView() == oOther.m_sFileWhereConstructed.GetView() &&
           m_sFunctionWhereConstructed.GetView() == oOther.m_sFunctionWhereConstructed.GetView() &&
           m_iLineWhereConstructed == oOther.m_iLineWhereConstructed &&
           m_fLocationEmbeddedInMsg == oOther.m_fLocationEmbeddedInMsg &&
           m_sMessage.GetView() == oOther.m_sMessage.GetView();
}

bool ContextRecord::operator<(const ContextRecord& oOther) const
{
    // The id ranks first; file and line are consulted only among records with the same id.
    if (m_iContextId != oOther.m_iContextId)
        return m_iContextId < oOther.m_iContextId;
    // char16_t compares as an unsigned 16-bit unit; a prefix sorts first.
    const int iFile =
        m_sFileWhereConstructed.GetView().compare(oOther.m_sFileWhereConstructed.GetView());
    if (iFile != 0)
        return iFile < 0;
    // The unsigned getter is used, so a stored line of -1 counts as 4294967295 and sorts after
    // every non-negative line.
    return GetLineNumWhereConstructed() < oOther.GetLineNumWhereConstructed();
}

CVString ContextRecord::GetSingleLineLocationString() const
{
    // The location is returned even when `m_fLocationEmbeddedInMsg` is set;
    // `contexttext::DumpDisplayString` is what leaves it out in that case.
    return contexttext::SingleLineLocation(m_sFileWhereConstructed, m_sFunctionWhereConstructed,
                                           GetLineNumWhereConstructed());
}
