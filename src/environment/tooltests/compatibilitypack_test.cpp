// The product cabinet of a model, made by gcab, unpacked into the public
// compatibility-pack folder: nested cabinets unpacked and removed, the
// mapping tables rebuilt and stored in the printer, the files equal to what
// cabextract extracts from the same cabinets; in the spooler the cabinet is
// unpacked as the spooler, not as the printing client.
#include "environment/productdata.h"
#include "platform/identity/identity.h"
#include "platform/identity/scopedprintexecutioncontext.h"
#include "platform/identity/securityrecords.h"
#include "platform/paths/windowspath.h"
#include "platform/printsystem/printsystem.h"
#include "support/printsystemseed_testsupport.h"
#include "support/testfolder.h"
#include "support/toolrunner.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <unistd.h>

namespace
{

namespace fs = std::filesystem;
using toolrunner::Quoted;
using toolrunner::RunTool;

constexpr const char16_t* kDriverFolder = u"C:\\Windows\\System32\\spool\\DRIVERS\\x64\\3";
constexpr const char16_t* kDcpFolder =
    u"C:\\Windows\\System32\\spool\\DRIVERS\\x64\\3\\Velkor\\Product Data\\Public\\DCPs\\qdABCDTZ";

fs::path RealPath(const CVString& sWindowsPath)
{
    fs::path oPath;
    platform::MapWindowsPath(std::u16string_view(sWindowsPath), oPath);
    return oPath;
}

void Write(const fs::path& oPath, const std::string& sText)
{
    fs::create_directories(oPath.parent_path());
    // Binary mode keeps the bytes as given, and the temporary stream closes at the end of the
    // statement, so a tool started next reads the whole file.
    std::ofstream(oPath, std::ios::binary) << sText;
}

/// Every file below a folder, by its relative path, with its contents.
std::map<std::string, std::string> Tree(const fs::path& oRoot)
{
    // The map orders by path, so two trees compare equal whatever order the folders are walked in.
    // Folders themselves aren't recorded, so an empty one goes unnoticed.
    std::map<std::string, std::string> map;
    for (const auto& oEntry : fs::recursive_directory_iterator(oRoot))
        if (oEntry.is_regular_file())
        {
            // A new stream for each file: inserting the buffer of an empty file sets the fail bit,
            // which would stop later insertions, while str() still gives the empty contents.
            std::ostringstream o;
            o << std::ifstream(oEntry.path(), std::ios::binary).rdbuf();
            map[fs::relative(oEntry.path(), oRoot).string()] = o.str();
        }
    return map;
}

// Builds the product cabinet afresh for each test, with nested.cab at its root and deep.cab inside
// V5.0/ABCD, and opens a printer whose vProdUID goes with the cabinet's name qdABCD.cab.
class CompatibilityPackToolTest : public testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(toolrunner::IsToolInstalled("gcab")) << "gcab is needed (scripts/bootstrap)";
        ASSERT_TRUE(toolrunner::IsToolInstalled("cabextract"))
            << "cabextract is needed (scripts/bootstrap)";
        // PDMap-Old is planted for the forced unpack, which must remove it.
        ASSERT_NO_FATAL_FAILURE(seedtest::Seed(R"([driver "Velkor Test Driver"]
"Driver"="qdrender.dll"
"Data File"="QABCDUNI.gpd"
"Configuration File"="qdui.dll"
[printer "Office"]
"Driver"="Velkor Test Driver"
"Port"="FILE:"
[printerdata "Office" "PrinterDriverData"]
"vProdUID"="ABCD"
"PDMap-Old"="stale"
)"));
        // The content: a map file and a PDL file of the family, a nested
        // cabinet beside them and one a level further down.
        m_oSource = testfolder::FreshFolder("cab-source");
        const fs::path oInner = testfolder::FreshFolder("cab-inner");
        Write(oInner / "V5.0" / "ABCD" / "inner.txt", "from the nested cabinet\n");
        // Running gcab inside the folder stores the member as V5.0/ABCD/inner.txt, so that
        // nested.cab, unpacked at the root, adds to the family's folder.
        ASSERT_EQ(RunTool("cd " + Quoted(oInner) + " && gcab -c -z " +
                          Quoted(m_oSource / "nested.cab") + " V5.0/ABCD/inner.txt")
                      .iExitCode,
                  0);
        const fs::path oDeep = testfolder::FreshFolder("cab-deep");
        Write(oDeep / "deep.txt", "two levels down\n");
        fs::create_directories(m_oSource / "V5.0" / "ABCD");
        // deep.txt is stored without a folder and must land beside deep.cab, in V5.0/ABCD. This
        // cabinet is made without -z, so an uncompressed one is covered as well.
        ASSERT_EQ(RunTool("cd " + Quoted(oDeep) + " && gcab -c " +
                          Quoted(m_oSource / "V5.0" / "ABCD" / "deep.cab") + " deep.txt")
                      .iExitCode,
                  0);
        // The map gives the model its object id and leads to pdl.xml; the tests look up by the
        // name "Alpha 500" and by an id under 1.3.6.1.4.1.99.
        Write(m_oSource / "V5.0" / "ABCD" / "models.map",
              "Model: Velkor Alpha 500, 1.3.6.1.4.1.99\nFAMPATH: ABCD\nPDL: ABCD\\pdl.xml\n");
        Write(m_oSource / "V5.0" / "ABCD" / "pdl.xml",
              "<FeatureSet><Description>F</Description><FeatureItem><Description>O</Description>"
              "<PDLSet><PDL>PCL</PDL><Instruction>&esc;E</Instruction></PDLSet></FeatureItem>"
              "</FeatureSet>");
        m_oCabinet = RealPath(CVString(kDriverFolder) + u"\\qdABCD.cab");
        fs::create_directories(m_oCabinet.parent_path());
        ASSERT_EQ(RunTool("cd " + Quoted(m_oSource) + " && gcab -c -z " + Quoted(m_oCabinet) +
                          " nested.cab V5.0/ABCD/deep.cab V5.0/ABCD/models.map V5.0/ABCD/pdl.xml")
                      .iExitCode,
                  0);
        ASSERT_EQ(platform::OpenPrinter(u"Office", &m_hPrinter, nullptr), 0u);
    }
    void TearDown() override { platform::ClosePrinter(m_hPrinter); }

