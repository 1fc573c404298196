// The administrator's common configuration file ("CommonConfiguration.xml"
// in a shared repository folder): when to look at it again, the per-user copy
// of it, and the parser's result per model and queue.
//
// Registry values, through `User` with the component "PrinterDriver":
//   machine, "Configuration" (not versioned):
//     "RepositoryUNCPath"        text, the folder of the file (none: no file)
//     "CacheExpirationInMinutes" number, default 1440
//     "ShowParseErrors"          Boolean (a number, non-zero true, or the
//                                store's Boolean form), default false: shows
//                                parse errors
//   user, "PrivateConfiguration" (versioned): "CommonConfigFile" (bytes, the
//     copy), "LastFileUpdateCheckTime" (bytes, 64-bit seconds),
//     "CommonConfigTimeStampLow"/"High" (the file's time when copied),
//     "FileSizeLow"/"High"
//   user, <printer key>\"PrivateConfiguration": "UpdateAvailable" (-1 when
//     missing), "TimeStampLow"/"High" (the last reset)
//   user, <printer key>\"RlnConfiguration": "RlnDefaultFile", "RlnSettingsUpdated",
//     "RlnConfigFile", "RlnConfigTimeStampLow"/"High"
//   user data cache "XMLConfiguration": "Model", "Queue", "TimeLow", "TimeHigh",
//     "Data" (the parser's output)
#pragma once

#include "platform/exports.h"
#include "platform/wintypes.h"
#include "utilities/utilitiesdll/bytebuffer.h"
#include "utilities/utilitiesdll/cvstring.h"

#include <memory>

class DataCache;
class User;

/// The file side of the common configuration. Belongs to one thread; never
/// throws (registry and file failures read as missing data). A process that
/// may not write the user's hive (no permission, or a protected-mode browser
/// process) reads everything but stores and deletes nothing.
class QDSUPPORT_API DefaultsConfigurationManager
{
public:
    /// What a read of the common file found; stored by callers; never renumber.
    enum CommonDefaultsSource : int
    {
        kNoData = 0,         ///< no file and no copy
        kFreshData = 1,      ///< read from the file (it changed or was due)
        kUnchangedData = 2,  ///< the per-user copy
        kFileGone = 3,       ///< the file has disappeared since it was last seen
    };

    DefaultsConfigurationManager();
    virtual ~DefaultsConfigurationManager();

    CVString GetConfigurationFilePathFromRegistry() const;
    LONG GetConfigurationTimeoutFromRegistry() const;
    /// The file's last write time and size; false without a repository path
    /// or file.
    bool GetConfigFileModifiedTime(FILETIME& ftTime) const;
    bool GetConfigFileSize(ULARGE_INTEGER& uiSize) const;
    /// The first existing of "<queue>.que", "<model>.mdl", "<family>.fam" in
    /// the repository folder into `oOut`; false when none exists. Names that
    /// would leave the repository folder are not looked for.
    bool GetFullFeatureSetDefaults(const CVString& sFamily, const CVString& sModel,
                                   const CVString& sQueue, ByteBuffer& oOut) const;

    /// The common file or its per-user copy into `oOut`. With `bCheck` and a
    /// look at the repository due, the file is looked at; else the copy is
    /// taken.
    CommonDefaultsSource GetCommonFeatureDefaults(ByteBuffer& oOut, bool bCheck);
    /// True when a look at the repository is due; `lTimeout` receives the
    /// expiration in minutes (0 when never looked).
    bool IsTimeToCheckForNewConfigurationFile(LONG& lTimeout) const;
    /// True when the file's time or size differ from the copy's (always with
    /// `lTimeout` 0); with `bStore` the file's time and size are stored first.
    bool VerifyXMLDataHasChanged(const User& oUser, LONG lTimeout, bool bStore);
    /// Forgets the copy; true when a file had been seen before.
    bool HandleNoXMLConfigurationFile();
    /// Whether new common data is there for the printer (its registry key
    /// name); `bFileGone` tells that the file has disappeared.
    bool IsNewCommonConfigurationDataAvailable(const CVString& sPrinterKey, bool& bFileGone);
    /// Marks the printer's new-data flag seen.
    void ResetCommonConfigurationDataAvailableFlag(const CVString& sPrinterKey);

    bool MayWrite() const { return m_bMayWrite; }

protected:
    bool m_bMayWrite;
};

/// The parsed common configuration per model and queue, cached in the user's
/// data cache "XMLConfiguration". Belongs to one thread; never throws.
class QDSUPPORT_API XMLConfigFileManager
{
public:
    XMLConfigFileManager();
    virtual ~XMLConfigFileManager();
    XMLConfigFileManager(const XMLConfigFileManager&) = delete;
    XMLConfigFileManager& operator=(const XMLConfigFileManager&) = delete;

    /// The policy document of the common file for a model and queue; true when
    /// it is not empty. An unchanged file for the same model and queue is
    /// served from the cache without parsing.
    bool GetCommonConfigurationData(ByteBuffer& oOut, const CVString& sModel,
                                    const CVString& sQueue, bool bCheck);
    /// The mobile driver's part of the common file for the printer (its
    /// registry key name).
    DefaultsConfigurationManager::CommonDefaultsSource GetRlnConfigData(
        ByteBuffer& oOut, const CVString& sPrinterKey);
    /// Deletes the cached result.
    void ClearCache();

protected:
    /// Parses the file for a model and queue; a parse failure is shown in a
    /// message box when "ShowParseErrors" says so, and gives false.
    bool ParseConfigurationFile(const ByteBuffer& oFile, ByteBuffer& oOut, const CVString& sModel,
                                const CVString& sQueue);
    bool ShouldPopMessageBoxOnException() const;

private:
    void DeleteRlnValues(const CVString& sPrinterKey);

    DefaultsConfigurationManager m_oDefaults;
    bool m_bMayWrite;
    std::unique_ptr<DataCache> m_poCache;  ///< null when the cache cannot be made
};
