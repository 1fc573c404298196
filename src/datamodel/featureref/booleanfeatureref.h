// BooleanFeatureRef: the reference to a Boolean setting.
#pragma once

#include "datamodel/featureref/booleancapability.h"
#include "datamodel/featureref/featureref.h"

#include <memory>

/// The reference to a Boolean setting; the fallback default is false. `GetValue` fills `oValue` in
/// every case and answers whether it is specified: a stored value (its
/// setting or a collection above it may be unspecified), else the default
/// (answered false). `SetValue` stores the value unchecked under one
/// transaction.
class QDENGINE_API BooleanFeatureRef final : public FeatureRef
{
public:
    /// `ExceptionFeatureIsOfADifferentType` for a setting of another kind.
    BooleanFeatureRef(const FeatureRefComponents& oComponents, const FeatureIdWithContext& oPath);
    BooleanFeatureRef(const BooleanFeatureRef& oOther) = default;
    /// The path only.
    BooleanFeatureRef& operator=(const BooleanFeatureRef& oOther) = default;
    ~BooleanFeatureRef() override = default;

    FeatureRefEnum GetFeatureRefType() const override { return FEATURE_REF_BOOLEAN_FEATURE; }
    std::unique_ptr<CapabilitiesNode> GetCapabilities() const override;
    /// The default as a new value whose specified flag is `GetDefaultValue`'s answer.
    std::unique_ptr<AttributeValue> GetDefaultAttributeValue() const override;
    std::unique_ptr<FeatureRef> Clone() const override;

    bool GetValue(bool& oValue, UnsupportedFeatureAssertEnum eAssert) const;
    bool GetDefaultValue(bool& oValue, UnsupportedFeatureAssertEnum eAssert) const;
    void SetValue(bool fValue);

    std::unique_ptr<const BooleanCapability> GetBooleanCapabilities() const;
};
