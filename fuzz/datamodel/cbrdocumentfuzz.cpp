// Fuzz target of the context-based-restriction document on its way into a
// data model: the model's CBR service imports the input
// (`CbrServices::ImportCbrXmlData`, as `qdhost model --cbr FILE` does before
// the engine starts), then the engine starts and the settings change. A
// document the service refuses leaves the model as it was: nothing may end
// the process or leave as an exception.
#include "datamodel/cbrs/cbrservices.h"
#include "fuzzmodel.h"
#include "utilities/utilitiesdll/bytebuffer.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* pbData, std::size_t cbData)
{
    if (cbData > 1 << 18)
        return 0;
    ByteBuffer oDocument;
    oDocument.assign(pbData, pbData + cbData);
    fuzzmodel::Run([&](DataModelManager& oModel)
                   { oModel.GetCbrServices().ImportCbrXmlData(oDocument); });
    return 0;
}
