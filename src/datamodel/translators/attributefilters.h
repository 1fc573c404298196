// The attribute filters of the channels: one class per kind of channel, each
// answering the export and import tests of `AttributeFilter` with its
// own participation predicate. Made by `CreateChannelAttributeFilter`.
#pragma once

#include "datamodel/attributes/featureid.h"
#include "datamodel/attributes/settingid.h"
#include "datamodel/translators/attributefilter.h"

#include <memory>
#include <vector>

class SettingIdWithContext;

/// A filter of fixed features, looked up by enum.
class QDENGINE_API FeatureListOfFilter
{
public:
    FeatureListOfFilter() = default;
    /// Names the vocabulary lacks are left out.
    explicit FeatureListOfFilter(std::initializer_list<const char16_t*> apszNames);
    bool Contains(DataModelIds::tagFeatureEnum eFeature) const;

private:
    std::vector<DataModelIds::tagFeatureEnum> m_veFeatures;
};

/// Every setting takes part; with contexts 402 a leaf of parent type
/// `E_CPSS_XXX_CONTEXT_PARENT` is refused. The features filter is not read.
class QDENGINE_API AllFeaturesAttributeFilter final : public AttributeFilter
{
public:
    using AttributeFilter::AttributeFilter;
    bool DoesSettingParticipateInExport(const SettingIdWithContext& oPath,
                                        bool fIsList) const override;
    bool DoesSettingParticipateInImport(const SettingIdWithContext& oPath,
                                        bool fIsList) const override;
    std::unique_ptr<AttributeFilter> Clone() const override;
};

/// Saved settings of a mode (3 all, 1 document, 2 device).
class QDENGINE_API SavedSettingsAttributeFilter final : public AttributeFilter
{
public:
    SavedSettingsAttributeFilter(const FeaturePolicies& oPolicies,
                                 IncludeOrExcludeContextsEnum eContexts,
                                 IncludeOrExcludeFeaturesEnum eFeatures,
                                 DataModelIds::DataModelModeEnum eMode);
    bool DoesSettingParticipateInExport(const SettingIdWithContext& oPath,
                                        bool fIsList) const override;
    bool DoesSettingParticipateInImport(const SettingIdWithContext& oPath,
                                        bool fIsList) const override;
    bool IsListedFeature(const SettingIdWithContext& oPath) const override;
    std::unique_ptr<AttributeFilter> Clone() const override;

private:
    DataModelIds::DataModelModeEnum m_eMode;
    FeatureListOfFilter m_oList;
};

/// Default settings of a mode.
class QDENGINE_API DefaultSettingsAttributeFilter final : public AttributeFilter
{
public:
    DefaultSettingsAttributeFilter(const FeaturePolicies& oPolicies,
                                   IncludeOrExcludeContextsEnum eContexts,
                                   IncludeOrExcludeFeaturesEnum eFeatures,
                                   DataModelIds::DataModelModeEnum eMode);
    bool DoesSettingParticipateInExport(const SettingIdWithContext& oPath,
                                        bool fIsList) const override;
    bool DoesSettingParticipateInImport(const SettingIdWithContext& oPath,
                                        bool fIsList) const override;
    bool IsListedFeature(const SettingIdWithContext& oPath) const override;
    std::unique_ptr<AttributeFilter> Clone() const override;

private:
    DataModelIds::DataModelModeEnum m_eMode;
    FeatureListOfFilter m_oList;
};

/// Features that the driver defaults of a mode affect.
class QDENGINE_API DriverDefaultsAttributeFilter final : public AttributeFilter
{
public:
    DriverDefaultsAttributeFilter(const FeaturePolicies& oPolicies,
                                  IncludeOrExcludeContextsEnum eContexts,
                                  IncludeOrExcludeFeaturesEnum eFeatures,
                                  DataModelIds::DataModelModeEnum eMode);
    bool DoesSettingParticipateInExport(const SettingIdWithContext& oPath,
                                        bool fIsList) const override;
    bool DoesSettingParticipateInImport(const SettingIdWithContext& oPath,
                                        bool fIsList) const override;
    std::unique_ptr<AttributeFilter> Clone() const override;

private:
    DataModelIds::DataModelModeEnum m_eMode;
};

