// DateTimeFeatureRef: reads, defaults and changes of a date-time setting.
#include "datamodel/featureref/datetimefeatureref.h"

#include "datamodel/attributes/datetimevalue.h"
#include "datamodel/capabilities/capabilitiesmanager.h"
#include "datamodel/settings/settings.h"

#include <ctime>

DateTimeFeatureRef::DateTimeFeatureRef(const FeatureRefComponents& oComponents,
                                       const FeatureIdWithContext& oPath)
    : FeatureRef(oComponents, oPath, FEATURE_REF_DATETIME_FEATURE)
{
}

// The store's answer picks the route: SETTING_ABSENT goes on to the default, and a stored value
// stays in oValue even when it is unspecified, with just the answer differing.
bool DateTimeFeatureRef::GetValue(UtcTime& oValue, UnsupportedFeatureAssertEnum eAssert) const
{
    const SettingStateEnum eState =
        GetCurrentSettingsRef().GetDateTimeValue(GetFeatureIdWithContextRef(), oValue);
    if (eState == SETTING_ABSENT)
    {
        // The default's own answer is dropped, so a specified default still reads as false here
        // because nothing is stored at the path.
        GetDefaultValue(oValue, eAssert);
        return false;
    }
    return eState == SETTING_SPECIFIED;
}

bool DateTimeFeatureRef::GetDefaultValue(UtcTime& oValue,
                                         UnsupportedFeatureAssertEnum /*eAssert*/) const
{
    const std::unique_ptr<AttributeValue> poDefault = GetDefaultValueOfPath();
    // The type is tested before the static_cast, which checks nothing itself; a missing default or
    // one of another type falls through to midnight.
    if (poDefault && poDefault->GetAttributeValueType() == AVTE_DATETIME)
    {
        oValue = static_cast<const DateTimeValue&>(*poDefault).GetDateTimeValue();
        return poDefault->IsSpecified();
    }
    // Today at midnight, local time.
    const UtcTime oNow;
    // The date is taken in the local zone, not in UTC. At 23:30 UTC on the 4th, a zone two hours
    // ahead reads 01:30 on the 5th, so the result is the 5th at 00:00 local time.
    std::tm tmLocal = oNow.GetTimeInCurrentTimeZone();
    tmLocal.tm_hour = 0;
    tmLocal.tm_min = 0;
    tmLocal.tm_sec = 0;
    oValue = oNow;
    oValue.SetWithTmStructInCurrentTimeZone(tmLocal);
    return false;
}

void DateTimeFeatureRef::SetValue(const UtcTime& oValue)
{
    ApplyChange(GetFeatureIdWithContextRef(),
                [&](Settings& oStore) {
                    // ApplyChange runs this lambda before it returns, so the references it
                    // captures, oValue among them, are still alive.
                    oStore.SetValue(GetFeatureIdWithContextRef(),
                                    std::make_unique<DateTimeValue>(oValue));
                });
}

std::unique_ptr<AttributeValue> DateTimeFeatureRef::GetDefaultAttributeValue() const
{
    UtcTime oValue;
    const bool fSpecified = GetDefaultValue(oValue, UNSUPPORTED_FEATURE_ACCEPT);
    auto poValue = std::make_unique<DateTimeValue>(oValue);
    // Carries the answer into the new value, so the midnight fallback is handed out as
    // unspecified.
    poValue->SetIsSpecified(fSpecified);
    return poValue;
}

std::unique_ptr<CapabilitiesNode> DateTimeFeatureRef::GetCapabilities() const
{
    return std::make_unique<BooleanCapability>(GetFeatureIdWithContextRef(),
                                               GetFeaturePoliciesRef(), GetCapabilitiesRef(),
                                               GetStateInfoManagerPtr());
}

std::unique_ptr<const BooleanCapability> DateTimeFeatureRef::GetBooleanCapabilities() const
{
    return std::make_unique<const BooleanCapability>(GetFeatureIdWithContextRef(),
                                                     GetFeaturePoliciesRef(), GetCapabilitiesRef(),
                                                     GetStateInfoManagerPtr());
}

std::unique_ptr<FeatureRef> DateTimeFeatureRef::Clone() const
{
    return std::make_unique<DateTimeFeatureRef>(*this);
}
