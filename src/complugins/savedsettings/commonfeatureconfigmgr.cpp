// The common configuration's items, merged for mode 2 and turned into
// configuration entries by the keyword table.
#include "complugins/savedsettings/commonfeatureconfigmgr.h"

#include "datamodel/attributes/featureid.h"
#include "utilities/debuggingandexceptions/logger.h"
#include "utilities/utilitiesdll/commonconfigurationdatamanager.h"

#include <string_view>
#include <utility>

struct CommonFeatureConfigMgr::Row
{
    std::u16string_view svName;
    std::int32_t iFeature;  ///< 0: a known name without a feature
    std::int32_t iValueType;
    std::int32_t iFormCode;
    std::int32_t iPathUnder;  ///< 0 plain, -1 one-step path, else the first feature
    bool fPullPrint;
    bool fCompanion;  ///< a second feature the item of the name also sets
};

namespace
{

using Row = CommonFeatureConfigMgr::Row;

struct ValueRow
{
    std::u16string_view svName;
    std::u16string_view svText;
    std::int32_t iValue;
    bool fCompanion;
};

#define QD_U16(s) u"" s
constexpr Row kRows[] = {
#define QD_ENFORCED_ROW(name, feature, type, form, under, pull) \
    {QD_U16(name), feature, type, form, under, (pull) != 0, false},
#define QD_ENFORCED_COMPANION(name, feature, type, form) \
    {QD_U16(name), feature, type, form, 0, false, true},
#define QD_ENFORCED_VALUE(name, text, value)
#define QD_ENFORCED_COMPANION_VALUE(name, text, value)
#define QD_ENFORCED_NAME(name) {QD_U16(name), 0, 0, 0, 0, false, false},
#include "complugins/savedsettings/enforcedsettingrows.def"
#undef QD_ENFORCED_ROW
#undef QD_ENFORCED_COMPANION
#undef QD_ENFORCED_VALUE
#undef QD_ENFORCED_COMPANION_VALUE
#undef QD_ENFORCED_NAME
};

constexpr ValueRow kValues[] = {
#define QD_ENFORCED_ROW(name, feature, type, form, under, pull)
#define QD_ENFORCED_COMPANION(name, feature, type, form)
#define QD_ENFORCED_VALUE(name, text, value) {QD_U16(name), QD_U16(text), value, false},
#define QD_ENFORCED_COMPANION_VALUE(name, text, value) {QD_U16(name), QD_U16(text), value, true},
#define QD_ENFORCED_NAME(name)
#include "complugins/savedsettings/enforcedsettingrows.def"
#undef QD_ENFORCED_ROW
#undef QD_ENFORCED_COMPANION
#undef QD_ENFORCED_VALUE
#undef QD_ENFORCED_COMPANION_VALUE
#undef QD_ENFORCED_NAME
};
#undef QD_U16

constexpr std::int32_t kNoValue = DataModelIds::VAL_UNSPECIFIED;
constexpr std::int32_t kExpirationEveryJob = 10963;
constexpr std::int32_t kExpirationFeature =
    DataModelIds::FEAT_VDRV_DEVICE_LDAP_PRINT_PASSWORD_EXPIRATION;

std::u16string_view View(const CVString& s)
{
    return std::u16string_view(s.GetString(), static_cast<std::size_t>(s.GetLength()));
}

/// The rows of a configuration name: its own row first, then its companion.
std::vector<const Row*> FindRows(const CVString& sName)
{
    std::vector<const Row*> vpo;
    for (const Row& oRow : kRows)
        if (oRow.svName == View(sName))
            vpo.push_back(&oRow);
    return vpo;
}

/// The default of an integer row whose text is no number.
std::int32_t IntegerDefault(std::int32_t iFeature)
{
    switch (iFeature)
    {
        case 389:  // ldap-primary-port
        case 391:  // ldap-backup-port
            return 389;
        case 1049:  // vdrv-device-cloud-printing-timeout
            return 30;
        default:
            return 0;
    }
}

/// A decimal text (digits only, at most nine), else the row's default.
std::int32_t IntegerOf(std::int32_t iFeature, const CVString& sText)
{
    const std::u16string_view sv = View(sText);
    if (sv.empty() || sv.size() > 9)
        return IntegerDefault(iFeature);
    std::int32_t i = 0;
    for (const char16_t c : sv)
    {
        if (c < u'0' || c > u'9')
            return IntegerDefault(iFeature);
        i = i * 10 + static_cast<std::int32_t>(c - u'0');
    }
    return i;
}

std::int32_t ValueOf(const Row& oRow, const CVString& sText)
{
    for (const ValueRow& oValue : kValues)
        if (oValue.svName == oRow.svName && oValue.fCompanion == oRow.fCompanion &&
            oValue.svText == View(sText))
            return oValue.iValue;
    return oRow.iFeature == kExpirationFeature ? kExpirationEveryJob : kNoValue;
}

bool SameFeature(const ConfigurationEntry& a, const ConfigurationEntry& b)
{
    if (a.fPathForm != b.fPathForm)
        return false;
    return a.fPathForm ? a.oPath.IsEqual(b.oPath) : a.iFeature == b.iFeature;
}

/// A built-in entry of kind 0: LDAP printing and cloud printing.
ConfigurationEntry BuiltIn(std::int32_t iFeature, std::int32_t iType, std::int32_t iValue,
                           std::int32_t iInteger)
{
    ConfigurationEntry o;
    o.fFlag = true;
    o.iFormCode = 2;
    o.iFeature = iFeature;
    o.iValueType = iType;
    o.iValue = iValue;
    o.iEnforcementKind = ENFORCEMENT_DEFAULT;
    o.iIntegerValue = iInteger;
    return o;
}

}  // namespace

