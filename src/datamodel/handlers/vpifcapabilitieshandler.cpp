#include "datamodel/handlers/vpifcapabilitieshandler.h"

#include "datamodel/attributes/featureid.h"
#include "datamodel/attributes/featureidlist.h"
#include "datamodel/attributes/featureidwithcontext.h"
#include "datamodel/capabilities/icapabilitiesintegrator.h"
#include "datamodel/datamodeldll/sourcedataintegratorinterfaces.h"

#include <initializer_list>
#include <vector>

namespace
{

FeatureId F(const char16_t* psz)
{
    return FeatureId(CVString(psz));
}

void Support(ICapabilitiesIntegrator& oCaps, std::initializer_list<const char16_t*> apszCollection,
             const std::vector<const char16_t*>& vpszFeatures)
{
    FeatureIdWithContext oCollection;
    for (const char16_t* psz : apszCollection)
        oCollection.PushSetting(F(psz));
    FeatureIdList oList;
    for (const char16_t* psz : vpszFeatures)
        oList.AddFeature(F(psz));
    oCaps.AddListOfFeaturesSupportedCapability(oCollection, oList, true);
}

}  // namespace

void VpifCapabilitiesHandler::AddSupportForKind(ICapabilitiesIntegrator& oCaps,
                                                ProductData::PrintVcptAttributesEnum eKind)
{
    std::vector<const char16_t*> vpsz;
    switch (eKind)
    {
        case ProductData::VcptFullSupport:
            break;
        case ProductData::VcptInsertsExceptions:
            vpsz = {u"insert-sheet", u"page-overrides"};
            break;
        case ProductData::VcptCoversInsertsExceptions:
            vpsz = {u"cover-back", u"cover-front", u"insert-sheet", u"page-overrides"};
            break;
        case ProductData::VcptCoversInsertsExceptionsJobOrderCount:
            vpsz = {u"cover-back", u"cover-front", u"insert-sheet", u"page-overrides",
                    u"media-col"};
            break;
        case ProductData::VcptInsertsExceptionsJobOrderCount:
            vpsz = {u"insert-sheet", u"page-overrides", u"media-col"};
            break;
        case ProductData::VcptCoversInsertsExceptionsCac:
            vpsz = {u"cover-back",
                    u"cover-front",
                    u"insert-sheet",
                    u"page-overrides",
                    u"hold-for-authentication",
                    u"job-originating-user-domain",
                    u"job-originating-user-name",
                    u"requesting-user-name"};
            break;
        default:
            return;
    }
    Support(oCaps, {}, {u"vdrv-print-vpif"});
    if (eKind != ProductData::VcptFullSupport)
        Support(oCaps, {u"vdrv-print-vpif"}, vpsz);
    if (eKind == ProductData::VcptCoversInsertsExceptionsJobOrderCount ||
        eKind == ProductData::VcptInsertsExceptionsJobOrderCount)
        Support(oCaps, {u"media-col", u"vdrv-print-vpif"}, {u"media-order-count"});
}

void VpifCapabilitiesHandler::IntegrateSourceData(SourceDataIntegratorInterfaces& oInterfaces)
{
    m_poSourceDataIntegratorInterfaces = &oInterfaces;
    m_poCapabilitiesIntegrator = &oInterfaces.GetCapabilitiesIntegrator();
    CVString sText;
    if (m_poProductData != nullptr)
        m_poProductData->GetInfo(ProductData::InfoVcptPartialSupport, sText);
    AddSupportForKind(*m_poCapabilitiesIntegrator, ProductData::GetPrintVcptAttributesType(sText));
}

void VpifCapabilitiesHandler::UpdateCurrentSettings(FeatureServices& /*oServices*/) {}

void VpifCapabilitiesHandler::ProcessNotification(const INotification& /*oNotification*/,
                                                  std::uint32_t /*uiPriority*/)
{
}
