// Job accounting: the settings the data model gains with an accounting
// system, and the print-time hook over a real job (client job data and
// renderer items), the printer's device settings, the per-user printer cache
// and the accounting dialog worked through the presenter.
#include "complugins/verticalfeatures/jobaccountingverticalfeature.h"

#include "complugins/velkorui/printtimedialogs_testsupport.h"
#include "complugins/verticalfeatures/printtimejob_testsupport.h"
#include "complugins/workflow/datasourceproviderwithdatasources.h"
#include "datamodel/attributes/featureidlist.h"
#include "datamodel/capabilities/capabilitiesmanager.h"
#include "datamodel/capabilities/icapabilitiesintegrator.h"
#include "datamodel/datamodeldll/datamodelmanager.h"
#include "datamodel/datamodeldll/sourcedataintegratorinterfaces.h"
#include "datamodel/featureref/booleanfeatureref.h"
#include "datamodel/featureref/optionfeatureref.h"
#include "datamodel/settings/featureservices.h"
#include "environment/devicesettingsmanager.h"
#include "environment/printer.h"
#include "environment/productdata.h"
#include "utilities/attributebytes/attributebytes.h"
#include "utilities/attributebytes/attributebytesbooleanvalue.h"
#include "utilities/attributebytes/attributebytesfeatureid.h"
#include "utilities/attributebytes/attributebytesindexedlist.h"
#include "utilities/attributebytes/attributebytesintegervalue.h"
#include "utilities/attributebytes/attributebyteslistvalue.h"
#include "utilities/attributebytes/attributebytesoptionvalue.h"
#include "utilities/attributebytes/attributebytesrawlist.h"
#include "utilities/attributebytes/attributebytesreader.h"
#include "utilities/attributebytes/attributebytesstringvalue.h"
#include "utilities/attributebytes/attributebytesvalueid.h"
#include "utilities/encryption/dataencrypter.h"
#include "utilities/registry/datacache.h"
#include "utilities/utilitiesdll/productstringloader.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace
{

using namespace DataModelIds;
using printtimedialogs::testsupport::ObservingPresenter;
using Feature = JobAccountingVerticalFeature;

constexpr std::int64_t kNow = 1'800'000'000;

AttributeBytesFeatureId Id(int i)
{
    return AttributeBytesFeatureId(static_cast<WORD>(i));
}

AttributeBytesOptionValue Option(int i)
{
    return AttributeBytesOptionValue(AttributeBytesValueId(static_cast<WORD>(i)));
}

/// The settings of a job, as the job's DEVMODE gives them.
class JobSettings final : public AttributeBytesReader
{
public:
    const AttributeBytesIndexedList& GetAttributeBytesIndexedListRef() const override
    {
        return m_oList;
    }
    AttributeBytesIndexedList& GetAttributeBytesIndexedListRef() override { return m_oList; }
    void Dump() const override {}
    void Set(const AttributeBytesFeatureId& oId, const AttributeBytesValue& oValue)
    {
        m_oList.SetAttributeBytes(oId, oValue);
    }

private:
    AttributeBytesIndexedList m_oList;
};

/// The accounting settings of the printer, as its device settings.
struct PrinterAccounting
{
    int iSystem = 7630;  ///< 926/239; 0: absent
    int iPrompt = 7641;  ///< 240; 0: absent
    int iSaveIds = 7650;
    int iSuspendMinutes = 0;
    bool fSuspendEnabled = false;
    const char16_t* pszUserId = u"";
    const char16_t* pszAccountId = u"";
    int iAccountType = 7681;
};

/// The hook's table: what is remembered, the job, the dialog's answer.
class JobAccountingTest : public printtimejobtest::PrintTimeJobTest
{
protected:
    static void SetUpTestSuite()
    {
        s_hLanguage = platform::LoadLibrary(u"qdlang.dll");
        ASSERT_NE(s_hLanguage, nullptr) << platform::GetLastLoadErrorText();
    }
    static void TearDownTestSuite() { platform::FreeLibrary(s_hLanguage); }

    void SetUp() override
    {
        PrintTimeJobTest::SetUp();
        Forget();
        m_oFeature.SetPrinter(m_hPrinter);
        m_oFeature.SetDialogModules(printtimedialogs::testsupport::ProgramModule(), s_hLanguage);
        m_oFeature.SetClock([] { return kNow; });
    }
    void TearDown() override
    {
        Forget();
        PrintTimeJobTest::TearDown();
    }

    void Forget()
    {
        DataCache oCache(m_hPrinter, 0xFFFFFFFF, true);
        for (const char16_t* psz :
             {Feature::kLastUserId, Feature::kLastAccountId, Feature::kLastBillingId,
              Feature::kLastUserPasscode, Feature::kLastBillingPasscode, Feature::kLastAccountType,
              Feature::kEnterAtDevice, Feature::kTimeStamp})
            oCache.DeleteCache(psz, false);
    }
    void SetDeviceSettings(const PrinterAccounting& o)
    {
        Printer oPrinter(u"Office", true);  // writing printer data needs all access
        DeviceSettingsManager oSettings(oPrinter);
        AttributeBytesIndexedList& oList = oSettings.GetAttributeBytesIndexedListRef();
        AttributeBytesRawList oInstalled;
        if (o.iSystem != 0)
            oInstalled.AddAttributeBytes(AttributeBytes(Id(239), Option(o.iSystem)));
        oInstalled.AddAttributeBytes(AttributeBytes(Id(593), Option(7642)));
        oList.SetAttributeBytes(Id(926), AttributeBytesListValue(1, oInstalled));
        if (o.iPrompt != 0)
            oList.SetAttributeBytes(Id(240), Option(o.iPrompt));
        else
            oList.SetAttributeBytes(Id(240), AttributeBytesOptionValue());
        oList.SetAttributeBytes(Id(241), Option(o.iSaveIds));
        oList.SetAttributeBytes(Id(733), AttributeBytesIntegerValue(o.iSuspendMinutes));
        oList.SetAttributeBytes(Id(746), AttributeBytesBooleanValue(o.fSuspendEnabled));
        oList.SetAttributeBytes(Id(244), AttributeBytesStringValue(CVString(o.pszUserId)));
        oList.SetAttributeBytes(Id(245), AttributeBytesStringValue(CVString(o.pszAccountId)));
        oList.SetAttributeBytes(Id(246), Option(o.iAccountType));
        ASSERT_TRUE(oSettings.SaveUpdatedAttributeBytesIndexedList());
    }
    void NewJob()
    {
        const platform::DOCINFOW oInfo{sizeof oInfo, u"doc", nullptr, nullptr, 0};
        const int iJob = platform::StartDocW(m_hdc, &oInfo);
        ASSERT_GT(iJob, 0);
        m_dwJob = static_cast<DWORD>(iJob);
    }
    /// The raw bytes the cache keeps under a name.
    ByteBuffer Cached(const char16_t* pszName)
    {
        DataCache oCache(m_hPrinter, 0xFFFFFFFF, true);
        ByteBuffer o;
        oCache.GetCachedBytesValue(pszName, o, nullptr);
        return o;
    }
    std::u16string Remembered(const char16_t* pszName)
    {
        const ByteBuffer o = Cached(pszName);
        if (o.empty())
            return u"";
        const DataEncrypter oEncrypter;
        return std::u16string(DataEncrypter::DecryptString(o).GetView());
    }

    static inline HINSTANCE s_hLanguage = nullptr;
    Feature m_oFeature;
};

std::string Answer(const std::string& sUserId)
{
    return "6.1001 type " + sUserId + "\n6.1 press\n";
}
const std::string kCancel = "6.2 press\n";

}  // namespace