    fs::path m_oSource, m_oCabinet;
    HANDLE m_hPrinter = nullptr;
};

TEST_F(CompatibilityPackToolTest, AMissingFileUnpacksTheProductCabinetOnce)
{
    // Nothing is unpacked yet at this point, so the model can be found only if the look-up falls
    // back to the cabinet.
    ProductData oData(m_hPrinter, CVString(u"Alpha 500"), ProductData::ModelName, CVString());
    ASSERT_TRUE(oData.IsValidated()) << "the first look-up unpacked the cabinet";
    ByteBuffer oOut;
    ASSERT_TRUE(oData.GetPDLCommand(CVString(u"F"), CVString(u"O"), ProductData::PdlPcl, oOut,
                                    nullptr, CVString(), false));
    // The &esc; of pdl.xml becomes the byte 0x1B. The literal is split because in "\x1bE" the E
    // would count as another hex digit.
    EXPECT_EQ(std::string(oOut.begin(), oOut.end()),
              "\x1b"
              "E");

    // What we unpacked equals what cabextract unpacks, nested cabinets
    // included, and no cabinet is left behind.
    const fs::path oOurs = RealPath(CVString(kDcpFolder));
    const fs::path oTheirs = testfolder::FreshFolder("cabextract");
    // cabextract leaves cabinets inside a cabinet packed, so the steps below unpack each in its
    // own folder and delete it, as the product's unpack is expected to do.
    ASSERT_EQ(RunTool("cabextract -q -d " + Quoted(oTheirs) + " " + Quoted(m_oCabinet)).iExitCode,
              0);
    ASSERT_EQ(RunTool("cd " + Quoted(oTheirs) + " && cabextract -q nested.cab && rm nested.cab")
                  .iExitCode,
              0);
    ASSERT_EQ(RunTool("cd " + Quoted(oTheirs / "V5.0" / "ABCD") +
                      " && cabextract -q deep.cab && rm deep.cab")
                  .iExitCode,
              0);
    const auto mapOurs = Tree(oOurs);
    EXPECT_EQ(mapOurs, Tree(oTheirs));
    // Equal trees alone would not show that the nested files are there, as both sides could lack
    // them.
    EXPECT_EQ(mapOurs.count("V5.0/ABCD/inner.txt"), 1u);
    EXPECT_EQ(mapOurs.count("V5.0/ABCD/deep.txt"), 1u);
    EXPECT_TRUE(fs::exists(m_oCabinet)) << "the driver's own cabinet stays";
}

