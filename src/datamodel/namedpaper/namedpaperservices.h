// The named-paper services (the printer's and the user's paper stocks). Until
// their behaviour is built they hold the feature-reference components only.
#pragma once

#include "datamodel/settings/featurerefcomponents.h"
#include "platform/exports.h"

class QDENGINE_API NamedPaperServices
{
public:
    explicit NamedPaperServices(const FeatureRefComponents& oComponents);
    const FeatureRefComponents& GetFeatureRefComponents() const { return m_oComponents; }

private:
    FeatureRefComponents m_oComponents;
};
