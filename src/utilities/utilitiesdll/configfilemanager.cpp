// The common configuration file: when to look again, the per-user copy, the
// new-data flag of each printer and the cached parse per model and queue.
#include "utilities/utilitiesdll/configfilemanager.h"

#include "environment/operatingsystem.h"
#include "environment/user.h"
#include "platform/presenter/ipresenter.h"
#include "utilities/debuggingandexceptions/velkorexception.h"
#include "utilities/registry/datacache.h"
#include "utilities/registry/registrykey.h"
#include "utilities/utilitiesdll/configfilemanager_internal.h"
#include "utilities/utilitiesdll/simplefile.h"
#include "utilities/utilitiesdll/textresourceloader_internal.h"
#include "utilities/utilitiesdll/xmlconfigfileparser.h"
#include "utilities/xmlparser/microsoftxmlparser.h"
#include "utilities/xmlparser/xmldomdocument.h"
#include "utilities/xmlparser/xmldomelement.h"
#include "utilities/xmlparser/xmldomnode.h"

#include <algorithm>
#include <chrono>
#include <ctime>

namespace configfile_internal
{

FILETIME GetSystemTimeAsFileTime()
{
    // 100-ns intervals since 1601-01-01, the epoch of FILETIME.
    constexpr std::uint64_t s_uiUnixEpochAsFileTime = 116444736000000000ull;
    const auto llSince1970 = std::chrono::duration_cast<std::chrono::nanoseconds>(
                                 std::chrono::system_clock::now().time_since_epoch())
                                 .count();
    const std::uint64_t uiValue =
        s_uiUnixEpochAsFileTime + static_cast<std::uint64_t>(llSince1970 / 100);
    return FILETIME{static_cast<DWORD>(uiValue), static_cast<DWORD>(uiValue >> 32)};
}

std::uint64_t ToUInt64(const FILETIME& ftTime)
{
    return (static_cast<std::uint64_t>(ftTime.dwHighDateTime) << 32) | ftTime.dwLowDateTime;
}

LONG CompareFileTime(const FILETIME& ftFirst, const FILETIME& ftSecond)
{
    const std::uint64_t uiFirst = ToUInt64(ftFirst);
    const std::uint64_t uiSecond = ToUInt64(ftSecond);
    return uiFirst < uiSecond ? -1 : uiFirst > uiSecond ? 1 : 0;
}

}  // namespace configfile_internal

namespace
{

const char16_t* const s_pszConfiguration = u"Configuration";
const char16_t* const s_pszPrivate = u"PrivateConfiguration";
const char16_t* const s_pszFileName = u"CommonConfiguration.xml";
/// The model and queue under which the mobile driver's part is parsed.
const char16_t* const s_pszRlnModel = u"Velkor Roamline Driver";

User MachineStore()
{
    return User(HKEY_LOCAL_MACHINE, CVString(u"PrinterDriver"));
}

User UserStore()
{
    return User(HKEY_CURRENT_USER, CVString(u"PrinterDriver"));
}

CVString PrinterSubKey(const CVString& sPrinterKey, const char16_t* pszSub)
{
    return sPrinterKey + u"\\" + pszSub;
}

LONG UserLong(const CVString& sSubKey, const char16_t* pszName, LONG lDefault)
{
    return UserStore().GetUserDataLongFromRegistry(sSubKey, CVString(pszName), lDefault, true);
}

ByteBuffer UserBytes(const CVString& sSubKey, const char16_t* pszName)
{
    return UserStore().GetUserDataBytesFromRegistry(sSubKey, CVString(pszName), ByteBuffer(), true,
                                                    false);
}

std::int64_t NowInSeconds()
{
    return static_cast<std::int64_t>(std::time(nullptr));
}

bool MayWriteUserHive()
{
    return RegistryKey::DoesThreadHavePermissiontoWriteToHkcu() &&
           !OperatingSystem::IsIeProtectedModeProcess();
}

}  // namespace

// --- DefaultsConfigurationManager ---

DefaultsConfigurationManager::DefaultsConfigurationManager() : m_bMayWrite(MayWriteUserHive()) {}

DefaultsConfigurationManager::~DefaultsConfigurationManager() = default;

CVString DefaultsConfigurationManager::GetConfigurationFilePathFromRegistry() const
{
    return MachineStore()
        .GetUserDataBytesFromRegistry(CVString(s_pszConfiguration), CVString(u"RepositoryUNCPath"),
                                      ByteBuffer(), false, false)
        .getAsStringValue();
}

