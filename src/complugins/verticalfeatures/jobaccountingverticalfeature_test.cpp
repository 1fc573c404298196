// Job accounting: the settings the data model gains with an accounting
// system, and the print-time hook over a real job (client job data and
// renderer items), the printer's device settings, the per-user printer cache
// and the accounting dialog worked through the presenter.
#include "complugins/verticalfeatures/jobaccountingverticalfeature.h"

#include "complugins/velkorui/printtimedialogs_testsupport.h"
#include "complugins/verticalfeatures/printtimejob_testsupport.h"
#include "complugins/workflow/datasourceproviderwithdatasources.h"
#include "datamodel/attributes/featureidlist.h"
#include "datamodel/attributes/featurepath.h"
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
#include "platform/paths/windowspath.h"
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
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace
{

using namespace DataModelIds;
using printtimedialogs::testsupport::ObservingPresenter;
using Feature = JobAccountingVerticalFeature;

// The fixed present of the fixture's clock, in seconds. A hook run that accounts a job must leave
// exactly this number as its time stamp, and earlier accountings are written as offsets from it:
// five minutes ago is 1,800,000,000 - 300 = 1,799,999,700.
constexpr std::int64_t kNow = 1'800'000'000;

// Lets the tests name features by the numbers the class's own comments use. The cast narrows to a
// WORD, so a number above 65535 would wrap into another feature.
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
    // Both overloads hand out the same list, so what a test stores with Set is what the hook reads
    // through the const reader. A feature that was not set is absent from the list, which is a
    // state the hook has to handle and several tests rely on.
    const AttributeBytesIndexedList& GetAttributeBytesIndexedListRef() const override
    {
        return m_oList;
    }
    AttributeBytesIndexedList& GetAttributeBytesIndexedListRef() override { return m_oList; }
    void Dump() const override {}
    // Stores one job setting. Tests that leave the job empty still run the hook, because with
    // prompt value 7641 the decision to ask does not depend on the job.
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
    // 7650 keeps the ids between jobs and 7651 does not. With 7651 the remembered id is not
    // proposed, so the id of the settings appears instead, and the suspend window does not spare
    // the user the dialog.
    int iSaveIds = 7650;
    // The length of the suspend window in minutes. It counts only together with the flag below: 10
    // minutes with the flag off still asks five minutes after the last accounting.
    int iSuspendMinutes = 0;
    bool fSuspendEnabled = false;
    // The ids the printer's settings propose. The hook falls back on them when nothing usable is
    // remembered, or when saving the ids is off.
    const char16_t* pszUserId = u"";
    const char16_t* pszAccountId = u"";
    int iAccountType = 7681;
    int iProductFamily = 0;  ///< 926/1022; 0: absent
};

/// A transient product of the map entries `sEntries` with the product code
/// `pszCode`.
void UseProduct(ProductData& oProduct, const char16_t* pszCode, const std::string& sEntries)
{
    // Each call writes the same map file again with other entries, so only the product made last
    // matches what is on disk. The ASSERTs leave this helper alone, not the calling test, which
    // goes on after a failure here.
    const CVString sFolder(u"C:\\AccountingProducts");
    std::filesystem::path oPath;
    ASSERT_EQ(platform::MapWindowsPath(std::u16string_view(sFolder + u"\\acct.map"), oPath), 0);
    std::filesystem::create_directories(oPath.parent_path());
    // The stream is a temporary: it is flushed and closed at the end of this statement, before the
    // product reads the folder below. Opening it this way also truncates the file, so no entry of
    // an earlier product survives. The first line carries the model name that ValidateModelInfo is
    // asked for.
    std::ofstream(oPath, std::ios::binary) << "Model: Velkor Accounting\n" << sEntries;
    // Has to come after the new map is written and before the product is initialised, since the
    // same path now holds other entries than at the previous call.
    ProductData::ResetStaticsForTesting();
    oProduct.Initialize(nullptr, CVString(pszCode), ProductData::ProductIdGiven, CVString());
    oProduct.UpdateRegistryMappings(sFolder, false);
    ASSERT_TRUE(oProduct.ValidateModelInfo(CVString(u"Accounting"), true));
}

/// The hook's table: what is remembered, the job, the dialog's answer.
class JobAccountingTest : public printtimejobtest::PrintTimeJobTest
{
protected:
    // Loads the language library once for the whole suite rather than per test. The handle is what
    // SetUp passes to the feature as the source of its texts, so it must stay loaded until the
    // last test has finished.
    static void SetUpTestSuite()
    {
        s_hLanguage = platform::LoadLibrary(u"qdlang.dll");
        ASSERT_NE(s_hLanguage, nullptr) << platform::GetLastLoadErrorText();
    }
    static void TearDownTestSuite() { platform::FreeLibrary(s_hLanguage); }

    // The base class goes first because it supplies the printer handle that Forget and SetPrinter
    // use. The cache is emptied before each test as well as after it, so an earlier run that broke
    // off cannot leave an id or a time stamp behind.
    void SetUp() override
    {
        PrintTimeJobTest::SetUp();
        Forget();
        m_oFeature.SetPrinter(m_hPrinter);
        m_oFeature.SetDialogModules(printtimedialogs::testsupport::ProgramModule(), s_hLanguage);
        // Replaces the process clock, so that time stamps can be compared for equality and the
        // suspend window does not depend on how fast the test runs.
        m_oFeature.SetClock([] { return kNow; });
    }
    // The reverse of SetUp: the cache is emptied while the printer handle of the base class still
    // stands, and only then is the base torn down.
    void TearDown() override
    {
        Forget();
        PrintTimeJobTest::TearDown();
    }

