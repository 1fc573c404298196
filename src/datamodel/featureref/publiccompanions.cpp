// The pairs of the data model's own settings and the core driver's, kept in
// step before a DEVMODE is written.
#include "datamodel/featureref/publiccompanions.h"

#include "datamodel/attributes/datamodelids.h"
#include "datamodel/attributes/featureid.h"
#include "datamodel/attributes/featureidwithcontext.h"
#include "datamodel/attributes/valueid.h"
#include "datamodel/featureref/featureref.h"
#include "datamodel/featureref/integerfeatureref.h"
#include "datamodel/featureref/optioncapability.h"
#include "datamodel/featureref/optionfeatureref.h"
#include "datamodel/featureref/rangecapability.h"
#include "datamodel/settings/featureservices.h"

#include <memory>

using namespace DataModelIds;

namespace
{

FeatureIdWithContext PathOf(std::int32_t iFeature)
{
    return FeatureIdWithContext(FeatureId(static_cast<tagFeatureEnum>(iFeature)));
}

bool IsInteger(const FeatureIdWithContext& oPath)
{
    return oPath.GetFeatureId().GetUniqueSyntax() == AVTE_INTEGER;
}

/// The current value of an integer or option setting (a value id); false
/// when it is not specified.
bool CurrentValue(FeatureServices& rServices, const FeatureIdWithContext& oPath, int& riValue)
{
    riValue = 0;
    if (IsInteger(oPath))
        return rServices.GetIntegerFeature(oPath)->GetValue(riValue,
                                                            FeatureRef::UNSUPPORTED_FEATURE_ACCEPT);
    ValueId oValue;
    const bool fSpecified =
        rServices.GetOptionFeature(oPath)->GetValue(oValue, FeatureRef::UNSUPPORTED_FEATURE_ACCEPT);
    riValue = static_cast<int>(oValue.GetValueEnum());
    return fSpecified && riValue != static_cast<int>(VAL_UNSPECIFIED);
}

bool Changed(FeatureServices& rServices, std::int32_t iFeature, bool fSpecifiedAtLoad,
             std::int32_t iValueAtLoad, int& riValue)
{
    return CurrentValue(rServices, PathOf(iFeature), riValue) &&
           !(fSpecifiedAtLoad && riValue == iValueAtLoad);
}

/// Gives `iValue` to the setting at `oPath` where it takes it: an integer
/// within its range, an option among its values.
void SetWhereTaken(FeatureServices& rServices, const FeatureIdWithContext& oPath, int iValue)
{
    if (!rServices.IsFeatureSupported(oPath, true))
        return;
    if (IsInteger(oPath))
    {
        std::unique_ptr<IntegerFeatureRef> poFeature = rServices.GetIntegerFeature(oPath);
        if (std::unique_ptr<const RangeCapability> poRange = poFeature->GetRangeCapabilities())
        {
            int iMinimum = 0;
            int iMaximum = 0;
            poRange->GetRangeValues(iMinimum, iMaximum);
            if (iValue < iMinimum || iValue > iMaximum)
                return;
        }
        poFeature->SetValue(iValue);
        return;
    }
    std::unique_ptr<OptionFeatureRef> poFeature = rServices.GetOptionFeature(oPath);
    const ValueId oValue(static_cast<tagValueEnum>(iValue));
    std::unique_ptr<const OptionCapability> poCapability = poFeature->GetOptionCapabilities();
    if (!poCapability || !poCapability->ValueIsSupported(oValue))
        return;
    poFeature->SetValue(oValue, true, false);
}

}  // namespace

void PublicCompanions::Record(FeatureServices& rServices)
{
    static constexpr std::int32_t kaaPairs[][2] = {
        {FEAT_COPIES, FEAT_VDRV_MS_COPIES},
        {FEAT_SHEET_COLLATE, FEAT_VDRV_MS_COLLATION},
        {FEAT_COLOR_EFFECTS_TYPE, FEAT_VDRV_MS_COLOR_MODE},
        {FEAT_SIDES, 0},
    };
    m_fCoreSettingsInDataModel = rServices.IsFeatureSupported(PathOf(FEAT_VDRV_MS_COPIES), true);
    m_voPairs.clear();
    for (const auto& aiPair : kaaPairs)
    {
        Pair o{aiPair[0], aiPair[1]};
        if (!rServices.IsFeatureSupported(PathOf(o.iFeature), true))
            continue;
        o.fSpecifiedAtLoad = CurrentValue(rServices, PathOf(o.iFeature), o.iValueAtLoad);
        if (o.iCoreFeature != 0 && rServices.IsFeatureSupported(PathOf(o.iCoreFeature), true))
            o.fCoreSpecifiedAtLoad =
                CurrentValue(rServices, PathOf(o.iCoreFeature), o.iCoreValueAtLoad);
        m_voPairs.push_back(o);
    }
}

bool PublicCompanions::ChangedValue(FeatureServices& rServices, const Pair& o, int& riValue) const
{
    return Changed(rServices, o.iFeature, o.fSpecifiedAtLoad, o.iValueAtLoad, riValue);
}

void PublicCompanions::KeepInStep(FeatureServices& rServices) const
{
    if (!m_fCoreSettingsInDataModel)
        return;
    for (const Pair& o : m_voPairs)
    {
        if (o.iCoreFeature == 0 || !rServices.IsFeatureSupported(PathOf(o.iCoreFeature), true))
            continue;
        int iValue = 0;
        if (ChangedValue(rServices, o, iValue))
            SetWhereTaken(rServices, PathOf(o.iCoreFeature), iValue);
        else if (Changed(rServices, o.iCoreFeature, o.fCoreSpecifiedAtLoad, o.iCoreValueAtLoad,
                         iValue))
            SetWhereTaken(rServices, PathOf(o.iFeature), iValue);
    }
}
