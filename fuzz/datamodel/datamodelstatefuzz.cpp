// Fuzz target of the data model's saved state: the input is the state as a
// registry value holds it (the corpus holds states the host's sample printer
// writes). Registry state is user-writable: a read-only model made from it,
// in each mode and from each source a caller uses, either throws one of the
// system's exceptions or exists, and a model that exists exports its state
// again; that state makes a model again, which exports its state too.
#include "datamodel/datamodeldll/datamodelmanager.h"
#include "datamodel/translators/attributetranslator.h"
#include "environment/productdata.h"
#include "utilities/debuggingandexceptions/velkorexception.h"
#include "utilities/utilitiesdll/bytebuffer.h"
#include "utilities/utilitiesdll/productstringloader.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>

namespace
{

struct Reading
{
    DataModelIds::DataModelModeEnum eMode;
    SourceOfTranslatorDataEnum eSource;
    FeaturesParticipatingInFormatEnum eChannel;
};

constexpr Reading s_aoReadings[] = {
    {DataModelIds::DM_MODE_DOCUMENT, E_EXTERNAL_DATA_MAY_BE_OLD_VERSION, FPE_ALL_FEATURES},
    {DataModelIds::DM_MODE_DOC_AND_DEVICE, E_INTERNAL_DATA_CURRENT_VERSION,
     FPE_DEFAULT_SETTINGS_DOCUMENT_FEATURES},
};

std::unique_ptr<DataModelManager> Make(const ByteBuffer& oState, const Reading& o,
                                       ProductStringLoader& oStrings)
{
    return DataModelManager::CreateReadOnlyDataModelFromStateData(
        oState, o.eMode, CVString(), oStrings, nullptr, o.eSource, o.eChannel, IOECONTEXT_INCLUSIVE,
        IOEFE_INCLUSIVE);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* pbData, std::size_t nSize)
{
    ProductData oProduct;
    ProductStringLoader oStrings(oProduct);
    const ByteBuffer oState(pbData, pbData + nSize);
    for (const Reading& o : s_aoReadings)
    {
        std::unique_ptr<DataModelManager> poModel;
        try
        {
            poModel = Make(oState, o, oStrings);
        }
        catch (const VelkorException&)
        {
            continue;
        }
        ByteBuffer oAgain;
        try
        {
            poModel->ExportDataModelState(oAgain, o.eChannel, IOECONTEXT_INCLUSIVE,
                                          IOEFE_INCLUSIVE);
        }
        catch (const VelkorException&)
        {
            // A value that the list cannot carry is refused on export.
            continue;
        }
        // What a model exported, a model reads, and exports unchanged.
        std::unique_ptr<DataModelManager> poSecond;
        try
        {
            poSecond = Make(oAgain, o, oStrings);
        }
        catch (const VelkorException&)
        {
            std::abort();
        }
        // (Its state need not be byte for byte the same: a model reading a
        // state may make settings that depend on the state's ones specified.)
        ByteBuffer oThird;
        poSecond->ExportDataModelState(oThird, o.eChannel, IOECONTEXT_INCLUSIVE, IOEFE_INCLUSIVE);
    }
    return 0;
}
