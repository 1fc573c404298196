// A machine root of the benchmark program's own, seeded once, for the
// benchmarks that need printers of the print system.
#pragma once

#include "common/benchroot.h"
#include "environment/printer.h"
#include "platform/registry/iregistrystore.h"
#include "platform/testing/printsystemseed.h"
#include "support/testfolder.h"

#include <cstdlib>
#include <string>
#include <string_view>

namespace bench
{

/// A minimal driver and its printer "Office" on the file port.
inline constexpr std::string_view kOfficeSeed = R"([driver "D"]
"Driver"="d.dll"
[printer "Office"]
"Driver"="D"
"Port"="FILE:"
)";

/// Points the process at a fresh machine root named after `pszName` and
/// seeds `sSeed` into its print system.
inline void SeedBenchRoot(const char* pszName, std::string_view sSeed = kOfficeSeed)
{
    UseOwnMachineRootUnlessSet();
    const std::string sRoot = testfolder::FreshFolder(pszName).string();
    setenv("QD_MACHINE_ROOT", sRoot.c_str(), 1);
    platform::IRegistryStore::ReopenForTesting();
    std::string sError;
    platform::SeedPrintSystem(sSeed, sError);
}

/// The printer "Office" in a fresh machine root named after `pszName`,
/// opened once for the program, as the libraries open it.
inline Printer& OfficePrinter(const char* pszName)
{
    static Printer* s_poPrinter = [pszName]
    {
        SeedBenchRoot(pszName);
        static Printer s_oPrinter(u"Office", true);
        return &s_oPrinter;
    }();
    return *s_poPrinter;
}

}  // namespace bench
