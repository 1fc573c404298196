// BytesFeatureRef: reads, defaults and changes of a bytes setting.
#include "datamodel/featureref/bytesfeatureref.h"

#include "datamodel/attributes/bytesvalue.h"
#include "datamodel/capabilities/capabilitiesmanager.h"
#include "datamodel/settings/settings.h"

BytesFeatureRef::BytesFeatureRef(const FeatureRefComponents& oComponents,
                                 const FeatureIdWithContext& oPath)
    : FeatureRef(oComponents, oPath, FEATURE_REF_BYTES_FEATURE)
{
}

bool BytesFeatureRef::GetValue(ByteBuffer& oValue, UnsupportedFeatureAssertEnum eAssert) const
{
    bool fPathUnspecified = false;
    // The lookup yields a pointer to the stored value and reports separately, in fPathUnspecified,
    // whether the path to it is unspecified.
    const AttributeValue* poValue =
        GetCurrentSettingsRef().FindValue(GetFeatureIdWithContextRef(), fPathUnspecified);
    // A stored value of another type is treated like an absent one: the default is filled in and
    // the answer is false.
    if (poValue == nullptr || poValue->GetAttributeValueType() != AVTE_BYTES)
    {
        GetDefaultValue(oValue, eAssert);
        return false;
    }
    // The value is assigned to the caller's buffer before the flags are judged, so oValue is
    // filled even when the answer is false.
    oValue = static_cast<const BytesValue&>(*poValue).GetValue();
    // Both conditions are needed: a value that is itself specified but has an unspecified path
    // still answers false.
    return !fPathUnspecified && poValue->IsSpecified();
}

bool BytesFeatureRef::GetDefaultValue(ByteBuffer& oValue,
                                      UnsupportedFeatureAssertEnum /*eAssert*/) const
{
    const std::unique_ptr<AttributeValue> poDefault = GetDefaultValueOfPath();
    if (poDefault && poDefault->GetAttributeValueType() == AVTE_BYTES)
    {
        oValue = static_cast<const BytesValue&>(*poDefault).GetValue();
        return poDefault->IsSpecified();
    }
    // Replaces whatever the caller's buffer held, so old bytes cannot be mistaken for a default.
    oValue = ByteBuffer();
    return false;
}

void BytesFeatureRef::SetValue(const ByteBuffer& oValue)
{
    // A new BytesValue is made from oValue inside the change and handed over to the store. oValue
    // is captured by reference, so the change has to run before this method returns.
    ApplyChange(
        GetFeatureIdWithContextRef(), [&](Settings& oStore)
        { oStore.SetValue(GetFeatureIdWithContextRef(), std::make_unique<BytesValue>(oValue)); });
}

std::unique_ptr<AttributeValue> BytesFeatureRef::GetDefaultAttributeValue() const
{
    ByteBuffer oValue;
    const bool fSpecified = GetDefaultValue(oValue, UNSUPPORTED_FEATURE_ACCEPT);
    auto poValue = std::make_unique<BytesValue>(oValue);
    // Carries the default's answer over to the new value, so an empty fallback buffer is returned
    // as unspecified.
    poValue->SetIsSpecified(fSpecified);
    return poValue;
}

std::unique_ptr<CapabilitiesNode> BytesFeatureRef::GetCapabilities() const
{
    // CapabilityEnum has no kind for bytes, so a bytes setting is shown through the string view.
    return std::make_unique<StringCapability>(GetFeatureIdWithContextRef(), GetFeaturePoliciesRef(),
                                              GetCapabilitiesRef(), GetStateInfoManagerPtr());
}

std::unique_ptr<const StringCapability> BytesFeatureRef::GetStringCapabilities() const
{
    return std::make_unique<const StringCapability>(GetFeatureIdWithContextRef(),
                                                    GetFeaturePoliciesRef(), GetCapabilitiesRef(),
                                                    GetStateInfoManagerPtr());
}

std::unique_ptr<FeatureRef> BytesFeatureRef::Clone() const
{
    return std::make_unique<BytesFeatureRef>(*this);
}
