/*
 * Keeps four stores of default values (standard, overridden, supplemental and printer) and answers
 * which default holds for a path. The standard or the overridden store is the active one; a lookup
 * starts there and falls back through the others, also trying equivalent context paths. Switching
 * goes through `ActivateSet`, then an optional import into the overridden store, then
 * `PostProcessActiveDefaultsChange`, which retires the other store and may merge standard values
 * in. `m_eActive` steers lookups and copies alike, and `m_eChannel` must be set before the
 * post-processing reads it.
 */
#include "datamodel/settings/defaultsettings.h"

#include "datamodel/attributes/featureid.h"
#include "datamodel/featureref/listoffeaturesref.h"
#include "datamodel/settings/contextfeatureexpansion.h"
#include "datamodel/settings/datamodelfeatureservices.h"
#include "datamodel/settings/featureservices.h"
#include "datamodel/settings/iattributefiltercreator.h"
#include "datamodel/translators/attributebyteslisttranslator.h"
#include "utilities/debuggingandexceptions/executioncontextlifetime.h"

namespace
{

// Without feature services the context gets no upgrade services. With them,
// `GetUpgradeServicesRef()` is called while the default settings are still being constructed, so
// the owner must have its upgrade services ready by then.
SettingsContext MakeContext(DataModelIds::SettingsEnum eInstance, FeatureServices* poServices,
                            IAttributeFilterCreator* poFilterCreator,
                            IDefaultValuesProvider* poDefaultsProvider,
                            const FeaturePolicies* poPolicies,
                            FeatureChangeObserverManager* poFeatureChanges,
                            EventObserverManager* poEvents, DefaultSettingsEnum eSet)
{
    return SettingsContext(eInstance, poFeatureChanges, poEvents, poFilterCreator, nullptr,
                           poDefaultsProvider, poPolicies,
                           poServices != nullptr ? &poServices->GetUpgradeServicesRef() : nullptr,
                           true, IOECONTEXT_INCLUSIVE, eSet);
}

/// A clone of the value at `oPath` in `oSettings`, and whether it counts as
/// specified there; null when the store holds none.
std::unique_ptr<AttributeValue> CloneFrom(const Settings& oSettings,
                                          const SettingIdWithContext& oPath, bool& fSpecified)
{
    // `fSpecified` comes from the state the store reports and not from the clone, and it is
    // written even when no value is found, so callers need not preset it.
    SettingStateEnum eState = SETTING_ABSENT;
    std::unique_ptr<AttributeValue> poValue = oSettings.CloneAttributeValue(oPath, eState);
    fSpecified = eState == SETTING_SPECIFIED;
    return poValue;
}

/// The path with its leaf feature replaced by the feature's "-context"
/// feature; null when the leaf has none.
std::unique_ptr<SettingIdWithContext> ContextPathOf(const SettingIdWithContext& oPath)
{
    // The job is ruled out first, and the check of the attribute id must precede the cast below,
    // because other setting ids are not `FeatureId` objects.
    if (oPath.IsFeatJob() ||
        oPath.GetSetting().GetAttributeIdEnum() != AttributeId::ATTRIBUTE_ID_FEATURE)
        return nullptr;
    std::unique_ptr<FeatureId> poContext =
        static_cast<const FeatureId&>(oPath.GetSetting()).TryToGetCorrespondingContextFeature();
    if (poContext == nullptr)
        return nullptr;
    // The replacement is made on a clone, so the caller's path keeps its leaf.
    std::unique_ptr<SettingIdWithContext> poCopy = oPath.Clone();
    poCopy->SetSettingId(*poContext);
    return poCopy;
}

/// Whether `oCandidate` names the same feature as `oAsked`'s leaf, or the
/// leaf's "-context" counterpart either way. When the asked leaf is itself a
/// context parent, its expansion also yields the enclosing collections (and
/// the job) without it; their defaults are another feature's members and
/// never the asked collection's.
bool EndsOnTheAskedFeature(const SettingIdWithContext& oAsked,
                           const SettingIdWithContext& oCandidate)
{
    // The job matches only the job. Settling both cases here means that the leaves are read below
    // only for paths that have one.
    if (oAsked.IsFeatJob())
        return oCandidate.IsFeatJob();
    if (oCandidate.IsFeatJob())
        return false;
    const SettingId& oLeaf = oAsked.GetSetting();
    const SettingId& oFound = oCandidate.GetSetting();
    // Only the leaves are compared. A candidate that differs higher up, such as insert sheet
    // context, copies for an asked insert sheet, copies, is accepted here.
    if (oFound.GetFeatureEnum() == oLeaf.GetFeatureEnum())
        return true;
    if (oLeaf.GetAttributeIdEnum() != AttributeId::ATTRIBUTE_ID_FEATURE)
        return false;
    const auto& oFeature = static_cast<const FeatureId&>(oLeaf);
    // The counterpart is sought in both directions: first the leaf's context feature, then, if it
    // has none, the feature for which the leaf itself is the context feature.
    std::unique_ptr<FeatureId> poCounterpart = oFeature.TryToGetCorrespondingContextFeature();
    if (poCounterpart == nullptr)
        poCounterpart = oFeature.TryToGetParentFeatureCorrespondingToThisContextFeature();
    return poCounterpart != nullptr && poCounterpart->GetFeatureEnum() == oFound.GetFeatureEnum();
}

/// A filter from the creator; null without one.
std::unique_ptr<AttributeFilter> FilterOf(IAttributeFilterCreator* poCreator,
                                          FeaturesParticipatingInFormatEnum eChannel,
                                          IncludeOrExcludeContextsEnum eContexts,
                                          IncludeOrExcludeFeaturesEnum eFeatures)
{
    if (poCreator == nullptr)
        return nullptr;
    return poCreator->CreateAttributeFilter(eChannel, eContexts, eFeatures);
}

}  // namespace

