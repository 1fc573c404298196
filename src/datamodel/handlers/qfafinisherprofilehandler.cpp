/*
 * Mirrors the finishing templates of the capabilities into a list of installable finishing
 * profiles in the current settings. Two changes of the templates drive it: a change of their
 * support makes the profile feature supported, and a change of their values rebuilds the list from
 * the offered templates. The source interfaces must be handed over before either is served, and
 * the rebuild needs the current settings as well. It also depends on the device connection, since
 * the list is rebuilt only while the device counts as connected.
 */
#include "datamodel/handlers/qfafinisherprofilehandler.h"

#include "datamodel/attributes/featureid.h"
#include "datamodel/attributes/featureidlist.h"
#include "datamodel/attributes/featureidwithcontext.h"
#include "datamodel/attributes/featurekeyword.h"
#include "datamodel/attributes/valueid.h"
#include "datamodel/capabilities/icapabilitiesintegrator.h"
#include "datamodel/datamodeldll/sourcedataintegratorinterfaces.h"
#include "datamodel/featureref/listofvaluesref.h"
#include "datamodel/featureref/optionfeatureref.h"
#include "datamodel/notifications/featurechangeid.h"
#include "datamodel/notifications/featurechangenotification.h"
#include "datamodel/notifications/featurechanges.h"
#include "datamodel/notifications/notificationbundle.h"
#include "datamodel/notifications/observerpriority.h"
#include "datamodel/settings/datamodelobserverinterfaces.h"
#include "datamodel/settings/featureservices.h"

#include <initializer_list>
#include <memory>
#include <vector>

namespace
{

using namespace DataModelIds;

FeatureId F(FeatureKeyword oKeyword)
{
    return FeatureId(oKeyword.eFeature);
}

// Builds a path from the outermost feature to the innermost, so the last keyword given is the leaf
// that LeafIs looks at.
FeatureIdWithContext P(std::initializer_list<FeatureKeyword> aoKeywords)
{
    FeatureIdWithContext o;
    for (const FeatureKeyword oKeyword : aoKeywords)
        o.PushSetting(F(oKeyword));
    return o;
}

FeatureIdWithContext Templates()
{
    return P({u"finishings-col", u"finishing-template"});
}

// The job path is turned away before its last setting is asked for. A setting that is not a plain
// FeatureId fails the cast and gives false instead of an error.
bool LeafIs(const SettingIdWithContext& oPath, FeatureKeyword oKeyword)
{
    if (oPath.IsFeatJob())
        return false;
    const auto* po = dynamic_cast<const FeatureId*>(&oPath.GetSetting());
    return po != nullptr && po->GetFeatureEnum() == F(oKeyword).GetFeatureEnum();
}

}  // namespace

void QFAFinisherProfileHandler::RegisterForIntegrateSourceDataChanges(
    DataModelObserverInterfaces& oInterfaces)
{
    m_poDataModelObserverInterfaces = &oInterfaces;
    // Both kinds of change are observed on the capabilities, not on the current settings: what
    // matters is which templates are offered, not which one is chosen.
    for (FeatureChangeEnum e : {FEAT_CHANGE_SUPPORTED_CHANGED, FEAT_CHANGE_VALUE_CHANGED})
        oInterfaces.RegisterObserver(*this, SETTINGS_CAPABILITIES, Templates(), FeatureChangeId(e),
                                     OBSERVER_PRIORITY_FEATURES_SUPPORTED_SYNC);
}

void QFAFinisherProfileHandler::IntegrateSourceData(SourceDataIntegratorInterfaces& oInterfaces)
{
    m_poSourceDataIntegratorInterfaces = &oInterfaces;
    m_poCapabilitiesIntegrator = &oInterfaces.GetCapabilitiesIntegrator();
}

void QFAFinisherProfileHandler::UpdateCurrentSettings(FeatureServices& oServices)
{
    m_poFeatureServices = &oServices;
}

