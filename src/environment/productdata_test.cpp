// Tests of the product data over a seeded printer and a model mapping file
// written into its compatibility-pack folder: identification by every model
// type, the mapping file's grammar, the info keys and paths (never outside
// the folder), the capability answers, the amp commands and the PDL file.
#include "environment/productdata.h"

#include "environment/printdriver.h"
#include "environment/printer.h"
#include "environment/user.h"
#include "platform/paths/windowspath.h"
#include "platform/printsystem/printsystem.h"
#include "platform/registry/registryapi.h"
#include "support/printsystemseed_testsupport.h"
#include "support/productdatatrace_testsupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <string>
#include <vector>

namespace
{

// Copies by the string's own length rather than up to a terminating null, so a stray null inside a
// result shows up as a mismatch. It also gives the tests a standard string type to compare with
// literals.
std::u16string Text(const CVString& s)
{
    return std::u16string(s.GetString(), static_cast<std::size_t>(s.GetLength()));
}

// This path must equal, character for character, what ProductData builds for the seeded printer
// "Office": the fixture puts its files here, and several tests compare returned paths with it. The
// part between "qd" and "TZ" is the printer's seeded vProdUID, so changing that value in SetUp
// means changing this constant too.
constexpr const char16_t* kDcpFolder =
    u"C:\\Windows\\System32\\spool\\DRIVERS\\x64\\3\\Velkor\\Product "
    u"Data\\Public\\DCPs\\qdABCDTZ\\V5.0";

/// Writes a file at a Windows-form path (folders made on the way).
void WriteFile(const CVString& sWindowsPath, const std::string& sBytes)
{
    // A failed ASSERT leaves only this function, because gtest's fatal assertions just return. The
    // calling test goes on without the file unless it checks for that itself.
    std::filesystem::path oPath;
    ASSERT_EQ(platform::MapWindowsPath(std::u16string_view(sWindowsPath), oPath), 0);
    std::filesystem::create_directories(oPath.parent_path());
    // The temporary stream is closed at the end of this statement, so the bytes are on disk before
    // the code under test looks for them. Binary mode keeps the mixture of CRLF and LF in the map
    // text as written, and an existing file is replaced.
    std::ofstream(oPath, std::ios::binary) << sBytes;
}

// Returns a value, so it cannot use gtest's ASSERT macros, which need a void function; the result
// of the mapping is therefore not checked here.
std::filesystem::path RealPath(const CVString& sWindowsPath)
{
    std::filesystem::path oPath;
    platform::MapWindowsPath(std::u16string_view(sWindowsPath), oPath);
    return oPath;
}

// Model lines in a row share the data lines that follow them, so Alpha 500 and Alpha 600 both get
// FAMPATH ABCD. The order matters to the tests: CONTROLLERFAMILY_ALT stands before
// CONTROLLERFAMILY to show which one a look-up finds, ALL_MODELS follows the models it extends,
// and the empty "CUT:" ends the reading, so the last model is never known. PDL, PMM, HLK and VCAP
// hold one path inside the folder and three that lead out of it.
constexpr const char* kMapFile =
    "comment; the models of one family\r\n"
    "Model: Velkor Alpha 500, 1.3.6.1.4.1.99\n"
    "Model: Velkor Alpha 600 , 1.3.6.1.4.1.9 , 1.3.6.1.4.1.77.2\n"
    "\n"
    "FAMPATH: ABCD\n"
    "CONTROLLERFAMILY_ALT : Q\n"
    "CONTROLLERFAMILY: T\n"
    "PRINTERLANG: PCL6, PCL5e, PDF\n"
    "COLORCAPABLE: Color\n"
    "PDL: ABCD\\pdl.xml\n"
    "PMM: ..\\..\\outside.pmm\n"
    "HLK: C:\\Windows\\win.ini\n"
    "VCAP: link\\caps.xml\n"
    "Model: Velkor Beta 10\n"
    "FAMPATH: BETA\n"
    "PRINTERLANG: pscript\n"
    "USB_PRODUCT_ID: 0x4242\n"
    "Model: ALL_MODELS\n"
    "COMPANYNAME: TMS\n"
    "Model: Velkor Roamline Gamma\n"
    "FAMPATH: ..\\escape\n"
    "PRINTERLANG: pdf\n"
    "CUT:\n"
    "Model: Velkor After The Cut\n"
    "FAMPATH: LATE\n";

// Yields six instructions: five for option On and one for Off. The PDLSet directly under the first
// FeatureSet belongs to no FeatureItem, and the last FeatureSet has no names at all, so neither
// adds an entry. Within On, the PS entry with a qualifier comes before the one without, and PJL
// before PCL, because the tests depend on which is met first.
constexpr const char16_t* kPdlFile =
    u"<FeatureSet><Description>Duplex</Description>"
    u"<PDLSet><PDL>PCL</PDL><Instruction>ignored</Instruction></PDLSet>"
    u"<FeatureItem><Description>On</Description>"
    u"<PDLSet><PDL>pcl6</PDL><Instruction>&esc;\"A\"</Instruction></PDLSet>"
    u"<PDLSet><PDL>PS</PDL><Qualifier>Q1</Qualifier><Instruction>ps-q1</Instruction></PDLSet>"
    u"<PDLSet><PDL>PS</PDL><Instruction>ps-any</Instruction></PDLSet>"
    u"<PDLSet><PDL>PJL</PDL><Instruction>first</Instruction></PDLSet>"
    u"<PDLSet><PDL>PCL</PDL><Instruction>second</Instruction></PDLSet>"
    u"</FeatureItem>"
    u"<FeatureItem><Description>Off</Description>"
    u"<PDLSet><PDL>PCL5</PDL><Instruction>p5</Instruction></PDLSet>"
    u"</FeatureItem></FeatureSet>"
    u"<FeatureSet><PDLSet><Instruction>nameless</Instruction></PDLSet></FeatureSet>";

class ProductDataTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // The model tables are static and outlive each test's objects, so without this a test
        // would see the models of the one that ran before it in the same process.
        ProductData::ResetStaticsForTesting();
        // A fatal failure inside Seed would otherwise only leave Seed; the wrapper stops SetUp as
        // well. The two printer data values are what identification falls back to: vProdUID gives
        // the id ABCD, and vModelId names Beta 10, whose own FAMPATH is BETA, so a test can tell
        // which source an answer came from.
        ASSERT_NO_FATAL_FAILURE(seedtest::Seed(R"([driver "Velkor Test Driver"]
"Driver"="qdrender.dll"
"Data File"="qd.gpd"
"Configuration File"="qdui.dll"
[printer "Office"]
"Driver"="Velkor Test Driver"
"Port"="FILE:"
[printerdata "Office" "PrinterDriverData"]
"vProdUID"="ABCD"
"vModelId"="Velkor Beta 10"
)"));
        // The map, version and PDL files must exist before the mappings are updated below, since
        // that call walks this folder to build the tables.
        WriteFile(CVString(kDcpFolder) + u"\\ABCD\\models.map", kMapFile);
        WriteFile(CVString(kDcpFolder) + u"\\ABCD\\DCPVersion.txt", "5.500.1.2");
        // The string is built from a plain pointer and so ends at the first null, which keeps a
        // terminator in the converted buffer out of the file.
        std::vector<char> vcPdl = CVString(kPdlFile).GetAsMultiByte(1252);
        WriteFile(CVString(kDcpFolder) + u"\\ABCD\\pdl.xml", std::string(vcPdl.data()));
        // Opened without requesting any access. Tests that write printer data open a second handle
        // with PRINTER_ALL_ACCESS instead of using this one.
        ASSERT_EQ(platform::OpenPrinter(u"Office", &m_hPrinter, nullptr), 0u);
        // The tables and the printer's copy of them, as an unpack leaves them.
        ProductData oWriter(m_hPrinter, CVString(), ProductData::Unspecified, CVString());
        oWriter.UpdateRegistryMappings(CVString(), true);
        // Drops the tables the writer just filled, so that a test's first object has to read the
        // list back from the printer. Without this second reset the tests would pass on leftover
        // memory and never exercise the stored copy.
        ProductData::ResetStaticsForTesting();
    }
    // gtest calls this even when SetUp stopped early, in which case the handle still has its
    // initial null. Objects local to a test body are destroyed before this runs, so the handle
    // stays open for as long as they use it.
    void TearDown() override { platform::ClosePrinter(m_hPrinter); }

