// StringFeatureRef: the reference to a string setting.
#pragma once

#include "datamodel/featureref/featureref.h"
#include "datamodel/featureref/stringcapability.h"

#include <memory>

/// The reference to a string setting; the fallback default is the empty text. `GetValue` fills
/// `oValue` in every case and answers whether it is specified: a stored value (its setting or a
/// collection above it may be unspecified), else the default (answered false). `SetValue` stores
/// the value unchecked under one transaction.
class QDENGINE_API StringFeatureRef final : public FeatureRef
{
public:
    /// `ExceptionFeatureIsOfADifferentType` for a setting of another kind.
    StringFeatureRef(const FeatureRefComponents& oComponents, const FeatureIdWithContext& oPath);
    StringFeatureRef(const StringFeatureRef& oOther) = default;
    /// The path only.
    StringFeatureRef& operator=(const StringFeatureRef& oOther) = default;
    ~StringFeatureRef() override = default;

    FeatureRefEnum GetFeatureRefType() const override { return FEATURE_REF_STRING_FEATURE; }
    std::unique_ptr<CapabilitiesNode> GetCapabilities() const override;
    /// The default as a new value whose specified flag is `GetDefaultValue`'s answer.
    std::unique_ptr<AttributeValue> GetDefaultAttributeValue() const override;
    std::unique_ptr<FeatureRef> Clone() const override;

    bool GetValue(CVString& oValue, UnsupportedFeatureAssertEnum eAssert) const;
    bool GetDefaultValue(CVString& oValue, UnsupportedFeatureAssertEnum eAssert) const;
    void SetValue(const CVString& sValue);

    std::unique_ptr<const StringCapability> GetStringCapabilities() const;
};
