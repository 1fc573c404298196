// libxml2 behind the Print Schema documents: a load that reads nothing but the
// given bytes, XPath selection with one bound prefix, and tree changes that
// keep every node valid while a reference to its document is held.
#include "filterpipeline/filterutilities/printschemadom.h"

#include "platform/printsystem/ticketnamespaces.h"
#include "platform/threads/loadedmodulethreadlocal.h"
#include "utilities/xmlparser/xmlparseguard.h"

#include <libxml/parser.h>
#include <libxml/parserInternals.h>
#include <libxml/tree.h>
#include <libxml/xmlsave.h>
#include <libxml/xpath.h>
#include <libxml/xpathInternals.h>

#include <algorithm>
#include <cstring>
#include <new>
#include <string_view>
#include <unordered_set>

namespace
{

// Loads of this library run with this flag set: the process-wide entity
// loader then refuses every outside resource. Other users of libxml2 in the
// process keep the loader that was installed before.
QD_LOADED_MODULE_THREAD_LOCAL bool t_bRestrictedLoad = false;
// Written once, by InstallEntityLoader. When it is null there is nothing to forward to, and
// RefusingEntityLoader refuses for everyone.
xmlExternalEntityLoader g_pfnPreviousLoader = nullptr;

// A null result tells libxml2 that the resource cannot be had. The flag belongs to the calling
// thread, so a restricted load on one thread does not change what another thread's parser may
// open.
xmlParserInputPtr RefusingEntityLoader(const char* pszUrl, const char* pszId,
                                       xmlParserCtxtPtr pContext)
{
    if (t_bRestrictedLoad || g_pfnPreviousLoader == nullptr)
        return nullptr;
    return g_pfnPreviousLoader(pszUrl, pszId, pContext);
}

// The initialiser of the local static runs once, and threads arriving meanwhile wait for it, so no
// caller starts a load before the loader is in place.
void InstallEntityLoader()
{
    static const bool s_bInstalled = []
    {
        xmlInitParser();
        // The old loader must be read before the new one is set: in the other order
        // RefusingEntityLoader would be stored as its own predecessor and call itself without end.
        g_pfnPreviousLoader = xmlGetExternalEntityLoader();
        xmlSetExternalEntityLoader(&RefusingEntityLoader);
        return true;
    }();
    (void)s_bInstalled;
}

// Serves the parser and the XPath context alike. Callers learn of a failure from flags and null
// results instead, so dropping the message loses no decision.
void IgnoreStructuredError(void*, xmlErrorPtr) {}

// Restores the earlier value instead of clearing the flag, so a load nested in another leaves the
// outer one restricted. The destructor also runs when ParseRestricted throws.
class RestrictedLoad final
{
public:
    RestrictedLoad() : m_bPrevious(t_bRestrictedLoad) { t_bRestrictedLoad = true; }
    RestrictedLoad(const RestrictedLoad&) = delete;
    RestrictedLoad& operator=(const RestrictedLoad&) = delete;
    ~RestrictedLoad() { t_bRestrictedLoad = m_bPrevious; }

private:
    bool m_bPrevious;
};

// The pointer leads into s and is good only while s lives unchanged. libxml2 reads up to the first
// zero byte.
const xmlChar* Xml(const std::string& s)
{
    return reinterpret_cast<const xmlChar*>(s.c_str());
}

// Null and empty text become the same empty string; callers that must tell them apart test the
// pointer first.
std::string Utf8(const xmlChar* psz)
{
    return psz != nullptr ? std::string(reinterpret_cast<const char*>(psz)) : std::string();
}

// Conversions between the DOM's UTF-8 and CVString's UTF-16. Print Schema
// names, queries and Base64 values are ASCII: those are widened and narrowed
// directly, anything else goes through the general conversion.
CVString FromUtf8(const char* pch, std::size_t cb)
{
    for (std::size_t i = 0; i < cb; ++i)
    {
        // One byte outside ASCII sends the whole text through the general conversion, since from
        // there on bytes and UTF-16 units no longer match one to one.
        if (static_cast<unsigned char>(pch[i]) >= 0x80)
            return CVString::FromUtf8(std::string_view(pch, cb));
    }
    CVString sText;
    // CVString lengths are int, so ASCII input beyond that range yields an empty text, just as
    // empty input does.
    if (cb == 0 || cb > 0x7FFFFFFF)
        return sText;
    char16_t* pchOut = sText.GetBufferSetLength(static_cast<int>(cb));
    for (std::size_t i = 0; i < cb; ++i)
        pchOut[i] = static_cast<char16_t>(static_cast<unsigned char>(pch[i]));
    sText.ReleaseBuffer(static_cast<int>(cb));
    return sText;
}

CVString FromUtf8(const std::string& s)
{
    return FromUtf8(s.data(), s.size());
}

CVString FromUtf8(const xmlChar* psz)
{
    return psz != nullptr ? FromUtf8(reinterpret_cast<const char*>(psz),
                                     std::strlen(reinterpret_cast<const char*>(psz)))
                          : CVString();
}

std::string ToUtf8(const CVString& sText)
{
    const int iLength = sText.GetLength();
    const char16_t* pch = sText.GetString();
    for (int i = 0; i < iLength; ++i)
    {
        // Below 0x80 each UTF-16 unit is exactly one UTF-8 byte, which is why the direct copy can
        // size its result by the unit count.
        if (pch[i] >= 0x80)
            return sText.ToUtf8();
    }
    std::string s(static_cast<std::size_t>(iLength), '\0');
    for (int i = 0; i < iLength; ++i)
        s[static_cast<std::size_t>(i)] = static_cast<char>(pch[i]);
    return s;
}

// Counts the four XML white-space characters and nothing else: a no-break space (C2 A0 in UTF-8)
// is kept as text. Null or empty content also counts as white space.
bool IsWhiteSpaceOnly(const xmlChar* psz)
{
    if (psz == nullptr)
        return true;
    for (; *psz != 0; ++psz)
    {
        if (*psz != ' ' && *psz != '\t' && *psz != '\r' && *psz != '\n')
            return false;
    }
    return true;
}

// Drops white-space-only text below pTop, without recursion (parsed trees may
// be deep).
void DropWhiteSpaceText(xmlNodePtr pTop)
{
    xmlNodePtr pNode = pTop->children;
    while (pNode != nullptr && pNode != pTop)
    {
        // xmlNodeGetSpacePreserve looks up through the ancestors, so xml:space="preserve" on an
        // outer element also keeps the text further down. CDATA sections have another node type
        // and stay.
        if (pNode->type == XML_TEXT_NODE && IsWhiteSpaceOnly(pNode->content) &&
            xmlNodeGetSpacePreserve(pNode->parent) != 1)
        {
            // Both links must be read before the node is freed. In "<a> <b/> </a>" the first text
            // leads on to b; the second has no successor, so the walk climbs from a and ends at
            // the top.
            xmlNodePtr pNext = pNode->next;
            xmlNodePtr pParent = pNode->parent;
            xmlUnlinkNode(pNode);
            xmlFreeNode(pNode);
            if (pNext != nullptr)
            {
                pNode = pNext;
                continue;
            }
            // climb until a sibling is found
            pNode = pParent;
            while (pNode != pTop && pNode->next == nullptr)
                pNode = pNode->parent;
            if (pNode == pTop)
                return;
            pNode = pNode->next;
            continue;
        }
        // Only elements are entered. Entities are not substituted, so reference nodes can occur,
        // and their children pointer leads to the entity's declaration, which is not content of
        // this branch.
        if (pNode->type == XML_ELEMENT_NODE && pNode->children != nullptr)
        {
            pNode = pNode->children;
            continue;
        }
        // The climb tests for pTop before it looks at a sibling, so the walk cannot run on into
        // nodes beside pTop.
        while (pNode != pTop && pNode->next == nullptr)
            pNode = pNode->parent;
        if (pNode == pTop)
            return;
        pNode = pNode->next;
    }
}

// Looks past a UTF-8 byte order mark. The character after "<?xml" must be white space, so that
// "<?xml-stylesheet" is not taken for a declaration; the length test of 6 covers reading that
// character.
bool StartsWithDeclaration(const char* pch, std::size_t cb)
{
    if (cb >= 3 && static_cast<unsigned char>(pch[0]) == 0xEF &&
        static_cast<unsigned char>(pch[1]) == 0xBB && static_cast<unsigned char>(pch[2]) == 0xBF)
    {
        pch += 3;
        cb -= 3;
    }
    return cb >= 6 && std::memcmp(pch, "<?xml", 5) == 0 &&
           (pch[5] == ' ' || pch[5] == '\t' || pch[5] == '\r' || pch[5] == '\n');
}

// Builds the text from the parsed values, so spacing and quotes may differ from the input. libxml2
// marks a missing standalone by a value other than 0 and 1, and then the attribute is left out.
std::string DeclarationOf(xmlDocPtr pDoc)
{
    std::string s = "<?xml version=\"";
    s += pDoc->version != nullptr ? Utf8(pDoc->version) : std::string("1.0");
    s += '"';
    if (pDoc->encoding != nullptr)
        s += " encoding=\"" + Utf8(pDoc->encoding) + '"';
    if (pDoc->standalone == 1)
        s += " standalone=\"yes\"";
    else if (pDoc->standalone == 0)
        s += " standalone=\"no\"";
    s += "?>";
    return s;
}

/// The attribute-list declarations of a document's internal subset as the
/// parser would take them, but one that defaults a namespace declaration
/// ("xmlns" or "xmlns:...") stops the parse: the parser would add it to every
/// element of that name, a count the text does not show and that costs the
/// square of the declarations in scope to read.
struct NamespaceDefaultRefusal
{
    // The parser's own handler, taken before it is replaced; declarations that are let through are
    // passed on to it.
    attributeDeclSAXFunc pfnAttributeDecl = nullptr;
    bool fRefused = false;
};

// Runs inside the parse, once for each attribute declaration. The handler owns pTree: the
// forwarded call takes it over, and each path that does not forward must free it.
void RefuseNamespaceDefault(void* pvContext, const xmlChar* pszElement, const xmlChar* pszName,
                            int iType, int iDefault, const xmlChar* pszValue,
                            xmlEnumerationPtr pTree)
{
    const std::string_view sName = pszName != nullptr
                                       ? std::string_view(reinterpret_cast<const char*>(pszName))
                                       : std::string_view();
    // The parse's own context holds the refusal; another (an entity's) has
    // none, and is stopped as well.
    auto* po =
        static_cast<NamespaceDefaultRefusal*>(static_cast<xmlParserCtxtPtr>(pvContext)->_private);
    // "xmlns" and "xmlns:psk" stop the parse, while "xmlnsx" goes through. The kind of default is
    // not looked at, so declaring such an attribute without a default value stops it too.
    if (po == nullptr || sName == "xmlns" || sName.starts_with("xmlns:"))
    {
        if (po != nullptr)
            po->fRefused = true;
        if (pTree != nullptr)
            xmlFreeEnumeration(pTree);
        xmlStopParser(static_cast<xmlParserCtxtPtr>(pvContext));
        return;
    }
    if (po->pfnAttributeDecl != nullptr)
        po->pfnAttributeDecl(pvContext, pszElement, pszName, iType, iDefault, pszValue, pTree);
    else if (pTree != nullptr)
        xmlFreeEnumeration(pTree);
}

// Returns a document the caller must free, or null when the text is refused. bHasDeclaration is
// written only on success. A null pszEncoding leaves it to libxml2 to find the encoding from the
// bytes.
xmlDocPtr ParseRestricted(const char* pch, int cb, const char* pszEncoding, bool& bHasDeclaration)
{
    InstallEntityLoader();
    RestrictedLoad oRestricted;
    xmlParserCtxtPtr pContext = xmlNewParserCtxt();
    if (pContext == nullptr)
        throw std::bad_alloc();
    pContext->sax->serror = &IgnoreStructuredError;
    // No entity substitution, no DTD loading, no network: external entities
    // and the external subset stay unread.
    xmlDocPtr pDoc = nullptr;
    bool bStopped = false;
    {
        // The original handler has to be captured before the next lines replace it, otherwise
        // RefuseNamespaceDefault would forward to itself.
        NamespaceDefaultRefusal oRefusal{pContext->sax->attributeDecl, false};
        pContext->_private = &oRefusal;
        pContext->sax->attributeDecl = &RefuseNamespaceDefault;
        XmlParseGuard oGuard(pContext);
        pDoc = xmlCtxtReadMemory(pContext, pch, cb, nullptr, pszEncoding,
                                 XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING);
        // Read within the block, because the guard and the refusal record both end with it.
        bStopped = oGuard.WasStopped() || oRefusal.fRefused;
    }
    // The record it pointed to is gone by now, so the context must not keep the address.
    pContext->_private = nullptr;
    // A document pointer alone proves little, as libxml2 can return a tree for text it had to stop
    // in. An undeclared prefix, as in "<a:b/>", clears nsWellFormed but not wellFormed, so both
    // are tested. The flags live in the context and must be read before it is freed.
    const bool bAccepted = pDoc != nullptr && !bStopped && pContext->wellFormed != 0 &&
                           pContext->nsWellFormed != 0 && xmlDocGetRootElement(pDoc) != nullptr;
    xmlFreeParserCtxt(pContext);
    if (!bAccepted)
    {
        // Freeing the parser context does not free the document it built.
        if (pDoc != nullptr)
            xmlFreeDoc(pDoc);
        return nullptr;
    }
    bHasDeclaration = StartsWithDeclaration(pch, static_cast<std::size_t>(cb));
    // Text nodes may be freed outright here because no PrintSchemaDomNode refers to this tree yet.
    // Once a document is adopted, nodes are detached and kept instead.
    DropWhiteSpaceText(reinterpret_cast<xmlNodePtr>(pDoc));
    return pDoc;
}

// Links pChild (in no tree) as the child of pParent before pBefore (at the
// end when null). Unlike xmlAddChild it never merges text nodes, so no node a
// reference holds is ever freed.
void LinkChild(xmlNodePtr pParent, xmlNodePtr pChild, xmlNodePtr pBefore)
{
    // The old links of pChild are overwritten without a look, so the caller must have unlinked it.
    // Its doc pointer is not set either: pChild must already belong to the same document.
    pChild->parent = pParent;
    if (pBefore == nullptr)
    {
        pChild->prev = pParent->last;
        pChild->next = nullptr;
        if (pParent->last != nullptr)
            pParent->last->next = pChild;
        else
            pParent->children = pChild;
        pParent->last = pChild;
        return;
    }
    pChild->next = pBefore;
    // pBefore->prev is still the old neighbour here; it may change only after that neighbour has
    // been linked to pChild.
    pChild->prev = pBefore->prev;
    if (pBefore->prev != nullptr)
        pBefore->prev->next = pChild;
    else
        pParent->children = pChild;
    pBefore->prev = pChild;
}

void SplitQualifiedName(const std::string& sName, std::string& sPrefix, std::string& sLocal)
{
    // Splits at the first colon: "psk:PageMediaSize" gives "psk" and "PageMediaSize", while a name
    // without a colon gives an empty prefix. Names are not checked here; CreateElement and
    // SetAttribute validate theirs beforehand.
    const std::size_t iColon = sName.find(':');
    if (iColon == std::string::npos)
    {
        sPrefix.clear();
        sLocal = sName;
    }
    else
    {
        sPrefix = sName.substr(0, iColon);
        sLocal = sName.substr(iColon + 1);
    }
}

// Attributes hold text nodes in libxml2 but are left out on purpose of the parents allowed here:
// their text is reached through GetText and SetText, not through GetFirstChild or InsertBefore.
bool HoldsChildren(xmlNodePtr pNode)
{
    return pNode->type == XML_ELEMENT_NODE || pNode->type == XML_DOCUMENT_NODE ||
           pNode->type == XML_DOCUMENT_FRAG_NODE;
}

// Uses the prefix of the namespace the node points to. An element in a default namespace has none
// and comes out as its bare name.
std::string QualifiedName(xmlNodePtr pNode)
{
    std::string s;
    if (pNode->ns != nullptr && pNode->ns->prefix != nullptr)
        s = Utf8(pNode->ns->prefix) + ':';
    s += Utf8(pNode->name);
    return s;
}

}  // namespace

