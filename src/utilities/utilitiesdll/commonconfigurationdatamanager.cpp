// The common configuration as the UI plug-in asks for it.
#include "utilities/utilitiesdll/commonconfigurationdatamanager.h"

#include "environment/operatingsystem.h"
#include "environment/user.h"
#include "utilities/registry/registrykey.h"
#include "utilities/xmlparser/microsoftxmlparser.h"
#include "utilities/xmlparser/xmldomdocument.h"
#include "utilities/xmlparser/xmldomelement.h"
#include "utilities/xmlparser/xmldomnode.h"

namespace
{

User UserStore()
{
    return User(HKEY_CURRENT_USER, CVString(u"PrinterDriver"));
}

CVString RlnKey(const CVString& sPrinterKey)
{
    return sPrinterKey + u"\\RlnConfiguration";
}

// Parses a policy document held in bytes into records; raises the parser's
// exceptions. No DTD, no external entities, no network.
void ReadPolicyDocument(const ByteBuffer& oDocument, std::vector<ConfigDataStruct>& voOut,
                        bool bKeepEmpty)
{
    MicrosoftXmlParser oParser(CVString(), false);
    ByteBuffer oCopy = oDocument;
    oParser.parse(oCopy.data(), static_cast<ULONG>(oCopy.size()));
    const auto poRoot = oParser.getDocument()->getDocumentElement()->getAsNode();
    XMLConfigFileParser::ParseCachedData(*poRoot, voOut, bKeepEmpty);
}

void MarkOrigin(std::vector<ConfigDataStruct>& voData, bool bCommon)
{
    for (ConfigDataStruct& oEntry : voData)
        oEntry.m_bFromCommonConfiguration = bCommon;
}

}  // namespace

CommonConfigurationDataManager::CommonConfigurationDataManager()
    : m_bMayWrite(RegistryKey::DoesThreadHavePermissiontoWriteToHkcu() &&
                  !OperatingSystem::IsIeProtectedModeProcess())
{
}

CommonConfigurationDataManager::~CommonConfigurationDataManager() = default;

bool CommonConfigurationDataManager::GetCommonConfigurationSettings(
    std::vector<ConfigDataStruct>& voOut, const CVString& sModel, const CVString& sQueue,
    bool bCheck)
{
    try
    {
        ByteBuffer oData;
        if (XMLConfigFileManager().GetCommonConfigurationData(oData, sModel, sQueue, bCheck))
            ReadPolicyDocument(oData, voOut, true);
        return true;
    }
    catch (...)
    {
        return false;
    }
}

bool CommonConfigurationDataManager::GetCommonConfigurationSettings1(
    std::vector<ConfigDataStruct>& voOut, const CVString& sModel, const CVString& sQueue,
    bool bCheck)
{
    const bool bResult = GetCommonConfigurationSettings(voOut, sModel, sQueue, bCheck);
    MarkOrigin(voOut, true);
    return bResult;
}

DefaultsConfigurationManager::CommonDefaultsSource
CommonConfigurationDataManager::GetAdminConfigurationDataForRln(
    std::vector<ConfigDataStruct>& voOut, const CVString& sPrinterKey)
{
    try
    {
        ByteBuffer oData;
        const auto eSource = XMLConfigFileManager().GetRlnConfigData(oData, sPrinterKey);
        if ((eSource == DefaultsConfigurationManager::kFreshData ||
             eSource == DefaultsConfigurationManager::kUnchangedData) &&
            !oData.empty())
            ReadPolicyDocument(oData, voOut, true);
        return eSource;
    }
    catch (...)
    {
        return DefaultsConfigurationManager::kNoData;
    }
}

bool CommonConfigurationDataManager::GetRlnDefaultsData(std::vector<ConfigDataStruct>& voOut,
                                                        const CVString& sPrinterKey)
{
    try
    {
        const ByteBuffer oData = UserStore().GetUserDataBytesFromRegistry(
            RlnKey(sPrinterKey), CVString(u"RlnDefaultFile"), ByteBuffer(), true, false);
        if (!oData.empty())
            ReadPolicyDocument(oData, voOut, false);
        return !voOut.empty();
    }
    catch (...)
    {
        return false;
    }
}

bool CommonConfigurationDataManager::GetRlnConfigurationSettings(
    std::vector<ConfigDataStruct>& voOut, const CVString& sPrinterKey)
{
    if (!GetRlnDefaultsData(voOut, sPrinterKey))
        return GetAdminConfigurationDataForRln(voOut, sPrinterKey) !=
               DefaultsConfigurationManager::kNoData;
    std::vector<ConfigDataStruct> voAdmin;
    GetAdminConfigurationDataForRln(voAdmin, sPrinterKey);
    for (const ConfigDataStruct& oAdmin : voAdmin)
    {
        if (oAdmin.m_sBehavior != u"EnforcedSetting")
            continue;
        for (ConfigDataStruct& oUser : voOut)
        {
            if (oUser.m_sFeatureName == oAdmin.m_sFeatureName)
            {
                oUser.m_sSetting = oAdmin.m_sSetting;
                oUser.m_sBehavior = oAdmin.m_sBehavior;
            }
        }
    }
    return true;
}

bool CommonConfigurationDataManager::GetRlnConfigurationSettings1(
    std::vector<ConfigDataStruct>& voOut, const CVString& sPrinterKey)
{
    const bool bResult = GetRlnConfigurationSettings(voOut, sPrinterKey);
    MarkOrigin(voOut, false);
    return bResult;
}

void CommonConfigurationDataManager::PersistRlnDefaultsData(
    const std::vector<ConfigDataStruct>& voData, const CVString& sPrinterKey)
{
    try
    {
        ByteBuffer oDocument;
        XMLConfigFileParser::WritePolicyDocument(voData, oDocument);
        if (!m_bMayWrite)
            return;
        const User oUser = UserStore();
        oUser.StoreUserDataBytesInRegistry(RlnKey(sPrinterKey), CVString(u"RlnDefaultFile"), false,
                                           oDocument, true);
        oUser.StoreUserDataLongInRegistry(RlnKey(sPrinterKey), CVString(u"RlnSettingsUpdated"),
                                          false, 1, true);
    }
    catch (...)
    {
        // The user's settings stay as they were stored before.
    }
}

bool CommonConfigurationDataManager::IsNewCommonConfigurationDataAvailable(
    const CVString& sPrinterKey)
{
    bool bFileGone = false;
    const bool bNew = DefaultsConfigurationManager().IsNewCommonConfigurationDataAvailable(
        sPrinterKey, bFileGone);
    if (bFileGone)
        XMLConfigFileManager().ClearCache();
    return bNew;
}

void CommonConfigurationDataManager::ResetCommonConfigurationDataAvailableFlag(
    const CVString& sPrinterKey)
{
    DefaultsConfigurationManager().ResetCommonConfigurationDataAvailableFlag(sPrinterKey);
}

bool CommonConfigurationDataManager::IsNewRlnConfigurationDataAvailable(const CVString& sPrinterKey)
{
    return UserStore().GetUserDataLongFromRegistry(RlnKey(sPrinterKey),
                                                   CVString(u"RlnSettingsUpdated"), -1, true) > 0;
}

void CommonConfigurationDataManager::ResetRlnConfigurationDataAvailableFlag(
    const CVString& sPrinterKey)
{
    if (m_bMayWrite)
        UserStore().StoreUserDataLongInRegistry(RlnKey(sPrinterKey),
                                                CVString(u"RlnSettingsUpdated"), false, 0, true);
}
