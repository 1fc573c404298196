// The Quorin family's device pages against the fixture printer's web server
// and a real data model: the custom paper types and the downloaded colour
// modes, their caches, and a failed download after a start from the cache.
#include "datamodel/capabilities/capabilitiesmanager.h"
#include "datamodel/datamodeldll/applicationfeatureservices_testsupport.h"
#include "datamodel/handlers/handlers_testsupport.h"
#include "deviceinterface/deviceinterface_testsupport.h"
#include "deviceinterface/quorinvcds.h"
#include "deviceinterface/r27customtype.h"
#include "support/fixtureprinter/httpserver_testsupport.h"
#include "support/testfolder.h"
#include "support/toolrunner.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

namespace
{

using deviceinterfacetest::s_pszPort;
using namespace handlerstest;

using DataModelIds::FEAT_MEDIA_COL;
using DataModelIds::FEAT_MEDIA_TYPE;
// Serves canned XML pages to `R27CustomType` and `QuorinVCDs` and checks which options are left in
// a data model. The plain tests hand page or cache bytes straight to the static readers. The
// fixture tests set a route on the local server, let `Run` download and apply the page, and read
// the outcome back through `Options`. The route has to be set before `Run`, which downloads during
// the call. The cache outlives the object that wrote it, so a step with a failing server depends
// on the successful run before it.
constexpr auto FEAT_EFFECTIVE_COL = DataModelIds::FEAT_VDRV_EFFECTIVE_COL;
using DataModelIds::FEAT_INPUT_TRAYS_COL;
constexpr auto FEAT_COLOR_CORRECTION = DataModelIds::FEAT_VDRV_COLOR_OUTPUT_CORRECTION;
constexpr auto FEAT_RGB_IMAGES = DataModelIds::FEAT_UNDEFINED_SOURCE_RGB_IMAGES;
constexpr auto FEAT_RGB_TEXT = DataModelIds::FEAT_UNDEFINED_SOURCE_RGB_TEXT;
constexpr auto FEAT_CMYK_IMAGES = DataModelIds::FEAT_UNDEFINED_SOURCE_CMYK_IMAGES;
constexpr auto FEAT_CMYK_TEXT = DataModelIds::FEAT_UNDEFINED_SOURCE_CMYK_TEXT;
constexpr auto FEAT_SPOT_IMAGES = DataModelIds::FEAT_UNDEFINED_SPOT_COLOR_IMAGES;
constexpr auto FEAT_SPOT_TEXT = DataModelIds::FEAT_UNDEFINED_SPOT_COLOR_TEXT;

constexpr std::int32_t VAL_STATIONERY = DataModelIds::VAL_MEDIA_TYPE_STATIONERY;
constexpr std::int32_t VAL_CUSTOM1 = DataModelIds::VAL_MEDIA_TYPE_CUSTOM1;
constexpr std::int32_t VAL_CUSTOM3 = DataModelIds::VAL_MEDIA_TYPE_CUSTOM3;
// Heads every colour list built by `Vcds` and belongs to no slot, so it is expected to survive
// each update, even one that removes all the slots.
constexpr std::int32_t VAL_AUTOMATIC = DataModelIds::VAL_SRGB;

// Option value of the k-th colour slot, counted from 1: `Vcd(1)` is 6021 and `Vcd(20)` is 6040.
std::int32_t Vcd(int k)
{
    return 6020 + k;
}

// `VAL_AUTOMATIC` followed by the slots `iFirst` to `iLast`, both included: `Vcds(1, 10)` has 11
// values, `Vcds(1, 20)` has 21.
std::vector<std::int32_t> Vcds(int iFirst, int iLast)
{
    std::vector<std::int32_t> vi{VAL_AUTOMATIC};
    for (int k = iFirst; k <= iLast; ++k)
        vi.push_back(Vcd(k));
    return vi;
}

// Holds two usable names and two entries that must yield none: an element of another name and a
// `customPaperType` without a `name`. The tests replace the text "0.1a" to get a page of another
// version, so it must occur in here.
const std::string s_sTypesPage =
    "<?xml version=\"1.0\"?><device><customPaperTypes><version>0.1a</version><printer>"
    "<customPaperType><name>Custom Type 3</name></customPaperType>"
    "<other><name>skipped</name></other>"
    "<customPaperType><name>Glossy Heavy</name></customPaperType>"
    "<customPaperType/></printer></customPaperTypes></device>";

// One colour mode record. An empty `sSlot` leaves the slot property out altogether, which is how a
// mode without a slot is made; "0" still writes the property.
std::string Instance(const std::string& sClass, const std::string& sName, const std::string& sType,
                     const std::string& sSlot)
{
    std::string s = "<RSP><IRETURNVALUE><INSTANCE CLASSNAME=\"" + sClass + "\">";
    s += "<PROPERTY NAME=\"ColorModeName\"><VALUE>" + sName + "</VALUE></PROPERTY>";
    s += "<PROPERTY NAME=\"VCDType\"><VALUE>" + sType + "</VALUE></PROPERTY>";
    if (!sSlot.empty())
        s += "<PROPERTY NAME=\"ColorModeSlotIndex\"><VALUE>" + sSlot + "</VALUE></PROPERTY>";
    return s + "</INSTANCE></IRETURNVALUE></RSP>";
}

// Wraps the records in the envelope and adds a summary instance of another class. Its count stays
// 2 whatever is passed in, also for the pages with a single record further down.
std::string ModesPage(const std::string& sInstances)
{
    return "<?xml version=\"1.0\"?><CIM><MESSAGE><SIMPLERSP><MULTIRSP>" + sInstances +
           "<RSP><INSTANCE CLASSNAME=\"VelkorCIM_Summary\"><PROPERTY NAME=\"ColorModeCount\">"
           "<VALUE>2</VALUE></PROPERTY></INSTANCE></RSP></MULTIRSP></SIMPLERSP></MESSAGE></CIM>";
}

// The foreign class stands between the two real modes on purpose: a reader that numbered it would
// give "Photo" the wrong position. The slots run against the page order, 2 before 1, so slot and
// position cannot be mixed up unnoticed.
const std::string s_sModesPage =
    ModesPage(Instance("VelkorCIM_DownloadedColorMode", "Proof", "CMYK", "2") +
              Instance("VelkorCIM_OtherMode", "Ignored", "CMYK", "3") +
              Instance("VelkorCIM_DownloadedColorMode", "Photo", "RGB", "1"));

ByteBuffer Bytes(const std::string& s)
{
    return ByteBuffer(s.begin(), s.end());
}

TEST(DevicePagesTest, PagesAreReadAsTheyStand)
{
    std::vector<CVString> vsNames;
    ASSERT_TRUE(R27CustomType::ReadPage(Bytes(s_sTypesPage), vsNames));
    ASSERT_EQ(vsNames.size(), 2u);
    EXPECT_EQ(vsNames[0].ToUtf8(), "Custom Type 3");
    EXPECT_EQ(vsNames[1].ToUtf8(), "Glossy Heavy");
    std::vector<CVString> vsOther;
    // An unknown version still reads successfully, only with no names, while a page without the
    // paper type section fails. The difference matters to the model: the first takes custom types
    // away, as `CustomTypesReplaceTheCustomMediaTypesOnce` shows.
    std::string sOtherVersion = s_sTypesPage;
    sOtherVersion.replace(sOtherVersion.find("0.1a"), 4, "0.2");
    EXPECT_TRUE(R27CustomType::ReadPage(Bytes(sOtherVersion), vsOther)) << "read, with no names";
    EXPECT_TRUE(vsOther.empty());
    EXPECT_FALSE(R27CustomType::ReadPage(Bytes("<device/>"), vsOther));

    std::vector<QuorinVCDs::ColorMode> voModes;
    ASSERT_TRUE(QuorinVCDs::ReadPage(Bytes(s_sModesPage), voModes));
    ASSERT_EQ(voModes.size(), 2u) << "another class yields no record";
    // The last number is the slot. The two numbers before it go from 0 and 1 for "Proof" to 1 and
    // 2 for "Photo", as if the record between them were not there.
    EXPECT_EQ(voModes[0], (QuorinVCDs::ColorMode{CVString(u"Proof"), 0, 1, 2}));
    EXPECT_EQ(voModes[1], (QuorinVCDs::ColorMode{CVString(u"Photo"), 1, 2, 1}))
        << "no ordinal used up by the other class";
}

TEST(DevicePagesTest, CachePayloadsRoundTripAndTruncationsFail)
{
    const std::vector<CVString> vsNames{CVString(u"a"), CVString(u"Glossy")};
    const ByteBuffer oNames = R27CustomType::BuildCachePayload(vsNames);
    std::vector<CVString> vsRead;
    ASSERT_TRUE(R27CustomType::ReadCachePayload(oNames, vsRead));
    EXPECT_EQ(vsRead, vsNames);
    const std::vector<QuorinVCDs::ColorMode> voModes{{CVString(u"Proof"), 0, 1, 2},
                                                     {CVString(u"Photo"), 1, 2, 1}};
    const ByteBuffer oModes = QuorinVCDs::BuildCachePayload(voModes);
    std::vector<QuorinVCDs::ColorMode> voRead;
    ASSERT_TRUE(QuorinVCDs::ReadCachePayload(oModes, voRead));
    EXPECT_EQ(voRead, voModes) << "the slot index is kept";
    // Tries prefixes from 0 bytes to two short of the whole; a payload of 10 bytes is cut to
    // lengths 0 to 8. Writing `cb + 1 < size` instead of `cb < size - 1` keeps an empty payload
    // from wrapping around.
    for (std::size_t cb = 0; cb + 1 < oModes.size(); ++cb)
    {
        std::vector<QuorinVCDs::ColorMode> voCut;
        EXPECT_FALSE(QuorinVCDs::ReadCachePayload(
            ByteBuffer(oModes.begin(), oModes.begin() + static_cast<std::ptrdiff_t>(cb)), voCut))
            << cb;
        // A failed read must not leave the modes it had already decoded in the result.
        EXPECT_TRUE(voCut.empty());
    }
}

TEST(DevicePagesTest, EveryFixturePageIsWellFormedXml)
{
    const std::filesystem::path oFile = testfolder::FreshFolder("devicepages") / "page.xml";
    for (const std::string& s : {s_sTypesPage, s_sModesPage})
    {
        // The temporary stream is destroyed at the end of this statement, which flushes and closes
        // the file before xmllint opens it.
        std::ofstream(oFile, std::ios::binary | std::ios::trunc) << s;
        EXPECT_EQ(toolrunner::RunTool("xmllint --noout " + toolrunner::Quoted(oFile)).iExitCode, 0);
    }
}

// A model filled from a scripted source, with a printer whose port leads to the local server.
// Media types are offered in three places, the top-level, effective and input tray collections,
// and only the first starts with a custom type. The colour correction list has 20 slots, the six
// RGB, CMYK and spot lists have 10 each.
class DevicePagesModelTest : public HandlersTest
{
protected:
    DevicePagesModelTest()
        : m_oSource(
              {{FeatureIdWithContext(),
                Capability::SupportedFeatures,
                {FEAT_COPIES, FEAT_MEDIA_COL, FEAT_EFFECTIVE_COL, FEAT_INPUT_TRAYS_COL,
                 FEAT_COLOR_CORRECTION, FEAT_RGB_IMAGES, FEAT_RGB_TEXT, FEAT_CMYK_IMAGES,
                 FEAT_CMYK_TEXT, FEAT_SPOT_IMAGES, FEAT_SPOT_TEXT}},
               {Path({FEAT_MEDIA_COL}), Capability::SupportedFeatures, {FEAT_MEDIA_TYPE}},
               {Path({FEAT_EFFECTIVE_COL}), Capability::SupportedFeatures, {FEAT_MEDIA_COL}},
               {Path({FEAT_EFFECTIVE_COL, FEAT_MEDIA_COL}),
                Capability::SupportedFeatures,
                {FEAT_MEDIA_TYPE}},
               {Path({FEAT_INPUT_TRAYS_COL}), Capability::SupportedFeatures, {FEAT_MEDIA_COL}},
               {Path({FEAT_INPUT_TRAYS_COL, FEAT_MEDIA_COL}),
                Capability::SupportedFeatures,
                {FEAT_MEDIA_TYPE}},
               {Path({FEAT_EFFECTIVE_COL, FEAT_MEDIA_COL, FEAT_MEDIA_TYPE}),
                Capability::Options,
                {VAL_STATIONERY}},
               {Path({FEAT_MEDIA_COL, FEAT_MEDIA_TYPE}),
                Capability::Options,
                {VAL_STATIONERY, VAL_CUSTOM1}},
               {Path({FEAT_INPUT_TRAYS_COL, FEAT_MEDIA_COL, FEAT_MEDIA_TYPE}),
                Capability::Options,
                {VAL_STATIONERY}},
               {Path({FEAT_COLOR_CORRECTION}), Capability::Options, Vcds(1, 20)},
               {Path({FEAT_RGB_IMAGES}), Capability::Options, Vcds(1, 10)},
               {Path({FEAT_RGB_TEXT}), Capability::Options, Vcds(1, 10)},
               {Path({FEAT_CMYK_IMAGES}), Capability::Options, Vcds(1, 10)},
               {Path({FEAT_CMYK_TEXT}), Capability::Options, Vcds(1, 10)},
               {Path({FEAT_SPOT_IMAGES}), Capability::Options, Vcds(1, 10)},
               {Path({FEAT_SPOT_TEXT}), Capability::Options, Vcds(1, 10)}})
    {
        // The print system is seeded (and the product statics reset) before
        // the model is made.
        m_oPrinter.Make("CONTROLLERFAMILY: Q\nPLATFORMVERSION: 3.5\n", 0, m_oServer.Port());
        m_poModel = NewModel(&m_oApp);
        std::vector<DataSource*> vpo{&m_oSource};
        m_poModel->PopulateFromSourceData(vpo, false);
    }

