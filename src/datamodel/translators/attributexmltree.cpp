// The document of an attribute XML export held as UTF-8 text in blocks.
#include "datamodel/translators/attributexmltree.h"

#include "utilities/utilitiesdll/cvstring.h"
#include "utilities/xmlparser/comerror.h"
#include "utilities/xmlparser/xmldomnamednodemap.h"
#include "utilities/xmlparser/xmlnames.h"

#include <cstring>
#include <new>
#include <string>
#include <typeinfo>

using namespace attributexmltree;

namespace
{

// Marked noreturn so that methods with a return value, such as removeChild, can end in this call
// without a return statement.
[[noreturn]] void Raise(HRESULT hr, const char16_t* pszDescription)
{
    throw ComError(hr, CVString(u"qdengine XML tree"), CVString(pszDescription));
}

// Wrappers may hold no node, for example the one getNextSibling gives after the last sibling.
// Methods that read or change the node call this first, so such a wrapper raises E_POINTER instead
// of dereferencing null.
void RequireNode(const Node* poNode)
{
    if (poNode == nullptr)
        throw ComError(E_POINTER);
}

void RequireName(const char* pszName)
{
    if (!IsXmlQualifiedName(pszName))
        Raise(E_FAIL, u"The name is not a valid XML name.");
}

/// The system's text as the DOM binding stores it: UTF-8 up to the first 0.
std::string ToStored(const CVString& s)
{
    std::string sUtf8 = s.ToUtf8();
    // strlen stops at the first 0, so a text of "ab", 0, "cd" converts to five bytes and is cut to
    // the two of "ab".
    sUtf8.resize(std::strlen(sUtf8.c_str()));
    return sUtf8;
}

/// A name as UTF-8; a name holding a 0 unit is no name.
std::string NameOf(const CVString& s)
{
    std::string sUtf8 = s.ToUtf8();
    // This has to be tested while the length is still known. The callers pass the result on
    // through c_str(), where "a", 0, "b" would look like the valid name "a".
    if (sUtf8.find('\0') != std::string::npos)
        Raise(E_FAIL, u"The name is not a valid XML name.");
    return sUtf8;
}

// Takes a node out of its parent's child list. Where a neighbour is missing, the parent's first or
// last pointer is corrected in its place, so removing an only child leaves both null. A node
// without a parent is left as it is.
void Unlink(Node& oNode)
{
    Node* poParent = oNode.poParent;
    if (poParent == nullptr)
        return;
    (oNode.poPrevious != nullptr ? oNode.poPrevious->poNext : poParent->poFirstChild) =
        oNode.poNext;
    (oNode.poNext != nullptr ? oNode.poNext->poPrevious : poParent->poLastChild) = oNode.poPrevious;
    // Cleared only after both neighbours have been joined through these pointers. LinkLast relies
    // on poNext being null here, because the node becomes the end of its new list.
    oNode.poParent = oNode.poPrevious = oNode.poNext = nullptr;
}

/// Moves `oChild` to the end of `oParent`'s children.
void LinkLast(Node& oParent, Node& oChild)
{
    // Only elements carry a name, so a null pszName marks a text node, which takes no children.
    if (oParent.pszName == nullptr)
        Raise(E_FAIL, u"This node cannot hold children of this kind.");
    // Walks from the new parent up to the top of its tree, starting with the parent itself.
    // Meeting the child on the way means the link would close a cycle, and loops over parents
    // would not end. The check precedes Unlink, so a refused move leaves the tree unchanged.
    for (const Node* po = &oParent; po != nullptr; po = po->poParent)
        if (po == &oChild)
            Raise(E_FAIL, u"A node cannot be inserted into itself or its own descendant.");
    Unlink(oChild);
    oChild.poParent = &oParent;
    // Read after Unlink, since the child may have been the last one of this same parent. With
    // children A, B and B appended again, Unlink makes A the last child and B is then linked
    // behind A; an earlier read would link B to itself.
    oChild.poPrevious = oParent.poLastChild;
    (oParent.poLastChild != nullptr ? oParent.poLastChild->poNext : oParent.poFirstChild) = &oChild;
    oParent.poLastChild = &oChild;
}

/// The attributes of one element, as the readers of a node ask for them.
class TreeAttributes final : public XmlDomNamedNodeMap
{
public:
    TreeAttributes(StoreRef oStore, const Node* poElement)
        : m_oStore(std::move(oStore)), m_poElement(poElement)
    {
    }

