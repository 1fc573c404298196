/*
 * Drives the saved-settings manager against a seeded print system, from the stores it writes to
 * the events the user interface sends. The fixture class seeds four printers, then builds a
 * manager and a data model over one of them, and the tests change the current settings, save, and
 * read the result back. Several tests build a second or third manager over the same printer,
 * because only a new manager shows what really reached the registry and the printer data. The host
 * application has to be chosen before a manager is built, since the manager's context follows from
 * it. The precedence rules are checked apart from this, through static functions that need no
 * printer.
 */
#include "complugins/savedsettings/savedsettingsmgr.h"

#include "complugins/workflow/datasourceproviderwithdatasources.h"
#include "datamodel/attributes/featureid.h"
#include "datamodel/attributes/featureidlist.h"
#include "datamodel/attributes/featureidwithcontext.h"
#include "datamodel/attributes/valueid.h"
#include "datamodel/capabilities/capabilitiesmanager.h"
#include "datamodel/capabilities/icapabilitiesintegrator.h"
#include "datamodel/datamodeldll/datamodelmanager.h"
#include "datamodel/datamodeldll/sourcedataintegratorinterfaces.h"
#include "datamodel/featureref/booleanfeatureref.h"
#include "datamodel/featureref/optionfeatureref.h"
#include "datamodel/notifications/eventid.h"
#include "datamodel/notifications/eventnotification.h"
#include "datamodel/notifications/eventwithfeaturenotification.h"
#include "datamodel/notifications/observerpriority.h"
#include "datamodel/settings/featureservices.h"
#include "datamodel/settings/idefaultsettings.h"
#include "datamodel/settings/settings.h"
#include "environment/application.h"
#include "environment/printer.h"
#include "environment/productdata.h"
#include "environment/user.h"
#include "platform/paths/windowspath.h"
#include "platform/printsystem/printsystem.h"
#include "platform/registry/iregistrystore.h"
#include "support/printsystemseed_testsupport.h"
#include "utilities/attributebytes/attributebytesnamespaces.h"
#include "utilities/attributebytes/persistentattributes.h"
#include "utilities/debuggingandexceptions/executioncontextstack.h"
#include "utilities/registry/registrykey.h"
#include "utilities/utilitiesdll/bytebuffer.h"
#include "utilities/utilitiesdll/productstringloader.h"
#include "utilities/utilitiesdll/textresourceloader.h"
#include "utilities/utilitiesdll/utilitiesdllperthreadstorage.h"
#include "utilities/utilitiesdll/velkorutilities.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace
{

using namespace DataModelIds;

// Short names for the features and values under test. The three sides values matter most: with
// one-sided as the printer's own default, the two two-sided values can mark two different stored
// sets, so a test can tell which set a setting came from.
constexpr auto kSides = FEAT_SIDES;
constexpr auto kCopies = FEAT_COPIES;
constexpr auto kPdl = FEAT_VDRV_DRIVER_PDL;
constexpr auto kSaved = FEAT_VDRV_SAVED_SETTINGS;
constexpr auto kShared = FEAT_VDRV_SHARED_SAVED_SETTINGS;
constexpr auto kPermissions = FEAT_VDRV_SAVED_SETTINGS_PERMISSIONS;
constexpr auto kSettingsMode = FEAT_VDRV_SETTINGS_MODE;
constexpr auto kOneSided = VAL_SIDES_ONE_SIDED;
constexpr auto kLongEdge = VAL_TWO_SIDED_LONG_EDGE;
constexpr auto kShortEdge = VAL_TWO_SIDED_SHORT_EDGE;
constexpr auto kConfigColor = FEAT_VDRV_CONFIG_COLOR_OUTPUT;
constexpr auto kColorEffects = FEAT_COLOR_EFFECTS_TYPE;
constexpr auto kConfigureSaved = FEAT_VDRV_DEVICE_CONFIGURE_SAVED_SETTINGS;
constexpr auto kConfigColorOn = VAL_VDRV_CONFIG_COLOR;
constexpr auto kConfigMono = VAL_VDRV_CONFIG_MONO;
constexpr auto kEffectsColor = VAL_COLOR;
constexpr auto kEffectsGray = VAL_VDRV_MS_COLOR_MODE_MONOCHROME_GRAYSCALE;

// Four printers share one driver and port and differ only in what the manager looks at. "Saved"
// and "Citrix" carry the value of a completed installation and "Fresh" does not, "Citrix" also
// says how it was created, and "Remote" has a server name, which makes it a remote connection.
constexpr const char* kFixture = R"([driver "Saved Driver"]
"Driver"="qdui.dll"
"Data File"="saved.gpd"
"Configuration File"="qdui.dll"
"Dependent Files"="qdengine.dll;qdstepa.dll"
[port "Local Port" "SAVED:"]
[printer "Saved"]
"Driver"="Saved Driver"
"Port"="SAVED:"
[printer "Fresh"]
"Driver"="Saved Driver"
"Port"="SAVED:"
[printer "Citrix"]
"Driver"="Saved Driver"
"Port"="SAVED:"
[printer "\\server\Remote"]
"Driver"="Saved Driver"
"Port"="SAVED:"
"ServerName"="\\\\server"
[printerdata "Saved" "PrinterDriverData"]
"vInstallCompleted"="yes"
[printerdata "Citrix" "PrinterDriverData"]
"vInstallCompleted"="yes"
[printerdata "Citrix" "CitrixPrinterData"]
"CreatedHow"="auto"
)";

// Builds the path of a feature with nothing around it, which is a member of the job. The printer
// source and the tests must use the same form, or they would address different features.
FeatureIdWithContext Path(tagFeatureEnum e)
{
    return FeatureIdWithContext(FeatureId(e));
}

/// A small printer: "sides" (defaulting to one-sided) and "copies".
class PrinterSource final : public DataSource
{
public:
    // Declares the features first, then the options or range of each, then the standard defaults.
    // The manager joins the same data model as a second source, so the defaults set here are the
    // factory defaults that stored and enforced sets compete with.
    void IntegrateSourceData(SourceDataIntegratorInterfaces& oInterfaces) override
    {
        ICapabilitiesIntegrator& oCaps = oInterfaces.GetCapabilitiesIntegrator();
        FeatureIdList oRoot;
        oRoot.AddFeature(kSides);
        oRoot.AddFeature(kCopies);
        oRoot.AddFeature(kPdl);
        // Read during population, so a test that wants these features has to set the flag before
        // it calls Build. Later changes have no effect on a model that already exists.
        if (m_fConfigFeatures)
        {
            oRoot.AddFeature(kConfigColor);
            oRoot.AddFeature(kColorEffects);
            oRoot.AddFeature(kConfigureSaved);
        }
        // The empty path is the job itself, so the features listed become its direct members, the
        // place where Path looks for them.
        oCaps.AddListOfFeaturesSupportedCapability(FeatureIdWithContext(), oRoot, false);
        // A known PDL: the constraints of the saved settings take effect.
        oCaps.AddOptionsCapability(Path(kPdl), {ValueId(VAL_PDL_PCLXL)}, false);
        // These are all the sides values on offer. A stored or enforced value can only show itself
        // as one of the three.
        oCaps.AddOptionsCapability(
            Path(kSides), {ValueId(kOneSided), ValueId(kLongEdge), ValueId(kShortEdge)}, false);
        oCaps.AddIntegerRangeCapability(Path(kCopies), 1, 999);
        if (m_fConfigFeatures)
        {
            oCaps.AddOptionsCapability(Path(kConfigColor),
                                       {ValueId(kConfigColorOn), ValueId(kConfigMono)}, false);
            oCaps.AddOptionsCapability(Path(kColorEffects),
                                       {ValueId(kEffectsColor), ValueId(kEffectsGray)}, false);
        }
        // One-sided and one copy stand for the factory state. A test that reads a two-sided
        // default afterwards knows that the manager put it there.
        Settings& oDefaults = oInterfaces.GetAdvancedDefaultSettingsInterface().GetSettings(
            DEFAULT_SETTINGS_STANDARD);
        oDefaults.SetOptionValue(Path(kSides), ValueId(kOneSided));
        oDefaults.SetIntegerValue(Path(kCopies), 1);
        oDefaults.SetOptionValue(Path(kPdl), ValueId(VAL_PDL_PCLXL));
        if (m_fConfigFeatures)
        {
            oDefaults.SetOptionValue(Path(kConfigColor), ValueId(kConfigColorOn));
            oDefaults.SetOptionValue(Path(kColorEffects), ValueId(kEffectsColor));
            oDefaults.SetBooleanValue(Path(kConfigureSaved), true);
        }
    }
    // Left empty so that this source never changes a current setting. What a test reads there
    // comes from the defaults, from the manager or from the test's own calls.
    void UpdateCurrentSettings(FeatureServices&) override {}

