// Binding a Print Schema document, its prefixes and the element builders and
// node queries over them.
#include "filterpipeline/filterutilities/printschemaxmldocument.h"

#include "filterpipeline/filterutilities/printschemahelpers_internal.h"
#include "filterpipeline/filterutilities/printticketquerybuilder.h"
#include "utilities/utilitiesdll/number.h"

#include <utility>

using PrintSchema::MsPrintTicketNamespacesEnum;

// Finds the schema root in a DOM, learns which prefixes that root declares, and builds, reads,
// changes and deletes elements through them. The constructor sets up the state the other methods
// share: the DOM, the root node and the prefixes, which GetPrefixFromURI stores with their colon
// so that a local name can be added directly. Create methods return detached elements, and a
// separate append puts them into the tree. Queries go through GetNode or the DOM's select calls.
// Most failures are thrown as VelkorComException, while "not found" is usually returned as
// S_FALSE, so callers compare with S_OK instead of using SUCCEEDED.
PrintSchemaXmlDocument::PrintSchemaXmlDocument(const CVString& sRootElementName,
                                               std::shared_ptr<PrintSchemaDom> poDom)
    : m_spDomDocument(std::move(poDom)), m_bstrRootElementName(sRootElementName)
{
    // A null DOM is accepted and leaves the object without root or prefixes. Methods such as
    // GetNode and CreateXMLElement then throw E_PENDING, and get_xml returns E_FAIL.
    if (!m_spDomDocument)
        return;
    // The document may use another framework prefix, which is not known yet. This fixed binding
    // lets the root search below use "psf" in its query regardless.
    m_spDomDocument->SetSelectionNamespace(u"psf", PrintSchema::FrameworkNamespaceUri);

    // The root: the first framework element of that name anywhere. The
    // document element comes first in document order, so when it is that
    // element the search is not needed.
    PrintSchemaDomNode oRoot = m_spDomDocument->GetDocumentElement();
    if (!m_spDomDocument->IsElementInNamespace(oRoot, m_bstrRootElementName,
                                               PrintSchema::FrameworkNamespaceUri))
    {
        const HRESULT hrRoot =
            GetNode(CVString::Format(u"//%s:%s", CVString(u"psf"), m_bstrRootElementName), &oRoot);
        // GetNode throws failure codes itself, so this is the case of no match. The exception then
        // carries S_FALSE, which is not a failure code.
        if (hrRoot != S_OK)
            QD_THROW_COM(S_FALSE);
    }
    // Has to be set before the prefix look-ups, because GetPrefixFromURI reads the declarations
    // from the attributes of this node.
    m_spRootNode = oRoot;

    const HRESULT hrPrivate =
        GetPrefixFromURI(PrintSchema::PrivateKeywordsNamespaceUri, &m_bstrUserKeywordsPrefix);
    // Only S_OK means that the root declares the private namespace. Its prefix is then renamed to
    // the fixed one throughout the name attributes; otherwise a constant stands in, and nothing is
    // added to the document.
    if (hrPrivate == S_OK)
        QD_THROW_IF_FAILED(FixPrivateNameSpacePrefix());
    else
        m_bstrUserKeywordsPrefix = PrintSchema::UndeclaredPrivateKeywordsPrefix;

    // The results of these four calls are not checked, and a namespace that is not declared leaves
    // its member unchanged. Only the framework prefix is required, which the colon test below
    // enforces.
    GetPrefixFromURI(PrintSchema::FrameworkNamespaceUri, &m_bstrFrameworkPrefix);
    GetPrefixFromURI(PrintSchema::KeywordsNamespaceUri, &m_bstrKeywordsPrefix);
    GetPrefixFromURI(PrintSchema::XsiNamespaceUri, &m_bstrXsiPrefix);
    GetPrefixFromURI(PrintSchema::XsdNamespaceUri, &m_bstrXsdPrefix);

    // From here on the document's own framework prefix is the one bound.
    CVString sFramework = m_bstrFrameworkPrefix;
    // A prefix that was found ends in a colon, so a missing colon means that the root does not
    // declare the framework namespace. Without that prefix no later query or builder could name an
    // element.
    const int iColon = sFramework.Find(u':');
    if (iColon < 0)
        QD_THROW_COM(E_FAIL);
    // The binding takes the bare prefix, "psf" for "psf:". Only the local copy is cut; the member
    // keeps its colon for joining with local names.
    sFramework.Delete(iColon, 1);
    m_spDomDocument->SetSelectionNamespace(sFramework, PrintSchema::FrameworkNamespaceUri);
}

// Copies share one DOM: the pointer is copied, not the tree, so a change made through one object
// shows in the other.
PrintSchemaXmlDocument::PrintSchemaXmlDocument(const PrintSchemaXmlDocument& oOther) = default;

