// Directory-authenticated printing without a directory: the configuration
// checksum, the remembered login block (and what a damaged one does), the
// expiry rules over a real job and the printer's device settings, and the
// settings the data model gains. The logins against a directory server are
// the tool tests'.
#include "complugins/verticalfeatures/ldapprintverticalfeature.h"

#include "complugins/velkorui/printtimedialogs_testsupport.h"
#include "complugins/verticalfeatures/printtimejob_testsupport.h"
#include "complugins/workflow/datasourceproviderwithdatasources.h"
#include "datamodel/capabilities/capabilitiesmanager.h"
#include "datamodel/datamodeldll/datamodelmanager.h"
#include "datamodel/featureref/booleanfeatureref.h"
#include "datamodel/featureref/optionfeatureref.h"
#include "datamodel/settings/featureservices.h"
#include "environment/devicesettingsmanager.h"
#include "environment/printer.h"
#include "environment/productdata.h"
#include "environment/user.h"
#include "utilities/attributebytes/attributebytes.h"
#include "utilities/attributebytes/attributebytesbooleanvalue.h"
#include "utilities/attributebytes/attributebytesfeatureid.h"
#include "utilities/attributebytes/attributebytesindexedlist.h"
#include "utilities/attributebytes/attributebytesintegervalue.h"
#include "utilities/attributebytes/attributebyteslistvalue.h"
#include "utilities/attributebytes/attributebytesoptionvalue.h"
#include "utilities/attributebytes/attributebytesrawlist.h"
#include "utilities/attributebytes/attributebytesstringvalue.h"
#include "utilities/attributebytes/attributebytesvalueid.h"
#include "utilities/encryption/dataencrypter.h"
#include "utilities/utilitiesdll/productstringloader.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{

using namespace DataModelIds;
using printtimedialogs::testsupport::ObservingPresenter;
using Feature = LDAPPrintVerticalFeature;

constexpr std::uint64_t kMinute = 600000000ULL;
constexpr std::uint64_t kNow = 134000000000000000ULL;
constexpr std::uint64_t kLogon = 133999000000000000ULL;

AttributeBytesFeatureId Id(int i)
{
    return AttributeBytesFeatureId(static_cast<WORD>(i));
}

AttributeBytesOptionValue Option(int i)
{
    return AttributeBytesOptionValue(AttributeBytesValueId(static_cast<WORD>(i)));
}

/// The printer's directory settings, as its device settings.
struct DirectorySettings
{
    bool fLdapPrint = true;
    int iAuthentication = 11018;
    int iPrompt = 10996;
    int iExpiration = 10962;
    const char16_t* pszEmailAttribute = u"mail";
    int iBackupPort = 389;
};

std::uint32_t ChecksumOf(const DirectorySettings& o)
{
    return Feature::ConfigurationChecksum(u"ldap1.example.test", u"", u"o=Example", u"uid",
                                          o.pszEmailAttribute, 389,
                                          static_cast<std::uint32_t>(o.iBackupPort),
                                          o.iAuthentication == 11018   ? 1
                                          : o.iAuthentication == 11019 ? 2
                                                                       : 0);
}