// Takes over pDoc, which the destructor will free. The declaration is taken now, so later changes
// to the tree do not affect what GetXmlUtf8 writes. The object must be held by a shared_ptr
// because Wrap calls shared_from_this.
std::shared_ptr<PrintSchemaDom> PrintSchemaDom::Adopt(xmlDocPtr pDoc, bool bHasDeclaration)
{
    std::shared_ptr<PrintSchemaDom> poDom(new PrintSchemaDom(pDoc));
    if (bHasDeclaration)
        poDom->m_sDeclaration = DeclarationOf(pDoc);
    return poDom;
}

std::shared_ptr<PrintSchemaDom> PrintSchemaDom::Load(const BYTE* pbData, std::size_t cbData)
{
    // The size limit comes from the int length that libxml2 takes. The namespace declarations are
    // counted on the raw bytes, before the parser spends any work on them.
    if (pbData == nullptr || cbData == 0 || cbData > 0x7FFFFFFF ||
        platform::DeclaresMoreNamespacesThan(pbData, cbData,
                                             platform::kMostTicketNamespaceDeclarations))
        return nullptr;
    bool bHasDeclaration = false;
    xmlDocPtr pDoc = ParseRestricted(reinterpret_cast<const char*>(pbData),
                                     static_cast<int>(cbData), nullptr, bHasDeclaration);
    return pDoc != nullptr ? Adopt(pDoc, bHasDeclaration) : nullptr;
}

