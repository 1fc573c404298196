// The common configuration file: no repository, fresh and unchanged reads,
// a file that disappears, the new-data flag of a printer, the cached parse,
// the mobile driver's settings, and a process that may not write.
#include "utilities/utilitiesdll/configfilemanager.h"

#include "environment/user.h"
#include "platform/paths/windowspath.h"
#include "platform/registry/iregistrystore.h"
#include "platform/testing/faultinjectingregistrystore.h"
#include "platform/testing/recordingpresenter.h"
#include "platform/testing/scopedregistrystore.h"
#include "support/hostilexml.h"
#include "utilities/utilitiesdll/commonconfigurationdatamanager.h"
#include "utilities/utilitiesdll/simplefile.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <filesystem>
#include <string>
#include <vector>

namespace
{

// The repository path is a Windows path. WriteFile maps it to a real folder before creating it,
// while the code under test gets it through the registry as it stands.
const CVString s_sRepository(u"C:\\ProgramData\\Velkor\\Repository");
const CVString s_sPrinterKey(u"Office");

// Builds a file with two entries. Duplex is enforced for the queue "*", and Color is a plain
// setting without a Behavior, bound to one model name. The argument goes into the XML unescaped,
// so it must hold no markup characters. Its length sets the file size: "on" to "off-and-longer"
// adds 12 bytes, so a rewrite is noticed by size even when both writes carry the same time.
std::string Policy(const std::string& sDuplex)
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?><Configuration>"
           "<Feature Name=\"Duplex\"><Queue Name=\"*\"><Setting Name=\"" +
           sDuplex +
           "\" Behavior=\"EnforcedSetting\"/></Queue></Feature>"
           "<Feature Name=\"Color\"><Model Name=\"Velkor Roamline Driver\">"
           "<Setting Name=\"mono\"/></Model></Feature></Configuration>";
}

// The tests work through the stored registry values rather than through a manager's memory, so
// several managers in one test see the same state. They expect to start with no repository path,
// no copy and no recorded look.
class ConfigFileManagerTest : public ::testing::Test
{
protected:
    static User Machine() { return User(HKEY_LOCAL_MACHINE, CVString(u"PrinterDriver")); }
    static User Current() { return User(HKEY_CURRENT_USER, CVString(u"PrinterDriver")); }

    // An empty folder counts as no repository, which is how a test makes the file disappear
    // without deleting it.
    static void SetRepository(const CVString& sFolder)
    {
        Machine().StoreUserDataStringInRegistry(
            CVString(u"Configuration"), CVString(u"RepositoryUNCPath"), false, sFolder, false);
    }
    // Writes the text byte for byte, by default as the common file. The folder has to be created
    // first. The ASSERT needs a void function and ends just this helper on failure, not the
    // calling test.
    static void WriteFile(const std::string& sText, const char16_t* pszName = nullptr)
    {
        ByteBuffer oBytes(reinterpret_cast<const BYTE*>(sText.data()),
                          static_cast<DWORD>(sText.size()));
        std::filesystem::path oFolder;
        ASSERT_EQ(platform::MapWindowsPath(s_sRepository.GetView(), oFolder), ERROR_SUCCESS);
        std::filesystem::create_directories(oFolder);
        SimpleFile(
            s_sRepository + u"\\" + (pszName != nullptr ? pszName : u"CommonConfiguration.xml"),
            kCharacterEncodingAsStored)
            .WriteTheFile(oBytes, kFileAttributeActionNone);
    }
    // The default is an empty buffer, so a copy that was never stored and one that was emptied
    // look the same here.
    static ByteBuffer Copy()
    {
        return Current().GetUserDataBytesFromRegistry(CVString(u"PrivateConfiguration"),
                                                      CVString(u"CommonConfigFile"), ByteBuffer(),
                                                      true, false);
    }
    /// Moves the last look at the repository two days back: a look is due.
    static void MakeLookDue()
    {
        // Two days are 172800 seconds or 2880 minutes, past the default expiration of 1440. Call
        // it after the read that is to be outdated, because a read that looks at the repository
        // records a new time.
        Current().StoreUserDataBytesInRegistry(
            CVString(u"PrivateConfiguration"), CVString(u"LastFileUpdateCheckTime"), false,
            ByteBuffer::createFromTime64Value(std::time(nullptr) - std::time_t{2} * 86400), true);
    }
};

