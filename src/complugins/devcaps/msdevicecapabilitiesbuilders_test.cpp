// The groups built from a populated data model: a small printer's
// capabilities (page sizes, trays, media types, sides, copies, resolutions,
// collation, size ranges) through the real data model and the test
// application services, then every index answered in the spooler.
#include "complugins/devcaps/msdevicecapabilities.h"
#include "datamodel/attributes/resolution.h"
#include "datamodel/datamodeldll/applicationfeatureservices_testsupport.h"
#include "datamodel/handlers/handlers_testsupport.h"
#include "environment/cforms.h"
#include "environment/printdriver.h"
#include "environment/printer.h"
#include "platform/identity/scopedprintexecutioncontext.h"
#include "support/printsystemseed_testsupport.h"
#include "utilities/utilitiesdll/dimension.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <tuple>
#include <vector>

using namespace devcaps;

namespace
{

using namespace handlerstest;

// Turns a plain number into the feature enum, so that the DataModelIds constants can be put into
// the feature lists from which Path builds a context.
auto F(int i)
{
    return static_cast<tagFeatureEnum>(i);
}

constexpr int kPageSizes = 256;  // more than 187: the paper capacity is reached

/// The printer's capabilities: page sizes of the built-in dictionary (the
/// first `kPageSizes` values from na-letter on, Mixed_Sizes among them),
/// three trays, two media types, sides, copies 1 to 999, resolutions 600,
/// 200 and 1200 dpi, collation and the size ranges. The sizes and the
/// ranges belong to the job's media collection, the master that the
/// effective collection's size capabilities follow.
class PrinterCapabilities final : public DataSource
{
public:
    // Takes the values by value and moves them into the member, so a temporary such as the result
    // of Sizes() is handed over without a copy.
    explicit PrinterCapabilities(std::vector<std::int32_t> viSizes) : m_viSizes(std::move(viSizes))
    {
    }
    // Called through the DataSource interface while the model is populated. Everything the tests
    // expect of the groups goes back to the values integrated here, so a change in this table has
    // to be followed in the expected numbers below.
    void IntegrateSourceData(SourceDataIntegratorInterfaces& oInterfaces) override
    {
        ICapabilitiesIntegrator& oCaps = oInterfaces.GetCapabilitiesIntegrator();
        // Each row holds a context, a kind of capability and its values. SupportedFeatures rows
        // name the features found below a context, and the row with the empty FeatureIdWithContext
        // does so for the top level. Options rows list the values on offer. The IntegerRange row
        // is a pair of minimum and maximum, not two options, which is why copies are later
        // expected as 999.
        ApplyCapabilities(
            oCaps,
            {{FeatureIdWithContext(), Capability::SupportedFeatures, {477, 210, 45, 46, 43, 94}},
             {Path({F(DataModelIds::FEAT_VDRV_EFFECTIVE_COL)}),
              Capability::SupportedFeatures,
              {210}},
             {Path({F(DataModelIds::FEAT_VDRV_EFFECTIVE_COL), F(DataModelIds::FEAT_MEDIA_COL)}),
              Capability::SupportedFeatures,
              {168, 175, 164}},
             {Path({F(DataModelIds::FEAT_VDRV_EFFECTIVE_COL), F(DataModelIds::FEAT_MEDIA_COL),
                    F(DataModelIds::FEAT_MEDIA_SIZE)}),
              Capability::SupportedFeatures,
              {172, 173}},
             {Path({F(DataModelIds::FEAT_VDRV_EFFECTIVE_COL), F(DataModelIds::FEAT_MEDIA_COL),
                    F(DataModelIds::FEAT_MEDIA_TYPE)}),
              Capability::Options,
              {6800, 6801}},
             {Path({F(DataModelIds::FEAT_MEDIA_COL)}),
              Capability::SupportedFeatures,
              {193, 175, 168, 164}},
             {Path({F(DataModelIds::FEAT_MEDIA_COL), F(DataModelIds::FEAT_MEDIA_SIZE)}),
              Capability::SupportedFeatures,
              {172, 173}},
             {Path({F(DataModelIds::FEAT_MEDIA_COL), F(DataModelIds::FEAT_VDRV_MEDIA_SIZE_OPTION)}),
              Capability::Options, m_viSizes},
             {Path({F(DataModelIds::FEAT_MEDIA_COL), F(DataModelIds::FEAT_INPUT_TRAY)}),
              Capability::Options,
              {7120, 7121, 7124, 7126}},
             {Path({F(DataModelIds::FEAT_SIDES)}), Capability::Options, {5420, 5421}},
             {Path({F(DataModelIds::FEAT_SHEET_COLLATE)}), Capability::Options, {5410, 5411}},
             {Path({F(DataModelIds::FEAT_COPIES)}), Capability::IntegerRange, {1, 999}}});
        // The order given here is the order in which ResolutionsKindsAndOrder expects the entries:
        // 600, 1200, 200.
        oCaps.AddResolutionsCapability(
            Path({F(DataModelIds::FEAT_PRINTER_RESOLUTION)}),
            {Resolution(600, 600, 3), Resolution(1200, 1200, 3), Resolution(200, 200, 3)}, false);
        // The maximum has a fraction once it is counted in tenths of a millimetre: 304.81 mm is
        // 3048.1. This lets the device value test see that a maximum is rounded up to 3049, while
        // the minimum of 76.2 mm gives an even 762.
        oCaps.AddDimensionRangeCapability(
            Path({F(DataModelIds::FEAT_MEDIA_COL), F(DataModelIds::FEAT_MEDIA_SIZE),
                  F(DataModelIds::FEAT_X_DIMENSION)}),
            Dimension(76.2, Dimension::UNITS_MILLIMETERS),
            Dimension(304.81, Dimension::UNITS_MILLIMETERS));
        // Here the minimum has the fraction: 127.05 mm is 1270.5 tenths, which the device values
        // are expected to carry as 1270.
        oCaps.AddDimensionRangeCapability(
            Path({F(DataModelIds::FEAT_MEDIA_COL), F(DataModelIds::FEAT_MEDIA_SIZE),
                  F(DataModelIds::FEAT_Y_DIMENSION)}),
            Dimension(127.05, Dimension::UNITS_MILLIMETERS),
            Dimension(457.2, Dimension::UNITS_MILLIMETERS));
    }
    // Empty because this source contributes capabilities only and leaves the current settings
    // alone.
    void UpdateCurrentSettings(FeatureServices&) override {}

private:
    std::vector<std::int32_t> m_viSizes;
};

// Order of use in a test: SetUp seeds the print system and opens the printer, the test creates its
// handler, calls Initialize if the printer's forms or the spooler answers matter, and then
// Populate. The handler is a local of the test and is therefore destroyed before the model and the
// source, which stay until the fixture goes.
class MSDeviceCapabilitiesBuildersTest : public HandlersTest
{
protected:
    void SetUp() override
    {
        // Seeding comes first because the printer opened next has to exist by then. A fatal
        // failure inside Seed only leaves that function, so the macro is needed to end SetUp as
        // well.
        ASSERT_NO_FATAL_FAILURE(seedtest::Seed(seedtest::s_pszOfficePrinter));
        m_poPrinter = std::make_unique<Printer>(u"Office", true);
        m_hPrinter = m_poPrinter->GetPrinterHandle();
        // Without the completed state the capability caches cannot be opened and no forms are
        // merged. AnIncompleteInstallationMergesNoFormsIntoThePageSizes sets the state back to
        // show just that.
        PrintDriver::SetInstallationState(m_hPrinter, PrintDriver::INSTALLATION_COMPLETED);
    }

