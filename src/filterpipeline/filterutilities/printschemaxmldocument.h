// The base of every Print Schema document the library reads or writes: the
// DOM with its root, the namespace prefixes the document declares, the
// private keywords prefix brought to "vk:", and the element builders and node
// queries that speak the Print Schema vocabulary.
#pragma once

#include "filterpipeline/filterutilities/printschema.h"
#include "filterpipeline/filterutilities/printschemadom.h"
#include "filterpipeline/filterutilities/printschemadomnode.h"
#include "platform/exports.h"
#include "platform/wintypes.h"
#include "utilities/utilitiesdll/cvstring.h"

#include <memory>

/// A Print Schema document over a `PrintSchemaDom` that the caller loaded.
/// Construction binds the root element (the first framework element of the
/// given local name anywhere in the document), learns the prefixes that the
/// root declares for the framework, public keywords, XML Schema instance and
/// XML Schema namespaces, brings the private keywords prefix to "vk:"
/// (rewriting the name attributes that use the old one), and binds the
/// document's own framework prefix for XPath: every query of the library
/// spells framework element names with it.
///
/// Prefixes are held with their colon ("psf:"); an empty one means the root
/// does not declare that namespace under a prefix. Copies share the DOM: a
/// change made through one is seen through all.
///
/// Operations that return an HRESULT return only success codes (S_OK, S_FALSE
/// for look-ups and removals that find nothing); every failure, from an
/// argument check or from the DOM, is thrown as `VelkorComException` with the
/// code and an empty message. The queries `QueryNode` and `QueryNodeValue`
/// return HRESULT_FROM_WIN32(ERROR_NOT_FOUND) for a missing node. Argument
/// codes: E_POINTER for a missing out-pointer or node, E_INVALIDARG for an
/// empty name or query, E_PENDING for a query on an object without a DOM.
/// Not locked: the object, its copies and the DOM are used by one thread.
class QDTICKET_API PrintSchemaXmlDocument
{
public:
    /// Binds `poDom` (may be null: an empty object) with root element name
    /// `sRootElementName`. Throws `VelkorComException`: code 1 (S_FALSE) when
    /// no framework element of that name exists, E_FAIL when the framework
    /// namespace is not declared under a prefix on the root or a namespace of
    /// the library is the root's default namespace.
    PrintSchemaXmlDocument(const CVString& sRootElementName, std::shared_ptr<PrintSchemaDom> poDom);
    PrintSchemaXmlDocument(const PrintSchemaXmlDocument& oOther);
    PrintSchemaXmlDocument& operator=(const PrintSchemaXmlDocument& oOther);
    virtual ~PrintSchemaXmlDocument();

    // Accessors.

    bool HasDomDocument() const { return m_spDomDocument != nullptr; }
    PrintSchemaDom* GetDomDocPtr() const { return m_spDomDocument.get(); }
    const PrintSchemaDomNode& GetRootNode() const { return m_spRootNode; }
    /// The DOM's serialisation; E_FAIL without a DOM (the text is then
    /// unchanged), E_POINTER for a null out-pointer.
    HRESULT get_xml(CVString* psXml) const;
    CVString GetFrameworkNsPrefix() const { return m_bstrFrameworkPrefix; }
    CVString GetKeywordsNsPrefix() const { return m_bstrKeywordsPrefix; }
    CVString GetUserKeywordsNsPrefix() const { return m_bstrUserKeywordsPrefix; }
    CVString GetXsdNsPrefix() const { return m_bstrXsdPrefix; }
    CVString GetXsiNsPrefix() const { return m_bstrXsiPrefix; }
    /// The prefix of `eNamespace`; throws E_INVALIDARG for a value outside 0
    /// to 2.
    CVString GetNsPrefix(PrintSchema::MsPrintTicketNamespacesEnum eNamespace) const;

    // Document-wide operations.

