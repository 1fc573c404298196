// FeatureChangeObserverManager: expansion of wildcard registrations and the
// sending helpers.
#include "datamodel/observermanager/featurechangeobservermanager.h"

#include "datamodel/notifications/featurechangenotification.h"
#include "datamodel/notifications/featurechangeobserversubject.h"

#include <algorithm>

using namespace DataModelIds;

namespace
{

/// Applies the operator to the subject for each concrete kind that `oChange`
/// stands for, in increasing kind order.
void ExpandKind(const FeatureChangeObserverSubject& oSubject, const SettingsInstanceId& oInstance,
                const FeatureChangeId& oChange, const SharedObserverRefPtr& poObserver,
                const BaseFeatureChangeRegistrationOperator& oOperator)
{
    // Kind 22003 is concrete and gives one call. 22001 gives twelve calls, 22002 to 22012 and then
    // 22014, and 22013 gives eleven, 22002 to 22012.
    const FeatureChangeEnum eChange = oChange.GetFeatureChangeEnum();
    if (eChange != FEAT_CHANGE_ANY && eChange != FEAT_CHANGE_ANY_BUT_PARENT_SPECIFIED_OR_CREATED)
    {
        oOperator.Apply(poObserver,
                        FeatureChangeObserverSubject(oSubject, oInstance, oChange, false));
        return;
    }
    // The upper bound is the difference between the two wildcards: 22013 stops at 22012, so 22014
    // is not filed for it.
    const FeatureChangeEnum eLast = eChange == FEAT_CHANGE_ANY
                                        ? FEAT_CHANGE_PARENT_SPECIFIED_OR_CREATED
                                        : FEAT_CHANGE_USER_DEFINABLE_FEATURES_CHANGED;
    // The loop walks raw enumerator values, so it relies on the concrete kinds lying side by side
    // with 22013 as the one wildcard between them. A kind numbered outside these bounds would not
    // be part of a wildcard registration.
    for (std::int32_t i = FEAT_CHANGE_STATE_CHANGED; i <= eLast; ++i)
    {
        // Reached only for 22001, whose range runs past 22013. Applying 22013 itself would put a
        // wildcard subject among the exact ones.
        if (i == FEAT_CHANGE_ANY_BUT_PARENT_SPECIFIED_OR_CREATED)
            continue;
        oOperator.Apply(poObserver,
                        FeatureChangeObserverSubject(oSubject, oInstance,
                                                     static_cast<FeatureChangeEnum>(i), false));
    }
}

// Registering and unregistering both come through here and differ only in the operator. They must
// walk the same expansion, or an unregistration would leave subjects filed.
void ApplyExpanded(IObserver& oObserver, const SettingsInstanceId& oInstance,
                   const SharedSettingIdWithContextPtr& poSetting, const FeatureChangeId& oChange,
                   std::uint32_t uiPriority, const BaseFeatureChangeRegistrationOperator& oOperator)
{
    const FeatureChangeObserverSubject oSubject(oInstance, poSetting, oChange);
    // One reference serves the whole expansion, so that each subject is filed for the same
    // observer and priority.
    const SharedObserverRefPtr poObserver = oObserver.GetObserverRef(uiPriority);
    // With a wildcard in the path the subject cannot be exact whatever its instance and kind, so
    // expanding it would only multiply wildcard subjects. 23001 with 22001 stays one subject here,
    // where a concrete path gives 7 * 12 = 84.
    if (!oSubject.HasWildcards() || oSubject.GetSettingIdWithContext().ContainsWildcards())
    {
        oOperator.Apply(poObserver, oSubject);
        return;
    }
    // The subject's own kind: a capability path may have turned 22003 into
    // the kind of its capability.
    const FeatureChangeId oKind = oSubject.GetFeatureChangeId();
    if (!oInstance.IsWildcard())
    {
        ExpandKind(oSubject, oInstance, oKind, poObserver, oOperator);
        return;
    }
    // Seven instances, 23002 to 23008; a concrete kind therefore ends up as seven registrations.
    for (std::int32_t i = SETTINGS_CURRENT; i <= SETTINGS_TEMP; ++i)
        ExpandKind(oSubject, static_cast<SettingsEnum>(i), oKind, poObserver, oOperator);
}

}  // namespace

FeatureChangeObserverManager::FeatureChangeObserverManager(const CVString& sName,
                                                           bool fUseHashLookup)
    : ObserverManagerWithNotificationBundling(sName, fUseHashLookup)
{
}

FeatureChangeObserverManager::~FeatureChangeObserverManager() = default;

void FeatureChangeObserverManager::AddNotification(const Notification& oNotification,
                                                   const IObserverSubject& oSubject)
{
    ObserverManagerWithNotificationBundling::AddNotification(oNotification, oSubject);
}

