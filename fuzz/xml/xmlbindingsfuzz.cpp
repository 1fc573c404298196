// Fuzz target of the two trees of the XML parser: every input is loaded into
// libxml2's tree (`MicrosoftXmlParser`) and into the block tree
// (`BlockXmlParser`). Both must accept or refuse it alike, give the same
// canonical dump and the same text of every element, and after the same
// changes (copies, moves, a node put between an element and its children,
// attributes and values set) the same dump again and the same refusals.
#include "fuzzsupport.h"
#include "utilities/debuggingandexceptions/velkorexception.h"
#include "utilities/utilitiesdll/cvstring.h"
#include "utilities/xmlparser/blockxmlparser.h"
#include "utilities/xmlparser/comerror.h"
#include "utilities/xmlparser/microsoftxmlparser.h"
#include "utilities/xmlparser/xmldomdocument.h"
#include "utilities/xmlparser/xmldomdump.h"
#include "utilities/xmlparser/xmldomelement.h"
#include "utilities/xmlparser/xmldomnamednodemap.h"
#include "utilities/xmlparser/xmldomnode.h"

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace
{

// The text of every element below `oNode` as its value is read, in
// document order.
void AppendElementTexts(const XmlDomNode& oNode, std::string& sLog)
{
    for (std::unique_ptr<XmlDomNode> poChild = oNode.getFirstChild(); poChild->isValid();
         poChild = poChild->getNextSibling())
    {
        if (!poChild->isElement())
            continue;
        std::string sScratch;
        std::string_view sText;
        const bool fFound = poChild->GetElementTextUtf8(sText, sScratch);
        sLog += (fFound ? "text " : "none ") + std::string(sText) + '\n';
        AppendElementTexts(*poChild, sLog);
    }
}

// The parse code (0: loaded), the dump and the elements' texts.
std::string Load(VelkorXmlParser& oParser, const std::uint8_t* pbData, std::size_t cbData)
{
    std::vector<unsigned char> vbCopy(pbData, pbData + cbData);
    try
    {
        oParser.parse(vbCopy.data(), static_cast<ULONG>(vbCopy.size()));
        std::string sLog = "0\n" + DumpXmlDomDocument(*oParser.getDocument());
        const std::unique_ptr<XmlDomElement> poRoot = oParser.getDocument()->getDocumentElement();
        if (poRoot->isValid())
        {
            const std::unique_ptr<XmlDomNode> poNode = poRoot->getAsNode();
            std::string sScratch;
            std::string_view sText;
            sLog += (poNode->GetElementTextUtf8(sText, sScratch) ? "text " : "none ") +
                    std::string(sText) + '\n';
            AppendElementTexts(*poNode, sLog);
        }
        return sLog;
    }
    catch (const VpifParseException& e)
    {
        return std::to_string(static_cast<int>(e.GetCode()));
    }
}

// One change, with what it answered.
template <typename Change>
void Step(std::string& sLog, Change&& fnChange)
{
    try
    {
        fnChange();
        sLog += "ok\n";
    }
    catch (const ComError& e)
    {
        sLog += "error " + std::to_string(e.Error()) + '\n';
    }
}

std::string Change(VelkorXmlParser& oParser)
{
    std::string sLog;
    const std::unique_ptr<XmlDomDocument> poDocument = oParser.getDocument();
    const std::unique_ptr<XmlDomNode> poRoot = poDocument->getDocumentElement()->getAsNode();
    const std::unique_ptr<XmlDomNode> poFirst = poRoot->getFirstChild();
    if (poFirst->isValid())
    {
        Step(sLog, [&] { sLog += DumpXmlDomNode(*poFirst->cloneNode(true)); });
        Step(sLog, [&] { sLog += DumpXmlDomNode(*poFirst->cloneNode(false)); });
        Step(sLog, [&] { sLog += DumpXmlDomNode(*poRoot->removeChild(*poFirst)); });
        const std::unique_ptr<XmlDomNode> poLast = poRoot->getFirstChild();
        if (poLast->isValid())
            Step(sLog, [&] { poLast->appendChild(*poFirst); });
        Step(sLog, [&] { poRoot->appendChild(*poFirst); });
        Step(sLog, [&] { poFirst->setNodeValue(CVString(u"v")); });
    }
    Step(sLog, [&] { poRoot->appendChild(*poRoot->cloneNode(true)); });
    const std::unique_ptr<XmlDomNamedNodeMap> poAttributes = poRoot->getAttributes();
    for (LONG l = 0; l < poAttributes->getLength(); ++l)
    {
        const CVString sName = poAttributes->getNameAt(static_cast<unsigned>(l));
        Step(sLog,
             [&] { sLog += DumpXmlDomNode(*poAttributes->getNamedItem(sName)->cloneNode(true)); });
        Step(sLog, [&] { poDocument->getDocumentElement()->setAttribute(sName, CVString(u"s")); });
    }
    Step(sLog, [&] { poDocument->getDocumentElement()->setAttributeUtf8("xml:lang", "en"); });
    const std::unique_ptr<XmlDomNode> poBetween =
        poDocument->createElementUtf8("between")->getAsNode();
    Step(sLog, [&] { poRoot->insertNodeBetweenThisAndItsChildren(*poBetween); });
    return sLog + DumpXmlDomDocument(*poDocument);
}

// Ends the run when the block tree's answers differ, with both on stderr.
void ExpectSame(const std::string& sBlocks, const std::string& sTree)
{
    if (sBlocks == sTree)
        return;
    std::fprintf(stderr, "block tree:\n%s\nlibxml2's tree:\n%s\n", sBlocks.c_str(), sTree.c_str());
    qdfuzz::Check(false);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* pbData, std::size_t cbData)
{
    if (cbData == 0)
        return 0;  // no bytes: a parse does nothing at all
    MicrosoftXmlParser oTree(CVString(u"doc"), false);
    BlockXmlParser oBlocks(CVString(u"doc"));
    const std::string sTree = Load(oTree, pbData, cbData);
    ExpectSame(Load(oBlocks, pbData, cbData), sTree);
    if (sTree.starts_with("0\n") && oTree.getDocument()->getDocumentElement()->isValid())
        ExpectSame(Change(oBlocks), Change(oTree));
    return 0;
}
