// RangeFeatureRef: the reference to a range-of-integers setting.
#pragma once

#include "datamodel/featureref/featureref.h"
#include "datamodel/featureref/rangecapability.h"

#include <memory>

/// The bounds are held in order by the store. Without a value the default
/// answers, then the first range of a supported feature's capability, then 0 and 0.
class QDENGINE_API RangeFeatureRef final : public FeatureRef
{
public:
    RangeFeatureRef(const FeatureRefComponents& oComponents, const FeatureIdWithContext& oPath);
    RangeFeatureRef(const RangeFeatureRef& oOther) = default;
    RangeFeatureRef& operator=(const RangeFeatureRef& oOther) = default;
    ~RangeFeatureRef() override = default;

    FeatureRefEnum GetFeatureRefType() const override { return FEATURE_REF_RANGE_FEATURE; }
    std::unique_ptr<CapabilitiesNode> GetCapabilities() const override;
    std::unique_ptr<AttributeValue> GetDefaultAttributeValue() const override;
    std::unique_ptr<FeatureRef> Clone() const override;

    bool GetValue(int& iLower, int& iUpper, UnsupportedFeatureAssertEnum eAssert) const;
    bool GetDefaultValue(int& iLower, int& iUpper, UnsupportedFeatureAssertEnum eAssert) const;
    void SetValue(int iLower, int iUpper);

    std::unique_ptr<const RangeCapability> GetRangeCapabilities() const;
};