    // Deletes the eight names under which the feature remembers ids, account type, device entry
    // and time stamp. Table tests call it at the head of each case, since the hook of the case
    // before has usually stored an id and a stamp. A name added to the feature has to be added
    // here too, or it will carry over from case to case.
    void Forget()
    {
        DataCache oCache(m_hPrinter, 0xFFFFFFFF, true);
        for (const char16_t* psz :
             {Feature::kLastUserId, Feature::kLastAccountId, Feature::kLastBillingId,
              Feature::kLastUserPasscode, Feature::kLastBillingPasscode, Feature::kLastAccountType,
              Feature::kEnterAtDevice, Feature::kTimeStamp})
            oCache.DeleteCache(psz, false);
    }
    // Writes the settings to the printer itself, because the hook is given no settings of the
    // printer as an argument and reads them from the device settings. Call it before
    // ProcessJobAccounting in each case that needs other settings.
    void SetDeviceSettings(const PrinterAccounting& o)
    {
        Printer oPrinter(u"Office", true);  // writing printer data needs all access
        DeviceSettingsManager oSettings(oPrinter);
        AttributeBytesIndexedList& oList = oSettings.GetAttributeBytesIndexedListRef();
        // The installable options are one list value under 926, with 239, 593 and 1022 inside it.
        // The list is built afresh and stored whole, so leaving an entry out makes it absent
        // whatever an earlier case saved. The defaults give 239 = 7630 and 593 = 7642, with no
        // 1022.
        AttributeBytesRawList oInstalled;
        if (o.iSystem != 0)
            oInstalled.AddAttributeBytes(AttributeBytes(Id(239), Option(o.iSystem)));
        oInstalled.AddAttributeBytes(AttributeBytes(Id(593), Option(7642)));
        if (o.iProductFamily != 0)
            oInstalled.AddAttributeBytes(AttributeBytes(Id(1022), Option(o.iProductFamily)));
        oList.SetAttributeBytes(Id(926), AttributeBytesListValue(1, oInstalled));
        // An absent prompt option is written as an empty option value instead of being skipped.
        // Skipping it would make the case depend on what had been saved under 240 before.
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
        // Without the save the changes would stay in this manager's list and the hook would work
        // with the settings stored earlier.
        ASSERT_TRUE(oSettings.SaveUpdatedAttributeBytesIndexedList());
    }
    // Starts a document on the fixture's device context and keeps its job number for the hook.
    // StartDocW returns a number above 0 on success. Tests that run the hook once per table case
    // start a job for each, so that the parameters of one case are not found in the next.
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
        // Opened with the same arguments as in Forget, so both see the same entries. A name that
        // is not in the cache leaves the buffer empty, which the callers read as nothing
        // remembered.
        DataCache oCache(m_hPrinter, 0xFFFFFFFF, true);
        ByteBuffer o;
        oCache.GetCachedBytesValue(pszName, o, nullptr);
        return o;
    }
    // Gives the clear text of a remembered id, or an empty text when the name is absent. An
    // expected value of u"" in the tables therefore covers a name that was not stored as well as
    // an id stored empty.
    std::u16string Remembered(const char16_t* pszName)
    {
        const ByteBuffer o = Cached(pszName);
        if (o.empty())
            return u"";
        const DataEncrypter oEncrypter;
        // The text is copied within the same expression, since the view is only good as long as
        // the deciphered result it points into.
        return std::u16string(DataEncrypter::DecryptString(o).GetView());
    }

    // Static because the suite's set-up and tear-down are static; inline so that it can be defined
    // in the class.
    static inline HINSTANCE s_hLanguage = nullptr;
    Feature m_oFeature;
};

// A script for the presenter, one step per line as dialog.control and an action. Answer("ann")
// gives "6.1001 type ann" and then "6.1 press": the user id goes into control 1001 of dialog 6 and
// control 1 accepts the dialog.
std::string Answer(const std::string& sUserId)
{
    return "6.1001 type " + sUserId + "\n6.1 press\n";
}
// Control 2 dismisses the dialog, upon which the hook returns false and the job stops.
const std::string kCancel = "6.2 press\n";

}  // namespace