    std::unique_ptr<XmlDomNode> getNamedItem(const CVString&) const override
    {
        Raise(E_NOTIMPL, u"The tree of an export gives no attribute nodes.");
    }
    LONG getLength() const override
    {
        LONG c = 0;
        for (const Attribute* po = First(); po != nullptr; po = po->poNext)
            ++c;
        return c;
    }
    CVString getNameAt(unsigned uIndex) const override
    {
        const Attribute* po = At(uIndex);
        return po != nullptr ? CVString::FromUtf8(po->pszName) : CVString();
    }
    CVString getValueOf(const CVString& sName) const override
    {
        // Compared at full length, so a wanted name holding a 0 unit matches no attribute. A name
        // that is not found gives an empty string, not an error.
        const std::string sWanted = sName.ToUtf8();
        for (const Attribute* po = First(); po != nullptr; po = po->poNext)
            if (sWanted == po->pszName)
                return CVString::FromUtf8(po->pszValue);
        return CVString();
    }
    CVString getValueAt(unsigned uIndex) const override
    {
        const Attribute* po = At(uIndex);
        return po != nullptr ? CVString::FromUtf8(po->pszValue) : CVString();
    }
    bool getNameAndValueAt(unsigned uIndex, CVString& sName, CVString& sValue) const override
    {
        // When the index is past the end, the result is false and neither output string is
        // touched.
        const Attribute* po = At(uIndex);
        if (po == nullptr)
            return false;
        sName = CVString::FromUtf8(po->pszName);
        sValue = CVString::FromUtf8(po->pszValue);
        return true;
    }
    bool hasItems() const override { return First() != nullptr; }

private:
    const Attribute* First() const
    {
        return m_poElement != nullptr ? m_poElement->poFirstAttribute : nullptr;
    }
    // Counts forward from the first attribute, so the cost grows with the index. With two
    // attributes, index 1 takes one step to the second, while index 2 steps on to null, which the
    // callers treat as out of range.
    const Attribute* At(unsigned uIndex) const
    {
        const Attribute* po = First();
        for (; po != nullptr && uIndex > 0; --uIndex)
            po = po->poNext;
        return po;
    }

    // Kept beside the raw element pointer because that element lies in this store's arena.
    StoreRef m_oStore;
    const Node* m_poElement;
};

}  // namespace

// ---- The store

namespace
{

/// Copies `s` with a final 0 to `p` and returns the byte after it.
std::byte* CopyText(std::byte* p, std::string_view s, const char*& pszCopy)
{
    auto* psz = reinterpret_cast<char*>(p);
    std::memcpy(psz, s.data(), s.size());
    // The view need not end in a 0, so the terminator is written separately; the caller's block
    // must have s.size() + 1 bytes.
    psz[s.size()] = 0;
    pszCopy = psz;
    return p + s.size() + 1;
}

}  // namespace

const char* Store::Keep(std::string_view s)
{
    return m_oArena.Keep(s);
}

Node* Store::NewElement(std::string_view sName)
{
    // The node and its name in one piece.
    auto* p =
        static_cast<std::byte*>(m_oArena.Allocate(sizeof(Node) + sName.size() + 1, alignof(Node)));
    // The parent, sibling and child pointers must start out null, as Unlink and LinkLast read
    // them. For "item" the block has sizeof(Node) + 5 bytes, with the name directly behind the
    // node.
    auto* po = new (p) Node();
    CopyText(p + sizeof(Node), sName, po->pszName);
    po->cbName = sName.size();
    return po;
}

Node* Store::NewText(std::string_view sText)
{
    auto* p =
        static_cast<std::byte*>(m_oArena.Allocate(sizeof(Node) + sText.size() + 1, alignof(Node)));
    auto* po = new (p) Node();
    // Only pszText is set. The null pszName is what tells this node from an element in LinkLast,
    // getNodeName and setNodeValue.
    CopyText(p + sizeof(Node), sText, po->pszText);
    return po;
}

// Names are unique within an element: a repeated name replaces the value and keeps the attribute's
// place in the order, and a new name goes to the end.
void Store::SetAttribute(Node& oElement, std::string_view sName, std::string_view sValue)
{
    for (Attribute* po = oElement.poFirstAttribute; po != nullptr; po = po->poNext)
    {
        if (sName == po->pszName)
        {
            po->pszValue = Keep(sValue);
            return;
        }
    }
    // One block holds the attribute and both texts, the 2 being their terminators. For id="42"
    // that is sizeof(Attribute) + 6 bytes, with the name at offset 0 behind the struct and the
    // value at offset 3.
    auto* p = static_cast<std::byte*>(m_oArena.Allocate(
        sizeof(Attribute) + sName.size() + sValue.size() + 2, alignof(Attribute)));
    auto* po = new (p) Attribute{nullptr, nullptr, nullptr, sName.size()};
    // The inner call runs first and returns the byte after the name's terminator, which is where
    // the outer call puts the value.
    CopyText(CopyText(p + sizeof(Attribute), sName, po->pszName), sValue, po->pszValue);
    (oElement.poLastAttribute != nullptr ? oElement.poLastAttribute->poNext
                                         : oElement.poFirstAttribute) = po;
    oElement.poLastAttribute = po;
}

