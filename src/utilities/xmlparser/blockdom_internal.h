// The DOM binding that keeps its tree in blocks (read by `BlockXmlParser`):
// the layout of its nodes, the store that owns them, the tree changes the
// wrappers share, and the wrappers.
#pragma once

#include "utilities/xmlparser/xmlblockarena.h"
#include "utilities/xmlparser/xmldomdocument.h"
#include "utilities/xmlparser/xmldomelement.h"
#include "utilities/xmlparser/xmldomnamednodemap.h"
#include "utilities/xmlparser/xmldomnode.h"
#include "utilities/xmlparser/xmldomtext.h"
#include "utilities/xmlparser/xmlengine_internal.h"

#include <libxml/dict.h>

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>

namespace blockdom
{

/// What a node is.
enum class KindEnum : std::uint8_t
{
    DOCUMENT,
    ELEMENT,
    ATTRIBUTE,
    NAMESPACE_DECLARATION,  ///< "xmlns" or "xmlns:p" of an element, seen as an attribute
    TEXT,
    CDATA_SECTION,
    COMMENT,
    PROCESSING_INSTRUCTION,
    /// A reference to an entity the parse did not know (its DTD not read),
    /// or in the copy of a declaration whose name holds one.
    ENTITY_REFERENCE,
};

/// One node. Elements keep their namespace declarations and attributes in
/// one list (`poFirstAttribute`, through `poNext`), the declarations first,
/// as the libxml2 binding lists them. An attribute's value is `pszValue`
/// until its text child is asked for; from then on the value is the text of
/// its children, as in libxml2's tree.
struct Node
{
    /// Element, attribute: the qualified name; processing instruction: the
    /// target; namespace declaration: "xmlns" or "xmlns:p"; else null.
    const char* pszName = nullptr;
    /// Text, CDATA, comment, processing instruction: the content; attribute
    /// (until its text child is made): the value; namespace declaration: the
    /// namespace name; else null.
    const char* pszValue = nullptr;
    Node* poParent = nullptr;
    Node* poPrevious = nullptr;
    Node* poNext = nullptr;
    Node* poFirstChild = nullptr;
    Node* poLastChild = nullptr;
    Node* poFirstAttribute = nullptr;
    /// Element, attribute: the namespace name of its namespace; null for none.
    const char* pszUri = nullptr;
    KindEnum eKind = KindEnum::TEXT;
    /// Element, attribute: in a namespace (`pszUri`); the prefix of the name,
    /// if any, is that namespace's, not part of a plain name such as one
    /// made by `createElement("p:x")`.
    bool fInNamespace = false;
    /// Attribute: the value is held by the children.
    bool fValueInChildren = false;
    /// Text: nothing but white space (set while a parse builds the tree).
    bool fBlank = false;
    /// Namespace declaration: made with no namespace name at all (libxml2's
    /// null name, which the parse gives only to its own declarations for an
    /// entity's content): it binds nothing, yet its prefix is taken on its
    /// element.
    bool fNoNamespaceName = false;
};

/// The nodes and texts of one document, counted by every wrapper on it and
/// freed at once when the last one goes. Names of a parsed document stay in
/// the parser's dictionary, which the store keeps.
class Store final
{
public:
    Store();
    Store(const Store&) = delete;
    Store& operator=(const Store&) = delete;

    void AddRef() noexcept { ++m_iReferences; }
    void Release() noexcept
    {
        if (--m_iReferences <= 0)
            delete this;
    }

    /// The node that holds the document element and the comments and
    /// processing instructions around it.
    Node& GetDocument() noexcept { return m_oDocument; }
    /// The first element child of the document; null when there is none.
    Node* GetRoot() const noexcept;

    /// Keeps the dictionary of a parse (counted) for the names taken from it.
    void KeepDictionary(xmlDictPtr pDict) noexcept;
    xmlDictPtr GetDictionary() const noexcept { return m_pDict; }

    /// A new node of kind `eKind`, in no tree.
    Node* NewNode(KindEnum eKind, const char* pszName, const char* pszValue);
    /// Gives back a node that nothing refers to any more (in no tree, held by
    /// no wrapper): the next new node takes its memory.
    void RecycleNode(Node& oNode) noexcept;
    /// A name kept with the document, in its dictionary when it has one (the
    /// searches count on finding every element's name there).
    const char* KeepName(const char* pszName);
    /// A copy of `s` with a final 0, kept with the document.
    const char* Keep(std::string_view s) { return m_oArena.Keep(s); }

private:
    ~Store();