// Runs the whole hook once per row: settings and cache are prepared, a job is started, the
// scripted dialog is answered, and then the return value, the dialog, the sent parameter, the
// remembered id and the time stamp are compared. The rows differ from the default settings only in
// what they name, so a failing row points at one condition.
TEST_F(JobAccountingTest, TheHookAsksRemembersAndSendsAsTheSettingsSay)
{
    const struct
    {
        const char* pszCase;
        PrinterAccounting oPrinter;
        bool fColorJob;
        bool fFaxJob;
        int iMinutesSinceLast;  ///< -1: no earlier accounting
        // Null stores nothing, so the names stay absent. Any other text is stored through the
        // feature before the hook runs, together with an account type index.
        const char16_t* pszRemembered;
        bool fMayPrompt;
        // Given also in most rows where no dialog is expected. If one were shown after all, it
        // would be answered with another id than the expected one, and both the check on the
        // dialog and the one on the sent id would fail.
        std::string sAnswer;
        // What follows.
        bool fShown;
        bool fGoesOn;
        // Null also covers an empty id: in the row of the monochrome print job with prompt 7647
        // nobody is asked and no id is known, so parameter 13 is missing although the job counts
        // as accounted and gets its stamp.
        const char16_t* pszSent;  ///< parameter 13; null: none
        const char16_t* pszRememberedAfter;
        // The stamp is renewed when the job goes through the accounting, asked or not. In the rows
        // without a system a stamp of one minute ago (kNow - 60) is written first and 0 is
        // expected afterwards, so the hook must drop an existing stamp there and not merely leave
        // it alone. A cancelled dialog sets none either.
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
    // One feature object serves all rows, so whatever a row needs must come from the cache, the
    // settings and the job set up below.
    for (const auto& oCase : aCases)
    {
        SCOPED_TRACE(oCase.pszCase);
        Forget();
        SetDeviceSettings(oCase.oPrinter);
        if (oCase.pszRemembered != nullptr)
        {
            // The id is stored with the feature's own function, so it is enciphered as the hook
            // expects to find it. Writing the plain text into the cache would make it a value that
            // does not decipher.
            printtimedialogs::AccountingDialogData oRemembered;
            oRemembered.sUserId = oCase.pszRemembered;
            oRemembered.iAccountTypeIndex = 2;
            m_oFeature.RememberAccountingIds(oRemembered);
        }
        // Minutes become seconds: 5 gives a stamp 300 seconds back, inside a window of 10 minutes
        // (600 seconds), while 11 gives 660 and lies outside it. With -1 no stamp exists and the
        // hook reads 0.
        if (oCase.iMinutesSinceLast >= 0)
            m_oFeature.SetAccountingTimeStamp(kNow - std::int64_t{oCase.iMinutesSinceLast} * 60);
        NewJob();
        JobSettings oJob;
        // 5970 stands for a colour job and 5971 for a monochrome one, which decides prompts 7644
        // and 7647. The job type below does the same for fax: 7894 is a fax job, 7893 a print job.
        oJob.Set(Id(115), Option(oCase.fColorJob ? 5970 : 5971));
        oJob.Set(Id(36), Option(oCase.fFaxJob ? 7894 : 7893));

        // Must exist before the hook runs, as it works the dialog the hook shows. It lives for one
        // row only, so what it has seen belongs to this row.
        ObservingPresenter oPresenter(oCase.sAnswer);
        EXPECT_EQ(m_oFeature.ProcessJobAccounting(m_hdc, oJob, m_dwJob, oCase.fMayPrompt),
                  oCase.fGoesOn);
        // The user id control stands for the dialog: Shown gives null when dialog 6 did not come
        // up.
        EXPECT_EQ(oPresenter.Shown(6, 1001) != nullptr, oCase.fShown);
        bool fSent = false;
        // The flag tells a parameter that was not written from one written with an empty text; the
        // returned string alone would be empty in both cases.
        const std::u16string sSent = ClientString(13, &fSent);
        EXPECT_EQ(fSent, oCase.pszSent != nullptr);
        if (oCase.pszSent != nullptr)
        {
            EXPECT_EQ(sSent, oCase.pszSent);
            // The same id has to reach the renderer as well as the client job data.
            EXPECT_EQ(RendererString(13), oCase.pszSent);
        }
        EXPECT_EQ(Remembered(Feature::kLastUserId), oCase.pszRememberedAfter);
        EXPECT_EQ(m_oFeature.GetAccountingTimeStamp(), oCase.fStampNow ? kNow : 0);
    }
}

// Three things must come together for a fax job to go without accounting: a listed product code,
// family 10648 and the job type fax. The last three rows each take away one of them and expect the
// usual dialog. The second row shows that the codes are compared without regard to case and that
// the blank after the comma in the list does no harm.
TEST_F(JobAccountingTest, TheListedProductsSendFaxJobsOfTheMfpFamilyWithoutAccounting)
{
    const struct
    {
        const char* pszCase;
        const char16_t* pszCode;
        int iFamily;
        bool fFaxJob;
        bool fAccounted;
    } aCases[] = {
        {"listed, MFP family, fax job", u"VK7001", 10648, true, false},
        {"listed in another case, MFP family, fax job", u"vk7002", 10648, true, false},
        {"listed, MFP family, print job", u"VK7001", 10648, false, true},
        {"listed, no family, fax job", u"VK7001", 0, true, true},
        {"not listed, MFP family, fax job", u"VK7003", 10648, true, true},
    };
    for (const auto& c : aCases)
    {
        SCOPED_TRACE(c.pszCase);
        ProductData oProduct;
        UseProduct(oProduct, c.pszCode, "ACCOUNTINGFAXEXEMPTPRODUCTS: VK7001, VK7002\n");
        // The feature keeps the bare pointer, and the product lives only until the end of this
        // pass. Each pass therefore sets its own product before the hook runs.
        m_oFeature.SetProductData(&oProduct);
        Forget();
        SetDeviceSettings({.iProductFamily = c.iFamily});
        NewJob();
        JobSettings oJob;
        oJob.Set(Id(36), Option(c.fFaxJob ? 7894 : 7893));
        ObservingPresenter oPresenter(Answer("ann"));
        // The job goes on in all rows, exempt or not, so the return value does not tell them
        // apart. The dialog, parameter 13 and the time stamp below do.
        EXPECT_TRUE(m_oFeature.ProcessJobAccounting(m_hdc, oJob, m_dwJob, true));
        EXPECT_EQ(oPresenter.Shown(6, 1001) != nullptr, c.fAccounted);
        bool fSent = false;
        ClientString(13, &fSent);
        EXPECT_EQ(fSent, c.fAccounted);
        EXPECT_EQ(m_oFeature.GetAccountingTimeStamp(), c.fAccounted ? kNow : 0);
    }
    // The last product of the loop is gone by now, while the feature lives on until the fixture is
    // destroyed, so its pointer is taken back.
    m_oFeature.SetProductData(nullptr);
}

TEST_F(JobAccountingTest, TheListedProductsOfTheMorvaneFamilyTakeShortIds)
{
    // A remembered user id of 20 characters fits a long id (32) but not a
    // short one (12): the dialog then shows it emptied.
    const std::u16string sLongId = u"user-id-of-twenty-ch";
    // Both products get the same map entries and the same controller family. Only the code
    // decides: VK7101 is in the list and takes short ids, VK7103 is not and keeps the long ones.
    for (const auto& [pszCode, fLong] : {std::pair{u"VK7101", false}, std::pair{u"VK7103", true}})
    {
        SCOPED_TRACE(fLong ? "not listed" : "listed");
        ProductData oProduct;
        UseProduct(oProduct, pszCode,
                   "CONTROLLERFAMILY: M\nACCOUNTINGSHORTIDPRODUCTS: VK7101, VK7102\n");
        m_oFeature.SetProductData(&oProduct);
        Forget();
        // With system 7621 the hook shows dialog 1 instead of dialog 6, so the script and the
        // checks of this test address dialog 1.
        SetDeviceSettings({.iSystem = 7621});
        printtimedialogs::AccountingDialogData oRemembered;
        oRemembered.sUserId = CVString(sLongId);
        m_oFeature.RememberAccountingIds(oRemembered);
        NewJob();
        JobSettings oJob;
        // Cancelling is enough, since the test looks only at what the dialog proposed. It also
        // explains the expected false of the hook.
        ObservingPresenter oPresenter("1.2 press\n");
        EXPECT_FALSE(m_oFeature.ProcessJobAccounting(m_hdc, oJob, m_dwJob, true));
        const auto* poUserId = oPresenter.Shown(1, 1001);
        ASSERT_NE(poUserId, nullptr);
        EXPECT_EQ(poUserId->sText, fLong ? sLongId : u"");
    }
    m_oFeature.SetProductData(nullptr);
}

// Follows two ids through the hook: typed into the dialog, sent in the clear as parameters 13 and
// 14, and kept enciphered in the per-user cache. The raw cache bytes are searched, because reading
// them through the feature would decipher them and prove nothing.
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
        // The search is made twice, as the ids could lie in the cache as single bytes or as
        // UTF-16. This is the narrow form; the loop below builds the wide one.
        const std::string sBytes(o.begin(), o.end());
        EXPECT_EQ(sBytes.find("user-7"), std::string::npos);
        std::u16string sWide;
        // Joins two bytes into one UTF-16 unit, low byte first: 0x75 and 0x00 give u'u'. The
        // condition i + 1 < size leaves out a last odd byte, which would otherwise be paired with
        // one beyond the buffer.
        for (std::size_t i = 0; i + 1 < o.size(); i += 2)
            sWide.push_back(static_cast<char16_t>(o[i] | (o[i + 1] << 8)));
        EXPECT_EQ(sWide.find(u"user-7"), std::u16string::npos);
        EXPECT_EQ(sWide.find(u"acct-9"), std::u16string::npos);
    }
    EXPECT_EQ(Remembered(Feature::kLastAccountId), u"acct-9");
    // The time stamp is kept as the eight bytes of a 64-bit integer, not as text.
    EXPECT_EQ(Cached(Feature::kTimeStamp).size(), 8u);
}

