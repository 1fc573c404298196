// Feature policies for tests, fuzz targets and benchmarks that run a settings
// store without a data model: every answer comes from the feature dictionary
// alone, nothing is read-only, and only the features a test names are required.
#pragma once

#include "datamodel/attributes/featurepolicies.h"
#include "datamodel/attributes/settingidwithcontext.h"

#include <algorithm>
#include <vector>

/// The dictionary's policies, with the required features of `m_veRequired`.
/// The printed-ticket question ignores the capabilities, as no capabilities
/// store stands behind these policies.
class DictionaryFeaturePolicies : public FeaturePolicies
{
public:
    explicit DictionaryFeaturePolicies(
        DataModelIds::DataModelModeEnum eMode = DataModelIds::DM_MODE_DOC_AND_DEVICE)
        : FeaturePolicies(eMode)
    {
    }

    bool IsRequired(const SettingIdWithContext& oPath, bool) const override
    {
        const DataModelIds::tagFeatureEnum e = oPath.GetSetting().GetFeatureEnum();
        return std::find(m_veRequired.begin(), m_veRequired.end(), e) != m_veRequired.end();
    }
    bool IsReadOnly(const SettingIdWithContext&, bool) const override { return false; }
    bool IsExportVpifCapable(const SettingIdWithContext& o) const override
    {
        return FeaturePolicies::IsExportVpifCapable(o);
    }
    bool IsImportVpifCapable(const SettingIdWithContext& o) const override
    {
        return FeaturePolicies::IsImportVpifCapable(o);
    }
    bool IsPrintedVpifCapable(const SettingIdWithContext& o) const override
    {
        return IsPrintedVpifCapable_ThisDoesNotConsiderCapabilities(o);
    }

    std::vector<DataModelIds::tagFeatureEnum> m_veRequired;  ///< empty: nothing is required
};
