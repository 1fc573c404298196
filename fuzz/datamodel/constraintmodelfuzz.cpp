// Fuzz target of constraint files on their way into a data model: the input
// is a file that the model imports before its engine starts, as
// `qdhost model --constraints FILE` does, then the engine starts and the
// settings change. A relationship the engine cannot hold costs only itself:
// nothing may end the process or leave as an exception.
#include "../constraints/fuzzinputfile.h"
#include "fuzzmodel.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* pbData, std::size_t cbData)
{
    if (cbData > 1 << 18)
        return 0;
    const std::u16string& sPath = fuzzinput::WriteInput(pbData, cbData);
    fuzzmodel::Run([&](DataModelManager& oModel) { oModel.ImportXmlConstraints(CVString(sPath)); });
    return 0;
}
