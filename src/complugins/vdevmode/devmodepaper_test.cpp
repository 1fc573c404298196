// The public DEVMODE's paper resolved from page sizes of the tests' own, the
// spreadsheet form-number fallback, and the resolution kept among the
// supported ones.
#include "complugins/vdevmode/vdevmode.h"
#include "complugins/vdevmode/vdevmodetestdevmodes_testsupport.h"
#include "datamodel/attributes/datamodelids.h"
#include "environment/cforms.h"
#include "environment/devicesettingsmanager.h"
#include "environment/operatingsystem.h"
#include "environment/printer.h"
#include "platform/registry/registryapi.h"
#include "support/printsystemseed_testsupport.h"
#include "utilities/attributebytes/attributebytesbooleanvalue.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace Block = PrivateDevmodeBlock;
using namespace vdevmodetest;

namespace
{

// Sizes go in as millimetres and are expected back from the DEVMODE in tenths: 279.4 becomes 2794.
// iValueId is not set here, so these page sizes keep 0, the unknown value.
DevmodePageSize Page(WORD wMsId, double dWidthMm, double dLengthMm, std::int32_t iType,
                     const char16_t* pszForm, const char16_t* pszDisplay)
{
    DevmodePageSize o;
    o.wMsPaperNumber = wMsId;
    o.oWidth = Dimension(dWidthMm, Dimension::UNITS_MILLIMETERS);
    o.oLength = Dimension(dLengthMm, Dimension::UNITS_MILLIMETERS);
    o.iPageSizeType = iType;
    o.sMsFormName = CVString(pszForm);
    o.sDisplayString = CVString(pszDisplay);
    return o;
}

// Page sizes: paper 9 A4, 17 11x17; forms "Letter" and "MyForm" (a named
// custom size); the dimensions of A4 and of a transient size; na-letter and
// iso-a4 as defaults; resolutions 300 and 600 dpi supported.
class FakeServices : public DevmodeFeatureServices
{
public:
    std::vector<DevmodePageSize> GetPageSizesByPaperNumber(short sPaperNumber) override
    {
        // The question is noted before it is answered, so a lookup that finds nothing still leaves
        // its trace. The number noted is the one the resolver asks for, not the one in the
        // DEVMODE: paper 3 shows up as "paper 17".
        vsAsked.push_back("paper " + std::to_string(sPaperNumber));
        if (sPaperNumber == 9)
            return {A4()};
        if (sPaperNumber == 17)
            return {Page(17, 279.4, 431.8, 0, u"11x17", u"Tabloid")};
        return {};
    }
    std::vector<DevmodePageSize> GetPageSizesByFormName(const CVString& sFormName) override
    {
        vsAsked.push_back("form");
        if (sFormName == u"Letter")
            return {Letter()};
        // With paper number 0, no form name and type 25003, this page size can be carried in the
        // DEVMODE only by its measures, which the resolver is expected to write as 1000 x 1500.
        if (sFormName == u"MyForm")
            return {Page(0, 100, 150, 25003, u"", u"MyForm")};
        if (sFormName == u"Displayed")
            return {
                // No form name here, so the display string has to stand in for it. It is longer
                // than the 31 characters that fit beside the terminator, which makes the cut
                // visible.
                Page(300, 120, 180, 0, u"", u"A display name longer than thirty-one characters")};
        return {};
    }
    // Both match flags are ignored: the fake answers only when width and length are both exactly
    // equal in tenths of a millimetre.
    std::vector<DevmodePageSize> GetPageSizesByDimensions(LONG lWidth, LONG lLength, bool,
                                                          bool) override
    {
        // Width comes first in the note, so a swap made before the lookup can be seen: a DEVMODE
        // of 2970 x 2100 must be asked for as "size 2100x2970".
        vsAsked.push_back("size " + std::to_string(lWidth) + "x" + std::to_string(lLength));
        if (lWidth == 2100 && lLength == 2970)
            return {A4()};
        if (lWidth == 1000 && lLength == 1500)
            return {Page(0, 100, 150, 25007, u"", u"Transient")};
        return {};
    }
    std::int32_t GetPaperUnits() override { return iUnits; }
    bool GetPageSizeOfValue(std::int32_t iValue, DevmodePageSize& oPageSize) override
    {
        // The two values for the last resort, Letter for inches and A4 for other units. For
        // another value oPageSize stays untouched and the answer is false.
        if (iValue == 6430)
            oPageSize = Letter();
        else if (iValue == 6436)
            oPageSize = A4();
        else
            return false;
        return true;
    }
    bool IsResolutionSupported(const DevmodeResolution& o) override
    {
        // 200 x 200 counts as supported too. When the resolution test sees it replaced, the reason
        // must therefore be the job type and not a lack of support. Unequal pairs are refused.
        return o.lCrossFeed == o.lFeed && (o.lFeed == 300 || o.lFeed == 600 || o.lFeed == 200);
    }
    DevmodeResolution GetNearestSupportedResolution(const DevmodeResolution& o) override
    {
        // Only the cross-feed value decides, with the border at 450: 500 x 400 gives 600 x 600,
        // and 150 x 150 gives 300 x 300.
        const LONG l = o.lCrossFeed >= 450 ? 600 : 300;
        return DevmodeResolution{l, l, 3};
    }