TEST_F(CompatibilityPackToolTest, AForcedUnpackStoresTheMappingsAndDropsOldMapValues)
{
    ProductData oData(m_hPrinter, CVString(), ProductData::Unspecified, CVString());
    ASSERT_TRUE(oData.UnpackProductCabFile(10500, CVString(), CVString()));
    DWORD cb = 0;
    // A query without a buffer: ERROR_MORE_DATA shows that the value exists and cb receives its
    // size, whereas a missing value answers ERROR_FILE_NOT_FOUND.
    EXPECT_EQ(platform::GetPrinterDataEx(m_hPrinter, u"PrinterDriverData", u"VProductData", nullptr,
                                         nullptr, 0, &cb),
              static_cast<DWORD>(ERROR_MORE_DATA));
    EXPECT_GT(cb, 0u);
    // This handle may not write, but the unpack opened its own.
    EXPECT_EQ(platform::GetPrinterDataEx(m_hPrinter, u"PrinterDriverData", u"PDMap-Old", nullptr,
                                         nullptr, 0, &cb),
              static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
    // Drops what the class keeps in statics, so that oReader can't be validated from this
    // process's memory of the unpack.
    ProductData::ResetStaticsForTesting();
    // The id is one arc longer than the map's 1.3.6.1.4.1.99, so the look-up has to accept an id
    // below the listed one.
    ProductData oReader(m_hPrinter, CVString(u"1.3.6.1.4.1.99.7"), ProductData::SysObjectIdOnly,
                        CVString());
    EXPECT_TRUE(oReader.IsValidated()) << "read back from the printer's copy";
}

TEST_F(CompatibilityPackToolTest, WithoutAPrinterTheUnpackRunsAndAnswersFalse)
{
    ProductData oData;
    const CVString sTarget(u"C:\\Unpacked");
    const fs::path oTarget = RealPath(sTarget);
    // With no printer there is nowhere to store the mappings, hence the false, though the files
    // are unpacked and nested.cab is removed.
    EXPECT_FALSE(
        oData.UnpackProductCabFile(0, CVString(platform::ToWindowsPath(m_oCabinet)), sTarget));
    EXPECT_TRUE(fs::exists(oTarget / "V5.0" / "ABCD" / "inner.txt"));
    EXPECT_FALSE(fs::exists(oTarget / "nested.cab"));
    DWORD cb = 0;
    EXPECT_EQ(platform::GetPrinterDataEx(m_hPrinter, u"PrinterDriverData", u"VProductData", nullptr,
                                         nullptr, 0, &cb),
              static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
}

TEST_F(CompatibilityPackToolTest, InTheSpoolerTheCabinetIsUnpackedAsTheSpooler)
{
    // A folder that the spooler's account may change and its users only
    // read; the printing client is one of the users.
    const CVString sTarget(u"C:\\SpoolerOnly");
    constexpr DWORD kFileRead = 0x1200A9;
    constexpr DWORD kFileAll = 0x1F01FF;
    // Both entries pass down to new files and folders, so the unpacked V5.0 tree is governed by
    // them too.
    constexpr BYTE bInherit = platform::OBJECT_INHERIT_ACE | platform::CONTAINER_INHERIT_ACE;
    platform::SecurityRecord oRecord;
    oRecord.fHasDacl = true;
    // The test process's own account takes the spooler's part, hence geteuid().
    oRecord.voDacl = {
        {platform::ACCESS_ALLOWED_ACE_TYPE, bInherit, kFileRead, platform::SID_BUILTIN_USERS},
        {platform::ACCESS_ALLOWED_ACE_TYPE, bInherit, kFileAll, platform::SidOfUid(geteuid())}};
    fs::create_directories(RealPath(sTarget));
    ASSERT_EQ(platform::SetSecurityRecord(platform::SE_FILE_OBJECT, std::u16string_view(sTarget),
                                          oRecord, platform::DACL_SECURITY_INFORMATION),
              ERROR_SUCCESS);
    const HANDLE hClient =
        platform::CreateTokenHandle(platform::MakeLocalUserToken(u"client", 1501));
    for (const DWORD dwContext : {platform::PRINT_EXECUTION_CONTEXT_SPOOLER_SERVICE,
                                  platform::PRINT_EXECUTION_CONTEXT_APPLICATION})
    {
        SCOPED_TRACE(dwContext);
        // Without this the files of the spooler's pass would still be there and make the client's
        // pass look successful.
        fs::remove_all(RealPath(sTarget) / "V5.0");
        const platform::ScopedPrintExecutionContext oContext(dwContext);
        ASSERT_TRUE(platform::SetThreadToken(hClient));
        ProductData oData;
        // The result is not checked, because without a printer the answer is false even when the
        // files are unpacked.
        oData.UnpackProductCabFile(0, CVString(platform::ToWindowsPath(m_oCabinet)), sTarget);
        // The client is impersonated again after the unpack.
        EXPECT_TRUE(platform::IsThreadImpersonatingToken());
        EXPECT_EQ(platform::GetEffectiveTokenInfo().sUserName, u"client");
        // Back to the process's own account before the checks and before the next pass clears the
        // folder.
        platform::RevertToSelf();
        // Outside the spooler the client unpacks as itself, and may not.
        const bool fAsSpooler = dwContext == platform::PRINT_EXECUTION_CONTEXT_SPOOLER_SERVICE;
        EXPECT_EQ(fs::exists(RealPath(sTarget) / "V5.0" / "ABCD" / "models.map"), fAsSpooler);
        EXPECT_EQ(fs::exists(RealPath(sTarget) / "V5.0" / "ABCD" / "inner.txt"), fAsSpooler);
    }
    platform::CloseTokenHandle(hClient);
    // Removes the record set above so that it can't restrict C:\SpoolerOnly for later tests.
    platform::DeleteSecurityRecord(platform::SE_FILE_OBJECT, std::u16string_view(sTarget));
}

}  // namespace
