// Tests of the job description for the device: the job identification line
// and its metrics measured against FreeType, and the jobs that get no
// description.
#include "complugins/jobdata/virtualizedpdevjobdatamgr.h"
#include "complugins/lanfax/lanfaxjobrecords.h"
#include "complugins/lanfax/lanfaxverticalfeature.h"
#include "complugins/vdevmode/vdevmode.h"
#include "complugins/vdevmode/vdevmodetestdevmodes_testsupport.h"
#include "complugins/velkorui/oemcf.h"
#include "complugins/velkorui/velkorui.h"
#include "complugins/velkorui/velkorui_testsupport.h"
#include "complugins/velkorui/workflowobjectwithreusabledatamodel.h"
#include "complugins/verticalfeatures/clientjobdataverticalfeature.h"
#include "platform/core/text.h"
#include "platform/files/fileoperations.h"
#include "platform/gdi/gdi.h"
#include "platform/modules/moduleloader.h"
#include "platform/printsystem/printsystem.h"
#include "platform/testing/printsystemseed.h"
#include "qdcoredrv/renderer.h"
#include "utilities/attributebytes/attributebytesindexedlist.h"
#include "utilities/attributebytes/attributebytesintegervalue.h"
#include "utilities/attributebytes/attributebyteslistvalue.h"
#include "utilities/attributebytes/attributebytesnamespaces.h"
#include "utilities/attributebytes/attributebytesoptionvalue.h"
#include "utilities/attributebytes/attributebytesrawlist.h"
#include "utilities/attributebytes/attributebytesstringvalue.h"
#include "utilities/attributebytes/attributebytesvalueid.h"
#include "utilities/attributebytes/persistentattributes.h"
#include "utilities/utilitiesdll/clientjobdatareaderwriter.h"
#include "utilities/utilitiesdll/simplefile.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