    static DevmodePageSize A4() { return Page(9, 210, 297, 0, u"A4", u"A4 (210 x 297 mm)"); }
    static DevmodePageSize Letter()
    {
        return Page(1, 215.9, 279.4, 0, u"Letter", u"Letter (8.5 x 11 in)");
    }

    // Inches unless a case says otherwise; this value decides between Letter and A4 when no lookup
    // finds a page size.
    std::int32_t iUnits = 7492;
    // The lookups in the order they were made. The tests look at the first entry, or check that
    // there is none.
    std::vector<std::string> vsAsked;
};

// The whole field is zeroed first, so whatever follows the text serves as its terminator. The
// length is not checked: the text may have at most 31 characters, as a 32nd would leave no
// terminator.
void SetFormName(DEVMODEW& o, const char16_t* psz)
{
    std::fill(std::begin(o.dmFormName), std::end(o.dmFormName), u'\0');
    std::copy_n(psz, std::char_traits<char16_t>::length(psz), o.dmFormName);
}

}  // namespace

// Each row gives the DEVMODE's paper fields before and after the call, together with the lookup
// that must come first. The rows thus fix the order of the sources as well as the outcome: a set
// DM_PAPERSIZE is tried by number before the form name, while width and length with both flags go
// ahead of the number.
TEST(ResolveDevmodePaperSizeTest, PaperFromThePageSizes)
{
    constexpr DWORD kWL = DM_PAPERWIDTH | DM_PAPERLENGTH;
    static const struct
    {
        const char* pszCase;
        short sPaper;
        short sWidth, sLength;
        // These flags, not the values alone, tell the resolver what the caller has set. The row
        // with 2970 x 2100 has no flag at all and is still looked up by its size.
        DWORD dwFields;
        const char16_t* pszForm;
        std::int32_t iUnits;
        // Expected.
        short sPaperOut;
        short sWidthOut, sLengthOut;
        // Compared as a whole, so a flag that is wrongly kept fails the row just as a missing one
        // does. A user size of 256, for example, must lose DM_PAPERSIZE but keep both measures.
        DWORD dwFieldsOut;
        const char16_t* pszFormOut;
        // The text FakeServices noted for its first question; later questions are not compared.
        const char* pszFirstAsked;
    } s_aCases[] = {
        {"paper number", 9, 0, 0, DM_PAPERSIZE, u"", 7492, 9, 2100, 2970, DM_PAPERSIZE, u"A4",
         "paper 9"},
        {"paper 3 is looked up as 17", 3, 0, 0, DM_PAPERSIZE, u"", 7492, 17, 2794, 4318,
         DM_PAPERSIZE, u"11x17", "paper 17"},
        {"an unknown number falls back to the form name", 200, 0, 0, DM_PAPERSIZE, u"Letter", 7492,
         1, 2159, 2794, DM_PAPERSIZE, u"Letter", "paper 200"},
        {"form name alone", 0, 0, 0, DM_FORMNAME, u"Letter", 7492, 1, 2159, 2794,
         DM_FORMNAME | DM_PAPERSIZE, u"Letter", "form"},
        {"width and length are swapped before the lookup", 0, 2970, 2100, 0, u"", 7492, 9, 2100,
         2970, DM_PAPERSIZE, u"A4", "size 2100x2970"},
        {"a named custom size sets width and length and loses the form name", 0, 0, 0, DM_FORMNAME,
         u"MyForm", 7492, 0, 1000, 1500, kWL, u"", "form"},
        {"a user size keeps no paper number", 256, 2100, 2970, DM_PAPERSIZE | kWL, u"A4", 7492, 256,
         2100, 2970, kWL, u"", "size 2100x2970"},
        {"a transient size without a paper number keeps the fields", 256, 1000, 1500,
         DM_PAPERSIZE | kWL, u"", 7492, 256, 1000, 1500, DM_PAPERSIZE | kWL, u"", "size 1000x1500"},
        {"the display string when there is no form name, cut to 31", 0, 0, 0, DM_FORMNAME,
         u"Displayed", 7492, 300, 1200, 1800, DM_FORMNAME | DM_PAPERSIZE,
         u"A display name longer than thir", "form"},
        {"nothing found in inches: Letter", 150, 1, 2, DM_PAPERSIZE | kWL | DM_FORMNAME, u"x", 7492,
         1, 2159, 2794, DM_PAPERSIZE, u"Letter", "paper 150"},
        {"nothing found in millimetres: A4", 150, 1, 2, DM_PAPERSIZE, u"", 7493, 9, 2100, 2970,
         DM_PAPERSIZE, u"A4", "paper 150"},
    };
    for (const auto& oCase : s_aCases)
    {
        SCOPED_TRACE(oCase.pszCase);
        DEVMODEW oDevmode{};
        // dmSize has to reach past the form name, or the resolver leaves the DEVMODE alone, as the
        // next test shows with 100.
        oDevmode.dmSize = sizeof oDevmode;
        oDevmode.dmPaperSize = oCase.sPaper;
        oDevmode.dmPaperWidth = oCase.sWidth;
        oDevmode.dmPaperLength = oCase.sLength;
        oDevmode.dmFields = oCase.dwFields;
        SetFormName(oDevmode, oCase.pszForm);
        // A new fake for each row, so that the front of vsAsked belongs to this row and not to an
        // earlier one.
        FakeServices oServices;
        oServices.iUnits = oCase.iUnits;
        ASSERT_TRUE(ResolveDevmodePaperSize(nullptr, &oDevmode, sizeof oDevmode, &oServices));
        EXPECT_EQ(oDevmode.dmPaperSize, oCase.sPaperOut);
        EXPECT_EQ(oDevmode.dmPaperWidth, oCase.sWidthOut);
        EXPECT_EQ(oDevmode.dmPaperLength, oCase.sLengthOut);
        EXPECT_EQ(oDevmode.dmFields, oCase.dwFieldsOut);
        EXPECT_EQ(std::u16string(oDevmode.dmFormName), oCase.pszFormOut);
        // Index 31 is the last place of the field. It must stay zero even when a 48-character
        // display string was cut to fit.
        EXPECT_EQ(oDevmode.dmFormName[31], u'\0');
        // Fatal on purpose, because front() on an empty vector is undefined.
        ASSERT_FALSE(oServices.vsAsked.empty());
        EXPECT_EQ(oServices.vsAsked.front(), oCase.pszFirstAsked);
    }
}

