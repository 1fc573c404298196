// Fuzz target of the DEVMODE that an application hands to a device context:
// CreateDCW or CreateICW with the DEVMODE and the number of its bytes
// (CREATEDCPRE carries it to the plug-in, which merges it into the job's
// DEVMODE), then a ResetDCW with it, then DeleteDC, through the print
// system, the stand-in core driver and the plug-in's document events, on
// both kinds of printer. The first byte of an input chooses the printer
// (bit 0), an information context (bit 1), whether the input is written
// over the printer's merged DEVMODE or is the DEVMODE itself (bit 2), a
// reset (bit 3) and a new install time first (bit 4). The context's DEVMODE
// never holds more than the bytes handed over or the driver's own.
#include "platform/gdi/gdi.h"
#include "printsystemfuzz.h"

#include <cstdint>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* pbData, std::size_t nSize)
{
    const std::optional<printsystemfuzz::Input> ooInput = printsystemfuzz::ReadInput(pbData, nSize);
    if (!ooInput)
        return 0;
    const std::uint8_t bFlags = ooInput->bFlags;
    const std::size_t iPrinter = ooInput->iPrinter;
    // A buffer of exactly the bytes handed over, so that a read past them is
    // seen.
    const std::vector<BYTE>& vbDevmode = ooInput->vbDevmode;
    if ((bFlags & 16) != 0)
        printsystemfuzz::NewInstallTime(ooInput->hPrinter);
    const auto* poDevmode =
        vbDevmode.empty() ? nullptr : reinterpret_cast<const DEVMODEW*>(vbDevmode.data());
    const auto cbDevmode = static_cast<DWORD>(vbDevmode.size());
    const WCHAR* pszPrinter = printsystemfuzz::kaPrinters[iPrinter];
    HDC hdc = (bFlags & 2) != 0
                  ? platform::CreateICW(nullptr, pszPrinter, nullptr, poDevmode, cbDevmode)
                  : platform::CreateDCW(nullptr, pszPrinter, nullptr, poDevmode, cbDevmode);
    if (hdc == nullptr)
        return 0;
    const std::vector<BYTE> vbContext = platform::GetContextDevmode(hdc);
    if (!vbContext.empty())
    {
        const auto* po = reinterpret_cast<const DEVMODEW*>(vbContext.data());
        printsystemfuzz::Check(vbContext.size() >= 72 &&
                               static_cast<std::size_t>(po->dmSize) + po->dmDriverExtra >=
                                   vbContext.size());
    }
    if ((bFlags & 8) != 0)
        platform::ResetDCW(hdc, poDevmode, cbDevmode);
    platform::DeleteDC(hdc);
    return 0;
}
