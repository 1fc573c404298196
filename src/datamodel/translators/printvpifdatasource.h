// PrintVpifDataSource: keeps the job ticket of a print in step with the
// settings. Until the job-ticket document is built it supplies nothing.
#pragma once

#include "datamodel/handlers/featurehandlers.h"
#include "platform/exports.h"

class QDENGINE_API PrintVpifDataSource final : public InertDataSource
{
};
