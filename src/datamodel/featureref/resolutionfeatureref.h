// ResolutionFeatureRef: the reference to a resolution setting.
#pragma once

#include "datamodel/attributes/resolution.h"
#include "datamodel/featureref/featureref.h"
#include "datamodel/featureref/resolutioncapability.h"

#include <memory>

/// Without a value the default answers, then the first resolution a
/// supported feature's capability lists, then 0, 0 and units 0.
class QDENGINE_API ResolutionFeatureRef final : public FeatureRef
{
public:
    ResolutionFeatureRef(const FeatureRefComponents& oComponents,
                         const FeatureIdWithContext& oPath);
    ResolutionFeatureRef(const ResolutionFeatureRef& oOther) = default;
    ResolutionFeatureRef& operator=(const ResolutionFeatureRef& oOther) = default;
    ~ResolutionFeatureRef() override = default;

    FeatureRefEnum GetFeatureRefType() const override { return FEATURE_REF_RESOLUTION_FEATURE; }
    std::unique_ptr<CapabilitiesNode> GetCapabilities() const override;
    std::unique_ptr<AttributeValue> GetDefaultAttributeValue() const override;
    std::unique_ptr<FeatureRef> Clone() const override;

    /// True only when the value and every collection above it are specified.
    bool GetValue(int& iCrossFeed, int& iFeed, int& iUnits,
                  UnsupportedFeatureAssertEnum eAssert) const;
    bool GetValue(Resolution& oValue, UnsupportedFeatureAssertEnum eAssert) const;
    bool GetDefaultValue(int& iCrossFeed, int& iFeed, int& iUnits,
                         UnsupportedFeatureAssertEnum eAssert) const;
    bool GetDefaultValue(Resolution& oValue, UnsupportedFeatureAssertEnum eAssert) const;
    void SetValue(const Resolution& oValue);
    void SetValue(int iCrossFeed, int iFeed, int iUnits);

    std::unique_ptr<const ResolutionCapability> GetResolutionCapabilities() const;
};
