// Advanced secure print: the settings the data model gains once the printer
// offers a job password, and the print-time hook over a real job (client job
// data and renderer items), the printer's device settings, the user's
// passcode store and the Secure Print dialog worked through the presenter.
#include "complugins/verticalfeatures/advsecureprintverticalfeature.h"

#include "complugins/userpreferences/passcodestore.h"
#include "complugins/userpreferences/userpreferenceverticalfeature.h"
#include "complugins/velkorui/printtimedialogs_testsupport.h"
#include "complugins/verticalfeatures/printtimejob_testsupport.h"
#include "complugins/workflow/datasourceproviderwithdatasources.h"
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
#include "environment/user.h"
#include "utilities/attributebytes/attributebytesbooleanvalue.h"
#include "utilities/attributebytes/attributebytesfeatureid.h"
#include "utilities/attributebytes/attributebytesindexedlist.h"
#include "utilities/attributebytes/attributebytesoptionvalue.h"
#include "utilities/attributebytes/attributebytesvalueid.h"
#include "utilities/utilitiesdll/productstringloader.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace
{

using namespace DataModelIds;
using printtimedialogs::testsupport::ObservingPresenter;

// Defined again because the feature's own constant sits in an unnamed namespace and cannot be
// reached from here.
constexpr std::uint64_t kHour = 36000000000ULL;

using featurepath::Path;

/// The printer's job password: `sCharacters`, 4 to 8 of them.
class JobPasswordSource final : public DataSource
{
public:
    // Keeps the pointer and not the text, so the characters must outlive the source; the tests
    // pass string literals.
    explicit JobPasswordSource(const char16_t* pszCharacters) : m_pszCharacters(pszCharacters) {}
    void IntegrateSourceData(SourceDataIntegratorInterfaces& oInterfaces) override
    {
        ICapabilitiesIntegrator& oCaps = oInterfaces.GetCapabilitiesIntegrator();
        // Declaring the job password supported is the change the feature under test observes;
        // without it the advanced settings are not added.
        oCaps.AddListOfFeaturesSupportedCapability(FeatureIdWithContext(),
                                                   FeatureId(FEAT_JOB_PASSWORD), true);
        oCaps.AddIntegerRangeCapability(Path(638), 4, 8);
        oCaps.AddSupportedCharactersCapability(Path(638), CVString(m_pszCharacters));
    }
    void UpdateCurrentSettings(FeatureServices&) override {}

private:
    const char16_t* m_pszCharacters;
};

/// A printer without a job password.
class PlainSource final : public DataSource
{
public:
    void IntegrateSourceData(SourceDataIntegratorInterfaces& oInterfaces) override
    {
        // Gives the model some content, but no change of the job password's support for the
        // feature to react to.
        oInterfaces.GetCapabilitiesIntegrator().AddListOfFeaturesSupportedCapability(
            FeatureIdWithContext(), FeatureId(FEAT_COPIES), true);
    }
    void UpdateCurrentSettings(FeatureServices&) override {}
};

// Runs the hook against state that outlives a single object: the user's passcode values in the
// registry and the device settings of the printer. Each test therefore begins and ends with no
// remembered passcode. Build has to come before Rules, Save, Saved and SavedTime, because the
// rules are read from the model it makes.
class SecurePrintTest : public printtimejobtest::PrintTimeJobTest
{
protected:
    static void SetUpTestSuite()
    {
        // Loaded once for the whole suite and handed to each feature by Build, so it must stay
        // loaded until the last test has ended.
        s_hLanguage = platform::LoadLibrary(u"qdlang.dll");
        ASSERT_NE(s_hLanguage, nullptr) << platform::GetLastLoadErrorText();
    }
    static void TearDownTestSuite() { platform::FreeLibrary(s_hLanguage); }

    void SetUp() override
    {
        PrintTimeJobTest::SetUp();
        // Clears what an interrupted earlier run may have left, which would turn a "nothing saved"
        // case into one with a proposal.
        ForgetPasscodes();
    }
    void TearDown() override
    {
        ForgetPasscodes();
        // The model goes before the base class takes down what it set up, and before the source
        // and feature whose addresses it was given.
        m_poModel.reset();
        PrintTimeJobTest::TearDown();
    }

    /// A data model of the printer with the feature as its second source.
    void Build(const char16_t* pszCharacters = u"0123456789")
    {
        // The old model was given raw pointers to the old source and feature, so it has to go
        // before the next two lines replace them.
        m_poModel.reset();
        m_poSource = std::make_unique<JobPasswordSource>(pszCharacters);
        m_poFeature = std::make_unique<AdvSecurePrintVerticalFeature>();
        m_poModel = std::make_unique<DataModelManager>(DM_MODE_DOCUMENT, CVString(), m_oStrings,
                                                       nullptr, false, false);
        // The source that offers the job password comes first and the feature second; populating
        // the model is what leads the feature to add its settings.
        std::vector<DataSource*> vpo{m_poSource.get(), m_poFeature.get()};
        m_poModel->PopulateFromSourceData(vpo, false);
        m_poFeature->SetPrinter(m_hPrinter);
        // Passing the modules explicitly keeps the hook from looking for the dialog templates in
        // qdui.dll.
        m_poFeature->SetDialogModules(printtimedialogs::testsupport::ProgramModule(), s_hLanguage);
    }
    PasscodeRules Rules()
    {
        // The null library means that the rules rest on the model's feature services. The hook
        // builds its rules the same way here, as no workflow library is set on the feature, so
        // test and hook look up the same passcode.
        return PasscodeRules{&m_poModel->GetFeatureServices(), nullptr, m_hPrinter};
    }

    /// The printer's advanced secure-print settings as its device settings.
    void SetDeviceSettings(bool fAdvanced, int iExpiry, int iPrompt)
    {
        Printer oPrinter(u"Office", true);  // writing printer data needs all access
        DeviceSettingsManager oSettings(oPrinter);
        AttributeBytesIndexedList& oList = oSettings.GetAttributeBytesIndexedListRef();
        oList.SetAttributeBytes(AttributeBytesFeatureId(FEAT_VDRV_DEVICE_ADVANCED_SECURE_PRINT),
                                AttributeBytesBooleanValue(fAdvanced));
        oList.SetAttributeBytes(
            AttributeBytesFeatureId(FEAT_VDRV_DEVICE_SECURE_PRINT_PASSWORD_EXPIRATION),
            AttributeBytesOptionValue(AttributeBytesValueId(iExpiry)));
        oList.SetAttributeBytes(
            AttributeBytesFeatureId(FEAT_VDRV_DEVICE_SECURE_PRINT_PASSWORD_PROMPT),
            AttributeBytesOptionValue(AttributeBytesValueId(iPrompt)));
        // Saved to the printer because the hook opens a DeviceSettingsManager of its own and would
        // not see values held only in this one. A failed assertion leaves this helper but not the
        // test that called it.
        ASSERT_TRUE(oSettings.SaveUpdatedAttributeBytesIndexedList());
    }
    void ForgetPasscodes()
    {
        User oUser;
        // All four values go together, so that no index or time is left behind without the
        // passcode it belongs to.
        for (const char16_t* psz : {u"PasscodeDatabase", u"PasscodeManagement",
                                    u"PasscodeNextAvailableIndex", u"PasscodeTime"})
            oUser.DeleteUserDataInRegistry(PasscodeStore::kKey, psz, true);
    }
    /// The user preferences as the hook makes them: a new read of the store.
    std::unique_ptr<UserPreferenceVerticalFeature> Preferences()
    {
        // The unspecified family is also what the hook falls back to when no product data is set,
        // as here; another family could lead to other preferences.
        auto po = std::make_unique<UserPreferenceVerticalFeature>(
            UserPreferenceVerticalFeature::kUnspecifiedFamily);
        po->SetPrinter(m_hPrinter);
        return po;
    }
    /// Remembers a passcode; its time as the store keeps it.
    std::uint64_t Save(const char16_t* psz)
    {
        // The time is read back from the store and not taken from a clock here, so the tests can
        // build their "now" on exactly the value the hook will compare with.
        Preferences()->SavePasscode(CVString(psz), Rules());
        return SavedTime();
    }
    std::u16string Saved()
    {
        // Empty when nothing is remembered, which the tests compare with u"".
        return std::u16string(Preferences()->GetSavedPasscode(Rules(), true).GetView());
    }
    std::uint64_t SavedTime() { return Preferences()->GetPasscodeTime(Rules()); }

    static inline HINSTANCE s_hLanguage = nullptr;
    // Must stay above the string loader, which is constructed from it.
    ProductData m_oProduct;
    ProductStringLoader m_oStrings{m_oProduct};
    // Members are destroyed in reverse order, so the model, declared last, goes before the source
    // and the feature it refers to.
    std::unique_ptr<JobPasswordSource> m_poSource;
    std::unique_ptr<AdvSecurePrintVerticalFeature> m_poFeature;
    std::unique_ptr<DataModelManager> m_poModel;
};

}  // namespace

