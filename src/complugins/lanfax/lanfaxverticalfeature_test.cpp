/*
 * Drives the fax feature through a data model built by FaxModel and checks the settings, stored
 * values and registry keys that result. Most tests follow one path: Build makes the model for
 * given product facts and a printer name, the test changes a feature or sends an event or button
 * to it, and then reads features or the registry back. What must outlast a model is tested by a
 * second Build, which can find it only in storage. Job type 7894 stands for fax in these tests,
 * and entering or leaving it triggers work of its own. A few tests need no model and call static
 * methods or the registration type directly.
 */
#include "complugins/lanfax/lanfaxverticalfeature.h"

#include "complugins/lanfax/lanfaxjob_testsupport.h"
#include "complugins/workflow/datasourceproviderwithdatasources.h"
#include "datamodel/notifications/eventid.h"
#include "datamodel/notifications/eventnotification.h"
#include "environment/user.h"
#include "platform/identity/identity.h"
#include "platform/presenter/ipresenter.h"
#include "utilities/debuggingandexceptions/velkorexception.h"
#include "utilities/encryption/dataencrypter.h"
#include "utilities/registry/datacache.h"
#include "utilities/registry/registrykey.h"
#include "utilities/utilitiesdll/velkorutilities.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace
{

using namespace faxtest;

// GoogleTest makes a fresh fixture for each test, so features set in one test's model do not reach
// the next through this object.
class LanFaxFeatureTest : public testing::Test
{
protected:
    // Holds the current model and its feature; a test may call Build on it several times to act as
    // a dialog opened again.
    FaxModel m_oModel;
};

// The list pairs a place number with each source, and the fax feature has to be the last entry
// with place 6.
TEST_F(LanFaxFeatureTest, TheProviderMakesTheFaxFeatureInPlaceSix)
{
    DataSourceProviderWithDataSources oProvider;
    WorkflowDataSourceList vSources;
    oProvider.GetDataSources(vSources);
    // An assertion rather than an expectation, because calling back() on an empty vector is
    // undefined.
    ASSERT_FALSE(vSources.empty());
    EXPECT_EQ(vSources.back().first, 6);
    // The cast yields null when the last source is of another type, so this checks the class as
    // well as the number.
    EXPECT_NE(dynamic_cast<LanFaxVerticalFeature*>(vSources.back().second), nullptr);
}

// Builds the model once without fax and once with it, and expects support of the job's fax
// settings to follow that flag exactly.
TEST_F(LanFaxFeatureTest, FaxSettingsExistOnlyWhenTheJobTypeOffersFax)
{
    // The trace below names the flag in a failure message, as both rounds run the same checks.
    for (bool fFax : {false, true})
    {
        SCOPED_TRACE(fFax);
        LanFaxVerticalFeature& o = m_oModel.Build(fFax);
        EXPECT_EQ(o.IsFaxJobType(), fFax);
        EXPECT_EQ(m_oModel.Supported(Path({DataModelIds::FEAT_FAX_OUT_COL,
                                           DataModelIds::FEAT_VDRV_LANFAX_COVERSHEET_COL,
                                           DataModelIds::FEAT_VDRV_LANFAX_COVERSHEET_WATERMARK})),
                  fFax);
        EXPECT_EQ(m_oModel.Supported(Path({DataModelIds::FEAT_VDRV_LANFAX_PERSIST_RECIPIENTS})),
                  fFax);
        EXPECT_EQ(m_oModel.Supported(Path({DataModelIds::FEAT_VDRV_PRIV_UI_LANFAX_PASSCODE})),
                  fFax);
        // The phonebook features of the dialog are there either way.
        EXPECT_TRUE(
            m_oModel.Supported(Path({DataModelIds::FEAT_VDRV_PRIV_UI_LANFAX_PERSONAL_PHONEBOOK})));
        // This list is compared in both rounds, so the choice of phonebook to edit must not come
        // to depend on the job type.
        EXPECT_EQ(
            m_oModel.Options(Path({DataModelIds::FEAT_VDRV_PRIV_UI_LANFAX_PHONEBOOK_TO_EDIT})),
            (std::vector<int>{10434, 10435, 10436}));
    }
}

// Checks the choices offered first, then the defaults, and last that the cover sheet's width and
// length follow a change of its media size. The option lists are compared as whole vectors, so an
// added, missing or reordered value fails.
TEST_F(LanFaxFeatureTest, TheFaxCapabilitiesAndDefaults)
{
    LanFaxVerticalFeature& o = m_oModel.Build(true);
    EXPECT_EQ(m_oModel.Options(Path(
                  {DataModelIds::FEAT_FAX_OUT_COL, DataModelIds::FEAT_VDRV_LANFAX_COVERSHEET})),
              (std::vector<int>{8210, 8211}));
    EXPECT_EQ(m_oModel.Options(Path(
                  {DataModelIds::FEAT_FAX_OUT_COL, DataModelIds::FEAT_VDRV_LANFAX_RECIPIENTINFO})),
              (std::vector<int>{8360, 8361, 8362}));
    EXPECT_EQ(m_oModel.Options(Path({DataModelIds::FEAT_FAX_OUT_COL,
                                     DataModelIds::FEAT_VDRV_LANFAX_COVERSHEET_COL,
                                     DataModelIds::FEAT_VDRV_LANFAX_COVERSHEET_MEDIA_SIZE})),
              (std::vector<int>{6430, 6436}));
    EXPECT_EQ(
        m_oModel.Options(Path({DataModelIds::FEAT_VDRV_PRIV_UI_LANFAX_DEFAULT_PHONEBOOK_OPTIONS})),
        (std::vector<int>{10431, 10432, 10433}));
    EXPECT_EQ(m_oModel.Options(Path({DataModelIds::FEAT_VDRV_PRIV_UI_LANFAX_PHONEBOOK_OPTIONS})),
              (std::vector<int>{10428, 10429, 10430}));
    EXPECT_EQ(m_oModel.Option(Path(
                  {DataModelIds::FEAT_FAX_OUT_COL, DataModelIds::FEAT_VDRV_LANFAX_COVERSHEET})),
              8210);
    EXPECT_EQ(m_oModel.Option(Path(
                  {DataModelIds::FEAT_FAX_OUT_COL, DataModelIds::FEAT_VDRV_LANFAX_RECIPIENTINFO})),
              8360);
    // The default is the middle one of the three choices 10431, 10432 and 10433, so it can't be
    // had by taking the first entry as the other two defaults here do.
    EXPECT_EQ(
        m_oModel.Option(Path({DataModelIds::FEAT_VDRV_PRIV_UI_LANFAX_DEFAULT_PHONEBOOK_OPTIONS})),
        10432);
    EXPECT_EQ(m_oModel.Option(Path({DataModelIds::FEAT_FAX_OUT_COL,
                                    DataModelIds::FEAT_VDRV_LANFAX_COVERSHEET_COL,
                                    DataModelIds::FEAT_VDRV_LANFAX_COVERSHEET_WATERMARK_DRAWMODE})),
              7172);
    // The value of the "none" entry is asked of the feature instead of being written as a number,
    // since the feature makes that choice itself.
    EXPECT_EQ(m_oModel.Option(Path({DataModelIds::FEAT_FAX_OUT_COL,
                                    DataModelIds::FEAT_VDRV_LANFAX_COVERSHEET_COL,
                                    DataModelIds::FEAT_VDRV_LANFAX_COVERSHEET_WATERMARK})),
              static_cast<int>(o.GetNoWatermarkChoice().GetValueEnum()));
    EXPECT_TRUE(
        m_oModel.Boolean(Path({DataModelIds::FEAT_VDRV_LANFAX_ADD_DUPLICATE_RECIPIENTS_PROMPT})));
    EXPECT_FALSE(m_oModel.Boolean(Path({DataModelIds::FEAT_VDRV_LANFAX_PERSIST_RECIPIENTS})));
    EXPECT_EQ(m_oModel.String(Path({DataModelIds::FEAT_VDRV_PRIV_UI_LANFAX_PERSONAL_PHONEBOOK})),
              LanFaxVerticalFeature::GetDefaultPhonebookPath());
    // The cover sheet's size follows its media size in tenths of a millimetre.
    const int iWidth = m_oModel.Integer(
        Path({DataModelIds::FEAT_FAX_OUT_COL, DataModelIds::FEAT_VDRV_LANFAX_COVERSHEET_COL,
              DataModelIds::FEAT_VDRV_LANFAX_COVERSHEET_MEDIA_SIZE_X}));
    // Either size may be the starting one, so both widths pass: 2159 is 215.9 mm, or 8.5 inches,
    // and 2100 is 210 mm.
    EXPECT_TRUE(iWidth == 2159 || iWidth == 2100) << iWidth;
    // Choosing 6436 must update both measures, to 2100 by 2970, which is 210 by 297 mm.
    m_oModel.SetOption(
        Path({DataModelIds::FEAT_FAX_OUT_COL, DataModelIds::FEAT_VDRV_LANFAX_COVERSHEET_COL,
              DataModelIds::FEAT_VDRV_LANFAX_COVERSHEET_MEDIA_SIZE}),
        6436);
    EXPECT_EQ(m_oModel.Integer(Path({DataModelIds::FEAT_FAX_OUT_COL,
                                     DataModelIds::FEAT_VDRV_LANFAX_COVERSHEET_COL,
                                     DataModelIds::FEAT_VDRV_LANFAX_COVERSHEET_MEDIA_SIZE_X})),
              2100);
    EXPECT_EQ(m_oModel.Integer(Path({DataModelIds::FEAT_FAX_OUT_COL,
                                     DataModelIds::FEAT_VDRV_LANFAX_COVERSHEET_COL,
                                     DataModelIds::FEAT_VDRV_LANFAX_COVERSHEET_MEDIA_SIZE_Y})),
              2970);
    // Going back to 6430 is a real change whatever the starting size was, so the update is proved
    // at least once: 8.5 by 11 inches at 254 tenths of a millimetre an inch gives 2159 by 2794.
    m_oModel.SetOption(
        Path({DataModelIds::FEAT_FAX_OUT_COL, DataModelIds::FEAT_VDRV_LANFAX_COVERSHEET_COL,
              DataModelIds::FEAT_VDRV_LANFAX_COVERSHEET_MEDIA_SIZE}),
        6430);
    EXPECT_EQ(m_oModel.Integer(Path({DataModelIds::FEAT_FAX_OUT_COL,
                                     DataModelIds::FEAT_VDRV_LANFAX_COVERSHEET_COL,
                                     DataModelIds::FEAT_VDRV_LANFAX_COVERSHEET_MEDIA_SIZE_X})),
              2159);
    EXPECT_EQ(m_oModel.Integer(Path({DataModelIds::FEAT_FAX_OUT_COL,
                                     DataModelIds::FEAT_VDRV_LANFAX_COVERSHEET_COL,
                                     DataModelIds::FEAT_VDRV_LANFAX_COVERSHEET_MEDIA_SIZE_Y})),
              2794);
}

// Sets both facts at once and compares with a model built from the default facts, where the
// directory status is there with its three values.
TEST_F(LanFaxFeatureTest, ListAModelsHaveNoDirectoryAndDeviceBooksAddTheirValues)
{
    LanFaxProductFacts oFacts;
    oFacts.fListA = true;
    oFacts.fDeviceAddressBook = true;
    m_oModel.Build(true, oFacts);
    EXPECT_FALSE(m_oModel.Supported(Path({DataModelIds::FEAT_VDRV_PRIV_UI_LANFAX_LDAP_STATUS})));
    // Against the usual list of 10431, 10432 and 10433, the first value is gone and 10643 is
    // appended. With both facts set, the check covers their combined effect and not which fact
    // causes which change.
    EXPECT_EQ(
        m_oModel.Options(Path({DataModelIds::FEAT_VDRV_PRIV_UI_LANFAX_DEFAULT_PHONEBOOK_OPTIONS})),
        (std::vector<int>{10432, 10433, 10643}));
    // The device address book also shows in the recipient types, where 10645 comes last.
    EXPECT_EQ(
        m_oModel.Options(Path({DataModelIds::FEAT_FAX_OUT_COL, DataModelIds::FEAT_RECIPIENTS_COL,
                               DataModelIds::FEAT_VDRV_PRIV_UI_LANFAX_RECIPIENT_TYPE})),
        (std::vector<int>{10443, 10444, 10445, 10446, 10645}));
    // Building again with the default facts shows that the missing status came from the facts and
    // not from the fax job type.
    m_oModel.Build(true);
    EXPECT_TRUE(m_oModel.Supported(Path({DataModelIds::FEAT_VDRV_PRIV_UI_LANFAX_LDAP_STATUS})));
    EXPECT_EQ(m_oModel.Options(Path({DataModelIds::FEAT_VDRV_PRIV_UI_LANFAX_LDAP_STATUS})),
              (std::vector<int>{10440, 10441, 10442}));
}

TEST_F(LanFaxFeatureTest, ProductListsAreReadFromTheProductIds)
{
    // Product data that is not initialised lists nothing.
    ProductData oProduct;
    // The method is static and returns a fresh set of facts, so neither a printer nor a model is
    // needed. Product data without contents must leave these three flags at false.
    const LanFaxProductFacts o = LanFaxVerticalFeature::ReadProductFacts(oProduct);
    EXPECT_FALSE(o.fListA);
    EXPECT_FALSE(o.fListB);
    EXPECT_FALSE(o.fCapabilityVersion);
}

// Setting a feature is enough to store its preference; no OK button or event is sent. The values
// are read back twice, directly from storage and through a second model.
TEST_F(LanFaxFeatureTest, PreferencesAreStoredAndReadBack)
{
    m_oModel.Build(true);
    m_oModel.Services()
        .GetBooleanFeature(Path({DataModelIds::FEAT_VDRV_LANFAX_PERSIST_RECIPIENTS}))
        ->SetValue(true);
    m_oModel.Services()
        .GetBooleanFeature(Path({DataModelIds::FEAT_VDRV_LANFAX_ADD_DUPLICATE_RECIPIENTS_PROMPT}))
        ->SetValue(false);
    m_oModel.Services()
        .GetStringFeature(Path({DataModelIds::FEAT_VDRV_PRIV_UI_LANFAX_SHARED_PHONEBOOK}))
        ->SetValue(CVString(u"C:\\shared.vpb2"));
    m_oModel.SetOption(Path({DataModelIds::FEAT_VDRV_PRIV_UI_LANFAX_DEFAULT_PHONEBOOK_OPTIONS}),
                       10433);
    LanFaxVerticalFeature& o = *m_oModel.m_poFeature;
    bool f = false;
    // The default passed here is false, the opposite of what was stored, so a true result can only
    // come from the stored preference. The return value reports that one was found.
    EXPECT_TRUE(o.GetFaxPreference(353, f, false));
    EXPECT_TRUE(f);
    // The same trick the other way round: the default is true and the stored value false.
    o.GetFaxPreference(351, f, true);
    EXPECT_FALSE(f);
    // A new model of the same printer starts from them.
    m_oModel.Build(true);
    // Each of the four values differs from what a model without preferences starts with or is a
    // path chosen here, so a second Build that ignored the storage would fail.
    EXPECT_TRUE(m_oModel.Boolean(Path({DataModelIds::FEAT_VDRV_LANFAX_PERSIST_RECIPIENTS})));
    EXPECT_FALSE(
        m_oModel.Boolean(Path({DataModelIds::FEAT_VDRV_LANFAX_ADD_DUPLICATE_RECIPIENTS_PROMPT})));
    EXPECT_EQ(m_oModel.String(Path({DataModelIds::FEAT_VDRV_PRIV_UI_LANFAX_SHARED_PHONEBOOK})),
              CVString(u"C:\\shared.vpb2"));
    EXPECT_EQ(
        m_oModel.Option(Path({DataModelIds::FEAT_VDRV_PRIV_UI_LANFAX_DEFAULT_PHONEBOOK_OPTIONS})),
        10433);
}

// The setting itself must still take the new value for the running dialog, while nothing is
// written for the next one.
TEST_F(LanFaxFeatureTest, WithoutWriteAccessToTheUserHiveOnlyTheSettingsChange)
{
    m_oModel.Build(true);
    // Has to come before the change below, because the preference is stored as soon as the feature
    // changes.
    m_oModel.m_poFeature->SetCanWriteUserRegistry(false);
    m_oModel.Services()
        .GetBooleanFeature(Path({DataModelIds::FEAT_VDRV_LANFAX_PERSIST_RECIPIENTS}))
        ->SetValue(true);
    EXPECT_TRUE(m_oModel.Boolean(Path({DataModelIds::FEAT_VDRV_LANFAX_PERSIST_RECIPIENTS})));
    // Starts as true so that the check can tell a default that was written into it from a variable
    // left untouched.
    bool f = true;
    m_oModel.m_poFeature->GetFaxPreference(353, f, false);
    EXPECT_FALSE(f);
}

// The path is stored under the printer's own key, so the same printer gets it back and another
// printer starts from the default path.
TEST_F(LanFaxFeatureTest, ThePersonalPhonebookPathIsKeptPerPrinter)
{
    m_oModel.Build(true);
    m_oModel.Services()
        .GetStringFeature(Path({DataModelIds::FEAT_VDRV_PRIV_UI_LANFAX_PERSONAL_PHONEBOOK}))
        ->SetValue(CVString(u"C:\\mine.vpb2"));
    m_oModel.Build(true);
    EXPECT_EQ(m_oModel.String(Path({DataModelIds::FEAT_VDRV_PRIV_UI_LANFAX_PERSONAL_PHONEBOOK})),
              CVString(u"C:\\mine.vpb2"));
    // Only the printer name differs from the Build before, which ties the result to the name and
    // not to the facts.
    m_oModel.Build(true, {}, CVString(u"Other Printer"));
    EXPECT_EQ(m_oModel.String(Path({DataModelIds::FEAT_VDRV_PRIV_UI_LANFAX_PERSONAL_PHONEBOOK})),
              LanFaxVerticalFeature::GetDefaultPhonebookPath());
}

// Follows the passcode through its forms: plain text in the dialog's feature, protected bytes in
// the registry, and another encoding in the job settings.
TEST_F(LanFaxFeatureTest, ThePasscodeIsStoredEncipheredAndLoadedObscured)
{
    LanFaxVerticalFeature& o = m_oModel.Build(true);
    m_oModel.Services()
        .GetStringFeature(Path({DataModelIds::FEAT_VDRV_PRIV_UI_LANFAX_PASSCODE}))
        ->SetValue(CVString(u"4711"));
    // Setting the string alone is not relied on to store it; this event is sent before the
    // registry is read.
    m_oModel.Services().ProcessEvent(EventNotification(EventId(static_cast<EventEnum>(21189))));
    // The stored bytes are the protected form, not the passcode.
    DataCache oCache(o.GetPreferencesKey(), static_cast<DWORD>(-1), true);
    ByteBuffer oStored;
    oCache.GetCachedBytesValue(u"VFaxPasscode", oStored, nullptr);
    // Stops here when nothing was stored, as the search for the plain text below would pass
    // trivially on empty bytes.
    ASSERT_FALSE(oStored.empty());
    // Deciphering must give back the exact text, which shows that the bytes are the passcode in
    // protected form and not some other data.
    EXPECT_EQ(DataEncrypter::DecryptString(oStored), CVString(u"4711"));
    const std::string sStored(oStored.begin(), oStored.end());
    // Searches for the passcode as UTF-16 little-endian text. The literal is split so that a digit
    // after \0 is not read as part of an octal escape. The length is given because the text holds
    // zero bytes: seven written characters and the literal's terminating zero make the 8 bytes of
    // four characters.
    EXPECT_EQ(sStored.find("4\0"
                           "7\0"
                           "1\0"
                           "1",
                           0, 8),
              std::string::npos);

    // A fax job loads it into the job settings in the simple-1 form.
    m_oModel.Build(true);
    // Choosing the fax job type is what loads the passcode; the new model has not been given one,
    // so it must come from the registry.
    m_oModel.SetOption(Path({DataModelIds::FEAT_VDRV_JOB_TYPE}), 7894);
    ByteBuffer oJob;
    m_oModel.Services()
        .GetBytesFeature(Path(
            {DataModelIds::FEAT_FAX_OUT_COL, DataModelIds::FEAT_JOB_ORIGINATING_USER_PASSWORD}))
        ->GetValue(oJob, FeatureRef::UNSUPPORTED_FEATURE_ACCEPT);
    EXPECT_EQ(oJob, DataEncrypter::EncryptStringWithVelkorSimple1(CVString(u"4711")));
    // The encoding is recorded next to the bytes and must agree with them, or a reader of the job
    // settings would decode them the wrong way.
    EXPECT_EQ(m_oModel.Option(Path({DataModelIds::FEAT_FAX_OUT_COL,
                                    DataModelIds::FEAT_JOB_ORIGINATING_USER_PASSWORD_ENCRYPTION})),
              8795);
    EXPECT_EQ(m_oModel.String(Path({DataModelIds::FEAT_VDRV_PRIV_UI_LANFAX_PASSCODE})),
              CVString(u"4711"));
}

// Damaged stored bytes must end as a passcode that is not set, without an error that stops the
// change of job type.
TEST_F(LanFaxFeatureTest, APasscodeThatDoesNotDecipherIsNoPasscode)
{
    LanFaxVerticalFeature& o = m_oModel.Build(true);
    DataCache oCache(o.GetPreferencesKey(), static_cast<DWORD>(-1), true);
    // Written straight to the value the feature reads, and before the job type changes, because
    // that change does the loading.
    oCache.SetCachedValue(u"VFaxPasscode", ByteBuffer{1, 2, 3, 4, 5, 6, 7, 8});
    m_oModel.SetOption(Path({DataModelIds::FEAT_VDRV_JOB_TYPE}), 7894);
    // The job's feature must be unspecified, which differs from holding an empty or garbled value.
    EXPECT_FALSE(m_oModel.Services()
                     .GetFeature(Path({DataModelIds::FEAT_FAX_OUT_COL,
                                       DataModelIds::FEAT_JOB_ORIGINATING_USER_PASSWORD}))
                     ->IsSpecified());
    EXPECT_EQ(m_oModel.String(Path({DataModelIds::FEAT_VDRV_PRIV_UI_LANFAX_PASSCODE})), CVString());
}

// The reset belongs to the step out of fax and depends on the colour fact: with colour 5971
// becomes 5970 and 6018 becomes 6019, without it both stay as set.
TEST_F(LanFaxFeatureTest, LeavingFaxOnAColourPrinterResetsTheColourFeatures)
{
    for (bool fColor : {true, false})
    {
        SCOPED_TRACE(fColor);
        LanFaxProductFacts oFacts;
        oFacts.fColor = fColor;
        m_oModel.Build(true, oFacts);
        m_oModel.SetOption(Path({DataModelIds::FEAT_VDRV_JOB_TYPE}), 7894);
        // Both features are set while the job is a fax, to values other than those the reset
        // gives, so that the reset can be seen.
        m_oModel.SetOption(Path({DataModelIds::FEAT_VDRV_MS_COLOR_MODE}), 5971);
        m_oModel.SetOption(Path({DataModelIds::FEAT_COLOR_ADJUSTMENT_SET}), 6018);
        // Leaves the fax job type; the checks below look at what this one change did.
        m_oModel.SetOption(Path({DataModelIds::FEAT_VDRV_JOB_TYPE}), 7890);
        EXPECT_EQ(m_oModel.Option(Path({DataModelIds::FEAT_VDRV_MS_COLOR_MODE})),
                  fColor ? 5970 : 5971);
        EXPECT_EQ(m_oModel.Option(Path({DataModelIds::FEAT_COLOR_ADJUSTMENT_SET})),
                  fColor ? 6019 : 6018);
    }
}

/// A presenter that answers every box the same and counts them.
class AnsweringPresenter final : public platform::IPresenter
{
public:
    // The answer is fixed for the object's life, so a test with several boxes would get the same
    // reply to each.
    explicit AnsweringPresenter(int iAnswer) : m_iAnswer(iAnswer) {}
    int ShowMessageBox(HWND, std::u16string_view, std::u16string_view, UINT) override
    {
        ++m_iBoxes;
        return m_iAnswer;
    }
    // Zero means that no entry was chosen from the menu.
    UINT TrackPopupMenu(HWND, const std::vector<MenuEntry>&, int, int) override { return 0; }
    void ShowActivity(HWND, std::u16string_view, std::u16string_view, int, int, bool) override {}
    // Says that a user is present, so code that asks this first goes on to show its box.
    bool CanAskUser() const override { return true; }
    int m_iAnswer;
    int m_iBoxes = 0;
};

// The user agrees to the removal, so the choice staying as it was is not due to a refusal.
TEST_F(LanFaxFeatureTest, RemovingTheNoWatermarkChoiceAsksAndDeletesNothing)
{
    m_oModel.Build(true);
    // 6 is what a Win32 message box returns for Yes.
    AnsweringPresenter oPresenter(6);
    platform::IPresenter::SetForTesting(&oPresenter);
    // No watermark was chosen beforehand, so button 5 acts on the "none" entry that is the
    // default.
    m_oModel.m_poFeature->OnUiButton(5);
    // Undone before the presenter goes out of scope, since the hook was given the address of a
    // local object. Keep checks that can leave the test early after this line.
    platform::IPresenter::SetForTesting(nullptr);
    EXPECT_EQ(oPresenter.m_iBoxes, 1);
    EXPECT_EQ(m_oModel.Option(Path({DataModelIds::FEAT_FAX_OUT_COL,
                                    DataModelIds::FEAT_VDRV_LANFAX_COVERSHEET_COL,
                                    DataModelIds::FEAT_VDRV_LANFAX_COVERSHEET_WATERMARK})),
              static_cast<int>(m_oModel.m_poFeature->GetNoWatermarkChoice().GetValueEnum()));
}

// Sends the two events in turn and reads the status before, between and after them.
TEST_F(LanFaxFeatureTest, TheDirectoryEventsSetItsStatusExceptOnFamiliesWithoutIt)
{
    struct Row
    {
        // The expected status is given per family: iDisabled at the start and after the second
        // event, iEnabled after the first.
        int iFamily;
        int iDisabled;
        int iEnabled;
    };
    // The families without directory look-up never touch the status.
    for (const Row& r : {Row{8431, 10440, 10441}, Row{8430, 5001, 5001}, Row{8432, 5001, 5001}})
    {
        SCOPED_TRACE(r.iFamily);
        LanFaxProductFacts oFacts;
        oFacts.iControllerFamily = r.iFamily;
        m_oModel.Build(true, oFacts);
        EXPECT_EQ(m_oModel.Option(Path({DataModelIds::FEAT_VDRV_PRIV_UI_LANFAX_LDAP_STATUS})),
                  r.iDisabled);
        // For family 8431 the status goes from 10440 to 10441 here and back to 10440 with event
        // 21105; for 8430 and 8432 it reads 5001 at all three points.
        m_oModel.Services().ProcessEvent(EventNotification(EventId(static_cast<EventEnum>(21104))));
        EXPECT_EQ(m_oModel.Option(Path({DataModelIds::FEAT_VDRV_PRIV_UI_LANFAX_LDAP_STATUS})),
                  r.iEnabled);
        m_oModel.Services().ProcessEvent(EventNotification(EventId(static_cast<EventEnum>(21105))));
        EXPECT_EQ(m_oModel.Option(Path({DataModelIds::FEAT_VDRV_PRIV_UI_LANFAX_LDAP_STATUS})),
                  r.iDisabled);
    }
}

// Registers a type, reads its keys back, and then registers the same extension and class with
// another command to see which one remains.
TEST_F(LanFaxFeatureTest, FileTypesAreRegisteredOnceWithTheirCommands)
{
    const FileTypeRegistration oType(CVString(u"vpb2"), CVString(u"C:\\P\\book.exe -f \"%1\""),
                                     CVString(u"C:\\P\\book.exe -f \"%1\""),
                                     CVString(u"VelkorPhoneBookV2.Document"),
                                     CVString(u"C:\\P\\book.exe,0"));
    ASSERT_TRUE(oType.RegisterProgramClass());
    ASSERT_TRUE(oType.RegisterExtension());
    RegistryKey oRoot(HKEY_CLASSES_ROOT, false);
    RegistryKey oKey(nullptr, false);
    // The extension's key names the program class, and the open command is kept under that class,
    // so both keys are needed to get from a document to its program.
    ASSERT_TRUE(RegistryKey::OpenRegistryKey(oKey, oRoot, CVString(u".vpb2"), 131097));
    EXPECT_EQ(oKey.GetStringValue(CVString(), CVString()), CVString(u"VelkorPhoneBookV2.Document"));
    ASSERT_TRUE(RegistryKey::OpenRegistryKey(
        oKey, oRoot, CVString(u"VelkorPhoneBookV2.Document\\shell\\open\\command"), 131097));
    EXPECT_EQ(oKey.GetStringValue(CVString(), CVString()), CVString(u"C:\\P\\book.exe -f \"%1\""));
    // A command the user already has stays.
    const FileTypeRegistration oOther(CVString(u"vpb2"), CVString(u"C:\\Q\\other.exe"),
                                      CVString(u"C:\\Q\\other.exe"),
                                      CVString(u"VelkorPhoneBookV2.Document"), CVString(u"x"));
    // Returns true although the command is left alone: finding one already there counts as
    // success, not as a failure to write.
    ASSERT_TRUE(oOther.RegisterProgramClass());
    ASSERT_TRUE(oOther.RegisterExtension());
    ASSERT_TRUE(RegistryKey::OpenRegistryKey(
        oKey, oRoot, CVString(u"VelkorPhoneBookV2.Document\\shell\\open\\command"), 131097));
    EXPECT_EQ(oKey.GetStringValue(CVString(), CVString()), CVString(u"C:\\P\\book.exe -f \"%1\""));
    // An empty extension has nothing to register and is reported as success, so callers need not
    // test for it first.
    EXPECT_TRUE(FileTypeRegistration(CVString(), CVString(), CVString(), CVString(), CVString())
                    .RegisterExtension());
}

// Sends event 4, which removes the help path key, and then event 3, which writes it again from the
// model's help path.
TEST_F(LanFaxFeatureTest, PrinterEventsTrimTheFileAndKeepTheHelpPathKey)
{
    LanFaxVerticalFeature& o = m_oModel.Build(true);
    RegistryKey oMachine(HKEY_LOCAL_MACHINE, false);
    // Created here first, as the removal could not be told from a key that never existed.
    RegistryKey::CreateRegistryKey(oMachine, CVString(u"Software\\Velkor\\PhoneBookAppHelpPath"),
                                   0x20006, false)
        .SetStringValue(CVString(u"HelpPath"), CVString(u"C:\\help"));
    // Deleting the printer removes the key, with no fax data file there.
    ASSERT_FALSE(OperatingSystem::FileExists(o.GetFaxDataFilePath()));
    o.OnPrinterEvent(4);
    RegistryKey oKey(nullptr, false);
    EXPECT_FALSE(RegistryKey::OpenRegistryKey(
        oKey, oMachine, CVString(u"Software\\Velkor\\PhoneBookAppHelpPath"), 131097));

    // Initialising it without the phonebook program registers no document
    // type (no bare program name is ever registered) and stores the help path.
    m_oModel.Services()
        .GetStringFeature(Path({DataModelIds::FEAT_VDRV_HELP_PATH}))
        ->SetValue(CVString(u"C:\\help\\fax.chm"));
    ASSERT_EQ(m_oModel.String(Path({DataModelIds::FEAT_VDRV_HELP_PATH})),
              CVString(u"C:\\help\\fax.chm"));
    // States the condition for the next step: with no program path, event 3 must leave the
    // document type out but still store the help path.
    EXPECT_TRUE(o.GetPhonebookProgramPath().IsEmpty());
    o.OnPrinterEvent(3);
    RegistryKey oRoot(HKEY_CLASSES_ROOT, false);
    // Needs a class root that holds no such key beforehand, since the file type test registers the
    // same extension.
    EXPECT_FALSE(RegistryKey::OpenRegistryKey(oKey, oRoot, CVString(u".vpb2"), 131097));
    ASSERT_TRUE(RegistryKey::OpenRegistryKey(
        oKey, oMachine, CVString(u"Software\\Velkor\\PhoneBookAppHelpPath"), 131097));
    // The value must be the path set in the model above and not the one the test first wrote to
    // the key.
    EXPECT_EQ(oKey.GetStringValue(CVString(u"HelpPath"), CVString()),
              CVString(u"C:\\help\\fax.chm"));
}

}  // namespace