// ---- The document

AttributeXmlTreeDocument::AttributeXmlTreeDocument(
    std::string_view sRootName,
    const std::vector<std::pair<std::string_view, std::string_view>>& vRootAttributes)
    : m_oStore(new Store())
{
    Store& oStore = *m_oStore.Get();
    Node* poRoot = oStore.NewElement(sRootName);
    // Names are passed on without RequireName, so the caller must supply valid ones. If a name is
    // repeated, its last value wins at its first position.
    for (const auto& [sName, sValue] : vRootAttributes)
        oStore.SetAttribute(*poRoot, sName, sValue);
    oStore.SetRoot(poRoot);
}

AttributeXmlTreeDocument::~AttributeXmlTreeDocument() = default;

std::unique_ptr<XmlDomElement> AttributeXmlTreeDocument::getDocumentElement() const
{
    // Each call makes a new wrapper around the same root node, so changes made through one are
    // seen through the others.
    return std::make_unique<AttributeXmlTreeElement>(m_oStore, m_oStore.Get()->GetRoot());
}

std::unique_ptr<XmlDomElement> AttributeXmlTreeDocument::createElement(const CVString& sTagName)
{
    // The temporary string lives until the call returns, which suffices because NewElement copies
    // the name into the arena.
    return createElementUtf8(NameOf(sTagName).c_str());
}

std::unique_ptr<XmlDomText> AttributeXmlTreeDocument::createTextNode(const CVString& sText)
{
    return createTextNodeUtf8(ToStored(sText).c_str());
}

std::unique_ptr<XmlDomElement> AttributeXmlTreeDocument::createElementUtf8(const char* pszTagName)
{
    RequireName(pszTagName);
    // The new element has no parent yet; it joins the tree only when it is appended.
    return std::make_unique<AttributeXmlTreeElement>(m_oStore,
                                                     m_oStore.Get()->NewElement(pszTagName));
}

std::unique_ptr<XmlDomText> AttributeXmlTreeDocument::createTextNodeUtf8(const char* pszText)
{
    return std::make_unique<AttributeXmlTreeText>(m_oStore, m_oStore.Get()->NewText(pszText));
}

// ---- The element

AttributeXmlTreeElement::~AttributeXmlTreeElement() = default;

std::unique_ptr<XmlDomNode> AttributeXmlTreeElement::getAsNode() const
{
    return std::make_unique<AttributeXmlTreeNode>(m_oStore, m_poNode);
}

void AttributeXmlTreeElement::setAttribute(const CVString& sName, const CVString& sValue)
{
    setAttributeUtf8(NameOf(sName).c_str(), ToStored(sValue).c_str());
}

void AttributeXmlTreeElement::setAttributeUtf8(const char* pszName, const char* pszValue)
{
    RequireNode(m_poNode);
    RequireName(pszName);
    m_oStore.Get()->SetAttribute(*m_poNode, pszName, pszValue);
}

void AttributeXmlTreeElement::appendText(XmlDomText& oText)
{
    // An exact type match is needed before the cast. Text from another DOM implementation is
    // ignored without an error, even if this wrapper is empty.
    if (typeid(oText) != typeid(AttributeXmlTreeText))
        return;
    const auto& oTreeText = static_cast<AttributeXmlTreeText&>(oText);
    RequireNode(m_poNode);
    // Nodes are linked by raw pointers into their own store's arena, so a tree must not mix nodes
    // of two stores.
    if (oTreeText.GetStore().Get() != m_oStore.Get())
        Raise(E_FAIL, u"The node belongs to another document.");
    LinkLast(*m_poNode, *oTreeText.GetNode());
}

