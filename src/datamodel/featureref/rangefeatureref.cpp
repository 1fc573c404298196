// RangeFeatureRef: reads, defaults and changes of a range-of-integers setting.
#include "datamodel/featureref/rangefeatureref.h"

#include "datamodel/attributes/rangeofintegervalue.h"
#include "datamodel/capabilities/capabilitiesmanager.h"
#include "datamodel/featureref/featureref_internal.h"
#include "datamodel/settings/settings.h"

RangeFeatureRef::RangeFeatureRef(const FeatureRefComponents& oComponents,
                                 const FeatureIdWithContext& oPath)
    : FeatureRef(oComponents, oPath, FEATURE_REF_RANGE_FEATURE)
{
}

bool RangeFeatureRef::GetValue(int& iLower, int& iUpper, UnsupportedFeatureAssertEnum eAssert) const
{
    const SettingStateEnum eState =
        GetCurrentSettingsRef().GetRangeValue(GetFeatureIdWithContextRef(), iLower, iUpper);
    if (eState == SETTING_ABSENT)
    {
        GetDefaultValue(iLower, iUpper, eAssert);
        return false;
    }
    return eState == SETTING_SPECIFIED;
}

bool RangeFeatureRef::GetDefaultValue(int& iLower, int& iUpper,
                                      UnsupportedFeatureAssertEnum /*eAssert*/) const
{
    const std::unique_ptr<AttributeValue> poDefault = GetDefaultValueOfPath();
    const AttributeValue* poRange = nullptr;
    bool fSpecified = false;
    if (poDefault && poDefault->GetAttributeValueType() == AVTE_RANGEOFINTEGER)
    {
        poRange = poDefault.get();
        fSpecified = poDefault->IsSpecified();
    }
    else
    {
        poRange = GetFirstElementOfDefaultList(poDefault.get(), AVTE_RANGEOFINTEGER, fSpecified);
    }
    if (poRange != nullptr)
    {
        iLower = static_cast<const RangeOfIntegerValue&>(*poRange).GetLowerBound();
        iUpper = static_cast<const RangeOfIntegerValue&>(*poRange).GetUpperBound();
        return fSpecified;
    }
    iLower = 0;
    iUpper = 0;
    if (GetCapabilitiesRef().IsFeatureSupported(GetFeatureIdWithContextRef(), true, true))
        GetRangeCapabilities()->GetRangeValues(iLower, iUpper);
    return false;
}

void RangeFeatureRef::SetValue(int iLower, int iUpper)
{
    ApplyChange(GetFeatureIdWithContextRef(), [&](Settings& oStore)
                { oStore.SetRangeValue(GetFeatureIdWithContextRef(), iLower, iUpper); });
}

std::unique_ptr<AttributeValue> RangeFeatureRef::GetDefaultAttributeValue() const
{
    int iLower = 0;
    int iUpper = 0;
    const bool fSpecified = GetDefaultValue(iLower, iUpper, UNSUPPORTED_FEATURE_ACCEPT);
    auto poValue = std::make_unique<RangeOfIntegerValue>(iLower, iUpper);
    poValue->SetIsSpecified(fSpecified);
    return poValue;
}

std::unique_ptr<CapabilitiesNode> RangeFeatureRef::GetCapabilities() const
{
    return std::make_unique<RangeCapability>(GetFeatureIdWithContextRef(), GetFeaturePoliciesRef(),
                                             GetCapabilitiesRef(), GetStateInfoManagerPtr());
}

std::unique_ptr<const RangeCapability> RangeFeatureRef::GetRangeCapabilities() const
{
    return std::make_unique<const RangeCapability>(GetFeatureIdWithContextRef(),
                                                   GetFeaturePoliciesRef(), GetCapabilitiesRef(),
                                                   GetStateInfoManagerPtr());
}

std::unique_ptr<FeatureRef> RangeFeatureRef::Clone() const
{
    return std::make_unique<RangeFeatureRef>(*this);
}
