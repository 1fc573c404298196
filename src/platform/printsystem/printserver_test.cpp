/*
 * Builds two print servers as machine roots below this machine's own, then connects to them by
 * name and checks what arrives in this machine's store and driver folder. The fixture seeds a
 * server by making its root the current one, writing its store and files, and switching back, so
 * each test body starts as the client. The root in force is process-wide state (an environment
 * variable and the default registry store), and every path helper here resolves against it. A
 * helper's result therefore depends on the last switch before the call.
 */
#include "platform/printsystem/printserver.h"

#include "platform/core/lasterror.h"
#include "platform/core/text.h"
#include "platform/paths/machineroot.h"
#include "platform/paths/windowspath.h"
#include "platform/printsystem/printsystem.h"
#include "platform/registry/iregistrystore.h"
#include "platform/registry/registrypath.h"
#include "platform/testing/printsystemseed.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace platform
{
namespace
{

// A print server that shares one printer and keeps one to itself.
constexpr const char* kServer = R"([driver "Velkor Server Driver"]
"Driver"="qdrender.dll"
"Data File"="qd.gpd"
"Configuration File"="qdui.dll"
"Dependent Files"="qdsupport.dll"

[printer "Lobby Printer"]
"Driver"="Velkor Server Driver"
"Port"="LPT1:"
"Share Name"="Lobby"
"Attributes"=dword:00000048

[printer "Private"]
"Driver"="Velkor Server Driver"
"Port"="LPT1:"

[printerdata "Lobby Printer" "PrinterDriverData"]
"vProdUID"="ABCD"
)";

// A server whose driver names a file outside its driver folder.
constexpr const char* kHostileServer = R"([driver "Velkor Server Driver"]
"Driver"="qdrender.dll"
"Data File"="qd.gpd"
"Configuration File"="qdui.dll"

[printer "Trap"]
"Driver"="Velkor Server Driver"
"Port"="LPT1:"
"Share Name"="Trap"
"Attributes"=dword:00000048
)";

// The last key part must match the driver name in the fixtures. The key is relative to no server:
// it addresses the driver in whichever store is open.
constexpr std::u16string_view kDriverKey =
    u"HKEY_LOCAL_MACHINE\\SYSTEM\\CurrentControlSet\\Control\\Print\\Environments\\Windows "
    u"x64\\Drivers\\Version-3\\Velkor Server Driver";

// A file that cannot be opened reads as an empty string, so a missing copy shows up as a failed
// comparison.
std::string ReadAll(const std::filesystem::path& o)
{
    std::ifstream oIn(o, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(oIn), {});
}

/// The real file of a Windows-form path of the machine root in force.
std::filesystem::path Real(std::u16string_view sPath)
{
    std::filesystem::path o;
    EXPECT_EQ(MapWindowsPath(sPath, o), ERROR_SUCCESS);
    return o;
}

// Gives a Windows-form path, for example "qd.gpd" in the "3" folder of the driver directory;
// Real() turns it into a file of the current root.
std::u16string DriverFile(std::u16string_view sFile)
{
    return GetPrinterDriverDirectory() + u"\\3\\" + std::u16string(sFile);
}

class PrintServerTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // Taken before any seeding, because SeedServer changes the root and needs this one to
        // return to. An empty root would put "servers" below the working directory, hence the
        // fatal check.
        m_oClientRoot = GetMachineRoot();
        ASSERT_FALSE(m_oClientRoot.empty());
        SeedServer("printhost", kServer, u"");
        // Counted from the "3" folder, three steps up lead out of "3", "x64" and "DRIVERS", so a
        // copy that followed this name would land in "spool".
        SeedServer("badhost", kHostileServer, u"..\\..\\..\\escaped.dll");
    }

    /// Builds the server's machine root below this machine's, with its
    /// driver files; a non-empty sHostileFile is written over its driver's
    /// "Help File".
    void SeedServer(const char* pszName, const char* pszFixture, std::u16string_view sHostileFile)
    {
        std::filesystem::path oRoot = m_oClientRoot / "servers" / pszName;
        std::filesystem::create_directories(oRoot);
        // Has to come first: the seeding, the driver paths and the value written below all go to
        // the root in force.
        Switch(oRoot);
        std::string sError;
        EXPECT_EQ(SeedPrintSystem(pszFixture, sError), ERROR_SUCCESS) << sError;
        for (auto s : {u"qdrender.dll", u"qd.gpd", u"qdui.dll", u"qdsupport.dll"})
        {
            std::filesystem::path o = Real(DriverFile(s));
            std::filesystem::create_directories(o.parent_path());
            // Each file's text holds its own name, so a test can tell both that a copy came from
            // the server and that no two files were mixed up.
            std::ofstream(o, std::ios::binary) << "server copy of " << o.filename().string();
        }
        if (!sHostileFile.empty())
        {
            // A REG_SZ value is stored with its terminator, which the zero fill supplies: the 20
            // characters of "..\..\..\escaped.dll" give 42 bytes, of which 40 are copied.
            std::vector<std::uint8_t> vb((sHostileFile.size() + 1) * 2, 0);
            std::memcpy(vb.data(), sHostileFile.data(), sHostileFile.size() * 2);
            EXPECT_EQ(IRegistryStore::Default().SetValue(kDriverKey, u"Help File", REG_SZ, vb),
                      ERROR_SUCCESS);
        }
        Switch(m_oClientRoot);
    }

    // The store is reopened after the variable is set, so that IRegistryStore::Default() moves to
    // the new root together with the path mapping. Changing only one of them would mix two
    // machines.
    static void Switch(const std::filesystem::path& oRoot)
    {
        setenv("QD_MACHINE_ROOT", oRoot.c_str(), 1);
        IRegistryStore::ReopenForTesting();
    }

    std::filesystem::path m_oClientRoot;
};