std::shared_ptr<PrintSchemaDom> PrintSchemaDom::LoadXml(const CVString& sXml)
{
    const std::string sUtf8 = ToUtf8(sXml);
    if (sUtf8.empty() || sUtf8.size() > 0x7FFFFFFF ||
        platform::DeclaresMoreNamespacesThan(reinterpret_cast<const BYTE*>(sUtf8.data()),
                                             sUtf8.size(),
                                             platform::kMostTicketNamespaceDeclarations))
        return nullptr;
    bool bHasDeclaration = false;
    // The text is UTF-8 by now whatever its declaration says, so the encoding is given explicitly
    // and overrides the declared one. A string that declares "utf-16" is therefore still read
    // correctly.
    xmlDocPtr pDoc =
        ParseRestricted(sUtf8.data(), static_cast<int>(sUtf8.size()), "UTF-8", bHasDeclaration);
    return pDoc != nullptr ? Adopt(pDoc, bHasDeclaration) : nullptr;
}

PrintSchemaDom::~PrintSchemaDom()
{
    // The XPath context refers to the document, so it goes first.
    if (m_pXPathContext != nullptr)
        xmlXPathFreeContext(m_pXPathContext);
    // Free the detached roots only: a detached node appended again belongs to
    // a tree that frees it. Every parent is read before anything is freed.
    std::unordered_set<xmlNodePtr> oSeen;
    std::vector<xmlNodePtr> vpRoots;
    for (xmlNodePtr pNode : m_vpDetached)
    {
        // A node removed, appended and removed again is listed twice, and the set keeps it from
        // being freed twice. If B was detached and then appended to a detached A, only A has no
        // parent, and freeing A frees B with it.
        if (oSeen.insert(pNode).second && pNode->parent == nullptr)
            vpRoots.push_back(pNode);
    }
    for (xmlNodePtr pNode : vpRoots)
    {
        // An attribute is a different structure from the other nodes and needs its own release
        // call.
        if (pNode->type == XML_ATTRIBUTE_NODE)
            xmlFreeProp(reinterpret_cast<xmlAttrPtr>(pNode));
        else
            xmlFreeNode(pNode);
    }
    // Detached nodes may still have pointed to these declarations, so they are freed after the
    // nodes.
    for (xmlNsPtr pNs : m_vpRemovedNamespaces)
        xmlFreeNs(pNs);
    // Must come last: to free a node, libxml2 consults the dictionary of the node's document to
    // tell which strings the node owns.
    xmlFreeDoc(m_pDoc);
}