// Shares the DOM just as the copy constructor does. The members are listed by hand, so a new
// member has to be added here too, whereas the defaulted copy constructor picks it up by itself.
PrintSchemaXmlDocument& PrintSchemaXmlDocument::operator=(const PrintSchemaXmlDocument& oOther)
{
    if (this != &oOther)
    {
        m_spDomDocument = oOther.m_spDomDocument;
        m_bstrRootElementName = oOther.m_bstrRootElementName;
        m_bstrXsdPrefix = oOther.m_bstrXsdPrefix;
        m_bstrXsiPrefix = oOther.m_bstrXsiPrefix;
        m_bstrFrameworkPrefix = oOther.m_bstrFrameworkPrefix;
        m_bstrKeywordsPrefix = oOther.m_bstrKeywordsPrefix;
        m_bstrUserKeywordsPrefix = oOther.m_bstrUserKeywordsPrefix;
        m_spRootNode = oOther.m_spRootNode;
    }
    return *this;
}

PrintSchemaXmlDocument::~PrintSchemaXmlDocument() = default;

// Reports problems through the return code instead of throwing, and leaves the output untouched
// when it fails.
HRESULT PrintSchemaXmlDocument::get_xml(CVString* psXml) const
{
    if (psXml == nullptr)
        return E_POINTER;
    if (!m_spDomDocument)
        return E_FAIL;
    *psXml = m_spDomDocument->GetXml();
    return S_OK;
}

// Returns the stored prefix, which is empty if the root did not declare that framework or keywords
// namespace. A number outside the three enumerators falls out of the switch and is thrown as
// E_INVALIDARG.
CVString PrintSchemaXmlDocument::GetNsPrefix(MsPrintTicketNamespacesEnum eNamespace) const
{
    switch (eNamespace)
    {
        case PrintSchema::MS_PT_NAMESPACE_FRAMEWORK:
            return m_bstrFrameworkPrefix;
        case PrintSchema::MS_PT_NAMESPACE_KEYWORDS:
            return m_bstrKeywordsPrefix;
        case PrintSchema::MS_PT_NAMESPACE_USER_KEYWORDS:
            return m_bstrUserKeywordsPrefix;
    }
    QD_THROW_COM(E_INVALIDARG);
}

// Searches the root's attributes for one whose value is the URI, and turns its name into a prefix:
// "xmlns:ns0001" gives "ns0001:". The first match decides. Without a match the result is S_FALSE
// and the output keeps its old value, which the constructor relies on.
HRESULT PrintSchemaXmlDocument::GetPrefixFromURI(const CVString& sUri, CVString* psPrefix)
{
    if (psPrefix == nullptr)
        QD_THROW_COM(E_POINTER);
    if (sUri.IsEmpty())
        QD_THROW_COM(E_INVALIDARG);
    for (const auto& [sName, sValue] : m_spDomDocument->GetAttributes(m_spRootNode))
    {
        if (sValue.Compare(sUri) != 0)
            continue;
        // "xmlns:" is six characters long, so Left(6) tests for a prefix declaration and Mid(6)
        // below takes what follows it. A plain "xmlns" fails the test, since it offers no prefix
        // to put before names.
        if (sName.Left(6).Compare(u"xmlns:") != 0)
            QD_THROW_COM(E_FAIL);  // the default namespace, or an ordinary attribute
        *psPrefix = sName.Mid(6) + u":";
        return S_OK;
    }
    return S_FALSE;
}

// Renames the private prefix in two stages: first in the name attributes, then in the declaration
// on the root. The member is changed last, so it keeps the old prefix if a stage fails. Names
// already rewritten by then are not restored.
HRESULT PrintSchemaXmlDocument::FixPrivateNameSpacePrefix()
{
    const CVString sOldPrefix = m_bstrUserKeywordsPrefix;
    if (sOldPrefix.Compare(PrintSchema::PrivateKeywordsPrefix) == 0)
        return S_OK;

    PrintSchemaDomNodeList vNamed;
    // The path starts with "//", so it covers the whole document and not just what lies below the
    // root node passed as context.
    QD_THROW_IF_FAILED(m_spDomDocument->SelectNodes(u"//*[@name]", m_spRootNode, vNamed));
    for (const PrintSchemaDomNode& oNode : vNamed)
    {
        CVString sName;
        if (m_spDomDocument->GetAttribute(oNode, u"name", sName) != S_OK)
            continue;
        // Only a prefix at the very start counts. Because the old prefix includes its colon,
        // "ns0001:" does not match a name such as "ns00012:Tray".
        if (sName.Find(sOldPrefix) != 0)
            continue;
        sName.Replace(sOldPrefix, PrintSchema::PrivateKeywordsPrefix);
        const HRESULT hr = m_spDomDocument->SetAttribute(oNode, u"name", CVString(), sName);
        if (FAILED(hr))
            return hr;
    }

    // A declaration is named without the trailing colon, so the last character is cut: "ns0001:"
    // gives "xmlns:ns0001".
    const CVString sOldDeclaration =
        CVString::Format(u"xmlns:%s", sOldPrefix.Left(sOldPrefix.GetLength() - 1));
    const CVString sNewPrefix(PrintSchema::PrivateKeywordsPrefix);
    const CVString sNewDeclaration =
        CVString::Format(u"xmlns:%s", sNewPrefix.Left(sNewPrefix.GetLength() - 1));
    CVString sUri;
    HRESULT hr = m_spDomDocument->GetAttribute(m_spRootNode, sOldDeclaration, sUri);
    if (hr == S_OK)
    {
        // AppendXMLAttribute throws its failures. They are turned back into a code here so that
        // the checks below run and the caller receives an HRESULT.
        try
        {
            hr = AppendXMLAttribute(m_spRootNode, sNewDeclaration, CVString(), sUri);
        }
        catch (const VelkorComException& oError)
        {
            hr = oError.GetHresult();
        }
        // The old declaration goes only after the new one is in place, so the namespace stays
        // declared on the root if adding fails.
        if (SUCCEEDED(hr))
            m_spDomDocument->RemoveAttribute(m_spRootNode, sOldDeclaration);
    }
    if (SUCCEEDED(hr))
        m_bstrUserKeywordsPrefix = sNewPrefix;
    return hr;
}

