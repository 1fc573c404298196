// Fuzz target of the ticket merge. The input's first byte picks the scope;
// the rest is a base and a delta separated by the first NUL byte, or without
// one the delta over a fixed base and then the base under a fixed delta.
// Whatever they hold, a merge either refuses a ticket or answers one that
// reads again, over which the same delta merges to the same ticket; a
// ticket handed back as validated either leaves the result alone or puts
// back settings into a ticket that reads again.
#include "platform/printsystem/printoeminterfaces.h"
#include "platform/printsystem/printticketmerge.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <string>

namespace
{

const std::string kTicket =
    "<?xml version=\"1.0\"?><psf:PrintTicket version=\"1\" "
    "xmlns:psf=\"http://schemas.microsoft.com/windows/2003/08/printing/printschemaframework\" "
    "xmlns:psk=\"http://schemas.microsoft.com/windows/2003/08/printing/printschemakeywords\">"
    "<psf:Feature name=\"psk:PageOrientation\"><psf:Option name=\"psk:Portrait\"/></psf:Feature>"
    "<psf:Feature name=\"psk:JobStapleAllDocuments\"><psf:Option name=\"psk:None\"/></psf:Feature>"
    "</psf:PrintTicket>";

std::span<const BYTE> Bytes(const std::string& s)
{
    return {reinterpret_cast<const BYTE*>(s.data()), s.size()};
}

void Check(std::span<const BYTE> vbBase, std::span<const BYTE> vbDelta, DWORD dwScope)
{
    platform::PrintTicketMerge oMerge;
    const HRESULT hr = oMerge.Merge(vbBase, vbDelta, dwScope);
    if (hr == E_PRINTTICKET_FORMAT || hr == E_OUTOFMEMORY)
    {
        if (!oMerge.GetMergedXml().empty())
            std::abort();
        return;
    }
    if (hr != S_OK)
        std::abort();
    const std::string sMerged = oMerge.GetMergedXml();
    platform::PrintTicketMerge oAgain;
    if (sMerged.empty() || oAgain.Merge(Bytes(sMerged), vbDelta, dwScope) != S_OK ||
        oAgain.GetMergedXml() != sMerged)
        std::abort();
    std::string sPutBack;
    if (oMerge.PutBackGivenWay(vbDelta, sPutBack))
    {
        platform::PrintTicketMerge oRead;
        if (oRead.Merge(Bytes(sPutBack), {}, dwScope) != S_OK)
            std::abort();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* pbData, std::size_t cbData)
{
    if (cbData == 0 || cbData > (1u << 20))
        return 0;
    const DWORD dwScope = pbData[0] % 3;
    const std::span<const BYTE> vbRest(pbData + 1, cbData - 1);
    const auto itNul = std::find(vbRest.begin(), vbRest.end(), BYTE{0});
    if (itNul != vbRest.end())
    {
        const auto cbBase = static_cast<std::size_t>(itNul - vbRest.begin());
        Check(vbRest.first(cbBase), vbRest.subspan(cbBase + 1), dwScope);
        return 0;
    }
    Check(Bytes(kTicket), vbRest, dwScope);
    Check(vbRest, Bytes(kTicket), dwScope);
    return 0;
}