namespace
{

/// A job DEVMODE of this driver whose settings hold the job identification
/// and resolution options, and the job type when given.
ByteBuffer JobDevmode(int iIdentification, int iResolution, int iJobType = 0)
{
    AttributeBytesIndexedList oList;
    // A zero job type leaves the feature out of the settings altogether instead of storing an
    // option of 0. The tests that pass two arguments therefore run with no job type at all, while
    // the watermark test passes 7894 for a fax job and 7890 for another kind.
    if (iJobType != 0)
        oList.SetAttributeBytes(AttributeBytesFeatureId(DataModelIds::FEAT_VDRV_JOB_TYPE),
                                AttributeBytesOptionValue(AttributeBytesValueId(iJobType)));
    oList.SetAttributeBytes(AttributeBytesFeatureId(DataModelIds::FEAT_VDRV_JOB_IDENTIFICATION),
                            AttributeBytesOptionValue(AttributeBytesValueId(iIdentification)));
    oList.SetAttributeBytes(AttributeBytesFeatureId(DataModelIds::FEAT_VDRV_MS_RESOLUTION),
                            AttributeBytesOptionValue(AttributeBytesValueId(iResolution)));
    // The settings are wrapped in a fixed order: the indexed list becomes a raw list, the raw list
    // is filed under the document property namespace, and the state of those namespaces is written
    // as entry 1 of the DEVMODE. An option added to oList after this import would not be part of
    // that sequence.
    AttributeBytesRawList oRaw;
    oRaw.ImportFromIndexedList(oList);
    AttributeBytesNameSpaces oNameSpaces;
    oNameSpaces.SetNameSpaceAttributes(PersistentAttributes::GetDataModelDocPropNameSpaceId(),
                                       oRaw);
    ByteBuffer oDevmode = vdevmodetest::MakeDevmode();
    vdevmodetest::WriteEntries(
        oDevmode, {{1, PersistentAttributes(oNameSpaces).GetPersistentAttributesState()}});
    // The metrics test counts on this value: 9 points at 300 dots per inch are 9 * 300 / 72 = 37.5
    // pixels, which rounds to the 38-pixel em it measures with.
    vdevmodetest::AsDevmode(oDevmode)->dmPrintQuality = 300;
    return oDevmode;
}

/// A fax job's DEVMODE whose fax collection holds the cover-sheet,
/// recipient and sender options and a cover sheet of 2100 x 2970 with the
/// sender's texts and the custom recipient text.
ByteBuffer FaxJobDevmode(int iCoverSheet, int iSender, int iRecipients)
{
    using AttrFeature = AttributeBytesFeatureId;
    // The collections nest three deep and are built from the inside out: the cover sheet goes into
    // the fax collection as 363, and the fax collection goes into the job's settings as 332. Each
    // list has to be complete before it is imported into its raw list.
    AttributeBytesIndexedList oCover;
    const struct
    {
        // In the job description 366 comes out as Name, 367 as Organization, 368 as VoiceNumber,
        // 369 as FaxNumber, 370 as Email and 364 as CustomRecipientText. The angle brackets, the
        // ampersand and the quotes are there so that the expected texts prove the escaping.
        int iFeature;
        const char16_t* psz;
    } aTexts[] = {{366, u"Ann <b>"}, {367, u"Smith & Co"},  {368, u"555"},
                  {369, u"0123"},    {370, u"a@b.example"}, {364, u"All \"staff\""}};
    for (const auto& o : aTexts)
        oCover.SetAttributeBytes(AttrFeature(static_cast<WORD>(o.iFeature)),
                                 AttributeBytesStringValue(CVString(o.psz)));
    // The size is stored whatever iCoverSheet says. A case without a cover sheet that expects 0 x
    // 0 thus shows that the option suppresses the size, not that the size was absent.
    oCover.SetAttributeBytes(AttrFeature(375), AttributeBytesIntegerValue(2100));
    oCover.SetAttributeBytes(AttrFeature(376), AttributeBytesIntegerValue(2970));
    AttributeBytesRawList oCoverRaw;
    oCoverRaw.ImportFromIndexedList(oCover);
    AttributeBytesIndexedList oFax;
    // The pairs run cover sheet, recipients, sender, while the parameters run cover sheet, sender,
    // recipients. All three are plain ints, so a swapped argument would compile and simply test
    // another combination.
    for (const auto& [iFeature, iValue] :
         {std::pair{334, iCoverSheet}, std::pair{335, iRecipients}, std::pair{336, iSender}})
        oFax.SetAttributeBytes(AttrFeature(static_cast<WORD>(iFeature)),
                               AttributeBytesOptionValue(AttributeBytesValueId(iValue)));
    oFax.SetAttributeBytes(AttrFeature(363), AttributeBytesListValue(1, oCoverRaw));
    AttributeBytesRawList oFaxRaw;
    oFaxRaw.ImportFromIndexedList(oFax);
    AttributeBytesIndexedList oList;
    // 7894 marks the job as a fax job; without it the fax collection below would belong to a job
    // of no type.
    oList.SetAttributeBytes(AttrFeature(DataModelIds::FEAT_VDRV_JOB_TYPE),
                            AttributeBytesOptionValue(AttributeBytesValueId(7894)));
    oList.SetAttributeBytes(AttrFeature(332), AttributeBytesListValue(1, oFaxRaw));
    AttributeBytesRawList oRaw;
    oRaw.ImportFromIndexedList(oList);
    AttributeBytesNameSpaces oNameSpaces;
    oNameSpaces.SetNameSpaceAttributes(PersistentAttributes::GetDataModelDocPropNameSpaceId(),
                                       oRaw);
    ByteBuffer oDevmode = vdevmodetest::MakeDevmode();
    vdevmodetest::WriteEntries(
        oDevmode, {{1, PersistentAttributes(oNameSpaces).GetPersistentAttributesState()}});
    return oDevmode;
}

/// The text's width in FreeType's own unhinted advances at the em size.
long FreeTypeWidth(const std::string& sFontFile, int iEmPixels, const std::u16string& sText)
{
    FT_Library pLibrary = nullptr;
    EXPECT_EQ(FT_Init_FreeType(&pLibrary), 0);
    FT_Face pFace = nullptr;
    EXPECT_EQ(FT_New_Face(pLibrary, sFontFile.c_str(), 0, &pFace), 0);
    // The size is in 26.6 fixed point, hence the factor 64, and at 72 dots per inch a point equals
    // a pixel: 38 becomes 2432 and yields an em of 38 pixels. The width of 0 means the same as the
    // height.
    EXPECT_EQ(FT_Set_Char_Size(pFace, 0, static_cast<FT_F26Dot6>(iEmPixels) * 64, 72, 72), 0);
    // Advances are summed as fractions and rounded once at the end. Three advances of 10.4 give
    // 31.2 and so 31, whereas rounding each would give 30. linearHoriAdvance is 16.16 fixed point,
    // so 65536 is one pixel. A character that fails to load adds nothing.
    double dWidth = 0;
    for (char16_t ch : sText)
        if (FT_Load_Char(pFace, ch, FT_LOAD_NO_BITMAP | FT_LOAD_NO_HINTING) == 0)
            dWidth += pFace->glyph->linearHoriAdvance / 65536.0;
    FT_Done_Face(pFace);
    FT_Done_FreeType(pLibrary);
    return std::lround(dWidth);
}

// Each test gets a freshly seeded printer, an open handle to it and a plugin object. The fixture
// keeps one device context at a time, which the job helper fills and TearDown deletes.
class JobDescriptionTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // The static handle loads the core driver once for the whole test process. The fixture
        // never unloads it, so the installed renderer's code stays in memory from one test to the
        // next.
        static HMODULE s_hCoreDriver = platform::LoadLibrary(u"qdcoredrv.dll");
        ASSERT_NE(s_hCoreDriver, nullptr);
        auto fnInstall = reinterpret_cast<PFN_QdCoreDriverInstallRenderer>(
            platform::GetProcAddress(s_hCoreDriver, kQdCoreDriverInstallRenderer));
        // The name given here has to match the driver name in the seed text below, because the
        // printer "Described" reaches its renderer through that driver.
        ASSERT_EQ(fnInstall(u"Description Driver", 0), S_OK);
        std::string sError;
        // The "vPDL" value matters to the metrics test, which expects the per-character widths
        // that a PCL XL driver gets. Seeding returns 0 on success and otherwise explains itself in
        // sError.
        ASSERT_EQ(platform::SeedPrintSystem(R"([driver "Description Driver"]
"Driver"="qdrender.dll"
"Configuration File"="qdcoredrv.dll"
[port "Local Port" "FILE:"]
[printer "Described"]
"Driver"="Description Driver"
"Port"="FILE:"
[printerdata "Described" "PrinterDriverData"]
"vPDL"="pclxl"
"vInstallCompleted"="yes"
)",
                                            sError),
                  0u)
            << sError;
        // A failed assertion in SetUp skips the test body, but TearDown still runs, so the members
        // may still be null there.
        ASSERT_EQ(platform::OpenPrinter(u"Described", &m_hPrinter, nullptr), 0u);
        m_poPlugin = velkoruitest::CreatePlugin();
    }
    void TearDown() override
    {
        // The context goes before the printer it was created on is closed. It is null when no job
        // was started or when a test has already deleted its last context.
        if (m_hdc != nullptr)
            platform::DeleteDC(m_hdc);
        if (m_poPlugin != nullptr)
            m_poPlugin->Release();
        platform::ClosePrinter(m_hPrinter);
    }
    /// A job of the DEVMODE on a context of the printer.
    DWORD StartJob(ByteBuffer& roDevmode, const char16_t* pszDocument)
    {
        // The new context overwrites m_hdc without deleting an earlier one. A test that starts
        // several jobs must delete the context and clear the member between them.
        m_hdc =
            platform::CreateDCW(nullptr, u"Described", nullptr, vdevmodetest::AsDevmode(roDevmode));
        EXPECT_NE(m_hdc, nullptr);
        const platform::DOCINFOW oInfo{sizeof oInfo, pszDocument, nullptr, nullptr, 0};
        return static_cast<DWORD>(platform::StartDocW(m_hdc, &oInfo));
    }

    HANDLE m_hPrinter = nullptr;
    HDC m_hdc = nullptr;
    VelkorUI* m_poPlugin = nullptr;
};

}  // namespace

