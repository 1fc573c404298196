// Loading a device-status answer of about 100 KB and walking it with the DOM's
// recursive search, against its peer: libxml2's own xmlReadMemory and a walk
// of the tree it builds. The search looks for a name that is not there, so
// that it visits every element, as the peer's walk does.
#include "common/xmlparseoptions.h"
#include "utilities/utilitiesdll/cvstring.h"
#include "utilities/xmlparser/blockxmlparser.h"
#include "utilities/xmlparser/microsoftxmlparser.h"
#include "utilities/xmlparser/xmldomdocument.h"
#include "utilities/xmlparser/xmldomelement.h"
#include "utilities/xmlparser/xmldomnode.h"

#include <benchmark/benchmark.h>
#include <libxml/parser.h>
#include <libxml/tree.h>

#include <map>
#include <memory>
#include <string>

namespace
{

// An answer of the shape the device status service gives: trays, supplies and
// jobs, indented, with attributes and text in most elements.
const std::string& GetDocument()
{
    static const std::string s_sDocument = []
    {
        std::string s =
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<device-status "
            "xmlns:v=\"urn:example:device\" version=\"2.1\">\n";
        s += "  <trays>\n";
        for (int i = 0; i < 40; ++i)
        {
            const std::string sId = std::to_string(i);
            s += "    <tray id=\"" + sId + "\" name=\"Tray " + sId + "\">\n";
            s += "      <media-type>plain</media-type>\n      <media-size>iso_a4_210x297mm"
                 "</media-size>\n      <level unit=\"percent\">" +
                 std::to_string(i * 7 % 100) + "</level>\n      <v:state>ready</v:state>\n";
            s += "    </tray>\n";
        }
        s += "  </trays>\n  <supplies>\n";
        for (int i = 0; i < 60; ++i)
            s += "    <supply kind=\"toner\" color=\"c" + std::to_string(i % 4) + "\"><remaining>" +
                 std::to_string(i) + "</remaining><serial>SN-" + std::to_string(100000 + i) +
                 "</serial></supply>\n";
        s += "  </supplies>\n  <jobs>\n";
        for (int i = 0; s.size() < 100 * 1024 - 200; ++i)
        {
            const std::string sId = std::to_string(1000 + i);
            s += "    <job id=\"" + sId + "\">\n      <name>Quarterly report " + sId +
                 ".pdf</name>\n      <owner>user" + std::to_string(i % 17) +
                 "</owner>\n      <state reason=\"none\">completed</state>\n"
                 "      <pages>" +
                 std::to_string(i % 40 + 1) + "</pages>\n    </job>\n";
        }
        s += "  </jobs>\n</device-status>\n";
        return s;
    }();
    return s_sDocument;
}

void BM_MicrosoftXmlParserParseAndRecursiveSearch(benchmark::State& oState)
{
    std::string sBytes = GetDocument();
    const CVString sMissing(u"not-present");
    for (auto _ : oState)
    {
        MicrosoftXmlParser oParser(CVString(u"device status"), false);
        oParser.parse(reinterpret_cast<unsigned char*>(sBytes.data()),
                      static_cast<ULONG>(sBytes.size()));
        const std::unique_ptr<XmlDomNode> poRoot =
            oParser.getDocument()->getDocumentElement()->getAsNode();
        const std::unique_ptr<XmlDomNode> poFound =
            poRoot->FindNamedChildElementNodeRecursive(sMissing, 0);
        benchmark::DoNotOptimize(poFound->isValid());
    }
    oState.SetBytesProcessed(static_cast<std::int64_t>(oState.iterations()) *
                             static_cast<std::int64_t>(sBytes.size()));
}
BENCHMARK(BM_MicrosoftXmlParserParseAndRecursiveSearch);

// The peer: the same search done on libxml2's tree by hand.
const xmlNode* FindElement(const xmlNode* pParent, const xmlChar* pszName)
{
    for (const xmlNode* pChild = pParent->children; pChild != nullptr; pChild = pChild->next)
    {
        if (pChild->type != XML_ELEMENT_NODE)
            continue;
        if (xmlStrEqual(pChild->name, pszName))
            return pChild;
        if (pChild->children != nullptr)
        {
            if (const xmlNode* pFound = FindElement(pChild, pszName))
                return pFound;
        }
    }
    return nullptr;
}

void BM_LibXml2ReadMemoryAndTreeWalk(benchmark::State& oState)
{
    const std::string& sBytes = GetDocument();
    for (auto _ : oState)
    {
        xmlDocPtr pDoc = xmlReadMemory(sBytes.data(), static_cast<int>(sBytes.size()), nullptr,
                                       nullptr, xmlbench::kDocumentParseOptions);
        const xmlNode* pFound = FindElement(xmlDocGetRootElement(pDoc), BAD_CAST "not-present");
        benchmark::DoNotOptimize(pFound);
        xmlFreeDoc(pDoc);
    }
    oState.SetBytesProcessed(static_cast<std::int64_t>(oState.iterations()) *
                             static_cast<std::int64_t>(sBytes.size()));
}
BENCHMARK(BM_LibXml2ReadMemoryAndTreeWalk);

// Nested entities referenced `cReferences` times: each reference expands to
// an element holding two copies of another entity of five references, so the
// tree grows with the references; 9,000 stay under the guard's 10,000.
const std::string& GetEntityDocument(int cReferences)
{
    static std::map<int, std::string> s_mDocuments;
    std::string& rs = s_mDocuments[cReferences];
    if (rs.empty())
    {
        rs = "<!DOCTYPE r [<!ENTITY a 'x'><!ENTITY b '<b>pppppppppp&a;&a;&a;&a;&a;</b>'>"
             "<!ENTITY c '<c>pppppppppp&b;&b;</c>'>]><r>";
        for (int i = 0; i < cReferences; ++i)
            rs += "&c;";
        rs += "</r>";
    }
    return rs;
}

template <typename Make>
void ParseEntityDocument(benchmark::State& oState, Make&& fnMake)
{
    std::string sBytes = GetEntityDocument(static_cast<int>(oState.range(0)));
    for (auto _ : oState)
    {
        const std::unique_ptr<VelkorXmlParser> poParser = fnMake();
        poParser->parse(reinterpret_cast<unsigned char*>(sBytes.data()),
                        static_cast<ULONG>(sBytes.size()));
        benchmark::DoNotOptimize(poParser->getDocument()->getDocumentElement()->isValid());
    }
    oState.SetItemsProcessed(static_cast<std::int64_t>(oState.iterations()) * oState.range(0));
}

// The block tree, which plays the events of an entity's first parse.
void BM_BlockTreeNestedEntities(benchmark::State& oState)
{
    ParseEntityDocument(oState,
                        [] { return std::make_unique<BlockXmlParser>(CVString(u"entities")); });
}
BENCHMARK(BM_BlockTreeNestedEntities)->Arg(90)->Arg(900)->Arg(9000);

// libxml2's tree, which copies the nodes of an entity's first parse.
void BM_Libxml2TreeNestedEntities(benchmark::State& oState)
{
    ParseEntityDocument(
        oState, [] { return std::make_unique<MicrosoftXmlParser>(CVString(u"entities"), false); });
}
BENCHMARK(BM_Libxml2TreeNestedEntities)->Arg(90)->Arg(900)->Arg(9000);

}  // namespace
