// Fuzz target of the job's DEVMODE from the document's start on: an
// application's DEVMODE handed to CreateDCW (with the number of its bytes),
// then a document of one or two pages as qdhost prints it (StartDocW, each
// page a pass-through escape between StartPage and EndPage, EndDoc), through
// the print system, the core driver's renderer and the plug-in's document
// events, which carry the job's DEVMODE at StartDoc and at each page, on
// both kinds of printer. The first byte of an input chooses the printer
// (bit 0), a second page (bit 1), whether the input is written over the
// printer's merged DEVMODE or is the DEVMODE itself (bit 2), a ResetDCW with
// it between the pages (bit 3) and a new install time first (bit 4). A
// document that starts gets a job, and the context's DEVMODE never holds
// more than the bytes handed over or the driver's own.
#include "platform/gdi/gdi.h"
#include "platform/paths/windowspath.h"
#include "printsystemfuzz.h"
#include "qdcoredrv/renderer.h"

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace
{

using printsystemfuzz::Check;

/// The core driver's renderer installed for the printers' driver, once.
void InstallRenderer(HANDLE hPrinter)
{
    static const bool s_fInstalled = [hPrinter]
    {
        HMODULE hCoreDriver = platform::LoadLibrary(u"qdcoredrv.dll");
        Check(hCoreDriver != nullptr);
        auto fnInstall = reinterpret_cast<PFN_QdCoreDriverInstallRenderer>(
            platform::GetProcAddress(hCoreDriver, kQdCoreDriverInstallRenderer));
        Check(fnInstall != nullptr);
        DWORD cbNeeded = 0;
        platform::GetPrinter(hPrinter, 2, nullptr, 0, &cbNeeded);
        std::vector<BYTE> vb(cbNeeded + 1);
        Check(cbNeeded != 0 &&
              platform::GetPrinter(hPrinter, 2, vb.data(), cbNeeded, &cbNeeded) == 0);
        const auto* po = reinterpret_cast<const platform::PRINTER_INFO_2W*>(vb.data());
        fnInstall(po->pDriverName, 0);
        return true;
    }();
    (void)s_fInstalled;
}

void CheckContextDevmode(HDC hdc)
{
    const std::vector<BYTE> vbContext = platform::GetContextDevmode(hdc);
    if (vbContext.empty())
        return;
    const auto* po = reinterpret_cast<const DEVMODEW*>(vbContext.data());
    Check(vbContext.size() >= 72 &&
          static_cast<std::size_t>(po->dmSize) + po->dmDriverExtra >= vbContext.size());
}

/// Removes the job's output from the spool folder, so that a long run keeps
/// no files.
void RemoveOutput(int iJob)
{
    char achFile[32];
    std::snprintf(achFile, sizeof achFile, "%05u.ps", static_cast<unsigned>(iJob));
    const std::u16string sFile =
        platform::GetSystemDirectory() + u"\\spool\\PRINTERS\\" +
        std::u16string(achFile, achFile + std::char_traits<char>::length(achFile));
    std::filesystem::path oReal;
    std::error_code oError;
    if (platform::MapWindowsPath(sFile, oReal) == ERROR_SUCCESS)
        std::filesystem::remove(oReal, oError);
}

void PrintPage(HDC hdc, int iPage)
{
    platform::StartPage(hdc);
    const std::string sMark = "% page " + std::to_string(iPage) + "\n";
    std::vector<BYTE> vbPass(2 + sMark.size());
    vbPass[0] = static_cast<BYTE>(sMark.size());
    vbPass[1] = static_cast<BYTE>(sMark.size() >> 8);
    std::copy(sMark.begin(), sMark.end(), vbPass.begin() + 2);
    platform::ExtEscape(hdc, platform::PASSTHROUGH, static_cast<int>(vbPass.size()), vbPass.data(),
                        0, nullptr);
    platform::EndPage(hdc);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* pbData, std::size_t nSize)
{
    const std::optional<printsystemfuzz::Input> ooInput = printsystemfuzz::ReadInput(pbData, nSize);
    if (!ooInput)
        return 0;
    const std::uint8_t bFlags = ooInput->bFlags;
    InstallRenderer(ooInput->hPrinter);
    if ((bFlags & 16) != 0)
        printsystemfuzz::NewInstallTime(ooInput->hPrinter);
    // A buffer of exactly the bytes handed over, so that a read past them is
    // seen.
    const std::vector<BYTE>& vbDevmode = ooInput->vbDevmode;
    const auto* poDevmode =
        vbDevmode.empty() ? nullptr : reinterpret_cast<const DEVMODEW*>(vbDevmode.data());
    const auto cbDevmode = static_cast<DWORD>(vbDevmode.size());
    HDC hdc = platform::CreateDCW(nullptr, printsystemfuzz::kaPrinters[ooInput->iPrinter], nullptr,
                                  poDevmode, cbDevmode);
    if (hdc == nullptr)
        return 0;
    const platform::DOCINFOW oInfo{sizeof oInfo, u"Fuzz", nullptr, u"RAW", 0};
    const int iJob = platform::StartDocW(hdc, &oInfo);
    if (iJob > 0)
    {
        CheckContextDevmode(hdc);
        PrintPage(hdc, 1);
        if ((bFlags & 8) != 0)
            platform::ResetDCW(hdc, poDevmode, cbDevmode);
        if ((bFlags & 2) != 0)
            PrintPage(hdc, 2);
        CheckContextDevmode(hdc);
        platform::EndDoc(hdc);
        RemoveOutput(iJob);
    }
    platform::DeleteDC(hdc);
    return 0;
}
