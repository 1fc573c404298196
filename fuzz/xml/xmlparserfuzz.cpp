// Fuzz target of the XML parser: every input is loaded without and with
// validation (against a folder that holds a DTD and a text file); what loads is
// walked through the DOM's searches and helpers, changed, and written in both
// forms. The plain form must load again and write itself unchanged: the
// parser's output is always its own valid input.
#include "utilities/debuggingandexceptions/velkorexception.h"
#include "utilities/utilitiesdll/bytebuffer.h"
#include "utilities/utilitiesdll/cvstring.h"
#include "utilities/xmlparser/microsoftxmlparser.h"
#include "utilities/xmlparser/xmldomdocument.h"
#include "utilities/xmlparser/xmldomelement.h"
#include "utilities/xmlparser/xmldomnamednodemap.h"
#include "utilities/xmlparser/xmldomnode.h"
#include "utilities/xmlparser/xmloutputbytebuffercallback.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace
{

// A folder of the process with what a validating load may read.
const CVString& GetSystemId()
{
    static const CVString s_sSystemId = []
    {
        const std::filesystem::path oFolder =
            std::filesystem::temp_directory_path() /
            ("qd-xml-fuzz-" + std::to_string(static_cast<long>(getpid())));
        std::filesystem::create_directories(oFolder);
        std::ofstream(oFolder / "rules.dtd") << "<!ELEMENT r (a*)><!ELEMENT a (#PCDATA)>";
        std::ofstream(oFolder / "inside.txt") << "inside";
        std::atexit(
            []
            {
                std::error_code oError;
                std::filesystem::remove_all(
                    std::filesystem::temp_directory_path() /
                        ("qd-xml-fuzz-" + std::to_string(static_cast<long>(getpid()))),
                    oError);
            });
        return CVString::FromUtf8((oFolder / "doc.xml").string());
    }();
    return s_sSystemId;
}

bool Load(MicrosoftXmlParser& oParser, const std::uint8_t* pbData, std::size_t cbData)
{
    if (cbData == 0)
        return false;  // no bytes: parse does nothing at all
    std::vector<unsigned char> vbCopy(pbData, pbData + cbData);
    try
    {
        oParser.parse(vbCopy.data(), static_cast<ULONG>(vbCopy.size()));
    }
    catch (const VpifParseException& oError)
    {
        if (oError.GetCode() != VpifParseException::ERROR_REPORTED_DURING_PARSE)
            std::abort();  // only a document that does not load may fail
        return false;
    }
    return true;
}

std::string Write(MicrosoftXmlParser& oParser, bool bIndented)
{
    ByteBuffer oBytes;
    XmlOutputByteBufferCallback oCallback(oBytes);
    oCallback.SetXmlStreamLegibility(bIndented);
    oParser.convertToXmlStream(oCallback);
    return std::string(oBytes.begin(), oBytes.end());
}

// Visits every node below `oNode` through the DOM, asking what readers ask.
void Walk(XmlDomNode& oNode, int iDepth)
{
    if (iDepth > 300)
        return;
    (void)oNode.getNodeName();
    (void)oNode.getNodeValue();
    (void)oNode.GetTextValue();
    (void)oNode.GetLongValue();
    const std::unique_ptr<XmlDomNamedNodeMap> poAttributes = oNode.getAttributes();
    for (unsigned i = 0; i <= static_cast<unsigned>(poAttributes->getLength()); ++i)
    {
        CVString sName, sValue;
        if (poAttributes->getNameAndValueAt(i, sName, sValue))
        {
            CVString sAgain;
            if (!oNode.GetAttribute(sName, sAgain) || sAgain != sValue)
                std::abort();
        }
    }
    for (auto poChild = oNode.getFirstChild(); poChild->isValid();
         poChild = poChild->getNextSibling())
        Walk(*poChild, iDepth + 1);
}

void Exercise(bool bValidate, const std::uint8_t* pbData, std::size_t cbData)
{
    MicrosoftXmlParser oParser(bValidate ? GetSystemId() : CVString(u"fuzz"), bValidate);
    if (!Load(oParser, pbData, cbData))
        return;
    const std::unique_ptr<XmlDomDocument> poDocument = oParser.getDocument();
    const std::unique_ptr<XmlDomElement> poRootElement = poDocument->getDocumentElement();
    if (!poRootElement->isValid())
        std::abort();  // a document that loads has a root
    const std::unique_ptr<XmlDomNode> poRoot = poRootElement->getAsNode();
    Walk(*poRoot, 0);
    for (const char16_t* pszName : {u"a", u"r", u"p:x", u"#text"})
    {
        for (int iOccurrence = 0; iOccurrence < 3; ++iOccurrence)
            (void)poRoot->FindNamedChildElementNodeRecursive(pszName, iOccurrence);
        (void)poRoot->GetNumberOfElementNodesRecursive(pszName);
    }

    const std::string sPlain = Write(oParser, false);
    (void)Write(oParser, true);
    MicrosoftXmlParser oReread(CVString(u"fuzz"), false);
    if (!Load(oReread, reinterpret_cast<const std::uint8_t*>(sPlain.data()), sPlain.size()))
    {
        std::fprintf(stderr, "the plain form does not load again:\n%s\n", sPlain.c_str());
        std::abort();
    }
    if (Write(oReread, false) != sPlain)
    {
        std::fprintf(stderr, "the plain form changes when it is read again:\n%s\n---\n%s\n",
                     sPlain.c_str(), Write(oReread, false).c_str());
        std::abort();
    }

    // Changes of the tree: a deep copy appended, the children wrapped.
    const std::unique_ptr<XmlDomNode> poCopy = poRoot->cloneNode(true);
    poRoot->appendChild(*poCopy);
    const std::unique_ptr<XmlDomNode> poWrapper =
        poDocument->createElement(u"wrapper")->getAsNode();
    poRoot->insertNodeBetweenThisAndItsChildren(*poWrapper);
    (void)Write(oParser, false);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* pbData, std::size_t cbData)
{
    Exercise(false, pbData, cbData);
    Exercise(true, pbData, cbData);
    return 0;
}