TEST(ResolveDevmodePaperSizeTest, WithoutServicesOrRoom)
{
    DEVMODEW oDevmode{};
    oDevmode.dmSize = sizeof oDevmode;
    oDevmode.dmPaperSize = 3;
    oDevmode.dmPaperWidth = 2970;
    oDevmode.dmPaperLength = 2100;
    // False here does not mean that nothing happened. Without services the resolver still turns
    // paper 3 into 17 and swaps 2970 x 2100 to 2100 x 2970, and it only reports that no page size
    // was found.
    EXPECT_FALSE(ResolveDevmodePaperSize(nullptr, &oDevmode, sizeof oDevmode, nullptr));
    EXPECT_EQ(oDevmode.dmPaperSize, 17);
    EXPECT_EQ(oDevmode.dmPaperWidth, 2100);
    EXPECT_EQ(oDevmode.dmPaperLength, 2970);

    // A DEVMODE whose dmSize ends before the form name is left alone.
    DEVMODEW oOld{};
    // The buffer is passed with its full size, so dmSize alone causes the refusal.
    oOld.dmSize = 100;
    oOld.dmPaperSize = 3;
    FakeServices oServices;
    EXPECT_FALSE(ResolveDevmodePaperSize(nullptr, &oOld, sizeof oOld, &oServices));
    // Still 3 and not 17: the size check comes before the paper number is mapped, and before any
    // lookup is made.
    EXPECT_EQ(oOld.dmPaperSize, 3);
    EXPECT_TRUE(oServices.vsAsked.empty());
}

