// IDefaultValuesProvider: the source of the initial value of a setting that
// is being created.
#pragma once

#include <memory>

class AttributeValue;
class FeatureIdWithContext;

/// Implemented by the data-model feature services.
class IDefaultValuesProvider
{
public:
    virtual ~IDefaultValuesProvider() = default;
    /// The feature's default as an owned value; null when there is none.
    virtual std::unique_ptr<AttributeValue> GetFeatureDefaultAttributeValue(
        const FeatureIdWithContext& oPath) = 0;
};