    /// Also offers the colour output of the configuration, the colour effects
    /// and whether saved settings may be configured.
    bool m_fConfigFeatures = false;
};

/// A printer of the fixture with a data model built over the manager.
class SavedSettingsTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // A failed seed ends the set-up at once, as every later step needs the printers of the
        // fixture.
        ASSERT_NO_FATAL_FAILURE(seedtest::Seed(kFixture));
        // The texts of the built-in named settings.
        TextResourceLoader::SetTextSourceForThisThread(
            [](std::uint64_t uiId)
            {
                // The ids are those of the manager's preset list, and the texts become the names
                // of the presets. The tests look up "Eco Print", "Booklet" and "Draft" by these
                // names and count eight presets, so a text changed here has to be changed there
                // too. An unknown id gives an empty text.
                switch (uiId)
                {
                    case 1817:
                        return CVString(u"Eco Print");
                    case 4649:
                        return CVString(u"Two-Sided and Stapled");
                    case 1337:
                        return CVString(u"Toner Saver");
                    case 4650:
                        return CVString(u"Two-Sided, 2 Pages per Sheet");
                    case 3632:
                        return CVString(u"Booklet");
                    case 4651:
                        return CVString(u"Draft");
                    case 4652:
                        return CVString(u"Fax");
                    case 4653:
                        return CVString(u"Normal Print");
                    default:
                        return CVString();
                }
            });
    }
    void TearDown() override
    {
        // The order counts: the models were populated with raw pointers to the managers, and the
        // managers were built over the printer handles. Models therefore go first, managers
        // second, and the handles are closed last.
        m_vpoModels.clear();
        m_vpoManagers.clear();
        for (HANDLE h : m_vhOpen)
            platform::ClosePrinter(h);
        // The host context and the text source are set through static calls and outlive the
        // fixture object, so they are reset here to keep one test from shaping the next.
        Application::ClearHostContext();
        TextResourceLoader::SetTextSourceForThisThread(nullptr);
    }
    // Opens a printer and records the handle, so that TearDown closes it once the managers are
    // gone. A test must not close it itself. The access defaults to full rights; the test of
    // refused writes asks for use rights only.
    HANDLE Open(const char16_t* pszName, DWORD dwAccess = platform::PRINTER_ALL_ACCESS)
    {
        HANDLE h = nullptr;
        platform::PRINTER_DEFAULTSW oDefaults{nullptr, nullptr, dwAccess};
        EXPECT_EQ(platform::OpenPrinter(pszName, &h, &oDefaults), 0u);
        m_vhOpen.push_back(h);
        return h;
    }
    // Sets the process the manager believes it runs in. With the dialog context at -1 the context
    // follows from the process name: explorer.exe gives the user defaults and winword.exe the
    // application defaults on an installed printer. A test passes a dialog context to choose
    // another one, such as the administrator defaults.
    static void HostApplication(const char16_t* pszName, std::int32_t iDialog = -1)
    {
        Application::HostContext o;
        o.sApplication = pszName;
        o.iDialogContext = iDialog;
        Application::SetHostContext(o);
    }
    /// A manager and a populated data model over it.
    SavedSettingsMgr& Build(HANDLE h, const char16_t* pszApplication, bool fSheets = true,
                            std::int32_t iMode = 1, std::vector<ConfigDataStruct> voEnforced = {})
    {
        m_vpoManagers.push_back(
            std::make_unique<SavedSettingsMgr>(pszApplication, h, iMode, fSheets));
        // The reference stays good when later calls add managers, because a growing vector moves
        // only the owning pointers. Tests rely on this when they compare the bytes held by an
        // earlier manager with those read by a later one.
        SavedSettingsMgr& oManager = *m_vpoManagers.back();
        // The configuration must be in place before the model is populated, since enforced
        // defaults are expected right after population. With no entries the manager is left to
        // find its configuration itself, which the test of the common configuration file depends
        // on.
        if (!voEnforced.empty())
        {
            auto poEnforced = std::make_unique<CommonFeatureConfigMgr>();
            poEnforced->SetItems(std::move(voEnforced), {});
            oManager.SetEnforcedSettingsManager(std::move(poEnforced));
        }
        m_vpoModels.push_back(std::make_unique<DataModelManager>(
            DM_MODE_DOCUMENT, CVString(), m_oStrings, nullptr, false, false));
        // The list holds raw pointers. The printer source is a member of the fixture and the
        // manager is owned by it, so both live until TearDown has dropped the model.
        std::vector<DataSource*> vpo = {&m_oPrinter, &oManager};
        m_vpoModels.back()->PopulateFromSourceData(vpo, false);
        return oManager;
    }
    // Gives the services of the model built last. After a second Build, SetSides, Sides and
    // Supported act on the new model, while managers returned earlier still belong to their own. A
    // test that needs an older model must finish with it before it builds again.
    FeatureServices& Services() { return m_vpoModels.back()->GetFeatureServices(); }
    void SetSides(tagValueEnum e)
    {
        Services().GetOptionFeature(Path(kSides))->SetValue(ValueId(e));
    }
    tagValueEnum Sides()
    {
        return Services().GetOptionFeature(Path(kSides))->GetValue().GetValueEnum();
    }
    // Gives the options now on offer as plain enum values, which are easy to count and compare.
    // The list is empty when a feature offers no option, and the tests use that to show that no
    // shared setting is visible.
    std::vector<tagValueEnum> Supported(tagFeatureEnum e)
    {
        std::vector<ValueId> vo;
        Services().GetCapabilitiesManagerRef().GetOptions(Path(e), vo);
        std::vector<tagValueEnum> ve;
        ve.reserve(vo.size());
        for (const ValueId& o : vo)
            ve.push_back(o.GetValueEnum());
        return ve;
    }
    // Converts to UTF-8 so that a list can be compared with string literals and a failed
    // comparison prints readable names.
    static std::vector<std::string> Names(const std::vector<CVString>& vs)
    {
        std::vector<std::string> v;
        v.reserve(vs.size());
        for (const CVString& s : vs)
            v.push_back(s.ToUtf8());
        return v;
    }

    // Members are destroyed from the last to the first, so the declaration order also keeps models
    // from outliving managers, and both from outliving the printer source and the string loader.
    // The string loader is built from the product data and has to follow it.
    ProductData m_oProduct;
    ProductStringLoader m_oStrings{m_oProduct};
    PrinterSource m_oPrinter;
    std::vector<std::unique_ptr<SavedSettingsMgr>> m_vpoManagers;
    std::vector<std::unique_ptr<DataModelManager>> m_vpoModels;
    std::vector<HANDLE> m_vhOpen;
};

// ---------------------------------------------------------------------------
// The stores