// The reader of the common file, reached without the repository around it.
class ConfigurationReader final : public XMLConfigFileManager
{
public:
    using XMLConfigFileManager::ParseConfigurationFile;
};

}  // namespace

// One reader takes all the cases in turn and then a sound file, so state left behind by a failed
// parse would show in the last check. "ShowParseErrors" is not set here, so the failures raise no
// message box.
TEST_F(ConfigFileManagerTest, HostileConfigurationFilesFailWithinSeconds)
{
    ConfigurationReader oReader;
    for (const hostilexml::Case& oCase : hostilexml::Cases("Configuration"))
    {
        SCOPED_TRACE(oCase.sName);
        const ByteBuffer oFile(reinterpret_cast<const BYTE*>(oCase.sXml.data()),
                               static_cast<DWORD>(oCase.sXml.size()));
        ByteBuffer oOut;
        // The steady clock is not moved by changes to the system time, so the limit measures
        // elapsed time alone.
        const auto oStart = std::chrono::steady_clock::now();
        EXPECT_FALSE(
            oReader.ParseConfigurationFile(oFile, oOut, CVString(u"Model"), CVString(u"Queue")));
        EXPECT_LT(std::chrono::steady_clock::now() - oStart, std::chrono::seconds(5));
    }
    // The same reader still reads a sound file.
    const std::string sSound = Policy("on");
    ByteBuffer oOut;
    // "Model" and "Queue" appear nowhere in the policy. The result is still not empty, because the
    // Duplex entry for "*" fits any queue.
    EXPECT_TRUE(oReader.ParseConfigurationFile(
        ByteBuffer(reinterpret_cast<const BYTE*>(sSound.data()), static_cast<DWORD>(sSound.size())),
        oOut, CVString(u"Model"), CVString(u"Queue")));
}

TEST_F(ConfigFileManagerTest, ABrokenFileIsShownWhenTheSettingSaysSoInEitherForm)
{
    // The first case runs before the value is ever written.
    const struct
    {
        const char* pszCase;
        // Form 0 writes nothing and removes nothing, so it tests the default only as long as it
        // stays ahead of the cases that store a value.
        int iForm;  // 0 absent, 1 the store's Boolean, 2 a number
        // For the Boolean form any non-zero value is stored as true. The number 256 is 0x100 with
        // a low byte of 0, so a reader that kept just one byte would wrongly take it as false.
        LONG lValue;
        bool fShown;
    } s_aCases[] = {
        {"absent", 0, 0, false},
        {"the store's Boolean, true", 1, 1, true},
        {"the store's Boolean, false", 1, 0, false},
        {"a number, 1", 2, 1, true},
        {"a number, 256", 2, 256, true},
        {"a number, 0", 2, 0, false},
    };
    SetRepository(s_sRepository);
    for (const auto& oCase : s_aCases)
    {
        SCOPED_TRACE(oCase.pszCase);
        const CVString sName(u"ShowParseErrors");
        if (oCase.iForm == 1)
            Machine().StoreUserDataBooleanInRegistry(CVString(u"Configuration"), sName, false,
                                                     oCase.lValue != 0, false);
        else if (oCase.iForm == 2)
            Machine().StoreUserDataLongInRegistry(CVString(u"Configuration"), sName, false,
                                                  oCase.lValue, false);
        // The text ends inside a tag, so the parse fails in every case and only the setting
        // decides whether a box appears.
        WriteFile("<Configuration><Feature");
        // The look made in the previous case would otherwise hold for 1440 minutes.
        MakeLookDue();
        // A new presenter for each case keeps the boxes of an earlier case out of the count. It is
        // made before the manager so that it is in place when the parse fails.
        platform::RecordingPresenter oPresenter;
        XMLConfigFileManager oManager;
        ByteBuffer oOut;
        EXPECT_FALSE(oManager.GetCommonConfigurationData(oOut, CVString(u"Model"),
                                                         CVString(u"Queue"), true));
        const std::vector<platform::RecordingPresenter::Box> voBoxes = oPresenter.GetBoxes();
        // Looks for the caption instead of counting boxes, so a box raised for another reason does
        // not decide the case.
        const bool fShown = std::any_of(
            voBoxes.begin(), voBoxes.end(),
            [](const auto& oBox) { return oBox.sCaption == u"Configuration File Parse Error"; });
        EXPECT_EQ(fShown, oCase.fShown);
    }
}

