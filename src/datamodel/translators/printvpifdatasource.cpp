// The print job-ticket data source: the default of "vdrv-print-vpif" and the
// constraints that switch it on for the listed features.
#include "datamodel/translators/printvpifdatasource.h"

#include "constraintengine/condition.h"
#include "constraintengine/conditionoptions.h"
#include "constraintengine/constrainablefeature.h"
#include "constraintengine/constraintenginemkii.h"
#include "constraintengine/constraintmkiidefinition.h"
#include "constraintengine/constraintmkiioptions.h"
#include "constraintengine/iconstraintsintegratormkii.h"
#include "datamodel/attributes/cpsssyntax.h"
#include "datamodel/attributes/featureid.h"
#include "datamodel/attributes/featureidwithcontext.h"
#include "datamodel/attributes/sharedfeatureidindexedsets.h"
#include "datamodel/attributes/valueid.h"
#include "datamodel/capabilities/icapabilitiesintegrator.h"
#include "datamodel/datamodeldll/sourcedataintegratorinterfaces.h"
#include "datamodel/featureref/booleanfeatureref.h"
#include "datamodel/featureref/listoffeaturesref.h"
#include "datamodel/notifications/featurechangeid.h"
#include "datamodel/notifications/featurechangenotification.h"
#include "datamodel/notifications/notificationbundle.h"
#include "datamodel/notifications/observerpriority.h"
#include "datamodel/settings/datamodelobserverinterfaces.h"

using namespace DataModelIds;

namespace
{

constexpr auto FEAT_PRINT_VPIF = FEAT_VDRV_PRINT_VPIF;
constexpr auto FEAT_ONE_OR_MORE_INSERTS = FEAT_VDRV_ONE_OR_MORE_INSERTS;
constexpr auto FEAT_ONE_OR_MORE_EXCEPTIONS = FEAT_VDRV_ONE_OR_MORE_EXCEPTIONS;
constexpr auto VAL_HOLD_NONE = VAL_HOLD_FOR_AUTHENTICATION_NONE;
constexpr auto VAL_HOLD_USER_ID = VAL_HOLD_FOR_AUTHENTICATION_USER_ID;

// The path must consist of the feature alone. The same feature inside a collection has a longer
// path and does not match, so changes there do not reach the handlers. The job is also recognised
// by `IsFeatJob`.
bool IsPlainPathOf(const SettingIdWithContext& oPath, tagFeatureEnum eFeature)
{
    if (eFeature == FEAT_JOB && oPath.IsFeatJob())
        return true;
    return oPath.GetNumberOfElements() == 1 &&
           oPath.GetSettingIdWithContextKind() == AttributeId::ATTRIBUTE_ID_FEATURE &&
           oPath.GetSetting().GetFeatureEnum() == eFeature;
}

/// The all-unset condition joined with one more part.
void Join(Condition& oAll, const Condition& oPart)
{
    // The first part is taken as it is, because a default condition holds nothing to join with. A
    // null `ICondition` therefore goes on meaning that no part was added, which
    // `AddPrintVpifConstraints` tests at its end.
    oAll = oAll.GetICondition().Get() == nullptr ? oPart : (oAll | oPart);
}

SharedPtr<ConstraintMkIIDefinition> Definition(const Condition& oTrigger, const Condition& oTarget,
                                               const ConstraintMkIIOptions& oOptions)
{
    return SharedPtr<ConstraintMkIIDefinition>(
        new ConstraintMkIIDefinition(oTrigger, oTarget, oOptions));
}

}  // namespace

PrintVpifDataSource::PrintVpifDataSource() = default;

PrintVpifDataSource::~PrintVpifDataSource() = default;

// One table serves both directions, so an observer is removed with exactly the settings, path,
// change and priority it was registered with. `fDefaultOnly` narrows the call to the row for the
// default settings, as `SetPrintVpifDefault` needs.
void PrintVpifDataSource::Register(DataModelObserverInterfaces& oInterfaces, bool fRegister,
                                   bool fDefaultOnly)
{
    struct Row
    {
        SettingsEnum eSettings;
        tagFeatureEnum eFeature;
        FeatureChangeEnum eChange;
    };
    // Each row has its branch in `ProcessNotification`; a new row has no effect without one.
    static constexpr Row s_aRows[] = {
        {SETTINGS_CAPABILITIES, FEAT_JOB, FEAT_CHANGE_SUPPORTED_FEATURES_CHANGED},
        {SETTINGS_CAPABILITIES, FEAT_PRINT_VPIF, FEAT_CHANGE_SUPPORTED_FEATURES_CHANGED},
        {SETTINGS_DEFAULT, FEAT_PRINT_VPIF, FEAT_CHANGE_VALUE_CHANGED},
    };
    for (const Row& o : s_aRows)
    {
        if (fDefaultOnly && o.eSettings != SETTINGS_DEFAULT)
            continue;
        const FeatureIdWithContext oPath{FeatureId(o.eFeature)};
        if (fRegister)
            oInterfaces.RegisterObserver(*this, o.eSettings, oPath, FeatureChangeId(o.eChange),
                                         OBSERVER_PRIORITY_FEATURE_DEFAULT);
        else
            oInterfaces.UnregisterObserver(*this, o.eSettings, oPath, FeatureChangeId(o.eChange),
                                           OBSERVER_PRIORITY_FEATURE_DEFAULT);
    }
}

