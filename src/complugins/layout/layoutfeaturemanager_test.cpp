// Tests of the layout facts and the imageable-area margins: margins lines as
// a table (the 612x792 line, short and malformed lines, sizes and margins
// that leave no area, a decimal mark under a comma locale), the B5 rule and
// the millimetre tolerance over a table, the margins query over a fixture
// printer whose product data names a "MARG" file, the device custom-size
// margins when no line matches, and the job-attribute answer as a table over
// booklet, n-up, collation and the capability bits.
#include "complugins/layout/layoutfeaturemanager.h"

#include "complugins/msdevmode/coredriverstandin_testsupport.h"
#include "complugins/msdevmode/msdevmodeusingiprintcorehelper.h"
#include "datamodel/capabilities/icapabilitiesintegrator.h"
#include "datamodel/datamodeldll/datamodelmanager.h"
#include "datamodel/featureref/integerfeatureref.h"
#include "datamodel/handlers/handlers_testsupport.h"
#include "datamodel/settings/featureservices.h"
#include "datamodel/settings/idefaultsettings.h"
#include "datamodel/settings/settings.h"
#include "environment/devicesettingsmanager.h"
#include "environment/printer.h"
#include "environment/productdata.h"
#include "platform/paths/windowspath.h"
#include "platform/printsystem/printsystem.h"
#include "support/printsystemseed_testsupport.h"
#include "utilities/attributebytes/attributebytes.h"
#include "utilities/attributebytes/attributebytesbooleanvalue.h"
#include "utilities/attributebytes/attributebytesfeatureid.h"
#include "utilities/attributebytes/attributebytesindexedlist.h"
#include "utilities/attributebytes/attributebytesintegervalue.h"
#include "utilities/attributebytes/attributebyteslistvalue.h"
#include "utilities/attributebytes/attributebytesoptionvalue.h"
#include "utilities/attributebytes/attributebytesrawlist.h"
#include "utilities/attributebytes/attributebytesreader.h"
#include "utilities/attributebytes/attributebytesvalueid.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <locale>
#include <string>

namespace
{

using Ids = DataModelIds::tagValueEnum;

/// Points to thousandths of a millimetre, rounded to nearest.
std::int32_t Microns(double dPoints)
{
    // One point is 25400/72 = 352.78 thousandths of a millimetre, and lround rounds halves away
    // from zero, so 19 points are 6702.78 and give 6703. Expected values pass through here, which
    // keeps the tables below readable in points.
    return static_cast<std::int32_t>(std::lround(dPoints * 25400.0 / 72.0));
}

// Builds the double-NUL list the section parser takes: each line gets its own NUL, and one more
// ends the list. The NULs lie inside the string, so it must be passed on with its length, as the
// u16string to string_view conversion does; a plain pointer would stop after the first line.
std::u16string Section(std::initializer_list<const char16_t*> lpsz)
{
    std::u16string s;
    for (const char16_t* psz : lpsz)
    {
        s += psz;
        s.push_back(u'\0');
    }
    s.push_back(u'\0');
    return s;
}

/// The settings of a private DEVMODE as a reader over a list.
class ListReader final : public AttributeBytesReader
{
public:
    const AttributeBytesIndexedList& GetAttributeBytesIndexedListRef() const override
    {
        return m_oList;
    }
    AttributeBytesIndexedList& GetAttributeBytesIndexedListRef() override { return m_oList; }
    void Dump() const override {}