// The cases share one client machine, so the second success connects again with the driver and its
// files already in place.
TEST_F(PrintServerTest, ConnectionsCopyOnlyWhatASharedPrinterOfAKnownServerNames)
{
    const struct
    {
        // In the result the server part keeps the caller's spelling, while the printer part takes
        // the stored one: "\\PRINTHOST\lobby printer" becomes "\\PRINTHOST\Lobby Printer".
        const char16_t* pszName;
        DWORD dwExpected;
        const char16_t* pszConnection;  ///< the printer that results, or null
    } aCases[] = {
        {u"\\\\printhost\\Lobby", ERROR_SUCCESS, u"\\\\printhost\\Lobby Printer"},
        {u"\\\\PRINTHOST\\lobby printer", ERROR_SUCCESS, u"\\\\PRINTHOST\\Lobby Printer"},
        {u"\\\\nohost\\Lobby", ERROR_BAD_NETPATH, nullptr},
        {u"\\\\printhost\\Missing", ERROR_INVALID_PRINTER_NAME, nullptr},
        {u"\\\\printhost\\Private", ERROR_INVALID_PRINTER_NAME, nullptr},
        {u"\\\\badhost\\Trap", ERROR_INVALID_NAME, nullptr},
        {u"\\\\..\\Lobby", ERROR_INVALID_NAME, nullptr},
        {u"\\\\C:\\Lobby", ERROR_INVALID_NAME, nullptr},
        {u"\\\\printhost\\Lobby\\..", ERROR_INVALID_PRINTER_NAME, nullptr},
        {u"\\\\printhost", ERROR_INVALID_PRINTER_NAME, nullptr},
        {u"Lobby", ERROR_INVALID_PRINTER_NAME, nullptr},
        {u"", ERROR_INVALID_PRINTER_NAME, nullptr},
    };
    for (const auto& c : aCases)
    {
        SCOPED_TRACE(Utf16ToUtf8(c.pszName));
        // Cleared so that a code left by an earlier case cannot pass for this call's last error.
        SetLastError(ERROR_SUCCESS);
        EXPECT_EQ(AddPrinterConnection(c.pszName), c.dwExpected);
        if (c.dwExpected != ERROR_SUCCESS)
        {
            EXPECT_EQ(GetLastError(), c.dwExpected);
            continue;
        }
        HANDLE h = nullptr;
        ASSERT_EQ(OpenPrinter(c.pszConnection, &h, nullptr), ERROR_SUCCESS);
        DWORD cb = 0;
        // A size probe: it is expected to fail for want of room, so only cb matters.
        GetPrinter(h, 2, nullptr, 0, &cb);
        std::vector<BYTE> vb(cb);
        ASSERT_EQ(GetPrinter(h, 2, vb.data(), cb, &cb), ERROR_SUCCESS);
        // The record's string pointers lead into vb, which must stay alive and unresized while r
        // is used.
        const auto& r = *reinterpret_cast<const PRINTER_INFO_2W*>(vb.data());
        EXPECT_EQ(std::u16string_view(r.pPrinterName), c.pszConnection);
        EXPECT_EQ(std::u16string_view(r.pPortName), c.pszConnection);
        EXPECT_EQ(std::u16string_view(r.pDriverName), u"Velkor Server Driver");
        EXPECT_EQ(std::u16string_view(r.pShareName), u"Lobby");
        // The server stores 0x48, shared (0x08) plus local (0x40); the connection must gain the
        // network bit and lose the local one.
        EXPECT_TRUE(r.Attributes & PRINTER_ATTRIBUTE_NETWORK);
        EXPECT_FALSE(r.Attributes & PRINTER_ATTRIBUTE_LOCAL);
        std::u16string_view sConnection(c.pszConnection);
        // The search starts at 2 to skip the leading backslashes: in "\\printhost\Lobby Printer"
        // it stops at index 11, leaving "\\printhost".
        EXPECT_EQ(std::u16string_view(r.pServerName),
                  sConnection.substr(0, sConnection.find(u'\\', 2)));

        WCHAR sz[16] = {};
        DWORD dwType = 0;
        DWORD cbData = 0;
        EXPECT_EQ(GetPrinterDataEx(h, u"PrinterDriverData", u"vProdUID", &dwType,
                                   reinterpret_cast<BYTE*>(sz), sizeof(sz), &cbData),
                  ERROR_SUCCESS);
        EXPECT_EQ(std::u16string_view(sz), u"ABCD");
        ClosePrinter(h);

        for (auto s : {"qdrender.dll", "qd.gpd", "qdui.dll", "qdsupport.dll"})
        {
            std::u16string sFile(s, s + std::strlen(s));
            EXPECT_EQ(ReadAll(Real(DriverFile(sFile))), std::string("server copy of ") + s) << s;
        }
    }

    // Nothing of the refused connections reached this machine.
    HANDLE h = nullptr;
    EXPECT_EQ(OpenPrinter(u"\\\\badhost\\Trap", &h, nullptr), ERROR_INVALID_PRINTER_NAME);
    EXPECT_EQ(OpenPrinter(u"\\\\printhost\\Private", &h, nullptr), ERROR_INVALID_PRINTER_NAME);
    // The walk starts at the client's root and so covers the server folders below it too.
    for (const auto& o : std::filesystem::recursive_directory_iterator(m_oClientRoot))
        EXPECT_NE(o.path().filename(), "escaped.dll") << o.path();
}

