// RangeOfDimensionFeatureRef: the reference to a range-of-dimensions setting.
#pragma once

#include "datamodel/featureref/featureref.h"
#include "datamodel/featureref/rangeofdimensioncapability.h"
#include "utilities/utilitiesdll/dimension.h"

#include <memory>

/// Without a value the default answers, then a supported feature's dimension
/// range, then default lengths.
class QDENGINE_API RangeOfDimensionFeatureRef final : public FeatureRef
{
public:
    // The path says which setting is meant, while the components are handed over separately, so
    // references to different settings can be built from the same components.
    RangeOfDimensionFeatureRef(const FeatureRefComponents& oComponents,
                               const FeatureIdWithContext& oPath);
    RangeOfDimensionFeatureRef(const RangeOfDimensionFeatureRef& oOther) = default;
    RangeOfDimensionFeatureRef& operator=(const RangeOfDimensionFeatureRef& oOther) = default;
    ~RangeOfDimensionFeatureRef() override = default;

    FeatureRefEnum GetFeatureRefType() const override
    {
        return FEATURE_REF_RANGE_OF_DIMENSION_FEATURE;
    }
    std::unique_ptr<CapabilitiesNode> GetCapabilities() const override;
    std::unique_ptr<AttributeValue> GetDefaultAttributeValue() const override;
    // Hands the copy back through the base pointer, so code that holds a FeatureRef can duplicate
    // it without knowing the concrete class; the caller owns the copy.
    std::unique_ptr<FeatureRef> Clone() const override;

    // Both bounds come back through the reference arguments, which leaves the return value free
    // for the flag.
    bool GetValue(Dimension& oLower, Dimension& oUpper, UnsupportedFeatureAssertEnum eAssert) const;
    bool GetDefaultValue(Dimension& oLower, Dimension& oUpper,
                         UnsupportedFeatureAssertEnum eAssert) const;
    void SetValue(const Dimension& oLower, const Dimension& oUpper);

    // Gives the concrete capability type, which spares the caller the cast that the base pointer
    // from GetCapabilities would need.
    std::unique_ptr<const RangeOfDimensionCapability> GetRangeOfDimensionCapabilities() const;
};