// Records the node without unlinking it. Entries are not taken out when a node is linked again;
// the destructor decides by the parent pointer which ones it has to free.
void PrintSchemaDom::KeepDetached(xmlNodePtr pNode)
{
    m_vpDetached.push_back(pNode);
}

// Compares documents, not positions, so a detached node still counts as owned. A null node does
// not.
bool PrintSchemaDom::Owns(const PrintSchemaDomNode& oNode) const noexcept
{
    return oNode.Get() != nullptr && oNode.Get()->doc == m_pDoc;
}

// The shared pointer in the result keeps the whole document alive, and with it pNode, for as long
// as the reference exists.
PrintSchemaDomNode PrintSchemaDom::Wrap(xmlNodePtr pNode)
{
    return PrintSchemaDomNode(shared_from_this(), pNode);
}

PrintSchemaDomNode PrintSchemaDom::GetDocumentElement()
{
    return Wrap(xmlDocGetRootElement(m_pDoc));
}

std::string PrintSchemaDom::GetXmlUtf8() const
{
    // A document without nodes gives an empty string, even if one was loaded with a declaration.
    if (m_pDoc->children == nullptr)
        return std::string();
    xmlBufferPtr pBuffer = xmlBufferCreate();
    if (pBuffer == nullptr)
        throw std::bad_alloc();
    // libxml2 leaves out its own declaration; the stored one is put in front below. A document
    // loaded without a declaration is thus also written without one.
    xmlSaveCtxtPtr pSave = xmlSaveToBuffer(pBuffer, "UTF-8", XML_SAVE_NO_DECL);
    if (pSave == nullptr)
    {
        xmlBufferFree(pBuffer);
        throw std::bad_alloc();
    }
    xmlSaveDoc(pSave, m_pDoc);
    // Closing flushes the pending output, so the buffer may be read only afterwards.
    xmlSaveClose(pSave);
    std::string sText;
    if (!m_sDeclaration.empty())
        sText = m_sDeclaration + '\n';
    sText.append(reinterpret_cast<const char*>(xmlBufferContent(pBuffer)),
                 static_cast<std::size_t>(xmlBufferLength(pBuffer)));
    xmlBufferFree(pBuffer);
    // The serialiser ends the document with a line break, which is not part of the result.
    if (!sText.empty() && sText.back() == '\n')
        sText.pop_back();
    return sText;
}

CVString PrintSchemaDom::GetXml() const
{
    return FromUtf8(GetXmlUtf8());
}

void PrintSchemaDom::SetSelectionNamespace(const CVString& sPrefix, const CVString& sUri)
{
    m_sSelectionPrefix = ToUtf8(sPrefix);
    m_sSelectionUri = ToUtf8(sUri);
    // One prefix is bound at a time, so the old binding is cleared first. Before the first query
    // there is no context yet: the stored pair is then bound when Select creates it. An empty
    // prefix leaves none bound.
    if (m_pXPathContext != nullptr)
    {
        xmlXPathRegisteredNsCleanup(m_pXPathContext);
        if (!m_sSelectionPrefix.empty())
            xmlXPathRegisterNs(m_pXPathContext, Xml(m_sSelectionPrefix), Xml(m_sSelectionUri));
    }
}

