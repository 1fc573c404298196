// IntegerFeatureRef: reads, defaults and changes of an integer setting, also
// as a length in thousandths of a millimetre.
#include "datamodel/featureref/integerfeatureref.h"

#include "datamodel/attributes/integervalue.h"
#include "datamodel/capabilities/capabilitiesmanager.h"
#include "datamodel/featureref/featureref_internal.h"
#include "datamodel/settings/settings.h"

// Reads and changes one integer setting, found by the path that the base class holds. A read asks
// the current settings first and turns to the default only if nothing is stored there; the default
// comes from an integer, from the first element of a list or from the capability's ranges. The
// length methods convert units around the integer methods and pass on their answer.
IntegerFeatureRef::IntegerFeatureRef(const FeatureRefComponents& oComponents,
                                     const FeatureIdWithContext& oPath)
    : FeatureRef(oComponents, oPath, FEATURE_REF_INTEGER_FEATURE)
{
}

bool IntegerFeatureRef::GetValue(int& iValue, UnsupportedFeatureAssertEnum eAssert) const
{
    std::uint32_t uValue = 0;
    const SettingStateEnum eState =
        GetCurrentSettingsRef().GetIntegerValue(GetFeatureIdWithContextRef(), uValue);
    // Only an absent setting leads to the default. The answer of `GetDefaultValue` is dropped, so
    // the result is false even when the default itself is specified.
    if (eState == SETTING_ABSENT)
    {
        GetDefaultValue(iValue, eAssert);
        return false;
    }
    // The store holds the number as unsigned; the cast restores the sign that `SetValue` casts
    // away, so -5, stored as 4294967291, reads as -5 again.
    iValue = static_cast<int>(uValue);
    return eState == SETTING_SPECIFIED;
}

bool IntegerFeatureRef::GetDefaultValue(int& iValue, UnsupportedFeatureAssertEnum /*eAssert*/) const
{
    const std::unique_ptr<AttributeValue> poDefault = GetDefaultValueOfPath();
    // The type check comes before the cast, which is valid only for an integer value; another
    // kind, or no default, goes on to the list lookup.
    if (poDefault && poDefault->GetAttributeValueType() == AVTE_INTEGER)
    {
        iValue = static_cast<const IntegerValue&>(*poDefault).GetValue();
        return poDefault->IsSpecified();
    }
    bool fSpecified = false;
    if (const AttributeValue* poElement =
            GetFirstElementOfDefaultList(poDefault.get(), AVTE_INTEGER, fSpecified))
    {
        iValue = static_cast<const IntegerValue&>(*poElement).GetValue();
        return fSpecified;
    }
    // No usable default: the value of the capability's ranges nearest to 0.
    iValue = 0;
    // An unsupported feature keeps 0 and its ranges are not asked for. With a supported one,
    // ranges from 100 to 500 give 100, while -50 to 50 contain 0 and keep it.
    if (GetCapabilitiesRef().IsFeatureSupported(GetFeatureIdWithContextRef(), true, true))
    {
        const RangeOfInteger oRange = GetRangeCapabilities()->GetLargestAndSmallestRangeValues();
        if (oRange.GetLowerBound() > 0 || oRange.GetUpperBound() < 0)
            iValue = oRange.GetLowerBound();
    }
    return false;
}

void IntegerFeatureRef::SetValue(int iValue)
{
    // The lambda holds `iValue` by reference, so it may run only while this call lasts.
    ApplyChange(GetFeatureIdWithContextRef(),
                [&](Settings& oStore) {
                    oStore.SetIntegerValue(GetFeatureIdWithContextRef(),
                                           static_cast<std::uint32_t>(iValue));
                });
}

bool IntegerFeatureRef::GetDimensionValue(Dimension& oValue,
                                          UnsupportedFeatureAssertEnum eAssert) const
{
    int iValue = 0;
    const bool fSpecified = GetValue(iValue, eAssert);
    // A stored 25400 becomes a length of 25.4 millimetres.
    oValue = Dimension(static_cast<double>(iValue), Dimension::UNITS_THOUSANDTHS_OF_MILLIMETERS);
    return fSpecified;
}

bool IntegerFeatureRef::GetDefaultDimensionValue(Dimension& oValue,
                                                 UnsupportedFeatureAssertEnum eAssert) const
{
    int iValue = 0;
    const bool fSpecified = GetDefaultValue(iValue, eAssert);
    oValue = Dimension(static_cast<double>(iValue), Dimension::UNITS_THOUSANDTHS_OF_MILLIMETERS);
    return fSpecified;
}

void IntegerFeatureRef::SetDimensionValue(const Dimension& oValue)
{
    SetValue(oValue.GetValue(Dimension::UNITS_THOUSANDTHS_OF_MILLIMETERS).GetIntValue(0.499999));
}

// The result is a plain integer value even when the default came from a list element or from the
// ranges; in the latter case it is marked unspecified.
std::unique_ptr<AttributeValue> IntegerFeatureRef::GetDefaultAttributeValue() const
{
    int iValue = 0;
    const bool fSpecified = GetDefaultValue(iValue, UNSUPPORTED_FEATURE_ACCEPT);
    auto poValue = std::make_unique<IntegerValue>(iValue);
    poValue->SetIsSpecified(fSpecified);
    return poValue;
}

std::unique_ptr<CapabilitiesNode> IntegerFeatureRef::GetCapabilities() const
{
    return std::make_unique<RangeCapability>(GetFeatureIdWithContextRef(), GetFeaturePoliciesRef(),
                                             GetCapabilitiesRef(), GetStateInfoManagerPtr());
}

std::unique_ptr<const RangeCapability> IntegerFeatureRef::GetRangeCapabilities() const
{
    return std::make_unique<const RangeCapability>(GetFeatureIdWithContextRef(),
                                                   GetFeaturePoliciesRef(), GetCapabilitiesRef(),
                                                   GetStateInfoManagerPtr());
}

std::unique_ptr<FeatureRef> IntegerFeatureRef::Clone() const
{
    return std::make_unique<IntegerFeatureRef>(*this);
}