CommonFeatureConfigMgr::CommonFeatureConfigMgr() = default;
CommonFeatureConfigMgr::~CommonFeatureConfigMgr() = default;

void CommonFeatureConfigMgr::SetConfigurationManager(
    std::unique_ptr<CommonConfigurationDataManager> po)
{
    m_poConfiguration = std::move(po);
}

void CommonFeatureConfigMgr::SetItems(std::vector<ConfigDataStruct> voCommon,
                                      std::vector<ConfigDataStruct> voBase)
{
    m_voItems = std::move(voCommon);
    m_voBaseItems = std::move(voBase);
    m_fItemsGiven = true;
    m_fBuilt = false;
    m_voEntries.clear();
}

const char16_t* CommonFeatureConfigMgr::GetPullPrintModelCode()
{
    return u"VPP1";
}

std::int32_t CommonFeatureConfigMgr::GetEnforcementKind(const CVString& sType)
{
    if (sType == u"EnforcedDefault")
        return ENFORCEMENT_ENFORCED_DEFAULT;
    if (sType == u"EnforcedSetting")
        return ENFORCEMENT_ENFORCED_SETTING;
    return ENFORCEMENT_DEFAULT;
}

void CommonFeatureConfigMgr::MergeItems(std::vector<ConfigDataStruct>& voBase,
                                        const std::vector<ConfigDataStruct>& voSecond)
{
    for (const ConfigDataStruct& oItem : voSecond)
    {
        bool fFound = false;
        for (ConfigDataStruct& oBase : voBase)
        {
            if (oBase.m_sFeatureName != oItem.m_sFeatureName)
                continue;
            fFound = true;
            if (oItem.m_sBehavior != u"Default")
            {
                oBase.m_sSetting = oItem.m_sSetting;
                oBase.m_sBehavior = oItem.m_sBehavior;
                oBase.m_bFromCommonConfiguration = oItem.m_bFromCommonConfiguration;
            }
            break;
        }
        if (!fFound)
            voBase.push_back(oItem);
    }
}

bool CommonFeatureConfigMgr::GatherItems()
{
    if (m_iMode != 2)
    {
        if (m_voItems.empty() && !m_fItemsGiven && m_poConfiguration)
            m_poConfiguration->GetCommonConfigurationSettings1(m_voItems, m_sPrinterName,
                                                               m_sConfigurationKey, true);
        return !m_voItems.empty();
    }
    if (!m_fItemsGiven && m_voBaseItems.empty() && m_poConfiguration)
    {
        m_poConfiguration->GetRlnConfigurationSettings1(m_voBaseItems, m_sConfigurationKey);
        std::vector<ConfigDataStruct> voSecond;
        m_poConfiguration->GetCommonConfigurationSettings1(voSecond, m_sPrinterName,
                                                           m_sConfigurationKey, true);
        m_voItems = std::move(voSecond);
    }
    if (!m_voBaseItems.empty() || !m_voItems.empty())
    {
        // The merged list is kept as the base list; the second list is spent.
        MergeItems(m_voBaseItems, m_voItems);
        m_voItems = std::move(m_voBaseItems);
        m_voBaseItems.clear();
    }
    return !m_voItems.empty();
}

void CommonFeatureConfigMgr::LogUnbuiltName(const CVString& sName)
{
    if (!m_osLoggedNames.insert(sName).second)
        return;
    if (!Logger::IsLoggingEnabledW(CVString(u"SavedSettingsMgr")))
        return;
    Logger oLog(CVString(u"SavedSettingsMgr.log"), CVString(u"SavedSettingsMgr"), false);
    oLog.LogMessage(CVString(u"Common configuration item without a feature: ") + sName);
}

