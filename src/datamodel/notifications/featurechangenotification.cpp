// FeatureChangeNotification: equality, order and the registered path.
#include "datamodel/notifications/featurechangenotification.h"

#include <functional>

// A notification starts with its subject only; the registered path stays empty until a matching
// registration is handed to it. From then on that path takes part in equality and order, but not
// in the wildcard comparisons, which look at the subjects alone.
FeatureChangeNotification::FeatureChangeNotification(const SettingsInstanceId& oInstance,
                                                     const SharedSettingIdWithContextPtr& poSetting,
                                                     const FeatureChangeId& oChange)
    : m_oSubject(oInstance, poSetting, oChange)
{
}

FeatureChangeNotification::FeatureChangeNotification(const FeatureChangeNotification& oOther)
    : Notification(oOther),
      m_oSubject(oOther.m_oSubject),
      m_poRegisteredSetting(oOther.m_poRegisteredSetting)
{
}

FeatureChangeNotification& FeatureChangeNotification::operator=(
    const FeatureChangeNotification& oOther)
{
    if (&oOther != this)
    {
        m_oSubject = oOther.m_oSubject;
        m_poRegisteredSetting = oOther.m_poRegisteredSetting;
    }
    return *this;
}

FeatureChangeNotification::~FeatureChangeNotification() = default;

bool FeatureChangeNotification::IsEqual(const INotification& oOther) const
{
    const FeatureChangeNotification* po = oOther.AsFeatureChange();
    if (po == nullptr || !m_oSubject.IsEqual(po->m_oSubject))
        return false;
    // The path may be missing on either side. Two missing paths are equal, and one missing path
    // makes the notifications differ, so the dereference below is reached only with both present.
    const SettingIdWithContext* poMine = m_poRegisteredSetting.Get();
    const SettingIdWithContext* poTheirs = po->m_poRegisteredSetting.Get();
    if (poMine == nullptr || poTheirs == nullptr)
        return poMine == nullptr && poTheirs == nullptr;
    // Copies share the path object, so the same pointer settles equality without comparing the
    // paths.
    if (poMine == poTheirs)
        return true;
    return m_poRegisteredSetting->IsEqual(*po->m_poRegisteredSetting);
}

bool FeatureChangeNotification::LessThan(const INotification& oOther) const
{
    const FeatureChangeNotification* po = oOther.AsFeatureChange();
    if (po == nullptr)
        return std::less<const void*>()(this, &oOther);
    // The subjects are tested in both directions; only when neither is less does the registered
    // path decide.
    if (m_oSubject.LessThan(po->m_oSubject))
        return true;
    if (po->m_oSubject.LessThan(m_oSubject))
        return false;
    // A missing path sorts before a present one. If both are missing the result is false, as an
    // ordering requires for equivalent objects.
    if (m_poRegisteredSetting.Get() == nullptr)
        return po->m_poRegisteredSetting.Get() != nullptr;
    // Past the test above this side has a path, so a missing one on the other side means this one
    // is not less. A shared path is not less than itself.
    if (po->m_poRegisteredSetting.Get() == nullptr ||
        m_poRegisteredSetting.Get() == po->m_poRegisteredSetting.Get())
        return false;
    return m_poRegisteredSetting->LessThan(*po->m_poRegisteredSetting);
}

std::unique_ptr<INotification> FeatureChangeNotification::Clone() const
{
    return std::unique_ptr<INotification>(new FeatureChangeNotification(*this));
}

void FeatureChangeNotification::ProcessMatchingRegisteredObserverSubject(
    const IObserverSubject& oRegistered)
{
    // The type test makes the cast below valid. For another kind of subject the path set earlier,
    // if there is one, stays as it is.
    if (oRegistered.GetSubjectType() != IObserverSubject::IOSET_FEATURECHANGE)
        return;
    // Shares the registration's path instead of copying it; a later match replaces it.
    m_poRegisteredSetting = static_cast<const FeatureChangeObserverSubject&>(oRegistered)
                                .GetSettingIdWithContextSharedPtr();
}

bool FeatureChangeNotification::IsEqualWithWildcards(const INotification& oOther) const
{
    const FeatureChangeNotification* po = oOther.AsFeatureChange();
    return po != nullptr && m_oSubject.IsEqualWithWildcards(po->m_oSubject);
}

bool FeatureChangeNotification::IsEqualWithWildcardsOnlyOnRight(const INotification& oOther) const
{
    const FeatureChangeNotification* po = oOther.AsFeatureChange();
    // Only wildcards in the argument's subject count, so the argument plays the part of the
    // registration.
    return po != nullptr && m_oSubject.IsEqualWithWildcardsOnlyOnRight(po->m_oSubject);
}
