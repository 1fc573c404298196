// FeatureChangeObserverManager: the bundling manager of settings changes,
// with registrations whose instance and kind wildcards are expanded into
// exact registrations.
#pragma once

#include "datamodel/attributes/settingidwithcontext.h"
#include "datamodel/attributes/settingsinstanceid.h"
#include "datamodel/notifications/featurechangeid.h"
#include "datamodel/observermanager/observermanagerwithnotificationbundling.h"

#include <array>
#include <cstddef>
#include <unordered_map>
#include <utility>
#include <vector>

class FeatureChangeObserverSubject;

/// The settings-change manager. A registration for a concrete path with the
/// instance 23001 or the kind 22001 or 22013 becomes one exact registration
/// per instance (23002 to 23008) and kind (22002 to 22014 without 22013 for
/// 22001; 22002 to 22012 for 22013), so that sends find them by checksum;
/// paths with wildcards stay wildcard registrations. Unregistering with the
/// same arguments removes the same set. Used by one thread.
class QDENGINE_API FeatureChangeObserverManager final
    : public ObserverManagerWithNotificationBundling
{
public:
    FeatureChangeObserverManager(const CVString& sName, bool fUseHashLookup);
    ~FeatureChangeObserverManager() override;

    /// The base's behaviour.
    void AddNotification(const Notification& oNotification,
                         const IObserverSubject& oSubject) override;

    /// Registers `oObserver` at `uiPriority` for the expansion of (instance,
    /// path, kind).
    void RegisterFeatureChangeObserver(IObserver& oObserver, const SettingsInstanceId& oInstance,
                                       const SharedSettingIdWithContextPtr& poSetting,
                                       const FeatureChangeId& oChange, std::uint32_t uiPriority);
    void UnregisterFeatureChangeObserver(IObserver& oObserver, const SettingsInstanceId& oInstance,
                                         const SharedSettingIdWithContextPtr& poSetting,
                                         const FeatureChangeId& oChange, std::uint32_t uiPriority);

    /// Whether a notification of `oChange` about a path of `oInstance`, sent
    /// now, could match any registration: false only when no filed subject
    /// has an instance and a kind that match them (wildcards of either
    /// included), whatever the path. A subject of another type counts as a
    /// match. The answer follows every registration and unregistration.
    bool CouldAnyRegistrationMatch(const SettingsInstanceId& oInstance,
                                   const FeatureChangeId& oChange) const;
    /// The same for a feature path whose first and last elements have the
    /// checksum values `uiFirstElement` and `uiLastElement` (a feature's
    /// number; the same for a path of one element). A filed subject whose
    /// path ends, or else begins, with an element other than the any-feature
    /// wildcard matches only paths with that element there: exact subjects
    /// compare the whole path, and in a wildcard path only the wildcard
    /// stands for other elements. A subject whose path has neither, or no
    /// element at all, counts as a match.
    bool CouldAnyRegistrationMatchPath(const SettingsInstanceId& oInstance,
                                       const FeatureChangeId& oChange, std::uint32_t uiFirstElement,
                                       std::uint32_t uiLastElement) const;
    /// How many times a subject was filed so far (it only grows): while it
    /// stays the same, no answer above went from false to true.
    std::uint64_t GetSubjectFilingCount() const { return m_uiFilings; }

    /// Sends one `FeatureChangeNotification` (instance, path, kind) under its
    /// own subject.
    static void SendFeatureChangeNotification(FeatureChangeObserverManager& oManager,
                                              const SettingsInstanceId& oInstance,
                                              const SharedSettingIdWithContextPtr& poSetting,
                                              const FeatureChangeId& oChange);
    /// The same for each path, in vector order.
    static void SendFeatureChangeNotifications(
        FeatureChangeObserverManager& oManager, const SettingsInstanceId& oInstance,
        const std::vector<SharedSettingIdWithContextPtr>& vpoSettings,
        const FeatureChangeId& oChange);

protected:
    void OnSubjectFiled(const IObserverSubject& oSubject) override;
    void OnSubjectErased(const IObserverSubject& oSubject) override;

private:
    using KindKey = std::pair<DataModelIds::SettingsEnum, DataModelIds::FeatureChangeEnum>;
    /// The count of each (instance, kind) pair, in no order; a handful of
    /// pairs, so a flat vector is searched in turn: a tree cost an
    /// allocation per pair and a walk per count.
    using KindCounts = std::vector<std::pair<KindKey, std::size_t>>;

    /// Whether a count of `oCounts` has an instance and a kind that match
    /// them (wildcards of the counted ones included).
    static bool AnyKindMatches(const KindCounts& oCounts, const SettingsInstanceId& oInstance,
                               const FeatureChangeId& oChange);
    /// Adds `iStep` (1 or -1) to the subject's counts.
    void CountSubject(const IObserverSubject& oSubject, int iStep);
    /// `AnyKindMatches` over `m_oOpenKinds`, remembered per pair asked.
    bool OpenKindsMatch(const SettingsInstanceId& oInstance, const FeatureChangeId& oChange) const;

    static constexpr std::size_t kElementSlots = 1024;

    /// The filed subjects counted by (instance, kind); a handful of pairs.
    KindCounts m_oFiledKinds;
    /// The same, by the last element of the subjects' paths that do not end
    /// with the any-feature wildcard; then by the first element of the other
    /// paths that do not begin with it; then the rest.
    std::unordered_map<std::uint32_t, KindCounts> m_oKindsByLastElement;
    std::unordered_map<std::uint32_t, KindCounts> m_oKindsByFirstElement;
    KindCounts m_oOpenKinds;
    /// How many elements of the two maps above fall on each slot (the
    /// element modulo the slot count): none means neither map has the
    /// element, without a look-up in them.
    std::array<std::uint32_t, kElementSlots> m_auiElementSlots{};
    /// The answers of `OpenKindsMatch` since the counts last changed.
    mutable std::vector<std::pair<KindKey, bool>> m_voOpenAnswers;
    /// The filed subjects that are not settings-change subjects.
    std::size_t m_uOtherSubjects = 0;
    std::uint64_t m_uiFilings = 0;
};

/// Applies one registration operation of a held manager to a subject.
class QDENGINE_API BaseFeatureChangeRegistrationOperator
{
public:
    explicit BaseFeatureChangeRegistrationOperator(ObserverManager& oManager)
        : m_poManager(&oManager)
    {
    }
    virtual ~BaseFeatureChangeRegistrationOperator() = default;
    virtual void Apply(const SharedObserverRefPtr& poObserver,
                       const FeatureChangeObserverSubject& oSubject) const = 0;

protected:
    ObserverManager* m_poManager;
};

class QDENGINE_API FeatureChangeRegisterOperator final
    : public BaseFeatureChangeRegistrationOperator
{
public:
    using BaseFeatureChangeRegistrationOperator::BaseFeatureChangeRegistrationOperator;
    void Apply(const SharedObserverRefPtr& poObserver,
               const FeatureChangeObserverSubject& oSubject) const override;
};

class QDENGINE_API FeatureChangeUnregisterOperator final
    : public BaseFeatureChangeRegistrationOperator
{
public:
    using BaseFeatureChangeRegistrationOperator::BaseFeatureChangeRegistrationOperator;
    void Apply(const SharedObserverRefPtr& poObserver,
               const FeatureChangeObserverSubject& oSubject) const override;
};