void PrintVpifDataSource::RegisterForIntegrateSourceDataChanges(
    DataModelObserverInterfaces& oInterfaces)
{
    // The interfaces are remembered because `SetPrintVpifDefault` takes its own observer off and
    // puts it back later, so they must stay alive while the source is registered.
    m_poObservers = &oInterfaces;
    Register(oInterfaces, true, false);
    m_fRegistered = true;
}

void PrintVpifDataSource::UnregisterForIntegrateSourceDataChanges(
    DataModelObserverInterfaces& oInterfaces)
{
    Register(oInterfaces, false, false);
    // The stored pointer remains, but with this flag cleared `SetPrintVpifDefault` no longer uses
    // it.
    m_fRegistered = false;
}

// Nothing is defined at this point. Defaults and constraints follow from the notifications, which
// are ignored until this pointer is set.
void PrintVpifDataSource::IntegrateSourceData(SourceDataIntegratorInterfaces& oInterfaces)
{
    m_poIntegrator = &oInterfaces;
}

void PrintVpifDataSource::UpdateCurrentSettings(FeatureServices& oServices)
{
    m_poFeatureServices = &oServices;
}

// The changes of a bundle are handled in their order. The job's capabilities tell whether the
// ticket is supported, the ticket's own capabilities tell which features it carries, and the two
// may arrive in either order: the handlers keep flags, and whichever completes the picture adds
// the constraints.
void PrintVpifDataSource::ProcessNotification(const INotification& oNotification, std::uint32_t)
{
    const auto* poBundle = dynamic_cast<const NotificationBundle*>(&oNotification);
    if (poBundle == nullptr || m_poIntegrator == nullptr)
        return;
    NotificationBundleIterator it = poBundle->GetIterator();
    while (it.MoreNotifications())
    {
        const auto* po = dynamic_cast<const FeatureChangeNotification*>(&it.GetNext());
        if (po == nullptr)
            continue;
        const SettingsEnum eSettings = po->GetSettingsInstanceId().GetSettingsEnum();
        const SettingIdWithContext& oPath = po->GetSettingIdWithContext();
        if (eSettings == SETTINGS_CAPABILITIES && IsPlainPathOf(oPath, FEAT_JOB))
            ProcessJobCapabilitiesChange();
        else if (eSettings == SETTINGS_CAPABILITIES && IsPlainPathOf(oPath, FEAT_PRINT_VPIF))
            ProcessTicketFeatureSetsChange();
        else if (eSettings == SETTINGS_DEFAULT && IsPlainPathOf(oPath, FEAT_PRINT_VPIF))
            ProcessPrintVpifDefaultChange();
    }
}

// Acts on transitions. Losing support makes the default unspecified; gaining it sets the default
// to true and, if the feature sets are already known, adds the constraints for all features
// gathered so far.
void PrintVpifDataSource::ProcessJobCapabilitiesChange()
{
    const bool fSupported = m_poIntegrator->GetCapabilitiesIntegrator().IsFeatureSupported(
        FeatureIdWithContext(FeatureId(FEAT_PRINT_VPIF)), true, true);
    // Set before the branches because `AddPrintVpifConstraints`, called below, reads it when it
    // chooses the default.
    m_fCapabilitiesKnown = true;
    if (!fSupported)
    {
        m_fTicketSupported = false;
        SetPrintVpifDefault(DEFAULT_MODE_UNSPECIFIED);
        return;
    }
    // Support that merely continues changes nothing, so a further notification neither resets the
    // default nor adds the constraints again.
    if (m_fTicketSupported)
        return;
    m_fTicketSupported = true;
    // True stands only as long as the feature sets are unknown. If they are known, the call below
    // finishes by setting the default to false.
    SetPrintVpifDefault(DEFAULT_MODE_TRUE);
    if (m_fFeatureSetsKnown)
        AddPrintVpifConstraints(m_oTicketFeatures);
}