// Replaces an XML declaration that is already there. It adds none: a document without one gives
// E_FAIL, and an object without a DOM gives S_FALSE.
HRESULT PrintSchemaXmlDocument::SetProcessingInstructionsEncodingUtf8()
{
    if (!m_spDomDocument)
        return S_FALSE;
    if (!m_spDomDocument->HasXmlDeclaration())
        return E_FAIL;
    m_spDomDocument->SetXmlDeclaration("<?xml version='1.0' encoding='UTF-8'?>");
    return S_OK;
}

// Deletes the Feature elements, at any depth, whose name attribute starts with the prefix the root
// declares for the given URI. If the root does not declare that URI, nothing is touched.
HRESULT PrintSchemaXmlDocument::DeletePrivateFeatures(const CVString& sNamespaceUri)
{
    if (sNamespaceUri.IsEmpty())
        QD_THROW_COM(E_INVALIDARG);
    CVString sPrefix;
    if (GetPrefixFromURI(sNamespaceUri, &sPrefix) != S_OK)
        return S_FALSE;
    PrintSchemaDomNodeList vFeatures;
    QD_THROW_IF_FAILED(m_spDomDocument->SelectNodes(u"//" + m_bstrFrameworkPrefix + u"Feature",
                                                    PrintSchemaDomNode(), vFeatures));
    // The matches were collected into a list beforehand, so deleting a node does not disturb the
    // search that found it.
    for (const PrintSchemaDomNode& oFeature : vFeatures)
    {
        CVString sName;
        if (m_spDomDocument->GetAttribute(oFeature, u"name", sName) != S_OK)
            continue;
        // The comparison is on prefix text, not on a resolved namespace. The colon in the prefix
        // keeps longer prefixes with the same beginning from matching.
        if (sName.Find(sPrefix) == 0)
            DeleteNode(oFeature);
    }
    return S_FALSE;
}

// Writes nothing and ignores both arguments; it just reports success.
HRESULT PrintSchemaXmlDocument::DebugDumpXmlToFileInTempDirectory(CVString, CVString)
{
    return S_OK;
}

// DOM operations.

HRESULT PrintSchemaXmlDocument::GetNode(const CVString& sQuery, PrintSchemaDomNode* poNode)
{
    if (poNode == nullptr)
        QD_THROW_COM(E_POINTER);
    if (!m_spDomDocument)
        QD_THROW_COM(E_PENDING);
    // The result is cleared before the query is checked, so a caller that reuses a node variable
    // does not keep an earlier hit when the query is empty or matches nothing.
    poNode->Release();
    if (sQuery.IsEmpty())
        QD_THROW_COM(E_INVALIDARG);
    // The null context node makes this a search over the document, not below m_spRootNode.
    // Failures are thrown on the next line, so the code returned is a success code, and S_OK alone
    // means a node was found.
    const HRESULT hr = m_spDomDocument->SelectSingleNode(sQuery, PrintSchemaDomNode(), *poNode);
    QD_THROW_IF_FAILED(hr);
    return hr;
}

// Takes a bare local name, unlike GetNode, which takes a whole query. The framework prefix is
// added here: "ParameterInit" becomes "//psf:ParameterInit" in a document that uses psf.
HRESULT PrintSchemaXmlDocument::GetNodes(const CVString& sName, PrintSchemaDomNodeList* pvNodes)
{
    if (pvNodes == nullptr)
        QD_THROW_COM(E_POINTER);
    if (sName.IsEmpty())
        QD_THROW_COM(E_FAIL);
    if (!m_spDomDocument)
        QD_THROW_COM(E_PENDING);
    const HRESULT hr = m_spDomDocument->SelectNodes(u"//" + m_bstrFrameworkPrefix + sName,
                                                    PrintSchemaDomNode(), *pvNodes);
    QD_THROW_IF_FAILED(hr);
    return hr;
}

