// Tests of the settings API object: its sessions on a printer of the print
// system through the workflow library, the keyword operations and Apply. The
// data model is that of a small printer: "sides" (one-sided,
// two-sided-long-edge) and "output-bin" (stacker, stacker-1) with the
// constraint sides = two-sided-long-edge => output-bin != stacker.
#include "complugins/velkorui/velkorprintdriverapihandler.h"

#include "complugins/vdevmode/vdevmode.h"
#include "complugins/velkorui/oemcf.h"
#include "complugins/velkorui/velkorprintdriverapi_testsupport.h"
#include "complugins/workflow/workflowmerge_testsupport.h"
#include "complugins/workflow/workflowobject.h"
#include "environment/devicesettingsmanager.h"
#include "environment/printer.h"
#include "platform/modules/moduleloader.h"
#include "platform/presenter/ipresenter.h"
#include "platform/printsystem/printsystem.h"
#include "platform/registry/registryapi.h"
#include "platform/testing/printsystemseed.h"
#include "platform/testing/recordingpresenter.h"
#include "utilities/attributebytes/attributebytesfeatureid.h"
#include "utilities/registry/registrykey.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace
{

namespace R = SettingsApiResult;
constexpr std::int32_t kNormal = VelkorPrintDriverApiHandler::kNormalCallerA;
constexpr std::int32_t kReadOnly = VelkorPrintDriverApiHandler::kReadOnlyCaller;

using settingsapitest::Narrow;

class SettingsApiTest : public testing::Test
{
protected:
    void SetUp() override
    {
        WorkflowObject::SetLibraryFolderForTesting(
            CVString(platform::GetLibraryFolder().u16string()));
        platform::IPresenter::SetForTesting(&m_oPresenter);
        // The printer's stored DEVMODEs carry a private block.
        m_oStored = workflowmergetest::MakeStandInDevmode();
        settingsapitest::SeedPrinters(m_oStored);
        m_poApi = Create();
    }
    void TearDown() override
    {
        if (m_poApi != nullptr)
            m_poApi->Release();
        platform::IPresenter::SetForTesting(nullptr);
        WorkflowObject::SetLibraryFolderForTesting(CVString());
    }

    /// A new object through the class factory, its data model that of the
    /// small printer.
    static IVelkorDriverSettingsHelper* Create()
    {
        return settingsapitest::Create(
            [](VDevmode& oDevmode)
            {
                return std::unique_ptr<IWorkflowFeatureManager>(
                    std::make_unique<workflowmergetest::PrinterFeatureManager>(oDevmode));
            });
    }

    /// The stored DEVMODE of the level (8 or 9).
    static std::vector<BYTE> Stored(DWORD dwLevel)
    {
        HANDLE h = nullptr;
        EXPECT_EQ(platform::OpenPrinter(u"Api", &h, nullptr), 0u);
        ByteBuffer o = dwLevel == 8 ? Printer::GetRawSystemDefaultDevmode(h)
                                    : Printer::GetRawUserDefaultDevmode(h);
        platform::ClosePrinter(h);
        return std::vector<BYTE>(o.begin(), o.end());
    }
    static short Duplex(const std::vector<BYTE>& v)
    {
        return reinterpret_cast<const DEVMODEW*>(v.data())->dmDuplex;
    }

    std::string Get(const char16_t* pszKeyword, HRESULT hrExpected = S_OK)
    {
        const WCHAR* psz = nullptr;
        BYTE bSpecified = 2;
        EXPECT_EQ(m_poApi->GetStringOrKeywordValue(pszKeyword, &psz, &bSpecified), hrExpected);
        return Narrow(psz);
    }

    ByteBuffer m_oStored;
    IVelkorDriverSettingsHelper* m_poApi = nullptr;
    platform::RecordingPresenter m_oPresenter;
};

TEST_F(SettingsApiTest, VersionRecordAndItsNullPointer)
{
    EXPECT_EQ(m_poApi->GetVersionInformation(nullptr), E_POINTER);
    const SettingsApiVersionRecord* po = nullptr;
    ASSERT_EQ(m_poApi->GetVersionInformation(&po), S_OK);
    // 1, 0 (DWORDs), then 3, 4, 0, 0, 5, 433, 8, 0, 2015, 6, 10, 0 (WORDs).
    BYTE abExpected[32] = {1, 0, 0,    0, 0, 0, 0, 0, 3,    0, 4, 0, 0,  0, 0, 0,
                           5, 0, 0xB1, 1, 8, 0, 0, 0, 0xDF, 7, 6, 0, 10, 0, 0, 0};
    EXPECT_EQ(std::memcmp(po, abExpected, sizeof abExpected), 0);
}

TEST_F(SettingsApiTest, CallsBeforeACreateAndUnknownCallers)
{
    // A new object is read-only: sets answer that first.
    EXPECT_EQ(m_poApi->SetStringOrKeywordValue(u"sides", u"one-sided"), R::kReadOnly);
    EXPECT_EQ(m_poApi->Apply(), R::kReadOnly);
    Get(u"sides", R::kNoSession);
    std::int32_t i = 0;
    BYTE b = 0;
    EXPECT_EQ(m_poApi->GetIntValue(u"copies", &i, &b), R::kNoSession);
    EXPECT_EQ(m_poApi->BeginMassSet(), R::kNoSession);

    const std::size_t cOpen = platform::GetOpenPrinterHandleCount();
    EXPECT_EQ(m_poApi->CreatePrintingPreferencesSessionObject(12345, u"Api"), R::kUnknownCaller);
    EXPECT_EQ(platform::GetOpenPrinterHandleCount(), cOpen);
    EXPECT_EQ(m_poApi->CreatePrintingPreferencesSessionObject(kNormal, nullptr), E_POINTER);
    EXPECT_EQ(m_poApi->CreateDevmodeSessionObject(kNormal, u"Api", nullptr), E_POINTER);
    EXPECT_EQ(m_poApi->CreatePrintingPreferencesSessionObject(kNormal, u"No such printer"), E_FAIL);
    EXPECT_EQ(platform::GetOpenPrinterHandleCount(), cOpen);
}

TEST_F(SettingsApiTest, TheCallerConstantsAreMachineSettings)
{
    RegistryKey oMachine(HKEY_LOCAL_MACHINE, false);
    const CVString sKey(VelkorPrintDriverApiHandler::kCallerSettingsKey);
    RegistryKey oKey =
        RegistryKey::CreateRegistryKey(oMachine, sKey, platform::KEY_ALL_ACCESS, false);
    oKey.SetLongValue(CVString(u"ReadOnlyCaller"), 77);
    // The default read-only constant no longer opens a session; the setting does.
    EXPECT_EQ(m_poApi->CreatePrintingPreferencesSessionObject(kReadOnly, u"Api"),
              R::kUnknownCaller);
    EXPECT_EQ(m_poApi->CreatePrintingPreferencesSessionObject(77, u"Api"), S_OK);
    EXPECT_EQ(m_poApi->SetStringOrKeywordValue(u"sides", u"one-sided"), R::kReadOnly);
    // The normal constants keep their defaults.
    IVelkorDriverSettingsHelper* poOther = Create();
    EXPECT_EQ(poOther->CreatePrintingPreferencesSessionObject(
                  VelkorPrintDriverApiHandler::kNormalCallerB, u"Api"),
              S_OK);
    poOther->Release();
    oMachine.DeleteKeyAndSubkeys(sKey);
}

TEST_F(SettingsApiTest, ASecondCreateIsRefusedAndChangesNothing)
{
    ASSERT_EQ(m_poApi->CreatePrintingPreferencesSessionObject(kNormal, u"Api"), S_OK);
    EXPECT_EQ(m_poApi->SetStringOrKeywordValue(u"sides", u"two-sided-long-edge"), S_OK);
    const std::size_t cOpen = platform::GetOpenPrinterHandleCount();
    EXPECT_EQ(m_poApi->CreatePrintingDefaultsSessionObject(kReadOnly, u"Api 2"), E_UNEXPECTED);
    EXPECT_EQ(m_poApi->CreateDevmodeSessionObject(kNormal, u"Api 2",
                                                  reinterpret_cast<DEVMODEW*>(m_oStored.data())),
              E_UNEXPECTED);
    EXPECT_EQ(platform::GetOpenPrinterHandleCount(), cOpen);
    // Still the first session, still writable.
    EXPECT_EQ(dynamic_cast<VelkorPrintDriverApiHandler*>(m_poApi)->GetSessionKind(),
              SETTINGS_SESSION_PREFERENCES);
    EXPECT_EQ(Get(u"sides"), "two-sided-long-edge");
    EXPECT_EQ(m_poApi->SetStringOrKeywordValue(u"sides", u"one-sided"), S_OK);
}

TEST_F(SettingsApiTest, KeywordTable)
{
    ASSERT_EQ(m_poApi->CreatePrintingPreferencesSessionObject(kNormal, u"Api"), S_OK);
    struct Case
    {
        const char16_t* pszKeyword;
        const char16_t* pszValue;  ///< null: a read only
        HRESULT hrSet;
        const char* pszReadBack;  ///< null: the read fails with hrRead
        HRESULT hrRead;
        BYTE bSpecified;
    };
    const Case aoCases[] = {
        {u"sides", u"one-sided", S_OK, "one-sided", S_OK, 1},
        {u"sides", u"two-sided-long-edge", S_OK, "two-sided-long-edge", S_OK, 1},
        // A closed option feature: an unknown word, and a known word of
        // another feature that this one does not offer.
        {u"sides", u"sideways", R::kUnknownValue, "two-sided-long-edge", S_OK, 1},
        {u"sides", u"stacker", R::kUnknownValue, "two-sided-long-edge", S_OK, 1},
        // The constraint moved the output bin off the stacker.
        {u"output-bin", nullptr, S_OK, "stacker1", S_OK, 1},
        {u"no-such-keyword", u"x", R::kUnknownKeyword, nullptr, R::kUnknownKeyword, 0},
        {u"sides/no-such-keyword", u"x", R::kUnknownKeyword, nullptr, R::kUnknownKeyword, 0},
        {u"sides.helper", u"x", R::kUnknownKeyword, nullptr, R::kUnknownKeyword, 0},
        // A feature the printer does not have.
        {u"media-type", u"stationery", R::kNotSupported, nullptr, R::kNotSupported, 0},
    };
    for (const Case& o : aoCases)
    {
        SCOPED_TRACE(Narrow(o.pszKeyword) + " = " + Narrow(o.pszValue));
        if (o.pszValue != nullptr)
        {
            EXPECT_EQ(m_poApi->SetStringOrKeywordValue(o.pszKeyword, o.pszValue), o.hrSet);
        }
        const WCHAR* psz = nullptr;
        BYTE bSpecified = 2;
        EXPECT_EQ(m_poApi->GetStringOrKeywordValue(o.pszKeyword, &psz, &bSpecified), o.hrRead);
        if (o.pszReadBack != nullptr)
        {
            EXPECT_EQ(Narrow(psz), o.pszReadBack);
            EXPECT_EQ(bSpecified, o.bSpecified);
        }
    }
    // Type mismatches and the null pointers of the integer and string reads.
    std::int32_t i = 0;
    BYTE b = 0;
    EXPECT_EQ(m_poApi->GetIntValue(u"sides", &i, &b), R::kTypeMismatch);
    EXPECT_EQ(m_poApi->SetIntValue(u"sides", 2), R::kTypeMismatch);
    EXPECT_EQ(m_poApi->GetBooleanValue(u"sides", &b, &b), R::kTypeMismatch);
    EXPECT_EQ(m_poApi->SetBooleanValue(u"sides", TRUE), R::kTypeMismatch);
    EXPECT_EQ(m_poApi->GetIntValue(u"sides", nullptr, &b), E_FAIL);
    EXPECT_EQ(m_poApi->GetStringOrKeywordValue(u"sides", nullptr, &b), E_POINTER);
    EXPECT_EQ(m_poApi->SetStringOrKeywordValue(u"sides", nullptr), E_POINTER);
    EXPECT_EQ(m_poApi->SetIntValue(u"copies", 2), R::kNotSupported);
    // Unspecifying gives the default back, marked as such.
    EXPECT_EQ(m_poApi->UnspecifyAttribute(u"sides"), S_OK);
    const WCHAR* psz = nullptr;
    EXPECT_EQ(m_poApi->GetStringOrKeywordValue(u"sides", &psz, &b), S_OK);
    EXPECT_EQ(b, 0) << Narrow(psz);
    // A string handed out stays valid after later reads (with sides back at
    // its default the output bin is free again).
    const WCHAR* pszFirst = nullptr;
    EXPECT_EQ(m_poApi->GetStringOrKeywordValue(u"output-bin", &pszFirst, &b), S_OK);
    Get(u"sides");
    EXPECT_EQ(Narrow(pszFirst), "stacker");
}

TEST_F(SettingsApiTest, ProtectedValuesAreNeverReadButMayBeSet)
{
    ASSERT_EQ(m_poApi->CreatePrintingPreferencesSessionObject(kNormal, u"Api"), S_OK);
    const char16_t* apszKeywords[] = {
        u"vdrv-job-accounting-user-id",
        u"vdrv-job-accounting-user-id-passcode",
        u"vdrv-job-account-id",
        u"vdrv-job-billing-id",
        u"vdrv-job-billing-id-passcode",
        u"job-password",
        u"vdrv-job-password-override",
        u"save-password",
        u"vdrv-ui-display-color-access-pin",
        u"job-accounting-user-passcode",
        u"job-accounting-user-id",
        u"job-billing-id",
        u"job-billing-passcode",
        u"job-account-id",
        u"job-account-general-id",
        u"job-account-group-id",
        // The passcode features beyond the identifiers.
        u"vdrv-priv-ui-lanfax-passcode",
        u"vdrv-priv-ui-secure-print-passcode",
        u"vdrv-priv-ui-save-passcode",
        u"vdrv-job-password-backup",
        u"job-originating-user-password",
        u"encrypted-passphrase",
        // By path, inside a collection.
        u"media-col/job-accounting-user-id",
        u"job-save-disposition/save-password",
    };
    for (const char16_t* pszKeyword : apszKeywords)
    {
        SCOPED_TRACE(Narrow(pszKeyword));
        const WCHAR* psz = reinterpret_cast<const WCHAR*>(u"not cleared");
        BYTE b = 0;
        EXPECT_EQ(m_poApi->GetStringOrKeywordValue(pszKeyword, &psz, &b), R::kProtected);
        EXPECT_EQ(psz, nullptr);
    }
    // The fixture printer has no passcode: setting one reaches the support test.
    EXPECT_EQ(m_poApi->SetStringOrKeywordValue(u"job-password", u"1234"), R::kNotSupported);
}

TEST_F(SettingsApiTest, ReadOnlySessionsAnswerReadsOnly)
{
    ASSERT_EQ(m_poApi->CreatePrintingPreferencesSessionObject(kReadOnly, u"Api"), S_OK);
    EXPECT_EQ(Get(u"sides"), "two-sided-long-edge");
    EXPECT_EQ(m_poApi->SetStringOrKeywordValue(u"sides", u"one-sided"), R::kReadOnly);
    EXPECT_EQ(m_poApi->SetIntValue(u"copies", 1), R::kReadOnly);
    EXPECT_EQ(m_poApi->SetBooleanValue(u"sides", TRUE), R::kReadOnly);
    EXPECT_EQ(m_poApi->UnspecifyAttribute(u"sides"), R::kReadOnly);
    EXPECT_EQ(m_poApi->Apply(), R::kReadOnly);
    EXPECT_EQ(m_poApi->RestoreDefaults(), R::kReadOnly);
    EXPECT_EQ(m_poApi->BeginMassSet(), S_OK);
    EXPECT_EQ(m_poApi->EndMassSet(), S_OK);
}

TEST_F(SettingsApiTest, ApplyWritesExactlyTheSessionsTarget)
{
    const std::vector<BYTE> vUser = Stored(9);
    const std::vector<BYTE> vSystem = Stored(8);
    ASSERT_EQ(Duplex(vUser), Duplex(vSystem));

    // Released without Apply: nothing stored changes.
    ASSERT_EQ(m_poApi->CreatePrintingPreferencesSessionObject(kNormal, u"Api"), S_OK);
    ASSERT_EQ(m_poApi->SetStringOrKeywordValue(u"sides", u"one-sided"), S_OK);
    m_poApi->Release();
    m_poApi = nullptr;
    EXPECT_EQ(Stored(9), vUser);
    EXPECT_EQ(Stored(8), vSystem);

    // Preferences: the user's default only.
    m_poApi = Create();
    ASSERT_EQ(m_poApi->CreatePrintingPreferencesSessionObject(kNormal, u"Api"), S_OK);
    ASSERT_EQ(m_poApi->SetStringOrKeywordValue(u"sides", u"one-sided"), S_OK);
    ASSERT_EQ(m_poApi->Apply(), S_OK);
    EXPECT_EQ(Duplex(Stored(9)), 1);
    EXPECT_EQ(Stored(8), vSystem);
    m_poApi->Release();

    // Defaults: the printer's default.
    m_poApi = Create();
    ASSERT_EQ(m_poApi->CreatePrintingDefaultsSessionObject(kNormal, u"Api"), S_OK);
    ASSERT_EQ(m_poApi->SetStringOrKeywordValue(u"sides", u"one-sided"), S_OK);
    ASSERT_EQ(m_poApi->Apply(), S_OK);
    EXPECT_EQ(Duplex(Stored(8)), 1);
}

TEST_F(SettingsApiTest, TwoSessionsOfOnePrinterAppliedInTurnKeepBothChanges)
{
    // Both sessions read the stored settings before either applies: the
    // second's Apply puts its own change on top of what the first stored,
    // as a change of one option leaves the others.
    static const struct
    {
        const char* pszName;
        HRESULT (IVelkorDriverSettingsHelper::*pfnCreate)(std::int32_t, const WCHAR*);
        DWORD dwLevel;
    } kaoCases[] = {
        {"preferences", &IVelkorDriverSettingsHelper::CreatePrintingPreferencesSessionObject, 9},
        {"defaults", &IVelkorDriverSettingsHelper::CreatePrintingDefaultsSessionObject, 8},
    };
    for (const auto& oCase : kaoCases)
    {
        SCOPED_TRACE(oCase.pszName);
        settingsapitest::SeedPrinters(m_oStored);
        IVelkorDriverSettingsHelper* poFirst = Create();
        IVelkorDriverSettingsHelper* poSecond = Create();
        ASSERT_EQ((poFirst->*oCase.pfnCreate)(kNormal, u"Api"), S_OK);
        ASSERT_EQ((poSecond->*oCase.pfnCreate)(kNormal, u"Api"), S_OK);
        ASSERT_EQ(poFirst->SetStringOrKeywordValue(u"sides", u"one-sided"), S_OK);
        ASSERT_EQ(poSecond->SetStringOrKeywordValue(u"output-bin", u"stacker1"), S_OK);
        EXPECT_EQ(poFirst->Apply(), S_OK);
        EXPECT_EQ(poSecond->Apply(), S_OK);
        // A second Apply of the first session keeps the second's change too.
        EXPECT_EQ(poFirst->Apply(), S_OK);
        poFirst->Release();
        poSecond->Release();

        EXPECT_EQ(Duplex(Stored(oCase.dwLevel)), 1);
        IVelkorDriverSettingsHelper* poRead = Create();
        ASSERT_EQ((poRead->*oCase.pfnCreate)(kNormal, u"Api"), S_OK);
        std::swap(poRead, m_poApi);
        EXPECT_EQ(Get(u"sides"), "one-sided");
        EXPECT_EQ(Get(u"output-bin"), "stacker1");
        std::swap(poRead, m_poApi);
        poRead->Release();
    }
}

TEST_F(SettingsApiTest, PrinterPropertiesLeaveTheDevmodesAlone)
{
    const std::vector<BYTE> vUser = Stored(9);
    const std::vector<BYTE> vSystem = Stored(8);
    ASSERT_EQ(m_poApi->CreatePrinterPropertiesSessionObject(kNormal, u"Api"), S_OK);
    EXPECT_EQ(m_poApi->BeginMassSet(), S_OK);
    EXPECT_EQ(m_poApi->EndMassSet(), S_OK);
    EXPECT_EQ(m_poApi->Apply(), S_OK);
    EXPECT_EQ(m_poApi->RestoreDefaults(), S_OK);
    EXPECT_EQ(Stored(9), vUser);
    EXPECT_EQ(Stored(8), vSystem);
}

TEST_F(SettingsApiTest, PrinterPropertiesApplyWritesThePrinterSettingsOrFails)
{
    // Applied: the printer's device settings are in its driver data.
    ASSERT_EQ(m_poApi->CreatePrinterPropertiesSessionObject(kNormal, u"Api"), S_OK);
    ASSERT_EQ(m_poApi->Apply(), S_OK);
    HANDLE h = nullptr;
    ASSERT_EQ(platform::OpenPrinter(u"Api", &h, nullptr), 0u);
    DWORD dwType = 0;
    DWORD cbNeeded = 0;
    EXPECT_EQ(Printer::GetPrinterDataExMandatoryWrapper(h, Printer::s_pszPrinterDriverData,
                                                        u"VPrinterProperties", &dwType, nullptr, 0,
                                                        &cbNeeded),
              static_cast<DWORD>(ERROR_MORE_DATA));
    EXPECT_EQ(dwType, static_cast<DWORD>(REG_BINARY));
    EXPECT_GT(cbNeeded, 0u);
    platform::ClosePrinter(h);
    m_poApi->Release();

    // A write the print system refuses is the Apply's failure, not "ok".
    const struct
    {
        const char* pszCase;
        DWORD dwError;
        HRESULT hr;
    } aCases[] = {
        {"access denied", static_cast<DWORD>(ERROR_ACCESS_DENIED), E_ACCESSDENIED},
        {"other failure", static_cast<DWORD>(ERROR_NOT_ENOUGH_MEMORY), E_FAIL},
    };
    for (const auto& oCase : aCases)
    {
        SCOPED_TRACE(oCase.pszCase);
        m_poApi = Create();
        ASSERT_EQ(m_poApi->CreatePrinterPropertiesSessionObject(kNormal, u"Api"), S_OK);
        ASSERT_EQ(m_poApi->BeginMassSet(), S_OK);  // the data model is loaded first
        platform::SetPrintSystemFaultHookForTesting(
            [&oCase](const platform::PrintSystemCall& o) -> DWORD
            {
                return o.eCall == platform::PrintSystemCallEnum::SetPrinterDataEx &&
                               o.sName == u"VPrinterProperties"
                           ? oCase.dwError
                           : static_cast<DWORD>(ERROR_SUCCESS);
            });
        EXPECT_EQ(m_poApi->Apply(), oCase.hr);
        platform::SetPrintSystemFaultHookForTesting({});
        m_poApi->Release();
    }
    m_poApi = nullptr;
}

/// One device setting of the printer for its device data model: whether it
/// hides job names ("vdrv-device-hide-job-name", false by default). The
/// test puts it in the provider's place of the saved settings, which a
/// printer-properties session leaves empty.
class HideJobNameDeviceSource final : public DataSource
{
public:
    void IntegrateSourceData(SourceDataIntegratorInterfaces& oInterfaces) override
    {
        const FeatureIdWithContext oPath{FeatureId(DataModelIds::FEAT_VDRV_DEVICE_HIDE_JOB_NAME)};
        FeatureIdList oRoot;
        oRoot.AddFeature(DataModelIds::FEAT_VDRV_DEVICE_HIDE_JOB_NAME);
        oInterfaces.GetCapabilitiesIntegrator().AddListOfFeaturesSupportedCapability(
            FeatureIdWithContext(), oRoot, false);
        oInterfaces.GetAdvancedDefaultSettingsInterface()
            .GetSettings(DEFAULT_SETTINGS_STANDARD)
            .SetBooleanValue(oPath, false);
    }
    void UpdateCurrentSettings(FeatureServices&) override {}
};

TEST_F(SettingsApiTest, PrinterPropertiesApplyStoresTheDeviceSettingsThePrintPathReads)
{
    m_poApi->Release();
    const auto fnCreate = []
    {
        IVelkorDriverSettingsHelper* po = Create();
        dynamic_cast<VelkorPrintDriverApiHandler*>(po)->GetWorkflowObject().SetDataSource(
            DataSourceProviderWithDataSources::DS_SAVED_SETTINGS,
            std::make_unique<HideJobNameDeviceSource>());
        return po;
    };
    const auto fnStoredHide = [](bool* pfSpecified)
    {
        Printer oPrinter(u"Api", true);
        const DeviceSettingsManager oSettings(oPrinter);
        return oSettings.GetBooleanValueFromAttributeBytes(
            AttributeBytesFeatureId(DataModelIds::FEAT_VDRV_DEVICE_HIDE_JOB_NAME), pfSpecified);
    };
    bool fSpecified = true;
    EXPECT_FALSE(fnStoredHide(&fSpecified));
    EXPECT_FALSE(fSpecified);  // nothing stored yet

    m_poApi = fnCreate();
    ASSERT_EQ(m_poApi->CreatePrinterPropertiesSessionObject(kNormal, u"Api"), S_OK);
    ASSERT_EQ(m_poApi->SetBooleanValue(u"vdrv-device-hide-job-name", TRUE), S_OK);
    ASSERT_EQ(m_poApi->Apply(), S_OK);
    m_poApi->Release();
    // The printer's device settings hold the change, where the document
    // events, the port address and the language choice read them.
    EXPECT_TRUE(fnStoredHide(&fSpecified));
    EXPECT_TRUE(fSpecified);

    // The next printer-properties session starts from them.
    m_poApi = fnCreate();
    ASSERT_EQ(m_poApi->CreatePrinterPropertiesSessionObject(kNormal, u"Api"), S_OK);
    BYTE bValue = 0;
    BYTE bSpecified = 0;
    ASSERT_EQ(m_poApi->GetBooleanValue(u"vdrv-device-hide-job-name", &bValue, &bSpecified), S_OK);
    EXPECT_EQ(bValue, 1);
    ASSERT_EQ(m_poApi->SetBooleanValue(u"vdrv-device-hide-job-name", FALSE), S_OK);
    ASSERT_EQ(m_poApi->Apply(), S_OK);
    m_poApi->Release();
    EXPECT_FALSE(fnStoredHide(&fSpecified));
    EXPECT_TRUE(fSpecified);

    // A device settings write the print system refuses is the Apply's
    // failure.
    m_poApi = fnCreate();
    ASSERT_EQ(m_poApi->CreatePrinterPropertiesSessionObject(kNormal, u"Api"), S_OK);
    ASSERT_EQ(m_poApi->BeginMassSet(), S_OK);  // the data model is loaded first
    platform::SetPrintSystemFaultHookForTesting(
        [](const platform::PrintSystemCall& o) -> DWORD
        {
            return o.eCall == platform::PrintSystemCallEnum::SetPrinterDataEx &&
                           o.sName == DeviceSettingsManager::s_pszValueName
                       ? static_cast<DWORD>(ERROR_ACCESS_DENIED)
                       : static_cast<DWORD>(ERROR_SUCCESS);
        });
    EXPECT_EQ(m_poApi->Apply(), E_ACCESSDENIED);
    platform::SetPrintSystemFaultHookForTesting({});
}

TEST_F(SettingsApiTest, ACallersDevmodeNeedsItsBlockAndIsWrittenOnlyByApply)
{
    // No private block within the size the DEVMODE claims.
    ByteBuffer oBare = m_oStored;
    auto* poBare = reinterpret_cast<DEVMODEW*>(oBare.data());
    poBare->dmDriverExtra = 16;
    EXPECT_EQ(m_poApi->CreateDevmodeSessionObject(kNormal, u"Api", poBare), E_INVALIDARG);
    EXPECT_EQ(m_poApi->CreateDevmodeSessionObject(kNormal, u"Api", poBare), E_INVALIDARG);

    ByteBuffer oCaller = m_oStored;
    oCaller.resize(oCaller.size() + 64, 0xEE);  // bytes beyond the DEVMODE's own claim
    const ByteBuffer oBefore = oCaller;
    auto* po = reinterpret_cast<DEVMODEW*>(oCaller.data());
    ASSERT_EQ(m_poApi->CreateDevmodeSessionObject(kNormal, u"Api", po), S_OK);
    EXPECT_EQ(Get(u"sides"), "two-sided-long-edge");
    ASSERT_EQ(m_poApi->SetStringOrKeywordValue(u"sides", u"one-sided"), S_OK);
    EXPECT_EQ(oCaller, oBefore);
    ASSERT_EQ(m_poApi->Apply(), S_OK);
    EXPECT_EQ(po->dmDuplex, 1);
    for (std::size_t u = m_oStored.size(); u < oCaller.size(); ++u)
        ASSERT_EQ(oCaller[u], 0xEE) << u;
}

TEST_F(SettingsApiTest, AUserDefaultWhoseSizesDoNotFitItsBytesGivesThePrintersDefault)
{
    // The printer's default becomes one-sided; the user's stays two-sided.
    ASSERT_EQ(m_poApi->CreatePrintingDefaultsSessionObject(kNormal, u"Api"), S_OK);
    ASSERT_EQ(m_poApi->SetStringOrKeywordValue(u"sides", u"one-sided"), S_OK);
    ASSERT_EQ(m_poApi->Apply(), S_OK);
    m_poApi->Release();
    m_poApi = nullptr;
    const std::vector<BYTE> vSystem = Stored(8);
    ASSERT_EQ(Duplex(vSystem), 1);
    ASSERT_NE(Duplex(Stored(9)), 1);

    // The per-user default is the user's own registry data: each value here
    // claims more bytes (dmSize + dmDriverExtra, bytes 68 to 71) than it holds.
    struct Case
    {
        const char* pszName;
        std::vector<BYTE> vbValue;
    };
    std::vector<BYTE> vbExtra(220, 0);
    vbExtra[68] = 220;  // dmSize 220, dmDriverExtra 60000
    vbExtra[70] = 0x60;
    vbExtra[71] = 0xEA;
    std::vector<BYTE> vbSize(m_oStored.begin(), m_oStored.end());
    vbSize[68] = 0xFF;  // dmSize 0xFFFF
    vbSize[69] = 0xFF;
    std::vector<BYTE> vbShort(m_oStored.begin(), m_oStored.end() - 1);
    const Case aCases[] = {
        {"a driver extra of 60000 in 220 bytes", vbExtra},
        {"a size of 0xFFFF", vbSize},
        {"the stored DEVMODE less its last byte", vbShort},
    };
    for (const Case& o : aCases)
    {
        SCOPED_TRACE(o.pszName);
        RegistryKey oUser(HKEY_CURRENT_USER, false);
        RegistryKey oKey = RegistryKey::CreateRegistryKey(
            oUser, CVString(u"Printers\\DevModePerUser"), platform::KEY_ALL_ACCESS, false);
        oKey.SetBytesValue(CVString(u"Api"),
                           ByteBuffer(o.vbValue.data(), static_cast<DWORD>(o.vbValue.size())));
        EXPECT_EQ(Stored(9), vSystem) << "read as no user default";

        m_poApi = Create();
        ASSERT_EQ(m_poApi->CreatePrintingPreferencesSessionObject(kNormal, u"Api"), S_OK);
        EXPECT_EQ(Get(u"sides"), "one-sided");
        m_poApi->Release();
        m_poApi = nullptr;
    }
}

}  // namespace
