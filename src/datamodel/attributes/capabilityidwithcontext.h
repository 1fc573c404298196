// CapabilityIdWithContext: the path of one capability setting in the settings tree.
#pragma once

#include "datamodel/attributes/capabilityid.h"
#include "datamodel/attributes/featureidwithcontext.h"
#include "datamodel/attributes/settingidwithcontext.h"
#include "datamodel/pools/coredllmemory.h"

#include <memory>

/// A capability path (kind 2). Objects come from the per-thread
/// "CapabilityIdWithContext" pool. See `SettingIdWithContext`.
class QDENGINE_API CapabilityIdWithContext final : public SettingIdWithContext
{
    QD_CORE_DLL_POOLED_CLASS(CapabilityIdWithContext, CapabilityIdWithContext)

public:
    CapabilityIdWithContext();
    /// The feature path with item 0 under its list-valued parents (every item
    /// of a list is described at item 0, so other items become item 0), its
    /// leaf setting replaced by the capability of that feature of type `eType`.
    CapabilityIdWithContext(const FeatureIdWithContext& oFeaturePath,
                            DataModelIds::CapabilityTypeEnum eType);
    /// `oPath` (a feature path gets item 0 under its list-valued parents;
    /// every item becomes item 0) with `oCapability` appended, then item ids
    /// ensured.
    CapabilityIdWithContext(const SettingIdWithContext& oPath, const CapabilityId& oCapability);
    CapabilityIdWithContext(const CapabilityIdWithContext& oOther);
    CapabilityIdWithContext(CapabilityIdWithContext&& oOther) noexcept;
    CapabilityIdWithContext& operator=(const CapabilityIdWithContext& oOther);
    ~CapabilityIdWithContext() override;

    /// Like the constructor from a path and a capability, keeping the path's item ids.
    static CapabilityIdWithContext CreateCapabilityIdWithContextWithNonZeroItemIds(
        const SettingIdWithContext& oPath, const CapabilityId& oCapability);

    std::unique_ptr<SettingIdWithContext> Clone() const override;

    const SettingId& GetCapabilityId() const { return GetSetting(); }
    void SetCapabilityId(const CapabilityId& oCapability) { SetSettingId(oCapability); }
    bool operator==(const CapabilityIdWithContext& oOther) const { return IsEqual(oOther); }
    bool operator<(const CapabilityIdWithContext& oOther) const { return LessThan(oOther); }

    /// The path of the capability's feature: the parent path (unless it is the
    /// job), then, for the media member features, "media-col" (210) unless
    /// the path ends with it, then the capability's feature.
    SharedPtr<FeatureIdWithContext, SettingIdWithContextCompare> GetFeatureIdWithContext() const;

    /// The first and last elements of that path, without making it: false
    /// (and nothing set) when the capability is of the job itself, whose
    /// path does not end in its own feature. `poFirst` is an element of this
    /// path, or `oMediaCol` when the path begins with "media-col".
    bool GetFeaturePathEnds(const AttributeId*& poFirst, FeatureId& oMediaCol,
                            FeatureId& oLast) const;

    /// The calling thread's constant path of the capability.
    static const CapabilityIdWithContext& GetConstantCapabilityIdWithContext(
        DataModelIds::tagFeatureEnum eFeature, DataModelIds::CapabilityTypeEnum eType);

protected:
    std::unique_ptr<SettingIdWithContext> CreateDefaultObject() const override;

private:
    /// Makes every list item of the path item 0.
    void ZeroListOfValuesItemIds();
};
