// The DOM under the Print Schema documents: one libxml2 document, shared by
// counted references, with the XPath selection and the tree operations that
// the document classes build on.
#pragma once

#include "filterpipeline/filterutilities/printschemadomnode.h"
#include "platform/exports.h"
#include "platform/wintypes.h"
#include "utilities/utilitiesdll/cvstring.h"

#include <cstddef>
#include <memory>
#include <string>
#include <utility>
#include <vector>

struct _xmlDoc;
struct _xmlNode;
struct _xmlNs;
struct _xmlXPathContext;

/// A parsed or built XML document, always held by `std::shared_ptr`: the
/// document classes and every node reference share it, and it is freed with
/// the last of them. Nodes created and not appended, and nodes removed from
/// the tree, stay owned here until the document goes.
///
/// Loading never touches the network and never reads an external DTD or an
/// external entity; a document that declares them loads, without their
/// content. Loading is bounded as every parse of the system is
/// (`XmlParseGuard`): the first fatal error ends it, a document whose internal
/// subset declares parameter entities does not load, and neither does one
/// past the limits of depth and entity expansion, nor one that declares more
/// namespaces than a ticket may (`platform::kMostTicketNamespaceDeclarations`,
/// counted before it is parsed). Text nodes holding only
/// white space are dropped (except under
/// xml:space="preserve"), as the DOM the document classes expect shows them.
///
/// Queries are XPath 1.0 over libxml2 with the prefixes bound by
/// `SetSelectionNamespace` and no other. Every operation returns an HRESULT
/// and never throws except `std::bad_alloc`. Not locked: one thread at a time.
class QDTICKET_API PrintSchemaDom final : public std::enable_shared_from_this<PrintSchemaDom>
{
public:
    /// Parses the bytes (their encoding from the byte-order mark or the XML
    /// declaration, UTF-8 otherwise); null when they are not a well-formed,
    /// namespace-well-formed document.
    static std::shared_ptr<PrintSchemaDom> Load(const BYTE* pbData, std::size_t cbData);
    /// Parses UTF-16 text, whatever encoding its declaration names; null as
    /// `Load`.
    static std::shared_ptr<PrintSchemaDom> LoadXml(const CVString& sXml);

    PrintSchemaDom(const PrintSchemaDom&) = delete;
    PrintSchemaDom& operator=(const PrintSchemaDom&) = delete;
    ~PrintSchemaDom();

    _xmlDoc* GetDocument() const noexcept { return m_pDoc; }
    /// A reference to `pNode` of this document (none for null).
    PrintSchemaDomNode Wrap(_xmlNode* pNode);
    /// The root element; none for an empty document.
    PrintSchemaDomNode GetDocumentElement();

    // Serialisation.

    /// The document as text: the XML declaration when the document has one,
    /// a line feed, then every top-level node, a line feed between them and
    /// none at the end. Empty for an empty document.
    std::string GetXmlUtf8() const;
    CVString GetXml() const;
    /// Whether the document carries an XML declaration.
    bool HasXmlDeclaration() const noexcept { return !m_sDeclaration.empty(); }
    /// Replaces the declaration's text ("<?xml ...?>").
    void SetXmlDeclaration(std::string sDeclaration) { m_sDeclaration = std::move(sDeclaration); }

    // Selection.

    /// Binds `sPrefix` (no colon) to `sUri` for the queries, in place of every
    /// binding made before.
    void SetSelectionNamespace(const CVString& sPrefix, const CVString& sUri);
    /// The first node the query selects from `oContext` (the document when
    /// none): S_OK, or S_FALSE with `oResult` empty when it selects nothing;
    /// E_FAIL for a query that does not compile or selects no node-set (an
    /// unbound prefix among them).
    HRESULT SelectSingleNode(const CVString& sQuery, const PrintSchemaDomNode& oContext,
                             PrintSchemaDomNode& oResult);
    /// Every node the query selects, in document order; E_FAIL as above.
    HRESULT SelectNodes(const CVString& sQuery, const PrintSchemaDomNode& oContext,
                        PrintSchemaDomNodeList& vResult);

    // Tree operations.