TEST_F(JobAccountingTest, TheHookAsksRemembersAndSendsAsTheSettingsSay)
{
    const struct
    {
        const char* pszCase;
        PrinterAccounting oPrinter;
        bool fColorJob;
        bool fFaxJob;
        int iMinutesSinceLast;  ///< -1: no earlier accounting
        const char16_t* pszRemembered;
        bool fMayPrompt;
        std::string sAnswer;
        // What follows.
        bool fShown;
        bool fGoesOn;
        const char16_t* pszSent;  ///< parameter 13; null: none
        const char16_t* pszRememberedAfter;
        bool fStampNow;  ///< otherwise 0
    } aCases[] = {
        {"every job: asked",
         {},
         true,
         false,
         -1,
         nullptr,
         true,
         Answer("ann"),
         true,
         true,
         u"ann",
         u"ann",
         true},
        {"every job: the remembered id proposed and kept",
         {},
         true,
         false,
         -1,
         u"bob",
         true,
         "6.1 press\n",
         true,
         true,
         u"bob",
         u"bob",
         true},
        {"every job, may not ask: the remembered id sent",
         {},
         true,
         false,
         -1,
         u"bob",
         false,
         "",
         false,
         true,
         u"bob",
         u"bob",
         true},
        {"cancelled: the job stops",
         {},
         true,
         false,
         -1,
         u"bob",
         true,
         kCancel,
         true,
         false,
         nullptr,
         u"bob",
         false},
        {"no system: nothing written",
         {.iSystem = 7620},
         true,
         false,
         1,
         u"bob",
         true,
         Answer("ann"),
         false,
         true,
         nullptr,
         u"bob",
         false},
        {"system absent: as none",
         {.iSystem = 0},
         true,
         false,
         1,
         u"bob",
         true,
         Answer("ann"),
         false,
         true,
         nullptr,
         u"bob",
         false},
        {"prompt option absent: never asked",
         {.iPrompt = 0},
         true,
         false,
         -1,
         nullptr,
         true,
         Answer("ann"),
         false,
         true,
         nullptr,
         u"",
         false},
        {"prompt off: not asked, the settings' id sent",
         {.iPrompt = 7640, .pszUserId = u"cfg"},
         true,
         false,
         -1,
         nullptr,
         true,
         Answer("ann"),
         false,
         true,
         u"cfg",
         u"cfg",
         true},
        {"for colour, a monochrome job: not asked, ids written",
         {.iPrompt = 7644, .pszUserId = u"cfg"},
         false,
         false,
         -1,
         nullptr,
         true,
         Answer("ann"),
         false,
         true,
         u"cfg",
         u"cfg",
         true},
        {"for colour, a colour job",
         {.iPrompt = 7644},
         true,
         false,
         -1,
         nullptr,
         true,
         Answer("ann"),
         true,
         true,
         u"ann",
         u"ann",
         true},
        {"for fax, a print job",
         {.iPrompt = 7645},
         true,
         false,
         -1,
         u"bob",
         true,
         Answer("ann"),
         false,
         true,
         u"bob",
         u"bob",
         true},
        {"for fax, a fax job",
         {.iPrompt = 7645},
         false,
         true,
         -1,
         nullptr,
         true,
         Answer("ann"),
         true,
         true,
         u"ann",
         u"ann",
         true},
        {"colour and fax, a monochrome fax job",
         {.iPrompt = 7647},
         false,
         true,
         -1,
         nullptr,
         true,
         Answer("ann"),
         true,
         true,
         u"ann",
         u"ann",
         true},
        {"colour and fax, a monochrome print job",
         {.iPrompt = 7647},
         false,
         false,
         -1,
         nullptr,
         true,
         Answer("ann"),
         false,
         true,
         nullptr,
         u"",
         true},
        {"window of 10 at 5 minutes, ids saved: not asked",
         {.iSuspendMinutes = 10, .fSuspendEnabled = true},
         true,
         false,
         5,
         u"bob",
         true,
         Answer("ann"),
         false,
         true,
         u"bob",
         u"bob",
         true},
        {"window of 10 at 5 minutes, ids not saved: asked",
         {.iSaveIds = 7651, .iSuspendMinutes = 10, .fSuspendEnabled = true},
         true,
         false,
         5,
         nullptr,
         true,
         Answer("ann"),
         true,
         true,
         u"ann",
         u"ann",
         true},
        {"window of 10 at 11 minutes: asked",
         {.iSuspendMinutes = 10, .fSuspendEnabled = true},
         true,
         false,
         11,
         u"bob",
         true,
         Answer("ann"),
         true,
         true,
         u"ann",
         u"ann",
         true},
        {"window of 10 not enabled: asked",
         {.iSuspendMinutes = 10, .fSuspendEnabled = false},
         true,
         false,
         5,
         u"bob",
         true,
         Answer("ann"),
         true,
         true,
         u"ann",
         u"ann",
         true},
        {"ids saved off: the settings' id proposed, the answer kept",
         {.iSaveIds = 7651, .pszUserId = u"cfg"},
         true,
         false,
         -1,
         u"bob",
         true,
         "6.1 press\n",
         true,
         true,
         u"cfg",
         u"cfg",
         true},
    };
    for (const auto& oCase : aCases)
    {
        SCOPED_TRACE(oCase.pszCase);
        Forget();
        SetDeviceSettings(oCase.oPrinter);
        if (oCase.pszRemembered != nullptr)
        {
            printtimedialogs::AccountingDialogData oRemembered;
            oRemembered.sUserId = oCase.pszRemembered;
            oRemembered.iAccountTypeIndex = 2;
            m_oFeature.RememberAccountingIds(oRemembered);
        }
        if (oCase.iMinutesSinceLast >= 0)
            m_oFeature.SetAccountingTimeStamp(kNow - oCase.iMinutesSinceLast * 60);
        NewJob();
        JobSettings oJob;
        oJob.Set(Id(115), Option(oCase.fColorJob ? 5970 : 5971));
        oJob.Set(Id(36), Option(oCase.fFaxJob ? 7894 : 7893));

        ObservingPresenter oPresenter(oCase.sAnswer);
        EXPECT_EQ(m_oFeature.ProcessJobAccounting(m_hdc, oJob, m_dwJob, oCase.fMayPrompt),
                  oCase.fGoesOn);
        EXPECT_EQ(oPresenter.Shown(6, 1001) != nullptr, oCase.fShown);
        bool fSent = false;
        const std::u16string sSent = ClientString(13, &fSent);
        EXPECT_EQ(fSent, oCase.pszSent != nullptr);
        if (oCase.pszSent != nullptr)
        {
            EXPECT_EQ(sSent, oCase.pszSent);
            EXPECT_EQ(RendererString(13), oCase.pszSent);
        }
        EXPECT_EQ(Remembered(Feature::kLastUserId), oCase.pszRememberedAfter);
        EXPECT_EQ(m_oFeature.GetAccountingTimeStamp(), oCase.fStampNow ? kNow : 0);
    }
}

