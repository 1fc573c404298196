// Fuzz target of the DEVMODE merge as applications and the spooler ask for
// it: DocumentProperties (DM_IN_BUFFER | DM_OUT_BUFFER) through the print
// system, the stand-in core driver and the plug-in, on both kinds of printer.
// The first byte of an input chooses the printer (bit 0), the spooler's
// context (bit 1), whether the input is written over the printer's merged
// DEVMODE or is the DEVMODE itself (bit 2), and whether the driver gets a
// new install time first (bit 3), so that the merge caches do not answer
// every merge. A merge that answers gives a DEVMODE that fits its buffer and
// merges again.
#include "printsystemfuzz.h"

#include <cstdint>
#include <vector>

namespace
{

using printsystemfuzz::Check;

void Merge(HANDLE hPrinter, const std::vector<BYTE>& vbIn)
{
    const LONG lSize = platform::DocumentProperties(hPrinter, nullptr, nullptr, 0, nullptr, 0, 0);
    Check(lSize > 0);
    std::vector<BYTE> vbOut(static_cast<std::size_t>(lSize), 0);
    // A buffer of exactly the input's bytes, so that a read past them is
    // seen.
    std::vector<BYTE> vbExact(vbIn);
    const LONG lResult = platform::DocumentProperties(
        hPrinter, nullptr, reinterpret_cast<DEVMODEW*>(vbOut.data()),
        static_cast<DWORD>(vbOut.size()),
        vbExact.empty() ? nullptr : reinterpret_cast<const DEVMODEW*>(vbExact.data()),
        static_cast<DWORD>(vbExact.size()), platform::DM_IN_BUFFER | platform::DM_OUT_BUFFER);
    if (lResult <= 0)
        return;
    const auto* poOut = reinterpret_cast<const DEVMODEW*>(vbOut.data());
    Check(static_cast<std::size_t>(poOut->dmSize) + poOut->dmDriverExtra <= vbOut.size());
    std::vector<BYTE> vbAgain(vbOut.size(), 0);
    Check(platform::DocumentProperties(
              hPrinter, nullptr, reinterpret_cast<DEVMODEW*>(vbAgain.data()),
              static_cast<DWORD>(vbAgain.size()), poOut, static_cast<DWORD>(vbOut.size()),
              platform::DM_IN_BUFFER | platform::DM_OUT_BUFFER) > 0);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* pbData, std::size_t nSize)
{
    // The merged DEVMODE is made in the application's context first.
    const std::optional<printsystemfuzz::Input> ooInput = printsystemfuzz::ReadInput(pbData, nSize);
    if (!ooInput)
        return 0;
    if ((ooInput->bFlags & 8) != 0)
        printsystemfuzz::NewInstallTime(ooInput->hPrinter);
    printsystemfuzz::SetContext((ooInput->bFlags & 2) != 0);
    Merge(ooInput->hPrinter, ooInput->vbDevmode);
    printsystemfuzz::SetContext(false);
    return 0;
}
