// DimensionFeatureRef: reads, defaults and changes of a dimension setting.
#include "datamodel/featureref/dimensionfeatureref.h"

#include "datamodel/attributes/dimensionvalue.h"
#include "datamodel/capabilities/capabilitiesmanager.h"
#include "datamodel/settings/settings.h"

DimensionFeatureRef::DimensionFeatureRef(const FeatureRefComponents& oComponents,
                                         const FeatureIdWithContext& oPath)
    : FeatureRef(oComponents, oPath, FEATURE_REF_DIMENSION_FEATURE)
{
}

// A stored but unspecified dimension is still written to oValue and answered false; only
// SETTING_ABSENT leads to the default.
bool DimensionFeatureRef::GetValue(Dimension& oValue, UnsupportedFeatureAssertEnum eAssert) const
{
    const SettingStateEnum eState =
        GetCurrentSettingsRef().GetDimensionValue(GetFeatureIdWithContextRef(), oValue);
    if (eState == SETTING_ABSENT)
    {
        GetDefaultValue(oValue, eAssert);
        return false;
    }
    return eState == SETTING_SPECIFIED;
}

bool DimensionFeatureRef::GetDefaultValue(Dimension& oValue,
                                          UnsupportedFeatureAssertEnum /*eAssert*/) const
{
    // A default of the right type wins over the capabilities, and its own specified flag becomes
    // the answer.
    const std::unique_ptr<AttributeValue> poDefault = GetDefaultValueOfPath();
    if (poDefault && poDefault->GetAttributeValueType() == AVTE_DIMENSION)
    {
        oValue = static_cast<const DimensionValue&>(*poDefault).GetDimensionValue();
        return poDefault->IsSpecified();
    }
    // Clears whatever the caller passed in, so an unsupported feature or a default of another type
    // yields a default-constructed Dimension rather than the old content.
    oValue = Dimension();
    if (!poDefault &&
        GetCapabilitiesRef().IsFeatureSupported(GetFeatureIdWithContextRef(), true, true))
    {
        // The lower bound is written straight into oValue and oUpper is discarded: a range of 100
        // to 500 gives 100. This runs just when there is no default at all and the feature is
        // supported.
        Dimension oUpper;
        GetRangeOfDimensionCapabilities()->GetRangeValues(oValue, oUpper);
    }
    // A value taken from the range is a fallback, so it is never answered as specified.
    return false;
}

void DimensionFeatureRef::SetValue(const Dimension& oValue)
{
    ApplyChange(GetFeatureIdWithContextRef(), [&](Settings& oStore)
                { oStore.SetDimensionValue(GetFeatureIdWithContextRef(), oValue); });
}

std::unique_ptr<AttributeValue> DimensionFeatureRef::GetDefaultAttributeValue() const
{
    Dimension oValue;
    const bool fSpecified = GetDefaultValue(oValue, UNSUPPORTED_FEATURE_ACCEPT);
    auto poValue = std::make_unique<DimensionValue>(oValue);
    poValue->SetIsSpecified(fSpecified);
    return poValue;
}

std::unique_ptr<CapabilitiesNode> DimensionFeatureRef::GetCapabilities() const
{
    return std::make_unique<RangeOfDimensionCapability>(
        GetFeatureIdWithContextRef(), GetFeaturePoliciesRef(), GetCapabilitiesRef(),
        GetStateInfoManagerPtr());
}

std::unique_ptr<const RangeOfDimensionCapability>
DimensionFeatureRef::GetRangeOfDimensionCapabilities() const
{
    return std::make_unique<const RangeOfDimensionCapability>(
        GetFeatureIdWithContextRef(), GetFeaturePoliciesRef(), GetCapabilitiesRef(),
        GetStateInfoManagerPtr());
}

std::unique_ptr<FeatureRef> DimensionFeatureRef::Clone() const
{
    // The copy takes over the path as the constructor left it, so the kind check does not run
    // again.
    return std::make_unique<DimensionFeatureRef>(*this);
}
