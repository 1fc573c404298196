// The context-based restrictions as the data model holds them: the data
// source of their job features and the services that import them.
#pragma once

#include "datamodel/cbrs/cbrdatasource.h"
#include "datamodel/cbrs/cbrservices.h"