// Asks the DOM that the node belongs to, so it does not depend on this object holding one. A
// missing attribute returns a code other than S_OK and leaves the output as it was.
HRESULT PrintSchemaXmlDocument::GetAttributeValue(const PrintSchemaDomNode& oNode,
                                                  const CVString& sName, CVString* psValue) const
{
    if (oNode.IsNull() || psValue == nullptr)
        QD_THROW_COM(E_POINTER);
    if (sName.IsEmpty())
        QD_THROW_COM(E_INVALIDARG);
    CVString sValue;
    const HRESULT hr = oNode.GetDom()->GetAttribute(oNode, sName, sValue);
    QD_THROW_IF_FAILED(hr);
    if (hr == S_OK)
        *psValue = sValue;
    return hr;
}

// The new element is not placed in the tree; the caller has to append it. A null output pointer is
// allowed here, unlike in the builders below.
HRESULT PrintSchemaXmlDocument::CreateXMLElement(const CVString& sQualifiedName,
                                                 const CVString& sNamespaceUri,
                                                 PrintSchemaDomNode* poElement)
{
    if (sQualifiedName.IsEmpty() || sNamespaceUri.IsEmpty())
        QD_THROW_COM(E_INVALIDARG);
    if (!m_spDomDocument)
        QD_THROW_COM(E_PENDING);
    PrintSchemaDomNode oElement;
    QD_THROW_IF_FAILED(m_spDomDocument->CreateElement(sQualifiedName, sNamespaceUri, oElement));
    if (poElement != nullptr)
        *poElement = oElement;
    return S_OK;
}

// The namespace URI and the value may be empty. Attributes without a prefix, such as name, are set
// with an empty URI.
HRESULT PrintSchemaXmlDocument::AppendXMLAttribute(const PrintSchemaDomNode& oElement,
                                                   const CVString& sQualifiedName,
                                                   const CVString& sNamespaceUri,
                                                   const CVString& sValue)
{
    if (oElement.IsNull() || sQualifiedName.IsEmpty())
        QD_THROW_COM(E_INVALIDARG);
    QD_THROW_IF_FAILED(
        oElement.GetDom()->SetAttribute(oElement, sQualifiedName, sNamespaceUri, sValue));
    return S_OK;
}

HRESULT PrintSchemaXmlDocument::DeleteNode(const PrintSchemaDomNode& oNode)
{
    if (oNode.IsNull())
        QD_THROW_COM(E_POINTER);
    PrintSchemaDom* poDom = oNode.GetDom();
    const PrintSchemaDomNode oParent = poDom->GetParent(oNode);
    // A node without a parent cannot be removed from anything, so this returns S_FALSE instead of
    // throwing. Deleting a detached node is therefore harmless to the caller.
    if (oParent.IsNull())
        return S_FALSE;
    QD_THROW_IF_FAILED(poDom->RemoveChild(oParent, oNode));
    return S_OK;
}

// Builders.

PrintSchemaDomNode PrintSchemaXmlDocument::CreateNamedElement(const CVString& sLocalName,
                                                              const CVString& sNameAttribute)
{
    PrintSchemaDomNode oElement;
    CreateXMLElement(m_bstrFrameworkPrefix + sLocalName, PrintSchema::FrameworkNamespaceUri,
                     &oElement);
    if (oElement.IsNull())
        QD_THROW_COM(E_FAIL);
    // The attribute itself has no namespace; the prefix is part of its value. Callers must
    // therefore pass the full name, such as "psk:PageWidth".
    AppendXMLAttribute(oElement, u"name", CVString(), sNameAttribute);
    return oElement;
}

PrintSchemaDomNode PrintSchemaXmlDocument::CreateTypedValue(const CVString& sType,
                                                            const CVString& sValue)
{
    PrintSchemaDomNode oValue;
    CreateXMLElement(m_bstrFrameworkPrefix + u"Value", PrintSchema::FrameworkNamespaceUri, &oValue);
    if (oValue.IsNull())
        QD_THROW_COM(E_FAIL);
    // Both the attribute name and its value need a prefix. With the usual declarations and the
    // type "integer" this sets xsi:type to "xsd:integer".
    AppendXMLAttribute(oValue, m_bstrXsiPrefix + u"type", PrintSchema::XsiNamespaceUri,
                       m_bstrXsdPrefix + sType);
    // The DOM pointer needs no check at this point, because CreateXMLElement has already thrown
    // E_PENDING if there is none.
    QD_THROW_IF_FAILED(m_spDomDocument->SetText(oValue, sValue));
    return oValue;
}

HRESULT PrintSchemaXmlDocument::CreateProperty(MsPrintTicketNamespacesEnum eNamespace,
                                               const CVString& sName, PrintSchemaDomNode* poElement)
{
    if (poElement == nullptr)
        QD_THROW_COM(E_POINTER);
    if (sName.IsEmpty())
        QD_THROW_COM(E_INVALIDARG);
    const CVString sPrefix = GetNsPrefix(eNamespace);
    *poElement = CreateNamedElement(u"Property", sPrefix + sName);
    return S_OK;
}