    /// The page-size values of the dictionary, Letter and A4 first, and
    /// forms added until there are `n`.
    std::vector<std::int32_t> Sizes(int n)
    {
        // These three are returned even for a smaller `n`. With `n` = 3 neither loop below runs,
        // so the small tests work with Letter, A4 and Mixed_Sizes (6732) alone.
        std::vector<std::int32_t> vi = {6430, 6436, 6732};
        // Walks the value numbers and takes those the dictionary knows, until there are `n` values
        // or the range ends. Letter and A4 are skipped because they already lead the list.
        for (std::int32_t i = 5000; static_cast<int>(vi.size()) < n && i < 20000; ++i)
            if (i != 6430 && i != 6436 && m_oApp.Exists(ValueId(static_cast<tagValueEnum>(i))))
                vi.push_back(i);
        // The rest as forms of the printer.
        for (int k = 0; static_cast<int>(vi.size()) < n; ++k)
        {
            // For k = 5 this gives "Form 5" of 105 x 400 mm, shown as "Size 5". The width grows
            // with k, so no two added forms have the same size. With 256 sizes k stays below 253
            // and the width below 353 mm, so the forms are portrait, as the capacity test demands.
            CVString sName = CVString::Format(u"Form %d", k);
            PageSize o = m_oApp.AddNewMsForm(Dimension(100.0 + k, Dimension::UNITS_MILLIMETERS),
                                             Dimension(400.0, Dimension::UNITS_MILLIMETERS),
                                             ValueId(DataModelIds::VAL_DRV_UNITS_MILLIMETERS),
                                             false, 300 + k, sName);
            // A standard size whose form name differs from its display
            // string: two entries each.
            o.SetType(static_cast<PageSizeTypeEnum>(25001));
            // The setters reach the dictionary's entry through `o`, which itself ends with this
            // pass of the loop; only the value number is kept.
            o.SetOverrideDisplayString(CVString::Format(u"Size %d", k));
            vi.push_back(o.GetValueId().GetValueEnum());
        }
        return vi;
    }