// Returns S_OK with at least one node, S_FALSE when nothing matches, and E_FAIL for a context node
// of another document, a query that cannot be evaluated or a result that is not a node set, such
// as "count(*)".
HRESULT PrintSchemaDom::Select(const CVString& sQuery, const PrintSchemaDomNode& oContext,
                               PrintSchemaDomNodeList& vResult, bool bFirstOnly)
{
    vResult.clear();
    if (!oContext.IsNull() && !Owns(oContext))
        return E_FAIL;
    if (m_pXPathContext == nullptr)
    {
        m_pXPathContext = xmlXPathNewContext(m_pDoc);
        if (m_pXPathContext == nullptr)
            throw std::bad_alloc();
        m_pXPathContext->error = &IgnoreStructuredError;
        if (!m_sSelectionPrefix.empty())
            xmlXPathRegisterNs(m_pXPathContext, Xml(m_sSelectionPrefix), Xml(m_sSelectionUri));
    }
    // The XPath context is reused between calls, so the start node has to be set every time.
    // Without a given node the query starts at the document.
    m_pXPathContext->node =
        oContext.IsNull() ? reinterpret_cast<xmlNodePtr>(m_pDoc) : oContext.Get();
    const std::string sExpression = ToUtf8(sQuery);
    xmlXPathObjectPtr pResult = xmlXPathEvalExpression(Xml(sExpression), m_pXPathContext);
    if (pResult == nullptr)
        return E_FAIL;
    HRESULT hr = S_OK;
    if (pResult->type != XPATH_NODESET)
    {
        hr = E_FAIL;
    }
    else if (pResult->nodesetval != nullptr)
    {
        const int iCount = pResult->nodesetval->nodeNr;
        for (int i = 0; i < iCount; ++i)
        {
            xmlNodePtr pNode = pResult->nodesetval->nodeTab[i];
            if (pNode == nullptr || pNode->type == XML_NAMESPACE_DECL)
                continue;  // namespace nodes are not nodes of this DOM
            vResult.push_back(Wrap(pNode));
            if (bFirstOnly)
                break;
        }
    }
    // This frees the result set, not the nodes in it, which belong to the document. The references
    // made above stay good.
    xmlXPathFreeObject(pResult);
    if (hr == S_OK && vResult.empty())
        hr = S_FALSE;
    return hr;
}

// oResult is released first, so after S_FALSE or a failure it does not hold the node of an earlier
// call. The query is still evaluated in full; asking for the first node only limits how many are
// wrapped.
HRESULT PrintSchemaDom::SelectSingleNode(const CVString& sQuery, const PrintSchemaDomNode& oContext,
                                         PrintSchemaDomNode& oResult)
{
    oResult.Release();
    PrintSchemaDomNodeList vNodes;
    const HRESULT hr = Select(sQuery, oContext, vNodes, true);
    if (hr == S_OK)
        oResult = vNodes.front();
    return hr;
}

HRESULT PrintSchemaDom::SelectNodes(const CVString& sQuery, const PrintSchemaDomNode& oContext,
                                    PrintSchemaDomNodeList& vResult)
{
    const HRESULT hr = Select(sQuery, oContext, vResult, false);
    // An empty list is a normal answer here, whereas SelectSingleNode passes S_FALSE on so that
    // its caller can see there is no node.
    return hr == S_FALSE ? S_OK : hr;
}

// The search begins at pNode and then tries the root, because a detached node has no ancestors
// that would lead there. The result can be null: xmlNewNs refuses a prefix that pNode itself
// already declares.
xmlNsPtr PrintSchemaDom::FindOrDeclareNamespace(xmlNodePtr pNode, const std::string& sPrefix,
                                                const std::string& sUri)
{
    xmlNodePtr pRoot = xmlDocGetRootElement(m_pDoc);
    if (!sPrefix.empty())
    {
        for (xmlNodePtr pScope : {pNode, pRoot})
        {
            if (pScope == nullptr)
                continue;
            xmlNsPtr pNs = xmlSearchNs(m_pDoc, pScope, Xml(sPrefix));
            // The prefix alone is not enough: a nearer element may bind it to another URI, and
            // using that declaration would put the name in the wrong namespace.
            if (pNs != nullptr && pNs->href != nullptr && Utf8(pNs->href) == sUri)
                return pNs;
        }
        return xmlNewNs(pNode, Xml(sUri), Xml(sPrefix));
    }
    // An attribute needs a prefix for its namespace: one declared for it, or
    // a new one that nothing in scope uses.
    for (xmlNodePtr pScope : {pNode, pRoot})
    {
        if (pScope == nullptr)
            continue;
        xmlNsPtr pNs = xmlSearchNsByHref(m_pDoc, pScope, Xml(sUri));
        if (pNs != nullptr && pNs->prefix != nullptr)
            return pNs;
    }
    // Takes the first free name: with "ns1" in scope and "ns2" unused, it declares "ns2". The root
    // is tested as well, so a detached node does not hide a prefix of the root once it is
    // appended.
    for (int i = 1;; ++i)
    {
        const std::string sCandidate = "ns" + std::to_string(i);
        if (xmlSearchNs(m_pDoc, pNode, Xml(sCandidate)) == nullptr &&
            (pRoot == nullptr || xmlSearchNs(m_pDoc, pRoot, Xml(sCandidate)) == nullptr))
            return xmlNewNs(pNode, Xml(sUri), Xml(sCandidate));
    }
}

