// The constraints of the watermark feature.
#include "complugins/watermark/watermarkverticalfeature.h"

void WatermarkVerticalFeature::AddWatermarkConstraints() {}

void WatermarkVerticalFeature::AddTypeConstraint() {}

void WatermarkVerticalFeature::RefreshTypeConditionValueSets() {}
