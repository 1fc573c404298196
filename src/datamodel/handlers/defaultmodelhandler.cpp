#include "datamodel/handlers/defaultmodelhandler.h"

#include "datamodel/attributes/featureid.h"
#include "datamodel/attributes/featureidwithcontext.h"
#include "datamodel/attributes/featurekeyword.h"
#include "datamodel/attributes/valueid.h"
#include "datamodel/featureref/listoffeaturesref.h"
#include "datamodel/featureref/optionfeatureref.h"
#include "environment/productdata.h"

namespace
{

using namespace DataModelIds;
constexpr const char16_t* s_pszMaker = u"Velkor";
constexpr const char16_t* s_pszLine = u"Lumara R8";
constexpr const char16_t* s_pszQuillet = u"QUILLET Q4 series";

FeatureIdWithContext Option(FeatureKeyword oKeyword)
{
    FeatureIdWithContext o;
    o.PushSetting(FeatureId(DataModelIds::FEAT_INSTALLABLE_OPTIONS_ACTUAL_COL));
    o.PushSetting(FeatureId(oKeyword.eFeature));
    return o;
}

FeatureIdWithContext Watched()
{
    return Option(u"installable-corvel-module-actual");
}

void Set(ListOfFeaturesRef& oDefaults, FeatureKeyword oFeature, const char16_t* pszValue)
{
    oDefaults.GetOptionFeature(Option(oFeature))
        .SetValue(ValueId(FeatureId(oFeature.eFeature), CVString(pszValue)), true, false);
}

}  // namespace

bool LumaraR8DefaultCorvelModelHandler::IsLumaraR8Model(const CVString& sModelName)
{
    const int iAt = CVString(s_pszMaker).GetLength() + 1;
    const int iLength = CVString(s_pszLine).GetLength();
    if (sModelName.Compare(CVString(s_pszQuillet)) == 0)
        return true;
    return sModelName.GetLength() >= iAt + iLength &&
           sModelName.Mid(iAt, iLength).Compare(CVString(s_pszLine)) == 0;
}

LumaraR8DefaultCorvelModelHandler::LumaraR8DefaultCorvelModelHandler(ProductData* poProductData)
    : OneShotDefaultHandler(poProductData, Watched())
{
}

bool LumaraR8DefaultCorvelModelHandler::IsProductWatched(ProductData& oProductData) const
{
    return IsLumaraR8Model(oProductData.GetModelName());
}

void LumaraR8DefaultCorvelModelHandler::SetDefaults(ListOfFeaturesRef& oDefaults)
{
    const CVString sModel = GetProductData().GetModelName();
    if (sModel.Compare(CVString(u"Velkor Lumara R8X")) == 0)
        Set(oDefaults, u"installable-corvel-module-actual", u"x");
    if (sModel.Compare(CVString(u"Velkor Lumara R8XF")) == 0)
    {
        Set(oDefaults, u"installable-corvel-module-actual", u"xf");
        Set(oDefaults, u"installable-input-paper-trays-actual", u"5-trays-high-capacity");
    }
    if (sModel.Compare(CVString(s_pszQuillet)) == 0)
    {
        Set(oDefaults, u"installable-corvel-module-actual", u"Q4 Series");
        Set(oDefaults, u"installable-input-paper-trays-actual", u"5-trays-high-capacity");
    }
}