// The standard and overridden stores share the instance id `SETTINGS_DEFAULT` and differ only in
// their set, so observers see both as the default settings. The supplemental and printer stores
// have ids of their own and get no defaults provider. The overridden store is marked as never
// activated until `ActivateSet` first selects it.
DefaultSettings::DefaultSettings(FeatureServices* poServices,
                                 IAttributeFilterCreator* poFilterCreator,
                                 IDefaultValuesProvider* poDefaultsProvider,
                                 const FeaturePolicies* poPolicies,
                                 FeatureChangeObserverManager* poFeatureChanges,
                                 EventObserverManager* poEvents)
    : m_poServices(poServices),
      m_poFilterCreator(poFilterCreator),
      m_oStandard(MakeContext(DataModelIds::SETTINGS_DEFAULT, poServices, poFilterCreator,
                              poDefaultsProvider, poPolicies, poFeatureChanges, poEvents,
                              DEFAULT_SETTINGS_STANDARD)),
      m_oOverridden(MakeContext(DataModelIds::SETTINGS_DEFAULT, poServices, poFilterCreator,
                                poDefaultsProvider, poPolicies, poFeatureChanges, poEvents,
                                DEFAULT_SETTINGS_OVERRIDDEN)),
      m_oSupplemental(MakeContext(DataModelIds::SETTINGS_SUPPLEMENTAL_DEFAULT, poServices,
                                  poFilterCreator, nullptr, poPolicies, poFeatureChanges, poEvents,
                                  DEFAULT_SETTINGS_SUPPLEMENTAL)),
      m_oPrinter(MakeContext(DataModelIds::SETTINGS_PRINTER_DEFAULT, poServices, poFilterCreator,
                             nullptr, poPolicies, poFeatureChanges, poEvents,
                             DEFAULT_SETTINGS_PRINTER))
{
    m_oOverridden.GetSettingsContext().SetNeverActivated(true);
}