    HANDLE m_hPrinter = nullptr;
};

TEST(MappingDataTest, SysObjectIdsMatchByWholeParts)
{
    // The model's own id has to be a leading run of whole dotted parts of the queried id. So
    // 1.3.6.1.4.1.99 accepts ...99.5 but not ...9, and ...9 does not accept ...99 although the
    // text begins the same. The comparison starts at the first part, which rules out the query
    // beginning with 5, and a query shorter than the own id fails.
    const struct
    {
        const char16_t* pszOwn;
        const char16_t* pszQuery;
        bool fMatch;
    } aCases[] = {
        {u"1.3.6.1.4.1.99", u"1.3.6.1.4.1.99.5", true},
        {u"1.3.6.1.4.1.99", u"1.3.6.1.4.1.99", true},
        {u"1.3.6.1.4.1.99", u"1.3.6.1.4.1.9", false},
        {u"1.3.6.1.4.1.9", u"1.3.6.1.4.1.99", false},
        {u"1.3.6.1.4.1.9", u"5.1.3.6.1.4.1.9", false},
        {u"1.3.6", u"1.3", false},
    };
    for (const auto& oCase : aCases)
    {
        SCOPED_TRACE(&oCase - aCases);
        // The first argument has the form of a Model line's value: the name, then its ids,
        // separated by commas.
        MappingData oEntry(CVString(u"Model, ") + oCase.pszOwn, CVString());
        EXPECT_EQ(oEntry.MatchesSysObjectId(CVString(oCase.pszQuery)), oCase.fMatch);
    }
}

TEST(MappingDataTest, ModelsMatchWithoutTheMakersWord)
{
    MappingData oEntry(CVString(u"Velkor Alpha 500,1.2"), CVString());
    // The word Velkor is disregarded wherever it stands and however often, so "Velkor Velkor Alpha
    // 500" and "Alpha 500 Velkor" both come down to "Alpha 500". What remains must be equal as a
    // whole, including case and the number of inner spaces; "Alpha" alone is no match.
    const struct
    {
        const char16_t* pszQuery;
        bool fMatch;
    } aCases[] = {
        {u"Alpha 500", true},
        {u"Velkor Alpha 500", true},
        {u"alpha 500", false},
        {u"Alpha  500", false},
        {u"Alpha 500 Velkor", true},
        {u"Alpha", false},
        {u"Velkor Velkor Alpha 500", true},
    };
    for (const auto& oCase : aCases)
    {
        SCOPED_TRACE(&oCase - aCases);
        EXPECT_EQ(oEntry.MatchesModel(CVString(oCase.pszQuery)), oCase.fMatch);
    }
    std::vector<CVString> vs;
    // Everything after the first comma is split at commas and trimmed, and empty pieces are kept:
    // " 1.2 ", "3.4" and the nothing after the last comma make three ids, the third one empty.
    MappingData(CVString(u"M , 1.2 ,3.4,"), CVString()).GetSysObjectIds(vs);
    ASSERT_EQ(vs.size(), 3u);
    EXPECT_EQ(Text(vs[0]), u"1.2");
    EXPECT_EQ(Text(vs[2]), u"");
}

TEST(MappingDataTest, DataIsTheFirstOccurrenceOfTheKey)
{
    // The key is searched as text, not as a whole name. CONTROLLERFAMILY is first found at the
    // start of CONTROLLERFAMILY_ALT, so the answer is Q and not T. A value runs to the next
    // semicolon or to the end of the data, as LAST shows.
    MappingData oEntry(CVString(u"M"),
                       CVString(u"CONTROLLERFAMILY_ALT=Q;CONTROLLERFAMILY=T;LAST=end"));
    EXPECT_EQ(Text(oEntry.GetData(u"CONTROLLERFAMILY")), u"Q");
    EXPECT_EQ(Text(oEntry.GetData(u"LAST")), u"end");
    // Keys are case-sensitive. A key that is absent, blank data, and a key with no equals sign
    // after it all give the empty string, so a caller cannot tell these cases apart.
    EXPECT_EQ(Text(oEntry.GetData(u"controllerfamily")), u"");
    EXPECT_EQ(Text(MappingData(CVString(u"M"), CVString(u"  ")).GetData(u"A")), u"");
    EXPECT_EQ(Text(MappingData(CVString(u"M"), CVString(u"A;")).GetData(u"A")), u"");
}