// Builds the property and its typed Value and joins them before setting the output, so a failure
// on the way leaves the caller's node unchanged. An empty value is allowed here, while the
// ScoredProperty counterpart rejects it.
HRESULT PrintSchemaXmlDocument::CreateProperty(MsPrintTicketNamespacesEnum eNamespace,
                                               const CVString& sName, const CVString& sType,
                                               const CVString& sValue,
                                               PrintSchemaDomNode* poElement)
{
    if (poElement == nullptr)
        QD_THROW_COM(E_POINTER);
    if (sName.IsEmpty() || sType.IsEmpty())
        QD_THROW_COM(E_INVALIDARG);
    PrintSchemaDomNode oProperty;
    CreateProperty(eNamespace, sName, &oProperty);
    const PrintSchemaDomNode oValue = CreateTypedValue(sType, sValue);
    QD_THROW_IF_FAILED(m_spDomDocument->AppendChild(oProperty, oValue));
    *poElement = oProperty;
    return S_OK;
}

// The scored builders that take only a name put it under the keywords prefix. A name under another
// prefix has to go through CreateParameterRefScoredProperty.
HRESULT PrintSchemaXmlDocument::CreateScoredProperty(const CVString& sName,
                                                     PrintSchemaDomNode* poElement)
{
    if (poElement == nullptr)
        QD_THROW_COM(E_POINTER);
    if (sName.IsEmpty())
        QD_THROW_COM(E_INVALIDARG);
    *poElement = CreateNamedElement(u"ScoredProperty", m_bstrKeywordsPrefix + sName);
    return S_OK;
}

HRESULT PrintSchemaXmlDocument::CreateScoredProperty(const CVString& sName, const CVString& sType,
                                                     const CVString& sValue,
                                                     PrintSchemaDomNode* poElement)
{
    if (poElement == nullptr)
        QD_THROW_COM(E_POINTER);
    if (sName.IsEmpty() || sType.IsEmpty() || sValue.IsEmpty())
        QD_THROW_COM(E_INVALIDARG);
    const PrintSchemaDomNode oProperty =
        CreateNamedElement(u"ScoredProperty", m_bstrKeywordsPrefix + sName);
    const PrintSchemaDomNode oValue = CreateTypedValue(sType, sValue);
    QD_THROW_IF_FAILED(m_spDomDocument->AppendChild(oProperty, oValue));
    *poElement = oProperty;
    return S_OK;
}

// Wraps a child the caller has already built, for content other than a typed Value. The child is
// attached to the new property, which itself remains detached.
HRESULT PrintSchemaXmlDocument::CreateScoredProperty(const CVString& sName,
                                                     const PrintSchemaDomNode& oChild,
                                                     PrintSchemaDomNode* poElement)
{
    if (oChild.IsNull() || poElement == nullptr)
        QD_THROW_COM(E_POINTER);
    if (sName.IsEmpty())
        QD_THROW_COM(E_INVALIDARG);
    const PrintSchemaDomNode oProperty =
        CreateNamedElement(u"ScoredProperty", m_bstrKeywordsPrefix + sName);
    QD_THROW_IF_FAILED(m_spDomDocument->AppendChild(oProperty, oChild));
    *poElement = oProperty;
    return S_OK;
}

HRESULT PrintSchemaXmlDocument::CreateStringScoredProperty(const CVString& sName,
                                                           const CVString& sValue,
                                                           PrintSchemaDomNode* poElement)
{
    if (poElement == nullptr)
        QD_THROW_COM(E_POINTER);
    if (sName.IsEmpty() || sValue.IsEmpty())
        QD_THROW_COM(E_INVALIDARG);
    return CreateScoredProperty(sName, u"string", sValue, poElement);
}

HRESULT PrintSchemaXmlDocument::CreateIntegerScoredProperty(const CVString& sName, int iValue,
                                                            PrintSchemaDomNode* poElement)
{
    if (poElement == nullptr)
        QD_THROW_COM(E_POINTER);
    if (sName.IsEmpty())
        QD_THROW_COM(E_INVALIDARG);
    return CreateScoredProperty(sName, u"integer", CVString::Format(u"%i", iValue), poElement);
}

HRESULT PrintSchemaXmlDocument::CreateRealScoredProperty(const CVString& sName, float fValue,
                                                         PrintSchemaDomNode* poElement)
{
    if (poElement == nullptr)
        QD_THROW_COM(E_POINTER);
    if (sName.IsEmpty())
        QD_THROW_COM(E_INVALIDARG);
    // Two fixed decimals are kept and no exponent is ever written: 33.333 becomes "33.33", and
    // 0.004 becomes "0.00".
    return CreateScoredProperty(sName, u"decimal",
                                CVString::Format(u"%.2f", static_cast<double>(fValue)), poElement);
}

