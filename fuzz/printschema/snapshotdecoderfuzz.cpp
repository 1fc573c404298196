// Fuzz target of the snapshot decoder: the input is taken as the decoded
// DEVMODE (its private block located, checked, its records walked and
// rewritten) and, as text, as the Base64 value of a ticket's snapshot.
#include "filterpipeline/filterutilities/printschemadom.h"
#include "filterpipeline/filterutilities/printticketattributebytesreaderwriter.h"
#include "filterpipeline/filterutilities/printticketxmldocument.h"
#include "utilities/debuggingandexceptions/velkorexception.h"

#include <cstdint>
#include <string>

namespace
{

// The using-declaration makes the inherited method public here, so the target can hand it a
// property bag directly, with no ticket involved.
class Writer final : public PrintTicketAttributeBytesReaderWriter
{
public:
    using PrintTicketAttributeBytesReaderWriter::WritePersistedAttributesToDevmodePropertyBag;
};

// Keeps the input inside the Value element: '<' and '&' are escaped and bytes outside 0x20 to 0x7E
// are dropped, line breaks included, so no byte can open a tag or an entity. The text a<, a line
// feed and & becomes a&lt;&amp;.
std::string TicketWithSnapshot(const std::string& sText)
{
    std::string sEscaped;
    for (const char ch : sText)
    {
        if (ch == '<')
            sEscaped += "&lt;";
        else if (ch == '&')
            sEscaped += "&amp;";
        else if (static_cast<unsigned char>(ch) >= 0x20 && static_cast<unsigned char>(ch) < 0x7F)
            sEscaped += ch;
    }
    return "<psf:PrintTicket xmlns:psf=\"" + CVString(PrintSchema::FrameworkNamespaceUri).ToUtf8() +
           "\" xmlns:vk=\"" + CVString(PrintSchema::PrivateKeywordsNamespaceUri).ToUtf8() +
           "\"><psf:ParameterInit name=\"vk:PageDevmodeSnapshot\"><psf:Value>" + sEscaped +
           "</psf:Value></psf:ParameterInit></psf:PrintTicket>";
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* pbData, std::size_t cbData)
{
    const ByteBuffer oDevmode(pbData, static_cast<DWORD>(cbData));
    // The answer is dropped on purpose of coverage alone: the same bytes go to SetDevmode below
    // whether or not they are acceptable.
    PrintTicketAttributeBytesReaderWriter::IsAcceptableDevmode(oDevmode.data(), oDevmode.size());
    {
        Writer oWriter;
        oWriter.SetDevmode(oDevmode);
        oWriter.GetAttributeBytesIndexedListRef();
        // The bag is the first third of the input, so 10 bytes give 3 and fewer than 3 bytes give
        // an empty one.
        oWriter.WritePersistedAttributesToDevmodePropertyBag(
            ByteBuffer(pbData, static_cast<DWORD>(cbData / 3)));
        // Without this the next call could answer from the list built before the write.
        oWriter.ClearCachedIndexedList();
        oWriter.GetAttributeBytesIndexedListRef();
    }
    // The bytes go in as they are, not encoded first, so malformed Base64 reaches the decoder too.
    const std::string sXml = TicketWithSnapshot(std::string(pbData, pbData + cbData));
    std::shared_ptr<PrintSchemaDom> poDom =
        PrintSchemaDom::Load(reinterpret_cast<const BYTE*>(sXml.data()), sXml.size());
    if (poDom)
    {
        try
        {
            PrintTicketXmlDocument oTicket(poDom);
            ByteBuffer oRead;
            oTicket.GetDevmodeFromPrintTicket(oRead);
            PrintTicketAttributeBytesReaderWriter oReader(&oTicket, true);
            oReader.GetAttributeBytesIndexedListRef();
        }
        catch (const VelkorComException&)
        {
        }
    }
    return 0;
}