TEST_F(ConfigFileManagerTest, WithoutARepositoryThereIsNoDataOrAFileThatWentAway)
{
    DefaultsConfigurationManager oManager;
    ByteBuffer oOut;
    EXPECT_EQ(oManager.GetCommonFeatureDefaults(oOut, true), DefaultsConfigurationManager::kNoData);
    // Without a repository the answer is the same whether or not a look is asked for, as there is
    // no copy to fall back on either.
    EXPECT_EQ(oManager.GetCommonFeatureDefaults(oOut, false),
              DefaultsConfigurationManager::kNoData);

    // A file was seen before: its time stamps and its copy remain.
    SetRepository(s_sRepository);
    WriteFile(Policy("on"));
    // No MakeLookDue comes before this read, so the two reads without a repository must not have
    // postponed the first real look.
    ASSERT_EQ(oManager.GetCommonFeatureDefaults(oOut, true),
              DefaultsConfigurationManager::kFreshData);
    // Makes sure there is a copy now, otherwise finding it empty further down would prove nothing.
    ASSERT_FALSE(Copy().empty());
    SetRepository(CVString());
    // The fresh read has just recorded a look. Without this step the copy would be served as
    // kUnchangedData and the loss would go unnoticed.
    MakeLookDue();
    EXPECT_EQ(oManager.GetCommonFeatureDefaults(oOut, true),
              DefaultsConfigurationManager::kFileGone);
    EXPECT_TRUE(Copy().empty());  // the copy is emptied
    MakeLookDue();
    // The loss is reported once. Handling it forgot the file, so the next due look finds nothing
    // that could have disappeared.
    EXPECT_EQ(oManager.GetCommonFeatureDefaults(oOut, true), DefaultsConfigurationManager::kNoData);
}

TEST_F(ConfigFileManagerTest, TheFileIsReadWhenDueAndTheCopyServesOtherwise)
{
    SetRepository(s_sRepository);
    WriteFile(Policy("on"));
    DefaultsConfigurationManager oManager;
    ByteBuffer oOut;
    EXPECT_EQ(oManager.GetCommonFeatureDefaults(oOut, true),
              DefaultsConfigurationManager::kFreshData);
    // A fresh read hands out the bytes and stores the same bytes as the copy.
    EXPECT_EQ(oOut, Copy());
    // Not due again for 1440 minutes: the copy, even after the file changed.
    WriteFile(Policy("off-and-longer"));
    // Separate buffers keep the first result for the comparisons that follow.
    ByteBuffer oSecond;
    EXPECT_EQ(oManager.GetCommonFeatureDefaults(oSecond, true),
              DefaultsConfigurationManager::kUnchangedData);
    EXPECT_EQ(oSecond, oOut);
    // Due: the changed file is read.
    MakeLookDue();
    ByteBuffer oThird;
    EXPECT_EQ(oManager.GetCommonFeatureDefaults(oThird, true),
              DefaultsConfigurationManager::kFreshData);
    EXPECT_NE(oThird, oOut);
    // Due, but the file is as it was: the copy.
    MakeLookDue();
    // Being due is not enough for a fresh read: time and size still match the stored ones, so the
    // copy is used.
    EXPECT_EQ(oManager.GetCommonFeatureDefaults(oThird, true),
              DefaultsConfigurationManager::kUnchangedData);
}

TEST_F(ConfigFileManagerTest, ThePrinterFlagRisesOnceAndAgainOnlyForAChangedDueFile)
{
    SetRepository(s_sRepository);
    WriteFile(Policy("on"));
    CommonConfigurationDataManager oManager;
    // Missing flag: new data, and the flag is stored.
    EXPECT_TRUE(oManager.IsNewCommonConfigurationDataAvailable(s_sPrinterKey));
    EXPECT_TRUE(oManager.IsNewCommonConfigurationDataAvailable(s_sPrinterKey));  // still 1
    oManager.ResetCommonConfigurationDataAvailableFlag(s_sPrinterKey);
    // Asking does not lower the flag, only the reset does. After it the answer depends on the file
    // again, which is not looked at before it is due.
    EXPECT_FALSE(oManager.IsNewCommonConfigurationDataAvailable(s_sPrinterKey));  // not due
    MakeLookDue();
    EXPECT_FALSE(oManager.IsNewCommonConfigurationDataAvailable(s_sPrinterKey));  // unchanged
    WriteFile(Policy("a-changed-setting"));
    MakeLookDue();
    // "a-changed-setting" is 15 characters longer than "on", so the size alone gives the change
    // away.
    EXPECT_TRUE(oManager.IsNewCommonConfigurationDataAvailable(s_sPrinterKey));
}

