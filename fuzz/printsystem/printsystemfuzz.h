// What the fuzz targets of the print system's DEVMODE paths share: a machine
// root of the process's own, seeded once with the sample driver package's
// two kinds of printer (one on the GDI path, one whose driver takes the XPS
// pipeline), the package's libraries loaded for the whole run (coverage of a
// library unloaded between inputs would be lost), and the input's DEVMODE as
// the application hands it over (a buffer of exactly its bytes).
#pragma once

#include "fuzzsupport.h"
#include "platform/identity/identity.h"
#include "platform/modules/moduleloader.h"
#include "platform/printsystem/documentproperties.h"
#include "platform/printsystem/printsystem.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <system_error>
#include <unistd.h>
#include <vector>

namespace printsystemfuzz
{

using qdfuzz::Check;

/// The printers of the root: the sample printer of the GDI path, and one on
/// the same driver whose capabilities make it a printer of the XPS pipeline.
inline constexpr const char16_t* kaPrinters[] = {u"Velkor Sample Printer", u"Velkor Sample XPS"};

/// The XPS printer's driver is the sample's, whose interface is the PostScript
/// core driver's: its base type is the XPS driver over PostScript (4), so that
/// the plug-in reads the core driver's options (resolutions named
/// "600x600dpi") by the PostScript table. As the XPS driver over Unidrv (8)
/// every merge after its first failed on the resolution's name.
inline constexpr const char* kXpsPrinterSeed = R"(
[printer "Velkor Sample XPS"]
"Driver"="Velkor Universal Printer Driver"
"Port"="IP_127.0.0.1"
[printerdata "Velkor Sample XPS" "PrinterDriverData"]
"vProdUID"="VKSP"
"vModelId"="Velkor Sample 4500"
"vModelVersion"="1"
"VWorkflowDLL"=dword:00000001
"vInstallCompleted"="yes"
"vBaseDriverCaps"=hex:24,04,00,00,00,00,00,00
[productmappings "Velkor Sample XPS"]
)";

/// The root, seeded by the seeding tool of the build (QD_FUZZ_QDSEED) from
/// the sample's seed (in QD_FUZZ_SEED_FOLDER) and the XPS printer; the
/// package's libraries loaded and kept. Aborts when the root cannot be made.
inline void EnsurePrintSystem()
{
    static const bool s_fReady = []
    {
        static std::filesystem::path s_oRoot;
        std::string sTemplate =
            (std::filesystem::temp_directory_path() / "qd-printsystem-fuzz-XXXXXX").string();
        if (::mkdtemp(sTemplate.data()) == nullptr)
            return false;
        s_oRoot = sTemplate;
        ::setenv("QD_MACHINE_ROOT", s_oRoot.c_str(), 1);
        std::atexit(
            []
            {
                std::error_code oError;
                std::filesystem::remove_all(s_oRoot, oError);
            });
        // The sample's seed and the files beside it, with the XPS printer.
        const std::filesystem::path oSeed = s_oRoot / "seed";
        std::filesystem::create_directories(oSeed);
        std::error_code oError;
        for (const auto& oEntry : std::filesystem::directory_iterator(QD_FUZZ_SEED_FOLDER, oError))
            if (oEntry.path().filename().string().rfind("sample", 0) == 0)
                std::filesystem::copy_file(oEntry.path(), oSeed / oEntry.path().filename(), oError);
        {
            std::ifstream oIn(oSeed / "sampleprinter.seed", std::ios::binary);
            std::string sSeed((std::istreambuf_iterator<char>(oIn)),
                              std::istreambuf_iterator<char>());
            std::ofstream(oSeed / "printers.seed", std::ios::binary) << sSeed << kXpsPrinterSeed;
        }
        const std::string sCommand = std::string("'") + QD_FUZZ_QDSEED + "' '" +
                                     (oSeed / "printers.seed").string() + "' > /dev/null";
        if (std::system(sCommand.c_str()) != 0)
            return false;
        for (const char16_t* pszModule :
             {u"qdcoredrv.dll", u"unidrvui.dll", u"ps5ui.dll", u"qdui.dll", u"qdsupport.dll",
              u"qdengine.dll", u"qdticket.dll", u"qdrender.dll", u"qdstepa.dll", u"qdlink.dll",
              u"qdschema.dll"})
            if (platform::LoadLibrary(pszModule) == nullptr)
                return false;
#ifdef QD_FUZZ_LIBFUZZER
        // Under libFuzzer the phonebook library too: the printer's
        // initialisation loads it and frees it again, and libFuzzer keeps
        // reading the coverage counters of a library it once saw. The
        // standalone driver (the dev build's replay) leaves it to the event:
        // kept there, the leak check at the end of the run (gcc's
        // LeakSanitizer) faults in its own thread while it reads the dynamic
        // thread-local storage of the process's modules.
        if (platform::LoadLibrary(u"qdphonebook.dll") == nullptr)
            return false;
#endif
        return true;
    }();
    Check(s_fReady);
}

