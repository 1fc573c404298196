/*
 * Turns the product data's text about job-ticket support into capabilities. `IntegrateSourceData`
 * reads the text, has `ProductData` translate it into a kind and hands that to the static
 * `AddSupportForKind`, which needs no handler and can be called by itself. One to three lists of
 * features are then added through `Support`, each for a different collection.
 */
#include "datamodel/handlers/vpifcapabilitieshandler.h"

#include "datamodel/attributes/featureid.h"
#include "datamodel/attributes/featureidlist.h"
#include "datamodel/attributes/featureidwithcontext.h"
#include "datamodel/attributes/featurekeyword.h"
#include "datamodel/capabilities/icapabilitiesintegrator.h"
#include "datamodel/datamodeldll/sourcedataintegratorinterfaces.h"

#include <initializer_list>
#include <vector>

namespace
{

FeatureId F(FeatureKeyword oKeyword)
{
    return FeatureId(oKeyword.eFeature);
}

// An empty `aoCollection` leaves the path empty, which means the job itself. Otherwise the
// keywords run from the outermost collection inwards.
void Support(ICapabilitiesIntegrator& oCaps, std::initializer_list<FeatureKeyword> aoCollection,
             const std::vector<FeatureKeyword>& voFeatures)
{
    FeatureIdWithContext oCollection;
    for (const FeatureKeyword oKeyword : aoCollection)
        oCollection.PushSetting(F(oKeyword));
    FeatureIdList oList;
    for (const FeatureKeyword oKeyword : voFeatures)
        oList.AddFeature(F(oKeyword));
    oCaps.AddListOfFeaturesSupportedCapability(oCollection, oList, true);
}

}  // namespace

void VpifCapabilitiesHandler::AddSupportForKind(ICapabilitiesIntegrator& oCaps,
                                                ProductData::PrintVcptAttributesEnum eKind)
{
    std::vector<FeatureKeyword> voFeatures;
    switch (eKind)
    {
        // Full support leaves the list empty but is a known kind, so `vdrv-print-vpif` is still
        // added for the job. An unknown kind returns from the default branch before anything is
        // added.
        case ProductData::VcptFullSupport:
            break;
        case ProductData::VcptInsertsExceptions:
            voFeatures = {u"insert-sheet", u"page-overrides"};
            break;
        case ProductData::VcptCoversInsertsExceptions:
            voFeatures = {u"cover-back", u"cover-front", u"insert-sheet", u"page-overrides"};
            break;
        case ProductData::VcptCoversInsertsExceptionsJobOrderCount:
            voFeatures = {u"cover-back", u"cover-front", u"insert-sheet", u"page-overrides",
                          u"media-col"};
            break;
        case ProductData::VcptInsertsExceptionsJobOrderCount:
            voFeatures = {u"insert-sheet", u"page-overrides", u"media-col"};
            break;
        case ProductData::VcptCoversInsertsExceptionsCac:
            voFeatures = {u"cover-back",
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
    // Full support has no list to give, so the call is skipped instead of declaring an empty list
    // for `vdrv-print-vpif`.
    if (eKind != ProductData::VcptFullSupport)
        Support(oCaps, {u"vdrv-print-vpif"}, voFeatures);
    // The order count goes below `media-col` in the job, not below the `media-col` listed in
    // `vdrv-print-vpif`. For `VcptInsertsExceptionsJobOrderCount` this makes three calls: the job,
    // the three features of `vdrv-print-vpif`, and this one.
    if (eKind == ProductData::VcptCoversInsertsExceptionsJobOrderCount ||
        eKind == ProductData::VcptInsertsExceptionsJobOrderCount)
        Support(oCaps, {u"media-col", u"vdrv-print-vpif"}, {u"media-order-count"});
}

void VpifCapabilitiesHandler::IntegrateSourceData(SourceDataIntegratorInterfaces& oInterfaces)
{
    m_poSourceDataIntegratorInterfaces = &oInterfaces;
    m_poCapabilitiesIntegrator = &oInterfaces.GetCapabilitiesIntegrator();
    // Without product data the text stays empty, and an empty text gives a kind for which nothing
    // is added.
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