LONG DefaultsConfigurationManager::GetConfigurationTimeoutFromRegistry() const
{
    return MachineStore().GetUserDataLongFromRegistry(
        CVString(s_pszConfiguration), CVString(u"CacheExpirationInMinutes"), 1440, false);
}

bool DefaultsConfigurationManager::GetConfigFileModifiedTime(FILETIME& ftTime) const
{
    const CVString sFolder = GetConfigurationFilePathFromRegistry();
    if (sFolder.IsEmpty())
        return false;
    const CVString sFile = sFolder + u"\\" + s_pszFileName;
    return SimpleFile::DoesFileExist(sFile) && OperatingSystem::GetFileModifiedTime(sFile, &ftTime);
}

bool DefaultsConfigurationManager::GetConfigFileSize(ULARGE_INTEGER& uiSize) const
{
    const CVString sFolder = GetConfigurationFilePathFromRegistry();
    if (sFolder.IsEmpty())
        return false;
    const CVString sFile = sFolder + u"\\" + s_pszFileName;
    return SimpleFile::DoesFileExist(sFile) && OperatingSystem::GetFileSize(sFile, &uiSize);
}

bool DefaultsConfigurationManager::GetFullFeatureSetDefaults(const CVString& sFamily,
                                                             const CVString& sModel,
                                                             const CVString& sQueue,
                                                             ByteBuffer& oOut) const
{
    const CVString sFolder = GetConfigurationFilePathFromRegistry();
    if (sFolder.IsEmpty())
        return false;
    const struct
    {
        const CVString& sName;
        const char16_t* pszExtension;
    } s_aCandidates[] = {{sQueue, u".que"}, {sModel, u".mdl"}, {sFamily, u".fam"}};
    for (const auto& oCandidate : s_aCandidates)
    {
        const CVString sFileName = oCandidate.sName + oCandidate.pszExtension;
        // A queue or model name is text of the print system: it must name a
        // file in the repository folder, not a path out of it.
        if (oCandidate.sName.IsEmpty() || !texts_internal::IsPlainFolderEntryName(sFileName))
            continue;
        const CVString sFile = sFolder + u"\\" + sFileName;
        if (!SimpleFile::DoesFileExist(sFile))
            continue;
        try
        {
            SimpleFile(sFile, kCharacterEncodingAsStored).ReadTheFile(oOut, 0);
            return true;
        }
        catch (const VelkorException&)
        {
            return false;
        }
    }
    return false;
}

bool DefaultsConfigurationManager::IsTimeToCheckForNewConfigurationFile(LONG& lTimeout) const
{
    const ByteBuffer oLast = UserBytes(CVString(s_pszPrivate), u"LastFileUpdateCheckTime");
    if (oLast.size() < 8)
    {
        lTimeout = 0;
        return true;
    }
    lTimeout = GetConfigurationTimeoutFromRegistry();
    return oLast.getAsTime64Value() + static_cast<std::int64_t>(lTimeout) * 60 < NowInSeconds();
}

bool DefaultsConfigurationManager::VerifyXMLDataHasChanged(const User& oUser, LONG lTimeout,
                                                           bool bStore)
{
    FILETIME ftFile{};
    ULARGE_INTEGER uiSize{};
    GetConfigFileModifiedTime(ftFile);
    GetConfigFileSize(uiSize);
    const CVString sPrivate(s_pszPrivate);
    const auto Read = [&](const char16_t* pszName)
    {
        return static_cast<DWORD>(
            oUser.GetUserDataLongFromRegistry(sPrivate, CVString(pszName), 0, true));
    };
    const bool bSame = Read(u"CommonConfigTimeStampLow") == ftFile.dwLowDateTime &&
                       Read(u"CommonConfigTimeStampHigh") == ftFile.dwHighDateTime &&
                       Read(u"FileSizeLow") == uiSize.LowPart &&
                       Read(u"FileSizeHigh") == uiSize.HighPart;
    if (lTimeout != 0 && bSame)
        return false;
    if (bStore && m_bMayWrite)
    {
        const auto Store = [&](const char16_t* pszName, DWORD dwValue)
        {
            oUser.StoreUserDataLongInRegistry(sPrivate, CVString(pszName), false,
                                              static_cast<LONG>(dwValue), true);
        };
        Store(u"CommonConfigTimeStampLow", ftFile.dwLowDateTime);
        Store(u"CommonConfigTimeStampHigh", ftFile.dwHighDateTime);
        Store(u"FileSizeLow", uiSize.LowPart);
        Store(u"FileSizeHigh", uiSize.HighPart);
    }
    return true;
}

