// DimensionFeatureRef: the reference to a dimension setting.
#pragma once

#include "datamodel/featureref/featureref.h"
#include "datamodel/featureref/rangeofdimensioncapability.h"
#include "utilities/utilitiesdll/dimension.h"

#include <memory>

/// The reference to a dimension setting; without a default, a supported feature falls back to the
/// lower bound of its dimension range. `GetValue` fills `oValue` in every case and answers whether
/// it is specified: a stored value (its setting or a collection above it may be unspecified), else
/// the default (answered false). `SetValue` stores the value unchecked under one transaction.
class QDENGINE_API DimensionFeatureRef final : public FeatureRef
{
public:
    /// `ExceptionFeatureIsOfADifferentType` for a setting of another kind.
    DimensionFeatureRef(const FeatureRefComponents& oComponents, const FeatureIdWithContext& oPath);
    DimensionFeatureRef(const DimensionFeatureRef& oOther) = default;
    /// The path only.
    DimensionFeatureRef& operator=(const DimensionFeatureRef& oOther) = default;
    ~DimensionFeatureRef() override = default;

    FeatureRefEnum GetFeatureRefType() const override { return FEATURE_REF_DIMENSION_FEATURE; }
    std::unique_ptr<CapabilitiesNode> GetCapabilities() const override;
    /// The default as a new value whose specified flag is `GetDefaultValue`'s answer.
    std::unique_ptr<AttributeValue> GetDefaultAttributeValue() const override;
    std::unique_ptr<FeatureRef> Clone() const override;

    bool GetValue(Dimension& oValue, UnsupportedFeatureAssertEnum eAssert) const;
    bool GetDefaultValue(Dimension& oValue, UnsupportedFeatureAssertEnum eAssert) const;
    void SetValue(const Dimension& oValue);

    std::unique_ptr<const RangeOfDimensionCapability> GetRangeOfDimensionCapabilities() const;
};
