// Fixtures of the translator tests (used by the tests only): feature
// policies that answer from the dictionary alone, with a chosen set of
// required features, and a store that carries them.
#pragma once

#include "datamodel/attributes/featurepolicies_testsupport.h"
#include "datamodel/attributes/settingidwithcontext.h"
#include "datamodel/settings/settings_testsupport.h"

#include <algorithm>
#include <vector>

namespace translatorstest
{

/// The dictionary's policies; the job root and the features of
/// `m_veRequired` are required.
class TestPolicies final : public DictionaryFeaturePolicies
{
public:
    using DictionaryFeaturePolicies::DictionaryFeaturePolicies;
    bool IsRequired(const SettingIdWithContext& oPath, bool fCheck) const override
    {
        return oPath.IsFeatJob() || DictionaryFeaturePolicies::IsRequired(oPath, fCheck);
    }
};

/// A current-settings store with the policies, observed by one recorder.
class PoliciesFixture
{
public:
    PoliciesFixture()
        : m_oManager(CVString(u"test feature changes"), true),
          m_oSettings(SettingsContext(DataModelIds::SETTINGS_CURRENT, &m_oManager, nullptr, nullptr,
                                      nullptr, nullptr, &m_oPolicies, nullptr, true,
                                      IOECONTEXT_INCLUSIVE, DEFAULT_SETTINGS_ACTIVE))
    {
        FeatureIdWithContext oAny{FeatureId(DataModelIds::FEAT_ANY)};
        m_oManager.RegisterFeatureChangeObserver(
            m_oObserver, SettingsInstanceId(),
            SharedSettingIdWithContextPtr(oAny.Clone().release()),
            FeatureChangeId(DataModelIds::FEAT_CHANGE_ANY),
            DataModelIds::OBSERVER_PRIORITY_FEATURE_SYNC);
    }
    /// Delivers what is staged and gives the recorder.
    settingstest::RecordingObserver& Delivered()
    {
        m_oManager.NotifyObservers();
        return m_oObserver;
    }

    TestPolicies m_oPolicies{DataModelIds::DM_MODE_DOC_AND_DEVICE};
    FeatureChangeObserverManager m_oManager;
    settingstest::RecordingObserver m_oObserver;
    Settings m_oSettings;
};

}  // namespace translatorstest