TEST_F(JobDescriptionTest, TheIdentificationLineIsMeasuredAsFreeTypeMeasuresIt)
{
    // Option 10185 turns the identification line on; the next test uses 10184 to turn it off with
    // the same resolution.
    ByteBuffer oDevmode = JobDevmode(10185, 5021);
    const DWORD dwJob = StartJob(oDevmode, u"Q3 figures.xlsx");
    ASSERT_GT(dwJob, 0u);
    // This call writes both parameters read below: 42 holds the text of the line and 43 its
    // metrics.
    EXPECT_TRUE(m_poPlugin->SendJobIdentificationMetrics(
        m_hPrinter, m_hdc, m_poPlugin->GetPerCallWorkflowObject(), dwJob, S_OK));
    ClientJobDataReaderWriter oReader(m_hPrinter, dwJob);
    CVString sText;
    ASSERT_TRUE(oReader.GetStringFromParameterList(42, sText));
    const std::u16string sText16(sText.GetView());
    // Only the document name and the separator before it are compared. Whatever precedes them
    // enters the test through its length and its widths.
    EXPECT_NE(sText16.find(u", Q3 figures.xlsx"), std::u16string::npos);
    ByteBuffer oMetrics;
    ASSERT_TRUE(oReader.GetByteBufferFromParameterList(43, oMetrics));
    // A PCL XL driver gets an advance width for each character after the
    // five numbers.
    ASSERT_EQ(oMetrics.size(), (sText16.size() + 5) * 4);
    // The buffer is a run of 32-bit integers: a line of 20 characters gives 25 of them, or 100
    // bytes. The exact size check above guarantees that every index used below exists.
    std::vector<std::int32_t> vi(oMetrics.size() / 4);
    std::memcpy(vi.data(), oMetrics.data(), oMetrics.size());
    // A 9-point font at 300 dots per inch: 38 pixels to the em.
    const long lWidth = FreeTypeWidth(platform::FindFontFile(u"Arial"), 38, sText16);
    // One pixel of difference is allowed, for rounding in the two measurements.
    EXPECT_LE(std::labs(vi[0] - lWidth), 1) << vi[0] << " against " << lWidth;
    // These two are checked for their sign only, since FreeTypeWidth supplies nothing but widths
    // to compare with.
    EXPECT_GT(vi[1], 0);
    EXPECT_GE(vi[2], 0);
    EXPECT_EQ(vi[3], 300);
    EXPECT_EQ(vi[4], 300);
    // Widths start at index 5, one for each UTF-16 unit. Each character is measured alone and
    // rounded on its own, so the sum of these entries need not equal the width of the whole line
    // in vi[0].
    for (std::size_t i = 0; i < sText16.size(); ++i)
    {
        SCOPED_TRACE(i);
        const long lChar =
            FreeTypeWidth(platform::FindFontFile(u"Arial"), 38, sText16.substr(i, 1));
        EXPECT_LE(std::labs(vi[5 + i] - lChar), 1);
    }
}

