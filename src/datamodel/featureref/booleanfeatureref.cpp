// BooleanFeatureRef: reads, defaults and changes of a Boolean setting.
#include "datamodel/featureref/booleanfeatureref.h"

#include "datamodel/attributes/booleanvalue.h"
#include "datamodel/capabilities/capabilitiesmanager.h"
#include "datamodel/settings/settings.h"

BooleanFeatureRef::BooleanFeatureRef(const FeatureRefComponents& oComponents,
                                     const FeatureIdWithContext& oPath)
    : FeatureRef(oComponents, oPath, FEATURE_REF_BOOLEAN_FEATURE)
{
}

bool BooleanFeatureRef::GetValue(bool& fValue, UnsupportedFeatureAssertEnum eAssert) const
{
    // Three outcomes matter here: absent, specified, and stored but unspecified. In the last case
    // fValue keeps the stored value and the answer is false.
    const SettingStateEnum eState =
        GetCurrentSettingsRef().GetBooleanValue(GetFeatureIdWithContextRef(), fValue);
    if (eState == SETTING_ABSENT)
    {
        // The default's own answer is dropped, because a default does not count as a specified
        // setting. With nothing stored and a specified default of true, fValue becomes true and
        // the result is still false.
        GetDefaultValue(fValue, eAssert);
        return false;
    }
    return eState == SETTING_SPECIFIED;
}

bool BooleanFeatureRef::GetDefaultValue(bool& fValue,
                                        UnsupportedFeatureAssertEnum /*eAssert*/) const
{
    const std::unique_ptr<AttributeValue> poDefault = GetDefaultValueOfPath();
    // The type test guards the static_cast, which checks nothing itself. A missing default or one
    // of another type ends in the fallback below.
    if (poDefault && poDefault->GetAttributeValueType() == AVTE_BOOLEAN)
    {
        fValue = static_cast<const BooleanValue&>(*poDefault).GetValue();
        return poDefault->IsSpecified();
    }
    fValue = false;
    return false;
}

void BooleanFeatureRef::SetValue(bool fValue)
{
    // fValue is captured by reference, so the change has to run before this method returns.
    ApplyChange(GetFeatureIdWithContextRef(), [&](Settings& oStore)
                { oStore.SetBooleanValue(GetFeatureIdWithContextRef(), fValue); });
}

std::unique_ptr<AttributeValue> BooleanFeatureRef::GetDefaultAttributeValue() const
{
    bool fValue = false;
    const bool fSpecified = GetDefaultValue(fValue, UNSUPPORTED_FEATURE_ACCEPT);
    auto poValue = std::make_unique<BooleanValue>(fValue);
    // The flag is carried over so that the fallback false comes back as an unspecified value, not
    // as a null pointer.
    poValue->SetIsSpecified(fSpecified);
    return poValue;
}

std::unique_ptr<CapabilitiesNode> BooleanFeatureRef::GetCapabilities() const
{
    return std::make_unique<BooleanCapability>(GetFeatureIdWithContextRef(),
                                               GetFeaturePoliciesRef(), GetCapabilitiesRef(),
                                               GetStateInfoManagerPtr());
}

std::unique_ptr<const BooleanCapability> BooleanFeatureRef::GetBooleanCapabilities() const
{
    // Same view as GetCapabilities, but typed, so the caller needs no cast. A new snapshot is
    // taken at each call and belongs to the caller.
    return std::make_unique<const BooleanCapability>(GetFeatureIdWithContextRef(),
                                                     GetFeaturePoliciesRef(), GetCapabilitiesRef(),
                                                     GetStateInfoManagerPtr());
}

std::unique_ptr<FeatureRef> BooleanFeatureRef::Clone() const
{
    return std::make_unique<BooleanFeatureRef>(*this);
}
