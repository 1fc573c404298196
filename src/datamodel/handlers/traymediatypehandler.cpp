/*
 * Links input trays with the media types they stand for, in two directions. A change of the
 * effective media type's capabilities updates the trays' capabilities and then the tray sets held
 * in a map; a change of the input tray writes the tray's media type into the settings and ends
 * both watches. Tray conditions join through RegisterTrayTypeCondition, which finds or computes
 * the set for their key. The application services decide which tray is a media type, while the
 * capabilities integrator, known only after IntegrateSourceData, lists the trays.
 */
#include "datamodel/handlers/traymediatypehandler.h"

#include "constraintengine/conditionoptions.h"
#include "constraintengine/mediasizeconditions.h"
#include "constraintengine/valset.h"
#include "datamodel/attributes/featureid.h"
#include "datamodel/attributes/featurekeyword.h"
#include "datamodel/attributes/valueid.h"
#include "datamodel/capabilities/icapabilitiesintegrator.h"
#include "datamodel/datamodeldll/applicationfeatureservicesbase.h"
#include "datamodel/datamodeldll/sourcedataintegratorinterfaces.h"
#include "datamodel/featureref/optionfeatureref.h"
#include "datamodel/notifications/featurechangeid.h"
#include "datamodel/notifications/featurechangenotification.h"
#include "datamodel/notifications/featurechanges.h"
#include "datamodel/notifications/notificationbundle.h"
#include "datamodel/notifications/observerpriority.h"
#include "datamodel/settings/datamodelobserverinterfaces.h"
#include "datamodel/settings/featureservices.h"

#include <vector>

namespace
{

using namespace DataModelIds;

// Keywords go from the outermost feature inwards: `media-col`, `input-tray` names the input tray
// inside the media collection. Another order gives another path, which the handler's comparisons
// would not match.
FeatureIdWithContext P(std::initializer_list<FeatureKeyword> aoKeywords)
{
    FeatureIdWithContext o;
    for (const FeatureKeyword oKeyword : aoKeywords)
        o.PushSetting(FeatureId(oKeyword.eFeature));
    return o;
}

}  // namespace

// The path decides first, through its own comparison methods; the three numbers break the tie in
// tuple order. With equal paths, a key of tray type 0 sorts before one of type 1 whatever their
// comparison and treatment are. Each part of the key must take part here, or conditions that need
// different sets would share one.
bool TrayMediaTypeHandler::KeyLess::operator()(const Key& a, const Key& b) const
{
    if (!std::get<0>(a).IsEqual(std::get<0>(b)))
        return std::get<0>(a).LessThan(std::get<0>(b));
    return std::make_tuple(std::get<1>(a), std::get<2>(a), std::get<3>(a)) <
           std::make_tuple(std::get<1>(b), std::get<2>(b), std::get<3>(b));
}

// Both paths are built once, because registering, unregistering and recognising a change must all
// use the same ones.
TrayMediaTypeHandler::TrayMediaTypeHandler(ApplicationFeatureServicesBase* poApp)
    : m_poApplicationFeatureServices(poApp),
      m_oEffectiveMediaType(P({u"vdrv-effective-col", u"media-col", u"media-type"})),
      m_oInputTray(P({u"media-col", u"input-tray"}))
{
}

void TrayMediaTypeHandler::RegisterForIntegrateSourceDataChanges(
    DataModelObserverInterfaces& oInterfaces)
{
    oInterfaces.RegisterObserver(*this, SETTINGS_CAPABILITIES, m_oEffectiveMediaType,
                                 FeatureChangeId(FEAT_CHANGE_VALUE_CHANGED),
                                 OBSERVER_PRIORITY_DELAYED);
}

void TrayMediaTypeHandler::IntegrateSourceData(SourceDataIntegratorInterfaces& oInterfaces)
{
    m_poSourceDataIntegratorInterfaces = &oInterfaces;
    m_poCapabilitiesIntegrator = &oInterfaces.GetCapabilitiesIntegrator();
}

