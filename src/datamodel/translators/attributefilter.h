// AttributeFilter: the base of the attribute filters that decide, for
// one persistence or exchange channel, which settings are exported and
// imported, which unspecified values go along, and which collections are
// context parents.
#pragma once

#include "datamodel/attributes/datamodelids.h"
#include "datamodel/settings/featureservicesenums.h"
#include "platform/exports.h"

#include <cstdint>
#include <memory>

class Attribute;
class FeatureId;
class FeaturePolicies;
class Settings;
class SettingIdWithContext;

/// Specified-values modes of a filter.
enum SpecifiedValuesModeEnum : std::int32_t
{
    SPECIFIED_VALUES_ONLY = 1,             ///< unspecified attributes are skipped at once
    SPECIFIED_VALUES_AND_PARENTS = 2,      ///< and unspecified lists with a specified member
    SPECIFIED_AND_UNSPECIFIED_VALUES = 3,  ///< everything takes part
};

/// An attribute filter of one channel. Holds the data model's feature
/// policies (not owned; they outlive the filter), the contexts filter, the
/// features filter, and, in the base, the specified-values mode and the
/// pass-all flag. Owned by one translator at a time; `Clone` gives an
/// independent copy. The tests throw nothing of their own; a path whose leaf
/// feature the dictionary lacks fails in the dictionary look-up. Used on one
/// thread at a time.
///
/// With `IOEFE_EXCLUSIVE` a filter refuses a path only when the path and all
/// its ancestors up to the empty path (the job root "vdrv-job") take part.
class QDENGINE_API AttributeFilter
{
public:
    AttributeFilter(const FeaturePolicies& oPolicies, IncludeOrExcludeContextsEnum eContexts,
                    IncludeOrExcludeFeaturesEnum eFeatures, std::int32_t iSpecifiedMode);
    AttributeFilter(const AttributeFilter&) = default;
    AttributeFilter& operator=(const AttributeFilter&) = delete;
    virtual ~AttributeFilter() = default;

    /// Whether an unspecified attribute is exported although the mode keeps
    /// it out: false in every filter.
    virtual bool ShouldExportUnspecifiedAttribute(const Settings& oSettings,
                                                  const Attribute& oAttribute) const;
    /// Whether the setting at `oPath` is written out. `fIsList` is passed on
    /// unchanged to the parent's test and not otherwise read.
    virtual bool DoesSettingParticipateInExport(const SettingIdWithContext& oPath,
                                                bool fIsList) const = 0;
    /// Whether the setting at `oPath` is read in.
    virtual bool DoesSettingParticipateInImport(const SettingIdWithContext& oPath,
                                                bool fIsList) const = 0;
    /// Whether the items of lists of features are judged one by one through
    /// the two named-feature tests: false unless overridden.
    virtual bool FiltersFeaturesNamedInLists() const;
    /// Whether the feature named by an item of the list at `oListPath` is
    /// exported: true unless overridden.
    virtual bool DoesNamedFeatureParticipateInExport(const SettingIdWithContext& oListPath,
                                                     const SettingIdWithContext& oItemPath,
                                                     const FeatureId& oFeature) const;
    /// The same for import.
    virtual bool DoesNamedFeatureParticipateInImport(const SettingIdWithContext& oListPath,
                                                     const SettingIdWithContext& oItemPath,
                                                     const FeatureId& oFeature) const;
    /// A feature path whose leaf is a managed context parent and that passes
    /// the contexts filter.
    virtual bool IsManagedContextParentSetting(const SettingIdWithContext& oPath) const;
    /// As `IsManagedContextParentSetting`, and the leaf is a context parent.
    virtual bool IsParticipatingContextParentSetting(const SettingIdWithContext& oPath) const;
    /// Whether the leaf feature is in the filter's own feature list: false
    /// unless the class keeps one. The list takes no part in the tests.
    virtual bool IsListedFeature(const SettingIdWithContext& oPath) const;
    virtual std::unique_ptr<AttributeFilter> Clone() const = 0;
    /// No effect; the translator calls it once when it takes the filter.
    virtual void Dump() const;