/// Capabilities that come from the device and are no status; capability
/// paths are judged too (by their feature), and the features named in lists
/// one by one.
class QDENGINE_API DeviceCapabilitiesAttributeFilter final : public AttributeFilter
{
public:
    using AttributeFilter::AttributeFilter;
    bool DoesSettingParticipateInExport(const SettingIdWithContext& oPath,
                                        bool fIsList) const override;
    bool DoesSettingParticipateInImport(const SettingIdWithContext& oPath,
                                        bool fIsList) const override;
    bool FiltersFeaturesNamedInLists() const override { return true; }
    bool DoesNamedFeatureParticipateInExport(const SettingIdWithContext& oListPath,
                                             const SettingIdWithContext& oItemPath,
                                             const FeatureId& oFeature) const override;
    bool DoesNamedFeatureParticipateInImport(const SettingIdWithContext& oListPath,
                                             const SettingIdWithContext& oItemPath,
                                             const FeatureId& oFeature) const override;
    std::unique_ptr<AttributeFilter> Clone() const override;
};

/// Settings whose capabilities come from the device.
class QDENGINE_API DeviceDefaultsAttributeFilter final : public AttributeFilter
{
public:
    using AttributeFilter::AttributeFilter;
    bool DoesSettingParticipateInExport(const SettingIdWithContext& oPath,
                                        bool fIsList) const override;
    bool DoesSettingParticipateInImport(const SettingIdWithContext& oPath,
                                        bool fIsList) const override;
    std::unique_ptr<AttributeFilter> Clone() const override;
};

/// The private DEVMODE block.
class QDENGINE_API DevModeAttributeFilter final : public AttributeFilter
{
public:
    DevModeAttributeFilter(const FeaturePolicies& oPolicies, IncludeOrExcludeContextsEnum eContexts,
                           IncludeOrExcludeFeaturesEnum eFeatures);
    bool DoesSettingParticipateInExport(const SettingIdWithContext& oPath,
                                        bool fIsList) const override;
    bool DoesSettingParticipateInImport(const SettingIdWithContext& oPath,
                                        bool fIsList) const override;
    bool IsListedFeature(const SettingIdWithContext& oPath) const override;
    std::unique_ptr<AttributeFilter> Clone() const override;

private:
    FeatureListOfFilter m_oList;
};

/// The job ticket: channel 217 (file) tests the export and import
/// capabilities, channel 218 (print) the print test both ways.
class QDENGINE_API VpifAttributeFilter final : public AttributeFilter
{
public:
    VpifAttributeFilter(const FeaturePolicies& oPolicies, IncludeOrExcludeContextsEnum eContexts,
                        IncludeOrExcludeFeaturesEnum eFeatures,
                        FeaturesParticipatingInFormatEnum eChannel);
    bool DoesSettingParticipateInExport(const SettingIdWithContext& oPath,
                                        bool fIsList) const override;
    bool DoesSettingParticipateInImport(const SettingIdWithContext& oPath,
                                        bool fIsList) const override;
    std::unique_ptr<AttributeFilter> Clone() const override;
    FeaturesParticipatingInFormatEnum GetChannel() const { return m_eChannel; }

private:
    FeaturesParticipatingInFormatEnum m_eChannel;  ///< 217 or 218
};

/// The context-based restrictions; capability paths are judged too.
class QDENGINE_API CbrAttributeFilter final : public AttributeFilter
{
public:
    using AttributeFilter::AttributeFilter;
    bool DoesSettingParticipateInExport(const SettingIdWithContext& oPath,
                                        bool fIsList) const override;
    bool DoesSettingParticipateInImport(const SettingIdWithContext& oPath,
                                        bool fIsList) const override;
    std::unique_ptr<AttributeFilter> Clone() const override;
};

/// The jobs query: "vdrv-job", "job-object-attributes", and what the four
/// feature sets name (empty as created).
class QDENGINE_API GetJobsAttributeFilter final : public AttributeFilter
{
public:
    GetJobsAttributeFilter(const FeaturePolicies& oPolicies, IncludeOrExcludeContextsEnum eContexts,
                           IncludeOrExcludeFeaturesEnum eFeatures);
    bool DoesSettingParticipateInExport(const SettingIdWithContext& oPath,
                                        bool fIsList) const override;
    bool DoesSettingParticipateInImport(const SettingIdWithContext& oPath,
                                        bool fIsList) const override;
    std::unique_ptr<AttributeFilter> Clone() const override;