/// An open handle of the printer, kept for the run.
inline HANDLE Printer(std::size_t iPrinter)
{
    static HANDLE s_ahPrinters[std::size(kaPrinters)] = {};
    HANDLE& rh = s_ahPrinters[iPrinter % std::size(kaPrinters)];
    if (rh == nullptr)
    {
        platform::PRINTER_DEFAULTSW oDefaults{nullptr, nullptr, platform::PRINTER_ALL_ACCESS};
        Check(platform::OpenPrinter(kaPrinters[iPrinter % std::size(kaPrinters)], &rh,
                                    &oDefaults) == 0);
    }
    return rh;
}

/// The printer's DEVMODE merged once from its default, kept for the run.
inline const std::vector<BYTE>& MergedDevmode(std::size_t iPrinter)
{
    static std::vector<BYTE> s_avbMerged[std::size(kaPrinters)];
    std::vector<BYTE>& rvb = s_avbMerged[iPrinter % std::size(kaPrinters)];
    if (rvb.empty())
    {
        HANDLE h = Printer(iPrinter);
        const LONG l = platform::DocumentProperties(h, nullptr, nullptr, 0, nullptr, 0, 0);
        Check(l > 0);
        rvb.assign(static_cast<std::size_t>(l), 0);
        Check(platform::DocumentProperties(h, nullptr, reinterpret_cast<DEVMODEW*>(rvb.data()),
                                           static_cast<DWORD>(rvb.size()), nullptr, 0,
                                           platform::DM_OUT_BUFFER) > 0);
    }
    return rvb;
}

/// The context the calls run in: an application's, or the spooler's.
inline void SetContext(bool fSpooler)
{
    platform::PrintExecutionData o;
    o.dwContext = fSpooler ? platform::PRINT_EXECUTION_CONTEXT_SPOOLER_SERVICE
                           : platform::PRINT_EXECUTION_CONTEXT_APPLICATION;
    platform::SetPrintExecutionData(o);
}

/// Gives the driver a new install time, so that the merge caches written
/// under the old one no longer answer.
inline void NewInstallTime(HANDLE hPrinter)
{
    static DWORD s_dwTime = 0x5F000000;
    ++s_dwTime;
    platform::SetPrinterDataEx(hPrinter, u"PrinterDriverData", u"txInstallTimeLo", REG_DWORD,
                               reinterpret_cast<const BYTE*>(&s_dwTime), sizeof s_dwTime);
}

/// The DEVMODE an input stands for, after its flag byte. With `fOverlay`: the
/// printer's merged DEVMODE with the input's bytes written over it from the
/// offset its first two bytes give (so that the merge's deeper steps are
/// reached); else the bytes themselves.
inline std::vector<BYTE> DevmodeOf(const std::uint8_t* pb, std::size_t cb, bool fOverlay,
                                   std::size_t iPrinter)
{
    if (!fOverlay)
        return std::vector<BYTE>(pb, pb + cb);
    std::vector<BYTE> vb = MergedDevmode(iPrinter);
    if (cb < 2)
        return vb;
    const std::size_t iAt = (std::size_t{pb[0]} << 8 | pb[1]) % vb.size();
    const std::size_t cbCopy = std::min(cb - 2, vb.size() - iAt);
    std::memcpy(vb.data() + iAt, pb + 2, cbCopy);
    return vb;
}

/// What an input's first byte and the rest stand for in both targets.
struct Input
{
    std::uint8_t bFlags = 0;      ///< the first byte
    std::size_t iPrinter = 0;     ///< bit 0: the printer
    HANDLE hPrinter = nullptr;    ///< its handle, kept for the run
    std::vector<BYTE> vbDevmode;  ///< bit 2: written over the merged DEVMODE, else the bytes
};

/// The print system made ready and the input read, in the application's
/// context (where the printer's merged DEVMODE is made); nothing for an
/// empty input.
inline std::optional<Input> ReadInput(const std::uint8_t* pbData, std::size_t nSize)
{
    EnsurePrintSystem();
    if (nSize == 0)
        return std::nullopt;
    Input o;
    o.bFlags = pbData[0];
    o.iPrinter = o.bFlags & 1;
    o.hPrinter = Printer(o.iPrinter);
    SetContext(false);
    o.vbDevmode = DevmodeOf(pbData + 1, nSize - 1, (o.bFlags & 4) != 0, o.iPrinter);
    return o;
}

}  // namespace printsystemfuzz