bool DefaultsConfigurationManager::HandleNoXMLConfigurationFile()
{
    const CVString sPrivate(s_pszPrivate);
    const LONG lLow = UserLong(sPrivate, u"CommonConfigTimeStampLow", 0);
    const LONG lHigh = UserLong(sPrivate, u"CommonConfigTimeStampHigh", 0);
    if (m_bMayWrite)
    {
        const User oUser = UserStore();
        oUser.StoreUserDataBytesInRegistry(sPrivate, CVString(u"LastFileUpdateCheckTime"), false,
                                           ByteBuffer::createFromTime64Value(NowInSeconds()), true);
        oUser.StoreUserDataBytesInRegistry(sPrivate, CVString(u"CommonConfigFile"), false,
                                           ByteBuffer(), true);
        for (const char16_t* pszName : {u"CommonConfigTimeStampLow", u"CommonConfigTimeStampHigh",
                                        u"FileSizeLow", u"FileSizeHigh"})
            oUser.DeleteUserDataInRegistry(sPrivate, CVString(pszName), true);
    }
    return lLow != 0 && lHigh != 0;
}

DefaultsConfigurationManager::CommonDefaultsSource
DefaultsConfigurationManager::GetCommonFeatureDefaults(ByteBuffer& oOut, bool bCheck)
{
    const CVString sFolder = GetConfigurationFilePathFromRegistry();
    LONG lTimeout = 0;
    const CVString sPrivate(s_pszPrivate);
    if (!bCheck || !IsTimeToCheckForNewConfigurationFile(lTimeout))
    {
        oOut = UserBytes(sPrivate, u"CommonConfigFile");
        if (!oOut.empty())
            return kUnchangedData;
        if (sFolder.IsEmpty())
            return kNoData;
    }
    if (sFolder.IsEmpty())
        return HandleNoXMLConfigurationFile() ? kFileGone : kNoData;
    const CVString sFile = sFolder + u"\\" + s_pszFileName;
    if (!SimpleFile::DoesFileExist(sFile))
        return HandleNoXMLConfigurationFile() ? kFileGone : kNoData;
    const User oUser = UserStore();
    if (m_bMayWrite)
        oUser.StoreUserDataBytesInRegistry(sPrivate, CVString(u"LastFileUpdateCheckTime"), false,
                                           ByteBuffer::createFromTime64Value(NowInSeconds()), true);
    if (VerifyXMLDataHasChanged(oUser, lTimeout, true))
    {
        try
        {
            SimpleFile(sFile, kCharacterEncodingAsStored).ReadTheFile(oOut, 0);
        }
        catch (const VelkorException&)
        {
            oOut.clear();
            return kNoData;
        }
        if (m_bMayWrite)
            oUser.StoreUserDataBytesInRegistry(sPrivate, CVString(u"CommonConfigFile"), false, oOut,
                                               true);
        return kFreshData;
    }
    oOut = UserBytes(sPrivate, u"CommonConfigFile");
    return oOut.empty() ? kNoData : kUnchangedData;
}

bool DefaultsConfigurationManager::IsNewCommonConfigurationDataAvailable(
    const CVString& sPrinterKey, bool& bFileGone)
{
    bFileGone = false;
    const CVString sPrinterPrivate = PrinterSubKey(sPrinterKey, s_pszPrivate);
    const LONG lFlag = UserLong(sPrinterPrivate, u"UpdateAvailable", -1);
    if (lFlag >= 1)
        return true;
    ByteBuffer oScratch;
    const CommonDefaultsSource eSource = GetCommonFeatureDefaults(oScratch, true);
    const auto SetFlag = [&]
    {
        if (m_bMayWrite)
            UserStore().StoreUserDataLongInRegistry(sPrinterPrivate, CVString(u"UpdateAvailable"),
                                                    false, 1, true);
    };
    if (eSource == kNoData)
        return false;
    if (eSource == kFileGone)
    {
        SetFlag();
        bFileGone = true;
        return true;
    }
    if (lFlag == -1)
    {
        SetFlag();
        return true;
    }
    // The read above has looked at the repository when a look was due, and
    // stored the time and size of a changed file: fresh data is the change.
    // (Asking again whether a look is due would always answer no here, as
    // the read has just recorded its look, and a changed file would never
    // raise the flag once it had been reset.)
    const bool bNew = eSource == kFreshData;
    if (bNew)
        SetFlag();
    return bNew;
}