    /// A new element, in no tree, named by the qualified name in namespace
    /// `sUri` (none when empty). E_FAIL for a name that is not a qualified
    /// name, or a prefix without a namespace.
    HRESULT CreateElement(const CVString& sQualifiedName, const CVString& sUri,
                          PrintSchemaDomNode& oElement);
    /// Sets an attribute of an element, replacing one of the same name.
    /// "xmlns" and "xmlns:p" set namespace declarations. An attribute in a
    /// namespace without a prefix of its own takes the prefix that is declared
    /// for that namespace, or a new one. E_POINTER for no element, E_FAIL
    /// for a node that is not an element or a name the tree refuses.
    HRESULT SetAttribute(const PrintSchemaDomNode& oElement, const CVString& sQualifiedName,
                         const CVString& sUri, const CVString& sValue);
    /// The value of the attribute of that qualified name (namespace
    /// declarations included): S_OK, or S_FALSE with `sValue` unchanged.
    /// E_POINTER for no node; S_FALSE for a node that has no attributes.
    HRESULT GetAttribute(const PrintSchemaDomNode& oNode, const CVString& sQualifiedName,
                         CVString& sValue) const;
    /// Removes the attribute or namespace declaration of that name: S_OK, or
    /// S_FALSE when there is none. Elements that used a removed declaration
    /// keep their prefix and get a declaration of their own.
    HRESULT RemoveAttribute(const PrintSchemaDomNode& oElement, const CVString& sQualifiedName);
    /// The attributes of an element as (qualified name, value): its namespace
    /// declarations first, then its other attributes, each in document order.
    std::vector<std::pair<CVString, CVString>> GetAttributes(const PrintSchemaDomNode& oNode) const;

    /// Appends `oChild` as the last child of `oParent`, taking it out of its
    /// former place. E_POINTER for a missing node; E_FAIL for a node of
    /// another document, an attribute, a parent that holds no children, or a
    /// node into itself or its own descendant.
    HRESULT AppendChild(const PrintSchemaDomNode& oParent, const PrintSchemaDomNode& oChild);
    /// Inserts `oChild` before `oReference` (a child of `oParent`), or at the
    /// end when `oReference` is empty. E_INVALIDARG when `oReference` is not a
    /// child of `oParent`; otherwise as `AppendChild`.
    HRESULT InsertBefore(const PrintSchemaDomNode& oParent, const PrintSchemaDomNode& oChild,
                         const PrintSchemaDomNode& oReference);
    /// Takes `oChild` out of `oParent`. E_INVALIDARG when it is not a child.
    HRESULT RemoveChild(const PrintSchemaDomNode& oParent, const PrintSchemaDomNode& oChild);

    PrintSchemaDomNode GetParent(const PrintSchemaDomNode& oNode);
    PrintSchemaDomNode GetFirstChild(const PrintSchemaDomNode& oNode);
    /// The qualified name of an element or attribute; "#text", "#comment",
    /// "#cdata-section" or a processing instruction's target.
    CVString GetNodeName(const PrintSchemaDomNode& oNode) const;
    /// Whether the node is an element of local name `sLocalName` in namespace
    /// `sUri`.
    bool IsElementInNamespace(const PrintSchemaDomNode& oNode, const CVString& sLocalName,
                              const CVString& sUri) const;
    /// The text of the node and all its descendants; the value of an
    /// attribute.
    CVString GetText(const PrintSchemaDomNode& oNode) const;
    /// Replaces the children of an element by one text node (none for empty
    /// text), or the value of an attribute or text node, taken literally.
    HRESULT SetText(const PrintSchemaDomNode& oNode, const CVString& sText);

private:
    explicit PrintSchemaDom(_xmlDoc* pDoc) noexcept : m_pDoc(pDoc) {}
    static std::shared_ptr<PrintSchemaDom> Adopt(_xmlDoc* pDoc, bool bHasDeclaration);

    void KeepDetached(_xmlNode* pNode);
    bool Owns(const PrintSchemaDomNode& oNode) const noexcept;
    HRESULT Select(const CVString& sQuery, const PrintSchemaDomNode& oContext,
                   PrintSchemaDomNodeList& vResult, bool bFirstOnly);
    /// The namespace for an element or attribute named with `sPrefix` in
    /// `sUri`: one in scope at `pNode` (or on the root), else a new
    /// declaration on `pNode`.
    _xmlNs* FindOrDeclareNamespace(_xmlNode* pNode, const std::string& sPrefix,
                                   const std::string& sUri);

    _xmlDoc* m_pDoc;
    std::string m_sDeclaration;                   ///< "<?xml ...?>", empty for none
    _xmlXPathContext* m_pXPathContext = nullptr;  ///< made on the first query
    std::string m_sSelectionPrefix;
    std::string m_sSelectionUri;
    std::vector<_xmlNode*> m_vpDetached;  ///< may hold nodes since appended again
    std::vector<_xmlNs*> m_vpRemovedNamespaces;
};