void TrayMediaTypeHandler::RegisterForCurrentSettingsChanges(
    DataModelObserverInterfaces& oInterfaces)
{
    oInterfaces.RegisterObserver(*this, SETTINGS_CURRENT, m_oInputTray,
                                 FeatureChangeId(FEAT_CHANGE_VALUE_CHANGED),
                                 OBSERVER_PRIORITY_DELAYED);
}

void TrayMediaTypeHandler::UpdateCurrentSettings(FeatureServices& oServices)
{
    m_poFeatureServices = &oServices;
}

void TrayMediaTypeHandler::ProcessNotification(const INotification& oNotification,
                                               std::uint32_t /*uiPriority*/)
{
    const FeatureChangesOf oFeatureChanges(oNotification);
    if (!oFeatureChanges.IsBundle())
        return;
    for (const FeatureChangeNotification* poChange : oFeatureChanges)
    {
        const SettingIdWithContext& oPath = poChange->GetSettingIdWithContext();
        // The path alone tells the two watches apart, since each is registered for a different
        // feature: the effective media type in the capabilities, the input tray in the current
        // settings.
        if (oPath.IsEqual(m_oEffectiveMediaType))
            UpdateTraysCapabilitiesWithMediaTypes();
        // A tray change before the model handed over its feature services
        // cannot be answered; it is left to the update that follows.
        else if (oPath.IsEqual(m_oInputTray) && m_poFeatureServices != nullptr)
        {
            UpdateEffectiveMediaTypeToReflectTrayChange();
            m_poFeatureServices->UnregisterObserver(*this, SETTINGS_CURRENT, m_oInputTray,
                                                    FeatureChangeId(FEAT_CHANGE_VALUE_CHANGED),
                                                    OBSERVER_PRIORITY_DELAYED);
            // With this watch gone too, the sets already registered are recomputed later only when
            // UpdateTraysCapabilitiesWithMediaTypes is called directly.
            m_poFeatureServices->UnregisterObserver(
                *this, SETTINGS_CAPABILITIES, m_oEffectiveMediaType,
                FeatureChangeId(FEAT_CHANGE_VALUE_CHANGED), OBSERVER_PRIORITY_DELAYED);
            // The rest of the bundle is still handled: a change of the
            // effective media type after the tray's in the same bundle
            // brings the trays' capabilities up to date as well.
        }
    }
}

void TrayMediaTypeHandler::UpdateTraysCapabilitiesWithMediaTypes()
{
    if (m_poApplicationFeatureServices == nullptr)
        return;
    // The application services go first, because recomputing the sets reads the tray options and
    // asks these services about each tray.
    m_poApplicationFeatureServices->UpdateTraysCapabilities();
    UpdateRegisteredTrayTypeConditions(m_oInputTray);
}

// Needs the feature services, which it uses without a test of its own: UpdateCurrentSettings must
// have run, as ProcessNotification makes sure before it calls.
void TrayMediaTypeHandler::UpdateEffectiveMediaTypeToReflectTrayChange()
{
    const ValueId oTray = m_poFeatureServices->GetOptionFeature(m_oInputTray)->GetValue();
    // The null test must stay in front, as the next operand uses the pointer. `use-ready` is left
    // out even if the services count it as a media type. An early return leaves the settings
    // alone, yet the caller still ends the watches.
    if (m_poApplicationFeatureServices == nullptr ||
        !m_poApplicationFeatureServices->IsTrayMediaType(oTray) ||
        oTray == ValueId(FeatureId(DataModelIds::FEAT_INPUT_TRAY), CVString(u"use-ready")))
        return;
    const ValueId oMediaType(
        static_cast<tagValueEnum>(m_poApplicationFeatureServices->GetTrayMediaType(oTray)));
    m_poFeatureServices->GetOptionFeature(m_oEffectiveMediaType)->SetValue(oMediaType, true, false);
    // Written only along with a media type taken from a tray, so the state stays untouched on the
    // early return above.
    m_poFeatureServices->GetOptionFeature(P({u"vdrv-media-type-state"}))
        ->SetValue(ValueId(FeatureId(DataModelIds::FEAT_VDRV_MEDIA_TYPE_STATE),
                           CVString(u"set-by-application")),
                   true, false);
}