void QFAFinisherProfileHandler::ProcessNotification(const INotification& oNotification,
                                                    std::uint32_t /*uiPriority*/)
{
    const FeatureChangesOf oFeatureChanges(oNotification);
    // Only bundles are served, and nothing happens until the source interfaces have arrived,
    // because both steps below work through them.
    if (!oFeatureChanges.IsBundle() || m_poSourceDataIntegratorInterfaces == nullptr)
        return;
    for (const FeatureChangeNotification* poChange : oFeatureChanges)
    {
        if (poChange->GetSettingsInstanceId().GetSettingsEnum() != SETTINGS_CAPABILITIES ||
            !LeafIs(poChange->GetSettingIdWithContext(), u"finishing-template"))
            continue;
        const FeatureChangeEnum e = poChange->GetFeatureChangeId().GetFeatureChangeEnum();
        // A change of support needs only the capabilities and is served even before the current
        // settings arrive; a change of values writes into those settings and is passed over until
        // then.
        if (e == FEAT_CHANGE_SUPPORTED_CHANGED)
            MakeProfilesSupported();
        else if (e == FEAT_CHANGE_VALUE_CHANGED && m_poFeatureServices != nullptr)
            RebuildProfiles();
    }
}

// Does nothing unless the templates themselves are supported. The profile feature is added at the
// top level and is also allowed user-defined values, because its values are taken from template
// keywords that it may not know beforehand.
void QFAFinisherProfileHandler::MakeProfilesSupported()
{
    if (!m_poSourceDataIntegratorInterfaces->GetCapabilitiesIntegrator().IsFeatureSupported(
            Templates(), true, true))
        return;
    FeatureIdList oList;
    oList.AddFeature(F(u"vdrv-installable-finishing-profiles"));
    m_poCapabilitiesIntegrator->AddListOfFeaturesSupportedCapability(FeatureIdWithContext(), oList,
                                                                     true);
    m_poCapabilitiesIntegrator->AddListOfFeaturesSupportingUserDefinedValuesCapability(
        FeatureIdWithContext(), oList, true);
}

// Replaces the whole list instead of merging: the old items are deleted and one item is created
// for each offered template, in the order offered. If no template is offered, the list ends up
// empty.
void QFAFinisherProfileHandler::RebuildProfiles()
{
    FeatureServices& oServices = *m_poFeatureServices;
    const ValueId oConnection =
        oServices.GetOptionFeature(P({u"vdrv-device-connection"}))->GetValue();
    const FeatureId oConnectionFeature = F(u"vdrv-device-connection");
    // In any other connection state the existing profiles are kept as they are.
    if (oConnection !=
            ValueId(oConnectionFeature, CVString(u"device-connection-connected-with-data")) &&
        oConnection != ValueId(oConnectionFeature, CVString(u"device-connection-connected")))
        return;
    const FeatureIdWithContext oProfiles = P({u"vdrv-installable-finishing-profiles"});
    const FeatureId oProfileFeature = F(u"vdrv-installable-finishing-profiles");
    const std::unique_ptr<ListOfValuesRef> poList = oServices.GetListOfValues(oProfiles);
    // The old values are copied out first, as they can no longer be read from the list once its
    // items are deleted.
    std::vector<ValueId> voOld;
    for (unsigned int u = 0; u < poList->GetNumItems(); ++u)
        voOld.push_back(poList->GetOptionFeature(u).GetValue());
    ICapabilitiesIntegrator& oCaps =
        m_poSourceDataIntegratorInterfaces->GetCapabilitiesIntegrator();
    if (voOld.size() > 1)
        oCaps.RemoveOptionsCapability(oProfiles, voOld);
    poList->DeleteAllItems();
    std::vector<ValueId> voNew;
    oCaps.GetOptions(Templates(), voNew);
    for (const ValueId& t : voNew)
    {
        const CVString k = t.GetAsCpssString();
        // A profile carries the template's keyword but is a value of the profile feature. The
        // first rebuild creates a value that is not yet known; a later rebuild with the same
        // template finds it and uses it again.
        const ValueId w = ValueId::DoesValueIdExist(oProfileFeature, k)
                              ? ValueId(oProfileFeature, k)
                              : ValueId::CreateNewValue(oProfileFeature, k, VAL_UNSPECIFIED);
        poList->CreateOptionFeature().SetValue(w, true, false);
    }
}