    // Reads the options in the model's own order, so the comparisons in the tests check order as
    // well as content.
    std::vector<std::int32_t> Options(const FeatureIdWithContext& oPath)
    {
        std::vector<ValueId> vo;
        m_poModel->GetCapabilitiesIntegrator().GetOptions(oPath, vo);
        std::vector<std::int32_t> vi;
        vi.reserve(vo.size());
        for (const ValueId& o : vo)
            vi.push_back(o.GetValueEnum());
        return vi;
    }

    /// Starts an object on the port, downloading at once, and applies its result.
    template <typename T>
    std::unique_ptr<T> Run()
    {
        // The result is applied to the current `m_poModel`; a test that wants untouched lists has
        // to replace the model before calling this. The changes stay in the model even if the
        // returned object is dropped at once.
        auto po = std::make_unique<T>();
        po->InitializeWithCapabilities(TERMINATION_MODE_DOWNLOAD_AND_CACHE, CVString(s_pszPort),
                                       m_oPrinter.Product(),
                                       &m_poModel->GetCapabilitiesIntegrator());
        po->UpdateDataModel(nullptr, m_poModel.get(), &m_poModel->GetCapabilitiesIntegrator());
        return po;
    }

    // Declaration order matters: members are destroyed from the last to the first, so the model
    // goes before the source and the application services it was given pointers to.
    TestApplicationFeatureServices m_oApp{&m_oProduct};
    ScriptedCapabilitiesSource m_oSource;
    std::unique_ptr<DataModelManager> m_poModel;
    fixtureprinter::TestHttpServer m_oServer;
    deviceinterfacetest::TestPrinter m_oPrinter;
};

TEST_F(DevicePagesModelTest, CustomTypesReplaceTheCustomMediaTypesOnce)
{
    m_oServer.SetRoute("/device.xml?custompapertypes=1", {200, s_sTypesPage});
    const auto po = Run<R27CustomType>();
    // "Custom Type 3" matches a predefined type and gets its value, whereas "Glossy Heavy" matches
    // none and gets a new one. `VAL_CUSTOM1` goes because the page does not name it.
    const std::vector<std::int32_t> vi = Options(Path({FEAT_MEDIA_COL, FEAT_MEDIA_TYPE}));
    ASSERT_EQ(vi.size(), 3u);
    EXPECT_EQ(vi[0], VAL_STATIONERY);
    EXPECT_EQ(vi[1], VAL_CUSTOM3) << "custom1 of before is gone";
    EXPECT_GE(vi[2], 11166) << "a value made at run time";
    // These two lists started with stationery alone, so equality shows that the names are added in
    // all three places.
    EXPECT_EQ(Options(Path({FEAT_EFFECTIVE_COL, FEAT_MEDIA_COL, FEAT_MEDIA_TYPE})), vi);
    EXPECT_EQ(Options(Path({FEAT_INPUT_TRAYS_COL, FEAT_MEDIA_COL, FEAT_MEDIA_TYPE})), vi);
    po->UpdateMediaTypes(po->GetDownloadedNames());
    EXPECT_EQ(Options(Path({FEAT_MEDIA_COL, FEAT_MEDIA_TYPE})), vi) << "applied twice, listed once";

    // A printer that fails to answer after a start from the cache keeps them.
    m_oServer.SetRoute("/device.xml?custompapertypes=1", {500, ""});
    // A new object reads the two names back from the cache the first run wrote. The model is still
    // the one already updated, so the 500 answer must remove nothing from it.
    const auto poFailed = Run<R27CustomType>();
    EXPECT_EQ(poFailed->GetCachedNames().size(), 2u);
    EXPECT_EQ(Options(Path({FEAT_MEDIA_COL, FEAT_MEDIA_TYPE})), vi);
    // A page of another version takes them away.
    std::string sOtherVersion = s_sTypesPage;
    sOtherVersion.replace(sOtherVersion.find("0.1a"), 4, "0.2");
    m_oServer.SetRoute("/device.xml?custompapertypes=1", {200, sOtherVersion});
    // The empty list of names counts as a valid answer here, so the custom types go, unlike after
    // the failure above.
    Run<R27CustomType>();
    EXPECT_EQ(Options(Path({FEAT_MEDIA_COL, FEAT_MEDIA_TYPE})),
              std::vector<std::int32_t>{VAL_STATIONERY});
}

TEST_F(DevicePagesModelTest, ColourModesKeepTheirSlotsAndDropTheRest)
{
    m_oServer.SetRoute("/downloadedvcds.html", {200, s_sModesPage});
    const auto po = Run<QuorinVCDs>();
    ASSERT_EQ(po->GetDownloadedModes().size(), 2u);
    const auto Check = [this]
    {
        // The correction list serves both kinds: a CMYK mode takes its slot as it is, an RGB mode
        // its slot plus ten. "Proof" in CMYK slot 2 keeps `Vcd(2)`, "Photo" in RGB slot 1 keeps
        // `Vcd(11)`. The lists of one kind use the plain slot, and the spot lists take the modes
        // of both kinds.
        EXPECT_EQ(Options(Path({FEAT_COLOR_CORRECTION})),
                  (std::vector<std::int32_t>{VAL_AUTOMATIC, Vcd(2), Vcd(11)}));
        EXPECT_EQ(Options(Path({FEAT_RGB_IMAGES})),
                  (std::vector<std::int32_t>{VAL_AUTOMATIC, Vcd(1)}));
        EXPECT_EQ(Options(Path({FEAT_RGB_TEXT})),
                  (std::vector<std::int32_t>{VAL_AUTOMATIC, Vcd(1)}));
        EXPECT_EQ(Options(Path({FEAT_CMYK_IMAGES})),
                  (std::vector<std::int32_t>{VAL_AUTOMATIC, Vcd(2)}));
        EXPECT_EQ(Options(Path({FEAT_CMYK_TEXT})),
                  (std::vector<std::int32_t>{VAL_AUTOMATIC, Vcd(2)}));
        EXPECT_EQ(Options(Path({FEAT_SPOT_IMAGES})),
                  (std::vector<std::int32_t>{VAL_AUTOMATIC, Vcd(1), Vcd(2)}));
        EXPECT_EQ(Options(Path({FEAT_SPOT_TEXT})),
                  (std::vector<std::int32_t>{VAL_AUTOMATIC, Vcd(1), Vcd(2)}));
    };
    Check();

    // A failed download after a start from the cache keeps the cached modes
    // in their slots. The capabilities are those of a fresh model.
    m_poModel = NewModel(&m_oApp);
    std::vector<DataSource*> vpo{&m_oSource};
    m_poModel->PopulateFromSourceData(vpo, false);
    m_oServer.SetRoute("/downloadedvcds.html", {500, ""});
    const auto poFailed = Run<QuorinVCDs>();
    EXPECT_EQ(poFailed->GetCachedModes().size(), 2u);
    Check();
}

// Checks the edges of the slot range on the colour correction list; each case serves a page with a
// single mode.
TEST_F(DevicePagesModelTest, SlotsOutOfRangeNameNothing)
{
    struct Case
    {
        const char* pszName;
        std::string sInstances;
        std::vector<std::int32_t> viKept;
    };
    // RGB slot 11 would be entry 11 + 10 = 21 of 20. CMYK slot 20 is the last entry that exists
    // and is kept. Slot -3 is the subtle one: -3 + 10 = 7 is an existing entry, so the slot itself
    // has to be checked, not just the sum.
    const Case aCases[] = {
        {"an RGB mode in slot 11 points past the list",
         Instance("VelkorCIM_DownloadedColorMode", "Wide", "RGB", "11"),
         {VAL_AUTOMATIC}},
        {"a mode without a slot",
         Instance("VelkorCIM_DownloadedColorMode", "Lost", "CMYK", ""),
         {VAL_AUTOMATIC}},
        {"a CMYK mode in slot 20",
         Instance("VelkorCIM_DownloadedColorMode", "Last", "CMYK", "20"),
         {VAL_AUTOMATIC, Vcd(20)}},
        {"slot 0", Instance("VelkorCIM_DownloadedColorMode", "Zero", "CMYK", "0"), {VAL_AUTOMATIC}},
        {"a negative slot",
         Instance("VelkorCIM_DownloadedColorMode", "Neg", "RGB", "-3"),
         {VAL_AUTOMATIC}},
    };
    for (const Case& o : aCases)
    {
        SCOPED_TRACE(o.pszName);
        // A new model for each case, because the lists cut by one case would otherwise be the
        // starting point of the next: `Vcd(20)` is already gone after the first.
        m_poModel = NewModel(&m_oApp);
        std::vector<DataSource*> vpo{&m_oSource};
        m_poModel->PopulateFromSourceData(vpo, false);
        m_oServer.SetRoute("/downloadedvcds.html", {200, ModesPage(o.sInstances)});
        Run<QuorinVCDs>();
        EXPECT_EQ(Options(Path({FEAT_COLOR_CORRECTION})), o.viKept);
    }
}

}  // namespace
