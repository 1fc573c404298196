// The driver's XPS filter: the watermark markup it adds to a page, the filter
// configuration the pipeline host reads, and the filter run by the host over
// a job of the print system, rendered by an outside XPS renderer.
#include "driverpackage/qdxpsfilter/velkorxpsfilter.h"

#include "driverpackage/qdxpsfilter/pipelinehost/xpspipelinehost.h"
#include "environment/impersonationwrappers.h"
#include "filterpipeline/filterutilities/printschema_testsupport.h"
#include "filterpipeline/filterutilities/printticketxmldocument.h"
#include "platform/files/file.h"
#include "platform/identity/identity.h"
#include "platform/modules/moduleloader.h"
#include "platform/printsystem/printsystem.h"
#include "support/pngimage_testsupport.h"
#include "support/printsystemseed_testsupport.h"
#include "support/requiredtool.h"
#include "utilities/utilitiesdll/clientjobdatareaderwriter.h"

#include <gtest/gtest.h>
#include <libxml/parser.h>
#include <libxml/tree.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

using namespace printschematest;

namespace
{

// A Letter page in units of 1/96 inch: 816 by 1056 is 8.5 by 11 inches. Its single Path is the
// content that the order checks look for, and the arithmetic on centred positions below uses these
// two sizes.
const char* const s_pszPage =
    "<FixedPage xmlns=\"http://schemas.microsoft.com/xps/2005/06\" Width=\"816\" Height=\"1056\" "
    "xml:lang=\"en-US\"><Path Data=\"M 96,96 L 200,96 200,120 96,120 Z\" Fill=\"#FF808080\"/>"
    "</FixedPage>";

// Builds a text watermark with fixed values that the tests rely on: a density of 40 must come out
// as an opacity of 0.400, and the colour is read back as it stands here. Draw mode 2, the default,
// puts the mark after the page content. Tests that measure positions set the rotation to 0
// themselves.
PrintSchema::Watermark::WatermarkData Record(const CVString& sText, int iDrawMode = 2)
{
    PrintSchema::Watermark::WatermarkData oRecord;
    oRecord.iKind = PrintSchema::Watermark::WatermarkData::kText;
    oRecord.oText.sText = sText;
    oRecord.iDrawMode = iDrawMode;
    oRecord.fTextX = 200;
    oRecord.fTextY = 540;
    oRecord.fTextWidth = 400;
    oRecord.fTextHeight = 60;
    oRecord.iRotation = -45;
    oRecord.iDensity = 40;
    oRecord.oText.sColour = u"#FF0010";
    return oRecord;
}

/// The document libxml2 reads from the markup (null when not well-formed).
xmlDocPtr Parse(const std::string& sMarkup)
{
    // The caller owns the returned document and frees it with xmlFreeDoc. NONET keeps libxml2 from
    // fetching over the network, and the other two options silence its messages, so malformed
    // markup shows up as the null result alone.
    return xmlReadMemory(sMarkup.data(), static_cast<int>(sMarkup.size()), "page.fpage", nullptr,
                         XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING);
}

/// The attribute of the first element of that name, depth first.
std::string FindAttribute(xmlNodePtr pNode, const char* pszElement, const char* pszAttribute)
{
    // Walks the node and its following siblings, going into the children of each before moving on.
    // Names are compared without their namespace, so pages with and without an xmlns work alike.
    for (; pNode != nullptr; pNode = pNode->next)
    {
        if (pNode->type == XML_ELEMENT_NODE &&
            std::string(reinterpret_cast<const char*>(pNode->name)) == pszElement)
        {
            xmlChar* p = xmlGetProp(pNode, reinterpret_cast<const xmlChar*>(pszAttribute));
            std::string s = p != nullptr ? reinterpret_cast<const char*>(p) : "";
            // The text is copied into s before libxml2's buffer is released. A missing attribute
            // leaves p null, which xmlFree accepts, and reads as an empty string.
            xmlFree(p);
            return s;
        }
        // An empty result from below counts as not found and the search goes on. A caller
        // therefore can't tell a missing element from a missing or empty attribute, and a nested
        // match with an empty attribute may be passed over for a later one.
        std::string s = FindAttribute(pNode->children, pszElement, pszAttribute);
        if (!s.empty())
            return s;
    }
    return {};
}

}  // namespace

TEST(XpsWatermarkMarkupTest, TheWatermarkGoesOverOrUnderThePageContent)
{
    // Draw mode 0 must put the mark before the content; 1 and 2 put it after. The last case is a
    // self-closing root, which has to be opened up to take a child, with an escaped angle bracket
    // inside an attribute that must not be taken for the end of the tag.
    static const struct
    {
        const char* pszPage;
        int iDrawMode;
        bool bBeforeContent;
    } s_aCases[] = {
        {s_pszPage, 2, false},
        {s_pszPage, 1, false},
        {s_pszPage, 0, true},
        {"<FixedPage Width=\"816\" Height=\"1056\" Name=\"a&gt;b\"/>", 2, false},
    };
    for (const auto& oCase : s_aCases)
    {
        SCOPED_TRACE(oCase.pszPage);
        const std::string sOut = AddTextWatermarkToPageMarkup(
            oCase.pszPage, Record(u"Draft", oCase.iDrawMode), "/Resources/Fonts/Watermark1.ttf");
        xmlDocPtr pDoc = Parse(sOut);
        ASSERT_NE(pDoc, nullptr) << sOut;
        // The root belongs to pDoc, so it is used only until xmlFreeDoc below.
        const xmlNodePtr pRoot = xmlDocGetRootElement(pDoc);
        EXPECT_EQ(FindAttribute(pRoot, "Glyphs", "UnicodeString"), "Draft");
        EXPECT_EQ(FindAttribute(pRoot, "Glyphs", "FontUri"), "/Resources/Fonts/Watermark1.ttf");
        EXPECT_EQ(FindAttribute(pRoot, "Glyphs", "Fill"), "#FF0010");
        EXPECT_EQ(FindAttribute(pRoot, "Canvas", "Opacity"), "0.400");
        // XPS paints elements in document order, so the position in the text decides what lies on
        // top: a Canvas found before the Path is drawn under it.
        const std::size_t iCanvas = sOut.find("<Canvas");
        const std::size_t iPath = sOut.find("<Path");
        // The self-closing page has no Path, and comparing against npos would say nothing about
        // the order.
        if (iPath != std::string::npos)
        {
            EXPECT_EQ(iCanvas < iPath, oCase.bBeforeContent);
        }
        xmlFreeDoc(pDoc);
    }
}