void DefaultsConfigurationManager::ResetCommonConfigurationDataAvailableFlag(
    const CVString& sPrinterKey)
{
    if (!m_bMayWrite)
        return;
    const CVString sPrinterPrivate = PrinterSubKey(sPrinterKey, s_pszPrivate);
    const User oUser = UserStore();
    const FILETIME ftNow = configfile_internal::GetSystemTimeAsFileTime();
    oUser.StoreUserDataLongInRegistry(sPrinterPrivate, CVString(u"UpdateAvailable"), false, 0,
                                      true);
    oUser.StoreUserDataLongInRegistry(sPrinterPrivate, CVString(u"TimeStampLow"), false,
                                      static_cast<LONG>(ftNow.dwLowDateTime), true);
    oUser.StoreUserDataLongInRegistry(sPrinterPrivate, CVString(u"TimeStampHigh"), false,
                                      static_cast<LONG>(ftNow.dwHighDateTime), true);
}

// --- XMLConfigFileManager ---

XMLConfigFileManager::XMLConfigFileManager() : m_bMayWrite(MayWriteUserHive())
{
    try
    {
        m_poCache = std::make_unique<DataCache>(HKEY_CURRENT_USER, CVString(u"XMLConfiguration"),
                                                0xFFFFFFFFu, true);
    }
    catch (const VelkorException&)
    {
        m_poCache.reset();  // every cache step is skipped
    }
}

XMLConfigFileManager::~XMLConfigFileManager() = default;

bool XMLConfigFileManager::GetCommonConfigurationData(ByteBuffer& oOut, const CVString& sModel,
                                                      const CVString& sQueue, bool bCheck)
{
    ByteBuffer oFile;
    const auto eSource = m_oDefaults.GetCommonFeatureDefaults(oFile, bCheck);
    if (eSource == DefaultsConfigurationManager::kNoData ||
        eSource == DefaultsConfigurationManager::kFileGone)
    {
        ClearCache();
        return false;
    }
    FILETIME ftFile{};
    m_oDefaults.GetConfigFileModifiedTime(ftFile);
    if (eSource == DefaultsConfigurationManager::kUnchangedData && m_poCache)
    {
        const CVString sCachedModel =
            m_poCache->GetCachedStringValue(u"Model", CVString(), nullptr);
        const CVString sCachedQueue =
            m_poCache->GetCachedStringValue(u"Queue", CVString(), nullptr);
        const auto dwLow =
            static_cast<DWORD>(m_poCache->GetCachedLongValue(u"TimeLow", 0, nullptr));
        const auto dwHigh =
            static_cast<DWORD>(m_poCache->GetCachedLongValue(u"TimeHigh", 0, nullptr));
        if (sCachedModel == sModel && sCachedQueue == sQueue && dwLow != 0 && dwHigh != 0 &&
            dwLow == ftFile.dwLowDateTime && dwHigh == ftFile.dwHighDateTime)
        {
            m_poCache->GetCachedBytesValue(u"Data", oOut, nullptr, false);
            return !oOut.empty();
        }
    }
    if (!ParseConfigurationFile(oFile, oOut, sModel, sQueue))
    {
        ClearCache();
        return false;
    }
    if (m_poCache && m_bMayWrite)
    {
        m_poCache->SetCachedValue(u"Model", sModel, false);
        m_poCache->SetCachedValue(u"Queue", sQueue, false);
        m_poCache->SetCachedValue(u"TimeLow", static_cast<LONG>(ftFile.dwLowDateTime), false);
        m_poCache->SetCachedValue(u"TimeHigh", static_cast<LONG>(ftFile.dwHighDateTime), false);
        if (oOut.empty())
            m_poCache->DeleteCache(u"Data", false);
        else
            m_poCache->SetCachedValue(u"Data", oOut, false);
    }
    return !oOut.empty();
}

void XMLConfigFileManager::DeleteRlnValues(const CVString& sPrinterKey)
{
    if (!m_bMayWrite)
        return;
    const CVString sRln = PrinterSubKey(sPrinterKey, u"RlnConfiguration");
    const User oUser = UserStore();
    for (const char16_t* pszName :
         {u"RlnConfigFile", u"RlnConfigTimeStampLow", u"RlnConfigTimeStampHigh"})
        oUser.DeleteUserDataInRegistry(sRln, CVString(pszName), true);
}

