// Feeds the per-user default DEVMODE, the user's own registry value
// "Printers\DevModePerUser" named after the printer, to the printer facade's
// reader of it: the answer is either the printer's default DEVMODE or the
// value's own bytes, as many as its sizes say and never more than it holds
// (the print system pads a value shorter than a DEVMODE with zeros).
#include "environment/printer.h"
#include "fuzzmachineroot.h"
#include "fuzzsupport.h"
#include "platform/printsystem/printsystem.h"
#include "platform/registry/iregistrystore.h"
#include "platform/testing/printsystemseed.h"
#include "utilities/debuggingandexceptions/velkorexceptionclasses.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>
#include <string>
#include <vector>

namespace
{

using qdfuzz::Check;

constexpr const char16_t* kPrinter = u"Fuzzed User";

/// The printer's default DEVMODE: a public part and 16 bytes of its own.
std::vector<BYTE> SystemDefault()
{
    std::vector<BYTE> vb(sizeof(DEVMODEW) + 16, 0x5A);
    auto* po = reinterpret_cast<DEVMODEW*>(vb.data());
    po->dmSize = sizeof(DEVMODEW);
    po->dmDriverExtra = 16;
    return vb;
}

/// The printer, seeded once, with its default DEVMODE; a handle kept open.
HANDLE FuzzedPrinter()
{
    static const HANDLE s_h = []
    {
        std::string sError;
        Check(
            platform::SeedPrintSystem("[driver \"D\"]\n\"Driver\"=\"d.dll\"\n"
                                      "\"Data File\"=\"d.gpd\"\n\"Configuration File\"=\"d.dll\"\n"
                                      "[printer \"Fuzzed User\"]\n\"Driver\"=\"D\"\n"
                                      "\"Port\"=\"FILE:\"\n",
                                      sError) == 0);
        platform::PRINTER_DEFAULTSW oDefaults{nullptr, nullptr, platform::PRINTER_ALL_ACCESS};
        HANDLE h = nullptr;
        Check(platform::OpenPrinter(kPrinter, &h, &oDefaults) == 0);
        std::vector<BYTE> vb = SystemDefault();
        platform::PRINTER_INFO_8W oInfo{reinterpret_cast<DEVMODEW*>(vb.data())};
        Check(platform::SetPrinter(h, 8, reinterpret_cast<const BYTE*>(&oInfo), 0) == 0);
        return h;
    }();
    return s_h;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* pbData, std::size_t nSize)
{
    qdfuzz::EnsureMachineRoot("userdevmode");
    const HANDLE h = FuzzedPrinter();
    Check(platform::IRegistryStore::Default().SetValue(
              u"HKEY_CURRENT_USER\\Printers\\DevModePerUser", kPrinter, REG_BINARY,
              std::span<const std::uint8_t>(pbData, nSize)) == 0);
    ByteBuffer oDevmode;
    try
    {
        oDevmode = Printer::GetRawUserDefaultDevmode(h);
    }
    catch (const ExceptionPrinterFailure&)
    {
        return 0;  // a DEVMODE of no bytes
    }
    const std::vector<BYTE> vbSystem = SystemDefault();
    if (oDevmode.size() == vbSystem.size() &&
        std::equal(oDevmode.begin(), oDevmode.end(), vbSystem.begin()))
        return 0;
    const std::size_t cbHeld = std::max(nSize, sizeof(DEVMODEW));
    Check(oDevmode.size() <= cbHeld);
    const std::size_t cbFromInput = std::min(oDevmode.size(), nSize);
    Check(std::equal(oDevmode.begin(), oDevmode.begin() + static_cast<std::ptrdiff_t>(cbFromInput),
                     pbData));
    return 0;
}
