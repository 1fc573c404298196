// What the UI plug-in asks of the common configuration: the settings that
// apply to a printer's model and queue, whether new data is available, and
// the per-printer settings of the mobile driver flavour with the
// administrator's enforced settings laid over them.
#pragma once

#include "platform/exports.h"
#include "utilities/utilitiesdll/configfilemanager.h"
#include "utilities/utilitiesdll/xmlconfigfileparser.h"

#include <vector>

/// Every operation takes the printer's registry key name. Belongs to one
/// thread; nothing throws: readers of cached documents answer false or
/// `kNoData` on any failure. A process that may not write the user's hive
/// stores and deletes nothing.
class QDSUPPORT_API CommonConfigurationDataManager
{
public:
    CommonConfigurationDataManager();
    virtual ~CommonConfigurationDataManager();

    /// The common settings for a model and queue, appended to `voOut`; true
    /// unless reading them failed.
    bool GetCommonConfigurationSettings(std::vector<ConfigDataStruct>& voOut,
                                        const CVString& sModel, const CVString& sQueue,
                                        bool bCheck);
    /// The same, every entry marked as coming from the common configuration.
    bool GetCommonConfigurationSettings1(std::vector<ConfigDataStruct>& voOut,
                                         const CVString& sModel, const CVString& sQueue,
                                         bool bCheck);

    /// The user's mobile-driver settings of the printer with the
    /// administrator's enforced settings copied over them (only the
    /// administrator's when the user has none).
    bool GetRlnConfigurationSettings(std::vector<ConfigDataStruct>& voOut,
                                     const CVString& sPrinterKey);
    /// The same, every entry marked as not coming from the common configuration.
    bool GetRlnConfigurationSettings1(std::vector<ConfigDataStruct>& voOut,
                                      const CVString& sPrinterKey);
    /// The user's mobile-driver settings; true when there is at least one.
    bool GetRlnDefaultsData(std::vector<ConfigDataStruct>& voOut, const CVString& sPrinterKey);
    /// Stores the user's mobile-driver settings and raises their new-data flag.
    void PersistRlnDefaultsData(const std::vector<ConfigDataStruct>& voData,
                                const CVString& sPrinterKey);
    /// The administrator's mobile-driver settings for the printer.
    DefaultsConfigurationManager::CommonDefaultsSource GetAdminConfigurationDataForRln(
        std::vector<ConfigDataStruct>& voOut, const CVString& sPrinterKey);

    /// Whether new common data is there; the cached parse is dropped when the
    /// file has disappeared.
    bool IsNewCommonConfigurationDataAvailable(const CVString& sPrinterKey);
    void ResetCommonConfigurationDataAvailableFlag(const CVString& sPrinterKey);
    bool IsNewRlnConfigurationDataAvailable(const CVString& sPrinterKey);
    void ResetRlnConfigurationDataAvailableFlag(const CVString& sPrinterKey);

private:
    bool m_bMayWrite;
};