DefaultSettings::~DefaultSettings() = default;

// The cast lets both overloads share one selection. The other overload merely picks a member and
// changes nothing, so a const object stays as it was.
const Settings& DefaultSettings::GetSettings(DefaultSettingsEnum eSet) const
{
    return const_cast<DefaultSettings&>(*this).GetSettings(eSet);
}

// `DEFAULT_SETTINGS_ACTIVE` is resolved through `m_eActive` on each call, so a reference obtained
// that way does not follow a later switch. A value outside the enumeration yields the standard
// store.
Settings& DefaultSettings::GetSettings(DefaultSettingsEnum eSet)
{
    switch (eSet)
    {
        case DEFAULT_SETTINGS_ACTIVE:
            return m_eActive == DEFAULT_SETTINGS_OVERRIDDEN ? m_oOverridden : m_oStandard;
        case DEFAULT_SETTINGS_OVERRIDDEN:
            return m_oOverridden;
        case DEFAULT_SETTINGS_SUPPLEMENTAL:
            return m_oSupplemental;
        case DEFAULT_SETTINGS_PRINTER:
            return m_oPrinter;
        case DEFAULT_SETTINGS_STANDARD:
        default:
            return m_oStandard;
    }
}

// The reference can only be built by `DataModelFeatureServices`, which the base interface does not
// promise, hence the cast. Other services, or none, give null.
std::unique_ptr<ListOfFeaturesRef> DefaultSettings::GetFeatures(DefaultSettingsEnum eSet)
{
    auto* poServices = dynamic_cast<DataModelFeatureServices*>(m_poServices);
    if (poServices == nullptr)
        return nullptr;
    return poServices->GetFeaturesFromSettings(GetSettings(eSet));
}

CVString DefaultSettings::GetActiveDefaultSettingsDebugDisplayString() const
{
    return GetDebugDisplayString(m_eActive);
}

// Asks the stores in the order active, standard, supplemental, printer. A specified value in the
// active store ends the search; an unspecified one is kept, but may still be displaced by the
// standard store. `eSource` has a meaning only when a value is returned: after a fruitless search
// it is left at `DEFAULT_SETTINGS_PRINTER` beside a null result.
std::unique_ptr<AttributeValue> DefaultSettings::GetDefaultValueFromSets(
    const SettingIdWithContext& oPath, DefaultSettingsEnum& eSource) const
{
    bool fSpecified = false;
    std::unique_ptr<AttributeValue> poValue = CloneFrom(GetSettings(m_eActive), oPath, fSpecified);
    if (poValue != nullptr)
    {
        eSource = m_eActive;
        if (fSpecified)
            return poValue;
    }
    if (m_eActive != DEFAULT_SETTINGS_STANDARD)
    {
        bool fStandardSpecified = false;
        std::unique_ptr<AttributeValue> poStandard =
            CloneFrom(m_oStandard, oPath, fStandardSpecified);
        // Suppose the overridden store is active and holds an unspecified 2. A specified 3 in the
        // standard store replaces it and is returned as unspecified, while an unspecified 3 leaves
        // the 2 in place. If the overridden store holds nothing, the standard value is taken with
        // its own state unchanged.
        if (poStandard != nullptr && (poValue == nullptr || fStandardSpecified))
        {
            // Under an unspecified override the standard value stands in,
            // but does not count as chosen.
            if (poValue != nullptr)
                poStandard->SetIsSpecified(false);
            poValue = std::move(poStandard);
            eSource = DEFAULT_SETTINGS_STANDARD;
        }
    }
    if (poValue == nullptr)
    {
        bool fIgnored = false;
        poValue = CloneFrom(m_oSupplemental, oPath, fIgnored);
        eSource = DEFAULT_SETTINGS_SUPPLEMENTAL;
        if (poValue == nullptr)
        {
            poValue = CloneFrom(m_oPrinter, oPath, fIgnored);
            eSource = DEFAULT_SETTINGS_PRINTER;
        }
        // The supplemental and printer stores are last resorts. Their values are reported as
        // unspecified whatever the store says, so that they cannot outrank a specified default
        // found at another path.
        if (poValue != nullptr)
            poValue->SetIsSpecified(false);
    }
    return poValue;
}