TEST_F(JobDescriptionTest, WithoutJobIdentificationNothingIsSent)
{
    ByteBuffer oDevmode = JobDevmode(10184, 5021);
    const DWORD dwJob = StartJob(oDevmode, u"plain");
    ASSERT_GT(dwJob, 0u);
    // Having nothing to send counts as success, so the result alone proves nothing; the missing
    // parameters below do.
    EXPECT_TRUE(m_poPlugin->SendJobIdentificationMetrics(
        m_hPrinter, m_hdc, m_poPlugin->GetPerCallWorkflowObject(), dwJob, S_OK));
    ClientJobDataReaderWriter oReader(m_hPrinter, dwJob);
    CVString s;
    EXPECT_FALSE(oReader.GetStringFromParameterList(42, s));
    // Parameter 43 holds bytes when it is sent, but a string read is enough here because only its
    // absence is tested.
    EXPECT_FALSE(oReader.GetStringFromParameterList(43, s));
    EXPECT_FALSE(oReader.GetStringFromParameterList(39, s)) << "no fax job";
    EXPECT_FALSE(oReader.GetStringFromParameterList(44, s));
}

TEST_F(JobDescriptionTest, TheFaxDataFileTravelsAsACabinetThatCabextractReads)
{
    ByteBuffer oDevmode = JobDevmode(10184, 5021);
    const DWORD dwJob = StartJob(oDevmode, u"fax");
    ASSERT_GT(dwJob, 0u);
    // The user's fax data file of the printer.
    LanFaxVerticalFeature oFax;
    // The path has to be built before it can be asked for. The printer name is the one later given
    // to AddFaxDataFile, so that both sides refer to the same file.
    oFax.BuildFaxDataFilePath(CVString(u"Described"));
    // The content comes to 9003 bytes, more than two of the 4096-byte reads below, so the reading
    // loop must join several pieces.
    std::string sData = "[Recipients]\r\nCount=2\r\n";
    for (int i = 0; i < 400; ++i)
        sData += "Name" + std::to_string(i) + "=Recipient " + std::to_string(i) + "\r\n";
    const std::u16string sPath(oFax.GetFaxDataFilePath().GetView());
    ASSERT_FALSE(sPath.empty());
    platform::CreateDirectoryTree(sPath.substr(0, sPath.find_last_of(u'\\')));
    SimpleFile oFile(oFax.GetFaxDataFilePath(), kCharacterEncodingAsStored);
    oFile.WriteTheFile(ByteBuffer(sData.begin(), sData.end()), kFileAttributeActionNone);
    {
        // The additions are committed explicitly, and the block ends the writer before a reader is
        // opened on the same job.
        ClientJobDataVerticalFeature oClientData(m_hPrinter, m_hdc, dwJob);
        ASSERT_TRUE(m_poPlugin->AddFaxDataFile(oClientData, m_poPlugin->GetPerCallWorkflowObject(),
                                               CVString(u"Described")));
        oClientData.CommitAdditions();
    }
    ClientJobDataReaderWriter oReader(m_hPrinter, dwJob);
    ByteBuffer oState;
    ASSERT_TRUE(oReader.GetByteBufferFromParameterList(44, oState));
    // This also guards the subtraction of 13 below, which would wrap around for a shorter buffer.
    ASSERT_GT(oState.size(), 13u);
    // The cabinet without the buffer's 13-byte footer, read by cabextract.
    const std::filesystem::path oCabinet =
        std::filesystem::temp_directory_path() / ("qdui-faxdata-" + std::to_string(dwJob) + ".cab");
    {
        // The block closes the stream, so the whole cabinet is on disk before cabextract opens it.
        std::ofstream oOut(oCabinet, std::ios::binary);
        oOut.write(reinterpret_cast<const char*>(oState.data()),
                   static_cast<std::streamsize>(oState.size() - 13));
    }
    // With -p the file's content goes to standard output, and -q keeps messages out of it, so the
    // pipe carries only the data to compare.
    const std::string sCommand = "cabextract -q -p " + oCabinet.string();
    std::FILE* pPipe = popen(sCommand.c_str(), "r");
    ASSERT_NE(pPipe, nullptr);
    std::string sExtracted;
    char ach[4096];
    for (std::size_t cb; (cb = std::fread(ach, 1, sizeof ach, pPipe)) > 0;)
        sExtracted.append(ach, cb);
    // popen starts a shell and can succeed even where cabextract is not installed; the missing
    // program shows only in this exit status.
    EXPECT_EQ(pclose(pPipe), 0) << "cabextract is needed";
    std::filesystem::remove(oCabinet);
    EXPECT_EQ(sExtracted, sData);
}

