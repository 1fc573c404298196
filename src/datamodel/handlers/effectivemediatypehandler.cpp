/*
 * Keeps media types in step by reacting to changes of supported features, supported values and
 * defaults. Registration subscribes to them with broad path patterns, and ProcessNotification then
 * sorts each change by settings instance, change kind and path. Supported-feature changes add
 * derived types to a collection's own media type, while value and default changes are carried over
 * to its effective twin. IntegrateSourceData has to come first, because notifications are dropped
 * while the capabilities integrator is unset.
 */
#include "datamodel/handlers/effectivemediatypehandler.h"

#include "datamodel/attributes/sharedfeatureidindexedsets.h"
#include "datamodel/capabilities/icapabilitiesintegrator.h"
#include "datamodel/datamodeldll/sourcedataintegratorinterfaces.h"
#include "datamodel/featureref/listoffeaturesref.h"
#include "datamodel/handlers/handlerpaths_internal.h"
#include "datamodel/notifications/observerpriority.h"

#include <algorithm>
#include <vector>

using namespace handlerpaths;
using namespace DataModelIds;

namespace
{

ValueId Type(const char16_t* psz)
{
    return Value(u"media-type", psz);
}

/// X / vdrv-effective-col / media-col / media-type for X / media-col / media-type.
FeatureIdWithContext EffectiveTwin(const FeatureIdWithContext& oPath)
{
    // The two ContextOf calls take off media-type and then media-col. For cover-front / media-col
    // / media-type that leaves cover-front, and the result is cover-front / vdrv-effective-col /
    // media-col / media-type.
    return Below(ContextOf(ContextOf(oPath)), {u"vdrv-effective-col", u"media-col", u"media-type"});
}

}  // namespace

void EffectiveMediaTypeHandler::RegisterForIntegrateSourceDataChanges(
    DataModelObserverInterfaces& oInterfaces)
{
    const FeatureChangeId oSupported(FEAT_CHANGE_SUPPORTED_CHANGED);
    // Support is watched on both the collection and its media type. Either path leads to the same
    // context later, so the types are derived whichever of the two is reported.
    oInterfaces.RegisterObserver(*this, SETTINGS_CAPABILITIES, Anywhere({u"media-col"}), oSupported,
                                 OBSERVER_PRIORITY_FEATURES_SUPPORTED_SYNC);
    oInterfaces.RegisterObserver(*this, SETTINGS_CAPABILITIES, Anywhere({u"media-type"}),
                                 oSupported, OBSERVER_PRIORITY_FEATURES_SUPPORTED_SYNC);
    RegisterValueChanges(oInterfaces, *this, SETTINGS_DEFAULT,
                         Anywhere({u"media-col", u"media-type"}),
                         OBSERVER_PRIORITY_VALUES_SUPPORTED_SYNC);
    RegisterValueChanges(oInterfaces, *this, SETTINGS_CAPABILITIES,
                         Anywhere({u"media-col", u"media-type"}),
                         OBSERVER_PRIORITY_VALUES_SUPPORTED_SYNC);
}

void EffectiveMediaTypeHandler::IntegrateSourceData(SourceDataIntegratorInterfaces& oInterfaces)
{
    m_poSourceDataIntegratorInterfaces = &oInterfaces;
    m_poCapabilitiesIntegrator = &oInterfaces.GetCapabilitiesIntegrator();
}

void EffectiveMediaTypeHandler::UpdateCurrentSettings(FeatureServices& oServices)
{
    m_poFeatureServices = &oServices;
}