// Looks up the asked path and then its equivalents from the expansion, and keeps the best value
// along with the path and the set it came from. When nothing is found, the result is null and both
// output parameters are left untouched.
std::unique_ptr<AttributeValue> DefaultSettings::GetDefaultValue(
    const SettingIdWithContext& oPath, DefaultSettingsEnum& eSource,
    std::unique_ptr<SettingIdWithContext>& poFoundPath) const
{
    std::unique_ptr<AttributeValue> poBest;
    DefaultSettingsEnum eBest = DEFAULT_SETTINGS_ACTIVE;
    std::unique_ptr<SettingIdWithContext> poBestPath;
    std::unique_ptr<AttributeValue> poFallback;
    std::unique_ptr<SettingIdWithContext> poFallbackPath;

    auto fnConsider = [&](const SettingIdWithContext& oCandidate)
    {
        DefaultSettingsEnum eFrom = DEFAULT_SETTINGS_ACTIVE;
        std::unique_ptr<AttributeValue> poValue = GetDefaultValueFromSets(oCandidate, eFrom);
        if (poValue == nullptr)
            return;
        // With the overridden set active, an unspecified standard value does not compete. It is
        // set aside, the first one found being kept, and is used only if no path yields anything
        // else. Thus even an unspecified supplemental value at another path is preferred to it.
        if (m_eActive == DEFAULT_SETTINGS_OVERRIDDEN && !poValue->IsSpecified() &&
            eFrom == DEFAULT_SETTINGS_STANDARD)
        {
            if (poFallback == nullptr)
            {
                poFallback = std::move(poValue);
                poFallbackPath = oCandidate.Clone();
            }
            return;
        }
        // A specified value beats an unspecified one. Between equals the smaller
        // `DefaultSettingsEnum` number wins, so renumbering the enumeration would change which
        // default is chosen. A full tie keeps the earlier candidate, which is why the asked path
        // is considered before the expansion.
        const bool fReplace = poBest == nullptr ||
                              (poValue->IsSpecified() && !poBest->IsSpecified()) ||
                              (poValue->IsSpecified() == poBest->IsSpecified() && eFrom < eBest);
        if (fReplace)
        {
            poBest = std::move(poValue);
            eBest = eFrom;
            poBestPath = oCandidate.Clone();
        }
    };

    fnConsider(oPath);
    ContextFeatureExpansion oExpansion(oPath, true, &m_oKeptWalks);
    while (oExpansion.HasMore())
    {
        const SharedSettingIdWithContextPtr poCandidate = oExpansion.GetNext();
        // The expansion also yields enclosing collections and the job. Without this test, one of
        // their defaults could be returned as the value of the asked feature.
        if (EndsOnTheAskedFeature(oPath, *poCandidate))
            fnConsider(*poCandidate);
    }

    if (poBest == nullptr && poFallback != nullptr)
    {
        eSource = DEFAULT_SETTINGS_STANDARD;
        poFoundPath = std::move(poFallbackPath);
        return poFallback;
    }
    if (poBest != nullptr)
    {
        eSource = eBest;
        poFoundPath = std::move(poBestPath);
    }
    return poBest;
}

