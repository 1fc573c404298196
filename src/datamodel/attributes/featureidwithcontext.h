// FeatureIdWithContext: the path of one feature setting in the settings tree.
#pragma once

#include "datamodel/attributes/featureid.h"
#include "datamodel/attributes/settingidwithcontext.h"
#include "datamodel/pools/coredllmemory.h"

#include <memory>
#include <vector>

/// A feature path (kind 1). Objects come from the per-thread
/// "FeatureIdWithContext" pool. See `SettingIdWithContext`.
class QDENGINE_API FeatureIdWithContext final : public SettingIdWithContext
{
    QD_CORE_DLL_POOLED_CLASS(FeatureIdWithContext, FeatureIdWithContext)

public:
    /// The empty path: the job as a whole.
    FeatureIdWithContext();
    explicit FeatureIdWithContext(const FeatureId& oFeature);
    /// The feature and the list item after it.
    FeatureIdWithContext(const FeatureId& oFeature, const ListOfValuesItemId& oItem);
    /// The feature and the list item after it; an empty pointer is left out.
    FeatureIdWithContext(const FeatureId& oFeature, const SharedListOfValuesItemIdPtr& poItem);
    /// `oPath` with `oFeature` appended.
    FeatureIdWithContext(const SettingIdWithContext& oPath, const FeatureId& oFeature);
    FeatureIdWithContext(const FeatureIdWithContext& oOther);
    /// The elements of any path, as a feature path.
    explicit FeatureIdWithContext(const SettingIdWithContext& oOther);
    FeatureIdWithContext& operator=(const FeatureIdWithContext& oOther);
    ~FeatureIdWithContext() override;

    std::unique_ptr<SettingIdWithContext> Clone() const override;

    void SetFeatureId(const FeatureId& oFeature) { SetSettingId(oFeature); }
    void PushFeature(const FeatureId& oFeature) { PushSetting(oFeature); }
    void PushFeature(const FeatureId& oFeature, const ListOfValuesItemId& oItem);
    const SettingId& GetFeatureId() const { return GetSetting(); }
    const SettingId& GetFeatureId(SharedListOfValuesItemIdPtr& poItem) const
    {
        return GetSetting(poItem);
    }
    /// The elements above the leaf setting; an empty path when there are none.
    std::unique_ptr<SettingIdWithContext> GetContext() const;
    /// One path per setting of this path, each holding that setting and the
    /// list item after it.
    void GetComponents(std::vector<FeatureIdWithContext>& voComponents) const;
    std::unique_ptr<SettingIdWithContext> GetFeatureWithoutCpssContextSettings() const
    {
        return GetWithoutCpssContextSettings();
    }
    void GetCopy(SettingIdWithContext& oCopy) const;
    void GetCopyWithoutListOfValueItemIds(SettingIdWithContext& oCopy) const;
    /// Every list item becomes item 0.
    void GetCopyWithZeroedListOfValueItemIds(SettingIdWithContext& oCopy) const;
    /// Every list item becomes the wildcard feature, which matches any run.
    void GetCopyWithWildcardedListOfValueItemIds(SettingIdWithContext& oCopy) const;

    /// `oPath` as a feature path, or null for a capability path. Each kind of
    /// path has one (final) class, so the kind tells the class without a
    /// dynamic cast.
    static const FeatureIdWithContext* FromPath(const SettingIdWithContext& oPath)
    {
        return oPath.GetSettingIdWithContextKind() == AttributeId::ATTRIBUTE_ID_FEATURE
                   ? static_cast<const FeatureIdWithContext*>(&oPath)
                   : nullptr;
    }

    /// The calling thread's constant path of `eFeature`.
    static const FeatureIdWithContext& GetConstantFeatureIdWithContext(
        DataModelIds::tagFeatureEnum eFeature);

protected:
    std::unique_ptr<SettingIdWithContext> CreateDefaultObject() const override;
};
