// The context-based restrictions: their data source and services. Until
// their behaviour is built the source supplies nothing and the services
// accept no document.
#pragma once

#include "datamodel/handlers/featurehandlers.h"
#include "platform/exports.h"

class QDENGINE_API CbrDataSource final : public InertDataSource
{
};

class QDENGINE_API CbrServices
{
public:
    explicit CbrServices(CbrDataSource& oSource);
    CbrDataSource& GetDataSource() const { return *m_poSource; }

private:
    CbrDataSource* m_poSource;
};
