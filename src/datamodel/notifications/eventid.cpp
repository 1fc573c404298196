// EventId: names of the events.
#include "datamodel/notifications/eventid.h"

#include <algorithm>
#include <iterator>

namespace
{

struct EventName
{
    std::int32_t iNumber;
    const char16_t* pszName;
};

constexpr EventName s_aEventNames[] = {
#define QD_EVENT_ROW(name, number) {number, u"" #name},
#include "datamodel/notifications/eventids.def"
#undef QD_EVENT_ROW
};

}  // namespace

CVString EventId::GetDebugDisplayString(DataModelIds::EventEnum eEvent)
{
    // The rows are in increasing number order, with gaps where numbers are unused.
    const auto* it = std::lower_bound(
        std::begin(s_aEventNames), std::end(s_aEventNames), static_cast<std::int32_t>(eEvent),
        [](const EventName& oRow, std::int32_t iNumber) { return oRow.iNumber < iNumber; });
    if (it == std::end(s_aEventNames) || it->iNumber != eEvent)
        return CVString(u"UNKNOWN!");
    return CVString(it->pszName);
}

CVString EventId::GetDumpDisplayString() const
{
    return CVString::Format(u"EventId: %s", GetDebugDisplayString(m_eEvent));
}