TEST_F(ProductDataTest, ModelsAreIdentifiedByEachModelType)
{
    // Types ending in Only take the given text or nothing, while ModelName goes on to the
    // printer's vModelId. In that fall-back the id stays the printer's ABCD although Beta 10 has
    // FAMPATH BETA; reaching Beta 10 through its USB id gives BETA. Alpha 600 keeps the space
    // before its comma, so the name typed without it fails, whereas its second sysObjectId still
    // finds it through the longer id ending in 77.2.1.
    const struct
    {
        const char* pszCase;
        ProductData::ModelTypeEnum eType;
        const char16_t* pszModel;
        bool fValidated;
        const char16_t* pszProductId;
        const char16_t* pszModelName;
    } aCases[] = {
        {"model name, FAMPATH", ProductData::ModelName, u"Alpha 500", true, u"ABCD",
         u"Velkor Alpha 500"},
        {"a model's own spaces count", ProductData::ModelNameOnly, u"Alpha 600", false, u"", u""},
        {"unknown name falls back to vModelId, keeps vProdUID", ProductData::ModelName, u"Nothing",
         true, u"ABCD", u"Velkor Beta 10"},
        {"sysObjectId", ProductData::SysObjectId, u"1.3.6.1.4.1.77.2.1", true, u"ABCD",
         u"Velkor Alpha 600 "},
        {"sysObjectId only, no fall-back", ProductData::SysObjectIdOnly, u"9.9.9", false, u"", u""},
        {"USB product id", ProductData::UsbProductId, u"0x4242", true, u"BETA", u"Velkor Beta 10"},
        {"product id given", ProductData::ProductIdGiven, u"", true, u"", u""},
        {"printer product id", ProductData::PrinterProductId, u"x", false, u"ABCD", u""},
        {"printer model id", ProductData::PrinterModelId, u"", true, u"ABCD", u"Velkor Beta 10"},
        {"unspecified", ProductData::Unspecified, u"Alpha 500", false, u"", u""},
        {"a FAMPATH that leaves the folder gives no id", ProductData::ModelNameOnly,
         u"Roamline Gamma", true, u"", u"Velkor Roamline Gamma"},
        {"records after an empty value are not read", ProductData::ModelNameOnly, u"After The Cut",
         false, u"", u""},
    };
    for (const auto& oCase : aCases)
    {
        SCOPED_TRACE(oCase.pszCase);
        ProductData oData(m_hPrinter, CVString(oCase.pszModel), oCase.eType, CVString());
        // Initialized and validated are separate states: every row initializes, even those that
        // find no model, so callers have to ask for validation before relying on model data.
        EXPECT_TRUE(oData.IsInitialized());
        EXPECT_EQ(oData.IsValidated(), oCase.fValidated);
        EXPECT_EQ(Text(oData.GetPrinterProductUniqueId()), oCase.pszProductId);
        EXPECT_EQ(Text(oData.GetModelName()), oCase.pszModelName);
        // The folder name is the same in every row, including those with no product id or with
        // BETA, so it does not follow the model that was found.
        EXPECT_EQ(Text(oData.GetProductDataFolderName()), u"qdABCDTZ");
    }
    // An empty name matches no model here, unlike the PrinterModelId row above, where the given
    // text is empty and the printer supplies the model.
    ProductData oEmpty(m_hPrinter, CVString(), ProductData::ModelNameOnly, CVString());
    EXPECT_FALSE(oEmpty.IsValidated());
}

TEST_F(ProductDataTest, WithoutAHandleTheObjectIsTransientAndLocal)
{
    // Both ways of saying "no printer" must end in one form: a null handle is reported back as
    // INVALID_HANDLE_VALUE, so later code has one value to test. With no printer to read from and
    // the statics emptied by SetUp, even a model of the map file stays unknown.
    for (void* h : {static_cast<void*>(nullptr), INVALID_HANDLE_VALUE})
    {
        ProductData oData(h, CVString(u"Alpha 500"), ProductData::ModelName, CVString());
        EXPECT_TRUE(oData.IsTransient());
        EXPECT_TRUE(oData.GetIsPrinterLocal());
        EXPECT_EQ(oData.GetAssociatedPrinterHandle(), INVALID_HANDLE_VALUE);
        EXPECT_FALSE(oData.IsValidated()) << "the \"Transient\" list is empty";
    }
}

TEST_F(ProductDataTest, AProductIdThatIsNoPlainNameIsRefused)
{
    HANDLE hAdmin = nullptr;
    platform::PRINTER_DEFAULTSW oAll{nullptr, nullptr, platform::PRINTER_ALL_ACCESS};
    ASSERT_EQ(platform::OpenPrinter(u"Office", &hAdmin, &oAll), 0u);
    // The ids cover both separators, a colon and the bare parent name. Each would be fatal as a
    // folder name, so the object must stay unvalidated and give no path, even though Alpha 500 is
    // in the map with a good FAMPATH.
    for (const char16_t* pszId : {u"..\\x", u"../x", u"a:b", u".."})
    {
        SCOPED_TRACE(Text(CVString(pszId)).size());
        const std::u16string s(pszId);
        // The size is in bytes and includes the terminating null, two bytes for each UTF-16 unit:
        // the four characters of the first id make (4 + 1) * 2 = 10.
        platform::SetPrinterDataEx(hAdmin, u"PrinterDriverData", u"vProdUID", REG_SZ,
                                   reinterpret_cast<const BYTE*>(s.c_str()),
                                   static_cast<DWORD>((s.size() + 1) * 2));
        // Built anew in each round, so that it reads the id that was just written.
        ProductData oData(m_hPrinter, CVString(u"Alpha 500"), ProductData::ModelName, CVString());
        EXPECT_FALSE(oData.IsValidated());
        CVString sPath;
        EXPECT_FALSE(oData.GetPath(ProductData::InfoPdlPath, sPath));
    }
    platform::ClosePrinter(hAdmin);
}

TEST_F(ProductDataTest, TheMappingListComesBackFromThePrintersCopy)
{
    // The statics were emptied: the list is read from "VProductData".
    ProductData oData(m_hPrinter, CVString(u"Beta 10"), ProductData::ModelName, CVString());
    ASSERT_TRUE(oData.IsValidated());
    CVString s;
    EXPECT_TRUE(oData.GetInfo(ProductData::InfoCompanyName, s));
    EXPECT_EQ(Text(s), u"TMS") << "ALL_MODELS adds its data to every model before it";
    // The name put in beforehand is gone from the expected result, so a caller must not count on
    // its earlier entries surviving. Both Alpha models list PDF and are returned; Beta 10 lists
    // only pscript, and Roamline Gamma is not returned although its PRINTERLANG is pdf.
    std::set<CVString> setModels{CVString(u"Velkor WPD Old")};
    oData.EnumerateInstalledDriverModels(setModels, ProductData::s_uiPdlPdf);
    std::vector<std::u16string> vs;
    vs.reserve(setModels.size());
    for (const auto& sModel : setModels)
        vs.push_back(Text(sModel));
    EXPECT_EQ(vs, (std::vector<std::u16string>{u"Velkor Alpha 500", u"Velkor Alpha 600 "}));
    setModels.clear();
    // No model of the map file answers to this language bit, so the set stays empty.
    oData.EnumerateInstalledDriverModels(setModels, 0x1000);
    EXPECT_TRUE(setModels.empty());
    // The list read back from the printer brings no version for ABCD. The version appears once a
    // walk over the folder has read DCPVersion.txt, which the next object does.
    EXPECT_EQ(Text(oData.GetDCPMap()[CVString(u"ABCD")]), u"");
    ProductData oWalker(m_hPrinter, CVString(), ProductData::Unspecified, CVString());
    oWalker.UpdateRegistryMappings(CVString(), false);
    EXPECT_EQ(Text(oWalker.GetDCPMap()[CVString(u"ABCD")]), u"5.500.1.2");
}