    int m_iReferences = 0;
    Node m_oDocument;
    xmlDictPtr m_pDict = nullptr;
    XmlBlockArena m_oArena;
    Node* m_poRecycled = nullptr;  ///< given back, linked through `poNext`
};

/// A counted reference to a store, or none.
using StoreRef = XmlStoreRef<Store>;

/// Raises `ComError` E_POINTER for the empty node.
void RequireNode(const Node* poNode);

/// Whether the DOM shows children of this node (document, element, attribute).
bool ShowsChildren(const Node& oNode);
/// Makes the text child of an attribute that holds its value as one text.
void MakeAttributeText(Store& oStore, Node& oAttribute);
/// The children of a node that shows them: `poFirstChild`, after the text
/// child of an attribute is made.
Node* GetFirstChild(Store& oStore, Node& oNode);
/// The value as the DOM gives it (see `XmlDomNode::getNodeValue`), UTF-8.
std::string_view GetValue(const Node& oNode, std::string& sScratch);
/// Replaces the value (see `XmlDomNode::setNodeValue`); E_FAIL for a node
/// without one.
void SetValue(Store& oStore, Node& oNode, std::string_view sValue);
/// The declaration or attribute of `oElement` named `sName`; null when none.
Node* FindAttribute(const Node& oElement, std::string_view sName);
/// Adds or replaces attribute `sName` of `oElement`, as the libxml2 binding
/// does; E_FAIL for a name that is not a qualified name.
void SetAttribute(Store& oStore, Node& oElement, const std::string& sName, std::string_view sValue);
/// Moves `oChild` to the end of `oParent`'s children; E_FAIL for a change the
/// tree cannot take, a child of another document (not `fSameDocument`) among
/// them.
void AppendChild(Store& oStore, Node& oParent, Node& oChild, bool fSameDocument);
/// Takes `oChild` out of `oParent`; E_INVALIDARG when it is not a child.
void RemoveChild(Store& oStore, Node& oParent, Node& oChild);
/// A copy in no tree.
Node* CloneNode(Store& oStore, const Node& oNode, bool fDeep);

/// Parses `cbData` bytes without validation, under the rules of
/// `xmlengine::LoadDocument`, into a new store; none when the document is
/// refused. Throws `std::bad_alloc`.
StoreRef LoadStore(const unsigned char* pbData, int cbData);

}  // namespace blockdom

/// The document of the binding: a counted slot holding the store of the
/// parser's last parse, so that every document wrapper of one parser sees
/// what the last parse gave. Raises `ComError` as the libxml2 binding does.
class BlockDomDocument final : public XmlDomDocument
{
public:
    /// The slot a parser fills; shared by the parser and its documents.
    struct Slot
    {
        blockdom::StoreRef oStore;
    };

    explicit BlockDomDocument(std::shared_ptr<Slot> poSlot) : m_poSlot(std::move(poSlot)) {}
    ~BlockDomDocument() override;

    std::unique_ptr<XmlDomElement> getDocumentElement() const override;
    std::unique_ptr<XmlDomElement> createElement(const CVString& sTagName) override;
    std::unique_ptr<XmlDomText> createTextNode(const CVString& sText) override;
    std::unique_ptr<XmlDomElement> createElementUtf8(const char* pszTagName) override;
    std::unique_ptr<XmlDomText> createTextNodeUtf8(const char* pszText) override;

private:
    std::shared_ptr<Slot> m_poSlot;
};

/// An element of the binding, or the empty element.
class BlockDomElement final : public XmlDomElement
{
public:
    BlockDomElement() noexcept = default;
    BlockDomElement(blockdom::StoreRef oStore, blockdom::Node* poNode) noexcept
        : m_oStore(std::move(oStore)), m_poNode(poNode)
    {
    }
    ~BlockDomElement() override;