// A cache entry can hold bytes the encrypter did not make. RecallAccountingIds must then leave the
// id of the record as it is, so the id of the printer's settings, here "cfg", is sent and the job
// goes on.
TEST_F(JobAccountingTest, ARememberedValueThatDoesNotDecipherIsIgnored)
{
    SetDeviceSettings({.pszUserId = u"cfg"});
    {
        // The braces end the life of this cache object before the hook opens the cache on its own.
        DataCache oCache(m_hPrinter, 0xFFFFFFFF, true);
        const BYTE ab[] = {1, 2, 3, 4, 5, 6, 7, 8, 9};
        oCache.SetCachedValue(Feature::kLastUserId, ByteBuffer(ab, sizeof ab));
    }
    ObservingPresenter oPresenter("6.1 press\n");
    JobSettings oJob;
    // Called with false for fMayPrompt, so no dialog comes between: what is sent is exactly what
    // the settings and the recall produced.
    ASSERT_TRUE(m_oFeature.ProcessJobAccounting(m_hdc, oJob, m_dwJob, false));
    EXPECT_EQ(ClientString(13), u"cfg");
}

// The hook must leave early for a context with such a mark, although the default settings would
// ask for each job. Marks 1 and 2 are both tried because any value other than 0 counts.
TEST_F(JobAccountingTest, AContextTheDriverMadeItselfPassesUntouched)
{
    SetDeviceSettings({});
    for (const DWORD dwMark : {1u, 2u})
    {
        MarkDriverMadeContext(dwMark);
        // The script cancels, so a dialog shown by mistake would also turn the return value to
        // false and fail the check below.
        ObservingPresenter oPresenter(kCancel);
        JobSettings oJob;
        EXPECT_TRUE(m_oFeature.ProcessJobAccounting(m_hdc, oJob, m_dwJob, true));
        EXPECT_EQ(oPresenter.Shown(6, 1001), nullptr);
        // Starts as true, so the check passes only if ClientString really reports the parameter as
        // missing.
        bool fSent = true;
        ClientString(13, &fSent);
        EXPECT_FALSE(fSent);
        EXPECT_EQ(m_oFeature.GetAccountingTimeStamp(), 0);
    }
}

// Checks the decision on its own; the function is static and needs neither printer nor dialog. For
// 7644 a job counts as colour unless something says it is monochrome: with both settings absent it
// asks, while either 115 = 5971 or 143 = 6018 stops it. 7647 asks if colour or fax holds, and 7640
// and 7642 do not ask even for a colour fax job.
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
        // A 0 in the table leaves the setting out of the job altogether, which is not the same as
        // storing a value 0.
        if (o.iEffects != 0)
            oJob.Set(Id(115), Option(o.iEffects));
        if (o.iMode != 0)
            oJob.Set(Id(143), Option(o.iMode));
        if (o.iJobType != 0)
            oJob.Set(Id(36), Option(o.iJobType));
        // The numbers of the row are added to the message, as the rows have no name to trace.
        EXPECT_EQ(Feature::ShouldPromptForAccounting(o.iPrompt, oJob), o.fPrompt)
            << o.iPrompt << " " << o.iEffects << " " << o.iMode << " " << o.iJobType;
    }
}

// The document events find the feature by its place in the provider's list, so the place must hold
// this very type. The cast gives null for another data source, and for an empty place as well.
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

using featurepath::Path;