DefaultsConfigurationManager::CommonDefaultsSource XMLConfigFileManager::GetRlnConfigData(
    ByteBuffer& oOut, const CVString& sPrinterKey)
{
    ByteBuffer oFile;
    const auto eSource = m_oDefaults.GetCommonFeatureDefaults(oFile, true);
    if (eSource == DefaultsConfigurationManager::kNoData ||
        eSource == DefaultsConfigurationManager::kFileGone)
    {
        DeleteRlnValues(sPrinterKey);
        return DefaultsConfigurationManager::kNoData;
    }
    const CVString sRln = PrinterSubKey(sPrinterKey, u"RlnConfiguration");
    FILETIME ftFile{};
    m_oDefaults.GetConfigFileModifiedTime(ftFile);
    const FILETIME ftStored{static_cast<DWORD>(UserLong(sRln, u"RlnConfigTimeStampLow", 0)),
                            static_cast<DWORD>(UserLong(sRln, u"RlnConfigTimeStampHigh", 0))};
    if (configfile_internal::CompareFileTime(ftFile, ftStored) <= 0)
    {
        oOut = UserBytes(sRln, u"RlnConfigFile");
        return oOut.empty() ? DefaultsConfigurationManager::kNoData
                            : DefaultsConfigurationManager::kUnchangedData;
    }
    const CVString sRlnModel(s_pszRlnModel);
    if (!ParseConfigurationFile(oFile, oOut, sRlnModel, sRlnModel))
    {
        DeleteRlnValues(sPrinterKey);
        return DefaultsConfigurationManager::kNoData;
    }
    const User oUser = UserStore();
    if (m_bMayWrite)
    {
        oUser.StoreUserDataLongInRegistry(sRln, CVString(u"RlnConfigTimeStampLow"), false,
                                          static_cast<LONG>(ftFile.dwLowDateTime), true);
        oUser.StoreUserDataLongInRegistry(sRln, CVString(u"RlnConfigTimeStampHigh"), false,
                                          static_cast<LONG>(ftFile.dwHighDateTime), true);
    }
    if (UserBytes(sRln, u"RlnConfigFile") == oOut)
        return DefaultsConfigurationManager::kUnchangedData;
    if (m_bMayWrite)
        oUser.StoreUserDataBytesInRegistry(sRln, CVString(u"RlnConfigFile"), false, oOut, true);
    return DefaultsConfigurationManager::kFreshData;
}

void XMLConfigFileManager::ClearCache()
{
    if (m_poCache && m_bMayWrite)
        m_poCache->DeleteCache(u"Data", false);
}

bool XMLConfigFileManager::ShouldPopMessageBoxOnException() const
{
    // A number (REG_DWORD, as an administrator writes it) or the store's own
    // Boolean (one byte): any bit set turns it on.
    const ByteBuffer oValue = MachineStore().GetUserDataBytesFromRegistry(
        CVString(s_pszConfiguration), CVString(u"ShowParseErrors"), ByteBuffer(), false, false);
    return std::any_of(oValue.begin(), oValue.end(), [](BYTE b) { return b != 0; });
}

bool XMLConfigFileManager::ParseConfigurationFile(const ByteBuffer& oFile, ByteBuffer& oOut,
                                                  const CVString& sModel, const CVString& sQueue)
{
    static const char16_t* const s_pszCaption = u"Configuration File Parse Error";
    try
    {
        // No DTD, no external entities, no network: the file is the
        // administrator's, but it comes from a shared folder.
        MicrosoftXmlParser oParser(CVString(), false);
        ByteBuffer oCopy = oFile;
        oParser.parse(oCopy.data(), static_cast<ULONG>(oCopy.size()));
        const auto poRoot = oParser.getDocument()->getDocumentElement()->getAsNode();
        XMLConfigFileParser oPolicy(sModel, sQueue);
        oPolicy.Parse(*poRoot, oOut);
        return true;
    }
    catch (const ExceptionXMLConfigurationFileParseFailed& oException)
    {
        if (ShouldPopMessageBoxOnException())
            platform::IPresenter::Default().ShowMessageBox(
                nullptr, oException.GetExceptionMesage().GetView(), s_pszCaption, MB_OK);
    }
    catch (...)
    {
        if (ShouldPopMessageBoxOnException())
            platform::IPresenter::Default().ShowMessageBox(
                nullptr, u"Unknown error parsing Configuration File", s_pszCaption, MB_OK);
    }
    return false;
}