TEST(XpsWatermarkMarkupTest, TextsAndColoursAreEscapedAndStayWellFormed)
{
    const std::string sLong(2000, 'W');
    // The texts cover characters that XML reserves, a leading brace, which needs the prefix {} so
    // that it isn't read as the start of a markup extension, a control character XML 1.0 doesn't
    // allow, which is dropped, and UTF-16 that becomes UTF-8. Some literals are split because a
    // hex escape takes in all hex digits that follow: \x01B in one piece would be the single
    // character 0x1B.
    static const struct
    {
        std::u16string sText;
        std::string sExpected;  ///< what the attribute reads back as
    } s_aCases[] = {
        {u"<&\"'>", "<&\"'>"},
        {u"{Draft}", "{}{Draft}"},
        {u"A\x01"
         u"B",
         "AB"},
        {u"\u00c9bauche \u2014 \u6e2c\u8a66",
         "\xc3\x89"
         "bauche \xe2\x80\x94 \xe6\xb8\xac\xe8\xa9\xa6"},
    };
    for (const auto& oCase : s_aCases)
    {
        SCOPED_TRACE(oCase.sExpected);
        const std::string sOut = AddTextWatermarkToPageMarkup(
            s_pszPage, Record(CVString(oCase.sText)), "/Resources/Fonts/W.ttf");
        xmlDocPtr pDoc = Parse(sOut);
        ASSERT_NE(pDoc, nullptr) << sOut;
        // The parser has already resolved the entities, so this compares the text a renderer would
        // see. Text escaped twice would still parse but fail here.
        EXPECT_EQ(FindAttribute(xmlDocGetRootElement(pDoc), "Glyphs", "UnicodeString"),
                  oCase.sExpected);
        xmlFreeDoc(pDoc);
    }
    // A long text and a colour that is no colour.
    auto oRecord = Record(CVString::FromUtf8(sLong));
    // The value closes the attribute and opens an element of its own if it is copied into the
    // markup unchanged. It must be replaced by black as a whole, which the checks on Fill and on
    // the output text confirm.
    oRecord.oText.sColour = u"\"/><Evil a=\"";
    const std::string sOut = AddTextWatermarkToPageMarkup(s_pszPage, oRecord, "/f.ttf");
    xmlDocPtr pDoc = Parse(sOut);
    ASSERT_NE(pDoc, nullptr);
    EXPECT_EQ(FindAttribute(xmlDocGetRootElement(pDoc), "Glyphs", "UnicodeString"), sLong);
    EXPECT_EQ(FindAttribute(xmlDocGetRootElement(pDoc), "Glyphs", "Fill"), "#000000");
    EXPECT_EQ(sOut.find("<Evil"), std::string::npos);
    xmlFreeDoc(pDoc);
}

TEST(XpsWatermarkMarkupTest, MarkupWithoutAPageIsLeftAsItIs)
{
    // The cases are empty input, another root element, an element whose name merely begins with
    // FixedPage, and a start tag that is never closed. Each must come back unchanged, not as an
    // empty string or with a mark put in at a guessed place.
    for (const char* psz : {"", "<Canvas/>", "<FixedPageX/>", "<FixedPage Width=\"1\""})
        EXPECT_EQ(AddTextWatermarkToPageMarkup(psz, Record(u"Draft"), "/f.ttf"), psz);
}

TEST(XpsWatermarkMarkupTest, OffsetsMoveTheWatermarkRightAndUp)
{
    // The record keeps the y offset negated: -96 is an inch up the page.
    const auto Move = [](double dOffsetX, double dOffsetY)
    {
        auto oRecord = Record(u"Draft");
        // Without a rotation the last two numbers of the transform hold the offset alone, which
        // the call with offsets of zero confirms.
        oRecord.iRotation = 0;
        oRecord.dOffsetX = dOffsetX;
        oRecord.dOffsetY = dOffsetY;
        const std::string sOut = AddTextWatermarkToPageMarkup(s_pszPage, oRecord, "/f.ttf");
        xmlDocPtr pDoc = Parse(sOut);
        // This is EXPECT because ASSERT returns without a value, which a lambda returning a pair
        // can't do. A null document has no root, gives an empty transform and so also fails the
        // count of six below.
        EXPECT_NE(pDoc, nullptr);
        const std::string sTransform =
            FindAttribute(xmlDocGetRootElement(pDoc), "Canvas", "RenderTransform");
        xmlFreeDoc(pDoc);
        // The transform is a matrix written as six numbers, with the horizontal and vertical shift
        // in the last two. The zeros keep the returned pair defined when fewer than six can be
        // read.
        double ad[6] = {};
        EXPECT_EQ(std::sscanf(sTransform.c_str(), "%lf,%lf,%lf,%lf,%lf,%lf", &ad[0], &ad[1], &ad[2],
                              &ad[3], &ad[4], &ad[5]),
                  6)
            << sTransform;
        return std::pair<double, double>(ad[4], ad[5]);
    };
    const auto oNone = Move(0, 0);
    EXPECT_DOUBLE_EQ(oNone.first, 0);
    EXPECT_DOUBLE_EQ(oNone.second, 0);
    // Half an inch to the right and one inch up, as y grows downwards on an XPS page.
    const auto oMoved = Move(48, -96);
    EXPECT_DOUBLE_EQ(oMoved.first, 48);
    EXPECT_DOUBLE_EQ(oMoved.second, -96);
}

