// The element-by-element merge of a delta print ticket over a base.
#include "platform/printsystem/printticketmerge.h"

#include "platform/printsystem/printoeminterfaces.h"

#include <libxml/parser.h>
#include <libxml/tree.h>
#include <libxml/xmlerror.h>

#include <cstdio>
#include <cstring>
#include <new>
#include <string_view>
#include <unordered_map>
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
    if (vb.empty() || vb.size() > PrintTicketMerge::kMostTicketBytes)
        return nullptr;
    xmlParserCtxtPtr pContext = xmlNewParserCtxt();
    if (pContext == nullptr)
        throw std::bad_alloc();
    pContext->sax->serror = &IgnoreStructuredError;
    const QuietGenericErrors oQuiet;
    // No network, no DTD loading, no entity substitution.
    DocPtr poDoc(xmlCtxtReadMemory(pContext, reinterpret_cast<const char*>(vb.data()),
                                   static_cast<int>(vb.size()), nullptr, nullptr,
                                   XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING));
    const bool fWellFormed = pContext->wellFormed != 0 && pContext->nsWellFormed != 0;
    xmlFreeParserCtxt(pContext);
    if (poDoc == nullptr || !fWellFormed || poDoc->intSubset != nullptr ||
        poDoc->extSubset != nullptr)
        return nullptr;
    if (!IsFrameworkElement(xmlDocGetRootElement(poDoc.get()), "PrintTicket"))
        return nullptr;
    return poDoc;
}

std::string AttributeText(const xmlAttr* pAttribute)
{
    xmlChar* p = xmlNodeListGetString(pAttribute->doc, pAttribute->children, 1);
    std::string s(View(p));
    xmlFree(p);
    return s;
}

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

