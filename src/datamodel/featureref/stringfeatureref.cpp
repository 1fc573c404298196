// StringFeatureRef: reads, defaults and changes of a string setting.
#include "datamodel/featureref/stringfeatureref.h"

#include "datamodel/attributes/stringvalue.h"
#include "datamodel/capabilities/capabilitiesmanager.h"
#include "datamodel/settings/settings.h"

StringFeatureRef::StringFeatureRef(const FeatureRefComponents& oComponents,
                                   const FeatureIdWithContext& oPath)
    : FeatureRef(oComponents, oPath, FEATURE_REF_STRING_FEATURE)
{
}

bool StringFeatureRef::GetValue(CVString& sValue, UnsupportedFeatureAssertEnum eAssert) const
{
    // The returned state decides the answer: absent leads to the default, specified to true, and
    // another state to false while sValue keeps what the settings supplied.
    const SettingStateEnum eState =
        GetCurrentSettingsRef().GetStringValue(GetFeatureIdWithContextRef(), sValue);
    if (eState == SETTING_ABSENT)
    {
        // The flag of the default is ignored, so a specified default still yields false here; call
        // GetDefaultValue directly to learn it.
        GetDefaultValue(sValue, eAssert);
        return false;
    }
    return eState == SETTING_SPECIFIED;
}

bool StringFeatureRef::GetDefaultValue(CVString& sValue,
                                       UnsupportedFeatureAssertEnum /*eAssert*/) const
{
    const std::unique_ptr<AttributeValue> poDefault = GetDefaultValueOfPath();
    // Guards the cast below: a missing default, or one of a type other than string, falls through
    // to the empty text.
    if (poDefault && poDefault->GetAttributeValueType() == AVTE_STRING)
    {
        sValue = static_cast<const StringValue&>(*poDefault).GetValue();
        return poDefault->IsSpecified();
    }
    // Overwrites the caller's string, so text left from an earlier read cannot pass for the
    // default.
    sValue = CVString();
    return false;
}

void StringFeatureRef::SetValue(const CVString& sValue)
{
    // The lambda holds sValue by reference and must therefore run before this call returns.
    ApplyChange(GetFeatureIdWithContextRef(), [&](Settings& oStore)
                { oStore.SetStringValue(GetFeatureIdWithContextRef(), sValue); });
}

std::unique_ptr<AttributeValue> StringFeatureRef::GetDefaultAttributeValue() const
{
    CVString sValue;
    const bool fSpecified = GetDefaultValue(sValue, UNSUPPORTED_FEATURE_ACCEPT);
    auto poValue = std::make_unique<StringValue>(sValue);
    // Keeps an empty text that is a specified default apart from the empty fallback, which is
    // marked unspecified.
    poValue->SetIsSpecified(fSpecified);
    return poValue;
}

std::unique_ptr<CapabilitiesNode> StringFeatureRef::GetCapabilities() const
{
    return std::make_unique<StringCapability>(GetFeatureIdWithContextRef(), GetFeaturePoliciesRef(),
                                              GetCapabilitiesRef(), GetStateInfoManagerPtr());
}

std::unique_ptr<const StringCapability> StringFeatureRef::GetStringCapabilities() const
{
    // Built from the same four arguments as in GetCapabilities, so both views agree; this one
    // needs no cast to reach the character limits.
    return std::make_unique<const StringCapability>(GetFeatureIdWithContextRef(),
                                                    GetFeaturePoliciesRef(), GetCapabilitiesRef(),
                                                    GetStateInfoManagerPtr());
}

std::unique_ptr<FeatureRef> StringFeatureRef::Clone() const
{
    // The copy constructor does the work, so a member added to the class is cloned without a
    // change here.
    return std::make_unique<StringFeatureRef>(*this);
}