HRESULT PrintSchemaDom::CreateElement(const CVString& sQualifiedName, const CVString& sUri,
                                      PrintSchemaDomNode& oElement)
{
    oElement.Release();
    const std::string sName = ToUtf8(sQualifiedName);
    const std::string sNamespace = ToUtf8(sUri);
    if (sName.empty() || xmlValidateQName(Xml(sName), 0) != 0)
        return E_FAIL;
    std::string sPrefix;
    std::string sLocal;
    SplitQualifiedName(sName, sPrefix, sLocal);
    // A prefix needs a namespace to stand for, so "psk:Name" with an empty URI is refused.
    if (!sPrefix.empty() && sNamespace.empty())
        return E_FAIL;
    xmlNodePtr pNode = xmlNewDocNode(m_pDoc, nullptr, Xml(sLocal), nullptr);
    if (pNode == nullptr)
        throw std::bad_alloc();
    // Recorded straight away, so the node has an owner on every later way out, the E_FAIL one
    // included.
    KeepDetached(pNode);
    if (!sNamespace.empty())
    {
        xmlNodePtr pRoot = xmlDocGetRootElement(m_pDoc);
        xmlNsPtr pNs = nullptr;
        if (pRoot != nullptr)
        {
            // Sharing the root's declaration avoids repeating it on every new element. It is
            // shared only if the root binds this very prefix to this URI; otherwise the element
            // declares the pair for itself.
            pNs = xmlSearchNs(m_pDoc, pRoot, sPrefix.empty() ? nullptr : Xml(sPrefix));
            if (pNs != nullptr && (pNs->href == nullptr || Utf8(pNs->href) != sNamespace))
                pNs = nullptr;
        }
        if (pNs == nullptr)
            pNs = xmlNewNs(pNode, Xml(sNamespace), sPrefix.empty() ? nullptr : Xml(sPrefix));
        if (pNs == nullptr)
            return E_FAIL;
        xmlSetNs(pNode, pNs);
    }
    oElement = Wrap(pNode);
    return S_OK;
}

HRESULT PrintSchemaDom::SetAttribute(const PrintSchemaDomNode& oElement,
                                     const CVString& sQualifiedName, const CVString& sUri,
                                     const CVString& sValue)
{
    if (oElement.IsNull())
        return E_POINTER;
    if (!Owns(oElement) || oElement.Get()->type != XML_ELEMENT_NODE)
        return E_FAIL;
    xmlNodePtr pElement = oElement.Get();
    const std::string sName = ToUtf8(sQualifiedName);
    const std::string sNamespace = ToUtf8(sUri);
    const std::string sText = ToUtf8(sValue);
    if (sName.empty() || xmlValidateQName(Xml(sName), 0) != 0)
        return E_FAIL;
    std::string sPrefix;
    std::string sLocal;
    SplitQualifiedName(sName, sPrefix, sLocal);

    // libxml2 keeps namespace declarations in a list of their own, apart from the attributes, so
    // they are handled separately and sUri is not used. "xmlns:psk" looks for the prefix "psk",
    // plain "xmlns" for the null prefix of the default namespace.
    if (sName == "xmlns" || sPrefix == "xmlns")
    {
        const xmlChar* pszPrefix = sPrefix.empty() ? nullptr : Xml(sLocal);
        for (xmlNsPtr pNs = pElement->nsDef; pNs != nullptr; pNs = pNs->next)
        {
            if (xmlStrEqual(pNs->prefix, pszPrefix))
            {
                // The declaration is changed in place, so every node that points to it moves to
                // the new URI and keeps its prefix.
                xmlFree(const_cast<xmlChar*>(pNs->href));
                pNs->href = xmlStrdup(Xml(sText));
                return S_OK;
            }
        }
        return xmlNewNs(pElement, Xml(sText), pszPrefix) != nullptr ? S_OK : E_FAIL;
    }
    if (sNamespace.empty())
    {
        if (!sPrefix.empty())
            return E_FAIL;
        return xmlSetNsProp(pElement, nullptr, Xml(sLocal), Xml(sText)) != nullptr ? S_OK : E_FAIL;
    }
    xmlNsPtr pNs = FindOrDeclareNamespace(pElement, sPrefix, sNamespace);
    if (pNs == nullptr)
        return E_FAIL;
    // An existing attribute is matched by URI and local name, so the same name under another
    // prefix is replaced, not doubled.
    return xmlSetNsProp(pElement, pNs, Xml(sLocal), Xml(sText)) != nullptr ? S_OK : E_FAIL;
}

// Looks the name up by the prefix as written in the document, not by URI. S_FALSE means the
// attribute is absent or the node is no element, and sValue is then left as it was.
HRESULT PrintSchemaDom::GetAttribute(const PrintSchemaDomNode& oNode,
                                     const CVString& sQualifiedName, CVString& sValue) const
{
    if (oNode.IsNull())
        return E_POINTER;
    xmlNodePtr pNode = oNode.Get();
    if (pNode->type != XML_ELEMENT_NODE)
        return S_FALSE;
    const std::string sName = ToUtf8(sQualifiedName);
    std::string sPrefix;
    std::string sLocal;
    SplitQualifiedName(sName, sPrefix, sLocal);
    if (sName == "xmlns" || sPrefix == "xmlns")
    {
        const xmlChar* pszPrefix = sPrefix.empty() ? nullptr : Xml(sLocal);
        for (xmlNsPtr pNs = pNode->nsDef; pNs != nullptr; pNs = pNs->next)
        {
            if (xmlStrEqual(pNs->prefix, pszPrefix))
            {
                sValue = FromUtf8(pNs->href);
                return S_OK;
            }
        }
        return S_FALSE;
    }
    for (xmlAttrPtr pAttribute = pNode->properties; pAttribute != nullptr;
         pAttribute = pAttribute->next)
    {
        // Both names must have a prefix or both must lack one: asking for "name" does not find
        // "psf:name".
        const bool bPrefixed = pAttribute->ns != nullptr && pAttribute->ns->prefix != nullptr;
        if (bPrefixed != !sPrefix.empty() || !xmlStrEqual(pAttribute->name, Xml(sLocal)))
            continue;
        if (bPrefixed && Utf8(pAttribute->ns->prefix) != sPrefix)
            continue;
        // This call allocates a copy that the caller has to free; the text is converted before
        // that.
        xmlChar* pszValue = xmlNodeGetContent(reinterpret_cast<xmlNodePtr>(pAttribute));
        sValue = FromUtf8(pszValue);
        xmlFree(pszValue);
        return S_OK;
    }
    return S_FALSE;
}

