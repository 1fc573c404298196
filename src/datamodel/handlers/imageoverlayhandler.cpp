/*
 * Offers the overlay names of the default database as options, then keeps a chosen name, the
 * overlay collection, the tray and the media type of one context consistent. During integration a
 * change of the default database leads to a single fill of the option list; afterwards the
 * observer moves to the current settings. ProcessNotification picks the reaction by the last
 * element of the changed path, and the helpers write through the stored FeatureServices. Those
 * writes touch observed paths themselves, so the early returns in the helpers are what stops the
 * reactions from feeding each other.
 */
#include "datamodel/handlers/imageoverlayhandler.h"

#include "datamodel/attributes/featureid.h"
#include "datamodel/attributes/featureidwithcontext.h"
#include "datamodel/attributes/featurekeyword.h"
#include "datamodel/attributes/listofvaluesitemid.h"
#include "datamodel/attributes/valueid.h"
#include "datamodel/capabilities/icapabilitiesintegrator.h"
#include "datamodel/datamodeldll/sourcedataintegratorinterfaces.h"
#include "datamodel/featureref/featureref.h"
#include "datamodel/featureref/listoffeaturesref.h"
#include "datamodel/featureref/optionfeatureref.h"
#include "datamodel/notifications/featurechangeid.h"
#include "datamodel/notifications/featurechangenotification.h"
#include "datamodel/notifications/featurechanges.h"
#include "datamodel/notifications/notificationbundle.h"
#include "datamodel/notifications/observerpriority.h"
#include "datamodel/settings/datamodelobserverinterfaces.h"
#include "datamodel/settings/featureservices.h"
#include "datamodel/settings/settings.h"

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

// Extends a copy, so the caller's path stays usable as the base of further paths.
FeatureIdWithContext Below(const FeatureIdWithContext& oContext,
                           std::initializer_list<FeatureKeyword> aoKeywords)
{
    FeatureIdWithContext o(oContext);
    for (const FeatureKeyword oKeyword : aoKeywords)
        o.PushSetting(F(oKeyword));
    return o;
}

// A pattern that starts with FEAT_ANY, so one registration serves the job level and a nested
// collection such as cover-front alike.
FeatureIdWithContext Anywhere(std::initializer_list<FeatureKeyword> aoKeywords)
{
    return Below(FeatureIdWithContext{FeatureId(FEAT_ANY)}, aoKeywords);
}

FeatureIdWithContext Top(std::initializer_list<FeatureKeyword> aoKeywords)
{
    return Below(FeatureIdWithContext(), aoKeywords);
}

// The job level has no last element to compare, hence the check before GetSetting. A path ending
// in a list item fails the cast and gives false.
bool LeafIs(const SettingIdWithContext& oPath, FeatureKeyword oKeyword)
{
    if (oPath.IsFeatJob())
        return false;
    const auto* po = dynamic_cast<const FeatureId*>(&oPath.GetSetting());
    return po != nullptr && po->GetFeatureEnum() == F(oKeyword).GetFeatureEnum();
}

/// The parent path of a feature path; the job level for anything else.
FeatureIdWithContext ContextOf(const SettingIdWithContext& oPath)
{
    const auto* po = dynamic_cast<const FeatureIdWithContext*>(&oPath);
    if (po == nullptr || po->IsFeatJob())
        return FeatureIdWithContext();
    const std::unique_ptr<SettingIdWithContext> poContext = po->GetContext();
    if (const auto* poFeatures = dynamic_cast<const FeatureIdWithContext*>(poContext.get()))
        return *poFeatures;
    return FeatureIdWithContext();
}

void Set(FeatureServices& oServices, const FeatureIdWithContext& oPath, const ValueId& o)
{
    oServices.GetOptionFeature(oPath)->SetValue(o, true, false);
}

// The last two patterns have no branch of their own in ProcessNotification: they reach its final
// else. A pattern added here without a branch there would be treated as a media choice too. A
// media-type outside vdrv-effective-col is not observed.
std::vector<FeatureIdWithContext> CurrentRegistrations()
{
    return {Anywhere({u"image-overlay", u"overlay-save-name"}),
            Anywhere({u"vdrv-ui-image-overlay-name"}), Anywhere({u"media-col", u"input-tray"}),
            Anywhere({u"vdrv-effective-col", u"media-col", u"media-type"})};
}

}  // namespace

void ImageOverlayHandler::RegisterForIntegrateSourceDataChanges(
    DataModelObserverInterfaces& oInterfaces)
{
    oInterfaces.RegisterObserver(*this, SETTINGS_DEFAULT, Anywhere({u"image-overlay-database"}),
                                 FeatureChangeId(FEAT_CHANGE_VALUE_CHANGED),
                                 OBSERVER_PRIORITY_FEATURE_SYNC);
}

