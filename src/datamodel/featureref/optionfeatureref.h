// OptionFeatureRef: the reference to an option setting, the most used part of
// the data model's interface.
#pragma once

#include "datamodel/attributes/valueid.h"
#include "datamodel/featureref/featureref.h"
#include "datamodel/featureref/optioncapability.h"

#include <memory>

/// The reference to an option setting (also to a setting of unspecified or
/// page-size syntax, and to a wildcard). Reads never throw: a value the
/// store does not hold is replaced by the default, the default by the first
/// supported option, and that by the unset value 5001.
class QDENGINE_API OptionFeatureRef final : public FeatureRef
{
public:
    /// `ExceptionFeatureIsOfADifferentType` for a setting of another kind.
    OptionFeatureRef(const FeatureRefComponents& oComponents, const FeatureIdWithContext& oPath);
    OptionFeatureRef(const OptionFeatureRef& oOther) = default;
    OptionFeatureRef& operator=(const OptionFeatureRef& oOther) = default;
    ~OptionFeatureRef() override = default;

    FeatureRefEnum GetFeatureRefType() const override { return FEATURE_REF_OPTION_FEATURE; }
    std::unique_ptr<CapabilitiesNode> GetCapabilities() const override;
    std::unique_ptr<AttributeValue> GetDefaultAttributeValue() const override;
    std::unique_ptr<FeatureRef> Clone() const override;

    /// Fills `oValue` in every case; answers whether it is specified.
    bool GetValue(ValueId& oValue, UnsupportedFeatureAssertEnum eAssert) const;
    /// The specified value, else 5001.
    ValueId GetValue() const;
    bool GetDefaultValue(ValueId& oValue, UnsupportedFeatureAssertEnum eAssert) const;
    /// The default's value (or element 0 of a default list), else 5001; no
    /// capability fallback.
    ValueId GetDefaultValue() const;
    /// The value the setting holds, specified or not; without one its
    /// default's value, else 5001. Unlike `GetValue` (ValueId&, ...), never
    /// the first supported value: 5001 tells that nothing was set.
    ValueId GetOwnOrDefaultValue() const;
    /// The third argument has no effect.
    void SetValue(const ValueId& oValue, bool fSpecified = true, bool fFlag = true);
    /// The value of the feature named `sValue` (made at run time where the
    /// feature allows it), stored as `SetValue` does; answers the value.
    ValueId SetValue(const CVString& sValue, bool fSpecified);

    std::unique_ptr<const OptionCapability> GetOptionCapabilities() const;
};
