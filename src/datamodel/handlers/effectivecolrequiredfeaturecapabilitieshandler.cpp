#include "datamodel/handlers/effectivecolrequiredfeaturecapabilitieshandler.h"

#include "datamodel/attributes/featureidlist.h"
#include "datamodel/capabilities/icapabilitiesintegrator.h"
#include "datamodel/datamodeldll/applicationfeatureservicesbase.h"
#include "datamodel/datamodeldll/sourcedataintegratorinterfaces.h"
#include "datamodel/featureref/listoffeaturesref.h"
#include "datamodel/handlers/handlerpaths_internal.h"
#include "datamodel/notifications/observerpriority.h"
#include "datamodel/pagesizes/pagesizedictionary.h"
#include "environment/operatingsystem.h"

using namespace handlerpaths;
using namespace DataModelIds;

EffectiveColRequiredFeatureCapabilitiesHandler::EffectiveColRequiredFeatureCapabilitiesHandler(
    ApplicationFeatureServicesBase* poApp)
    : m_poApplicationFeatureServices(poApp)
{
}

void EffectiveColRequiredFeatureCapabilitiesHandler::RegisterForIntegrateSourceDataChanges(
    DataModelObserverInterfaces& oInterfaces)
{
    for (const FeatureKeyword oKeyword : Keywords{u"vdrv-media-size-option", u"media-type"})
        oInterfaces.RegisterObserver(*this, SETTINGS_CAPABILITIES,
                                     Anywhere({u"media-col", oKeyword}),
                                     FeatureChangeId(FEAT_CHANGE_REQUIRED_CHANGED),
                                     OBSERVER_PRIORITY_FEATURES_SUPPORTED_SYNC);
}

void EffectiveColRequiredFeatureCapabilitiesHandler::IntegrateSourceData(
    SourceDataIntegratorInterfaces& oInterfaces)
{
    m_poSourceDataIntegratorInterfaces = &oInterfaces;
    m_poCapabilitiesIntegrator = &oInterfaces.GetCapabilitiesIntegrator();
}

void EffectiveColRequiredFeatureCapabilitiesHandler::UpdateCurrentSettings(
    FeatureServices& oServices)
{
    m_poFeatureServices = &oServices;
}

void EffectiveColRequiredFeatureCapabilitiesHandler::ProcessNotification(
    const INotification& oNotification, std::uint32_t /*uiPriority*/)
{
    if (m_poCapabilitiesIntegrator == nullptr)
        return;
    ICapabilitiesIntegrator& oCaps = *m_poCapabilitiesIntegrator;
    ForEachFeatureChange(
        oNotification,
        [&](const FeatureChangeNotification&, const FeatureIdWithContext& oPath)
        {
            if (Contains(oPath, u"vdrv-effective-col") || !oCaps.IsRequired(oPath))
                return;
            const FeatureIdWithContext oContext = ContextOf(ContextOf(oPath));
            const FeatureIdWithContext oEffective =
                Below(oContext, {u"vdrv-effective-col", u"media-col"});
            if (LeafIs(oPath, u"media-type"))
                oCaps.AddListOfFeaturesRequiredCapability(oEffective, Feature(u"media-type"), true);
            else if (LeafIs(oPath, u"vdrv-media-size-option"))
            {
                SetDefaultSize(oPath, oContext);
                FeatureIdList oRequired;
                oRequired.AddFeature(Feature(u"vdrv-media-size-option"));
                oRequired.AddFeature(Feature(u"media-size"));
                oCaps.AddListOfFeaturesRequiredCapability(oEffective, oRequired, true);
            }
        });
}

void EffectiveColRequiredFeatureCapabilitiesHandler::SetDefaultSize(
    const FeatureIdWithContext& oRequired, const FeatureIdWithContext& oContext)
{
    // The sizes come from the page-size dictionary of the application
    // services; without them the defaults are left as they are.
    if (m_poApplicationFeatureServices == nullptr)
        return;
    const bool fWrapCover = LeafIs(oContext, u"wrap-cover-col");
    const bool fEnglish = OperatingSystem().UseEnglishPaperSizes();
    const char16_t* pszSize =
        fEnglish ? (fWrapCover ? u"ledger" : u"na-letter") : (fWrapCover ? u"iso-a3" : u"iso-a4");
    const PageSizeDictionaryEntry oEntry =
        m_poApplicationFeatureServices->GetPageSizeDictionary(true)->GetPageSizeEntryRef(
            Value(u"vdrv-media-size-option", pszSize));

    std::unique_ptr<ListOfFeaturesRef> poSupplemental =
        m_poSourceDataIntegratorInterfaces->GetSupplementalDefaultSettings();
    // The collection's own size, then that of its effective collection,
    // which lies in the same context as the other effective capabilities.
    for (const FeatureIdWithContext& oOption :
         {oRequired,
          Below(oContext, {u"vdrv-effective-col", u"media-col", u"vdrv-media-size-option"})})
    {
        const std::unique_ptr<FeatureIdWithContext> poOption =
            poSupplemental->GetAppropriateFeatureForDefaults(oOption);
        poSupplemental->GetOptionFeature(*poOption).SetValue(oEntry.GetValueId(), true, false);
        const FeatureIdWithContext oSize = WithLeaf(*poOption, u"media-size");
        poSupplemental->GetDimensionFeature(Below(oSize, {u"x-dimension"}))
            .SetValue(oEntry.GetWidth());
        poSupplemental->GetDimensionFeature(Below(oSize, {u"y-dimension"}))
            .SetValue(oEntry.GetLength());
    }
}