/// A printer whose installable options carry an accounting system (when
/// `fAccounting`) and that takes a user id and an account id.
class AccountingPrinterSource final : public DataSource
{
public:
    explicit AccountingPrinterSource(bool fAccounting) : m_fAccounting(fAccounting) {}
    // Declares 926, 79 and 80 at the top level in both variants. Without accounting, 926 is still
    // there but has no 239 beneath it, so the test shows that the feature looks for the accounting
    // system and not merely for installable options.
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
                Path(926), FeatureId(FEAT_VDRV_DEV_JOB_ACCOUNTING_SYSTEM_SELECTION), true);
            // A nested feature is addressed by its parent first and the feature itself pushed on
            // after it, giving the path 926/239 whose values are listed below.
            FeatureIdWithContext oSystem{FeatureId(FEAT_INSTALLABLE_OPTIONS_ACTUAL_COL)};
            oSystem.PushFeature(FeatureId(FEAT_VDRV_DEV_JOB_ACCOUNTING_SYSTEM_SELECTION));
            oCaps.AddOptionsCapability(oSystem,
                                       {ValueId(VAL_VDRV_DEV_JOB_ACCOUNTING_SYSTEM_SELECTION_NONE),
                                        ValueId(VAL_ACCOUNTING_TULLIS_ALL)},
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
        // The sources are declared before the model and so are destroyed after it, since the model
        // is given only their bare pointers.
        AccountingPrinterSource oSource(true);
        Feature oFeature;
        oFeature.SetProductData(&oProduct);
        DataModelManager oModel(DM_MODE_DOCUMENT, CVString(), oStrings, nullptr, false, false);
        // The printer's source stands before the feature, which adds its settings only when
        // 926/239 is supported.
        std::vector<DataSource*> vpo{&oSource, &oFeature};
        oModel.PopulateFromSourceData(vpo, false);
        FeatureServices& oServices = oModel.GetFeatureServices();
        // The values are compared as whole lists, so their order counts too. The default need not
        // be the first: 241 lists 7651 before 7650 and starts with 7650.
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
            vi.reserve(vo.size());
            for (const ValueId& v : vo)
                vi.push_back(static_cast<int>(v.GetValueEnum()));
            std::vector<int> viExpected = o.viValues;
            // The product here has no map entries of its own, so the expectation asks it for its
            // colour capability instead of fixing an answer.
            if (o.iFeature == 240 && oProduct.IsColorCapable())
                viExpected.push_back(7644);  // colour prompting only on a colour printer
            EXPECT_EQ(vi, viExpected);
            EXPECT_EQ(static_cast<int>(
                          oServices.GetOptionFeature(Path(o.iFeature))->GetValue().GetValueEnum()),
                      o.iDefault);
        }
        // The two ids 244 and 245 are there because the source declares 79 and 80. The features
        // refused below belong to abilities this source does not declare.
        for (const int i : {733, 746, 777, 244, 245, 1003, 1004})
            EXPECT_TRUE(oServices.IsFeatureSupported(Path(i), true)) << i;
        // No billing id, passcode or encryption on this printer.
        for (const int i : {606, 604, 605, 843, 844, 1002, 1005, 779, 780})
            EXPECT_FALSE(oServices.IsFeatureSupported(Path(i), true)) << i;
    }
    {
        // Without an accounting system nothing is added.
        AccountingPrinterSource oSource(false);
        // The same product with a source that lacks 239. The feature takes part in the population
        // but must add nothing, so even the plain prompt option is unsupported.
        Feature oFeature;
        oFeature.SetProductData(&oProduct);
        DataModelManager oModel(DM_MODE_DOCUMENT, CVString(), oStrings, nullptr, false, false);
        std::vector<DataSource*> vpo{&oSource, &oFeature};
        oModel.PopulateFromSourceData(vpo, false);
        for (const int i : {240, 241, 244, 245, 733})
            EXPECT_FALSE(oModel.GetFeatureServices().IsFeatureSupported(Path(i), true)) << i;
    }
}

