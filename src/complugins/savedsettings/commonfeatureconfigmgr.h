// CommonFeatureConfigMgr: the administrator's common configuration turned into
// configuration entries, each naming one feature, the value to give it and
// how strongly.
#pragma once

#include "datamodel/attributes/featureidwithcontext.h"
#include "utilities/utilitiesdll/cvstring.h"
#include "utilities/utilitiesdll/xmlconfigfileparser.h"

#include <cstdint>
#include <memory>
#include <set>
#include <vector>

class CommonConfigurationDataManager;

/// One configuration entry. The saved settings read it as follows:
/// - `iFormCode` is the entry's kind: 1 an entry the saved settings apply to
///   the settings and constrain, 2 a path-form or built-in entry (and the
///   plain string and Boolean rows) that its feature's own reader uses;
/// - `iEnforcementKind` is the entry's scope: 0 "Default" (or any other
///   type text), 1 "EnforcedDefault", 2 "EnforcedSetting";
/// - `iValueType` is 2 option, 3 integer, 5 string, 6 Boolean, 11 list of
///   values.
struct ConfigurationEntry
{
    bool fFlag = true;
    std::int32_t iFormCode = 2;
    std::int32_t iFeature = 0;
    std::int32_t iValueType = 2;
    std::int32_t iValue = DataModelIds::VAL_UNSPECIFIED;
    bool fBooleanValue = false;
    std::int32_t iEnforcementKind = 0;
    std::int32_t iIntegerValue = 0;
    CVString sValueText;
    CVString sConfigurationName;
    FeatureIdWithContext oPath;
    bool fPathForm = false;
};

/// The enforcement kinds, from an item's type text.
enum EnforcementKindEnum : std::int32_t
{
    ENFORCEMENT_DEFAULT = 0,
    ENFORCEMENT_ENFORCED_DEFAULT = 1,
    ENFORCEMENT_ENFORCED_SETTING = 2,
};

/// The owner sets the printer name, the configuration key, the data-model
/// mode and the configuration manager after construction. The entries are
/// built by the first call that finds items and kept. One thread at a time.
class CommonFeatureConfigMgr
{
public:
    CommonFeatureConfigMgr();
    virtual ~CommonFeatureConfigMgr();
    CommonFeatureConfigMgr(const CommonFeatureConfigMgr&) = delete;
    CommonFeatureConfigMgr& operator=(const CommonFeatureConfigMgr&) = delete;

    void SetPrinterName(const CVString& s) { m_sPrinterName = s; }
    void SetConfigurationKey(const CVString& s) { m_sConfigurationKey = s; }
    void SetDataModelMode(std::int32_t i) { m_iMode = i; }
    void SetConfigurationManager(std::unique_ptr<CommonConfigurationDataManager> po);
    /// The product code the pull-print rows test (empty when made).
    void SetProductCode(const CVString& s) { m_sProductCode = s; }
    /// Items given directly (the common list, and the base list of mode 2),
    /// read instead of the configuration manager's.
    void SetItems(std::vector<ConfigDataStruct> voCommon, std::vector<ConfigDataStruct> voBase);

    /// False when there is no configuration item; true with the entries.
    bool GetConfigurationEntries(std::vector<ConfigurationEntry>& voEntries);

    /// The enforcement kind of a type text.
    static std::int32_t GetEnforcementKind(const CVString& sType);
    /// Mode 2: the second list laid over the base list (an item of type
    /// "Default" leaves the base item of its name as it is).
    static void MergeItems(std::vector<ConfigDataStruct>& voBase,
                           const std::vector<ConfigDataStruct>& voSecond);
    /// The model code of the pull-print rows.
    static const char16_t* GetPullPrintModelCode();

    /// One row of the keyword table.
    struct Row;

private:
    bool GatherItems();
    void BuildEntry(const Row& oRow, const ConfigDataStruct& oItem);
    void BuildEntries();
    void AddOrReplace(ConfigurationEntry oEntry);
    void AddBuiltInEntries();
    void LogUnbuiltName(const CVString& sName);

    CVString m_sPrinterName;
    CVString m_sConfigurationKey;
    std::int32_t m_iMode = 0;
    std::unique_ptr<CommonConfigurationDataManager> m_poConfiguration;
    std::vector<ConfigDataStruct> m_voItems;
    std::vector<ConfigDataStruct> m_voBaseItems;
    std::vector<ConfigurationEntry> m_voEntries;
    bool m_fBuilt = false;
    bool m_fItemsGiven = false;
    CVString m_sProductCode;
    std::set<CVString> m_osLoggedNames;
};