TEST_F(JobAccountingTest, TheIdsAreStoredEncipheredAndTheAccountTypeSent)
{
    SetDeviceSettings({.iSystem = 7628, .iAccountType = 7682});
    ObservingPresenter oPresenter("6.1001 type user-7\n6.1005 type acct-9\n6.1 press\n");
    JobSettings oJob;
    ASSERT_TRUE(m_oFeature.ProcessJobAccounting(m_hdc, oJob, m_dwJob, true));
    EXPECT_EQ(ClientString(13), u"user-7");
    EXPECT_EQ(ClientString(14), u"acct-9");
    const std::u16string sRecord = ClientRecord();
    EXPECT_NE(sRecord.find(u"15"), std::u16string::npos);
    // The cache holds no id in the clear.
    for (const char16_t* psz : {Feature::kLastUserId, Feature::kLastAccountId})
    {
        const ByteBuffer o = Cached(psz);
        ASSERT_FALSE(o.empty());
        const std::string sBytes(o.begin(), o.end());
        EXPECT_EQ(sBytes.find("user-7"), std::string::npos);
        std::u16string sWide;
        for (std::size_t i = 0; i + 1 < o.size(); i += 2)
            sWide.push_back(static_cast<char16_t>(o[i] | (o[i + 1] << 8)));
        EXPECT_EQ(sWide.find(u"user-7"), std::u16string::npos);
        EXPECT_EQ(sWide.find(u"acct-9"), std::u16string::npos);
    }
    EXPECT_EQ(Remembered(Feature::kLastAccountId), u"acct-9");
    EXPECT_EQ(Cached(Feature::kTimeStamp).size(), 8u);
}

