// featurepath: a feature and the path of a feature from their vocabulary
// numbers, for code that names features by number.
#pragma once

#include "datamodel/attributes/datamodelids.h"
#include "datamodel/attributes/featureid.h"
#include "datamodel/attributes/featureidwithcontext.h"

namespace featurepath
{

/// The feature of vocabulary number `iFeature` (no look-up).
inline FeatureId Feature(int iFeature)
{
    return FeatureId(static_cast<DataModelIds::tagFeatureEnum>(iFeature));
}

/// The path of feature `iFeature` directly below the job.
inline FeatureIdWithContext Path(int iFeature)
{
    return FeatureIdWithContext(Feature(iFeature));
}

}  // namespace featurepath