class LdapPrintTest : public printtimejobtest::PrintTimeJobTest
{
protected:
    void SetUp() override
    {
        PrintTimeJobTest::SetUp();
        Forget();
        m_oFeature.SetPrinter(m_hPrinter);
        m_oFeature.SetDialogModules(printtimedialogs::testsupport::ProgramModule(), nullptr);
        SetClocks(kLogon, true);
    }
    void TearDown() override
    {
        Forget();
        PrintTimeJobTest::TearDown();
    }
    void SetClocks(std::uint64_t uiLogon, bool fLogonKnown, std::uint32_t uiTick = 5000)
    {
        m_oFeature.SetClocks({[] { return kNow; }, [uiTick] { return uiTick; },
                              [uiLogon, fLogonKnown](std::uint64_t& ui)
                              {
                                  ui = uiLogon;
                                  return fLogonKnown;
                              }});
    }
    static void Forget()
    {
        User().DeleteUserDataInRegistry(Feature::kStoreKey, Feature::kStoreValue, true);
    }
    static void StoreBlock(const ByteBuffer& oPlain)
    {
        const DataEncrypter oEncrypter;
        ASSERT_TRUE(User().StoreUserDataBytesInRegistry(Feature::kStoreKey, Feature::kStoreValue,
                                                        false, DataEncrypter::EncryptBytes(oPlain),
                                                        true));
    }
    static ByteBuffer StoredBlock()
    {
        return User().GetUserDataBytesFromRegistry(Feature::kStoreKey, Feature::kStoreValue,
                                                   ByteBuffer(), true, false);
    }
    /// A login of `uiAge` ago for the configuration.
    static void Remember(std::uint32_t uiChecksum, std::uint64_t uiAge, const char16_t* pszName,
                         std::uint64_t uiLogon = kLogon, std::uint32_t uiTick = 1000)
    {
        Feature::LoginState oState;
        oState.sUserName = pszName;
        oState.uiLoginTime = kNow - uiAge;
        oState.uiLogonTime = uiLogon;
        oState.uiTickCount = uiTick;
        oState.uiChecksum = uiChecksum;
        oState.uiResult = 1;
        StoreBlock(Feature::EncodeLoginState(oState));
    }
    void SetDeviceSettings(const DirectorySettings& o)
    {
        Printer oPrinter(u"Office", true);
        DeviceSettingsManager oSettings(oPrinter);
        AttributeBytesIndexedList& oList = oSettings.GetAttributeBytesIndexedListRef();
        AttributeBytesRawList oServer;
        const auto Text = [&oServer](int i, const char16_t* psz) {
            oServer.AddAttributeBytes(
                AttributeBytes(Id(i), AttributeBytesStringValue(CVString(psz))));
        };
        Text(388, u"ldap1.example.test");
        Text(390, u"");
        Text(394, u"o=Example");
        Text(395, u"uid");
        Text(397, o.pszEmailAttribute);
        oServer.AddAttributeBytes(AttributeBytes(Id(389), AttributeBytesIntegerValue(0)));
        oServer.AddAttributeBytes(
            AttributeBytes(Id(391), AttributeBytesIntegerValue(o.iBackupPort)));
        oList.SetAttributeBytes(Id(1030), AttributeBytesListValue(1, oServer));
        oList.SetAttributeBytes(Id(1029), AttributeBytesBooleanValue(o.fLdapPrint));
        oList.SetAttributeBytes(Id(1045), Option(o.iAuthentication));
        oList.SetAttributeBytes(Id(1027), Option(o.iPrompt));
        oList.SetAttributeBytes(Id(1028), Option(o.iExpiration));
        ASSERT_TRUE(oSettings.SaveUpdatedAttributeBytesIndexedList());
    }
    void NewJob()
    {
        const platform::DOCINFOW oInfo{sizeof oInfo, u"doc", nullptr, nullptr, 0};
        const int iJob = platform::StartDocW(m_hdc, &oInfo);
        ASSERT_GT(iJob, 0);
        m_dwJob = static_cast<DWORD>(iJob);
    }

    Feature m_oFeature;
};

}  // namespace

TEST(LdapPrintChecksumTest, TheChecksumIsTheCrc32OfTheConfiguration)
{
    // zlib.crc32 of the UTF-16LE texts followed by the ports and the mode.
    EXPECT_EQ(Feature::ConfigurationChecksum(u"ldap1.example.test", u"ldap2.example.test",
                                             u"o=Example", u"uid", u"mail", 389, 3890, 1),
              0xfb80cbc5u);
    const std::uint32_t uiBase =
        Feature::ConfigurationChecksum(u"h", u"b", u"r", u"l", u"m", 389, 389, 1);
    EXPECT_NE(Feature::ConfigurationChecksum(u"h", u"b", u"r", u"l", u"m", 389, 390, 1), uiBase);
    EXPECT_NE(Feature::ConfigurationChecksum(u"h", u"b", u"r", u"l", u"m", 389, 389, 2), uiBase);
    EXPECT_NE(Feature::ConfigurationChecksum(u"h", u"b", u"r", u"l", u"x", 389, 389, 1), uiBase);
}