TEST_F(JobAccountingTest, ARememberedValueThatDoesNotDecipherIsIgnored)
{
    SetDeviceSettings({.pszUserId = u"cfg"});
    {
        DataCache oCache(m_hPrinter, 0xFFFFFFFF, true);
        const BYTE ab[] = {1, 2, 3, 4, 5, 6, 7, 8, 9};
        oCache.SetCachedValue(Feature::kLastUserId, ByteBuffer(ab, sizeof ab));
    }
    ObservingPresenter oPresenter("6.1 press\n");
    JobSettings oJob;
    ASSERT_TRUE(m_oFeature.ProcessJobAccounting(m_hdc, oJob, m_dwJob, false));
    EXPECT_EQ(ClientString(13), u"cfg");
}

TEST_F(JobAccountingTest, AContextTheDriverMadeItselfPassesUntouched)
{
    SetDeviceSettings({});
    for (const DWORD dwMark : {1u, 2u})
    {
        MarkDriverMadeContext(dwMark);
        ObservingPresenter oPresenter(kCancel);
        JobSettings oJob;
        EXPECT_TRUE(m_oFeature.ProcessJobAccounting(m_hdc, oJob, m_dwJob, true));
        EXPECT_EQ(oPresenter.Shown(6, 1001), nullptr);
        bool fSent = true;
        ClientString(13, &fSent);
        EXPECT_FALSE(fSent);
        EXPECT_EQ(m_oFeature.GetAccountingTimeStamp(), 0);
    }
}