// All supported sets are merged into one; without any sets the result is empty. While the ticket
// is not supported the features are only gathered, and `ProcessJobCapabilitiesChange` uses them
// later.
void PrintVpifDataSource::ProcessTicketFeatureSetsChange()
{
    const SharedPtr<SharedFeatureIdIndexedSets> poSets =
        m_poIntegrator->GetCapabilitiesIntegrator().GetSupportedFeatureSets(
            FeatureIdWithContext(FeatureId(FEAT_PRINT_VPIF)), true);
    std::set<tagFeatureEnum> oAll;
    if (poSets.Get() != nullptr)
        for (std::size_t u = 0; u < poSets->GetNumSharedFeatureIdSets(); ++u)
            for (const SharedAttributeIdPtr& po : poSets->GetSharedFeatureIdSetRef(u).GetSet())
                oAll.insert(static_cast<const FeatureId&>(*po).GetFeatureEnum());
    std::set<tagFeatureEnum> oNew;
    // This comparison must precede the insertion below, or nothing would look new. Example: after
    // constraints for A and B, the sets now give B and C. Only C is new, and the gathered features
    // become A, B, C. Before the first build the whole union counts as new.
    for (const tagFeatureEnum e : oAll)
        if (!m_fConstraintsBuilt || m_oTicketFeatures.count(e) == 0)
            oNew.insert(e);
    // Features that left the sets keep their constraints, and so take part
    // in the all-unset preference still.
    m_oTicketFeatures.insert(oAll.begin(), oAll.end());
    m_fFeatureSetsKnown = true;
    if (m_fTicketSupported)
        AddPrintVpifConstraints(oNew);
}

// Puts the default back when something else has changed it. The wanted value follows from what is
// known so far, and it is written only if it differs from the present one.
void PrintVpifDataSource::ProcessPrintVpifDefaultChange()
{
    std::unique_ptr<ListOfFeaturesRef> poDefaults = m_poIntegrator->GetDefaultSettings();
    bool fValue = false;
    const bool fHas = poDefaults->GetBooleanFeature(FeatureId(FEAT_PRINT_VPIF))
                          .GetDefaultValue(fValue, FeatureRef::UNSUPPORTED_FEATURE_ACCEPT);
    const DefaultModeEnum eHas =
        !fHas ? DEFAULT_MODE_UNSPECIFIED : (fValue ? DEFAULT_MODE_TRUE : DEFAULT_MODE_FALSE);
    // This start value remains for the case that the capabilities are known and the ticket is not
    // supported.
    DefaultModeEnum eWanted = DEFAULT_MODE_UNSPECIFIED;
    // Before the capabilities are known, known feature sets ask for false; with neither known, the
    // present default is accepted as it is.
    if (!m_fCapabilitiesKnown)
        eWanted = m_fFeatureSetsKnown ? DEFAULT_MODE_FALSE : eHas;
    else if (m_fTicketSupported)
        eWanted = m_fFeatureSetsKnown ? DEFAULT_MODE_FALSE : DEFAULT_MODE_TRUE;
    if (eWanted != eHas)
        SetPrintVpifDefault(eWanted);
}

void PrintVpifDataSource::SetPrintVpifDefault(DefaultModeEnum eMode)
{
    // The change must not come back to this source.
    const bool fRegistered = m_fRegistered && m_poObservers != nullptr;
    // Only the observer of the default is taken off; the two for capabilities stay registered
    // during the write.
    if (fRegistered)
        Register(*m_poObservers, false, true);
    std::unique_ptr<ListOfFeaturesRef> poDefaults = m_poIntegrator->GetDefaultSettings();
    BooleanFeatureRef oDefault = poDefaults->GetBooleanFeature(FeatureId(FEAT_PRINT_VPIF));
    oDefault.SetValue(eMode == DEFAULT_MODE_TRUE);
    // For the unspecified mode the value false is written first, and then the default is marked as
    // not specified.
    if (eMode == DEFAULT_MODE_UNSPECIFIED)
        oDefault.SetIsSpecified(false);
    if (fRegistered)
        Register(*m_poObservers, true, true);
}

