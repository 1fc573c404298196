// The DOM binding's attribute map over libxml2.
#include "utilities/xmlparser/microsoftdomnamednodemap.h"

#include "utilities/xmlparser/microsoftdombinding_internal.h"
#include "utilities/xmlparser/microsoftdomnode.h"
#include "utilities/xmlparser/xmlengine_internal.h"

// Presents an element's namespace declarations and attributes as one list, read by index or by
// name. Nothing is cached: each call walks the engine's lists again, so an index holds only until
// the element's attributes change. Reading a value by index first finds the name there and then
// looks that name up.
MicrosoftDomNamedNodeMap::~MicrosoftDomNamedNodeMap() = default;

std::unique_ptr<XmlDomNode> MicrosoftDomNamedNodeMap::getNamedItem(const CVString& sName) const
{
    // The empty map is refused here, whereas the other readers answer it with zero or a blank
    // string.
    microsoftdom::RequireNode(m_oElement);
    return std::make_unique<MicrosoftDomNode>(FindItem(sName));
}

LONG MicrosoftDomNamedNodeMap::getLength() const
{
    if (m_oElement.IsEmpty())
        return 0;
    xmlNodePtr pElement = m_oElement.GetNode();
    LONG lCount = 0;
    // libxml2 keeps declarations apart from attributes, so both lists count: an element with
    // xmlns:p="u" and b="1" gives 2.
    for (xmlNsPtr pNamespace = pElement->nsDef; pNamespace != nullptr;
         pNamespace = pNamespace->next)
        ++lCount;
    for (xmlAttrPtr pAttribute = pElement->properties; pAttribute != nullptr;
         pAttribute = pAttribute->next)
        ++lCount;
    return lCount;
}

CVString MicrosoftDomNamedNodeMap::getNameAt(unsigned uiIndex) const
{
    if (m_oElement.IsEmpty())
        return CVString();
    xmlNodePtr pElement = m_oElement.GetNode();
    std::string sScratch;
    // Runs on across both loops: with one declaration and two attributes, index 1 misses in the
    // first loop and meets the first attribute in the second.
    unsigned uiAt = 0;
    for (xmlNsPtr pNamespace = pElement->nsDef; pNamespace != nullptr;
         pNamespace = pNamespace->next)
    {
        if (uiAt++ == uiIndex)
            return microsoftdom::FromEngine(
                xmlengine::GetNamespaceDeclarationName(pNamespace, sScratch));
    }
    for (xmlAttrPtr pAttribute = pElement->properties; pAttribute != nullptr;
         pAttribute = pAttribute->next)
    {
        if (uiAt++ == uiIndex)
            return microsoftdom::FromEngine(
                xmlengine::GetNodeName(reinterpret_cast<xmlNodePtr>(pAttribute), sScratch));
    }
    return CVString();
}

CVString MicrosoftDomNamedNodeMap::getValueOf(const CVString& sName) const
{
    // A blank name also arrives from getValueAt when the index is past the end.
    if (m_oElement.IsEmpty() || sName.IsBlank())
        return CVString();
    const XmlNodeHandle oItem = FindItem(sName);
    if (oItem.IsEmpty())
        return CVString();
    // For a declaration the handle's node is the owning element, so the value has to come from the
    // namespace itself.
    if (xmlNsPtr pNamespace = oItem.GetNamespace())
        return microsoftdom::FromEngine(
            pNamespace->href != nullptr ? reinterpret_cast<const char*>(pNamespace->href) : "");
    std::string sScratch;
    return microsoftdom::FromEngine(xmlengine::GetNodeValue(oItem.GetNode(), sScratch));
}

CVString MicrosoftDomNamedNodeMap::getValueAt(unsigned uiIndex) const
{
    return getValueOf(getNameAt(uiIndex));
}

bool MicrosoftDomNamedNodeMap::getNameAndValueAt(unsigned uiIndex, CVString& sName,
                                                 CVString& sValue) const
{
    // Both outputs are overwritten even when the index is past the end and the result is false.
    sName = getNameAt(uiIndex);
    sValue = getValueOf(sName);
    return !sName.IsBlank();
}

bool MicrosoftDomNamedNodeMap::hasItems() const
{
    return getLength() > 0;
}

XmlNodeHandle MicrosoftDomNamedNodeMap::FindItem(const CVString& sName) const
{
    std::string sEngineName;
    // A name that fails the conversion counts as absent.
    if (!microsoftdom::ToEngineName(sName.GetString(), sEngineName))
        return XmlNodeHandle();
    xmlNodePtr pElement = m_oElement.GetNode();
    // A declaration is not a node in libxml2, so the handle carries the element and the namespace
    // together.
    if (xmlNsPtr pNamespace = microsoftdom::FindNamespaceDeclaration(pElement, sEngineName))
        return XmlNodeHandle(m_oElement.GetLifetime(), pElement, pNamespace);
    if (xmlAttrPtr pAttribute = microsoftdom::FindAttribute(pElement, sEngineName))
        return XmlNodeHandle(m_oElement.GetLifetime(), reinterpret_cast<xmlNodePtr>(pAttribute));
    return XmlNodeHandle();
}
