// AttributeXmlTree: the document that an attribute XML export fills when its
// template is a root element with attributes only: elements, attributes and
// text held as UTF-8 in blocks of the document, for AttributeXmlWriter.
#pragma once

#include "platform/exports.h"
#include "utilities/xmlparser/xmlblockarena.h"
#include "utilities/xmlparser/xmldomdocument.h"
#include "utilities/xmlparser/xmldomelement.h"
#include "utilities/xmlparser/xmldomnode.h"
#include "utilities/xmlparser/xmldomtext.h"

#include <cstdint>
#include <memory>
#include <string_view>
#include <utility>
#include <vector>

namespace attributexmltree
{

struct Attribute
{
    const char* pszName;   ///< qualified name, zero-terminated UTF-8
    const char* pszValue;  ///< zero-terminated UTF-8
    Attribute* poNext;
    std::size_t cbName;
};

struct Node
{
    const char* pszName = nullptr;  ///< an element's qualified name; null for text
    const char* pszText = nullptr;  ///< a text node's content
    std::size_t cbName = 0;
    bool fFormatting = false;  ///< text: a line break of pretty printing
    Node* poParent = nullptr;
    Node* poFirstChild = nullptr;
    Node* poLastChild = nullptr;
    Node* poPrevious = nullptr;
    Node* poNext = nullptr;
    Attribute* poFirstAttribute = nullptr;
    Attribute* poLastAttribute = nullptr;
};

/// The nodes and strings of one document, counted by every wrapper on it.
/// Nothing is freed before the last wrapper goes.
class Store final
{
public:
    Store() = default;
    Store(const Store&) = delete;
    Store& operator=(const Store&) = delete;

    void AddRef() noexcept { ++m_iReferences; }
    void Release() noexcept
    {
        if (--m_iReferences <= 0)
            delete this;
    }

    Node* NewElement(std::string_view sName);
    Node* NewText(std::string_view sText);
    /// A copy of `s` with a final 0, kept with the document.
    const char* Keep(std::string_view s);
    /// Adds or replaces attribute `sName`; attributes keep their first order.
    void SetAttribute(Node& oElement, std::string_view sName, std::string_view sValue);

    Node* GetRoot() const noexcept { return m_poRoot; }
    void SetRoot(Node* poRoot) noexcept { m_poRoot = poRoot; }

private:
    ~Store() = default;

    int m_iReferences = 0;
    Node* m_poRoot = nullptr;
    XmlBlockArena m_oArena;
};

/// A counted reference to a store, or none.
using StoreRef = XmlStoreRef<Store>;

}  // namespace attributexmltree

/// The document. Names are checked as the DOM binding checks them (E_FAIL for
/// a name that is not a qualified name); text is kept up to its first 0 unit,
/// as the binding keeps it. Failures raise `ComError`. Belongs to one thread.
class QDENGINE_API AttributeXmlTreeDocument final : public XmlDomDocument
{
public:
    /// A document whose root element is `sRootName` with the attributes given
    /// (qualified names and values, UTF-8).
    AttributeXmlTreeDocument(
        std::string_view sRootName,
        const std::vector<std::pair<std::string_view, std::string_view>>& vRootAttributes);
    ~AttributeXmlTreeDocument() override;

    std::unique_ptr<XmlDomElement> getDocumentElement() const override;
    std::unique_ptr<XmlDomElement> createElement(const CVString& sTagName) override;
    std::unique_ptr<XmlDomText> createTextNode(const CVString& sText) override;
    std::unique_ptr<XmlDomElement> createElementUtf8(const char* pszTagName) override;
    std::unique_ptr<XmlDomText> createTextNodeUtf8(const char* pszText) override;

private:
    attributexmltree::StoreRef m_oStore;
};

/// An element of the tree, or the empty element.
class QDENGINE_API AttributeXmlTreeElement final : public XmlDomElement
{
public:
    AttributeXmlTreeElement() noexcept = default;
    AttributeXmlTreeElement(attributexmltree::StoreRef oStore, attributexmltree::Node* poNode)
        : m_oStore(std::move(oStore)), m_poNode(poNode)
    {
    }
    ~AttributeXmlTreeElement() override;

    bool isValid() const override { return m_poNode != nullptr; }
    std::unique_ptr<XmlDomNode> getAsNode() const override;
    void setAttribute(const CVString& sName, const CVString& sValue) override;
    void setAttributeUtf8(const char* pszName, const char* pszValue) override;
    void appendText(XmlDomText& oText) override;
    std::unique_ptr<XmlDomElement> appendElement(XmlDomElement& oChild) override;

    attributexmltree::Node* GetNode() const noexcept { return m_poNode; }

private:
    attributexmltree::StoreRef m_oStore;
    attributexmltree::Node* m_poNode = nullptr;
};

/// A text node of the tree.
class QDENGINE_API AttributeXmlTreeText final : public XmlDomText
{
public:
    AttributeXmlTreeText(attributexmltree::StoreRef oStore, attributexmltree::Node* poNode)
        : m_oStore(std::move(oStore)), m_poNode(poNode)
    {
    }
    ~AttributeXmlTreeText() override;

    /// Marks the text as a line break of pretty printing, written as it stands.
    void MarkAsFormatting() noexcept { m_poNode->fFormatting = true; }

    const attributexmltree::StoreRef& GetStore() const noexcept { return m_oStore; }
    attributexmltree::Node* GetNode() const noexcept { return m_poNode; }

private:
    attributexmltree::StoreRef m_oStore;
    attributexmltree::Node* m_poNode;
};

/// A node of the tree, or the empty node. Reading, the change of a text's
/// value and appending work; removing and copying, which no export does,
/// raise E_NOTIMPL.
class QDENGINE_API AttributeXmlTreeNode final : public XmlDomNode
{
public:
    AttributeXmlTreeNode() noexcept = default;
    AttributeXmlTreeNode(attributexmltree::StoreRef oStore, attributexmltree::Node* poNode)
        : m_oStore(std::move(oStore)), m_poNode(poNode)
    {
    }
    ~AttributeXmlTreeNode() override;

    LONG getNumberOfChildNodes() const override;
    CVString getNodeName() const override;
    CVString getNodeValue() const override;
    void setNodeValue(const CVString& sValue) override;
    std::unique_ptr<XmlDomNode> getFirstChild() const override;
    std::unique_ptr<XmlDomNode> getNextSibling() const override;
    std::unique_ptr<XmlDomNamedNodeMap> getAttributes() const override;
    bool isElement() const override { return m_poNode != nullptr && m_poNode->pszName != nullptr; }
    bool isValid() const override { return m_poNode != nullptr; }
    CVString getAuxiliaryText() const override;
    bool isText() const override { return m_poNode != nullptr && m_poNode->pszName == nullptr; }
    std::unique_ptr<XmlDomNode> appendChild(XmlDomNode& oChild) override;
    std::unique_ptr<XmlDomNode> removeChild(XmlDomNode& oChild) override;
    std::unique_ptr<XmlDomNode> cloneNode(bool bDeep) const override;
    std::unique_ptr<XmlDomNode> createEmptyNode() const override;

    attributexmltree::Node* GetNode() const noexcept { return m_poNode; }

private:
    attributexmltree::StoreRef m_oStore;
    attributexmltree::Node* m_poNode = nullptr;
};