// The interfaces are borrowed; FillOverlayNames uses them later, when a default change is
// delivered.
void ImageOverlayHandler::IntegrateSourceData(SourceDataIntegratorInterfaces& oInterfaces)
{
    m_poSourceDataIntegratorInterfaces = &oInterfaces;
}

void ImageOverlayHandler::RegisterForCurrentSettingsChanges(
    DataModelObserverInterfaces& oInterfaces)
{
    // The arguments repeat those of RegisterForIntegrateSourceDataChanges and have to change
    // together with them.
    oInterfaces.UnregisterObserver(*this, SETTINGS_DEFAULT, Anywhere({u"image-overlay-database"}),
                                   FeatureChangeId(FEAT_CHANGE_VALUE_CHANGED),
                                   OBSERVER_PRIORITY_FEATURE_SYNC);
    for (const FeatureIdWithContext& o : CurrentRegistrations())
        oInterfaces.RegisterObserver(*this, SETTINGS_CURRENT, o,
                                     FeatureChangeId(FEAT_CHANGE_VALUE_CHANGED),
                                     OBSERVER_PRIORITY_FEATURE_SYNC);
}

void ImageOverlayHandler::UpdateCurrentSettings(FeatureServices& oServices)
{
    m_poFeatureServices = &oServices;
}

void ImageOverlayHandler::ProcessNotification(const INotification& oNotification,
                                              std::uint32_t /*uiPriority*/)
{
    const FeatureChangesOf oFeatureChanges(oNotification);
    if (!oFeatureChanges.IsBundle())
        return;
    // Only the path is taken from a change. The helpers read the values from the settings again,
    // so they act on the present state, even when a bundle holds several changes.
    for (const FeatureChangeNotification* poChange : oFeatureChanges)
    {
        const SettingsEnum eSettings = poChange->GetSettingsInstanceId().GetSettingsEnum();
        const SettingIdWithContext& oPath = poChange->GetSettingIdWithContext();
        if (eSettings == SETTINGS_DEFAULT)
        {
            if (LeafIs(oPath, u"image-overlay-database") &&
                m_poSourceDataIntegratorInterfaces != nullptr)
                FillOverlayNames();
            continue;
        }
        if (eSettings != SETTINGS_CURRENT || m_poFeatureServices == nullptr)
            continue;
        // What the context is depends on the leaf: for cover-front/vdrv-ui-image-overlay-name it
        // is cover-front, for cover-front/image-overlay/overlay-save-name the image-overlay
        // collection, and for cover-front/media-col/input-tray the media-col. Each helper expects
        // its own kind.
        const FeatureIdWithContext oContext = ContextOf(oPath);
        if (LeafIs(oPath, u"vdrv-ui-image-overlay-name"))
            ApplyOverlayName(oContext);
        else if (LeafIs(oPath, u"overlay-save-name"))
            MirrorOverlayName(oContext);
        else if (m_poFeatureServices->IsFeatureSupported(Top({u"image-overlay"}), true))
            ClearOverlayForMediaChoice(oContext);
    }
}

// Runs once: the flag is set before the work, so later changes of the default database return at
// once. Options keep the order of the list items, and an empty database still registers an empty
// option list.
void ImageOverlayHandler::FillOverlayNames()
{
    if (m_fOverlayNamesFilled)
        return;
    m_fOverlayNamesFilled = true;
    const std::unique_ptr<ListOfFeaturesRef> poDefaults =
        m_poSourceDataIntegratorInterfaces->GetDefaultSettings();
    const FeatureIdWithContext oDatabase = Top({u"image-overlay-database"});
    const std::uint32_t n =
        m_poSourceDataIntegratorInterfaces->GetAdvancedDefaultSettingsInterface()
            .GetSettings(DEFAULT_SETTINGS_STANDARD)
            .GetNumberOfListItems(oDatabase);
    std::vector<ValueId> vo;
    for (std::uint32_t i = 0; i < n; ++i)
    {
        FeatureIdWithContext oItem(oDatabase);
        oItem.PushListOfValuesItemId(ListOfValuesItemId(i));
        vo.push_back(
            poDefaults->GetOptionFeature(Below(oItem, {u"image-overlay", u"overlay-save-name"}))
                .GetDefaultValue());
    }
    m_poSourceDataIntegratorInterfaces->GetCapabilitiesIntegrator().AddOptionsCapability(
        Top({u"vdrv-ui-image-overlay-name"}), vo, true);
}