HRESULT PrintSchemaDom::RemoveAttribute(const PrintSchemaDomNode& oElement,
                                        const CVString& sQualifiedName)
{
    if (oElement.IsNull())
        return E_POINTER;
    xmlNodePtr pElement = oElement.Get();
    if (pElement->type != XML_ELEMENT_NODE)
        return S_FALSE;
    const std::string sName = ToUtf8(sQualifiedName);
    std::string sPrefix;
    std::string sLocal;
    SplitQualifiedName(sName, sPrefix, sLocal);
    if (sName == "xmlns" || sPrefix == "xmlns")
    {
        const xmlChar* pszPrefix = sPrefix.empty() ? nullptr : Xml(sLocal);
        // Points to the link that leads to pNs, so the first entry of the list is taken out in the
        // same way as a later one.
        xmlNsPtr* ppLink = &pElement->nsDef;
        for (xmlNsPtr pNs = pElement->nsDef; pNs != nullptr; ppLink = &pNs->next, pNs = pNs->next)
        {
            if (!xmlStrEqual(pNs->prefix, pszPrefix))
                continue;
            *ppLink = pNs->next;
            pNs->next = nullptr;
            // Nodes outside this branch, such as detached ones, may still point to the
            // declaration, so it is kept until the destructor runs.
            m_vpRemovedNamespaces.push_back(pNs);
            // Nodes named with the removed declaration keep their prefix and
            // namespace: each declares it again for itself.
            xmlNodePtr pNode = pElement;
            // The declaration was in scope for this element and what lies below it, so the walk
            // covers just that branch, again without recursion.
            while (pNode != nullptr)
            {
                if (pNode->type == XML_ELEMENT_NODE)
                {
                    // The element comes before its attributes: one that uses the same prefix then
                    // finds the declaration just made here and does not need a second. If pElement
                    // itself bears the prefix, the declaration returns on it.
                    if (pNode->ns == pNs)
                        xmlSetNs(pNode, xmlNewNs(pNode, pNs->href, pNs->prefix));
                    for (xmlAttrPtr pAttribute = pNode->properties; pAttribute != nullptr;
                         pAttribute = pAttribute->next)
                    {
                        if (pAttribute->ns == pNs)
                            pAttribute->ns =
                                FindOrDeclareNamespace(pNode, Utf8(pNs->prefix), Utf8(pNs->href));
                    }
                }
                if (pNode->type == XML_ELEMENT_NODE && pNode->children != nullptr)
                {
                    pNode = pNode->children;
                    continue;
                }
                while (pNode != pElement && pNode->next == nullptr)
                    pNode = pNode->parent;
                if (pNode == pElement)
                    break;
                pNode = pNode->next;
            }
            return S_OK;
        }
        return S_FALSE;
    }
    for (xmlAttrPtr pAttribute = pElement->properties; pAttribute != nullptr;
         pAttribute = pAttribute->next)
    {
        const bool bPrefixed = pAttribute->ns != nullptr && pAttribute->ns->prefix != nullptr;
        if (bPrefixed != !sPrefix.empty() || !xmlStrEqual(pAttribute->name, Xml(sLocal)) ||
            (bPrefixed && Utf8(pAttribute->ns->prefix) != sPrefix))
            continue;
        // Unlinked and kept, not freed, because a PrintSchemaDomNode may still refer to the
        // attribute.
        xmlUnlinkNode(reinterpret_cast<xmlNodePtr>(pAttribute));
        KeepDetached(reinterpret_cast<xmlNodePtr>(pAttribute));
        return S_OK;
    }
    return S_FALSE;
}

// Lists the namespace declarations first and the attributes after them, under the names
// GetAttribute accepts, such as "xmlns", "xmlns:psk" or "psf:name". A null node or one that is no
// element gives an empty list.
std::vector<std::pair<CVString, CVString>> PrintSchemaDom::GetAttributes(
    const PrintSchemaDomNode& oNode) const
{
    std::vector<std::pair<CVString, CVString>> vAttributes;
    if (oNode.IsNull() || oNode.Get()->type != XML_ELEMENT_NODE)
        return vAttributes;
    xmlNodePtr pNode = oNode.Get();
    for (xmlNsPtr pNs = pNode->nsDef; pNs != nullptr; pNs = pNs->next)
    {
        std::string sName = "xmlns";
        if (pNs->prefix != nullptr)
            sName += ':' + Utf8(pNs->prefix);
        vAttributes.emplace_back(FromUtf8(sName), FromUtf8(pNs->href));
    }
    for (xmlAttrPtr pAttribute = pNode->properties; pAttribute != nullptr;
         pAttribute = pAttribute->next)
    {
        xmlChar* pszValue = xmlNodeGetContent(reinterpret_cast<xmlNodePtr>(pAttribute));
        vAttributes.emplace_back(FromUtf8(QualifiedName(reinterpret_cast<xmlNodePtr>(pAttribute))),
                                 FromUtf8(pszValue));
        xmlFree(pszValue);
    }
    return vAttributes;
}

// A child that is already linked is moved. All checks come before the first change, so a refused
// call leaves the tree as it was.
HRESULT PrintSchemaDom::InsertBefore(const PrintSchemaDomNode& oParent,
                                     const PrintSchemaDomNode& oChild,
                                     const PrintSchemaDomNode& oReference)
{
    if (oParent.IsNull() || oChild.IsNull())
        return E_POINTER;
    xmlNodePtr pParent = oParent.Get();
    xmlNodePtr pChild = oChild.Get();
    if (!Owns(oChild) || (pParent != reinterpret_cast<xmlNodePtr>(m_pDoc) && !Owns(oParent)))
        return E_FAIL;
    if (!HoldsChildren(pParent) || pChild->type == XML_ATTRIBUTE_NODE ||
        pChild->type == XML_DOCUMENT_NODE)
        return E_FAIL;
    // The walk starts at the parent itself, so a node can be put neither into itself nor below one
    // of its own descendants; either would turn the tree into a loop.
    for (xmlNodePtr pAncestor = pParent; pAncestor != nullptr; pAncestor = pAncestor->parent)
    {
        if (pAncestor == pChild)
            return E_FAIL;
    }
    xmlNodePtr pBefore = oReference.Get();
    if (pBefore != nullptr && pBefore->parent != pParent)
        return E_INVALIDARG;
    // Must return before the unlinking: otherwise pBefore would have left the tree and LinkChild
    // would link the node to itself.
    if (pBefore == pChild)
        return S_OK;
    if (pChild->parent != nullptr)
        xmlUnlinkNode(pChild);
    LinkChild(pParent, pChild, pBefore);
    return S_OK;
}