TEST_F(ProductDataTest, MapFilesOverTheirBoundsAreSkippedAndTheOthersStillMap)
{
    // The product data's trace on: what is skipped is named with its file.
    productdatatrace::SwitchOn();

    // A value no counted string holds, and a map whose "ALL_MODELS" groups
    // would multiply its models' data past every bound; beside them folders
    // named only of dots and spaces, nested as deep as the walk goes.
    const CVString sFolder = CVString(kDcpFolder) + u"\\ABCD";
    // Only the oversized record is dropped, not its model: Big can still be identified later, with
    // K reading as empty.
    WriteFile(sFolder + u"\\long.map", "Model: Big\nK: " + std::string(33000, 'x') + "\n");
    std::string sBulk;
    // One thousand models, then two thousand shared groups. Each group would add "SHARED=", 40
    // characters and a semicolon, 48 in all, to every model: 96,000 characters for each and 96
    // million together if nothing stopped it.
    for (int i = 0; i < 1000; ++i)
        sBulk += "Model: Bulk " + std::to_string(i) + "\nFAMPATH: BULK\n";
    const std::string sShared = "SHARED: " + std::string(40, 's') + "\n";
    for (int i = 0; i < 2000; ++i)
        sBulk += "Model: ALL_MODELS\n" + sShared;
    WriteFile(sFolder + u"\\bulk.map", sBulk);
    // Built on the real path and not through the Windows mapping, so the odd names reach the disk
    // as they are. Eight rounds of two names give sixteen nested folders.
    std::filesystem::path oDots = RealPath(sFolder);
    for (int i = 0; i < 8; ++i)
        oDots = oDots / " ." / ". .";
    std::filesystem::create_directories(oDots);

    // The fixture has already mapped the folder once; emptying the statics makes the writer start
    // again with the new files. The second reset, after the update, forces the objects below to
    // read the printer's copy.
    ProductData::ResetStaticsForTesting();
    ProductData oWriter(m_hPrinter, CVString(), ProductData::Unspecified, CVString());
    EXPECT_NO_THROW(oWriter.UpdateRegistryMappings(CVString(), true));
    ProductData::ResetStaticsForTesting();

    // The printer's copy was written and read back: the good file's models,
    // the long value's model without it, the bulk models within the bounds.
    ProductData oData(m_hPrinter, CVString(u"Beta 10"), ProductData::ModelName, CVString());
    ASSERT_TRUE(oData.IsValidated());
    ProductData oBig(m_hPrinter, CVString(u"Big"), ProductData::ModelName, CVString());
    ASSERT_TRUE(oBig.IsValidated());
    EXPECT_EQ(Text(oBig.GetInfo(CVString(u"K"))), u"");
    // Bulk 999 is the last model of its group, so finding it shows the whole group was kept.
    // FAMPATH was stored before any shared data, and so it survives when later groups no longer
    // fit.
    ProductData oBulk(m_hPrinter, CVString(u"Bulk 999"), ProductData::ModelName, CVString());
    ASSERT_TRUE(oBulk.IsValidated());
    EXPECT_EQ(Text(oBulk.GetInfo(CVString(u"FAMPATH"))), u"BULK");

    std::ifstream oLog(RealPath(User::GetTempFolderPath() + u"ProductData.log"));
    const std::string sLog((std::istreambuf_iterator<char>(oLog)),
                           std::istreambuf_iterator<char>());
    // Only parts of the trace are compared, because the rest of the line is free to change; the
    // whole log is printed when a part is missing.
    EXPECT_NE(sLog.find("ABCD\\long.map: 1 record(s) longer than"), std::string::npos) << sLog;
    EXPECT_NE(sLog.find("ABCD\\bulk.map: "), std::string::npos) << sLog;
}

TEST(MapFileTextTest, WhatIsOverItsBoundsIsSkippedAndCounted)
{
    // A record is stored as key, equals sign, value and semicolon. With M as the limit, "K=" plus
    // M-2 characters plus ";" is M+1, one too long. Cutting one character gives exactly M, which
    // is accepted. Cutting three gives M-2, so that the five characters of "L=vv;" no longer fit
    // behind it.
    const std::string sMost(ProductData::kMostMappingChars - 2, 'v');  // "K=" ... ";" is one over
    struct Case
    {
        const char* pszName;
        std::string sText;
        std::vector<std::pair<std::u16string, std::size_t>> voExpected;  ///< model, data length
        std::size_t nSkipped;
    };
    std::string sManyModels;
    // The loop includes its upper bound and so writes one model more than the limit. The data line
    // after them still reaches the models that were kept, each ending with "K=v;", four
    // characters.
    for (std::size_t i = 0; i <= ProductData::kMostMapFileModels; ++i)
        sManyModels += "Model: M" + std::to_string(i) + "\n";
    sManyModels += "K: v\n";
    std::string sManyLines = "Model: A\nK: v\n";
    // Together with the lines before and after, the text is three lines over the limit, yet the
    // expected count is one: the cut is reported once, not per line. The L record lies beyond it,
    // so model A keeps only the four characters of K.
    for (std::size_t i = 0; i < ProductData::kMostMapFileLines; ++i)
        sManyLines += "comment;\n";
    sManyLines += "L: v\n";
    // Skipping a record does not end the reading: in the first row L is still stored after K was
    // refused. A second Model: A appends to the first under the same limit. An ALL_MODELS group is
    // taken by all models or by none: B, at four characters, has ample room for "L=vv;", but stays
    // at four because A is full.
    const Case aoCases[] = {
        {"a record over a data string's size",
         "Model: A\nK: " + sMost + "\nL: v\n",
         {{u"A", 4}},
         1},
        {"a record of exactly the size",
         "Model: A\nK: " + sMost.substr(1) + "\n",
         {{u"A", ProductData::kMostMappingChars}},
         0},
        {"records that together pass it",
         "Model: A\nK: " + sMost.substr(3) + "\nL: vv\n",
         {{u"A", ProductData::kMostMappingChars - 2}},
         1},
        {"a model line over it",
         "Model: " + std::string(40000, 'm') + "\nModel: B\nK: v\n",
         {{u"B", 4}},
         1},
        {"appends that pass it",
         "Model: A\nK: " + sMost.substr(3) + "\nModel: A\nL: vv\n",
         {{u"A", ProductData::kMostMappingChars - 2}},
         1},
        {"an ALL_MODELS group that one model cannot take",
         "Model: A\nK: " + sMost.substr(3) + "\nModel: B\nK: v\nModel: ALL_MODELS\nL: vv\n",
         {{u"A", ProductData::kMostMappingChars - 2}, {u"B", 4}},
         1},
        {"models past the most", sManyModels, {{u"M0", 4}, {u"M9999", 4}}, 1},
        {"lines past the most", sManyLines, {{u"A", 4}}, 1},
    };
    for (const Case& o : aoCases)
    {
        SCOPED_TRACE(o.pszName);
        std::map<CVString, CVString> mapTable;
        std::vector<CVString> vsSkipped;
        ProductData::ParseMapFileText(CVString(std::u16string(o.sText.begin(), o.sText.end())),
                                      mapTable, &vsSkipped);
        EXPECT_EQ(vsSkipped.size(), o.nSkipped);
        for (const auto& [sModel, nLength] : o.voExpected)
        {
            const auto it = mapTable.find(CVString(sModel));
            ASSERT_NE(it, mapTable.end()) << std::string(sModel.begin(), sModel.end());
            EXPECT_EQ(static_cast<std::size_t>(it->second.GetLength()), nLength);
        }
        // Checks the limits on the whole table, not just on the models named in the row, so a
        // model that grew unnoticed also fails.
        for (const auto& [sModel, sData] : mapTable)
            EXPECT_LE(sData.GetLength(), ProductData::kMostMappingChars);
        EXPECT_LE(mapTable.size(), ProductData::kMostMapFileModels);
    }
}