namespace
{

// Builds the path of a feature below the installable options: InstalledPath(239) is 926/239.
// Path(239) would mean a feature at the top level and miss it.
FeatureIdWithContext InstalledPath(int i)
{
    FeatureIdWithContext oPath{FeatureId(FEAT_INSTALLABLE_OPTIONS_ACTUAL_COL)};
    oPath.PushFeature(FeatureId(static_cast<tagFeatureEnum>(i)));
    return oPath;
}

ValueId V(int i)
{
    return ValueId(static_cast<tagValueEnum>(i));
}

/// A printer whose installable options carry the accounting system, the
/// actual system the printer reports and fax out, with a device connection
/// and enciphered passcodes.
class CustomPromptPrinterSource final : public DataSource
{
public:
    // The two arguments become the defaults of 926/239 and 926/266, so a test chooses the state in
    // which the model is populated. Fax out is 7921 when installed and 7920 when not.
    CustomPromptPrinterSource(int iSystem, int iFaxOut) : m_iSystem(iSystem), m_iFaxOut(iFaxOut) {}
    void IntegrateSourceData(SourceDataIntegratorInterfaces& oInterfaces) override
    {
        ICapabilitiesIntegrator& oCaps = oInterfaces.GetCapabilitiesIntegrator();
        FeatureIdList oJob;
        // Beyond the ids the simpler source declares, this one brings the passcode features and
        // the device connection, on which the encryption constraints and the copying of the actual
        // system depend.
        for (const int i : {926, 79, 80, 847, 848, 852, 849, 421})
            oJob.AddFeature(static_cast<tagFeatureEnum>(i));
        oCaps.AddListOfFeaturesSupportedCapability(FeatureIdWithContext(), oJob, true);
        FeatureIdList oInstalled;
        for (const int i : {239, 938, 266})
            oInstalled.AddFeature(static_cast<tagFeatureEnum>(i));
        oCaps.AddListOfFeaturesSupportedCapability(Path(926), oInstalled, true);
        // The chosen system and the actual one get the same four values, so a copied actual system
        // is a value that the selection offers.
        const std::vector<ValueId> voSystems{
            V(VAL_VDRV_DEV_JOB_ACCOUNTING_SYSTEM_SELECTION_NONE),
            V(VAL_VDRV_DEV_JOB_ACCOUNTING_SYSTEM_SELECTION_STANDARD), V(VAL_NETWORK),
            V(VAL_ACCOUNTING_TULLIS_ALL)};
        oCaps.AddOptionsCapability(InstalledPath(239), voSystems, false);
        oCaps.AddOptionsCapability(InstalledPath(938), voSystems, false);
        oCaps.AddOptionsCapability(InstalledPath(266),
                                   {V(VAL_INSTALLABLE_FAX_OUT_ACTUAL_NOT_INSTALLED),
                                    V(VAL_INSTALLABLE_FAX_OUT_ACTUAL_INSTALLED)},
                                   false);
        oCaps.AddOptionsCapability(
            Path(421),
            {V(VAL_DEVICE_CONNECTION_NONE), V(VAL_DEVICE_CONNECTION_CONNECTED),
             V(VAL_DEVICE_CONNECTION_CONNECTED_WITH_DATA)},
            false);
        for (const int i : {848, 849})
            oCaps.AddOptionsCapability(
                Path(i),
                {V(VAL_JOB_ORIGINATING_USER_PASSWORD_ENCRYPTION_NONE), V(VAL_VELKOR_SIMPLE_1)},
                false);
        // These are the values the model starts from. The actual system starts as none while the
        // device is connected; a test that wants the copy made sets 938 itself later, since it is
        // the change that sets it off.
        Settings& oDefaults = oInterfaces.GetAdvancedDefaultSettingsInterface().GetSettings(
            DEFAULT_SETTINGS_STANDARD);
        oDefaults.SetOptionValue(InstalledPath(239), V(m_iSystem));
        oDefaults.SetOptionValue(InstalledPath(938),
                                 V(VAL_VDRV_DEV_JOB_ACCOUNTING_SYSTEM_SELECTION_NONE));
        oDefaults.SetOptionValue(InstalledPath(266), V(m_iFaxOut));
        oDefaults.SetOptionValue(Path(421), V(VAL_DEVICE_CONNECTION_CONNECTED));
        oDefaults.SetOptionValue(Path(848), V(VAL_VELKOR_SIMPLE_1));
        oDefaults.SetOptionValue(Path(849), V(VAL_VELKOR_SIMPLE_1));
    }
    void UpdateCurrentSettings(FeatureServices&) override {}

private:
    int m_iSystem;
    int m_iFaxOut;
};

/// The data model of that printer with the accounting feature.
class AccountingModel
{
public:
    // Members are built in the order of their declaration, whatever the order here. The model
    // comes last and is therefore destroyed first, while the feature, the strings and the source
    // it was given still exist. The product is the caller's and must outlive this object.
    AccountingModel(ProductData& oProduct, int iSystem, int iFaxOut = 7921,
                    DataModelModeEnum eMode = DM_MODE_DOCUMENT)
        : m_oStrings(oProduct),
          m_oSource(iSystem, iFaxOut),
          m_oModel(eMode, CVString(), m_oStrings, nullptr, false, false)
    {
        // The product must be set before the population, because the feature asks it which
        // prompts, colour and fax it allows while adding its settings.
        m_oFeature.SetProductData(&oProduct);
        std::vector<DataSource*> vpo{&m_oSource, &m_oFeature};
        m_oModel.PopulateFromSourceData(vpo, false);
    }
    FeatureServices& Services() { return m_oModel.GetFeatureServices(); }
    // Gives the values the prompt option offers at the moment, in the order the model holds them.
    // Read it again after each change, as the notifications add and withdraw values.
    std::vector<int> Prompts()
    {
        std::vector<ValueId> vo;
        Services().GetCapabilitiesManagerRef().GetOptions(Path(240), vo);
        std::vector<int> vi;
        vi.reserve(vo.size());
        for (const ValueId& v : vo)
            vi.push_back(static_cast<int>(v.GetValueEnum()));
        return vi;
    }
    int Option(const FeatureIdWithContext& oPath)
    {
        return static_cast<int>(Services().GetOptionFeature(oPath)->GetValue().GetValueEnum());
    }
    // Sets the value through the feature reference, as a change of the current settings, so the
    // feature's observers get to react. The tests check the effects directly after this call.
    void SetOption(const FeatureIdWithContext& oPath, int i)
    {
        Services().GetOptionFeature(oPath)->SetValue(V(i));
    }
    // Starts as false and accepts an unsupported feature, so a prompt without a value reads as
    // turned off.
    bool Boolean(int i)
    {
        bool f = false;
        Services().GetBooleanFeature(Path(i))->GetValue(f, FeatureRef::UNSUPPORTED_FEATURE_ACCEPT);
        return f;
    }
    void SetBoolean(int i, bool f) { Services().GetBooleanFeature(Path(i))->SetValue(f); }

    Feature m_oFeature;

private:
    ProductStringLoader m_oStrings;
    CustomPromptPrinterSource m_oSource;
    DataModelManager m_oModel;
};

// Colour and fax are both allowed here, so that the tables can trace an absent prompt value to the
// allowed prompts, the system or the fax-out option and not to the product's abilities.
constexpr const char* kColorFaxProduct = "COLORCAPABLE: Color\nLANFAX: yes\n";

}  // namespace