    /// Adds a feature to one of the sets: the children of the job object
    /// that are written or read, or the top-level features that are read.
    void AddExportChildFeature(DataModelIds::tagFeatureEnum e) { m_veExportChildren.push_back(e); }
    void AddImportChildFeature(DataModelIds::tagFeatureEnum e) { m_veImportChildren.push_back(e); }
    void AddImportTopLevelFeature(DataModelIds::tagFeatureEnum e)
    {
        m_veImportTopLevel.push_back(e);
    }

    /// Whether the path is a job-object setting named by the two sets.
    bool IsJobObjectSetting(const SettingIdWithContext& oPath,
                            const std::vector<DataModelIds::tagFeatureEnum>& veChildren,
                            const std::vector<DataModelIds::tagFeatureEnum>& veTopLevel) const;

private:
    std::vector<DataModelIds::tagFeatureEnum> m_veExportChildren;
    std::vector<DataModelIds::tagFeatureEnum> m_veImportChildren;
    std::vector<DataModelIds::tagFeatureEnum> m_veExportTopLevel;
    std::vector<DataModelIds::tagFeatureEnum> m_veImportTopLevel;
};

/// Match modes of `CustomAttributeFilter`.
enum CustomMatchModeEnum : std::int32_t
{
    CUSTOM_MATCH_LEAF = 1,         ///< the leaf setting is listed
    CUSTOM_MATCH_ROOT = 2,         ///< the first setting is listed
    CUSTOM_MATCH_EVERY = 3,        ///< every setting of the path is listed
    CUSTOM_MATCH_FIRST_DEPTH = 4,  ///< the first `depth` settings are listed
};

/// The channel whose settings the caller lists, per direction. The lists
/// only grow; a setting already listed is not added twice.
class QDENGINE_API CustomAttributeFilter final : public AttributeFilter
{
public:
    CustomAttributeFilter(const FeaturePolicies& oPolicies, IncludeOrExcludeContextsEnum eContexts,
                          IncludeOrExcludeFeaturesEnum eFeatures);
    CustomAttributeFilter(const CustomAttributeFilter& oOther);

    /// Adds `voSettings` to the export list and sets the export direction's
    /// match mode, CPSS-leaf flag, job-root flag, and depth 1.
    void SetExportSettings(const std::vector<const SettingId*>& vpoSettings,
                           CustomMatchModeEnum eMode, bool fCpssLeafRequired,
                           bool fJobRootAccepted);
    /// The same for the import direction.
    void SetImportSettings(const std::vector<const SettingId*>& vpoSettings,
                           CustomMatchModeEnum eMode, bool fCpssLeafRequired,
                           bool fJobRootAccepted);

    bool DoesSettingParticipateInExport(const SettingIdWithContext& oPath,
                                        bool fIsList) const override;
    bool DoesSettingParticipateInImport(const SettingIdWithContext& oPath,
                                        bool fIsList) const override;
    std::unique_ptr<AttributeFilter> Clone() const override;

private:
    struct Direction
    {
        std::int32_t iMode = CUSTOM_MATCH_LEAF;
        bool fCpssLeafRequired = false;
        std::uint32_t uDepth = 1;
        bool fJobRootAccepted = true;
        std::vector<std::unique_ptr<SettingId>> vpoSettings;
    };
    static void Set(Direction& oDirection, const std::vector<const SettingId*>& vpoSettings,
                    CustomMatchModeEnum eMode, bool fCpssLeafRequired, bool fJobRootAccepted);
    bool DoesSettingMatchList(const SettingIdWithContext& oPath, const Direction& oDirection) const;
    bool Test(const SettingIdWithContext& oPath, bool fIsList, const Direction& oDirection,
              TestFunction pfnSelf) const;

    Direction m_oExport;
    Direction m_oImport;
};

/// The device settings.
class QDENGINE_API DeviceSettingsAttributeFilter final : public AttributeFilter
{
public:
    using AttributeFilter::AttributeFilter;
    bool DoesSettingParticipateInExport(const SettingIdWithContext& oPath,
                                        bool fIsList) const override;
    bool DoesSettingParticipateInImport(const SettingIdWithContext& oPath,
                                        bool fIsList) const override;
    std::unique_ptr<AttributeFilter> Clone() const override;
};

