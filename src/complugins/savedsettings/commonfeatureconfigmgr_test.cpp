#include "complugins/savedsettings/commonfeatureconfigmgr.h"

#include "datamodel/attributes/featureid.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace
{

ConfigDataStruct Item(const char16_t* pszName, const char16_t* pszValue,
                      const char16_t* pszType = u"EnforcedSetting", bool fFlag = true)
{
    ConfigDataStruct o;
    o.m_sFeatureName = pszName;
    o.m_sSetting = pszValue;
    o.m_sBehavior = pszType;
    o.m_bFromCommonConfiguration = fFlag;
    return o;
}

std::vector<ConfigurationEntry> EntriesOf(std::vector<ConfigDataStruct> voItems,
                                          const CVString& sProduct = CVString())
{
    CommonFeatureConfigMgr oMgr;
    oMgr.SetProductCode(sProduct);
    oMgr.SetItems(std::move(voItems), {});
    std::vector<ConfigurationEntry> vo;
    EXPECT_TRUE(oMgr.GetConfigurationEntries(vo));
    return vo;
}

/// The entries that came from the items (the built-ins carry no name).
std::vector<ConfigurationEntry> Named(const std::vector<ConfigurationEntry>& vo)
{
    std::vector<ConfigurationEntry> voNamed;
    for (const ConfigurationEntry& o : vo)
        if (!o.sConfigurationName.IsEmpty())
            voNamed.push_back(o);
    return voNamed;
}

struct RowCase
{
    const char16_t* pszName;
    const char16_t* pszValue;
    std::int32_t iFeature;
    std::int32_t iValueType;
    std::int32_t iValue;
    std::int32_t iFormCode;
    bool fBoolean;
    std::int32_t iPathUnder;  ///< 0: no path
};

// Each told row, with a listed value, an unlisted one where it has a list.
const RowCase kRowCases[] = {
    {u"2-SidedPrinting", u"TwoSidedShortEdge", 46, 2, 5422, 1, false, 0},
    {u"2-SidedPrinting", u"Sometimes", 46, 2, 5001, 1, false, 0},
    {u"ImageCompression", u"Better", 1050, 2, 11032, 1, false, 0},
    {u"ImageCompression", u"better", 1050, 2, 5001, 1, false, 0},
    {u"ImagesPerPage", u"16", 215, 2, 7245, 1, false, 0},
    {u"ImagesPerPage", u"3", 215, 2, 5001, 1, false, 0},
    {u"JobType", u"SaveJobTypeSaveAndPrint", 36, 2, 7900, 1, false, 0},
    {u"JobType", u"CreateBackgroundFormJobType", 36, 2, 7903, 1, false, 0},
    {u"JobType", u"Nonsense", 36, 2, 5001, 1, false, 0},
    {u"LDAPPrintingExpiration", u"UserLogon", 1028, 2, 11020, 1, false, 0},
    {u"LDAPPrintingExpiration", u"24Hours", 1028, 2, 10994, 1, false, 0},
    {u"LDAPPrintingExpiration", u"1Hour", 1028, 2, 10971, 1, false, 0},
    {u"LDAPPrintingExpiration", u"Fortnight", 1028, 2, 10963, 1, false, 0},
    {u"PrintQuality", u"TonerSaver", 52, 2, 5481, 1, false, 0},
    {u"PrintQuality", u"Low", 52, 2, 5001, 1, false, 0},
    {u"TrueTypeFont", u"SoftFont", 11, 2, 5051, 1, false, 0},
    {u"ReadCommunityName", u"public", 259, 5, 5001, 2, false, 0},
    {u"WriteCommunityName", u"private", 260, 5, 5001, 2, false, 0},
    {u"CommonLoginServicesURL", u"https://login.example", 1041, 5, 5001, 2, false, 0},
    {u"CompanyCode", u"C-17", 1042, 5, 5001, 2, false, 0},
    {u"NormalPrintJobType", u"Enabled", 782, 6, 5001, 2, true, 781},
    {u"SaveJobTypeSaveAndPrint", u"Enabled", 801, 6, 5001, 2, true, 781},
    {u"CreateBackgroundFormJobType", u"Disabled", 795, 6, 5001, 2, false, 781},
    {u"Staple", u"FourStaples", 922, 2, 10123, 1, false, 0},
    {u"Staple", u"ThreeStaples", 922, 2, 5001, 1, false, 0},
    {u"Smart2Up", u"Enabled", 799, 2, 9795, 1, false, 0},
    {u"SecurePrintOnly", u"Enabled", 932, 2, 10191, 1, false, 0},
    {u"SavedSettings", u"Disabled", 1062, 6, 5001, 2, false, 0},
    {u"SavedSettings", u"Enabled", 1062, 6, 5001, 2, true, 0},
    {u"HideJobName", u"Enabled", 822, 6, 5001, 2, true, 0},
    {u"CloudPrinting", u"Enabled", 1040, 6, 5001, 2, true, 0},
    {u"CustomMediaTypesSource", u"\\\\server\\media.xml", 1026, 5, 5001, 2, false, 0},
    {u"LDAPPrinting", u"Enabled", 1029, 6, 5001, 2, true, 0},
    {u"LDAPPrintingAuthentication", u"Domain", 1045, 2, 11019, 2, false, 0},
    {u"LDAPPrintingPrompt", u"EveryJob", 1027, 2, 10995, 2, false, 0},
    {u"LDAPPrimaryHost", u"ldap.example", 388, 5, 5001, 2, false, 0},
    {u"LDAPSecondaryHost", u"ldap2.example", 390, 5, 5001, 2, false, 0},
    {u"LDAPRoot", u"dc=example", 394, 5, 5001, 2, false, 0},
    {u"BWSync", u"Enabled", 971, 2, 10301, 1, false, 0},
};

TEST(CommonFeatureConfigMgrTest, EachToldRowGivesItsEntry)
{
    for (const RowCase& oCase : kRowCases)
    {
        SCOPED_TRACE(CVString(oCase.pszName).ToUtf8() + " " + CVString(oCase.pszValue).ToUtf8());
        const std::vector<ConfigurationEntry> vo =
            Named(EntriesOf({Item(oCase.pszName, oCase.pszValue, u"EnforcedDefault", false)}));
        ASSERT_EQ(vo.size(), 1U);
        const ConfigurationEntry& o = vo[0];
        EXPECT_EQ(o.iFeature, oCase.iFeature);
        EXPECT_EQ(o.iValueType, oCase.iValueType);
        EXPECT_EQ(o.iValue, oCase.iValue);
        EXPECT_EQ(o.iFormCode, oCase.iFormCode);
        EXPECT_EQ(o.fBooleanValue, oCase.fBoolean);
        EXPECT_EQ(o.iEnforcementKind, ENFORCEMENT_ENFORCED_DEFAULT);
        EXPECT_FALSE(o.fFlag);
        EXPECT_TRUE(o.sValueText == oCase.pszValue);
        EXPECT_EQ(o.fPathForm, oCase.iPathUnder != 0);
        if (oCase.iPathUnder != 0)
        {
            FeatureIdWithContext oPath(
                FeatureId(static_cast<DataModelIds::tagFeatureEnum>(oCase.iPathUnder)));
            oPath.PushFeature(FeatureId(static_cast<DataModelIds::tagFeatureEnum>(oCase.iFeature)));
            EXPECT_TRUE(o.oPath.IsEqual(oPath));
        }
    }
}

TEST(CommonFeatureConfigMgrTest, TypeTextsGiveTheEnforcementKinds)
{
    EXPECT_EQ(CommonFeatureConfigMgr::GetEnforcementKind(u"EnforcedDefault"), 1);
    EXPECT_EQ(CommonFeatureConfigMgr::GetEnforcementKind(u"EnforcedSetting"), 2);
    EXPECT_EQ(CommonFeatureConfigMgr::GetEnforcementKind(u"Default"), 0);
    EXPECT_EQ(CommonFeatureConfigMgr::GetEnforcementKind(u"enforcedsetting"), 0);
    EXPECT_EQ(CommonFeatureConfigMgr::GetEnforcementKind(u""), 0);
}

TEST(CommonFeatureConfigMgrTest, NoItemMeansNoConfiguration)
{
    CommonFeatureConfigMgr oMgr;
    oMgr.SetItems({}, {});
    std::vector<ConfigurationEntry> vo(1);
    EXPECT_FALSE(oMgr.GetConfigurationEntries(vo));
    EXPECT_EQ(vo.size(), 1U);  // untouched
    oMgr.SetDataModelMode(2);
    EXPECT_FALSE(oMgr.GetConfigurationEntries(vo));
}

TEST(CommonFeatureConfigMgrTest, ASecondItemOfTheSameNameFlagAndFeatureReplacesTheEntry)
{
    const std::vector<ConfigurationEntry> vo = Named(EntriesOf({
        Item(u"2-SidedPrinting", u"OneSided"),
        Item(u"PrintQuality", u"Standard"),
        Item(u"2-SidedPrinting", u"TwoSidedLongEdge", u"EnforcedDefault"),
        // Another flag: a separate entry.
        Item(u"2-SidedPrinting", u"OneSided", u"Default", false),
    }));
    ASSERT_EQ(vo.size(), 3U);
    EXPECT_EQ(vo[0].iFeature, 46);
    EXPECT_EQ(vo[0].iValue, 5421);
    EXPECT_EQ(vo[0].iEnforcementKind, ENFORCEMENT_ENFORCED_DEFAULT);
    EXPECT_EQ(vo[1].iFeature, 52);
    EXPECT_EQ(vo[2].iValue, 5420);
    EXPECT_FALSE(vo[2].fFlag);
}

TEST(CommonFeatureConfigMgrTest, FourNamesAlsoSetTheirCompanionFeature)
{
    struct Case
    {
        const char16_t* pszName;
        const char16_t* pszValue;
        std::int32_t iFeature, iValue, iCompanion, iCompanionValue;
    };
    const Case aoCases[] = {
        {u"Color", u"BlackAndWhite", 920, 10111, 115, 5971},
        {u"Color", u"Color", 920, 10110, 115, 5970},
        {u"JobIdentification", u"BannerSheet", 921, 10116, 706, 9587},
        {u"JobIdentification", u"MarginsAllPages", 921, 10118, 706, 9585},
        {u"DraftMode", u"Enabled", 962, 10114, 150, 7060},
        {u"DeviceCommunication", u"Disabled", 923, 10130, 1043, 11002},
        {u"DeviceCommunication", u"ErrorsAndWarnings", 923, 10132, 1043, 11001},
        {u"Color", u"Sepia", 920, 5001, 115, 5001},
    };
    for (const Case& oCase : aoCases)
    {
        SCOPED_TRACE(CVString(oCase.pszName).ToUtf8() + " " + CVString(oCase.pszValue).ToUtf8());
        const std::vector<ConfigurationEntry> vo =
            Named(EntriesOf({Item(oCase.pszName, oCase.pszValue, u"EnforcedDefault")}));
        ASSERT_EQ(vo.size(), 2U);
        EXPECT_EQ(vo[0].iFeature, oCase.iFeature);
        EXPECT_EQ(vo[0].iValue, oCase.iValue);
        EXPECT_EQ(vo[1].iFeature, oCase.iCompanion);
        EXPECT_EQ(vo[1].iValue, oCase.iCompanionValue);
        for (const ConfigurationEntry& o : vo)
        {
            EXPECT_EQ(o.iFormCode, 1);
            EXPECT_EQ(o.iValueType, 2);
            EXPECT_EQ(o.iEnforcementKind, ENFORCEMENT_ENFORCED_DEFAULT);
            EXPECT_TRUE(o.sConfigurationName == oCase.pszName);
        }
    }
    // A second item of the name replaces both of its entries.
    const std::vector<ConfigurationEntry> vo =
        Named(EntriesOf({Item(u"Color", u"Color"), Item(u"Color", u"BlackAndWhite")}));
    ASSERT_EQ(vo.size(), 2U);
    EXPECT_EQ(vo[0].iValue, 10111);
    EXPECT_EQ(vo[1].iValue, 5971);
}

TEST(CommonFeatureConfigMgrTest, IntegerNamesReadTheirNumberOrKeepTheirDefault)
{
    struct Case
    {
        const char16_t* pszName;
        const char16_t* pszValue;
        std::int32_t iFeature, iInteger;
    };
    const Case aoCases[] = {
        {u"LDAPPrimaryPort", u"636", 389, 636}, {u"LDAPSecondaryPort", u"", 391, 389},
        {u"LDAPPrimaryPort", u"63x", 389, 389}, {u"CloudTimeout", u"120", 1049, 120},
        {u"CloudTimeout", u"-5", 1049, 30},     {u"CloudTimeout", u"99999999999", 1049, 30},
    };
    for (const Case& oCase : aoCases)
    {
        SCOPED_TRACE(CVString(oCase.pszName).ToUtf8() + " " + CVString(oCase.pszValue).ToUtf8());
        const std::vector<ConfigurationEntry> vo = EntriesOf({Item(oCase.pszName, oCase.pszValue)});
        std::vector<ConfigurationEntry> voOfFeature;
        for (const ConfigurationEntry& o : vo)
            if (o.iFeature == oCase.iFeature)
                voOfFeature.push_back(o);
        // The configured entry stands in for the built-in one.
        ASSERT_EQ(voOfFeature.size(), 1U);
        EXPECT_EQ(voOfFeature[0].iValueType, 3);
        EXPECT_EQ(voOfFeature[0].iIntegerValue, oCase.iInteger);
        EXPECT_FALSE(voOfFeature[0].sConfigurationName.IsEmpty());
    }
}

TEST(CommonFeatureConfigMgrTest, NamesWithoutAFeatureAndUnknownNamesGiveNoEntry)
{
    const std::vector<ConfigurationEntry> vo = Named(EntriesOf({
        Item(u"LDAPReturn", u"cn,mail"),
        Item(u"LDAPSearch", u"(objectClass=person)"),
        Item(u"NoSuchName", u"x"),
        Item(u"printquality", u"Standard"),  // names compare exactly
        Item(u"TrueTypeFont", u"DeviceFont"),
    }));
    ASSERT_EQ(vo.size(), 1U);
    EXPECT_EQ(vo[0].iFeature, 11);
    EXPECT_EQ(vo[0].iValue, 5053);
}

TEST(CommonFeatureConfigMgrTest, PullPrintRowsApplyToTheirModelOnly)
{
    const std::vector<ConfigDataStruct> voItems = {Item(u"PullPrintPaperTrays", u"4Trays"),
                                                   Item(u"PullPrintBooklet", u"Installed")};
    EXPECT_TRUE(Named(EntriesOf(voItems)).empty());
    const std::vector<ConfigurationEntry> vo =
        Named(EntriesOf(voItems, CommonFeatureConfigMgr::GetPullPrintModelCode()));
    ASSERT_EQ(vo.size(), 2U);
    EXPECT_EQ(vo[0].iValue, 7783);
    EXPECT_TRUE(vo[0].fPathForm);
    EXPECT_EQ(vo[0].iFormCode, 2);
    EXPECT_TRUE(vo[0].oPath.IsEqual(
        FeatureIdWithContext(FeatureId(DataModelIds::FEAT_INSTALLABLE_INPUT_PAPER_TRAYS_ACTUAL))));
    EXPECT_EQ(vo[1].iValue, 7835);
}

TEST(CommonFeatureConfigMgrTest, BuiltInEntriesFillWhatTheConfigurationDidNotName)
{
    const std::vector<ConfigurationEntry> vo = EntriesOf({
        Item(u"LDAPPrintingExpiration", u"EveryJob"),
        Item(u"CompanyCode", u"C-17"),
    });
    auto Find = [&](std::int32_t iFeature) -> std::vector<ConfigurationEntry>
    {
        std::vector<ConfigurationEntry> voFound;
        for (const ConfigurationEntry& o : vo)
            if (o.iFeature == iFeature)
                voFound.push_back(o);
        return voFound;
    };
    ASSERT_EQ(Find(1028).size(), 1U);
    EXPECT_EQ(Find(1028)[0].iValue, 10963);  // the configured one, no built-in
    ASSERT_EQ(Find(1042).size(), 1U);
    EXPECT_TRUE(Find(1042)[0].sValueText == u"C-17");
    ASSERT_EQ(Find(1045).size(), 1U);
    EXPECT_EQ(Find(1045)[0].iValue, 11017);
    EXPECT_EQ(Find(1045)[0].iEnforcementKind, 0);
    EXPECT_TRUE(Find(1045)[0].fFlag);
    EXPECT_EQ(Find(1045)[0].iFormCode, 2);
    EXPECT_EQ(Find(1027)[0].iValue, 10996);
    EXPECT_EQ(Find(389)[0].iIntegerValue, 389);
    EXPECT_EQ(Find(391)[0].iIntegerValue, 389);
    EXPECT_EQ(Find(1049)[0].iIntegerValue, 30);
    EXPECT_EQ(Find(1029)[0].iValueType, 6);
}

TEST(CommonFeatureConfigMgrTest, ModeTwoLaysTheCommonItemsOverTheBaseItems)
{
    std::vector<ConfigDataStruct> voBase = {
        Item(u"2-SidedPrinting", u"OneSided", u"Default", false),
        Item(u"PrintQuality", u"Standard", u"Default", false)};
    CommonFeatureConfigMgr::MergeItems(
        voBase, {Item(u"2-SidedPrinting", u"TwoSidedLongEdge", u"EnforcedSetting", true),
                 Item(u"PrintQuality", u"HighSpeed", u"Default", true),
                 Item(u"TrueTypeFont", u"SoftFont", u"EnforcedDefault", true)});
    ASSERT_EQ(voBase.size(), 3U);
    EXPECT_TRUE(voBase[0].m_sSetting == u"TwoSidedLongEdge");
    EXPECT_TRUE(voBase[0].m_sBehavior == u"EnforcedSetting");
    EXPECT_TRUE(voBase[0].m_bFromCommonConfiguration);
    // "Default" leaves the base item as it was.
    EXPECT_TRUE(voBase[1].m_sSetting == u"Standard");
    EXPECT_FALSE(voBase[1].m_bFromCommonConfiguration);
    EXPECT_TRUE(voBase[2].m_sFeatureName == u"TrueTypeFont");

    CommonFeatureConfigMgr oMgr;
    oMgr.SetDataModelMode(2);
    oMgr.SetItems({Item(u"2-SidedPrinting", u"TwoSidedShortEdge")},
                  {Item(u"2-SidedPrinting", u"OneSided", u"Default")});
    std::vector<ConfigurationEntry> vo;
    ASSERT_TRUE(oMgr.GetConfigurationEntries(vo));
    ASSERT_FALSE(Named(vo).empty());
    EXPECT_EQ(Named(vo)[0].iValue, 5422);
    // The kept list answers again.
    std::vector<ConfigurationEntry> voAgain;
    ASSERT_TRUE(oMgr.GetConfigurationEntries(voAgain));
    EXPECT_EQ(voAgain.size(), vo.size());
}

}  // namespace
