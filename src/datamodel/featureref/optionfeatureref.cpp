// OptionFeatureRef: reads, defaults and changes of an option setting.
#include "datamodel/featureref/optionfeatureref.h"

#include "datamodel/attributes/optionvalue.h"
#include "datamodel/capabilities/capabilitiesmanager.h"
#include "datamodel/featureref/featureref_internal.h"
#include "datamodel/settings/settings.h"
#include "platform/core/eventcounters.h"

namespace
{
/// The value id an option holds; null when it holds a feature.
const ValueId* GetHeldValueId(const AttributeValue& oValue)
{
    const AttributeId& oId = static_cast<const OptionValue&>(oValue).GetValue();
    if (oId.GetAttributeIdEnum() != AttributeId::ATTRIBUTE_ID_VALUE)
        return nullptr;
    return &static_cast<const ValueId&>(oId);
}

/// The option value of a default: the default itself, or element 0 of a
/// default list; `fSpecified` as the default (and the list) say.
const ValueId* GetDefaultOption(const AttributeValue* poDefault, bool& fSpecified)
{
    fSpecified = false;
    if (poDefault == nullptr)
        return nullptr;
    if (poDefault->GetAttributeValueType() == AVTE_OPTION)
    {
        fSpecified = poDefault->IsSpecified();
        return GetHeldValueId(*poDefault);
    }
    const AttributeValue* poElement =
        GetFirstElementOfDefaultList(poDefault, AVTE_OPTION, fSpecified);
    return poElement != nullptr ? GetHeldValueId(*poElement) : nullptr;
}
}  // namespace

OptionFeatureRef::OptionFeatureRef(const FeatureRefComponents& oComponents,
                                   const FeatureIdWithContext& oPath)
    : FeatureRef(oComponents, oPath, FEATURE_REF_OPTION_FEATURE)
{
}

bool OptionFeatureRef::GetValue(ValueId& oValue, UnsupportedFeatureAssertEnum eAssert) const
{
    const SettingStateEnum eState =
        GetCurrentSettingsRef().GetOptionValue(GetFeatureIdWithContextRef(), oValue);
    if (eState == SETTING_ABSENT)
    {
        GetDefaultValue(oValue, eAssert);
        return false;
    }
    return eState == SETTING_SPECIFIED;
}

ValueId OptionFeatureRef::GetValue() const
{
    ValueId oValue;
    if (!GetValue(oValue, UNSUPPORTED_FEATURE_ACCEPT))
        return ValueId(DataModelIds::VAL_UNSPECIFIED);
    return oValue;
}

bool OptionFeatureRef::GetDefaultValue(ValueId& oValue,
                                       UnsupportedFeatureAssertEnum /*eAssert*/) const
{
    const std::unique_ptr<AttributeValue> poDefault = GetDefaultValueOfPath();
    bool fSpecified = false;
    if (const ValueId* poOption = GetDefaultOption(poDefault.get(), fSpecified))
    {
        oValue = *poOption;
        return fSpecified;
    }
    // No usable default: the first supported value, or the unset value.
    oValue = ValueId(DataModelIds::VAL_UNSPECIFIED);
    if (GetCapabilitiesRef().IsFeatureSupported(GetFeatureIdWithContextRef(), true, true))
    {
        std::vector<ValueId> voValues;
        GetCapabilitiesRef().GetOptions(GetFeatureIdWithContextRef(), voValues);
        if (!voValues.empty())
            oValue = voValues.front();
    }
    return false;
}

ValueId OptionFeatureRef::GetDefaultValue() const
{
    const std::unique_ptr<AttributeValue> poDefault = GetDefaultValueOfPath();
    bool fSpecified = false;
    const ValueId* poOption = GetDefaultOption(poDefault.get(), fSpecified);
    return poOption != nullptr ? *poOption : ValueId(DataModelIds::VAL_UNSPECIFIED);
}

ValueId OptionFeatureRef::GetOwnOrDefaultValue() const
{
    ValueId oValue;
    if (GetCurrentSettingsRef().GetOptionValue(GetFeatureIdWithContextRef(), oValue) !=
        SETTING_ABSENT)
        return oValue;
    return GetDefaultValue();
}

void OptionFeatureRef::SetValue(const ValueId& oValue, bool fSpecified, bool /*fFlag*/)
{
    platform::PassHop("OptionFeatureRef::SetValue");
    ApplyChange(GetFeatureIdWithContextRef(), [&](Settings& oStore)
                { oStore.SetOptionValue(GetFeatureIdWithContextRef(), oValue, fSpecified); });
}

ValueId OptionFeatureRef::SetValue(const CVString& sValue, bool fSpecified)
{
    const ValueId oValue = GetCapabilitiesRef().GetValueIdForStringValue(GetFeatureIdRef(), sValue);
    SetValue(oValue, fSpecified);
    return oValue;
}

std::unique_ptr<AttributeValue> OptionFeatureRef::GetDefaultAttributeValue() const
{
    ValueId oValue;
    const bool fSpecified = GetDefaultValue(oValue, UNSUPPORTED_FEATURE_ACCEPT);
    auto poValue = std::make_unique<OptionValue>(oValue);
    poValue->SetIsSpecified(fSpecified);
    return poValue;
}

std::unique_ptr<CapabilitiesNode> OptionFeatureRef::GetCapabilities() const
{
    return std::make_unique<OptionCapability>(GetFeatureIdWithContextRef(), GetFeaturePoliciesRef(),
                                              GetCapabilitiesRef(), GetStateInfoManagerPtr());
}

std::unique_ptr<const OptionCapability> OptionFeatureRef::GetOptionCapabilities() const
{
    return std::make_unique<const OptionCapability>(GetFeatureIdWithContextRef(),
                                                    GetFeaturePoliciesRef(), GetCapabilitiesRef(),
                                                    GetStateInfoManagerPtr());
}

std::unique_ptr<FeatureRef> OptionFeatureRef::Clone() const
{
    return std::make_unique<OptionFeatureRef>(*this);
}
