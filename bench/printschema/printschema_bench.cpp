// The ticket's main road (load, bind, read an option and a scored property,
// take the DEVMODE snapshot out) against bare libxml2 doing the same parse and
// XPath queries with a prebound prefix, plus the snapshot write.
#include "common/xmlparseoptions.h"
#include "filterpipeline/filterutilities/printschema.h"
#include "filterpipeline/filterutilities/printschemadom.h"
#include "filterpipeline/filterutilities/printticketxmldocument.h"
#include "utilities/utilitiesdll/bytebuffer.h"

#include <benchmark/benchmark.h>
#include <libxml/parser.h>
#include <libxml/xpath.h>
#include <libxml/xpathInternals.h>

#include <cstring>
#include <string>

namespace
{

std::string Utf8(const char16_t* psz)
{
    return CVString(psz).ToUtf8();
}

ByteBuffer MakeDevmode()
{
    ByteBuffer oBytes(220 + 5980, 0);
    DEVMODEW oPublic{};
    oPublic.dmSize = 220;
    oPublic.dmDriverExtra = 5980;
    std::memcpy(oBytes.data(), &oPublic, sizeof oPublic);
    const std::uint16_t wOffset = 24;
    std::memcpy(oBytes.data() + 220 + 8, &wOffset, 2);
    const std::uint32_t auiHeader[4] = {5956, 0x564C4E31, 1, 5900};
    std::memcpy(oBytes.data() + 220 + 24, auiHeader, sizeof auiHeader);
    for (std::size_t i = 220 + 40; i < oBytes.size(); ++i)
        oBytes[i] = static_cast<BYTE>(i * 13);
    return oBytes;
}

// A ticket of about 30 features with a DEVMODE snapshot, as a driver writes it.
const std::string& TicketText()
{
    static const std::string s_sText = []
    {
        std::string sBody;
        for (int i = 0; i < 30; ++i)
            sBody += "<psf:Feature name=\"psk:Feature" + std::to_string(i) +
                     "\"><psf:Option name=\"psk:Option" + std::to_string(i) +
                     "\"><psf:ScoredProperty name=\"psk:Width\"><psf:Value "
                     "xsi:type=\"xsd:integer\">" +
                     std::to_string(1000 + i) +
                     "</psf:Value></psf:ScoredProperty></psf:Option>"
                     "</psf:Feature>";
        const ByteBuffer oDevmode = MakeDevmode();
        sBody +=
            "<psf:ParameterInit name=\"ns0001:PageDevmodeSnapshot\"><psf:Value "
            "xsi:type=\"xsd:string\">" +
            CVString::Base64EncodeBinaryData(oDevmode).ToUtf8() +
            "</psf:Value></psf:ParameterInit>";
        return "<?xml version=\"1.0\" encoding=\"UTF-8\"?><psf:PrintTicket version=\"1\" "
               "xmlns:psf=\"" +
               Utf8(PrintSchema::FrameworkNamespaceUri) + "\" xmlns:psk=\"" +
               Utf8(PrintSchema::KeywordsNamespaceUri) +
               "\" xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" "
               "xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\" xmlns:ns0001=\"" +
               Utf8(PrintSchema::PrivateKeywordsNamespaceUri) + "\">" + sBody +
               "</psf:PrintTicket>";
    }();
    return s_sText;
}

void BM_TicketReadThroughDocument(benchmark::State& oState)
{
    const std::string& sText = TicketText();
    for (auto _ : oState)
    {
        PrintTicketXmlDocument oTicket(
            PrintSchemaDom::Load(reinterpret_cast<const BYTE*>(sText.data()), sText.size()));
        CVString sOption;
        oTicket.GetFeatureOption(u"Feature17", &sOption);
        int iWidth = 0;
        oTicket.GetScoredPropertyValue(u"Feature23", u"Width", &iWidth);
        ByteBuffer oDevmode;
        oTicket.GetDevmodeFromPrintTicket(oDevmode);
        benchmark::DoNotOptimize(oDevmode.data());
        benchmark::DoNotOptimize(iWidth);
    }
}
BENCHMARK(BM_TicketReadThroughDocument);

// The peer: the same parse and the same three XPath queries in bare libxml2,
// the prefix bound once per document. It fetches the snapshot's text; the
// document road also decodes it, checks the private block, normalises the
// private prefix and drops white-space text, which the peer leaves out.
void BM_TicketReadBareLibxml2(benchmark::State& oState)
{
    const std::string& sText = TicketText();
    const std::string sFramework = Utf8(PrintSchema::FrameworkNamespaceUri);
    for (auto _ : oState)
    {
        xmlDocPtr pDoc = xmlReadMemory(sText.data(), static_cast<int>(sText.size()), nullptr,
                                       nullptr, xmlbench::kPrintSchemaParseOptions);
        xmlXPathContextPtr pContext = xmlXPathNewContext(pDoc);
        xmlXPathRegisterNs(pContext, BAD_CAST "psf", BAD_CAST sFramework.c_str());
        static const char* const s_apszQueries[] = {
            "//psf:Feature[@name = \"psk:Feature17\"]/psf:Option | "
            "//psf:Feature[@name = \"psk:Feature17\"]/psf:ScoredProperty[@name = "
            "\"psk:OptionName\"]/psf:Value",
            "//psf:Feature[@name = \"psk:Feature23\"]//psf:ScoredProperty[@name = "
            "\"psk:Width\"]/psf:Value",
            "//psf:ParameterInit[@name = \"ns0001:PageDevmodeSnapshot\"]/psf:Value",
        };
        for (const char* pszQuery : s_apszQueries)
        {
            xmlXPathObjectPtr pResult = xmlXPathEvalExpression(BAD_CAST pszQuery, pContext);
            if (pResult != nullptr && pResult->nodesetval != nullptr &&
                pResult->nodesetval->nodeNr > 0)
            {
                xmlChar* pszText = xmlNodeGetContent(pResult->nodesetval->nodeTab[0]);
                benchmark::DoNotOptimize(pszText);
                xmlFree(pszText);
            }
            xmlXPathFreeObject(pResult);
        }
        xmlXPathFreeContext(pContext);
        xmlFreeDoc(pDoc);
    }
}
BENCHMARK(BM_TicketReadBareLibxml2);

void BM_SnapshotWrite(benchmark::State& oState)
{
    const std::string& sText = TicketText();
    PrintTicketXmlDocument oTicket(
        PrintSchemaDom::Load(reinterpret_cast<const BYTE*>(sText.data()), sText.size()));
    const ByteBuffer oDevmode = MakeDevmode();
    for (auto _ : oState)
    {
        oTicket.AddOrReplacePageDevmodeSnapshotInPrintTicket(
            reinterpret_cast<const DEVMODEW*>(oDevmode.data()));
    }
}
BENCHMARK(BM_SnapshotWrite);

}  // namespace
