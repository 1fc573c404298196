// LanFaxPasscodeHandler: whether the printer's fax service demands a fax
// passcode, asked of the printer once while the data model integrates its
// source data, becomes the default of `vdrv-ui-installable-fax-passcode`.
#pragma once

#include "datamodel/handlers/oneshotdefaulthandler.h"
#include "platform/exports.h"
#include "platform/wintypes.h"

/// Watches the default of `vdrv-ui-installable-fax-passcode` for the
/// products that have the fax passcode, the product codes listed by the
/// product-data entry `s_pszProductsKey`. At the first change of that
/// default it asks the printer (its address as the printer's settings give
/// it) through the network library and sets the default to
/// `vdrv-ui-fax-passcode-enable` when the fax service is ready and demands a
/// passcode, else to `vdrv-ui-fax-passcode-disable`; then it stops watching.
/// A printer without an address is not asked: the default becomes
/// `vdrv-ui-fax-passcode-disable`. The request is bounded by
/// `s_dwQueryTimeout`, as it runs on the populating thread. Other products
/// are never watched and their printers never asked. One thread at a time;
/// exceptions of the product data, the printer or the network library pass
/// out, and the handler then stays registered.
class QDENGINE_API LanFaxPasscodeHandler final : public OneShotDefaultHandler
{
public:
    /// The product-data entry that lists (comma-separated) the product codes
    /// of the printers with a fax passcode.
    static constexpr const char16_t* s_pszProductsKey = u"FAXPASSCODEPRODUCTS";
    /// The bound of the printer's answer in milliseconds.
    static constexpr DWORD s_dwQueryTimeout = 3000;

    /// `poProductData` may be null: the handler then watches nothing.
    explicit LanFaxPasscodeHandler(ProductData* poProductData);

private:
    bool IsProductWatched(ProductData& oProductData) const override;
    void SetDefaults(ListOfFeaturesRef& oDefaults) override;
};