// An unspecified name must end here. ClearOverlayForMediaChoice writes that value after a tray was
// chosen, and going on would set the tray back to automatic.
void ImageOverlayHandler::ApplyOverlayName(const FeatureIdWithContext& oContext)
{
    FeatureServices& oServices = *m_poFeatureServices;
    const ValueId v =
        oServices.GetOptionFeature(Below(oContext, {u"vdrv-ui-image-overlay-name"}))->GetValue();
    if (v.GetValueEnum() == VAL_UNSPECIFIED)
        return;
    FillOverlayCollection(oContext, v);
    // Both resets are needed. Were only the tray reset, its notification would find the media type
    // still specified and clear the overlay just chosen.
    Set(oServices, Below(oContext, {u"media-col", u"input-tray"}),
        ValueId(F(u"input-tray"), CVString(u"automatic")));
    Set(oServices, Below(oContext, {u"vdrv-effective-col", u"media-col", u"media-type"}),
        ValueId(VAL_UNSPECIFIED));
}

// Name and merge method are written in any case; the save type is copied from the first item of
// the job's current database with the same name. For "Seal" at index 1, item 0 is skipped and item
// 1 supplies the type. Without a match the save type is left as it was.
void ImageOverlayHandler::FillOverlayCollection(const FeatureIdWithContext& oContext,
                                                const ValueId& oName)
{
    FeatureServices& oServices = *m_poFeatureServices;
    const FeatureIdWithContext oOverlay = Below(oContext, {u"image-overlay"});
    oServices.GetFeature(oOverlay)->SetIsSpecified(true, false);
    Set(oServices, Below(oOverlay, {u"overlay-save-name"}), oName);
    Set(oServices, Below(oOverlay, {u"overlay-merge-method"}),
        ValueId(F(u"overlay-merge-method"), CVString(u"blend")));
    const FeatureIdWithContext oDatabase = Top({u"image-overlay-database"});
    const std::uint32_t n = oServices.GetCurrentSettingsRef().GetNumberOfListItems(oDatabase);
    for (std::uint32_t i = 0; i < n; ++i)
    {
        FeatureIdWithContext oItem(oDatabase);
        oItem.PushListOfValuesItemId(ListOfValuesItemId(i));
        if (oServices.GetOptionFeature(Below(oItem, {u"image-overlay", u"overlay-save-name"}))
                ->GetValue() != oName)
            continue;
        Set(oServices, Below(oOverlay, {u"overlay-save-type"}),
            oServices.GetOptionFeature(Below(oItem, {u"image-overlay", u"overlay-save-type"}))
                ->GetValue());
        return;
    }
}

// Carries a name written straight into the collection up to the option beside it. That change
// leads to ApplyOverlayName, which completes the collection.
void ImageOverlayHandler::MirrorOverlayName(const FeatureIdWithContext& oOverlay)
{
    FeatureServices& oServices = *m_poFeatureServices;
    const ValueId v =
        oServices.GetOptionFeature(Below(oOverlay, {u"overlay-save-name"}))->GetValue();
    const FeatureIdWithContext oName = Below(ContextOf(oOverlay), {u"vdrv-ui-image-overlay-name"});
    // Breaks the cycle: FillOverlayCollection writes overlay-save-name too, and by then both names
    // are equal.
    if (oServices.GetOptionFeature(oName)->GetValue() != v)
        Set(oServices, oName, v);
}

void ImageOverlayHandler::ClearOverlayForMediaChoice(const FeatureIdWithContext& oContext)
{
    // The collection that holds the changed media-col or vdrv-effective-col.
    FeatureIdWithContext k = oContext;
    // Climbs to the holder of the overlay: cover-front/media-col takes one step to cover-front,
    // and cover-front/vdrv-effective-col/media-col takes two.
    if (LeafIs(k, u"media-col"))
    {
        k = ContextOf(k);
        if (LeafIs(k, u"vdrv-effective-col"))
            k = ContextOf(k);
    }
    FeatureServices& oServices = *m_poFeatureServices;
    const bool fTray =
        oServices.GetOptionFeature(Below(k, {u"media-col", u"input-tray"}))->GetValue() !=
        ValueId(F(u"input-tray"), CVString(u"automatic"));
    const bool fMediaType =
        oServices.GetOptionFeature(Below(k, {u"vdrv-effective-col", u"media-col", u"media-type"}))
            ->GetValue()
            .GetValueEnum() != VAL_UNSPECIFIED;
    // With an automatic tray and no media type the overlay stays, which lets it survive the resets
    // made by ApplyOverlayName.
    if (!fTray && !fMediaType)
        return;
    // The name goes to unspecified, which ApplyOverlayName ignores, so the user's tray or media
    // type is kept.
    Set(oServices, Below(k, {u"vdrv-ui-image-overlay-name"}), ValueId(VAL_UNSPECIFIED));
    oServices.GetFeature(Below(k, {u"image-overlay"}))->SetIsSpecified(false, false);
}
