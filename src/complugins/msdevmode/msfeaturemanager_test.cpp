// Tests of the feature manager as a data source of a populated data model, on
// stand-in DEVMODEs of both personalities.
#include "complugins/msdevmode/msfeaturemanager.h"

#include "complugins/msdevmode/coredriverstandin_testsupport.h"
#include "complugins/msdevmode/msdevmodeservices.h"
#include "complugins/msdevmode/msdevmodeusingiprintcorehelper.h"
#include "complugins/msdevmode/msdevmodeusingreverseengineering.h"
#include "complugins/vdevmode/vdevmode.h"
#include "constraintengine/constraintmkiidefinition.h"
#include "constraintengine/iconstraintsintegratormkii.h"
#include "datamodel/attributes/featureid.h"
#include "datamodel/attributes/featureidlist.h"
#include "datamodel/attributes/featureidwithcontext.h"
#include "datamodel/attributes/valueid.h"
#include "datamodel/capabilities/capabilitiesmanager.h"
#include "datamodel/capabilities/icapabilitiesintegrator.h"
#include "datamodel/datamodeldll/datamodelmanager.h"
#include "datamodel/featureref/listoffeaturesref.h"
#include "datamodel/settings/defaultsettings.h"
#include "datamodel/settings/settings.h"
#include "datamodel/specialpages/specialpages.h"
#include "datamodel/translators/attributebyteslisttranslator.h"
#include "environment/productdata.h"
#include "platform/printsystem/printsystem.h"
#include "support/printsystemseed_testsupport.h"
#include "utilities/utilitiesdll/dimension.h"
#include "utilities/utilitiesdll/productstringloader.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace
{

using namespace DataModelIds;
using coredriverstandin::AsDevmode;
using coredriverstandin::CoreDriver;
using coredriverstandin::SizeOf;

// Builds the nested path from the outside in: Path({FEAT_MEDIA_COL, FEAT_INPUT_TRAY}) is the tray
// inside the media collection, and swapping the two would name a different setting. The plain int
// parameter lets tests pass either enumerators or bare numbers such as {478, 210, 168}; the cast
// checks nothing, so a wrong number simply names another feature.
FeatureIdWithContext Path(std::initializer_list<int> aiFeatures)
{
    FeatureIdWithContext oPath;
    for (int i : aiFeatures)
        oPath.PushSetting(FeatureId(static_cast<tagFeatureEnum>(i)));
    return oPath;
}

// The cast is unchecked, as in Path, so a mistyped number shows up only as a failed expectation.
ValueId Value(int i)
{
    return ValueId(static_cast<tagValueEnum>(i));
}

Dimension Mm(double d)
{
    return Dimension(d, Dimension::UNITS_MILLIMETERS);
}

/// A printer: copies with a range, colour support, booklet, sides, the
/// application's media collection with its size and the input tray.
class PrinterSource final : public DataSource
{
public:
    PrinterSource(int iMinCopies, int iMaxCopies, bool fColour)
        : m_iMin(iMinCopies), m_iMax(iMaxCopies), m_fColour(fColour)
    {
    }
    // Declares the printer from the root down: first which features each collection holds, then
    // ranges and options for the leaves, then the standard defaults. A feature added here needs
    // its entry in the list of the collection around it as well as its own range or options under
    // the same full path.
    void IntegrateSourceData(SourceDataIntegratorInterfaces& oInterfaces) override
    {
        ICapabilitiesIntegrator& oCaps = oInterfaces.GetCapabilitiesIntegrator();
        FeatureIdList oRoot;
        for (int i : {43, 46, 210, 216, 247, 478})
            oRoot.AddFeature(FeatureId(static_cast<tagFeatureEnum>(i)));
        oCaps.AddListOfFeaturesSupportedCapability(FeatureIdWithContext(), oRoot, false);
        oCaps.AddListOfFeaturesSupportedCapability(Path({FEAT_MEDIA_COL}),
                                                   FeatureId(FEAT_INPUT_TRAY), false);
        oCaps.AddListOfFeaturesSupportedCapability(Path({FEAT_VDRV_APPLICATION_COL}),
                                                   FeatureId(FEAT_MEDIA_COL), false);
        FeatureIdList oMedia;
        oMedia.AddFeature(FeatureId(FEAT_MEDIA_SIZE));
        oMedia.AddFeature(FeatureId(FEAT_VDRV_MEDIA_SIZE_OPTION));
        oCaps.AddListOfFeaturesSupportedCapability(
            Path({FEAT_VDRV_APPLICATION_COL, FEAT_MEDIA_COL}), oMedia, false);
        FeatureIdList oSize;
        oSize.AddFeature(FeatureId(FEAT_X_DIMENSION));
        oSize.AddFeature(FeatureId(FEAT_Y_DIMENSION));
        oCaps.AddListOfFeaturesSupportedCapability(
            Path({FEAT_VDRV_APPLICATION_COL, FEAT_MEDIA_COL, FEAT_MEDIA_SIZE}), oSize, false);
        // The range of 1 to 2000 mm takes in both sides of the pages PaperServices knows (200 to
        // 300 mm), so a paper placed from the DEVMODE stays within the declared width and length.
        oCaps.AddDimensionRangeCapability(
            Path({FEAT_VDRV_APPLICATION_COL, FEAT_MEDIA_COL, FEAT_MEDIA_SIZE, FEAT_X_DIMENSION}),
            Mm(1), Mm(2000));
        oCaps.AddDimensionRangeCapability(
            Path({FEAT_VDRV_APPLICATION_COL, FEAT_MEDIA_COL, FEAT_MEDIA_SIZE, FEAT_Y_DIMENSION}),
            Mm(1), Mm(2000));
        // Only A4 and Letter are options, although PaperServices holds four pages. The paper tests
        // accordingly expect one of these two as the outcome, including where several pages match.
        oCaps.AddOptionsCapability(
            Path({FEAT_VDRV_APPLICATION_COL, FEAT_MEDIA_COL, FEAT_VDRV_MEDIA_SIZE_OPTION}),
            {Value(VAL_VDRV_MEDIA_SIZE_OPTION_ISO_A4), Value(VAL_VDRV_MEDIA_SIZE_OPTION_NA_LETTER)},
            false);
        oCaps.AddOptionsCapability(Path({FEAT_MEDIA_COL, FEAT_INPUT_TRAY}),
                                   {Value(VAL_MEDIA_AUTOMATIC), Value(VAL_1), Value(VAL_MEDIA_2)},
                                   false);
        oCaps.AddOptionsCapability(Path({FEAT_SIDES}),
                                   {Value(VAL_SIDES_ONE_SIDED), Value(VAL_TWO_SIDED_LONG_EDGE),
                                    Value(VAL_TWO_SIDED_SHORT_EDGE)},
                                   false);
        // The limits go in as the test gave them, even 0 to 0 or -5 to 0, because the manager's
        // handling of such ranges is what CopiesAndScaleRanges checks.
        oCaps.AddIntegerRangeCapability(Path({FEAT_COPIES}), m_iMin, m_iMax);
        Settings& oDefaults = oInterfaces.GetAdvancedDefaultSettingsInterface().GetSettings(
            DEFAULT_SETTINGS_STANDARD);
        // This default, not the driver's own colour bit, settles the manager's default colour
        // mode: the colour PostScript driver on a printer with false here ends at 5971, the PCL 5
        // case with true at 5970.
        oDefaults.SetBooleanValue(Path({FEAT_COLOR_SUPPORTED}), m_fColour);
        oDefaults.SetOptionValue(Path({FEAT_SIDES}), Value(VAL_SIDES_ONE_SIDED));
        oDefaults.SetIntegerValue(Path({FEAT_COPIES}), 1);
        oDefaults.SetOptionValue(Path({FEAT_MEDIA_COL, FEAT_INPUT_TRAY}),
                                 Value(VAL_MEDIA_AUTOMATIC));
    }
    void UpdateCurrentSettings(FeatureServices&) override {}

private:
    int m_iMin;
    int m_iMax;
    bool m_fColour;
};

/// Page sizes A4, Letter, one that shares A4's paper number but not its size
/// and one a little larger than A4 without a paper number; a size search
/// finds every page within 2 mm, as a dictionary's near matches do; the best
/// match of several is Letter, the paper of inch units; trays 7120 and 7121
/// are bins 1 and 2.
class PaperServices final : public MsDevmodeServices
{
public:
    // The order matters in two ways. "A4 Wide" stands before "A4" under the same paper number 9,
    // so code that merely took the first match by number would give the wrong page. And
    // GetBestMatchPageSize returns the page at index 2, which must remain Letter.
    PaperServices()
    {
        m_voSizes.push_back(Page(9, 200, 300, u"A4 Wide", 0));
        m_voSizes.push_back(Page(9, 210, 297, u"A4", 6436));
        m_voSizes.push_back(Page(1, 215.9, 279.4, u"Letter", 6430));
        m_voSizes.push_back(Page(0, 211, 299, u"A4 Long", 6500));
    }
    // The number is compared as an unsigned 16-bit value. 9 finds two pages, "A4 Wide" and "A4",
    // in that order; 0 finds "A4 Long"; 256, which the size cases use, finds none.
    std::vector<DevmodePageSize> GetPageSizesByPaperNumber(short s) override
    {
        std::vector<DevmodePageSize> vo;
        for (const DevmodePageSize& o : m_voSizes)
            if (o.wMsPaperNumber == static_cast<WORD>(s))
                vo.push_back(o);
        return vo;
    }
    std::vector<DevmodePageSize> GetPageSizesByFormName(const CVString& s) override
    {
        std::vector<DevmodePageSize> vo;
        for (const DevmodePageSize& o : m_voSizes)
            if (o.sMsFormName.GetView() == s.GetView())
                vo.push_back(o);
        return vo;
    }
    // Width and length arrive in tenths of a millimetre, as in a DEVMODE, hence the division by
    // 10. Both sides must lie within 2 mm: 2100 by 2980 finds "A4" (0 and 1 mm off) and "A4 Long"
    // (1 and 1 mm off), but not "A4 Wide", which is 10 mm narrower. The two flags have no
    // influence.
    std::vector<DevmodePageSize> GetPageSizesByDimensions(LONG lWidth, LONG lLength, bool,
                                                          bool) override
    {
        std::vector<DevmodePageSize> vo;
        for (const DevmodePageSize& o : m_voSizes)
            if (std::abs(o.oWidth.GetDoubleValue(Dimension::UNITS_MILLIMETERS) - lWidth / 10.0) <=
                    2 &&
                std::abs(o.oLength.GetDoubleValue(Dimension::UNITS_MILLIMETERS) - lLength / 10.0) <=
                    2)
                vo.push_back(o);
        return vo;
    }
    std::int32_t GetPaperUnits() override { return 0; }
    bool GetPageSizeOfValue(std::int32_t i, DevmodePageSize& o) override
    {
        // A value of 0 marks a page that has no value, as "A4 Wide" does. Without the test for 0,
        // asking for value 0 would return that page as if it had been chosen. When nothing
        // matches, the caller's page stays untouched.
        for (const DevmodePageSize& oSize : m_voSizes)
            if (oSize.iValueId == i && i != 0)
            {
                o = oSize;
                return true;
            }
        return false;
    }
    bool IsResolutionSupported(const DevmodeResolution&) override { return true; }
    // Together with IsResolutionSupported this accepts each resolution unchanged, so no test here
    // sees one replaced by a neighbour.
    DevmodeResolution GetNearestSupportedResolution(const DevmodeResolution& o) override
    {
        return o;
    }
    ProductData* GetProductData() override { return nullptr; }
    bool IsTraySupported(short) override { return true; }
    void SetDevmode(DEVMODEW*, DWORD) override {}
    // Reverse of GetTrayValueId for the two real trays only. 7165 gives 0 here, while bin 0, like
    // bin 15, gives 7165 there, so a bin other than 1 or 2 doesn't survive the round trip.
    short GetMsTrayId(std::int32_t i) override { return i == 7120 ? 1 : i == 7121 ? 2 : 0; }
    std::int32_t GetTrayValueId(short s) override { return s == 1 ? 7120 : s == 2 ? 7121 : 7165; }
    // With fewer than two candidates, or without the preference for the default, the first
    // candidate or an empty page is returned. Otherwise the answer is Letter even if it isn't
    // among the candidates. That is deliberate for the tests: Letter for a paper near A4 can only
    // have come through this method.
    DevmodePageSize GetBestMatchPageSize(const Dimension&, const Dimension&, std::int32_t,
                                         bool fPreferDefault,
                                         const std::vector<DevmodePageSize>& vo) override
    {
        if (vo.size() < 2 || !fPreferDefault)
            return vo.empty() ? DevmodePageSize() : vo.front();
        return m_voSizes[2];
    }

private:
    static DevmodePageSize Page(WORD w, double dWidth, double dLength, const char16_t* psz, int i)
    {
        DevmodePageSize o;
        o.wMsPaperNumber = w;
        o.oWidth = Mm(dWidth);
        o.oLength = Mm(dLength);
        o.sMsFormName = CVString(psz);
        o.iValueId = i;
        return o;
    }
    std::vector<DevmodePageSize> m_voSizes;
};

/// A data model populated from the printer source and a feature manager
/// over a stand-in DEVMODE.
class Populated
{
public:
    // Builds the whole chain: DEVMODE bytes, printer source, manager, data model, population. The
    // manager's strategy works on the bytes of m_vb itself, which is why changes a test later
    // makes through Public() are seen by the manager; m_vb must therefore not be resized after
    // this.
    Populated(const CoreDriver& rDriver, DWORD dwModel, const MsDriverBits& oBits, int iMinCopies,
              int iMaxCopies, bool fColour,
              const std::function<void(DEVMODEW&)>& fnPrepare = nullptr)
        : m_vb(rDriver.DefaultDevmode(dwModel)),
          m_oDevmode(AsDevmode(m_vb), SizeOf(m_vb), true),
          m_oPrinter(iMinCopies, iMaxCopies, fColour)
    {
        // Must run before the population below, because that is when the DEVMODE's paper is placed
        // in the model. A change made later reaches the model only through
        // SetCurrentMsPublicAndPrivateDmSettingsInDataModel.
        if (fnPrepare)
            fnPrepare(*AsDevmode(m_vb));
        m_poManager =
            std::make_unique<MsFeatureManager>(nullptr,
                                               std::make_unique<MsDevmodeUsingReverseEngineering>(
                                                   nullptr, AsDevmode(m_vb), SizeOf(m_vb), oBits),
                                               &m_oDevmode, &m_oServices);
        m_poModel = std::make_unique<DataModelManager>(DM_MODE_DOCUMENT, CVString(), m_oStrings,
                                                       nullptr, false, false);
        // Bare pointers: the sources remain members of this object, and the model is handed the
        // printer first and the manager second.
        std::vector<DataSource*> vpo{&m_oPrinter, m_poManager.get()};
        m_poModel->PopulateFromSourceData(vpo, false);
    }
    DataModelManager& Model() { return *m_poModel; }
    MsFeatureManager& Manager() { return *m_poManager; }
    DEVMODEW& Public() { return *AsDevmode(m_vb); }
    // The success flag of the lookup is dropped. If the setting has no value, the enum of a
    // default ValueId comes back, so a test fails on the compared number instead of stopping here.
    int Current(std::initializer_list<int> aiPath)
    {
        ValueId o;
        m_poModel->GetCurrentSettingsRef().GetOptionValue(Path(aiPath), o);
        return o.GetValueEnum();
    }
    // Returns 0 when the setting has no value; the tests expect 1 or 100, so an absent number
    // can't pass for a match.
    std::uint32_t CurrentInteger(std::initializer_list<int> aiPath)
    {
        std::uint32_t u = 0;
        m_poModel->GetCurrentSettingsRef().GetIntegerValue(Path(aiPath), u);
        return u;
    }
    double CurrentMm(std::initializer_list<int> aiPath)
    {
        Dimension o;
        m_poModel->GetCurrentSettingsRef().GetDimensionValue(Path(aiPath), o);
        return o.GetValue(Dimension::UNITS_MILLIMETERS).GetDoubleValue();
    }

private:
    // The declaration order is needed. m_oDevmode is initialised from the bytes of m_vb, and
    // m_oStrings from m_oProduct, so each must follow what it uses. Destruction runs backwards:
    // the model goes first, then the manager, then the services, sources and bytes they were given
    // pointers to.
    std::vector<BYTE> m_vb;
    VDevmode m_oDevmode;
    PaperServices m_oServices;
    PrinterSource m_oPrinter;
    ProductData m_oProduct;
    ProductStringLoader m_oStrings{m_oProduct};
    std::unique_ptr<MsFeatureManager> m_poManager;
    std::unique_ptr<DataModelManager> m_poModel;
};

constexpr DWORD kPostScriptMono = 0x200 | 0x1000;
constexpr MsDriverBits kPostScriptMonoBits{0x200, 0x1000, 2};
// Populations use drivers without the negative image: its constraint names
// the Boolean "vdrv-booklet", for which the constraint engine keeps no state
// yet. The constraint itself is tested on the integrator.
constexpr DWORD kPostScriptColour = 0x200 | 0x800;
constexpr MsDriverBits kPostScriptColourBits{0x200, 0x800, 2};
constexpr DWORD kPcl5Colour = 0x80 | 0x800;
constexpr MsDriverBits kPcl5ColourBits{0x80, 0x800, 1};

// Runs one population per personality and compares what the manager declared and set. The first
// case pairs a colour driver with a monochrome printer so that the two sources of the colour mode
// disagree and the test can tell which one wins.
TEST(MsFeatureManagerTest, CapabilitiesAndDefaultsOfBothPersonalities)
{
    static const struct
    {
        const char* pszName;
        const char16_t* pszModule;
        DWORD dwModel;
        MsDriverBits oBits;
        bool fColour;
        int iColourDefault;
        std::vector<int> viSupported;
    } s_aCases[] = {
        {"PostScript colour on a monochrome printer",
         u"ps5ui.dll",
         kPostScriptColour,
         kPostScriptColourBits,
         false,
         5971,
         {3, 4, 5, 8, 15, 21, 24, 25}},
        {"PCL 5 colour",
         u"unidrvui.dll",
         kPcl5Colour,
         kPcl5ColourBits,
         true,
         5970,
         {3, 5, 8, 15, 30, 31, 33}},
    };
    for (const auto& oCase : s_aCases)
    {
        SCOPED_TRACE(oCase.pszName);
        CoreDriver oDriver(oCase.pszModule);
        ASSERT_TRUE(oDriver.IsLoaded());
        Populated o(oDriver, oCase.dwModel, oCase.oBits, 1, 999, oCase.fColour);
        CapabilitiesManager& oCaps = o.Model().GetCapabilitiesManagerRef();
        for (int i : oCase.viSupported)
            EXPECT_TRUE(oCaps.IsFeatureSupported(Path({i}), true, true)) << i;
        std::vector<ValueId> voOrientation;
        ASSERT_TRUE(oCaps.GetOptions(Path({FEAT_VDRV_MS_ORIENTATION}), voOrientation));
        // PostScript offers a third orientation, PCL 5 only two. The first entry must be 5010 for
        // both, since the manager takes a table's first row as the default, which the next
        // expectation confirms in the current settings.
        EXPECT_EQ(voOrientation.size(), oCase.oBits.ullPdl == 0x200 ? 3u : 2u);
        EXPECT_EQ(voOrientation.front().GetValueEnum(), 5010);
        EXPECT_EQ(o.Current({3}), 5010);
        EXPECT_EQ(o.Current({8}), 5023);
        EXPECT_EQ(o.Current({9}), oCase.iColourDefault);
        EXPECT_EQ(o.CurrentInteger({5}), 1u);
        // Feature 4 is in the supported list of the PostScript case only, so its default of 100 is
        // checked there and not for PCL 5.
        if (oCase.oBits.ullPdl == 0x200)
        {
            EXPECT_EQ(o.CurrentInteger({4}), 100u);
        }
        // The stand-in's A4 came in as the application's paper.
        EXPECT_EQ(o.Current({478, 210, 168}), 6436);
        EXPECT_NEAR(o.CurrentMm({478, 210, 164, 172}), 210.0, 0.01);
    }
}

// Each row gives the range the printer declares and the one "vdrv-ms-copies" must end up with. 5
// to 999 lies inside 1 to 9999 and is passed on as it is; 0 to 20000 breaks both limits and
// becomes 1 to 9999. The scale range is read in each round too, to show that it doesn't follow the
// printer's copies.
TEST(MsFeatureManagerTest, CopiesAndScaleRanges)
{
    CoreDriver oDriver(u"ps5ui.dll");
    ASSERT_TRUE(oDriver.IsLoaded());
    static const struct
    {
        int iMin;
        int iMax;
        int iExpectedMin;
        int iExpectedMax;
    } s_aCases[] = {{0, 0, 1, 9999},
                    {-5, 0, 1, 9999},
                    {5, 999, 5, 999},
                    {0, 20000, 1, 9999},
                    {1, 9999, 1, 9999}};
    for (const auto& oCase : s_aCases)
    {
        SCOPED_TRACE(oCase.iMax);
        Populated o(oDriver, kPostScriptColour, kPostScriptColourBits, oCase.iMin, oCase.iMax,
                    false);
        CapabilitiesManager& oCaps = o.Model().GetCapabilitiesManagerRef();
        int iMin = 0;
        int iMax = 0;
        ASSERT_TRUE(oCaps.GetIntegerRange(Path({FEAT_VDRV_MS_COPIES}), iMin, iMax));
        EXPECT_EQ(iMin, oCase.iExpectedMin);
        EXPECT_EQ(iMax, oCase.iExpectedMax);
        ASSERT_TRUE(oCaps.GetIntegerRange(Path({FEAT_VDRV_MS_SCALE}), iMin, iMax));
        EXPECT_EQ(iMin, 10);
        EXPECT_EQ(iMax, 400);
    }
}

// Each case edits the DEVMODE before the population, so that one way of matching decides, and then
// checks both the chosen option and the width in millimetres. The width catches a page that was
// found but whose size wasn't carried over.
TEST(MsFeatureManagerTest, PaperMatchesByNumberFormNameAndSize)
{
    CoreDriver oDriver(u"unidrvui.dll");
    ASSERT_TRUE(oDriver.IsLoaded());
    static const struct
    {
        const char* pszName;
        std::function<void(DEVMODEW&)> fnPrepare;
        int iExpected;
        double dWidthMm;
    } s_aCases[] = {
        {"by number, the one whose size matches too",
         [](DEVMODEW& r)
         {
             r.dmFields = (r.dmFields & ~0x1000Eu) | DM_PAPERSIZE;
             r.dmPaperSize = 9;
             // Width and length are filled in although their field bits are off. Number 9 alone
             // fits "A4 Wide" and "A4"; 210 by 297 mm singles out the second.
             r.dmPaperWidth = 2100;
             r.dmPaperLength = 2970;
         },
         6436, 210.0},
        {"by form name",
         [](DEVMODEW& r)
         {
             r.dmFields = (r.dmFields & ~0x1000Eu) | DM_FORMNAME;
             r.dmPaperSize = 0;
             // The copy below writes 12 bytes, the six characters of "Letter" without a
             // terminator. The zeros put in here supply it and remove the rest of any longer name
             // that was there before.
             std::fill(std::begin(r.dmFormName), std::end(r.dmFormName), u'\0');
             std::memcpy(r.dmFormName, u"Letter", 12);
         },
         6430, 215.9},
        {"by size",
         [](DEVMODEW& r)
         {
             r.dmFields = (r.dmFields & ~0x1000Eu) | DM_PAPERWIDTH | DM_PAPERLENGTH;
             // No page has the number 256, so only the dimensions can lead to Letter; 2159 by 2794
             // is 215.9 by 279.4 mm.
             r.dmPaperSize = 256;
             r.dmPaperWidth = 2159;
             r.dmPaperLength = 2794;
         },
         6430, 215.9},
        {"by size near two pages, neither with a point: the best match",
         [](DEVMODEW& r)
         {
             r.dmFields = (r.dmFields & ~0x1000Eu) | DM_PAPERWIDTH | DM_PAPERLENGTH;
             r.dmPaperSize = 256;
             // 210 by 298 mm lies within 2 mm of both "A4" and "A4 Long". With two candidates
             // PaperServices answers Letter, so 6430 shows that the choice was left to
             // GetBestMatchPageSize and not to the order of the list.
             r.dmPaperWidth = 2100;
             r.dmPaperLength = 2980;
         },
         6430, 215.9},
    };
    for (const auto& oCase : s_aCases)
    {
        SCOPED_TRACE(oCase.pszName);
        Populated o(oDriver, kPcl5Colour, kPcl5ColourBits, 1, 99, true, oCase.fnPrepare);
        EXPECT_EQ(o.Current({478, 210, 168}), oCase.iExpected);
        EXPECT_NEAR(o.CurrentMm({478, 210, 164, 172}), oCase.dWidthMm, 0.01);
    }
}

// Follows settings in both directions. The calls on the manager and on Public() change only the
// DEVMODE; the model keeps its old values until the transfer is called, which lets the test
// compare what kind 1 and kind 0 carry over.
TEST(MsFeatureManagerTest, DevmodeIntoTheModelAndBack)
{
    CoreDriver oDriver(u"unidrvui.dll");
    ASSERT_TRUE(oDriver.IsLoaded());
    Populated o(oDriver, kPcl5Colour, kPcl5ColourBits, 1, 99, true);
    MsFeatureManager& rManager = o.Manager();
    // The DEVMODE changes: kind 1 takes only orientation, scale and
    // resolution; the rest follows with kind 0.
    rManager.SetMsOptionFeatureValue(3, 5011);
    rManager.SetMsOptionFeatureValue(30, 5220);
    rManager.SetMsOptionFeatureValue(10, 5422);
    o.Public().dmDefaultSource = 2;
    rManager.SetCurrentMsPublicAndPrivateDmSettingsInDataModel(o.Model().GetFeatureServices(), 1);
    EXPECT_EQ(o.Current({3}), 5011);
    // Features 30 and the tray were changed in the DEVMODE as well, yet still show their old
    // values 5221 and 7165 after kind 1. Only the transfer of kind 0 below brings 5220 and 7121,
    // the value of bin 2.
    EXPECT_EQ(o.Current({30}), 5221);
    EXPECT_EQ(o.Current({210, 193}), 7165);
    rManager.SetCurrentMsPublicAndPrivateDmSettingsInDataModel(o.Model().GetFeatureServices(), 0);
    EXPECT_EQ(o.Current({30}), 5220);
    EXPECT_EQ(o.Current({210, 193}), 7121);
    EXPECT_EQ(o.Current({46}), 5422);

    // A dmDuplex of -1 leaves "sides" alone.
    o.Public().dmDuplex = -1;
    rManager.SetCurrentMsPublicAndPrivateDmSettingsInDataModel(o.Model().GetFeatureServices(), 0);
    EXPECT_EQ(o.Current({46}), 5422);

    // And back: the model's settings into a fresh DEVMODE.
    std::vector<BYTE> vbFresh = oDriver.DefaultDevmode(kPcl5Colour);
    VDevmode oFresh(AsDevmode(vbFresh), SizeOf(vbFresh), true);
    // This manager was never part of a population; it takes the settings from the other model's
    // feature services alone. It has no MsDevmodeServices, and accordingly nothing is asserted
    // about the tray here; the next test supplies services and checks the bin.
    auto poBack = std::make_unique<MsFeatureManager>(
        nullptr,
        std::make_unique<MsDevmodeUsingReverseEngineering>(nullptr, AsDevmode(vbFresh),
                                                           SizeOf(vbFresh), kPcl5ColourBits),
        &oFresh, nullptr);
    poBack->SetCurrentMsSettingsFromDataModel(o.Model().GetFeatureServices(), 0, true);
    // 2 is DMORIENT_LANDSCAPE, and the 3 expected in dmDuplex below is DMDUP_HORIZONTAL, the
    // short-edge duplex that 5422 stands for in the model.
    EXPECT_EQ(AsDevmode(vbFresh)->dmOrientation, 2);
    EXPECT_EQ(poBack->GetMsOptionFeatureValue(30), 5220u);
    EXPECT_EQ(AsDevmode(vbFresh)->dmDuplex, 3);
}

// One populated model is written into a new DEVMODE for each kind. The four values set in the
// model differ from those of a fresh DEVMODE, so each expectation tells whether that value was
// written or left alone.
TEST(MsFeatureManagerTest, KindsChooseWhatTheModelWritesIntoTheDevmode)
{
    CoreDriver oDriver(u"unidrvui.dll");
    ASSERT_TRUE(oDriver.IsLoaded());
    Populated o(oDriver, kPcl5Colour, kPcl5ColourBits, 1, 99, true);
    // The model: landscape, text as graphics off, short-edge duplex, tray 2.
    o.Manager().SetMsOptionFeatureValue(3, 5011);
    o.Manager().SetMsOptionFeatureValue(30, 5220);
    o.Manager().SetMsOptionFeatureValue(10, 5422);
    o.Public().dmDefaultSource = 2;
    o.Manager().SetCurrentMsPublicAndPrivateDmSettingsInDataModel(o.Model().GetFeatureServices(),
                                                                  0);
    // Precondition for the whole table: if the tray hadn't reached the model, the bins expected
    // below would say nothing about the kinds.
    ASSERT_EQ(o.Current({210, 193}), 7121);
    static const struct
    {
        int iKind;
        short sOrientation;      ///< public
        DWORD dwTextAsGraphics;  ///< private
        short sDuplex;
        short sBin;
    } s_aCases[] = {
        {0, 2, 5220, 3, 2}, {1, 2, 5221, 3, 2},  {2, 1, 5220, 1, 15},
        {3, 2, 5220, 3, 2}, {4, 1, 5221, 1, 15},
    };
    for (const auto& oCase : s_aCases)
    {
        SCOPED_TRACE(oCase.iKind);
        // A new DEVMODE for each row, because the kinds leave out different parts and values
        // written for an earlier kind would otherwise still be there.
        std::vector<BYTE> vb = oDriver.DefaultDevmode(kPcl5Colour);
        VDevmode oDevmode(AsDevmode(vb), SizeOf(vb), true);
        // Needed for the tray: GetMsTrayId turns the model's 7121 into bin 2.
        PaperServices oServices;
        MsFeatureManager oBack(nullptr,
                               std::make_unique<MsDevmodeUsingReverseEngineering>(
                                   nullptr, AsDevmode(vb), SizeOf(vb), kPcl5ColourBits),
                               &oDevmode, &oServices);
        oBack.SetCurrentMsSettingsFromDataModel(o.Model().GetFeatureServices(), oCase.iKind, true);
        EXPECT_EQ(AsDevmode(vb)->dmOrientation, oCase.sOrientation);
        EXPECT_EQ(oBack.GetMsOptionFeatureValue(30), oCase.dwTextAsGraphics);
        EXPECT_EQ(AsDevmode(vb)->dmDuplex, oCase.sDuplex);
        EXPECT_EQ(AsDevmode(vb)->dmDefaultSource, oCase.sBin);
    }
}

/// Hands the data model's interfaces on and records the constraints added.
class RecordingIntegrator final : public SourceDataIntegratorInterfaces,
                                  public IConstraintsIntegratorMkII
{
public:
    // Only a reference is kept, so the model has to outlive this object; the test declares the
    // model first for that reason.
    explicit RecordingIntegrator(DataModelManager& rModel) : m_rModel(rModel) {}
    void ImportVsdfDocument(const ByteBuffer& oDocument, bool fValidate,
                            const std::vector<CVString>& vs, const ValueId& oOperation,
                            SourceOfTranslatorDataEnum eSource,
                            ImportListOfValuesActionEnum eAction) override
    {
        m_rModel.ImportVsdfDocument(oDocument, fValidate, vs, oOperation, eSource, eAction);
    }
    OwnedVcapTranslator GetVcapTranslator(VcapContentsOfInterestEnum e) override
    {
        return m_rModel.GetVcapTranslator(e);
    }
    void ImportCBRs(const ByteBuffer& o) override { m_rModel.ImportCBRs(o); }
    bool ImportXmlConstraints(const CVString& s) override
    {
        return m_rModel.ImportXmlConstraints(s);
    }
    bool ImportXmlConstraints(const ByteBuffer& o) override
    {
        return m_rModel.ImportXmlConstraints(o);
    }
    ICapabilitiesIntegrator& GetCapabilitiesIntegrator() override
    {
        return m_rModel.GetCapabilitiesIntegrator();
    }
    // The one place where the model is bypassed. By returning itself, the object receives the
    // constraints, while capabilities and defaults still go to the real model and can be queried
    // there afterwards.
    IConstraintsIntegratorMkII& GetConstraintsIntegrator() override { return *this; }
    std::unique_ptr<ListOfFeaturesRef> GetDefaultSettings() override
    {
        return m_rModel.GetDefaultSettings();
    }
    std::unique_ptr<ListOfFeaturesRef> GetSupplementalDefaultSettings() override
    {
        return m_rModel.GetSupplementalDefaultSettings();
    }
    IDefaultSettings& GetAdvancedDefaultSettingsInterface() override
    {
        return m_rModel.GetAdvancedDefaultSettingsInterface();
    }
    MediaHandler& GetMediaHandler() override { return m_rModel.GetMediaHandler(); }
    MediaSizeRangeConditionHandler* GetMediaSizeRangeConditionHandler() override
    {
        return m_rModel.GetMediaSizeRangeConditionHandler();
    }
    MediaSizeTypeConditionHandler* GetMediaSizeTypeConditionHandler() override
    {
        return m_rModel.GetMediaSizeTypeConditionHandler();
    }
    TrayMediaTypeHandler* GetTrayMediaTypeHandler() override
    {
        return m_rModel.GetTrayMediaTypeHandler();
    }
    UpgradeServices& GetUpgradeServices() override { return m_rModel.GetUpgradeServices(); }
    std::unique_ptr<AttributeBytesListTranslator> GetAttributeBytesListTranslatorForCapabilities(
        FeaturesParticipatingInFormatEnum e) override
    {
        return m_rModel.GetAttributeBytesListTranslatorForCapabilities(e);
    }
    std::unique_ptr<AttributeBytesListTranslator> GetAttributeBytesListTranslatorForActiveDefaults(
        FeaturesParticipatingInFormatEnum e) override
    {
        return m_rModel.GetAttributeBytesListTranslatorForActiveDefaults(e);
    }
    std::unique_ptr<SpecialPagesServices> GetTemporarySpecialPagesServicesForDefaultSettings(
        const SettingsInstanceId& o) override
    {
        return m_rModel.GetTemporarySpecialPagesServicesForDefaultSettings(o);
    }

    // Shares ownership, so the definition can still be examined after IntegrateSourceData has
    // returned. It isn't passed on, and the model's constraint engine therefore never has to deal
    // with "vdrv-booklet".
    void AddConstraintDefinition(const SharedPtr<ConstraintMkIIDefinition>& po) override
    {
        vpoConstraints.push_back(po);
    }
    void AddConstraintRemovalDefinition(const SharedPtr<ConstraintMkIIDefinition>&) override {}
    void RegisterConstraintMsgGenerator(const SharedPtr<IConstraintMsgGenerator>&) override {}

    std::vector<SharedPtr<ConstraintMkIIDefinition>> vpoConstraints;

private:
    DataModelManager& m_rModel;
};

// Calls IntegrateSourceData directly, without a population and without a printer source, so the
// constraints recorded come from the manager alone. The monochrome PostScript driver must yield
// exactly one, the colour driver none.
TEST(MsFeatureManagerTest, NegativeImageGetsTheBookletConstraint)
{
    CoreDriver oDriver(u"ps5ui.dll");
    ASSERT_TRUE(oDriver.IsLoaded());
    static const struct
    {
        DWORD dwModel;
        MsDriverBits oBits;
        std::size_t cConstraints;
    } s_aCases[] = {{kPostScriptMono, kPostScriptMonoBits, 1},
                    {kPostScriptColour, kPostScriptColourBits, 0}};
    for (const auto& oCase : s_aCases)
    {
        SCOPED_TRACE(oCase.dwModel);
        std::vector<BYTE> vb = oDriver.DefaultDevmode(oCase.dwModel);
        VDevmode oDevmode(AsDevmode(vb), SizeOf(vb), true);
        MsFeatureManager oManager(nullptr,
                                  std::make_unique<MsDevmodeUsingReverseEngineering>(
                                      nullptr, AsDevmode(vb), SizeOf(vb), oCase.oBits),
                                  &oDevmode, nullptr);
        ProductData oProduct;
        ProductStringLoader oStrings(oProduct);
        DataModelManager oModel(DM_MODE_DOCUMENT, CVString(), oStrings, nullptr, false, false);
        RecordingIntegrator oIntegrator(oModel);
        oManager.IntegrateSourceData(oIntegrator);
        // Has to be an ASSERT: the code below takes the front element, which is undefined for an
        // empty vector.
        ASSERT_EQ(oIntegrator.vpoConstraints.size(), oCase.cConstraints);
        if (oCase.cConstraints == 1)
        {
            EXPECT_TRUE(oIntegrator.GetCapabilitiesIntegrator().IsFeatureSupported(
                Path({FEAT_VDRV_MS_PS_NEGATIVE_IMAGE}), true, true));
            const ConstraintMkIIDefinition& rDefinition = *oIntegrator.vpoConstraints.front();
            EXPECT_NE(&rDefinition.GetTriggerCondition(), nullptr);
            EXPECT_NE(&rDefinition.GetTargetCondition(), nullptr);
        }
    }
}

// The sections refer to one another by name: the printer names its driver and port, and the
// printer data repeats the printer's name. The test opens the queue by that same name, so a
// renamed section must be changed in each of these places.
constexpr const char* kPrinters = R"([driver "Stand-in PScript5"]
"Driver"="pscript5.dll"
"Data File"="standin.ppd"
"Configuration File"="ps5ui.dll"
[port "Local Port" "MSDEV:"]
[printer "Stand-in PS"]
"Driver"="Stand-in PScript5"
"Port"="MSDEV:"
[printerdata "Stand-in PS" "PrinterDriverData"]
"vPDL"="PostScript"
"vColor"="Color"
)";