// The prefix is joined to the name as it stands, so it must bring its own colon, as the results of
// GetNsPrefix for declared namespaces do.
void PrintSchemaXmlDocument::CreateParameterRef(const CVString& sPrefix, const CVString& sName,
                                                PrintSchemaDomNode* poElement)
{
    if (sPrefix.IsEmpty() || sName.IsEmpty())
        QD_THROW_COM(E_INVALIDARG);
    if (poElement == nullptr)
        QD_THROW_COM(E_POINTER);
    *poElement = CreateNamedElement(u"ParameterRef", sPrefix + sName);
}

// The first prefix and name belong to the outer ScoredProperty, the second pair to the
// ParameterRef inside it. The second pair must equal the name of a ParameterInit for GetNodeValue
// to resolve the reference.
void PrintSchemaXmlDocument::CreateParameterRefScoredProperty(const CVString& sPrefix1,
                                                              const CVString& sName1,
                                                              const CVString& sPrefix2,
                                                              const CVString& sName2,
                                                              PrintSchemaDomNode* poElement)
{
    if (poElement == nullptr)
        QD_THROW_COM(E_POINTER);
    PrintSchemaDomNode oReference;
    CreateParameterRef(sPrefix2, sName2, &oReference);
    const PrintSchemaDomNode oProperty = CreateNamedElement(u"ScoredProperty", sPrefix1 + sName1);
    QD_THROW_IF_FAILED(m_spDomDocument->AppendChild(oProperty, oReference));
    *poElement = oProperty;
}

// Appends to the framework element found by the constructor, which need not be the document
// element.
void PrintSchemaXmlDocument::AppendChildToRootNode(const PrintSchemaDomNode& oChild)
{
    if (oChild.IsNull())
        QD_THROW_COM(E_POINTER);
    if (!m_spDomDocument)
        QD_THROW_COM(E_PENDING);
    QD_THROW_IF_FAILED(m_spDomDocument->AppendChild(m_spRootNode, oChild));
}

void PrintSchemaXmlDocument::AppendChild(const PrintSchemaDomNode& oParent,
                                         const PrintSchemaDomNode& oChild)
{
    if (oParent.IsNull() || oChild.IsNull())
        QD_THROW_COM(E_POINTER);
    // Uses the parent's own DOM, so this method works from its arguments alone.
    QD_THROW_IF_FAILED(oParent.GetDom()->AppendChild(oParent, oChild));
}

void PrintSchemaXmlDocument::AppendChildIntegerProperty(const PrintSchemaDomNode& oParent,
                                                        MsPrintTicketNamespacesEnum eNamespace,
                                                        const CVString& sName, int iValue)
{
    // Checked before anything is built, so a null parent is reported as E_INVALIDARG here and not
    // as the E_POINTER that AppendChild would throw.
    if (oParent.IsNull())
        QD_THROW_COM(E_INVALIDARG);
    PrintSchemaDomNode oProperty;
    CreateProperty(eNamespace, sName, u"integer", CVString::Format(u"%i", iValue), &oProperty);
    AppendChild(oParent, oProperty);
}

void PrintSchemaXmlDocument::AppendChildStringProperty(const PrintSchemaDomNode& oParent,
                                                       MsPrintTicketNamespacesEnum eNamespace,
                                                       const CVString& sName,
                                                       const CVString& sValue)
{
    if (oParent.IsNull())
        QD_THROW_COM(E_INVALIDARG);
    PrintSchemaDomNode oProperty;
    CreateProperty(eNamespace, sName, u"string", sValue, &oProperty);
    AppendChild(oParent, oProperty);
}

void PrintSchemaXmlDocument::AppendChildIntegerScoredProperty(const PrintSchemaDomNode& oParent,
                                                              const CVString& sName, int iValue)
{
    if (oParent.IsNull())
        QD_THROW_COM(E_INVALIDARG);
    PrintSchemaDomNode oProperty;
    CreateIntegerScoredProperty(sName, iValue, &oProperty);
    AppendChild(oParent, oProperty);
}

// The value is itself a qualified name, so the keywords prefix goes in front of both the
// property's name and its value. With the prefix "psk:", the local name "Center" is stored as
// "psk:Center".
void PrintSchemaXmlDocument::AppendChildQNameScoredProperty(const PrintSchemaDomNode& oParent,
                                                            const CVString& sName,
                                                            const CVString& sLocalName)
{
    if (oParent.IsNull())
        QD_THROW_COM(E_INVALIDARG);
    PrintSchemaDomNode oProperty;
    CreateScoredProperty(sName, u"QName", m_bstrKeywordsPrefix + sLocalName, &oProperty);
    AppendChild(oParent, oProperty);
}

void PrintSchemaXmlDocument::AppendChildParameterRefScoredProperty(
    const PrintSchemaDomNode& oParent, const CVString& sPrefix1, const CVString& sName1,
    const CVString& sPrefix2, const CVString& sName2)
{
    if (oParent.IsNull())
        QD_THROW_COM(E_INVALIDARG);
    PrintSchemaDomNode oProperty;
    CreateParameterRefScoredProperty(sPrefix1, sName1, sPrefix2, sName2, &oProperty);
    AppendChild(oParent, oProperty);
}