// With code 9 in force a value is offered exactly while its custom prompt is on. Otherwise the
// prompts the product allows decide, and turning the custom prompt on or off changes nothing.
// Which entry brings code 9 into force depends on the system: VSA serves 7621 but VNA does not,
// VNA serves 7622, and CODE9 has no effect with 7620.
TEST(JobAccountingModelTest, ACustomPromptOffersItsPromptValueAsTheProductAllows)
{
    // The prompt values once a custom prompt is turned on, then off again,
    // with the prompt option on that value meanwhile.
    const struct
    {
        const char* pszCase;
        const char* pszPrompts;  ///< ACCOUNTINGPROMPTS
        int iSystem;
        int iFaxOut;
        int iCustom;  ///< 778, 779 or 780
        bool fOfferedWhenOn;
        bool fOfferedWhenOff;
    } aCases[] = {
        {"code 9: colour follows its prompt", "CODE9", 7627, 7921, 778, true, false},
        {"code 9: fax follows its prompt", "CODE9", 7627, 7921, 779, true, false},
        {"code 9: both follow their prompt", "CODE9", 7627, 7921, 780, true, false},
        {"code 9, fax out not installed: never fax", "CODE9", 7627, 7920, 779, false, false},
        {"code 9, fax out not installed: never both", "CODE9", 7627, 7920, 780, false, false},
        {"code 9 without a system: as the product's prompts", "CODE9", 7620, 7921, 778, false,
         false},
        {"standard system with VSA code 9", "VSA", 7621, 7921, 778, true, false},
        {"standard system without VSA: as the product's prompts", "VNA", 7621, 7921, 778, false,
         false},
        {"network system with VNA code 9", "VNA", 7622, 7921, 779, true, false},
        {"VBDS prompting counts for every system", "VBDS", 7622, 7921, 780, true, false},
        {"no code 9, colour prompts allowed: always colour", "color", 7627, 7921, 778, true, true},
        {"no code 9, fax prompts allowed: always fax", "fax", 7627, 7921, 779, true, true},
        {"no code 9, colour prompts allowed: both too", "color", 7627, 7921, 780, true, true},
        {"no code 9, colour prompts allowed: no fax", "color", 7627, 7921, 779, false, false},
        {"no prompts at all", "none", 7627, 7921, 778, false, false},
    };
    for (const auto& c : aCases)
    {
        SCOPED_TRACE(c.pszCase);
        ProductData oProduct;
        UseProduct(oProduct, u"VK7001",
                   std::string(kColorFaxProduct) + "ACCOUNTINGPROMPTS: " + c.pszPrompts + "\n");
        AccountingModel oModel(oProduct, c.iSystem, c.iFaxOut);
        // Each custom prompt governs one value of the prompt option: 778 governs 7644, 779 governs
        // 7645, and the combined 780 governs 7647.
        const int iValue = c.iCustom == 778 ? 7644 : c.iCustom == 779 ? 7645 : 7647;
        const auto Offered = [&]
        {
            const std::vector<int> vi = oModel.Prompts();
            return std::find(vi.begin(), vi.end(), iValue) != vi.end();
        };
        ASSERT_TRUE(oModel.Services().IsFeatureSupported(Path(c.iCustom), true));
        oModel.SetBoolean(c.iCustom, true);
        EXPECT_EQ(Offered(), c.fOfferedWhenOn);
        // Puts the prompt option on the value that is about to be withdrawn, so that the check
        // further down sees it sent back to 7641. Where the value was not offered, the option
        // simply remains at that default.
        if (Offered())
            oModel.SetOption(Path(240), iValue);
        oModel.SetBoolean(c.iCustom, false);
        EXPECT_EQ(Offered(), c.fOfferedWhenOff);
        if (!c.fOfferedWhenOff)
        {
            EXPECT_EQ(oModel.Option(Path(240)), 7641);  // back to its default
        }
        // Whatever is offered keeps its order.
        const std::vector<int> vi = oModel.Prompts();
        // Values come and go one at a time, so a value put back must be inserted in its place and
        // not appended.
        EXPECT_TRUE(std::is_sorted(vi.begin(), vi.end()));
        // Stops the test here if the list is too short, since the two lines below index into it.
        ASSERT_GE(vi.size(), 2u);
        EXPECT_EQ(vi[0], 7640);
        EXPECT_EQ(vi[1], 7641);
    }
}

// The custom prompts stay on throughout while the options they depend on change. The offered
// values must follow a change of the fax-out option or of the system by themselves, without a
// custom prompt being touched again.
TEST(JobAccountingModelTest, TheSystemAndFaxOutRecheckTheCustomPrompts)
{
    ProductData oProduct;
    UseProduct(oProduct, u"VK7001", std::string(kColorFaxProduct) + "ACCOUNTINGPROMPTS: CODE9\n");
    AccountingModel oModel(oProduct, 7627);
    for (const int i : {778, 779, 780})
        oModel.SetBoolean(i, true);
    oModel.SetOption(Path(240), 7645);
    EXPECT_EQ(oModel.Prompts(), (std::vector<int>{7640, 7641, 7644, 7645, 7647}));
    // An empty user id is no fixed one: the user may edit it.
    EXPECT_EQ(oModel.Option(Path(1010)), 10095);

    // Fax out taken out: neither fax value stays, the prompt option leaves it.
    oModel.SetOption(InstalledPath(266), 7920);
    EXPECT_EQ(oModel.Prompts(), (std::vector<int>{7640, 7641, 7644}));
    EXPECT_EQ(oModel.Option(Path(240)), 7641);
    oModel.SetOption(InstalledPath(266), 7921);
    EXPECT_EQ(oModel.Prompts(), (std::vector<int>{7640, 7641, 7644, 7645, 7647}));

    // No accounting system: the product allows no colour or fax prompts.
    oModel.SetOption(InstalledPath(239), 7620);
    EXPECT_EQ(oModel.Prompts(), (std::vector<int>{7640, 7641}));
}

TEST(JobAccountingModelTest, TurningTheCustomPromptOffClearsTheThreePrompts)
{
    for (const char* pszPrompts : {"CODE9", "color,fax"})
    {
        SCOPED_TRACE(pszPrompts);
        ProductData oProduct;
        UseProduct(oProduct, u"VK7001",
                   std::string(kColorFaxProduct) + "ACCOUNTINGPROMPTS: " + pszPrompts + "\n");
        AccountingModel oModel(oProduct, 7627);
        // Turned on first, so that setting it to false below is a real change that the feature is
        // notified of.
        oModel.SetBoolean(777, true);
        for (const int i : {778, 779, 780})
            oModel.SetBoolean(i, true);
        // With CODE9 this turns 778, 779 and 780 off. With "color,fax" the three prompts do not
        // control what is offered, and they keep their values.
        oModel.SetBoolean(777, false);
        // Only a product with code 9 prompting clears them.
        const bool fCleared = std::string(pszPrompts) == "CODE9";
        for (const int i : {778, 779, 780})
            EXPECT_EQ(oModel.Boolean(i), !fCleared) << i;
    }
}

// The copy from 926/938 to 926/239 needs both a connected device, 8201 or 8202, and a VBDS_SUPPORT
// entry with a text in it. An entry that holds only a blank counts as missing. In the other rows
// the selection keeps its 7621.
TEST(JobAccountingModelTest, TheActualSystemIsCopiedForADirectlyConnectedPrinter)
{
    const struct
    {
        const char* pszCase;
        const char* pszVbds;  ///< VBDS_SUPPORT; null: absent
        int iConnection;
        int iExpected;
    } aCases[] = {
        {"connected", "yes", 8201, 7627},        {"connected with data", "yes", 8202, 7627},
        {"not connected", "yes", 8200, 7621},    {"no VBDS support", nullptr, 8201, 7621},
        {"blank VBDS support", " ", 8201, 7621},
    };
    for (const auto& c : aCases)
    {
        SCOPED_TRACE(c.pszCase);
        ProductData oProduct;
        std::string sEntries = kColorFaxProduct;
        if (c.pszVbds != nullptr)
            sEntries += std::string("VBDS_SUPPORT: ") + c.pszVbds + "\n";
        UseProduct(oProduct, u"VK7001", sEntries);
        AccountingModel oModel(oProduct, 7621);
        // The order matters: the connection and a known selection are set first, and the actual
        // system last, so that its change meets the conditions of the row and the result can be
        // told from the starting value.
        oModel.SetOption(Path(421), c.iConnection);
        oModel.SetOption(InstalledPath(239), 7621);
        oModel.SetOption(InstalledPath(938), 7627);
        EXPECT_EQ(oModel.Option(InstalledPath(239)), c.iExpected);
    }
}