TEST_F(SavedSettingsTest, EachKindIsStoredInItsPlaceAndReadBackByTheNextManager)
{
    // Three managers in a row use one printer: administrator, user and application. Each saves its
    // own kind, and the next one must find what the earlier ones stored.
    HANDLE h = Open(u"Saved");
    HostApplication(u"explorer.exe", Application::AdminDefaultsContext);
    SavedSettingsMgr& oAdmin = Build(h, u"explorer.exe");
    ASSERT_EQ(oAdmin.GetExplorerContext(), Application::AdminDefaultsContext);
    EXPECT_TRUE(oAdmin.AreNamedSettingsSupported());
    SetSides(kLongEdge);
    ASSERT_TRUE(oAdmin.SaveAdminDefaults());
    // The indicator has to follow the save at once in the same manager, without reading the store
    // again. It moves from the administrator's set to both sets when the user's manager adds its
    // own below.
    EXPECT_EQ(oAdmin.GetStoredDefaultsIndicator(), SavedSettingsMgr::STORED_ADMIN);

    HostApplication(u"explorer.exe");
    SavedSettingsMgr& oUser = Build(h, u"explorer.exe");
    ASSERT_EQ(oUser.GetExplorerContext(), Application::UserDefaultsContext);
    EXPECT_EQ(oUser.GetStoredDefaultsIndicator(), SavedSettingsMgr::STORED_ADMIN);
    // A value different from the administrator's, so that the two stored sets cannot be mistaken
    // for each other.
    SetSides(kShortEdge);
    ASSERT_TRUE(oUser.SaveUserDefaultsByPrinter());
    EXPECT_EQ(oUser.GetStoredDefaultsIndicator(), SavedSettingsMgr::STORED_BOTH);

    HostApplication(u"winword.exe");
    SavedSettingsMgr& oApp = Build(h, u"winword.exe", false);
    ASSERT_EQ(oApp.GetExplorerContext(), Application::AppDefaultsContext);
    EXPECT_EQ(oApp.GetStoredDefaultsIndicator(), SavedSettingsMgr::STORED_BOTH);
    // These managers share no memory, so equal bytes mean that the sets went through the store and
    // came back unchanged.
    EXPECT_EQ(oApp.GetAdminDefaults(), oAdmin.GetAdminDefaults());
    EXPECT_EQ(oApp.GetUserDefaults(), oUser.GetUserDefaults());
    SetSides(kShortEdge);
    ASSERT_TRUE(oApp.SaveAsApplicationDefaults());
    // A stamp of 0 would mean that no application defaults were recorded, so any other value is
    // enough here.
    EXPECT_NE(oApp.GetApplicationSettingsStamp(), 0u);

    // Where they are: the printer's driver data, the user's key of the
    // printer and the application-defaults key of the product.
    RegistryKey oHkcu(HKEY_CURRENT_USER, false);
    std::unique_ptr<RegistryKey> poKey;
    int iError = 0;
    // The key's last part comes from the printer name converted for the registry, because a name
    // such as that of a server's printer contains backslashes, which separate keys there.
    ASSERT_TRUE(RegistryKey::OpenRegistryKey(
        poKey, oHkcu,
        User::GetUserBasePathFromRegistry(true) +
            VelkorUtilities::ConvertPrinterNameToRegistryKey(u"Saved", h),
        0x20019, iError));
    EXPECT_EQ(poKey->GetBytesValue(u"UserDefaults", ByteBuffer()), oUser.GetUserDefaults());
    // Application defaults are kept per product and not per printer, with the application's name
    // as the name of the value. This open replaces the key held in poKey, so the user's bytes had
    // to be read first.
    ASSERT_TRUE(RegistryKey::OpenRegistryKey(
        poKey, oHkcu,
        User::GetUserBasePathFromRegistry(true) + u"ApplicationDefaults\\" + oApp.GetProductKey(),
        0x20019, iError));
    const ByteBuffer oApplication = poKey->GetBytesValue(u"winword.exe", ByteBuffer());

    // One stored form: exactly name space 1.
    for (const ByteBuffer* po :
         {&oAdmin.GetAdminDefaults(), &oUser.GetUserDefaults(), &oApplication})
    {
        // Stops here on a missing set, since reading name spaces from an empty buffer would only
        // hide the real cause.
        ASSERT_FALSE(po->empty());
        const AttributeBytesNameSpaces oNameSpaces =
            PersistentAttributes(*po, false, nullptr).GetAttributeBytesNameSpaces();
        EXPECT_EQ(oNameSpaces.GetNumberOfNameSpaces(), 1u);
        EXPECT_TRUE(oNameSpaces.Exists(PersistentAttributes::GetDataModelDocPropNameSpaceId()));
    }
    // The application's defaults come back into the current settings.
    SetSides(kOneSided);
    // The current setting was just put back to one-sided, so the two-sided value seen next can
    // only come from the stored application defaults.
    ASSERT_TRUE(oApp.LoadApplicationDefaults());
    EXPECT_EQ(Sides(), kShortEdge);
}

TEST_F(SavedSettingsTest, AWriteWithoutAdministerRightsIsRefusedAndChangesNothing)
{
    HostApplication(u"explorer.exe", Application::AdminDefaultsContext);
    // The context is the administrator's, which would permit the save, so the refusal can only
    // come from the handle's lack of administer rights.
    HANDLE hUse = Open(u"Saved", platform::PRINTER_ACCESS_USE);
    SavedSettingsMgr& oManager = Build(hUse, u"explorer.exe");
    ASSERT_EQ(oManager.GetExplorerContext(), Application::AdminDefaultsContext);
    // "NamedSettingsSupported" could not be written: permissions "none".
    EXPECT_FALSE(oManager.AreNamedSettingsSupported());
    EXPECT_EQ(Services().GetOptionFeature(Path(kPermissions))->GetValue().GetValueEnum(),
              VAL_DRV_SAVED_SETTINGS_PERMISSIONS_NONE);
    SetSides(kLongEdge);
    EXPECT_FALSE(oManager.SaveAdminDefaults());
    // The manager's own copy has to stay empty too. If it kept the refused bytes, it would report
    // defaults that no other manager could find.
    EXPECT_TRUE(oManager.GetAdminDefaults().empty());
    EXPECT_EQ(oManager.GetStoredDefaultsIndicator(), SavedSettingsMgr::STORED_NONE);
    // Nothing reached the printer data.
    BYTE ab[8] = {};
    DWORD dwType = 0;
    DWORD cbNeeded = 0;
    // Reads through a second handle with full access. A failure then means that the value is
    // absent, not that this read lacked the rights.
    EXPECT_NE(Printer::GetPrinterDataExMandatoryWrapper(
                  Open(u"Saved"), Printer::s_pszPrinterDriverData, u"AdminDocDefaults", &dwType, ab,
                  sizeof(ab), &cbNeeded),
              0u);
    // Shared named settings are refused the same way.
    EXPECT_FALSE(oManager.SaveNamedSetting(u"Team", kShared, false));
    EXPECT_TRUE(Supported(kShared).empty());
}

TEST_F(SavedSettingsTest, AStoredSetThatDoesNotDecodeIsIgnoredWhole)
{
    HANDLE h = Open(u"Saved");
    HostApplication(u"winword.exe");
    SavedSettingsMgr& oManager = Build(h, u"winword.exe", false);
    SetSides(kLongEdge);
    ByteBuffer oGood;
    // The buffer carries long edge. It serves as the material for the damaged copy and, at the
    // end, as the one set that must be accepted.
    ASSERT_TRUE(oManager.ExportSettingsToBuffer(207, oGood));
    ASSERT_TRUE(SavedSettingsMgr::IsStoredFormValid(oGood));
    ByteBuffer oCut(oGood.begin(), oGood.begin() + static_cast<long>(oGood.size() / 2));
    ByteBuffer oFlipped = oGood;
    oFlipped.back() ^= 0xFF;
    // Both name spaces are well formed and empty. This buffer is turned away for holding two name
    // spaces where one is required, not because its bytes are damaged.
    AttributeBytesNameSpaces oTwo;
    oTwo.SetNameSpaceAttributes(PersistentAttributes::GetDataModelDocPropNameSpaceId(),
                                AttributeBytesRawList());
    oTwo.SetNameSpaceAttributes(PersistentAttributes::GetMsDeviceCapabilitiesNameSpaceId(),
                                AttributeBytesRawList());
    const ByteBuffer oTwoSpaces = PersistentAttributes(oTwo).GetPersistentAttributesState();
    // Puts the setting back to one-sided before the loop. Were a part of a refused set applied,
    // the long edge it came from would show.
    SetSides(kOneSided);
    // The null entry stands for a third bad set, the bytes 1, 2, 3, which never were an encoded
    // set.
    for (const ByteBuffer* po : std::vector<const ByteBuffer*>{&oCut, &oTwoSpaces, nullptr})
    {
        const ByteBuffer o = po != nullptr ? *po : ByteBuffer{1, 2, 3};
        EXPECT_FALSE(SavedSettingsMgr::IsStoredFormValid(o));
        EXPECT_FALSE(oManager.LoadRequestedSetting(203, o));
        EXPECT_FALSE(oManager.SetDataModelOverriddenDefaultsFromByteBuffer(o));
        EXPECT_EQ(Sides(), kOneSided);
    }
    // An empty buffer is refused as well: no stored set is not the same as a set without settings.
    EXPECT_FALSE(oManager.LoadRequestedSetting(203, ByteBuffer()));
    // The good one makes the defaults.
    ASSERT_TRUE(oManager.SetDataModelOverriddenDefaultsFromByteBuffer(oGood));
    // The counterpart to the loop: the same call that refused the bad sets turns the good one into
    // the default of the feature, in place of the factory's one-sided.
    EXPECT_EQ(Services().GetOptionFeature(Path(kSides))->GetDefaultValue().GetValueEnum(),
              kLongEdge);
}