/// A stock list of the user (182) or of the printer (183). No context parents.
class QDENGINE_API StockListAttributeFilter final : public AttributeFilter
{
public:
    StockListAttributeFilter(const FeaturePolicies& oPolicies,
                             IncludeOrExcludeContextsEnum eContexts,
                             IncludeOrExcludeFeaturesEnum eFeatures,
                             DataModelIds::StockListParticipateEnum eKind);
    bool DoesSettingParticipateInExport(const SettingIdWithContext& oPath,
                                        bool fIsList) const override;
    bool DoesSettingParticipateInImport(const SettingIdWithContext& oPath,
                                        bool fIsList) const override;
    bool IsManagedContextParentSetting(const SettingIdWithContext&) const override { return false; }
    bool IsParticipatingContextParentSetting(const SettingIdWithContext&) const override
    {
        return false;
    }
    std::unique_ptr<AttributeFilter> Clone() const override;

private:
    DataModelIds::StockListParticipateEnum m_eKind;
};

/// The settings validator's channel: features whose capabilities are not
/// validated; capability paths are refused. No context parents.
class QDENGINE_API SettingsValidationAttributeFilter final : public AttributeFilter
{
public:
    using AttributeFilter::AttributeFilter;
    bool DoesSettingParticipateInExport(const SettingIdWithContext& oPath,
                                        bool fIsList) const override;
    bool DoesSettingParticipateInImport(const SettingIdWithContext& oPath,
                                        bool fIsList) const override;
    bool IsManagedContextParentSetting(const SettingIdWithContext&) const override { return false; }
    bool IsParticipatingContextParentSetting(const SettingIdWithContext&) const override
    {
        return false;
    }
    std::unique_ptr<AttributeFilter> Clone() const override;

    /// Whether the validator checks that the setting is supported.
    bool IsSupportValidated(const SettingIdWithContext& oPath) const;
    /// Whether the validator checks the setting's values.
    bool AreValuesValidated(const SettingIdWithContext& oPath) const;
    /// `IsSupportValidated` and `AreValuesValidated` of one path.
    void GetValidation(const SettingIdWithContext& oPath, bool& fSupport, bool& fValues) const;
    /// The same, with `oLeaf` the feature of `oPath`'s leaf setting (the
    /// caller's own id of it, whose dictionary entry is already at hand).
    void GetValidation(const SettingIdWithContext& oPath, const FeatureId& oLeaf, bool& fSupport,
                       bool& fValues) const;
};

/// The background form in use: nine fixed paths, matched exactly.
class QDENGINE_API UsedBackgroundFormAttributeFilter final : public AttributeFilter
{
public:
    UsedBackgroundFormAttributeFilter(const FeaturePolicies& oPolicies,
                                      IncludeOrExcludeContextsEnum eContexts,
                                      IncludeOrExcludeFeaturesEnum eFeatures);
    UsedBackgroundFormAttributeFilter(const UsedBackgroundFormAttributeFilter& oOther);
    bool DoesSettingParticipateInExport(const SettingIdWithContext& oPath,
                                        bool fIsList) const override;
    bool DoesSettingParticipateInImport(const SettingIdWithContext& oPath,
                                        bool fIsList) const override;
    std::unique_ptr<AttributeFilter> Clone() const override;

private:
    bool IsFixedPath(const SettingIdWithContext& oPath) const;
    std::vector<std::unique_ptr<SettingIdWithContext>> m_vpoPaths;
};

/// The print job of a fax: a fixed list of features that the print test takes.
class QDENGINE_API FaxPrintAttributeFilter final : public AttributeFilter
{
public:
    FaxPrintAttributeFilter(const FeaturePolicies& oPolicies,
                            IncludeOrExcludeContextsEnum eContexts,
                            IncludeOrExcludeFeaturesEnum eFeatures);
    bool DoesSettingParticipateInExport(const SettingIdWithContext& oPath,
                                        bool fIsList) const override;
    bool DoesSettingParticipateInImport(const SettingIdWithContext& oPath,
                                        bool fIsList) const override;
    std::unique_ptr<AttributeFilter> Clone() const override;

private:
    FeatureListOfFilter m_oList;
};

/// The driver-version attributes (kind of driver data 1); capability paths
/// are judged too.
class QDENGINE_API DriverVersionAttributeFilter final : public AttributeFilter
{
public:
    using AttributeFilter::AttributeFilter;
    bool DoesSettingParticipateInExport(const SettingIdWithContext& oPath,
                                        bool fIsList) const override;
    bool DoesSettingParticipateInImport(const SettingIdWithContext& oPath,
                                        bool fIsList) const override;
    std::unique_ptr<AttributeFilter> Clone() const override;
};