// Returns false, and changes nothing, when the set cannot be activated or is active already;
// callers then skip their import and post-processing. The previous store is not marked inactive
// here but in `PostProcessActiveDefaultsChange`, after any import.
bool DefaultSettings::ActivateSet(DefaultSettingsEnum eSet)
{
    if ((eSet != DEFAULT_SETTINGS_STANDARD && eSet != DEFAULT_SETTINGS_OVERRIDDEN) ||
        eSet == m_eActive)
        return false;
    // This reference must be taken before `m_eActive` changes, or it would name the new store and
    // the manager below could not be moved off the old one.
    Settings& oPrevious = GetSettings(m_eActive);
    m_eActive = eSet;
    Settings& oNow = GetSettings(eSet);
    oNow.GetSettingsContext().SetInactive(false);
    oNow.GetSettingsContext().SetNeverActivated(false);
    // The supported-feature notifications follow the store that answers for
    // the default settings.
    if (SupportedFeatureNotificationManager* poManager =
            oPrevious.GetSettingsContext().GetSupportedFeatureNotificationManager())
    {
        oNow.GetSettingsContext().SetSupportedFeatureNotificationManager(poManager);
        oPrevious.GetSettingsContext().SetSupportedFeatureNotificationManager(nullptr);
    }
    return true;
}

void DefaultSettings::SetActiveDefaultSettings(DefaultSettingsEnum eSet)
{
    if (eSet != DEFAULT_SETTINGS_ACTIVE && ActivateSet(eSet))
        PostProcessActiveDefaultsChange();
}

void DefaultSettings::ImportOverriddenDefaults(FeaturesParticipatingInFormatEnum eChannel,
                                               AttributeBytesIndexedList& oList)
{
    // Activation is also the gate: while the overridden set is active, a further import returns
    // here without reading `oList`. To import anew, the standard set has to be activated first.
    if (!ActivateSet(DEFAULT_SETTINGS_OVERRIDDEN))
        return;
    // Recorded before the post-processing, which uses the channel to decide whether standard
    // values must be merged and which ones. That step runs even when there is no translator and
    // nothing was imported.
    m_eChannel = eChannel;
    if (m_poServices != nullptr)
    {
        // The translator for defaults: the channel's features, contexts included.
        std::unique_ptr<AttributeBytesListTranslator> poTranslator =
            m_poServices->CreateAttributeBytesListTranslator(
                FilterOf(m_poFilterCreator, eChannel, IOECONTEXT_INCLUSIVE, IOEFE_INCLUSIVE),
                m_oOverridden);
        if (poTranslator != nullptr)
            poTranslator->ImportSettings(oList, SOURCE_OF_TRANSLATOR_DATA_SETTINGS,
                                         IMPORT_LIST_OF_VALUES_REPLACE);
    }
    PostProcessActiveDefaultsChange();
}

void DefaultSettings::MakeCurrentSettingsTheActiveDefaults(
    FeaturesParticipatingInFormatEnum eChannel)
{
    if (!ActivateSet(DEFAULT_SETTINGS_OVERRIDDEN))
        return;
    QD_OPEN_EXECUTION_CONTEXT(ECIE_ASSIGN_CURRENT_SETTINGS_TO_OVERRIDDEN_DEFAULTS);
    m_eChannel = eChannel;
    // The data model applies the channel's filter itself when it assigns its current settings.
    // Without any services nothing is imported, but the switch to the overridden set still stands.
    if (auto* poDataModel = dynamic_cast<DataModelFeatureServices*>(m_poServices))
    {
        poDataModel->AssignCurrentSettingsToThisSettings(m_oOverridden, eChannel,
                                                         IOECONTEXT_INCLUSIVE, IOEFE_INCLUSIVE);
    }
    else if (m_poServices != nullptr)
    {
        // Other feature services import through the filter creator alone.
        const std::unique_ptr<AttributeFilter> poFilter =
            FilterOf(m_poFilterCreator, eChannel, IOECONTEXT_INCLUSIVE, IOEFE_INCLUSIVE);
        m_oOverridden.ImportSettings(m_poServices->GetCurrentSettingsRef(), poFilter.get());
    }
    PostProcessActiveDefaultsChange();
}

