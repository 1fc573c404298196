// Fuzz target of the print system's forms as the driver reads them: the
// input is the forms the print system keeps beside its built-in ones (the
// values of its "Forms" key, which an administrator's programs write), and
// the driver is asked what an application asks of it: the paper numbers,
// names or sizes (DeviceCapabilities) and a merge of a DEVMODE that names a
// form by number and by name (DocumentProperties), on both kinds of printer.
// The input: one flag byte (bit 0: the printer; bit 1: a new install time
// first, so that what the driver keeps of the forms is read again; bits 2-3:
// the paper numbers, names or sizes), one byte of the DEVMODE's paper
// number, then forms, each a name-length byte, that many bytes (one unit
// each; 0x80 and above the unit 0x100 more) and the value's bytes, 28 for a
// whole form (size, imageable area, flags) or the rest when fewer are left.
// Whatever the forms hold, the capability's array fits the count the driver
// gave, and the merge answers a DEVMODE that fits its buffer.
#include "platform/registry/registryapi.h"
#include "printsystemfuzz.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace
{

using printsystemfuzz::Check;

constexpr std::u16string_view kFormsKey = u"SYSTEM\\CurrentControlSet\\Control\\Print\\Forms";

void WriteForms(const std::uint8_t* pb, const std::uint8_t* pbEnd, std::u16string& sFirstName)
{
    platform::RegistryDeleteTree(HKEY_LOCAL_MACHINE, kFormsKey);
    HKEY hForms = nullptr;
    Check(platform::RegistryCreateKey(HKEY_LOCAL_MACHINE, kFormsKey, 0, platform::KEY_ALL_ACCESS,
                                      &hForms, nullptr) == ERROR_SUCCESS);
    while (pb < pbEnd)
    {
        const std::uint8_t bLength = *pb++;
        const std::size_t cchName =
            std::min<std::size_t>(bLength, static_cast<std::size_t>(pbEnd - pb));
        std::u16string sName;
        for (std::size_t i = 0; i < cchName; ++i, ++pb)
            sName.push_back(*pb < 0x80 ? *pb : static_cast<char16_t>(0x100 + *pb));
        const std::size_t cbValue = std::min<std::size_t>(28, static_cast<std::size_t>(pbEnd - pb));
        platform::RegistrySetValue(hForms, sName, REG_BINARY, pb, static_cast<DWORD>(cbValue));
        pb += cbValue;
        if (sFirstName.empty())
            sFirstName = sName;
    }
    platform::RegistryCloseKey(hForms);
}

/// A capability's count, then its array in a buffer of exactly that many
/// elements; the answer with the buffer is the same count.
void AskCapability(const WCHAR* pszPrinter, WORD wCapability, std::size_t cbElement)
{
    const LONG lCount =
        platform::DeviceCapabilities(pszPrinter, wCapability, nullptr, 0, nullptr, 0);
    if (lCount <= 0)
        return;
    Check(lCount < 100000);
    std::vector<BYTE> vb(static_cast<std::size_t>(lCount) * cbElement);
    const LONG lFilled = platform::DeviceCapabilities(pszPrinter, wCapability, vb.data(),
                                                      static_cast<DWORD>(vb.size()), nullptr, 0);
    Check(lFilled == lCount);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* pbData, std::size_t nSize)
{
    printsystemfuzz::EnsurePrintSystem();
    if (nSize < 2)
        return 0;
    const std::uint8_t bFlags = pbData[0];
    const std::size_t iPrinter = bFlags & 1;
    HANDLE hPrinter = printsystemfuzz::Printer(iPrinter);
    printsystemfuzz::SetContext(false);
    // The printer's merged DEVMODE is made before the forms change.
    std::vector<BYTE> vbDevmode = printsystemfuzz::MergedDevmode(iPrinter);
    std::u16string sFirstName;
    WriteForms(pbData + 2, pbData + nSize, sFirstName);
    if ((bFlags & 2) != 0)
        printsystemfuzz::NewInstallTime(hPrinter);

    const WCHAR* pszPrinter = printsystemfuzz::kaPrinters[iPrinter];
    // One capability an input: each asks the driver for a data model.
    static constexpr WORD s_awCapabilities[] = {2, 16,
                                                3};  // DC_PAPERS, DC_PAPERNAMES, DC_PAPERSIZE
    static constexpr std::size_t s_acbElements[] = {sizeof(WORD), 64 * sizeof(WCHAR),
                                                    sizeof(POINT)};
    const std::size_t iCapability = ((bFlags >> 2) & 3) % 3;
    AskCapability(pszPrinter, s_awCapabilities[iCapability], s_acbElements[iCapability]);

    auto* poIn = reinterpret_cast<DEVMODEW*>(vbDevmode.data());
    poIn->dmPaperSize = static_cast<std::int16_t>(pbData[1]);
    std::fill(std::begin(poIn->dmFormName), std::end(poIn->dmFormName), u'\0');
    std::copy_n(sFirstName.begin(), std::min<std::size_t>(sFirstName.size(), 31), poIn->dmFormName);
    poIn->dmFields |= DM_PAPERSIZE | DM_FORMNAME;
    const LONG lSize = platform::DocumentProperties(hPrinter, nullptr, nullptr, 0, nullptr, 0, 0);
    Check(lSize > 0);
    std::vector<BYTE> vbOut(static_cast<std::size_t>(lSize), 0);
    if (platform::DocumentProperties(hPrinter, nullptr, reinterpret_cast<DEVMODEW*>(vbOut.data()),
                                     static_cast<DWORD>(vbOut.size()), poIn,
                                     static_cast<DWORD>(vbDevmode.size()),
                                     platform::DM_IN_BUFFER | platform::DM_OUT_BUFFER) > 0)
    {
        const auto* poOut = reinterpret_cast<const DEVMODEW*>(vbOut.data());
        Check(static_cast<std::size_t>(poOut->dmSize) + poOut->dmDriverExtra <= vbOut.size());
    }
    return 0;
}