TEST_F(SavedSettingsTest, AnUnfinishedInstallationEditsTheAdministratorDefaultsOnly)
{
    HANDLE h = Open(u"Fresh");
    HostApplication(u"winword.exe");
    // The host is an application, yet the context is the administrator's. On a printer without the
    // installation value the process name does not decide.
    SavedSettingsMgr& oManager = Build(h, u"winword.exe", false);
    EXPECT_EQ(oManager.GetExplorerContext(), Application::AdminDefaultsContext);
    // The product key is part of the path of the application defaults and the named settings, so
    // while it is empty neither has a place to be stored.
    EXPECT_TRUE(oManager.GetProductKey().IsEmpty());
    EXPECT_FALSE(oManager.SaveUserDefaultsByPrinter() && oManager.SaveAsApplicationDefaults());
    EXPECT_TRUE(oManager.SaveAdminDefaults());
    EXPECT_TRUE(oManager.GetAdminDefaults().empty());  // kept only once installed
    EXPECT_EQ(Services().GetOptionFeature(Path(kSettingsMode))->GetValue().GetValueName().ToUtf8(),
              "admin-defaults-context");
}

// ---------------------------------------------------------------------------
// Precedence

TEST(SavedSettingsPrecedenceTest, OneTableDecidesWhatWins)
{
    using M = SavedSettingsMgr;
    // One letter per winner keeps a table row on one line. The first result names the set that
    // becomes the defaults, the second what acts on the current settings. Only E, P and D occur in
    // the second column, where D means that nothing overrides the defaults.
    constexpr auto F = M::WIN_FACTORY;
    constexpr auto A = M::WIN_ADMIN;
    constexpr auto U = M::WIN_USER;
    constexpr auto P = M::WIN_APPLICATION;
    constexpr auto E = M::WIN_ENFORCED;
    constexpr auto D = M::WIN_DEFAULTS;
    const struct
    {
        // The inputs in the order of the row. Install 32 is a complete installation and 1 an
        // unfinished one. Stored is 1 for the administrator's set, 2 for the user's and 3 for
        // both. Scope is 0 for a plain default, 1 for an enforced default and 2 for an enforced
        // setting. Kind 0 means no entry.
        std::int32_t iContext, iMode, iInstall, iStored, iScope, iKind;
        bool fSheets, fAppStored;
        M::WinnerEnum eDefaults, eCurrent;
    } aoCases[] = {
        // context 0: the enforced entry wins both, whatever its scope.
        {0, 1, 32, 3, 0, 1, true, false, E, E},
        {0, 1, 32, 3, 2, 1, true, false, E, E},
        {0, 1, 32, 0, 1, 2, true, false, F, D},  // a kind-2 entry is not applied here
        {0, 1, 32, 3, 0, 0, true, false, F, D},  // no entry
        {0, 2, 32, 0, 2, 1, true, false, E, E},  // mode 2: when the data model first updates
        // context 1: factory defaults active, so every scope's default applies.
        {1, 1, 32, 2, 0, 1, true, false, E, D},  // user defaults stored: scope 0 held back
        {1, 1, 32, 1, 0, 1, true, false, E, E},
        {1, 1, 32, 2, 1, 1, true, false, E, E},
        {1, 1, 32, 2, 2, 1, true, false, E, E},
        {1, 1, 32, 0, 0, 0, true, false, F, D},
        // context 2: the stored user, else administrator defaults become the defaults.
        {2, 1, 32, 3, 0, 0, false, false, U, D},
        {2, 1, 32, 1, 0, 0, false, false, A, D},
        {2, 1, 32, 0, 0, 0, false, true, F, P},  // application defaults, outside the sheets
        {2, 1, 32, 0, 0, 0, true, true, F, D},   // not inside the sheets
        {2, 1, 32, 3, 0, 1, false, true, U, P},  // a plain default loses to the user's
        {2, 1, 32, 1, 0, 1, false, true, E, E},  // ... and wins without them
        {2, 1, 32, 3, 1, 1, false, true, E, E},  // an enforced default wins
        {2, 1, 32, 3, 2, 1, false, true, E, E},  // an enforced setting wins
        {2, 1, 32, 3, 2, 1, true, false, E, E},  // overridden defaults are active
        {2, 1, 32, 0, 2, 1, true, false, F, E},  // factory defaults inside the sheets
        {2, 2, 32, 3, 0, 0, false, true, F, P},  // mode 2 reads no stored defaults
        {2, 2, 32, 3, 0, 1, false, false, E, E},
        // context 3 as context 2.
        {3, 1, 32, 2, 0, 0, true, false, U, D},
        {3, 1, 32, 2, 1, 1, true, false, E, E},
        // an unfinished installation is context 0 with nothing stored.
        {2, 1, 1, 3, 0, 0, false, true, F, D},
        {2, 1, 1, 3, 0, 1, false, true, E, E},
        {2, 3, 1, 3, 2, 1, false, false, E, E},
        {1, 2, 1, 3, 2, 1, false, false, F, D},  // mode 2, unfinished: nothing acts
    };
    // Two rows show how to read the table. {2, 1, 32, 3, 0, 1, false, true} gives U and P, because
    // stored user defaults beat a plain default and the application's own defaults then act. With
    // stored 1 in place of 3 there is no user set, and the entry wins both.
    for (const auto& o : aoCases)
    {
        // Adds the row's index, counted from 0, to a failure message, as the check itself looks
        // the same for every row.
        SCOPED_TRACE(&o - aoCases);
        M::PrecedenceInputs oIn;
        oIn.iContext = o.iContext;
        oIn.iWorkflowMode = o.iMode;
        oIn.iInstallationState = o.iInstall;
        oIn.iStoredDefaults = o.iStored;
        oIn.iScope = o.iScope;
        oIn.iKind = o.iKind;
        oIn.fCreatedForPropertySheets = o.fSheets;
        // One column fills both sheet inputs, so the table never covers a state in which they
        // differ.
        oIn.fSheetsInitialised = o.fSheets;
        oIn.fApplicationDefaultsStored = o.fAppStored;
        // The decision depends on the inputs alone, with no printer, registry or data model behind
        // it. A new rule can therefore be tried by adding a row.
        const M::Precedence oOut = M::Decide(oIn);
        EXPECT_EQ(oOut.eDefaults, o.eDefaults);
        EXPECT_EQ(oOut.eCurrent, o.eCurrent);
    }
}

TEST(SavedSettingsPrecedenceTest, TheSheetsHoldBackNonEnforcedSettingsOnTheirOwnRoad)
{
    // Context 2, sheets initialised, the caller's flag clear: only scope 2.
    EXPECT_TRUE(SavedSettingsMgr::EnforcedSettingApplies(2, 2, 0, true, false));
    EXPECT_FALSE(SavedSettingsMgr::EnforcedSettingApplies(2, 1, 0, true, false));
    EXPECT_FALSE(SavedSettingsMgr::EnforcedSettingApplies(2, 0, 0, true, false));
    // The same arguments as the refused scope 1 above, except that the sheets are not initialised.
    // That alone lets the entry through.
    EXPECT_TRUE(SavedSettingsMgr::EnforcedSettingApplies(2, 1, 0, false, false));
    // This line and the next differ only in the third argument: 1 lets a scope 0 entry apply and 2
    // holds it back, just as stored user defaults beat a plain default in the table.
    EXPECT_TRUE(SavedSettingsMgr::EnforcedSettingApplies(3, 0, 1, true, true));
    EXPECT_FALSE(SavedSettingsMgr::EnforcedSettingApplies(3, 0, 2, true, true));
    // Context 1 defaults only while the factory defaults are active.
    EXPECT_TRUE(SavedSettingsMgr::EnforcedDefaultApplies(1, 0, 1, true, 3));
    EXPECT_FALSE(SavedSettingsMgr::EnforcedDefaultApplies(1, 2, 2, true, 3));
    // Context 4 lies outside the contexts 0 to 3 of the table, and there even an entry of scope 2
    // has no effect.
    EXPECT_FALSE(SavedSettingsMgr::EnforcedDefaultApplies(4, 2, 1, true, 0));
}

// ---------------------------------------------------------------------------
// Named settings