    // Stores an option value under a feature number and returns the reader, so that a table row
    // can chain several settings in one expression.
    ListReader& Option(int iFeature, int iValue)
    {
        m_oList.SetAttributeBytes(AttributeBytesFeatureId(iFeature),
                                  AttributeBytesOptionValue(AttributeBytesValueId(iValue)));
        return *this;
    }
    ListReader& Boolean(int iFeature, bool f)
    {
        m_oList.SetAttributeBytes(AttributeBytesFeatureId(iFeature), AttributeBytesBooleanValue(f));
        return *this;
    }
    // The media size is not a top-level setting. It is a member of the list value stored under
    // FEAT_MEDIA_COL, so the member list is filled first and then wrapped; setting the size
    // feature directly in m_oList would put it at another level.
    ListReader& MediaSize(int iValue)
    {
        AttributeBytesRawList oMembers;
        oMembers.AddAttributeBytes(
            AttributeBytes(AttributeBytesFeatureId(DataModelIds::FEAT_VDRV_MEDIA_SIZE_OPTION),
                           AttributeBytesOptionValue(AttributeBytesValueId(iValue))));
        m_oList.SetAttributeBytes(AttributeBytesFeatureId(DataModelIds::FEAT_MEDIA_COL),
                                  AttributeBytesListValue(1, oMembers));
        return *this;
    }

private:
    AttributeBytesIndexedList m_oList;
};

// ---------------------------------------------------------------------------
// Lines of the margins file

TEST(LayoutMarginsTest, LinesBecomeRecordsOrAreSkipped)
{
    // A margin of 18 points plus the added point. In the first row left is 18 + 1, right 612 - 594
    // + 1, top 792 - 774 + 1 and bottom 18 + 1, so all four are 19.
    const std::int32_t i19 = Microns(19);
    // Records are written width, length, left, top, right, bottom, while a line gives left,
    // bottom, right, top. The second row shows the truncation: left 18.6 + 1 = 19.6 gives 19, top
    // 792 - 780 + 1 = 13, right 612 - 590.2 + 1 = 22.8 gives 22, bottom 10 + 1 = 11. Width and
    // length are not truncated to points, as 595.5 in the third row shows. In the row with 400 and
    // 100, left 401 and right 513 add up to 914, above the width of 612.
    static const struct
    {
        const char16_t* pszLine;
        bool fKept;
        PaperMarginsRecord oRecord;
    } s_aCases[] = {
        // width x length = left bottom right top (points); each margin gets
        // one point added and is truncated.
        {u"612x792=18 18 594 774", true, {Microns(612), Microns(792), i19, i19, i19, i19}},
        {u"612x792 = 18.6 10 590.2 780 extra tokens",
         true,
         {Microns(612), Microns(792), Microns(19), Microns(13), Microns(22), Microns(11)}},
        {u"595.5x842=12 12 583.5 830",
         true,
         {Microns(595.5), Microns(842), Microns(13), Microns(13), Microns(13), Microns(13)}},
        {u"612x792=18 18 594", false, {}},        // five numbers
        {u"612x792=18 18 594 abc", false, {}},    // a token that is no number
        {u"612x792=18,5 18 594 774", false, {}},  // a decimal comma is no number
        {u"-612x792=18 18 594 774", false, {}},   // negative width
        {u"612x0=0 0 594 0", false, {}},          // no length
        {u"612x792=-30 18 594 774", false, {}},   // negative margin
        {u"612x792=400 18 100 774", false, {}},   // left + right above the width
        {u"612x792=18 700 594 100", false, {}},   // top + bottom above the length
        {u"", false, {}},
    };
    for (const auto& oCase : s_aCases)
    {
        // The detour through a path only turns the UTF-16 line into a narrow string for the
        // failure message; no file is involved.
        SCOPED_TRACE(std::string(std::filesystem::path(std::u16string(oCase.pszLine)).string()));
        PaperMarginsRecord o{};
        // A wrong answer ends the whole test here, because the record of a line that was wrongly
        // kept or skipped has no meaningful fields to compare.
        ASSERT_EQ(LayoutFeatureManager::ParseMarginsLine(oCase.pszLine, o), oCase.fKept);
        // For a skipped line only the return value counts; the contents of the record are left
        // unchecked.
        if (!oCase.fKept)
            continue;
        EXPECT_EQ(o.iWidth, oCase.oRecord.iWidth);
        EXPECT_EQ(o.iLength, oCase.oRecord.iLength);
        EXPECT_EQ(o.iLeft, oCase.oRecord.iLeft);
        EXPECT_EQ(o.iTop, oCase.oRecord.iTop);
        EXPECT_EQ(o.iRight, oCase.oRecord.iRight);
        EXPECT_EQ(o.iBottom, oCase.oRecord.iBottom);
    }
}

TEST(LayoutMarginsTest, TheDecimalMarkIsAPointUnderACommaLocale)
{
    // Replaces only the decimal mark of the classic locale. The facet is created with new and
    // never deleted here, since the locale that takes it counts references and destroys it with
    // its last user.
    struct CommaPunct : std::numpunct<char>
    {
        char do_decimal_point() const override { return ','; }
    };
    // std::locale::global returns the locale it replaces, which is kept so that it can be put
    // back.
    const std::locale oOld =
        std::locale::global(std::locale(std::locale::classic(), new CommaPunct));
    PaperMarginsRecord o{};
    const bool fKept = LayoutFeatureManager::ParseMarginsLine(u"595.5x842=12.5 12 583.5 830", o);
    // The old locale is restored before any assertion. A failing ASSERT returns at once, and a
    // restore placed after it would be skipped, leaving the comma locale active for the tests that
    // follow.
    std::locale::global(oOld);
    ASSERT_TRUE(fKept);
    EXPECT_EQ(o.iWidth, Microns(595.5));
    // 12.5 plus the added point is 13.5, truncated to 13 points. The fraction in the line has to
    // be read with "." for the width of 595.5 to come out as well.
    EXPECT_EQ(o.iLeft, Microns(13));
}

TEST(LayoutMarginsTest, ASectionKeepsItsGoodLinesInFileOrder)
{
    // The middle line has two numbers instead of six. It is dropped without leaving a gap, so the
    // third line becomes record 1.
    const std::u16string s =
        Section({u"612x792=18 18 594 774", u"short=1 2", u"595x842=9 9 586 833"});
    const auto vo = LayoutFeatureManager::ParseMarginsSection(s);
    // The count is asserted rather than expected because the next lines index both records, which
    // would be out of range with fewer.
    ASSERT_EQ(vo.size(), 2u);
    EXPECT_EQ(vo[0].iWidth, Microns(612));
    EXPECT_EQ(vo[1].iWidth, Microns(595));
}

// ---------------------------------------------------------------------------
// Choosing a record

TEST(LayoutMarginsTest, TheB5RuleAndTheMillimetreTolerance)
{
    // Two B5 rows (176 x 250 mm) with margin sums 4 x 11 and 4 x 21 points
    // (before the added point), then a third with the larger sum again.
    const std::u16string s = Section({
        u"612x792=18 18 594 774",
        u"499x709=10 10 489 699",
        u"499x709=20 20 479 689",
        u"499x709=20 20 479 689",
    });
    // 499 x 709 points are 176036 x 250119 thousandths of a millimetre, which round to 176 x 250
    // mm. Row 2 has 10 + 1 = 11 points on each side and rows 3 and 4 have 20 + 1 = 21, so the sums
    // compared are 44 and 84 points.
    const auto voTable = LayoutFeatureManager::ParseMarginsSection(s);
    ASSERT_EQ(voTable.size(), 4u);
    const std::int32_t iSmall = Microns(11);
    const std::int32_t iLarge = Microns(21);

    // Both sides are rounded to whole millimetres before they are compared. Letter width is 215.9
    // mm and counts as 216: a paper of 216.9 mm counts as 217 and matches, while 217.9 mm counts
    // as 218 and is two away. Width is compared with width and length with length, so 279.4 x
    // 215.9 does not find the letter row.
    static const struct
    {
        const char* pszName;
        int iPaper;
        std::int32_t iWidth;  // thousandths of a millimetre
        std::int32_t iLength;
        int iExpected;  // 0 small B5, 1 large B5, 2 letter, 3 none
    } s_aCases[] = {
        {"JIS B5 takes the larger sum", 34, 176000, 250000, 1},
        {"ISO B5 takes the smaller sum", 13, 176000, 250000, 0},
        {"a B5 1 mm off still matches", 13, 177000, 251000, 0},
        {"a B5 2 mm off does not", 13, 178000, 252000, 3},
        {"letter 1 mm off matches", 1, 216900, 279400, 2},
        {"letter 2 mm off does not", 1, 217900, 279400, 3},
        {"landscape letter is another size", 1, 279400, 215900, 3},
    };
    for (const auto& oCase : s_aCases)
    {
        SCOPED_TRACE(oCase.pszName);
        // Filled with -1, a value no accepted margin can have, so that the zeros expected without
        // a match prove that the call wrote them.
        std::array<std::int32_t, 4> aiMargins{-1, -1, -1, -1};
        // The null printer leaves the fallback without any device margins, so a size missing from
        // the table ends in four zeros instead of values that depend on a fixture.
        LayoutFeatureManager::GetImageableAreaMarginsFromTable(
            voTable, nullptr, oCase.iPaper, {0, 0, oCase.iWidth, oCase.iLength}, aiMargins);
        std::array<std::int32_t, 4> aiExpected{};
        switch (oCase.iExpected)
        {
            case 0:
                aiExpected = {iSmall, iSmall, iSmall, iSmall};
                break;
            case 1:
                aiExpected = {iLarge, iLarge, iLarge, iLarge};
                break;
            case 2:
                aiExpected = {Microns(19), Microns(19), Microns(19), Microns(19)};
                break;
            default:
                aiExpected = {0, 0, 0, 0};  // no printer: no device margins
                break;
        }
        EXPECT_EQ(aiMargins, aiExpected);
    }
}

TEST(LayoutMarginsTest, EqualSumsKeepTheFirstRecord)
{
    // In points the sums are 64, 84 and 84. Rows 2 and 3 hold the same four values, 11, 11, 31 and
    // 31, on different sides, so their sums still tie exactly after conversion to integers, and
    // the result shows which of the two was taken.
    const std::u16string s = Section({
        u"499x709=10 30 489 699",  // left 11, top 11, right 11, bottom 31
        u"499x709=30 10 469 699",  // left 31, top 11, right 31, bottom 11 (larger)
        u"499x709=10 10 469 679",  // left 11, top 31, right 31, bottom 11 (same sum as 2)
    });
    const auto voTable = LayoutFeatureManager::ParseMarginsSection(s);
    ASSERT_EQ(voTable.size(), 3u);
    std::array<std::int32_t, 4> ai{};
    LayoutFeatureManager::GetImageableAreaMarginsFromTable(voTable, nullptr, 13,
                                                           {0, 0, 176000, 250000}, ai);
    // The answer is ordered left, top, right, bottom. The 31 points of row 1 are its bottom
    // margin, given as the second number of the line (30 + 1), and so appear last here.
    EXPECT_EQ(ai,
              (std::array<std::int32_t, 4>{Microns(11), Microns(11), Microns(11), Microns(31)}));
    // Paper 34 takes the larger sum; rows 2 and 3 tie, and row 2 stays.
    LayoutFeatureManager::GetImageableAreaMarginsFromTable(voTable, nullptr, 34,
                                                           {0, 0, 176000, 250000}, ai);
    EXPECT_EQ(ai,
              (std::array<std::int32_t, 4>{Microns(31), Microns(11), Microns(31), Microns(11)}));
}

// ---------------------------------------------------------------------------
// The margins query over a fixture printer

std::filesystem::path RealPath(const CVString& sWindowsPath)
{
    // The fixture's files are addressed by Windows paths, but std::filesystem needs the real
    // location, so the platform layer maps one to the other.
    std::filesystem::path oPath;
    platform::MapWindowsPath(std::u16string_view(sWindowsPath), oPath);
    return oPath;
}

void WriteFile(const CVString& sWindowsPath, const std::string& sBytes)
{
    // Missing folders are created first because an ofstream does not create them. Binary mode
    // keeps the line ends as written, and the unnamed stream is closed at the end of its
    // statement, so the file is complete before the caller goes on.
    const std::filesystem::path oPath = RealPath(sWindowsPath);
    std::filesystem::create_directories(oPath.parent_path());
    std::ofstream(oPath, std::ios::binary | std::ios::trunc) << sBytes;
}

class LayoutMarginsPrinterTest : public testing::Test
{
protected:
    // The order matters: the printer must be seeded before it can be opened, its data and the
    // product files must exist before the mappings are written, and the mappings must be written
    // before the product data under test is made.
    void SetUp() override
    {
        // An ASSERT inside a called function returns only from that function. The wrapper passes
        // such a failure on, so that SetUp stops instead of opening a printer that was never
        // seeded.
        ASSERT_NO_FATAL_FAILURE(seedtest::Seed(R"([driver "Velkor PS Driver"]
"Driver"="qdrender.dll"
[printer "Margins"]
"Driver"="Velkor PS Driver"
"Port"="FILE:"
[printerdata "Margins" "PrinterDriverData"]
"vPDL"="ps"
)"));
        ASSERT_EQ(platform::OpenPrinter(u"Margins", &m_hPrinter, nullptr), 0u);
        // Drops what ProductData keeps in statics, so that an earlier test's printer or files
        // cannot influence this one.
        ProductData::ResetStaticsForTesting();
        Printer oAll;
        oAll.CreateAllAccessHandle(m_hPrinter);
        ASSERT_TRUE(oAll.SetPrinterDataString(oAll.GetPrinterHandle(), u"vProdUID", u"MRPD"));
        ASSERT_TRUE(
            oAll.SetPrinterDataString(oAll.GetPrinterHandle(), u"vModelId", u"Velkor Mr 20"));
        // The folder ends in MRPD, and the MARG entry of models.map is "MRPD\margins.ini". That
        // entry is therefore relative to the parent of this folder, and the two must be changed
        // together.
        const CVString sFolder(
            u"C:\\Windows\\System32\\spool\\DRIVERS\\x64\\3\\Velkor\\Product "
            u"Data\\Public\\DCPs\\qdMRPDTZ\\V5.0\\MRPD");
        WriteFile(sFolder + u"\\models.map",
                  "Model: Velkor Mr 20\n"
                  "FAMPATH: MRPD\n"
                  "CONTROLLERFAMILY: M\n"
                  "MARG: MRPD\\margins.ini\n");
        // The section "Other" repeats the 612x792 key with other numbers. Read by mistake it would
        // give margins of one point (0 + 1) instead of 19, so the expected values also prove that
        // the right section was used. The last line has only three numbers and must disappear.
        WriteFile(sFolder + u"\\margins.ini",
                  "[Other]\n"
                  "612x792=0 0 612 792\n"
                  "[PostScript]\n"
                  "612x792=18 18 594 774\n"
                  "595x842=12 12 583 830\n"
                  "short=1 2 3\n");
        {
            // A separate object writes the mappings, and its scope ends before the statics are
            // reset again, so the object made afterwards has to find the product through what was
            // stored.
            ProductData oWriter(m_hPrinter, CVString(), ProductData::Unspecified, CVString());
            oWriter.UpdateRegistryMappings(CVString(), true);
        }
        ProductData::ResetStaticsForTesting();
        m_poProduct = std::make_unique<ProductData>(m_hPrinter, CVString(u"Mr 20"),
                                                    ProductData::ModelName, CVString());
        ASSERT_TRUE(m_poProduct->IsValidated());
    }
    // The product data was made with this printer handle, so it is released before the handle is
    // closed. Google Test also runs this after a failed SetUp, when the pointer may still be
    // empty; reset accepts that.
    void TearDown() override
    {
        m_poProduct.reset();
        platform::ClosePrinter(m_hPrinter);
    }

    /// Device custom-size margins (hundredths of a point) in the device settings.
    void SetDeviceMargins(int iLeft, int iTop, int iRight, int iBottom)
    {
        // An all-access handle is opened for the write; the reading tests go on using m_hPrinter.
        Printer oPrinter;
        oPrinter.CreateAllAccessHandle(m_hPrinter);
        DeviceSettingsManager oSettings(oPrinter);
        // The feature numbers do not follow the parameter order: 423 belongs to the right margin
        // and 424 to the top one. Both arrays run left, top, right, bottom and are paired by
        // index, so reordering one alone would swap margins.
        const int aiFeature[4] = {422, 424, 423, 425};
        const int aiValue[4] = {iLeft, iTop, iRight, iBottom};
        for (int i = 0; i < 4; ++i)
            oSettings.GetAttributeBytesIndexedListRef().SetAttributeBytes(
                AttributeBytesFeatureId(aiFeature[i]), AttributeBytesIntegerValue(aiValue[i]));
        // The lookup under test gets only a printer handle, so the values reach it through the
        // saved settings, not through this object. A failed assertion leaves only this helper; the
        // calling test continues and then fails on its margins.
        ASSERT_TRUE(oSettings.SaveUpdatedAttributeBytesIndexedList());
    }

    // Sizes are given in tenths of a millimetre, the unit of the DEVMODE fields. These are 16-bit
    // signed, so up to 32767 (3276.7 mm) fits. All other fields, dmFields included, stay zero.
    static DEVMODEW Devmode(int iPaper, int iWidthTenths, int iLengthTenths)
    {
        DEVMODEW o{};
        o.dmSize = sizeof(DEVMODEW);
        o.dmPaperSize = static_cast<std::int16_t>(iPaper);
        o.dmPaperWidth = static_cast<std::int16_t>(iWidthTenths);
        o.dmPaperLength = static_cast<std::int16_t>(iLengthTenths);
        return o;
    }

    HANDLE m_hPrinter = nullptr;
    std::unique_ptr<ProductData> m_poProduct;
};

TEST_F(LayoutMarginsPrinterTest, TheTableComesFromTheMarginsSectionOfTheProductFile)
{
    const auto vo = LayoutFeatureManager::ReadMarginsTable(m_poProduct.get());
    // Of the four lines in the file, one lies in the other section and one is too short, which
    // leaves two.
    ASSERT_EQ(vo.size(), 2u);
    EXPECT_EQ(vo[0].iLeft, Microns(19));
    EXPECT_EQ(vo[1].iWidth, Microns(595));
    EXPECT_TRUE(LayoutFeatureManager::ReadMarginsTable(nullptr).empty());
}

TEST_F(LayoutMarginsPrinterTest, TheMarginsQueryAnswersSixteenBytes)
{
    // 2159 x 2794 tenths become 215900 x 279400 thousandths of a millimetre, the size of the
    // table's 612x792 line.
    const DEVMODEW oLetter = Devmode(1, 2159, 2794);
    DWORD dwNeeded = 0;
    // The first half of the usual two-step query: without an output buffer the call succeeds and
    // reports only the size.
    EXPECT_EQ(LayoutFeatureManager::AnswerMarginsQuery(m_poProduct.get(), m_hPrinter, &oLetter,
                                                       nullptr, &dwNeeded),
              S_OK);
    EXPECT_EQ(dwNeeded, 16u);

    // +0 left, +4 top, +8 right, +12 bottom, thousandths of a millimetre.
    BYTE ab[20];
    // The buffer is four bytes longer than the answer and filled with a pattern, so that a write
    // past the sixteenth byte shows up.
    std::memset(ab, 0xCC, sizeof(ab));
    // Cleared again so that the second call has to report the size itself instead of passing on
    // the value left by the first.
    dwNeeded = 0;
    ASSERT_EQ(LayoutFeatureManager::AnswerMarginsQuery(m_poProduct.get(), m_hPrinter, &oLetter, ab,
                                                       &dwNeeded),
              S_OK);
    EXPECT_EQ(dwNeeded, 16u);
    std::int32_t ai[4];
    // Copied out because a byte array need not be aligned for 32-bit integers, and reading it
    // through a cast pointer would break the aliasing rules.
    std::memcpy(ai, ab, 16);
    EXPECT_EQ(ai[0], 6703);  // 19 points
    EXPECT_EQ(ai[1], 6703);
    EXPECT_EQ(ai[2], 6703);
    EXPECT_EQ(ai[3], 6703);
    EXPECT_EQ(ab[16], 0xCC);  // nothing beyond the 16 bytes
}

TEST_F(LayoutMarginsPrinterTest, APaperOutsideTheTableTakesTheDeviceCustomSizeMargins)
{
    // The four values all differ, so a mix-up of sides would show. Unlike the lines of the margins
    // file, these values get no added point: 1500 hundredths are 15 points, 15 x 352.78 = 5292,
    // and the zero on the right stays zero.
    SetDeviceMargins(1500, 1152, 0, 7200);  // hundredths of a point
    std::array<std::int32_t, 4> ai{};
    // 100 x 150 mm is far from both table sizes, about 216 x 279 and 210 x 297 mm, so no record
    // can match within the one-millimetre tolerance.
    LayoutFeatureManager::GetImageableAreaMarginsForPaper(m_poProduct.get(), m_hPrinter, 256,
                                                          {0, 0, 100000, 150000}, ai);
    // 15 points, 11.52 points, 0, 72 points.
    EXPECT_EQ(ai, (std::array<std::int32_t, 4>{5292, 4064, 0, 25400}));
}

// ---------------------------------------------------------------------------
// Layout facts and the job-attribute answer

TEST(LayoutJobAttributesTest, BookletNupCollationAndCapabilityBits)
{
    // Raw feature numbers, as ListReader takes them; the option values in the rows are raw numbers
    // too.
    constexpr int kBooklet = 216;
    constexpr int kPageLayout = 215;
    constexpr int kOutlines = 217;
    constexpr int kFit = 219;
    constexpr int kHonor = 751;
    constexpr int kJobType = 36;
    struct Case
    {
        const char* pszName;
        // With bit 0x200 the 4-up row reports 4 pages for both job and driver, since the driver
        // lays out the sheet. Without it the job has 4 and the driver 1.
        std::uint64_t ullCapability;
        // Bit 0 is set in the rows for 4-up and for scaling on a core driver, where the job then
        // needs device collation. The fax row sets it as well and still needs none, because its
        // scaling is ignored.
        std::uint64_t ullLowBits;
        bool fDriverCollates;
        bool fModelCollation;
        // Applied to an empty reader, so a setting not named in the row is really absent rather
        // than set to a default.
        std::function<void(ListReader&)> fnSettings;
        DWORD dwCollatesAnswer;
        // Expected.
        bool fBookletByDriver;
        bool fManualDuplex;
        bool fDeviceCollation;
        bool fFitToSize;
        DWORD dwJobPages;
        DWORD dwDriverPages;
        // Nonzero only for the booklet made by the driver, which is also the row that counts two
        // job pages per side.
        DWORD dwJobOrder;
        // 1 in the plain rows; 0 for 4-up with outlines and for the booklet made by the driver.
        DWORD dwBorder;
        DWORD dwDriverCopies;  // with 3 job copies
    };
    // A booklet setting outranks the page layout: the row that asks for a booklet and 4-up on a
    // driver that makes none still reports one page per side. Honoring the last output size fits
    // to size only with a definite size; the value for mixed sizes turns it off.
    const Case aCases[] = {
        {"nothing set", 0, 0, false, false, [](ListReader&) {}, 0, false, false, false, false, 1, 1,
         0, 1, 3},
        {"booklet made by the driver", 0, 0, false, false,
         [](ListReader& o) { o.Boolean(kBooklet, true); }, 0, true, false, true, false, 2, 1, 2, 0,
         3},
        {"booklet with driver n-up and no driver collation: manual duplex", 0x200, 0, false, false,
         [](ListReader& o) { o.Boolean(kBooklet, true); }, 0, false, true, false, false, 1, 1, 0, 1,
         3},
        {"booklet on a driver that makes none", 0x400, 0, false, false,
         [](ListReader& o) { o.Boolean(kBooklet, true).Option(kPageLayout, 7242); }, 0, false,
         false, false, false, 1, 1, 0, 1, 3},
        {"4-up laid out by the core driver", 0, 1, false, false,
         [](ListReader& o) { o.Option(kPageLayout, 7242); }, 0, false, false, true, false, 4, 1, 0,
         1, 3},
        {"4-up laid out by the driver, with outlines", 0x200, 0, false, false,
         [](ListReader& o) { o.Option(kPageLayout, 7242).Option(kOutlines, 7610); }, 0, false,
         false, false, false, 4, 4, 0, 0, 3},
        {"16-up", 0x200, 0, false, false, [](ListReader& o) { o.Option(kPageLayout, 7245); }, 0,
         false, false, false, false, 16, 16, 0, 1, 3},
        {"scaling on a core driver with bit 0", 0, 1, false, false,
         [](ListReader& o) { o.Option(kFit, 7262); }, 0, false, false, true, false, 1, 1, 0, 1, 3},
        {"auto-scale fits to size", 0, 0, false, false, [](ListReader& o) { o.Option(kFit, 7260); },
         0, false, false, false, true, 1, 1, 0, 1, 3},
        {"a fax job is never scaled", 0, 1, false, false,
         [](ListReader& o) { o.Option(kFit, 7260).Option(kJobType, 7894); }, 0, false, false, false,
         false, 1, 1, 0, 1, 3},
        {"honoring the last output size with a size", 0, 0, false, false,
         [](ListReader& o) { o.Option(kHonor, 9685).MediaSize(6430); }, 0, false, false, false,
         true, 1, 1, 0, 1, 3},
        {"honoring the last output size with mixed sizes", 0, 0, false, false,
         [](ListReader& o) { o.Option(kHonor, 9685).MediaSize(6732); }, 0, false, false, false,
         false, 1, 1, 0, 1, 3},
        {"the model needs driver collation", 0, 0, false, true, [](ListReader&) {}, 0, false, false,
         true, false, 1, 1, 0, 1, 3},
        {"the device collates", 0, 0, false, false, [](ListReader&) {}, 1, false, false, false,
         false, 1, 1, 0, 1, 3},
    };
    for (const Case& oCase : aCases)
    {
        SCOPED_TRACE(oCase.pszName);
        ListReader oReader;
        oCase.fnSettings(oReader);
        LayoutFeatureManager::LayoutInfo oInfo;
        // The capability words are inputs of FillLayoutInfo, not results, so they have to be in
        // place before the call. At run time they come from the printer; setting them here keeps
        // the test free of one.
        oInfo.ullCapability = oCase.ullCapability;
        oInfo.ullLowBits = oCase.ullLowBits;
        oInfo.fDriverCollates = oCase.fDriverCollates;
        LayoutFeatureManager::FillLayoutInfo(oInfo, oReader, oCase.fModelCollation);
        EXPECT_EQ(oInfo.fBookletByDriver, oCase.fBookletByDriver);
        EXPECT_EQ(oInfo.fManualDuplexBooklet, oCase.fManualDuplex);
        EXPECT_EQ(oInfo.fDeviceCollationNeeded, oCase.fDeviceCollation);
        EXPECT_EQ(oInfo.fFitToSize, oCase.fFitToSize);

        JobAttributeRecord oRecord{};
        // The job copies are an input carried inside the answer record: the caller sets them, and
        // the driver copies are derived from them. A record left at zero would give no useful
        // driver copies to check.
        oRecord.dwJobCopies = 3;
        // Level 4 is needed because the duplex flags checked last lie at +36, beyond the end of
        // level 3.
        ASSERT_EQ(LayoutFeatureManager::FillJobAttributes(oInfo, 4, &oRecord,
                                                          oCase.dwCollatesAnswer, nullptr),
                  S_OK);
        EXPECT_EQ(oRecord.dwJobPagesPerSide, oCase.dwJobPages);
        EXPECT_EQ(oRecord.dwDriverPagesPerSide, oCase.dwDriverPages);
        EXPECT_EQ(oRecord.dwJobPageOrderFlags, oCase.dwJobOrder);
        EXPECT_EQ(oRecord.dwNupBorderFlags, oCase.dwBorder);
        EXPECT_EQ(oRecord.dwDriverCopies, oCase.dwDriverCopies);
        // The flag value 2 depends only on the device answering 1 to the collation query; in every
        // other row the field must be 0.
        EXPECT_EQ(oRecord.dwDuplexFlags, oCase.dwCollatesAnswer == 1 ? 2u : 0u);
    }
}

TEST(LayoutJobAttributesTest, ACollatingDevmodeSendsOneCopyAndBadRequestsFail)
{
    LayoutFeatureManager::LayoutInfo oInfo;
    DEVMODEW oDevmode{};
    // 0x8000 is DM_COLLATE. It marks dmCollate as valid, so the pair of fields together says that
    // the job is collated.
    oDevmode.dmFields = 0x8000;
    oDevmode.dmCollate = 1;
    JobAttributeRecord oRecord{};
    oRecord.dwJobCopies = 5;
    // Level 1 is enough, as the driver copies at +24 are its last field. The five job copies
    // become one driver copy because the DEVMODE asks for collation.
    ASSERT_EQ(LayoutFeatureManager::FillJobAttributes(oInfo, 1, &oRecord, 0, &oDevmode), S_OK);
    EXPECT_EQ(oRecord.dwDriverCopies, 1u);
    // Level 0 and a null record are tested separately, each with the other argument valid, so that
    // neither failure can hide the other.
    EXPECT_EQ(LayoutFeatureManager::FillJobAttributes(oInfo, 0, &oRecord, 0, nullptr), E_FAIL);
    EXPECT_EQ(LayoutFeatureManager::FillJobAttributes(oInfo, 1, nullptr, 0, nullptr), E_FAIL);
}

TEST(LayoutJobAttributesTest, CustomSizeMarginsFollowThePdlAndFamily)
{
    // The PDL is a condition of its own: 7360 gives 0 although its family, 8430, gives 1500
    // together with 7363. The other two families share 1152.
    static const struct
    {
        int iPdl;
        int iFamily;
        std::int32_t iMargin;
    } s_aCases[] = {
        {7363, 8430, 1500}, {7364, 8431, 1152}, {7365, 8432, 1152}, {7360, 8430, 0}, {5001, 0, 0},
    };
    for (const auto& oCase : s_aCases)
    {
        SCOPED_TRACE(oCase.iPdl);
        EXPECT_EQ(LayoutFeatureManager::CustomSizeMargin(static_cast<Ids>(oCase.iPdl),
                                                         static_cast<Ids>(oCase.iFamily)),
                  oCase.iMargin);
    }
}

// ---------------------------------------------------------------------------
// Print-time adjustment on both personalities of the stand-in core driver

namespace adjust
{

// Owns one reference to the helper and gives it back on every way out of the test, including a
// failed ASSERT. Copying is deleted because two owners would release the same reference twice. A
// null pointer is accepted and skipped.
struct HelperRef
{
    explicit HelperRef(IPrintCoreHelper* po) : poHelper(po) {}
    ~HelperRef()
    {
        if (poHelper != nullptr)
            poHelper->Release();
    }
    HelperRef(const HelperRef&) = delete;
    HelperRef& operator=(const HelperRef&) = delete;
    IPrintCoreHelper* poHelper;
};

}  // namespace adjust

TEST(LayoutAdjustTest, TheCoreDriverTakesTheJobsLayoutOnBothPersonalities)
{
    using namespace MsFeatureKey;
    struct Case
    {
        const char* pszName;
        // Changes only the facts the row is about; the rest keep the defaults of LayoutInfo, so
        // the booklet row still has one page per sheet and expects 7240 for n-up.
        std::function<void(LayoutFeatureManager::LayoutInfo&)> fnInfo;
        DWORD dwNup;
        DWORD dwBooklet;
        DWORD dwSides;  // 0: not asked
        // 0 means that the adjustment must leave this setting at the value it had before the call.
        DWORD dwAdvanced;
    };
    const Case aCases[] = {
        {"4-up needing device collation",
         [](LayoutFeatureManager::LayoutInfo& o)
         {
             o.ePagesPerSheet = static_cast<Ids>(7242);
             o.fDeviceCollationNeeded = true;
         },
         7242, 5110, 0, 5151},
        {"a booklet made by the driver",
         [](LayoutFeatureManager::LayoutInfo& o)
         {
             o.fBooklet = true;
             o.fBookletByDriver = true;
         },
         7240, 5111, 5422, 0},
    };
    for (const coredriverstandin::Model& oModel : coredriverstandin::Models())
    {
        for (const Case& oCase : aCases)
        {
            SCOPED_TRACE(std::string(oModel.pszName) + ": " + oCase.pszName);
            // Driver, helper and DEVMODE are made anew for each case, so no setting carries over.
            // The order of declaration matters too: locals are destroyed in reverse, so the
            // settings object goes first, then the helper's reference, then the driver that
            // supplied it.
            coredriverstandin::CoreDriver oDriver(oModel.pszModule);
            ASSERT_TRUE(oDriver.IsLoaded());
            adjust::HelperRef oHelper(oDriver.CreateHelper(oModel.dwModel));
            std::vector<BYTE> vb = oDriver.DefaultDevmode(oModel.dwModel);
            // Points into the vector's storage, so vb must not be resized while poDevmode or the
            // settings object made from it is in use.
            DEVMODEW* poDevmode = coredriverstandin::AsDevmode(vb);
            MsDevmodeUsingIPrintCoreHelper oCore(nullptr, oHelper.poHelper, poDevmode, poDevmode,
                                                 coredriverstandin::SizeOf(vb), oModel.oBits);
            // Must be read before AdjustLayout, which may change it; the booklet row compares
            // against this value.
            const DWORD dwAdvancedBefore = oCore.IsMsFeatureAvailable(kAdvancedPrinting)
                                               ? oCore.GetMsFeatureValue(kAdvancedPrinting, true)
                                               : 0;
            LayoutFeatureManager::LayoutInfo oInfo;
            oInfo.ullCapability = oModel.oBits.ullPdl;
            oCase.fnInfo(oInfo);
            // The device's answer is 0, so the copies rules stay out of the way and only the core
            // driver's settings are under test.
            LayoutFeatureManager::AdjustLayout(oInfo, poDevmode, &oCore, 0, true, false);
            // Every model of the stand-in offers these settings.
            ASSERT_TRUE(oCore.IsMsFeatureAvailable(kNup));
            ASSERT_TRUE(oCore.IsMsFeatureAvailable(kBooklet));
            ASSERT_TRUE(oCore.IsMsFeatureAvailable(kAdvancedPrinting));
            ASSERT_TRUE(oCore.IsMsFeatureAvailable(kSides));
            EXPECT_EQ(oCore.GetMsFeatureValue(kNup, true), oCase.dwNup);
            EXPECT_EQ(oCore.GetMsFeatureValue(kBooklet, true), oCase.dwBooklet);
            // Only the booklet row prescribes a value for the sides, since a booklet needs duplex.
            // The 4-up row makes no statement about them.
            if (oCase.dwSides != 0)
            {
                EXPECT_EQ(oCore.GetMsFeatureValue(kSides, true), oCase.dwSides);
            }
            EXPECT_EQ(oCore.GetMsFeatureValue(kAdvancedPrinting, true),
                      oCase.dwAdvanced != 0 ? oCase.dwAdvanced : dwAdvancedBefore);

            // A core driver that does no layout keeps its settings.
            std::vector<BYTE> vbUntouched = oDriver.DefaultDevmode(oModel.dwModel);
            DEVMODEW* poUntouched = coredriverstandin::AsDevmode(vbUntouched);
            MsDevmodeUsingIPrintCoreHelper oOther(
                nullptr, oHelper.poHelper, poUntouched, poUntouched,
                coredriverstandin::SizeOf(vbUntouched), oModel.oBits);
            // Copied after the settings object is made, so that only changes caused by
            // AdjustLayout count. The comparison covers the whole buffer, not just the public
            // DEVMODE fields.
            const std::vector<BYTE> vbBefore = vbUntouched;
            // With these bits set the core driver does no layout. The other facts still ask for
            // 4-up or a booklet, so an unchanged buffer shows that the capability alone holds the
            // adjustment back.
            oInfo.ullCapability = 0x80400;
            LayoutFeatureManager::AdjustLayout(oInfo, poUntouched, &oOther, 0, true, false);
            EXPECT_EQ(vbUntouched, vbBefore);
        }
    }
}

TEST(LayoutAdjustTest, TheCopiesSelectionWhenTheDeviceCollates)
{
    // For 5400 collation follows the DEVMODE's copies: one copy sets dmCollate, three clear it.
    // For 5401 it follows the copies attribute instead, so 4 copies in the DEVMODE with an
    // attribute of 1 still collate. For 5402 dmCollate is 0 in both processes. The count itself
    // changes only outside the application: 4 becomes 1 there and stays 4 inside it.
    static const struct
    {
        const char* pszName;
        int iSelection;
        int iAttributeCopies;
        bool fApplication;
        std::int16_t iCopiesBefore;
        std::int16_t iCopiesAfter;
        std::int16_t iCollateAfter;
    } s_aCases[] = {
        {"application copies, one copy", 5400, 0, true, 1, 1, 1},
        {"application copies, three copies", 5400, 0, true, 3, 3, 0},
        {"none chosen, one copy", 5001, 0, false, 1, 1, 1},
        {"override in the spooler", 5401, 1, false, 4, 1, 1},
        {"override in the application", 5401, 2, true, 4, 4, 0},
        {"printer default in the spooler", 5402, 0, false, 4, 1, 0},
        {"printer default in the application", 5402, 0, true, 4, 4, 0},
    };
    for (const auto& oCase : s_aCases)
    {
        SCOPED_TRACE(oCase.pszName);
        LayoutFeatureManager::LayoutInfo oInfo;
        // With these bits, and a null core below, the layout part of the adjustment does nothing,
        // which leaves the copies rules on their own.
        oInfo.ullCapability = 0x80400;
        oInfo.eCopiesSelection = static_cast<Ids>(oCase.iSelection);
        oInfo.iCopies = oCase.iAttributeCopies;
        DEVMODEW oDevmode{};
        oDevmode.dmSize = sizeof(DEVMODEW);
        oDevmode.dmCopies = oCase.iCopiesBefore;
        LayoutFeatureManager::AdjustLayout(oInfo, &oDevmode, nullptr, 1, oCase.fApplication, false);
        EXPECT_EQ(oDevmode.dmCopies, oCase.iCopiesAfter);
        EXPECT_EQ(oDevmode.dmCollate, oCase.iCollateAfter);
        // Without the device collating nothing changes.
        DEVMODEW oOther{};
        // A second DEVMODE is used because the first has already been changed. Collation starts at
        // 0 and must stay so, even in the rows that set it when the device collates.
        oOther.dmCopies = oCase.iCopiesBefore;
        LayoutFeatureManager::AdjustLayout(oInfo, &oOther, nullptr, 0, oCase.fApplication, false);
        EXPECT_EQ(oOther.dmCopies, oCase.iCopiesBefore);
        EXPECT_EQ(oOther.dmCollate, 0);
    }
}

// ---------------------------------------------------------------------------
// What the manager publishes into a data model

class LayoutPublishTest : public handlerstest::HandlersTest
{
};

TEST_F(LayoutPublishTest, RangesValuesAndDefaultsForTheFamily)
{
    using handlerstest::Capability;
    // The paths take the feature enumeration, while the tables hold plain numbers; this cast
    // bridges the two.
    const auto F = [](int i) { return static_cast<DataModelIds::tagFeatureEnum>(i); };
    // The two families differ in one published default, the page layout outlines checked at the
    // end of the loop.
    for (const int iFamily : {8431, 8432})
    {
        SCOPED_TRACE(iFamily);
        // Scripts no integer ranges and no options for the margins feature, so the values found
        // for them below must come from the layout manager. The outlines need both 7610 and 7611
        // as options, or the default could not switch between them.
        handlerstest::ScriptedCapabilitiesSource oSource(
            {{FeatureIdWithContext(),
              Capability::SupportedFeatures,
              {160, 312, 313, 51, 311, 217, 215, 813, 216, 231, 285}},
             {handlerstest::Path({F(DataModelIds::FEAT_VDRV_DRIVER_PDL)}),
              Capability::Options,
              {7363, 7364}},
             {handlerstest::Path({F(DataModelIds::FEAT_VDRV_PRINTER_CONTROLLER_FAMILY)}),
              Capability::Options,
              {8431, 8432}},
             {handlerstest::Path({F(DataModelIds::FEAT_VDRV_PAGE_LAYOUT_OUTLINES)}),
              Capability::Options,
              {7610, 7611}},
             {handlerstest::Path({F(DataModelIds::FEAT_VDRV_PAGE_LAYOUT)}),
              Capability::Options,
              {7240, 7241}},
             {handlerstest::Path({F(DataModelIds::FEAT_VDRV_BOOKLET_MARGINS)}),
              Capability::Options,
              {8010, 8011}}});
        // The family is captured by value, so the callback does not depend on the loop variable
        // still being alive when the model calls it.
        oSource.m_fnDefaults = [iFamily](Settings& o)
        {
            o.SetOptionValue(handlerstest::Path({DataModelIds::FEAT_VDRV_DRIVER_PDL}),
                             ValueId(static_cast<Ids>(7363)));
            o.SetOptionValue(
                handlerstest::Path({DataModelIds::FEAT_VDRV_PRINTER_CONTROLLER_FAMILY}),
                ValueId(static_cast<Ids>(iFamily)));
        };
        LayoutFeatureManager oLayout;
        std::unique_ptr<DataModelManager> poModel = NewModel();
        // The model gets plain pointers. Both sources are declared before it and are therefore
        // destroyed after it. The scripted source stands first, so the layout manager is the
        // second source, building on the features and defaults already given.
        std::vector<DataSource*> vpo{&oSource, &oLayout};
        poModel->PopulateFromSourceData(vpo, false);
        ICapabilitiesIntegrator& oCaps = poModel->GetCapabilitiesIntegrator();
        int iMin = 0;
        int iMax = 0;
        ASSERT_TRUE(oCaps.GetIntegerRange(
            handlerstest::Path({F(DataModelIds::FEAT_VDRV_SCALING_FIT_TO)}), iMin, iMax));
        EXPECT_EQ(iMin, 1);
        EXPECT_EQ(iMax, 999);
        ASSERT_TRUE(oCaps.GetIntegerRange(
            handlerstest::Path({F(DataModelIds::FEAT_VDRV_BOOKLET_GUTTER_DIMENSION_X)}), iMin,
            iMax));
        EXPECT_EQ(iMax, 76200);
        std::vector<ValueId> vo;
        ASSERT_TRUE(oCaps.GetOptions(handlerstest::Path({F(DataModelIds::FEAT_VDRV_MARGINS)}), vo));
        EXPECT_EQ(vo.size(), 3u);  // with the PostScript pagination
        std::uint32_t uiFitTo = 0;
        Settings& oDefaults =
            poModel->GetAdvancedDefaultSettingsInterface().GetSettings(DEFAULT_SETTINGS_STANDARD);
        oDefaults.GetIntegerValue(handlerstest::Path({F(DataModelIds::FEAT_VDRV_SCALING_FIT_TO)}),
                                  uiFitTo);
        EXPECT_EQ(uiFitTo, 100u);
        ValueId oOutlines;
        oDefaults.GetOptionValue(
            handlerstest::Path({F(DataModelIds::FEAT_VDRV_PAGE_LAYOUT_OUTLINES)}), oOutlines);
        // Compares two conditions: 7611 must be the default for family 8432 and must not be for
        // 8431, where the test does not fix which other value is used.
        EXPECT_EQ(oOutlines.GetValueEnum() == static_cast<Ids>(7611), iFamily == 8432);
    }
}

TEST_F(LayoutPublishTest, AChangedCustomSizeMarginSetsAllFourForThePdl)
{
    using handlerstest::Capability;
    const auto F = [](int i) { return static_cast<DataModelIds::tagFeatureEnum>(i); };
    // The wide ranges make both the 7 written by the test and the 1500 expected afterwards
    // acceptable values for all four margins.
    handlerstest::ScriptedCapabilitiesSource oSource(
        {{FeatureIdWithContext(), Capability::SupportedFeatures, {422, 423, 424, 425, 231, 285}},
         {handlerstest::Path({F(DataModelIds::FEAT_VDRV_DRIVER_PDL)}),
          Capability::Options,
          {7363, 7364}},
         {handlerstest::Path({F(DataModelIds::FEAT_VDRV_PRINTER_CONTROLLER_FAMILY)}),
          Capability::Options,
          {8430, 8431}},
         {handlerstest::Path({F(DataModelIds::FEAT_VDRV_DEV_CUSTOM_SIZE_MARGIN_LEFT)}),
          Capability::IntegerRange,
          {0, 100000}},
         {handlerstest::Path({F(DataModelIds::FEAT_VDRV_DEV_CUSTOM_SIZE_MARGIN_RIGHT)}),
          Capability::IntegerRange,
          {0, 100000}},
         {handlerstest::Path({F(DataModelIds::FEAT_VDRV_DEV_CUSTOM_SIZE_MARGIN_TOP)}),
          Capability::IntegerRange,
          {0, 100000}},
         {handlerstest::Path({F(DataModelIds::FEAT_VDRV_DEV_CUSTOM_SIZE_MARGIN_BOTTOM)}),
          Capability::IntegerRange,
          {0, 100000}}});
    // PDL 7363 with family 8430 is the pair for which CustomSizeMargin gives 1500. With family
    // 8431 the expected value would be 1152.
    oSource.m_fnDefaults = [](Settings& o)
    {
        o.SetOptionValue(handlerstest::Path({DataModelIds::FEAT_VDRV_DRIVER_PDL}),
                         ValueId(static_cast<Ids>(7363)));
        o.SetOptionValue(handlerstest::Path({DataModelIds::FEAT_VDRV_PRINTER_CONTROLLER_FAMILY}),
                         ValueId(static_cast<Ids>(8430)));
    };
    LayoutFeatureManager oLayout;
    std::unique_ptr<DataModelManager> poModel = NewModel();
    std::vector<DataSource*> vpo{&oSource, &oLayout};
    poModel->PopulateFromSourceData(vpo, false);
    FeatureServices& oServices = *poModel;
    // 7 is merely a value different from the expected one. Writing it to one side is the change
    // the manager reacts to, and the reaction replaces this value as well as setting the other
    // three.
    oServices
        .GetIntegerFeature(
            handlerstest::Path({F(DataModelIds::FEAT_VDRV_DEV_CUSTOM_SIZE_MARGIN_LEFT)}))
        ->SetValue(7);
    // PostScript on this family: 1500 hundredths of a point on every side.
    for (int iFeature : {422, 423, 424, 425})
    {
        SCOPED_TRACE(iFeature);
        // Starts at -1, outside the range, so a read that delivers nothing cannot pass for a
        // margin.
        int iValue = -1;
        oServices.GetIntegerFeature(handlerstest::Path({F(iFeature)}))
            ->GetValue(iValue, FeatureRef::UNSUPPORTED_FEATURE_ACCEPT);
        EXPECT_EQ(iValue, 1500);
    }
}

}  // namespace
