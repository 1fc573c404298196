// PrintWith: the data source that keeps the printer's list of stored jobs.
// Until the device link is built it keeps none.
#pragma once

#include "datamodel/handlers/featurehandlers.h"
#include "platform/exports.h"

class QDENGINE_API PrintWith final : public InertDataSource
{
};
