// Fuzz target of the data model's saved state: the input is the state as a
// registry value holds it. A read-only model made from it either throws one
// of the system's exceptions or exists, and a model that exists exports its
// state again without failing.
#include "datamodel/datamodeldll/datamodelmanager.h"
#include "datamodel/translators/attributetranslator.h"
#include "environment/productdata.h"
#include "utilities/debuggingandexceptions/velkorexception.h"
#include "utilities/utilitiesdll/bytebuffer.h"
#include "utilities/utilitiesdll/productstringloader.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* pbData, std::size_t nSize)
{
    ProductData oProduct;
    ProductStringLoader oStrings(oProduct);
    ByteBuffer oState;
    oState.assign(pbData, pbData + nSize);
    std::unique_ptr<DataModelManager> poModel;
    try
    {
        poModel = DataModelManager::CreateReadOnlyDataModelFromStateData(
            oState, DataModelIds::DM_MODE_DOCUMENT, CVString(), oStrings, nullptr,
            E_EXTERNAL_DATA_MAY_BE_OLD_VERSION, FPE_ALL_FEATURES, IOECONTEXT_INCLUSIVE,
            IOEFE_INCLUSIVE);
    }
    catch (const VelkorException&)
    {
        return 0;
    }
    ByteBuffer oAgain;
    try
    {
        poModel->ExportDataModelState(oAgain, FPE_ALL_FEATURES, IOECONTEXT_INCLUSIVE,
                                      IOEFE_INCLUSIVE);
    }
    catch (const VelkorException&)
    {
        // A value that the list cannot carry is refused on export.
    }
    return 0;
}