HRESULT PrintSchemaDom::AppendChild(const PrintSchemaDomNode& oParent,
                                    const PrintSchemaDomNode& oChild)
{
    // The empty reference makes InsertBefore link at the end.
    return InsertBefore(oParent, oChild, PrintSchemaDomNode());
}

HRESULT PrintSchemaDom::RemoveChild(const PrintSchemaDomNode& oParent,
                                    const PrintSchemaDomNode& oChild)
{
    if (oParent.IsNull() || oChild.IsNull())
        return E_POINTER;
    xmlNodePtr pChild = oChild.Get();
    // Comparing the parent pointer also refuses a detached child. An attribute has its element as
    // parent but is not in its child list, so it goes through RemoveAttribute instead.
    if (pChild->parent != oParent.Get() || pChild->type == XML_ATTRIBUTE_NODE)
        return E_INVALIDARG;
    xmlUnlinkNode(pChild);
    KeepDetached(pChild);
    return S_OK;
}

// For an attribute this is its element, and for the root element it is the document node.
PrintSchemaDomNode PrintSchemaDom::GetParent(const PrintSchemaDomNode& oNode)
{
    if (oNode.IsNull())
        return PrintSchemaDomNode();
    return Wrap(oNode.Get()->parent);
}

PrintSchemaDomNode PrintSchemaDom::GetFirstChild(const PrintSchemaDomNode& oNode)
{
    if (oNode.IsNull() || !HoldsChildren(oNode.Get()))
        return PrintSchemaDomNode();
    return Wrap(oNode.Get()->children);
}

CVString PrintSchemaDom::GetNodeName(const PrintSchemaDomNode& oNode) const
{
    if (oNode.IsNull())
        return CVString();
    xmlNodePtr pNode = oNode.Get();
    switch (pNode->type)
    {
        case XML_ELEMENT_NODE:
        case XML_ATTRIBUTE_NODE:
            return FromUtf8(QualifiedName(pNode));
        case XML_TEXT_NODE:
            return CVString(u"#text");
        case XML_CDATA_SECTION_NODE:
            return CVString(u"#cdata-section");
        case XML_COMMENT_NODE:
            return CVString(u"#comment");
        case XML_DOCUMENT_NODE:
            return CVString(u"#document");
        // For a processing instruction libxml2 keeps the target as the name.
        default:
            return FromUtf8(pNode->name);
    }
}

// Compares the URI and not the prefix, so an element is recognised whatever prefix its document
// uses. An element without a namespace does not match, even for an empty sUri.
bool PrintSchemaDom::IsElementInNamespace(const PrintSchemaDomNode& oNode,
                                          const CVString& sLocalName, const CVString& sUri) const
{
    if (oNode.IsNull() || oNode.Get()->type != XML_ELEMENT_NODE || oNode.Get()->ns == nullptr ||
        oNode.Get()->ns->href == nullptr)
        return false;
    return Utf8(oNode.Get()->name) == ToUtf8(sLocalName) &&
           Utf8(oNode.Get()->ns->href) == ToUtf8(sUri);
}

CVString PrintSchemaDom::GetText(const PrintSchemaDomNode& oNode) const
{
    if (oNode.IsNull())
        return CVString();
    // Joins the text of the whole branch: "<a>x<b>y</b></a>" gives "xy".
    xmlChar* pszText = xmlNodeGetContent(oNode.Get());
    CVString sText = FromUtf8(pszText);
    xmlFree(pszText);
    return sText;
}

HRESULT PrintSchemaDom::SetText(const PrintSchemaDomNode& oNode, const CVString& sText)
{
    if (oNode.IsNull())
        return E_POINTER;
    xmlNodePtr pNode = oNode.Get();
    const std::string sUtf8 = ToUtf8(sText);
    switch (pNode->type)
    {
        case XML_ELEMENT_NODE:
        case XML_ATTRIBUTE_NODE:
        {
            // Replaces all content, child elements included. The old children are kept for
            // references that still hold them, and the successor is read before unlinking clears
            // it.
            for (xmlNodePtr pChild = pNode->children; pChild != nullptr;)
            {
                xmlNodePtr pNext = pChild->next;
                xmlUnlinkNode(pChild);
                KeepDetached(pChild);
                pChild = pNext;
            }
            // Empty text leaves the node without children instead of adding an empty text node.
            if (sUtf8.empty())
                return S_OK;
            xmlNodePtr pText = xmlNewDocText(m_pDoc, Xml(sUtf8));
            if (pText == nullptr)
                throw std::bad_alloc();
            // LinkChild serves attributes here too, as libxml2 keeps their text in the same kind
            // of child list. It does not set the document, so the text node was created with it.
            LinkChild(pNode, pText, nullptr);
            return S_OK;
        }
        case XML_TEXT_NODE:
        case XML_CDATA_SECTION_NODE:
        case XML_COMMENT_NODE:
        case XML_PI_NODE:
            // These nodes carry their text themselves, so it is exchanged in place and references
            // to the node stay good.
            xmlNodeSetContent(pNode, Xml(sUtf8));
            return S_OK;
        default:
            return E_FAIL;
    }
}