TEST(XpsWatermarkMarkupTest, AnImageWatermarkFillsItsBoxWithTheImagePart)
{
    auto oRecord = Record(u"");
    oRecord.iKind = PrintSchema::Watermark::WatermarkData::kImage;
    oRecord.iRotation = 0;
    // The field holds the percentage divided by 254, here about 0.197. The checks below expect
    // this to halve the picture, from 288 by 96 to 144 by 48 page units.
    oRecord.fImageScale = 50 / 254.0f;  // a scale of 50 percent
    XpsWatermarkImage oImage;
    oImage.iPixelWidth = 300;
    oImage.iPixelHeight = 100;
    oImage.dWidth = 288;  // 300 dots an inch
    oImage.dHeight = 96;
    const XpsWatermarkImageBox oBox = PlaceImageWatermark(oRecord, oImage);
    // The scale is a float, so the sizes are compared with a small tolerance and not for equality.
    EXPECT_NEAR(oBox.dWidth, 144, 1e-4);
    EXPECT_NEAR(oBox.dHeight, 48, 1e-4);
    // The box is centred: (816 - 144) / 2 = 336 from the left and (1056 - 48) / 2 = 504 from the
    // top. The same four numbers must appear in the Viewport below. The call is given no page
    // markup, so the page size doesn't come from s_pszPage here.
    EXPECT_NEAR(oBox.dLeft, (816 - 144) / 2.0, 1e-4);
    EXPECT_NEAR(oBox.dTop, (1056 - 48) / 2.0, 1e-4);

    for (const int iDrawMode : {0, 2})
    {
        SCOPED_TRACE(iDrawMode);
        oRecord.iDrawMode = iDrawMode;
        // The ampersand in the part name has to be escaped in the markup and must read back as a
        // plain one.
        const std::string sOut =
            AddImageWatermarkToPageMarkup(s_pszPage, oRecord, oImage, "/Resources/Images/W&1.png");
        xmlDocPtr pDoc = Parse(sOut);
        ASSERT_NE(pDoc, nullptr) << sOut;
        const xmlNodePtr pRoot = xmlDocGetRootElement(pDoc);
        EXPECT_EQ(FindAttribute(pRoot, "ImageBrush", "ImageSource"), "/Resources/Images/W&1.png");
        // The Viewbox is the whole picture in pixels, while the Viewport is its place on the page
        // in page units. Mixing up the two would scale or shift the picture.
        EXPECT_EQ(FindAttribute(pRoot, "ImageBrush", "Viewbox"), "0,0,300,100");
        EXPECT_EQ(FindAttribute(pRoot, "ImageBrush", "Viewport"), "336.000,504.000,144.000,48.000");
        EXPECT_EQ(FindAttribute(pRoot, "Canvas", "Opacity"), "0.400");
        xmlFreeDoc(pDoc);
        // The search text includes the start of the page's own path data, so that another Path in
        // the output can't be mistaken for the page content.
        EXPECT_EQ(sOut.find("<Canvas") < sOut.find("<Path Data=\"M 96"), iDrawMode == 0);
    }
    // A picture with no pixels can't be scaled into a box, so the page must come back unmarked.
    oImage.iPixelWidth = 0;
    EXPECT_EQ(AddImageWatermarkToPageMarkup(s_pszPage, oRecord, oImage, "/i.png"), s_pszPage);
}

namespace
{

class FilterConfigurationTest : public testing::Test
{
protected:
    // Writes the text to config.xml in the folder named by QD_MACHINE_ROOT, which must be set.
    // Each call replaces the file of the one before, and the temporary stream is closed at the end
    // of its statement, so the text is on disk when the path is returned.
    std::filesystem::path Write(const std::string& sText)
    {
        auto oPath = std::filesystem::path(std::getenv("QD_MACHINE_ROOT")) / "config.xml";
        std::ofstream(oPath) << sText;
        return oPath;
    }
};

}  // namespace

TEST_F(FilterConfigurationTest, TheDriversConfigurationNamesTheFilter)
{
    std::vector<XpsFilterEntry> vFilters;
    std::string sError;
    // This reads the configuration file from the library folder, not one written by the test, so
    // it ties the file to the class id compiled into the filter.
    ASSERT_TRUE(ReadXpsFilterConfiguration(platform::GetLibraryFolder() / "qdpipelineconfig.xml",
                                           vFilters, sError))
        << sError;
    ASSERT_EQ(vFilters.size(), 1u);
    EXPECT_EQ(vFilters[0].sModule, u"qdxpsfilter.dll");
    EXPECT_TRUE(vFilters[0].oClass == CLSID_VelkorXpsFilter);
}

TEST_F(FilterConfigurationTest, ConfigurationsThatNameNoUsableFilterAreRefused)
{
    // In order: no filter at all, a filter under the wrong root, no module, a module given with a
    // path instead of a bare file name, a class id that is no GUID, and markup that isn't closed.
    // Where the class id isn't the point it is well formed, so that the refusal comes from the
    // flaw under test.
    static const char* const s_apszCases[] = {
        "<FilterPipeline/>",
        "<Other><Filter><Module>a.dll</Module><ClassId>{6E1A3C52-9B07-4D3E-8F21-5C0A7D41B9E3}"
        "</ClassId></Filter></Other>",
        "<FilterPipeline><Filter><ClassId>{6E1A3C52-9B07-4D3E-8F21-5C0A7D41B9E3}</ClassId>"
        "</Filter></FilterPipeline>",
        "<FilterPipeline><Filter><Module>../evil.dll</Module><ClassId>"
        "{6E1A3C52-9B07-4D3E-8F21-5C0A7D41B9E3}</ClassId></Filter></FilterPipeline>",
        "<FilterPipeline><Filter><Module>a.dll</Module><ClassId>6E1A</ClassId></Filter>"
        "</FilterPipeline>",
        "<FilterPipeline><Filter>",
    };
    for (const char* pszCase : s_apszCases)
    {
        SCOPED_TRACE(pszCase);
        std::vector<XpsFilterEntry> vFilters;
        std::string sError;
        EXPECT_FALSE(ReadXpsFilterConfiguration(Write(pszCase), vFilters, sError));
        EXPECT_FALSE(sError.empty());
    }
    std::vector<XpsFilterEntry> vFilters;
    std::string sError;
    // A file that can't be opened is refused through the return value as well, with no exception
    // reaching the caller.
    EXPECT_FALSE(ReadXpsFilterConfiguration("/nonexistent/config.xml", vFilters, sError));
}

