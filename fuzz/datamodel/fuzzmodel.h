// The data model of the fuzz targets that reach it: the small printer of the
// translator tests (copies, sides, media-col with media-size-name), its
// constraint engine started only after the input joined it, then a few
// changes of the settings that run the constraints.
#pragma once

#include "datamodel/attributes/integervalue.h"
#include "datamodel/datamodeldll/datamodelmanager.h"
#include "datamodel/featureref/optionfeatureref.h"
#include "datamodel/translators/vcaptranslator_testsupport.h"

#include <functional>
#include <vector>

namespace fuzzmodel
{

using namespace vcaptest;

/// Makes the model, lets `fnImport` hand it the input before the engine
/// starts (as `qdhost model --constraints` and `--cbr` do), starts the engine
/// and changes sides, copies and the media size. Any exception that leaves
/// is a finding.
inline void Run(const std::function<void(DataModelManager&)>& fnImport)
{
    SmallPrinterSource oSource;
    Model oModel(true);
    std::vector<DataSource*> vpoSources{&oSource};
    oModel.m_oModel.PopulateFromSourceData(vpoSources, false);
    fnImport(oModel.m_oModel);
    oModel.m_oModel.FinishDeferredPopulation();
    for (const tagValueEnum eSides : {VAL_ONE_SIDED, VAL_TWO_SIDED_LONG, VAL_ONE_SIDED})
        oModel.m_oModel.GetOptionFeature(Path({FEAT_SIDES}))->SetValue(ValueId(eSides));
    oModel.m_oModel.GetCurrentSettingsRef().SetIntegerValue(Path({FEAT_COPIES}), 5);
    oModel.m_oModel.GetOptionFeature(Path({FEAT_MEDIA_COL, FEAT_MEDIA_SIZE_NAME}))
        ->SetValue(ValueId(VAL_NA_LETTER));
}

}  // namespace fuzzmodel