// Creates one manager with the helper and one without over the same DEVMODE. 5163 is written
// through the helper and read back at the byte positions, so the test also shows that both
// strategies mean the same place and the same coding for feature 24.
TEST(MsFeatureManagerTest, CreatedForTheHelperOrTheBytePositions)
{
    // A fatal failure inside Seed would only leave Seed itself; the macro ends this test too,
    // instead of going on with an incomplete print system.
    ASSERT_NO_FATAL_FAILURE(seedtest::Seed(kPrinters));
    HANDLE hPrinter = nullptr;
    // This OpenPrinter returns 0 for success, unlike the Win32 function of that name, which
    // returns nonzero.
    ASSERT_EQ(platform::OpenPrinter(u"Stand-in PS", &hPrinter, nullptr), 0u);
    CoreDriver oDriver(u"ps5ui.dll");
    ASSERT_TRUE(oDriver.IsLoaded());
    std::vector<BYTE> vb = oDriver.DefaultDevmode(kPostScriptColour);
    VDevmode oDevmode(AsDevmode(vb), SizeOf(vb), true);
    IPrintCoreHelper* poHelper = oDriver.CreateHelper(kPostScriptColour);
    {
        auto poWithHelper = CreateMsFeatureManager(hPrinter, &oDevmode, poHelper, nullptr);
        EXPECT_NE(dynamic_cast<MsDevmodeUsingIPrintCoreHelper*>(&poWithHelper->GetStrategy()),
                  nullptr);
        EXPECT_TRUE(poWithHelper->GetStrategy().IsPostScriptStyle());
        poWithHelper->SetMsOptionFeatureValue(24, 5163);
        auto poBytes = CreateMsFeatureManager(hPrinter, &oDevmode, nullptr, nullptr);
        EXPECT_NE(dynamic_cast<MsDevmodeUsingReverseEngineering*>(&poBytes->GetStrategy()),
                  nullptr);
        EXPECT_EQ(poBytes->GetMsOptionFeatureValue(24), 5163u);
    }
    // The inner block has ended, so both managers are destroyed before the helper is released and
    // the printer handle they were created with is closed.
    poHelper->Release();
    platform::ClosePrinter(hPrinter);
}

}  // namespace
