// The special-pages services (covers, inserts, exception pages) and their
// data source. Until their behaviour is built they hold the feature-reference
// components of the store they serve and supply nothing.
#pragma once

#include "datamodel/handlers/featurehandlers.h"
#include "datamodel/settings/featurerefcomponents.h"
#include "platform/exports.h"

class QDENGINE_API SpecialPagesServices
{
public:
    explicit SpecialPagesServices(const FeatureRefComponents& oComponents);
    const FeatureRefComponents& GetFeatureRefComponents() const { return m_oComponents; }

private:
    FeatureRefComponents m_oComponents;
};

class QDENGINE_API SpecialPagesDataSource final : public InertDataSource
{
};
