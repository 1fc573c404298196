// Fuzz target of the capabilities-document import: the input is a document as
// a printer, a capabilities cache or a stock file brings it, and the same bytes
// as a device-description answer to each kind of operation. Whatever it holds
// (broken XML, unknown groups and names, contexts that name themselves, deep
// nesting), an import either throws one of the system's exceptions or fills
// the model, whose capabilities are then fully populated; a model so filled
// always writes its documents, and what it writes reads again.
#include "datamodel/translators/vcaptranslator_testsupport.h"
#include "utilities/debuggingandexceptions/velkorexception.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

using namespace vcaptest;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* pbData, std::size_t nSize)
{
    const ByteBuffer oInput(pbData, pbData + nSize);
    const auto eContents =
        static_cast<VcapContentsOfInterestEnum>(EVCAP_DRIVER + static_cast<int>(nSize % 4));
    {
        Model oModel;
        try
        {
            oModel.m_oModel
                .CreateVcapTranslator(eContents, {}, ValueId(), DEFAULT_SETTINGS_STANDARD,
                                      EVCAP_FULLY_POPULATE_ON_IMPORT)
                ->ImportFromBuffer(oInput, E_EXTERNAL_DATA_MAY_BE_OLD_VERSION, E_ACTION_REPLACE);
        }
        catch (const VelkorException&)
        {
            return 0;
        }
        try
        {
            const std::string sWritten = oModel.Export(eContents);
            Model oAgain;
            oAgain.Import(eContents, sWritten, EVCAP_DO_NOT_FULLY_POPULATE_ON_IMPORT);
        }
        catch (const VelkorException&)
        {
            std::abort();
        }
    }
    // The same bytes as a device-description answer; failures are reported
    // by the model, never thrown.
    for (const tagValueEnum eOperation :
         {VAL_UNSPECIFIED, DataModelIds::VAL_10, DataModelIds::VAL_11})
    {
        Model oModel;
        oModel.m_oModel.ImportVsdfDocument(
            oInput, nSize % 2 == 0,
            nSize % 3 == 0 ? std::vector<CVString>{}
                           : std::vector<CVString>{u"copies-supported", u"sides"},
            ValueId(eOperation), E_EXTERNAL_DATA_MAY_BE_OLD_VERSION, E_ACTION_REPLACE);
    }
    return 0;
}