namespace
{

/// Whether the current settings hold a value of `iFeature`.
bool Specified(AccountingModel& oModel, int iFeature)
{
    // The answer is whether GetValue succeeded; the value itself is not looked at. A plain Option
    // call could not show that a supported feature holds no value.
    ValueId o;
    return oModel.Services()
        .GetOptionFeature(Path(iFeature))
        ->GetValue(o, FeatureRef::UNSUPPORTED_FEATURE_ACCEPT);
}

}  // namespace

TEST(JobAccountingModelTest, TheConstraintEngineLeavesTheEncryptionUnspecifiedWithoutASystem)
{
    ProductData oProduct;
    UseProduct(oProduct, u"VK7001", kColorFaxProduct);
    {
        // Populated without a system: the engine's first run clears both.
        AccountingModel oModel(oProduct, 7620);
        for (const int i : {843, 844})
        {
            // The features must be supported and yet hold no value. Without this check an
            // unsupported feature would pass the test below as unspecified too.
            ASSERT_TRUE(oModel.Services().IsFeatureSupported(Path(i), true)) << i;
            EXPECT_FALSE(Specified(oModel, i)) << i;
        }
    }
    {
        // With a system both take the passcode encryption's default; the
        // system taken away clears them.
        AccountingModel oModel(oProduct, 7627);
        for (const int i : {843, 844})
        {
            EXPECT_TRUE(Specified(oModel, i)) << i;
            EXPECT_EQ(oModel.Option(Path(i)), 8795) << i;
        }
        oModel.SetOption(InstalledPath(239), 7620);
        for (const int i : {843, 844})
            EXPECT_FALSE(Specified(oModel, i)) << i;
    }
}

// The passcode encryption belongs to the device settings: in the device
// settings' model the system chosen again gives both a value again (the
// constraint whose target is "not unspecified"). A document's model holds
// them as they come from the device settings, and its engine leaves them be.
TEST(JobAccountingModelTest, InTheDeviceSettingsASystemChosenAgainSpecifiesTheEncryption)
{
    ProductData oProduct;
    UseProduct(oProduct, u"VK7001", kColorFaxProduct);
    // Starts without a system, so both encryptions begin without a value, and the mode differs
    // from the default that the other tests use.
    AccountingModel oModel(oProduct, 7620, 7921, DM_MODE_DEVICE);
    oModel.SetOption(InstalledPath(239), 7627);
    for (const int i : {843, 844})
    {
        EXPECT_TRUE(Specified(oModel, i)) << i;
        const int iValue = oModel.Option(Path(i));
        // Either value will do: the constraint asks only that the feature be specified, not which
        // value it takes.
        EXPECT_TRUE(iValue == 8790 || iValue == 8795) << iValue;
    }
}

// The same text "a,b" is typed for both products. VK4525 drops the comma and sends "ab", while
// VK7101 sends it unchanged.
TEST_F(JobAccountingTest, TheProductsThatReadACommaAsASeparatorRefuseItInTheIds)
{
    // Both products take short ids, so both dialogs filter the ids alike but
    // for the comma.
    for (const auto& [pszCode, pszSent] :
         {std::pair{u"VK4525", u"ab"}, std::pair{u"VK7101", u"a,b"}})
    {
        // The second character tells the cases apart for the trace: it is 'b' in "ab" and a comma
        // in "a,b".
        SCOPED_TRACE(testing::Message() << (pszSent[1] == u',' ? "other" : "refusing"));
        ProductData oProduct;
        UseProduct(oProduct, pszCode,
                   "CONTROLLERFAMILY: M\nACCOUNTINGSHORTIDPRODUCTS: VK4525, VK7101\n");
        m_oFeature.SetProductData(&oProduct);
        Forget();
        SetDeviceSettings({.iSystem = 7621});
        NewJob();
        JobSettings oJob;
        ObservingPresenter oPresenter("1.1001 type a,b\n1.1005 type acct\n1.1 press\n");
        ASSERT_TRUE(m_oFeature.ProcessJobAccounting(m_hdc, oJob, m_dwJob, true));
        EXPECT_EQ(ClientString(13), pszSent);
    }
    m_oFeature.SetProductData(nullptr);
}

// The help path of the settings is a template. The blanks around it are removed and %s is replaced
// by the topic of the accounting dialog, db_accounting, before it is opened.
TEST_F(JobAccountingTest, TheHelpButtonOpensTheDriversHelpPath)
{
    SetDeviceSettings({.iSystem = 7628});
    {
        // The help path is added on top of the settings saved just above, so it has to come
        // second. The block closes the printer, opened here with full access, before the hook
        // runs.
        Printer oPrinter(u"Office", true);
        DeviceSettingsManager oSettings(oPrinter);
        oSettings.GetAttributeBytesIndexedListRef().SetAttributeBytes(
            Id(DataModelIds::FEAT_VDRV_HELP_PATH),
            AttributeBytesStringValue(CVString(u" C:\\Help\\driver.chm::/%s.htm ")));
        ASSERT_TRUE(oSettings.SaveUpdatedAttributeBytesIndexedList());
    }
    ObservingPresenter oPresenter("6.1006 press\n6.2 press\n1.1 press\n");
    JobSettings oJob;
    // The result is left unchecked, as the dialog is cancelled after the help button and only the
    // opened help matters here.
    m_oFeature.ProcessJobAccounting(m_hdc, oJob, m_dwJob, true);
    const std::vector<std::u16string> vsHelp = oPresenter.Help();
    ASSERT_EQ(vsHelp.size(), 1u);
    EXPECT_EQ(vsHelp.front(), u"C:\\Help\\driver.chm::/db_accounting.htm");
}