TEST(LdapPrintChecksumTest, TheBlockLayoutFieldByField)
{
    Feature::LoginState oState;
    oState.sUserName = u"ab";
    oState.uiLoginTime = 0x0102030405060708ULL;
    oState.uiLogonTime = Feature::kNoLogonTime;
    oState.uiTickCount = 0x11223344;
    oState.uiChecksum = 0xA1B2C3D4;
    oState.uiResult = 1;
    const ByteBuffer o = Feature::EncodeLoginState(oState);
    const std::vector<BYTE> vbExpected{'a',  0,    'b',  0,    0,    0,    8,    7,    6,
                                       5,    4,    3,    2,    1,    0xFF, 0xFF, 0xFF, 0xFF,
                                       0xFF, 0xFF, 0xFF, 0xFF, 0x44, 0x33, 0x22, 0x11, 0xD4,
                                       0xC3, 0xB2, 0xA1, 1,    0,    0,    0};
    EXPECT_EQ(std::vector<BYTE>(o.begin(), o.end()), vbExpected);
    Feature::LoginState oRead;
    ASSERT_TRUE(Feature::DecodeLoginState(o, oRead));
    EXPECT_EQ(std::u16string(oRead.sUserName.GetView()), u"ab");
    EXPECT_EQ(oRead.uiLoginTime, oState.uiLoginTime);
    EXPECT_EQ(oRead.uiTickCount, oState.uiTickCount);
    EXPECT_EQ(oRead.uiChecksum, oState.uiChecksum);

    // Too short, without terminator, or not authenticated: not taken.
    ByteBuffer oShort(o.begin(), o.end() - 1);
    EXPECT_FALSE(Feature::DecodeLoginState(oShort, oRead));
    ByteBuffer oUnterminated(o.begin(), o.begin() + 4);
    EXPECT_FALSE(Feature::DecodeLoginState(oUnterminated, oRead));
    ByteBuffer oNotAuthenticated = o;
    oNotAuthenticated[30] = 0;
    EXPECT_FALSE(Feature::DecodeLoginState(oNotAuthenticated, oRead));
}

TEST_F(LdapPrintTest, ARememberedLoginIsUsedUntilItExpires)
{
    const struct
    {
        const char* pszCase;
        DirectorySettings oSettings;
        std::uint64_t uiAge;       ///< of the remembered login
        bool fLogonKnown;          ///< the Windows logon time is available
        std::uint64_t uiLogonNow;  ///< what it says now
        std::uint32_t uiTickNow;
        bool fExpired;
        bool fBlockKept = true;  ///< a login of another configuration is forgotten
    } aCases[] = {
        {"never expires",
         {.iExpiration = 10962},
         kMinute * 100 * 60,
         true,
         kLogon + 1,
         5000,
         false},
        {"every job", {.iExpiration = 10963}, 0, true, kLogon, 5000, true},
        {"a minute, 2 minutes old", {.iExpiration = 10964}, 2 * kMinute, true, kLogon, 5000, true},
        {"a minute, 30 seconds old",
         {.iExpiration = 10964},
         kMinute / 2,
         true,
         kLogon,
         5000,
         false},
        {"an hour, 59 minutes old",
         {.iExpiration = 10971},
         59 * kMinute,
         true,
         kLogon,
         5000,
         false},
        {"24 hours, 25 hours old",
         {.iExpiration = 10994},
         kMinute * 25 * 60,
         true,
         kLogon,
         5000,
         true},
        {"prompt every time",
         {.iPrompt = 10995, .iExpiration = 10966},
         0,
         true,
         kLogon,
         5000,
         true},
        {"logon: the same logon",
         {.iExpiration = 11020},
         kMinute * 500 * 60,
         true,
         kLogon,
         5000,
         false},
        {"logon: a new Windows logon",
         {.iExpiration = 11020},
         kMinute,
         true,
         kLogon + 1,
         5000,
         true},
        {"logon unknown: tick count went back (restart)",
         {.iExpiration = 11020},
         kMinute,
         false,
         0,
         500,
         true},
        {"logon unknown: tick count ahead", {.iExpiration = 11020}, kMinute, false, 0, 5000, false},
        {"directory printing off: never checked",
         {.fLdapPrint = false, .iExpiration = 10963},
         0,
         true,
         kLogon,
         5000,
         false},
        {"a changed backup port: another configuration",
         {.iBackupPort = 3389},
         0,
         true,
         kLogon,
         5000,
         true,
         false},
    };
    for (const auto& oCase : aCases)
    {
        SCOPED_TRACE(oCase.pszCase);
        SetDeviceSettings(oCase.oSettings);
        Remember(ChecksumOf(DirectorySettings{}), oCase.uiAge, u"jsmith@example.test");
        SetClocks(oCase.uiLogonNow, oCase.fLogonKnown, oCase.uiTickNow);
        NewJob();
        // Nobody can be asked: an expired login stops the job.
        ObservingPresenter oPresenter("", false);
        EXPECT_EQ(m_oFeature.AuthenticateForJob(m_hdc, m_dwJob, true), !oCase.fExpired);
        bool fSent = false;
        const std::u16string sSent = ClientString(51, &fSent);
        EXPECT_EQ(fSent, !oCase.fExpired);
        if (!oCase.fExpired)
        {
            EXPECT_EQ(sSent, u"jsmith@example.test");
            EXPECT_EQ(RendererString(51), u"jsmith@example.test");
        }
        // The remembered login is never replaced by an unauthenticated one.
        Feature::LoginState oKept;
        const DataEncrypter oEncrypter;
        EXPECT_EQ(Feature::DecodeLoginState(DataEncrypter::DecryptBytes(StoredBlock()), oKept),
                  oCase.fBlockKept);
        if (oCase.fBlockKept)
        {
            EXPECT_EQ(std::u16string(oKept.sUserName.GetView()), u"jsmith@example.test");
        }
    }
}