TEST(MapFileTextTest, NamesOfOnlyDotsAndSpacesStandForTheFolderOrItsParent)
{
    // Any mixture of dots and spaces counts, and so does the empty name. One other character
    // anywhere is enough to make it an ordinary name, as the second list shows; its last two
    // literals join into the single name "...x".
    for (const char16_t* psz : {u".", u"..", u" .", u". .", u"...", u" ", u""})
        EXPECT_TRUE(ProductData::NamesTheFolderOrItsParent(CVString(psz)));
    for (const char16_t* psz : {u"a", u".a", u"a.", u" a ",
                                u"..."
                                u"x"})
        EXPECT_FALSE(ProductData::NamesTheFolderOrItsParent(CVString(psz)));
}

TEST_F(ProductDataTest, InfoKeysAndPathsOfTheCurrentModel)
{
    ProductData oData(m_hPrinter, CVString(u"Alpha 500"), ProductData::ModelName, CVString());
    ASSERT_TRUE(oData.IsValidated());
    CVString s;
    EXPECT_TRUE(oData.GetInfo(ProductData::InfoControllerFamily, s));
    EXPECT_EQ(Text(s), u"Q") << "the key's text also begins CONTROLLERFAMILY_ALT";
    // A known key that the model lacks returns false and empties the output. A number that stands
    // for no key, as below, returns false and leaves the output as it was.
    EXPECT_FALSE(oData.GetInfo(ProductData::InfoTonerType, s));
    EXPECT_EQ(Text(s), u"");
    s = u"kept";
    EXPECT_FALSE(oData.GetInfo(static_cast<ProductData::InfoType>(23), s));
    EXPECT_EQ(Text(s), u"kept");
    EXPECT_EQ(oData.GetPlatformVersion(), 0.0);
    EXPECT_EQ(oData.GetControllerFamily(), 8430);

    ASSERT_TRUE(oData.GetPath(ProductData::InfoPdlPath, s));
    EXPECT_EQ(Text(s), std::u16string(kDcpFolder) + u"\\ABCD\\pdl.xml");
    ByteBuffer oFile;
    ASSERT_TRUE(oData.LoadFile(ProductData::InfoPdlPath, oFile));
    // "<FeatureSet>" is twelve characters long; comparing the start is enough to show that the
    // right file was loaded.
    EXPECT_EQ(std::string(oFile.begin(), oFile.end()).substr(0, 12), "<FeatureSet>");

    // Paths from the data string never leave the compatibility-pack folder.
    EXPECT_FALSE(oData.GetPath(ProductData::InfoPmmPath, s)) << "..";
    EXPECT_FALSE(oData.GetPath(ProductData::InfoHlkPath, s)) << "absolute";
    std::filesystem::create_directories(RealPath(CVString(kDcpFolder)));
    // The value link\caps.xml looks harmless as text, and only the link on disk takes it out of
    // the folder. The link must exist before the path is asked for, or the test would not reach
    // that case.
    std::filesystem::create_directory_symlink("/tmp", RealPath(CVString(kDcpFolder) + u"\\link"));
    EXPECT_FALSE(oData.GetPath(ProductData::InfoVcapPath, s)) << "through a link";

    ProductData oCopy;
    // CopyFromAnother called this way gives the copy a printer handle of its own, while plain
    // assignment below shares the source's handle.
    oCopy.CopyFromAnother(oData, true, false);
    EXPECT_NE(oCopy.GetAssociatedPrinterHandle(), oData.GetAssociatedPrinterHandle());
    EXPECT_EQ(Text(oCopy.GetPrinterProductUniqueId()), u"ABCD");
    {
        // The inner block destroys the borrower early. Its end must not close the shared handle,
        // which the last line of the test checks by asking oData for the printer name again.
        ProductData oBorrower;
        oBorrower = oData;
        EXPECT_EQ(oBorrower.GetAssociatedPrinterHandle(), m_hPrinter);
    }
    EXPECT_EQ(Text(oCopy.GetPrinterName()), u"Office") << "its own handle is still open";
    EXPECT_EQ(Text(oData.GetPrinterName()), u"Office");
}

TEST_F(ProductDataTest, PdlCommandsByFeatureOptionLanguageAndQualifier)
{
    ProductData oData(m_hPrinter, CVString(u"Alpha 500"), ProductData::ModelName, CVString());
    // A PS request takes the entry with its exact qualifier, or else the one without: Q2 and the
    // empty qualifier both get ps-any. A PCL request is answered by the PJL entry, since it stands
    // before the PCL one. PS and PCL results end in CRLF, PCL 6 and PCL 5 results do not. The PCL
    // 6 bytes are written as two literals because the letter A would otherwise be read as another
    // hex digit of the escape.
    const struct
    {
        const char16_t* pszOption;
        ProductData::PdlType eType;
        const char16_t* pszQualifier;
        bool fFound;
        const char* pszBytes;
    } aCases[] = {
        {u"On", ProductData::PdlPs, u"Q1", true, "ps-q1\r\n"},
        {u"On", ProductData::PdlPs, u"Q2", true, "ps-any\r\n"},
        {u"On", ProductData::PdlPs, u"", true, "ps-any\r\n"},
        {u"On", ProductData::PdlPcl, u"", true, "first\r\n"},
        {u"On", ProductData::PdlPcl6, u"", true,
         "\x1b"
         "A"},
        {u"Off", ProductData::PdlPcl5, u"", true, "p5"},
        {u"on", ProductData::PdlPcl5, u"", false, ""},
        {u"Off", ProductData::PdlPs, u"", false, ""},
    };
    for (const auto& oCase : aCases)
    {
        SCOPED_TRACE(oCase.pszBytes);
        // Filled beforehand so both outcomes can be told apart: a hit replaces the content rather
        // than appending to it.
        ByteBuffer oOut{0x55};
        EXPECT_EQ(oData.GetPDLCommand(CVString(u"Duplex"), CVString(oCase.pszOption), oCase.eType,
                                      oOut, nullptr, CVString(oCase.pszQualifier), true),
                  oCase.fFound);
        if (oCase.fFound)
        {
            EXPECT_EQ(std::string(oOut.begin(), oOut.end()), oCase.pszBytes);
        }
        else
        {
            EXPECT_EQ(oOut, ByteBuffer{0x55}) << "a miss leaves the output alone";
        }
    }
}

TEST_F(ProductDataTest, FoldersOfALocalPrinter)
{
    ProductData oData(m_hPrinter, CVString(u"Alpha 500"), ProductData::ModelName, CVString());
    // The flag decides whether the version folder is part of the path.
    EXPECT_EQ(Text(oData.GetPublicDCPFolderPath(true)), kDcpFolder);
    std::u16string sWithout(kDcpFolder);
    sWithout.resize(sWithout.size() - 5);  // without "\V5.0"
    EXPECT_EQ(Text(oData.GetPublicDCPFolderPath(false)), sWithout);
    EXPECT_EQ(Text(oData.GetPrinterModelProductDataFolder()),
              std::u16string(kDcpFolder) + u"\\ABCD");
    EXPECT_EQ(Text(oData.GetVelkorAppDataFolderPath()),
              platform::GetRoamingAppDataDirectory() + u"\\Velkor\\qdABCDTZ");
    EXPECT_TRUE(oData.HasProductCabBeenExtracted());
    EXPECT_TRUE(ProductData::HasProductCabBeenExtracted(m_hPrinter));
    EXPECT_EQ(Text(oData.GetDCPContentVersion(CVString(u"ABCD"))), u"5.500.1.2");
    // A folder without a version file gives an empty text, not an error.
    EXPECT_EQ(Text(oData.GetDCPContentVersion(CVString(u"None"))), u"");
}