// Look-ups and removals.

HRESULT PrintSchemaXmlDocument::GetFeatureNodeIfExists(const CVString& sPrefix,
                                                       const CVString& sName,
                                                       PrintSchemaDomNode* poNode)
{
    // The builder receives the framework prefix with its colon and the feature's own prefix
    // separately, since the element and its name attribute may use different namespaces.
    PrintTicketQueryBuilder oQuery(m_bstrFrameworkPrefix);
    oQuery.AddFeature(sPrefix, sName);
    return GetNode(oQuery.GetQueryText(), poNode);
}

// For features that must be present: a miss is thrown as E_FAIL, where GetFeatureNodeIfExists
// would return it.
void PrintSchemaXmlDocument::GetFeatureNode(const CVString& sPrefix, const CVString& sName,
                                            PrintSchemaDomNode* poNode)
{
    if (GetFeatureNodeIfExists(sPrefix, sName, poNode) != S_OK)
        QD_THROW_COM(E_FAIL);
}

HRESULT PrintSchemaXmlDocument::DeleteFeatureNodeIfExists(const CVString& sPrefix,
                                                          const CVString& sName)
{
    PrintSchemaDomNode oFeature;
    if (GetFeatureNodeIfExists(sPrefix, sName, &oFeature) != S_OK)
        return S_FALSE;
    return DeleteNode(oFeature);
}

HRESULT PrintSchemaXmlDocument::DeleteFeatureNodeIfADuplicateExists(const CVString& sPrefix,
                                                                    const CVString& sName)
{
    if (!m_spDomDocument)
        QD_THROW_COM(E_PENDING);
    PrintTicketQueryBuilder oQuery(m_bstrFrameworkPrefix);
    oQuery.AddFeature(sPrefix, sName);
    PrintSchemaDomNodeList vFeatures;
    QD_THROW_IF_FAILED(
        m_spDomDocument->SelectNodes(oQuery.GetQueryText(), PrintSchemaDomNode(), vFeatures));
    // One call removes at most one node, the first in the list. Of two matches the later one
    // stays; of three, two remain. S_OK also comes back when there was no duplicate to remove.
    if (vFeatures.size() > 1)
        return DeleteNode(vFeatures.front());
    return S_OK;
}

HRESULT PrintSchemaXmlDocument::DeletePropertyNodesIfExist(const CVString& sPrefix,
                                                           const CVString& sName)
{
    if (sName.IsEmpty())
        QD_THROW_COM(E_FAIL);
    if (!m_spDomDocument)
        QD_THROW_COM(E_PENDING);
    PrintTicketQueryBuilder oQuery(m_bstrFrameworkPrefix);
    oQuery.AddProperty(sPrefix, sName);
    PrintSchemaDomNodeList vProperties;
    QD_THROW_IF_FAILED(
        m_spDomDocument->SelectNodes(oQuery.GetQueryText(), PrintSchemaDomNode(), vProperties));
    // S_OK stands when there are no matches. Otherwise the code returned is that of the last
    // deletion.
    HRESULT hr = S_OK;
    for (const PrintSchemaDomNode& oProperty : vProperties)
        hr = DeleteNode(oProperty);
    return hr;
}

// Runs the query relative to the given node, so a plain name such as "psf:Value" matches direct
// children only. The context must not be null; a miss comes back as a null node, not as an error.
PrintSchemaDomNode PrintSchemaXmlDocument::SelectChild(const PrintSchemaDomNode& oContext,
                                                       const CVString& sQuery)
{
    PrintSchemaDomNode oChild;
    QD_THROW_IF_FAILED(oContext.GetDom()->SelectSingleNode(sQuery, oContext, oChild));
    return oChild;
}

// Resolves a reference by comparing the complete name attributes, prefix text included. The first
// ParameterInit with an equal name wins. A reference without a name, or without a partner, gives a
// null node.
PrintSchemaDomNode PrintSchemaXmlDocument::FindParameterInitFor(
    const PrintSchemaDomNode& oParameterRef)
{
    CVString sReference;
    if (GetAttributeValue(oParameterRef, u"name", &sReference) != S_OK)
        return PrintSchemaDomNode();
    PrintSchemaDomNodeList vInits;
    GetNodes(u"ParameterInit", &vInits);
    for (const PrintSchemaDomNode& oInit : vInits)
    {
        CVString sName;
        if (GetAttributeValue(oInit, u"name", &sName) == S_OK && sName.Compare(sReference) == 0)
            return oInit;
    }
    return PrintSchemaDomNode();
}

