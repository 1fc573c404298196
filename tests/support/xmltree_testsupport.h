// Print Schema documents compared as XML trees, not as text: both parsed with
// libxml2, then element by element their namespace URIs and local names,
// their attributes (in any order) and their children (elements and text that
// is not only white space, in order). The qualified names in "name" and
// xsi:type attributes are compared by namespace URI and local name, so that
// two documents that declare other prefixes for the same names are equal;
// a prefix that is not declared compares as its text. Where the order of
// siblings carries no meaning (the settings of a ticket), `Order::Any`
// compares them in any order.
#pragma once

#include <libxml/parser.h>
#include <libxml/tree.h>

#include <algorithm>
#include <memory>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

namespace xmltree
{

struct DocFree
{
    void operator()(xmlDoc* p) const { xmlFreeDoc(p); }
};
using DocPtr = std::unique_ptr<xmlDoc, DocFree>;

inline DocPtr Parse(std::string_view s)
{
    return DocPtr(xmlReadMemory(s.data(), static_cast<int>(s.size()), nullptr, nullptr,
                                XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING));
}

inline std::string Text(const xmlChar* p)
{
    return p == nullptr ? std::string() : std::string(reinterpret_cast<const char*>(p));
}

/// "{uri}local" of a qualified name in the element's context.
inline std::string Expanded(const xmlNode* pContext, const std::string& s)
{
    const std::size_t iColon = s.find(':');
    const std::string sPrefix = iColon == std::string::npos ? std::string() : s.substr(0, iColon);
    const xmlNs* pNs =
        xmlSearchNs(pContext->doc, const_cast<xmlNode*>(pContext),
                    sPrefix.empty() ? nullptr : reinterpret_cast<const xmlChar*>(sPrefix.c_str()));
    if (pNs == nullptr)
        return iColon == std::string::npos ? s : "?" + s;
    return "{" + Text(pNs->href) + "}" + (iColon == std::string::npos ? s : s.substr(iColon + 1));
}

inline bool IsWhiteSpace(const std::string& s)
{
    return s.find_first_not_of(" \t\r\n") == std::string::npos;
}

/// Whether the children of an element are compared in their order.
enum class Order
{
    Kept,
    Any,
};

/// The node as an indented outline of what the comparison sees; with
/// `Order::Any` each element's children are outlined sorted.
inline std::string Outline(const xmlNode* p, int iDepth, Order eOrder)
{
    const std::string sIndent(static_cast<std::size_t>(iDepth) * 2, ' ');
    if (p->type != XML_ELEMENT_NODE)
        return sIndent + "\"" + Text(p->content) + "\"\n";
    std::string s =
        sIndent + "{" + (p->ns == nullptr ? "" : Text(p->ns->href)) + "}" + Text(p->name);
    std::vector<std::string> vs;
    for (const xmlAttr* pAttribute = p->properties; pAttribute != nullptr;
         pAttribute = pAttribute->next)
    {
        xmlChar* pValue = xmlNodeListGetString(p->doc, pAttribute->children, 1);
        std::string sValue = Text(pValue);
        xmlFree(pValue);
        const std::string sUri = pAttribute->ns == nullptr ? "" : Text(pAttribute->ns->href);
        const std::string sName = Text(pAttribute->name);
        if ((sUri.empty() && sName == "name") ||
            (sUri == "http://www.w3.org/2001/XMLSchema-instance" && sName == "type"))
            sValue = Expanded(p, sValue);
        vs.push_back(" {" + sUri + "}" + sName + "=\"" + sValue + "\"");
    }
    std::sort(vs.begin(), vs.end());
    for (const std::string& sAttribute : vs)
        s += sAttribute;
    s += "\n";
    std::vector<std::string> vsChildren;
    for (const xmlNode* pChild = p->children; pChild != nullptr; pChild = pChild->next)
    {
        if (pChild->type == XML_ELEMENT_NODE ||
            ((pChild->type == XML_TEXT_NODE || pChild->type == XML_CDATA_SECTION_NODE) &&
             !IsWhiteSpace(Text(pChild->content))))
            vsChildren.push_back(Outline(pChild, iDepth + 1, eOrder));
    }
    if (eOrder == Order::Any)
        std::sort(vsChildren.begin(), vsChildren.end());
    for (const std::string& sChild : vsChildren)
        s += sChild;
    return s;
}

/// The outline of the document's tree; "(not XML)" when it does not parse.
inline std::string Tree(std::string_view sXml, Order eOrder = Order::Kept)
{
    const DocPtr poDoc = Parse(sXml);
    if (poDoc == nullptr || xmlDocGetRootElement(poDoc.get()) == nullptr)
        return "(not XML)";
    return Outline(xmlDocGetRootElement(poDoc.get()), 0, eOrder);
}

/// The prefixes the root declares, with their URIs, as "prefix=uri" lines.
inline std::string RootDeclarations(std::string_view sXml)
{
    const DocPtr poDoc = Parse(sXml);
    if (poDoc == nullptr || xmlDocGetRootElement(poDoc.get()) == nullptr)
        return "(not XML)";
    std::vector<std::string> vs;
    for (const xmlNs* p = xmlDocGetRootElement(poDoc.get())->nsDef; p != nullptr; p = p->next)
        vs.push_back(Text(p->prefix) + "=" + Text(p->href));
    std::sort(vs.begin(), vs.end());
    std::string s;
    for (const std::string& sLine : vs)
        s += sLine + "\n";
    return s;
}

}  // namespace xmltree