TEST_F(ProductDataTest, OrphanedProductDataFoldersAreRemoved)
{
    const CVString sRoot = PrintDriver::GetVelkorDriverDataFilePath(CVString()) + u"\\Product Data";
    // In use by the printer "Office" (any case), an orphan, and folders of
    // other names that are never this library's.
    for (const char16_t* psz : {u"qdABCDTZ", u"QDWXYZtz", u"Public", u"qdTZ"})
        WriteFile(sRoot + u"\\" + CVString(psz) + u"\\file.txt", "x");
    WriteFile(sRoot + u"\\qdLOOSETZ", "a file, not a folder");
    // The prefix and suffix are recognised in any case, which makes QDWXYZtz the one orphan. qdTZ
    // has nothing between the two, Public has neither, and qdLOOSETZ fits by name but is a file.
    EXPECT_EQ(ProductData::DeleteOrphanedProductDataFolders(), 1);
    EXPECT_TRUE(std::filesystem::exists(RealPath(sRoot + u"\\qdABCDTZ\\file.txt")));
    EXPECT_FALSE(std::filesystem::exists(RealPath(sRoot + u"\\QDWXYZtz")));
    EXPECT_TRUE(std::filesystem::exists(RealPath(sRoot + u"\\Public\\file.txt")));
    EXPECT_TRUE(std::filesystem::exists(RealPath(sRoot + u"\\qdTZ\\file.txt")));
    EXPECT_TRUE(std::filesystem::exists(RealPath(sRoot + u"\\qdLOOSETZ")));
    // Nothing left to remove; no folder at all is no failure.
    EXPECT_EQ(ProductData::DeleteOrphanedProductDataFolders(), 0);
    std::filesystem::remove_all(RealPath(sRoot));
    EXPECT_EQ(ProductData::DeleteOrphanedProductDataFolders(), 0);
}

TEST_F(ProductDataTest, PrintServerPathsTryEveryArchitecture)
{
    ProductData oData(m_hPrinter, CVString(u"Alpha 500"), ProductData::ModelName, CVString());
    // No server share is reachable: every candidate is tried, the last one answered.
    EXPECT_EQ(Text(oData.GetDCPServerRootPath(CVString(u"\\\\server"))),
              u"\\\\server\\print$\\IA64\\3\\Velkor\\Product "
              u"Data\\Public\\DCPs\\qdABCDTZ\\V5.0");
    EXPECT_FALSE(oData.CopyDCPContentFromPrintServer(CVString(u"\\\\server")));
    EXPECT_FALSE(oData.PushDCPContentToPrintServer(CVString(u"\\\\server"), CVString(u"ABCD")))
        << "no architecture folder on the server";
    EXPECT_FALSE(oData.PushDCPContentToPrintServer(CVString(u"\\\\server"), CVString(u"..")));
    EXPECT_FALSE(ProductData::CopyDCPContentFromServerPath(CVString(), CVString(u"C:\\x")));
}

TEST_F(ProductDataTest, TheModelsValuesAreWrittenToThePrinter)
{
    HANDLE hAdmin = nullptr;
    platform::PRINTER_DEFAULTSW oAll{nullptr, nullptr, platform::PRINTER_ALL_ACCESS};
    ASSERT_EQ(platform::OpenPrinter(u"Office", &hAdmin, &oAll), 0u);
    ProductData oData(hAdmin, CVString(u"Alpha 500"), ProductData::ModelName, CVString());
    oData.UpdateRegistryWithProductDataValues();
    Printer oReader(m_hPrinter);
    // Read through the fixture's other handle, which shows that the values reached the printer and
    // not just the object. The model is stored under its full name from the map although it was
    // asked for without the maker's word.
    EXPECT_EQ(Text(oReader.GetPrinterDataString(u"PrinterDriverData", u"vColor")), u"Color");
    EXPECT_EQ(Text(oReader.GetPrinterDataString(u"PrinterDriverData", u"vUPDCurrentModel")),
              u"Velkor Alpha 500");
    EXPECT_EQ(Text(oReader.GetPrinterDataString(u"PrinterDriverData", u"VPCL6LangLevelLow")), u"")
        << "a key the model lacks is not written";
    platform::ClosePrinter(hAdmin);
}

TEST_F(ProductDataTest, ContainedRelativePaths)
{
    // Refused are the empty path, a leading separator of either kind, a drive letter even without
    // a slash, an empty part between doubled separators, and any part made up of dots, also with a
    // space behind them. One bad part is enough, even where the path as a whole would end up
    // inside again, as in a\..\b.
    const struct
    {
        const char16_t* pszPath;
        bool fContained;
    } aCases[] = {
        {u"ABCD\\pdl.xml", true}, {u"a/b", true},      {u"", false},          {u"..", false},
        {u"a\\..\\b", false},     {u"a\\.\\b", false}, {u"\\root", false},    {u"/root", false},
        {u"C:x", false},          {u"a\\\\b", false},  {u"a\\.. \\b", false}, {u"a\\...\\b", false},
    };
    for (const auto& oCase : aCases)
    {
        SCOPED_TRACE(&oCase - aCases);
        EXPECT_EQ(ProductData::IsContainedRelativePath(CVString(oCase.pszPath)), oCase.fContained);
    }
}

// ---------------------------------------------------------------------------
// Capability answers: one model per row, with only the keys the row needs.

class ProductCapabilitiesTest : public testing::Test
{
protected:
    void SetUp() override { ProductData::ResetStaticsForTesting(); }

    /// A transient object whose current model has the data string sData.
    void Use(const char* pszData)
    {
        const CVString sFolder = u"C:\\Caps";
        // Turns the short form of the test rows into map file text, so the data passes through the
        // real parser: "A=1;B=2" becomes the lines "A: 1" and "B: 2" under one model. A row must
        // not leave a value empty, since that ends the reading of the file.
        std::string sMap = "Model: Velkor Probe\n";
        std::string sData = pszData;
        for (std::size_t i = 0; i < sData.size();)
        {
            const std::size_t j = sData.find(';', i);
            // For the last pair j is npos and the count becomes huge; substr cuts it to what is
            // left.
            std::string sPair = sData.substr(i, j - i);
            const std::size_t k = sPair.find('=');
            sMap += sPair.substr(0, k) + ": " + sPair.substr(k + 1) + "\n";
            // npos has to be caught here: npos + 1 wraps to 0, and the loop would start over
            // without end.
            i = j == std::string::npos ? sData.size() : j + 1;
        }
        // The same object, model name and file are used for every row, so the tables of the row
        // before must go first.
        ProductData::ResetStaticsForTesting();
        WriteFile(sFolder + u"\\probe.map", sMap);
        // A null handle makes the object transient, so no seeded printer is needed and the
        // mappings come from the folder passed below. The order is fixed: initialize, read the
        // folder, then choose the model.
        m_oData.Initialize(nullptr, CVString(), ProductData::Unspecified, CVString());
        m_oData.UpdateRegistryMappings(sFolder, false);
        ASSERT_TRUE(m_oData.ValidateModelInfo(CVString(u"Probe"), true));
    }