DataModelIds::tagValueEnum TrayMediaTypeHandler::GetTrayMediaType(const ValueId& oTray) const
{
    if (m_poApplicationFeatureServices == nullptr)
        return VAL_UNSPECIFIED;
    return static_cast<tagValueEnum>(m_poApplicationFeatureServices->GetTrayMediaType(oTray));
}

// The condition must have a tray path, since it is dereferenced untested. Missing treatment
// options count as AND_VALUE_IS_NOT_UNSPECIFIED, so a condition without them gets the same key,
// and the same set, as one that names that treatment.
void TrayMediaTypeHandler::RegisterTrayTypeCondition(TrayTypeCondition& oCondition)
{
    const SharedPtr<FeatureIdWithContext> poPath = oCondition.GetTrayOptionFeature();
    const SharedPtr<ConditionOptions::TreatmentOfUnspecifiedEnum> poTreatment =
        oCondition.GetConditionOptions().GetTreatmentOfUnspecified();
    const std::int32_t iTreatment = poTreatment.Get() != nullptr
                                        ? *poTreatment
                                        : ConditionOptions::AND_VALUE_IS_NOT_UNSPECIFIED;
    const std::int32_t iComparison = oCondition.GetComparisonEnum();
    Key oKey(*poPath, oCondition.GetTrayCriterion(), iComparison, iTreatment);
    auto it = m_mapRegisteredConditions.find(oKey);
    if (it == m_mapRegisteredConditions.end())
    {
        SharedPtr<ValSet> poSet(new ValSet());
        GetTraysOfTypes(*poPath, *poSet, oCondition.GetTrayCriterion());
        // Has to follow GetTraysOfTypes, which clears the set. EQUAL_TO takes the unspecified
        // value with OR_VALUE_IS_UNSPECIFIED, NOT_EQUAL_TO with AND_VALUE_IS_NOT_UNSPECIFIED;
        // other pairs go without it. This is why comparison and treatment belong to the key
        // although the trays depend only on path and type.
        if ((iComparison == EQUAL_TO && iTreatment == ConditionOptions::OR_VALUE_IS_UNSPECIFIED) ||
            (iComparison == NOT_EQUAL_TO &&
             iTreatment == ConditionOptions::AND_VALUE_IS_NOT_UNSPECIFIED))
            poSet->Add(VAL_UNSPECIFIED);
        // The key is moved into the map and must not be used after this; the set is shared between
        // the map and the conditions.
        it = m_mapRegisteredConditions.emplace(std::move(oKey), poSet).first;
    }
    oCondition.SetValSet(it->second);
}

void TrayMediaTypeHandler::GetTraysOfTypes(const FeatureIdWithContext& oPath, ValSet& oSet,
                                           std::uint32_t uiType)
{
    // Cleared before the integrator is tested, so a call made ahead of IntegrateSourceData yields
    // an empty set, not an old one.
    oSet.Clear();
    if (m_poCapabilitiesIntegrator == nullptr)
        return;
    std::vector<ValueId> voTrays;
    m_poCapabilitiesIntegrator->GetOptions(oPath, voTrays);
    for (const ValueId& oTray : voTrays)
    {
        if (oTray.GetValueEnum() == VAL_UNSPECIFIED)
            continue;
        const bool fMediaType = m_poApplicationFeatureServices != nullptr &&
                                m_poApplicationFeatureServices->IsTrayMediaType(oTray);
        // Of three trays of which the first two are media types, type 0 gives those two and type 1
        // the third. Any other type leaves the set empty.
        if ((uiType == 0 && fMediaType) || (uiType == 1 && !fMediaType))
            oSet.Add(oTray);
    }
}

void TrayMediaTypeHandler::UpdateRegisteredTrayTypeConditions(const FeatureIdWithContext& oPath)
{
    for (auto& [oKey, poSet] : m_mapRegisteredConditions)
        if (std::get<0>(oKey).IsEqual(oPath))
            GetTraysOfTypes(oPath, *poSet, std::get<1>(oKey));
}