namespace
{

/// A printer of the print system, a job of the printing user on it, and the
/// pipeline host running the driver's configured filter over that job.
class XpsFilterJobTest : public testing::Test
{
protected:
    void SetUp() override
    {
        std::string sError;
        // A fatal failure inside Seed would only return from Seed, so the macro is needed to stop
        // SetUp too. The lines of the raw string start in the first column because indentation
        // would become part of the text.
        ASSERT_NO_FATAL_FAILURE(seedtest::Seed(R"([driver "D"]
"Driver"="d.dll"
"Data File"="d.gpd"
"Configuration File"="d.dll"
[printer "Marked"]
"Driver"="D"
"Port"="FILE:"
)"));
        m_hToken = platform::CreateTokenHandle(platform::MakeLocalUserToken(u"printing", 1042));
        ASSERT_TRUE(ReadXpsFilterConfiguration(
            platform::GetLibraryFolder() / "qdpipelineconfig.xml", m_vFilters, sError))
            << sError;
    }
    // Runs after a failed SetUp or test body as well. The printer handle is null when no job was
    // made or when the test has already closed it.
    void TearDown() override
    {
        if (m_hPrinter != nullptr)
            platform::ClosePrinter(m_hPrinter);
        platform::CloseTokenHandle(m_hToken);
    }
    /// A job of the printing user, with the watermark description when given.
    XpsJob Job(const char16_t* pszDescription, int iPages = 1)
    {
        DWORD dwJob = 0;
        {
            // The printer is opened, the job started and the watermark stored as the printing
            // user. The wrapper's scope ends before the XpsJob is filled in, so the pipeline gets
            // the user through hUserToken and not through a thread that still impersonates.
            SetThreadTokenWrapper oImpersonation(m_hToken);
            // The handle stays open after Job returns, which keeps the started job alive for the
            // pipeline. A second call overwrites the member, so a test that makes another job
            // first closes the handle and sets it to null.
            EXPECT_EQ(platform::OpenPrinter(u"Marked", &m_hPrinter, nullptr), 0u);
            EXPECT_EQ(platform::StartDocPrinter(m_hPrinter, u"doc", u"RAW", &dwJob), 0u);
            if (pszDescription != nullptr)
            {
                ClientJobDataReaderWriter oWriter(m_hPrinter, dwJob);
                oWriter.AddToParameterList(ClientJobParameter::kJobWatermark,
                                           CVString(pszDescription));
                oWriter.CommitAdditions();
            }
        }
        XpsJob oJob;
        oJob.sPrinterName = u"Marked";
        oJob.uJobId = dwJob;
        oJob.hUserToken = m_hToken;
        oJob.sUserTicket = Ticket("", "vk");
        // Page parts are numbered from 1. All pages share the same markup and start without a
        // ticket or resources, so a difference between them in the result comes from the filter or
        // from what a test adds.
        for (int i = 1; i <= iPages; ++i)
            oJob.vPages.push_back(
                {{"/Documents/1/Pages/" + std::to_string(i) + ".fpage", s_pszPage}, {}, {}});
        return oJob;
    }

    std::vector<XpsFilterEntry> m_vFilters;
    // Created in SetUp and closed in TearDown. Jobs carry a copy of the handle value and don't own
    // it.
    HANDLE m_hToken = nullptr;
    HANDLE m_hPrinter = nullptr;
};

// Draws the first page of the package into a PNG file beside it and returns the file's bytes, or
// an empty string when no such file is found. The search takes the first name that begins with
// sName, in no particular order, so a name must not be the beginning of another picture's name in
// that folder.
std::string Render(const std::filesystem::path& oPackage, const std::string& sName,
                   int iResolution = 48)
{
    const auto oPrefix = oPackage.parent_path() / sName;
    // The paths are put in quotes so that blanks in them survive the shell. The error output joins
    // the standard output and so shows up in the test log.
    const std::string sCommand = std::string(QD_XPSTOPNG) + " -f 1 -l 1 -r " +
                                 std::to_string(iResolution) + " '" + oPackage.string() + "' '" +
                                 oPrefix.string() + "' 2>&1";
    EXPECT_EQ(std::system(sCommand.c_str()), 0) << sCommand;
    // The renderer numbers its pages after the prefix.
    for (const auto& oEntry : std::filesystem::directory_iterator(oPackage.parent_path()))
    {
        if (oEntry.path().filename().string().starts_with(sName) &&
            oEntry.path().extension() == ".png")
        {
            std::ifstream oFile(oEntry.path(), std::ios::binary);
            std::stringstream oBytes;
            oBytes << oFile.rdbuf();
            return oBytes.str();
        }
    }
    return {};
}

}  // namespace

TEST_F(XpsFilterJobTest, EveryPageGetsTheWatermarkOfTheJobsDescription)
{
    // The description is XML, so its text is escaped once. The mark must read back as the plain
    // text, with the ampersand and angle brackets neither lost nor escaped again.
    const XpsJob oJob =
        Job(u"<Type>0</Type><VlkWmText>Confidential &amp; &lt;b&gt;</VlkWmText>"
            u"<FontHeight>48</FontHeight><FontEsc>450</FontEsc><Red>255</Red>",
            3);
    const XpsJobResult oResult = RunXpsFilterPipeline(m_vFilters, oJob);
    ASSERT_EQ(oResult.hr, S_OK);
    ASSERT_EQ(oResult.vPages.size(), 3u);
    for (const XpsPage& oPage : oResult.vPages)
    {
        SCOPED_TRACE(oPage.oMarkup.sUri);
        xmlDocPtr pDoc = Parse(oPage.oMarkup.sBytes);
        ASSERT_NE(pDoc, nullptr) << oPage.oMarkup.sBytes;
        EXPECT_EQ(FindAttribute(xmlDocGetRootElement(pDoc), "Glyphs", "UnicodeString"),
                  "Confidential & <b>");
        const std::string sFont = FindAttribute(xmlDocGetRootElement(pDoc), "Glyphs", "FontUri");
        xmlFreeDoc(pDoc);
        // The filter must deliver the font with each page that uses it, under the very name the
        // Glyphs element refers to. A FontUri without its part would leave the text undrawable.
        ASSERT_EQ(oPage.vResources.size(), 1u);
        EXPECT_EQ(oPage.vResources[0].sUri, sFont);
        EXPECT_FALSE(oPage.vResources[0].sBytes.empty());
    }
}

TEST_F(XpsFilterJobTest, PagesWithoutAWatermarkPassByteForByte)
{
    // Three ways to have no mark: no description, a type that draws none, and a text watermark
    // without a text. The cast gives the null the same type as the literals, without which the
    // list has no common element type.
    for (const char16_t* pszDescription :
         {static_cast<const char16_t*>(nullptr), u"<Type>4</Type>", u"<Type>0</Type>"})
    {
        const XpsJob oJob = Job(pszDescription, 2);
        const XpsJobResult oResult = RunXpsFilterPipeline(m_vFilters, oJob);
        ASSERT_EQ(oResult.hr, S_OK);
        ASSERT_EQ(oResult.vPages.size(), 2u);
        for (std::size_t i = 0; i < 2; ++i)
        {
            EXPECT_EQ(oResult.vPages[i].oMarkup.sUri, oJob.vPages[i].oMarkup.sUri);
            // The bytes are compared, not the parsed content, so even a harmless rewriting of an
            // unmarked page fails.
            EXPECT_EQ(oResult.vPages[i].oMarkup.sBytes, oJob.vPages[i].oMarkup.sBytes);
            EXPECT_TRUE(oResult.vPages[i].vResources.empty());
        }
        platform::ClosePrinter(m_hPrinter);
        m_hPrinter = nullptr;
    }
}

TEST_F(XpsFilterJobTest, AModuleOrClassThatIsNotThereFailsTheJob)
{
    const XpsJob oJob = Job(nullptr);
    std::vector<XpsFilterEntry> vFilters = m_vFilters;
    // With no module to load, the exact error is left open and just a failure is required.
    vFilters[0].sModule = u"qdnosuchfilter.dll";
    EXPECT_TRUE(FAILED(RunXpsFilterPipeline(vFilters, oJob).hr));
    vFilters = m_vFilters;
    // Here the module loads but doesn't offer the requested class, so the host must pass on the
    // class factory's own error code.
    vFilters[0].oClass = IID_IUnknown;
    EXPECT_EQ(RunXpsFilterPipeline(vFilters, oJob).hr, CLASS_E_CLASSNOTAVAILABLE);
}

TEST_F(XpsFilterJobTest, TheRenderedWatermarkMarksThePageAndNothingElseChanges)
{
    // CMake's find_program leaves a value ending in NOTFOUND when it doesn't find a program, so
    // both that and an empty string mean there is no renderer.
    if (std::string(QD_XPSTOPNG).empty() || std::string(QD_XPSTOPNG).ends_with("NOTFOUND"))
    {
        QD_TOOL_MISSING("xpstopng is not installed");
    }
    const auto oRoot = std::filesystem::path(std::getenv("QD_MACHINE_ROOT"));
    std::string sError;
    const XpsJobResult oPlain = RunXpsFilterPipeline(m_vFilters, Job(nullptr));
    ASSERT_EQ(oPlain.hr, S_OK);
    // The next call to Job opens the printer again and overwrites the handle.
    platform::ClosePrinter(m_hPrinter);
    m_hPrinter = nullptr;
    const XpsJobResult oMarked = RunXpsFilterPipeline(
        m_vFilters, Job(u"<Type>0</Type><VlkWmText>DRAFT</VlkWmText><FontHeight>96</FontHeight>"
                        u"<Density>100</Density>"));
    ASSERT_EQ(oMarked.hr, S_OK);
    ASSERT_TRUE(WriteXpsPackage(oPlain, oRoot / "plain.xps", sError)) << sError;
    ASSERT_TRUE(WriteXpsPackage(oMarked, oRoot / "marked.xps", sError)) << sError;
    const std::string sPlain = Render(oRoot / "plain.xps", "plain");
    const std::string sMarked = Render(oRoot / "marked.xps", "marked");
    ASSERT_FALSE(sPlain.empty());
    ASSERT_FALSE(sMarked.empty());
    EXPECT_NE(sPlain, sMarked);
    // The same page written again renders the same.
    ASSERT_TRUE(WriteXpsPackage(oPlain, oRoot / "again.xps", sError)) << sError;
    // Without this check the difference found above could be chance variation between two runs of
    // the renderer and not the watermark.
    EXPECT_EQ(Render(oRoot / "again.xps", "again"), sPlain);
}

TEST_F(XpsFilterJobTest, TheRenderedWatermarkLiesWhereItsOriginAndSizePlaceIt)
{
    if (std::string(QD_XPSTOPNG).empty() || std::string(QD_XPSTOPNG).ends_with("NOTFOUND"))
    {
        QD_TOOL_MISSING("xpstopng is not installed");
    }
    const auto oRoot = std::filesystem::path(std::getenv("QD_MACHINE_ROOT"));
    std::string sError;
    const XpsJobResult oPlain = RunXpsFilterPipeline(m_vFilters, Job(nullptr));
    ASSERT_EQ(oPlain.hr, S_OK);
    platform::ClosePrinter(m_hPrinter);
    m_hPrinter = nullptr;
    // A font escapement of 0 keeps the line level, so its bounding box can be compared with the
    // origin and baseline, and full density makes the letters dark enough to count.
    const XpsJobResult oMarked = RunXpsFilterPipeline(
        m_vFilters, Job(u"<Type>0</Type><VlkWmText>DRAFT</VlkWmText><FontHeight>96</FontHeight>"
                        u"<FontEsc>0</FontEsc><Density>100</Density>"));
    ASSERT_EQ(oMarked.hr, S_OK);
    ASSERT_EQ(oMarked.vPages.size(), 1u);
    xmlDocPtr pDoc = Parse(oMarked.vPages[0].oMarkup.sBytes);
    ASSERT_NE(pDoc, nullptr);
    // atof gives 0 for an empty string, so a missing attribute doesn't fail here but in the
    // comparisons that follow.
    const double dOriginX =
        std::atof(FindAttribute(xmlDocGetRootElement(pDoc), "Glyphs", "OriginX").c_str());
    const double dBaseline =
        std::atof(FindAttribute(xmlDocGetRootElement(pDoc), "Glyphs", "OriginY").c_str());
    const double dEm = std::atof(
        FindAttribute(xmlDocGetRootElement(pDoc), "Glyphs", "FontRenderingEmSize").c_str());
    xmlFreeDoc(pDoc);
    // A point is 1/72 inch, so 96 points come to 96 * 96 / 72 = 128 page units. A size passed on
    // in points would be 96 and fail.
    ASSERT_GT(dEm, 100.0) << "96 points at 96 units an inch";

    // At 96 dots an inch a pixel is a unit of the page.
    ASSERT_TRUE(WriteXpsPackage(oPlain, oRoot / "plain.xps", sError)) << sError;
    ASSERT_TRUE(WriteXpsPackage(oMarked, oRoot / "marked.xps", sError)) << sError;
    const testsupport::PngImage oPlainImage =
        testsupport::DecodePng(Render(oRoot / "plain.xps", "plain", 96));
    const testsupport::PngImage oMarkedImage =
        testsupport::DecodePng(Render(oRoot / "marked.xps", "marked", 96));
    // The loops below address pixels by these fixed sizes, so both pictures must have them before
    // a pixel is read.
    ASSERT_EQ(oPlainImage.iWidth, 816);
    ASSERT_EQ(oPlainImage.iHeight, 1056);
    ASSERT_EQ(oMarkedImage.iWidth, 816);
    ASSERT_EQ(oMarkedImage.iHeight, 1056);

    // The pixels the watermark changed, and their bounding box.
    int iLeft = 816, iTop = 1056, iRight = -1, iBottom = -1;
    // The box starts inside out, so the first changed pixel sets all four edges. If none differs,
    // iRight stays at -1, which the check after the loop catches.
    for (int y = 0; y < 1056; ++y)
        for (int x = 0; x < 816; ++x)
            if (std::memcmp(oPlainImage.At(x, y), oMarkedImage.At(x, y), 3) != 0)
            {
                iLeft = std::min(iLeft, x);
                iRight = std::max(iRight, x);
                iTop = std::min(iTop, y);
                iBottom = std::max(iBottom, y);
            }
    ASSERT_GE(iRight, 0) << "the watermark changed no pixel";
    // The capitals stand on the baseline from the origin, no taller than the
    // em, and the line is centred on the page; a few pixels are left for the
    // glyphs' side bearings and the renderer's smoothing.
    const double dTolerance = 12;
    EXPECT_NEAR(iLeft, dOriginX, dTolerance);
    // A centred line leaves the same margin on both sides, so its right edge mirrors the origin:
    // an origin at 200 would put it near 616.
    EXPECT_NEAR(iRight, 816 - dOriginX, dTolerance);
    EXPECT_NEAR(iBottom, dBaseline, 3);
    // Together with the next check this puts the top of the capitals between half an em and a full
    // em above the baseline, which is 64 to 128 pixels for an em of 128.
    EXPECT_GE(iTop, dBaseline - dEm);
    EXPECT_LE(iTop, dBaseline - dEm / 2);
    // Inside the box the watermark is drawn: dark pixels on a white page.
    int iDark = 0;
    // A pixel counts when it is dark in the marked picture and white in the plain one, so the
    // page's own grey shape adds nothing. More than a tenth of the box must be filled, which a few
    // stray pixels at its corners wouldn't reach.
    for (int y = iTop; y <= iBottom; ++y)
        for (int x = iLeft; x <= iRight; ++x)
            iDark += oMarkedImage.At(x, y)[0] < 128 && oPlainImage.IsWhite(x, y) ? 1 : 0;
    EXPECT_GT(iDark, (iRight - iLeft) * (iBottom - iTop) / 10);
}

TEST_F(XpsFilterJobTest, ThePackageIsItsOwnersAloneAndNeverWrittenThroughALink)
{
    const auto oRoot = std::filesystem::path(std::getenv("QD_MACHINE_ROOT"));
    std::ofstream(oRoot / "target") << "keep";
    std::filesystem::create_symlink(oRoot / "target", oRoot / "link.xps");
    // A result without pages is enough here, as the checks concern the file and not its content.
    XpsJobResult oResult;
    std::string sError;
    EXPECT_FALSE(WriteXpsPackage(oResult, oRoot / "link.xps", sError));
    EXPECT_NE(sError.find("link.xps cannot be written: "), std::string::npos) << sError;
    // A failed write isn't sufficient proof: the file behind the link must also still hold its old
    // content, not be emptied before the refusal.
    std::ifstream oTarget(oRoot / "target");
    std::string sKept;
    oTarget >> sKept;
    EXPECT_EQ(sKept, "keep");

    // A new package may be read and written by its owner alone.
    sError.clear();
    ASSERT_TRUE(WriteXpsPackage(oResult, oRoot / "owned.xps", sError)) << sError;
    // The permissions are compared for equality, so one granted to the group or to others fails as
    // well as one missing for the owner.
    EXPECT_EQ(std::filesystem::status(oRoot / "owned.xps").permissions(),
              std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
    EXPECT_GT(std::filesystem::file_size(oRoot / "owned.xps"), 0u);

    // The package goes through the platform's files: a disk that fills up
    // while it is written fails the write.
    platform::File::SetWriteFaultForTesting(100);
    EXPECT_FALSE(WriteXpsPackage(oResult, oRoot / "full.xps", sError));
    // The fault setting outlives the call, so it is taken back before the results are examined and
    // can't break later writes.
    platform::File::SetWriteFaultForTesting(-1);
    EXPECT_NE(sError.find("full.xps cannot be written: "), std::string::npos) << sError;
}

TEST_F(XpsFilterJobTest, APageTicketOfAnotherSizeMovesTheWatermarkWithIt)
{
    // Page 2 carries an A4 ticket with the driver's settings; page 1 has the
    // job's Letter size.
    auto poA4 =
        Load(Ticket("<psf:Feature name=\"psk:PageMediaSize\"><psf:Option name=\"psk:ISOA4\">"
                    "<psf:ScoredProperty name=\"psk:MediaSizeWidth\"><psf:Value>210000"
                    "</psf:Value></psf:ScoredProperty><psf:ScoredProperty "
                    "name=\"psk:MediaSizeHeight\"><psf:Value>297000</psf:Value>"
                    "</psf:ScoredProperty></psf:Option></psf:Feature>",
                    "vk"));
    const ByteBuffer oDevmode = DevmodeWith({Option(156, 7172)});
    {
        // The settings are added to the document behind poA4 itself, so this must come before the
        // ticket is turned into text for page 2 below.
        PrintTicketXmlDocument oTicket(poA4);
        ASSERT_EQ(oTicket.AddOrReplacePageDevmodeSnapshotInPrintTicket(
                      reinterpret_cast<const DEVMODEW*>(oDevmode.data())),
                  S_OK);
    }
    // Page 3 has no ticket again: it takes the job's size back, not page 2's.
    XpsJob oJob = Job(u"<Type>0</Type><VlkWmText>Draft</VlkWmText><FontHeight>48</FontHeight>", 3);
    oJob.vPages[1].sTicket = poA4->GetXmlUtf8();
    const XpsJobResult oResult = RunXpsFilterPipeline(m_vFilters, oJob);
    ASSERT_EQ(oResult.hr, S_OK);
    ASSERT_EQ(oResult.vPages.size(), 3u);
    double adOrigin[3] = {};
    for (int i = 0; i < 3; ++i)
    {
        xmlDocPtr pDoc = Parse(oResult.vPages[i].oMarkup.sBytes);
        ASSERT_NE(pDoc, nullptr);
        adOrigin[i] =
            std::atof(FindAttribute(xmlDocGetRootElement(pDoc), "Glyphs", "OriginX").c_str());
        xmlFreeDoc(pDoc);
    }
    // The text stays centred: half the width difference of the two sizes
    // (816 and 210 mm in 1/96 inch).
    EXPECT_NEAR(adOrigin[0] - adOrigin[1], (816.0 - 210000 * 96.0 / 25400.0) / 2, 0.01);
    EXPECT_EQ(adOrigin[2], adOrigin[0]);
    // Pages 1 and 3 have the same input, so their whole markup must match, including the name of
    // the font part. Settings kept from page 2 would show up here.
    EXPECT_EQ(oResult.vPages[2].oMarkup.sBytes, oResult.vPages[0].oMarkup.sBytes);
}

namespace
{

/// A 24-bit bitmap file of one colour, without a resolution.
std::string SolidBitmap(int iWidth, int iHeight, std::uint8_t bRed, std::uint8_t bGreen,
                        std::uint8_t bBlue)
{
    // Bitmap rows are padded to a multiple of four bytes: 254 pixels take 762 bytes, which become
    // 764.
    const int cbStride = (iWidth * 3 + 3) / 4 * 4;
    // The 54 bytes are a file header of 14 and an information header of 40. Filling with zeros
    // also sets the fields not written below, among them the compression and the resolution, to 0.
    std::string s(54 + static_cast<std::size_t>(cbStride) * iHeight, '\0');
    const auto Put32 = [&](std::size_t i, std::uint32_t u)
    {
        // Bitmap headers store the low byte first, whatever the byte order of the machine.
        for (int k = 0; k < 4; ++k)
            s[i + k] = static_cast<char>(u >> (8 * k));
    };
    s[0] = 'B';
    s[1] = 'M';
    Put32(2, static_cast<std::uint32_t>(s.size()));
    Put32(10, 54);
    Put32(14, 40);
    Put32(18, static_cast<std::uint32_t>(iWidth));
    Put32(22, static_cast<std::uint32_t>(iHeight));
    // The planes and the bits per pixel are 16-bit fields whose values fit in the low byte, so the
    // high byte can stay 0.
    s[26] = 1;
    s[28] = 24;
    for (int y = 0; y < iHeight; ++y)
        for (int x = 0; x < iWidth; ++x)
        {
            const std::size_t i =
                54 + static_cast<std::size_t>(y) * cbStride + 3 * static_cast<std::size_t>(x);
            // A 24-bit pixel is stored as blue, green, red. The order of the rows doesn't matter,
            // since all pixels have the same colour.
            s[i] = static_cast<char>(bBlue);
            s[i + 1] = static_cast<char>(bGreen);
            s[i + 2] = static_cast<char>(bRed);
        }
    return s;
}

}  // namespace

TEST_F(XpsFilterJobTest, AnImageWatermarkIsDrawnFromTheUsersPicture)
{
    const auto oRoot = std::filesystem::path(std::getenv("QD_MACHINE_ROOT"));
    // The folder drive-c under the machine root stands for drive C, so the file written here is
    // the one the description names with a Windows path.
    std::filesystem::create_directories(oRoot / "drive-c" / "Users" / "printing");
    std::ofstream(oRoot / "drive-c" / "Users" / "printing" / "logo.bmp", std::ios::binary)
        << SolidBitmap(254, 127, 255, 0, 0);
    const char16_t* pszDescription =
        u"<Type>2</Type><ImageFile>C:\\Users\\printing\\logo.bmp</ImageFile><Scale>100</Scale>"
        u"<Density>100</Density>";
    const XpsJobResult oMarked = RunXpsFilterPipeline(m_vFilters, Job(pszDescription, 2));
    ASSERT_EQ(oMarked.hr, S_OK);
    ASSERT_EQ(oMarked.vPages.size(), 2u);
    for (const XpsPage& oPage : oMarked.vPages)
    {
        ASSERT_EQ(oPage.vResources.size(), 1u);
        EXPECT_EQ(oPage.vResources[0].sUri, "/Resources/Images/Watermark1.png");
        // The part must start with the PNG signature although the source is a bitmap, so the
        // picture has been converted and not just renamed.
        EXPECT_EQ(oPage.vResources[0].sBytes.rfind("\x89PNG\r\n\x1A\n", 0), 0u);
        xmlDocPtr pDoc = Parse(oPage.oMarkup.sBytes);
        ASSERT_NE(pDoc, nullptr);
        EXPECT_EQ(FindAttribute(xmlDocGetRootElement(pDoc), "ImageBrush", "ImageSource"),
                  "/Resources/Images/Watermark1.png");
        xmlFreeDoc(pDoc);
    }
    platform::ClosePrinter(m_hPrinter);
    m_hPrinter = nullptr;

    // A picture that is not there marks nothing.
    const XpsJobResult oMissing = RunXpsFilterPipeline(
        m_vFilters, Job(u"<Type>2</Type><ImageFile>C:\\Users\\printing\\none.bmp</ImageFile>"));
    // The job must succeed with its page untouched: a missing picture costs the mark, not the
    // printout.
    ASSERT_EQ(oMissing.hr, S_OK);
    ASSERT_EQ(oMissing.vPages.size(), 1u);
    EXPECT_EQ(oMissing.vPages[0].oMarkup.sBytes, s_pszPage);
    EXPECT_TRUE(oMissing.vPages[0].vResources.empty());
    platform::ClosePrinter(m_hPrinter);
    m_hPrinter = nullptr;

    // The check stands here and not at the top so that the parts above, which need no renderer,
    // are tested on machines without one.
    if (std::string(QD_XPSTOPNG).empty() || std::string(QD_XPSTOPNG).ends_with("NOTFOUND"))
    {
        QD_TOOL_MISSING("xpstopng is not installed");
    }
    std::string sError;
    const XpsJobResult oPlain = RunXpsFilterPipeline(m_vFilters, Job(nullptr));
    ASSERT_TRUE(WriteXpsPackage(oPlain, oRoot / "plain.xps", sError)) << sError;
    ASSERT_TRUE(WriteXpsPackage(oMarked, oRoot / "image.xps", sError)) << sError;
    const testsupport::PngImage oPlainImage =
        testsupport::DecodePng(Render(oRoot / "plain.xps", "plain", 96));
    const testsupport::PngImage oImage =
        testsupport::DecodePng(Render(oRoot / "image.xps", "image", 96));
    ASSERT_EQ(oImage.iWidth, 816);
    ASSERT_EQ(oImage.iHeight, 1056);
    ASSERT_EQ(oPlainImage.iWidth, 816);
    ASSERT_EQ(oPlainImage.iHeight, 1056);
    // The picture (254 by 127 pixels, taken at 254 dots an inch as the
    // bitmap watermarks take a picture without a resolution; scale 100) is an
    // inch by half an inch centred on the page: red inside its box, the page
    // as without it elsewhere.
    const int iLeft = (816 - 96) / 2;
    // With iLeft at 360 and iTop at 504 the picture covers columns 360 to 455 and rows 504 to 551.
    const int iTop = (1056 - 48) / 2;
    int iRedInside = 0;
    int iChangedOutside = 0;
    for (int y = 0; y < 1056; ++y)
        for (int x = 0; x < 816; ++x)
        {
            const bool bInside = x >= iLeft && x < iLeft + 96 && y >= iTop && y < iTop + 48;
            // A rim one pixel wide around the box, such as columns 359 and 456, is left out of
            // both counts, because smoothing at the edge may colour it a little.
            const bool bBorder =
                x >= iLeft - 1 && x <= iLeft + 96 && y >= iTop - 1 && y <= iTop + 48;
            const std::uint8_t* p = oImage.At(x, y);
            if (bInside)
                iRedInside += p[0] > 200 && p[1] < 60 && p[2] < 60 ? 1 : 0;
            else if (!bBorder)
                iChangedOutside += std::memcmp(p, oPlainImage.At(x, y), 3) != 0 ? 1 : 0;
        }
    // At least nine tenths of the box must be red, that is more than 4147 of its 4608 pixels,
    // which leaves room for blended pixels along the inner edge.
    EXPECT_GT(iRedInside, 96 * 48 * 9 / 10);
    EXPECT_EQ(iChangedOutside, 0);
}
