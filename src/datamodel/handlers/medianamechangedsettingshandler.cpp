/*
 * Reacts to changes of the current settings so that a collection's media, media collection, media
 * key, use-by-name switch and media name agree with each other. A notification is first reduced to
 * a set of changed paths; each turn of the loop then takes one collection out of it, decides
 * whether choosing by name or by collection applies, and copies values accordingly. The
 * capabilities integrator and the feature services are kept as plain pointers, so both must
 * outlive their use here. IntegrateSourceData has to run before changes are processed, because the
 * integrator is used without a null check.
 */
#include "datamodel/handlers/medianamechangedsettingshandler.h"

#include "datamodel/capabilities/icapabilitiesintegrator.h"
#include "datamodel/datamodeldll/sourcedataintegratorinterfaces.h"
#include "datamodel/featureref/booleanfeatureref.h"
#include "datamodel/handlers/handlerpaths_internal.h"
#include "datamodel/notifications/observerpriority.h"

using namespace handlerpaths;
using namespace DataModelIds;

namespace
{

// Compared with the last feature of a changed path only, so a media key matches wherever it lies.
// The paths registered for the current settings end in these same five keywords; a keyword added
// to one place is needed in the other too.
constexpr Keywords kaoName = {u"media-col", u"media", u"media-key", u"vdrv-use-media-by-name",
                              u"vdrv-media-or-media-key-name"};

// Yields false when no value could be read, which means choosing by collection.
bool UseByName(FeatureServices& oServices, const FeatureIdWithContext& oUse)
{
    bool f = false;
    oServices.GetBooleanFeature(oUse)->GetValue(f, kAccept);
    return f;
}

// Writes only when the value differs or none could be read, so a switch that already stands right
// causes no further change.
void SetUseByName(FeatureServices& oServices, const FeatureIdWithContext& oUse, bool f)
{
    std::unique_ptr<BooleanFeatureRef> po = oServices.GetBooleanFeature(oUse);
    bool fHeld = false;
    if (po->GetValue(fHeld, kAccept) && fHeld == f)
        return;
    po->SetValue(f);
}

}  // namespace

void MediaNameChangedSettingsHandler::RegisterForIntegrateSourceDataChanges(
    DataModelObserverInterfaces& oInterfaces)
{
    RegisterValueChanges(oInterfaces, *this, SETTINGS_CAPABILITIES,
                         AtJob({u"media-col", u"vdrv-media-size-option"}),
                         OBSERVER_PRIORITY_FEATURES_SUPPORTED_SYNC);
}

void MediaNameChangedSettingsHandler::IntegrateSourceData(
    SourceDataIntegratorInterfaces& oInterfaces)
{
    m_poSourceDataIntegratorInterfaces = &oInterfaces;
    m_poCapabilitiesIntegrator = &oInterfaces.GetCapabilitiesIntegrator();
}

void MediaNameChangedSettingsHandler::RegisterForCurrentSettingsChanges(
    DataModelObserverInterfaces& oInterfaces)
{
    for (const FeatureIdWithContext& o :
         {Anywhere({u"media-col"}), Anywhere({u"media"}), Anywhere({u"media-col", u"media-key"}),
          Anywhere({u"vdrv-use-media-by-name"}), Anywhere({u"vdrv-media-or-media-key-name"})})
        RegisterValueChanges(oInterfaces, *this, SETTINGS_CURRENT, o,
                             OBSERVER_PRIORITY_FEATURE_SYNC);
}

void MediaNameChangedSettingsHandler::UpdateCurrentSettings(FeatureServices& oServices)
{
    m_poFeatureServices = &oServices;
}

