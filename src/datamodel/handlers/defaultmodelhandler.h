// LumaraR8DefaultCorvelModelHandler: the default installable options of one
// model line, which depend on the model: the corvel module installed and,
// for two models, the high-capacity tray set.
#pragma once

#include "datamodel/handlers/oneshotdefaulthandler.h"
#include "platform/exports.h"
#include "utilities/utilitiesdll/cvstring.h"

/// For the models of the line, the first change of the default corvel
/// module while source data is integrated is corrected once: "Velkor Lumara
/// R8X" gets `x`; "Velkor Lumara R8XF" `xf` and `5-trays-high-capacity`;
/// "QUILLET Q4 series" `Q4 Series` and `5-trays-high-capacity`; then the
/// handler stops watching. Other products are never watched. One thread at
/// a time.
class QDENGINE_API LumaraR8DefaultCorvelModelHandler final : public OneShotDefaultHandler
{
public:
    /// `poProductData` may be null: the handler then watches nothing.
    explicit LumaraR8DefaultCorvelModelHandler(ProductData* poProductData);

    /// Whether the model name is one of the line's.
    static bool IsLumaraR8Model(const CVString& sModelName);

private:
    bool IsProductWatched(ProductData& oProductData) const override;
    void SetDefaults(ListOfFeaturesRef& oDefaults) override;
};
