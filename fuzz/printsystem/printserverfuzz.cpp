// Fuzz target of a print server's store as a connection reads it
// (AddPrinterConnection): the input is the server's store, in the print
// system's seed form (drivers, printers, printer data), seeded into the
// machine root of the server "\\fuzzhost" below this machine's root, whose
// driver folder holds the usual driver files. Whatever the store names, a
// connection copies files only into this machine's driver folder: no file
// appears anywhere else in this machine's root.
#include "fuzzmachineroot.h"
#include "fuzzsupport.h"
#include "platform/paths/machineroot.h"
#include "platform/paths/windowspath.h"
#include "platform/printsystem/printserver.h"
#include "platform/registry/iregistrystore.h"
#include "platform/testing/printsystemseed.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <system_error>

namespace
{

constexpr const char16_t* kDriverFolder = u"C:\\Windows\\System32\\spool\\DRIVERS\\x64\\3";

void Switch(const std::filesystem::path& oRoot)
{
    setenv("QD_MACHINE_ROOT", oRoot.c_str(), 1);
    platform::IRegistryStore::ReopenForTesting();
}

std::filesystem::path Real(std::u16string_view sPath)
{
    std::filesystem::path o;
    qdfuzz::Check(platform::MapWindowsPath(sPath, o) == ERROR_SUCCESS);
    return o;
}

/// Every regular file of the client's root outside the servers' roots.
std::set<std::filesystem::path> ClientFiles(const std::filesystem::path& oRoot)
{
    std::set<std::filesystem::path> oFiles;
    std::error_code oError;
    for (auto it = std::filesystem::recursive_directory_iterator(oRoot, oError);
         !oError && it != std::filesystem::recursive_directory_iterator(); it.increment(oError))
    {
        if (it->path() == oRoot / "servers")
        {
            it.disable_recursion_pending();
            continue;
        }
        if (it->is_regular_file())
            oFiles.insert(it->path());
    }
    return oFiles;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* pbData, std::size_t nSize)
{
    qdfuzz::EnsureMachineRoot("printserver");
    static const std::filesystem::path s_oClient = platform::GetMachineRoot();
    static const std::filesystem::path s_oServer = s_oClient / "servers" / "fuzzhost";
    static const std::filesystem::path s_oClientDrivers = Real(kDriverFolder);
    static const std::set<std::filesystem::path> s_oBefore = ClientFiles(s_oClient);

    // A fresh server for each input, with the driver files a store names.
    std::error_code oError;
    std::filesystem::remove_all(s_oServer, oError);
    std::filesystem::create_directories(s_oServer, oError);
    Switch(s_oServer);
    std::string sError;
    platform::SeedPrintSystem(std::string_view(reinterpret_cast<const char*>(pbData), nSize),
                              sError);
    const std::filesystem::path oServerDrivers = Real(kDriverFolder);
    std::filesystem::create_directories(oServerDrivers, oError);
    for (const char* psz : {"qdrender.dll", "qd.gpd", "qdui.dll", "qdsupport.dll"})
        std::ofstream(oServerDrivers / psz, std::ios::binary) << "server copy of " << psz;
    Switch(s_oClient);

    for (const char16_t* pszName : {u"\\\\fuzzhost\\Lobby", u"\\\\fuzzhost\\Lobby Printer"})
        platform::AddPrinterConnection(pszName);

    for (const std::filesystem::path& o : ClientFiles(s_oClient))
    {
        if (s_oBefore.count(o) != 0)
            continue;
        const std::filesystem::path oRelative = o.lexically_relative(s_oClientDrivers);
        const bool bInDrivers =
            !oRelative.empty() && oRelative.begin()->string() != ".." && !oRelative.is_absolute();
        // The registry store's own files.
        const std::filesystem::path oInRoot = o.lexically_relative(s_oClient);
        const bool bStore = !oInRoot.empty() && *oInRoot.begin() == "registry";
        if (!bInDrivers && !bStore)
            std::fprintf(stderr, "a file outside the driver folder: %s\n", o.c_str());
        qdfuzz::Check(bInDrivers || bStore);
    }
    return 0;
}