namespace
{

/// The dialog's answers.
const std::string kTakeProposal = "104.1 press\n";  // refused while the fields are empty
// Also the answer in cases where no dialog is expected: should one appear after all, it would be
// cancelled, the hook would return false and the case would fail.
const std::string kCancel = "104.2 press\n";
// Fills both fields of dialog 104 with the same text and then presses button 1. Enter("5678")
// pastes 5678 into 1017 and into 1019.
std::string Enter(const std::string& s)
{
    return "104.1017 paste " + s + "\n104.1019 paste " + s + "\n104.1 press\n";
}

// Each row sets up one state of store, device settings and permission, runs the hook once and
// checks five things: the dialog, the result, the passcode in the job, the passcode in the store
// and whether it was saved anew.
TEST_F(SecurePrintTest, EveryJobCarriesARememberedOrAnsweredPasscode)
{
    const struct
    {
        const char* pszCase;
        const char16_t* pszSaved;  ///< null: nothing remembered
        // Reached by setting the feature's clock ahead of the save time, not by changing the
        // stored time.
        int iHoursAgo;             ///< when it was saved
        bool fAdvanced;            ///< 645
        int iExpiry;               ///< 646
        int iPrompt;               ///< 647
        bool fMayPrompt;
        std::string sAnswer;
        // What follows.
        bool fShown;
        // The hook's return value. It can be true while nothing was sent, as in the row where the
        // advanced setting is off.
        bool fGoesOn;
        const char16_t* pszSent;  ///< parameter 30; null: none
        const char16_t* pszSavedAfter;
        bool fSavedAgain;  ///< a new save time
    } aCases[] = {
        {"nothing saved: asked, empty", nullptr, 0, false, 8800, 8821, true, Enter("5678"), true,
         true, u"5678", u"5678", true},
        {"nothing saved: no proposal to take", nullptr, 0, true, 8800, 8821, true, kTakeProposal,
         true, false, nullptr, u"", false},
        {"nothing saved: cancelled", nullptr, 0, false, 8800, 8821, true, kCancel, true, false,
         nullptr, u"", false},
        {"nothing saved, may not ask", nullptr, 0, false, 8800, 8821, false, "", false, false,
         nullptr, u"", false},
        {"not advanced: nothing written", u"1234", 1, false, 8801, 8820, true, kCancel, false, true,
         nullptr, u"1234", false},
        {"never expires, asked on expiry", u"1234", 2000, true, 8800, 8821, true, kCancel, false,
         true, u"1234", u"1234", false},
        {"never expires, asked every time: proposal taken", u"1234", 1, true, 8800, 8820, true,
         kTakeProposal, true, true, u"1234", u"1234", false},
        {"never expires, asked every time: a new one", u"1234", 1, true, 8800, 8820, true,
         Enter("5678"), true, true, u"5678", u"5678", true},
        {"never expires, asked every time, may not ask", u"1234", 1, true, 8800, 8820, false, "",
         false, false, nullptr, u"1234", false},
        {"every job: empty fields", u"1234", 0, true, 8801, 8821, true, kTakeProposal, true, false,
         nullptr, u"1234", false},
        {"every job: the same typed again is saved anew", u"1234", 0, true, 8801, 8821, true,
         Enter("1234"), true, true, u"1234", u"1234", true},
        {"a day, 25 hours: empty fields", u"1234", 25, true, 8807, 8821, true, kTakeProposal, true,
         false, nullptr, u"1234", false},
        {"a day, 25 hours: a new one", u"1234", 25, true, 8807, 8821, true, Enter("5678"), true,
         true, u"5678", u"5678", true},
        {"a day, 25 hours, may not ask", u"1234", 25, true, 8807, 8821, false, "", false, false,
         nullptr, u"1234", false},
        {"a day, 23 hours: the saved one", u"1234", 23, true, 8807, 8821, true, kCancel, false,
         true, u"1234", u"1234", false},
        {"a day, 23 hours, asked every time", u"1234", 23, true, 8807, 8820, true, kTakeProposal,
         true, true, u"1234", u"1234", false},
        {"an hour, 2 hours: empty fields", u"1234", 2, true, 8802, 8821, true, kCancel, true, false,
         nullptr, u"1234", false},
        {"three months, 89 days: the saved one", u"1234", 89 * 24, true, 8814, 8821, true, kCancel,
         false, true, u"1234", u"1234", false},
        {"three months, 91 days: asked", u"1234", 91 * 24, true, 8814, 8821, true, Enter("4321"),
         true, true, u"4321", u"4321", true},
    };
    for (const auto& oCase : aCases)
    {
        SCOPED_TRACE(oCase.pszCase);
        // The order counts: the store is emptied first, and the model is built before Save, which
        // takes its rules from it.
        ForgetPasscodes();
        Build();
        SetDeviceSettings(oCase.fAdvanced, oCase.iExpiry, oCase.iPrompt);
        std::uint64_t uiSavedAt = 0;
        if (oCase.pszSaved != nullptr)
            uiSavedAt = Save(oCase.pszSaved);
        // The rows sit on both sides of a limit. For 8814 the period is 90 days or 2160 hours: 89
        // days give 2136 hours and the passcode is still valid, 91 days give 2184 and it has
        // expired. Where nothing was saved the result is 0, which does no harm because the hook
        // returns before it reads the clock.
        const std::uint64_t uiNow = uiSavedAt + static_cast<std::uint64_t>(oCase.iHoursAgo) * kHour;
        m_poFeature->SetClock([uiNow] { return uiNow; });
        {
            // A job of its own for each case: parameter 30 starts absent.
            const platform::DOCINFOW oInfo{sizeof oInfo, u"doc", nullptr, nullptr, 0};
            const int iJob = platform::StartDocW(m_hdc, &oInfo);
            // StartDocW reports failure with a value of 0 or less, which must not be used as a job
            // number.
            ASSERT_GT(iJob, 0);
            m_dwJob = static_cast<DWORD>(iJob);
        }

        // Has to exist before the hook runs, as it supplies the answers to the dialog and records
        // what was shown.
        ObservingPresenter oPresenter(oCase.sAnswer);
        EXPECT_EQ(m_poFeature->ProcessSecurePrintJob(m_hdc, m_dwJob, oCase.fMayPrompt),
                  oCase.fGoesOn);
        EXPECT_EQ(oPresenter.Shown(104, 1021) != nullptr, oCase.fShown);
        bool fSent = false;
        // The flag tells an absent parameter from an empty one, which the returned string alone
        // could not.
        const std::u16string sSent = ClientString(30, &fSent);
        EXPECT_EQ(fSent, oCase.pszSent != nullptr);
        if (oCase.pszSent != nullptr)
        {
            EXPECT_EQ(sSent, oCase.pszSent);
            // The passcode must arrive in the renderer's items as well as in the client job data.
            EXPECT_EQ(RendererString(30), oCase.pszSent);
        }
        EXPECT_EQ(Saved(), oCase.pszSavedAfter);
        // Without a passcode saved beforehand there is no earlier time to compare with, so
        // fSavedAgain is not checked in those rows.
        if (oCase.pszSaved != nullptr)
        {
            EXPECT_EQ(SavedTime() != uiSavedAt, oCase.fSavedAgain);
        }
    }
}

TEST_F(SecurePrintTest, APasscodeRetypedInAnotherCaseIsSavedAndSent)
{
    // Letters among the allowed characters make the hook compare exactly. With digits alone it
    // would ignore case, and ABCD would count as the proposal abcd.
    Build(u"abcdefghABCDEFGH0123456789");
    // Never expires but asked every time: the saved passcode is offered as the proposal, and the
    // typed one is compared with it.
    SetDeviceSettings(true, 8800, 8820);
    const std::uint64_t uiSavedAt = Save(u"abcd");
    // The age is zero and the expiry is 8800, so a new save can come only from the difference in
    // case.
    m_poFeature->SetClock([uiSavedAt] { return uiSavedAt; });
    {
        ObservingPresenter oPresenter(Enter("ABCD"));
        EXPECT_TRUE(m_poFeature->ProcessSecurePrintJob(m_hdc, m_dwJob, true));
    }
    EXPECT_EQ(ClientString(30), u"ABCD");
    EXPECT_EQ(Saved(), u"ABCD");
    EXPECT_NE(SavedTime(), uiSavedAt);

    // The next job sends what was typed, not the older spelling.
    SetDeviceSettings(true, 8800, 8821);
    // With 8821 and a passcode that never expires no dialog is due; one that appeared would be
    // cancelled and make the call below return false.
    ObservingPresenter oNobody(kCancel);
    EXPECT_TRUE(m_poFeature->ProcessSecurePrintJob(m_hdc, m_dwJob, true));
    EXPECT_EQ(ClientString(30), u"ABCD");
}

TEST_F(SecurePrintTest, AContextTheDriverMadeItselfPassesUntouched)
{
    Build();
    // With these settings and an empty store the hook would have to ask, so a silent pass can come
    // only from the mark.
    SetDeviceSettings(true, 8801, 8820);
    // Two values, to show that anything other than 0 counts as a mark and not just 1.
    for (const DWORD dwMark : {1u, 2u})
    {
        MarkDriverMadeContext(dwMark);
        // Were the dialog shown, this answer would send and save 5678, and the checks below would
        // notice.
        ObservingPresenter oPresenter(Enter("5678"));
        EXPECT_TRUE(m_poFeature->ProcessSecurePrintJob(m_hdc, m_dwJob, true));
        EXPECT_EQ(oPresenter.Shown(104, 1021), nullptr);
        // Starts as true, so the check passes only if ClientString reports the parameter as
        // absent.
        bool fSent = true;
        ClientString(30, &fSent);
        EXPECT_FALSE(fSent);
        EXPECT_EQ(Saved(), u"");
    }
}

TEST_F(SecurePrintTest, TheAdvancedSettingsComeWithAJobPassword)
{
    Build();
    FeatureServices& oServices = m_poModel->GetFeatureServices();
    const struct
    {
        int iFeature;
        std::vector<int> viValues;
        // The 0 also selects the branch that reads a Boolean; the other rows are read as options.
        int iDefault;  ///< 0: the Boolean false
    } aFeatures[] = {
        {645, {}, 0},
        {646,
         {8800, 8801, 8802, 8803, 8804, 8805, 8806, 8807, 8808, 8809, 8810, 8811, 8812, 8813, 8814},
         8800},
        {647, {8820, 8821}, 8821},
        {486, {8621, 8620}, 8621},
    };
    for (const auto& o : aFeatures)
    {
        SCOPED_TRACE(o.iFeature);
        ASSERT_TRUE(oServices.IsFeatureSupported(Path(o.iFeature), true));
        if (o.iDefault == 0)
        {
            // Starts as true, so that the false expected below must have come from the model.
            bool f = true;
            oServices.GetBooleanFeature(Path(o.iFeature))
                ->GetValue(f, FeatureRef::UNSUPPORTED_FEATURE_ACCEPT);
            EXPECT_FALSE(f);
            continue;
        }
        std::vector<ValueId> vo;
        oServices.GetCapabilitiesManagerRef().GetOptions(Path(o.iFeature), vo);
        std::vector<int> vi;
        vi.reserve(vo.size());
        for (const ValueId& v : vo)
            vi.push_back(static_cast<int>(v.GetValueEnum()));
        // Compares the order too, which matters for 486, where 8621 is listed before 8620.
        EXPECT_EQ(vi, o.viValues);
        EXPECT_EQ(static_cast<int>(
                      oServices.GetOptionFeature(Path(o.iFeature))->GetValue().GetValueEnum()),
                  o.iDefault);
    }

    // A printer without a job password gets none of them.
    PlainSource oPlain;
    // Both sources are declared before the model, so the model is destroyed first and does not
    // outlive them.
    AdvSecurePrintVerticalFeature oFeature;
    DataModelManager oModel(DM_MODE_DOCUMENT, CVString(), m_oStrings, nullptr, false, false);
    std::vector<DataSource*> vpo{&oPlain, &oFeature};
    oModel.PopulateFromSourceData(vpo, false);
    // The job password is not supported in this model, so the feature had no reason to add its
    // four settings.
    for (int i : {645, 646, 647, 486})
        EXPECT_FALSE(oModel.GetFeatureServices().IsFeatureSupported(Path(i), true)) << i;
}

// Covers each value from 8800 to 8814 and the one after it. The last real one is 90 days, 2160
// hours; 8800, 8801 and the unknown 8815 give 0.
TEST(SecurePrintPeriodTest, ValidityPeriodsInFileTimeUnits)
{
    const struct
    {
        int iExpiry;
        std::uint64_t uiHours;
    } aCases[] = {{8800, 0},   {8801, 0},    {8802, 1},    {8803, 2},   {8804, 3},   {8805, 4},
                  {8806, 8},   {8807, 24},   {8808, 120},  {8809, 168}, {8810, 336}, {8811, 504},
                  {8812, 720}, {8813, 1440}, {8814, 2160}, {8815, 0}};
    for (const auto& o : aCases)
        EXPECT_EQ(AdvSecurePrintVerticalFeature::ValidityPeriod(o.iExpiry), o.uiHours * kHour)
            << o.iExpiry;
}

TEST(SecurePrintPeriodTest, TheProviderMakesTheFeatureInPlaceTen)
{
    DataSourceProviderWithDataSources oProvider;
    WorkflowDataSourceList vo;
    oProvider.GetDataSources(vo);
    // The cast checks the type of the source in this place, so a different source there fails the
    // test just as a missing one does.
    EXPECT_NE(dynamic_cast<AdvSecurePrintVerticalFeature*>(
                  oProvider.GetDataSource(DataSourceProviderWithDataSources::DS_SECURE_PRINT)),
              nullptr);
}

}  // namespace