TEST_F(JobDescriptionTest, AFaxJobCarriesTheCoverSheetWatermarkAsParameter38)
{
    // The user's fax watermark file with a text watermark at index 2.
    const std::u16string sStore = u"C:\\Users\\jobdescription\\VlkFaxWmV5.ini";
    platform::CreateDirectoryTree(sStore.substr(0, sStore.find_last_of(u'\\')));
    // The section number is the watermark's index, so a record with watermark 2 selects "Urgent".
    // The type 0, the density 40 and the text reappear in the expected result of the first case.
    const std::string sIni =
        "[General]\r\nNextID=3\r\n[2]\r\nName=Urgent\r\nText=Urgent\r\n"
        "Watermark Type=0\r\nDensity=40\r\n";
    SimpleFile(CVString(std::u16string_view(sStore)), kCharacterEncodingAsStored)
        .WriteTheFile(ByteBuffer(sIni.begin(), sIni.end()), kFileAttributeActionNone);

    static const struct
    {
        const char* pszCase;
        int iJobType;
        // When false, the record is never set and the two numbers after it go unused: the third
        // case lists 7170 yet expects the default 7172.
        bool fRecord;
        std::uint32_t uiWatermark;
        std::uint32_t uiDrawMode;
        // With a pszText this is only the beginning of the parameter; without one it must be the
        // entire parameter, which proves that no watermark details follow.
        const char16_t* pszStart;  // null: no parameter 38
        const char16_t* pszText;
    } s_aCases[] = {
        {"the cover sheet's watermark in the foreground", 7894, true, 2, 7171,
         u"<IniDataType>38</IniDataType><DrawMode>7171</DrawMode><Type>0</Type><Density>40"
         u"</Density>",
         u"<VlkWmText>Urgent</VlkWmText>"},
        {"no watermark chosen: the type and the blended default only", 7894, true, 0, 0,
         u"<IniDataType>38</IniDataType><DrawMode>7172</DrawMode>", nullptr},
        {"the fax feature read no cover sheet", 7894, false, 2, 7170,
         u"<IniDataType>38</IniDataType><DrawMode>7172</DrawMode>", nullptr},
        {"no fax job", 7890, true, 2, 7171, nullptr, nullptr},
    };
    for (const auto& o : s_aCases)
    {
        SCOPED_TRACE(o.pszCase);
        ByteBuffer oDevmode = JobDevmode(10184, 5021, o.iJobType);
        const DWORD dwJob = StartJob(oDevmode, u"fax");
        ASSERT_GT(dwJob, 0u);
        auto poFax = std::make_unique<LanFaxVerticalFeature>();
        poFax->SetFaxWatermarkIniPath(CVString(std::u16string_view(sStore)));
        if (o.fRecord)
        {
            // The record starts zeroed and only these two fields are filled, so a watermark of 0
            // stands for none chosen.
            lanfax::CoverSheetRecord ab{};
            lanfax::PutUint32(ab, lanfax::coversheet::kWatermarkId, o.uiWatermark);
            lanfax::PutUint32(ab, lanfax::coversheet::kDrawMode, o.uiDrawMode);
            poFax->SetCoverSheetRecord(ab);
        }
        WorkflowObjectWithReusableDataModel& roHolder = m_poPlugin->GetPerCallWorkflowObject();
        // Ownership moves to the holder and poFax is null afterwards, so the path and the record
        // have to be set before this line.
        roHolder.SetDataSource(DataSourceProviderWithDataSources::DS_LAN_FAX, std::move(poFax));
        {
            VDevmode oJob(vdevmodetest::AsDevmode(oDevmode), static_cast<DWORD>(oDevmode.size()),
                          true);
            ClientJobDataVerticalFeature oClientData(m_hPrinter, m_hdc, dwJob);
            m_poPlugin->BuildJobDescription(oClientData, roHolder, oJob, CVString(u"Described"));
            oClientData.CommitAdditions();
        }
        // The holder belongs to the plugin and outlives the case; removing the feature keeps its
        // record from reaching the next one.
        roHolder.SetDataSource(DataSourceProviderWithDataSources::DS_LAN_FAX, nullptr);
        ClientJobDataReaderWriter oReader(m_hPrinter, dwJob);
        CVString sText;
        const bool fFound = oReader.GetStringFromParameterList(38, sText);
        const std::u16string s(sText.GetView());
        if (o.pszStart == nullptr)
            EXPECT_FALSE(fFound) << platform::Utf16ToUtf8(s);
        else
        {
            ASSERT_TRUE(fFound);
            EXPECT_EQ(s.substr(0, std::u16string_view(o.pszStart).size()), o.pszStart)
                << platform::Utf16ToUtf8(s);
            if (o.pszText != nullptr)
                EXPECT_NE(s.find(o.pszText), std::u16string::npos) << platform::Utf16ToUtf8(s);
            else
                EXPECT_EQ(s, o.pszStart);
        }
        // Each case starts a job on a context of its own. Clearing the member keeps TearDown from
        // deleting the last context a second time.
        platform::DeleteDC(m_hdc);
        m_hdc = nullptr;
    }
}

