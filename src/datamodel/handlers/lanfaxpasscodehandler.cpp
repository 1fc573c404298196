// The fax passcode default, asked of the printer once.
#include "datamodel/handlers/lanfaxpasscodehandler.h"

#include "datamodel/attributes/featureid.h"
#include "datamodel/attributes/featureidwithcontext.h"
#include "datamodel/attributes/featurekeyword.h"
#include "datamodel/attributes/valueid.h"
#include "datamodel/featureref/listoffeaturesref.h"
#include "datamodel/featureref/optionfeatureref.h"
#include "deviceinterface/deviceendpoints.h"
#include "deviceinterface/devicelink.h"
#include "environment/printer.h"
#include "environment/productdata.h"

namespace
{

using namespace DataModelIds;
constexpr FeatureKeyword s_oWatched = u"vdrv-ui-installable-fax-passcode";

FeatureIdWithContext Watched()
{
    FeatureIdWithContext o;
    o.PushSetting(FeatureId(s_oWatched.eFeature));
    return o;
}

}  // namespace

LanFaxPasscodeHandler::LanFaxPasscodeHandler(ProductData* poProductData)
    : OneShotDefaultHandler(poProductData, Watched())
{
}

// The product's code has to match a listed one whole: STATX in the list does not cover STAT.
bool LanFaxPasscodeHandler::IsProductWatched(ProductData& oProductData) const
{
    return oProductData.IsProductCodeListed(CVString(s_pszProductsKey),
                                            oProductData.GetPrinterProductUniqueId());
}

void LanFaxPasscodeHandler::SetDefaults(ListOfFeaturesRef& oDefaults)
{
    const CVString sName = GetProductData().GetPrinterName();
    // Stays false unless the printer gives both answers, so a missing name, address or reply ends
    // in the disabled value.
    bool fEnable = false;
    // Without a printer or an address there is nobody to ask.
    if (!sName.IsEmpty())
    {
        Printer oPrinter(sName.GetString(), false);
        CVString sHost;
        oPrinter.GetCurrentPrinterIPOrHost(oPrinter.GetPrinterHandle(), sHost, nullptr);
        // The service answers on the HTTP port the printer's port names.
        CVString sPort;
        // The port is read only when there is a host. If no port can be read, the bare host is
        // asked.
        if (!sHost.IsEmpty() && oPrinter.GetPrinterPort(sPort))
            sHost = DeviceEndpoints(sPort).HttpAuthority(sHost);
        if (!sHost.IsEmpty())
        {
            // Both start as false, so a query that leaves them untouched counts as no passcode. A
            // service that demands a passcode but is not ready ends as disabled too.
            bool fReady = false;
            bool fPasswordRequired = false;
            DeviceLink::QueryFaxPasscode(sHost, true, s_dwQueryTimeout, fReady, fPasswordRequired);
            fEnable = fReady && fPasswordRequired;
        }
    }
    const FeatureId oFeature(s_oWatched.eFeature);
    // Runs on each path that returns, so the default is written even when the printer was not
    // asked.
    oDefaults.GetOptionFeature(Watched()).SetValue(
        ValueId(oFeature, CVString(fEnable ? u"vdrv-ui-fax-passcode-enable"
                                           : u"vdrv-ui-fax-passcode-disable")),
        true, false);
}