    ProductData m_oData;
};

TEST_F(ProductCapabilitiesTest, AnswersFromTheInfoKeys)
{
    using Query = std::function<long long(ProductData&)>;
    // Results are widened to long long so that flags, enums and numbers fit one table. "X=1"
    // stands for a model without the key in question, and the default then differs: device fonts
    // and smart USB count as supported, fax and VCPT do not. Case matters for SEFPRODUCT, where
    // "yes" is not "YES". RATEDSPEED takes leading digits only: 45ppm is 45, ppm45 is 0.
    // Monochrome outweighs an explicit permission to change colour.
    const struct
    {
        const char* pszData;
        const char* pszQuery;
        Query fnQuery;
        long long llExpected;
    } aCases[] = {
        {"COMPANYNAME=ZZ", "company outside the codes",
         [](ProductData& o) { return o.GetCompanyName(); }, 8725},
        {"COMPANYNAME=VK", "company VK", [](ProductData& o) { return o.GetCompanyName(); }, 8725},
        {"COMPANYNAME=QL", "company QL", [](ProductData& o) { return o.GetCompanyName(); }, 8728},
        {"X=1", "company missing", [](ProductData& o) { return o.GetCompanyName(); }, 5001},
        {"X=1", "device fonts missing", [](ProductData& o) { return o.SupportsDeviceFonts(); }, 1},
        {"X=1", "smart USB missing", [](ProductData& o) { return o.SupportsSmartUsbPrinting(); },
         1},
        {"X=1", "fax missing", [](ProductData& o) { return o.IsFaxCapable(); }, 0},
        {"DEVICEFONTS=No", "device fonts no",
         [](ProductData& o) { return o.SupportsDeviceFonts(); }, 0},
        {"SEFPRODUCT=yes", "SEF lower case", [](ProductData& o) { return o.IsSEFOnlyProduct(); },
         0},
        {"SEFPRODUCT=YES", "SEF", [](ProductData& o) { return o.IsSEFOnlyProduct(); }, 1},
        {"DRIVERCOLLATION=Yes", "collation",
         [](ProductData& o) { return o.IsDriverCollationSupported(); }, 1},
        {"RATEDSPEED=45ppm", "speed with letters", [](ProductData& o) { return o.GetRatedSpeed(); },
         45},
        {"RATEDSPEED=ppm45", "speed starting with a letter",
         [](ProductData& o) { return o.GetRatedSpeed(); }, 0},
        {"VCPT_SUPPORT=2.0", "VCPT 2.0 at 2.0",
         [](ProductData& o) { return o.IsAcceptableMinimumVCPTLevel(2.0); }, 1},
        {"VCPT_SUPPORT=1.5", "VCPT 1.5 at 2.0",
         [](ProductData& o) { return o.IsAcceptableMinimumVCPTLevel(2.0); }, 0},
        {"X=1", "VCPT missing", [](ProductData& o) { return o.IsAcceptableMinimumVCPTLevel(2.0); },
         0},
        {"ACCOUNTINGPROMPTS=none", "prompts none",
         [](ProductData& o) { return o.IsCode9Allowed(); }, 0},
        {"ACCOUNTINGPROMPTS=fax,color;LANFAX=no", "fax prompt without fax",
         [](ProductData& o) { return o.IsFaxAccountingPromptAllowed(); }, 0},
        {"ACCOUNTINGPROMPTS=fax,color;LANFAX=yes", "fax prompt with fax",
         [](ProductData& o) { return o.IsFaxAccountingPromptAllowed(); }, 1},
        {"ACCOUNTINGPROMPTS=vna", "VNA code 9",
         [](ProductData& o) { return o.IsAnyCode9Allowed(); }, 1},
        {"COLORCAPABLE=Monochrome;ALLOWCOLORCHANGEONDOC=yes", "monochrome never changes",
         [](ProductData& o) { return o.AllowColorChangeOnDoc(); }, 0},
        {"CONTROLLERFAMILY=T", "family T disallows",
         [](ProductData& o) { return o.AllowColorChangeOnDoc(); }, 0},
        {"CONTROLLERFAMILY=Q", "family Q allows",
         [](ProductData& o) { return o.AllowColorChangeOnDoc(); }, 1},
        {"PRINTERLANG=PCL5e, PScript", "PDLs",
         [](ProductData& o) { return static_cast<long long>(o.GetSupportedPDLS()); }, 0x280},
        {"X=1", "PDLs missing",
         [](ProductData& o) { return static_cast<long long>(o.GetSupportedPDLS()); }, 0},
        {"PRINTERLANG=pcl5;CUSTOMHALFTONING=monochrome", "halftoning monochrome model",
         [](ProductData& o) { return o.DoesDriverSupportPCL5CustomHalftoning(); }, 1},
        {"PRINTERLANG=pcl5;CUSTOMHALFTONING=monochrome;COLORCAPABLE=color",
         "halftoning colour model",
         [](ProductData& o) { return o.DoesDriverSupportPCL5CustomHalftoning(); }, 0},
        {"PRINTERLANG=pcl6;CUSTOMHALFTONING=yes", "halftoning without PCL 5",
         [](ProductData& o) { return o.DoesDriverSupportPCL5CustomHalftoning(); }, 0},
        {"VCPT_SUPPORT=1", "media types with VCPT",
         [](ProductData& o) { return o.IsMediaTypeInTraysAllowed(); }, 1},
        {"ALLOWMEDIATYPEINTRAYS=No", "media types no",
         [](ProductData& o) { return o.IsMediaTypeInTraysAllowed(); }, 0},
        {"USESSAMSUNGAPI=n", "vendor API n", [](ProductData& o) { return o.UsesSamsungAPI(); }, 0},
        {"CONTROLLERFAMILY=X;CONTROLLERFAMILY_ALT=S", "alternate family",
         [](ProductData& o) { return o.GetControllerFamily(); }, 11159},
        {"CONTROLLERFAMILY=X", "no family", [](ProductData& o) { return o.GetControllerFamily(); },
         8434},
    };
    for (const auto& oCase : aCases)
    {
        SCOPED_TRACE(oCase.pszQuery);
        // Use can stop at its own fatal assertion without stopping this loop; the trace set above
        // then names the row in both failures.
        Use(oCase.pszData);
        EXPECT_EQ(oCase.fnQuery(m_oData), oCase.llExpected);
    }
}