void FeatureChangeObserverManager::RegisterFeatureChangeObserver(
    IObserver& oObserver, const SettingsInstanceId& oInstance,
    const SharedSettingIdWithContextPtr& poSetting, const FeatureChangeId& oChange,
    std::uint32_t uiPriority)
{
    ApplyExpanded(oObserver, oInstance, poSetting, oChange, uiPriority,
                  FeatureChangeRegisterOperator(*this));
}

void FeatureChangeObserverManager::UnregisterFeatureChangeObserver(
    IObserver& oObserver, const SettingsInstanceId& oInstance,
    const SharedSettingIdWithContextPtr& poSetting, const FeatureChangeId& oChange,
    std::uint32_t uiPriority)
{
    ApplyExpanded(oObserver, oInstance, poSetting, oChange, uiPriority,
                  FeatureChangeUnregisterOperator(*this));
}

// Stops at the first match, and empty counts give false. The asked pair stands on the left and the
// counted one on the right, so a counted 23001 accepts an asked 23002. The count itself is not
// looked at, which is why an entry must not stay at zero.
bool FeatureChangeObserverManager::AnyKindMatches(const KindCounts& oCounts,
                                                  const SettingsInstanceId& oInstance,
                                                  const FeatureChangeId& oChange)
{
    // The same tests of instance and kind as a send's comparison with a
    // filed subject.
    for (const auto& oEntry : oCounts)
        if (oInstance.IsEqualWithWildcardsOnlyOnRight(SettingsInstanceId(oEntry.first.first)) &&
            oChange.IsEqualWithWildcardsOnlyOnRight(FeatureChangeId(oEntry.first.second)))
            return true;
    return false;
}

bool FeatureChangeObserverManager::CouldAnyRegistrationMatch(const SettingsInstanceId& oInstance,
                                                             const FeatureChangeId& oChange) const
{
    // The path is left out, so the answer can only be wider.
    return m_uOtherSubjects > 0 || AnyKindMatches(m_oFiledKinds, oInstance, oChange);
}

// Subjects without a fixed end are asked first, since they can match whatever the ends are. Only
// one end of a filed path is compared, so true may be too wide: a filed 210/46 also answers true
// for a path that begins with 5 and ends with 46.
bool FeatureChangeObserverManager::CouldAnyRegistrationMatchPath(
    const SettingsInstanceId& oInstance, const FeatureChangeId& oChange,
    std::uint32_t uiFirstElement, std::uint32_t uiLastElement) const
{
    if (m_uOtherSubjects > 0 || OpenKindsMatch(oInstance, oChange))
        return true;
    for (const auto& [poCounts, uiElement] : {std::pair{&m_oKindsByLastElement, uiLastElement},
                                              std::pair{&m_oKindsByFirstElement, uiFirstElement}})
    {
        // Both maps and elements 1024 apart share a slot: 175 and 1199 both fall on slot 175. A
        // count above zero therefore only means that the look-up is worth making.
        if (m_auiElementSlots[uiElement % kElementSlots] == 0)
            continue;
        const auto it = poCounts->find(uiElement);
        if (it != poCounts->end() && AnyKindMatches(it->second, oInstance, oChange))
            return true;
    }
    return false;
}

// The list of answers holds one entry per pair asked and is searched in turn. This const method
// writes to it, so even two concurrent readers would clash.
bool FeatureChangeObserverManager::OpenKindsMatch(const SettingsInstanceId& oInstance,
                                                  const FeatureChangeId& oChange) const
{
    const KindKey oKey{oInstance.GetSettingsEnum(), oChange.GetFeatureChangeEnum()};
    for (const auto& [oAsked, fMatches] : m_voOpenAnswers)
        if (oAsked == oKey)
            return fMatches;
    const bool fMatches = AnyKindMatches(m_oOpenKinds, oInstance, oChange);
    m_voOpenAnswers.emplace_back(oKey, fMatches);
    return fMatches;
}

