// The DOM binding's node over libxml2.
#include "utilities/xmlparser/microsoftdomnode.h"

#include "utilities/xmlparser/microsoftdombinding_internal.h"
#include "utilities/xmlparser/microsoftdomnamednodemap.h"
#include "utilities/xmlparser/xmlengine_internal.h"

#include <typeinfo>

// Lets callers read, walk and change a libxml2 tree through small wrappers that each hold one
// counted handle. A handle names either a node or a namespace declaration together with its
// element, so the readers test for a namespace before they trust the node. Most methods refuse an
// empty handle through RequireNode, while a walk that finds nothing returns an empty wrapper,
// never a null pointer. Callers therefore check isValid before they go on.
MicrosoftDomNode::~MicrosoftDomNode() = default;

LONG MicrosoftDomNode::getNumberOfChildNodes() const
{
    microsoftdom::RequireNode(m_oNode);
    xmlNodePtr pNode = m_oNode.GetNode();
    // Without the namespace test, a declaration would report the children of the element that
    // declares it.
    if (m_oNode.GetNamespace() != nullptr || !xmlengine::ShowsChildren(pNode))
        return 0;
    LONG lCount = 0;
    for (xmlNodePtr pChild = pNode->children; pChild != nullptr; pChild = pChild->next)
        ++lCount;
    return lCount;
}

CVString MicrosoftDomNode::getNodeName() const
{
    microsoftdom::RequireNode(m_oNode);
    std::string sScratch;
    if (m_oNode.GetNamespace() != nullptr)
        return microsoftdom::FromEngine(
            xmlengine::GetNamespaceDeclarationName(m_oNode.GetNamespace(), sScratch));
    return microsoftdom::FromEngine(xmlengine::GetNodeName(m_oNode.GetNode(), sScratch));
}

CVString MicrosoftDomNode::getNodeValue() const
{
    microsoftdom::RequireNode(m_oNode);
    // The node here would be the declaring element, so the value is the namespace's URI, with null
    // read as empty.
    if (xmlNsPtr pNamespace = m_oNode.GetNamespace())
        return microsoftdom::FromEngine(
            pNamespace->href != nullptr ? reinterpret_cast<const char*>(pNamespace->href) : "");
    std::string sScratch;
    return microsoftdom::FromEngine(xmlengine::GetNodeValue(m_oNode.GetNode(), sScratch));
}

void MicrosoftDomNode::setNodeValue(const CVString& sValue)
{
    microsoftdom::RequireNode(m_oNode);
    microsoftdom::SetNodeValue(m_oNode, microsoftdom::ToEngine(sValue));
}

std::unique_ptr<XmlDomNode> MicrosoftDomNode::getFirstChild() const
{
    microsoftdom::RequireNode(m_oNode);
    xmlNodePtr pNode = m_oNode.GetNode();
    if (m_oNode.GetNamespace() != nullptr || !xmlengine::ShowsChildren(pNode))
        return std::make_unique<MicrosoftDomNode>();
    // The new handle shares this one's lifetime, so the child does not depend on this wrapper
    // staying alive.
    return std::make_unique<MicrosoftDomNode>(
        XmlNodeHandle(m_oNode.GetLifetime(), pNode->children));
}

std::unique_ptr<XmlDomNode> MicrosoftDomNode::getNextSibling() const
{
    microsoftdom::RequireNode(m_oNode);
    xmlNodePtr pNode = m_oNode.GetNode();
    // libxml2 chains attributes through the same next field, so without this test a walk would run
    // on into the following attribute; from a declaration it would reach the element's sibling.
    if (m_oNode.GetNamespace() != nullptr || pNode->type == XML_ATTRIBUTE_NODE)
        return std::make_unique<MicrosoftDomNode>();
    return std::make_unique<MicrosoftDomNode>(XmlNodeHandle(m_oNode.GetLifetime(), pNode->next));
}