TEST_F(ProductCapabilitiesTest, LookUpsOverTheWholeList)
{
    Use("CONTROLLERFAMILY=K;COLORCAPABLE=COLOR;PRINTERLANG=xps");
    // The probe model has no id after its name, so look-ups by sysObjectId find nothing: an empty
    // name here, and 5001 for the colour mode below, the same answer a blank model name gets.
    EXPECT_EQ(Text(m_oData.GetModelFromSysObjectId(CVString(u"12345"))), u"");
    EXPECT_EQ(m_oData.GetPrinterControllerFromModel(CVString(u"Probe")), 8434);
    EXPECT_EQ(m_oData.GetPrinterColorModeSupportedFromModel(CVString(u"Velkor Probe")), 5970);
    EXPECT_EQ(m_oData.GetPrinterPDLsSupportedFromModel(CVString(u"Probe")), 0x400u);
    EXPECT_EQ(m_oData.GetPrinterControllerFromModel(CVString(u"  ")), 5001);
    EXPECT_EQ(m_oData.GetPrinterColorModeSupportedFromSysObjectId(CVString(u"1.2.3")), 5001);
    // Starts with an entry to show that the list is emptied even when the call finds nothing. 5001
    // is the "no answer" value and must not be treated as a controller that models can share.
    std::vector<CVString> vs{CVString(u"stale")};
    EXPECT_FALSE(m_oData.GetSupportedModelsFromController(5001, vs));
    EXPECT_TRUE(vs.empty());
    EXPECT_TRUE(m_oData.GetSupportedModelsFromController(8434, vs));
    ASSERT_EQ(vs.size(), 1u);
    // The text is matched in mixed case, and a text that is not recognised has its own value,
    // VcptOther, rather than an error.
    EXPECT_EQ(ProductData::GetPrintVcptAttributesType(CVString(u"Full-Support")),
              ProductData::VcptFullSupport);
    EXPECT_EQ(ProductData::GetPrintVcptAttributesType(CVString(u"covers-inserts-exceptions-cac")),
              ProductData::VcptCoversInsertsExceptionsCac);
    EXPECT_EQ(ProductData::GetPrintVcptAttributesType(CVString(u"other")), ProductData::VcptOther);
}

// ---------------------------------------------------------------------------
// Amp commands and the PDL instruction file.

ByteBuffer Converted(const char16_t* pszText, void* pvContext = nullptr)
{
    ByteBuffer o;
    // Success is expected for every text the tests pass, unknown commands included; those show
    // only in the bytes.
    EXPECT_TRUE(ProductData::ConvertAmpCommands(CVString(pszText), o, pvContext));
    return o;
}

TEST(AmpCommandTest, TextAndCommandsBecomeBytes)
{
    // Commands that depend on the page read this array: OriginXY takes the first two numbers and
    // PhysicalAreaXY the last two, each written as 16 bits with the low byte first, so 10 becomes
    // 0A 00.
    std::uint32_t auiContext[4] = {10, 20, 30, 40};
    // A number after "&amp;#" takes one byte if it fits, otherwise more with the low byte first:
    // 300 is 0x012C, hence 2C 01. It ends at the first non-digit, which is kept as text; no digits
    // give 0, and 4294967296 wraps to 0 in 32 bits. Unknown or wrongly cased commands vanish, and
    // an ampersand with no semicolon drops the rest of the text.
    const struct
    {
        const char16_t* pszText;
        std::vector<BYTE> vbExpected;
    } aCases[] = {
        {u"AB", {0x41, 0x42}},
        {u"&esc;E", {0x1B, 0x45}},
        {u"&amp;#300", {0x2C, 0x01}},
        {u"&amp;#65x", {0x41, 0x78}},
        {u"&amp;#", {0x00}},
        {u"&amp;", {0x26}},
        {u"&AMP;", {}},
        {u"&unknown;", {}},
        {u"A&B", {0x41}},
        {u"&OriginXY;", {0x0A, 0x00, 0x14, 0x00}},
        {u"&PhysicalAreaXY;", {0x1E, 0x00, 0x28, 0x00}},
        {u"&nbsp;", {0x20}},
        {u"x&eA4Paper;&eVlkSRA3;y", {0x78, 0x02, 0xC5, 0x79}},
        {u"&amp;#4294967296", {0x00}},
        {u"\u00e9", {0xE9}},
        {u"", {}},
    };
    for (const auto& oCase : aCases)
    {
        SCOPED_TRACE(&oCase - aCases);
        EXPECT_EQ(Converted(oCase.pszText, auiContext),
                  ByteBuffer(oCase.vbExpected.begin(), oCase.vbExpected.end()));
    }
}

TEST(AmpCommandTest, EveryCommandIsFoundByItsExactName)
{
    std::size_t cCommands = 0;
    const ProductData::AMPCMD* p = ProductData::GetAmpCommandTable(cCommands);
    // The exact count makes any addition to or removal from the table a deliberate change here as
    // well.
    ASSERT_EQ(cCommands, 263u);
    std::uint32_t auiContext[4] = {1, 2, 3, 4};
    for (std::size_t i = 0; i < cCommands; ++i)
    {
        SCOPED_TRACE(i);
        if (i > 0)
        {
            // Strictly ascending by UTF-16 unit, which also rules out a name listed twice. A new
            // command has to go in at its sorted place.
            EXPECT_LT(std::u16string_view(p[i - 1].szName), std::u16string_view(p[i].szName));
        }
        const ByteBuffer o = Converted(p[i].szName, auiContext);
        // Plain commands of this kind give one byte, the low byte of their value. For the others,
        // such as those reading the context, the test only asks that something comes out.
        if (p[i].uiKind == 1 && !p[i].fNumericEscape)
        {
            ASSERT_EQ(o.size(), 1u);
            EXPECT_EQ(o[0], static_cast<BYTE>(p[i].lValue));
        }
        else
        {
            EXPECT_FALSE(o.empty());
        }
    }
}

TEST(PdlInstructionTest, EntriesOfTheFileInOrder)
{
    std::vector<ProductData::PdlInstruction> vo;
    ProductData::ParsePDLInstructions(CVString(kPdlFile), true, vo);
    ASSERT_EQ(vo.size(), 6u);
    EXPECT_EQ(Text(vo[0].sOption), u"On");
    EXPECT_EQ(vo[0].eType, ProductData::PdlPcl6);
    // Only the quotes are gone at this stage; the escape command is still text. GetPDLCommand's
    // result for the same entry has it as the byte 1B.
    EXPECT_EQ(Text(vo[0].sInstruction), u"&esc;A") << "quotes removed, no line end for PCL 6";
    EXPECT_EQ(Text(vo[1].sQualifier), u"Q1");
    EXPECT_EQ(Text(vo[1].sInstruction), u"ps-q1\r\n");
    EXPECT_EQ(Text(vo[2].sQualifier), u"");
    EXPECT_EQ(vo[3].eType, ProductData::PdlPcl) << "PJL is PCL's language";
    EXPECT_EQ(Text(vo[5].sInstruction), u"p5") << "no line end for PCL 5";
    EXPECT_EQ(ProductData::GetPDLType(CVString(u"Pcl6")), ProductData::PdlPcl6);
    EXPECT_EQ(ProductData::GetPDLType(CVString(u"")), ProductData::PdlOther);
}

TEST(PdlInstructionTest, LineHelpers)
{
    CVString sText(u"first line  \nsecond");
    CVString sLine;
    // Takes the first line off the text it is given: the line loses its trailing spaces, and the
    // source keeps only what follows the line break, so repeated calls walk through the text.
    EXPECT_TRUE(ProductData::GetPDLLine(sText, sLine));
    EXPECT_EQ(Text(sLine), u"first line");
    EXPECT_EQ(Text(sText), u"second");
    CVString sFeature;
    // A feature whose closing tag is missing is not returned, not even in part.
    CVString sNoEnd(u"<FeatureSet>open");
    EXPECT_FALSE(ProductData::GetPDLXMLFeature(sNoEnd, sFeature));
}

}  // namespace