TEST_F(SavedSettingsTest, NamedSettingsAreAddedLoadedRenamedAndDeleted)
{
    HANDLE h = Open(u"Saved");
    HostApplication(u"winword.exe");
    SavedSettingsMgr& oManager = Build(h, u"winword.exe", true);
    SetSides(kShortEdge);
    // The name looks like a path on purpose. It must be kept as one name, letter for letter, and
    // must not be split into keys or resolved to a parent.
    ASSERT_TRUE(oManager.SaveNamedSetting(u"Mine\\..\\x", kSaved, true));
    const ValueId oMine = ValueId::GetValueIdForStringValue(FeatureId(kSaved), u"Mine\\..\\x");
    // Saving also selects the new setting, so the user interface shows the name that was just
    // entered.
    EXPECT_EQ(Services().GetOptionFeature(Path(kSaved))->GetValue().GetValueEnum(),
              oMine.GetValueEnum());
    const std::vector<CVString> vsNames = oManager.GetStoredNames(kSaved);
    EXPECT_NE(std::find(vsNames.begin(), vsNames.end(), CVString(u"Mine\\..\\x")), vsNames.end());

    // Moves the setting away from the saved value first; otherwise a load that did nothing would
    // pass.
    SetSides(kOneSided);
    ASSERT_TRUE(oManager.LoadNamedSetting(u"Mine\\..\\x", kSaved));
    EXPECT_EQ(Sides(), kShortEdge);
    EXPECT_FALSE(oManager.LoadNamedSetting(u"Nobody", kSaved));

    // Renaming takes only the new name, so the setting to rename is the one selected at that
    // moment. The selection has to be made before the call.
    Services().GetOptionFeature(Path(kSaved))->SetValue(oMine);
    oManager.RenameNamedSetting(u"Renamed", kSaved);
    std::vector<CVString> vsAfter = oManager.GetStoredNames(kSaved);
    EXPECT_EQ(std::find(vsAfter.begin(), vsAfter.end(), CVString(u"Mine\\..\\x")), vsAfter.end());
    EXPECT_NE(std::find(vsAfter.begin(), vsAfter.end(), CVString(u"Renamed")), vsAfter.end());
    const std::vector<tagValueEnum> veSupported = Supported(kSaved);
    // The old value has to leave the options as well as the store, or the list would still offer a
    // setting that can no longer be loaded.
    EXPECT_EQ(std::count(veSupported.begin(), veSupported.end(), oMine.GetValueEnum()), 0);

    const ValueId oRenamed = ValueId::GetValueIdForStringValue(FeatureId(kSaved), u"Renamed");
    // Deleting takes the value and not the name, which is why the new name is first turned into
    // its value.
    oManager.DeleteNamedSetting(oRenamed, kSaved);
    vsAfter = oManager.GetStoredNames(kSaved);
    EXPECT_EQ(std::find(vsAfter.begin(), vsAfter.end(), CVString(u"Renamed")), vsAfter.end());
    // The deleted value cannot stay selected, so the feature has to return to the default
    // settings.
    EXPECT_EQ(Services().GetOptionFeature(Path(kSaved))->GetValue().GetValueEnum(),
              VAL_DRV_SAVED_SETTINGS_DEFAULT_SETTINGS);
}

TEST_F(SavedSettingsTest, SharingReplacesAnExistingNameAndDeletingLeavesTheMarker)
{
    HANDLE h = Open(u"Saved");
    HostApplication(u"winword.exe");
    SavedSettingsMgr& oManager = Build(h, u"winword.exe", true);
    SetSides(kLongEdge);
    // The shared setting holds long edge, and the personal one saved next holds short edge under a
    // name that differs only in case. This shows which of the two survives the sharing.
    ASSERT_TRUE(oManager.SaveNamedSetting(u"Team", kShared, false));
    SetSides(kShortEdge);
    ASSERT_TRUE(oManager.SaveNamedSetting(u"team", kSaved, false));
    ASSERT_TRUE(oManager.ShareNamedSetting(u"team"));
    // One entry in the new spelling: the names match without regard to case, so "team" takes the
    // place of "Team" and does not stand beside it.
    EXPECT_EQ(Names(oManager.GetStoredNames(kShared)), std::vector<std::string>{"team"});
    // The personal copy stays.
    const std::vector<std::string> vsPersonal = Names(oManager.GetStoredNames(kSaved));
    EXPECT_NE(std::find(vsPersonal.begin(), vsPersonal.end(), "team"), vsPersonal.end());
    SetSides(kOneSided);
    ASSERT_TRUE(oManager.LoadNamedSetting(u"team", kShared));
    // The short edge of the personal setting proves that the contents were replaced too, not just
    // the spelling.
    EXPECT_EQ(Sides(), kShortEdge);

    // Unshare: back into the personal list, the shared one a marker.
    ASSERT_TRUE(oManager.UnshareNamedSetting(u"team"));
    EXPECT_TRUE(oManager.GetStoredNames(kShared).empty());
    BYTE ab[8] = {};
    DWORD dwType = 0;
    DWORD cbNeeded = 0;
    const CVString sKey = CVString(u"NamedSettings\\") + oManager.GetProductKey();
    // The read must succeed although the name is no longer listed: unsharing leaves the value in
    // the printer data and overwrites its contents.
    ASSERT_EQ(Printer::GetPrinterDataExMandatoryWrapper(h, sKey.GetString(), u"team", &dwType, ab,
                                                        sizeof(ab), &cbNeeded),
              0u);
    // Four bytes are the whole marker. A listing has to skip a value of this form, or a removed
    // setting would appear again.
    EXPECT_EQ(cbNeeded, 4u);

    // Deleting a shared setting writes the marker; no user lists it again.
    ASSERT_TRUE(oManager.SaveNamedSetting(u"Other", kShared, false));
    const ValueId oOther = ValueId::GetValueIdForStringValue(FeatureId(kShared), u"Other");
    oManager.MappedName(oOther) = u"Other";
    oManager.DeleteNamedSetting(oOther, kShared);
    EXPECT_TRUE(oManager.GetStoredNames(kShared).empty());
    // A new manager reads the printer data afresh and finds the markers of "team" and "Other". It
    // must list neither, and must not offer them as options.
    SavedSettingsMgr& oSecond = Build(h, u"winword.exe", true);
    EXPECT_TRUE(oSecond.GetStoredNames(kShared).empty());
    EXPECT_TRUE(Supported(kShared).empty());
}

TEST_F(SavedSettingsTest, PresetsAreCreatedOncePerUserAndComeBackAfterTheMarkerGoes)
{
    HANDLE h = Open(u"Saved");
    HostApplication(u"winword.exe");
    SavedSettingsMgr& oFirst = Build(h, u"winword.exe", true);
    std::vector<std::string> vsNames = Names(oFirst.GetStoredNames(kSaved));
    // One entry for each id of the preset list. They are made while the first manager of this user
    // is built, without a call from the test.
    ASSERT_EQ(vsNames.size(), 8u);
    EXPECT_NE(std::find(vsNames.begin(), vsNames.end(), "Eco Print"), vsNames.end());
    // The user deletes one; it does not come back while the marker stands.
    oFirst.DeleteNamedSetting(ValueId::GetValueIdForStringValue(FeatureId(kSaved), u"Booklet"),
                              kSaved);
    SavedSettingsMgr& oSecond = Build(h, u"winword.exe", true);
    // Eight less the deleted "Booklet". A new manager creates presets only when the marker is
    // missing, so a user's deletion lasts.
    EXPECT_EQ(oSecond.GetStoredNames(kSaved).size(), 7u);
    // Without the marker they are made again.
    RegistryKey oHkcu(HKEY_CURRENT_USER, false);
    std::unique_ptr<RegistryKey> poKey;
    int iError = 0;
    ASSERT_TRUE(RegistryKey::OpenRegistryKey(
        poKey, oHkcu,
        User::GetUserBasePathFromRegistry(true) + u"NamedSettings\\" + oSecond.GetProductKey(),
        0x2001F, iError));
    // This name is the marker the manager leaves once the presets exist. It sits in the user's key
    // of the named settings, under the product key.
    poKey->DeleteKey(u"Think Fennick");
    SavedSettingsMgr& oThird = Build(h, u"winword.exe", true);
    // Seven were left and "Booklet" returns, which makes eight. The other seven are not entered
    // twice.
    EXPECT_EQ(oThird.GetStoredNames(kSaved).size(), 8u);
    // A preset receives its settings on first use and is stored then.
    SetSides(kOneSided);
    ASSERT_TRUE(oThird.LoadNamedSetting(u"Eco Print", kSaved));
    // The test stored nothing under this name, so the long edge comes from the preset's own
    // settings, applied by the load.
    EXPECT_EQ(Sides(), kLongEdge);
    ASSERT_TRUE(RegistryKey::OpenRegistryKey(
        poKey, oHkcu,
        User::GetUserBasePathFromRegistry(true) + u"NamedSettings\\" + oThird.GetProductKey(),
        0x20019, iError));
    // After the first use there are bytes under the preset's name.
    EXPECT_FALSE(poKey->GetBytesValue(u"Eco Print", ByteBuffer()).empty());
    // Turning the configured saved settings off keeps the presets.
    ASSERT_TRUE(oThird.SaveNamedSetting(u"Own", kSaved, false));
    oThird.DeleteUserNamedSettings();
    vsNames = Names(oThird.GetStoredNames(kSaved));
    // Nine names stood before the call, the eight presets and "Own". Only the user's own one goes.
    EXPECT_EQ(vsNames.size(), 8u);
    EXPECT_EQ(std::find(vsNames.begin(), vsNames.end(), "Own"), vsNames.end());
}

