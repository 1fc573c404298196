// The application media type handler (its two job features and the
// envelope guard) and the toner saver handler (the core driver's settings on
// PCL 5 for products with custom halftoning) over a real data model.
#include "datamodel/datamodeldll/applicationfeatureservices_testsupport.h"
#include "datamodel/handlers/appmediatypehandler.h"
#include "datamodel/handlers/handlers_testsupport.h"
#include "datamodel/handlers/tonersaverhandler.h"
#include "platform/paths/windowspath.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace handlerstest
{
namespace
{

// A keyword value belongs to a feature, so both are needed: the same keyword under two features
// makes two different values.
ValueId V(const char16_t* pszFeature, const char16_t* pszKeyword)
{
    return ValueId(Kw(pszFeature), CVString(pszKeyword));
}

const FeatureIdWithContext kType = KwPath({u"vdrv-effective-col", u"media-col", u"media-type"});
// This is the size inside the effective collection, the one the handler reads, and not the job's
// own media-col size that also appears in the source below.
const FeatureIdWithContext kSize =
    KwPath({u"vdrv-effective-col", u"media-col", u"vdrv-media-size-option"});
const FeatureIdWithContext kState = KwPath({u"vdrv-media-type-state"});
const FeatureIdWithContext kPrevious = KwPath({u"vdrv-prev_media-type"});

/// The effective media collection offers three media types; the job's
/// media collection offers the page sizes the cases choose (A4 and a DL
/// envelope), so that the page-size chain keeps their page-size types.
class EffectiveSource final : public DataSource
{
public:
    void IntegrateSourceData(SourceDataIntegratorInterfaces& oInterfaces) override
    {
        // The source declares just enough capabilities for the paths above: first the root
        // features, then the collections' members, then the options.
        ICapabilitiesIntegrator& oCaps = oInterfaces.GetCapabilitiesIntegrator();
        const auto Support =
            [&](const FeatureIdWithContext& o, std::initializer_list<const char16_t*> apsz)
        {
            FeatureIdList oList;
            for (const char16_t* psz : apsz)
                oList.AddFeature(Kw(psz));
            oCaps.AddListOfFeaturesSupportedCapability(o, oList, true);
        };
        Support(FeatureIdWithContext(),
                {u"vdrv-effective-col", u"media-col", u"toner-saver", u"vdrv-driver-pdl"});
        // The effective collection nests a media-col of its own, so the path has to be declared
        // level by level before media-type can be offered beneath it.
        Support(KwPath({u"vdrv-effective-col"}), {u"media-col"});
        Support(KwPath({u"media-col"}), {u"vdrv-media-size-option"});
        oCaps.AddOptionsCapability(KwPath({u"media-col", u"vdrv-media-size-option"}),
                                   {ValueId(DataModelIds::VAL_VDRV_MEDIA_SIZE_OPTION_ISO_A4),
                                    ValueId(DataModelIds::VAL_ISO_DESIGNATED_LONG_ENVELOPE_DL)},
                                   false);
        Support(KwPath({u"vdrv-effective-col", u"media-col"}),
                {u"media-type", u"vdrv-media-size-option"});
        // These three options are the number the population test expects to find again on the
        // previous media type.
        oCaps.AddOptionsCapability(kType,
                                   {V(u"media-type", u"stationery"), V(u"media-type", u"envelope"),
                                    V(u"media-type", u"bond")},
                                   false);
    }
    void UpdateCurrentSettings(FeatureServices&) override {}
};

class AppMediaTypeTest : public HandlersTest
{
protected:
    // A null poApp is allowed and gives a model without application services, which one row of the
    // guard test needs.
    std::unique_ptr<DataModelManager> Populate(ApplicationFeatureServicesBase* poApp)
    {
        std::unique_ptr<DataModelManager> po = NewModel(poApp);
        // The model is given a plain pointer to the fixture's source; as a fixture member, the
        // source outlives the models the tests hold in local variables.
        std::vector<DataSource*> vpo{&m_oSource};
        po->PopulateFromSourceData(vpo, true);
        return po;
    }
    static ValueId Read(DataModelManager& o, const FeatureIdWithContext& oPath)
    {
        ValueId v;
        // The returned state is dropped, so this tells values apart but not whether they are
        // specified; the toner saver test checks the state itself.
        o.GetCurrentSettingsRef().GetOptionValue(oPath, v);
        return v;
    }

    // Built on the fixture's product data; the toner saver test makes its own services instead,
    // because its rows need different products.
    TestApplicationFeatureServices m_oApp{&m_oProduct};
    EffectiveSource m_oSource;
};

TEST_F(AppMediaTypeTest, PopulationGivesTheStateAndThePreviousType)
{
    std::unique_ptr<DataModelManager> po = Populate(&m_oApp);
    Settings& oDefaults = po->GetDefaultSettingsRef().GetSettings(DEFAULT_SETTINGS_STANDARD);
    ValueId o;
    oDefaults.GetOptionValue(kState, o);
    EXPECT_EQ(o, V(u"vdrv-media-type-state", u"set-by-driver"));
    ValueId oType;
    oDefaults.GetOptionValue(kType, oType);
    oDefaults.GetOptionValue(kPrevious, o);
    // Compares with the effective type's default read from the same settings rather than with a
    // fixed keyword, so the check does not depend on which type becomes the default.
    EXPECT_EQ(o, oType);
    std::vector<ValueId> vo;
    po->GetCapabilitiesManagerRef().GetOptions(kPrevious, vo);
    // The handler adds no options for the previous type itself; three here shows that they were
    // copied from the effective type.
    EXPECT_EQ(vo.size(), 3u);
    EXPECT_TRUE(po->GetCapabilitiesManagerRef().IsFeatureSupported(kState, false, true));
}

TEST_F(AppMediaTypeTest, TheEnvelopeGuardActsOnlyForTheDriversChangeOfANonEnvelopeSize)
{
    // The first row meets all conditions of the guard. The other five each change one of them, so
    // a failing row points at the condition concerned.
    const struct
    {
        const char* pszCase;
        bool fApp;
        const char16_t* pszState;
        const char16_t* pszPrevious;
        tagValueEnum eSize;
        bool fGuarded;
    } s_aCases[] = {
        {"guarded", true, u"set-by-driver", u"envelope",
         DataModelIds::VAL_VDRV_MEDIA_SIZE_OPTION_ISO_A4, true},
        {"envelope size", true, u"set-by-driver", u"envelope",
         DataModelIds::VAL_ISO_DESIGNATED_LONG_ENVELOPE_DL, false},
        {"set by the user", true, u"set-by-user", u"envelope",
         DataModelIds::VAL_VDRV_MEDIA_SIZE_OPTION_ISO_A4, false},
        {"set by the application", true, u"set-by-application", u"envelope",
         DataModelIds::VAL_VDRV_MEDIA_SIZE_OPTION_ISO_A4, false},
        {"previous not an envelope", true, u"set-by-driver", u"bond",
         DataModelIds::VAL_VDRV_MEDIA_SIZE_OPTION_ISO_A4, false},
        {"no application services", false, u"set-by-driver", u"envelope",
         DataModelIds::VAL_VDRV_MEDIA_SIZE_OPTION_ISO_A4, false},
    };
    for (const auto& c : s_aCases)
    {
        SCOPED_TRACE(c.pszCase);
        // A new model per row keeps the state and media type left by one row out of the next.
        std::unique_ptr<DataModelManager> po = Populate(c.fApp ? &m_oApp : nullptr);
        // A first choice of the media type, which the guard leaves alone.
        po->GetOptionFeature(kType)->SetValue(V(u"media-type", u"bond"), true, false);
        // Delivers the first choice before the row's values are set, so the handler does not judge
        // it by them.
        po->NotifyObservers();
        // State, previous type and size are put in place first; the handler observes the media
        // type, so it reads these values later, when that type changes.
        po->GetOptionFeature(kState)->SetValue(V(u"vdrv-media-type-state", c.pszState), true,
                                               false);
        po->GetOptionFeature(kPrevious)->SetValue(V(u"media-type", c.pszPrevious), true, false);
        po->GetOptionFeature(kSize)->SetValue(ValueId(c.eSize), true, false);
        po->NotifyObservers();
        // The change under test, from bond to stationery. In the guarded row the previous type is
        // envelope and the size is A4, so the handler puts envelope back and moves the state to
        // set-by-user.
        po->GetOptionFeature(kType)->SetValue(V(u"media-type", u"stationery"), true, false);
        po->NotifyObservers();
        EXPECT_EQ(Read(*po, kType), V(u"media-type", c.fGuarded ? u"envelope" : u"stationery"));
        // Checks the state as well as the type: an unguarded row must keep the state it started
        // with.
        EXPECT_EQ(Read(*po, kState),
                  V(u"vdrv-media-type-state", c.fGuarded ? u"set-by-user" : c.pszState));
    }
}

/// A product of the given product-data entries ("KEY=value;...").
void UseProduct(ProductData& oProduct, const std::string& sEntries)
{
    const CVString sFolder(u"C:\\TonerProducts");
    std::string sMap = "Model: Velkor Toner\n";
    // Turns the entries into map lines. For "PRINTERLANG=pcl5;CUSTOMHALFTONING=yes" the first
    // separator is at 16, the pair splits at 11 into "PRINTERLANG: pcl5", and the next round
    // starts at 17.
    for (std::size_t i = 0; i < sEntries.size();)
    {
        const std::size_t j = sEntries.find(';', i);
        const std::string sPair = sEntries.substr(i, j - i);
        const std::size_t k = sPair.find('=');
        sMap += sPair.substr(0, k) + ": " + sPair.substr(k + 1) + "\n";
        // The last entry has no semicolon, so find gives npos: substr then takes the rest of the
        // text, and setting i to the size ends the loop.
        i = j == std::string::npos ? sEntries.size() : j + 1;
    }
    std::filesystem::path oPath;
    // The ASSERT macros require a function that returns void; a failure leaves this helper but not
    // the calling test.
    ASSERT_EQ(platform::MapWindowsPath(std::u16string_view(sFolder + u"\\toner.map"), oPath), 0);
    std::filesystem::create_directories(oPath.parent_path());
    // The stream is a temporary, so the file is flushed and closed at the end of this statement,
    // before the product data is pointed at its folder.
    std::ofstream(oPath, std::ios::binary) << sMap;
    // Every row writes the same file with its own entries, so the shared state is reset before the
    // new product is initialised.
    ProductData::ResetStaticsForTesting();
    oProduct.Initialize(nullptr, CVString(), ProductData::Unspecified, CVString());
    oProduct.UpdateRegistryMappings(sFolder, false);
    ASSERT_TRUE(oProduct.ValidateModelInfo(CVString(u"Toner"), true));
}

TEST_F(AppMediaTypeTest, TheTonerSaverSwitchesTheCoreDriverSettingsOnPcl5)
{
    const struct
    {
        const char* pszCase;
        const char* pszProduct;
        const char16_t* pszPdl;
        const char16_t* pszTonerSaver;
        // One word per setting, in the order of the loop at the end of the test; a dash means that
        // the setting is not specified.
        const char* pszExpected;
    } s_aCases[] = {
        {"on", "PRINTERLANG=pcl5;CUSTOMHALFTONING=yes", u"pdl-pcl5", u"standard",
         "ms-raster ms-none ms-off"},
        {"off", "PRINTERLANG=pcl5;CUSTOMHALFTONING=yes", u"pdl-pcl5", u"none",
         "ms-vector ms-true-type ms-on"},
        {"another language", "PRINTERLANG=pcl5;CUSTOMHALFTONING=yes", u"pdl-pclxl", u"standard",
         "- - -"},
        {"no halftoning", "PRINTERLANG=pcl5;CUSTOMHALFTONING=no", u"pdl-pcl5", u"standard",
         "- - -"},
    };
    for (const auto& c : s_aCases)
    {
        SCOPED_TRACE(c.pszCase);
        // The services use the product and the model uses the services, so the order of
        // declaration matters: locals are destroyed in reverse, the model first.
        ProductData oProduct;
        UseProduct(oProduct, c.pszProduct);
        TestApplicationFeatureServices oApp(&oProduct);
        std::unique_ptr<DataModelManager> po = Populate(&oApp);
        // The language and the toner saver are both set before the single notification, so the
        // handler finds the row's complete combination.
        po->GetOptionFeature(KwPath({u"vdrv-driver-pdl"}))
            ->SetValue(V(u"vdrv-driver-pdl", c.pszPdl), true, false);
        po->GetOptionFeature(KwPath({u"toner-saver"}))
            ->SetValue(V(u"toner-saver", c.pszTonerSaver), true, false);
        po->NotifyObservers();
        std::string s;
        for (const char16_t* psz : {u"vdrv-ms-uni-graphics-mode",
                                    u"vdrv-ms-uni-true-type-dl-option", u"vdrv-ms-uni-print-opt"})
        {
            ValueId o;
            // Asks for SETTING_SPECIFIED rather than for a value, so a setting that was not
            // switched shows as a dash even if a value could be read.
            const bool fSet =
                po->GetCurrentSettingsRef().GetOptionValue(KwPath({psz}), o) == SETTING_SPECIFIED;
            // Joins with single spaces and none in front, for example "ms-raster ms-none ms-off",
            // so one comparison covers the three settings.
            s += (s.empty() ? "" : " ") + (fSet ? o.GetAsCpssString().ToUtf8() : std::string("-"));
        }
        EXPECT_EQ(s, c.pszExpected);
    }
}

}  // namespace
}  // namespace handlerstest