TEST(JobAccountingPromptTest, ThePromptOptionAgainstTheJob)
{
    const struct
    {
        int iPrompt;
        int iEffects;  ///< 115; 0 absent
        int iMode;     ///< 143; 0 absent
        int iJobType;  ///< 36; 0 absent
        bool fPrompt;
    } aCases[] = {
        {7640, 5970, 0, 7894, false}, {7641, 5971, 6018, 0, true}, {7644, 0, 0, 0, true},
        {7644, 5971, 0, 0, false},    {7644, 0, 6018, 0, false},   {7644, 5970, 0, 7894, true},
        {7645, 5970, 0, 0, false},    {7645, 5971, 0, 7894, true}, {7647, 5971, 0, 0, false},
        {7647, 5971, 0, 7894, true},  {7647, 5970, 0, 0, true},    {7642, 5970, 0, 7894, false},
    };
    for (const auto& o : aCases)
    {
        JobSettings oJob;
        if (o.iEffects != 0)
            oJob.Set(Id(115), Option(o.iEffects));
        if (o.iMode != 0)
            oJob.Set(Id(143), Option(o.iMode));
        if (o.iJobType != 0)
            oJob.Set(Id(36), Option(o.iJobType));
        EXPECT_EQ(Feature::ShouldPromptForAccounting(o.iPrompt, oJob), o.fPrompt)
            << o.iPrompt << " " << o.iEffects << " " << o.iMode << " " << o.iJobType;
    }
}

TEST(JobAccountingPromptTest, TheProviderMakesTheFeatureInPlaceThree)
{
    DataSourceProviderWithDataSources oProvider;
    WorkflowDataSourceList vo;
    oProvider.GetDataSources(vo);
    EXPECT_NE(dynamic_cast<Feature*>(
                  oProvider.GetDataSource(DataSourceProviderWithDataSources::DS_JOB_ACCOUNTING)),
              nullptr);
}