TEST_F(SavedSettingsTest, TheSettingsModeAndThePermissionsFollowTheContext)
{
    HANDLE h = Open(u"Saved");
    HostApplication(u"winword.exe");
    Build(h, u"winword.exe", false);
    // The mode is compared by the name of its value. An unfinished installation reports
    // "admin-defaults-context" through the same feature, even under the same host application.
    EXPECT_EQ(Services().GetOptionFeature(Path(kSettingsMode))->GetValue().GetValueName().ToUtf8(),
              "app-defaults-context");
    EXPECT_EQ(Services().GetOptionFeature(Path(kPermissions))->GetValue().GetValueEnum(),
              VAL_DRV_SAVED_SETTINGS_PERMISSIONS_FULL);
}

}  // namespace

namespace
{

TEST_F(SavedSettingsTest, TheProviderListsTheManagerAsDataSourceSeven)
{
    HANDLE h = Open(u"Saved");
    HostApplication(u"winword.exe");
    DataSourceProviderWithDataSources oProvider;
    EXPECT_EQ(oProvider.GetSavedSettingsMgr(), nullptr);
    SavedSettingsMgr* poFirst = oProvider.CreateSavedSettingsMgr(u"winword.exe", h, 1, false);
    ASSERT_NE(poFirst, nullptr);
    // The provider keeps one manager, so the second creation replaces the first. From here on the
    // first pointer is not used again.
    SavedSettingsMgr* poSecond = oProvider.CreateSavedSettingsMgr(u"winword.exe", h, 1, true);
    EXPECT_EQ(oProvider.GetSavedSettingsMgr(), poSecond);
    WorkflowDataSourceList vo;
    oProvider.GetDataSources(vo);
    // The list pairs a number with each source, and 7 is the number under which the manager must
    // be found, wherever it stands in the list.
    const auto it = std::find_if(vo.begin(), vo.end(), [](const auto& o) { return o.first == 7; });
    ASSERT_NE(it, vo.end());
    EXPECT_EQ(it->second, static_cast<DataSource*>(poSecond));
}

}  // namespace

namespace
{

// Makes one entry as the administrator's configuration would supply it. The feature and the value
// are given by their configuration names, and the behaviour text decides the scope: "Default",
// "EnforcedDefault" or "EnforcedSetting".
ConfigDataStruct Enforced(const char16_t* pszName, const char16_t* pszValue,
                          const char16_t* pszType)
{
    ConfigDataStruct o;
    o.m_sFeatureName = pszName;
    o.m_sSetting = pszValue;
    o.m_sBehavior = pszType;
    o.m_bFromCommonConfiguration = true;
    return o;
}

TEST_F(SavedSettingsTest, EnforcedEntriesActOnTheDefaultsAndTheCurrentSettingsByContext)
{
    HANDLE h = Open(u"Saved");
    const struct
    {
        const char16_t* pszProcess;
        std::int32_t iDialog;
        const char16_t* pszType;
        tagValueEnum eDefault;  ///< after population
        tagValueEnum eCurrent;  ///< after the enforced settings are applied
    } aoCases[] = {
        {u"explorer.exe", 0, u"Default", kLongEdge, kLongEdge},
        {u"explorer.exe", -1, u"Default", kLongEdge, kLongEdge},
        {u"winword.exe", -1, u"Default", kLongEdge, kLongEdge},          // nothing stored
        {u"winword.exe", -1, u"EnforcedSetting", kOneSided, kLongEdge},  // not for the sheets
        {u"winword.exe", -1, u"EnforcedDefault", kLongEdge, kLongEdge},
    };
    for (const auto& oCase : aoCases)
    {
        SCOPED_TRACE(&oCase - aoCases);
        HostApplication(oCase.pszProcess, oCase.iDialog);
        // The second entry names stapling, which the printer source does not offer. It is there to
        // show that an entry without a matching feature does not disturb the one for the sides.
        SavedSettingsMgr& oManager =
            Build(h, oCase.pszProcess, true, 1,
                  {Enforced(u"2-SidedPrinting", u"TwoSidedLongEdge", oCase.pszType),
                   Enforced(u"Staple", u"Any", u"EnforcedSetting")});
        EXPECT_EQ(Services().GetOptionFeature(Path(kSides))->GetDefaultValue().GetValueEnum(),
                  oCase.eDefault);
        // Short edge is neither the printer's default nor the enforced value, so a long edge read
        // afterwards can only be the work of the call that follows.
        SetSides(kShortEdge);
        EXPECT_TRUE(oManager.ApplyEnforcedSettings(true, false));
        EXPECT_EQ(Sides(), oCase.eCurrent);
    }
    // An enforced value the printer does not offer changes nothing.
    HostApplication(u"explorer.exe", 0);
    SavedSettingsMgr& oManager = Build(h, u"explorer.exe", true, 1,
                                       {Enforced(u"2-SidedPrinting", u"Nope", u"EnforcedSetting")});
    SetSides(kShortEdge);
    // True although nothing changed: there was a configuration to work through, even if its value
    // could not be used. The empty configuration at the end of the test gives false.
    EXPECT_TRUE(oManager.ApplyEnforcedSettings(true, false));
    EXPECT_EQ(Sides(), kShortEdge);
    // Without a configuration there is nothing to apply.
    SavedSettingsMgr& oNone = Build(h, u"explorer.exe", true, 1);
    oNone.SetEnforcedSettingsManager(std::make_unique<CommonFeatureConfigMgr>());
    EXPECT_FALSE(oNone.ApplyEnforcedSettings(true, false));
}

TEST_F(SavedSettingsTest, TheCommonConfigurationFileReachesTheSettingsWithItsCompanionFeatures)
{
    // The administrator's common configuration in the repository folder: a
    // black-and-white default (also the colour effects) and saved settings
    // turned off.
    const CVString sRepository(u"C:\\Repository");
    std::filesystem::path oFolder;
    // The manager knows the folder by its Windows path, while the test needs the place on the
    // host's file system where that path is kept.
    ASSERT_EQ(platform::MapWindowsPath(sRepository.GetView(), oFolder), 0);
    std::filesystem::create_directories(oFolder);
    // The stream is a temporary and closes at the end of the statement, so the file is complete
    // before a manager is built.
    std::ofstream(oFolder / "CommonConfiguration.xml")
        << "<Configuration><Feature Name=\"Color\"><Queue Name=\"*\">"
           "<Setting Name=\"BlackAndWhite\" Behavior=\"EnforcedDefault\"/></Queue></Feature>"
           "<Feature Name=\"SavedSettings\"><Queue Name=\"*\">"
           "<Setting Name=\"Disabled\" Behavior=\"EnforcedSetting\"/></Queue></Feature>"
           "</Configuration>";
    // Writes the machine-wide setting that tells where the repository is. The test calls it again
    // with an empty path to take the setting back.
    const auto fnRepository = [](const CVString& sPath)
    {
        User(HKEY_LOCAL_MACHINE, CVString(u"PrinterDriver"))
            .StoreUserDataStringInRegistry(CVString(u"Configuration"),
                                           CVString(u"RepositoryUNCPath"), false, sPath, false);
    };
    fnRepository(sRepository);
    // Both the repository path and this flag must be set before Build, because the configuration
    // and the printer's features are taken up while the model is populated.
    m_oPrinter.m_fConfigFeatures = true;
    HANDLE h = Open(u"Saved");
    HostApplication(u"explorer.exe", 0);
    Build(h, u"explorer.exe", true, 1);
    // Cleaned up before the checks, which read only the model in memory. The path and the folder
    // are thus gone even when a check fails.
    fnRepository(CVString());
    std::filesystem::remove_all(oFolder);

    EXPECT_EQ(Services().GetOptionFeature(Path(kConfigColor))->GetDefaultValue().GetValueEnum(),
              kConfigMono);
    // No entry of the file names the colour effects. They follow the black-and-white output, so
    // that the two defaults do not contradict each other.
    EXPECT_EQ(Services().GetOptionFeature(Path(kColorEffects))->GetDefaultValue().GetValueEnum(),
              kEffectsGray);
    // Starts as true, the printer's own default, so that false can only be the value read from the
    // model.
    bool fConfigureSaved = true;
    Services()
        .GetBooleanFeature(Path(kConfigureSaved))
        ->GetDefaultValue(fConfigureSaved, FeatureRef::UNSUPPORTED_FEATURE_ACCEPT);
    EXPECT_FALSE(fConfigureSaved);
    // The printer's own defaults stay where the configuration names nothing.
    EXPECT_EQ(Services().GetOptionFeature(Path(kSides))->GetDefaultValue().GetValueEnum(),
              kOneSided);
}

TEST_F(SavedSettingsTest, OkApplyAndRestoreFollowTheContext)
{
    HANDLE h = Open(u"Saved");
    HostApplication(u"explorer.exe", Application::AdminDefaultsContext);
    SavedSettingsMgr& oAdmin = Build(h, u"explorer.exe");
    SetSides(kLongEdge);
    // OK writes the set that belongs to the context, here the administrator's. The next manager
    // finds it in the printer data.
    Services().ProcessEvent(EventNotification(EVENT_DRIVER_UI_MAIN_OK));
    EXPECT_EQ(oAdmin.GetStoredDefaultsIndicator(), SavedSettingsMgr::STORED_ADMIN);

    // Context 1: Apply writes the user defaults; restoring the defaults
    // returns to the administrator's, not to the factory's.
    HostApplication(u"explorer.exe");
    SavedSettingsMgr& oUser = Build(h, u"explorer.exe");
    SetSides(kShortEdge);
    Services().ProcessEvent(EventNotification(EVENT_DRIVER_UI_MAIN_APPLY));
    EXPECT_EQ(oUser.GetStoredDefaultsIndicator(), SavedSettingsMgr::STORED_BOTH);
    Services().ProcessEvent(EventNotification(EVENT_DRIVER_UI_DEFAULT_ALL));
    // Each candidate has a value of its own: factory one-sided, administrator long edge, user
    // short edge. Long edge therefore shows that the administrator's set was restored.
    EXPECT_EQ(Sides(), kLongEdge);

    // Context 2: the user defaults become the data model's defaults.
    HostApplication(u"winword.exe");
    Build(h, u"winword.exe", false);
    Services().ProcessEvent(EventNotification(EVENT_CURRENT_SETTINGS_FULLY_INITIALIZED));
    // Both sets are stored by now, and in an application's context the user's short edge comes
    // before the administrator's long edge.
    EXPECT_EQ(Services().GetOptionFeature(Path(kSides))->GetDefaultValue().GetValueEnum(),
              kShortEdge);
    // Nothing was written from an application's context.
    SetSides(kOneSided);
    Services().ProcessEvent(EventNotification(EVENT_DRIVER_UI_MAIN_OK));
    // A further manager is built because the one above would only show its own copy. The user's
    // bytes have to be the same as before the OK.
    SavedSettingsMgr& oAfter = Build(h, u"winword.exe", false);
    EXPECT_EQ(oAfter.GetUserDefaults(), oUser.GetUserDefaults());
}

}  // namespace