    bool isValid() const override { return m_poNode != nullptr; }
    std::unique_ptr<XmlDomNode> getAsNode() const override;
    void setAttribute(const CVString& sName, const CVString& sValue) override;
    void setAttributeUtf8(const char* pszName, const char* pszValue) override;
    void appendText(XmlDomText& oText) override;
    std::unique_ptr<XmlDomElement> appendElement(XmlDomElement& oChild) override;

private:
    blockdom::StoreRef m_oStore;
    blockdom::Node* m_poNode = nullptr;
};

/// A text node of the binding.
class BlockDomText final : public XmlDomText
{
public:
    BlockDomText(blockdom::StoreRef oStore, blockdom::Node* poNode) noexcept
        : m_oStore(std::move(oStore)), m_poNode(poNode)
    {
    }
    ~BlockDomText() override;

    const blockdom::StoreRef& GetStore() const noexcept { return m_oStore; }
    blockdom::Node* GetNode() const noexcept { return m_poNode; }

private:
    blockdom::StoreRef m_oStore;
    blockdom::Node* m_poNode;
};

/// A node of the binding, or the empty node. See `XmlDomNode` for the
/// answers, which are those of the libxml2 binding.
class BlockDomNode final : public XmlDomNode
{
public:
    BlockDomNode() noexcept = default;
    BlockDomNode(blockdom::StoreRef oStore, blockdom::Node* poNode) noexcept
        : m_oStore(std::move(oStore)), m_poNode(poNode)
    {
    }
    ~BlockDomNode() override;

    LONG getNumberOfChildNodes() const override;
    CVString getNodeName() const override;
    CVString getNodeValue() const override;
    void setNodeValue(const CVString& sValue) override;
    std::unique_ptr<XmlDomNode> getFirstChild() const override;
    std::unique_ptr<XmlDomNode> getNextSibling() const override;
    std::unique_ptr<XmlDomNamedNodeMap> getAttributes() const override;
    bool isElement() const override;
    bool isValid() const override { return m_poNode != nullptr; }
    CVString getAuxiliaryText() const override;
    bool isText() const override;
    std::unique_ptr<XmlDomNode> appendChild(XmlDomNode& oChild) override;
    std::unique_ptr<XmlDomNode> removeChild(XmlDomNode& oChild) override;
    std::unique_ptr<XmlDomNode> cloneNode(bool bDeep) const override;
    std::unique_ptr<XmlDomNode> createEmptyNode() const override;

protected:
    bool ReadNameUtf8(std::string_view& sName) const override;
    bool ReadValueUtf8(std::string_view& sValue, std::string& sScratch) const override;
    bool ReadAttributeUtf8(std::string_view sName, bool& fFound, std::string_view& sValue,
                           std::string& sScratch) const override;
    bool ReadElementTextUtf8(bool& fFound, std::string_view& sText,
                             std::string& sScratch) const override;
    bool MoveToNextSiblingInPlace() override;
    std::unique_ptr<XmlDomNode> FindChildElementUtf8(std::string_view sName) const override;
    std::unique_ptr<XmlDomNode> FindElementRecursiveUtf8(std::string_view sName,
                                                         int& iRemaining) const override;
    bool CountElementsUtf8(const std::string_view* psName, bool fRecursive,
                           LONG& lCount) const override;

private:
    blockdom::StoreRef m_oStore;
    blockdom::Node* m_poNode = nullptr;
};

/// The attributes of an element of the binding, or the empty map.
class BlockDomNamedNodeMap final : public XmlDomNamedNodeMap
{
public:
    BlockDomNamedNodeMap() noexcept = default;
    BlockDomNamedNodeMap(blockdom::StoreRef oStore, blockdom::Node* poElement) noexcept
        : m_oStore(std::move(oStore)), m_poElement(poElement)
    {
    }
    ~BlockDomNamedNodeMap() override;

    std::unique_ptr<XmlDomNode> getNamedItem(const CVString& sName) const override;
    LONG getLength() const override;
    CVString getNameAt(unsigned uiIndex) const override;
    CVString getValueOf(const CVString& sName) const override;
    CVString getValueAt(unsigned uiIndex) const override;
    bool getNameAndValueAt(unsigned uiIndex, CVString& sName, CVString& sValue) const override;
    bool hasItems() const override;

private:
    blockdom::Node* Find(const CVString& sName) const;

    blockdom::StoreRef m_oStore;
    blockdom::Node* m_poElement = nullptr;
};