namespace
{

// Gives each test a seeded printer system whose form list is long enough for the spreadsheet rule,
// which concerns high form numbers. The helpers switch the printer's setting and run one paper
// number through the resolver for a named application.
class ExcelFormIdFallbackTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // A fatal failure inside a helper function ends only that helper. This wrapper ends SetUp
        // as well, so no forms are added to a half-seeded registry.
        ASSERT_NO_FATAL_FAILURE(seedtest::Seed(seedtest::s_pszOfficePrinter));
        // Enough forms that form 119 and beyond exist: user forms (flags 0)
        // and, last by name, one of the printer's own (flags 2).
        HKEY hForms = nullptr;
        ASSERT_EQ(platform::RegistryCreateKey(HKEY_LOCAL_MACHINE,
                                              u"SYSTEM\\CurrentControlSet\\Control\\Print\\Forms",
                                              0, platform::KEY_ALL_ACCESS, &hForms, nullptr),
                  ERROR_SUCCESS);
        // Indexes 0 to 113 become user forms and 114 the printer form. "zzz" sorts behind "zz "
        // followed by anything, which puts the printer form at the end and a user form directly
        // before it.
        for (int i = 0; i < 115; ++i)
        {
            const LONG al[7] = {100000, 150000, 0, 0, 100000, 150000, i == 114 ? 2 : 0};
            const std::u16string sName = i == 114 ? u"zzz printer form" : u"zz user " + Digits(i);
            ASSERT_EQ(platform::RegistrySetValue(hForms, sName, REG_BINARY,
                                                 reinterpret_cast<const BYTE*>(al), sizeof al),
                      ERROR_SUCCESS);
        }
        platform::RegistryCloseKey(hForms);
    }
    // Runs after a failed assertion in the test body too, so a forced country code does not reach
    // the tests that follow.
    void TearDown() override { OperatingSystem::OverrideUserCountryCode(-1); }

    static std::u16string Digits(int i)
    {
        // Adding 1000 gives every number four digits, 1000 to 1113, so the names sort in the same
        // order as the numbers.
        const std::string s = std::to_string(1000 + i);
        return std::u16string(s.begin(), s.end());
    }

    // Stores the setting with the printer instead of in a DEVMODE, so it holds for every later
    // Resolve call in the test. Checks that need it off have to come first.
    static void SetFallback(Printer& oPrinter, bool fOn)
    {
        AttributeBytesIndexedList oList;
        oList.SetAttributeBytes(
            AttributeBytesFeatureId(DataModelIds::FEAT_VDRV_DEVICE_EXCEL_FORMID_FALLBACK),
            AttributeBytesBooleanValue(fOn));
        AttributeBytesRawList oRaw;
        oRaw.ImportFromIndexedList(oList);
        DeviceSettingsManager oSettings(oPrinter);
        ASSERT_TRUE(oSettings.SaveUpdatedDeviceSettingsFromDataModel(oRaw));
    }

    // Answers the paper number that the resolver leaves in a fresh DEVMODE. No services are
    // passed, so no page size lookup can change the number and only the form-number rule is seen.
    static short Resolve(Printer& oPrinter, short sPaper, const char16_t* pszApplication)
    {
        ByteBuffer oDevmode = MakeDevmode();
        AsDevmode(oDevmode)->dmPaperSize = sPaper;
        {
            // The application name travels in the private block, within the same bytes that the
            // resolver receives below.
            VDevmode oPrivate(AsDevmode(oDevmode), static_cast<DWORD>(oDevmode.size()));
            EXPECT_TRUE(oPrivate.SetAttributeString(Block::kApplicationName, pszApplication));
        }
        // The result is not checked, since without services the resolver may answer false although
        // it has changed the paper number.
        ResolveDevmodePaperSize(oPrinter.GetPrinterHandle(), AsDevmode(oDevmode),
                                static_cast<DWORD>(oDevmode.size()), nullptr);
        return AsDevmode(oDevmode)->dmPaperSize;
    }
};

}  // namespace

