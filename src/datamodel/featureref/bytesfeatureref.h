// BytesFeatureRef: the reference to a bytes setting.
#pragma once

#include "datamodel/featureref/featureref.h"
#include "datamodel/featureref/stringcapability.h"
#include "utilities/utilitiesdll/bytebuffer.h"

#include <memory>

/// The reference to a bytes setting; the fallback default is an empty buffer. `GetValue` fills
/// `oValue` in every case and answers whether it is specified: a stored value (its setting or a
/// collection above it may be unspecified), else the default (answered false). `SetValue` stores
/// the value unchecked under one transaction.
class QDENGINE_API BytesFeatureRef final : public FeatureRef
{
public:
    /// `ExceptionFeatureIsOfADifferentType` for a setting of another kind.
    BytesFeatureRef(const FeatureRefComponents& oComponents, const FeatureIdWithContext& oPath);
    BytesFeatureRef(const BytesFeatureRef& oOther) = default;
    /// The path only.
    BytesFeatureRef& operator=(const BytesFeatureRef& oOther) = default;
    ~BytesFeatureRef() override = default;

    FeatureRefEnum GetFeatureRefType() const override { return FEATURE_REF_BYTES_FEATURE; }
    std::unique_ptr<CapabilitiesNode> GetCapabilities() const override;
    /// The default as a new value whose specified flag is `GetDefaultValue`'s answer.
    std::unique_ptr<AttributeValue> GetDefaultAttributeValue() const override;
    std::unique_ptr<FeatureRef> Clone() const override;

    bool GetValue(ByteBuffer& oValue, UnsupportedFeatureAssertEnum eAssert) const;
    bool GetDefaultValue(ByteBuffer& oValue, UnsupportedFeatureAssertEnum eAssert) const;
    void SetValue(const ByteBuffer& oValue);

    std::unique_ptr<const StringCapability> GetStringCapabilities() const;
};