    /// Populates a model with the printer's capabilities and the handler.
    void Populate(MSDeviceCapabilities& oHandler, int nSizes)
    {
        // Sizes() may add forms to m_oApp, so it runs before the model is created on those
        // services. Source and model are members because the tests go on asking the handler after
        // this method has returned.
        m_poSource = std::make_unique<PrinterCapabilities>(Sizes(nSizes));
        m_poModel = NewModel(&m_oApp);
        // The handler is a DataSource too and takes part in the same population as the
        // capabilities.
        std::vector<DataSource*> vpo{m_poSource.get(), &oHandler};
        m_poModel->PopulateFromSourceData(vpo, true);
    }

    // A group that was not built counts as 0, so loops bounded by Count() do not touch a missing
    // buffer.
    static DWORD Count(const MSDeviceCapabilities& o, DevCapsGroupEnum eGroup)
    {
        const ByteBuffer* po = o.GetGroupBuffer(eGroup);
        return po == nullptr ? 0 : GetStoredGroupCount(eGroup, *po);
    }
    // Reads record `i` of a group: the records lie one after another behind a header of cbHeader
    // bytes. The group must exist, `i` must be below Count() and T must be the record type of that
    // group, since none of this is checked here. The bytes are copied out because the buffer need
    // not be aligned for T.
    template <typename T>
    static T Entry(const MSDeviceCapabilities& o, DevCapsGroupEnum eGroup, DWORD i)
    {
        T e;
        std::memcpy(
            &e, o.GetGroupBuffer(eGroup)->data() + GetGroupInfo(eGroup).cbHeader + i * sizeof(T),
            sizeof(T));
        return e;
    }