HRESULT PrintSchemaXmlDocument::GetNodeValue(const CVString& sQuery, CVString* psValue)
{
    if (psValue == nullptr)
        QD_THROW_COM(E_POINTER);
    // Emptied up front, so a result of S_FALSE leaves an empty string and not an old value.
    psValue->Empty();
    if (sQuery.IsEmpty())
        QD_THROW_COM(E_INVALIDARG);
    PrintSchemaDomNode oNode;
    if (GetNode(sQuery, &oNode) != S_OK)
        return S_FALSE;
    CVString sValue;
    // A direct Value has priority. Only without one is the ParameterRef followed: a reference
    // named "psk:X" yields the text of the ParameterInit named "psk:X". An empty Value still
    // counts as found and gives S_OK with an empty string.
    const PrintSchemaDomNode oValue = SelectChild(oNode, m_bstrFrameworkPrefix + u"Value");
    if (!oValue.IsNull())
    {
        sValue = m_spDomDocument->GetText(oValue);
    }
    else
    {
        const PrintSchemaDomNode oReference =
            SelectChild(oNode, m_bstrFrameworkPrefix + u"ParameterRef");
        if (oReference.IsNull())
            return S_FALSE;
        const PrintSchemaDomNode oInit = FindParameterInitFor(oReference);
        if (oInit.IsNull())
            return S_FALSE;
        sValue = m_spDomDocument->GetText(oInit);
    }
    *psValue = sValue;
    return S_OK;
}

// Follows the same path as GetNodeValue but only changes existing nodes; if a link is missing it
// returns S_FALSE and creates nothing. Writing through a ParameterRef changes the shared
// ParameterInit, so other references to that name see the new value too.
HRESULT PrintSchemaXmlDocument::SetNodeValue(const CVString& sQuery, const CVString& sValue)
{
    PrintSchemaDomNode oNode;
    if (GetNode(sQuery, &oNode) != S_OK)
        return S_FALSE;
    PrintSchemaDomNode oTarget = SelectChild(oNode, m_bstrFrameworkPrefix + u"Value");
    if (oTarget.IsNull())
    {
        const PrintSchemaDomNode oReference =
            SelectChild(oNode, m_bstrFrameworkPrefix + u"ParameterRef");
        if (oReference.IsNull())
            return S_FALSE;
        const PrintSchemaDomNode oInit = FindParameterInitFor(oReference);
        if (oInit.IsNull())
            return S_FALSE;
        // The value goes into the ParameterInit's Value, which keeps its type;
        // only a ParameterInit without one takes the text itself.
        oTarget = SelectChild(oInit, m_bstrFrameworkPrefix + u"Value");
        if (oTarget.IsNull())
            oTarget = oInit;
    }
    QD_THROW_IF_FAILED(m_spDomDocument->SetText(oTarget, sValue));
    return S_OK;
}

// Turns "no match" into a failure code, so callers can use FAILED here, which the S_FALSE of
// GetNode would pass.
HRESULT PrintSchemaXmlDocument::QueryNode(const CVString& sQuery)
{
    if (sQuery.IsEmpty())
        QD_THROW_COM(E_INVALIDARG);
    PrintSchemaDomNode oNode;
    return GetNode(sQuery, &oNode) == S_OK ? S_OK : HRESULT_FROM_WIN32(ERROR_NOT_FOUND);
}

HRESULT PrintSchemaXmlDocument::QueryNodeValue(const CVString& sQuery, CVString* psValue)
{
    if (psValue == nullptr)
        QD_THROW_COM(E_POINTER);
    psValue->Empty();
    if (sQuery.IsEmpty())
        QD_THROW_COM(E_INVALIDARG);
    // The not-found code also covers a node that exists but has neither a Value nor a reference
    // that can be resolved.
    return GetNodeValue(sQuery, psValue) == S_OK ? S_OK : HRESULT_FROM_WIN32(ERROR_NOT_FOUND);
}

HRESULT PrintSchemaXmlDocument::QueryNodeValue(const CVString& sQuery, int* piValue)
{
    if (piValue == nullptr)
        QD_THROW_COM(E_POINTER);
    if (sQuery.IsEmpty())
        QD_THROW_COM(E_INVALIDARG);
    CVString sValue;
    const HRESULT hr = QueryNodeValue(sQuery, &sValue);
    // The output is written only on success, so a default set by the caller survives a miss. Text
    // that is not a number still succeeds: "abc" gives 0, "12mm" gives 12, and "99999999999" is
    // held at 2147483647.
    if (hr == S_OK)
        *piValue = printschemahelpers::WideTextToInt(sValue);
    return hr;
}

HRESULT PrintSchemaXmlDocument::QueryNodeValue(const CVString& sQuery, float* pfValue)
{
    if (pfValue == nullptr)
        QD_THROW_COM(E_POINTER);
    if (sQuery.IsEmpty())
        QD_THROW_COM(E_INVALIDARG);
    CVString sValue;
    const HRESULT hr = QueryNodeValue(sQuery, &sValue);
    // As in the integer overload, a miss leaves the caller's value alone. The number is read as a
    // double and then narrowed, so only float precision is kept.
    if (hr == S_OK)
        *pfValue = static_cast<float>(Number(sValue, false).GetDoubleValue());
    return hr;
}