void EffectiveMediaTypeHandler::ProcessNotification(const INotification& oNotification,
                                                    std::uint32_t /*uiPriority*/)
{
    // IntegrateSourceData sets this pointer together with m_poSourceDataIntegratorInterfaces, so
    // the one check also covers the use of the latter in the defaults branch.
    if (m_poCapabilitiesIntegrator == nullptr)
        return;
    ICapabilitiesIntegrator& oCaps = *m_poCapabilitiesIntegrator;
    ForEachFeatureChange(
        oNotification,
        [&](const FeatureChangeNotification& oChange, const FeatureIdWithContext& oPath)
        {
            const SettingsEnum eInstance = oChange.GetSettingsInstanceId().GetSettingsEnum();
            const FeatureChangeEnum eKind = oChange.GetFeatureChangeId().GetFeatureChangeEnum();
            if (eInstance == SETTINGS_DEFAULT)
            {
                // The pattern registered for defaults matches the twin's path as well. Without
                // this return, the twin's own change would be copied on to a path with
                // vdrv-effective-col in it twice.
                if (Contains(oPath, u"vdrv-effective-col"))
                    return;
                std::unique_ptr<ListOfFeaturesRef> poDefaults =
                    m_poSourceDataIntegratorInterfaces->GetDefaultSettings();
                ValueId oDefault(VAL_UNSPECIFIED);
                // The result is kept rather than tested: fFound goes on to SetValue with the
                // value, so the twin is written even when the context has no default.
                const bool fFound = poDefaults->GetOptionFeature(oPath).GetDefaultValue(
                    oDefault, FeatureRef::UNSUPPORTED_FEATURE_ASSERT);
                poDefaults->GetOptionFeature(EffectiveTwin(oPath))
                    .SetValue(oDefault, fFound, false);
                return;
            }
            if (eInstance != SETTINGS_CAPABILITIES)
                return;
            // The two cases work one after the other. A change of the context's own values copies
            // the whole list, stationery2 included; the change this makes to the twin then comes
            // back here and has stationery2 taken out.
            if (eKind == FEAT_CHANGE_VALUE_CHANGED)
            {
                // The effective media type never offers the second stationery.
                if (Contains(oPath, u"vdrv-effective-col"))
                    oCaps.RemoveOptionsCapability(oPath, {Type(u"stationery2")});
                else
                    oCaps.CopyOptionCapabilities(oPath, EffectiveTwin(oPath));
                return;
            }
            if (eKind != FEAT_CHANGE_SUPPORTED_CHANGED)
                return;
            const FeatureIdWithContext oContext = MediaColContext(oPath);
            // Types are derived for a context's own collection only. An effective collection gets
            // them through the copy of the value list above.
            if (InEffectiveOrApplicationCollection(oContext))
                return;
            const FeatureIdWithContext oMediaCol = Below(oContext, {u"media-col"});
            // The set can be null, in which case Has answers false for each member and the
            // media-type test below ends the work.
            const SharedPtr<SharedFeatureIdIndexedSets> poSupported =
                oCaps.GetSupportedFeatureSets(oMediaCol, true);
            const auto Has = [&poSupported](FeatureKeyword oKeyword) {
                return poSupported.Get() != nullptr &&
                       poSupported->IsFeatureIdInAnySet(Feature(oKeyword));
            };
            if (!Has(u"media-type"))
                return;
            const FeatureIdWithContext oType = Below(oMediaCol, {u"media-type"});
            // The ordered stock needs both conditions: media-order-count in the collection and a
            // media type that takes user values.
            if (oCaps.IsUserDefinable(oType, true) && Has(u"media-order-count"))
                oCaps.AddOptionsCapability(oType, {Type(u"vdrv-ordered-stock")}, true);
            if (Has(u"media-pre-printed"))
            {
                // Support for media-pre-printed is not enough by itself; the values it offers
                // decide which types are added.
                std::vector<ValueId> vo;
                oCaps.GetOptions(Below(oMediaCol, {u"media-pre-printed"}), vo);
                const auto Offers = [&vo](const char16_t* psz) {
                    return std::find(vo.begin(), vo.end(), Value(u"media-pre-printed", psz)) !=
                           vo.end();
                };
                // The order of these two tests sets the order of the added types: pre-printed
                // comes before letterhead, even if media-pre-printed lists letter-head first.
                if (Offers(u"pre-printed"))
                    oCaps.AddOptionsCapability(oType, {Type(u"stationery-pre-printed")}, true);
                if (Offers(u"letter-head"))
                    oCaps.AddOptionsCapability(oType, {Type(u"stationery-letterhead")}, true);
            }
            if (Has(u"media-recycled"))
                oCaps.AddOptionsCapability(oType, {Type(u"stationery-recycled")}, true);
        });
}
