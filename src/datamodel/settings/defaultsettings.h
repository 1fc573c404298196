// DefaultSettings: the data model's four default stores and the rules that
// decide which default a setting has.
#pragma once

#include "datamodel/settings/contextfeatureexpansion.h"
#include "datamodel/settings/featureservicesenums.h"
#include "datamodel/settings/idefaultsettings.h"
#include "datamodel/settings/settings.h"
#include "platform/exports.h"

#include <memory>

class AttributeFilter;
class DataModelFeatureServices;
class FeatureServices;
class IAttributeFilterCreator;
class IDefaultValuesProvider;
class ListOfFeaturesRef;
class EventObserverManager;
class FeatureChangeObserverManager;
class FeaturePolicies;

/// The standard and overridden sets (one of them active, the standard set
/// at first), the supplemental and the printer sets. Owned by the data
/// model; one thread at a time. Missing defaults give a null value and no
/// exception; the exceptions of translators and importers pass through.
class QDENGINE_API DefaultSettings final : public IDefaultSettings
{
public:
    /// The data model passes its feature services three times (as services,
    /// filter creator and defaults provider). Any of them may be null: the
    /// stores then have no filter creator, defaults provider or upgrade
    /// services; `poFeatureChanges` and `poEvents` may be null too.
    DefaultSettings(FeatureServices* poServices, IAttributeFilterCreator* poFilterCreator,
                    IDefaultValuesProvider* poDefaultsProvider, const FeaturePolicies* poPolicies,
                    FeatureChangeObserverManager* poFeatureChanges, EventObserverManager* poEvents);
    DefaultSettings(const DefaultSettings&) = delete;
    DefaultSettings& operator=(const DefaultSettings&) = delete;
    ~DefaultSettings() override;

    // IDefaultSettings.
    DefaultSettingsEnum GetActiveDefaultSettings() const override { return m_eActive; }
    void SetActiveDefaultSettings(DefaultSettingsEnum eSet) override;
    void ImportOverriddenDefaults(FeaturesParticipatingInFormatEnum eChannel,
                                  AttributeBytesIndexedList& oList) override;
    void MakeCurrentSettingsTheActiveDefaults(FeaturesParticipatingInFormatEnum eChannel) override;
    void CopyDefaultValue(const SettingIdWithContext& oFrom,
                          const SettingIdWithContext& oTo) override;
    CVString GetActiveDefaultSettingsDebugDisplayString() const override;
    void Dump() const override {}
    /// 1 to 4 their sets; 0 the active set; any other number the standard set.
    const Settings& GetSettings(DefaultSettingsEnum eSet) const override;
    Settings& GetSettings(DefaultSettingsEnum eSet) override;

    /// The default of one path with the number of the set it came from
    /// (`eSource` is left alone when nothing is found).
    std::unique_ptr<AttributeValue> GetDefaultValueFromSets(const SettingIdWithContext& oPath,
                                                            DefaultSettingsEnum& eSource) const;
    /// The default of a feature path, looking at its context-feature
    /// expansions too; `poFoundPath` receives the candidate it came from.
    std::unique_ptr<AttributeValue> GetDefaultValue(
        const SettingIdWithContext& oPath, DefaultSettingsEnum& eSource,
        std::unique_ptr<SettingIdWithContext>& poFoundPath) const;

    /// A list-of-features reference on the root of the set's store; null when
    /// the services are not the data model's.
    std::unique_ptr<ListOfFeaturesRef> GetFeatures(DefaultSettingsEnum eSet);

    void SetPostProcessingEnabled(bool f) { m_fPostProcessing = f; }
    bool AreStandardDefaultsMerged() const { return m_fStandardMerged; }
    FeaturesParticipatingInFormatEnum GetParticipatingFeatures() const { return m_eChannel; }

private:
    /// Refuses sets 3 and 4 and the active set.
    bool ActivateSet(DefaultSettingsEnum eSet);
    void PostProcessActiveDefaultsChange();

    FeatureServices* m_poServices;
    IAttributeFilterCreator* m_poFilterCreator;
    DefaultSettingsEnum m_eActive = DEFAULT_SETTINGS_STANDARD;
    bool m_fPostProcessing = false;
    bool m_fStandardMerged = false;
    Settings m_oStandard;
    Settings m_oOverridden;
    Settings m_oSupplemental;
    Settings m_oPrinter;
    FeaturesParticipatingInFormatEnum m_eChannel = FPE_ALL_FEATURES;
    /// The candidates of the context walks of the default look-ups, which
    /// depend on the paths and the vocabulary only.
    mutable ContextFeatureExpansion::KeptWalks m_oKeptWalks;
};

/// Sets every feature path that the filter takes to its default through its
/// feature reference; the wildcard feature's path is passed over.
class QDENGINE_API DefaultValueSetterForFeatureRef final : public SettingIdWithContextOperator
{
public:
    DefaultValueSetterForFeatureRef(DataModelFeatureServices& oServices,
                                    const AttributeFilter* poFilter)
        : m_poServices(&oServices), m_poFilter(poFilter)
    {
    }
    bool OperateOnPair(const SharedSettingIdWithContextPtr&,
                       const SharedSettingIdWithContextPtr&) override
    {
        return false;
    }
    bool OperateOnPath(SharedSettingIdWithContextPtr&) override { return false; }
    void VisitPath(const SharedSettingIdWithContextPtr& poPath) const override;

private:
    DataModelFeatureServices* m_poServices;
    const AttributeFilter* m_poFilter;  ///< not owned; null takes every path
};
