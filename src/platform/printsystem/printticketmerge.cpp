// The element-by-element merge of a delta print ticket over a base.
#include "platform/printsystem/printticketmerge.h"

#include "platform/printsystem/printoeminterfaces.h"
#include "platform/printsystem/ticketnamespaces.h"

#include <libxml/parser.h>
#include <libxml/tree.h>
#include <libxml/xmlerror.h>

#include <cstdio>
#include <cstring>
#include <new>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace platform
{

namespace
{

constexpr std::string_view kFrameworkUri =
    "http://schemas.microsoft.com/windows/2003/08/printing/printschemaframework";
constexpr std::string_view kXsiUri = "http://www.w3.org/2001/XMLSchema-instance";
constexpr std::string_view kXsdUri = "http://www.w3.org/2001/XMLSchema";

// The root children that name a setting.
constexpr std::string_view kaSettingKinds[] = {"Feature", "ParameterInit", "Property"};

struct DocFree
{
    void operator()(xmlDoc* p) const { xmlFreeDoc(p); }
};
using DocPtr = std::unique_ptr<xmlDoc, DocFree>;

std::string_view View(const xmlChar* p)
{
    return p == nullptr ? std::string_view() : std::string_view(reinterpret_cast<const char*>(p));
}

const xmlChar* Xml(const char* p)
{
    return reinterpret_cast<const xmlChar*>(p);
}

void IgnoreStructuredError(void* /*pvContext*/, xmlErrorPtr /*poError*/) {}

/// A ticket carries no document type: the parse stops at its declaration,
/// before an internal subset can default namespace declarations onto every
/// element that the parser would then expand.
void RefuseInternalSubset(void* pvContext, const xmlChar* /*pszName*/,
                          const xmlChar* /*pszExternalId*/, const xmlChar* /*pszSystemId*/)
{
    xmlStopParser(static_cast<xmlParserCtxtPtr>(pvContext));
}

void IgnoreGenericError(void* /*pvContext*/, const char* /*pszFormat*/, ...) {}

/// The thread's generic error handler silenced while a ticket is read: what
/// the parser reports outside its context (a byte the declared encoding
/// cannot hold) is outside input, never written to standard error.
class QuietGenericErrors final
{
public:
    QuietGenericErrors() : m_pfn(xmlGenericError), m_pvContext(xmlGenericErrorContext)
    {
        xmlSetGenericErrorFunc(nullptr, &IgnoreGenericError);
    }
    ~QuietGenericErrors() { xmlSetGenericErrorFunc(m_pvContext, m_pfn); }
    QuietGenericErrors(const QuietGenericErrors&) = delete;
    QuietGenericErrors& operator=(const QuietGenericErrors&) = delete;

private:
    xmlGenericErrorFunc m_pfn;
    void* m_pvContext;
};

bool IsFrameworkElement(const xmlNode* p, std::string_view sName)
{
    return p != nullptr && p->type == XML_ELEMENT_NODE && p->ns != nullptr &&
           View(p->ns->href) == kFrameworkUri && View(p->name) == sName;
}

/// The ticket of the bytes, or null when they are refused.
DocPtr ParseTicket(std::span<const BYTE> vb)
{
    if (vb.empty() || vb.size() > PrintTicketMerge::kMostTicketBytes ||
        DeclaresMoreNamespacesThan(vb.data(), vb.size(), kMostTicketNamespaceDeclarations))
        return nullptr;
    xmlParserCtxtPtr pContext = xmlNewParserCtxt();
    if (pContext == nullptr)
        throw std::bad_alloc();
    pContext->sax->serror = &IgnoreStructuredError;
    pContext->sax->internalSubset = &RefuseInternalSubset;
    const QuietGenericErrors oQuiet;
    // No network, no DTD loading, no entity substitution.
    DocPtr poDoc(xmlCtxtReadMemory(pContext, reinterpret_cast<const char*>(vb.data()),
                                   static_cast<int>(vb.size()), nullptr, nullptr,
                                   XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING));
    const bool fWellFormed = pContext->wellFormed != 0 && pContext->nsWellFormed != 0 &&
                             pContext->errNo != XML_ERR_USER_STOP;
    xmlFreeParserCtxt(pContext);
    if (poDoc == nullptr || !fWellFormed || poDoc->intSubset != nullptr ||
        poDoc->extSubset != nullptr)
        return nullptr;
    if (!IsFrameworkElement(xmlDocGetRootElement(poDoc.get()), "PrintTicket"))
        return nullptr;
    return poDoc;
}

/// Whether the tree below `pRoot` declares more namespaces than a ticket may
/// carry: a merge whose result would is refused, as its reader would refuse
/// it.
bool DeclaresTooManyNamespaces(const xmlNode* pRoot)
{
    std::size_t c = 0;
    for (const xmlNode* p = pRoot; p != nullptr;)
    {
        if (p->type == XML_ELEMENT_NODE)
            for (const xmlNs* pNs = p->nsDef; pNs != nullptr; pNs = pNs->next)
                if (++c > kMostTicketNamespaceDeclarations)
                    return true;
        if (p->type == XML_ELEMENT_NODE && p->children != nullptr)
        {
            p = p->children;
            continue;
        }
        while (p != nullptr && p != pRoot && p->next == nullptr)
            p = p->parent;
        if (p == nullptr || p == pRoot)
            break;
        p = p->next;
    }
    return false;
}

std::string AttributeText(const xmlAttr* pAttribute)
{
    xmlChar* p = xmlNodeListGetString(pAttribute->doc, pAttribute->children, 1);
    std::string s(View(p));
    xmlFree(p);
    return s;
}

/// The declarations in scope of an element, found as `xmlSearchNs` finds
/// them, with each declaring element's list read into a table once: a ticket
/// may declare thousands of namespaces on its root, and every name below it
/// is resolved there. A declaring element's table is forgotten before the
/// element is freed, and kept up to date when a declaration is appended.
class NamespaceScopes final
{
public:
    /// The declaration of the prefix (null: the default) in scope of the
    /// element, or null.
    xmlNs* Search(const xmlNode* pContext, const xmlChar* pszPrefix)
    {
        if (pszPrefix != nullptr && View(pszPrefix) == "xml")
            return xmlSearchNs(pContext->doc, const_cast<xmlNode*>(pContext), pszPrefix);
        const std::string_view sPrefix = View(pszPrefix);
        for (const xmlNode* p = pContext; p != nullptr; p = p->parent)
        {
            if (p->type != XML_ELEMENT_NODE)
                continue;
            if (p->nsDef != nullptr)
            {
                const Table& r = TableOf(p);
                if (pszPrefix == nullptr)
                {
                    if (r.pDefault != nullptr)
                        return r.pDefault;
                }
                else if (const auto it = r.map.find(sPrefix); it != r.map.end())
                    return it->second;
            }
            // As `xmlSearchNs`: an ancestor's own namespace serves where no
            // declaration of it stands in the tree.
            xmlNs* pOwn = p->ns;
            if (p != pContext && pOwn != nullptr && pOwn->href != nullptr &&
                (pszPrefix == nullptr ? pOwn->prefix == nullptr
                                      : pOwn->prefix != nullptr && View(pOwn->prefix) == sPrefix))
                return pOwn;
        }
        return nullptr;
    }

    /// The declaration was appended to the element's list.
    void Appended(const xmlNode* pElement, xmlNs* pNs)
    {
        const auto it = m_map.find(pElement);
        if (it != m_map.end())
            Enter(it->second, pNs);
    }

    /// The subtree is about to be freed.
    void Forget(const xmlNode* p)
    {
        if (p->type != XML_ELEMENT_NODE)
            return;
        if (p->nsDef != nullptr)
            m_map.erase(p);
        for (const xmlNode* pChild = p->children; pChild != nullptr; pChild = pChild->next)
            Forget(pChild);
    }

private:
    struct Table
    {
        xmlNs* pDefault = nullptr;
        std::unordered_map<std::string_view, xmlNs*> map;
    };

    /// The first declaration of each prefix in list order, as the search
    /// along the list takes it.
    static void Enter(Table& r, xmlNs* pNs)
    {
        if (pNs->href == nullptr)
            return;
        if (pNs->prefix == nullptr)
        {
            if (r.pDefault == nullptr)
                r.pDefault = pNs;
        }
        else
            r.map.try_emplace(View(pNs->prefix), pNs);
    }

    const Table& TableOf(const xmlNode* p)
    {
        const auto [it, fNew] = m_map.try_emplace(p);
        if (fNew)
            for (xmlNs* pNs = p->nsDef; pNs != nullptr; pNs = pNs->next)
                Enter(it->second, pNs);
        return it->second;
    }

    std::unordered_map<const xmlNode*, Table> m_map;
};

/// A qualified name resolved in the context of an element: its namespace URI
/// and local name; a prefix that is not declared leaves it unresolved, and
/// then the text itself stands for it.
struct ResolvedName
{
    bool fResolved = false;
    std::string sUri;
    std::string sLocal;
    std::string sPrefix;

    bool operator==(const ResolvedName&) const = default;
};

ResolvedName Resolve(NamespaceScopes& oScopes, const xmlNode* pContext, const std::string& sText)
{
    ResolvedName o;
    const std::size_t iColon = sText.find(':');
    xmlNs* pNs = nullptr;
    if (iColon == std::string::npos)
    {
        o.sLocal = sText;
        pNs = oScopes.Search(pContext, nullptr);
        o.fResolved = true;
    }
    else
    {
        o.sPrefix = sText.substr(0, iColon);
        o.sLocal = sText.substr(iColon + 1);
        pNs = oScopes.Search(pContext, Xml(o.sPrefix.c_str()));
        o.fResolved = pNs != nullptr;
        if (!o.fResolved)
            o.sLocal = sText;
    }
    if (pNs != nullptr)
        o.sUri = View(pNs->href);
    return o;
}

/// What a root child is: the kind of setting and its name; no kind for an
/// element that names no setting.
struct SettingKey
{
    std::string sKind;
    ResolvedName oName;

    bool operator==(const SettingKey& r) const
    {
        return sKind == r.sKind && oName.fResolved == r.oName.fResolved &&
               oName.sUri == r.oName.sUri && oName.sLocal == r.oName.sLocal;
    }
};

SettingKey KeyOf(NamespaceScopes& oScopes, const xmlNode* p)
{
    SettingKey o;
    for (const std::string_view sKind : kaSettingKinds)
        if (IsFrameworkElement(p, sKind))
        {
            const xmlAttr* pName = xmlHasNsProp(p, Xml("name"), nullptr);
            if (pName == nullptr)
                return o;
            o.sKind = sKind;
            o.oName = Resolve(oScopes, p, AttributeText(pName));
            break;
        }
    return o;
}

/// The scope of a setting by the start of its local name.
DWORD ScopeOf(const ResolvedName& oName)
{
    const std::string_view s = oName.sLocal;
    if (s.starts_with("Job"))
        return 2;
    if (s.starts_with("Document"))
        return 1;
    return 0;
}

struct SettingKeyHash
{
    std::size_t operator()(const SettingKey& r) const
    {
        const std::hash<std::string> fnHash;
        std::size_t h = fnHash(r.sKind);
        h = h * 31 + (r.oName.fResolved ? 1 : 0);
        h = h * 1000003 ^ fnHash(r.oName.sUri);
        h = h * 1000003 ^ fnHash(r.oName.sLocal);
        return h;
    }
};

/// The settings among a root's children by their key, each key's elements in
/// document order; kept up to date as settings are added, replaced and
/// removed, so that a look-up never walks the root again.
class SettingIndex final
{
public:
    SettingIndex(NamespaceScopes& oScopes, xmlNode* pRoot) : m_oScopes(oScopes)
    {
        for (xmlNode* p = pRoot->children; p != nullptr; p = p->next)
            Add(p);
    }

    /// The root child's key, when it names a setting, joins the index after
    /// every element already there (the child is the root's last setting).
    void Add(xmlNode* p)
    {
        if (p->type != XML_ELEMENT_NODE)
            return;
        SettingKey oKey = KeyOf(m_oScopes, p);
        if (!oKey.sKind.empty())
            m_map[std::move(oKey)].push_back(p);
    }

    /// The elements of the key in document order; empty when there is none.
    std::vector<xmlNode*>* Find(const SettingKey& oKey)
    {
        const auto it = m_map.find(oKey);
        return it == m_map.end() ? nullptr : &it->second;
    }

private:
    NamespaceScopes& m_oScopes;
    std::unordered_map<SettingKey, std::vector<xmlNode*>, SettingKeyHash> m_map;
};

/// The declarations on a target ticket's root and the prefixes that the
/// values and texts below it start with, kept up to date as settings join and
/// leave the root, so that choosing a declaration never walks the root again.
class TargetNamespaces final
{
public:
    TargetNamespaces(NamespaceScopes& oScopes, xmlNode* pRoot) : m_oScopes(oScopes), m_pRoot(pRoot)
    {
        for (xmlNs* p = pRoot->nsDef; p != nullptr; p = p->next)
            Enter(p);
        Count(pRoot, 1);
    }

    xmlNode* Root() const { return m_pRoot; }

    /// The declaration on the root that stands for the URI, made when the
    /// root has none. A default declaration serves only where
    /// `fDefaultServes` (element names); a new one is never a default, which
    /// would move the root's own unprefixed elements. The XML namespace is
    /// never declared: its prefix is "xml" in every document, and no other
    /// prefix may be bound to it. A new declaration takes the preferred
    /// prefix when it is free, else the first free of "ns0000", "ns0001"...
    xmlNs* For(const std::string& sUri, const xmlChar* pszPreferred, bool fDefaultServes)
    {
        if (sUri == View(XML_XML_NAMESPACE))
        {
            xmlNs* pXml = xmlSearchNs(m_pRoot->doc, m_pRoot, Xml("xml"));
            if (pXml == nullptr)
                throw std::bad_alloc();
            return pXml;
        }
        const auto& rmap = fDefaultServes ? m_mapFirstByUri : m_mapFirstPrefixedByUri;
        if (const auto it = rmap.find(sUri); it != rmap.end())
            return it->second;
        std::string sPrefix(View(pszPreferred));
        if (!IsFree(sPrefix))
            for (int i = m_iFirstNumberedMaybeFree;; ++i)
            {
                sPrefix = Numbered(i);
                if (IsFree(sPrefix))
                {
                    m_iFirstNumberedMaybeFree = i + 1;
                    break;
                }
            }
        // Appended here rather than by `xmlNewNs` on the root, which walks
        // the root's whole list for each new declaration.
        xmlNs* pNs = xmlNewNs(nullptr, Xml(sUri.c_str()), Xml(sPrefix.c_str()));
        if (pNs == nullptr)
            throw std::bad_alloc();
        if (m_pLast == nullptr)
            m_pRoot->nsDef = pNs;
        else
            m_pLast->next = pNs;
        Enter(pNs);
        m_oScopes.Appended(m_pRoot, pNs);
        return pNs;
    }

    /// The subtree joined the root.
    void Joined(const xmlNode* p) { Count(p, 1); }

    /// The subtree is about to leave the root and be freed.
    void Leaving(const xmlNode* p)
    {
        Count(p, -1);
        m_oScopes.Forget(p);
    }

private:
    static std::string Numbered(int i)
    {
        char szPrefix[16];
        std::snprintf(szPrefix, sizeof szPrefix, "ns%04d", i);
        return szPrefix;
    }

    /// The number of a prefix that `Numbered` writes, or -1.
    static int NumberOf(std::string_view s)
    {
        if (!s.starts_with("ns") || s.size() < 6 || s.size() > 11)
            return -1;
        int i = 0;
        for (const char c : s.substr(2))
        {
            if (c < '0' || c > '9')
                return -1;
            i = i * 10 + (c - '0');
        }
        return Numbered(i) == s ? i : -1;
    }

    void Enter(xmlNs* p)
    {
        m_pLast = p;
        if (p->href == nullptr)
            return;
        const std::string sUri(View(p->href));
        m_mapFirstByUri.try_emplace(sUri, p);
        if (p->prefix != nullptr)
        {
            m_mapFirstPrefixedByUri.try_emplace(sUri, p);
            m_setDeclared.emplace(View(p->prefix));
        }
    }

    bool IsFree(const std::string& sPrefix) const
    {
        if (sPrefix.empty() || sPrefix == "xml" || sPrefix == "xmlns" ||
            m_setDeclared.contains(sPrefix))
            return false;
        const auto it = m_mapUsed.find(sPrefix);
        return it == m_mapUsed.end() || it->second == 0;
    }

    /// A value or text whose start reads as a prefix and a colon: a qualified
    /// name, which a new declaration of that prefix would change.
    void CountText(std::string_view s, int iDelta)
    {
        const std::size_t iColon = s.find(':');
        if (iColon == std::string_view::npos || iColon == 0)
            return;
        std::size_t& rc = m_mapUsed[std::string(s.substr(0, iColon))];
        rc += static_cast<std::size_t>(iDelta);
        if (rc == 0)
        {
            const int i = NumberOf(s.substr(0, iColon));
            if (i >= 0 && i < m_iFirstNumberedMaybeFree)
                m_iFirstNumberedMaybeFree = i;
        }
    }

    void Count(const xmlNode* p, int iDelta)
    {
        if (p->type == XML_TEXT_NODE || p->type == XML_CDATA_SECTION_NODE)
        {
            CountText(View(p->content), iDelta);
            return;
        }
        if (p->type != XML_ELEMENT_NODE)
            return;
        for (const xmlAttr* pAttribute = p->properties; pAttribute != nullptr;
             pAttribute = pAttribute->next)
            CountText(AttributeText(pAttribute), iDelta);
        for (const xmlNode* pChild = p->children; pChild != nullptr; pChild = pChild->next)
            Count(pChild, iDelta);
    }

    NamespaceScopes& m_oScopes;
    xmlNode* m_pRoot;
    xmlNs* m_pLast = nullptr;
    std::unordered_map<std::string, xmlNs*> m_mapFirstByUri;
    std::unordered_map<std::string, xmlNs*> m_mapFirstPrefixedByUri;
    std::unordered_set<std::string> m_setDeclared;
    // How many values and texts below the root start with each prefix.
    std::unordered_map<std::string, std::size_t> m_mapUsed;
    // Every numbered prefix below this number is taken.
    int m_iFirstNumberedMaybeFree = 0;
};

/// The qualified name of `pFrom`'s document written for the target's root.
std::string MapName(NamespaceScopes& oScopes, TargetNamespaces& oTarget, const xmlNode* pFrom,
                    const std::string& sText)
{
    const ResolvedName o = Resolve(oScopes, pFrom, sText);
    if (!o.fResolved || o.sUri.empty())
        return sText;
    const xmlNs* pNs =
        oTarget.For(o.sUri, o.sPrefix.empty() ? nullptr : Xml(o.sPrefix.c_str()), true);
    return pNs->prefix == nullptr ? o.sLocal : std::string(View(pNs->prefix)) + ":" + o.sLocal;
}

bool IsWhiteSpace(std::string_view s)
{
    return s.find_first_not_of(" \t\r\n") == std::string_view::npos;
}

void Check(const void* p)
{
    if (p == nullptr)
        throw std::bad_alloc();
}

/// A copy of the element, for the target document below its root: names and
/// the qualified names in "name" and xsi:type attributes (and in the text of
/// a value typed xsd:QName) written with the target's declarations. Text that
/// is only white space, comments and processing instructions are left out.
xmlNode* CopySetting(NamespaceScopes& oScopes, TargetNamespaces& oTarget, const xmlNode* pFrom)
{
    xmlDoc* pDoc = oTarget.Root()->doc;
    xmlNs* pNs = pFrom->ns == nullptr
                     ? nullptr
                     : oTarget.For(std::string(View(pFrom->ns->href)), pFrom->ns->prefix, true);
    xmlNode* p = xmlNewDocNode(pDoc, pNs, pFrom->name, nullptr);
    Check(p);
    bool fQNameText = false;
    try
    {
        for (const xmlAttr* pAttribute = pFrom->properties; pAttribute != nullptr;
             pAttribute = pAttribute->next)
        {
            std::string sValue = AttributeText(pAttribute);
            xmlNs* pAttributeNs = nullptr;
            bool fQName = pAttribute->ns == nullptr && View(pAttribute->name) == "name";
            if (pAttribute->ns != nullptr)
            {
                const std::string sUri(View(pAttribute->ns->href));
                pAttributeNs = oTarget.For(sUri, pAttribute->ns->prefix, false);
                if (sUri == kXsiUri && View(pAttribute->name) == "type")
                {
                    fQName = true;
                    const ResolvedName oType = Resolve(oScopes, pFrom, sValue);
                    fQNameText =
                        oType.fResolved && oType.sUri == kXsdUri && oType.sLocal == "QName";
                }
            }
            if (fQName)
                sValue = MapName(oScopes, oTarget, pFrom, sValue);
            Check(xmlNewNsProp(p, pAttributeNs, pAttribute->name, Xml(sValue.c_str())));
        }
        for (const xmlNode* pChild = pFrom->children; pChild != nullptr; pChild = pChild->next)
        {
            if (pChild->type == XML_ELEMENT_NODE)
            {
                xmlNode* pCopy = CopySetting(oScopes, oTarget, pChild);
                xmlAddChild(p, pCopy);
            }
            else if (pChild->type == XML_TEXT_NODE || pChild->type == XML_CDATA_SECTION_NODE)
            {
                std::string sText(View(pChild->content));
                if (IsWhiteSpace(sText))
                    continue;
                if (fQNameText)
                    sText = MapName(oScopes, oTarget, pFrom, sText);
                xmlNode* pText =
                    xmlNewDocTextLen(pDoc, Xml(sText.c_str()), static_cast<int>(sText.size()));
                Check(pText);
                if (xmlAddChild(p, pText) == nullptr)
                    xmlFreeNode(pText);
            }
        }
    }
    catch (...)
    {
        xmlFreeNode(p);
        throw;
    }
    return p;
}

std::string Serialise(xmlDoc* pDoc)
{
    xmlChar* p = nullptr;
    int cb = 0;
    xmlDocDumpMemoryEnc(pDoc, &p, &cb, "UTF-8");
    Check(p);
    std::string s(reinterpret_cast<const char*>(p), static_cast<std::size_t>(cb));
    xmlFree(p);
    return s;
}

}  // namespace

struct PrintTicketMerge::State
{
    DocPtr poMerged;
    DocPtr poBase;
    // The delta's settings that took part, each once, and whether the base
    // had one of its own.
    std::vector<std::pair<SettingKey, bool>> voTaken;
    // Where each key stands in `voTaken`.
    std::unordered_map<SettingKey, std::size_t, SettingKeyHash> mapTaken;
};

PrintTicketMerge::PrintTicketMerge() = default;
PrintTicketMerge::~PrintTicketMerge() = default;

HRESULT PrintTicketMerge::Merge(std::span<const BYTE> vbBase, std::span<const BYTE> vbDelta,
                                DWORD dwScope)
{
    m_poState.reset();
    m_fDeltaRefused = false;
    m_fTooManyNamespaces = false;
    if (dwScope > 2)
        return E_INVALIDARG;
    try
    {
        auto poState = std::make_unique<State>();
        // The delta's declarations are counted first: a delta of tens of
        // thousands is refused before the base is read.
        if (DeclaresMoreNamespacesThan(vbDelta.data(), vbDelta.size(),
                                       kMostTicketNamespaceDeclarations))
        {
            m_fDeltaRefused = true;
            m_fTooManyNamespaces = true;
            return E_PRINTTICKET_FORMAT;
        }
        poState->poMerged = ParseTicket(vbBase);
        if (poState->poMerged == nullptr)
        {
            m_fTooManyNamespaces = DeclaresMoreNamespacesThan(vbBase.data(), vbBase.size(),
                                                              kMostTicketNamespaceDeclarations);
            return E_PRINTTICKET_FORMAT;
        }
        DocPtr poDelta;
        if (!vbDelta.empty())
        {
            poDelta = ParseTicket(vbDelta);
            if (poDelta == nullptr)
            {
                m_fDeltaRefused = true;
                return E_PRINTTICKET_FORMAT;
            }
        }
        poState->poBase.reset(xmlCopyDoc(poState->poMerged.get(), 1));
        Check(poState->poBase.get());
        xmlDoc* pDoc = poState->poMerged.get();
        xmlNode* pRoot = xmlDocGetRootElement(pDoc);
        const xmlNode* pDeltaRoot =
            poDelta == nullptr ? nullptr : xmlDocGetRootElement(poDelta.get());
        NamespaceScopes oScopes;
        SettingIndex oIndex(oScopes, pRoot);
        TargetNamespaces oTarget(oScopes, pRoot);
        for (const xmlNode* p = pDeltaRoot == nullptr ? nullptr : pDeltaRoot->children;
             p != nullptr; p = p->next)
        {
            const SettingKey oKey = KeyOf(oScopes, p);
            // A name outside every namespace (its prefix not declared) names
            // no setting of any owner, and could name another's in the base.
            if (oKey.sKind.empty() || !oKey.oName.fResolved || oKey.oName.sUri.empty() ||
                ScopeOf(oKey.oName) > dwScope)
                continue;
            std::vector<xmlNode*>* pvOld = oIndex.Find(oKey);
            xmlNode* pCopy = CopySetting(oScopes, oTarget, p);
            const bool fInBase = pvOld != nullptr && !pvOld->empty();
            if (!fInBase)
            {
                xmlAddChild(pRoot, pCopy);
                oTarget.Joined(pCopy);
                oIndex.Add(pCopy);
            }
            else
            {
                // The first replaced in its place; a setting the base names
                // twice is replaced whole.
                xmlReplaceNode(pvOld->front(), pCopy);
                oTarget.Joined(pCopy);
                for (xmlNode* pOld : *pvOld)
                {
                    oTarget.Leaving(pOld);
                    xmlUnlinkNode(pOld);
                    xmlFreeNode(pOld);
                }
                pvOld->assign(1, pCopy);
            }
            const auto [it, fNew] = poState->mapTaken.try_emplace(oKey, poState->voTaken.size());
            if (fNew)
                poState->voTaken.emplace_back(oKey, fInBase);
            else
                poState->voTaken[it->second].second =
                    poState->voTaken[it->second].second || fInBase;
        }
        // The result is refused as its reader would refuse it: the reader
        // counts the declarations in the ticket's text before it parses, text
        // content that only looks like one included, so the serialised result
        // is counted as well as the tree's own declarations.
        const std::string sMerged = Serialise(pDoc);
        if (DeclaresTooManyNamespaces(pRoot) ||
            DeclaresMoreNamespacesThan(reinterpret_cast<const BYTE*>(sMerged.data()),
                                       sMerged.size(), kMostTicketNamespaceDeclarations))
        {
            m_fTooManyNamespaces = true;
            return E_PRINTTICKET_FORMAT;
        }
        m_poState = std::move(poState);
        return S_OK;
    }
    catch (const std::bad_alloc&)
    {
        return E_OUTOFMEMORY;
    }
}

std::string PrintTicketMerge::GetMergedXml() const
{
    if (m_poState == nullptr)
        return {};
    try
    {
        return Serialise(m_poState->poMerged.get());
    }
    catch (const std::bad_alloc&)
    {
        return {};
    }
}

bool PrintTicketMerge::PutBackGivenWay(std::span<const BYTE> vbValidated,
                                       std::string& rsResult) const
{
    if (m_poState == nullptr)
        return false;
    try
    {
        DocPtr poValidated = ParseTicket(vbValidated);
        if (poValidated == nullptr)
            return false;
        xmlNode* pRoot = xmlDocGetRootElement(poValidated.get());
        xmlNode* pBaseRoot = xmlDocGetRootElement(m_poState->poBase.get());
        NamespaceScopes oScopes;
        SettingIndex oValidated(oScopes, pRoot);
        SettingIndex oBase(oScopes, pBaseRoot);
        TargetNamespaces oTarget(oScopes, pRoot);
        bool fPutBack = false;
        for (const auto& [oKey, fInBase] : m_poState->voTaken)
        {
            if (!fInBase || oValidated.Find(oKey) != nullptr)
                continue;
            const std::vector<xmlNode*>* pvBase = oBase.Find(oKey);
            if (pvBase == nullptr)
                continue;
            for (const xmlNode* p : *pvBase)
            {
                xmlNode* pCopy = CopySetting(oScopes, oTarget, p);
                xmlAddChild(pRoot, pCopy);
                oTarget.Joined(pCopy);
                fPutBack = true;
            }
        }
        if (!fPutBack || DeclaresTooManyNamespaces(pRoot))
            return false;
        rsResult = Serialise(poValidated.get());
        return true;
    }
    catch (const std::bad_alloc&)
    {
        return false;
    }
}

}  // namespace platform