    /// True with `IOECONTEXT_INCLUSIVE`; with `IOECONTEXT_EXCLUSIVE`, true
    /// unless the leaf feature's parent type is `E_CPSS_XXX_CONTEXT_PARENT`.
    bool PassesContextFilter(const SettingIdWithContext& oPath) const;

    /// The settings store's question: the import test when `fImporting`,
    /// else the export test, both for a value that is not a list.
    bool IsIncluded(const SettingIdWithContext& oPath, bool fImporting) const;

    const FeaturePolicies& GetPolicies() const { return *m_poPolicies; }
    IncludeOrExcludeContextsEnum GetContextsFilter() const { return m_eContexts; }
    IncludeOrExcludeFeaturesEnum GetFeaturesFilter() const { return m_eFeatures; }
    /// The specified-values mode (1, 2 or 3); callers may overwrite it.
    std::int32_t GetSpecifiedValuesMode() const { return m_iSpecifiedValuesMode; }
    void SetSpecifiedValuesMode(std::int32_t i) { m_iSpecifiedValuesMode = i; }
    /// Every setting takes part without asking: the translators and the
    /// settings store then skip the export and import tests.
    bool IsPassAll() const { return m_fPassAll; }
    void SetPassAll(bool f) { m_fPassAll = f; }

    /// The parent of a path: the path without its leaf setting, the empty
    /// path for a one-setting path; null for the empty path and for a path
    /// of list items only.
    static std::unique_ptr<SettingIdWithContext> ParentOf(const SettingIdWithContext& oPath);
    /// Whether the path names a feature (not a capability).
    static bool IsFeaturePath(const SettingIdWithContext& oPath);

protected:
    using TestFunction = bool (AttributeFilter::*)(const SettingIdWithContext&, bool) const;

    /// The features filter's part of the common test: the answer under the features
    /// filter, climbing to the parent through `pfnSelf` when exclusive.
    bool ApplyFeaturesFilter(const SettingIdWithContext& oPath, bool fIsList, bool fParticipates,
                             TestFunction pfnSelf) const;
    /// The whole common test: a capability path answers the features filter
    /// (unless `fTestCapabilities`, when the predicate judges it without
    /// the contexts filter); a feature path must meet the predicate and the
    /// contexts filter, then `ApplyFeaturesFilter`.
    template <class TPredicate>
    bool CommonTest(const SettingIdWithContext& oPath, bool fIsList, TPredicate fnPredicate,
                    TestFunction pfnSelf, bool fTestCapabilities = false) const
    {
        const bool fFeature = IsFeaturePath(oPath);
        if (!fFeature && !fTestCapabilities)
            return m_eFeatures == IOEFE_INCLUSIVE;
        const bool fParticipates = fnPredicate(oPath) && (!fFeature || PassesContextFilter(oPath));
        return ApplyFeaturesFilter(oPath, fIsList, fParticipates, pfnSelf);
    }

private:
    const FeaturePolicies* m_poPolicies;       ///< not owned
    IncludeOrExcludeContextsEnum m_eContexts;  ///< 401 or 402
    IncludeOrExcludeFeaturesEnum m_eFeatures;  ///< 301 or 302
    std::int32_t m_iSpecifiedValuesMode;       ///< 1, 2 or 3
    bool m_fPassAll = false;
};

/// Makes the filter of a channel (`FeaturesParticipatingInFormatEnum` 201 to
/// 229) with the fixed parameters of the channel; any other code gives a
/// pass-all `AllFeaturesAttributeFilter` with 401, 301 and mode 3.
/// `eModelMode` is the data model's own mode, used by codes 205, 209 and
/// 213. Returns an empty pointer when memory for the filter cannot be had.
QDENGINE_API std::unique_ptr<AttributeFilter> CreateChannelAttributeFilter(
    const FeaturePolicies& oPolicies, DataModelIds::DataModelModeEnum eModelMode,
    FeaturesParticipatingInFormatEnum eChannel, IncludeOrExcludeContextsEnum eContexts,
    IncludeOrExcludeFeaturesEnum eFeatures);