namespace
{

TEST_F(SavedSettingsTest, ASecondProcessReadsWhatWasStored)
{
    HANDLE h = Open(u"Saved");
    HostApplication(u"explorer.exe", Application::AdminDefaultsContext);
    SavedSettingsMgr& oAdmin = Build(h, u"explorer.exe");
    SetSides(kLongEdge);
    ASSERT_TRUE(oAdmin.SaveAdminDefaults());
    HostApplication(u"explorer.exe");
    SavedSettingsMgr& oUser = Build(h, u"explorer.exe");
    SetSides(kShortEdge);
    ASSERT_TRUE(oUser.SaveUserDefaultsByPrinter());
    HostApplication(u"winword.exe");
    SavedSettingsMgr& oApp = Build(h, u"winword.exe", false);
    ASSERT_TRUE(oApp.SaveAsApplicationDefaults());
    ASSERT_TRUE(oApp.SaveNamedSetting(u"Shared One", kShared, false));
    // The expected values are copied before the fork, so the child has them in its memory and
    // needs nothing from the parent while it reads.
    const DWORD dwStamp = oApp.GetApplicationSettingsStamp();
    const ByteBuffer oAdminBytes = oAdmin.GetAdminDefaults();
    const ByteBuffer oUserBytes = oUser.GetUserDefaults();

    // Empties the output buffers first. The child would otherwise inherit their contents, and the
    // same text could be printed twice.
    std::fflush(nullptr);
    const pid_t iChild = ::fork();
    ASSERT_GE(iChild, 0);
    if (iChild == 0)
    {
        // A process of its own: the stores opened again from the machine root.
        platform::IRegistryStore::ReopenForTesting();
        HANDLE hChild = nullptr;
        platform::PRINTER_DEFAULTSW oDefaults{nullptr, nullptr, platform::PRINTER_ALL_ACCESS};
        // A printer that does not open ends the child with 2. This lies below 10, so it cannot be
        // taken for a result of the checks, which run from 10 to 25.
        if (platform::OpenPrinter(u"Saved", &hChild, &oDefaults) != 0)
            ::_exit(2);
        // No data model is built here: constructing the manager is enough to read the stored sets.
        SavedSettingsMgr oRead(u"winword.exe", hChild, 1, false);
        int iFailures = 0;
        // Each check adds its own bit, 1, 2, 4 or 8, so one exit code tells which reads failed.
        // Code 15, for example, is 10 plus 5: the administrator defaults and the stamp differ, the
        // user defaults and the shared name are right.
        iFailures += oRead.GetAdminDefaults() == oAdminBytes ? 0 : 1;
        iFailures += oRead.GetUserDefaults() == oUserBytes ? 0 : 2;
        iFailures += oRead.GetApplicationSettingsStamp() == dwStamp ? 0 : 4;
        const std::vector<CVString> vsShared = oRead.GetStoredNames(kShared);
        // The size is tested first, so the first element is not touched when the list is empty.
        iFailures += vsShared.size() == 1 && vsShared[0] == u"Shared One" ? 0 : 8;
        ::_exit(iFailures + 10);
    }
    int iStatus = 0;
    ASSERT_EQ(::waitpid(iChild, &iStatus, 0), iChild);
    // The exit code has a meaning only if the child ended by itself. A child stopped by a signal
    // fails here.
    ASSERT_TRUE(WIFEXITED(iStatus));
    EXPECT_EQ(WEXITSTATUS(iStatus), 10)
        << "the failed reads, as bits: " << WEXITSTATUS(iStatus) - 10;
}

}  // namespace

namespace
{

TEST_F(SavedSettingsTest, ACitrixPrinterTakesTheContextOfTheCallingApplication)
{
    HostApplication(u"winword.exe");
    // The manager is told explorer.exe while the host process is winword.exe. Only on the printer
    // marked as created by Citrix does the host process win; the second printer takes the name it
    // was given.
    SavedSettingsMgr& oCitrix = Build(Open(u"Citrix"), u"explorer.exe");
    EXPECT_EQ(oCitrix.GetExplorerContext(), Application::AppDefaultsContext);
    SavedSettingsMgr& oPlain = Build(Open(u"Saved"), u"explorer.exe");
    EXPECT_EQ(oPlain.GetExplorerContext(), Application::UserDefaultsContext);
}

}  // namespace