namespace
{

FeatureIdWithContext Path(int i)
{
    return FeatureIdWithContext(FeatureId(static_cast<tagFeatureEnum>(i)));
}

/// A printer whose installable options carry an accounting system (when
/// `fAccounting`) and that takes a user id and an account id.
class AccountingPrinterSource final : public DataSource
{
public:
    explicit AccountingPrinterSource(bool fAccounting) : m_fAccounting(fAccounting) {}
    void IntegrateSourceData(SourceDataIntegratorInterfaces& oInterfaces) override
    {
        ICapabilitiesIntegrator& oCaps = oInterfaces.GetCapabilitiesIntegrator();
        FeatureIdList oJob;
        for (const int i : {926, 79, 80})
            oJob.AddFeature(static_cast<tagFeatureEnum>(i));
        oCaps.AddListOfFeaturesSupportedCapability(FeatureIdWithContext(), oJob, true);
        if (m_fAccounting)
        {
            oCaps.AddListOfFeaturesSupportedCapability(
                Path(926), FeatureId(static_cast<tagFeatureEnum>(239)), true);
            FeatureIdWithContext oSystem(FeatureId(static_cast<tagFeatureEnum>(926)));
            oSystem.PushFeature(FeatureId(static_cast<tagFeatureEnum>(239)));
            oCaps.AddOptionsCapability(oSystem,
                                       {ValueId(static_cast<tagValueEnum>(7620)),
                                        ValueId(static_cast<tagValueEnum>(7627))},
                                       false);
        }
    }
    void UpdateCurrentSettings(FeatureServices&) override {}

private:
    bool m_fAccounting;
};

}  // namespace

TEST(JobAccountingModelTest, TheAccountingSettingsComeWithAnAccountingSystem)
{
    ProductData oProduct;
    ProductStringLoader oStrings{oProduct};
    {
        AccountingPrinterSource oSource(true);
        Feature oFeature;
        oFeature.SetProductData(&oProduct);
        DataModelManager oModel(DM_MODE_DOCUMENT, CVString(), oStrings, nullptr, false, false);
        std::vector<DataSource*> vpo{&oSource, &oFeature};
        oModel.PopulateFromSourceData(vpo, false);
        FeatureServices& oServices = oModel.GetFeatureServices();
        const struct
        {
            int iFeature;
            std::vector<int> viValues;
            int iDefault;
        } aFeatures[] = {
            {240, {7640, 7641}, 7641},       {241, {7651, 7650}, 7650},
            {242, {7661, 7660}, 7660},       {243, {7671, 7670}, 7670},
            {246, {7680, 7681, 7682}, 7680}, {1010, {10095, 10096}, 10095},
        };
        for (const auto& o : aFeatures)
        {
            SCOPED_TRACE(o.iFeature);
            ASSERT_TRUE(oServices.IsFeatureSupported(Path(o.iFeature), true));
            std::vector<ValueId> vo;
            oServices.GetCapabilitiesManagerRef().GetOptions(Path(o.iFeature), vo);
            std::vector<int> vi;
            for (const ValueId& v : vo)
                vi.push_back(static_cast<int>(v.GetValueEnum()));
            std::vector<int> viExpected = o.viValues;
            if (o.iFeature == 240 && oProduct.IsColorCapable())
                viExpected.push_back(7644);  // colour prompting only on a colour printer
            EXPECT_EQ(vi, viExpected);
            EXPECT_EQ(static_cast<int>(
                          oServices.GetOptionFeature(Path(o.iFeature))->GetValue().GetValueEnum()),
                      o.iDefault);
        }
        for (const int i : {733, 746, 777, 244, 245, 1003, 1004})
            EXPECT_TRUE(oServices.IsFeatureSupported(Path(i), true)) << i;
        // No billing id, passcode or encryption on this printer.
        for (const int i : {606, 604, 605, 843, 844, 1002, 1005, 779, 780})
            EXPECT_FALSE(oServices.IsFeatureSupported(Path(i), true)) << i;
    }
    {
        // Without an accounting system nothing is added.
        AccountingPrinterSource oSource(false);
        Feature oFeature;
        oFeature.SetProductData(&oProduct);
        DataModelManager oModel(DM_MODE_DOCUMENT, CVString(), oStrings, nullptr, false, false);
        std::vector<DataSource*> vpo{&oSource, &oFeature};
        oModel.PopulateFromSourceData(vpo, false);
        for (const int i : {240, 241, 244, 245, 733})
            EXPECT_FALSE(oModel.GetFeatureServices().IsFeatureSupported(Path(i), true)) << i;
    }
}