TEST_F(ExcelFormIdFallbackTest, APrinterFormNumberFromTheSpreadsheetBecomesTheLocalesPaper)
{
    Printer oPrinter(u"Office", true);
    CForms oForms(oPrinter.GetPrinterHandle(), true);
    const CFormRecord* poPrinterForm = oForms.GetFormW(CVString(u"zzz printer form"));
    // Fatal, because the record is read on the next line.
    ASSERT_NE(poPrinterForm, nullptr);
    const short sPrinterForm = static_cast<short>(poPrinterForm->wFormNumber);
    // Guards the test's own premise: should the seeded forms become fewer, this fails here instead
    // of letting the checks below pass or fail for the wrong reason.
    ASSERT_GT(sPrinterForm, 119);
    // One below the printer form lies the last user form. It differs in its flags while its number
    // is nearly as high.
    const short sUserForm = static_cast<short>(sPrinterForm - 1);

    // Has to run before SetFallback, as the setting stays on once it is saved.
    EXPECT_EQ(Resolve(oPrinter, sPrinterForm, u"excel.exe"), sPrinterForm) << "setting off";
    SetFallback(oPrinter, true);
    OperatingSystem::OverrideUserCountryCode(49);
    // Code 49 is an A4 country, so the form number gives way to 9; with code 1 below it becomes 1,
    // Letter.
    EXPECT_EQ(Resolve(oPrinter, sPrinterForm, u"excel.exe"), 9);
    OperatingSystem::OverrideUserCountryCode(1);
    EXPECT_EQ(Resolve(oPrinter, sPrinterForm, u"excel.exe"), 1);
    // The setting is still on and the country still 1; only the application differs, and that
    // alone keeps the number.
    EXPECT_EQ(Resolve(oPrinter, sPrinterForm, u"winword.exe"), sPrinterForm);
    EXPECT_EQ(Resolve(oPrinter, sUserForm, u"excel.exe"), sUserForm) << "a user form";
}

TEST(ApplyResolutionFromAttributesTest, KeepsASupportedResolution)
{
    static const struct
    {
        const char* pszCase;
        short sQuality, sY;
        // Decides only the rows with 200. The fake supports 200 x 200, yet it stays only with
        // 7894; with 7893 or no job type it becomes 300 x 300.
        int iJobType;  // 0: none in the settings
        short sQualityOut, sYOut;
    } s_aCases[] = {
        {"supported", 600, 600, 0, 600, 600},
        {"unsupported: the nearest", 500, 400, 0, 600, 600},
        {"unsupported, low: the nearest", 150, 150, 0, 300, 300},
        {"200 without a fax job is replaced", 200, 200, 0, 300, 300},
        {"200 for another job type is replaced", 200, 200, 7893, 300, 300},
        {"200 for a fax job stays", 200, 200, 7894, 200, 200},
        {"a fax job's unsupported pair is replaced", 600, 200, 7894, 600, 600},
        {"a feed of 200 alone forces the replacement", 300, 200, 0, 300, 300},
    };
    for (const auto& oCase : s_aCases)
    {
        SCOPED_TRACE(oCase.pszCase);
        ByteBuffer oDevmode = MakeDevmode();
        AsDevmode(oDevmode)->dmPrintQuality = oCase.sQuality;
        AsDevmode(oDevmode)->dmYResolution = oCase.sY;
        VDevmode oPrivate(AsDevmode(oDevmode), static_cast<DWORD>(oDevmode.size()));
        if (oCase.iJobType != 0)
        {
            // The job type has to be in the private block before the resolution is applied. The
            // changed settings are encoded first and the object is then attached to the same
            // DEVMODE again.
            ASSERT_TRUE(oPrivate.SetAttributeBytes(Block::kPersistedAttributes,
                                                   StateWith(100, 1, oCase.iJobType)));
            ASSERT_TRUE(oPrivate.EncodePropertyBag());
            oPrivate.AttachToDevmode(AsDevmode(oDevmode), static_cast<DWORD>(oDevmode.size()));
        }
        FakeServices oServices;
        // True is expected for every row, so the result does not tell whether the resolution was
        // replaced; only the two fields below do.
        EXPECT_TRUE(ApplyResolutionFromAttributes(oPrivate, &oServices));
        EXPECT_EQ(AsDevmode(oDevmode)->dmPrintQuality, oCase.sQualityOut);
        EXPECT_EQ(AsDevmode(oDevmode)->dmYResolution, oCase.sYOut);
    }
    // Without services nothing changes.
    ByteBuffer oDevmode = MakeDevmode();
    // The fake would turn 123 into 300, so an unchanged 123 shows that a null pointer skips the
    // check altogether.
    AsDevmode(oDevmode)->dmPrintQuality = 123;
    VDevmode oPrivate(AsDevmode(oDevmode), static_cast<DWORD>(oDevmode.size()));
    EXPECT_TRUE(ApplyResolutionFromAttributes(oPrivate, nullptr));
    EXPECT_EQ(AsDevmode(oDevmode)->dmPrintQuality, 123);
}