TEST_F(ConfigFileManagerTest, AnUnchangedFileIsServedFromTheCacheWithoutParsing)
{
    SetRepository(s_sRepository);
    WriteFile(Policy("on"));
    ByteBuffer oFirst;
    {
        // The manager is destroyed at the end of this block, so what the second one finds can only
        // come from the stored cache.
        XMLConfigFileManager oManager;
        ASSERT_TRUE(oManager.GetCommonConfigurationData(oFirst, CVString(u"Model"),
                                                        CVString(u"Queue"), true));
    }
    // The copy becomes text that does not parse; an unchanged file for the
    // same model and queue never reaches the parser.
    const std::string sBroken = "<not-xml";
    // Replaces just the bytes of the copy. The stored time and size stay as they were and no look
    // is due, so the file still counts as unchanged.
    Current().StoreUserDataBytesInRegistry(CVString(u"PrivateConfiguration"),
                                           CVString(u"CommonConfigFile"), false,
                                           ByteBuffer(reinterpret_cast<const BYTE*>(sBroken.data()),
                                                      static_cast<DWORD>(sBroken.size())),
                                           true);
    {
        XMLConfigFileManager oManager;
        ByteBuffer oSecond;
        EXPECT_TRUE(oManager.GetCommonConfigurationData(oSecond, CVString(u"Model"),
                                                        CVString(u"Queue"), true));
        EXPECT_EQ(oSecond, oFirst);
        // Another queue is parsed, and the broken copy fails.
        ByteBuffer oOther;
        // The cached result belongs to "Queue". Asking for "Other" does not match it, so the copy
        // is parsed after all, which also proves that the broken text was in place.
        EXPECT_FALSE(oManager.GetCommonConfigurationData(oOther, CVString(u"Model"),
                                                         CVString(u"Other"), true));
    }
}

TEST_F(ConfigFileManagerTest, CommonSettingsForAModelAndQueue)
{
    SetRepository(s_sRepository);
    WriteFile(Policy("on"));
    CommonConfigurationDataManager oManager;
    std::vector<ConfigDataStruct> voSettings;
    // The queue "Front" is covered by "*", while the model "Office 5000" differs from the one
    // named in the Color entry.
    ASSERT_TRUE(oManager.GetCommonConfigurationSettings1(voSettings, CVString(u"Office 5000"),
                                                         CVString(u"Front"), true));
    ASSERT_EQ(voSettings.size(), 1u);  // the Color entry names another model
    EXPECT_EQ(voSettings[0].m_sFeatureName.ToUtf8(), "Duplex");
    EXPECT_EQ(voSettings[0].m_sBehavior.ToUtf8(), "EnforcedSetting");
    EXPECT_TRUE(voSettings[0].m_bFromCommonConfiguration);
}