TEST_F(LdapPrintTest, AValidLoginWithoutPromptingAnswersMayPrompt)
{
    SetDeviceSettings({});
    Remember(ChecksumOf(DirectorySettings{}), 0, u"jsmith@example.test");
    ObservingPresenter oPresenter("", false);
    EXPECT_FALSE(m_oFeature.AuthenticateForJob(m_hdc, m_dwJob, false));
    EXPECT_EQ(ClientString(51), u"jsmith@example.test");
}

TEST_F(LdapPrintTest, ADamagedOrForeignBlockResetsTheLogin)
{
    SetDeviceSettings({});
    const std::uint32_t uiChecksum = ChecksumOf(DirectorySettings{});
    Feature::LoginState oState;
    oState.sUserName = u"jsmith@example.test";
    oState.uiChecksum = uiChecksum;
    oState.uiResult = 1;
    const ByteBuffer oPlain = Feature::EncodeLoginState(oState);
    const DataEncrypter oEncrypter;
    ByteBuffer oTampered = DataEncrypter::EncryptBytes(oPlain);
    oTampered[oTampered.size() / 2] ^= 0x5A;

    const struct
    {
        const char* pszCase;
        ByteBuffer oStored;  ///< as the registry holds it
    } aCases[] = {
        {"tampered", oTampered},
        {"not enciphered", oPlain},
        {"short", DataEncrypter::EncryptBytes(ByteBuffer(oPlain.data(), 20))},
    };
    for (const auto& oCase : aCases)
    {
        SCOPED_TRACE(oCase.pszCase);
        ASSERT_TRUE(User().StoreUserDataBytesInRegistry(Feature::kStoreKey, Feature::kStoreValue,
                                                        false, oCase.oStored, true));
        EXPECT_FALSE(m_oFeature.LoadPersistedLogin(1, uiChecksum));
        EXPECT_TRUE(m_oFeature.GetLoginState().sUserName.IsEmpty());
        EXPECT_EQ(m_oFeature.GetLoginState().uiResult, 0u);
        EXPECT_EQ(m_oFeature.GetLoginState().uiChecksum, 0xFFFFFFFFu);
        NewJob();
        ObservingPresenter oPresenter("", false);
        EXPECT_FALSE(m_oFeature.AuthenticateForJob(m_hdc, m_dwJob, true));
        bool fSent = true;
        ClientString(51, &fSent);
        EXPECT_FALSE(fSent);
    }
    // A block of another configuration.
    Remember(uiChecksum ^ 1, 0, u"jsmith@example.test");
    EXPECT_FALSE(m_oFeature.LoadPersistedLogin(1, uiChecksum));
    Remember(uiChecksum, 0, u"jsmith@example.test");
    EXPECT_TRUE(m_oFeature.LoadPersistedLogin(1, uiChecksum));
    EXPECT_EQ(std::u16string(m_oFeature.GetLoginState().sUserName.GetView()),
              u"jsmith@example.test");
}