ResolvedName Resolve(const xmlNode* pContext, const std::string& sText)
{
    ResolvedName o;
    const std::size_t iColon = sText.find(':');
    xmlNs* pNs = nullptr;
    if (iColon == std::string::npos)
    {
        o.sLocal = sText;
        pNs = xmlSearchNs(pContext->doc, const_cast<xmlNode*>(pContext), nullptr);
        o.fResolved = true;
    }
    else
    {
        o.sPrefix = sText.substr(0, iColon);
        o.sLocal = sText.substr(iColon + 1);
        pNs = xmlSearchNs(pContext->doc, const_cast<xmlNode*>(pContext), Xml(o.sPrefix.c_str()));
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

SettingKey KeyOf(const xmlNode* p)
{
    SettingKey o;
    for (const std::string_view sKind : kaSettingKinds)
        if (IsFrameworkElement(p, sKind))
        {
            const xmlAttr* pName = xmlHasNsProp(p, Xml("name"), nullptr);
            if (pName == nullptr)
                return o;
            o.sKind = sKind;
            o.oName = Resolve(p, AttributeText(pName));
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
    explicit SettingIndex(xmlNode* pRoot)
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
        SettingKey oKey = KeyOf(p);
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
    std::unordered_map<SettingKey, std::vector<xmlNode*>, SettingKeyHash> m_map;
};

/// Whether an attribute value or a text below the element starts with the
/// prefix and a colon: a qualified name whose prefix the document does not
/// declare, which a new declaration of that prefix would change.
bool UsesPrefix(const xmlNode* p, const std::string& sPrefix)
{
    const std::string sStart = sPrefix + ":";
    if (p->type == XML_TEXT_NODE || p->type == XML_CDATA_SECTION_NODE)
        return View(p->content).starts_with(sStart);
    if (p->type != XML_ELEMENT_NODE)
        return false;
    for (const xmlAttr* pAttribute = p->properties; pAttribute != nullptr;
         pAttribute = pAttribute->next)
        if (AttributeText(pAttribute).starts_with(sStart))
            return true;
    for (const xmlNode* pChild = p->children; pChild != nullptr; pChild = pChild->next)
        if (UsesPrefix(pChild, sPrefix))
            return true;
    return false;
}

/// The declaration on the target's root that stands for the URI, made when
/// the root has none. A default declaration serves only where `fDefaultServes`
/// (element names); a new one is never a default, which would move the
/// root's own unprefixed elements. The XML namespace is never declared: its
/// prefix is "xml" in every document, and no other prefix may be bound to it.
xmlNs* NamespaceFor(xmlNode* pRoot, const std::string& sUri, const xmlChar* pszPreferred,
                    bool fDefaultServes)
{
    if (sUri == View(XML_XML_NAMESPACE))
    {
        xmlNs* pXml = xmlSearchNs(pRoot->doc, pRoot, Xml("xml"));
        if (pXml == nullptr)
            throw std::bad_alloc();
        return pXml;
    }
    for (xmlNs* p = pRoot->nsDef; p != nullptr; p = p->next)
        if (View(p->href) == sUri && (p->prefix != nullptr || fDefaultServes))
            return p;
    auto isFree = [pRoot](std::string_view sPrefix)
    {
        if (sPrefix.empty() || sPrefix == "xml" || sPrefix == "xmlns")
            return false;
        for (const xmlNs* p = pRoot->nsDef; p != nullptr; p = p->next)
            if (View(p->prefix) == sPrefix)
                return false;
        return !UsesPrefix(pRoot, std::string(sPrefix));
    };
    std::string sPrefix(View(pszPreferred));
    for (int i = 0; !isFree(sPrefix); ++i)
    {
        char szPrefix[16];
        std::snprintf(szPrefix, sizeof szPrefix, "ns%04d", i);
        sPrefix = szPrefix;
    }
    xmlNs* pNs = xmlNewNs(pRoot, Xml(sUri.c_str()), Xml(sPrefix.c_str()));
    if (pNs == nullptr)
        throw std::bad_alloc();
    return pNs;
}

/// The qualified name of `pFrom`'s document written for the target's root.
std::string MapName(const xmlNode* pFrom, const std::string& sText, xmlNode* pRoot)
{
    const ResolvedName o = Resolve(pFrom, sText);
    if (!o.fResolved || o.sUri.empty())
        return sText;
    const xmlNs* pNs =
        NamespaceFor(pRoot, o.sUri, o.sPrefix.empty() ? nullptr : Xml(o.sPrefix.c_str()), true);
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
xmlNode* CopySetting(const xmlNode* pFrom, xmlDoc* pDoc, xmlNode* pRoot)
{
    xmlNs* pNs = pFrom->ns == nullptr ? nullptr
                                      : NamespaceFor(pRoot, std::string(View(pFrom->ns->href)),
                                                     pFrom->ns->prefix, true);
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
                pAttributeNs = NamespaceFor(pRoot, sUri, pAttribute->ns->prefix, false);
                if (sUri == kXsiUri && View(pAttribute->name) == "type")
                {
                    fQName = true;
                    const ResolvedName oType = Resolve(pFrom, sValue);
                    fQNameText =
                        oType.fResolved && oType.sUri == kXsdUri && oType.sLocal == "QName";
                }
            }
            if (fQName)
                sValue = MapName(pFrom, sValue, pRoot);
            Check(xmlNewNsProp(p, pAttributeNs, pAttribute->name, Xml(sValue.c_str())));
        }
        for (const xmlNode* pChild = pFrom->children; pChild != nullptr; pChild = pChild->next)
        {
            if (pChild->type == XML_ELEMENT_NODE)
            {
                xmlNode* pCopy = CopySetting(pChild, pDoc, pRoot);
                xmlAddChild(p, pCopy);
            }
            else if (pChild->type == XML_TEXT_NODE || pChild->type == XML_CDATA_SECTION_NODE)
            {
                std::string sText(View(pChild->content));
                if (IsWhiteSpace(sText))
                    continue;
                if (fQNameText)
                    sText = MapName(pFrom, sText, pRoot);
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
    if (dwScope > 2)
        return E_INVALIDARG;
    try
    {
        auto poState = std::make_unique<State>();
        poState->poMerged = ParseTicket(vbBase);
        if (poState->poMerged == nullptr)
            return E_PRINTTICKET_FORMAT;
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
        SettingIndex oIndex(pRoot);
        for (const xmlNode* p = pDeltaRoot == nullptr ? nullptr : pDeltaRoot->children;
             p != nullptr; p = p->next)
        {
            const SettingKey oKey = KeyOf(p);
            // A name outside every namespace (its prefix not declared) names
            // no setting of any owner, and could name another's in the base.
            if (oKey.sKind.empty() || !oKey.oName.fResolved || oKey.oName.sUri.empty() ||
                ScopeOf(oKey.oName) > dwScope)
                continue;
            std::vector<xmlNode*>* pvOld = oIndex.Find(oKey);
            xmlNode* pCopy = CopySetting(p, pDoc, pRoot);
            const bool fInBase = pvOld != nullptr && !pvOld->empty();
            if (!fInBase)
            {
                xmlAddChild(pRoot, pCopy);
                oIndex.Add(pCopy);
            }
            else
            {
                // The first replaced in its place; a setting the base names
                // twice is replaced whole.
                xmlReplaceNode(pvOld->front(), pCopy);
                for (xmlNode* pOld : *pvOld)
                {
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
        SettingIndex oValidated(pRoot);
        SettingIndex oBase(pBaseRoot);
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
                xmlAddChild(pRoot, CopySetting(p, poValidated.get(), pRoot));
                fPutBack = true;
            }
        }
        if (!fPutBack)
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