TEST_F(ConfigFileManagerTest, TheAdministratorsEnforcedSettingsWinOverTheUsersMobileSettings)
{
    SetRepository(s_sRepository);
    WriteFile(Policy("on"));
    CommonConfigurationDataManager oManager;
    const std::vector<ConfigDataStruct> voUser = {
        {CVString(u"Duplex"), CVString(u"off"), CVString(u"Default"), true},
        {CVString(u"Color"), CVString(u"color"), CVString(u"Default"), true},
        {CVString(u"Staple"), CVString(), CVString(u"Default"), true},  // empty: not kept
    };
    // Unlike the common flag, a missing flag here means no new data. Storing settings raises it
    // and the reset lowers it.
    EXPECT_FALSE(oManager.IsNewRlnConfigurationDataAvailable(s_sPrinterKey));
    oManager.PersistRlnDefaultsData(voUser, s_sPrinterKey);
    EXPECT_TRUE(oManager.IsNewRlnConfigurationDataAvailable(s_sPrinterKey));
    oManager.ResetRlnConfigurationDataAvailableFlag(s_sPrinterKey);
    EXPECT_FALSE(oManager.IsNewRlnConfigurationDataAvailable(s_sPrinterKey));

    std::vector<ConfigDataStruct> voSettings;
    // The flag was reset just before, so this also shows that the reset leaves the stored settings
    // alone.
    ASSERT_TRUE(oManager.GetRlnConfigurationSettings1(voSettings, s_sPrinterKey));
    // Three entries went in and two come out: Staple has no setting and is dropped, and the policy
    // adds no feature that the user lacks.
    ASSERT_EQ(voSettings.size(), 2u);
    // The user stored "off" for Duplex. The policy enforces "on", so "on" replaces it.
    EXPECT_EQ(voSettings[0].m_sSetting.ToUtf8(), "on");  // enforced by the administrator
    EXPECT_EQ(voSettings[0].m_sBehavior.ToUtf8(), "EnforcedSetting");
    EXPECT_EQ(voSettings[1].m_sSetting.ToUtf8(), "color");  // "mono" is only a default
    // Color keeps the user's value, so the entry is not marked as coming from the common file.
    EXPECT_FALSE(voSettings[1].m_bFromCommonConfiguration);
}

TEST_F(ConfigFileManagerTest, QueueAndModelFilesStayInTheRepository)
{
    SetRepository(s_sRepository);
    WriteFile("queue", u"Front.que");
    WriteFile("model", u"Office.mdl");
    DefaultsConfigurationManager oManager;
    ByteBuffer oOut;
    // Both Front.que and Office.mdl exist at this point, so the result shows that the queue file
    // is tried before the model file.
    ASSERT_TRUE(oManager.GetFullFeatureSetDefaults(CVString(u"Family"), CVString(u"Office"),
                                                   CVString(u"Front"), oOut));
    EXPECT_EQ(std::string(oOut.begin(), oOut.end()), "queue");
    // There is no Back.que, so the search falls through to the model.
    ASSERT_TRUE(oManager.GetFullFeatureSetDefaults(CVString(u"Family"), CVString(u"Office"),
                                                   CVString(u"Back"), oOut));
    EXPECT_EQ(std::string(oOut.begin(), oOut.end()), "model");
    // A queue name that climbs out of the folder is not looked for.
    WriteFile("outside", u"..\\Secret.que");
    // Secret.que does exist, one folder above the repository, so false cannot come from a missing
    // file. The empty family and model names leave no other file to be found.
    EXPECT_FALSE(
        oManager.GetFullFeatureSetDefaults(CVString(), CVString(), CVString(u"..\\Secret"), oOut));
}

TEST_F(ConfigFileManagerTest, AProcessThatMayNotWriteStoresNothing)
{
    SetRepository(s_sRepository);
    WriteFile(Policy("on"));
    platform::IRegistryStore& oReal = platform::IRegistryStore::Default();
    platform::FaultInjectingRegistryStore oStore(oReal);
    // Makes key creation fail while reads still reach the real store, like a user hive without
    // write permission.
    oStore.InjectFault(platform::FaultInjectingRegistryStore::OperationEnum::CreateKey,
                       ERROR_ACCESS_DENIED);
    {
        // The manager has to be created inside this scope so that it meets the failing store. The
        // wrapper is declared outside the block so that its call count can be read afterwards.
        const platform::ScopedRegistryStore oScope(oStore);
        DefaultsConfigurationManager oManager;
        EXPECT_FALSE(oManager.MayWrite());
        ByteBuffer oOut;
        EXPECT_EQ(oManager.GetCommonFeatureDefaults(oOut, true),
                  DefaultsConfigurationManager::kFreshData);  // read all the same
        EXPECT_FALSE(oOut.empty());
        bool bGone = false;
        // The missing flag still reads as new data, although it cannot be stored.
        EXPECT_TRUE(oManager.IsNewCommonConfigurationDataAvailable(s_sPrinterKey, bGone));
    }
    const int iWrites =
        oStore.GetCallCount(platform::FaultInjectingRegistryStore::OperationEnum::SetValue);
    // Zero calls means that no write was even tried, which is stricter than a write that failed.
    EXPECT_EQ(iWrites, 0);
    // The scope has ended, so this reads the real store and confirms that nothing reached it.
    EXPECT_TRUE(Copy().empty());
}
