// The user preference feature in a data model: its defaults, the stored
// values it applies, the write-back on OK and Apply, the name overrides of
// the family that uses them, the remembered passcode filled in, and a typed
// passcode kept.
#include "complugins/savedsettings/savedsettingsmgr.h"
#include "complugins/userpreferences/passcodestore.h"
#include "complugins/userpreferences/userpreferenceverticalfeature.h"
#include "datamodel/attributes/featureid.h"
#include "datamodel/attributes/featureidlist.h"
#include "datamodel/attributes/featureidwithcontext.h"
#include "datamodel/attributes/featurepath.h"
#include "datamodel/attributes/valueid.h"
#include "datamodel/capabilities/icapabilitiesintegrator.h"
#include "datamodel/datamodeldll/datamodelmanager.h"
#include "datamodel/datamodeldll/sourcedataintegratorinterfaces.h"
#include "datamodel/featureref/booleanfeatureref.h"
#include "datamodel/featureref/bytesfeatureref.h"
#include "datamodel/featureref/integerfeatureref.h"
#include "datamodel/featureref/optionfeatureref.h"
#include "datamodel/featureref/stringfeatureref.h"
#include "datamodel/notifications/eventid.h"
#include "datamodel/notifications/eventnotification.h"
#include "datamodel/settings/featureservices.h"
#include "datamodel/settings/idefaultsettings.h"
#include "datamodel/settings/settings.h"
#include "environment/operatingsystem.h"
#include "environment/productdata.h"
#include "environment/user.h"
#include "utilities/attributebytes/attributebytesdatablobvalue.h"
#include "utilities/attributebytes/attributebytesfeatureid.h"
#include "utilities/attributebytes/attributebytesindexedlist.h"
#include "utilities/attributebytes/attributebytesnamespaces.h"
#include "utilities/attributebytes/attributebytesrawlist.h"
#include "utilities/attributebytes/attributebytesstringvalue.h"
#include "utilities/attributebytes/persistentattributes.h"
#include "utilities/utilitiesdll/productstringloader.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace
{

using namespace DataModelIds;

constexpr const char16_t* kKey = PasscodeStore::kKey;

using featurepath::Path;

ValueId Value(int i)
{
    return ValueId(static_cast<tagValueEnum>(i));
}

/// The printer's part: its controller family, the names of the job and a
/// secure-print passcode of 4 to 8 digits.
class PrinterSource final : public DataSource
{
public:
    // m_iFamily becomes the standard default of feature 285, which decides the branch the
    // preference feature takes when it integrates after this source.
    explicit PrinterSource(int iFamily) : m_iFamily(iFamily) {}
    void IntegrateSourceData(SourceDataIntegratorInterfaces& oInterfaces) override
    {
        ICapabilitiesIntegrator& oCaps = oInterfaces.GetCapabilitiesIntegrator();
        FeatureIdList oRoot;
        // The list leaves out the save disposition, so the path to a saved-job passcode is
        // unsupported and UpdateCurrentSettings ends in mode 2, the secure-print passcode alone.
        for (int i : {285, 78, 82, 83, 638, 965, 960})
            oRoot.AddFeature(static_cast<tagFeatureEnum>(i));
        oCaps.AddListOfFeaturesSupportedCapability(FeatureIdWithContext(), oRoot, true);
        oCaps.AddOptionsCapability(Path(285), {Value(VAL_VDRV_MORVANE), Value(VAL_VDRV_PENDRIX)},
                                   false);
        // The range bounds the length of the passcode and the characters capability its content;
        // PasscodeRules reads both back in the rules test below.
        oCaps.AddIntegerRangeCapability(Path(638), 4, 8);
        oCaps.AddSupportedCharactersCapability(Path(638), CVString(u"0123456789"));
        Settings& oDefaults = oInterfaces.GetAdvancedDefaultSettingsInterface().GetSettings(
            DEFAULT_SETTINGS_STANDARD);
        oDefaults.SetOptionValue(Path(285), Value(m_iFamily));
        // A text that no preference holds: the sender test sees it again because flag 2 leaves the
        // name feature untouched.
        oDefaults.SetStringValue(Path(82), CVString(u"typed sender"));
    }
    void UpdateCurrentSettings(FeatureServices&) override {}

private:
    int m_iFamily;
};

class UserPreferenceModelTest : public testing::Test
{
protected:
    // Registry values must be stored before Build, since the preference feature reads them in its
    // constructor. The printer stands first in the list because its default family has to be
    // specified when the preference feature looks for it and replaces the 5001 given here. After
    // PopulateFromSourceData the stored values are in the current settings.
    void Build(int iFamily)
    {
        m_poPrinter = std::make_unique<PrinterSource>(iFamily);
        m_poPreferences = std::make_unique<UserPreferenceVerticalFeature>(5001);
        m_poModel = std::make_unique<DataModelManager>(DM_MODE_DOCUMENT, CVString(), m_oStrings,
                                                       nullptr, false, false);
        std::vector<DataSource*> vpo = {m_poPrinter.get(), m_poPreferences.get()};
        m_poModel->PopulateFromSourceData(vpo, false);
    }
    // The model goes first because the preference feature is registered in it as an observer and
    // holds a pointer to its FeatureServices. The printer source is released later with the
    // fixture.
    void TearDown() override
    {
        m_poModel.reset();
        m_poPreferences.reset();
    }
    FeatureServices& Services() { return m_poModel->GetFeatureServices(); }
    int Option(int i) { return Services().GetOptionFeature(Path(i))->GetValue().GetValueEnum(); }
    bool Boolean(int i)
    {
        bool f = false;
        Services().GetBooleanFeature(Path(i))->GetValue(f, FeatureRef::UNSUPPORTED_FEATURE_ACCEPT);
        return f;
    }
    CVString String(int i)
    {
        CVString s;
        Services().GetStringFeature(Path(i))->GetValue(s, FeatureRef::UNSUPPORTED_FEATURE_ACCEPT);
        return s;
    }
    // The default of -1 stands for a missing value, so the tests can tell "not written" from a
    // stored number.
    static LONG Stored(const char16_t* pszName)
    {
        return User().GetUserDataLongFromRegistry(kKey, pszName, -1, true);
    }
    // Sends the event through the data model, so it reaches the feature by the registration made
    // in UpdateCurrentSettings and not by a direct call.
    void Fire(EventEnum e) { Services().ProcessEvent(EventNotification(EventId(e))); }

    ProductData m_oProduct;
    ProductStringLoader m_oStrings{m_oProduct};
    std::unique_ptr<PrinterSource> m_poPrinter;
    std::unique_ptr<UserPreferenceVerticalFeature> m_poPreferences;
    std::unique_ptr<DataModelManager> m_poModel;
};

TEST_F(UserPreferenceModelTest, AFirstRunGivesTheDefaultsAndTheSystemUnit)
{
    Build(8431);
    // Mirrors the choice IntegrateSourceData makes for the default unit, which keeps the
    // expectation right on metric and other machines alike.
    const int iUnit = OperatingSystem().IsMetricCountry() ? 7491 : 7492;
    EXPECT_EQ(Option(237), iUnit) << "a stored system default is not applied";
    EXPECT_EQ(Option(50), 8121);
    EXPECT_EQ(Option(1075), 11088);
    EXPECT_EQ(Option(591), 8710);
    int iRate = 0;
    Services().GetIntegerFeature(Path(571))->GetValue(iRate,
                                                      FeatureRef::UNSUPPORTED_FEATURE_ACCEPT);
    EXPECT_EQ(iRate, 5);
    EXPECT_EQ(String(441), User::GetUserNameW());
    EXPECT_EQ(String(442), CVString(u"<Name of document>"));
    EXPECT_TRUE(Boolean(438));
    EXPECT_FALSE(Services().IsFeatureSupported(Path(473), true)) << "the other family's only";
}

TEST_F(UserPreferenceModelTest, OkWritesAChangedValueOnceAndApplyWithoutAChangeNothing)
{
    ASSERT_TRUE(User().StoreUserDataLongInRegistry(kKey, u"Unit", false, 7492, true));
    Build(8431);
    ASSERT_EQ(Option(237), 7492) << "a stored unit is applied";
    Services().GetOptionFeature(Path(237))->SetValue(Value(VAL_DRV_UNITS_MILLIMETERS));
    Fire(EVENT_DRIVER_UI_MAIN_OK);
    // The held unit was 7492 and the model now has 7491, so StoreWhenChanged writes the new number
    // and holds it from then on.
    EXPECT_EQ(Stored(u"Unit"), 7491);
    EXPECT_EQ(Stored(u"PSPassThrough"), -1) << "unchanged values are not written";
    // Deleting the value makes a second write visible. The feature now holds 7491, the same as the
    // model, so Apply must leave the registry without a Unit value.
    User().DeleteUserDataInRegistry(kKey, u"Unit", true);
    Fire(EVENT_DRIVER_UI_MAIN_APPLY);
    EXPECT_EQ(Stored(u"Unit"), -1) << "nothing changed since the last write";
}

TEST_F(UserPreferenceModelTest, AStoredSenderTextTurnsTheLoginNameOff)
{
    // Flag 2 means the name is a text of its own. ApplyNameOverrides then turns 439 off and 472 on
    // but sets no sender string, so the printer's default text stays in feature 82. The job flag
    // is missing, reads as 0 and leaves 438 on and 473 off.
    ASSERT_TRUE(User().StoreUserDataLongInRegistry(kKey, u"SenderNameFlag", false, 2, true));
    Build(8432);
    ASSERT_TRUE(Services().IsFeatureSupported(Path(472), true));
    EXPECT_FALSE(Boolean(439));
    EXPECT_TRUE(Boolean(472));
    EXPECT_EQ(String(82), CVString(u"typed sender"));
    EXPECT_TRUE(Boolean(438)) << "job flag 0";
    EXPECT_FALSE(Boolean(473));
}

TEST_F(UserPreferenceModelTest, TheRememberedPasscodeIsFilledInUnspecified)
{
    // The passcode is saved by a separate object before Build, so it can reach the model only
    // through the store.
    UserPreferenceVerticalFeature(5001).SavePasscode(CVString(u"4711"),
                                                     PasscodeRules{nullptr, nullptr, nullptr});
    Build(8431);
    EXPECT_EQ(m_poPreferences->GetPasscodeMode(), 2u);
    std::unique_ptr<BytesFeatureRef> poPasscode = Services().GetBytesFeature(Path(638));
    ByteBuffer o;
    poPasscode->GetValue(o, FeatureRef::UNSUPPORTED_FEATURE_ACCEPT);
    EXPECT_EQ(o, (ByteBuffer{'4', '7', '1', '1'}));
    // FillJobPassword puts the unspecified state back after setting the bytes; a filled-in
    // passcode must not look like a choice made in the settings.
    EXPECT_FALSE(poPasscode->IsSpecified());
}

TEST_F(UserPreferenceModelTest, RulesComeFromTheDataModelsStringCapabilities)
{
    Build(8431);
    const PasscodeRules oRules{&Services(), nullptr, nullptr};
    const struct
    {
        std::int32_t iJobType;
        int iMinimum;
        int iMaximum;
        const char16_t* pszCharacters;
        bool fFound;
    } aoCases[] = {
        {638, 4, 8, u"0123456789", true},
        {2055, 4, 8, u"0123456789", true},
        {640, 0, 20, u"0123456789", false},  // the data model lacks the saved-job passcode
        {2318, 0, 20, u"0123456789", false},
    };
    for (const auto& oCase : aoCases)
    {
        SCOPED_TRACE(oCase.iJobType);
        // The flag starts as the opposite of the expected result, so a getter that leaves its out
        // parameter alone fails the check. It is reset before each call for the same reason.
        bool fFound = !oCase.fFound;
        EXPECT_EQ(oRules.GetMinimumPasscodeLength(oCase.iJobType, fFound), oCase.iMinimum);
        EXPECT_EQ(fFound, oCase.fFound);
        fFound = !oCase.fFound;
        EXPECT_EQ(oRules.GetMaximumPasscodeLength(oCase.iJobType, fFound), oCase.iMaximum);
        EXPECT_EQ(fFound, oCase.fFound);
        fFound = !oCase.fFound;
        EXPECT_EQ(oRules.GetAllowedPasscodeCharacters(oCase.iJobType, fFound),
                  CVString(oCase.pszCharacters));
        EXPECT_EQ(fFound, oCase.fFound);
    }
    // The lengths 3, 4, 8 and 9 test both sides of the 4 to 8 range, and "12 4" has a valid length
    // but a space outside the digits.
    EXPECT_FALSE(oRules.IsPasscodeValid(638, CVString(u"123")));
    EXPECT_TRUE(oRules.IsPasscodeValid(638, CVString(u"1234")));
    EXPECT_TRUE(oRules.IsPasscodeValid(638, CVString(u"12345678")));
    EXPECT_FALSE(oRules.IsPasscodeValid(638, CVString(u"123456789")));
    EXPECT_FALSE(oRules.IsPasscodeValid(638, CVString(u"12 4")));
    // For job type 640 the getters report 0, 20 and digits with a false flag. A text of 30
    // characters with letters passes nevertheless, so these fallback numbers serve as information
    // and do not refuse anything.
    EXPECT_TRUE(oRules.IsPasscodeValid(640, CVString(u"any text at all, beyond twenty")))
        << "rules not found are not applied";
}

TEST_F(UserPreferenceModelTest, APasscodeTypedIntoTheSettingsIsKeptEncipheredAtOkAndApply)
{
    Build(8431);
    const PasscodeRules oRules{&Services(), nullptr, nullptr};
    // A new object with a reload reads the registry again, so the result shows what was stored and
    // not what the model's own feature holds in memory.
    const auto Remembered = [&oRules]
    { return UserPreferenceVerticalFeature(5001).GetSavedPasscode(oRules, true); };
    const auto Type = [this](const char* pszPasscode)
    {
        const std::string s(pszPasscode);
        Services().GetBytesFeature(Path(638))->SetValue(ByteBuffer(s.begin(), s.end()));
    };
    const struct
    {
        const char* pszTyped;
        EventEnum eEvent;
        const char16_t* pszRemembered;
    } aoCases[] = {
        {"4711", EVENT_DRIVER_UI_MAIN_OK, u"4711"},
        {"20252026", EVENT_DRIVER_UI_MAIN_APPLY, u"20252026"},
        {"123", EVENT_DRIVER_UI_MAIN_OK, u"20252026"},        // the rules refuse it
        {"12a45", EVENT_DRIVER_UI_MAIN_APPLY, u"20252026"},   // not only digits
        {"55555", EVENT_DRIVER_UI_MAIN_CANCEL, u"20252026"},  // cancelled: not kept
    };
    // The rows build on each other within one model and one store. A refused or cancelled passcode
    // must leave the last accepted one, which is why the last three rows expect the second row's
    // value.
    for (const auto& oCase : aoCases)
    {
        SCOPED_TRACE(oCase.pszTyped);
        Type(oCase.pszTyped);
        Fire(oCase.eEvent);
        EXPECT_EQ(Remembered(), CVString(oCase.pszRemembered));
    }
    // The store holds it enciphered only.
    const ByteBuffer oDatabase =
        User().GetUserDataBytesFromRegistry(kKey, u"PasscodeDatabase", ByteBuffer(), true, false);
    EXPECT_FALSE(oDatabase.empty());
    const std::string sClear = "20252026";
    EXPECT_EQ(std::search(oDatabase.begin(), oDatabase.end(), sClear.begin(), sClear.end()),
              oDatabase.end());
    // A program's secure-print PIN is kept the same way.
    Services().GetStringFeature(Path(960))->SetValue(CVString(u"13579"));
    Fire(EVENT_DRIVER_UI_MAIN_APPLY);
    // StoreTypedPasscodes handles feature 960 after 638 and stores both under the same job type,
    // so the PIN is the value that remains.
    EXPECT_EQ(Remembered(), CVString(u"13579"));
}

TEST(SavedSetPasscodeTest, ASetStoredWithAPasscodeIsReadWithoutIt)
{
    ProductData oProduct;
    ProductStringLoader oStrings{oProduct};
    PrinterSource oPrinter(8431);
    SavedSettingsMgr oSaved(u"winword.exe", nullptr, 1, true);
    DataModelManager oModel(DM_MODE_DOCUMENT, CVString(), oStrings, nullptr, false, false);
    // The preference feature is left out of the sources, so no remembered passcode is filled in
    // and the stored digits, if found later, could only come from the set.
    std::vector<DataSource*> vpo = {&oPrinter, &oSaved};
    oModel.PopulateFromSourceData(vpo, false);

    // Two passcode features and a job name go into one set. The job name is the control: without
    // it, a set that failed to load at all would also pass the passcode checks.
    AttributeBytesIndexedList oList;
    oList.SetAttributeBytes(AttributeBytesFeatureId(FEAT_JOB_PASSWORD),
                            AttributeBytesDataBlobValue(ByteBuffer{'9', '9', '9', '9'}, true));
    oList.SetAttributeBytes(AttributeBytesFeatureId(FEAT_VDRV_JOB_PASSWORD_BACKUP),
                            AttributeBytesStringValue(CVString(u"9999"), true));
    oList.SetAttributeBytes(AttributeBytesFeatureId(FEAT_JOB_NAME),
                            AttributeBytesStringValue(CVString(u"stored job"), true));
    AttributeBytesRawList oRaw;
    oRaw.ImportFromIndexedList(oList);
    AttributeBytesNameSpaces oNameSpaces;
    oNameSpaces.SetNameSpaceAttributes(PersistentAttributes::GetDataModelDocPropNameSpaceId(),
                                       oRaw);
    const ByteBuffer oSet = PersistentAttributes(oNameSpaces).GetPersistentAttributesState();
    for (int iChannel : {203, 207})
    {
        SCOPED_TRACE(iChannel);
        ASSERT_TRUE(oSaved.LoadRequestedSetting(iChannel, oSet));
        FeatureServices& oServices = oModel.GetFeatureServices();
        CVString sJob;
        oServices.GetStringFeature(Path(78))->GetValue(sJob,
                                                       FeatureRef::UNSUPPORTED_FEATURE_ACCEPT);
        EXPECT_EQ(sJob, CVString(u"stored job")) << "the rest of the set is read";
        ByteBuffer oPasscode;
        oServices.GetBytesFeature(Path(638))->GetValue(oPasscode,
                                                       FeatureRef::UNSUPPORTED_FEATURE_ACCEPT);
        EXPECT_NE(oPasscode, (ByteBuffer{'9', '9', '9', '9'}));
        CVString sBackup;
        oServices.GetStringFeature(Path(965))->GetValue(sBackup,
                                                        FeatureRef::UNSUPPORTED_FEATURE_ACCEPT);
        EXPECT_NE(sBackup, CVString(u"9999"));
    }
}

}  // namespace