TEST_F(JobDescriptionTest, AFaxJobIsDescribedWithItsPaperSenderAndRecipients)
{
    static const struct
    {
        const char* pszCase;
        // The table covers each switch both ways: 8211 gives the sheet's size and 8210 zeros,
        // senders 8370 and 8372 give the texts and 8371 none, and only recipients 8362 bring the
        // custom text.
        int iCoverSheet, iSender, iRecipients;
        const char16_t* pszDescription;
    } s_aCases[] = {
        {"cover sheet on, sender and recipients shown: the sheet's size and texts, escaped", 8211,
         8370, 8360,
         u"<PaperSizeX>2100</PaperSizeX><PaperSizeY>2970</PaperSizeY><SenderInfo>8370</SenderInfo>"
         u"<Name>Ann &lt;b&gt;</Name><Email>a@b.example</Email>"
         u"<Organization>Smith &amp; Co</Organization><FaxNumber>0123</FaxNumber>"
         u"<VoiceNumber>555</VoiceNumber><RecipientInfo>8360</RecipientInfo>"},
        {"no cover sheet, sender hidden, custom recipients: no size, no sender texts", 8210, 8371,
         8362,
         u"<PaperSizeX>0</PaperSizeX><PaperSizeY>0</PaperSizeY><SenderInfo>8371</SenderInfo>"
         u"<RecipientInfo>8362</RecipientInfo>"
         u"<CustomRecipientText>All &quot;staff&quot;</CustomRecipientText>"},
        {"recipients hidden: no custom text", 8211, 8372, 8361,
         u"<PaperSizeX>2100</PaperSizeX><PaperSizeY>2970</PaperSizeY><SenderInfo>8372</SenderInfo>"
         u"<Name>Ann &lt;b&gt;</Name><Email>a@b.example</Email>"
         u"<Organization>Smith &amp; Co</Organization><FaxNumber>0123</FaxNumber>"
         u"<VoiceNumber>555</VoiceNumber><RecipientInfo>8361</RecipientInfo>"},
    };
    for (const auto& o : s_aCases)
    {
        SCOPED_TRACE(o.pszCase);
        ByteBuffer oDevmode = FaxJobDevmode(o.iCoverSheet, o.iSender, o.iRecipients);
        const DWORD dwJob = StartJob(oDevmode, u"fax");
        ASSERT_GT(dwJob, 0u);
        // Unlike the watermark test, this one puts no fax feature into the holder, so the expected
        // values come from the settings in the DEVMODE.
        WorkflowObjectWithReusableDataModel& roHolder = m_poPlugin->GetPerCallWorkflowObject();
        {
            VDevmode oJob(vdevmodetest::AsDevmode(oDevmode), static_cast<DWORD>(oDevmode.size()),
                          true);
            ClientJobDataVerticalFeature oClientData(m_hPrinter, m_hdc, dwJob);
            m_poPlugin->BuildJobDescription(oClientData, roHolder, oJob, CVString(u"Described"));
            oClientData.CommitAdditions();
        }
        ClientJobDataReaderWriter oReader(m_hPrinter, dwJob);
        CVString sText;
        ASSERT_TRUE(oReader.GetStringFromParameterList(39, sText));
        // The whole parameter is compared, so the order of the elements counts and an extra one
        // fails the case. The conversion to UTF-8 makes a mismatch readable in the test output.
        EXPECT_EQ(platform::Utf16ToUtf8(sText.GetView()), platform::Utf16ToUtf8(o.pszDescription));
        platform::DeleteDC(m_hdc);
        m_hdc = nullptr;
    }
}
