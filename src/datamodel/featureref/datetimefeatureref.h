// DateTimeFeatureRef: the reference to a date-time setting.
#pragma once

#include "datamodel/featureref/booleancapability.h"
#include "datamodel/featureref/featureref.h"
#include "utilities/utilitiesdll/utctime.h"

#include <memory>

/// The reference to a date-time setting; the fallback default is today at midnight local time.
/// `GetValue` fills `oValue` in every case and answers whether it is specified: a stored value (its
/// setting or a collection above it may be unspecified), else the default
/// (answered false). `SetValue` stores the value unchecked under one
/// transaction.
class QDENGINE_API DateTimeFeatureRef final : public FeatureRef
{
public:
    /// `ExceptionFeatureIsOfADifferentType` for a setting of another kind.
    DateTimeFeatureRef(const FeatureRefComponents& oComponents, const FeatureIdWithContext& oPath);
    DateTimeFeatureRef(const DateTimeFeatureRef& oOther) = default;
    /// The path only.
    DateTimeFeatureRef& operator=(const DateTimeFeatureRef& oOther) = default;
    ~DateTimeFeatureRef() override = default;

    FeatureRefEnum GetFeatureRefType() const override { return FEATURE_REF_DATETIME_FEATURE; }
    std::unique_ptr<CapabilitiesNode> GetCapabilities() const override;
    /// The default as a new value whose specified flag is `GetDefaultValue`'s answer.
    std::unique_ptr<AttributeValue> GetDefaultAttributeValue() const override;
    std::unique_ptr<FeatureRef> Clone() const override;

    bool GetValue(UtcTime& oValue, UnsupportedFeatureAssertEnum eAssert) const;
    bool GetDefaultValue(UtcTime& oValue, UnsupportedFeatureAssertEnum eAssert) const;
    void SetValue(const UtcTime& oValue);

    std::unique_ptr<const BooleanCapability> GetBooleanCapabilities() const;
};
