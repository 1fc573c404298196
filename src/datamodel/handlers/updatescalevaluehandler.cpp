#include "datamodel/handlers/updatescalevaluehandler.h"

#include "datamodel/capabilities/icapabilitiesintegrator.h"
#include "datamodel/datamodeldll/applicationfeatureservicesbase.h"
#include "datamodel/datamodeldll/sourcedataintegratorinterfaces.h"
#include "datamodel/featureref/integerfeatureref.h"
#include "datamodel/handlers/handlerpaths_internal.h"
#include "datamodel/notifications/observerpriority.h"
#include "datamodel/pagesizes/pagesizedictionary.h"
#include "utilities/utilitiesdll/muldiv.h"

#include <algorithm>

using namespace handlerpaths;
using namespace DataModelIds;

namespace
{

FeatureIdWithContext ApplicationSize()
{
    return AtJob({u"vdrv-application-col", u"media-col", u"vdrv-media-size-option"});
}

FeatureIdWithContext EffectiveSize()
{
    return AtJob({u"vdrv-effective-col", u"media-col", u"vdrv-media-size-option"});
}

bool IsMixedOrUnspecified(const ValueId& o)
{
    return o == ValueId(VAL_MIXED_SIZES) || o == ValueId(VAL_UNSPECIFIED);
}

/// A length in whole thousandths of a millimetre.
std::int32_t Micrometres(const Dimension& o)
{
    return o.GetValue(Dimension::UNITS_THOUSANDTHS_OF_MILLIMETERS).GetIntValue(0.499999);
}

}  // namespace

UpdateScaleValueHandler::UpdateScaleValueHandler(ApplicationFeatureServicesBase* poApp)
    : m_poApplicationFeatureServices(poApp)
{
}

void UpdateScaleValueHandler::IntegrateSourceData(SourceDataIntegratorInterfaces& oInterfaces)
{
    m_poSourceDataIntegratorInterfaces = &oInterfaces;
    m_poCapabilitiesIntegrator = &oInterfaces.GetCapabilitiesIntegrator();
}

void UpdateScaleValueHandler::RegisterForCurrentSettingsChanges(
    DataModelObserverInterfaces& oInterfaces)
{
    RegisterValueChanges(oInterfaces, *this, SETTINGS_CURRENT,
                         Anywhere({u"vdrv-fit-force-to-page"}), OBSERVER_PRIORITY_FEATURE_SYNC);
    RegisterValueChanges(oInterfaces, *this, SETTINGS_CURRENT,
                         Anywhere({u"media-col", u"vdrv-media-size-option"}),
                         OBSERVER_PRIORITY_FEATURE_SYNC);
}

void UpdateScaleValueHandler::UpdateCurrentSettings(FeatureServices& oServices)
{
    m_poFeatureServices = &oServices;
}

void UpdateScaleValueHandler::ProcessNotification(const INotification& oNotification,
                                                  std::uint32_t /*uiPriority*/)
{
    if (m_poFeatureServices == nullptr || m_poApplicationFeatureServices == nullptr)
        return;
    PathSet oChanged;
    ForEachFeatureChange(
        oNotification,
        [&oChanged](const FeatureChangeNotification&, const FeatureIdWithContext& oPath)
        {
            if (PassesEffectiveCollectionFilter(oPath))
                oChanged.insert(oPath);
        });
    // Only the job's effective size, its application size and its scaling
    // mode lead to a new percentage.
    if (oChanged.contains(EffectiveSize()) || oChanged.contains(ApplicationSize()) ||
        oChanged.contains(AtJob({u"vdrv-fit-force-to-page"})))
        UpdateScaleToValue(*m_poFeatureServices,
                           *m_poApplicationFeatureServices->GetPageSizeDictionary(true));
}

void UpdateScaleValueHandler::UpdateScaleToValue(FeatureServices& oServices,
                                                 const PageSizeDictionary& oDictionary)
{
    if (OptionValue(oServices, AtJob({u"vdrv-fit-force-to-page"})) !=
        Value(u"vdrv-fit-force-to-page", u"auto-scale"))
        return;
    if (IsMixedOrUnspecified(OptionValue(oServices, EffectiveSize())) ||
        IsMixedOrUnspecified(OptionValue(oServices, ApplicationSize())))
        return;
    const int iScale = CalculateAutoScale(oServices, oDictionary, false);
    std::unique_ptr<IntegerFeatureRef> po =
        oServices.GetIntegerFeature(AtJob({u"vdrv-scaling-fit-to"}));
    int iHeld = 0;
    if (po->GetValue(iHeld, kAccept) && iHeld == iScale)
        return;
    po->SetValue(iScale);
}

int UpdateScaleValueHandler::CalculateAutoScale()
{
    return CalculateAutoScale(*m_poFeatureServices,
                              *m_poApplicationFeatureServices->GetPageSizeDictionary(true), false);
}

int UpdateScaleValueHandler::CalculateAutoScale(FeatureServices& oServices,
                                                const PageSizeDictionary& oDictionary,
                                                bool fUnspecifiedApplicationUnscaled)
{
    const ValueId oEffective = OptionValue(oServices, EffectiveSize());
    const ValueId oApplication = OptionValue(oServices, ApplicationSize());
    if (IsMixedOrUnspecified(oEffective) || oApplication == ValueId(VAL_MIXED_SIZES) ||
        (fUnspecifiedApplicationUnscaled && oApplication == ValueId(VAL_UNSPECIFIED)))
        return 100;
    const PageSizeDictionaryEntry& oE = oDictionary.GetPageSizeEntryRef(oEffective);
    const PageSizeDictionaryEntry& oA = oDictionary.GetPageSizeEntryRef(oApplication);
    const std::int32_t iX = MulDiv(Micrometres(oE.GetWidth()), 100, Micrometres(oA.GetWidth()));
    const std::int32_t iY = MulDiv(Micrometres(oE.GetLength()), 100, Micrometres(oA.GetLength()));
    return std::min(iX, iY);
}
