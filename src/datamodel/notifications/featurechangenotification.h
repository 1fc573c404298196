// FeatureChangeNotification: the notification that one setting of one
// settings instance changed.
#pragma once

#include "datamodel/notifications/featurechangeobserversubject.h"
#include "datamodel/notifications/inotification.h"
#include "datamodel/pools/coredllmemory.h"

#include <memory>

/// Its subject (instance, shared setting path, change kind) and the
/// registered path that matched, empty until a manager fills it before
/// delivery: an observer registered with a wildcard path learns from
/// `GetOriginallyRegisteredSetting` which registration matched. Copies share
/// the setting path and the registered path (registered paths never change
/// once filed, so sharing them is the same as copying them). Objects come from the
/// calling thread's "FeatureChangeNotification" pool, so a notification must
/// not cross threads.
class QDENGINE_API FeatureChangeNotification final : public Notification
{
    QD_CORE_DLL_POOLED_CLASS(FeatureChangeNotification, FeatureChangeNotification)

public:
    /// Requires: `poSetting` holds a path.
    FeatureChangeNotification(const SettingsInstanceId& oInstance,
                              const SharedSettingIdWithContextPtr& poSetting,
                              const FeatureChangeId& oChange);
    FeatureChangeNotification(const FeatureChangeNotification& oOther);
    FeatureChangeNotification& operator=(const FeatureChangeNotification& oOther);
    ~FeatureChangeNotification() override;

    /// Another feature-change notification with an equal subject and equal
    /// (or both missing) registered paths.
    bool IsEqual(const INotification& oOther) const override;
    /// By subject, then registered path (none first); the address order
    /// against another class.
    bool LessThan(const INotification& oOther) const override;
    std::unique_ptr<INotification> Clone() const override;
    const IObserverSubject& GetObserverSubject() const override { return m_oSubject; }
    /// Keeps a clone of the registered subject's path when it is a
    /// feature-change subject; otherwise nothing.
    void ProcessMatchingRegisteredObserverSubject(const IObserverSubject& oRegistered) override;
    bool IsEqualWithWildcards(const INotification& oOther) const override;
    bool IsEqualWithWildcardsOnlyOnRight(const INotification& oOther) const override;
    const FeatureChangeNotification* AsFeatureChange() const override { return this; }

    const SettingsInstanceId& GetSettingsInstanceId() const
    {
        return m_oSubject.GetSettingsInstanceId();
    }
    const FeatureChangeId& GetFeatureChangeId() const { return m_oSubject.GetFeatureChangeId(); }
    const SettingIdWithContext& GetSettingIdWithContext() const
    {
        return m_oSubject.GetSettingIdWithContext();
    }
    /// The registered path that matched; null before a manager set it.
    const SettingIdWithContext* GetOriginallyRegisteredSetting() const
    {
        return m_poRegisteredSetting.Get();
    }

private:
    FeatureChangeObserverSubject m_oSubject;
    SharedSettingIdWithContextPtr m_poRegisteredSetting;  ///< holds no path until matched
};