    // Both trays are named "Tray" on purpose of the bin test: the equal names force the second one
    // to be changed to "Tr~1".
    TestApplicationFeatureServices m_oApp{
        &m_oProduct,
        {{1, DataModelIds::VAL_1, u"Tray", VAL_UNSPECIFIED},
         {2, DataModelIds::VAL_MEDIA_2, u"Tray", VAL_UNSPECIFIED}}};
    // Members are destroyed in reverse order, so the model goes first, then this source, and last
    // the m_oApp services the model was created with.
    std::unique_ptr<PrinterCapabilities> m_poSource;
    std::unique_ptr<DataModelManager> m_poModel;
    std::unique_ptr<Printer> m_poPrinter;
    // Owned by m_poPrinter and valid only as long as that object lives; it is not closed here.
    HANDLE m_hPrinter = nullptr;
};

TEST_F(MSDeviceCapabilitiesBuildersTest, EveryGroupIsBuiltSound)
{
    // Initialize is left out, so the handler knows no printer. The missing group of dependent
    // files at the end of the test rests on this.
    MSDeviceCapabilities oHandler;
    Populate(oHandler, 20);
    // Media ready waits for the model's update-complete event.
    EXPECT_EQ(oHandler.GetGroupBuffer(DCG_MEDIA_READY), nullptr);
    // Does by hand what the update-complete event would do; the media-ready group is null before
    // this call and present after it.
    oHandler.InvalidateCaches();
    for (const DevCapsGroupEnum eGroup : {DCG_PAPERS, DCG_BINS, DCG_MEDIA_TYPES, DCG_MEDIA_READY,
                                          DCG_DEVICE_VALUES, DCG_STAPLE, DCG_RESOLUTIONS})
    {
        SCOPED_TRACE(eGroup);
        ASSERT_NE(oHandler.GetGroupBuffer(eGroup), nullptr);
        EXPECT_TRUE(IsGroupValueValid(eGroup, *oHandler.GetGroupBuffer(eGroup)));
    }
    // Without tray information: one entry, the locale's default paper.
    ASSERT_EQ(Count(oHandler, DCG_MEDIA_READY), 1u);
    const auto oReady = Entry<DevCapsMediaReadyEntry>(oHandler, DCG_MEDIA_READY, 0);
    // The expected name follows the same locale question, Letter for English paper sizes and A4
    // otherwise, so the test holds on machines of either kind.
    const CVString sDefault = m_oApp
                                  .GetPageSize(ValueId(static_cast<tagValueEnum>(
                                      OperatingSystem().UseEnglishPaperSizes() ? 6430 : 6436)))
                                  .GetDisplayString();
    EXPECT_EQ(NameOf(oReady.szPaper, 64), sDefault);
    EXPECT_EQ(NameOf(oReady.szMediaType, 64), CVString());
    // No printer is bound: the driver's dependent files are unknown.
    EXPECT_EQ(oHandler.GetGroupBuffer(DCG_DEPENDENT_FILES), nullptr);
}

TEST_F(MSDeviceCapabilitiesBuildersTest, ManyPageSizesFillThePaperCapacity)
{
    MSDeviceCapabilities oHandler;
    Populate(oHandler, kPageSizes);
    EXPECT_EQ(Count(oHandler, DCG_PAPERS), kMaxPapers);
    int nSecond = 0;
    // Type 25004 marks the second entry of a size whose form name differs from its display string.
    // 256 sizes with two entries each would ask for 512, so only some of them can get their second
    // one.
    for (DWORD i = 0; i < Count(oHandler, DCG_PAPERS); ++i)
        nSecond += Entry<DevCapsPaperEntry>(oHandler, DCG_PAPERS, i).dwType == 25004 ? 1 : 0;
    EXPECT_GT(nSecond, 0);
    EXPECT_LT(nSecond, kPageSizes);  // the last sizes find no room for theirs
    // Mixed_Sizes is never listed; every entry is portrait.
    for (DWORD i = 0; i < Count(oHandler, DCG_PAPERS); ++i)
    {
        const auto e = Entry<DevCapsPaperEntry>(oHandler, DCG_PAPERS, i);
        // Sizes() puts 6732 third in its list, so the value was really offered and its absence
        // means it was filtered out.
        EXPECT_NE(e.dwSizeValue, 6732u);
        EXPECT_LE(e.lWidth, e.lLength);
    }
}

TEST_F(MSDeviceCapabilitiesBuildersTest, PapersGetTheUserDefinedEntryAndTheLocaleOrder)
{
    MSDeviceCapabilities oHandler;
    Populate(oHandler, 3);
    const DWORD n = Count(oHandler, DCG_PAPERS);
    // Of the three values Mixed_Sizes is not listed, which leaves Letter and A4; the user-defined
    // entry makes three.
    ASSERT_GE(n, 3u);
    const auto oFirst = Entry<DevCapsPaperEntry>(oHandler, DCG_PAPERS, 0);
    EXPECT_EQ(oFirst.wPaperNumber, 1);  // Letter first of the standard sizes
    // Tenths of a millimetre: Letter is 215.9 x 279.4 mm.
    EXPECT_EQ(oFirst.lWidth, 2159);
    EXPECT_EQ(oFirst.lLength, 2794);
    // The user-defined entry is expected behind all page sizes, whatever their number.
    const auto oLast = Entry<DevCapsPaperEntry>(oHandler, DCG_PAPERS, n - 1);
    EXPECT_EQ(oLast.wPaperNumber, 256);
    EXPECT_EQ(oLast.wFormNumber, 256);
    EXPECT_EQ(oLast.dwType, 25008u);
}

TEST_F(MSDeviceCapabilitiesBuildersTest, BinsAreNumberedAndNamedUniquely)
{
    MSDeviceCapabilities oHandler;
    Populate(oHandler, 3);
    std::vector<std::pair<WORD, std::u16string>> v;
    for (DWORD i = 0; i < Count(oHandler, DCG_BINS); ++i)
    {
        const auto r = Entry<_tag_InputBinRec>(oHandler, DCG_BINS, i);
        v.emplace_back(r.wBin, NameOf(r.szName, 24).GetString());
    }
    // Automatic first; the trays the services know keep their numbers, "5"
    // becomes bin 11, "20" the first free number from 256.
    ASSERT_EQ(v.size(), 5u);
    EXPECT_EQ(v[0].first, 15);
    EXPECT_EQ(v[1], (std::pair<WORD, std::u16string>{1, u"Tray"}));
    // The second "Tray" keeps its bin number, but its name is cut to make room for the suffix and
    // stays four characters long.
    EXPECT_EQ(v[2], (std::pair<WORD, std::u16string>{2, u"Tr~1"}));
    EXPECT_EQ(v[3].first, 11);
    EXPECT_EQ(v[4].first, 256);
}

TEST_F(MSDeviceCapabilitiesBuildersTest, ResolutionsKindsAndOrder)
{
    MSDeviceCapabilities oHandler;
    Populate(oHandler, 3);
    const ByteBuffer& o = *oHandler.GetGroupBuffer(DCG_RESOLUTIONS);
    ASSERT_EQ(GetStoredGroupCount(DCG_RESOLUTIONS, o), 3u);
    EXPECT_EQ(o[8], 1);  // a 200 x 200 entry is present
    // The source's order is kept. 600 is expected as the default, 200 x 200 has a kind of its own,
    // and 1200, being neither, is OTHER.
    const auto e0 = Entry<DevCapsResolutionEntry>(oHandler, DCG_RESOLUTIONS, 0);
    const auto e1 = Entry<DevCapsResolutionEntry>(oHandler, DCG_RESOLUTIONS, 1);
    const auto e2 = Entry<DevCapsResolutionEntry>(oHandler, DCG_RESOLUTIONS, 2);
    EXPECT_EQ(e0.dwKind, DEVCAPS_RESOLUTION_DEFAULT);
    EXPECT_EQ(e0.dwXdpi, 600u);
    EXPECT_EQ(e1.dwKind, DEVCAPS_RESOLUTION_OTHER);
    EXPECT_EQ(e1.dwXdpi, 1200u);
    EXPECT_EQ(e2.dwKind, DEVCAPS_RESOLUTION_200);
}

TEST_F(MSDeviceCapabilitiesBuildersTest, DeviceValuesFromTheCapabilities)
{
    MSDeviceCapabilities oHandler;
    Populate(oHandler, 3);
    DevCapsDeviceValues d;
    // This group is a single record at the very start of its buffer, so it is copied whole and not
    // read through Entry().
    std::memcpy(&d, oHandler.GetGroupBuffer(DCG_DEVICE_VALUES)->data(), sizeof(d));
    // The mask limits the comparison to these bits; other valid bits may be set or not without
    // failing the test.
    EXPECT_EQ(d.dwValid & 0x10F, DEVCAPS_VALID_COLLATE | DEVCAPS_VALID_COPIES |
                                     DEVCAPS_VALID_DUPLEX | DEVCAPS_VALID_EXTENTS);
    EXPECT_EQ(d.dwCollate, 1u);
    EXPECT_EQ(d.dwCopies, 999u);
    EXPECT_EQ(d.dwDuplex, 1u);
    EXPECT_EQ(d.wMaxWidth, 3049);   // 3048.1 rounded up
    EXPECT_EQ(d.wMinLength, 1270);  // 1270.5 with the fraction dropped
    EXPECT_EQ(d.wMinWidth, 762);
}

TEST_F(MSDeviceCapabilitiesBuildersTest, UserFormsBecomePageSizesButLandscapeOnesNever)
{
    // Form sizes are in thousandths of a millimetre: Ticket is 80 x 150 mm. Banner is 300 x 100
    // mm, wider than long, and so must not become a page size.
    for (auto [pszName, lWidth, lLength] : {std::tuple{u"Ticket", LONG{80000}, LONG{150000}},
                                            std::tuple{u"Banner", LONG{300000}, LONG{100000}}})
    {
        // The form structure takes a pointer to writable characters, so the literal is copied into
        // a string that outlives the AddFormW call.
        std::u16string sName = pszName;
        CForms::FORM_INFO_1W oForm{0, sName.data(), {lWidth, lLength}, {0, 0, lWidth, lLength}};
        ASSERT_TRUE(CForms(m_hPrinter, true).AddFormW(m_hPrinter, &oForm));
    }
    MSDeviceCapabilities oHandler;
    // Binds the handler to the printer. It has to come after the forms are added and before
    // Populate, because the forms are merged while the model is populated.
    oHandler.Initialize(m_hPrinter, nullptr, false, false, 0, 0, true);
    Populate(oHandler, 3);
    // The dictionary finds an entry by its form name and by its display name.
    const std::vector<PageSize> voTicket = m_oApp.GetPageSizes(CVString(u"Ticket"));
    ASSERT_FALSE(voTicket.empty());
    for (const PageSize& o : voTicket)
        EXPECT_EQ(o.GetEntryPtr(), voTicket[0].GetEntryPtr());
    EXPECT_EQ(voTicket[0].GetType(), 25005);
    EXPECT_NEAR(voTicket[0].GetWidth().GetDoubleValue(Dimension::UNITS_MILLIMETERS), 80.0, 1e-6);
    EXPECT_TRUE(m_oApp.GetPageSizes(CVString(u"Banner")).empty());
}

// While the driver's installation is incomplete the caches cannot be opened
// (the papers answer E_NOTIMPL): the population leaves the page sizes without
// the printer's forms.
TEST_F(MSDeviceCapabilitiesBuildersTest, AnIncompleteInstallationMergesNoFormsIntoThePageSizes)
{
    std::u16string sName = u"Ticket";
    CForms::FORM_INFO_1W oForm{0, sName.data(), {80000, 150000}, {0, 0, 80000, 150000}};
    ASSERT_TRUE(CForms(m_hPrinter, true).AddFormW(m_hPrinter, &oForm));
    PrintDriver::SetInstallationState(m_hPrinter, PrintDriver::INSTALLATION_NOT_DONE);
    MSDeviceCapabilities oHandler;
    oHandler.Initialize(m_hPrinter, nullptr, false, false, 0, 0, true);
    // Makes sure that the caches really refuse to open, so that the empty result below comes from
    // the installation state. The same form does become a page size in the test before.
    ASSERT_EQ(oHandler.ComputeCapsFlags(true, false, true), E_NOTIMPL);
    Populate(oHandler, 3);
    EXPECT_TRUE(m_oApp.GetPageSizes(CVString(u"Ticket")).empty());
}

TEST_F(MSDeviceCapabilitiesBuildersTest, FormsAbove118FindTheirPageSizeByOptionNameAndManufacturer)
{
    // A page size of the dictionary that has no form number yet.
    PageSize oFree;
    // Stops at the first match. The size must be portrait, since landscape forms are not taken as
    // page sizes, and must have an option name, because the driver's form is named after it.
    for (std::int32_t i = 5000; i < 20000 && oFree.GetEntryPtr() == nullptr; ++i)
    {
        const ValueId oValue(static_cast<tagValueEnum>(i));
        if (!m_oApp.Exists(oValue))
            continue;
        PageSize o = m_oApp.GetPageSize(oValue);
        if (o.GetEntryPtr() != nullptr && o.GetMsId() == 0 &&
            !o.GetMsPageMediaSizeOptionName().IsEmpty() &&
            o.GetWidth().GetDoubleValue(Dimension::UNITS_MILLIMETERS) <=
                o.GetLength().GetDoubleValue(Dimension::UNITS_MILLIMETERS))
            oFree = o;
    }
    ASSERT_NE(oFree.GetEntryPtr(), nullptr);
    // Forms carry whole thousandths of a millimetre, so the size is rounded to the nearest one and
    // not cut.
    const auto lWidth = static_cast<LONG>(
        std::lround(oFree.GetWidth().GetDoubleValue(Dimension::UNITS_THOUSANDTHS_OF_MILLIMETERS)));
    const auto lLength = static_cast<LONG>(
        std::lround(oFree.GetLength().GetDoubleValue(Dimension::UNITS_THOUSANDTHS_OF_MILLIMETERS)));
    const std::u16string sOption(oFree.GetMsPageMediaSizeOptionName().GetView());

    // The manufacturer of the driver, else the device value without its
    // quotes, else none: then the first form of the size above 118 wins.
    const struct
    {
        // A null device manufacturer leaves the value out of the seed altogether. In the second
        // case the text contains escaped quotes, so that the stored value has quotes to be
        // stripped.
        const char* pszDriverManufacturer;
        const char* pszDeviceManufacturer;
        bool fOwnForm;
    } ao[] = {{"Velkor", nullptr, true}, {"", "\\\"Velkor\\\"", true}, {"", nullptr, false}};
    int iCase = 0;
    for (const auto& o : ao)
    {
        SCOPED_TRACE(iCase);
        // The increment happens here, so the first pass runs as case 1 while its trace shows 0.
        const std::string sPrinter = "Forms " + std::to_string(++iCase);
        std::string sSeed = "[driver \"DF" + std::to_string(iCase) +
                            "\"]\n\"Driver\"=\"d.dll\"\n\"Manufacturer\"=\"" +
                            o.pszDriverManufacturer + "\"\n[printer \"" + sPrinter +
                            "\"]\n\"Driver\"=\"DF" + std::to_string(iCase) +
                            "\"\n\"Port\"=\"FILE:\"\n";
        if (o.pszDeviceManufacturer != nullptr)
            sSeed += "[printerdata \"" + sPrinter +
                     "\" \"PrinterDriverData\"]\n\"vManufacturer\"=\"" + o.pszDeviceManufacturer +
                     "\"\n";
        ASSERT_NO_FATAL_FAILURE(seedtest::Seed(sSeed));
        Printer oPrinter(std::u16string(sPrinter.begin(), sPrinter.end()).c_str(), true);
        HANDLE h = oPrinter.GetPrinterHandle();
        PrintDriver::SetInstallationState(h, PrintDriver::INSTALLATION_COMPLETED);
        // The forms database is the print server's, one for every printer,
        // numbered built-in forms first, then in the order forms were added.
        // A driver's forms fill the numbers up to 118; then another form of
        // the free size, and after it the driver's form named after the page
        // size.
        CForms oForms(h, true);
        // Forms are added in the first pass only. The later passes have their own driver and
        // printer but find the same forms, because these belong to the print server.
        if (iCase == 1)
        {
            for (DWORD k = 0; oForms.GetNumberOfForms() < 118; ++k)
            {
                std::u16string sName =
                    u"Filler " + std::u16string(CVString::Format(u"%u", k).GetView());
                // Each filler has a width of its own: k = 3 gives 54.3 x 433.7 mm.
                const LONG lFillerWidth = 51300 + static_cast<LONG>(k) * 1000;
                CForms::FORM_INFO_1W oForm{
                    2, sName.data(), {lFillerWidth, 433700}, {0, 0, lFillerWidth, 433700}};
                ASSERT_TRUE(oForms.AddFormW(h, &oForm));
            }
            // The foreign form is added first and gets the lower number. If the driver's form wins
            // nevertheless, it did so by its name and not by its place.
            for (std::u16string sName : {std::u16string(u"Another Name"), sOption + u":Velkor"})
            {
                CForms::FORM_INFO_1W oForm{
                    2, sName.data(), {lWidth, lLength}, {0, 0, lWidth, lLength}};
                ASSERT_TRUE(oForms.AddFormW(h, &oForm));
            }
        }
        const CFormRecord* poAnother = oForms.GetFormW(CVString(u"Another Name"));
        const CFormRecord* poOwn = oForms.GetFormW(CVString(sOption + u":Velkor"));
        ASSERT_NE(poAnother, nullptr);
        ASSERT_NE(poOwn, nullptr);
        // Confirms the numbering the cases depend on: both forms lie above 118, the driver's one
        // behind the other.
        ASSERT_GT(poAnother->wFormNumber, 118);
        ASSERT_GT(poOwn->wFormNumber, poAnother->wFormNumber);
        const int iAnother = poAnother->wFormNumber;
        const int iOwn = poOwn->wFormNumber;
        // `oFree` shares its entry with the dictionary, so the result of the previous pass is
        // still in it. Without this reset a later case could pass on the old number and name.
        oFree.SetMsId(0);
        oFree.SetMsFormName(CVString());

        MSDeviceCapabilities oHandler;
        oHandler.Initialize(h, nullptr, false, false, 0, 0, true);
        // Integrating a model that offers the free size maps the forms to
        // its page sizes.
        m_poSource = std::make_unique<PrinterCapabilities>(std::vector<std::int32_t>{
            6430, 6436, static_cast<std::int32_t>(oFree.GetValueId().GetValueEnum())});
        m_poModel = NewModel(&m_oApp);
        std::vector<DataSource*> vpo{m_poSource.get(), &oHandler};
        m_poModel->PopulateFromSourceData(vpo, true);
        EXPECT_EQ(oFree.GetMsId(), o.fOwnForm ? iOwn : iAnother);
        EXPECT_EQ(std::u16string(oFree.GetMsFormName().GetView()),
                  o.fOwnForm ? sOption + u":Velkor" : u"Another Name");
    }
}

TEST_F(MSDeviceCapabilitiesBuildersTest, FeatureQueriesOfTheModel)
{
    MSDeviceCapabilities oHandler;
    // Asked before Populate on purpose: a query without a model must answer false, while the print
    // rate unit already has a value.
    EXPECT_FALSE(oHandler.IsFeatureSupported(46));  // no model yet
    EXPECT_EQ(oHandler.GetPrintRateUnit(), 5001);
    Populate(oHandler, 3);
    EXPECT_TRUE(oHandler.IsFeatureSupported(46));
    EXPECT_TRUE(oHandler.IsFeatureSupported(175));  // "media-type", inside "media-col"
    // 252 appears in none of the source's feature lists.
    EXPECT_FALSE(oHandler.IsFeatureSupported(252));
    EXPECT_TRUE(oHandler.HasOptionValue(46, 5421));
    EXPECT_FALSE(oHandler.HasOptionValue(46, 5422));
    // Start values that no correct answer has, so outputs left untouched make the test fail.
    double dMin = -1;
    double dMax = -1;
    oHandler.GetDimensionRange({477, 210, 164, 172}, dMin, dMax);
    // Tenths of a millimetre again, but here as exact fractions: 304.81 mm stays 3048.1 and is not
    // rounded up as in the device values.
    EXPECT_NEAR(dMin, 762.0, 1e-6);
    EXPECT_NEAR(dMax, 3048.1, 1e-6);
}

TEST_F(MSDeviceCapabilitiesBuildersTest, EveryIndexAnswersInTheSpoolerFromTheModel)
{
    // Declared before the handler, so the context holds for every call below and is still there
    // when the handler is destroyed.
    const platform::ScopedPrintExecutionContext oContext(1);
    MSDeviceCapabilities oHandler;
    oHandler.Initialize(m_hPrinter, nullptr, false, false, 0, 0, true);
    Populate(oHandler, 20);
    oHandler.InvalidateCaches();  // as the model's update-complete event does
    // Without an output buffer the list indexes answer with a fixed room and not with what is
    // present: 374 papers for 20 sizes, 64 bins for five, 16 resolutions for three. For DC_COPIES
    // the count is the value itself.
    const struct
    {
        WORD wIndex;
        DWORD dwCount;
    } s_aCases[] = {
        {DC_PAPERS, 374},         {DC_PAPERSIZE, 374},
        {DC_PAPERNAMES, 374},     {DC_BINS, 64},
        {DC_BINNAMES, 64},        {VLK_DC_BINVALUEENUMS, 64},
        {DC_MEDIATYPES, 64},      {DC_MEDIATYPENAMES, 64},
        {DC_ENUMRESOLUTIONS, 16}, {VLK_DC_ENUMRESOLUTIONS, 16},
        {DC_COPIES, 999},         {DC_DUPLEX, 1},
        {DC_COLLATE, 1},          {DC_MEDIAREADY, 1},
        {DC_STAPLE, 0},
    };
    for (const auto& c : s_aCases)
    {
        SCOPED_TRACE(c.wIndex);
        DWORD dwCount = 0;
        // First of two calls, as a caller of DeviceCapabilities makes them: a null output asks
        // only for the count, by which the buffer is then sized.
        const HRESULT hr =
            oHandler.DeviceCapabilitiesHandler(nullptr, m_hPrinter, u"Office", c.wIndex, nullptr,
                                               nullptr, nullptr, kNoCount, &dwCount);
        EXPECT_TRUE(hr == S_OK || hr == kPrivateSuccess);
        EXPECT_EQ(dwCount, c.dwCount);
        // At least four bytes a slot, and 16 bytes to spare. The spare bytes also keep the pointer
        // from being null where the count is 0, as for DC_STAPLE; a null output would turn the
        // second call into another count query.
        std::vector<BYTE> vb(std::max<DWORD>(GetSlotSize(c.wIndex), 4) * dwCount + 16);
        DWORD dwFilled = 0;
        EXPECT_EQ(oHandler.DeviceCapabilitiesHandler(nullptr, m_hPrinter, u"Office", c.wIndex,
                                                     vb.data(), nullptr, nullptr, kNoCount,
                                                     &dwFilled, static_cast<DWORD>(vb.size())),
                  hr);
    }
}

}  // namespace