TEST_F(LdapPrintTest, WithoutAnEmailAttributeOrServerDataTheJobStops)
{
    SetDeviceSettings({.pszEmailAttribute = u""});
    Remember(ChecksumOf({.pszEmailAttribute = u""}), 0, u"jsmith@example.test");
    ObservingPresenter oPresenter("", false);
    EXPECT_FALSE(m_oFeature.AuthenticateForJob(m_hdc, m_dwJob, true));
    bool fSent = true;
    ClientString(51, &fSent);
    EXPECT_FALSE(fSent);
}

TEST_F(LdapPrintTest, AContextTheDriverMadeItselfPassesWithMayPrompt)
{
    SetDeviceSettings({.iExpiration = 10963});
    MarkDriverMadeContext(1);
    ObservingPresenter oPresenter("", false);
    EXPECT_TRUE(m_oFeature.AuthenticateForJob(m_hdc, m_dwJob, true));
    EXPECT_FALSE(m_oFeature.AuthenticateForJob(m_hdc, m_dwJob, false));
}

TEST(LdapPrintModelTest, TheDirectorySettingsAndTheirDefaults)
{
    ProductData oProduct;
    ProductStringLoader oStrings{oProduct};
    Feature oFeature;
    DataModelManager oModel(DM_MODE_DOCUMENT, CVString(), oStrings, nullptr, false, false);
    std::vector<DataSource*> vpo{&oFeature};
    oModel.PopulateFromSourceData(vpo, false);
    FeatureServices& oServices = oModel.GetFeatureServices();
    const auto PathOf = [](int i)
    { return FeatureIdWithContext(FeatureId(static_cast<tagFeatureEnum>(i))); };
    for (const auto& [iFeature, iDefault] :
         {std::pair{1045, 11017}, std::pair{1027, 10996}, std::pair{1028, 10962}})
    {
        SCOPED_TRACE(iFeature);
        ASSERT_TRUE(oServices.IsFeatureSupported(PathOf(iFeature), true));
        EXPECT_EQ(static_cast<int>(
                      oServices.GetOptionFeature(PathOf(iFeature))->GetValue().GetValueEnum()),
                  iDefault);
    }
    std::vector<ValueId> vo;
    oServices.GetCapabilitiesManagerRef().GetOptions(PathOf(1028), vo);
    ASSERT_EQ(vo.size(), 34u);  // 11020, then 10962 to 10994
    EXPECT_EQ(static_cast<int>(vo.front().GetValueEnum()), 11020);
    EXPECT_TRUE(oServices.IsFeatureSupported(PathOf(1029), true));
    EXPECT_TRUE(oServices.IsFeatureSupported(PathOf(1030), true));
}

TEST(LdapPrintModelTest, TheProviderMakesTheFeatureInPlaceEleven)
{
    DataSourceProviderWithDataSources oProvider;
    WorkflowDataSourceList vo;
    oProvider.GetDataSources(vo);
    const auto* poFeature = dynamic_cast<Feature*>(
        oProvider.GetDataSource(DataSourceProviderWithDataSources::DS_DIRECTORY_PRINTING));
    ASSERT_NE(poFeature, nullptr);
    EXPECT_TRUE(poFeature->GetLoginState().sUserName.IsEmpty());
    EXPECT_EQ(poFeature->GetLoginState().uiChecksum, 0xFFFFFFFFu);
}