// Must run after the import, because it completes the overridden store with what the import did
// not cover. Going back to the standard set only marks the overridden store inactive and leaves
// its values in it.
void DefaultSettings::PostProcessActiveDefaultsChange()
{
    if (!m_fPostProcessing)
        return;
    if (m_eActive != DEFAULT_SETTINGS_OVERRIDDEN)
    {
        m_oOverridden.GetSettingsContext().SetInactive(true);
        return;
    }
    m_oStandard.GetSettingsContext().SetInactive(true);
    // The merge is skipped when the channel takes in all features, as none are left out, and also
    // once it has been done, so that activating the set again does not copy the standard values a
    // second time.
    if (m_fStandardMerged || m_eChannel == FPE_ALL_FEATURES)
        return;
    // The features the channel leaves out keep their standard defaults.
    QD_OPEN_EXECUTION_CONTEXT(ECIE_MERGE_FACTORY_DEFAULTS_INTO_OVERRIDDEN_DEFAULTS);
    std::unique_ptr<AttributeFilter> poFilter;
    // Both filter values are exclusive here, where the imports use inclusive ones, so the filter
    // selects the other side of the same channel.
    if (m_poServices != nullptr)
        poFilter = FilterOf(m_poFilterCreator, m_eChannel, IOECONTEXT_EXCLUSIVE, IOEFE_EXCLUSIVE);
    m_oOverridden.ImportSettings(m_oStandard, poFilter.get());
    m_fStandardMerged = true;
}

// Copies within each store and never across stores, so the order of precedence survives: if the
// overridden store has 2 at `oFrom` and the standard store 3, `oTo` gets 2 and 3 respectively.
// Unspecified values are not copied, and the printer store is left alone.
void DefaultSettings::CopyDefaultValue(const SettingIdWithContext& oFrom,
                                       const SettingIdWithContext& oTo)
{
    std::vector<Settings*> vpoSets{&GetSettings(m_eActive)};
    // The standard store is added only when it is not the active one, which would otherwise be
    // listed twice.
    if (m_eActive != DEFAULT_SETTINGS_STANDARD)
        vpoSets.push_back(&m_oStandard);
    vpoSets.push_back(&m_oSupplemental);

    const std::unique_ptr<SettingIdWithContext> poFromContext = ContextPathOf(oFrom);
    const std::unique_ptr<SettingIdWithContext> poToContext = ContextPathOf(oTo);
    for (Settings* poSettings : vpoSets)
    {
        if (poSettings->IsSettingSpecified(oFrom))
            poSettings->CopyValue(oFrom, oTo);
        // The context default is copied as well, provided that both leaves have a context feature;
        // it does not depend on whether the plain path was specified.
        if (poFromContext != nullptr && poToContext != nullptr &&
            poSettings->IsSettingSpecified(*poFromContext))
            poSettings->CopyValue(*poFromContext, *poToContext);
    }
    // Observers are notified once, after all stores are done, so that they do not see a
    // half-copied default.
    if (m_poServices != nullptr)
        m_poServices->NotifyObservers();
}

// The switch has no default case; a number outside the enumeration falls through to the last
// return and still gives a printable text.
CVString IDefaultSettings::GetDebugDisplayString(DefaultSettingsEnum eSet)
{
    switch (eSet)
    {
        case DEFAULT_SETTINGS_ACTIVE:
            return CVString(u"DEFAULT_SETTINGS_ACTIVE");
        case DEFAULT_SETTINGS_STANDARD:
            return CVString(u"DEFAULT_SETTINGS_STANDARD");
        case DEFAULT_SETTINGS_OVERRIDDEN:
            return CVString(u"DEFAULT_SETTINGS_OVERRIDDEN");
        case DEFAULT_SETTINGS_SUPPLEMENTAL:
            return CVString(u"DEFAULT_SETTINGS_SUPPLEMENTAL");
        case DEFAULT_SETTINGS_PRINTER:
            return CVString(u"DEFAULT_SETTINGS_PRINTER");
    }
    return CVString(u"UNKNOWN!");
}
