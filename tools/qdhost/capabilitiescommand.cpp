// The developer's command "capabilities": the sample printer's capabilities
// document (its capabilities and printer defaults) as the model writes it.
#include "datamodel/translators/vcaptranslator.h"
#include "qdhost/qdhost.h"
#include "utilities/utilitiesdll/bytebuffer.h"

#include <cstdio>
#include <exception>
#include <string>
#include <vector>

namespace qdhost
{

/// "qdhost capabilities [--plain]": the document on standard output,
/// pretty-printed unless "--plain".
int CommandCapabilities(const Options&, const std::vector<std::string>& vsArguments)
{
    bool fPretty = true;
    for (const std::string& s : vsArguments)
    {
        if (s != "--plain")
            return kExitUsage;
        fPretty = false;
    }
    try
    {
        SampleModel oSample;
        ByteBuffer oDocument;
        oSample.Get()
            .GetVcapTranslator(EVCAP_PRINTER)
            ->ExportToBuffer(oDocument, AttributeTranslatorForXml::E_RAW_XML_OUTPUT, fPretty);
        std::fwrite(oDocument.data(), 1, oDocument.size(), stdout);
        std::fputc('\n', stdout);
    }
    catch (const std::exception& o)
    {
        std::fprintf(stderr, "capabilities: %s\n", o.what());
        return kExitCall;
    }
    return kExitSuccess;
}

}  // namespace qdhost
