// The canonical text of a DOM tree.
#include "utilities/xmlparser/xmldomdump.h"

#include "utilities/utilitiesdll/cvstring.h"
#include "utilities/xmlparser/xmldomdocument.h"
#include "utilities/xmlparser/xmldomelement.h"
#include "utilities/xmlparser/xmldomnamednodemap.h"
#include "utilities/xmlparser/xmldomnode.h"

#include <cstdio>
#include <memory>
#include <string_view>

namespace
{

// Writes a DOM tree as lines of text by depth-first recursion, with attributes before children.
// The two public functions choose the starting node and `DumpOne` does the walk, adding to one
// output string that is passed down. Values are quoted and escaped, so a line end inside a text
// cannot be confused with the end of a dump line.
void AppendQuoted(std::string& sOut, const CVString& sText)
{
    sOut += '"';
    for (const char ch : sText.ToUtf8())
    {
        // Bytes of multi-byte UTF-8 characters may be negative as plain `char`; 0xC3 would be -61
        // and pass the test for control characters below.
        const auto uch = static_cast<unsigned char>(ch);
        if (ch == '"' || ch == '\\')
        {
            sOut += '\\';
            sOut += ch;
        }
        else if (uch < 0x20)
        {
            char ach[8];
            std::snprintf(ach, sizeof(ach), "\\x%02X", uch);
            sOut += ach;
        }
        else
        {
            sOut += ch;
        }
    }
    sOut += '"';
}

// Comments and CDATA sections are told apart by their node names, and whatever matches no test is
// reported as "pi".
const char* KindOf(const XmlDomNode& oNode, const CVString& sName)
{
    if (oNode.isElement())
        return "element";
    if (oNode.isText())
        return "text";
    if (sName == u"#cdata-section")
        return "cdata";
    if (sName == u"#comment")
        return "comment";
    return "pi";
}

void DumpOne(const XmlDomNode& oNode, int iDepth, std::string& sOut)
{
    const CVString sName = oNode.getNodeName();
    sOut.append(static_cast<std::size_t>(iDepth) * 2, ' ');
    sOut += KindOf(oNode, sName);
    sOut += ' ';
    sOut += sName.ToUtf8();
    sOut += ' ';
    AppendQuoted(sOut, oNode.getNodeValue());
    const LONG cChildren = oNode.getNumberOfChildNodes();
    sOut += " children=" + std::to_string(cChildren) + '\n';
    if (!oNode.isElement())
        return;
    const std::unique_ptr<XmlDomNamedNodeMap> poAttributes = oNode.getAttributes();
    const LONG cAttributes = poAttributes->getLength();
    for (LONG l = 0; l < cAttributes; ++l)
    {
        const auto u = static_cast<unsigned>(l);
        const CVString sAttribute = poAttributes->getNameAt(u);
        sOut.append(static_cast<std::size_t>(iDepth) * 2 + 2, ' ');
        sOut += '@' + sAttribute.ToUtf8() + '=';
        AppendQuoted(sOut, poAttributes->getValueAt(u));
        // Looks the attribute up again by name, so the dump shows the attribute node beside the
        // value read by index, and a difference between the two becomes visible.
        const std::unique_ptr<XmlDomNode> poItem = poAttributes->getNamedItem(sAttribute);
        if (poItem->isValid())
        {
            sOut += " node=";
            AppendQuoted(sOut, poItem->getNodeValue());
            sOut += " children=" + std::to_string(poItem->getNumberOfChildNodes());
            const std::unique_ptr<XmlDomNode> poText = poItem->getFirstChild();
            if (poText->isValid())
            {
                sOut += poText->isText() ? " text=" : " other=";
                AppendQuoted(sOut, poText->getNodeValue());
            }
        }
        sOut += '\n';
    }
    // Children are indented one level more, in the same column as the attributes of their parent.
    for (std::unique_ptr<XmlDomNode> poChild = oNode.getFirstChild(); poChild->isValid();
         poChild = poChild->getNextSibling())
        DumpOne(*poChild, iDepth + 1, sOut);
}

}  // namespace

std::string DumpXmlDomNode(const XmlDomNode& oNode)
{
    std::string sOut;
    // The check is needed before the walk, which reads the name and value straight away.
    if (!oNode.isValid())
        return "(empty node)\n";
    DumpOne(oNode, 0, sOut);
    return sOut;
}

std::string DumpXmlDomDocument(const XmlDomDocument& oDocument)
{
    const std::unique_ptr<XmlDomElement> poRoot = oDocument.getDocumentElement();
    if (!poRoot->isValid())
        return "(no document element)\n";
    std::string sOut;
    // Starts at the root and follows its siblings, so a comment after the root is listed but one
    // before it is not.
    for (std::unique_ptr<XmlDomNode> poNode = poRoot->getAsNode(); poNode->isValid();
         poNode = poNode->getNextSibling())
        DumpOne(*poNode, 0, sOut);
    return sOut;
}
