// RangeOfDimensionFeatureRef: reads, defaults and changes of a range of
// dimensions.
#include "datamodel/featureref/rangeofdimensionfeatureref.h"

#include "datamodel/attributes/rangeofdimensionvalue.h"
#include "datamodel/capabilities/capabilitiesmanager.h"
#include "datamodel/settings/settings.h"

RangeOfDimensionFeatureRef::RangeOfDimensionFeatureRef(const FeatureRefComponents& oComponents,
                                                       const FeatureIdWithContext& oPath)
    : FeatureRef(oComponents, oPath, FEATURE_REF_RANGE_OF_DIMENSION_FEATURE)
{
}

bool RangeOfDimensionFeatureRef::GetValue(Dimension& oLower, Dimension& oUpper,
                                          UnsupportedFeatureAssertEnum eAssert) const
{
    const SettingStateEnum eState = GetCurrentSettingsRef().GetRangeOfDimensionValue(
        GetFeatureIdWithContextRef(), oLower, oUpper);
    if (eState == SETTING_ABSENT)
    {
        GetDefaultValue(oLower, oUpper, eAssert);
        return false;
    }
    return eState == SETTING_SPECIFIED;
}

bool RangeOfDimensionFeatureRef::GetDefaultValue(Dimension& oLower, Dimension& oUpper,
                                                 UnsupportedFeatureAssertEnum /*eAssert*/) const
{
    const std::unique_ptr<AttributeValue> poDefault = GetDefaultValueOfPath();
    if (poDefault && poDefault->GetAttributeValueType() == AVTE_RANGEOFDIMENSION)
    {
        oLower = static_cast<const RangeOfDimensionValue&>(*poDefault).GetLowerBound();
        oUpper = static_cast<const RangeOfDimensionValue&>(*poDefault).GetUpperBound();
        return poDefault->IsSpecified();
    }
    oLower = Dimension();
    oUpper = Dimension();
    if (!poDefault &&
        GetCapabilitiesRef().IsFeatureSupported(GetFeatureIdWithContextRef(), true, true))
        GetRangeOfDimensionCapabilities()->GetRangeValues(oLower, oUpper);
    return false;
}

void RangeOfDimensionFeatureRef::SetValue(const Dimension& oLower, const Dimension& oUpper)
{
    ApplyChange(GetFeatureIdWithContextRef(), [&](Settings& oStore)
                { oStore.SetRangeOfDimensionValue(GetFeatureIdWithContextRef(), oLower, oUpper); });
}

std::unique_ptr<AttributeValue> RangeOfDimensionFeatureRef::GetDefaultAttributeValue() const
{
    Dimension oLower;
    Dimension oUpper;
    const bool fSpecified = GetDefaultValue(oLower, oUpper, UNSUPPORTED_FEATURE_ACCEPT);
    auto poValue = std::make_unique<RangeOfDimensionValue>(oLower, oUpper);
    poValue->SetIsSpecified(fSpecified);
    return poValue;
}

std::unique_ptr<CapabilitiesNode> RangeOfDimensionFeatureRef::GetCapabilities() const
{
    return std::make_unique<RangeOfDimensionCapability>(
        GetFeatureIdWithContextRef(), GetFeaturePoliciesRef(), GetCapabilitiesRef(),
        GetStateInfoManagerPtr());
}

std::unique_ptr<const RangeOfDimensionCapability>
RangeOfDimensionFeatureRef::GetRangeOfDimensionCapabilities() const
{
    return std::make_unique<const RangeOfDimensionCapability>(
        GetFeatureIdWithContextRef(), GetFeaturePoliciesRef(), GetCapabilitiesRef(),
        GetStateInfoManagerPtr());
}

std::unique_ptr<FeatureRef> RangeOfDimensionFeatureRef::Clone() const
{
    return std::make_unique<RangeOfDimensionFeatureRef>(*this);
}