TEST_F(PrintServerTest, CopiesNeverGoThroughALink)
{
    const std::filesystem::path oOutside = m_oClientRoot / "outside.txt";
    const struct
    {
        const char* pszCase;
        bool fLinkAtTarget;  ///< else the server's file is a link
        DWORD dwExpected;
    } aCases[] = {
        {"a link at this machine's file is replaced", true, ERROR_SUCCESS},
        {"a link among the server's files is not followed", false, ERROR_FILE_NOT_FOUND},
    };
    // The order of the cases matters: the second leaves a link among the server's files, which
    // would make the first one fail if it ran later.
    for (const auto& c : aCases)
    {
        SCOPED_TRACE(c.pszCase);
        std::ofstream(oOutside, std::ios::binary) << "outside";
        std::filesystem::path oLink;
        if (c.fLinkAtTarget)
            oLink = Real(DriverFile(u"qdui.dll"));
        else
        {
            // Real() maps through the root in force, so the server's file can only be located
            // while the server is current; the connection itself must run as the client.
            Switch(m_oClientRoot / "servers" / "printhost");
            oLink = Real(DriverFile(u"qdui.dll"));
            Switch(m_oClientRoot);
        }
        std::filesystem::create_directories(oLink.parent_path());
        // Removes the name itself, never a link's target, and frees it, since create_symlink fails
        // on an existing name.
        std::filesystem::remove(oLink);
        std::filesystem::create_symlink(oOutside, oLink);

        EXPECT_EQ(AddPrinterConnection(u"\\\\printhost\\Lobby"), c.dwExpected);
        // Writing through the link would have changed this text.
        EXPECT_EQ(ReadAll(oOutside), "outside");
        if (c.fLinkAtTarget)
        {
            EXPECT_FALSE(std::filesystem::is_symlink(oLink));
            EXPECT_EQ(ReadAll(oLink), "server copy of qdui.dll");
        }
    }
}

TEST_F(PrintServerTest, AServerIsAFolderWithARegistryStoreBelowTheMachineRoot)
{
    // A folder alone is not a server: without a registry store it must answer like an unknown
    // name.
    std::filesystem::create_directories(m_oClientRoot / "servers" / "empty");
    const struct
    {
        const char16_t* pszServer;
        DWORD dwExpected;
    } aCases[] = {
        {u"printhost", ERROR_SUCCESS},       {u"\\\\PrintHost", ERROR_SUCCESS},
        {u"empty", ERROR_BAD_NETPATH},       {u"nohost", ERROR_BAD_NETPATH},
        {u"", ERROR_INVALID_NAME},           {u"..", ERROR_INVALID_NAME},
        {u"print/host", ERROR_INVALID_NAME}, {u"a:b", ERROR_INVALID_NAME},
    };
    for (const auto& c : aCases)
    {
        SCOPED_TRACE(Utf16ToUtf8(c.pszServer));
        std::filesystem::path oRoot = "unchanged";
        EXPECT_EQ(GetPrintServerRoot(c.pszServer, oRoot), c.dwExpected);
        // "\\PrintHost" must yield the folder's real spelling, "printhost"; on failure the
        // placeholder set above must survive.
        EXPECT_EQ(oRoot, c.dwExpected == ERROR_SUCCESS ? m_oClientRoot / "servers" / "printhost"
                                                       : std::filesystem::path("unchanged"));
    }
}

}  // namespace
}  // namespace platform
