/*
 * Changes reach ProcessNotification by three routes, and the priority or the notification type
 * tells them apart. A delayed change of the application size is pushed into the effective size,
 * changes at synchronisation priority are collected and then reconciled between the three sizes,
 * and the import event restores the effective size. IntegrateSourceData and UpdateCurrentSettings
 * store the pointers these routes work through; only the services pointer is tested before use, so
 * the integrator has to be handed over first.
 */
#include "datamodel/handlers/joblevelmediasizehandler.h"

#include "datamodel/capabilities/icapabilitiesintegrator.h"
#include "datamodel/datamodeldll/sourcedataintegratorinterfaces.h"
#include "datamodel/handlers/handlerpaths_internal.h"
#include "datamodel/notifications/eventid.h"
#include "datamodel/notifications/eventnotification.h"
#include "datamodel/notifications/observerpriority.h"

using namespace handlerpaths;
using namespace DataModelIds;

namespace
{

// The application's size and the effective size lie in collections of their own, while the job's
// lies directly in media-col. All three end in the same two names, which is why one pattern can
// observe them together.
FeatureIdWithContext ApplicationSize()
{
    return AtJob({u"vdrv-application-col", u"media-col", u"vdrv-media-size-option"});
}

FeatureIdWithContext JobSize()
{
    return AtJob({u"media-col", u"vdrv-media-size-option"});
}

FeatureIdWithContext EffectiveSize()
{
    return AtJob({u"vdrv-effective-col", u"media-col", u"vdrv-media-size-option"});
}

FeatureIdWithContext FitMode()
{
    return AtJob({u"vdrv-fit-force-to-page"});
}

FeatureIdWithContext Honor()
{
    return AtJob({u"vdrv-honor-output-size"});
}

// The application size last carried over. ProcessApplicationSizeChange compares with it to tell a
// new size from a repeated report.
FeatureIdWithContext LastApplicationSize()
{
    return AtJob({u"vdrv-last-ui-app-media-size-option"});
}

ValueId HonorValue(const char16_t* psz)
{
    return Value(u"vdrv-honor-output-size", psz);
}

// Only the exact value auto-scale counts; every other fit mode, such as no-scale, is treated as
// not scaling.
bool IsAutoScale(const ValueId& o)
{
    return o == Value(u"vdrv-fit-force-to-page", u"auto-scale");
}

}  // namespace

void JobLevelMediaSizeHandler::RegisterForIntegrateSourceDataChanges(
    DataModelObserverInterfaces& oInterfaces)
{
    // The delayed priority is also the mark by which ProcessNotification recognises this route.
    // Registered at another priority, the change would be reconciled as a synchronisation change
    // instead.
    RegisterValueChanges(oInterfaces, *this, SETTINGS_CURRENT, ApplicationSize(),
                         OBSERVER_PRIORITY_DELAYED);
}

void JobLevelMediaSizeHandler::IntegrateSourceData(SourceDataIntegratorInterfaces& oInterfaces)
{
    m_poSourceDataIntegratorInterfaces = &oInterfaces;
    m_poCapabilitiesIntegrator = &oInterfaces.GetCapabilitiesIntegrator();
}

void JobLevelMediaSizeHandler::RegisterForCurrentSettingsChanges(
    DataModelObserverInterfaces& oInterfaces)
{
    // The pattern also matches sizes in other collections, such as a cover's media-col.
    // ProcessNotification narrows this down, first with the collection filter and then by looking
    // for the three exact paths.
    RegisterValueChanges(oInterfaces, *this, SETTINGS_CURRENT,
                         Anywhere({u"media-col", u"vdrv-media-size-option"}),
                         OBSERVER_PRIORITY_FEATURE_SYNC);
    oInterfaces.RegisterObserver(*this, EventId(EVENT_POST_IMPORT_SAVED_SETTINGS_PRE_NOTIFICATION),
                                 OBSERVER_PRIORITY_EVENT_DEFAULT);
}

void JobLevelMediaSizeHandler::UpdateCurrentSettings(FeatureServices& oServices)
{
    m_poFeatureServices = &oServices;
}

