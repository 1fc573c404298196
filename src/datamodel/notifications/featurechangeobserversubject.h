// FeatureChangeObserverSubject: the subject of a settings-change registration
// or notification: a setting path, a change kind and a settings instance.
#pragma once

#include "datamodel/attributes/settingidwithcontext.h"
#include "datamodel/attributes/settingsinstanceid.h"
#include "datamodel/notifications/featurechangeid.h"
#include "datamodel/notifications/iobserversubject.h"
#include "datamodel/pools/coredllmemory.h"

/// The setting path is always a feature path: a capability path given to the
/// constructor is replaced by the path of its feature, and a value change of a
/// supported-, required- or user-definable-features capability becomes the
/// change kind 22010, 22011 or 22012. The path object is shared with every
/// copy; nothing may change it while subjects refer to it.
///
/// Has wildcards when the instance is 23001, the kind is 22001 or 22013, or
/// the path contains wildcards. The checksum, computed at construction, mixes
/// kind, instance and path checksum through one step of the minimal-standard
/// generator. Objects made with `new` (the clones) come from the calling
/// thread's "FeatureChangeObserverSubject" pool. The comparisons assume the
/// other subject is a feature-change subject; against another kind they
/// answer false, and order by kind.
class QDENGINE_API FeatureChangeObserverSubject final : public IObserverSubject
{
    QD_CORE_DLL_POOLED_CLASS(FeatureChangeObserverSubject, FeatureChangeObserverSubject)

public:
    /// Requires: `poSetting` holds a path.
    FeatureChangeObserverSubject(const SettingsInstanceId& oInstance,
                                 const SharedSettingIdWithContextPtr& poSetting,
                                 const FeatureChangeId& oChange);
    /// Shares the path of `oOther` with a new instance and kind; derives the
    /// has-wildcards flag from them when `fDeriveWildcards` is set, else the
    /// subject has none (the registration expansion files it as exact).
    FeatureChangeObserverSubject(const FeatureChangeObserverSubject& oOther,
                                 const SettingsInstanceId& oInstance,
                                 const FeatureChangeId& oChange, bool fDeriveWildcards);
    FeatureChangeObserverSubject(const FeatureChangeObserverSubject& oOther) = default;
    FeatureChangeObserverSubject& operator=(const FeatureChangeObserverSubject& oOther);
    ~FeatureChangeObserverSubject() override;

    std::uint32_t GetChecksum() const override { return m_uiChecksum; }
    /// Same checksum, kind, instance and path.
    bool IsEqual(const IObserverSubject& oOther) const override;
    bool IsEqualWithWildcards(const IObserverSubject& oOther) const override;
    bool IsEqualWithWildcardsOnlyOnRight(const IObserverSubject& oOther) const override;
    /// By checksum, instance, kind, then path order.
    bool LessThan(const IObserverSubject& oOther) const override;
    std::unique_ptr<IObserverSubject> Clone() const override;
    /// "FeatureChangeObserverSubject: <instance> | <kind> | <path>".
    CVString GetDumpDisplayString(bool fVerbose) const override;
    /// The feature number of the path's leaf.
    std::int32_t GetEnumValue() const override;
    /// The path's last element, unless it is the any-feature wildcard (which
    /// matches whatever a sent path ends with) or the path is empty. A
    /// registered path whose last element is not the wildcard matches only
    /// sent paths that end with the same element.
    bool GetWildcardIndexKey(std::uint32_t& uiKey) const override;

    const SharedSettingIdWithContextPtr& GetSettingIdWithContextSharedPtr() const
    {
        return m_poSetting;
    }
    const SettingIdWithContext& GetSettingIdWithContext() const { return *m_poSetting; }
    const FeatureChangeId& GetFeatureChangeId() const { return m_oChange; }
    const SettingsInstanceId& GetSettingsInstanceId() const { return m_oInstance; }

    /// x = kind * 13312 + instance * 7168 + path checksum (unsigned 32-bit,
    /// then signed); v = 16807 * (x mod 127773) - 2836 * (x / 127773), plus
    /// 2147483647 when negative.
    static std::uint32_t ComputeChecksum(DataModelIds::FeatureChangeEnum eChange,
                                         DataModelIds::SettingsEnum eInstance,
                                         std::uint32_t uiPathChecksum);

private:
    bool DeriveHasWildcards() const;

    SharedSettingIdWithContextPtr m_poSetting;
    FeatureChangeId m_oChange;
    SettingsInstanceId m_oInstance;
    std::uint32_t m_uiChecksum = 0;
};