    /// Gives the document's XML declaration the form
    /// <?xml version='1.0' encoding='UTF-8'?>: S_OK. E_FAIL when the
    /// document has no declaration (its first node is a comment or the root);
    /// S_FALSE without a DOM. Returns its failures.
    HRESULT SetProcessingInstructionsEncodingUtf8();
    /// Removes every Feature element (nested ones included) whose name begins
    /// with the prefix the root declares for `sNamespaceUri`; S_FALSE, also
    /// when the root does not declare it. E_INVALIDARG for an empty URI.
    HRESULT DeletePrivateFeatures(const CVString& sNamespaceUri);
    /// Writes nothing: S_OK.
    HRESULT DebugDumpXmlToFileInTempDirectory(CVString sFilePrefix, CVString sName);
    /// Removes the node from its parent: S_OK, or S_FALSE for a node in no
    /// tree (it stays as it is). E_POINTER for no node.
    HRESULT DeleteNode(const PrintSchemaDomNode& oNode);

    // Builders (every element in the framework namespace, its name attribute
    // in none). `CreateProperty` (E, N): FW + "Property" named NS(E) + N.

    HRESULT CreateProperty(PrintSchema::MsPrintTicketNamespacesEnum eNamespace,
                           const CVString& sName, PrintSchemaDomNode* poElement);
    void CreateParameterRef(const CVString& sPrefix, const CVString& sName,
                            PrintSchemaDomNode* poElement);
    void CreateParameterRefScoredProperty(const CVString& sPrefix1, const CVString& sName1,
                                          const CVString& sPrefix2, const CVString& sName2,
                                          PrintSchemaDomNode* poElement);
    void AppendChildToRootNode(const PrintSchemaDomNode& oChild);
    void AppendChild(const PrintSchemaDomNode& oParent, const PrintSchemaDomNode& oChild);
    void AppendChildIntegerProperty(const PrintSchemaDomNode& oParent,
                                    PrintSchema::MsPrintTicketNamespacesEnum eNamespace,
                                    const CVString& sName, int iValue);
    void AppendChildStringProperty(const PrintSchemaDomNode& oParent,
                                   PrintSchema::MsPrintTicketNamespacesEnum eNamespace,
                                   const CVString& sName, const CVString& sValue);
    void AppendChildIntegerScoredProperty(const PrintSchemaDomNode& oParent, const CVString& sName,
                                          int iValue);
    void AppendChildQNameScoredProperty(const PrintSchemaDomNode& oParent, const CVString& sName,
                                        const CVString& sLocalName);
    void AppendChildParameterRefScoredProperty(const PrintSchemaDomNode& oParent,
                                               const CVString& sPrefix1, const CVString& sName1,
                                               const CVString& sPrefix2, const CVString& sName2);

    // Look-ups and removals by name (prefix P, left out when empty, + N).

    HRESULT GetFeatureNodeIfExists(const CVString& sPrefix, const CVString& sName,
                                   PrintSchemaDomNode* poNode);
    /// Throws E_FAIL when there is no such feature.
    void GetFeatureNode(const CVString& sPrefix, const CVString& sName, PrintSchemaDomNode* poNode);
    HRESULT DeleteFeatureNodeIfExists(const CVString& sPrefix, const CVString& sName);
    /// Removes the first of the Features of that name when there are more
    /// than one (one per call).
    HRESULT DeleteFeatureNodeIfADuplicateExists(const CVString& sPrefix, const CVString& sName);
    /// Removes every Property of that name; E_FAIL for an empty name.
    HRESULT DeletePropertyNodesIfExist(const CVString& sPrefix, const CVString& sName);
    /// S_OK when the query selects a node, HRESULT_FROM_WIN32(ERROR_NOT_FOUND)
    /// when not.
    HRESULT QueryNode(const CVString& sQuery);
    /// The value text of the selected node: its Value child's text, or the
    /// value of the ParameterInit its ParameterRef names.
    HRESULT QueryNodeValue(const CVString& sQuery, CVString* psValue);
    /// The value text read like _wtoi; the integer is untouched when absent.
    HRESULT QueryNodeValue(const CVString& sQuery, int* piValue);
    /// The value text read as a decimal number.
    HRESULT QueryNodeValue(const CVString& sQuery, float* pfValue);

protected:
    /// Brings the private keywords prefix to "vk:" (see the class comment).
    HRESULT FixPrivateNameSpacePrefix();