void MediaNameChangedSettingsHandler::ProcessNotification(const INotification& oNotification,
                                                          std::uint32_t /*uiPriority*/)
{
    // Before the current settings were handed over there is nothing to set.
    if (m_poFeatureServices == nullptr)
        return;
    FeatureServices& oServices = *m_poFeatureServices;
    PathSet oChanged;
    ForEachFeatureChange(
        oNotification,
        [&](const FeatureChangeNotification& oChange, const FeatureIdWithContext& oPath)
        {
            if (oChange.GetSettingsInstanceId().GetSettingsEnum() != SETTINGS_CURRENT ||
                !LeafIsOneOf(oPath, kaoName) || !PassesEffectiveCollectionFilter(oPath))
                return;
            // The switch is looked up beside the changed path. For media-col/media-key that is
            // inside media-col, not next to it, so a changed key is dropped unless media-col
            // itself supports vdrv-use-media-by-name.
            if (oServices.IsFeatureSupported(Below(ContextOf(oPath), {u"vdrv-use-media-by-name"}),
                                             true))
                oChanged.insert(oPath);
        });
    if (oChanged.empty())
        return;

    MassSetScope oMassSet(oServices);
    // Read once for the whole notification and from the job, not from each collection. It decides
    // for all of them whether the media name is kept in step.
    m_fMediaSupported =
        m_poCapabilitiesIntegrator->IsFeatureSupported(AtJob({u"media"}), true, true);
    while (!oChanged.empty())
    {
        // The siblings are derived by exchanging the last feature. If the path taken is
        // media-col/media-key, they lie inside media-col and oKey becomes
        // media-col/media-col/media-key, which is not the path taken.
        const FeatureIdWithContext oFirst = *oChanged.begin();
        const FeatureIdWithContext oCol = WithLeaf(oFirst, u"media-col");
        const FeatureIdWithContext oMedia = WithLeaf(oFirst, u"media");
        const FeatureIdWithContext oKey = Below(oCol, {u"media-key"});
        const FeatureIdWithContext oUse = WithLeaf(oFirst, u"vdrv-use-media-by-name");
        const FeatureIdWithContext oName = WithLeaf(oFirst, u"vdrv-media-or-media-key-name");
        // The five flags must be read before the erasing below, which would make them all false.
        const bool fColChanged = oChanged.contains(oCol);
        const bool fMediaChanged = oChanged.contains(oMedia);
        const bool fKeyChanged = oChanged.contains(oKey);
        const bool fUseChanged = oChanged.contains(oUse);
        const bool fNameChanged = oChanged.contains(oName);
        // Every turn takes its collection out of the set, the path taken
        // included: a media-key path is none of the siblings.
        for (const FeatureIdWithContext& o : {oCol, oMedia, oKey, oUse, oName, oFirst})
            oChanged.erase(o);

        if (!IsSpecified(oServices, oUse))
            continue;
        if (!oServices.IsFeatureSupported(oUse, true))
        {
            if (m_fMediaSupported)
            {
                if (fKeyChanged)
                    SetOption(oServices, oName, OptionValue(oServices, oKey));
                else if (fNameChanged)
                    SetOption(oServices, oKey, OptionValue(oServices, oName));
            }
            continue;
        }

        const FeatureIdWithContext oEffectiveCol =
            Below(ContextOf(oCol), {u"vdrv-effective-col", u"media-col"});
        // Tells how the collection stood at the start and is cleared when a media is chosen, but
        // not raised when the refresh specifies the collection. That does no harm, as the refresh
        // has then already copied the key to the name.
        bool fColSpecified = IsSpecified(oServices, oCol);
        bool fRefresh = fUseChanged;
        if (fMediaChanged)
        {
            fRefresh = true;
            // A media that was cleared does not switch to choosing by name; it only causes the
            // refresh. With a specified collection and media "2", the switch becomes true, both
            // collections become unspecified and the name becomes "2".
            if (HeldOrDefaultValue(oServices, oMedia) != ValueId(VAL_UNSPECIFIED) && fColSpecified)
            {
                SetUseByName(oServices, oUse, true);
                SetSpecified(oServices, oCol, false);
                SetSpecified(oServices, oEffectiveCol, false);
                // Makes a chosen media win when the collection changed in the same notification:
                // the branch below then finds the collection unspecified and does not switch back.
                fColSpecified = false;
            }
        }
        if (fColChanged)
        {
            fRefresh = true;
            if (fColSpecified)
            {
                SetUseByName(oServices, oUse, false);
                SetSpecified(oServices, oMedia, false);
            }
        }
        if (fRefresh)
        {
            // Brings everything into line with the switch as it stands now, whether it was changed
            // by the user or just above.
            if (UseByName(oServices, oUse))
            {
                SetSpecified(oServices, oCol, false);
                SetSpecified(oServices, oEffectiveCol, false);
                // An unspecified media is not marked as specified, yet it is still copied, so the
                // name becomes unspecified as well.
                const ValueId oMediaValue = HeldOrDefaultValue(oServices, oMedia);
                if (oMediaValue != ValueId(VAL_UNSPECIFIED))
                    SetSpecified(oServices, oMedia, true);
                if (m_fMediaSupported)
                    SetOption(oServices, oName, oMediaValue);
            }
            else
            {
                SetSpecified(oServices, oMedia, false);
                SetSpecified(oServices, oCol, true);
                SetSpecified(oServices, oEffectiveCol, true);
                if (m_fMediaSupported)
                    SetOption(oServices, oName, OptionValue(oServices, oKey));
            }
        }
        if (m_fMediaSupported)
        {
            if (fKeyChanged && fColSpecified)
                SetOption(oServices, oName, OptionValue(oServices, oKey));
            // Comes after the refresh, which may have replaced the name. If media changed to "2"
            // and the name to "3" together while choosing by name, the name is already "2" here
            // and the media keeps "2".
            if (fNameChanged)
            {
                const ValueId oNameValue = OptionValue(oServices, oName);
                if (UseByName(oServices, oUse))
                    SetOption(oServices, oMedia, oNameValue);
                else
                    SetOption(oServices, oKey, oNameValue);
            }
        }
    }
    oMassSet.End();
}