void CommonFeatureConfigMgr::AddOrReplace(ConfigurationEntry oEntry)
{
    for (ConfigurationEntry& oHeld : m_voEntries)
        if (oHeld.fFlag == oEntry.fFlag && oHeld.sConfigurationName == oEntry.sConfigurationName &&
            SameFeature(oHeld, oEntry))
        {
            oHeld = std::move(oEntry);
            return;
        }
    m_voEntries.push_back(std::move(oEntry));
}

void CommonFeatureConfigMgr::AddBuiltInEntries()
{
    const ConfigurationEntry aoBuiltIns[] = {
        BuiltIn(1029, 6, kNoValue, 0),   // vdrv-device-ldap-print
        BuiltIn(1045, 2, 11017, 0),      // vdrv-device-ldap-print-authentication
        BuiltIn(1027, 2, 10996, 0),      // vdrv-device-ldap-print-password-prompt
        BuiltIn(1028, 2, 10962, 0),      // vdrv-device-ldap-print-password-expiration
        BuiltIn(388, 5, kNoValue, 0),    // ldap-primary-host
        BuiltIn(389, 3, kNoValue, 389),  // ldap-primary-port
        BuiltIn(390, 5, kNoValue, 0),    // ldap-backup-host
        BuiltIn(391, 3, kNoValue, 389),  // ldap-backup-port
        BuiltIn(1041, 5, kNoValue, 0),   // vdrv-device-cloud-printing-url
        BuiltIn(1042, 5, kNoValue, 0),   // vdrv-device-cloud-printing-company-id
        BuiltIn(1049, 3, kNoValue, 30),  // vdrv-device-cloud-printing-timeout
    };
    for (const ConfigurationEntry& oBuiltIn : aoBuiltIns)
    {
        bool fNamed = false;
        for (const ConfigurationEntry& oHeld : m_voEntries)
            fNamed = fNamed || (!oHeld.fPathForm && oHeld.iFeature == oBuiltIn.iFeature);
        if (!fNamed)
            m_voEntries.push_back(oBuiltIn);
    }
}

void CommonFeatureConfigMgr::BuildEntries()
{
    m_voEntries.clear();
    for (const ConfigDataStruct& oItem : m_voItems)
    {
        for (const Row* poRow : FindRows(oItem.m_sFeatureName))
            BuildEntry(*poRow, oItem);
    }
    AddBuiltInEntries();
    m_fBuilt = true;
}

void CommonFeatureConfigMgr::BuildEntry(const Row& oRow, const ConfigDataStruct& oItem)
{
    if (oRow.iFeature == 0)
    {
        LogUnbuiltName(oItem.m_sFeatureName);
        return;
    }
    if (oRow.fPullPrint && m_sProductCode != GetPullPrintModelCode())
        return;
    ConfigurationEntry oEntry;
    oEntry.fFlag = oItem.m_bFromCommonConfiguration;
    oEntry.iFormCode = oRow.iFormCode;
    oEntry.iFeature = oRow.iFeature;
    oEntry.iValueType = oRow.iValueType;
    oEntry.iEnforcementKind = GetEnforcementKind(oItem.m_sBehavior);
    oEntry.sValueText = oItem.m_sSetting;
    oEntry.sConfigurationName = oItem.m_sFeatureName;
    switch (oRow.iValueType)
    {
        case 2:
            oEntry.iValue = ValueOf(oRow, oItem.m_sSetting);
            break;
        case 3:
            oEntry.iIntegerValue = IntegerOf(oRow.iFeature, oItem.m_sSetting);
            break;
        case 6:
            oEntry.fBooleanValue = oItem.m_sSetting == u"Enabled";
            break;
        default:
            break;
    }
    if (oRow.iPathUnder != 0)
    {
        oEntry.fPathForm = true;
        oEntry.iFormCode = 2;
        if (oRow.iPathUnder > 0)
        {
            oEntry.oPath = FeatureIdWithContext(
                FeatureId(static_cast<DataModelIds::tagFeatureEnum>(oRow.iPathUnder)));
            oEntry.oPath.PushFeature(
                FeatureId(static_cast<DataModelIds::tagFeatureEnum>(oRow.iFeature)));
        }
        else
            oEntry.oPath = FeatureIdWithContext(
                FeatureId(static_cast<DataModelIds::tagFeatureEnum>(oRow.iFeature)));
    }
    AddOrReplace(std::move(oEntry));
}

bool CommonFeatureConfigMgr::GetConfigurationEntries(std::vector<ConfigurationEntry>& voEntries)
{
    if (!m_fBuilt)
    {
        if (!GatherItems())
            return false;
        BuildEntries();
    }
    voEntries = m_voEntries;
    return true;
}
