// Fuzz target of the job-ticket import: the input is a ticket file, imported
// into the sample printer's data model as the host's "ticket --import" does
// (the file channel of the model's job-ticket translator, from the file on
// the machine). Whatever the file holds (broken XML, unknown names and
// syntaxes, values of another kind, deep nesting, control characters), an
// import either throws one of the system's exceptions or fills the model; a
// model so filled always writes a ticket in both forms, the PJL form never
// holds a lone CR, a lone LF or an ESC, and the ticket written imports into a
// fresh model. The input's first line is also given to the date reader that
// the ticket's date values go through: a text it takes is a real date, and
// the date it gives is written and read back as the same instant.
#include "datamodel/translators/vpiftranslator.h"
#include "fuzzmachineroot.h"
#include "platform/files/fileoperations.h"
#include "qdhost/qdhost.h"
#include "utilities/debuggingandexceptions/velkorexception.h"
#include "utilities/utilitiesdll/bytebuffer.h"
#include "utilities/utilitiesdll/simplefile.h"
#include "utilities/utilitiesdll/utctime.h"
#include "utilities/utilitiesdll/vdatetime.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <ctime>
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

/// The date reader on the input's first line (at most 64 bytes, each as one
/// character): what it accepts is a date of the calendar, and what it gives
/// reads back unchanged.
void CheckDateReader(const std::uint8_t* pbData, std::size_t nSize)
{
    std::u16string sText;
    for (std::size_t i = 0; i < nSize && i < 64 && pbData[i] != '\n'; ++i)
        sText.push_back(static_cast<char16_t>(pbData[i]));
    std::tm tmOut{};
    bool bKnown = false;
    int iOffset = 0;
    if (!UtcTime::ConvertIso8601StringToTmStructInUtc(CVString(sText), tmOut, bKnown, iOffset,
                                                      true))
        return;
    if (tmOut.tm_mon < 0 || tmOut.tm_mon > 11 || tmOut.tm_mday < 1 ||
        tmOut.tm_mday > VDateTime::VDaysInMonth(tmOut.tm_year + 1900,
                                                static_cast<VLK_MONTH_ENUM>(tmOut.tm_mon + 1)) ||
        tmOut.tm_hour < 0 || tmOut.tm_hour > 23 || tmOut.tm_min < 0 || tmOut.tm_min > 59 ||
        tmOut.tm_sec < 0 || tmOut.tm_sec > 60)
        std::abort();
    std::tm tmAgain{};
    if (!UtcTime::ConvertIso8601StringToTmStructInUtc(UtcTime::BuildIso8601String(tmOut, 0, 0),
                                                      tmAgain, bKnown, iOffset, true) ||
        tmAgain.tm_year != tmOut.tm_year || tmAgain.tm_mon != tmOut.tm_mon ||
        tmAgain.tm_mday != tmOut.tm_mday || tmAgain.tm_hour != tmOut.tm_hour ||
        tmAgain.tm_min != tmOut.tm_min || tmAgain.tm_sec != tmOut.tm_sec)
        std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* pbData, std::size_t nSize)
{
    qdfuzz::EnsureMachineRoot("jobticket");
    CheckDateReader(pbData, nSize);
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