    // DOM operations.

    /// The first node the query selects in the whole document: S_OK or S_FALSE.
    HRESULT GetNode(const CVString& sQuery, PrintSchemaDomNode* poNode);
    /// Every framework element of that local name in the document.
    HRESULT GetNodes(const CVString& sName, PrintSchemaDomNodeList* pvNodes);
    /// The text of one attribute: S_OK, or S_FALSE with the text untouched.
    HRESULT GetAttributeValue(const PrintSchemaDomNode& oNode, const CVString& sName,
                              CVString* psValue) const;
    HRESULT CreateXMLElement(const CVString& sQualifiedName, const CVString& sNamespaceUri,
                             PrintSchemaDomNode* poElement);
    /// Sets an attribute (replacing one of that name); the URI may be empty.
    HRESULT AppendXMLAttribute(const PrintSchemaDomNode& oElement, const CVString& sQualifiedName,
                               const CVString& sNamespaceUri, const CVString& sValue);

    // Builders used by the derived documents.

    HRESULT CreateProperty(PrintSchema::MsPrintTicketNamespacesEnum eNamespace,
                           const CVString& sName, const CVString& sType, const CVString& sValue,
                           PrintSchemaDomNode* poElement);
    HRESULT CreateScoredProperty(const CVString& sName, PrintSchemaDomNode* poElement);
    HRESULT CreateScoredProperty(const CVString& sName, const CVString& sType,
                                 const CVString& sValue, PrintSchemaDomNode* poElement);
    HRESULT CreateScoredProperty(const CVString& sName, const PrintSchemaDomNode& oChild,
                                 PrintSchemaDomNode* poElement);
    HRESULT CreateStringScoredProperty(const CVString& sName, const CVString& sValue,
                                       PrintSchemaDomNode* poElement);
    HRESULT CreateIntegerScoredProperty(const CVString& sName, int iValue,
                                        PrintSchemaDomNode* poElement);
    HRESULT CreateRealScoredProperty(const CVString& sName, float fValue,
                                     PrintSchemaDomNode* poElement);
    /// A framework element `sLocalName` named `sNameAttribute`.
    PrintSchemaDomNode CreateNamedElement(const CVString& sLocalName,
                                          const CVString& sNameAttribute);
    /// A framework Value with the xsi type XSD + `sType` and the text.
    PrintSchemaDomNode CreateTypedValue(const CVString& sType, const CVString& sValue);

    /// The value text; S_FALSE when there is none.
    HRESULT GetNodeValue(const CVString& sQuery, CVString* psValue);
    /// Writes the value; S_FALSE when there is nowhere to write it.
    HRESULT SetNodeValue(const CVString& sQuery, const CVString& sValue);

    /// The first node that `sQuery` selects relative to `oContext`; empty when
    /// none. Failures are thrown.
    PrintSchemaDomNode SelectChild(const PrintSchemaDomNode& oContext, const CVString& sQuery);
    /// The ParameterInit of the document that a ParameterRef names; empty
    /// when there is none.
    PrintSchemaDomNode FindParameterInitFor(const PrintSchemaDomNode& oParameterRef);

    std::shared_ptr<PrintSchemaDom> m_spDomDocument;  ///< null for an empty object
    CVString m_bstrRootElementName;
    CVString m_bstrXsdPrefix;
    CVString m_bstrXsiPrefix;
    CVString m_bstrFrameworkPrefix;
    CVString m_bstrKeywordsPrefix;
    CVString m_bstrUserKeywordsPrefix;
    PrintSchemaDomNode m_spRootNode;

private:
    /// The prefix (with its colon) that the root declares for `sUri`: S_OK, or
    /// S_FALSE with `*psPrefix` untouched. Throws E_FAIL when the URI is the
    /// value of an attribute that is no prefixed declaration.
    HRESULT GetPrefixFromURI(const CVString& sUri, CVString* psPrefix);
};
