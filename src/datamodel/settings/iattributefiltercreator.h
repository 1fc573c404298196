// IAttributeFilterCreator: makes the attribute filters that the settings
// store and the feature services ask for.
#pragma once

#include "datamodel/settings/featureservicesenums.h"
#include "datamodel/translators/attributefilter.h"

#include <memory>

/// Implemented by the data model. A request for channel 221 yields a
/// `CustomAttributeFilter`.
class IAttributeFilterCreator
{
public:
    virtual ~IAttributeFilterCreator() = default;
    /// A new filter of the channel, with the context and feature meanings.
    virtual std::unique_ptr<AttributeFilter> CreateAttributeFilter(
        FeaturesParticipatingInFormatEnum eChannel, IncludeOrExcludeContextsEnum eContexts,
        IncludeOrExcludeFeaturesEnum eFeatures) = 0;
};
