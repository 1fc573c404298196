// Fuzz target of the job-ticket import: the input is a ticket file, imported
// into the sample printer's data model as the host's "ticket --import" does
// (the file channel of the model's job-ticket translator, from the file on
// the machine). Whatever the file holds (broken XML, unknown names and
// syntaxes, values of another kind, deep nesting, control characters), an
// import either throws one of the system's exceptions or fills the model; a
// model so filled always writes a ticket in both forms, the PJL form never
// holds a lone CR, a lone LF or an ESC, and the ticket written imports into a
// fresh model.
#include "datamodel/translators/vpiftranslator.h"
#include "fuzzmachineroot.h"
#include "platform/files/fileoperations.h"
#include "qdhost/qdhost.h"
#include "utilities/debuggingandexceptions/velkorexception.h"
#include "utilities/utilitiesdll/bytebuffer.h"
#include "utilities/utilitiesdll/simplefile.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>

namespace
{

const CVString kTicketFile(u"C:\\ProgramData\\TicketFuzz\\ticket.xml");

/// Whether a PJL form holds a byte that would end a line or leave the comment.
bool HasStrayControl(const ByteBuffer& o)
{
    for (std::size_t i = 0; i < o.size(); ++i)
    {
        if (o[i] == 0x1B)
            return true;
        if (o[i] == '\r' && (i + 1 >= o.size() || o[i + 1] != '\n'))
            return true;
        if (o[i] == '\n' && (i == 0 || o[i - 1] != '\r'))
            return true;
    }
    return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* pbData, std::size_t nSize)
{
    qdfuzz::EnsureMachineRoot("jobticket");
    static const bool s_fFolder =
        platform::CreateDirectoryTree(u"C:\\ProgramData\\TicketFuzz") == ERROR_SUCCESS;
    if (!s_fFolder)
        std::abort();
    SimpleFile(kTicketFile, kCharacterEncodingAsStored)
        .WriteTheFile(ByteBuffer(pbData, pbData + nSize), kFileAttributeActionNone);

    qdhost::SampleModel oSample;
    DataModelManager& oModel = oSample.Get();
    try
    {
        oModel.GetVpifTranslator(FPE_VPIF_FILE_FEATURES)
            ->ImportFile(kTicketFile, E_EXTERNAL_DATA_MAY_BE_OLD_VERSION, E_ACTION_REPLACE);
    }
    catch (const VelkorException&)
    {
        return 0;
    }
    // What an import put into the model can always be written and read again.
    try
    {
        for (const auto eChannel : {FPE_VPIF_FILE_FEATURES, FPE_VPIF_PRINT_FEATURES})
        {
            const std::unique_ptr<VpifTranslator> poWriter = oModel.GetVpifTranslator(eChannel);
            ByteBuffer oPjl;
            poWriter->ExportToBuffer(
                oPjl, AttributeTranslatorForXml::E_EACH_LINE_STARTS_WITH_VCPT_PJL_COMMENT,
                nSize % 2 == 0);
            if (HasStrayControl(oPjl))
                std::abort();
            ByteBuffer oRaw;
            poWriter->ExportToBuffer(oRaw, AttributeTranslatorForXml::E_RAW_XML_OUTPUT, true);
            qdhost::SampleModel oAgain;
            oAgain.Get()
                .GetVpifTranslator(FPE_VPIF_FILE_FEATURES)
                ->ImportFromBuffer(oRaw, E_INTERNAL_DATA_CURRENT_VERSION, E_ACTION_REPLACE);
        }
    }
    catch (const VelkorException&)
    {
        std::abort();
    }
    return 0;
}