namespace
{

TEST_F(SavedSettingsTest, TheUserInterfaceReachesTheNamedSettingsThroughEvents)
{
    HANDLE h = Open(u"Saved");
    HostApplication(u"winword.exe");
    SavedSettingsMgr& oManager = Build(h, u"winword.exe", true);
    SetSides(kShortEdge);
    // The event carries the name as a bare pointer. A static array stays valid for every event of
    // the test, and the cast only meets the parameter's type.
    static const char16_t s_szName[] = u"Via Event";
    void* pvName = const_cast<char16_t*>(s_szName);
    Services().ProcessEvent(
        EventWithFeatureNotification(EVENT_DRIVER_UI_ADD, Path(kSaved), pvName));
    std::vector<std::string> vsNames = Names(oManager.GetStoredNames(kSaved));
    EXPECT_NE(std::find(vsNames.begin(), vsNames.end(), "Via Event"), vsNames.end());
    // Selected by the add; loading it brings its settings back.
    SetSides(kOneSided);
    // This event carries no name, so the setting to load is the one now selected.
    Services().ProcessEvent(EventWithFeatureNotification(EVENT_DRIVER_UI_LOAD, Path(kSaved)));
    EXPECT_EQ(Sides(), kShortEdge);
    // Shared through the status feature, in a transaction of its own.
    Services().ProcessEvent(EventWithFeatureNotification(
        EVENT_SHARE_SAVED_SETTING, Path(FEAT_VDRV_PRIV_UI_SAVED_SETTINGS_STATUS), pvName));
    EXPECT_EQ(Names(oManager.GetStoredNames(kShared)), std::vector<std::string>{"Via Event"});
    // Removed: back to the default settings.
    Services().ProcessEvent(
        EventWithFeatureNotification(EVENT_DRIVER_UI_REMOVE, Path(kSaved), pvName));
    vsNames = Names(oManager.GetStoredNames(kSaved));
    EXPECT_EQ(std::find(vsNames.begin(), vsNames.end(), "Via Event"), vsNames.end());
    EXPECT_EQ(Services().GetOptionFeature(Path(kSaved))->GetValue().GetValueEnum(),
              VAL_DRV_SAVED_SETTINGS_DEFAULT_SETTINGS);
}

TEST_F(SavedSettingsTest, ARemoteConnectionHasNoNamedSettingsPermission)
{
    HostApplication(u"winword.exe");
    HANDLE h = nullptr;
    platform::PRINTER_DEFAULTSW oDefaults{nullptr, nullptr, platform::PRINTER_ALL_ACCESS};
    // Opened without the Open helper so that a failure ends the test at once. The handle is still
    // recorded for TearDown.
    ASSERT_EQ(platform::OpenPrinter(u"\\\\server\\Remote", &h, &oDefaults), 0u);
    m_vhOpen.push_back(h);
    // Makes sure the seeded printer really counts as remote; otherwise the checks below would
    // prove nothing about remote connections.
    ASSERT_TRUE(Printer().IsRemotePrinterConnection(h));
    SavedSettingsMgr& oManager = Build(h, u"winword.exe", true);
    // The handle has full access, so it is the remote connection and not a lack of rights that
    // withholds the named settings.
    EXPECT_FALSE(oManager.AreNamedSettingsSupported());
    EXPECT_EQ(Services().GetOptionFeature(Path(kPermissions))->GetValue().GetValueEnum(),
              VAL_DRV_SAVED_SETTINGS_PERMISSIONS_NONE);
    BYTE ab[8] = {};
    DWORD dwType = 0;
    DWORD cbNeeded = 0;
    // The manager must not write its support value to a remote printer either, so reading it has
    // to fail.
    EXPECT_NE(Printer::GetPrinterDataExMandatoryWrapper(h, Printer::s_pszPrinterDriverData,
                                                        u"NamedSettingsSupported", &dwType, ab,
                                                        sizeof(ab), &cbNeeded),
              0u);
}

}  // namespace

namespace
{

/// Keeps the execution contexts the thread is in when an event arrives.
class ContextProbe final : public IObserver
{
public:
    void ProcessNotification(const INotification&, std::uint32_t) override
    {
        // The contexts are gone once the operation returns, so the stack is turned into text while
        // the event is still being handled.
        m_vsStacks.push_back(UtilitiesDllPerThreadStorage::GetExecutionContextStack()
                                 .GetMultiLineDisplayString(false)
                                 .ToUtf8());
    }
    // True when at least one of the recorded stacks contains the text. With nothing recorded it is
    // false, so the tests check for an empty list first to tell the two cases apart.
    bool Saw(const std::string& sFunction) const
    {
        return std::any_of(m_vsStacks.begin(), m_vsStacks.end(),
                           [&](const std::string& s)
                           { return s.find(sFunction) != std::string::npos; });
    }
    std::vector<std::string> m_vsStacks;
};

TEST_F(SavedSettingsTest, TheWatermarkPresetIsReadBackAndLoadedOnFirstUse)
{
    HANDLE h = Open(u"Saved");
    HostApplication(u"winword.exe");
    SavedSettingsMgr& oManager = Build(h, u"winword.exe", true);
    ContextProbe oProbe;
    // This event marks an import of stored settings. Whether it arrives tells a load of stored
    // bytes from a preset that was only filled in.
    Services().RegisterObserver(oProbe, EventId(EVENT_POST_IMPORT_SAVED_SETTINGS_PRE_NOTIFICATION),
                                OBSERVER_PRIORITY_EVENT_DEFAULT);
    // The preset gets its settings, is stored, and is loaded as the stored
    // set it now is: the import's event arrives inside the load.
    ASSERT_TRUE(oManager.LoadNamedSetting(u"Draft", kSaved));
    ASSERT_FALSE(oProbe.m_vsStacks.empty());
    // Execution contexts are named "SavedSettingsMgr::" and the operation, so this text shows that
    // the import ran inside the load and not before or after it.
    EXPECT_TRUE(oProbe.Saw("SavedSettingsMgr::LoadNamedSetting"));
    // Another preset stands as its recipe left it: nothing is imported.
    oProbe.m_vsStacks.clear();
    ASSERT_TRUE(oManager.LoadNamedSetting(u"Booklet", kSaved));
    EXPECT_TRUE(oProbe.m_vsStacks.empty());
    // The probe is a local object, while the model lives until TearDown. It has to be taken out
    // before the test returns, with the same event and priority as at registration.
    Services().UnregisterObserver(oProbe,
                                  EventId(EVENT_POST_IMPORT_SAVED_SETTINGS_PRE_NOTIFICATION),
                                  OBSERVER_PRIORITY_EVENT_DEFAULT);
}

TEST_F(SavedSettingsTest, RestoringTheDefaultsIsOneStepInEveryContextAndRunsInItsOwnContext)
{
    HANDLE h = Open(u"Saved");
    // Context 1 with administrator defaults, context 1 without, an
    // application's context: the three ways back.
    HostApplication(u"explorer.exe", Application::AdminDefaultsContext);
    Build(h, u"explorer.exe");
    SetSides(kLongEdge);
    // OK in the administrator's context stores long edge, which gives the restores below a set
    // other than the factory's to return to.
    Services().ProcessEvent(EventNotification(EVENT_DRIVER_UI_MAIN_OK));
    for (const auto& [pszApplication, iContext] :
         {std::pair{u"explorer.exe", -1}, std::pair{u"winword.exe", -1}})
    {
        SCOPED_TRACE(testing::Message() << CVString(pszApplication).ToUtf8());
        HostApplication(pszApplication, iContext);
        Build(h, pszApplication, std::u16string_view(pszApplication) == u"explorer.exe");
        ContextProbe oProbe;
        // The way back differs with the context: a stored set is imported, or the driver's
        // defaults are restored. The probe listens for both events, so either way leaves a stack
        // to look at.
        Services().RegisterObserver(oProbe, EventId(EVENT_DRIVER_DEFAULT_ALL),
                                    OBSERVER_PRIORITY_EVENT_DEFAULT);
        Services().RegisterObserver(oProbe,
                                    EventId(EVENT_POST_IMPORT_SAVED_SETTINGS_PRE_NOTIFICATION),
                                    OBSERVER_PRIORITY_EVENT_DEFAULT);
        // Recording starts before the change to short edge, so the change and the restore are
        // separate steps and an undo has something to return to.
        Services().RecordTransactions();
        SetSides(kShortEdge);
        const tagValueEnum eBefore = Sides();
        Services().ProcessEvent(EventNotification(EVENT_DRIVER_UI_DEFAULT_ALL));
        ASSERT_FALSE(oProbe.m_vsStacks.empty());
        EXPECT_TRUE(oProbe.Saw("SavedSettingsMgr::ProcessNotification"));
        // One undo takes the whole restore back.
        ASSERT_TRUE(Services().CanUndo());
        Services().UndoLastTransaction();
        // Short edge after a single undo means that the restore was recorded as one transaction.
        // Split into several, it would be taken back only in part.
        EXPECT_EQ(Sides(), eBefore);
        // Each pass has its own probe, which ends with the pass, while its model stays until
        // TearDown.
        Services().UnregisterObserver(oProbe, EventId(EVENT_DRIVER_DEFAULT_ALL),
                                      OBSERVER_PRIORITY_EVENT_DEFAULT);
        Services().UnregisterObserver(oProbe,
                                      EventId(EVENT_POST_IMPORT_SAVED_SETTINGS_PRE_NOTIFICATION),
                                      OBSERVER_PRIORITY_EVENT_DEFAULT);
    }
}

}  // namespace
