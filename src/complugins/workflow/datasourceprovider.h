// DataSourceProvider: the per-printer caches of data-model information that
// the workflow library keeps through the plug-in, with the installable-options
// state that says whether they are still current.
#pragma once

#include "driverpackage/qdstep/workflowcontract.h"
#include "platform/wintypes.h"

#include <memory>

class DataCache;

/// The cache ("VDataModelInfoNuggets", "VDataModelState",
/// "VInstallableOptionsState"; "VAutoConfig" is written elsewhere) is the
/// printer's port cache, made on first use; the delete operations, when they
/// come first, work on the printer's own cache. A cache that cannot be made
/// leaves every operation without effect (the tests answer 0xFF). No data
/// sources here. One thread at a time.
class DataSourceProvider : public IDataSourceProvider
{
public:
    DataSourceProvider();
    DataSourceProvider(const DataSourceProvider&) = delete;
    DataSourceProvider& operator=(const DataSourceProvider&) = delete;
    ~DataSourceProvider() override;

    void GetDataSources(WorkflowDataSourceList& vDataSources) override;
    void SetDataModelInfoNuggets(HANDLE hPrinter, const ByteBuffer& oNuggets) override;
    BYTE AreDataModelInfoNuggetsCurrent(HANDLE hPrinter) override;
    void DeleteDataModelInfoNuggets(HANDLE hPrinter) override;
    void GetDataModelInfoNuggets(HANDLE hPrinter, ByteBuffer& oNuggets) override;
    void CopyDataModelInfoNuggetsToUser(HANDLE hPrinter) override;
    void SetDataModelState(HANDLE hPrinter, const ByteBuffer& oState) override;
    BYTE IsDataModelStateCurrent(HANDLE hPrinter) override;
    /// The cached data model's state: 1 current, 0 stale, -1 none (also when
    /// the cache cannot be made).
    int CheckCachedDataModelState(HANDLE hPrinter);
    void DeleteDataModelState(HANDLE hPrinter) override;
    void GetDataModelState(HANDLE hPrinter, ByteBuffer& oState) override;
    /// False: this provider holds no saved settings.
    bool ApplyCommonConfiguration() override { return false; }

    /// The installable-options state: the CRC-32 of the cached "VAutoConfig"
    /// bytes, seeded by the CRC of the printer's device settings; false when
    /// the printer has no device settings.
    bool GetInstallableOptionsState(HANDLE hPrinter, DWORD& dwState);
    /// The cache in use, or null.
    DataCache* GetCache() const { return m_poCache.get(); }

private:
    DataCache* GetPortCache(HANDLE hPrinter);
    DataCache* GetCacheForDelete(HANDLE hPrinter);
    void StoreValue(HANDLE hPrinter, const char16_t* pszName, const ByteBuffer& oValue);
    BYTE IsValueCurrent(HANDLE hPrinter, const char16_t* pszName);
    void GetValue(HANDLE hPrinter, const char16_t* pszName, ByteBuffer& oValue);
    void DeleteValue(HANDLE hPrinter, const char16_t* pszName);

    std::unique_ptr<DataCache> m_poCache;
};
