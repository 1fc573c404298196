// IntegerFeatureRef: the reference to an integer setting (lengths in thousandths of a millimetre).
#pragma once

#include "datamodel/featureref/featureref.h"
#include "datamodel/featureref/rangecapability.h"
#include "utilities/utilitiesdll/dimension.h"

#include <memory>

/// The reference to an integer setting (lengths in thousandths of a millimetre); without a usable
/// default, a supported feature falls back to the value of its ranges nearest to 0. `GetValue`
/// fills `oValue` in every case and answers whether it is specified: a stored value (its setting or
/// a collection above it may be unspecified), else the default (answered false). `SetValue` stores
/// the value unchecked under one transaction.
class QDENGINE_API IntegerFeatureRef final : public FeatureRef
{
public:
    /// `ExceptionFeatureIsOfADifferentType` for a setting of another kind.
    IntegerFeatureRef(const FeatureRefComponents& oComponents, const FeatureIdWithContext& oPath);
    IntegerFeatureRef(const IntegerFeatureRef& oOther) = default;
    /// The path only.
    IntegerFeatureRef& operator=(const IntegerFeatureRef& oOther) = default;
    ~IntegerFeatureRef() override = default;

    FeatureRefEnum GetFeatureRefType() const override { return FEATURE_REF_INTEGER_FEATURE; }
    std::unique_ptr<CapabilitiesNode> GetCapabilities() const override;
    /// The default as a new value whose specified flag is `GetDefaultValue`'s answer.
    std::unique_ptr<AttributeValue> GetDefaultAttributeValue() const override;
    std::unique_ptr<FeatureRef> Clone() const override;

    bool GetValue(int& oValue, UnsupportedFeatureAssertEnum eAssert) const;
    bool GetDefaultValue(int& oValue, UnsupportedFeatureAssertEnum eAssert) const;
    void SetValue(int iValue);

    // The integer as a length in thousandths of a millimetre.
    bool GetDimensionValue(Dimension& oValue, UnsupportedFeatureAssertEnum eAssert) const;
    bool GetDefaultDimensionValue(Dimension& oValue, UnsupportedFeatureAssertEnum eAssert) const;
    /// Rounds to whole thousandths of a millimetre (0.5 up).
    void SetDimensionValue(const Dimension& oValue);

    std::unique_ptr<const RangeCapability> GetRangeCapabilities() const;
};