// Works in two parts. Each feature in `oFeatures` gets a definition that turns the ticket on when
// the feature is in use; then a single preference for turning it off is rebuilt from the features
// as a whole. The default is set last.
void PrintVpifDataSource::AddPrintVpifConstraints(const std::set<tagFeatureEnum>& oFeatures)
{
    IConstraintsIntegratorMkII& oIntegrator = m_poIntegrator->GetConstraintsIntegrator();
    const ConditionOptions oOptions;
    const Condition oTicketOn(FEAT_PRINT_VPIF, EQUAL_TO, true, oOptions);
    const auto Restrict = [&](tagFeatureEnum eSwitch)
    {
        oIntegrator.AddConstraintDefinition(Definition(Condition(eSwitch, EQUAL_TO, true, oOptions),
                                                       oTicketOn, ConstraintMkIIOptions()));
    };
    // Collection lists and the three user name features never decide about the ticket: they
    // neither turn it on nor count in the all-unset preference.
    const auto TakesPart = [](tagFeatureEnum e)
    {
        return FeatureId(e).GetCpssSyntax().GetSyntaxEnum() !=
                   CpssSyntax::ECPSS_1SETOF_COLLECTION &&
               e != FEAT_REQUESTING_USER_NAME && e != FEAT_JOB_ORIGINATING_USER_NAME &&
               e != FEAT_JOB_ORIGINATING_USER_DOMAIN;
    };
    for (const tagFeatureEnum e : oFeatures)
    {
        // Inserts and page exceptions act through their one-or-more switches instead of their own
        // values. They and the hold feature must be tested before `TakesPart`, which would
        // otherwise judge them like ordinary features.
        if (e == FEAT_INSERT_SHEET)
            Restrict(FEAT_ONE_OR_MORE_INSERTS);
        else if (e == FEAT_PAGE_OVERRIDES)
            Restrict(FEAT_ONE_OR_MORE_EXCEPTIONS);
        else if (e == FEAT_HOLD_FOR_AUTHENTICATION)
            oIntegrator.AddConstraintDefinition(Definition(
                Condition(FEAT_HOLD_FOR_AUTHENTICATION, EQUAL_TO, VAL_HOLD_USER_ID, oOptions),
                oTicketOn, ConstraintMkIIOptions()));
        else if (TakesPart(e))
            oIntegrator.AddConstraintDefinition(Definition(
                Condition(e, NOT_EQUAL_TO, VAL_UNSPECIFIED, oOptions), oTicketOn,
                ConstraintMkIIOptions(ConstraintMkIIOptions::CT_INTERATTRIBUTE_PREFERENCE)));
    }

    // The all-unset preference covers every feature seen so far: one built
    // from a later batch alone would hold while an earlier feature is set,
    // and pull the ticket off against that feature's preference. The
    // previous one is withdrawn while the engine still takes definitions.
    Condition oAllUnset;
    // The branches mirror those of the first loop with the opposite state: switch false for true,
    // none for user ID, unspecified for specified. A feature added to one loop needs its
    // counterpart in the other.
    for (const tagFeatureEnum e : m_fConstraintsBuilt ? m_oTicketFeatures : oFeatures)
    {
        if (e == FEAT_INSERT_SHEET)
            Join(oAllUnset, Condition(FEAT_ONE_OR_MORE_INSERTS, EQUAL_TO, false, oOptions));
        else if (e == FEAT_PAGE_OVERRIDES)
            Join(oAllUnset, Condition(FEAT_ONE_OR_MORE_EXCEPTIONS, EQUAL_TO, false, oOptions));
        else if (e == FEAT_HOLD_FOR_AUTHENTICATION)
            Join(oAllUnset,
                 Condition(FEAT_HOLD_FOR_AUTHENTICATION, EQUAL_TO, VAL_HOLD_NONE, oOptions));
        else if (TakesPart(e))
            Join(oAllUnset, Condition(e, EQUAL_TO, VAL_UNSPECIFIED, oOptions));
    }
    // The definition is withdrawn through the same shared pointer that was handed in, which is why
    // it is kept in a member.
    if (m_poAllUnset.Get() != nullptr)
        if (auto* poEngine = dynamic_cast<ConstraintEngineMkII*>(&oIntegrator))
            poEngine->RemoveConstraintDefinition(m_poAllUnset);
    // Cleared even if no new preference follows, so that a later call does not try to withdraw the
    // same definition twice.
    m_poAllUnset = SharedPtr<ConstraintMkIIDefinition>();
    // Without any part (only user names or lists of collections) there is
    // nothing to prefer: a definition without a trigger would break the
    // engine's expansion.
    if (oAllUnset.GetICondition().Get() != nullptr)
    {
        // For inserts and one plain feature A, the trigger joins "one or more inserts is false"
        // with "A is unspecified", and the target is the ticket being off.
        m_poAllUnset =
            Definition(oAllUnset, Condition(FEAT_PRINT_VPIF, EQUAL_TO, false, oOptions),
                       ConstraintMkIIOptions(ConstraintMkIIOptions::CT_INTERATTRIBUTE_PREFERENCE));
        oIntegrator.AddConstraintDefinition(m_poAllUnset);
    }

    // Both callers come here with the ticket supported and the feature sets known, so the default
    // ends as false and replaces the true set when support appeared. From then on the constraints
    // decide when the ticket is on.
    if (m_fFeatureSetsKnown)
        SetPrintVpifDefault(m_fCapabilitiesKnown && !m_fTicketSupported ? DEFAULT_MODE_UNSPECIFIED
                                                                        : DEFAULT_MODE_FALSE);
    // Set only at the end, because the second loop above uses it to tell the first build from
    // later ones. Afterwards `ProcessTicketFeatureSetsChange` passes just the features not seen
    // before.
    m_fConstraintsBuilt = true;
}