void JobLevelMediaSizeHandler::ProcessNotification(const INotification& oNotification,
                                                   std::uint32_t uiPriority)
{
    // Before the current settings were handed over there is nothing to set.
    if (m_poFeatureServices == nullptr)
        return;
    // Events end here whether or not they are the import event, so the code below deals with
    // feature changes only.
    if (const auto* poEvent = dynamic_cast<const EventNotification*>(&oNotification))
    {
        if (poEvent->GetEventId().GetEventEnum() ==
            EVENT_POST_IMPORT_SAVED_SETTINGS_PRE_NOTIFICATION)
            RestoreOutputSizeAfterImport();
        return;
    }

    FeatureServices& oServices = *m_poFeatureServices;
    // Filled only by changes that did not arrive at delayed priority, so a delayed notification
    // finishes at the empty test below. As a set it holds a path reported twice only once.
    PathSet oChanged;
    ForEachFeatureChange(
        oNotification,
        [&](const FeatureChangeNotification&, const FeatureIdWithContext& oPath)
        {
            if (uiPriority == OBSERVER_PRIORITY_DELAYED)
            {
                // Only the value true holds the new application size back; any other value of the
                // switch lets it through. The restoration after an import is stricter and requires
                // the value false.
                if (OptionValue(oServices, Honor()) != HonorValue(u"honor-last-output-size-true"))
                    ProcessApplicationSizeChange(oPath);
            }
            else if (PassesEffectiveCollectionFilter(oPath))
                oChanged.insert(oPath);
        });
    if (oChanged.empty())
        return;

    const FeatureIdWithContext oApplication = ApplicationSize();
    const FeatureIdWithContext oJob = JobSize();
    const FeatureIdWithContext oEffective = EffectiveSize();
    const bool fEffectiveChanged = oChanged.contains(oEffective);
    const bool fJobChanged = oChanged.contains(oJob);
    // Must run before the values are read below. With application iso-a4 and effective
    // Mixed_Sizes, the application becomes Mixed_Sizes first, the two then compare equal, and
    // without scaling or a client default the job size is cleared.
    if (fEffectiveChanged && OptionValue(oServices, oEffective) == ValueId(VAL_MIXED_SIZES))
        SetOption(oServices, oApplication, ValueId(VAL_MIXED_SIZES));
    const bool fApplicationChanged = oChanged.contains(oApplication);

    // The job size leads only when it changed alone. If the application or effective size changed
    // in the same notification, the job size is overwritten or cleared further down.
    if (!fApplicationChanged && !fEffectiveChanged)
    {
        if (!fJobChanged)
            return;
        // A job size made not specified is no size, whatever it held before.
        const ValueId oJobValue = OwnOptionValue(oServices, oJob);
        // Without a job size the application's takes over: application iso-a4, effective na-letter
        // gives effective iso-a4, and honouring is switched off because no separate output size is
        // left.
        if (oJobValue == ValueId(VAL_UNSPECIFIED))
        {
            SetOption(oServices, oEffective, OptionValue(oServices, oApplication));
            SetOption(oServices, Honor(), HonorValue(u"honor-last-output-size-false"));
        }
        else
            SetOption(oServices, oEffective, oJobValue);
        return;
    }

    const ValueId oApplicationValue = OptionValue(oServices, oApplication);
    const ValueId oEffectiveValue = OptionValue(oServices, oEffective);
    const bool fAutoScale = IsAutoScale(OptionValue(oServices, FitMode()));
    // Equal sizes without scaling leave no separate output size to honour. If they differ, or
    // under auto-scale, the switch keeps its value.
    if (!fAutoScale && oEffectiveValue == oApplicationValue)
        SetOption(oServices, Honor(), HonorValue(u"honor-last-output-size-false"));
    const bool fClientDefaultSize = m_poCapabilitiesIntegrator->IsFeatureSupported(
        AtJob({u"client-default-attributes-col", u"media-col", u"media-size"}), true, true);
    // The job size is cleared only when it would add nothing: same size, no scaling, no client
    // default. Otherwise it is written out, so application and effective iso-a4 under auto-scale
    // give job iso-a4.
    if (!fAutoScale && !fClientDefaultSize && oApplicationValue == oEffectiveValue)
        SetSpecified(oServices, oJob, false);
    else
        SetOption(oServices, oJob, oEffectiveValue);
}

void JobLevelMediaSizeHandler::ProcessApplicationSizeChange(const FeatureIdWithContext& oChanged)
{
    FeatureServices& oServices = *m_poFeatureServices;
    const ValueId oApplicationValue = OptionValue(oServices, oChanged);
    // A repeated report of the same size stops here. With application and remembered size both
    // iso-a4, an effective size of iso-a3 chosen in between is kept.
    if (oApplicationValue == OptionValue(oServices, LastApplicationSize()))
        return;
    SetOption(oServices, EffectiveSize(), oApplicationValue);
    SetOption(oServices, LastApplicationSize(), oApplicationValue);
}

void JobLevelMediaSizeHandler::RestoreOutputSizeAfterImport()
{
    FeatureServices& oServices = *m_poFeatureServices;
    const ValueId oHonor = OptionValue(oServices, Honor());
    const ValueId oApplicationValue = OptionValue(oServices, ApplicationSize());
    const FeatureIdWithContext oApplicationSize =
        AtJob({u"vdrv-application-col", u"media-col", u"media-size"});
    Dimension oWidth;
    Dimension oLength;
    const bool fWidth = oServices.GetDimensionFeature(Below(oApplicationSize, {u"x-dimension"}))
                            ->GetValue(oWidth, kAccept);
    const bool fLength = oServices.GetDimensionFeature(Below(oApplicationSize, {u"y-dimension"}))
                             ->GetValue(oLength, kAccept);
    if (oHonor != HonorValue(u"honor-last-output-size-false"))
        return;
    SetOption(oServices, EffectiveSize(), oApplicationValue);
    // Both sides are copied or neither, so the effective size never combines a new width with an
    // old length. The size option above is set even when the dimensions are missing.
    if (fWidth && fLength)
    {
        const FeatureIdWithContext oEffectiveSize =
            AtJob({u"vdrv-effective-col", u"media-col", u"media-size"});
        SetDimension(oServices, Below(oEffectiveSize, {u"x-dimension"}), oWidth);
        SetDimension(oServices, Below(oEffectiveSize, {u"y-dimension"}), oLength);
    }
}
