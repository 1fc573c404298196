// Tests of a printer reached through a print server: a connection made from
// a second machine root that plays the server, seen through `Printer`.
#include "environment/printer.h"
#include "platform/paths/machineroot.h"
#include "platform/paths/windowspath.h"
#include "platform/printsystem/printserver.h"
#include "platform/registry/iregistrystore.h"
#include "platform/testing/printsystemseed.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace
{

std::u16string Text(const CVString& s)
{
    return std::u16string(s.GetString(), static_cast<std::size_t>(s.GetLength()));
}

void Switch(const std::filesystem::path& oRoot)
{
    setenv("QD_MACHINE_ROOT", oRoot.c_str(), 1);
    platform::IRegistryStore::ReopenForTesting();
}

TEST(PrinterConnectionTest, AConnectionIsRemoteAndAnswersItsServerAndTheServersData)
{
    const std::filesystem::path oClient = platform::GetMachineRoot();
    ASSERT_FALSE(oClient.empty());
    const std::filesystem::path oServer = oClient / "servers" / "printhost";
    std::filesystem::create_directories(oServer);
    Switch(oServer);
    std::string sError;
    EXPECT_EQ(platform::SeedPrintSystem(R"([driver "S"]
"Driver"="s.dll"
"Data File"="s.gpd"
"Configuration File"="s.dll"
[printer "Hall"]
"Driver"="S"
"Port"="LPT1:"
"Share Name"="hall"
"Attributes"=dword:00000048
[printerdata "Hall" "PrinterDriverData"]
"vProdUID"="WXYZ"
)",
                                        sError),
              0u)
        << sError;
    Switch(oClient);
    // The driver's files were never put on the server.
    ASSERT_EQ(platform::AddPrinterConnection(u"\\\\printhost\\hall"), ERROR_FILE_NOT_FOUND);

    Switch(oServer);
    for (auto s : {"s.dll", "s.gpd"})
    {
        std::filesystem::path o;
        ASSERT_EQ(
            platform::MapWindowsPath(platform::GetPrinterDriverDirectory() + u"\\3\\" +
                                         std::u16string(s, s + std::char_traits<char>::length(s)),
                                     o),
            ERROR_SUCCESS);
        std::filesystem::create_directories(o.parent_path());
        std::ofstream(o) << s;
    }
    Switch(oClient);
    ASSERT_EQ(platform::AddPrinterConnection(u"\\\\printhost\\hall"), ERROR_SUCCESS);

    Printer oPrinter(u"\\\\printhost\\Hall", false);
    ASSERT_TRUE(oPrinter.IsValidHandle());
    EXPECT_TRUE(oPrinter.IsRemotePrinterConnection());
    EXPECT_EQ(Text(oPrinter.GetPrinterProductUniqueIdFromIniFile()), u"WXYZ");
    CVString sAddress, sKind;
    EXPECT_TRUE(oPrinter.GetPrinterIPOrHostFromPort(oPrinter.GetPrinterHandle(), sAddress, sKind));
    EXPECT_EQ(Text(sAddress), u"printhost");
}

}  // namespace
