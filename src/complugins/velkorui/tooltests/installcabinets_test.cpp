// The driver package's cabinets, made by gcab, as a printer's installation
// unpacks them: the product cabinet into the product-data folder, the
// language cabinet into the language folder, the DTD cabinet into the DTD
// folder and the JAR cabinet into the driver folder, each file equal to what
// cabextract unpacks; a cabinet with an entry that leads out of its folder
// writes nothing.
#include "complugins/velkorui/velkorui.h"
#include "platform/paths/windowspath.h"
#include "platform/printsystem/printsystem.h"
#include "platform/testing/printsystemseed.h"
#include "support/testfolder.h"
#include "support/toolrunner.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace
{

namespace fs = std::filesystem;
using toolrunner::Quoted;
using toolrunner::RunTool;

constexpr const char16_t* kDriverFolder = u"C:\\Windows\\System32\\spool\\DRIVERS\\x64\\3";

fs::path RealPath(const std::u16string& sWindowsPath)
{
    fs::path oPath;
    platform::MapWindowsPath(sWindowsPath, oPath);
    return oPath;
}

fs::path InDriverFolder(const std::u16string& sName)
{
    return RealPath(std::u16string(kDriverFolder) + u"\\" + sName);
}

void Write(const fs::path& oPath, const std::string& sText)
{
    fs::create_directories(oPath.parent_path());
    std::ofstream(oPath, std::ios::binary) << sText;
}

std::string Read(const fs::path& oPath)
{
    std::ostringstream o;
    o << std::ifstream(oPath, std::ios::binary).rdbuf();
    return o.str();
}

/// Every file below a folder, by its relative path, with its contents.
std::map<std::string, std::string> Tree(const fs::path& oRoot)
{
    std::map<std::string, std::string> map;
    if (!fs::exists(oRoot))
        return map;
    for (const auto& oEntry : fs::recursive_directory_iterator(oRoot))
        if (oEntry.is_regular_file())
            map[fs::relative(oEntry.path(), oRoot).string()] = Read(oEntry.path());
    return map;
}

/// A printer of a driver whose data file names the product "VKIN", with the
/// language library "X" and the driver's INI file.
class InstallCabinetsTest : public testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(toolrunner::IsToolInstalled("gcab")) << "gcab is needed (scripts/bootstrap)";
        ASSERT_TRUE(toolrunner::IsToolInstalled("cabextract"))
            << "cabextract is needed (scripts/bootstrap)";
        std::string sError;
        ASSERT_EQ(platform::SeedPrintSystem(R"([driver "Velkor Install Driver"]
"Driver"="qdrender.dll"
"Data File"="QVKINUNI.gpd"
"Configuration File"="qdcoredrv.dll"
"Dependent Files"="qdui.dll;install.ini"
[port "Local Port" "INSTALL:"]
[printer "Install"]
"Driver"="Velkor Install Driver"
"Port"="INSTALL:"
[printerdata "Install" "PrinterDriverData"]
"vProdUID"="VKIN"
"vResDll"="X"
)",
                                            sError),
                  0u)
            << sError;
        platform::PRINTER_DEFAULTSW oDefaults{nullptr, nullptr, platform::PRINTER_ALL_ACCESS};
        ASSERT_EQ(platform::OpenPrinter(u"Install", &m_hPrinter, &oDefaults), 0u);
        m_oProductFolder = InDriverFolder(u"Velkor\\Product Data\\Public\\DCPs\\qdVKINTZ");
        fs::remove_all(m_oProductFolder);
        fs::remove_all(InDriverFolder(u"Velkor\\Language Data"));
        fs::remove_all(InDriverFolder(u"Velkor\\DTDs"));
        fs::remove(InDriverFolder(u"qdjtool.jar"));
    }
    void TearDown() override
    {
        if (m_hPrinter != nullptr)
            platform::ClosePrinter(m_hPrinter);
    }

    /// A cabinet of the files given (relative path, contents), made by gcab
    /// in the driver folder.
    static void MakeCabinet(const std::u16string& sName,
                            const std::vector<std::pair<std::string, std::string>>& vFiles)
    {
        const fs::path oSource = testfolder::FreshFolder("install-cab");
        std::string sNames;
        for (const auto& [sPath, sText] : vFiles)
        {
            Write(oSource / sPath, sText);
            sNames += " " + sPath;
        }
        const fs::path oCabinet = InDriverFolder(sName);
        fs::create_directories(oCabinet.parent_path());
        ASSERT_EQ(RunTool("cd " + Quoted(oSource) + " && gcab -c -z " + Quoted(oCabinet) + sNames)
                      .iExitCode,
                  0);
    }
    /// What cabextract unpacks from the driver folder's cabinet.
    static std::map<std::string, std::string> Unpacked(const std::u16string& sName)
    {
        const fs::path oOut = testfolder::FreshFolder("install-cabextract");
        EXPECT_EQ(RunTool("cabextract -q -d " + Quoted(oOut) + " " + Quoted(InDriverFolder(sName)))
                      .iExitCode,
                  0);
        return Tree(oOut);
    }

    HANDLE m_hPrinter = nullptr;
    fs::path m_oProductFolder;
};

