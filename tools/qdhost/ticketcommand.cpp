// The developer's command "ticket": the sample printer's job ticket written,
// or a ticket file read into its model.
#include "datamodel/settings/masssetscope.h"
#include "datamodel/translators/vpiftranslator.h"
#include "qdhost/inputfile.h"
#include "qdhost/qdhost.h"
#include "qdhost/terminaltext.h"
#include "utilities/debuggingandexceptions/velkorexception.h"
#include "utilities/utilitiesdll/bytebuffer.h"
#include "utilities/xmlparser/microsoftxmlparser.h"
#include "utilities/xmlparser/xmldomelement.h"
#include "utilities/xmlparser/xmldomnode.h"

#include <cerrno>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace qdhost
{
namespace
{

using namespace DataModelIds;

/// A ticket file larger than this is refused before it is parsed: a job
/// ticket is a few kilobytes, and a device or a runaway file would otherwise
/// be read whole into memory.
constexpr std::size_t kMaxTicketFileBytes = std::size_t{16} * 1024 * 1024;

struct TicketRequest
{
    bool fPjl = false;
    bool fPretty = false;
    std::optional<std::string> osImport;
};

/// The arguments after "ticket": "--pjl" (also "pjl") and "--pretty" in any
/// order, or "--import FILE" alone. Empty when they are not such a form.
std::optional<TicketRequest> ParseTicketArguments(const std::vector<std::string>& vsArguments)
{
    TicketRequest oRequest;
    for (std::size_t u = 0; u < vsArguments.size(); ++u)
    {
        const std::string& s = vsArguments[u];
        if (s == "--pjl" || s == "pjl")
            oRequest.fPjl = true;
        else if (s == "--pretty")
            oRequest.fPretty = true;
        else if (s == "--import" && u + 1 < vsArguments.size() && !oRequest.osImport)
            oRequest.osImport = vsArguments[++u];
        else
            return std::nullopt;
    }
    if (oRequest.osImport && (oRequest.fPjl || oRequest.fPretty))
        return std::nullopt;
    return oRequest;
}

/// Writes the sample printer's job ticket to standard output, byte for byte
/// as the translator made it: the document as a ticket file holds it (the
/// file channel, which never carries a job's passwords), or with `fPjl` the
/// PJL comment lines the print stream carries (the print channel).
int WriteTicket(bool fPjl, bool fPretty)
{
    SampleModel oSample;
    const std::unique_ptr<VpifTranslator> poTicket =
        oSample.Get().GetVpifTranslator(fPjl ? FPE_VPIF_PRINT_FEATURES : FPE_VPIF_FILE_FEATURES);
    if (poTicket == nullptr)
    {
        std::fprintf(stderr, "qdhost: ticket: no job-ticket translator\n");
        return kExitCall;
    }
    ByteBuffer oTicket;
    try
    {
        poTicket->ExportToBuffer(
            oTicket,
            fPjl ? AttributeTranslatorForXml::E_EACH_LINE_STARTS_WITH_VCPT_PJL_COMMENT
                 : AttributeTranslatorForXml::E_RAW_XML_OUTPUT,
            fPretty);
    }
    catch (const VpifParseException& o)
    {
        std::fprintf(stderr, "qdhost: ticket: the job-ticket translator failed: code %d %s\n",
                     static_cast<int>(o.GetCode()), Text(o.GetCodeString()).c_str());
        return kExitTicket;
    }
    if (std::fwrite(oTicket.data(), 1, oTicket.size(), stdout) != oTicket.size() ||
        std::fflush(stdout) != 0)
    {
        std::fprintf(stderr, "qdhost: ticket: cannot write to standard output: %s\n",
                     std::strerror(errno));
        return kExitTicket;
    }
    return kExitSuccess;
}

/// The name of the root element of a well-formed document; empty when the
/// bytes do not parse, which the translator then reports itself.
CVString RootElementName(const ByteBuffer& oTicket)
{
    try
    {
        MicrosoftXmlParser oParser{CVString(), false};
        ByteBuffer oCopy(oTicket);
        oParser.parse(oCopy.data(), static_cast<ULONG>(oCopy.size()));
        const std::unique_ptr<XmlDomDocument> poDocument = oParser.getDocument();
        const std::unique_ptr<XmlDomElement> poRoot = poDocument->getDocumentElement();
        if (!poRoot->isValid())
            return CVString();
        return poRoot->getAsNode()->getNodeName();
    }
    catch (const std::exception&)
    {
        return CVString();
    }
}

/// Reads a ticket file into the sample printer's model through the job-ticket
/// translator (the file channel), then lists the settings as "model" does. A
/// well-formed document whose root is not the ticket's "vpif" is refused: the
/// translator would import nothing from it and say nothing.
int ImportTicket(const std::string& sPath)
{
    std::string sText;
    if (const int iExit = ReadInputFile("ticket", "--import", sPath, sText); iExit != kExitDone)
        return iExit;
    if (sText.size() > kMaxTicketFileBytes)
        return ReportError(kExitTicket, "ticket",
                           "--import " + PrintableName(sPath) + ": larger than " +
                               std::to_string(kMaxTicketFileBytes) + " bytes");
    const ByteBuffer oTicket(sText.begin(), sText.end());
    const CVString sRoot = RootElementName(oTicket);
    if (!sRoot.IsEmpty() && sRoot.Compare(u"vpif") != 0)
    {
        return ReportError(kExitTicket, "ticket",
                           "--import " + PrintableName(sPath) +
                               ": the file is no job ticket: its root element is <" +
                               TerminalText(sRoot.GetView()) + ">, not <vpif>");
    }
    SampleModel oSample;
    DataModelManager& oModel = oSample.Get();
    const std::unique_ptr<VpifTranslator> poTicket =
        oModel.GetVpifTranslator(FPE_VPIF_FILE_FEATURES);
    if (poTicket == nullptr)
    {
        std::fprintf(stderr, "qdhost: ticket: no job-ticket translator\n");
        return kExitCall;
    }
    try
    {
        // As the driver reads a ticket: inside one mass set, whose end hands
        // the import's changes to the observers, so that the constraints
        // and the feature handlers have run before the settings are listed.
        MassSetScope oMassSet(oModel);
        poTicket->ImportFromBuffer(oTicket, E_EXTERNAL_DATA_MAY_BE_OLD_VERSION, E_ACTION_REPLACE);
        oMassSet.End();
    }
    catch (const VpifParseException& o)
    {
        // The translator's code says only that the parse failed: the XML
        // parser's line and reason say where and why, as for the other XML
        // files the host is given.
        const std::string sWhere = XmlDocumentProblem(sText, nullptr);
        return ReportError(kExitTicket, "ticket",
                           "--import " + PrintableName(sPath) +
                               ": the job-ticket translator refused the file: code " +
                               std::to_string(static_cast<int>(o.GetCode())) + " " +
                               Text(o.GetCodeString()) +
                               (sWhere.empty() ? std::string() : " (" + sWhere + ")"));
    }
    try
    {
        PrintSettings(oModel, "model of Velkor Sample Printer with the ticket " + sPath);
    }
    catch (const std::exception& o)
    {
        return ReportError(
            kExitTicket, "ticket",
            "--import " + PrintableName(sPath) + ": cannot list the settings: " + o.what());
    }
    return kExitSuccess;
}

}  // namespace

int CommandTicket(const Options&, const std::vector<std::string>& vsArguments)
{
    const std::optional<TicketRequest> oRequest = ParseTicketArguments(vsArguments);
    if (!oRequest)
        return kExitUsage;
    return oRequest->osImport ? ImportTicket(*oRequest->osImport)
                              : WriteTicket(oRequest->fPjl, oRequest->fPretty);
}

}  // namespace qdhost