std::unique_ptr<XmlDomElement> AttributeXmlTreeElement::appendElement(XmlDomElement& oChild)
{
    if (typeid(oChild) != typeid(AttributeXmlTreeElement))
        return std::make_unique<AttributeXmlTreeElement>();
    const auto& oTreeChild = static_cast<AttributeXmlTreeElement&>(oChild);
    RequireNode(m_poNode);
    RequireNode(oTreeChild.m_poNode);
    if (oTreeChild.m_oStore.Get() != m_oStore.Get())
        Raise(E_FAIL, u"The node belongs to another document.");
    LinkLast(*m_poNode, *oTreeChild.m_poNode);
    // The result wraps the same node as oChild, not a copy. A child that already had a parent has
    // been moved, not duplicated.
    return std::make_unique<AttributeXmlTreeElement>(m_oStore, oTreeChild.m_poNode);
}

AttributeXmlTreeText::~AttributeXmlTreeText() = default;

// ---- The node

AttributeXmlTreeNode::~AttributeXmlTreeNode() = default;

LONG AttributeXmlTreeNode::getNumberOfChildNodes() const
{
    RequireNode(m_poNode);
    LONG c = 0;
    for (const Node* po = m_poNode->poFirstChild; po != nullptr; po = po->poNext)
        ++c;
    return c;
}

CVString AttributeXmlTreeNode::getNodeName() const
{
    RequireNode(m_poNode);
    return m_poNode->pszName != nullptr ? CVString::FromUtf8(m_poNode->pszName)
                                        : CVString(u"#text");
}

CVString AttributeXmlTreeNode::getNodeValue() const
{
    RequireNode(m_poNode);
    return m_poNode->pszText != nullptr ? CVString::FromUtf8(m_poNode->pszText) : CVString();
}

void AttributeXmlTreeNode::setNodeValue(const CVString& sValue)
{
    RequireNode(m_poNode);
    if (m_poNode->pszName != nullptr)
        Raise(E_FAIL, u"This operation cannot be performed on a node of this type.");
    // The pointer must outlive the temporary from ToStored, so the text goes into the store first.
    m_poNode->pszText = m_oStore.Get()->Keep(ToStored(sValue));
}

std::unique_ptr<XmlDomNode> AttributeXmlTreeNode::getFirstChild() const
{
    RequireNode(m_poNode);
    if (m_poNode->poFirstChild == nullptr)
        return std::make_unique<AttributeXmlTreeNode>();
    return std::make_unique<AttributeXmlTreeNode>(m_oStore, m_poNode->poFirstChild);
}

std::unique_ptr<XmlDomNode> AttributeXmlTreeNode::getNextSibling() const
{
    RequireNode(m_poNode);
    // The end of the list is reported as a wrapper without a node, not as a null pointer. Loops
    // over siblings must test for that, since calling getNextSibling on it raises E_POINTER.
    if (m_poNode->poNext == nullptr)
        return std::make_unique<AttributeXmlTreeNode>();
    return std::make_unique<AttributeXmlTreeNode>(m_oStore, m_poNode->poNext);
}

std::unique_ptr<XmlDomNamedNodeMap> AttributeXmlTreeNode::getAttributes() const
{
    // A text node has no attribute list, so the map gets a null element and reports a length of 0.
    return std::make_unique<TreeAttributes>(m_oStore, isElement() ? m_poNode : nullptr);
}

CVString AttributeXmlTreeNode::getAuxiliaryText() const
{
    return CVString();
}

std::unique_ptr<XmlDomNode> AttributeXmlTreeNode::appendChild(XmlDomNode& oChild)
{
    // A node of any other class is not linked, and the caller can tell by the empty wrapper
    // returned. Mismatched stores and cycles raise an error instead.
    if (typeid(oChild) != typeid(AttributeXmlTreeNode))
        return std::make_unique<AttributeXmlTreeNode>();
    const auto& oTreeChild = static_cast<AttributeXmlTreeNode&>(oChild);
    RequireNode(m_poNode);
    RequireNode(oTreeChild.m_poNode);
    if (oTreeChild.m_oStore.Get() != m_oStore.Get())
        Raise(E_FAIL, u"The node belongs to another document.");
    LinkLast(*m_poNode, *oTreeChild.m_poNode);
    return std::make_unique<AttributeXmlTreeNode>(m_oStore, oTreeChild.m_poNode);
}

std::unique_ptr<XmlDomNode> AttributeXmlTreeNode::removeChild(XmlDomNode&)
{
    Raise(E_NOTIMPL, u"The tree of an export does not remove nodes.");
}

std::unique_ptr<XmlDomNode> AttributeXmlTreeNode::cloneNode(bool) const
{
    Raise(E_NOTIMPL, u"The tree of an export does not copy nodes.");
}

std::unique_ptr<XmlDomNode> AttributeXmlTreeNode::createEmptyNode() const
{
    return std::make_unique<AttributeXmlTreeNode>();
}