// The group a subject is counted in follows from its content alone, so a step of -1 finds the
// entry that the step of 1 made.
void FeatureChangeObserverManager::CountSubject(const IObserverSubject& oSubject, int iStep)
{
    // A remembered false that outlived a new wildcard subject would tell senders that nobody
    // listens.
    m_voOpenAnswers.clear();
    if (oSubject.GetSubjectType() != IObserverSubject::IOSET_FEATURECHANGE)
    {
        // A step of -1 becomes the largest size_t, and adding it wraps round to one less.
        m_uOtherSubjects += static_cast<std::size_t>(iStep);
        return;
    }
    // The downcast rests on the type tag tested above.
    const auto& oChange = static_cast<const FeatureChangeObserverSubject&>(oSubject);
    const KindKey oKey{oChange.GetSettingsInstanceId().GetSettingsEnum(),
                       oChange.GetFeatureChangeId().GetFeatureChangeEnum()};
    const auto fnStep = [&oKey, iStep](KindCounts& oCounts)
    {
        const auto it = std::find_if(oCounts.begin(), oCounts.end(),
                                     [&oKey](const auto& o) { return o.first == oKey; });
        if (iStep > 0)
        {
            if (it == oCounts.end())
                oCounts.emplace_back(oKey, 1);
            else
                ++it->second;
            return;
        }
        // A pair that is not counted is left alone, so no count falls below zero.
        if (it != oCounts.end() && --it->second == 0)
        {
            // The order of the counts means nothing: the last one fills the gap.
            *it = oCounts.back();
            oCounts.pop_back();
        }
    };
    const auto fnStepAt = [this, &fnStep](std::unordered_map<std::uint32_t, KindCounts>& oByElement,
                                          std::uint32_t uiElement)
    {
        // An unknown element gets an empty list first; `fNew` remembers that its slot has not been
        // raised for it yet.
        const auto [it, fNew] = oByElement.try_emplace(uiElement);
        fnStep(it->second);
        // The slot counts elements, not subjects: ten subjects under element 175 of one map add
        // one to it.
        std::uint32_t& uiSlot = m_auiElementSlots[uiElement % kElementSlots];
        // An empty list must go along with its share of the slot. If it was made just now, by a
        // step of -1 for an unknown element, the slot was never raised and lowering it could wrap
        // below zero.
        if (it->second.empty())
        {
            oByElement.erase(it);
            if (!fNew)
                --uiSlot;
        }
        else if (fNew)
        {
            ++uiSlot;
        }
    };
    // Each settings-change subject is counted here and in exactly one of the three groups chosen
    // below.
    fnStep(m_oFiledKinds);
    // An element other than the wildcard at either end of a subject's path
    // must be the sent path's element there (exact subjects compare the
    // whole path; only the wildcard opens a run).
    const SettingIdWithContext::LevelValues& vuiLevels =
        oChange.GetSettingIdWithContext().GetSettingIdWithContextVectorChecksum();
    // Paths 210/46 and any/46 are counted under last element 46, and 210/any under first element
    // 210. The wildcard alone and any/175/any have no fixed end and go to the open kinds.
    const auto uiAny = static_cast<std::uint32_t>(FEAT_ANY);
    if (!vuiLevels.empty() && vuiLevels.back() != uiAny)
        fnStepAt(m_oKindsByLastElement, vuiLevels.back());
    else if (!vuiLevels.empty() && vuiLevels.front() != uiAny)
        fnStepAt(m_oKindsByFirstElement, vuiLevels.front());
    else
        fnStep(m_oOpenKinds);
}

void FeatureChangeObserverManager::OnSubjectFiled(const IObserverSubject& oSubject)
{
    // Erasing does not lower this number: it can only turn an answer from true to false, so a
    // caller that keeps a false answer has to ask again only after a filing.
    ++m_uiFilings;
    CountSubject(oSubject, 1);
}

void FeatureChangeObserverManager::OnSubjectErased(const IObserverSubject& oSubject)
{
    CountSubject(oSubject, -1);
}

void FeatureChangeObserverManager::SendFeatureChangeNotification(
    FeatureChangeObserverManager& oManager, const SettingsInstanceId& oInstance,
    const SharedSettingIdWithContextPtr& poSetting, const FeatureChangeId& oChange)
{
    // The notification is local, so its subject is valid only until the send returns.
    const FeatureChangeNotification oNotification(oInstance, poSetting, oChange);
    oManager.SendNotification(oNotification, oNotification.GetObserverSubject());
}

void FeatureChangeObserverManager::SendFeatureChangeNotifications(
    FeatureChangeObserverManager& oManager, const SettingsInstanceId& oInstance,
    const std::vector<SharedSettingIdWithContextPtr>& vpoSettings, const FeatureChangeId& oChange)
{
    // Each path is a send of its own, and an empty vector sends nothing.
    for (const SharedSettingIdWithContextPtr& poSetting : vpoSettings)
        SendFeatureChangeNotification(oManager, oInstance, poSetting, oChange);
}

void FeatureChangeRegisterOperator::Apply(const SharedObserverRefPtr& poObserver,
                                          const FeatureChangeObserverSubject& oSubject) const
{
    // This is the general registration, not `RegisterFeatureChangeObserver`, so the subject is
    // filed as it stands and not expanded a second time.
    m_poManager->RegisterObserver(poObserver, oSubject);
}

void FeatureChangeUnregisterOperator::Apply(const SharedObserverRefPtr& poObserver,
                                            const FeatureChangeObserverSubject& oSubject) const
{
    m_poManager->UnregisterObserver(poObserver, oSubject);
}