TEST_F(InstallCabinetsTest, EachCabinetIsUnpackedIntoItsFolder)
{
    MakeCabinet(u"qdVKIN.cab",
                {{"V5.0/VKIN/models.map", "Model: Velkor Install 1\nFAMPATH: VKIN\n"},
                 {"V5.0/VKIN/notes.txt", "product notes\n"}});
    MakeCabinet(u"qdlang.cab", {{"V5.0/en-us/texts.txt", "English\n"}});
    MakeCabinet(u"qdDTD.cab", {{"vpif-v02082.dtd", "<!ELEMENT vpif ANY>\n"}});
    MakeCabinet(u"qdJAR.cab", {{"qdjtool.jar", "PK jar bytes"}});

    VelkorUI::UnpackProductCabAndWriteProductMappings(m_hPrinter, 3);

    EXPECT_EQ(Tree(m_oProductFolder), Unpacked(u"qdVKIN.cab"));
    EXPECT_EQ(Read(m_oProductFolder / "V5.0" / "VKIN" / "notes.txt"), "product notes\n");
    EXPECT_EQ(Tree(InDriverFolder(u"Velkor\\Language Data")), Unpacked(u"qdlang.cab"));
    EXPECT_EQ(Tree(InDriverFolder(u"Velkor\\DTDs")), Unpacked(u"qdDTD.cab"));
    EXPECT_EQ(Read(InDriverFolder(u"qdjtool.jar")), "PK jar bytes");
    // The driver's own cabinets stay.
    for (const char16_t* pszCabinet : {u"qdVKIN.cab", u"qdlang.cab", u"qdDTD.cab", u"qdJAR.cab"})
        EXPECT_TRUE(fs::exists(InDriverFolder(pszCabinet)));
}

TEST_F(InstallCabinetsTest, AnEntryLeadingOutOfItsFolderWritesNothing)
{
    // gcab keeps ".." out of the names it stores; the name is changed in
    // the cabinet's bytes (file names are not covered by its checksums).
    MakeCabinet(u"qdVKIN.cab", {{"V5.0/VKIN/good.txt", "good\n"}, {"zz/escaped.txt", "escaped\n"}});
    const fs::path oCabinet = InDriverFolder(u"qdVKIN.cab");
    std::string sBytes = Read(oCabinet);
    const std::size_t iName = sBytes.find("zz\\escaped.txt");
    ASSERT_NE(iName, std::string::npos);
    sBytes.replace(iName, 2, "..");
    std::ofstream(oCabinet, std::ios::binary | std::ios::trunc) << sBytes;
    ASSERT_NE(RunTool("gcab -t " + Quoted(oCabinet)).sOutput.find("..\\escaped.txt"),
              std::string::npos)
        << "the outside tool lists the changed name";

    VelkorUI::UnpackProductCabAndWriteProductMappings(m_hPrinter, 3);

    EXPECT_FALSE(fs::exists(m_oProductFolder.parent_path() / "escaped.txt"));
    EXPECT_FALSE(fs::exists(m_oProductFolder / "escaped.txt"));
    EXPECT_FALSE(fs::exists(m_oProductFolder / "V5.0" / "VKIN" / "good.txt"))
        << "the whole cabinet is refused";
}

}  // namespace
