// ResolutionFeatureRef: reads, defaults and changes of a resolution setting.
#include "datamodel/featureref/resolutionfeatureref.h"

#include "datamodel/attributes/resolutionvalue.h"
#include "datamodel/capabilities/capabilitiesmanager.h"
#include "datamodel/settings/settings.h"

ResolutionFeatureRef::ResolutionFeatureRef(const FeatureRefComponents& oComponents,
                                           const FeatureIdWithContext& oPath)
    : FeatureRef(oComponents, oPath, FEATURE_REF_RESOLUTION_FEATURE)
{
}

// Separates three outcomes: an absent setting gives the default and false, a specified one gives
// the stored value and true, and a setting in another state gives false with whatever the settings
// put into oValue.
bool ResolutionFeatureRef::GetValue(Resolution& oValue, UnsupportedFeatureAssertEnum eAssert) const
{
    const SettingStateEnum eState =
        GetCurrentSettingsRef().GetResolutionValue(GetFeatureIdWithContextRef(), oValue);
    if (eState == SETTING_ABSENT)
    {
        // The answer of GetDefaultValue is dropped on purpose of the contract: even a specified
        // default is reported as false, because the setting itself holds no value.
        GetDefaultValue(oValue, eAssert);
        return false;
    }
    return eState == SETTING_SPECIFIED;
}

bool ResolutionFeatureRef::GetValue(int& iCrossFeed, int& iFeed, int& iUnits,
                                    UnsupportedFeatureAssertEnum eAssert) const
{
    Resolution oValue;
    // Goes through the Resolution overload, so both forms share one rule for absent settings and
    // cannot disagree on the flag.
    const bool fSpecified = GetValue(oValue, eAssert);
    iCrossFeed = oValue.GetCrossFeedValue();
    iFeed = oValue.GetFeedValue();
    iUnits = oValue.GetUnits();
    return fSpecified;
}

bool ResolutionFeatureRef::GetDefaultValue(Resolution& oValue,
                                           UnsupportedFeatureAssertEnum /*eAssert*/) const
{
    const std::unique_ptr<AttributeValue> poDefault = GetDefaultValueOfPath();
    // The type check is what makes the static_cast below valid; a default of another type must not
    // reach it.
    if (poDefault && poDefault->GetAttributeValueType() == AVTE_RESOLUTION)
    {
        const auto& oDefault = static_cast<const ResolutionValue&>(*poDefault);
        oValue =
            Resolution(oDefault.GetCrossFeed(), oDefault.GetFeedDirection(), oDefault.GetUnits());
        // The default carries its own flag, so a default can supply a resolution and still answer
        // false.
        return poDefault->IsSpecified();
    }
    // The fallback units are 0, not dots per inch.
    oValue = Resolution(0, 0, 0);
    // The capability list is consulted only when there is no default at all. A default of another
    // type skips this step and leaves 0, 0 and units 0.
    if (!poDefault &&
        GetCapabilitiesRef().IsFeatureSupported(GetFeatureIdWithContextRef(), true, true))
    {
        std::vector<Resolution> voResolutions;
        GetCapabilitiesRef().GetResolutions(GetFeatureIdWithContextRef(), voResolutions);
        // The order of the list matters: with 600 x 600 before 1200 x 1200 the result is 600 x
        // 600. An empty list keeps the zeros, and both cases answer false.
        if (!voResolutions.empty())
            oValue = voResolutions.front();
    }
    return false;
}

bool ResolutionFeatureRef::GetDefaultValue(int& iCrossFeed, int& iFeed, int& iUnits,
                                           UnsupportedFeatureAssertEnum eAssert) const
{
    Resolution oValue;
    const bool fSpecified = GetDefaultValue(oValue, eAssert);
    iCrossFeed = oValue.GetCrossFeedValue();
    iFeed = oValue.GetFeedValue();
    iUnits = oValue.GetUnits();
    return fSpecified;
}

void ResolutionFeatureRef::SetValue(const Resolution& oValue)
{
    // Forwards to the three-integer overload, so a change takes one route into the settings
    // whichever form the caller uses.
    SetValue(oValue.GetCrossFeedValue(), oValue.GetFeedValue(), oValue.GetUnits());
}

void ResolutionFeatureRef::SetValue(int iCrossFeed, int iFeed, int iUnits)
{
    // The lambda captures the arguments by reference, so it may only run while this call is active
    // and must not be kept for later.
    ApplyChange(
        GetFeatureIdWithContextRef(), [&](Settings& oStore)
        { oStore.SetResolutionValue(GetFeatureIdWithContextRef(), iCrossFeed, iFeed, iUnits); });
}

std::unique_ptr<AttributeValue> ResolutionFeatureRef::GetDefaultAttributeValue() const
{
    Resolution oValue;
    // The assert argument has no effect on the result, because GetDefaultValue ignores that
    // parameter.
    const bool fSpecified = GetDefaultValue(oValue, UNSUPPORTED_FEATURE_ACCEPT);
    auto poValue = std::make_unique<ResolutionValue>(oValue.GetCrossFeedValue(),
                                                     oValue.GetFeedValue(), oValue.GetUnits());
    // Carries the flag over, so a fallback such as 0, 0, 0 stays recognisable as unspecified in
    // the returned object.
    poValue->SetIsSpecified(fSpecified);
    return poValue;
}

std::unique_ptr<CapabilitiesNode> ResolutionFeatureRef::GetCapabilities() const
{
    return std::make_unique<ResolutionCapability>(GetFeatureIdWithContextRef(),
                                                  GetFeaturePoliciesRef(), GetCapabilitiesRef(),
                                                  GetStateInfoManagerPtr());
}

std::unique_ptr<const ResolutionCapability> ResolutionFeatureRef::GetResolutionCapabilities() const
{
    // Builds the same view as GetCapabilities but keeps the concrete type; a new one is made per
    // call, so a view obtained earlier does not follow later capability changes.
    return std::make_unique<const ResolutionCapability>(
        GetFeatureIdWithContextRef(), GetFeaturePoliciesRef(), GetCapabilitiesRef(),
        GetStateInfoManagerPtr());
}

std::unique_ptr<FeatureRef> ResolutionFeatureRef::Clone() const
{
    return std::make_unique<ResolutionFeatureRef>(*this);
}
