// BenchDataModel: the current settings, defaults, capabilities and
// transactions of one data model, as the benchmarks of the settings store and
// the feature references need them, without the data model manager. It is the
// feature references' test model, so that benchmarks and tests measure and
// check one and the same assembly.
#pragma once

#include "datamodel/featureref/featureref_testsupport.h"

namespace bench
{

using namespace DataModelIds;
using BenchDataModel = TestDataModel;

}  // namespace bench