void MicrosoftDomNode::MoveToNextSibling()
{
    microsoftdom::RequireNode(m_oNode);
    xmlNodePtr pNode = m_oNode.GetNode();
    // Stepping on from an attribute or a declaration leaves this wrapper empty, and a further step
    // is then refused by RequireNode.
    if (m_oNode.GetNamespace() != nullptr || pNode->type == XML_ATTRIBUTE_NODE)
        m_oNode = XmlNodeHandle();
    else
        m_oNode = XmlNodeHandle(m_oNode.GetLifetime(), pNode->next);
}

std::unique_ptr<XmlDomNamedNodeMap> MicrosoftDomNode::getAttributes() const
{
    microsoftdom::RequireNode(m_oNode);
    // The map reads the declaration and attribute lists, which belong to elements; other nodes get
    // an empty map of length 0.
    if (m_oNode.GetNamespace() != nullptr || m_oNode.GetNode()->type != XML_ELEMENT_NODE)
        return std::make_unique<MicrosoftDomNamedNodeMap>();
    return std::make_unique<MicrosoftDomNamedNodeMap>(
        XmlNodeHandle(m_oNode.GetLifetime(), m_oNode.GetNode()));
}

bool MicrosoftDomNode::isElement() const
{
    microsoftdom::RequireNode(m_oNode);
    return m_oNode.GetNamespace() == nullptr && m_oNode.GetNode()->type == XML_ELEMENT_NODE;
}

bool MicrosoftDomNode::isValid() const
{
    // Makes no RequireNode call, so it can be asked of an empty node, as at the end of a walk.
    return !m_oNode.IsEmpty();
}

CVString MicrosoftDomNode::getAuxiliaryText() const
{
    return CVString();
}

bool MicrosoftDomNode::isText() const
{
    microsoftdom::RequireNode(m_oNode);
    // A CDATA section has its own node type in libxml2 and does not count as text here.
    return m_oNode.GetNamespace() == nullptr && m_oNode.GetNode()->type == XML_TEXT_NODE;
}

std::unique_ptr<XmlDomNode> MicrosoftDomNode::appendChild(XmlDomNode& oChild)
{
    // The cast below needs this exact type; a child of another class leaves the tree unchanged and
    // yields an empty node.
    if (typeid(oChild) != typeid(MicrosoftDomNode))
        return std::make_unique<MicrosoftDomNode>();
    const XmlNodeHandle& oChildNode = static_cast<MicrosoftDomNode&>(oChild).m_oNode;
    microsoftdom::RequireNode(m_oNode);
    microsoftdom::RequireNode(oChildNode);
    microsoftdom::AppendAsLastChild(m_oNode, oChildNode);
    return std::make_unique<MicrosoftDomNode>(oChildNode);
}

std::unique_ptr<XmlDomNode> MicrosoftDomNode::removeChild(XmlDomNode& oChild)
{
    if (typeid(oChild) != typeid(MicrosoftDomNode))
        return std::make_unique<MicrosoftDomNode>();
    const XmlNodeHandle& oChildNode = static_cast<MicrosoftDomNode&>(oChild).m_oNode;
    microsoftdom::RequireNode(m_oNode);
    microsoftdom::RequireNode(oChildNode);
    microsoftdom::RemoveChild(m_oNode, oChildNode);
    // The removed node stays reachable through both oChild and this new wrapper, which share it.
    return std::make_unique<MicrosoftDomNode>(oChildNode);
}

std::unique_ptr<XmlDomNode> MicrosoftDomNode::cloneNode(bool bDeep) const
{
    microsoftdom::RequireNode(m_oNode);
    return std::make_unique<MicrosoftDomNode>(microsoftdom::CloneNode(m_oNode, bDeep));
}

std::unique_ptr<XmlDomNode> MicrosoftDomNode::createEmptyNode() const
{
    return std::make_unique<MicrosoftDomNode>();
}
